/*
 * Tests the social calls of the API manager against a scripted transport and canned service
 * replies: posts and their comments, following, fans, recommendations, votes and chats. A fixture
 * signs in user 42, who follows 3 people, and counts calls to the unread-follow refresher. Each
 * call is checked for the request it sends, the values its block receives and how often and on
 * which thread the block runs. Further tests cover the failure shapes, calls made without a block,
 * the global state that follow and unfollow change, the empty followed feed and multipart chat
 * messages.
 */
#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATalentData.h"
#include "core/QOVAUserData.h"
#include "core/UserCounts.h"
#include "tests/api/service_table.h"
#include "tests/support/record_ids.h"

#include <QImage>

namespace {

using Manager = QOVADotNetAPIManager;
using servicetest::Calls;
using servicetest::emptyList;
using servicetest::ErrorCase;
using servicetest::noData;
using servicetest::Row;
using servicetest::serviceFixture;

// Each test starts from the same signed-in user and a refresher that only counts, so the global
// side effects of a call can be read back directly.
class SocialServiceTest : public servicetest::ServiceTableTest {
protected:
    // The base setup must run first. The user is then installed in the global instance, so calls
    // that read or change the signed-in user act on this object.
    void SetUp() override
    {
        ServiceTableTest::SetUp();
        user = std::make_shared<QOVAUserData>();
        user->userId = 42;
        user->followCount = 3;
        QOVAGlobalInstance::sharedInstance()->setUserData(user);
        // Cleared here so the follow test can see a successful follow or unfollow set it back to
        // true.
        QOVAGlobalInstance::sharedInstance()->shouldRefreshShopkeeper = false;
        refreshes = 0;
        // The refresher captures this fixture, so each time the manager asks for the unread follow
        // count to be refreshed, the count goes up by one.
        Manager::setUnreadFollowCountRefresher([this] { ++refreshes; });
    }
    void TearDown() override
    {
        // The refresher is static state in the manager, but its lambda captures this fixture. It
        // must be removed before the fixture is destroyed, or a later test could call into a dead
        // object.
        Manager::setUnreadFollowCountRefresher(nullptr);
        ServiceTableTest::TearDown();
    }

    // Shared with the global instance, so changes the manager makes to the signed-in user, such as
    // the follow count, show up here.
    std::shared_ptr<QOVAUserData> user;
    // Number of refresher calls since SetUp, or since a test last reset it.
    int refreshes = 0;
};

// Maps a list of records to their userId values in list order, so a test can compare both which
// records came back and in what order.
template <class R>
QList<qint64> userIds(const QList<std::shared_ptr<R>>& list)
{
    return testsupport::idsOf(list, &R::userId);
}

// Every row is run on its own. The fixture reply is queued, the action is invoked, and then the
// request method, the call's own pairs and the row's check are verified.
TEST_F(SocialServiceTest, EveryOperationSendsItsParametersAndReadsItsReply)
{
    Calls calls;
    // Written by the blocks below and read by each row's check. A row only sees what its own block
    // stored after the previous row.
    QVariantMap data, recommendUser;
    // Starts at -1 so a check reading 7 or 3 shows the block really wrote the value.
    int number = -1;
    QList<std::shared_ptr<QOVABroadcastData>> posts;
    QList<std::shared_ptr<QOVABroadcastCategoryData>> categories;
    std::shared_ptr<BroadcastData> post;
    QList<std::shared_ptr<CommentReplyData>> replies;
    QList<std::shared_ptr<QOVASuitData>> suits;
    QList<std::shared_ptr<QOVAFansData>> people;
    QList<std::shared_ptr<QOVATalentData>> talents;
    QList<std::shared_ptr<QOVAChatData>> messages;
    QList<std::shared_ptr<CommonQuestion>> questions;
    QList<std::shared_ptr<QOVANotifyData>> sessions;
    // Generic block for calls that reply with a map: it records the call in calls and keeps the
    // map for the row's check.
    auto keep = [&](const QVariantMap& d, const auto& e) {
        calls(e);
        data = d;
    };
    auto keepPosts = [&](const auto& list, const auto& e) {
        calls(e);
        posts = list;
    };
    auto keepPeople = [&](const auto& list, const auto& e) {
        calls(e);
        people = list;
    };
    // Fields of each row in order: a name, the action that makes the call, the expected service
    // method, the expected call-specific pairs, the canned reply and a check run after the reply
    // is delivered.
    const QList<Row> rows{
        {"a user's posts",
         [&] { Manager::getBroadcastListWithPage(1, 20, 801, keepPosts); },
         "broadcast.getList",
         {"page=1", "pageSize=20", "viewUserId=801"},
         serviceFixture("broadcast.getList"),
         [&] {
             ASSERT_EQ(posts.size(), 2);
             EXPECT_EQ(posts.at(0)->broadcastID, 5501);
             // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so this shows the
             // id reaches the record without passing through a floating-point value.
             EXPECT_EQ(posts.at(1)->broadcastID, 9007199254740993LL);
         }},
        {"a category's posts",
         [&] { Manager::getBroadcastListWithCategoryId(2, 1, 20, 0, keepPosts); },
         "broadcast.getList",
         {"categoryId=2", "page=1", "pageSize=20", "viewUserId=0"},
         serviceFixture("broadcast.getList"),
         [&] { EXPECT_EQ(posts.size(), 2); }},
        {"post categories",
         [&] {
             // Takes no paging arguments, and the expected pair list is empty, so only the common
             // request pairs are sent.
             Manager::getBroadcastCategoryListWithBlock([&](const auto& list, const auto& e) {
                 calls(e);
                 categories = list;
             });
         },
         "broadcast.getCategoryList",
         {},
         serviceFixture("broadcast.getCategoryList"),
         [&] {
             ASSERT_EQ(categories.size(), 2);
             EXPECT_EQ(categories.at(1)->name, "折扣");
         }},
        {"a post in full",
         [&] {
             Manager::getBroadcastInfoWithBroadcastId(5501, [&](const auto& p, const auto& e) {
                 calls(e);
                 post = p;
             });
         },
         "broadcast.getInfo",
         {"broadcastId=5501"},
         serviceFixture("broadcast.getInfo"),
         [&] {
             // Asserted first, because the next line dereferences the post.
             ASSERT_TRUE(post);
             EXPECT_EQ(post->brief, "全场满99包邮");
         }},
        {"post comments",
         [&] {
             Manager::getBroadcastCommentListWithBroadcastId(5501, 1, 20, [&](const auto& list, const auto& e) {
                 calls(e);
                 replies = list;
             });
         },
         "broadcast.getCommentList",
         {"broadcastId=5501", "page=1", "pageSize=20"},
         serviceFixture("broadcast.getCommentList"),
         [&] {
             ASSERT_EQ(replies.size(), 2) << "comments without an id are dropped";
             // The reply's order is not kept as given: 602 comes before 601.
             EXPECT_EQ(replies.at(0)->commentId, 602);
             EXPECT_EQ(replies.at(1)->commentId, 601);
         }},
        {"comment on a post",
         [&] { Manager::commentBroadcastWithBroadcastId(5501, "晚", 601, keep); },
         "broadcast.comment",
         {"broadcastId=5501", "comment=晚", "replyCommentId=601"},
         serviceFixture("broadcast.comment"),
         [&] { EXPECT_EQ(data.value("floor"), QVariant(qlonglong(4))); }},
        {"unread count of the followed feed",
         [&] {
             Manager::getUnreadFollowListCountWithBlock([&](int count, const auto& e) {
                 calls(e);
                 number = count;
             });
         },
         "social.getUnreadStatusCount",
         {},
         serviceFixture("social.getUnreadStatusCount"),
         [&] { EXPECT_EQ(number, 7); }},
        {"followed feed",
         [&] {
             // This block also receives the reply's recommended-user map, which is kept separately
             // from the outfit list.
             Manager::getFollowSuitListWithPage(1, 20, [&](const auto& list, const QVariantMap& recommend, const auto& e) {
                 calls(e);
                 suits = list;
                 recommendUser = recommend;
             });
         },
         "social.getStatusList",
         {"page=1", "pageSize=20"},
         serviceFixture("social.getStatusList"),
         [&] {
             ASSERT_EQ(suits.size(), 2);
             EXPECT_EQ(suits.at(0)->suitId, 8201);
             // The recommended users are keyed by strings such as "0", not by a list index.
             EXPECT_TRUE(recommendUser.contains("0"));
         }},
        {"remove a fan",
         [&] { Manager::removeFansWithUserId(3301, keep); },
         "social.removeFans",
         {"targetUserId=3301"},
         serviceFixture("social.removeFans"),
         [&] { EXPECT_EQ(data.value("status"), QVariant(qlonglong(1))); }},
        {"followed users",
         [&] { Manager::getFollowListWithPage(1, 20, 42, keepPeople); },
         "social.getFollowList",
         {"page=1", "pageSize=20", "viewUserId=42"},
         serviceFixture("social.getFollowList"),
         [&] { EXPECT_EQ(userIds(people), QList<qint64>({16, 15})) << "newest relation first; keys 0 and x dropped"; }},
        {"fans",
         [&] { Manager::getFansListWithPage(2, 20, 9007199254740993LL, keepPeople); },
         "social.getFansList",
         {"page=2", "pageSize=20", "viewUserId=9007199254740993"},
         serviceFixture("social.getFansList"),
         [&] { EXPECT_EQ(userIds(people), QList<qint64>({16, 15})); }},
        {"people of a category",
         [&] {
             // The category goes out as a string pair, category=star, next to the paging pairs.
             Manager::getCategoryUserListWithPage(1, 20, "star", [&](const auto& list, const auto& e) {
                 calls(e);
                 talents = list;
             });
         },
         "social.getCategoryUserList",
         {"category=star", "page=1", "pageSize=20"},
         serviceFixture("social.getCategoryUserList"),
         [&] { EXPECT_EQ(userIds(talents), QList<qint64>({3401, 3402})); }},
        {"recommended people",
         [&] { Manager::getRecommendListWithPage(1, 20, keepPeople); },
         "social.getRecommendList",
         {"pageSize=20", "page=1"},
         serviceFixture("social.getRecommendList"),
         [&] {
             EXPECT_EQ(userIds(people), QList<qint64>({3501, 3502}));
             // The recommendation reason is carried through to each fan record, not just the ids.
             EXPECT_EQ(people.at(0)->recommendReason, "与你风格相近");
         }},
        {"vote",
         [&] { Manager::voteWithVoteId(71, 2, keep); },
         "vote.send",
         {"voteId=71", "optionId=2"},
         serviceFixture("vote.send"),
         [&] { EXPECT_EQ(data.value("voteId"), QVariant(qlonglong(71))); }},
        {"chat history",
         [&] {
             // The second argument is sent as lastCommentId and the third as count, not as page
             // and page size.
             Manager::getChatListWithViewUserId(801, 0, 20, [&](const auto& list, const auto& e) {
                 calls(e);
                 messages = list;
             });
         },
         "chat.getList",
         {"viewUserId=801", "lastCommentId=0", "count=20"},
         serviceFixture("chat.getList"),
         [&] {
             // T, T + 200, T + 400, T + 700: the time shows over the first and the third.
             ASSERT_EQ(messages.size(), 4) << "messages without an id and stray entries are skipped";
             // Collects shouldShowTime in message order, so the whole pattern is compared in one
             // assertion.
             QList<bool> shown;
             for (const auto& m : messages) {
                 shown << m->shouldShowTime;
                 // Each message row gets a measured height of at least 56 before the block runs.
                 EXPECT_GE(m->chatCellHeight, 56) << "rows measured";
             }
             EXPECT_EQ(shown, QList<bool>({true, false, true, false}));
         }},
        {"common questions",
         [&] {
             Manager::getChatCommonQuestionsWithBlock([&](const auto& list, const auto& e) {
                 calls(e);
                 questions = list;
             });
         },
         "chat.getCommonQuestions",
         {},
         serviceFixture("chat.getCommonQuestions"),
         [&] {
             ASSERT_EQ(questions.size(), 2);
             EXPECT_EQ(questions.at(0)->questionId, 11);
             EXPECT_EQ(questions.at(1)->questionId, 12);
             EXPECT_EQ(questions.at(1)->questionDescription, "什么时候发货？");
         }},
        {"chat sessions",
         [&] {
             // The block gets both the session list and an unread total, and both are checked: 2
             // sessions and 3 unread.
             Manager::getChatSummaryWithPage(1, 20, [&](const auto& list, int unread, const auto& e) {
                 calls(e);
                 sessions = list;
                 number = unread;
             });
         },
         "chat.summary",
         {"page=1", "pageSize=20"},
         serviceFixture("chat.summary"),
         [&] {
             ASSERT_EQ(sessions.size(), 2);
             EXPECT_EQ(sessions.at(0)->userId, 801);
             EXPECT_EQ(number, 3);
         }},
        {"all chats read",
         [&] { Manager::resetChatRead(keep); },
         "chat.SetRead",
         {},
         serviceFixture("chat.SetRead"),
         {}},
    };
    // calls is reset and each row runs alone, so every count refers to one row: exactly one block
    // call, on the main thread, with no error.
    for (const Row& row : rows) {
        calls.reset();
        runRows({row});
        EXPECT_EQ(calls.count, 1) << row.name;
        EXPECT_TRUE(calls.onMain) << row.name;
        EXPECT_FALSE(calls.error.has_value()) << row.name;
    }
}

// Each call receives a service error. Every block must report it and get an empty value: an empty
// list, a null post, an empty map or a zero count.
TEST_F(SocialServiceTest, ErrorShapes)
{
    const QList<ErrorCase> cases = {
        {"posts", [&](Calls& c) { Manager::getBroadcastListWithPage(1, 20, 1, emptyList(c)); }},
        {"categories", [&](Calls& c) { Manager::getBroadcastCategoryListWithBlock(emptyList(c)); }},
        {"post", [](Calls& c) {
             // For a single-record call, the failure shape is a null pointer, not an empty object.
             Manager::getBroadcastInfoWithBroadcastId(1, [&c](const auto& p, const auto& e) {
                 c(e);
                 EXPECT_FALSE(p);
             });
         }},
        {"post comments", [&](Calls& c) { Manager::getBroadcastCommentListWithBroadcastId(1, 1, 20, emptyList(c)); }},
        {"comment", [&](Calls& c) { Manager::commentBroadcastWithBroadcastId(1, "x", 0, noData(c)); }},
        {"unread count", [](Calls& c) {
             // The unread count falls back to 0 on failure.
             Manager::getUnreadFollowListCountWithBlock([&c](int count, const auto& e) {
                 c(e);
                 EXPECT_EQ(count, 0);
             });
         }},
        {"followed feed", [](Calls& c) {
             Manager::getFollowSuitListWithPage(1, 20, [&c](const auto& list, const QVariantMap& recommend, const auto& e) {
                 c(e);
                 EXPECT_TRUE(list.isEmpty());
                 EXPECT_TRUE(recommend.isEmpty());
             });
         }},
        {"followed users", [&](Calls& c) { Manager::getFollowListWithPage(1, 20, 1, emptyList(c)); }},
        {"people of a category", [&](Calls& c) { Manager::getCategoryUserListWithPage(1, 20, "x", emptyList(c)); }},
        {"recommended", [&](Calls& c) { Manager::getRecommendListWithPage(1, 20, emptyList(c)); }},
        {"vote", [&](Calls& c) { Manager::voteWithVoteId(1, 1, noData(c)); }},
        {"chat history", [&](Calls& c) { Manager::getChatListWithViewUserId(1, 0, 20, emptyList(c)); }},
        {"questions", [&](Calls& c) { Manager::getChatCommonQuestionsWithBlock(emptyList(c)); }},
        {"sessions", [](Calls& c) {
             // Both the session list and the unread total fall back to empty and 0 together.
             Manager::getChatSummaryWithPage(1, 20, [&c](const auto& list, int unread, const auto& e) {
                 c(e);
                 EXPECT_TRUE(list.isEmpty());
                 EXPECT_EQ(unread, 0);
             });
         }},
    };
    // The list of cases and the error reply are handed to the shared helper, which runs each case
    // and checks that it fails.
    expectEachFails(cases, servicetest::serviceError(), 3);
}

// For these four list reads a null block means the result has nothing to go to, so no request is
// made. Follow and unfollow below still send one without a block.
TEST_F(SocialServiceTest, WithoutABlockSomeSendNothing)
{
    Manager::getBroadcastListWithPage(1, 20, 1, nullptr);
    Manager::getBroadcastListWithCategoryId(1, 1, 20, 0, nullptr);
    Manager::getBroadcastCategoryListWithBlock(nullptr);
    Manager::getChatSummaryWithPage(1, 20, nullptr);
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 0);
}

// Following: the block first, then (on success only) the change bits, the
// ranking reload, the outfits tab's unread count and the followed count.
TEST_F(SocialServiceTest, FollowAndUnfollowUpdateTheGlobalState)
{
    auto* global = QOVAGlobalInstance::sharedInstance();
    // One row per call: whether it follows or unfollows, whether the service fails, and the
    // expected change bits, follow count and refresher count afterwards.
    struct Step {
        const char* name;
        bool follow;
        bool fails;
        quint32 bits;
        int followCount;
        int refreshes;
    };
    // The follow count runs on across the steps: 3 becomes 4 after the follow, stays 4 after the
    // failed follow and goes back to 3 after the unfollow.
    const Step steps[] = {
        {"follow", true, false, 0x400u | 0x1000u, 4, 1},
        {"failed follow", true, true, 0u, 4, 0},
        {"unfollow", false, false, 0x400u, 3, 1},
    };
    // Whose counts each posted change names as moved.
    QList<usercounts::Moved> posted;
    // Records every changed-counts notification posted during a step as the set of users whose
    // counts it names as moved.
    base::ScopedObserver watch(usercounts::kChangedNotification,
                               [&](const base::Notification& note) { posted << usercounts::Moved(note); });
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // All observed state is reset for each step, so its expectations see only that step's own
        // effects.
        posted.clear();
        global->userInfoChanged = 0;
        global->shouldRefreshShopkeeper = false;
        refreshes = 0;
        transport->clearRequests();
        // The reply is queued before the call, because the transport answers requests from its
        // queue.
        reply(s.fails ? servicetest::serviceError() : serviceFixture(s.follow ? "social.follow" : "social.unfollow"));
        Calls calls;
        auto block = [&](const QVariantMap&, const auto& e) {
            calls(e);
            // At the time the block runs the bits are still 0, which shows the block is called
            // before the global state is touched.
            EXPECT_EQ(global->userInfoChanged, 0u) << "the block runs first";
        };
        if (s.follow)
            Manager::followWithUserId(9007199254740993LL, block);
        else
            Manager::unfollowWithUserId(9007199254740993LL, block);
        runUntilIdle();
        EXPECT_EQ(calls.count, 1);
        // ownPairs leaves out the common pairs such as method and session, so only the target user
        // id is compared.
        EXPECT_EQ(servicetest::ownPairs(lastPairs()), QStringList({"targetUserId=9007199254740993"}));
        EXPECT_EQ(global->userInfoChanged, s.bits);
        EXPECT_EQ(global->shouldRefreshShopkeeper, !s.fails);
        EXPECT_EQ(refreshes, s.refreshes);
        EXPECT_EQ(user->followCount, s.followCount);
        // A failed call posts nothing, and it also leaves the bits, follow count and refresher
        // alone.
        ASSERT_EQ(posted.size(), s.fails ? 0 : 1);
        if (!s.fails) {
            // One notification names both the target user and the signed-in user 42, and an
            // unrelated id is absent from it.
            EXPECT_TRUE(posted.first().has(9007199254740993LL)) << "the one followed";
            EXPECT_TRUE(posted.first().has(42)) << "the signed-in user";
            EXPECT_FALSE(posted.first().has(7)) << "nobody else";
        }
    }

    // Without a block the side effects still happen; the count stops at 0;
    // without a refresher or a user nothing breaks.
    user->followCount = 0;
    // Unfollowing with a follow count of 0 and no block must leave the count at 0, not -1.
    reply(serviceFixture("social.unfollow"));
    Manager::unfollowWithUserId(1, nullptr);
    runUntilIdle();
    EXPECT_EQ(user->followCount, 0);
    // With both the refresher and the user removed, a follow still sets both bits: 0x400 | 0x1000
    // is 0x1400.
    Manager::setUnreadFollowCountRefresher(nullptr);
    global->setUserData(nullptr);
    global->userInfoChanged = 0;
    reply(serviceFixture("social.follow"));
    Manager::followWithUserId(1, nullptr);
    runUntilIdle();
    EXPECT_EQ(global->userInfoChanged, 0x1400u);
}

TEST_F(SocialServiceTest, TheFollowedFeedIsEmptyWhileFollowingNobody)
{
    // Run once with the signed-in user and once without one. In both runs the outfit list ends up
    // empty while the recommendations from the reply still arrive.
    for (const bool withUser : {true, false}) {
        user->followCount = 0;
        QOVAGlobalInstance::sharedInstance()->setUserData(withUser ? user : nullptr);
        reply(serviceFixture("social.getStatusList"));
        // Starts with one element, so an empty list afterwards shows the block replaced it.
        QList<std::shared_ptr<QOVASuitData>> suits{std::make_shared<QOVASuitData>()};
        QVariantMap recommend;
        Manager::getFollowSuitListWithPage(1, 20, [&](const auto& list, const QVariantMap& r, const auto&) {
            suits = list;
            recommend = r;
        });
        runUntilIdle();
        EXPECT_TRUE(suits.isEmpty()) << withUser;
        EXPECT_TRUE(recommend.contains("0")) << withUser;
    }
}

TEST_F(SocialServiceTest, ChatMessagesGoAsMultipartWithTheirLinks)
{
    QImage pixels(8, 8, QImage::Format_RGB32);
    pixels.fill(Qt::green);
    // Each case gives the message inputs, the expected call-specific pairs and the names of the
    // multipart file parts.
    struct Case {
        const char* name;
        QString comment;
        ui::Image picture;
        QString orderId;
        QStringList own;
        QStringList parts;
    };
    // The empty comment in the second case is left out of the pairs entirely. An empty order id
    // goes out as orderId=0, and zero ids go out as 0.
    const Case cases[] = {
        {"text only", "有货吗", {}, QString(),
         {"comment=有货吗", "goodsId=0", "orderId=0", "suitId=0", "suitUserId=0", "viewUserId=801"}, {}},
        {"a picture about an order", "", ui::Image::fromQImage(pixels), "20260315001",
         {"goodsId=0", "orderId=20260315001", "suitId=0", "suitUserId=0", "viewUserId=801"}, {"image"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport->clearRequests();
        reply(serviceFixture("chat.send"));
        qint64 commentId = 0;
        Calls calls;
        Manager::commentMessageBoardWithViewUserId(801, c.comment, c.picture, c.orderId, 0, 0, 0, [&](qint64 id, const auto& e) {
            calls(e);
            commentId = id;
        });
        runUntilIdle();
        // value(0) returns a default request if nothing was sent, so the checks fail instead of
        // crashing.
        const net::HttpRequest request = transport->requests().value(0);
        EXPECT_EQ(request.method, "POST");
        const auto pairs = servicetest::requestPairs(request);
        EXPECT_EQ(apitest::pairValue(pairs, "method"), "chat.send");
        EXPECT_EQ(apitest::pairValue(pairs, "session"), "abc");
        EXPECT_EQ(servicetest::ownPairs(pairs), c.own);
        // Text alone sends no file part; a picture adds exactly one part, named image.
        EXPECT_EQ(servicetest::multipartFileParts(request), c.parts);
        EXPECT_EQ(calls.count, 1);
        EXPECT_EQ(commentId, 9007199254740993LL);
    }

    // A goods and an outfit link.
    reply(serviceFixture("chat.send"));
    // The three numbers are mapped to pairs as follows: 5101 goes to goodsId, 3101 to suitUserId
    // and 8101 to suitId.
    Manager::commentMessageBoardWithViewUserId(801, "看看这个", {}, "", 5101, 3101, 8101, nullptr);
    runUntilIdle();
    EXPECT_EQ(servicetest::ownPairs(servicetest::requestPairs(transport->requests().last())),
              QStringList({"comment=看看这个", "goodsId=5101", "orderId=0", "suitId=8101", "suitUserId=3101", "viewUserId=801"}));

    // A service error still passes the id; a transport failure gives 0 and the reworded text.
    reply(R"({"result":6,"msg":{"message":"发送太频繁"},"data":{"commentId":77}})");
    // Starts at -1, so reading 77 shows the id from the error reply's data was passed on.
    qint64 id = -1;
    std::optional<net::Error> error;
    Manager::commentMessageBoardWithViewUserId(801, "x", {}, "", 0, 0, 0, [&](qint64 i, const auto& e) {
        id = i;
        error = e;
    });
    runUntilIdle();
    EXPECT_EQ(id, 77);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, "发送太频繁");
    // A transport-level failure queued as the next reply, with its own domain, code and text.
    transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "timed out"}));
    Manager::commentMessageBoardWithViewUserId(801, "x", {}, "", 0, 0, 0, [&](qint64 i, const auto& e) {
        id = i;
        error = e;
    });
    runUntilIdle();
    EXPECT_EQ(id, 0);
    ASSERT_TRUE(error.has_value());
    // The domain and code are kept from the transport failure, but the message is replaced by
    // kWeakNetworkText.
    EXPECT_EQ(*error, net::Error({net::kNetworkErrorDomain, 4, kWeakNetworkText}));
}

// An empty comment and a reply id of 0 are left out of the request, so only the broadcast id is
// sent.
TEST_F(SocialServiceTest, EmptyCommentAndReplyToNobodyAreNotSent)
{
    reply(serviceFixture("broadcast.comment"));
    Manager::commentBroadcastWithBroadcastId(5501, "", 0, nullptr);
    runUntilIdle();
    EXPECT_EQ(servicetest::ownPairs(lastPairs()), QStringList({"broadcastId=5501"}));
}

} // namespace
