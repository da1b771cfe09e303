/*
 * Lays out a three-column photo wall. Each diary's picture is decoded once, and for every count of
 * placed photos the bottom of the shortest column is precomputed. Framed photos are then placed
 * into the shortest column only as far as the visible area reaches. computeHeights and
 * displayImagesWithOffset use the same leftmost-shortest-column choice and the same 8-point gap,
 * so the precomputed heights match what is actually placed. Refreshing rebuilds the pictures and
 * heights, removes every subview and lays the wall out again from the current offset.
 */
#include "ui/QOVAWaterfallWallView.h"

#include "core/CommonUtils.h"
#include "platform/views/animation.h"
#include "platform/views/image_view.h"

#include <algorithm>

namespace {

// The diary's picture drawn at twice the width it is shown at; null without
// usable picture bytes.
ui::Image wallPicture(const DressDiary& diary)
{
    const ui::Image picture = ui::Image::fromData(diary.picData);
    const ui::Size size = picture.size();
    // A missing or undecodable picture, or one with a zero or negative side, yields an empty
    // image, which callers skip.
    if (picture.isNull() || size.width <= 0 || size.height <= 0)
        return {};
    // The height keeps the aspect ratio: a 400 × 600 picture becomes 184 × 276.
    return CommonUtils::imageWithImage(picture, {184, size.height * 184 / size.width});
}

} // namespace

QOVAWaterfallWallView::QOVAWaterfallWallView(const ui::Rect& frame, const QList<DressDiary>& dressDiaries,
                                             int type)
    : ScrollView(frame)
    , waterfallWallType(type)
{
    // Diaries without a usable picture are dropped from both lists, so index k of dressDiaryArray
    // matches index k of imageArray.
    for (const DressDiary& diary : dressDiaries) {
        const ui::Image picture = wallPicture(diary);
        if (picture.isNull())
            continue;
        dressDiaryArray.append(diary);
        imageArray.append(picture);
    }
    setUp();
}

QOVAWaterfallWallView::QOVAWaterfallWallView(const ui::Rect& frame, const QList<ui::Image>& images)
    : ScrollView(frame)
{
    // Pictures with zero width are dropped because shownHeight divides by width.
    for (const ui::Image& picture : images)
        if (!picture.isNull() && picture.size().width > 0)
            imageArray.append(picture);
    setUp();
}

void QOVAWaterfallWallView::setUp()
{
    setShowsVerticalScrollIndicator(false);
    setClipsToBounds(true);
    // Heights must exist before layoutWall, which reads them through displayImagesWithOffset.
    computeHeights();
    layoutWall();
}

double QOVAWaterfallWallView::shownHeight(int index) const
{
    const ui::Size size = imageArray[index].size();
    // Scales to the 92-point shown width: a 184 × 276 picture shows 138 high.
    return size.height * kPhotoWidth / size.width;
}

void QOVAWaterfallWallView::rebuildImages()
{
    imageArray.clear();
    for (const DressDiary& diary : dressDiaryArray) {
        const ui::Image picture = wallPicture(diary);
        if (!picture.isNull())
            imageArray.append(picture);
    }
}

void QOVAWaterfallWallView::computeHeights()
{
    double bottoms[3] = {kTop, kTop, kTop};
    contentHeightWhileDifferentNumberOfImgaes.clear();
    for (int i = 0; i < imageArray.size(); ++i) {
        *std::min_element(bottoms, bottoms + 3) += shownHeight(i) + 8;
        contentHeightWhileDifferentNumberOfImgaes.append(*std::min_element(bottoms, bottoms + 3));
    }
    // The tallest column sets the content height, which is 376 in the example above.
    heightOfContenSize = *std::max_element(bottoms, bottoms + 3);
}

void QOVAWaterfallWallView::layoutWall()
{
    imageViews.clear();
    for (int i = 0; i < imageArray.size(); ++i)
        imageViews.push_back(std::make_shared<ui::View>());
    // Resets the column bottoms and the placed count so placement starts over from the current
    // offset.
    std::fill(imageViewsVerticalPositions, imageViewsVerticalPositions + 3, kTop);
    numberOfImagesDisplayed = 0;
    displayImagesWithOffset(contentOffset());
    // Width is fixed at 320, and height is at least 375 even for an empty or short wall.
    setContentSize({kWidth, std::max(kMinimumHeight, heightOfContenSize)});
}

void QOVAWaterfallWallView::displayImagesWithOffset(ui::Point offset)
{
    const ui::Image framePicture = CommonUtils::imageFromFile(QStringLiteral("ImgViewPic.png"));
    // Always places the first photo; after that, placement continues while the shortest column
    // after the previous photo still ends above the visible bottom. At offset 0 with a 480-high
    // frame, it stops at the first entry of 480 or more.
    while (numberOfImagesDisplayed < imageArray.size()
           && (numberOfImagesDisplayed == 0
               || contentHeightWhileDifferentNumberOfImgaes[numberOfImagesDisplayed - 1] < offset.y + height())) {
        const int index = numberOfImagesDisplayed;
        int column = 0;
        // The strict comparison picks the leftmost column among equal bottoms, matching
        // min_element in computeHeights.
        for (int c = 1; c < 3; ++c)
            if (imageViewsVerticalPositions[c] < imageViewsVerticalPositions[column])
                column = c;
        const double shown = shownHeight(index);
        const double bottom = imageViewsVerticalPositions[column];

        // Columns start at x = 6, 110 and 214; the frame starts 4 points above the column bottom,
        // so the photo, inset by 4, has its top on that bottom.
        auto frameView = std::make_shared<ui::ImageView>(ui::Rect{{column * 104.0 + 6, bottom - 4}, {100, shown + 8}});
        frameView->setImage(framePicture);
        frameView->setContentMode(ui::ContentMode::ScaleToFill);
        frameView->setUserInteractionEnabled(true);
        frameView->setTag(index);
        auto photo = std::make_shared<ui::ImageView>(ui::Rect{{4, 4}, {kPhotoWidth, shown}});
        photo->setImage(imageArray[index]);
        frameView->addSubview(photo);
        imageViews[index] = photo;

        // Only the very first photo goes to a still-empty column 0, so postionOfLast becomes that
        // photo's bottom: 230 + 138 + 8 = 376 in the example above.
        const bool firstColumnEmpty = imageViewsVerticalPositions[0] == kTop;
        imageViewsVerticalPositions[column] += shown + 8;
        if (firstColumnEmpty)
            postionOfLast = imageViewsVerticalPositions[column];
        ++numberOfImagesDisplayed;

        frameView->setAlpha(0);
        addSubview(frameView);
        // Each new frame fades in over 0.3 s from transparent.
        ui::animate(0.3, [frameView] { frameView->setAlpha(1); });
    }
}

void QOVAWaterfallWallView::refreshWaterfallViewWithDressDiaries(const QList<DressDiary>& newDiaries)
{
    // New diaries go first, so existing photos move down and all layout is recomputed.
    dressDiaryArray = newDiaries + dressDiaryArray;
    rebuildImages();
    computeHeights();
    // Iterates over a copy because removing views changes the subview list.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>(subviews()))
        view->removeFromSuperview();
    layoutWall();
}

void QOVAWaterfallWallView::replaceAllDressDesignsWithDressDiaries(const QList<DressDiary>& diaries)
{
    dressDiaryArray = diaries;
    // Passing an empty list adds nothing in front, so this only rebuilds the wall from the
    // replaced diaries.
    refreshWaterfallViewWithDressDiaries({});
}
