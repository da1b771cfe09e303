// A shop owner's details: when the shop card shows, the rating lines, the
// hidden zero values and the homepage link.

#include "tests/profile/profile_support.h"

#include "profile/ShopkeeperInfoViewController.h"

#include "ui/TouchAbleTableView.h"

#include "core/QOVAUserData.h"
#include "platform/views/label.h"

using namespace profiletest;

namespace {

// Builds a user of type 16 with a shop record. The three rating deltas 0, -3 and 1.5 give one
// equal, one lower and one higher line for the rating test.
std::shared_ptr<QOVAUserData> shopOwner(const QString& homePage, bool platformRun)
{
    auto user = std::make_shared<QOVAUserData>();
    user->userId = 801;
    user->userType = 16;
    user->userHomePage = homePage;
    // isPlatformUser hides the shop card even when the homepage is a full address.
    user->isPlatformUser = platformRun;
    user->userstyle = QStringLiteral("日系甜美");
    user->userWeixin = QStringLiteral("xiaolu_shop");
    user->userLocation = QStringLiteral("广东省 广州市");
    user->userGender = 0;
    user->userHeight = 165;
    auto owner = std::make_shared<QOVAOwnerInfoData>();
    owner->shopName = QStringLiteral("小鹿的店");
    owner->goodPercent = 98;
    owner->shopCollectCount = 321;
    owner->descriptionPoint = 4.8f;
    owner->descriptionDelta = 0;
    owner->servicePoint = 4.7f;
    owner->serviceDelta = -3;
    owner->shippingPoint = 4.9f;
    owner->shippingDelta = 1.5f;
    user->ownerInfoData = owner;
    return user;
}

} // namespace

class ShopkeeperInfoTest : public ProfileTest {
protected:
    std::shared_ptr<ShopkeeperInfoViewController> open(const std::shared_ptr<QOVAUserData>& user)
    {
        auto screen = std::make_shared<ShopkeeperInfoViewController>();
        screen->userData = user;
        show(screen);
        settle();
        return screen;
    }
};

TEST_F(ShopkeeperInfoTest, TheShopCardShowsOnlyForAnOwnHomepage)
{
    struct Case {
        QString homePage;
        bool platformRun;
        bool shown;
    };
    const Case cases[] = {
        {"http://shop.example.cn/801", false, true},
        {"http://", false, false},
        {"", false, false},
        {"http://shop.example.cn/801", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.homePage.toStdString());
        auto screen = open(shopOwner(c.homePage, c.platformRun));
        EXPECT_EQ(bool(screen->shopCard()), c.shown);
        // The style card moves from y 20 to y 162 when the card shows, so the card and its gap
        // take 142 points.
        EXPECT_DOUBLE_EQ(screen->styleCard()->frame().origin.y, c.shown ? 162 : 20);
        // Only the one shown case and the empty-address case save pictures, so each file is
        // written by exactly one case.
        if (c.shown)
            savePicture("shopkeeper-info-card.png");
        else if (c.homePage.isEmpty())
            savePicture("shopkeeper-info-no-card.png");
    }
}

TEST_F(ShopkeeperInfoTest, RatingsCompareWithPeersAndPrintTheGoodRatingUnchanged)
{
    auto screen = open(shopOwner("http://shop.example.cn/801", false));
    const auto lines = screen->shopLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.at(0)->text(), "小鹿的店");
    // The good rating keeps its value and prints with two decimals, while the points and the
    // deltas print with one decimal.
    EXPECT_EQ(lines.at(1)->text(), "好评率  98.00%  收藏数 321");
    // A delta of 0 still reads "高于" in the highlight red, like the positive 1.5. The negative -3
    // reads "低于" with its magnitude, 3.0%, in dark grey.
    EXPECT_EQ(lines.at(2)->text(), "描述相符4.8高于同行0.0%");
    EXPECT_EQ(lines.at(2)->textColor(), ui::Color::rgb255(255, 102, 102));
    EXPECT_EQ(lines.at(3)->text(), "服务态度4.7低于同行3.0%");
    EXPECT_EQ(lines.at(3)->textColor(), ui::Color::rgb255(51, 51, 51));
    EXPECT_EQ(lines.at(4)->text(), "发货速度4.9高于同行1.5%");
}

TEST_F(ShopkeeperInfoTest, ZeroFiguresAreHiddenAndGenderZeroIsFemale)
{
    auto user = shopOwner("", false);
    user->userHeight = 0;
    user->userWeight = 0;
    user->userQQ = 0;
    auto screen = open(user);
    // Zero height, weight and QQ hide their labels instead of showing an empty text. With no
    // birthday set, the star sign label is hidden too.
    EXPECT_TRUE(screen->valueLabel("身高")->isHidden());
    EXPECT_TRUE(screen->valueLabel("体重")->isHidden());
    EXPECT_TRUE(screen->valueLabel("QQ")->isHidden());
    EXPECT_EQ(screen->valueLabel("性别")->text(), "女");
    EXPECT_TRUE(screen->valueLabel("星座")->isHidden()) << "no birthday given";

    user = shopOwner("", false);
    // An eleven-digit QQ, above the 32-bit range, prints whole.
    user->userQQ = 12345678901LL;
    user->userWeight = 48;
    user->userGender = 1;
    screen = open(user);
    EXPECT_EQ(screen->valueLabel("QQ")->text(), "12345678901");
    // The units here carry no space ("48Kg", "165CM"), unlike the "48 Kg" on the personal facts
    // page.
    EXPECT_EQ(screen->valueLabel("体重")->text(), "48Kg");
    EXPECT_EQ(screen->valueLabel("身高")->text(), "165CM");
    EXPECT_EQ(screen->valueLabel("性别")->text(), "男");
}

TEST_F(ShopkeeperInfoTest, TheShopCardOpensTheHomepageModally)
{
    QStringList opened;
    int presented = 0;
    // The slots record the requested address and count modal presentations through locals captured
    // by reference.
    screens::directory().uiKit.webPage.fill([&](const QString& url, bool, bool) -> screens::Screen {
        opened << url;
        return fakeScreen("web");
    });
    screens::directory().appShell.presentModalNavi.fill([&](const screens::Screen&) { ++presented; });
    auto screen = open(shopOwner("http://shop.example.cn/801", false));
    // Tapping the card opens the stored homepage unchanged and presents its page once.
    tap(screen->shopCard());
    EXPECT_EQ(opened, QStringList{"http://shop.example.cn/801"});
    EXPECT_EQ(presented, 1);
}
