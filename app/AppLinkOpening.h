#pragma once

// What the link router's files share (its openers lie one file per family
// of link hosts, QOVAAppLinkManager<Family>.cpp): the stack of a controller,
// the screen of a content type and the opener's pattern
// (QOVAAppLinkManager::open and showTabPage). For the router's files only.

#include "app/QOVAAppLinkManager.h"

#include "app/MainTabViewController.h"

#include "platform/views/navigation_controller.h"
#include "ui/ScreenDirectory.h"

#include <memory>

namespace applinks {

inline std::shared_ptr<ui::NavigationController> navigationStackOf(const std::shared_ptr<ui::ViewController>& controller)
{
    return std::dynamic_pointer_cast<ui::NavigationController>(controller);
}

// The screen of a content type; unset for a type that has none.
inline const screens::Slot<screens::Screen(qint64)>* mediaDetailSlot(int type)
{
    auto& content = screens::directory().content;
    switch (type) {
    case 1:
    case 2:
    case 4: return &content.fashionContent;
    case 8: return &content.tStageDetail;
    case 32: return &content.fashionBenefit;
    case 64: return &content.mediaActivity;
    default: return nullptr;
    }
}

} // namespace applinks

template <class Make>
bool QOVAAppLinkManager::open(bool filled, Guard guard, bool toRoot, int tab, Make make, bool hidesBottomBar,
                              bool hasDestination)
{
    if (!filled)
        return false;
    auto tabs = mainTabBar(guard);
    if (!tabs)
        return true;
    if (toRoot)
        returnToTabRoot(*tabs, tab);
    if (!hasDestination)
        return true; // the arguments name nothing to open
    Screen screen = make();
    if (!screen)
        return false;
    if (hidesBottomBar)
        screen->hidesBottomBarWhenPushed = true;
    pushViewController(screen);
    return true;
}

template <class Show>
bool QOVAAppLinkManager::showTabPage(bool filled, int tab, Show show)
{
    if (!filled)
        return false;
    auto tabs = mainTabBar(Guard::Exists);
    if (!tabs)
        return true;
    returnToTabRoot(*tabs, tab);
    auto selected = tabs->selectedViewController();
    if (auto stack = applinks::navigationStackOf(selected))
        selected = stack->topViewController();
    if (selected)
        show(selected);
    return true;
}
