/*
 * Shows the service's address list as cards in section 0 of a two-section table, with an empty
 * 10-point grey header for section 1. Each load (on opening, after a delete) hides the table, asks
 * the service and, on the reply, fills the shared data source, reports the first default address
 * to the delegate and highlights its row. Making a default and deleting call the service first and
 * change the screen only on its reply. Editing and the bar's right button push the editor.
 * report() is the one place that tells the delegate and records addressIdInUse.
 */
#include "orders/address/AddressListViewController.h"

#include "orders/OrderScreen.h"
#include "orders/address/AddressEditViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAOrderData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"

#include "orders/address/AddressStyle.h"

namespace {

using namespace addressstyle;


} // namespace

AddressListViewController::AddressListViewController()
{
    trackedViewName = QStringLiteral("收货地址列表页面");
    dataSource = std::make_shared<QOVAStyleDataSource>();
}

AddressListViewController::~AddressListViewController() = default;

void AddressListViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    view()->setBackgroundColor(kPageGrey);
    auto self = std::static_pointer_cast<AddressListViewController>(shared_from_this());

    // The table starts 64 points down, under the bar added next, and fills the rest of the screen
    // height.
    addressTableView = std::make_shared<ui::TableView>(ui::Rect{{0, 64}, {W, H - 64}});
    addressTableView->setBackgroundColor(kPageGrey);
    addressTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    addressTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    addressTableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(addressTableView);
    mainScrollView = addressTableView;

    auto bar = NaviBarView::create(1, 1);
    bar->setTitle(QStringLiteral("我的收货地址"));
    bar->rightButton->setImage(ui::Image::named(QStringLiteral("addSubscribe@2x.png")), ui::ControlStates::Normal);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    view()->addSubview(bar);

    // The list loads as soon as the view exists; load() does nothing before that.
    getAddressList();
}

QList<std::shared_ptr<QOVAAddressData>> AddressListViewController::addresses() const
{
    // Keeps only entries that are address records. load() puts only non-null address records in,
    // so rows here line up with listArray row for row.
    QList<std::shared_ptr<QOVAAddressData>> out;
    for (const auto& object : dataSource->listArray())
        if (auto a = std::dynamic_pointer_cast<QOVAAddressData>(object))
            out << a;
    return out;
}

// Loading ------------------------------------------------------------------------------

void AddressListViewController::refreshData()
{
    getAddressList();
}

void AddressListViewController::getAddressList()
{
    load(After::Opening);
}

void AddressListViewController::load(After after)
{
    // Before viewDidLoad there is no table to hide or fill, so a refresh on an unloaded screen
    // does nothing.
    if (!isViewLoaded())
        return;
    waitingView()->startAnimating();
    addressTableView->setHidden(true);
    // The request holds the screen only weakly, so a screen closed while it waits is not kept
    // alive by it.
    std::weak_ptr<AddressListViewController> weak =
        std::static_pointer_cast<AddressListViewController>(shared_from_this());
    QOVADotNetAPIManager::getAddressListWithBlock(
        [weak, after](const QList<std::shared_ptr<QOVAAddressData>>& list, const std::optional<net::Error>& error) {
            auto self = orderscreen::waitedReply(weak, error);
            // When waitedReply gives back no screen, the reply is ignored and the list stays as it
            // was.
            if (!self)
                return;
            QList<base::ObjectPtr> objects;
            // Null entries from the service are dropped before they reach the table.
            for (const auto& a : list)
                if (a)
                    objects << a;
            self->dataSource->mutableListArray() = objects;
            self->dataSource->isRequested = true;
            self->addressTableView->setHidden(false);
            self->addressTableView->reloadData();
            // An empty list on opening sends the user straight to a new-address editor; after a
            // delete it just shows no cards.
            if (objects.isEmpty()) {
                if (after == After::Opening)
                    self->pushEditor(nullptr);
                return;
            }
            const auto all = self->addresses();
            // The first default wins: with defaults at rows 2 and 4, row 2 is reported and
            // highlighted.
            int defaultRow = -1;
            for (int i = 0; i < all.size(); ++i) {
                if (all[i]->isDefault) {
                    defaultRow = i;
                    break;
                }
            }
            if (defaultRow >= 0)
                self->report(all[defaultRow]);
            // With no default the delegate hears nothing, yet row 0 is still highlighted (max(-1,
            // 0) = 0).
            self->lastSelectIndex = std::max(defaultRow, 0);
            self->selectLastRow();
            if (after == After::DeletedHighlighted) {
                // The highlighted card went: the first card takes its place
                // as if tapped.
                self->lastSelectIndex = 0;
                self->selectLastRow();
                // Through didSelectRowAtIndexPath this reports the new first card and, when the
                // delegate answers, closes the list.
                self->didSelectRowAtIndexPath(*self->addressTableView, {0, 0});
            }
        });
}

void AddressListViewController::selectLastRow()
{
    // Guards against an index left over from a longer list, e.g. lastSelectIndex 3 after the list
    // shrank to 2 cards.
    if (lastSelectIndex < 0 || lastSelectIndex >= dataSource->listArray().size())
        return;
    addressTableView->selectRowAtIndexPath({0, lastSelectIndex}, true, ui::TableViewScrollPosition::None);
}

// Actions ------------------------------------------------------------------------------

bool AddressListViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Adds RightPressed to the ops the base class answers.
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVAViewController::implements(op);
}

void AddressListViewController::naviBarRightPressed(ui::Button&)
{
    pushEditor(nullptr);
}

void AddressListViewController::pushEditor(const std::shared_ptr<QOVAAddressData>& address)
{
    // A null address opens the editor for a new one.
    pushViewController(std::make_shared<AddressEditViewController>(address), true);
}

void AddressListViewController::editAddress(const std::shared_ptr<QOVAAddressData>& address)
{
    pushEditor(address);
}

void AddressListViewController::setDefaultAddress(const std::shared_ptr<QOVAAddressData>& address)
{
    // A null record or one already default sends no request.
    if (!address || address->isDefault)
        return;
    waitingView()->startAnimating();
    std::weak_ptr<AddressListViewController> weak =
        std::static_pointer_cast<AddressListViewController>(shared_from_this());
    // The reply holds the record weakly; if it is gone by then, the reply changes nothing on
    // screen.
    std::weak_ptr<QOVAAddressData> weakAddress = address;
    QOVADotNetAPIManager::setDefaultAddressWithId(address->addressId, [weak, weakAddress](const QVariantMap&, const DotNetError& error) {
        auto self = orderscreen::waitedReply(weak, error);
        if (!self)
            return;
        auto chosen = weakAddress.lock();
        if (!chosen)
            return;
        // Only the card with the chosen id stays default, so the old default loses its mark
        // without another load from the service.
        for (const auto& a : self->addresses())
            a->isDefault = a->addressId == chosen->addressId;
        // Set on the chosen record itself too, which may not be among the records the list now
        // holds.
        chosen->isDefault = true;
        self->addressTableView->reloadData();
        // Puts the highlight back on lastSelectIndex after the reload.
        self->selectLastRow();
    });
}

void AddressListViewController::deleteAddress(const std::shared_ptr<QOVAAddressData>& address, AddressCell& cell)
{
    if (!address)
        return;
    // The card stays until the service has deleted the address; the reload
    // then shows the default the service now keeps.
    const bool wasHighlighted = cell.isSelected();
    // The highlight and the id are read now and carried by value into the reply.
    const int deletedId = address->addressId;
    waitingView()->startAnimating();
    std::weak_ptr<AddressListViewController> weak =
        std::static_pointer_cast<AddressListViewController>(shared_from_this());
    QOVADotNetAPIManager::deleteAddressWithId(deletedId, [weak, wasHighlighted, deletedId](const QVariantMap&, const DotNetError& error) {
        auto self = orderscreen::waitedReply(weak, error);
        if (!self)
            return;
        // The address in use is gone: the delegate has none until the
        // reload reports another.
        if (deletedId != 0 && deletedId == self->addressIdInUse)
            self->report(nullptr);
        // The After value passed here decides whether the first card is then reported and tapped.
        self->load(wasHighlighted ? After::DeletedHighlighted : After::Deleted);
    });
}

// Table --------------------------------------------------------------------------------

bool AddressListViewController::implements(ui::TableViewDataSource::Op op) const
{
    // Of the data source's optional ops, only the section count is answered.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool AddressListViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader || op == Op::DidSelectRow;
}

int AddressListViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // All cards are in section 0; section 1 holds only the gap header.
    return section == 0 ? int(dataSource->listArray().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> AddressListViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    // A reused card keeps the delegate it was given; only a new card gets it set.
    auto cell = std::dynamic_pointer_cast<AddressCell>(table.dequeueReusableCellWithIdentifier(AddressCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<AddressCell>();
        cell->setBackgroundColor(kPageGrey);
        cell->delegate = std::static_pointer_cast<AddressCellDelegate>(
            std::static_pointer_cast<AddressListViewController>(shared_from_this()));
    }
    // value() gives null for a row past the end of addresses().
    cell->layoutWithAddressData(addresses().value(path.row), path.row);
    return cell;
}

double AddressListViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath)
{
    // Every card has the same height.
    return AddressCell::setCellHeight();
}

double AddressListViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    return section == 1 ? 10 : 0;
}

std::shared_ptr<ui::View> AddressListViewController::viewForHeaderInSection(ui::TableView& table, int section)
{
    if (section != 1)
        return nullptr;
    auto gap = std::make_shared<ui::View>(ui::Rect{{0, 0}, {table.width(), 10}});
    gap->setBackgroundColor(kPageGrey);
    return gap;
}

void AddressListViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    lastSelectIndex = path.row;
    // Without a delegate that takes addresses, a tap only records the row and the list stays open.
    if (!ui::answering(delegate, SelectAddressInListDelegate::Op::DidSelectAddressData))
        return;
    report(addresses().value(path.row));
    popViewControllerAnimated(true);
}

void AddressListViewController::report(const std::shared_ptr<QOVAAddressData>& address)
{
    // With no answering delegate, addressIdInUse is left unchanged.
    auto d = ui::answering(delegate, SelectAddressInListDelegate::Op::DidSelectAddressData);
    if (!d)
        return;
    // A null report stores 0, meaning no address in use is known.
    addressIdInUse = address ? address->addressId : 0;
    d->didSelectAddressData(address);
}
