// Coupon codes cannot be found by trying them, over HTTP against the demo
// shop on the test's clock: an account guessing codes on its exchange page
// gets a few wrong ones a minute, then every code waits out the minute (a
// right one too) and nothing is exchanged meanwhile; accounts made afresh
// share their address's limit; and the page's address ends when the
// account signs out of its last session.

#include "tests/road/road_support.h"
#include "tests/support/network_fetch.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "platform/net/network_transport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

class CouponCodeLimitRoadTest : public roadtest::RoadTest {
protected:
    // The request over the network, waited for.
    net::HttpResponse fetch(const net::HttpRequest& request)
    {
        net::HttpResponse answer = testsupport::fetchOverNetwork(request);
        EXPECT_FALSE(answer.failure.has_value()) << (answer.failure ? answer.failure->message.toStdString() : "");
        return answer;
    }
    // The code sent from the page, as its form sends it.
    net::HttpResponse exchange(const QUrl& page, const QString& code)
    {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("token"), QUrlQuery(page).queryItemValue(QStringLiteral("token")));
        form.addQueryItem(QStringLiteral("code"), code);
        net::HttpRequest request{.method = "POST", .url = page.resolved(QUrl(QStringLiteral("exchange")))};
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        request.body = form.toString(QUrl::FullyEncoded).toUtf8();
        return fetch(request);
    }
    int opened(const QUrl& page) { return fetch({.method = "GET", .url = page}).status; }
    int couponsHeld()
    {
        return shop.store().value(QStringLiteral("SELECT COUNT(*) FROM user_coupons WHERE user_id = ?"), {demo::kDemoAccountId}).toInt();
    }
    static QString nextGuess(QString code)
    {
        for (qsizetype i = code.size() - 1; i >= 0; --i) {
            if (code[i] != u'Z') {
                code[i] = QChar(code[i].unicode() + 1);
                break;
            }
            code[i] = u'A';
        }
        return code;
    }
};

TEST_F(CouponCodeLimitRoadTest, GuessedCodesWaitOutTheMinuteAndTheRightCodeWaitsWithThem)
{
    signIn();
    if (HasFatalFailure())
        return;
    const QUrl page(demo::exchangePageAddress(shop, demo::kDemoAccountId));
    ASSERT_EQ(opened(page), 200);
    const int held = couponsHeld();

    // Six-letter codes, one after another, as fast as they are answered.
    int wrong = 0;
    net::HttpResponse answer;
    for (QString guess = QStringLiteral("AAAAAA"); wrong < 1000 && (answer = exchange(page, guess)).status == 404; guess = nextGuess(guess))
        ++wrong;
    EXPECT_EQ(wrong, 5) << "a few a minute";
    EXPECT_EQ(answer.status, 429);
    EXPECT_TRUE(QString::fromUtf8(answer.body).contains(QStringLiteral("兑换码输错次数太多，请60秒后再试"))) << answer.body.toStdString();

    advance(30);
    answer = exchange(page, QStringLiteral("QOVA20"));
    EXPECT_EQ(answer.status, 429) << "the right code waits too";
    EXPECT_TRUE(QString::fromUtf8(answer.body).contains(QStringLiteral("请30秒后再试"))) << answer.body.toStdString();
    EXPECT_EQ(couponsHeld(), held) << "nothing exchanged";

    advance(30);
    answer = exchange(page, QStringLiteral("QOVA20"));
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    EXPECT_EQ(couponsHeld(), held + 1);
}

// Fresh accounts do not buy more guesses: registering stays open, but the
// wrong codes of every account from one address count together, about one
// a second; past them every code from there waits, a right one too, while
// a code from another address is exchanged.
TEST_F(CouponCodeLimitRoadTest, FreshAccountsFromOneAddressShareItsLimitOfWrongCodes)
{
    // A new anonymous account over HTTP, as the app registers one, and the
    // exchange page its coupon list names.
    const auto freshPage = [&] {
        QUrlQuery form;
        for (const auto& [name, value] : {std::pair{"method", "user.register"}, std::pair{"isAutoRegister", "1"}, std::pair{"version", "6.9"},
                                          std::pair{"deviceType", "1"}})
            form.addQueryItem(QLatin1String(name), QLatin1String(value));
        net::HttpRequest request{.method = "POST", .url = QUrl(service->baseUrl() + QStringLiteral("api.php"))};
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        request.body = form.toString(QUrl::FullyEncoded).toUtf8();
        const QJsonObject account = QJsonDocument::fromJson(fetch(request).body).object()["data"].toObject();
        const qint64 userId = account["userId"].toInteger();
        EXPECT_GT(userId, 0);
        return QUrl(demo::exchangePageAddress(shop, userId));
    };
    int wrong = 0, accounts = 0;
    net::HttpResponse answer;
    QString guess = QStringLiteral("AAAAAA");
    while (accounts < 40 && answer.status != 429) {
        const QUrl page = freshPage();
        ++accounts;
        for (int tries = 0; tries < 5 && (answer = exchange(page, guess)).status == 404; ++tries, guess = nextGuess(guess))
            ++wrong;
    }
    EXPECT_EQ(wrong, 60) << "about one a second, over " << accounts << " accounts";
    EXPECT_EQ(answer.status, 429);
    EXPECT_TRUE(QString::fromUtf8(answer.body).contains(QStringLiteral("这个网络输错兑换码的次数太多，请60秒后再试")))
        << answer.body.toStdString();
    const QUrl unhurried = freshPage();
    EXPECT_EQ(exchange(unhurried, QStringLiteral("QOVA20")).status, 429) << "the right code from there waits too";

    // Another address is not held up.
    QByteArray body, type;
    int status = 0;
    demo::Fields form;
    form.fields = {{"token", QUrlQuery(QUrl(demo::exchangePageAddress(shop, demo::kDemoAccountId))).queryItemValue("token")},
                   {"code", "QOVA20"}};
    ASSERT_TRUE(shop.answerPage("POST", "/web/coupon/exchange", form, &body, &type, &status, QStringLiteral("192.0.2.7")));
    EXPECT_EQ(status, 200) << body.toStdString();

    advance(60);
    EXPECT_EQ(exchange(unhurried, QStringLiteral("QOVA20")).status, 200) << "the minute is out";
}

TEST_F(CouponCodeLimitRoadTest, ThePagesAddressEndsWhenTheAccountSignsOut)
{
    signIn();
    if (HasFatalFailure())
        return;
    const QUrl page(demo::exchangePageAddress(shop, demo::kDemoAccountId));
    ASSERT_EQ(opened(page), 200);

    bool answered = false;
    QOVADotNetAPIManager::logoutWithBlock([&](const QVariantMap&, const std::optional<net::Error>&) { answered = true; });
    runUntilIdle();
    ASSERT_TRUE(answered);
    EXPECT_EQ(opened(page), 403);
    EXPECT_EQ(exchange(page, QStringLiteral("QOVA20")).status, 403);

    signIn();
    const QUrl renewed(demo::exchangePageAddress(shop, demo::kDemoAccountId));
    EXPECT_NE(renewed, page);
    EXPECT_EQ(opened(renewed), 200);
    EXPECT_EQ(opened(page), 403);
}

} // namespace
