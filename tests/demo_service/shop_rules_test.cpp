// Rules of the demo shop that a read shows after a write: tomorrow's outfit
// within its daily limit, an outfit published for an activity entered in
// it, liked outfits of one style, and the mark of new broadcasts.

#include "tools/demo_service/shop.h"

#include "core/QOVASuitData.h"
#include "tests/support/demo_shop.h"
#include "tests/support/qt_printers.h"

#include <QJsonDocument>
#include <QSet>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Each test opens a fresh shop from seed 7 whose clock is the fixture's own now, so a test moves
// the shop's time just by changing now between requests. SetUp registers one anonymous account,
// and its id and session sign every request made through data().
class ShopRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo::Shop::Options options;
        options.seed = 7;
        // The lambda captures this and reads now at each request, not once at open, so the later
        // ++now and now += 86400 in the tests reach the shop.
        options.now = [this] { return now; };
        QString error;
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // against a shop that did not open.
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        shop.setBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
        // Registration is sent with the auto-register flag and no user or session yet; the reply's
        // data object carries the new userId and session kept below.
        const QJsonObject account =
            shop.answer("user.register", testsupport::demoFields("user.register", {{"isAutoRegister", 1}}))->value("data").toObject();
        me = account["userId"].toInteger();
        session = account["session"].toString();
    }

    // Sends the method with the fixture's user and session, which demoFields adds. A reply that is
    // missing, or whose result is not 0, fails the test without stopping it. The data map is still
    // returned, empty when nothing answered, so callers read absent keys as default values.
    QVariantMap data(const QString& method, const QVariantMap& own = {})
    {
        const std::optional<QJsonObject> reply = shop.answer(method, testsupport::demoFields(method, own, me, session));
        // toInt(-1) makes a reply without a result count as a failure rather than as a success of
        // 0.
        EXPECT_TRUE(reply && (*reply)["result"].toInt(-1) == 0)
            << method.toStdString() << ": " << (reply ? QJsonDocument(*reply).toJson().toStdString() : "not modelled");
        return reply ? (*reply)["data"].toObject().toVariantMap() : QVariantMap();
    }
    // Lists arrive as maps keyed by position, and iterating a QVariantMap follows its string keys
    // in sorted order, so callers here compare the ids as a single id, as membership or after
    // sorting.
    static QList<qint64> suitIds(const QVariantMap& list)
    {
        QList<qint64> out;
        for (const QVariant& suit : list)
            out << QOVASuitData(suit.toMap()).suitId;
        return out;
    }

    qint64 now = 1765512000; // 2025-12-12 12:00 in China
    demo::Shop shop;
    qint64 me = 0;
    QString session;
};

TEST_F(ShopRulesTest, TomorrowsOutfitComesAFewTimesADayAndASharingGivesMore)
{
    // Every occasion's picks until the shop says the day's are used up.
    QSet<qint64> shown;
    QVariantMap refused;
    // Occasions 1 to 6 are each asked twice, once fresh and once as an update. The break leaves
    // only the inner loop, and the outer condition on refused then ends the outer one, so the
    // first refusal stops all asking.
    for (int occasion = 1; occasion <= 6 && refused.isEmpty(); ++occasion) {
        for (int update : {0, 1}) {
            const QVariantMap reply = data("recommend.get", {{"categoryId", occasion}, {"isUpdate", update}});
            if (!reply["canRecommend"].toBool()) {
                refused = reply;
                break;
            }
            // shown is a set, so a repeated outfit counts once; six distinct outfits are expected
            // across all the picks made before the refusal.
            shown.insert(QOVASuitData(reply["suit"].toMap()).suitId);
            // One second per pick keeps the whole run, at most twelve requests, inside the same
            // day of the shop's clock.
            ++now;
        }
    }
    ASSERT_FALSE(refused.isEmpty()) << "no limit";
    EXPECT_EQ(shown.size(), 6) << "one pick of each occasion a day";
    QSet<qint64> listed;
    // The refusal carries the day's picks under recommended, each with a name and its outfit;
    // those outfits must be exactly the set shown.
    for (const QVariant& entry : refused["recommended"].toMap()) {
        listed.insert(QOVASuitData(entry.toMap()["suit"].toMap()).suitId);
        EXPECT_FALSE(entry.toMap()["name"].toString().isEmpty());
    }
    EXPECT_EQ(listed, shown) << "the refusal lists the day's outfits";
    EXPECT_FALSE(refused["shareMultiLink"].toString().isEmpty());

    // later is added to now before each ask, and the additions accumulate. The first two rows run
    // at once, the third a second on, and the last a day and two seconds after the loop, so it
    // falls on a new day's allowance.
    struct Case {
        const char* what;
        QVariantMap ask;
        qint64 later; // seconds on
        bool can;
    };
    // Occasion 1 was already shown today, so asking it again is granted. Occasion 5 is new and is
    // refused until the same request says isShared, which then lets it through.
    const Case cases[] = {
        {"an outfit shown today", {{"categoryId", 1}}, 0, true},
        {"a new one, not before sharing", {{"categoryId", 5}}, 1, false},
        {"a new one after sharing", {{"categoryId", 5}, {"isShared", 1}}, 1, true},
        {"the next day", {{"categoryId", 6}}, 86400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now += c.later;
        EXPECT_EQ(data("recommend.get", c.ask)["canRecommend"].toBool(), c.can);
    }
}

TEST_F(ShopRulesTest, AnOutfitPublishedForARunningActivityIsEnteredInIt)
{
    // Each activity row gives its id and whether it runs at now. With ORDER BY id, the loop leaves
    // in running and in other the highest id of each kind, and 0 when there is none.
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT id, starts <= ? AND ends > ? FROM activities ORDER BY id"), {now, now});
    qint64 running = 0, other = 0;
    while (rows.next())
        (rows.value(1).toBool() ? running : other) = rows.value(0).toLongLong();
    ASSERT_GT(running, 0);
    const struct {
        qint64 activity;
        bool entered;
    } cases[] = {{running, true}, {other, false}, {987654, false}};
    // Each case publishes under a new outfit id, so a later case never edits the outfit of an
    // earlier one and the entry check sees only its own publication.
    qint64 suitId = 990001;
    for (const auto& c : cases) {
        // A kind with no matching activity keeps id 0 and is skipped instead of publishing into
        // activity 0.
        if (c.activity == 0)
            continue;
        SCOPED_TRACE(c.activity);
        data("suit.set", {{"suitId", suitId}, {"imagePath", "u/look.jpg"}, {"width", 600}, {"height", 900}, {"content", "今天的搭配"},
                          {"activityId", c.activity}});
        // Asked through shop.answer rather than data(), so a refused reply is not flagged here,
        // and an absent data object reads as an empty list. pageSize 200 keeps all of an
        // activity's entries on one page.
        const QVariantMap info = shop.answer("beautysuit.getActivityInfo", testsupport::demoFields("beautysuit.getActivityInfo",
                                                                                                  {{"activityId", c.activity}, {"pageSize", 200}}, me, session))
                                     ->value("data")
                                     .toObject()
                                     .toVariantMap();
        EXPECT_EQ(suitIds(info["suits"].toMap()).contains(suitId), c.entered);
        ++suitId;
    }
}

TEST_F(ShopRulesTest, LikedOutfitsAreListedByTheStyleAsked)
{
    // GROUP BY category with MIN(id) gives the lowest outfit id of each style. Ordering by
    // category with LIMIT 3 keeps the first three styles, which are then keyed by style name.
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT MIN(id), category FROM suits GROUP BY category ORDER BY category LIMIT 3"));
    QMap<QString, qint64> liked;
    while (rows.next())
        liked.insert(rows.value(1).toString(), rows.value(0).toLongLong());
    ASSERT_EQ(liked.size(), 3);
    for (const qint64 suitId : liked)
        data("suit.collectSuit", {{"suitId", suitId}});
    // Both the unfiltered list and the expected ids are sorted, so only which outfits are listed
    // is checked, not the order the shop lists them in.
    QList<qint64> all = suitIds(data("suit.getCollectSuitList", {{"viewUserId", me}})["suitList"].toMap());
    std::sort(all.begin(), all.end());
    QList<qint64> expected = liked.values();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
    // Each style, asked by name, must give back exactly the one outfit liked in it.
    for (auto it = liked.cbegin(); it != liked.cend(); ++it)
        EXPECT_EQ(suitIds(data("suit.getCollectSuitList", {{"viewUserId", me}, {"categoryName", it.key()}})["suitList"].toMap()),
                  QList<qint64>{it.value()})
            << it.key().toStdString();
}

TEST_F(ShopRulesTest, NewBroadcastsAreMarkedUntilTheListIsOpened)
{
    // Each call asks for the unread counts afresh, so every check below reads the shop's state at
    // that moment.
    const auto hasNew = [&] { return data("notify.getUnreadCount")["hasNewBroadcast"].toBool(); };
    EXPECT_TRUE(hasNew()) << "the shops broadcast in the week before";
    data("broadcast.getList", {{"page", 1}, {"pageSize", 20}});
    EXPECT_FALSE(hasNew());
    // One shop's own list is opened too, before the clock moves, so the mark that comes back
    // afterwards can only come from the redated broadcast.
    data("broadcast.getList", {{"page", 1}, {"pageSize", 20}, {"viewUserId", demo::kFirstShopId}});
    now += 3600;
    // The oldest broadcast is redated to a minute before the new now, which is after both openings
    // above. write runs the change as one unit; the store test below shows that a failing write
    // leaves nothing behind.
    shop.store().write([&] {
        return shop.store()
            .run(QStringLiteral("UPDATE broadcasts SET created = ? WHERE id = (SELECT MIN(id) FROM broadcasts)"), {now - 60})
            .isActive();
    });
    EXPECT_TRUE(hasNew()) << "a shop broadcast since";
}

} // namespace
