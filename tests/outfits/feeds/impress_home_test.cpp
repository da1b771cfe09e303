/*
 * Checks the outfit feeds home screen: a four-page horizontal pager, a switch header of buttons
 * with an underline, a navigation bar that can hide, and a timer that polls the unread count of
 * followed outfits. The fixture signs in a user, clears the cached picks and follow lists, and
 * installs the outfit feeds into the screen directory. It also answers each service method with
 * one reply, which tests change with answer() and count with sent(). Pages sit W = 375 apart, so
 * page i is at offset i × W, and its button's underline is centred at W/8 + i × W/4.
 */
#include "outfits/feeds/CategoryListView.h"
#include "outfits/feeds/ImpressFollowView.h"
#include "outfits/feeds/ImpressHomeViewController.h"
#include "outfits/feeds/ImpressHotListViewCell.h"
#include "outfits/feeds/ImpressShopkeeperView.h"
#include "outfits/feeds/OutfitFeedsInstall.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/NaviBarView.h"

#include "platform/base/timer.h"
#include "platform/views/button.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/touch_simulator.h"

#include <gtest/gtest.h>

namespace {

using feedstest::suitPage;

QByteArray unread(int count)
{
    // The reply carries unreadCount as a quoted string.
    return QStringLiteral(R"({"result":0,"msg":"","data":{"unreadCount":"%1"}})").arg(count).toUtf8();
}

class ImpressHomeTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        QOVALocalDataManager::cleanDressImpressCache();
        QOVALocalDataManager::cleanFollowDressImpressCache();
        auto global = QOVAGlobalInstance::sharedInstance();
        // userInfoChanged is a bit set the home writes to; starting at 0 lets the tests see which
        // bits it sets.
        global->userInfoChanged = 0;
        auto user = std::make_shared<QOVAUserData>();
        user->userId = 42;
        user->followCount = 3;
        global->setUserData(user);
        // Puts the outfit feeds screens into the directory, where makeHome asks for the home.
        installOutfitFeeds();
        // Every page's request answered alike.
        answer("social.getUnreadStatusCount", unread(0));
        answer("suit.getChoiceness", suitPage(1, 6));
        answer("social.getStatusList", suitPage(100, 6, QStringLiteral("statusList")));
        answer("business.getRanking", feedstest::demoReply("business.getRanking"));
        answer("tag.getSuitList", feedstest::demoReply("tag.getSuitList"));
    }
    void TearDown() override
    {
        home.reset();
        QOVALocalDataManager::cleanDressImpressCache();
        QOVALocalDataManager::cleanFollowDressImpressCache();
        QOVAGlobalInstance::sharedInstance()->userInfoChanged = 0;
        QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
        FeedsScreenTest::TearDown();
    }
    void makeHome()
    {
        // The cast fails the test if the directory returns some other screen type.
        home = std::dynamic_pointer_cast<ImpressHomeViewController>(screens::directory().outfitFeeds.impressHome());
        ASSERT_TRUE(home);
    }
    void showHome()
    {
        makeHome();
        show(home);
        settle();
    }
    // The width of the test window; pages and underline positions are multiples of it.
    double W() const { return 375; }
    std::shared_ptr<ImpressHomeViewController> home;
};

TEST_F(ImpressHomeTest, StartsWithTheCachedListsAndPollsTheUnreadCountEveryMinute)
{
    QList<std::shared_ptr<QOVASuitData>> cached;
    for (int i = 0; i < 3; ++i)
        cached.append(std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 700 + i}, {"userId", 9}, {"width", 600}, {"height", 800}}));
    QOVALocalDataManager::saveDressImpressDataToLocal(cached);
    QOVALocalDataManager::saveFollowDressImpressDataToLocal(cached.mid(0, 2));

    answer("social.getUnreadStatusCount", unread(7));
    makeHome();
    // The home reads both caches when it is made, before its view exists.
    EXPECT_EQ(home->impressHotDataSource->listArray().size(), 3);
    EXPECT_EQ(home->impressFollowDataSource->listArray().size(), 2);
    EXPECT_FALSE(home->impressHotDataSource->isRequested) << "the first swipe-in still refreshes";
    EXPECT_TRUE(home->categoryDataSource->listArray().isEmpty());
    EXPECT_FALSE(home->isViewLoaded());
    runUntilIdle();
    EXPECT_EQ(sent("social.getUnreadStatusCount"), 1) << "asked once when made";
    // A count taken before the view loads also sets the ReloadFollowedFeed bit.
    EXPECT_EQ(home->unReadFollowCount(), 7);
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->userInfoChanged & QOVAGlobalInstance::ReloadFollowedFeed);

    show(home);
    settle();
    ASSERT_TRUE(home->followTipView());
    EXPECT_FALSE(home->followTipView()->isHidden()) << "a count taken before the view loaded shows";
    const ui::Rect dot = home->followTipView()->frame();
    // The dot sits 15 to the right of the follow button's centre, 5W/8 = W/8 + 2 × W/4.
    EXPECT_DOUBLE_EQ(dot.minX(), 5 * W() / 8 + 15);

    // A count of 0 hides the dot and leaves the bits alone; a failure keeps it.
    QOVAGlobalInstance::sharedInstance()->userInfoChanged = 0;
    answer("social.getUnreadStatusCount", unread(0));
    // The poll runs every 60 s. A count of 0 hides the dot and does not set the bit.
    advance(60);
    EXPECT_EQ(sent("social.getUnreadStatusCount"), 2);
    EXPECT_TRUE(home->followTipView()->isHidden());
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userInfoChanged & QOVAGlobalInstance::ReloadFollowedFeed, 0u);
    answer("social.getUnreadStatusCount", unread(3));
    advance(60);
    EXPECT_FALSE(home->followTipView()->isHidden());
    // A failure changes neither the dot nor the count kept from the last good reply.
    answer("social.getUnreadStatusCount", feedstest::serviceError("失败"));
    advance(60);
    EXPECT_EQ(sent("social.getUnreadStatusCount"), 4);
    EXPECT_FALSE(home->followTipView()->isHidden());
    EXPECT_EQ(home->unReadFollowCount(), 3);

    // A follow elsewhere asks again through the service client's refresher.
    answer("social.follow", R"({"result":0,"msg":"","data":{}})");
    // Following through the service client triggers a fifth unread request without waiting for the
    // timer.
    QOVADotNetAPIManager::followWithUserId(5, [](const QVariantMap&, const std::optional<net::Error>&) {});
    runUntilIdle();
    EXPECT_EQ(sent("social.getUnreadStatusCount"), 5);
}

TEST_F(ImpressHomeTest, LayoutOfTheBarsAndThePager)
{
    showHome();
    EXPECT_EQ(home->switchHeader()->frame(), (ui::Rect{{0, 63}, {W(), 40}}));
    auto pager = home->containView();
    // The pager starts below the 20-point top strip and fills the rest of the 667-high window.
    // Four pages make its content 4W wide.
    EXPECT_EQ(pager->frame(), (ui::Rect{{0, 20}, {W(), 667 - 20}}));
    EXPECT_EQ(pager->contentSize().width, 4 * W());
    EXPECT_EQ(home->impressView()->frame().minX(), 0);
    EXPECT_EQ(home->shopKeeperListView()->frame().minX(), 3 * W());
    const QStringList titles{"精选", "分类", "关注", "店主榜"};
    for (int i = 0; i < 4; ++i) {
        auto button = home->switchButton(i);
        EXPECT_EQ(button->titleLabel()->text(), titles.at(i));
        // Page 0 is selected: a pink title at full scale. The others are gray at 0.8.
        EXPECT_EQ(button->titleColorForState(ui::ControlStates::Normal),
                  i == 0 ? ui::Color::rgb255(255, 121, 168) : ui::Color::rgb255(102, 102, 102));
        EXPECT_DOUBLE_EQ(button->transform().a, i == 0 ? 1.0 : 0.8);
    }
    // The underline is centred on the first quarter of the width, W/8, and is 53 wide.
    EXPECT_DOUBLE_EQ(home->selectLine()->center().x, W() / 8);
    EXPECT_DOUBLE_EQ(home->selectLine()->width(), 53);
    // Z-order: the bar on top, the header over the pager.
    const auto& subviews = home->view()->subviews();
    // The navigation bar is the last subview, so it is drawn over the header and the pager.
    EXPECT_TRUE(std::dynamic_pointer_cast<NaviBarView>(subviews.back()));
    // Only the page in front has scrollsToTop set.
    EXPECT_TRUE(home->impressView()->scrollsToTop());
    EXPECT_FALSE(home->followView()->scrollsToTop());
    EXPECT_EQ(sent("suit.getChoiceness"), 1) << "the picks in front refresh when the home appears";
}

TEST_F(ImpressHomeTest, ShowOperationsSwitchOnlyToAnotherPage)
{
    // Before the view loads: the index alone; the view opens on that page.
    makeHome();
    // Before the view loads, showFollow only stores the index; nothing is laid out or requested
    // yet.
    screens::directory().outfitFeeds.showFollow(home);
    EXPECT_EQ(home->currentImpressSwitchType(), 2);
    EXPECT_FALSE(home->isViewLoaded());
    show(home);
    settle();
    // Loading the view applies the stored page: offset 2W, button 2 selected, and the underline
    // beneath it.
    EXPECT_DOUBLE_EQ(home->containView()->contentOffset().x, 2 * W());
    EXPECT_EQ(home->switchButton(2)->titleColorForState(ui::ControlStates::Normal), ui::Color::rgb255(255, 121, 168));
    EXPECT_DOUBLE_EQ(home->switchButton(2)->transform().a, 1.0);
    EXPECT_DOUBLE_EQ(home->switchButton(0)->transform().a, 0.8);
    EXPECT_DOUBLE_EQ(home->selectLine()->center().x, W() / 8 + 2 * W() / 4);
    // Only the page in front is refreshed; the picks behind it are not asked.
    EXPECT_EQ(sent("social.getStatusList"), 1);
    EXPECT_EQ(sent("suit.getChoiceness"), 0);

    // The same page again: nothing, not even a swipe-in.
    home->followView()->setScrollsToTop(false);
    screens::directory().outfitFeeds.showFollow(home);
    EXPECT_FALSE(home->followView()->scrollsToTop());

    // Each case calls one page's show method through a member pointer, then checks the page, the
    // offset and every button's scale.
    struct Case {
        void (ImpressHomeViewController::*show)();
        int page;
    } cases[] = {{&ImpressHomeViewController::showShopkeeper, 3},
                 {&ImpressHomeViewController::showCategory, 1},
                 {&ImpressHomeViewController::showPicks, 0}};
    for (const Case& c : cases) {
        (home.get()->*c.show)();
        settle();
        EXPECT_EQ(home->currentImpressSwitchType(), c.page);
        EXPECT_DOUBLE_EQ(home->containView()->contentOffset().x, c.page * W());
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(home->switchButton(i)->transform().a, i == c.page ? 1.0 : 0.8) << c.page << " " << i;
    }
    // After ending on the picks, only the picks scroll to top again.
    EXPECT_TRUE(home->impressView()->scrollsToTop());
    EXPECT_FALSE(home->followView()->scrollsToTop());
    // The picks were asked once, when shown last, and the shopkeeper ranking once, when its page
    // came to the front.
    EXPECT_EQ(sent("suit.getChoiceness"), 1);
    EXPECT_EQ(sent("business.getRanking"), 1);
}

TEST_F(ImpressHomeTest, ATappedButtonChangesThePageWhenTheScrollEnds)
{
    showHome();
    const int rankings = sent("business.getRanking");
    ui::TouchSimulator fingers(window);
    fingers.tap(*home->switchButton(3));
    // This is 0.1 s into the animated scroll toward page 3.
    advance(0.1);
    // On its way: the buttons in between grow and shrink, the page is not changed yet.
    EXPECT_EQ(home->currentImpressSwitchType(), 0);
    const double x = home->containView()->contentOffset().x;
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 3 * W());
    EXPECT_LT(home->switchButton(0)->transform().a, 1.0);
    EXPECT_EQ(sent("business.getRanking"), rankings);
    advance(1);
    settle();
    EXPECT_EQ(home->currentImpressSwitchType(), 3);
    // The underline now sits under button 3, at W/8 + 3W/4.
    EXPECT_DOUBLE_EQ(home->selectLine()->center().x, W() / 8 + 3 * W() / 4);
    EXPECT_TRUE(home->shopKeeperListView()->scrollsToTop());
    EXPECT_FALSE(home->impressView()->scrollsToTop());

    // Bouncing past either end moves neither the line nor the buttons.
    home->containView()->setContentOffset({3 * W() + 30, 0});
    EXPECT_DOUBLE_EQ(home->selectLine()->center().x, W() / 8 + 3 * W() / 4);
    EXPECT_DOUBLE_EQ(home->switchButton(3)->transform().a, 1.0);
    home->containView()->setContentOffset({-30, 0});
    EXPECT_DOUBLE_EQ(home->selectLine()->center().x, W() / 8 + 3 * W() / 4);
    // Half way between pages 1 and 2.
    home->containView()->setContentOffset({1.5 * W(), 0});
    // The underline follows the offset linearly, at W/8 + offset / 4.
    EXPECT_DOUBLE_EQ(home->selectLine()->center().x, W() / 8 + 1.5 * W() / 4);
    // The share of each is counted in whole points: 562 = 1 × 375 + 187.
    EXPECT_DOUBLE_EQ(home->switchButton(1)->transform().a, 0.8 + 0.2 * (1 - 187.0 / 375));
    EXPECT_DOUBLE_EQ(home->switchButton(2)->transform().a, 0.8 + 0.2 * (187.0 / 375));
}

TEST_F(ImpressHomeTest, ASwipeTurnsToTheNextPageWhenItSettles)
{
    showHome();
    ui::TouchSimulator fingers(window);
    // A quick swipe to the left over the picks.
    fingers.dragBy({300, 400}, {-200, 0}, 800);
    // The swipe settles on page 1 and selects it the same way a tap would.
    advance(2);
    settle();
    EXPECT_DOUBLE_EQ(home->containView()->contentOffset().x, W());
    EXPECT_EQ(home->currentImpressSwitchType(), 1);
    EXPECT_EQ(home->switchButton(1)->titleColorForState(ui::ControlStates::Normal), ui::Color::rgb255(255, 121, 168));
    EXPECT_DOUBLE_EQ(home->selectLine()->center().x, W() / 8 + W() / 4);
    // A short drag that does not go far enough springs back.
    fingers.dragBy({300, 400}, {-60, 0});
    advance(2);
    settle();
    EXPECT_EQ(home->currentImpressSwitchType(), 1);
    EXPECT_DOUBLE_EQ(home->containView()->contentOffset().x, W());
}

TEST_F(ImpressHomeTest, HidingTheBarsMovesThemAndPagesAtTheTop)
{
    showHome();
    // The follow page at exactly 0 and the picks scrolled to 120 show which pages hiding the bars
    // moves.
    home->followView()->setContentOffset({0, 0});
    home->impressView()->setContentOffset({0, 120});
    // The bars hide at once: the bar moves up by 43, and the header moves from 63 to 18.
    home->hideBarsWithAnimation(false, true);
    EXPECT_TRUE(home->barsHidden());
    auto bar = home->view()->viewWithTag(NaviBarView::kTag);
    ASSERT_TRUE(bar);
    EXPECT_DOUBLE_EQ(bar->frame().minY(), -43);
    EXPECT_DOUBLE_EQ(home->switchHeader()->frame().minY(), 18);
    EXPECT_DOUBLE_EQ(home->followView()->contentOffset().y, 50) << "a page at exactly 0 moves to 50";
    EXPECT_DOUBLE_EQ(home->impressView()->contentOffset().y, 120) << "others keep their offset";
    // While hidden, the bar takes no touches.
    EXPECT_FALSE(bar->isUserInteractionEnabled());

    // Showing them; the picks at the top ask for them too.
    home->hideBarsWithAnimation(true, false);
    advance(0.5);
    EXPECT_FALSE(home->barsHidden());
    EXPECT_DOUBLE_EQ(bar->frame().minY(), 0);
    EXPECT_DOUBLE_EQ(home->switchHeader()->frame().minY(), 63);
    EXPECT_TRUE(bar->isUserInteractionEnabled());

    // The search button brings the bars back first, then the search pushes.
    QStringList pushed;
    // A recorder stands in for the search screen.
    screens::directory().goods.searchHome.fill([&]() -> screens::Screen {
        pushed << "search";
        return std::make_shared<QOVAViewController>();
    });
    home->hideBarsWithAnimation(false, true);
    auto navBar = std::dynamic_pointer_cast<NaviBarView>(bar);
    // With the bars hidden, the left button first brings them back and then pushes the search
    // screen.
    home->naviBarLeftPressed(*navBar->leftButton);
    EXPECT_FALSE(home->barsHidden());
    EXPECT_EQ(pushed, QStringList{"search"});
}

TEST_F(ImpressHomeTest, ReTappingTheTabRefreshesThePageInFrontButNotTheCategories)
{
    showHome();
    EXPECT_EQ(sent("suit.getChoiceness"), 1);
    // Refreshing while on the picks asks for them again.
    home->refreshView();
    settle();
    EXPECT_EQ(sent("suit.getChoiceness"), 2);
    home->showCategory();
    settle();
    // On the category page a refresh sends no request at all.
    const int before = transport->requestCount();
    home->refreshView();
    settle();
    EXPECT_EQ(transport->requestCount(), before);
}

TEST_F(ImpressHomeTest, ALikeElsewhereRedrawsThePageInFrontOnReturn)
{
    showHome();
    auto picks = home->impressView();
    ASSERT_FALSE(picks->visibleCells().empty());
    auto record = std::dynamic_pointer_cast<QOVASuitData>(home->impressHotDataSource->listArray().value(0));
    ASSERT_TRUE(record);
    // The detail pager liked the first outfit and set the flag.
    record->collectCount = 999;
    QOVAGlobalInstance::sharedInstance()->impressHomePageLikeChanged = true;
    // Reappearing with the flag set clears the flag and redraws the page in front.
    home->viewWillAppear(false);
    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->impressHomePageLikeChanged);
    // Lays out the window so the visible cells show the changed data.
    window->layoutIfNeeded();
    bool shown = false;
    // Finds the cell showing the changed record; its like count must read 999.
    for (const auto& view : picks->visibleCells())
        if (auto cell = std::dynamic_pointer_cast<ImpressHotListViewCell>(view); cell && cell->suitData == record)
            shown = cell->collectionLabel->text() == "999";
    EXPECT_TRUE(shown);
}

} // namespace

namespace {

// Pictures of the home's pages with the demo service's replies, to look at.
TEST_F(ImpressHomeTest, PicturesOfThePages)
{
    // Demo replies fill each page with fuller data for the saved pictures.
    answer("suit.getChoiceness", feedstest::demoReply("suit.getChoiceness"));
    answer("social.getStatusList", feedstest::demoReply("social.getStatusList"));
    answer("tag.getHotSuitList", feedstest::demoReply("tag.getHotSuitList"));
    answer("social.getUnreadStatusCount", unread(2));
    showHome();
    advance(1);
    runUntilIdle();
    // The demo picks reply holds 20 outfits.
    EXPECT_EQ(home->impressHotDataSource->listArray().size(), 20);
    EXPECT_FALSE(home->followTipView()->isHidden());
    const QStringList names{"home-0-picks.png", "home-1-category.png", "home-2-follow.png", "home-3-shopkeepers.png"};
    // Page 0 is already in front; each other page is brought forward before its picture is saved.
    for (int page = 0; page < 4; ++page) {
        switch (page) {
        case 1: home->showCategory(); break;
        case 2: home->showFollow(); break;
        case 3: home->showShopkeeper(); break;
        default: break;
        }
        settle();
        advance(1);
        runUntilIdle();
        EXPECT_TRUE(QFile::exists(savePicture(names.at(page))));
    }

    // The picks scrolled with the bars away, and the hint of a refresh without news.
    home->showPicks();
    settle();
    // The picks are scrolled 400 down, and then the bars are hidden.
    home->impressView()->setContentOffset({0, 400});
    home->hideBarsWithAnimation(false, true);
    runUntilIdle();
    EXPECT_TRUE(QFile::exists(savePicture("home-4-picks-scrolled.png")));
    // The bars come back at once before the picks are refreshed; a refresh that brings nothing new
    // shows the recommend hint.
    home->hideBarsWithAnimation(false, false);
    home->impressView()->refreshView();
    advance(0.31);
    runUntilIdle();
    advance(1);
    ASSERT_TRUE(home->impressView()->recommendButton());
    EXPECT_TRUE(QFile::exists(savePicture("home-5-hint.png")));

    advance(4); // the hint goes

    // A follower of nobody with outfits: the invitation.
    answer("social.getStatusList", R"({"result":0,"msg":"","data":{"statusList":{}}})");
    home->showFollow();
    home->followView()->refreshView();
    settle();
    advance(1);
    EXPECT_TRUE(home->followView()->nonFollowDataTipView());
    EXPECT_TRUE(QFile::exists(savePicture("home-6-invitation.png")));
}

} // namespace
