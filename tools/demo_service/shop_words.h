#pragma once

// The words the generated catalogue is made of: colours (each with the hex
// code its pictures are drawn in), the garments of each category (each with
// the key its pictures are drawn from, the tags of the app's tag library it
// is found under, the materials and cuts its drawing shows and the
// measurements of its size table), materials and cuts.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <span>
#include <utility>

namespace demo {

struct Colour {
    const char16_t* name;
    const char* hex; // six lower-case hex digits, no '#'
};

// One column of a size table: its heading and its value (cm) at the
// category's first size, growing by `step` a size.
struct Measure {
    const char16_t* name = nullptr;
    double first = 0, step = 0;
};

struct Garment {
    const char* key;          // the picture's garment key
    const char16_t* name;     // its Chinese name, the last word of a goods name
    int categoryId;           // 1 上衣, 2 裤装, 3 裙装, 4 鞋子, 5 包包, 6 配饰 (the app's ids)
    const char16_t* tags;     // tag-library tags, separated by '|'
    int lowPrice, highPrice;  // yuan
    // The materials and cuts a goods of it is named with, separated by '|':
    // only words its drawing agrees with (a 单鞋 is drawn flat, so it is never
    // 细跟; 短裤 are never 九分).
    const char16_t* materials;
    const char16_t* cuts;
    std::array<Measure, 4> measures; // its size table's columns after 尺码 (unnamed ones left out)
};

struct Category {
    int id;
    const char16_t* name;
    const char16_t* materials; // separated by '|'
    const char16_t* cuts;      // separated by '|'
    const char16_t* sizes;     // separated by '|'
};

std::span<const Colour> colours();
std::span<const Garment> garments();
std::span<const Category> categories();

// The hex code of a colour name, or an empty string for a name not in the
// palette.
QString colourHex(const QString& name);
const Garment* garmentByKey(const QString& key);
const Category* categoryById(int id);
// A '|'-separated word list.
QStringList words(const char16_t* list);

// The material and the cut a goods of the garment is named with, for the
// word drawn from its category's list: that word when the garment's own list
// holds it, else the garment's word at the drawn one's place in the
// category's list (counted round its own list). A word of neither list is
// kept. The same drawn word always gives the same named one, so a database
// made before is mended to what a new one is made with.
QString materialFor(const Garment& garment, const QString& drawn);
QString cutFor(const Garment& garment, const QString& drawn);
// A goods' name: colour + cut + material + the garment's name. The "cut"
// is the word of the garment's `cuts` list the goods was named with: a cut
// (修身, A字), a pattern (格纹), a detail (V领, 方头, 链条) or a style (法式).
QString goodsName(const Garment& garment, const QString& colour, const QString& cut, const QString& material);

// The goods' attribute rows, as its page lists them: what the material is
// of (面料 of clothes, 鞋面 of shoes, 材质 of bags and jewellery, 镜框 of
// sunglasses), the named word under what it is (版型 only for a real cut;
// 图案 for a pattern, 领型, 袖型, 鞋头, 风格...), the size of a bag or an
// accessory (尺寸, from its one-size measures) and the colour.
QList<std::pair<QString, QString>> goodsProperties(const Garment& garment, const QString& material, const QString& cut,
                                                   const QString& colour);
// Its description, from the same facts: size advice only for what is
// bought by size (clothes, shoes).
QString goodsDescription(const Garment& garment, const QString& material, const QString& cut);
// The description the generator wrote before goodsDescription() knew the
// garment (the same for earrings as for a skirt); a database made before
// still holds it.
QString formerGoodsDescription(const QString& material, const QString& cut);
// The tags a goods is found under: the garment's tag-library tags, its name,
// its category's name, the material, the cut and the colour, and for a skirt
// or dress of a skirt cut the tag "<cut>裙" (百褶裙, A字裙).
QStringList goodsTags(const Garment& garment, const QString& material, const QString& cut, const QString& colour);
// The cuts that give a skirt or dress the tag "<cut>裙".
QStringList skirtCuts();
// The size table of the garment over the sizes (its category's): the
// heading row "尺码,<measure>,..." and one row a size.
QList<QStringList> sizeTable(const Garment& garment, const QStringList& sizes);

// Tomorrow's-outfit picks are made for these cities, weathers and occasions
// (the occasions in the order of the app's occasion categories, from 1).
QStringList recommendationCities();
QStringList recommendationWeathers();
QStringList recommendationOccasions();

} // namespace demo
