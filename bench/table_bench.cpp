// Scrolling a table of 2,000 rows of different heights by ten screens, one
// frame at a time: each frame moves the offset, lays the table out (cells
// leaving and coming into view, reused by identifier) and paints the screen
// off-screen at scale 2. Reports the worst and the median frame.
//
//   build/app/bench/qova_bench_table

#include "platform/host/renderer.h"
#include "platform/views/painting.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/table_view.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "bench/frame_stats.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

constexpr int kRows = 2000;
constexpr double kScreenWidth = 375;
constexpr double kScreenHeight = 667;
constexpr double kStep = 24; // points per frame: a brisk fling at 60 frames a second

// CPU time of this thread, in milliseconds: a frame's own work, without the
// time the machine gave to others meanwhile.
using benchframes::threadCpuMs;

// A goods row: a picture, a name over two lines and a price.
class GoodsCell : public ui::TableViewCell {
public:
    GoodsCell() : TableViewCell(ui::TableViewCellStyle::Default, "GoodsCell")
    {
        picture = std::make_shared<ui::ImageView>();
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        name = std::make_shared<ui::Label>();
        name->setFont(ui::Font::systemFont(14));
        name->setNumberOfLines(2);
        name->setLineBreakMode(ui::LineBreakMode::WordWrap);
        price = std::make_shared<ui::Label>();
        price->setFont(ui::Font::boldSystemFont(13));
        price->setTextColor(ui::Color::rgb255(239, 113, 127));
        contentView()->addSubview(picture);
        contentView()->addSubview(name);
        contentView()->addSubview(price);
    }
    void layoutSubviews() override
    {
        TableViewCell::layoutSubviews();
        const ui::Size s = contentView()->bounds().size;
        picture->setFrame({{10, 8}, {s.height - 16, s.height - 16}});
        name->setFrame({{s.height, 8}, {s.width - s.height - 10, 40}});
        price->setFrame({{s.height, s.height - 28}, {120, 20}});
    }
    std::shared_ptr<ui::ImageView> picture;
    std::shared_ptr<ui::Label> name;
    std::shared_ptr<ui::Label> price;
};

// The same row on a rounded card, as the people, broadcast and coupon lists
// show theirs.
class CardCell : public GoodsCell {
public:
    CardCell()
    {
        card = std::make_shared<ui::View>();
        card->setBackgroundColor(ui::Color::rgb255(246, 244, 242));
        card->layer().setCornerRadius(8);
        contentView()->insertSubview(card, 0);
    }
    void layoutSubviews() override
    {
        GoodsCell::layoutSubviews();
        card->setFrame(ui::Rect{{0, 0}, contentView()->bounds().size}.insetBy(4, 3));
    }
    std::shared_ptr<ui::View> card;
};

class Goods : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit Goods(bool onCards = false) : onCards(onCards)
    {
        for (int i = 0; i < 12; ++i) {
            ui::ImageContext context({60, 60}, true, 2);
            context.painter().fillRect(QRectF(0, 0, 60, 60), QColor::fromHsv((i * 29) % 360, 110, 235));
            pictures.push_back(context.image());
        }
    }
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    bool implements(ui::TableViewDelegate::Op op) const override { return op == ui::TableViewDelegate::Op::HeightForRow; }
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }

    int numberOfRowsInSection(ui::TableView&, int) override { return kRows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override
    {
        auto cell = std::static_pointer_cast<GoodsCell>(table.dequeueReusableCellWithIdentifier("GoodsCell"));
        if (!cell && onCards)
            cell = std::make_shared<CardCell>();
        if (!cell)
            cell = std::make_shared<GoodsCell>();
        cell->picture->setImage(pictures[size_t(path.row) % pictures.size()]);
        cell->name->setText(QStringLiteral("春夏新款连衣裙 第%1款 修身显瘦 通勤约会").arg(path.row));
        cell->price->setText(QStringLiteral("￥%1.00").arg(99 + path.row % 400));
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override
    {
        return 64 + (path.row * 37 % 5) * 16; // 64 … 128
    }
    std::vector<ui::Image> pictures;
    bool onCards;
};

// `state.range(0)`: the rows sit on rounded cards.
void BM_ScrollTable2000RowsTenScreens(benchmark::State& state)
{
    auto goods = std::make_shared<Goods>(state.range(0) != 0);
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {kScreenWidth, kScreenHeight}});
    auto table = std::make_shared<ui::TableView>(root->bounds());
    table->setDataSource(goods);
    table->setDelegate(goods);
    root->addSubview(table);
    table->reloadData();
    const host::Renderer renderer(2);
    QImage frame; // the back buffer, kept between frames
    const ui::FrameOnScreen onScreen; // each one painted as on screen
    const int perScroll = int(10 * kScreenHeight / kStep);
    std::vector<double> cpu; // milliseconds of this thread's time per frame
    auto scroll = [&](std::vector<double>& frames) {
        for (int i = 1; i <= perScroll; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuMs();
            table->setContentOffset({0, i * kStep});
            renderer.renderInto(*root, frame);
            benchmark::DoNotOptimize(frame.constBits());
            frames.push_back(benchframes::msSince(start));
            cpu.push_back(threadCpuMs() - cpuStart);
        }
    };
    // The first pass meets every glyph and every cell for the first time.
    std::vector<double> cold;
    renderer.renderInto(*root, frame);
    scroll(cold);
    cpu.clear();

    std::vector<double> frames; // milliseconds
    for (auto _ : state) {
        state.PauseTiming();
        table->setContentOffset({0, 0});
        renderer.renderInto(*root, frame);
        state.ResumeTiming();
        scroll(frames);
    }
    state.counters["cold_worst_ms"] = *std::max_element(cold.begin(), cold.end());
    state.counters["frames"] = double(frames.size());
    benchframes::reportSpread(state, "ms", frames, true);
    benchframes::reportSpread(state, "cpu_ms", cpu);
    state.SetLabel(state.range(0) ? "2,000 rows on rounded cards, 375 x 667 at scale 2, 24 points a frame"
                                  : "2,000 rows of 64-128 points, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollTable2000RowsTenScreens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reloading the 2,000 rows: every height asked, the visible cells placed.
void BM_ReloadTable2000Rows(benchmark::State& state)
{
    auto goods = std::make_shared<Goods>();
    auto table = std::make_shared<ui::TableView>(ui::Rect{{0, 0}, {kScreenWidth, kScreenHeight}});
    table->setDataSource(goods);
    table->setDelegate(goods);
    table->reloadData();
    for (auto _ : state)
        table->reloadData();
}
BENCHMARK(BM_ReloadTable2000Rows)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return benchframes::runAndJudge();
}
