/*
 * Exercises the outfit detail, comment, like, delete, publish and share calls of
 * QOVADotNetAPIManager against scripted transport replies. The fixture installs a signed-in user
 * record and reports the global change flags and like counts as state texts, so rows and tests can
 * check side effects next to the values a block receives. Each call gets a block that records its
 * results into a Got, and runUntilIdle must run before those values or the transport's requests
 * are read. The tests after the table cover what its rows cannot: the picture upload choices, held
 * requests, calls without a block and counts already at zero.
 */
#include "core/CommonUtils.h"
#include "core/QOVACommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "core/UserCounts.h"
#include "tests/api/service_rows.h"

#include <QImage>

namespace {

using Manager = QOVADotNetAPIManager;
using servicerows::code;
using servicerows::Got;
using servicerows::join;
using servicerows::keysOf;
using servicerows::Texts;
using servicerows::yesNo;

// Builds a 24 by 16 picture whose pixels all differ, so compression and hashing see real content;
// the publishing test expects these sizes back as width=24 and height=16.
ui::Image picture()
{
    QImage pixels(24, 16, QImage::Format_RGB32);
    // Channel values stay within a byte: x at most 23 gives red 230, and y at most 15 gives green
    // 225.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            pixels.setPixel(x, y, qRgb(x * 10, y * 15, 90));
    return ui::Image::fromQImage(pixels);
}

// Fixture for every test in this file; it rebuilds the global user record before each test and
// detaches it afterwards, so no test sees another's counts or flags.
class OutfitDetailServiceTest : public servicerows::Table {
protected:
    void SetUp() override
    {
        Table::SetUp();
        // resetState is the same override the table can call between rows, so every test and row
        // starts from the same 5/7 base.
        resetState();
    }
    void TearDown() override
    {
        // Detaching the shared user keeps this record out of later tests, since the global
        // instance outlives the fixture.
        QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
        Table::TearDown();
    }

    // The signed-in user has liked 5 outfits and 7 items in all.
    void resetState() override
    {
        auto* global = QOVAGlobalInstance::sharedInstance();
        // Both flags start cleared, so a row's expected "changed" and "homeLikes" texts show only
        // what that one call set.
        global->userInfoChanged = 0;
        global->impressHomePageLikeChanged = false;
        user = std::make_shared<QOVAUserData>();
        // The id 42 shows up again in the storage key the publishing test expects, "suit/42/...".
        user->userId = 42;
        user->collentSuitCount = 5;
        user->allCollectCount = 7;
        // The fixture keeps its own pointer in user, so state() reads the counts the manager
        // changes on this same record.
        global->setUserData(user);
    }
    Texts state() const override
    {
        const auto* global = QOVAGlobalInstance::sharedInstance();
        // The flags print in hex: a like leaves 0x8000100, shown as "8000100", and an unlike
        // leaves "100"; liked reads outfit likes/all likes, such as "5/7" at the start.
        return {{"changed", QString::number(global->userInfoChanged, 16)},
                {"homeLikes", yesNo(global->impressHomePageLikeChanged)},
                {"liked", QStringLiteral("%1/%2").arg(user->collentSuitCount).arg(user->allCollectCount)}};
    }

    // Shared with the global instance; TearDown drops the global reference, but this one lives
    // until the fixture is destroyed.
    std::shared_ptr<QOVAUserData> user;
};

DotNetBlock dataInto(Got& g)
{
    // Only the keys of the returned map are kept, not their values, so rows compare the shape of
    // each reply; g is captured by reference and must outlive the call.
    return [&g](const QVariantMap& data, const DotNetError& e) {
        g.take({{"data", keysOf(data)}, {"error", code(e)}});
    };
}

QString suitIds(const QOVASuitList& suits)
{
    // Ids in the order the list holds them.
    return join(suits, [](const QOVASuitData& s) { return s.suitId; });
}

TEST_F(OutfitDetailServiceTest, EveryOperation)
{
    // noData expects a data map with no keys; unrelated expects a map whose only key is
    // "unrelated".
    const Texts noData {{"data", ""}};
    const Texts unrelated {{"data", "unrelated"}};
    // Each row gives the service method, the call, the parameters the request must carry and the
    // texts expected; the like rows also give the fixture state expected afterwards.
    run({
        {"detail",
         "suit.getInfo",
         [](Got& g) {
             // The two 10s are the comment and liker counts asked for, which the row's parameters
             // show as needCommentCount and needCollectCount.
             Manager::getSuitDetail(301, 9, 10, 10, [&g](const auto& suit, const auto& e) {
                 g.take({{"suit",
                          servicerows::one(suit,
                                           [](const QOVASuitData& s) {
                                               // Shows the id, whether the record is complete, and
                                               // how many goods and comments it holds, so a partly
                                               // parsed reply reads differently from a full one.
                                               return QStringLiteral("%1 %2 goods:%3 comments:%4")
                                                   .arg(s.suitId)
                                                   .arg(s.isCompleteData ? "complete" : "partial")
                                                   .arg(s.goodsArray.size())
                                                   .arg(s.commentArray.size());
                                           })},
                         {"error", code(e)}});
             });
         },
         {"suitId=301", "viewUserId=9", "needCommentCount=10", "needCollectCount=10"},
         {{"suit", "301 complete goods:2 comments:1"}},
         {{"suit", "none"}},
         {{"suit", "0 complete goods:0 comments:0"}}},
        // By their ids (a comment without its own id takes its key), newest first.
        {"comments",
         "suit.getCommentList",
         [](Got& g) {
             // This call takes page size before page: 20, 2 goes out as page=2 and pageSize=20.
             Manager::getSuitCommentListWithSuitId(301, 9, 20, 2, [&g](const auto& comments, const auto& e) {
                 g.take({{"comments", join(comments, [](const QOVACommentData& c) { return c.commentId; })},
                         {"error", code(e)}});
             });
         },
         {"suitId=301", "viewUserId=9", "page=2", "pageSize=20"},
         {{"comments", "6000 5003 5001"}},
         {{"comments", ""}},
         {{"comments", ""}}},
        {"a comment",
         "suit.comment",
         [](Got& g) { Manager::commentSuitWithSuitId(301, 9, "好看！求链接", 0, dataInto(g)); },
         {"suitId=301", "viewUserId=9", "content=好看！求链接"},
         {{"data", "commentId"}},
         noData,
         unrelated},
        {"a reply to a comment",
         "suit.comment",
         [](Got& g) { Manager::commentSuitWithSuitId(301, 9, "谢谢", 9007199254740993LL, dataInto(g)); },
         {"suitId=301", "viewUserId=9", "content=谢谢", "replyToUserId=9007199254740993"},
         {{"data", "commentId"}},
         noData,
         unrelated},
        {"like",
         "suit.collectSuit",
         [](Got& g) { Manager::collectSuitWithSuitId(301, 9, dataInto(g)); },
         {"suitId=301", "viewUserId=9"},
         {{"data", "collectCount"}},
         noData,
         unrelated,
         {{"changed", "8000100"}, {"homeLikes", "true"}, {"liked", "6/8"}}},
        {"unlike",
         "suit.decollectSuit",
         [](Got& g) { Manager::deCollectSuitWithSuitId(301, 9, dataInto(g)); },
         {"suitId=301", "viewUserId=9"},
         {{"data", "collectCount"}},
         noData,
         unrelated,
         {{"changed", "100"}, {"homeLikes", "true"}, {"liked", "4/6"}}},
        {"likers, those without an id dropped",
         "suit.getCollectUserList",
         [](Got& g) {
             // Unlike the comment list, this call takes page before page size: 1, 20 goes out as
             // page=1 and pageSize=20.
             Manager::getCollectUserListWithSuitId(301, 9, 1, 20, [&g](const auto& users, const auto& e) {
                 g.take({{"users", join(users, [](const QOVAFansData& u) { return u.userId; })}, {"error", code(e)}});
             });
         },
         {"suitId=301", "viewUserId=9", "page=1", "pageSize=20"},
         {{"users", "41 43"}},
         {{"users", ""}},
         {{"users", ""}}},
        {"recommended outfits, the first six keys",
         "suit.getRecommendSuits",
         [](Got& g) {
             Manager::getRecommendSuitWithSuitId(301, 9, [&g](const auto& suits, const auto& e) {
                 g.take({{"suits", suitIds(suits)}, {"error", code(e)}});
             });
         },
         {"suitId=301", "viewUserId=9"},
         {{"suits", "310 311 312 313 314 315"}},
         {{"suits", ""}},
         {{"suits", ""}}},
        // Sold out, stocks 0 and 2, stocks 0 and 0: only the second can be bought.
        {"goods to buy the outfit",
         "suit.getSkuInfo",
         [](Got& g) {
             // The block also gets a discount: 85 on the full reply and 0 when the reply gives
             // nothing.
             Manager::getSuitSkuInfoWithSuitId(301, 9, [&g](const auto& goods, int discount, const auto& e) {
                 g.take({{"goods", join(goods, [](const QOVAGoodsInfoData& x) { return x.goodsId; })},
                         {"discount", QString::number(discount)},
                         {"error", code(e)}});
             });
         },
         {"suitId=301", "viewUserId=9"},
         {{"goods", "8812"}, {"discount", "85"}},
         {{"goods", ""}, {"discount", "0"}},
         {{"goods", ""}, {"discount", "0"}}},
        {"delete",
         "suit.delete",
         [](Got& g) {
             // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly; the parameter
             // must read exactly that, so the id has to stay a 64-bit integer all the way through.
             Manager::deleteSuits({301, 9007199254740993LL}, dataInto(g));
         },
         {"suitIds[]=301", "suitIds[]=9007199254740993"},
         {{"data", "deleted"}},
         noData,
         unrelated},
        {"own outfit ids, exact beyond 2^53",
         "suit.getAllSuitIds",
         [](Got& g) {
             // Each id is turned into text with QString::number, so a value beyond 2^53 prints
             // digit for digit.
             Manager::getAllSuitIdsWithBlock([&g](const QList<qint64>& ids, const auto& e) {
                 QStringList texts;
                 for (const qint64 id : ids)
                     texts << QString::number(id);
                 g.take({{"ids", servicerows::joined(texts)}, {"error", code(e)}});
             });
         },
         {},
         {{"ids", "301 9007199254740993 302"}},
         {{"ids", ""}},
         {{"ids", ""}}},
        {"outfits by ids, passed through",
         "suit.getInfoByIds",
         [](Got& g) {
             Manager::getSuitInfoWithSuitIds({301, 302}, dataInto(g));
         },
         {"suitIds[]=301", "suitIds[]=302"},
         {{"data", "suits"}},
         noData,
         unrelated,
         {},
         Texts {{"data", "suits"}}},
        {"share to outside platforms",
         "suit.share",
         [](Got& g) {
             // An empty picture, viewer 0 and empty content add no parameters: only suitId and the
             // platform list are expected.
             Manager::shareSuitWithImage(ui::Image(), 301, 0, QString(), {1, 2}, dataInto(g));
         },
         {"suitId=301", "platformIds[]=1", "platformIds[]=2"},
         {{"data", "shared"}},
         noData,
         unrelated,
         {},
         Texts {{"data", "shared"}}},
    });
}

TEST_F(OutfitDetailServiceTest, LikeCountsNeverGoBelowZeroAndNeedAUserRecord)
{
    // Collects every change notice posted while watch lives, so the like and the unlike can each
    // be checked for whose counts moved.
    QList<usercounts::Moved> posted;
    base::ScopedObserver watch(usercounts::kChangedNotification,
                               [&](const base::Notification& note) { posted << usercounts::Moved(note); });
    reply(servicetest::serviceFixture("suit.collectSuit"));
    reply(servicetest::serviceFixture("suit.decollectSuit"));
    // Both calls pass no block, yet the counts still change, so the update does not depend on a
    // caller being present.
    Manager::collectSuitWithSuitId(1, 2, nullptr);
    Manager::deCollectSuitWithSuitId(1, 2, nullptr);
    runUntilIdle();
    EXPECT_EQ(state().value("liked"), "5/7") << "a like and its undoing";
    // The flags add up across calls: the like sets 0x8000100, and the unlike's 0x100 is already
    // inside that value.
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userInfoChanged, 0x8000100u);
    ASSERT_EQ(posted.size(), 2) << "both ways";
    for (const auto& moved : posted) {
        // Both notices name user 2, the call's second argument, and neither names user 3.
        EXPECT_TRUE(moved.has(2)) << "the outfit's owner: her likes received";
        EXPECT_FALSE(moved.has(3));
    }
    // Ends the observer, so notices from the calls below are not collected.
    watch.reset();

    // Starting from zero, an unlike must leave both counts at 0 instead of going negative.
    user->collentSuitCount = 0;
    user->allCollectCount = 0;
    reply(servicetest::serviceFixture("suit.decollectSuit"));
    Manager::deCollectSuitWithSuitId(1, 2, nullptr);
    runUntilIdle();
    EXPECT_EQ(state().value("liked"), "0/0");

    // Without a user record the reply still reaches the caller.
    QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
    reply(servicetest::serviceFixture("suit.collectSuit"));
    Got got;
    Manager::collectSuitWithSuitId(1, 2, dataInto(got));
    runUntilIdle();
    // One call carrying the reply's keys shows that the missing record stopped neither the request
    // nor the block.
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.values.value("data"), "collectCount");
}

// Publishing: the picture goes to cloud storage when a token is held; the
// outfit then carries the stored path and the picture's pixel size. When the
// upload fails, or without a token, the picture travels inside "suit.set".
TEST_F(OutfitDetailServiceTest, PublishingChoosesTheUploadWay)
{
    // photoBytes is what the fallback must send inside "suit.set", and key is the storage path the
    // uploaded case must carry; both come from the same picture the call receives.
    const ui::Image photo = picture();
    const QByteArray photoBytes = CommonUtils::imageDataCompressedWithPrimitiveImage(photo);
    const QString key = CommonUtils::sha1FromImageForSuit(photo);
    // The key depends on the signed-in user's id, 42 in this fixture.
    ASSERT_TRUE(key.startsWith("suit/42/"));
    struct Case {
        const char* name;
        QString token;
        // When set, it is queued ahead of the "suit.set" reply, so the upload request is answered
        // first.
        std::optional<net::ScriptedTransport::Reply> upload; // none: no upload expected
        QStringList pathAndSize; // what "suit.set" carries of the picture
        // Names of the multipart file parts "suit.set" must carry: empty when the picture went to
        // storage first, "image" when it travels inline.
        QStringList fileParts;
    };
    const Case cases[] = {
        {"uploaded first",
         "tok",
         net::ScriptedTransport::Reply::withBody(apitest::fixture("cloud_upload.json")),
         {"imagePath=" + key, "width=24", "height=16"},
         {}},
        {"upload failed",
         "tok",
         net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 99, "down"}),
         {},
         {"image"}},
        {"upload refused by the storage",
         "tok",
         net::ScriptedTransport::Reply::withBody(R"({"result":5,"msg":{"message":"bad token"}})"),
         {},
         {"image"}},
        {"no token", "", std::nullopt, {}, {"image"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests from the previous case are cleared, so the count and the first/last picks below
        // see only this case.
        transport->clearRequests();
        QOVAGlobalInstance::sharedInstance()->qBoxUploadToken = c.token;
        // Reset per case because every case expects exactly 0x800 afterwards.
        QOVAGlobalInstance::sharedInstance()->userInfoChanged = 0;
        if (c.upload)
            transport->enqueue(*c.upload);
        reply(servicetest::serviceFixture("suit.set"));
        Got got;
        // Arguments as the expected pairs show them: suit id, picture, content, created, updated,
        // goods ids, suitFrom 1 and activityId 0.
        Manager::addOrModifySuit(1773568800, photo, "周末的碎花裙", 1773568800, 1773568900, {8801, 8802}, 1, 0,
                                 dataInto(got));
        runUntilIdle();

        EXPECT_EQ(got.calls, 1);
        EXPECT_EQ(got.values, Texts({{"data", "shareLink suitId"}}));
        const auto requests = transport->requests();
        // Two requests whenever an upload reply was queued, even one that failed or was refused;
        // only the case without a token skips the upload.
        ASSERT_EQ(requests.size(), c.upload ? 2 : 1);
        // The upload sends the picture as a part named "file".
        if (c.upload)
            EXPECT_EQ(servicetest::multipartFileParts(requests.first()), QStringList({"file"}));
        const net::HttpRequest set = requests.last();
        EXPECT_EQ(set.method, "POST");
        const auto pairs = servicetest::requestPairs(set);
        EXPECT_EQ(apitest::pairValue(pairs, "method"), "suit.set");
        QStringList expected {"activityId=0",     "content=周末的碎花裙", "created=1773568800",
                              "goodsList[]=8801", "goodsList[]=8802",     "isPrivate=0",
                              "suitFrom=1",       "suitId=1773568800",    "updated=1773568900"};
        // Only the uploaded case adds imagePath, width and height; the fallback cases expect the
        // nine base pairs alone.
        expected += c.pathAndSize;
        QStringList own = servicetest::ownPairs(pairs);
        // Both lists are sorted so the comparison ignores the order the pairs were written in.
        std::sort(own.begin(), own.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(own, expected);
        EXPECT_EQ(servicetest::multipartFileParts(set), c.fileParts);
        if (!c.fileParts.isEmpty())
            EXPECT_EQ(servicetest::multipartParts(set).last().second, photoBytes);
        // Publishing sets 0x800 in every case, whichever way the picture went.
        EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userInfoChanged, 0x800u);
    }
    // Clears the token so later tests run without one.
    QOVAGlobalInstance::sharedInstance()->qBoxUploadToken.clear();
}

TEST_F(OutfitDetailServiceTest, EditingSendsFieldsOnlyAndMarksOwnOutfitsBeforeAnyReply)
{
    // Holding leaves the request unanswered, so the flag checked next must have been set before
    // any reply arrived.
    transport->setHolding(true);
    Got got;
    // Empty picture, empty content and no goods: none of them appear in the pairs, and no file
    // part is sent.
    Manager::addOrModifySuit(301, ui::Image(), QString(), 1773500000, 1773568900, {}, 0, 12, dataInto(got));
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userInfoChanged, 0x800u) << "marked while the request is out";
    ASSERT_EQ(transport->heldCount(), 1);
    const net::HttpRequest set = transport->requests().at(0);
    // The body is still multipart even though it carries no file part.
    EXPECT_TRUE(set.header("Content-Type").startsWith("multipart/form-data"));
    EXPECT_TRUE(servicetest::multipartFileParts(set).isEmpty());
    EXPECT_EQ(servicetest::ownPairs(servicetest::requestPairs(set)),
              QStringList({"activityId=12", "created=1773500000", "isPrivate=0", "suitFrom=0", "suitId=301",
                           "updated=1773568900"}));

    // A transport failure: empty data and the reworded text.
    transport->setHolding(false);
    // Released requests are answered by this responder, a network failure with code 5.
    transport->setResponder([](const net::HttpRequest&) {
        return net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 5, "cancelled"});
    });
    transport->releaseAll();
    runUntilIdle();
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.values, Texts({{"data", ""}, {"error", "5"}}));
}

TEST_F(OutfitDetailServiceTest, SharingSendsThePictureAndNeedsNoBlock)
{
    const ui::Image photo = picture();
    reply(servicetest::serviceFixture("suit.share"));
    // Picture, viewer 9 and content are all sent here: viewUserId and content as pairs and the
    // picture as a part named "image".
    Manager::shareSuitWithImage(photo, 301, 9, "快来看", {1}, nullptr);
    runUntilIdle();
    ASSERT_EQ(transport->requestCount(), 1);
    const net::HttpRequest share = transport->requests().at(0);
    EXPECT_EQ(servicetest::ownPairs(servicetest::requestPairs(share)),
              QStringList({"content=快来看", "platformIds[]=1", "suitId=301", "viewUserId=9"}));
    EXPECT_EQ(servicetest::multipartFileParts(share), QStringList({"image"}));
    // Sharing leaves the change flags untouched.
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userInfoChanged, 0u);
}

TEST_F(OutfitDetailServiceTest, RecommendedOutfitsNeedABlock)
{
    // With no block nothing is sent, so no reply needs to be queued.
    Manager::getRecommendSuitWithSuitId(1, 2, nullptr);
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 0);
}

} // namespace
