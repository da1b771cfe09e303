/*
 * Shows a goods waterfall in one of four modes kept in shoppingType_: a tag type whose fixed tags
 * form a scrolling strip (0), a single tag (1), and the newest (2) or hottest (3) goods. Each tag
 * gets one holder in newDataDict and one in hotDataDict. The NEW/HOT switch picks the side through
 * currentDataSourceType_, and currentDataSource() resolves and weakly remembers the holder for the
 * mode, index and side. Tag taps and list swipes go through changeStyleFromIndex, which saves and
 * restores list offsets. viewDidLoad reads the mode once to pick the layout, so the mode setters
 * must run before it.
 */
#include "goods/lists/ShoppingListViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/label.h"
#include "platform/views/scroll_view.h"
#include "platform/views/text_measure.h"
#include "platform/views/transition.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVASmallWidgets.h"

#include <algorithm>

namespace {

const ui::Color kSelectedTag = ui::Color::rgb255(254, 96, 171);
const ui::Color kTagTitle = ui::Color::rgb255(102, 102, 102);
const ui::Color kHot = ui::Color::rgb255(255, 121, 168);
const ui::Color kNew = ui::Color::rgb255(36, 210, 231);
// These are the dictionary keys of the single holder that modes 2 and 3 use.
const QString kNewestKey = QStringLiteral("最新");
const QString kHottestKey = QStringLiteral("最热");

double screenW()
{
    return device::info().screenWidth;
}

double screenH()
{
    return device::info().screenHeight;
}

} // namespace

ShoppingListViewController::ShoppingListViewController()
    : GoodsWaterfallViewController({.pageSize = kPageSize})
{
    trackedViewName = QStringLiteral("逛街商品瀑布流界面");
    // A refresh adds page 1's new goods after the ones already shown.
    refreshReplacesList = false;
}

ShoppingListViewController::~ShoppingListViewController() = default;

void ShoppingListViewController::makeDataDicts(const QStringList& keys)
{
    // Both dictionaries always get the same keys, so every tag has a holder on each side of the
    // switch.
    newDataDict.clear();
    hotDataDict.clear();
    for (const QString& key : keys) {
        newDataDict.insert(key, std::make_shared<QOVAStyleDataSource>(key));
        hotDataDict.insert(key, std::make_shared<QOVAStyleDataSource>(key));
    }
    forgetDataSource();
}

QStringList ShoppingListViewController::fixedTagNames() const
{
    QStringList names;
    // Null entries in fixTagsArray are skipped, so indices into this list match the strip's
    // buttons but may differ from indices into fixTagsArray.
    if (tagTypeData_)
        for (const auto& tag : tagTypeData_->fixTagsArray)
            if (tag)
                names << tag->tagName;
    return names;
}

void ShoppingListViewController::setSingleTag(const QString& tag)
{
    // An empty tag leaves the controller unchanged.
    if (tag.isEmpty())
        return;
    singleTag_ = tag;
    makeDataDicts({});
    // Only without extra params is the tag looked up among the known tag types. When the lookup
    // finds one, the page opens in tag-type mode with that tag selected instead of as a single-tag
    // list.
    if (params_.isEmpty()) {
        int index = 0;
        if (auto type = QOVALocalDataManager::getTagsDataWithTagName(tag, &index)) {
            setIndexSelected(index);
            setTagTypeData(type);
            return;
        }
    }
    // Otherwise the page uses single-tag mode, with one pair of holders keyed by the tag.
    shoppingType_ = 1;
    makeDataDicts({tag});
}

void ShoppingListViewController::setTagTypeData(const std::shared_ptr<QOVATagTypeData>& tagTypeData)
{
    // A null type or the same type is ignored, which keeps the loaded lists.
    if (!tagTypeData || tagTypeData == tagTypeData_)
        return;
    tagTypeData_ = tagTypeData;
    shoppingType_ = 0;
    makeDataDicts(fixedTagNames());
}

void ShoppingListViewController::setShoppingType(int type)
{
    shoppingType_ = type;
    // Only types 2 and 3 rebuild the dictionaries. Each gets just one holder, on the side the mode
    // reads, and the switch side is pinned to match. Other types only change the mode and keep the
    // current dictionaries.
    if (type == 2) {
        newDataDict.clear();
        hotDataDict.clear();
        newDataDict.insert(kNewestKey, std::make_shared<QOVAStyleDataSource>(kNewestKey));
        currentDataSourceType_ = 0;
    } else if (type == 3) {
        newDataDict.clear();
        hotDataDict.clear();
        hotDataDict.insert(kHottestKey, std::make_shared<QOVAStyleDataSource>(kHottestKey));
        currentDataSourceType_ = 1;
    }
    forgetDataSource();
}

QString ShoppingListViewController::titleText() const
{
    // A set titleString_ wins over every mode title, and it also hides the tag strip through
    // showsTagStrip.
    if (!titleString_.isEmpty())
        return titleString_;
    switch (shoppingType_) {
    case 0: return tagTypeData_ ? tagTypeData_->typeName : QString();
    case 1: return singleTag_;
    case 2: return QStringLiteral("最新单品");
    case 3: return QStringLiteral("最热销量");
    default: return QString();
    }
}

bool ShoppingListViewController::showsTagStrip() const
{
    return shoppingType_ == 0 && titleString_.isEmpty();
}

std::shared_ptr<QOVAStyleDataSource> ShoppingListViewController::currentDataSource()
{
    // A remembered holder that some owner, such as a dictionary, still keeps is returned without a
    // lookup. So after a change of mode, index or side, the remembered pointer must be dropped
    // before this is called.
    if (auto remembered = currentDataSource_.lock())
        return remembered;
    // Modes 0 and 1 read the side chosen by the switch. Modes 2 and 3 ignore it and read their
    // fixed dictionary.
    const auto& dict = currentDataSourceType_ == 1 ? hotDataDict : newDataDict;
    std::shared_ptr<QOVAStyleDataSource> holder;
    switch (shoppingType_) {
    case 0: {
        const QStringList names = fixedTagNames();
        // An index outside the fixed tag names, such as -1, yields null.
        if (indexSelected_ >= 0 && indexSelected_ < names.size())
            holder = dict.value(names.at(indexSelected_));
        break;
    }
    case 1: holder = dict.value(singleTag_); break;
    case 2: holder = newDataDict.value(kNewestKey); break;
    case 3: holder = hotDataDict.value(kHottestKey); break;
    default: break;
    }
    // A null result is stored as an empty weak pointer, so the lookup runs again on the next call.
    currentDataSource_ = holder;
    return holder;
}

// Building ---------------------------------------------------------------------

void ShoppingListViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    auto self = std::static_pointer_cast<ShoppingListViewController>(shared_from_this());
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    const double w = screenW(), h = screenH();
    const bool strip = showsTagStrip();
    // With the strip, the list starts at 100.5, which is the strip's top of 63 plus its height of
    // 37.5. Without the strip, the list starts at 65.
    auto list = buildWaterfall(strip ? ui::Rect{{0, 100.5}, {w, h - 100.5}} : ui::Rect{{0, 65}, {w, h - 65}}, 0);
    if (strip) {
        // A right swipe on the list moves to the previous tag and a left swipe to the next. The
        // recognizers are kept as members so that the pan below can wait on them.
        recognizerR_ = std::make_shared<ui::SwipeGestureRecognizer>([this](ui::GestureRecognizer&) { handleSwipeFrom(true); });
        recognizerR_->direction = ui::SwipeDirection::Right;
        recognizerL_ = std::make_shared<ui::SwipeGestureRecognizer>([this](ui::GestureRecognizer&) { handleSwipeFrom(false); });
        recognizerL_->direction = ui::SwipeDirection::Left;
        list->addGestureRecognizer(recognizerR_);
        list->addGestureRecognizer(recognizerL_);
        // The pan does nothing itself. It waits for both swipes to fail, and this controller, as
        // its delegate, decides in shouldRecognizeSimultaneously when it may run alongside other
        // recognizers.
        pan_ = std::make_shared<ui::PanGestureRecognizer>([](ui::GestureRecognizer&) {});
        pan_->requireToFail(recognizerR_);
        pan_->requireToFail(recognizerL_);
        pan_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self));
        list->addGestureRecognizer(pan_);
        buildTagStrip();
        // The swipe tip is built only until the seen flag is stored. It starts hidden and is shown
        // by a later tap on another tag.
        if (!base::UserDefaults::standard().boolForKey(kSwipeTipSeenKey))
            buildSwipeTip();
    } else {
        // Without the strip, no swipe recognizers are added, and the list reports touches to this
        // controller instead.
        list->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    }

    auto bar = NaviBarView::create(1, 5);
    bar->setTitle(titleText());
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    view()->addSubview(bar);
    naviBarView = bar;
    // The NEW/HOT switch is built only in the two tag modes. Modes 2 and 3 have a fixed side.
    if (shoppingType_ == 0 || shoppingType_ == 1)
        buildSwitch(*bar);
    // The tip was added before the bar, so it is raised to stay above the bar as well.
    if (swipeTip)
        view()->bringSubviewToFront(swipeTip.get());

    auto holder = currentDataSource();
    if (!holder) {
        // A tag link without a tag: nothing to ask for.
        auto empty = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, QString());
        empty->setFrame({{0, 0}, {w, 200}});
        empty->setNoneDisplayText(QStringLiteral("没有找到相关单品"), 4);
        list->setFooterView(empty);
        emptyRow_ = empty;
        list->reloadData();
        return;
    }
    if (holder->listArray().isEmpty()) {
        list->setUserInteractionEnabled(false);
        refreshView();
    }
}

void ShoppingListViewController::didReceiveMemoryWarning()
{
    GoodsWaterfallViewController::didReceiveMemoryWarning();
    // The strip, tip and recognizers are released only when the view is unloaded. While it is
    // loaded they are still in use.
    if (!isViewLoaded()) {
        switchHeader.reset();
        swipeTip.reset();
        recognizerR_.reset();
        recognizerL_.reset();
        pan_.reset();
    }
}

void ShoppingListViewController::buildTagStrip()
{
    // With no fixed tags there is no strip. switchHeader stays null, and changeStyleFromIndex then
    // skips the strip animation.
    const QStringList names = fixedTagNames();
    if (names.isEmpty())
        return;
    const double w = screenW();
    switchHeader = std::make_shared<ui::ImageView>(ui::Rect{{0, 63}, {w, 37.5}});
    switchHeader->setBackgroundColor(ui::Color::rgb255(241, 241, 241));
    switchHeader->setClipsToBounds(true);
    switchHeader->setUserInteractionEnabled(true);
    auto strip = std::make_shared<ui::ScrollView>(ui::Rect{{0, 0}, {w, 37.5}});
    strip->setTag(kStripTag);
    strip->setScrollsToTop(false);
    strip->setShowsHorizontalScrollIndicator(false);
    switchHeader->addSubview(strip);
    // Buttons start at x 4, each is its text width plus 20 wide, with 8 between them. For example,
    // two tags with text widths 40 and 60 give buttons at 4 (width 60) and 72 (width 80), and x
    // ends at 160.
    double x = 4;
    double selectedX = 0, selectedWidth = 0;
    const ui::Font font = ui::Font::systemFont(14);
    for (int i = 0; i < names.size(); ++i) {
        const double width = ui::measureText(names.at(i), font).width + 20;
        auto button = std::make_shared<ui::Button>(ui::Rect{{x, 4}, {width, 30}});
        button->setTitle(names.at(i), ui::ControlStates::Normal);
        button->titleLabel()->setFont(font);
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->setTitleColor(i == indexSelected_ ? kSelectedTag : kTagTitle, ui::ControlStates::Normal);
        button->setTag(kTagButtonBase + i);
        button->addAction(ui::ControlEvent::TouchUpInside, [this, i](ui::Control&) { stylePressed(i); });
        strip->addSubview(button);
        if (i == indexSelected_) {
            selectedX = x;
            selectedWidth = width;
        }
        x += width + 8;
    }
    // Subtracting 4 from the final x leaves a trailing margin of 4, the same as the leading one.
    // That gives 156 for the two tags above, and the result never goes below the screen width.
    const double contentWidth = std::max(x - 4, w);
    strip->setContentSize({contentWidth, 37.5});
    // The underline spans the selected button less 10 at each end. With no valid selection it sits
    // at x 10 with width 0.
    auto underline = std::make_shared<ui::View>(ui::Rect{{selectedX + 10, 35.5}, {std::max(0.0, selectedWidth - 20), 2}});
    underline->setBackgroundColor(kSelectedTag);
    underline->setTag(kUnderlineTag);
    strip->addSubview(underline);
    // This centres the selected button, clamped to the scroll range. For example, on a 320 wide
    // screen a button at 400 with width 80 gives 400 − 120 = 280, capped at contentWidth − 320.
    const double c = selectedX - (w - selectedWidth) / 2;
    strip->setContentOffset({std::min(contentWidth - w, std::max(c, 0.0)), 0});
    view()->addSubview(switchHeader);
}

// With ten or more tags, the button is centred and clamped to the content. With fewer, the offset
// moves only when the centring offset c lies more than 132 left of the current offset, or more
// than screenWidth − 132 − width to its right. It then puts the button 24 from that edge. For
// example, on a 320 screen a button at 20 with width 60 and offset 200 gives c = −110 and c −
// offset = −310, so the result is max(−4, 0) = 0.
double ShoppingListViewController::stripOffsetFor(double x, double width, double offset, double contentWidth,
                                                  double screenWidth, int tagCount)
{
    const double c = x - (screenWidth - width) / 2;
    if (tagCount >= 10)
        return std::min(contentWidth - screenWidth, std::max(c, 0.0));
    if (c - offset < -132)
        return std::max(x - 24, 0.0);
    if (c - offset > screenWidth - 132 - width)
        return std::min(contentWidth - screenWidth, x - screenWidth + width + 24);
    return offset;
}

void ShoppingListViewController::buildSwitch(ui::View& bar)
{
    // The 28 wide knob sits on a 35 wide track. showSwitchState moves it between left 0 for HOT
    // and left 7 for NEW.
    auto track = std::make_shared<ui::View>(ui::Rect{{screenW() - 50, 28}, {35, 28}});
    track->setBackgroundColor(ui::Color::rgb255(224, 224, 224));
    track->layer().setCornerRadius(10);
    auto knob = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {28, 28}});
    knob->layer().setCornerRadius(11);
    knob->setClipsToBounds(true);
    knob->titleLabel()->setFont(ui::Font::systemFont(10));
    knob->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    knob->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { toucheTheSwitchButton(); });
    track->addSubview(knob);
    bar.addSubview(track);
    switchButton = knob;
    // A larger tap area over the track, which also works while a load runs.
    auto area = std::make_shared<ui::View>(ui::Rect{{0, 0}, {44, 44}});
    area->setCenter(track->center());
    area->setBackgroundColor(ui::Color::clear());
    area->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { toucheTheSwitchButton(); }));
    bar.addSubview(area);
    // This sets the colour, title and position of the current side without animation.
    showSwitchState(false);
}

void ShoppingListViewController::showSwitchState(bool animated)
{
    auto knob = switchButton.lock();
    if (!knob)
        return;
    const bool hot = currentDataSourceType_ == 1;
    knob->setBackgroundImage(ui::Image::fromColor(hot ? kHot : kNew, {28, 28}), ui::ControlStates::Normal);
    knob->setTitle(hot ? QStringLiteral("HOT") : QStringLiteral("NEW"), ui::ControlStates::Normal);
    const double left = hot ? 0 : 7;
    if (animated)
        ui::animate(0.3, [knob, left] { knob->setLeft(left); });
    else
        knob->setLeft(left);
}

void ShoppingListViewController::buildSwipeTip()
{
    const double w = screenW(), h = screenH();
    swipeTip = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, h}});
    // The tip covers the whole screen with its own recognizers, so while it is shown it takes the
    // gestures meant for the list. A swipe on it still changes the tag.
    swipeTip->setBackgroundColor(ui::Color(0, 0, 0, 0.4));
    swipeTip->setTag(kTipTag);
    swipeTip->setHidden(true);
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{{(w - 132) / 2, h / 2 - 40}, {132, 52}});
    picture->setImage(ui::Image::named(QStringLiteral("slipTip@2x.png")));
    swipeTip->addSubview(picture);
    auto text = std::make_shared<ui::Label>(ui::Rect{{(w - 200) / 2, h / 2 + 30}, {200, 17}});
    text->setText(QStringLiteral("左右滑动可快速查看不同单品哦~"));
    text->setTextColor(ui::Color::white());
    text->setFont(ui::Font::boldSystemFont(13));
    text->setTextAlignment(ui::TextAlignment::Center);
    text->setBackgroundColor(ui::Color::clear());
    swipeTip->addSubview(text);
    auto right = std::make_shared<ui::SwipeGestureRecognizer>([this](ui::GestureRecognizer&) { handleSwipeFrom(true); });
    right->direction = ui::SwipeDirection::Right;
    auto left = std::make_shared<ui::SwipeGestureRecognizer>([this](ui::GestureRecognizer&) { handleSwipeFrom(false); });
    left->direction = ui::SwipeDirection::Left;
    auto tap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { slipTipTap(); });
    // A tap counts only after both swipes have failed, so a swipe is not also read as a dismissing
    // tap.
    tap->requireToFail(right);
    tap->requireToFail(left);
    swipeTip->addGestureRecognizer(right);
    swipeTip->addGestureRecognizer(left);
    swipeTip->addGestureRecognizer(tap);
    view()->addSubview(swipeTip);
}

void ShoppingListViewController::dismissSwipeTip()
{
    auto& defaults = base::UserDefaults::standard();
    // The seen flag is written and synchronized only once, so viewDidLoad does not build the tip
    // again later.
    if (!defaults.boolForKey(kSwipeTipSeenKey)) {
        defaults.setBool(kSwipeTipSeenKey, true);
        defaults.synchronize();
    }
    if (swipeTip) {
        swipeTip->removeFromSuperview();
        swipeTip.reset();
    }
}

void ShoppingListViewController::slipTipTap()
{
    dismissSwipeTip();
}

bool ShoppingListViewController::implements(ui::GestureRecognizerDelegate::Op op) const
{
    // Only the simultaneous-recognition question is implemented by this controller.
    return op == ui::GestureRecognizerDelegate::Op::ShouldRecognizeSimultaneously;
}

bool ShoppingListViewController::shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer& other)
{
    // Another recognizer that has already begun may always run alongside this one. Otherwise,
    // sharing is allowed only when neither swipe recognizer is still possible.
    if (other.state() == ui::GestureState::Began)
        return true;
    auto possible = [](const std::shared_ptr<ui::SwipeGestureRecognizer>& r) {
        return r && r->state() == ui::GestureState::Possible;
    };
    return !possible(recognizerR_) && !possible(recognizerL_);
}

// Switching ---------------------------------------------------------------------

void ShoppingListViewController::toucheTheSwitchButton()
{
    // The old holder is fetched before the side flips, because afterwards the lookup yields the
    // other side's holder. Its offset is saved only when the new side already has goods.
    auto old = currentDataSource();
    currentDataSourceType_ = currentDataSourceType_ == 1 ? 0 : 1;
    forgetDataSource();
    showSwitchState(true);
    auto holder = currentDataSource();
    auto list = collectionView.lock();
    if (!holder || !list)
        return;
    showLoadMoreStateOf(*holder);
    // A filled holder is shown at its saved offset. An empty one is shown without a footer and
    // then refreshed.
    if (!holder->listArray().isEmpty()) {
        list->setFooterView(loadMoreCell());
        if (old)
            old->setLastListOffset(list->contentOffset());
        reloadViewWithHeaderChanged(true, 5);
        list->setContentOffset(holder->lastListOffset());
    } else {
        list->setFooterView(nullptr);
        reloadViewWithHeaderChanged(true, 5);
        refreshView();
    }
}

void ShoppingListViewController::changeStyleFromIndex(int from, int to)
{
    const QStringList names = fixedTagNames();
    if (to < 0 || to >= names.size())
        return;
    // Code 5 reloads without a push transition. Code 2 pushes from the right for a later tag, and
    // code 1 pushes from the left for an earlier one.
    int code = 5;
    auto strip = switchHeader ? std::dynamic_pointer_cast<ui::ScrollView>(switchHeader->viewWithTag(kStripTag)) : nullptr;
    if (from != to) {
        code = from < to ? 2 : 1;
        if (strip) {
            if (auto oldButton = std::dynamic_pointer_cast<ui::Button>(strip->viewWithTag(kTagButtonBase + from)))
                oldButton->setTitleColor(kTagTitle, ui::ControlStates::Normal);
            auto newButton = std::dynamic_pointer_cast<ui::Button>(strip->viewWithTag(kTagButtonBase + to));
            auto underline = strip->viewWithTag(kUnderlineTag);
            // The old title loses its highlight at once. The new title gets the selected colour
            // only when the animation ends, and only if that tag is still selected, so quick
            // repeated switches leave just one highlighted.
            if (newButton && underline) {
                const double offset = stripOffsetFor(newButton->left(), newButton->width(), strip->contentOffset().x,
                                                     strip->contentSize().width, screenW(), int(names.size()));
                const ui::Rect line{{newButton->left() + 10, 35.5}, {std::max(0.0, newButton->width() - 20), 2}};
                // The completion holds the controller and the button weakly, so it does nothing if
                // either is gone.
                std::weak_ptr<ShoppingListViewController> weak =
                    std::static_pointer_cast<ShoppingListViewController>(shared_from_this());
                std::weak_ptr<ui::Button> button = newButton;
                ui::animate(0.3, [underline, strip, line, offset] {
                    underline->setFrame(line);
                    strip->setContentOffset({offset, 0});
                }, [weak, button, to](bool) {
                    auto self = weak.lock();
                    auto b = button.lock();
                    if (self && b && self->indexSelected_ == to)
                        b->setTitleColor(kSelectedTag, ui::ControlStates::Normal);
                });
            }
        }
    }
    // The old holder is taken and its offset saved before setIndexSelected, so coming back to this
    // tag restores its scroll position.
    auto old = currentDataSource();
    auto list = collectionView.lock();
    setIndexSelected(to);
    if (old && list)
        old->setLastListOffset(list->contentOffset());
    auto holder = currentDataSource();
    if (!holder || !list)
        return;
    showLoadMoreStateOf(*holder);
    // The saved offset is applied right after the reload. An empty holder then gets no footer and
    // starts a refresh.
    reloadViewWithHeaderChanged(true, code);
    list->setContentOffset(holder->lastListOffset());
    if (!holder->listArray().isEmpty()) {
        list->setFooterView(loadMoreCell());
    } else {
        list->setFooterView(nullptr);
        refreshView();
    }
}

void ShoppingListViewController::stylePressed(int index)
{
    // Tapping the tag already shown scrolls the list to the top instead of switching.
    if (index == indexSelected_) {
        if (auto list = collectionView.lock())
            list->setContentOffset({0, 0}, true);
        return;
    }
    // Until the tip is dismissed, a tap on another tag unhides it.
    if (!base::UserDefaults::standard().boolForKey(kSwipeTipSeenKey) && swipeTip)
        swipeTip->setHidden(false);
    changeStyleFromIndex(indexSelected_, index);
}

void ShoppingListViewController::handleSwipeFrom(bool rightSwipe)
{
    // Any swipe dismisses the tip and stores the seen flag.
    if (!base::UserDefaults::standard().boolForKey(kSwipeTipSeenKey) || swipeTip)
        dismissSwipeTip();
    const int count = int(fixedTagNames().size());
    // Swipes at the first or last tag do nothing, because the tags do not wrap around.
    if (rightSwipe && indexSelected_ > 0)
        changeStyleFromIndex(indexSelected_, indexSelected_ - 1);
    else if (!rightSwipe && indexSelected_ < count - 1)
        changeStyleFromIndex(indexSelected_, indexSelected_ + 1);
}

// Loading -----------------------------------------------------------------------

void ShoppingListViewController::requestPage(const PagedList::Ask& ask)
{
    const auto& holder = ask.holder;
    // The switch is locked while a page loads, so the side cannot change under a request.
    // loadingEnded unlocks it.
    if (auto knob = switchButton.lock())
        knob->setUserInteractionEnabled(false);
    std::weak_ptr<ShoppingListViewController> weak =
        std::static_pointer_cast<ShoppingListViewController>(shared_from_this());
    // Modes 2 and 3 share one call, and a flag chooses the hottest list.
    if (shoppingType_ == 2 || shoppingType_ == 3) {
        QOVADotNetAPIManager::getGoodsListWithPage(
            ask.page, ask.pageSize, shoppingType_ == 3, [weak, ask](const QOVAGoodsInfoList& goods, const DotNetError& error) {
                auto self = weak.lock();
                if (takesPageReply(self.get(), ask, error))
                    self->pageLoaded(ask, goodsOfReply(goods));
            });
        return;
    }
    // The side comes from which dictionary holds this exact holder, not from
    // currentDataSourceType_. So the ask goes to the list it was made for even if the switch has
    // flipped.
    const bool hot = hotDataDict.value(holder->styleName) == holder;
    QOVADotNetAPIManager::getGoodsListByTag(
        holder->styleName, ask.page, ask.pageSize, hot, params_,
        [weak, ask](const QOVAGoodsInfoList& goods, const QString& description,
                    const std::shared_ptr<ExtraImageData>& image, const DotNetError& error) {
            auto self = weak.lock();
            if (!takesPageReply(self.get(), ask, error))
                return;
            const auto& holder = ask.holder;
            // Only page 1 sets header data. A description, an image or both are stored in the
            // holder's anyIdentify as a map. A page 1 reply without either clears the map, so a
            // refreshed list drops an old header.
            if (ask.page == 1) {
                if (!description.isEmpty() || image) {
                    QVariantMap header{{"description", description}};
                    if (image)
                        header.insert("imageData", QVariant::fromValue(base::ObjectPtr(image)));
                    holder->anyIdentify = header;
                } else {
                    holder->anyIdentify = QVariant();
                }
            }
            self->pageLoaded(ask, goodsOfReply(goods));
        });
}

void ShoppingListViewController::loadingEnded(const std::shared_ptr<QOVAStyleDataSource>&)
{
    if (auto knob = switchButton.lock())
        knob->setUserInteractionEnabled(true);
}

void ShoppingListViewController::reloadAfterLoad(bool refreshed)
{
    auto list = collectionView.lock();
    auto holder = currentDataSource();
    if (!list || !holder)
        return;
    // The footer is added only for a non-empty list. A refreshed load also rebuilds the header
    // from the newly stored data, without a push transition.
    if (!holder->listArray().isEmpty())
        list->setFooterView(loadMoreCell());
    reloadViewWithHeaderChanged(refreshed, 5);
}

void ShoppingListViewController::reloadViewWithHeaderChanged(bool changed, int transitionCode)
{
    auto list = collectionView.lock();
    if (!list)
        return;
    auto holder = currentDataSource();
    // The header is rebuilt only when changed is true: first the brand picture, then the key-point
    // view below it. The header gets their summed height, which is zero when neither is present.
    auto changes = [this, list, holder, changed] {
        if (changed) {
            auto header = list->headerView();
            const double w = screenW();
            double height = 0;
            const QVariantMap info = holder ? holder->anyIdentify.toMap() : QVariantMap();
            auto image = std::dynamic_pointer_cast<ExtraImageData>(info.value("imageData").value<base::ObjectPtr>());
            if (image && !image->imageUrl.isEmpty()) {
                // The brand and key-point views are created once, reused across reloads, and only
                // removed from the header when their data is absent.
                auto brand = brandView.lock();
                if (!brand) {
                    brand = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {w, 0}});
                    brandView = brand;
                }
                header->addSubview(brand);
                // The picture is scaled to the screen width at the image's aspect ratio. For
                // example, a 640 × 320 image on a 320 wide screen is 160 high.
                brand->setHeight(w * double(image->imageHeight()) / double(image->imageWidth()));
                brand->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(image->imageUrl));
                height = brand->height();
            } else if (auto brand = brandView.lock()) {
                brand->removeFromSuperview();
            }
            const QString text = info.value("description").toString();
            if (!text.isEmpty()) {
                auto keyPoint = keyPointView.lock();
                if (!keyPoint) {
                    keyPoint = std::make_shared<KeyPointView>(ui::Rect{{0, 0}, {w, 0}});
                    keyPointView = keyPoint;
                }
                header->addSubview(keyPoint);
                keyPoint->setTop(height);
                keyPoint->layoutViewWithKeyPoint(text);
                height += keyPoint->height();
            } else if (auto keyPoint = keyPointView.lock()) {
                keyPoint->removeFromSuperview();
            }
            header->setHeight(height);
            list->setHeaderView(header);
        }
        list->reloadData();
    };
    // Codes 1 and 2 run the reload inside a 0.3 second push transition, from the left or the
    // right. Any other code applies it at once.
    if (transitionCode == 1 || transitionCode == 2) {
        ui::Transition push;
        push.type = ui::TransitionType::Push;
        push.subtype = transitionCode == 1 ? ui::TransitionSubtype::FromLeft : ui::TransitionSubtype::FromRight;
        push.duration = 0.3;
        ui::transitionWithView(*list, push, changes);
    } else {
        changes();
    }
}
