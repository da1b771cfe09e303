#include "ui/QOVAImagePickerViewController.h"

#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

#include "core/CommonUtils.h"
#include "platform/base/user_defaults.h"
#include "platform/device/camera.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/scroll_view.h"
#include "platform/views/status_bar.h"
#include "platform/views/toolbar.h"

#include <QDir>
#include <QImageReader>

namespace {

const QString kCameraTypeKey = QStringLiteral("cameraType");
constexpr int kMostLibraryTiles = 200;

std::shared_ptr<ui::ImageView> barPicture(const QString& name, const ui::Rect& frame)
{
    auto view = std::make_shared<ui::ImageView>(frame);
    view->setImage(ui::Image::named(name));
    view->setUserInteractionEnabled(false); // taps land on the toolbar below
    return view;
}

// A small copy of a library picture for its tile.
ui::Image thumbnail(const QString& path, int side)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > 0 && size.height() > 0)
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    const QImage image = reader.read();
    return image.isNull() ? ui::Image() : ui::Image::fromQImage(image, 2);
}

} // namespace

QOVAImagePickerViewController::QOVAImagePickerViewController(int sourceType, Picked picked,
                                                             std::function<void()> cancelled)
    : sourceType_(sourceType), picked_(std::move(picked)), cancelled_(std::move(cancelled))
{
}

QOVAImagePickerViewController::~QOVAImagePickerViewController()
{
    stopPreview();
}

bool QOVAImagePickerViewController::isCameraAvailable()
{
    return device::Camera::shared()->isAvailable();
}

void QOVAImagePickerViewController::loadView()
{
    ViewController::loadView();
    view()->setBackgroundColor(sourceType_ == Camera ? ui::Color::black() : ui::Color::white());
    if (sourceType_ == Camera) {
        previewView = std::make_shared<ui::ImageView>(view()->bounds());
        previewView->setContentMode(ui::ContentMode::ScaleAspectFill);
        previewView->setClipsToBounds(true);
        previewView->setUserInteractionEnabled(false);
        view()->addSubview(previewView);
    }
    auto waiting = QOVAWaitingView::centeredIn(view()->frame(), true);
    view()->addSubview(waiting);
    waitingView = waiting;
}

void QOVAImagePickerViewController::viewDidLoad()
{
    if (sourceType_ != Camera)
        buildLibraryGrid();
    else if (overlayView)
        view()->addSubview(overlayView);
}

void QOVAImagePickerViewController::setShowsCameraControls(bool shows)
{
    showsCameraControls_ = shows;
    if (shows)
        return;
    if (overlayView)
        overlayView->removeFromSuperview();
    overlayView = getOverlayView();
    if (isViewLoaded())
        view()->addSubview(overlayView);
}

std::shared_ptr<ui::View> QOVAImagePickerViewController::getOverlayView()
{
    const auto screen = device::info();
    const double w = screen.screenWidth;
    const double h = screen.screenHeight;
    const bool tall = h > 500;
    std::weak_ptr<QOVAImagePickerViewController> weak =
        std::static_pointer_cast<QOVAImagePickerViewController>(shared_from_this());

    auto overlay = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, h}});
    overlay->setBackgroundColor(ui::Color::clear());

    const double barHeight = tall ? 140 : 54;
    const ui::Rect barFrame{{0, h - barHeight}, {w, barHeight}};
    toolbarView = std::make_shared<ui::ImageView>(barFrame);
    toolbarView->setBackgroundColor(ui::Color::rgb255(51, 51, 51));
    toolbarView->setOpaque(true);
    toolbarView->setUserInteractionEnabled(false);

    toolBar = std::make_shared<ui::Toolbar>(barFrame);
    toolBar->setBarStyle(ui::BarStyle::Black);
    auto action = [weak](void (QOVAImagePickerViewController::*method)()) {
        return [weak, method](ui::BarButtonItem&) {
            if (auto self = weak.lock())
                ((*self).*method)();
        };
    };
    toolBar->setItems({
        std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::Cancel, action(&QOVAImagePickerViewController::cancelPicture)),
        std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FlexibleSpace),
        std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::Camera, action(&QOVAImagePickerViewController::shootPicture)),
        std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FlexibleSpace),
        std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::Action, action(&QOVAImagePickerViewController::enterPhotoLibrary)),
    });
    overlay->addSubview(toolBar);
    overlay->addSubview(toolbarView);

    const double bh = barHeight;
    toolbarView->addSubview(barPicture(QStringLiteral("newCancel.png"), {{25, bh / 2 - 20}, {40, 40}}));
    if (tall)
        toolbarView->addSubview(barPicture(QStringLiteral("newPhotograph_ip5@2x.png"), {{w / 2 - 30, bh / 2 - 30}, {60, 60}}));
    else
        toolbarView->addSubview(barPicture(QStringLiteral("newPhotograph.png"), {{w / 2 - 22, bh / 2 - 22}, {44, 44}}));
    toolbarView->addSubview(barPicture(QStringLiteral("newAlbums.png"), {{w - 65, bh / 2 - 20}, {40, 40}}));

    const auto camera = device::Camera::shared();
    if (camera->hasCamera(device::CameraPosition::Rear)) {
        changeDeviceButton = std::make_shared<ui::Button>(ui::Rect{{w - 60, tall ? 20.0 : 10.0}, {44, 44}});
        changeDeviceButton->setImage(CommonUtils::imageFromFile(QStringLiteral("newFrontorrear@2x.png")),
                                     ui::ControlStates::Normal);
        changeDeviceButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->changeDeviceButtonPressed();
        }, this);
        overlay->addSubview(changeDeviceButton);
        camera->setPosition(device::CameraPosition::Front);
    }
    const QVariant stored = base::UserDefaults::standard().objectForKey(kCameraTypeKey);
    if (!stored.isValid() || stored.toString() == QLatin1String("front")) {
        camera->setPosition(camera->position() == device::CameraPosition::Front ? device::CameraPosition::Rear
                                                                                 : device::CameraPosition::Front);
    }
    return overlay;
}

void QOVAImagePickerViewController::shootPicture()
{
    if (shooting_)
        return;
    shooting_ = true;
    if (auto waiting = waitingView.lock())
        waiting->startAnimating();
    if (overlayView)
        overlayView->setUserInteractionEnabled(false);
    std::weak_ptr<QOVAImagePickerViewController> weak =
        std::static_pointer_cast<QOVAImagePickerViewController>(shared_from_this());
    device::Camera::shared()->takePicture([weak](const QImage& picture) {
        auto self = weak.lock();
        if (!self)
            return;
        if (picture.isNull()) {
            self->resetView(); // nothing taken: the user may try again
            return;
        }
        self->choose(ui::Image::fromQImage(picture));
    });
}

void QOVAImagePickerViewController::resetView()
{
    shooting_ = false;
    if (auto waiting = waitingView.lock())
        waiting->stopAnimating();
    if (overlayView)
        overlayView->setUserInteractionEnabled(true);
}

void QOVAImagePickerViewController::choose(const ui::Image& picture)
{
    if (picked_)
        picked_(picture);
}

void QOVAImagePickerViewController::cancelPicture()
{
    ui::StatusBar::setHidden(false);
    if (presentingViewController())
        dismissViewControllerAnimated(true);
    if (cancelled_)
        cancelled_();
}

void QOVAImagePickerViewController::enterPhotoLibrary()
{
    auto library = std::make_shared<QOVAImagePickerViewController>(PhotoLibrary, picked_, cancelled_);
    libraryPicker = library;
    ui::StatusBar::setHidden(false, true);
    presentViewController(library, true);
}

void QOVAImagePickerViewController::changeDeviceButtonPressed()
{
    const auto camera = device::Camera::shared();
    const auto next = camera->position() != device::CameraPosition::Front ? device::CameraPosition::Front
                                                                          : device::CameraPosition::Rear;
    camera->setPosition(next);
    auto& defaults = base::UserDefaults::standard();
    defaults.setObject(kCameraTypeKey, next == device::CameraPosition::Front ? QStringLiteral("rear") : QStringLiteral("front"));
    defaults.synchronize();
}

void QOVAImagePickerViewController::viewWillAppear(bool)
{
    if (sourceType_ == Camera) {
        ui::StatusBar::setHidden(true);
        startPreview();
    }
    else if (sourceType_ == PhotoLibrary)
        ui::StatusBar::setHidden(false);
}

void QOVAImagePickerViewController::viewDidAppear(bool)
{
    resetView();
}

void QOVAImagePickerViewController::viewDidDisappear(bool)
{
    stopPreview();
}

void QOVAImagePickerViewController::startPreview()
{
    const auto camera = device::Camera::shared();
    std::weak_ptr<QOVAImagePickerViewController> weak =
        std::static_pointer_cast<QOVAImagePickerViewController>(shared_from_this());
    camera->setPreviewHandler([weak](const QImage& frame) {
        auto self = weak.lock();
        if (self && self->previewView)
            self->previewView->setImage(ui::Image::fromQImage(frame));
    });
    previewCamera_ = camera;
}

void QOVAImagePickerViewController::stopPreview()
{
    // Only a preview this screen started, on the camera it started it on.
    auto camera = previewCamera_.lock();
    previewCamera_.reset();
    if (camera)
        camera->setPreviewHandler(nullptr);
}

void QOVAImagePickerViewController::buildLibraryGrid()
{
    const double w = view()->bounds().size.width;
    const double h = view()->bounds().size.height;
    std::weak_ptr<QOVAImagePickerViewController> weak =
        std::static_pointer_cast<QOVAImagePickerViewController>(shared_from_this());

    auto cancel = std::make_shared<ui::Button>(ui::Rect{{w - 70, 20}, {60, 44}});
    cancel->setTitle(QStringLiteral("取消"), ui::ControlStates::Normal);
    cancel->setTitleColor(ui::Color::rgb255(0, 122, 255), ui::ControlStates::Normal);
    cancel->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->cancelPicture();
    }, this);
    view()->addSubview(cancel);

    libraryGrid = std::make_shared<ui::ScrollView>(ui::Rect{{0, 64}, {w, h - 64}});
    libraryGrid->setBackgroundColor(ui::Color::white());
    view()->addSubview(libraryGrid);
    const int columns = 4;
    const double gap = 2;
    const double side = (w - gap * (columns + 1)) / columns;
    const QStringList files = device::photolibrary::pictures().mid(0, kMostLibraryTiles);
    for (int i = 0; i < files.size(); ++i) {
        const ui::Rect frame{{gap + (i % columns) * (side + gap), gap + (i / columns) * (side + gap)}, {side, side}};
        auto tile = std::make_shared<ui::ImageView>(frame);
        tile->setContentMode(ui::ContentMode::ScaleAspectFill);
        tile->setClipsToBounds(true);
        tile->setBackgroundColor(ui::Color::lightGray());
        tile->setImage(thumbnail(files[i], int(side * 2)));
        tile->setUserInteractionEnabled(true);
        tile->setTag(i);
        const QString path = files[i];
        tile->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, path](ui::GestureRecognizer&) {
            auto self = weak.lock();
            if (!self)
                return;
            const QImage picture = device::photolibrary::load(path);
            if (!picture.isNull())
                self->choose(ui::Image::fromQImage(picture));
        }));
        libraryGrid->addSubview(tile);
    }
    const int rows = int((files.size() + columns - 1) / columns);
    libraryGrid->setContentSize({w, gap + rows * (side + gap)});
    if (files.isEmpty()) {
        // Nothing to pick: say so, and where the pictures are read from.
        const QString folder = device::photolibrary::folder();
        auto empty = std::make_shared<ui::Label>(ui::Rect{{20, 120}, {w - 40, 120}});
        empty->setNumberOfLines(0);
        empty->setTextAlignment(ui::TextAlignment::Center);
        empty->setFont(ui::Font::systemFont(14));
        empty->setTextColor(ui::Color::rgb255(153, 153, 153));
        empty->setText(QStringLiteral("相册里还没有照片\n照片从这个文件夹读取：\n%1")
                           .arg(folder.isEmpty() ? QStringLiteral("（未设置）") : QDir::toNativeSeparators(folder)));
        libraryGrid->addSubview(empty);
        libraryEmptyLabel = empty;
    }
}

void QOVAImagePickerViewController::install()
{
    auto& kit = screens::directory().uiKit;
    kit.cameraAvailable.fill([] { return isCameraAvailable(); });
    kit.imagePicker.fill([](int sourceType, std::function<void(const ui::Image&)> picked,
                              std::function<void()> cancelled) -> screens::Screen {
        const int source = sourceType == Camera && !isCameraAvailable() ? PhotoLibrary : sourceType;
        auto picker = std::make_shared<QOVAImagePickerViewController>(source, std::move(picked), std::move(cancelled));
        if (source == Camera)
            picker->setShowsCameraControls(false);
        return picker;
    });
}
