/*
 * Places the elements of a vertically scrolling collection view, section by section, and answers
 * later questions from what it stored. The base layout clears the view's layout flag when
 * invalidated and asks for a new layout only when the width changes. PlacedSectionsLayout keeps,
 * per section, one items vector, one header slot and one footer slot, all index-aligned, plus the
 * content size. Its two subclasses fill those in prepareLayout(): the flow layout breaks items
 * into justified lines, and the balanced-column layout drops each item into the currently shortest
 * column. The query methods only read the stored places, so prepareLayout() must run first.
 */
#include "platform/views/collection_view_layout.h"

#include "platform/views/collection_view.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// NaN, infinities and negatives all become 0, so a bad delegate answer shrinks a spacing or size
// to nothing rather than breaking the arithmetic below.
double nonNegative(double v)
{
    return std::isfinite(v) && v > 0 ? v : 0;
}

// Like Rect::intersects, but an element of no height on the rectangle's
// span counts as inside (an empty header still has a place).
bool overlaps(const Rect& element, const Rect& rect)
{
    // Both x edges are inclusive. On y, an element whose bottom only touches the rectangle's top
    // is kept only when it has zero height. For example, with rect.minY 100, an item at y 100 of
    // height 0 is included, while one spanning 80 to 100 is not.
    return element.minY() < rect.maxY() && element.maxY() >= rect.minY() && element.minX() <= rect.maxX()
        && element.maxX() >= rect.minX() && (element.maxY() > rect.minY() || element.size.height == 0);
}

// Gives no element for a zero height, so an empty header or footer leaves an empty slot. Any other
// height yields a full-width frame at x 0 with row 0 of the section.
std::optional<CollectionViewLayoutAttributes> supplementaryAt(const QString& kind, int section, double y, double width,
                                                              double height)
{
    if (height <= 0)
        return std::nullopt;
    CollectionViewLayoutAttributes a;
    a.category = CollectionElementCategory::SupplementaryView;
    a.kind = kind;
    a.indexPath = {section, 0};
    a.frame = {{0, y}, {width, height}};
    return a;
}

} // namespace

// CollectionViewLayout -----------------------------------------------------------------

CollectionViewLayout::~CollectionViewLayout() = default;

// The base layout has no supplementary views.
std::optional<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForSupplementaryViewOfKind(
    const QString&, IndexPath) const
{
    return std::nullopt;
}

// Only a width change counts, so scrolling or a height-only resize keeps the current places. A
// detached layout never asks for a new layout.
bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const
{
    return collectionView_ && collectionView_->bounds().size.width != newBounds.size.width;
}

// Does nothing when the layout serves no view. Otherwise it marks the view's layout as stale and
// schedules a pass.
void CollectionViewLayout::invalidateLayout()
{
    if (collectionView_) {
        collectionView_->layoutValid_ = false;
        collectionView_->setNeedsLayout();
    }
}

// Placed sections ----------------------------------------------------------------------

void PlacedSectionsLayout::clearPlaces()
{
    // All three per-section vectors are emptied together, because prepareLayout() pushes exactly
    // one entry into each per section and the lookups index them in step.
    items_.clear();
    headers_.clear();
    footers_.clear();
    contentSize_ = {};
}

// Scans every section linearly, relying on headers_ and footers_ being as long as items_. Results
// come in section order, each section's header first, then its items, then its footer.
std::vector<CollectionViewLayoutAttributes> PlacedSectionsLayout::layoutAttributesForElementsInRect(
    const Rect& rect) const
{
    std::vector<CollectionViewLayoutAttributes> out;
    for (size_t s = 0; s < items_.size(); ++s) {
        if (headers_[s] && overlaps(headers_[s]->frame, rect))
            out.push_back(*headers_[s]);
        for (const auto& a : items_[s]) {
            if (overlaps(a.frame, rect))
                out.push_back(a);
        }
        if (footers_[s] && overlaps(footers_[s]->frame, rect))
            out.push_back(*footers_[s]);
    }
    return out;
}

std::optional<CollectionViewLayoutAttributes> PlacedSectionsLayout::layoutAttributesForItemAtIndexPath(
    IndexPath path) const
{
    // Before prepareLayout(), or for any out-of-range section or row, the answer is empty.
    if (path.section < 0 || path.section >= int(items_.size()) || path.row < 0
        || path.row >= int(items_[size_t(path.section)].size()))
        return std::nullopt;
    return items_[size_t(path.section)][size_t(path.row)];
}

std::optional<CollectionViewLayoutAttributes> PlacedSectionsLayout::layoutAttributesForSupplementaryViewOfKind(
    const QString& kind, IndexPath path) const
{
    // Even for a valid section, the stored slot may itself be empty when that header or footer had
    // zero height. A kind other than header or footer gets nothing.
    if (path.section < 0 || path.section >= int(headers_.size()))
        return std::nullopt;
    if (kind == kCollectionElementKindSectionHeader)
        return headers_[size_t(path.section)];
    if (kind == kCollectionElementKindSectionFooter)
        return footers_[size_t(path.section)];
    return std::nullopt;
}

// Flow layout --------------------------------------------------------------------------

void CollectionViewFlowLayout::prepareLayout()
{
    // Clearing first means a detached layout ends with no elements and a zero content size.
    clearPlaces();
    CollectionView* cv = collectionView();
    if (!cv)
        return;
    auto d = delegate();
    using Op = CollectionViewFlowLayoutDelegate::Op;
    // The delegate is locked once per pass. An expired delegate, or an op it does not implement,
    // falls back to the layout's own property.
    auto ask = [&](Op op) { return d && d->implements(op); };
    const double width = cv->bounds().size.width;
    double y = 0;
    for (int s = 0; s < cv->numberOfSections(); ++s) {
        // Insets are used as given. Only spacings and sizes pass through nonNegative.
        const EdgeInsets inset = ask(Op::InsetForSection) ? d->insetForSectionAtIndex(*cv, *this, s) : sectionInset;
        const double lineSpacing = nonNegative(ask(Op::MinimumLineSpacingForSection)
                                                   ? d->minimumLineSpacingForSectionAtIndex(*cv, *this, s)
                                                   : minimumLineSpacing);
        const double itemSpacing = nonNegative(ask(Op::MinimumInteritemSpacingForSection)
                                                   ? d->minimumInteritemSpacingForSectionAtIndex(*cv, *this, s)
                                                   : minimumInteritemSpacing);
        const double header = nonNegative(ask(Op::ReferenceSizeForHeader)
                                              ? d->referenceSizeForHeaderInSection(*cv, *this, s).height
                                              : headerReferenceSize.height);
        const double footer = nonNegative(ask(Op::ReferenceSizeForFooter)
                                              ? d->referenceSizeForFooterInSection(*cv, *this, s).height
                                              : footerReferenceSize.height);
        // The header sits at the section's top, above the top inset, so inset.top separates the
        // header from the first line.
        headers_.push_back(supplementaryAt(kCollectionElementKindSectionHeader, s, y, width, header));
        y += header + inset.top;
        // The width available to a line, clamped so large insets give 0 rather than a negative
        // room.
        const double room = std::max(0.0, width - inset.left - inset.right);
        std::vector<CollectionViewLayoutAttributes> section;
        const int count = cv->numberOfItemsInSection(s);
        std::vector<Size> sizes;
        for (int i = 0; i < count; ++i) {
            // All sizes are gathered up front so the line-breaking loop can look ahead at the next
            // item's width.
            Size size = ask(Op::SizeForItem) ? d->sizeForItemAtIndexPath(*cv, *this, {s, i}) : itemSize;
            sizes.push_back({nonNegative(size.width), nonNegative(size.height)});
        }
        int first = 0;
        while (first < count) {
            // One line: as many items as fit.
            int last = first;
            // The first item of a line is always taken, even when wider than room. Every line
            // therefore holds at least one item and the loop always advances.
            double used = sizes[size_t(first)].width;
            // The 1e-9 tolerance keeps an exact fit, such as three items of 93.33… plus two gaps
            // in room 300, from spilling to a new line through rounding.
            while (last + 1 < count && used + itemSpacing + sizes[size_t(last) + 1].width <= room + 1e-9) {
                ++last;
                used += itemSpacing + sizes[size_t(last)].width;
            }
            double lineHeight = 0, widths = 0;
            for (int i = first; i <= last; ++i) {
                lineHeight = std::max(lineHeight, sizes[size_t(i)].height);
                widths += sizes[size_t(i)].width;
            }
            const int n = last - first + 1;
            const bool finalLine = last + 1 >= count;
            // On a full line, the leftover room becomes the gap. For example, with room 300, three
            // items of 80 and spacing 10, widths is 240 and the gap is max(10, 60 / 2) = 30, so
            // the last item ends exactly at the right edge. The section's last line and one-item
            // lines keep itemSpacing and stay left-aligned.
            const double gap = !finalLine && n > 1 ? std::max(itemSpacing, (room - widths) / (n - 1)) : itemSpacing;
            double x = inset.left;
            for (int i = first; i <= last; ++i) {
                CollectionViewLayoutAttributes a;
                a.indexPath = {s, i};
                const Size sz = sizes[size_t(i)];
                // Centres each item vertically in the line. With a line height of 60, an item of
                // height 40 is placed 10 below the line's top.
                a.frame = {{x, y + (lineHeight - sz.height) / 2}, sz};
                section.push_back(a);
                x += sz.width + gap;
            }
            // No line spacing follows the final line; inset.bottom comes next instead. A section
            // with no items still adds header + top + bottom inset + footer.
            y += lineHeight + (finalLine ? 0 : lineSpacing);
            first = last + 1;
        }
        items_.push_back(std::move(section));
        y += inset.bottom;
        footers_.push_back(supplementaryAt(kCollectionElementKindSectionFooter, s, y, width, footer));
        y += footer;
    }
    // Content width is always the bounds width; the height is the running y after the last footer.
    contentSize_ = {width, y};
}

// Balanced columns ------------------------------------------------------------------------

double BalancedColumnLayout::columnWidthForSection(int section) const
{
    // Sections outside what prepareLayout() placed give 0.
    return section >= 0 && section < int(columnWidths_.size()) ? columnWidths_[size_t(section)] : 0;
}

// Gives -1 for any item the last prepareLayout() did not place.
int BalancedColumnLayout::columnOfItem(IndexPath path) const
{
    if (path.section < 0 || path.section >= int(columns_.size()) || path.row < 0
        || path.row >= int(columns_[size_t(path.section)].size()))
        return -1;
    return columns_[size_t(path.section)][size_t(path.row)];
}

void BalancedColumnLayout::prepareLayout()
{
    // The subclass's own per-section vectors are cleared too, so they stay index-aligned with
    // items_.
    clearPlaces();
    columns_.clear();
    columnWidths_.clear();
    CollectionView* cv = collectionView();
    if (!cv)
        return;
    auto d = delegate();
    using Op = BalancedColumnLayoutDelegate::Op;
    auto ask = [&](Op op) { return d && d->implements(op); };
    const double width = cv->bounds().size.width;
    double y = 0;
    for (int s = 0; s < cv->numberOfSections(); ++s) {
        // Zero or negative column counts become 1, which keeps the division below defined and
        // bottoms non-empty.
        const int n = std::max(1, ask(Op::ColumnCountForSection) ? d->columnCountForSection(*cv, *this, s) : columnCount);
        const EdgeInsets inset = ask(Op::InsetForSection) ? d->insetForSectionAtIndex(*cv, *this, s) : sectionInset;
        const double columnSpacing = nonNegative(ask(Op::MinimumColumnSpacingForSection)
                                                     ? d->minimumColumnSpacingForSectionAtIndex(*cv, *this, s)
                                                     : minimumColumnSpacing);
        const double itemSpacing = nonNegative(ask(Op::MinimumInteritemSpacingForSection)
                                                   ? d->minimumInteritemSpacingForSectionAtIndex(*cv, *this, s)
                                                   : minimumInteritemSpacing);
        const double header = nonNegative(ask(Op::HeightForHeader) ? d->heightForHeaderInSection(*cv, *this, s)
                                                                   : headerHeight);
        const double footer = nonNegative(ask(Op::HeightForFooter) ? d->heightForFooterInSection(*cv, *this, s)
                                                                   : footerHeight);
        headers_.push_back(supplementaryAt(kCollectionElementKindSectionHeader, s, y, width, header));
        y += header;
        const double top = y + inset.top;
        // For example, width 320, insets 10 and 10, 2 columns and spacing 10 give (320 − 20 − 10)
        // / 2 = 145.
        const double columnWidth = std::max(0.0, (width - inset.left - inset.right - (n - 1) * columnSpacing) / n);
        columnWidths_.push_back(columnWidth);
        std::vector<double> bottoms(size_t(n), top);
        // Tracks which columns already hold an item, so interitem spacing goes only between items
        // and never above a column's first item.
        std::vector<bool> used(size_t(n), false);
        std::vector<CollectionViewLayoutAttributes> section;
        std::vector<int> columnOf;
        const int count = cv->numberOfItemsInSection(s);
        for (int i = 0; i < count; ++i) {
            // Without a delegate size, items are square at the column width.
            double h = columnWidth;
            if (ask(Op::SizeForItem)) {
                const Size size = d->sizeForItemAtIndexPath(*cv, *this, {s, i});
                // Scales the height to the column width. A 100 × 150 size in a 145-wide column
                // gives 217.5. A zero or non-finite width uses the height as given.
                h = size.width > 0 && std::isfinite(size.width) ? nonNegative(size.height) * columnWidth / size.width
                                                                : nonNegative(size.height);
            }
            // A strict < keeps the leftmost column when several are equally short.
            size_t c = 0;
            for (size_t k = 1; k < bottoms.size(); ++k) {
                if (bottoms[k] < bottoms[c])
                    c = k;
            }
            const double itemTop = bottoms[c] + (used[c] ? itemSpacing : 0);
            CollectionViewLayoutAttributes a;
            a.indexPath = {s, i};
            a.frame = {{inset.left + double(c) * (columnWidth + columnSpacing), itemTop}, {columnWidth, h}};
            section.push_back(a);
            columnOf.push_back(int(c));
            bottoms[c] = itemTop + h;
            used[c] = true;
        }
        items_.push_back(std::move(section));
        columns_.push_back(std::move(columnOf));
        // The footer goes below the tallest column plus the bottom inset. For an empty section,
        // all bottoms are still top, giving top + inset.bottom.
        y = *std::max_element(bottoms.begin(), bottoms.end()) + inset.bottom;
        footers_.push_back(supplementaryAt(kCollectionElementKindSectionFooter, s, y, width, footer));
        y += footer;
    }
    contentSize_ = {width, y};
}

} // namespace ui
