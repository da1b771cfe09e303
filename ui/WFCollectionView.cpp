/*
 * Lays out a waterfall: relayoutViews() puts each item, at the height the data source gives, into
 * the column shortest at that moment, stores its rect by index and sizes the content with header
 * and footer. removeAndAddCellsIfNecessary() keeps as views only the items whose rects meet the
 * visible area widened by offsetThreshold, pooling the rest by class and asking the data source
 * for new ones. layoutSubviews() picks between the two, and a tap maps a cell back to its index
 * through its frame before the delegate hears of it.
 */
#include "ui/WFCollectionView.h"

#include "platform/base/notification_center.h"
#include "platform/device/device_info.h"
#include "platform/views/responder.h"

#include <algorithm>
#include <cmath>

namespace {

bool intersects(const ui::Rect& a, const ui::Rect& b)
{
    // An item of no height still meets the area it lies in.
    const bool xs = a.minX() < b.maxX() && b.minX() < a.maxX();
    // E.g. a at y 100 with height 0, b from 100 to 200: the general test needs 100 < 100 and
    // fails, while this one passes.
    const bool ys = a.height() == 0 ? a.minY() >= b.minY() && a.minY() < b.maxY()
                                    : a.minY() < b.maxY() && b.minY() < a.maxY();
    return xs && ys;
}

// The class of a cell, as the reuse pool files it.
std::type_index cellClassOf(const ui::View& view)
{
    return typeid(view);
}

} // namespace

WFCollectionViewCell::WFCollectionViewCell(int width)
    : View(ui::Rect{})
    , columnWidth(width)
{
    setKeepsDrawing(true);
}

void WFCollectionViewCell::fillCellWithObject(WFCollectionView& view, const base::ObjectPtr& record, int i)
{
    // Needs the list to be held by a shared_ptr already; the cell keeps it only weakly.
    collectionView = std::static_pointer_cast<WFCollectionView>(view.shared_from_this());
    object = record;
    index = i;
}

WFCollectionView::WFCollectionView(const ui::Rect& frame)
    : ScrollView(frame)
{
    setAlwaysBounceVertical(true);
    // A quarter of the height, e.g. 800 gives 200: the scroll distance before cells are rechecked
    // and the margin kept around the visible area.
    offsetThreshold = std::floor(frame.size.height * 0.25);
    orientation = currentOrientation();
    setNeedsLayout(); // the first pass lays the items out
}

WFCollectionView::~WFCollectionView() = default;

int WFCollectionView::currentOrientation()
{
    const auto& info = device::info();
    return info.screenWidth > info.screenHeight ? 1 : 0;
}

void WFCollectionView::setHeaderView(std::shared_ptr<ui::View> header)
{
    // The new header is added to the list only at the next relayout.
    if (headerView_)
        headerView_->removeFromSuperview();
    headerView_ = std::move(header);
}

double WFCollectionView::colWidth() const
{
    const int cols = std::max(numCols, 1); // no columns: treated as one
    // E.g. width 320, 2 columns, gaps 8: (320 - 8 - 16) / 2 = 148.
    return std::floor((width() - listBlank * (cols - 1) - 2 * edgeBlank) / cols);
}

void WFCollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    const int now = currentOrientation();
    // A new orientation or width lays everything out again; otherwise cells are swapped only once
    // the offset has moved more than offsetThreshold from the last swap.
    if (now != orientation) {
        orientation = now;
        relayoutViews();
    } else if (width() != lastWidth) {
        relayoutViews();
    } else if (std::abs(lastOffset - contentOffset().y) > offsetThreshold) {
        lastOffset = contentOffset().y;
        removeAndAddCellsIfNecessary();
    }
    // lastWidth starts at 0, so the first pass with a real width does a full relayout.
    lastWidth = width();
}

void WFCollectionView::relayoutViews()
{
    numCols = orientation == 0 ? numColsPortrait : numColsLandscape;
    for (const auto& [index, view] : std::map<int, std::shared_ptr<ui::View>>(visibleViews_))
        enqueueReusableView(view);
    visibleViews_.clear();
    viewKeysToRemove_.clear();
    indexToRectMap_.clear();

    auto source = collectionViewDataSource.lock();
    const int n = source ? std::max(0, source->numberOfRowsInCollectionView(*this)) : 0;
    double top = topBlank;
    if (headerView_) {
        headerView_->setTop(0);
        headerView_->setWidth(width());
        addSubview(headerView_);
        top = topBlank + headerView_->height();
    }
    double total;
    if (n < 1) {
        total = std::max(height(), headerView_ ? headerView_->height() : 0.0);
    } else {
        const int cols = std::max(numCols, 1);
        const double column = colWidth();
        std::vector<double> bottoms(size_t(cols), top);
        indexToRectMap_.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            int shortest = 0;
            for (int c = 1; c < cols; ++c)
                if (bottoms[size_t(c)] < bottoms[size_t(shortest)])
                    shortest = c;
            const double h = source->heightForRowAtIndex(*this, i);
            // E.g. column 148, gaps 8, third column: x = 8 + 16 + 296 = 320.
            const double x = edgeBlank + shortest * listBlank + shortest * column;
            indexToRectMap_.push_back({{x, bottoms[size_t(shortest)]}, {column, h}});
            // A zero-height item gets a rect but leaves its column where it was, so the next item
            // there shares its top.
            if (h > 0)
                bottoms[size_t(shortest)] += h + topBlank;
        }
        // The tallest column, which ends with one topBlank gap, or the list height if greater.
        total = std::max(height(), *std::max_element(bottoms.begin(), bottoms.end()));
    }
    if (footerView_) {
        footerView_->setTop(total);
        footerView_->setWidth(width());
        addSubview(footerView_);
        total += footerView_->height();
    }
    setContentSize({width(), total});
    removeAndAddCellsIfNecessary();
    base::NotificationCenter::defaultCenter().post(kWFCollectionViewDidRelayoutNotification,
                                                   QVariant::fromValue(quintptr(this)));
}

void WFCollectionView::removeAndAddCellsIfNecessary()
{
    const int n = int(indexToRectMap_.size());
    if (n == 0)
        return;
    const ui::Point offset = contentOffset();
    // E.g. offset 1000, height 800, threshold 200: cells meeting y 800 to 2000 stay.
    const ui::Rect keep{{offset.x, offset.y - offsetThreshold}, {width(), height() + 2 * offsetThreshold}};

    for (const auto& [index, view] : visibleViews_) {
        if (!intersects(view->frame(), keep)) {
            enqueueReusableView(view);
            viewKeysToRemove_.push_back(index);
        }
    }
    // Erased after the loop, since erasing from a map while iterating it would invalidate the
    // iterator.
    for (int index : viewKeysToRemove_)
        visibleViews_.erase(index);
    viewKeysToRemove_.clear();

    int from = 0, to = n;
    if (!visibleViews_.empty()) {
        const int cols = std::max(numCols, 1);
        // Only indices within 8 rows of the remaining placed ones are tried; with none placed,
        // every index is.
        from = std::max(0, visibleViews_.begin()->first - 8 * cols);
        to = std::min(n, visibleViews_.rbegin()->first + 8 * cols);
    }
    auto source = collectionViewDataSource.lock();
    if (!source)
        return;
    for (int i = from; i < to; ++i) {
        if (visibleViews_.count(i) || !intersects(indexToRectMap_[size_t(i)], keep))
            continue;
        auto cell = source->cellForRowAtIndex(*this, i);
        if (!cell)
            continue; // a data source without a cell for the item shows a gap
        cell->setFrame(indexToRectMap_[size_t(i)]);
        addSubview(cell);
        // A pooled cell keeps its recognizer, so only a cell without any gets one; the recognizer
        // reaches the list weakly.
        if (cell->gestureRecognizers().empty()) {
            std::weak_ptr<WFCollectionView> weak = std::static_pointer_cast<WFCollectionView>(shared_from_this());
            auto tap = std::make_shared<WFCollectionViewTapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
                if (auto self = weak.lock())
                    self->didSelectView(r);
            });
            tap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(
                std::static_pointer_cast<WFCollectionView>(shared_from_this())));
            cell->addGestureRecognizer(tap);
            cell->setUserInteractionEnabled(true);
        }
        visibleViews_[i] = cell;
    }
}

std::shared_ptr<ui::View> WFCollectionView::dequeueReusableViewForClass(std::type_index cellClass)
{
    auto it = reuseableViews_.find(cellClass);
    // Null when no view of that class waits; the last one pooled comes out first.
    if (it == reuseableViews_.end() || it->second.empty())
        return nullptr;
    auto view = it->second.back();
    it->second.pop_back();
    return view;
}

void WFCollectionView::enqueueReusableView(const std::shared_ptr<ui::View>& view)
{
    if (auto* cell = dynamic_cast<WFCollectionViewCell*>(view.get()))
        cell->prepareForReuse();
    view->setFrame({});
    // Filed by dynamic class, so only a request for that exact class gets it back.
    reuseableViews_[cellClassOf(*view)].push_back(view);
    view->removeFromSuperview();
}

size_t WFCollectionView::pooledCount() const
{
    size_t count = 0;
    for (const auto& [type, views] : reuseableViews_)
        count += views.size();
    return count;
}

ui::Rect WFCollectionView::rectForIndex(int index) const
{
    if (index < 0 || index >= int(indexToRectMap_.size()))
        return {};
    return indexToRectMap_[size_t(index)];
}

int WFCollectionView::indexForFrame(const ui::Rect& frame) const
{
    for (const auto& [index, view] : visibleViews_)
        if (indexToRectMap_[size_t(index)] == frame)
            return index;
    for (size_t i = 0; i < indexToRectMap_.size(); ++i)
        if (indexToRectMap_[i] == frame)
            return int(i);
    return -1;
}

void WFCollectionView::didSelectView(ui::GestureRecognizer& recognizer)
{
    auto tapped = recognizer.view();
    if (!tapped)
        return;
    const int index = indexForFrame(tapped->frame());
    auto placed = visibleViews_.find(index);
    // The tap counts only if a view of the tapped view's class is placed at its index.
    if (placed == visibleViews_.end() || cellClassOf(*placed->second) != cellClassOf(*tapped))
        return;
    if (auto d = ui::answering(collectionViewDelegate, WFCollectionViewDelegate::Op::DidSelectCell))
        d->didSelectCell(*this, *tapped, index);
}

bool WFCollectionView::implements(ui::GestureRecognizerDelegate::Op op) const
{
    return op == ui::GestureRecognizerDelegate::Op::ShouldReceiveTouch;
}

bool WFCollectionView::shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch)
{
    if (!dynamic_cast<WFCollectionViewTapGestureRecognizer*>(&recognizer))
        return true;
    auto cellView = recognizer.view();
    auto touched = touch.view();
    if (!cellView || !touched)
        return false;
    auto placed = visibleViews_.find(indexForFrame(cellView->frame()));
    // A touch on a view of another class than the placed cell, such as one of its subviews, is
    // refused.
    return placed != visibleViews_.end() && cellClassOf(*placed->second) == cellClassOf(*touched);
}
