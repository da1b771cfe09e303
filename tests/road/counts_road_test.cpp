// Counts that follow what the user does, both ways, with the app's own
// screens against the demo shop: "我发布的搭配"'s 共收到 N 个喜欢 after a like
// and after its undo on the page's own card, another user's 粉丝 and 收到…个喜欢
// after a follow, a like and their undo on her page, and a 店主广播 card's comment
// count after the user's own comment, on the list left open and on a list
// made anew from what was stored (as after a restart).

#include "tests/road/road_support.h"

#include "community/CommunityInstall.h"
#include "community/broadcasts/BroadcastDetailViewController.h"
#include "community/broadcasts/QOVAShopperBroadcastViewController.h"
#include "community/broadcasts/ShopperBroadcastTableViewCell.h"
#include "outfits/feeds/ImpressCollectionCell.h"
#include "profile/DiaryViewController.h"

#include "core/QOVAChatData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/QOVAFollowButton.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleCollectionView.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

class CountsRoadTest : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure())
            return;
        installCommunity();
        signIn();
        show(std::make_shared<QOVAViewController>());
    }

    // Lets the app's clock run until `done`; the bound is of that clock.
    template <class Done>
    bool waitFor(Done done)
    {
        for (int step = 0; step < 120 && !done(); ++step) {
            advance(0.5);
            runUntilIdle();
        }
        return done();
    }
    qint64 me() const { return QOVAAccountStore::defaultStore()->userInfo()->userId; }
};

TEST_F(CountsRoadTest, TheOwnPagesLikesReceivedFollowALikeAndItsUndoOnItsCard)
{
    const qint64 suitId = 990001;
    ASSERT_TRUE(shop.store().write([&] {
        return shop.store()
            .run(QStringLiteral("INSERT INTO suits (id, owner_id, content, category, created, collects, hot, picture) "
                                "VALUES (?, ?, '周末的碎花裙', '', ?, 0, 0, '')"),
                 {suitId, me(), qint64(base::now())})
            .isActive();
    }));
    auto page = std::make_shared<DiaryViewController>(0);
    page->isDiary = true;
    nav->pushViewController(page, false);
    settle();
    ASSERT_TRUE(page->userData);
    EXPECT_EQ(page->suitCountText(), QString()) << "no like received yet";

    auto heart = [&]() -> std::shared_ptr<ui::Button> {
        for (const auto& [index, view] : page->collectionView()->visibleViews())
            if (auto cell = std::dynamic_pointer_cast<ImpressCollectionCell>(view); cell && cell->suitData && cell->suitData->suitId == suitId)
                return cell->collectButton;
        return nullptr;
    };
    const QString received = QStringLiteral("SELECT collects FROM suits WHERE id = ?");
    struct Step {
        const char* name;
        int collects;
        QString countLine;
    };
    for (const Step& step : {Step{"a like", 1, QStringLiteral("共收到 1 个喜欢")}, Step{"its undo", 0, QString()}}) {
        SCOPED_TRACE(step.name);
        auto button = heart();
        ASSERT_TRUE(button) << "the outfit's card on the page";
        const int asked = sentCount(QStringLiteral("user.getUserInfo"));
        tap(*button);
        EXPECT_TRUE(waitFor([&] { return shop.store().value(received, {suitId}).toInt() == step.collects; }));
        EXPECT_TRUE(waitFor([&] { return page->suitCountText() == step.countLine; }))
            << "shown: " << page->suitCountText().toStdString() << "; user asked " << sentCount(QStringLiteral("user.getUserInfo")) - asked
            << " times";
    }
}

TEST_F(CountsRoadTest, ABroadcastCardCountsTheUsersOwnCommentOnTheListAndWhenTheListIsMadeAgain)
{
    auto list = std::dynamic_pointer_cast<QOVAShopperBroadcastViewController>(screens::directory().community.shopperBroadcast(false));
    ASSERT_TRUE(list);
    nav->pushViewController(list, false);
    settle();
    ASSERT_TRUE(waitFor([&] { return !list->rows().isEmpty(); }));
    const auto row = list->rows().first();
    ASSERT_TRUE(row && row->backUpType == QOVABroadcastData::Post);
    const qint64 id = row->broadcastID;
    const QString stored = QStringLiteral("SELECT COUNT(*) FROM comments WHERE kind = 'broadcast' AND target = ?");
    const int before = shop.store().value(stored, {id}).toInt();
    ASSERT_EQ(row->commentCount, before) << "the list's reply counts the comments";

    auto table = list->tableView.lock();
    list->didSelectRowAtIndexPath(*table, {0, 0});
    settle();
    auto detail = topAs<BroadcastDetailViewController>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitFor([&] { return detail->broadcastData() != nullptr; }));
    ASSERT_TRUE(detail->didClickedSendButtonWithText(QStringLiteral("想要同款")));
    ASSERT_TRUE(waitFor([&] { return shop.store().value(stored, {id}).toInt() == before + 1; }))
        << presenter->tips.join(u',').toStdString();
    settle();
    EXPECT_EQ(detail->broadcastData()->commentCount, before + 1);

    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(row->commentCount, before + 1) << "the card left open";
    auto cell = std::dynamic_pointer_cast<broadcasts::ShopperBroadcastTableViewCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->commentLabel->text(), QString::number(before + 1));

    // A list made anew shows the stored first page before its reply, then the reply.
    nav->popToRootViewControllerAnimated(false);
    list.reset();
    settle();
    auto again = std::dynamic_pointer_cast<QOVAShopperBroadcastViewController>(screens::directory().community.shopperBroadcast(false));
    ASSERT_TRUE(again);
    auto count = [&]() -> int {
        for (const auto& r : again->rows())
            if (r && r->broadcastID == id)
                return r->commentCount;
        return -1;
    };
    EXPECT_EQ(count(), before + 1) << "as stored";
    nav->pushViewController(again, false);
    settle();
    EXPECT_EQ(count(), before + 1) << "as listed again";
}

} // namespace

// Another user's page against the demo shop: her 粉丝 and her 收到…个喜欢 are
// the shop's after each follow, like, un-like and unfollow made on the page
// (its follow button, her outfit's heart), both ways.
TEST_F(CountsRoadTest, AnotherUsersPageShowsTheShopsCountsAfterFollowsAndLikesBothWays)
{
    const qint64 her = shop.store()
                           .value(QStringLiteral("SELECT u.id FROM users u WHERE u.name = '糖朵同学' AND EXISTS "
                                                 "(SELECT 1 FROM suits s WHERE s.owner_id = u.id) ORDER BY u.id LIMIT 1"))
                           .toLongLong();
    ASSERT_NE(her, 0) << "the shop has 糖朵同学 with outfits";
    auto page = std::make_shared<DiaryViewController>(her);
    nav->pushViewController(page, false);
    ASSERT_TRUE(waitFor([&] { return page->userData && !page->dataSource->listArray().isEmpty(); }));

    const auto fansInShop = [&] {
        return shop.store().value(QStringLiteral("SELECT COUNT(*) FROM likes WHERE kind = 'user' AND target = ?"), {her}).toInt();
    };
    const auto likesInShop = [&] {
        return shop.store().value(QStringLiteral("SELECT COALESCE(SUM(collects), 0) FROM suits WHERE owner_id = ?"), {her}).toInt();
    };
    // What the page draws: the counts bar's 粉丝 and the count line.
    const auto drawn = [&] {
        QString fans;
        if (auto bar = page->infoButtonView())
            for (const auto& part : bar->subviews())
                if (auto b = std::dynamic_pointer_cast<ui::Button>(part); b && b->titleLabel()->text().startsWith(QStringLiteral("粉丝")))
                    fans = b->titleLabel()->text();
        return fans + QLatin1Char('|') + page->suitCountText();
    };
    const auto expected = [&] {
        return QStringLiteral("粉丝 %1|共发布 %2 个搭配   收到 %3 个喜欢").arg(fansInShop()).arg(page->userData->suitCount).arg(likesInShop());
    };
    const auto followButton = [&]() -> std::shared_ptr<ui::Button> {
        if (auto header = page->userHeaderView())
            for (const auto& part : header->subviews())
                if (auto b = std::dynamic_pointer_cast<QOVAFollowButton>(part))
                    return b;
        return nullptr;
    };
    const qint64 outfit = page->dataSource->listArray().isEmpty()
        ? 0
        : std::dynamic_pointer_cast<QOVASuitData>(page->dataSource->listArray().first())->suitId;
    const auto heart = [&]() -> std::shared_ptr<ui::Button> {
        for (const auto& [index, view] : page->collectionView()->visibleViews())
            if (auto cell = std::dynamic_pointer_cast<ImpressCollectionCell>(view); cell && cell->suitData && cell->suitData->suitId == outfit)
                return cell->collectButton;
        return nullptr;
    };
    const int fans = fansInShop();
    const int likes = likesInShop();
    ASSERT_EQ(drawn(), expected());
    // Each button turns what the account did before the other way first
    // (a follow, or an unfollow of a user it followed already), then back.
    const int followStep = page->userData->isFollowed ? -1 : 1;
    const int likeStep = std::dynamic_pointer_cast<QOVASuitData>(page->dataSource->listArray().first())->isCollected ? -1 : 1;

    struct Step {
        const char* name;
        bool follow; // the follow button, else her outfit's heart
        int fans;
        int likes;
    };
    const Step steps[] = {
        {"follow", true, fans + followStep, likes},
        {"like", false, fans + followStep, likes + likeStep},
        {"un-like", false, fans + followStep, likes},
        {"unfollow", true, fans, likes},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        auto button = step.follow ? followButton() : heart();
        ASSERT_TRUE(button);
        tap(*button);
        EXPECT_TRUE(waitFor([&] { return fansInShop() == step.fans && likesInShop() == step.likes; })) << "the shop took it";
        EXPECT_TRUE(waitFor([&] { return drawn() == expected(); }))
            << "shown: " << drawn().toStdString() << "; the shop: " << expected().toStdString();
    }
}
