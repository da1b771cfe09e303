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
#include "platform/views/image.h"
#include "platform/views/window.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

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

    const auto shown = benchframes::tintedPictures(12, {150, 200});
    benchframes::FramePainter painter(*window);
    benchframes::scrollFrames(state, *list, kStep, [&] {
        painter.draw([&] {
            for (const auto& [index, view] : list->visibleViews())
                if (auto cell = std::dynamic_pointer_cast<GoodsCollectionCell>(view))
                    if (auto picture = cell->goodsImageView.lock(); picture && picture->image().isNull())
                        picture->setImage(shown[size_t(index) % shown.size()]);
        });
    });
    state.SetLabel("400 goods, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollTagList400Goods)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
