#pragma once

#include <QString>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

namespace device {

// One sound playing (or paused) in a backend.
class SoundVoice {
public:
    virtual ~SoundVoice() = default;
    virtual void play() = 0;
    // Stops where it is; the next play goes on from there.
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    // Seconds played from the start.
    virtual double position() const = 0;
    // Set by the player: the sound has played to its end.
    std::function<void()> finished;
};

// Where sounds play: Qt Multimedia by default (silent without an output
// device); tests install a RecordingSoundBackend.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // A voice for the sound file at `path` (empty when the bundle has no such
    // file) named `name`; null when it cannot play it.
    virtual std::unique_ptr<SoundVoice> open(const QString& name, const QString& path) = 0;
    // Ends the app's audio session; `notifyOthers`: other apps' audio resumes.
    virtual void deactivateSession(bool notifyOthers) = 0;
};
// Null: the default backend again.
void installSoundBackend(std::shared_ptr<SoundBackend> backend);
SoundBackend& soundBackend();

// A sound of the app's bundle ("name.type" among the resources or the files
// made at build time), made once and kept by its user.
class SoundPlayer {
public:
    // Null when the sound cannot be played (the caller stays silent).
    static std::shared_ptr<SoundPlayer> bundleSound(const QString& name, const QString& type);
    explicit SoundPlayer(std::unique_ptr<SoundVoice> voice);

    void play();
    void pause();
    bool isPlaying() const;
    double currentTime() const;
    // Told on the main loop when the sound has played to its end.
    std::function<void(bool successfully)> didFinishPlaying;

private:
    std::unique_ptr<SoundVoice> voice_;
};

// Ends the app's audio session (see SoundBackend::deactivateSession).
void deactivateAudioSession(bool notifyOthers);

// Plays nothing and records (held as a shared pointer; its sounds keep it):
// every sound has a length (1 s unless set) and
// ends on the main loop's clock; the log reads "play x", "pause x at 0.25",
// "end x", "deactivate (notify others)".
class RecordingSoundBackend : public SoundBackend, public std::enable_shared_from_this<RecordingSoundBackend> {
public:
    void setLength(const QString& name, double seconds);
    std::unique_ptr<SoundVoice> open(const QString& name, const QString& path) override;
    void deactivateSession(bool notifyOthers) override;
    QStringList log;

private:
    QHash<QString, double> lengths_;
};

} // namespace device
