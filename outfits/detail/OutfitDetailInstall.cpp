#include "outfits/detail/OutfitDetailInstall.h"

#include "ui/ScreenDirectory.h"

void installOutfitDetail()
{
}
