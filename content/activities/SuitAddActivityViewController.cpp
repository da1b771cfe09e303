// The activity picker of the outfit publish form.

#include "content/activities/SuitAddActivityViewController.h"

#include "content/themes/ThemeMetrics.h"

#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsListData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/label.h"

namespace {

// Tag that marks each cell's bottom rule, so a reused cell can find it again with viewWithTag and
// move it for its new row.
constexpr int kBottomLineTag = 100;
const ui::Color kPickerGrey = ui::Color::rgb255(250, 250, 250);
const ui::Color kPickerLine = ui::Color::rgb255(200, 200, 200);

} // namespace

SuitAddActivityViewController::SuitAddActivityViewController() = default;
SuitAddActivityViewController::~SuitAddActivityViewController() = default;

void SuitAddActivityViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    // Sizes come from the whole screen rather than the view. The table starts at y 63 under the
    // bar, so on a 568-point screen it is 568 - 63 = 505 points high.
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    view()->setBackgroundColor(kPickerGrey);
    // The controller is the table's data source and delegate and the bar's delegate.
    // shared_from_this needs the controller to be owned by a shared_ptr before viewDidLoad runs.
    auto self = std::static_pointer_cast<SuitAddActivityViewController>(shared_from_this());
    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 63}, {w, h - 63}}, ui::TableViewStyle::Plain);
    table->setRowHeight(kRowHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(kPickerGrey);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);
    // Only a weak reference is kept, because the view holds the table. The load callback and other
    // users lock it and skip their work once the table is gone.
    tableView = table;
    // A half-point rule is drawn at the table's top edge. It is added after the table so it lies
    // above it.
    auto line = std::make_shared<ui::View>(ui::Rect{{0, 63}, {w, 0.5}});
    line->setBackgroundColor(kPickerLine);
    view()->addSubview(line);

    // The bar is added last so it draws above the table and the rule. The close image replaces the
    // left button's image only when the bar made such a button.
    auto bar = NaviBarView::create(5, 0);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    bar->setTitle(QStringLiteral("添加活动"));
    if (bar->leftButton)
        bar->leftButton->setImage(CommonUtils::imageFromFile(QStringLiteral("button_close@2x.png")), ui::ControlStates::Normal);
    view()->addSubview(bar);
    naviBarView = bar;
    // Loading starts only after the table exists, because getAllActivities hides the table at once
    // through tableView.
    getAllActivities();
}

void SuitAddActivityViewController::getAllActivities()
{
    if (auto table = tableView.lock())
        table->setHidden(true);
    waitingView()->startAnimating();
    // The callback holds only a weak reference. A picker closed before the answer is not kept
    // alive, and a success then changes nothing.
    std::weak_ptr<SuitAddActivityViewController> weak =
        std::static_pointer_cast<SuitAddActivityViewController>(shared_from_this());
    QOVADotNetAPIManager::getOpenActivitiesWithBlock(
        [weak](const QList<std::shared_ptr<QOVAActivityData>>& activities, const std::optional<net::Error>& error) {
            // The tip is shown before the weak reference is checked, so it appears even when the
            // picker has already closed.
            if (error) {
                // The list stays hidden and the waiting view keeps turning.
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            auto self = weak.lock();
            if (!self)
                return;
            self->waitingView()->stopAnimating();
            // The whole list is replaced before reloadData, so the row count and the cells read
            // the same array.
            self->activityArray = activities;
            if (auto table = self->tableView.lock()) {
                table->setHidden(false);
                table->reloadData();
            }
        });
}

bool SuitAddActivityViewController::implements(ui::TableViewDelegate::Op op) const
{
    // Row selection is the only delegate operation reported; the header's data-source and scroll
    // overloads return false.
    return op == ui::TableViewDelegate::Op::DidSelectRow;
}

int SuitAddActivityViewController::numberOfRowsInSection(ui::TableView&, int)
{
    // The row count is 0 until a load succeeds.
    return int(activityArray.size());
}

std::shared_ptr<ui::TableViewCell> SuitAddActivityViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                       ui::IndexPath path)
{
    // A reused cell keeps the font, colours and rule it was made with, so only the text, colour
    // and rule position change per row.
    auto cell = table.dequeueReusableCellWithIdentifier(kReuseIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
        cell->setBackgroundColor(ui::Color::white());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        cell->textLabel()->setFont(ui::Font::boldSystemFont(16));
        // The rule sits at y 42 inside a 43-point row (kRowHeight) and spans the screen width. Its
        // left end is set per row below.
        auto line = std::make_shared<ui::View>(ui::Rect{{10, 42}, {themes::screenWidth(), 0.5}});
        line->setBackgroundColor(kPickerLine);
        line->setTag(kBottomLineTag);
        cell->contentView()->addSubview(line);
    }
    const auto& activity = activityArray.at(path.row);
    cell->textLabel()->setText(QStringLiteral("#%1#").arg(activity->name));
    // Only the activity whose id equals selectedActivityId is pink. With the default id 0, a row
    // is pink only if its id is 0.
    cell->textLabel()->setTextColor(activity->activityId == selectedActivityId ? ui::Color::rgb255(255, 121, 168)
                                                                               : ui::Color::rgb255(51, 51, 51));
    if (auto line = cell->contentView()->viewWithTag(kBottomLineTag))
        line->setLeft(path.row == activityArray.size() - 1 ? 0 : 10);
    return cell;
}

void SuitAddActivityViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    // The row is deselected first, so the grey highlight fades even when the tap is then ignored.
    table.deselectRowAtIndexPath(path, true);
    if (!didSelectActivityData || path.row >= activityArray.size())
        return;
    // The caller receives the activity before the picker pops itself.
    didSelectActivityData(activityArray.at(path.row));
    popViewControllerAnimated(true);
}
