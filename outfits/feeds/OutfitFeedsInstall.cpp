#include "outfits/feeds/OutfitFeedsInstall.h"

#include "outfits/feeds/CategoryImpressViewController.h"
#include "outfits/feeds/CustomSuitListViewController.h"
#include "outfits/feeds/CustomSuitTagSelectorViewController.h"
#include "outfits/feeds/TagImpressViewController.h"

#include "ui/ScreenDirectory.h"

void installOutfitFeeds()
{
    auto& feeds = screens::directory().outfitFeeds;

    // Outfit lists by tag, category and custom tags.
    feeds.tagImpress.fill([](const QVariantMap& params, const std::shared_ptr<QOVASuitTag>& suitTag) -> screens::Screen {
        auto screen = std::make_shared<TagImpressViewController>();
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
        if (!mineCustomSuitTags.isEmpty())
            screen->setMineCustomSuitTags(mineCustomSuitTags);
        return screen;
    });
    feeds.customSuitTagSelector.fill(
        []() -> screens::Screen { return std::make_shared<CustomSuitTagSelectorViewController>(); });
}
