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
#include "platform/views/image.h"
#include "platform/views/window.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleTableView.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

namespace {

// Number of orders appended to the list's first holder; with the three-line cycle in orderJson
// this gives 67 one-line, 67 two-line and 66 three-line orders.
constexpr int kOrders = 200;
constexpr double kStep = 24; // points per frame

// Builds order i as the map the order data is made from: lines = 1 + i % 3, and a second shop only
// when an order of two or more lines has i % 4 == 0. Example: i = 4 gives 2 lines in 2 shops, i =
// 8 gives 3 lines in 2 shops, and i = 0 gives 1 line in 1 shop.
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
    // The status cycles through the eight values by i % 8. canComment is false on every third
    // order, and isAgent is true on orders 0, 11, 22 and so on.
    return QVariantMap{{"orderId", QStringLiteral("A%1").arg(i)}, {"status", statuses[i % 8]}, {"price", 159.5},
                       {"statusDescription", "请在23小时内付款"}, {"canComment", i % 3 != 0}, {"isAgent", i % 11 == 0},
                       {"groups", groups}};
}

void BM_ScrollOrderList200Orders(benchmark::State& state)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto screen = std::make_shared<MyOrdersViewController>();
    // The orders go straight into the first holder of the screen's dataSourceArray, not through
    // any request.
    auto holder = screen->dataSourceArray.at(0);
    for (int i = 0; i < kOrders; ++i)
        holder->mutableListArray().append(std::make_shared<QOVAOrderData>(orderJson(i)));
    // These three flags are set before setRootViewController, so they already hold when the screen
    // is first put in the window.
    holder->isRequested = true;
    holder->noMoreData = true;
    holder->lastRefreshTime = base::now();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto list = screen->tableView.lock();
    list->setShowBackToTopButton(false);
    list->reloadData();

    // Eight tinted 50 x 50 pictures; scrollGivingPictures hands them to the goods image views that
    // the extractor below reports for each OrderCell.
    const auto pictures = benchframes::tintedPictures(8, {50, 50}, 41);
    benchframes::scrollGivingPictures(state, *window, *list, kStep, pictures,
                                      benchframes::picturesOfCell<OrderCell>([](OrderCell& cell) {
                                          std::vector<std::shared_ptr<ui::ImageView>> goods;
                                          for (const auto& line : cell.goodsListView->viewArray)
                                              goods.push_back(line->goodsImageView);
                                          return goods;
                                      }));
    state.SetLabel("200 orders of 1 to 3 goods lines, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollOrderList200Orders)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
