#include "platform/host/window.h"

#include "platform/device/device_info.h"
#include "platform/views/keyboard.h"
#include "platform/views/painting.h"
#include "platform/views/scroll_view.h"
#include "platform/views/touch_dispatcher.h"
#include "platform/views/view.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace host {

Window::Window(std::shared_ptr<ui::View> root)
{
    const device::Info info = device::info();
    resize(int(std::lround(info.screenWidth)), int(std::lround(info.screenHeight)));
    setTitle(QStringLiteral("QOVA"));
    setRootView(std::move(root));
}

Window::~Window()
{
    if (root_)
        root_->setDisplayListener(nullptr);
}

void Window::setRootView(std::shared_ptr<ui::View> root)
{
    if (touches_)
        touches_->cancelAll();
    if (root_)
        root_->setDisplayListener(nullptr);
    root_ = std::move(root);
    touches_.reset();
    if (root_) {
        touches_ = std::make_unique<ui::TouchDispatcher>(root_);
        root_->setDisplayListener([this] { repaint(); });
        fitRoot();
    }
    repaint();
}

void Window::repaint()
{
    repaintPending_ = true;
    update();
}

void Window::fitRoot()
{
    if (root_)
        root_->setFrame({{0, 0}, {double(width()), double(height())}});
}

void Window::paintTree(QPainter& painter)
{
    painter.fillRect(QRectF(0, 0, width(), height()), Qt::white);
    if (!root_)
        return;
    root_->layoutIfNeeded();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    ui::paintViewContents(*root_, painter, true);
}

QImage Window::grabFrame()
{
    const double ratio = devicePixelRatio();
    QImage image(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    paintTree(painter);
    painter.end();
    return image;
}

void Window::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintTree(painter);
    painter.end();
    ++frames_;
    repaintPending_ = false;
    // Running animations need the next frame too.
    if (root_ && root_->hasRunningAnimations())
        repaint();
}

void Window::resizeEvent(QResizeEvent*)
{
    fitRoot();
}

void Window::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !touches_)
        return;
    if (event->position().y() < kStatusBarHeight) {
        ui::ScrollView::scrollToTopInTree(*root_);
        return;
    }
    pressed_ = true;
    touches_->touchBegan(0, {event->position().x(), event->position().y()});
}

void Window::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_ || !touches_)
        return;
    touches_->touchMoved(0, {event->position().x(), event->position().y()});
}

void Window::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_ || !touches_)
        return;
    pressed_ = false;
    touches_->touchEnded(0, {event->position().x(), event->position().y()});
}

void Window::wheelEvent(QWheelEvent* event)
{
    if (!touches_)
        return;
    double dx = 0, dy = 0;
    if (!event->pixelDelta().isNull()) {
        dx = -event->pixelDelta().x();
        dy = -event->pixelDelta().y();
    } else {
        dx = -event->angleDelta().x() / 120.0 * kWheelStep;
        dy = -event->angleDelta().y() / 120.0 * kWheelStep;
    }
    touches_->scrollWheel({event->position().x(), event->position().y()}, dx, dy);
}

void Window::keyPressEvent(QKeyEvent* event)
{
    auto* input = dynamic_cast<ui::TextInput*>(ui::View::currentFirstResponder().get());
    if (!input) {
        QRasterWindow::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        input->deleteBackward();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        input->insertText(QStringLiteral("\n"));
        return;
    default:
        break;
    }
    if (!event->text().isEmpty() && event->text().at(0).isPrint())
        input->insertText(event->text());
}

bool Window::event(QEvent* event)
{
    // A window hidden with the button down ends the finger.
    if (event->type() == QEvent::Hide && pressed_ && touches_) {
        pressed_ = false;
        touches_->cancelAll();
    }
    return QRasterWindow::event(event);
}

} // namespace host
