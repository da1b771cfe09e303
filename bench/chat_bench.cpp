// The community screens at work, one frame at a time (offset moved, layout
// pass, painted off-screen at scale 2): a chat of 500 messages scrolled from
// its newest message to its oldest, the message centre through 100 notices,
// a comment list of 200 comments and 100 recommended people's cards.
// Reports median and worst; the goal is under 4 ms a frame.
//
//   build/app/bench/qova_bench_chat

#include "community/chat/ChatViewController.h"
#include "community/comments/CommentListViewController.h"
#include "community/notices/NoticeListViewController.h"
#include "community/people/InterestedPersonsViewController.h"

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

namespace {

// At 24 points a frame, the number of frames is the scrollable range divided by 24, rounded down.
constexpr double kStep = 24; // points per frame

// Requests go nowhere: the screens show what the benchmark gives them.
void quietService()
{
    // The transport holds every request, so no reply ever replaces the data each benchmark puts in
    // place.
    auto transport = std::make_shared<net::ScriptedTransport>();
    transport->setHolding(true);
    QOVADotNetClient::sharedClient()->setTransport(transport);
    auto me = std::make_shared<QOVAUserData>();
    me->userId = 77;
    QOVAGlobalInstance::sharedInstance()->setUserData(me);
    // The chat screen reads the shared common-question list; one question is enough for it to have
    // an entry to show.
    auto question = std::make_shared<CommonQuestion>();
    question->questionDescription = QStringLiteral("什么时候发货？");
    QOVAGlobalInstance::sharedInstance()->chatCommonQuestions = {QVariant::fromValue(base::ObjectPtr(question))};
}

// The window is templated on the screen type, so each concrete controller is passed without a
// cast; each is laid out once at 375 x 667 before its data is loaded.
template <class Screen>
std::shared_ptr<ui::Window> windowWith(const std::shared_ptr<Screen>& screen)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    return window;
}

// When upwards is set, frame i sits at end - i * kStep, so the scroll runs from the bottom to the
// top. With end = 9000, frame 10 is at 8760.
void scroll(benchmark::State& state, ui::Window& window, TouchAbleTableView& list, bool upwards = false)
{
    list.setShowBackToTopButton(false);
    benchframes::FramePainter painter(window);
    const double end = std::max(0.0, list.contentSize().height - list.height());
    benchframes::measureFrames(
        state, [&] { return int(end / kStep); },
        [&](int i) { list.setContentOffset({0, upwards ? end - i * kStep : i * kStep}); }, [&] { painter.draw(); });
}

// Messages are built from id 500 down to 1. When i % 3 is 0 the message is from user 77, the
// signed-in user, so every third one is the user's own. When i % 4 is 0 the text is empty and the
// message carries a picture instead. Every fifth message carries a goods card.
void BM_ScrollChatOf500Messages(benchmark::State& state)
{
    quietService();
    auto chat = std::make_shared<ChatViewController>();
    chat->viewUserId = 101;
    auto list = chat->dataSource();
    list->isLoading = true; // nothing is asked
    for (int i = 500; i > 0; --i) {
        QVariantMap m{{"commentId", i}, {"userId", i % 3 ? 101 : 77}, {"created", 1765500000 + i * 60},
                      {"content", i % 4 ? QStringLiteral("这件[微笑]还有S码吗？今天下单什么时候能发货呀 %1").arg(i) : QString()}};
        if (i % 4 == 0)
            m.insert("image", QVariantMap{{"url", QStringLiteral("http://127.0.0.1:1/img/p/%1.jpg").arg(i)}, {"width", 600}, {"height", 600}});
        if (i % 5 == 0)
            m.insert("goods", QVariantMap{{"goodsId", i}, {"name", "驼色双面羊毛长款大衣外套"}, {"price", 699}});
        auto record = std::make_shared<QOVAChatData>(m);
        record->shouldShowTime = i % 7 == 0;
        // Each message's height is computed before it is appended, so the table can lay out rows
        // from the stored heights.
        record->loadHeightForContent();
        list->mutableListArray().append(record);
    }
    auto window = windowWith(chat);
    // The chat opens at its newest message, the bottom of the list, which is where the upward
    // scroll starts from.
    chat->reloadAndScrollToBottomAnimated(false);
    scroll(state, *window, *chat->tableView(), true);
    state.SetLabel("500 messages, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollChatOf500Messages)->Unit(benchmark::kMillisecond);

void BM_ScrollMessageCentreOf100Notices(benchmark::State& state)
{
    quietService();
    auto centre = std::make_shared<NoticeListViewController>();
    // The centre is set to type 1 before its list is cleared and filled.
    centre->setType(1);
    centre->noticeDataSource->mutableListArray().clear();
    centre->noticeDataSource->isLoading = true;
    for (int i = 0; i < 100; ++i) {
        auto n = std::make_shared<QOVANotifyData>();
        n->noticeId = i + 1;
        n->userNickname = QStringLiteral("朵拉小助手");
        n->content = QStringLiteral("你的穿搭被推荐到首页啦，快去看看吧，还有更多好看的搭配等你发现 %1").arg(i);
        n->created = 1765500000 - i * 600;
        // Every third notice is marked read, and odd-numbered notices carry a picture, so the list
        // mixes the cell variants.
        n->isRead = i % 3 == 0;
        if (i % 2)
            n->picUrl = QStringLiteral("http://127.0.0.1:1/img/p/%1.jpg").arg(i);
        centre->noticeDataSource->mutableListArray().append(n);
    }
    auto window = windowWith(centre);
    centre->tableView()->reloadData();
    scroll(state, *window, *centre->tableView());
    state.SetLabel("100 notices, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollMessageCentreOf100Notices)->Unit(benchmark::kMillisecond);

// The comment list loads through its pager rather than by filling its data source directly.
void BM_ScrollCommentListOf200Comments(benchmark::State& state)
{
    quietService();
    auto comments = std::make_shared<CommentListViewController>();
    comments->commentType = 1;
    comments->userId = 101;
    QList<std::shared_ptr<QOVACommentData>> page;
    for (int i = 0; i < 200; ++i)
        page << std::make_shared<QOVACommentData>(QVariantMap{
            {"commentId", 1000 - i}, {"userId", 300 + i % 9}, {"username", QStringLiteral("阿梨%1").arg(i)},
            {"content", QStringLiteral("身材好好[微笑]求同款链接，这件大衣在哪买的呀 %1").arg(i)}, {"created", 1765500000 - i * 60}});
    // Every page asked is answered at once with the 200 comments.
    auto* screen = comments.get();
    // The fetch is replaced so that every page asked is answered at once with the same 200
    // comments, through the screen's own success handler.
    comments->paging().setFetch([screen, page](const PagedList::Ask& ask) { screen->getCommentListSuccess(ask, page); });
    auto window = windowWith(comments);
    comments->viewDidAppear(false); // the first appearance
    // The refresh asks the pager for its first page, and the replaced fetch fills the list within
    // this call.
    comments->refreshData();
    scroll(state, *window, *comments->tableView());
    state.SetLabel("200 comments, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollCommentListOf200Comments)->Unit(benchmark::kMillisecond);

// The recommended list is marked as already requested, so the screen does not ask the service for
// it.
void BM_ScrollPeopleOf100Cards(benchmark::State& state)
{
    quietService();
    auto people = std::make_shared<InterestedPersonsViewController>();
    people->recommendDatasource->isRequested = true;
    QList<std::shared_ptr<QOVAFansData>> rows;
    for (int i = 0; i < 100; ++i) {
        QVariantMap images;
        // Each person has three pictures. Their numbers are i * 3 + k, so the 100 cards name 300
        // different images.
        for (int k = 0; k < 3; ++k)
            images.insert(QString::number(k), QVariantMap{{"imageUrl", QStringLiteral("http://127.0.0.1:1/img/p/%1.jpg").arg(i * 3 + k)}});
        rows << std::make_shared<QOVAFansData>(QVariantMap{{"userId", 200 + i}, {"username", QStringLiteral("林夏%1").arg(i)},
                                                           {"fansCount", 1200 + i}, {"goodCount", 5400}, {"description", "爱分享日常通勤穿搭"},
                                                           {"images", images}});
    }
    // The window is built before the rows are appended; the table is then reloaded so it picks up
    // all 100 rows.
    auto window = windowWith(people);
    for (const auto& row : rows)
        people->recommendDatasource->mutableListArray() << row;
    people->interestedTableView()->reloadData();
    scroll(state, *window, *people->interestedTableView());
    state.SetLabel("100 people cards, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollPeopleOf100Cards)->Unit(benchmark::kMillisecond);

} // namespace

// No extra set-up: each benchmark calls quietService itself.
int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
