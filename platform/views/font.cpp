#include "platform/views/font.h"

#include <QFontDatabase>
#include <QtDebug>

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <mutex>

namespace ui {

namespace {
const char* const kRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* const kBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
const char* const kFamily = "Noto Sans CJK SC";

// Whether the machine's font configuration already lists the family from
// exactly these two files. Then Qt's font database (which reads the same
// configuration and its cache) has them, and adding them again would only
// make every start read their character maps anew (two collections of ten
// faces each, about 45 ms).
bool systemListsFamilyFromFiles()
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    bool regular = false;
    bool bold = false;
    bool other = false; // another file of that family could be chosen instead
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        const char* path = reinterpret_cast<const char*>(file);
        if (std::strcmp(path, kRegular) == 0)
            regular = true;
        else if (std::strcmp(path, kBold) == 0)
            bold = true;
        else
            other = true;
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return regular && bold && !other;
}
} // namespace

QString systemFontFamily()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (systemListsFamilyFromFiles())
            return;
        for (const char* path : {kRegular, kBold}) {
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(path)) < 0)
                qWarning("ui::Font: cannot load %s; text will measure differently", path);
        }
    });
    return QString::fromLatin1(kFamily);
}

Font Font::systemFont(double size)
{
    return Font{systemFontFamily(), size, false};
}

Font Font::boldSystemFont(double size)
{
    return Font{systemFontFamily(), size, true};
}

QFont Font::toQFont() const
{
    QFont f(family.isEmpty() ? systemFontFamily() : family);
    f.setPointSizeF(size());
    f.setBold(bold);
    f.setKerning(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

} // namespace ui
