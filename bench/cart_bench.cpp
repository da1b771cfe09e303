// The cart at work: 100 lines in five shops, 20 of them with a running
// limited-time discount counting down. Scroll: the list scrolled to its end
// one frame at a time (offset moved, layout pass, painted off-screen at
// scale 2). Tick: the shared one-second tick rewriting every visible
// countdown, then a frame painted. Reports median and worst; the goal is
// under 4 ms a frame.
//
//   build/app/bench/qova_bench_cart

#include "orders/cart/ShoppingCartViewController.h"

#include "core/QOVAOrderData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/clock.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/net/image_downloader.h"
#include "platform/net/scripted_transport.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"
#include "ui/TouchAbleTableView.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr double kStep = 24; // points per frame
constexpr int kShops = 5;
constexpr int kLinesPerShop = 20;

QList<base::ObjectPtr> hundredLines()
{
    QList<base::ObjectPtr> groups;
    int n = 0;
    for (int s = 0; s < kShops; ++s) {
        QVariantMap lines;
        for (int i = 0; i < kLinesPerShop; ++i, ++n) {
            QVariantMap line{{"goodsId", QString::number(8801 + n)}, {"skuId", 880000 + n}, {"name", QStringLiteral("碎花雪纺连衣裙 %1").arg(n)},
                             {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(8801 + n)},
                             {"color", "米白碎花"}, {"size", "M"}, {"price", 59.9 + n}, {"originalPrice", 99.9 + n},
                             {"count", 1 + n % 3}, {"stock", n % 17 == 0 ? 0 : 9}, {"isSoldOut", n % 23 == 0}};
            if (n % 5 == 0) // 20 running discounts
                line.insert("timeLimitDiscount", QVariantMap{{"startTimeLeft", -60}, {"endTimeLeft", 86400 + 600 * n}, {"price", 59.9 + n}});
            lines.insert(QString::number(i), line);
        }
        groups << std::make_shared<OrderGroupData>(QVariantMap{{"userId", 70 + s}, {"username", QStringLiteral("店铺%1").arg(s)},
                                                                {"goodsList", lines}});
    }
    return groups;
}

struct Bench {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    std::shared_ptr<ShoppingCartViewController> cart = std::make_shared<ShoppingCartViewController>();
    std::shared_ptr<ui::NavigationController> nav;
    benchframes::FramePainter painter{*window};
    Bench()
    {
        window->makeKeyAndVisible();
        cart->dataSource->mutableListArray() = hundredLines();
        cart->dataSource->isRequested = true;
        cart->dataSource->noMoreData = true;
        nav = std::make_shared<ui::NavigationController>(cart);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        base::RunLoop::main().advance(1);
        cart->allSelectButtonPressed();
    }
    void draw() { painter.draw(); }
};

void BM_ScrollCart100Lines(benchmark::State& state)
{
    Bench b;
    auto table = b.cart->tableView;
    benchframes::scrollFrames(
        state, *table, kStep, [&] { b.draw(); }, {},
        [](int i, double ms) {
            if (qEnvironmentVariableIsSet("QOVA_BENCH_SLOW") && ms > 4)
                std::fprintf(stderr, "slow frame %d: %.2f ms\n", i, ms);
        });
    state.SetLabel("100 lines, 5 shops, 20 countdowns, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollCart100Lines)->Unit(benchmark::kMillisecond);

void BM_CartTick(benchmark::State& state)
{
    Bench b;
    auto table = b.cart->tableView;
    std::vector<double> times;
    int position = 0;
    for (auto _ : state) {
        // A tick at each of several places in the list.
        state.PauseTiming();
        table->setContentOffset({0, double(position++ % 40) * 60});
        b.draw();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        base::NotificationCenter::defaultCenter().post(QStringLiteral("COUNTER_FIRE"));
        b.draw();
        times.push_back(benchframes::msSince(start));
    }
    benchframes::reportSpread(state, "ms", times);
    state.SetLabel("the shared tick over the visible countdowns, then one frame");
}
BENCHMARK(BM_CartTick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv, [] {
        base::RunLoop::main().setClock(std::make_shared<base::ManualClock>());
        // No picture host: every picture fails at once, so the frames measure
        // the cart itself.
        auto pictures = std::make_shared<net::ScriptedTransport>();
        pictures->setResponder([](const net::HttpRequest&) {
            return std::optional(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "no picture host"}));
        });
        net::ImageDownloader::setShared(std::make_shared<net::ImageDownloader>(pictures));
    });
}
