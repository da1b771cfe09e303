#pragma once

// The picture addresses of the generated data, which say what they show:
//
//   /img/g/<garment>/<colour>/<goodsId>-<n>.jpg      a garment in its colour (view n)
//   /img/o/<garment>-<colour>+<garment>-<colour>.../<outfitId>.jpg
//                                                    a figure wearing them
//   /img/r/<garment>-<colour>+.../<lookId>.jpg       the same on a runway
//   /img/a/<userId>.jpg                              a portrait
//   /img/c/<style>/<text>/<id>.jpg|png               a card with the text
//
// <garment> is a key such as "dress" or "handbag", perhaps with the look the
// goods' name gives it after dots ("skirt.check", garment_look.h), <colour>
// six lower-case hex digits; segments carrying text are percent-encoded
// UTF-8.

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace demo {

struct Garment {
    QString key;   // "dress", "skirt.check", ... (any text: an unknown key still draws)
    QColor colour; // invalid when the address's colour is not six hex digits
};

struct PictureAddress {
    enum class Kind { Goods, Outfit, Avatar, Card };
    Kind kind = Kind::Goods;
    QList<Garment> garments; // one for goods, the worn ones for an outfit
    bool runway = false;     // an outfit worn on a runway ("/img/r/...", same form as "/img/o/...")
    int view = 0;            // goods: 0 front, 1 angle, 2 detail, more: other backgrounds
    QString id;              // the record's id, as written
    QString style;           // card: "banner", "pay", "brand", "message", "tag", "theme", "sizetable", "plain"
    QString text;            // card: the decoded text
    bool png = false;        // ends in ".png"
    // What the picture's free choices (a hashed colour, a portrait's look)
    // are taken from: the whole path as asked.
    QString seed;
};

// At most this many garments of an outfit are worn; more are left out.
inline constexpr int kMaxOutfitGarments = 8;

// Reads a path of the forms above (percent-encoded, as it came, without the
// query). Empty when the path is not one of them, e.g. "/img/goods/1.jpg".
std::optional<PictureAddress> readPictureAddress(const QString& encodedPath);

// The size of each form without a thumbnail query: goods 600x800, outfit
// 600x900, avatar 200x200, a card by its style (banner 750x300, ...).
QSize naturalPictureSize(const PictureAddress& address);

} // namespace demo
