// Accounts: the start-up reply with the cart's count.

#include "shop_cart.h"
#include "shop_json.h"

namespace demo {

namespace {

QJsonObject init(Shop& shop, const ShopRequest& request)
{
    QJsonObject reply = shop.recordedReply(QStringLiteral("user.init"), request.fields);
    if (reply.isEmpty())
        reply = json::ok();
    QJsonObject data = reply[QStringLiteral("data")].toObject();
    data.insert(QStringLiteral("cartCount"), cartCount(shop, request.userId));
    reply.insert(QStringLiteral("data"), data);
    return reply;
}

} // namespace

void addAccountMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("user.init"), init);
}

} // namespace demo
