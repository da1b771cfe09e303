#pragma once

#include "platform/views/geometry.h"

#include <QString>

#include <memory>

class QKeyEvent;
#include <optional>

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

// A view that takes the keys themselves rather than typed text (a web page,
// which does its own editing). The desktop window gives it the keys pressed
// and released while it is the first responder and no text input is.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    // True when the key was taken.
    virtual bool keyEvent(const QKeyEvent& event) = 0;
};

// A range of UTF-16 units in a text.
struct TextRange {
    int location = 0;
    int length = 0;
    int end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// A view that takes typed text (text fields and text views). The desktop
// window and tests type through this. An input method composes text in
// place: the composing ("marked") text is part of the text while it is
// composed, and the same edits and notifications as typing report each
// step; a screen that limits or reformats what is typed leaves the text
// alone while markedTextRange() is set.
class TextInput {
public:
    virtual ~TextInput() = default;
    // As the keyboard types it; "\n" is the return key. Replaces the
    // marked text when there is some (the composition ends), else the
    // selection.
    virtual void insertText(const QString& text) = 0;
    // Deletes the selection, else the character before the caret.
    virtual void deleteBackward() = 0;
    virtual bool hasText() const = 0;

    virtual const QString& text() const = 0;
    // The caret, or the selected text (typing replaces it); kept within the
    // text.
    virtual TextRange selectedRange() const = 0;
    virtual void setSelectedRange(TextRange range) = 0;

    // Composition. setMarkedText replaces the marked text (else the
    // selection) with `text`, marks it, and puts the selection at
    // `selectedRange` within it; empty text ends the composition and
    // removes what was marked. unmarkText keeps the marked text as typed.
    virtual void setMarkedText(const QString& text, TextRange selectedRange) = 0;
    virtual void unmarkText() = 0;
    // The marked text's range; empty while nothing is being composed.
    virtual std::optional<TextRange> markedTextRange() const = 0;

    // Where the caret before the character at `position` is drawn, in the
    // view's coordinates (input methods put their candidate list there).
    virtual Rect caretRectForPosition(int position) const = 0;
    // The position `lines` lines below (negative: above) `position`, at
    // about the same distance from the left; the start or the end of the
    // text past the first or last line.
    virtual int positionByLines(int position, int lines) const = 0;
    // Copy and cut are refused (password fields).
    virtual bool isSecureTextEntry() const { return false; }
    virtual bool isEditable() const { return true; }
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

    // The language of the active input method as a language tag ("zh-Hans"
    // for simplified Chinese, "en-US", ...), read from the desktop's input
    // method; setInputLanguage overrides it (tests), an empty text returns
    // to the desktop's.
    static QString inputLanguage();
    static void setInputLanguage(const QString& language);
};

} // namespace ui
