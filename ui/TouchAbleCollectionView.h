#pragma once

#include "ui/TouchAbleTableView.h"
#include "ui/WFCollectionView.h"

#include "platform/views/collection_view.h"

#include <memory>

// A detail pager tells the list it was opened from which item it now shows.
class QOVAScrollPositionDelegate {
public:
    virtual ~QOVAScrollPositionDelegate() = default;
    virtual void didSlideToPosition(int index) = 0;
};

// The waterfall every waterfall screen places: 2 columns on a phone, 3 on a
// tablet, touches forwarded, the back-to-top button.
class TouchAbleCollectionView : public WFCollectionView, public QOVAScrollPositionDelegate {
public:
    explicit TouchAbleCollectionView(const ui::Rect& frame);
    ~TouchAbleCollectionView() override;

    std::weak_ptr<TouchScrollViewDelegate> touchDelegate;

    bool showBackToTopButton() const { return backToTop_.showBackToTopButton(); }
    void setShowBackToTopButton(bool show) { backToTop_.setShowBackToTopButton(show); }
    std::shared_ptr<ui::Button> backToTopButton() { return backToTop_.backToTopButton(); }
    void backToTop() { backToTop_.backToTop(); }

    // Brings the item to the middle of the list, within the content.
    void didSlideToPosition(int index) override;

    using WFCollectionView::setContentOffset;
    void setContentOffset(ui::Point offset) override;
    void setAlpha(double alpha) override;
    void setHidden(bool hidden) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

private:
    BackToTopButtonHolder backToTop_{*this, true};
};

// The same for a grid collection view with exchangeable layouts.
class QOVACollectionView : public ui::CollectionView, public QOVAScrollPositionDelegate {
public:
    QOVACollectionView(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);
    ~QOVACollectionView() override;

    std::weak_ptr<TouchScrollViewDelegate> touchDelegate;

    bool showBackToTopButton() const { return backToTop_.showBackToTopButton(); }
    void setShowBackToTopButton(bool show) { backToTop_.setShowBackToTopButton(show); }
    std::shared_ptr<ui::Button> backToTopButton() { return backToTop_.backToTopButton(); }
    void backToTop() { backToTop_.backToTop(); }

    void didSlideToPosition(int index) override;

    using ui::CollectionView::setContentOffset;
    void setContentOffset(ui::Point offset) override;
    void setAlpha(double alpha) override;
    void setHidden(bool hidden) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

private:
    BackToTopButtonHolder backToTop_{*this, true};
};

// Keeps the touches on its buttons and hands every other touch to a target
// view (a header layer above a list, so a drag on it scrolls the list).
class QOVAPassEventView : public ui::View {
public:
    using View::View;
    std::weak_ptr<ui::View> targetView;
    std::shared_ptr<ui::View> hitTest(ui::Point point, const ui::Event* event) override;
};
