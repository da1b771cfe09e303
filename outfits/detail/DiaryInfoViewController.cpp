// The publish form: its layout and the two modes (new and edit), the kind
// and activity rows, and the goods row with the bought-goods picker.
// Sending and the share toggles are in DiaryInfoSending.cpp.

#include "outfits/detail/DiaryInfoViewController.h"

#include "outfits/detail/SuitAddGoodsViewController.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/status_bar.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/ScreenDirectory.h"

#include <algorithm>

namespace {

// The form's accent colour. The kind buttons' border, titles and selected background, the goods
// badge and the activity name all use it, so changing it restyles them together.
const ui::Color kFormPink = ui::Color::rgb255(255, 121, 168);
const ui::Color kFormDarkGrey = ui::Color::rgb255(51, 51, 51);
// Colour a row button shows while pressed, set as a 1×1 colour image for the highlighted state.
const ui::Color kFormPressedGrey = ui::Color::rgb255(230, 230, 230);

// Builds the plain 15-point dark-grey title at the left of each option row. Its clear background
// lets a row button's pressed colour show through.
std::shared_ptr<ui::Label> formRowLabel(const ui::Rect& frame, const QString& text)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    l->setFont(ui::Font::systemFont(15));
    l->setTextColor(kFormDarkGrey);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

std::shared_ptr<ui::View> formHairline(const ui::Rect& frame)
{
    auto line = std::make_shared<ui::View>(frame);
    line->setBackgroundColor(ui::Color::rgb255(200, 200, 200));
    return line;
}

std::shared_ptr<ui::Button> formRowButton(const ui::Rect& frame)
{
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundImage(ui::Image::fromColor(kFormPressedGrey, {1, 1}), ui::ControlStates::Highlighted);
    return button;
}

// Places a row's arrow 30 points in from the right edge and centred in a 42-point row. With W =
// 320 it sits at x 282, y (42 − 13) / 2 = 14.5. The activity row's delete button is positioned
// from this frame.
std::shared_ptr<ui::ImageView> formArrow(double W)
{
    auto a = std::make_shared<ui::ImageView>(ui::Rect{W - 30 - 8, (DiaryInfoViewController::kRowHeight - 13) / 2, 8, 13});
    a->setImage(CommonUtils::imageFromFile(QStringLiteral("arrow_notify.png")));
    return a;
}

} // namespace

// Static, so one value is shared by every instance of the form for the life of the process; it
// starts at 0.
qint64 DiaryInfoViewController::lastClientSuitId_ = 0;

DiaryInfoViewController::DiaryInfoViewController()
{
    trackedViewName = QStringLiteral("发布搭配添加搭配信息页面");
}

// Detaches this controller as the text view's delegate if the text view still exists, so it no
// longer reports to this controller.
DiaryInfoViewController::~DiaryInfoViewController()
{
    if (auto text = textView.lock())
        text->setDelegate({});
}

// Creates an empty suit on the first call when the opener set none, so every caller gets a
// non-null suit.
std::shared_ptr<QOVASuitData> DiaryInfoViewController::suitData()
{
    if (!suitData_)
        suitData_ = std::make_shared<QOVASuitData>();
    return suitData_;
}

// Editing needs a suit, a positive id and the load-time decision that the outfit was not new.
// Before viewDidLoad, isNewOutfit_ still holds its default true, so this is false even for a suit
// with an id.
bool DiaryInfoViewController::isEditing() const
{
    return suitData_ && suitData_->suitId > 0 && !isNewOutfit_;
}

// An empty pick falls back to the outfit's own goods. Picked {} with outfit {7, 9} gives {7, 9};
// picked {3} gives {3} whatever the outfit had.
QList<qint64> DiaryInfoViewController::goodsIdsToSend(const QList<qint64>& picked, const QList<qint64>& outfitGoods)
{
    return picked.isEmpty() ? outfitGoods : picked;
}

// Uses one wording when at least one item is counted, and the invitation wording at zero or below.
QString DiaryInfoViewController::goodsRowText(int count)
{
    return count > 0 ? QStringLiteral("已添加商品:") : QStringLiteral("从朵拉购买记录添加搭配单品");
}

// Sets or clears only the two share bits and keeps every other bit of the stored value. Stored 1
// with microblog on and the other off gives (1 | 2) & ~4 = 3; stored 7 with both off gives 1.
qint64 DiaryInfoViewController::voteStatusAfterSend(qint64 stored, bool microblog, bool socialNetwork)
{
    qint64 status = stored;
    status = microblog ? (status | kShareMicroblogBit) : (status & ~qint64(kShareMicroblogBit));
    status = socialNetwork ? (status | kShareSocialBit) : (status & ~qint64(kShareSocialBit));
    return status;
}

// Takes the later of the current second and one past the last id. Now 1000 with last 1000 gives
// 1001; now 1005 with last 1001 gives 1005. If each result is fed back as lastGiven, results
// strictly increase even when the clock stalls or goes back.
qint64 DiaryInfoViewController::clientSuitId(qint64 nowSeconds, qint64 lastGiven)
{
    return std::max(nowSeconds, lastGiven + 1);
}

// Builds the whole form top-down, then adjusts it for the mode. The opener's fields (suit,
// suitFrom, activity, image) are read once here, so they must be set before the view loads.
void DiaryInfoViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    // Hairlines are half a point on screens with scale 2 or more, and one point otherwise.
    const double line = device::info().scale >= 2 ? 0.5 : 1.0;
    // The strong pointer only hands this controller to the bar and the text view as their
    // delegate. Every button action captures the weak one, so a tap after the form is gone does
    // nothing.
    auto self = std::static_pointer_cast<DiaryInfoViewController>(shared_from_this());
    std::weak_ptr<DiaryInfoViewController> weak = self;
    auto root = view();
    root->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    // Fixed for the form's lifetime: a suit without a positive id counts as new.
    isNewOutfit_ = suitData()->suitId <= 0;

    auto bar = NaviBarView::create(1, 4);
    bar->setTitle(QStringLiteral("搭配信息"));
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    root->addSubview(bar);
    navBar = bar;

    // The text box.
    auto box = std::make_shared<ui::View>(ui::Rect{-1, 73, W + 2, 100});
    box->setBackgroundColor(ui::Color::white());
    box->layer().setBorderColor(ui::Color::rgb255(204, 204, 204));
    box->layer().setBorderWidth(line);
    root->addSubview(box);
    // The text view is inset 8 points horizontally and 5 vertically inside the 100-point box.
    auto text = std::make_shared<QOVAPlaceholderTextView>(ui::Rect{8, 5, box->width() - 16, box->height() - 10});
    text->setPlaceholder(QStringLiteral("尽情地描述下你的搭配吧..."));
    text->setTextColor(ui::Color::rgb255(102, 102, 102));
    text->setFont(ui::Font::systemFont(12));
    // The Done key sends a newline, which shouldChangeTextInRange turns into closing the keyboard.
    text->returnKeyType = ui::ReturnKeyType::Done;
    text->setBackgroundColor(ui::Color::clear());
    text->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
    box->addSubview(text);
    textView = text;

    // The option panel: goods, kind, activity.
    auto panel = std::make_shared<ui::View>(ui::Rect{0, box->bottom() + 12, W, 130});
    panel->setBackgroundColor(ui::Color::white());
    root->addSubview(panel);
    optionPanel = panel;
    panel->addSubview(formHairline({0, 0, W, 0.5}));
    // Rows are 42 points tall in a 130-point panel, so the dividers fall at 130 / 3 ≈ 43.3 and 2 ×
    // 130 / 3 ≈ 86.7. The lower one is kept in a variable because edit mode without an activity
    // hides it and moves the bottom line up to it.
    auto secondLine = formHairline({17, panel->height() * 2 / 3, W - 17, 0.5});
    panel->addSubview(formHairline({17, panel->height() / 3, W - 17, 0.5}));
    panel->addSubview(secondLine);
    auto bottomLine = formHairline({0, panel->height() - 0.5, W, 0.5});
    panel->addSubview(bottomLine);

    // The goods row starts one point down, below the top hairline. A tap on it opens the
    // bought-goods picker.
    auto goodsRow = formRowButton({0, 1, W, kRowHeight});
    goodsRow->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->addLinks();
    });
    // Starts with the zero-count wording and a hidden badge. refreshInfo, near the end of
    // viewDidLoad, sets both from the real count.
    auto linkLabel = formRowLabel({17, 0, 200, kRowHeight}, goodsRowText(0));
    // A 20-point round count badge (corner radius 10, half its size) inside the title label at x
    // 120.
    auto badge = std::make_shared<ui::Label>(ui::Rect{120, 10, 20, 20});
    badge->setTextColor(ui::Color::white());
    badge->setTextAlignment(ui::TextAlignment::Center);
    badge->setFont(ui::Font::systemFont(12));
    badge->setAdjustsFontSizeToFitWidth(true);
    badge->setBackgroundColor(kFormPink);
    badge->layer().setCornerRadius(10);
    badge->setClipsToBounds(true);
    badge->setHidden(true);
    linkLabel->addSubview(badge);
    goodsRow->addSubview(linkLabel);
    goodsRow->addSubview(formArrow(W));
    panel->addSubview(goodsRow);
    addLinkLabel = linkLabel;
    goodsCountLabel = badge;

    auto kindLabel = formRowLabel({17, 44, 150, kRowHeight}, QStringLiteral("添加分类"));
    panel->addSubview(kindLabel);
    categoryLabel = kindLabel;
    // Makes one kind toggle at y 51. The selected and pressed states share the filled look. Both
    // toggles call categoryButtonPressed, which tells them apart by address.
    auto kindButton = [&](double x, const QString& title) {
        auto b = std::make_shared<ui::Button>(ui::Rect{x, 51, 68, 28});
        b->setTitle(title, ui::ControlStates::Normal);
        b->titleLabel()->setFont(ui::Font::boldSystemFont(13));
        b->layer().setCornerRadius(10);
        b->layer().setBorderWidth(1);
        b->layer().setBorderColor(kFormPink);
        b->setClipsToBounds(true);
        b->setTitleColor(kFormPink, ui::ControlStates::Normal);
        b->setTitleColor(ui::Color::white(), ui::ControlStates::Selected);
        b->setTitleColor(ui::Color::white(), ui::ControlStates::Highlighted);
        b->setBackgroundImage(ui::Image::fromColor(ui::Color::white(), {1, 1}), ui::ControlStates::Normal);
        b->setBackgroundImage(ui::Image::fromColor(kFormPink, {1, 1}), ui::ControlStates::Selected);
        b->setBackgroundImage(ui::Image::fromColor(kFormPink, {1, 1}), ui::ControlStates::Highlighted);
        b->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
            if (auto s = weak.lock())
                s->categoryButtonPressed(static_cast<ui::Button&>(c));
        });
        panel->addSubview(b);
        return b;
    };
    // The toggles sit 18 points apart: real at x 98, flat at 98 + 68 + 18 = 184.
    auto real = kindButton(98, QStringLiteral("真人实拍"));
    auto flat = kindButton(98 + 68 + 18, QStringLiteral("平铺搭配"));
    categoryRealButton = real;
    categorySuitButton = flat;

    auto eventRow = formRowButton({0, 87, W, kRowHeight});
    eventRow->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->addEvents();
    });
    auto eventTitle = formRowLabel({17, 0, 150, kRowHeight}, QStringLiteral("添加活动"));
    eventRow->addSubview(eventTitle);
    auto eventArrowView = formArrow(W);
    eventRow->addSubview(eventArrowView);
    // Shows the opener's activity, if any, as #name#. Edit mode below may replace it with the
    // suit's own activity.
    auto eventName = std::make_shared<ui::Label>(ui::Rect{98, 0, 150, kRowHeight});
    eventName->setFont(ui::Font::systemFont(13));
    eventName->setTextColor(kFormPink);
    eventName->setBackgroundColor(ui::Color::clear());
    if (!activityName.isEmpty())
        eventName->setText(QStringLiteral("#%1#").arg(activityName));
    eventRow->addSubview(eventName);
    // 25 points left of the arrow and 56 wide. With the arrow at x W − 38 and y 14.5, the button
    // spans x W − 119 to W − 63 and starts at y 0.5.
    auto del = std::make_shared<ui::Button>(ui::Rect{eventArrowView->left() - 25 - 56, eventArrowView->top() - 14, 56, kRowHeight});
    del->setImage(CommonUtils::imageFromFile(QStringLiteral("eventClose@2x.png")), ui::ControlStates::Normal);
    del->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->eventDeletePressed();
    });
    // Hidden while no activity is chosen; activityId 0 means none throughout the form.
    del->setHidden(activityId == 0);
    eventRow->addSubview(del);
    panel->addSubview(eventRow);
    eventButton = eventRow;
    eventTitleLabel = eventTitle;
    eventNameLabel = eventName;
    eventDeleteButton = del;
    eventArrow = eventArrowView;

    // The picture and the share toggles.
    const double below = panel->bottom() + 20;
    double pictureWidth = 0;
    // The picture is 76 points tall and its width follows the image's aspect, capped at 150. A
    // 300×200 image gives 300 × 76 / 200 = 114; a 600×200 one gives 228, capped to 150. A null
    // image or zero height leaves the width 0 and skips the division.
    if (!passedImage.isNull() && passedImage.size().height > 0)
        pictureWidth = std::min(150.0, passedImage.size().width * 76 / passedImage.size().height);
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{15, below, pictureWidth, 76});
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setImage(passedImage);
    root->addSubview(picture);
    suitImageView = picture;

    auto shareTo = std::make_shared<ui::Label>(ui::Rect{W - 145, below, 50, 26});
    shareTo->setText(QStringLiteral("分享到"));
    shareTo->setFont(ui::Font::boldSystemFont(14));
    shareTo->setTextColor(kFormDarkGrey);
    shareTo->setBackgroundColor(ui::Color::clear());
    root->addSubview(shareTo);
    shareLabel = shareTo;
    // Makes a 27-point toggle on the share row. The member-function pointer is called only if the
    // weak pointer still locks.
    auto shareButton = [&](double x, void (DiaryInfoViewController::*action)()) {
        auto b = std::make_shared<ui::Button>(ui::Rect{x, below, 27, 27});
        b->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto s = weak.lock())
                ((*s).*action)();
        });
        root->addSubview(b);
        return b;
    };
    // The buttons follow the label left to right, 5 points and then 15 points apart.
    auto sina = shareButton(shareTo->right() + 5, &DiaryInfoViewController::sinaPressed);
    auto qzone = shareButton(sina->right() + 15, &DiaryInfoViewController::qZonePressed);
    shareToSinaButton = sina;
    shareToQzoneButton = qzone;

    // The share toggles start as they were last sent.
    auto& defaults = base::UserDefaults::standard();
    // On first run this stores 1, which has neither share bit (2 or 4) set, so both toggles stay
    // off. Otherwise each toggle is on when its bit is set: stored 6 turns both on, stored 3 only
    // the microblog one.
    if (!defaults.contains(kLastVoteStatusKey)) {
        defaults.setInteger(kLastVoteStatusKey, 1);
    } else {
        const qint64 status = defaults.integerForKey(kLastVoteStatusKey);
        isShareWeibo_ = status & kShareMicroblogBit;
        isShareQQ_ = status & kShareSocialBit;
    }
    // Applies the flags to both toggles whether or not a value was stored.
    setShare(1, isShareWeibo_);
    setShare(2, isShareQQ_);

    // Runs only now because it writes to the text view and goods labels created above.
    refreshInfo();

    // Edit mode takes the kind from the suit, overriding the opener, and retitles both rows. A
    // suit with an activity shows it fixed; a suit without one loses the activity row.
    const bool editing = isEditing();
    if (editing) {
        suitFrom = suitData()->suitFrom;
        kindLabel->setText(QStringLiteral("分类"));
        eventTitle->setText(QStringLiteral("活动"));
        if (!suitData()->activityName.isEmpty()) {
            eventName->setText(QStringLiteral("#%1#").arg(suitData()->activityName));
            del->setHidden(true);
            eventArrowView->setHidden(true);
            eventRow->setUserInteractionEnabled(false);
        } else {
            // No activity: the row goes and what is below moves up a row.
            eventRow->setHidden(true);
            secondLine->setHidden(true);
            // The bottom line moves to where the second divider was (≈ 86.7) and the panel shrinks
            // to end with it (≈ 87.2). The views below move up by one row height, 42.
            bottomLine->setTop(secondLine->top());
            panel->setHeight(bottomLine->bottom());
            for (const auto& moved : std::initializer_list<std::shared_ptr<ui::View>>{picture, shareTo, sina, qzone})
                moved->setTop(moved->top() - kRowHeight);
        }
    }

    // Kind 0 is the real-person toggle and 1 the flat one; either value fixes the kind. Any other
    // value, such as the default −1, leaves both toggles usable, with real selected and suitFrom
    // set to match.
    if (suitFrom == 0 || suitFrom == 1) {
        // The kind the publishing started from is fixed.
        kindLabel->setText(QStringLiteral("分类"));
        const bool isReal = suitFrom == 0;
        (isReal ? real : flat)->setSelected(true);
        (isReal ? flat : real)->setHidden(true);
        // A lone flat toggle moves into the first toggle's place at x 98.
        if (!isReal)
            flat->setLeft(real->left());
        real->setUserInteractionEnabled(false);
        flat->setUserInteractionEnabled(false);
    } else {
        real->setSelected(true);
        suitFrom = 0;
    }

    // Applies only to new outfits; in edit mode the activity row was already settled above.
    if (!editing && activityId > 0) {
        // Started from an activity: it cannot be changed or removed.
        eventArrowView->setHidden(true);
        del->setHidden(true);
        eventRow->setUserInteractionEnabled(false);
    }
}

// Each time the form appears, it shows the status bar and hides the navigation controller's bar,
// because the form draws its own bar.
void DiaryInfoViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    ui::StatusBar::setHidden(false);
    if (auto stack = navigationController())
        stack->setNavigationBarHidden(true);
}

// Closes the keyboard on leaving. viewIfLoaded avoids loading the view just to do this.
void DiaryInfoViewController::viewWillDisappear(bool animated)
{
    QOVAViewController::viewWillDisappear(animated);
    if (auto root = viewIfLoaded())
        root->endEditing(true);
}

// Copies the suit's text only into an empty text view, so running again after a picker returns
// never overwrites typing. The badge counts what would be sent: with no pick and 3 suit goods it
// shows 3 with the added-goods wording, and a count of zero hides it.
void DiaryInfoViewController::refreshInfo()
{
    auto text = textView.lock();
    if (text && text->text().isEmpty())
        text->setText(suitData()->content);
    QList<qint64> outfitGoods;
    for (const auto& g : suitData()->goodsArray)
        outfitGoods << g->goodsId;
    const int count = int(goodsIdsToSend(addedGoodsIds_, outfitGoods).size());
    if (auto badge = goodsCountLabel.lock()) {
        badge->setText(QString::number(count));
        badge->setHidden(count == 0);
    }
    if (auto label = addLinkLabel.lock())
        label->setText(goodsRowText(count));
}

void DiaryInfoViewController::addLinks()
{
    // Ends editing first so the keyboard is not left over the pushed picker.
    view()->endEditing(true);
    auto picker = std::make_shared<SuitAddGoodsViewController>();
    // The picker starts from what it returned last, never from the
    // outfit's current goods.
    picker->setSelectedIdsArray(addedGoodsIds_);
    std::weak_ptr<DiaryInfoViewController> weak = std::static_pointer_cast<DiaryInfoViewController>(shared_from_this());
    // The callback holds the form weakly, so a choice returned after the form is gone is dropped.
    picker->setDelegate([weak](const QList<qint64>& ids) {
        if (auto s = weak.lock())
            s->didSelectGoodsIdsArray(ids);
    });
    // Without a navigation controller the picker is built but never shown.
    if (auto stack = navigationController())
        stack->pushViewController(picker, true);
}

// Replaces the whole choice, so an empty confirmed list falls back to the suit's goods on the next
// count.
void DiaryInfoViewController::didSelectGoodsIdsArray(const QList<qint64>& ids)
{
    addedGoodsIds_ = ids;
    refreshInfo();
}

void DiaryInfoViewController::addEvents()
{
    view()->endEditing(true);
    std::weak_ptr<DiaryInfoViewController> weak = std::static_pointer_cast<DiaryInfoViewController>(shared_from_this());
    // The directory builds the activity picker from the current activityId. It may return none, in
    // which case nothing is pushed.
    auto picker = screens::directory().content.suitAddActivity(
        activityId, [weak](const std::shared_ptr<QOVAActivityData>& activity) {
            if (auto s = weak.lock())
                s->didSelectActivityData(activity);
        });
    if (!picker)
        return;
    if (auto stack = navigationController())
        stack->pushViewController(picker, true);
}

// A null reply keeps the current activity. Otherwise the id and name are stored for sending, and
// the row shows #name# with its delete button.
void DiaryInfoViewController::didSelectActivityData(const std::shared_ptr<QOVAActivityData>& activity)
{
    if (!activity)
        return;
    activityId = activity->activityId;
    activityName = activity->name;
    if (auto name = eventNameLabel.lock())
        name->setText(QStringLiteral("#%1#").arg(activity->name));
    if (auto del = eventDeleteButton.lock())
        del->setHidden(false);
}

// The sender is compared by address with the real toggle; any other button counts as flat. Exactly
// one toggle ends up selected, and suitFrom follows: 0 for real, 1 for flat. Nothing changes if
// either toggle is gone.
void DiaryInfoViewController::categoryButtonPressed(ui::Button& sender)
{
    view()->endEditing(true);
    auto real = categoryRealButton.lock();
    auto flat = categorySuitButton.lock();
    if (!real || !flat)
        return;
    const bool isReal = &sender == real.get();
    suitFrom = isReal ? 0 : 1;
    real->setSelected(isReal);
    flat->setSelected(!isReal);
}

// Clears the label and both activity fields; id 0 is what the form reads as no activity.
void DiaryInfoViewController::eventDeletePressed()
{
    if (auto name = eventNameLabel.lock())
        name->setText(QString());
    if (auto del = eventDeleteButton.lock())
        del->setHidden(true);
    activityId = 0;
    activityName.clear();
}

// The text-change check is the only text-view operation this controller reports as implemented.
bool DiaryInfoViewController::implements(ui::TextViewDelegate::Op op) const
{
    return op == ui::TextViewDelegate::Op::ShouldChangeText;
}

// A replacement that is exactly a newline, as the Done key sends, closes the keyboard and is not
// inserted. Any other text, including pasted text that contains newlines, goes in unchanged.
bool DiaryInfoViewController::shouldChangeTextInRange(ui::TextView& text, ui::TextRange, const QString& replacement)
{
    if (replacement == QStringLiteral("\n")) {
        text.resignFirstResponder();
        return false;
    }
    return true;
}

// A touch on the form outside the text view closes the keyboard after the base class has handled
// the touch.
void DiaryInfoViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    QOVAViewController::touchesBegan(touches, event);
    view()->endEditing(true);
}
