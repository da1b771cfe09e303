#pragma once

// A cache of pictures made by painting (blurred shadows, shapes, stretched
// pictures), kept by what they were made from.

#include <QByteArray>
#include <QImage>

#include <utility>
#include <vector>

namespace ui {

// The pictures made lately (blurred shadows, shapes, stretched pictures), by
// what they were made from: a list of equal cards, or a screen painted frame
// after frame, makes each once. Painting may run on several threads; each
// keeps its own. Each place that calls it (each `Make`) has a cache of its
// own, of at most `maxBytes` (the latest picture kept whatever its size).
// A null picture made is not kept.
template <class Make>
QImage cachedPicture(const QByteArray& key, Make&& make, qsizetype maxBytes = 16 * 1024 * 1024)
{
    struct Entry {
        QByteArray key;
        QImage image;
    };
    thread_local std::vector<Entry> entries; // most recently used last
    thread_local qsizetype bytes = 0;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->key == key) {
            Entry found = std::move(*it);
            entries.erase(it);
            entries.push_back(std::move(found));
            return entries.back().image;
        }
    }
    QImage made = make();
    if (made.isNull())
        return made; // none made this time: asked for again
    bytes += made.sizeInBytes();
    entries.push_back({key, made});
    while (bytes > maxBytes && entries.size() > 1) {
        bytes -= entries.front().image.sizeInBytes();
        entries.erase(entries.begin());
    }
    return made;
}

} // namespace ui
