// The link router's openers of goods: the shopping tab and its hot goods,
// the tag library, a goods' detail, goods lists by tag, the search, the
// brand group-buy, the weekly hot goods, the shake, coupons and the night
// market.

#include "app/AppLinkOpening.h"

#include "core/QOVATagData.h"
#include "storage/QOVALocalDataManager.h"

bool QOVAAppLinkManager::goShopping()
{
    // Like the other tab switches, this needs only that a tab bar exists and returns true without
    // one. Every stack pops to its root before the goods tab is selected.
    if (auto tabs = mainTabBar(Guard::Exists))
        returnToTabRoot(*tabs, kRouterTabGoods);
    return true;
}

bool QOVAAppLinkManager::goHalfPrice()
{
    auto& slot = screens::directory().goods.showHotGoods;
    // Nothing is built or pushed here: showTabPage hands the screen it calls top to the hot-goods
    // slot, which returns nothing.
    return showTabPage(slot.isFilled(), kRouterTabGoods, [&](const Screen& top) { slot(top); });
}

bool QOVAAppLinkManager::goShoppingCategory(bool toRoot)
{
    auto& slot = screens::directory().goods.searchTag;
    // The tag library opens through the search-tag screen, called with false.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(false); });
}

bool QOVAAppLinkManager::goGoodsInfoWithGoodsId(qint64 goodsId, bool toRoot)
{
    auto& slot = screens::directory().goods.goodsDetail;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(goodsId); });
}

bool QOVAAppLinkManager::goTagDetail(const QString& tag, const QString& titleString, bool isHotSort,
                                     const QVariantMap& params, bool toRoot)
{
    auto& slot = screens::directory().goods.shoppingList;
    // The slot takes params first, then the tag, the title and the sort flag, which is a different
    // order from this method's own parameters.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits,
                [&] { return slot(params, tag, titleString, isHotSort); });
}

bool QOVAAppLinkManager::goSearch(bool toRoot)
{
    auto& slot = screens::directory().goods.searchHome;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); });
}

bool QOVAAppLinkManager::goBrandGrouponDetail(qint64 brandGrouponId, bool toRoot)
{
    auto& slot = screens::directory().goods.brandDetail;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(brandGrouponId); });
}

bool QOVAAppLinkManager::goWeeklyHotGoods(bool toRoot)
{
    auto& slot = screens::directory().goods.weeklyHot;
    // nullptr gives the weekly-hot screen no tag data; the overload below passes tag data for a
    // category.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(nullptr); });
}

bool QOVAAppLinkManager::goWeeklyHotGoodsWithCategoryId(int categoryId, bool toRoot)
{
    auto& slot = screens::directory().goods.weeklyHot;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] {
        // Stored tag data for the category is used when it exists. Otherwise a bare record holding
        // only the category id is made, so the slot never receives null from this lambda.
        auto tagType = QOVALocalDataManager::getTagsDataWithCategoryId(categoryId);
        if (!tagType) {
            tagType = std::make_shared<QOVATagTypeData>();
            tagType->categoryId = categoryId;
        }
        return slot(tagType);
    });
}

bool QOVAAppLinkManager::goShake(bool toRoot)
{
    auto& slot = screens::directory().promotions.shakeShake;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(); });
}

bool QOVAAppLinkManager::goCoupon(bool toRoot)
{
    auto& slot = screens::directory().promotions.couponList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(); });
}

bool QOVAAppLinkManager::goNightmarketDetailWithNightmarketId(qint64 nightMarketId, bool toRoot)
{
    auto& slot = screens::directory().promotions.nightmarket;
    // The night market names the outfits tab, even though the shake and coupon screens above name
    // discovery.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(nightMarketId); });
}
