// The shopping tab's daily picks at work: 30 days of 10 goods each (day
// headers with texts and banners, tag links, rows of two goods cards)
// scrolled from top to end, one frame at a time (offset moved, layout pass,
// shown cards given their pictures, painted off-screen at scale 2). Reports
// median and worst; the goal is under 4 ms a frame.
//
//   build/app/bench/qova_bench_shopping_tab

#include "goods/shopping/ShoppingViewController.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAStyleDataSource.h"
#include "ui/TouchAbleTableView.h"

#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/host/renderer.h"
#include "platform/views/image.h"
#include "platform/views/window.h"

#include "bench/frame_stats.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kDays = 30;
constexpr int kGoodsPerDay = 10;
constexpr double kStep = 24; // points per frame

using benchframes::threadCpuMs;

std::shared_ptr<QOVADailyGoodsData> day(int index)
{
    QVariantMap goods;
    for (int i = 0; i < kGoodsPerDay; ++i) {
        const int id = 1000 + index * kGoodsPerDay + i;
        goods.insert(QString::number(i), QVariantMap{{"outerGoodsId", id}, {"name", QStringLiteral("秋冬新款羊毛呢大衣 %1").arg(id)},
                                                     {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(id)},
                                                     {"price", i % 3 ? 159.0 : 9.9}, {"collectCount", i * 7}, {"isCollected", i % 4 == 0}});
    }
    QVariantMap dict{{"timestamp", 1765500000 - index * 86400}, {"description", QStringLiteral("冬日暖阳，一件大衣就够了")},
                     {"tag", index % 2 ? QStringLiteral("大衣") : QString()}, {"goodsList", goods}};
    if (index % 3 == 0)
        dict.insert("banner", QVariantMap{{"image", "http://127.0.0.1:8080/img/banner/daily.jpg"}, {"width", 640}, {"height", 240}});
    return std::make_shared<QOVADailyGoodsData>(dict);
}

std::vector<ui::Image> pictures()
{
    std::vector<ui::Image> shown;
    for (int i = 0; i < 12; ++i) {
        ui::ImageContext context({150, 150}, true, 2);
        context.painter().fillRect(QRectF(0, 0, 150, 150), QColor::fromHsv((i * 29) % 360, 90, 235));
        shown.push_back(context.image());
    }
    return shown;
}

void BM_ScrollDailyPicks30Days(benchmark::State& state)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto screen = std::make_shared<ShoppingViewController>();
    // Loaded already: no request of its own.
    auto list = screen->dataSourceOfType(ShoppingViewController::DailyList);
    list->isRequested = true;
    list->lastRefreshTime = base::now();
    list->mutableListArray().clear();
    for (int i = 0; i < kDays; ++i)
        list->mutableListArray().append(day(i));
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto table = screen->tableView.lock();
    table->setShowBackToTopButton(false);
    table->reloadData();

    const auto shown = pictures();
    auto fillPictures = [&] {
        int n = 0;
        for (const auto& cell : table->visibleCells())
            if (auto row = std::dynamic_pointer_cast<DailyGoodsCell>(cell))
                for (const auto& card : {row->leftGoodsView, row->rightGoodsView})
                    if (card->imageView->image().isNull())
                        card->imageView->setImage(shown[size_t(n++) % shown.size()]);
    };
    const host::Renderer renderer(2);
    QImage frame;
    const int frames = int((table->contentSize().height - table->height()) / kStep);
    std::vector<double> times, cpu;
    for (auto _ : state) {
        state.PauseTiming();
        table->setContentOffset({0, 0});
        window->layoutIfNeeded();
        fillPictures();
        renderer.renderInto(*window, frame);
        state.ResumeTiming();
        for (int i = 1; i <= frames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuMs();
            table->setContentOffset({0, i * kStep});
            window->layoutIfNeeded();
            fillPictures();
            renderer.renderInto(*window, frame);
            benchmark::DoNotOptimize(frame.constBits());
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            cpu.push_back(threadCpuMs() - cpuStart);
        }
    }
    state.counters["frames"] = double(times.size());
    benchframes::reportSpread(state, "ms", times, true);
    benchframes::reportSpread(state, "cpu_ms", cpu);
    state.SetLabel("30 days x 10 goods, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollDailyPicks30Days)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir root; // the screen's caches and settings stay out of the user's own
    base::setDataRoot(root.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
