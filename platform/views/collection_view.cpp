/*
 * Keeps a collection view's item counts, on-screen element views and selection in step with a data
 * source and an exchangeable layout. layoutSubviews drives everything: on the first pass prepare()
 * reads the counts and prepares the layout, and later passes re-prepare the layout only when it
 * was marked invalid. After that, tile() asks the layout what lies in the bounds, places or
 * updates those views, and recycles the rest into pools keyed by reuse identifier, which the
 * dequeue methods draw from. The reload methods drop views, re-read counts and force a layout
 * before returning. A touch highlights the item under it, and the press helpers turn its end into
 * a selection.
 */
#include "platform/views/collection_view.h"

#include "platform/views/animation.h"
#include "platform/views/cell_background.h"
#include "platform/views/pressed_path.h"

#include <QtDebug>

#include <algorithm>

namespace ui {

// Reusable views and cells ------------------------------------------------------------

void CollectionReusableView::applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes)
{
    // Only frame, alpha and hidden are taken from the attributes; the frame is written only when
    // it differs.
    if (!(frame() == attributes.frame))
        setFrame(attributes.frame);
    setAlpha(attributes.alpha);
    setHidden(attributes.hidden);
}

// The default cell is 50 by 50 at the origin.
CollectionViewCell::CollectionViewCell() : CollectionViewCell(Rect{{0, 0}, {50, 50}}) {}

CollectionViewCell::CollectionViewCell(const Rect& frame) : CollectionReusableView(frame)
{
    setKeepsDrawing(true);
    // The content view starts at the cell's bounds, and layoutSubviews keeps it there.
    contentView_ = std::make_shared<View>(bounds());
    addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    // The shared helper returns early for the same view, removes the old one, and inserts the new
    // one at index 0, sized to the bounds.
    placeBackgroundView(*this, backgroundView_, std::move(view));
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    // The old selected background leaves even while shown; updateLook decides whether the new one
    // enters.
    if (selectedBackgroundView_)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    updateLook();
}

void CollectionViewCell::setSelected(bool selected)
{
    selected_ = selected;
    updateLook();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    updateLook();
}

void CollectionViewCell::updateLook()
{
    // Without a selected background, selection and highlight change only the flags.
    if (!selectedBackgroundView_)
        return;
    if (selected_ || highlighted_) {
        selectedBackgroundView_->setFrame(bounds());
        // Inserted below the content view, so it covers a background view at index 0 but not the
        // content. The superview check stops a second insert when both flags turn on.
        if (selectedBackgroundView_->superview().get() != this)
            insertSubviewBelow(selectedBackgroundView_, contentView_.get());
    } else {
        selectedBackgroundView_->removeFromSuperview();
    }
}

void CollectionViewCell::prepareForReuse()
{
    // Both go through the virtual setters, so an overriding subclass sees the reset and the
    // selected background leaves.
    setHighlighted(false);
    setSelected(false);
}

void CollectionViewCell::layoutSubviews()
{
    const Rect b = bounds();
    contentView_->setFrame(b);
    if (backgroundView_)
        backgroundView_->setFrame(b);
    if (selectedBackgroundView_)
        selectedBackgroundView_->setFrame(b);
}

// CollectionView ---------------------------------------------------------------------------

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout) : ScrollView(frame)
{
    setBackgroundColor(Color::black());
    // A null layout falls back to a flow layout.
    layout_ = layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>();
    // The layout's back pointer to the view it serves; setCollectionViewLayout refuses a layout
    // whose pointer names another view.
    layout_->collectionView_ = this;
}

CollectionView::~CollectionView()
{
    // The layout may outlive this view through other owners. Its pointer is cleared only if it
    // still names this view.
    if (layout_ && layout_->collectionView_ == this)
        layout_->collectionView_ = nullptr;
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated)
{
    if (!layout || layout == layout_)
        return;
    // A layout serves one collection view at a time; taking it from another is refused with a
    // warning.
    if (layout->collectionView_ && layout->collectionView_ != this) {
        qWarning("ui::CollectionView: the layout serves another collection view");
        return;
    }
    layout_->collectionView_ = nullptr;
    layout_ = std::move(layout);
    layout_->collectionView_ = this;
    // Counts stay as they are; the next layout pass re-prepares only the new layout.
    layoutValid_ = false;
    setNeedsLayout();
    // Before the first load nothing is placed yet, and the pending layout pass will prepare
    // everything.
    if (!loaded_)
        return;
    // A strong reference holds this view through layoutIfNeeded, in case a callback drops its last
    // other owner.
    auto keep = weak_from_this().lock();
    if (animated) {
        // Views already on screen get their new attributes inside this 0.3 s block and so move.
        // New views are placed inside performWithoutAnimation in tile and appear in place.
        animate(0.3, [this] { layoutIfNeeded(); });
    } else {
        layoutIfNeeded();
    }
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    // The counts are read again on the next layout pass.
    loaded_ = false;
    setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    delegate_ = delegate;
    // The same object also gets the scroll callbacks. If the delegate has already expired, the
    // scroll view gets an empty one.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void CollectionView::registerCell(const QString& identifier, CellFactory factory)
{
    // Registering again replaces the factory; views already pooled stay.
    cellFactories_[identifier] = std::move(factory);
}

void CollectionView::registerSupplementaryView(const QString& kind, const QString& identifier,
                                               SupplementaryFactory factory)
{
    supplementaryFactories_[{kind, identifier}] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(const QString& identifier,
                                                                                           IndexPath)
{
    // operator[] creates an empty pool for an identifier seen for the first time.
    auto& pool = pool_[identifier];
    while (!pool.empty()) {
        auto view = std::move(pool.back());
        pool.pop_back();
        // Pooled entries that are not cells are discarded, and the loop tries the next one.
        if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view)) {
            cell->prepareForReuse();
            return cell;
        }
    }
    auto it = cellFactories_.find(identifier);
    if (it == cellFactories_.end() || !it->second) {
        qWarning("ui::CollectionView: no cell registered for \"%s\"", qPrintable(identifier));
        return nullptr;
    }
    auto cell = it->second();
    // Only views made here get the identifier. enqueue pools no view whose identifier is empty.
    if (cell)
        cell->reuseIdentifier_ = identifier;
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(
    const QString& kind, const QString& identifier, IndexPath)
{
    // Supplementary pools are keyed "kind\nidentifier", the same string enqueue builds. For
    // example, kind "header" and identifier "h" give "header\nh".
    auto& pool = pool_[kind + QLatin1Char('\n') + identifier];
    if (!pool.empty()) {
        auto view = std::move(pool.back());
        pool.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto it = supplementaryFactories_.find({kind, identifier});
    if (it == supplementaryFactories_.end() || !it->second) {
        qWarning("ui::CollectionView: no %s view registered for \"%s\"", qPrintable(kind), qPrintable(identifier));
        return nullptr;
    }
    auto view = it->second();
    if (view)
        view->reuseIdentifier_ = identifier;
    return view;
}

// Loading and layout ---------------------------------------------------------------------------

void CollectionView::prepare()
{
    // Counts are rebuilt from scratch; with no data source there are zero sections.
    counts_.clear();
    if (auto ds = dataSource_.lock()) {
        int sections = answering(ds, CollectionViewDataSource::Op::NumberOfSections)
            ? ds->numberOfSectionsInCollectionView(*this) : 1;
        // Negative answers clamp to zero: a section count of -2 runs no loop, and an item count of
        // -5 is stored as 0.
        for (int s = 0; s < std::max(0, sections); ++s)
            counts_.push_back(std::max(0, ds->numberOfItemsInSection(*this, s)));
    }
    loaded_ = true;
    // The counts are filled first, then the layout is prepared, and only then is the content size
    // read from it.
    layout_->prepareLayout();
    layoutValid_ = true;
    setContentSize(layout_->collectionViewContentSize());
}

int CollectionView::numberOfItemsInSection(int section) const
{
    // Sections out of range count as empty, so validPath rejects any path in them.
    return section >= 0 && section < int(counts_.size()) ? counts_[size_t(section)] : 0;
}

bool CollectionView::validPath(IndexPath path) const
{
    return path.row >= 0 && path.row < numberOfItemsInSection(path.section);
}

void CollectionView::setFrame(const Rect& frame)
{
    // The layout is asked with the new size at the current origin. A yes makes the next layout
    // pass re-prepare it.
    if (layout_->shouldInvalidateLayoutForBoundsChange({bounds().origin, frame.size}))
        layoutValid_ = false;
    ScrollView::setFrame(frame);
}

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // Guards against re-entry. A layoutIfNeeded reached from a data source or delegate callback
    // during tile returns after the base pass.
    if (inLayout_)
        return;
    auto keep = weak_from_this().lock();
    inLayout_ = true;
    if (!loaded_) {
        prepare();
    } else if (!layoutValid_) {
        // Counts stay as loaded; only the places change.
        layout_->prepareLayout();
        layoutValid_ = true;
        setContentSize(layout_->collectionViewContentSize());
    }
    tile();
    inLayout_ = false;
    // A reloadData asked for during the pass was deferred; it runs here once inLayout_ is clear.
    if (reloadPending_) {
        reloadPending_ = false;
        reloadData();
    }
}

void CollectionView::tile()
{
    const Rect visible = bounds();
    const auto wanted = layout_->layoutAttributesForElementsInRect(visible);
    // The pointers point into `wanted`, which lives until tile returns. With duplicate keys, the
    // last attribute wins.
    std::map<Key, const CollectionViewLayoutAttributes*> want;
    for (const auto& a : wanted) {
        // Cells beyond the loaded counts are skipped, so a layout out of step with the counts
        // never asks for missing items.
        if (a.category == CollectionElementCategory::Cell && !validPath(a.indexPath))
            continue;
        want[{a.category, a.kind, a.indexPath}] = &a;
    }
    for (auto it = visible_.begin(); it != visible_.end();) {
        const Key key = it->first;
        auto view = it->second;
        // The iterator moves on before enqueue, because enqueue erases this entry from visible_.
        ++it;
        if (!want.count(key))
            enqueue(key, view);
    }
    auto ds = dataSource_.lock();
    for (const auto& [key, attributes] : want) {
        if (auto it = visible_.find(key); it != visible_.end()) {
            it->second->applyLayoutAttributes(*attributes);
            continue;
        }
        // Without a data source, the loop stops at the first key that has no view.
        if (!ds)
            break;
        std::shared_ptr<CollectionReusableView> view;
        if (key.category == CollectionElementCategory::Cell) {
            auto cell = ds->cellForItemAtIndexPath(*this, key.path);
            // Selection is restored from selected_, since a dequeued cell was reset by
            // prepareForReuse.
            if (cell)
                cell->setSelected(selected_.count(key.path) > 0);
            view = cell;
        } else if (answering(ds, CollectionViewDataSource::Op::ViewForSupplementaryElement)) {
            view = ds->viewForSupplementaryElementOfKind(*this, key.kind, key.path);
        }
        if (!view)
            continue;
        const auto& placed = *attributes;
        performWithoutAnimation([&] { view->applyLayoutAttributes(placed); });
        // Cells go to the back at index 0 and supplementary views on top, so headers cover cells.
        if (key.category == CollectionElementCategory::Cell)
            insertSubview(view, 0);
        else
            addSubview(view);
        visible_[key] = view;
        if (key.category == CollectionElementCategory::Cell) {
            // The cell is already in visible_, so cellForItemAtIndexPath finds it inside the
            // callback.
            if (auto d = answering(delegate_, CollectionViewDelegate::Op::WillDisplayCell))
                d->willDisplayCell(*this, static_cast<CollectionViewCell&>(*view), key.path);
        }
    }
}

void CollectionView::enqueue(const Key& key, const std::shared_ptr<CollectionReusableView>& view)
{
    visible_.erase(key);
    view->removeFromSuperview();
    if (key.category == CollectionElementCategory::Cell) {
        // A highlighted item whose cell leaves the screen stops being tracked as highlighted.
        if (highlighted_ == key.path)
            highlighted_.reset();
        if (auto d = answering(delegate_, CollectionViewDelegate::Op::DidEndDisplayingCell))
            d->didEndDisplayingCell(*this, static_cast<CollectionViewCell&>(*view), key.path);
    }
    // Views without an identifier are dropped rather than pooled.
    if (view->reuseIdentifier().isEmpty())
        return;
    const QString pool = key.category == CollectionElementCategory::Cell
        ? view->reuseIdentifier() : key.kind + QLatin1Char('\n') + view->reuseIdentifier();
    pool_[pool].push_back(view);
}

void CollectionView::dropElements(const std::function<bool(const Key&)>& which)
{
    for (auto it = visible_.begin(); it != visible_.end();) {
        const Key key = it->first;
        auto view = it->second;
        ++it;
        if (which(key))
            enqueue(key, view);
    }
}

void CollectionView::reloadData()
{
    if (inLayout_) {
        reloadPending_ = true;
        setNeedsLayout();
        return;
    }
    auto keep = weak_from_this().lock();
    // Every element is recycled and the selection and highlight are cleared. The counts are then
    // re-read and a layout is forced, so visible cells are placed when this returns.
    dropElements([](const Key&) { return true; });
    selected_.clear();
    highlighted_.reset();
    prepare();
    setNeedsLayout();
    layoutIfNeeded();
}

void CollectionView::reloadSections(const std::set<int>& sections)
{
    // Before the first load or during a layout pass, this falls back to a full reload.
    if (!loaded_ || inLayout_) {
        reloadData();
        return;
    }
    auto keep = weak_from_this().lock();
    // Supplementary views in these sections are dropped along with the cells.
    dropElements([&](const Key& k) { return sections.count(k.path.section) > 0; });
    for (auto it = selected_.begin(); it != selected_.end();)
        it = sections.count(it->section) ? selected_.erase(it) : std::next(it);
    // prepare re-reads the count of every section, not only the reloaded ones.
    prepare();
    setNeedsLayout();
    layoutIfNeeded();
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths)
{
    if (!loaded_ || inLayout_) {
        reloadData();
        return;
    }
    auto keep = weak_from_this().lock();
    const std::set<IndexPath> set(paths.begin(), paths.end());
    // Only the cells go; supplementary views and the selection stay.
    dropElements([&](const Key& k) { return k.category == CollectionElementCategory::Cell && set.count(k.path) > 0; });
    prepare();
    setNeedsLayout();
    layoutIfNeeded();
}

// Queries -------------------------------------------------------------------------------------

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(IndexPath path) const
{
    auto it = visible_.find({CollectionElementCategory::Cell, QString(), path});
    // Only items with a cell on screen are found; off-screen items give null even when valid.
    return it == visible_.end() ? nullptr : std::static_pointer_cast<CollectionViewCell>(it->second);
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const
{
    for (const auto& [key, view] : visible_) {
        if (view.get() == &cell)
            return key.path;
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const
{
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (const auto& [key, view] : visible_) {
        if (key.category == CollectionElementCategory::Cell)
            out.push_back(std::static_pointer_cast<CollectionViewCell>(view));
    }
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    std::vector<IndexPath> out;
    for (const auto& [key, view] : visible_) {
        if (key.category == CollectionElementCategory::Cell)
            out.push_back(key.path);
    }
    return out;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(const QString& kind,
                                                                                       IndexPath path) const
{
    auto it = visible_.find({CollectionElementCategory::SupplementaryView, kind, path});
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) const
{
    // The layout is asked for a 1 by 1 rect at the point. Among overlapping cells, the first in
    // the layout's order wins.
    for (const auto& a : layout_->layoutAttributesForElementsInRect({point, {1, 1}})) {
        if (a.category == CollectionElementCategory::Cell && a.frame.contains(point) && validPath(a.indexPath))
            return a.indexPath;
    }
    return std::nullopt;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(IndexPath path) const
{
    return validPath(path) ? layout_->layoutAttributesForItemAtIndexPath(path) : std::nullopt;
}

void CollectionView::scrollToItemAtIndexPath(IndexPath path, CollectionViewScrollPosition position, bool animated)
{
    // Forces a layout first so the attributes match the current counts and layout.
    if (!loaded_ || !layoutValid_)
        layoutIfNeeded();
    const auto a = layoutAttributesForItemAtIndexPath(path);
    if (!a)
        return;
    const Rect r = a->frame;
    const Rect b = bounds();
    const EdgeInsets in = contentInset();
    // Each case changes one axis and keeps the other. For example, CenteredVertically with midY
    // 500, top inset 20, bottom inset 0 and height 300 gives 500 - 20 - (300 - 20 - 0)/2 = 340.
    Point offset = b.origin;
    switch (position) {
    case CollectionViewScrollPosition::Top:
        offset.y = r.minY() - in.top;
        break;
    case CollectionViewScrollPosition::CenteredVertically:
        offset.y = r.midY() - in.top - (b.size.height - in.top - in.bottom) / 2;
        break;
    case CollectionViewScrollPosition::Bottom:
        offset.y = r.maxY() - b.size.height + in.bottom;
        break;
    case CollectionViewScrollPosition::Left:
        offset.x = r.minX() - in.left;
        break;
    case CollectionViewScrollPosition::CenteredHorizontally:
        offset.x = r.midX() - in.left - (b.size.width - in.left - in.right) / 2;
        break;
    case CollectionViewScrollPosition::Right:
        offset.x = r.maxX() - b.size.width + in.right;
        break;
    case CollectionViewScrollPosition::None:
        scrollRectToVisible(r, animated);
        return;
    }
    // The offset is clamped to the scrollable range, and nothing scrolls when it ends up
    // unchanged.
    offset = clampedOffset(offset);
    if (!(offset == b.origin))
        setContentOffset(offset, animated);
}

// Selection -----------------------------------------------------------------------------------

void CollectionView::selectItemAtIndexPath(IndexPath path, bool animated, CollectionViewScrollPosition position)
{
    if (!validPath(path))
        return;
    if (!allowsMultipleSelection_) {
        // The loop walks a copy, because deselecting erases from selected_. Programmatic selection
        // informs no delegate.
        for (const IndexPath& other : std::set<IndexPath>(selected_)) {
            if (other != path)
                deselectItemAtIndexPath(other, animated);
        }
    }
    selected_.insert(path);
    if (auto cell = cellForItemAtIndexPath(path))
        cell->setSelected(true);
    if (position != CollectionViewScrollPosition::None)
        scrollToItemAtIndexPath(path, position, animated);
}

void CollectionView::deselectItemAtIndexPath(IndexPath path, bool)
{
    // erase returns 0 for a path that isn't selected, which is then ignored.
    if (!selected_.erase(path))
        return;
    if (auto cell = cellForItemAtIndexPath(path))
        cell->setSelected(false);
}

std::optional<IndexPath> CollectionView::itemUnder(const TouchSet& touches) const
{
    if (touches.empty())
        return std::nullopt;
    if (auto hit = touches.front()->view()) {
        for (const auto& [key, view] : visible_) {
            // A touch that starts inside a supplementary view highlights no item, even with a cell
            // beneath it.
            if (key.category == CollectionElementCategory::SupplementaryView && hit->isDescendantOf(view.get()))
                return std::nullopt;
        }
    }
    return indexPathForItemAtPoint(touches.front()->locationInView(this));
}

void CollectionView::selectFromTouch(IndexPath path)
{
    auto keep = weak_from_this().lock();
    // The delegate can veto; without the operation, selection goes ahead.
    if (auto d = answering(delegate_, CollectionViewDelegate::Op::ShouldSelectItem); d && !d->shouldSelectItemAtIndexPath(*this, path))
        return;
    // With multiple selection, tapping a selected item deselects it and reports only that.
    if (allowsMultipleSelection_ && selected_.count(path)) {
        deselectItemAtIndexPath(path, false);
        if (auto d = answering(delegate_, CollectionViewDelegate::Op::DidDeselectItem))
            d->didDeselectItemAtIndexPath(*this, path);
        return;
    }
    if (!allowsMultipleSelection_) {
        // With single selection, each other selected item is deselected and reported. Tapping the
        // selected item again reports DidSelect once more.
        for (const IndexPath& other : std::set<IndexPath>(selected_)) {
            if (other == path)
                continue;
            deselectItemAtIndexPath(other, false);
            if (auto d = answering(delegate_, CollectionViewDelegate::Op::DidDeselectItem))
                d->didDeselectItemAtIndexPath(*this, other);
        }
    }
    selected_.insert(path);
    if (auto cell = cellForItemAtIndexPath(path))
        cell->setSelected(true);
    if (auto d = answering(delegate_, CollectionViewDelegate::Op::DidSelectItem))
        d->didSelectItemAtIndexPath(*this, path);
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event&)
{
    // Touches are ignored while selection is off or while the scroll view is being dragged.
    if (!allowsSelection_ || isDragging())
        return;
    highlighted_ = itemUnder(touches);
    if (highlighted_) {
        if (auto cell = cellForItemAtIndexPath(*highlighted_))
            cell->setHighlighted(true);
    }
}

namespace {
// (Un)highlights the item's cell, when it is on screen.
auto lightItem(CollectionView& view)
{
    // Captures the view by reference; the lambda is used only within the touch call that made it.
    return [&view](IndexPath path, bool on) {
        if (auto cell = view.cellForItemAtIndexPath(path))
            cell->setHighlighted(on);
    };
}
} // namespace

void CollectionView::touchesMoved(const TouchSet& touches, const Event&)
{
    press::moved(highlighted_, [&] { return itemUnder(touches); }, lightItem(*this));
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event&)
{
    // The press helpers get the tracked path, a way to find the item now under the touch, the
    // highlighter, and selectFromTouch as the action for the item.
    press::ended(highlighted_, [&] { return itemUnder(touches); }, lightItem(*this),
                 [this](IndexPath path) { selectFromTouch(path); });
}

void CollectionView::touchesCancelled(const TouchSet&, const Event&)
{
    press::cancelled(highlighted_, lightItem(*this));
}

} // namespace ui
