// A shop owner's homepage: the loads, the tab bar by the owner's kind, the
// score row, the header kept in step with every list, and the rebuild after
// a memory warning.

#include "tests/profile/profile_support.h"

#include "profile/ShopkeeperProfileViewController.h"

#include "ui/QOVAImageView.h"
#include "ui/QOVAReviewLevelView.h"
#include "ui/TouchAbleCollectionView.h"

#include "core/QOVAGlobalInstance.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"

using namespace profiletest;

namespace {

constexpr qint64 kShop = 801;

QVariantMap owner(int canBroadcast, double goodPercent = 98, double serviceDelta = 1.5, double servicePoint = 90)
{
    return {{"userId", kShop},          {"shopName", "小鹿的店"},        {"goodPercent", goodPercent},
            {"servicePoint", servicePoint}, {"serviceDelta", serviceDelta}, {"canBroadcast", canBroadcast}};
}

QVariantMap shopProfile(bool goodsPublisher, int canBroadcast, const QVariantMap& ownerInfo = {}, const QVariantMap& extra = {})
{
    QVariantMap p = extra;
    p.insert("userId", kShop);
    p.insert("userType", 16);
    p.insert("username", QStringLiteral("小鹿的店"));
    p.insert("fansCount", 120);
    p.insert("goodCount", 45);
    p.insert("isGoodsPublisher", goodsPublisher);
    p.insert("shareLink", QStringLiteral("http://127.0.0.1:8080/share/user/801"));
    p.insert("ownerInfo", ownerInfo.isEmpty() ? owner(canBroadcast) : ownerInfo);
    return p;
}

QList<int> tags(const ShopkeeperProfileViewController& page)
{
    QList<int> out;
    for (const auto& b : page.tabButtons())
        out << b->tag();
    return out;
}

} // namespace

class ShopkeeperTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        QOVAGlobalInstance::sharedInstance()->shopCouponDataCache.clear();
        answer("coupon.getInfoByViewUserId", okReply({{"couponList", QVariantMap()}}));
    }
    void TearDown() override
    {
        QOVAGlobalInstance::sharedInstance()->shopCouponDataCache.clear();
        ProfileTest::TearDown();
    }
    std::shared_ptr<ShopkeeperProfileViewController> open(const QVariantMap& profile)
    {
        answer("user.getUserInfo", okReply(profile));
        auto page = std::dynamic_pointer_cast<ShopkeeperProfileViewController>(screens::directory().profile.shopkeeperProfile(kShop));
        EXPECT_TRUE(page);
        show(page);
        settle();
        return page;
    }
};

TEST_F(ShopkeeperTest, AsksTheCouponsThenTheProfileOfTheShop)
{
    auto page = open(shopProfile(false, 1));
    ASSERT_GE(transport->requests().size(), 2);
    EXPECT_EQ(method(0), "coupon.getInfoByViewUserId");
    EXPECT_EQ(method(1), "user.getUserInfo");
    EXPECT_EQ(feedstest::param(transport->requests().at(1), "fuserId"), "801");
    ASSERT_TRUE(page->userData);
    EXPECT_EQ(page->userNamelabel()->text(), "小鹿的店");
    EXPECT_EQ(page->fansAndLoveLabel()->text(), "粉丝: 120    获得喜欢: 45");
    EXPECT_TRUE(page->shopCouponData);
    savePicture("shopkeeper-page.png");
}

TEST_F(ShopkeeperTest, AFailedProfileTipsAndLeavesOnlyTheBarAndBack)
{
    answer("user.getUserInfo", feedstest::serviceError("店铺不存在"));
    auto page = std::make_shared<ShopkeeperProfileViewController>();
    page->setUserId(kShop);
    show(page);
    settle();
    EXPECT_FALSE(page->userData);
    EXPECT_TRUE(presenter->tips.contains("店铺不存在")) << presenter->tips.join("|").toStdString();
    EXPECT_FALSE(page->subScrollView());
    EXPECT_FALSE(page->topBgView());
    EXPECT_TRUE(page->backButton());
    EXPECT_TRUE(page->topNavBarBgView());
}

TEST_F(ShopkeeperTest, TabsFollowTheOwnersKind)
{
    struct Case {
        bool goodsPublisher;
        int canBroadcast;
        QList<int> tabs;
        double margin;
    };
    const Case cases[] = {
        {true, 0, {2, 4}, 40},
        {false, 0, {1, 2, 4}, 40},
        {false, 1, {1, 2, 3, 4}, 35},
        {true, 2, {2, 3, 4}, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tabs.size());
        auto page = open(shopProfile(c.goodsPublisher, c.canBroadcast));
        ASSERT_EQ(tags(*page), c.tabs);
        const double w = page->view()->bounds().size.width;
        const double t = (w - 2 * c.margin) / c.tabs.size();
        const auto& first = page->tabButtons().first();
        EXPECT_DOUBLE_EQ(first->center().x, c.margin + t / 2);
        EXPECT_DOUBLE_EQ(first->bounds().size.width, t);
        // The first tab is selected after loading: at full size, the others at 0.8.
        EXPECT_EQ(page->currentSelectType, c.tabs.first());
        EXPECT_DOUBLE_EQ(first->transform().a, 1.0);
        EXPECT_DOUBLE_EQ(page->tabButtons().last()->transform().a, 0.8);
        EXPECT_DOUBLE_EQ(page->subScrollView()->contentSize().width, device::info().screenWidth * c.tabs.size());
        EXPECT_TRUE(page->existingList(c.tabs.first()));
    }
}

TEST_F(ShopkeeperTest, ScoreRowByRatingAndTrend)
{
    struct Case {
        double goodPercent;
        double delta;
        double servicePoint;
        QString caption;
        bool starsShown;
        QString trend;
        QString percent;
        int scale;
    };
    const Case cases[] = {
        {0, 1.5, 80, "服务评分: 无", false, "", "0.0%", 80},
        {98, 1.5, 80, "服务评分:", true, "↑1.5%", "98.0%", 80},
        {97.5, -0.3, 0, "服务评分:", true, "↓0.3%", "97.5%", 100},
        {96, 0, 90, "服务评分:", true, "", "96.0%", 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        auto page = open(shopProfile(false, 1, owner(1, c.goodPercent, c.delta, c.servicePoint)));
        EXPECT_EQ(page->serviceLabel()->text(), c.caption);
        EXPECT_EQ(!page->reviewLevelView()->isHidden(), c.starsShown);
        EXPECT_EQ(page->goodRateLabel()->text(), c.trend);
        EXPECT_EQ(page->shopGoodRateLabel()->text(), c.percent);
        EXPECT_EQ(page->userData->ownerInfoData->servicePoint, c.scale);
        if (c.delta > 0 && c.goodPercent > 0)
            EXPECT_EQ(page->goodRateLabel()->backgroundColor(), ui::Color::rgb255(255, 121, 168));
        if (c.delta < 0)
            EXPECT_EQ(page->goodRateLabel()->backgroundColor(), ui::Color::rgb255(150, 216, 8));
    }
}

TEST_F(ShopkeeperTest, BrandAuthenticationAddsTheStripAndBadge)
{
    auto plain = open(shopProfile(false, 1));
    const double plainBottom = plain->headerBottom();
    EXPECT_TRUE(plain->authLoomiraBgView()->isHidden());
    EXPECT_TRUE(plain->authLogoImageView()->isHidden());

    auto brand = open(shopProfile(false, 1, {}, {{"brandAuth", true}, {"brandAuthName", "小鹿品牌"}}));
    EXPECT_DOUBLE_EQ(brand->headerBottom(), plainBottom + 47);
    EXPECT_DOUBLE_EQ(brand->topBgView()->frame().size.height, plainBottom + 47);
    EXPECT_FALSE(brand->authLoomiraBgView()->isHidden());
    EXPECT_FALSE(brand->authLogoImageView()->isHidden());
    EXPECT_EQ(brand->brandAuthNameLabel()->text(), "小鹿品牌");
    savePicture("shopkeeper-brand.png");
}

TEST_F(ShopkeeperTest, EveryListKeepsTheHeadersOffset)
{
    auto page = open(shopProfile(false, 1));
    const double b = page->headerBottom();
    auto suits = page->existingList(ShopkeeperProfileViewController::SuitTab);
    ASSERT_TRUE(suits);
    suits->setContentOffset(ui::Point{0, 100});
    EXPECT_DOUBLE_EQ(page->topBgView()->frame().origin.y, -100);
    for (int tab : {2, 3, 4}) {
        auto list = page->existingList(tab);
        ASSERT_TRUE(list) << tab;
        EXPECT_DOUBLE_EQ(list->contentOffset().y, 100) << tab;
    }
    // Switching tabs: the header does not jump.
    tap(page->tabButtons().at(1));
    settle();
    EXPECT_EQ(page->currentSelectType, 2);
    EXPECT_DOUBLE_EQ(page->existingList(2)->contentOffset().y, 100);
    EXPECT_DOUBLE_EQ(page->topBgView()->frame().origin.y, -100);

    // Offset exactly 0 changes nothing.
    const ui::Rect cover = page->majorImageView()->frame();
    page->existingList(2)->setContentOffset(ui::Point{0, 0});
    EXPECT_DOUBLE_EQ(page->topBgView()->frame().origin.y, -100);
    EXPECT_EQ(page->majorImageView()->frame(), cover);

    // Far up, the header sticks with the tab strip under the status bar.
    page->existingList(2)->setContentOffset(ui::Point{0, b + 300});
    EXPECT_DOUBLE_EQ(page->topBgView()->frame().origin.y, -(b - 64));
    EXPECT_FALSE(page->topStatuesBarBgView()->isHidden());
    EXPECT_TRUE(page->topNavBarBgView()->isHidden());
    savePicture("shopkeeper-stuck.png");
}

TEST_F(ShopkeeperTest, PullingDownStretchesTheCoverIntoACentredSquare)
{
    ScreenSize size(320, 568);
    auto page = open(shopProfile(false, 1));
    page->existingList(1)->setContentOffset(ui::Point{0, -200});
    EXPECT_EQ(page->majorImageView()->frame(), (ui::Rect{{-21, 0}, {362, 362}}));
    page->existingList(1)->setContentOffset(ui::Point{0, -100});
    EXPECT_EQ(page->majorImageView()->frame(), (ui::Rect{{0, 0}, {320, 262}}));
}

TEST_F(ShopkeeperTest, TheBroadcastListFollowsWheneverItsTabExists)
{
    auto page = open(shopProfile(false, 2));
    page->existingList(1)->setContentOffset(ui::Point{0, 80});
    ASSERT_TRUE(page->existingList(3));
    EXPECT_DOUBLE_EQ(page->existingList(3)->contentOffset().y, 80);
}

TEST_F(ShopkeeperTest, AMemoryWarningWhileCoveredKeepsTabOffsetAndButtons)
{
    auto page = open(shopProfile(false, 1));
    tap(page->tabButtons().at(1));
    settle();
    page->existingList(2)->setContentOffset(ui::Point{0, 120});
    const int buttons = int(page->tabButtons().size());
    page->pushViewController(fakeScreen("covering"), true);
    settle();
    page->didReceiveMemoryWarning();
    EXPECT_FALSE(page->isViewLoaded());
    nav->popViewControllerAnimated(true);
    settle();
    ASSERT_TRUE(page->isViewLoaded());
    EXPECT_EQ(page->currentSelectType, 2);
    EXPECT_EQ(int(page->tabButtons().size()), buttons);
    ASSERT_TRUE(page->existingList(2));
    EXPECT_DOUBLE_EQ(page->existingList(2)->contentOffset().y, 120);
    EXPECT_EQ(page->lastMemWarningOffset, 0);
    EXPECT_EQ(sent("user.getUserInfo"), 1) << "the kept profile is shown again";
}

TEST_F(ShopkeeperTest, OwnPageAndTheChatButton)
{
    auto page = open(shopProfile(false, 1));
    tap(page->chatButton());
    settle();
    EXPECT_NE(nav->topViewController(), page);
}

TEST_F(ShopkeeperTest, AvatarsOfShopkeepersOpenThePage)
{
    auto root = std::make_shared<QOVAViewController>();
    answer("user.getUserInfo", okReply(shopProfile(false, 1)));
    show(root);
    root->goUserDetailWithUid(kShop, 16);
    settle();
    auto page = std::dynamic_pointer_cast<ShopkeeperProfileViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->userId(), kShop);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed);
}
