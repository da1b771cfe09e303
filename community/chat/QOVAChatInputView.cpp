// The chat's input panel: the bar, the two layers of its area, the common
// questions and the height and weight form.

#include "community/CommunityMetrics.h"
#include "community/chat/QOVAChatInputView.h"

#include "ui/QOVAEmoticonKeys.h"
#include "ui/QOVAPlaceholderTextView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACommentData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/delegate.h"
#include "platform/views/image_view.h"
#include "platform/views/keyboard.h"
#include "platform/views/label.h"
#include "platform/views/text_field.h"
#include "platform/views/text_measure.h"

#include <cmath>

namespace {

// Builds the white, centred, 11-point, clear-backed caption that sits under the icon on the camera
// and album buttons.
std::shared_ptr<ui::Label> whiteLabel(const ui::Rect& frame, const QString& text)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::systemFont(11));
    label->setText(text);
    return label;
}

// Gives the button its colour as a background image of the frame's own size, with corners rounded
// to 3 and clipped, so the colour has to be supplied before the frame changes size.
std::shared_ptr<ui::Button> colouredButton(const ui::Rect& frame, const ui::Color& colour)
{
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundImage(CommonUtils::imageFromColor(colour, frame.size), ui::ControlStates::Normal);
    button->layer().setCornerRadius(3);
    button->setClipsToBounds(true);
    return button;
}

} // namespace

// Runs setup only after make_shared has returned, because the build methods call shared_from_this,
// which needs an owning shared_ptr and so cannot run inside the constructor.
std::shared_ptr<QOVAChatInputView> QOVAChatInputView::create(const ui::Rect& frame)
{
    auto panel = std::make_shared<QOVAChatInputView>(frame);
    panel->setup();
    return panel;
}

QOVAChatInputView::QOVAChatInputView(const ui::Rect& frame)
    : ui::View(frame)
{
}

QOVAChatInputView::~QOVAChatInputView() = default;

// Read by maxHeight in the header: the field is allowed to grow to one line more than this count.
int QOVAChatInputView::maxLines()
{
    return device::info().isPad() ? 8 : 3;
}

const QVariantList& QOVAChatInputView::emoticonArray() const
{
    return emoticonkeys::emoticonArray();
}

// The order of calls matters. The bar has to exist first, because both areas are placed at
// inputBar->bottom(). setIsKeyboardShowing sets emotionButton's image, so it can only run after
// buildInputBar. The emotion layer is added last of the two areas.
void QOVAChatInputView::setup()
{
    buildInputBar();
    buildMoreActionView();
    buildEmotionView();
    setIsKeyboardShowing(true);
}

void QOVAChatInputView::buildInputBar()
{
    const double w = community::screenWidth();
    // The button actions capture this weak pointer, so the buttons never keep the panel alive, and
    // an action does nothing once the panel is gone.
    std::weak_ptr<QOVAChatInputView> weak = std::static_pointer_cast<QOVAChatInputView>(shared_from_this());
    inputBar = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, kBarHeight}});
    inputBar->setBackgroundColor(ui::Color::rgb255(228, 228, 228));
    // The border takes the panel's width, while the bar takes the screen's. FlexibleWidth keeps
    // the border as wide as the bar when the bar is resized.
    auto border = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width(), 0.5}});
    border->setBackgroundColor(ui::Color::white(0.8));
    border->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    inputBar->addSubview(border);
    addSubview(inputBar);

    // The 90 points left over hold the two 30-point buttons and their gaps. On a 320-point screen
    // the field is 230 wide and ends at x 238, the emotion button covers 248–278, and the more
    // button covers 283–313.
    textView = std::make_shared<QOVAPlaceholderTextView>(ui::Rect{{8, 6}, {w - 90, 30}});
    textView->setPlaceholder(QStringLiteral("说点什么吧"));
    textView->setPlaceholderColor(ui::Color::rgb255(179, 179, 179));
    textView->setFont(ui::Font::systemFont(13));
    textView->returnKeyType = ui::ReturnKeyType::Send;
    inputBar->addSubview(textView);

    // With flexible left and top margins the buttons stay at the bar's bottom-right when
    // adjustTextViewHeightBy makes the bar taller.
    const ui::AutoresizingMask margins = ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin;
    emotionButton = std::make_shared<ui::Button>(ui::Rect{{textView->right() + 10, 0}, {30, 40}});
    emotionButton->setAutoresizingMask(margins);
    emotionButton->setContentMode(ui::ContentMode::Center);
    emotionButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto panel = weak.lock())
            panel->changeInputSource();
    }, this);
    inputBar->addSubview(emotionButton);

    moreActionButton = std::make_shared<ui::Button>(ui::Rect{{emotionButton->right() + 5, 0}, {30, 40}});
    moreActionButton->setAutoresizingMask(margins);
    moreActionButton->setContentMode(ui::ContentMode::Center);
    moreActionButton->setImage(ui::Image::named(QStringLiteral("moreActionIcon.png")), ui::ControlStates::Normal);
    moreActionButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto panel = weak.lock())
            panel->moreActionPressed();
    }, this);
    inputBar->addSubview(moreActionButton);
}

// Walks the global chatCommonQuestions list and keeps only the entries whose object is a
// CommonQuestion. Any other entry is skipped, so the result can be shorter than the global list,
// and its indexes are the ones the question buttons use.
QList<std::shared_ptr<CommonQuestion>> QOVAChatInputView::commonQuestions()
{
    QList<std::shared_ptr<CommonQuestion>> questions;
    for (const QVariant& entry : QOVAGlobalInstance::sharedInstance()->chatCommonQuestions)
        if (auto question = std::dynamic_pointer_cast<CommonQuestion>(entry.value<base::ObjectPtr>()))
            questions.append(question);
    return questions;
}

void QOVAChatInputView::buildMoreActionView()
{
    // Sets the panel's own background as well, so calling this again from
    // reLayoutCommonQuestionsView sets it again.
    setBackgroundColor(ui::Color::rgb255(239, 239, 239));
    std::weak_ptr<QOVAChatInputView> weak = std::static_pointer_cast<QOVAChatInputView>(shared_from_this());
    moreActionContainView = std::make_shared<ui::View>(ui::Rect{{0, inputBar->bottom()}, {width(), kAreaHeight}});
    addSubview(moreActionContainView);

    // A ratio of zero or less falls back to the screen width over 320. On a 375-point screen that
    // gives 1.171875, and the camera and album column becomes about 105.5 points wide.
    double ratio = QOVAGlobalInstance::sharedInstance()->adaptiveRatio;
    if (ratio <= 0)
        ratio = community::screenWidth() / 320.0;
    auto column = std::make_shared<ui::View>(ui::Rect{{0, 0}, {90 * ratio, moreActionContainView->height()}});
    column->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
    moreActionContainView->addSubview(column);

    // The 60×60 buttons are centred in the column. The camera is centred at y 62, and the album
    // takes the camera's left edge and sits at y 107.
    auto camera = colouredButton({{0, 0}, {60, 60}}, ui::Color::rgb255(150, 216, 8));
    camera->setCenter({column->width() / 2, 62});
    camera->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto panel = weak.lock())
            panel->picFromPhoto();
    }, this);
    auto cameraIcon = std::make_shared<ui::ImageView>(ui::Rect{{17, 13}, {25, 25}});
    cameraIcon->setImage(ui::Image::named(QStringLiteral("fromPhoto@2x.png")));
    camera->addSubview(cameraIcon);
    camera->addSubview(whiteLabel({{0, 42}, {camera->width(), 12}}, QStringLiteral("拍摄")));
    column->addSubview(camera);

    auto album = colouredButton({{camera->left(), 107}, {60, 60}}, ui::Color::rgb255(255, 121, 168));
    album->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto panel = weak.lock())
            panel->picFromAlbum();
    }, this);
    auto albumIcon = std::make_shared<ui::ImageView>(ui::Rect{{17, 13}, {25, 25}});
    albumIcon->setImage(ui::Image::named(QStringLiteral("frmAlbum@2x.png")));
    album->addSubview(albumIcon);
    album->addSubview(whiteLabel({{0, 42}, {album->width(), 12}}, QStringLiteral("照片")));
    column->addSubview(album);

    // The scroll view fills what the column leaves of the area's width and takes the column's
    // height.
    auto list = std::make_shared<ui::ScrollView>(
        ui::Rect{{column->right(), 0}, {moreActionContainView->width() - column->width(), column->height()}});
    list->setBackgroundColor(ui::Color::rgb255(239, 239, 239));
    moreActionContainView->addSubview(list);
    questionsView = list;

    auto title = std::make_shared<ui::Label>(ui::Rect{{14, 10}, {100, 12}});
    title->setBackgroundColor(ui::Color::clear());
    title->setTextColor(ui::Color::rgb255(102, 120, 120));
    title->setFont(ui::Font::systemFont(11));
    title->setText(QStringLiteral("常见问题"));
    list->addSubview(title);

    const auto questions = commonQuestions();
    const int n = int(questions.size());
    // Two columns with a 15-point margin on each side and a 10-point gap, so 15 + bw + 10 + bw +
    // 15 equals the list width. For a width of 285, bw is 122.5, and the right-hand column starts
    // at x 147.5.
    const double buttonWidth = (list->width() - 40) / 2;
    // Builds n + 1 buttons, where button 0 is the height and weight card and button i shows
    // question i − 1. Button i sits in column i % 2 and row i / 2, with rows 75 points apart
    // starting at y 32.
    for (int i = 0; i <= n; ++i) {
        auto button = colouredButton({{15 + (buttonWidth + 10) * (i % 2), (i / 2) * 75 + 32.0}, {buttonWidth, 60}},
                                     ui::Color::rgb255(36, 210, 231));
        // questionPressed receives the same i, so tag 0 means the card and any higher tag means a
        // question.
        button->setTag(i);
        button->addAction(ui::ControlEvent::TouchUpInside, [weak, i](ui::Control&) {
            if (auto panel = weak.lock())
                panel->questionPressed(i);
        }, this);
        auto label = std::make_shared<ui::Label>(ui::Rect{{8, 8}, {button->width() - 16, button->height() - 16}});
        label->setBackgroundColor(ui::Color::clear());
        label->setTextColor(ui::Color::white());
        label->setFont(ui::Font::systemFont(11));
        label->setNumberOfLines(3);
        label->setTextAlignment(ui::TextAlignment::Left);
        button->addSubview(label);
        if (i == 0) {
            label->setText(getHeightWeightString());
            // Held weakly so that HeightWeightPopViewConfirm can rewrite the card's text after the
            // user saves.
            qWeightHeightLabel = label;
            auto edit = std::make_shared<ui::Button>(ui::Rect{{button->width() - 20, 0}, {20, 20}});
            edit->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::rgb255(28, 197, 216), {20, 20}),
                                     ui::ControlStates::Normal);
            edit->setImage(ui::Image::named(QStringLiteral("infoModify.png")), ui::ControlStates::Normal);
            edit->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
                if (auto panel = weak.lock())
                    panel->eidtQButtonAction();
            }, this);
            button->addSubview(edit);
        } else {
            label->setText(questions.at(i - 1)->questionDescription);
        }
        list->addSubview(button);
    }
    // n + 1 buttons fill (n + 2) / 2 rows. With 3 questions there are 4 buttons in 2 rows, so the
    // content is 2 × 75 + 32 = 182 points high.
    list->setContentSize({list->width(), ((n + 2) / 2) * 75 + 32.0});
}

void QOVAChatInputView::buildEmotionView()
{
    std::weak_ptr<QOVAChatInputView> weak = std::static_pointer_cast<QOVAChatInputView>(shared_from_this());
    emotionContainView = std::make_shared<ui::View>(ui::Rect{{0, inputBar->bottom()}, {width(), kAreaHeight}});
    emotionContainView->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    emotionContainView->setUserInteractionEnabled(true);
    // The grid reports each key by its tag, and emoticonTap turns that tag back into a name
    // through the same emoticonArray.
    emoticonkeys::addKeys(*emotionContainView, emoticonArray(), community::screenWidth(), [weak](int tag) {
        if (auto panel = weak.lock())
            panel->emoticonTap(tag);
    });
    addSubview(emotionContainView);
}

void QOVAChatInputView::setIsKeyboardShowing(bool showing)
{
    // The flag records which input is up. The icon shows the other choice: the emotion icon while
    // the keyboard is up, and the keyboard icon while an area is up.
    isKeyboardShowing_ = showing;
    emotionButton->setImage(ui::Image::named(showing ? QStringLiteral("selectEmotion.png")
                                                     : QStringLiteral("selectKeyboard.png")),
                            ui::ControlStates::Normal);
}

// Toggles between the two states. Going back to the keyboard only focuses the field. Leaving it
// drops focus, asks the delegate (only if it implements the op) to raise the panel, and puts the
// emoticon layer on top of the action layer.
void QOVAChatInputView::changeInputSource()
{
    setIsKeyboardShowing(!isKeyboardShowing_);
    if (isKeyboardShowing_) {
        textView->becomeFirstResponder();
        return;
    }
    textView->resignFirstResponder();
    if (auto d = ui::answering(delegate, QOVAChatInputViewDelegate::Op::DidTouchUpInsideEmotionSelectButtonWhenNoResponder))
        d->didTouchUpInsideEmotionSelectButtonWhenNoResponder();
    bringSubviewToFront(emotionContainView.get());
}

// Unlike changeInputSource this never toggles: it always leaves the keyboard, so the next tap on
// the emotion button brings the keyboard back.
void QOVAChatInputView::moreActionPressed()
{
    setIsKeyboardShowing(false);
    textView->resignFirstResponder();
    if (auto d = ui::answering(delegate, QOVAChatInputViewDelegate::Op::DidTouchUpInsideEmotionSelectButtonWhenNoResponder))
        d->didTouchUpInsideEmotionSelectButtonWhenNoResponder();
    bringSubviewToFront(moreActionContainView.get());
}

// A tag the array has no name for gives an empty name and changes nothing. Otherwise the name is
// appended in brackets with no space, so "hi" with a name of "x" becomes "hi[x]". The field then
// scrolls to a zero-length range at the end of the text.
void QOVAChatInputView::emoticonTap(int tag)
{
    const QString name = emoticonkeys::nameForTag(emoticonArray(), tag);
    if (name.isEmpty())
        return;
    textView->setText(QStringLiteral("%1[%2]").arg(textView->text(), name));
    textView->scrollRangeToVisible({int(textView->text().size()), 0});
}

// Per the delegate's contract, false means the camera.
void QOVAChatInputView::picFromPhoto()
{
    if (auto d = ui::answering(delegate, QOVAChatInputViewDelegate::Op::DidSelectPic))
        d->didSelectPic(false);
}

void QOVAChatInputView::picFromAlbum()
{
    if (auto d = ui::answering(delegate, QOVAChatInputViewDelegate::Op::DidSelectPic))
        d->didSelectPic(true);
}

// Separates the new text from any existing text with a single space: "abc" plus "q" gives "abc q",
// and an empty field gives just "q".
QString QOVAChatInputView::textAfterInserting(const QString& current, const QString& inserted)
{
    return current.isEmpty() ? inserted : QStringLiteral("%1 %2").arg(current, inserted);
}

void QOVAChatInputView::textToInsert(const QString& text)
{
    textView->setText(textAfterInserting(textView->text(), text));
    textView->scrollRangeToVisible({int(textView->text().size()), 0});
    textView->becomeFirstResponder();
}

// The question list is read again here rather than taken from when the buttons were built, so a
// tag past the current list's end is ignored. For the card, a missing user, or a height or weight
// of zero or less, opens the form instead of inserting anything.
void QOVAChatInputView::questionPressed(int tag)
{
    if (tag >= 1) {
        const auto questions = commonQuestions();
        if (tag - 1 >= questions.size())
            return;
        const auto& question = questions.at(tag - 1);
        QOVADotNetAPIManager::clickStatisticsWithType(117, question->questionId, 0, nullptr);
        textToInsert(question->questionDescription);
        return;
    }
    const auto me = QOVAGlobalInstance::sharedInstance()->userData();
    if (!me || me->userHeight <= 0 || me->userWeight <= 0) {
        showHeightWeightPopView();
        return;
    }
    QOVADotNetAPIManager::clickStatisticsWithType(117, 0, 0, nullptr);
    textToInsert(getHeightWeightString());
}

// Both values must be positive for them to be shown. Otherwise the card asks the user to enter
// them.
QString QOVAChatInputView::getHeightWeightString()
{
    const auto me = QOVAGlobalInstance::sharedInstance()->userData();
    if (me && me->userHeight > 0 && me->userWeight > 0)
        return QStringLiteral("我能穿吗？\n身高 %1cm\n体重 %2KG").arg(me->userHeight).arg(me->userWeight);
    return QStringLiteral("我能穿吗？\n请输入身高体重");
}

// The panel becomes the form's delegate, so the form's confirm and cancel come back here. The
// value 1 passed when popping is the same key that hideHeightWeightPopViewWithComlition passes to
// hide the form. The form is held weakly.
void QOVAChatInputView::showHeightWeightPopView()
{
    auto form = QOVAPopViewFactory::heightWeightPopView();
    form->thisDelegate = std::static_pointer_cast<HeightWeightPopViewDelegate>(
        std::static_pointer_cast<QOVAChatInputView>(shared_from_this()));
    form->setCenter({community::screenWidth() / 2, 210});
    QOVAPopViewCenter::defaultCenter().popViewWithPopView(form, 1);
    heightWeightPopView = form;
}

// Opens the form and then fills it with the stored values. A value that is not positive leaves its
// field empty.
void QOVAChatInputView::eidtQButtonAction()
{
    showHeightWeightPopView();
    auto form = heightWeightPopView.lock();
    const auto me = QOVAGlobalInstance::sharedInstance()->userData();
    if (!form)
        return;
    form->weightInputTextField->setText(me && me->userWeight > 0 ? QString::number(me->userWeight) : QString());
    form->heightInputTextField->setText(me && me->userHeight > 0 ? QString::number(me->userHeight) : QString());
}

void QOVAChatInputView::hideHeightWeightPopViewWithComlition(std::function<void()> completion)
{
    QOVAPopViewCenter::defaultCenter().hidePopViewWithAnimation(1, std::move(completion));
}

// Both values arrive as strings and are parsed with toInt, so any text that does not parse becomes
// 0. The form is hidden first, and the requests start in the hide's completion. The weight is sent
// only after the height succeeds. The local user data and the card change only after both requests
// succeed. If the panel is gone by then, the user data is still updated.
void QOVAChatInputView::HeightWeightPopViewConfirm(const QVariantMap& values)
{
    const int height = values.value(QStringLiteral("height")).toString().toInt();
    const int weight = values.value(QStringLiteral("weight")).toString().toInt();
    std::weak_ptr<QOVAChatInputView> weak = std::static_pointer_cast<QOVAChatInputView>(shared_from_this());
    hideHeightWeightPopViewWithComlition([weak, height, weight] {
        QOVADotNetAPIManager::modifyUserHeight(height, [weak, height, weight](const QVariantMap&, const DotNetError& error) {
            if (error) {
                CommonUtils::popTipWithMessage(QStringLiteral("设置失败"));
                return;
            }
            QOVADotNetAPIManager::modifyUserWeight(weight, [weak, height, weight](const QVariantMap&, const DotNetError& error) {
                if (error) {
                    CommonUtils::popTipWithMessage(QStringLiteral("设置失败"));
                    return;
                }
                if (const auto me = QOVAGlobalInstance::sharedInstance()->userData()) {
                    me->userHeight = height;
                    me->userWeight = weight;
                }
                if (auto panel = weak.lock())
                    if (auto label = panel->qWeightHeightLabel.lock())
                        label->setText(getHeightWeightString());
                CommonUtils::popTipWithMessage(QStringLiteral("设置成功, 编辑可以修改身高体重"));
            });
        });
    });
}

void QOVAChatInputView::HeightWeightpopViewCancel()
{
    hideHeightWeightPopViewWithComlition({});
}

// Removes the old action area from the view before building it again, so at most one action area
// is a subview of the panel at any time.
void QOVAChatInputView::reLayoutCommonQuestionsView()
{
    if (moreActionContainView)
        moreActionContainView->removeFromSuperview();
    buildMoreActionView();
    // The rebuilt area sits under the bar wherever the bar is now.
    moreActionContainView->setTop(inputBar->bottom());
}

// Grows the field and the bar by change, and raises the panel's top by the same amount so its
// bottom stays put. For example, with change 18 the top moves up 18 and the height grows by 18.
// Both areas then move down 18 so they stay under the bar.
void QOVAChatInputView::adjustTextViewHeightBy(double change)
{
    textView->setHeight(textView->height() + change);
    inputBar->setHeight(inputBar->height() + change);
    setFrame({{left(), top() - change}, {width(), height() + change}});
    emotionContainView->setTop(emotionContainView->top() + change);
    moreActionContainView->setTop(moreActionContainView->top() + change);

    // Estimates the line count from the width of the text laid out on a single line. A width of
    // 500 in a 285-point field gives floor(500 / 285 + 1) = 2. An empty text gives 1.
    const QString text = textView->text();
    const double oneLine =
        text.isEmpty() ? 0 : ui::measureText(text, textView->font(), {1e6, 20}, ui::LineBreakMode::WordWrap).width;
    const int lines = int(std::floor(oneLine / textView->width() + 1));
    // From 6 lines up, the field gets a 4-point inset at the top and bottom and is scrolled to its
    // bottom, which keeps the end of the text in view.
    textView->setContentInset(lines >= 6 ? ui::EdgeInsets{4, 0, 4, 0} : ui::EdgeInsets{0, 0, 0, 0});
    textView->setScrollEnabled(true);
    if (lines >= 6) {
        textView->setContentOffset({0, textView->contentSize().height - textView->bounds().size.height}, true);
        textView->scrollRangeToVisible({int(text.size()) - 2, 1});
    }
}
