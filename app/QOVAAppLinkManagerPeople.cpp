// The link router's openers of people and the account: my page and
// another user's, the followed and fans lists, the own outfits and
// collections, the profile editor, feedback, the notice settings, a chat
// and the shopkeepers' broadcasts.

#include "app/AppLinkOpening.h"

bool QOVAAppLinkManager::goMyProfile()
{
    // Switching to the mine tab needs only an existing tab bar and always reports true.
    if (auto tabs = mainTabBar(Guard::Exists))
        returnToTabRoot(*tabs, kRouterTabMine);
    return true;
}

bool QOVAAppLinkManager::goOtherProfile(qint64 userId, int userType, bool toRoot)
{
    auto& d = screens::directory();
    // The user type picks the slot that must be filled: 16 the shopkeeper profile, 2 or 4 the star
    // page, 8 the brand star page, and any other type the diary. The lambda below follows the same
    // mapping, and both must change together, or the fill test and the call would use different
    // slots.
    const bool filled = userType == 16                     ? d.profile.shopkeeperProfile.isFilled()
        : (userType == 2 || userType == 4)                 ? d.content.star.isFilled()
        : userType == 8                                    ? d.content.brandStar.isFilled()
                                                           : d.profile.diary.isFilled();
    // Ids 0, 1000000000 and 1000000001 are passed to open as opening nothing; any other id may
    // open.
    const bool opensNothing = userId == 0 || userId == 1000000000 || userId == 1000000001;
    return open(filled, Guard::Count, toRoot, kRouterTabOutfits, [&]() -> Screen {
        if (userType == 16)
            return d.profile.shopkeeperProfile(userId);
        // Star pages receive the user type too, so 2 and 4 reach the same slot with different
        // values.
        if (userType == 2 || userType == 4)
            return d.content.star(userId, userType);
        // Brand stars always get type 8, the same value that chose this branch.
        if (userType == 8)
            return d.content.brandStar(userId, 8);
        return d.profile.diary(userId);
    }, false, !opensNothing);
}

bool QOVAAppLinkManager::goFollowListWithUserId(qint64 userId, const QString& userNickname, bool toRoot)
{
    auto& slot = screens::directory().profile.followedOrFansList;
    // Followed and fans lists share one slot: goFollowListWithUserId passes 0 and
    // goFansListWithUserId passes 1, ahead of the user id and nickname.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(0, userId, userNickname); });
}

bool QOVAAppLinkManager::goFansListWithUserId(qint64 userId, const QString& userNickname, bool toRoot)
{
    auto& slot = screens::directory().profile.followedOrFansList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(1, userId, userNickname); });
}

bool QOVAAppLinkManager::goSuitPublish(bool toRoot)
{
    auto& slot = screens::directory().profile.ownDiary;
    // Apart from goMyProfile, this is the only opener in this file that names the mine tab.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabMine, [&] { return slot(); });
}

bool QOVAAppLinkManager::goSuitCollect(bool toRoot)
{
    auto& slot = screens::directory().profile.myCollect;
    // The collection screen gets 0 from goSuitCollect, 1 from goGoodsCollect and 2 from
    // goMediaCollect.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(0); });
}

bool QOVAAppLinkManager::goMediaCollect(bool toRoot)
{
    auto& slot = screens::directory().profile.myCollect;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(2); });
}

bool QOVAAppLinkManager::goGoodsCollect(bool toRoot)
{
    auto& slot = screens::directory().profile.myCollect;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(1); });
}

bool QOVAAppLinkManager::goModifyProfile(bool toRoot)
{
    auto& slot = screens::directory().account.newModifyUserInfo;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); });
}

bool QOVAAppLinkManager::goFeedback(bool toRoot)
{
    auto& slot = screens::directory().account.feedbackList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); });
}

bool QOVAAppLinkManager::goNotifyStatusSwitch(bool toRoot)
{
    auto& slot = screens::directory().account.settingsPage;
    // The notice settings open the general settings page, and no argument picks a section.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); });
}

bool QOVAAppLinkManager::goDialogWithViewUserId(qint64 viewUserId, qint64, bool toRoot)
{
    auto& slot = screens::directory().community.chat;
    // Only the viewing user's id reaches the chat slot.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(viewUserId); });
}

bool QOVAAppLinkManager::goBroadcastListToRoot(bool toRoot)
{
    auto& slot = screens::directory().community.shopperBroadcast;
    // The broadcast list slot is called with false, while the detail below takes the broadcast id.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(false); });
}

bool QOVAAppLinkManager::goBroadcastDetailWithBroadcastId(qint64 broadcastId, bool toRoot)
{
    auto& slot = screens::directory().community.broadcastDetail;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(broadcastId); });
}
