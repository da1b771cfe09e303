/*
 * Builds the side panel that offers occasions for tomorrow's outfit and controls the daily dress
 * reminder. Once the view loads, the occasion list is fetched. Entry 0 becomes the round header
 * picture of section 0, and entries 1 onward become the rows of section 1, so every row is looked
 * up one index higher. A chosen occasion's id goes to the delegate. The reminder's flag, hour and
 * minute live in user defaults and are edited through a switch and a time panel parked in the
 * window below the screen. Leaving the screen reschedules the notification only when either was
 * touched.
 */
#include "outfits/detail/PlanningCategoryViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "app/QOVALocalNoticeManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsListData.h"
#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/delegate.h"
#include "platform/views/effects.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/scroll_view.h"
#include "platform/views/table_view_cell.h"
#include "platform/views/toolbar.h"
#include "platform/views/window.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAWaitingView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The accent colour: title, reminder label, switch in its off state, first row colour and the
// header ring.
const ui::Color kPurple = ui::Color::rgb255(163, 93, 253);
const ui::Color kSwitchOn = ui::Color::rgb255(253, 108, 108);
// The leading spaces keep the word clear of the knob. OFF is centred with the knob at the left,
// and ON is left-aligned with the knob at the right.
const QString kOff = QStringLiteral("      OFF");
const QString kOn = QStringLiteral(" ON");
// The toolbar's 44 points plus the picker's 216.
constexpr double kTimePanelHeight = 260;
// The footer is 30 tall over 60 of content. At offset 30 it shows the hint line at y 30, and at
// offset 0 it shows the purple line and the time row.
constexpr double kFooterShift = 30;

base::UserDefaults& store()
{
    return base::UserDefaults::standard();
}

std::shared_ptr<ui::Label> panelLabel(const ui::Rect& frame, const QString& text, const ui::Font& font,
                                 const ui::Color& colour, ui::TextAlignment alignment)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    l->setTextAlignment(alignment);
    return l;
}

// Zero-pads both parts, so hour 7 and minute 5 give "07 : 05".
QString timeText(int hour, int minute)
{
    return QStringLiteral("%1 : %2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

} // namespace

CircleView::CircleView(const ui::Rect& frame)
    : View(frame)
{
}

void CircleView::draw(QPainter& painter, const ui::Rect&)
{
    // From the top clockwise (y down) through the right and the bottom to
    // the left: three quarters, open at the upper left.
    const ui::Rect b = bounds();
    // Uses the width only, so the view is meant to be square. Taking 1 off keeps the 1-point pen
    // inside the bounds: a 155-point square gives a radius of 76.5.
    const double radius = b.size.width / 2 - 1;
    const QPointF centre(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2);
    QPainterPath arc;
    // Qt counts degrees counter-clockwise from three o'clock, so 90 is the top and the negative
    // sweep of 270 runs clockwise.
    arc.arcMoveTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 90);
    arc.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 90, -270);
    // Save and restore keep the pen, brush and antialiasing from leaking into later drawing with
    // the same painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kPurple.toQColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arc);
    painter.restore();
}

PlanningCategoryViewController::PlanningCategoryViewController()
{
    // Zero-padded labels where the row index equals the value, so picker rows can be read and set
    // directly as minutes and hours.
    for (int m = 0; m < 60; ++m)
        minutesArray << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    for (int h = 0; h < 24; ++h)
        hoursArray << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
}

PlanningCategoryViewController::~PlanningCategoryViewController()
{
    // The time panel lives in the window, not in the panel's view.
    if (auto panel = timePickerView.lock())
        panel->removeFromSuperview();
}

const std::vector<ui::Color>& PlanningCategoryViewController::colors()
{
    // Filled on first use. Rows cycle through these five colours by row index modulo 5.
    if (colors_.empty())
        colors_ = {kPurple, ui::Color::rgb255(181, 116, 229), ui::Color::rgb255(253, 108, 108),
                   ui::Color::rgb255(253, 124, 107), ui::Color::rgb255(254, 172, 58)};
    return colors_;
}

void PlanningCategoryViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    // The panel is kPanelWidth wide, but the time panel spans the full screen width W and sits at
    // screen height H.
    const double W = device::info().screenWidth, H = device::info().screenHeight;
    // The strong pointer is needed to register as table and picker delegate and source. The
    // closures take only weak copies, so they never keep the controller alive.
    auto self = std::static_pointer_cast<PlanningCategoryViewController>(shared_from_this());
    std::weak_ptr<PlanningCategoryViewController> weak = self;
    auto root = view();
    trackedViewName = QStringLiteral("明天穿什么选择分类页面");
    root->setClipsToBounds(true);
    root->setBackgroundColor(ui::Color::white(1, 0.85));

    auto spacer = std::make_shared<ui::View>(ui::Rect{{0, 0}, {kPanelWidth, 50}});
    spacer->setBackgroundColor(ui::Color::clear());
    root->addSubview(spacer);
    // The title sits at y 40, ten points into the spacer, with the table starting at its bottom, y
    // 65.
    auto title = panelLabel({{50, spacer->height() - 10}, {150, 25}}, QStringLiteral("明天要干嘛呢?"),
                       ui::Font::boldSystemFont(18), kPurple, ui::TextAlignment::Center);
    root->addSubview(title);

    // The table reaches down to 100 points above the screen bottom. For example, H 667 gives a
    // height of 667 − 65 − 100 = 502.
    auto table = std::make_shared<ui::TableView>(ui::Rect{{0, title->bottom()}, {kPanelWidth, H - title->bottom() - 100}},
                                                 ui::TableViewStyle::Plain);
    table->setDelegate(self);
    table->setDataSource(self);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setRowHeight(44);
    table->setBackgroundColor(ui::Color::clear());
    root->addSubview(table);
    tableView = table;

    // Centred on the table's bottom edge, 44 points above and below, fading from transparent to
    // white and back so rows do not end in a hard cut.
    auto fade = std::make_shared<ui::GradientView>(ui::Rect{{0, table->bottom() - 44}, {table->width(), 88}});
    fade->setColors({ui::Color::white(1, 0), ui::Color::white(1, 1), ui::Color::white(1, 0)});
    root->addSubview(fade);

    // The reminder box.
    auto box = std::make_shared<ui::View>(ui::Rect{{0, H - 70}, {kPanelWidth, 70}});
    box->setBackgroundColor(ui::Color::clear());
    root->addSubview(box);
    box->addSubview(panelLabel({{40, 3}, {80, 24}}, QStringLiteral("定时穿衣提醒"), ui::Font::boldSystemFont(13), kPurple,
                          ui::TextAlignment::Center));
    // This label doubles as the switch. Its state is where the knob sits, which isSwitchOn reads,
    // not the text.
    auto toggle = panelLabel({{140, 3}, {60, 24}}, kOff, ui::Font::boldSystemFont(13), ui::Color::white(),
                        ui::TextAlignment::Center);
    toggle->setBackgroundColor(kPurple);
    toggle->layer().setCornerRadius(12);
    toggle->setClipsToBounds(true);
    toggle->setUserInteractionEnabled(true);
    toggle->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock())
            s->timingDressRemindsAction();
    }));
    // In the 60-wide toggle the knob's centre is x 12 when off; mirroring gives 60 − 12 = 48 when
    // on.
    auto knob = std::make_shared<ui::View>(ui::Rect{{2, 2}, {20, 20}});
    knob->setBackgroundColor(ui::Color::white());
    knob->layer().setCornerRadius(10);
    knob->setTag(kKnobTag);
    toggle->addSubview(knob);
    box->addSubview(toggle);
    switchLabel = toggle;

    // Used only as a clipping window whose content offset flips between the time row and the hint.
    // Scrolling is disabled so the user cannot drag it.
    auto footer = std::make_shared<ui::ScrollView>(ui::Rect{{0, 40}, {kPanelWidth, 30}});
    footer->setScrollEnabled(false);
    footer->setShowsHorizontalScrollIndicator(false);
    footer->setShowsVerticalScrollIndicator(false);
    footer->setBackgroundColor(ui::Color::clear());
    footer->setClipsToBounds(true);
    footer->setContentSize({kPanelWidth, 60});
    auto line = std::make_shared<ui::View>(ui::Rect{{0, 0}, {kPanelWidth, 1}});
    line->setBackgroundColor(kPurple);
    footer->addSubview(line);
    auto timeRow = std::make_shared<ui::View>(ui::Rect{{0, 1}, {kPanelWidth, 29}});
    timeRow->setBackgroundColor(ui::Color::clear());
    timeRow->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock())
            s->selectTimeData();
    }));
    auto every = panelLabel({{10, 4}, {80, 20}}, QStringLiteral("每天"), ui::Font::systemFont(12), ui::Color::black(),
                       ui::TextAlignment::Center);
    timeRow->addSubview(every);
    auto time = panelLabel({{every->right() + 40, 4}, {60, 20}}, QString(), ui::Font::systemFont(12), ui::Color::black(),
                      ui::TextAlignment::Right);
    timeRow->addSubview(time);
    timeLabel = time;
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{time->right() + 10, 10}, {10, 8}});
    arrow->setImage(CommonUtils::tintImage(CommonUtils::imageFromFile(QStringLiteral("doubleWhiteArrow@2x.png")), kPurple));
    timeRow->addSubview(arrow);
    footer->addSubview(timeRow);
    auto hint = panelLabel({{0, 30}, {kPanelWidth, 15}}, QStringLiteral("开启后将根据明天天气定时提醒您明天该穿什么"),
                      ui::Font::systemFont(10), ui::Color::black(), ui::TextAlignment::Center);
    hint->setNumberOfLines(1);
    footer->addSubview(hint);
    // Starts in the off layout, showing the hint.
    footer->setContentOffset({0, kFooterShift});
    box->addSubview(footer);
    footerScrollerView = footer;

    // With the stored flag on, the footer shows the time row and the switch is set to ON. The knob
    // is moved at once, without animation.
    if (store().boolForKey(QOVALocalNoticeManager::kDressPlanIsOpenKey)) {
        footer->setContentOffset({0, 0});
        showSwitch(true);
        knob->setCenter({toggle->width() - knob->center().x, knob->center().y});
    }

    // The time panel waits below the window's bottom edge.
    auto panel = std::make_shared<ui::View>(ui::Rect{{0, H}, {W, kTimePanelHeight}});
    // Two wheels sit under the 44-point toolbar: hours in component 0 and minutes in component 1.
    auto picker = std::make_shared<ui::PickerView>(ui::Rect{{0, 44}, {W, 216}});
    picker->setDelegate(self);
    picker->setDataSource(self);
    picker->setBackgroundColor(ui::Color::white());
    panel->addSubview(picker);
    timePicker = picker;
    auto toolbar = std::make_shared<ui::Toolbar>(ui::Rect{{0, 0}, {W, 44}});
    // Default style on system versions above 6.9, black below.
    toolbar->setBarStyle(device::info().systemVersionNumber() > 6.9 ? ui::BarStyle::Default : ui::BarStyle::Black);
    toolbar->setItems({
        std::make_shared<ui::BarButtonItem>(QStringLiteral("取消"), ui::BarButtonItemStyle::Bordered,
                                            [weak](ui::BarButtonItem&) {
                                                if (auto s = weak.lock())
                                                    s->timeCancelPressed();
                                            }),
        std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FlexibleSpace),
        std::make_shared<ui::BarButtonItem>(QStringLiteral("确定"), ui::BarButtonItemStyle::Bordered,
                                            [weak](ui::BarButtonItem&) {
                                                if (auto s = weak.lock())
                                                    s->timeSurePressed();
                                            }),
    });
    panel->addSubview(toolbar);
    // The panel goes on the key window so it can span the whole screen width and slide over
    // everything. Only when there is no key window does it go into the root view.
    if (auto window = ui::Window::keyWindow())
        window->addSubview(panel);
    else
        root->addSubview(panel);
    timePickerView = panel;
    // Shown as stored (an absent time shows as 00 : 00 until one is drawn).
    setDisplayTimeValueWithHour(int(store().integerForKey(QOVALocalNoticeManager::kDressPlanHourKey)),
                                int(store().integerForKey(QOVALocalNoticeManager::kDressPlanMinuteKey)));

    // The waiting view is raised 40 points. The list is fetched only while none is held, so
    // reloading the view keeps a list already fetched.
    auto waiting = waitingView();
    waiting->setTop(waiting->top() - 40);
    if (categoryArray.isEmpty())
        getCategoryList();
}

void PlanningCategoryViewController::viewWillDisappear(bool animated)
{
    QOVAViewController::viewWillDisappear(animated);
    // Reschedules only when the switch or the time panel was used since the last time. Clearing
    // the flag stops a later disappearance from rescheduling again.
    if (shouldUpdateDressPlanSchedule) {
        QOVALocalNoticeManager::scheduleDressPlanNotificationWithToday(false);
        shouldUpdateDressPlanSchedule = false;
    }
}

void PlanningCategoryViewController::didReceiveMemoryWarning()
{
    QOVAViewController::didReceiveMemoryWarning();
    // The panel hangs on the window, not on this view, so it is taken off by hand once the view
    // itself is unloaded.
    if (!isViewLoaded() && !timePickerView.expired()) {
        if (auto panel = timePickerView.lock())
            panel->removeFromSuperview();
    }
}

void PlanningCategoryViewController::getCategoryList()
{
    // The waiting view is stopped in the callback before the error check, so it stops on both
    // outcomes. If the controller is gone by then, nothing happens.
    waitingView()->startAnimating();
    std::weak_ptr<PlanningCategoryViewController> weak =
        std::static_pointer_cast<PlanningCategoryViewController>(shared_from_this());
    QOVADotNetAPIManager::getRecommendCategoryListWithBlock(
        [weak](const QList<std::shared_ptr<RecommendCategoryData>>& list, const std::optional<net::Error>& error) {
            auto self = weak.lock();
            if (!self)
                return;
            self->waitingView()->stopAnimating();
            // On failure the previous list and table stay as they were; only a tip is shown.
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            self->categoryArray = list;
            if (auto table = self->tableView.lock())
                table->reloadData();
        });
}

bool PlanningCategoryViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    // Only these four delegate operations are answered; the table uses its own behaviour for the
    // rest.
    return op == Op::HeightForHeader || op == Op::ViewForHeader || op == Op::WillDisplayCell || op == Op::DidSelectRow;
}

int PlanningCategoryViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Section 0 holds only the header picture. Section 1 lists every category but the first: 6
    // categories give 5 rows, and none gives 0 rows, not −1.
    return section == 1 ? std::max(0, int(categoryArray.size()) - 1) : 0;
}

std::shared_ptr<ui::TableViewCell> PlanningCategoryViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                         ui::IndexPath indexPath)
{
    static const QString kIdentifier = QStringLiteral("PlanningCategoryCell");
    // A new cell gets its dot and name views once, tagged so later calls can find them. Reused
    // cells skip this block.
    auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kIdentifier);
        cell->setBackgroundColor(ui::Color::clear());
        cell->contentView()->setBackgroundColor(ui::Color::clear());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto dot = std::make_shared<ui::View>(ui::Rect{{46, 13}, {18, 18}});
        dot->layer().setCornerRadius(9);
        dot->setUserInteractionEnabled(false);
        dot->setTag(kDotTag);
        cell->contentView()->addSubview(dot);
        auto name = panelLabel({{88, 13}, {162, 18}}, QString(), ui::Font::systemFont(13), ui::Color::black(),
                          ui::TextAlignment::Left);
        name->setTag(kNameTag);
        cell->contentView()->addSubview(name);
    }
    const int r = indexPath.row;
    // Row r shows category r + 1 because category 0 is the header. value() yields null past the
    // end, which leaves the name empty.
    const auto category = categoryArray.value(r + 1);
    QString name = category ? category->categoryName : QString();
    // Line breaks are dropped and carriage returns turned into spaces so the name fits its
    // one-line label.
    name.remove(QLatin1Char('\n')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Row 7 gives 7 % 5 = 2, the third colour.
    const ui::Color colour = colors().at(size_t(r % 5));
    if (auto l = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kNameTag))) {
        l->setText(name);
        l->setTextColor(colour);
    }
    if (auto dot = cell->contentView()->viewWithTag(kDotTag)) {
        dot->setBackgroundColor(colour);
        // A reused cell may still carry the shrunk or hidden dot of an animation from
        // willDisplayCell, so both are reset here.
        dot->setTransform(ui::Transform::identity());
        dot->setHidden(false);
    }
    return cell;
}

double PlanningCategoryViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // Matches the 185-point header view built below.
    return section == 0 ? 185 : 0;
}

std::shared_ptr<ui::View> PlanningCategoryViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    if (section != 0)
        return nullptr;
    // Built once and held strongly, so later calls only refresh the picture.
    if (!headerView) {
        headerView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {kPanelWidth, 185}});
        headerView->setBackgroundColor(ui::Color::clear());
        auto ring = std::make_shared<CircleView>(ui::Rect{{47, 15}, {155, 155}});
        ring->setBackgroundColor(ui::Color::clear());
        headerView->addSubview(ring);
        auto picture = std::make_shared<QOVAImageView>(ui::Rect{{52, 20}, {145, 145}});
        picture->layer().setCornerRadius(72.5);
        picture->setClipsToBounds(true);
        picture->setTag(kHeaderImageTag);
        picture->setUserInteractionEnabled(true);
        std::weak_ptr<PlanningCategoryViewController> weak =
            std::static_pointer_cast<PlanningCategoryViewController>(shared_from_this());
        picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto s = weak.lock())
                s->headerImageViewTapAction();
        }));
        headerView->addSubview(picture);
    }
    if (auto picture = std::dynamic_pointer_cast<QOVAImageView>(headerView->viewWithTag(kHeaderImageTag))) {
        const auto first = categoryArray.value(0);
        // The thumbnail URL of the first category's image, or an empty URL while there are no
        // categories.
        picture->setWebImageWithURL(first ? CommonUtils::thumbnailUrlString(first->image, 400) : QString());
    }
    return headerView;
}

void PlanningCategoryViewController::willDisplayCell(ui::TableView& table, ui::TableViewCell& cell,
                                                     ui::IndexPath indexPath)
{
    // Dots animate only while the list stands still or scrolls down. Scrolling up only records the
    // new offset.
    const double y = table.contentOffset().y;
    if (y < oldy_) {
        oldy_ = y;
        return;
    }
    // Rows above the last queued row are skipped, so only rows appearing further down get the
    // pop-in.
    if (!delayArray_.empty() && indexPath.row < delayArray_.back())
        return;
    // The queue length sets this row's delay. The third queued row waits 0.3 s, so dots appear one
    // after another 0.1 s apart.
    delayArray_.push_back(indexPath.row);
    oldy_ = y;
    auto dot = cell.contentView()->viewWithTag(kDotTag);
    if (!dot)
        return;
    // Kept hidden and at a tenth of its size until its turn comes.
    dot->setHidden(true);
    dot->setTransform(ui::Transform::scale(0.1, 0.1));
    auto self = std::static_pointer_cast<PlanningCategoryViewController>(shared_from_this());
    // Both strong pointers keep the controller and the table alive until the delayed blocks have
    // run.
    std::shared_ptr<ui::TableView> list = std::static_pointer_cast<ui::TableView>(table.shared_from_this());
    const ui::IndexPath path = indexPath;
    // Taking the row out of the queue once its animation ends or is abandoned shortens the delay
    // of rows queued after it.
    auto removeRow = [self, row = path.row] {
        auto& pending = self->delayArray_;
        if (auto it = std::find(pending.begin(), pending.end(), row); it != pending.end())
            pending.erase(it);
    };
    // Checks by index path because by then the cell may be showing another row or none at all.
    auto visible = [list, path] {
        const auto rows = list->indexPathsForVisibleRows();
        return std::find(rows.begin(), rows.end(), path) != rows.end();
    };
    base::after(double(delayArray_.size()) * 0.1, [self, dot, removeRow, visible] {
        if (!visible()) {
            removeRow();
            return;
        }
        dot->setHidden(false);
        // Grows to 1.1 over 0.3 s and then settles back to normal size over another 0.3 s. The
        // settling step runs only if the row is still visible.
        ui::animate(0.3, [&] { dot->setTransform(ui::Transform::scale(1.1, 1.1)); },
                    [dot, removeRow, visible](bool) {
                        removeRow();
                        if (visible())
                            ui::animate(0.3, [&] { dot->setTransform(ui::Transform::identity()); });
                    });
    });
}

void PlanningCategoryViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    // The same one-higher offset as in cellForRowAtIndexPath.
    chooseCategoryAtIndex(indexPath.row + 1);
}

void PlanningCategoryViewController::headerImageViewTapAction()
{
    chooseCategoryAtIndex(0);
}

void PlanningCategoryViewController::chooseCategoryAtIndex(int index)
{
    const auto category = categoryArray.value(index);
    // A missing category sends the id 0.
    const int categoryId = category ? category->categoryId : 0;
    waitingView()->startAnimating();
    auto d = ui::answering(delegate, RefreshRecommendDelegate::Op::RefreshRecommend);
    if (!d)
        return;
    auto self = std::static_pointer_cast<PlanningCategoryViewController>(shared_from_this());
    // The completion holds the controller strongly, so its waiting view is stopped even if the
    // panel is dismissed meanwhile. An error only shows a tip.
    d->refreshRecommendWithNewCategoryId(categoryId, [self](const std::optional<net::Error>& error) {
        self->waitingView()->stopAnimating();
        if (error)
            CommonUtils::popTipWithMessage(error->message);
    });
}

bool PlanningCategoryViewController::isSwitchOn() const
{
    auto toggle = switchLabel.lock();
    auto knob = toggle ? toggle->viewWithTag(kKnobTag) : nullptr;
    // On means the knob's centre lies past half the toggle width: 48 > 30 reads on and 12 reads
    // off. A missing switch or knob reads as off.
    return knob && knob->center().x > toggle->width() / 2;
}

void PlanningCategoryViewController::showSwitch(bool on)
{
    auto toggle = switchLabel.lock();
    if (!toggle)
        return;
    // Only the text, its alignment and the colour change; callers move the knob themselves.
    toggle->setText(on ? kOn : kOff);
    toggle->setTextAlignment(on ? ui::TextAlignment::Left : ui::TextAlignment::Center);
    toggle->setBackgroundColor(on ? kSwitchOn : kPurple);
}

void PlanningCategoryViewController::timingDressRemindsAction()
{
    auto toggle = switchLabel.lock();
    auto knob = toggle ? toggle->viewWithTag(kKnobTag) : nullptr;
    if (!knob)
        return;
    // The new state comes from the knob's position, not from user defaults.
    const bool turningOn = !isSwitchOn();
    showSwitch(turningOn);
    auto footer = footerScrollerView.lock();
    ui::animate(0.3, [&] {
        // Mirrors the knob's centre, 12 ↔ 48 in the 60-wide toggle, while the footer shows the
        // time row for on and the hint for off.
        knob->setCenter({toggle->width() - knob->center().x, knob->center().y});
        if (footer)
            footer->setContentOffset({0, turningOn ? 0.0 : kFooterShift});
    });
    // Marks the schedule for rebuilding in viewWillDisappear.
    shouldUpdateDressPlanSchedule = true;
    // The stored flag is inverted on its own rather than set from turningOn. The two stay in step
    // because viewDidLoad placed the knob where the flag said.
    const bool open = !store().boolForKey(QOVALocalNoticeManager::kDressPlanIsOpenKey);
    store().setBool(QOVALocalNoticeManager::kDressPlanIsOpenKey, open);
    if (open) {
        // When turning on, the manager's notification time is loaded into the wheels and the
        // label.
        const auto [hour, minute] = QOVALocalNoticeManager::dressPlanNotificationTime();
        setDisplayTimeValueWithHour(hour, minute);
    }
    // Writes the flag, and any time the manager stored, out to disk.
    store().synchronize();
}

void PlanningCategoryViewController::setDisplayTimeValueWithHour(int hour, int minute)
{
    if (auto picker = timePicker.lock()) {
        // Row numbers are the values themselves because of the padded arrays built in the
        // constructor.
        picker->selectRow(hour, 0, true);
        picker->selectRow(minute, 1, true);
    }
    if (auto l = timeLabel.lock())
        l->setText(timeText(hour, minute));
}

void PlanningCategoryViewController::selectTimeData()
{
    if (auto panel = timePickerView.lock()) {
        const double H = device::info().screenHeight;
        // Slides the panel up so its top sits 260 points above the screen bottom, fully in view.
        ui::animate(0.3, [&] { panel->setTop(H - kTimePanelHeight); });
    }
}

void PlanningCategoryViewController::timeCancelPressed()
{
    // Cancel also marks the schedule, so confirming, which ends here too, reschedules with the new
    // time.
    shouldUpdateDressPlanSchedule = true;
    if (auto panel = timePickerView.lock()) {
        const double H = device::info().screenHeight;
        // Back below the screen's bottom edge, out of sight.
        ui::animate(0.3, [&] { panel->setTop(H); });
    }
}

void PlanningCategoryViewController::timeSurePressed()
{
    if (auto picker = timePicker.lock()) {
        // Row n shows n, so the selected rows are the hour and minute themselves.
        const int hour = picker->selectedRowInComponent(0);
        const int minute = picker->selectedRowInComponent(1);
        store().setInteger(QOVALocalNoticeManager::kDressPlanHourKey, hour);
        store().setInteger(QOVALocalNoticeManager::kDressPlanMinuteKey, minute);
        store().synchronize();
        if (auto l = timeLabel.lock())
            l->setText(timeText(hour, minute));
    }
    timeCancelPressed();
}

int PlanningCategoryViewController::maxRowInIndexPaths(const std::vector<ui::IndexPath>& indexPaths)
{
    // Starts at 0, so an empty list gives 0, as does a list of row-0 paths.
    int most = 0;
    for (const auto& path : indexPaths)
        most = std::max(most, path.row);
    return most;
}

bool PlanningCategoryViewController::implements(ui::PickerViewDelegate::Op op) const
{
    // Only titles are supplied; the picker uses its own behaviour for the rest.
    return op == ui::PickerViewDelegate::Op::TitleForRow;
}

QString PlanningCategoryViewController::titleForRow(ui::PickerView&, int row, int component)
{
    // Component 0 reads the hour labels and any other component the minute labels. value() yields
    // an empty string past the end.
    return component == 0 ? hoursArray.value(row) : minutesArray.value(row);
}
