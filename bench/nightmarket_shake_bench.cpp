// The night market and the shake lottery, one frame at a time at scale 2
// (layout pass and off-screen paint): a night market of 1,000 items (two
// goods groups of 400 whose items count down to their own windows, an
// outfit group of 200) scrolled while its countdowns tick, and the shake
// lottery running its animations (four tufts filling with water, the
// figure's rock, the flipping light, the ticker's changes) frame by frame at
// 60 frames a second. Reports median and worst; the goal is under 4 ms a
// frame.
//
//   build/app/bench/qova_bench_nightmarket_shake

#include "promotions/nightmarket/NightmarketViewController.h"
#include "promotions/shake/ShakeDecorations.h"
#include "promotions/shake/ShakeShakeViewController.h"

#include "api/QOVADotNetClient.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/net/scripted_transport.h"
#include "platform/views/window.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/TouchAbleTableView.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kStep = 24;        // points per frame
constexpr double kTickPerFrame = 0.5; // seconds of the countdowns per scrolled frame
constexpr double kFrame = 1.0 / 60;

// Requests go nowhere: the screens show what the benchmark gives them.
void quietService()
{
    auto transport = std::make_shared<net::ScriptedTransport>();
    transport->setHolding(true);
    QOVADotNetClient::sharedClient()->setTransport(transport);
}

std::shared_ptr<NightmarketGroupDataSource> group(int index, int type, int count)
{
    auto g = std::make_shared<NightmarketGroupDataSource>(QVariantMap{
        {"title", QStringLiteral("第%1场").arg(index + 1)}, {"type", type}, {"count", count},
        {"startTimeLeft", -600}, {"endTimeLeft", 7200}, {"description", QStringLiteral("今晚精选，限时抢购")}});
    QList<base::ObjectPtr> items;
    for (int i = 0; i < count; ++i) {
        const int id = 1000 * index + i;
        if (type == 1) {
            items << std::make_shared<QOVASuitData>(QVariantMap{
                {"suitId", id}, {"userId", 9}, {"image", QStringLiteral("http://127.0.0.1:1/img/suit/%1.jpg").arg(id)},
                {"width", 600}, {"height", 800}, {"price", 199}, {"originalPrice", 299}, {"username", QStringLiteral("小鹿")}});
        } else {
            QVariantMap goods{{"goodsId", id}, {"userId", 9}, {"name", QStringLiteral("法式碎花连衣裙 %1").arg(i)},
                              {"image", QStringLiteral("http://127.0.0.1:1/img/goods/%1.jpg").arg(id)},
                              {"price", 85 + i % 40}, {"originalPrice", 100 + i % 40}, {"width", 400}, {"height", 400}};
            // Own windows: over, not yet (counting down), on sale (counting down).
            if (i % 4 == 1)
                goods.insert("timeLimitDiscount", QVariantMap{{"startTimeLeft", -3600}, {"endTimeLeft", -60}, {"price", 79}});
            else if (i % 4 == 2)
                goods.insert("timeLimitDiscount", QVariantMap{{"startTimeLeft", 600 + i}, {"endTimeLeft", 7200}, {"price", 79}});
            else if (i % 4 == 3)
                goods.insert("timeLimitDiscount", QVariantMap{{"startTimeLeft", -60}, {"endTimeLeft", 3600 + i}, {"price", 79}});
            items << std::make_shared<QOVAGoodsData>(goods);
        }
    }
    g->addArrayData(items);
    g->page = g->maxPageCount;
    g->noMoreData = true;
    return g;
}

void BM_ScrollNightMarketOf1000ItemsWhileCounting(benchmark::State& state)
{
    base::RunLoop::main().setClock(std::make_shared<base::ManualClock>());
    quietService();
    auto screen = std::make_shared<NightmarketViewController>();
    screen->setNightMarketId(12);
    auto market = std::make_shared<NightmarketData>(QVariantMap{
        {"subject", QStringLiteral("周五夜市")}, {"description", QStringLiteral("每晚八点开场，精选好物限时抢")},
        {"image", "http://127.0.0.1:1/img/banner/1.jpg"}, {"width", 750}, {"height", 300}, {"groupCount", 3},
        {"startTimeLeft", -600}, {"endTimeLeft", 7200}});
    // Every group is in: nothing more is asked.
    market->groupArray << group(0, 2, 400) << group(1, 2, 400) << group(2, 1, 200);
    screen->nightmarketData = market;
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto list = screen->tableView.lock();
    list->setHidden(false);
    list->setShowBackToTopButton(false);
    list->reloadData();
    window->layoutIfNeeded();

    benchframes::FramePainter painter(*window);
    const double end = std::max(0.0, list->contentSize().height - list->height());
    benchframes::measureFrames(
        state, [&] { return int(end / kStep); },
        [&](int i) {
            list->setContentOffset({0, i * kStep});
            base::RunLoop::main().advanceWithoutWaiting(kTickPerFrame);
        },
        [&] { painter.draw(); });
    state.counters["tick_users"] = QOVAGlobalInstance::sharedInstance()->timerCount();
    state.SetLabel("1,000 items, countdowns ticking, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollNightMarketOf1000ItemsWhileCounting)->Unit(benchmark::kMillisecond);

void BM_ShakeScreenAnimating(benchmark::State& state)
{
    base::RunLoop::main().setClock(std::make_shared<base::ManualClock>());
    quietService();
    ShakeShakeData day;
    day.count = 3;
    day.isShare = false;
    day.recentAwardInfo = {QStringLiteral("小鹿 摇到了 南风小筑 20元优惠券"), QStringLiteral("阿花 摇到了 今日免单大奖"),
                           QStringLiteral("米粒 摇到了 棉麻时光 满199减30"), QStringLiteral("云朵 摇到了 10元优惠券")};
    QOVALocalDataManager::saveShakeShakeDataToLocal(day);
    auto screen = std::make_shared<ShakeShakeViewController>();
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    screen->startAllAnimations();
    window->layoutIfNeeded();

    benchframes::FramePainter painter(*window);
    constexpr int kFrames = 6 * 60; // two ticker changes, the tufts filled in the first 2.2 s
    benchframes::measureFrames(
        state, [] { return kFrames; },
        [&](int i) {
            if (i == 0) {
                // All four tufts fill again from empty.
                auto tufts = screen->grassGroupView.lock();
                tufts->updateBloodWithCount(0, false);
                tufts->updateBloodWithCount(4, true);
                return;
            }
            base::RunLoop::main().advanceWithoutWaiting(kFrame);
        },
        [&] { painter.draw(); });
    screen->stopAllAnimations();
    state.SetLabel("four waves, rock, light and ticker, 375 x 667 at scale 2, 60 frames a second");
}
BENCHMARK(BM_ShakeScreenAnimating)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
