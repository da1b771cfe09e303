#pragma once

#include "platform/views/geometry.h"

#include <QString>

#include <memory>

namespace ui {

class View;
class Window;

// Keyboard notifications (base::NotificationCenter). The user info holds the
// frames in window coordinates (QRectF), the duration in seconds (double)
// and the animation curve (int; as an animation option it is curve << 16).
inline const QString kKeyboardWillShowNotification = QStringLiteral("KeyboardWillShowNotification");
inline const QString kKeyboardDidShowNotification = QStringLiteral("KeyboardDidShowNotification");
inline const QString kKeyboardWillHideNotification = QStringLiteral("KeyboardWillHideNotification");
inline const QString kKeyboardDidHideNotification = QStringLiteral("KeyboardDidHideNotification");
inline const QString kKeyboardFrameBeginUserInfoKey = QStringLiteral("KeyboardFrameBeginUserInfoKey");
inline const QString kKeyboardFrameEndUserInfoKey = QStringLiteral("KeyboardFrameEndUserInfoKey");
inline const QString kKeyboardAnimationDurationUserInfoKey = QStringLiteral("KeyboardAnimationDurationUserInfoKey");
inline const QString kKeyboardAnimationCurveUserInfoKey = QStringLiteral("KeyboardAnimationCurveUserInfoKey");

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Next, Search, Send, Done };

// A view that takes typed text (text fields and text views). The desktop
// window and tests type through this.
class TextInput {
public:
    virtual ~TextInput() = default;
    // As the keyboard types it; "\n" is the return key.
    virtual void insertText(const QString& text) = 0;
    virtual void deleteBackward() = 0;
    virtual bool hasText() const = 0;
};

// The on-screen keyboard: an area along the bottom of the window (216
// points, or the height of a custom input view) that slides up while a text
// field or view is the first responder, announced by the notifications
// above. On the desktop it stands for the keyboard; what is typed on the
// computer's keyboard goes to the first responder.
class Keyboard {
public:
    static constexpr double kHeight = 216;
    static constexpr double kAnimationDuration = 0.25;
    static constexpr int kAnimationCurve = 7;

    static bool isVisible();
    // Where it is (window coordinates); empty while hidden.
    static Rect frame();
    // The area on screen (null while hidden).
    static std::shared_ptr<View> area();

    // A text input became first responder: slides the area up in its
    // window (or shows its input view instead), or swaps the input view when
    // it is up already. Posts will-show now and did-show when it is up.
    static void show(View& responder, const std::shared_ptr<View>& inputView);
    // Slides the area away; will-hide now, did-hide when it is gone. Does
    // nothing while the first responder passes from one input to another.
    static void hide();
};

} // namespace ui
