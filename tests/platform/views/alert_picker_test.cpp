/*
 * Tests the alert view, action sheet, picker wheels, date picker, toolbar, segmented control and
 * switch on a 320×480 key window, tapping and dragging through a touch simulator and moving the
 * main loop's clock with advance() so that animations finish. Chooser and Clock act as delegates
 * and data source and record each call they get; the tests compare those records, so the order of
 * entries matters. The fixture builds the window before the simulator, because the simulator is
 * created with the window.
 */
#include "platform/views/alert_view.h"
#include "platform/views/button.h"
#include "platform/views/picker_view.h"
#include "platform/views/scroll_view.h"
#include "platform/views/segmented_control.h"
#include "platform/views/switch.h"
#include "platform/views/text_field.h"
#include "platform/views/toolbar.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/window.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using ui::ActionSheet;
using ui::AlertView;
using ui::Rect;

using Log = std::vector<std::string>;

// The app delegate answers both alerts and sheets.
class Chooser : public ui::AlertViewDelegate, public ui::ActionSheetDelegate {
public:
    bool implements(ui::AlertViewDelegate::Op) const override { return true; }
    // Only the click is declared for sheets, so the log records nothing else from a sheet.
    bool implements(ui::ActionSheetDelegate::Op op) const override
    {
        return op == ui::ActionSheetDelegate::Op::ClickedButtonAtIndex;
    }
    void clickedButtonAtIndex(AlertView& alert, int index) override
    {
        // The entry holds both the index and its title, for example "alert clicked 1 去更新", so a
        // test can check that indices map to the right buttons.
        log.push_back("alert clicked " + std::to_string(index) + " " + alert.buttonTitleAtIndex(index).toStdString());
    }
    void willDismissWithButtonIndex(AlertView&, int index) override { log.push_back("alert will " + std::to_string(index)); }
    void didDismissWithButtonIndex(AlertView&, int index) override { log.push_back("alert did " + std::to_string(index)); }
    void clickedButtonAtIndex(ActionSheet& sheet, int index) override
    {
        log.push_back("sheet clicked " + sheet.buttonTitleAtIndex(index).toStdString());
    }
    // Alerts and sheets share this log; tests clear it between parts and compare whole sequences.
    Log log;
};

class AlertPickerTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // The size matches the screen, and the tap coordinates used in the tests are in this
        // space.
        window = std::make_shared<ui::Window>(Rect{{0, 0}, {320, 480}});
        window->makeKeyAndVisible();
        fingers = std::make_unique<ui::TouchSimulator>(window);
    }
    void TearDown() override
    {
        // Resigns any first responder, such as an input alert's text field, before the base
        // fixture tears down.
        window->endEditing(true);
        MainLoopTest::TearDown();
    }

    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::TouchSimulator> fingers;
    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
};

TEST_F(AlertPickerTest, AnAlertTellsWhichButtonWasTappedAndGoes)
{
    auto alert = std::make_shared<AlertView>(QStringLiteral("版本更新至2.0"), QStringLiteral("修复问题"), chooser,
                                             QStringLiteral("继续使用"), QStringList{QStringLiteral("去更新")});
    // The cancel title is given, so cancel takes index 0 and the other buttons start at 1.
    alert->setTag(100);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(AlertView::visibleAlert(), alert);
    EXPECT_EQ(alert->superview(), window);
    // Side by side, by index.
    EXPECT_LT(alert->buttonAtIndex(0)->convertPointTo({0, 0}, nullptr).x,
              alert->buttonAtIndex(1)->convertPointTo({0, 0}, nullptr).x);
    // Moves the clock so the alert has finished appearing before it is tapped.
    advance(0.2);

    // The click and will-dismiss reports come at once; did-dismiss comes only after the fade,
    // during which a second tap gets no answer.
    fingers->tap(*alert->buttonAtIndex(1));
    EXPECT_EQ(chooser->log, (Log{"alert clicked 1 去更新", "alert will 1"}));
    EXPECT_TRUE(alert->isVisible()) << "fading out";
    fingers->tap(*alert->buttonAtIndex(0));
    EXPECT_EQ(chooser->log.size(), 2u) << "no second answer while it goes";
    advance(0.2);
    EXPECT_EQ(chooser->log.back(), "alert did 1");
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_EQ(AlertView::visibleAlert(), nullptr);

    // Three buttons stack with the cancel button last; an input alert has a
    // field that takes the keyboard.
    auto reset = std::make_shared<AlertView>(QString(), QStringLiteral("输入邮箱"), chooser, QStringLiteral("取消"),
                                             QStringList{QStringLiteral("重置"), QStringLiteral("帮助")});
    reset->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    reset->textFieldAtIndex(0)->setPlaceholder(QStringLiteral("邮箱"));
    reset->show();
    EXPECT_TRUE(reset->textFieldAtIndex(0)->isFirstResponder());
    // With three buttons they stack, and the cancel button (index 0) lies below index 2, so its y
    // is larger.
    const double cancelY = reset->buttonAtIndex(0)->convertPointTo({0, 0}, nullptr).y;
    EXPECT_GT(cancelY, reset->buttonAtIndex(2)->convertPointTo({0, 0}, nullptr).y);
    reset->textFieldAtIndex(0)->insertText(QStringLiteral("a@b.c"));
    chooser->log.clear();
    // A dismissal from code, unanimated, reports will and did at once but no click, keeps the
    // typed text and gives up the keyboard.
    reset->dismissWithClickedButtonIndex(1, false);
    EXPECT_EQ(chooser->log, (Log{"alert will 1", "alert did 1"})) << "from code: no click report";
    EXPECT_EQ(reset->textFieldAtIndex(0)->text(), QStringLiteral("a@b.c"));
    EXPECT_FALSE(reset->textFieldAtIndex(0)->isFirstResponder());
}

TEST_F(AlertPickerTest, AnActionSheetNumbersItsButtonsAndSlidesAway)
{
    // Built as the photo source sheet: no cancel button of its own, three
    // added, the third marked destructive.
    auto sheet = std::make_shared<ActionSheet>(QStringLiteral("请选择照片来源"), chooser);
    // Each added title returns its index in order of adding.
    EXPECT_EQ(sheet->addButtonWithTitle(QStringLiteral("拍照")), 0);
    EXPECT_EQ(sheet->addButtonWithTitle(QStringLiteral("从相册中选择")), 1);
    EXPECT_EQ(sheet->addButtonWithTitle(QStringLiteral("取消")), 2);
    sheet->setDestructiveButtonIndex(2);
    auto content = std::make_shared<ui::View>(Rect{{0, 0}, {320, 480}});
    window->addSubview(content);
    // The sheet is shown in the content view but is attached to the window.
    sheet->showInView(*content);
    EXPECT_EQ(sheet->superview(), window) << "over the whole window";
    EXPECT_EQ(ActionSheet::visibleSheet(), sheet);
    advance(0.3);
    // A point near the top of the window, above the sheet's buttons.
    fingers->tap({160, 40});
    EXPECT_TRUE(chooser->log.empty()) << "a tap on the dimmed part does nothing";
    fingers->tap(*sheet->buttonAtIndex(1));
    EXPECT_EQ(chooser->log, Log{"sheet clicked 从相册中选择"});
    advance(0.3);
    EXPECT_EQ(sheet->superview(), nullptr);

    // Made with every kind: destructive first, cancel last.
    ActionSheet full(QString(), {}, QStringLiteral("取消"), QStringLiteral("删除"), {QStringLiteral("编辑")});
    EXPECT_EQ(full.destructiveButtonIndex(), 0);
    EXPECT_EQ(full.buttonTitleAtIndex(1), QStringLiteral("编辑"));
    EXPECT_EQ(full.cancelButtonIndex(), 2);
    EXPECT_EQ(full.firstOtherButtonIndex(), 1);
}

// Hours and minutes.
class Clock : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 2; }
    // Component 0 holds 24 hours and component 1 holds 60 minutes; each title is the row number.
    int numberOfRowsInComponent(ui::PickerView&, int component) override { return component == 0 ? 24 : 60; }
    bool implements(Op op) const override { return op == Op::TitleForRow || op == Op::DidSelectRow; }
    QString titleForRow(ui::PickerView&, int row, int) override { return QString::number(row); }
    // Records (component, row), and only for choices the user makes.
    void didSelectRow(ui::PickerView&, int row, int component) override { picked.emplace_back(component, row); }
    std::vector<std::pair<int, int>> picked;
};

TEST_F(AlertPickerTest, WheelsComeToRestOnARowAndReportUserChoicesOnly)
{
    auto clock = std::make_shared<Clock>();
    auto picker = std::make_shared<ui::PickerView>(Rect{{0, 200}, {320, 216}});
    picker->setDataSource(clock);
    picker->setDelegate(clock);
    window->addSubview(picker);
    picker->layoutIfNeeded();
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 60);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);

    picker->selectRow(8, 0, false);
    picker->selectRow(30, 1, true);
    advance(0.5);
    EXPECT_EQ(picker->selectedRowInComponent(0), 8);
    EXPECT_EQ(picker->selectedRowInComponent(1), 30);
    // Rows set from code, animated or not, produce no report.
    EXPECT_TRUE(clock->picked.empty()) << "rows chosen from code are not reported";

    // A drag of about three rows up on the hours comes to rest on a row.
    fingers->dragBy({80, 308}, {0, -100});
    // Rows are 32 high, so a 100-point drag at x 80 (the hour wheel) moves about 3.1 rows from 8
    // and rests on 11, at offset 11*32 − 92 = 260, which centres row 11 in the 216-high wheel.
    advance(1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 11);
    EXPECT_EQ(picker->wheel(0)->contentOffset().y, 11 * 32 - (216 - 32) / 2.0);
    ASSERT_EQ(clock->picked.size(), 1u);
    EXPECT_EQ(clock->picked.back(), (std::pair<int, int>{0, 11}));

    // A tap on the row below the middle turns the wheel to it.
    fingers->tap({240, 308 + 32});
    advance(1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 31);
    EXPECT_EQ(clock->picked.back(), (std::pair<int, int>{1, 31}));
    // 99 is beyond the last row and is clamped to 59.
    picker->selectRow(99, 1, false);
    EXPECT_EQ(picker->selectedRowInComponent(1), 59) << "kept within the rows";
}

TEST_F(AlertPickerTest, TheDatePickerKeepsRealDatesWithinItsRange)
{
    auto picker = std::make_shared<ui::DatePicker>(Rect{{0, 200}, {320, 216}});
    window->addSubview(picker);
    const QDateTime start(QDate(2014, 1, 31), QTime(9, 30));
    picker->setMinimumDate(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    picker->setMaximumDate(QDateTime(QDate(2015, 6, 30), QTime(0, 0)));
    picker->setDate(start);
    picker->layoutIfNeeded();
    int changes = 0;
    picker->addAction(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++changes; });
    auto pickers = picker->pickerView();
    EXPECT_EQ(pickers->numberOfComponents(), 3);
    // Year rows count from the minimum year, so 2014 gives row 14; January gives 31 day rows.
    EXPECT_EQ(pickers->selectedRowInComponent(0), 14) << "2014 counted from 2000";
    EXPECT_EQ(pickers->numberOfRowsInComponent(2), 31);

    // Turning the month to February (a tap a row below the middle of the
    // month wheel): 31 January becomes 28 February.
    const ui::Point belowMiddle = pickers->convertPointTo({160, 108 + 32}, nullptr);
    fingers->tap(belowMiddle);
    advance(1);
    EXPECT_EQ(changes, 1);
    // February 2014 has 28 days, so day 31 is clamped to 28 (day row 27), and the time stays 9:30.
    EXPECT_EQ(picker->date().date(), QDate(2014, 2, 28));
    EXPECT_EQ(picker->date().time(), QTime(9, 30)) << "the time of day stays";
    EXPECT_EQ(pickers->numberOfRowsInComponent(2), 28);
    EXPECT_EQ(pickers->selectedRowInComponent(2), 27);

    // Beyond the maximum it comes back.
    picker->setDate(QDateTime(QDate(2015, 6, 10), QTime(9, 30)));
    // June 10 moves to July 10, beyond the 30 June maximum, so the date becomes the maximum, whose
    // month row is 5 (January is 0).
    fingers->tap(belowMiddle);
    advance(1);
    EXPECT_EQ(picker->date(), picker->maximumDate());
    EXPECT_EQ(pickers->selectedRowInComponent(1), 5);

    picker->setDatePickerMode(ui::DatePickerMode::Time);
    EXPECT_EQ(pickers->numberOfComponents(), 2);
    // The date is now the maximum, at 00:00, so the hour wheel shows row 0.
    EXPECT_EQ(pickers->selectedRowInComponent(0), 0);
}

TEST_F(AlertPickerTest, BarItemsSegmentsAndSwitches)
{
    // A toolbar with 取消 on the left and 确定 on the right.
    Log log;
    auto toolbar = std::make_shared<ui::Toolbar>(Rect{{0, 0}, {320, 44}});
    toolbar->setBarStyle(ui::BarStyle::Black);
    auto cancel = std::make_shared<ui::BarButtonItem>(QStringLiteral("取消"), ui::BarButtonItemStyle::Bordered,
                                                      [&](ui::BarButtonItem&) { log.push_back("cancel"); });
    auto flex = std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FlexibleSpace);
    auto ok = std::make_shared<ui::BarButtonItem>(QStringLiteral("确定"), ui::BarButtonItemStyle::Bordered,
                                                  [&](ui::BarButtonItem&) { log.push_back("ok"); });
    toolbar->setItems({cancel, flex, ok});
    window->addSubview(toolbar);
    toolbar->layoutIfNeeded();
    // Flexible space takes up room but gets no button.
    EXPECT_EQ(toolbar->buttonForItem(*flex), nullptr);
    EXPECT_EQ(toolbar->buttonForItem(*cancel)->frame().origin.x, 10);
    // Cancel starts 10 points in from the left and ok ends 10 in from the right of the 320-wide
    // bar.
    EXPECT_EQ(toolbar->buttonForItem(*ok)->frame().maxX(), 310);
    fingers->tap(*toolbar->buttonForItem(*ok));
    fingers->tap(*toolbar->buttonForItem(*cancel));
    EXPECT_EQ(log, (Log{"ok", "cancel"}));
    // A system Cancel item takes 取消 as its title.
    EXPECT_EQ(ui::BarButtonItem(ui::BarButtonSystemItem::Cancel).title, QStringLiteral("取消"));

    auto segments = std::make_shared<ui::SegmentedControl>(QStringList{"全部", "未使用", "已过期"});
    segments->setFrame({{10, 100}, {300, 29}});
    // The segments are 100 wide from x 10: 10–110, 110–210 and 210–310, and the third is disabled.
    segments->setEnabled(false, 2);
    window->addSubview(segments);
    int changes = 0;
    segments->addAction(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++changes; });
    EXPECT_EQ(segments->selectedSegmentIndex(), -1);
    // x 160 falls in segment 1, so the selection moves from none (−1) to 1.
    fingers->tap({160, 110});
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    fingers->tap({160, 110});
    fingers->tap({280, 110});
    EXPECT_EQ(changes, 1) << "the selected one again, or a disabled one, changes nothing";
    // A selection set from code sends no ValueChanged.
    segments->setSelectedSegmentIndex(0);
    EXPECT_EQ(changes, 1);
    segments->momentary = true;
    // In momentary mode a tap at x 60 (segment 0) reports a change and then clears the selection
    // back to −1.
    fingers->tap({60, 110});
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(segments->selectedSegmentIndex(), -1);

    auto toggle = std::make_shared<ui::Switch>(Rect{{200, 200}, {10, 10}});
    window->addSubview(toggle);
    // The 10×10 frame passed in is replaced by the switch's fixed size.
    EXPECT_EQ(toggle->frame().size, ui::Switch::kSize);
    int flips = 0;
    toggle->addAction(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++flips; });
    fingers->tap(*toggle);
    EXPECT_TRUE(toggle->isOn());
    // Turning the switch off from code, animated, sends no ValueChanged.
    toggle->setOn(false, true);
    EXPECT_EQ(flips, 1) << "from code: no event";
}

} // namespace
