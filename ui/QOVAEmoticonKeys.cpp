#include "ui/QOVAEmoticonKeys.h"

#include "ui/QOVARichTextLabel.h"

#include "core/ZNExtended.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"

#include <algorithm>
#include <cmath>

namespace emoticonkeys {

namespace {

QVariantList sortedEmoticons(const std::shared_ptr<const QVariantMap>& table)
{
    if (!table)
        return {};
    struct Entry {
        int sort;
        QString name;
        QString pic;
    };
    std::vector<Entry> entries;
    for (auto it = table->constBegin(); it != table->constEnd(); ++it)
        entries.push_back({safeIntForKey(it.value(), QStringLiteral("sort")), it.key(),
                           safeStringForKey(it.value(), QStringLiteral("pic"))});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.sort < b.sort; });
    QVariantList list;
    for (const auto& e : entries)
        list << QVariantMap{{QStringLiteral("name"), e.name}, {QStringLiteral("pic"), e.pic}};
    return list;
}

} // namespace

const QVariantList& emoticonArray()
{
    // The table is held with its list, so a new table never shares its address.
    static std::shared_ptr<const QVariantMap> keptTable;
    static QVariantList kept;
    const auto table = QOVARichTextLabel::getEmotions();
    if (table != keptTable) {
        kept = sortedEmoticons(table);
        keptTable = table;
    }
    return kept;
}

QString nameForTag(const QVariantList& emoticons, int tag)
{
    const int index = tag - kFirstTag;
    if (index < 0 || index >= emoticons.size())
        return QString();
    return safeStringForKey(emoticons.at(index), QStringLiteral("name"));
}

void addKeys(ui::View& panel, const QVariantList& emoticons, double screenWidth, std::function<void(int tag)> tapped)
{
    const int count = std::min<int>(int(emoticons.size()), kMostKeys);
    for (int i = 0; i < count; ++i) {
        auto key = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {35, 35}});
        key->setCenter({std::floor(((i % 7) + 0.5) * (screenWidth / 7)), 31.0 + 40 * (i / 7)});
        key->setImage(ui::Image::named(safeStringForKey(emoticons.at(i), QStringLiteral("pic"))));
        key->setUserInteractionEnabled(true);
        key->setTag(kFirstTag + i);
        key->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([tapped, tag = kFirstTag + i](ui::GestureRecognizer&) {
            if (tapped)
                tapped(tag);
        }));
        panel.addSubview(key);
    }
}

} // namespace emoticonkeys
