/*
 * Decides from the bytes themselves whether an upload is a picture the service serves, and under
 * which type; it also derives a new path for a clashing upload and checks uploaders' keys.
 * decodePicture and pictureTypeOf each wrap the bytes in a read-only buffer and pass Qt's detected
 * format name through typeOfFormat. A format missing from that map gives no type on either path.
 */
#include "uploaded_pictures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>

namespace demo {

namespace {

// The type of each picture format the service serves, by Qt's format name.
QByteArray typeOfFormat(const QByteArray& format)
{
    // Qt may report a format name in either case, and both "jpg" and "jpeg" map to image/jpeg.
    const QByteArray name = format.toLower();
    if (name == "jpeg" || name == "jpg")
        return "image/jpeg";
    if (name == "png" || name == "gif" || name == "webp" || name == "bmp")
        return "image/" + name;
    return QByteArray();
}

} // namespace

std::optional<PictureFacts> decodePicture(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader picks the format from the bytes' content.
    reader.setDecideFormatFromContent(true);
    const QByteArray type = typeOfFormat(reader.format());
    if (type.isEmpty())
        return std::nullopt;
    const QImage image = reader.read();
    // A reader can name a format and still fail on broken or cut-off data; a null or empty image
    // turns those away.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    return PictureFacts{type, image.size()};
}

QByteArray pictureTypeOf(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Only the format check runs here, with no full decode, so bytes that decodePicture would
    // refuse can still get a type.
    return typeOfFormat(QImageReader::imageFormat(&buffer));
}

QString pathForOtherBytes(const QString& path, const QByteArray& data)
{
    const QString mark = QLatin1Char('-')
        + QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex().left(16));
    // A dot counts as the ending only when it comes after the last slash: "/img/a.b/c" has no
    // ending and gets the mark at its end.
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash ? path.left(dot) + mark + path.mid(dot) : path + mark;
}

bool hasPictureEnding(const QString& path)
{
    for (const char* ending : {".jpg", ".jpeg", ".png", ".gif", ".webp"})
        if (path.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    return false;
}

bool isPictureKey(const QString& key)
{
    if (!hasPictureEnding(key))
        return false;
    for (const QString& part : key.split(u'/')) {
        // Empty, "." and ".." parts turn away keys such as "a//b.jpg", "../x.jpg" and any key with
        // a leading or trailing slash.
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
        // The code-point check keeps the key to ASCII; isLetterOrNumber alone would also let
        // letters from other scripts through.
        for (const QChar c : part)
            if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.')))
                return false;
    }
    return true;
}

} // namespace demo
