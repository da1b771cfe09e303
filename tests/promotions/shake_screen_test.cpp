// The shake lottery screen: the day's state, shaking and drawing, the share
// bonus, the winner, the sounds, the screen sizes and the animations across
// the app's trips to the background.

#include "promotions/shake/ShakeDecorations.h"
#include "promotions/shake/ShakeShakeViewController.h"
#include "tests/promotions/promotions_support.h"

#include "app/QOVAAppDelegate.h"
#include "app/SocialNotifications.h"
#include "core/QOVACouponsData.h"
#include "platform/base/notification_center.h"
#include "platform/base/timer.h"
#include "platform/base/user_defaults.h"
#include "platform/device/social_kits.h"
#include "platform/device/sound.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/motion.h"
#include "storage/QOVALocalDataManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace promotionstest;

// The default day: three chances, not yet shared, three ticker lines, and no winner (id 0, no
// avatar). Brace forms such as State{3} and {0, true} fill count and shared in that order.
struct State {
    int count = 3;
    bool shared = false;
    QStringList messages{"乐乐 摇到了20元现金券", "小美 摇到了免单券", "阿紫 摇到了10元现金券"};
    qint64 winnerId = 0;
    QString winnerAvatar;
};

// The recent lines are keyed by their index as a string ("0", "1", …). awardUser always carries
// userId and userType 16. The avatar is added only when non-empty, and the username only for a
// positive id, so a day without a winner has no name.
QByteArray stateReply(const State& s)
{
    QVariantMap recent;
    for (int i = 0; i < s.messages.size(); ++i)
        recent.insert(QString::number(i), s.messages.at(i));
    QVariantMap winner{{"userId", s.winnerId}, {"userType", 16}};
    if (!s.winnerAvatar.isEmpty())
        winner.insert("avatar", s.winnerAvatar);
    if (s.winnerId > 0)
        winner.insert("username", "幸运星");
    return okReply(QVariantMap{{"count", s.count}, {"isShared", s.shared ? 1 : 0},
                               {"shareLink", "http://127.0.0.1:8080/shake/share"}, {"awardUser", winner},
                               {"recentAwardInfo", recent}});
}

// The level decides which pop-up opens; the tests see level 2 open type 2, level 0 type 0 and
// level 9 none. Every draw comes with the same coupon and share link.
QByteArray drawReply(int level)
{
    return okReply(QVariantMap{{"level", level}, {"shareLink", "http://127.0.0.1:8080/shake/share?id=88"},
                               {"coupon", couponDict(4401, 20)}});
}

class ShakeScreenTest : public PromotionsTest {
protected:
    void SetUp() override
    {
        PromotionsTest::SetUp();
        // Here the messaging app answers Done, unlike the pop-up tests.
        app = appWithMessagingApp(device::OutsideApp::Answer::Done);
        // The messaging app's answer comes back as an address the app opens.
        device::setReturnToApp([this](const QUrl& url) { return app->openURL(url, QString(), QVariant()); });
        // Clearing the share rule key makes the first share tap show the rule. Clearing the cached
        // state makes each open ask the service, except in the test that saves a cache on purpose.
        base::UserDefaults::standard().removeObjectForKey(ShakeShakeViewController::kShareRuleKey);
        QOVALocalDataManager::cleanShakeShakeDataCache();
        sounds = std::make_shared<device::RecordingSoundBackend>();
        // These lengths drive the sound log. The 2 s length makes "end awardAppear.mp3" appear
        // after advance(2).
        sounds->setLength("shakeVoice.wav", 10);
        sounds->setLength("awardAppear.mp3", 2);
        device::installSoundBackend(sounds);
    }
    void TearDown() override
    {
        // The overlays come off and the animations stop before the screen and the navigation are
        // dropped. runUntilIdle then drains pending work while the sound backend and the return
        // hook are still installed; only after that are they removed.
        for (const auto& o : overlays())
            o->removeFromSuperview();
        if (screen)
            screen->stopAllAnimations();
        screen.reset();
        nav.reset();
        window->setRootViewController(nullptr);
        runUntilIdle();
        device::installSoundBackend(nullptr);
        device::setReturnToApp(nullptr);
        device::MessagingAppKit::shared().reset();
        QOVAAppDelegate::setShared(nullptr);
        base::UserDefaults::standard().removeObjectForKey(ShakeShakeViewController::kShareRuleKey);
        QOVALocalDataManager::cleanShakeShakeDataCache();
        PromotionsTest::TearDown();
    }
    // Opens the screen from the directory with the day's state (or a failure).
    void open(const std::optional<State>& state = State{})
    {
        if (state)
            reply(stateReply(*state));
        else
            reply(feedstest::serviceError("服务器开小差了"));
        screen = std::dynamic_pointer_cast<ShakeShakeViewController>(screens::directory().promotions.shakeShake());
        ASSERT_TRUE(screen);
        show(screen);
        runUntilIdle();
        advance(ShakeCountView::kRoll);
        runUntilIdle();
    }
    QList<std::shared_ptr<ShakePopView>> overlays() const
    {
        QList<std::shared_ptr<ShakePopView>> found;
        for (const auto& sub : window->subviews())
            if (auto o = std::dynamic_pointer_cast<ShakePopView>(sub))
                found << o;
        return found;
    }
    // Overlay types in back-to-front order, so the last one is the topmost.
    QList<int> overlayTypes() const
    {
        QList<int> types;
        for (const auto& o : overlays())
            types << o->shakeType;
        return types;
    }
    // A whole shake: the draw goes out 1.5 s after it ends.
    void shake()
    {
        ui::MotionSimulator().shake();
        runUntilIdle();
        advance(ShakeShakeViewController::kDrawDelay);
        runUntilIdle();
        advance(ShakePopView::kDuration);
        runUntilIdle();
    }
    // Removes the topmost overlay without animation, passing an empty argument. The waits let the
    // close's completion run and the count finish rolling after a chance is cut.
    void closeTopOverlay()
    {
        auto o = overlays().last();
        o->hideShakePopViewNoAnimation({});
        advance(ShakePopView::kDuration);
        runUntilIdle();
        advance(ShakeCountView::kRoll);
        runUntilIdle();
    }
    QString number() const { return screen->shakeCountView.lock()->countLabel->text(); }
    // bloodIndex is the number of tufts the screen counts. fullTufts instead adds up each tuft's
    // raise flag, so both must agree.
    int tufts() const { return screen->grassGroupView.lock()->bloodIndex; }
    int fullTufts() const
    {
        int n = 0;
        for (const auto& t : screen->grassGroupView.lock()->grassGroupArray)
            n += t->grassWave->raise;
        return n;
    }
    // True only when all four chance views are hidden at once.
    bool chanceViewsHidden() const
    {
        return screen->grassGroupView.lock()->isHidden() && screen->grassGroupCountLabel.lock()->isHidden()
            && screen->shareButton.lock()->isHidden() && screen->shakeCountView.lock()->isHidden();
    }
    bool loading() const { return !screen->shakeLoadingView.lock()->isHidden(); }
    int momentsShares() const { return device::MessagingAppKit::shared().sentRequests().size(); }
    // Parameters are compared exactly, so shareType 1 would not match 12.
    int statistics103(int kind) const
    {
        int n = 0;
        for (const auto& r : transport->requests())
            n += feedstest::param(r, "method") == "statistics.click" && feedstest::param(r, "type") == "103"
                && feedstest::param(r, "shareType") == QString::number(kind);
        return n;
    }
    // The figure's turn on screen now, in degrees.
    double figureDegrees() const
    {
        // Reads the presentation transform, so the value is the angle on screen part-way through
        // an animation, converted from radians.
        return screen->hobbitsImageView.lock()->presentationTransform().angle() * 180 / std::numbers::pi;
    }

    std::shared_ptr<QOVAAppDelegate> app;
    std::shared_ptr<device::RecordingSoundBackend> sounds;
    std::shared_ptr<ShakeShakeViewController> screen;
};

TEST_F(ShakeScreenTest, TheDaysStateShowsInTheTuftsTheNumberTheTickerAndTheShareButton)
{
    const struct {
        const char* name;
        State state;
        int tufts;
        QString number;
        QString share;
        bool shareEnabled;
        double shareWidth;
    } cases[] = {
        {"three left", {3, false}, 3, "3", "分享给好友+1次机会", true, 140},
        {"none left, shared", {0, true}, 0, "0", "已分享", false, 60},
        // Counts above four leave the tufts as built (empty).
        {"five left", {5, false}, 0, "5", "分享给好友+1次机会", true, 140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that method(0) is this open's first request.
        transport->clearRequests();
        open(c.state);
        EXPECT_EQ(method(0), "coupon.getShakeCount");
        EXPECT_EQ(tufts(), c.tufts);
        EXPECT_EQ(fullTufts(), c.tufts);
        EXPECT_EQ(number(), c.number);
        auto share = screen->shareButton.lock();
        EXPECT_EQ(share->currentTitle(), c.share);
        EXPECT_EQ(share->isEnabled(), c.shareEnabled);
        EXPECT_EQ(share->width(), c.shareWidth);
        EXPECT_NEAR(share->center().x, window->width() / 2, 1e-9);
        auto ticker = screen->shakeAwardView.lock();
        ASSERT_TRUE(ticker->showLabelOne && ticker->showLabelTwo);
        EXPECT_EQ(ticker->showLabelOne->text(), "乐乐 摇到了20元现金券");
        EXPECT_TRUE(ticker->timer);
        EXPECT_FALSE(screen->lockShake);
        // Stopped so the timers and the rock of one case do not run into the next.
        screen->stopAllAnimations();
    }
}

TEST_F(ShakeScreenTest, AFreshCachedStateIsUsedWithoutAskingTheService)
{
    ShakeShakeData cached;
    cached.count = 2;
    cached.isShare = true;
    // A cache just saved with two chances and shared set. Opening then sends no state request and
    // shows two tufts, with shaking unlocked.
    QOVALocalDataManager::saveShakeShakeDataToLocal(cached);
    screen = std::dynamic_pointer_cast<ShakeShakeViewController>(screens::directory().promotions.shakeShake());
    show(screen);
    runUntilIdle();
    EXPECT_EQ(sent("coupon.getShakeCount"), 0);
    EXPECT_EQ(tufts(), 2);
    EXPECT_FALSE(screen->lockShake);
}

TEST_F(ShakeScreenTest, AFailedStateKeepsShakingLockedAndTheInitialLook)
{
    // A failed state leaves the screen as built: a tip, shaking locked, the number "-", no tufts,
    // no ticker line, and a disabled "已分享" button. A shake then sends no draw, shows no loading
    // and plays no sound.
    open(std::nullopt);
    EXPECT_EQ(presenter->tips, QStringList{"服务器开小差了"});
    EXPECT_TRUE(screen->lockShake);
    EXPECT_EQ(number(), "-");
    EXPECT_EQ(tufts(), 0);
    EXPECT_FALSE(screen->shakeAwardView.lock()->showLabelOne);
    EXPECT_EQ(screen->shareButton.lock()->currentTitle(), "已分享");
    EXPECT_FALSE(screen->shareButton.lock()->isEnabled());
    shake();
    EXPECT_EQ(sent("coupon.shake"), 0);
    EXPECT_FALSE(loading());
    EXPECT_TRUE(sounds->log.isEmpty());
}

// A shake locks shaking, draws 1.5 s after it ends, shows the prize, puts the
// chance views back 1 s later and cuts a chance only when the pop-up closes.
TEST_F(ShakeScreenTest, AShakeDrawsOnceAndCutsAChanceWhenThePrizeCloses)
{
    const struct {
        const char* name;
        int count;
        int tuftsAfter;
        QString numberAfter;
    } cases[] = {
        {"three left", 3, 2, "2"},
        {"none left: a draw all the same, the number stays", 0, 0, "0"},
        {"five left: the tufts stay, the number falls", 5, 0, "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport->clearRequests();
        open(State{c.count});

        ui::MotionSimulator motion;
        // The start of the motion alone shows the loading view and hides the chance views. The end
        // of the motion locks shaking.
        motion.began();
        runUntilIdle();
        EXPECT_TRUE(loading());
        EXPECT_TRUE(chanceViewsHidden());
        motion.ended();
        runUntilIdle();
        EXPECT_TRUE(screen->lockShake);
        // Shaking while the draw waits does nothing.
        motion.shake();
        advance(ShakeShakeViewController::kDrawDelay - 0.01);
        runUntilIdle();
        EXPECT_EQ(sent("coupon.shake"), 0);
        // The draw's reply is held, so a shake can be tried while the request is in flight.
        hold();
        reply(drawReply(2));
        advance(0.01);
        runUntilIdle();
        EXPECT_EQ(sent("coupon.shake"), 1);
        // A shake while the draw is outstanding, followed by a full delay, still sends no second
        // draw.
        motion.shake();
        advance(ShakeShakeViewController::kDrawDelay);
        releaseHeld();
        EXPECT_EQ(overlayTypes(), QList<int>{2});
        EXPECT_TRUE(loading()) << "the loading view stays a second";
        // The loading view stays for kRestoreDelay after the prize appears, and only then do the
        // chance views return.
        advance(ShakeShakeViewController::kRestoreDelay);
        runUntilIdle();
        EXPECT_FALSE(loading());
        EXPECT_FALSE(chanceViewsHidden());
        // Still locked while the prize shows.
        shake();
        EXPECT_EQ(sent("coupon.shake"), 1);
        EXPECT_EQ(overlays().size(), 1);

        // The chance is cut only now. The data's count matches the number shown, and shaking
        // unlocks.
        closeTopOverlay();
        EXPECT_FALSE(screen->lockShake);
        EXPECT_EQ(tufts(), c.tuftsAfter);
        EXPECT_EQ(number(), c.numberAfter);
        EXPECT_EQ(screen->shakeShakeData->count, c.numberAfter.toInt());
        screen->stopAllAnimations();
    }
}

TEST_F(ShakeScreenTest, AFailedDrawUnlocksAtOnceAndKeepsTheChances)
{
    open(State{3});
    // A failed draw unlocks at once: the tip shows, the loading view and hidden chance views are
    // restored, no pop-up opens and the number stays at 3.
    reply(feedstest::serviceError("今天的机会用完了"));
    shake();
    EXPECT_EQ(presenter->tips.last(), "今天的机会用完了");
    EXPECT_FALSE(screen->lockShake);
    EXPECT_FALSE(loading());
    EXPECT_FALSE(chanceViewsHidden());
    EXPECT_TRUE(overlays().isEmpty());
    EXPECT_EQ(number(), "3");

    // A level without a card closes nothing: the screen is told at once and
    // shaking goes on.
    reply(drawReply(9));
    shake();
    EXPECT_TRUE(overlays().isEmpty());
    EXPECT_FALSE(screen->lockShake);
    reply(drawReply(0));
    shake();
    // Three draws went out: the failed one, level 9 and level 0. Only level 0 opened a pop-up, of
    // type 0.
    EXPECT_EQ(sent("coupon.shake"), 3);
    EXPECT_EQ(overlayTypes(), QList<int>{0});
}

TEST_F(ShakeScreenTest, TheNoticePopupsDoNotLockShaking)
{
    open(State{3});
    // The award list button opens the type 12 notice without locking shaking, so a draw still goes
    // out and its prize stacks on top.
    screen->awardListButton.lock()->sendActions(ui::ControlEvent::TouchUpInside);
    runUntilIdle();
    EXPECT_EQ(overlayTypes(), QList<int>{12});
    reply(drawReply(1));
    shake();
    EXPECT_EQ(overlayTypes(), (QList<int>{12, 1}));
}

TEST_F(ShakeScreenTest, ADrawPendingWhenTheScreenIsLeftStillShows)
{
    auto first = std::make_shared<ui::ViewController>();
    show(first);
    runUntilIdle();
    reply(stateReply(State{3}));
    screen = std::dynamic_pointer_cast<ShakeShakeViewController>(screens::directory().promotions.shakeShake());
    // Pushed onto the navigation over another controller, so the back button has somewhere to
    // return to.
    nav->pushViewController(screen, false);
    runUntilIdle();
    ui::MotionSimulator().shake();
    runUntilIdle();
    std::weak_ptr<ShakeShakeViewController> gone = screen;
    // The screen is popped and the test's own reference dropped before the draw time comes. The
    // draw still goes out and its pop-up still shows on the window.
    screen->topBackButtonAction();
    screen.reset();
    advance(0.5);
    runUntilIdle();
    reply(drawReply(1));
    advance(ShakeShakeViewController::kDrawDelay);
    runUntilIdle();
    EXPECT_EQ(sent("coupon.shake"), 1);
    EXPECT_EQ(overlayTypes(), QList<int>{1});
    advance(ShakeShakeViewController::kRestoreDelay);
    runUntilIdle();
    closeTopOverlay();
    // Once the pop-up is closed, the weak pointer must be expired.
    EXPECT_TRUE(gone.expired()) << "nothing keeps the screen once its draw is done";
}

TEST_F(ShakeScreenTest, TheShareBonusComesOnceAndOnlyForALotteryShare)
{
    open(State{2});
    auto share = screen->shareButton.lock();

    // The first tap only shows the rule.
    share->sendActions(ui::ControlEvent::TouchUpInside);
    runUntilIdle();
    EXPECT_EQ(overlayTypes(), QList<int>{11});
    EXPECT_EQ(momentsShares(), 0);
    closeTopOverlay();

    // A prize's share (kind 13) that succeeds adds nothing.
    QOVAGlobalInstance::sharedInstance()->shareType = 13;
    base::NotificationCenter::defaultCenter().post(socialnotify::kShareUtilsSuccess, 0);
    runUntilIdle();
    EXPECT_EQ(sent("coupon.shareDone"), 0);
    EXPECT_EQ(screen->shakeShakeData->count, 2);

    // The second tap shares the lottery to the moments; the app's success
    // adds one chance.
    share->sendActions(ui::ControlEvent::TouchUpInside);
    runUntilIdle();
    advance(ShakeCountView::kRoll);
    runUntilIdle();
    EXPECT_EQ(momentsShares(), 1);
    EXPECT_EQ(statistics103(12), 1);
    EXPECT_EQ(sent("coupon.shareDone"), 1);
    EXPECT_EQ(screen->shakeShakeData->count, 3);
    EXPECT_EQ(number(), "3");
    EXPECT_EQ(tufts(), 3);
    EXPECT_TRUE(screen->shakeShakeData->isShare);
    EXPECT_EQ(share->currentTitle(), "已分享");
    EXPECT_FALSE(share->isEnabled());
    EXPECT_EQ(share->width(), 60);

    // Further successes add nothing.
    QOVAGlobalInstance::sharedInstance()->shareType = 12;
    base::NotificationCenter::defaultCenter().post(socialnotify::kShareUtilsSuccess, 0);
    runUntilIdle();
    EXPECT_EQ(sent("coupon.shareDone"), 1);
    EXPECT_EQ(screen->shakeShakeData->count, 3);
}

TEST_F(ShakeScreenTest, ALotteryShareOnADayAlreadySharedAddsNothing)
{
    // kShareRuleKey is already set and the day's state says shared, so a kind-12 success on
    // opening changes nothing.
    base::UserDefaults::standard().setObject(ShakeShakeViewController::kShareRuleKey, "shareViewPopIdentifier");
    open(State{1, true});
    QOVAGlobalInstance::sharedInstance()->shareType = 12;
    base::NotificationCenter::defaultCenter().post(socialnotify::kShareUtilsSuccess, 0);
    runUntilIdle();
    EXPECT_EQ(sent("coupon.shareDone"), 0);
    EXPECT_EQ(screen->shakeShakeData->count, 1);
}

TEST_F(ShakeScreenTest, TheWinnerAvatarOpensTheWinnerNoticeUntilThereIsAWinner)
{
    const struct {
        const char* name;
        qint64 id;
        QString avatar;
        bool notice;
    } cases[] = {
        {"no winner yet", 0, {}, true},
        {"an avatar without an id", 0, "http://127.0.0.1:8080/img/avatar/9.jpg", true},
        {"a winner", 515, "http://127.0.0.1:8080/img/avatar/515.jpg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        State state;
        state.winnerId = c.id;
        state.winnerAvatar = c.avatar;
        open(state);
        auto avatar = screen->awardListHeaderView.lock();
        EXPECT_EQ(avatar->uid, c.id);
        EXPECT_EQ(avatar->userType, 16);
        screen->didTouchUpInsideAtRoundAvatarView(*avatar);
        runUntilIdle();
        EXPECT_EQ(overlayTypes(), c.notice ? QList<int>{12} : QList<int>{});
        for (const auto& o : overlays())
            o->removeFromSuperview();
        screen->stopAllAnimations();
    }
}

TEST_F(ShakeScreenTest, TheShakeSoundPausesWhereItIsAndThePrizeSoundEndsTheSession)
{
    open(State{3});
    reply(drawReply(1));
    ui::MotionSimulator motion;
    // 0.5 s of motion, then kDrawDelay (1.5 s). The shake sound pauses when the prize appears,
    // 0.5+1.5 = 2 s into its 10 s. The prize sound starts then, ends after its 2 s, and the
    // session is deactivated with others notified.
    motion.began();
    advance(0.5);
    motion.ended();
    runUntilIdle();
    advance(ShakeShakeViewController::kDrawDelay);
    runUntilIdle();
    EXPECT_EQ(sounds->log, (QStringList{"play shakeVoice.wav", "pause shakeVoice.wav at 2", "play awardAppear.mp3"}));
    advance(2);
    runUntilIdle();
    EXPECT_EQ(sounds->log.mid(3), (QStringList{"end awardAppear.mp3", "deactivate (notify others)"}));
    closeTopOverlay();

    // The next shake goes on from where the last stopped.
    sounds->log.clear();
    reply(drawReply(0));
    // This shake has no gap between its start and end, so the sound runs only for kDrawDelay and
    // pauses at 2+1.5 = 3.5.
    shake();
    EXPECT_EQ(sounds->log.mid(0, 2), (QStringList{"play shakeVoice.wav", "pause shakeVoice.wav at 3.5"}));
}

TEST_F(ShakeScreenTest, SmallScreensDrawTheTitleFigureAndTuftsAtFourFifths)
{
    const struct {
        double height;
        double scale;
        double titleTop;
        double buttonGap;
    } cases[] = {
        {480, 0.8, 25, 10},
        {500, 0.8, 25, 10},
        {568, 1.0, 30, 20},
    };
    // A 320-point-wide screen: the width ratio is 1.
    auto* global = QOVAGlobalInstance::sharedInstance();
    // The global ratio is forced to 1 and restored at the end, so only the height scale changes.
    const double savedRatio = global->adaptiveRatio;
    global->adaptiveRatio = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        ScreenSize size(320, c.height);
        open(State{3});
        EXPECT_EQ(ShakeShakeViewController::viewScale(), c.scale);
        auto title = screen->titleImageView.lock();
        EXPECT_NEAR(title->top(), c.titleTop, 1e-9);
        EXPECT_NEAR(title->width(), 154.5 * c.scale, 1e-9);
        // The figure stands on its feet: its bottom is the point it rocks on.
        auto figure = screen->hobbitsImageView.lock();
        // The figure's anchor is at its bottom centre, so its centre property is its feet. These
        // lie 198×scale+30 below the title, with the tufts 20 lower still.
        const double feet = title->bottom() + (198 * c.scale + 30);
        EXPECT_NEAR(figure->center().y, feet, 1e-6);
        EXPECT_EQ(figure->layer().anchorPoint(), (ui::Point{0.5, 1.0}));
        EXPECT_NEAR(screen->grassGroupView.lock()->frame().size.width, 160 * c.scale, 1e-9);
        EXPECT_NEAR(screen->grassGroupView.lock()->center().y, feet + 20, 1e-9);
        auto ticker = screen->shakeAwardView.lock();
        // The ticker is centred 30 above the screen's bottom, with the award button the gap above
        // the ticker.
        EXPECT_NEAR(ticker->center().y, c.height - 30, 1e-9);
        EXPECT_NEAR(screen->awardListButton.lock()->bottom(), ticker->top() - c.buttonGap, 1e-9);
        screen->stopAllAnimations();
    }
    global->adaptiveRatio = savedRatio;
}

TEST_F(ShakeScreenTest, TheFigureRocksFifteenDegreesEachWayFasterWhileShaken)
{
    open(State{3});
    // After kSwingLead the rock has started, at −15°. It reaches 0 at 0.5 s and +15° at 1 s, so
    // one sweep takes 1 s and a full back-and-forth 2 s.
    advance(ShakeShakeViewController::kSwingLead);
    runUntilIdle();
    auto figure = screen->hobbitsImageView.lock();
    ASSERT_TRUE(figure->layer().animationForKey(ShakeShakeViewController::kSwingKey));
    EXPECT_NEAR(figureDegrees(), -15, 0.01);
    advance(0.5);
    EXPECT_NEAR(figureDegrees(), 0, 0.01);
    advance(0.5);
    EXPECT_NEAR(figureDegrees(), 15, 0.01);
    advance(1.0);
    EXPECT_NEAR(figureDegrees(), -15, 0.01);

    // Shaken: already at −15°, the rock speeds up at once.
    ui::MotionSimulator().began();
    runUntilIdle();
    ASSERT_TRUE(figure->layer().animationForKey(ShakeShakeViewController::kSwingKey));
    EXPECT_EQ(figure->layer().animationForKey(ShakeShakeViewController::kSwingKey)->duration,
              ShakeShakeViewController::kShakenSwing);
    EXPECT_NEAR(figureDegrees(), -15, 0.01);
    advance(0.2);
    EXPECT_NEAR(figureDegrees(), 15, 0.01);
    advance(0.2);
    EXPECT_NEAR(figureDegrees(), -15, 0.01);
}

// The app's delegate stops the animations when the app comes back to the
// foreground and starts them when it is active again; however often that
// happens there is one light timer, one rock and one ticker.
TEST_F(ShakeScreenTest, ForegroundAndActiveNeverDoubleTheAnimations)
{
    open(State{3});
    auto light = screen->bgLightImageView.lock();
    auto figure = screen->hobbitsImageView.lock();
    auto ticker = screen->shakeAwardView.lock();

    // The foreground hook clears the light timer, every layer animation on the figure, the
    // ticker's timer and its first line.
    app->applicationWillEnterForeground();
    EXPECT_FALSE(screen->bgLightTimer);
    EXPECT_TRUE(figure->layer().animationKeys().isEmpty());
    EXPECT_FALSE(ticker->timer);
    EXPECT_FALSE(ticker->showLabelOne);

    // Three becomeActive calls in a row must still leave exactly one swing animation on the
    // figure.
    for (int i = 0; i < 3; ++i)
        app->applicationDidBecomeActive();
    runUntilIdle();
    advance(ShakeShakeViewController::kSwingLead);
    runUntilIdle();
    EXPECT_EQ(figure->layer().animationKeys(), QStringList{ShakeShakeViewController::kSwingKey});
    // One flip every 0.6 s (two timers would flip it back at once).
    advance(ShakeShakeViewController::kLightInterval);
    runUntilIdle();
    // Each kLightInterval flips the light between +π/12 and −π/12, which is 15°.
    const double after = light->transform().angle();
    EXPECT_NEAR(std::abs(after), std::numbers::pi / 12, 1e-9);
    advance(ShakeShakeViewController::kLightInterval);
    runUntilIdle();
    EXPECT_NEAR(light->transform().angle(), -after, 1e-9);
    EXPECT_TRUE(ticker->timer);
    EXPECT_TRUE(ticker->showLabelOne);

    // Another screen on top: the hooks leave the lottery alone.
    auto other = std::make_shared<ui::ViewController>();
    // Called with a controller that is not the lottery screen, the hook leaves the light timer
    // running.
    screens::directory().promotions.shakeStopAllAnimations(other);
    EXPECT_TRUE(screen->bgLightTimer);
}

TEST_F(ShakeScreenTest, Pictures)
{
    const struct {
        const char* name;
        double height;
        bool loading;
    } shots[] = {
        {"shake_idle.png", 568, false},
        {"shake_loading.png", 568, true},
        {"shake_480.png", 480, false},
    };
    auto* global = QOVAGlobalInstance::sharedInstance();
    const double savedRatio = global->adaptiveRatio;
    global->adaptiveRatio = 1;
    for (const auto& s : shots) {
        SCOPED_TRACE(s.name);
        ScreenSize size(320, s.height);
        window->setFrame({{0, 0}, {320, s.height}});
        open(State{2});
        // An extra 0.3 s into the rock, so the figure is drawn mid-swing.
        advance(ShakeShakeViewController::kSwingLead + 0.3);
        runUntilIdle();
        if (s.loading) {
            // For the loading shot the motion starts and 0.35 s pass, so the loading view is up
            // when the picture is taken.
            ui::MotionSimulator().began();
            runUntilIdle();
            advance(0.35);
            runUntilIdle();
        }
        // Layout is settled before saving, so the picture matches the frames being tested.
        window->layoutIfNeeded();
        EXPECT_FALSE(savePicture(s.name).isEmpty());
        screen->stopAllAnimations();
        runUntilIdle();
    }
    global->adaptiveRatio = savedRatio;
}

} // namespace
