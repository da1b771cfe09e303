// The runway outfit viewer: its pages, the page window, the chrome, and the
// save, comment and like buttons.

#include "content/runway/TStageFullSlideViewController.h"

#include "content/runway/TStageCell.h"

#include "outfits/feeds/SuitLikeToggle.h"
#include "ui/QOVAImageView.h"
#include "ui/ScreenDirectory.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVASuitData.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/device/photo_album.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/delegate.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/responder.h"
#include "platform/views/status_bar.h"

#include <cmath>

namespace {

// Picks the filled heart for a liked outfit and the empty one otherwise; used for both the first
// drawing and each like change.
ui::Image viewerHeartFor(bool liked)
{
    return ui::Image::named(liked ? QStringLiteral("suitLike.png") : QStringLiteral("suitDislike.png"));
}

} // namespace

// QOVAPhotoView ---------------------------------------------------------------------------

std::shared_ptr<QOVAPhotoView> QOVAPhotoView::create(const ui::Rect& frame)
{
    // A page is made through this function rather than the constructor alone, because it must be
    // its own scroll delegate and that needs a shared pointer to itself, which `shared_from_this`
    // cannot give inside the constructor.
    auto page = std::make_shared<QOVAPhotoView>(frame);
    page->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(page));
    return page;
}

QOVAPhotoView::QOVAPhotoView(const ui::Rect& frame)
    : ui::ScrollView(frame)
{
    setMaximumZoomScale(kMaximumZoom);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    // The content is exactly the frame, so an unzoomed page has nothing to scroll and a swipe goes
    // to the outer pager.
    setContentSize(frame.size);
    imageView = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, frame.size});
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Clear: a picture of other proportions than the screen shows the
    // viewer's black around it, not white strips.
    imageView->setBackgroundColor(ui::Color::clear());
    // The picture takes no touches, so taps fall through to this page's `touchesBegan` and
    // `touchesEnded`.
    imageView->setUserInteractionEnabled(false);
    addSubview(imageView);
}

QOVAPhotoView::~QOVAPhotoView()
{
    // Drops a flip still queued by a single tap; the queued task holds only a weak pointer, so
    // this removes the task itself.
    cancelPendingToggle();
}

void QOVAPhotoView::setWebImageWithURL(const QString& url)
{
    imageView->setImageByThumbnailWithUrl(url);
}

bool QOVAPhotoView::isZoomed() const
{
    // Any scale other than the minimum counts as zoomed, including a pinch that stops just above
    // it.
    return zoomScale() != minimumZoomScale();
}

ui::Rect QOVAPhotoView::zoomRectForScale(double scale, ui::Point center) const
{
    // The visible rect at `scale` is the frame divided by it, centred on the point: a 320×480
    // frame at 2.0 around (100, 200) gives a 160×240 rect at (20, 80).
    const double w = frame().size.width / scale, h = frame().size.height / scale;
    return {{center.x - w / 2, center.y - h / 2}, {w, h}};
}

void QOVAPhotoView::zoomToLocation(ui::Point location)
{
    // A double tap is a toggle: when zoomed it zooms out to the whole bounds, otherwise it zooms
    // to `kMaximumZoom` around the tapped point.
    if (isZoomed())
        zoomToRect({{0, 0}, bounds().size}, true);
    else
        zoomToRect(zoomRectForScale(kMaximumZoom, location), true);
}

void QOVAPhotoView::turnOffZoom()
{
    // The location is ignored here: while zoomed, `zoomToLocation` takes its zoom-out branch.
    if (isZoomed())
        zoomToLocation({0, 0});
}

void QOVAPhotoView::toggleChromeDisplay()
{
    // The task has already run, so its id is cleared before the flip; a later cancel then has
    // nothing to cancel.
    pendingToggle_ = 0;
    if (auto viewer = scroller.lock())
        viewer->toggleChromeDisplay();
}

void QOVAPhotoView::cancelPendingToggle()
{
    // An id of 0 means no task is queued, so only a real id is cancelled.
    if (pendingToggle_)
        base::cancel(pendingToggle_);
    pendingToggle_ = 0;
}

void QOVAPhotoView::layoutSubviews()
{
    ui::ScrollView::layoutSubviews();
    const ui::Rect whole{{0, 0}, bounds().size};
    // The picture is reset to fill the page only when unzoomed; while zoomed its frame follows the
    // zoom and is left alone.
    if (!isZoomed() && imageView->frame() != whole)
        imageView->setFrame(whole);
}

void QOVAPhotoView::touchesBegan(const ui::TouchSet& touches, const ui::Event&)
{
    // Only one finger on its second tap counts; other touches leave the zoom as it is.
    if (touches.size() != 1 || touches.front()->tapCount() != 2)
        return;
    // The second touch of a double tap: its first touch's flip is dropped.
    cancelPendingToggle();
    zoomToLocation(touches.front()->locationInView(this));
}

void QOVAPhotoView::touchesEnded(const ui::TouchSet& touches, const ui::Event&)
{
    // A single tap does not flip at once: the flip waits `kChromeDelay` (0.5 s) so a second tap,
    // arriving in `touchesBegan`, can cancel it.
    if (touches.size() != 1 || touches.front()->tapCount() != 1)
        return;
    // An earlier flip still waiting is dropped, so only one is ever queued per page.
    cancelPendingToggle();
    std::weak_ptr<QOVAPhotoView> weak = std::static_pointer_cast<QOVAPhotoView>(shared_from_this());
    // The task holds the page weakly; a page unloaded during the delay makes the task do nothing.
    pendingToggle_ = base::after(kChromeDelay, [weak] {
        if (auto self = weak.lock())
            self->toggleChromeDisplay();
    });
}

bool QOVAPhotoView::implements(ui::ScrollViewDelegate::Op op) const
{
    // Only the zoom view is asked for, so no other scroll callback reaches the page.
    return op == ui::ScrollViewDelegate::Op::ViewForZooming;
}

std::shared_ptr<ui::View> QOVAPhotoView::viewForZoomingInScrollView(ui::ScrollView&)
{
    return imageView;
}

// TStageFullSlideViewController -------------------------------------------------------------

TStageFullSlideViewController::TStageFullSlideViewController()
{
    trackedViewName = QStringLiteral("大图滑动浏览页面");
    hidesBottomBarWhenPushed = true;
}

TStageFullSlideViewController::~TStageFullSlideViewController()
{
    // The pager's delegate is cleared first, so the pager makes no further delegate calls to this
    // controller while it is being destroyed.
    if (scrollView)
        scrollView->setDelegate({});
    delegate.reset();
}

std::shared_ptr<QOVASuitData> TStageFullSlideViewController::currentSuit() const
{
    return currentSuitData.lock();
}

ui::Rect TStageFullSlideViewController::frameForPagingScrollView() const
{
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    // The pager is 40 points wider than the screen and starts 20 points left of it, so each swipe
    // moves one screen plus a 40-point gap: on a 320-point screen the pager is 360 wide at x =
    // -20.
    return {{-20, 0}, {w + 40, h}};
}

ui::Rect TStageFullSlideViewController::frameForPageAtIndex(unsigned index) const
{
    const ui::Rect pager = frameForPagingScrollView();
    // Page `index` sits at `index` × pager width + 20 and is 40 points narrower than the pager: on
    // a 320-point screen page 2 is at x = 740, width 320, leaving 20 points of black on each side.
    return {{pager.size.width * index + 20, pager.origin.y}, {pager.size.width - 40, pager.size.height}};
}

void TStageFullSlideViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    view()->setBackgroundColor(ui::Color::white());
    // The page count is fixed here; a suit list set after the view has loaded does not change it.
    photoCount = unsigned(suitArray.size());
    auto self = std::static_pointer_cast<TStageFullSlideViewController>(shared_from_this());
    std::weak_ptr<TStageFullSlideViewController> weak = self;

    scrollView = std::make_shared<ui::ScrollView>(frameForPagingScrollView());
    scrollView->setBackgroundColor(ui::Color::black());
    scrollView->setPagingEnabled(true);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    view()->addSubview(scrollView);

    // One empty slot per outfit, so `loadPhoto` and `unloadPhoto` can index by page number.
    photoViewsArray.clear();
    for (unsigned i = 0; i < photoCount; ++i)
        photoViewsArray.append(nullptr);

    topView = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {w, 50}});
    // The bar's background stretches between 4-point caps at its left and right ends.
    topView->setImage(ui::Image::named(QStringLiteral("slideNaviBkg@2x.png")).resizable({0, 4, 0, 4}, ui::ResizingMode::Stretch));
    topView->setUserInteractionEnabled(true);
    backButton = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {60, 50}});
    backButton->setImage(ui::Image::named(QStringLiteral("slideBackButton@2x.png")), ui::ControlStates::Normal);
    // The action holds the controller weakly, so the button does not keep the screen alive.
    backButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->backPressed();
    }, this);
    topView->addSubview(backButton);
    topLabel = std::make_shared<ui::Label>(ui::Rect{{100, 15}, {w - 200, 20}});
    topLabel->setFont(ui::Font::systemFont(17));
    topLabel->setTextColor(ui::Color::white());
    topLabel->setTextAlignment(ui::TextAlignment::Center);
    topLabel->setBackgroundColor(ui::Color::clear());
    topLabel->setAdjustsFontSizeToFitWidth(true);
    topView->addSubview(topLabel);
    view()->addSubview(topView);

    // Builds a 33-point button 50 points from the right edge at height `y`, with an optional
    // picture, calling the given member function through a weak pointer.
    auto roundButton = [&](double y, const QString& picture, void (TStageFullSlideViewController::*action)()) {
        auto button = std::make_shared<ui::Button>(ui::Rect{{w - 50, y}, {33, 33}});
        if (!picture.isEmpty())
            button->setImage(ui::Image::named(picture), ui::ControlStates::Normal);
        button->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        }, this);
        view()->addSubview(button);
        return button;
    };
    // The three buttons are stacked 45 points apart, 150, 105 and 60 points above the bottom.
    saveButton = roundButton(h - 150, QStringLiteral("slideSave@2x.png"), &TStageFullSlideViewController::savePressed);
    commentButton = roundButton(h - 105, QStringLiteral("slideComment@2x.png"), &TStageFullSlideViewController::commentPressed);
    // The like button gets no picture of its own; its heart is a separate image view so it can be
    // swapped and zoomed without touching the backing.
    collectButton = roundButton(h - 60, QString(), &TStageFullSlideViewController::collectPressed);
    // The backing lies under the heart.
    collectButton->setBackgroundImage(ui::Image::named(QStringLiteral("slideRound@2x.png")), ui::ControlStates::Normal);
    collectImageView = std::make_shared<ui::ImageView>(ui::Rect{{8, 8}, {18, 18}});
    collectImageView->setUserInteractionEnabled(false);
    collectButton->addSubview(collectImageView);

    // The content size must be set before scrolling to the start page, or the scroll has no room
    // to reach it.
    setScrollViewContentSize();
    // Loads the start page and its neighbours before the pager is moved to them.
    setCurrentIndex(startIndex);
    scrollToIndex(int(startIndex));
    setTitleWithCurrentPhotoIndex();
    toggleChrome(false);
}

void TStageFullSlideViewController::setScrollViewContentSize()
{
    if (!scrollView)
        return;
    const ui::Rect pager = scrollView->frame();
    // The width is one pager width per outfit, at least one: 3 outfits on a 360-wide pager give
    // 1080. Half the height keeps the content shorter than the pager, so it never scrolls
    // vertically.
    scrollView->setContentSize({pager.size.width * std::max(1u, photoCount), pager.size.height / 2});
}

void TStageFullSlideViewController::scrollToIndex(int index)
{
    if (!scrollView)
        return;
    const ui::Rect pager = scrollView->frame();
    // The jump is not animated, so the first page appears already in place.
    scrollView->scrollRectToVisible({{pager.size.width * index, 0}, pager.size}, false);
}

void TStageFullSlideViewController::setCurrentIndex(unsigned index)
{
    // Pages are loaded around the new index and those two away are dropped: at index 4, pages 3 to
    // 5 are loaded and 2 and 6 removed. Indices out of range are ignored by both calls.
    currentIndex = index;
    const int i = int(index);
    loadPhoto(i);
    loadPhoto(i + 1);
    loadPhoto(i - 1);
    unloadPhoto(i + 2);
    unloadPhoto(i - 2);
    // Held weakly and null past the end of the list, so the buttons below see no outfit then.
    currentSuitData = index < unsigned(suitArray.size()) ? suitArray.at(int(index)) : nullptr;
    setTitleWithCurrentPhotoIndex();
}

void TStageFullSlideViewController::loadPhoto(int index)
{
    // Refuses indices out of range and does nothing once the views are dropped.
    if (index < 0 || index >= int(photoCount) || index >= photoViewsArray.size() || !scrollView)
        return;
    // A page already live is not rebuilt, only zoomed back out, so returning to it shows the whole
    // picture.
    if (auto live = photoViewsArray.at(index)) {
        live->turnOffZoom();
        return;
    }
    auto page = QOVAPhotoView::create(frameForPageAtIndex(unsigned(index)));
    // The weak back reference lets a single tap on the page reach `toggleChromeDisplay` here.
    page->scroller = std::static_pointer_cast<TStageFullSlideViewController>(shared_from_this());
    page->index = index;
    page->setBackgroundColor(ui::Color::clear());
    if (index < suitArray.size())
        page->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(suitArray.at(index)->picUrl));
    scrollView->addSubview(page);
    photoViewsArray[index] = page;
}

void TStageFullSlideViewController::unloadPhoto(int index)
{
    // Same bounds as `loadPhoto`; an empty slot is left as it is.
    if (index < 0 || index >= int(photoCount) || index >= photoViewsArray.size())
        return;
    if (auto live = photoViewsArray.at(index)) {
        live->removeFromSuperview();
        photoViewsArray[index] = nullptr;
    }
}

QList<int> TStageFullSlideViewController::livePages() const
{
    QList<int> live;
    for (int i = 0; i < photoViewsArray.size(); ++i)
        if (photoViewsArray.at(i))
            live << i;
    return live;
}

void TStageFullSlideViewController::setTitleWithCurrentPhotoIndex()
{
    if (!topLabel)
        return;
    // Shows the one-based position: index 0 of 5 outfits reads "1/5".
    topLabel->setText(QStringLiteral("%1/%2").arg(currentIndex + 1).arg(photoCount));
    auto suit = currentSuit();
    // No current outfit shows the empty heart.
    collectImageView->setImage(viewerHeartFor(suit && suit->isCollected));
}

void TStageFullSlideViewController::toggleChrome(bool hide)
{
    // Nothing happens when the chrome is already in the asked state or the views have been
    // dropped.
    if (isChromeHidden == hide || !topView)
        return;
    isChromeHidden = hide;
    // The views are captured by value so the animation still holds them if the controller drops
    // its own pointers.
    auto top = topView;
    auto save = saveButton;
    auto comment = commentButton;
    auto apply = [top, save, comment, hide] {
        const double alpha = hide ? 0 : 1;
        top->setAlpha(alpha);
        save->setAlpha(alpha);
        comment->setAlpha(alpha);
    };
    // Hiding fades over `kChromeFade` (0.1 s), showing is immediate. The like button is never
    // faded.
    if (hide)
        ui::animate(kChromeFade, apply);
    else
        apply();
}

void TStageFullSlideViewController::toggleChromeDisplay()
{
    toggleChrome(!isChromeHidden);
}

// Scrolling.

bool TStageFullSlideViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    using Op = ui::ScrollViewDelegate::Op;
    // Only these three callbacks are answered; the others never reach this controller.
    return op == Op::WillBeginDragging || op == Op::DidEndDragging || op == Op::DidEndDecelerating;
}

void TStageFullSlideViewController::scrollViewWillBeginDragging(ui::ScrollView&)
{
    // Starting a swipe always hides the chrome.
    toggleChrome(true);
}

void TStageFullSlideViewController::scrollViewDidEndDragging(ui::ScrollView& pager, bool)
{
    const double x = pager.contentOffset().x;
    // The chrome returns only when a drag ends pulled past either end: with 3 pages on a 360-wide
    // pager, the last page starts at 720, so an offset of -30 or 750 shows it again.
    const double last = pager.frame().size.width * std::max(0, int(photoCount) - 1);
    if (x < 0 || x > last)
        toggleChrome(false);
}

void TStageFullSlideViewController::scrollViewDidEndDecelerating(ui::ScrollView& pager)
{
    const double width = pager.frame().size.width;
    // Guards the division below and the clamp, whose upper bound would otherwise be -1, below its
    // lower bound of 0.
    if (width <= 0 || photoCount == 0)
        return;
    // The page is the offset divided by the pager width, rounded down and kept in range: an offset
    // of 720 on a 360-wide pager gives page 2.
    const int index = std::clamp(int(std::floor(pager.contentOffset().x / width)), 0, int(photoCount) - 1);
    // Settling on the same page changes nothing, so its zoom stays as it is.
    if (unsigned(index) != currentIndex)
        setCurrentIndex(unsigned(index));
}

// Appearance.

void TStageFullSlideViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    // The status bar's earlier state is kept so leaving the viewer restores it rather than always
    // showing it.
    preStatusBarHidden = ui::StatusBar::isHidden();
    ui::StatusBar::setHidden(true, true);
}

void TStageFullSlideViewController::viewWillDisappear(bool animated)
{
    QOVAViewController::viewWillDisappear(animated);
    ui::StatusBar::setHidden(preStatusBarHidden, false);
}

void TStageFullSlideViewController::didReceiveMemoryWarning()
{
    // Whether the screen is off-window is checked before the base handler runs, so the decision
    // uses the state when the warning arrived.
    const bool unloads = isViewLoaded() && !view()->window();
    QOVAViewController::didReceiveMemoryWarning();
    if (unloads)
        dropViews();
}

void TStageFullSlideViewController::dropViews()
{
    // The delegate is cleared before the pager is released, so it sends nothing to the controller
    // afterwards.
    if (scrollView)
        scrollView->setDelegate({});
    scrollView.reset();
    photoViewsArray.clear();
    topView.reset();
    topLabel.reset();
    backButton.reset();
    saveButton.reset();
    commentButton.reset();
    collectButton.reset();
    collectImageView.reset();
}

// Buttons.

void TStageFullSlideViewController::backPressed()
{
    popViewControllerAnimated(true);
}

void TStageFullSlideViewController::savePressed()
{
    const int i = int(currentIndex);
    // Only a live current page with a loaded picture is saved.
    const auto page = i < photoViewsArray.size() ? photoViewsArray.at(i) : nullptr;
    // Nothing shown yet: nothing to write.
    if (!page || page->imageView->image().isNull())
        return;
    // The tip reports the result of the album write.
    device::PhotoAlbum::shared()->saveImage(page->imageView->image().qimage(), [](bool saved) {
        CommonUtils::popTipWithMessage(saved ? QStringLiteral("保存成功") : QStringLiteral("保存失败"));
    });
}

void TStageFullSlideViewController::commentPressed()
{
    // A visitor without an account is sent to login, and the comment screen is not opened.
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        QOVADotNetAPIManager::presentLogin();
        return;
    }
    auto suit = currentSuit();
    if (!suit)
        return;
    screens::CommunityScreens::CommentListOptions options;
    options.commentType = 2;
    options.isPresented = true;
    options.titleStr = QStringLiteral("评论");
    options.suitId = suit->suitId;
    options.suitUserId = suit->userId;
    // The directory may give no screen; nothing is presented then.
    if (auto list = screens::directory().community.commentListWithOptions(options)) {
        list->modalTransitionStyle = ui::ModalTransitionStyle::FlipHorizontal;
        presentViewController(list, true);
    }
}

void TStageFullSlideViewController::collectPressed()
{
    auto suit = currentSuit();
    if (!suit)
        return;
    std::weak_ptr<TStageFullSlideViewController> weak =
        std::static_pointer_cast<TStageFullSlideViewController>(shared_from_this());
    // The delegate is captured weakly, so the like request does not keep it alive.
    std::weak_ptr<QOVAGridCellDelegate> owner = delegate;
    // Reports the outfit's current like state to the delegate, if it answers `UpdateCollectSuit`;
    // called after each change and again after a failure.
    auto tell = [owner, suit] {
        if (auto d = ui::answering(owner, QOVAGridCellDelegate::Op::UpdateCollectSuit))
            d->updateCollectSuitWithSuitId(suit->suitId, suit->userId, suit->isCollected);
    };
    auto changed = [weak, suit, tell](bool liked) {
        tell();
        auto self = weak.lock();
        if (!self || !self->collectButton)
            return;
        // The button stays disabled until the request ends, so a second tap cannot start a second
        // toggle.
        self->collectButton->setUserInteractionEnabled(false);
        // The heart changes only if the viewer still shows the same outfit; after a swipe the new
        // outfit's heart stays.
        if (self->currentSuit() == suit) {
            self->collectImageView->setImage(viewerHeartFor(liked));
            CommonUtils::imageViewZoom(self->collectImageView, self->collectButton, 5);
        }
    };
    suitlike::toggle(suit, changed, [weak, suit, tell](const std::optional<net::Error>& error) {
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
            tell(); // the state put back
        }
        auto self = weak.lock();
        if (!self || !self->collectButton)
            return;
        // The button is enabled again and the heart redrawn from the current outfit's state, which
        // also covers a failure.
        self->collectButton->setUserInteractionEnabled(true);
        self->setTitleWithCurrentPhotoIndex();
    });
}
