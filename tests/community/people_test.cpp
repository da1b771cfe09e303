// Finding people: the search's limits and merging, the two modes, the
// invitation rules, and the people rows.

#include "tests/community/community_support.h"

#include "community/people/InterestedPersonsViewController.h"
#include "community/people/PeopleCells.h"

#include "api/QOVAAccountStore.h"
#include "app/SocialNotifications.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"

using namespace communitytest;

namespace {

QByteArray peoplePage(int first, int count)
{
    // Ids run from `first` upward: peoplePage(15, 10) gives ids 15 to 24.
    QVariantList rows;
    for (int i = 0; i < count; ++i)
        rows << QVariantMap{{"userId", first + i}, {"username", QStringLiteral("人%1").arg(first + i)}, {"userType", 1},
                            {"fansCount", 3}, {"reason", "与你风格相近"}};
    return okReply({{"list", keyed(rows)}});
}

TEST(PeopleRules, NotFoundTextAndDeDuplication)
{
    // At this length the line break comes right after the quoted name; the 15-character name below
    // moves the break ahead of the rest of the sentence and adds a comma.
    EXPECT_EQ(InterestedPersonsViewController::notFoundText(QStringLiteral("小鹿")),
              QStringLiteral("抱歉，找不到“小鹿”这个用户\n请检查下是否输入有误吧！"));
    EXPECT_EQ(InterestedPersonsViewController::notFoundText(QStringLiteral("一二三四五六七八九十一二三四五")),
              QStringLiteral("抱歉，找不到“一二三四五六七八九十一二三四五”\n这个用户,请检查下是否输入有误吧！"));

    QList<base::ObjectPtr> list;
    QList<std::shared_ptr<QOVAFansData>> page;
    for (qint64 id : {1, 2, 3}) {
        auto p = std::make_shared<QOVAFansData>();
        p->userId = id;
        page << p;
    }
    // The first call adds ids 1, 2 and 3; the second brings 2, 3 and 4, and only id 4 is new, so
    // the list ends with four people and 4 last.
    InterestedPersonsViewController::appendNewPeople(list, page);
    auto again = page.mid(1);
    auto fresh = std::make_shared<QOVAFansData>();
    fresh->userId = 4;
    again << fresh;
    InterestedPersonsViewController::appendNewPeople(list, again);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(std::dynamic_pointer_cast<QOVAFansData>(list.last())->userId, 4);
}

class PeopleTest : public CommunityTest {
protected:
    std::shared_ptr<InterestedPersonsViewController> open()
    {
        // The screen comes from the screens directory, so the test drives the same screen other
        // screens open.
        auto screen = std::dynamic_pointer_cast<InterestedPersonsViewController>(
            screens::directory().community.interestedPersons());
        show(screen);
        settle();
        return screen;
    }
};

TEST_F(PeopleTest, RecommendationModeShowsInvitationsAndCards)
{
    answerPages("social.getRecommendList", {peoplePage(3500, 2)}, okReply({{"list", QVariantMap()}}));
    auto screen = open();
    ASSERT_TRUE(screen);
    auto table = screen->interestedTableView();
    // With recommendations the table has four sections: section 1 holds three rows and section 3
    // one row per recommended person.
    EXPECT_EQ(table->numberOfSections(), 4);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    EXPECT_EQ(table->numberOfRowsInSection(3), 2);
    // Recommendations are asked 20 at a time.
    EXPECT_EQ(feedstest::param(transport->requests().first(), "pageSize"), "20");
    EXPECT_TRUE(screen->recommendDatasource->isRequested);
}

TEST_F(PeopleTest, AFailedRecommendationPageCanBeAskedAgain)
{
    answer("social.getRecommendList", feedstest::serviceError(QStringLiteral("稍后再试")));
    auto screen = open();
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("稍后再试"));
    EXPECT_FALSE(screen->recommendDatasource->isLoading);
    // Without cards the fourth section is dropped.
    EXPECT_EQ(screen->interestedTableView()->numberOfSections(), 3) << "no cards: three sections";
    answerPages("social.getRecommendList", {peoplePage(3500, 2)}, okReply({{"list", QVariantMap()}}));
    // Because the failed page left the list unrequested, showing the screen again asks again and
    // lists the two people.
    screen->viewWillAppear(false);
    settle();
    EXPECT_EQ(screen->recommendDatasource->listArray().size(), 2);
}

TEST_F(PeopleTest, SearchesUpTo20UnitsAndAnEmptyResultShowsNotFound)
{
    answerPages("social.getRecommendList", {peoplePage(3500, 2)}, okReply({{"list", QVariantMap()}}));
    auto screen = open();
    const QString twenty = QString(20, QChar(u'鹿'));
    answerPages("user.search", {okReply({{"list", QVariantMap()}})}, okReply({{"list", QVariantMap()}}));
    // Twenty-one units are refused: searchText returns false, nothing is sent, and the screen
    // stays in mode 1.
    EXPECT_FALSE(screen->searchText(twenty + QStringLiteral("鹿")));
    EXPECT_EQ(sent("user.search"), 0);
    EXPECT_EQ(screen->searchType, 1);
    // Exactly 20 units are accepted and switch the screen to mode 0, the search.
    EXPECT_TRUE(screen->searchText(twenty));
    settle();
    EXPECT_EQ(partOrParam(last("user.search"), "prefixUsername"), twenty);
    EXPECT_EQ(screen->searchType, 0);
    auto table = screen->interestedTableView();
    EXPECT_EQ(table->numberOfSections(), 3);
    // An empty result makes the section 2 header 300 points high, the not-found space.
    EXPECT_EQ(table->rectForHeaderInSection(2).size.height, 300) << "nobody found";

    // A second page repeating people adds only the new ones; an empty page ends it.
    answerPages("user.search", {peoplePage(1, 20), peoplePage(15, 10)}, okReply({{"list", QVariantMap()}}));
    screen->searchText(QStringLiteral("人"));
    settle();
    EXPECT_EQ(screen->searchDataSource->listArray().size(), 20);
    screen->loadMoreData();
    settle();
    // Page 1 holds ids 1 to 20 and page 2 ids 15 to 24; only 21 to 24 are new, so 20 + 4 = 24
    // people.
    EXPECT_EQ(screen->searchDataSource->listArray().size(), 24);
    screen->loadMoreData();
    settle();
    // The empty third page ends paging and shrinks the header back to 30 points.
    EXPECT_TRUE(screen->searchDataSource->noMoreData);
    EXPECT_EQ(table->rectForHeaderInSection(2).size.height, 30);

    // A recommendation reply returns to recommendation mode.
    answerPages("social.getRecommendList", {peoplePage(3500, 2), peoplePage(3600, 2)}, okReply({{"list", QVariantMap()}}));
    // A recommendation reply puts the screen back in mode 1 even after a search.
    screen->requestGetRecommendListWithPage(2);
    settle();
    EXPECT_EQ(screen->searchType, 1);

    // Cancel: recommendation mode, the searched text forgotten, the results kept.
    screen->searchText(QStringLiteral("人"));
    settle();
    screen->cancelSearch();
    // Cancelling finishes after a short delay, so the clock is moved 0.3 seconds before checking.
    advance(0.3);
    runUntilIdle();
    EXPECT_EQ(screen->searchType, 1);
    EXPECT_TRUE(screen->searchDataSource->styleName.isEmpty());
    EXPECT_FALSE(screen->searchDataSource->listArray().isEmpty());
}

TEST_F(PeopleTest, ASearchForAnotherTextDropsTheReplyToTheOneBefore)
{
    answerPages("social.getRecommendList", {peoplePage(3500, 2)}, okReply({{"list", QVariantMap()}}));
    auto screen = open();
    // The text 甲 is answered with ids 1 to 3 and any other text with ids 100 and 101.
    transport->setResponder([](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
        const bool first = partOrParam(request, "prefixUsername") == QStringLiteral("甲");
        return net::ScriptedTransport::Reply::withBody(first ? peoplePage(1, 3) : peoplePage(100, 2));
    });
    // Held requests keep the loop busy: it does not wait for them to idle.
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    ASSERT_TRUE(screen->searchText(QStringLiteral("甲")));
    ASSERT_TRUE(screen->searchText(QStringLiteral("乙")));
    // Both requests are held at once: a new text does not wait for the previous reply.
    ASSERT_EQ(transport->heldCount(), 2) << "the second text is asked at once";

    transport->release(0);
    runUntilIdle();
    // The first text's reply is dropped, and the list keeps loading for the second.
    EXPECT_TRUE(screen->searchDataSource->listArray().isEmpty()) << "the first text's people are not listed";
    EXPECT_TRUE(screen->searchDataSource->isLoading);

    transport->release(0);
    transport->setHolding(false);
    loop().setIdleWaitLimit(30);
    settle();
    EXPECT_FALSE(screen->searchDataSource->isLoading);
    ASSERT_EQ(screen->searchDataSource->listArray().size(), 2);
    // Only the second text's people are listed, starting with id 100.
    EXPECT_EQ(std::dynamic_pointer_cast<QOVAFansData>(screen->searchDataSource->listArray().first())->userId, 100);
}

TEST_F(PeopleTest, TheWeiboInvitationWaitsForABindingThisScreenStarted)
{
    answerPages("social.getRecommendList", {peoplePage(3500, 2)}, okReply({{"list", QVariantMap()}}));
    auto screen = open();
    // A binding finished elsewhere opens nothing here.
    base::NotificationCenter::defaultCenter().post(socialnotify::kBindAppSuccess);
    // A binding success this screen did not start leaves it on top.
    advance(1);
    EXPECT_EQ(nav->topViewController(), screen);

    // Bound already: the share text at once.
    QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo = 1;
    screen->inviteRow(0);
    advance(1);
    EXPECT_NE(nav->topViewController(), screen);
    EXPECT_EQ(screen->appShareWeiboType, 0);

    // The binding this screen asked for leads on once, then resets.
    nav->popToViewController(screen, false);
    // Setting the type to 1 marks the binding as started here, so the next success opens the share
    // screen and resets the type to 0.
    screen->appShareWeiboType = 1;
    base::NotificationCenter::defaultCenter().post(socialnotify::kBindAppSuccess);
    advance(1);
    EXPECT_NE(nav->topViewController(), screen);
    EXPECT_EQ(screen->appShareWeiboType, 0);
    // oAuthInfo goes back to 0 so later tests start unbound.
    QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo = 0;
}

TEST_F(PeopleTest, RowsOpenPeoplesPagesByType)
{
    // Two recommended people: id 1000000000 with no user type, then id 801 with userType 16.
    answerPages("social.getRecommendList", {okReply({{"list", keyed({
        QVariantMap{{"userId", 1000000000}, {"username", "官方"}},
        QVariantMap{{"userId", 801}, {"username", "店"}, {"userType", 16}}})}})}, okReply({{"list", QVariantMap()}}));
    QStringList opened;
    screens::directory().profile.shopkeeperProfile.fill([&](qint64 id) {
        opened << QStringLiteral("shop %1").arg(id);
        return fakeScreen("shop");
    });
    auto screen = open();
    auto table = screen->interestedTableView();
    // Section 3 holds the people rows; only the type-16 row opens a shopkeeper page, with that
    // person's id.
    screen->didSelectRowAtIndexPath(*table, {3, 0});
    screen->didSelectRowAtIndexPath(*table, {3, 1});
    EXPECT_EQ(opened, QStringList{"shop 801"});
}

TEST_F(PeopleTest, RowsShowCountsOrReasonAndTheCardNeverShowsTheSelfLook)
{
    ScreenSize size(320, 568);
    // At a 320-point width a card row is 220 points high.
    EXPECT_DOUBLE_EQ(QOVAFindInterestCell::heightForCell(), 220);
    auto person = std::make_shared<QOVAFansData>();
    person->userId = kMe;
    person->isSelf = true;
    person->recommendReason = QStringLiteral("与你风格相近");
    auto image = std::make_shared<QOVAImageData>();
    image->imageUrl = QStringLiteral("http://127.0.0.1:8080/img/p/1.jpg");
    person->imageArray << image;

    SearchFollowCell row(QStringLiteral("interestedCell"));
    // The true flag shows the counts line, here all zeros; false shows the recommendation reason
    // instead.
    row.layoutWithFansData(person, true);
    EXPECT_EQ(row.descriptionLabel.lock()->text(), QStringLiteral("搭配:0   粉丝:0   收到的喜欢:0"));
    row.layoutWithFansData(person, false);
    EXPECT_EQ(row.descriptionLabel.lock()->text(), QStringLiteral("与你风格相近"));
    // A row for the signed-in user titles its follow button with the self label.
    EXPECT_EQ(row.followButton.lock()->currentTitle(), QStringLiteral("我自己"));

    QOVAFindInterestCell card(QStringLiteral("findInterestCellIdentifier"));
    card.layoutCellWithData(person);
    // The card never uses the self label, even for the signed-in user.
    EXPECT_NE(card.followButton->currentTitle(), QStringLiteral("我自己"));
    EXPECT_DOUBLE_EQ(card.layoutImageArray.at(0)->width(), 100);
    EXPECT_NEAR(card.layoutImageArray.at(0)->height(), 115, 1e-9);
    // The images are 100 points wide and about 115 high, and the second starts at 100, so they
    // touch.
    EXPECT_EQ(card.layoutImageArray.at(1)->left(), 100) << "no gaps";
    EXPECT_EQ(card.fansAndLikeCountLabel->text(), QStringLiteral("粉丝 0  收到喜欢 0"));
}

} // namespace
