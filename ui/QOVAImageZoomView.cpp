/*
 * Shows one picture full screen and zoomable, growing it out of the frame it had on the screen
 * below and shrinking it back on close. open() animates a plain image view from that frame to the
 * full screen, then hides it and shows a scroll view whose content is a QOVAImageView at the
 * picture's own size. The view is its own scroll view delegate and hands out that image view for
 * zooming. A double tap switches between the smallest and largest zoom, and a single tap runs the
 * opening animation backwards, then removes any buttons given at creation and the view itself.
 */
#include "ui/QOVAImageZoomView.h"

#include "ui/QOVAImageView.h"

#include "core/CommonUtils.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/status_bar.h"

#include <algorithm>

std::shared_ptr<QOVAImageZoomView> QOVAImageZoomView::create(const ui::Rect& frame, const ui::Image& image,
                                                             const QString& imageUrl)
{
    // open() runs after make_shared because it calls shared_from_this(), which needs the shared
    // pointer to exist already.
    auto view = std::make_shared<QOVAImageZoomView>();
    view->open(frame, image, imageUrl);
    return view;
}

std::shared_ptr<QOVAImageZoomView> QOVAImageZoomView::createWithButton(const ui::Rect& frame, const ui::Image& image,
                                                                       const std::shared_ptr<ui::View>& button)
{
    auto view = std::make_shared<QOVAImageZoomView>();
    // hasButton is kept weakly; the button is faded and removed when the view closes.
    view->hasButton = button;
    view->open(frame, image, QString());
    return view;
}

std::shared_ptr<QOVAImageZoomView> QOVAImageZoomView::createWithButtons(const ui::Rect& frame, const ui::Image& image,
                                                                        const std::shared_ptr<ui::View>& saveButton,
                                                                        const std::shared_ptr<ui::View>& voteButton)
{
    auto view = std::make_shared<QOVAImageZoomView>();
    view->hasButton = saveButton;
    view->voteButton = voteButton;
    view->open(frame, image, QString());
    return view;
}

QOVAImageZoomView::QOVAImageZoomView() = default;

QOVAImageZoomView::~QOVAImageZoomView() = default;

void QOVAImageZoomView::open(const ui::Rect& frame, const ui::Image& image, const QString& imageUrl)
{
    const auto screen = device::info();
    const double w = screen.screenWidth;
    const double h = screen.screenHeight;
    const ui::Rect full{{0, 0}, {w, h}};
    std::weak_ptr<QOVAImageZoomView> weak = std::static_pointer_cast<QOVAImageZoomView>(shared_from_this());

    initialFrame = frame;
    setFrame(full);
    setBackgroundColor(ui::Color::black());

    transistionView = std::make_shared<ui::ImageView>(initialFrame);
    transistionView->setContentMode(ui::ContentMode::ScaleAspectFit);
    transistionView->setImage(image);
    addSubview(transistionView);

    auto scroll = std::make_shared<ui::ScrollView>(full);
    zoomScrollView = scroll;
    // Only the transition view moves; the completion swaps it for the scroll view, which is set up
    // hidden below while the animation runs.
    ui::animate(kAnimationDuration, [&] {
        transistionView->setFrame(full);
        setBackgroundColor(ui::Color::black());
        ui::StatusBar::setHidden(true);
    }, [weak](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        self->transistionView->setHidden(true);
        if (auto s = self->zoomScrollView.lock())
            s->setHidden(false);
    });

    const ui::Size size = image.size();
    scroll->setHidden(true);
    scroll->setContentSize(size);
    scroll->setBackgroundColor(ui::Color::black());
    scroll->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(weak.lock()));
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    if (size.width > 0 && size.height > 0) {
        // The smallest zoom fits the whole picture on the screen: a 300 by 600 picture on a 375 by
        // 667 screen gets min(1.25, 1.11) = 1.11.
        scroll->setMinimumZoomScale(std::min(w / size.width, h / size.height));
        // If the picture is smaller than the screen in either direction, the largest zoom is the
        // width-filling scale plus 0.2 (1.25 + 0.2 = 1.45 in the example above); otherwise it is
        // 1, the picture's own size.
        scroll->setMaximumZoomScale(size.width < w || size.height < h ? w / size.width + 0.2 : 1.0);
    }

    scrollZoomImageView = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, size});
    scrollZoomImageView->setImage(image);
    // When an address is given, the bigger version is loaded with the passed picture as its
    // placeholder.
    if (!imageUrl.isEmpty())
        scrollZoomImageView->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(imageUrl), image);

    scroll->addSubview(scrollZoomImageView);
    addSubview(scroll);
    scroll->setZoomScale(scroll->minimumZoomScale());
    centerScrollViewContents();

    auto oneTap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->oneFingerOneTap();
    });
    auto twoTaps = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
        if (auto self = weak.lock())
            self->oneFingerTwoTap(r.locationInView(self->scrollZoomImageView.get()));
    });
    twoTaps->numberOfTapsRequired = 2;
    // The single tap waits for the double tap to fail, so a double tap zooms instead of closing
    // the viewer.
    oneTap->requireToFail(twoTaps);
    addGestureRecognizer(oneTap);
    addGestureRecognizer(twoTaps);
}

ui::Rect QOVAImageZoomView::zoomRectForScrollView(const ui::ScrollView& scrollView, double scale, ui::Point center)
{
    // The rect is the scroll view's frame divided by the scale and centred on the point: a 375 by
    // 667 frame at scale 2 gives 187.5 by 333.5.
    const double width = scrollView.frame().size.width / scale;
    const double height = scrollView.frame().size.height / scale;
    return {{center.x - width / 2, center.y - height / 2}, {width, height}};
}

void QOVAImageZoomView::oneFingerTwoTap(ui::Point location)
{
    auto scroll = zoomScrollView.lock();
    if (!scroll)
        return;
    // Any zoom above the smallest goes back to the smallest; at the smallest, it zooms in fully
    // around the tapped point.
    const double scale = scroll->zoomScale() > scroll->minimumZoomScale() ? scroll->minimumZoomScale()
                                                                         : scroll->maximumZoomScale();
    scroll->zoomToRect(zoomRectForScrollView(*scroll, scale, location), true);
    centerScrollViewContents();
}

void QOVAImageZoomView::centerScrollViewContents()
{
    auto scroll = zoomScrollView.lock();
    if (!scroll || !scrollZoomImageView)
        return;
    const ui::Size b = scroll->bounds().size;
    const ui::Size p = scrollZoomImageView->frame().size;
    // A picture narrower or shorter than the scroll view is offset by half the gap: bounds 375
    // wide and picture 300 give x 37.5 and a centre at 187.5.
    const double x = p.width < b.width ? (b.width - p.width) / 2 : 0;
    const double y = p.height < b.height ? (b.height - p.height) / 2 : 0;
    scrollZoomImageView->setCenter({x + p.width / 2, y + p.height / 2});
}

void QOVAImageZoomView::oneFingerOneTap()
{
    // The transition view is shown again at full screen so the closing animation starts where the
    // opening one ended.
    transistionView->setHidden(false);
    if (auto scroll = zoomScrollView.lock())
        scroll->setHidden(true);
    std::weak_ptr<View> weak = weak_from_this();
    auto save = hasButton.lock();
    auto vote = voteButton.lock();
    ui::animate(kAnimationDuration, [&] {
        transistionView->setFrame(initialFrame);
        setBackgroundColor(ui::Color::clear());
        ui::StatusBar::setHidden(false);
        if (save)
            save->setAlpha(0);
        if (vote)
            vote->setAlpha(0);
    }, [weak, save = std::weak_ptr<View>(save), vote = std::weak_ptr<View>(vote)](bool) {
        if (auto b = save.lock())
            b->removeFromSuperview();
        if (auto b = vote.lock())
            b->removeFromSuperview();
        if (auto self = weak.lock())
            self->removeFromSuperview();
    });
}

bool QOVAImageZoomView::implements(ui::ScrollViewDelegate::Op op) const
{
    // Only these two delegate calls are reported to the scroll view.
    return op == ui::ScrollViewDelegate::Op::ViewForZooming || op == ui::ScrollViewDelegate::Op::DidZoom;
}

std::shared_ptr<ui::View> QOVAImageZoomView::viewForZoomingInScrollView(ui::ScrollView&)
{
    return scrollZoomImageView;
}
