#pragma once

#include "ui/QOVATableViewController.h"

#include <QList>

#include <functional>
#include <memory>

class SuitAddGoodsCell;
class SuitAddGoodsData;
namespace ui {
class View;
}

// The goods the signed-in user bought in the app ("user.getBuyRecordGoods",
// 20 a page), to tick up to 6 of them as the goods in an outfit photo.
// "确认" hands the chosen ids to `didSelectGoodsIdsArray` and pops; back
// pops and tells nothing. The tick count is this screen's own, seeded with
// the ids the opener passed.
class SuitAddGoodsViewController : public QOVATableViewController {
public:
    static constexpr int kPageSize = 20;
    static constexpr int kMaxGoods = 6;
    static inline const QString kEmptyText = QStringLiteral("您暂无购买记录哦~");
    static inline const QString kEmptyRow = QStringLiteral("NoneMyDressImpressListCell");

    using DidSelectGoodsIds = std::function<void(const QList<qint64>& goodsIds)>;

    SuitAddGoodsViewController();
    ~SuitAddGoodsViewController() override;

    // Set before the view loads: the ids chosen before (ticked as their
    // pages arrive, counted at once) and who gets the confirmed ids.
    void setSelectedIdsArray(const QList<qint64>& ids);
    const QList<qint64>& selectedIdsArray() const { return selectedIds_; }
    void setDelegate(DidSelectGoodsIds didSelect) { didSelect_ = std::move(didSelect); }
    int currentTotalSelectedCount() const { return selectedCount_; }

    // What "确认" hands back: the passed ids whose goods are not loaded (the
    // user could not untick them), then the loaded goods that are ticked, in
    // list order.
    static QList<qint64> confirmedIds(const QList<qint64>& passed, const QList<std::shared_ptr<SuitAddGoodsData>>& loaded);

    QList<std::shared_ptr<SuitAddGoodsData>> goods() const;

    void viewDidLoad() override;
    void requestPage(const PagedList::Ask& ask) override;
    void confirmPressed();
    void addGoods(SuitAddGoodsCell& cell);
    void naviBarLeftPressed(ui::Button& sender) override;

    std::weak_ptr<ui::View> bottomView;

    // Table.
    using QOVATableViewController::cellForRowAtIndexPath;
    using QOVATableViewController::implements;
    bool implements(ui::TableViewDelegate::Op op) const override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    // The list has no pull to refresh; the next page loads near the end.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool) override {}

private:
    QList<qint64> selectedIds_;
    DidSelectGoodsIds didSelect_;
    int selectedCount_ = 0;
};
