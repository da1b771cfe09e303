/*
 * Measures the size of text by building a TextBlock with the given limits and returning its size,
 * and warms font data before layout. textDevice gives each thread its own 72-dpi image to lay text
 * out on.
 */
#include "platform/views/text_measure.h"

#include "platform/views/text_layout.h"

#include <QFontDatabase>
#include <QImage>

namespace ui {

// The image is thread_local, so each thread builds its own on its first call, and each thread only
// ever gets its own image's address.
QPaintDevice* textDevice()
{
    // 72 dpi: 2834.6 dots per metre, which the image reports as exactly 72.
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

Size measureText(const QString& text, const Font& font, double maxWidth, int maxLines)
{
    TextOptions options;
    options.maxWidth = maxWidth;
    options.maxLines = maxLines;
    // Only maxWidth and maxLines are set; every other layout option keeps its TextOptions default.
    return TextBlock(text, font, options).size();
}

void loadFontListAhead()
{
    systemFontFamily();
    QFontDatabase::families();
}

void loadSystemFontsAhead()
{
    const QString word = QStringLiteral("搭配 Aa");
    measureText(word, Font::systemFont(14));
    // Bold is measured as well, so that the bold face is loaded along with the regular one.
    measureText(word, Font::boldSystemFont(14));
}

Size measureText(const QString& text, const Font& font, Size constraint, LineBreakMode mode)
{
    TextOptions options;
    options.maxWidth = constraint.width;
    options.maxHeight = constraint.height;
    options.lineBreakMode = mode;
    return TextBlock(text, font, options).size();
}

} // namespace ui
