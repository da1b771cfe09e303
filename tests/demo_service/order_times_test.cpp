// The times an order's detail shows in words agree with the times it shows
// from seconds: the demo shop runs on the machine the app runs on, so the
// order's change log is written in the zone the app shows the shipping steps
// in, whatever zone the machine is set to.

#include "tools/demo_service/shop.h"
#include "tools/demo_service/store.h"

#include "core/CommonUtils.h"
#include "core/QOVAOrderData.h"
#include "tests/support/demo_shop.h"

#include <QDateTime>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <ctime>

namespace {

constexpr qint64 kPlaced = 1765469100; // 2025-12-12 00:05 in China, still 2025-12-11 in UTC

// The machine's zone for one scope; the zone before comes back after it.
class MachineZone {
public:
    explicit MachineZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), saved_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~MachineZone()
    {
        if (had_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }
    MachineZone(const MachineZone&) = delete;
    MachineZone& operator=(const MachineZone&) = delete;

private:
    bool had_;
    QByteArray saved_;
};

// The change-log line that ends with the step, or an empty text.
QString logLine(const QOVAOrderData& order, const QString& step)
{
    for (const QString& line : order.changeLogArray)
        if (line.endsWith(step))
            return line;
    return QString();
}

// The moment a change-log line names ("2025-12-12 00:05 订单已提交"), as the
// app's date helper shows moments on the same machine.
QString shownAsTheAppShowsIt(const QString& line)
{
    const QDateTime when = QDateTime::fromString(line.left(16), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!when.isValid())
        return QStringLiteral("unreadable: ") + line;
    return CommonUtils::dateFullStringFromDateInterval(int(when.toSecsSinceEpoch()));
}

TEST(DemoShopOrderTimes, TheChangeLogIsInTheZoneTheAppShowsTheShippingStepsIn)
{
    qint64 now = kPlaced;
    demo::Shop shop;
    demo::Shop::Options options;
    options.seed = 7;
    options.clockMinutes = 30;
    options.now = [&now] { return now; };
    QString error;
    ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
    const QJsonObject account =
        shop.answer("user.register", testsupport::demoFields("user.register", {{"isAutoRegister", 1}}))->value("data").toObject();
    const qint64 me = account["userId"].toInteger();
    const QString session = account["session"].toString();
    auto data = [&](const QString& method, const QVariantMap& own) {
        const QJsonObject reply = shop.answer(method, testsupport::demoFields(method, own, me, session)).value_or(QJsonObject());
        EXPECT_EQ(reply["result"].toInt(-1), 0) << method.toStdString();
        return reply["data"].toObject().toVariantMap();
    };

    // One piece placed at 00:05 China time, paid, and shipped by the demo clock.
    QSqlQuery sku = shop.store().run(QStringLiteral("SELECT s.goods_id, s.id FROM skus s JOIN goods g ON g.id = s.goods_id "
                                                    "WHERE s.stock >= 1 AND g.on_shelf = 1 AND g.presale = 0 AND g.sale_start <= ? "
                                                    "ORDER BY s.id LIMIT 1"),
                                     {now});
    ASSERT_TRUE(sku.next()) << "nothing in stock";
    const QVariantMap address{{"name", "林小夏"}, {"phone", "13800001234"}, {"provinceId", 33}, {"cityId", 3301},
                              {"countyId", 330106}, {"address", "文三路 90 号"}, {"zipCode", "310012"}};
    const QVariantMap placed =
        data("order.pay", {{"goods[0]", QVariantMap{{"goodsId", sku.value(0).toString()}, {"skuId", sku.value(1)}, {"count", 1}}},
                           {"address", address},
                           {"paymentType", 8}});
    const QString orderId = placed["orderId"].toString();
    ASSERT_FALSE(orderId.isEmpty());
    ASSERT_TRUE(shop.store().write([&] { return shop.markPaid(orderId, qRound64(placed["price"].toDouble() * 100)); }));
    now += 31 * 60;
    shop.runClock();

    // Machines set to UTC, to a zone behind it and to one 45 minutes off the hour.
    for (const char* zone : {"UTC0", "EST5", "NPT-5:45"}) {
        MachineZone machine(zone);
        const QOVAOrderData order(data("order.getInfo", {{"orderId", orderId}}));
        ASSERT_FALSE(order.shippingStatusArray.isEmpty()) << zone << ": not shipped";
        const int shipped = order.shippingStatusArray.last()->createTime; // the first step, listed last
        EXPECT_EQ(shownAsTheAppShowsIt(logLine(order, QStringLiteral("订单已提交"))),
                  CommonUtils::dateFullStringFromDateInterval(int(kPlaced)))
            << zone;
        EXPECT_EQ(shownAsTheAppShowsIt(logLine(order, QStringLiteral("卖家已发货"))),
                  CommonUtils::dateFullStringFromDateInterval(shipped))
            << zone;
    }
}

} // namespace
