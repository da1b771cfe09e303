#include "platform/views/font.h"

#include <QFontDatabase>
#include <QtDebug>

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <mutex>

namespace ui {

namespace {
// A family read from its two known files: regular and bold.
struct Face {
    const char* family;
    const char* regular;
    const char* bold;
    // Whether another file of the family may stand beside the two: one of
    // the same design and metrics (the URW fonts come in three formats).
    bool othersAlike = false;
};

const Face kSystem{"Noto Sans CJK SC", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                   "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"};
// The URW base fonts' sans (Debian's fonts-urw-base35): Helvetica's design
// and metrics under a free licence.
const Face kHelvetica{"Nimbus Sans", "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
                      "/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf", true};

// Whether the machine's font configuration already lists the family from
// these two files (and from no other, unless the others are alike). Then
// Qt's font database (which reads the same configuration and its cache) has
// them, and adding them again would only make every start read their
// character maps anew (for the system font, two collections of ten faces
// each, about 45 ms) and give the family a second foundry to choose from.
bool systemListsFamilyFromFiles(const Face& face)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.family));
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
        if (std::strcmp(path, face.regular) == 0)
            regular = true;
        else if (std::strcmp(path, face.bold) == 0)
            bold = true;
        else
            other = true;
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return regular && bold && (!other || face.othersAlike);
}

void loadFace(const Face& face)
{
    if (systemListsFamilyFromFiles(face))
        return;
    for (const char* path : {face.regular, face.bold}) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(path)) < 0)
            qWarning("ui::Font: cannot load %s; text will measure differently", path);
    }
}
} // namespace

QString systemFontFamily()
{
    static std::once_flag once;
    std::call_once(once, [] { loadFace(kSystem); });
    return QString::fromLatin1(kSystem.family);
}

Font Font::named(const QString& name, double size)
{
    if (name.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) == 0) {
        static std::once_flag once;
        std::call_once(once, [] { loadFace(kHelvetica); });
        return Font{QString::fromLatin1(kHelvetica.family), size, false};
    }
    return systemFont(size);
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
