/*
 * Shows a vertically scrolling list of sections and rows supplied by a data source, with sizes,
 * header and footer views and selection hooks supplied by an optional delegate. computeGeometry
 * turns the data source's counts and the delegate's heights into sections_, one entry per section
 * holding its absolute top, header and footer heights and cumulative row offsets; every rect and
 * hit-test query is a binary search over that list. Setters only clear loaded_ and request layout,
 * so layoutSubviews rebuilds geometry once and then tile creates, moves or recycles cells, places
 * headers and footers and keeps the index bar in front. Cells that scroll away are kept in pool_
 * by reuse identifier until dequeueReusableCellWithIdentifier hands them out again. Reloads, row
 * inserts and deletes drop the affected cells, recompute all geometry and run a layout at once, so
 * the newly created cells can be animated in.
 */
#include "platform/views/table_view.h"

#include "platform/views/animation.h"
#include "platform/views/font.h"
#include "platform/views/pressed_path.h"
#include "platform/views/text_layout.h"

#include <QPainter>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Width of the section index strip along the right edge; tile uses it to size and place the bar.
constexpr double kIndexBarWidth = 16;
// Duration handed to animate for every row slide or fade, both when rows appear and when they
// leave.
constexpr double kRowAnimationDuration = 0.3;

// Maps NaN, infinities, zero and negatives to 0, so a bad height gives an empty slot instead of
// corrupting the running row offsets; -5 gives 0 and 44 stays 44.
double saneHeight(double h)
{
    return std::isfinite(h) && h > 0 ? h : 0;
}

} // namespace

// The index titles along the right edge; a touch or a drag on it jumps to
// the section of the title under the finger.
class TableView::IndexBar : public View {
public:
    // Not opaque, so the table shows through wherever the background color is clear.
    explicit IndexBar(TableView* table) : table_(table) { setOpaque(false); }

    void setTitles(const QStringList& titles)
    {
        titles_ = titles;
        displayChanged();
    }

    // The titles are drawn as one block centered vertically: a 300-high bar with 10 titles has
    // lines of 15 and starts at y = (300 - 150) / 2 = 75. jump must use the same layout to map a
    // touch to a title.
    void draw(QPainter& painter, const Rect& rect) override
    {
        // The background changes while a finger is down, so the user sees the bar is tracking.
        const Color background = tracking_ ? table_->sectionIndexTrackingBackgroundColor
                                            : table_->sectionIndexBackgroundColor;
        if (!background.isClear())
            painter.fillRect(QRectF(0, 0, rect.size.width, rect.size.height), background.toBrush());
        if (titles_.isEmpty())
            return;
        const double line = lineHeight();
        double y = (rect.size.height - line * titles_.size()) / 2;
        for (const QString& title : titles_) {
            TextOptions options;
            options.maxWidth = rect.size.width;
            options.alignment = TextAlignment::Center;
            TextBlock(title, Font::boldSystemFont(11), options)
                .draw(painter, {0, y + 1}, table_->sectionIndexColor, rect.size.width);
            y += line;
        }
    }

    // Jumps on the first touch too, so a plain tap scrolls without any drag.
    void touchesBegan(const TouchSet& touches, const Event&) override
    {
        tracking_ = true;
        displayChanged();
        jump(touches);
    }
    void touchesMoved(const TouchSet& touches, const Event&) override { jump(touches); }
    void touchesEnded(const TouchSet&, const Event&) override { stop(); }
    void touchesCancelled(const TouchSet&, const Event&) override { stop(); }

private:
    // Each title gets at most 15 points, less when they would not all fit: 20 titles in a 200-high
    // bar get 10 each.
    double lineHeight() const
    {
        if (titles_.isEmpty())
            return 0;
        return std::min(15.0, bounds().size.height / titles_.size());
    }
    // Inverts draw's layout. With height 300 and 10 titles, the block starts at 75, and a touch at
    // y = 100 gives floor(25 / 15) = title 1. Touches above or below the block clamp to the first
    // or last title. last_ keeps a finger resting on one title from scrolling again on every move.
    void jump(const TouchSet& touches)
    {
        if (touches.empty() || titles_.isEmpty())
            return;
        const double line = lineHeight();
        const double top = (bounds().size.height - line * titles_.size()) / 2;
        const double y = touches.front()->locationInView(this).y;
        // The 1e-9 floor keeps the division defined when the bar has no height and lineHeight is
        // 0.
        const int index = std::clamp(int(std::floor((y - top) / std::max(1e-9, line))), 0, int(titles_.size()) - 1);
        if (index != last_) {
            last_ = index;
            table_->scrollToSectionIndex(index);
        }
    }
    // Resetting last_ lets the next touch scroll even if it lands on the same title as the last
    // one.
    void stop()
    {
        tracking_ = false;
        last_ = -1;
        displayChanged();
    }

    // Back-pointer to the table that creates and holds this bar in updateIndexBar; used for colors
    // and for scrolling.
    TableView* table_;
    QStringList titles_;
    bool tracking_ = false;
    // -1 means no title has been jumped to during the current touch.
    int last_ = -1;
};

// Plain tables default to 22-point headers and footers on white. Grouped tables default to 10
// points on a light grey.
TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame), style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Plain ? 22 : 10),
      sectionFooterHeight_(style == TableViewStyle::Plain ? 22 : 10)
{
    setBackgroundColor(style == TableViewStyle::Plain ? Color::white() : Color::rgb255(239, 239, 244));
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

// Defers the rebuild to the next layoutSubviews, so several setters in a row cost one
// computeGeometry.
void TableView::setNeedsReload()
{
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    setNeedsReload();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    delegate_ = delegate;
    // The lock is needed to turn the table delegate into a ScrollViewDelegate pointer. A delegate
    // that has already expired gives the scroll view an empty pointer.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    setNeedsReload();
}

void TableView::setRowHeight(double height)
{
    rowHeight_ = saneHeight(height);
    setNeedsReload();
}

void TableView::setSectionHeaderHeight(double height)
{
    sectionHeaderHeight_ = saneHeight(height);
    setNeedsReload();
}

void TableView::setSectionFooterHeight(double height)
{
    sectionFooterHeight_ = saneHeight(height);
    setNeedsReload();
}

// Only on-screen cells are updated here; cells brought in later get the current values from
// configure in tile.
void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    separatorStyle_ = style;
    configureVisibleCells();
}

void TableView::setSeparatorColor(const Color& color)
{
    separatorColor_ = color;
    configureVisibleCells();
}

void TableView::setSeparatorInset(const EdgeInsets& inset)
{
    separatorInset_ = inset;
    configureVisibleCells();
}

void TableView::configure(TableViewCell& cell) const
{
    cell.setSeparator(separatorStyle_, separatorColor_);
    cell.setSeparatorInset(separatorInset_);
}

void TableView::configureVisibleCells()
{
    for (auto& [path, cell] : visible_)
        configure(*cell);
}

// Removes the previous view before storing the new one, and a null view just clears the slot.
// behindAll puts the view at index 0 so it sits behind the cells; tile then inserts cells at index
// 1.
void TableView::replaceSubview(std::shared_ptr<View>& held, std::shared_ptr<View> view, bool behindAll)
{
    if (held)
        held->removeFromSuperview();
    held = std::move(view);
    if (held) {
        if (behindAll)
            insertSubview(held, 0);
        else
            addSubview(held);
    }
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    replaceSubview(tableHeaderView_, std::move(view), false);
}

// The footer sits below all sections, so only the content height changes. A header change moves
// every section, which tile handles.
void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    replaceSubview(tableFooterView_, std::move(view), false);
    updateContentSize();
}

void TableView::setBackgroundView(std::shared_ptr<View> view)
{
    replaceSubview(backgroundView_, std::move(view), true);
}

// Geometry ----------------------------------------------------------------------------

void TableView::computeGeometry()
{
    sections_.clear();
    auto ds = dataSource_.lock();
    const auto d = delegate_.lock();
    using DOp = TableViewDelegate::Op;
    // The optional delegate operations are probed once, so the per-row loop does not repeat the
    // check.
    const bool rowHeights = answering(delegate_, DOp::HeightForRow) != nullptr;
    const bool headerHeights = answering(delegate_, DOp::HeightForHeader) != nullptr;
    const bool footerHeights = answering(delegate_, DOp::HeightForFooter) != nullptr;
    const bool headerViews = answering(delegate_, DOp::ViewForHeader) != nullptr;
    const bool footerViews = answering(delegate_, DOp::ViewForFooter) != nullptr;
    const bool grouped = style_ == TableViewStyle::Grouped;

    int count = 0;
    // A data source that does not answer NumberOfSections gets one section; with no data source
    // there are none.
    if (ds)
        count = answering(ds, TableViewDataSource::Op::NumberOfSections) ? ds->numberOfSectionsInTableView(*this) : 1;
    count = std::max(0, count);
    // sectionsTop_ records the header height the sections were laid out under, so tile can notice
    // a later change.
    double y = tableHeaderView_ ? saneHeight(tableHeaderView_->frame().size.height) : 0;
    sectionsTop_ = y;
    sections_.reserve(size_t(count));
    for (int s = 0; s < count; ++s) {
        Section sec;
        sec.top = y;
        // Uses the delegate's height when it gives one. Otherwise grouped tables, and tables whose
        // delegate supplies header views, get the default height; plain tables without header
        // views get none. Footers follow the same rule.
        sec.header = headerHeights ? saneHeight(d->heightForHeaderInSection(*this, s))
                                   : (grouped || headerViews) ? sectionHeaderHeight_ : 0;
        // Negative row counts are treated as empty sections.
        const int rows = std::max(0, ds->numberOfRowsInSection(*this, s));
        sec.rowTops.resize(size_t(rows) + 1);
        sec.rowTops[0] = 0;
        for (int r = 0; r < rows; ++r) {
            const double h = rowHeights ? saneHeight(d->heightForRowAtIndexPath(*this, {s, r})) : rowHeight_;
            sec.rowTops[size_t(r) + 1] = sec.rowTops[size_t(r)] + h;
        }
        sec.footer = footerHeights ? saneHeight(d->heightForFooterInSection(*this, s))
                                   : (grouped || footerViews) ? sectionFooterHeight_ : 0;
        y = sec.bottom();
        sections_.push_back(std::move(sec));
    }
    sectionsBottom_ = y;
}

// Content height is the bottom of the last section plus the table footer's height, and content
// width follows the bounds.
void TableView::updateContentSize()
{
    const double footer = tableFooterView_ ? saneHeight(tableFooterView_->frame().size.height) : 0;
    setContentSize({bounds().size.width, sectionsBottom_ + footer});
}

// Sections outside the computed range report zero rows instead of failing.
int TableView::numberOfRowsInSection(int section) const
{
    return section >= 0 && section < numberOfSections() ? sections_[size_t(section)].rows() : 0;
}

bool TableView::validPath(IndexPath path) const
{
    return path.section >= 0 && path.section < numberOfSections() && path.row >= 0
        && path.row < sections_[size_t(path.section)].rows();
}

// Out-of-range sections give an empty rect. Section, header, footer and row rects all span the
// full bounds width.
Rect TableView::rectForSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = sections_[size_t(section)];
    return {{0, s.top}, {bounds().size.width, s.bottom() - s.top}};
}

Rect TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = sections_[size_t(section)];
    return {{0, s.top}, {bounds().size.width, s.header}};
}

Rect TableView::rectForFooterInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = sections_[size_t(section)];
    // The footer starts after the header and all of the section's rows.
    return {{0, s.top + s.header + s.rowsHeight()}, {bounds().size.width, s.footer}};
}

// With a section top of 100, a header of 22 and rowTops {0, 44, 88}, row 1 is at y = 100 + 22 + 44
// = 166 and is 44 high.
Rect TableView::rectForRowAtIndexPath(IndexPath path) const
{
    if (!validPath(path))
        return {};
    const Section& s = sections_[size_t(path.section)];
    const double top = s.rowTops[size_t(path.row)];
    return {{0, s.top + s.header + top}, {bounds().size.width, s.rowTops[size_t(path.row) + 1] - top}};
}

// upper_bound finds the first section starting below the point, so the one before it contains the
// point. Points in a header, a footer, above the first section or outside the width give no row.
// Inside a section, with rowTops {0, 44, 88}, an offset of 50 lands upper_bound on index 2, which
// is row 1.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const
{
    if (point.x < 0 || point.x >= bounds().size.width)
        return std::nullopt;
    auto it = std::upper_bound(sections_.begin(), sections_.end(), point.y,
                               [](double y, const Section& s) { return y < s.top; });
    if (it == sections_.begin())
        return std::nullopt;
    --it;
    const double inRows = point.y - it->top - it->header;
    if (inRows < 0 || inRows >= it->rowsHeight())
        return std::nullopt;
    auto r = std::upper_bound(it->rowTops.begin(), it->rowTops.end(), inRows);
    const int row = int(r - it->rowTops.begin()) - 1;
    if (row < 0 || row >= it->rows())
        return std::nullopt;
    return IndexPath{int(it - sections_.begin()), row};
}

// Returns paths in section and row order for every row whose bottom is below the rect's top and
// whose top is above its bottom. Scanning starts at the section containing the top edge and stops
// at the first section starting at or below the bottom edge.
std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) const
{
    std::vector<IndexPath> out;
    const Rect r = rect.standardized();
    const double top = r.minY(), bottom = r.maxY();
    auto it = std::upper_bound(sections_.begin(), sections_.end(), top,
                               [](double y, const Section& s) { return y < s.top; });
    if (it != sections_.begin())
        --it;
    for (; it != sections_.end() && it->top < bottom; ++it) {
        const int section = int(it - sections_.begin());
        const double base = it->top + it->header;
        // First row whose bottom lies below the top of the rectangle.
        auto first = std::upper_bound(it->rowTops.begin() + 1, it->rowTops.end(), top - base);
        // A top above this section's rows gives a negative offset, so first is the second entry
        // and the scan starts at row 0. For an offset of 50 and row bottoms {44, 88}, it starts at
        // row 1.
        for (int row = int(first - it->rowTops.begin()) - 1; row < it->rows(); ++row) {
            const double rowTop = base + it->rowTops[size_t(row)];
            if (rowTop >= bottom)
                break;
            out.push_back({section, row});
        }
    }
    return out;
}

// Cells ---------------------------------------------------------------------------------

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const QString& identifier)
{
    auto it = pool_.find(identifier);
    if (it == pool_.end() || it->second.empty())
        return nullptr;
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath path) const
{
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
}

// Linear scan over the on-screen cells; cells that are off screen or pooled are not found.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    for (const auto& [path, c] : visible_) {
        if (c.get() == &cell)
            return path;
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const
{
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (const auto& [path, cell] : visible_)
        out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    std::vector<IndexPath> out;
    for (const auto& [path, cell] : visible_)
        out.push_back(path);
    return out;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const
{
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) const
{
    auto it = footers_.find(section);
    return it == footers_.end() ? nullptr : it->second;
}

// Takes a cell off screen: forgets its path, clears the highlight if it was on that row, detaches
// it, optionally tells the delegate, and pools it. A cell with an empty reuse identifier is not
// pooled, so it is dropped.
void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell, IndexPath path, bool tellDelegate)
{
    visible_.erase(path);
    if (highlighted_ == path)
        highlighted_.reset();
    cell->removeFromSuperview();
    if (tellDelegate) {
        if (auto d = answering(delegate_, TableViewDelegate::Op::DidEndDisplayingCell))
            d->didEndDisplayingCell(*this, *cell, path);
    }
    if (!cell->reuseIdentifier().isEmpty())
        pool_[cell->reuseIdentifier()].push_back(cell);
}

// Layout ----------------------------------------------------------------------------------

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    if (inLayout_)
        return;
    auto keep = weak_from_this().lock();
    inLayout_ = true;
    if (!loaded_) {
        loaded_ = true;
        computeGeometry();
        updateContentSize();
        updateIndexBar();
    }
    tile();
    inLayout_ = false;
    if (reloadPending_) {
        reloadPending_ = false;
        reloadData();
    }
}

// In plain style the header sticks to the top of the visible area (below the inset) and is pushed
// up as the section's bottom arrives, but never moves above its own position. For a section
// spanning 100 to 400 with a 22-point header: a visible top of 200 gives y = 200, and a visible
// top of 390 gives 378.
Rect TableView::floatingHeaderRect(int section, const Rect& visible) const
{
    Rect r = rectForHeaderInSection(section);
    if (style_ == TableViewStyle::Plain && r.size.height > 0) {
        const Section& s = sections_[size_t(section)];
        const double top = visible.minY() + contentInset().top;
        r.origin.y = std::max(r.origin.y, std::min(top, s.bottom() - r.size.height));
    }
    return r;
}

// Mirrors the header: in plain style the footer sticks to the visible bottom but never rises above
// the end of its section's header.
Rect TableView::floatingFooterRect(int section, const Rect& visible) const
{
    Rect r = rectForFooterInSection(section);
    if (style_ == TableViewStyle::Plain && r.size.height > 0) {
        const Section& s = sections_[size_t(section)];
        const double bottom = visible.maxY() - contentInset().bottom;
        r.origin.y = std::min(r.origin.y, std::max(bottom - r.size.height, s.top + s.header));
    }
    return r;
}

// Each pass reframes the background, follows any change in the table header's height, recycles and
// creates cells for the visible rect, places headers and footers, and puts the index bar on top.
// The headers come after the cells so they float over them.
void TableView::tile()
{
    const Rect visible = bounds();
    const double width = visible.size.width;

    if (backgroundView_)
        backgroundView_->setFrame(visible);
    // A table header whose height changed moves the sections with it.
    const double headerHeight = tableHeaderView_ ? saneHeight(tableHeaderView_->frame().size.height) : 0;
    // The sections are shifted by the difference instead of calling the data source again: a
    // header growing from 50 to 80 moves every section down by 30.
    if (headerHeight != sectionsTop_) {
        const double delta = headerHeight - sectionsTop_;
        for (Section& s : sections_)
            s.top += delta;
        sectionsTop_ += delta;
        sectionsBottom_ += delta;
    }
    updateContentSize();
    if (tableHeaderView_)
        tableHeaderView_->setFrame({{0, 0}, {width, headerHeight}});
    if (tableFooterView_)
        tableFooterView_->setFrame({{0, sectionsBottom_}, {width, tableFooterView_->frame().size.height}});

    // Rows leaving and coming into view.
    std::vector<IndexPath> wanted = indexPathsForRowsInRect(visible);
    std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
    // The iterator moves on before enqueue, because enqueue erases the current entry from
    // visible_.
    for (auto it = visible_.begin(); it != visible_.end();) {
        const IndexPath path = it->first;
        auto cell = it->second;
        ++it;
        if (!wantedSet.count(path))
            enqueue(cell, path);
    }
    auto ds = dataSource_.lock();
    // New cells go just above the background view when the table holds one, and otherwise at the
    // bottom, below headers, footers and the index bar.
    const size_t cellLayer = backgroundView_ && backgroundView_->superview().get() == this ? 1 : 0;
    for (const IndexPath& path : wanted) {
        const Rect rect = rectForRowAtIndexPath(path);
        // Cells already on screen are only moved, and only when their frame differs.
        if (auto it = visible_.find(path); it != visible_.end()) {
            if (!(it->second->frame() == rect))
                it->second->setFrame(rect);
            continue;
        }
        // Without a data source no new cells can be made; cells already on screen above were still
        // moved.
        if (!ds)
            break;
        auto cell = ds->cellForRowAtIndexPath(*this, path);
        if (!cell)
            continue;
        // Placed without animation, so a pooled cell does not animate in from its old spot when
        // tile runs inside an animation block.
        performWithoutAnimation([&] {
            cell->setFrame(rect);
            cell->setAlpha(1);
        });
        configure(*cell);
        cell->setSelected(selected_.count(path) > 0, false);
        insertSubview(cell, cellLayer);
        visible_[path] = cell;
        if (auto d = answering(delegate_, TableViewDelegate::Op::WillDisplayCell))
            d->willDisplayCell(*this, *cell, path);
        // Only cells marked by animateIn during this pass animate. Left starts a full width to the
        // right and slides in; Right starts to the left. Any other animation fades in from alpha
        // 0.
        if (appearing_.count(path) || appearingSections_.count(path.section)) {
            if (appearingAnimation_ == TableViewRowAnimation::Left || appearingAnimation_ == TableViewRowAnimation::Right) {
                const double shift = appearingAnimation_ == TableViewRowAnimation::Left ? width : -width;
                performWithoutAnimation([&] { cell->setFrame(rect.offsetBy(shift, 0)); });
                animate(kRowAnimationDuration, [cell, rect] { cell->setFrame(rect); });
            } else {
                performWithoutAnimation([&] { cell->setAlpha(0); });
                animate(kRowAnimationDuration, [cell] { cell->setAlpha(1); });
            }
        }
    }

    placeSupplementary(headers_, true, visible);
    placeSupplementary(footers_, false, visible);

    if (indexBar_) {
        const EdgeInsets in = contentInset();
        indexBar_->setFrame({{visible.maxX() - kIndexBarWidth, visible.minY() + in.top},
                             {kIndexBarWidth, std::max(0.0, visible.size.height - in.top - in.bottom)}});
        // Brought to the front only when something covers it, since cells and header views are
        // added after it.
        if (subviews().back() != indexBar_)
            bringSubviewToFront(indexBar_.get());
    }
}

// Computes which sections' floating header or footer rects meet the visible area, removes views
// for the others, asks the delegate once per newly visible section, and moves the rest. A null
// answer is stored too, so the delegate is not asked again for that section until it leaves view
// or is dropped.
void TableView::placeSupplementary(std::map<int, std::shared_ptr<View>>& shown, bool header, const Rect& visible)
{
    std::set<int> wanted;
    auto it = std::upper_bound(sections_.begin(), sections_.end(), visible.minY(),
                               [](double y, const Section& s) { return y < s.top; });
    if (it != sections_.begin())
        --it;
    for (; it != sections_.end() && it->top < visible.maxY(); ++it) {
        const int s = int(it - sections_.begin());
        const Rect r = header ? floatingHeaderRect(s, visible) : floatingFooterRect(s, visible);
        if (r.size.height > 0 && r.intersects(visible))
            wanted.insert(s);
    }
    for (auto i = shown.begin(); i != shown.end();) {
        if (!wanted.count(i->first)) {
            if (i->second)
                i->second->removeFromSuperview();
            i = shown.erase(i);
        } else {
            ++i;
        }
    }
    const auto op = header ? TableViewDelegate::Op::ViewForHeader : TableViewDelegate::Op::ViewForFooter;
    for (int s : wanted) {
        const Rect r = header ? floatingHeaderRect(s, visible) : floatingFooterRect(s, visible);
        auto found = shown.find(s);
        if (found == shown.end()) {
            std::shared_ptr<View> view;
            if (auto d = answering(delegate_, op))
                view = header ? d->viewForHeaderInSection(*this, s) : d->viewForFooterInSection(*this, s);
            found = shown.emplace(s, view).first; // null: asked, nothing to show
            if (view) {
                performWithoutAnimation([&] { view->setFrame(r); });
                addSubview(view);
            }
            continue;
        }
        if (found->second && !(found->second->frame() == r))
            found->second->setFrame(r);
    }
}

// Reloading ---------------------------------------------------------------------------------

void TableView::reloadData()
{
    if (inLayout_) {
        reloadPending_ = true;
        setNeedsLayout();
        return;
    }
    auto keep = weak_from_this().lock();
    for (auto it = visible_.begin(); it != visible_.end();) {
        const IndexPath path = it->first;
        auto cell = it->second;
        ++it;
        enqueue(cell, path);
    }
    dropSupplementary([](int) { return true; });
    selected_.clear();
    highlighted_.reset();
    computeGeometry();
    loaded_ = true;
    updateContentSize();
    updateIndexBar();
    setNeedsLayout();
    layoutIfNeeded();
}

void TableView::dropSupplementary(const std::function<bool(int)>& which)
{
    for (auto* shown : {&headers_, &footers_}) {
        for (auto it = shown->begin(); it != shown->end();) {
            if (which(it->first)) {
                if (it->second)
                    it->second->removeFromSuperview();
                it = shown->erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Leaving cells are collected first, because enqueue changes visible_ while the loop would still
// be walking it. Without animation they are pooled at once. With animation they leave visible_
// now, so tile may build a new cell for the same path, but they stay as subviews until their
// animation's completion handler runs.
void TableView::dropCells(const std::function<bool(IndexPath)>& which, TableViewRowAnimation animation)
{
    std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> leaving;
    for (const auto& [path, cell] : visible_) {
        if (which(path))
            leaving.emplace_back(path, cell);
    }
    for (auto& entry : leaving) {
        const auto& path = entry.first;
        auto cell = entry.second;
        if (animation == TableViewRowAnimation::None) {
            enqueue(cell, path);
            continue;
        }
        // Out of the visible set now; back to the pool once it has left.
        visible_.erase(path);
        if (auto d = answering(delegate_, TableViewDelegate::Op::DidEndDisplayingCell))
            d->didEndDisplayingCell(*this, *cell, path);
        const Rect home = cell->frame();
        std::weak_ptr<View> weakSelf = weak_from_this();
        // If the cell is back in the visible set when the animation ends, it is left alone.
        // Otherwise alpha and frame are restored, so the pooled cell looks normal when handed out
        // again. The weak pointer lets the table go away before the animation finishes.
        auto done = [weakSelf, cell, home](bool) {
            auto self = std::static_pointer_cast<TableView>(weakSelf.lock());
            if (self && self->indexPathForCell(*cell))
                return; // handed out again meanwhile
            cell->removeFromSuperview();
            performWithoutAnimation([&] {
                cell->setAlpha(1);
                cell->setFrame(home);
            });
            if (self && !cell->reuseIdentifier().isEmpty())
                self->pool_[cell->reuseIdentifier()].push_back(cell);
        };
        if (animation == TableViewRowAnimation::Left || animation == TableViewRowAnimation::Right) {
            // Left slides the cell out by its own width to the left, and Right to the right; any
            // other animation fades it out.
            const double shift = animation == TableViewRowAnimation::Left ? -home.size.width : home.size.width;
            animate(kRowAnimationDuration, [cell, home, shift] { cell->setFrame(home.offsetBy(shift, 0)); }, done);
        } else {
            animate(kRowAnimationDuration, [cell] { cell->setAlpha(0); }, done);
        }
    }
}

// The appearing sets only exist during this synchronous layout, so tile animates exactly the cells
// it creates for these paths or sections. None leaves the sets empty, so nothing animates.
void TableView::animateIn(const std::set<IndexPath>& paths, const std::set<int>& sections,
                          TableViewRowAnimation animation)
{
    if (animation != TableViewRowAnimation::None) {
        appearing_ = paths;
        appearingSections_ = sections;
        appearingAnimation_ = animation;
    }
    setNeedsLayout();
    layoutIfNeeded();
    appearing_.clear();
    appearingSections_.clear();
    appearingAnimation_ = TableViewRowAnimation::None;
}

// Before the first load, or during layout, this falls back to a full reload. Otherwise only the
// given sections lose their cells, header and footer views and selections. Geometry is still
// rebuilt for all sections, and cells in other sections are just reframed by tile.
void TableView::reloadSections(const std::set<int>& sections, TableViewRowAnimation animation)
{
    if (!loaded_ || inLayout_) {
        reloadData();
        return;
    }
    auto keep = weak_from_this().lock();
    dropCells([&](IndexPath p) { return sections.count(p.section) > 0; }, animation);
    dropSupplementary([&](int s) { return sections.count(s) > 0; });
    for (auto it = selected_.begin(); it != selected_.end();)
        it = sections.count(it->section) ? selected_.erase(it) : std::next(it);
    computeGeometry();
    updateContentSize();
    updateIndexBar();
    animateIn({}, sections, animation);
}

// Same flow as reloadSections for single rows, but header and footer views and the index bar are
// left as they are.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    if (!loaded_ || inLayout_) {
        reloadData();
        return;
    }
    auto keep = weak_from_this().lock();
    const std::set<IndexPath> set(paths.begin(), paths.end());
    dropCells([&](IndexPath p) { return set.count(p) > 0; }, animation);
    for (const IndexPath& p : set)
        selected_.erase(p);
    computeGeometry();
    updateContentSize();
    animateIn(set, {}, animation);
}

// Every path counts, repeats included, whereas deleteRowsAtIndexPaths removes repeats before
// counting.
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    std::map<int, int> change;
    for (const IndexPath& p : paths)
        ++change[p.section];
    reloadChangedSections(change, +1, animation);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    std::map<int, int> change;
    for (const IndexPath& p : std::set<IndexPath>(paths.begin(), paths.end()))
        ++change[p.section];
    reloadChangedSections(change, -1, animation);
}

// Each changed section's new data source count must equal the current count plus or minus the
// number of changes. A section of 5 rows with 2 inserts must now report 7. Any mismatch, a missing
// data source or an unloaded table logs a warning and reloads everything; otherwise the touched
// sections are reloaded.
void TableView::reloadChangedSections(const std::map<int, int>& change, int sign, TableViewRowAnimation animation)
{
    auto ds = dataSource_.lock();
    bool agree = loaded_ && ds != nullptr;
    for (const auto& [section, n] : change) {
        if (!agree || section < 0 || section >= numberOfSections()
            || ds->numberOfRowsInSection(*this, section) != numberOfRowsInSection(section) + sign * n) {
            agree = false;
            break;
        }
    }
    if (!agree) {
        qWarning("ui::TableView: %s rows do not match the data source's counts; reloading everything",
                 sign > 0 ? "inserted" : "deleted");
        reloadData();
        return;
    }
    std::set<int> sections;
    for (const auto& [section, n] : change)
        sections.insert(section);
    reloadSections(sections, animation);
}

// Scrolling -------------------------------------------------------------------------------

void TableView::scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated)
{
    if (path.section < 0 || path.section >= numberOfSections())
        return;
    Rect target;
    if (path.row == IndexPath::kNotFound) {
        target = rectForHeaderInSection(path.section);
        if (position == TableViewScrollPosition::None)
            position = TableViewScrollPosition::Top;
    } else if (validPath(path)) {
        target = rectForRowAtIndexPath(path);
    } else {
        return;
    }
    const Rect b = bounds();
    const EdgeInsets in = contentInset();
    const double seen = b.size.height - in.top - in.bottom;
    double y = b.origin.y;
    switch (position) {
    case TableViewScrollPosition::Top:
        y = target.minY() - in.top;
        break;
    case TableViewScrollPosition::Middle:
        y = target.midY() - in.top - seen / 2;
        break;
    case TableViewScrollPosition::Bottom:
        y = target.maxY() - b.size.height + in.bottom;
        break;
    case TableViewScrollPosition::None:
        if (target.minY() < b.origin.y + in.top)
            y = target.minY() - in.top;
        else if (target.maxY() > b.maxY() - in.bottom)
            y = target.maxY() - b.size.height + in.bottom;
        break;
    }
    const Point offset = clampedOffset({b.origin.x, y});
    if (!(offset == b.origin))
        setContentOffset(offset, animated);
}

// Selection ---------------------------------------------------------------------------------

void TableView::setAllowsSelection(bool allows)
{
    allowsSelection_ = allows;
    if (!allows && highlighted_) {
        setCellSelected(*highlighted_, selected_.count(*highlighted_) > 0, false);
        if (auto cell = cellForRowAtIndexPath(*highlighted_))
            cell->setHighlighted(false, false);
        highlighted_.reset();
    }
}

// Returns the first path in selected_'s order, or none when nothing is selected.
std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (selected_.empty())
        return std::nullopt;
    return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const
{
    return {selected_.begin(), selected_.end()};
}

void TableView::setCellSelected(IndexPath path, bool selected, bool animated)
{
    if (auto cell = cellForRowAtIndexPath(path))
        cell->setSelected(selected, animated);
}

// Programmatic selection makes no delegate calls. Without multiple selection every other row is
// deselected first; a copy is iterated because entries are erased during the loop.
void TableView::selectRowAtIndexPath(IndexPath path, bool animated, TableViewScrollPosition position)
{
    if (!validPath(path))
        return;
    if (!allowsMultipleSelection_) {
        for (const IndexPath& other : std::set<IndexPath>(selected_)) {
            if (other != path) {
                selected_.erase(other);
                setCellSelected(other, false, animated);
            }
        }
    }
    selected_.insert(path);
    setCellSelected(path, true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(path, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool animated)
{
    if (selected_.erase(path))
        setCellSelected(path, false, animated);
}

// The delegate may redirect or cancel the selection through WillSelectRow. In multiple-selection
// mode, tapping a selected row deselects it. Otherwise each other selected row goes through
// WillDeselectRow, which may also redirect or cancel. keep holds the table alive across the
// delegate calls.
void TableView::selectFromTouch(IndexPath path)
{
    auto keep = weak_from_this().lock();
    std::optional<IndexPath> target = path;
    if (auto d = answering(delegate_, TableViewDelegate::Op::WillSelectRow))
        target = d->willSelectRowAtIndexPath(*this, path);
    if (!target || !validPath(*target))
        return;
    auto deselect = [&](IndexPath other) {
        std::optional<IndexPath> which = other;
        if (auto d = answering(delegate_, TableViewDelegate::Op::WillDeselectRow))
            which = d->willDeselectRowAtIndexPath(*this, other);
        if (!which || !selected_.count(*which))
            return;
        selected_.erase(*which);
        setCellSelected(*which, false, false);
        if (auto d = answering(delegate_, TableViewDelegate::Op::DidDeselectRow))
            d->didDeselectRowAtIndexPath(*this, *which);
    };
    if (allowsMultipleSelection_) {
        if (selected_.count(*target)) {
            deselect(*target);
            return;
        }
    } else {
        for (const IndexPath& other : std::set<IndexPath>(selected_)) {
            if (other != *target)
                deselect(other);
        }
    }
    selected_.insert(*target);
    setCellSelected(*target, true, false);
    if (auto d = answering(delegate_, TableViewDelegate::Op::DidSelectRow))
        d->didSelectRowAtIndexPath(*this, *target);
}

// A touch on a header or footer view, or on the index bar, gives no row even when a row lies
// underneath in content coordinates.
std::optional<IndexPath> TableView::rowUnder(const TouchSet& touches) const
{
    if (touches.empty())
        return std::nullopt;
    const auto& touch = touches.front();
    if (auto hit = touch->view()) {
        for (const auto* shown : {&headers_, &footers_}) {
            for (const auto& [s, view] : *shown) {
                if (view && hit->isDescendantOf(view.get()))
                    return std::nullopt; // on a header floating over the rows
            }
        }
        if (indexBar_ && hit->isDescendantOf(indexBar_.get()))
            return std::nullopt;
    }
    return indexPathForRowAtPoint(touch->locationInView(this));
}

// A touch only highlights the row; selection waits for touchesEnded. No highlight is shown while
// scrolling or when selection is off.
void TableView::touchesBegan(const TouchSet& touches, const Event&)
{
    if (!allowsSelection_ || isDragging())
        return;
    highlighted_ = rowUnder(touches);
    if (highlighted_) {
        if (auto cell = cellForRowAtIndexPath(*highlighted_))
            cell->setHighlighted(true, false);
    }
}

namespace {
// (Un)highlights the row's cell, when it is on screen.
auto lightRow(TableView& table)
{
    // Captures the table by reference and is only used during the touch call that creates it.
    return [&table](IndexPath path, bool on) {
        if (auto cell = table.cellForRowAtIndexPath(path))
            cell->setHighlighted(on, false);
    };
}
} // namespace

void TableView::touchesMoved(const TouchSet& touches, const Event&)
{
    // press::moved is given the current highlight, a way to find the row under the finger, and
    // lightRow to change a cell's highlight.
    press::moved(highlighted_, [&] { return rowUnder(touches); }, lightRow(*this));
}

void TableView::touchesEnded(const TouchSet& touches, const Event&)
{
    // Same as touchesMoved, with selectFromTouch as the action for the row under the finger.
    press::ended(highlighted_, [&] { return rowUnder(touches); }, lightRow(*this),
                 [this](IndexPath path) { selectFromTouch(path); });
}

void TableView::touchesCancelled(const TouchSet&, const Event&)
{
    press::cancelled(highlighted_, lightRow(*this));
}

// Index bar ----------------------------------------------------------------------------------

void TableView::updateIndexBar()
{
    indexTitles_.clear();
    if (auto ds = answering(dataSource_, TableViewDataSource::Op::SectionIndexTitles))
        indexTitles_ = ds->sectionIndexTitlesForTableView(*this);
    if (indexTitles_.isEmpty()) {
        if (indexBar_)
            indexBar_->removeFromSuperview();
        indexBar_.reset();
        return;
    }
    if (!indexBar_) {
        indexBar_ = std::make_shared<IndexBar>(this);
        addSubview(indexBar_);
    }
    indexBar_->setTitles(indexTitles_);
    setNeedsLayout();
}

std::shared_ptr<View> TableView::sectionIndexView() const
{
    return indexBar_;
}

// By default title i scrolls to section i, and the data source may map it elsewhere. The section
// header is brought to the top without animation.
void TableView::scrollToSectionIndex(int index)
{
    if (index < 0 || index >= indexTitles_.size())
        return;
    int section = index;
    if (auto ds = answering(dataSource_, TableViewDataSource::Op::SectionForSectionIndexTitle))
        section = ds->sectionForSectionIndexTitle(*this, indexTitles_[index], index);
    // A title pointing past the sections is ignored.
    if (section < 0 || section >= numberOfSections())
        return;
    scrollToRowAtIndexPath({section, IndexPath::kNotFound}, TableViewScrollPosition::Top, false);
}

} // namespace ui
