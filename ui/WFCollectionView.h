#pragma once

#include "platform/base/object.h"
#include "platform/views/gesture.h"
#include "platform/views/scroll_view.h"

#include <QString>

#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

class WFCollectionView;

// Posted after every relayout, with the view (its address) as the object.
inline const QString kWFCollectionViewDidRelayoutNotification = QStringLiteral("kWFCollectionViewDidRelayoutNotification");

// The base of every waterfall cell.
class WFCollectionViewCell : public ui::View {
public:
    explicit WFCollectionViewCell(int columnWidth);
    // Called when the cell enters the reuse pool.
    virtual void prepareForReuse() {}
    // Keeps the view, record and index; subclasses fill their subviews too.
    virtual void fillCellWithObject(WFCollectionView& collectionView, const base::ObjectPtr& object, int index);
    // The height a record needs in a column (0 in the base).
    static double rowHeightForObject(const base::ObjectPtr&, double) { return 0; }

    base::ObjectPtr object;
    std::weak_ptr<WFCollectionView> collectionView;
    int index = 0;
    int columnWidth = 0;
};

class WFCollectionViewDataSource {
public:
    virtual ~WFCollectionViewDataSource() = default;
    virtual int numberOfRowsInCollectionView(WFCollectionView& view) = 0;
    // Taken from dequeueReusableViewForClass() when the pool has one.
    virtual std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) = 0;
    virtual double heightForRowAtIndex(WFCollectionView& view, int index) = 0;
};

class WFCollectionViewDelegate {
public:
    enum class Op { DidSelectCell };
    virtual ~WFCollectionViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void didSelectCell(WFCollectionView&, ui::View& /*cell*/, int /*index*/) {}
};

// Marks the tap recognizers the waterfall installs on its cells.
class WFCollectionViewTapGestureRecognizer : public ui::TapGestureRecognizer {
public:
    using TapGestureRecognizer::TapGestureRecognizer;
};

// A vertical list of items of one width and their own heights in columns,
// each item in the column shortest at the moment it is placed. Only the items
// near the visible area exist as views; the others wait in a pool per class.
class WFCollectionView : public ui::ScrollView, public ui::GestureRecognizerDelegate {
public:
    explicit WFCollectionView(const ui::Rect& frame);
    ~WFCollectionView() override;

    const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
    void setHeaderView(std::shared_ptr<ui::View> header);
    const std::shared_ptr<ui::View>& footerView() const { return footerView_; }
    void setFooterView(std::shared_ptr<ui::View> footer) { footerView_ = std::move(footer); }

    double colWidth() const;
    int numCols = 0;
    int numColsLandscape = 0;
    int numColsPortrait = 0;
    std::weak_ptr<WFCollectionViewDelegate> collectionViewDelegate;
    std::weak_ptr<WFCollectionViewDataSource> collectionViewDataSource;
    double listBlank = 8;
    double edgeBlank = 8;
    double topBlank = 8;
    double lastOffset = 0;
    double offsetThreshold = 0;
    double lastWidth = 0;
    int orientation = 0; // 0 portrait, 1 landscape

    void reloadData() { relayoutViews(); }
    void relayoutViews();
    void removeAndAddCellsIfNecessary();
    void layoutSubviews() override;

    std::shared_ptr<ui::View> dequeueReusableViewForClass(std::type_index cellClass);
    template <class Cell>
    std::shared_ptr<Cell> dequeueReusableViewForClass()
    {
        return std::static_pointer_cast<Cell>(dequeueReusableViewForClass(std::type_index(typeid(Cell))));
    }
    void enqueueReusableView(const std::shared_ptr<ui::View>& view);

    ui::Rect rectForIndex(int index) const;
    // The cells placed now, by index.
    const std::map<int, std::shared_ptr<ui::View>>& visibleViews() const { return visibleViews_; }
    // Views in the pool, all classes.
    size_t pooledCount() const;

    void didSelectView(ui::GestureRecognizer& recognizer);
    bool implements(ui::GestureRecognizerDelegate::Op op) const override;
    bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

private:
    int indexForFrame(const ui::Rect& frame) const;
    static int currentOrientation();

    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<ui::View> footerView_;
    std::unordered_map<std::type_index, std::vector<std::shared_ptr<ui::View>>> reuseableViews_;
    std::map<int, std::shared_ptr<ui::View>> visibleViews_;
    std::vector<int> viewKeysToRemove_;
    std::vector<ui::Rect> indexToRectMap_;
};
