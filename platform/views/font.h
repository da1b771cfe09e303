#pragma once

#include <QFont>
#include <QString>

namespace ui {

// A font in points (1 point = 1 unit of view geometry). The system font is
// the bundled Noto Sans CJK, loaded by file path on first use, so text
// measures the same on every machine.
struct Font {
    QString family;
    double pointSize = 17;
    bool bold = false;

    static Font systemFont(double size);
    static Font boldSystemFont(double size);

    // The Qt font to lay out with on a 72-dpi device (see textDevice()).
    QFont toQFont() const;
    friend bool operator==(const Font&, const Font&) = default;
};

// The system font family's name, after loading the bundled font files.
QString systemFontFamily();

} // namespace ui
