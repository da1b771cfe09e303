/*
 * Shared set-up for the screen benchmarks: tintedPictures paints one solid pale image per entry
 * through an image context, and runBenchmarks builds an off-screen Qt application with a temporary
 * data root, runs the caller's set-up, then lets Google Benchmark parse the command line and
 * returns what runAndJudge returns.
 */
#include "bench/bench_support.h"
#include "bench/frame_stats.h"

#include "platform/base/allocator.h"
#include "platform/base/paths.h"

#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace benchframes {

std::vector<ui::Image> tintedPictures(int count, ui::Size size, int hueStep)
{
    std::vector<ui::Image> pictures;
    for (int i = 0; i < count; ++i) {
        ui::ImageContext context(size, true, 2);
        // The hue wraps at 360 degrees: with the default step of 29, picture 13 gets (13 * 29) %
        // 360 = 17.
        context.painter().fillRect(QRectF(0, 0, size.width, size.height), QColor::fromHsv((i * hueStep) % 360, 90, 235));
        pictures.push_back(context.image());
    }
    return pictures;
}

int runBenchmarks(int argc, char** argv, const std::function<void()>& setUp)
{
    base::configureAllocator(); // as the app's own start does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir root; // the screens' caches and settings stay out of the user's own
    base::setDataRoot(root.path());
    if (setUp)
        setUp();
    benchmark::Initialize(&argc, argv);
    return benchframes::runAndJudge();
}

} // namespace benchframes
