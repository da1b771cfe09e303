// The "我的" tab: set-up, appearing, the one-time cart tip, the signed-in
// user's record with the cover and the avatar, and the taps. The headers and
// the menu rows lie in HomePageSections.cpp, the app-wide observers in
// HomePageAppWide.cpp.

#include "profile/HomePageViewController.h"

#include "profile/HomePageSupport.h"
#include "profile/MyCollectViewController.h"
#include "profile/PictureSheetChoice.h"
#include "profile/ProfileMetrics.h"

#include "community/CommunitySeams.h"
#include "orders/order/MyOrdersViewController.h"
#include "ui/PickThenCrop.h"
#include "ui/ProfilePictureUpload.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/ScreenDirectory.h"

#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"
#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "platform/base/clock.h"
#include "ui/QOVARefreshHeaderView.h"
#include "platform/base/user_defaults.h"
#include "platform/device/identifiers.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/window.h"

namespace {

// Placeholder pictures loaded by file name: the avatar's shows while its web picture loads, when
// that load fails, and when the user has neither stored bytes nor an address.
const QString kDefaultAvatar = QStringLiteral("my_DefaultAvatarPic@2x.png");
const QString kDefaultCover = QStringLiteral("default_cover1.jpg");

// The account store's user record, or null when there is no store. Its userId is what the user
// fetch asks with, and its stored picture bytes win over any web address.
std::shared_ptr<UserInfo> homeRecord()
{
    auto store = QOVAAccountStore::defaultStore();
    return store ? store->userInfo() : nullptr;
}

} // namespace

// The user fetch starts here, before the view is loaded. The reply then only stores the user and
// drops the headers; the cover and the list are drawn later, in viewDidLoad.
HomePageViewController::HomePageViewController()
{
    pageId = 4;
    trackedViewName = QStringLiteral("用户主页面");
    // The observers serve the whole app while the tab bar lives; they die
    // with the screen, so a tab bar made anew after signing in again leaves
    // one screen answering.
    initObserver_ = base::ScopedObserver(QStringLiteral("GET_INIT_SUCCESS"),
                                         [this](const base::Notification& n) { getInitSuccess(n); });
    unreadObserver_ = base::ScopedObserver(QStringLiteral("GET_UNREAD_NOTIFY_COUNT_SUCCESS"),
                                           [this](const base::Notification& n) { getNotifySuccess(n); });
    sessionObserver_ = base::ScopedObserver(QStringLiteral("SESSION_WRONG"), [this](const base::Notification&) { sessionWrong(); });
    // Zero until a reply is stored. viewWillAppear compares it against kStaleAfter to decide
    // whether the user is fetched again.
    lastRequestTime = 0;
    getAndRefreshUserData();
}

// The tip is added to the window, not to this screen's view. Without this removal it would stay on
// screen after the screen is gone.
HomePageViewController::~HomePageViewController()
{
    if (auto tip = tip_.lock())
        tip->removeFromSuperview();
}

// Needs the screen to be owned by a shared_ptr already, so it cannot be used from the constructor.
// That is why the constructor's fetch is guarded by alive_ instead.
std::shared_ptr<HomePageViewController> HomePageViewController::self()
{
    return std::static_pointer_cast<HomePageViewController>(shared_from_this());
}

// Set-up -------------------------------------------------------------------------

void HomePageViewController::viewDidLoad()
{
    // The cover is added first, so it lies beneath the clear table and the bar.
    // checkDisplayHeadPic fills it at once; the avatar is left alone until the header that holds
    // it exists.
    QOVAViewController::viewDidLoad();
    const double w = profile::screenWidth();
    const double h = profile::screenHeight();
    auto screen = self();
    // Button and tap closures hold only this weak pointer, so views kept alive by the window or
    // the list never keep the screen alive.
    std::weak_ptr<HomePageViewController> weak = screen;

    auto cover = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {w, kCoverHeight}});
    cover->setBackgroundColor(ui::Color::white());
    cover->setClipsToBounds(true);
    cover->setContentMode(ui::ContentMode::ScaleAspectFill);
    view()->addSubview(cover);
    cover_ = cover;
    checkDisplayHeadPic();

    // The list ends at the tab bar's top. On a 667-point screen it is 615 high.
    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 0}, {w, h - kTabBarHeight}}, ui::TableViewStyle::Plain);
    table->setShowBackToTopButton(false);
    table->setBackgroundColor(ui::Color::clear());
    // The screen answers for the list itself; its sections, rows and headers come from the table
    // methods.
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(screen));
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(screen));
    table->setShowsVerticalScrollIndicator(false);
    // Cut at its edges: no part of a row shows through the translucent
    // notice bar, which lies just below the list.
    table->setClipsToBounds(true);
    table->setRowHeight(45);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view()->addSubview(table);
    table_ = table;
    mainScrollView = table;

    // Opaque: the page scrolls under the bar, and rows seen through it would
    // run into its title and buttons.
    auto bar = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 66}});
    bar->setBackgroundColor(ui::Color::white());
    auto title = homepage::textLabel({{60, 23}, {w - 120, 40}}, QStringLiteral("我的主页"), ui::Font::boldSystemFont(18),
                                     ui::Color::rgb255(79, 79, 79));
    title->setAdjustsFontSizeToFitWidth(true);
    bar->addSubview(title);
    auto chat = std::make_shared<ui::Button>(ui::Rect{{0, 20}, {60, 46}});
    CommonUtils::setButton(chat, QStringLiteral("dialogueIcon@3x.png"), ui::ControlStates::Normal);
    chat->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->dialogueButtonPressed();
    });
    bar->addSubview(chat);
    auto cart = std::make_shared<ui::Button>(ui::Rect{{w - 60, 20}, {60, 46}});
    CommonUtils::setButton(cart, QStringLiteral("purpleShoppingCart@3x.png"), ui::ControlStates::Normal);
    cart->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->shoppingCartButtonPressed();
    });
    // Starts at zero; viewDidAppear writes the global cart count into it each time the tab shows.
    auto badge = std::make_shared<QOVANotifyCountView>(ui::Rect{{35, 3}, {16, 16}});
    badge->setNotifyCount(0);
    cart->addSubview(badge);
    cartBadge_ = badge;
    bar->addSubview(cart);
    view()->addSubview(bar);

    // The notice bar sits on the tab bar's top; while it shows, the list ends
    // at the bar's top (showNotifyCount).
    auto notice = std::make_shared<ui::Button>(
        ui::Rect{{0, table->frame().maxY() - kNoticeBarHeight}, {w, kNoticeBarHeight}});
    notice->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::rgb255(234, 132, 247, 0.7), {w, 35}),
                               ui::ControlStates::Normal);
    notice->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->notifyButtonPressed();
    });
    // Keeps the bell in a 320-wide block centred on the screen. For w = 375 it sits at x = 27.5 +
    // 103 = 130.5, and the text then starts 10 points right of the bell, at 160.5.
    auto bell = std::make_shared<ui::ImageView>(ui::Rect{{(w - 320) / 2 + 103, 12}, {20, 14}});
    bell->setImage(ui::Image::named(QStringLiteral("whiteColorNotify.png")));
    notice->addSubview(bell);
    auto noticeText = homepage::textLabel({{bell->frame().maxX() + 10, 0}, {w - 133, 35}}, QString(), ui::Font::systemFont(15),
                                          ui::Color::white(), ui::TextAlignment::Left);
    notice->addSubview(noticeText);
    view()->addSubview(notice);
    notifyButton_ = notice;
    notifyLabel_ = noticeText;
    // Brings the bar and the list's height in line with the current unread count before the first
    // appearance.
    showNotifyCount();
}

// Appearing ----------------------------------------------------------------------

void HomePageViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    // Marks the "我的" tab as selected in the app's tab controller, if one exists.
    if (auto app = QOVAAppDelegate::shared(); app && app->mainTabViewController)
        app->mainTabViewController->setBottomAsMyProfile();
    auto* global = QOVAGlobalInstance::sharedInstance();
    // Only the first matching case runs. A re-login after an anonymous session wins over the order
    // flag, which wins over the changed counts, which win over staleness. Only the last case
    // redraws without fetching.
    if (global->isAnonymousReLogged) {
        global->isAnonymousReLogged = false;
        // getAndRefreshUserData returns at once while a fetch is running, so appearing again never
        // sends a second request.
        getAndRefreshUserData();
    } else if (global->shouldRefreshOrderCount) {
        // Only a reload that starts now takes the flag: one already on its
        // way may have been answered before what the flag tells of.
        if (!isLoading)
            global->shouldRefreshOrderCount = false;
        getAndRefreshUserData();
    } else if (global->userInfoChanged & kCountsChanged) {
        // A count the header or the rows show changed elsewhere (a follow,
        // an outfit, a like, a coupon gained): the user is asked again.
        getAndRefreshUserData();
    } else if (base::now() - lastRequestTime > kStaleAfter) {
        getAndRefreshUserData();
    } else {
        // The header shows the nickname and the avatar of the user record,
        // which a profile change updates (the nickname with its reply, a
        // picture at once): a header built before shows the record again.
        // The cover lies behind the table.
        constexpr quint32 kHeaderShows = QOVAGlobalInstance::ChangedAvatar | QOVAGlobalInstance::ChangedNickname;
        // Dropping userInfoView_ makes the next header request build a new one from the record.
        // Only the bits handled here are cleared; the count bits stay until a reply clears them.
        if (global->userInfoChanged & kHeaderShows) {
            global->userInfoChanged &= ~kHeaderShows;
            userInfoView_.reset();
        }
        if (global->userInfoChanged & QOVAGlobalInstance::ChangedCover) {
            global->userInfoChanged &= ~quint32(QOVAGlobalInstance::ChangedCover);
            checkDisplayHeadPic();
        }
        if (auto table = tableView())
            table->reloadData();
    }
}

void HomePageViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // The badge lives in the fixed bar, not in the list, so it is set directly rather than through
    // a reload.
    if (auto badge = shoppingCartCountView())
        badge->setNotifyCount(QOVAGlobalInstance::sharedInstance()->cartCount);
    // The tip shows only until tapInTip stores the key. An already showing tip is not stacked a
    // second time.
    if (!base::UserDefaults::standard().boolForKey(kTipKey) && !tip_.lock())
        showTip();
}

void HomePageViewController::viewWillDisappear(bool animated)
{
    QOVAViewController::viewWillDisappear(animated);
    if (auto tip = tip_.lock())
        tip->removeFromSuperview();
    // Forgets the removed tip, so viewDidAppear's check sees no tip and can show it again.
    tip_.reset();
}

void HomePageViewController::showTip()
{
    auto window = ui::Window::keyWindow();
    // With no key window nothing is shown, and the key is not stored, so the next appearance tries
    // again.
    if (!window)
        return;
    const double w = profile::screenWidth();
    const double h = profile::screenHeight();
    // Covers the same area as this screen's view but is added to the window, so it lies over the
    // tab bar too. It fades in from alpha 0 over 0.3 seconds.
    auto tip = std::make_shared<ui::View>(view()->bounds());
    tip->setAlpha(0);
    auto strip = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 11}});
    strip->setBackgroundColor(ui::Color::white(0, 0.5));
    tip->addSubview(strip);
    auto background = std::make_shared<ui::ImageView>(ui::Rect{{0, 11}, {w, h - 11}});
    // Only the middle of the image stretches; the 57-point left and top edges keep their size.
    background->setImage(ui::Image::named(QStringLiteral("homePageVersionTipBkg.png")).resizable({57, 1, 1, 57}, ui::ResizingMode::Stretch));
    tip->addSubview(background);
    auto picture = std::make_shared<ui::ImageView>();
    CommonUtils::setImageView(picture, QStringLiteral("homePageVersionTipImage@3x.png"));
    // Keeps the size the image view was given and places it 30 points in from the right edge and
    // 60 points down.
    picture->setFrame({{w - 30 - picture->frame().size.width, 60}, picture->frame().size});
    tip->addSubview(picture);
    std::weak_ptr<HomePageViewController> weak = self();
    homepage::onTap(tip, [weak] {
        if (auto s = weak.lock())
            s->tapInTip();
    });
    window->addSubview(tip);
    tip_ = tip;
    ui::animate(0.3, [tip] { tip->setAlpha(1); });
}

void HomePageViewController::tapInTip()
{
    auto& defaults = base::UserDefaults::standard();
    // The key is stored before the tip is looked up, so a tap that finds no tip still marks it as
    // seen.
    defaults.setBool(kTipKey, true);
    defaults.synchronize();
    auto tip = tip_.lock();
    if (!tip)
        return;
    // The tip is removed only in the completion, after the fade-out ends.
    ui::animate(0.3, [tip] { tip->setAlpha(0); }, [tip](bool) { tip->removeFromSuperview(); });
}

// User ---------------------------------------------------------------------------

void HomePageViewController::getAndRefreshUserData()
{
    // Drops the call while one fetch is still running. Replies do not queue.
    if (isLoading)
        return;
    isLoading = true;
    // Without a record the fetch asks for user id 0.
    auto record = homeRecord();
    // The construction already asks, before anyone holds the screen: the
    // reply finds it through the token, which dies with the screen.
    std::weak_ptr<int> alive = alive_;
    // A snapshot of the global edit counter, compared once the reply arrives.
    const quint64 edits = QOVAGlobalInstance::sharedInstance()->userEdits;
    QOVADotNetAPIManager::getUserInfoWithUserId(
        record ? record->userId : 0, [this, alive, edits](const std::shared_ptr<QOVAUserData>& user, const DotNetError& error) {
            if (alive.expired())
                return;
            // Cleared before the error check, so a failed or empty reply leaves the next call free
            // to fetch again. lastRequestTime stays as it was.
            isLoading = false;
            if (error || !user)
                return;
            auto* global = QOVAGlobalInstance::sharedInstance();
            // The profile changed since this was asked: the answer may be
            // the profile as it was, so it is asked again.
            if (global->userEdits != edits) {
                // isLoading is already false here, so this call sends a new request rather than
                // being dropped.
                getAndRefreshUserData();
                return;
            }
            global->setUserData(user);
            lastRequestTime = base::now();
            // A fresh user covers every count change made so far, so those bits are cleared. The
            // avatar, nickname and cover bits are left to viewWillAppear.
            global->userInfoChanged &= ~kCountsChanged;
            // Both headers are rebuilt from the new user on their next use.
            userInfoView_.reset();
            orderInfoView_.reset();
            // Before viewDidLoad there is no cover or list to update; viewDidLoad draws them
            // itself.
            if (isViewLoaded()) {
                checkDisplayHeadPic();
                if (auto table = tableView())
                    table->reloadData();
            }
        });
}

// The number removed does not matter: the user's counts are fetched again whatever it is.
void HomePageViewController::didDeleteCartGoods(int)
{
    getAndRefreshUserData();
}

void HomePageViewController::setAvatarPicture()
{
    // No avatar exists until the header that holds it has been built; until then nothing is drawn.
    auto avatar = avatar_.lock();
    if (!avatar)
        return;
    const ui::Image placeholder = CommonUtils::imageFromFile(kDefaultAvatar);
    auto record = homeRecord();
    const ui::Image stored = record ? ui::Image::fromData(record->userHeadPic) : ui::Image();
    // Priority is stored bytes from the record, then the signed-in user's picture address, then
    // the placeholder. Stored bytes are used even when an address exists.
    if (!stored.isNull()) {
        avatar->setImage(stored);
        return;
    }
    auto user = homepage::signedInUser();
    if (user && !user->userHeadPicUrl.isEmpty()) {
        std::weak_ptr<QOVAImageView> weakAvatar = avatar;
        // Shows the placeholder while loading. The completion puts it back if the load gave no
        // image, and holds the view weakly so it can go away meanwhile.
        avatar->setWebImageWithURL(CommonUtils::thumbnailUrlString(user->userHeadPicUrl), placeholder,
                                   [weakAvatar, placeholder](const QOVAImageView::Result& result) {
                                       if (auto view = weakAvatar.lock(); view && result.image.isNull())
                                           view->setImage(placeholder);
                                   });
        return;
    }
    avatar->setImage(placeholder);
}

void HomePageViewController::checkDisplayHeadPic()
{
    // Uses the same order as the avatar: record bytes, then the address (a thumbnail at 640), then
    // the placeholder. It is skipped when the cover has not been made yet.
    if (auto cover = coverImageView()) {
        const ui::Image placeholder = CommonUtils::imageFromFile(kDefaultCover);
        auto record = homeRecord();
        const ui::Image stored = record ? ui::Image::fromData(record->userBgPic) : ui::Image();
        auto user = homepage::signedInUser();
        if (!stored.isNull()) {
            cover->setImage(stored);
        } else if (user && !user->userBgPicUrl.isEmpty()) {
            std::weak_ptr<QOVAImageView> weakCover = cover;
            cover->setWebImageWithURL(CommonUtils::thumbnailUrlString(user->userBgPicUrl, 640), placeholder,
                                      [weakCover, placeholder](const QOVAImageView::Result& result) {
                                          if (auto view = weakCover.lock(); view && result.image.isNull())
                                              view->setImage(placeholder);
                                      });
        } else {
            cover->setImage(placeholder);
        }
    }
    // Runs even without a cover, so every redraw of the header picture also redraws the avatar.
    setAvatarPicture();
}

// Taps ---------------------------------------------------------------------------

void HomePageViewController::push(const std::shared_ptr<ui::ViewController>& screen, bool hideBottomBar)
{
    // A null screen, such as one the screen directory cannot make, is ignored.
    if (!screen)
        return;
    screen->hidesBottomBarWhenPushed = hideBottomBar;
    pushViewController(screen, true);
}

void HomePageViewController::goNotifyViewWithCommunicateType(int type)
{
    auto* global = QOVAGlobalInstance::sharedInstance();
    // Type 0 picks the list to open. It opens 2 only when the session list needs a refresh and the
    // notice list does not; any other combination opens 1.
    if (type == 0)
        type = global->shouldRefreshSessionList && !global->shouldRefreshNotifyList ? 2 : 1;
    push(community::seams().noticeList(type), true);
    // Opening either list clears the app icon's badge.
    device::setApplicationIconBadgeNumber(0);
}

void HomePageViewController::dialogueButtonPressed()
{
    goNotifyViewWithCommunicateType(2);
}

void HomePageViewController::shoppingCartButtonPressed()
{
    // The cart gets this screen as its delete delegate, held weakly, so a deletion in the cart
    // calls didDeleteCartGoods and refreshes the counts.
    push(screens::directory().orders.shoppingCartWithDelegate(
             std::weak_ptr<CartGoodsDeleteDelegate>(std::static_pointer_cast<CartGoodsDeleteDelegate>(self()))),
         true);
}

void HomePageViewController::goOrderList(int tag)
{
    // The lists show the orders as the shop has them now: refunded on its
    // page, received, shipped by the shop. The counts reload on coming back.
    if (tag >= kAllOrdersTag && tag <= kAllOrdersTag + 5)
        QOVAGlobalInstance::sharedInstance()->shouldRefreshOrderCount = true;
    // Tags 1000 to 1004 open the order list at tab index tag minus 1000; for example, 1003 opens
    // index 3. Tag 1005 opens refunds with the tab bar kept. Any other tag sets nothing and opens
    // nothing.
    if (tag >= kAllOrdersTag && tag <= kAllOrdersTag + 4) {
        auto orders = std::make_shared<MyOrdersViewController>();
        orders->setCurrentSwitchIndex(tag - kAllOrdersTag);
        push(orders, true);
    } else if (tag == kAllOrdersTag + 5) {
        push(screens::directory().orders.refundsOrderList(), false);
    }
}

void HomePageViewController::loginTap()
{
    QOVADotNetAPIManager::presentLogin();
}

void HomePageViewController::tapInAvatar()
{
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        loginTap();
        return;
    }
    // Set before the sheet shows, since passImageValue reads it to pick the field.
    isChangeAvatar = true;
    // Kept in sheet_ so the sheet stays alive while it is shown. The delegate is weak, so the
    // sheet does not hold the screen.
    sheet_ = std::make_shared<ui::ActionSheet>(QStringLiteral("请选择头像来源"),
                                               std::weak_ptr<ui::ActionSheetDelegate>(self()), QStringLiteral("取消"),
                                               QString(), pictureSourceTitles());
    sheet_->showInView(*view());
}

void HomePageViewController::tapInBkg()
{
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        loginTap();
        return;
    }
    isChangeAvatar = false;
    sheet_ = std::make_shared<ui::ActionSheet>(QStringLiteral("请选择封面来源"),
                                               std::weak_ptr<ui::ActionSheetDelegate>(self()), QStringLiteral("取消"),
                                               QString(), pictureSourceTitles());
    sheet_->showInView(*view());
}

bool HomePageViewController::implements(ui::ActionSheetDelegate::Op op) const
{
    // Of the sheet's callbacks, only the button tap is answered.
    return op == ui::ActionSheetDelegate::Op::ClickedButtonAtIndex;
}

void HomePageViewController::clickedButtonAtIndex(ui::ActionSheet& sheet, int index)
{
    // The chosen source is handled by pickFromPictureSheet. It keeps its picker in picker_ and
    // hands the cropped image to passImageValue.
    profile::pickFromPictureSheet(self(), sheet, index, &HomePageViewController::passImageValue,
                                  &HomePageViewController::picker_);
}

void HomePageViewController::passImageValue(const ui::Image& image)
{
    // Dismisses the picker first, so the header is redrawn on this screen.
    dismissViewControllerAnimated(true);
    // ProfilePictureUpload takes a refused picture back out of the record
    // and the shared file; the header then shows the record again.
    std::weak_ptr<HomePageViewController> weak = self();
    ProfilePictureUpload::Screen told;
    told.putBack = [weak](const QByteArray&) {
        if (auto screen = weak.lock())
            screen->checkDisplayHeadPic();
    };
    // A refused upload shows the server's message; putBack then redraws the header from the
    // record.
    told.refused = [](const net::Error& error) { CommonUtils::popTipWithMessage(error.message); };
    const auto field = isChangeAvatar ? ProfilePictureUpload::Field::Avatar : ProfilePictureUpload::Field::Cover;
    ProfilePictureUpload::start(field, image, true, std::move(told));
    // Redrawn at once, without waiting for the upload to answer.
    checkDisplayHeadPic();
    if (auto table = tableView())
        table->reloadData();
}

void HomePageViewController::suitTap()
{
    push(screens::directory().profile.ownDiary(), true);
}

void HomePageViewController::fansTap()
{
    auto user = homepage::signedInUser();
    // The first argument picks the list: 1 here for the fans, 0 in followTap for those followed.
    // Without a signed-in user the tap does nothing.
    if (user)
        push(screens::directory().profile.followedOrFansList(1, user->userId, user->userNickname), true);
}

void HomePageViewController::followTap()
{
    auto user = homepage::signedInUser();
    if (user)
        push(screens::directory().profile.followedOrFansList(0, user->userId, user->userNickname), true);
}

void HomePageViewController::moreApplication()
{
    // Opens the more-applications screen with the tab bar hidden.
    push(screens::directory().account.moreApplications(), true);
}
