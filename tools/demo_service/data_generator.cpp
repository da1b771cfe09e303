/*
 * Builds the demo shop's data into a Store from one seeded Rng and a clock time, and later refits
 * the rows it built. generateData writes people, goods with tags, SKUs and reviews, outfits with
 * parts, tags and comments, then dated lists, banners, groupons, recommendations and regions. Each
 * table goes through an Inserter that prepares its statement once and keeps its first error, and
 * all errors are reported together at the end. Values are drawn from the Rng in a fixed order, so
 * adding or moving a draw shifts every later one. nameGoodsAsTheyAreDrawn reads generated goods
 * and outfits back and rewrites those whose words or pictures no longer match.
 */
#include "data_generator.h"

#include "garment_look.h"
#include "password_hash.h"
#include "seeded_numbers.h"
#include "shop_words.h"
#include "store.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace demo {

namespace {

// A statement prepared once and run for many rows.
class Inserter {
public:
    // A statement that fails to prepare leaves the inserter failed from the start, so every call
    // returns false and nothing runs.
    Inserter(Store& store, const QString& sql) : query_(store.db())
    {
        ok_ = query_.prepare(sql);
        if (!ok_)
            error_ = query_.lastError().text();
    }
    // Values bind by position in the order of the statement's placeholders. The first failed exec
    // sticks: ok_ stays false, later calls return false without running, and error_ keeps that
    // first failure's text.
    bool operator()(std::initializer_list<QVariant> values)
    {
        if (!ok_)
            return false;
        for (const QVariant& value : values)
            query_.addBindValue(value);
        if (!query_.exec()) {
            ok_ = false;
            error_ = query_.lastError().text();
        }
        return ok_;
    }
    bool ok() const { return ok_; }
    QString error() const { return error_; }

private:
    QSqlQuery query_;
    bool ok_ = true;
    QString error_;
};

// 12 first parts and 7 last parts give 84 shop names, each combination once; generateData shuffles
// them and takes the first kShopCount.
const QStringList kShopFirst = words(u"小鹿|南山|棉麻|初见|森屿|橘子|白鹭|暖暖|花间|素年|木槿|半夏");
const QStringList kShopLast = words(u"的衣橱|小铺|日记|衣舍|优选|工作室|杂货铺");
const QStringList kNickFirst = words(u"小|阿|大|糖|晴|雨|月|星|米|果|桃|夏|云|安");
const QStringList kNickLast = words(u"雨|梨|桃|糖|天|萌|可|妮|朵|子|宝|琪|悦|乐|然");
const QStringList kNickTail = words(u"|酱|呀|同学|的日常|爱穿搭|Momo|在路上");
const QStringList kCities = recommendationCities();
const QStringList kWeathers = recommendationWeathers();
const QStringList kOccasions = recommendationOccasions();
const QStringList kStyles = words(u"通勤|约会|度假|温柔风|小个子显高|春夏|秋冬|韩系|日系|法式|街头|学院风");
const QStringList kSuitLines = words(
    u"今天的通勤穿搭，简单又有质感|周末出游，舒服最重要|约会穿这套，温柔又减龄|小个子也能穿出大长腿|"
    u"一件外套搞定早晚温差|同色系搭配，高级感满满|法式慵懒风，随手一穿就好看|学院风的日常，青春感十足|"
    u"下雨天也要美美的|闺蜜聚会的小心机");
const QStringList kSuitComments = words(
    u"这套搭配真好看，求链接～|同款已下单！|小个子可以这样穿吗？|颜色好温柔|鞋子好好看|学到了|"
    u"上衣是什么码的？|太喜欢这个配色了|通勤穿很合适|包包在哪里买的？");
const QStringList kReviewLines = words(
    u"料子很舒服，颜色和图片一样，穿上很显瘦！|尺码标准，M码刚好，快递也很快。|做工精细，没有线头，会回购。|"
    u"颜色比想象中深一点，但很百搭。|质量不错，性价比很高。|包装很用心，店家态度好。|有点偏大，建议拍小一码。|"
    u"上身效果很好，朋友都问链接。|面料有点薄，夏天穿正好。|和描述一致，满意。");
const QStringList kDailyTitles = words(
    u"通勤穿搭，简单又有质感|周末出游的甜美小心机|冬日暖阳，一件大衣就够了|约会必备的温柔单品|"
    u"小个子的显高法则|一周不重样的基础款|早春上新，先人一步|百搭配饰，点亮全身");
const QStringList kBrands = words(u"MOCO|初语|裂帛|茵曼|乐町|太平鸟|Lily|例外");
// Banner b takes title b and link b, so these two five-entry lists must keep the same length and
// order.
const QStringList kBannerTitles = words(u"新人专享 全场包邮|早春上新 满300减40|每日半价 限时抢|品牌团购 低至5折|穿搭大赛 赢好礼");
// Where each banner leads: app links of the app's own table, one a title.
const QStringList kBannerLinks = words(u"qova://coupon|qova://shoppingcategory|qova://halfprice|qova://shoppingcategory|"
                                       u"qova://activitylist");

QString nickname(Rng& rng)
{
    // One draw at a time, so that the names do not depend on the order a
    // compiler gives the operands of +; the tail is drawn first, as the
    // shops made so far were.
    const QString& tail = rng.pick(kNickTail);
    const QString& last = rng.pick(kNickLast);
    const QString& first = rng.pick(kNickFirst);
    return first + last + tail;
}

// Whole yuan ending in 9, or with .9, in fen.
qint64 priceFen(Rng& rng, int low, int high)
{
    // For example, a draw of 137 yuan gives 13790 fen on the 30% branch, or (137 / 10) * 10 + 9 =
    // 139 yuan, which is 13900 fen. That second branch can land up to 9 yuan above `high`.
    const int yuan = rng.range(low, high);
    return rng.chance(30) ? qint64(yuan) * 100 + 90 : qint64((yuan / 10) * 10 + 9) * 100;
}

// What generateData keeps of each goods row so it can build outfits and dated lists after all
// goods exist.
struct GoodsRow {
    qint64 id;
    int categoryId;
    QString garment, colour, name, hex;
    qint64 shopId;
    QString pictureKey; // the garment as its pictures draw it (a check, a square toe)
};

} // namespace

// Midnight at UTC+8 of the day holding `seconds`, in Unix seconds. For example, 57600 (16:00 UTC)
// gives (57600 + 28800) / 86400 = 1, so 86400 - 28800 = 57600, which is the same instant, that
// day's midnight at UTC+8.
qint64 dayStart(qint64 seconds)
{
    constexpr qint64 china = 8 * 3600;
    return (seconds + china) / 86400 * 86400 - china;
}

// Rows are written even when a table fails. On failure `error` is dereferenced, so it must not be
// null, and `counts` is left alone. `counts` may be null.
bool generateData(Store& store, quint64 seed, qint64 now, GeneratedCounts* counts, QString* error)
{
    Rng rng(seed);
    GeneratedCounts made;
    const qint64 today = dayStart(now);
    QStringList problems;
    // Called once per Inserter after its loop, so each table adds at most its first error to
    // `problems`.
    auto check = [&](const Inserter& insert) {
        if (!insert.ok())
            problems << insert.error();
    };

    // People: shopkeepers (their shop's name is theirs), talents, users.
    Inserter user(store, QStringLiteral("INSERT INTO users (id, name, kind, user_type, brand_auth, fans, follows, description, "
                                        "city, service_point, good_count, created) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    QStringList shopNames;
    for (const QString& first : kShopFirst)
        for (const QString& last : kShopLast)
            shopNames << first + last;
    // A Fisher–Yates shuffle driven by the Rng, so the same seed keeps the same shops under the
    // same ids.
    for (int i = shopNames.size() - 1; i > 0; --i)
        shopNames.swapItemsAt(i, rng.range(0, i));
    for (int i = 0; i < kShopCount; ++i) {
        // The Rng calls inside this braced list run left to right, because braced-list elements
        // are evaluated in order, so the draw order here is fixed.
        user({kFirstShopId + i, shopNames[i], 1, 16, rng.chance(40), rng.range(200, 9000), rng.range(0, 40),
              QStringLiteral("用心挑选每一件衣服"), rng.pick(kCities), rng.range(40, 50), rng.range(500, 20000),
              now - rng.range(200, 900) * 86400});
        ++made.shops;
    }
    // Talents and users are people (user type 1, as the service's replies
    // give it): the app reads a person's own facts, such as the likes their
    // outfits received, of people and shops only.
    for (int i = 0; i < kTalentCount; ++i) {
        // Talents are kind 2 with a description made from a drawn style; ordinary users below are
        // kind 0 with no service point or good count.
        user({kFirstTalentId + i, nickname(rng), 2, 1, 0, rng.range(100, 50000), rng.range(10, 300),
              QStringLiteral("爱穿搭的") + rng.pick(kStyles) + QStringLiteral("达人"), rng.pick(kCities), 0, 0,
              now - rng.range(100, 900) * 86400});
        ++made.users;
    }
    for (int i = 0; i < kOrdinaryUserCount; ++i) {
        user({kFirstUserId + i, nickname(rng), 0, 1, 0, rng.range(0, 200), rng.range(0, 100), QStringLiteral(""), rng.pick(kCities),
              0, 0, now - rng.range(1, 900) * 86400});
        ++made.users;
    }
    check(user);

    // The demo account anyone may sign in with (its password kept as a
    // salted hash like every other).
    {
        // The salt is a constant stored beside the hash in password_salt; the account needs its
        // own statement because its columns differ from the other users'.
        const QString salt = QStringLiteral("demo-account-salt");
        Inserter account(store, QStringLiteral("INSERT INTO users (id, name, kind, user_type, email, password_salt, password_hash, "
                                               "description, city, created) VALUES (?, ?, 0, 1, ?, ?, ?, ?, ?, ?)"));
        account({kDemoAccountId, QStringLiteral("穿搭小鹿"), QString::fromLatin1(kDemoAccountEmail), salt,
                 passwordHash(salt, QString::fromLatin1(kDemoAccountPassword)),
                 QStringLiteral("每天都要美美的"), QStringLiteral("上海"), now});
        check(account);
        ++made.users;
    }

    // Goods, each with its colours × sizes, tags and reviews.
    Inserter goods(store, QStringLiteral("INSERT INTO goods (id, shop_id, name, category_id, garment, colour, material, cut, "
                                         "price, original_price, sale_start, sale_end, sold, collects, on_shelf, presale, "
                                         "shipping_free, description, seller_message, hot) "
                                         "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    Inserter tag(store, QStringLiteral("INSERT OR IGNORE INTO goods_tags (goods_id, tag) VALUES (?,?)"));
    Inserter sku(store, QStringLiteral("INSERT INTO skus (id, goods_id, colour, size, stock) VALUES (?,?,?,?,?)"));
    Inserter review(store, QStringLiteral("INSERT INTO reviews (id, goods_id, user_id, content, created, colour, size, pictures, "
                                          "vote, reply) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    const auto allGarments = garments();
    const auto palette = colours();
    QList<GoodsRow> made_goods;
    // Review ids count every review drawn, including the ones skipped below, so ids can leave
    // gaps.
    qint64 reviewId = 90001;
    for (int i = 0; i < kGoodsCount; ++i) {
        const qint64 id = kFirstGoodsId + i;
        // Garments are used in rotation: goods i and goods i + garments count share a garment, so
        // each garment gets goods before any gets a second.
        const Garment& garment = allGarments[i % allGarments.size()];
        const Category* category = categoryById(garment.categoryId);
        const Colour& colour = palette[rng.range(0, int(palette.size()) - 1)];
        // Drawn from the category's words, named with the garment's own.
        const QString material = materialFor(garment, rng.pick(words(category->materials)));
        const QString cut = cutFor(garment, rng.pick(words(category->cuts)));
        const QString colourName = QString::fromUtf16(colour.name);
        const QString garmentName = QString::fromUtf16(garment.name);
        const QString name = goodsName(garment, colourName, cut, material);
        const qint64 price = priceFen(rng, garment.lowPrice, garment.highPrice);
        // For example, price 13900 with a factor of 150 gives 13900 * 150 / 100 = 20850, then /
        // 100 * 100 = 20800, the original price cut down to whole yuan. One goods in five has no
        // markdown.
        const qint64 original = rng.chance(20) ? price : (price * rng.range(120, 200) / 100 / 100) * 100;
        const qint64 shop = kFirstShopId + rng.range(0, kShopCount - 1);
        const bool presale = rng.chance(5);
        const bool onShelf = !rng.chance(5);
        // Presale goods start 1 to 72 hours from now, and others started 0 to 60 days before
        // today's midnight. Reviews below depend on this date.
        const qint64 saleStart = presale ? now + rng.range(1, 72) * 3600 : today - rng.range(0, 60) * 86400;
        const qint64 saleEnd = today + rng.range(7, 60) * 86400;
        goods({id, shop, name, garment.categoryId, QString::fromLatin1(garment.key), colourName, material, cut, price,
               std::max(original, price), saleStart, saleEnd, rng.range(0, 3000), rng.range(0, 800), onShelf ? 1 : 0,
               presale ? 1 : 0, rng.chance(60) ? 1 : 0,
               goodsDescription(garment, material, cut),
               QStringLiteral("这件%1是店主亲自试穿挑选的，%2的颜色很显气质。").arg(garmentName, colourName),
               rng.range(0, 1000)});
        // pictureKey is built from the fitted cut and hex from the colour, so that outfits can
        // name each part as "key-hex".
        made_goods.append({id, garment.categoryId, QString::fromLatin1(garment.key), colourName, name,
                           QString::fromLatin1(colour.hex), shop, pictureKey(QString::fromLatin1(garment.key), cut)});
        ++made.goods;
        for (const QString& t : goodsTags(garment, material, cut, colourName))
            tag({id, t});

        // Colours: its own and up to two more; every size of each.
        QStringList skuColours{colourName};
        // Zero to two extra colour draws; a draw already present is dropped, so each goods has one
        // to three colours.
        for (int extra = rng.range(0, 2); extra > 0; --extra) {
            const QString other = QString::fromUtf16(palette[rng.range(0, int(palette.size()) - 1)].name);
            if (!skuColours.contains(other))
                skuColours << other;
        }
        const bool soldOut = rng.chance(5);
        int index = 0;
        const QStringList sizes = words(category->sizes);
        for (const QString& c : skuColours)
            for (const QString& s : sizes) {
                // When soldOut is true, the short-circuit skips both draws for this SKU, so the
                // soldOut outcome changes how many draws follow.
                const int stock = soldOut || rng.chance(12) ? 0 : rng.range(1, 30);
                // The SKU id is goods id × 100 + a running index across colours × sizes. For
                // example, goods 10005 with 5 sizes, second colour and third size gives index 7,
                // so the id is 1000507.
                sku({id * 100 + index++, id, c, s, stock});
                ++made.skus;
            }

        // Reviews written since the goods went on sale (none of goods still
        // to come); the draws are the same either way, so that the rest of
        // the data set does not depend on them.
        for (int r = rng.range(0, 12); r > 0; --r) {
            const qint64 reviewer = kFirstUserId + rng.range(0, kOrdinaryUserCount - 1);
            const QString& line = rng.pick(kReviewLines);
            const qint64 before = qint64(rng.range(1, 90)) * 86400 + rng.range(0, 86399);
            // The offset wraps into the time between sale start and now. For example, with 10 days
            // on sale (864000 s), an offset of 15 days (1296000) gives 432000, 5 days after the
            // start. max(1, …) keeps the modulus positive when saleStart ≥ now.
            const qint64 written = saleStart + before % std::max<qint64>(1, now - saleStart);
            const QString& reviewColour = rng.pick(skuColours);
            const QString& reviewSize = rng.pick(sizes);
            const int pictures = rng.chance(50) ? rng.range(1, 3) : 0;
            const int vote = rng.chance(85) ? 1 : (rng.chance(50) ? 2 : 3);
            const QString reply = rng.chance(30) ? QStringLiteral("谢谢亲的喜欢，欢迎再来～") : QStringLiteral("");
            const qint64 reviewKey = reviewId++;
            // Such a review is skipped only after all its draws and its id are taken, so later ids
            // and draws stay the same.
            if (saleStart >= now)
                continue;
            review({reviewKey, id, reviewer, line, written, reviewColour, reviewSize, pictures, vote, reply});
            ++made.reviews;
        }
    }
    check(goods);
    check(tag);
    check(sku);
    check(review);

    // Outfits: a top and a bottom, or a dress; shoes; now and then a bag and
    // an accessory.
    QHash<int, QList<const GoodsRow*>> byCategory;
    // The pointers point into made_goods, which is complete and no longer grows, so they stay
    // valid through the outfits loop.
    for (const GoodsRow& row : made_goods)
        byCategory[row.categoryId].append(&row);
    Inserter suit(store, QStringLiteral("INSERT INTO suits (id, owner_id, content, category, created, collects, hot, picture) "
                                        "VALUES (?,?,?,?,?,?,?,?)"));
    Inserter suitGoods(store, QStringLiteral("INSERT INTO suit_goods (suit_id, position, goods_id) VALUES (?,?,?)"));
    Inserter suitTag(store, QStringLiteral("INSERT OR IGNORE INTO suit_tags (suit_id, tag) VALUES (?,?)"));
    Inserter comment(store, QStringLiteral("INSERT INTO suit_comments (id, suit_id, user_id, content, created) VALUES (?,?,?,?,?)"));
    qint64 commentId = 70001;
    QList<qint64> suitIds;
    for (int i = 0; i < kSuitCount; ++i) {
        const qint64 id = kFirstSuitId + i;
        QList<const GoodsRow*> parts;
        // Category 3 stands alone where categories 1 and 2 come as a pair; category 4 is always
        // added, then 5 and 6 by chance.
        if (rng.chance(40)) {
            parts << rng.pick(byCategory[3]);
        } else {
            parts << rng.pick(byCategory[1]) << rng.pick(byCategory[2]);
        }
        parts << rng.pick(byCategory[4]);
        if (parts.size() < 5 && rng.chance(50))
            parts << rng.pick(byCategory[5]);
        if (parts.size() < 5 && rng.chance(35))
            parts << rng.pick(byCategory[6]);
        QStringList look;
        // The outfit's picture address, its parts joined by "+", for example
        // "skirt.check-f5f0e6+…".
        for (const GoodsRow* part : parts)
            look << part->pictureKey + u'-' + part->hex;
        const qint64 owner = rng.chance(70) ? kFirstTalentId + rng.range(0, kTalentCount - 1)
                                            : kFirstShopId + rng.range(0, kShopCount - 1);
        const QString style = rng.pick(kStyles);
        const QString& line = rng.pick(kSuitLines);
        // Outfits are spaced 5400 s (1.5 h) apart, each pulled up to 3000 s earlier, so a higher
        // id means a newer outfit. The last one is about 1.5 h before now.
        const qint64 created = now - qint64(kSuitCount - i) * 5400 - rng.range(0, 3000);
        const int collects = rng.range(0, 2000);
        suit({id, owner, line, style, created, collects, rng.range(0, 1000), look.join(u'+')});
        suitIds << id;
        for (int p = 0; p < parts.size(); ++p) {
            suitGoods({id, p, parts[p]->id});
            // suit_tags uses INSERT OR IGNORE, so two parts of one garment, or a second style
            // equal to the first, leave one tag.
            suitTag({id, QString::fromUtf16(garmentByKey(parts[p]->garment)->name)});
        }
        suitTag({id, style});
        suitTag({id, rng.pick(kStyles)});
        // Comments in the order they were written (a later one, a higher
        // floor), since the outfit was published.
        QList<qint64> times;
        for (int c = rng.range(0, 12); c > 0; --c)
            times << created + rng.range(60, int(now - created));
        // Times are sorted before ids are handed out, so a later comment gets a higher id.
        std::sort(times.begin(), times.end());
        for (const qint64 written : times) {
            comment({commentId++, id, kFirstUserId + rng.range(0, kOrdinaryUserCount - 1), rng.pick(kSuitComments), written});
            ++made.comments;
        }
        ++made.suits;
    }
    check(suit);
    check(suitGoods);
    check(suitTag);
    check(comment);
    bool tagged = true;
    // Runs after every goods and outfit tag is written; a failure is added as the store's last
    // error.
    store.run(QString::fromUtf8(kBrowseTagsStatement), {}, &tagged);
    if (!tagged)
        problems << store.lastError();

    // The days: daily picks going back, half-price days coming.
    Inserter daily(store, QStringLiteral("INSERT INTO daily (day, position, goods_id, title, tag) VALUES (?,?,?,?,?)"));
    // Negative days count forward: day -1 is stored as today + 86400. Each day gets 7 to 12
    // independently drawn goods, which may repeat.
    for (int day = -kDailyDaysAhead; day < kDailyDays; ++day) {
        const QString title = rng.pick(kDailyTitles);
        // The lead goods gives only the day's tag (its garment's name); the positions are drawn
        // separately and may not include it.
        const GoodsRow* lead = &made_goods[rng.range(0, int(made_goods.size()) - 1)];
        const QString dayTag = QString::fromUtf16(garmentByKey(lead->garment)->name);
        const int count = rng.range(7, 12);
        for (int p = 0; p < count; ++p)
            daily({today - qint64(day) * 86400, p, made_goods[rng.range(0, int(made_goods.size()) - 1)].id, title, dayTag});
    }
    check(daily);
    Inserter half(store, QStringLiteral("INSERT INTO half_price (day, position, goods_id, title) VALUES (?,?,?,?)"));
    for (int day = 0; day < kHalfPriceDays; ++day) {
        const QString title = rng.pick(words(u"冬季保暖专场|早春新品半价|通勤基础款|约会小心机|鞋包配饰专场"));
        for (int p = 0; p < 8; ++p)
            half({today + qint64(day) * 86400, p, made_goods[rng.range(0, int(made_goods.size()) - 1)].id, title});
    }
    check(half);
    Inserter banner(store, QStringLiteral("INSERT INTO banners (id, title, link, starts, ends) VALUES (?,?,?,?,?)"));
    // Banner b runs from yesterday + 21b days to today + 21(b + 1) days. For example, banner 0
    // runs from yesterday to day 21, and banner 1 from day 20 to day 42, so consecutive windows
    // share a day.
    for (int b = 0; b < kBannerTitles.size(); ++b)
        banner({b + 1, kBannerTitles[b], kBannerLinks[b],
                today - 86400 + qint64(b) * 21 * 86400, today + qint64(b + 1) * 21 * 86400});
    check(banner);
    Inserter groupon(store, QStringLiteral("INSERT INTO groupons (id, brand, title, description, discount, shop_id, ends, sold) "
                                           "VALUES (?,?,?,?,?,?,?,?)"));
    // There is one groupon per brand, with ids 1 to 8; the end dates are 12 days apart per brand,
    // plus 0 to 3 days.
    for (int g = 0; g < kBrands.size(); ++g)
        groupon({g + 1, kBrands[g], kBrands[g] + QStringLiteral("品牌团"), QStringLiteral("品牌直供，限时团购"),
                 QStringLiteral("%1折起").arg(rng.range(3, 7)), kFirstShopId + rng.range(0, kShopCount - 1),
                 today + qint64(g + 1) * 12 * 86400 + rng.range(0, 3) * 86400, rng.range(50, 3000)});
    check(groupon);
    Inserter recommendation(store, QStringLiteral("INSERT INTO recommendations (city, weather, occasion, position, suit_id) "
                                                  "VALUES (?,?,?,?,?)"));
    // Three outfits for every city × weather × occasion, each drawn independently, so an outfit
    // may repeat within one combination.
    for (const QString& city : kCities)
        for (const QString& weather : kWeathers)
            for (const QString& occasion : kOccasions)
                for (int p = 0; p < 3; ++p)
                    recommendation({city, weather, occasion, p, rng.pick(suitIds)});
    check(recommendation);

    // The regions, as the app's built-in library has them.
    QFile regions(QStringLiteral(":/demo/addressLibrary.json"));
    // Each JSON key is a region id, and its fields "0" to "3" go to name, parent, type and sort in
    // the statement's order. Without the resource the other tables stay written, but the call
    // returns false.
    if (regions.open(QIODevice::ReadOnly)) {
        const QJsonObject table = QJsonDocument::fromJson(regions.readAll()).object();
        Inserter region(store, QStringLiteral("INSERT INTO regions (id, name, parent, type, sort) VALUES (?,?,?,?,?)"));
        for (auto it = table.begin(); it != table.end(); ++it) {
            const QJsonObject entry = it.value().toObject();
            region({it.key().toLongLong(), entry[QStringLiteral("0")].toString(), entry[QStringLiteral("1")].toInteger(),
                    entry[QStringLiteral("2")].toInteger(), entry[QStringLiteral("3")].toInteger()});
            ++made.regions;
        }
        check(region);
    } else {
        problems << QStringLiteral("the region table is not built in");
    }

    if (!problems.isEmpty()) {
        *error = problems.join(QStringLiteral("; "));
        return false;
    }
    if (counts)
        *counts = made;
    return true;
}

// Refits an existing store. Goods count only if their stored name is still the one goodsName makes
// from their stored words. Every change is collected while reading, then applied in one
// store.write; if nothing differs, nothing is written.
bool nameGoodsAsTheyAreDrawn(Store& store, QString* error)
{
    // The tags are read in rowid order and compared as an ordered list with goodsTags, so the same
    // tags in another order count as changed.
    QHash<qint64, QStringList> tagsHeld;
    for (QSqlQuery tags = store.run(QStringLiteral("SELECT goods_id, tag FROM goods_tags ORDER BY goods_id, rowid")); tags.next();)
        tagsHeld[tags.value(0).toLongLong()] << tags.value(1).toString();
    struct Mended {
        qint64 id;
        bool renamed;
        QString name, material, cut, description;
        QStringList tags;
    };
    QList<Mended> mended;
    // The generated goods as their outfits' pictures show them: the key
    // before and after the named word's look was drawn.
    QHash<qint64, std::pair<QString, QString>> drawnAs;
    QSqlQuery rows = store.run(QStringLiteral("SELECT id, garment, colour, material, cut, name, description FROM goods ORDER BY id"));
    while (rows.next()) {
        const Garment* garment = garmentByKey(rows.value(1).toString());
        const qint64 id = rows.value(0).toLongLong();
        const QString colour = rows.value(2).toString(), material = rows.value(3).toString(), cut = rows.value(4).toString();
        // Only the goods the generator named.
        if (!garment || rows.value(5).toString() != goodsName(*garment, colour, cut, material))
            continue;
        const QString fitMaterial = materialFor(*garment, material), fitCut = cutFor(*garment, cut);
        const QString hex = u'-' + colourHex(colour);
        // For each goods: first is its plain garment key with its colour, second is the picture
        // key of its fitted cut with its colour.
        drawnAs.insert(id, {rows.value(1).toString() + hex, pictureKey(rows.value(1).toString(), fitCut) + hex});
        const QStringList tags = goodsTags(*garment, fitMaterial, fitCut, colour);
        // A change of material or cut renames the goods; otherwise only the description and tags
        // may be rewritten.
        const bool renamed = fitMaterial != material || fitCut != cut;
        // A description the generator wrote (in an earlier form, or for the
        // words before they were fitted) says what the goods is; one written
        // otherwise is kept.
        const QString held = rows.value(6).toString();
        const bool generated = held == formerGoodsDescription(material, cut) || held == formerGoodsDescription(fitMaterial, fitCut)
            || held == goodsDescription(*garment, material, cut);
        const QString description = generated ? goodsDescription(*garment, fitMaterial, fitCut) : held;
        // A goods whose name, description and tag list would all stay the same is left out.
        if (!renamed && description == held && tagsHeld.value(id) == tags)
            continue;
        mended.append({id, renamed, goodsName(*garment, colour, fitCut, fitMaterial), fitMaterial, fitCut, description, tags});
    }
    // The generated outfits whose pictures were drawn from their goods'
    // plain garments ("skirt-f5f0e6") show them as named ("skirt.check-f5f0e6").
    QList<std::pair<qint64, QString>> outfits;
    QHash<qint64, std::pair<QString, QString>> looks;
    for (QSqlQuery parts = store.run(QStringLiteral("SELECT suit_id, goods_id FROM suit_goods WHERE suit_id BETWEEN ? AND ? "
                                                    "ORDER BY suit_id, position"),
                                     {kFirstSuitId, kFirstSuitId + kSuitCount - 1});
         parts.next();) {
        auto& [before, after] = looks[parts.value(0).toLongLong()];
        // A part outside drawnAs adds "?", which keeps that outfit's built look from matching its
        // stored picture, so the outfit is left alone.
        const auto drawn = drawnAs.value(parts.value(1).toLongLong(), {QStringLiteral("?"), QStringLiteral("?")});
        before += (before.isEmpty() ? QString() : QStringLiteral("+")) + drawn.first;
        after += (after.isEmpty() ? QString() : QStringLiteral("+")) + drawn.second;
    }
    for (QSqlQuery suits = store.run(QStringLiteral("SELECT id, picture FROM suits WHERE id BETWEEN ? AND ?"),
                                     {kFirstSuitId, kFirstSuitId + kSuitCount - 1});
         suits.next();) {
        const auto look = looks.value(suits.value(0).toLongLong());
        // Only outfits whose stored picture is still the plain form, and whose fitted form
        // differs, are rewritten; a picture set any other way is kept.
        if (look.first != look.second && suits.value(1).toString() == look.first)
            outfits.append({suits.value(0).toLongLong(), look.second});
    }
    if (mended.isEmpty() && outfits.isEmpty())
        return true;
    // All updates go through one store.write call. The lambda always returns true, so `done`
    // reports only what store.write returns.
    const bool done = store.write([&] {
        for (const Mended& goods : mended) {
            if (goods.renamed)
                store.run(QStringLiteral("UPDATE goods SET name = ?, material = ?, cut = ?, description = ? WHERE id = ?"),
                          {goods.name, goods.material, goods.cut, goods.description, goods.id});
            else
                store.run(QStringLiteral("UPDATE goods SET description = ? WHERE id = ?"), {goods.description, goods.id});
            // Tags are replaced as a whole and reinserted in goodsTags order, so the next read by
            // rowid finds the same list and skips this goods.
            store.run(QStringLiteral("DELETE FROM goods_tags WHERE goods_id = ?"), {goods.id});
            for (const QString& tag : goods.tags)
                store.run(QStringLiteral("INSERT INTO goods_tags (goods_id, tag) VALUES (?, ?)"), {goods.id, tag});
        }
        for (const auto& [id, picture] : outfits)
            store.run(QStringLiteral("UPDATE suits SET picture = ? WHERE id = ?"), {picture, id});
        return true;
    });
    // `error` is written only on failure, and then it must not be null.
    if (!done)
        *error = QStringLiteral("cannot name the goods as they are drawn: %1").arg(store.lastError());
    return done;
}

} // namespace demo
