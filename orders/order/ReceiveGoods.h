#pragma once

#include <QString>

#include <memory>

class OrderStateChangeDelegate;

// Tells the service that the goods of the order have come. On success the
// buyer reads "确认成功" and the screen, while it lives, hears
// enSureReceiveGoodsDone; a failure shows the service's message.
void receiveGoods(const QString& orderId, std::weak_ptr<OrderStateChangeDelegate> screen);
