#pragma once

#include "platform/views/image.h"
#include "platform/views/scroll_view.h"
#include "platform/views/view.h"

#include <QString>

#include <memory>

namespace ui {
class ImageView;
}
class QOVAImageView;

// One picture full screen on black, to zoom and pan: it grows from the small
// picture's frame on screen, loads the big version in place of the small
// one, zooms in and out on two taps around the tapped point, and on one tap
// shrinks back into its place and leaves, fading out and removing the
// buttons the creating screen handed over. The creating screen adds it over
// everything and places those buttons.
class QOVAImageZoomView : public ui::View, public ui::ScrollViewDelegate {
public:
    // `frame`: the small picture's frame on screen; `imageUrl`: the big
    // picture's address (none: the picture given stays).
    static std::shared_ptr<QOVAImageZoomView> create(const ui::Rect& frame, const ui::Image& image,
                                                     const QString& imageUrl = QString());
    static std::shared_ptr<QOVAImageZoomView> createWithButton(const ui::Rect& frame, const ui::Image& image,
                                                               const std::shared_ptr<ui::View>& button);
    static std::shared_ptr<QOVAImageZoomView> createWithButtons(const ui::Rect& frame, const ui::Image& image,
                                                                const std::shared_ptr<ui::View>& saveButton,
                                                                const std::shared_ptr<ui::View>& voteButton);
    QOVAImageZoomView();
    ~QOVAImageZoomView() override;

    static constexpr double kAnimationDuration = 0.3;

    // Shrinks the picture back and removes the view.
    void oneFingerOneTap();
    // Zooms in to the maximum around the point (the picture's coordinates),
    // or back to the minimum when zoomed in already.
    void oneFingerTwoTap(ui::Point location);
    static ui::Rect zoomRectForScrollView(const ui::ScrollView& scrollView, double scale, ui::Point center);
    void centerScrollViewContents();

    bool implements(ui::ScrollViewDelegate::Op op) const override;
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override;
    void scrollViewDidZoom(ui::ScrollView&) override { centerScrollViewContents(); }

    ui::Rect initialFrame;
    std::shared_ptr<ui::ImageView> transistionView;
    std::weak_ptr<ui::ScrollView> zoomScrollView;
    std::shared_ptr<QOVAImageView> scrollZoomImageView;
    std::weak_ptr<ui::View> hasButton;
    std::weak_ptr<ui::View> voteButton;

private:
    void open(const ui::Rect& frame, const ui::Image& image, const QString& imageUrl);
};
