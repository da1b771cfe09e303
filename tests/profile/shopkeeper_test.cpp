// A shop owner's homepage: the loads, the tab bar by the owner's kind, the
// score row, the header kept in step with every list, and the rebuild after
// a memory warning.

#include "tests/profile/profile_support.h"

#include "profile/ShopkeeperProfileViewController.h"
#include "profile/ProfileMetrics.h"

#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAReviewLevelView.h"
#include "ui/TouchAbleCollectionView.h"

#include "community/broadcasts/BroadcastDetailViewController.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAChatData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"

#include <QImage>

#include <cmath>

using namespace profiletest;

namespace {

// The shop owner's id. Profiles answer with it, and requests are expected to carry it as "801".
constexpr qint64 kShop = 801;

// The owner record inside a profile. canBroadcast decides whether the broadcast tab exists, and
// the other arguments feed the score row.
QVariantMap owner(int canBroadcast, double goodPercent = 98, double serviceDelta = 1.5, double servicePoint = 90)
{
    return {{"userId", kShop},          {"shopName", "小鹿的店"},        {"goodPercent", goodPercent},
            {"servicePoint", servicePoint}, {"serviceDelta", serviceDelta}, {"canBroadcast", canBroadcast}};
}

// `extra` is copied first and the fixed keys are inserted over it, so extra can add keys such as
// brandAuth but cannot change the id, kind or counts. A non-empty `ownerInfo` replaces
// owner(canBroadcast), so its own canBroadcast wins.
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

// The tags of the tab buttons in display order. Going by the lists the tests read, 1 holds
// outfits, 2 goods and 3 broadcasts.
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
        // The shared coupon cache is cleared before and after each test, so this page never finds
        // coupon data left by another test.
        QOVAGlobalInstance::sharedInstance()->shopCouponDataCache.clear();
        // Paged lists and plain answers both.
        answerPages(QStringLiteral("none"), {}, {});
        // Every shop asks for its coupons, so an empty coupon list is the default answer.
        answers_.insert("coupon.getInfoByViewUserId", okReply({{"couponList", QVariantMap()}}));
    }
    void TearDown() override
    {
        QOVAGlobalInstance::sharedInstance()->shopCouponDataCache.clear();
        ProfileTest::TearDown();
    }
    std::shared_ptr<ShopkeeperProfileViewController> open(const QVariantMap& profile)
    {
        // The profile answer is installed before the page is made. The page comes from the
        // directory's shopkeeperProfile slot, so the cast also checks which controller that slot
        // builds.
        answers_.insert("user.getUserInfo", okReply(profile));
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
    // The coupons are asked for before the profile, and the profile request names the shop through
    // fuserId.
    ASSERT_GE(transport->requests().size(), 2);
    EXPECT_EQ(method(0), "coupon.getInfoByViewUserId");
    EXPECT_EQ(method(1), "user.getUserInfo");
    EXPECT_EQ(feedstest::param(transport->requests().at(1), "fuserId"), "801");
    ASSERT_TRUE(page->userData);
    EXPECT_EQ(page->userNamelabel()->text(), "小鹿的店");
    // Fans and likes share one label, joined by four spaces.
    EXPECT_EQ(page->fansAndLoveLabel()->text(), "粉丝: 120    获得喜欢: 45");
    EXPECT_TRUE(page->shopCouponData);
    savePicture("shopkeeper-page.png");
}

TEST_F(ShopkeeperTest, AFailedProfileTipsAndLeavesOnlyTheBarAndBack)
{
    answers_.insert("user.getUserInfo", feedstest::serviceError("店铺不存在"));
    // The page is made directly and given the id, with the refusing profile answer already
    // installed.
    auto page = std::make_shared<ShopkeeperProfileViewController>();
    page->setUserId(kShop);
    show(page);
    settle();
    EXPECT_FALSE(page->userData);
    EXPECT_TRUE(presenter->tips.contains("店铺不存在")) << presenter->tips.join("|").toStdString();
    // Without a profile, the scroll view and header are never built; only the back button and the
    // navigation bar background remain.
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
    // A goods publisher loses tab 1, and canBroadcast 1 or 2 adds tab 3. Only the four-tab row
    // uses the narrower 35-point margin; the other rows use 40.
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
        // Each tab gets an equal share of the width inside the margins. On a 320-point view with
        // four tabs, t = (320 - 70) / 4 = 62.5, so the first centre is 35 + 31.25 = 66.25.
        const double t = (w - 2 * c.margin) / c.tabs.size();
        const auto& first = page->tabButtons().first();
        EXPECT_DOUBLE_EQ(first->center().x, c.margin + t / 2);
        EXPECT_DOUBLE_EQ(first->bounds().size.width, t);
        // The first tab is selected after loading: at full size, the others at 0.8.
        EXPECT_EQ(page->currentSelectType, c.tabs.first());
        EXPECT_DOUBLE_EQ(first->transform().a, 1.0);
        EXPECT_DOUBLE_EQ(page->tabButtons().last()->transform().a, 0.8);
        // The horizontal scroll view holds one screen-width page per tab.
        EXPECT_DOUBLE_EQ(page->subScrollView()->contentSize().width, device::info().screenWidth * c.tabs.size());
        // Only the selected first tab is required to have its list built after loading.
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
    // A good rating of 0 shows "服务评分: 无" and hides both the stars and the trend, whatever the
    // delta. Otherwise a positive delta reads "↑", a negative one "↓" with its magnitude, and 0
    // shows nothing. A service point of 0 is stored as 100 while 80 and 90 stay as they are.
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
        // An upward trend is drawn on pink (255, 121, 168) and a downward one on green (150, 216,
        // 8). The case with a zero rating is skipped, since its trend is hidden.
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
    // Brand authentication lengthens the header by 47 points and grows the header background with
    // it. The strip and logo show, and the brand name is printed.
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
    // Scrolling the outfit list by 100 moves the header up by 100. Every other list (2, 3, 4) is
    // set to the same offset, so a tab switch finds the header in place.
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
    // An offset of exactly 0 leaves the header at -100 and the cover frame untouched, instead of
    // snapping back to the top.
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
    // On a 320 by 568 screen the cover rests at 162 high. Pulled down 200 it would be 362 high,
    // more than the 320 width, so it becomes a 362 square at x = (320 - 362) / 2 = -21. Pulled
    // down 100 it is 262 high, still under the width, and stays 320 wide.
    ScreenSize size(320, 568);
    auto page = open(shopProfile(false, 1));
    page->existingList(1)->setContentOffset(ui::Point{0, -200});
    EXPECT_EQ(page->majorImageView()->frame(), (ui::Rect{{-21, 0}, {362, 362}}));
    page->existingList(1)->setContentOffset(ui::Point{0, -100});
    EXPECT_EQ(page->majorImageView()->frame(), (ui::Rect{{0, 0}, {320, 262}}));
}

TEST_F(ShopkeeperTest, TheBroadcastListFollowsWheneverItsTabExists)
{
    // canBroadcast 2 also creates the broadcast list, and that list follows the outfit list's
    // offset like the others.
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
    // The warning comes while another screen covers the page, and the view is unloaded. On the way
    // back, the selected tab, the buttons and the goods list's offset of 120 are rebuilt.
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
    // The offset kept across the warning is reset to 0 once used. The kept profile is reused, so
    // user.getUserInfo was still asked only once.
    EXPECT_EQ(page->lastMemWarningOffset, 0);
    EXPECT_EQ(sent("user.getUserInfo"), 1) << "the kept profile is shown again";
}

TEST_F(ShopkeeperTest, OwnPageAndTheChatButton)
{
    // Another owner: the follow button follows; chat opens a chat with the owner.
    auto page = open(shopProfile(false, 1));
    // For another shop, the follow button offers "加关注" and the chat button pushes a screen over
    // the page.
    EXPECT_EQ(page->followButton()->currentTitle(), "加关注");
    tap(page->chatButton());
    settle();
    EXPECT_NE(nav->topViewController(), page);

    // The own shop: the follow button in its self mode; chat and share stay.
    QVariantMap own = shopProfile(false, 1);
    // With the same profile under the signed-in id, the follow button shows "我自己" and takes no
    // touches, while the chat and share buttons remain.
    own.insert("userId", kMe);
    answers_.insert("user.getUserInfo", okReply(own));
    auto mine = std::make_shared<ShopkeeperProfileViewController>();
    mine->setUserId(kMe);
    show(mine);
    settle();
    EXPECT_EQ(mine->followButton()->currentTitle(), "我自己");
    EXPECT_FALSE(mine->followButton()->isUserInteractionEnabled());
    EXPECT_FALSE(mine->chatButton()->isHidden());
    EXPECT_TRUE(mine->shareButton());
}

TEST_F(ShopkeeperTest, AvatarsOfShopkeepersOpenThePage)
{
    auto root = std::make_shared<QOVAViewController>();
    answers_.insert("user.getUserInfo", okReply(shopProfile(false, 1)));
    show(root);
    // A user type of 16 sends the avatar route to the shopkeeper page, which is pushed with the
    // bottom bar hidden.
    root->goUserDetailWithUid(kShop, 16);
    settle();
    auto page = std::dynamic_pointer_cast<ShopkeeperProfileViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->userId(), kShop);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed);
}

namespace {

// Goods ids run from first to first + count - 1, keyed by index strings. Recommended ids are 900 +
// first + i, so goodsPage(1, 3, 2) recommends 901 and 902.
QByteArray goodsPage(int first, int count, int recommended = 0)
{
    QVariantMap goods;
    for (int i = 0; i < count; ++i)
        goods.insert(QString::number(i), QVariantMap{{"goodsId", first + i}, {"price", 99}, {"title", QStringLiteral("连衣裙 %1").arg(first + i)},
                                                     {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(first + i)},
                                                     {"width", 600}, {"height", 800}});
    QVariantMap rec;
    for (int i = 0; i < recommended; ++i)
        rec.insert(QString::number(i), QVariantMap{{"goodsId", 900 + first + i},
                                                   {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(900 + i)}});
    return okReply({{"goodsList", goods}, {"recommendGoodsList", rec}});
}

// Recommended outfit ids are 800 + first + i, so a page starting at 100 recommends 900, 901 and so
// on, all by the shop.
QByteArray suitsWithRecommended(int first, int count, int recommended)
{
    QVariantMap rec;
    for (int i = 0; i < recommended; ++i)
        rec.insert(QString::number(i), QVariantMap{{"suitId", 800 + first + i}, {"userId", kShop},
                                                   {"image", QStringLiteral("http://127.0.0.1:8080/img/suit/%1.jpg").arg(800 + i)}});
    return feedstest::suitPage(first, count, QStringLiteral("suitList"), {{"recommendSuitList", rec}});
}

// Coupon i needs 100 * (i + 1) and takes off 10 * (i + 1), with ids from 10. For example,
// coupons(2) gives 100/10 and 200/20.
QByteArray coupons(int count)
{
    QVariantMap list;
    for (int i = 0; i < count; ++i)
        list.insert(QString::number(i), QVariantMap{{"couponId", 10 + i}, {"reachPrice", 100 * (i + 1)}, {"favorablePrice", 10 * (i + 1)}});
    return okReply({{"couponList", list}});
}

// The coupon box's tickets: image views with a label, inside the header's bordered child.
QList<std::shared_ptr<ui::ImageView>> tickets(const ui::View& header)
{
    QList<std::shared_ptr<ui::ImageView>> out;
    for (const auto& child : header.subviews())
        for (const auto& inner : child->subviews())
            if (auto ticket = std::dynamic_pointer_cast<ui::ImageView>(inner); ticket && !inner->subviews().empty())
                out << ticket;
    return out;
}

int ticketCount(const ui::View& header)
{
    return int(tickets(header).size());
}

// The mean relative luminance of a picture's opaque pixels (0 black, 1 white).
double meanLuminance(const ui::Image& image)
{
    const QImage pixels = image.qimage().convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    int n = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor c = pixels.pixelColor(x, y);
            // Pixels under half opacity are skipped, so transparent parts of a ticket do not
            // lighten the mean.
            if (c.alpha() < 128)
                continue;
            // Each sRGB channel is linearised (divided by 12.92 up to 0.03928, else raised to the
            // power 2.4) before the Rec. 709 weights are applied.
            auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            sum += 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
            ++n;
        }
    // A picture without an opaque pixel counts as white, 1, which fails the contrast check below.
    return n ? sum / n : 1;
}

} // namespace

TEST_F(ShopkeeperTest, ListsPageUntilAnEmptyPageAndAppendRecommendedItems)
{
    // Pages of 20, 5 and 3 outfits come first, then an empty fallback page. Their recommended
    // items number 2, 1 and 0.
    answerPages("suit.getList", {suitsWithRecommended(100, 20, 2), suitsWithRecommended(200, 5, 1), suitsWithRecommended(300, 3, 0)},
                feedstest::suitPage(0, 0, QStringLiteral("suitList")));
    answers_.insert("user.getUserInfo", okReply(shopProfile(false, 1)));
    answers_.insert("coupon.getInfoByViewUserId", okReply({}));
    auto page = std::make_shared<ShopkeeperProfileViewController>();
    page->setUserId(kShop);
    show(page);
    settle();
    EXPECT_EQ(sent("suit.getList"), 1);
    EXPECT_EQ(feedstest::param(last("suit.getList"), "viewUserId"), "801");
    EXPECT_EQ(page->suitDatasource->listArray().size(), 20);
    EXPECT_EQ(page->recommendSuitList.size(), 2);
    // Each loadMoreData asks for the next page number, 2, 3 and then 4; the fourth request gets
    // the empty fallback.
    for (int expectedPages : {2, 3, 4}) {
        page->loadMoreData();
        settle();
        EXPECT_EQ(sent("suit.getList"), expectedPages);
        EXPECT_EQ(feedstest::param(last("suit.getList"), "page"), QString::number(expectedPages));
    }
    // That makes 20 + 5 + 3 = 28 outfits, since the pages of 5 and 3 did not stop paging. The
    // recommended lists add up to 2 + 1 = 3.
    EXPECT_EQ(page->suitDatasource->listArray().size(), 28) << "a short page does not end paging";
    EXPECT_EQ(page->recommendSuitList.size(), 3) << "recommended items of later pages are appended";
    EXPECT_TRUE(page->suitDatasource->noMoreData);
    page->loadMoreData();
    settle();
    // After the empty page, a further loadMoreData sends no request.
    EXPECT_EQ(sent("suit.getList"), 4) << "an empty page ends paging";
    // The header holds the recommendation board.
    auto waterfall = std::dynamic_pointer_cast<WFCollectionView>(page->existingList(1));
    ASSERT_TRUE(waterfall);
    // The outfit waterfall's header is the page header plus the recommendation board's height.
    EXPECT_DOUBLE_EQ(waterfall->headerView()->frame().size.height, page->headerBottom() + QOVARecommendShowBoard::boardHeight());
}

TEST_F(ShopkeeperTest, CouponBoxShowsAtMostThreeTicketsWithTheNextHeader)
{
    struct Case {
        int coupons;
        int tickets;
    };
    for (const Case c : {Case{4, 3}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.coupons);
        // Each case clears the coupon cache and both kinds of answers, so only its own coupon
        // count reaches the page.
        QOVAGlobalInstance::sharedInstance()->shopCouponDataCache.clear();
        paged_.clear();
        answers_.clear();
        answerPages("goods.getListByUserId", {goodsPage(1, 4)}, goodsPage(0, 0));
        answers_.insert("coupon.getInfoByViewUserId", coupons(c.coupons));
        // A goods publisher without broadcasts has tabs {2, 4}, so the goods list is the selected
        // one and carries the coupon box.
        auto page = open(shopProfile(true, 0));
        ASSERT_EQ(page->currentSelectType, 2);
        auto waterfall = std::dynamic_pointer_cast<WFCollectionView>(page->existingList(2));
        ASSERT_TRUE(waterfall && waterfall->headerView()) << presenter->tips.join("|").toStdString() << sent("goods.getListByUserId");
        EXPECT_EQ(page->goodsDatasource->listArray().size(), 4);
        EXPECT_EQ(ticketCount(*waterfall->headerView()), c.tickets);
        // The coupon box adds 55 points to the header only when there is at least one coupon. Four
        // coupons show just three tickets.
        EXPECT_DOUBLE_EQ(waterfall->headerView()->frame().size.height, page->headerBottom() + (c.coupons ? 55 : 0));
        // Each ticket lies inside the box, before the arrow, and its white text stands out on it.
        for (const auto& ticket : tickets(*waterfall->headerView())) {
            const ui::Rect box = ticket->superview()->bounds();
            EXPECT_GE(ticket->frame().minY(), 0);
            EXPECT_LE(ticket->frame().maxY(), box.size.height);
            // Each ticket ends before the 45 points kept at the screen's right, with 1e-9 slack
            // for rounding.
            EXPECT_LE(ticket->frame().maxX(), profile::screenWidth() - 45 + 1e-9);
            EXPECT_GT(ticket->frame().size.width, 40) << "room for a ticket's text";
            auto text = std::dynamic_pointer_cast<ui::Label>(ticket->subviews().front());
            ASSERT_TRUE(text);
            EXPECT_EQ(text->textColor(), ui::Color::white());
            EXPECT_FALSE(text->text().isEmpty());
            // Contrast of white against the ticket: (1 + 0.05) / (L + 0.05) at least 2.
            EXPECT_LT(meanLuminance(ticket->image()), 0.475) << "white text on a pale ticket cannot be read";
        }
        if (c.coupons == 4)
            savePicture("shopkeeper-goods-coupons.png");
    }
}

namespace {

// A broadcast row by `userId` whose socialShowType is `social`; publishTime grows with the id.
QVariantMap post(qint64 id, qint64 userId, int social)
{
    return QVariantMap{{"broadcastId", id},        {"userId", userId}, {"username", QStringLiteral("店%1").arg(userId)},
                       {"publishTime", 1773400000 + id}, {"title", QStringLiteral("广播%1").arg(id)},
                       {"socialShowType", social}, {"categoryName", QStringLiteral("新品")}};
}

// The socialShowType of each loaded broadcast, in list order.
QList<int> socials(const ShopkeeperProfileViewController& page)
{
    QList<int> out;
    for (const auto& item : page.broadcastDatasource->listArray())
        out << std::dynamic_pointer_cast<QOVABroadcastData>(item)->socialShowType;
    return out;
}

} // namespace

TEST_F(ShopkeeperTest, AShopWithoutBroadcastsShowsTheGreenPictureAndNoTip)
{
    answerPages("goods.getListByUserId", {goodsPage(1, 2)}, goodsPage(0, 0));
    // The broadcast list answers empty, both for the first page and for any later one.
    answerPages("broadcast.getList", {okReply({{"list", QVariantMap()}})}, okReply({{"list", QVariantMap()}}));
    auto page = open(shopProfile(true, 1));
    tap(page->tabButtons().at(1));
    settle();
    ASSERT_EQ(page->currentSelectType, 3);
    EXPECT_EQ(sent("broadcast.getList"), 1);
    EXPECT_EQ(feedstest::param(last("broadcast.getList"), "viewUserId"), "801");
    auto table = std::dynamic_pointer_cast<ui::TableView>(page->existingList(3));
    ASSERT_TRUE(table);
    // The empty list gets a 200-point footer holding a single view, raises no tip, and marks the
    // list as having no more data.
    ASSERT_TRUE(table->tableFooterView());
    EXPECT_DOUBLE_EQ(table->tableFooterView()->frame().size.height, 200);
    EXPECT_EQ(table->tableFooterView()->subviews().size(), 1u);
    EXPECT_TRUE(presenter->tips.isEmpty()) << presenter->tips.join("|").toStdString();
    EXPECT_TRUE(page->broadcastDatasource->noMoreData);
    savePicture("shopkeeper-no-broadcasts.png");
}

TEST_F(ShopkeeperTest, AFollowChangeTagsThePublishersRowsFromAPlainRelationOnly)
{
    struct Case {
        int tappedRelation;
        bool followed;
        bool dropTappedRow;
        QList<int> after;
    };
    // Row 30 is the tapped one, 29 belongs to user 701, and the others are the shop's. Following
    // from a tapped relation of 0 turns the shop's 0 rows into 1 and its 4 into 5. Unfollowing
    // from 1 turns its 1 rows into 0 and keeps the 4, and a tapped relation of 2 changes nothing.
    const Case cases[] = {
        {0, true, false, {1, 0, 5, 1}},
        {1, false, false, {0, 0, 4, 0}},
        {2, true, false, {2, 0, 4, 0}},
        {0, true, true, {0, 0, 4, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tappedRelation);
        paged_.clear();
        answers_.clear();
        answers_.insert("coupon.getInfoByViewUserId", okReply({}));
        answers_.insert("broadcast.getInfo", okReply({{"broadcastId", 30}, {"userId", kShop}, {"title", "x"}}));
        QVariantList rows;
        rows << post(30, kShop, c.tappedRelation) << post(29, 701, 0) << post(28, kShop, 4) << post(27, kShop, c.tappedRelation == 1 ? 1 : 0);
        answerPages("broadcast.getList", {okReply({{"list", keyed(rows)}})}, okReply({{"list", QVariantMap()}}));
        auto page = open(shopProfile(true, 1));
        tap(page->tabButtons().at(1));
        settle();
        auto table = std::dynamic_pointer_cast<ui::TableView>(page->existingList(3));
        ASSERT_TRUE(table);
        ASSERT_EQ(page->broadcastDatasource->listArray().size(), 4);
        // Selecting row 0 opens the detail of broadcast 30, answered by broadcast.getInfo. The
        // test then calls the detail's followChanged callback directly.
        page->didSelectRowAtIndexPath(*table, {0, 0});
        settle();
        auto detail = std::dynamic_pointer_cast<BroadcastDetailViewController>(nav->topViewController());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->broadcastId, 30);
        // If the tapped row is removed from the list before the callback, the remaining rows keep
        // their relations.
        if (c.dropTappedRow)
            page->broadcastDatasource->mutableListArray().removeFirst();
        ASSERT_TRUE(detail->followChanged);
        detail->followChanged(c.followed);
        QList<int> expected = c.after;
        if (c.dropTappedRow)
            expected.removeFirst();
        EXPECT_EQ(socials(*page), expected);
    }
}

TEST_F(ShopkeeperTest, TapsOpenTheDetailPagersOverTheirLists)
{
    QList<qint64> suitsOpened;
    std::shared_ptr<QOVAStyleDataSource> suitList;
    // The slot records each opened outfit id and the list the pager was given.
    screens::directory().outfitDetail.suitDetailInList.fill(
        [&](const std::shared_ptr<QOVASuitData>& suit, const std::shared_ptr<QOVAStyleDataSource>& list,
            std::weak_ptr<QOVACollectSuitDelegate>, std::weak_ptr<QOVAScrollPositionDelegate>,
            const screens::OutfitDetailScreens::SuitDetailOptions&) -> screens::Screen {
            suitsOpened << suit->suitId;
            suitList = list;
            return fakeScreen("outfit");
        });
    screens::GoodsDetailOptions goodsOpened;
    screens::directory().goods.goodsDetailInList.fill([&](const screens::GoodsDetailOptions& o) -> screens::Screen {
        goodsOpened = o;
        return fakeScreen("goods");
    });
    answerPages("suit.getList", {suitsWithRecommended(100, 3, 2)}, feedstest::suitPage(0, 0, QStringLiteral("suitList")));
    answerPages("goods.getListByUserId", {goodsPage(1, 3, 2)}, goodsPage(0, 0));
    auto page = open(shopProfile(false, 1));

    // Outfit ids start at 100, so row 1 is 101.
    auto outfit = std::dynamic_pointer_cast<QOVASuitData>(page->suitDatasource->listArray().at(1));
    page->selectSuitWithSuitData(outfit);
    settle();
    ASSERT_EQ(suitsOpened, (QList<qint64>{101}));
    // A tap on a list row hands the pager the page's own data source.
    EXPECT_EQ(suitList, page->suitDatasource) << "the pager swipes through the page's own list";
    nav->popViewControllerAnimated(false);
    settle();

    // A recommended outfit: the pager swipes through the recommended outfits.
    page->tapRecommendShowBoardImage(page->recommendSuitList.at(1), 1);
    settle();
    ASSERT_EQ(suitsOpened.size(), 2);
    EXPECT_EQ(suitsOpened.last(), 901);
    EXPECT_EQ(suitList->listArray().size(), 2);
    nav->popViewControllerAnimated(false);
    settle();

    // With tabs {1, 2, 3, 4}, button 1 is the goods tab. Its first recommended item is 900 + 1 + 0
    // = 901, and the goods pager gets both recommended items.
    tap(page->tabButtons().at(1));
    settle();
    ASSERT_EQ(page->recommendGoodList.size(), 2);
    page->tapRecommendShowBoardImage(page->recommendGoodList.at(0), 2);
    settle();
    EXPECT_EQ(goodsOpened.goodsId, 901);
    EXPECT_EQ(goodsOpened.goodsInfoDataArray.size(), 2);
    EXPECT_EQ(dynamic_cast<ui::ViewController*>(nav->topViewController().get())->title(), "goods");
}

TEST_F(ShopkeeperTest, AppearingAgainReloadsNothing)
{
    auto page = open(shopProfile(false, 1));
    const auto before = transport->requests().size();
    page->pushViewController(fakeScreen("covering"), true);
    settle();
    nav->popViewControllerAnimated(true);
    settle();
    // Coming back after a push sends no request at all.
    EXPECT_EQ(transport->requests().size(), before);
}

TEST_F(ShopkeeperTest, TheCouponBoxOpensTheShopsCoupons)
{
    std::shared_ptr<ShopCouponData> shown;
    screens::directory().promotions.shopCouponPopup.fill(
        [&](const std::shared_ptr<ShopCouponData>& data, std::function<void()>) { shown = data; });
    answerPages("goods.getListByUserId", {goodsPage(1, 2)}, goodsPage(0, 0));
    answers_.insert("coupon.getInfoByViewUserId", coupons(2));
    auto page = open(shopProfile(true, 0));
    auto waterfall = std::dynamic_pointer_cast<WFCollectionView>(page->existingList(2));
    ASSERT_TRUE(waterfall && waterfall->headerView());
    ASSERT_FALSE(waterfall->headerView()->subviews().empty());
    // The header's first subview is the coupon box. Tapping it hands the page's own coupon data,
    // with both coupons, to the popup slot.
    tap(waterfall->headerView()->subviews().front());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown, page->shopCouponData);
    EXPECT_EQ(shown->couponListArray.size(), 2);
}

// 粉丝 and 获得喜欢 are the service's after each follow and like it took that
// moved the shop's counts, both ways, asked at once while the page shows and
// on its return when covered; a change of somebody else's counts asks nothing.
TEST_F(ShopkeeperTest, TheFansAndLikesFollowTheChangesTheServiceTook)
{
    answers_.insert("social.follow", okReply({}));
    answers_.insert("social.unfollow", okReply({}));
    answers_.insert("suit.collectSuit", okReply({}));
    auto page = open(shopProfile(false, 1));
    ASSERT_EQ(page->fansAndLoveLabel()->text(), "粉丝: 120    获得喜欢: 45");
    // Builds a profile answer with the given counts and follow state; each step installs one as
    // what the service reports next.
    const auto counted = [](int fans, int likes, bool followed) {
        QVariantMap p = shopProfile(false, 1);
        p.insert("fansCount", fans);
        p.insert("goodCount", likes);
        p.insert("isFollowed", followed);
        return okReply(p);
    };
    // Traced through the steps, the label goes 120/45, then 121/45 after the follow, 121/46 after
    // the covered like, stays 121/46 for user 77, and reads 120/46 after the unfollow.
    const struct {
        const char* name;
        std::function<void()> act;
        bool covered;
        QByteArray serviceNow;
        int asks;
        const char* shown;
    } steps[] = {
        {"follow", [&] { page->followButton()->buttonPressed(); }, false, counted(121, 45, true), 1, "粉丝: 121    获得喜欢: 45"},
        {"a like of the shop's outfit, covered", [] { QOVADotNetAPIManager::collectSuitWithSuitId(5, kShop, {}); }, true,
         counted(121, 46, true), 1, "粉丝: 121    获得喜欢: 46"},
        {"somebody else's follow", [] { QOVADotNetAPIManager::followWithUserId(77, {}); }, false, counted(0, 0, false), 0,
         "粉丝: 121    获得喜欢: 46"},
        {"unfollow", [&] { page->followButton()->buttonPressed(); }, false, counted(120, 46, false), 1, "粉丝: 120    获得喜欢: 46"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        answers_.insert("user.getUserInfo", step.serviceNow);
        const int before = sent("user.getUserInfo");
        // The covering screen is pushed before acting, so the change happens while the page is
        // hidden.
        if (step.covered) {
            page->pushViewController(fakeScreen("covering"), false);
            settle();
        }
        step.act();
        settle();
        if (step.covered) {
            EXPECT_EQ(sent("user.getUserInfo"), before) << "nothing asked while covered";
            nav->popViewControllerAnimated(false);
            settle();
        }
        EXPECT_EQ(sent("user.getUserInfo") - before, step.asks);
        EXPECT_EQ(page->fansAndLoveLabel()->text(), QString::fromUtf8(step.shown));
    }
    // The last step unfollowed, so the button ends unfollowed.
    EXPECT_FALSE(page->followButton()->alreadyFollowed);
}
