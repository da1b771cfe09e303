/*
 * Table-driven tests for the profile-related calls of the API manager. The fixture installs a
 * global user (id 42, an old nickname) and raises the unread-feedback mark before each test, so
 * tests can see which calls change that state. Each Row pairs a call with the method name and own
 * parameters expected in its request, a reply fixture, and a check of what the block received;
 * runRows sends and verifies each one. Further tests cover single-field profile changes and their
 * change bits, the multipart profile change, error replies across the list calls, and calls made
 * with a null block.
 */
#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "tests/api/service_table.h"

#include <QImage>

namespace {

using Manager = QOVADotNetAPIManager;
using servicetest::Calls;
using servicetest::emptyList;
using servicetest::ErrorCase;
using servicetest::Row;
using servicetest::serviceFixture;

class ProfileServiceTest : public servicetest::ServiceTableTest {
protected:
    void SetUp() override
    {
        ServiceTableTest::SetUp();
        // Tests read this object after calls to see what the manager wrote into the global user,
        // and write to it to set up a differing starting value.
        user = std::make_shared<QOVAUserData>();
        user->userId = 42;
        user->userNickname = "旧名字";
        QOVAGlobalInstance::sharedInstance()->setUserData(user);
        // Raised here so the feedback-list cases can show that the mark was cleared.
        QOVAGlobalInstance::sharedInstance()->hasNewFeedbackReply = true;
    }

    std::shared_ptr<QOVAUserData> user;
};

TEST_F(ProfileServiceTest, EveryOperationSendsItsParametersAndReadsItsReply)
{
    Calls calls;
    QVariantMap data;
    QList<std::shared_ptr<QOVAFansData>> people;
    QList<std::shared_ptr<QOVACommentData>> comments;
    QList<std::shared_ptr<LinkAppData>> apps;
    QList<std::shared_ptr<SuitAddGoodsData>> goods;
    QList<std::shared_ptr<QOVANotifyData>> notices;
    QList<std::shared_ptr<QOVAFeedBackData>> messages;
    QStringList tags;
    bool flag = false;
    // Used by calls whose block receives a map: it records the error through calls and keeps the
    // data for the row's check.
    auto keep = [&](const QVariantMap& d, const auto& e) {
        calls(e);
        data = d;
    };
    // Each row gives, in order, a label, the call to send, the expected method, the expected own
    // parameters, the reply body, and a check; rows that only verify the request leave the check
    // empty.
    const QList<Row> rows{
        {"user search",
         [&] {
             Manager::searchWithUserName("小鹿", 20, 2, [&](const auto& list, const auto& e) {
                 calls(e);
                 people = list;
             });
         },
         "user.search",
         {"pageSize=20", "page=2", "prefixUsername=小鹿"},
         serviceFixture("user.search"),
         [&] {
             ASSERT_EQ(people.size(), 2);
             EXPECT_EQ(people.at(0)->userId, 3101);
             // A 64-bit id that has to come through the parse without losing precision.
             EXPECT_EQ(people.at(1)->userId, 9007199254740997LL);
         }},
        {"comments on a user's page",
         [&] {
             Manager::getUserCommentListWithViewUserId(9007199254740993LL, 20, 1, [&](const auto& list, const auto& e) {
                 calls(e);
                 comments = list;
             });
         },
         "user.getCommentList",
         {"viewUserId=9007199254740993", "page=1", "pageSize=20"},
         serviceFixture("user.getCommentList"),
         [&] {
             // Newest first; ids fall back to the keys, an own id is kept.
             ASSERT_EQ(comments.size(), 3);
             EXPECT_EQ(comments.at(0)->commentId, 9);
             EXPECT_EQ(comments.at(1)->commentId, 12);
             EXPECT_EQ(comments.at(2)->commentId, 7);
         }},
        {"comment on a user's page",
         [&] { Manager::commentUserWithViewUserId(3101, "好看！", 3102, keep); },
         "user.comment",
         {"viewUserId=3101", "comment=好看！", "replyToUserId=3102"},
         serviceFixture("user.comment"),
         [&] { EXPECT_EQ(data.value("floor"), QVariant(qlonglong(3))); }},
        {"recommended apps",
         [&] {
             Manager::getRecLinkAppsWithPage(1, 4, [&](const auto& list, const auto& e) {
                 calls(e);
                 apps = list;
             });
         },
         "user.getLinks",
         {"page=1", "pageSize=4"},
         serviceFixture("user.getLinks"),
         [&] {
             ASSERT_EQ(apps.size(), 2);
             EXPECT_EQ(apps.at(0)->linkName, "衣橱");
             EXPECT_EQ(apps.at(0)->reason, "管理你的衣服");
         }},
        {"bought goods",
         [&] {
             Manager::getBuyRecordGoodsWithPage(1, 20, [&](const auto& list, const auto& e) {
                 calls(e);
                 goods = list;
             });
         },
         "user.getBuyRecordGoods",
         {"page=1", "pageSize=20"},
         serviceFixture("user.getBuyRecordGoods"),
         [&] {
             ASSERT_EQ(goods.size(), 2) << "the entry that is not an object is skipped";
             EXPECT_EQ(goods.at(0)->goodsId, 5101);
             EXPECT_EQ(goods.at(1)->goodsId, 5102);
         }},
        {"set favourite tags",
         [&] {
             Manager::setUserFavoriteTags({"通勤", "约会"}, [&](bool done, const auto& e) {
                 calls(e);
                 flag = done;
             });
         },
         "user.setFavoriteTags",
         {"tags[]=通勤", "tags[]=约会"},
         serviceFixture("user.setFavoriteTags"),
         [&] { EXPECT_TRUE(flag); }},
        {"favourite tags",
         [&] {
             Manager::getUserFavoriteTagsWithBlock([&](const QStringList& list, const auto& e) {
                 calls(e);
                 tags = list;
             });
         },
         "user.getFavoriteTags",
         {},
         serviceFixture("user.getFavoriteTags"),
         [&] { EXPECT_EQ(tags, QStringList({"通勤", "约会"})) << "entries without text skipped"; }},
        {"share",
         [&] { Manager::shareWithParams({{"type", 1}, {"suitId", qlonglong(8101)}, {"platformIds", QVariantList{1, 2}}}, keep); },
         "user.share",
         {"type=1", "suitId=8101", "platformIds[]=1", "platformIds[]=2"},
         serviceFixture("user.share"),
         [&] { EXPECT_EQ(data.size(), 2); }},
        {"share the app",
         [&] { Manager::shareAppWithBlock(keep); },
         "user.share",
         {"type=5"},
         serviceFixture("user.share"),
         {}},
        {"unread notices",
         [&] {
             Manager::getUnreadNotifyWithBlock([&](const auto& list, const auto& e) {
                 calls(e);
                 notices = list;
             });
         },
         "user.getUnreadNotify",
         {},
         serviceFixture("user.getUnreadNotify"),
         [&] {
             ASSERT_EQ(notices.size(), 2);
             QList<qint64> ids{notices.at(0)->noticeId, notices.at(1)->noticeId};
             // Sorted before comparing, so the check does not depend on the order the notices come
             // back in.
             std::sort(ids.begin(), ids.end());
             EXPECT_EQ(ids, QList<qint64>({51, 9007199254740993LL})) << "the keys are the ids";
         }},
        {"all notices read",
         [&] { Manager::resetNotifyWithBlock(keep); },
         "user.resetNotify",
         {},
         serviceFixture("user.resetNotify"),
         {}},
        {"feedback conversation",
         [&] {
             Manager::getFeedBackListWithPage(2, 10, [&](const auto& list, const auto& e) {
                 calls(e);
                 messages = list;
             });
         },
         "feedback.getList",
         {"page=2", "pageSize=10"},
         serviceFixture("feedback.getList"),
         [&] {
             ASSERT_EQ(messages.size(), 3);
             EXPECT_EQ(messages.at(0)->content(), "好的谢谢");
             EXPECT_EQ(messages.at(1)->adminUserId, 3);
             EXPECT_EQ(messages.at(2)->content(), "衣服有点小");
             // The mark raised in SetUp is cleared by a successful feedback list call.
             EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->hasNewFeedbackReply);
         }},
    };
    // Each row runs alone after calls.reset(), so the count, main-thread flag and error belong to
    // that row only.
    for (const Row& row : rows) {
        calls.reset();
        runRows({row});
        EXPECT_EQ(calls.count, 1) << row.name;
        EXPECT_TRUE(calls.onMain) << row.name;
        EXPECT_FALSE(calls.error.has_value()) << row.name;
    }
    // None of the calls in the table may set change bits.
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userInfoChanged, 0u) << "only the profile changes set bits";
}

// Each single-field change sends one field inside "fields"; after the block,
// on success, the global state's user takes the value and the field's bit is set.
TEST_F(ProfileServiceTest, SingleFieldChanges)
{
    // A case holds a label, a sender taking the block, the one own pair expected in the request,
    // the bit expected after success (0 where none is set), and a test on the user.
    struct Case {
        const char* name;
        std::function<void(DotNetBlock)> send;
        QString pair;
        quint32 bit;
        std::function<bool(const QOVAUserData&)> changed;
    };
    // Birthday 0 is sent as a field here, unlike the multipart change further down, which leaves
    // zero values out.
    const Case cases[] = {
        {"nickname", [](DotNetBlock b) { Manager::modifyUserNickname("新名字", b); }, "fields[userNickname]=新名字", 0x80000000u,
         [](const QOVAUserData& u) { return u.userNickname == "新名字"; }},
        {"signature", [](DotNetBlock b) { Manager::modifyUserSignature("每天都要美美的", b); }, "fields[userSignature]=每天都要美美的",
         0x40000000u, [](const QOVAUserData& u) { return u.userSignature == "每天都要美美的"; }},
        {"location", [](DotNetBlock b) { Manager::modifyUserLocation("上海 徐汇", b); }, "fields[location]=上海 徐汇", 0x80u,
         [](const QOVAUserData& u) { return u.userLocation == "上海 徐汇"; }},
        {"home page", [](DotNetBlock b) { Manager::modifyUserHomepage("http://lu.test/?a=1&b=2", b); },
         "fields[homepage]=http://lu.test/?a=1&b=2", 0x40u,
         [](const QOVAUserData& u) { return u.userHomePage == "http://lu.test/?a=1&b=2"; }},
        {"qq", [](DotNetBlock b) { Manager::modifyUserQQ(9007199254740995LL, b); }, "fields[qq]=9007199254740995", 0x20u,
         [](const QOVAUserData& u) { return u.userQQ == 9007199254740995LL; }},
        {"messaging app", [](DotNetBlock b) { Manager::modifyUserWeixin("lu_wx", b); }, "fields[weixin]=lu_wx", 0u,
         [](const QOVAUserData& u) { return u.userWeixin == "lu_wx"; }},
        {"shop style", [](DotNetBlock b) { Manager::modifyUserStyle("森系", b); }, "fields[style]=森系", 0u,
         [](const QOVAUserData& u) { return u.userstyle == "森系"; }},
        {"job", [](DotNetBlock b) { Manager::modifyUserJob("设计师", b); }, "fields[job]=设计师", 0x10u,
         [](const QOVAUserData& u) { return u.userJob == "设计师"; }},
        {"height", [](DotNetBlock b) { Manager::modifyUserHeight(165, b); }, "fields[height]=165", 0x8u,
         [](const QOVAUserData& u) { return u.userHeight == 165; }},
        {"weight", [](DotNetBlock b) { Manager::modifyUserWeight(48, b); }, "fields[weight]=48", 0x4u,
         [](const QOVAUserData& u) { return u.userWeight == 48; }},
        {"gender", [](DotNetBlock b) { Manager::modifyUserGender(2, b); }, "fields[userSex]=2", 0x2u,
         [](const QOVAUserData& u) { return u.userGender == 2; }},
        {"birthday 0 is sent", [](DotNetBlock b) { Manager::modifyUserBirthday(0, b); }, "fields[userBirth]=0", 0x1u,
         [](const QOVAUserData& u) { return u.userBirthday == 0; }},
    };
    auto* global = QOVAGlobalInstance::sharedInstance();
    // The failing pass runs first. A service error must leave both the user and the bits
    // untouched, so each test on the user must still be false before the successful pass writes
    // the values.
    for (const bool fails : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (fails ? " (failing)" : ""));
            global->userInfoChanged = 0;
            // Birthday 0 would otherwise match the user's current value and make the failing case
            // look applied.
            if (fails) // a user that differs from every value sent
                user->userBirthday = 1;
            transport->clearRequests();
            reply(fails ? servicetest::serviceError() : serviceFixture("user.modifyInfo"));
            int calls = 0;
            // The block checks that its error matches the pass and that the bits are still zero,
            // which shows the global update happens only after the block returns.
            c.send([&](const QVariantMap&, const auto& e) {
                ++calls;
                EXPECT_EQ(e.has_value(), fails);
                EXPECT_EQ(global->userInfoChanged, 0u) << "the block runs first";
            });
            runUntilIdle();
            EXPECT_EQ(calls, 1);
            const auto pairs = servicetest::requestPairs(transport->requests().value(0));
            EXPECT_EQ(apitest::pairValue(pairs, "method"), "user.modifyInfo");
            // Once the common parameters are removed, exactly one "fields[...]" pair must remain.
            EXPECT_EQ(servicetest::ownPairs(pairs), QStringList({c.pair}));
            EXPECT_EQ(global->userInfoChanged, fails ? 0u : c.bit);
            EXPECT_EQ(c.changed(*user), !fails);
        }
    }

    // An empty text sends no "fields" at all.
    transport->clearRequests();
    reply(serviceFixture("user.modifyInfo"));
    // The request is still sent, and a null block is accepted.
    Manager::modifyUserNickname("", nullptr);
    runUntilIdle();
    EXPECT_TRUE(servicetest::ownPairs(servicetest::requestPairs(transport->requests().value(0))).isEmpty());

    // Without a user in the global state only the bit changes.
    global->setUserData(nullptr);
    global->userInfoChanged = 0;
    reply(serviceFixture("user.modifyInfo"));
    // Job's bit 0x10 is set even though there is no user to update.
    Manager::modifyUserJob("x", nullptr);
    runUntilIdle();
    EXPECT_EQ(global->userInfoChanged, 0x10u);
}

TEST_F(ProfileServiceTest, TheMultipartProfileChangeLeavesZeroesOutAndChangesNothing)
{
    // An 8x8 solid picture, enough to produce a file part.
    QImage pixels(8, 8, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    const ui::Image picture = ui::Image::fromQImage(pixels);
    struct Case {
        int birthday, gender;
        QString nickname;
        ui::Image avatar, cover;
        QStringList own;
        QStringList parts;
    };
    // The first case has zero birthday and gender, and both are left out. The second has an empty
    // nickname, which is left out, while its nonzero birthday and gender are sent. The avatar goes
    // as a "userAvatar" part and the cover as "userAvatarBackground".
    const Case cases[] = {
        {0, 0, "小鹿", picture, {}, {"fields[homepage]=http://lu.test", "fields[userEmail]=lu@example.test", "fields[userNickname]=小鹿"},
         {"userAvatar"}},
        {631152000, 2, "", {}, picture,
         {"fields[homepage]=http://lu.test", "fields[userBirth]=631152000", "fields[userEmail]=lu@example.test", "fields[userSex]=2"},
         {"userAvatarBackground"}},
    };
    for (const Case& c : cases) {
        transport->clearRequests();
        reply(serviceFixture("user.modifyInfo"));
        Calls calls;
        Manager::modifyUserInfoWithEmail("lu@example.test", c.nickname, c.birthday, c.gender, "http://lu.test", c.avatar,
                                         c.cover, [&](const QVariantMap&, const auto& e) { calls(e); });
        runUntilIdle();
        EXPECT_EQ(calls.count, 1);
        const net::HttpRequest request = transport->requests().value(0);
        EXPECT_EQ(request.method, "POST");
        const auto pairs = servicetest::requestPairs(request);
        EXPECT_EQ(apitest::pairValue(pairs, "method"), "user.modifyInfo");
        EXPECT_EQ(apitest::pairValue(pairs, "session"), "abc");
        EXPECT_EQ(servicetest::ownPairs(pairs), c.own);
        EXPECT_EQ(servicetest::multipartFileParts(request), c.parts);
    }
    // Unlike the single-field changes, a successful multipart change sets no bit and leaves the
    // global user's nickname as it was.
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userInfoChanged, 0u);
    EXPECT_EQ(user->userNickname, "旧名字");

    // A transport failure reaches the block as it came.
    transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "timed out"}));
    std::optional<net::Error> error;
    // An all-empty call still reaches the transport, and the failure's message arrives unchanged
    // rather than reworded.
    Manager::modifyUserInfoWithEmail("", "", 0, 0, "", {}, {}, [&](const QVariantMap&, const auto& e) { error = e; });
    runUntilIdle();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, "timed out");
}

TEST_F(ProfileServiceTest, ErrorShapes)
{
    // Each case answers with a service error and expects exactly one block call carrying code 3.
    const QList<ErrorCase> cases = {
        {"search", [&](Calls& c) { Manager::searchWithUserName("x", 20, 1, emptyList(c)); }},
        {"comments", [&](Calls& c) { Manager::getUserCommentListWithViewUserId(1, 20, 1, emptyList(c)); }},
        {"comment", [](Calls& c) {
             Manager::commentUserWithViewUserId(1, "x", 0, [&c](const QVariantMap& d, const auto& e) {
                 c(e);
                 // On this error reply, map-block calls receive empty data.
                 EXPECT_TRUE(d.isEmpty());
             });
         }},
        {"apps", [&](Calls& c) { Manager::getRecLinkAppsWithPage(1, 20, emptyList(c)); }},
        {"bought goods", [&](Calls& c) { Manager::getBuyRecordGoodsWithPage(1, 20, emptyList(c)); }},
        {"set tags", [](Calls& c) {
             Manager::setUserFavoriteTags({"x"}, [&c](bool done, const auto& e) {
                 c(e);
                 // The tag setter reports false when the service answers with an error.
                 EXPECT_FALSE(done);
             });
         }},
        {"tags", [&](Calls& c) { Manager::getUserFavoriteTagsWithBlock(emptyList(c)); }},
        {"unread notices", [&](Calls& c) { Manager::getUnreadNotifyWithBlock(emptyList(c)); }},
        {"feedback", [&](Calls& c) { Manager::getFeedBackListWithPage(1, 10, emptyList(c)); }},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Raised again before every case. Feedback is the last case, so the check after the loop
        // shows that the feedback call itself cleared the mark.
        QOVAGlobalInstance::sharedInstance()->hasNewFeedbackReply = true;
        reply(servicetest::serviceError());
        Calls calls;
        c.send(calls);
        runUntilIdle();
        EXPECT_EQ(calls.count, 1);
        ASSERT_TRUE(calls.error.has_value());
        EXPECT_EQ(calls.error->code, 3);
    }
    // The feedback list clears the unread-reply mark even on an error.
    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->hasNewFeedbackReply);
}

TEST_F(ProfileServiceTest, TheFeedbackListWithoutABlockIsSentAndChangesNothing)
{
    reply(serviceFixture("feedback.getList"));
    // With a null block the request is still sent, but the unread-reply mark stays raised.
    Manager::getFeedBackListWithPage(1, 10, nullptr);
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 1);
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->hasNewFeedbackReply);
}

TEST_F(ProfileServiceTest, ReplyToNobodyIsNotSent)
{
    reply(serviceFixture("user.comment"));
    // A replyToUserId of 0 is left out of the request, so only the comment and viewUserId pairs
    // remain.
    Manager::commentUserWithViewUserId(3101, "hi", 0, nullptr);
    runUntilIdle();
    EXPECT_EQ(servicetest::ownPairs(lastPairs()), QStringList({"comment=hi", "viewUserId=3101"}));
}

} // namespace
