#include "platform/views/painting.h"

#include "platform/views/image_view.h"
#include "platform/views/view.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/pixel_compare.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include <gtest/gtest.h>

namespace {

using ui::Color;
using ui::Point;
using ui::Rect;
using ui::View;

// Fills its bounds and counts how often it was asked to draw.
class CountingView : public View {
public:
    using View::View;
    void draw(QPainter& painter, const Rect& rect) override
    {
        ++draws;
        painter.fillRect(QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height), Qt::red);
    }
    int draws = 0;
};

std::shared_ptr<CountingView> counting(const Rect& frame, bool clips = true)
{
    auto view = std::make_shared<CountingView>(frame);
    view->setClipsToBounds(clips);
    return view;
}

// The pixel at a point (in points) of a picture rendered at scale 2.
QColor pixel(const ui::Image& image, Point p)
{
    return QColor::fromRgba(image.qimage().pixel(int(p.x * 2), int(p.y * 2)));
}

class PaintingTest : public testsupport::MainLoopTest {};

enum class Shows { Nothing, Content, Shadow };

// Painting leaves out views that clip to their bounds and lie wholly outside
// what can show; whatever reaches into sight (a shadow, a subview sticking
// out of a parent that does not clip, a turned corner) is still drawn.
TEST_F(PaintingTest, LeavesOutOnlyClippedViewsThatCannotShow)
{
    struct Case {
        const char* name;
        // Adds the views to a 100 x 100 root; gives the view to watch.
        std::function<std::shared_ptr<CountingView>(View& root)> build;
        int draws;
        Point probe; // a point where the watched view would show
        Shows shows; // what shows there
    };
    const Case cases[] = {
        {"below the root", [](View& root) {
             auto v = counting({{10, 120}, {40, 20}});
             root.addSubview(v);
             return v;
         }, 0, {30, 95}, Shows::Nothing},
        {"across the bottom edge", [](View& root) {
             auto v = counting({{10, 90}, {40, 20}});
             root.addSubview(v);
             return v;
         }, 1, {30, 95}, Shows::Content},
        {"outside, its shadow reaching in", [](View& root) {
             auto v = counting({{10, 102}, {40, 20}});
             v->setBackgroundColor(Color::blue());
             v->layer().setShadowOpacity(1);
             v->layer().setShadowOffset({0, -8});
             v->layer().setShadowRadius(1);
             root.addSubview(v);
             return v;
         }, 1, {30, 97}, Shows::Shadow},
        {"beside the root with a shadow that stays outside", [](View& root) {
             auto v = counting({{110, 10}, {40, 20}}); // a page laid out to the right
             v->setBackgroundColor(Color::blue());
             v->layer().setShadowOpacity(1);
             v->layer().setShadowOffset({0, 0});
             v->layer().setShadowRadius(3); // reaches 6 points out: to x 104
             root.addSubview(v);
             return v;
         }, 0, {98, 20}, Shows::Nothing},
        {"beside the root, its shadow path reaching in", [](View& root) {
             auto v = counting({{110, 10}, {40, 20}});
             v->setBackgroundColor(Color::blue());
             v->layer().setShadowOpacity(1);
             v->layer().setShadowOffset({0, 0});
             v->layer().setShadowRadius(1);
             v->layer().setShadowPath(Rect{{-30, 0}, {70, 20}}); // from x 80 in the root
             root.addSubview(v);
             return v;
         }, 1, {90, 20}, Shows::Shadow},
        {"inside a parent outside that does not clip", [](View& root) {
             auto parent = std::make_shared<View>(Rect{{0, 150}, {100, 20}});
             auto v = counting({{10, -100}, {40, 20}});
             parent->addSubview(v);
             root.addSubview(parent);
             return v;
         }, 1, {30, 60}, Shows::Content},
        {"scrolled out of a clipping parent", [](View& root) {
             auto list = std::make_shared<View>(Rect{{0, 0}, {100, 50}});
             list->setClipsToBounds(true);
             auto v = counting({{10, 40}, {40, 20}});
             list->addSubview(v);
             list->setBounds({{0, 100}, {100, 50}});
             root.addSubview(list);
             return v;
         }, 0, {30, 45}, Shows::Nothing},
        {"scrolled into a clipping parent", [](View& root) {
             auto list = std::make_shared<View>(Rect{{0, 0}, {100, 50}});
             list->setClipsToBounds(true);
             auto v = counting({{10, 120}, {40, 20}});
             list->addSubview(v);
             list->setBounds({{0, 100}, {100, 50}});
             root.addSubview(list);
             return v;
         }, 1, {30, 30}, Shows::Content},
        {"a page laid out right beside the root's edge", [](View& root) {
             auto v = counting({{100, 0}, {100, 100}});
             v->addSubview(counting({{0, 10}, {100, 20}}, false)); // not clipping, all of it in the page
             root.addSubview(v);
             return v;
         }, 0, {99.5, 20}, Shows::Nothing},
        {"a page reaching one device pixel in", [](View& root) {
             auto v = counting({{99.5, 0}, {100, 100}});
             root.addSubview(v);
             return v;
         }, 1, {99.5, 20}, Shows::Content},
        {"beside a clipping parent, inside the root", [](View& root) {
             auto column = std::make_shared<View>(Rect{{0, 0}, {50, 100}});
             column->setClipsToBounds(true);
             auto v = counting({{60, 10}, {30, 30}});
             column->addSubview(v);
             root.addSubview(column);
             return v;
         }, 0, {75, 25}, Shows::Nothing},
        {"turned so that a corner reaches in", [](View& root) {
             auto v = counting({{30, 105}, {40, 40}}); // centre (50, 125), corners 28 points out
             v->setTransform(ui::Transform::rotation(std::numbers::pi / 4));
             root.addSubview(v);
             return v;
         }, 1, {50, 99}, Shows::Content},
    };
    for (const Case& c : cases) {
        auto root = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
        root->setBackgroundColor(Color::white());
        auto watched = c.build(*root);
        const ui::Image shot = ui::renderImage(*root, 2);
        EXPECT_EQ(watched->draws, c.draws) << c.name;
        const QColor got = pixel(shot, c.probe);
        switch (c.shows) {
        case Shows::Nothing: EXPECT_EQ(got, QColor(Qt::white)) << c.name; break;
        case Shows::Content: EXPECT_EQ(got, QColor(Qt::red)) << c.name; break;
        case Shows::Shadow: EXPECT_LT(qGray(got.rgb()), 128) << c.name; break;
        }
    }
}

// A shadow painted again (the next frame, or an equal card) looks exactly as
// the first time, and one of another colour or shape is its own.
// A long card's shadow is blurred short and stretched along its straight
// sides; it must come out as the whole card blurred at once would.
TEST_F(PaintingTest, AStretchedShadowIsTheWholeShapeBlurred)
{
    struct Case {
        const char* name;
        QRectF shape;
        double radius;
        int corners;
        double scale;
        double blur;
    };
    const Case cases[] = {
        {"tall square card at 2", {0, 0, 355, 600}, 0, ui::Layer::AllCorners, 2, 4},
        {"rounded card at 2", {0, 0, 345, 420}, 8, ui::Layer::AllCorners, 2, 6},
        {"fractional place and size at 3", {0.4, 0.7, 201.3, 333.3}, 12.5, ui::Layer::AllCorners, 3, 3},
        {"top corners only, wide", {0, 0, 600, 90}, 10, ui::Layer::TopLeft | ui::Layer::TopRight, 2, 5},
        {"round ends at 1", {0, 0, 300, 60}, 30, ui::Layer::AllCorners, 1, 2},
        {"too short to stretch", {0, 0, 40, 40}, 6, ui::Layer::AllCorners, 2, 8},
    };
    for (const Case& c : cases) {
        const Color colour(0.1, 0.0, 0.3, 0.8);
        const QImage stretched = ui::shadowPicture(c.shape, c.radius, c.corners, c.scale, c.blur, colour);
        const QImage whole = ui::shadowPicture(c.shape, c.radius, c.corners, c.scale, c.blur, colour, true);
        ASSERT_FALSE(whole.isNull()) << c.name;
        EXPECT_EQ(stretched, whole) << c.name;
        // And the shadow is there: dark under the middle of the card, clear
        // at the picture's corner.
        EXPECT_GT(qAlpha(whole.pixel(whole.width() / 2, whole.height() / 2)), 150) << c.name;
        EXPECT_EQ(qAlpha(whole.pixel(0, 0)), 0) << c.name;

        // Drawn from the short picture in parts, at a fractional place and
        // part opacity, it looks as the whole picture drawn there: no seams.
        auto canvas = [&](bool parts, QPointF at = QPointF(16.3, 17.6)) {
            QImage image(int(std::ceil((c.shape.width() + 40) * c.scale)), int(std::ceil((c.shape.height() + 40) * c.scale)),
                         QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(250, 250, 240));
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.scale(c.scale, c.scale);
            painter.translate(at);
            painter.setOpacity(0.6);
            if (parts) {
                ui::drawShadow(painter, c.shape, c.radius, c.corners, c.blur, colour);
            } else {
                const QRectF box = c.shape.adjusted(-2 * c.blur, -2 * c.blur, 2 * c.blur, 2 * c.blur);
                painter.drawImage(box, whole, QRectF(whole.rect()));
            }
            return image;
        };
        const QImage parts = canvas(true), reference = canvas(false);
        // Qt samples a picture drawn a shade smaller (the whole one: whole
        // pixels over the box) with coarser weights than one stretched (the
        // middle parts): where the shadow fades fastest they differ by a few
        // levels in 255, and nowhere by more.
        EXPECT_LE(testsupport::largestChannelDifference(parts, reference, false), 16) << c.name;
        // Landing on whole device pixels, the parts are copies: the same
        // pixels as the whole picture copied there.
        auto onWholePixels = [&](double edge) { return std::round((edge + 16) * c.scale) / c.scale - edge; };
        const QPointF at(onWholePixels(c.shape.left() - 2 * c.blur), onWholePixels(c.shape.top() - 2 * c.blur));
        EXPECT_LE(testsupport::largestChannelDifference(canvas(true, at), canvas(false, at), false), 1) << c.name;
    }
}

TEST_F(PaintingTest, ShadowsRepaintTheSameAndFollowColourAndShape)
{
    auto root = std::make_shared<View>(Rect{{0, 0}, {120, 60}});
    root->setBackgroundColor(Color::white());
    auto card = [&](Rect frame, Color colour) {
        auto v = std::make_shared<View>(frame);
        v->setBackgroundColor(Color::white());
        v->layer().setShadowOpacity(1);
        v->layer().setShadowRadius(3);
        v->layer().setShadowOffset({0, 0});
        v->layer().setShadowColor(colour);
        root->addSubview(v);
        return v;
    };
    card({{10, 10}, {30, 30}}, Color::rgb255(255, 0, 0));
    card({{50, 10}, {30, 30}}, Color::rgb255(0, 0, 255));
    auto third = card({{90, 10}, {20, 40}}, Color::rgb255(255, 0, 0));
    const QImage first = ui::renderImage(*root, 2).qimage();
    const QImage again = ui::renderImage(*root, 2).qimage();
    EXPECT_EQ(first, again);
    // Just outside each card's right edge: its own colour.
    const QColor red = first.pixelColor(2 * 41, 2 * 25), blue = first.pixelColor(2 * 81, 2 * 25);
    EXPECT_GT(red.red(), red.blue());
    EXPECT_GT(blue.blue(), blue.red());
    // Below the tall card, its shadow reaches further down than the square ones'.
    EXPECT_LT(first.pixelColor(2 * 100, 2 * 51).green(), 255);
    EXPECT_EQ(first.pixelColor(2 * 25, 2 * 51), QColor(Qt::white));
    third->layer().setShadowColor(Color::rgb255(0, 0, 255));
    const QImage recoloured = ui::renderImage(*root, 2).qimage();
    const QColor now = recoloured.pixelColor(2 * 111, 2 * 25);
    EXPECT_GT(now.blue(), now.red());
}

// A card's shadow is not drawn where the card's own background hides it
// wholly; every pixel of the frame is as if it were drawn whole under the
// card: at the card's antialiased edges and rounded corners, at fractional
// places and scales, and wherever the card lets the shadow through (a
// background or a card not opaque). The whole shadow to compare with is the
// one drawn under a rounded clip around the card, whose antialiased edge
// could let any of it through (far from the card here: the same pixels).
TEST_F(PaintingTest, AShadowUnderItsOpaqueCardLooksAsIfDrawnWhole)
{
    struct Case {
        const char* name;
        Rect frame;
        double radius;
        int corners;
        double scale;
        Color background;
        double alpha;
        std::optional<Rect> shadowPath; // in the card's bounds
    };
    const Color white = Color::white();
    const Case cases[] = {
        {"square card at 2", {{10, 12}, {60, 40}}, 0, ui::Layer::AllCorners, 2, white, 1, {}},
        {"rounded card at 3, fractional place", {{10.3, 12.45}, {60.55, 40.2}}, 8, ui::Layer::AllCorners, 3, white, 1, {}},
        {"top corners only at 1", {{9.5, 11.75}, {61, 41}}, 10, ui::Layer::TopLeft | ui::Layer::TopRight, 1, white, 1, {}},
        {"rounded ends at 2", {{10, 20}, {70, 20}}, 10, ui::Layer::AllCorners, 2, white, 1, {}},
        {"translucent background", {{10, 12}, {60, 40}}, 6, ui::Layer::AllCorners, 2, Color(1, 1, 1, 0.5), 1, {}},
        {"translucent card", {{10, 12}, {60, 40}}, 6, ui::Layer::AllCorners, 2, white, 0.7, {}},
        {"shadow along the card's bounds", {{10, 12}, {60, 40}}, 0, ui::Layer::AllCorners, 2, white, 1, Rect{{0, 0}, {60, 40}}},
        {"long card, shadow along its bounds", {{10, 12}, {300, 420}}, 0, ui::Layer::AllCorners, 2, white, 1,
         Rect{{0, 0}, {300, 420}}},
        {"rounded card, shadow wider than it", {{10.5, 12}, {60, 40}}, 6, ui::Layer::AllCorners, 2, white, 1,
         Rect{{-4, -3}, {68, 46}}},
        {"translucent card, shadow along its bounds", {{10, 12}, {60, 40}}, 0, ui::Layer::AllCorners, 2, white, 0.7,
         Rect{{0, 0}, {60, 40}}},
    };
    for (const Case& c : cases) {
        const Rect all{{0, 0}, {std::max(100.0, c.frame.origin.x + c.frame.size.width + 30),
                                std::max(70.0, c.frame.origin.y + c.frame.size.height + 30)}};
        auto render = [&](bool roundedClip) {
            auto root = std::make_shared<View>(all);
            root->setBackgroundColor(Color::rgb255(230, 240, 250));
            auto holder = std::make_shared<View>(all);
            if (roundedClip) {
                holder->setClipsToBounds(true);
                holder->layer().setCornerRadius(2);
            }
            root->addSubview(holder);
            auto card = std::make_shared<View>(c.frame);
            card->setBackgroundColor(c.background);
            card->setAlpha(c.alpha);
            card->layer().setCornerRadius(c.radius);
            card->layer().setMaskedCorners(c.corners);
            card->layer().setShadowOpacity(0.8);
            card->layer().setShadowRadius(4);
            card->layer().setShadowOffset({1.5, 2.5});
            card->layer().setShadowColor(Color(0.1, 0.0, 0.3, 1));
            card->layer().setShadowPath(c.shadowPath);
            holder->addSubview(card);
            return ui::renderImage(*root, c.scale).qimage();
        };
        const QImage shot = render(false), whole = render(true);
        ASSERT_EQ(shot.size(), whole.size()) << c.name;
        const testsupport::PixelDifference d = testsupport::differingPixels(shot, whole);
        EXPECT_EQ(d.differing, 0) << c.name << ", " << d.within();
        // The shadow shows below the card.
        const QColor below = shot.pixelColor(int((c.frame.origin.x + c.frame.size.width / 2) * c.scale),
                                             int((c.frame.origin.y + c.frame.size.height + 3) * c.scale));
        EXPECT_LT(below.green(), 230) << c.name;
    }
}

// Records what painting asked of it, and where the painter's origin lay.
class RecordingView : public View {
public:
    using View::View;
    void draw(QPainter&, const Rect&) override { ++draws; }
    void prepareForDrawing(QPainter& painter, const Rect&) override
    {
        ++prepares;
        preparedAt = painter.worldTransform().map(QPointF(0, 0));
        preparedScale = painter.worldTransform().m11();
    }
    int draws = 0;
    int prepares = 0;
    QPointF preparedAt;
    double preparedScale = 0;
};

// Views left out because they cannot show but lie within one visible area's
// extent of it are asked to prepare for drawing, placed as drawing would
// place them; views further away, hidden views and views that show are not.
TEST_F(PaintingTest, ViewsJustOutOfSightArePreparedForDrawing)
{
    auto root = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
    auto make = [&](const Rect& frame, View& parent) {
        auto v = std::make_shared<RecordingView>(frame);
        v->setClipsToBounds(true);
        parent.addSubview(v);
        return v;
    };
    auto shown = make({{10, 10}, {20, 20}}, *root);
    auto below = make({{10, 130}, {20, 20}}, *root);
    auto inBelow = make({{5, 4}, {10, 10}}, *below);
    auto hiddenInBelow = make({{5, 4}, {10, 10}}, *below);
    hiddenInBelow->setHidden(true);
    below->setBounds({{0, 2}, {20, 20}}); // its content scrolled up by 2
    auto farBelow = make({{10, 230}, {20, 20}}, *root);
    auto left = make({{-60, 10}, {20, 20}}, *root);

    ui::renderImage(*root, 2);
    EXPECT_EQ(shown->draws, 1);
    EXPECT_EQ(shown->prepares, 0);
    for (const auto& v : {below, inBelow, left}) {
        EXPECT_EQ(v->draws, 0);
        EXPECT_EQ(v->prepares, 1);
        EXPECT_EQ(v->preparedScale, 2);
    }
    EXPECT_EQ(below->preparedAt, QPointF(20, 256)); // in its bounds coordinates, as for draw()
    EXPECT_EQ(inBelow->preparedAt, QPointF(30, 264));
    EXPECT_EQ(left->preparedAt, QPointF(-120, 20));
    for (const auto& v : {hiddenInBelow, farBelow}) {
        EXPECT_EQ(v->draws, 0);
        EXPECT_EQ(v->prepares, 0);
    }
}

// A painter clipped by its caller (a window repainting one region) leaves
// out the clipped views outside that region.
TEST_F(PaintingTest, APainterClipNarrowsWhatIsDrawn)
{
    auto root = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
    auto inside = counting({{30, 30}, {20, 20}});
    auto outside = counting({{60, 60}, {20, 20}});
    root->addSubview(inside);
    root->addSubview(outside);
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(2, 2);
    painter.setClipRect(QRectF(0, 0, 50, 50));
    ui::paintViewContents(*root, painter);
    painter.end();
    EXPECT_EQ(inside->draws, 1);
    EXPECT_EQ(outside->draws, 0);
    EXPECT_EQ(QColor(image.pixel(80, 80)), QColor(Qt::red));
}

} // namespace

namespace {

// A radius rounds only the corners asked for: background and clip alike.
TEST_F(PaintingTest, RoundsOnlyTheMaskedCorners)
{
    struct Case {
        int corners;
        bool topLeft, topRight, bottomLeft, bottomRight; // rounded (corner pixel left clear)
    } cases[] = {
        {ui::Layer::AllCorners, true, true, true, true},
        {ui::Layer::TopLeft | ui::Layer::BottomLeft, true, false, true, false},
        {ui::Layer::TopRight | ui::Layer::BottomRight, false, true, false, true},
        {0, false, false, false, false},
    };
    for (const Case& c : cases) {
        auto root = std::make_shared<View>(Rect{{0, 0}, {40, 20}});
        root->setBackgroundColor(Color::clear());
        auto badge = std::make_shared<View>(Rect{{0, 0}, {40, 20}});
        badge->setBackgroundColor(Color::rgb255(255, 102, 102));
        badge->layer().setCornerRadius(6);
        badge->layer().setMaskedCorners(c.corners);
        auto inner = counting(Rect{{0, 0}, {40, 20}}, false);
        badge->setClipsToBounds(true);
        badge->addSubview(inner);
        root->addSubview(badge);
        const ui::Image image = ui::renderImage(*root, 2);
        auto clear = [&](Point p) { return pixel(image, p).alpha() == 0; };
        EXPECT_EQ(clear({0.2, 0.2}), c.topLeft) << c.corners;
        EXPECT_EQ(clear({39.7, 0.2}), c.topRight) << c.corners;
        EXPECT_EQ(clear({0.2, 19.7}), c.bottomLeft) << c.corners;
        EXPECT_EQ(clear({39.7, 19.7}), c.bottomRight) << c.corners;
        EXPECT_FALSE(clear({20, 10}));
    }
}

TEST_F(PaintingTest, APictureMaskShowsTheViewOnlyWhereThePictureIsOpaque)
{
    auto root = std::make_shared<View>(Rect{{0, 0}, {60, 40}});
    root->setBackgroundColor(ui::Color::white());
    auto masked = std::make_shared<View>(Rect{{10, 0}, {40, 40}});
    masked->setBackgroundColor(ui::Color::red());
    auto child = std::make_shared<View>(Rect{{0, 20}, {40, 20}});
    child->setBackgroundColor(ui::Color::blue());
    masked->addSubview(child);
    root->addSubview(masked);
    // Opaque left half, clear right half, drawn at x 5–25, y 10–30 of the view.
    QImage half(20, 20, QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            half.setPixel(x, y, qRgba(0, 0, 0, 255));
    masked->layer().setMaskImage(ui::Image::fromQImage(half), Rect{{5, 10}, {20, 20}});
    const ui::Image shot = ui::renderImage(*root, 2);
    EXPECT_EQ(pixel(shot, {10 + 8, 15}), QColor(Qt::red));    // inside the opaque half
    EXPECT_EQ(pixel(shot, {10 + 8, 25}), QColor(Qt::blue));   // a subview, masked alike
    EXPECT_EQ(pixel(shot, {10 + 20, 15}), QColor(Qt::white)); // the clear half
    EXPECT_EQ(pixel(shot, {10 + 2, 15}), QColor(Qt::white));  // outside the frame
    EXPECT_EQ(pixel(shot, {10 + 8, 35}), QColor(Qt::white));

    masked->layer().setMaskImage(ui::Image(), Rect{});
    EXPECT_EQ(pixel(ui::renderImage(*root, 2), {10 + 20, 15}), QColor(Qt::red));
}

// The anchor point is where the center sits and what a turn turns about: a
// figure anchored at its feet stays on its feet while it rocks.
TEST_F(PaintingTest, TheAnchorPointPlacesTheViewAndIsWhatItTurnsAbout)
{
    const struct {
        Point anchor;
        double angle;
        Rect frame;
        Point inside, outside; // probes in the root
        Point feetInRoot;      // where the view's bottom middle lands
    } cases[] = {
        {{0.5, 0.5}, 0, {{20, 20}, {20, 40}}, {30, 55}, {30, 65}, {30, 60}},
        {{0.5, 1.0}, 0, {{20, 0}, {20, 40}}, {30, 5}, {30, 45}, {30, 40}},
        {{0.0, 0.0}, 0, {{30, 40}, {20, 40}}, {45, 75}, {25, 35}, {40, 80}},
        // A quarter turn about the feet lays the figure to the right of them.
        {{0.5, 1.0}, std::numbers::pi / 2, {{30, 30}, {40, 20}}, {65, 40}, {15, 40}, {30, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchor.x << "," << c.anchor.y << " turned " << c.angle);
        auto root = std::make_shared<View>(Rect{{0, 0}, {80, 90}});
        root->setBackgroundColor(Color::white());
        auto figure = std::make_shared<View>(Rect{{20, 20}, {20, 40}});
        figure->setBackgroundColor(Color::red());
        root->addSubview(figure);
        figure->layer().setAnchorPoint(c.anchor);
        figure->setTransform(ui::Transform::rotation(c.angle));
        EXPECT_EQ(figure->center(), (Point{30, 40})) << "the center stays put";
        const Rect frame = figure->frame();
        EXPECT_NEAR(frame.origin.x, c.frame.origin.x, 1e-9);
        EXPECT_NEAR(frame.origin.y, c.frame.origin.y, 1e-9);
        EXPECT_NEAR(frame.size.width, c.frame.size.width, 1e-9);
        EXPECT_NEAR(frame.size.height, c.frame.size.height, 1e-9);
        const Point feet = figure->convertPointTo(Point{10, 40}, root.get());
        EXPECT_NEAR(feet.x, c.feetInRoot.x, 1e-9);
        EXPECT_NEAR(feet.y, c.feetInRoot.y, 1e-9);
        EXPECT_EQ(root->hitTest(c.inside, nullptr), figure);
        const ui::Image shot = ui::renderImage(*root, 2);
        EXPECT_EQ(pixel(shot, c.inside), QColor(Qt::red));
        EXPECT_EQ(pixel(shot, c.outside), QColor(Qt::white));
    }
}

// Pixels let go of leave the picture empty at once; a copy held elsewhere
// still has them after they are gone from the picture that let them go.
TEST_F(PaintingTest, PixelsLetGoOfStayWithTheirOtherHolders)
{
    for (const bool shared : {false, true}) {
        QImage large(600, 600, QImage::Format_ARGB32_Premultiplied);
        large.fill(Qt::red);
        QImage small(8, 8, QImage::Format_ARGB32_Premultiplied);
        small.fill(Qt::red);
        const QImage largeCopy = shared ? large : QImage();
        const QImage smallCopy = shared ? small : QImage();
        ui::letGoOfPixels(large);
        ui::letGoOfPixels(small);
        EXPECT_TRUE(large.isNull());
        EXPECT_TRUE(small.isNull());
        ui::waitForKeptDrawingMemory();
        if (shared) {
            EXPECT_EQ(largeCopy.pixelColor(599, 599), QColor(Qt::red));
            EXPECT_EQ(smallCopy.pixelColor(7, 7), QColor(Qt::red));
        }
    }
}

// A picture in memory of its own is drawn into and read as any other, in
// every format (rows of an odd width of three bytes a pixel padded to whole
// words); its copies share the pixels until one is drawn into, and keep
// them once the picture itself is let go of.
TEST_F(PaintingTest, APictureInMemoryOfItsOwnIsLikeAnyOther)
{
    const QImage::Format formats[] = {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32,
                                      QImage::Format_RGB888, QImage::Format_Grayscale8, QImage::Format_RGB16};
    for (const QImage::Format format : formats) {
        for (const QSize size : {QSize(1, 1), QSize(37, 5), QSize(301, 203)}) {
            auto paint = [&](QImage& image) {
                image.fill(Qt::white);
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                p.setBrush(QColor(200, 40, 90));
                p.drawEllipse(QRectF(1.5, 0.5, size.width() - 2, size.height() - 1));
            };
            QImage own = ui::imageOfItsOwnMemory(size, format);
            ASSERT_EQ(own.size(), size);
            ASSERT_EQ(own.format(), format);
            QImage plain(size, format);
            paint(own);
            paint(plain);
            ASSERT_EQ(own, plain) << format << " " << size.width() << " x " << size.height();

            QImage copy = own;
            copy.fill(Qt::black);
            EXPECT_EQ(own, plain) << "the copy drawn into is its own";
            const QImage shared = own;
            ui::letGoOfPixels(own);
            ui::waitForKeptDrawingMemory();
            EXPECT_EQ(shared, plain) << "the pixels stay with the copy";
        }
    }
    EXPECT_TRUE(ui::imageOfItsOwnMemory(QSize(0, 4), QImage::Format_RGB32).isNull());
}

// A turned picture that holds its turn is turned once and copied after
// that: every frame looks the same as the first, a new turn is drawn at its
// new angle, and turning back to the turn before draws its kept copy.
TEST_F(PaintingTest, ATurnedPictureLooksTheSameDrawnAgainFromItsKeptTurn)
{
    QImage art(80, 40, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    QPainter ink(&art);
    ink.fillRect(0, 0, 40, 40, Qt::red);
    ink.fillRect(40, 0, 40, 40, Qt::blue);
    ink.end();
    auto root = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
    root->setBackgroundColor(Color::white());
    auto picture = std::make_shared<ui::ImageView>(Rect{{30, 40}, {40, 20}});
    picture->setImage(ui::Image::fromQImage(art, 2));
    root->addSubview(picture);

    std::map<double, QImage> kept; // each turn's frames once its copy is there
    for (const double degrees : {15.0, -15.0, 90.0}) {
        SCOPED_TRACE(degrees);
        picture->setTransform(ui::Transform::rotation(degrees * std::numbers::pi / 180));
        const QImage first = ui::renderImage(*root, 2).qimage();
        // The turn holds, set at once: the turned copy is made on a worker
        // from its first frame on, the picture drawn as it is meanwhile.
        ui::renderImage(*root, 2);
        ui::ImageView::waitForPreparedPictures();
        const QImage third = ui::renderImage(*root, 2).qimage();
        const QImage fourth = ui::renderImage(*root, 2).qimage();
        // Only along the edges (smoothed once kept): within about two pixels
        // of the outline at scale 2.
        EXPECT_LE(testsupport::pixelsClearlyApart(first, third), 2 * (40 + 20) * 2 * 2);
        if (degrees != 90.0) // a quarter turn is copied pixel for pixel either way
            EXPECT_NE(first, third) << "drawn from its turned copy";
        EXPECT_EQ(third, fourth);
        kept[degrees] = third;
        // Turned about its centre: the red half left of it (or above it when
        // stood up), the blue half on the other side.
        const bool upright = degrees == 90.0;
        EXPECT_EQ(pixel(ui::renderImage(*root, 2), upright ? Point{50, 40} : Point{40, 50}), QColor(Qt::red));
        EXPECT_EQ(pixel(ui::renderImage(*root, 2), upright ? Point{50, 60} : Point{60, 50}), QColor(Qt::blue));
    }
    // Turned back to the turn before, and again: each copy was kept, so the
    // first frame of each is drawn from it.
    for (const double degrees : {-15.0, 90.0, -15.0}) {
        SCOPED_TRACE(degrees);
        picture->setTransform(ui::Transform::rotation(degrees * std::numbers::pi / 180));
        EXPECT_EQ(ui::renderImage(*root, 2).qimage(), kept[degrees]);
    }

    // Straight again: drawn as it is.
    picture->setTransform(ui::Transform::identity());
    ui::renderImage(*root, 2);
    EXPECT_EQ(pixel(ui::renderImage(*root, 2), Point{35, 45}), QColor(Qt::red));
    EXPECT_EQ(pixel(ui::renderImage(*root, 2), Point{65, 55}), QColor(Qt::blue));
}

// In frames on screen a turn set at once does not wait for, nor pay for, a
// smooth turn of the whole picture: until its copy is ready the copy of the
// turn before stays where the picture is (or, with none, the picture is
// turned by nearest pixels), and then its own copy shows, on whole pixels.
TEST_F(PaintingTest, ATurnSetAtOnceShowsOnScreenOnceItsCopyIsReady)
{
    QImage art(600, 300, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::red);
    QPainter(&art).fillRect(300, 0, 300, 300, Qt::blue);
    auto root = std::make_shared<View>(Rect{{0, 0}, {400, 400}});
    root->setBackgroundColor(Color::white());
    auto picture = std::make_shared<ui::ImageView>(Rect{{50.3, 125.2}, {300, 150}});
    picture->setImage(ui::Image::fromQImage(art, 2));
    root->addSubview(picture);
    auto frame = [&] {
        const ui::FrameOnScreen onScreen;
        return ui::renderImage(*root, 2).qimage();
    };
    auto turn = [&](double degrees) { picture->setTransform(ui::Transform::rotation(degrees * std::numbers::pi / 180)); };
    // The picture turned smoothly by QPainter, where the view puts it.
    auto smoothTurn = [&](double degrees) {
        QImage turned(800, 800, QImage::Format_ARGB32_Premultiplied);
        turned.fill(Qt::white);
        QPainter painter(&turned);
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        painter.scale(2, 2);
        painter.translate(200.3, 200.2);
        painter.rotate(degrees);
        painter.drawImage(QRectF(-150, -75, 300, 150), art);
        return turned;
    };
    // Turned about its centre (200.3, 200.2): red to its left, blue to its right.
    auto halves = [&](const QImage& shown) {
        EXPECT_EQ(shown.pixelColor(2 * 130, 2 * 200), QColor(Qt::red));
        EXPECT_EQ(shown.pixelColor(2 * 270, 2 * 200), QColor(Qt::blue));
    };

    turn(10);
    halves(frame()); // as it is, or its copy if already made
    ui::ImageView::waitForPreparedPictures();
    const QImage tenDegrees = frame();
    halves(tenDegrees);
    // At rest a few frames.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame(), tenDegrees);
    // Where a smooth turn of the picture itself puts it: apart only along
    // its outline (within about two pixels at scale 2).
    EXPECT_LE(testsupport::pixelsClearlyApart(tenDegrees, smoothTurn(10)), 2 * (300 + 150) * 2 * 2);

    turn(-10);
    const QImage first = frame();
    ui::ImageView::waitForPreparedPictures();
    const QImage minusTen = frame();
    halves(minusTen);
    EXPECT_NE(minusTen, tenDegrees);
    // The copy of the turn before, or already its own: never a third look.
    EXPECT_TRUE(first == tenDegrees || first == minusTen);
    // Back: its copy was kept.
    turn(10);
    EXPECT_EQ(frame(), tenDegrees);

    // A turn that changes every frame, without an animation (after its
    // first step from rest), is drawn smoothly where it is, not from a
    // copy of a turn gone by.
    turn(20);
    frame();
    for (const double degrees : {25.0, 30.0}) {
        turn(degrees);
        EXPECT_EQ(testsupport::pixelsClearlyApart(frame(), smoothTurn(degrees)), 0) << degrees;
    }
}

// Pictures drawn through the band drawing come out as QPainter draws them:
// copied pixel for pixel, scaled, turned, at fractional places, clipped by a
// rectangle or a shape, translucent.
TEST_F(PaintingTest, APictureDrawnInBandsLooksLikeOneDraw)
{
    QImage picture(300, 500, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor((x * 7) % 256, (y * 3) % 256, (x + y) % 256, 60 + (x * y) % 196));
    enum Clip { None, Rect, Shape };
    struct Case {
        const char* name;
        double scale;
        QRectF target;
        QRect source;
        Clip clip;
        double opacity;
        double degrees = 0;
    };
    const Case cases[] = {
        {"turned", 2, {40, 30, 120, 200}, {0, 0, 300, 500}, None, 1, 15},
        {"turned in a shape, translucent", 2, {40, 30, 120, 200}, {0, 0, 300, 500}, Shape, 0.7, -30},
        {"stood up", 2, {40, 30, 120, 200}, {0, 0, 300, 500}, Rect, 1, 90},
        {"pixel for pixel", 2, {10, 20, 150, 250}, {0, 0, 300, 500}, None, 1},
        {"pixel for pixel, part of the picture", 2, {0, 0, 50, 100}, {20, 40, 100, 200}, None, 1},
        {"pixel for pixel in a rectangle", 2, {10, 20, 150, 250}, {0, 0, 300, 500}, Rect, 1},
        {"pixel for pixel in a shape, translucent", 2, {10, 20, 150, 250}, {0, 0, 300, 500}, Shape, 0.6},
        {"half a pixel off", 2, {10.25, 20.25, 150, 250}, {0, 0, 300, 500}, None, 1},
        {"scaled up at 3", 3, {2.5, 3.3, 180.4, 290.9}, {0, 0, 300, 500}, None, 1},
        {"scaled down in a shape", 1, {5, 5, 150, 250}, {0, 0, 300, 500}, Shape, 1},
        {"scaled at 2 in a rectangle, translucent", 2, {1, 1, 200, 300}, {10, 10, 280, 480}, Rect, 0.5},
        {"shorter than a band", 2, {0, 0, 100, 20}, {0, 0, 300, 60}, Shape, 1},
    };
    for (const Case& c : cases) {
        for (const bool smooth : {true, false}) {
            auto paint = [&](bool banded) {
                QImage image(int(std::ceil(210 * c.scale)), int(std::ceil(320 * c.scale)), QImage::Format_ARGB32_Premultiplied);
                image.fill(QColor(250, 250, 240));
                QPainter painter(&image);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.scale(c.scale, c.scale);
                painter.setOpacity(c.opacity);
                if (c.degrees != 0) {
                    painter.translate(100, 150);
                    painter.rotate(c.degrees);
                    painter.translate(-100, -150);
                }
                if (c.clip == Rect)
                    painter.setClipRect(QRectF(12, 15, 140, 230));
                if (c.clip == Shape) {
                    QPainterPath shape;
                    shape.addRoundedRect(QRectF(8, 18, 150, 260), 30, 30);
                    painter.setClipPath(shape);
                }
                if (banded)
                    ui::drawImageInBands(painter, c.target, picture, QRectF(c.source));
                else
                    painter.drawImage(c.target, picture, QRectF(c.source));
                EXPECT_EQ(painter.testRenderHint(QPainter::SmoothPixmapTransform), smooth) << c.name;
                return image;
            };
            const QImage banded = paint(true), whole = paint(false);
            if (c.degrees == 0) {
                EXPECT_EQ(banded, whole) << c.name << (smooth ? " smooth" : "");
                continue;
            }
            // Turned, the engine's edge coverage where a band ends may
            // differ by a few levels in 255 (no more).
            EXPECT_LE(testsupport::largestChannelDifference(banded, whole, true), 4)
                << c.name << (smooth ? " smooth" : "");
        }
    }
}

// Large fills go in bands of device rows; the bands meet without a seam
// whatever the scale, the offset, the antialiasing or the colour's alpha.
TEST_F(PaintingTest, AFillInBandsLooksLikeOneFill)
{
    struct Case {
        const char* name;
        double scale;
        QRectF rect;
        QColor colour;
        bool antialiased;
    };
    const Case cases[] = {
        {"opaque at 1", 1, {0, 0, 200, 300}, QColor(200, 40, 90), false},
        {"translucent at 2", 2, {3, 7, 180, 290}, QColor(0, 0, 0, 77), false},
        {"translucent at 3, fractional", 3, {1.25, 2.4, 150.5, 260.3}, QColor(20, 120, 220, 150), true},
        {"translucent at 2, fractional, antialiased", 2, {0.5, 0.3, 190.2, 297.7}, QColor(255, 0, 0, 100), true},
        {"shorter than a band", 2, {0, 10, 100, 40}, QColor(0, 0, 0, 128), true},
    };
    for (const Case& c : cases) {
        // A canvas at the case's scale and antialiasing, painted by `draw`.
        auto paint = [&](const std::function<void(QPainter&)>& draw) {
            QImage image(int(std::ceil(210 * c.scale)), int(std::ceil(320 * c.scale)), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(250, 250, 240));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, c.antialiased);
            painter.scale(c.scale, c.scale);
            draw(painter);
            return image;
        };
        EXPECT_EQ(paint([&](QPainter& painter) { ui::fillRectInBands(painter, c.rect, c.colour); }),
                  paint([&](QPainter& painter) { painter.fillRect(c.rect, c.colour); }))
            << c.name;
        // The same rectangle with rounded corners, and with one rounded
        // corner, inside a clip of its own and without.
        for (const bool clipped : {false, true}) {
            for (const double radius : {12.5, 140.0}) {
                QPainterPath rounded;
                rounded.addRoundedRect(c.rect, radius, radius);
                QPainterPath oneCorner;
                oneCorner.moveTo(c.rect.topLeft());
                oneCorner.lineTo(c.rect.topRight());
                oneCorner.lineTo(c.rect.right(), c.rect.bottom() - radius);
                oneCorner.quadTo(c.rect.bottomRight(), QPointF(c.rect.right() - radius, c.rect.bottom()));
                oneCorner.lineTo(c.rect.bottomLeft());
                oneCorner.closeSubpath();
                // The rows between the curves, where the sides are straight.
                const double ry = std::min(radius, c.rect.height() / 2);
                const std::pair<QPainterPath, QRectF> shapes[] = {
                    {rounded, QRectF()},
                    {rounded, c.rect.adjusted(0, ry, 0, -ry)},
                    {oneCorner, QRectF()},
                    {oneCorner, c.rect.adjusted(0, 0, 0, -radius)},
                };
                for (const auto& entry : shapes) {
                    const QPainterPath& shape = entry.first;
                    const QRectF& straight = entry.second;
                    auto fill = [&](bool banded) {
                        return paint([&](QPainter& painter) {
                            if (clipped) {
                                QPainterPath clip;
                                clip.addEllipse(QRectF(10, 20, 170, 250));
                                painter.setClipPath(clip);
                            }
                            if (banded)
                                ui::fillPathInBands(painter, shape, c.colour, straight);
                            else
                                painter.fillPath(shape, c.colour);
                        });
                    };
                    EXPECT_EQ(fill(true), fill(false)) << c.name << " rounded " << radius << (clipped ? " clipped" : "")
                                                       << (straight.isEmpty() ? "" : " straight between");
                }
                // A rounded background seen for the first time (drawn as it
                // is, not from a kept picture: a colour of its own).
                const double k = std::min({radius, c.rect.width() / 2, c.rect.height() / 2});
                QPainterPath card;
                card.addRoundedRect(c.rect, k, k);
                const QColor colour(c.colour.red(), c.colour.green(), c.colour.blue() ^ (clipped ? 1 : 2),
                                    c.colour.alpha());
                auto background = [&](bool banded) {
                    return paint([&](QPainter& painter) {
                        if (clipped)
                            painter.setClipRect(QRectF(10, 20, 170, 250));
                        if (banded)
                            ui::fillRoundedRect(painter, c.rect, radius, ui::Layer::AllCorners, colour);
                        else
                            painter.fillPath(card, colour);
                    });
                };
                EXPECT_EQ(background(true), background(false))
                    << c.name << " background rounded " << radius << (clipped ? " clipped" : "");
            }
        }
    }
}

// Rounded backgrounds are drawn from a kept picture of their shape once the
// same shape comes again: what shows is what a fill of the shape shows,
// whatever differs between the shapes (colour, opacity, size, corners, the
// fraction of a device pixel they start at, the scale), also under a clip.
TEST_F(PaintingTest, AKeptRoundedShapeLooksLikeAFreshFill)
{
    struct Case {
        const char* name;
        double scale;
        QSizeF size;
        double radius;
        int corners;
        QColor colour;
        double opacity;
    };
    const QSizeF card(150, 55);
    const Case cases[] = {
        {"opaque card", 2, card, 8, ui::Layer::AllCorners, QColor(240, 240, 240), 1},
        {"another colour", 2, card, 8, ui::Layer::AllCorners, QColor(200, 40, 90), 1},
        {"translucent", 2, card, 8, ui::Layer::AllCorners, QColor(0, 0, 0, 90), 1},
        {"half opacity", 2, card, 8, ui::Layer::AllCorners, QColor(200, 40, 90), 0.5},
        {"wider", 2, {151, 55}, 8, ui::Layer::AllCorners, QColor(200, 40, 90), 1},
        {"rounder", 2, card, 20, ui::Layer::AllCorners, QColor(200, 40, 90), 1},
        {"top corners only", 2, card, 20, ui::Layer::TopLeft | ui::Layer::TopRight, QColor(200, 40, 90), 1},
        {"at 3", 3, card, 20, ui::Layer::AllCorners, QColor(200, 40, 90), 1},
        {"a circle", 2, {50, 50}, 25, ui::Layer::AllCorners, QColor(255, 255, 255), 0.7},
    };
    // Each at two whole device pixels and a fraction apart, twice: fresh, then kept.
    const QPointF places[] = {{3, 4}, {3, 64}, {3.25, 124.3}, {163, 4}, {163.5, 64}};
    for (const Case& c : cases) {
        for (const bool clipped : {false, true}) {
            auto paint = [&](auto&& fill) {
                QImage image(int(std::ceil(330 * c.scale)), int(std::ceil(200 * c.scale)),
                             QImage::Format_ARGB32_Premultiplied);
                image.fill(QColor(250, 250, 240));
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.scale(c.scale, c.scale);
                painter.setOpacity(c.opacity);
                if (clipped)
                    painter.setClipRect(QRectF(0, 30, 330, 120));
                for (const QPointF& at : places) {
                    painter.save();
                    painter.translate(at);
                    fill(painter);
                    painter.restore();
                }
                return image;
            };
            auto kept = [&](QPainter& painter) {
                ui::fillRoundedRect(painter, QRectF(QPointF(), c.size), c.radius, c.corners, c.colour);
            };
            const QImage fresh = paint(kept);
            EXPECT_EQ(paint(kept), fresh) << c.name << (clipped ? " clipped" : "");
            if (c.corners == ui::Layer::AllCorners) {
                const QImage filled = paint([&](QPainter& painter) {
                    QPainterPath shape;
                    shape.addRoundedRect(QRectF(QPointF(), c.size), c.radius, c.radius);
                    painter.fillPath(shape, c.colour);
                });
                EXPECT_EQ(fresh, filled) << c.name << (clipped ? " clipped" : "");
            }
        }
    }
}

} // namespace

namespace {
// A picture of one colour, opaque by its format (no alpha channel) or not.
ui::Image solidPicture(QSize pixels, QColor colour, bool withAlpha)
{
    QImage image(pixels, withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(colour);
    return ui::Image::fromQImage(image, 1);
}
} // namespace

// A view that claims to cover its bounds but draws nothing: wherever its
// parent's background was left out under it, what lies below shows.
class HollowView : public View {
public:
    using View::View;
    bool drawCoversBounds(const Rect&) const override { return true; }
};

// A square-cornered background is not filled under the subviews that hide
// it (a screen's under its list, a list's under its cells), and what is
// painted is the same as under a background filled whole: at fractional
// places, scales and scrolls, around subviews that stick out, let it
// through or are drawn apart. The whole fill to compare with is a view of
// the same colour behind a clear copy of the parent.
TEST_F(PaintingTest, ABackgroundLeftOutUnderTheSubviewsThatHideItLooksFilledWhole)
{
    struct Child {
        Rect frame;
        Color colour;
        double alpha = 1;
        bool apart = false;
    };
    struct Case {
        const char* name;
        Rect frame;
        Point scroll;
        double scale;
        std::vector<Child> children;
        bool cut; // whether the last child's middle is left out
    };
    const Color cell = Color::white(), bar = Color::rgb255(40, 90, 200);
    const Case cases[] = {
        {"a list under a bar", {{0, 0}, {100, 150}}, {0, 0}, 2, {{{{0, 32}, {100, 118}}, cell}}, true},
        {"cells scrolled by a fraction, at 3", {{0, 10}, {100, 140}}, {0, 7.3}, 3,
         {{{{0, 0}, {100, 44.5}}, cell}, {{{0, 89}, {100, 44.5}}, cell}, {{{0, 134}, {100, 44.5}}, bar},
          {{{0, 44.5}, {100, 44.5}}, bar}},
         true},
        {"fractional parent and children", {{3.25, 5.5}, {90.5, 120.25}}, {0, 0}, 2,
         {{{{0.3, 10.45}, {80.1, 60.2}}, bar}, {{{-4.5, 75.25}, {99.9, 60}}, cell}}, true},
        {"a child sticking out", {{10, 10}, {60, 60}}, {0, 0}, 2, {{{{-5, 20}, {90, 30}}, bar}}, true},
        {"a faded child and a small one", {{0, 0}, {100, 100}}, {0, 0}, 2,
         {{{{0, 0}, {100, 60}}, bar, 0.5}, {{{10, 70}, {20, 20}}, bar}}, false},
        {"a child drawn apart", {{0, 0}, {100, 100}}, {0, 0}, 2, {{{{0, 20}, {100, 60}}, bar, 1, true}}, false},
    };
    const Color below = Color::rgb255(250, 30, 30), background = Color::rgb255(20, 200, 60);
    for (const Case& c : cases) {
        const Rect all{{0, 0}, {120, 180}};
        auto render = [&](bool filledBehind, bool hollow) {
            auto root = std::make_shared<View>(all);
            root->setBackgroundColor(below);
            if (filledBehind) {
                auto behind = std::make_shared<View>(c.frame);
                behind->setBackgroundColor(background);
                root->addSubview(behind);
            }
            auto parent = std::make_shared<View>(c.frame);
            parent->setBackgroundColor(filledBehind ? Color::clear() : background);
            parent->setBounds({c.scroll, c.frame.size});
            for (const Child& k : c.children) {
                auto child = hollow ? std::make_shared<HollowView>(k.frame) : std::make_shared<View>(k.frame);
                if (!hollow)
                    child->setBackgroundColor(k.colour);
                child->setAlpha(k.alpha);
                child->setDrawnApart(k.apart);
                parent->addSubview(child);
            }
            root->addSubview(parent);
            return ui::renderImage(*root, c.scale).qimage();
        };
        const QImage shot = render(false, false), whole = render(true, false);
        ASSERT_EQ(shot.size(), whole.size()) << c.name;
        const testsupport::PixelDifference d = testsupport::differingPixels(shot, whole);
        EXPECT_EQ(d.differing, 0) << c.name << ", " << d.within();

        // Under subviews that only claim to hide it, nothing is painted where
        // the background is cut (nor the root's, cut under it).
        const QImage hollow = render(false, true);
        const Rect& last = c.children.back().frame;
        const QPoint middle(int((c.frame.origin.x - c.scroll.x + last.origin.x + last.size.width / 2) * c.scale),
                            int((c.frame.origin.y - c.scroll.y + last.origin.y + last.size.height / 2) * c.scale));
        EXPECT_EQ(hollow.pixelColor(middle), c.cut ? QColor(Qt::transparent) : background.toQColor()) << c.name;
    }

    // Under a view without a background of its own (a navigation's around
    // its screen's, nested), what a subview of it hides is left out the same:
    // within the view's bounds where it clips them, and not where the view
    // lets anything through or lies too deep to be looked into.
    struct Holding {
        const char* name;
        Rect holder;
        int nested; // clear views, one in the other
        bool clips;
        double alpha;
        double radius;
        Rect child;
        bool cut;
    };
    const Holding holdings[] = {
        {"a screen in a clear view", {{0, 0}, {100, 150}}, 1, false, 1, 0, {{0, 0}, {100, 150}}, true},
        {"three clear views deep, scrolled at 3", {{0, 12.5}, {100, 130}}, 3, false, 1, 0, {{0, 10}, {100, 100}}, true},
        {"clipped at fractions to less than it", {{5.5, 10.25}, {80.5, 100}}, 1, true, 1, 0, {{-10, -10}, {120, 130}},
         true},
        {"in a faded clear view", {{0, 0}, {100, 150}}, 1, false, 0.5, 0, {{0, 0}, {100, 150}}, false},
        {"in a rounded clear view clipping it", {{0, 0}, {100, 150}}, 1, true, 1, 12, {{0, 0}, {100, 150}}, false},
        {"six clear views deep", {{0, 0}, {100, 150}}, 6, false, 1, 0, {{0, 0}, {100, 150}}, false},
    };
    for (const Holding& h : holdings) {
        const Rect frame{{0, 0}, {100, 150}};
        auto render = [&](bool filledBehind, bool hollow) {
            auto root = std::make_shared<View>(Rect{{0, 0}, {120, 180}});
            root->setBackgroundColor(below);
            auto parent = std::make_shared<View>(frame);
            parent->setBackgroundColor(filledBehind ? Color::clear() : background);
            if (filledBehind) {
                auto behind = std::make_shared<View>(frame);
                behind->setBackgroundColor(background);
                root->addSubview(behind);
            }
            root->addSubview(parent);
            std::shared_ptr<View> inner = parent;
            for (int i = 0; i < h.nested; ++i) {
                auto holder = std::make_shared<View>(i == 0 ? h.holder : Rect{{0, 0}, h.holder.size});
                holder->setClipsToBounds(h.clips);
                holder->setAlpha(i == 0 ? h.alpha : 1);
                holder->layer().setCornerRadius(h.radius);
                if (h.nested == 3 && i == 1)
                    holder->setBounds({{0, 7.3}, h.holder.size});
                inner->addSubview(holder);
                inner = holder;
            }
            auto child = hollow ? std::make_shared<HollowView>(h.child) : std::make_shared<View>(h.child);
            if (!hollow)
                child->setBackgroundColor(bar);
            inner->addSubview(child);
            return ui::renderImage(*root, h.nested == 3 ? 3 : 2).qimage();
        };
        const testsupport::PixelDifference d = testsupport::differingPixels(render(false, false), render(true, false));
        EXPECT_EQ(d.differing, 0) << h.name << ", " << d.within();
        const double scale = h.nested == 3 ? 3 : 2;
        const QPoint middle(int((h.holder.origin.x + h.holder.size.width / 2) * scale),
                            int((h.holder.origin.y + h.holder.size.height / 2) * scale));
        EXPECT_EQ(render(false, true).pixelColor(middle), h.cut ? QColor(Qt::transparent) : background.toQColor())
            << h.name;
    }

    // Under a view's own drawing that covers its bounds (an opaque picture
    // filling it) its background is left out too, but where the picture
    // lets it through: faded, or not filling the view.
    struct Own {
        const char* name;
        Rect frame;
        ui::ContentMode mode;
        double alpha;
    };
    const Own owns[] = {
        {"filled, at fractions", {{3.3, 4.6}, {90.2, 70.7}}, ui::ContentMode::ScaleAspectFill, 1},
        {"fitted, bars beside", {{3.3, 4.6}, {90.2, 70.7}}, ui::ContentMode::ScaleAspectFit, 1},
        {"filled, faded", {{3, 4}, {90, 70}}, ui::ContentMode::ScaleToFill, 0.6},
    };
    for (const Own& o : owns) {
        auto render = [&](bool filledBehind) {
            auto root = std::make_shared<View>(Rect{{0, 0}, {100, 80}});
            root->setBackgroundColor(below);
            if (filledBehind) {
                auto behind = std::make_shared<View>(o.frame);
                behind->setBackgroundColor(background);
                behind->setAlpha(o.alpha);
                root->addSubview(behind);
            }
            auto v = std::make_shared<ui::ImageView>(o.frame);
            v->setImage(solidPicture({60, 30}, QColor(40, 90, 200), false));
            v->setContentMode(o.mode);
            v->setBackgroundColor(filledBehind ? Color::clear() : background);
            v->setAlpha(o.alpha);
            root->addSubview(v);
            return ui::renderImage(*root, 2).qimage();
        };
        const testsupport::PixelDifference d = testsupport::differingPixels(render(false), render(true));
        EXPECT_EQ(d.differing, 0) << o.name << ", " << d.within();
    }
}

// Views wholly hidden by an opaque later sibling are not painted (a launch
// picture over the screens being built below it); anything that lets them
// show somewhere (translucency, rounded corners, a strip left open, a turn,
// a picture that does not fill) keeps them painted, and what is painted is
// the same either way.
TEST_F(PaintingTest, LeavesOutViewsHiddenByAnOpaqueSiblingAbove)
{
    struct Case {
        const char* name;
        // Adds the cover (and anything else) over `below` in `parent`.
        std::function<void(View& parent)> cover;
        int belowDraws;
        Point probe;
        QColor seen;
    };
    const QColor blue(Qt::blue);
    auto coverView = [](View& parent, const Rect& frame) {
        auto v = std::make_shared<View>(frame);
        v->setBackgroundColor(Color::blue());
        parent.addSubview(v);
        return v;
    };
    auto pictureView = [](View& parent, const Rect& frame, const ui::Image& picture, ui::ContentMode mode) {
        auto v = std::make_shared<ui::ImageView>(frame);
        v->setImage(picture);
        v->setContentMode(mode);
        parent.addSubview(v);
        return v;
    };
    const Case cases[] = {
        {"an opaque background over all", [&](View& p) { coverView(p, {{0, 0}, {100, 100}}); }, 0, {30, 30}, blue},
        {"larger than all, moved", [&](View& p) { coverView(p, {{-20, -5}, {130, 110}}); }, 0, {99, 99}, blue},
        {"an opaque picture filling all", [&](View& p) {
             pictureView(p, {{0, 0}, {100, 100}}, solidPicture({50, 80}, Qt::blue, false), ui::ContentMode::ScaleToFill);
         }, 0, {30, 30}, blue},
        {"an opaque picture filling by aspect", [&](View& p) {
             pictureView(p, {{0, 0}, {100, 100}}, solidPicture({50, 80}, Qt::blue, false), ui::ContentMode::ScaleAspectFill);
         }, 0, {99, 1}, blue},
        {"an opaque picture fitted, bars at the sides", [&](View& p) {
             pictureView(p, {{0, 0}, {100, 100}}, solidPicture({50, 80}, Qt::blue, false), ui::ContentMode::ScaleAspectFit);
         }, 1, {2, 50}, QColor(Qt::red)},
        {"a picture with an alpha channel", [&](View& p) {
             pictureView(p, {{0, 0}, {100, 100}}, solidPicture({50, 50}, Qt::blue, true), ui::ContentMode::ScaleToFill);
         }, 1, {30, 30}, blue},
        {"an opaque pattern", [&](View& p) {
             coverView(p, {{0, 0}, {100, 100}})->setBackgroundColor(
                 Color::pattern(solidPicture({6, 6}, Qt::blue, true)));
         }, 0, {30, 30}, blue},
        {"a pattern with see-through pixels", [&](View& p) {
             QImage dots(QSize(6, 6), QImage::Format_ARGB32_Premultiplied);
             dots.fill(Qt::transparent);
             dots.setPixelColor(0, 0, Qt::blue);
             coverView(p, {{0, 0}, {100, 100}})->setBackgroundColor(
                 Color::pattern(ui::Image::fromQImage(dots, 1)));
         }, 1, {2.25, 2.25}, QColor(Qt::red)},
        {"a translucent background", [&](View& p) {
             coverView(p, {{0, 0}, {100, 100}})->setBackgroundColor(Color::rgb255(0, 0, 255, 0.5));
         }, 1, {30, 30}, QColor(127, 0, 128)},
        {"faded", [&](View& p) { coverView(p, {{0, 0}, {100, 100}})->setAlpha(0.9); }, 1, {99, 99}, QColor(25, 0, 229)},
        {"rounded", [&](View& p) { coverView(p, {{0, 0}, {100, 100}})->layer().setCornerRadius(10); }, 1, {0.5, 0.5},
         QColor(Qt::red)},
        {"half a point short at the bottom", [&](View& p) { coverView(p, {{0, 0}, {100, 99.5}}); }, 1, {50, 99.9},
         QColor(Qt::red)},
        {"slightly turned", [&](View& p) {
             coverView(p, {{-50, -50}, {200, 200}})->setTransform(ui::Transform::rotation(0.01));
         }, 1, {50, 50}, blue},
        {"hidden", [&](View& p) { coverView(p, {{0, 0}, {100, 100}})->setHidden(true); }, 1, {30, 30}, QColor(Qt::red)},
        {"in a clear view over all", [&](View& p) {
             auto holder = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
             p.addSubview(holder);
             coverView(*holder, {{0, 0}, {100, 100}});
         }, 0, {30, 30}, blue},
        {"in a clear view clipping it to half", [&](View& p) {
             auto holder = std::make_shared<View>(Rect{{0, 0}, {100, 50}});
             holder->setClipsToBounds(true);
             p.addSubview(holder);
             coverView(*holder, {{0, 0}, {100, 100}});
         }, 1, {30, 80}, QColor(Qt::red)},
        {"below the view rather than above", [&](View& p) {
             auto cover = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
             cover->setBackgroundColor(Color::blue());
             p.insertSubview(cover, 0);
         }, 1, {30, 30}, QColor(Qt::red)},
    };
    for (const Case& c : cases) {
        auto root = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
        root->setBackgroundColor(Color::white());
        auto below = counting({{0, 0}, {100, 100}}, false);
        root->addSubview(below);
        c.cover(*root);
        // Something above the cover is painted whatever lies below.
        auto above = counting({{40, 40}, {2, 2}}, false);
        root->addSubview(above);
        const ui::Image shot = ui::renderImage(*root, 2);
        EXPECT_EQ(below->draws, c.belowDraws) << c.name;
        EXPECT_EQ(above->draws, 1) << c.name;
        const QColor got = pixel(shot, c.probe);
        EXPECT_NEAR(got.red(), c.seen.red(), 2) << c.name;
        EXPECT_NEAR(got.blue(), c.seen.blue(), 2) << c.name;
    }

    // Hidden within what a clipping parent shows, though not over the root.
    auto root = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
    auto card = std::make_shared<View>(Rect{{10, 10}, {40, 40}});
    card->setClipsToBounds(true);
    root->addSubview(card);
    auto below = counting({{0, 0}, {40, 40}}, false);
    card->addSubview(below);
    coverView(*card, {{-1, -1}, {42, 42}});
    auto beside = counting({{60, 10}, {20, 20}}, false);
    root->addSubview(beside);
    const ui::Image shot = ui::renderImage(*root, 2);
    EXPECT_EQ(below->draws, 0);
    EXPECT_EQ(beside->draws, 1);
    EXPECT_EQ(pixel(shot, {30, 30}), blue);

    // A rounded card that clips what it holds: under a subview that covers
    // it, its background still shows along its corners' antialiased edge.
    auto dark = std::make_shared<View>(Rect{{0, 0}, {60, 60}});
    dark->setBackgroundColor(Color::black());
    auto rounded = std::make_shared<View>(Rect{{10, 10}, {40, 40}});
    rounded->setBackgroundColor(Color::red());
    rounded->layer().setCornerRadius(10);
    rounded->setClipsToBounds(true);
    dark->addSubview(rounded);
    coverView(*rounded, {{0, 0}, {40, 40}});
    const QImage corners = ui::renderImage(*dark, 2).qimage();
    int red = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            red = std::max(red, qRed(corners.pixel(x, y)));
    EXPECT_GT(red, 0) << "the card's background along its corner";
}

// A pattern hides what lies under it only where its picture is opaque: a
// disc on a see-through square over a plain view, painted into a frame that
// held another colour, shows the disc, the view and their blend and nothing
// of that frame, whether the view is covered whole or around it.
TEST_F(PaintingTest, ASeeThroughPatternShowsWhatLiesUnderItNotTheFrameBefore)
{
    QImage disc(QSize(120, 120), QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    {
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(QRectF(10, 10, 100, 100));
    }
    const Color pattern = Color::pattern(ui::Image::fromQImage(disc, 2));
    struct Case {
        const char* name;
        Rect root;
        Rect patterned;
    };
    const Case cases[] = {
        {"covering all of its superview", {{0, 0}, {60, 60}}, {{0, 0}, {60, 60}}},
        {"inside a larger superview", {{0, 0}, {100, 100}}, {{20, 20}, {60, 60}}},
        {"at fractions of a point", {{0, 0}, {100, 100}}, {{10.25, 15.5}, {60, 60}}},
    };
    for (const Case& c : cases) {
        auto root = std::make_shared<View>(c.root);
        root->setBackgroundColor(Color::blue());
        auto v = std::make_shared<View>(c.patterned);
        v->setBackgroundColor(pattern);
        root->addSubview(v);
        QImage frame(QSize(int(c.root.size.width * 2), int(c.root.size.height * 2)),
                     QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::green);
        {
            QPainter p(&frame);
            p.scale(2, 2);
            ui::paintViewContents(*root, p);
        }
        int stale = 0, red = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb px = frame.pixel(x, y);
                stale += qGreen(px) != 0 || qAlpha(px) != 255;
                red += qRed(px) == 255;
            }
        EXPECT_EQ(stale, 0) << c.name << ": pixels of the frame before";
        EXPECT_GT(red, 0) << c.name << ": the disc";
        EXPECT_EQ(QColor::fromRgba(frame.pixel(int(c.patterned.origin.x * 2) + 2, int(c.patterned.origin.y * 2) + 2)),
                  QColor(Qt::blue))
            << c.name << ": the superview through the square's corner";
    }
}
