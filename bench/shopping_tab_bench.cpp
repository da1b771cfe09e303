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
#include "platform/views/image.h"
#include "platform/views/window.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kDays = 30;
constexpr int kGoodsPerDay = 10;
constexpr double kStep = 24; // points per frame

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

    const auto shown = benchframes::tintedPictures(12, {150, 150});
    benchframes::FramePainter painter(*window);
    benchframes::scrollFrames(state, *table, kStep, [&] {
        painter.draw([&] {
            int n = 0;
            for (const auto& cell : table->visibleCells())
                if (auto row = std::dynamic_pointer_cast<DailyGoodsCell>(cell))
                    for (const auto& card : {row->leftGoodsView, row->rightGoodsView})
                        if (card->imageView->image().isNull())
                            card->imageView->setImage(shown[size_t(n++) % shown.size()]);
        });
    });
    state.SetLabel("30 days x 10 goods, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollDailyPicks30Days)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
