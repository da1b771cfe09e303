/*
 * Tests the start-up and notification calls of the API manager against scripted transport replies,
 * mostly through the servicerows table. Before each test the fixture puts the shared global
 * instance into known, non-default values. It also records three notification names and the
 * versions handed to the address library sync hook. state() renders all of this as text rows that
 * a row's expectations are compared with. The tests after the table cover the rejected-session
 * announcement, a start-up without a block, the device token waiting at the start-up gate, the
 * plain gate wait, and the version and advertisement calls.
 */
#include "api/QOVAStartupGate.h"
#include "core/QOVAUserData.h"
#include "platform/base/notification_center.h"
#include "tests/api/service_rows.h"

#include <QCoreApplication>

namespace {

using Manager = QOVADotNetAPIManager;
using servicerows::code;
using servicerows::Got;
using servicerows::join;
using servicerows::keysOf;
using servicerows::Texts;
using servicerows::yesNo;

// The Table base calls resetState and state: the first gives every row the same starting point,
// and the second gives the snapshot each row checks after its call.
class StartupServiceTest : public servicerows::Table {
protected:
    void SetUp() override
    {
        Table::SetUp();
        // The start-up row expects clientVersion=6.9.1 among the sent pairs, so the version is set
        // before any call is made.
        QCoreApplication::setApplicationVersion("6.9.1");
        // An empty token keeps the device pair out of the start-up request unless a test sets one,
        // as TheStartUpTakesItsCountsWithoutABlockToo does.
        QOVADotNetClient::sharedClient()->setDeviceToken(QString());
        // Each version the start-up hands to the sync hook is kept as text; the start-up row
        // expects "3".
        Manager::setAddressLibrarySync([this](int version) { synced << QString::number(version); });
        // Only three names are recorded, in posting order; one that carries an object gets its
        // map's keys appended after a colon, so a row can check what data went out.
        observer = base::ScopedObserver(QString(), [this](const base::Notification& n) {
            if (n.name == "GET_INIT_SUCCESS" || n.name == "SESSION_WRONG" ||
                n.name == "GET_UNREAD_NOTIFY_COUNT_SUCCESS")
                posted << (n.object.isValid() ? n.name + ":" + keysOf(n.object.toMap()) : n.name);
        });
        resetState();
    }
    void TearDown() override
    {
        // The observer and the sync hook are detached first, so nothing run after this test
        // reaches this fixture's lists.
        observer.reset();
        Manager::setAddressLibrarySync(nullptr);
        QOVADotNetClient::sharedClient()->setDeviceToken(QString());
        auto* global = QOVAGlobalInstance::sharedInstance();
        // The global instance outlives the test, so the gate is left open and the counts at zero
        // for whatever runs next.
        global->isInitProcessEnd = true;
        global->cartCount = 0;
        global->setGoodsBuyLimit(0);
        Table::TearDown();
    }
    // Values differ from what the replies bring (cart 9, limit 8, broadcast true), so a check can
    // tell a value taken from a reply from one left alone; ARejectedSessionIsAnnounced relies on
    // these exact numbers.
    void resetState() override
    {
        auto* global = QOVAGlobalInstance::sharedInstance();
        global->isInitProcessEnd = true;
        global->unreadSubjectCount = 1;
        global->cartCount = 9;
        global->rushTipStartTime = 0;
        global->rushTipEndTime = 0;
        global->setGoodsBuyLimit(8);
        global->hasNewFeedbackReply = false;
        global->hasNewBroadcast = true;
        posted.clear();
        synced.clear();
    }
    // Right after a reset, counts reads "themes:1 cart:9 limit:8 rush:0-0" and marks reads
    // "feedback:false broadcast:true".
    Texts state() const override
    {
        const auto* global = QOVAGlobalInstance::sharedInstance();
        return {{"counts",
                 QStringLiteral("themes:%1 cart:%2 limit:%3 rush:%4-%5")
                     .arg(global->unreadSubjectCount)
                     .arg(global->cartCount)
                     .arg(global->goodsBuyLimit())
                     .arg(global->rushTipStartTime)
                     .arg(global->rushTipEndTime)},
                {"marks",
                 QStringLiteral("feedback:%1 broadcast:%2")
                     .arg(yesNo(global->hasNewFeedbackReply), yesNo(global->hasNewBroadcast))},
                {"gate", yesNo(global->isInitProcessEnd)},
                {"posted", posted.join(", ")},
                {"synced", synced.join(", ")}};
    }

    // Names of the recorded notifications, each optionally followed by ':' and its object's keys.
    QStringList posted;
    QStringList synced;
    base::ScopedObserver observer;
};

// The block only passes on the reply data's keys and the error code, so rows can check which keys
// came back without comparing values.
DotNetBlock dataInto(Got& g)
{
    return [&g](const QVariantMap& data, const DotNetError& e) {
        g.take({{"data", keysOf(data)}, {"error", code(e)}});
    };
}

TEST_F(StartupServiceTest, EveryOperation)
{
    const Texts noData {{"data", ""}};
    const Texts unrelated {{"data", "unrelated"}};
    // Keys of the start-up fixture's data, space-separated in the ascending order a QVariantMap
    // keeps them.
    const QString initKeys = "addressVersion cartCount goodsBuyLimit goodsOpenSwitch helpUrl iconList imageBaseURL "
                             "latestAdvertisement platformServiceInfo rushTipEndTime rushTipStartTime startupImage "
                             "tagsUpdated unreadThemeCount";
    const QString unreadKeys = "count hasNewBroadcast hasNewFeedbackReply messageBoardCount";
    run({
        // A buy limit below 1 is stored as 5.
        {"start-up",
         "user.init",
         [](Got& g) { Manager::initInfoWithBlock(dataInto(g)); },
         {"clientVersion=6.9.1", "deviceModel=8.0 375x667"},
         {{"data", initKeys}},
         noData,
         unrelated,
         {{"counts", "themes:4 cart:2 limit:5 rush:1773565200-1773568800"},
          {"posted", "GET_INIT_SUCCESS:" + initKeys},
          {"synced", "3"},
          {"gate", "true"}},
         Texts {{"data", initKeys}}},
        {"device token, start-up done",
         "user.setDevice",
         [](Got& g) { Manager::sendDeviceTokenWithToken("3f9a0c-push", dataInto(g)); },
         {"device=3f9a0c-push"},
         {{"data", "registered"}},
         noData,
         unrelated,
         {},
         Texts {{"data", "registered"}}},
        {"notices by id, newest first",
         "notify.getList",
         [](Got& g) {
             // Each notice is shown as id:created, so the expected "9:200 7:100" pins down both
             // the ids and their order.
             Manager::getNotifyListWithPage(2, 30, [&g](const auto& notices, const auto& e) {
                 g.take({{"notices",
                          join(notices,
                               [](const QOVANotifyData& n) {
                                   return QStringLiteral("%1:%2").arg(n.noticeId).arg(n.created);
                               })},
                         {"error", code(e)}});
             });
         },
         {"page=2", "pageSize=30"},
         {{"notices", "9:200 7:100"}},
         {{"notices", ""}},
         // Every key of the data is taken for a notice.
         {{"notices", "0:0"}}},
        {"read a notice",
         "notify.read",
         [](Got& g) { Manager::readNotifyWithNoticeId(9007199254740993LL, dataInto(g)); },
         {"noticeId=9007199254740993"},
         {{"data", "read"}},
         noData,
         unrelated,
         {},
         Texts {{"data", "read"}}},
        {"quiet hours",
         "notify.getAntiDisturb",
         [](Got& g) { Manager::getNotifyAntiDisturbWithBlock(dataInto(g)); },
         {},
         {{"data",
           "endTime isAntiDisturb isReceiveChatSend isReceiveComment isReceiveNewFans isReceiveOfficial startTime"}},
         noData,
         unrelated,
         {},
         Texts {{"data",
                 "endTime isAntiDisturb isReceiveChatSend isReceiveComment isReceiveNewFans isReceiveOfficial "
                 "startTime"}}},
        {"set quiet hours",
         "notify.setAntiDisturb",
         [](Got& g) {
             // The seven values map in order onto the seven pairs below, with booleans sent as 1
             // and 0.
             Manager::setNotifyAntiDisturbWithIsReceiveOfficial(true, false, true, false, true, 23, 7, dataInto(g));
         },
         {"isReceiveOfficial=1", "isReceiveNewFans=0", "isReceiveComment=1", "isReceiveChatSend=0", "isAntiDisturb=1",
          "startTime=23", "endTime=7"},
         {{"data", "updated"}},
         noData,
         unrelated,
         {},
         Texts {{"data", "updated"}}},
        {"unread counts",
         "notify.getUnreadCount",
         [](Got& g) { Manager::getUnreadNotifyCountWithBlock(dataInto(g)); },
         {},
         {{"data", unreadKeys}},
         noData,
         unrelated,
         {{"marks", "feedback:true broadcast:false"}, {"posted", "GET_UNREAD_NOTIFY_COUNT_SUCCESS:" + unreadKeys}},
         Texts {{"data", unreadKeys}}},
    });
}

// Only the start-up and unread-count replies announce a rejected session
// (results 2 to 5 of the service); nothing else they refuse is announced.
TEST_F(StartupServiceTest, ARejectedSessionIsAnnounced)
{
    struct Case {
        const char* name;
        std::optional<int> result; // none: a transport failure of code 3
        bool announced;
    };
    // Results 2 to 5 announce; the neighbours 1 and 6, and a transport failure sharing the code 3,
    // do not.
    const Case cases[] = {{"result 2", 2, true},
                          {"result 3", 3, true},
                          {"result 4", 4, true},
                          {"result 5", 5, true},
                          {"result 1", 1, false},
                          {"result 6", 6, false},
                          {"transport failure with code 3", std::nullopt, false}};
    // Each case runs through both calls that can announce a rejected session.
    for (const bool unread : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (unread ? " of the unread counts" : " of the start-up"));
            // Every case starts from the reset values with the gate closed, so the last check
            // shows which of the two calls reopens it.
            resetState();
            QOVAGlobalInstance::sharedInstance()->isInitProcessEnd = false;
            if (c.result)
                reply(servicerows::withResult(
                    servicetest::serviceFixture(unread ? "notify.getUnreadCount" : "user.init"), *c.result));
            else
                transport->enqueue(
                    net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 3, "host not found"}));
            Got got;
            // The caller hears first, then the app.
            auto block = [&](const QVariantMap& data, const DotNetError& e) {
                EXPECT_TRUE(posted.isEmpty());
                dataInto(got)(data, e);
            };
            if (unread)
                Manager::getUnreadNotifyCountWithBlock(block);
            else
                Manager::initInfoWithBlock(block);
            runUntilIdle();
            // A refused reply or a failed transport still calls the block exactly once.
            EXPECT_EQ(got.calls, 1);
            EXPECT_EQ(posted, c.announced ? QStringList({"SESSION_WRONG"}) : QStringList());
            EXPECT_EQ(state().value("counts"), "themes:1 cart:9 limit:8 rush:0-0")
                << "nothing taken from a refused reply";
            EXPECT_EQ(state().value("marks"), "feedback:false broadcast:true");
            EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->isInitProcessEnd, !unread)
                << "the start-up opens the gate in any case";
        }
    }
}

TEST_F(StartupServiceTest, TheStartUpTakesItsCountsWithoutABlockToo)
{
    reply(R"({"result":0,"data":{"goodsBuyLimit":12,"cartCount":1}})");
    QOVADotNetClient::sharedClient()->setDeviceToken("3f9a0c-push");
    // With a null block the start-up still stores the reply's limit and cart count and posts
    // GET_INIT_SUCCESS.
    Manager::initInfoWithBlock(nullptr);
    runUntilIdle();
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->goodsBuyLimit(), 12);
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->cartCount, 1);
    EXPECT_EQ(apitest::pairValue(servicetest::requestPairs(transport->requests().last()), "device"), "3f9a0c-push")
        << "a known push token goes with the start-up call";
    // Only this reply's two keys follow the name, and they are in key order.
    EXPECT_EQ(posted, QStringList({"GET_INIT_SUCCESS:cartCount goodsBuyLimit"}));
}

// While the start-up call is out, the device token waits for it: checked
// every half second on the main loop's clock, at most ten times.
TEST_F(StartupServiceTest, TheDeviceTokenWaitsForTheStartUp)
{
    auto& gate = QOVAGlobalInstance::sharedInstance()->isInitProcessEnd;
    // Counts the sent requests whose method pair is user.setDevice.
    auto setDeviceSent = [this] {
        int count = 0;
        for (const auto& r : transport->requests())
            count += apitest::pairValue(servicetest::requestPairs(r), "method") == "user.setDevice";
        return count;
    };

    // The start-up call went out; its reply comes after 1.2 s and the token
    // goes at the check of 1.5 s.
    gate = false;
    Got got;
    Manager::sendDeviceTokenWithToken("3f9a0c-push", dataInto(got));
    EXPECT_EQ(QOVADotNetClient::sharedClient()->deviceToken(), "3f9a0c-push") << "kept at once";
    // 1.2 s covers the checks at 0.5 s and 1.0 s, both made with the gate still closed.
    advance(1.2);
    EXPECT_EQ(setDeviceSent(), 0);
    reply(servicetest::serviceFixture("user.init"));
    Manager::initInfoWithBlock(nullptr);
    runUntilIdle();
    EXPECT_TRUE(gate);
    EXPECT_EQ(setDeviceSent(), 0);
    reply(servicetest::serviceFixture("user.setDevice"));
    // Checks fall every 0.5 s and the gate opened at 1.2 s: 1.2 + 0.25 = 1.45 is still short of
    // the check at 1.5 s, while 1.45 + 0.1 = 1.55 is past it.
    advance(0.25);
    EXPECT_EQ(setDeviceSent(), 0);
    advance(0.1);
    runUntilIdle();
    EXPECT_EQ(setDeviceSent(), 1);
    EXPECT_EQ(got.values, Texts({{"data", "registered"}}));

    // No answer at all: it goes after the tenth check, 5 s on, and opens the gate.
    transport->clearRequests();
    gate = false;
    reply(servicetest::serviceFixture("user.setDevice"));
    // A null block does not stop the token from being sent.
    Manager::sendDeviceTokenWithToken("7b21-push", nullptr);
    // 4.9 s covers the nine checks from 0.5 s to 4.5 s; the next 0.2 s reaches the tenth check at
    // 5.0 s, after which the token goes out and the gate is open.
    advance(4.9);
    EXPECT_EQ(setDeviceSent(), 0);
    EXPECT_FALSE(gate);
    advance(0.2);
    runUntilIdle();
    EXPECT_EQ(setDeviceSent(), 1);
    EXPECT_TRUE(gate);
    EXPECT_EQ(apitest::pairValue(servicetest::requestPairs(transport->requests().last()), "device"), "7b21-push");

    // With the gate open the next one goes at once.
    reply(servicetest::serviceFixture("user.setDevice"));
    // The count is 2 without runUntilIdle, so with the gate open the request goes out inside this
    // call.
    Manager::sendDeviceTokenWithToken("7b21-push", nullptr);
    EXPECT_EQ(setDeviceSent(), 2);
}

TEST_F(StartupServiceTest, AnyRequestCanWaitAtTheGate)
{
    auto& gate = QOVAGlobalInstance::sharedInstance()->isInitProcessEnd;
    int ran = 0;
    waitForInitProcessEnd([&] { ++ran; });
    EXPECT_EQ(ran, 1) << "open: at once";

    gate = false;
    waitForInitProcessEnd([&] { ++ran; });
    // The check at 0.5 s finds the gate closed; the one at 1.0 s finds it open and runs the
    // waiter.
    advance(0.5);
    EXPECT_EQ(ran, 1);
    gate = true;
    advance(0.5);
    EXPECT_EQ(ran, 2);
    // Ten more seconds bring no second run, so a waiter that has run is not checked again.
    advance(10);
    EXPECT_EQ(ran, 2) << "once";
}

TEST_F(StartupServiceTest, VersionCheckAndAdvertisementTaps)
{
    reply(servicetest::serviceFixture("user.preLoginInit"));
    Got version;
    Manager::getVersionWithBlock(dataInto(version));
    runUntilIdle();
    auto pairs = servicetest::requestPairs(transport->requests().last());
    EXPECT_EQ(apitest::pairValue(pairs, "method"), "user.preLoginInit");
    EXPECT_FALSE(apitest::hasKey(pairs, "userId")) << "without the session";
    EXPECT_FALSE(apitest::hasKey(pairs, "session"));
    EXPECT_EQ(version.values, Texts({{"data", "latestApp"}}));

    reply(servicetest::serviceFixture("advertisement.click"));
    // The call takes no block and is only sent; its two arguments arrive as advertisementId and
    // type, in that order.
    Manager::clickOnAdvertisementWithId(91, 2);
    runUntilIdle();
    pairs = servicetest::requestPairs(transport->requests().last());
    EXPECT_EQ(apitest::pairValue(pairs, "method"), "advertisement.click");
    EXPECT_EQ(servicetest::ownPairs(pairs), QStringList({"advertisementId=91", "type=2"}));
}

} // namespace
