#pragma once

#include "ui/QOVAViewController.h"

#include "platform/base/run_loop.h"
#include "platform/views/scroll_view.h"

#include <QList>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui
class QOVAGridCellDelegate;
class QOVAImageView;
class QOVASuitData;
class TStageFullSlideViewController;

// One page of the slide viewer: the picture whole on black, zoomed between
// 1.0 and 2.0 by pinch and by a double tap at a point (a second double tap
// goes back to 1.0). A single tap flips the viewer's chrome 0.5 s later,
// unless a double tap follows.
class QOVAPhotoView : public ui::ScrollView, public ui::ScrollViewDelegate {
public:
    static std::shared_ptr<QOVAPhotoView> create(const ui::Rect& frame);
    explicit QOVAPhotoView(const ui::Rect& frame);
    ~QOVAPhotoView() override;

    static constexpr double kMaximumZoom = 2.0;
    static constexpr double kChromeDelay = 0.5;

    void setWebImageWithURL(const QString& url);
    bool isZoomed() const;
    ui::Rect zoomRectForScale(double scale, ui::Point center) const;
    void zoomToLocation(ui::Point location);
    void turnOffZoom();
    void toggleChromeDisplay();
    // Whether a single tap's flip is waiting.
    bool hasPendingToggle() const { return pendingToggle_ != 0; }

    std::shared_ptr<QOVAImageView> imageView;
    std::weak_ptr<TStageFullSlideViewController> scroller;
    int index = 0;

    void layoutSubviews() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override;

private:
    void cancelPendingToggle();
    base::TaskId pendingToggle_ = 0;
};

// The full-screen viewer of a runway show's outfits: one picture a page,
// paged sideways with 40 points of black between pages, at most three live
// pages (the current one and its neighbours). A top bar with the back button
// and "n/N", and at the lower right save, comment and like; the bar and the
// save and comment buttons fade out while swiping and flip on a single tap.
class TStageFullSlideViewController : public QOVAViewController, public ui::ScrollViewDelegate {
public:
    TStageFullSlideViewController();
    ~TStageFullSlideViewController() override;

    static constexpr double kChromeFade = 0.1;

    // Set by the opener before the push.
    void setSuitArray(const QList<std::shared_ptr<QOVASuitData>>& suits) { suitArray = suits; }
    void setStartIndex(unsigned index) { startIndex = index; }
    void setDelegate(std::weak_ptr<QOVAGridCellDelegate> d) { delegate = std::move(d); }
    // Kept for the openers that pass it; it changes nothing here.
    void setIsFromProfile(bool fromProfile) { isFromProfile = fromProfile; }

    std::weak_ptr<QOVAGridCellDelegate> delegate;
    QList<std::shared_ptr<QOVASuitData>> suitArray;
    unsigned startIndex = 0;
    unsigned photoCount = 0;
    unsigned currentIndex = 0;
    bool isFromProfile = false;
    std::weak_ptr<QOVASuitData> currentSuitData;
    // One slot a page: the live page, or null.
    QList<std::shared_ptr<QOVAPhotoView>> photoViewsArray;
    std::shared_ptr<ui::ScrollView> scrollView;
    bool isChromeHidden = false;
    bool preStatusBarHidden = false;
    std::shared_ptr<ui::ImageView> topView;
    std::shared_ptr<ui::Label> topLabel;
    std::shared_ptr<ui::Button> backButton;
    std::shared_ptr<ui::Button> saveButton;
    std::shared_ptr<ui::Button> commentButton;
    std::shared_ptr<ui::Button> collectButton;
    std::shared_ptr<ui::ImageView> collectImageView;

    void setCurrentIndex(unsigned index);
    void loadPhoto(int index);
    void unloadPhoto(int index);
    void scrollToIndex(int index);
    void setScrollViewContentSize();
    ui::Rect frameForPagingScrollView() const;
    ui::Rect frameForPageAtIndex(unsigned index) const;
    void setTitleWithCurrentPhotoIndex();
    void toggleChrome(bool hide);
    void toggleChromeDisplay();
    // The live pages' numbers, ascending.
    QList<int> livePages() const;

    void backPressed();
    void savePressed();
    void commentPressed();
    void collectPressed();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    using QOVAViewController::implements;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

private:
    void dropViews();
    std::shared_ptr<QOVASuitData> currentSuit() const;
};
