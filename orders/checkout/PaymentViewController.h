#pragma once

#include "orders/checkout/CheckoutDelegates.h"
#include "orders/checkout/CheckoutPaying.h"
#include "orders/checkout/PaymentCell.h"
#include "orders/checkout/PaymentTypeView.h"
#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/device/payment_kits.h"
#include "platform/net/http.h"
#include "platform/views/table_view.h"

#include <QVariantMap>

#include <memory>

namespace ui {
class Button;
class Label;
class View;
}
class OrderCouponListData;
class OrderGoodsData;
class QOVAAddressData;
class QOVAOrderData;
class TouchAbleTableView;

// The order confirmation screen: asks the service for a preview of the order
// (new goods lines or an existing order), shows address, shops, platform
// coupon and payment kinds, sends a new preview on every change, and pays
// with the chosen kind.
class PaymentViewController : public QOVAViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public PaymentTypeDelegate,
                              public PaymentCellDelegate,
                              public device::BankCardPaymentDelegate {
public:
    static constexpr int kPageId = 14;
    // The payment kinds.
    enum Kind { WebPage = 1, BankCard = 2, MessagingApp = 4, Wallet = 8, PayForMe = 64 };
    static inline const QString kLastPaymentTypeKey = QStringLiteral("lastPaymentType");
    static inline const QString kWalletReturnScheme = QStringLiteral("ridarovuvo");

    PaymentViewController();
    ~PaymentViewController() override;

    void setGoodsArray(const QList<std::shared_ptr<OrderGoodsData>>& goods) { goodsArray = goods; }
    void setOrderId(const QString& id)
    {
        orderId = id;
        paying.adoptOrderId(id);
    }

    std::weak_ptr<OrderStateChangeDelegate> delegate;
    std::weak_ptr<CartRefreshDelegate> cartDelegate;
    QString orderId;
    QList<std::shared_ptr<OrderGoodsData>> goodsArray;
    std::shared_ptr<QOVAOrderData> orderData;

    void viewDidLoad() override;
    // Back from another screen (the web payment page, the result screen,
    // pay for me): a payment that was out is over as far as this screen
    // goes, and an order id pay for me placed is kept.
    void viewDidAppear(bool animated) override;

    // Previews ----------------------------------------------------------------------
    void getPaymentInfo();
    bool isPreviewRunning() const { return runningPreviews_ > 0; }
    // Leaves for the order's detail once this screen has finished appearing.
    void orderStateChanged();
    void displayPrice(float price, float originalPrice);
    void changeAddress();
    void didSelectAddressData(const std::shared_ptr<QOVAAddressData>& address);
    void selectOrderCoupon();
    void chooseCouponWithCouponListData(const std::shared_ptr<OrderCouponListData>& list) override;
    void selectCouponDoneWithCouponChanged(bool changed);
    void paymentTypeDidChanged() override;
    void selectGoodsWithGoodsId(qint64 goodsId) override;
    void messageDidChange(int groupIndex, const QString& text) override;
    void messageDidBeginEditing(int groupIndex, ui::View& field) override;

    // Paying ------------------------------------------------------------------------
    void payMoney();
    void payMoneySuccess();
    void payMoneyFailed();
    void receiveAliPayResult(const QString& resultText);
    void bankCardPaymentResult(const QString& result) override;
    // The order being paid and how far its payment has come.
    CheckoutPaying paying;
    // The id previews and payments are about: the record's, else the one
    // the payment keeps.
    QString currentOrderId() const;
    // The kind chooser of section 4, made once from the first record that
    // shows it; null before.
    std::shared_ptr<PaymentTypeView> paymentView;
    std::shared_ptr<ui::View> paymentTypeContainer();

    // Views.
    std::shared_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<ui::View> bottomView;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> originPriceLabel;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::Button> payButton;
    std::shared_ptr<ui::View> harvestingView;
    std::shared_ptr<ui::View> goodsCountView;
    std::shared_ptr<ui::View> benefitView;
    std::shared_ptr<ui::View> paymentTypeView;

    // Table.
    // A touch on the list ends editing.
    void touchesBegan(ui::ScrollView& scroll, const ui::TouchSet& touches, const ui::Event& event) override;
    using QOVAViewController::touchesBegan;
    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView&) override { return 5; }
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    using ui::TableViewDataSource::cellForRowAtIndexPath;

private:
    std::shared_ptr<ui::View> headerForSection(int section);
    std::shared_ptr<ui::View> makeAddressHeader();
    std::shared_ptr<ui::View> makeGoodsCountHeader();
    std::shared_ptr<ui::View> makeBenefitHeader();
    void previewArrived(int number, const std::shared_ptr<QOVAOrderData>& order, const std::optional<net::Error>& error);
    void updatePayButton();
    void sendOrderPay(int kind, bool freeOrder);
    void payReplyArrived(int kind, bool freeOrder, const QString& newOrderId, const QString& payInfo,
                         const QVariantMap& weixinPayInfo, const QString& payUrl, const std::optional<net::Error>& error);
    void endPayment(bool success);
    void paymentChecked(const QString& checkedOrderId, bool paid);
    // The chooser and the pay button follow the paying state.
    void showPayingState();
    bool isTopScreen() const;
    void scrollToBottom();

    int previewNumber_ = 0;
    int runningPreviews_ = 0;
    base::ScopedObserver paymentSuccessObserver_;
    base::ScopedObserver paymentFailedObserver_;
};
