/*
 * Builds and drives a full-screen comment bar. setup lays out a panel that starts below the
 * screen, holding the text view, the send and emoticon buttons and the emoticon keys, and it
 * observes keyboard-show notifications so the panel can follow the keyboard. presentWithText adds
 * the bar to the key window and focuses the text. dismiss slides the panel out and removes the
 * bar, unless the bar was presented again meanwhile, which the presentations_ counter detects. The
 * static helpers isEmptyComment, textToPresent and textGivenBack merge the held text when the bar
 * opens, after a failed send and before a send. Two tip strips follow at the end.
 */
#include "ui/QOVATextInputView.h"

#include "ui/QOVAEmoticonKeys.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/delegate.h"
#include "platform/views/keyboard.h"
#include "platform/views/label.h"
#include "platform/views/window.h"

namespace {

using namespace ui::Autoresizing;

// The duration of the panel slides for switching to emoticons and for dismissing.
constexpr double kSwitchDuration = 0.2;

// The key window may be missing; presentWithText checks for it.
std::shared_ptr<ui::View> applicationWindow()
{
    return ui::Window::keyWindow();
}

} // namespace

std::shared_ptr<QOVATextInputView> QOVATextInputView::create(const ui::Rect& frame)
{
    auto bar = std::make_shared<QOVATextInputView>(frame);
    // setup runs after make_shared because it calls shared_from_this, which cannot work inside the
    // constructor.
    bar->setup();
    return bar;
}

std::shared_ptr<QOVATextInputView> QOVATextInputView::heldFor(std::shared_ptr<QOVATextInputView>& held,
                                                              const std::shared_ptr<QOVATextInputViewDelegate>& owner)
{
    // The bar is made once. Later calls return it unchanged and leave its delegate as first set,
    // even for a different owner.
    if (!held) {
        const auto screen = device::info();
        held = create({{0, 0}, {screen.screenWidth, screen.screenHeight}});
        held->delegate = owner;
    }
    return held;
}

QOVATextInputView::QOVATextInputView(const ui::Rect& frame) : ui::View(frame) {}

QOVATextInputView::~QOVATextInputView() = default;

void QOVATextInputView::setup()
{
    const auto screen = device::info();
    const double w = screen.screenWidth;
    // Every callback below captures this weak pointer, so buttons, keys and the observer never
    // keep the bar alive.
    std::weak_ptr<QOVATextInputView> weak = std::static_pointer_cast<QOVATextInputView>(shared_from_this());
    setBackgroundColor(ui::Color::clear());

    // The 371-point panel starts just below the screen's bottom edge, hidden.
    inputContentView = std::make_shared<ui::View>(ui::Rect{{0, screen.screenHeight}, {w, heightForContentView()}});
    addSubview(inputContentView);

    inputBar = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {w, kInputBarHeight}});
    inputBar->setImage(ui::Image::named(QStringLiteral("theBottomBar.png")));
    inputBar->setBackgroundColor(ui::Color::white());
    inputBar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    inputBar->setOpaque(true);
    inputBar->setUserInteractionEnabled(true);
    inputContentView->addSubview(inputBar);

    // The text area spans y 8 to 108, leaving room below it for the buttons at y 116 and y 120.
    const ui::Rect textFrame{{12, 8}, {w - 24, 100}};
    textView = QOVAPlaceholderTextView::makeInBar(
        *inputBar, textFrame,
        ui::Image::named(QStringLiteral("commentText@2x.png")).resizable({10, 10, 10, 10}, ui::ResizingMode::Stretch), 13);
    textView->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(weak.lock()));
    textView->setPlaceholder(QStringLiteral("说点什么呗 ......"));
    inputBar->addSubview(textView);

    // The button sits 11 points from the right edge: at a width of 320 it spans x 241 to 309.
    sendButton = std::make_shared<ui::Button>(ui::Rect{{w - 79, 116}, {68, 34}});
    sendButton->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin);
    sendButton->setTitle(QStringLiteral("发 送"), ui::ControlStates::Normal);
    sendButton->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    sendButton->titleLabel()->setFont(ui::Font::systemFont(16));
    sendButton->setBackgroundImage(ui::Image::named(QStringLiteral("commentSend@2x.png")), ui::ControlStates::Normal);
    sendButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto bar = weak.lock())
            bar->sendButtonPressed();
    }, this);
    inputBar->addSubview(sendButton);

    emotionButton = std::make_shared<ui::Button>(ui::Rect{{12, 120}, {24, 24}});
    emotionButton->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin);
    emotionButton->setImage(ui::Image::named(QStringLiteral("selectEmotion@2x.png")), ui::ControlStates::Normal);
    emotionButton->setTitleColor(ui::Color::white(0.2), ui::ControlStates::Normal);
    emotionButton->titleLabel()->setFont(ui::Font::systemFont(8));
    emotionButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto bar = weak.lock())
            bar->changeInputSource();
    }, this);
    inputBar->addSubview(emotionButton);

    // The emoticon panel sits directly under the 155-point writing bar. It is sized from the bar's
    // own width, while the other views use the screen width.
    emotionContainView = std::make_shared<ui::ImageView>(ui::Rect{{0, kInputBarHeight}, {width(), kEmotionPanelHeight}});
    emotionContainView->setBackgroundColor(ui::Color::white(250.0 / 255));
    emotionContainView->setUserInteractionEnabled(true);
    emoticonkeys::addKeys(*emotionContainView, emoticonArray(), w, [weak](int tag) {
        if (auto bar = weak.lock())
            bar->emoticonTap(tag);
    });
    inputContentView->addSubview(emotionContainView);

    // Only the will-show notification is observed. The observer is kept in a member for the bar's
    // lifetime.
    keyboardObserver_ = base::ScopedObserver(ui::kKeyboardWillShowNotification, [weak](const base::Notification& n) {
        if (auto bar = weak.lock())
            bar->keyboardWillShowHide(n);
    });
}

void QOVATextInputView::setIsKeyboardShowing(bool showing)
{
    isKeyboardShowing_ = showing;
    // The button shows the other input: the emoticon icon while the keyboard is up, the keyboard
    // icon otherwise.
    emotionButton->setImage(ui::Image::named(showing ? QStringLiteral("selectEmotion@2x.png")
                                                     : QStringLiteral("selectKeyboard@2x.png")),
                            ui::ControlStates::Normal);
}

bool QOVATextInputView::implements(ui::TextViewDelegate::Op op) const
{
    using Op = ui::TextViewDelegate::Op;
    return op == Op::DidBeginEditing || op == Op::DidEndEditing;
}

void QOVATextInputView::presentWithText(const QString& text)
{
    // Each opening increments the counter; dismiss compares against it so that a late completion
    // does not remove a bar that was just reopened.
    ++presentations_;
    if (const auto window = applicationWindow()) {
        // The top-most view of the window's own (the keyboard is not one).
        const auto keyboard = ui::Keyboard::area();
        View* top = nullptr;
        // The loop walks from the last subview, the one drawn on top, and skips the keyboard's
        // area. A window with no other subviews leaves top null, and the bar is then added.
        for (auto it = window->subviews().rbegin(); it != window->subviews().rend() && !top; ++it)
            if (*it != keyboard)
                top = it->get();
        // The cast matches any comment bar, so this bar is not added when another comment bar is
        // already on top.
        if (!dynamic_cast<QOVATextInputView*>(top))
            window->addSubview(shared_from_this());
    }
    // For example, a held "nice" opened with the prompt "回复Ann:" shows "回复Ann:nice".
    textView->setText(textToPresent(textView->text(), text));
    textView->becomeFirstResponder();
}

bool QOVATextInputView::signedInToSend()
{
    if (QOVADotNetAPIManager::isUserRegistered())
        return true;
    // The bar closes before the log-in appears, and the written text stays in it.
    dismiss();
    QOVADotNetAPIManager::presentLogin();
    return false;
}

QString QOVATextInputView::replyPrompt(const QString& nickname)
{
    return QStringLiteral("回复%1:").arg(nickname);
}

bool QOVATextInputView::isEmptyComment(const QString& text)
{
    // "回复Ann:" counts as empty, while "回复Ann:hi" does not, because it does not end in a colon.
    return text.isEmpty() || (text.startsWith(QStringLiteral("回复")) && text.endsWith(u':'));
}

QString QOVATextInputView::textToPresent(const QString& held, const QString& prompt)
{
    if (isEmptyComment(held))
        return prompt;
    if (prompt.isEmpty())
        return held;
    // A reply to someone else: the user's words stay, after the new prompt.
    QString words = held;
    // Only the first colon marks the end of the old prompt. For example, held "回复Bob:great" with
    // the prompt "回复Ann:" gives "回复Ann:great".
    const qsizetype colon = held.indexOf(u':');
    if (held.startsWith(QStringLiteral("回复")) && colon >= 0)
        words = held.mid(colon + 1);
    return prompt + words;
}

QString QOVATextInputView::textGivenBack(const QString& held, const QString& failed)
{
    if (isEmptyComment(held))
        return failed;
    // For example, held "new" with failed "old" gives "old", then a newline, then "new".
    return failed + u'\n' + held;
}

void QOVATextInputView::giveBack(const QString& text)
{
    textView->setText(textGivenBack(textView->text(), text));
}

void QOVATextInputView::keyboardWillShowHide(const base::Notification& notification)
{
    // The keyboard's end frame comes from the notification's user info and is converted from the
    // root view's space into this view's space.
    const QRectF end = notification.userInfo.value(ui::kKeyboardFrameEndUserInfoKey).toRectF();
    const double duration = notification.userInfo.value(ui::kKeyboardAnimationDurationUserInfoKey).toDouble();
    const auto root = rootView();
    const ui::Rect keyboard = convertRectFrom({{end.x(), end.y()}, {end.width(), end.height()}}, root.get());
    // The writing bar sits right on the keyboard, and the emoticon panel stays hidden behind it. A
    // keyboard top of 352 puts the panel top at 197.
    ui::animate(duration, 0, 0, [&] { inputContentView->setTop(keyboard.origin.y - kInputBarHeight); });
}

void QOVATextInputView::changeInputSource()
{
    if (textView->isFirstResponder()) {
        textView->resignFirstResponder();
        // With the keyboard gone, the whole 371-point panel rises from the bottom: on a 568-point
        // bar the top moves to 197.
        ui::animate(kSwitchDuration, [&] { inputContentView->setTop(height() - heightForContentView()); });
    } else {
        textView->becomeFirstResponder();
    }
}

void QOVATextInputView::emoticonTap(int tag)
{
    const QString name = emoticonkeys::nameForTag(emoticonArray(), tag);
    // An unknown tag gives an empty name and leaves the text unchanged.
    if (name.isEmpty())
        return;
    // The emoticon name in brackets is always appended at the end of the text, wherever the cursor
    // is.
    textView->setText(QStringLiteral("%1[%2]").arg(textView->text(), name));
    textView->scrollRangeToVisible({int(textView->text().size()), 0});
}

void QOVATextInputView::sendButtonPressed()
{
    const QString text = textView->text();
    if (isEmptyComment(text)) {
        CommonUtils::popTipWithMessage(QStringLiteral("内容不能为空哦"), applicationWindow());
        return;
    }
    // answering returns the delegate only when it still exists and implements this op; otherwise
    // the bar just closes and the text stays in it.
    auto d = ui::answering(delegate, QOVATextInputViewDelegate::Op::DidClickedSendButtonWithText);
    if (!d) {
        dismiss();
        return;
    }
    // The text is the owner's while it decides; back here unless it took it.
    textView->setText(QString());
    // A refusal puts the text back through giveBack, in front of anything written since.
    if (!d->didClickedSendButtonWithText(text)) {
        giveBack(text);
        return;
    }
    dismiss();
}

void QOVATextInputView::showSentTip()
{
    CommonUtils::popTipWithMessage(QStringLiteral("发送成功"), applicationWindow());
}

void QOVATextInputView::dismiss()
{
    textView->resignFirstResponder();
    std::weak_ptr<QOVATextInputView> weak = std::static_pointer_cast<QOVATextInputView>(shared_from_this());
    // The counter is captured now; the completion removes the bar only if no presentWithText came
    // in between.
    const int presented = presentations_;
    // The panel slides to the bottom edge, fully out of sight.
    ui::animate(kSwitchDuration, [&] { inputContentView->setTop(height()); }, [weak, presented](bool) {
        // Opened again while it slid out (the next comment): it stays.
        auto bar = weak.lock();
        if (bar && bar->presentations_ == presented)
            bar->removeFromSuperview();
    });
}

void QOVATextInputView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    View::touchesBegan(touches, event);
    for (const auto& touch : touches) {
        // A touch at or above the panel's top, on the transparent cover, closes the bar; touches
        // on the panel itself do nothing here.
        if (touch->locationInView(this).y <= inputContentView->top()) {
            dismiss();
            return;
        }
    }
}

QOVATextInputTipView::QOVATextInputTipView(const ui::Rect& frame) : ui::ImageView(frame)
{
    setUserInteractionEnabled(true);
    // The stretch insets keep 175 points on the left and 60 on the right unstretched.
    setImage(ui::Image::named(QStringLiteral("commentTipView.png")).resizable({0, 175, 0, 60}, ui::ResizingMode::Stretch));
}

QOVAMessageBoardTipView::QOVAMessageBoardTipView(const ui::Rect& frame, const QString& text) : ui::ImageView(frame)
{
    setUserInteractionEnabled(true);
    setImage(ui::Image::named(QStringLiteral("messageBoardTipView.png")));
    // The label starts 60 points in, so it sits to the right of the start of the strip's image.
    label = std::make_shared<ui::Label>(ui::Rect{{60, 14}, {220, 20}});
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setTextColor(ui::Color::white(161.0 / 255));
    label->setFont(ui::Font::systemFont(14));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setText(text);
    addSubview(label);
}
