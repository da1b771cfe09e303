#pragma once

#include "orders/review/CommentGoodsCell.h"
#include "orders/checkout/CheckoutDelegates.h"
#include "ui/PeopleRowCounts.h"
#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"

#include <memory>
#include <optional>

class OrderGoodsData;
class QOVAGoodsOwnerInfo;
class QOVAReviewLevelView;
class TouchAbleTableView;

// Reviews every goods line of a received order (state 8) at once: a rating,
// a text and up to four pictures per line, and one star score for the
// seller's service. Any other state shows the lines read-only.
class CommentGoodsViewController : public QOVAViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public CommentGoodsCellDelegate {
public:
    static constexpr int kEditableState = 8;

    explicit CommentGoodsViewController(const QString& orderId = QString());
    ~CommentGoodsViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void getCommentGoods();
    // Checks the lines in order and sends the reviews.
    void submission();
    bool isSubmitting() const { return submitting_; }
    // The service block under the rows (built anew for each request).
    std::shared_ptr<ui::View> makeServiceView();

    QString orderId;
    std::weak_ptr<OrderStateChangeDelegate> delegate;
    std::optional<QList<std::shared_ptr<OrderGoodsData>>> goodsArray;
    int orderState = 0;
    std::shared_ptr<QOVAGoodsOwnerInfo> ownerInfoData;
    std::shared_ptr<QOVAReviewLevelView> reviewLevelView;
    std::shared_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<ui::Button> submitButton;

    // Rows.
    void scrollRectToVisitable(ui::View& view) override;
    void cellDidEndEditing() override;

    // Table.
    using QOVAViewController::implements;
    using QOVAViewController::touchesBegan;
    bool implements(CommentGoodsCellDelegate::Op op) const override;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    using ui::TableViewDataSource::cellForRowAtIndexPath;
    void touchesBegan(ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event) override;

private:
    bool showsServiceBlock() const;
    bool submitting_ = false;
    // The seller's 粉丝 and 收到喜欢 follow each follow and like the service
    // took that moved them: the seller is asked again and the service block
    // shows the newest answer.
    PeopleRowCounts ownerCounts_;
};
