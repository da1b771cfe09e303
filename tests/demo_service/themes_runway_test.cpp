// The demo shop's themes and runway shows, read back through the app's own
// records: what a user does to a theme or a runway look shows in the next
// read (also after the store is opened again), every id the lists name
// opens, a show's looks are its own, and everything dated lies around the
// shop's current day.

#include "tools/demo_service/data_generator.h"
#include "tools/demo_service/shop.h"

#include "tests/support/demo_shop.h"

#include "core/QOVACouponsData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "core/QOVAUserData.h"
#include "tests/support/qt_printers.h"

#include <QJsonDocument>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr qint64 kStart = 1765512000; // 2025-12-12 12:00 in China

// Each test gets a fresh temporary data folder, a shop opened on it, and one auto-registered user
// whose id and session sign the helpers' calls by default.
class ThemesRunwayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shop's store lives in this folder, and reopening the shop relies on it, so nothing
        // else can run without it.
        ASSERT_TRUE(folder.isValid());
        open();
        // Registration is sent as user 0; the reply's data carries the new user's id and session,
        // which call() then sends for every signed-in request.
        const QJsonObject account =
            shop->answer("user.register", testsupport::demoFields("user.register", {{"isAutoRegister", 1}}, 0))->value("data").toObject();
        me = account["userId"].toInteger();
        session = account["session"].toString();
    }

    // Opens the shop on the test's folder (again: as after a restart).
    void open()
    {
        // The new shop is built and assigned before open() runs, and the assignment destroys the
        // previous shop, so only one shop has the folder open when the store is read again.
        shop = std::make_unique<demo::Shop>();
        demo::Shop::Options options;
        options.dataFolder = folder.path();
        // The same seed is passed on every open, including the reopen inside a test.
        options.seed = 7;
        // The clock reads the fixture's now at each call, so a test moves time by assigning to
        // now, with no reopen needed.
        options.now = [this] { return now; };
        QString error;
        // A failed ASSERT here returns only from open(), not from the calling test, so code after
        // a failed reopen still runs against whatever shop now holds.
        ASSERT_TRUE(shop->open(options, &error)) << error.toStdString();
        shop->setBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
    }

    // Fields are built by demoFields with the fixture user's id and session, or with user 0 and an
    // empty session when signedIn is false. An unmodelled method records a failure and gives an
    // empty object, so callers then read default values.
    QJsonObject call(const QString& method, const QVariantMap& own, bool signedIn = true)
    {
        const std::optional<QJsonObject> reply =
            shop->answer(method, testsupport::demoFields(method, own, signedIn ? me : 0, signedIn ? session : QString()));
        EXPECT_TRUE(reply.has_value()) << method.toStdString() << " is not modelled";
        return reply.value_or(QJsonObject());
    }
    // A missing result reads as -1 and so fails the check; on any failure the data object is still
    // returned, possibly empty.
    QVariantMap data(const QString& method, const QVariantMap& own = {}, bool signedIn = true)
    {
        const QJsonObject reply = call(method, own, signedIn);
        EXPECT_EQ(reply["result"].toInt(-1), 0) << method.toStdString() << ": " << QJsonDocument(reply).toJson().toStdString();
        return reply["data"].toObject().toVariantMap();
    }
    // Lists arrive as objects keyed "0", "1", and so on. Collecting stops at the first missing
    // index, so keys {"0", "2"} give one entry against a size of 2, and the check flags it.
    static QList<QVariantMap> entries(const QVariant& keyed)
    {
        const QVariantMap list = keyed.toMap();
        QList<QVariantMap> out;
        for (int i = 0; list.contains(QString::number(i)); ++i)
            out.append(list[QString::number(i)].toMap());
        EXPECT_EQ(out.size(), list.size()) << "keys 0, 1, ... in order";
        return out;
    }
    // Every theme of the theme list, page by page.
    QList<QVariantMap> listedThemes()
    {
        QList<QVariantMap> out;
        // Pages of 10 are read from page 1 up to page 29 and stop at the first empty page, so at
        // most 290 themes are gathered.
        for (int page = 1; page < 30; ++page) {
            const QList<QVariantMap> list = entries(data("media.getList", {{"page", page}, {"pageSize", 10}})["list"]);
            if (list.isEmpty())
                break;
            out += list;
        }
        return out;
    }
    qint64 themeOfKind(int kind)
    {
        // Only themes already published at the current now count. MIN gives NULL when none match,
        // which reads as 0, the value callers assert against.
        return shop->store().value("SELECT MIN(id) FROM themes WHERE kind = ? AND published <= ?", {kind, now}).toLongLong();
    }
    QVariantMap media(qint64 id) { return data("media.getMedia", {{"mediaId", id}}); }
    // The first look of the newest show, as the show's detail reads it.
    std::shared_ptr<QOVASuitData> firstLook()
    {
        // Unlike themeOfKind, this ignores now. Among shows with the same publish time, the lowest
        // id wins, so the same show is picked on every re-read.
        const qint64 show = shop->store().value("SELECT id FROM themes WHERE kind = 8 ORDER BY published DESC, id LIMIT 1").toLongLong();
        const TStageMediaData detail(media(show));
        // Null when the show has no looks; callers assert before using it.
        return detail.suitListArray.isEmpty() ? nullptr : detail.suitListArray.first();
    }

    QTemporaryDir folder;
    std::unique_ptr<demo::Shop> shop;
    qint64 now = kStart;
    qint64 me = 0;
    QString session;
};

TEST_F(ThemesRunwayTest, WhatAUserDoesToAThemeOrALookShowsInTheNextReadAlsoAfterARestart)
{
    // A published theme of kind 1, which the first two cases comment on and collect.
    const qint64 article = themeOfKind(1);
    ASSERT_GT(article, 0);
    // Captured before any write, so the like case compares against the count before it.
    const auto look = firstLook();
    ASSERT_TRUE(look);
    const qint64 lookId = look->suitId;

    // Each case pairs a write with the reads that show it, so the checks can be run again after
    // the reopen without writing a second time.
    struct Case {
        const char* what;
        std::function<void()> write;
        std::function<void()> check; // the reads that show it
    };
    // The theme's counts before any write; the theme cases expect each count to be exactly one
    // above these.
    const QOVAMediaData before(media(article));
    const Case cases[] = {
        {"a comment on a theme",
         [&] { data("media.commentMedia", {{"mediaId", article}, {"comment", "第二套好看"}}); },
         [&] {
             const QOVAMediaData theme(media(article));
             EXPECT_EQ(theme.commentCount, before.commentCount + 1);
             const QVariantMap list = data("media.getCommentList", {{"mediaId", article}, {"page", 1}, {"pageSize", 100}})["commentList"].toMap();
             // The page size of 100 takes in every comment on the theme, so the list's size must
             // equal the count the detail reports.
             EXPECT_EQ(list.size(), theme.commentCount) << "the count is the list's";
             bool found = false;
             for (const QVariant& comment : list)
                 found = found || comment.toMap()["content"].toString() == u"第二套好看";
             EXPECT_TRUE(found);
         }},
        {"a theme collected",
         [&] { data("media.collect", {{"mediaId", article}}); },
         [&] {
             const QOVAMediaData theme(media(article));
             EXPECT_TRUE(theme.isCollected);
             EXPECT_EQ(theme.collectCount, before.collectCount + 1);
             const QList<QVariantMap> collected = entries(data("media.getCollectList", {{"page", 1}, {"pageSize", 20}})["list"]);
             // The user is new, so the collect list holds only this theme.
             ASSERT_EQ(collected.size(), 1);
             EXPECT_EQ(collected.first()["mediaId"].toLongLong(), article);
         }},
        {"a runway look liked",
         [&] { data("suit.collectSuit", {{"suitId", lookId}, {"suitUserId", look->userId}}); },
         [&] {
             // This local now is the re-read look, not the fixture's clock.
             const auto now = firstLook();
             ASSERT_TRUE(now);
             EXPECT_TRUE(now->isCollected);
             EXPECT_EQ(now->collectCount, look->collectCount + 1);
         }},
        {"a comment on a runway look",
         [&] { data("suit.comment", {{"suitId", lookId}, {"content", "这一套最好看"}}); },
         [&] {
             const QVariantMap list = data("suit.getCommentList", {{"suitId", lookId}, {"page", 1}, {"pageSize", 20}})["commentList"].toMap();
             // Only this test commented on the look, so exactly one comment is expected.
             ASSERT_EQ(list.size(), 1);
             EXPECT_EQ(list.first().toMap()["content"].toString(), u"这一套最好看");
         }},
    };
    // Cases run in order, and each check looks only at its own target, so earlier writes don't
    // upset later checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        c.check();
    }
    // The reopen runs only the checks, so every value must come back from the store rather than
    // from the earlier shop's memory.
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", after a restart");
        c.check();
    }

    // Taking a like back takes it off the look alone.
    data("suit.decollectSuit", {{"suitId", lookId}, {"suitUserId", look->userId}});
    const auto after = firstLook();
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->isCollected);
    // The count returns to its value from before the like, while the comment case's checks above
    // are unaffected.
    EXPECT_EQ(after->collectCount, look->collectCount);
}

TEST_F(ThemesRunwayTest, AnOutfitPublishedUnderASecondsSince1970IdTakesLikesAndCommentsAndLooksKeepTheirs)
{
    // The app names a new outfit by the seconds since 1970, above every look's id.
    const qint64 outfit = 1773568801;
    const auto look = firstLook();
    ASSERT_TRUE(look);
    ASSERT_LT(look->suitId, outfit);
    // suit.set publishes the outfit under the caller's chosen id, and the next read confirms it is
    // stored under that id.
    data("suit.set", {{"suitId", outfit}, {"imagePath", "u/look.jpg"}, {"width", 600}, {"height", 900}, {"content", "周末的碎花裙"}});
    ASSERT_EQ(QOVASuitData(data("suit.getInfo", {{"suitId", outfit}})).suitId, outfit);

    // The same like and comment checks run on the user's outfit and on a runway look, so both
    // kinds of id must accept them.
    for (const qint64 id : {outfit, look->suitId}) {
        SCOPED_TRACE(id == outfit ? "the published outfit" : "a runway look");
        // Re-read on each call: the outfit through suit.getInfo, and the look through its show's
        // detail.
        auto shown = [&] {
            if (id == outfit)
                return std::make_shared<QOVASuitData>(data("suit.getInfo", {{"suitId", id}}));
            return firstLook();
        };
        const int likes = shown()->collectCount;
        // Both replies carry the new count: one above the starting count after the like, and back
        // to it after the unlike.
        EXPECT_EQ(data("suit.collectSuit", {{"suitId", id}})["collectCount"].toInt(), likes + 1);
        EXPECT_TRUE(shown()->isCollected);
        EXPECT_EQ(data("suit.decollectSuit", {{"suitId", id}})["collectCount"].toInt(), likes);
        EXPECT_FALSE(shown()->isCollected);

        // The clock moves before each comment, so created must equal the moved value: kStart + 60
        // in the first pass and kStart + 120 in the second.
        now += 60;
        const QVariantMap made = data("suit.comment", {{"suitId", id}, {"content", "这一套最好看"}});
        // Each id gets its first comment here, so the floor is 1.
        EXPECT_EQ(made["floor"].toInt(), 1);
        EXPECT_EQ(made["created"].toLongLong(), now);
        const QVariantMap list = data("suit.getCommentList", {{"suitId", id}, {"page", 1}, {"pageSize", 20}})["commentList"].toMap();
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list.first().toMap()["commentId"].toLongLong(), made["commentId"].toLongLong());
        EXPECT_EQ(list.first().toMap()["content"].toString(), u"这一套最好看");
        EXPECT_EQ(shown()->commentCount, 1);
    }
    // Neither an outfit nor a look.
    EXPECT_EQ(call("suit.comment", {{"suitId", outfit + 1}, {"content", "好看"}})["msg"].toObject()["message"].toString(), u"搭配不存在");
    EXPECT_NE(call("suit.collectSuit", {{"suitId", outfit + 1}})["result"].toInt(0), 0);
}

TEST_F(ThemesRunwayTest, SuitSetMakesAnOutfitOnlyUnderAnIdNothingHoldsEditsOnlyOnesOwnAndNeverTakesALook)
{
    // Another user, with an outfit of theirs, likes a look and comments on it.
    const QJsonObject account =
        shop->answer("user.register", testsupport::demoFields("user.register", {{"isAutoRegister", 1}}, 0))->value("data").toObject();
    const qint64 other = account["userId"].toInteger();
    // Same as data() but signed as the second user; its replies are checked and then dropped.
    auto asOther = [&](const QString& method, const QVariantMap& own) {
        const QJsonObject reply =
            shop->answer(method, testsupport::demoFields(method, own, other, account["session"].toString())).value_or(QJsonObject());
        EXPECT_EQ(reply["result"].toInt(-1), 0) << method.toStdString() << ": " << QJsonDocument(reply).toJson().toStdString();
    };
    auto outfit = [](qint64 suitId, const char* content) {
        return QVariantMap{{"suitId", suitId}, {"imagePath", "u/look.jpg"}, {"width", 600}, {"height", 900}, {"content", content}};
    };
    // Four consecutive ids. unused is never written before the loop, and deleted is removed again
    // below.
    const qint64 theirs = 1773568801, mine = theirs + 1, unused = theirs + 2, deleted = theirs + 3;
    asOther("suit.set", outfit(theirs, "他的穿搭"));
    const auto look = firstLook();
    ASSERT_TRUE(look);
    asOther("suit.collectSuit", {{"suitId", look->suitId}});
    asOther("suit.comment", {{"suitId", look->suitId}, {"content", "这一套最好看"}});
    const auto lookBefore = firstLook();
    // One of mine, and one deleted after a chat with a shop showed it.
    data("suit.set", outfit(mine, "我的穿搭"));
    data("suit.set", outfit(deleted, "删掉的穿搭"));
    // A chat message names the outfit before it is deleted, so its id stays referenced after the
    // delete.
    data("chat.send", {{"viewUserId", demo::kFirstShopId}, {"comment", "这套有货吗"}, {"suitId", deleted}});
    data("suit.delete", {{"suitIds[]", deleted}});

    const struct {
        const char* what;
        qint64 suitId;
        // A non-null refusal is the exact message expected with result 1.
        const char* refusal; // nullptr: written, and mine
    } cases[] = {
        {"a runway look", look->suitId, "秀场造型不能修改"},
        {"another user's outfit", theirs, "不能修改别人的穿搭"},
        {"an id a chat still names", deleted, "这个穿搭编号已被占用，请重新发布"},
        {"an id nothing holds", unused, nullptr},
        {"my own outfit", mine, nullptr},
    };
    // The id nothing holds is written fresh as mine, and my own outfit is overwritten. The three
    // other cases must leave their targets as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QJsonObject reply = call("suit.set", outfit(c.suitId, "改成我的"));
        if (c.refusal) {
            EXPECT_EQ(reply["result"].toInt(), 1) << QJsonDocument(reply).toJson().toStdString();
            EXPECT_EQ(reply["msg"].toObject()["message"].toString(), QString::fromUtf8(c.refusal));
            continue;
        }
        EXPECT_EQ(reply["result"].toInt(-1), 0) << QJsonDocument(reply).toJson().toStdString();
        const QOVASuitData written(data("suit.getInfo", {{"suitId", c.suitId}}));
        EXPECT_EQ(written.userId, me);
        EXPECT_EQ(written.content, QStringLiteral("改成我的"));
    }
    // The other user's outfit keeps its owner and text after the refused overwrite.
    const QOVASuitData kept(data("suit.getInfo", {{"suitId", theirs}}));
    EXPECT_EQ(kept.userId, other);
    EXPECT_EQ(kept.content, QStringLiteral("他的穿搭"));

    // No outfit under the look's id: deleting it is refused, and its like and
    // comment are the look's still; a new like goes to the look.
    EXPECT_NE(call("suit.getInfo", {{"suitId", look->suitId}})["result"].toInt(0), 0);
    EXPECT_EQ(call("suit.delete", {{"suitIds[]", look->suitId}})["msg"].toObject()["message"].toString(), QStringLiteral("秀场造型不能删除"));
    const auto lookAfter = firstLook();
    ASSERT_TRUE(lookAfter);
    // The refused set and delete leave the look's counts alone. commentCount 1 is the other user's
    // comment, and lookBefore already includes that user's like.
    EXPECT_EQ(lookAfter->collectCount, lookBefore->collectCount);
    EXPECT_EQ(lookAfter->commentCount, 1);
    const QVariantMap comments = data("suit.getCommentList", {{"suitId", look->suitId}, {"page", 1}, {"pageSize", 20}})["commentList"].toMap();
    ASSERT_EQ(comments.size(), 1);
    EXPECT_EQ(comments.first().toMap()["content"].toString(), QStringLiteral("这一套最好看"));
    // A new like from this user lands on the look, one above the count that already held the other
    // user's like.
    EXPECT_EQ(data("suit.collectSuit", {{"suitId", look->suitId}})["collectCount"].toInt(), lookBefore->collectCount + 1);
    EXPECT_TRUE(firstLook()->isCollected);
}

TEST_F(ThemesRunwayTest, ASalesThemeCouponIsDatedAroundTodayAndAClaimIsKeptAmongMyCoupons)
{
    // A published theme of kind 4, expected to carry at least one coupon.
    const qint64 sale = themeOfKind(4);
    ASSERT_GT(sale, 0);
    const QOVAMediaData offered(media(sale));
    ASSERT_GE(offered.couponsArray.size(), 1);
    for (const auto& coupon : offered.couponsArray) {
        SCOPED_TRACE(coupon->definitionId);
        // Each coupon has already started, ends more than one day after now, and ends less than 62
        // days after now.
        EXPECT_LE(coupon->startTime, now);
        EXPECT_GT(coupon->endTime, now + 86400) << "claimable for more than today";
        EXPECT_LT(coupon->endTime, now + 62 * 86400) << "and no longer than a season";
        EXPECT_EQ(coupon->status, QOVACouponsData::Claimable);
        EXPECT_FALSE(coupon->username.isEmpty()) << "names its shop";
    }
    const auto wanted = offered.couponsArray.first();
    // The claim is made by definition id, and data() checks its result is 0.
    data("coupon.getCoupon", {{"definitionId", wanted->definitionId}});

    const QOVAMediaData claimed(media(sale));
    // Claiming keeps the same coupons on the theme and changes only the first one's status.
    ASSERT_EQ(claimed.couponsArray.size(), offered.couponsArray.size());
    EXPECT_EQ(claimed.couponsArray.first()->status, QOVACouponsData::Claimed);
    const QList<QVariantMap> mine = entries(data("coupon.getList", {{"type", 0}, {"page", 1}, {"pageSize", 50}})["list"]);
    bool held = false;
    for (const QVariantMap& coupon : mine)
        held = held || coupon["definitionId"].toLongLong() == wanted->definitionId;
    EXPECT_TRUE(held) << "my coupons show the claimed one";
}

TEST_F(ThemesRunwayTest, EveryThemeShowBrandLookAndGoodsAListNamesOpens)
{
    // Sets drop ids reached through several lists, so each id is opened once at the end.
    QSet<qint64> themes, shows, brands, goods, outfits;
    QList<std::shared_ptr<QOVASuitData>> looks;
    const QList<QVariantMap> listed = listedThemes();
    // More than five themes, spread over the pages listedThemes reads.
    ASSERT_GT(listed.size(), 5);
    QSet<QString> tags;
    for (const QVariantMap& item : listed) {
        const QOVAExpressData theme(item);
        themes << theme.mediaId;
        const QOVAMediaData detail(media(theme.mediaId));
        EXPECT_EQ(detail.mediaId, theme.mediaId);
        EXPECT_EQ(detail.suitType, theme.type);
        // A related theme is added to the ids that must open as well.
        if (detail.relatedMediaData)
            themes << detail.relatedMediaData->mediaId;
        if (!detail.tagName.isEmpty())
            tags << detail.tagName;
        for (const auto& row : detail.suitArray) {
            // Rows with a suitId of 0 or less carry no outfit to open.
            if (row->suitId > 0)
                outfits << row->suitId;
            for (const auto& item : row->goodsArray)
                goods << item->goodsId;
        }
    }
    // Every tag seen on a detail is listed as well, and the themes it names join the set.
    for (const QString& tag : tags)
        for (const QVariantMap& item : entries(data("media.getListByTag", {{"tag", tag}, {"page", 1}, {"pageSize", 10}})["list"]))
            themes << item["mediaId"].toLongLong();

    const QVariantMap hot = data("tstage.getHot", {{"pageSize", 10}});
    QList<QVariantMap> showItems = entries(hot["hotList"]);
    // Today's show is added to the hot list's entries.
    showItems << hot["today"].toMap();
    // Each brand's avatar url must be at least 4 characters long, and the shows on its own page
    // join the shows to check.
    for (const QVariant& brand : data("tstage.getBrandList").value("list").toMap()) {
        const QOVAUserData user(brand.toMap());
        EXPECT_GE(user.userHeadPicUrl.size(), 4);
        brands << user.userId;
        showItems += entries(data("media.getListByUserId", {{"viewUserId", user.userId}, {"page", 1}, {"pageSize", 20}})["list"]);
    }
    ASSERT_GE(brands.size(), 3);
    for (const QVariantMap& item : showItems) {
        const QOVATStageData show(item);
        EXPECT_GE(show.brandAvatar.size(), 5);
        EXPECT_TRUE(brands.contains(show.userId)) << "a show's brand is in the brand index";
        // A show named in several lists is opened once, but the brand checks above run on every
        // listing.
        if (shows.contains(show.mediaId))
            continue;
        shows << show.mediaId;
        const TStageMediaData detail(media(show.mediaId));
        EXPECT_EQ(detail.type, 8);
        EXPECT_EQ(detail.userId, show.userId);
        // Each show needs at least four looks; the first short show ends the test.
        ASSERT_GE(detail.suitListArray.size(), 4);
        EXPECT_EQ(show.smallCoverImage, detail.suitListArray.first()->picUrl) << "the cover is the first look";
        looks += detail.suitListArray;
    }

    // Every id gathered above must open without error.
    for (const qint64 id : themes)
        EXPECT_EQ(call("media.getMedia", {{"mediaId", id}})["result"].toInt(-1), 0) << "theme " << id;
    for (const qint64 id : brands)
        EXPECT_EQ(call("user.getUserInfo", {{"fuserId", id}})["result"].toInt(-1), 0) << "brand " << id;
    for (const qint64 id : goods)
        EXPECT_EQ(call("goods.getInfo", {{"goodsId", id}})["result"].toInt(-1), 0) << "goods " << id;
    for (const qint64 id : outfits)
        EXPECT_EQ(call("suit.getInfo", {{"suitId", id}})["result"].toInt(-1), 0) << "outfit " << id;
    EXPECT_FALSE(goods.isEmpty());
    EXPECT_FALSE(outfits.isEmpty());

    // A show's looks are its own: runway photos, not the feed's outfits.
    QSet<qint64> lookIds;
    // Each look must be a runway picture path, must have no row in the suits table, and must
    // accept a like.
    for (const auto& look : looks) {
        SCOPED_TRACE(look->suitId);
        lookIds << look->suitId;
        EXPECT_TRUE(QUrl(look->picUrl).path().startsWith("/img/r/")) << look->picUrl.toStdString();
        EXPECT_EQ(shop->store().value("SELECT COUNT(*) FROM suits WHERE id = ?", {look->suitId}).toInt(), 0);
        EXPECT_EQ(call("suit.collectSuit", {{"suitId", look->suitId}})["result"].toInt(-1), 0);
    }
    EXPECT_EQ(lookIds.size(), looks.size()) << "no look id twice";
    // The smallest outfit id is never also a look id.
    const qint64 anyOutfit = shop->store().value("SELECT MIN(id) FROM suits").toLongLong();
    EXPECT_FALSE(lookIds.contains(anyOutfit));
}

// A runway brand's fans are the one figure the shop holds for it, far more
// than the people of the shop who follow it: its page (the user record the
// app reads, as its brand page does), the people search and a follow's
// reply all give it, and a follow and an unfollow count in it, also after a
// restart.
TEST_F(ThemesRunwayTest, ABrandsFansAreOneFigureOnEveryPageAndEachFollowCountsInIt)
{
    // The brand's fans figure as stored in its user row.
    const auto held = [&](qint64 id) { return shop->store().value("SELECT fans FROM users WHERE id = ?", {id}).toInt(); };
    // Three readings: the brand's page signed in, the same page signed out, and its hit in the
    // people search. A size of 3 needs the search to find the brand exactly once.
    const auto fansShown = [&](qint64 brand, const QString& name) {
        QList<int> shown{QOVAUserData(data("user.getUserInfo", {{"fuserId", brand}})).fansCount,
                         QOVAUserData(data("user.getUserInfo", {{"fuserId", brand}}, false)).fansCount};
        for (const QVariantMap& person : entries(data("user.search", {{"prefixUsername", name}, {"page", 1}, {"pageSize", 20}})["list"]))
            if (person["userId"].toLongLong() == brand)
                shown << QOVAUserData(person).fansCount;
        EXPECT_EQ(shown.size(), 3) << "the search finds the brand";
        return shown;
    };
    // Two brand users, each with its fixed id and the name the search uses.
    for (const auto& [brand, name] : {std::pair<qint64, QString>{8801, "Maison Qiu"}, {8803, "Nordlys"}}) {
        SCOPED_TRACE(name.toStdString());
        const int fans = held(brand);
        const int followers = shop->store().value("SELECT COUNT(*) FROM likes WHERE kind = 'user' AND target = ?", {brand}).toInt();
        // The stored figure must exceed the brand's in-shop follow rows by more than 1000.
        ASSERT_GT(fans, followers + 1000) << "more fans than followers in the shop";
        EXPECT_EQ(fansShown(brand, name), QList<int>(3, fans));

        // The follow's reply and all three readings move by one, and the reopen keeps the new
        // figure. The unfollow then brings it back.
        EXPECT_EQ(data("social.follow", {{"targetUserId", brand}})["fansCount"].toInt(), fans + 1);
        EXPECT_EQ(fansShown(brand, name), QList<int>(3, fans + 1));
        open();
        EXPECT_EQ(fansShown(brand, name), QList<int>(3, fans + 1)) << "after a restart";
        EXPECT_EQ(data("social.unfollow", {{"targetUserId", brand}})["fansCount"].toInt(), fans);
        EXPECT_EQ(fansShown(brand, name), QList<int>(3, fans));
    }
}

TEST_F(ThemesRunwayTest, AThemeShowsFromItsDayOnAndTheStartUpCountsTheNewOnes)
{
    // The earliest theme dated after now, with shows (kind 8) left out.
    const qint64 next = shop->store().value("SELECT MIN(published) FROM themes WHERE kind != 8 AND published > ?", {now}).toLongLong();
    ASSERT_GT(next, now) << "themes are planned after the first start";
    // A theme with exactly that publish time.
    const qint64 coming = shop->store().value("SELECT id FROM themes WHERE published = ?", {next}).toLongLong();
    auto listedIds = [&] {
        QSet<qint64> ids;
        for (const QVariantMap& item : listedThemes())
            ids << item["mediaId"].toLongLong();
        return ids;
    };

    const int firstCount = data("user.init")["unreadThemeCount"].toInt();
    int lastWeek = 0;
    for (const QVariantMap& item : listedThemes())
        lastWeek += item["publishTime"].toLongLong() > now - 7 * 86400;
    EXPECT_EQ(firstCount, lastWeek) << "a first start counts the last week's themes the list shows";
    EXPECT_GT(firstCount, 0);
    EXPECT_FALSE(listedIds().contains(coming));
    // Before its day the theme is neither listed nor openable.
    EXPECT_NE(call("media.getMedia", {{"mediaId", coming}})["result"].toInt(0), 0) << "not open before its day";

    // Moving the clock alone makes the theme visible, with no reopen. The next start-up counts
    // exactly that one theme as unread.
    now = next;
    EXPECT_TRUE(listedIds().contains(coming));
    EXPECT_EQ(call("media.getMedia", {{"mediaId", coming}})["result"].toInt(-1), 0);
    EXPECT_EQ(data("user.init")["unreadThemeCount"].toInt(), 1) << "the one published since the last start";
}

TEST_F(ThemesRunwayTest, AShopMadeBeforeThemesExistedGetsThemOnItsNextStart)
{
    // The themes, the runway looks and the themes key in meta are all deleted within one store
    // write, so the reopen sees a store with none of them.
    shop->store().write([&] {
        shop->store().run("DELETE FROM themes");
        shop->store().run("DELETE FROM runway_looks");
        shop->store().run("DELETE FROM meta WHERE key = 'themes'");
        return true;
    });
    open();
    EXPECT_FALSE(listedThemes().isEmpty());
    EXPECT_FALSE(data("tstage.getHot").value("hotList").toMap().isEmpty());
    EXPECT_FALSE(data("tstage.getBrandList").value("list").toMap().isEmpty());
}

} // namespace
