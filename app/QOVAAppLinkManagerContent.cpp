// The link router's openers of fashion content: the runway and its brands,
// a brand's or star's comments, a content page by its type, the subject
// list, the discovery tab, the talent lists and the activities.

#include "app/AppLinkOpening.h"

#include "core/QOVATagData.h"

bool QOVAAppLinkManager::goTstageBrand(bool toRoot)
{
    // The slot is a reference into the shared screen directory, so the fill test and the call
    // inside the lambda read the same slot; most openers in this file follow that pattern.
    auto& slot = screens::directory().content.tStageBrandList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); });
}

bool QOVAAppLinkManager::goTstageList(bool toRoot)
{
    auto& slot = screens::directory().content.tStageList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] {
        // The list gets a category built on the spot, with a fixed name and id, rather than one
        // read from stored tag data.
        auto category = std::make_shared<QOVACategoryData>();
        category->categoryName = QStringLiteral("T台秀");
        category->categoryId = 1003;
        return slot(category);
    });
}

bool QOVAAppLinkManager::goTstageDetail(qint64 mediaId, bool toRoot)
{
    auto& slot = screens::directory().content.tStageDetail;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(mediaId); });
}

bool QOVAAppLinkManager::goBrandOrStarComment(qint64 userId, bool toRoot)
{
    // A brand's comments and a star's comments share the community comment list, and only the user
    // id passed tells them apart.
    auto& slot = screens::directory().community.commentList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(userId); });
}

bool QOVAAppLinkManager::goMediaBenefitWithMediaId(qint64 mediaId, bool toRoot)
{
    auto& slot = screens::directory().content.fashionBenefit;
    // Like goExpress, goHowToDress and goTagSuit, this call passes a trailing true to open, which
    // its neighbours here leave out.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(mediaId); }, true);
}

bool QOVAAppLinkManager::goExpress(bool toRoot)
{
    auto& slot = screens::directory().content.subject;
    // Guard::Exists is looser than Guard::Count: mainTabBar then accepts a tab bar that has no
    // view controllers yet. The subject screen is called with false and tied to the discovery tab.
    return open(slot.isFilled(), Guard::Exists, toRoot, kRouterTabDiscovery, [&] { return slot(false); }, true);
}

bool QOVAAppLinkManager::goMediaDetail(qint64 mediaId, int type, bool toRoot)
{
    // The slot is chosen by content type. A known type whose slot is empty fails before the tab
    // bar is touched.
    const auto* slot = applinks::mediaDetailSlot(type);
    if (slot && !slot->isFilled())
        return false;
    auto tabs = mainTabBar(Guard::Count);
    if (!tabs)
        return false;
    if (toRoot)
        returnToTabRoot(*tabs, kRouterTabOutfits);
    if (!slot)
        return false;
    Screen screen = (*slot)(mediaId);
    if (!screen)
        return false;
    // Only type 32 sets the flag here. pushViewController sets it anyway when it pushes onto the
    // outer navigation stack, so this line matters only when the screen goes into a presented
    // stack.
    if (type == 32)
        screen->hidesBottomBarWhenPushed = true;
    pushViewController(screen);
    return true;
}

bool QOVAAppLinkManager::goMediaDiscovery()
{
    // Needs no slot: it pops every stack to its root and selects the discovery tab, and it reports
    // true even when there is no tab bar.
    if (auto tabs = mainTabBar(Guard::Exists))
        returnToTabRoot(*tabs, kRouterTabDiscovery);
    return true;
}

bool QOVAAppLinkManager::goTalentList(const QString& title, int styleType, bool toRoot)
{
    auto& slot = screens::directory().content.styleTalentList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(title, styleType); });
}

bool QOVAAppLinkManager::goFindInterestWithCategory(const QString& category, bool toRoot)
{
    // A non-empty category opens the talent list with the category as its title and style type 8;
    // only an empty category falls back to the interested-persons screen.
    if (!category.isEmpty())
        return goTalentList(category, 8, toRoot);
    auto& slot = screens::directory().community.interestedPersons;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); });
}

bool QOVAAppLinkManager::goTalentStyle(const QString& style, bool toRoot)
{
    struct Kind {
        const char* style;
        const char* title;
        int type;
    };
    // Each entry maps a style name to the list's title and style type. The loop compares whole
    // strings, so a style that is not in the table leaves found null.
    static const Kind kinds[] = {
        {"甜美", "甜美风达人", 1}, {"轻熟", "轻熟风达人", 5}, {"日韩", "日韩风达人", 3},
        {"欧美", "欧美风达人", 4}, {"复古", "复古风达人", 2},
    };
    const Kind* found = nullptr;
    for (const Kind& kind : kinds) {
        if (style == QString::fromUtf8(kind.style)) {
            found = &kind;
            break;
        }
    }
    auto& slot = screens::directory().content.styleTalentList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits,
                [&] { return slot(QString::fromUtf8(found->title), found->type); }, false, found != nullptr);
}

bool QOVAAppLinkManager::goTalentPopular(bool toRoot)
{
    // A fixed title with style type 6; goTalentShopkeeper uses 7, goTalentStyle uses 1 to 5 and
    // goFindInterestWithCategory uses 8, all on the same list slot.
    return goTalentList(QStringLiteral("时尚红人"), 6, toRoot);
}

bool QOVAAppLinkManager::goTalentShopkeeper(bool toRoot)
{
    return goTalentList(QStringLiteral("时尚店主"), 7, toRoot);
}

bool QOVAAppLinkManager::goActivityList(bool toRoot)
{
    auto& slot = screens::directory().content.activityList;
    // Both activity screens name the discovery tab, while most openers in this file name the
    // outfits tab.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(); });
}

bool QOVAAppLinkManager::goActivityDetail(qint64 activityId, bool toRoot)
{
    auto& slot = screens::directory().content.activityDetail;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(activityId); });
}
