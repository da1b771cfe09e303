#pragma once

#include "ui/QOVACollectionViewController.h"
#include "ui/QOVASelectGoodsDelegate.h"

#include <QString>

#include <functional>
#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}

// How a payment ended, from the service's word: opened with "checking" it
// asks "order.getPayResult" up to ten times, one second after each answer;
// opened with "failed" it asks once before it shows the failure, so that
// paying again is offered only for an order the service says is unpaid.
// Under the result, a waterfall of goods the service recommends for the
// order, twenty a page, with pull to refresh and load more.
class PaymentResultViewController : public QOVACollectionViewController, public QOVASelectGoodsDelegate {
public:
    enum Type { Checking = 0, Paid = 1, PaidByFriend = 2, Failed = 3 };
    static constexpr int kChecks = 10;
    static constexpr int kPageSize = 20;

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

    // Recommended goods (the holder's list), asked for once the result is known.
    void requestPage(const PagedList::Ask& ask) override;

    // The waterfall: one goods cell in its payment-result layout per goods,
    // as high as the column is wide plus 22.
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;
    using QOVACollectionViewController::implements;
    bool implements(QOVASelectGoodsDelegate::Op op) const override
    {
        return op == QOVASelectGoodsDelegate::Op::SelectGoodsInfo;
    }
    // Opens the goods pager over the recommendations.
    void selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods) override;

    std::shared_ptr<ui::View> resultHeaderView;
    std::shared_ptr<ui::ImageView> pictureView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::View> animationView;
    std::shared_ptr<ui::Button> leftButton, rightButton;

private:
    void buildResultBlock();
    void animationWithDirection(int direction);

    int resultType_;
    // A failure reported by a payment kit waits for the service's one answer.
    bool confirmingFailure_ = false;
    int checksSent_ = 0;
};
