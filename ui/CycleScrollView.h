#pragma once

#include "platform/views/delegate.h"
#include "platform/views/view.h"

#include <QString>

#include <map>
#include <memory>

namespace ui {
class PageControl;
class ScrollView;
}

// Pages of a carousel (both required). A page is sized like the carousel;
// the views of one set of live pages must differ (with two pages and
// wrap-around the other page is asked twice, as previous and as next).
class CycleScrollViewDatasource {
public:
    virtual ~CycleScrollViewDatasource() = default;
    virtual int numberOfPages() = 0;
    virtual std::shared_ptr<ui::View> pageAtIndex(int index) = 0;
};

class CycleScrollViewDelegate {
public:
    enum class Op { PageDidChanged, ReachToEnd };
    virtual ~CycleScrollViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    // The live pages were rebuilt; curPage may have changed.
    virtual void pageDidChanged() {}
    // A swipe (or a move) ended with the last live page in view.
    virtual void reachToEnd() {}
};

// A row of pages shown one at a time in a horizontally paging scroll view,
// optionally wrapping from the last page to the first and back. At most
// three page views live at a time (the current page and its neighbours),
// asked from the data source whenever the current page changes; a page
// control of pictures shows the position.
//
// The owner sets canCycled, showPageControl, curPage and the delegate, then
// the data source (which loads the pages), and calls reloadData whenever its
// list changes.
class CycleScrollView : public ui::View {
public:
    explicit CycleScrollView(const ui::Rect& frame);
    ~CycleScrollView() override;

    bool canCycled() const { return canCycled_; }
    void setCanCycled(bool cycled) { canCycled_ = cycled; }
    bool showPageControl() const { return showPageControl_; }
    // NO takes the page control away for good.
    void setShowPageControl(bool show);
    int curPage() const { return curPage_; }
    void setCurPage(int page) { curPage_ = page; }
    std::shared_ptr<CycleScrollViewDatasource> dataSource() const { return dataSource_.lock(); }
    // Stores it and reloads.
    void setDataSource(std::weak_ptr<CycleScrollViewDatasource> dataSource);
    std::weak_ptr<CycleScrollViewDelegate> delegate;
    int totalPages() const { return totalPages_; }

    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    std::shared_ptr<ui::PageControl> pageControl() const { return pageControl_.lock(); }
    // The live pages under "0" (previous), "1" (current) and "2" (next).
    const std::map<QString, std::shared_ptr<ui::View>>& curViews() const { return curViews_; }

    void reloadData();
    // Scrolls, animated, to the last live page; when the move ends the
    // carousel goes on as at the end of a swipe.
    void moveToNextPage();

    // The index shown for a wanted one: -1 for none.
    int validPageValue(int value) const;

private:
    class ScrollRelay;
    void loadData();
    void scrollEnded();

    bool canCycled_ = true;
    bool showPageControl_ = true;
    int curPage_ = 0;
    int totalPages_ = 0;
    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::PageControl> pageControl_;
    std::weak_ptr<CycleScrollViewDatasource> dataSource_;
    std::map<QString, std::shared_ptr<ui::View>> curViews_;
    std::shared_ptr<ScrollRelay> relay_;
};

// The carousel of the detail pagers: touches that start within 10 points of
// its left edge land on the carousel itself, not on the paging scroll view,
// so the screen's edge swipe can take them.
class TouchAbleCycleScrollView : public CycleScrollView {
public:
    using CycleScrollView::CycleScrollView;
    static constexpr double kEdgeWidth = 10;
    std::shared_ptr<ui::View> hitTest(ui::Point point, const ui::Event* event) override;
};
