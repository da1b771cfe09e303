// The goods detail page at work. Scroll: one page of own-shop goods with its
// information, shop and tab headers, 200 picture-text rows (every tenth a
// seller's text), then the reviews tab with 100 reviews (pictures on every
// third), each scrolled to its end one frame at a time (offset moved, layout
// pass, painted off-screen at scale 2). Swipe: one page view bound to ten
// loaded goods in turn, as the pager rebinds a view when the user swipes on.
// Extras: a large "goods.getExtra" reply (200 rows, 100 reviews, 20 outfits)
// parsed and read into records on a worker thread, as its reply is built off
// the main thread. Reports median and worst; the goal is under 4 ms a frame.
//
//   build/app/bench/qova_bench_goods_detail

#include "goods/detail/GoodsDetailView.h"

#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/base/json.h"
#include "platform/views/window.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/TouchAbleTableView.h"

#include <QJsonDocument>

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

// Shared by both scroll benchmarks through scrollToEnd, and matches the 24 points a frame named in
// their labels.
constexpr double kStep = 24; // points per frame

// Builds one review in the reply's shape. extrasDict serializes it to JSON, and loadedGoods hands
// it straight to QOVAGoodsCommentData. Odd i gets the shorter text and even i the longer.
// createTime drops 3600 per index, so review 2 is 7200 below review 0. properties is an
// index-keyed map, not a list.
QVariantMap reviewDict(int i)
{
    QVariantMap r{{"commentId", 9000 + i}, {"userId", 300 + i}, {"username", QStringLiteral("买家%1").arg(i)},
                  {"comment", i % 2 ? QStringLiteral("料子很舒服，颜色和图片一样，穿上很显瘦！")
                                    : QStringLiteral("尺码标准，M码刚好，快递也很快，裙摆很飘逸，夏天穿很凉快，推荐给大家～")},
                  {"createTime", 1773400000 - i * 3600},
                  {"properties", QVariantMap{{"0", QVariantMap{{"propertyName", "颜色分类"}, {"value", "米白碎花"}}}}}};
    // Every third review carries one picture: with 100 reviews, indices 0, 3, …, 99 give 34
    // reviews with images.
    if (i % 3 == 0)
        r.insert("images", QVariantMap{{"0", QStringLiteral("http://127.0.0.1:8080/img/review/%1.jpg").arg(i)}});
    return r;
}

// Lists are written as maps keyed by decimal index strings. Because QVariantMap orders keys as
// strings, readers walk "0", "1", "10", "100", "11", … rather than numeric order.
QVariantMap extrasDict(int rows, int reviews, int outfits)
{
    QVariantMap images, comments, suits;
    // Each row is 750 wide and 400 to 460 high in steps of 10. Row 9, for example, gets 400 + 10 *
    // 2 = 420.
    for (int i = 0; i < rows; ++i)
        images.insert(QString::number(i), QVariantMap{{"image", QStringLiteral("http://127.0.0.1:8080/img/goods/d%1.jpg").arg(i)},
                                                      {"width", 750}, {"height", 400 + 10 * (i % 7)}});
    for (int i = 0; i < reviews; ++i)
        comments.insert(QString::number(i), reviewDict(i));
    for (int i = 0; i < outfits; ++i)
        suits.insert(QString::number(i), QVariantMap{{"suitId", 700 + i}, {"userId", 9}, {"width", 640}, {"height", 853},
                                                     {"image", QStringLiteral("http://127.0.0.1:8080/img/suit/%1.jpg").arg(700 + i)}});
    // All rows sit under the single section "0", the path the worker reads back. goodCount is
    // reviews - 2, so 98 for 100 reviews.
    return {{"teletext", QVariantMap{{"0", QVariantMap{{"type", "商品展示"}, {"images", images}}}}},
            {"commentList", comments}, {"suits", suits},
            {"commentStatistics", QVariantMap{{"commentCount", reviews}, {"goodCount", reviews - 2}, {"goodPercent", 96.5}}}};
}

// Builds goods whose detail and extras are already filled in. The flags are set to true, and rows,
// reviews and statistics are written directly instead of coming from a reply.
std::shared_ptr<QOVAGoodsInfoData> loadedGoods(qint64 id, int rows, int reviews)
{
    auto g = std::make_shared<QOVAGoodsInfoData>(QVariantMap{
        {"outerGoodsId", id}, {"name", "法式复古碎花雪纺连衣裙 收腰显瘦中长款"}, {"goodsType", 1},
        {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(id)}, {"width", 600}, {"height", 800},
        {"price", 159.0}, {"originalPrice", 299.0}, {"soldCount", 1268},
        {"ownerInfo", QVariantMap{{"userId", 70}, {"username", "小鹿的衣橱"}, {"userType", 16}, {"servicePoint", 45}, {"serviceDelta", 2.5}}}});
    g->isDetailRequested = true;
    for (int i = 0; i < rows; ++i) {
        auto row = std::make_shared<ExtraImageData>();
        // Unlike extrasDict, every tenth row is seller text with no picture. For 200 rows that is
        // rows 0, 10, …, 190, giving 20 text rows and 180 picture rows. With 20 rows it gives 2
        // text rows.
        if (i % 10 == 0) {
            row->sellerComment = QStringLiteral("这条裙子是店主亲自试穿挑选的，面料为双层雪纺，内衬不透，腰部有松紧，微胖也能穿。");
        } else {
            row->imageUrl = QStringLiteral("http://127.0.0.1:8080/img/goods/d%1.jpg").arg(i);
            row->setImageWidth(750);
            row->setImageHeight(float(400 + 10 * (i % 7)));
        }
        g->teletextArray << row;
    }
    QList<std::shared_ptr<QOVAGoodsCommentData>> list;
    for (int i = 0; i < reviews; ++i)
        list << std::make_shared<QOVAGoodsCommentData>(reviewDict(i));
    // All reviews go into the comment data source in one addArrayData call.
    g->commentDataSource->addArrayData(list);
    g->goodsStatisticsInfo = std::make_shared<GoodsStatisticsInfo>(QVariantMap{{"commentCount", reviews}, {"goodPercent", 96.5}});
    g->isExtraDataComplete = true;
    return g;
}

// Adds bind to the page-in-window fixture. The page and draw it uses come from that fixture.
struct Bench : benchframes::PageInWindow<GoodsDetailView> {
    // The offset goes back to the top and the header views are reset before the new goods are set.
    // Each rebind in BM_RebindPageTenGoods therefore starts from the same place, whichever goods
    // was shown and scrolled before. Data, id and willDisplay then follow in that order.
    void bind(const std::shared_ptr<QOVAGoodsInfoData>& goods)
    {
        page->tableView()->setContentOffset({0, 0});
        page->resetTableViewHeaderViews();
        page->setGoodsInfoData(goods);
        page->setGoodsId(goods->goodsId);
        page->willDisplay();
    }
};

// The second callback chooses which tab's rows fill the table and reloads it. The same bound page
// can then be scrolled through either the picture-text rows or the reviews, with draw painting
// each frame.
void scrollToEnd(benchmark::State& state, Bench& b, int tab, const char* label)
{
    auto table = b.page->tableView();
    benchframes::scrollFrames(state, *table, kStep, [&] { b.draw(); }, [&] {
        // Set before reloadData so the reload sees the chosen tab.
        b.page->currentSwitchType = tab;
        table->reloadData();
    });
    state.SetLabel(label);
}

void BM_ScrollGoodsPage200PictureTextRows(benchmark::State& state)
{
    Bench b;
    // Both scroll benchmarks bind the same goods, 8801 with 200 rows and 100 reviews. Only the tab
    // passed to scrollToEnd differs.
    b.bind(loadedGoods(8801, 200, 100));
    scrollToEnd(state, b, kGoodsTabTeletext, "headers + 200 picture-text rows, 375 x 667 at scale 2, 24 points a frame");
}
// A single iteration, so each run scrolls the content once.
BENCHMARK(BM_ScrollGoodsPage200PictureTextRows)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ScrollGoodsPage100Reviews(benchmark::State& state)
{
    Bench b;
    b.bind(loadedGoods(8801, 200, 100));
    scrollToEnd(state, b, kGoodsTabComment, "headers + statistics + 100 reviews, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollGoodsPage100Reviews)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RebindPageTenGoods(benchmark::State& state)
{
    Bench b;
    std::vector<std::shared_ptr<QOVAGoodsInfoData>> goods;
    // Ten goods with ids 8801 to 8810, each with 20 rows and 10 reviews. They are built before
    // measureBinds, so their construction falls outside the bind callback.
    for (int i = 0; i < 10; ++i)
        goods.push_back(loadedGoods(8801 + i, 20, 10));
    benchframes::measureBinds(state, goods, [&](const auto& g) {
        // Draw follows bind so each measured bind includes its layout pass and paint.
        b.bind(g);
        b.draw();
    });
    state.SetLabel("one page view bound to ten loaded goods in turn, laid out and painted");
}
BENCHMARK(BM_RebindPageTenGoods)->Unit(benchmark::kMillisecond);

void BM_LargeExtrasOffTheMainThread(benchmark::State& state)
{
    // The reply is built and serialized once, outside the loop. Only reading it is repeated.
    const QByteArray reply = QJsonDocument::fromVariant(QVariantMap{{"result", 0}, {"data", extrasDict(200, 100, 20)}})
                                 .toJson(QJsonDocument::Compact);
    std::vector<double> times;
    for (auto _ : state) {
        double ms = 0;
        // A new worker per iteration. The clock starts inside it, so thread start and join stay
        // out of ms. ms is written in the worker and read only after join.
        std::thread worker([&] {
            const auto start = std::chrono::steady_clock::now();
            const QVariantMap data = base::parseJson(reply).toMap().value("data").toMap();
            QList<base::ObjectPtr> records;
            const QVariantMap comments = data.value("commentList").toMap();
            for (auto it = comments.begin(); it != comments.end(); ++it)
                records << std::make_shared<QOVAGoodsCommentData>(it.value().toMap());
            // Follows the path extrasDict wrote: teletext, then section "0", then images.
            const QVariantMap rows = data.value("teletext").toMap().value("0").toMap().value("images").toMap();
            for (auto it = rows.begin(); it != rows.end(); ++it)
                records << std::make_shared<ExtraImageData>(it.value().toMap());
            const QVariantMap suits = data.value("suits").toMap();
            for (auto it = suits.begin(); it != suits.end(); ++it)
                records << std::make_shared<QOVASuitData>(it.value().toMap());
            // Uses the record count so building the records cannot be dropped as unused.
            benchmark::DoNotOptimize(records.size());
            ms = benchframes::msSince(start);
        });
        worker.join();
        // One time per iteration, which reportSpread turns into the median and worst.
        times.push_back(ms);
    }
    // Reply size in KiB, reported next to the times.
    state.counters["reply_kb"] = double(reply.size()) / 1024;
    benchframes::reportSpread(state, "ms", times);
    state.SetLabel("200 rows, 100 reviews, 20 outfits: parsed and read on a worker thread");
}
BENCHMARK(BM_LargeExtrasOffTheMainThread)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv, [] {
        // Runs QOVARichTextLabel::install through the setup callback given to runBenchmarks.
        QOVARichTextLabel::install();
    });
}
