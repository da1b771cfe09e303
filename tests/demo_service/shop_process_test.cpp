// The demo shop's data kept in its folder between runs of the program: what
// was answered survives a kill, "--reset" starts afresh.

#include "platform/net/http_client.h"
#include "platform/net/network_transport.h"
#include "tests/support/demo_service.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/network_fetch.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program on a free port with its data in `folder`.
class ShopProgram {
public:
    ~ShopProgram() { kill(); }
    bool start(const QString& folder, const QStringList& more = {})
    {
        process_ = std::make_unique<QProcess>();
        process_->setProgram(testsupport::demoServiceProgram());
        process_->setArguments(QStringList{"--port", "0", "--replies", testsupport::recordedRepliesFolder(), "--data", folder,
                                           "--log", folder + "/service.log"}
                               + more);
        process_->start();
        if (!process_->waitForStarted(-1))
            return false;
        while (!process_->canReadLine())
            if (!process_->waitForReadyRead(-1))
                return false;
        static const QRegularExpression listening(QStringLiteral("^listening (http://127\\.0\\.0\\.1:\\d+/)$"));
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(process_->readLine()).trimmed());
        base_ = match.captured(1);
        return match.hasMatch();
    }
    // SIGKILL: no chance to finish anything.
    void kill()
    {
        if (process_ && process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(-1);
        }
        process_.reset();
    }
    QString base() const { return base_; }

private:
    std::unique_ptr<QProcess> process_;
    QString base_;
};

class ShopProgramTest : public testsupport::MainLoopTest {
protected:
    QJsonObject call(const ShopProgram& program, const QString& method, QVariantMap own = {})
    {
        own.insert("method", method);
        own.insert("version", "6.9");
        own.insert("deviceType", 1);
        own.insert("fromPageId", 1);
        if (userId != 0) {
            own.insert("userId", userId);
            own.insert("session", session);
        }
        net::HttpClient client{QUrl(program.base())};
        auto answer = std::make_shared<net::HttpResponse>();
        loop().beginWork();
        net::networkTransport()->send(client.requestWithMethod("GET", "api.php", own), [answer](net::HttpResponse response) {
            *answer = std::move(response);
            base::RunLoop::main().endWork();
        });
        runUntilIdle();
        return QJsonDocument::fromJson(answer->body).object();
    }
    // The response to a request sent as it is.
    net::HttpResponse send(const net::HttpRequest& request)
    {
        return testsupport::fetchOverNetwork(request);
    }
    qint64 userId = 0;
    QString session;
};

TEST_F(ShopProgramTest, WhatWasAnsweredSurvivesAKillAndResetStartsAfresh)
{
    if (testsupport::demoServiceProgram().isEmpty())
        GTEST_SKIP() << "QOVA_DEMO_SERVICE is not set (ctest sets it)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    ShopProgram first;
    ASSERT_TRUE(first.start(folder.path()));
    const QJsonObject account = call(first, "user.register", {{"isAutoRegister", 1}})["data"].toObject();
    userId = account["userId"].toInteger();
    session = account["session"].toString();
    ASSERT_NE(userId, 0);
    // A SKU in stock of the first goods of the daily list.
    const QJsonObject day = call(first, "goods.getDailyGoods", {{"page", 1}})["data"].toObject();
    qint64 goodsId = 0, skuId = 0;
    for (const QJsonValue& goods : day["goodsList"].toObject()) {
        const QJsonObject info = call(first, "goods.getInfo", {{"goodsId", goods["outerGoodsId"].toInteger()}})["data"].toObject();
        for (const QJsonValue& sku : info["sku"].toObject())
            if (sku["stock"].toInt() > 0 && skuId == 0) {
                goodsId = info["outerGoodsId"].toInteger();
                skuId = sku["skuId"].toInteger();
            }
    }
    ASSERT_NE(skuId, 0);
    const QVariantMap line{{"goods[0][goodsId]", QString::number(goodsId)}, {"goods[0][skuId]", skuId}, {"goods[0][count]", 2}};
    EXPECT_EQ(call(first, "cart.add", line)["data"].toObject()["count"].toInt(), 2);
    const qint64 addressId = call(first, "address.set", {{"name", "林小夏"}, {"phone", "13800001234"}, {"provinceId", 33},
                                                         {"cityId", 3301}, {"countyId", 330106}, {"address", "文三路 90 号"}})["data"]
                                 .toObject()["id"]
                                 .toInteger();
    EXPECT_GT(addressId, 0);
    // A picture uploaded for an outfit.
    QImage drawn(30, 20, QImage::Format_RGB32);
    drawn.fill(QColor::fromRgb(QRgb(userId & 0xffffff)));
    QByteArray picture;
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(drawn.save(&buffer, "PNG"));
    net::HttpClient uploads{QUrl(first.base())};
    EXPECT_EQ(send(uploads.multipartFormRequest(QString(), {{"key", "p/kept.jpg"}, {"token", "t"}},
                                                {{"file", "kept.jpg", "image/jpeg", picture}}))
                  .status,
              200);
    first.kill();

    ShopProgram second;
    ASSERT_TRUE(second.start(folder.path()));
    EXPECT_EQ(call(second, "user.init")["data"].toObject()["cartCount"].toInt(), 2);
    const QJsonObject group = call(second, "cart.get")["data"].toObject()["groups"].toObject()["0"].toObject();
    EXPECT_EQ(group["goodsList"].toObject()["0"].toObject()["skuId"].toInteger(), skuId);
    EXPECT_EQ(call(second, "address.getList")["data"].toObject()["addresses"].toObject()["0"].toObject()["id"].toInteger(), addressId);
    const net::HttpResponse kept = send({.method = "GET", .url = QUrl(second.base() + "img/p/kept.jpg")});
    EXPECT_EQ(kept.status, 200);
    EXPECT_EQ(kept.body, picture) << "the uploaded picture outlived the kill";
    // The same catalogue after the restart.
    const QJsonObject dayAgain = call(second, "goods.getDailyGoods", {{"page", 1}})["data"].toObject();
    auto namesOf = [](const QJsonObject& list) {
        QStringList names;
        for (const QJsonValue& goods : list)
            names << QString::number(goods["outerGoodsId"].toInteger()) + goods["name"].toString();
        return names;
    };
    EXPECT_EQ(namesOf(dayAgain["goodsList"].toObject()), namesOf(day["goodsList"].toObject()));
    second.kill();

    ShopProgram third;
    ASSERT_TRUE(third.start(folder.path(), {"--reset"}));
    EXPECT_EQ(call(third, "user.init")["result"].toInt(), 3) << "the account is gone with the data";
    EXPECT_EQ(call(third, "address.getList")["result"].toInt(), 3);
}

} // namespace
