// The outfit detail page at work. Scroll: one page of an ordinary outfit
// with every section it can have (owner line, picture, three goods rows,
// text with an activity name, six tags, the activity row, comment title) and
// 60 comments, scrolled to its end one frame at a time (offset moved,
// layout pass, painted off-screen at scale 2). Swipe: one page view bound to
// ten outfits in turn, as the pager rebinds a view when the user swipes on
// (sections dropped and built again, laid out and painted). Reports median
// and worst; the goal is under 4 ms a frame.
//
//   build/app/bench/qova_bench_outfit_detail

#include "outfits/detail/SuitDetailView.h"

#include "core/QOVACommentData.h"
#include "core/QOVASuitData.h"
#include "platform/views/window.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/TouchAbleTableView.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr double kStep = 24; // points per frame

std::shared_ptr<QOVASuitData> fullOutfit(qint64 suitId, int comments)
{
    QVariantMap goods, commentList, tags;
    const QStringList names{"碎花雪纺连衣裙", "白色短款针织开衫", "复古小方包"};
    for (int i = 0; i < 3; ++i)
        goods.insert(QString::number(i), QVariantMap{{"outerGoodsId", 8801 + i}, {"name", names[i]}, {"price", 89 + 40 * i},
                                                     {"originalPrice", 129 + 40 * i}, {"categoryId", i + 1},
                                                     {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(8801 + i)}});
    const QStringList tagNames{"连衣裙", "通勤", "温柔风", "约会", "小个子显高", "春夏"};
    for (int i = 0; i < tagNames.size(); ++i)
        tags.insert(QString::number(i), tagNames[i]);
    for (int i = 0; i < comments; ++i)
        commentList.insert(QString::number(5000 + i),
                           QVariantMap{{"userId", 40 + i}, {"username", QStringLiteral("小伙伴%1").arg(i)},
                                       {"content", i % 3 ? QStringLiteral("这套搭配真好看，求链接～")
                                                         : QStringLiteral("周末出游穿这一身刚刚好，碎花长裙配白色针织开衫，温柔又减龄，已经下单同款啦")},
                                       {"created", 1773500100 + i}, {"floor", i + 1}});
    auto suit = std::make_shared<QOVASuitData>(QVariantMap{
        {"suitId", suitId}, {"userId", 9}, {"image", QStringLiteral("http://127.0.0.1:8080/img/suit/%1.jpg").arg(suitId)},
        {"width", 640}, {"height", 853}, {"username", "小鹿"}, {"publishTime", 1773500000},
        {"content", "周末出游穿搭：碎花长裙配白色针织开衫，温柔又减龄。"}, {"activityName", "春日穿搭"},
        {"activity", QVariantMap{{"subject", "春日穿搭大赛"}, {"link", "qova://activity?activityId=12"}}},
        {"goods", goods}, {"tags", tags}, {"commentCount", comments}, {"commentList", commentList}});
    suit->isCompleteData = true;
    suit->CommentDataMoreData = false;
    return suit;
}

struct Bench : benchframes::PageInWindow<SuitDetailView> {
    void bind(const std::shared_ptr<QOVASuitData>& suit)
    {
        page->tableView()->setContentOffset({0, 0});
        page->resetTableViewHeaderViews();
        page->setSuitData(suit);
        page->suitId = suit->suitId;
        page->userId = suit->userId;
        page->willDisplay(false, false);
    }
};

void BM_ScrollDetailPage60Comments(benchmark::State& state)
{
    Bench b;
    b.bind(fullOutfit(301, 60));
    auto table = b.page->tableView();
    benchframes::scrollFrames(state, *table, kStep, [&] { b.draw(); });
    state.SetLabel("all sections + 60 comments, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollDetailPage60Comments)->Unit(benchmark::kMillisecond);

void BM_RebindPageTenOutfits(benchmark::State& state)
{
    Bench b;
    std::vector<std::shared_ptr<QOVASuitData>> outfits;
    for (int i = 0; i < 10; ++i)
        outfits.push_back(fullOutfit(400 + i, 10));
    benchframes::measureBinds(state, outfits, [&](const auto& suit) {
        b.bind(suit);
        b.draw();
    });
    state.SetLabel("one page view bound to ten full outfits in turn, laid out and painted");
}
BENCHMARK(BM_RebindPageTenOutfits)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv, [] {
        QOVARichTextLabel::install();
    });
}
