#pragma once

#include "platform/views/delegate.h"
#include "platform/views/geometry.h"
#include "platform/views/index_path.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class CollectionView;

// The kinds of supplementary views the layouts here place.
inline const QString kCollectionElementKindSectionHeader = QStringLiteral("CollectionElementKindSectionHeader");
inline const QString kCollectionElementKindSectionFooter = QStringLiteral("CollectionElementKindSectionFooter");

enum class CollectionElementCategory { Cell, SupplementaryView };

// Where one element (a cell or a supplementary view) goes.
struct CollectionViewLayoutAttributes {
    CollectionElementCategory category = CollectionElementCategory::Cell;
    QString kind; // supplementary views only
    IndexPath indexPath;
    Rect frame;
    double alpha = 1;
    bool hidden = false;
    int zIndex = 0;
};

// Decides where a collection view's elements go. A collection view owns its
// layout; the layout refers back to the view it serves (collectionView(),
// null when it serves none). prepareLayout() runs after every reload and
// invalidation, before the others are asked; the layouts here work out
// every element's place there and answer from what they kept.
class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout();

    CollectionView* collectionView() const { return collectionView_; }

    virtual void prepareLayout() {}
    virtual Size collectionViewContentSize() const = 0;
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath path) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const QString& kind, IndexPath path) const;
    // Whether new bounds need a new layout; default: when the width changes.
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const;
    // Asks for prepareLayout() before the next layout pass.
    void invalidateLayout();

private:
    friend class CollectionView;
    CollectionView* collectionView_ = nullptr;
};

// The base of the layouts here: prepareLayout() places every element of
// every section (clearPlaces() first) and the questions are answered from
// the places kept.
class PlacedSectionsLayout : public CollectionViewLayout {
public:
    Size collectionViewContentSize() const override { return contentSize_; }
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath path) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const QString& kind, IndexPath path) const override;

protected:
    void clearPlaces();

    // Per section: its items, its header and its footer (none where their
    // height is 0).
    std::vector<std::vector<CollectionViewLayoutAttributes>> items_;
    std::vector<std::optional<CollectionViewLayoutAttributes>> headers_;
    std::vector<std::optional<CollectionViewLayoutAttributes>> footers_;
    Size contentSize_;
};

// Flow layout -----------------------------------------------------------------------

class CollectionViewFlowLayout;

// Per-section and per-item answers for a flow layout; all optional (the
// layout's own values apply without them).
class CollectionViewFlowLayoutDelegate {
public:
    enum class Op {
        SizeForItem,
        InsetForSection,
        MinimumLineSpacingForSection,
        MinimumInteritemSpacingForSection,
        ReferenceSizeForHeader,
        ReferenceSizeForFooter,
    };
    virtual ~CollectionViewFlowLayoutDelegate() = default;
    virtual bool implements(Op op) const = 0;

    virtual Size sizeForItemAtIndexPath(CollectionView&, CollectionViewFlowLayout&, IndexPath) { return {50, 50}; }
    virtual EdgeInsets insetForSectionAtIndex(CollectionView&, CollectionViewFlowLayout&, int) { return {}; }
    virtual double minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewFlowLayout&, int) { return 10; }
    virtual double minimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewFlowLayout&, int) { return 10; }
    virtual Size referenceSizeForHeaderInSection(CollectionView&, CollectionViewFlowLayout&, int) { return {}; }
    virtual Size referenceSizeForFooterInSection(CollectionView&, CollectionViewFlowLayout&, int) { return {}; }
};

// A grid that scrolls vertically: each section's header, then its items in
// lines from left to right (a line ends where the next item would not fit),
// then its footer. Items of a line are centred on the line's middle; the
// room left on a line that is not the section's last is shared out between
// its items.
class CollectionViewFlowLayout : public PlacedSectionsLayout {
public:
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    Size headerReferenceSize; // only the height counts
    Size footerReferenceSize;

    std::shared_ptr<CollectionViewFlowLayoutDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewFlowLayoutDelegate> delegate) { delegate_ = std::move(delegate); }

    void prepareLayout() override;

private:
    std::weak_ptr<CollectionViewFlowLayoutDelegate> delegate_;
};

// Balanced columns (waterfall) ------------------------------------------------------------

class BalancedColumnLayout;

// What a balanced-column layout asks. An item's size is scaled to the
// column width (its height keeps the proportion); without it items are
// square. The rest is optional and falls back to the layout's values.
class BalancedColumnLayoutDelegate {
public:
    enum class Op {
        SizeForItem,
        ColumnCountForSection,
        InsetForSection,
        MinimumColumnSpacingForSection,
        MinimumInteritemSpacingForSection,
        HeightForHeader,
        HeightForFooter,
    };
    virtual ~BalancedColumnLayoutDelegate() = default;
    virtual bool implements(Op op) const = 0;

    virtual Size sizeForItemAtIndexPath(CollectionView&, BalancedColumnLayout&, IndexPath) { return {1, 1}; }
    virtual int columnCountForSection(CollectionView&, BalancedColumnLayout&, int) { return 2; }
    virtual EdgeInsets insetForSectionAtIndex(CollectionView&, BalancedColumnLayout&, int) { return {}; }
    virtual double minimumColumnSpacingForSectionAtIndex(CollectionView&, BalancedColumnLayout&, int) { return 10; }
    virtual double minimumInteritemSpacingForSectionAtIndex(CollectionView&, BalancedColumnLayout&, int) { return 10; }
    virtual double heightForHeaderInSection(CollectionView&, BalancedColumnLayout&, int) { return 0; }
    virtual double heightForFooterInSection(CollectionView&, BalancedColumnLayout&, int) { return 0; }
};

// Items in columns of equal width, each item going under the column that is
// shortest so far (the leftmost of equally short ones), so the columns stay
// balanced. Per section: the header across the whole width, the columns
// below the section's top inset, and the footer under the tallest column.
// Column width = (width − left − right inset − (columns − 1) × column
// spacing) / columns; items in a column are minimumInteritemSpacing apart.
class BalancedColumnLayout : public PlacedSectionsLayout {
public:
    int columnCount = 2;
    double minimumColumnSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    double headerHeight = 0;
    double footerHeight = 0;

    std::shared_ptr<BalancedColumnLayoutDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BalancedColumnLayoutDelegate> delegate) { delegate_ = std::move(delegate); }

    // The width of a column in a section (after prepareLayout).
    double columnWidthForSection(int section) const;
    // Which column an item went to.
    int columnOfItem(IndexPath path) const;

    void prepareLayout() override;

private:
    std::weak_ptr<BalancedColumnLayoutDelegate> delegate_;
    std::vector<std::vector<int>> columns_;
    std::vector<double> columnWidths_;
};

} // namespace ui
