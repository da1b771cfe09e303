#pragma once

#include "platform/views/collection_view_layout.h"
#include "platform/views/scroll_view.h"

#include <functional>
#include <map>
#include <set>

namespace ui {

class CollectionView;
class CollectionViewCell;
class CollectionReusableView;

// Where a collection view's items come from. Items per section and the cells
// are required; without a section count there is one section, and without
// supplementary views none are shown.
class CollectionViewDataSource {
public:
    enum class Op { NumberOfSections, ViewForSupplementaryElement };
    virtual ~CollectionViewDataSource() = default;
    virtual bool implements(Op op) const = 0;

    virtual int numberOfItemsInSection(CollectionView& collectionView, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& collectionView, IndexPath path) = 0;
    virtual int numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView&, const QString&,
                                                                                      IndexPath)
    {
        return nullptr;
    }
};

// What a collection view asks and tells; every operation is optional.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    enum class Op { ShouldSelectItem, DidSelectItem, DidDeselectItem, WillDisplayCell, DidEndDisplayingCell };
    using ScrollViewDelegate::implements;
    virtual bool implements(Op op) const = 0;

    // Default true.
    virtual bool shouldSelectItemAtIndexPath(CollectionView&, IndexPath) { return true; }
    virtual void didSelectItemAtIndexPath(CollectionView&, IndexPath) {}
    virtual void didDeselectItemAtIndexPath(CollectionView&, IndexPath) {}
    virtual void willDisplayCell(CollectionView&, CollectionViewCell&, IndexPath) {}
    virtual void didEndDisplayingCell(CollectionView&, CollectionViewCell&, IndexPath) {}
};

// A view a collection view places and reuses: cells and supplementary views
// (section headers and footers).
class CollectionReusableView : public View {
public:
    using View::View;
    const QString& reuseIdentifier() const { return reuseIdentifier_; }
    // Hook: about to be handed out again (the base does nothing).
    virtual void prepareForReuse() {}
    // Hook: the layout's place for it (the base takes frame, alpha, hidden).
    virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes);

private:
    friend class CollectionView;
    QString reuseIdentifier_;
};

// An item: subviews go into contentView(); a selected background shows
// while selected or highlighted when one is set.
class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);

    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    bool isHighlighted() const { return highlighted_; }
    // Hooks; overrides call the base.
    virtual void setSelected(bool selected);
    virtual void setHighlighted(bool highlighted);
    // The base clears the selection and highlight.
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void updateLook();
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

enum class CollectionViewScrollPosition { None, Top, CenteredVertically, Bottom, Left, CenteredHorizontally, Right };

// Items in sections placed by an exchangeable layout. Cells and
// supplementary views are made from registered classes (or factories) by
// reuse identifier and reused as they leave and enter the view. After
// reloadData() the layout is prepared and the content size set before it
// returns, and the visible cells are placed. A tap selects an item as in a
// table.
class CollectionView : public ScrollView {
public:
    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return layout_; }
    // Animated: the cells in view move to their new places over 0.3 s.
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated);

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    // Making and reusing views ------------------------------------------------------
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>()>;
    void registerCell(const QString& identifier, CellFactory factory);
    void registerSupplementaryView(const QString& kind, const QString& identifier, SupplementaryFactory factory);
    template <class Cell>
    void registerClass(const QString& identifier)
    {
        registerCell(identifier, [] { return std::make_shared<Cell>(); });
    }
    template <class Supplementary>
    void registerClass(const QString& kind, const QString& identifier)
    {
        registerSupplementaryView(kind, identifier, [] { return std::make_shared<Supplementary>(); });
    }
    // A cell put aside under the identifier (after prepareForReuse), else a
    // new one from the registered maker; null (with a warning) when the
    // identifier was never registered.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const QString& identifier,
                                                                               IndexPath path);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(const QString& kind,
                                                                                   const QString& identifier,
                                                                                   IndexPath path);

    // Reloading -------------------------------------------------------------------------
    void reloadData();
    void reloadSections(const std::set<int>& sections);
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths);

    // Queries ---------------------------------------------------------------------------
    int numberOfSections() const { return int(counts_.size()); }
    int numberOfItemsInSection(int section) const;
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(IndexPath path) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(const QString& kind, IndexPath path) const;
    std::optional<IndexPath> indexPathForItemAtPoint(Point point) const;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath path) const;
    void scrollToItemAtIndexPath(IndexPath path, CollectionViewScrollPosition position, bool animated);

    // Selection -------------------------------------------------------------------------
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
    void selectItemAtIndexPath(IndexPath path, bool animated, CollectionViewScrollPosition position);
    void deselectItemAtIndexPath(IndexPath path, bool animated);

    // View hooks.
    void setFrame(const Rect& frame) override;
    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    friend class CollectionViewLayout;
    struct Key {
        CollectionElementCategory category;
        QString kind;
        IndexPath path;
        bool operator<(const Key& o) const
        {
            if (category != o.category)
                return category < o.category;
            if (kind != o.kind)
                return kind < o.kind;
            return path < o.path;
        }
    };

    void prepare();
    void tile();
    void enqueue(const Key& key, const std::shared_ptr<CollectionReusableView>& view);
    void dropElements(const std::function<bool(const Key&)>& which);
    bool validPath(IndexPath path) const;
    std::optional<IndexPath> itemUnder(const TouchSet& touches) const;
    void selectFromTouch(IndexPath path);

    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    std::map<QString, CellFactory> cellFactories_;
    std::map<std::pair<QString, QString>, SupplementaryFactory> supplementaryFactories_;
    std::map<QString, std::vector<std::shared_ptr<CollectionReusableView>>> pool_;
    std::map<Key, std::shared_ptr<CollectionReusableView>> visible_;
    std::vector<int> counts_;
    bool loaded_ = false;
    bool layoutValid_ = false;
    bool inLayout_ = false;
    bool reloadPending_ = false;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    std::set<IndexPath> selected_;
    std::optional<IndexPath> highlighted_;
};

} // namespace ui
