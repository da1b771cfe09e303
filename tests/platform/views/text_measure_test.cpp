#include "platform/views/text_measure.h"
#include "tests/platform/views/printers.h"

#include <gtest/gtest.h>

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

} // namespace
