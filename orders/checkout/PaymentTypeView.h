#pragma once

#include "platform/views/button.h"
#include "platform/views/label.h"

#include <QList>

#include <memory>

class PaymentInfo;
class QOVAImageView;

class PaymentTypeDelegate {
public:
    virtual ~PaymentTypeDelegate() = default;
    virtual void paymentTypeDidChanged() = 0;
};

// One payment kind: its picture and the pink selection frame with a tick.
// The kind's name stands in for the picture while it loads or when none
// comes, so every row says which kind it is; with the picture it is hidden.
class PaymentTypeButton : public ui::Button {
public:
    static std::shared_ptr<PaymentTypeButton> buttonWithPaymentInfo(const std::shared_ptr<PaymentInfo>& info);
    // "支付宝", "微信支付", ...; "" for a kind this app does not know.
    static QString nameOfKind(int kind);
    bool currentSelected() const { return currentSelected_; }
    void setCurrentSelected(bool selected);
    void setFrame(const ui::Rect& frame) override;

    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<QOVAImageView> picture;
    std::shared_ptr<ui::View> selectView;

private:
    bool currentSelected_ = false;
};

// The payment kind chooser: one button per kind offered, the kind chosen
// first from "lastPaymentType" (or, when none was ever stored, the kind the
// service marks default).
class PaymentTypeView : public ui::View {
public:
    static std::shared_ptr<PaymentTypeView> create(const QList<std::shared_ptr<PaymentInfo>>& infos, double width, double top);

    int currentPaymentType() const { return currentPaymentType_; }
    void setCurrentPaymentType(int kind);
    void selectPaymentType(int kind);
    std::shared_ptr<PaymentTypeButton> buttonForKind(int kind) const;
    QList<int> kinds() const;

    std::weak_ptr<PaymentTypeDelegate> delegate;
    // Taps change nothing while locked (an order is being placed).
    bool locked = false;

private:
    PaymentTypeView() = default;
    int currentPaymentType_ = 0;
    QList<std::shared_ptr<PaymentTypeButton>> buttons_;
};
