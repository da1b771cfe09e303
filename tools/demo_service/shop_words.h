#pragma once

// The words the generated catalogue is made of: colours (each with the hex
// code its pictures are drawn in), the garments of each category (each with
// the key its pictures are drawn from and the tags of the app's tag
// library it is found under), materials and cuts.

#include <QString>
#include <QStringList>

#include <span>

namespace demo {

struct Colour {
    const char16_t* name;
    const char* hex; // six lower-case hex digits, no '#'
};

struct Garment {
    const char* key;          // the picture's garment key
    const char16_t* name;     // its Chinese name, the last word of a goods name
    int categoryId;           // 1 上衣, 2 裤装, 3 裙装, 4 鞋子, 5 包包, 6 配饰 (the app's ids)
    const char16_t* tags;     // tag-library tags, separated by '|'
    int lowPrice, highPrice;  // yuan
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

// Tomorrow's-outfit picks are made for these cities, weathers and occasions
// (the occasions in the order of the app's occasion categories, from 1).
QStringList recommendationCities();
QStringList recommendationWeathers();
QStringList recommendationOccasions();

} // namespace demo
