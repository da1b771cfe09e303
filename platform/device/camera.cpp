#include "platform/device/camera.h"

#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDir>
#include <QFileInfo>
#include <QImageCapture>
#include <QImageReader>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QStandardPaths>
#include <QVideoFrame>
#include <QVideoSink>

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

// The machine's camera through Qt Multimedia.
class MachineCamera : public Camera {
public:
    MachineCamera()
    {
        for (const QCameraDevice& d : QMediaDevices::videoInputs()) {
            if (d.position() == QCameraDevice::FrontFace) {
                if (front_.isNull())
                    front_ = d;
            } else if (rear_.isNull()) {
                rear_ = d; // a camera that names no side counts as the rear one
            }
        }
        position_ = rear_.isNull() ? CameraPosition::Front : CameraPosition::Rear;
    }

    bool isAvailable() const override { return !rear_.isNull() || !front_.isNull(); }
    bool hasCamera(CameraPosition p) const override
    {
        return p == CameraPosition::Rear ? !rear_.isNull() : !front_.isNull();
    }
    CameraPosition position() const override { return position_; }
    void setPosition(CameraPosition p) override
    {
        if (!hasCamera(p) || p == position_)
            return;
        position_ = p;
        stop();
        if (isPreviewing())
            start();
    }

    void setPreviewHandler(std::function<void(const QImage&)> handler) override
    {
        std::shared_ptr<PreviewFeed> feed = handler ? std::make_shared<PreviewFeed>(std::move(handler)) : nullptr;
        {
            std::lock_guard lock(previewMutex_);
            preview_ = feed;
        }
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
        start();
        waiting_.push_back(std::move(done));
        if (capture_->isReadyForCapture())
            capture_->capture();
        else
            pendingCapture_ = true;
    }

private:
    void start()
    {
        if (camera_)
            return;
        camera_ = std::make_unique<QCamera>(position_ == CameraPosition::Rear ? rear_ : front_);
        capture_ = std::make_unique<QImageCapture>();
        session_ = std::make_unique<QMediaCaptureSession>();
        session_->setCamera(camera_.get());
        session_->setImageCapture(capture_.get());
        sink_ = std::make_unique<QVideoSink>();
        session_->setVideoSink(sink_.get());
        // Frames may come on the camera's own thread: they are converted there
        // and only the newest goes on to the main loop.
        QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, sink_.get(), [this](const QVideoFrame& frame) {
            std::shared_ptr<PreviewFeed> feed;
            {
                std::lock_guard lock(previewMutex_);
                feed = preview_;
            }
            if (feed)
                feed->offer(frame.toImage());
        }, Qt::DirectConnection);
        QObject::connect(capture_.get(), &QImageCapture::readyForCaptureChanged, capture_.get(), [this](bool ready) {
            if (ready && pendingCapture_) {
                pendingCapture_ = false;
                capture_->capture();
            }
        });
        QObject::connect(capture_.get(), &QImageCapture::imageCaptured, capture_.get(),
                         [this](int, const QImage& image) { deliver(image); });
        QObject::connect(capture_.get(), &QImageCapture::errorOccurred, capture_.get(),
                         [this](int, QImageCapture::Error, const QString&) { deliver(QImage()); });
        QObject::connect(camera_.get(), &QCamera::errorOccurred, camera_.get(),
                         [this](QCamera::Error, const QString&) { failAll(); });
        camera_->start();
    }

    void stop()
    {
        failAll();
        session_.reset();
        sink_.reset();
        capture_.reset();
        camera_.reset();
    }

    void deliver(const QImage& image)
    {
        if (waiting_.empty())
            return;
        auto done = std::move(waiting_.front());
        waiting_.pop_front();
        base::onMain([done = std::move(done), image] { done(image); });
    }

    void failAll()
    {
        pendingCapture_ = false;
        while (!waiting_.empty())
            deliver(QImage());
    }

    QCameraDevice rear_;
    QCameraDevice front_;
    CameraPosition position_ = CameraPosition::Rear;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QImageCapture> capture_;
    std::unique_ptr<QVideoSink> sink_;
    std::unique_ptr<QMediaCaptureSession> session_;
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
    if (hasCamera(p))
        position_ = p;
}

void ScriptedCamera::takePicture(std::function<void(const QImage&)> done)
{
    ++picturesTaken;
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
    if (preview_ && available)
        preview_->offer(frame);
}

namespace photolibrary {

QString folder()
{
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
    reader.setAutoTransform(true);
    // Pictures beyond 100 megapixels are refused rather than decoded.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > 100'000'000)
        return {};
    return reader.read();
}

} // namespace photolibrary

} // namespace device
