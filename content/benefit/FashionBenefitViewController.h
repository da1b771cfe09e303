#pragma once

#include "ui/PagedList.h"
#include "ui/QOVASelectGoodsDelegate.h"
#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"

#include <QVariantMap>

#include <memory>

namespace ui {
class View;
} // namespace ui
class NaviBarView;
class QOVACouponsData;
class QOVAMediaBenefitData;
class TouchAbleTableView;

// A benefit theme: picture, text, publisher, coupon strip, then the goods in
// named groups, one row each, 20 a page, the next page asked near the end.
// The first page brings the theme record, which keeps the paging state shown
// to its readers; a failed page is not told, and the next scroll asks it again.
class FashionBenefitViewController : public QOVAViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public QOVASelectGoodsDelegate {
public:
    enum HeaderSection { PictureHeader, TextHeader, PublisherHeader, CouponHeader, kHeaderSections };
    static constexpr int kPageSize = 20;
    static constexpr double kLoadMoreDistance = 20;

    FashionBenefitViewController();
    ~FashionBenefitViewController() override;

    void setMediaId(qint64 mediaId) { mediaId_ = mediaId; }
    qint64 mediaId() const { return mediaId_; }

    // Sends the request of one page; the reply goes back to paging_.
    void requestPage(const PagedList::Ask& ask);
    // The page after the record's, unless one is loading or none is left.
    void loadNextPage();
    void stopLoading();
    void share();
    void didSelectCouponWithCouponData(const std::shared_ptr<QOVACouponsData>& coupon);

    // The header view of a section below 4, or of a group title; built on
    // first request, null when the section shows nothing.
    std::shared_ptr<ui::View> headerView(int section);

    std::shared_ptr<QOVAMediaBenefitData> mediaData;
    std::weak_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<NaviBarView> naviBarView;
    std::shared_ptr<ui::View> briefImageHeader;
    std::shared_ptr<ui::View> briefContentHeader;
    std::shared_ptr<ui::View> recommendUserHeader;
    std::shared_ptr<ui::View> couponsHeader;

    // Screen.
    void viewDidLoad() override;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;

    // Table.
    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // Rows.
    bool implements(QOVASelectGoodsDelegate::Op op) const override { return op == QOVASelectGoodsDelegate::Op::SelectGoods; }
    void selectGoodsWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods) override;

private:
    std::shared_ptr<ui::View> buildPictureHeader();
    std::shared_ptr<ui::View> buildTextHeader();
    std::shared_ptr<ui::View> buildPublisherHeader();
    std::shared_ptr<ui::View> buildCouponHeader();
    std::shared_ptr<ui::View> buildGroupTitle(const QString& name);
    void dropHeaders();
    void takeTheme(const PagedList::Ask& ask, const std::shared_ptr<QOVAMediaBenefitData>& media);
    void takeGoodsPage(const PagedList::Ask& ask, const std::shared_ptr<QOVAMediaBenefitData>& asked,
                       const QVariantMap& goodsPage, bool failed);

    qint64 mediaId_ = 0;
    PagedList paging_{{.pageSize = kPageSize}};
};
