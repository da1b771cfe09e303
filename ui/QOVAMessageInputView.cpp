/*
 * Builds the message bar and its emoticon panel in one view and switches between typing and
 * picking emoticons. create constructs the view and only then runs setup, because setup takes a
 * weak pointer from shared_from_this, which works only once a shared pointer owns the object. The
 * emoticon button's action and every emoticon key capture that weak pointer, so these closures
 * never keep the bar alive. changeInputSource and emoticonTap reach the delegate through its weak
 * pointer and skip it once it is gone.
 */
#include "ui/QOVAMessageInputView.h"

#include "ui/QOVAEmoticonKeys.h"

#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/label.h"

namespace {

using namespace ui::Autoresizing;

// Shared look of the bar's small icon buttons: a flexible left and top margin, so a later resize
// of the bar keeps them at their distance from its right and bottom edges, the picture for the
// normal state, and a small grey title font.
std::shared_ptr<ui::Button> smallButton(const ui::Rect& frame, const QString& picture)
{
    auto button = std::make_shared<ui::Button>(frame);
    button->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin);
    button->setImage(ui::Image::named(picture), ui::ControlStates::Normal);
    button->setTitleColor(ui::Color::white(0.2), ui::ControlStates::Normal);
    button->titleLabel()->setFont(ui::Font::systemFont(8));
    return button;
}

} // namespace

std::shared_ptr<QOVAMessageInputView> QOVAMessageInputView::create(const ui::Rect& frame, bool isFeedbackType)
{
    auto bar = std::make_shared<QOVAMessageInputView>(frame, isFeedbackType);
    bar->setup();
    return bar;
}

QOVAMessageInputView::QOVAMessageInputView(const ui::Rect& frame, bool isFeedbackType)
    : ui::View(frame), isFeedbackType(isFeedbackType)
{
}

QOVAMessageInputView::~QOVAMessageInputView() = default;

void QOVAMessageInputView::setup()
{
    // Widths here come from the screen width, not from this view's frame; only the emoticon panel
    // below uses width().
    const double w = device::info().screenWidth;
    std::weak_ptr<QOVAMessageInputView> weak = std::static_pointer_cast<QOVAMessageInputView>(shared_from_this());

    inputBar = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {w, kBarHeight}});
    inputBar->setImage(ui::Image::named(QStringLiteral("theBottomBar.png")));
    inputBar->setBackgroundColor(ui::Color::white());
    inputBar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    inputBar->setOpaque(true);
    inputBar->setUserInteractionEnabled(true);
    addSubview(inputBar);

    // setIsKeyboardShowing sets this button's image, so it must run after the button exists; true
    // starts the bar in typing mode.
    emotionButton = smallButton({{7, 8}, {24, 24}}, QStringLiteral("selectEmotion@2x.png"));
    setIsKeyboardShowing(true);

    // The feedback form starts the text further right to clear the picture button at x 45 to 69,
    // and the plain form leaves 120 points on the right for the send button. On a 320-point
    // screen: feedback {82, 5, 230, 30}, plain {40, 5, 200, 30}, ending 10 points before the send
    // button at x 250.
    const ui::Rect textFrame = isFeedbackType ? ui::Rect{{82, 5}, {w - 90, 30}} : ui::Rect{{40, 5}, {w - 120, 30}};
    // makeInBar adds only the background picture to inputBar; the text view itself is added below,
    // once its return key is set.
    textView = QOVAPlaceholderTextView::makeInBar(
        *inputBar, textFrame,
        ui::Image::named(QStringLiteral("inputTextBackground.png")).resizable({5, 5, 5, 5}, ui::ResizingMode::Stretch), 15);
    if (isFeedbackType)
        textView->returnKeyType = ui::ReturnKeyType::Send;
    inputBar->addSubview(textView);

    if (!isFeedbackType) {
        // A fixed x of 250 whatever the screen width; the flexible left margin moves it only when
        // the bar is resized later.
        sendButton = std::make_shared<ui::Button>(ui::Rect{{250, 8}, {61, 27}});
        sendButton->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin);
        sendButton->setTitle(QStringLiteral("发送"), ui::ControlStates::Normal);
        sendButton->setTitleColor(ui::Color::black(), ui::ControlStates::Normal);
        sendButton->titleLabel()->setFont(ui::Font::systemFont(14));
        sendButton->setEnabled(false);
        inputBar->addSubview(sendButton);
    }

    emotionButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto bar = weak.lock())
            bar->changeInputSource();
    }, this);
    inputBar->addSubview(emotionButton);

    if (isFeedbackType) {
        imageButton = smallButton({{45, 8}, {24, 24}}, QStringLiteral("sendImage@2x.png"));
        inputBar->addSubview(imageButton);
    }

    emotionContainView = std::make_shared<ui::ImageView>(ui::Rect{{0, kBarHeight}, {width(), kEmotionPanelHeight}});
    emotionContainView->setBackgroundColor(ui::Color::white(250.0 / 255));
    emotionContainView->setUserInteractionEnabled(true);
    // addKeys builds the keys from emoticonArray and hands back a tapped key's tag; emoticonTap
    // turns that tag back into a name with the same array, so both must use the same list.
    emoticonkeys::addKeys(*emotionContainView, emoticonArray(), w, [weak](int tag) {
        if (auto bar = weak.lock())
            bar->emoticonTap(tag);
    });
    addSubview(emotionContainView);
}

void QOVAMessageInputView::setIsKeyboardShowing(bool showing)
{
    isKeyboardShowing_ = showing;
    emotionButton->setImage(ui::Image::named(showing ? QStringLiteral("selectEmotion@2x.png")
                                                     : QStringLiteral("selectKeyboard@2x.png")),
                            ui::ControlStates::Normal);
}

void QOVAMessageInputView::changeInputSource()
{
    // Flips the mode first and then acts on the new value: typing gives the text view focus, while
    // the emoticon mode takes focus away and asks the delegate to show the panel.
    setIsKeyboardShowing(!isKeyboardShowing_);
    if (isKeyboardShowing_) {
        textView->becomeFirstResponder();
    } else {
        textView->resignFirstResponder();
        if (auto d = delegate.lock())
            d->didTouchUpInsideEmotionSelectButtonWhenNoResponder();
    }
}

void QOVAMessageInputView::emoticonTap(int tag)
{
    // An unknown tag gives an empty name: the text stays as it is and the delegate is not told.
    const QString name = emoticonkeys::nameForTag(emoticonArray(), tag);
    if (name.isEmpty())
        return;
    // Appends the code as [name] at the end of the text, not at the caret: "hi" and "smile" give
    // "hi[smile]". This goes through QOVAPlaceholderTextView::setText, which also hides the hint.
    textView->setText(QStringLiteral("%1[%2]").arg(textView->text(), name));
    if (auto d = delegate.lock())
        d->didTapEmoticon();
    // A zero-length range at the end of the text scrolls the appended code into view.
    textView->scrollRangeToVisible({int(textView->text().size()), 0});
}

int QOVAMessageInputView::numberOfLines() const
{
    // "a" gives 2 and "a\nb" gives 3; an empty text also gives 2, because splitting an empty
    // string yields one empty piece.
    return int(textView->text().split(u'\n').size()) + 1;
}
