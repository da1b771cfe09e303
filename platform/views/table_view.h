#pragma once

#include "platform/views/index_path.h"
#include "platform/views/scroll_view.h"
#include "platform/views/table_view_cell.h"

#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

// Where a table's rows come from. Rows per section and the cells are
// required; the rest is optional (see delegate.h): without a section count
// there is one section, without index titles no index bar.
class TableViewDataSource {
public:
    enum class Op { NumberOfSections, SectionIndexTitles, SectionForSectionIndexTitle };
    virtual ~TableViewDataSource() = default;
    virtual bool implements(Op op) const = 0;

    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // Null draws nothing in the row.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, IndexPath indexPath) = 0;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    // The titles of the index bar along the right edge.
    virtual QStringList sectionIndexTitlesForTableView(TableView&) { return {}; }
    // The section an index title jumps to. Default: the title's position.
    virtual int sectionForSectionIndexTitle(TableView&, const QString& /*title*/, int index) { return index; }
};

// What a table asks and tells; every operation is optional. Without them:
// rows are rowHeight high; a section header is sectionHeaderHeight high when
// the delegate gives header views (in the grouped style always), else 0 (the
// same for footers); rows are selected as tapped.
class TableViewDelegate : public ScrollViewDelegate {
public:
    enum class Op {
        HeightForRow,
        HeightForHeader,
        HeightForFooter,
        ViewForHeader,
        ViewForFooter,
        WillDisplayCell,
        DidEndDisplayingCell,
        WillSelectRow,
        DidSelectRow,
        WillDeselectRow,
        DidDeselectRow,
    };
    using ScrollViewDelegate::implements;
    virtual bool implements(Op op) const = 0;

    virtual double heightForRowAtIndexPath(TableView&, IndexPath) { return 44; }
    virtual double heightForHeaderInSection(TableView&, int) { return 0; }
    virtual double heightForFooterInSection(TableView&, int) { return 0; }
    // Asked when the header comes into view (again after it left); null
    // leaves the space empty.
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int) { return nullptr; }
    // The cell is placed and about to show.
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
    virtual void didEndDisplayingCell(TableView&, TableViewCell&, IndexPath) {}
    // Another row to select instead, or none to refuse the selection.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, IndexPath path) { return path; }
    virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView&, IndexPath path) { return path; }
    virtual void didDeselectRowAtIndexPath(TableView&, IndexPath) {}
};

// Rows in sections, one under the other, with section headers and footers
// and a header and footer view for the whole table.
//
// The table asks for the counts and every row's height when it reloads, so
// its content size and every row's rectangle are known at once after
// reloadData() (which also places the visible cells before it returns).
// Cells are asked for as rows come into view and put aside by their reuse
// identifier when they leave it. In the plain style a section's header stays
// at the top while its section passes under it.
//
// Selection: a touch highlights the row under it; lifting it there selects
// the row (asking the delegate), and the previously selected row is
// deselected. Selecting or deselecting from code tells the cells but not the
// delegate. A reload forgets the selection.
class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);

    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    const Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& color);
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& inset);

    // Above the first section and below the last, as wide as the table.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Behind everything, the size of the table's visible area.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // Reloading -----------------------------------------------------------------
    void reloadData();
    // New cells (and headers) for these sections or rows; the others keep
    // theirs. Any animation other than None brings the new ones in (fading,
    // or sliding for Left and Right) over 0.3 s while the old ones leave.
    void reloadSections(const std::set<int>& sections, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    // The data source has already changed; the counts must agree (else the
    // table reloads all and warns). Affected sections come in anew.
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);

    // Cells ---------------------------------------------------------------------
    // A cell put aside under the identifier (after prepareForReuse), or null.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const QString& identifier);
    // The cell showing a row; null when the row is not in view.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath path) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    // The header or footer view showing now (null when not in view).
    std::shared_ptr<View> headerViewForSection(int section) const;
    std::shared_ptr<View> footerViewForSection(int section) const;

    // Geometry (content coordinates) ------------------------------------------------
    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRowsInSection(int section) const;
    Rect rectForSection(int section) const;
    Rect rectForHeaderInSection(int section) const; // where it lies, not where it floats
    Rect rectForFooterInSection(int section) const;
    Rect rectForRowAtIndexPath(IndexPath path) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect) const;
    // A row of kNotFound scrolls to the top of the section.
    void scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated);

    // Selection ---------------------------------------------------------------------
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows);
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    void selectRowAtIndexPath(IndexPath path, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(IndexPath path, bool animated);

    // Index bar -------------------------------------------------------------------------
    Color sectionIndexColor = Color::rgb255(0, 122, 255);
    Color sectionIndexBackgroundColor;
    Color sectionIndexTrackingBackgroundColor;
    // Jumps to the section of an index title (as a touch on the bar does).
    void scrollToSectionIndex(int index);
    std::shared_ptr<View> sectionIndexView() const;

    // View hooks.
    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    struct Section {
        double top = 0;
        double header = 0;
        double footer = 0;
        std::vector<double> rowTops; // one more than rows: the last is the rows' height
        int rows() const { return int(rowTops.size()) - 1; }
        double rowsHeight() const { return rowTops.back(); }
        double bottom() const { return top + header + rowsHeight() + footer; }
    };
    class IndexBar;

    void computeGeometry();
    void updateContentSize();
    void tile();
    void placeSupplementary(std::map<int, std::shared_ptr<View>>& shown, bool header, const Rect& visible);
    Rect floatingHeaderRect(int section, const Rect& visible) const;
    Rect floatingFooterRect(int section, const Rect& visible) const;
    void enqueue(const std::shared_ptr<TableViewCell>& cell, IndexPath path, bool tellDelegate = true);
    void dropCells(const std::function<bool(IndexPath)>& which, TableViewRowAnimation animation);
    void dropSupplementary(const std::function<bool(int)>& which);
    void animateIn(const std::set<IndexPath>& paths, const std::set<int>& sections, TableViewRowAnimation animation);
    bool validPath(IndexPath path) const;
    void selectFromTouch(IndexPath path);
    void setCellSelected(IndexPath path, bool selected, bool animated);
    void updateIndexBar();
    // The rows are counted and measured again at the next layout.
    void setNeedsReload();
    // After rows were inserted (`sign` +1) or deleted (-1), `change` counting
    // them by section: reloads those sections, or everything when the data
    // source's counts do not agree with the change.
    void reloadChangedSections(const std::map<int, int>& change, int sign, TableViewRowAnimation animation);
    // The separator settings on a cell, and on every cell in view.
    void configure(TableViewCell& cell) const;
    void configureVisibleCells();
    // Puts `view` in `held` and among the subviews (behind all of them or in
    // front), the view held before leaving.
    void replaceSubview(std::shared_ptr<View>& held, std::shared_ptr<View> view, bool behindAll);
    std::optional<IndexPath> rowUnder(const TouchSet& touches) const;

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = 44;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::rgb255(200, 199, 204);
    EdgeInsets separatorInset_{0, 15, 0, 0};
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;

    std::vector<Section> sections_;
    double sectionsTop_ = 0;
    double sectionsBottom_ = 0;
    bool loaded_ = false;
    bool inLayout_ = false;
    bool reloadPending_ = false;
    std::set<IndexPath> appearing_; // rows and sections to animate in when placed
    std::set<int> appearingSections_;
    TableViewRowAnimation appearingAnimation_ = TableViewRowAnimation::None;

    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<int, std::shared_ptr<View>> headers_;
    std::map<int, std::shared_ptr<View>> footers_;
    std::map<QString, std::vector<std::shared_ptr<TableViewCell>>> pool_;

    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    std::set<IndexPath> selected_;
    std::optional<IndexPath> highlighted_;

    std::shared_ptr<IndexBar> indexBar_;
    QStringList indexTitles_;
};

} // namespace ui
