/*
 * Exercises a set of small widgets: a count badge, a dashed line, empty-list and tip views, search
 * bars, a date flag, a subtitle button and a colour wheel. Each test builds the widget directly
 * and drives it through setters, simulated taps or drags and the fixture clock's advance(). It
 * then checks frames, texts, alphas and the callbacks it recorded. Some tests change process-wide
 * state: the screen directory, the app hooks, the global platform service info and the device
 * info. The fixture saves that state when it is built and puts it back in TearDown.
 */
#include "ui/QOVAColorRotatyWheelControl.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/ScreenDirectory.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAGlobalInstance.h"
#include "core/StartupContentData.h"
#include "platform/device/device_info.h"
#include "platform/views/label.h"
#include "platform/views/painting.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/view_controller.h"
#include "tests/support/main_loop_test.h"

#include <QImage>
#include "tests/ui/picture_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

class SmallWidgetsTest : public testsupport::MainLoopTest {
protected:
    // Runs the base teardown first, then resets the directory and hooks and restores the service
    // info and device info saved by the members below, so a test's changes do not reach the next
    // test.
    void TearDown() override
    {
        MainLoopTest::TearDown();
        screens::resetDirectory();
        QOVADotNetAPIManager::setAppHooks({});
        QOVAGlobalInstance::sharedInstance()->platformServiceInfo = savedServiceInfo;
        device::setInfo(savedInfo);
    }
    // A phone-sized 375 x 667 root: widgets that are tapped are added here so the touch simulator
    // can hit-test down from it.
    std::shared_ptr<ui::View> root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 667}});
    // Saved when the fixture is constructed, before the test body assigns its own info to the
    // global instance.
    std::shared_ptr<PlatformServiceInfo> savedServiceInfo = QOVAGlobalInstance::sharedInstance()->platformServiceInfo;
    // Saved for the same reason and written back with device::setInfo in TearDown.
    device::Info savedInfo = device::info();
    uitest::ScriptedPictures pictures;
};

// Counts of zero or below hide the badge, one to nine show the digit, and ten or more show the
// letter N. notifyCount still returns the raw value, so 250 reads back as 250.
TEST_F(SmallWidgetsTest, CountBadgeLooks)
{
    QOVANotifyCountView badge;
    // The badge has its 16 x 16 size before any count is set.
    EXPECT_EQ(badge.size(), (ui::Size{16, 16}));
    struct Case {
        int count;
        bool hidden;
        QString text;
    } cases[] = {{0, true, "0"}, {-1, true, "-1"}, {1, false, "1"}, {9, false, "9"}, {10, false, "N"}, {250, false, "N"}};
    for (const Case& c : cases) {
        badge.setNotifyCount(c.count);
        EXPECT_EQ(badge.isHidden(), c.hidden) << c.count;
        // Hidden cases carry text that is never checked, since a hidden badge's label is not
        // asserted.
        if (!c.hidden)
            EXPECT_EQ(badge.countLabel->text(), c.text) << c.count;
        EXPECT_EQ(badge.notifyCount(), c.count);
    }
}

// dashes() lists start/end pairs along the line's long side. With length 10, dash 3, gap 2 and
// start type 1, the dashes are 0–3 and 5–8, and the next dash would start at 10, the end. Start
// type 0 opens with the gap instead, giving 2–5 and 7–10. Type 1 measures along the height, and
// type 3 yields no dashes.
TEST_F(SmallWidgetsTest, DashedLineSegments)
{
    using Dashes = QList<QPair<double, double>>;
    struct Case {
        int type;
        double width, height, dash, gap;
        int startType;
        Dashes dashes;
    } cases[] = {
        {2, 10, 1, 3, 2, 1, {{0, 3}, {5, 8}}},
        {2, 10, 1, 3, 2, 0, {{2, 5}, {7, 10}}},
        {1, 1, 10, 3, 2, 1, {{0, 3}, {5, 8}}},
        {2, 10, 1, 4, 1, 1, {{0, 4}, {5, 9}}},
        {3, 10, 1, 3, 2, 1, {}},
        // Neither dash nor gap advances the line: nothing, instead of no end.
        {2, 10, 1, 0, 0, 1, {}},
        {2, 10, 1, -1, -2, 0, {}},
        {2, 10, 1, 0, 2, 1, {}},
    };
    for (const Case& c : cases) {
        // Only the size's long side matters to the positions: the 1 x 10 vertical case gives the
        // same pairs as the 10 x 1 horizontal one.
        DaShesLine line({{0, 0}, {c.width, c.height}}, c.type);
        line.setDensity(c.dash);
        line.setBlank(c.gap);
        line.setStartType(c.startType);
        EXPECT_EQ(line.dashes(), c.dashes) << c.type << " " << c.dash << "/" << c.gap;
        ui::renderImage(line, 1); // draws without looping
    }

    // A fresh line has density 1 and blank 1.
    DaShesLine fresh({{0, 0}, {10, 1}}, 2);
    EXPECT_EQ(fresh.density(), 1);
    EXPECT_EQ(fresh.blank(), 1);
    fresh.setDensity(4);
    // Raising the density to 4 pulls the blank up to 4 as well.
    EXPECT_EQ(fresh.blank(), 4);
    fresh.setDensity(2);
    // Lowering the density afterwards leaves the blank at its raised value.
    EXPECT_EQ(fresh.blank(), 4);
}

// The default picture frame is 177 x 113 at y 40, and the hint sits 10 below it.
TEST_F(SmallWidgetsTest, EmptyListRow)
{
    NoneMyDressImpressListCell cell(ui::TableViewCellStyle::Default, "none");
    EXPECT_EQ(cell.tutorialView->frame(), (ui::Rect{{104.5, 40}, {177, 113}}));
    EXPECT_EQ(cell.newTextView->text(), "记录搭配日记时，选择同步发起投票，即可让社区MM给你建议哦~");
    EXPECT_EQ(cell.newTextView->numberOfLines(), 2);
    // An empty display text is ignored, so the default hint survives.
    cell.setDisplayText(QString());
    EXPECT_FALSE(cell.newTextView->text().isEmpty());

    cell.setNoneDisplayText("还没有搭配", 3);
    EXPECT_EQ(cell.newTextView->text(), "还没有搭配");
    EXPECT_EQ(cell.tutorialView->frame(), (ui::Rect{{104.5, 40}, {177, 113}}));
    // 10 below the picture's bottom: 40 + 113 + 10 = 163.
    EXPECT_EQ(cell.newTextView->top(), 163);

    struct Case {
        int type;
        ui::Rect frame;
    } cases[] = {{1, {{112.5, 50}, {149, 123}}}, {2, {{122.5, 50}, {130, 127}}}, {4, {{110.5, 50}, {155, 130}}}};
    for (const Case& c : cases) {
        cell.setNoneDisplayText("空", c.type);
        EXPECT_EQ(cell.tutorialView->frame(), c.frame) << c.type;
        // The same 10-point gap holds for each type's frame; for type 1 that is 50 + 123 + 10 =
        // 183.
        EXPECT_EQ(cell.newTextView->top(), c.frame.maxY() + 10);
    }
    // An empty image keeps the y of 50 that the last case left.
    cell.setTutorialView({});
    EXPECT_EQ(cell.tutorialView->frame().origin.y, 50);
    // A real image returns the picture to the default frame at y 40.
    cell.setTutorialView(ui::Image::fromColor(ui::Color::red(), {4, 4}));
    EXPECT_EQ(cell.tutorialView->frame(), (ui::Rect{{104.5, 40}, {177, 113}}));
}

// corners(type, rect) gives the three points of the triangle to fill. Type 1 points left and type
// 4 points right, with the apex at the middle of that side. Types 2 and 3 are right-angled halves
// cut along a diagonal.
TEST_F(SmallWidgetsTest, TriangleCorners)
{
    const ui::Rect r{{0, 0}, {10, 20}};
    using P = QList<ui::Point>;
    EXPECT_EQ(TriangleView::corners(1, r), (P{{0, 10}, {10, 20}, {10, 0}}));
    EXPECT_EQ(TriangleView::corners(2, r), (P{{0, 0}, {10, 0}, {0, 20}}));
    EXPECT_EQ(TriangleView::corners(3, r), (P{{0, 0}, {10, 20}, {0, 20}}));
    EXPECT_EQ(TriangleView::corners(4, r), (P{{0, 0}, {0, 20}, {10, 10}}));
    // An unlisted type such as 9 falls back to the bottom-right half.
    EXPECT_EQ(TriangleView::corners(9, r), (P{{10, 0}, {10, 20}, {0, 20}}));

    TriangleView triangle(r);
    triangle.setType(4);
    triangle.setTriangleColor(ui::Color::red());
    const QImage drawn = ui::renderImage(triangle, 1).qimage();
    // For type 4, the triangle (0,0), (0,20), (10,10) spans y 2 to 18 at x 2, so (2,10) is filled.
    // At x 8 it spans only y 8 to 12, so (8,2) stays clear.
    EXPECT_EQ(drawn.pixelColor(2, 10).red(), 255); // inside, near the left edge's middle
    EXPECT_EQ(drawn.pixelColor(8, 2).alpha(), 0);  // outside, top right
}

TEST_F(SmallWidgetsTest, LoginTipOpensTheLogIn)
{
    int presented = 0;
    // The hook counts presentations; TearDown clears it again.
    QOVADotNetAPIManager::setAppHooks({[&] { ++presented; }});
    auto tip = LoginTipView::viewWithTipMessage("你还没有登录，登录后喜欢的搭配才能永久保存哦~ ");
    EXPECT_EQ(tip->frame(), (ui::Rect{{0, 0}, {375, 60}}));
    EXPECT_EQ(tip->promptLabel->numberOfLines(), 2);
    EXPECT_EQ(tip->promptLabel->text(), "你还没有登录，登录后喜欢的搭配才能永久保存哦~ ");
    root->addSubview(tip);
    // Taps (310, 33), written as offsets that land inside the tip's button; a single tap must call
    // the hook exactly once.
    ui::TouchSimulator(root).tap({5 + 375 - 100 + 30, 10 + 8 + 15});
    EXPECT_EQ(presented, 1);
    tip->setTipMessage("另一条");
    EXPECT_EQ(tip->tipMessage(), "另一条");
}

// The strip's size follows the picture's aspect ratio from the service info. The global info is
// swapped for this test and restored in TearDown.
TEST_F(SmallWidgetsTest, ServiceTipByType)
{
    auto info = std::make_shared<PlatformServiceInfo>();
    info->promiseImageUrl = "http://127.0.0.1:8080/img/promise.png";
    info->promiseImageWidth = 640;
    info->promiseImageHeight = 64;
    info->futurePromiseImage = ui::Image::fromColor(ui::Color::blue(), {300, 60});
    info->futurePromiseImageUrl = "http://127.0.0.1:8080/img/future.png";
    QOVAGlobalInstance::sharedInstance()->platformServiceInfo = info;

    ServiceTipView inset(0, false);
    // Type 0 insets 10 on each side: 375 − 20 = 355 wide. The 640 x 64 picture's 10:1 ratio then
    // gives 355 / 10 = 35.5 high.
    EXPECT_EQ(inset.frame(), (ui::Rect{{10, 10}, {355, 35.5}}));
    EXPECT_EQ(inset.pictureView->layer().borderWidth(), 0.5);
    ServiceTipView wider(1, false);
    // Type 1 insets 15 on each side: 345 wide and 345 / 10 = 34.5 high.
    EXPECT_EQ(wider.frame(), (ui::Rect{{15, 10}, {345, 34.5}}));
    ServiceTipView full(2, true); // the future promise's own picture
    // The 300 x 60 picture at the full 375 width is 375 × 60 / 300 = 75 high.
    EXPECT_EQ(full.frame(), (ui::Rect{{0, 0}, {375, 75}}));
    EXPECT_EQ(full.pictureView->image(), info->futurePromiseImage);
    ASSERT_EQ(full.pictureView->subviews().size(), 2u);
    // The second subview is a 0.5-point line along the bottom, at 75 − 0.5 = 74.5.
    EXPECT_EQ(full.pictureView->subviews()[1]->frame(), (ui::Rect{{0, 74.5}, {375, 0.5}}));

    ServiceTipView none(3, false);
    EXPECT_TRUE(none.subviews().empty());
    info->promiseImageWidth = 0; // no known width: an empty strip
    ServiceTipView unknown(0, false);
    // A width of 0 gives no ratio, so the strip's height is 0.
    EXPECT_EQ(unknown.height(), 0);
    info->promiseImageUrl.clear();
    // Without an address, nothing is built and the frame stays zero.
    ServiceTipView noAddress(0, false);
    EXPECT_TRUE(noAddress.subviews().empty());
    EXPECT_EQ(noAddress.frame(), ui::Rect{});
}

// The label sits at 13, 15 and its text gets five leading spaces. The background box is the
// label's height plus 29, and the view is the box's height plus 12.
TEST_F(SmallWidgetsTest, KeyPointSizesItself)
{
    KeyPointView view({{0, 0}, {375, 0}});
    view.layoutViewWithKeyPoint("高腰阔腿裤拉长腿部线条，上身选短款针织衫，比例更好。");
    auto label = view.keyPointLabel.lock();
    ASSERT_TRUE(label);
    // The parts are held as weak pointers, so lock() shows whether each was made. Plain text makes
    // no link label.
    EXPECT_FALSE(view.keyPointLinkLabel.lock());
    EXPECT_EQ(label->text(), "     高腰阔腿裤拉长腿部线条，上身选短款针织衫，比例更好。");
    EXPECT_DOUBLE_EQ(label->left(), 13);
    EXPECT_DOUBLE_EQ(label->top(), 15);
    auto box = view.labelBkg.lock();
    EXPECT_EQ(box->height(), label->height() + 29);
    EXPECT_EQ(view.height(), box->height() + 12);
    EXPECT_GT(label->height(), 0);
}

// The directory entries are filled with factories that record which search opened and whether the
// keyboard was asked for. Pushes are recorded without showing anything.
TEST_F(SmallWidgetsTest, SearchBarsOpenTheirSearch)
{
    std::vector<std::pair<QString, bool>> opened;
    std::vector<screens::Screen> pushed;
    auto& d = screens::directory();
    d.outfitFeeds.howToDressSearch.fill([&](bool keyboard) {
        opened.push_back({"howToDress", keyboard});
        return std::make_shared<ui::ViewController>();
    });
    d.goods.searchTag.fill([&](bool keyboard) {
        opened.push_back({"searchTag", keyboard});
        return std::make_shared<ui::ViewController>();
    });
    d.appShell.pushViewController.fill([&](const screens::Screen& s) { pushed.push_back(s); });

    auto goods = SearchBarView::getSearchGoodsView();
    EXPECT_EQ(goods->frame(), (ui::Rect{{0, 0}, {375, 50}}));
    EXPECT_EQ(goods->hintLabel->text(), "搜索你要找的单品");
    EXPECT_EQ(goods->layer().shadowOpacity(), 0.3);
    root->addSubview(goods);
    // The tap lands on the goods bar. advance(1) lets a delayed open run before the records are
    // read.
    ui::TouchSimulator(root).tap({300, 25});
    advance(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::pair<QString, bool>{"searchTag", true}));
    ASSERT_EQ(pushed.size(), 1u);
    // The goods search keeps the bottom bar; the outfit search below hides it.
    EXPECT_FALSE(pushed[0]->hidesBottomBarWhenPushed);

    auto outfits = SearchBarView::getStandardOne();
    EXPECT_EQ(outfits->hintLabel->text(), "搜索你要找的搭配");
    outfits->meTaped();
    EXPECT_EQ(opened.back(), (std::pair<QString, bool>{"howToDress", true}));
    EXPECT_TRUE(pushed.back()->hidesBottomBarWhenPushed);

    // Type 5 matches neither search, so the count stays at the two made above.
    SearchBarView other({{0, 0}, {375, 50}}, 5);
    other.meTaped();
    EXPECT_EQ(opened.size(), 2u);
}

// The day is padded to two characters with a space, so 7 reads " 7日" and 21 reads "21日". An
// out-of-range month rejects the whole setDateWithYear call, year included. Out-of-range single
// setters are ignored too.
TEST_F(SmallWidgetsTest, DateFlagAndSubtitleButton)
{
    auto flagView = std::make_shared<QOVADateFlag>(ui::Rect{{0, 0}, {375, 30}});
    root->addSubview(flagView);
    QOVADateFlag& flag = *flagView;
    flag.setDateWithYear(2026, 3, 7);
    EXPECT_EQ(flag.monthLabel->text(), "03月");
    EXPECT_EQ(flag.dayLabel->text(), " 7日");
    EXPECT_EQ(flag.viewWithTag(QOVADateFlag::kDayTag), flag.dayLabel);
    flag.setDateWithYear(2027, 13, 9); // ignored whole
    flag.setDay(32);
    flag.setMonth(-1);
    EXPECT_EQ(flag.year(), 2026);
    EXPECT_EQ(flag.monthLabel->text(), "03月");
    EXPECT_EQ(flag.dayLabel->text(), " 7日");
    flag.setDay(21);
    EXPECT_EQ(flag.dayLabel->text(), "21日");

    auto button = std::make_shared<QOVASubtitleButton>(ui::Rect{{0, 0}, {100, 80}});
    button->setSubtitle("连衣裙");
    // The mask is 20 high along the bottom: 80 − 20 = 60. After the resize it is at 100 − 20 = 80.
    EXPECT_EQ(button->maskTitleView->frame(), (ui::Rect{{0, 60}, {100, 20}}));
    button->setFrame({{0, 0}, {120, 100}});
    EXPECT_EQ(button->maskTitleView->frame(), (ui::Rect{{0, 80}, {120, 20}}));
    EXPECT_EQ(button->titleLabel->frame(), (ui::Rect{{0, 0}, {120, 20}}));
    // The highlight view is made only at the first highlight and then kept; unhighlighting only
    // sets its alpha to 0.
    EXPECT_FALSE(button->highlightView);
    button->setHighlighted(true);
    ASSERT_TRUE(button->highlightView);
    EXPECT_EQ(button->highlightView->alpha(), 0.4);
    button->setHighlighted(false);
    EXPECT_EQ(button->highlightView->alpha(), 0);
}

// Records every value the wheel reports, in order.
class WheelRecorder : public QOVAColorRotatyProtocal {
public:
    void wheelDidChangeValue(int value) override { values.push_back(value); }
    std::vector<int> values;
};

TEST_F(SmallWidgetsTest, ColourWheelTapsAndDrags)
{
    auto recorder = std::make_shared<WheelRecorder>();
    // Ten sectors, so each spans 2π / 10 = π / 5.
    auto wheel = std::make_shared<QOVAColorRotatyWheelControl>(ui::Rect{{0, 0}, {200, 200}}, recorder, 10);
    root->addSubview(wheel);
    // Adding the wheel reports the starting value 0 once.
    EXPECT_EQ(recorder->values, std::vector<int>{0});
    ui::TouchSimulator fingers(root);

    fingers.tap({100 + 30, 100}); // too near the centre: not tracked
    advance(2);
    // The near-centre tap reports nothing, leaves the wheel unrotated and keeps the red frame in
    // place.
    EXPECT_EQ(recorder->values.size(), 1u);
    EXPECT_TRUE(wheel->rotatyWheelView->transform().isIdentity());
    EXPECT_EQ(wheel->redFrame->superview(), wheel);

    // Starting at 8 makes the wrap visible: a tap 3 sectors round gives 8 + 3 = 11, which wraps to
    // 1.
    wheel->currentValue = 8;
    const double angle = 3 * std::numbers::pi / 5; // 3 sectors right of the bottom
    fingers.tap({100 + 75 * std::sin(angle), 100 + 75 * std::cos(angle)});
    EXPECT_FALSE(wheel->redFrame->superview());
    // After 0.6 s the turn has ended and the value is reported. The red frame stays away until 0.5
    // s more have passed.
    advance(0.6);
    EXPECT_EQ(wheel->currentValue, 1);
    EXPECT_EQ(recorder->values.back(), 1);
    EXPECT_NEAR(wheel->rotatyWheelView->transform().angle(), angle, 1e-9);
    EXPECT_FALSE(wheel->redFrame->superview());
    advance(0.5);
    EXPECT_EQ(wheel->redFrame->superview(), wheel);

    // getValue wraps indexes into 0–9: −1 becomes 9 and 10 becomes 0.
    EXPECT_EQ(QOVAColorRotatyWheelControl::getValue(-1), 9);
    EXPECT_EQ(QOVAColorRotatyWheelControl::getValue(10), 0);
    EXPECT_EQ(QOVAColorRotatyWheelControl::getValue(4), 4);
}

TEST_F(SmallWidgetsTest, ColourWheelDragSettlesOnASector)
{
    auto recorder = std::make_shared<WheelRecorder>();
    auto wheel = std::make_shared<QOVAColorRotatyWheelControl>(ui::Rect{{0, 0}, {200, 200}}, recorder, 10);
    root->addSubview(wheel);
    ui::TouchSimulator fingers(root);
    // A quarter turn clockwise along the ring, from the right to the bottom.
    fingers.press(1, {175, 100});
    // Ten moves of π / 20 each carry the finger along the radius-75 ring through π / 2.
    for (int i = 1; i <= 10; ++i) {
        const double a = i * std::numbers::pi / 20;
        fingers.move(1, {100 + 75 * std::cos(a), 100 + 75 * std::sin(a)});
    }
    fingers.release(1, {100, 175});
    advance(0.6);
    const int value = wheel->currentValue;
    EXPECT_GE(value, 1);
    EXPECT_LE(value, 3);
    // Wherever the drag ends, the wheel settles exactly on a whole sector: value × π / 5.
    EXPECT_NEAR(wheel->rotatyWheelView->transform().angle(), value * std::numbers::pi / 5, 1e-9);
    EXPECT_EQ(recorder->values.back(), value);
}

} // namespace
