/*
 * Tests the five-star rating row, whose total is in tenths of a star, so 50 is five full stars.
 * Each star's fill width is its share of 10 times its 20-point width. Stars are laid out every 30
 * points, and a tap rates by whole stars. The row only draws when layoutWithTotalScale or a star's
 * setScale runs. Assigning starScale directly redraws nothing.
 */
#include "ui/QOVAReviewLevelView.h"

#include "platform/views/touch_simulator.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using ReviewStarsTest = testsupport::MainLoopTest;

// Reads each star's fill width in order, left to right.
std::vector<double> fills(const QOVAReviewLevelView& row)
{
    std::vector<double> widths;
    for (const auto& star : row.starsViewArray)
        widths.push_back(star->scaleView->width());
    return widths;
}

TEST_F(ReviewStarsTest, RatingsInTenthsOfAStar)
{
    QOVAReviewLevelView row({{0, 0}, {140, 20}}); // stars of 20, every 30 points
    ASSERT_EQ(row.starsViewArray.size(), 5u);
    EXPECT_EQ(row.starsViewArray[3]->frame(), (ui::Rect{{90, 0}, {20, 20}}));
    EXPECT_EQ(row.starsViewArray[3]->tag(), 3);
    // Total 35 gives three full stars, then 5/10 of 20 = 10, then 0. Total 7 fills 14 of the first
    // star. Total 41 leaves 1/10 for the fifth star, which is 2 points.
    struct Case {
        int total;
        std::vector<double> widths;
    } cases[] = {
        {35, {20, 20, 20, 10, 0}},
        {50, {20, 20, 20, 20, 20}},
        {0, {0, 0, 0, 0, 0}},
        {7, {14, 0, 0, 0, 0}},
        {41, {20, 20, 20, 20, 2}},
    };
    for (const Case& c : cases) {
        row.layoutWithTotalScale(c.total);
        EXPECT_EQ(fills(row), c.widths) << c.total;
    }
    // A single star's scale is clamped to 0..10: -3 draws 0, 4 draws 8, and 12 draws the full 20.
    for (auto [scale, width] : {std::pair{-3, 0.0}, {4, 8.0}, {10, 20.0}, {12, 20.0}}) {
        row.starsViewArray[0]->setScale(scale);
        EXPECT_EQ(row.starsViewArray[0]->scaleView->width(), width) << scale;
    }
    row.starScale = 40;
    // The second star still shows its fill from the total-41 layout.
    EXPECT_EQ(fills(row)[1], 20); // setting the rating alone draws nothing
}

TEST_F(ReviewStarsTest, TapsRateInWholeStars)
{
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {200, 50}});
    auto row = std::make_shared<QOVAReviewLevelView>(ui::Rect{{0, 0}, {140, 20}});
    root->addSubview(row);
    ui::TouchSimulator fingers(root);
    struct Case {
        double x;
        int scale;
        std::vector<double> widths;
    } cases[] = {{10, 10, {20, 0, 0, 0, 0}}, {130, 50, {20, 20, 20, 20, 20}}, {70, 30, {20, 20, 20, 0, 0}}};
    for (const Case& c : cases) {
        fingers.tap({c.x, 10});
        // Lets the tap's handling finish on the loop before starScale is read.
        advance(1);
        EXPECT_EQ(row->starScale, c.scale);
        EXPECT_EQ(fills(*row), c.widths);
    }
}

} // namespace
