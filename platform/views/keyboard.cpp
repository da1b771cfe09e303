/*
 * Keeps one process-wide keyboard state and slides a grey hint area, or a supplied input view, up
 * from and down past the bottom of a window. show and hide update that state first, then animate
 * the area. They post the will notification at once and schedule the did notification after
 * kAnimationDuration. Each call cancels the did notification still pending, so only the latest
 * transition reports completion. The visibility, frame and area getters read the same state.
 * inputLanguage returns a stored override when it is non-empty, otherwise a tag derived from the
 * desktop input method's locale.
 */
#include "platform/views/keyboard.h"

#include "platform/base/dispatch.h"
#include "platform/base/notification_center.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/label.h"
#include "platform/views/qt_convert.h"
#include "platform/views/window.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>

namespace ui {

namespace {

// The keyboard's stand-in: a grey area with a hint, or the input view.
class KeyboardArea : public View {
public:
    KeyboardArea()
    {
        setBackgroundColor(Color::rgb255(209, 213, 219));
        hint_ = std::make_shared<Label>();
        hint_->setText(QStringLiteral("键盘"));
        hint_->setFont(Font::systemFont(15));
        hint_->setTextColor(Color::white(0.45));
        hint_->setTextAlignment(TextAlignment::Center);
        addSubview(hint_);
    }
    // The old input view is detached only while it is still a subview here, since it may have been
    // moved elsewhere. The hint shows only while no input view is set.
    void setInputView(const std::shared_ptr<View>& input)
    {
        if (input_ == input)
            return;
        if (input_ && input_->superview().get() == this)
            input_->removeFromSuperview();
        input_ = input;
        if (input_)
            addSubview(input_);
        hint_->setHidden(input_ != nullptr);
        setNeedsLayout();
    }
    void layoutSubviews() override
    {
        hint_->setFrame(bounds());
        if (input_)
            input_->setFrame(bounds());
    }

private:
    std::shared_ptr<Label> hint_;
    std::shared_ptr<View> input_;
};

// Shared by show, hide and the getters. pending is the scheduled did-notification task, 0 when
// there is none.
struct KeyboardState {
    std::shared_ptr<KeyboardArea> area;
    std::weak_ptr<Window> window;
    bool visible = false;
    Rect frame;
    base::TaskId pending = 0;
};

KeyboardState& state()
{
    static KeyboardState s;
    return s;
}

QVariantMap info(const Rect& begin, const Rect& end)
{
    return {{kKeyboardFrameBeginUserInfoKey, toQRectF(begin)},
            {kKeyboardFrameEndUserInfoKey, toQRectF(end)},
            {kKeyboardAnimationDurationUserInfoKey, Keyboard::kAnimationDuration},
            {kKeyboardAnimationCurveUserInfoKey, Keyboard::kAnimationCurve}};
}

// Runs before a new did notification is scheduled, so a did-show left from an interrupted show
// cannot fire after a later hide.
void cancelPending()
{
    KeyboardState& s = state();
    if (s.pending)
        base::cancel(s.pending);
    s.pending = 0;
}

} // namespace

bool Keyboard::isVisible()
{
    return state().visible;
}

Rect Keyboard::frame()
{
    return state().visible ? state().frame : Rect{};
}

std::shared_ptr<View> Keyboard::area()
{
    return state().visible ? state().area : nullptr;
}

void Keyboard::show(View& responder, const std::shared_ptr<View>& inputView)
{
    KeyboardState& s = state();
    auto window = responder.window();
    if (!window)
        window = Window::keyWindow();
    const Size screen = window ? window->bounds().size
                               : Size{device::info().screenWidth, device::info().screenHeight};
    // An input view with a positive height sets the keyboard height, otherwise kHeight. For
    // example, in a window 600 points tall the end frame starts at y 384 with height 216.
    const double height = inputView && inputView->frame().size.height > 0 ? inputView->frame().size.height : kHeight;
    const Rect end{{0, screen.height - height}, {screen.width, height}};
    // When already up, the slide starts from the current frame; otherwise it starts one height
    // below end, just off the bottom edge.
    const Rect begin = s.visible ? s.frame : end.offsetBy(0, height);
    if (!s.area)
        s.area = std::make_shared<KeyboardArea>();
    s.area->setInputView(inputView);
    if (window) {
        // Adding or raising the area keeps it above views added to the window since the last show.
        if (s.area->superview() != window)
            window->addSubview(s.area);
        else
            window->bringSubviewToFront(s.area.get());
        auto area = s.area;
        if (s.visible) {
            animate(kAnimationDuration, [area, end] { area->setFrame(end); });
        } else {
            // The start frame is set without animation, so the slide-up runs from below the window
            // rather than from wherever the area was left.
            performWithoutAnimation([&] { area->setFrame(begin); });
            animate(kAnimationDuration, 0, AnimationOptions(kAnimationCurve) << 16, [area, end] { area->setFrame(end); });
        }
    }
    s.window = window;
    s.visible = true;
    s.frame = end;
    cancelPending();
    base::NotificationCenter::defaultCenter().post(kKeyboardWillShowNotification, QVariant(), info(begin, end));
    s.pending = base::after(kAnimationDuration, [begin, end] {
        state().pending = 0;
        base::NotificationCenter::defaultCenter().post(kKeyboardDidShowNotification, QVariant(), info(begin, end));
    });
}

void Keyboard::hide()
{
    KeyboardState& s = state();
    // While focus passes between inputs the area stays up, so it does not slide away between one
    // input resigning and the next becoming first responder.
    if (!s.visible || View::isSwitchingFirstResponder())
        return;
    const Rect begin = s.frame;
    const Rect end = begin.offsetBy(0, begin.size.height);
    s.visible = false;
    s.frame = {};
    cancelPending();
    auto area = s.area;
    if (area && area->superview()) {
        animate(kAnimationDuration, 0, AnimationOptions(kAnimationCurve) << 16, [area, end] { area->setFrame(end); },
                [area](bool) {
                    // The completion can run after a new show. It detaches the area only if it is
                    // still hidden and still the same area, so a reshow is not undone.
                    if (!state().visible && state().area == area) {
                        area->removeFromSuperview();
                        area->setInputView(nullptr);
                    }
                });
    }
    base::NotificationCenter::defaultCenter().post(kKeyboardWillHideNotification, QVariant(), info(begin, end));
    s.pending = base::after(kAnimationDuration, [begin, end] {
        state().pending = 0;
        base::NotificationCenter::defaultCenter().post(kKeyboardDidHideNotification, QVariant(), info(begin, end));
    });
}

} // namespace ui

namespace ui {
namespace {

QString& inputLanguageOverride()
{
    static QString language;
    return language;
}

} // namespace

QString Keyboard::inputLanguage()
{
    if (!inputLanguageOverride().isEmpty())
        return inputLanguageOverride();
    QLocale locale = QLocale::system();
    // qGuiApp is null before a QGuiApplication exists, and the system locale is used then.
    if (auto* method = qGuiApp ? QGuiApplication::inputMethod() : nullptr)
        locale = method->locale();
    // Chinese gives script-based tags instead of the locale's BCP 47 name. Any script other than
    // Traditional Han gives zh-Hans.
    if (locale.language() == QLocale::Chinese)
        return locale.script() == QLocale::TraditionalHanScript ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans");
    return locale.bcp47Name();
}

void Keyboard::setInputLanguage(const QString& language)
{
    inputLanguageOverride() = language;
}

} // namespace ui
