#include "ui/ScreenDirectory.h"

#include <QtDebug>

namespace screens {

void reportUnfilled(const char* name, bool& logged)
{
    if (logged)
        return;
    logged = true;
    qInfo("screen directory: %s is not filled; nothing opens", name);
}

ScreenDirectory& directory()
{
    static ScreenDirectory theDirectory;
    return theDirectory;
}

void resetDirectory()
{
    directory() = ScreenDirectory();
}

} // namespace screens
