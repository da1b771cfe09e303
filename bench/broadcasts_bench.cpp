// The broadcast screens at work, one frame at a time (offset moved, layout
// pass, painted off-screen at scale 2): the list through 200 posts (shadowed
// cards with banners) and a post with one item of every kind and 100
// comments. Reports median and worst; the goal is under 4 ms a frame.
//
//   build/test/bench/qova_bench_broadcasts

#include "community/broadcasts/BroadcastDetailViewController.h"
#include "community/broadcasts/QOVAShopperBroadcastViewController.h"

#include "api/QOVADotNetClient.h"
#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "platform/net/scripted_transport.h"
#include "platform/views/window.h"
#include "ui/TouchAbleTableView.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>

namespace {

// Each frame moves the offset this far, so a list with 4133 points of scrollable range takes
// int(4133 / 24) = 172 frames.
constexpr double kStep = 24; // points per frame

// Requests go nowhere: the screens show what the benchmark gives them.
void quietService()
{
    auto transport = std::make_shared<net::ScriptedTransport>();
    transport->setHolding(true);
    QOVADotNetClient::sharedClient()->setTransport(transport);
    // The signed-in user has id 77, which no post author in the list (70 to 73) shares.
    auto me = std::make_shared<QOVAUserData>();
    me->userId = 77;
    QOVAGlobalInstance::sharedInstance()->setUserData(me);
}

// The window is one 375 x 667 point screen, and it is laid out once so the screen's table has its
// real size before any data is loaded or scrolled.
std::shared_ptr<ui::Window> windowWith(const std::shared_ptr<ui::ViewController>& screen)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    return window;
}

// The range is content height minus visible height, clamped at 0 so a list shorter than the window
// runs no frames. Frame i sets the offset to i * kStep, and only the painting is handed to
// measureFrames as the timed draw.
void scroll(benchmark::State& state, ui::Window& window, TouchAbleTableView& list)
{
    // The back-to-top button is switched off so the painted frames hold only the list itself.
    list.setShowBackToTopButton(false);
    benchframes::FramePainter painter(window);
    const double end = std::max(0.0, list.contentSize().height - list.height());
    benchframes::measureFrames(
        state, [&] { return int(end / kStep); }, [&](int i) { list.setContentOffset({0, i * kStep}); },
        [&] { painter.draw(); });
}

// The 200 posts cycle through four authors by i % 4, and five social show types by i % 5.
void BM_ScrollBroadcastListOf200Posts(benchmark::State& state)
{
    quietService();
    auto list = std::make_shared<QOVAShopperBroadcastViewController>();
    auto source = list->dataSource();
    // Rows the screen starts with are dropped, so the list holds exactly the posts built here.
    source->mutableListArray().clear();
    source->isLoading = true; // nothing is asked
    source->lastRefreshTime = 1e12;
    const QStringList names{QStringLiteral("小鹿的衣橱"), QStringLiteral("阿紫的店"),
                            QStringLiteral("一二三四五六七八九十一二三"), QStringLiteral("南风小铺")};
    for (int i = 0; i < 200; ++i) {
        auto post = std::make_shared<QOVABroadcastData>(QVariantMap{
            {"broadcastId", 9000 + i},
            {"banner", QVariantMap{{"image", QStringLiteral("http://127.0.0.1:1/img/banner/%1.jpg").arg(i)}, {"width", 640}, {"height", 320}}},
            {"userId", 70 + i % 4}, {"userType", 16}, {"username", names.at(i % 4)},
            {"publishTime", 1773500000 - i * 3600}, {"commentCount", i * 7 % 30}, {"readCount", 100 + i * 37},
            {"title", QStringLiteral("春装上新，风衣到货 %1").arg(i)}, {"socialShowType", i % 5}, {"categoryName", QStringLiteral("上新")}});
        source->mutableListArray().append(post);
        // One seen separator goes after the seventh post, so the array holds 201 entries, with the
        // separator at index 7.
        if (i == 6) {
            auto separator = std::make_shared<QOVABroadcastData>();
            separator->backUpType = QOVABroadcastData::SeenSeparator;
            source->mutableListArray().append(separator);
        }
    }
    auto window = windowWith(list);
    // The table view is held weakly by the screen, so it is locked into a shared pointer for the
    // reload and the scroll.
    auto table = list->tableView.lock();
    table->reloadData();
    scroll(state, *window, *table);
    state.SetLabel("200 posts, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollBroadcastListOf200Posts)->Unit(benchmark::kMillisecond);

// Turns a list into a map keyed "0", "1", and so on. Keys compare as strings, so the map's order
// matches the list's order only up to 10 items; the lists here have 5 and 2 items.
QVariantMap keyed(const QVariantList& items)
{
    QVariantMap map;
    for (int i = 0; i < items.size(); ++i)
        map.insert(QString::number(i), items.at(i));
    return map;
}

// The comments are put in the data source before the post arrives, so the first layout after the
// post is delivered already has all 100 comments below it.
void BM_ScrollBroadcastDetailWith100Comments(benchmark::State& state)
{
    quietService();
    auto detail = std::make_shared<BroadcastDetailViewController>();
    detail->broadcastId = 9001;
    QVariantMap info{{"broadcastId", 9001}, {"userId", 70}, {"userNickname", QStringLiteral("小鹿的衣橱")},
                     {"title", QStringLiteral("春装上新：三款风衣到货，周末下单包邮")},
                     {"brief", QStringLiteral("本周到店的三款风衣，面料和版型都试过了，附上搭配和尺码建议。")},
                     {"publishTime", 1773500000}, {"commentCount", 100}};
    // One content item of each type from 1 to 5, each with its own shape of value. Type 5 nests a
    // second keyed map for its two options.
    info["content"] = keyed({
        QVariantMap{{"type", 1}, {"value", QStringLiteral("今天到的风衣，卡其色和黑色都很百搭，里面配针织衫或者衬衫都好看。")}},
        QVariantMap{{"type", 2}, {"value", QVariantMap{{"suitId", 5001}, {"userId", 70}, {"image", "http://127.0.0.1:1/img/o/5001.jpg"}, {"width", 600}, {"height", 800}}}},
        QVariantMap{{"type", 3}, {"value", QVariantMap{{"goodsId", 20001}, {"image", "http://127.0.0.1:1/img/goods/20001.jpg"}, {"width", 600}, {"height", 600}, {"price", 59.9}, {"originalPrice", 129}}}},
        QVariantMap{{"type", 4}, {"value", QVariantMap{{"image", "http://127.0.0.1:1/img/p/1.jpg"}, {"width", 600}, {"height", 400}}}},
        QVariantMap{{"type", 5}, {"value", QVariantMap{{"voteId", 301}, {"title", QStringLiteral("下周主推哪一款风衣？")}, {"isVoted", 2},
            {"options", keyed({QVariantMap{{"optionId", 1}, {"name", QStringLiteral("卡其色长款")}, {"voteCount", 42}, {"percent", 42}},
                               QVariantMap{{"optionId", 2}, {"name", QStringLiteral("黑色短款")}, {"voteCount", 58}, {"percent", 58}}})}}}},
    });
    auto source = detail->commentDataSource();
    for (int i = 0; i < 100; ++i) {
        QVariantMap c{{"commentId", 7100 - i}, {"userId", 200 + i}, {"username", QStringLiteral("小伙伴%1").arg(i)},
                      {"content", QStringLiteral("这款风衣有S码吗？身高160穿会不会太长 %1").arg(i)}, {"created", 1773500500 - i * 600},
                      {"floor", 100 - i}};
        // Every third comment (i = 0, 3, ..., 99, which makes 34) carries a reply from the post's
        // author, giving those rows a taller layout.
        if (i % 3 == 0)
            c["replyComment"] = QVariantMap{{"userId", 70}, {"username", QStringLiteral("小鹿的衣橱")},
                                            {"content", QStringLiteral("有的亲，S码160穿刚好到膝盖")}, {"created", 1773500800}};
        source->mutableListArray().append(std::make_shared<CommentReplyData>(c));
    }
    source->noMoreData = true; // nothing more is asked
    auto window = windowWith(detail);
    // This is set before the post is delivered, so the success handler finds the screen's
    // transition already finished.
    detail->isFinishedTransitions = true;
    // The post is delivered through the same success path a service reply takes, which fills in
    // the header and content items.
    detail->getBroadcastDataSuccess(std::make_shared<BroadcastData>(info));
    scroll(state, *window, *detail->tableView());
    state.SetLabel("5 items and 100 comments, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollBroadcastDetailWith100Comments)->Unit(benchmark::kMillisecond);

} // namespace

// No extra set-up: each benchmark calls quietService itself.
int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
