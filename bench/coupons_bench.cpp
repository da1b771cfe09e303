// Coupons at work, one frame at a time at scale 2 (layout pass and off-screen
// paint): the unused tab of my coupons scrolled through 2,000 tickets, and a
// claim row of 20 buttons counting down to their claim start, ticked once a
// second. Reports median and worst; the goal is under 4 ms a frame.
//
//   build/app/bench/qova_bench_coupons

#include "promotions/coupons/CouponGetListView.h"
#include "promotions/coupons/CouponListViewController.h"

#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/views/window.h"
#include "ui/TouchAbleTableView.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The unused tab is filled with this many tickets.
constexpr int kCoupons = 2000;
// The claim row holds this many buttons, each counting down.
constexpr int kCounting = 20;
constexpr double kStep = 24; // points per frame

// Builds one coupon from its index. reachPrice is 0 when i is even, and every seventh coupon is
// about to expire. Two coupons in three carry a shop. For example, i = 5 gives price 10,
// reachPrice 104, and the shop at index 2 with userId 106.
QVariantMap couponJson(int i)
{
    static const QStringList shops{QStringLiteral("小鹿的衣橱"), QStringLiteral("南风小筑"), QStringLiteral("棉麻时光")};
    QVariantMap c{{"couponId", 9000 + i}, {"definitionId", 9000 + i}, {"price", 5 + i % 50}, {"reachPrice", i % 2 ? 99 + i % 300 : 0},
                  {"startTime", 1796000000}, {"endTime", 1801000000}, {"willExpired", i % 7 == 0}, {"status", 1}};
    if (i % 3)
        c.insert("user", QVariantMap{{"userId", 101 + i % 40}, {"username", shops.at(i % 3)}, {"userType", 16}});
    return c;
}

void BM_ScrollUnusedCoupons(benchmark::State& state)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto screen = std::make_shared<CouponListViewController>();
    // The first data source is the one the list shows first.
    auto holder = screen->dataSourceArray.at(0);
    for (int i = 0; i < kCoupons; ++i)
        holder->mutableListArray().append(std::make_shared<QOVACouponsData>(couponJson(i)));
    // These three flags mark the source as loaded, complete and just refreshed, so the screen has
    // no reason to ask for more data.
    holder->isRequested = true;
    holder->noMoreData = true;
    holder->lastRefreshTime = base::now();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto list = screen->tableView.lock();
    list->setShowBackToTopButton(false);
    list->reloadData();

    benchframes::FramePainter painter(*window);
    window->layoutIfNeeded();
    benchframes::scrollFrames(state, *list, kStep, [&] { painter.draw(); });
    state.SetLabel("2,000 unused coupons, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollUnusedCoupons)->Unit(benchmark::kMillisecond);

void BM_TickCountingClaimRow(benchmark::State& state)
{
    // A manual clock drives the main run loop, so countdowns move only when the benchmark advances
    // time.
    auto clock = std::make_shared<base::ManualClock>();
    base::RunLoop::main().setClock(clock);
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    window->makeKeyAndVisible();
    auto row = std::make_shared<CouponGetListView>(ui::Rect{{0, 0}, {375, 0}});
    window->addSubview(row);
    auto layOut = [&] {
        QList<std::shared_ptr<QOVACouponsData>> coupons;
        for (int i = 0; i < kCounting; ++i) {
            QVariantMap c = couponJson(i);
            // Button i starts its claim 3600 + 60 * i seconds ahead, from 3600 up to 4740 for i =
            // 19. captureTime is the same moment as an absolute time, taken from the floored
            // current time.
            c["captureTimeLeft"] = 3600 + 60 * i;
            c["captureTime"] = int(std::floor(base::now())) + 3600 + 60 * i;
            coupons << std::make_shared<QOVACouponsData>(c);
        }
        row->layOutWithCouponList(coupons);
    };
    layOut();
    benchframes::FramePainter painter(*window);
    window->layoutIfNeeded();
    // The run is 120 frames. Frame 0 lays the row out afresh, so its time includes building all 20
    // buttons. Every later frame advances the clock by one second and paints.
    benchframes::measureFrames(
        state, [] { return 120; },
        [&](int i) {
            if (i == 0) {
                layOut();
                return;
            }
            base::RunLoop::main().advanceWithoutWaiting(1);
        },
        [&] { painter.draw(); });
    // This counter records how many users of the shared timer remain after the run.
    state.counters["tick_users"] = QOVAGlobalInstance::sharedInstance()->timerCount();
    state.SetLabel("20 claim buttons counting down, one tick a frame, 375 x 667 at scale 2");
}
BENCHMARK(BM_TickCountingClaimRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
