#include "platform/views/font.h"

#include <QFontDatabase>
#include <QtDebug>

#include <mutex>

namespace ui {

namespace {
const char* const kRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* const kBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
const char* const kFamily = "Noto Sans CJK SC";
} // namespace

QString systemFontFamily()
{
    static std::once_flag once;
    std::call_once(once, [] {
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
