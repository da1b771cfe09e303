#pragma once

#include "ui/QOVARichTextLabel.h"

#include <QVariantMap>

#include <memory>

namespace uitest {

// A small emoticon table for the tests, in place of the resources' one while
// it lives.
struct EmoticonFixture {
    EmoticonFixture()
    {
        auto entry = [](const char* pic, int sort) { return QVariantMap{{"pic", QString::fromUtf8(pic)}, {"sort", sort}}; };
        QVariantMap table{
            {"微笑", entry("emoticon_smile.png", 2)},
            {"大笑", entry("emoticon_laugh.png", 1)},
            {"哭", entry("emoticon_cry.png", 3)},
            // An entry without a usable picture name stays text.
            {"坏", QVariantMap{{"pic", QVariant::fromValue(nullptr)}, {"sort", 4}}},
        };
        QOVARichTextLabel::useEmotions(std::make_shared<const QVariantMap>(table));
    }
    ~EmoticonFixture() { QOVARichTextLabel::useEmotions(nullptr); }
};

} // namespace uitest
