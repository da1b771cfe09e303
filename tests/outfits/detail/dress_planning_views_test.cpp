// The views around tomorrow's outfit: the daily-limit page, the intro, the
// occasion panel with the reminder settings, and the city picker.

#include "tests/support/screen_size.h"
#include "outfits/detail/DressPlanningAnimateView.h"
#include "outfits/detail/PlanningCategoryViewController.h"
#include "outfits/detail/PlanningOutView.h"
#include "outfits/detail/QOVASelectRegionController.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "app/QOVALocalNoticeManager.h"
#include "core/QOVASuitData.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/picker_view.h"
#include "platform/views/scroll_view.h"
#include "platform/views/table_view_cell.h"
#include "platform/views/touch_simulator.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAWaitingView.h"

#include <gtest/gtest.h>

namespace {

using feedstest::serviceError;

using testsupport::ScreenSize;

// Checks four views with the fixture's manual clock: each check moves time with advance() and lets
// queued work finish with runUntilIdle(). The recorder classes stand in for the views' delegates
// and keep every call they get, so a test can check what was reported and in what order. given()
// builds the suits fed to the daily-limit page, and occasions() builds the scripted answer to
// "recommend.getCategoryList" that PanelTest::open() feeds to the occasion panel. The reminder
// switch state and time live in user defaults under three keys, which the base fixture removes
// after every test. The city picker is checked inside a navigation stack presented over a host
// controller.
std::shared_ptr<QOVASuitData> given(qint64 id, const QString& name)
{
    auto suit = std::make_shared<QOVASuitData>(QVariantMap{
        {"suitId", id}, {"userId", 9}, {"image", QStringLiteral("http://127.0.0.1:8080/img/suit/%1.jpg").arg(id)},
        {"width", 640}, {"height", 960}});
    suit->recommendCategoryName = name;
    return suit;
}

// Stands in for the daily-limit page's delegate and records the index of each tapped picture.
// implements() returns the constructor flag for every optional operation, so a false instance
// shows whether the view asks before it calls.
class TapRecorder : public PlanningOutViewDelegate {
public:
    explicit TapRecorder(bool answers) : answers_(answers) {}
    bool implements(Op) const override { return answers_; }
    void didTouchImageViewAtIndex(int index) override { taps << index; }
    QList<int> taps;

private:
    bool answers_;
};

class DressPlanningViewsTest : public feedstest::FeedsScreenTest {
protected:
    // Removes the switch state and both time keys, so a reminder turned on or a time stored by one
    // test cannot change the starting state of the next panel.
    void TearDown() override
    {
        auto& d = base::UserDefaults::standard();
        for (const QString& key : {QOVALocalNoticeManager::kDressPlanIsOpenKey, QOVALocalNoticeManager::kDressPlanHourKey,
                                   QOVALocalNoticeManager::kDressPlanMinuteKey})
            d.removeObjectForKey(key);
        FeedsScreenTest::TearDown();
    }
};

// Daily-limit page ---------------------------------------------------------------------------

TEST_F(DressPlanningViewsTest, LimitGridFollowsTheScreen)
{
    // Expected left edge, picture height and offer-label top for each screen. On 375 wide, the
    // middle picture starts at 64.5 + 127 = 191.5 (117 wide plus a 10 gap), and the right one sits
    // under the left at 130 + 170 + 34 = 334.
    struct Case {
        double w, h;
        double x0, pictureHeight, offerTop;
    } cases[] = {
        {320, 568, 37, 170, 20},
        {375, 667, 64.5, 170, 20},
        {320, 480, 37, 140, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Kept alive for the whole iteration, so create() and every check below see the same
        // screen size.
        ScreenSize size(c.w, c.h);
        auto out = PlanningOutView::create({{0, 0}, {c.w, c.h}});
        auto left = out->leftImageView.lock(), middle = out->middleImageView.lock(), right = out->rightImageView.lock();
        EXPECT_EQ(left->frame(), (ui::Rect{{c.x0, 130}, {117, c.pictureHeight}}));
        EXPECT_EQ(middle->frame(), (ui::Rect{{c.x0 + 127, 130}, {117, c.pictureHeight}}));
        EXPECT_EQ(right->frame(), (ui::Rect{{c.x0, 130 + c.pictureHeight + 34}, {117, c.pictureHeight}}));
        auto offer = out->offerLabel.lock();
        EXPECT_EQ(offer->top(), c.offerTop);
        EXPECT_GT(offer->height(), 0);
        // Four lines at a 1.3 line height of a 12 point font, plus 3 points of slack: 4 × 15.6 + 3
        // = 65.4.
        EXPECT_LE(offer->height(), 4 * 1.3 * 12 + 3) << "at most four lines of about 15.6 points";
        EXPECT_TRUE(offer->styledText().html().contains("color:#ff79a8\">3<")) << "the digit run is pink";
        auto box = offer->superview();
        // The box holding the offer text starts 10 to the right of the third picture, level with
        // it, and is 24 taller than a picture, for example 170 + 24 = 194.
        EXPECT_EQ(box->frame(), (ui::Rect{{right->right() + 10, right->top()}, {117, c.pictureHeight + 24}}));
        // The 15 point gap is for screens under 490 tall, which here is only the 320×480 case; the
        // others use 30.
        EXPECT_EQ(out->shareToLabel.lock()->top(), offer->bottom() + (c.h < 490 ? 15 : 30));
    }
}

TEST_F(DressPlanningViewsTest, LimitFillsWhatItHasAndReportsTapsOnlyToADelegateThatAnswers)
{
    auto out = PlanningOutView::create({{0, 0}, {375, 667}});
    window->addSubview(out);
    // Only two suits for three slots, so the right label stays empty, and the second name carries
    // a CR LF pair that the view must strip.
    out->layoutWithRecommendArray({given(1, "上班"), given(2, "约\r\n会")});
    EXPECT_EQ(out->leftLabel.lock()->text(), "上班");
    EXPECT_EQ(out->middleLabel.lock()->text(), "约会") << "breaks removed, nothing put in their place";
    EXPECT_EQ(out->rightLabel.lock()->text(), "");
    EXPECT_EQ(out->weatherLabel.lock()->text(), "今天已经为你推荐了3次搭配");

    ui::TouchSimulator fingers(window);
    // This delegate answers false to implements(), so the tap on the middle picture must not reach
    // didTouchImageViewAtIndex().
    auto silent = std::make_shared<TapRecorder>(false);
    out->delegate = silent;
    fingers.tap(*out->middleImageView.lock());
    EXPECT_TRUE(silent->taps.isEmpty());
    auto listening = std::make_shared<TapRecorder>(true);
    out->delegate = listening;
    fingers.tap(*out->leftImageView.lock());
    fingers.tap(*out->rightImageView.lock());
    // Left and right pictures report their slot numbers 0 and 2, not the order of the taps.
    EXPECT_EQ(listening->taps, (QList<int>{0, 2}));

    // Lets queued work run and half a second of the clock pass before the snapshot is saved.
    runUntilIdle();
    advance(0.5);
    runUntilIdle();
    savePicture("dress-plan-limit-view.png");
}

// Intro ------------------------------------------------------------------------------------------

class EndListener : public DressPlanningAnimateViewDelegate {
public:
    // Counts how often the intro tells its delegate that the reveal ended.
    bool implements(Op) const override { return true; }
    void dressPlanningAnimateViewDidEndTransition() override { ++ends; }
    int ends = 0;
};

// Puts a hidden content view and the intro into the window. The intro goes in at index 0, below
// the content, and the content only becomes visible when the intro starts its masked reveal. The
// background colours matter only for the saved pictures.
class IntroTest : public DressPlanningViewsTest {
protected:
    void SetUp() override
    {
        DressPlanningViewsTest::SetUp();
        content = std::make_shared<ui::View>(window->bounds());
        content->setBackgroundColor(ui::Color::rgb255(200, 220, 240));
        content->setHidden(true);
        window->addSubview(content);
        intro = DressPlanningAnimateView::create(window->bounds());
        intro->delegate = listener;
        intro->setBackgroundColor(ui::Color::rgb255(254, 185, 40));
        window->insertSubview(intro, 0);
    }
    std::shared_ptr<ui::View> content;
    std::shared_ptr<DressPlanningAnimateView> intro;
    // Made when the fixture is built, not in SetUp(), so the same listener survives the repeated
    // SetUp() calls in a loop; its count is reset by hand after each case.
    std::shared_ptr<EndListener> listener = std::make_shared<EndListener>();
};

TEST_F(IntroTest, RevealWaitsForTheGateAndRunsOnce)
{
    // Asked at 1 s, the reveal waits for the 2.5 s gate; asked at 4 s, after the gate has passed,
    // it starts at once.
    struct Case {
        double askAt;
        double revealAt;
    } cases[] = {{1, 2.5}, {4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.askAt);
        // Builds a fresh content view and intro for each case, so each case's clock counts from
        // the intro's creation.
        SetUp();
        advance(c.askAt);
        intro->startTransitionWithView(content);
        EXPECT_TRUE(intro->isTransitionRequested());
        if (c.revealAt > c.askAt) {
            EXPECT_FALSE(intro->isTransitioning());
            EXPECT_TRUE(content->isHidden());
            // Stops 0.01 s short of the gate to show that nothing starts early, then moves the
            // last 0.01 s.
            advance(c.revealAt - c.askAt - 0.01);
            EXPECT_FALSE(intro->isTransitioning());
            advance(0.01);
        }
        EXPECT_TRUE(intro->isTransitioning());
        EXPECT_FALSE(content->isHidden());
        ASSERT_TRUE(content->layer().presentationMaskPath());
        // The mask starts as wide as the 100 point sun.
        EXPECT_NEAR(content->layer().presentationMaskPath()->boundingRect().width(), 100, 1) << "from the sun's radius";
        advance(0.4);
        const double mid = content->layer().presentationMaskPath()->boundingRect().width();
        // Halfway after 0.4 s, between 100 and twice the 667 bounds height: 100 + (1334 − 100) / 2
        // = 717, within 8 points. The growth therefore takes 0.8 s in all.
        EXPECT_NEAR(mid, 100 + (2 * 667 - 100) / 2.0, 8) << "linear growth to the bounds height";
        // A second request while the reveal runs must not restart it; after the remaining time the
        // delegate still hears exactly one end.
        intro->startTransitionWithView(content); // asked again: nothing new starts
        advance(0.5);
        runUntilIdle();
        EXPECT_EQ(listener->ends, 1);
        listener->ends = 0;
    }
}

TEST_F(IntroTest, InterruptedRevealStillTellsTheDelegateOnce)
{
    intro->startTransitionWithView(content);
    // 2.6 s is 0.1 s past the gate, so the reveal is running when its mask is taken away.
    advance(2.6);
    content->layer().setMaskPath(std::nullopt); // something else takes the mask
    runUntilIdle();
    advance(1);
    EXPECT_EQ(listener->ends, 1);
}

TEST_F(IntroTest, SceneScalesWithTheScreenAndLaterCyclesStartOpaque)
{
    {
        // On a 320×568 screen the sun is centred across the width, its y is 180 scaled by 568 /
        // 569 (about 179.7), and its width is the base 100.
        ScreenSize size(320, 568);
        auto small = DressPlanningAnimateView::create({{0, 0}, {320, 568}});
        auto sun = small->imageView.lock();
        EXPECT_NEAR(sun->center().x, 160, 1e-9);
        EXPECT_NEAR(sun->center().y, 180 * 568.0 / 569, 1e-9);
        EXPECT_NEAR(sun->frame().size.width, 100, 1e-9);
    }
    auto sun = intro->imageView.lock();
    // The fixture screen is 375 wide, so sizes and x positions scale by 375 / 320: the sun is
    // about 117.2 wide and the first cloud's centre is at about 105.5.
    EXPECT_NEAR(sun->frame().size.width, 100 * 375 / 320.0, 1e-9);
    EXPECT_NEAR(intro->firstView.lock()->center().x, 90 * 375 / 320.0, 1e-9);
    EXPECT_DOUBLE_EQ(intro->firstView.lock()->alpha(), 0.7);
    // By 5.2 s the next cycle has begun, and its first view must start near full opacity rather
    // than at the first cycle's 0.7.
    advance(5.2);
    EXPECT_GT(intro->firstView.lock()->presentationAlpha(), 0.95) << "the second cycle starts from full opacity";

    advance(1.3);
    savePicture("dress-plan-intro-mid-cycle.png");
    intro->startTransitionWithView(content);
    advance(0.4);
    savePicture("dress-plan-intro-mid-reveal.png");
}

TEST_F(IntroTest, CycleStopsOnceTheViewLeftItsWindow)
{
    // Six seconds in, the cycle timer is running. Removing the view must stop it within the
    // following five seconds.
    advance(6);
    EXPECT_TRUE(intro->isCycling());
    intro->removeFromSuperview();
    advance(5);
    EXPECT_FALSE(intro->isCycling()) << "a removed intro's timer does not run on";
}

// Occasion panel -----------------------------------------------------------------------------

QByteArray occasions(int count)
{
    // Builds the reply list keyed "0", "1", … with category ids from 20 upward. Entry 3 carries a
    // CR LF pair in its name so the row text can be checked.
    QVariantMap list;
    for (int i = 0; i < count; ++i)
        list.insert(QString::number(i), QVariantMap{{"categoryId", 20 + i},
                                                    {"name", i == 3 ? QStringLiteral("出门\r\n逛街") : QStringLiteral("场合%1").arg(i)},
                                                    {"image", QStringLiteral("http://127.0.0.1:8080/img/occasion/%1.jpg").arg(i)}});
    return QJsonDocument::fromVariant(QVariantMap{{"result", 0}, {"msg", ""}, {"data", QVariantMap{{"list", list}}}})
        .toJson(QJsonDocument::Compact);
}

// Stands in for the refresh delegate. It records each chosen id and holds the completion, so the
// test decides when, and with what error, the panel's waiting ends.
class Chooser : public RefreshRecommendDelegate {
public:
    bool implements(Op) const override { return true; }
    void refreshRecommendWithNewCategoryId(int id, std::function<void(const std::optional<net::Error>&)> block) override
    {
        chosen << id;
        pending = std::move(block);
    }
    QList<int> chosen;
    std::function<void(const std::optional<net::Error>&)> pending;
};

class PanelTest : public DressPlanningViewsTest {
protected:
    // Answers the category request, hosts the panel as a 250 wide child at the right edge of the
    // 375 screen, and lets two seconds pass so the rows' animations have finished before any
    // check.
    std::shared_ptr<PlanningCategoryViewController> open(int count)
    {
        answer("recommend.getCategoryList", occasions(count));
        auto panel = std::make_shared<PlanningCategoryViewController>();
        panel->delegate = chooser;
        auto host = std::make_shared<ui::ViewController>();
        show(host);
        host->view()->setBackgroundColor(ui::Color::rgb255(120, 110, 130));
        host->addChildViewController(panel);
        panel->view()->setFrame({{375 - 250, 0}, {250, 667}});
        host->view()->addSubview(panel->view());
        runUntilIdle();
        advance(2);
        return panel;
    }
    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
};

TEST_F(PanelTest, OccasionsRingAndColouredRows)
{
    auto panel = open(7);
    auto table = panel->tableView.lock();
    // Seven occasions give six rows: the first occasion (id 20) is the header picture, and row r
    // shows occasion r + 1.
    ASSERT_EQ(table->numberOfRowsInSection(1), 6);
    // Five colours, then the sixth row repeats the first.
    const ui::Color expected[] = {ui::Color::rgb255(163, 93, 253), ui::Color::rgb255(181, 116, 229),
                                  ui::Color::rgb255(253, 108, 108), ui::Color::rgb255(253, 124, 107),
                                  ui::Color::rgb255(254, 172, 58), ui::Color::rgb255(163, 93, 253)};
    for (int r = 0; r < 6; ++r) {
        auto cell = table->cellForRowAtIndexPath({1, r});
        ASSERT_TRUE(cell) << r;
        // Tag 11 is the row's name label and tag 10 is its coloured dot.
        auto name = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(11));
        EXPECT_EQ(name->textColor(), expected[r]) << r;
        EXPECT_EQ(cell->contentView()->viewWithTag(10)->backgroundColor(), expected[r]) << r;
        EXPECT_FALSE(cell->contentView()->viewWithTag(10)->isHidden()) << "every dot popped in";
    }
    // Row 2 shows entry 3, whose CR LF becomes a single space here, unlike the limit page, which
    // drops it.
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(table->cellForRowAtIndexPath({1, 2})->contentView()->viewWithTag(11))->text(),
              "出门 逛街");
    savePicture("dress-plan-panel.png");

    auto one = open(1);
    // With a single occasion the header picture uses it up and section 1 has no rows.
    EXPECT_EQ(one->tableView.lock()->numberOfRowsInSection(1), 0) << "one occasion: the picture only";
}

TEST_F(PanelTest, ChoiceGoesToTheDelegateWhoseAnswerStopsTheWaiting)
{
    auto panel = open(7);
    ui::TouchSimulator fingers(window);
    // The header picture stands for the first occasion, id 20.
    fingers.tap(*panel->headerView->viewWithTag(PlanningCategoryViewController::kHeaderImageTag));
    ASSERT_EQ(chooser->chosen, QList<int>{20});
    EXPECT_TRUE(panel->waitingView()->isLoading());
    // Completing with an error ends the waiting and shows the error's message as a tip.
    chooser->pending(net::Error{"DotNetErrorDomain", 1, "推荐失败"});
    EXPECT_FALSE(panel->waitingView()->isLoading());
    EXPECT_EQ(presenter->tips.last(), "推荐失败");

    // Row 1 of section 1 is entry 2, id 20 + 2 = 22.
    panel->didSelectRowAtIndexPath(*panel->tableView.lock(), {1, 1});
    EXPECT_EQ(chooser->chosen.last(), 22);
    chooser->pending(std::nullopt);
    EXPECT_FALSE(panel->waitingView()->isLoading());

    auto empty = open(0);
    // With no occasions at all, a header tap still calls the delegate, with id 0.
    empty->headerImageViewTapAction();
    EXPECT_EQ(chooser->chosen.last(), 0) << "no occasion asks for occasion 0";
}

TEST_F(PanelTest, ReminderSwitchDrawsADefaultButKeepsAChosenMidnight)
{
    auto& d = base::UserDefaults::standard();
    struct Case {
        std::optional<std::pair<int, int>> stored;
        bool keeps;
    } cases[] = {{std::nullopt, false}, {std::pair{0, 0}, true}, {std::pair{7, 30}, true}, {std::pair{24, 0}, false}};
    for (const Case& c : cases) {
        // Shown as hhmm: 7:30 traces as 730, nothing stored as −1.
        SCOPED_TRACE(c.stored ? c.stored->first * 100 + c.stored->second : -1);
        d.removeObjectForKey(QOVALocalNoticeManager::kDressPlanIsOpenKey);
        d.removeObjectForKey(QOVALocalNoticeManager::kDressPlanHourKey);
        d.removeObjectForKey(QOVALocalNoticeManager::kDressPlanMinuteKey);
        if (c.stored) {
            d.setInteger(QOVALocalNoticeManager::kDressPlanHourKey, c.stored->first);
            d.setInteger(QOVALocalNoticeManager::kDressPlanMinuteKey, c.stored->second);
        }
        auto panel = open(3);
        auto toggle = panel->switchLabel.lock();
        EXPECT_EQ(toggle->text(), "      OFF");
        // The footer is scrolled down 30 points while the switch is off and back to 0 once it is
        // on.
        EXPECT_EQ(panel->footerScrollerView.lock()->contentOffset().y, 30);
        panel->timingDressRemindsAction();
        // Lets the 0.4 s switch animation finish before the label is read.
        advance(0.4);
        EXPECT_EQ(toggle->text(), " ON");
        EXPECT_TRUE(panel->isSwitchOn());
        EXPECT_EQ(panel->footerScrollerView.lock()->contentOffset().y, 0);
        EXPECT_TRUE(d.boolForKey(QOVALocalNoticeManager::kDressPlanIsOpenKey));
        const int hour = int(d.integerForKey(QOVALocalNoticeManager::kDressPlanHourKey));
        const int minute = int(d.integerForKey(QOVALocalNoticeManager::kDressPlanMinuteKey));
        if (c.keeps) {
            EXPECT_EQ(std::pair(hour, minute), *c.stored);
        } else {
            // The drawn default falls between 19:00 and 20:59.
            EXPECT_TRUE(hour == 19 || hour == 20) << hour;
            EXPECT_TRUE(minute >= 0 && minute < 60) << minute;
        }
        // Both parts are padded to two digits, for example "07 : 30".
        EXPECT_EQ(panel->timeLabel.lock()->text(),
                  QStringLiteral("%1 : %2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0')));
        panel->timingDressRemindsAction();
        advance(0.4);
        EXPECT_FALSE(d.boolForKey(QOVALocalNoticeManager::kDressPlanIsOpenKey));
        EXPECT_EQ(int(d.integerForKey(QOVALocalNoticeManager::kDressPlanHourKey)), hour) << "switching off keeps the time";
    }
}

TEST_F(PanelTest, TimePanelLivesInTheWindowAndGoesWithThePanel)
{
    auto panel = open(3);
    // The time panel is a subview of the window, not of the panel, and waits just below the bottom
    // edge at 667.
    auto timePanel = panel->timePickerView.lock();
    ASSERT_TRUE(timePanel);
    EXPECT_EQ(timePanel->superview().get(), window.get());
    EXPECT_EQ(timePanel->top(), 667);
    panel->selectTimeData();
    advance(0.4);
    // selectTimeData() slides it up by its 260 point height, to 407.
    EXPECT_EQ(timePanel->top(), 667 - 260);
    panel->timePicker.lock()->selectRow(0, 0, false);
    panel->timePicker.lock()->selectRow(0, 1, false);
    panel->timeSurePressed();
    advance(0.4);
    EXPECT_EQ(timePanel->top(), 667);
    EXPECT_EQ(panel->timeLabel.lock()->text(), "00 : 00");
    // A confirmed time marks the schedule for an update when the screen is left.
    EXPECT_TRUE(panel->shouldUpdateDressPlanSchedule);

    // Leaving the screen reschedules once; the panel's end takes its time panel along.
    base::UserDefaults::standard().setBool(QOVALocalNoticeManager::kDressPlanIsOpenKey, true);
    // With the reminder on, leaving the screen sends one "recommend.getFeature" request and clears
    // the flag; this scripted answer has an empty list.
    answer("recommend.getFeature", QByteArray(R"({"result":0,"msg":"","data":{"recommendList":{}}})"));
    panel->viewWillDisappear(false);
    runUntilIdle();
    EXPECT_EQ(sent("recommend.getFeature"), 1);
    EXPECT_FALSE(panel->shouldUpdateDressPlanSchedule);
    // A second departure with nothing changed since must send nothing.
    panel->viewWillDisappear(false);
    runUntilIdle();
    EXPECT_EQ(sent("recommend.getFeature"), 1) << "nothing touched since: nothing scheduled";
    // Once the panel and the root controller are released, the time panel must be gone from the
    // window too.
    panel->removeFromParentViewController();
    panel->view()->removeFromSuperview();
    panel.reset();
    window->setRootViewController(nullptr);
    runUntilIdle();
    EXPECT_FALSE(timePanel->superview());
}

// City picker ----------------------------------------------------------------------------------

class CityRecorder : public SelectCityDelegate {
public:
    // Stands in for the city delegate and records each reported "province city" text.
    bool implements(Op) const override { return true; }
    void selectCity(const QString& city) override { reported << city; }
    QStringList reported;
};

TEST_F(DressPlanningViewsTest, PickerReportsProvinceAndCityBeforeItCloses)
{
    auto host = std::make_shared<ui::ViewController>();
    show(host);
    auto recorder = std::make_shared<CityRecorder>();
    // Builds a fresh picker over three provinces: one with two cities, one whose only city shares
    // its name, and one with no "Cities" entry. It presents the picker in a navigation stack with
    // its bar hidden.
    auto present = [&] {
        auto picker = std::make_shared<QOVASelectRegionController>();
        picker->delegate = recorder;
        picker->regionArray = QVariantList{
            QVariantMap{{"State", "浙江省"}, {"Cities", QVariantList{QVariantMap{{"city", "杭州市"}}, QVariantMap{{"city", "宁波市"}}}}},
            QVariantMap{{"State", "北京"}, {"Cities", QVariantList{QVariantMap{{"city", "北京"}}}}},
            QVariantMap{{"State", "台湾省"}}};
        auto nav = std::make_shared<ui::NavigationController>(picker);
        nav->setNavigationBarHidden(true);
        host->presentViewController(nav, false);
        advance(1);
        return std::pair{picker, nav};
    };

    auto [picker, nav] = present();
    savePicture("dress-plan-picker-provinces.png");
    picker->didSelectRowAtIndexPath(*picker->tableView.lock(), {0, 0});
    advance(1);
    auto cities = std::dynamic_pointer_cast<QOVASelectCityViewController>(nav->topViewController());
    ASSERT_TRUE(cities);
    // The city list is given the chosen province's name.
    EXPECT_EQ(cities->region, "浙江省");
    savePicture("dress-plan-picker-cities.png");
    cities->backView();
    advance(1);
    EXPECT_EQ(nav->topViewController(), picker);
    picker->didSelectRowAtIndexPath(*picker->tableView.lock(), {0, 0});
    advance(1);
    cities = std::dynamic_pointer_cast<QOVASelectCityViewController>(nav->topViewController());
    cities->didSelectRowAtIndexPath(*cities->tableView.lock(), {0, 1});
    // Read before the clock moves, so the report is made before the dismissal finishes; province
    // and city are joined by one space.
    EXPECT_EQ(recorder->reported, QStringList{"浙江省 宁波市"}) << "reported before the dismissal";
    advance(1);
    EXPECT_FALSE(host->presentedViewController());

    // The same name twice; a province without cities; closing reports nothing.
    auto [again, nav2] = present();
    again->didSelectRowAtIndexPath(*again->tableView.lock(), {0, 1});
    advance(1);
    auto beijing = std::dynamic_pointer_cast<QOVASelectCityViewController>(nav2->topViewController());
    beijing->didSelectRowAtIndexPath(*beijing->tableView.lock(), {0, 0});
    // A city named like its province is still reported as both names.
    EXPECT_EQ(recorder->reported.last(), "北京 北京");
    advance(1);
    auto [third, nav3] = present();
    third->didSelectRowAtIndexPath(*third->tableView.lock(), {0, 2});
    advance(1);
    auto none = std::dynamic_pointer_cast<QOVASelectCityViewController>(nav3->topViewController());
    // A province with no city list gives an empty table instead of failing.
    EXPECT_EQ(none->tableView.lock()->numberOfRowsInSection(0), 0);
    none->backView();
    advance(1);
    third->closeView();
    advance(1);
    // Going back and closing the picker adds no third report.
    EXPECT_EQ(recorder->reported.size(), 2);
    EXPECT_FALSE(host->presentedViewController());
}

TEST_F(DressPlanningViewsTest, PickerReadsTheBundledProvinces)
{
    auto picker = std::make_shared<QOVASelectRegionController>();
    // Touching view() loads the screen, which fills regionArray from bundled data when nothing was
    // set.
    picker->view();
    ASSERT_GE(picker->regionArray.size(), 30);
    const QVariantMap first = picker->regionArray.first().toMap();
    EXPECT_FALSE(first.value("State").toString().isEmpty());
    EXPECT_FALSE(first.value("Cities").toList().first().toMap().value("city").toString().isEmpty());
}

} // namespace
