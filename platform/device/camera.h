#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace device {

enum class CameraPosition { Rear, Front };

class PreviewFeed;

// A camera that takes still pictures. On the desktop it is the machine's
// camera through Qt Multimedia when there is one; without one it reports
// itself unavailable. Tests put a ScriptedCamera in its place. Main thread.
class Camera {
public:
    virtual ~Camera() = default;

    virtual bool isAvailable() const = 0;
    virtual bool hasCamera(CameraPosition position) const = 0;
    virtual CameraPosition position() const = 0;
    // Chooses the camera (one the device has; else nothing changes).
    virtual void setPosition(CameraPosition position) = 0;
    // Takes a picture; `done` runs later on the main loop with it, or with a
    // null picture when none could be taken.
    virtual void takePicture(std::function<void(const QImage& picture)> done) = 0;
    // Live pictures of what the camera sees while a handler is set: each runs
    // the handler on the main loop. Frames that come faster than the main loop
    // takes them are dropped; only the latest one is handed on. A null
    // handler stops the preview.
    virtual void setPreviewHandler(std::function<void(const QImage& frame)> handler) = 0;
    virtual bool isPreviewing() const = 0;

    // The machine's camera (made on first use), or the one set.
    static std::shared_ptr<Camera> shared();
    // Replaces it (null: back to the machine's camera).
    static void setShared(std::shared_ptr<Camera> camera);
};

// A camera that delivers a given picture, for tests and machines without
// one. Pictures are delivered on the next turn of the main loop.
class ScriptedCamera : public Camera {
public:

    bool isAvailable() const override { return available; }
    bool hasCamera(CameraPosition p) const override { return available && (p == CameraPosition::Rear ? hasRear : hasFront); }
    CameraPosition position() const override { return position_; }
    void setPosition(CameraPosition p) override;
    void takePicture(std::function<void(const QImage& picture)> done) override;
    void setPreviewHandler(std::function<void(const QImage& frame)> handler) override;
    bool isPreviewing() const override;
    // Hands a preview frame on as the camera would (nothing when no preview
    // runs).
    void pushPreviewFrame(const QImage& frame);

    bool available = true;
    bool hasRear = true;
    bool hasFront = true;
    QImage picture; // what the next pictures show
    int picturesTaken = 0;

private:
    CameraPosition position_ = CameraPosition::Rear;
    std::shared_ptr<PreviewFeed> preview_;
};

// The photo library: a folder of pictures. QOVA_PHOTO_LIBRARY, else the
// settings key "photoLibraryPath", else the desktop's Pictures folder.
namespace photolibrary {

QString folder();
// The picture files directly in the folder (JPEG, PNG, BMP, GIF, WebP),
// newest first; none when the folder is missing.
QStringList pictures();
// A picture of the library, decoded; null when it cannot be read.
QImage load(const QString& path);

} // namespace photolibrary

} // namespace device
