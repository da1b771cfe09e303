#include "outfits/feeds/OutfitFeedsInstall.h"

#include "outfits/feeds/BeautySuitShowListViewController.h"
#include "outfits/feeds/BeautySuitShowViewController.h"
#include "outfits/feeds/HowToDressViewController.h"
#include "outfits/feeds/TileSuitCell.h"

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
    // The outfit shows: the home and the lists of a kind; their cell is the
    // base collection screen's tile.
    outfitFeeds.beautySuitShow.fill([]() -> screens::Screen { return std::make_shared<BeautySuitShowViewController>(); });
    outfitFeeds.beautySuitShowList.fill([](int suitFrom) -> screens::Screen {
        auto screen = std::make_shared<BeautySuitShowListViewController>();
        screen->setSuitFrom(suitFrom);
        return screen;
    });
    QOVACollectionViewController::setTileHeight(&TileSuitCell::rowHeightForObject);
}
