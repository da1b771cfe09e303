/*
 * Tests the two-sided sliding switch. getOne(type) picks the pill's geometry, and a tap sets the
 * pill's frame to its target at once. The drawn position then animates, and the delegate is told
 * which side was chosen only when the slide ends. Resets move the pill without telling the
 * delegate, and tag markers appear only once shown.
 */
#include "ui/QOVASlideView.h"

#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/touch_simulator.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

// Appends "L" or "R" per delegate call, so both the order and the count of calls can be checked.
class SideRecorder : public QOVASlideViewDelegate {
public:
    void runLeft() override { sides += "L"; }
    void runRight() override { sides += "R"; }
    QString sides;
};

class SlideViewTest : public testsupport::MainLoopTest {
protected:
    // The switch is added to a 320×100 root so simulated taps reach it, and it shares one recorder
    // across switches.
    std::shared_ptr<QOVASlideView> placed(int type)
    {
        auto slide = QOVASlideView::getOne(type);
        slide->setLeftSideTitle("通知");
        slide->setRightSideTitle("对话");
        root->addSubview(slide);
        slide->delegate = recorder;
        return slide;
    }
    std::shared_ptr<ui::View> root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {320, 100}});
    std::shared_ptr<SideRecorder> recorder = std::make_shared<SideRecorder>();
};

TEST_F(SlideViewTest, PillSlidesOnTheClockThenTellsTheDelegate)
{
    auto slide = placed(1);
    // Type 1 has a 50×28 pill at (5, 1) with corner radius 14, half its height. The left title is
    // white over the pill.
    EXPECT_EQ(slide->slider->frame(), (ui::Rect{{5, 1}, {50, 28}}));
    EXPECT_EQ(slide->slider->layer().cornerRadius(), 14);
    EXPECT_EQ(slide->leftTitleLabel->textColor(), ui::Color::white());
    EXPECT_EQ(slide->rightTitleLabel->textColor(), ui::Color::black());
    EXPECT_EQ(slide->leftTitleLabel->text(), "通知");

    // A tap at x 90 hits the right side. The model frame jumps to x 65 and the title colours swap
    // immediately.
    ui::TouchSimulator(root).tap({90, 15});
    EXPECT_EQ(slide->slider->frame(), (ui::Rect{{65, 1}, {50, 28}})); // the target at once
    EXPECT_EQ(slide->rightTitleLabel->textColor(), ui::Color::white());
    EXPECT_EQ(slide->leftTitleLabel->textColor(), ui::Color::black());
    // At 0.15 s the drawn pill is between its ends. By 0.35 s the slide has ended and "R" has been
    // reported.
    advance(0.15);
    EXPECT_GT(slide->slider->presentationFrame().origin.x, 5);
    EXPECT_LT(slide->slider->presentationFrame().origin.x, 65);
    EXPECT_EQ(recorder->sides, ""); // told when the slide ends
    advance(0.2);
    EXPECT_EQ(recorder->sides, "R");
    EXPECT_FALSE(slide->nowLeft);

    // Tapping the already chosen side slides again and reports "R" a second time.
    ui::TouchSimulator(root).tap({90, 15}); // the chosen tab again
    advance(0.4);
    EXPECT_EQ(recorder->sides, "RR");
}

TEST_F(SlideViewTest, TypesResetsAndMarkers)
{
    // Type 0 has a 60×30 pill at the origin.
    EXPECT_EQ(placed(0)->slider->frame(), (ui::Rect{{0, 0}, {60, 30}}));
    auto other = placed(5);
    // For type 5, the reset leaves both title colours black.
    other->resetSlideToRight();
    EXPECT_EQ(other->leftTitleLabel->textColor(), ui::Color::black()); // colours untouched
    EXPECT_EQ(other->rightTitleLabel->textColor(), ui::Color::black());

    auto slide = placed(0);
    // The reset moves the pill to x 60 and sets the right side as chosen, but never calls the
    // delegate.
    slide->resetSlideToRight();
    EXPECT_EQ(slide->slider->frame(), (ui::Rect{{60, 0}, {60, 30}}));
    EXPECT_FALSE(slide->nowLeft);
    advance(1);
    EXPECT_EQ(recorder->sides, "");

    // Tag markers are created only when first shown. The left one is centred at (48, 8) with
    // corner radius 2.
    EXPECT_FALSE(slide->leftTagView);
    slide->showLeftTagView();
    slide->showRightTagView();
    ASSERT_TRUE(slide->leftTagView);
    EXPECT_EQ(slide->leftTagView->center(), (ui::Point{48, 8}));
    EXPECT_EQ(slide->leftTagView->layer().cornerRadius(), 2);
    // Tapping the left tag does not hide the left marker, and hiding the right marker leaves the
    // left one shown.
    slide->leftTagTaped();
    advance(1);
    EXPECT_FALSE(slide->leftTagView->isHidden());
    slide->hideRightTagView();
    EXPECT_TRUE(slide->rightTagView->isHidden());
    EXPECT_FALSE(slide->leftTagView->isHidden());
}

TEST_F(SlideViewTest, WithoutDelegateTheSlideStillRuns)
{
    auto slide = placed(1);
    // With no delegate, a tag tap still animates. After one second the drawn frame matches the
    // model frame.
    slide->delegate.reset();
    slide->rightTagTaped();
    advance(0.15);
    EXPECT_NE(slide->slider->presentationFrame(), slide->slider->frame());
    advance(1);
    EXPECT_EQ(slide->slider->presentationFrame(), slide->slider->frame());
}

} // namespace
