/*
 * Provides the shared camera: by default a machine camera backed by the media module, or a
 * scripted camera installed through setShared. It also reads pictures from a photo-library folder.
 * The machine camera sends preview frames through a PreviewFeed that merges them onto the main
 * loop. It queues picture callbacks in waiting_ and answers them in order as captures arrive; a
 * capture requested before the device is ready waits in pendingCapture_ until readiness is
 * reported. Every picture callback is answered on the main loop, with a null image when the camera
 * is missing, stopped or failed.
 */
#include "platform/device/camera.h"

#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"

#include "platform/device/device_modules.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

#include <deque>
#include <mutex>

namespace device {

// Carries preview frames from whichever thread makes them to the handler on
// the main loop. One hand-over at a time is queued; a frame that arrives while
// one waits replaces the waiting frame, so a slow main loop sees the newest
// picture and nothing piles up.
class PreviewFeed : public std::enable_shared_from_this<PreviewFeed> {
public:
    explicit PreviewFeed(std::function<void(const QImage&)> handler) : handler_(std::move(handler)) {}

    // Any thread.
    void offer(const QImage& frame)
    {
        if (frame.isNull())
            return;
        {
            std::lock_guard lock(mutex_);
            latest_ = frame;
            if (posted_)
                return;
            posted_ = true;
        }
        // Only a weak reference is queued, so when the preview handler is replaced or cleared, the
        // feed is dropped and a hand-over still in the queue does nothing.
        std::weak_ptr<PreviewFeed> weak = weak_from_this();
        base::onMain([weak] {
            if (auto feed = weak.lock())
                feed->handOn();
        });
    }

private:
    void handOn()
    {
        QImage frame;
        {
            std::lock_guard lock(mutex_);
            // Taking the frame and clearing posted_ together lets the next offer queue a new
            // hand-over; frames A, B and C offered before the main loop turns deliver only C.
            frame = std::move(latest_);
            latest_ = QImage();
            posted_ = false;
        }
        const auto handler = handler_; // the handler may stop the preview
        if (handler && !frame.isNull())
            handler(frame);
    }

    const std::function<void(const QImage&)> handler_;
    std::mutex mutex_;
    QImage latest_;
    bool posted_ = false;
};

namespace {

// The machine's camera through Qt Multimedia (loaded with the camera).
class MachineCamera : public Camera {
public:
    MachineCamera()
    {
        if (MediaModule* media = mediaModule())
            device_ = media->openCamera();
        if (!device_)
            return;
        // Prefers the rear camera when the device has one.
        position_ = device_->hasCamera(CameraPosition::Rear) ? CameraPosition::Rear : CameraPosition::Front;
        // Frames may come on the camera's own thread: only the newest goes
        // on to the main loop.
        device_->frame = [this](const QImage& frame) {
            // The feed is copied out under the lock, so the main thread can replace the handler
            // while frames keep arriving.
            std::shared_ptr<PreviewFeed> feed;
            {
                std::lock_guard lock(previewMutex_);
                feed = preview_;
            }
            if (feed)
                feed->offer(frame);
        };
        device_->readyForCaptureChanged = [this](bool ready) {
            // Fires one deferred capture when the device reports that it is ready.
            if (ready && pendingCapture_) {
                pendingCapture_ = false;
                device_->capture();
            }
        };
        // Each captured picture answers the oldest waiting request.
        device_->captured = [this](const QImage& picture) { deliver(picture); };
        device_->failed = [this] { failAll(); };
    }
    ~MachineCamera() override
    {
        if (device_)
            device_->stop();
    }

    bool isAvailable() const override { return hasCamera(CameraPosition::Rear) || hasCamera(CameraPosition::Front); }
    bool hasCamera(CameraPosition p) const override { return device_ && device_->hasCamera(p); }
    CameraPosition position() const override { return position_; }
    void setPosition(CameraPosition p) override
    {
        // Changing position restarts the device, and stop() first answers every waiting picture
        // with a null image.
        if (!hasCamera(p) || p == position_)
            return;
        position_ = p;
        stop();
        if (isPreviewing())
            start();
    }

    void setPreviewHandler(std::function<void(const QImage&)> handler) override
    {
        // Each handler gets a new feed, so frames still queued for an old handler are dropped
        // along with its feed.
        std::shared_ptr<PreviewFeed> feed = handler ? std::make_shared<PreviewFeed>(std::move(handler)) : nullptr;
        {
            std::lock_guard lock(previewMutex_);
            preview_ = feed;
        }
        // Clearing the handler stops the device only when no picture is waiting, so a capture in
        // progress can finish.
        if (feed && isAvailable())
            start();
        else if (!feed && waiting_.empty())
            stop();
    }

    bool isPreviewing() const override
    {
        std::lock_guard lock(previewMutex_);
        return preview_ != nullptr;
    }

    void takePicture(std::function<void(const QImage&)> done) override
    {
        if (!isAvailable()) {
            base::onMain([done] { done(QImage()); });
            return;
        }
        // The device is started even without a preview so that the picture can be taken; requests
        // are answered in the order they were queued.
        start();
        waiting_.push_back(std::move(done));
        if (device_->isReadyForCapture())
            device_->capture();
        else
            pendingCapture_ = true;
    }

private:
    void start()
    {
        if (!device_->isRunning())
            device_->start(position_);
    }

    void stop()
    {
        failAll();
        if (device_)
            device_->stop();
    }

    void deliver(const QImage& image)
    {
        if (waiting_.empty())
            return;
        // Each call answers exactly one request, oldest first, on a later main-loop turn.
        auto done = std::move(waiting_.front());
        waiting_.pop_front();
        base::onMain([done = std::move(done), image] { done(image); });
    }

    void failAll()
    {
        // Clears the deferred capture so a later readiness signal does not capture for a request
        // that has already failed.
        pendingCapture_ = false;
        while (!waiting_.empty())
            deliver(QImage());
    }

    std::unique_ptr<CameraDevice> device_;
    CameraPosition position_ = CameraPosition::Rear;
    mutable std::mutex previewMutex_;
    std::shared_ptr<PreviewFeed> preview_;
    std::deque<std::function<void(const QImage&)>> waiting_;
    bool pendingCapture_ = false;
};

std::shared_ptr<Camera>& sharedCamera()
{
    static std::shared_ptr<Camera> camera;
    return camera;
}

} // namespace

std::shared_ptr<Camera> Camera::shared()
{
    auto& camera = sharedCamera();
    // Created on first use. A camera set through setShared takes its place, and after a null one
    // is set, the next call creates a machine camera again.
    if (!camera)
        camera = std::make_shared<MachineCamera>();
    return camera;
}

void Camera::setShared(std::shared_ptr<Camera> camera)
{
    sharedCamera() = std::move(camera);
}

void ScriptedCamera::setPosition(CameraPosition p)
{
    // An unsupported position is ignored.
    if (hasCamera(p))
        position_ = p;
}

void ScriptedCamera::takePicture(std::function<void(const QImage&)> done)
{
    ++picturesTaken;
    // Every call is counted and answered on the main loop, with the configured picture only while
    // available is set.
    const QImage image = available ? picture : QImage();
    base::onMain([done = std::move(done), image] { done(image); });
}

void ScriptedCamera::setPreviewHandler(std::function<void(const QImage&)> handler)
{
    preview_ = handler ? std::make_shared<PreviewFeed>(std::move(handler)) : nullptr;
}

bool ScriptedCamera::isPreviewing() const
{
    return preview_ != nullptr;
}

void ScriptedCamera::pushPreviewFrame(const QImage& frame)
{
    // Frames pushed while no handler is set, or while the camera is unavailable, are dropped.
    if (preview_ && available)
        preview_->offer(frame);
}

namespace photolibrary {

QString folder()
{
    // Looks in order at an environment variable, then a stored setting, then the system pictures
    // folder; an empty value at any step moves on to the next.
    const QString configured = qEnvironmentVariable("QOVA_PHOTO_LIBRARY");
    if (!configured.isEmpty())
        return configured;
    const QString stored = base::UserDefaults::standard().stringForKey(QStringLiteral("photoLibraryPath"));
    if (!stored.isEmpty())
        return stored;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QStringList pictures()
{
    const QDir dir(folder());
    if (folder().isEmpty() || !dir.exists())
        return {};
    QStringList found;
    // Lists readable files with these extensions, newest first by modification time;
    // removeDuplicates covers a file matched by more than one pattern, as can happen where name
    // matching ignores case.
    const auto entries = dir.entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                                            QStringLiteral("*.bmp"), QStringLiteral("*.gif"), QStringLiteral("*.webp"),
                                            QStringLiteral("*.JPG"), QStringLiteral("*.JPEG"), QStringLiteral("*.PNG")},
                                           QDir::Files | QDir::Readable, QDir::Time);
    for (const QFileInfo& info : entries)
        found << info.absoluteFilePath();
    found.removeDuplicates();
    return found;
}

QImage load(const QString& path)
{
    QImageReader reader(path);
    // Applies the picture's orientation metadata while reading.
    reader.setAutoTransform(true);
    // Pictures beyond 100 megapixels are refused rather than decoded.
    const QSize size = reader.size();
    // A picture whose size the reader cannot tell in advance is decoded without this check.
    if (size.isValid() && qint64(size.width()) * size.height() > 100'000'000)
        return {};
    return reader.read();
}

} // namespace photolibrary

} // namespace device
