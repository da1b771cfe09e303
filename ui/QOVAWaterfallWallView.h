#pragma once

#include "core/DressDiary.h"
#include "platform/views/image.h"
#include "platform/views/scroll_view.h"

#include <QList>

#include <memory>
#include <vector>

// The user's outfit diary photos as a fixed wall of three columns, 320
// points wide, each photo in a picture frame, the area above 230 left free.
// Photos are placed only as far as the visible area reaches; the owner calls
// displayImagesWithOffset as the wall scrolls. The frames take touches and
// carry their photo's index as their tag; the wall itself reacts to none.
class QOVAWaterfallWallView : public ui::ScrollView {
public:
    QOVAWaterfallWallView(const ui::Rect& frame, const QList<DressDiary>& dressDiaries, int waterfallWallType);
    QOVAWaterfallWallView(const ui::Rect& frame, const QList<ui::Image>& imageArray);

    // The new diaries go in front of the kept ones, in their order; the wall
    // is laid out again.
    void refreshWaterfallViewWithDressDiaries(const QList<DressDiary>& newDiaries);
    void replaceAllDressDesignsWithDressDiaries(const QList<DressDiary>& diaries);
    // Places further photos for a content offset.
    void displayImagesWithOffset(ui::Point offset);

    double positionOfLast() const { return postionOfLast; }
    const QList<DressDiary>& dressDiaries() const { return dressDiaryArray; }

    QList<DressDiary> dressDiaryArray;
    QList<ui::Image> imageArray;
    // Per picture: an empty placeholder, or the photo view once placed.
    std::vector<std::shared_ptr<ui::View>> imageViews;
    double imageViewsVerticalPositions[3] = {kTop, kTop, kTop};
    // Entry k: the bottom of the shortest column once k + 1 photos are placed.
    QList<double> contentHeightWhileDifferentNumberOfImgaes;
    int waterfallWallType = 0;
    double postionOfLast = 0;
    double heightOfContenSize = 0;
    int numberOfImagesDisplayed = 0;

    static constexpr double kTop = 230;
    static constexpr double kWidth = 320;
    static constexpr double kMinimumHeight = 375;
    static constexpr double kPhotoWidth = 92;

private:
    void setUp();
    void rebuildImages();
    void computeHeights();
    void layoutWall();
    double shownHeight(int index) const;
};
