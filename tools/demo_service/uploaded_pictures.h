#pragma once

// What uploaded bytes are as a picture. The service keeps only bytes that
// decode as a picture of a kind it serves, and serves them under the type
// read from the bytes, never under the type the uploader claimed: a page
// uploaded as "a.png" must not come back as a page on the service's origin.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace demo {

struct PictureFacts {
    QByteArray type; // "image/jpeg", "image/png", "image/gif", "image/webp" or "image/bmp"
    QSize size;
};

// The bytes decoded whole as a JPEG, PNG, GIF, WebP or BMP picture: their
// type and pixel size; nothing when they are anything else (a page, a script,
// a vector drawing, a broken or cut-off picture).
std::optional<PictureFacts> decodePicture(const QByteArray& data);

// The type of picture the bytes start as (read from their first bytes only,
// for serving bytes kept before), or an empty type when they start as none
// of the kinds above.
QByteArray pictureTypeOf(const QByteArray& data);

// The path an upload goes to when the path asked for holds other bytes: the
// name with the start of the bytes' SHA-1 before its ending
// ("/img/a/b.jpg" -> "/img/a/b-3f786850e387550f.jpg").
QString pathForOtherBytes(const QString& path, const QByteArray& data);

// Whether the path ends as the pictures the service serves do (".jpg",
// ".jpeg", ".png", ".gif", ".webp", any case).
bool hasPictureEnding(const QString& path);

// Whether an uploader's key can name a picture the service serves at
// "/img/<key>": folders and a name of ASCII letters, digits, "_", "-" and
// ".", none of them empty, "." or "..", ending as a picture does
// ("suit/500/3f78_1024.jpg"). Anything else would be kept where no address
// reaches it, or outside the pictures' folder.
bool isPictureKey(const QString& key);

} // namespace demo
