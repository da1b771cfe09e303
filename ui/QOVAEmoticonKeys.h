#pragma once

#include <QVariantList>

#include <functional>

namespace ui {
class View;
}

// The emoticon panels of the input bars: the emoticons of the table in panel
// order and the keys that insert them.
namespace emoticonkeys {

inline constexpr int kFirstTag = 1000;
inline constexpr int kMostKeys = 35; // 7 columns by 5 rows

// {"name", "pic"} of every table entry, by "sort" ascending (missing: 0);
// empty without a table. Worked out once for each table in use and kept
// (main thread); the reference holds until the table changes.
const QVariantList& emoticonArray();

// The "name" of entry `tag - kFirstTag`, or empty when the tag gives no entry.
QString nameForTag(const QVariantList& emoticons, int tag);

// Adds a key for each of the first 35 emoticons to the panel: 35 by 35
// points, centred at (whole part of ((i mod 7) + 0.5) * (screenWidth / 7),
// 31 + 40 * (i div 7)), tag 1000 + i; a tap calls `tapped` with the tag.
void addKeys(ui::View& panel, const QVariantList& emoticons, double screenWidth, std::function<void(int tag)> tapped);

} // namespace emoticonkeys
