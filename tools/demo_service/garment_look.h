#pragma once

// What a goods' name says of its garment's looks beyond its kind, as its
// pictures draw it. The word the goods is named with (格纹, 方头, ...)
// travels in the picture's garment key after a dot ("skirt.check",
// "heels.square", see picture_address.h), so that the address says what the
// picture shows and the drawing needs nothing else.

#include <QString>

namespace demo {

struct GarmentLook {
    enum class Pattern { Plain, Check, Floral };
    enum class Toe { Round, Pointed, Square };
    QString kind; // the key without its look ("skirt")
    Pattern pattern = Pattern::Plain;
    Toe toe = Toe::Round;
    bool pleats = false;
    bool platform = false; // a thick sole
    bool chain = false;    // a chain for a strap
};

// The garment key a goods named with the word is drawn from: the garment's
// key, with the word's look after a dot (格纹 ".check", 碎花 ".floral",
// 百褶 ".pleats", 尖头 ".pointed", 方头 ".square", 厚底 ".platform",
// 链条 ".chain"); a word that is not drawn (修身, 法式) leaves the key alone.
QString pictureKey(const QString& garmentKey, const QString& namedWord);

// The look a garment key carries. A key without one draws the kind's plain
// form (no pattern, unpleated, a round toe); looks it does not know are
// ignored.
GarmentLook garmentLook(const QString& key);

} // namespace demo
