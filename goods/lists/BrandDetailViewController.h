#pragma once

#include "goods/lists/PriceCheapCell.h"
#include "goods/QOVACollectGoodsDelegate.h"
#include "ui/QOVATableViewController.h"

#include <QString>

#include <memory>

class QOVABrandGrouponData;
class QOVAGoodsData;
class QOVAImageView;
namespace ui {
class ImageView;
class Label;
}

// The preview card of a brand group-buy: cover, logo, title, discount,
// free-shipping mark and a strip with the time left and the buyers.
class BrandGrouponView : public ui::View {
public:
    static double getHeight() { return 158; }
    // Keeps the origin; the size is always 300 × 158.
    explicit BrandGrouponView(const ui::Rect& frame);
    void layoutWithData(const std::shared_ptr<QOVABrandGrouponData>& data);

    std::shared_ptr<QOVAImageView> brandCoverImageView;
    std::shared_ptr<QOVAImageView> brandImageView;
    std::shared_ptr<ui::Label> brandNameLabel;
    std::shared_ptr<ui::Label> discountLabel;
    std::shared_ptr<ui::Label> shippingFreeLabel;
    std::shared_ptr<ui::View> rushBuyContentView;
    std::shared_ptr<ui::Label> rushBuyInfoLabel;
};

// One brand group-buy: a header with the brand, its description, the
// discount, the free-shipping mark, the time left and the buyers, the goods
// two to a row, and the next group-buy's preview when one is announced. It
// loads when its view loads and on every pull; there is no paging.
class BrandDetailViewController : public QOVATableViewController,
                                  public QOVAPriceCheapDelegate,
                                  public QOVACollectGoodsDelegate {
public:
    BrandDetailViewController();

    qint64 brandGrouponID = 0;
    // Shown until the group-buy arrives.
    QString navTitle;
    std::shared_ptr<QOVABrandGrouponData> brandGrouponData;
    std::shared_ptr<QOVABrandGrouponData> nextBrandGrouponData;

    void viewDidLoad() override;
    // Sends the one request of the group-buy; a pull's ask is answered with
    // the whole list.
    void requestPage(const PagedList::Ask& ask) override;
    void loadDataSuccessful(const PagedList::Ask& ask, const std::shared_ptr<QOVABrandGrouponData>& data,
                            const std::shared_ptr<QOVABrandGrouponData>& next,
                            const QList<std::shared_ptr<QOVAGoodsData>>& goods);

    // The header's height: 170 and the description's height.
    double headerHeight() const;
    std::shared_ptr<ui::View> grouponHeaderView();
    std::shared_ptr<ui::View> previewView();
    // "距离结束…" with the time left, or "已结束" once the end has passed.
    static QString remainText(int endTime, int soldCount, const QString& separator);

    // Table.
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;

    bool implements(QOVAPriceCheapDelegate::Op) const override { return true; }
    void didSelectCheapGoods(const std::shared_ptr<QOVAGoodsData>& goods) override;
    // Like changes in the detail are not reported back.
    bool implements(QOVACollectGoodsDelegate::Op) const override { return false; }

    using QOVATableViewController::implements;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;
};
