#pragma once

// Checks of a laid-out view tree, for tests that look at a screen: the labels
// whose text does not fit their frame, whether two views cover each other
// and whether a drawn picture shows anything at all.
//
//     EXPECT_EQ(testsupport::cutTexts(*window), QStringList());
//     EXPECT_EQ(testsupport::textsOverTexts(*window), QStringList());
//     EXPECT_FALSE(testsupport::overlapping(*closeMark, *titleLabel));
//     EXPECT_FALSE(testsupport::isBlank(host::Renderer(1).render(*window)));

#include "platform/base/paths.h"
#include "platform/host/renderer.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_layout.h"
#include "platform/views/view.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace testsupport {

// The view's bounds in the coordinates of its root view.
inline ui::Rect rootFrame(const ui::View& view)
{
    return view.convertRectTo(view.bounds(), nullptr);
}

// Whether the label shows its whole text as it is drawn now: no line left
// out or truncated, nothing clipped at the right of a one-line label, and
// room for the height of the letters.
inline bool textFits(const ui::Label& label)
{
    if (label.text().isEmpty())
        return true;
    const ui::Size size = label.bounds().size;
    if (size.width <= 0 || size.height <= 0)
        return false;
    const int lines = label.numberOfLines();
    if (!label.styledText().isEmpty()) {
        if (lines == 1)
            return label.styledText().sizeThatFits(0, 1).width <= size.width + 0.5;
        const double full = label.styledText().sizeThatFits(size.width, 0).height;
        return full <= size.height + 0.5 && (lines == 0 || label.styledText().sizeThatFits(size.width, lines).height >= full);
    }
    // The letters' own height is about seven tenths of the font's size.
    const ui::Font font = label.drawnFont();
    if (size.height + 0.5 < font.pointSize * 0.7)
        return false;
    ui::TextOptions options;
    // A one-line text may pass its frame by the blank sides of its glyphs
    // (a full-width sign is a whole em wide, its ink much narrower).
    options.maxWidth = size.width + (lines == 1 ? font.pointSize * 0.25 : 0);
    options.maxHeight = size.height;
    options.maxLines = lines;
    options.lineBreakMode = label.lineBreakMode();
    return !ui::TextBlock(label.text(), font, options).isTruncated();
}

// The part of the view the window can show: its frame cut by every view
// above it that clips to its bounds (empty when scrolled or cut away).
inline ui::Rect visibleFrame(const ui::View& view)
{
    ui::Rect visible = rootFrame(view);
    for (auto v = view.superview(); v; v = v->superview())
        if (v->clipsToBounds() || !v->superview())
            visible = visible.intersected(rootFrame(*v));
    return visible;
}

// Where the label's text is drawn, in root coordinates: its lines' size,
// aligned in the label's bounds and centred vertically, as the label draws.
inline ui::Rect textFrame(const ui::Label& label)
{
    const ui::Rect b = label.bounds();
    ui::Size text = label.sizeThatFits({b.size.width, 0});
    text.width = std::min(text.width, b.size.width);
    text.height = std::min(text.height, b.size.height);
    double x = b.origin.x;
    if (label.textAlignment() == ui::TextAlignment::Center)
        x += (b.size.width - text.width) / 2;
    else if (label.textAlignment() == ui::TextAlignment::Right)
        x += b.size.width - text.width;
    const ui::Rect local{{x, b.origin.y + (b.size.height - text.height) / 2}, text};
    return label.convertRectTo(local, nullptr);
}

// Whether the view draws a picture (a bar's background, a sheet's card):
// what lies under it does not show through where the picture is.
inline bool hasPicture(const ui::View& view)
{
    auto picture = dynamic_cast<const ui::ImageView*>(&view);
    return picture && !picture->image().isNull();
}

// Where an image view's picture has the pixels for which `counts(QRgb)`
// holds, laid over `frame` (where the picture is drawn: the view's frame,
// or its root frame); empty when no pixel counts.
template <class Counts>
ui::Rect pictureArea(const ui::ImageView& view, const ui::Rect& frame, Counts&& counts)
{
    const QImage image = view.image().qimage().convertToFormat(QImage::Format_ARGB32);
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (counts(image.pixel(x, y)))
                area |= QRect(x, y, 1, 1);
    if (area.isEmpty())
        return {};
    const double sx = frame.width() / image.width(), sy = frame.height() / image.height();
    return {{frame.minX() + area.x() * sx, frame.minY() + area.y() * sy}, {area.width() * sx, area.height() * sy}};
}

// Whether an image view's picture draws anything (a pixel not clear) inside
// `area`, in root coordinates: whether a view over `area` hides part of it.
inline bool pictureDrawsWithin(const ui::ImageView& view, const ui::Rect& area)
{
    const QImage image = view.image().qimage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    const ui::Rect frame = rootFrame(view);
    const double sx = frame.width() / image.width(), sy = frame.height() / image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                continue;
            const ui::Rect pixel{{frame.minX() + x * sx, frame.minY() + y * sy}, {sx, sy}};
            const ui::Rect common = pixel.intersected(area);
            if (common.size.width > 0 && common.size.height > 0)
                return true;
        }
    return false;
}

// The shown labels with text under `root` that the window shows at least
// in part: not scrolled or cut away, and not under a view drawn after them
// with an opaque colour or a picture (a bar, a sheet, an alert's box).
inline std::vector<const ui::Label*> shownLabels(const ui::View& root)
{
    std::vector<const ui::Label*> labels;
    std::vector<ui::Rect> covers; // opaque areas, in drawing order
    std::vector<size_t> coversBefore;
    std::function<void(const ui::View&, double)> walk = [&](const ui::View& view, double alpha) {
        alpha *= view.alpha();
        if (view.isHidden() || alpha < 0.01)
            return;
        if (auto label = dynamic_cast<const ui::Label*>(&view)) {
            if (!label->text().isEmpty() && !visibleFrame(*label).isEmpty()) {
                labels.push_back(label);
                coversBefore.push_back(covers.size());
            }
        } else if (alpha > 0.99 && ((view.backgroundColor().a() > 0.99 && !view.backgroundColor().isPattern())
                                    || view.drawCoversBounds(view.bounds()) || hasPicture(view))) {
            covers.push_back(visibleFrame(view));
        }
        for (const auto& sub : view.subviews())
            walk(*sub, alpha);
    };
    walk(root, 1);
    std::vector<const ui::Label*> shown;
    for (size_t i = 0; i < labels.size(); ++i) {
        // Hidden when its middle and the corners of its text lie under
        // views drawn after it (one or several side by side).
        const ui::Rect t = textFrame(*labels[i]);
        const ui::Point points[] = {t.center(),
                                    {t.minX() + 1, t.minY() + 1},
                                    {t.maxX() - 1, t.minY() + 1},
                                    {t.minX() + 1, t.maxY() - 1},
                                    {t.maxX() - 1, t.maxY() - 1}};
        bool hidden = true;
        for (const ui::Point& p : points) {
            bool under = false;
            for (size_t c = coversBefore[i]; c < covers.size() && !under; ++c)
                under = covers[c].contains(p);
            hidden = hidden && under;
        }
        if (!hidden)
            shown.push_back(labels[i]);
    }
    return shown;
}

// The texts of the shown labels under `root` that do not fit their frames.
inline QStringList cutTexts(const ui::View& root)
{
    QStringList cut;
    for (const ui::Label* label : shownLabels(root))
        if (!textFits(*label))
            cut << label->text();
    return cut;
}

// Pairs of shown texts under `root` drawn over each other ("a | b").
inline QStringList textsOverTexts(const ui::View& root)
{
    QStringList pairs;
    const auto labels = shownLabels(root);
    for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j) {
            const ui::Rect common = textFrame(*labels[i]).intersected(textFrame(*labels[j]));
            if (common.size.width > 1 && common.size.height > 1)
                pairs << labels[i]->text() + QStringLiteral(" | ") + labels[j]->text();
        }
    return pairs;
}

// Whether the two views' frames, as the window shows them, share more than
// a hairline.
inline bool overlapping(const ui::View& a, const ui::View& b)
{
    const ui::Rect common = rootFrame(a).intersected(rootFrame(b));
    return common.size.width > 0.5 && common.size.height > 0.5;
}

// Whether `inner` lies inside `outer` (half a point of rounding allowed).
inline bool inside(const ui::View& inner, const ui::View& outer)
{
    const ui::Rect i = rootFrame(inner);
    const ui::Rect o = rootFrame(outer);
    return i.minX() >= o.minX() - 0.5 && i.minY() >= o.minY() - 0.5 && i.maxX() <= o.maxX() + 0.5
           && i.maxY() <= o.maxY() + 0.5;
}

// Whether the picture is one flat colour (or nearly: fewer than three
// colours over a grid of points across it).
inline bool isBlank(const QImage& image)
{
    if (image.isNull())
        return true;
    QSet<QRgb> colours;
    const int steps = 24;
    for (int i = 0; i < steps; ++i)
        for (int j = 0; j < steps; ++j)
            colours.insert(image.pixel(image.width() * (2 * i + 1) / (2 * steps),
                                       image.height() * (2 * j + 1) / (2 * steps)));
    return colours.size() < 3;
}

// Saves the view's picture for a look (into QOVA_GALLERY_DIR, else the data
// root's tmp folder) and checks what one would see wrong in it: nothing
// drawn, a text cut short, two texts over each other.
inline void expectLooksRight(ui::View& view, const QString& name)
{
    SCOPED_TRACE(name.toStdString());
    const QString folder = qEnvironmentVariableIsSet("QOVA_GALLERY_DIR") ? qEnvironmentVariable("QOVA_GALLERY_DIR")
                                                                          : base::tmpPath();
    QDir().mkpath(folder);
    const QImage picture = host::Renderer(2).render(view);
    EXPECT_TRUE(picture.save(QDir(folder).filePath(name)));
    EXPECT_FALSE(isBlank(picture));
    EXPECT_EQ(cutTexts(view), QStringList());
    EXPECT_EQ(textsOverTexts(view), QStringList());
}

} // namespace testsupport
