#include "outfits/feeds/OutfitFeedsInstall.h"

#include "outfits/feeds/HowToDressViewController.h"

#include "ui/ScreenDirectory.h"

void installOutfitFeeds()
{
    auto& outfitFeeds = screens::directory().outfitFeeds;

    // How to dress, and the same browser opened from the outfit search bar.
    outfitFeeds.howToDress.fill([]() -> screens::Screen { return std::make_shared<HowToDressViewController>(); });
    outfitFeeds.howToDressSearch.fill([](bool popKeyboardBool) -> screens::Screen {
        auto screen = std::make_shared<HowToDressViewController>();
        screen->popKeyboardBool = popKeyboardBool;
        return screen;
    });
}
