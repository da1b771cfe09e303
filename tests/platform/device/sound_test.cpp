/*
 * Tests sound playback against a recording backend that logs each play, pause, end and
 * deactivation. Pausing freezes the current time, play resumes from there and ignores a second
 * call, and the end is reported once. A sound played to its end starts over.
 */
#include "platform/device/sound.h"

#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

class SoundTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // Installed for each test and removed in TearDown, so the default backend comes back for
        // the other tests.
        backend = std::make_shared<device::RecordingSoundBackend>();
        device::installSoundBackend(backend);
    }
    void TearDown() override
    {
        device::installSoundBackend(nullptr);
        MainLoopTest::TearDown();
    }
    std::shared_ptr<device::RecordingSoundBackend> backend;
};

TEST_F(SoundTest, APausedSoundGoesOnWhereItStoppedAndTellsItsEndOnce)
{
    backend->setLength("shakeVoice.wav", 1.0);
    auto sound = device::SoundPlayer::bundleSound("shakeVoice", "wav");
    ASSERT_TRUE(sound);
    int ends = 0;
    // Counts only endings reported as successful.
    sound->didFinishPlaying = [&](bool ok) { ends += ok; };
    sound->play();
    advance(0.25);
    sound->pause();
    EXPECT_FALSE(sound->isPlaying());
    // Five paused seconds must not move the position or end the sound.
    advance(5);
    EXPECT_EQ(ends, 0);
    EXPECT_NEAR(sound->currentTime(), 0.25, 1e-6);
    sound->play();
    sound->play(); // already playing
    advance(0.7);
    EXPECT_EQ(ends, 0);
    // 0.25 + 0.7 = 0.95 leaves the sound short of its 1.0 length. The next 0.1 crosses it, so it
    // ends exactly once.
    advance(0.1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(sound->isPlaying());
    device::deactivateAudioSession(true);
    EXPECT_EQ(backend->log, (QStringList{"play shakeVoice.wav", "pause shakeVoice.wav at 0.25", "play shakeVoice.wav",
                                         "end shakeVoice.wav", "deactivate (notify others)"}));
    // Played to its end, it starts over.
    sound->play();
    advance(1.0);
    EXPECT_EQ(ends, 2);
}

TEST_F(SoundTest, TheDefaultBackendHasNoSoundForAMissingFile)
{
    // Without the recording backend, a file that does not exist gives no sound at all.
    device::installSoundBackend(nullptr);
    EXPECT_FALSE(device::SoundPlayer::bundleSound("noSuchSound", "wav"));
}

} // namespace
