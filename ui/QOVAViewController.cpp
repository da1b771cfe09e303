/*
 * Provides the base screen that the app's screens share, plus two free helpers: one routes a user
 * id and type to a profile screen, the other shows a crop step for a picked outfit photo. The
 * lifecycle hooks record the global current page id. On systems from 7 on, they turn off the outer
 * stack's swipe-back while a screen loads and turn it back on after it appears. Pushes wait for
 * isFinishedTransitions, which viewWillAppear clears and viewDidAppear sets, and retry through
 * delayed steps until then. A memory warning saves the main list's offset while the screen is
 * off-window, and the next viewWillAppear restores it.
 */
#include "ui/QOVAViewController.h"

#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/scroll_view.h"
#include "platform/views/tab_bar_controller.h"

namespace {

// Gates the swipe-back handling and the scroll locking during touches by comparing the system's
// version number with 7.
bool systemBefore7()
{
    return device::info().systemVersionNumber() < 7;
}

} // namespace

std::optional<UserPageKind> userPageKindFor(qint64 uid, int userType)
{
    // These three ids open no page whatever the type, so uid 0 with type 16 still yields nothing.
    if (uid == 0 || uid == 1000000000LL || uid == 1000000001LL)
        return std::nullopt;
    // Matches exact values only: a combined value such as 6 is not 2 or 4 and falls to Diary, as
    // do 0 and negative types.
    switch (userType) {
    case 16: return UserPageKind::Shopkeeper;
    case 2:
    case 4: return UserPageKind::Star;
    case 8: return UserPageKind::BrandStar;
    default: return UserPageKind::Diary;
    }
}

std::shared_ptr<ui::ViewController> userPageFor(qint64 uid, int userType)
{
    const auto kind = userPageKindFor(uid, userType);
    if (!kind)
        return nullptr;
    // Each slot may yield an empty screen, which is returned as null after the switch.
    auto& directory = screens::directory();
    screens::Screen page;
    switch (*kind) {
    case UserPageKind::Shopkeeper: page = directory.profile.shopkeeperProfile(uid); break;
    // The star slots also receive userType, so types 2 and 4 reach the same slot but stay
    // distinguishable there.
    case UserPageKind::Star: page = directory.content.star(uid, userType); break;
    case UserPageKind::BrandStar: page = directory.content.brandStar(uid, userType); break;
    case UserPageKind::Diary: page = directory.profile.diary(uid); break;
    }
    // Only a made page is marked; a null page is passed back unchanged.
    if (page)
        page->hidesBottomBarWhenPushed = true;
    return page;
}

void showOutfitPhotoCrop(const std::weak_ptr<ui::ViewController>& picker, const ui::Image& picture,
                         std::function<void(const ui::Image& cropped)> cropped)
{
    // Orientation is fixed before scaling so the width used is the upright width; the result is
    // compressed and decoded again, and the crop screen receives that prepared picture.
    const ui::Image upright = CommonUtils::imageFixOrientation(picture, 0);
    const ui::Image prepared = ui::Image::fromData(
        CommonUtils::imageDataCompressedWithPrimitiveImage(CommonUtils::imageScaleByWidth(upright)));
    auto crop = screens::directory().outfitDetail.selectImage(prepared, std::move(cropped));
    // The picker is held weakly: if it closed before this runs, the crop screen is built but never
    // shown.
    auto shown = picker.lock();
    if (!crop || !shown)
        return;
    // A picker that is itself a stack gets the crop step pushed onto it.
    if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(shown)) {
        stack->pushViewController(crop, true);
        return;
    }
    // Presents from the top of the presented chain, because a screen that already presents another
    // cannot present a second one.
    auto top = shown;
    while (auto above = top->presentedViewController())
        top = above;
    auto stack = std::make_shared<ui::NavigationController>(crop);
    stack->setNavigationBarHidden(true);
    top->presentViewController(stack, true);
}

QOVAViewController::QOVAViewController() = default;
QOVAViewController::~QOVAViewController() = default;

// Returns the stack holding the tab bar when this screen's stack sits inside a tab bar that is
// itself in a stack; otherwise returns the screen's own stack, which may be null.
std::shared_ptr<ui::NavigationController> QOVAViewController::tabNavigationController() const
{
    auto own = navigationController();
    if (own) {
        if (auto tabs = own->tabBarController()) {
            if (auto outer = tabs->navigationController())
                return outer;
        }
    }
    return own;
}

void QOVAViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    // The swipe stays off from loading until viewDidAppear decides again from the stack's depth.
    if (!systemBefore7()) {
        if (auto outer = tabNavigationController()) {
            if (auto swipe = outer->interactivePopGestureRecognizer())
                swipe->setEnabled(false);
        }
    }
    // Also set in viewWillAppear, so a screen that is returned to becomes the current page again.
    QOVAGlobalInstance::sharedInstance()->currentPageId = pageId;
}

void QOVAViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    QOVAGlobalInstance::sharedInstance()->currentPageId = pageId;
    // Pushes requested between here and viewDidAppear are deferred by pushAttempt.
    isFinishedTransitions = false;
    // Restores only a saved offset with y above 0 and then clears it, so a later appearance does
    // not jump back to an old position.
    if (auto list = mainScrollView.lock(); list && lastScrollOffsetWhenPushed.y > 0) {
        list->setContentOffset(lastScrollOffsetWhenPushed);
        lastScrollOffsetWhenPushed = {};
    }
    applyHomeButtonRule();
}

// The flag is sticky between depths 2 and 4: a stack that reached 5 screens and is popped back to
// 3 still shows the button, and only a depth of 1 hides it again.
void QOVAViewController::applyHomeButtonRule()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    auto* global = QOVAGlobalInstance::sharedInstance();
    const size_t count = navigation->viewControllers().size();
    if (count >= 5)
        global->shouldShowNaviHomeButton = true;
    else if (count == 1)
        global->shouldShowNaviHomeButton = false;
    // The bar is found by its tag; a screen without one only updates the global flag.
    auto bar = std::dynamic_pointer_cast<NaviBarView>(view()->viewWithTag(NaviBarView::kTag));
    if (bar)
        bar->setHomeButtonShown(global->shouldShowNaviHomeButton);
}

void QOVAViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    isFinishedTransitions = true;
    if (!systemBefore7()) {
        if (auto outer = tabNavigationController()) {
            if (auto swipe = outer->interactivePopGestureRecognizer())
                swipe->setEnabled(outer->viewControllers().size() > 1);
        }
    }
}

void QOVAViewController::didReceiveMemoryWarning()
{
    // Saves only for a loaded view that is out of the window, for example when covered by a pushed
    // screen, and saves before the base class handles the warning.
    if (isViewLoaded() && !viewIfLoaded()->window()) {
        if (auto list = mainScrollView.lock())
            lastScrollOffsetWhenPushed = list->contentOffset();
    }
    ViewController::didReceiveMemoryWarning();
}

void QOVAViewController::pushViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated)
{
    // With 600 retries at 0.1 s apart, a push waits up to about 60 seconds for this screen to
    // finish appearing.
    pushAttempt(controller, animated, kMaxPushRetries);
}

void QOVAViewController::pushAttempt(const std::shared_ptr<ui::ViewController>& controller, bool animated,
                                     int retriesLeft)
{
    if (!controller)
        return;
    // Once appeared, pushes onto the outer stack; with no stack at all, the push is dropped.
    if (isFinishedTransitions) {
        if (auto outer = tabNavigationController())
            outer->pushViewController(controller, true);
        return;
    }
    if (retriesLeft <= 0)
        return; // the screen never finished appearing: the push is dropped
    // The step keeps both screens alive while it waits.
    auto self = std::static_pointer_cast<QOVAViewController>(shared_from_this());
    // Each step reschedules itself with one fewer retry, so the count reaches 0 after
    // kMaxPushRetries delays.
    base::after(0.1, [self, controller, animated, retriesLeft] {
        self->pushAttempt(controller, animated, retriesLeft - 1);
    });
}

void QOVAViewController::popViewControllerAnimated(bool animated)
{
    // The hook runs even when no outer stack exists to pop.
    willPopViewController();
    if (auto outer = tabNavigationController())
        outer->popViewControllerAnimated(animated);
}

void QOVAViewController::goUserDetailWithUid(qint64 uid, int userType)
{
    // Goes through the deferred push, so a tap during the appearance transition is still honoured.
    if (auto page = userPageFor(uid, userType))
        pushViewController(page, true);
}

std::shared_ptr<QOVAWaitingView> QOVAViewController::waitingView()
{
    // The view is cached weakly and held by its superview; once it is removed and released, the
    // next call makes and adds a new one.
    if (auto existing = waitingView_.lock())
        return existing;
    // Passing true makes the badge start hidden; startAnimating shows it.
    auto made = QOVAWaitingView::centeredIn(view()->bounds(), true);
    view()->addSubview(made);
    waitingView_ = made;
    return made;
}

std::shared_ptr<NoneMyDressImpressListCell> QOVAViewController::showLoadFailure(const QString& message)
{
    // The failure box sits right under the bar's height, spans the view's width and is 250 points
    // high.
    const double top = NaviBarView::kHeight;
    return ::showLoadFailure(*view(), {{0, top}, {view()->bounds().size.width, 250}}, message);
}

void QOVAViewController::hideLoadFailure()
{
    ::hideLoadFailure(*view());
}

bool QOVAViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Only the left and home presses are claimed, so the right press is left to subclasses.
    return op == QOVANaviBarDelegate::Op::LeftPressed || op == QOVANaviBarDelegate::Op::HomePressed;
}

void QOVAViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}

void QOVAViewController::naviBarHomePressed(ui::Button&)
{
    // Home pops this screen's own stack to its root, not the outer stack.
    if (auto own = navigationController())
        own->popToRootViewControllerAnimated(true);
}

bool QOVAViewController::implements(TouchScrollViewDelegate::Op) const
{
    return true;
}

void QOVAViewController::touchesBegan(ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event)
{
    // Before system 7, the list stops scrolling for the length of the touch; the end and cancel
    // handlers turn scrolling back on.
    if (systemBefore7())
        view.setScrollEnabled(false);
    // Calls the screen's own touch handler, made visible by the using-declarations.
    touchesBegan(touches, event);
}

void QOVAViewController::touchesMoved(ui::ScrollView&, const ui::TouchSet& touches, const ui::Event& event)
{
    touchesMoved(touches, event);
}

void QOVAViewController::touchesEnded(ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event)
{
    // Scrolling is turned back on on every system, which leaves newer systems unchanged because
    // only old ones ever turned it off.
    view.setScrollEnabled(true);
    touchesEnded(touches, event);
}

void QOVAViewController::touchesCancelled(ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event)
{
    view.setScrollEnabled(true);
    touchesCancelled(touches, event);
}
