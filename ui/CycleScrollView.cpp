/*
 * Runs a paging carousel that keeps at most three page views in its scroll view: previous, current
 * and next. It rebuilds them around curPage_ whenever a scroll settles on an edge. ScrollRelay
 * forwards the scroll view's end-of-deceleration and end-of-animation events to scrollEnded(),
 * which moves curPage_ (wrapping when canCycled_) and calls loadData(). reloadData() re-reads the
 * page count and lays out the dots before loading. Pages come from the data source, and the
 * delegate hears of each load and of each arrival at the right end.
 */
#include "ui/CycleScrollView.h"

#include "platform/views/image.h"
#include "platform/views/page_control.h"
#include "platform/views/scroll_view.h"

class CycleScrollView::ScrollRelay : public ui::ScrollViewDelegate {
public:
    explicit ScrollRelay(CycleScrollView* owner) : owner_(owner) {}
    bool implements(Op op) const override
    {
        return op == Op::DidEndDecelerating || op == Op::DidEndScrollingAnimation;
    }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { owner_->scrollEnded(); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { owner_->scrollEnded(); }

private:
    // The carousel owns the relay and the scroll view holds it weakly.
    CycleScrollView* owner_;
};

CycleScrollView::CycleScrollView(const ui::Rect& frame)
    : View(frame)
    , relay_(std::make_shared<ScrollRelay>(this))
{
    auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{{0, 0}, frame.size});
    scroll->setDelegate(relay_);
    scroll->setPagingEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setScrollsToTop(false);
    addSubview(scroll);
    // The scroll view and page control are kept weak and locked at each use; a part no longer
    // alive is skipped.
    scrollView_ = scroll;

    auto dots = std::make_shared<ui::PageControl>(ui::Rect{});
    dots->currentPageIndicatorImage = ui::Image::named(QStringLiteral("selectedPagePoint.png"));
    dots->pageIndicatorImage = ui::Image::named(QStringLiteral("unSelectedPagePoint.png"));
    dots->setUserInteractionEnabled(false);
    dots->setBackgroundColor(ui::Color::white(1, 0.36));
    dots->layer().setCornerRadius(4);
    dots->setClipsToBounds(true);
    dots->indicatorSpacing = 10;
    dots->indicatorDiameter = 3;
    addSubview(dots);
    pageControl_ = dots;
}

CycleScrollView::~CycleScrollView() = default;

void CycleScrollView::setShowPageControl(bool show)
{
    showPageControl_ = show;
    if (show)
        return;
    (void)subviews(); // takes in the subviews added while the carousel was made
    if (auto dots = pageControl_.lock())
        dots->removeFromSuperview();
}

void CycleScrollView::setDataSource(std::weak_ptr<CycleScrollViewDatasource> dataSource)
{
    dataSource_ = std::move(dataSource);
    reloadData();
}

void CycleScrollView::reloadData()
{
    auto source = dataSource_.lock();
    // A negative count from the source counts as no pages.
    totalPages_ = source ? std::max(0, source->numberOfPages()) : 0;
    auto dots = pageControl_.lock();
    auto scroll = scrollView_.lock();
    const double w = bounds().size.width, h = bounds().size.height;
    if (totalPages_ > 1) {
        if (dots) {
            dots->setHidden(false);
            // Ten points per dot plus 15: four pages give a 55 by 8 bar, centred and 15 points
            // above the bottom edge.
            const double dotsWidth = 10.0 * totalPages_ + 15;
            dots->setFrame({{(w - dotsWidth) / 2, h - 15}, {dotsWidth, 8}});
            dots->setNumberOfPages(totalPages_);
        }
        if (scroll)
            scroll->setScrollEnabled(true);
    } else {
        if (dots)
            dots->setHidden(true);
        if (scroll)
            scroll->setScrollEnabled(false);
    }
    // Checked after the count, so a page control turned off stays hidden however many pages there
    // are.
    if (!showPageControl_ && dots)
        dots->setHidden(true);
    loadData();
}

// Without cycling, a neighbour outside 0 to count-1 comes back as -1: from page 0 there is no
// previous page.
int CycleScrollView::validPageValue(int value) const
{
    // With one page or none there are no neighbours to wrap to.
    if (!canCycled_ || totalPages_ < 2)
        return value >= 0 && value < totalPages_ ? value : -1;
    // curPage_ ± 1 is at most one past either end. With 5 pages, -1 wraps to 4 and 5 wraps to 0.
    if (value == -1)
        return totalPages_ - 1;
    if (value >= totalPages_)
        return value % totalPages_;
    return value;
}

void CycleScrollView::loadData()
{
    auto scroll = scrollView_.lock();
    if (!scroll)
        return;
    if (auto dots = pageControl_.lock())
        dots->setCurrentPage(curPage_);
    // Only views still in the scroll view are taken out; a page now in another superview is left
    // there.
    for (auto& [key, view] : curViews_)
        if (view->superview().get() == scroll.get())
            view->removeFromSuperview();
    curViews_.clear();

    const int previous = validPageValue(curPage_ - 1);
    const int next = validPageValue(curPage_ + 1);
    const int current = curPage_ >= 0 && curPage_ < totalPages_ ? curPage_ : -1;
    auto source = dataSource_.lock();
    auto page = [&](int index) -> std::shared_ptr<ui::View> {
        // An index of -1, or no data source, gives no view.
        return index >= 0 && source ? source->pageAtIndex(index) : nullptr;
    };
    const auto currentView = page(current);
    const auto nextView = page(next);
    const auto previousView = page(previous);
    // Keys "0", "1" and "2" hold the previous, current and next views; a missing view leaves its
    // key out.
    if (previousView)
        curViews_[QStringLiteral("0")] = previousView;
    if (currentView)
        curViews_[QStringLiteral("1")] = currentView;
    if (nextView)
        curViews_[QStringLiteral("2")] = nextView;

    const double w = bounds().size.width, h = bounds().size.height;
    int placed = 0;
    for (const auto& [key, view] : curViews_) { // "0", "1", "2" in order
        // Present views are packed left to right, so gaps close. On page 0 without cycling, the
        // current view sits at 0 and the next at w.
        view->setLeft(placed * w);
        scroll->addSubview(view);
        ++placed;
    }
    scroll->setContentSize({placed * w, h});
    // Offset w shows the current view when three are placed, or when a previous view sits at 0. On
    // the last of 3 pages without cycling, two views are placed and w is the current one. On page
    // 0 the offset is left as it is.
    if (placed == 3 || curPage_ > 0)
        scroll->setContentOffset(ui::Point{w, 0});

    // Told after every load, including a reloadData() that leaves the page unchanged.
    if (auto d = ui::answering(delegate, CycleScrollViewDelegate::Op::PageDidChanged))
        d->pageDidChanged();
}

void CycleScrollView::moveToNextPage()
{
    // The right end of the content is the next page when three views are placed; when the
    // animation ends, the relay calls scrollEnded().
    if (auto scroll = scrollView_.lock())
        scroll->setContentOffset(ui::Point{scroll->contentSize().width - scroll->width(), 0}, true);
}

void CycleScrollView::scrollEnded()
{
    auto scroll = scrollView_.lock();
    if (!scroll)
        return;
    const double x = scroll->contentOffset().x;
    int wanted = -1;
    // With 3 pages of width 320, the content is 960: x ≥ 640 moves forward, x ≤ 0 moves back, and
    // 320 changes nothing. When the content is one page wide, both tests hold and the backward one
    // wins.
    if (x >= scroll->contentSize().width - scroll->width())
        wanted = validPageValue(curPage_ + 1);
    if (x <= 0)
        wanted = validPageValue(curPage_ - 1);
    // -1 means there is no neighbour that way, so the page stays.
    if (wanted != -1) {
        curPage_ = wanted;
        loadData();
    }
    // Tested after the reload, with the new offset. Landing on the last page without cycling
    // places two views at offset w, which is the right end, so reachToEnd() fires.
    if (auto d = ui::answering(delegate, CycleScrollViewDelegate::Op::ReachToEnd))
        if (scroll->contentOffset().x >= scroll->contentSize().width - scroll->width())
            d->reachToEnd();
}

std::shared_ptr<ui::View> TouchAbleCycleScrollView::hitTest(ui::Point point, const ui::Event* event)
{
    auto hit = CycleScrollView::hitTest(point, event);
    // Where some view is hit within kEdgeWidth of the left edge, the carousel itself takes the
    // touch instead of the page under it.
    if (hit && point.x < kEdgeWidth)
        return shared_from_this();
    return hit;
}
