#include "platform/views/text_measure.h"
#include "platform/views/color.h"
#include "platform/views/text_layout.h"
#include "tests/platform/views/printers.h"
#include "tests/support/pixel_compare.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TextMeasure, WrapsWithinTheWidthAndMeasuresTheSameEveryTime)
{
    const ui::Font font = ui::Font::systemFont(17);
    const QString text = QString("面料柔软舒适，版型修身显瘦，适合春夏季节日常通勤与约会穿着。").repeated(3);
    const ui::Size one = ui::measureText("面料", font);
    EXPECT_GT(one.height, 17 * 0.9);
    EXPECT_LT(one.height, 17 * 1.8) << "a 17-point line is about 17 to 25 points tall";
    EXPECT_NEAR(one.width, 34, 2) << "CJK characters are one em wide";

    const ui::Size wrapped = ui::measureText(text, font, 305);
    EXPECT_LE(wrapped.width, 305);
    EXPECT_GT(wrapped.height, one.height * 4);
    EXPECT_EQ(ui::measureText(text, font, 305), wrapped);

    EXPECT_EQ(ui::measureText(text, font, 305, 2).height, ui::measureText("a\nb", font).height);
    EXPECT_EQ(ui::measureText("", font, 305), (ui::Size{0, 0}));
    EXPECT_GT(ui::measureText("x", ui::Font::boldSystemFont(17)).width, 0);
}

// Screens are made with frames sized for a number of lines of the phone's
// system font. Each row: a font, the lines the screen asks for and the
// frame's height; all those lines must show in it.
TEST(TextMeasure, LabelsShowTheLinesTheirFramesAreMadeFor)
{
    const QString text = QString("面料柔软舒适，版型修身显瘦，适合春夏季节日常通勤与约会穿着。").repeated(4);
    struct Frame {
        const char* name;
        double size;
        bool bold;
        int lines;
        double height;
    };
    const Frame frames[] = {
        {"a list row's two lines", 14, false, 2, 40},
        {"an outfit tile's caption", 9, false, 2, 24},
        {"a talent card's description", 9, false, 2, 22},
        {"a fashion news summary", 11, true, 2, 28},
        {"the log-in tip", 11, true, 2, 40},
        {"a question button's label", 11, false, 3, 44},
        {"a shop's introduction", 10, false, 3, 37},
        {"the weather tip", 14, false, 3, 60},
        {"the advice label", 13, false, 3, 60},
        {"a runway tile's name", 10, false, 2, 30},
        {"the password hint", 12, false, 2, 50},
        {"the empty diary list's text", 16, true, 2, 60},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        const ui::Font font = f.bold ? ui::Font::boldSystemFont(f.size) : ui::Font::systemFont(f.size);
        ui::TextOptions options;
        options.maxWidth = 120;
        options.maxHeight = f.height;
        options.lineBreakMode = ui::LineBreakMode::TruncateTail;
        EXPECT_GE(ui::TextBlock(text, font, options).lineCount(), f.lines) << "the lines that fit whole";
        options.maxLines = f.lines;
        const ui::TextBlock block(text, font, options);
        EXPECT_EQ(block.lineCount(), f.lines);
        EXPECT_LE(block.size().height, f.height);
    }

    // A line is 1.193 times the size, measured in whole points: one line of
    // 9 points measures 11 (a caption strip 15 taller is then 26 high).
    EXPECT_EQ(ui::measureText("一行", ui::Font::systemFont(9)).height, 11);
    EXPECT_NEAR(ui::Font::systemFont(14).lineHeight(), 16.7, 0.01);
    EXPECT_EQ(ui::measureText("一\n二", ui::Font::systemFont(14)).height, 34);
    EXPECT_EQ(ui::measureText("一\n二\n三", ui::Font::boldSystemFont(12)).height, std::ceil(3 * 1.193 * 12));
}

// A screen that names Helvetica gets a face of its metrics (Nimbus Sans), not
// the system font, whose Latin letters are about 2 % wider; other names get
// the system font.
TEST(TextMeasure, HelveticaHasHelveticasWidths)
{
    const ui::Font helvetica = ui::Font::named("Helvetica", 15);
    // (Reported with its foundry when the machine lists the family too.)
    EXPECT_TRUE(QFontInfo(helvetica.toQFont()).family().startsWith("Nimbus Sans")) << QFontInfo(helvetica.toQFont()).family().toStdString();
    // Helvetica's advances, in thousandths of the size: M 833, a 556, i 222,
    // s 500, o 556, n 556, space 278, Q 778, u 556.
    EXPECT_NEAR(ui::measureText("Maison Qiu", helvetica).width, 5057 * 15 / 1000.0, 0.5);
    EXPECT_EQ(ui::Font::named("Courier", 12), ui::Font::systemFont(12));
}

} // namespace

// Text at a fraction of full opacity (a fading label) looks as it would
// drawn whole and then laid over at that opacity.
TEST(TextMeasure, TextAtPartOpacityLooksLikeWholeTextLaidOverFaintly)
{
    const ui::TextBlock block(QStringLiteral("淡出的提示文字 Fade"), ui::Font::boldSystemFont(40));
    const ui::Color colour(0.8, 0.1, 0.3);
    auto ground = [] {
        QImage image(800, 240, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(240, 250, 255));
        return image;
    };
    for (const double opacity : {0.35, 0.8}) {
        QImage faint = ground();
        {
            QPainter p(&faint);
            p.scale(2, 2);
            p.setOpacity(opacity);
            block.draw(p, {10, 10}, colour);
        }
        QImage whole(800, 240, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        {
            QPainter p(&whole);
            p.scale(2, 2);
            block.draw(p, {10, 10}, colour);
        }
        QImage expected = ground();
        {
            QPainter p(&expected);
            p.setOpacity(opacity);
            p.drawImage(0, 0, whole);
        }
        int inked = 0;
        const QRgb plain = ground().pixel(0, 0);
        for (int y = 0; y < faint.height(); ++y)
            for (int x = 0; x < faint.width(); ++x)
                inked += faint.pixel(x, y) != plain;
        EXPECT_LE(testsupport::largestChannelDifference(faint, expected, false), 3) << opacity;
        EXPECT_GT(inked, 1000) << opacity;
    }
}
