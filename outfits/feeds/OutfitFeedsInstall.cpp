#include "outfits/feeds/OutfitFeedsInstall.h"

#include "ui/ScreenDirectory.h"

void installOutfitFeeds()
{
}
