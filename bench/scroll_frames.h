#pragma once

// Scrolling a list screen frame by frame, shared by the list benchmarks.

#include "bench/frame_stats.h"

#include "platform/host/renderer.h"
#include "platform/views/image.h"
#include "platform/views/window.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace benchframes {

// Scrolls `list` (in `window`) from its top to its end, `step` points a
// frame: each frame is laid out, its cells of type Cell on screen get their
// pictures as if downloaded (from `pictures`, by index) and the window is
// painted at scale 2. Reports the wall and thread CPU time of each frame.
template <class Cell, class List>
void measureScroll(benchmark::State& state, ui::Window& window, List& list, const std::vector<ui::Image>& pictures,
                   double step)
{
    auto fillPictures = [&] {
        for (const auto& [index, view] : list.visibleViews())
            if (auto cell = std::dynamic_pointer_cast<Cell>(view); cell && cell->impressImageView->image().isNull())
                cell->impressImageView->setImage(pictures[size_t(index) % pictures.size()]);
    };
    const host::Renderer renderer(2);
    QImage frame;
    const int frames = int((list.contentSize().height - list.height()) / step);
    std::vector<double> times, cpu;
    for (auto _ : state) {
        state.PauseTiming();
        list.setContentOffset({0, 0});
        window.layoutIfNeeded();
        fillPictures();
        renderer.renderInto(window, frame);
        state.ResumeTiming();
        for (int i = 1; i <= frames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuMs();
            list.setContentOffset({0, i * step});
            window.layoutIfNeeded();
            fillPictures();
            renderer.renderInto(window, frame);
            benchmark::DoNotOptimize(frame.constBits());
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            cpu.push_back(threadCpuMs() - cpuStart);
        }
    }
    state.counters["frames"] = double(times.size());
    reportSpread(state, "ms", times, true);
    reportSpread(state, "cpu_ms", cpu);
}

} // namespace benchframes
