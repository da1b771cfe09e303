/*
 * Runs a two-step city picker inside a navigation controller: a list of provinces, then the cities
 * of the one chosen. QOVASelectRegionController fills regionArray from the bundled plist when the
 * view loads, unless it is already set, and shows each element's "State". Selecting a row pushes a
 * QOVASelectCityViewController. That controller gets the province's "Cities", its "State" as
 * region and the same delegate. The city step reports "region city" to the delegate and then
 * dismisses the whole picker. Both steps share the table placement, the bar and the row look
 * through the helpers here.
 */
#include "outfits/detail/QOVASelectRegionController.h"

#include "core/ZNExtended.h"
#include "platform/base/paths.h"
#include "platform/base/plist.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/delegate.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/table_view_cell.h"
#include "ui/NaviBarView.h"

namespace {

const QString kTitle = QStringLiteral("请选择你所在的城市");

std::shared_ptr<ui::TableView> makeTable(const std::shared_ptr<ui::View>& root)
{
    // The table sits under the 66-high bar and fills the rest of the screen.
    const double W = device::info().screenWidth, H = device::info().screenHeight;
    auto table = std::make_shared<ui::TableView>(ui::Rect{{0, 66}, {W, H - 66}}, ui::TableViewStyle::Plain);
    root->addSubview(table);
    return table;
}

// The bar with the title and one button of the step's own at its left.
void addBar(const std::shared_ptr<ui::View>& root, const QString& picture, std::function<void()> action)
{
    auto bar = NaviBarView::create(0, 0);
    bar->setTitle(kTitle);
    auto button = std::make_shared<ui::Button>(ui::Rect{{0, 20}, {60, 45}});
    button->setImage(ui::Image::named(picture), ui::ControlStates::Normal);
    // The action is moved into the button's handler, which calls it on each tap.
    button->addAction(ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) { action(); });
    bar->addSubview(button);
    root->addSubview(bar);
}

std::shared_ptr<ui::TableViewCell> rowCell(const QString& text)
{
    // The look shared by both steps: a gray highlight on touch, with bold 14 text on a clear
    // background.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    auto l = cell->textLabel();
    l->setText(text);
    l->setTextColor(ui::Color::white(0.4));
    l->setFont(ui::Font::boldSystemFont(14));
    l->setBackgroundColor(ui::Color::clear());
    return cell;
}

} // namespace

QOVASelectRegionController::QOVASelectRegionController() = default;

void QOVASelectRegionController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    // shared_from_this() needs the controller already owned by a shared pointer. The bar's handler
    // holds it only weakly, so the button does not keep the controller alive.
    auto self = std::static_pointer_cast<QOVASelectRegionController>(shared_from_this());
    auto table = makeTable(root);
    table->setDataSource(self);
    table->setDelegate(self);
    tableView = table;
    std::weak_ptr<QOVASelectRegionController> weak = self;
    addBar(root, QStringLiteral("button_close.png"), [weak] {
        if (auto s = weak.lock())
            s->closeView();
    });
    if (regionArray.isEmpty()) {
        // A missing or unreadable list leaves no provinces; the close button
        // still leads out.
        const auto list = base::plist::readFile(base::resourcePath(kResourceName));
        // A null result or a root that is not a list gives an empty list, and so zero rows.
        regionArray = list ? list->toList() : QVariantList();
    }
    // Reloaded after regionArray is settled, because the row count reads it.
    table->reloadData();
}

void QOVASelectRegionController::closeView()
{
    // Dismisses the presented picker without telling the delegate anything.
    dismissViewControllerAnimated(true);
}

bool QOVASelectRegionController::implements(ui::TableViewDelegate::Op op) const
{
    // Only row height and selection are answered; every row is 50 high.
    return op == ui::TableViewDelegate::Op::HeightForRow || op == ui::TableViewDelegate::Op::DidSelectRow;
}

std::shared_ptr<ui::TableViewCell> QOVASelectRegionController::cellForRowAtIndexPath(ui::TableView&,
                                                                                     ui::IndexPath indexPath)
{
    // Row i shows province i's "State"; indexPath.row is cast to quint32 for getObjectAtIndex.
    auto cell = rowCell(safeStringForKey(getObjectAtIndex(regionArray, quint32(indexPath.row)), "State"));
    auto arrow = std::make_shared<ui::ImageView>(ui::Image::named(QStringLiteral("grayArrow.png")));
    cell->setAccessoryView(arrow);
    return cell;
}

void QOVASelectRegionController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath)
{
    // Deselected first, so the gray highlight fades while the next step is pushed.
    table.deselectRowAtIndexPath(indexPath, true);
    const QVariant province = getObjectAtIndex(regionArray, quint32(indexPath.row));
    auto cities = std::make_shared<QOVASelectCityViewController>();
    // The city step gets the same weak delegate, its province's city list and the province's name,
    // all set before the push.
    cities->delegate = delegate;
    cities->cityArray = getObjectForKey(province, QStringLiteral("Cities")).toList();
    cities->region = safeStringForKey(province, "State");
    pushViewController(cities, true);
}

QOVASelectCityViewController::QOVASelectCityViewController() = default;

void QOVASelectCityViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    auto self = std::static_pointer_cast<QOVASelectCityViewController>(shared_from_this());
    auto table = makeTable(root);
    table->setDataSource(self);
    table->setDelegate(self);
    auto footer = std::make_shared<ui::View>();
    footer->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(footer);
    tableView = table;
    std::weak_ptr<QOVASelectCityViewController> weak = self;
    addBar(root, QStringLiteral("newBack.png"), [weak] {
        if (auto s = weak.lock())
            s->backView();
    });
    // cityArray was set by the province step before the push, so the first load already shows the
    // cities.
    table->reloadData();
}

void QOVASelectCityViewController::backView()
{
    // Returns to the provinces; outside a navigation controller nothing happens.
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

bool QOVASelectCityViewController::implements(ui::TableViewDelegate::Op op) const
{
    return op == ui::TableViewDelegate::Op::HeightForRow || op == ui::TableViewDelegate::Op::DidSelectRow;
}

std::shared_ptr<ui::TableViewCell> QOVASelectCityViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                       ui::IndexPath indexPath)
{
    return rowCell(safeStringForKey(getObjectAtIndex(cityArray, quint32(indexPath.row)), "city"));
}

void QOVASelectCityViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const QString city = safeStringForKey(getObjectAtIndex(cityArray, quint32(indexPath.row)), "city");
    // Reports province and city joined by one space: region "X" and city "Y" give "X Y". The
    // report goes out before any dismissal.
    if (auto d = ui::answering(delegate, SelectCityDelegate::Op::SelectCity))
        d->selectCity(QStringLiteral("%1 %2").arg(region, city));
    // Dismissing the navigation controller removes both steps at once; outside one, the controller
    // dismisses itself.
    if (auto nav = navigationController())
        nav->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}
