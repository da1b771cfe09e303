// Exchanging a coupon code from 我的优惠券, on the real web engine against
// the demo shop: 我要兑换新的优惠券 opens the shop's exchange page, whose
// code field takes a code; a code the shop handed out adds its coupon, seen
// in the list on coming back and in 我的's count, and a wrong or used code
// is told on the page and adds nothing. Each result takes the place of the
// page before it: one back leaves the page.

#include "tests/road/road_support.h"
#include "tests/ui/web/web_test_support.h"

#include "account/AccountInstall.h"
#include "account/QOVAHelpViewController.h"
#include "app/AppShellInstall.h"
#include "profile/HomePageViewController.h"
#include "promotions/coupons/CouponListViewController.h"

#include "core/QOVACouponsData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/table_view.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/web_view.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWebViewController.h"

#include "tests/support/qt_printers.h"

#include <QKeyEvent>

#include "tests/road/web/install_first.h"

#include <gtest/gtest.h>

namespace {

class CouponCodeRoadTest : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure())
            return;
        QOVAWebViewController::install();
        installAppShell();
        installAccount();
        // The exchange page is a page of the shop's own site.
        qputenv("QOVA_SERVICE_URL", service->baseUrl().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("QOVA_SERVICE_URL");
        RoadTest::TearDown();
    }

    bool pageShows(ui::WebView& web, const QString& condition)
    {
        return webtest::waitUntil([&] {
            return webtest::evaluate(web, QStringLiteral("document.readyState === 'complete' && (%1)").arg(condition)).toBool();
        });
    }

    // The unused coupons listed, as their words ("满199减20").
    static QStringList listed(CouponListViewController& list)
    {
        QStringList out;
        for (const auto& coupon : list.coupons())
            out << QStringLiteral("满%1减%2").arg(coupon->reachPrice).arg(coupon->favorablePrice);
        out.sort();
        return out;
    }

    // The place of an element of the page, in the window.
    ui::Point placeOf(ui::WebView& web, const QString& id)
    {
        const QVariantList box = webtest::evaluate(web, QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                                                              "return [r.left+r.width/2, r.top+r.height/2];})()")
                                                   .arg(id))
                                     .toList();
        return web.convertPointTo({box.value(0).toDouble(), box.value(1).toDouble()}, nullptr);
    }

    // From 我的优惠券: 我要兑换新的优惠券, the shop's exchange page with its
    // code field.
    std::pair<std::shared_ptr<QOVAHelpViewController>, std::shared_ptr<ui::WebView>> openExchangePage(CouponListViewController& list)
    {
        EXPECT_TRUE(list.exchangeButton);
        if (!list.exchangeButton)
            return {};
        tap(*list.exchangeButton);
        auto page = topAs<QOVAHelpViewController>();
        EXPECT_TRUE(page) << "no exchange page";
        auto web = page ? std::dynamic_pointer_cast<ui::WebView>(page->helpWebView->view()) : nullptr;
        EXPECT_TRUE(web);
        if (!web)
            return {};
        EXPECT_TRUE(pageShows(*web, QStringLiteral("document.title !== ''")));
        EXPECT_EQ(web->title(), QStringLiteral("兑换优惠券"));
        return {page, web};
    }

    // The code typed into the page's field and 兑换 tapped: the outcome's
    // class ("ok" or "refused") and text, once the page told it.
    std::pair<QString, QString> tryCode(ui::WebView& web, const QString& code)
    {
        const bool field = webtest::evaluate(web, QStringLiteral("document.getElementById('code') !== null")).toBool();
        EXPECT_TRUE(field) << "no code field";
        if (!field)
            return {};
        // The engine takes no input for a moment after its first picture:
        // the field is tapped until it has the focus.
        ui::TouchSimulator touches(window);
        EXPECT_TRUE(webtest::waitUntil([&] {
            touches.tap(placeOf(web, QStringLiteral("code")));
            return webtest::evaluate(web, QStringLiteral("document.activeElement.id === 'code'")).toBool();
        }));
        for (const QChar c : code) {
            const int key = c.isDigit() ? Qt::Key_0 + (c.unicode() - '0') : Qt::Key_A + (c.toUpper().unicode() - 'A');
            web.keyEvent(QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
            web.keyEvent(QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
        }
        EXPECT_TRUE(pageShows(web, QStringLiteral("document.getElementById('code').value === '%1'").arg(code)));
        // The field of the page that told the last outcome is marked, so
        // that the next outcome is told by the new page.
        webtest::evaluate(web, QStringLiteral("document.body.dataset.sent = '1'; true"));
        touches.tap(placeOf(web, QStringLiteral("exchange")));
        EXPECT_TRUE(pageShows(web, QStringLiteral("document.body.dataset.sent !== '1' && document.getElementById('result') !== null")));
        const QString kind = webtest::evaluate(web, QStringLiteral("document.getElementById('result').className")).toString();
        const QString text = webtest::evaluate(web, QStringLiteral("document.getElementById('result').textContent")).toString();
        return {kind, text};
    }

    // One back from the page: on the list at once, however many codes the
    // page took (each result took the place of the page before), and the
    // list's unused coupons loaded again on coming back (the bound is of
    // the app's clock, not the machine's).
    void leave(QOVAHelpViewController& page, CouponListViewController& list)
    {
        const double back = base::now();
        tap(*page.naviBar->leftButton);
        EXPECT_EQ(top().get(), static_cast<ui::ViewController*>(&list)) << "back on the list at once";
        const auto unused = list.dataSourceArray.at(0);
        for (int step = 0; step < 240 && (unused->isLoading || unused->lastRefreshTime < back); ++step) {
            advance(0.5);
            runUntilIdle();
        }
        EXPECT_FALSE(unused->isLoading);
    }

    // A code exchanged on a page of its own, then back to the list.
    std::pair<QString, QString> exchange(CouponListViewController& list, const QString& code)
    {
        auto [page, web] = openExchangePage(list);
        if (!web)
            return {};
        const auto outcome = tryCode(*web, code);
        leave(*page, list);
        return outcome;
    }

    // The coupon count 我的 shows.
    static QString couponCount(HomePageViewController& home)
    {
        auto cell = home.tableView() ? home.tableView()->cellForRowAtIndexPath({3, 1}) : nullptr;
        auto label = cell ? std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(5003)) : nullptr;
        return label ? label->text() : QStringLiteral("(no row)");
    }
};

TEST_F(CouponCodeRoadTest, ACodeTheShopHandedOutAddsItsCouponOnceAndAWrongOrUsedCodeChangesNothing)
{
    signIn();
    if (HasFatalFailure())
        return;
    show(std::make_shared<QOVAViewController>());
    auto list = std::make_shared<CouponListViewController>();
    nav->pushViewController(list, false);
    settle();
    ASSERT_TRUE(list->exchangeButton) << "no 我要兑换新的优惠券";
    QStringList expected = listed(*list);
    ASSERT_FALSE(expected.contains(QStringLiteral("满199减20")));

    const struct {
        const char* what;
        QString code;
        QString outcome, says;
        QString adds; // the coupon that shows in the list, if any
    } cases[] = {
        {"a wrong code", "QOVA2O", "refused", QStringLiteral("兑换码不对"), ""},
        {"the code of the notice, typed in small letters", "qova20", "ok", QStringLiteral("兑换成功"), QStringLiteral("满199减20")},
        {"the same code again", "QOVA20", "refused", QStringLiteral("已经兑换过"), ""},
        {"an expired code", "OLD10", "refused", QStringLiteral("过期"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [outcome, says] = exchange(*list, c.code);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_TRUE(says.contains(c.says)) << says.toStdString();
        if (!c.adds.isEmpty()) {
            expected << c.adds;
            expected.sort();
        }
        EXPECT_EQ(listed(*list), expected);
    }
}

// Codes tried one after another on the page, wrong, right and used: one
// back leaves the page (no old result, no stale 兑换成功, on the way out),
// and 我的, shown again, counts the coupons the codes added.
TEST_F(CouponCodeRoadTest, ManyCodesOnOnePageLeaveWithOneBackAndMyPageCountsTheCoupons)
{
    signIn();
    if (HasFatalFailure())
        return;
    auto home = std::make_shared<HomePageViewController>();
    show(home);
    settle();
    bool shown = false;
    const int before = couponCount(*home).toInt(&shown);
    ASSERT_TRUE(shown) << couponCount(*home).toStdString();
    auto list = std::make_shared<CouponListViewController>();
    nav->pushViewController(list, false);
    settle();

    auto [page, web] = openExchangePage(*list);
    ASSERT_TRUE(web);
    const struct {
        const char* code;
        const char* outcome;
    } tries[] = {{"QOVA2O", "refused"}, {"QOVA20", "ok"}, {"QOVA20", "refused"}, {"OLD10", "refused"}, {"QOVA40", "ok"}};
    for (const auto& t : tries) {
        SCOPED_TRACE(t.code);
        EXPECT_EQ(tryCode(*web, QString::fromLatin1(t.code)).first, QString::fromLatin1(t.outcome));
    }
    EXPECT_FALSE(web->canGoBack()) << "no old result to go back through";
    leave(*page, *list);

    nav->popToViewController(home, false);
    settle();
    EXPECT_EQ(couponCount(*home), QString::number(before + 2)) << "我的 counts the coupons the codes added";
}

} // namespace
