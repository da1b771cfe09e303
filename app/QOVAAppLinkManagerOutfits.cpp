// The link router's openers of the outfits: how to dress, outfits by tag
// and category, tomorrow's outfit, an outfit's detail, the outfit shows,
// the custom outfits, the camera, and the outfits tab's home pages.

#include "app/AppLinkOpening.h"

#include "app/CustomSuitsOpening.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVATagData.h"

bool QOVAAppLinkManager::goHowToDress(bool toRoot)
{
    auto& slot = screens::directory().outfitFeeds.howToDress;
    // Passes the same trailing true to open as goTagSuit below.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); }, true);
}

bool QOVAAppLinkManager::goTagSuit(const QString& tag, const QVariantMap& params, bool toRoot)
{
    auto& slot = screens::directory().outfitFeeds.tagImpress;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] {
        // The tag is looked up only inside the lambda, so the global instance's suit tag data is
        // read only if the lambda is called.
        return slot(params, QOVAGlobalInstance::sharedInstance()->getSuitTagDataByTag(tag));
    }, true);
}

bool QOVAAppLinkManager::goDressPlanningWithShouldReload(bool, bool toRoot)
{
    auto& slot = screens::directory().outfitDetail.dressPlanning;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(); });
}

bool QOVAAppLinkManager::goSuitCategoryList(const QString& category, bool toRoot)
{
    auto& slot = screens::directory().outfitFeeds.categoryImpress;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] {
        // Only the category name is set here, whereas goTstageList sets both the name and the id.
        auto data = std::make_shared<QOVACategoryData>();
        data->categoryName = category;
        return slot(data);
    });
}

bool QOVAAppLinkManager::goSuitDetailWithUserId(qint64 userId, qint64 suitId, bool toRoot)
{
    auto& slot = screens::directory().outfitDetail.suitDetail;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(userId, suitId); });
}

bool QOVAAppLinkManager::goTileSuit(bool toRoot)
{
    auto& slot = screens::directory().outfitFeeds.beautySuitShowList;
    // goTileSuit and goRealSuit share the show-list slot and differ only in the value passed: 1
    // here, 0 there.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(1); });
}

bool QOVAAppLinkManager::goBeatySuitShow(bool toRoot)
{
    auto& slot = screens::directory().outfitFeeds.beautySuitShow;
    // The show itself has its own slot, called with no arguments, apart from the two list openers
    // around it.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(); });
}

bool QOVAAppLinkManager::goRealSuit(bool toRoot)
{
    auto& slot = screens::directory().outfitFeeds.beautySuitShowList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(0); });
}

bool QOVAAppLinkManager::goCustomMix(bool toRoot)
{
    auto& feeds = screens::directory().outfitFeeds;
    // The fill test is on customSuitList, but the screen comes from openCustomSuits, whose
    // callback pushes through the shared manager instead of through open.
    if (!feeds.customSuitList.isFilled())
        return false;
    auto tabs = mainTabBar(Guard::Count);
    // As in goPayResultWithOrderId, a missing or empty tab bar reports true with nothing opened.
    if (!tabs)
        return true;
    if (toRoot)
        returnToTabRoot(*tabs, kRouterTabDiscovery);
    return openCustomSuits([](const screens::Screen& screen) { sharedManager().pushViewController(screen); });
}

bool QOVAAppLinkManager::goTakingPhotoWithSuitFrom(int suitFrom)
{
    // Hands the source value to the tab bar's photo flow. Nothing is pushed, and the result is
    // true whether or not a tab bar exists.
    if (auto tabs = mainTabBar(Guard::Exists))
        tabs->takePhotoWithSuitFrom(suitFrom);
    return true;
}

bool QOVAAppLinkManager::goImpressHomeHot()
{
    auto& slot = screens::directory().outfitFeeds.showPicks;
    // The four home-page openers differ only in their slot. Each passes the screen given by
    // showTabPage to its slot under the outfits tab, and nothing is pushed.
    return showTabPage(slot.isFilled(), kRouterTabOutfits, [&](const Screen& top) { slot(top); });
}

bool QOVAAppLinkManager::goImpressHomeFollow()
{
    auto& slot = screens::directory().outfitFeeds.showFollow;
    return showTabPage(slot.isFilled(), kRouterTabOutfits, [&](const Screen& top) { slot(top); });
}

bool QOVAAppLinkManager::goImpressHomeCategory()
{
    auto& slot = screens::directory().outfitFeeds.showCategory;
    return showTabPage(slot.isFilled(), kRouterTabOutfits, [&](const Screen& top) { slot(top); });
}

bool QOVAAppLinkManager::goImpressHomeShopKeeperRank()
{
    auto& slot = screens::directory().outfitFeeds.showShopkeeper;
    return showTabPage(slot.isFilled(), kRouterTabOutfits, [&](const Screen& top) { slot(top); });
}
