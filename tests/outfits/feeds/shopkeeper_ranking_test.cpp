/*
 * Tests the shopkeeper ranking page, which holds two rankings: newcomers (request type 1, selected
 * first) and best sellers (type 2). Each ranking has its own data source, local cache and loading
 * state. Each ranking loads once when shown and stays fresh until a follow elsewhere raises
 * shouldRefreshShopkeeper or more than 1800 s pass. A reply fills the ranking that asked for it
 * whichever one is shown, while the header and top inset follow only the shown ranking's loading.
 * Failures tip about 2 s later and leave the ranking unrequested. Cells show medals on the first
 * three rows, fan and like counts, and "我自己" for the signed-in user. SetUp empties both caches and
 * clears the refresh flag; TearDown also removes the stored user id.
 */
#include "outfits/feeds/ImpressShopkeeperView.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "app/QOVAAppDelegate.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAStyleDataSource.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVAWaitingView.h"

#include "platform/base/user_defaults.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <gtest/gtest.h>

namespace {

// Users are keyed "0" to "count-1" with ids first..first+count-1, fans 12+i and likes 30+i, so row
// 0 of ranking(1, 5) reads "粉丝: 12".
QByteArray ranking(int first, int count)
{
    QVariantMap users;
    for (int i = 0; i < count; ++i)
        users.insert(QString::number(i), QVariantMap{{"userId", first + i}, {"username", QStringLiteral("店主%1").arg(first + i)},
                                                     {"userType", 16}, {"fansCount", 12 + i}, {"collectCount", 30 + i},
                                                     {"description", "小店"}});
    const QVariantMap reply{{"result", 0}, {"msg", ""}, {"data", QVariantMap{{"users", users}}}};
    return QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact);
}

class NoHome : public ImpressVCSyncDelegate {
public:
    void hideBarsWithAnimation(bool, bool) override {}
    void clearFollowTipView() override {}
};

class ShopkeeperRankingTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        QOVALocalDataManager::saveNewShopkeeperToLocal({});
        QOVALocalDataManager::saveHotShopkeeperToLocal({});
        QOVAGlobalInstance::sharedInstance()->shouldRefreshShopkeeper = false;
        homeView = std::make_shared<ui::View>(window->bounds());
        pager = std::make_shared<ui::View>(window->bounds());
        window->addSubview(homeView);
        homeView->addSubview(pager);
        page = ImpressShopkeeperView::create(window->bounds());
        page->syncDelegate = home;
        pager->addSubview(page);
        page->reloadData();
    }
    void TearDown() override
    {
        QOVAGlobalInstance::sharedInstance()->shouldRefreshShopkeeper = false;
        base::UserDefaults::standard().removeObjectForKey(QOVAAppDelegate::kUserIdKey);
        page.reset();
        FeedsScreenTest::TearDown();
    }
    // Reads the "type" parameter of the index-th request the transport saw.
    QString typeOf(int index) const { return feedstest::param(transport->requests().at(index), QStringLiteral("type")); }
    std::shared_ptr<ImpressShopkeeperCell> cellAt(int row)
    {
        // Asks the page's own data-source method for the row in section 0.
        return std::dynamic_pointer_cast<ImpressShopkeeperCell>(page->cellForRowAtIndexPath(*page, {0, row}));
    }

    // Built at member initialisation so it exists before SetUp assigns it as the sync delegate.
    std::shared_ptr<NoHome> home = std::make_shared<NoHome>();
    std::shared_ptr<ui::View> homeView;
    std::shared_ptr<ui::View> pager;
    std::shared_ptr<ImpressShopkeeperView> page;
};

TEST_F(ShopkeeperRankingTest, SwitchingLoadsEachRankingOnceAndFreshOnesShowAtOnce)
{
    EXPECT_TRUE(page->newlyButton->isSelected());
    reply(ranking(1, 5));
    page->willSwipeIn();
    EXPECT_DOUBLE_EQ(page->contentInset().top, 61);
    settle();
    ASSERT_EQ(sent("business.getRanking"), 1);
    EXPECT_EQ(typeOf(0), "1");
    EXPECT_EQ(page->dataSourceNew->listArray().size(), 5);
    EXPECT_EQ(QOVALocalDataManager::loadNewShopkeeperFromLocal().size(), 5);
    EXPECT_DOUBLE_EQ(page->contentInset().top, 0);

    reply(ranking(20, 4));
    page->hotListPressed();
    settle();
    ASSERT_EQ(sent("business.getRanking"), 2);
    EXPECT_EQ(typeOf(1), "2");
    EXPECT_TRUE(page->hotButton->isSelected());
    EXPECT_FALSE(page->newlyButton->isSelected());
    EXPECT_EQ(page->numberOfRowsInSection(*page, 0), 4);
    EXPECT_EQ(QOVALocalDataManager::loadHotShopkeeperFromLocal().size(), 4);
    page->hotListPressed();
    page->newListPressed();
    settle();
    EXPECT_EQ(sent("business.getRanking"), 2) << "both rankings are fresh";
    EXPECT_EQ(page->numberOfRowsInSection(*page, 0), 5);

    // A follow elsewhere asks for the shown ranking again, once.
    QOVAGlobalInstance::sharedInstance()->shouldRefreshShopkeeper = true;
    reply(ranking(1, 5));
    page->willSwipeIn();
    settle();
    EXPECT_EQ(sent("business.getRanking"), 3);
    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->shouldRefreshShopkeeper);
    page->willSwipeIn();
    settle();
    EXPECT_EQ(sent("business.getRanking"), 3);
    // More than 1800 s later the shown ranking is stale, so the next swipe-in requests it again.
    advance(1801);
    reply(ranking(1, 5));
    page->willSwipeIn();
    settle();
    EXPECT_EQ(sent("business.getRanking"), 4);
}

TEST_F(ShopkeeperRankingTest, RepliesLandInTheRankingTheyWereAskedFor)
{
    // Held replies: time moves on without waiting for them.
    transport->setHolding(true);
    // With holding on and a zero idle wait, runUntilIdle returns without waiting for held replies,
    // so both rankings end up with a request in flight.
    loop().setIdleWaitLimit(0);
    page->willSwipeIn();
    advance(0.35);
    runUntilIdle();
    page->hotListPressed();
    advance(0.35);
    runUntilIdle();
    ASSERT_EQ(transport->heldCount(), 2) << "both rankings load at once";
    EXPECT_TRUE(page->dataSourceNew->isLoading);
    EXPECT_TRUE(page->dataSourceHot->isLoading);
    reply(ranking(1, 3));
    reply(ranking(50, 2));
    // The newcomers' reply fills their source and cache even while best sellers are shown. Those
    // are still loading, so the shown table has 0 rows and the inset stays 61.
    transport->release(0); // the newcomers' reply, while the best sellers show
    loop().setIdleWaitLimit(0.5); // its reading, while the other stays held
    runUntilIdle();
    runUntilIdle();
    EXPECT_EQ(page->dataSourceNew->listArray().size(), 3);
    EXPECT_FALSE(page->dataSourceNew->isLoading);
    EXPECT_EQ(QOVALocalDataManager::loadNewShopkeeperFromLocal().size(), 3);
    EXPECT_EQ(page->numberOfRowsInSection(*page, 0), 0);
    EXPECT_DOUBLE_EQ(page->contentInset().top, 61) << "the shown ranking still loads";
    transport->release(0);
    loop().setIdleWaitLimit(30);
    transport->setHolding(false);
    settle();
    EXPECT_EQ(page->dataSourceHot->listArray().size(), 2);
    EXPECT_DOUBLE_EQ(page->contentInset().top, 0);
}

// The spinner and prompt follow the shown ranking. Leaving a loading ranking stops them, and
// returning while it still loads starts them again.
TEST_F(ShopkeeperRankingTest, TheHeaderTellsTheLoadingOfTheRankingShown)
{
    reply(ranking(1, 5));
    page->willSwipeIn();
    settle();
    reply(ranking(20, 4));
    page->hotListPressed();
    settle();
    page->newListPressed();
    settle();
    ASSERT_EQ(sent("business.getRanking"), 2);
    auto& header = *page->refreshHeader;

    // The newcomers refresh; meanwhile the loaded best sellers are shown.
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    page->refreshView();
    advance(0.35);
    runUntilIdle();
    ASSERT_TRUE(page->dataSourceNew->isLoading);
    EXPECT_TRUE(header.aivInR->isAnimating());
    EXPECT_EQ(header.refreshPromptLabel->text(), QStringLiteral("奋力更新中~"));
    page->hotListPressed();
    advance(0.5);
    runUntilIdle();
    EXPECT_FALSE(header.aivInR->isAnimating());
    EXPECT_EQ(header.refreshPromptLabel->text(), QStringLiteral("下拉可更新"));
    EXPECT_DOUBLE_EQ(page->contentInset().top, 0);
    // Back to the newcomers while their refresh still runs.
    page->newListPressed();
    runUntilIdle();
    EXPECT_TRUE(header.aivInR->isAnimating());
    EXPECT_EQ(header.refreshPromptLabel->text(), QStringLiteral("奋力更新中~"));
    reply(ranking(1, 6));
    loop().setIdleWaitLimit(30);
    transport->setHolding(false);
    transport->releaseAll();
    settle();
    EXPECT_FALSE(header.aivInR->isAnimating());
    EXPECT_EQ(header.refreshPromptLabel->text(), QStringLiteral("下拉可更新"));
    EXPECT_EQ(page->numberOfRowsInSection(*page, 0), 6);
}

TEST_F(ShopkeeperRankingTest, AFailureTipsLateAndLeavesTheRankingUnrequested)
{
    reply(feedstest::serviceError(QStringLiteral("网络不给力")));
    page->willSwipeIn();
    settle();
    EXPECT_TRUE(presenter->tips.isEmpty());
    advance(2);
    runUntilIdle();
    settle();
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("网络不给力")});
    // isRequested stays false after the failure, so the next swipe-in sends the request again.
    EXPECT_FALSE(page->dataSourceNew->isRequested);
    EXPECT_FALSE(page->dataSourceNew->isLoading);
    reply(ranking(1, 2));
    page->willSwipeIn();
    settle();
    EXPECT_EQ(sent("business.getRanking"), 2) << "the next swipe-in tries again";
}

TEST_F(ShopkeeperRankingTest, CellsShowMedalsCountsDescriptionsAndTheOwnEntry)
{
    // User id 4 is row 3 of ranking(1, 5), which gets "我自己" on its follow button and no medal.
    base::UserDefaults::standard().setInteger(QOVAAppDelegate::kUserIdKey, 4);
    reply(ranking(1, 5));
    page->hotListPressed();
    settle();
    const char* medals[] = {"shopKeeperTagOne@2x.png", "shopKeeperTagTwo@2x.png", "shopKeeperTagThree@2x.png"};
    // Rows 0–2 carry medal images, row 3 none, and ranking rows hide their description.
    for (int row = 0; row < 4; ++row) {
        auto cell = cellAt(row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->shopKeeperTagView->isHidden(), row == 3) << row;
        if (row < 3)
            EXPECT_FALSE(cell->shopKeeperTagView->image().isNull()) << medals[row];
        EXPECT_TRUE(cell->descriptionText->isHidden());
    }
    EXPECT_EQ(cellAt(0)->fansLabel->text(), "粉丝: 12");
    EXPECT_EQ(cellAt(0)->likeLabel->text(), "收到 30 个喜欢");
    EXPECT_EQ(cellAt(3)->followButton->currentTitle(), "我自己");

    auto cell = cellAt(0);
    auto entry = std::make_shared<QOVAShopkeeperRankData>(QVariantMap{
        {"userId", 9}, {"description", "小店"}, {"suit", QVariantMap{{"image", "http://127.0.0.1:8080/img/suit/1.jpg"}}}});
    // An entry with a suit shows its description and hides the fans label and the medal. Short
    // content is centred; a 60-character content is left-aligned.
    cell->layoutWithShopkeeperRankData(entry, 1, 1);
    EXPECT_FALSE(cell->descriptionText->isHidden());
    EXPECT_TRUE(cell->fansLabel->isHidden());
    EXPECT_TRUE(cell->shopKeeperTagView->isHidden());
    EXPECT_EQ(cell->descriptionText->textAlignment(), ui::TextAlignment::Center);
    entry->content = QString(60, QChar(0x5e97));
    cell->layoutWithShopkeeperRankData(entry, 1, 1);
    EXPECT_EQ(cell->descriptionText->textAlignment(), ui::TextAlignment::Left);
}

TEST_F(ShopkeeperRankingTest, RendersTheRecordedRankings)
{
    reply(feedstest::demoReply(QStringLiteral("business.getRanking")));
    page->willSwipeIn();
    settle();
    // The recorded reply holds 6 newcomers. The extra second gives images time to load before each
    // screenshot is saved.
    ASSERT_EQ(page->dataSourceNew->listArray().size(), 6);
    advance(1);
    runUntilIdle();
    EXPECT_TRUE(QFile::exists(savePicture(QStringLiteral("shopkeeper_new.png"))));
    reply(feedstest::demoReply(QStringLiteral("business.getRanking")));
    page->hotListPressed();
    settle();
    advance(1);
    runUntilIdle();
    EXPECT_TRUE(QFile::exists(savePicture(QStringLiteral("shopkeeper_hot.png"))));
}

} // namespace
