// The shopping tab's set-up, the staleness rules, the switch between its two
// lists, their loading and paging, and the bars that hide on a fast push.
// The goods and the table are in ShoppingGoodsTable.cpp, the headers and the
// banner in ShoppingHeaders.cpp.

#include "goods/shopping/ShoppingViewController.h"

#include "goods/GoodsSeams.h"
#include "goods/shopping/ShoppingTabParts.h"
#include "storage/GoodsTagLibrary.h"
#include "goods/search/SearchTagViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAStyleDataSource.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/NaviBarView.h"
#include "ui/PagingAnimation.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/transition.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <optional>
#include <utility>

namespace shoppingtab {

// Fill colour of the sliding highlight in the list switch.
const ui::Color kTeal = ui::Color::rgb255(36, 210, 231);
// The delay handed to base::after before a load error's tip shows and the load is marked failed.
constexpr double kErrorTipDelay = 2;
// The pull distance, as a content offset: releasing with the offset below -40 starts a refresh,
// and the refresh header follows the pull against this value.
constexpr double kPullToRefresh = -40;

double screenHeight() { return device::info().screenHeight; }

// A moment at UTC+8: its calendar day and hour.
struct ChinaTime {
    QDate date;
    int hour = 0;
};

ChinaTime chinaTime(double seconds)
{
    // Eight hours are added before reading a UTC calendar, so the date and hour are those at UTC+8
    // whatever the device's zone; 0 seconds gives 1970-01-01 at hour 8.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(std::floor(seconds)) + 8 * 3600, Qt::UTC);
    return {t.date(), t.time().hour()};
}

// The two moments at UTC+8, when they lie on one day there less than a day
// apart: the hour rule of a list decides then; otherwise the list is stale.
std::optional<std::pair<ChinaTime, ChinaTime>> onOneDay(double lastRefreshTime, double now)
{
    // Two moments more than 86400 seconds apart are stale however the hours fall.
    if (now - lastRefreshTime > 86400)
        return std::nullopt;
    const ChinaTime last = chinaTime(lastRefreshTime);
    const ChinaTime current = chinaTime(now);
    // Example: 23:50 and then 00:05 the next day at UTC+8 are under a day apart but fall on two
    // dates, so the list is stale.
    if (last.date != current.date)
        return std::nullopt;
    return std::pair{last, current};
}

// The days of one of the two lists, as records of that list's kind.
template <class Day>
QList<std::shared_ptr<Day>> daysIn(const QOVAStyleDataSource& list)
{
    QList<std::shared_ptr<Day>> days;
    // Items of another kind are skipped, so the result may hold fewer days than the list's count.
    for (const auto& item : list.listArray())
        if (auto day = std::dynamic_pointer_cast<Day>(item))
            days.append(day);
    return days;
}

// A day's reply into its list: the list counts as asked and as ended when
// the day has no goods; a refresh starts the list anew with that day.
void takeDay(QOVAStyleDataSource& list, const base::ObjectPtr& day, bool hasGoods)
{
    // The refresh time and the requested flag are set even for an empty day, and on a refresh an
    // empty day still clears the list.
    list.lastRefreshTime = base::now();
    list.isRequested = true;
    list.noMoreData = !hasGoods;
    if (list.isRefreshing)
        list.mutableListArray().clear();
    if (hasGoods)
        list.mutableListArray().append(day);
}

} // namespace shoppingtab

using namespace shoppingtab;

// Set-up ---------------------------------------------------------------------------------------

ShoppingViewController::ShoppingViewController()
{
    pageId = kCreatedPageId;
    trackedViewName = QStringLiteral("逛街主页面");
    // The piece lives in the screen: `this` outlives each call.
    paging_.setFetch([this](const PagedList::Ask& ask) { loadGoodsWithPage(ask); });
    // A refresh being asked starts the spinner; every change other than Asked ends the load
    // through stopLoadingWithDataSource.
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change != PagedList::Change::Asked)
            stopLoadingWithDataSource(ask.holder, ask.refresh);
        else if (ask.refresh)
            startLoading(ask.holder);
    });
}

ShoppingViewController::~ShoppingViewController() = default;

std::shared_ptr<ShoppingViewController> ShoppingViewController::self()
{
    // The screen must already be owned by a shared_ptr, because shared_from_this throws otherwise;
    // for that reason this isn't usable from the constructor.
    return std::static_pointer_cast<ShoppingViewController>(shared_from_this());
}

std::shared_ptr<QOVAStyleDataSource> ShoppingViewController::dataSourceOfType(int type)
{
    // Both lists are made on the first call, each seeded with the day saved locally by the last
    // refresh, if there is one. Any type other than HalfPriceList gives the daily list.
    if (dataDict_.isEmpty()) {
        auto daily = std::make_shared<QOVAStyleDataSource>(kDailyKey);
        if (auto cached = QOVALocalDataManager::loadDailyGoodsDataFromLocal())
            daily->mutableListArray().append(cached);
        auto cheap = std::make_shared<QOVAStyleDataSource>(kHalfPriceKey);
        if (auto cached = QOVALocalDataManager::loadCheapGoodsDataFromLocal())
            cheap->mutableListArray().append(cached);
        dataDict_.insert(kDailyKey, daily);
        dataDict_.insert(kHalfPriceKey, cheap);
    }
    return dataDict_.value(type == HalfPriceList ? kHalfPriceKey : kDailyKey);
}

void ShoppingViewController::setCurrentDataSourceType(int type)
{
    // Dropping the weak cache on a change makes currentDataSource look the list up again.
    if (type != currentDataSourceType_)
        currentDataSource_.reset();
    currentDataSourceType_ = type;
}

std::shared_ptr<QOVAStyleDataSource> ShoppingViewController::currentDataSource()
{
    // dataDict_ holds the lists strongly, so after the first lookup the weak pointer stays
    // lockable.
    if (auto list = currentDataSource_.lock())
        return list;
    auto list = dataSourceOfType(currentDataSourceType_);
    currentDataSource_ = list;
    return list;
}

QList<std::shared_ptr<QOVADailyGoodsData>> ShoppingViewController::dailyDays()
{
    return daysIn<QOVADailyGoodsData>(*dataSourceOfType(DailyList));
}

QList<std::shared_ptr<QOVACheapGoodsData>> ShoppingViewController::halfPriceDays()
{
    return daysIn<QOVACheapGoodsData>(*dataSourceOfType(HalfPriceList));
}

int ShoppingViewController::dayCount()
{
    // Counts every item of the current list, including any not of the list's day kind; goodsOfDay
    // gives those items no goods.
    return int(currentDataSource()->listArray().size());
}

QList<std::shared_ptr<QOVAGoodsData>> ShoppingViewController::goodsOfDay(int dayIndex)
{
    const auto& items = currentDataSource()->listArray();
    if (dayIndex < 0 || dayIndex >= items.size())
        return {};
    if (currentDataSourceType_ == DailyList) {
        auto day = std::dynamic_pointer_cast<QOVADailyGoodsData>(items.at(dayIndex));
        return day ? day->dailyArray : QList<std::shared_ptr<QOVAGoodsData>>();
    }
    auto day = std::dynamic_pointer_cast<QOVACheapGoodsData>(items.at(dayIndex));
    return day ? day->goodsArray : QList<std::shared_ptr<QOVAGoodsData>>();
}

std::shared_ptr<MainTabViewController> ShoppingViewController::mainTabBar() const
{
    return std::dynamic_pointer_cast<MainTabViewController>(tabBarController());
}

void ShoppingViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = screenWidth();
    const double H = screenHeight();
    auto root = view();
    auto me = self();
    root->setBackgroundColor(ui::Color::white(250 / 255.0));

    auto navi = NaviBarView::create(0, 5);
    if (navi->rightButton) {
        navi->rightButton->setImage(ui::Image::named(QStringLiteral("threeBars@2x.png")), ui::ControlStates::Normal);
        navi->rightButton->addTarget(me, &ShoppingViewController::categoryPressedFrom, ui::ControlEvent::TouchUpInside);
    }

    // The list switch in the middle of the bar.
    auto switcher = std::make_shared<ui::View>(ui::Rect{{(W - kSwitchWidth) / 2, 29}, {kSwitchWidth, 29}});
    switcher->setBackgroundColor(ui::Color::white(241 / 255.0));
    switcher->setClipsToBounds(false);
    // The 58-wide highlight matches each button's width, and styleSwitch moves it to x 0 or 58.
    auto highlight = std::make_shared<ui::View>(ui::Rect{{0, 0}, {58, 29}});
    highlight->setBackgroundColor(kTeal);
    switcher->addSubview(highlight);
    switchHighlight = highlight;
    const auto makeButton = [&](const QString& title, double x, void (ShoppingViewController::*action)(ui::Button&)) {
        auto button = std::make_shared<ui::Button>(ui::Rect{{x, 0}, {58, 29}});
        button->setTitle(title, ui::ControlStates::Normal);
        button->titleLabel()->setFont(ui::Font::boldSystemFont(13));
        button->setBackgroundColor(ui::Color::clear());
        button->addTarget(me, action, ui::ControlEvent::TouchUpInside);
        switcher->addSubview(button);
        return button;
    };
    newGoodsButton = makeButton(QStringLiteral("每日精选"), 0, &ShoppingViewController::newGoodsPressed);
    hotGoodsButton = makeButton(QStringLiteral("超值!"), 58, &ShoppingViewController::hotGoodsPressed);
    // The tip sits past the switch's top-right corner and stays visible there because the switch
    // doesn't clip; updateRushTip decides when it is shown.
    grouponTip = std::make_shared<ui::ImageView>(ui::Rect{{kSwitchWidth - 10, -4}, {24, 23}});
    grouponTip->setImage(ui::Image::named(QStringLiteral("grouponTip.png")));
    grouponTip->setHidden(true);
    switcher->addSubview(grouponTip);
    navi->addSubview(switcher);
    // Styled without animation to whichever list was current before the view loaded.
    styleSwitch(currentDataSourceType_, false);

    auto container = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, H}});
    container->setBackgroundColor(ui::Color::clear());
    root->addSubview(container);
    listContainView = container;

    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 0}, {W, H}});
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    // One refresh header serves both lists, and it is kept weakly as headerViewInHalfPrice.
    auto refreshHeader = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {W, 63}});
    table->setTableHeaderView(refreshHeader);
    table->setScrollsToTop(true);
    container->addSubview(table);
    tableView = table;
    headerViewInHalfPrice = refreshHeader;
    mainScrollView = table;

    std::weak_ptr<ShoppingViewController> weak = me;
    // Both swipe recognizers share this handler, which reads the direction from the recognizer it
    // is given.
    const auto swipe = [weak](ui::GestureRecognizer& g) {
        if (auto screen = weak.lock())
            screen->handleSwipeFrom(static_cast<ui::SwipeGestureRecognizer&>(g));
    };
    recognizerR = std::make_shared<ui::SwipeGestureRecognizer>(swipe);
    recognizerR->direction = ui::SwipeDirection::Right;
    recognizerL = std::make_shared<ui::SwipeGestureRecognizer>(swipe);
    recognizerL->direction = ui::SwipeDirection::Left;
    table->addGestureRecognizer(recognizerR);
    table->addGestureRecognizer(recognizerL);

    // The bar is added last so it lies above the list container.
    root->addSubview(navi);
    naviBar = navi;

    // Only a list that was never asked loads here; viewDidAppear handles one that has gone stale.
    if (!currentDataSource()->isRequested)
        refreshView();
    applyBannerRule();
    refreshTagLibraryIfNeeded();
}

void ShoppingViewController::refreshTagLibraryIfNeeded()
{
    // Passes on whether the locally stored tag data is empty; goodstags decides whether to fetch.
    if (goodstags::libraryNeedsFetch(QOVALocalDataManager::loadTagsTypeDataFromLocal().isEmpty()))
        goodstags::fetchLibrary();
}

void ShoppingViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    // The page id follows the shown list and is copied to the global instance.
    pageId = currentDataSourceType_ == HalfPriceList ? kHalfPricePageId : kDailyPageId;
    QOVAGlobalInstance::sharedInstance()->currentPageId = pageId;
    if (auto tabs = mainTabBar())
        tabs->setBottomAsShopping();
    // The rush window may have opened or closed while the screen was away, so the tip is checked
    // on each appearance.
    updateRushTip();
}

void ShoppingViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    auto list = currentDataSource();
    const double now = base::now();
    // A list is stale when it was never asked. Otherwise the half-price list uses its 10 o'clock
    // rule, and the daily list uses its needRefresh() or the change of day.
    bool stale = !list->isRequested;
    if (!stale && currentDataSourceType_ == HalfPriceList)
        stale = halfPriceNeedRefresh(list->lastRefreshTime, now);
    else if (!stale)
        stale = list->needRefresh() || dailyGoodsNeedRefresh(list->lastRefreshTime, now);
    if (stale)
        refreshView();
}

void ShoppingViewController::viewDidDisappear(bool animated)
{
    QOVAViewController::viewDidDisappear(animated);
    // The bars come back when leaving, so they aren't still hidden on return.
    currentIsBarHidden = false;
    hideBarsWithAnimation(animated, false);
}

void ShoppingViewController::didReceiveMemoryWarning()
{
    // Read before the base call runs. Only a screen off the window drops the banner and header
    // caches, which are rebuilt on the next reload.
    const bool offWindow = isViewLoaded() && !view()->window();
    QOVAViewController::didReceiveMemoryWarning();
    if (offWindow) {
        headerViewInNew.reset();
        headerCache_.clear();
    }
}

// Staleness -------------------------------------------------------------------------------------

bool ShoppingViewController::halfPriceNeedRefresh(double lastRefreshTime, double now)
{
    const auto day = onOneDay(lastRefreshTime, now);
    // Stale across a day, or when the last fetch was at hour 9 or earlier and now is hour 11 or
    // later. Example: 09:50 then 11:05 is stale, but 09:50 then 10:30 is not.
    return !day || (day->first.hour <= 9 && day->second.hour > 10);
}

bool ShoppingViewController::dailyGoodsNeedRefresh(double lastRefreshTime, double now)
{
    const auto day = onOneDay(lastRefreshTime, now);
    // Stale when onOneDay gives nothing (a new UTC+8 date or a gap over a day), or when the last
    // hour is nonzero while now is hour 0.
    return !day || (day->first.hour != 0 && day->second.hour == 0);
}

// Switching -------------------------------------------------------------------------------------

void ShoppingViewController::styleSwitch(int type, bool animated)
{
    auto highlight = switchHighlight.lock();
    auto daily = newGoodsButton.lock();
    auto hot = hotGoodsButton.lock();
    // There is nothing to style before viewDidLoad has built the switch.
    if (!highlight || !daily || !hot)
        return;
    const double x = type == HalfPriceList ? 58 : 0;
    if (animated)
        ui::animate(0.2, [highlight, x] { highlight->setLeft(x); });
    else
        highlight->setLeft(x);
    // The chosen list's title is white, and the other's is 60 percent white.
    daily->setTitleColor(type == DailyList ? ui::Color::white() : ui::Color::white(0.6), ui::ControlStates::Normal);
    hot->setTitleColor(type == HalfPriceList ? ui::Color::white() : ui::Color::white(0.6), ui::ControlStates::Normal);
}

void ShoppingViewController::showNewGoods()
{
    // The page id is set even when this list is already shown.
    pageId = kDailyPageId;
    QOVAGlobalInstance::sharedInstance()->currentPageId = pageId;
    if (currentDataSourceType_ == DailyList)
        return;
    switchToList(DailyList);
}

void ShoppingViewController::showHotGoods()
{
    pageId = kHalfPricePageId;
    QOVAGlobalInstance::sharedInstance()->currentPageId = pageId;
    if (grouponTip)
        grouponTip->setHidden(true);
    // Entering the half-price list is stored for updateRushTip, which keeps the tip hidden while
    // that visit falls inside the rush window.
    auto& defaults = base::UserDefaults::standard();
    defaults.setInteger(kTipEnteredKey, qint64(base::now()));
    defaults.synchronize();
    if (currentDataSourceType_ == HalfPriceList)
        return;
    switchToList(HalfPriceList);
}

void ShoppingViewController::switchToList(int type)
{
    // The type is set before the reload so the data-source calls read the new list.
    styleSwitch(type, true);
    setCurrentDataSourceType(type);
    auto list = currentDataSource();
    headerViewInNew.reset();
    if (auto table = tableView.lock()) {
        const ui::Point shown = table->contentOffset();
        // Offsets are swapped so each list comes back where it was left. Example: leaving daily at
        // y 800 for a half-price list left at y 200 shows 200 and keeps 800 for the way back.
        reloadTable(*table);
        table->setContentOffset(lastOffset, false);
        lastOffset = shown;
    }
    // A list that was never asked, or whose needRefresh() holds, loads on arrival.
    if (!list->isRequested || list->needRefresh())
        refreshView();
}

void ShoppingViewController::handleSwipeFrom(ui::SwipeGestureRecognizer& recognizer)
{
    const bool right = recognizer.direction == ui::SwipeDirection::Right;
    // A right swipe goes to the daily list and a left one to half price; a swipe toward the list
    // already shown does nothing.
    if (right == (currentDataSourceType_ == DailyList))
        return; // already at that side
    auto container = listContainView.lock();
    std::weak_ptr<ShoppingViewController> weak = self();
    const auto change = [weak, right] {
        if (auto screen = weak.lock())
            right ? screen->showNewGoods() : screen->showHotGoods();
    };
    if (!container) {
        change();
        return;
    }
    ui::Transition push;
    push.type = ui::TransitionType::Push;
    // The content pushes in from the side the finger came from.
    push.subtype = right ? ui::TransitionSubtype::FromLeft : ui::TransitionSubtype::FromRight;
    push.duration = 0.3;
    ui::transitionWithView(*container, push, change);
}

void ShoppingViewController::categoryPressed()
{
    auto page = std::make_shared<SearchTagViewController>();
    page->hidesBottomBarWhenPushed = true;
    pushViewController(page, true);
}

void ShoppingViewController::brandCellTaped()
{
    // brandGrouponData comes only from a first-page half-price reply.
    if (!brandGrouponData)
        return;
    if (auto page = screens::directory().goods.brandDetail(brandGrouponData->brandGrouponId))
        pushViewController(page, true);
}

// Loading ----------------------------------------------------------------------------------------

void ShoppingViewController::refreshView()
{
    auto table = tableView.lock();
    // Only one load runs at a time per list, so a busy list ignores the request.
    if (!table || currentDataSource()->isLoading)
        return;
    std::weak_ptr<ShoppingViewController> weak = self();
    // The first closure reports true when the screen is gone or its list has become busy; the
    // second starts refreshData.
    paging::pullHeaderThenRefresh(
        table,
        [weak] {
            auto screen = weak.lock();
            return !screen || screen->currentDataSource()->isLoading;
        },
        [weak] {
            if (auto screen = weak.lock())
                screen->refreshData();
        });
}

void ShoppingViewController::refreshData()
{
    // The holder is set each time so the paging works on whichever list is shown now.
    paging_.setHolder(currentDataSource());
    paging_.refresh();
}

void ShoppingViewController::loadMoreData()
{
    paging_.setHolder(currentDataSource());
    paging_.loadMore();
}

void ShoppingViewController::startLoading(const std::shared_ptr<QOVAStyleDataSource>& list)
{
    // Asks for a list that isn't shown don't touch the shared header.
    if (list != currentDataSource())
        return;
    if (auto header = headerViewInHalfPrice.lock()) {
        header->aivInR->startAnimating();
        header->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
    }
}

void ShoppingViewController::loadGoodsWithPage(const PagedList::Ask& ask)
{
    std::weak_ptr<ShoppingViewController> weak = self();
    // The holder decides which endpoint is called. Replies for an ask that paging_ no longer
    // counts as current are dropped.
    if (ask.holder == dataSourceOfType(HalfPriceList)) {
        QOVADotNetAPIManager::getGoodsWithPage(
            ask.page, 1,
            [weak, ask](const std::shared_ptr<QOVABrandGrouponData>& brand, const std::shared_ptr<QOVACheapGoodsData>& day,
                        const DotNetError& error) {
                auto screen = weak.lock();
                if (!screen || !screen->paging_.isCurrent(ask))
                    return;
                if (error)
                    screen->failLoad(ask, error->message);
                else
                    screen->halfPriceReply(ask, brand, day);
            });
        return;
    }
    QOVADotNetAPIManager::getDailyGoodsListWithPage(
        ask.page, [weak, ask](const std::shared_ptr<QOVADailyGoodsData>& day, const DotNetError& error) {
            auto screen = weak.lock();
            if (!screen || !screen->paging_.isCurrent(ask))
                return;
            if (error)
                screen->failLoad(ask, error->message);
            else
                screen->dailyReply(ask, day);
        });
}

void ShoppingViewController::failLoad(const PagedList::Ask& ask, const QString& message)
{
    std::weak_ptr<ShoppingViewController> weak = self();
    // The message is captured, so the tip shows after the delay even if the screen is gone; only
    // marking the failure needs the screen.
    base::after(kErrorTipDelay, [weak, ask, message] {
        CommonUtils::popTipWithMessage(message);
        if (auto screen = weak.lock())
            screen->paging_.failed(ask);
    });
}

void ShoppingViewController::dailyReply(const PagedList::Ask& ask, const std::shared_ptr<QOVADailyGoodsData>& day)
{
    const auto& list = ask.holder;
    const bool hasGoods = day && !day->dailyArray.isEmpty();
    if (!hasGoods) {
        // An empty day is not counted: the page stays where it was. An empty
        // first day leaves the list as it was; a later one ends it. The load
        // ends as a failed one does.
        if (ask.page != 1)
            takeDay(*list, day, false);
        paging_.failed(ask);
        return;
    }
    // A refresh saves the first day locally, which seeds this list the next time dataSourceOfType
    // makes it.
    takeDay(*list, day, true);
    if (ask.refresh && list == dataSourceOfType(DailyList) && !list->listArray().isEmpty())
        if (auto first = std::dynamic_pointer_cast<QOVADailyGoodsData>(list->listArray().first()))
            QOVALocalDataManager::saveDailyGoodsDataToLocal(*first);
    // Passes false as the second argument, whereas halfPriceReply passes whether its day was
    // empty.
    paging_.took(ask, false);
}

void ShoppingViewController::halfPriceReply(const PagedList::Ask& ask, const std::shared_ptr<QOVABrandGrouponData>& brand,
                                            const std::shared_ptr<QOVACheapGoodsData>& day)
{
    const auto& list = ask.holder;
    const bool hasGoods = day && !day->goodsArray.isEmpty();
    // The brand data is taken only from the first page, even when it is null.
    if (ask.page == 1)
        brandGrouponData = brand;
    // Unlike the daily list, an empty half-price day is taken: it ends the list, and on a refresh
    // it also clears it.
    takeDay(*list, day, hasGoods);
    if (ask.refresh && list == dataSourceOfType(HalfPriceList) && !list->listArray().isEmpty())
        if (auto first = std::dynamic_pointer_cast<QOVACheapGoodsData>(list->listArray().first()))
            QOVALocalDataManager::saveCheapGoodsDataToLocal(*first);
    paging_.took(ask, !hasGoods);
}

void ShoppingViewController::reloadTableLater()
{
    std::weak_ptr<ShoppingViewController> weak = self();
    // Runs through base::onMain, checking the screen and the table again when it runs.
    base::onMain([weak] {
        auto screen = weak.lock();
        if (auto table = screen ? screen->tableView.lock() : nullptr)
            screen->reloadTable(*table);
    });
}

void ShoppingViewController::stopLoadingWithDataSource(const std::shared_ptr<QOVAStyleDataSource>& list, bool refreshed)
{
    // A load-more just reloads; a refresh also has to put the pulled header back.
    if (!refreshed) {
        reloadTableLater();
        return;
    }
    // The list stays busy until the header is back: no other load starts
    // meanwhile.
    list->isLoading = true;
    std::weak_ptr<ShoppingViewController> weak = self();
    paging::animateAllowingTouches([weak, list] {
        auto screen = weak.lock();
        auto table = screen ? screen->tableView.lock() : nullptr;
        if (!table)
            return;
        // Undoes the 65 top inset set on release in scrollViewDidEndDragging, and scrolls a
        // still-pulled table back to 0.
        table->setContentInset({});
        if (table->contentOffset().y < 0)
            table->setContentOffset({table->contentOffset().x, 0});
        // The bars come back only for the list on screen.
        if (list == screen->currentDataSource()) {
            screen->currentIsBarHidden = false;
            screen->hideBars(false);
        }
        if (auto header = screen->headerViewInHalfPrice.lock())
            header->loadingMMView->setAlpha(0);
    }, [weak, list](bool) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (auto header = screen->headerViewInHalfPrice.lock()) {
            header->aivInR->stopAnimating();
            header->refreshPromptLabel->setText(QStringLiteral("下拉可更新"));
        }
        // The list is freed only here, after the header is back; any pull or load-more before this
        // is ignored by the busy check.
        list->isLoading = false;
        screen->reloadTableLater();
    });
}

// Scrolling and the bars ------------------------------------------------------------------------

void ShoppingViewController::hideBars(bool hidden)
{
    if (auto tabs = mainTabBar()) {
        // Brought back by a change of tab, the bar above comes back with it.
        std::weak_ptr<ShoppingViewController> weak = self();
        tabs->slideTabBarAway(hidden, [weak] {
            if (auto screen = weak.lock()) {
                screen->currentIsBarHidden = false;
                screen->hideBars(false);
            }
        });
    }
    if (auto navi = naviBar.lock())
        navi->setTop(hidden ? -66 : 0);
}

void ShoppingViewController::hideBarsWithAnimation(bool animated, bool hidden)
{
    std::weak_ptr<ShoppingViewController> weak = self();
    const auto change = [weak, hidden] {
        if (auto screen = weak.lock())
            screen->hideBars(hidden);
    };
    // The change is animated with touches still allowed; otherwise it is applied at once.
    if (animated)
        ui::animate(0.4, 0, ui::AnimationOption::AllowUserInteraction, change);
    else
        change();
}

void ShoppingViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    const double y = scrollView.contentOffset().y;
    // Near the top, hidden bars come back.
    if (y < 50 && currentIsBarHidden) {
        currentIsBarHidden = false;
        hideBarsWithAnimation(true, false);
    }
    auto list = currentDataSource();
    // While loading, neither the pull header nor load-more reacts.
    if (list->isLoading)
        return;
    if (auto header = headerViewInHalfPrice.lock())
        header->followPull(y, kPullToRefresh, kPullToRefresh);
    // Loads more within 30 points of the end, but not during a pull (y must be above 0) and not
    // once the list has ended. Example: content 2000 high in a 667-high view loads more past y
    // 1303.
    if (y + scrollView.height() > scrollView.contentSize().height - 30 && y > 0 && !list->noMoreData)
        loadMoreData();
}

void ShoppingViewController::scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point&)
{
    const double v = velocity.y;
    const double y = scrollView.contentOffset().y;
    // A flick with velocity over 0.25 hides the bars once past y 50, and one over 1 hides them
    // anywhere. A velocity below -0.2 brings them back.
    if ((v > 0.25 && y > 50) || v > 1) {
        if (!currentIsBarHidden) {
            currentIsBarHidden = true;
            hideBarsWithAnimation(true, true);
        }
    } else if (v < -0.2 && currentIsBarHidden) {
        currentIsBarHidden = false;
        hideBarsWithAnimation(true, false);
    }
}

void ShoppingViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    // Only a release pulled past -40 while the list is idle starts a refresh.
    if (currentDataSource()->isLoading || scrollView.contentOffset().y >= kPullToRefresh)
        return;
    std::weak_ptr<ShoppingViewController> weak = self();
    paging::animateAllowingTouches([weak] {
        auto screen = weak.lock();
        auto table = screen ? screen->tableView.lock() : nullptr;
        if (!table)
            return;
        if (auto header = screen->headerViewInHalfPrice.lock())
            header->loadingMMView->setAlpha(1);
        auto inset = table->contentInset();
        // A top inset of 65 keeps the 63-high refresh header in view while loading;
        // stopLoadingWithDataSource takes the inset away.
        inset.top = 65;
        table->setContentInset(inset);
    });
    refreshData();
}
