// Coupon codes cannot be found by trying them, over HTTP against the demo
// shop on the test's clock: an account guessing codes on its exchange page
// gets a few wrong ones a minute, then every code waits out the minute (a
// right one too) and nothing is exchanged meanwhile; and the page's address
// ends when the account signs out of its last session.

#include "tests/road/road_support.h"
#include "tests/support/network_fetch.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "platform/net/network_transport.h"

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
