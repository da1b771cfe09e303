// The web page progress line: its curve while a load runs (advancing with
// the ticks, held at 90 % once p reaches 1), one tick timer however often it
// is started, and the sweep to the full width that ends every load.

#include "ui/KXWebProgressView.h"

#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

class WebProgressTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        line = std::make_shared<KXWebProgressView>(ui::Rect{{0, 0}, {300, 2}});
    }
    std::shared_ptr<KXWebProgressView> line;
};

TEST_F(WebProgressTest, GrowsFastThenSlowerAndHoldsAtNinetyPercent)
{
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->width(), 300); // full width until the first start
    EXPECT_EQ(line->backgroundColor(), ui::Color::rgb255(242, 106, 145));
    line->startAnimation();
    EXPECT_FALSE(line->isHidden());
    const struct {
        double at;    // seconds since the start
        double width; // (2p - p^2) x 270 with p = t / 0.8, at most 1
    } steps[] = {{0.2, 270 * (0.5 - 0.0625)}, {0.4, 270 * 0.75}, {0.8, 270}, {2.0, 270}};
    double now = 0;
    for (const auto& step : steps) {
        advance(step.at - now + 0.001);
        now = step.at + 0.001;
        EXPECT_NEAR(line->width(), step.width, 1.5) << step.at;
    }
    EXPECT_EQ(line->left(), 0);
}

TEST_F(WebProgressTest, StartingAgainKeepsOneTimerAndRestartsTheCurve)
{
    line->startAnimation();
    advance(0.5);
    line->startAnimation(); // a second frame of the page starts loading
    EXPECT_EQ(line->xTime, 0);
    advance(0.2 + 0.001);
    EXPECT_NEAR(line->xTime, 0.2, 0.011); // one tick each 0.01 s, not two
    line->stopAnimation();
    const double after = line->xTime;
    advance(1);
    EXPECT_EQ(line->xTime, after); // the stop ended it
}

TEST_F(WebProgressTest, StopSweepsToTheFullWidthAndThenHides)
{
    // Also without a start: the visible line is at its full width already,
    // and goes.
    line->stopAnimation();
    advance(0.25);
    EXPECT_TRUE(line->isHidden());
    EXPECT_EQ(line->width(), 0);

    line->startAnimation();
    advance(0.3);
    ASSERT_LT(line->width(), 300);
    line->stopAnimation();
    advance(0.1);
    EXPECT_EQ(line->width(), 300); // sweeping to the full width
    EXPECT_GT(line->presentationFrame().size.width, 200);
    advance(0.15);
    EXPECT_TRUE(line->isHidden());
    EXPECT_EQ(line->width(), 0);
}

} // namespace
