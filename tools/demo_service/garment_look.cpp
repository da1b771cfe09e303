#include "garment_look.h"

#include <QStringList>

namespace demo {

namespace {

using Pattern = GarmentLook::Pattern;
using Toe = GarmentLook::Toe;

// Each drawn word of the names, its look in a key and what it draws.
const struct {
    const char16_t* word;
    const char* look;
    void (*draw)(GarmentLook&);
} kLooks[] = {
    {u"格纹", "check", [](GarmentLook& look) { look.pattern = Pattern::Check; }},
    {u"碎花", "floral", [](GarmentLook& look) { look.pattern = Pattern::Floral; }},
    {u"百褶", "pleats", [](GarmentLook& look) { look.pleats = true; }},
    {u"尖头", "pointed", [](GarmentLook& look) { look.toe = Toe::Pointed; }},
    {u"方头", "square", [](GarmentLook& look) { look.toe = Toe::Square; }},
    {u"厚底", "platform", [](GarmentLook& look) { look.platform = true; }},
    {u"链条", "chain", [](GarmentLook& look) { look.chain = true; }},
};

} // namespace

QString pictureKey(const QString& garmentKey, const QString& namedWord)
{
    for (const auto& look : kLooks)
        if (namedWord == QStringView(look.word))
            return garmentKey + u'.' + QLatin1String(look.look);
    return garmentKey;
}

GarmentLook garmentLook(const QString& key)
{
    const QStringList parts = key.split(u'.');
    GarmentLook look;
    look.kind = parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i)
        for (const auto& known : kLooks)
            if (parts[i] == QLatin1String(known.look))
                known.draw(look);
    return look;
}

} // namespace demo
