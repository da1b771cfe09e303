/*
 * Tests the waterfall photo wall, which places diary pictures in three columns inside a scroll
 * view and places more as the visible area reaches further. `diary` builds a DressDiary whose
 * picData is a one-colour PNG of the given size, or has no picture when the width is 0. `frames`
 * collects the frames of the wall's subviews, in order, for comparison. The tests cover the empty
 * wall, column placement, placement limited by the visible area, and refreshing, replacing or
 * building the wall from images.
 */
#include "ui/QOVAWaterfallWallView.h"

#include "platform/views/image_view.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using PhotoWallTest = testsupport::MainLoopTest;

DressDiary diary(qint64 id, int width, int height)
{
    DressDiary d;
    d.feedId = id;
    if (width > 0)
        d.picData = ui::Image::fromColor(ui::Color::rgb255(40 * id % 255, 120, 160), {double(width), double(height)}).pngData();
    return d;
}

// The placed frames: (x, y, height, tag).
std::vector<ui::Rect> frames(const QOVAWaterfallWallView& wall)
{
    std::vector<ui::Rect> list;
    for (const auto& v : wall.subviews())
        list.push_back(v->frame());
    return list;
}

TEST_F(PhotoWallTest, EmptyWall)
{
    QOVAWaterfallWallView wall({{0, 0}, {320, 480}}, QList<DressDiary>{}, 2);
    // Even with nothing placed, the content height is 375, the same as with the three-photo row
    // below.
    EXPECT_EQ(wall.contentSize(), (ui::Size{320, 375}));
    EXPECT_TRUE(wall.subviews().empty());
    EXPECT_FALSE(wall.showsVerticalScrollIndicator());
    EXPECT_TRUE(wall.clipsToBounds());
    EXPECT_EQ(wall.waterfallWallType, 2);
}

TEST_F(PhotoWallTest, EqualPhotosFillTheColumnsLeftToRightAndDiariesWithoutPicturesAreSkipped)
{
    auto wall = std::make_shared<QOVAWaterfallWallView>(ui::Rect{{0, 0}, {320, 480}},
                                                        QList<DressDiary>{diary(1, 46, 46), diary(2, 0, 0), diary(3, 46, 46), diary(4, 46, 46)}, 0);
    EXPECT_EQ(wall->dressDiaries().size(), 3);
    ASSERT_EQ(wall->imageArray.size(), 3);
    EXPECT_EQ(wall->imageArray[0].size(), (ui::Size{184, 184})); // twice the shown width
    const auto placed = frames(*wall);
    ASSERT_EQ(placed.size(), 3u);
    // The columns are 100 wide at x = 6, 110 and 214, 4 apart, and the first row starts at y =
    // 226.
    EXPECT_EQ(placed[0], (ui::Rect{{6, 226}, {100, 100}}));
    EXPECT_EQ(placed[1], (ui::Rect{{110, 226}, {100, 100}}));
    EXPECT_EQ(placed[2], (ui::Rect{{214, 226}, {100, 100}}));
    // The tag is the position among placed pictures: feed 4 is the third placed, so its tag is 2,
    // not its id.
    EXPECT_EQ(wall->subviews()[2]->tag(), 2);
    EXPECT_EQ(wall->positionOfLast(), 330);
    EXPECT_EQ(wall->contentHeightWhileDifferentNumberOfImgaes, (QList<double>{230, 230, 330}));
    EXPECT_EQ(wall->contentSize(), (ui::Size{320, 375}));
    EXPECT_EQ(wall->subviews()[0]->alpha(), 1);
    // The model alpha is already 1 while the on-screen alpha starts at 0; the fade ends within 0.3
    // seconds.
    EXPECT_EQ(wall->subviews()[0]->presentationAlpha(), 0); // fading in
    advance(0.3);
    EXPECT_EQ(wall->subviews()[0]->presentationAlpha(), 1);
    // The photo sits inside its frame.
    EXPECT_EQ(wall->subviews()[0]->subviews()[0]->frame(), (ui::Rect{{4, 4}, {92, 92}}));
}

TEST_F(PhotoWallTest, PhotosArePlacedOnlyAsFarAsTheVisibleAreaReaches)
{
    QList<DressDiary> diaries;
    for (int i = 1; i <= 30; ++i)
        diaries.append(diary(i, 46, 46 + (i % 4) * 10));
    auto wall = std::make_shared<QOVAWaterfallWallView>(ui::Rect{{0, 0}, {320, 480}}, diaries, 0);
    const int first = wall->numberOfImagesDisplayed;
    EXPECT_LT(first, 30);
    // Placement stops at the first picture whose recorded height reaches the 480 frame: the entry
    // before it is under 480.
    EXPECT_GE(wall->contentHeightWhileDifferentNumberOfImgaes[first - 1], 480);
    EXPECT_LT(wall->contentHeightWhileDifferentNumberOfImgaes[first - 2], 480);
    EXPECT_GT(wall->contentSize().height, 480);
    // Scrolling to the content bottom makes the wall place all 30 pictures.
    wall->displayImagesWithOffset({0, wall->contentSize().height});
    EXPECT_EQ(wall->numberOfImagesDisplayed, 30);
    EXPECT_EQ(wall->subviews().size(), 30u);
}

TEST_F(PhotoWallTest, RefreshPutsNewDiariesFirstInTheirOrder)
{
    auto wall = std::make_shared<QOVAWaterfallWallView>(ui::Rect{{0, 0}, {320, 480}}, QList<DressDiary>{diary(1, 46, 46)}, 0);
    // New diaries go in front of the old ones in the order given.
    wall->refreshWaterfallViewWithDressDiaries({diary(7, 46, 92), diary(8, 46, 46)});
    ASSERT_EQ(wall->dressDiaries().size(), 3);
    EXPECT_EQ(wall->dressDiaries()[0].feedId, 7);
    EXPECT_EQ(wall->dressDiaries()[1].feedId, 8);
    EXPECT_EQ(wall->dressDiaries()[2].feedId, 1);
    const auto placed = frames(*wall);
    ASSERT_EQ(placed.size(), 3u);
    // The 46x92 picture is shown 92 wide, so it is 92 * 92 / 46 = 184 high, plus 4 on each side =
    // 192.
    EXPECT_EQ(placed[0].size.height, 192); // the tall one first
    // Replacing drops every earlier diary and its view.
    wall->replaceAllDressDesignsWithDressDiaries({diary(9, 46, 46)});
    EXPECT_EQ(wall->dressDiaries().size(), 1);
    EXPECT_EQ(wall->subviews().size(), 1u);

    auto pictures = std::make_shared<QOVAWaterfallWallView>(
        ui::Rect{{0, 0}, {320, 480}}, QList<ui::Image>{ui::Image::fromColor(ui::Color::red(), {92, 46})});
    ASSERT_EQ(frames(*pictures).size(), 1u);
    // A 92x46 image is shown 92 wide and 46 high, giving a frame 54 high; the type defaults to 0.
    EXPECT_EQ(frames(*pictures)[0], (ui::Rect{{6, 226}, {100, 54}}));
    EXPECT_EQ(pictures->waterfallWallType, 0);
}

} // namespace
