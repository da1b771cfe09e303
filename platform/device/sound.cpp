/*
 * Picks the process's sound backend and wraps the voices it opens in SoundPlayer objects.
 * soundBackend() makes a Qt backend on first use unless one was installed, and installing null
 * brings that default back on the next call. bundleSound looks for "name.type" among the
 * resources, then among the generated resources, and asks the backend for a voice. QtBackend
 * answers null for an empty path and a silent voice when there is no audio output. SoundPlayer
 * forwards play, pause and queries to its voice and turns the voice's end into
 * didFinishPlaying(true). RecordingSoundBackend's voices time themselves on the base clock and
 * append to the backend's log.
 */
#include "platform/device/sound.h"

#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/base/paths.h"

#include "platform/device/device_modules.h"

#include <QFileInfo>

namespace device {

namespace {

// Without an output device nothing sounds and nothing ends.
class SilentVoice : public SoundVoice {
public:
    // Only the flag is kept, so position stays 0 and finished is never called.
    void play() override { playing_ = true; }
    void pause() override { playing_ = false; }
    bool isPlaying() const override { return playing_; }
    double position() const override { return 0; }

private:
    bool playing_ = false;
};

class QtBackend : public SoundBackend {
public:
    std::unique_ptr<SoundVoice> open(const QString&, const QString& path) override
    {
        // An empty path means bundleSound found no file, so the player is null and the caller
        // stays silent.
        if (path.isEmpty())
            return nullptr;
        // Qt Multimedia, loaded with the first sound.
        MediaModule* media = mediaModule();
        if (!media || !media->hasAudioOutput())
            return std::make_unique<SilentVoice>();
        return media->openVoice(path);
    }
    // A desktop has no audio session to hand back.
    void deactivateSession(bool) override {}
};

// Function-local static holding the process-wide backend; it stays empty until installSoundBackend
// or the first soundBackend() call fills it.
std::shared_ptr<SoundBackend>& installed()
{
    static std::shared_ptr<SoundBackend> backend;
    return backend;
}

// Simulates playback time: played_ holds the seconds finished before the current run and
// startedAt_ the clock time when that run began. For example, with length 1, a play at t=0 and a
// pause at t=0.25 leave played_ at 0.25, and the next play schedules the end 0.75 s later.
class RecordingVoice : public SoundVoice {
public:
    RecordingVoice(std::shared_ptr<RecordingSoundBackend> backend, QString name, double length)
        : backend_(std::move(backend))
        , name_(std::move(name))
        , length_(length)
    {
    }
    // The end task captures this, so cancelling it here keeps it from running on a destroyed
    // voice.
    ~RecordingVoice() override { base::cancel(end_); }
    void play() override
    {
        // A second play neither restarts the timer nor logs again.
        if (playing_)
            return;
        // After an end, played_ equals length_, so the next play starts over from 0 instead of
        // ending at once.
        if (played_ >= length_)
            played_ = 0; // played to its end: from the start again
        playing_ = true;
        startedAt_ = base::now();
        backend_->log << QStringLiteral("play %1").arg(name_);
        end_ = base::after(length_ - played_, [this] {
            // Cleared so that no later cancel names a task that already ran.
            end_ = 0;
            playing_ = false;
            // From now on position() reports the full length.
            played_ = length_;
            backend_->log << QStringLiteral("end %1").arg(name_);
            if (finished)
                finished();
        });
    }
    void pause() override
    {
        if (!playing_)
            return;
        base::cancel(end_);
        end_ = 0;
        // Adds this run's elapsed time, so a later play resumes from here.
        played_ += base::now() - startedAt_;
        playing_ = false;
        backend_->log << QStringLiteral("pause %1 at %2").arg(name_).arg(played_);
    }
    bool isPlaying() const override { return playing_; }
    // While playing, the position is worked out live from the clock rather than stored.
    double position() const override { return playing_ ? played_ + base::now() - startedAt_ : played_; }

private:
    std::shared_ptr<RecordingSoundBackend> backend_;
    QString name_;
    double length_;
    double played_ = 0;
    double startedAt_ = 0;
    bool playing_ = false;
    base::TaskId end_ = 0;
};

} // namespace

// Passing null empties the slot; the next soundBackend() call then makes a fresh QtBackend.
void installSoundBackend(std::shared_ptr<SoundBackend> backend)
{
    installed() = std::move(backend);
}

SoundBackend& soundBackend()
{
    if (!installed())
        installed() = std::make_shared<QtBackend>();
    return *installed();
}

std::shared_ptr<SoundPlayer> SoundPlayer::bundleSound(const QString& name, const QString& type)
{
    const QString file = name + QLatin1Char('.') + type;
    QString path = base::resourcePath(file);
    if (!QFileInfo::exists(path)) {
        const QString generated = base::generatedResourcesPath();
        // With neither file present, the path stays empty; QtBackend then answers null, while
        // RecordingSoundBackend ignores the path and still gives a voice.
        path = !generated.isEmpty() && QFileInfo::exists(generated + QLatin1Char('/') + file)
            ? generated + QLatin1Char('/') + file
            : QString();
    }
    // The name handed over is "name.type", so recorded lengths and log lines are keyed by the file
    // name with its extension.
    auto voice = soundBackend().open(file, path);
    if (!voice)
        return nullptr;
    return std::make_shared<SoundPlayer>(std::move(voice));
}

SoundPlayer::SoundPlayer(std::unique_ptr<SoundVoice> voice)
    : voice_(std::move(voice))
{
    // The callback captures this; the voice is owned by this player, so the callback cannot
    // outlive it. It always reports success.
    voice_->finished = [this] {
        if (didFinishPlaying)
            didFinishPlaying(true);
    };
}

void SoundPlayer::play()
{
    voice_->play();
}

void SoundPlayer::pause()
{
    voice_->pause();
}

bool SoundPlayer::isPlaying() const
{
    return voice_->isPlaying();
}

double SoundPlayer::currentTime() const
{
    return voice_->position();
}

void deactivateAudioSession(bool notifyOthers)
{
    soundBackend().deactivateSession(notifyOthers);
}

void RecordingSoundBackend::setLength(const QString& name, double seconds)
{
    // Setting a name again replaces its earlier length.
    lengths_.insert(name, seconds);
}

std::unique_ptr<SoundVoice> RecordingSoundBackend::open(const QString& name, const QString&)
{
    // Names with no length set play for 1 s. shared_from_this needs the backend to be held by a
    // shared_ptr, and each voice keeps the backend alive.
    return std::make_unique<RecordingVoice>(shared_from_this(), name, lengths_.value(name, 1.0));
}

void RecordingSoundBackend::deactivateSession(bool notifyOthers)
{
    log << (notifyOthers ? QStringLiteral("deactivate (notify others)") : QStringLiteral("deactivate"));
}

} // namespace device
