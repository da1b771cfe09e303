// Scrolling a waterfall of 2,000 outfit tiles (two columns, pictures of
// different heights, a text under each) by twenty screens, one frame at a
// time: each frame moves the offset, runs the waterfall's layout pass (cells
// leaving the kept area go to the pool, cells coming in are taken from it)
// and paints the screen off-screen at scale 2. Reports the worst and the
// median frame; the goal is under 4 ms.
//
//   build/app/bench/qova_bench_waterfall

#include "ui/TouchAbleCollectionView.h"

#include "platform/host/renderer.h"
#include "platform/views/painting.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <QGuiApplication>
#include <QImage>

#include "bench/bench_support.h"
#include "bench/frame_stats.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {

constexpr int kItems = 2000;
constexpr double kScreenWidth = 375;
constexpr double kScreenHeight = 667;
constexpr double kStep = 24; // points per frame

using benchframes::threadCpuMs;

class Tile : public WFCollectionViewCell {
public:
    explicit Tile(int width) : WFCollectionViewCell(width)
    {
        setBackgroundColor(ui::Color::white());
        picture = std::make_shared<ui::ImageView>();
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        text = std::make_shared<ui::Label>();
        text->setFont(ui::Font::systemFont(12));
        addSubview(picture);
        addSubview(text);
    }
    std::shared_ptr<ui::ImageView> picture;
    std::shared_ptr<ui::Label> text;
};

class Outfits : public WFCollectionViewDataSource {
public:
    Outfits() : pictures(benchframes::tintedPictures(12, {90, 120})) {}
    int numberOfRowsInCollectionView(WFCollectionView&) override { return kItems; }
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override
    {
        auto cell = view.dequeueReusableViewForClass<Tile>();
        if (!cell)
            cell = std::make_shared<Tile>(int(view.colWidth()));
        cell->fillCellWithObject(view, nullptr, index);
        const double h = heightForRowAtIndex(view, index);
        cell->picture->setFrame({{0, 0}, {view.colWidth(), h - 30}});
        cell->picture->setImage(pictures[size_t(index) % pictures.size()]);
        cell->text->setFrame({{6, h - 30}, {view.colWidth() - 12, 30}});
        cell->text->setText(QStringLiteral("今日穿搭 第%1套 通勤约会").arg(index));
        return cell;
    }
    double heightForRowAtIndex(WFCollectionView& view, int index) override
    {
        return std::floor(view.colWidth() * (1.0 + (index * 37 % 7) * 0.1)) + 30; // 1.0 … 1.6 of the width
    }
    std::vector<ui::Image> pictures;
};

void BM_ScrollWaterfall2000ItemsTwentyScreens(benchmark::State& state)
{
    auto outfits = std::make_shared<Outfits>();
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {kScreenWidth, kScreenHeight}});
    auto list = std::make_shared<TouchAbleCollectionView>(root->bounds());
    list->setShowBackToTopButton(false);
    list->collectionViewDataSource = outfits;
    root->addSubview(list);
    list->layoutIfNeeded();
    const host::Renderer renderer(2);
    QImage frame;
    const ui::FrameOnScreen onScreen; // each one painted as on screen
    const int perScroll = int(20 * kScreenHeight / kStep);
    std::vector<double> cpu;
    std::vector<double> layout; // of which the offset change and the layout pass
    auto scroll = [&](std::vector<double>& frames) {
        for (int i = 1; i <= perScroll; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuMs();
            list->setContentOffset({0, i * kStep});
            root->layoutIfNeeded();
            layout.push_back(threadCpuMs() - cpuStart);
            renderer.renderInto(*root, frame);
            benchmark::DoNotOptimize(frame.constBits());
            frames.push_back(benchframes::msSince(start));
            cpu.push_back(threadCpuMs() - cpuStart);
        }
    };
    std::vector<double> cold;
    renderer.renderInto(*root, frame);
    scroll(cold);
    cpu.clear();
    layout.clear();

    std::vector<double> frames;
    for (auto _ : state) {
        state.PauseTiming();
        list->setContentOffset({0, 0});
        renderer.renderInto(*root, frame);
        state.ResumeTiming();
        scroll(frames);
    }
    state.counters["cold_worst_ms"] = *std::max_element(cold.begin(), cold.end());
    state.counters["frames"] = double(frames.size());
    benchframes::reportSpread(state, "ms", frames, true);
    benchframes::reportSpread(state, "cpu_ms", cpu);
    benchframes::reportSpread(state, "layout_ms", layout);
    state.SetLabel("2,000 tiles in 2 columns, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollWaterfall2000ItemsTwentyScreens)->Unit(benchmark::kMillisecond);

// A relayout of the 2,000 items: every height asked, the visible cells placed.
void BM_RelayoutWaterfall2000Items(benchmark::State& state)
{
    auto outfits = std::make_shared<Outfits>();
    auto list = std::make_shared<TouchAbleCollectionView>(ui::Rect{{0, 0}, {kScreenWidth, kScreenHeight}});
    list->collectionViewDataSource = outfits;
    list->layoutIfNeeded();
    for (auto _ : state)
        list->reloadData();
}
BENCHMARK(BM_RelayoutWaterfall2000Items)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return benchframes::runAndJudge();
}
