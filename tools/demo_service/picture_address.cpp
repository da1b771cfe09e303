/*
 * Parses request paths under "/img/" into a PictureAddress that says which picture to draw, and
 * gives each kind of picture its natural pixel size. The path is split on "/" before its segments
 * are percent-decoded, so an encoded slash stays inside its segment. The first segment picks the
 * form: "g" goods, "o" or "r" outfit, "a" avatar, "c" card. A wrong segment count, an unknown form
 * or a bad file name gives nullopt.
 */
#include "picture_address.h"

#include "cards.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace demo {

namespace {

QString decoded(const QString& segment)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(segment.toUtf8()));
}

QColor colourOf(const QString& hex)
{
    // Only exactly six hex digits give a colour, read as 0xRRGGBB: "ff0000" is red, while "f00" or
    // "#ff0000" gives an invalid QColor.
    static const QRegularExpression sixHex(QStringLiteral("^[0-9a-fA-F]{6}$"));
    if (!sixHex.match(hex).hasMatch())
        return QColor();
    return QColor::fromRgb(hex.toUInt(nullptr, 16));
}

// "<id>.jpg" (or .png where allowed): the id and whether it is a PNG; false
// when the segment has another ending or no id.
bool readFileName(const QString& segment, bool pngAllowed, QString* id, bool* png)
{
    // Endings are compared in lower case, so "A.JPG" is accepted and the id keeps its case, "A".
    // Both endings have four characters, so one left() strips either.
    const QString lower = segment.toLower();
    *png = lower.endsWith(u".png");
    if (!lower.endsWith(u".jpg") && !(pngAllowed && *png))
        return false;
    *id = segment.left(segment.size() - 4);
    return !id->isEmpty();
}

} // namespace

std::optional<PictureAddress> readPictureAddress(const QString& encodedPath)
{
    if (!encodedPath.startsWith(u"/img/"))
        return std::nullopt;
    QStringList parts = encodedPath.mid(5).split(u'/');
    if (parts.isEmpty())
        return std::nullopt;
    for (QString& part : parts)
        part = decoded(part);

    PictureAddress address;
    address.seed = encodedPath;
    const QString form = parts.takeFirst();
    if (form == u"g" && parts.size() == 3) {
        address.kind = PictureAddress::Kind::Goods;
        address.garments = {{parts[0], colourOf(parts[1])}};
        QString name;
        if (!readFileName(parts[2], false, &name, &address.png))
            return std::nullopt;
        // For example "/img/g/shirt/ff0000/p12-3.jpg" gives the garment "shirt" in red, id "p12"
        // and view 3. The last dash splits off the view; a non-number after it still drops the
        // suffix from the id and gives view 0.
        const qsizetype dash = name.lastIndexOf(u'-');
        address.id = dash < 0 ? name : name.left(dash);
        bool number = false;
        const int view = dash < 0 ? 0 : name.mid(dash + 1).toInt(&number);
        address.view = number ? std::max(view, 0) : 0;
        return address;
    }
    if ((form == u"o" || form == u"r") && parts.size() == 2) {
        address.kind = PictureAddress::Kind::Outfit;
        address.runway = form == u"r";
        // Outfit items are "+"-joined "name-colour" pairs, with empty items skipped and items past
        // kMaxOutfitGarments dropped; an item without a dash has no colour.
        for (const QString& item : parts[0].split(u'+', Qt::SkipEmptyParts)) {
            if (address.garments.size() == kMaxOutfitGarments)
                break;
            const qsizetype dash = item.lastIndexOf(u'-');
            address.garments.append(dash < 0 ? Garment{item, QColor()} : Garment{item.left(dash), colourOf(item.mid(dash + 1))});
        }
        if (!readFileName(parts[1], false, &address.id, &address.png))
            return std::nullopt;
        return address;
    }
    if (form == u"a" && parts.size() == 1) {
        address.kind = PictureAddress::Kind::Avatar;
        if (!readFileName(parts[0], false, &address.id, &address.png))
            return std::nullopt;
        return address;
    }
    if (form == u"c" && parts.size() == 3) {
        address.kind = PictureAddress::Kind::Card;
        address.style = parts[0];
        address.text = parts[1];
        if (!readFileName(parts[2], true, &address.id, &address.png))
            return std::nullopt;
        return address;
    }
    return std::nullopt;
}

QSize naturalPictureSize(const PictureAddress& address)
{
    switch (address.kind) {
    case PictureAddress::Kind::Goods:
        return {600, 800};
    case PictureAddress::Kind::Outfit:
        return {600, 900};
    case PictureAddress::Kind::Avatar:
        return {200, 200};
    case PictureAddress::Kind::Card:
        break;
    }
    // Card sizes depend on the style; the other kinds return fixed sizes above.
    const QString& style = address.style;
    if (style == u"banner" || style == u"cover")
        return {750, 300};
    if (style == u"pay")
        return {560, 90}; // the checkout's payment rows are 280 x 45 points
    if (style == u"brand" || style == u"tag")
        return {300, 300};
    if (style == u"message")
        return {600, 800}; // a photo sent in the feedback conversation, upright as the replies give it (3 by 4)
    if (style == u"theme")
        return {600, 900};
    // The size table's dimensions depend on its text.
    if (style == u"sizetable")
        return sizeTableSize(address.text);
    // Any other card style is a 600 by 600 square.
    return {600, 600};
}

} // namespace demo
