// The goods lists at work: the goods of a tag scrolled through 400 goods in
// the shared goods cell (pictures of different proportions, price and like
// bar), one frame at a time (offset moved, layout pass, painted off-screen
// at scale 2). Reports median and worst; the goal is under 4 ms a frame.
//
//   build/app/bench/qova_bench_goods_lists

#include "goods/lists/GoodsCollectionCell.h"
#include "goods/lists/ShoppingListViewController.h"

#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/paths.h"
#include "platform/host/renderer.h"
#include "platform/views/image.h"
#include "platform/views/window.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kGoods = 400;
constexpr double kStep = 24; // points per frame

QList<std::shared_ptr<QOVAGoodsInfoData>> goods()
{
    QList<std::shared_ptr<QOVAGoodsInfoData>> list;
    for (int i = 0; i < kGoods; ++i) {
        auto g = std::make_shared<QOVAGoodsInfoData>(QVariantMap{
            {"outerGoodsId", 5000 + i}, {"name", QStringLiteral("法式方领泡泡袖上衣 %1").arg(i)},
            {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(5000 + i)},
            {"width", 600}, {"height", 600 + 50 * (i % 6)}, {"price", 59.9 + i % 200}, {"collectCount", i * 7 % 1000}});
        g->isCollected = i % 9 == 0;
        list << g;
    }
    return list;
}

std::vector<ui::Image> pictures()
{
    std::vector<ui::Image> shown;
    for (int i = 0; i < 12; ++i) {
        ui::ImageContext context({150, 200}, true, 2);
        context.painter().fillRect(QRectF(0, 0, 150, 200), QColor::fromHsv((i * 29) % 360, 90, 235));
        shown.push_back(context.image());
    }
    return shown;
}

void BM_ScrollTagList400Goods(benchmark::State& state)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto screen = std::make_shared<ShoppingListViewController>();
    screen->setSingleTag(QStringLiteral("衬衫"));
    screen->setTitleString(QStringLiteral("衬衫"));
    auto holder = screen->currentDataSource();
    for (const auto& g : goods())
        holder->mutableListArray().append(g);
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto list = screen->collectionView.lock();
    list->setShowBackToTopButton(false);
    list->setUserInteractionEnabled(true);
    list->reloadData();
    window->layoutIfNeeded();

    const auto shown = pictures();
    auto fillPictures = [&] {
        for (const auto& [index, view] : list->visibleViews())
            if (auto cell = std::dynamic_pointer_cast<GoodsCollectionCell>(view))
                if (auto picture = cell->goodsImageView.lock(); picture && picture->image().isNull())
                    picture->setImage(shown[size_t(index) % shown.size()]);
    };
    const host::Renderer renderer(2);
    QImage frame;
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
    state.SetLabel("400 goods, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollTagList400Goods)->Unit(benchmark::kMillisecond);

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
