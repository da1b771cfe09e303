// Themes and runway shows of the demo shop, made once from the seed and day
// of the data set and read from the database:
//
// - the theme list ("media.getList", "media.getListByTag") and each theme's
//   detail ("media.getMedia") by its kind: an outfit article (1) of the
//   shop's outfits of one style, a goods article (2) in groups by category,
//   a shop's sale (4) with its goods and the shop's coupons, a shop's
//   benefit page (32) of its goods in groups, an outfit activity (64) made
//   of the shop's activities; a theme shows from the day it is published on;
// - the runway brands ("tstage.getBrandList"), their shows ("tstage.getHot",
//   "media.getListByUserId") and a show's detail ("media.getMedia" of kind
//   8): the show's own looks, drawn as runway photos, each liked and
//   commented on through the outfit methods under a look id of its own.
//
// A theme's comments and collections are the community's (its counts come
// from there); its coupons are the shop's own, claimed as on the shop's page.

#include "data_generator.h"
#include "seeded_numbers.h"
#include "shop.h"
#include "shop_json.h"
#include "shop_records.h"
#include "shop_suit_set.h"
#include "shop_words.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>

namespace demo {

namespace themedata {

namespace {

const QString kThemesMadeMeta = QStringLiteral("themes");

enum ThemeKind { OutfitArticle = 1, GoodsArticle = 2, Sale = 4, RunwayShow = 8, Benefit = 32, Activity = 64 };

// Articles: one every two days, from three weeks before the data set was
// made to three months after it.
constexpr qint64 kFirstArticleId = 301;
constexpr int kArticleCount = 56;
constexpr int kArticleDaysBefore = 20;
const int kKindCycle[] = {OutfitArticle, GoodsArticle, OutfitArticle, Sale, OutfitArticle, Benefit,
                          OutfitArticle, GoodsArticle, Activity, OutfitArticle, Sale, OutfitArticle};

// Runway shows: four seasons of each brand, the newest first.
constexpr qint64 kFirstShowId = 801;
// A brand's record: its facts as its introduction page shows them (the
// city, the year founded, the founder, the designer now), empty where the
// shop does not know one.
struct RunwayBrand {
    qint64 id;
    const char16_t* name;
    const char16_t* week;
    const char16_t* alias;
    const char16_t* story;
    const char16_t* city;
    const char16_t* founded;
    const char16_t* founder;
    const char16_t* designer;
};
const RunwayBrand kRunwayBrands[] = {
    {8801, u"Maison Qiu", u"巴黎时装周", u"秋之屋", u"把男装的剪裁带进女装，利落的大衣与柔软的针织层层相叠", u"巴黎", u"1998", u"秋实", u"秋实"},
    {8802, u"Yunshan", u"米兰时装周", u"云裳阁", u"以东方的山水为灵感，丝缎与薄纱随步伐流动", u"上海", u"2009", u"云裳", u"李沐"},
    {8803, u"Nordlys", u"上海时装周", u"北光", u"来自北方的冷色调，简洁的廓形里藏着细节", u"哥本哈根", u"2004", u"Ida Holm", u"Ida Holm"},
    {8804, u"Atelier Sora", u"伦敦时装周", u"空之工坊", u"手工的褶皱与刺绣，每一件都像一件作品", u"东京", u"2015", u"青木空", u"佐藤遥"},
    {8805, u"Casa Marea", u"纽约时装周", u"潮汐之家", u"海边的度假心情，宽松的线条与明亮的颜色", u"米兰", u"1987", u"Marea Conti", u"Luca Ferri"},
};
struct Season {
    const char16_t* year;
    const char16_t* season;
    int daysAgo; // before the data set was made
};
const Season kSeasons[] = {{u"2026", u"春夏", 3}, {u"2025", u"秋冬", 95}, {u"2025", u"早秋", 190}, {u"2025", u"春夏", 280}};
const char16_t* const kShowTypes[] = {u"成衣系列", u"度假系列", u"高级定制"};

// A look's id: the show's id times 100 plus its place, above every generated
// outfit's (an outfit the app publishes may have any id).
constexpr qint64 kFirstLookId = 900000000;
const QString kLookLike = QStringLiteral("look");

const char16_t* const kOutfitSubjects[] = {u"%1穿搭指南", u"一周%1穿搭不重样", u"%1的六种搭法", u"跟着达人学%1", u"这样穿最%1"};
const char16_t* const kOutfitBriefs[] = {u"几套好学又好看的搭配，照着穿就对了", u"基础款也能穿出新意", u"从通勤到约会，一套衣服两种心情",
                                         u"达人们的私藏搭配，一次看个够"};
const char16_t* const kGoodsSubjects[] = {u"本周单品推荐", u"百搭单品清单", u"换季必备单品", u"小编私藏单品"};
const char16_t* const kBenefitSubjects[] = {u"会员福利专场", u"店铺福利日", u"老顾客专享福利"};
const char16_t* const kActivitySubjects[] = {u"晒出你的穿搭", u"穿搭大赛进行中", u"一起来晒街拍"};

QString text(const char16_t* words)
{
    return QString::fromUtf16(words);
}

template <std::size_t N> QString pickText(Rng& dice, const char16_t* const (&list)[N])
{
    return text(list[dice.range(0, int(N) - 1)]);
}

QString lookPicture(Shop& shop, const QString& look, qint64 lookId)
{
    return shop.baseUrl() + QStringLiteral("img/r/%1/%2.jpg").arg(look).arg(lookId);
}

QString brandAvatarPath(const QString& name, qint64 id)
{
    return QStringLiteral("img/c/brand/%1/%2.png").arg(QString::fromLatin1(QUrl::toPercentEncoding(name))).arg(id);
}

QString themeCover(Shop& shop, const QString& subject, qint64 id)
{
    return shop.card(QStringLiteral("banner"), subject, QString::number(id));
}

QString themeLink(qint64 id, int kind)
{
    return QStringLiteral("qova://media?mediaId=%1&type=%2").arg(id).arg(kind);
}

// The garments a runway look is made of: a dress or a top and a bottom,
// shoes, now and then a bag; in the show's colours.
QString makeLook(Rng& dice, const QStringList& palette)
{
    static const QStringList tops{QStringLiteral("coat"), QStringLiteral("jacket"), QStringLiteral("blouse"), QStringLiteral("shirt"),
                                  QStringLiteral("knit"), QStringLiteral("sweater"), QStringLiteral("cardigan")};
    static const QStringList bottoms{QStringLiteral("trousers"), QStringLiteral("skirt"), QStringLiteral("wideleg"), QStringLiteral("jeans")};
    static const QStringList shoes{QStringLiteral("heels"), QStringLiteral("boots"), QStringLiteral("flats"), QStringLiteral("sandals")};
    static const QStringList bags{QStringLiteral("clutch"), QStringLiteral("handbag"), QStringLiteral("shoulderbag")};
    QStringList parts;
    if (dice.chance(35)) {
        parts << QStringLiteral("dress-") + dice.pick(palette);
        if (dice.chance(40))
            parts << dice.pick(tops) + u'-' + dice.pick(palette);
    } else {
        parts << dice.pick(tops) + u'-' + dice.pick(palette) << dice.pick(bottoms) + u'-' + dice.pick(palette);
    }
    parts << dice.pick(shoes) + u'-' + dice.pick(palette);
    if (dice.chance(45))
        parts << dice.pick(bags) + u'-' + dice.pick(palette);
    return parts.join(u'+');
}

// The data made once: the brands, their shows with their looks, and the
// articles.
bool makeThemes(Store& store, quint64 seed, qint64 made)
{
    Rng dice(seed ^ 0x7468656d6573ull);
    const qint64 today = dayStart(made);
    QStringList hexes;
    for (const Colour& colour : colours())
        hexes << QString::fromLatin1(colour.hex);

    for (int b = 0; b < int(std::size(kRunwayBrands)); ++b) {
        const RunwayBrand& brand = kRunwayBrands[b];
        const QString name = text(brand.name);
        // The brand is a person of the shop (its page, its fans); it takes
        // the place of a recorded person of the same id.
        store.run(QStringLiteral("INSERT OR REPLACE INTO users (id, name, kind, user_type, brand_auth, fans, follows, description, avatar, "
                                 "created) VALUES (?, ?, ?, 8, 1, ?, 0, ?, ?, ?)"),
                  {brand.id, name, kRecordedPersonKind, dice.range(2000, 90000), text(brand.story), brandAvatarPath(name, brand.id),
                   made - dice.range(400, 1500) * 86400});
        for (int s = 0; s < int(std::size(kSeasons)); ++s) {
            const Season& season = kSeasons[s];
            const qint64 id = kFirstShowId + s * qint64(std::size(kRunwayBrands)) + b;
            // An early-autumn show is a resort collection, the others ready-to-wear or couture.
            const QString showType = text(kShowTypes[text(season.season) == u"早秋" ? 1 : (b + s) % 2 * 2]);
            const QString subject = name + u' ' + text(season.year) + text(season.season) + showType;
            QStringList palette;
            for (int c = 0; c < 3; ++c)
                palette << dice.pick(hexes);
            const QString content = QStringLiteral("%1本季%2：%3。秀场灯光从冷白渐变到暖金，谢幕时模特们依次走过，观众报以长时间的掌声。")
                                        .arg(name, showType, text(brand.story));
            store.run(QStringLiteral("INSERT INTO themes (id, kind, owner_id, subject, brief, content, category, tag, season, year, show_type, "
                                     "location, published) VALUES (?, 8, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?)"),
                      {id, brand.id, subject, text(brand.alias), content, QStringLiteral("秀场"), text(season.season), text(season.year),
                       showType, text(brand.week), today - (season.daysAgo + b) * 86400 + 20 * 3600});
            const int looks = dice.range(8, 12);
            for (int position = 1; position <= looks; ++position)
                store.run(QStringLiteral("INSERT INTO runway_looks (media_id, position, look, likes) VALUES (?, ?, ?, ?)"),
                          {id, position, makeLook(dice, palette), dice.range(20, 900)});
        }
    }

    QStringList styles;
    QSqlQuery styleRows = store.run(QStringLiteral("SELECT DISTINCT category FROM suits WHERE category != '' ORDER BY category"));
    while (styleRows.next())
        styles << styleRows.value(0).toString();
    if (styles.isEmpty())
        styles << QStringLiteral("通勤");
    // A sale or a benefit page is a shop's that gives coupons.
    QList<qint64> couponShops;
    QSqlQuery shopRows = store.run(QStringLiteral("SELECT DISTINCT shop_id FROM shop_coupons WHERE shop_id IN "
                                                  "(SELECT shop_id FROM goods WHERE on_shelf = 1) ORDER BY shop_id"));
    while (shopRows.next())
        couponShops << shopRows.value(0).toLongLong();
    if (couponShops.isEmpty())
        couponShops << kFirstShopId;
    for (int i = 0; i < kArticleCount; ++i) {
        const qint64 id = kFirstArticleId + i;
        const int kind = kKindCycle[i % int(std::size(kKindCycle))];
        const qint64 published = today - kArticleDaysBefore * 86400 + qint64(i) * 2 * 86400 + 10 * 3600;
        const qint64 talent = kFirstTalentId + dice.range(0, kTalentCount - 1);
        const qint64 shopId = dice.pick(couponShops);
        const QString style = dice.pick(styles);
        const Garment& garment = garments()[std::size_t(dice.range(0, int(garments().size()) - 1))];
        QString subject, brief, content, category, tag;
        qint64 owner = talent;
        switch (kind) {
        case OutfitArticle:
            subject = pickText(dice, kOutfitSubjects).arg(style);
            brief = pickText(dice, kOutfitBriefs);
            content = QStringLiteral("%1怎么穿才好看？这期挑了几套%1搭配，每套都能在店里买到同款。").arg(style);
            category = QStringLiteral("穿搭");
            tag = style;
            break;
        case GoodsArticle:
            subject = pickText(dice, kGoodsSubjects);
            brief = QStringLiteral("小编精选的百搭单品，一周不重样");
            content = QStringLiteral("每周精选，从上衣到配饰，都是店里卖得最好的那几件。");
            category = QStringLiteral("单品");
            tag = text(garment.name);
            break;
        case Sale:
        case Benefit: {
            owner = shopId;
            const QString shopName = store.value(QStringLiteral("SELECT name FROM users WHERE id = ?"), {shopId}).toString();
            subject = kind == Sale ? shopName + QStringLiteral("限时特卖") : shopName + pickText(dice, kBenefitSubjects);
            brief = kind == Sale ? QStringLiteral("店铺好物特价，领券再减") : QStringLiteral("店铺专享价，领券再减");
            content = kind == Sale ? QStringLiteral("%1的特卖：精选好物特价出售，领取店铺券下单更划算，售完即止。").arg(shopName)
                                   : QStringLiteral("%1的福利：每组单品都配好了整套穿搭，点开宝贝详情即可购买。").arg(shopName);
            category = kind == Sale ? QStringLiteral("特卖") : QStringLiteral("福利");
            tag = text(garment.name);
            break;
        }
        default:
            subject = pickText(dice, kActivitySubjects);
            brief = QStringLiteral("参加活动赢新品礼包");
            content = QStringLiteral("上传你的穿搭照片参加活动，点赞最多的穿搭将获得新品礼包。活动期间每周评选一次。");
            category = QStringLiteral("活动");
            tag = style;
            break;
        }
        store.run(QStringLiteral("INSERT INTO themes (id, kind, owner_id, subject, brief, content, category, tag, season, year, show_type, "
                                 "location, published) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', '', '', '', ?)"),
                  {id, kind, owner, subject, brief, content, category, tag, published});
    }
    store.setMeta(kThemesMadeMeta, QString::number(made));
    return true;
}

struct Theme {
    qint64 id = 0, owner = 0, published = 0;
    int kind = 0;
    QString subject, brief, content, category, tag, season, year, showType, location;
};

const QString kThemeColumns = QStringLiteral(
    "SELECT t.id, t.kind, t.owner_id, t.subject, t.brief, t.content, t.category, t.tag, t.season, t.year, t.show_type, t.location, "
    "t.published FROM themes t ");

Theme themeOf(const QSqlQuery& row)
{
    Theme t;
    t.id = row.value(0).toLongLong();
    t.kind = row.value(1).toInt();
    t.owner = row.value(2).toLongLong();
    t.subject = row.value(3).toString();
    t.brief = row.value(4).toString();
    t.content = row.value(5).toString();
    t.category = row.value(6).toString();
    t.tag = row.value(7).toString();
    t.season = row.value(8).toString();
    t.year = row.value(9).toString();
    t.showType = row.value(10).toString();
    t.location = row.value(11).toString();
    t.published = row.value(12).toLongLong();
    return t;
}

QList<Theme> themes(Shop& shop, const QString& where, const QVariantList& values)
{
    QSqlQuery rows = shop.store().run(kThemeColumns + where, values);
    QList<Theme> out;
    while (rows.next())
        out.append(themeOf(rows));
    return out;
}

// A theme published by now; nothing for an unknown id or one still to come.
std::optional<Theme> publishedTheme(Shop& shop, qint64 id, qint64 now)
{
    const QList<Theme> found = themes(shop, QStringLiteral("WHERE t.id = ? AND t.published <= ?"), {id, now});
    return found.isEmpty() ? std::nullopt : std::optional<Theme>(found.first());
}

// Themes: the list -------------------------------------------------------------------

// The kinds the theme list shows (runway shows have lists of their own).
const QString kListedKinds = QStringLiteral("t.kind != 8");

QJsonObject listItem(Shop& shop, const Theme& theme)
{
    return QJsonObject{{QStringLiteral("mediaId"), theme.id},
                       {QStringLiteral("type"), theme.kind},
                       {QStringLiteral("subject"), theme.subject},
                       {QStringLiteral("brief"), theme.brief},
                       {QStringLiteral("bigCoverImage"), themeCover(shop, theme.subject, theme.id)},
                       {QStringLiteral("categoryName"), theme.category},
                       {QStringLiteral("publishTime"), theme.published}};
}

QJsonObject themeList(Shop& shop, const ShopRequest& request)
{
    const json::Paging page = records::paging(request, 10);
    QJsonArray list;
    for (const Theme& theme : themes(shop, QStringLiteral("WHERE ") + kListedKinds + QStringLiteral(" AND t.published <= ? "
                                                                                                     "ORDER BY t.published DESC, t.id DESC LIMIT ? OFFSET ?"),
                                     {request.now, page.size, page.offset()}))
        list.append(listItem(shop, theme));
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)}});
}

// The themes of one tag: its style or garment, or its category. The app
// shows the highest key first, so the newest theme takes the highest key.
QJsonObject themesByTag(Shop& shop, const ShopRequest& request)
{
    const QString tag = request.text("tag").trimmed();
    if (tag.isEmpty())
        return json::failure(QStringLiteral("请选择标签"));
    const json::Paging page = records::paging(request, 10);
    QJsonArray list;
    for (const Theme& theme : themes(shop, QStringLiteral("WHERE ") + kListedKinds + QStringLiteral(" AND (t.tag = ? OR t.category = ?) "
                                                                                                     "AND t.published <= ? ORDER BY t.published DESC, t.id DESC LIMIT ? OFFSET ?"),
                                     {tag, tag, request.now, page.size, page.offset()}))
        list.prepend(listItem(shop, theme));
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)}});
}

// Themes: the detail -----------------------------------------------------------------

QJsonObject publisher(Shop& shop, qint64 userId)
{
    QJsonObject person = records::person(shop, userId);
    person.insert(QStringLiteral("userNickname"), person[QStringLiteral("username")]);
    return person;
}

// The theme of the same kinds published before this one (the newest when
// it is the first), as a related theme row.
QJsonObject relatedThemes(Shop& shop, const Theme& theme, qint64 now)
{
    QList<Theme> found = themes(shop, QStringLiteral("WHERE ") + kListedKinds + QStringLiteral(" AND t.id != ? AND t.published <= ? "
                                                                                                "ORDER BY t.published < ? DESC, t.published DESC LIMIT 1"),
                                {theme.id, now, theme.published});
    QJsonArray out;
    for (const Theme& related : found) {
        const QString link = themeLink(related.id, related.kind);
        out.append(QJsonObject{{QStringLiteral("mediaId"), related.id},
                               {QStringLiteral("type"), related.kind},
                               {QStringLiteral("subject"), related.subject},
                               {QStringLiteral("content"), related.brief},
                               {QStringLiteral("jumpLink"), link},
                               {QStringLiteral("link"), link},
                               {QStringLiteral("image"), themeCover(shop, related.subject, related.id)},
                               {QStringLiteral("width"), 750},
                               {QStringLiteral("height"), 300}});
    }
    return json::keyed(out);
}

// A goods item as a theme's rows show it.
QJsonArray themeGoods(Shop& shop, qint64 userId, const QString& where, const QVariantList& values)
{
    QVariantList bound{userId};
    bound << values;
    QJsonArray out;
    for (const QJsonValue& row : records::goodsRows(shop, QStringLiteral("SELECT ") + records::goodsColumns() + QStringLiteral(" FROM goods g ") + where,
                                                    bound)) {
        QJsonObject goods = row.toObject();
        goods.insert(QStringLiteral("goodsId"), goods[QStringLiteral("outerGoodsId")]);
        out.append(goods);
    }
    return out;
}

// A shop's claimable coupons as the asker sees them (claimed or not), each
// naming the shop.
QJsonArray shopCoupons(Shop& shop, const ShopRequest& request, qint64 shopId)
{
    Fields fields = request.fields;
    fields.fields.removeIf([](const Field& field) { return field.name == u"method" || field.name == u"viewUserId"; });
    fields.fields.prepend({QStringLiteral("method"), QStringLiteral("coupon.getInfoByViewUserId")});
    fields.fields.append({QStringLiteral("viewUserId"), QString::number(shopId)});
    const QJsonObject reply = shop.answer(QStringLiteral("coupon.getInfoByViewUserId"), fields).value_or(QJsonObject());
    const QJsonObject owner = records::person(shop, shopId);
    const QJsonObject user{{QStringLiteral("userId"), shopId},
                           {QStringLiteral("username"), owner[QStringLiteral("username")]},
                           {QStringLiteral("userType"), owner[QStringLiteral("userType")]}};
    const QJsonObject offers = reply[QStringLiteral("data")].toObject()[QStringLiteral("couponList")].toObject();
    QJsonArray out;
    for (int i = 0; offers.contains(QString::number(i)); ++i) {
        QJsonObject coupon = offers[QString::number(i)].toObject();
        coupon.insert(QStringLiteral("user"), user);
        out.append(coupon);
    }
    return out;
}

// The outfits of an article's style, the most liked first; the first
// carries the coupons of the shop of its first goods.
QJsonObject articleOutfits(Shop& shop, const ShopRequest& request, const Theme& theme)
{
    QSqlQuery ids = shop.store().run(QStringLiteral("SELECT id FROM suits WHERE category = ? ORDER BY collects DESC, id DESC LIMIT 6"), {theme.tag});
    QJsonArray out;
    while (ids.next()) {
        QJsonObject suit = records::suit(shop, request.userId, ids.value(0).toLongLong(), true);
        if (suit.isEmpty())
            continue;
        if (const QJsonObject offer = packageDiscount(shop, ids.value(0).toLongLong(), QStringLiteral("整套购买9折")); !offer.isEmpty())
            suit.insert(QStringLiteral("packageDiscount"), offer);
        if (out.isEmpty()) {
            const qint64 shopId = shop.store()
                                      .value(QStringLiteral("SELECT g.shop_id FROM suit_goods sg JOIN goods g ON g.id = sg.goods_id "
                                                            "WHERE sg.suit_id = ? ORDER BY sg.position LIMIT 1"),
                                             {ids.value(0).toLongLong()})
                                      .toLongLong();
            const QJsonArray coupons = shopId > 0 ? shopCoupons(shop, request, shopId) : QJsonArray();
            if (!coupons.isEmpty())
                suit.insert(QStringLiteral("coupons"), QJsonObject{{QStringLiteral("description"), QStringLiteral("本搭配店铺券，领取后下单立减")},
                                                                   {QStringLiteral("recommendUser"), publisher(shop, shopId)},
                                                                   {QStringLiteral("list"), json::keyed(coupons)}});
        }
        out.append(suit);
    }
    return json::keyed(out);
}

// Three groups of the hottest goods of a category each, a different three
// for each article.
QJsonObject goodsGroups(Shop& shop, const ShopRequest& request, const Theme& theme)
{
    const auto all = categories();
    QJsonArray groups;
    for (int g = 0; g < 3; ++g) {
        const Category& category = all[std::size_t((theme.id + g * 2) % qint64(all.size()))];
        const QJsonArray goods = themeGoods(shop, request.userId,
                                            QStringLiteral("WHERE g.on_shelf = 1 AND g.category_id = ? ORDER BY g.hot DESC, g.id LIMIT 4 OFFSET ?"),
                                            {category.id, int(theme.id % 5) * 4});
        groups.append(QJsonObject{{QStringLiteral("title"), QStringLiteral("本周最佳") + text(category.name)},
                                  {QStringLiteral("brief"), QStringLiteral("这几件%1，这周卖得最好。").arg(text(category.name))},
                                  {QStringLiteral("goods"), json::keyed(goods)}});
    }
    return json::keyed(groups);
}

// A benefit page's goods (one page of them): the shop's goods by category,
// each group named by its category, each goods item with the picture of an
// outfit it is worn in (its own picture when none).
QJsonObject benefitGoods(Shop& shop, const ShopRequest& request, const Theme& theme)
{
    const json::Paging page = records::paging(request, 20);
    const QJsonArray goods = themeGoods(shop, request.userId,
                                        QStringLiteral("WHERE g.on_shelf = 1 AND g.shop_id = ? ORDER BY g.category_id, g.id LIMIT ? OFFSET ?"),
                                        {theme.owner, page.size, page.offset()});
    QJsonArray out;
    for (const QJsonValue& value : goods) {
        QJsonObject item = value.toObject();
        const qint64 id = item[QStringLiteral("goodsId")].toInteger();
        QSqlQuery row = shop.store().run(QStringLiteral("SELECT g.category_id, s.id, s.picture FROM goods g LEFT JOIN suits s ON s.id = "
                                                        "(SELECT suit_id FROM suit_goods WHERE goods_id = g.id ORDER BY suit_id LIMIT 1) WHERE g.id = ?"),
                                         {id});
        if (!row.next())
            continue;
        const Category* category = categoryById(row.value(0).toInt());
        item.insert(QStringLiteral("groupId"), row.value(0).toInt());
        item.insert(QStringLiteral("groupName"), category ? text(category->name) : QStringLiteral("精选"));
        const QString look = row.value(2).toString();
        if (!row.value(1).isNull()) {
            const QSize size = Shop::suitPictureSize(look);
            item.insert(QStringLiteral("suitImage"), shop.suitPicture(look, row.value(1).toLongLong()));
            item.insert(QStringLiteral("suitImageWidth"), size.width());
            item.insert(QStringLiteral("suitImageHeight"), size.height());
        } else {
            item.insert(QStringLiteral("suitImage"), item[QStringLiteral("image")]);
            item.insert(QStringLiteral("suitImageWidth"), 600);
            item.insert(QStringLiteral("suitImageHeight"), 800);
        }
        out.append(item);
    }
    return json::keyed(out);
}

// An activity theme's groups: the shop's outfit activities running now,
// each with its latest entries.
QJsonObject activityGroups(Shop& shop, const ShopRequest& request, const Theme& theme)
{
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT id, name, description FROM activities WHERE starts <= ? AND ends >= ? "
                                                     "ORDER BY ends, id LIMIT 3"),
                                      {request.now, request.now});
    QJsonArray groups;
    while (rows.next()) {
        const QJsonArray suits = records::suitRows(
            shop, request.userId,
            QStringLiteral("WHERE s.id IN (SELECT suit_id FROM activity_suits WHERE activity_id = ?) ORDER BY s.collects DESC, s.id DESC LIMIT 6"),
            {request.userId, rows.value(0).toLongLong()});
        groups.append(QJsonObject{{QStringLiteral("type"), 1},
                                  {QStringLiteral("title"), rows.value(1).toString()},
                                  {QStringLiteral("content"), rows.value(2).toString()},
                                  {QStringLiteral("relatedSuitTag"), theme.tag},
                                  {QStringLiteral("tagName"), QString()},
                                  {QStringLiteral("recommendUser"), publisher(shop, theme.owner)},
                                  {QStringLiteral("suits"), json::keyed(suits)}});
    }
    return json::keyed(groups);
}

// Runway shows -------------------------------------------------------------------------

qint64 lookId(qint64 showId, int position)
{
    return kFirstLookId + showId * 100 + position;
}

int lookLikes(Shop& shop, qint64 id, int base)
{
    return base
        + shop.store().value(QStringLiteral("SELECT COUNT(*) FROM likes WHERE kind = ? AND target = ?"), {kLookLike, id}).toInt();
}

// A show's looks as outfits the app shows (a look has no goods).
QJsonObject showLooks(Shop& shop, const ShopRequest& request, const Theme& show)
{
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT position, look, likes FROM runway_looks WHERE media_id = ? ORDER BY position"),
                                      {show.id});
    QJsonArray out;
    while (rows.next()) {
        const int position = rows.value(0).toInt();
        const qint64 id = lookId(show.id, position);
        const bool liked = request.userId > 0
            && shop.store().value(QStringLiteral("SELECT COUNT(*) FROM likes WHERE user_id = ? AND kind = ? AND target = ?"),
                                  {request.userId, kLookLike, id}).toInt() > 0;
        out.append(QJsonObject{{QStringLiteral("suitId"), id},
                               {QStringLiteral("userId"), show.owner},
                               {QStringLiteral("image"), lookPicture(shop, rows.value(1).toString(), id)},
                               {QStringLiteral("width"), 600},
                               {QStringLiteral("height"), 900},
                               {QStringLiteral("collectCount"), lookLikes(shop, id, rows.value(2).toInt())},
                               {QStringLiteral("isCollected"), liked},
                               {QStringLiteral("commentCount"), shop.store().value(QStringLiteral("SELECT COUNT(*) FROM suit_comments WHERE suit_id = ?"), {id}).toInt()},
                               {QStringLiteral("goodsCount"), 0},
                               {QStringLiteral("content"), QStringLiteral("Look %1").arg(position)}});
    }
    return json::keyed(out);
}

QString showCover(Shop& shop, qint64 showId)
{
    QSqlQuery first = shop.store().run(QStringLiteral("SELECT position, look FROM runway_looks WHERE media_id = ? ORDER BY position LIMIT 1"), {showId});
    return first.next() ? lookPicture(shop, first.value(1).toString(), lookId(showId, first.value(0).toInt())) : QString();
}

// A show as the runway lists show it.
QJsonObject showItem(Shop& shop, const Theme& show)
{
    const QString brand = shop.store().value(QStringLiteral("SELECT name FROM users WHERE id = ?"), {show.owner}).toString();
    return QJsonObject{{QStringLiteral("mediaId"), show.id},
                       {QStringLiteral("brand"), brand},
                       {QStringLiteral("year"), show.year},
                       {QStringLiteral("season"), show.season},
                       {QStringLiteral("showTypeName"), show.showType},
                       {QStringLiteral("subject"), show.subject},
                       {QStringLiteral("location"), show.location},
                       {QStringLiteral("smallCoverImage"), showCover(shop, show.id)},
                       {QStringLiteral("avatar"), shop.avatar(show.owner)},
                       {QStringLiteral("userId"), show.owner},
                       {QStringLiteral("showTime"), show.published}};
}

QJsonArray showItems(Shop& shop, const QString& where, const QVariantList& values)
{
    QJsonArray out;
    for (const Theme& show : themes(shop, QStringLiteral("WHERE t.kind = 8 AND ") + where, values))
        out.append(showItem(shop, show));
    return out;
}

// The hot shows: the newest ten; today's show the newest of all.
QJsonObject hotShows(Shop& shop, const ShopRequest& request)
{
    const int size = std::clamp(int(request.number("pageSize", 10)), 1, 50);
    const QJsonArray hot = showItems(shop, QStringLiteral("t.published <= ? ORDER BY t.published DESC, t.id LIMIT ?"), {request.now, size});
    QJsonObject data{{QStringLiteral("hotList"), json::keyed(hot)}};
    if (!hot.isEmpty())
        data.insert(QStringLiteral("today"), hot.first());
    return json::ok(data);
}

// The brands with shows, the most followed first.
QJsonObject runwayBrands(Shop& shop, const ShopRequest&)
{
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT u.id, u.name, u.user_type FROM users u WHERE u.id IN "
                                                     "(SELECT owner_id FROM themes WHERE kind = 8) ORDER BY u.fans DESC, u.id"));
    QJsonArray list;
    while (rows.next())
        list.append(QJsonObject{{QStringLiteral("userId"), rows.value(0).toLongLong()},
                                {QStringLiteral("username"), rows.value(1).toString()},
                                {QStringLiteral("userType"), rows.value(2).toInt()},
                                {QStringLiteral("avatar"), shop.avatar(rows.value(0).toLongLong())}});
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)}});
}

// A brand's shows, the newest first.
QJsonObject brandShows(Shop& shop, const ShopRequest& request)
{
    const json::Paging page = records::paging(request);
    return json::ok(QJsonObject{{QStringLiteral("list"),
                                 json::keyed(showItems(shop, QStringLiteral("t.owner_id = ? AND t.published <= ? ORDER BY t.published DESC, t.id LIMIT ? OFFSET ?"),
                                                       {request.number("viewUserId"), request.now, page.size, page.offset()}))}});
}

// The detail --------------------------------------------------------------------------

QJsonObject showDetail(Shop& shop, const ShopRequest& request, const Theme& show)
{
    QJsonObject brand = publisher(shop, show.owner);
    brand.insert(QStringLiteral("isFollowed"), request.userId > 0 && followsUser(shop, request.userId, show.owner));
    const QString cover = showCover(shop, show.id);
    return QJsonObject{{QStringLiteral("mediaId"), show.id},
                       {QStringLiteral("type"), RunwayShow},
                       {QStringLiteral("location"), show.location},
                       {QStringLiteral("publishTime"), show.published},
                       {QStringLiteral("userId"), show.owner},
                       {QStringLiteral("subject"), show.subject},
                       {QStringLiteral("content"), show.content},
                       {QStringLiteral("commentCount"), themeCommentCount(shop, show.id)},
                       {QStringLiteral("smallCoverImage"), cover},
                       {QStringLiteral("bigCoverImage"), cover},
                       {QStringLiteral("season"), show.season},
                       {QStringLiteral("year"), show.year},
                       {QStringLiteral("showTypeName"), show.showType},
                       {QStringLiteral("alias"), show.brief},
                       {QStringLiteral("shareLink"), shop.baseUrl() + QStringLiteral("web/tstage?mediaId=%1").arg(show.id)},
                       {QStringLiteral("recommendUser"), brand},
                       {QStringLiteral("suit"), showLooks(shop, request, show)}};
}

QJsonObject themeDetail(Shop& shop, const ShopRequest& request)
{
    const std::optional<Theme> found = publishedTheme(shop, request.number("mediaId"), request.now);
    if (!found)
        return json::failure(QStringLiteral("专题不存在"));
    const Theme& theme = *found;
    if (theme.kind == RunwayShow)
        return json::ok(showDetail(shop, request, theme));
    // A benefit page's later pages carry only its further goods.
    if (theme.kind == Benefit && request.number("page", 1) > 1)
        return json::ok(QJsonObject{{QStringLiteral("list"), benefitGoods(shop, request, theme)}});

    QJsonObject data{{QStringLiteral("mediaId"), theme.id},
                     {QStringLiteral("type"), theme.kind},
                     {QStringLiteral("subject"), theme.subject},
                     {QStringLiteral("brief"), theme.brief},
                     {QStringLiteral("content"), theme.content},
                     {QStringLiteral("publishTime"), theme.published},
                     {QStringLiteral("bigCoverImage"), themeCover(shop, theme.subject, theme.id)},
                     {QStringLiteral("briefImage"), themeCover(shop, theme.subject, theme.id * 10)},
                     {QStringLiteral("briefImageWidth"), 750},
                     {QStringLiteral("briefImageHeight"), 300},
                     {QStringLiteral("recommendUser"), publisher(shop, theme.owner)},
                     {QStringLiteral("canComment"), true},
                     {QStringLiteral("commentCount"), themeCommentCount(shop, theme.id)},
                     {QStringLiteral("collectCount"), themeCollectorCount(shop, theme.id)},
                     {QStringLiteral("isCollected"), themeCollected(shop, request.userId, theme.id)},
                     {QStringLiteral("isSelfMedia"), true},
                     {QStringLiteral("shareLink"), shop.baseUrl() + QStringLiteral("share/media/%1").arg(theme.id)},
                     {QStringLiteral("tagName"), theme.tag},
                     {QStringLiteral("relatedSuitTag"), theme.kind == OutfitArticle || theme.kind == Activity ? theme.tag : QString()},
                     {QStringLiteral("relatedMediaData"), relatedThemes(shop, theme, request.now)}};
    switch (theme.kind) {
    case OutfitArticle:
        data.insert(QStringLiteral("suit"), articleOutfits(shop, request, theme));
        break;
    case GoodsArticle:
        data.insert(QStringLiteral("goodsGroups"), goodsGroups(shop, request, theme));
        break;
    case Sale:
        data.insert(QStringLiteral("goods"),
                    json::keyed(themeGoods(shop, request.userId,
                                           QStringLiteral("WHERE g.on_shelf = 1 AND g.shop_id = ? ORDER BY g.original_price - g.price DESC, g.id LIMIT 12"),
                                           {theme.owner})));
        data.insert(QStringLiteral("coupons"),
                    QJsonObject{{QStringLiteral("description"), QStringLiteral("特卖专享店铺券，领取后下单立减，每人限领一张。")},
                                {QStringLiteral("list"), json::keyed(shopCoupons(shop, request, theme.owner))}});
        break;
    case Benefit:
        data.insert(QStringLiteral("coupons"), json::keyed(shopCoupons(shop, request, theme.owner)));
        data.insert(QStringLiteral("list"), benefitGoods(shop, request, theme));
        break;
    case Activity:
        data.insert(QStringLiteral("list"), activityGroups(shop, request, theme));
        break;
    default:
        break;
    }
    return json::ok(data);
}

// A runway look's like and comments -----------------------------------------------------

// The look kept under a look id: its base likes; nothing when there is no
// such look.
std::optional<int> lookBaseLikes(Shop& shop, qint64 id)
{
    const qint64 local = id - kFirstLookId;
    if (local <= 0)
        return std::nullopt;
    const QVariant likes = shop.store().value(QStringLiteral("SELECT likes FROM runway_looks WHERE media_id = ? AND position = ?"),
                                              {local / 100, local % 100});
    return likes.isValid() ? std::optional<int>(likes.toInt()) : std::nullopt;
}

QJsonObject likeLook(Shop& shop, const ShopRequest& request, bool on)
{
    const qint64 id = request.number("suitId");
    const std::optional<int> base = lookBaseLikes(shop, id);
    if (!base)
        return json::failure(QStringLiteral("内容不存在"));
    const bool done = shop.store().write([&] {
        if (on)
            shop.store().run(QStringLiteral("INSERT OR IGNORE INTO likes (user_id, kind, target, created) VALUES (?, ?, ?, ?)"),
                             {request.userId, kLookLike, id, request.now});
        else
            shop.store().run(QStringLiteral("DELETE FROM likes WHERE user_id = ? AND kind = ? AND target = ?"), {request.userId, kLookLike, id});
        return true;
    });
    if (!done)
        return json::failure(QStringLiteral("操作失败，请稍后再试"));
    return json::ok(QJsonObject{{QStringLiteral("collectCount"), lookLikes(shop, id, *base)}});
}

// A comment on a look, kept with the outfits' comments under the look id
// (the outfits' comment list reads it back).
QJsonObject commentLook(Shop& shop, const ShopRequest& request)
{
    const qint64 id = request.number("suitId");
    const QString content = request.text("content").trimmed().left(500);
    if (!lookBaseLikes(shop, id))
        return json::failure(QStringLiteral("搭配不存在"));
    if (content.isEmpty())
        return json::failure(QStringLiteral("请输入评论内容"));
    QJsonObject made;
    const bool done = shop.store().write([&] {
        made = records::keepSuitComment(shop, id, request.userId, content, request.number("replyToUserId"), request.now);
        return !made.isEmpty();
    });
    return done ? json::ok(made) : json::failure(QStringLiteral("评论失败，请稍后再试"));
}

// The method answers a runway look itself and hands every other id on. What
// an id names is read from the records, never from its size (the app names
// a published outfit by the seconds since 1970, above the looks' ids). A
// look's id is the look's even where an outfit row holds it too: no outfit
// is made under a look's id, but a database kept from before that rule may
// hold one, and the look's likes and comments stay the look's.
void answerLooks(QHash<QString, ShopMethod>& methods, const QString& name, ShopMethod forLooks)
{
    ShopMethod others = methods.value(name);
    methods.insert(name, [others, forLooks](Shop& shop, const ShopRequest& request) {
        if (others && !lookBaseLikes(shop, request.number("suitId")))
            return others(shop, request);
        return forLooks(shop, request);
    });
}

} // namespace

} // namespace themedata

using namespace themedata;

bool addThemes(Shop& shop, quint64 seed, qint64 made, QString* error)
{
    if (!shop.store().meta(kThemesMadeMeta).isEmpty())
        return true;
    if (shop.store().write([&] { return makeThemes(shop.store(), seed, made); }))
        return true;
    *error = QStringLiteral("cannot make the themes: %1").arg(shop.store().lastError());
    return false;
}

bool isRunwayLook(Shop& shop, qint64 id)
{
    return lookBaseLikes(shop, id).has_value();
}

int newThemeCount(Shop& shop, qint64 since, qint64 now)
{
    return shop.store()
        .value(QStringLiteral("SELECT COUNT(*) FROM themes t WHERE ") + kListedKinds + QStringLiteral(" AND t.published > ? AND t.published <= ?"),
               {since, now})
        .toInt();
}

bool answerRunwayBrandFacts(qint64 userId, QJsonObject& profile)
{
    for (const RunwayBrand& brand : kRunwayBrands) {
        if (brand.id != userId)
            continue;
        const std::pair<const char*, const char16_t*> facts[] = {
            {"location", brand.city}, {"createYear", brand.founded}, {"creator", brand.founder}, {"cdo", brand.designer}};
        for (const auto& [key, value] : facts) {
            if (text(value).isEmpty())
                profile.remove(QLatin1String(key));
            else
                profile.insert(QLatin1String(key), text(value));
        }
        return true;
    }
    return false;
}

void addThemeMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("media.getList"), themeList);
    methods.insert(QStringLiteral("media.getListByTag"), themesByTag);
    methods.insert(QStringLiteral("media.getMedia"), themeDetail);
    methods.insert(QStringLiteral("tstage.getHot"), hotShows);
    methods.insert(QStringLiteral("tstage.getBrandList"), runwayBrands);
    methods.insert(QStringLiteral("media.getListByUserId"), brandShows);
    answerLooks(methods, QStringLiteral("suit.collectSuit"), [](Shop& shop, const ShopRequest& request) { return likeLook(shop, request, true); });
    answerLooks(methods, QStringLiteral("suit.decollectSuit"), [](Shop& shop, const ShopRequest& request) { return likeLook(shop, request, false); });
    answerLooks(methods, QStringLiteral("suit.comment"), commentLook);
}

} // namespace demo
