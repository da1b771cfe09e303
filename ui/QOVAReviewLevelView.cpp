#include "ui/QOVAReviewLevelView.h"

#include "platform/views/gesture.h"
#include "platform/views/image_view.h"

// Draws a five-star rating. Each ReviewStarView shows a pink bar, sized in tenths, behind a star
// picture. QOVAReviewLevelView lays out five stars, spreads a total in tenths across them, and
// turns a tap into a whole-star rating.
ReviewStarView::ReviewStarView(const ui::Rect& frame)
    : View(frame)
{
    scaleView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {0, frame.size.height}});
    scaleView->setBackgroundColor(ui::Color::rgb255(255, 121, 168));
    addSubview(scaleView);
    starImageView = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, frame.size});
    starImageView->setImage(ui::Image::named(QStringLiteral("reviewScaleStar.png")));
    addSubview(starImageView);
}

void ReviewStarView::setScale(int scale)
{
    const double full = width();
    // Clamped to 0..10 tenths: scale 7 on a 40-wide star gives a 28-wide bar.
    scaleView->setWidth(scale < 0 ? 0 : scale <= 10 ? full * scale / 10 : full);
}

QOVAReviewLevelView::QOVAReviewLevelView(const ui::Rect& frame)
    : View(frame)
{
    const double w = frame.size.width, side = w / 7;
    for (int i = 0; i < 5; ++i) {
        // Stars are w/7 wide and start 1.5·w/7 apart. With w = 280 they are 40 wide at x = 0, 60,
        // 120, 180 and 240, so the last one ends at the row's right edge.
        auto star = std::make_shared<ReviewStarView>(ui::Rect{{i * 1.5 * w / 7, 0}, {side, side}});
        star->setTag(i);
        // The row may not be held by a shared pointer yet: the tap finds it
        // through the star.
        star->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& tap) {
            auto starView = tap.view();
            if (auto row = std::dynamic_pointer_cast<QOVAReviewLevelView>(starView ? starView->superview() : nullptr))
                row->scaleStarTapped(tap);
        }));
        addSubview(star);
        starsViewArray.push_back(star);
    }
}

void QOVAReviewLevelView::layoutWithTotalScale(int totalScale)
{
    // Stars before the one holding the remainder are full: 37 gives 10, 10, 10, 7, 0, and 50 fills
    // all five.
    const int full = totalScale / 10;
    for (int i = 0; i < int(starsViewArray.size()); ++i)
        starsViewArray[i]->setScale(i < full ? 10 : i == full ? totalScale % 10 : 0);
}

void QOVAReviewLevelView::scaleStarTapped(ui::GestureRecognizer& tap)
{
    auto star = tap.view();
    if (!star)
        return;
    // The tag holds the star's index, so the third star (tag 2) rates 30.
    starScale = 10 * star->tag() + 10;
    layoutWithTotalScale(starScale);
}
