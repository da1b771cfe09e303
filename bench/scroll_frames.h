#pragma once

// Frame by frame measuring of a screen (scrolled, dragged), shared by the
// scrolling benchmarks.

#include "bench/frame_stats.h"

#include "platform/host/renderer.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/painting.h"
#include "platform/views/window.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <sched.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace benchframes {

// Lays out a window and paints it off-screen at scale 2, as one frame on screen.
class FramePainter {
public:
    explicit FramePainter(ui::Window& window) : window_(window) {}

    // `beforePaint` runs between the layout pass and the painting (pictures
    // arriving for the cells laid out, say).
    template <class BeforePaint>
    void draw(BeforePaint&& beforePaint)
    {
        window_.layoutIfNeeded();
        beforePaint();
        const ui::FrameOnScreen onScreen;
        renderer_.renderInto(window_, frame_);
        benchmark::DoNotOptimize(frame_.constBits());
    }
    void draw()
    {
        draw([] {});
    }

private:
    ui::Window& window_;
    const host::Renderer renderer_{2};
    QImage frame_;
};

// A detail page view under a 65-point top bar in a 375 x 667 window, as its
// screen shows it.
template <class Page>
struct PageInWindow {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    std::shared_ptr<Page> page = Page::create({{0, 65}, {375, 602}});
    FramePainter painter{*window};
    PageInWindow()
    {
        window->makeKeyAndVisible();
        window->addSubview(page);
    }
    void draw() { painter.draw(); }
};

// `bindAndDraw(record)` for each of `records` in turn, each timed. Reports
// "binds" and the spread of their wall time ("ms").
template <class Records, class BindAndDraw>
void measureBinds(benchmark::State& state, const Records& records, BindAndDraw&& bindAndDraw)
{
    std::vector<double> times;
    for (auto _ : state) {
        for (const auto& record : records) {
            const auto start = std::chrono::steady_clock::now();
            bindAndDraw(record);
            times.push_back(msSince(start));
        }
    }
    state.counters["binds"] = double(times.size());
    reportSpread(state, "ms", times);
}

// QOVA_FRAME_TRACE=MS: each frame over MS ms of thread CPU is printed on
// standard error as "LONG <frame> <cpu ms> <start ns> <end ns> cpu<N>", on
// the monotonic clock, to set a profile's samples inside the long frames
// against all of them (`perf record -k CLOCK_MONOTONIC`); N is the processor
// the frame ended on (on a virtual machine some run a loop at half the speed
// of others, for minutes at a time).
inline const double longFrameMs = [] {
    const char* trace = std::getenv("QOVA_FRAME_TRACE");
    return trace ? std::atof(trace) : 0.0;
}();

inline void printLongFrame(int frame, double cpuMs, std::chrono::steady_clock::time_point start, double wallMs)
{
    const long long at = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    std::fprintf(stderr, "LONG %d %.3f %lld %lld cpu%d\n", frame, cpuMs, at, at + (long long)(wallMs * 1e6), sched_getcpu());
}

// One pass an iteration: `move(0)` and its frame (`draw()`) untimed, then
// `frameCount()` frames of `move(i)` (i from 1) and `draw()`, each timed.
// Reports "frames" and the spread of the wall ("ms", with p99) and thread CPU
// ("cpu_ms") time of the frames. `afterFrame(i, ms)`, when given, is told the
// wall time of each frame.
template <class Move, class Draw>
void measureFrames(benchmark::State& state, const std::function<int()>& frameCount, Move&& move, Draw&& draw,
                   const std::function<void(int, double)>& afterFrame = {})
{
    std::vector<double> times, cpu;
    for (auto _ : state) {
        state.PauseTiming();
        move(0);
        draw();
        state.ResumeTiming();
        const int frames = frameCount();
        for (int i = 1; i <= frames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuMs();
            move(i);
            draw();
            times.push_back(msSince(start));
            cpu.push_back(threadCpuMs() - cpuStart);
            if (longFrameMs > 0 && cpu.back() > longFrameMs)
                printLongFrame(i, cpu.back(), start, times.back());
            if (afterFrame)
                afterFrame(i, times.back());
        }
    }
    state.counters["frames"] = double(times.size());
    reportSpread(state, "ms", times, true);
    reportSpread(state, "cpu_ms", cpu);
}

// Scrolls `list` from its top to its end, `step` points a frame, each frame
// drawn by `draw()`. `atTop` runs untimed at the start of each pass, before
// the list goes back to its top.
template <class List, class Draw>
void scrollFrames(benchmark::State& state, List& list, double step, Draw&& draw, const std::function<void()>& atTop = {},
                  const std::function<void(int, double)>& afterFrame = {})
{
    measureFrames(
        state, [&] { return int((list.contentSize().height - list.height()) / step); },
        [&](int i) {
            if (i == 0 && atTop)
                atTop();
            list.setContentOffset({0, i * step});
        },
        draw, afterFrame);
}

// Scrolls `list` (in `window`) from its top to its end, `step` points a
// frame: each frame is laid out, its cells of type Cell on screen get their
// pictures as if downloaded (from `pictures`, by index) and the window is
// painted at scale 2.
template <class Cell, class List>
void measureScroll(benchmark::State& state, ui::Window& window, List& list, const std::vector<ui::Image>& pictures,
                   double step)
{
    FramePainter painter(window);
    scrollFrames(state, list, step, [&] {
        painter.draw([&] {
            for (const auto& [index, view] : list.visibleViews())
                if (auto cell = std::dynamic_pointer_cast<Cell>(view); cell && cell->impressImageView->image().isNull())
                    cell->impressImageView->setImage(pictures[size_t(index) % pictures.size()]);
        });
    });
}

// Scrolls `list` (in `window`) from its top to its end, `step` points a
// frame: each frame is laid out, the picture views `picturesOf(view)` names
// for each cell on screen get a picture as if downloaded (the next of
// `pictures`) where they have none, and the window is painted at scale 2.
// `picturesOf` answers a list of picture views (empty for other cells).
template <class List, class PicturesOf>
void scrollGivingPictures(benchmark::State& state, ui::Window& window, List& list, double step,
                          const std::vector<ui::Image>& pictures, PicturesOf&& picturesOf)
{
    FramePainter painter(window);
    window.layoutIfNeeded();
    scrollFrames(state, list, step, [&] {
        painter.draw([&] {
            size_t n = 0;
            for (const auto& view : list.visibleCells())
                for (const auto& picture : picturesOf(view))
                    if (picture && picture->image().isNull())
                        picture->setImage(pictures[n++ % pictures.size()]);
        });
    });
}

// The picture views of a cell of type Cell (`of` names them), none for other views.
template <class Cell, class Of>
auto picturesOfCell(Of&& of)
{
    return [of = std::forward<Of>(of)](const std::shared_ptr<ui::View>& view) {
        std::vector<std::shared_ptr<ui::ImageView>> found;
        if (auto cell = std::dynamic_pointer_cast<Cell>(view))
            found = of(*cell);
        return found;
    };
}

} // namespace benchframes
