// Publishing and editing an outfit ("suit.set") and the pictures uploaded
// for it or for a profile, kept in the shop's database so that they survive
// a restart.

#include "shop.h"
#include "shop_json.h"
#include "shop_records.h"
#include "shop_words.h"
#include "uploaded_pictures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QSqlQuery>

#include <algorithm>

namespace demo {

namespace {

// All uploaded pictures together stay under this (a new one past it is not kept).
constexpr qint64 kMaxKeptUploadBytes = 256 * 1024 * 1024;
constexpr int kMaxSuitGoods = 20;

// The look column of an outfit made from an uploaded picture:
// "upload:<path>:<width>x<height>", the path below the service's address.
const QString kUploadLook = QStringLiteral("upload:");

QString uploadLook(const QString& path, QSize size)
{
    return kUploadLook + path + QStringLiteral(":%1x%2").arg(size.width()).arg(size.height());
}

// The pixel size of a picture, or an empty size when it is none.
QSize pictureSize(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    return size.isValid() && size.width() > 0 && size.height() > 0 ? size : QSize();
}

// The goods ids of the request: "goodsList" or "goodsList[n]", each a
// number or a comma-separated list of them; known goods only, in order.
QList<qint64> goodsIdsOf(Shop& shop, const ShopRequest& request)
{
    QList<qint64> ids;
    for (const Field& field : request.fields.fields) {
        if (field.name != u"goodsList" && !field.name.startsWith(u"goodsList["))
            continue;
        for (const QString& part : field.value.split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 id = part.trimmed().toLongLong(&ok);
            if (ok && id > 0 && !ids.contains(id) && ids.size() < kMaxSuitGoods
                && shop.store().value(QStringLiteral("SELECT COUNT(*) FROM goods WHERE id = ?"), {id}).toInt() == 1)
                ids << id;
        }
    }
    return ids;
}

// Why the user may not write an outfit under the id, or empty when they
// may: their own outfit is edited, and an id no record holds gets a new one
// (`isNew`). A runway look, another user's outfit and an id rows are kept
// under are never written: a new outfit there would take over the likes
// and comments kept under the id, and deleting it would delete them.
QString refusalToWrite(Shop& shop, qint64 userId, qint64 id, bool* isNew)
{
    *isNew = false;
    if (isRunwayLook(shop, id))
        return QStringLiteral("秀场造型不能修改");
    if (const QVariant owner = shop.store().value(QStringLiteral("SELECT owner_id FROM suits WHERE id = ?"), {id}); owner.isValid())
        return owner.toLongLong() == userId ? QString() : QStringLiteral("不能修改别人的穿搭");
    if (records::suitIdHeld(shop, id))
        return QStringLiteral("这个穿搭编号已被占用，请重新发布");
    *isNew = true;
    return QString();
}

QJsonObject setSuit(Shop& shop, const ShopRequest& request)
{
    const qint64 asked = request.number("suitId");
    if (asked <= 0)
        return json::failure(QStringLiteral("穿搭不存在"));
    // Asked before the picture is kept: a refused request keeps nothing.
    bool isNew = false;
    if (const QString refusal = refusalToWrite(shop, request.userId, asked, &isNew); !refusal.isEmpty())
        return json::failure(refusal);
    const QString content = request.text("content").trimmed().left(1000);
    const QList<qint64> goods = goodsIdsOf(shop, request);

    // The picture: sent with the request, or uploaded before under "imagePath".
    QString look;
    if (const FilePart* sent = sentPicture(request, QStringLiteral("image"))) {
        QString refusal;
        const std::optional<KeptPicture> kept = keepPicture(shop, *sent, &refusal);
        if (!kept)
            return json::failure(refusal);
        look = uploadLook(kept->path, kept->size);
    } else if (const QString key = request.text("imagePath"); !key.isEmpty()) {
        if (key.contains(QLatin1String("..")) || key.startsWith(u'/') || key.contains(u':') || key.size() > 200)
            return json::failure(QStringLiteral("图片地址不对"));
        QSize size(int(request.number("width")), int(request.number("height")));
        if (const auto kept = shop.upload(QStringLiteral("/img/") + key)) {
            const QSize read = pictureSize(kept->first);
            if (read.isValid())
                size = read;
        }
        if (size.width() <= 0 || size.height() <= 0 || size.width() > 20000 || size.height() > 20000)
            size = QSize(600, 700);
        look = uploadLook(QStringLiteral("img/") + key, size);
    }

    QString refusal;
    const bool done = shop.store().write([&] {
        if (!isNew) {
            shop.store().run(QStringLiteral("UPDATE suits SET content = ? WHERE id = ?"), {content, asked});
            if (!look.isEmpty())
                shop.store().run(QStringLiteral("UPDATE suits SET picture = ? WHERE id = ?"), {look, asked});
            shop.store().run(QStringLiteral("DELETE FROM suit_goods WHERE suit_id = ?"), {asked});
        } else {
            if (look.isEmpty()) {
                refusal = QStringLiteral("请先选择照片");
                return false;
            }
            // The style of the outfit: the first the publisher's goods name, else an everyday one.
            QString style = QStringLiteral("通勤");
            for (const qint64 id : goods) {
                const QString garment = shop.store().value(QStringLiteral("SELECT garment FROM goods WHERE id = ?"), {id}).toString();
                if (const Garment* known = garmentByKey(garment)) {
                    style = QString::fromUtf16(known->name);
                    break;
                }
            }
            shop.store().run(QStringLiteral("INSERT INTO suits (id, owner_id, content, category, created, collects, hot, picture) "
                                            "VALUES (?, ?, ?, ?, ?, 0, 0, ?)"),
                             {asked, request.userId, content, style, request.now, look});
        }
        // Published for an outfit activity that runs: entered in it.
        if (const qint64 activity = request.number("activityId"); activity > 0)
            shop.store().run(QStringLiteral("INSERT OR IGNORE INTO activity_suits (activity_id, suit_id) SELECT id, ? FROM activities "
                                            "WHERE id = ? AND starts <= ? AND ends > ?"),
                             {asked, activity, request.now, request.now});
        shop.store().run(QStringLiteral("DELETE FROM suit_tags WHERE suit_id = ?"), {asked});
        for (int i = 0; i < goods.size(); ++i) {
            shop.store().run(QStringLiteral("INSERT INTO suit_goods (suit_id, position, goods_id) VALUES (?, ?, ?)"), {asked, i, goods[i]});
            const QString garment = shop.store().value(QStringLiteral("SELECT garment FROM goods WHERE id = ?"), {goods[i]}).toString();
            if (const Garment* known = garmentByKey(garment))
                shop.store().run(QStringLiteral("INSERT OR IGNORE INTO suit_tags (suit_id, tag) VALUES (?, ?)"),
                                 {asked, QString::fromUtf16(known->name)});
        }
        return true;
    });
    if (!done)
        return json::failure(refusal.isEmpty() ? QStringLiteral("发布失败") : refusal);
    return json::ok(QJsonObject{{QStringLiteral("suitId"), asked}});
}

} // namespace

const FilePart* sentPicture(const ShopRequest& request, const QString& part)
{
    const FilePart* sent = nullptr;
    for (const FilePart& file : request.fields.files)
        if (file.name == part && !file.data.isEmpty())
            sent = &file;
    return sent;
}

std::optional<KeptPicture> keepPicture(Shop& shop, const FilePart& file, QString* refusal)
{
    const QSize size = pictureSize(file.data);
    if (!size.isValid()) {
        *refusal = QStringLiteral("图片无法读取");
        return std::nullopt;
    }
    const QString path =
        QStringLiteral("img/u/%1.jpg").arg(QString::fromLatin1(QCryptographicHash::hash(file.data, QCryptographicHash::Sha1).toHex()));
    const std::optional<QString> kept = shop.keepUpload(QLatin1Char('/') + path, file.data, refusal);
    if (!kept)
        return std::nullopt;
    return KeptPicture{kept->mid(1), size};
}

std::optional<QString> Shop::keepUpload(const QString& path, const QByteArray& data, QString* refusal)
{
    const auto refuse = [refusal](const QString& why) {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    if (path.isEmpty() || data.isEmpty())
        return refuse(QStringLiteral("没有收到图片"));
    const std::optional<PictureFacts> picture = decodePicture(data);
    if (!picture)
        return refuse(QStringLiteral("上传的文件不是图片"));
    std::optional<QString> kept;
    QString why;
    store_.write([&] {
        // A path that holds other bytes keeps them; the new ones go to a path of their own.
        QString target = path;
        for (int attempt = 0; attempt < 2; ++attempt) {
            QSqlQuery held = store_.run(QStringLiteral("SELECT data FROM uploads WHERE path = ?"), {target});
            if (!held.next())
                break;
            if (held.value(0).toByteArray() == data) {
                kept = target; // the same address holds the same picture already
                return true;
            }
            if (attempt == 1) {
                why = QStringLiteral("图片名已被占用");
                return false;
            }
            target = pathForOtherBytes(path, data);
        }
        const qint64 total = store_.value(QStringLiteral("SELECT COALESCE(SUM(LENGTH(data)), 0) FROM uploads")).toLongLong();
        if (total + data.size() > kMaxKeptUploadBytes) {
            why = QStringLiteral("图片太多了，请稍后再试");
            return false;
        }
        store_.run(QStringLiteral("INSERT INTO uploads (path, type, data, created) VALUES (?, ?, ?, ?)"),
                   {target, QString::fromLatin1(picture->type), data, now()});
        kept = target;
        return true;
    });
    if (!kept)
        return refuse(why.isEmpty() ? QStringLiteral("图片保存失败") : why);
    return kept;
}

std::optional<std::pair<QByteArray, QByteArray>> Shop::upload(const QString& path)
{
    QSqlQuery row = store_.run(QStringLiteral("SELECT data FROM uploads WHERE path = ?"), {path});
    if (!row.next())
        return std::nullopt;
    // The type is read from the bytes: what an earlier version kept under
    // the uploader's type, and is no picture, is not served.
    const QByteArray data = row.value(0).toByteArray();
    const QByteArray type = pictureTypeOf(data);
    if (type.isEmpty())
        return std::nullopt;
    return std::pair{data, type};
}

void createUploadTable(Store& store)
{
    store.run(QStringLiteral("CREATE TABLE IF NOT EXISTS uploads (path TEXT PRIMARY KEY, type TEXT NOT NULL, data BLOB NOT NULL, "
                             "created INTEGER NOT NULL)"));
}

bool isUploadLook(const QString& look)
{
    return look.startsWith(kUploadLook);
}

QString uploadLookPath(const QString& look)
{
    return look.mid(kUploadLook.size()).section(u':', 0, 0);
}

QSize uploadLookSize(const QString& look)
{
    const QStringList wh = look.mid(kUploadLook.size()).section(u':', 1).split(u'x');
    const QSize size(wh.value(0).toInt(), wh.value(1).toInt());
    return size.width() > 0 && size.height() > 0 ? size : QSize(600, 700);
}

void addSuitMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("suit.set"), setSuit);
}

} // namespace demo
