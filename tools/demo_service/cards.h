#pragma once

// Cards with text, set in Noto Sans CJK: banners, payment kinds, brand
// logos, message cards, tags, themes, size tables and captioned pictures.
// Text needs the font database of a QGuiApplication.

#include <QSize>
#include <QString>

#include <algorithm>

class QPainter;

namespace demo {

// At most this many characters of a card's text are set; longer texts end
// in "…".
inline constexpr int kMaxCardText = 120;

// Paints the card of the style ("banner", "cover" (a banner without its
// text), "pay", "brand", "message", "tag", "theme", "sizetable"; any other
// is a plain captioned picture) over the
// whole of `size`. `seed` picks the colours where the style leaves them free.
void paintCard(QPainter& p, QSize size, const QString& style, const QString& text, quint32 seed);

// A size table's natural size: 600 wide and as tall as its rows (the rows
// of `text` are split by "|", 1 to 30 of them). The shop's replies give it
// with the table's address.
inline QSize sizeTableSize(const QString& text)
{
    const int rows = std::clamp(int(text.count(u'|')) + 1, 1, 30);
    return {600, 24 + rows * 56};
}

} // namespace demo
