// How to dress for a figure: the suggestions of each figure type of the
// how-to-dress page ("suit.getTagListByCategory"), each naming a garment the
// shop's outfits carry as a tag and pictured by the most popular of those
// outfits, so a suggestion shows what it advises and opens outfits that
// follow it. Type 1 is the combinations of two such garments.

#include "shop.h"
#include "shop_json.h"
#include "shop_words.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace demo {

namespace {

struct Advice {
    const char16_t* tag; // a garment's name, as the outfits are tagged
    const char16_t* text;
};

struct Figure {
    int type;
    const char16_t* name;
    std::initializer_list<Advice> advice;
};

// The figure types of the how-to-dress page (type 1, the combinations, is
// made from the outfits).
const Figure kFigures[] = {
    {2, u"胖人",
     {{u"连衣裙", u"V领收腰的连衣裙拉长颈部线条，遮住腰腹，显瘦又利落。"},
      {u"阔腿裤", u"垂感阔腿裤修饰腿型，选深色更显瘦。"},
      {u"开衫", u"长款开衫敞开穿，竖向线条把身形拉长。"},
      {u"大衣", u"过膝大衣直身剪裁，不贴身也不显胖。"}}},
    {3, u"腿粗",
     {{u"半身裙", u"A字半身裙遮住大腿最粗的部分，露出纤细小腿。"},
      {u"阔腿裤", u"阔腿裤把腿型藏起来，垂感面料走路更显飘逸。"},
      {u"长裤", u"直筒长裤从臀部笔直落下，腿型看起来更直。"},
      {u"靴子", u"及踝短靴和裤脚同色，腿看起来更长更细。"}}},
    {4, u"矮个子",
     {{u"高跟鞋", u"一双细跟高跟鞋，腿长瞬间多出几厘米。"},
      {u"外套", u"短款外套让上身比例更紧凑，避免被衣服压个子。"},
      {u"短裤", u"高腰短裤露出腿部，比例立刻拉高。"},
      {u"半身裙", u"高腰短裙提高腰线，上衣扎进去更显高。"}}},
    {5, u"皮肤黑",
     {{u"衬衫", u"白衬衫提亮肤色，干净又精神。"},
      {u"毛衣", u"酒红、驼色的毛衣衬得皮肤更有光泽。"},
      {u"雪纺衫", u"米白、杏色的雪纺衫柔和不挑肤色。"}}},
    {6, u"PP大",
     {{u"连衣裙", u"A字连衣裙从腰部散开，弱化臀部曲线。"},
      {u"大衣", u"长款大衣盖住臀部，下身搭修身款平衡比例。"},
      {u"半身裙", u"深色半身裙收住下半身，上身用亮色吸引视线。"}}},
    {7, u"小肚腩",
     {{u"阔腿裤", u"高腰阔腿裤包住小肚腩，上衣扎进去显腰细。"},
      {u"雪纺衫", u"宽松的雪纺衫在胸下散开，遮住腹部又显温柔。"},
      {u"连衣裙", u"高腰连衣裙把视线带到腰线以上。"}}},
    {8, u"手臂粗",
     {{u"开衫", u"宽松开衫把手臂藏进去，慵懒又时髦。"},
      {u"衬衫", u"衬衫袖子挽起，露出小臂最细的地方。"},
      {u"雪纺衫", u"飘逸的雪纺袖遮住上臂，不显壮。"}}},
};

// The most popular outfit carrying all the tags, one not yet shown when
// there is one: its id and look, or none.
std::optional<std::pair<qint64, QString>> outfitWithTags(Shop& shop, const QStringList& tags, QSet<qint64>* shown = nullptr)
{
    QString sql = QStringLiteral("SELECT s.id, s.picture FROM suits s WHERE 1");
    QVariantList values;
    for (const QString& tag : tags) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM suit_tags t WHERE t.suit_id = s.id AND t.tag = ?)");
        values << tag;
    }
    // An outer layer drawn over the garment would hide what the card shows:
    // outfits without one come first, unless a tag names one.
    static const QStringList outer{QStringLiteral("大衣"), QStringLiteral("外套"), QStringLiteral("开衫")};
    const bool showsOuter = std::any_of(tags.begin(), tags.end(), [](const QString& tag) { return outer.contains(tag); });
    const QString covered = showsOuter ? QStringLiteral("s.id < 0")
                                       : QStringLiteral("(s.picture LIKE 'coat-%' OR s.picture LIKE '%+coat-%' OR s.picture LIKE 'jacket-%' "
                                                        "OR s.picture LIKE '%+jacket-%' OR s.picture LIKE 'cardigan-%' OR s.picture LIKE '%+cardigan-%')");
    QSqlQuery rows = shop.store().run(sql + QStringLiteral(" ORDER BY ") + covered + QStringLiteral(", s.hot DESC, s.collects DESC, s.id LIMIT 50"),
                                      values);
    std::optional<std::pair<qint64, QString>> found;
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        if (!found || (shown && shown->contains(found->first) && !shown->contains(id)))
            found = std::pair{id, rows.value(1).toString()};
        if (!shown || !shown->contains(found->first))
            break;
    }
    if (found && shown)
        shown->insert(found->first);
    return found;
}

QJsonObject suggestion(Shop& shop, const QStringList& tags, const QString& text, QSet<qint64>* shown)
{
    const auto outfit = outfitWithTags(shop, tags, shown);
    if (!outfit)
        return QJsonObject();
    const QSize size = Shop::suitPictureSize(outfit->second);
    QJsonArray names;
    for (const QString& tag : tags)
        names.append(tag);
    return QJsonObject{{QStringLiteral("image"), shop.suitPicture(outfit->second, outfit->first)},
                       {QStringLiteral("width"), size.width()},
                       {QStringLiteral("height"), size.height()},
                       {QStringLiteral("description"), text},
                       {QStringLiteral("tags"), json::keyed(names)}};
}

// The garment names the outfits carry as tags.
QSet<QString> garmentNames()
{
    QSet<QString> names;
    for (const Garment& garment : garments())
        names.insert(QString::fromUtf16(garment.name));
    return names;
}

// Type 1: the pairs of garments most often worn together.
QJsonArray combinations(Shop& shop)
{
    static const QSet<QString> garmentTags = garmentNames();
    QSqlQuery pairs = shop.store().run(QStringLiteral(
        "SELECT a.tag, b.tag, COUNT(*) AS n FROM suit_tags a JOIN suit_tags b ON b.suit_id = a.suit_id AND a.tag < b.tag "
        "GROUP BY a.tag, b.tag ORDER BY n DESC, a.tag, b.tag LIMIT 60"));
    QJsonArray items;
    QSet<qint64> shown;
    while (pairs.next() && items.size() < 8) {
        const QString first = pairs.value(0).toString(), second = pairs.value(1).toString();
        if (!garmentTags.contains(first) || !garmentTags.contains(second))
            continue;
        const QJsonObject item = suggestion(shop, {first, second},
                                            QStringLiteral("%1配%2，%3套搭配都这样穿。").arg(first, second).arg(pairs.value(2).toInt()), &shown);
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

QJsonObject figureSuggestions(Shop& shop, const ShopRequest& request)
{
    const qint64 type = request.number("categoryId");
    if (type == 1)
        return json::ok(json::keyed(combinations(shop)));
    for (const Figure& figure : kFigures) {
        if (figure.type != type)
            continue;
        QJsonArray items;
        QSet<qint64> shown;
        for (const Advice& advice : figure.advice) {
            const QJsonObject item = suggestion(shop, {QString::fromUtf16(advice.tag)}, QString::fromUtf16(advice.text), &shown);
            if (!item.isEmpty())
                items.append(item);
        }
        return json::ok(json::keyed(items));
    }
    return json::failure(QStringLiteral("没有这种身材的搭配"));
}

} // namespace

QJsonObject figureOutfits(Shop& shop)
{
    QJsonArray figures;
    for (const Figure& figure : kFigures) {
        for (const Advice& advice : figure.advice) {
            if (const auto outfit = outfitWithTags(shop, {QString::fromUtf16(advice.tag)})) {
                figures.append(QJsonObject{{QStringLiteral("tag"), QString::fromUtf16(figure.name)},
                                           {QStringLiteral("image"), shop.suitPicture(outfit->second, outfit->first)}});
                break;
            }
        }
    }
    return json::keyed(figures);
}

void addFigureMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("suit.getTagListByCategory"), figureSuggestions);
}

} // namespace demo
