// Runway shows: the recorded shows of each brand ("media.getListByUserId"),
// each cover made the picture of the first outfit its show opens on. A
// show's outfits are the shop's own, the most liked of the show's style
// ("relatedSuitTag" of its recorded "media.getMedia", filled in like a theme
// article's), so the cover, the show's rows and the viewer show one and the
// same dressed figure. The hot list ("tstage.getHot") stays the reply book's.

#include "shop.h"
#include "shop_json.h"
#include "shop_records.h"

#include <QJsonArray>

namespace demo {
namespace {

// The picture of the first outfit of a recorded runway show (content type
// 8); empty for any other id.
QString firstOutfitPicture(Shop& shop, const ShopRequest& request, qint64 mediaId)
{
    Fields fields;
    fields.fields.append({QStringLiteral("mediaId"), QString::number(mediaId)});
    const QJsonObject reply = shop.recordedReply(QStringLiteral("media.getMedia"), fields);
    const QJsonObject show = reply[QStringLiteral("data")].toObject();
    if (reply[QStringLiteral("result")].toInt() != 0 || show[QStringLiteral("type")].toInt() != 8
        || show[QStringLiteral("mediaId")].toInteger() != mediaId)
        return QString();
    const QString tag = show[QStringLiteral("relatedSuitTag")].toString();
    const QJsonArray first = records::suitRows(
        shop, request.userId,
        QStringLiteral("WHERE (? = '' OR s.id IN (SELECT suit_id FROM suit_tags WHERE tag = ?)) "
                       "ORDER BY s.collects DESC, s.id DESC LIMIT 1"),
        {request.userId, tag, tag});
    return first.isEmpty() ? QString() : first.first()[QStringLiteral("image")].toString();
}

QJsonObject withCover(Shop& shop, const ShopRequest& request, QJsonObject show)
{
    const QString cover = firstOutfitPicture(shop, request, show[QStringLiteral("mediaId")].toInteger());
    if (!cover.isEmpty())
        show.insert(QStringLiteral("smallCoverImage"), cover);
    return show;
}

QJsonObject withCovers(Shop& shop, const ShopRequest& request, QJsonObject list)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        it.value() = withCover(shop, request, it.value().toObject());
    return list;
}

// The recorded reply of the method with the covers of the shows under the
// list keys and the single keys put in.
ShopMethod recordedShows(const QString& method, const QStringList& listKeys, const QStringList& singleKeys)
{
    return [method, listKeys, singleKeys](Shop& shop, const ShopRequest& request) {
        QJsonObject reply = shop.recordedReply(method, request.fields);
        if (reply.isEmpty())
            return json::failure(QStringLiteral("未知的方法"));
        if (reply[QStringLiteral("result")].toInt() != 0)
            return reply;
        QJsonObject data = reply[QStringLiteral("data")].toObject();
        // One page holds every show: the pages after it are empty.
        const bool afterLast = request.number("page", 1) > 1;
        for (const QString& key : listKeys)
            if (data[key].isObject())
                data.insert(key, afterLast ? QJsonObject() : withCovers(shop, request, data[key].toObject()));
        for (const QString& key : singleKeys)
            if (data[key].isObject())
                data.insert(key, withCover(shop, request, data[key].toObject()));
        reply.insert(QStringLiteral("data"), data);
        return reply;
    };
}

} // namespace

void addRunwayMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("media.getListByUserId"),
                   recordedShows(QStringLiteral("media.getListByUserId"), {QStringLiteral("list")}, {}));
}

} // namespace demo
