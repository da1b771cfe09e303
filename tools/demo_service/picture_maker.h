#pragma once

// Pictures drawn on request. An address of the generated data's forms
// (picture_address.h) is drawn for what it says it shows: a garment of its
// kind in its colour, a figure wearing the outfit's garments, a portrait, a
// card with its text. Any other picture address the replies name gets a
// simple illustration of its own (a dressed figure, a garment, bag or shoe,
// or a round-faced portrait) in colours taken from a hash of the address.
// The same address always gives the same bytes.

#include "picture_address.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace demo {

enum class PictureKind {
    Outfit,  // a dressed figure
    Product, // a garment, a bag or a shoe
    Avatar,  // a round-faced portrait
    Banner,  // a wide picture: a figure beside a product
};

// The kind of picture an address stands for. `key` is the name it has in a
// reply ("avatar", "image", ...) and `inGoods` whether the record holding it
// is a product; without them (an address no reply names) the path alone
// decides ("/img/avatar/9.jpg" is a portrait, "/img/goods/1.jpg" a product).
PictureKind pictureKindFor(const QString& path, const QString& key = QString(), bool inGoods = false);

// The size the picture is asked at. The image host's thumbnail requests say
// it in the query ("imageMogr2/auto-orient/thumbnail/300/quality/60/...":
// 300 wide, the kind's own proportions; "300x200": exactly; "x200": 200
// high). Without one, the kind's natural size. Sides are kept within
// 1...2048.
QSize pictureSize(PictureKind kind, const QString& query);

// The JPEG of the picture for the address's path at the size.
QByteArray drawPicture(const QString& path, PictureKind kind, QSize size);

// The size asked by a thumbnail query for a picture whose natural size is
// `natural` (as pictureSize() reads it).
QSize thumbnailSize(QSize natural, const QString& query);

struct DrawnPicture {
    QByteArray bytes;
    QByteArray type; // "image/jpeg" or "image/png"
};

// The picture of an address of the generated data's forms, at the size.
DrawnPicture drawAddressedPicture(const PictureAddress& address, QSize size);

} // namespace demo
