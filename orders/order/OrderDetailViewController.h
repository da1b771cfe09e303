#pragma once

#include "orders/checkout/CheckoutDelegates.h"
#include "orders/checkout/PaymentCell.h"
#include "ui/QOVAViewController.h"

#include "platform/views/alert_view.h"
#include "platform/views/table_view.h"

#include <array>
#include <memory>

namespace ui {
class Button;
class ImageView;
}
class OrderGoodsData;
class QOVAOrderData;
class TouchAbleTableView;

// One order in full, as fifteen sections built from the order record, with
// the actions its state allows: remind shipping, confirm receipt, review,
// follow-up review, the refund page, the seller's chat, the shipment steps,
// a complaint and the support phone.
class OrderDetailViewController : public QOVAViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public OrderStateChangeDelegate,
                                  public ui::AlertViewDelegate,
                                  public PaymentGoodsViewDelegate {
public:
    static constexpr int kPageId = 14;
    static constexpr int kSections = 15;
    // Section numbers.
    enum Section {
        OrderInfo = 0, ConnectShopKeeper, Harvesting, LogisticsInfo, LogisticsSteps, LogisticsSource, GoodsCount,
        ShopInfo, Goods, GroupBenefit, Message, Benefit, ChangeLog, ServiceTip, FeedBack
    };

    explicit OrderDetailViewController(const QString& orderId = QString());
    ~OrderDetailViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void getOrderInfo();
    // "qova://orderview?orderId=<this order>": the order is loaded again
    // when the screen shows.
    bool showAgainForLink(const QUrl& link) override;

    QString orderId;
    std::weak_ptr<OrderStateChangeDelegate> delegate;
    bool isShowShippingInfo = false;
    bool isShippingExtend = false;
    bool remindeInThisPage = false;
    std::shared_ptr<QOVAOrderData> orderData;
    QList<std::shared_ptr<OrderGoodsData>> goodsArray;
    std::shared_ptr<TouchAbleTableView> tableView;
    std::weak_ptr<ui::ImageView> arrowImageView;
    std::weak_ptr<ui::Button> actionButton;
    std::shared_ptr<ui::AlertView> receiptAlert;

    // The header of a section (built on first request and kept until the
    // next load); null when the section has none.
    std::shared_ptr<ui::View> headerForSection(int section);

    // Actions.
    void actionPressed();
    void alterDeliver();
    void confirmReceipt();
    void enSureReceiveGoodsWithOrderID(const QString& orderId);
    // The refund page (the refund row, and a goods row's refund state).
    void refund() override;
    void connectShopKeeper();
    void externLogistics();
    void feedBack();
    void callSupportPhone();

    // Reports from the review screens opened here.
    bool implements(OrderStateChangeDelegate::Op op) const override;
    void commentOrderDone() override;
    void appendCommentDone() override;
    void enSureReceiveGoodsDone() override;

    bool implements(ui::AlertViewDelegate::Op op) const override;
    void clickedButtonAtIndex(ui::AlertView& alert, int index) override;

    // Table.
    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView&) override { return kSections; }
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    using ui::TableViewDataSource::cellForRowAtIndexPath;

private:
    // The first appearance with the shipping asked for, once the order is
    // there: the logistics block scrolls to the top.
    void scrollToShippingOnce();
    std::shared_ptr<ui::View> buildSection(int section);
    std::shared_ptr<ui::View> buildOrderInfo();
    std::shared_ptr<ui::View> buildHarvesting();
    std::shared_ptr<ui::View> buildLogisticsInfo();
    std::shared_ptr<ui::View> buildLogisticsSource();
    std::shared_ptr<ui::View> buildShopInfo();
    std::shared_ptr<ui::View> buildMessage();
    std::shared_ptr<ui::View> buildBenefit();
    std::shared_ptr<ui::View> buildChangeLog();
    std::shared_ptr<ui::View> buildFeedBack();
    std::array<std::shared_ptr<ui::View>, kSections> sectionViews_;
    std::array<bool, kSections> built_{};
    bool appeared_ = false;
    bool reloadWhenShownAgain_ = false; // the refund page was opened over it
    // "order.remindShipping" is on its way: the button takes no press.
    bool reminding_ = false;
};
