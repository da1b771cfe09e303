/*
 * Puts a 375 by 50 search bar in a key window and checks, through a delegate that logs every
 * callback, the order of editing, change and button reports. It also checks the layout of the
 * field, icon and cancel button, and that looks set on the bar reach its inner field. BarWatcher
 * answers every operation as implemented and lets a test refuse the start of editing through
 * mayBegin.
 */
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/search_bar.h"
#include "platform/views/text_field.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/window.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

class BarWatcher : public ui::SearchBarDelegate {
public:
    bool implements(Op) const override { return true; }
    bool searchBarShouldBeginEditing(ui::SearchBar&) override
    {
        log << "shouldBegin";
        return mayBegin;
    }
    void searchBarTextDidBeginEditing(ui::SearchBar&) override { log << "didBegin"; }
    bool searchBarShouldEndEditing(ui::SearchBar&) override
    {
        log << "shouldEnd";
        return true;
    }
    void searchBarTextDidEndEditing(ui::SearchBar&) override { log << "didEnd"; }
    void textDidChange(ui::SearchBar&, const QString& text) override { log << "change " + text; }
    // Resigning here ends editing, so the log shows shouldEnd and didEnd right after the search
    // entry.
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override
    {
        log << "search " + bar.text();
        bar.resignFirstResponder();
    }
    void searchBarCancelButtonClicked(ui::SearchBar&) override { log << "cancel"; }
    QStringList log;
    bool mayBegin = true;
};

class SearchBarTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
        window->makeKeyAndVisible();
        bar = std::make_shared<ui::SearchBar>(ui::Rect{{0, 63}, {375, 50}});
        bar->setDelegate(watcher);
        window->addSubview(bar);
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::SearchBar> bar;
    std::shared_ptr<BarWatcher> watcher = std::make_shared<BarWatcher>();
};

TEST_F(SearchBarTest, TypingTellsTheDelegateBeginChangeAndTheReturnKeySearches)
{
    ui::TouchSimulator fingers(window);
    // (200, 88) lies inside the bar's frame, which spans y 63 to 113, so the tap lands on the
    // field and starts editing.
    fingers.tap({200, 88});
    EXPECT_TRUE(bar->isEditing());
    bar->searchField()->insertText(QStringLiteral("连"));
    bar->searchField()->insertText(QStringLiteral("衣"));
    bar->searchField()->deleteBackward();
    // A newline typed into the field acts as the return key: it reports a search with the text as
    // it stood and is not inserted.
    bar->searchField()->insertText(QStringLiteral("\n"));
    EXPECT_EQ(watcher->log, QStringList({"shouldBegin", "didBegin", "change 连", "change 连衣", "change 连", "search 连",
                                         "shouldEnd", "didEnd"}));
    EXPECT_FALSE(bar->isEditing());
    EXPECT_EQ(bar->text(), QStringLiteral("连")) << "the return key adds no line break";

    // Text set by code is silent; a refused beginning keeps the keyboard away.
    watcher->log.clear();
    // setText reports no change. With mayBegin false, becomeFirstResponder fails after asking
    // shouldBegin once.
    bar->setText(QStringLiteral("裙"));
    watcher->mayBegin = false;
    EXPECT_FALSE(bar->becomeFirstResponder());
    EXPECT_EQ(watcher->log, QStringList({"shouldBegin"}));
}

TEST_F(SearchBarTest, FieldSitsCentredWithTheIconOnItsLeftAndTakesTheCallersLook)
{
    bar->setPlaceholder(QStringLiteral("搜索看看~"));
    bar->setPlaceholderColor(ui::Color::rgb255(255, 121, 168));
    bar->setReturnKeyType(ui::ReturnKeyType::Done);
    bar->setBackgroundImage(ui::Image::fromColor(ui::Color::white(), {375, 50}));
    bar->layoutIfNeeded();
    // The field background is inset 8 points on each side, 375 - 16 = 359 wide, and centred
    // vertically at (50 - 30) / 2 = 10. The 14-point icon sits 8 points into it, centred the same
    // way at 10 + (30 - 14) / 2 = 18.
    EXPECT_EQ(bar->searchFieldBackgroundView()->frame(), (ui::Rect{{8, 10}, {359, 30}}));
    EXPECT_EQ(bar->searchIconView()->frame(), (ui::Rect{{16, 18}, {14, 14}}));
    EXPECT_GE(bar->searchField()->left(), bar->searchIconView()->right());
    EXPECT_LE(bar->searchField()->right(), bar->searchFieldBackgroundView()->right());
    EXPECT_EQ(bar->searchField()->placeholder(), QStringLiteral("搜索看看~"));
    EXPECT_EQ(bar->searchField()->placeholderColor, ui::Color::rgb255(255, 121, 168));
    EXPECT_EQ(bar->searchField()->returnKeyType, ui::ReturnKeyType::Done);
    EXPECT_EQ(bar->backgroundColor(), ui::Color::clear()) << "the picture is the background";
}

TEST_F(SearchBarTest, TheCancelButtonShowsBesideTheFieldAndTellsItsTap)
{
    const double fullWidth = bar->searchFieldBackgroundView()->width();
    EXPECT_TRUE(bar->cancelButton()->isHidden());
    bar->setShowsCancelButton(true, true);
    EXPECT_FALSE(bar->cancelButton()->isHidden());
    // The narrower field only shows once the cancel animation has run, so the clock runs past its
    // duration before measuring.
    loop().advance(ui::SearchBar::kCancelAnimationDuration + 0.05);
    EXPECT_EQ(bar->searchFieldBackgroundView()->width(), fullWidth - ui::SearchBar::kCancelButtonWidth);
    EXPECT_EQ(bar->cancelButton()->frame().maxX(), 375 - ui::SearchBar::kFieldInset);
    ui::TouchSimulator(window).tap(*bar->cancelButton());
    EXPECT_EQ(watcher->log.last(), "cancel");

    bar->setShowsCancelButton(false, true);
    EXPECT_FALSE(bar->cancelButton()->isHidden()) << "it leaves animated";
    loop().advance(ui::SearchBar::kCancelAnimationDuration + 0.05);
    // The button reads as hidden only after the hiding animation has run out and the loop has gone
    // idle.
    loop().runUntilIdle();
    EXPECT_TRUE(bar->cancelButton()->isHidden());
    EXPECT_EQ(bar->searchFieldBackgroundView()->width(), fullWidth);
}

} // namespace

