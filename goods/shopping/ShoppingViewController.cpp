#include "goods/shopping/ShoppingViewController.h"

#include "goods/GoodsSeams.h"
#include "storage/GoodsTagLibrary.h"
#include "goods/search/SearchTagViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVABannerData.h"
#include "core/QOVAExpressData.h"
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
#include "platform/views/styled_text.h"
#include "platform/views/transition.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace shoppingtab {

const ui::Color kTeal = ui::Color::rgb255(36, 210, 231);
const ui::Color kHeaderTeal = ui::Color::rgb255(35, 210, 231);
const ui::Color kHeaderBlue = ui::Color::rgb255(71, 197, 220);
const QString kBannerUpdatedKey = QStringLiteral("SHOPPING_BANNER_LAST_UPDATED");
const QString kClosedAdvKey = QStringLiteral("LAST_SHOPPING_ADV_ID");
const QString kTipEnteredKey = QStringLiteral("GROUPON_TIP_LAST_ENTERED");
constexpr double kErrorTipDelay = 2;
constexpr double kPullToRefresh = -40;

double screenWidth() { return device::info().screenWidth; }
double screenHeight() { return device::info().screenHeight; }
double hairline() { return device::info().scale >= 2 ? 0.5 : 1; }

// A moment at UTC+8: its calendar day and hour.
struct ChinaTime {
    QDate date;
    int hour = 0;
};

ChinaTime chinaTime(double seconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(std::floor(seconds)) + 8 * 3600, Qt::UTC);
    return {t.date(), t.time().hour()};
}

std::shared_ptr<ui::Label> plainLabel(const QString& text, double size, const ui::Color& color)
{
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clear());
    label->setSize(label->sizeThatFits({1000, 100}));
    return label;
}

// The days of one of the two lists, as records of that list's kind.
template <class Day>
QList<std::shared_ptr<Day>> daysIn(const QOVAStyleDataSource& list)
{
    QList<std::shared_ptr<Day>> days;
    for (const auto& item : list.listArray())
        if (auto day = std::dynamic_pointer_cast<Day>(item))
            days.append(day);
    return days;
}

// A day's reply into its list: the list counts as asked and as ended when
// the day has no goods; a refresh starts the list anew with that day.
void takeDay(QOVAStyleDataSource& list, const base::ObjectPtr& day, bool hasGoods)
{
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
}

ShoppingViewController::~ShoppingViewController() = default;

std::shared_ptr<ShoppingViewController> ShoppingViewController::self()
{
    return std::static_pointer_cast<ShoppingViewController>(shared_from_this());
}

std::shared_ptr<QOVAStyleDataSource> ShoppingViewController::dataSourceOfType(int type)
{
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
    if (type != currentDataSourceType_)
        currentDataSource_.reset();
    currentDataSourceType_ = type;
}

std::shared_ptr<QOVAStyleDataSource> ShoppingViewController::currentDataSource()
{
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
    grouponTip = std::make_shared<ui::ImageView>(ui::Rect{{kSwitchWidth - 10, -4}, {24, 23}});
    grouponTip->setImage(ui::Image::named(QStringLiteral("grouponTip.png")));
    grouponTip->setHidden(true);
    switcher->addSubview(grouponTip);
    navi->addSubview(switcher);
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
    auto refreshHeader = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {W, 63}});
    table->setTableHeaderView(refreshHeader);
    table->setScrollsToTop(true);
    container->addSubview(table);
    tableView = table;
    headerViewInHalfPrice = refreshHeader;
    mainScrollView = table;

    std::weak_ptr<ShoppingViewController> weak = me;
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

    root->addSubview(navi);
    naviBar = navi;

    if (!currentDataSource()->isRequested)
        refreshView();
    applyBannerRule();
    refreshTagLibraryIfNeeded();
}

void ShoppingViewController::refreshTagLibraryIfNeeded()
{
    if (goodstags::libraryNeedsFetch(QOVALocalDataManager::loadTagsTypeDataFromLocal().isEmpty()))
        goodstags::fetchLibrary();
}

void ShoppingViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    pageId = currentDataSourceType_ == HalfPriceList ? kHalfPricePageId : kDailyPageId;
    QOVAGlobalInstance::sharedInstance()->currentPageId = pageId;
    if (auto tabs = mainTabBar())
        tabs->setBottomAsShopping();
    updateRushTip();
}

void ShoppingViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    auto list = currentDataSource();
    const double now = base::now();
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
    currentIsBarHidden = false;
    hideBarsWithAnimation(animated, false);
}

void ShoppingViewController::didReceiveMemoryWarning()
{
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
    if (now - lastRefreshTime > 86400)
        return true;
    const ChinaTime last = chinaTime(lastRefreshTime);
    const ChinaTime current = chinaTime(now);
    if (last.date != current.date)
        return true;
    return last.hour <= 9 && current.hour > 10;
}

bool ShoppingViewController::dailyGoodsNeedRefresh(double lastRefreshTime, double now)
{
    if (now - lastRefreshTime > 86400)
        return true;
    const ChinaTime last = chinaTime(lastRefreshTime);
    const ChinaTime current = chinaTime(now);
    if (last.date != current.date)
        return true;
    return last.hour != 0 && current.hour == 0;
}

// Switching -------------------------------------------------------------------------------------

void ShoppingViewController::styleSwitch(int type, bool animated)
{
    auto highlight = switchHighlight.lock();
    auto daily = newGoodsButton.lock();
    auto hot = hotGoodsButton.lock();
    if (!highlight || !daily || !hot)
        return;
    const double x = type == HalfPriceList ? 58 : 0;
    if (animated)
        ui::animate(0.2, [highlight, x] { highlight->setLeft(x); });
    else
        highlight->setLeft(x);
    daily->setTitleColor(type == DailyList ? ui::Color::white() : ui::Color::white(0.6), ui::ControlStates::Normal);
    hot->setTitleColor(type == HalfPriceList ? ui::Color::white() : ui::Color::white(0.6), ui::ControlStates::Normal);
}

void ShoppingViewController::showNewGoods()
{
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
    auto& defaults = base::UserDefaults::standard();
    defaults.setInteger(kTipEnteredKey, qint64(base::now()));
    defaults.synchronize();
    if (currentDataSourceType_ == HalfPriceList)
        return;
    switchToList(HalfPriceList);
}

void ShoppingViewController::switchToList(int type)
{
    styleSwitch(type, true);
    setCurrentDataSourceType(type);
    auto list = currentDataSource();
    headerViewInNew.reset();
    if (auto table = tableView.lock()) {
        const ui::Point shown = table->contentOffset();
        reloadTable(*table);
        table->setContentOffset(lastOffset, false);
        lastOffset = shown;
    }
    if (!list->isRequested || list->needRefresh())
        refreshView();
}

void ShoppingViewController::handleSwipeFrom(ui::SwipeGestureRecognizer& recognizer)
{
    const bool right = recognizer.direction == ui::SwipeDirection::Right;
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
    if (!brandGrouponData)
        return;
    if (auto page = screens::directory().goods.brandDetail(brandGrouponData->brandGrouponId))
        pushViewController(page, true);
}

// Loading ----------------------------------------------------------------------------------------

void ShoppingViewController::refreshView()
{
    auto table = tableView.lock();
    if (!table || currentDataSource()->isLoading)
        return;
    table->setContentOffset({0, 0});
    std::weak_ptr<ShoppingViewController> weak = self();
    paging::animateAllowingTouches([weak] {
        auto screen = weak.lock();
        auto t = screen ? screen->tableView.lock() : nullptr;
        if (!t)
            return;
        auto inset = t->contentInset();
        inset.top = 61;
        t->setContentInset(inset);
        t->setContentOffset({0, -61});
    }, [weak](bool) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (!screen->currentDataSource()->isLoading) {
            screen->refreshData();
            return;
        }
        paging::animateAllowingTouches([weak] {
            auto screen = weak.lock();
            auto t = screen ? screen->tableView.lock() : nullptr;
            if (!t)
                return;
            t->setContentInset({});
            t->setContentOffset({0, 0});
        });
    });
}

void ShoppingViewController::refreshData()
{
    auto list = currentDataSource();
    if (list->isLoading)
        return;
    list->isLoading = true;
    list->isRefreshing = true;
    loadGoodsWithPage(1, list);
}

void ShoppingViewController::loadMoreData()
{
    auto list = currentDataSource();
    if (list->isLoading || list->noMoreData)
        return;
    list->isLoading = true;
    list->isRefreshing = false;
    loadGoodsWithPage(list->page + 1, list);
}

void ShoppingViewController::startLoading(const std::shared_ptr<QOVAStyleDataSource>& list)
{
    if (list != currentDataSource() || !list->isRefreshing)
        return;
    if (auto header = headerViewInHalfPrice.lock()) {
        header->aivInR->startAnimating();
        header->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
    }
}

void ShoppingViewController::loadGoodsWithPage(int page, const std::shared_ptr<QOVAStyleDataSource>& list)
{
    startLoading(list);
    std::weak_ptr<ShoppingViewController> weak = self();
    if (list == dataSourceOfType(HalfPriceList)) {
        QOVADotNetAPIManager::getGoodsWithPage(
            page, 1,
            [weak, page, list](const std::shared_ptr<QOVABrandGrouponData>& brand, const std::shared_ptr<QOVACheapGoodsData>& day,
                               const DotNetError& error) {
                auto screen = weak.lock();
                if (!screen)
                    return;
                if (error)
                    screen->failLoad(list, error->message);
                else
                    screen->halfPriceReply(page, list, brand, day);
            });
        return;
    }
    QOVADotNetAPIManager::getDailyGoodsListWithPage(
        page, [weak, page, list](const std::shared_ptr<QOVADailyGoodsData>& day, const DotNetError& error) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (error)
                screen->failLoad(list, error->message);
            else
                screen->dailyReply(page, list, day);
        });
}

void ShoppingViewController::failLoad(const std::shared_ptr<QOVAStyleDataSource>& list, const QString& message)
{
    std::weak_ptr<ShoppingViewController> weak = self();
    base::after(kErrorTipDelay, [weak, list, message] {
        CommonUtils::popTipWithMessage(message);
        if (auto screen = weak.lock())
            screen->stopLoadingWithDataSource(list);
    });
}

void ShoppingViewController::dailyReply(int page, const std::shared_ptr<QOVAStyleDataSource>& list,
                                        const std::shared_ptr<QOVADailyGoodsData>& day)
{
    const bool hasGoods = day && !day->dailyArray.isEmpty();
    if (hasGoods)
        list->page = page;
    if (page == 1 && !hasGoods) {
        // An empty first day leaves the list as it was.
        stopLoadingWithDataSource(list);
        return;
    }
    takeDay(*list, day, hasGoods);
    if (list->isRefreshing && list == dataSourceOfType(DailyList) && !list->listArray().isEmpty())
        if (auto first = std::dynamic_pointer_cast<QOVADailyGoodsData>(list->listArray().first()))
            QOVALocalDataManager::saveDailyGoodsDataToLocal(*first);
    stopLoadingWithDataSource(list);
}

void ShoppingViewController::halfPriceReply(int page, const std::shared_ptr<QOVAStyleDataSource>& list,
                                            const std::shared_ptr<QOVABrandGrouponData>& brand,
                                            const std::shared_ptr<QOVACheapGoodsData>& day)
{
    const bool hasGoods = day && !day->goodsArray.isEmpty();
    list->page = page;
    if (page == 1)
        brandGrouponData = brand;
    takeDay(*list, day, hasGoods);
    if (list->isRefreshing && list == dataSourceOfType(HalfPriceList) && !list->listArray().isEmpty())
        if (auto first = std::dynamic_pointer_cast<QOVACheapGoodsData>(list->listArray().first()))
            QOVALocalDataManager::saveCheapGoodsDataToLocal(*first);
    stopLoadingWithDataSource(list);
}

void ShoppingViewController::reloadTableLater()
{
    std::weak_ptr<ShoppingViewController> weak = self();
    base::onMain([weak] {
        auto screen = weak.lock();
        if (auto table = screen ? screen->tableView.lock() : nullptr)
            screen->reloadTable(*table);
    });
}

void ShoppingViewController::stopLoadingWithDataSource(const std::shared_ptr<QOVAStyleDataSource>& list)
{
    if (!list->isRefreshing) {
        list->isLoading = false;
        reloadTableLater();
        return;
    }
    list->isRefreshing = false;
    std::weak_ptr<ShoppingViewController> weak = self();
    paging::animateAllowingTouches([weak, list] {
        auto screen = weak.lock();
        auto table = screen ? screen->tableView.lock() : nullptr;
        if (!table)
            return;
        table->setContentInset({});
        if (table->contentOffset().y < 0)
            table->setContentOffset({table->contentOffset().x, 0});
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
        list->isLoading = false;
        screen->reloadTableLater();
    });
}

// Scrolling and the bars ------------------------------------------------------------------------

void ShoppingViewController::hideBars(bool hidden)
{
    auto tabs = mainTabBar();
    if (tabs && tabs->tabBarBkg) {
        auto bar = tabs->tabBarBkg;
        bar->setUserInteractionEnabled(!hidden);
        bar->setTop(hidden ? screenHeight() : screenHeight() - bar->height());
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
    if (animated)
        ui::animate(0.4, 0, ui::AnimationOption::AllowUserInteraction, change);
    else
        change();
}

void ShoppingViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    const double y = scrollView.contentOffset().y;
    if (y < 50 && currentIsBarHidden) {
        currentIsBarHidden = false;
        hideBarsWithAnimation(true, false);
    }
    auto list = currentDataSource();
    if (list->isLoading)
        return;
    if (auto header = headerViewInHalfPrice.lock())
        header->followPull(y, kPullToRefresh, kPullToRefresh);
    if (y + scrollView.height() > scrollView.contentSize().height - 30 && y > 0 && !list->noMoreData)
        loadMoreData();
}

void ShoppingViewController::scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point&)
{
    const double v = velocity.y;
    const double y = scrollView.contentOffset().y;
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
        inset.top = 65;
        table->setContentInset(inset);
    });
    refreshData();
}

// Goods --------------------------------------------------------------------------------------------

void ShoppingViewController::openBuyLink(const std::shared_ptr<QOVAGoodsData>& goods)
{
    auto& directory = screens::directory();
    if (auto page = directory.uiKit.webPage(goods->buyLink, false, false))
        directory.appShell.presentModalNavi(page);
}

void ShoppingViewController::openGoodsDetail(const std::shared_ptr<QOVAGoodsData>& goods,
                                             const QList<std::shared_ptr<QOVAGoodsData>>& list, bool asPager)
{
    goods::GoodsDetailOptions options;
    options.goodsId = goods->goodsId;
    options.pageId = pageId;
    options.delegate = std::static_pointer_cast<QOVACollectGoodsDelegate>(self());
    if (asPager) {
        options.goodsInfoDataArray = list;
        options.slideDelegate = std::static_pointer_cast<QOVAScrollPositionDelegate>(self());
    }
    if (auto page = screens::directory().goods.goodsDetailInList(options))
        pushViewController(page, true);
}

void ShoppingViewController::didSelectDailyGoods(const std::shared_ptr<QOVAGoodsData>& goods)
{
    QList<std::shared_ptr<QOVAGoodsData>> all;
    for (const auto& day : dailyDays())
        all += day->dailyArray;
    openDayGoods(goods, all);
}

void ShoppingViewController::didSelectCheapGoods(const std::shared_ptr<QOVAGoodsData>& goods)
{
    QList<std::shared_ptr<QOVAGoodsData>> all;
    for (const auto& day : halfPriceDays())
        all += day->goodsArray;
    openDayGoods(goods, all);
}

// A goods of one of the two day lists: its buy page when the service says
// so, else the goods pager over every goods of that list.
void ShoppingViewController::openDayGoods(const std::shared_ptr<QOVAGoodsData>& goods,
                                          const QList<std::shared_ptr<QOVAGoodsData>>& all)
{
    if (!goods)
        return;
    if (QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch & QOVAGlobalInstance::OpenFromDailyGoods) {
        openBuyLink(goods);
        return;
    }
    openGoodsDetail(goods, all, true);
}

void ShoppingViewController::selectGoodsWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    if (!goods)
        return;
    if (goods->buyLink.isEmpty()) {
        CommonUtils::popTipWithMessage(QStringLiteral("请等待数据加载完成哦"));
        return;
    }
    if (QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch & QOVAGlobalInstance::OpenFromShoppingLists) {
        openBuyLink(goods);
        return;
    }
    openGoodsDetail(goods, {}, false);
}

void ShoppingViewController::updateCollectGoodsWithGoodsId(qint64 goodsId, bool isCollected)
{
    for (const auto& day : dailyDays())
        CommonUtils::updateCollectStatus(isCollected, goodsId, day->dailyArray);
    for (const auto& day : halfPriceDays())
        CommonUtils::updateCollectStatus(isCollected, goodsId, day->goodsArray);
    if (auto table = tableView.lock())
        reloadTable(*table);
}

std::optional<ui::IndexPath> ShoppingViewController::indexPathForGoodsPosition(int position)
{
    auto table = tableView.lock();
    if (!table)
        return std::nullopt;
    const int sections = numberOfSectionsInTableView(*table);
    int before = 0;
    for (int section = 0; section < sections; ++section) {
        if (numberOfRowsInSection(*table, section) == 0)
            continue;
        // The day whose rows this section holds.
        const int day = currentDataSourceType_ == DailyList ? (section - 3) / 3 : (section - 1) / 2;
        const int count = int(goodsOfDay(day).size());
        if (position < before + count) {
            const int row = std::max(0, (position - before) / 2);
            if (row < numberOfRowsInSection(*table, section))
                return ui::IndexPath{section, row};
            return std::nullopt;
        }
        before += count;
    }
    return std::nullopt;
}

void ShoppingViewController::didSlideToPosition(int position)
{
    auto table = tableView.lock();
    if (!table)
        return;
    if (const auto path = indexPathForGoodsPosition(position))
        table->scrollToRowAtIndexPath(*path, ui::TableViewScrollPosition::Middle, false);
}

// The table -------------------------------------------------------------------------------------------

bool ShoppingViewController::implements(ui::TableViewDataSource::Op op) const
{
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool ShoppingViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader;
}

bool ShoppingViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    using Op = ui::ScrollViewDelegate::Op;
    return op == Op::DidScroll || op == Op::WillEndDragging || op == Op::DidEndDragging;
}

int ShoppingViewController::numberOfSectionsInTableView(ui::TableView&)
{
    const int n = dayCount();
    return currentDataSourceType_ == DailyList ? 3 * n + 2 : 2 * n + 1;
}

int ShoppingViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    int day = -1;
    if (currentDataSourceType_ == DailyList) {
        if (section >= 2 && (section - 2) % 3 == 1)
            day = (section - 2) / 3;
    } else if (section % 2 == 1) {
        day = section / 2;
    }
    if (day < 0)
        return 0;
    return int((goodsOfDay(day).size() + 1) / 2);
}

std::shared_ptr<ui::TableViewCell> ShoppingViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    const int day = currentDataSourceType_ == DailyList ? (path.section - 2) / 3 : path.section / 2;
    const auto goods = goodsOfDay(day);
    const auto left = path.row * 2 < goods.size() ? goods.at(path.row * 2) : nullptr;
    const auto right = path.row * 2 + 1 < goods.size() ? goods.at(path.row * 2 + 1) : nullptr;
    if (currentDataSourceType_ == DailyList) {
        auto cell = std::dynamic_pointer_cast<DailyGoodsCell>(table.dequeueReusableCellWithIdentifier(DailyGoodsCell::kIdentifier));
        if (!cell)
            cell = std::make_shared<DailyGoodsCell>(DailyGoodsCell::kIdentifier,
                                                    std::static_pointer_cast<QOVASelectDailyGoodsDelegate>(self()));
        cell->layoutWithLeft(left, right);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<PriceCheapCell>(
        table.dequeueReusableCellWithIdentifier(QString::fromLatin1(PriceCheapCell::kReuseIdentifier)));
    if (!cell) {
        cell = PriceCheapCell::create();
        cell->setThisDelegate(std::static_pointer_cast<QOVAPriceCheapDelegate>(self()));
    }
    cell->layoutWithLeft(left, right);
    return cell;
}

double ShoppingViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath)
{
    return currentDataSourceType_ == DailyList ? DailyGoodsCell::heightForCell() : PriceCheapCell::getHeight();
}

double ShoppingViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    const double W = screenWidth();
    if (currentDataSourceType_ == HalfPriceList) {
        if (section == 2 * dayCount())
            return currentDataSource()->noMoreData ? 30 : 45;
        return section % 2 == 0 ? 45 : 0;
    }
    if (section == 0)
        return bannerHeaderView()->height();
    if (section == 1)
        return 60;
    const auto days = dailyDays();
    const int dayIndex = (section - 2) / 3;
    const auto day = dayIndex < days.size() ? days.at(dayIndex) : nullptr;
    switch ((section - 2) % 3) {
    case 0: {
        if (!day)
            return 40;
        double h = day->dailyDescription.isEmpty() ? 40 : 70;
        if (day->bannerData && !day->bannerData->imageUrl.isEmpty())
            h += int(W * day->bannerData->imageHeight / day->bannerData->imageWidth) + 10;
        return h;
    }
    case 2: return day && !day->dailyTag.isEmpty() ? 40 : 0;
    default: return 0;
    }
}

void ShoppingViewController::reloadTable(ui::TableView& table)
{
    headerCache_.clear();
    table.reloadData();
}

std::shared_ptr<ui::View> ShoppingViewController::viewForHeaderInSection(ui::TableView& table, int section)
{
    // Made once per section until the table is reloaded: scrolling brings
    // back the same views.
    if (auto cached = headerCache_.value(section))
        return cached;
    auto header = makeHeaderView(table, section);
    if (header)
        headerCache_.insert(section, header);
    return header;
}

std::shared_ptr<ui::View> ShoppingViewController::makeHeaderView(ui::TableView&, int section)
{
    if (currentDataSourceType_ == HalfPriceList) {
        if (section == 2 * dayCount())
            return currentDataSource()->noMoreData ? endNoteView() : std::make_shared<ui::View>(ui::Rect{{0, 0}, {screenWidth(), 45}});
        return section % 2 == 0 ? halfPriceDayHeader(section / 2) : nullptr;
    }
    if (section == 0)
        return bannerHeaderView();
    if (section == 1) {
        auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {screenWidth(), 60}});
        holder->setBackgroundColor(ui::Color::clear());
        if (auto bar = SearchBarView::getSearchGoodsView())
            holder->addSubview(bar);
        return holder;
    }
    const int dayIndex = (section - 2) / 3;
    switch ((section - 2) % 3) {
    case 0: return dailyDayHeader(dayIndex);
    case 2: return tagLinkView(dayIndex);
    default: return nullptr;
    }
}

// Headers -----------------------------------------------------------------------------------------------

QString ShoppingViewController::dayOfMonth(const QString& calendarText)
{
    return calendarText.mid(3, 2);
}

QString ShoppingViewController::shortDayText(const QString& text)
{
    constexpr int kLimit = 20;
    if (text.size() <= kLimit)
        return text;
    int cut = kLimit;
    // A character of two units is kept whole or left out whole.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

QString ShoppingViewController::tagInLinkText(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral("#(.+?)#"));
    const QRegularExpressionMatch match = tag.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

std::shared_ptr<ui::View> ShoppingViewController::dailyDayHeader(int dayIndex)
{
    const double W = screenWidth();
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 40}});
    header->setBackgroundColor(ui::Color::white(250 / 255.0));
    const auto days = dailyDays();
    if (dayIndex < 0 || dayIndex >= days.size())
        return header;
    const auto day = days.at(dayIndex);

    auto corner = std::make_shared<TriangleView>(ui::Rect{{0, 0}, {20, 20}});
    corner->setType(2);
    corner->setTriangleColor(kHeaderTeal);
    header->addSubview(corner);
    auto top = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, hairline()}});
    top->setBackgroundColor(kHeaderTeal);
    header->addSubview(top);
    if (dayIndex > 0) {
        auto line = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 0.5}});
        line->setBackgroundColor(kHeaderBlue);
        header->addSubview(line);
    }

    // Day of month, month, weekday; the publish time in the middle.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(day->timestamp);
    auto dayLabel = plainLabel(dayOfMonth(CommonUtils::calenderStringFromDateInterval(day->timestamp)), 15, kHeaderBlue);
    dayLabel->setOrigin({22, 10});
    header->addSubview(dayLabel);
    auto monthLabel = plainLabel(QStringLiteral("/%1月").arg(when.date().month()), 10, kHeaderBlue);
    monthLabel->setOrigin({dayLabel->right() + 1, dayLabel->bottom() - monthLabel->height() - 1});
    header->addSubview(monthLabel);
    auto weekLabel = plainLabel(CommonUtils::getWeekWithDateInterval(day->timestamp), 10, kHeaderBlue);
    weekLabel->setOrigin({monthLabel->right() + 4, monthLabel->top()});
    header->addSubview(weekLabel);
    auto timeLabel = plainLabel(QStringLiteral("%1发布").arg(CommonUtils::dateHHMMStringFromDateInterval(day->timestamp)), 15, kHeaderBlue);
    timeLabel->setCenter({W / 2, dayLabel->center().y});
    header->addSubview(timeLabel);

    double y = 40;
    if (!day->dailyDescription.isEmpty()) {
        auto text = std::make_shared<ui::Label>(ui::Rect{{22, 40}, {W - 44, 20}});
        text->setText(shortDayText(day->dailyDescription));
        text->setFont(ui::Font::systemFont(14));
        text->setTextColor(ui::Color::white(0.6));
        text->setBackgroundColor(ui::Color::clear());
        header->addSubview(text);
        y = 70;
    }
    if (day->bannerData && !day->bannerData->imageUrl.isEmpty()) {
        const double h = W * day->bannerData->imageHeight / day->bannerData->imageWidth;
        auto banner = std::make_shared<QOVAImageView>(ui::Rect{{0, y}, {W, h}});
        banner->setContentMode(ui::ContentMode::ScaleAspectFill);
        banner->setClipsToBounds(true);
        banner->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(day->bannerData->imageUrl));
        banner->setTag(dayIndex);
        banner->setUserInteractionEnabled(true);
        std::weak_ptr<ShoppingViewController> weak = self();
        banner->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
            auto screen = weak.lock();
            auto picture = tap.view();
            if (screen && picture)
                screen->groupBannerTapped(picture->tag());
        }));
        header->addSubview(banner);
        y += int(h) + 10;
    }
    header->setHeight(y);
    return header;
}

std::shared_ptr<ui::View> ShoppingViewController::tagLinkView(int dayIndex)
{
    const double W = screenWidth();
    const auto days = dailyDays();
    const auto day = dayIndex >= 0 && dayIndex < days.size() ? days.at(dayIndex) : nullptr;
    auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, day && !day->dailyTag.isEmpty() ? 40.0 : 0.0}});
    holder->setBackgroundColor(ui::Color::clear());
    if (!day || day->dailyTag.isEmpty())
        return holder;
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{W - 8 - 8, (40 - 13) / 2.0}, {8, 13}});
    arrow->setImage(ui::Image::named(QStringLiteral("blueArrow@2x.png")));
    holder->addSubview(arrow);
    const QString text = QStringLiteral("更多#%1#").arg(day->dailyTag);
    const double width = 14.0 * text.size();
    auto label = std::make_shared<ui::Label>(ui::Rect{{arrow->left() - 5 - width, 0}, {width, 40}});
    label->setText(text);
    label->setFont(ui::Font::systemFont(14));
    label->setTextColor(kHeaderBlue);
    label->setTextAlignment(ui::TextAlignment::Right);
    label->setBackgroundColor(ui::Color::clear());
    label->setUserInteractionEnabled(true);
    std::weak_ptr<ShoppingViewController> weak = self();
    std::weak_ptr<ui::Label> weakLabel = label;
    label->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, weakLabel](ui::GestureRecognizer&) {
        auto screen = weak.lock();
        auto l = weakLabel.lock();
        if (screen && l)
            screen->tagTapedAction(l->text());
    }));
    holder->addSubview(label);
    return holder;
}

std::shared_ptr<ui::View> ShoppingViewController::halfPriceDayHeader(int dayIndex)
{
    const double W = screenWidth();
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 45}});
    header->setBackgroundColor(ui::Color::clear());
    const auto days = halfPriceDays();
    if (dayIndex < 0 || dayIndex >= days.size() || days.at(dayIndex)->timestamp == 0)
        return header;
    const auto day = days.at(dayIndex);
    QString text = CommonUtils::calenderHalfPriceStringFromDateInterval(int(day->timestamp));
    if (!day->groupTitle.isEmpty())
        text = QStringLiteral("%1  %2").arg(text, day->groupTitle);
    const QString html = QStringLiteral("<p style='font-size:15pt;color:rgb(35, 210, 231)'><span style='font-size:11pt'>%1</span>%2</p>")
                             .arg(text.left(2).toHtmlEscaped(), text.mid(2).toHtmlEscaped());
    auto label = std::make_shared<ui::Label>();
    label->setStyledText(ui::StyledText(html));
    label->setBackgroundColor(ui::Color::clear());
    const ui::Size size = label->sizeThatFits({W, 45});
    label->setFrame({{(W - size.width) / 2, (45 - size.height) / 2}, size});
    header->addSubview(label);
    const ui::Image line = ui::Image::named(QStringLiteral("lineWithDot.png"));
    auto leftLine = std::make_shared<ui::ImageView>(ui::Rect{{0, 22}, {std::max(0.0, label->left() - 10), 1}});
    leftLine->setImage(line);
    leftLine->setContentMode(ui::ContentMode::ScaleToFill);
    leftLine->setTransform(ui::Transform::rotation(M_PI));
    header->addSubview(leftLine);
    auto rightLine = std::make_shared<ui::ImageView>(ui::Rect{{label->right() + 10, 22}, {std::max(0.0, W - label->right() - 10), 1}});
    rightLine->setImage(line);
    rightLine->setContentMode(ui::ContentMode::ScaleToFill);
    header->addSubview(rightLine);
    return header;
}

std::shared_ptr<ui::View> ShoppingViewController::endNoteView()
{
    const double W = screenWidth();
    auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 30}});
    holder->setBackgroundColor(ui::Color::clear());
    auto label = plainLabel(kEndNote, 10, ui::Color::white(0.2));
    label->setCenter({W / 2, 15});
    holder->addSubview(label);
    const ui::Image shadow = ui::Image::named(QStringLiteral("shadowLine@2x.png"));
    auto leftLine = std::make_shared<ui::ImageView>(ui::Rect{{label->left() - 40, 15}, {30, 1}});
    leftLine->setImage(shadow);
    holder->addSubview(leftLine);
    auto rightLine = std::make_shared<ui::ImageView>(ui::Rect{{label->right() + 10, 15}, {30, 1}});
    rightLine->setImage(shadow);
    holder->addSubview(rightLine);
    return holder;
}

// Banner ---------------------------------------------------------------------------------------------------

std::shared_ptr<ui::View> ShoppingViewController::bannerHeaderView()
{
    if (headerViewInNew)
        return headerViewInNew;
    const double W = screenWidth();
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 0}});
    header->setBackgroundColor(ui::Color::clear());
    if (currentDataSourceType_ == DailyList && advData && !advData->advImage.isEmpty()) {
        auto picture = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {W, 70}});
        picture->setBackgroundColor(ui::Color::white());
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->layer().setShadowOffset({0, 2});
        picture->layer().setShadowRadius(1);
        picture->layer().setShadowOpacity(0.6);
        picture->layer().setShadowColor(ui::Color::rgb255(20, 19, 19, 0.34));
        picture->setWebImageWithURL(CommonUtils::thumbnailUrlString(advData->advImage, 640));
        header->addSubview(picture);
        // Ten points in from the right edge on every width, clear of the
        // banner's text in its middle.
        auto close = std::make_shared<ui::Button>(ui::Rect{{W - 40, 20}, {30, 30}});
        close->setImage(ui::Image::named(QStringLiteral("advClose.png")), ui::ControlStates::Normal);
        std::weak_ptr<ShoppingViewController> weak = self();
        close->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto screen = weak.lock())
                screen->closeAdv();
        });
        header->addSubview(close);
        auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto screen = weak.lock())
                screen->headerBannerTap();
        });
        tap->setCancelsTouchesInView(false);
        tap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
        header->addGestureRecognizer(tap);
        header->setHeight(72);
    }
    headerViewInNew = header;
    return header;
}

void ShoppingViewController::applyBannerRule()
{
    if (!advData) {
        requestAdvData();
        return;
    }
    const qint64 updated = base::UserDefaults::standard().integerForKey(kBannerUpdatedKey);
    if (double(updated + qint64(kBannerRefreshInterval)) < base::now())
        requestAdvData();
    else
        getAdvSuccess(advData);
}

void ShoppingViewController::requestAdvData()
{
    std::weak_ptr<ShoppingViewController> weak = self();
    QOVADotNetAPIManager::getAdvertisementInShoppingWithBlock(
        [weak](const QList<std::shared_ptr<QOVAExpressData>>& ads, const DotNetError& error) {
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            auto& defaults = base::UserDefaults::standard();
            defaults.setInteger(kBannerUpdatedKey, qint64(base::now()));
            defaults.synchronize();
            auto screen = weak.lock();
            if (!screen || ads.isEmpty() || !ads.first())
                return;
            const auto ad = ads.first();
            if (ad->advImage.isEmpty() || ad->advCreateTime == defaults.integerForKey(kClosedAdvKey))
                return;
            screen->advData = ad;
            screen->getAdvSuccess(ad);
        });
}

void ShoppingViewController::getAdvSuccess(const std::shared_ptr<QOVAExpressData>& ad)
{
    if (!ad || ad->advImage.isEmpty())
        return;
    headerViewInNew.reset();
    if (auto table = tableView.lock())
        reloadTable(*table);
}

void ShoppingViewController::headerBannerTap()
{
    if (!advData || advData->advLink.isEmpty())
        return;
    const auto ad = advData;
    screens::directory().appShell.openAppLink(ad->advLink, false, false);
    QOVADotNetAPIManager::clickOnAdvertisementWithId(ad->mediaId, 2);
    if (ad->shouldCloseWhenTapped)
        closeAdv();
}

void ShoppingViewController::closeAdv()
{
    if (advData) {
        auto& defaults = base::UserDefaults::standard();
        defaults.setInteger(kClosedAdvKey, advData->advCreateTime);
        defaults.synchronize();
    }
    advData.reset();
    headerViewInNew.reset();
    if (auto table = tableView.lock())
        reloadTable(*table);
}

void ShoppingViewController::groupBannerTapped(int dayIndex)
{
    const auto days = dailyDays();
    if (dayIndex < 0 || dayIndex >= days.size())
        return;
    const auto day = days.at(dayIndex);
    if (day->bannerData)
        screens::directory().appShell.openAppLink(day->bannerData->link, false, false);
    QOVADotNetAPIManager::clickStatisticsWithType(115, day->timestamp, 0, {});
}

void ShoppingViewController::tagTapedAction(const QString& linkText)
{
    const QString tag = tagInLinkText(linkText);
    if (tag.isEmpty())
        return;
    if (auto list = screens::directory().goods.shoppingList(QVariantMap(), tag, QString(), false)) {
        list->hidesBottomBarWhenPushed = true;
        pushViewController(list, true);
    }
}

void ShoppingViewController::updateRushTip()
{
    if (!grouponTip)
        return;
    const auto* global = QOVAGlobalInstance::sharedInstance();
    const qint64 now = qint64(base::now());
    const qint64 entered = base::UserDefaults::standard().integerForKey(kTipEnteredKey);
    const bool inWindow = global->rushTipStartTime < now && now < global->rushTipEndTime;
    const bool notEnteredInWindow = entered <= global->rushTipStartTime || entered >= global->rushTipEndTime;
    grouponTip->setHidden(!(inWindow && notEnteredInWindow));
}

bool ShoppingViewController::implements(ui::GestureRecognizerDelegate::Op op) const
{
    using Op = ui::GestureRecognizerDelegate::Op;
    return op == Op::ShouldReceiveTouch || op == Op::ShouldRecognizeSimultaneously;
}

bool ShoppingViewController::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch)
{
    auto view = touch.view();
    return !(std::dynamic_pointer_cast<ui::Button>(view) || std::dynamic_pointer_cast<ui::Label>(view));
}

bool ShoppingViewController::shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer& other)
{
    if (other.state() == ui::GestureState::Began)
        return true;
    return recognizerR && recognizerL && recognizerR->state() != ui::GestureState::Possible &&
           recognizerL->state() != ui::GestureState::Possible;
}
