// The feedback conversation at work: 1,000 messages (service answers and
// the user's own, every fourth with a picture, some with an app link)
// scrolled from the top to the bottom one frame at a time (offset moved,
// layout pass, painted off-screen at scale 2). Reports median and worst;
// the goal is under 4 ms a frame.
//
//   build/app/bench/qova_bench_feedback

#include "account/FeedBackViewCell.h"
#include "account/FeedbackListViewController.h"

#include "api/QOVADotNetClient.h"
#include "core/QOVAChatData.h"
#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/net/image_downloader.h"
#include "platform/net/scripted_transport.h"
#include "platform/views/window.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/TouchAbleTableView.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

namespace {

// Counts of this many messages take the scroll through many cell reuses.
constexpr int kMessages = 1000;
constexpr double kStep = 24; // points per frame

// Builds message i. Even i carry adminUserId 7 and odd i carry 0, and each message is 600 seconds
// older than the one before. Every fourth message has a 300-wide picture whose height of 200, 300
// or 400 follows i % 3, and every tenth has a link. For example, i=20 has admin 7, the first text,
// a picture 400 high and a link.
std::shared_ptr<QOVAFeedBackData> message(int i)
{
    static const QString texts[] = {
        QStringLiteral("您好，请问有什么可以帮您？"),
        QStringLiteral("上周买的连衣裙有点小，可以换大一号吗？[微笑]"),
        QStringLiteral("已经为您登记换货，新的尺码明天发出，物流信息可以在订单详情里查看。"),
        QStringLiteral("好的，谢谢！"),
        QStringLiteral("新款到了，给您推荐一套通勤搭配 http://127.0.0.1:8080/m/help 看看吧～"),
    };
    QVariantMap dict{{"userId", 500},
                     {"adminUserId", i % 2 == 0 ? 7 : 0},
                     {"createTime", 1765500000 - i * 600},
                     {"content", texts[i % 5]},
                     {"userAvatar", QStringLiteral("http://127.0.0.1:8080/img/a/%1.jpg").arg(9000 + i % 2)}};
    if (i % 4 == 0) {
        dict.insert("image", QStringLiteral("http://127.0.0.1:8080/img/c/message/p/%1.jpg").arg(i));
        dict.insert("width", 300);
        dict.insert("height", 200 + (i % 3) * 100);
    }
    if (i % 10 == 0)
        dict.insert("link", QStringLiteral("qova://coupon"));
    return std::make_shared<QOVAFeedBackData>(dict);
}

void BM_ScrollFeedback1000Messages(benchmark::State& state)
{
    // The window is 375 × 667 points, matching the label.
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto screen = std::make_shared<FeedbackListViewController>();
    // The 1,000 messages replace whatever the controller already held, before its view is shown.
    screen->feedBackDataArray.clear();
    for (int i = 0; i < kMessages; ++i)
        screen->feedBackDataArray.append(message(i));
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto list = screen->tableView;
    list->setHidden(false);
    list->reloadData();

    // Eight tinted 200 × 200 pictures, which the scroll gives to the cells' image views.
    const auto pictures = benchframes::tintedPictures(8, {200, 200}, 37);
    benchframes::scrollGivingPictures(state, *window, *list, kStep, pictures,
                                      benchframes::picturesOfCell<FeedBackViewCell>([](FeedBackViewCell& cell) {
                                          std::vector<std::shared_ptr<ui::ImageView>> shown;
                                          if (!cell.commentImageView->isHidden())
                                              shown.push_back(cell.commentImageView);
                                          return shown;
                                      }));
    state.SetLabel("1,000 messages, a picture in every fourth, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollFeedback1000Messages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv, [] {
        // A manual clock, so time moves only when the scroll advances the loop.
        base::RunLoop::main().setClock(std::make_shared<base::ManualClock>());
        QOVARichTextLabel::install();
        // The conversation's own request waits for ever; no picture host.
        auto service = std::make_shared<net::ScriptedTransport>();
        service->setHolding(true);
        QOVADotNetClient::sharedClient()->setTransport(service);
        auto pictures = std::make_shared<net::ScriptedTransport>();
        pictures->setResponder([](const net::HttpRequest&) {
            // Every picture request fails with a network error, so no picture arrives from the
            // network while scrolling.
            return std::optional(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "no picture host"}));
        });
        net::ImageDownloader::setShared(std::make_shared<net::ImageDownloader>(pictures));
    });
}
