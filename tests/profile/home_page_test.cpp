// The "我的" tab: the reload rules at appearance, the dropped second reload,
// the anonymous header, order and menu taps, badges, the cover stretch and
// the cart tip.

#include "tests/profile/profile_support.h"
#include "tests/support/layout_checks.h"
#include "tests/support/qt_printers.h"

#include "profile/HomePageViewController.h"

#include "account/AccountInstall.h"
#include "account/NewModifyUserInfoViewController.h"
#include "orders/order/MyOrdersViewController.h"
#include "ui/ProfilePictureUpload.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWebViewController.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "platform/base/paths.h"
#include "platform/base/user_defaults.h"
#include "platform/views/alert_view.h"

#include <QFile>
#include <QImage>
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/text_field.h"
#include "platform/views/table_view.h"

using namespace profiletest;

namespace {

// Builds the canned user-info reply for kMe. The fixed fields are inserted after the caller's
// extra keys, so they replace any extra key of the same name. The order counts 2, 0, 11 and 1
// drive the badge checks below: 2 shows as a number, 0 hides its badge and 11 shows as "N".
QByteArray me(const QVariantMap& extra = {})
{
    QVariantMap p = extra;
    p.insert("userId", kMe);
    p.insert("username", QStringLiteral("小鹿"));
    p.insert("suitCount", 12);
    p.insert("fansCount", 10500);
    p.insert("followCount", 8);
    p.insert("orderStatusCounts", QVariantMap{{"notPaid", 2}, {"notShipped", 0}, {"shipped", 11}, {"canComment", 1}});
    return okReply(p);
}

} // namespace

// Each test starts signed in as kMe with a registered account, no cached user data, every reload
// mark cleared and the cart tip marked as seen. As a result, only the test's own changes can start
// a request or show the tip.
class HomePageTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        signInAs(kMe);
        registerAccount(true);
        auto* global = QOVAGlobalInstance::sharedInstance();
        // The global instance outlives each test, so a mark left set by an earlier test would
        // start an extra getUserInfo and throw off every sent() count.
        global->setUserData(nullptr);
        global->userInfoChanged = 0;
        global->isAnonymousReLogged = false;
        global->shouldRefreshOrderCount = false;
        // The tip shows only while this key is false, so the tip tests set it to false themselves.
        base::UserDefaults::standard().setBool(HomePageViewController::kTipKey, true);
        answerPages("none", {}, QByteArray());
        // Every getUserInfo gets the me() reply unless a test replaces it.
        answers_.insert("user.getUserInfo", me());
    }
    // Gets the page from the screen directory, shows it and settles, so the reload started by
    // construction has already been answered when the test looks at the screen.
    std::shared_ptr<HomePageViewController> open()
    {
        auto screen = std::dynamic_pointer_cast<HomePageViewController>(screens::directory().profile.homePage());
        show(screen);
        settle();
        return screen;
    }
};

// Builds the screen directly, without showing it. Construction alone starts a reload, which is why
// isLoading is already true. The explicit reload asked while that request is pending sends
// nothing, so exactly one getUserInfo goes out, carrying the signed-in id as fuserId.
// lastRequestTime is stamped once the reply is handled.
TEST_F(HomePageTest, ConstructionReloadsTheUserAndASecondReloadIsDropped)
{
    auto screen = std::make_shared<HomePageViewController>();
    EXPECT_TRUE(screen->isLoading);
    screen->getAndRefreshUserData();
    runUntilIdle();
    EXPECT_EQ(sent("user.getUserInfo"), 1) << "a reload asked meanwhile is dropped";
    EXPECT_EQ(feedstest::param(last("user.getUserInfo"), "fuserId"), "42");
    EXPECT_FALSE(screen->isLoading);
    ASSERT_TRUE(QOVAGlobalInstance::sharedInstance()->userData());
    EXPECT_GT(screen->lastRequestTime, 0);
}

// Each case sets one trigger and backdates lastRequestTime by `wait` seconds before an appearance.
// All cases run one after another on the same screen, so each appearance must clear its mark, or
// the next case would reload for the wrong reason. The pair 1800/1801 shows that age alone reloads
// only when it is strictly greater than 1800 seconds.
TEST_F(HomePageTest, AppearanceReloadsByTheFirstRuleThatHolds)
{
    auto* global = QOVAGlobalInstance::sharedInstance();
    struct Case {
        const char* name;
        std::function<void()> set;
        double wait;
        bool reloads;
    };
    const Case cases[] = {
        {"anonymous again", [&] { global->isAnonymousReLogged = true; }, 0, true},
        {"order counts", [&] { global->shouldRefreshOrderCount = true; }, 0, true},
        {"follow", [&] { global->userInfoChanged |= QOVAGlobalInstance::ChangedFollowing; }, 0, true},
        {"own outfits", [&] { global->userInfoChanged |= QOVAGlobalInstance::ChangedOwnOutfits; }, 0, true},
        {"a like", [&] { global->userInfoChanged |= QOVAGlobalInstance::ChangedLikes; }, 0, true},
        {"a coupon", [&] { global->userInfoChanged |= QOVAGlobalInstance::ChangedCoupons; }, 0, true},
        {"1800 s", [] {}, 1800, false},
        {"1801 s", [] {}, 1801, true},
        {"nothing", [] {}, 0, false},
    };
    auto screen = open();
    for (const auto& c : cases) {
        c.set();
        // With a wait of 0 the last request is "now", so only the case's mark can cause a reload.
        screen->lastRequestTime = base::now() - c.wait;
        const int before = sent("user.getUserInfo");
        screen->viewWillAppear(false);
        settle();
        EXPECT_EQ(sent("user.getUserInfo") - before, c.reloads ? 1 : 0) << c.name;
        EXPECT_FALSE(global->isAnonymousReLogged) << c.name;
        EXPECT_FALSE(global->shouldRefreshOrderCount) << c.name;
        EXPECT_EQ(global->userInfoChanged & HomePageViewController::kCountsChanged, 0u) << c.name << ": a reload clears the bits";
    }
}

// A changed avatar alone sends no getUserInfo. The bit is already cleared when viewWillAppear
// returns, before any settle, and the header is built again from the table's reload.
TEST_F(HomePageTest, AvatarBitWithoutReloadRebuildsTheHeaderOnly)
{
    auto screen = open();
    ASSERT_TRUE(screen->sectionUserInfoView());
    auto* global = QOVAGlobalInstance::sharedInstance();
    global->userInfoChanged |= QOVAGlobalInstance::ChangedAvatar;
    const int before = sent("user.getUserInfo");
    screen->viewWillAppear(false);
    EXPECT_FALSE(global->userInfoChanged & QOVAGlobalInstance::ChangedAvatar);
    EXPECT_EQ(sent("user.getUserInfo"), before);
    EXPECT_TRUE(screen->hasUserInfoView()) << "rebuilt by the table's reload";
}

TEST_F(HomePageTest, HeaderByRegistrationAndBadges)
{
    // Each pass opens a fresh screen. The header must show exactly one of its two columns: the
    // log-in column (98 points wide) when the account is anonymous, the suit column when it is
    // registered.
    for (bool registered : {true, false}) {
        auto screen = open();
        // The reply stores the account; the registration is set after it and
        // the header rebuilt (the avatar bit drops it at appearance).
        registerAccount(registered);
        QOVAGlobalInstance::sharedInstance()->userInfoChanged |= QOVAGlobalInstance::ChangedAvatar;
        screen->viewWillAppear(false);
        settle();
        ASSERT_TRUE(screen->sectionUserInfoView());
        EXPECT_EQ(bool(screen->loginColumn()), !registered);
        EXPECT_EQ(bool(screen->suitColumn()), registered);
        if (screen->loginColumn())
            EXPECT_EQ(screen->loginColumn()->frame().size.width, 98);
        ASSERT_TRUE(screen->sectionOrderInfoView());
        // Badges 0 to 2 follow notPaid, notShipped and shipped from me(), that is 2, 0 and 11.
        EXPECT_EQ(screen->orderBadge(0)->notifyCount(), 2);
        EXPECT_TRUE(screen->orderBadge(1)->isHidden()) << "hidden at 0";
        EXPECT_EQ(screen->orderBadge(2)->countLabel->text(), "N") << "from 10";
        if (!registered)
            savePicture("my-tab-anonymous.png");
    }
    savePicture("my-tab.png");
}

// The counts of the header are tapped where they are drawn: each count's
// column holds its title and number, lies in the band and clear of the
// avatar and the nickname, and a tap on the number opens its list (never
// the cover's picture sheet or the log-in), for an anonymous account, a
// registered one and one registered after its header was built.
TEST_F(HomePageTest, ATapOnACountOpensItsListInEveryHeaderLayout)
{
    // Records the list type that each tap asks for: 0 for 关注 and 1 for 粉丝, as in the pairs below.
    QList<int> opened;
    screens::directory().profile.followedOrFansList.fill([&](int type, qint64, const QString&) -> screens::Screen {
        opened << type;
        return fakeScreen("list");
    });
    struct Case {
        const char* name;
        bool builtRegistered;
        bool registeredAtTap;
    };
    // The third case builds the header while the account is anonymous and registers it just before
    // the tap. This checks that a header built under one registration still routes the count tap
    // under the other.
    const Case cases[] = {
        {"anonymous", false, false},
        {"registered", true, true},
        {"registered after the header was built", false, true},
    };
    auto screen = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registerAccount(c.builtRegistered);
        QOVAGlobalInstance::sharedInstance()->userInfoChanged |= QOVAGlobalInstance::ChangedAvatar;
        screen->viewWillAppear(false);
        settle();
        registerAccount(c.registeredAtTap);
        auto header = screen->sectionUserInfoView();
        ASSERT_TRUE(header);
        ASSERT_TRUE(header->window()) << "the header is on screen";
        // The band is taken as the header's first subview, and the avatar (below) as its last.
        const auto band = header->subviews().at(0);
        for (const auto& [title, type] : {std::pair<QString, int>{"关注", 0}, {"粉丝", 1}}) {
            SCOPED_TRACE(title.toStdString());
            std::shared_ptr<ui::Label> count;
            std::shared_ptr<ui::View> column;
            // A column is the band child holding a label with the title, directly followed by a
            // sibling that is taken as the count label. The bound i + 1 < size keeps inside[i + 1]
            // in range. If that sibling is not a Label, count stays null and the assert below
            // stops the case.
            for (const auto& part : band->subviews()) {
                const auto& inside = part->subviews();
                for (size_t i = 0; i + 1 < inside.size(); ++i)
                    if (auto t = std::dynamic_pointer_cast<ui::Label>(inside[i]); t && t->text() == title) {
                        column = part;
                        count = std::dynamic_pointer_cast<ui::Label>(inside[i + 1]);
                    }
            }
            ASSERT_TRUE(column && count);
            const ui::Rect inBand = column->frame();
            EXPECT_TRUE(band->bounds().contains(inBand));
            EXPECT_TRUE(column->bounds().contains(count->frame()));
            // Only sibling views that take touches could steal the tap, so views with interaction
            // disabled are left out of the overlap check.
            for (const auto& part : band->subviews())
                if (part != column && part->isUserInteractionEnabled())
                    EXPECT_FALSE(part->frame().intersects(inBand)) << "another tap area over the count";
            // The avatar's frame is converted from header space into band space, because inBand is
            // the column's frame in the band.
            const ui::Rect avatar = header->convertRectTo(header->subviews().back()->frame(), band.get());
            EXPECT_FALSE(avatar.intersects(inBand));

            // Both records are reset for each title, so each tap's outcome stands on its own.
            opened.clear();
            presenter->tips.clear();
            ui::TouchSimulator(window).tap(*count);
            runUntilIdle();
            EXPECT_EQ(opened, QList<int>{type});
            EXPECT_FALSE(screen->actionSheet()) << "no picture sheet";
            // Pops back so the next title's tap lands on the home page again.
            nav->popToViewController(screen, false);
            settle();
        }
    }
}

// Tags kAllOrdersTag + 0 to + 4 push the orders screen on switch index 0 to 4, hiding the bottom
// bar. Tag + 5 goes to the refunds factory instead. An unknown tag such as 999 pushes nothing, so
// the home page stays on top.
TEST_F(HomePageTest, OrderTapsOpenTheOrdersAtTheirIndexAndRefundsKeepTheBottomBar)
{
    QStringList opened;
    screens::directory().orders.refundsOrderList.fill([&]() -> screens::Screen {
        opened << "refunds";
        return fakeScreen("refunds");
    });
    auto screen = open();
    for (int i = 0; i <= 4; ++i) {
        screen->goOrderList(HomePageViewController::kAllOrdersTag + i);
        settle();
        auto orders = std::dynamic_pointer_cast<MyOrdersViewController>(nav->topViewController());
        ASSERT_TRUE(orders) << i;
        EXPECT_EQ(orders->currentSwitchIndex(), i);
        EXPECT_TRUE(orders->hidesBottomBarWhenPushed);
        nav->popToViewController(screen, false);
        settle();
    }
    screen->goOrderList(HomePageViewController::kAllOrdersTag + 5);
    settle();
    EXPECT_EQ(opened, QStringList{"refunds"});
    // fakeScreen leaves hidesBottomBarWhenPushed false, so the home page did not set it on the
    // refunds screen.
    EXPECT_FALSE(nav->topViewController()->hidesBottomBarWhenPushed);
    nav->popToViewController(screen, false);
    screen->goOrderList(999);
    settle();
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(HomePageTest, CouponsOnlyWithALinkElseAReload)
{
    int coupons = 0;
    screens::directory().promotions.couponList.fill([&]() -> screens::Screen {
        ++coupons;
        return fakeScreen("coupons");
    });
    auto screen = open();
    const int before = sent("user.getUserInfo");
    // Row {3, 1} is the coupon row, the same cell couponCount reads below. As long as the user
    // data has no couponLink, selecting it reloads the user instead of opening the list.
    screen->didSelectRowAtIndexPath(*screen->tableView(), {3, 1});
    settle();
    EXPECT_EQ(coupons, 0);
    EXPECT_EQ(sent("user.getUserInfo"), before + 1);
    answers_.insert("user.getUserInfo", me({{"couponLink", "http://127.0.0.1:8080/coupon"}}));
    // Once a reply carrying couponLink has been handled, the same tap opens the coupon list
    // exactly once.
    screen->getAndRefreshUserData();
    settle();
    screen->didSelectRowAtIndexPath(*screen->tableView(), {3, 1});
    settle();
    EXPECT_EQ(coupons, 1);
}

// A coupon gained on another screen (claimed on a shop's page, won by
// shaking, exchanged for a code on the shop's web page) shows in the count
// when 我的 shows again; a claim the shop refused leaves the user unasked.
TEST_F(HomePageTest, TheCouponCountFollowsACouponGainedElsewhere)
{
    // Reads the tagged label in the coupon cell. "(no row)" keeps a missing cell or label apart
    // from any count text.
    auto couponCount = [](HomePageViewController& screen) {
        auto cell = screen.tableView()->cellForRowAtIndexPath({3, 1});
        auto label = cell ? std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(5003)) : nullptr;
        return label ? label->text() : QStringLiteral("(no row)");
    };
    const struct {
        const char* name;
        std::function<void()> gain;
        bool gained;
    } cases[] = {
        {"claimed",
         [&] {
             // Status 2 must lead to a reload on return, while status 4, in the refused case, must
             // not.
             answers_.insert("coupon.getCoupon", okReply({{"status", 2}}));
             QOVADotNetAPIManager::getCouponWithDefinitionId(7, nullptr);
         },
         true},
        {"won by shaking",
         [&] {
             // A shake at level 1 that comes with a coupon counts as a gain. Level 4 with no
             // coupon, in a later case, does not.
             answers_.insert("coupon.shake", okReply({{"level", 1}, {"coupon", QVariantMap{{"couponId", 9}, {"status", 2}}}}));
             QOVADotNetAPIManager::shakeForCouponWithBlock([](int, const QString&, const auto&, const auto&) {});
         },
         true},
        {"exchanged on the shop's page", [] { QOVAWebViewController::markAccountChangedByServicePage(); }, true},
        {"a claim refused: none left",
         [&] {
             answers_.insert("coupon.getCoupon", okReply({{"status", 4}}));
             QOVADotNetAPIManager::getCouponWithDefinitionId(7, nullptr);
         },
         false},
        {"a shake that won nothing",
         [&] {
             answers_.insert("coupon.shake", okReply({{"level", 4}}));
             QOVADotNetAPIManager::shakeForCouponWithBlock([](int, const QString&, const auto&, const auto&) {});
         },
         false},
    };
    // For each case, the screen is opened with a count of 1, then another screen is pushed on top.
    // The canned reply is switched to 2 before the gain, so any reload the gain causes shows 2.
    // Requests are counted only around the pop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A leftover order-count mark would also reload on return and hide whether the gain alone
        // did.
        QOVAGlobalInstance::sharedInstance()->shouldRefreshOrderCount = false;
        answers_.insert("user.getUserInfo", me({{"couponCount", 1}}));
        auto screen = open();
        ASSERT_EQ(couponCount(*screen), QStringLiteral("1"));
        nav->pushViewController(fakeScreen("elsewhere"), false);
        settle();
        answers_.insert("user.getUserInfo", me({{"couponCount", 2}}));
        c.gain();
        settle();
        const int before = sent("user.getUserInfo");
        nav->popToViewController(screen, false);
        settle();
        EXPECT_EQ(sent("user.getUserInfo") - before, c.gained ? 1 : 0);
        EXPECT_EQ(couponCount(*screen), c.gained ? QStringLiteral("2") : QStringLiteral("1"));
    }
}

TEST_F(HomePageTest, PhoneAddressIsEncodedAndEmptyOpensNothing)
{
    EXPECT_EQ(HomePageViewController::phoneAddress(""), "");
    EXPECT_EQ(HomePageViewController::phoneAddress("  "), "");
    EXPECT_EQ(HomePageViewController::phoneAddress("400-820 8820"), "telprompt://400-820%208820");
    EXPECT_EQ(HomePageViewController::phoneAddress("+86 21#1"), "telprompt://+86%2021%231");
}

TEST_F(HomePageTest, PullingAHundredPointsOnA320ScreenMakesASquareCover)
{
    // On a 320-point screen, pulling down 100 points gives a 321-by-321 cover at x = -0.5, one
    // point wider than the screen and centred with half a point on each side.
    ScreenSize size(320, 568);
    auto screen = open();
    auto table = screen->tableView();
    table->setContentOffset({0, -100});
    screen->scrollViewDidScroll(*table);
    const ui::Rect cover = screen->coverImageView()->frame();
    EXPECT_DOUBLE_EQ(cover.size.width, 321);
    EXPECT_DOUBLE_EQ(cover.size.height, 321);
    EXPECT_DOUBLE_EQ(cover.origin.x, -0.5);
    // Scrolled 300 points up, the cover's height is clamped to 0 and never goes negative.
    table->setContentOffset({0, 300});
    screen->scrollViewDidScroll(*table);
    EXPECT_DOUBLE_EQ(screen->coverImageView()->frame().size.height, 0);
}

TEST_F(HomePageTest, TheTopBarHidesTheRowsScrolledUnderIt)
{
    // At both widths, the table is scrolled 230 points and the window is rendered at scale 1.
    // Every second point of the bar's band is then sampled in window coordinates, offset by the
    // page's root frame, and any pixel that isn't white is counted.
    for (const double width : {375.0, 414.0}) {
        SCOPED_TRACE(width);
        ScreenSize size(width, 667);
        auto screen = open();
        auto table = screen->tableView();
        // The order states and the menu rows pass under the bar.
        table->setContentOffset({0, 230});
        screen->scrollViewDidScroll(*table);
        runUntilIdle();
        const QImage shot = host::Renderer(1).render(*window);
        const ui::Rect page = testsupport::rootFrame(*screen->view());
        // The bar's white between its side buttons and its title, 24 to
        // 62 points down: nothing of the rows shows through.
        int seen = 0;
        for (double y = 24; y <= 62; y += 2)
            for (double x = 62; x < width - 62; x += 2) {
                // Skips 45 points on each side of the centre, where the title is drawn.
                if (std::abs(x - width / 2) < 45)
                    continue; // the title
                const QColor c = shot.pixelColor(int(page.minX() + x), int(page.minY() + y));
                seen += c != QColor(Qt::white);
            }
        EXPECT_EQ(seen, 0);
        // No text on the page may be cut off either.
        EXPECT_EQ(testsupport::cutTexts(*screen->view()), QStringList());
    }
}

// The cart tip dims the screen evenly: its top strip and the sheet below it
// are one shade, with no band across the top.
TEST_F(HomePageTest, TheCartTipDimsTheScreenInOneShade)
{
    // Clearing the key makes the tip show. Heights 667 and 736 go with the 375- and 414-point
    // widths.
    base::UserDefaults::standard().setBool(HomePageViewController::kTipKey, false);
    for (const double width : {375.0, 414.0}) {
        SCOPED_TRACE(width);
        ScreenSize size(width, width == 375 ? 667 : 736);
        auto screen = open();
        auto tip = screen->tipView();
        ASSERT_TRUE(tip);
        // Waits out the fade, so the shade is sampled at full strength.
        advance(1); // faded in
        const QImage shot = host::Renderer(1).render(*tip);
        // The reference colour is taken inside the top strip. Every third column of the area below
        // is compared with it, allowing up to 3 per channel.
        const QColor strip = shot.pixelColor(10, 5);
        int differing = 0;
        // Left of the tip's picture, down past the strip.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; x += 3) {
                const QColor c = shot.pixelColor(x, y);
                differing += std::abs(c.red() - strip.red()) > 3 || std::abs(c.green() - strip.green()) > 3
                             || std::abs(c.blue() - strip.blue()) > 3;
            }
        EXPECT_EQ(differing, 0);
        // Tapping the tip stores true under the key, so it is set back to false before the next
        // width opens. After the loop the fixture's true is put back.
        screen->tapInTip();
        settle();
        base::UserDefaults::standard().setBool(HomePageViewController::kTipKey, false);
    }
    base::UserDefaults::standard().setBool(HomePageViewController::kTipKey, true);
}

// The cart badge reads cartCount when the screen opens (3) and again at each viewDidAppear (5).
// Tapping the tip removes it and stores true under the key, so no later appearance shows it again.
TEST_F(HomePageTest, CartBadgeAtEachAppearanceAndTheTipUntilTapped)
{
    base::UserDefaults::standard().setBool(HomePageViewController::kTipKey, false);
    QOVAGlobalInstance::sharedInstance()->cartCount = 3;
    auto screen = open();
    EXPECT_EQ(screen->shoppingCartCountView()->notifyCount(), 3);
    ASSERT_TRUE(screen->tipView());
    screen->tapInTip();
    settle();
    EXPECT_FALSE(screen->tipView());
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey(HomePageViewController::kTipKey));
    QOVAGlobalInstance::sharedInstance()->cartCount = 5;
    screen->viewDidAppear(false);
    EXPECT_EQ(screen->shoppingCartCountView()->notifyCount(), 5);
    EXPECT_FALSE(screen->tipView()) << "no tip once tapped";
    // SetUp does not reset cartCount, so it is zeroed here to keep later tests from seeing a cart
    // of 5.
    QOVAGlobalInstance::sharedInstance()->cartCount = 0;
}

TEST_F(HomePageTest, PictureSheetsOfferTheCameraOnlyWhereOneAnswers)
{
    auto screen = open();
    registerAccount(true);
    auto& kit = screens::directory().uiKit;
    int asked = -1;
    // Records which picker source is asked for: 0 for the album and 1 for the camera, as the cases
    // expect.
    kit.imagePicker.fill([&asked](int source, std::function<void(const ui::Image&)>, std::function<void()>) -> screens::Screen {
        asked = source;
        return std::make_shared<ui::ViewController>();
    });
    const struct {
        bool camera;
        QStringList titles;
        int firstSource; // the picker the sheet's first choice opens
    } cases[] = {
        {false, {"从相册选取", "取消"}, 0},
        {true, {"拍照", "从相册选取", "取消"}, 1},
    };
    for (const auto& c : cases) {
        for (const bool avatar : {true, false}) {
            SCOPED_TRACE(QStringLiteral("camera %1, avatar %2").arg(c.camera).arg(avatar).toStdString());
            // Each pass sets whether a camera answers. Without one, the sheet offers only the
            // album and cancel. With one, 拍照 comes first, so the first choice opens the camera.
            kit.cameraAvailable.fill([camera = c.camera] { return camera; });
            if (avatar)
                screen->tapInAvatar();
            else
                screen->tapInBkg();
            auto sheet = screen->actionSheet();
            ASSERT_TRUE(sheet);
            QStringList titles;
            for (int i = 0; i < sheet->numberOfButtons(); ++i)
                titles << sheet->buttonTitleAtIndex(i);
            EXPECT_EQ(titles, c.titles);
            asked = -1;
            screen->clickedButtonAtIndex(*sheet, sheet->firstOtherButtonIndex());
            EXPECT_EQ(asked, c.firstSource);
            // The picker presented by the first choice is dismissed, and asked is reset, so a
            // stale source can't satisfy the cancel check.
            screen->dismissViewControllerAnimated(false);
            asked = -1;
            screen->clickedButtonAtIndex(*sheet, sheet->cancelButtonIndex());
            EXPECT_EQ(asked, -1) << "cancelling opens nothing";
        }
    }
    // Clears both overrides so later tests get the default picker and camera check.
    kit.cameraAvailable.clear();
    kit.imagePicker.clear();
}

TEST_F(HomePageTest, PictureSheetsForARegisteredAccountAndARefusedUploadRestoresThePrevious)
{
    auto screen = open();
    registerAccount(true);
    // The cover sheet and the avatar sheet differ by title, and only the avatar sheet sets
    // isChangeAvatar.
    screen->tapInBkg();
    ASSERT_TRUE(screen->actionSheet());
    EXPECT_EQ(screen->actionSheet()->title(), "请选择封面来源");
    screen->tapInAvatar();
    EXPECT_EQ(screen->actionSheet()->title(), "请选择头像来源");
    EXPECT_TRUE(screen->isChangeAvatar);

    auto record = QOVAAccountStore::defaultStore()->userInfo();
    // The previous avatar is a small JPEG of one colour. The avatar file is removed first, so the
    // test starts with no file on disk.
    const QByteArray old = ui::Image::fromColor(ui::Color::rgb255(10, 20, 30), {8, 8}).jpegData(0.9);
    record->userHeadPic = old;
    const QString file = base::documentsPath() + "/" + HomePageViewController::kAvatarFile;
    QFile::remove(file);
    answers_.insert("user.modifyInfo", feedstest::serviceError("头像上传失败"));
    // The upload is answered with a service error. The new picture is stored and written to the
    // file at once, and the avatar bit is set before the reply arrives. Once the reply is handled,
    // the error appears as a tip and the earlier picture is put back.
    screen->passImageValue(ui::Image::fromColor(ui::Color::rgb255(200, 0, 0), {40, 40}));
    EXPECT_NE(QOVAAccountStore::defaultStore()->userInfo()->userHeadPic, old) << "shown at once";
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->userInfoChanged & QOVAGlobalInstance::ChangedAvatar);
    settle();
    EXPECT_TRUE(presenter->tips.contains("头像上传失败"));
    EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->userHeadPic, old);
    EXPECT_FALSE(QFile::exists(file)) << "no file before, none after";
}

namespace {

// Whether a label of the view's tree shows the text.
bool showsText(const std::shared_ptr<ui::View>& view, const QString& text)
{
    // Searches the view tree depth first for a Label whose text equals the given text exactly. A
    // null view gives false.
    if (!view)
        return false;
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && label->text() == text)
        return true;
    for (const auto& child : view->subviews())
        if (showsText(child, text))
            return true;
    return false;
}

} // namespace

// A nickname changed in 修改个人资料 shows in 我的's header on coming back
// and after another tab, for an account signed in by e-mail and one signed
// in through the QQ sandbox page with an emoji in its new name. (Neither
// the account nor the emoji mattered: the header, built once from the user
// record, was rebuilt only by a reload of the user or a new avatar.)
TEST_F(HomePageTest, ANicknameChangedInTheProfileEditorShowsOnComingBack)
{
    // Keeps a copy of the stored record, because the loop overwrites its id, e-mail, nickname and
    // binding; the copy is restored after the loop.
    installAccount();
    const UserInfo kept = *QOVAAccountStore::defaultStore()->userInfo();
    const struct {
        const char* name;
        qint64 userId;
        QString email, before, after;
        qint64 bound;
    } accounts[] = {
        {"e-mail", kMe, "lu@example.com", "小鹿", "鹿鹿爱穿搭", 0},
        {"QQ", 1000000003, "", "QQ用户1000000003", "钱😀🎉", UserInfo::BoundSocialNetwork},
    };
    for (const auto& a : accounts) {
        SCOPED_TRACE(a.name);
        auto stored = QOVAAccountStore::defaultStore()->userInfo();
        stored->userId = a.userId;
        stored->userEmail = a.email;
        stored->userNickname = a.before;
        stored->oAuthInfo = a.bound;
        registerAccount(true);
        // The reload answers with the old name, and the name check and save both succeed, so only
        // the editor can bring in the new name.
        answers_.insert("user.getUserInfo", okReply({{"userId", a.userId}, {"username", a.before}}));
        answers_.insert("user.checkNickname", okReply({{"result", 0}}));
        answers_.insert("user.modifyInfo", okReply({}));
        auto screen = open();
        ASSERT_TRUE(showsText(screen->sectionUserInfoView(), a.before));

        auto editor = std::dynamic_pointer_cast<NewModifyUserInfoViewController>(screens::directory().account.newModifyUserInfo());
        ASSERT_TRUE(editor);
        nav->pushViewController(editor, false);
        settle();
        // Ending the edit sends modifyInfo with the new nickname and updates the stored record, as
        // the next two checks confirm.
        ASSERT_TRUE(editor->userNameTextField->becomeFirstResponder());
        editor->userNameTextField->setText(a.after);
        editor->userNameTextField->resignFirstResponder();
        settle();
        ASSERT_EQ(feedstest::param(last("user.modifyInfo"), "fields[userNickname]"), a.after);
        EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->userNickname, a.after);

        // Coming back must show the new name in the header, with no trace of the old one. The
        // disappear/appear pair then stands for a visit to another tab.
        nav->popViewControllerAnimated(false);
        settle();
        EXPECT_TRUE(showsText(screen->sectionUserInfoView(), a.after));
        EXPECT_FALSE(showsText(screen->sectionUserInfoView(), a.before));
        screen->viewWillDisappear(false);
        screen->viewWillAppear(false);
        settle();
        EXPECT_TRUE(showsText(screen->sectionUserInfoView(), a.after)) << "after another tab";
    }
    *QOVAAccountStore::defaultStore()->userInfo() = kept;
}

// A cover picked on another screen (the own page, the profile editor) shows
// behind 我的's header on coming back, not only after the next reload.
TEST_F(HomePageTest, ACoverPickedOnAnotherScreenShowsOnComingBack)
{
    registerAccount(true);
    answers_.insert("user.modifyInfo", okReply({}));
    auto screen = open();
    // Samples the centre pixel of the cover picture. With no picture it returns an invalid QColor,
    // so `before` can still be compared.
    auto pixel = [&] {
        const QImage& shown = screen->coverImageView()->image().qimage();
        return shown.isNull() ? QColor() : shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };
    const QColor before = pixel();
    // A green 64-by-40 cover is uploaded as if from another screen, and the save succeeds. The
    // next appearance must show it, within 8 per channel, and clear the cover bit.
    ProfilePictureUpload::start(ProfilePictureUpload::Field::Cover, ui::Image::fromColor(ui::Color::rgb255(0, 160, 80), {64, 40}),
                                false, {});
    settle();
    screen->viewWillAppear(false);
    settle();
    const QColor after = pixel();
    EXPECT_NE(after, before);
    EXPECT_NEAR(after.green(), 160, 8);
    EXPECT_NEAR(after.red(), 0, 8);
    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->userInfoChanged & QOVAGlobalInstance::ChangedCover);
    // The store outlives the test, so the uploaded cover is dropped here.
    QOVAAccountStore::defaultStore()->userInfo()->userBgPic.clear();
}

namespace {

// The user as the shop answers it, with its orders counted by state.
QByteArray meWithOrders(int notPaid, int notShipped, int shipped, int canComment)
{
    // The order counts are given in badge order: notPaid, notShipped, shipped and canComment.
    return okReply({{"userId", kMe},
                    {"username", QStringLiteral("小鹿")},
                    {"orderStatusCounts", QVariantMap{{"notPaid", notPaid}, {"notShipped", notShipped},
                                                      {"shipped", shipped}, {"canComment", canComment}}}});
}

QList<int> orderBadges(const HomePageViewController& screen)
{
    // A missing badge reads as -1, so it can't be mistaken for a hidden badge with a count of 0.
    QList<int> counts;
    for (int i = 0; i < 4; ++i)
        counts << (screen.orderBadge(i) ? screen.orderBadge(i)->notifyCount() : -1);
    return counts;
}

} // namespace

// The counts on 我的 follow what became of the orders while the user looked
// at them from its shortcuts, without a restart: a shipped order refunded on
// the shop's own page (no order method of the app runs), an order the shop
// shipped by its own clock, a receipt confirmed in the list.
TEST_F(HomePageTest, TheOrderCountsFollowWhatBecameOfTheOrdersWhileTheyWereOpen)
{
    // The order list loads empty, and confirming a receipt succeeds.
    answers_.insert("order.getList", okReply({}));
    answers_.insert("order.receiveGoods", okReply({}));
    const struct {
        const char* name;
        int shortcut; // 1 待付款 … 4 待评价
        bool receipt;
        QByteArray shop; // the user as the shop counts the orders afterwards
        QList<int> shown;
    } cases[] = {
        {"refunded on the shop's page", 3, false, meWithOrders(0, 1, 2, 0), {0, 1, 2, 0}},
        {"shipped by the shop's clock", 2, false, meWithOrders(0, 0, 4, 0), {0, 0, 4, 0}},
        {"received in the list", 3, true, meWithOrders(0, 1, 2, 1), {0, 1, 2, 1}},
    };
    // Each case opens the screen with counts 0, 1, 3, 0 and enters the orders through a shortcut.
    // The reply is then switched to the shop's later counts, a receipt is optionally confirmed,
    // and the test pops back. The badges must show the new counts even when no order method of the
    // app ran.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers_.insert("user.getUserInfo", meWithOrders(0, 1, 3, 0));
        auto screen = open();
        ASSERT_EQ(orderBadges(*screen), (QList<int>{0, 1, 3, 0}));
        screen->goOrderList(HomePageViewController::kAllOrdersTag + c.shortcut);
        settle();
        ASSERT_TRUE(std::dynamic_pointer_cast<MyOrdersViewController>(nav->topViewController()));
        answers_.insert("user.getUserInfo", c.shop);
        if (c.receipt)
            QOVADotNetAPIManager::receiveGoodsWithOrderId(QStringLiteral("A1"), nullptr);
        settle();
        nav->popToViewController(screen, false);
        settle();
        EXPECT_EQ(orderBadges(*screen), c.shown);
    }
}

// A reload already on its way when 我的 appears with the counts marked stale
// may have been answered before what marked them: the mark waits for a
// reload of its own at the next appearance.
// A reload of the user asked before a change of the nickname and answered
// after it answers with the name as it was: it does not put the old name
// back, the user is asked again.
TEST_F(HomePageTest, AReloadAskedBeforeANicknameChangeDoesNotPutTheOldNameBack)
{
    // Replies are held, and the screen is backdated past kStaleAfter, so the appearance starts a
    // reload that stays pending. A nickname change is then sent. Releasing reply 1, the
    // modifyInfo, stores the new name first.
    auto* global = QOVAGlobalInstance::sharedInstance();
    auto screen = open();
    ASSERT_TRUE(global->userData());
    holdReplies();
    screen->lastRequestTime = base::now() - HomePageViewController::kStaleAfter - 1;
    screen->viewWillAppear(false);
    ASSERT_TRUE(screen->isLoading);
    answers_.insert("user.modifyInfo", okReply({}));
    QOVADotNetAPIManager::modifyUserNickname(QStringLiteral("鹿鹿爱穿搭"), {});
    releaseHeld(1);
    ASSERT_EQ(global->userData()->userNickname, QStringLiteral("鹿鹿爱穿搭"));

    // The reload answers with the name as the service had it when asked.
    const int asked = sent("user.getUserInfo");
    // Releasing reply 0 answers the earlier getUserInfo with me()'s old name. The stored nickname
    // must stay the new one, and one further getUserInfo must go out once holding stops.
    releaseHeld(0);
    EXPECT_EQ(global->userData()->userNickname, QStringLiteral("鹿鹿爱穿搭")) << "the old name is not put back";
    answers_.insert("user.getUserInfo", okReply({{"userId", kMe}, {"username", QStringLiteral("鹿鹿爱穿搭")}}));
    stopHolding();
    EXPECT_EQ(sent("user.getUserInfo") - asked, 1) << "asked again";
    EXPECT_EQ(global->userData()->userNickname, QStringLiteral("鹿鹿爱穿搭"));
}

TEST_F(HomePageTest, OrderCountsMarkedStaleDuringAReloadReloadAtTheNextAppearance)
{
    // The appearance starts a reload that stays pending. The counts are marked stale while it is
    // open, and a second appearance during that load leaves the mark in place and sends nothing.
    // Once the load has been answered, the next appearance sends exactly one request and clears
    // the mark.
    auto* global = QOVAGlobalInstance::sharedInstance();
    auto screen = open();
    holdReplies();
    screen->lastRequestTime = base::now() - HomePageViewController::kStaleAfter - 1;
    screen->viewWillAppear(false);
    ASSERT_TRUE(screen->isLoading);
    global->shouldRefreshOrderCount = true;
    screen->viewWillAppear(false);
    EXPECT_TRUE(global->shouldRefreshOrderCount) << "no reload of its own yet";
    stopHolding();
    ASSERT_FALSE(screen->isLoading);
    const int before = sent("user.getUserInfo");
    screen->viewWillAppear(false);
    settle();
    EXPECT_EQ(sent("user.getUserInfo") - before, 1);
    EXPECT_FALSE(global->shouldRefreshOrderCount);
}
