/*
 * Tests the theme, runway and brand operations of QOVADotNetAPIManager against scripted service
 * replies, mostly through a table. Each Row pairs a call with the service method and query
 * parameters it must send, the fixture that answers it and a check on what its completion block
 * stored. The shared Calls recorder counts completions for the current row and notes whether each
 * came on the main thread and whether it carried an error. The error test gives every operation a
 * service error and expects empty or null results. Further tests cover the signed-in user's like
 * count, the wait for the start-up call before detail requests, and malformed list replies.
 */
#include "core/QOVACommentData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "core/QOVAUserData.h"
#include "tests/api/service_table.h"
#include "tests/support/record_ids.h"

namespace {

using Manager = QOVADotNetAPIManager;
using servicetest::Calls;
using servicetest::emptyList;
using servicetest::ErrorCase;
using servicetest::noData;
using servicetest::Row;
using servicetest::serviceFixture;

// Adds nothing of its own; the table runner, reply scripting and clock control all come from
// ServiceTableTest.
class ThemeServiceTest : public servicetest::ServiceTableTest {};

// Maps a list of shared records to their mediaId fields in list order, so one comparison checks
// both which items were parsed and how they are ordered.
template <class R>
QList<qint64> mediaIds(const QList<std::shared_ptr<R>>& list)
{
    return testsupport::idsOf(list, &R::mediaId);
}

TEST_F(ThemeServiceTest, EveryOperationSendsItsParametersAndReadsItsReply)
{
    // Only calls is reset between rows; the capture variables below are overwritten by each row's
    // block and never cleared, so a row's check relies on its own block writing them.
    Calls calls;
    QVariantMap data;
    QList<std::shared_ptr<QOVAExpressData>> themes;
    std::shared_ptr<QOVAMediaData> media;
    std::shared_ptr<QOVAMediaBenefitData> benefit;
    QVariantMap goodsPage;
    std::shared_ptr<MediaActivityData> activity;
    std::shared_ptr<TStageMediaData> runway;
    QList<std::shared_ptr<QOVACommentData>> comments;
    QList<std::shared_ptr<QOVASuitData>> suits;
    QList<std::shared_ptr<QOVATStageData>> shows, today;
    QList<std::shared_ptr<QOVAUserData>> brands;
    // The error parameter is generic so the same lambda fits every operation's block, whatever its
    // error type; the call is recorded before the data is kept.
    auto keep = [&](const QVariantMap& d, const auto& e) {
        calls(e);
        data = d;
    };
    // One capture is shared by the four theme-list rows; each row's check reads themes right after
    // its own call has replaced the list.
    auto keepThemes = [&](const auto& list, const auto& e) {
        calls(e);
        themes = list;
    };
    auto keepSuits = [&](const auto& list, const auto& e) {
        calls(e);
        suits = list;
    };
    // The benefit operation hands back two results: a record and a separate goods page map. Both
    // are stored so each benefit row can check which one was filled.
    auto benefitBlock = [&](const auto& m, const QVariantMap& page, const auto& e) {
        calls(e);
        benefit = m;
        goodsPage = page;
    };
    // Rows with an empty check, such as taking a like back, are verified only by the request they
    // send and the completion count checked in the loop below.
    const QList<Row> rows{
        {"theme list",
         [&] { Manager::getMediaListWithPage(1, 10, keepThemes); },
         "media.getList",
         {"page=1", "pageSize=10"},
         serviceFixture("media.getList"),
         [&] { EXPECT_EQ(mediaIds(themes), QList<qint64>({301, 302, 303})); }},
        {"themes of a tag, highest key first",
         [&] { Manager::getMediaListByTag("通勤", 2, 10, keepThemes); },
         "media.getListByTag",
         {"tag=通勤", "page=2", "pageSize=10"},
         serviceFixture("media.getListByTag"),
         [&] { EXPECT_EQ(mediaIds(themes), QList<qint64>({303, 302, 301})); }},
        {"liked themes",
         [&] { Manager::getCollectMediaList(1, 20, keepThemes); },
         "media.getCollectList",
         {"page=1", "pageSize=20"},
         serviceFixture("media.getCollectList"),
         [&] { EXPECT_EQ(mediaIds(themes), QList<qint64>({311})); }},
        {"men's themes",
         [&] { Manager::getMaleMediaList(keepThemes); },
         "media.getList",
         {"page=1", "pageSize=5", "appType=2"},
         serviceFixture("media.getList"),
         [&] { EXPECT_EQ(themes.size(), 3); }},
        {"like a theme",
         [&] { Manager::collectMediaWithMediaId(9007199254740993LL, keep); },
         "media.collect",
         {"mediaId=9007199254740993"},
         serviceFixture("media.collect"),
         [&] { EXPECT_EQ(data.value("collectCount"), QVariant(qlonglong(88))); }},
        {"take a like back",
         [&] { Manager::deCollectMediaWithMediaId(301, keep); },
         "media.decollect",
         {"mediaId=301"},
         serviceFixture("media.decollect"),
         {}},
        {"theme detail",
         [&] {
             // The large id has to come through both the outgoing mediaId parameter and the parsed
             // reply digit for digit, so it is checked in each place.
             Manager::getMedia(9007199254740993LL, [&](const auto& m, const auto& e) {
                 calls(e);
                 media = m;
             });
         },
         "media.getMedia",
         {"mediaId=9007199254740993"},
         serviceFixture("media.getMedia"),
         [&] {
             // ASSERT ends the check before the dereferences below if the reply produced no
             // record.
             ASSERT_TRUE(media);
             EXPECT_EQ(media->mediaId, 9007199254740993LL);
             EXPECT_EQ(media->subject, "夏日清凉");
         }},
        {"benefit theme, first page",
         [&] { Manager::getBenefitMedia(301, 1, 20, benefitBlock); },
         "media.getMedia",
         {"mediaId=301", "page=1", "pageSize=20"},
         serviceFixture("media.getMedia"),
         [&] {
             // On page 1 the theme record is built and the goods page stays empty.
             ASSERT_TRUE(benefit);
             EXPECT_EQ(benefit->subject, "夏日清凉");
             EXPECT_TRUE(goodsPage.isEmpty());
         }},
        {"benefit theme, a later page",
         [&] { Manager::getBenefitMedia(301, 3, 20, benefitBlock); },
         "media.getMedia",
         {"mediaId=301", "page=3", "pageSize=20"},
         serviceFixture("media.getMedia"),
         [&] {
             // This passes only because the page-3 block overwrites the non-null record left by
             // the page-1 row with null; on later pages only the goods map, keyed from "0", is
             // filled.
             EXPECT_FALSE(benefit);
             EXPECT_TRUE(goodsPage.contains("0")) << "only the page's goods";
         }},
        {"activity theme",
         [&] {
             Manager::getActivityMedia(301, [&](const auto& a, const auto& e) {
                 calls(e);
                 activity = a;
             });
         },
         "media.getMedia",
         {"mediaId=301"},
         serviceFixture("media.getMedia"),
         [&] {
             ASSERT_TRUE(activity);
             EXPECT_EQ(activity->subject, "夏日清凉");
         }},
        {"runway show",
         [&] {
             // The runway record is parsed from the same media.getMedia fixture as the detail,
             // benefit and activity rows; each operation builds its own record type from it.
             Manager::getTStageMediaDataWithMediaId(301, [&](const auto& t, const auto& e) {
                 calls(e);
                 runway = t;
             });
         },
         "media.getMedia",
         {"mediaId=301"},
         serviceFixture("media.getMedia"),
         [&] {
             ASSERT_TRUE(runway);
             EXPECT_EQ(runway->type, 1);
         }},
        {"comment on a theme, answering nobody",
         [&] { Manager::commentMediaWithMediaId(301, "好看", 0, keep); },
         "media.commentMedia",
         {"mediaId=301", "comment=好看", "replyToUserId=0"},
         serviceFixture("media.commentMedia"),
         [&] { EXPECT_EQ(data.value("commentId"), QVariant(qlonglong(4501))); }},
        {"theme comments",
         [&] {
             Manager::getMediaCommentListWithMediaId(301, 1, 20, [&](const auto& list, const auto& e) {
                 calls(e);
                 comments = list;
             });
         },
         "media.getCommentList",
         {"mediaId=301", "page=1", "pageSize=20"},
         serviceFixture("media.getCommentList"),
         [&] {
             // Keys 0, 1, 2 created at 100, 300, 200: newest first, ids from the keys.
             ASSERT_EQ(comments.size(), 3);
             EXPECT_EQ(comments.at(0)->commentId, 1);
             EXPECT_EQ(comments.at(1)->commentId, 2);
             EXPECT_EQ(comments.at(2)->commentId, 0);
         }},
        {"hot outfits of a theme",
         [&] { Manager::getHotSuitListWithMediaId(301, 1, 20, keepSuits); },
         "media.getHotSuitList",
         {"mediaId=301", "page=1", "pageSize=20"},
         serviceFixture("media.getHotSuitList"),
         [&] {
             // Hot and newest outfits read the same shape of list; only the hot row also checks
             // which outfit comes first.
             ASSERT_EQ(suits.size(), 2);
             EXPECT_EQ(suits.at(0)->suitId, 8101);
         }},
        {"newest outfits of a theme",
         [&] { Manager::getNewlySuitListWithMediaId(301, 2, 20, keepSuits); },
         "media.getNewlySuitList",
         {"mediaId=301", "page=2", "pageSize=20"},
         serviceFixture("media.getNewlySuitList"),
         [&] { EXPECT_EQ(suits.size(), 2); }},
        {"a brand's runway shows",
         [&] {
             // The viewer id is passed last but goes out as viewUserId next to the paging
             // parameters.
             Manager::getTStageListWithPage(1, 20, 4301, [&](const auto& list, const auto& e) {
                 calls(e);
                 shows = list;
             });
         },
         "media.getListByUserId",
         {"page=1", "pageSize=20", "viewUserId=4301"},
         serviceFixture("media.getListByUserId"),
         [&] { EXPECT_EQ(mediaIds(shows), QList<qint64>({401, 403})) << "a brand avatar of 4 characters is dropped"; }},
        {"hot runway shows",
         [&] {
             // The hot-show block gets two lists, the hot shows and today's show, ahead of the
             // error, although the call itself takes no arguments and still sends pageSize=10.
             Manager::getTStageHotWithBlock([&](const auto& hot, const auto& t, const auto& e) {
                 calls(e);
                 shows = hot;
                 today = t;
             });
         },
         "tstage.getHot",
         {"pageSize=10"},
         serviceFixture("tstage.getHot"),
         [&] {
             EXPECT_EQ(mediaIds(shows), QList<qint64>({411}));
             EXPECT_EQ(mediaIds(today), QList<qint64>({420}));
         }},
        {"runway brands",
         [&] {
             // The brand list sends no parameters beyond the common ones, so its expected
             // parameter list is empty.
             Manager::getTStageBrandListWithBlock([&](const auto& list, const auto& e) {
                 calls(e);
                 brands = list;
             });
         },
         "tstage.getBrandList",
         {},
         serviceFixture("tstage.getBrandList"),
         [&] {
             ASSERT_EQ(brands.size(), 1) << "objects with an avatar address of 4 characters or more";
             EXPECT_EQ(brands.at(0)->userId, 4301);
         }},
    };
    // Rows run one at a time instead of the whole table in a single runRows call, so calls can be
    // reset between them and each failure message names its own row.
    for (const Row& row : rows) {
        calls.reset();
        runRows({row});
        EXPECT_EQ(calls.count, 1) << row.name;
        EXPECT_TRUE(calls.onMain) << row.name;
        EXPECT_FALSE(calls.error.has_value()) << row.name;
    }
}

TEST_F(ThemeServiceTest, ErrorShapes)
{
    // Builds a block that expects a null record; it captures the Calls by reference, so the Calls
    // handed in must outlive the request.
    auto noRecord = [](Calls& calls) {
        return [&calls](const auto& record, const auto& e) {
            calls(e);
            EXPECT_FALSE(record);
        };
    };
    // Each case gets its own Calls object from expectEachFails, and its block checks that nothing
    // partial was handed over with the error.
    const QList<ErrorCase> cases = {
        {"theme list", [&](Calls& c) { Manager::getMediaListWithPage(1, 10, emptyList(c)); }},
        {"by tag", [&](Calls& c) { Manager::getMediaListByTag("x", 1, 10, emptyList(c)); }},
        {"liked", [&](Calls& c) { Manager::getCollectMediaList(1, 20, emptyList(c)); }},
        {"like", [](Calls& c) {
             // A failed like hands back an empty map, not the error reply's payload.
             Manager::collectMediaWithMediaId(1, [&c](const QVariantMap& d, const auto& e) {
                 c(e);
                 EXPECT_TRUE(d.isEmpty());
             });
         }},
        {"detail", [&](Calls& c) { Manager::getMedia(1, noRecord(c)); }},
        {"benefit", [](Calls& c) {
             // A failed benefit request clears both outputs, the record and the goods page.
             Manager::getBenefitMedia(1, 2, 20, [&c](const auto& m, const QVariantMap& page, const auto& e) {
                 c(e);
                 EXPECT_FALSE(m);
                 EXPECT_TRUE(page.isEmpty());
             });
         }},
        {"activity", [&](Calls& c) { Manager::getActivityMedia(1, noRecord(c)); }},
        {"runway", [&](Calls& c) { Manager::getTStageMediaDataWithMediaId(1, noRecord(c)); }},
        {"comments", [&](Calls& c) { Manager::getMediaCommentListWithMediaId(1, 1, 20, emptyList(c)); }},
        {"hot outfits", [&](Calls& c) { Manager::getHotSuitListWithMediaId(1, 1, 20, emptyList(c)); }},
        {"shows", [&](Calls& c) { Manager::getTStageListWithPage(1, 20, 1, emptyList(c)); }},
        {"hot shows", [](Calls& c) {
             Manager::getTStageHotWithBlock([&c](const auto& hot, const auto& today, const auto& e) {
                 c(e);
                 EXPECT_TRUE(hot.isEmpty());
                 EXPECT_TRUE(today.isEmpty());
             });
         }},
        {"brands", [&](Calls& c) { Manager::getTStageBrandListWithBlock(emptyList(c)); }},
    };
    // Every case is answered with the same service error reply.
    expectEachFails(cases, servicetest::serviceError(), 3);
}

// The liked count of the signed-in user: up and down by one on success,
// never below 0, untouched by failures or without a user.
TEST_F(ThemeServiceTest, LikesMoveTheSignedInUsersCount)
{
    auto* global = QOVAGlobalInstance::sharedInstance();
    reply(serviceFixture("media.collect"));
    QVariantMap data;
    // With no user set, the like still completes and its reply reaches the block unchanged.
    Manager::collectMediaWithMediaId(301, [&](const QVariantMap& d, const auto&) { data = d; });
    runUntilIdle();
    EXPECT_EQ(data.value("collectCount"), QVariant(qlonglong(88))) << "no user held: the reply is passed on";

    // The count starts at 0 so that the unlike steps below can test the lower bound.
    auto user = std::make_shared<QOVAUserData>();
    user->allCollectCount = 0;
    global->setUserData(user);
    struct Step {
        bool like;
        bool fails;
        int count;
    };
    // Trace: like gives 1, unlike gives 0, a second unlike stays at 0 instead of going to -1, and
    // a like that fails leaves 0.
    for (const Step step : {Step{true, false, 1}, Step{false, false, 0}, Step{false, false, 0}, Step{true, true, 0}}) {
        reply(step.fails ? servicetest::serviceError()
                         : serviceFixture(step.like ? "media.collect" : "media.decollect"));
        // The blocks are null, so the count must be updated by the operation itself and not by a
        // completion block.
        if (step.like)
            Manager::collectMediaWithMediaId(301, nullptr);
        else
            Manager::deCollectMediaWithMediaId(301, nullptr);
        runUntilIdle();
        EXPECT_EQ(user->allCollectCount, step.count);
    }
}

// The four detail operations wait for the start-up reply, checking every
// half second at most ten times.
TEST_F(ThemeServiceTest, DetailsWaitForTheStartUpCall)
{
    auto* global = QOVAGlobalInstance::sharedInstance();
    global->isInitProcessEnd = false;
    transport->setResponder([](const net::HttpRequest&) {
        return net::ScriptedTransport::Reply::withBody(serviceFixture("media.getMedia"));
    });
    std::shared_ptr<QOVAMediaData> media;
    Manager::getMedia(301, [&](const auto& m, const auto&) { media = m; });
    // After 1.2 seconds two checks, at 0.5 and 1.0, have found the flag false and sent nothing.
    advance(1.2);
    EXPECT_EQ(transport->requestCount(), 0) << "still waiting";

    // The start-up reply comes: the request goes at the next check.
    global->isInitProcessEnd = true;
    // The extra 0.3 seconds reaches the check at 1.5, which now sees the flag set and sends the
    // request.
    advance(0.3);
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 1);
    ASSERT_TRUE(media);

    // When the start-up never answers, the request goes after ten checks and
    // the gate stays open from then on.
    global->isInitProcessEnd = false;
    transport->clearRequests();
    int calls = 0;
    Manager::getTStageMediaDataWithMediaId(420, [&](const auto&, const auto&) { ++calls; });
    Manager::getActivityMedia(421, [&](const auto&, const auto&) { ++calls; });
    // 4.9 seconds is one check short of ten; the next 0.1 seconds reaches the tenth, and both
    // waiting requests go out together.
    advance(4.9);
    EXPECT_EQ(transport->requestCount(), 0);
    advance(0.1);
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 2);
    EXPECT_EQ(calls, 2);
    // Giving up sets the flag itself, so later detail requests skip the wait.
    EXPECT_TRUE(global->isInitProcessEnd);
    Manager::getBenefitMedia(301, 1, 20, [&](const auto&, const auto&, const auto&) { ++calls; });
    // The count is read before runUntilIdle, which shows the request went out during the call
    // instead of on a timer.
    EXPECT_EQ(transport->requestCount(), 3) << "sent at once";
    // Lets the third reply arrive and its block run before the test ends.
    runUntilIdle();
}

TEST_F(ThemeServiceTest, MalformedListsGiveDefaultsOrNothing)
{
    // An element that is not an object: a theme item with defaults (type 1).
    reply(R"({"result":0,"data":{"list":{"0":"x","1":{"mediaId":5,"type":2}}}})");
    QList<std::shared_ptr<QOVAExpressData>> themes;
    Manager::getMediaListWithPage(1, 10, [&](const auto& list, const auto&) { themes = list; });
    runUntilIdle();
    ASSERT_EQ(themes.size(), 2);
    // The string element still becomes an item, and its fields keep their defaults.
    EXPECT_EQ(themes.at(0)->mediaId, 0);
    EXPECT_EQ(themes.at(0)->type, 1);

    // No "today" (or a too short avatar) gives an empty today's list.
    for (const QByteArray body : {QByteArray(R"({"result":0,"data":{}})"),
                                  QByteArray(R"({"result":0,"data":{"today":{"mediaId":1,"avatar":"abcd"}}})")}) {
        reply(body);
        // Both lists start non-empty, so the empty checks below prove the block replaced them
        // instead of never running.
        QList<std::shared_ptr<QOVATStageData>> hot{std::make_shared<QOVATStageData>()}, today = hot;
        Manager::getTStageHotWithBlock([&](const auto& h, const auto& t, const auto& e) {
            hot = h;
            today = t;
            // A missing or malformed today entry is not treated as an error.
            EXPECT_FALSE(e.has_value());
        });
        runUntilIdle();
        EXPECT_TRUE(hot.isEmpty());
        EXPECT_TRUE(today.isEmpty());
    }
}

} // namespace
