#pragma once

#include <QString>

// How far the payment of one checkout has come, and the order it pays.
//
//   Choosing  the user picks kind, coupons and address; previews may go and
//             the pay button works
//   Placing   "order.pay" is on its way
//   KitOut    the kind's client step (web page, card plug-in, messaging app,
//             wallet) is out and its answer awaited
//   Checking  the kit answered; the result screen asks the service
//   Done      the service said paid
//
// Outside Choosing nothing may change the order or send it again: no
// preview, no new kind, coupon or address, no second "order.pay". Showing
// the screen again (the user came back from the web page, the result screen
// or anything else) returns to Choosing unless "order.pay" is still on its
// way or the order is paid. The order id, once known (given by the opener,
// named by the "order.pay" reply or by pay-for-me), stays: every later
// preview and payment is about that order.
class CheckoutPaying {
public:
    enum class State { Choosing, Placing, KitOut, Checking, Done };

    State state() const { return state_; }
    const QString& orderId() const { return orderId_; }
    // The kind the order was last placed with (0 before).
    int kind() const { return kind_; }

    // Kind, coupons and address may change and a preview may go.
    bool mayChange() const { return state_ == State::Choosing; }
    // The pay button may send "order.pay".
    bool mayPay() const { return state_ == State::Choosing; }

    // An id learned outside a payment of this screen (the opener's, or the
    // one pay-for-me placed); an empty text changes nothing.
    void adoptOrderId(const QString& id);

    // Each event answers whether it was taken in the current state; one that
    // is not taken changes nothing.
    bool startPlacing(int kind);              // Choosing → Placing
    bool orderPlaced(const QString& orderId); // Placing → KitOut (the id kept)
    // Placing or KitOut → Choosing: "order.pay" failed, or its reply lacks
    // what the kind's client step needs.
    bool placingFailed();
    bool kitAnswered();                       // KitOut → Checking: the first answer only
    bool shownAgain();                        // KitOut, Checking → Choosing
    bool checked(const QString& orderId, bool paid); // Checking → Done or Choosing, for this order only

private:
    State state_ = State::Choosing;
    QString orderId_;
    int kind_ = 0;
};
