#pragma once

#include <QFont>
#include <QString>

namespace ui {

// A font in points (1 point = 1 unit of view geometry). The system font is
// Debian's Noto Sans CJK from its two known files, so text measures the same
// on every machine: taken from the machine's font configuration when that
// lists the family from exactly those files, else loaded by file path on
// first use.
struct Font {
    QString family;
    double pointSize = 17;
    bool bold = false;

    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    // A face a screen names by its family. "Helvetica" is Nimbus Sans, of
    // the same design and metrics, from Debian's two known files (loaded as
    // the system font's are); any other name gives the system font.
    static Font named(const QString& name, double size);

    // The Qt font to lay out with on a 72-dpi device (see textDevice()).
    QFont toQFont() const;

    // Line metrics, in points. Lines of text are laid out with the phone's
    // system font metrics, which every screen's frames are made for, not
    // with those of the bundled font (whose lines are 1.448 × its size, too
    // tall for the frames): the baseline sits `ascender()` below the line's
    // top, and lines follow each other every `lineHeight()` (ascender,
    // descender and leading: 1.193 × the size, 16.7 points at 14).
    double ascender() const { return kAscender * size(); }
    double descender() const { return kDescender * size(); }
    double leading() const { return kLeading * size(); }
    double lineHeight() const { return (kAscender + kDescender + kLeading) * size(); }
    static constexpr double kAscender = 0.952;
    static constexpr double kDescender = 0.213;
    static constexpr double kLeading = 0.028;
    friend bool operator==(const Font&, const Font&) = default;

private:
    // The size laid out (a font of no size is 1 point).
    double size() const { return pointSize > 0 ? pointSize : 1; }
};

// The system font family's name, after loading the bundled font files.
QString systemFontFamily();

} // namespace ui
