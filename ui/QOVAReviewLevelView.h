#pragma once

#include "platform/views/view.h"

#include <memory>
#include <vector>

namespace ui {
class GestureRecognizer;
class ImageView;
}

// One star: a coloured bar of adjustable width under a star picture, through
// whose transparent parts the bar shows.
class ReviewStarView : public ui::View {
public:
    explicit ReviewStarView(const ui::Rect& frame);
    // Tenths of the star: below 0 empty, above 10 full.
    void setScale(int scale);
    std::shared_ptr<ui::View> scaleView;
    std::shared_ptr<ui::ImageView> starImageView;
};

// A row of five stars showing a rating in tenths of a star (0 to 50); a tap
// on a star rates in whole stars (10 for the first ... 50 for the last).
class QOVAReviewLevelView : public ui::View {
public:
    explicit QOVAReviewLevelView(const ui::Rect& frame);

    void layoutWithTotalScale(int totalScale);
    // Setting it does not redraw (layoutWithTotalScale does).
    int starScale = 0;
    void scaleStarTapped(ui::GestureRecognizer& tap);

    std::vector<std::shared_ptr<ReviewStarView>> starsViewArray;
};
