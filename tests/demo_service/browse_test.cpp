// Browsing the demo shop: one catalogue that agrees with itself wherever it
// is read (the garment kind of every goods row, the goods behind each tag and
// category, the pictures of the how-to-dress cards, tomorrow's outfit per
// occasion, the activities' counts), the writes of this area kept across a
// reopened store (deleting one's outfit, the men's brand groups, liking the
// men's pick), and the refusals that change nothing.

#include "tools/demo_service/data_generator.h"
#include "tools/demo_service/shop.h"
#include "tools/demo_service/shop_words.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATagData.h"
#include "core/QOVAUserData.h"
#include "tests/support/demo_shop.h"
#include "tests/support/qt_printers.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Clock value every test starts from; options.now reads the fixture's `now`, which starts here and
// is never moved in this file, so each activity's start and end are compared against this same
// instant.
constexpr qint64 kStart = 1765512000; // 2025-12-12 12:00 in China
// Given to setBaseUrl after every open, reopens included, so the shop always answers with the same
// base address.
const QString kBase = QStringLiteral("http://127.0.0.1:9/");

// Each test gets a fresh temporary folder, a shop opened on it with seed 7 and a clock the test
// owns, and two auto-registered users, `me` and `other`, whose sessions are kept so later calls
// can act as either of them.
class BrowseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If no temporary folder could be made, setup stops here, before open would point the
        // store at an unusable path.
        ASSERT_TRUE(folder.isValid());
        open();
        // Registers `me` first, then `other`, writing each new id through the pointer;
        // registration is sent as user 0 because nobody is logged in yet.
        for (qint64* user : {&me, &other}) {
            const QJsonObject account =
                shop->answer("user.register", testsupport::demoFields("user.register", {{"isAutoRegister", 1}}, 0))->value("data").toObject();
            *user = account["userId"].toInteger();
            // Sessions are stored by user id, so call() can look up the right session for
            // whichever user it acts as.
            sessions.insert(*user, account["session"].toString());
        }
    }

    // The shop on the test's folder, opened (again).
    void open()
    {
        // Each open builds a new Shop object; after a reopen, only what the previous shop kept in
        // the folder is left, which is what the reopen checks rely on.
        shop = std::make_unique<demo::Shop>();
        demo::Shop::Options options;
        options.dataFolder = folder.path();
        options.seed = 7;
        // The lambda captures the fixture, so the shop reads `now` on every request, not once at
        // open; a test that moves `now` moves the shop's clock.
        options.now = [this] { return now; };
        QString error;
        // The error text the shop fills in is printed with the failure.
        ASSERT_TRUE(shop->open(options, &error)) << error.toStdString();
        shop->setBaseUrl(kBase);
    }

    // A userId of -1 means `me`; any other id is sent with sessions.value(id), which is an empty
    // string for 0 or an unregistered id, so passing 0 calls the shop as a logged-out user.
    QJsonObject call(const QString& method, const QVariantMap& own = {}, qint64 userId = -1)
    {
        if (userId == -1)
            userId = me;
        const std::optional<QJsonObject> reply = shop->answer(method, testsupport::demoFields(method, own, userId, sessions.value(userId)));
        // A method the shop does not model comes back as nullopt; the failure is recorded and an
        // empty object is returned, whose missing result the callers then treat as a failure too.
        EXPECT_TRUE(reply.has_value()) << method.toStdString() << " is not modelled";
        return reply.value_or(QJsonObject());
    }
    QVariantMap data(const QString& method, const QVariantMap& own = {}, qint64 userId = -1)
    {
        const QJsonObject reply = call(method, own, userId);
        // The default of -1 means a reply with no result field counts as a failure rather than as
        // 0; the whole reply is printed to show why.
        EXPECT_EQ(reply["result"].toInt(-1), 0) << method.toStdString() << ": " << QJsonDocument(reply).toJson().toStdString();
        return reply["data"].toObject().toVariantMap();
    }
    QString refusal(const QString& method, const QVariantMap& own = {}, qint64 userId = -1)
    {
        const QJsonObject reply = call(method, own, userId);
        // The default of 0 here means a reply lacking a result counts as a success and fails this
        // check; the returned text is msg.message, or empty if the reply has none.
        EXPECT_NE(reply["result"].toInt(0), 0) << method.toStdString() << " succeeded";
        return reply["msg"].toObject()["message"].toString();
    }
    // Shop lists arrive as maps keyed "0", "1", …; this reads keys in numeric order and stops at
    // the first missing index, so order follows the index and not the map's string order, where
    // "10" sorts before "2".
    template <typename Record>
    static QList<std::shared_ptr<Record>> listOf(const QVariantMap& list)
    {
        QList<std::shared_ptr<Record>> out;
        for (int i = 0; list.contains(QString::number(i)); ++i)
            out.append(std::make_shared<Record>(list.value(QString::number(i)).toMap()));
        return out;
    }

    // An outfit of the user's own, made of two goods, with a comment, a like
    // and an activity entry hanging on it (as publishing, commenting and
    // liking leave them).
    qint64 ownOutfit(qint64 owner)
    {
        // 900000 plus the owner's id keeps the outfits of `me` and `other` apart, because their
        // user ids differ.
        const qint64 id = 900000 + owner;
        demo::Store& store = shop->store();
        EXPECT_TRUE(store.write([&] {
            // The rows span every table a delete has to clear: the outfit, its goods at positions
            // 0 and 1, one tag, other's comment, other's like and an entry in activity 31; the
            // delete case later counts the last three.
            store.run("INSERT INTO suits (id, owner_id, content, category, created, collects, hot, picture) "
                      "VALUES (?, ?, '周末穿搭', '通勤', ?, 1, 0, 'tshirt-ffffff+jeans-9cc6e8')",
                      {id, owner, now});
            store.run("INSERT INTO suit_goods (suit_id, position, goods_id) VALUES (?, 0, ?), (?, 1, ?)",
                      {id, demo::kFirstGoodsId, id, demo::kFirstGoodsId + 12});
            store.run("INSERT INTO suit_tags (suit_id, tag) VALUES (?, '通勤')", {id});
            store.run("INSERT INTO suit_comments (suit_id, user_id, content, created) VALUES (?, ?, '好看', ?)", {id, other, now});
            store.run("INSERT INTO likes (user_id, kind, target, created) VALUES (?, 'suit', ?, ?)", {other, id, now});
            store.run("INSERT INTO activity_suits (activity_id, suit_id) VALUES (31, ?)", {id});
            return true;
        }));
        return id;
    }

    // Declared before `shop`, so it is destroyed after it: the shop is gone before the folder is
    // removed.
    QTemporaryDir folder;
    std::unique_ptr<demo::Shop> shop;
    qint64 me = 0, other = 0;
    QHash<qint64, QString> sessions;
    qint64 now = kStart;
};

// The garment key of a goods picture ("/img/g/<key>/...", "/img/g/<key>.check/...").
QString garmentOfPicture(const QString& picture)
{
    // Captures the run of lowercase letters after "/img/g/" up to the next '.' or '/'; for
    // example, "/img/g/wideleg.check/…" gives "wideleg". A picture that does not match gives an
    // empty string, and callers assert on a null garment.
    static const QRegularExpression address(QStringLiteral("/img/g/([a-z]+)[./]"));
    return address.match(picture).captured(1);
}

// Each goods row of the list is of the category, as its picture and name say.
void expectGoodsOfCategory(const QList<std::shared_ptr<QOVAGoodsData>>& goods, int categoryId, const std::string& where)
{
    // Three checks per row: the row's own category, the category of the garment its picture draws,
    // and that the name ends in that garment's name.
    for (const auto& item : goods) {
        const demo::Garment* garment = demo::garmentByKey(garmentOfPicture(item->picUrl));
        ASSERT_NE(garment, nullptr) << where << ": " << item->picUrl.toStdString();
        EXPECT_EQ(item->categoryId, categoryId) << where << ": " << item->name.toStdString();
        EXPECT_EQ(garment->categoryId, categoryId) << where << ": " << item->name.toStdString() << " drawn as " << garment->key;
        EXPECT_TRUE(item->name.endsWith(QString::fromUtf16(garment->name))) << item->name.toStdString();
    }
}

// Opens the first 40 generated outfits by id and checks that each goods row's category matches the
// garment its picture draws; for the eight keys listed, it also checks the category name the app
// shows.
TEST_F(BrowseTest, EveryGoodsRowCarriesItsOwnGarmentKindAsTheAppNamesIt)
{
    // The app names category 2 "裤子" and 3 "裙子": a dress is never 裤子.
    const QMap<QString, QString> kinds{{"dress", "裙子"}, {"skirt", "裙子"}, {"jeans", "裤子"}, {"wideleg", "裤子"},
                                       {"tshirt", "衣服"}, {"heels", "鞋子"}, {"handbag", "包包"}, {"scarf", "配饰"}};
    QSet<QString> seen;
    for (qint64 suitId = demo::kFirstSuitId; suitId < demo::kFirstSuitId + 40; ++suitId) {
        const QOVASuitData suit(data("suit.getInfo", {{"suitId", suitId}}));
        // Every outfit must hold at least two goods; with fewer, the test stops here.
        ASSERT_GE(suit.goodsArray.size(), 2) << suitId;
        for (const auto& goods : suit.goodsArray) {
            const QString key = garmentOfPicture(goods->picUrl);
            const demo::Garment* garment = demo::garmentByKey(key);
            ASSERT_NE(garment, nullptr) << goods->picUrl.toStdString();
            EXPECT_EQ(goods->categoryId, garment->categoryId) << goods->name.toStdString();
            // Keys outside `kinds` are still checked against their garment's category above; only
            // these eight are also checked against the app's naming.
            if (kinds.contains(key)) {
                EXPECT_EQ(CommonUtils::getCategoryNameByCategoryId(goods->categoryId), kinds[key]) << goods->name.toStdString();
                seen.insert(key);
            }
        }
    }
    // At least five of the eight listed garments must turn up across the 40 outfits, so the check
    // covers dresses, trousers and tops, not just one kind.
    EXPECT_GE(seen.size(), 5) << "the outfits hold dresses, trousers and tops";

    // Tomorrow's outfit: its goods rows too, and its card's text is the
    // occasion's own.
    QSet<QString> texts;
    // Occasions 1 to 6: each card must echo its own id, have text, report weather and temperature,
    // and dress its goods by their garments.
    for (int occasion = 1; occasion <= 6; ++occasion) {
        const QVariantMap reply = data("recommend.get", {{"categoryId", occasion}, {"location", QStringLiteral("上海市")}});
        const RecommendCategoryData category(reply["category"].toMap());
        EXPECT_EQ(category.categoryId, occasion);
        EXPECT_FALSE(category.content.isEmpty());
        texts.insert(category.content);
        EXPECT_GT(reply["weather"].toInt(), 0);
        EXPECT_FALSE(reply["temperature"].toString().isEmpty());
        for (const auto& goods : QOVASuitData(reply["suit"].toMap()).goodsArray)
            EXPECT_EQ(goods->categoryId, demo::garmentByKey(garmentOfPicture(goods->picUrl))->categoryId) << goods->name.toStdString();
    }
    EXPECT_EQ(texts.size(), 6) << "each occasion has its own text";
    // The list must hold six occasions in id order: entry 1 is compared with occasion 2, read here
    // without a location.
    const auto occasions = listOf<RecommendCategoryData>(data("recommend.getCategoryList")["list"].toMap());
    ASSERT_EQ(occasions.size(), 6);
    EXPECT_EQ(occasions[1]->content, RecommendCategoryData(data("recommend.get", {{"categoryId", 2}})["category"].toMap()).content);
}

TEST_F(BrowseTest, CategoryAndTagListsHoldGoodsOfTheirCategoryPicturedByThem)
{
    // Each category's first 50 goods must all be of that category and be drawn as such.
    for (const demo::Category& category : demo::categories()) {
        SCOPED_TRACE(QString::fromUtf16(category.name).toStdString());
        expectGoodsOfCategory(listOf<QOVAGoodsData>(data("goods.getListByCategory", {{"categoryId", category.id}, {"pageSize", 50}})["goodsList"].toMap()),
                              category.id, "category list");
    }
    const auto types = listOf<QOVATagTypeData>(data("tag.getList")["tags"].toMap());
    // Six tag types; tag ids must be unique across the fixed and flowing tags of every type.
    ASSERT_EQ(types.size(), 6);
    QSet<int> tagIds;
    for (const auto& type : types) {
        SCOPED_TRACE(type->typeName.toStdString());
        ASSERT_FALSE(type->fixTagsArray.isEmpty());
        for (const auto& tag : type->fixTagsArray + type->flowTagsArray) {
            EXPECT_FALSE(tagIds.contains(tag->tagId)) << tag->tagId;
            tagIds.insert(tag->tagId);
            // The tag's picture is one of its goods; every goods under it is of the type.
            const demo::Garment* pictured = demo::garmentByKey(garmentOfPicture(tag->tagPicUrl));
            // A tag picture that names no known garment stops this type's loop, because the checks
            // after it need the garment.
            ASSERT_NE(pictured, nullptr) << tag->tagName.toStdString() << ": " << tag->tagPicUrl.toStdString();
            EXPECT_EQ(pictured->categoryId, type->categoryId) << tag->tagName.toStdString() << " pictured by " << pictured->key;
            const auto goods = listOf<QOVAGoodsData>(data("goods.getListByTag", {{"tag", tag->tagName}, {"pageSize", 100}})["goodsList"].toMap());
            EXPECT_FALSE(goods.isEmpty()) << tag->tagName.toStdString();
            expectGoodsOfCategory(goods, type->categoryId, tag->tagName.toStdString());
        }
    }
    // 上衣's T恤 and 衬衫 show those garments.
    const auto tops = types.first();
    // The first type is expected to be 上衣, and its first two fixed tags are expected to be T恤 and
    // 衬衫, in that order.
    EXPECT_EQ(tops->typeName, QStringLiteral("上衣"));
    EXPECT_EQ(garmentOfPicture(tops->fixTagsArray[0]->tagPicUrl), "tshirt");
    EXPECT_EQ(garmentOfPicture(tops->fixTagsArray[1]->tagPicUrl), "shirt");

    // Liked goods by category: the counts are the filtered lists' lengths.
    for (const qint64 goodsId : {demo::kFirstGoodsId, demo::kFirstGoodsId + 9, demo::kFirstGoodsId + 10, demo::kFirstGoodsId + 39})
        data("goods.collect", {{"outerGoodsId", goodsId}});
    // Four goods were just collected: the first goods and those 9, 10 and 39 after it. The grouped
    // counts must add up to 4, and each must equal the length of its filtered list.
    const auto liked = listOf<QOVACollectCategoryData>(data("goods.getCollectCategoryList")["list"].toMap());
    int total = 0;
    for (const auto& category : liked) {
        const QVariantMap list = data("goods.getCollectList", {{"viewUserId", 0}, {"categoryName", category->name}, {"pageSize", 50}})["goodsList"].toMap();
        // This counts the entries on one page of 50, which can hold all four collected goods, so
        // it is the full filtered list.
        EXPECT_EQ(list.size(), category->count) << category->name.toStdString();
        total += category->count;
    }
    EXPECT_EQ(total, 4);
}

// Picture strings list garment keys each followed by '-', so a substring such as "wideleg-" shows
// that the garment is drawn.
TEST_F(BrowseTest, HowToDressCardsShowTheGarmentTheyName)
{
    // The legs' suggestions (type 3) name wide trousers: the card's figure
    // wears them with nothing drawn over them.
    const QVariantMap cards = data("suit.getTagListByCategory", {{"categoryId", 3}});
    bool found = false;
    for (const QVariant& card : cards) {
        const QVariantMap item = card.toMap();
        // Only the card whose first tag is 阔腿裤 is checked; `found` makes sure such a card exists.
        if (item["tags"].toMap().value("0").toString() != QStringLiteral("阔腿裤"))
            continue;
        found = true;
        const QString picture = item["image"].toString();
        EXPECT_TRUE(picture.contains("wideleg-")) << picture.toStdString();
        for (const char* outer : {"coat-", "jacket-", "cardigan-"})
            EXPECT_FALSE(picture.contains(QLatin1String(outer))) << picture.toStdString();
    }
    EXPECT_TRUE(found);
    // A card naming an outer layer shows it (type 2 advises a coat).
    bool coat = false;
    // `coat` is reassigned on each match, so if several cards name 大衣, the last one decides.
    for (const QVariant& card : data("suit.getTagListByCategory", {{"categoryId", 2}}))
        if (card.toMap()["tags"].toMap().value("0").toString() == QStringLiteral("大衣"))
            coat = card.toMap()["image"].toString().contains("coat-");
    EXPECT_TRUE(coat);
    // The hot tags and combinations name outfits that exist and wear them.
    const QVariantMap hot = data("tag.getHotSuitList");
    for (const auto& combination : listOf<QOVASuitTagCombination>(hot["combinationList"].toMap())) {
        ASSERT_EQ(combination->tagArray.size(), 2);
        // The two tag names, joined by a space, are sent as one tag query; it must list at least
        // one outfit.
        const QString both = combination->tagArray[0]->tagName + u' ' + combination->tagArray[1]->tagName;
        EXPECT_FALSE(data("suit.getListByTag", {{"tag", both}})["suits"].toMap().isEmpty()) << both.toStdString();
    }
    // Every suit tag must carry a key point.
    for (const auto& tag : listOf<QOVASuitTag>(data("tag.getSuitList")["list"].toMap()))
        EXPECT_FALSE(tag->keyPoint.isEmpty()) << tag->suitTagName->tagName.toStdString();
}

// The styles, occasions and figures the outfit pages offer as tiles and as
// one's own tags: each opens a full first page of outfits that carry it,
// also in a shop generated before they were given (whose people's own
// outfits keep their tags).
TEST_F(BrowseTest, EveryWordTheOutfitPagesBrowseByOpensOutfitsThatCarryIt)
{
    // The 23 words are checked on a freshly generated shop and again after a reopen has brought
    // the store up from version 10; each must fill page 1 with 20 outfits that carry it.
    const QStringList words{"日系", "欧美", "韩系", "森系", "清新", "轻熟", "学院", "休闲", "BF风", "复古风", "逛街", "上学",
                            "职场", "聚会", "出行", "约会", "显瘦", "显白", "显高", "遮粗腿", "遮PP", "遮肚腩", "遮粗臂"};
    // `me`'s own outfit, tagged only 通勤, must keep exactly that tag both times; group_concat gives
    // "通勤" only if it is the sole row.
    const qint64 mine = ownOutfit(me);
    auto expectFullPages = [&](const std::string& when) {
        for (const QString& word : words) {
            // A full page of 20 means at least 20 outfits carry the word; each one is then opened
            // to confirm that its own tags include it.
            const auto suits = listOf<QOVASuitData>(data("suit.getListByTag", {{"tag", word}, {"page", 1}, {"pageSize", 20}})["suits"].toMap());
            EXPECT_EQ(suits.size(), 20) << when << ": " << word.toStdString();
            for (const auto& suit : suits)
                EXPECT_TRUE(QOVASuitData(data("suit.getInfo", {{"suitId", suit->suitId}})).tagsArray.contains(word))
                    << when << ": " << word.toStdString() << " on " << suit->suitId;
        }
        EXPECT_EQ(shop->store().value("SELECT group_concat(tag) FROM suit_tags WHERE suit_id = ?", {mine}).toString(),
                  QStringLiteral("通勤"))
            << when;
    };
    expectFullPages("generated");

    // Back to a shop of the version before, its outfits without the words.
    demo::Store& store = shop->store();
    // Removes every outfit's rows for 20 of the 23 words, keeping 日系, 韩系 and 约会, and sets the
    // schema version to 10; the next open must give the words back.
    ASSERT_TRUE(store.write([&] {
        for (const QString& word : words)
            if (word != QStringLiteral("日系") && word != QStringLiteral("韩系") && word != QStringLiteral("约会"))
                store.run("DELETE FROM suit_tags WHERE tag = ?", {word});
        store.run("UPDATE schema_version SET version = 10");
        return true;
    }));
    // Before reopening, 聚会 lists nothing, so the full pages after the reopen come from the open
    // and not from rows left behind.
    EXPECT_TRUE(data("suit.getListByTag", {{"tag", QStringLiteral("聚会")}})["suits"].toMap().isEmpty());
    open();
    expectFullPages("migrated");
}

// Reads the same activities through three methods; shown and running must have the same count, and
// each activity's paged entries must match its counts.
TEST_F(BrowseTest, ActivitiesCountTheirEntriesAndEveryIdNamedOpens)
{
    const auto all = listOf<QOVAActivityData>(data("beautysuit.getActivityList", {{"pageSize", 50}})["list"].toMap());
    const auto running = listOf<QOVAActivityData>(data("beautysuit.getOpenActivities")["list"].toMap());
    const auto shown = listOf<QOVAActivityData>(data("beautysuit.show")["activities"].toMap());
    ASSERT_GE(all.size(), 3);
    ASSERT_FALSE(running.isEmpty());
    EXPECT_EQ(shown.size(), running.size());
    int entered = 0;
    for (const auto& activity : all) {
        SCOPED_TRACE(activity->name.toStdString());
        EXPECT_LE(activity->startTime, kStart);
        // An activity counts as open exactly when it ends after kStart, the clock's fixed value.
        EXPECT_EQ(activity->isOpen, activity->endTime > kStart);
        QSet<qint64> suits, owners;
        // Reads up to 19 pages of 20, stopping at the first empty page, so an activity can have at
        // most 380 entries counted.
        for (int page = 1; page < 20; ++page) {
            const QVariantMap reply = data("beautysuit.getActivityInfo", {{"activityId", activity->activityId}, {"page", page}, {"pageSize", 20}});
            if (page == 1)
                EXPECT_EQ(QOVAActivityData(reply["activity"].toMap()).suitCount, activity->suitCount);
            const auto list = listOf<QOVASuitData>(reply["suits"].toMap());
            if (list.isEmpty())
                break;
            for (const auto& suit : list) {
                suits.insert(suit->suitId);
                owners.insert(suit->userId);
                // call() is used instead of data() so a missing outfit is reported with its id
                // rather than the whole reply.
                EXPECT_EQ(call("suit.getInfo", {{"suitId", suit->suitId}})["result"].toInt(-1), 0) << suit->suitId;
            }
        }
        // Distinct outfit ids must equal suitCount, and distinct owners must equal joinUserCount.
        EXPECT_EQ(suits.size(), activity->suitCount);
        EXPECT_EQ(owners.size(), activity->joinUserCount);
        entered += activity->suitCount;
    }
    EXPECT_GT(entered, 0);

    // Brands and their groups: every brand opens as a person of the shop.
    const auto groups = listOf<QOVABrandGroupData>(data("male.getGroupList")["brandList"].toMap());
    ASSERT_GE(groups.size(), 3);
    for (const auto& group : groups) {
        EXPECT_FALSE(group->image1.isEmpty()) << group->groupName.toStdString();
        const auto brands = listOf<QOVAUserData>(data("male.searchBrand", {{"groupId", group->groupId}, {"pageSize", 50}})["users"].toMap());
        ASSERT_FALSE(brands.isEmpty()) << group->groupName.toStdString();
        for (const auto& brand : brands)
            EXPECT_EQ(data("user.getUserInfo", {{"fuserId", brand->userId}})["userId"].toLongLong(), brand->userId);
    }
    // Searching by the second group's name must find exactly one category.
    const QVariantMap found = data("male.searchBrand", {{"key", groups[1]->groupName}});
    ASSERT_EQ(listOf<QOVABrandGroupData>(found["categories"].toMap()).size(), 1);

    // A goods link names the shop's goods, or nothing found.
    const QVariantMap linked = data("goods.parseTaobaoGoods", {{"taobaoLinkOrID", QStringLiteral("https://item.example.test/item.htm?id=%1").arg(demo::kFirstGoodsId + 5)}});
    // A link whose id is the sixth goods gives status 1 and that goods; an id outside the
    // catalogue gives status 2.
    EXPECT_EQ(linked["status"].toInt(), 1);
    EXPECT_EQ(QOVAGoodsData(linked["goods"].toMap()).goodsId, demo::kFirstGoodsId + 5);
    EXPECT_EQ(data("goods.parseTaobaoGoods", {{"taobaoLinkOrID", "https://item.example.test/item.htm?id=12"}})["status"].toInt(), 2);

    // The hot categories name outfit styles that list outfits.
    for (const QVariant& category : data("category.getHot")["hotCategoryList"].toMap()) {
        const QString name = category.toMap()["name"].toString();
        // Each hot category's name must list at least one outfit through suit.getListByCategory.
        EXPECT_FALSE(data("suit.getListByCategory", {{"category", name}})["suits"].toMap().isEmpty()) << name.toStdString();
    }
}

TEST_F(BrowseTest, WritesAreShownByTheirReadsAlsoAfterReopening)
{
    const qint64 mine = ownOutfit(me);
    // The pick is read once, before any write, so the like case and its check after the reopen
    // both use the same outfit.
    const qint64 pick = data("male.getRecommendSuit")["suitId"].toLongLong();
    struct Case {
        const char* name;
        std::function<void()> write;
        std::function<void()> shows;
    };
    // Cases run in order, and later ones depend on earlier ones: the men's-area case expects
    // group_ids "2,4", which the brand-group case wrote before it.
    const Case cases[] = {
        {"an own outfit deleted is gone from every read",
         [&] { EXPECT_EQ(data("suit.delete", {{"suitIds[]", mine}})["deleted"].toInt(), 1); },
         [&] {
             // The deleted outfit is refused with the not-found message, the same one used for an
             // id that never existed.
             EXPECT_EQ(refusal("suit.getInfo", {{"suitId", mine}}), QStringLiteral("搭配不存在"));
             EXPECT_FALSE(data("suit.getAllSuitIds")["suitIds"].toMap().values().contains(QVariant(mine)));
             for (const QVariant& suit : data("suit.getList", {{"page", 1}})["suitList"].toMap())
                 EXPECT_NE(suit.toMap()["suitId"].toLongLong(), mine);
             // The like, comment and activity entry that ownOutfit added must go with the outfit.
             EXPECT_EQ(shop->store().value("SELECT COUNT(*) FROM likes WHERE kind = 'suit' AND target = ?", {mine}).toInt(), 0);
             EXPECT_EQ(shop->store().value("SELECT COUNT(*) FROM suit_comments WHERE suit_id = ?", {mine}).toInt(), 0);
             EXPECT_EQ(shop->store().value("SELECT COUNT(*) FROM activity_suits WHERE suit_id = ?", {mine}).toInt(), 0);
         }},
        {"the chosen brand groups are marked",
         [&] { data("male.setGroup", {{"groupIds[0]", 2}, {"groupIds[1]", 4}, {"isLikeStar", 1}}); },
         [&] {
             QList<int> selected;
             for (const auto& group : listOf<QOVABrandGroupData>(data("male.getGroupList")["brandList"].toMap()))
                 if (group->isSelected)
                     selected << group->groupId;
             // Selected groups are collected in list order, so the list must show 2 before 4.
             EXPECT_EQ(selected, (QList<int>{2, 4}));
             // Choices belong to each user: `other` chose nothing, so its first group is not
             // selected.
             EXPECT_TRUE(listOf<QOVABrandGroupData>(data("male.getGroupList", {}, other)["brandList"].toMap()).first()->isSelected == false);
         }},
        {"the men's area once read stays read, its choice kept",
         [&] { EXPECT_FALSE(data("male.setRead", {{"isRead", 1}})["hotCategoryList"].toMap().isEmpty()); },
         [&] {
             // Setting the area as read must leave the groups chosen in the previous case stored
             // as "2,4".
             EXPECT_EQ(shop->store().value("SELECT gender_read FROM brand_group_choices WHERE user_id = ?", {me}).toInt(), 1);
             EXPECT_EQ(shop->store().value("SELECT group_ids FROM brand_group_choices WHERE user_id = ?", {me}).toString(), "2,4");
         }},
        {"the men's pick liked lists its liker",
         [&] { EXPECT_GT(data("male.collectRecommendSuit", {{"suitId", pick}})["collectCount"].toInt(), 0); },
         [&] {
             EXPECT_TRUE(QOVASuitData(data("suit.getInfo", {{"suitId", pick}})).isCollected);
             bool listed = false;
             // Reads up to 49 pages of likers, stopping at an empty page or once `me` is found.
             for (int page = 1; page < 50 && !listed; ++page) {
                 const auto likers = listOf<QOVAFansData>(data("suit.getCollectUserList", {{"suitId", pick}, {"page", page}})["collectList"].toMap());
                 if (likers.isEmpty())
                     break;
                 for (const auto& liker : likers)
                     listed |= liker->userId == me;
             }
             EXPECT_TRUE(listed);
         }},
    };
    // SCOPED_TRACE adds the case name to any failure inside write or shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        c.shows();
    }
    // Reopened on the same folder at the same clock value; every check must then hold from what
    // the store kept.
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", reopened");
        c.shows();
    }
}

// Each refused delete or read must leave the store as it was: the outfit count, `other`'s outfit
// and the brand choices are checked afterwards.
TEST_F(BrowseTest, RefusalsChangeNothing)
{
    const qint64 others = ownOutfit(other);
    const int suitsBefore = shop->store().value("SELECT COUNT(*) FROM suits").toInt();
    // Deleting `other`'s outfit, an id that does not exist, nothing at all, and anything while
    // logged out (user 0, no session) are each refused with their own message.
    EXPECT_EQ(refusal("suit.delete", {{"suitIds[]", others}}), QStringLiteral("只能删除自己发布的搭配"));
    EXPECT_EQ(refusal("suit.delete", {{"suitIds[]", 123}}), QStringLiteral("搭配不存在"));
    EXPECT_FALSE(refusal("suit.delete", {}).isEmpty());
    EXPECT_EQ(refusal("suit.delete", {{"suitIds[]", others}}, 0), QStringLiteral("请先登录"));
    EXPECT_EQ(shop->store().value("SELECT COUNT(*) FROM suits").toInt(), suitsBefore);
    EXPECT_EQ(data("suit.getInfo", {{"suitId", others}})["suitId"].toLongLong(), others);

    // Group 99 is refused, and no choice row is written for any user.
    EXPECT_FALSE(refusal("male.setGroup", {{"groupIds[0]", 99}}).isEmpty());
    EXPECT_EQ(shop->store().value("SELECT COUNT(*) FROM brand_group_choices").toInt(), 0);
    // Activity 5 and outfit 5 are treated as ones that do not exist.
    EXPECT_EQ(refusal("beautysuit.getActivityInfo", {{"activityId", 5}}), QStringLiteral("活动不存在"));
    EXPECT_EQ(refusal("suit.getCollectUserList", {{"suitId", 5}}), QStringLiteral("搭配不存在"));
    // Logged out, the id list comes back empty rather than refused.
    EXPECT_TRUE(data("suit.getAllSuitIds", {}, 0)["suitIds"].toMap().isEmpty());
}

} // namespace
