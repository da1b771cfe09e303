/*
 * Builds a show screen for users' outfits of one kind, with two waterfall lists (newest uploads
 * and best of the week) and an action cell at the top of the newest list. viewDidLoad loads each
 * list's cached first page, or an empty list when there is none, then adds the sideways swipes and
 * a two-button switch to the navigation bar. switchTo saves the outgoing list's scroll offset,
 * swaps the data source, restores the incoming offset and refreshes when needed. Paging runs from
 * requestPage to the matching service call and then to getDataDoneWithArray. Each reply is applied
 * to the list named in its ask, not to whichever list is shown. Row indexes are shifted by
 * actionRows(), so the action cell is row 0 of the newest list, and the pager follower adds the
 * same shift.
 */
#include "outfits/feeds/BeautySuitShowListViewController.h"

#include "outfits/feeds/TileSuitCell.h"

#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/NaviBarView.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleCollectionView.h"

#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/transition.h"

namespace showlist {

// Title colour of the switch button that is not chosen; switchTo turns the chosen one white.
const ui::Color kGreyTitle = ui::Color::rgb255(153, 153, 153);
// Seconds the green marker takes to slide under the newly chosen half of the switch.
constexpr double kSwitchDuration = 0.2;
// Seconds of the push transition that plays when a swipe changes list.
constexpr double kSwipeTransition = 0.3;
// Seconds a failed reply waits before its ask is marked failed and the error tip pops.
constexpr double kErrorDelay = 2.0;
// Vertical position passed with the tip that reports how many outfits a refresh brought.
constexpr double kRefreshTipTop = 68.5;

} // namespace showlist

// Action cell ---------------------------------------------------------------------

ShowSuitActionCollectionCell::ShowSuitActionCollectionCell(int columnWidth)
    : WFCollectionViewCell(columnWidth)
{
    // Column width as a double for frames. The stacked layout is the upload button (100 high), a
    // 10-point gap, then the tutorial button at y 110 (40 high), for 150 in all, which matches
    // kHeight.
    const double c = columnWidth;
    setBackgroundColor(ui::Color::clear());
    uploadButton = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {c, 100}});
    // The button image is a solid colour of the button's own size, so the colour fills the whole
    // button.
    uploadButton->setImage(CommonUtils::imageFromColor(ui::Color::rgb255(255, 121, 168), {c, 100}), ui::ControlStates::Normal);
    addSubview(uploadButton);
    const ui::Image icon = CommonUtils::imageFromFile(QStringLiteral("tileSuitUploadIcon@2x.png"));
    // If the icon file fails to load, a 28×28 size keeps the label and the vertical centring laid
    // out as usual.
    const ui::Size iconSize = icon.isNull() ? ui::Size{28, 28} : icon.size();
    // Centres an icon-plus-text group about 145 wide, using integer division. Column 165 gives
    // (165−145)/2+14 = 24, and column 160 gives 7+14 = 21. The y value centres the icon in the
    // 100-high button: (100−28)/2 = 36.
    uploadIcon = std::make_shared<ui::ImageView>(
        ui::Rect{{double((columnWidth - 145) / 2 + 14), (100 - iconSize.height) / 2}, iconSize});
    uploadIcon->setImage(icon);
    uploadIcon->setUserInteractionEnabled(false);
    uploadButton->addSubview(uploadIcon);
    // The label starts 4 points right of the icon, takes the rest of the width and matches the
    // icon's height, so the text sits level with it.
    uploadLabel = std::make_shared<ui::Label>(
        ui::Rect{{uploadIcon->right() + 4, uploadIcon->top()}, {c - uploadIcon->right() - 4, iconSize.height}});
    uploadLabel->setBackgroundColor(ui::Color::clear());
    uploadLabel->setFont(ui::Font::systemFont(12));
    uploadLabel->setTextColor(ui::Color::white());
    uploadLabel->setTextAlignment(ui::TextAlignment::Left);
    // The labels and icon take no touches, so taps anywhere on the button reach the button itself.
    uploadLabel->setUserInteractionEnabled(false);
    uploadButton->addSubview(uploadLabel);

    tutorialButton = std::make_shared<ui::Button>(ui::Rect{{0, 110}, {c, 40}});
    tutorialButton->setImage(CommonUtils::imageFromColor(ui::Color::rgb255(37, 210, 231), {c, 40}), ui::ControlStates::Normal);
    addSubview(tutorialButton);
    // The label covers the whole tutorial button, so its centred text is centred on the button.
    tutorialLabel = std::make_shared<ui::Label>(tutorialButton->bounds());
    tutorialLabel->setBackgroundColor(ui::Color::clear());
    tutorialLabel->setFont(ui::Font::systemFont(12));
    tutorialLabel->setTextColor(ui::Color::white());
    tutorialLabel->setTextAlignment(ui::TextAlignment::Center);
    tutorialLabel->setUserInteractionEnabled(false);
    tutorialButton->addSubview(tutorialLabel);
    // Starts with the flat-lay texts; cellForRowAtIndex sets the screen's own kind each time the
    // cell is used.
    setSuitFrom(1);
}

void ShowSuitActionCollectionCell::setSuitFrom(int suitFrom)
{
    // Only 1 gives the flat-lay texts; any other value gives the real-photo texts.
    uploadLabel->setText(suitFrom == 1 ? QStringLiteral("上传平铺搭配") : QStringLiteral("上传真人实拍"));
    tutorialLabel->setText(suitFrom == 1 ? QStringLiteral("平铺搭配拍摄教程") : QStringLiteral("真人实拍教程"));
}

// The waterfall follows the detail pager; in the newest list the action
// cell comes first, so the pager's list position is one row further on.
class BeautySuitShowListViewController::SlideFollower : public QOVAScrollPositionDelegate {
public:
    // Holds a plain reference. The follower is owned by the screen through slideFollower_ and is
    // handed out only as a weak pointer.
    explicit SlideFollower(BeautySuitShowListViewController& screen) : screen_(screen) {}
    void didSlideToPosition(int index) override
    {
        // The pager at outfit 3 maps to waterfall row 4 in the newest list (the action cell is row
        // 0) and to row 3 in the weekly list.
        if (auto list = screen_.collectionView.lock())
            list->didSlideToPosition(index + screen_.actionRows());
    }

private:
    BeautySuitShowListViewController& screen_;
};

// Screen ----------------------------------------------------------------------------

BeautySuitShowListViewController::BeautySuitShowListViewController()
    : slideFollower_(std::make_shared<SlideFollower>(*this))
{
}

BeautySuitShowListViewController::~BeautySuitShowListViewController() = default;

void BeautySuitShowListViewController::setCurrentType(int type)
{
    // Choosing the list already shown does nothing, so its data source is not set again.
    if (type == currentType_)
        return;
    currentType_ = type;
    // Any type other than Newly selects the weekly list.
    setDataSource(type == Newly ? newlyDataSource : weeklyDataSource);
}

// Reads the global refresh flag for this screen's kind only; these flags are shared with other
// screens.
bool BeautySuitShowListViewController::kindFlag() const
{
    auto* global = QOVAGlobalInstance::sharedInstance();
    return suitFrom_ == 1 ? global->shouldRefreshBeautySuitListTiling : global->shouldRefreshBeautySuitListReal;
}

void BeautySuitShowListViewController::clearKindFlag()
{
    // Clears only the flag of this screen's kind; the flag of the other kind stays as it is.
    auto* global = QOVAGlobalInstance::sharedInstance();
    (suitFrom_ == 1 ? global->shouldRefreshBeautySuitListTiling : global->shouldRefreshBeautySuitListReal) = false;
}

void BeautySuitShowListViewController::viewDidLoad()
{
    trackedViewName = suitFrom_ == 1 ? QStringLiteral("晒美搭平铺搭配列表页面") : QStringLiteral("晒美搭真人实拍列表页面");
    dataChanged = false;
    // A missing cache becomes an empty list, so neither data source is null after this.
    auto orEmpty = [](QOVALocalDataManager::Holder holder) {
        return holder ? holder : std::make_shared<QOVAStyleDataSource>();
    };
    if (suitFrom_ == 1) {
        newlyDataSource = orEmpty(QOVALocalDataManager::loadNewlyTilingSuitData());
        weeklyDataSource = orEmpty(QOVALocalDataManager::loadWeeklyTilingSuitData());
    } else {
        newlyDataSource = orEmpty(QOVALocalDataManager::loadNewlyRealSuitData());
        weeklyDataSource = orEmpty(QOVALocalDataManager::loadWeeklyRealSuitData());
    }
    // The shown list is chosen before the base viewDidLoad runs.
    setDataSource(currentType_ == Newly ? newlyDataSource : weeklyDataSource);

    QOVASuitListViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    view()->setBackgroundColor(ui::Color::white());
    // Every callback below captures this weak pointer, so gestures and buttons held by the views
    // do not keep the screen alive.
    auto self = std::static_pointer_cast<BeautySuitShowListViewController>(shared_from_this());
    std::weak_ptr<BeautySuitShowListViewController> weak = self;
    if (auto list = collectionView.lock()) {
        list->topBlank = 10;
        list->setBackgroundColor(ui::Color::white());
        // One recognizer per direction; each tells handleSwipeFrom which way it went.
        for (const bool right : {true, false}) {
            auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([weak, right](ui::GestureRecognizer&) {
                if (auto screen = weak.lock())
                    screen->handleSwipeFrom(right);
            });
            swipe->direction = right ? ui::SwipeDirection::Right : ui::SwipeDirection::Left;
            list->addGestureRecognizer(swipe);
        }
    }

    // Without a bar no switch is built, and switchTo then finds its weak marker and buttons empty.
    auto bar = naviBarView.lock();
    if (bar) {
        // The right button is hidden and the switch takes the bar's centre instead.
        bar->rightButton->setHidden(true);
        // A 140-wide switch centred on the screen: width 375 gives x 117.5. It is split into two
        // 70-wide halves.
        auto switchBg = std::make_shared<ui::ImageView>(ui::Rect{{(W - 140) / 2, 29}, {140, 29}});
        switchBg->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
        switchBg->setUserInteractionEnabled(true);
        // A green block under the chosen half; switchTo slides it to x 0 for newest or x 70 for
        // weekly.
        auto marker = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {70, 29}});
        marker->setBackgroundColor(ui::Color::rgb255(150, 216, 8));
        switchBg->addSubview(marker);
        buttonBgImageView = marker;
        // Captures by reference and is called only twice, before this block ends; the actions it
        // adds capture weak and newly by value.
        auto makeButton = [&](double x, const QString& title, bool newly) {
            auto button = std::make_shared<ui::Button>(ui::Rect{{x, 0}, {70, 29}});
            button->setTitle(title, ui::ControlStates::Normal);
            button->titleLabel()->setFont(ui::Font::boldSystemFont(13));
            button->setBackgroundColor(ui::Color::clear());
            button->addAction(ui::ControlEvent::TouchUpInside, [weak, newly](ui::Control&) {
                if (auto screen = weak.lock())
                    newly ? screen->showNewLy() : screen->showWeekly();
            });
            switchBg->addSubview(button);
            return button;
        };
        newlyButton = makeButton(0, QStringLiteral("最新上传"), true);
        weeklyButton = makeButton(70, QStringLiteral("一周最佳"), false);
        bar->addSubview(switchBg);
    }
    // currentType_ already equals the target here, so switchTo only paints the marker and title
    // colours and returns before any reload.
    currentType_ == Newly ? showNewLy() : showWeekly();
}

void BeautySuitShowListViewController::viewWillAppear(bool animated)
{
    QOVASuitListViewController::viewWillAppear(animated);
    // Set by updateCollectSuitWithSuitId while the screen was away; the list reloads once when the
    // screen comes back, and the flag is then cleared.
    if (dataChanged) {
        if (auto list = collectionView.lock())
            list->reloadData();
        dataChanged = false;
    }
}

void BeautySuitShowListViewController::viewDidAppear(bool animated)
{
    QOVASuitListViewController::viewDidAppear(animated);
    // Refreshes the shown list if it asks for it, or if the global flag for this kind is set,
    // whichever list is shown.
    if (dataSource()->needRefresh() || kindFlag())
        refreshView();
}

// Switching ---------------------------------------------------------------------------

void BeautySuitShowListViewController::switchTo(int type)
{
    // The marker and the colours are set on every call, even when the type does not change, which
    // is how the first state gets painted.
    auto marker = buttonBgImageView.lock();
    if (marker)
        ui::animate(showlist::kSwitchDuration, [marker, type] { marker->setFrame({{type == Newly ? 0.0 : 70.0, 0}, {70, 29}}); });
    auto chosen = (type == Newly ? newlyButton : weeklyButton).lock();
    auto other = (type == Newly ? weeklyButton : newlyButton).lock();
    if (chosen)
        chosen->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    if (other)
        other->setTitleColor(showlist::kGreyTitle, ui::ControlStates::Normal);
    // From here on, work happens only on a real change of list.
    if (currentType_ == type)
        return;
    auto list = collectionView.lock();
    // The outgoing list's offset is saved before setCurrentType swaps data sources, so
    // dataSource() still means the old list at this point.
    if (list)
        dataSource()->setLastListOffset(list->contentOffset());
    setCurrentType(type);
    if (list) {
        list->reloadData();
        // The incoming list's saved offset is clamped to its content, because that list may be
        // shorter than the offset it kept.
        list->setContentOffset(list->clampedOffset(dataSource()->lastListOffset()));
    }
    // The global flag forces a refresh only when switching to the newest list; the weekly list
    // refreshes only on its own needRefresh.
    if (dataSource()->needRefresh() || (type == Newly && kindFlag()))
        refreshView();
}

void BeautySuitShowListViewController::showNewLy()
{
    switchTo(Newly);
}

void BeautySuitShowListViewController::showWeekly()
{
    switchTo(Weekly);
}

void BeautySuitShowListViewController::handleSwipeFrom(bool rightSwipe)
{
    // A right swipe while on newest, or a left swipe while on weekly, would go past the edge and
    // is ignored.
    if ((rightSwipe && currentType_ == Newly) || (!rightSwipe && currentType_ == Weekly))
        return;
    auto list = collectionView.lock();
    // Runs right away when there is no list, or inside the transition otherwise.
    const auto change = [this, rightSwipe] { rightSwipe ? showNewLy() : showWeekly(); };
    if (!list) {
        change();
        return;
    }
    ui::Transition push;
    push.type = ui::TransitionType::Push;
    push.subtype = rightSwipe ? ui::TransitionSubtype::FromLeft : ui::TransitionSubtype::FromRight;
    push.duration = showlist::kSwipeTransition;
    push.curve = ui::TimingCurve::Linear;
    // The new content is pushed in from the side the swipe came from.
    ui::transitionWithView(*list, push, change);
}

// Action cell buttons ---------------------------------------------------------------------

void BeautySuitShowListViewController::uploadPressed()
{
    // Nothing happens without the app delegate or its tab controller; the photo flow gets this
    // screen's kind, 0 or 1.
    if (auto app = QOVAAppDelegate::shared(); app && app->mainTabViewController)
        app->mainTabViewController->takePhotoWithSuitFrom(suitFrom_);
}

void BeautySuitShowListViewController::tutorialPressed()
{
    // Help page 1 for flat-lays and 2 for real photos; nothing is pushed if no page is returned.
    if (auto help = screens::directory().account.helpPage(suitFrom_ == 1 ? 1 : 2, QString()))
        pushViewController(help, true);
}

// Requests ------------------------------------------------------------------------------

void BeautySuitShowListViewController::loadMoreData()
{
    // A request already in flight, or a list with no more pages, stops a second load.
    auto ds = dataSource();
    if (ds->isLoading || ds->noMoreData)
        return;
    // Marks this load as a page append rather than a refresh.
    ds->isRefreshing = false;
    paging::showLoadingMore(*loadMoreCell());
    // A list read from its cache (page 0) goes on with page 1.
    QOVACollectionViewController::loadMoreData();
}

void BeautySuitShowListViewController::requestPage(const PagedList::Ask& ask)
{
    // A weak pointer, so a reply that arrives after the screen is gone is dropped.
    std::weak_ptr<BeautySuitShowListViewController> weak =
        std::static_pointer_cast<BeautySuitShowListViewController>(shared_from_this());
    auto done = [weak, ask](const QList<std::shared_ptr<QOVASuitData>>& suits, const DotNetError& error) {
        if (auto self = weak.lock())
            self->getDataDoneWithArray(ask, suits, error);
    };
    // The list is identified by the ask's holder, so a user's switch while the request is out does
    // not change where the reply goes.
    const bool newly = ask.holder == newlyDataSource;
    // There are four service methods, one per kind and list, and all use the same page size.
    if (suitFrom_ == 1) {
        if (newly)
            QOVADotNetAPIManager::getNewlyTilingSuitListWithPage(ask.page, kPageSize, done);
        else
            QOVADotNetAPIManager::getWeeklyTilingSuitListWithPage(ask.page, kPageSize, done);
    } else {
        if (newly)
            QOVADotNetAPIManager::getNewlyRealSuitListWithPage(ask.page, kPageSize, done);
        else
            QOVADotNetAPIManager::getWeeklyRealSuitListWithPage(ask.page, kPageSize, done);
    }
}

void BeautySuitShowListViewController::getDataDoneWithArray(const PagedList::Ask& ask,
                                                             const QList<std::shared_ptr<QOVASuitData>>& suits,
                                                             const DotNetError& error)
{
    // A reply whose ask paging() no longer treats as current is dropped.
    if (!paging().isCurrent(ask))
        return;
    // Uses the list named by the ask, not dataSource(), because the shown list may have changed
    // meanwhile.
    const auto list = ask.holder;
    if (error) {
        // A failed refresh counts no new outfits: no tip of an earlier one.
        list->refreshCount = 0;
        std::weak_ptr<BeautySuitShowListViewController> weak =
            std::static_pointer_cast<BeautySuitShowListViewController>(shared_from_this());
        // The message is copied into the closure. The tip pops after the delay even if the screen
        // is gone; only the failed mark needs the screen.
        base::after(showlist::kErrorDelay, [weak, ask, message = error->message] {
            if (auto self = weak.lock())
                self->paging().failed(ask);
            CommonUtils::popTipWithMessage(message);
        });
        return;
    }
    // Any successful refresh clears this kind's global flag, whether the newest or the weekly list
    // was refreshed.
    if (ask.refresh)
        clearKindFlag();
    // Stamped on every success, appends included. Only a refresh for which loaded() returns true
    // is written to the cache file.
    list->lastRefreshTime = base::now();
    // An empty page, and only that, ends the list.
    if (paging().loaded(ask, suits) && ask.refresh)
        saveCache(*list);
}

void BeautySuitShowListViewController::saveCache(const QOVAStyleDataSource& list) const
{
    // Picks the cache file by comparing addresses with the newest list; any other list goes to the
    // weekly file.
    const bool newly = &list == newlyDataSource.get();
    if (suitFrom_ == 1)
        newly ? QOVALocalDataManager::saveNewlyTilingSuitDataToLocal(list)
              : QOVALocalDataManager::saveWeeklyTilingSuitDataToLocal(list);
    else
        newly ? QOVALocalDataManager::saveNewlyRealSuitDataToLocal(list)
              : QOVALocalDataManager::saveWeeklyRealSuitDataToLocal(list);
}

void BeautySuitShowListViewController::endLoad(const PagedList::Ask& ask, PagedList::Change change)
{
    // A list not on screen is redrawn when it is switched to.
    if (ask.holder != dataSource())
        return;
    // Read before the base endLoad runs. For example, 5 gives a tip with count 5, and 20 or more
    // (a full page of 20) adds a trailing "+".
    const int fresh = ask.holder->refreshCount;
    QOVASuitListViewController::endLoad(ask, change);
    // A tip only for a refresh that brought at least one outfit.
    if (ask.refresh && fresh > 0)
        CommonUtils::popTipWithMessage(
            QStringLiteral("为您更新%1%2张").arg(fresh).arg(fresh >= 20 ? QStringLiteral("+") : QString()),
            showlist::kRefreshTipTop);
}

// Rows -------------------------------------------------------------------------------------

std::shared_ptr<QOVASuitData> BeautySuitShowListViewController::suitAtRow(int row)
{
    // In the newest list, row 0 gives index −1 and returns null, and row 1 gives item 0. In the
    // weekly list, row 0 gives item 0.
    const int index = row - actionRows();
    const auto& items = dataSource()->listArray();
    if (index < 0 || index >= items.size())
        return nullptr;
    // An item that is not a QOVASuitData gives null.
    return std::dynamic_pointer_cast<QOVASuitData>(items.at(index));
}

int BeautySuitShowListViewController::numberOfRowsInCollectionView(WFCollectionView&)
{
    // One extra row in the newest list for the action cell.
    return int(dataSource()->listArray().size()) + actionRows();
}

std::shared_ptr<ui::View> BeautySuitShowListViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
    std::weak_ptr<BeautySuitShowListViewController> weak =
        std::static_pointer_cast<BeautySuitShowListViewController>(shared_from_this());
    if (index < actionRows()) {
        // Actions are added only when a cell is created, so reused cells do not collect duplicate
        // handlers.
        auto cell = view.dequeueReusableViewForClass<ShowSuitActionCollectionCell>();
        if (!cell) {
            cell = std::make_shared<ShowSuitActionCollectionCell>(int(view.colWidth()));
            cell->uploadButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
                if (auto screen = weak.lock())
                    screen->uploadPressed();
            });
            cell->tutorialButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
                if (auto screen = weak.lock())
                    screen->tutorialPressed();
            });
        }
        // The kind texts are set on every use, not only at creation.
        cell->setSuitFrom(suitFrom_);
        // The action cell carries no outfit, so null is passed.
        cell->fillCellWithObject(view, nullptr, index);
        return cell;
    }
    auto cell = view.dequeueReusableViewForClass<TileSuitCell>();
    if (!cell) {
        cell = TileSuitCell::initWithColumnWidth(int(view.colWidth()));
        // The delegate is set once, when the cell is created.
        cell->setDelegate(std::static_pointer_cast<BeautySuitShowListViewController>(shared_from_this()));
    }
    // The outfit may be null; it is passed to the cell as is.
    auto suit = suitAtRow(index);
    cell->fillCellWithObject(view, suit, index);
    cell->layoutCellWithSuitData(suit);
    return cell;
}

double BeautySuitShowListViewController::heightForRowAtIndex(WFCollectionView& view, int index)
{
    // The action row always has the fixed 150 height.
    if (index < actionRows())
        return ShowSuitActionCollectionCell::kHeight;
    return TileSuitCell::heightForCellWithSuitData(suitAtRow(index), view.colWidth());
}

void BeautySuitShowListViewController::updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus)
{
    // Both lists are updated, not just the shown one, so switching shows the new collect state
    // too.
    for (const auto& list : {newlyDataSource, weeklyDataSource})
        if (list)
            CommonUtils::updateCollectStatus(newCollectStatus, suitId, userId, list->listArray());
    dataChanged = true;
}

std::weak_ptr<QOVAScrollPositionDelegate> BeautySuitShowListViewController::slideDelegate()
{
    // The follower is owned here and handed out as a weak pointer.
    return slideFollower_;
}
