/*
 * Tests the navigation bar, the scroll and table views that carry a back-to-top button and forward
 * touches, and the waiting and indicator views. The bar's buttons follow the two type numbers
 * given to create, its title label turns font shrinking off past a length and is re-placed when
 * the home button shows, and presses reach only the operations the delegate says it implements.
 * The scroll tests drive content offsets and the main loop to watch the button fade, and the
 * waiting tests step the clock across the half-second delay before the spinner appears.
 */
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/touch_simulator.h"
#include "tests/support/layout_checks.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/screen_size.h"

#include <gtest/gtest.h>

namespace {

class NaviBarTest : public testsupport::MainLoopTest {};

// Answers implements with false for HomePressed alone, so the home press below must not reach
// naviBarHomePressed even though the method is defined.
class PressRecorder : public QOVANaviBarDelegate {
public:
    bool implements(Op op) const override { return op != Op::HomePressed; }
    void naviBarLeftPressed(ui::Button&) override { presses += "left;"; }
    void naviBarRightPressed(ui::Button&) override { presses += "right;"; }
    void naviBarHomePressed(ui::Button&) override { presses += "home;"; }
    std::string presses;
};

TEST_F(NaviBarTest, ButtonsFollowTheTypes)
{
    // Type 0 on both sides gives a bar with no buttons at all, at the full 375-wide, 66-high
    // frame.
    auto none = NaviBarView::create(0, 0);
    EXPECT_EQ(none->tag(), NaviBarView::kTag);
    EXPECT_EQ(none->frame(), (ui::Rect{{0, 0}, {375, 66}}));
    EXPECT_FALSE(none->leftButton);
    EXPECT_FALSE(none->homeButton);
    EXPECT_FALSE(none->rightButton);

    auto bar = NaviBarView::create(1, 5);
    ASSERT_TRUE(bar->leftButton && bar->homeButton && bar->rightButton);
    // With a left button a home button is made too, but hidden until setHomeButtonShown.
    EXPECT_TRUE(bar->homeButton->isHidden());
    EXPECT_EQ(bar->rightButton->frame(), (ui::Rect{{320, 20}, {54, 46}}));
    // The home button lies in front of the others.
    EXPECT_EQ(bar->subviews().back(), bar->homeButton);
}

TEST_F(NaviBarTest, ShortTitlesShrinkLongOnesKeepTheirFont)
{
    // Each title with whether the label should shrink its font to fit: 16 of the same CJK
    // character shrink and 17 do not, 33 Latin letters shrink and 34 do not, and an empty title
    // shrinks.
    struct Case {
        QString title;
        bool shrinks;
    } cases[] = {
        {QString(16, QChar(0x4E2D)), true},
        {QString(17, QChar(0x4E2D)), false},
        {QString(33, QLatin1Char('a')), true},
        {QString(34, QLatin1Char('a')), false},
        {QString(), true},
    };
    auto bar = NaviBarView::create(1, 0);
    for (const auto& c : cases) {
        bar->setTitle(c.title);
        // The title's length is streamed on failure so the failing case can be told apart.
        EXPECT_EQ(bar->titleLabel->adjustsFontSizeToFitWidth(), c.shrinks) << c.title.size();
        EXPECT_EQ(bar->titleLabel->text(), c.title);
    }
}

// The home button, once shown, lies beside the back button; the title keeps
// clear of both and stays centred, at every width and for a long title too.
TEST_F(NaviBarTest, TheTitleKeepsClearOfTheHomeButton)
{
    for (const double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        // ScreenSize sets the screen width for this pass of the loop, so the bar is made at each
        // of the three widths.
        testsupport::ScreenSize size(width, 667);
        auto bar = NaviBarView::create(1, 2);
        for (const QString& title : {QStringLiteral("Yunshan 2026春夏高级定制"), QStringLiteral("T台")}) {
            SCOPED_TRACE(title.toStdString());
            bar->setTitle(title);
            bar->setHomeButtonShown(true);
            EXPECT_FALSE(bar->homeButton->isHidden());
            const ui::Rect text = testsupport::textFrame(*bar->titleLabel);
            // Text frames are compared in root coordinates so the title's drawn text and the
            // buttons' frames share one space.
            EXPECT_GE(text.minX(), testsupport::rootFrame(*bar->homeButton).maxX());
            EXPECT_GE(text.minX(), testsupport::rootFrame(*bar->leftButton).maxX());
            EXPECT_LE(text.maxX(), testsupport::rootFrame(*bar->rightButton).minX());
            EXPECT_NEAR(bar->titleLabel->frame().center().x, width / 2, 1e-9);
            // Either the title fits as drawn, or the label kept its font instead of shrinking.
            EXPECT_TRUE(testsupport::textFits(*bar->titleLabel) || !bar->titleLabel->adjustsFontSizeToFitWidth());

            bar->setHomeButtonShown(false);
            EXPECT_TRUE(bar->homeButton->isHidden());
            // Hiding the home button puts the title back 60 points from each side: at width 320
            // the frame spans 60 to 260, centred on 160.
            EXPECT_EQ(bar->titleLabel->frame(), (ui::Rect{{60, 23}, {width - 120, 40}}));
        }
    }
    // A bar without a left button has no home button to show.
    auto plain = NaviBarView::create(0, 0);
    // plain has no left button, so asking to show the home button leaves it null and the title at
    // its usual left edge.
    plain->setHomeButtonShown(true);
    EXPECT_FALSE(plain->homeButton);
    EXPECT_DOUBLE_EQ(plain->titleLabel->left(), 60);
}

TEST_F(NaviBarTest, PressesReachOnlyWhatTheDelegateAnswers)
{
    auto bar = NaviBarView::create(1, 2);
    // Without a delegate a press must go nowhere and must not fail.
    bar->leftButton->sendActions(ui::ControlEvent::TouchUpInside); // no delegate: nothing
    auto recorder = std::make_shared<PressRecorder>();
    bar->delegate = recorder;
    bar->leftButton->sendActions(ui::ControlEvent::TouchUpInside);
    bar->rightButton->sendActions(ui::ControlEvent::TouchUpInside);
    bar->homeButton->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(recorder->presses, "left;right;");
}

class TouchRecorder : public TouchScrollViewDelegate {
public:
    // Only the two touch operations are claimed, so a forwarded tap shows up as began then ended
    // and nothing else.
    bool implements(Op op) const override { return op == Op::TouchesBegan || op == Op::TouchesEnded; }
    void touchesBegan(ui::ScrollView&, const ui::TouchSet&, const ui::Event&) override { log += "began;"; }
    void touchesEnded(ui::ScrollView&, const ui::TouchSet&, const ui::Event&) override { log += "ended;"; }
    std::string log;
};

class TouchAbleListTest : public testsupport::MainLoopTest {};

TEST_F(TouchAbleListTest, BackToTopButtonFadesPastTwiceTheHeight)
{
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 667}});
    auto list = std::make_shared<TouchAbleScrollView>(ui::Rect{{0, 100}, {375, 400}});
    list->setContentSize({375, 5000});
    list->setContentOffset({0, 10});
    // The button exists before the list has a superview; it is placed in the list's superview, not
    // the list, on the first offset change after the list is added.
    auto button = list->backToTopButton();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->superview()); // no parent yet
    root->addSubview(list);
    list->setContentOffset({0, 20});
    EXPECT_EQ(button->superview(), root);
    // In root coordinates the 47-point button's right edge meets the 375-wide root: 328 + 47 =
    // 375.
    EXPECT_EQ(button->frame(), (ui::Rect{{328, 401}, {47, 47}}));

    struct Step {
        double y;
        double alpha;
    } steps[] = {{801, 1}, {800, 1}, {799, 0}, {800, 0}, {801, 1}};
    for (const auto& s : steps) {
        list->setContentOffset({0, s.y});
        // Each fade is given 0.3 seconds, after which both the model alpha and the drawn alpha
        // must have reached the target.
        advance(0.3);
        EXPECT_EQ(button->alpha(), s.alpha) << s.y;
        EXPECT_DOUBLE_EQ(button->presentationAlpha(), s.alpha) << s.y;
    }

    // The list's alpha and hidden state are copied to the button, which lives outside the list.
    list->setAlpha(0.5);
    EXPECT_EQ(button->alpha(), 0.5);
    list->setContentOffset({0, 10}); // the fades test for exactly 0 and 1
    EXPECT_EQ(button->alpha(), 0.5);
    list->setHidden(true);
    EXPECT_TRUE(button->isHidden());

    // Turning the button off takes it out of its superview and the list no longer returns one.
    list->setShowBackToTopButton(false);
    EXPECT_FALSE(button->superview());
    EXPECT_FALSE(list->backToTopButton());
}

TEST_F(TouchAbleListTest, TapOnButtonScrollsToTopAndTouchesAreForwarded)
{
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 667}});
    auto list = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 0}, {375, 400}});
    root->addSubview(list);
    list->setContentSize({375, 5000});
    auto recorder = std::make_shared<TouchRecorder>();
    list->touchDelegate = recorder;
    // 2000 is past the 800 threshold, so the button has faded in before it is tapped.
    list->setContentOffset({0, 2000});
    advance(0.3);
    list->backToTopButton()->sendActions(ui::ControlEvent::TouchUpInside);
    advance(1);
    EXPECT_EQ(list->contentOffset().y, 0);

    ui::TouchSimulator fingers(root);
    // A tap at a point inside the list reaches the touch delegate as a began and an ended call.
    fingers.tap({100, 100});
    EXPECT_EQ(recorder->log, "began;ended;");
}

TEST_F(NaviBarTest, WaitingViewStaysTransparentForHalfASecond)
{
    auto parent = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 667}});
    auto waiting = QOVAWaitingView::centeredIn(parent->bounds(), true);
    parent->addSubview(waiting);
    // The 86×75 view is centred in the 375×667 bounds: (375 - 86) / 2 = 144.5 and (667 - 75) / 2 =
    // 296.
    EXPECT_EQ(waiting->frame(), (ui::Rect{{144.5, 296}, {86, 75}}));
    EXPECT_TRUE(waiting->isHidden());

    waiting->startAnimating();
    waiting->startAnimating(); // a second start schedules nothing more
    EXPECT_FALSE(waiting->isHidden());
    // Shown at once but transparent, while the spinner's rotation runs from the start.
    EXPECT_EQ(waiting->alpha(), 0);
    EXPECT_TRUE(waiting->indicatorView->layer().animationForKey("rotationAnimation"));
    advance(0.49);
    EXPECT_EQ(waiting->alpha(), 0);
    // The view turns opaque at exactly half a second, counted from the first start.
    advance(0.01);
    EXPECT_EQ(waiting->alpha(), 1);

    // A load shorter than half a second is never seen.
    waiting->stopAnimating();
    EXPECT_TRUE(waiting->isHidden());
    EXPECT_FALSE(waiting->indicatorView->layer().animationForKey("rotationAnimation"));
    waiting->startAnimating();
    // Stopped after 0.2 seconds, so the fade-in due at 0.5 must not show the view when the clock
    // passes it.
    advance(0.2);
    waiting->stopAnimating();
    advance(1);
    EXPECT_TRUE(waiting->isHidden());
}

TEST_F(NaviBarTest, IndicatorHidesWhenStoppedOnlyUntilShownFromOutside)
{
    // A default-made indicator hides itself when stopped, until a caller sets hidden to false.
    QOVAIndicatorView plain;
    plain.startAnimating();
    plain.stopAnimating();
    EXPECT_TRUE(plain.isHidden());
    plain.setHidden(false); // turns hiding off for good
    plain.startAnimating();
    plain.stopAnimating();
    EXPECT_FALSE(plain.isHidden());

    // An indicator made with a frame keeps its visibility when stopped and only drops the
    // rotation.
    QOVAIndicatorView framed(ui::Rect{{0, 0}, {20, 20}});
    framed.startAnimating();
    EXPECT_TRUE(framed.isAnimating());
    framed.stopAnimating();
    EXPECT_FALSE(framed.isHidden());
    EXPECT_FALSE(framed.layer().animationForKey("rotationAnimation"));
}

} // namespace
