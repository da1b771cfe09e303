#include "profile/ProfileInstall.h"

#include "profile/DiaryViewController.h"
#include "profile/FollowedOrFansListViewController.h"
#include "profile/HomePageViewController.h"
#include "profile/MyCollectViewController.h"

#include "ui/ScreenDirectory.h"

void installProfile()
{
    auto& profile = screens::directory().profile;

    // A user's page (any ordinary user, the signed-in one too).
    profile.diary.fill([](qint64 userId) -> screens::Screen {
        auto page = std::make_shared<DiaryViewController>(userId);
        page->hidesBottomBarWhenPushed = true;
        return page;
    });
    // The signed-in user's own published outfits.
    profile.ownDiary.fill([]() -> screens::Screen {
        auto page = std::make_shared<DiaryViewController>(0);
        page->isDiary = true;
        page->hidesBottomBarWhenPushed = true;
        return page;
    });

    // Whom a user follows (0) or the user's fans (1).
    profile.followedOrFansList.fill([](int listType, qint64 userId, const QString& userNickname) -> screens::Screen {
        auto list = std::make_shared<FollowedOrFansListViewController>();
        list->listType = listType;
        list->userId = userId;
        list->userNickname = userNickname;
        list->hidesBottomBarWhenPushed = true;
        return list;
    });

    // The collections, starting on a tab (0 outfits, 1 goods, 2 themes).
    profile.myCollect.fill([](int currentSwitchType) -> screens::Screen {
        auto collect = std::make_shared<MyCollectViewController>();
        collect->currentSwitchType = currentSwitchType;
        return collect;
    });

    // The root of the "我的" tab.
    profile.homePage.fill([]() -> screens::Screen { return std::make_shared<HomePageViewController>(); });
}
