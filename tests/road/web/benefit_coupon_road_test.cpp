// A benefit theme's coupon claimed from the theme, on the real web engine
// against the demo shop: a tap on its card opens the shop's page of it over
// the theme, which claims it for the signed-in user and says so; 我的, shown
// again, counts it. The same card tapped again says it is held and adds
// nothing.

#include "tests/road/road_support.h"
#include "tests/ui/web/web_test_support.h"

#include "content/ContentInstall.h"
#include "content/benefit/FashionBenefitViewController.h"
#include "profile/HomePageViewController.h"
#include "promotions/PromotionsInstall.h"
#include "promotions/coupons/CouponListView.h"

#include "core/QOVACouponsData.h"
#include "core/QOVAExpressData.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/table_view.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/web_view.h"
#include "ui/QOVAWebViewController.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "tests/support/qt_printers.h"

#include "tests/road/web/install_first.h"

#include <gtest/gtest.h>

namespace {

class BenefitCouponRoadTest : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure())
            return;
        QOVAWebViewController::install();
        installContent();
        installPromotions();
        // A page presented in a stack of its own over what shows, as the app's shell does.
        screens::directory().appShell.presentModalNavi.fill([this](const screens::Screen& screen) {
            auto stack = std::make_shared<ui::NavigationController>(screen);
            stack->setNavigationBarHidden(true);
            nav->presentViewController(stack, true);
        });
        // The claim page is a page of the shop's own site.
        qputenv("QOVA_SERVICE_URL", service->baseUrl().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("QOVA_SERVICE_URL");
        RoadTest::TearDown();
    }

    static bool pageShows(ui::WebView& web, const QString& condition)
    {
        return webtest::waitUntil([&] {
            return webtest::evaluate(web, QStringLiteral("document.readyState === 'complete' && (%1)").arg(condition)).toBool();
        });
    }

    // The coupon count 我的 shows.
    static QString couponCount(HomePageViewController& home)
    {
        auto cell = home.tableView() ? home.tableView()->cellForRowAtIndexPath({3, 1}) : nullptr;
        auto label = cell ? std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(5003)) : nullptr;
        return label ? label->text() : QStringLiteral("(no row)");
    }

    // The card is tapped where the theme shows it; the page it opens, once it
    // told the outcome: the outcome's class ("ok", "held" or "refused") and text.
    std::pair<QString, QString> claimFrom(FashionBenefitViewController& theme, CouponButton& card)
    {
        auto table = theme.tableView.lock();
        EXPECT_TRUE(table);
        if (!table)
            return {};
        table->scrollRectToVisible(card.convertRectTo(card.bounds(), table.get()), false);
        settle();
        tap(card);
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
        EXPECT_TRUE(stack) << "no page: " << presenter->tips.join(u',').toStdString();
        auto browser = stack ? std::dynamic_pointer_cast<QOVAWebViewController>(stack->topViewController()) : nullptr;
        auto web = browser ? std::static_pointer_cast<ui::WebView>(browser->webView.lock()) : nullptr;
        EXPECT_TRUE(web);
        if (!web)
            return {};
        EXPECT_TRUE(pageShows(*web, QStringLiteral("document.getElementById('result') !== null")))
            << "the page stays blank: " << web->url().toString().toStdString();
        const QString kind = webtest::evaluate(*web, QStringLiteral("document.getElementById('result').className")).toString();
        const QString text = webtest::evaluate(*web, QStringLiteral("document.getElementById('result').textContent")).toString();
        // Closed with the page's own button: back on the theme.
        auto close = browser->closeButton.lock();
        EXPECT_TRUE(close);
        if (close)
            tap(*close);
        EXPECT_FALSE(nav->presentedViewController()) << "the page closed";
        return {kind, text};
    }
};

TEST_F(BenefitCouponRoadTest, ATappedCouponIsClaimedOnItsPageOnceAndMyPageCountsIt)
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

    // The newest benefit theme published, as the theme list opens it.
    const qint64 mediaId = shop.store()
                               .value(QStringLiteral("SELECT id FROM themes WHERE kind = 32 AND published <= ? ORDER BY published DESC, id LIMIT 1"),
                                      {qint64(base::now())})
                               .toLongLong();
    ASSERT_NE(mediaId, 0) << "no benefit theme";
    auto theme = std::dynamic_pointer_cast<FashionBenefitViewController>(screens::directory().content.fashionBenefit(mediaId));
    ASSERT_TRUE(theme);
    nav->pushViewController(theme, false);
    settle();
    ASSERT_TRUE(theme->mediaData) << "the theme did not load";
    auto table = theme->tableView.lock();
    ASSERT_TRUE(table);
    table->headerViewForSection(FashionBenefitViewController::CouponHeader);
    auto header = theme->couponsHeader;
    ASSERT_TRUE(header) << "no coupons on the theme";
    std::shared_ptr<CouponListView> strip;
    for (const auto& sub : header->subviews())
        if (auto found = std::dynamic_pointer_cast<CouponListView>(sub))
            strip = found;
    ASSERT_TRUE(strip);
    // A coupon the account does not hold yet.
    std::shared_ptr<CouponButton> card;
    for (const auto& button : strip->couponButtonArray)
        if (!card && button->couponsData && button->couponsData->status == QOVACouponsData::Claimable)
            card = button;
    ASSERT_TRUE(card) << "every coupon of the theme is held already";
    const qint64 definitionId = card->couponsData->definitionId;
    const auto held = [&] {
        return shop.store()
            .value(QStringLiteral("SELECT COUNT(*) FROM user_coupons WHERE user_id = ? AND definition_id = ?"),
                   {demo::kDemoAccountId, definitionId})
            .toInt();
    };

    const auto [kind, says] = claimFrom(*theme, *card);
    EXPECT_EQ(kind, QStringLiteral("ok")) << says.toStdString();
    EXPECT_TRUE(says.contains(QStringLiteral("领取成功"))) << says.toStdString();
    EXPECT_EQ(held(), 1) << "claimed at the shop";

    const auto [again, saysAgain] = claimFrom(*theme, *card);
    EXPECT_EQ(again, QStringLiteral("held")) << saysAgain.toStdString();
    EXPECT_EQ(held(), 1) << "claimed once";

    nav->popToViewController(home, false);
    settle();
    // The count reloads on coming back (the bound is of the app's clock).
    for (int step = 0; step < 240 && couponCount(*home) != QString::number(before + 1); ++step) {
        advance(0.5);
        runUntilIdle();
    }
    EXPECT_EQ(couponCount(*home), QString::number(before + 1)) << "我的 counts the coupon claimed";
}

} // namespace
