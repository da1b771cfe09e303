#include "profile/ProfileInstall.h"

#include "ui/ScreenDirectory.h"

void installProfile()
{
}
