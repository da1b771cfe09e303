// Time from a load request to the page's first frame: in our web view (the
// engine's picture reaching the view and painted in the view tree) beside
// the bare engine showing the same page in its own view. A small page given
// inline (no network), in two colours taken in turn, so that each load's
// frame is told from the last; the engine's start is left out (one load of
// each before measuring). Both are looked at every millisecond on the main
// loop.
//
//   qova_bench_web_first_frame [rounds]     prints one line per kind

#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/host/renderer.h"
#include "platform/views/web_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QRgb kColours[2] = {qRgb(0xe9, 0x1e, 0x63), qRgb(0x21, 0x96, 0xf3)};

bool shows(const QImage& image, QRgb colour)
{
    return !image.isNull() && image.pixel(image.width() / 2, image.height() - 4) == colour;
}

// Calls `check` on the main loop every millisecond until it answers true.
struct Poller {
    void start(std::function<bool()> check)
    {
        base::after(0.001, [this, check = std::move(check)]() mutable {
            if (!check())
                start(std::move(check));
        });
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::prepareWebEngine();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    QUrl pages[2];
    for (int i = 0; i < 2; ++i) {
        const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset='utf-8'><title>页面</title></head>"
                                            "<body style='margin:0;background:%1'><h1>今日推荐</h1><p>连衣裙</p></body></html>")
                                 .arg(QColor(kColours[i]).name());
        pages[i] = QUrl(QStringLiteral("data:text/html;charset=utf-8,") + QString::fromLatin1(QUrl::toPercentEncoding(html)));
    }

    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 667}});
    auto ours = std::make_shared<ui::WebView>(ui::Rect{{0, 20}, {375, 600}});
    root->addSubview(ours);
    host::Renderer renderer(2);
    auto bare = std::make_unique<QWebEngineView>();
    bare->setAttribute(Qt::WA_DontShowOnScreen);
    bare->resize(750, 1200);
    bare->setZoomFactor(2);
    bare->show();

    std::vector<double> oursTimes, bareTimes;
    Poller poller;
    QElapsedTimer clock;
    int round = -1; // -1: warming up (the engine's start is not measured)

    std::function<void()> next;
    auto measureOurs = [&](int colour, std::function<void(double)> done) {
        clock.start();
        ours->loadRequest(pages[colour]);
        poller.start([&, colour, done] {
            if (!shows(ours->pageImage(), kColours[colour]))
                return false;
            const QImage frame = renderer.render(*root); // painted in the view tree
            const double ms = clock.nsecsElapsed() / 1e6;
            if (frame.pixel(375, 1000) != kColours[colour])
                std::fprintf(stderr, "our frame does not show the page\n");
            done(ms);
            return true;
        });
    };
    auto measureBare = [&](int colour, std::function<void(double)> done) {
        clock.start();
        bare->load(pages[colour]);
        poller.start([&, colour, done] {
            if (!shows(bare->grab().toImage(), kColours[colour]))
                return false;
            done(clock.nsecsElapsed() / 1e6);
            return true;
        });
    };
    next = [&] {
        ++round;
        if (round > rounds) {
            std::printf("load request to first frame, small local page, median of %d (ms):\n", rounds);
            std::printf("  our web view (picture in the view tree, painted): %.1f  (min %.1f, max %.1f)\n",
                        median(oursTimes), *std::min_element(oursTimes.begin(), oursTimes.end()),
                        *std::max_element(oursTimes.begin(), oursTimes.end()));
            std::printf("  bare engine in its own view:                      %.1f  (min %.1f, max %.1f)\n",
                        median(bareTimes), *std::min_element(bareTimes.begin(), bareTimes.end()),
                        *std::max_element(bareTimes.begin(), bareTimes.end()));
            std::fflush(stdout);
            base::RunLoop::main().quit(0);
            return;
        }
        const int colour = round % 2;
        measureOurs(colour, [&, colour](double a) {
            if (round > 0)
                oursTimes.push_back(a);
            measureBare(colour, [&](double b) {
                if (round > 0)
                    bareTimes.push_back(b);
                base::onMain([&] { next(); });
            });
        });
    };
    base::onMain([&] { next(); });
    QTimer::singleShot(120000, [] {
        std::fputs("timed out\n", stderr);
        base::RunLoop::main().quit(2);
    });
    const int code = base::RunLoop::main().run();
    ours.reset();
    root.reset();
    bare.reset();
    return code;
}
