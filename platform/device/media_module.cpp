// The camera and sound library (device_modules.h): Qt Multimedia only.

#include "platform/device/device_modules.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace device {
namespace {

// One media player per sound.
class QtVoice : public SoundVoice {
public:
    explicit QtVoice(const QString& path)
    {
        player_.setAudioOutput(&output_);
        player_.setSource(QUrl::fromLocalFile(path));
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia && finished)
                finished();
        });
    }
    void play() override { player_.play(); }
    void pause() override { player_.pause(); }
    bool isPlaying() const override { return player_.playbackState() == QMediaPlayer::PlayingState; }
    double position() const override { return player_.position() / 1000.0; }

private:
    QAudioOutput output_;
    QMediaPlayer player_;
};

class QtCamera : public CameraDevice {
public:
    QtCamera()
    {
        for (const QCameraDevice& d : QMediaDevices::videoInputs()) {
            if (d.position() == QCameraDevice::FrontFace) {
                if (front_.isNull())
                    front_ = d;
            } else if (rear_.isNull()) {
                rear_ = d; // a camera that names no side counts as the rear one
            }
        }
    }
    ~QtCamera() override { stop(); }

    bool hasCamera(CameraPosition p) const override { return p == CameraPosition::Rear ? !rear_.isNull() : !front_.isNull(); }
    bool isRunning() const override { return camera_ != nullptr; }
    void start(CameraPosition position) override
    {
        if (camera_)
            return;
        camera_ = std::make_unique<QCamera>(position == CameraPosition::Rear ? rear_ : front_);
        capture_ = std::make_unique<QImageCapture>();
        session_ = std::make_unique<QMediaCaptureSession>();
        session_->setCamera(camera_.get());
        session_->setImageCapture(capture_.get());
        sink_ = std::make_unique<QVideoSink>();
        session_->setVideoSink(sink_.get());
        // Frames may come on the camera's own thread: converted there.
        QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, sink_.get(), [this](const QVideoFrame& f) {
            if (frame)
                frame(f.toImage());
        }, Qt::DirectConnection);
        QObject::connect(capture_.get(), &QImageCapture::readyForCaptureChanged, capture_.get(), [this](bool ready) {
            if (readyForCaptureChanged)
                readyForCaptureChanged(ready);
        });
        QObject::connect(capture_.get(), &QImageCapture::imageCaptured, capture_.get(), [this](int, const QImage& image) {
            if (captured)
                captured(image);
        });
        QObject::connect(capture_.get(), &QImageCapture::errorOccurred, capture_.get(),
                         [this](int, QImageCapture::Error, const QString&) {
                             if (captured)
                                 captured(QImage());
                         });
        QObject::connect(camera_.get(), &QCamera::errorOccurred, camera_.get(), [this](QCamera::Error, const QString&) {
            if (failed)
                failed();
        });
        camera_->start();
    }
    void stop() override
    {
        session_.reset();
        sink_.reset();
        capture_.reset();
        camera_.reset();
    }
    bool isReadyForCapture() const override { return capture_ && capture_->isReadyForCapture(); }
    void capture() override
    {
        if (capture_)
            capture_->capture();
    }

private:
    QCameraDevice rear_;
    QCameraDevice front_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QImageCapture> capture_;
    std::unique_ptr<QVideoSink> sink_;
    std::unique_ptr<QMediaCaptureSession> session_;
};

class QtMedia : public MediaModule {
public:
    bool hasAudioOutput() override { return !QMediaDevices::audioOutputs().isEmpty(); }
    std::unique_ptr<SoundVoice> openVoice(const QString& path) override { return std::make_unique<QtVoice>(path); }
    std::unique_ptr<CameraDevice> openCamera() override { return std::make_unique<QtCamera>(); }
};

} // namespace
} // namespace device

extern "C" __attribute__((visibility("default"))) device::MediaModule* qova_media_module(int version)
{
    if (version != device::kDeviceModulesVersion)
        return nullptr;
    static device::QtMedia media;
    return &media;
}
