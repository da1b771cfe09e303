/*
 * Exercises text measurement and drawing: plain-text sizes under width, height and break-mode
 * limits, Label sizing and font shrinking, StyledText parsing of HTML-like markup into plain text,
 * links and picture attachments, and TextBlock drawing of large glyphs. Most checks compare
 * measureText results against other measureText results rather than fixed numbers, so they hold
 * for whatever the system font measures. Drawing checks render into images and find dark pixels
 * with inkColumns and inkRows. The MainLoopTest fixture lets work posted with base::onBackground
 * be drained by runUntilIdle before its results are read.
 */
#include "platform/base/dispatch.h"
#include "platform/views/label.h"
#include "platform/views/painting.h"
#include "platform/views/styled_text.h"
#include "platform/views/text_layout.h"
#include "platform/views/text_measure.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/pixel_compare.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ui::Font;
using ui::LineBreakMode;
using ui::Size;

// A long run of CJK text with no spaces, so wrapping breaks between characters; used wherever text
// must span several lines at widths of 100 to 215 or overflow a 200-point label.
const QString kLong = QStringLiteral("面料柔软舒适，版型修身显瘦，适合春夏季节日常通勤与约会穿着。");

// The columns of an image that hold dark (text) pixels: [first, last].
std::pair<int, int> inkColumns(const QImage& image)
{
    // Both stay -1 when no column has ink, so a blank image gives {-1, -1}.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // A pixel counts as ink only when it is mostly opaque and darker than mid-grey, so a
            // transparent background and light fills are skipped; the break stops scanning a
            // column once it is known to have ink.
            if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                // Rewritten for every inked column, so it ends at the rightmost one, while first
                // is set only once.
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// Adds nothing of its own; the base supplies the main loop, runUntilIdle and advance.
class TextTest : public testsupport::MainLoopTest {};

TEST_F(TextTest, MeasurementInABoxKeepsWholeLinesAndTruncates)
{
    const Font font = Font::systemFont(12);
    // The height of one line, taken from a single character.
    const double line = ui::measureText("字", font).height;
    // Lines follow each other at the font's line height; a height is
    // rounded up once.
    auto lines = [&](int n) { return std::ceil(n * font.lineHeight()); };
    // At width 100 the text wraps; the assertion below makes sure it is over three lines tall, so
    // the 2-line and 2.5-line boxes really clip it.
    const Size all = ui::measureText(kLong, font, 100);
    ASSERT_GT(all.height, line * 3);

    struct Case {
        const char* name;
        Size box;
        LineBreakMode mode;
        double wantHeight;
    };
    // A box height of 0 means no limit; a box 2.5 lines tall keeps only two whole lines; a box
    // shorter than a line (3) still yields one line; truncation in a 2-line box keeps both lines.
    // lines(2) is rounded up once, e.g. a line height of 14.4 gives ceil(28.8) = 29.
    const Case cases[] = {
        {"no limit", {100, 0}, LineBreakMode::WordWrap, all.height},
        {"two whole lines", {100, line * 2.5}, LineBreakMode::WordWrap, lines(2)},
        {"at least one line", {100, 3}, LineBreakMode::WordWrap, line},
        {"truncated keeps the lines", {100, line * 2}, LineBreakMode::TruncateTail, lines(2)},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ui::measureText(kLong, font, c.box, c.mode).height, c.wantHeight) << c.name;
    // Truncation keeps the width within the 100-point box.
    EXPECT_LE(ui::measureText(kLong, font, {100, line * 2}, LineBreakMode::TruncateTail).width, 100);
    // CR LF counts as one line break, the same as LF alone.
    EXPECT_EQ(ui::measureText("a\r\nb", font), ui::measureText("a\nb", font));
}

TEST_F(TextTest, MeasuringOnBackgroundThreadsGivesTheSameSizes)
{
    const Font font = Font::systemFont(11);
    // Measured on the main thread as the reference for the background results.
    const Size onMain = ui::measureText(kLong, font, 215);
    std::vector<Size> results;
    for (int i = 0; i < 4; ++i) {
        // The font is captured by value for the background call; each completion appends to
        // results on the main loop, so four measurements can run at once.
        base::onBackground<Size>([font] { return ui::measureText(kLong, font, 215); },
                                 [&](Size s) { results.push_back(s); });
    }
    // Drains the main loop so all four completions have run before the count is checked.
    runUntilIdle();
    ASSERT_EQ(results.size(), 4u);
    for (const Size& s : results)
        EXPECT_EQ(s, onMain);
}

TEST_F(TextTest, LabelSizesToItsTextAndShrinksToFit)
{
    // A 60 by 20 label: the 16-point text is wider than 60, which the shrinking checks below
    // depend on.
    auto label = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {60, 20}});
    label->setFont(Font::systemFont(16));
    label->setText("今日穿搭推荐");
    const Size natural = ui::measureText("今日穿搭推荐", Font::systemFont(16));
    // With the default line count the label reports its one-line natural size even when that is
    // wider than the 60 offered.
    EXPECT_EQ(label->sizeThatFits({60, 0}), natural) << "one line does not wrap";
    EXPECT_EQ(label->intrinsicContentSize(), natural);

    // 0 lines means no limit, so the text wraps at 60 and its height matches measureText at width
    // 60.
    label->setNumberOfLines(0);
    const Size wrapped = label->sizeThatFits({60, 0});
    EXPECT_LE(wrapped.width, 60);
    EXPECT_EQ(wrapped.height, ui::measureText("今日穿搭推荐", Font::systemFont(16), 60).height);
    // Back to one line, where shrinking to fit the width applies.
    label->setNumberOfLines(1);

    EXPECT_EQ(label->drawnFont().pointSize, 16) << "no shrinking unless asked";
    label->setAdjustsFontSizeToFitWidth(true);
    // drawnFont is the font actually used for drawing, smaller once shrinking is on, and its text
    // then fits the 60-point width.
    const Font shrunk = label->drawnFont();
    EXPECT_LT(shrunk.pointSize, 16);
    EXPECT_LE(ui::measureText(label->text(), shrunk).width, 60);
    label->setMinimumScaleFactor(0.75);
    // The floor is 16 × 0.75 = 12 points; the font needed to fit is smaller, so the result is
    // clamped there.
    EXPECT_EQ(label->drawnFont().pointSize, 12) << "not below the floor";

    // Styled text replaces the plain text with its plain form, where <br /> becomes a newline.
    label->setStyledText(ui::StyledText("<p style='font-size:12pt'>你好<br />世界</p>"));
    EXPECT_EQ(label->text(), QStringLiteral("你好\n世界"));
    // Setting plain text afterwards clears the styled text.
    label->setText("x");
    EXPECT_TRUE(label->styledText().isEmpty());
}

TEST_F(TextTest, LabelDrawsAlignedAndTruncatedText)
{
    auto label = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {200, 30}});
    label->setFont(Font::systemFont(14));
    label->setText("穿搭");
    struct Case {
        ui::TextAlignment alignment;
        // The range the leftmost ink column must fall in for each alignment.
        int minFirst, maxFirst;
    };
    const double w = ui::measureText("穿搭", Font::systemFont(14)).width;
    // The window runs from 2 below to 4 above the ideal start, allowing for glyph side bearings
    // and rounding; e.g. if w is 28, the centred start is 86 and 84 to 90 passes.
    const Case cases[] = {
        {ui::TextAlignment::Left, 0, 4},
        {ui::TextAlignment::Center, int((200 - w) / 2) - 2, int((200 - w) / 2) + 4},
        {ui::TextAlignment::Right, int(200 - w) - 2, int(200 - w) + 4},
    };
    for (const Case& c : cases) {
        label->setTextAlignment(c.alignment);
        // Rendered at scale 1, so image columns equal points.
        const QImage image = ui::renderImage(*label, 1).qimage();
        const auto [first, last] = inkColumns(image);
        EXPECT_GE(first, c.minFirst) << int(c.alignment);
        EXPECT_LE(first, c.maxFirst) << int(c.alignment);
    }

    // A tail-truncated line stays within the bounds.
    label->setTextAlignment(ui::TextAlignment::Left);
    // At 14 points the long text is far wider than 200 on one line, so it is truncated; its last
    // ink must land past 150 yet before the right edge.
    label->setText(kLong);
    const auto [first, last] = inkColumns(ui::renderImage(*label, 1).qimage());
    EXPECT_GT(last, 150);
    EXPECT_LT(last, 200);
}

// The rows of an image that hold dark (text) pixels.
std::vector<int> inkRows(const QImage& image)
{
    // One entry per inked row, in ascending order; empty when nothing is drawn.
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 128) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

TEST_F(TextTest, ALabelMadeForTwoLinesShowsBothWhole)
{
    // 40 points for two lines of 14-point text, as list rows have them.
    auto label = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {150, 40}});
    // Rendered at scale 2 below, so the 150 by 40 label becomes 300 by 80 pixels and the
    // thresholds in check are in pixels (2 * 20 = 40).
    label->setFont(Font::systemFont(14));
    label->setNumberOfLines(2);
    const QString text = QStringLiteral("第一行的文字刚好一行满第二行");
    // Runs the same checks for the plain and the styled form of the text.
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        const QImage image = ui::renderImage(*label, 2).qimage();
        const std::vector<int> rows = inkRows(image);
        ASSERT_FALSE(rows.empty());
        EXPECT_LT(rows.front(), 2 * 20) << "the first line at the top";
        EXPECT_GT(rows.back(), 2 * 22) << "the second line shows too";
        // The last inked row must sit above the bottom pixel row, so the second line is not
        // clipped.
        EXPECT_LT(rows.back(), image.height() - 1) << "and whole, inside the label";
        // Glyphs sit within their lines: some space above the first.
        EXPECT_GT(rows.front(), 0);
    };
    label->setText(text);
    check("plain text");
    // Styled text at the same 14-point size must lay out the same two whole lines.
    label->setStyledText(ui::StyledText(QStringLiteral("<p style='font-size:14pt'>%1</p>").arg(text)));
    check("styled text");
}

TEST_F(TextTest, StyledTextParagraphLinksAndPictures)
{
    // Markup at 10 points with 1.2 line height, holding a link, a 12 by 12 picture whose file does
    // not exist, and a line break.
    const QString html = QStringLiteral(
        "<p style='font-size:10.000000pt;color:#666666;line-height:1.2'>看 "
        "<a href=\"http://qova.example/a?b=1\" style=\"color:#EF717F;text-decoration:none;\">"
        "http://qova.example/a?b=1</a> 好"
        "<img style=\"vertical-align:text-bottom;width:12px;height:12px;\"  src='no-such-smile.png' />"
        "<br />第二行</p>");
    const ui::StyledText text(html);
    // The picture becomes U+FFFC in the plain text; the link keeps its visible text.
    EXPECT_EQ(text.plainText(), QStringLiteral("看 http://qova.example/a?b=1 好\uFFFC\n第二行"));

    const double plainLine = ui::measureText("看", Font::systemFont(10)).height;
    const Size size = text.sizeThatFits(0);
    // Two lines, each 1.2 times the normal line height, within 2.5 points.
    EXPECT_NEAR(size.height, 2 * 1.2 * plainLine, 2.5) << "two lines at 1.2 times the normal height";
    // The second argument limits the line count. One line is half the full height rounded up; the
    // 1e-9 keeps an exact whole half from rounding up, e.g. 29 gives 15 and 28 gives 14.
    EXPECT_EQ(text.sizeThatFits(0, 1).height, std::ceil(size.height / 2 - 1e-9)) << "first line only";
    // A limit equal to the real line count changes nothing.
    EXPECT_EQ(text.sizeThatFits(0, 2), size);

    const auto links = text.links(0);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].href, "http://qova.example/a?b=1");
    // The link starts after the first character and the space, and its length covers the 25
    // characters of the link text.
    EXPECT_EQ(links[0].start, 2);
    EXPECT_EQ(links[0].length, 25);
    ASSERT_EQ(links[0].rects.size(), 1u);
    const ui::Rect r = links[0].rects[0];
    // Its rectangle starts where the text before it ends and is as wide as the link text alone.
    EXPECT_NEAR(r.origin.x, ui::measureText("看 ", Font::systemFont(10)).width, 2);
    EXPECT_NEAR(r.size.width, ui::measureText("http://qova.example/a?b=1", Font::systemFont(10)).width, 2);
    // A y of 0 puts it on the first line.
    EXPECT_EQ(r.origin.y, 0);

    const auto pictures = text.attachments(0);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].source, "no-such-smile.png");
    // The missing file leaves the image null, but the attachment still gets its 12 by 12 rectangle
    // from the style.
    EXPECT_TRUE(pictures[0].image.isNull());
    EXPECT_EQ(pictures[0].rect.size, (Size{12, 12}));
    // The picture follows the link on the same line, below the middle of the two-line height.
    EXPECT_GT(pictures[0].rect.origin.x, r.maxX());
    EXPECT_LT(pictures[0].rect.maxY(), size.height / 2 + 0.5) << "on the first line";
    // Image names that failed to load are recorded.
    EXPECT_TRUE(ui::Image::missingNames().contains("no-such-smile.png"));

    // Wrapped narrow, the link breaks over lines and has a rectangle on each.
    const auto narrow = text.links(60);
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_GE(narrow[0].rects.size(), 2u);
    for (const ui::Rect& part : narrow[0].rects)
        EXPECT_LE(part.maxX(), 60.5);
}

TEST_F(TextTest, StyledTextLimitsPicturesAndDrawsColours)
{
    ui::StyledText::Options options;
    // Pictures are capped at maxImageSize, so the 12 by 12 picture below comes out 8 by 8.
    options.maxImageSize = {8, 8};
    const ui::StyledText limited(
        "<p style='font-size:10pt'>a<img style=\"width:12px;height:12px;\" src='x.png' /></p>", options);
    ASSERT_EQ(limited.attachments(0).size(), 1u);
    EXPECT_EQ(limited.attachments(0)[0].rect.size, (Size{8, 8}));

    const ui::StyledText pink(QStringLiteral(
        "<p style='font-size:20pt;color:rgb(0, 0, 255)'>文 <a href=\"x\" style=\"color:#EF717F\">链接</a></p>"));
    const Size size = pink.sizeThatFits(0);
    // Drawn at scale 2 into an image just large enough for the text.
    ui::ImageContext context(size, false, 2);
    pink.draw(context.painter(), {{0, 0}, size});
    const QImage image = context.image().qimage();
    int blue = 0, linkPink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            // Edge pixels with partial alpha are skipped, since their colour is blended.
            if (c.alpha() < 250)
                continue;
            // Counts clearly blue pixels from the body colour and pixels in the link colour's
            // range (red above 220, green 90 to 140); more than 20 of each shows both colours were
            // drawn, not just stray edge pixels.
            blue += c.blue() > 200 && c.red() < 60;
            linkPink += c.red() > 220 && c.green() > 90 && c.green() < 140;
        }
    }
    EXPECT_GT(blue, 20);
    EXPECT_GT(linkPink, 20);

    // Highlighted links draw a background behind their runs.
    const ui::Rect linkRect = pink.links(0).at(0).rects.at(0);
    ui::StyledText::DrawOptions pressed;
    pressed.highlightLinks = true;
    pressed.highlightColor = ui::Color::green();
    // Both images cover only the link's rectangle: without highlighting its top corner stays
    // transparent, and with it the middle of the top row is the full green of the highlight
    // background.
    const QImage normal = pink.imageOfRect(linkRect, 0, 1, {}).qimage();
    const QImage lit = pink.imageOfRect(linkRect, 0, 1, pressed).qimage();
    EXPECT_EQ(qAlpha(normal.pixel(1, 1)), 0);
    EXPECT_EQ(QColor(lit.pixel(normal.width() / 2, 1)).green(), 255);
}

TEST_F(TextTest, StyledTextKeepsHugeTextSizesOfTheMarkupWithinTheLargest)
{
    // The height of one character at the largest size the markup may set, as the yardstick for the
    // oversized cases.
    const ui::StyledText largest(QStringLiteral("<span style='font-size:%1pt'>大</span>").arg(ui::StyledText::kMaxFontSize));
    const double tallest = largest.sizeThatFits(300).height;
    // Sizes far beyond the cap, in pt and px, up to 1e300, must each give a positive height of at
    // most three lines at the largest size, so they are capped rather than giving zero or a huge
    // layout.
    for (const char* markup : {"<span style='font-size:1000000000pt'>大</span>",
                               "<p style='font-size:99999999px'>大</p>",
                               "<span style='font-size:1e300pt'>大</span>",
                               // two runs capped to one size become one run
                               "<span style='font-size:300pt'>a</span><span style='font-size:400pt'>b</span>"
                               "<span style='font-size:500px'>c</span>"}) {
        SCOPED_TRACE(markup);
        const ui::StyledText text{QString::fromUtf8(markup)};
        const Size size = text.sizeThatFits(300);
        EXPECT_GT(size.height, 0);
        EXPECT_LE(size.height, tallest * 3); // at most a few lines of the largest size
    }
    // Sizes within the limit are kept.
    const ui::StyledText ordinary(QStringLiteral("<span style='font-size:40pt'>大</span>"));
    // A 40-point size is below the cap and is not raised to it.
    EXPECT_LT(ordinary.sizeThatFits(300).height, tallest / 3);
}

TEST_F(TextTest, StyledTextReadsNoFilesOutsideTheBundle)
{
    QTemporaryDir elsewhere;
    // A real 4 by 4 image written to a temporary directory, apart from the bundle.
    const QString path = elsewhere.filePath("secret.png");
    QImage(4, 4, QImage::Format_ARGB32).save(path);
    // The same path is named both as a picture source and as a CSS background image.
    const ui::StyledText text(QStringLiteral("<p>a<img src='%1' width='4' height='4' />"
                                             "<span style=\"background-image:url(%1)\">b</span></p>").arg(path));
    ASSERT_EQ(text.attachments(0).size(), 1u);
    // The picture still gets an attachment, but its image is not loaded from the path.
    EXPECT_TRUE(text.attachments(0)[0].image.isNull());
    ui::ImageContext context({20, 20}, false, 1);
    // Drawing with the background-image style; the test only requires this call to complete.
    text.draw(context.painter(), {{0, 0}, {20, 20}});
}

TEST_F(TextTest, StyledTextBuiltOnABackgroundThreadDrawsOnTheMainThread)
{
    // Empty until the completion runs on the main loop.
    std::optional<ui::StyledText> built;
    base::onBackground<ui::StyledText>(
        [] {
            ui::StyledText t(QStringLiteral("<p style='font-size:9pt'>后台<br />线程</p>"));
            (void)t.sizeThatFits(100);
            return t;
        },
        [&](ui::StyledText t) { built = std::move(t); });
    runUntilIdle();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->plainText(), QStringLiteral("后台\n线程"));
    // The handed-over text is measured again, now on the main thread.
    EXPECT_GT(built->sizeThatFits(100).height, 0);
}

// Text too large for the raster engine's glyph cache is drawn from a picture
// of it, frame after frame: it looks as drawn in place at the nearest whole
// device pixel, at any opacity, and a picture never stands in for another
// text, colour, box or size.
TEST_F(TextTest, LargeTextDrawnFromItsPictureLooksAsDrawnInPlace)
{
    // Each case changes one thing from a plain black 38-point line: text, colour, translucency,
    // painter opacity, a fractional position, wrapping or truncation options, or scale 3.
    struct Case {
        const char* name;
        QString text;
        double size;
        ui::TextOptions options;
        QColor colour;
        double opacity;
        double scale;
        QPointF at;
    };
    ui::TextOptions centredInTwoLines;
    centredInTwoLines.maxWidth = 220;
    centredInTwoLines.alignment = ui::TextAlignment::Center;
    ui::TextOptions truncated;
    truncated.maxWidth = 150;
    truncated.maxLines = 1;
    truncated.lineBreakMode = LineBreakMode::TruncateTail;
    const QString tomorrow = QStringLiteral("明天"), what = QStringLiteral("穿什么");
    const Case cases[] = {
        {"whole pixels", tomorrow, 38, {}, Qt::black, 1, 2, {10, 10}},
        {"another text", what, 38, {}, Qt::black, 1, 2, {10, 10}},
        {"another colour", what, 38, {}, QColor(200, 40, 90), 1, 2, {10, 10}},
        {"translucent colour", what, 38, {}, QColor(0, 0, 0, 100), 1, 2, {10, 10}},
        {"fading", what, 38, {}, QColor(200, 40, 90), 0.35, 2, {10, 10}},
        {"between pixels", what, 38, {}, Qt::black, 1, 2, {10.3, 20.8}},
        {"centred on two lines", what + what + what, 38, centredInTwoLines, Qt::black, 1, 2, {5, 5}},
        {"truncated", what + what, 38, truncated, Qt::black, 1, 2, {5, 5}},
        {"at 3", tomorrow, 24, {}, Qt::black, 1, 3, {7.4, 3}},
    };
    for (const Case& c : cases) {
        const ui::TextBlock block(c.text, Font::systemFont(c.size), c.options);
        // A 260 by 160 point canvas in device pixels.
        const QSize pixels(int(260 * c.scale), int(160 * c.scale));
        // As a frame paints it: the painter scaled to the device.
        auto frame = [&] {
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(250, 250, 240));
            QPainter painter(&image);
            // The frame path draws through a painter scaled to the device, the path that draws
            // large text from a picture.
            painter.scale(c.scale, c.scale);
            painter.setOpacity(c.opacity);
            block.draw(painter, {c.at.x(), c.at.y()}, ui::Color::rgb255(c.colour.red(), c.colour.green(), c.colour.blue(), c.colour.alphaF()));
            return image;
        };
        // Drawn in place: on a device of its own scale, which pictures are
        // not made for.
        auto inPlace = [&](QPointF at) {
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(250, 250, 240));
            // The reference draws on a device with its own pixel ratio, so points map to pixels
            // without a painter scale; the ratio is reset to 1 afterwards so the images compare
            // pixel for pixel with the frame image.
            image.setDevicePixelRatio(c.scale);
            {
                QPainter painter(&image);
                painter.setOpacity(c.opacity);
                block.draw(painter, {at.x(), at.y()}, ui::Color::rgb255(c.colour.red(), c.colour.green(), c.colour.blue(), c.colour.alphaF()));
            }
            image.setDevicePixelRatio(1);
            return image;
        };
        // The position snapped to the nearest device pixel: at scale 2, 10.3 gives round(20.6) / 2
        // = 10.5 and 20.8 gives 42 / 2 = 21; at scale 3, 7.4 gives 22 / 3.
        const QPointF whole(std::round(c.at.x() * c.scale) / c.scale, std::round(c.at.y() * c.scale) / c.scale);
        const QImage expected = inPlace(whole);
        const QImage first = frame(), second = frame();
        // A few levels apart at most, on antialiased edges.
        EXPECT_LE(testsupport::largestChannelDifference(first, expected, true), 8) << c.name;
        // The second frame reuses the picture and must give identical pixels.
        EXPECT_EQ(second, first) << c.name;
        // Only when snapping moved the position: drawing at the exact spot must differ by more
        // than 32 levels, so matching the snapped reference means something.
        if (whole != c.at)
            EXPECT_GT(testsupport::largestChannelDifference(inPlace(c.at), expected, true), 32)
                << c.name << ": the place tells nothing";
    }
}

} // namespace
