/*
 * Drives the demo app with no window, through a TouchSimulator and the test's clock. The test
 * scrolls the list, opens an outfit, pages its pictures, goes back and switches tabs. It then
 * renders the window at scale 1 and checks that the picture has colour in it.
 */
#include "platform/host/renderer.h"
#include "platform/views/button.h"
#include "platform/views/touch_simulator.h"
#include "tests/platform/host/demo_app.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using ui::Point;
using ui::Rect;

class DemoTest : public testsupport::MainLoopTest {};

// How much of a picture is not plain white.
int coloured(const QImage& image)
{
    // Samples every fourth pixel in each direction. A 375 × 667 image gives 94 × 167 = 15698
    // samples, and the count is how many of them are not pure white.
    int n = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            n += QColor(image.pixel(x, y)) != QColor(Qt::white);
    return n;
}

TEST_F(DemoTest, TabsStackTableAndPagesWorkHeadless)
{
    demo::App app = demo::build({{0, 0}, {375, 667}});
    ui::TouchSimulator fingers(app.window);
    auto table = app.list->table;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(app.list->appearance(), ui::Appearance::Appeared);
    EXPECT_EQ(table->contentOffset().y, -64);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (ui::IndexPath{0, 0}));

    // Scroll the list, then open the fourth outfit on screen.
    fingers.dragBy({180, 500}, {0, -240}, 0);
    // A drag 240 points upward moves the offset from −64 to 176.
    EXPECT_EQ(table->contentOffset().y, -64 + 240);
    // Row 6 is outfit 6, so the screen it opens is titled "第7套".
    const auto row = table->cellForRowAtIndexPath({0, 6});
    ASSERT_NE(row, nullptr);
    fingers.tap(*row);
    EXPECT_TRUE(app.outfits->isTransitioning());
    // Advancing the clock by the transition's duration finishes the push, so the outfit has
    // appeared.
    advance(ui::NavigationController::kTransitionDuration);
    auto outfit = std::dynamic_pointer_cast<demo::OutfitScreen>(app.outfits->topViewController());
    ASSERT_NE(outfit, nullptr);
    EXPECT_EQ(outfit->title(), QStringLiteral("第7套"));
    EXPECT_EQ(outfit->appearance(), ui::Appearance::Appeared);
    EXPECT_TRUE(app.tabs->tabBar()->isHidden()) << "the pushed screen hides the tabs";
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 6})->isSelected()) << "deselected on selection";

    // Page through the pictures: a flick turns one page, the dots follow.
    fingers.dragBy({300, 300}, {-80, 0}, 1000);
    // The flick turns one page, to offset 375 = one page width, and the dots read 375 / 375 = 1.
    advance(1);
    EXPECT_EQ(outfit->pager->contentOffset().x, 375);
    EXPECT_EQ(outfit->dots->currentPage(), 1);
    // A longer, slower drag of 250 points moves one more page, to page 2.
    fingers.dragBy({300, 300}, {-250, 0}, 0);
    advance(1);
    EXPECT_EQ(outfit->dots->currentPage(), 2);

    // Back with the back button; the list is where it was.
    app.outfits->setNavigationBarHidden(false);
    fingers.tap(*app.outfits->navigationBar()->backButton());
    advance(1);
    EXPECT_EQ(app.outfits->topViewController(), app.list);
    EXPECT_FALSE(app.tabs->tabBar()->isHidden());
    // The list keeps the offset it had before the push.
    EXPECT_EQ(table->contentOffset().y, -64 + 240);

    // The other tab.
    fingers.tap(*app.tabs->tabBar()->buttons()[1]);
    EXPECT_EQ(app.profile->appearance(), ui::Appearance::Appeared);
    EXPECT_EQ(app.list->appearance(), ui::Appearance::Disappeared);
    fingers.tap(*app.profile->notices);
    EXPECT_TRUE(app.profile->notices->isOn());

    // At scale 1 the picture is as big as the window in points. More than 1000 of the 15698
    // samples must be coloured.
    const QImage shot = host::Renderer(1).render(*app.window);
    EXPECT_EQ(shot.size(), QSize(375, 667));
    EXPECT_GT(coloured(shot), 1000);
}

} // namespace
