// The demo shop's goods are what they say they are, every one of them: the
// size table measures what the garment's kind is measured by, the picture
// draws the shape the name says (a 细跟 shoe is a heeled one), and the
// searches find a word within names, outfit texts and tags. A database made
// before, with names its pictures contradict, is renamed at start, keeping
// what people wrote.

#include "tools/demo_service/data_generator.h"
#include "tools/demo_service/shop.h"
#include "tools/demo_service/shop_words.h"

#include "tests/support/demo_shop.h"
#include "tests/support/qt_printers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kStart = 1765512000; // 2025-12-12 12:00 in China
const QString kBase = QStringLiteral("http://127.0.0.1:9/");

class GoodsDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        open();
    }

    // The shop on the test's folder (a test that reopens it) or in memory.
    void open(bool kept = false)
    {
        shop = std::make_unique<demo::Shop>();
        demo::Shop::Options options;
        if (kept)
            options.dataFolder = folder.path();
        options.seed = 7;
        options.now = [] { return kStart; };
        QString error;
        ASSERT_TRUE(shop->open(options, &error)) << error.toStdString();
        shop->setBaseUrl(kBase);
    }

    QJsonObject data(const QString& method, const QVariantMap& own = {})
    {
        const std::optional<QJsonObject> reply = shop->answer(method, testsupport::demoFields(method, own, 0));
        EXPECT_TRUE(reply.has_value()) << method.toStdString();
        EXPECT_EQ(reply.value_or(QJsonObject())["result"].toInt(-1), 0) << method.toStdString();
        return reply.value_or(QJsonObject())["data"].toObject();
    }

    QStringList column(const QString& sql, const QVariantList& values = {})
    {
        QStringList out;
        for (QSqlQuery rows = shop->store().run(sql, values); rows.next();)
            out << rows.value(0).toString();
        return out;
    }

    // The ids a search answers, page after page until one comes back empty.
    QSet<qint64> found(const QString& method, const QString& list, const QString& keyword, const char* idKey)
    {
        QSet<qint64> ids;
        for (int page = 1; page < 20; ++page) {
            const QJsonObject rows = data(method, {{"keyword", keyword}, {"page", page}, {"pageSize", 100}})[list].toObject();
            if (rows.isEmpty())
                break;
            for (const QJsonValue& row : rows)
                ids.insert(row.toObject()[QLatin1String(idKey)].toInteger());
        }
        return ids;
    }

    // The records whose text, or one of whose tags, holds every word
    // (letters in either case), read row by row.
    QSet<qint64> holding(const QString& records, const QString& tags, const QStringList& words)
    {
        QSet<qint64> out;
        for (QSqlQuery rows = shop->store().run(records); rows.next();) {
            const qint64 id = rows.value(0).toLongLong();
            const QString text = rows.value(1).toString();
            const QStringList own = column(tags, {id});
            bool all = true;
            for (const QString& word : words) {
                bool in = text.contains(word, Qt::CaseInsensitive);
                for (const QString& tag : own)
                    in = in || tag.contains(word, Qt::CaseInsensitive);
                all = all && in;
            }
            if (all)
                out.insert(id);
        }
        return out;
    }

    QTemporaryDir folder;
    std::unique_ptr<demo::Shop> shop;
};

// The garment key a goods picture is drawn from ("/img/g/<key>/<hex>/<id>-<n>.jpg").
QString drawnKey(const QString& picture)
{
    static const QRegularExpression address(QStringLiteral("/img/g/([a-z]+)/[0-9a-f]{6}/\\d+-\\d\\.jpg$"));
    return address.match(picture).captured(1);
}

// The rows of a goods' size table, from its card's address.
QList<QStringList> sizeTableOf(const QJsonObject& extra)
{
    const QString image = extra["teletext"].toObject()["1"].toObject()["images"].toObject()["0"].toObject()["image"].toString();
    const QString text = QUrl::fromPercentEncoding(QUrl(image).path(QUrl::FullyEncoded).section(u'/', 4, 4).toUtf8());
    QList<QStringList> rows;
    for (const QString& row : text.split(u'|'))
        rows << row.split(u',');
    return rows;
}

TEST_F(GoodsDataTest, EveryGoodsIsMeasuredAndDrawnAsTheKindItsNameSays)
{
    // What a goods' size table is headed with, by the kind its name ends
    // in: each heading it must have, and headings of other kinds it must not.
    struct Kind {
        const char* ending;
        QStringList needs;
    };
    const QList<Kind> kinds{
        {"T恤", {"胸围", "衣长"}},   {"衬衫", {"胸围", "衣长", "袖长"}}, {"雪纺衫", {"胸围", "衣长"}}, {"针织衫", {"胸围", "衣长"}},
        {"毛衣", {"胸围", "衣长"}},  {"开衫", {"胸围", "衣长"}},         {"大衣", {"胸围", "衣长"}},   {"外套", {"胸围", "衣长"}},
        {"卫衣", {"胸围", "衣长"}},  {"连衣裙", {"胸围", "腰围", "裙长"}}, {"半身裙", {"腰围", "臀围", "裙长"}},
        {"长裤", {"腰围", "臀围", "裤长"}}, {"牛仔裤", {"腰围", "臀围", "裤长"}}, {"短裤", {"腰围", "裤长"}},
        {"阔腿裤", {"腰围", "臀围", "裤长"}}, {"高跟鞋", {"脚长", "跟高"}}, {"运动鞋", {"脚长"}}, {"靴子", {"脚长", "筒高"}},
        {"单鞋", {"脚长"}},          {"凉鞋", {"脚长"}},                 {"包", {"长度", "宽度", "高度"}}, {"帽子", {"头围"}},
        {"围巾", {"长度", "宽度"}},  {"项链", {"链长"}},                 {"耳环", {"长度"}},           {"墨镜", {"镜片宽"}},
        {"腰带", {"长度", "宽度"}}};
    const QStringList otherKinds{"胸围", "衣长", "腰围", "裤长", "裙长", "脚长"};

    // Words of a name that say a shape, and the drawings that show it: a
    // name with the word is drawn as one of them (细跟 only as the heeled
    // pump, 平底 only as the flat).
    const QList<std::pair<const char*, QStringList>> shapes{
        {"细跟", {"heels"}},
        {"平底", {"flats"}},
        {"高跟", {"heels"}},
        {"厚底", {"sneakers", "boots", "sandals"}},
        {"一字带", {"sandals"}},
        {"尖头", {"heels", "boots", "flats"}},
        {"网面", {"sneakers"}},
        {"九分", {"trousers", "jeans", "wideleg"}},
        {"烟管", {"jeans"}},
        {"微喇", {}},
        {"包臀", {}},
        {"泡泡袖", {"blouse"}},
        {"V领", {"knit", "cardigan"}},
        {"翻领", {"shirt", "coat"}},
        {"链条", {"shoulderbag"}},
        {"草编", {"hat"}},
        {"羊绒", {"scarf"}},
        {"珍珠", {"necklace", "earrings"}},
        {"西装", {"trousers", "shorts", "wideleg"}},
    };

    const QStringList ids = column(QStringLiteral("SELECT id FROM goods ORDER BY id"));
    ASSERT_EQ(ids.size(), demo::kGoodsCount);
    QSet<QString> keysSeen;
    for (const QString& id : ids) {
        const QJsonObject goods = data("goods.getInfo", {{"goodsId", id}});
        const QString name = goods["name"].toString();
        SCOPED_TRACE(name.toStdString() + " " + id.toStdString());

        // Drawn as the garment its name ends in, and as every shape it names.
        const QString key = drawnKey(goods["image"].toString());
        const demo::Garment* garment = demo::garmentByKey(key);
        ASSERT_NE(garment, nullptr) << goods["image"].toString().toStdString();
        keysSeen.insert(key);
        EXPECT_TRUE(name.endsWith(QString::fromUtf16(garment->name))) << "drawn as " << key.toStdString();
        for (const auto& [word, drawings] : shapes)
            if (name.contains(QString::fromUtf8(word)))
                EXPECT_TRUE(drawings.contains(key)) << "says " << word << ", drawn as " << key.toStdString();

        // Measured as its kind, over the sizes it is sold in.
        const QList<QStringList> table = sizeTableOf(data("goods.getExtra", {{"goodsId", id}}));
        ASSERT_GE(table.size(), 2);
        const QStringList headings = table.first();
        EXPECT_EQ(headings.value(0), QStringLiteral("尺码"));
        const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const Kind& k) { return name.endsWith(QString::fromUtf8(k.ending)); });
        ASSERT_NE(kind, kinds.end());
        for (const QString& heading : kind->needs)
            EXPECT_TRUE(headings.contains(heading)) << "headed " << headings.join(u',').toStdString();
        for (const QString& heading : otherKinds)
            if (!kind->needs.contains(heading))
                EXPECT_FALSE(headings.contains(heading)) << "headed " << headings.join(u',').toStdString();
        QStringList sizes;
        for (const QStringList& row : table.mid(1)) {
            sizes << row.first();
            EXPECT_EQ(row.size(), headings.size()) << row.join(u',').toStdString();
            for (const QString& cell : row.mid(1)) {
                bool number = false;
                EXPECT_GT(cell.toDouble(&number), 0) << row.join(u',').toStdString();
                EXPECT_TRUE(number) << cell.toStdString();
            }
        }
        EXPECT_EQ(sizes, column(QStringLiteral("SELECT size FROM skus WHERE goods_id = ? GROUP BY size ORDER BY MIN(id)"), {id}))
            << "the sizes it is sold in";
        // A sized kind grows with its size.
        if (table.size() > 2)
            EXPECT_LT(table[1][1].toDouble(), table.last()[1].toDouble()) << headings.join(u',').toStdString();
    }
    EXPECT_EQ(keysSeen.size(), qsizetype(demo::garments().size())) << "every garment is among the goods";
}

TEST_F(GoodsDataTest, SearchesFindAWordWithinNamesTextsAndTags)
{
    const QString goodsRows = QStringLiteral("SELECT id, name FROM goods");
    const QString goodsTags = QStringLiteral("SELECT tag FROM goods_tags WHERE goods_id = ?");
    const QString suitRows = QStringLiteral("SELECT id, content FROM suits");
    const QString suitTags = QStringLiteral("SELECT tag FROM suit_tags WHERE suit_id = ?");

    // 裙 under the outfits: every outfit wearing a 连衣裙 or 半身裙 (tags
    // that hold the word; no outfit's text does).
    const QSet<qint64> skirts = found("suit.search", "suits", QStringLiteral("裙"), "suitId");
    EXPECT_EQ(skirts, holding(suitRows, suitTags, {QStringLiteral("裙")}));
    EXPECT_GE(skirts.size(), 100);

    struct Case {
        const char* method;
        const char* keyword;
        int atLeast; // results at least
    };
    for (const Case& c : std::initializer_list<Case>{{"goods.search", "裙", 20},
                                                     {"goods.search", "t恤", 10},   // letters in either case
                                                     {"goods.search", "真皮 单鞋", 1}, // every word
                                                     {"goods.search", "小白", 10},   // within the tag 小白鞋
                                                     {"goods.search", "100%", 0},
                                                     {"suit.search", "连衣", 50},
                                                     {"suit.search", "通勤 裙", 5},
                                                     {"suit.search", "显", 80},     // 显瘦, 显白, 显高
                                                     {"suit.search", "_", 0}}) {
        SCOPED_TRACE(std::string(c.method) + " " + c.keyword);
        const QStringList words = QString::fromUtf8(c.keyword).split(u' ');
        const bool goods = QLatin1String(c.method) == QLatin1String("goods.search");
        const QSet<qint64> answered = goods ? found(c.method, "goodsList", QString::fromUtf8(c.keyword), "outerGoodsId")
                                            : found(c.method, "suits", QString::fromUtf8(c.keyword), "suitId");
        EXPECT_EQ(answered, goods ? holding(goodsRows, goodsTags, words) : holding(suitRows, suitTags, words));
        EXPECT_GE(answered.size(), c.atLeast);
        if (c.atLeast == 0)
            EXPECT_TRUE(answered.isEmpty());
    }
}

// A database made before: a flat shoe named 细跟 (its picture is drawn
// flat) with an order and a review on it, boots tagged 单鞋, a goods someone
// named otherwise.
TEST_F(GoodsDataTest, ADatabaseMadeBeforeIsRenamedAsItsPicturesAreDrawnKeepingWhatPeopleWrote)
{
    open(true);
    const demo::Garment* flats = demo::garmentByKey(QStringLiteral("flats"));
    ASSERT_NE(flats, nullptr);
    const QStringList flat = column(QStringLiteral("SELECT id FROM goods WHERE garment = 'flats' ORDER BY id LIMIT 2"));
    ASSERT_EQ(flat.size(), 2);
    const qint64 old = flat[0].toLongLong(), named = flat[1].toLongLong();
    const qint64 boots = column(QStringLiteral("SELECT id FROM goods WHERE garment = 'boots' LIMIT 1")).value(0).toLongLong();
    QSqlQuery row = shop->store().run(QStringLiteral("SELECT colour, material, cut FROM goods WHERE id = ?"), {old});
    ASSERT_TRUE(row.next());
    const QString colour = row.value(0).toString(), material = row.value(1).toString(), cut = row.value(2).toString();
    const QString oldName = demo::goodsName(*flats, colour, QStringLiteral("细跟"), material);
    demo::Store& store = shop->store();
    ASSERT_TRUE(store.write([&] {
        store.run(QStringLiteral("UPDATE goods SET cut = '细跟', name = ?, description = ? WHERE id = ?"),
                  {oldName, demo::goodsDescription(material, QStringLiteral("细跟")), old});
        store.run(QStringLiteral("DELETE FROM goods_tags WHERE goods_id = ? AND tag = ?"), {old, cut});
        store.run(QStringLiteral("INSERT INTO goods_tags (goods_id, tag) VALUES (?, '细跟')"), {old});
        store.run(QStringLiteral("UPDATE goods SET cut = '细跟', name = '店主自己起的名字' WHERE id = ?"), {named});
        store.run(QStringLiteral("INSERT INTO goods_tags (goods_id, tag) VALUES (?, '单鞋')"), {boots});
        store.run(QStringLiteral("INSERT INTO orders (id, user_id, status, price, postage, benefit, payment_type, address, created) "
                                 "VALUES ('B1', 301, 2, 100, 0, 0, 8, '{}', ?)"),
                  {kStart});
        store.run(QStringLiteral("INSERT INTO order_lines (order_id, position, shop_id, goods_id, sku_id, name, colour, size, price, "
                                 "original_price, count) VALUES ('B1', 0, 101, ?, ?, ?, ?, '36', 100, 100, 1)"),
                  {old, old * 100, oldName, colour});
        store.run(QStringLiteral("INSERT INTO reviews (id, goods_id, user_id, content, created, colour, size, pictures, vote) "
                                 "VALUES (99999, ?, 301, '鞋跟很稳', ?, ?, '36', 0, 1)"),
                  {old, kStart, colour});
        return true;
    })) << store.lastError().toStdString();

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        open(true);
        const QString fitted = demo::cutFor(*flats, QStringLiteral("细跟"));
        EXPECT_NE(fitted, QStringLiteral("细跟"));
        const QJsonObject goods = data("goods.getInfo", {{"goodsId", old}});
        EXPECT_EQ(goods["name"].toString(), demo::goodsName(*flats, colour, fitted, material));
        EXPECT_EQ(drawnKey(goods["image"].toString()), QStringLiteral("flats"));
        EXPECT_EQ(column(QStringLiteral("SELECT cut || '/' || description FROM goods WHERE id = ?"), {old}),
                  QStringList{fitted + u'/' + demo::goodsDescription(material, fitted)});
        const QStringList tags = column(QStringLiteral("SELECT tag FROM goods_tags WHERE goods_id = ?"), {old});
        EXPECT_TRUE(tags.contains(fitted)) << tags.join(u',').toStdString();
        EXPECT_FALSE(tags.contains(QStringLiteral("细跟"))) << tags.join(u',').toStdString();
        EXPECT_EQ(column(QStringLiteral("SELECT name FROM goods WHERE id = ?"), {named}), QStringList{QStringLiteral("店主自己起的名字")});
        EXPECT_FALSE(column(QStringLiteral("SELECT tag FROM goods_tags WHERE goods_id = ?"), {boots}).contains(QStringLiteral("单鞋")))
            << "boots are not found under 单鞋";
        EXPECT_EQ(column(QStringLiteral("SELECT name FROM order_lines WHERE order_id = 'B1'")), QStringList{oldName})
            << "an order keeps the name it was bought under";
        EXPECT_EQ(column(QStringLiteral("SELECT content FROM reviews WHERE id = 99999")), QStringList{QStringLiteral("鞋跟很稳")});
    }
}

} // namespace
