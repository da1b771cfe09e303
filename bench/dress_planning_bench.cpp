// Tomorrow's outfit at work. Intro: the waiting scene (sun, seven circles,
// three words) painted at 60 frames a second through two five-second cycles,
// then the reveal of a content view through the growing circular mask, each
// frame painted off-screen at scale 2 on the main loop's clock. Blur: the
// frosted copy of a full-screen photo (750 × 1334 pixels) behind the
// occasion panel. Reports median and worst; the goal is under 4 ms a frame
// for the intro. A blur over a frame's 16 ms is made on the background pool.
//
//   build/app/bench/qova_bench_dress_planning

#include "outfits/detail/DressPlanningAnimateView.h"

#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/host/renderer.h"
#include "platform/views/effects.h"
#include "platform/views/text_measure.h"
#include "platform/views/window.h"
#include "tools/demo_service/picture_maker.h"

#include <QImage>

#include "bench/bench_support.h"
#include "bench/frame_stats.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr double kFrame = 1.0 / 60;

using benchframes::msSince;

void BM_IntroFrames(benchmark::State& state)
{
    auto clock = std::make_shared<base::ManualClock>();
    base::RunLoop::main().setClock(clock);
    const host::Renderer renderer{2};
    QImage frame;
    // As in the app, which has read the fonts at launch and painted its
    // screens into the same frame before the intro opens.
    ui::loadSystemFontsAhead();
    {
        const auto before = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
        before->setBackgroundColor(ui::Color::white());
        renderer.renderInto(*before, frame);
    }
    std::vector<double> cycle, reveal, cycleCpu, revealCpu;
    for (auto _ : state) {
        auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
        window->makeKeyAndVisible();
        auto content = std::make_shared<ui::View>(window->bounds());
        content->setBackgroundColor(ui::Color::rgb255(230, 230, 240));
        content->setHidden(true);
        window->addSubview(content);
        auto intro = DressPlanningAnimateView::create(window->bounds());
        intro->setBackgroundColor(ui::Color::rgb255(254, 185, 40));
        window->insertSubview(intro, 0);
        for (int i = 0; i < 600; ++i) {
            base::RunLoop::main().advance(kFrame);
            const auto start = std::chrono::steady_clock::now();
            const double cpu = benchframes::threadCpuMs();
            renderer.renderInto(*window, frame);
            cycle.push_back(msSince(start));
            cycleCpu.push_back(benchframes::threadCpuMs() - cpu);
        }
        intro->startTransitionWithView(content);
        for (int i = 0; i < 54; ++i) {
            base::RunLoop::main().advance(kFrame);
            const auto start = std::chrono::steady_clock::now();
            const double cpu = benchframes::threadCpuMs();
            renderer.renderInto(*window, frame);
            reveal.push_back(msSince(start));
            revealCpu.push_back(benchframes::threadCpuMs() - cpu);
        }
        intro->removeFromSuperview();
        base::RunLoop::main().advance(6);
    }
    benchframes::reportSpread(state, "cycle_ms", cycle);
    benchframes::reportSpread(state, "reveal_ms", reveal);
    // The same on the thread's own clock: what a busy machine does not add.
    benchframes::reportSpread(state, "cycle_cpu_ms", cycleCpu);
    benchframes::reportSpread(state, "reveal_cpu_ms", revealCpu);
}
BENCHMARK(BM_IntroFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BlurFullScreenPhoto(benchmark::State& state)
{
    const QByteArray jpeg = demo::drawPicture(QStringLiteral("/img/suit/4101.jpg"), demo::PictureKind::Outfit, QSize(750, 1334));
    const ui::Image photo = ui::Image::fromData(jpeg, 2);
    std::vector<double> times, cpuTimes, againTimes;
    int round = 0;
    for (auto _ : state) {
        // A photo of pixels not blurred before (the blur of a photo is kept).
        state.PauseTiming();
        QImage pixels = photo.qimage().copy();
        pixels.setPixel(0, 0, qRgb(round % 256, 0, 0));
        ++round;
        const ui::Image fresh = ui::Image::fromQImage(pixels, photo.scale());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = benchframes::threadCpuMs();
        const ui::Image blurred = ui::blurredImage(fresh, 10, 5);
        benchmark::DoNotOptimize(blurred);
        times.push_back(msSince(start));
        cpuTimes.push_back(benchframes::threadCpuMs() - cpu);
        // The same photo again: a screen shown a second time.
        const auto again = std::chrono::steady_clock::now();
        const ui::Image kept = ui::blurredImage(fresh, 10, 5);
        benchmark::DoNotOptimize(kept);
        againTimes.push_back(msSince(again));
    }
    benchframes::reportSpread(state, "blur_ms", times);
    benchframes::reportSpread(state, "blur_cpu_ms", cpuTimes);
    benchframes::reportSpread(state, "blur_again_ms", againTimes);
}
BENCHMARK(BM_BlurFullScreenPhoto)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
