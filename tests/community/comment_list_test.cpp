// The comment list: the request of each target, merging pages, the rows,
// writing behind the account gate, and the taps in the rows.

#include "tests/community/community_support.h"
#include "tests/support/qt_printers.h"

#include "community/comments/CommentListViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVACommentData.h"
#include "ui/QOVARoundAvatarView.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVACommentCell.h"
#include "ui/TouchAbleTableView.h"
#include "tests/ui/comment_age_support.h"
#include "ui/QOVASmallWidgets.h"

using namespace communitytest;

namespace {

// A list page: comments with ids from `first` down (newest first), keyed by id.
QByteArray commentPage(const QString& listKey, int first, int count)
{
    // QVariantMap sorts by key text, so the page leaves with its ids in text order (first 30,
    // count 3 gives keys "28", "29", "30"). The newest-first order the screen shows is not set by
    // the insertion order here.
    QVariantMap list;
    for (int i = 0; i < count; ++i) {
        const int id = first - i;
        // userId is 3000 plus the id and created grows with the id, so a larger id is also the
        // later comment. The reply test relies on this: replying to the comment with id 9 must
        // send replyToUserId 3009.
        list.insert(QString::number(id), QVariantMap{{"userId", 3000 + id}, {"username", QStringLiteral("用户%1").arg(id)},
                                                     {"content", QStringLiteral("评论%1").arg(id)}, {"created", 1773500000 + id}});
    }
    // The list sits under the caller's key, because the targets differ: "commentList" for media
    // and suits, "list" for a user's board.
    return okReply({{listKey, list}});
}

// Builds bare comments that differ only in commentId. The merge cases below therefore show that
// mergePage matches repeats by id.
QList<std::shared_ptr<QOVACommentData>> comments(const QList<qint64>& ids)
{
    QList<std::shared_ptr<QOVACommentData>> out;
    for (qint64 id : ids) {
        auto c = std::make_shared<QOVACommentData>();
        c->commentId = id;
        out << c;
    }
    return out;
}

// Flattens a list back to its ids, so EXPECT_EQ compares plain values and prints readable lists
// when a case fails.
QList<qint64> idsOf(const QList<std::shared_ptr<QOVACommentData>>& list)
{
    QList<qint64> out;
    for (const auto& c : list)
        out << c->commentId;
    return out;
}

TEST(CommentListRules, PagesDropTheirLeadingRepeatsAndRowsCountTheLoadMoreRow)
{
    // Only repeats at the head of a page are dropped. In the third case, {39, 38, 40} after {40,
    // 39} loses 39, keeps the new 38, and keeps the 40 behind it.
    const struct {
        QList<qint64> list, page, after;
        bool more;
        const char* name;
    } cases[] = {
        {{40, 39}, {38, 37}, {40, 39, 38, 37}, true, "plain"},
        {{40, 39}, {40, 39, 38}, {40, 39, 38}, true, "two new comments shifted the page"},
        {{40, 39}, {39, 38, 40}, {40, 39, 38, 40}, true, "a repeat after a new row stays"},
        {{40}, {}, {40}, false, "an empty page ends the paging"},
    };
    // Each case builds a fresh list, because mergePage appends into the list it is given and the
    // result is read from that same list.
    for (const auto& c : cases) {
        auto list = comments(c.list);
        // The returned flag says whether more pages may follow. Among these cases, only the empty
        // page returns false.
        EXPECT_EQ(CommentListViewController::mergePage(list, comments(c.page)), c.more) << c.name;
        EXPECT_EQ(idsOf(list), c.after) << c.name;
    }
    // rowCount takes whether the screen has appeared and how many comments it holds.
    EXPECT_EQ(CommentListViewController::rowCount(false, 5), 0) << "nothing before the first appearance";
    EXPECT_EQ(CommentListViewController::rowCount(true, 0), 1) << "the empty row";
    EXPECT_EQ(CommentListViewController::rowCount(true, 19), 19);
    // A full page of 20 (the pageSize every request asks for) adds one load-more row, while 19
    // comments give exactly 19 rows.
    EXPECT_EQ(CommentListViewController::rowCount(true, 20), 21);
}

class CommentListTest : public CommunityTest {
protected:
    // Every target id is set before show(), because the first request leaves on first appearance.
    // The ids are distinct (301, 801, 401, 802), so a request reveals which field the controller
    // read.
    std::shared_ptr<CommentListViewController> open(int type)
    {
        auto list = std::make_shared<CommentListViewController>();
        list->commentType = type;
        list->mediaId = 301;
        list->userId = 801;
        list->suitId = 401;
        list->suitUserId = 802;
        list->titleStr = QStringLiteral("评论");
        show(list);
        settle();
        return list;
    }
};

TEST_F(CommentListTest, EachTargetAsksItsOwnListOnFirstAppearance)
{
    // Type 1 sends the userId field as "viewUserId", while the media and suit targets send their
    // own ids.
    const struct {
        int type;
        QString method, idKey, id, listKey;
    } cases[] = {
        {0, "media.getCommentList", "mediaId", "301", "commentList"},
        {1, "user.getCommentList", "viewUserId", "801", "list"},
        {2, "suit.getCommentList", "suitId", "401", "commentList"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method.toStdString());
        // Clearing first makes requests().first() the request of this round's screen, not a
        // leftover from the previous case.
        transport->clearRequests();
        answerPages(c.method, {commentPage(c.listKey, 30, 3)}, okReply({{c.listKey, QVariantMap()}}));
        auto list = open(c.type);
        ASSERT_GE(sent(c.method), 1);
        const auto first = transport->requests().first();
        EXPECT_EQ(feedstest::param(first, c.idKey), c.id);
        EXPECT_EQ(feedstest::param(first, "page"), "1");
        EXPECT_EQ(feedstest::param(first, "pageSize"), "20");
        EXPECT_EQ(list->commentArray().size(), 3);
        EXPECT_FALSE(list->commentBar()->isHidden());
        // Three comments give three rows: fewer than 20, so there is no load-more row.
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 3);
    }
    // An unknown type asks nothing.
    transport->clearRequests();
    // Type 3 matches none of the cases above, and the transport stays silent.
    auto other = open(3);
    EXPECT_TRUE(transport->requests().isEmpty());
}

TEST_F(CommentListTest, AnEmptyBoardShowsTheSofaRowAndTwentyCommentsALoadMoreRow)
{
    answer("user.getCommentList", okReply({{"list", QVariantMap()}}));
    auto list = open(1);
    auto table = list->tableView();
    // An empty board still shows one row, the tall empty-board row.
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).size.height, 255);

    // The next page starts with the last two rows of the first.
    answerPages("user.getCommentList", {commentPage("list", 100, 20), commentPage("list", 82, 5)},
                okReply({{"list", QVariantMap()}}));
    // refreshData reloads page 1, now 20 comments with ids 100 down to 81.
    list->refreshData();
    settle();
    EXPECT_EQ(table->numberOfRowsInSection(0), 21);
    // Row 20 is the load-more row, shorter than a comment row.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 20}).size.height, 30);
    // Page 2 holds ids 82 to 78. The leading 82 and 81 are already shown and are dropped, so 20 +
    // 3 = 23 comments remain.
    list->loadMoreData();
    settle();
    EXPECT_EQ(feedstest::param(last("user.getCommentList"), "page"), "2");
    EXPECT_EQ(list->commentArray().size(), 23);
}

TEST_F(CommentListTest, AFailedRefreshKeepsTheListAndItsPaging)
{
    // Every page after the first returns another 20 comments, so the list believes more pages
    // exist.
    answerPages("suit.getCommentList", {commentPage("commentList", 100, 20)}, commentPage("commentList", 80, 20));
    auto list = open(2);
    ASSERT_TRUE(list->moreComment());
    const int page = list->currentPage();
    answer("suit.getCommentList", feedstest::serviceError("忙"));
    list->refreshView();
    settle();
    // The loading state outlasts settle() and holds for a fixed 2 s after a failed refresh.
    EXPECT_TRUE(list->isLoading()) << "busy until the 2 s are up";
    advance(2.1);
    runUntilIdle();
    EXPECT_FALSE(list->isLoading());
    // Still 20 comments for each loaded page, so the failure removed nothing.
    EXPECT_EQ(list->commentArray().size(), 20 * page);
    EXPECT_TRUE(list->moreComment()) << "load-more works again after a failed refresh";
    EXPECT_TRUE(presenter->tips.isEmpty()) << "no tip";
    EXPECT_EQ(list->currentPage(), page);
}

TEST_F(CommentListTest, WritingNeedsARegisteredAccount)
{
    answer("suit.getCommentList", commentPage("commentList", 10, 2));
    auto list = open(2);
    int logins = 0;
    // The hook counts login prompts. It captures the local counter by reference, which is why it
    // is cleared at the end of the test.
    QOVADotNetAPIManager::setAppHooks({[&] { ++logins; }});
    registerAccount(false);
    list->commentTapped();
    list->didClickedSendButtonWithText(QStringLiteral("好看"));
    // Both the write button and the send each prompt a login once, and no comment request leaves.
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(sent("suit.comment"), 0);
    QOVADotNetAPIManager::setAppHooks({});
}

TEST_F(CommentListTest, ASentCommentShowsOnTopWithItsFloorAndTellsTheOpener)
{
    registerAccount(true);
    answerPages("suit.getCommentList", {commentPage("commentList", 10, 2)}, okReply({{"commentList", QVariantMap()}}));
    auto list = open(2);
    // Taken after the first load, so the last check can prove that sending did not reload the
    // list.
    const int loads = sent("suit.getCommentList");
    int told = 0;
    list->userDoComment = [&] { ++told; };
    std::shared_ptr<QOVACommentData> given;
    list->userDoCommentWithCommentData = [&](const std::shared_ptr<QOVACommentData>& c) { given = c; };

    // A reply to row 1, then a refusal: nothing inserted, the reply target ends.
    ui::Button reply1;
    // Tag 1 is row 1. With ids 10 and 9 on the board, that is comment 9, whose user is 3009.
    reply1.setTag(1);
    list->didTouchUpInsideReplyButton(reply1);
    reply(feedstest::serviceError(QStringLiteral("含有敏感词")));
    list->didClickedSendButtonWithText(QStringLiteral("回复用户9:在哪买"));
    runUntilIdle();
    EXPECT_EQ(feedstest::param(last("suit.comment"), "replyToUserId"), "3009");
    // The service's refusal text is shown to the user as a tip.
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("含有敏感词"));
    EXPECT_EQ(list->commentArray().size(), 2);
    EXPECT_EQ(told, 0);

    // A prefix the user deleted goes out as a plain comment.
    list->didTouchUpInsideReplyButton(reply1);
    reply(okReply({{"floor", 3}}));
    // The reply prefix was typed over, so the text goes out with no replyToUserId.
    list->didClickedSendButtonWithText(QStringLiteral("好看"));
    runUntilIdle();
    EXPECT_EQ(feedstest::param(last("suit.comment"), "replyToUserId"), QString());
    EXPECT_EQ(feedstest::param(last("suit.comment"), "content"), QStringLiteral("好看"));
    // The suit board sends suitUserId 802, not userId 801, as the viewed user.
    EXPECT_EQ(feedstest::param(last("suit.comment"), "viewUserId"), "802");
    ASSERT_EQ(list->commentArray().size(), 3);
    // The floor the service returned lands on the new top row.
    EXPECT_EQ(list->commentArray().first()->floor, 3);
    EXPECT_EQ(list->commentArray().first()->userId, kMe);
    EXPECT_EQ(told, 1);
    // The opener receives the same object that sits in the first row, not a copy.
    EXPECT_EQ(given, list->commentArray().first());
    EXPECT_EQ(sent("suit.getCommentList"), loads) << "no reload";
}

// On every board the list serves, two comments sent 0.9 s apart and looked
// at ten seconds later read their own ages, counted from the times the
// service stored, both while the rows stay as they were filled and once
// they are filled again. The comment the opener hears of is dated alike.
TEST_F(CommentListTest, SentCommentsReadTheirAgesFromTheServicesTimesAsTimeGoesOn)
{
    registerAccount(true);
    const struct {
        int type;
        QString list, listKey;
    } boards[] = {
        {0, "media.getCommentList", "commentList"}, // a theme
        {1, "user.getCommentList", "list"},         // a person's page
        {2, "suit.getCommentList", "commentList"},  // an outfit
    };
    for (const auto& b : boards) {
        SCOPED_TRACE(b.list.toStdString());
        answerPages(b.list, {commentPage(b.listKey, 30, 3)}, okReply({{b.listKey, QVariantMap()}}));
        auto list = open(b.type);
        std::shared_ptr<QOVACommentData> told;
        list->userDoCommentWithCommentData = [&](const std::shared_ptr<QOVACommentData>& c) { told = c; };
        // The helper returns the time the service stored.
        const qint64 stored = uitest::sendTwoCommentsApart([&](const QByteArray& body) { reply(body); },
                                                           [&](const QString& text) { list->didClickedSendButtonWithText(text); });

        ASSERT_TRUE(told);
        EXPECT_EQ(told->commentId, 902);
        // The comment the opener hears of is the one with id 902, dated one second after that
        // stored time.
        EXPECT_EQ(told->created, stored + 1);
        const auto ages = [&] { return uitest::commentAges(*list->tableView(), &QOVACommentCell::dateLabel).mid(0, 2); };
        // The rows are 0.9 s apart and read ten seconds later, so they show 10 and 11 seconds old.
        EXPECT_EQ(ages(), (QStringList{"10秒前", "11秒前"}));
        // Refilling every cell must give the same ages, so an age is not fixed at the moment a
        // cell was first filled.
        list->tableView()->reloadData();
        EXPECT_EQ(ages(), (QStringList{"10秒前", "11秒前"})) << "filled again";
    }
}

TEST_F(CommentListTest, RowTapsOpenUserPagesLinksAndOutfitsAndAPresentedListDismisses)
{
    answer("user.getCommentList", commentPage("list", 10, 2));
    auto list = open(1);
    QStringList opened;
    auto& d = screens::directory();
    // Each screen slot records its arguments and returns a fake screen, so the test sees what
    // would open.
    d.uiKit.webPage.fill([&](const QString& url, bool, bool) {
        opened << "web " + url;
        return fakeScreen("web");
    });
    d.outfitDetail.suitDetail.fill([&](qint64 userId, qint64 suitId) {
        opened << QStringLiteral("outfit %1 %2").arg(userId).arg(suitId);
        return fakeScreen("outfit");
    });
    d.profile.diary.fill([&](qint64 userId) {
        opened << QStringLiteral("diary %1").arg(userId);
        return fakeScreen("diary");
    });
    list->didSelectUrlStr("https://example.test/a");
    // The tap passes the suit id first, yet the outfit slot receives the user id first, as "outfit
    // 802 401".
    list->didTouchUpInSuitImageWithSuitId(401, 802);
    QOVARoundAvatarView avatar({{0, 0}, {10, 10}});
    // This uid opens nothing: the expected list holds only diary 55.
    avatar.uid = 1000000000;
    list->didTouchUpInsideAtRoundAvatarView(avatar);
    avatar.uid = 55;
    list->didTouchUpInsideAtRoundAvatarView(avatar);
    EXPECT_EQ(opened, (QStringList{"web https://example.test/a", "outfit 802 401", "diary 55"}));

    // Opened modally, the back button dismisses.
    auto presented = std::make_shared<CommentListViewController>();
    presented->isPresented = true;
    answer("user.getCommentList", commentPage("list", 10, 2));
    nav->presentViewController(presented, false);
    settle();
    ASSERT_EQ(nav->presentedViewController(), presented);
    ui::Button back;
    presented->naviBarLeftPressed(back);
    // One second lets the dismissal finish before the check.
    advance(1);
    EXPECT_FALSE(nav->presentedViewController());
}

} // namespace
