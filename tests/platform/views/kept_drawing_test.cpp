// Cells keep their drawing between frames on screen: the kept picture must
// show exactly what drawing the cell would, and be drawn anew whenever
// anything in the cell changes.

#include "platform/views/painting.h"

#include "platform/views/animation.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/view.h"
#include "tests/support/main_loop_test.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace {

using ui::Color;
using ui::Rect;
using ui::View;

// Paints a translucent colour (setFill changes it) inside its bounds and
// counts its draws.
class PaintedView : public View {
public:
    using View::View;
    void draw(QPainter& painter, const Rect& rect) override
    {
        ++draws;
        painter.fillRect(QRectF(rect.origin.x + 2, rect.origin.y + 2, rect.size.width - 4, rect.size.height - 4),
                         fill.toQColor());
    }
    void setFill(const Color& colour)
    {
        fill = colour;
        setNeedsDisplay();
    }
    Color fill = Color::rgb255(40, 120, 200, 0.5);
    int draws = 0;
};

enum Tag { kLabel = 1, kPicture, kBadge, kCounter, kBar, kCount };

ui::Image picture(Color colour, ui::Size size)
{
    QImage image(int(size.width * 2), int(size.height * 2), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour.toQColor());
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, image.width() - 2, image.height() - 2));
    p.end();
    return ui::Image::fromQImage(image, 2);
}

// A window-like root with a list (clipping) of three cells, apart by the
// list's background; each cell holds
// a label of Chinese text, a picture, a translucent rounded badge with a
// shadow and a border, and a counting view.
struct Screen {
    std::shared_ptr<View> root = std::make_shared<View>(Rect{{0, 0}, {200, 260}});
    std::shared_ptr<View> list = std::make_shared<View>(Rect{{0, 20}, {200, 230}});
    std::vector<std::shared_ptr<View>> cells;

    // `shift` moves every cell from its place.
    Screen(bool keeps, const Color& cellColour, const Color& listColour, ui::Point shift = {})
    {
        root->setBackgroundColor(Color::rgb255(240, 240, 240));
        list->setBackgroundColor(listColour);
        list->setClipsToBounds(true);
        root->addSubview(list);
        for (int i = 0; i < 3; ++i) {
            auto cell = std::make_shared<View>(Rect{{10 + shift.x, 80.0 * i + shift.y}, {180, 76}});
            cell->setKeepsDrawing(keeps);
            cell->setBackgroundColor(cellColour);
            auto label = std::make_shared<ui::Label>(Rect{{60, 10}, {110, 24}});
            label->setTag(kLabel);
            label->setFont(ui::Font::systemFont(15));
            label->setText(QStringLiteral("夏日长裙 %1 号").arg(i));
            cell->addSubview(label);
            auto image = std::make_shared<ui::ImageView>(Rect{{8, 8}, {40, 40}});
            image->setTag(kPicture);
            image->setImage(picture(Color::rgb255(200, 60, 90), {40, 40}));
            cell->addSubview(image);
            auto badge = std::make_shared<View>(Rect{{60, 44}, {50, 24}});
            badge->setTag(kBadge);
            badge->setBackgroundColor(Color::rgb255(255, 200, 0, 0.7));
            badge->layer().setCornerRadius(8);
            badge->layer().setBorderWidth(1);
            badge->layer().setBorderColor(Color::rgb255(90, 90, 90));
            badge->layer().setShadowOpacity(0.4);
            badge->layer().setShadowRadius(2);
            badge->layer().setShadowOffset({0, 1});
            cell->addSubview(badge);
            auto counter = std::make_shared<PaintedView>(Rect{{130, 44}, {40, 24}});
            counter->setTag(kCounter);
            cell->addSubview(counter);
            list->addSubview(cell);
            cells.push_back(cell);
        }
    }

    PaintedView& counter(size_t cell) { return static_cast<PaintedView&>(*cells[cell]->viewWithTag(kCounter)); }
};

// Adds to `parent` an opaque cell that keeps its drawing (unless not
// `keeps`), at `frame`, with a counting view inset by 10 points; answers the
// counting view.
std::shared_ptr<PaintedView> addKeptCell(View& parent, const Rect& frame, bool clips = true, bool keeps = true)
{
    auto cell = std::make_shared<View>(frame);
    cell->setKeepsDrawing(keeps);
    cell->setClipsToBounds(clips);
    cell->setBackgroundColor(Color::rgb255(250, 245, 240));
    auto counter = std::make_shared<PaintedView>(Rect{{10, 10}, {frame.size.width - 20, frame.size.height - 20}});
    cell->addSubview(counter);
    parent.addSubview(cell);
    return counter;
}

// A 200 x 240 point root with a clipping list of `count` kept cells, 80
// points apart, three to a screen (cells that clip or not; not kept, for a
// fresh drawing to compare with).
struct KeptList {
    explicit KeptList(int count, bool clips = true, bool keeps = true)
    {
        root->setBackgroundColor(Color::white());
        list->setClipsToBounds(true);
        root->addSubview(list);
        for (int i = 0; i < count; ++i)
            counters.push_back(addKeptCell(*list, Rect{{10, 80.0 * i}, {180, 76}}, clips, keeps));
    }
    // The draws of cells `first` to `last`.
    int drawsOf(int first, int last) const
    {
        int draws = 0;
        for (int i = first; i <= last; ++i)
            draws += counters[size_t(i)]->draws;
        return draws;
    }
    // Scrolls the list to `top` points.
    void show(double top) { list->setBounds({{0, top}, list->bounds().size}); }

    std::shared_ptr<View> root = std::make_shared<View>(Rect{{0, 0}, {200, 240}});
    std::shared_ptr<View> list = std::make_shared<View>(root->bounds());
    std::vector<std::shared_ptr<PaintedView>> counters;
};

class KeptDrawingTest : public testsupport::MainLoopTest {
protected:
    // One frame on screen at a scale.
    static QImage frame(View& root, double scale = 2)
    {
        QImage image(int(root.bounds().size.width * scale), int(root.bounds().size.height * scale),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        const ui::FrameOnScreen onScreen;
        ui::paintViewContents(root, painter, true);
        return image;
    }

    // Lets the pictures resampled and the kept pictures' memory asked for
    // so far be ready.
    void settle()
    {
        ui::ImageView::waitForPreparedPictures();
        ui::waitForKeptDrawingMemory();
        loop().runUntilIdle();
    }

    // Paints both screens a few frames (the kept one makes its pictures once
    // their memory is ready, and then uses them), letting pictures finish
    // resampling between frames; every frame must be the same.
    void expectSameFrames(Screen& kept, Screen& direct, double scale, const char* what)
    {
        // A picture drawn at another size is resampled on a worker, once for
        // equal pictures: a first frame of one screen could be drawn before
        // that copy is ready and the other's after. Both screens get their
        // copies first; a cell that kept a drawing it should not have keeps
        // it on every frame compared below.
        frame(*kept.root, scale);
        frame(*direct.root, scale);
        settle();
        for (int i = 0; i < 8; ++i) {
            const QImage a = frame(*kept.root, scale);
            const QImage b = frame(*direct.root, scale);
            ASSERT_EQ(a, b) << what << ", frame " << i;
            settle();
        }
    }
};

// A cell composed from its kept picture looks exactly as drawn: over its own
// background, over the list's plain one, over a list that is not plain, at
// whole and at fractional device pixels, in a list scrolled by a fraction of
// a point.
TEST_F(KeptDrawingTest, AKeptCellLooksExactlyAsDrawn)
{
    struct Case {
        const char* name;
        Color cell;
        Color list;
        double scale;
        double offset; // the list's scroll
        bool kept;     // whether the cells come from their pictures
        ui::Point shift{}; // of the cells from their places
    };
    const Color pattern = Color::pattern(picture(Color::rgb255(30, 160, 60), {6, 6}));
    const Case cases[] = {
        {"own background", Color::white(), Color::white(), 2, 0, true},
        {"own background, scrolled", Color::rgb255(250, 246, 240), Color::white(), 2, 37.5, true},
        {"scale 3", Color::white(), Color::white(), 3, 12 + 1.0 / 3, true},
        {"over the list's colour", Color::clear(), Color::rgb255(235, 240, 250), 2, 24, true},
        {"translucent over the list's colour", Color::rgb255(255, 0, 0, 0.2), Color::rgb255(235, 240, 250), 2, 0,
         true},
        {"over a patterned list", Color::clear(), pattern, 2, 0, true},
        {"scrolled by a fraction of a point", Color::white(), Color::white(), 2, 10.3, true},
        {"at a fraction of a device pixel", Color::white(), Color::white(), 2, 10, true, {0, 0.25}},
        {"at fractions across and down, over the list's colour", Color::clear(), Color::rgb255(235, 240, 250), 3,
         7, true, {0.2, 0.1}},
        {"translucent at fractions", Color::rgb255(255, 0, 0, 0.2), Color::rgb255(235, 240, 250), 2, 3, true,
         {0.7, 0.3}},
        {"at a fraction over a patterned list", Color::white(), pattern, 2, 10, true, {0, 0.25}},
        {"translucent at a fraction over a patterned list", Color::rgb255(255, 0, 0, 0.2), pattern, 3, 5, true,
         {0.4, 0.3}},
    };
    for (const Case& c : cases) {
        Screen kept(true, c.cell, c.list, c.shift), direct(false, c.cell, c.list, c.shift);
        kept.list->setBounds({{0, c.offset}, kept.list->bounds().size});
        direct.list->setBounds({{0, c.offset}, direct.list->bounds().size});
        expectSameFrames(kept, direct, c.scale, c.name);
        // Drawn afresh on every frame, or only once and then composed.
        const int draws = kept.counter(1).draws;
        frame(*kept.root, c.scale);
        EXPECT_EQ(kept.counter(1).draws, c.kept ? draws : draws + 1) << c.name;
    }
}

// Cells side by side, each card's shadow reaching a pixel past its cell's
// bottom onto the next one and a subview sticking out at its side: a cell
// is kept with what it spills, the next over what was spilt on it, each
// looking exactly as drawn. Whatever changes under them shows on the next
// frame.
TEST_F(KeptDrawingTest, CellsOverWhatLiesUnderThemAreKeptUntilItChanges)
{
    const Color pattern = Color::pattern(picture(Color::rgb255(30, 160, 60), {6, 6}));
    auto make = [](bool keeps, double shiftDown, bool listInClearView) {
        auto screen = std::make_unique<Screen>(keeps, Color::clear(), Color::rgb255(235, 240, 250));
        if (listInClearView) {
            // As a screen's list lies inside its navigation's clear view.
            auto holder = std::make_shared<View>(screen->root->bounds());
            screen->list->removeFromSuperview();
            holder->addSubview(screen->list);
            screen->root->addSubview(holder);
        }
        for (size_t i = 0; i < screen->cells.size(); ++i) {
            auto& cell = *screen->cells[i];
            cell.setFrame({{10, 80.0 * double(i) + shiftDown}, {180, 80}});
            auto badge = cell.viewWithTag(kBadge);
            badge->setFrame({{60, 56}, {50, 24}}); // its shadow just below the cell
            badge->layer().setShadowRadius(0.5);
            badge->layer().setShadowOffset({0, 0});
            cell.viewWithTag(kCounter)->setFrame({{150, 44}, {40, 24}}); // 10 points past the right
        }
        return screen;
    };
    struct Case {
        const char* name;
        double scale;
        double shiftDown;
        std::function<void(Screen&)> change; // of what lies under the cells
        bool listInClearView = false;
    };
    const Case cases[] = {
        {"list colour changed", 2, 0, [](Screen& s) { s.list->setBackgroundColor(Color::rgb255(250, 235, 240)); }},
        {"list patterned, at a fraction", 2, 0.25, [&](Screen& s) { s.list->setBackgroundColor(pattern); }},
        {"cell above changed, scale 3", 3, 0,
         [](Screen& s) { s.cells[0]->viewWithTag(kBadge)->layer().setShadowOpacity(0.9); }},
        {"list in a clear view, its colour changed", 2, 0,
         [](Screen& s) { s.list->setBackgroundColor(Color::rgb255(250, 235, 240)); }, true},
    };
    for (const Case& c : cases) {
        auto kept = make(true, c.shiftDown, c.listInClearView), direct = make(false, c.shiftDown, c.listInClearView);
        // The first cell spills onto the second, which lies on what was
        // spilt; both are kept.
        auto expectKept = [&](const char* when) {
            const int first = kept->counter(0).draws, second = kept->counter(1).draws;
            frame(*kept->root, c.scale);
            EXPECT_EQ(kept->counter(0).draws, first) << c.name << ": " << when;
            EXPECT_EQ(kept->counter(1).draws, second) << c.name << ": " << when;
        };
        expectSameFrames(*kept, *direct, c.scale, c.name);
        expectKept("kept");
        c.change(*kept);
        c.change(*direct);
        ASSERT_EQ(frame(*kept->root, c.scale), frame(*direct->root, c.scale)) << c.name << ": the frame of the change";
        expectSameFrames(*kept, *direct, c.scale, c.name);
        expectKept("kept again");
    }
}

// Opaque cells, the list's background left out under them until each paints:
// the one above, whose badge's shadow spills past its bottom, looks at what
// it lies on before the next one has painted over its part, and is still
// kept while the list scrolls by uneven whole pixels, each frame exactly as
// drawn.
TEST_F(KeptDrawingTest, ACellSpillingOntoTheNextOpaqueOneStaysKeptWhileScrolled)
{
    auto make = [](bool keeps) {
        auto screen = std::make_unique<Screen>(keeps, Color::white(), Color::rgb255(235, 240, 250));
        for (size_t i = 0; i < screen->cells.size(); ++i) {
            auto& cell = *screen->cells[i];
            cell.setFrame({{10, 80.0 * double(i)}, {180, 80}});
            auto badge = cell.viewWithTag(kBadge);
            badge->setFrame({{60, 56}, {50, 24}}); // its shadow just below the cell
            badge->layer().setShadowRadius(0.5);
            badge->layer().setShadowOffset({0, 0});
        }
        return screen;
    };
    auto kept = make(true), direct = make(false);
    expectSameFrames(*kept, *direct, 2, "at the top");
    double offset = 0;
    for (const double step : {1.0, 3.0, 2.0, 5.0, 1.0, 4.0}) {
        offset += step;
        for (Screen* s : {kept.get(), direct.get()})
            s->list->setBounds({{0, offset}, s->list->bounds().size});
        const int draws = kept->counter(0).draws;
        ASSERT_EQ(frame(*kept->root), frame(*direct->root)) << "scrolled to " << offset;
        EXPECT_EQ(kept->counter(0).draws, draws) << "scrolled to " << offset;
    }
}

// Whatever changes inside a kept cell shows on the next frame and after,
// exactly as drawing the changed cell shows it.
TEST_F(KeptDrawingTest, AChangeInsideAKeptCellIsDrawnAnew)
{
    struct Case {
        const char* name;
        std::function<void(Screen&)> change;
    };
    const Case cases[] = {
        {"label text", [](Screen& s) { std::static_pointer_cast<ui::Label>(s.cells[1]->viewWithTag(kLabel))->setText("秋冬外套"); }},
        {"label colour",
         [](Screen& s) {
             std::static_pointer_cast<ui::Label>(s.cells[1]->viewWithTag(kLabel))->setTextColor(Color::rgb255(220, 0, 0));
         }},
        {"picture",
         [](Screen& s) {
             std::static_pointer_cast<ui::ImageView>(s.cells[1]->viewWithTag(kPicture))
                 ->setImage(picture(Color::rgb255(20, 90, 200), {30, 30}));
         }},
        {"subview frame", [](Screen& s) { s.cells[1]->viewWithTag(kBadge)->setFrame({{70, 40}, {60, 30}}); }},
        {"subview hidden", [](Screen& s) { s.cells[1]->viewWithTag(kBadge)->setHidden(true); }},
        {"subview alpha", [](Screen& s) { s.cells[1]->viewWithTag(kPicture)->setAlpha(0.3); }},
        {"layer border", [](Screen& s) { s.cells[1]->viewWithTag(kBadge)->layer().setBorderColor(Color::blue()); }},
        {"own drawing", [](Screen& s) { s.counter(1).setFill(Color::rgb255(0, 150, 0)); }},
        {"cell background", [](Screen& s) { s.cells[1]->setBackgroundColor(Color::rgb255(255, 240, 245)); }},
        {"subview added",
         [](Screen& s) {
             auto added = std::make_shared<View>(Rect{{150, 10}, {20, 20}});
             added->setBackgroundColor(Color::rgb255(0, 0, 0, 0.6));
             s.cells[1]->addSubview(added);
         }},
        {"subview removed", [](Screen& s) { s.cells[1]->viewWithTag(kPicture)->removeFromSuperview(); }},
        {"subview moved to another cell", [](Screen& s) { s.cells[2]->addSubview(s.cells[1]->viewWithTag(kBadge)); }},
        {"subview brought to front",
         [](Screen& s) {
             auto badge = s.cells[1]->viewWithTag(kBadge);
             badge->setFrame({{20, 20}, {60, 30}});
             loop().runUntilIdle();
             s.cells[1]->sendSubviewToBack(badge.get());
             s.cells[1]->bringSubviewToFront(badge.get());
         }},
        {"grandchild changed",
         [](Screen& s) {
             auto inner = std::make_shared<View>(Rect{{4, 4}, {10, 10}});
             inner->setBackgroundColor(Color::rgb255(0, 0, 200));
             s.cells[1]->viewWithTag(kBadge)->addSubview(inner);
         }},
    };
    for (const Case& c : cases) {
        Screen kept(true, Color::white(), Color::white()), direct(false, Color::white(), Color::white());
        expectSameFrames(kept, direct, 2, c.name);
        const int draws = kept.counter(2).draws;
        c.change(kept);
        c.change(direct);
        expectSameFrames(kept, direct, 2, c.name);
        // The cells that did not change stayed kept.
        if (std::string(c.name) != "subview moved to another cell")
            EXPECT_EQ(kept.counter(2).draws, draws) << c.name;
    }
}

// A count drawn apart from its cell changes on every frame while the cell
// stays kept: each frame shows the new count exactly as drawing the cell
// would, over its own background, a translucent cell on a pattern, at a
// fraction of a pixel, in a clipping bar that is half transparent. Where
// something of the cell lies over the count, or comes to, the cell is drawn
// as it is, and the frames still match.
TEST_F(KeptDrawingTest, ACountDrawnApartChangesWhileItsCellStaysKept)
{
    const Color pattern = Color::pattern(picture(Color::rgb255(30, 160, 60), {6, 6}));
    struct Case {
        const char* name;
        Color cell;
        Color list;
        double scale;
        ui::Point shift;
        std::function<void(Screen&)> make; // more than the bar and its count
        bool kept;
        std::function<void(Screen&)> later; // after the first frames, none: nothing
    };
    const Case cases[] = {
        {"own background", Color::white(), Color::white(), 2, {}, nullptr, true, nullptr},
        {"translucent over a pattern, at a fraction", Color::rgb255(255, 0, 0, 0.2), pattern, 3, {0.4, 0.3}, nullptr,
         true, nullptr},
        {"bar half transparent, scrolled inside", Color::white(), Color::white(), 2, {},
         [](Screen& s) {
             for (auto& cell : s.cells) {
                 auto bar = cell->viewWithTag(kBar);
                 bar->setAlpha(0.5);
                 bar->setClipsToBounds(true);
                 bar->setBounds({{3, 1.5}, bar->bounds().size});
             }
         },
         true, nullptr},
        {"a later sibling over the count", Color::white(), Color::white(), 2, {},
         [](Screen& s) { s.cells[1]->viewWithTag(kCounter)->setFrame({{30, 56}, {40, 24}}); }, false, nullptr},
        {"a bordered bar, the count on its border", Color::white(), Color::white(), 2, {},
         [](Screen& s) {
             s.cells[1]->viewWithTag(kBar)->layer().setBorderWidth(2);
             s.cells[1]->viewWithTag(kBar)->layer().setBorderColor(Color::rgb255(0, 90, 200));
         },
         false, nullptr},
        {"the count moved under a later sibling", Color::white(), Color::white(), 2, {}, nullptr, true,
         [](Screen& s) { s.cells[1]->viewWithTag(kCount)->setFrame({{40, -4}, {44, 16}}); }},
    };
    auto addCount = [](Screen& s) {
        for (auto& cell : s.cells) {
            auto bar = std::make_shared<View>(Rect{{0, 50}, {50, 24}});
            bar->setTag(kBar);
            auto count = std::make_shared<ui::Label>(Rect{{2, 2}, {44, 16}});
            count->setTag(kCount);
            count->setFont(ui::Font::systemFont(10));
            count->setTextColor(Color::rgb255(230, 30, 90));
            count->setDrawnApart(true);
            count->setText(QStringLiteral("剩 02:00"));
            bar->addSubview(count);
            cell->insertSubview(bar, 0);
        }
    };
    for (const Case& c : cases) {
        Screen kept(true, c.cell, c.list, c.shift), direct(false, c.cell, c.list, c.shift);
        for (Screen* s : {&kept, &direct}) {
            addCount(*s);
            if (c.make)
                c.make(*s);
        }
        expectSameFrames(kept, direct, c.scale, c.name);
        for (int second = 59; second > 50; --second) {
            if (second == 55 && c.later) {
                c.later(kept);
                c.later(direct);
            }
            for (Screen* s : {&kept, &direct})
                for (auto& cell : s->cells)
                    std::static_pointer_cast<ui::Label>(cell->viewWithTag(kCount))
                        ->setText(QStringLiteral("剩 01:%1").arg(second));
            const int draws = kept.counter(1).draws;
            ASSERT_EQ(frame(*kept.root, c.scale), frame(*direct.root, c.scale)) << c.name << ", second " << second;
            if (second > 55 || !c.later)
                EXPECT_EQ(kept.counter(1).draws, c.kept ? draws : draws + 1) << c.name << ", second " << second;
            settle();
        }
    }
}

// A cell that draws far outside its bounds, turns something inside or
// animates is drawn as it is, frame after frame.
TEST_F(KeptDrawingTest, CellsThatCannotBeKeptAreDrawnAsTheyAre)
{
    struct Case {
        const char* name;
        std::function<void(Screen&)> make;
    };
    const Case cases[] = {
        {"subview sticking far out", [](Screen& s) { s.cells[1]->viewWithTag(kBadge)->setFrame({{150, 50}, {80, 60}}); }},
        {"picture filling beyond its view",
         [](Screen& s) {
             auto image = s.cells[1]->viewWithTag(kPicture);
             image->setContentMode(ui::ContentMode::Center);
             image->setFrame({{2, 30}, {10, 10}});
         }},
        {"turned subview",
         [](Screen& s) { s.cells[1]->viewWithTag(kBadge)->setTransform(ui::Transform::rotation(0.3)); }},
        {"animating subview",
         [](Screen& s) {
             ui::animate(10, [&] { s.cells[1]->viewWithTag(kBadge)->setAlpha(0.2); });
         }},
    };
    for (const Case& c : cases) {
        Screen kept(true, Color::white(), Color::white()), direct(false, Color::white(), Color::white());
        c.make(kept);
        c.make(direct);
        loop().runUntilIdle();
        for (int i = 0; i < 5; ++i) {
            const int draws = kept.counter(1).draws;
            ASSERT_EQ(frame(*kept.root), frame(*direct.root)) << c.name << ", frame " << i;
            EXPECT_GT(kept.counter(1).draws, draws) << c.name << ", frame " << i;
            advance(0.5);
            settle();
        }
    }
}

// A list scrolled by any amount moves its cells by whole device pixels:
// they stay kept, frame after frame, and look as drawn. A list that moves
// by fractions of a pixel puts its cells at another fraction every frame:
// they are drawn as they are, each frame as drawing shows them, and kept
// again once they rest.
TEST_F(KeptDrawingTest, CellsMovingByFractionsAreDrawnAsTheyAreUntilTheyRest)
{
    Screen kept(true, Color::white(), Color::white()), direct(false, Color::white(), Color::white());
    expectSameFrames(kept, direct, 2, "at rest");
    for (int i = 1; i <= 4; ++i) {
        const ui::Rect scrolled{{0, 0.3 * i}, kept.list->bounds().size};
        kept.list->setBounds(scrolled);
        direct.list->setBounds(scrolled);
        const int draws = kept.counter(1).draws;
        ASSERT_EQ(frame(*kept.root), frame(*direct.root)) << "scrolled " << i;
        EXPECT_EQ(kept.counter(1).draws, draws) << "scrolled " << i;
    }
    for (int i = 1; i <= 4; ++i) {
        // The list itself moves: nothing in the cells changed.
        const ui::Rect moved{{0, 20 + 0.3 * i}, kept.list->bounds().size};
        kept.list->setFrame(moved);
        direct.list->setFrame(moved);
        const int draws = kept.counter(1).draws;
        ASSERT_EQ(frame(*kept.root), frame(*direct.root)) << "moved " << i;
        EXPECT_EQ(kept.counter(1).draws, draws + 1) << "moved " << i;
    }
    expectSameFrames(kept, direct, 2, "resting again");
    const int draws = kept.counter(1).draws;
    frame(*kept.root);
    EXPECT_EQ(kept.counter(1).draws, draws) << "kept once it rests";
}

// A screen's cells are kept on its first frame, whatever the frame's budget
// of pictures, so that its next frames only compose. Cells that changed are
// kept again over several frames: a frame makes pictures of at most an
// eighth of its own pixels (one picture at least), the others drawn as they
// are until a later frame keeps them. Every frame looks as drawn.
TEST_F(KeptDrawingTest, ANewScreenIsKeptOnItsFirstFrameAndChangedCellsOverSeveral)
{
    ui::dropKeptDrawings(); // no spare memory from before
    Screen kept(true, Color::white(), Color::white()), direct(false, Color::white(), Color::white());
    auto drawsOfAll = [&] {
        int draws = 0;
        for (size_t cell = 0; cell < kept.cells.size(); ++cell)
            draws += kept.counter(cell).draws;
        return draws;
    };
    // Each cell's picture (180 x 76 points and a margin, at 2) is more than
    // an eighth of the 200 x 260 frame.
    auto expectDrawnPerFrame = [&](const std::vector<int>& drawn, const char* what) {
        for (size_t f = 0; f < drawn.size(); ++f) {
            const int before = drawsOfAll();
            ASSERT_EQ(frame(*kept.root), frame(*direct.root)) << what << ", frame " << f;
            EXPECT_EQ(drawsOfAll() - before, drawn[f]) << what << ", frame " << f;
            settle();
        }
    };
    expectDrawnPerFrame({3, 0, 0}, "a new screen");
    for (size_t cell = 0; cell < kept.cells.size(); ++cell) {
        kept.counter(cell).setFill(Color::rgb255(200, 80, 40, 0.5));
        direct.counter(cell).setFill(Color::rgb255(200, 80, 40, 0.5));
    }
    // The frame that finds them changed draws them as they are; then one
    // picture a frame.
    expectDrawnPerFrame({3, 3, 2, 1, 0}, "changed");
}

// A cell coming into sight among cells already shown is drawn as it is on
// its first frame and kept on a later one, within that frame's budget; a
// whole new screenful coming into sight is kept at once.
TEST_F(KeptDrawingTest, ACellComingIntoSightAmongOthersWaitsItsTurn)
{
    ui::dropKeptDrawings(); // no spare memory from before
    KeptList cells(9);
    auto& root = cells.root;
    auto& counters = cells.counters;
    auto drawsOf = [&](int first, int last) { return cells.drawsOf(first, last); };
    frame(*root);
    EXPECT_EQ(drawsOf(0, 2), 3) << "the first screen, kept at once";
    EXPECT_EQ(drawsOf(3, 8), 0);
    frame(*root);
    EXPECT_EQ(drawsOf(0, 2), 3) << "composed";

    cells.show(40);
    frame(*root);
    EXPECT_EQ(counters[3]->draws, 1) << "drawn as it is";
    for (int i = 0; i < 4; ++i) {
        settle();
        frame(*root);
    }
    const int kept = counters[3]->draws;
    EXPECT_GE(kept, 2) << "drawn as it is first, then into its picture";
    frame(*root);
    EXPECT_EQ(counters[3]->draws, kept) << "kept on a later frame";
    EXPECT_EQ(drawsOf(0, 2), 3) << "the others composed all along";

    cells.show(480);
    frame(*root);
    EXPECT_EQ(drawsOf(6, 8), 3) << "a new screenful, kept at once";
    frame(*root);
    EXPECT_EQ(drawsOf(6, 8), 3) << "composed";

    // A new page sliding in, a few points of it in sight: its cells are not
    // kept whole for so little.
    auto page = std::make_shared<View>(Rect{{190, 0}, {200, 240}});
    root->addSubview(page);
    std::vector<std::shared_ptr<PaintedView>> onPage;
    for (int i = 0; i < 3; ++i)
        onPage.push_back(addKeptCell(*page, Rect{{0, 80.0 * i}, {200, 76}}));
    auto drawsOnPage = [&] { return onPage[0]->draws + onPage[1]->draws + onPage[2]->draws; };
    frame(*root);
    EXPECT_EQ(drawsOnPage(), 3);
    frame(*root);
    EXPECT_GT(drawsOnPage(), 3) << "drawn again, or kept within the frame's budget";
}

// The kept pictures take room for what is on screen and a little more:
// scrolled screen by screen down a long list, every screen's cells are kept
// (they do not push one another out), and the cells of a screen scrolled
// far away have let their pictures go, so they are drawn again on coming
// back.
TEST_F(KeptDrawingTest, KeptPicturesTakeRoomForTheScreenAndALittleMore)
{
    constexpr int kPerScreen = 3, kScreens = 4;
    KeptList cells(kPerScreen * kScreens);
    auto& root = cells.root;
    auto drawsOf = [&](int screen) { return cells.drawsOf(screen * kPerScreen, screen * kPerScreen + kPerScreen - 1); };
    auto show = [&](int screen) { cells.show(240.0 * screen); };
    for (int screen = 0; screen < kScreens; ++screen) {
        show(screen);
        // The frames that ask for the pictures' memory and make them, one a
        // frame.
        for (int i = 0; i < 6; ++i) {
            frame(*root);
            settle();
        }
        const int draws = drawsOf(screen);
        frame(*root);
        EXPECT_EQ(drawsOf(screen), draws) << "screen " << screen << " kept whole";
    }
    show(0);
    const int draws = drawsOf(0);
    frame(*root);
    EXPECT_EQ(drawsOf(0), draws + kPerScreen) << "the first screen's pictures went";
}

// A list of cells of five heights, scrolled a little each frame as a fling
// does: the cells are reused for rows of other heights, and the kept
// pictures' memory stays near what the pictures in sight need (each
// picture's memory at most half as large again as the picture), within
// half as much again as the frame and a twentieth otherwise; on average,
// within three tenths more (free pages kept written for the rows coming
// in). A row coming into sight is kept on its first frame, in the memory
// of rows that left, mostly; the cells in sight stay kept.
TEST_F(KeptDrawingTest, KeptPicturesTakeMemoryNearWhatTheCellsInSightNeed)
{
    ui::dropKeptDrawings(); // no spare memory from before
    constexpr double kScale = 2;
    auto root = std::make_shared<View>(Rect{{0, 0}, {200, 240}});
    root->setBackgroundColor(Color::white());
    auto list = std::make_shared<View>(root->bounds());
    list->setClipsToBounds(true);
    root->addSubview(list);
    std::vector<Rect> rows;
    double y = 0;
    for (int i = 0; i < 40; ++i) {
        const double height = 64 + (i * 37 % 5) * 16;
        rows.push_back({{10, y}, {180, height}});
        y += height;
    }
    // The cells in sight, each at its row; a cell whose row left the sight
    // is reused for the next row that comes into it, as a list does.
    std::map<size_t, std::shared_ptr<View>> shown;
    int placed = 0; // rows that came into sight
    std::vector<std::shared_ptr<View>> unused;
    std::vector<std::shared_ptr<PaintedView>> counters;
    // Scrolls the list to `top` points; answers what the pictures of the
    // cells in sight take (their device pixels and a margin of 4 around).
    auto show = [&](double top) {
        list->setBounds({{0, top}, list->bounds().size});
        auto inSight = [&](size_t row) {
            return rows[row].origin.y < top + 240 && rows[row].origin.y + rows[row].size.height > top;
        };
        for (auto it = shown.begin(); it != shown.end();) {
            if (inSight(it->first)) {
                ++it;
                continue;
            }
            it->second->setHidden(true);
            unused.push_back(it->second);
            it = shown.erase(it);
        }
        qsizetype needed = 0;
        for (size_t row = 0; row < rows.size(); ++row) {
            if (!inSight(row))
                continue;
            const Rect& r = rows[row];
            needed += qsizetype(r.size.width * kScale + 8) * qsizetype(r.size.height * kScale + 8) * 4;
            if (shown.count(row))
                continue;
            std::shared_ptr<View> cell;
            if (unused.empty()) {
                counters.push_back(addKeptCell(*list, r));
                cell = counters.back()->superview();
            } else {
                cell = unused.back();
                unused.pop_back();
                cell->setHidden(false);
                cell->setFrame(r);
                cell->subviews().front()->setFrame({{10, 10}, {r.size.width - 20, r.size.height - 20}});
            }
            shown[row] = cell;
            ++placed;
        }
        return needed;
    };
    const qsizetype frameBytes = qsizetype(200 * kScale) * qsizetype(240 * kScale) * 4;
    // What the cells in sight needed on the last few frames: the picture of
    // a cell that left stays until a new one is made, and its memory is
    // what a cell coming in takes.
    std::deque<qsizetype> recent;
    qsizetype most = 0, neededThen = 0;
    double heldInAll = 0, neededInAll = 0;
    for (double top = 0; top + 240 <= y; top += 24) {
        const qsizetype needed = show(top);
        recent.push_back(needed);
        if (recent.size() > 4)
            recent.pop_front();
        frame(*root, kScale);
        settle();
        const qsizetype held = ui::keptDrawingBytes();
        heldInAll += double(held);
        neededInAll += double(needed);
        const qsizetype lately = *std::max_element(recent.begin(), recent.end());
        if (held > std::max(frameBytes * 31 / 20, lately * 3 / 2) && held > most) {
            most = held;
            neededThen = lately;
        }
    }
    EXPECT_EQ(most, 0) << "held " << most << " bytes where the cells in sight needed " << neededThen
                       << " and the frame takes " << frameBytes;
    EXPECT_LE(heldInAll, 1.3 * neededInAll) << "on average";
    int draws = 0;
    for (const auto& counter : counters)
        draws += counter->draws;
    EXPECT_LE(draws, placed + placed / 2)
        << "the rows coming into sight take the memory of those that left, whatever their heights, and are kept on "
           "the frame they come in (each drawn once)";
    frame(*root, kScale);
    int drawsAfter = 0;
    for (const auto& counter : counters)
        drawsAfter += counter->draws;
    EXPECT_EQ(drawsAfter, draws) << "the cells in sight are kept";
}

// Cells on screen keep their pictures even when together they take more
// than the pictures' budget (tall cells, kept whole, on a small screen): a
// picture shown on the frame being painted is not let go of for another, so
// they do not push each other out frame after frame. Nor does one coming
// into sight push out those painted after it, shown on the frame before.
TEST_F(KeptDrawingTest, CellsOnScreenKeepTheirPicturesPastTheBudget)
{
    auto root = std::make_shared<View>(Rect{{0, 0}, {300, 100}});
    root->setBackgroundColor(Color::white());
    std::vector<std::shared_ptr<PaintedView>> counters;
    // Each picture is larger than two frames of 300 x 100 points.
    for (int i = 0; i < 2; ++i)
        counters.push_back(addKeptCell(*root, Rect{{100.0 * i, 0}, {100, 700}}));
    for (int i = 0; i < 6; ++i) {
        frame(*root);
        settle();
    }
    const int first = counters[0]->draws, second = counters[1]->draws;
    for (int i = 0; i < 3; ++i)
        frame(*root);
    EXPECT_EQ(counters[0]->draws, first);
    EXPECT_EQ(counters[1]->draws, second);

    // A third, painted before them.
    auto third = std::make_shared<View>();
    counters.push_back(addKeptCell(*third, Rect{{200, 0}, {100, 700}}));
    root->insertSubview(third->subviews().front(), 0);
    for (int i = 0; i < 6; ++i) {
        frame(*root);
        settle();
    }
    EXPECT_EQ(counters[0]->draws, first) << "kept while the third was kept";
    EXPECT_EQ(counters[1]->draws, second) << "kept while the third was kept";
    const int kept = counters[2]->draws;
    frame(*root);
    EXPECT_EQ(counters[2]->draws, kept) << "the third kept too";
}

// However many cells a list holds in its tree, the kept pictures take memory
// for those in sight: a list of cells that do not clip their drawing, all
// placed (none left out for being scrolled away), stays within the budget
// of a screen this size on its first frames and through a long scroll of
// jumps; so does a pile of cells all in sight at one place, within the
// pictures' bound. Every frame is what a fresh drawing gives.
TEST_F(KeptDrawingTest, KeptPicturesStayWithinTheirBudgetForAnyTree)
{
    constexpr double kScale = 2;
    const qsizetype frameBytes = qsizetype(200 * kScale) * qsizetype(240 * kScale) * 4;
    constexpr qsizetype kBound = 16 * 1024 * 1024;
    struct Case {
        const char* name;
        int cells;
        bool clips;
        int jumps; // frames of the scroll after the first ones
    } const cases[] = {
        {"400 cells that clip", 400, true, 0},
        {"400 cells that do not clip", 400, false, 0},
        {"120 cells that do not clip, scrolled", 120, false, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::dropKeptDrawings();
        KeptList kept(c.cells, c.clips), drawn(c.cells, c.clips, false);
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(frame(*kept.root, kScale), frame(*drawn.root, kScale)) << "first frames, " << i;
            settle();
        }
        EXPECT_LE(ui::keptDrawingBytes(), frameBytes * 31 / 20) << "after the first frames";
        const int draws = kept.drawsOf(0, 2);
        frame(*kept.root, kScale);
        EXPECT_EQ(kept.drawsOf(0, 2), draws) << "the cells in sight are kept";
        std::uint32_t seed = 12345;
        qsizetype most = 0;
        const double end = 80.0 * c.cells - 240;
        for (int i = 0; i < c.jumps; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Mostly short steps, as a fling's; now and then far away.
            const double top = seed % 8 == 0 ? double(seed >> 8) / double(1u << 24) * end
                                              : std::clamp(kept.list->bounds().origin.y + double(seed >> 24) - 128, 0.0, end);
            kept.show(top);
            drawn.show(top);
            const QImage shown = frame(*kept.root, kScale);
            if (i % 50 == 0)
                ASSERT_EQ(shown, frame(*drawn.root, kScale)) << "scrolled to " << top;
            settle();
            most = std::max(most, ui::keptDrawingBytes());
        }
        EXPECT_LE(most, frameBytes * 31 / 20) << "through the scroll";
    }
    // A pile of 120 cells, each drawn over the ones under it, all in sight.
    ui::dropKeptDrawings();
    auto root = std::make_shared<View>(Rect{{0, 0}, {200, 240}});
    root->setBackgroundColor(Color::white());
    std::vector<std::shared_ptr<PaintedView>> pile;
    for (int i = 0; i < 120; ++i)
        pile.push_back(addKeptCell(*root, Rect{{double(i % 4), double(i % 5)}, {196, 236}}, false));
    qsizetype most = 0;
    for (int i = 0; i < 8; ++i) {
        frame(*root, kScale);
        settle();
        most = std::max(most, ui::keptDrawingBytes());
    }
    EXPECT_LE(most, kBound) << "a pile in sight";
    ui::dropKeptDrawings();
}

// Outside a frame on screen (a snapshot, a picture to share) nothing is kept.
TEST_F(KeptDrawingTest, OnlyFramesOnScreenKeepDrawings)
{
    Screen screen(true, Color::white(), Color::white());
    for (int i = 0; i < 3; ++i) {
        const ui::Image image = ui::renderImage(*screen.root, 2);
        ASSERT_FALSE(image.isNull());
    }
    EXPECT_EQ(screen.counter(0).draws, 3);
}

} // namespace

// A memory warning lets the kept pictures and their memory go: the next
// frame draws the cells again, the same to the pixel, and keeps them anew.
TEST_F(KeptDrawingTest, DroppedPicturesAreDrawnAgainTheSame)
{
    Screen kept(true, Color::white(), Color::white()), direct(false, Color::white(), Color::white());
    expectSameFrames(kept, direct, 2, "before the drop");
    const int draws = kept.counter(1).draws;
    ui::dropKeptDrawings();
    EXPECT_EQ(ui::keptDrawingBytes(), 0) << "no picture, nor memory kept for the next ones";
    EXPECT_EQ(frame(*kept.root), frame(*direct.root));
    EXPECT_EQ(kept.counter(1).draws, draws + 1) << "drawn again once the picture is gone";
    expectSameFrames(kept, direct, 2, "after the drop");
}
