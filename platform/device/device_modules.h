#pragma once

// The camera and sound (Qt Multimedia, with the audio server's and codecs'
// libraries it pulls in) and the desktop's position service (Qt Positioning)
// live in libraries of their own, loaded the first time a sound plays, the
// camera opens or the place is asked for (base/modules.h). Both sides speak
// only Qt and the standard library; what runs on the main loop, on which
// clock, is decided on the app's side (camera.cpp, sound.cpp, location.cpp).

#include "platform/device/camera.h"
#include "platform/device/sound.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace device {

// The machine's camera through Qt Multimedia. Qt's event loop; callbacks on
// it unless said otherwise.
class CameraDevice {
public:
    virtual ~CameraDevice() = default;
    virtual bool hasCamera(CameraPosition position) const = 0;
    virtual bool isRunning() const = 0;
    // Starts the camera at a position (one it has).
    virtual void start(CameraPosition position) = 0;
    virtual void stop() = 0;
    virtual bool isReadyForCapture() const = 0;
    // Takes a picture: `captured` gets it, or a null picture on an error.
    virtual void capture() = 0;

    // Each preview frame, on whichever thread the camera makes it.
    std::function<void(const QImage& frame)> frame;
    std::function<void(bool ready)> readyForCaptureChanged;
    std::function<void(const QImage& picture)> captured;
    // The camera stopped working.
    std::function<void()> failed;
};

class MediaModule {
public:
    virtual ~MediaModule() = default;
    // Whether the machine has somewhere to play sounds.
    virtual bool hasAudioOutput() = 0;
    // A sound file ready to play (`finished` called at its end).
    virtual std::unique_ptr<SoundVoice> openVoice(const QString& path) = 0;
    virtual std::unique_ptr<CameraDevice> openCamera() = 0;
};

// The desktop's position service, one answer at a time.
class PositionDevice {
public:
    virtual ~PositionDevice() = default;
    virtual QString sourceName() const = 0;
    struct Fix {
        double latitude = 0;
        double longitude = 0;
        // Metres; < 0 when the position is not valid.
        double horizontalAccuracy = -1;
    };
    struct Failure {
        bool denied = false;
        int code = 0;
    };
    // Starts updates: `fix` with each position, `failure` when the service
    // fails. A service that cannot start at all fails inside this call.
    virtual void start(std::function<void(const Fix&)> fix, std::function<void(const Failure&)> failure) = 0;
    virtual void stop() = 0;
};

class PositionModule {
public:
    virtual ~PositionModule() = default;
    // The desktop's default source; null when it has none.
    virtual std::unique_ptr<PositionDevice> openDefaultSource() = 0;
};

// The libraries' entries: null when `version` is not theirs.
inline constexpr int kDeviceModulesVersion = 1;
using MediaModuleEntry = MediaModule* (*)(int version);
using PositionModuleEntry = PositionModule* (*)(int version);
inline constexpr const char* kMediaModuleEntryName = "qova_media_module";
inline constexpr const char* kPositionModuleEntryName = "qova_position_module";

// The loaded modules (loaded on the first call; null when they cannot be).
MediaModule* mediaModule();
PositionModule* positionModule();

} // namespace device
