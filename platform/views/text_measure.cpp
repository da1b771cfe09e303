#include "platform/views/text_measure.h"

#include <QImage>
#include <QTextLayout>

#include <cmath>

namespace ui {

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
    if (text.isEmpty())
        return {0, 0};
    QString laidOut = text;
    laidOut.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);

    QTextLayout layout(laidOut, font.toQFont(), textDevice());
    QTextOption option;
    option.setWrapMode(maxWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);

    double height = 0, width = 0;
    int lines = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (maxWidth > 0)
            line.setLineWidth(maxWidth);
        else
            line.setNumColumns(laidOut.size());
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
        if (maxLines > 0 && ++lines >= maxLines)
            break;
    }
    layout.endLayout();
    return {std::ceil(width), std::ceil(height)};
}

} // namespace ui
