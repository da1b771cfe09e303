// The demo shop's goods are what they say they are, every one of them: the
// size table measures what the garment's kind is measured by, the picture
// draws the shape and the look the name says (a 细跟 shoe is a heeled one, a
// 格纹 skirt has its check, a 方头 shoe a square toe), the attribute rows
// and the description are those of its kind (版型 only a cut; earrings have
// no fabric and no size advice), and the searches find a word within names,
// outfit texts and tags. A database made before, with names its pictures
// contradict or the one description every goods once had, is put right at
// start, keeping ids, prices and what people wrote.

#include "tools/demo_service/data_generator.h"
#include "tools/demo_service/garment_look.h"
#include "tools/demo_service/shop.h"
#include "tools/demo_service/shop_words.h"

#include "tests/support/demo_shop.h"
#include "tests/support/qt_printers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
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

// The garment key a goods picture is drawn from with its look
// ("/img/g/<key>[.<look>...]/<hex>/<id>-<n>.jpg").
QString lookedKey(const QString& picture)
{
    static const QRegularExpression address(QStringLiteral("/img/g/([a-z]+(?:\\.[a-z]+)*)/[0-9a-f]{6}/\\d+-\\d\\.jpg$"));
    return address.match(picture).captured(1);
}

// The garment alone ("skirt" of "skirt.check").
QString drawnKey(const QString& picture)
{
    return demo::garmentLook(lookedKey(picture)).kind;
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
        ASSERT_FALSE(key.isEmpty()) << goods["image"].toString().toStdString();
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

// A goods' attribute rows as its page lists them ("properties": "0", "1", ...).
QList<std::pair<QString, QString>> propertiesOf(const QJsonObject& extra)
{
    const QJsonObject rows = extra["properties"].toObject();
    QList<std::pair<QString, QString>> out;
    for (int i = 0; rows.contains(QString::number(i)); ++i) {
        const QJsonObject row = rows[QString::number(i)].toObject();
        out.append({row["propertyName"].toString(), row["value"].toString()});
    }
    return out;
}

QString rowValue(const QList<std::pair<QString, QString>>& rows, const char* name)
{
    for (const auto& [key, value] : rows)
        if (key == QString::fromUtf8(name))
            return value;
    return {};
}

QStringList rowNames(const QList<std::pair<QString, QString>>& rows)
{
    QStringList names;
    for (const auto& row : rows)
        names << row.first;
    return names;
}

// Every goods of a new shop, against its name: the drawing shows each look
// word the name has and none it has not, 版型 holds only a cut, and what is
// not bought by size (bags, jewellery, sunglasses...) has no fabric, no cut
// and no size advice but its material and its size.
TEST_F(GoodsDataTest, EveryGoodsIsDrawnListedAndDescribedAsWhatItsNameSays)
{
    using Look = demo::GarmentLook;
    const QList<std::pair<const char*, bool (*)(const Look&)>> drawnWords{
        {"格纹", [](const Look& l) { return l.pattern == Look::Pattern::Check; }},
        {"碎花", [](const Look& l) { return l.pattern == Look::Pattern::Floral; }},
        {"百褶", [](const Look& l) { return l.pleats; }},
        {"尖头", [](const Look& l) { return l.toe == Look::Toe::Pointed; }},
        {"方头", [](const Look& l) { return l.toe == Look::Toe::Square; }},
        {"厚底", [](const Look& l) { return l.platform; }},
        {"链条", [](const Look& l) { return l.chain; }},
    };
    const QStringList cuts = demo::words(u"宽松|修身|短款|落肩|收腰|百褶|A字|包臀|直筒|烟管|微喇");
    QMap<QString, int> wordsDrawn;
    int oneSize = 0;
    for (const QString& id : column(QStringLiteral("SELECT id FROM goods ORDER BY id"))) {
        const QJsonObject goods = data("goods.getInfo", {{"goodsId", id}});
        const QString name = goods["name"].toString(), description = goods["description"].toString();
        SCOPED_TRACE(name.toStdString() + " " + id.toStdString());
        const Look look = demo::garmentLook(lookedKey(goods["image"].toString()));
        const demo::Garment* garment = demo::garmentByKey(look.kind);
        ASSERT_NE(garment, nullptr) << goods["image"].toString().toStdString();
        for (const auto& [word, shows] : drawnWords) {
            EXPECT_EQ(name.contains(QString::fromUtf8(word)), shows(look)) << word << " in the name and the drawing";
            wordsDrawn[QString::fromUtf8(word)] += shows(look);
        }
        // The detail page's pictures draw it the same.
        const QJsonObject extra = data("goods.getExtra", {{"goodsId", id}});
        const QJsonObject shows = extra["teletext"].toObject()["0"].toObject()["images"].toObject();
        for (const QJsonValue& show : shows)
            EXPECT_EQ(lookedKey(show["image"].toString()), lookedKey(goods["image"].toString()));

        const QList<std::pair<QString, QString>> rows = propertiesOf(extra);
        const QStringList names = rowNames(rows);
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << names.join(u',').toStdString();
        if (names.contains(QStringLiteral("版型")))
            EXPECT_TRUE(cuts.contains(rowValue(rows, "版型"))) << "版型 " << rowValue(rows, "版型").toStdString();
        for (const char* pattern : {"格纹", "碎花"})
            if (name.contains(QString::fromUtf8(pattern)))
                EXPECT_EQ(rowValue(rows, "图案"), QString::fromUtf8(pattern));
        // Every row but a size is a word of the name.
        for (const auto& [row, value] : rows)
            if (row != u"尺寸")
                EXPECT_TRUE(name.contains(value)) << row.toStdString() << " " << value.toStdString();
        EXPECT_EQ(rowValue(rows, "颜色"), column(QStringLiteral("SELECT colour FROM goods WHERE id = ?"), {id}).value(0));
        EXPECT_TRUE(description.contains(rows.first().second)) << description.toStdString();

        if (garment->categoryId <= 3) {
            EXPECT_EQ(rows.first().first, QStringLiteral("面料"));
            EXPECT_TRUE(description.endsWith(QStringLiteral("建议按平时尺码选购。"))) << description.toStdString();
        } else if (garment->categoryId == 4) {
            EXPECT_EQ(rows.first().first, QStringLiteral("鞋面"));
            EXPECT_TRUE(description.endsWith(QStringLiteral("建议按平时鞋码选购。"))) << description.toStdString();
        } else {
            ++oneSize;
            for (const char* word : {"面料", "版型", "尺码", "鞋码"}) {
                EXPECT_FALSE(names.contains(QString::fromUtf8(word))) << names.join(u',').toStdString();
                EXPECT_FALSE(description.contains(QString::fromUtf8(word))) << description.toStdString();
            }
            EXPECT_FALSE(rowValue(rows, "尺寸").isEmpty()) << names.join(u',').toStdString();
            EXPECT_TRUE(description.contains(rowValue(rows, "尺寸"))) << description.toStdString();
        }
    }
    // The shop has goods of each look, and bags and accessories.
    for (auto it = wordsDrawn.begin(); it != wordsDrawn.end(); ++it)
        EXPECT_GT(it.value(), 0) << it.key().toStdString();
    EXPECT_GT(oneSize, 50);
}

// Kinds by their named word: what the picture draws, the rows and the
// description, exactly. M stands for the goods' material, C its colour, W
// its named word.
TEST_F(GoodsDataTest, EachKindIsListedWithItsOwnRows)
{
    struct Case {
        const char* garment;
        const char* word; // empty: the first of the garment's goods
        const char* key;  // the drawn key, W-free
        QStringList rows; // "name=value"
        const char* description;
    };
    const QList<Case> cases{
        {"skirt", "格纹", "skirt.check", {"面料=M", "图案=格纹", "颜色=C"}, "M面料，格纹图案，建议按平时尺码选购。"},
        {"dress", "碎花", "dress.floral", {"面料=M", "图案=碎花", "颜色=C"}, "M面料，碎花图案，建议按平时尺码选购。"},
        {"skirt", "A字", "skirt", {"面料=M", "版型=A字", "颜色=C"}, "M面料，A字版型，建议按平时尺码选购。"},
        {"skirt", "百褶", "skirt.pleats", {"面料=M", "版型=百褶", "颜色=C"}, "M面料，百褶版型，建议按平时尺码选购。"},
        {"heels", "方头", "heels.square", {"鞋面=M", "鞋头=方头", "颜色=C"}, "M鞋面，方头设计，建议按平时鞋码选购。"},
        {"heels", "尖头", "heels.pointed", {"鞋面=M", "鞋头=尖头", "颜色=C"}, "M鞋面，尖头设计，建议按平时鞋码选购。"},
        {"heels", "复古", "heels", {"鞋面=M", "风格=复古", "颜色=C"}, "M鞋面，复古风格，建议按平时鞋码选购。"},
        {"knit", "V领", "knit", {"面料=M", "领型=V领", "颜色=C"}, "M面料，V领设计，建议按平时尺码选购。"},
        {"trousers", "高腰", "trousers", {"面料=M", "腰型=高腰", "颜色=C"}, "M面料，高腰设计，建议按平时尺码选购。"},
        {"earrings", "", "earrings", {"材质=M", "风格=W", "尺寸=长度4.5cm，宽度1.6cm", "颜色=C"}, "M材质，W风格，长度4.5cm，宽度1.6cm。"},
        {"necklace", "", "necklace", {"材质=M", "风格=W", "尺寸=链长45cm，延长链5cm，吊坠长1.8cm", "颜色=C"},
         "M材质，W风格，链长45cm，延长链5cm，吊坠长1.8cm。"},
        {"sunglasses", "", "sunglasses", {"镜框=M", "风格=W", "尺寸=镜片宽5.6cm，镜片高4.8cm，鼻梁宽1.8cm，镜腿长14.5cm", "颜色=C"},
         "M镜框，W风格，镜片宽5.6cm，镜片高4.8cm，鼻梁宽1.8cm，镜腿长14.5cm。"},
        {"shoulderbag", "链条", "shoulderbag.chain", {"材质=M", "款式=链条", "尺寸=长度24cm，宽度8cm，高度16cm，肩带长110cm", "颜色=C"},
         "M材质，链条设计，长度24cm，宽度8cm，高度16cm，肩带长110cm。"},
        {"handbag", "复古", "handbag", {"材质=M", "风格=复古", "尺寸=长度28cm，宽度12cm，高度20cm，提手高10cm", "颜色=C"},
         "M材质，复古风格，长度28cm，宽度12cm，高度20cm，提手高10cm。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.garment) + " " + c.word);
        QSqlQuery row = shop->store().run(QStringLiteral("SELECT id, material, colour, cut FROM goods WHERE garment = ? AND (? = '' OR cut = ?) "
                                                         "ORDER BY id LIMIT 1"),
                                          {QString::fromLatin1(c.garment), QString::fromUtf8(c.word), QString::fromUtf8(c.word)});
        ASSERT_TRUE(row.next()) << "the shop has such goods";
        const QString id = row.value(0).toString();
        const auto fill = [&](QString text) {
            return text.replace(u'M', row.value(1).toString()).replace(u'C', row.value(2).toString()).replace(u'W', row.value(3).toString());
        };
        const QJsonObject goods = data("goods.getInfo", {{"goodsId", id}});
        EXPECT_EQ(lookedKey(goods["image"].toString()), QString::fromLatin1(c.key));
        QStringList rows;
        for (const auto& [name, value] : propertiesOf(data("goods.getExtra", {{"goodsId", id}})))
            rows << name + u'=' + value;
        QStringList expected;
        for (const QString& r : c.rows)
            expected << fill(r);
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(goods["description"].toString(), fill(QString::fromUtf8(c.description)));
    }
}

// A database made before this catalogue: every goods with the one
// description all were given, the outfits drawn from plain garments, a
// shopkeeper's own description, and an order, a cart and a review on a
// check skirt. Once started, the catalogue is put right; ids, names and
// prices stay, and so does what people did.
TEST_F(GoodsDataTest, ADatabaseMadeBeforeGetsTheCatalogueRightKeepingNamesPricesAndWhatPeopleDid)
{
    open(true);
    demo::Store& store = shop->store();
    const QString goodsFacts = QStringLiteral("SELECT id || '/' || name || '/' || price || '/' || original_price FROM goods ORDER BY id");
    const QStringList facts = column(goodsFacts);
    const QStringList descriptions = column(QStringLiteral("SELECT description FROM goods ORDER BY id"));
    const QStringList pictures = column(QStringLiteral("SELECT picture FROM suits ORDER BY id"));
    ASSERT_TRUE(pictures.join(u'+').contains(QStringLiteral(".check-"))) << "some outfit wears a check";
    const qint64 skirt = column(QStringLiteral("SELECT id FROM goods WHERE garment = 'skirt' AND cut = '格纹' LIMIT 1")).value(0).toLongLong();
    const qint64 written = column(QStringLiteral("SELECT id FROM goods WHERE garment = 'earrings' LIMIT 1")).value(0).toLongLong();
    ASSERT_GT(skirt, 0);
    const QString skirtName = column(QStringLiteral("SELECT name FROM goods WHERE id = ?"), {skirt}).value(0);
    ASSERT_TRUE(store.write([&] {
        for (QSqlQuery rows = store.run(QStringLiteral("SELECT id, material, cut FROM goods")); rows.next();)
            store.run(QStringLiteral("UPDATE goods SET description = ? WHERE id = ?"),
                      {demo::formerGoodsDescription(rows.value(1).toString(), rows.value(2).toString()), rows.value(0)});
        store.run(QStringLiteral("UPDATE goods SET description = '店主写的：小巧精致' WHERE id = ?"), {written});
        for (QSqlQuery rows = store.run(QStringLiteral("SELECT id, picture FROM suits")); rows.next();)
            store.run(QStringLiteral("UPDATE suits SET picture = ? WHERE id = ?"),
                      {rows.value(1).toString().remove(QRegularExpression(QStringLiteral("\\.[a-z]+"))), rows.value(0)});
        store.run(QStringLiteral("INSERT INTO orders (id, user_id, status, price, postage, benefit, payment_type, address, created) "
                                 "VALUES ('C1', 301, 2, 100, 0, 0, 8, '{}', ?)"),
                  {kStart});
        store.run(QStringLiteral("INSERT INTO order_lines (order_id, position, shop_id, goods_id, sku_id, name, colour, size, price, "
                                 "original_price, count) VALUES ('C1', 0, 101, ?, ?, ?, '米白', 'M', 100, 100, 1)"),
                  {skirt, skirt * 100, skirtName});
        store.run(QStringLiteral("INSERT INTO cart (user_id, sku_id, count, added) VALUES (301, ?, 2, ?)"), {skirt * 100, kStart});
        store.run(QStringLiteral("INSERT INTO reviews (id, goods_id, user_id, content, created, colour, size, pictures, vote) "
                                 "VALUES (99998, ?, 301, '格子很好看', ?, '米白', 'M', 0, 1)"),
                  {skirt, kStart});
        return true;
    })) << store.lastError().toStdString();
    const QString people = QStringLiteral("SELECT (SELECT group_concat(goods_id || '/' || name) FROM order_lines WHERE order_id = 'C1') || '|' || "
                                          "(SELECT group_concat(sku_id || '/' || count) FROM cart WHERE user_id = 301) || '|' || "
                                          "(SELECT goods_id || '/' || content FROM reviews WHERE id = 99998)");
    const QStringList before = column(people);

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        open(true);
        EXPECT_EQ(column(goodsFacts), facts) << "ids, names and prices stay";
        QStringList expected = descriptions;
        const int at = int(column(QStringLiteral("SELECT COUNT(*) FROM goods WHERE id < ?"), {written}).value(0).toInt());
        expected[at] = QStringLiteral("店主写的：小巧精致");
        EXPECT_EQ(column(QStringLiteral("SELECT description FROM goods ORDER BY id")), expected) << "as a new shop describes them";
        EXPECT_EQ(column(QStringLiteral("SELECT picture FROM suits ORDER BY id")), pictures) << "the outfits draw their goods as named";
        EXPECT_EQ(column(people), before);
        const QJsonObject goods = data("goods.getInfo", {{"goodsId", skirt}});
        EXPECT_EQ(goods["name"].toString(), skirtName);
        EXPECT_TRUE(lookedKey(goods["image"].toString()).endsWith(QStringLiteral(".check")));
        EXPECT_EQ(rowValue(propertiesOf(data("goods.getExtra", {{"goodsId", skirt}})), "图案"), QStringLiteral("格纹"));
    }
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
                  {oldName, demo::formerGoodsDescription(material, QStringLiteral("细跟")), old});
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
                  QStringList{fitted + u'/' + demo::goodsDescription(*flats, material, fitted)});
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
