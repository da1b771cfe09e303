// The shake lottery's pop-up: the overlay's show and close, its notice,
// prize and winner cards, and their shares.

#include "promotions/coupons/CouponListViewController.h"
#include "promotions/coupons/GetShopCouponView.h"
#include "promotions/coupons/QOVACouponView.h"
#include "promotions/shake/ShakeBigPriceNoticeView.h"
#include "promotions/shake/ShakePopView.h"
#include "promotions/shake/ShakePrizeCards.h"
#include "tests/promotions/promotions_support.h"

#include "app/QOVAAppDelegate.h"
#include "app/QOVAAppLinkManager.h"
#include "core/QOVAGoodsListData.h"
#include "platform/device/social_kits.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/view_controller.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace promotionstest;

// A caller that records when it is told and whether the overlay had left.
class RecordingCaller : public ShakePopViewDelegate {
public:
    // Answers true for every Op, so any implements check made on this caller finds the dismiss
    // call offered.
    bool implements(Op) const override { return true; }
    // Logs "told" and then, while the overlay it was pointed at still exists, whether that overlay
    // still has a superview. The tests expect "off window", which means the overlay is removed
    // before the caller hears of the close.
    void shakePopViewDidDismiss() override
    {
        ++told;
        log << QStringLiteral("told");
        if (auto o = overlay.lock())
            log << (o->superview() ? QStringLiteral("still on window") : QStringLiteral("off window"));
    }
    // Counts dismiss calls. The tests expect exactly one per close, and one at once for a type
    // without a card.
    int told = 0;
    QStringList log;
    // Weak, so the caller does not keep the overlay alive. It is set only after showWithType
    // returns, so a dismiss reported during that call logs "told" alone.
    std::weak_ptr<ShakePopView> overlay;
};

// Reads only the card's direct Label subviews, in subview order. Labels nested deeper are missed,
// and empty texts are kept; one caller strips them afterwards.
QStringList labelTexts(const ui::View& card)
{
    QStringList texts;
    for (const auto& sub : card.subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub))
            texts << label->text();
    return texts;
}

class ShakePopupTest : public PromotionsTest {
protected:
    // Each test gets an app with a messaging app that answers NoReturn. TearDown resets the
    // messaging kit and clears the shared delegate again.
    void SetUp() override
    {
        PromotionsTest::SetUp();
        app = appWithMessagingApp(device::OutsideApp::Answer::NoReturn);
        // Replaces the shell's push with a recorder. Each pushed screen is kept, together with
        // whether any overlay was on the window at that moment. The "去看看" case uses this to show
        // the push comes before the overlay leaves.
        screens::directory().appShell.pushViewController.fill([this](const screens::Screen& s) {
            pushed << s;
            pushedWhileOverlayUp << !overlays().isEmpty();
        });
    }
    void TearDown() override
    {
        // Takes off any overlays a test left on the window, so the next test starts with none.
        for (const auto& o : overlays())
            o->removeFromSuperview();
        device::MessagingAppKit::shared().reset();
        QOVAAppDelegate::setShared(nullptr);
        PromotionsTest::TearDown();
    }
    // Scans only the window's direct subviews, from back to front, so the last entry is the
    // topmost overlay.
    QList<std::shared_ptr<ShakePopView>> overlays() const
    {
        QList<std::shared_ptr<ShakePopView>> found;
        for (const auto& sub : window->subviews())
            if (auto o = std::dynamic_pointer_cast<ShakePopView>(sub))
                found << o;
        return found;
    }
    // Shows the overlay, then runs the clock past the grow animation and drains queued work, so
    // the card is fully in. Note that the prize comes last here but second in showWithType. It
    // returns null for types without a card.
    std::shared_ptr<ShakePopView> show(int type, const std::shared_ptr<ShakePopViewDelegate>& caller = nullptr,
                                       const QVariantMap& other = {},
                                       const std::shared_ptr<QOVACouponsData>& prize = nullptr)
    {
        auto o = ShakePopView::showWithType(type, prize, caller, other);
        advance(ShakePopView::kDuration);
        runUntilIdle();
        return o;
    }
    // A tap alone does not close the card. Waiting kDuration and draining is what lets the shrink
    // finish and the work that follows it run (dismiss, share, push).
    void closeWith(const ui::Button& button)
    {
        tap(button);
        advance(ShakePopView::kDuration);
        runUntilIdle();
    }
    // Counts requests that carry method=statistics.click, the given shareType and type=103
    // together. For a GET these come from the decoded query; otherwise they come from the body.
    int statisticsSent(int shareKind) const
    {
        int n = 0;
        for (const auto& r : transport->requests()) {
            const QString q = r.method == "GET" ? r.url.query(QUrl::FullyDecoded) : QString::fromUtf8(r.body);
            n += q.contains("method=statistics.click") && q.contains(QStringLiteral("shareType=%1").arg(shareKind))
                && q.contains("type=103");
        }
        return n;
    }
    // This list accumulates until the kit is reset. Tests reset it when they need a clean count.
    const QList<device::MessagingSendRequest>& shared() const { return device::MessagingAppKit::shared().sentRequests(); }

    std::shared_ptr<QOVAAppDelegate> app;
    QList<screens::Screen> pushed;
    // Runs in step with pushed, with one entry per push.
    QList<bool> pushedWhileOverlayUp;
};

// A notice card without a picture of its own (no prize, chances used up):
// its lines and button stand in the card's middle, at every screen width.
TEST_F(ShakePopupTest, ANoticeCardsLinesAndButtonStandInTheCardsMiddle)
{
    // Two screen widths. The card is always the screen width minus 20: for example, 375 gives 355
    // and 414 gives 394.
    for (const ui::Size screenSize : {ui::Size{375, 667}, ui::Size{414, 736}}) {
        ScreenSize size(screenSize.width, screenSize.height);
        // The cards are built directly with getDefaultOne, without any overlay, so only their own
        // layout is measured.
        const std::shared_ptr<ShakeCard> cards[] = {ShakeNoPriceView::getDefaultOne(), ShakeOverPopView::getDefaultOne()};
        for (const auto& card : cards) {
            SCOPED_TRACE(screenSize.width);
            // The span starts inverted (top at the card height, bottom at 0), so the first subview
            // measured sets both ends.
            double top = card->height(), bottom = 0;
            // Everything but the corner picture, the first subview.
            const auto& subviews = card->subviews();
            // std::next skips the corner picture, which would otherwise pull the bottom down to
            // the card's edge.
            for (auto sub = std::next(subviews.begin()); sub != subviews.end(); ++sub) {
                top = std::min(top, (*sub)->top());
                bottom = std::max(bottom, (*sub)->bottom());
            }
            EXPECT_EQ(card->width(), screenSize.width - 20);
            // The gap above equals the gap below within half a point. For example, lines from 100
            // to 200 on a 300-high card give 100 and 100.
            EXPECT_NEAR(top, card->height() - bottom, 0.5);
        }
    }
}

TEST_F(ShakePopupTest, EachTypeGrowsItsCardOverADimmedWindowAndClosesTellingTheCallerOnce)
{
    ScreenSize size(320, 568);
    // Each case gives a type, texts that must appear among the card's labels, whether the first
    // label after the corner picture is red, and how to reach the button that closes that card.
    const struct {
        int type;
        QStringList texts;
        bool red;
        std::function<std::shared_ptr<ui::Button>(ui::View&)> closer;
    } cases[] = {
        {0, {"哎呀, 运气有一丁点欠佳呀", "再接再厉吧!"}, false,
         [](ui::View& c) { return dynamic_cast<ShakeNoPriceView&>(c).okButton; }},
        {5, {"今天三次机会都用光了, 明天再来吧", "大奖是留给永远坚持不懈的妹纸的!"}, true,
         [](ui::View& c) { return dynamic_cast<ShakeOverPopView&>(c).okButton; }},
        {11, {"将摇一摇分享给微信朋友圈, 即可获得", "一次额外摇奖机会", "（每天限分享一次）"}, false,
         [](ui::View& c) { return dynamic_cast<ShakeShareToWeixinView&>(c).okButton; }},
        {1, {"哎呦, 运气不错哦~恭喜获得"}, false, [](ui::View& c) { return dynamic_cast<ShakePrizeCard&>(c).closeButton; }},
        {4, {"恭喜亲人品大爆发, 获得今日唯一", "一个免单名额"}, false,
         [](ui::View& c) { return dynamic_cast<ShakePrizeCard&>(c).okButton; }},
        {12, {"每天会有一个免单大奖, 免单限200元以内使", "用, 获奖时直接以200元代金券形式发送。坚",
              "持每天摇一摇, 大奖在等着你哦~", "今日免单大奖", "即将揭晓"},
         false, [](ui::View& c) { return dynamic_cast<ShakeBigPriceNoticeView&>(c).okButton; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto caller = std::make_shared<RecordingCaller>();
        // Called directly rather than through show(), so the grow animation can be sampled
        // half-way.
        auto overlay = ShakePopView::showWithType(c.type, nullptr, caller, {});
        ASSERT_TRUE(overlay);
        caller->overlay = overlay;
        EXPECT_EQ(window->subviews().back(), overlay);
        // The overlay covers the whole 320×568 window, mask included.
        EXPECT_EQ(overlay->frame(), (ui::Rect{{0, 0}, {320, 568}}));
        auto card = overlay->popWindow;
        ASSERT_TRUE(card);
        // The card is 300×300 and centred: x = (320−300)/2 = 10 and y = (568−300)/2 = 134.
        EXPECT_EQ(card->frame(), (ui::Rect{{10, 134}, {300, 300}}));
        // Half-way the mask is part dark and the card part grown; never past 0.3.
        advance(0.25);
        // The grow takes 0.5 s in all (two 0.25 s steps). At 0.25 s the mask alpha and the card's
        // scale must both be strictly between their start and end values.
        EXPECT_GT(overlay->maskView->presentationAlpha(), 0.05);
        EXPECT_LT(overlay->maskView->presentationAlpha(), 0.3);
        EXPECT_GT(card->presentationTransform().a, 0.05);
        EXPECT_LT(card->presentationTransform().a, 1);
        advance(0.25);
        runUntilIdle();
        // At the end the mask sits at exactly 0.3 and the card has no transform left.
        EXPECT_DOUBLE_EQ(overlay->maskView->presentationAlpha(), 0.3);
        EXPECT_TRUE(card->presentationTransform().isIdentity());

        // The corner picture is the card's first subview, in its lower-left corner.
        auto corner = std::dynamic_pointer_cast<ui::ImageView>(card->subviews().front());
        ASSERT_TRUE(corner);
        // The corner picture is 85×140 at y = 300−140 = 160, so it sits flush with the card's
        // bottom-left corner.
        EXPECT_EQ(corner->frame(), (ui::Rect{{0, 160}, {85, 140}}));
        QStringList texts = labelTexts(*card);
        // Empty label texts are dropped, so only the visible lines are compared.
        texts.removeAll(QString());
        for (const auto& t : c.texts)
            EXPECT_TRUE(texts.contains(t)) << t.toStdString();
        if (c.red)
            EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(card->subviews().at(1))->textColor(), ui::Color::rgb255(255, 0, 0));

        // The dimmed area does nothing.
        tap(ui::Point{160, 20});
        advance(1);
        runUntilIdle();
        EXPECT_TRUE(overlay->superview());
        EXPECT_EQ(caller->told, 0);

        auto button = c.closer(*card);
        // The first tap starts the shrink. If the second tap were taken, told would reach 2 and
        // the log would grow.
        tap(*button);
        tap(*button); // the animating card takes no second tap
        // The shrink also takes 0.5 s. After its first half the overlay is still on the window and
        // the caller has not been told.
        advance(0.25);
        EXPECT_TRUE(overlay->superview());
        EXPECT_EQ(caller->told, 0);
        advance(0.25);
        runUntilIdle();
        EXPECT_FALSE(overlay->superview());
        // Exactly one dismiss, and it comes after the overlay has left the window.
        EXPECT_EQ(caller->log, (QStringList{"told", "off window"}));
        // Pushes that a case's close may cause are dropped, so they do not carry into the next
        // case.
        pushed.clear();
    }
}

TEST_F(ShakePopupTest, ATypeWithoutCardShowsNothingAndTellsTheCallerAtOnce)
{
    // For these types showWithType returns null and tells the caller synchronously: told is 1
    // before any clock advance, and no overlay is added.
    for (int type : {6, 10, 13, -1}) {
        SCOPED_TRACE(type);
        auto caller = std::make_shared<RecordingCaller>();
        EXPECT_FALSE(ShakePopView::showWithType(type, nullptr, caller, {}));
        EXPECT_EQ(caller->told, 1);
        EXPECT_TRUE(overlays().isEmpty());
    }
    // Nobody to tell: nothing at all.
    EXPECT_FALSE(ShakePopView::showWithType(7, nullptr, nullptr, {}));
    EXPECT_TRUE(overlays().isEmpty());
}

TEST_F(ShakePopupTest, OverlaysStackAndEachClosesByItsOwnCard)
{
    auto firstCaller = std::make_shared<RecordingCaller>();
    auto secondCaller = std::make_shared<RecordingCaller>();
    auto first = show(0, firstCaller);
    // The second overlay goes on top of the first rather than replacing it.
    auto second = show(5, secondCaller);
    ASSERT_EQ(overlays().size(), 2);
    EXPECT_EQ(window->subviews().back(), second);
    // Closing the top card removes only its own overlay and tells only its own caller.
    closeWith(*std::dynamic_pointer_cast<ShakeOverPopView>(second->popWindow)->okButton);
    EXPECT_EQ(overlays(), QList<std::shared_ptr<ShakePopView>>{first});
    EXPECT_EQ(secondCaller->told, 1);
    EXPECT_EQ(firstCaller->told, 0);
    closeWith(*std::dynamic_pointer_cast<ShakeNoPriceView>(first->popWindow)->okButton);
    EXPECT_TRUE(overlays().isEmpty());
    EXPECT_EQ(firstCaller->told, 1);
}

TEST_F(ShakePopupTest, TheInvitationSharesTheLotteryOnlyOnceItsCardHasGone)
{
    // The shakeLink in the other map is copied onto the invitation card.
    auto overlay = show(11, nullptr, QVariantMap{{"shakeLink", "http://demo/shake"}});
    auto card = std::dynamic_pointer_cast<ShakeShareToWeixinView>(overlay->popWindow);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->shakeLink, "http://demo/shake");
    EXPECT_EQ(card->okButton->layer().borderWidth(), 1);
    tap(*card->shareButton);
    // The share waits for the card to leave. At 0.4 s nothing has been sent and no statistic has
    // gone out; at 0.5 s, once the shrink has finished, both have.
    advance(0.4);
    EXPECT_TRUE(shared().isEmpty());
    EXPECT_EQ(statisticsSent(12), 0);
    advance(0.1);
    runUntilIdle();
    EXPECT_TRUE(overlays().isEmpty());
    ASSERT_EQ(shared().size(), 1);
    EXPECT_EQ(shared()[0].message.title, "立即下载朵拉百搭, 每天3次摇奖机会, 一起来摇一摇吧");
    EXPECT_EQ(shared()[0].message.webpageUrl, "http://demo/shake");
    // The share request carries scene 1. The global share kind is set to 12 and the timeline flag
    // to true, and one kind-12 statistic is recorded.
    EXPECT_EQ(shared()[0].scene, 1);
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->shareType, 12);
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->isShareWxTimeline);
    EXPECT_EQ(statisticsSent(12), 1);

    // "我知道了" only closes; without the messaging app the statistics still go.
    device::MessagingAppKit::shared().reset();
    closeWith(*std::dynamic_pointer_cast<ShakeShareToWeixinView>(show(11)->popWindow)->okButton);
    EXPECT_EQ(statisticsSent(12), 1);
    closeWith(*std::dynamic_pointer_cast<ShakeShareToWeixinView>(show(11)->popWindow)->shareButton);
    EXPECT_TRUE(presenter->tips.contains("您没有安装微信"));
    EXPECT_EQ(statisticsSent(12), 2);
}

// A link that opens a screen (a push, another app, a page) leaves nothing of
// the screen it leaves over the new one: the prize card goes as its close
// button would take it, without its work, and the shake hears it closed; a
// shop's coupon sheet goes too. Both window sizes.
TEST_F(ShakePopupTest, ALinkThatOpensAScreenClosesThePrizeCardAndTheCouponSheet)
{
    // Goods links need a detail screen to open, so one is supplied.
    screens::directory().goods.goodsDetail.fill([](qint64) { return std::make_shared<ui::ViewController>(); });
    for (const ui::Size screenSize : {ui::Size{375, 667}, ui::Size{414, 736}}) {
        SCOPED_TRACE(screenSize.width);
        ScreenSize size(screenSize.width, screenSize.height);
        window->setFrame({{0, 0}, screenSize});
        auto caller = std::make_shared<RecordingCaller>();
        // Shows a type 1 prize card with a share link and a coupon, so a share could happen if the
        // card's close work ran.
        auto overlay = show(1, caller, {{"shakeLink", "http://demo/win"}}, coupon(300, 20, 100, 70, "小店"));
        caller->overlay = overlay;
        // A shop coupon sheet with one coupon and an empty callback, shown over everything.
        auto sheet = std::make_shared<GetShopCouponView>(
            std::make_shared<ShopCouponData>(QVariantMap{{"couponList", keyed({couponDict(100, 5, 0, 70)})}}),
            [] {});
        // Shown with a null view argument; the assertion after the wait shows it still ends up on
        // screen.
        sheet->popCouponViewInView(nullptr);
        // One second lets both the card's and the sheet's animations finish before the link is
        // followed.
        advance(1);
        ASSERT_EQ(overlays().size(), 1);
        ASSERT_TRUE(sheet->superview());

        // parseLinkUrl with both flags false reports success. The card and the sheet are gone
        // synchronously, before any clock advance, and the caller has been told once, after the
        // card left.
        EXPECT_TRUE(QOVAAppLinkManager::sharedManager().parseLinkUrl(QStringLiteral("qova://goods?goodsId=3"), false, false));
        EXPECT_TRUE(overlays().isEmpty());
        EXPECT_FALSE(sheet->superview());
        EXPECT_EQ(caller->told, 1);
        EXPECT_EQ(caller->log, (QStringList{"told", "off window"}));
        // Advancing past the point where the close's completion would run brings no second dismiss
        // and no share, even though the card had a share link.
        advance(1);
        EXPECT_EQ(caller->told, 1);
        EXPECT_TRUE(shared().isEmpty()); // the card's share was not done
    }
}

TEST_F(ShakePopupTest, PrizeCardsShowTheTicketAndShareItsAmount)
{
    ScreenSize size(320, 568);
    auto twenty = coupon(300, 20, 100, 70, "小店");
    struct Shown {
        std::shared_ptr<ShakePrizeCard> card;
        std::shared_ptr<ShakePopView> overlay;
    };
    // Shows a type with a fresh recording caller and returns the card cast to ShakePrizeCard,
    // which is null for any other card class.
    auto showPrize = [&](int type, const std::shared_ptr<QOVACouponsData>& prize, const QVariantMap& other) {
        auto o = show(type, std::make_shared<RecordingCaller>(), other, prize);
        return Shown{std::dynamic_pointer_cast<ShakePrizeCard>(o->popWindow), o};
    };

    // Types 1 to 3 look alike.
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        auto s = showPrize(type, twenty, {{"shakeLink", "http://demo/win"}});
        ASSERT_TRUE(s.card);
        EXPECT_FALSE(s.card->freeAwardView);
        EXPECT_EQ(s.card->titleLabel->frame(), (ui::Rect{{0, 40}, {300, 14}}));
        EXPECT_EQ(s.card->couponView->frame(), (ui::Rect{{25, 79}, {250, 70}}));
        EXPECT_EQ(s.card->couponView->couponsData, twenty);
        EXPECT_EQ(s.card->okButton->frame(), (ui::Rect{{65, 194}, {170, 40}}));
        EXPECT_EQ(s.card->shareButton->frame(), (ui::Rect{{65, 244}, {170, 40}}));
        EXPECT_EQ(s.card->closeButton->frame(), (ui::Rect{{258, 0}, {42, 42}}));
        EXPECT_EQ(s.card->shareLink, "http://demo/win");
        // Closing with the close button neither shares nor pushes; this is checked once after all
        // three types.
        closeWith(*s.card->closeButton);
    }
    EXPECT_TRUE(shared().isEmpty());
    EXPECT_TRUE(pushed.isEmpty());

    // The share text takes the coupon's amount: 20 for the twenty coupon and 0 when there is no
    // prize. Type 4 uses a fixed text with no amount.
    const struct {
        int type;
        std::shared_ptr<QOVACouponsData> prize;
        QString text;
    } shares[] = {
        {1, twenty, "哈哈, 我摇到一个20元优惠券, 你也来试试吧"},
        {3, nullptr, "哈哈, 我摇到一个0元优惠券, 你也来试试吧"},
        {4, twenty, "哈哈, 今天人品大爆发, 获得一个免单大奖, 你也来试试吧"},
    };
    for (const auto& c : shares) {
        SCOPED_TRACE(c.type);
        // A fresh installed messaging app is registered for each case, so the case's share is the
        // only one recorded.
        device::MessagingAppKit::shared().reset();
        device::MessagingAppKit::shared().setApp(device::OutsideApp::installed(device::OutsideApp::Answer::NoReturn));
        app->registerMessagingApp();
        // Statistics requests pile up on the transport across cases, so the count is compared with
        // the value taken just before.
        const int before = statisticsSent(13);
        auto s = showPrize(c.type, c.prize, {});
        tap(*s.card->shareButton);
        // As with the invitation, the share runs only after the 0.5 s close.
        advance(0.4);
        EXPECT_TRUE(shared().isEmpty());
        advance(0.1);
        runUntilIdle();
        EXPECT_FALSE(s.overlay->superview());
        ASSERT_EQ(shared().size(), 1);
        EXPECT_EQ(shared()[0].message.title, c.text);
        // No shakeLink was passed, so the prize share carries an empty webpage link. The kind is
        // 13, unlike the invitation's 12.
        EXPECT_TRUE(shared()[0].message.webpageUrl.isEmpty());
        EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->shareType, 13);
        EXPECT_EQ(statisticsSent(13), before + 1);
    }

    // "去看看" opens my coupons while the overlay is still up, then it leaves.
    auto s = showPrize(2, twenty, {});
    // The okButton of a type 2 card pushes a coupon list while the overlay is still on the window;
    // the overlay is gone once the close has run.
    closeWith(*s.card->okButton);
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<CouponListViewController>(pushed[0]));
    EXPECT_EQ(pushedWhileOverlayUp, QList<bool>{true});
    EXPECT_TRUE(overlays().isEmpty());
}

TEST_F(ShakePopupTest, TheFreeOrderCardKeepsItsTicketClearOfBothLines)
{
    ScreenSize size(320, 568);
    auto o = show(4, nullptr, {}, coupon(1, 200));
    auto card = std::dynamic_pointer_cast<ShakeFreeCoupon>(o->popWindow);
    ASSERT_TRUE(card);
    // Everything moves up 5 points from types 1 to 3. The title is at 35, the second line at 52
    // (35+14+3), the ticket at 74 (52+14+8) and the button at 189 instead of 194.
    EXPECT_EQ(card->titleLabel->frame(), (ui::Rect{{0, 35}, {300, 14}}));
    EXPECT_EQ(card->secondLabel->frame(), (ui::Rect{{0, 52}, {300, 14}}));
    EXPECT_EQ(card->couponView->frame(), (ui::Rect{{25, 74}, {250, 70}}));
    EXPECT_EQ(card->freeAwardView->frame(), (ui::Rect{{10, 40}, {280, 91.5}}));
    // Under the close button, the texts and the ticket.
    const auto& subs = card->subviews();
    // Gives the position in the subview list; a view that is not found gives the list's size.
    auto indexOf = [&](const std::shared_ptr<ui::View>& v) { return std::find(subs.begin(), subs.end(), v) - subs.begin(); };
    // The award picture sits at index 1, just above the corner picture and below the close button,
    // so it is drawn under the texts, the ticket and that button.
    EXPECT_EQ(indexOf(card->freeAwardView), 1);
    EXPECT_LT(indexOf(card->freeAwardView), indexOf(card->closeButton));
    EXPECT_EQ(card->okButton->top(), 189);
}

TEST_F(ShakePopupTest, TheWinnerNoticeShowsTheWinnerAndOpensThePageByUserType)
{
    ScreenSize size(320, 568);
    QStringList opened;
    // Each directory entry records a name built from its arguments and returns a plain controller,
    // so both what opened and the push itself can be checked.
    auto page = [&opened](const QString& name) {
        opened << name;
        return std::make_shared<ui::ViewController>();
    };
    auto& d = screens::directory();
    d.profile.shopkeeperProfile.fill([page](qint64 id) { return page(QStringLiteral("shopkeeper %1").arg(id)); });
    d.profile.diary.fill([page](qint64 id) { return page(QStringLiteral("diary %1").arg(id)); });
    d.content.star.fill([page](qint64 id, int t) { return page(QStringLiteral("star %1 %2").arg(id).arg(t)); });
    d.content.brandStar.fill([page](qint64 id, int t) { return page(QStringLiteral("brand %1 %2").arg(id).arg(t)); });

    const ui::Image defaultPicture = ui::Image::named("shakeDefaultHeader@2x.png");
    // Making sure the named picture loads means the equality check below compares against a real
    // image.
    ASSERT_FALSE(defaultPicture.isNull());
    const struct {
        const char* name;
        QVariantMap winner;
        bool defaultPicture;
        QString nameLine;
        QString opens; // empty: nothing
    } cases[] = {
        {"nobody yet", {}, true, "即将揭晓", ""},
        {"id 0 with an empty name", {{"userId", 0}, {"userName", ""}, {"userType", 16}}, true, "即将揭晓", ""},
        {"shopkeeper", {{"userId", 42}, {"userName", "小鹿"}, {"userType", 16}, {"userAvatar", "http://a/1.jpg"}},
         false, "小鹿", "shopkeeper 42"},
        {"brand without picture", {{"userId", 43}, {"userName", "品牌"}, {"userType", 4}}, false, "品牌", "star 43 4"},
        {"runway brand", {{"userId", 44}, {"userType", 8}, {"userName", "秀场"}}, false, "秀场", "brand 44 8"},
        {"ordinary", {{"userId", 45}, {"userType", 1}, {"userName", "阿花"}}, false, "阿花", "diary 45"},
        {"the service's own id", {{"userId", 1000000000LL}, {"userType", 16}, {"userName", "官方"}}, false, "官方", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        pushed.clear();
        auto o = show(12, nullptr, c.winner);
        auto card = std::dynamic_pointer_cast<ShakeBigPriceNoticeView>(o->popWindow);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->nameLabel->text(), c.nameLine);
        EXPECT_EQ(card->headerImageView->image() == defaultPicture, c.defaultPicture);
        // The 44×44 avatar is centred at x 128 = (300−44)/2. The name line starts at 179 =
        // 130+44+5, and the button at 224.
        EXPECT_EQ(card->headerImageView->frame(), (ui::Rect{{128, 130}, {44, 44}}));
        EXPECT_EQ(card->nameLabel->frame(), (ui::Rect{{0, 179}, {300, 15}}));
        EXPECT_EQ(card->okButton->frame(), (ui::Rect{{65, 224}, {170, 40}}));
        // A tap on the avatar closes the card first. At 0.4 s nothing has opened and the card is
        // still visible; the page opens only once the 0.5 s close is done.
        card->headerImageView->tapAvatarView();
        advance(0.4);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_GT(card->presentationAlpha(), 0);
        advance(0.1);
        runUntilIdle();
        EXPECT_FALSE(o->superview());
        EXPECT_EQ(opened.join(""), c.opens);
        ASSERT_EQ(pushed.size(), c.opens.isEmpty() ? 0 : 1);
        if (!pushed.isEmpty())
            EXPECT_TRUE(pushed[0]->hidesBottomBarWhenPushed);
    }

    // User id 1: the avatar reports no tap, so the notice stays.
    auto o = show(12, nullptr, {{"userId", 1}, {"userType", 1}, {"userName", "系统"}});
    // With user id 1 the tap leaves the notice up even after a full second.
    std::dynamic_pointer_cast<ShakeBigPriceNoticeView>(o->popWindow)->headerImageView->tapAvatarView();
    advance(1);
    runUntilIdle();
    EXPECT_TRUE(o->superview());
}

TEST_F(ShakePopupTest, CardPictures)
{
    ScreenSize size(320, 568);
    window->setFrame({{0, 0}, {320, 568}});
    const struct {
        int type;
        QVariantMap other;
        const char* file;
    } cases[] = {
        {0, {}, "shake-pop-none.png"},
        {5, {}, "shake-pop-over.png"},
        {11, {}, "shake-pop-share.png"},
        {1, {}, "shake-pop-coupon.png"},
        {4, {}, "shake-pop-free.png"},
        {12, {}, "shake-pop-nowinner.png"},
        {12, {{"userId", 42}, {"userName", "小鹿"}, {"userType", 16}}, "shake-pop-winner.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The same coupon is passed to every case, so the prize types have a ticket to draw.
        auto o = show(c.type, nullptr, c.other, coupon(300, 20, 100, 70, "小店"));
        const QString path = savePicture(c.file);
        // A file over 1000 bytes is taken as proof that something was drawn.
        EXPECT_GT(QFileInfo(path).size(), 1000) << path.toStdString();
        // The overlay is removed by hand, so each picture shows a single card.
        o->removeFromSuperview();
    }
}

} // namespace
