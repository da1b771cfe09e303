// The personal pages at work, one frame at a time (offset moved, layout
// pass, painted off-screen at scale 2): a followed list of 2,000 people, a
// user's page of 2,000 outfits, the liked goods grid of 2,000 goods, and the
// shopkeeper page's goods tab (2,000 goods, every list kept in step with the
// header) and broadcast tab (2,000 posts).
// Reports median and worst; the goal is under 4 ms a frame.
//
//   build/test/bench/qova_bench_profile

#include "profile/DiaryViewController.h"
#include "profile/FollowedOrFansListViewController.h"
#include "profile/MyCollectViewController.h"
#include "profile/ShopkeeperProfileViewController.h"

#include "api/QOVADotNetClient.h"
#include "core/QOVAChatData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/net/scripted_transport.h"
#include "platform/views/window.h"
#include "ui/TouchAbleCollectionView.h"
#include "ui/TouchAbleTableView.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

namespace {

// Distance the list's offset moves between two measured frames.
constexpr double kStep = 24; // points per frame
// Row count for every benchmark in this file: people, outfits, goods or posts.
constexpr int kRows = 2000;

// Requests go nowhere: the screens show what the benchmark gives them. Time
// moves only when a benchmark moves it.
void quietService()
{
    // A manual clock on the main run loop, so timers fire only when advance is called, as scroll
    // does once before measuring.
    base::RunLoop::main().setClock(std::make_shared<base::ManualClock>());
    auto transport = std::make_shared<net::ScriptedTransport>();
    // A holding transport keeps every request unanswered, so no response can replace the rows the
    // benchmark filled in.
    transport->setHolding(true);
    QOVADotNetClient::sharedClient()->setTransport(transport);
    // The signed-in user is 77, which differs from the ids 301 and 801 the pages below are opened
    // for.
    auto me = std::make_shared<QOVAUserData>();
    me->userId = 77;
    QOVAGlobalInstance::sharedInstance()->setUserData(me);
}

// Makes the screen the root of a 375 x 667 key window. It runs one layout pass before returning,
// so that first pass falls outside the measured frames.
template <class Screen>
std::shared_ptr<ui::Window> windowWith(const std::shared_ptr<Screen>& screen)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    return window;
}

// Scrolls `list` once what the screen started on showing (a tab sliding in)
// has ended, `step` points a frame.
void scroll(benchmark::State& state, ui::Window& window, ui::ScrollView& list, double step = kStep)
{
    // Moves the manual clock on by 1 before the first frame. The FramePainter is then made and one
    // more layout pass runs, all outside the measured loop.
    base::RunLoop::main().advance(1);
    benchframes::FramePainter painter(window);
    window.layoutIfNeeded();
    // Largest offset the list can reach. Example: 50,000 points of content in a 667-point list
    // gives 49,333, and int(49,333 / 24) = 2,055 frames. Content shorter than the list clamps to 0
    // and measures no frames.
    const double end = std::max(0.0, list.contentSize().height - list.height());
    // measureFrames takes three callbacks: one gives the frame count, one moves to frame i (offset
    // i * step, so a 23.37 step lands on a new fraction each frame), and one paints.
    benchframes::measureFrames(
        state, [&] { return int(end / step); }, [&](int i) { list.setContentOffset({0, i * step}); },
        [&] { painter.draw(); });
}

// Outfit i: heights cycle through 800, 840, 880, 920 and 960 by i % 5, and user ids through 300 to
// 306 by i % 7.
std::shared_ptr<QOVASuitData> outfit(int i)
{
    return std::make_shared<QOVASuitData>(QVariantMap{
        {"suitId", 10000 + i}, {"userId", 300 + i % 7}, {"image", QStringLiteral("http://127.0.0.1:1/img/suit/%1.jpg").arg(i)},
        {"width", 600}, {"height", 800 + 40 * (i % 5)}, {"goodsCount", i % 3}, {"collectCount", 10 + i},
        {"username", QStringLiteral("晴然%1").arg(i)}, {"avatar", QStringLiteral("http://127.0.0.1:1/img/avatar/%1.jpg").arg(i % 9)}});
}

// Arg 0: 24 points a frame; arg 1: 23.37, as a fling moves, every frame at
// another fraction of a point.
void BM_ScrollFollowedListOf2000People(benchmark::State& state)
{
    quietService();
    auto list = std::make_shared<FollowedOrFansListViewController>();
    list->listType = 0;
    list->userId = 301;
    list->userNickname = QStringLiteral("夏萌酱");
    // Marked as requested before the window shows the screen; the 2,000 people are then added
    // directly to userListArray, each with id 5000 + i as the second argument.
    list->paging().holder()->isRequested = true;
    for (int i = 0; i < kRows; ++i)
        list->userListArray << std::make_shared<QOVAFansData>(
            QVariantMap{{"username", QStringLiteral("林夏%1").arg(i)}, {"suitCount", i % 40}, {"followCount", 12},
                        {"fansCount", 3400 + i}, {"avatar", QStringLiteral("http://127.0.0.1:1/img/avatar/%1.jpg").arg(i % 9)}},
            5000 + i);
    auto window = windowWith(list);
    // The table is reloaded after the window's first layout, so cells are made for the table's
    // laid-out size.
    list->tableView()->reloadData();
    list->tableView()->setShowBackToTopButton(false);
    // state.range(0) is the Arg given at registration: 0 or 1.
    const bool fling = state.range(0) == 1;
    scroll(state, *window, *list->tableView(), fling ? 23.37 : kStep);
    state.SetLabel(fling ? "2,000 people, 375 x 667 at scale 2, 23.37 points a frame"
                         : "2,000 people, 375 x 667 at scale 2, 24 points a frame");
}
// Registered twice, so each step size is reported as its own run.
BENCHMARK(BM_ScrollFollowedListOf2000People)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ScrollUserPageOf2000Outfits(benchmark::State& state)
{
    quietService();
    auto page = std::make_shared<DiaryViewController>(301);
    auto user = std::make_shared<QOVAUserData>();
    user->userId = 301;
    user->userNickname = QStringLiteral("夏萌酱");
    // suitCount matches the 2,000 outfits appended below.
    user->suitCount = kRows;
    user->goodCount = 52000;
    page->userData = user;
    page->dataSource->isRequested = true;
    page->dataSource->isLoading = true; // nothing more is asked
    for (int i = 0; i < kRows; ++i)
        page->dataSource->mutableListArray().append(outfit(i));
    auto window = windowWith(page);
    // Reload with the header marked as changed, so the header is measured together with the 2,000
    // cells.
    page->reloadCollectionViewWithHeaderChanged(true);
    page->collectionView()->setShowBackToTopButton(false);
    scroll(state, *window, *page->collectionView());
    state.SetLabel("2,000 outfits, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollUserPageOf2000Outfits)->Unit(benchmark::kMillisecond);

void BM_ScrollLikedGoodsOf2000(benchmark::State& state)
{
    quietService();
    auto collect = std::make_shared<MyCollectViewController>();
    // Switch type 1 selects the goods list. Its holder is cleared first, so it holds only the
    // 2,000 goods appended here.
    collect->currentSwitchType = 1;
    auto goods = collect->goodsDataSource;
    goods->mutableListArray().clear();
    goods->isRequested = true;
    goods->isLoading = true;
    goods->lastRefreshTime = base::now();
    for (int i = 0; i < kRows; ++i)
        goods->mutableListArray().append(std::make_shared<QOVAGoodsInfoData>(QVariantMap{
            {"goodsId", 20000 + i}, {"title", QStringLiteral("驼色双面羊毛长款大衣 %1").arg(i)},
            {"image", QStringLiteral("http://127.0.0.1:1/img/goods/%1.jpg").arg(i)}, {"width", 400}, {"height", 500 + 20 * (i % 4)},
            {"price", 699}}));
    auto window = windowWith(collect);
    collect->collectionView()->reloadData();
    collect->collectionView()->setShowBackToTopButton(false);
    scroll(state, *window, *collect->collectionView());
    state.SetLabel("2,000 goods, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollLikedGoodsOf2000)->Unit(benchmark::kMillisecond);

// Shared set-up for both shopkeeper tabs: a user of type 16 whose owner info has canBroadcast = 1
// and goodPercent = 98.
std::shared_ptr<ShopkeeperProfileViewController> shopkeeperPage(int tab)
{
    auto page = std::make_shared<ShopkeeperProfileViewController>();
    page->setUserId(801);
    auto user = std::make_shared<QOVAUserData>();
    user->userId = 801;
    user->userType = 16;
    user->userNickname = QStringLiteral("阿紫家的小铺");
    user->ownerInfoData = std::make_shared<QOVAOwnerInfoData>();
    user->ownerInfoData->canBroadcast = 1;
    user->ownerInfoData->goodPercent = 98;
    // A kept profile: the view is built at once, as after a memory warning.
    page->userData = user;
    // The tab is chosen before windowWith shows the page, so the page first appears on that tab.
    page->currentSelectType = tab;
    return page;
}

void BM_ScrollShopkeeperGoodsTabOf2000(benchmark::State& state)
{
    quietService();
    auto page = shopkeeperPage(ShopkeeperProfileViewController::GoodsTab);
    auto goods = page->goodsDatasource;
    goods->isRequested = true;
    goods->isLoading = true; // nothing more is asked
    for (int i = 0; i < kRows; ++i)
        goods->mutableListArray().append(std::make_shared<QOVAGoodsInfoData>(QVariantMap{
            {"goodsId", 20000 + i}, {"title", QStringLiteral("驼色双面羊毛长款大衣 %1").arg(i)},
            {"image", QStringLiteral("http://127.0.0.1:1/img/goods/%1.jpg").arg(i)}, {"width", 400}, {"height", 500 + 20 * (i % 4)},
            {"price", 699}}));
    // The outfits holder is marked too, since its list moves with the header as the goods list
    // scrolls.
    page->suitDatasource->isRequested = true;
    page->suitDatasource->isLoading = true;
    auto window = windowWith(page);
    // The goods tab's list is scrolled as given, without a reloadData call.
    auto list = page->existingList(ShopkeeperProfileViewController::GoodsTab);
    scroll(state, *window, *list);
    state.SetLabel("2,000 goods under the header, every list moved, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollShopkeeperGoodsTabOf2000)->Unit(benchmark::kMillisecond);

void BM_ScrollShopkeeperBroadcastTabOf2000(benchmark::State& state)
{
    quietService();
    auto page = shopkeeperPage(ShopkeeperProfileViewController::BroadcastTab);
    auto source = page->broadcastSource();
    source->isRequested = true;
    source->isLoading = true;
    for (int i = 0; i < kRows; ++i)
        source->mutableListArray().append(std::make_shared<QOVABroadcastData>(QVariantMap{
            {"broadcastId", 9000 + i}, {"userId", 801}, {"username", QStringLiteral("阿紫家的小铺")},
            {"publishTime", 1773400000 + i}, {"title", QStringLiteral("春装上新 %1").arg(i)}, {"socialShowType", i % 3},
            {"categoryName", QStringLiteral("上新")},
            {"banner", QVariantMap{{"image", QStringLiteral("http://127.0.0.1:1/img/banner/%1.jpg").arg(i)}, {"width", 640}, {"height", 320}}}}));
    // Both other holders are marked requested and loading, so only the broadcast tab holds rows.
    page->suitDatasource->isRequested = true;
    page->suitDatasource->isLoading = true;
    page->goodsDatasource->isRequested = true;
    page->goodsDatasource->isLoading = true;
    auto window = windowWith(page);
    // The broadcast list is cast to a table view for reloadData; scroll itself needs only the
    // scroll view.
    auto table = std::dynamic_pointer_cast<ui::TableView>(page->existingList(ShopkeeperProfileViewController::BroadcastTab));
    table->reloadData();
    scroll(state, *window, *table);
    state.SetLabel("2,000 posts under the header, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollShopkeeperBroadcastTabOf2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
