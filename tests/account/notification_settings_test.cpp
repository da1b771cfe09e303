// Notification settings: loading from the service, the offline stand-in of
// the settings keys, quiet hours, the one write-back when leaving, and the
// share row.

#include "tests/account/account_test_support.h"
#include "tests/support/layout_checks.h"

#include "account/SettingsPageViewController.h"

#include "platform/host/renderer.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/switch.h"
#include "platform/views/table_view_cell.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

namespace {

using Screen = SettingsPageViewController;

// Each test starts with every switch's defaults key removed, so offline values read as never
// chosen. The default load reply has start 79200 = 22 × 3600 and end 28800 = 8 × 3600.
class NotificationSettingsTest : public accounttest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        for (const auto& row : Screen::kSwitches)
            base::UserDefaults::standard().removeObjectForKey(row.defaultsKey);
        answer(R"({"isReceiveOfficial":1,"isReceiveNewFans":0,"isReceiveComment":1,"isReceiveChatSend":0,
                   "isAntiDisturb":1,"startTime":79200,"endTime":28800})");
    }

    // Wraps data in a successful service envelope and makes it the reply for
    // notify.getAntiDisturb.
    void answer(const char* data)
    {
        reply(QStringLiteral("notify.getAntiDisturb"), QByteArray(R"({"result":0,"msg":"","data":)") + data + "}");
    }

    // Pushes a new screen, so each call loads again from the current reply.
    void open()
    {
        screen = std::make_shared<Screen>();
        screens::directory().appShell.pushViewController(screen);
        advance(1);
        ASSERT_TRUE(screen->isViewLoaded());
    }
    // Requests are cleared first, so only what leaving sends is counted. The left-bar handler is
    // called directly.
    void back()
    {
        transport->clearRequests();
        screen->naviBarLeftPressed(*screen->naviBar->leftButton);
        advance(1);
    }
    QString label(int tag) const
    {
        auto view = std::dynamic_pointer_cast<ui::Label>(screen->tableView->viewWithTag(tag));
        return view ? view->text() : QStringLiteral("<none>");
    }
    std::shared_ptr<ui::Switch> toggle(int tag) const
    {
        return std::dynamic_pointer_cast<ui::Switch>(screen->tableView->viewWithTag(tag));
    }
    // setOn is followed by an explicit switchNotify call on the same switch, then a tick for the
    // screen to react.
    void flip(int tag, bool on)
    {
        auto s = toggle(tag);
        ASSERT_TRUE(s);
        s->setOn(on);
        screen->switchNotify(*s);
        advance(1);
    }

    std::shared_ptr<Screen> screen;
};

// While the load is held, the table stays hidden and the waiting view loads. Once released, the
// switches and hours come from the reply, and leaving sends exactly one write of those values.
TEST_F(NotificationSettingsTest, ValuesComeFromTheServiceAndGoBackOnceOnLeaving)
{
    transport->setHolding(true);
    screen = std::make_shared<Screen>();
    screen->view(); // loads it: the request goes out and waits
    EXPECT_TRUE(screen->tableView->isHidden()) << "hidden until the values come";
    EXPECT_TRUE(screen->waitingView()->isLoading());
    transport->setHolding(false);
    transport->releaseAll();
    screens::directory().appShell.pushViewController(screen);
    advance(1);
    EXPECT_FALSE(screen->tableView->isHidden());
    // Tags 800–804 are the switches (803 is quiet hours); 901 and 902 are the start and end
    // labels.
    EXPECT_TRUE(toggle(800)->isOn());
    EXPECT_TRUE(toggle(801)->isOn());
    EXPECT_FALSE(toggle(802)->isOn());
    EXPECT_FALSE(toggle(804)->isOn());
    // 79200 / 3600 = 22 gives "22:00", and 28800 / 3600 = 8 gives "08:00".
    EXPECT_EQ(label(901), QStringLiteral("22:00"));
    EXPECT_EQ(label(902), QStringLiteral("08:00"));
    EXPECT_FALSE(base::UserDefaults::standard().objectForKey(QStringLiteral("aboutQOVANotice")).isValid())
        << "the reply does not touch the settings keys";

    back();
    // The write carries the loaded values back as strings, even though the user changed nothing.
    const auto writes = sent(QStringLiteral("notify.setAntiDisturb"));
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].value("isReceiveOfficial"), "1");
    EXPECT_EQ(writes[0].value("isReceiveComment"), "1");
    EXPECT_EQ(writes[0].value("isReceiveNewFans"), "0");
    EXPECT_EQ(writes[0].value("isAntiDisturb"), "1");
    EXPECT_EQ(writes[0].value("startTime"), "79200");
    EXPECT_EQ(writes[0].value("endTime"), "28800");
}

// A refused load shows the service's text, keeps the table hidden and sends no write on leaving.
TEST_F(NotificationSettingsTest, AFailedLoadWritesNothingBack)
{
    refuse(QStringLiteral("notify.getAntiDisturb"), QStringLiteral("服务繁忙"));
    open();
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("服务繁忙")));
    EXPECT_TRUE(screen->tableView->isHidden());
    back();
    EXPECT_EQ(countSent(QStringLiteral("notify.setAntiDisturb")), 0);
}

// Offline, the table shows the choices last made on this device. A key never set reads as off, and
// toggling writes the key at once. Nothing is sent on leaving.
TEST_F(NotificationSettingsTest, OfflineShowsTheLastChoicesOnThisDeviceAndSendsNothing)
{
    base::UserDefaults::standard().setBool(QStringLiteral("aboutQOVAFans"), true);
    net::setSystemReachability(net::ReachabilityStatus::NotReachable);
    failMethod(QStringLiteral("notify.getAntiDisturb"));
    open();
    EXPECT_TRUE(presenter->tips.contains(Screen::kOfflineTip));
    EXPECT_FALSE(screen->tableView->isHidden());
    EXPECT_FALSE(screen->waitingView()->isLoading());
    EXPECT_FALSE(toggle(800)->isOn()) << "never chosen: off";
    EXPECT_TRUE(toggle(802)->isOn());
    // Switch 801 writes "aboutQOVAComment", and 802 reads "aboutQOVAFans".
    flip(801, true);
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey(QStringLiteral("aboutQOVAComment")));
    back();
    EXPECT_EQ(countSent(QStringLiteral("notify.setAntiDisturb")), 0);
}

// Turning quiet hours on adds the hours row and resets the hours to 23:00–07:00.
TEST_F(NotificationSettingsTest, QuietHoursResetAtEachTurnOnAndThePickerSetsThem)
{
    answer(R"({"isAntiDisturb":0,"startTime":0,"endTime":0})");
    open();
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(5), 1);
    flip(803, true);
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(5), 2);
    EXPECT_EQ(label(901), QStringLiteral("23:00"));
    EXPECT_EQ(label(902), QStringLiteral("07:00"));

    screen->didSelectRowAtIndexPath(*screen->tableView, {5, 1});
    advance(1);
    EXPECT_FALSE(screen->tableView->isUserInteractionEnabled());
    // The picker panel is 260 points tall. Open, its top sits at screenHeight − 260; closed, at
    // screenHeight.
    EXPECT_DOUBLE_EQ(screen->timeView->top(), device::info().screenHeight - 260);
    EXPECT_EQ(screen->timePickerView->selectedRowInComponent(0), 23);
    screen->timePickerView->selectRow(21, 0, false);
    screen->timePickerView->selectRow(21, 1, false);
    screen->timeCancelPressed();
    advance(1);
    // Cancelling keeps 82800 = 23 × 3600, not the 21 that was picked.
    EXPECT_EQ(screen->startTime, 82800) << "cancel keeps the hours";
    screen->setTimePicker();
    advance(1);
    screen->timePickerView->selectRow(21, 0, false);
    screen->timePickerView->selectRow(21, 1, false);
    screen->timeSurelPressed();
    advance(1);
    // Confirming with row 21 in both components gives start and end of 21 × 3600 = 75600.
    EXPECT_EQ(screen->startTime, 75600);
    EXPECT_EQ(screen->endTime, 75600) << "equal hours are accepted";
    EXPECT_EQ(label(901), QStringLiteral("21:00"));
    EXPECT_TRUE(screen->tableView->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(screen->timeView->top(), device::info().screenHeight);

    flip(803, false);
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(5), 1);
    EXPECT_EQ(screen->startTime, 75600) << "turning off keeps the hours";
    // Turning back on resets to 23:00 again, whatever hours were kept.
    flip(803, true);
    EXPECT_EQ(label(901), QStringLiteral("23:00"));
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey(QStringLiteral("aboutQOVADisturbe")));
    EXPECT_EQ(countSent(QStringLiteral("notify.setAntiDisturb")), 0) << "nothing goes before leaving";
}

// The "从" and "至" titles in the hours row must start at the same window x as the switch row's
// title.
TEST_F(NotificationSettingsTest, TheHoursTitlesLineUpWithTheOtherRowsTitles)
{
    open();
    // Scrolling first makes sure the hours row's cell exists before it is fetched.
    screen->tableView->scrollToRowAtIndexPath({5, 1}, ui::TableViewScrollPosition::Bottom, false);
    screen->view()->layoutIfNeeded();
    auto switchRow = screen->tableView->cellForRowAtIndexPath({5, 0});
    auto hoursRow = screen->tableView->cellForRowAtIndexPath({5, 1});
    ASSERT_TRUE(switchRow && hoursRow);
    const double titleX = testsupport::rootFrame(*switchRow->textLabel()).origin.x;
    int found = 0;
    for (const auto& view : hoursRow->contentView()->subviews()) {
        auto l = std::dynamic_pointer_cast<ui::Label>(view);
        if (!l || (l->text() != QStringLiteral("从") && l->text() != QStringLiteral("至")))
            continue;
        ++found;
        EXPECT_DOUBLE_EQ(testsupport::rootFrame(*l).origin.x, titleX) << l->text().toStdString();
    }
    EXPECT_EQ(found, 2);
}

// After a real tap on the hours row opens the picker, closing it with either button must leave no
// selected or highlighted row.
TEST_F(NotificationSettingsTest, TheTappedHoursRowIsReleasedWhenItsPickerCloses)
{
    open();
    auto& table = *screen->tableView;
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "确定" : "取消");
        table.scrollToRowAtIndexPath({5, 1}, ui::TableViewScrollPosition::Bottom, false);
        advance(1);
        auto row = table.cellForRowAtIndexPath({5, 1});
        ASSERT_TRUE(row);
        tap(row);
        advance(1);
        ASSERT_DOUBLE_EQ(screen->timeView->top(), device::info().screenHeight - 260) << "the tap opens the picker";
        if (accept)
            screen->timeSurelPressed();
        else
            screen->timeCancelPressed();
        advance(1);
        EXPECT_FALSE(table.indexPathForSelectedRow().has_value());
        EXPECT_FALSE(row->isSelected());
        EXPECT_FALSE(row->isHighlighted());
    }
}

// Stored seconds are shown as whole hours kept within 00–23. For example, 90000 (25 h) shows
// 23:00, −7200 shows 00:00, 5400 (1.5 h) shows 01:00 and 86399 shows 23:00.
TEST_F(NotificationSettingsTest, HoursOutsideTheDayStayWithinTheList)
{
    struct Case {
        const char* data;
        const char* start;
        const char* end;
    } cases[] = {
        {R"({"isAntiDisturb":1,"startTime":0,"endTime":0})", "00:00", "00:00"},
        {R"({"isAntiDisturb":1,"startTime":90000,"endTime":-7200})", "23:00", "00:00"},
        {R"({"isAntiDisturb":1,"startTime":5400,"endTime":86399})", "01:00", "23:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        answer(c.data);
        open();
        EXPECT_EQ(label(901), c.start);
        EXPECT_EQ(label(902), c.end);
    }
}

// presentModalNavi is filled so the presented screen is captured, and makeBindingPage is replaced
// with a plain controller.
TEST_F(NotificationSettingsTest, ShareRowSharesWhenBoundElseBindsTheMicroblog)
{
    screens::Screen presented;
    screens::directory().appShell.presentModalNavi.fill([&](const screens::Screen& s) { presented = s; });
    open();
    screen->makeBindingPage = [] { return std::make_shared<ui::ViewController>(); };

    // Unbound: the binding page, nothing shared.
    screen->didSelectRowAtIndexPath(*screen->tableView, {1, 0});
    advance(1);
    EXPECT_TRUE(presented);
    EXPECT_EQ(countSent(QStringLiteral("user.share")), 0);
    // A bind success sets bit 0 of oAuthInfo, which the next taps treat as bound.
    base::NotificationCenter::defaultCenter().post(socialnotify::kBindAppSuccess);
    advance(1);
    EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo & 1, 1);
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("绑定成功")));

    // Bound: the tip waits for the service.
    transport->setHolding(true);
    // Two taps while the first share is held add no second request, and its tip waits for the
    // reply.
    screen->didSelectRowAtIndexPath(*screen->tableView, {1, 0});
    screen->didSelectRowAtIndexPath(*screen->tableView, {1, 0});
    EXPECT_FALSE(presenter->tips.contains(QStringLiteral("分享成功")));
    transport->setHolding(false);
    transport->releaseAll();
    advance(1);
    EXPECT_EQ(countSent(QStringLiteral("user.share")), 1);
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("分享成功")));
    presenter->tips.clear();
    // A refused share shows only the service's message.
    refuse(QStringLiteral("user.share"), QStringLiteral("分享失败了"));
    screen->didSelectRowAtIndexPath(*screen->tableView, {1, 0});
    advance(1);
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("分享失败了")});
}

// Photographs the page, then the page with the hours picker opened through setTimePicker.
TEST_F(NotificationSettingsTest, RendersForALook)
{
    open();
    testsupport::expectLooksRight(*app->window, "account_notify_settings.png");
    screen->setTimePicker();
    advance(1);
    testsupport::expectLooksRight(*app->window, "account_notify_picker.png");
}

} // namespace
