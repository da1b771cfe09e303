#pragma once

#include "ui/QOVAViewController.h"

#include <QString>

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
class PaymentResultViewController : public QOVAViewController {
public:
    enum Type { Checking = 0, Paid = 1, PaidByFriend = 2, Failed = 3 };
    static constexpr int kChecks = 10;

    PaymentResultViewController(const QString& orderId, int payResultType);

    void viewDidLoad() override;

    QString orderId;
    int resultType() const { return resultType_; }
    // Checks requested so far.
    int checksSent() const { return checksSent_; }

    void getOrderPayResultWithRetryCount(int count);
    void getOrderPayResultFinishWithResultType(int type);
    void goOnShoppingPressed();
    void viewOrdersPressed();
    void payAgainPressed();
    void naviBarLeftPressed(ui::Button& sender) override;
    // Back to the screen below the first checkout or outfit buy page of the
    // stack, else to the root.
    void popToPrevious(bool animated);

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
