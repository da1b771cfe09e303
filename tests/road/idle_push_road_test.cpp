// The push queue over HTTP against the demo service on the test's clock: a
// device nobody polls for a week is dropped with the pushes kept for it,
// and so are the pushes that waited that long for a device of their
// account; a device named again afterwards starts afresh.

#include "tests/road/road_support.h"
#include "tests/support/network_fetch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

class IdlePushRoadTest : public roadtest::RoadTest {
protected:
    net::HttpResponse fetch(const net::HttpRequest& request)
    {
        net::HttpResponse answer = testsupport::fetchOverNetwork(request);
        EXPECT_FALSE(answer.failure.has_value()) << (answer.failure ? answer.failure->message.toStdString() : "");
        return answer;
    }
    // A service method over HTTP, as the app posts it; its "data".
    QJsonObject call(const QString& method, const QList<std::pair<QString, QString>>& own, const QJsonObject& account = {})
    {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("method"), method);
        form.addQueryItem(QStringLiteral("version"), QStringLiteral("6.9"));
        form.addQueryItem(QStringLiteral("deviceType"), QStringLiteral("1"));
        if (!account.isEmpty()) {
            form.addQueryItem(QStringLiteral("userId"), QString::number(account["userId"].toInteger()));
            form.addQueryItem(QStringLiteral("session"), account["session"].toString());
        }
        for (const auto& [name, value] : own)
            form.addQueryItem(name, value);
        net::HttpRequest request{.method = "POST", .url = QUrl(service->baseUrl() + QStringLiteral("api.php"))};
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        request.body = form.query(QUrl::FullyEncoded).toUtf8();
        const QJsonObject reply = QJsonDocument::fromJson(fetch(request).body).object();
        EXPECT_EQ(reply["result"].toInt(-1), 0) << method.toStdString() << ": " << QJsonDocument(reply).toJson().toStdString();
        return reply["data"].toObject();
    }
    QJsonObject newAccount() { return call(QStringLiteral("user.register"), {{QStringLiteral("isAutoRegister"), QStringLiteral("1")}}); }
    // The pushes a poll naming the device is handed (none named: any
    // device's poll, which also takes in the shop's new pushes).
    int pushesFor(const QString& device)
    {
        QString address = service->baseUrl() + QStringLiteral("push");
        if (!device.isEmpty())
            address += QStringLiteral("?device=") + device;
        return int(QJsonDocument::fromJson(fetch({.method = "GET", .url = QUrl(address)}).body).array().size());
    }
    // A message to the assistant, whose answer the shop pushes to the
    // sender's devices.
    void chat(const QJsonObject& account)
    {
        call(QStringLiteral("chat.send"),
             {{QStringLiteral("viewUserId"), QString::number(demo::kAssistantId)}, {QStringLiteral("comment"), QStringLiteral("在吗")}}, account);
    }
};

TEST_F(IdlePushRoadTest, ADeviceNobodyPollsForAWeekIsDroppedWithItsPushes)
{
    const QJsonObject withDevice = newAccount(), withoutDevice = newAccount();
    call(QStringLiteral("user.setDevice"), {{QStringLiteral("device"), QStringLiteral("idle1")}}, withDevice);
    chat(withDevice);
    chat(withoutDevice);
    EXPECT_EQ(pushesFor(QString()), 0) << "another phone polls: the answers wait for their devices";

    // A day short of the week both answers are still kept.
    advance(double(demo::Shop::kIdleDeviceSeconds - 86400));
    EXPECT_EQ(pushesFor(QString()), 0);
    EXPECT_EQ(shop.deviceOwner(QStringLiteral("idle1")), withDevice["userId"].toInteger());

    // A week on, another phone's poll drops the device and the waiting answer.
    advance(86400);
    EXPECT_EQ(pushesFor(QString()), 0);
    EXPECT_EQ(shop.deviceOwner(QStringLiteral("idle1")), 0) << "dropped";
    call(QStringLiteral("user.init"), {{QStringLiteral("device"), QStringLiteral("idle1")}, {QStringLiteral("clientVersion"), QStringLiteral("6.9")}},
         withDevice);
    call(QStringLiteral("user.setDevice"), {{QStringLiteral("device"), QStringLiteral("late2")}}, withoutDevice);
    EXPECT_EQ(pushesFor(QStringLiteral("idle1")), 0) << "named again: nothing of the week before";
    EXPECT_EQ(pushesFor(QStringLiteral("late2")), 0) << "the answer that waited a week is gone";

    // Named again, the device gets what comes next.
    chat(withDevice);
    EXPECT_EQ(pushesFor(QStringLiteral("idle1")), 1);
}

} // namespace
