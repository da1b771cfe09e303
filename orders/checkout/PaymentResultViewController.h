#pragma once

#include "ui/QOVAViewController.h"

#include "platform/views/scroll_view.h"

#include <QString>

#include <functional>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}
class QOVAGoodsInfoData;
class TouchAbleScrollView;

// How a payment ended, from the service's word: opened with "checking" it
// asks "order.getPayResult" up to ten times, one second after each answer;
// opened with "failed" it asks once before it shows the failure, so that
// paying again is offered only for an order the service says is unpaid.
class PaymentResultViewController : public QOVAViewController, public ui::ScrollViewDelegate {
public:
    enum Type { Checking = 0, Paid = 1, PaidByFriend = 2, Failed = 3 };
    static constexpr int kChecks = 10;

    PaymentResultViewController(const QString& orderId, int payResultType);

    void viewDidLoad() override;

    QString orderId;
    // Told once, when the check with the service has ended, with its verdict.
    std::function<void(const QString& orderId, bool paid)> checkEnded;
    int resultType() const { return resultType_; }
    // Checks requested so far.
    int checksSent() const { return checksSent_; }

    void getOrderPayResultWithRetryCount(int count);
    void getOrderPayResultFinishWithResultType(int type);
    void goOnShoppingPressed();
    void viewOrdersPressed();
    void payAgainPressed();
    void naviBarLeftPressed(ui::Button& sender) override;

    // Recommended goods, twenty a page, asked for once the result is known.
    static constexpr int kPageSize = 20;
    void refreshData();
    void loadDataWithPage(int page);
    void getGoodsSuccess(int page, const QList<std::shared_ptr<QOVAGoodsInfoData>>& goods);
    void selectGoodsAtIndex(int index);
    QList<std::shared_ptr<QOVAGoodsInfoData>> recommendedGoods;
    int page = 0;
    bool isLoading = false;
    bool noMoreData = false;
    std::shared_ptr<TouchAbleScrollView> scrollView;
    std::shared_ptr<ui::Label> footerLabel;

    using QOVAViewController::implements;
    bool implements(ui::ScrollViewDelegate::Op op) const override { return op == ui::ScrollViewDelegate::Op::DidScroll; }
    void scrollViewDidScroll(ui::ScrollView& view) override;

    std::shared_ptr<ui::View> resultHeaderView;
    std::shared_ptr<ui::ImageView> pictureView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::View> animationView;
    std::shared_ptr<ui::Button> leftButton, rightButton;

private:
    void buildResultBlock();
    void layoutGoods();
    void animationWithDirection(int direction);

    int resultType_;
    // A failure reported by a payment kit waits for the service's one answer.
    bool confirmingFailure_ = false;
    int checksSent_ = 0;
};
