#include "orders/checkout/CheckoutPaying.h"

void CheckoutPaying::adoptOrderId(const QString& id)
{
    if (!id.isEmpty())
        orderId_ = id;
}

bool CheckoutPaying::startPlacing(int kind)
{
    if (state_ != State::Choosing)
        return false;
    state_ = State::Placing;
    kind_ = kind;
    return true;
}

bool CheckoutPaying::orderPlaced(const QString& id)
{
    if (state_ != State::Placing)
        return false;
    adoptOrderId(id);
    state_ = State::KitOut;
    return true;
}

bool CheckoutPaying::placingFailed()
{
    if (state_ != State::Placing && state_ != State::KitOut)
        return false;
    state_ = State::Choosing;
    return true;
}

bool CheckoutPaying::kitAnswered()
{
    if (state_ != State::KitOut)
        return false;
    state_ = State::Checking;
    return true;
}

bool CheckoutPaying::shownAgain()
{
    if (state_ != State::KitOut && state_ != State::Checking)
        return false;
    state_ = State::Choosing;
    return true;
}

bool CheckoutPaying::checked(const QString& id, bool paid)
{
    if (state_ != State::Checking || id != orderId_)
        return false;
    state_ = paid ? State::Done : State::Choosing;
    return true;
}
