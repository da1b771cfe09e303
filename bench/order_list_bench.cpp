// The order list at work: the "全部" tab scrolled through 200 orders of one
// to three goods lines (one or two shops, every status), one frame at a time
// (offset moved, layout pass, painted off-screen at scale 2). Reports median
// and worst; the goal is under 4 ms a frame.
//
//   build/app/bench/qova_bench_order_list

#include "orders/checkout/PaymentCell.h"
#include "orders/order/MyOrdersViewController.h"
#include "orders/order/OrderCell.h"

#include "core/QOVAOrderData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/run_loop.h"
#include "platform/base/paths.h"
#include "platform/host/renderer.h"
#include "platform/views/image.h"
#include "platform/views/window.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleTableView.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "bench/frame_stats.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kOrders = 200;
constexpr double kStep = 24; // points per frame

QVariantMap orderJson(int i)
{
    static const int statuses[] = {1, 2, 4, 8, 16, 32, 64, 128};
    const int lines = 1 + i % 3;
    const int shops = lines > 1 && i % 4 == 0 ? 2 : 1;
    QVariantMap groups;
    for (int s = 0; s < shops; ++s) {
        QVariantMap goods;
        for (int l = s; l < lines; l += shops)
            goods.insert(QString::number(goods.size()),
                         QVariantMap{{"goodsId", QString::number(5000 + i * 3 + l)}, {"name", QStringLiteral("法式复古碎花连衣裙 %1").arg(l)},
                                     {"count", 1 + l}, {"stock", 20}, {"color", "米白碎花"}, {"size", "M"}, {"price", 59 + l * 30}});
        groups.insert(QString::number(s), QVariantMap{{"userId", 70 + s}, {"username", QStringLiteral("小鹿的衣橱%1").arg(s)},
                                                      {"goodsList", goods}});
    }
    return QVariantMap{{"orderId", QStringLiteral("A%1").arg(i)}, {"status", statuses[i % 8]}, {"price", 159.5},
                       {"statusDescription", "请在23小时内付款"}, {"canComment", i % 3 != 0}, {"isAgent", i % 11 == 0},
                       {"groups", groups}};
}

void BM_ScrollOrderList200Orders(benchmark::State& state)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto screen = std::make_shared<MyOrdersViewController>();
    auto holder = screen->dataSourceArray.at(0);
    for (int i = 0; i < kOrders; ++i)
        holder->mutableListArray().append(std::make_shared<QOVAOrderData>(orderJson(i)));
    holder->isRequested = true;
    holder->noMoreData = true;
    holder->lastRefreshTime = base::now();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto list = screen->tableView.lock();
    list->setShowBackToTopButton(false);
    list->reloadData();

    std::vector<ui::Image> pictures;
    for (int i = 0; i < 8; ++i) {
        ui::ImageContext context({50, 50}, true, 2);
        context.painter().fillRect(QRectF(0, 0, 50, 50), QColor::fromHsv((i * 41) % 360, 90, 235));
        pictures.push_back(context.image());
    }
    auto fillPictures = [&] {
        int n = 0;
        for (const auto& view : list->visibleCells())
            if (auto cell = std::dynamic_pointer_cast<OrderCell>(view))
                for (const auto& goods : cell->goodsViews)
                    if (goods->goodsImageView->image().isNull())
                        goods->goodsImageView->setImage(pictures[size_t(n++) % pictures.size()]);
    };
    const host::Renderer renderer(2);
    QImage frame;
    window->layoutIfNeeded();
    const int frames = int((list->contentSize().height - list->height()) / kStep);
    std::vector<double> times, cpu;
    for (auto _ : state) {
        state.PauseTiming();
        list->setContentOffset({0, 0});
        window->layoutIfNeeded();
        fillPictures();
        renderer.renderInto(*window, frame);
        state.ResumeTiming();
        for (int i = 1; i <= frames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = benchframes::threadCpuMs();
            list->setContentOffset({0, i * kStep});
            window->layoutIfNeeded();
            fillPictures();
            renderer.renderInto(*window, frame);
            benchmark::DoNotOptimize(frame.constBits());
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            cpu.push_back(benchframes::threadCpuMs() - cpuStart);
        }
    }
    state.counters["frames"] = double(times.size());
    benchframes::reportSpread(state, "ms", times, true);
    benchframes::reportSpread(state, "cpu_ms", cpu);
    state.SetLabel("200 orders of 1 to 3 goods lines, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollOrderList200Orders)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir root;
    base::setDataRoot(root.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
