// The followed, fans and likers lists: titles, the load-more row by the page
// size, the end of the paging, empty pages, failures, pulling and opening a
// person by type.

#include "tests/profile/profile_support.h"

#include "profile/FollowedOrFansListViewController.h"

#include "ui/QOVAFollowButton.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"

#include "api/QOVAAccountStore.h"
#include "core/QOVAUserData.h"
#include "platform/views/label.h"

#include <algorithm>

using namespace profiletest;

namespace {

// A page of people keyed by their ids (as the service sends them).
QByteArray people(int first, int count, int userType = 1)
{
    // Each person is keyed by the id string and gets fixed counts (3 suits, 4 follows, 5 fans),
    // which the detail label checks later. createTime falls by one per person, starting at 1000.
    QVariantMap data;
    for (int i = 0; i < count; ++i)
        data.insert(QString::number(first + i),
                    QVariantMap{{"username", QStringLiteral("人%1").arg(first + i)}, {"userType", userType}, {"suitCount", 3},
                                {"followCount", 4}, {"fansCount", 5}, {"createTime", 1000 - i}});
    return okReply(data);
}

} // namespace

class FollowListTest : public ProfileTest {
protected:
    // Builds the screen through the directory and casts it to the list type, so the cast yields
    // null if a different screen comes back. Settling lets the first page arrive before the test
    // reads it.
    std::shared_ptr<FollowedOrFansListViewController> open(int type, qint64 userId, const QString& name = QStringLiteral("阿紫"))
    {
        auto list = std::dynamic_pointer_cast<FollowedOrFansListViewController>(
            screens::directory().profile.followedOrFansList(type, userId, name));
        show(list);
        settle();
        return list;
    }
    // Counts every row in section 0, including the load-more row or the empty row, not just the
    // people.
    int rows(const std::shared_ptr<FollowedOrFansListViewController>& list)
    {
        return list->numberOfRowsInSection(*list->tableView(), 0);
    }
};

TEST_F(FollowListTest, TitlesByKindAndOwner)
{
    signInAs(kMe);
    struct Case {
        int type;
        qint64 userId;
        QString name;
        QString title;
    };
    // An owner id of kMe or 0 gives the 我 titles whatever the nickname is. Any other id uses the
    // nickname, and falls back to TA when the nickname is empty.
    const Case cases[] = {
        {0, 7001, "阿紫", "阿紫关注的"}, {0, 7001, "", "TA关注的"}, {0, kMe, "小鹿", "我关注的"}, {0, 0, "", "我关注的"},
        {1, 7001, "阿紫", "阿紫的粉丝"}, {1, 7001, "", "TA的粉丝"}, {1, kMe, "小鹿", "我的粉丝"},
    };
    for (const auto& c : cases) {
        // Built directly and never shown, so the title comes from these fields alone and no
        // request is sent.
        FollowedOrFansListViewController list;
        list.listType = c.type;
        list.userId = c.userId;
        list.userNickname = c.name;
        EXPECT_EQ(list.title(), c.title) << c.type << " " << c.userId;
    }
    // With type 2 the title is built from the count argument 12. This kind uses a page size of 10,
    // while the follow list asks for 20.
    FollowedOrFansListViewController likers(2, 55, 7001, 12, {});
    EXPECT_EQ(likers.title(), "12人喜欢");
    EXPECT_EQ(likers.pageSize(), 10);

    // The first page holds one person, and every later page comes back empty.
    answerPages("social.getFollowList", {people(100, 1)}, okReply({}));
    auto own = open(0, kMe, QStringLiteral("小鹿"));
    EXPECT_EQ(own->trackedViewName, "关注列表页面他人") << "the own list carries the signed-in id";
}

TEST_F(FollowListTest, LoadMoreRowFromAFullPageUntilAnEmptyPage)
{
    struct Case {
        int firstPage;
        int rowCount;
    };
    // With 19 people, fewer than the page size of 20, no load-more row appears, giving 19 rows.
    // With exactly 20 people the page is full, so a load-more row is added at index 20, giving 21
    // rows.
    for (const Case& c : {Case{19, 19}, Case{20, 21}}) {
        answerPages("social.getFollowList", {people(100, c.firstPage)}, okReply({}));
        auto list = open(0, 7001);
        EXPECT_EQ(feedstest::param(last("social.getFollowList"), "pageSize"), "20");
        EXPECT_EQ(rows(list), c.rowCount) << c.firstPage;
        if (c.firstPage < 20)
            continue;
        auto cell = std::dynamic_pointer_cast<QOVALoadMoreCell>(
            list->cellForRowAtIndexPath(*list->tableView(), {0, 20}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->morePromptLabel->text(), "上拉加载更多");
        // The next page is empty, which ends the paging, but the 20 rows already loaded stay in
        // place.
        list->loadMoreData();
        settle();
        EXPECT_FALSE(list->moreData());
        EXPECT_EQ(list->userListArray.size(), 20) << "the rows shown stay";
        EXPECT_EQ(list->loadMoreCell()->morePromptLabel->text(), "没有更多数据啦～");
        const int asked = sent("social.getFollowList");
        auto table = list->tableView();
        // Scrolls 10 points past the bottom, and at least to 1. For example, content 900 and frame
        // 600 give an offset of 310, far enough that a load would fire if paging were still on.
        table->setContentOffset({0, std::max(1.0, table->contentSize().height - table->frame().size.height + 10)});
        list->scrollViewDidScroll(*table);
        settle();
        EXPECT_EQ(sent("social.getFollowList"), asked) << "scrolling no longer loads";
    }
}

TEST_F(FollowListTest, EmptyListShowsTheKindsTextAndAnEmptyRefreshEmptiesTheList)
{
    answerPages("social.getFansList", {people(100, 3)}, okReply({}));
    auto list = open(1, 7001);
    ASSERT_EQ(list->userListArray.size(), 3);
    // Drops the pages left over from the first load, so the refresh receives the empty reply.
    paged_.clear();
    answerPages("social.getFansList", {okReply({})}, okReply({}));
    list->refreshData();
    settle();
    EXPECT_TRUE(list->userListArray.isEmpty()) << "nobody is listed any more";
    EXPECT_FALSE(list->moreData());
    // An empty list still has one row, the empty-text row, and it is 255 points tall.
    EXPECT_EQ(rows(list), 1);
    EXPECT_EQ(list->heightForRowAtIndexPath(*list->tableView(), {0, 0}), 255);
    EXPECT_EQ(FollowedOrFansListViewController::emptyText(1), "TA还没有任何粉丝哦～");
    EXPECT_EQ(FollowedOrFansListViewController::emptyText(0), "TA还没有关注任何人哦～");
    QList<qint64> opened;
    // Replaces the diary screen factory so that any open is recorded instead of shown.
    screens::directory().profile.diary.fill([&](qint64 id) -> screens::Screen {
        opened << id;
        return fakeScreen("diary");
    });
    list->didSelectRowAtIndexPath(*list->tableView(), {0, 0});
    EXPECT_TRUE(opened.isEmpty()) << "the empty row opens nothing";
    savePicture("fans-empty.png");
}

TEST_F(FollowListTest, FollowedFailureWaitsTwoSecondsFansFailAtOnce)
{
    answers_.insert("social.getFansList", feedstest::serviceError("粉丝加载失败"));
    answerPages("none", {}, QByteArray());
    open(1, 7001);
    EXPECT_TRUE(presenter->tips.contains("粉丝加载失败"));

    answers_.insert("social.getFollowList", feedstest::serviceError("关注加载失败"));
    auto list = std::dynamic_pointer_cast<FollowedOrFansListViewController>(
        screens::directory().profile.followedOrFansList(0, 7001, "阿紫"));
    // The failure tip for the followed list is held back until two seconds have passed. At 1 + 0.9
    // = 1.9 s it is still absent; at 1 + 0.9 + 0.2 = 2.1 s it is shown.
    show(list); // the reply came at once; one second has passed
    EXPECT_FALSE(presenter->tips.contains("关注加载失败"));
    advance(0.9);
    runUntilIdle();
    EXPECT_FALSE(presenter->tips.contains("关注加载失败"));
    advance(0.2);
    runUntilIdle();
    EXPECT_TRUE(presenter->tips.contains("关注加载失败"));
    // After the failure the list no longer counts as requested, which leaves room for a later
    // load.
    EXPECT_FALSE(list->isRequested());
}

TEST_F(FollowListTest, ReleasePastSixtyRefreshesWithAnInsetDecelerationPastForty)
{
    answerPages("social.getFollowList", {people(100, 5)}, okReply({}));
    auto list = open(0, 7001);
    auto table = list->tableView();
    struct Case {
        double y;
        bool dragEnd; // else deceleration end
        bool refreshes;
        double insetTop;
    };
    // Ending a drag past 60 points refreshes and holds a 65-point inset, so -59 does nothing and
    // -61 refreshes. Ending a deceleration past 40 points refreshes without changing the inset, so
    // -39 does nothing and -41 refreshes.
    const Case cases[] = {{-59, true, false, 0}, {-61, true, true, 65}, {-39, false, false, 0}, {-41, false, true, 0}};
    for (const auto& c : cases) {
        const int before = sent("social.getFollowList");
        table->setContentOffset({0, c.y});
        if (c.dragEnd)
            list->scrollViewDidEndDragging(*table, false);
        else
            list->scrollViewDidEndDecelerating(*table);
        EXPECT_EQ(table->contentInset().top, c.insetTop) << c.y;
        // The refresh request is only sent once the 0.3 s release animation has finished, so the
        // count is checked just after it.
        advance(0.31); // the release animation
        EXPECT_EQ(sent("social.getFollowList") > before, c.refreshes) << c.y;
        settle();
        EXPECT_EQ(table->contentInset().top, 0) << "back after the reply";
    }
}

TEST_F(FollowListTest, RowsOpenPeopleByType)
{
    struct Case {
        int userType;
        QString opened;
    };
    // Type 1 opens the diary by id. Types 2 and 4 open the star page with that type, type 8 opens
    // the brand page, and 16 opens nothing.
    const Case cases[] = {{1, "diary 100"}, {2, "star 100/2"}, {4, "star 100/4"}, {8, "brand 100/8"}, {16, ""}};
    for (const auto& c : cases) {
        QStringList opened;
        screens::directory().profile.diary.fill([&](qint64 id) -> screens::Screen {
            opened << QStringLiteral("diary %1").arg(id);
            return fakeScreen("diary");
        });
        screens::directory().content.star.fill([&](qint64 id, int type) -> screens::Screen {
            opened << QStringLiteral("star %1/%2").arg(id).arg(type);
            return fakeScreen("star");
        });
        screens::directory().content.brandStar.fill([&](qint64 id, int type) -> screens::Screen {
            opened << QStringLiteral("brand %1/%2").arg(id).arg(type);
            return fakeScreen("brand");
        });
        // Clears the pages queued by the previous case, so this case's single person is the first
        // page.
        paged_.clear();
        answerPages("social.getFollowList", {people(100, 1, c.userType)}, okReply({}));
        auto list = open(0, 7001);
        ASSERT_EQ(list->userListArray.size(), 1);
        list->didSelectRowAtIndexPath(*list->tableView(), {0, 0});
        EXPECT_EQ(opened.join(","), c.opened) << c.userType;
        auto cell = std::dynamic_pointer_cast<QOVAFollowedOrFansCell>(list->cellForRowAtIndexPath(*list->tableView(), {0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->userDetailLabel->text(), "搭配 3 张   关注 4 人   粉丝 5 人");
        opened.clear();
        // Checks that the avatar follows the same type routing as the row.
        list->didTouchUpInsideAtRoundAvatarView(*cell->avatarImageView);
        EXPECT_EQ(opened.join(","), c.opened) << "the avatar opens the same page";
    }
}

// A follow or unfollow from a row changes, as the service counts them, the
// 粉丝 of the person followed and the 关注 of the signed-in user where either
// is listed; the other rows are not asked. The service here keeps the counts
// as the shop does.
TEST_F(FollowListTest, RowsCountsFollowTheFollowsTheServiceTook)
{
    struct Person {
        int follows;
        int fans;
    };
    // The counts the service reports, kept per user. Listed rows 100, 101 and kMe start at
    // follows/fans of 4/5, 7/8 and 2/3.
    QHash<qint64, Person> shop{{100, {4, 5}}, {101, {7, 8}}, {kMe, {2, 3}}};
    const QList<qint64> listed{100, 101, kMe};
    QSet<qint64> followedByMe;
    QList<qint64> asked;
    transport->setResponder([&](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
        const QString m = partOrParam(request, QStringLiteral("method"));
        const auto personOf = [&](qint64 id) {
            return QVariantMap{{"userId", id}, {"username", QStringLiteral("人%1").arg(id)}, {"userType", 1}, {"suitCount", 3},
                               {"followCount", shop.value(id).follows}, {"fansCount", shop.value(id).fans},
                               {"isFollowed", followedByMe.contains(id)}};
        };
        if (m == "social.getFansList") {
            QVariantMap data;
            // Only page 1 (or an absent page, which reads as 0) returns the three people, so the
            // next page is empty and paging stops.
            if (feedstest::param(request, "page").toInt() <= 1)
                for (int i = 0; i < listed.size(); ++i) {
                    QVariantMap p = personOf(listed.at(i));
                    p.insert("createTime", 1000 - i);
                    data.insert(QString::number(listed.at(i)), p);
                }
            return net::ScriptedTransport::Reply::withBody(okReply(data));
        }
        if (m == "user.getUserInfo") {
            const qint64 id = feedstest::param(request, "fuserId").toLongLong();
            asked << id;
            // An id of 0 is answered as kMe, so a user-info request without an fuserId describes
            // the signed-in user.
            return net::ScriptedTransport::Reply::withBody(okReply(personOf(id == 0 ? kMe : id)));
        }
        if (m == "social.follow" || m == "social.unfollow") {
            const int step = m == "social.follow" ? 1 : -1;
            const qint64 target = feedstest::param(request, "targetUserId").toLongLong();
            // A follow adds one to the target's fans and one to kMe's follows; an unfollow takes
            // both back. Either change alters what later user-info replies return.
            shop[target].fans += step;
            if (step > 0)
                followedByMe.insert(target);
            else
                followedByMe.remove(target);
            shop[kMe].follows += step;
            return net::ScriptedTransport::Reply::withBody(okReply({}));
        }
        return std::nullopt;
    });
    auto list = open(1, 7001);
    ASSERT_EQ(list->userListArray.size(), 3);
    const auto drawn = [&] {
        QStringList texts;
        for (int row = 0; row < 3; ++row) {
            auto cell = std::dynamic_pointer_cast<QOVAFollowedOrFansCell>(list->cellForRowAtIndexPath(*list->tableView(), {0, row}));
            texts << (cell ? cell->userDetailLabel->text() : QString());
        }
        return texts;
    };
    // The rows follow the order of the listed ids (100, 101, then kMe), and each row's figures
    // match the shop's starting counts.
    ASSERT_EQ(drawn(), (QStringList{"搭配 3 张   关注 4 人   粉丝 5 人", "搭配 3 张   关注 7 人   粉丝 8 人", "搭配 3 张   关注 2 人   粉丝 3 人"}));

    struct Step {
        const char* name;
        QStringList figures;
    };
    // The follow raises 100's fans from 5 to 6 and kMe's follows from 2 to 3, while 101 stays as
    // it was. The unfollow that follows restores the starting figures.
    const Step steps[] = {
        {"follow", {"搭配 3 张   关注 4 人   粉丝 6 人", "搭配 3 张   关注 7 人   粉丝 8 人", "搭配 3 张   关注 3 人   粉丝 3 人"}},
        {"unfollow", {"搭配 3 张   关注 4 人   粉丝 5 人", "搭配 3 张   关注 7 人   粉丝 8 人", "搭配 3 张   关注 2 人   粉丝 3 人"}},
    };
    for (const Step& step : steps) {
        asked.clear();
        auto cell = std::dynamic_pointer_cast<QOVAFollowedOrFansCell>(list->cellForRowAtIndexPath(*list->tableView(), {0, 0}));
        ASSERT_TRUE(cell);
        // The same row-0 button is pressed in both steps. The test expects the first press to
        // follow and the second to unfollow once 100 is in followedByMe.
        cell->followButton->buttonPressed();
        settle();
        // Sorted so that the check does not depend on the order in which the two user-info
        // requests were sent.
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, (QList<qint64>{kMe, 100})) << step.name << ": the followed and the follower, once each";
        EXPECT_EQ(drawn(), step.figures) << step.name;
    }
}
