#pragma once

#include "orders/address/AddressCell.h"
#include "orders/address/AddressDelegates.h"
#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"

#include <memory>

class QOVAAddressData;
class QOVAStyleDataSource;

// The user's delivery addresses as the service keeps them, one card each:
// add, edit, delete and make the default. Opened from checkout it is an
// address picker: the default address is reported on every load, and a
// tapped card is reported and closes the list. Every opening asks the
// service; nothing is cached.
class AddressListViewController : public QOVAViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public AddressCellDelegate {
public:
    AddressListViewController();
    ~AddressListViewController() override;

    void viewDidLoad() override;
    // Loads the list again (the editor calls it after a save).
    void refreshData();
    void getAddressList();

    std::weak_ptr<SelectAddressInListDelegate> delegate;
    // Holds a delegate no one else keeps (a function handed to the list).
    std::shared_ptr<SelectAddressInListDelegate> keptDelegate;
    std::shared_ptr<ui::TableView> addressTableView;
    std::shared_ptr<QOVAStyleDataSource> dataSource;
    int lastSelectIndex = 0;
    // The address the delegate uses (0: none known). Deleting it tells the
    // delegate that it has no address any more.
    int addressIdInUse = 0;

    QList<std::shared_ptr<QOVAAddressData>> addresses() const;

    // Bar.
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;

    // Cards.
    void deleteAddress(const std::shared_ptr<QOVAAddressData>& address, AddressCell& cell) override;
    void editAddress(const std::shared_ptr<QOVAAddressData>& address) override;
    void setDefaultAddress(const std::shared_ptr<QOVAAddressData>& address) override;

    // Table.
    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    using ui::TableViewDataSource::cellForRowAtIndexPath;

private:
    // What a finished load does after the list is shown: an empty first
    // list pushes the editor; after a delete, the highlighted-card rule.
    enum class After { Opening, Deleted, DeletedHighlighted };
    void load(After after);
    void selectLastRow();
    void pushEditor(const std::shared_ptr<QOVAAddressData>& address);
    void report(const std::shared_ptr<QOVAAddressData>& address);
};
