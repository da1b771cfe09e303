/*
 * Fills the outfit-feed slots of the screen directory. Each slot gets a factory that builds its
 * screen and hands over the caller's parameters, or an opener that acts on a screen already shown.
 * The outfits home's four page openers share one wrapper. Installing also sets, for every
 * collection screen, the tile height to the one of TileSuitCell.
 */
#include "outfits/feeds/OutfitFeedsInstall.h"

#include "outfits/feeds/BeautySuitShowListViewController.h"
#include "outfits/feeds/BeautySuitShowViewController.h"
#include "outfits/feeds/CategoryImpressViewController.h"
#include "outfits/feeds/CustomSuitListViewController.h"
#include "outfits/feeds/CustomSuitTagSelectorViewController.h"
#include "outfits/feeds/HowToDressViewController.h"
#include "outfits/feeds/ImpressHomeViewController.h"
#include "outfits/feeds/TagImpressViewController.h"
#include "outfits/feeds/TileSuitCell.h"

#include "ui/ScreenDirectory.h"

void installOutfitFeeds()
{
    auto& feeds = screens::directory().outfitFeeds;

    // The outfits tab: its home as tab 0's root, and the link openers of its pages.
    feeds.impressHome.fill([]() -> screens::Screen { return ImpressHomeViewController::create(); });
    // The wrapper turns a home member function into an opener. The opener calls it only when the
    // screen it is given is the outfits home, and does nothing for any other screen.
    const auto onHome = [](void (ImpressHomeViewController::*show)()) {
        return [show](const screens::Screen& top) {
            if (auto home = std::dynamic_pointer_cast<ImpressHomeViewController>(top))
                (home.get()->*show)();
        };
    };
    feeds.showPicks.fill(onHome(&ImpressHomeViewController::showPicks));
    feeds.showCategory.fill(onHome(&ImpressHomeViewController::showCategory));
    feeds.showFollow.fill(onHome(&ImpressHomeViewController::showFollow));
    feeds.showShopkeeper.fill(onHome(&ImpressHomeViewController::showShopkeeper));

    // Outfit lists by tag, category and custom tags.
    feeds.tagImpress.fill([](const QVariantMap& params, const std::shared_ptr<QOVASuitTag>& suitTag) -> screens::Screen {
        auto screen = std::make_shared<TagImpressViewController>();
        // The tag is handed over before the extra parameters.
        screen->setSuitTag(suitTag);
        screen->setParams(params);
        return screen;
    });
    feeds.categoryImpress.fill([](const std::shared_ptr<QOVACategoryData>& categoryData) -> screens::Screen {
        auto screen = std::make_shared<CategoryImpressViewController>();
        screen->setCategoryData(categoryData);
        return screen;
    });
    feeds.customSuitList.fill([](const QStringList& mineCustomSuitTags) -> screens::Screen {
        auto screen = std::make_shared<CustomSuitListViewController>();
        // An empty list leaves the screen's custom tags unset rather than setting them to empty.
        if (!mineCustomSuitTags.isEmpty())
            screen->setMineCustomSuitTags(mineCustomSuitTags);
        return screen;
    });
    feeds.customSuitTagSelector.fill(
        []() -> screens::Screen { return std::make_shared<CustomSuitTagSelectorViewController>(); });


    // How to dress, and the same browser opened from the outfit search bar.
    feeds.howToDress.fill([]() -> screens::Screen { return std::make_shared<HowToDressViewController>(); });
    feeds.howToDressSearch.fill([](bool popKeyboardBool) -> screens::Screen {
        auto screen = std::make_shared<HowToDressViewController>();
        // The keyboard flag is passed straight to the same browser that the plain entry builds
        // without it.
        screen->popKeyboardBool = popKeyboardBool;
        return screen;
    });
    // The outfit shows: the home and the lists of a kind; their cell is the
    // base collection screen's tile.
    feeds.beautySuitShow.fill([]() -> screens::Screen { return std::make_shared<BeautySuitShowViewController>(); });
    feeds.beautySuitShowList.fill([](int suitFrom) -> screens::Screen {
        auto screen = std::make_shared<BeautySuitShowListViewController>();
        screen->setSuitFrom(suitFrom);
        return screen;
    });
    // The setter is static, so this one call sets the tile height for all collection screens, not
    // just the shows.
    QOVACollectionViewController::setTileHeight(&TileSuitCell::rowHeightForObject);
    // The outfits of a tag combination (the how-to-dress combinations).
    feeds.tagCombinationImpress.fill(
        [](const std::shared_ptr<QOVASuitTagCombination>& combination) -> screens::Screen {
            // The combination entry reuses the tag list screen, configured with the combination
            // instead of a single tag.
            auto screen = std::make_shared<TagImpressViewController>();
            screen->setTagCombination(combination);
            return screen;
        });
}
