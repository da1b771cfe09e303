// Laying out and painting a tree of about 2,000 views (picture cells with a
// price label) off-screen at scale 2, as one frame of a busy screen.
//
//   build/app/bench/qova_bench_views

#include "platform/host/renderer.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/view.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int kColumns = 10;
constexpr int kCells = 667; // three views each, and the root and the grid: 2,003 views

ui::Image thumbnail(int i)
{
    ui::ImageContext context({16, 16}, false, 2);
    context.painter().fillRect(QRectF(0, 0, 16, 16), QColor::fromHsv((i * 37) % 360, 120, 230));
    return context.image();
}

// Places its cells in a grid whenever it is laid out.
class Grid : public ui::View {
public:
    using View::View;
    void layoutSubviews() override
    {
        const double w = bounds().size.width / kColumns, h = 40;
        int i = 0;
        for (const auto& cell : subviews()) {
            cell->setFrame({{(i % kColumns) * w, (i / kColumns) * h}, {w, h}});
            cell->subviews()[0]->setFrame({{2, 2}, {w - 4, 24}});
            cell->subviews()[1]->setFrame({{0, 26}, {w, 14}});
            ++i;
        }
    }
};

struct Screen {
    std::shared_ptr<ui::View> root;
    std::shared_ptr<Grid> grid;
    std::vector<std::shared_ptr<ui::Label>> labels;
};

Screen build()
{
    Screen s;
    s.root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 2700}});
    s.root->setBackgroundColor(ui::Color::white(0.95));
    s.grid = std::make_shared<Grid>(ui::Rect{{0, 0}, {375, 2700}});
    s.root->addSubview(s.grid);
    std::vector<ui::Image> pictures;
    for (int i = 0; i < 16; ++i)
        pictures.push_back(thumbnail(i));
    for (int i = 0; i < kCells; ++i) {
        auto cell = std::make_shared<ui::View>();
        cell->setBackgroundColor(ui::Color::white());
        auto picture = std::make_shared<ui::ImageView>();
        picture->setImage(pictures[size_t(i % 16)]);
        picture->setContentMode(ui::ContentMode::ScaleAspectFit);
        auto price = std::make_shared<ui::Label>();
        price->setFont(ui::Font::systemFont(9));
        price->setTextAlignment(ui::TextAlignment::Center);
        price->setTextColor(ui::Color::rgb255(239, 113, 127));
        price->setText(QStringLiteral("￥%1").arg(99 + i));
        cell->addSubview(picture);
        cell->addSubview(price);
        s.grid->addSubview(cell);
        s.labels.push_back(price);
    }
    return s;
}

// One frame: the grid is laid out again and the whole tree painted.
void BM_LayoutAndPaint2000Views(benchmark::State& state)
{
    Screen s = build();
    const host::Renderer renderer(2);
    renderer.render(*s.root); // fonts and caches warm
    for (auto _ : state) {
        s.grid->setNeedsLayout();
        QImage frame = renderer.render(*s.root);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel("2,003 views, 375 x 2700 points at scale 2");
}
BENCHMARK(BM_LayoutAndPaint2000Views)->Unit(benchmark::kMillisecond);

// The same with every label's text changed, so each one lays out its text.
void BM_LayoutAndPaint2000ViewsNewTexts(benchmark::State& state)
{
    Screen s = build();
    const host::Renderer renderer(2);
    renderer.render(*s.root);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (size_t i = 0; i < s.labels.size(); ++i)
            s.labels[i]->setText(QStringLiteral("￥%1").arg(int(i) + round));
        s.grid->setNeedsLayout();
        QImage frame = renderer.render(*s.root);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_LayoutAndPaint2000ViewsNewTexts)->Unit(benchmark::kMillisecond);

// Layout alone: every cell and its two views get frames.
void BM_Layout2000Views(benchmark::State& state)
{
    Screen s = build();
    s.root->layoutIfNeeded();
    for (auto _ : state) {
        s.grid->setNeedsLayout();
        s.root->layoutIfNeeded();
    }
}
BENCHMARK(BM_Layout2000Views)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
