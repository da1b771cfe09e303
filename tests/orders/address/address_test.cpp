/*
 * Tests of the address screens used by orders and checkout: the list that loads address.getList,
 * reports the default to its delegate, sets defaults and deletes with a reload, and the editor
 * that checks its fields, saves with address.set and turns the region wheels. OrdersScreenTest
 * gives the transport, navigation controller and tip presenter. reply() queues answers that the
 * next requests take in order, so a test queues a save or delete answer and then the list reload
 * before it acts. RecordingPicker stands in for checkout and keeps every address reported,
 * including null. Location tests replace the device location source and place lookup, and TearDown
 * puts them back.
 */
#include "orders/address/AddressCell.h"
#include "orders/address/AddressEditViewController.h"
#include "orders/address/AddressListViewController.h"
#include "orders/address/KXLocationView.h"
#include "tests/orders/orders_support.h"

#include "core/QOVAOrderData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/device/geocoder.h"
#include "platform/device/location.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/toolbar.h"
#include "platform/views/touch_simulator.h"
#include "storage/QOVAAddressLibrary.h"

#include <gtest/gtest.h>

namespace {

using orderstest::keyed;
using orderstest::okReply;

// The defaults 44, 4403 and 440305 are ids in the address library; the list shows them as
// "广东省深圳市南山区" before the street.
QVariantMap addressJson(int id, const QString& name, bool isDefault, int p = 44, int c = 4403, int k = 440305)
{
    return QVariantMap{{"id", id}, {"name", name}, {"phone", "13800138000"}, {"zipCode", "518052"},
                       {"provinceId", p}, {"cityId", c}, {"countyId", k}, {"address", QStringLiteral("高新南七道%1号").arg(id)},
                       {"isDefault", isDefault}};
}

QByteArray listReply(const QVariantList& addresses)
{
    // The list arrives keyed by index under "addresses", like the other services.
    return okReply(QVariantMap{{"addresses", keyed(addresses)}});
}

// Claims every optional delegate operation, so the screens call each one, and records every
// address it is given in order. A null entry means "no address".
class RecordingPicker : public SelectAddressInListDelegate {
public:
    bool implements(Op) const override { return true; }
    void didSelectAddressData(const std::shared_ptr<QOVAAddressData>& address) override { chosen << address; }
    QList<std::shared_ptr<QOVAAddressData>> chosen;
};

class AddressTest : public orderstest::OrdersScreenTest {
protected:
    // The location source and place lookup are global device seams, so they are cleared before the
    // base TearDown and do not reach the next test.
    void TearDown() override
    {
        device::setLocationSource(nullptr);
        device::setPlaceLookup(nullptr);
        OrdersScreenTest::TearDown();
    }
    // The list over a screen it can go back to (checkout, the "my" page).
    std::shared_ptr<AddressListViewController> openList(const QByteArray& body, bool fromCheckout)
    {
        show(std::make_shared<ui::ViewController>());
        reply(body);
        auto list = std::make_shared<AddressListViewController>();
        if (fromCheckout)
            list->delegate = picker;
        nav->pushViewController(list, false);
        settle();
        return list;
    }
    // Cards are rows of section 0. The cast gives null for any other kind of cell.
    std::shared_ptr<AddressCell> card(AddressListViewController& list, int row)
    {
        return std::dynamic_pointer_cast<AddressCell>(list.addressTableView->cellForRowAtIndexPath({0, row}));
    }
    std::shared_ptr<ui::ViewController> top() const { return nav->topViewController(); }
    // The editor is shown as the root with the picker as its delegate. A null address means a new
    // one.
    std::shared_ptr<AddressEditViewController> openEditor(const std::shared_ptr<QOVAAddressData>& address)
    {
        auto editor = std::make_shared<AddressEditViewController>(address);
        editor->delegate = picker;
        show(editor);
        settle();
        return editor;
    }
    static void fill(AddressEditViewController& e, const QString& name, const QString& phone, const QString& street)
    {
        e.nameField->setText(name);
        e.phoneField->setText(phone);
        e.addressField->setText(street);
    }

    std::shared_ptr<RecordingPicker> picker = std::make_shared<RecordingPicker>();
};

TEST_F(AddressTest, ListStatesAndTheDefaultReportedOnEveryLoad)
{
    // A failed load: tip, table hidden.
    failNetwork();
    auto failed = std::make_shared<AddressListViewController>();
    show(failed);
    settle();
    EXPECT_TRUE(failed->addressTableView->isHidden());
    EXPECT_EQ(presenter->tips.size(), 1);

    // Opened from checkout: the default is reported, the list stays, its row
    // is highlighted.
    auto list = openList(listReply({addressJson(1, "甲", false), addressJson(2, "乙", true)}), true);
    ASSERT_EQ(picker->chosen.size(), 1);
    EXPECT_EQ(picker->chosen[0]->addressId, 2);
    EXPECT_EQ(top(), list);
    EXPECT_EQ(list->lastSelectIndex, 1);
    EXPECT_TRUE(card(*list, 1)->isSelected());
    EXPECT_EQ(card(*list, 0)->titleLabel->text(), QStringLiteral("   地址 1"));
    EXPECT_EQ(card(*list, 0)->addressLabel->text(), QStringLiteral("广东省深圳市南山区高新南七道1号"));
    // Two getList requests: the failed load above and this one.
    EXPECT_EQ(sent("address.getList"), 2);

    // A reload (after a save on the editor) reports the default again.
    reply(listReply({addressJson(1, "甲", true), addressJson(2, "乙", false)}));
    list->refreshData();
    settle();
    ASSERT_EQ(picker->chosen.size(), 2);
    EXPECT_EQ(picker->chosen[1]->addressId, 1);
    EXPECT_EQ(list->lastSelectIndex, 0);

    // Without a default nothing is reported and the first row is highlighted.
    auto plain = openList(listReply({addressJson(1, "甲", false)}), true);
    EXPECT_EQ(picker->chosen.size(), 2);
    EXPECT_TRUE(card(*plain, 0)->isSelected());

    // A tap reports the card and closes the list; without a delegate a tap
    // only highlights.
    auto two = openList(listReply({addressJson(1, "甲", true), addressJson(2, "乙", false)}), false);
    ui::TouchSimulator(window).tap(*card(*two, 1)->nameLabel);
    settle();
    EXPECT_EQ(two->lastSelectIndex, 1);
    EXPECT_EQ(top(), two);
}

TEST_F(AddressTest, AnEmptyListPushesTheEditorAtOnce)
{
    // An empty reply keeps the table visible and pushes the editor at once.
    auto list = openList(listReply({}), false);
    settle();
    EXPECT_FALSE(list->addressTableView->isHidden());
    EXPECT_TRUE(std::dynamic_pointer_cast<AddressEditViewController>(top()));
}

TEST_F(AddressTest, DefaultChangesOnlyThroughTheService)
{
    auto list = openList(listReply({addressJson(1, "甲", true), addressJson(2, "乙", false)}), false);
    // Refused: nothing changes.
    reply(feedstest::serviceError(QStringLiteral("设置失败")));
    card(*list, 1)->setDefaultPressed();
    settle();
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("设置失败"));
    EXPECT_TRUE(list->addresses()[0]->isDefault);
    EXPECT_FALSE(list->addresses()[1]->isDefault);

    // On success only the pressed card becomes default, id 2 is sent, and the highlight stays on
    // row 0.
    reply(okReply({}));
    card(*list, 1)->setDefaultPressed();
    settle();
    EXPECT_EQ(lastParam("method"), QStringLiteral("address.setDefault"));
    EXPECT_EQ(lastParam("id"), QStringLiteral("2"));
    EXPECT_FALSE(list->addresses()[0]->isDefault);
    EXPECT_TRUE(list->addresses()[1]->isDefault);
    // The highlight stays where it was.
    EXPECT_TRUE(card(*list, 0)->isSelected());
    EXPECT_FALSE(card(*list, 1)->isSelected());
    // The default card asks nothing.
    const int before = int(transport->requests().size());
    card(*list, 1)->setDefaultPressed();
    EXPECT_EQ(int(transport->requests().size()), before);
}

TEST_F(AddressTest, DeleteWaitsForTheServiceThenReloads)
{
    auto list = openList(listReply({addressJson(1, "甲", true), addressJson(2, "乙", false)}), true);
    ASSERT_EQ(picker->chosen.size(), 1);

    // A refused delete keeps the card and says so.
    reply(feedstest::serviceError(QStringLiteral("删除失败")));
    card(*list, 0)->deleteCellBtn();
    settle();
    EXPECT_EQ(list->addresses().size(), 2);
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("删除失败"));
    EXPECT_EQ(top(), list);

    // Deleting the highlighted default, which checkout uses: checkout first
    // hears it has no address; the service names the new default, which the
    // reload reports; then the first card counts as tapped, which reports it
    // and closes the list.
    reply(okReply({}));
    reply(listReply({addressJson(2, "乙", true)}));
    card(*list, 0)->deleteCellBtn();
    settle();
    EXPECT_EQ(method(-2), QStringLiteral("address.delete"));
    EXPECT_EQ(feedstest::param(transport->requests().at(transport->requests().size() - 2), "id"), QStringLiteral("1"));
    EXPECT_EQ(method(), QStringLiteral("address.getList"));
    ASSERT_EQ(picker->chosen.size(), 4);
    EXPECT_FALSE(picker->chosen[1]) << "the address in use is gone";
    EXPECT_EQ(picker->chosen[2]->addressId, 2);
    EXPECT_EQ(picker->chosen[3]->addressId, 2);
    EXPECT_NE(top(), list);
}

TEST_F(AddressTest, OnlyDeletingTheAddressInUseTellsCheckoutItHasNone)
{
    // addressIdInUse is the id checkout shows. Only deleting that card reports null; deleting
    // another card reports nothing.
    const struct {
        const char* name;
        int inUse; // what checkout shows when it opens the list
        int deletedRow;
        bool toldNone;
    } cases[] = {
        {"the one in use, the first card", 1, 0, true},
        {"the one in use, not the default", 2, 1, true},
        {"another one", 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picker->chosen.clear();
        show(std::make_shared<ui::ViewController>());
        reply(listReply({addressJson(1, "甲", false), addressJson(2, "乙", false)}));
        auto list = std::make_shared<AddressListViewController>();
        list->delegate = picker;
        list->addressIdInUse = c.inUse;
        nav->pushViewController(list, false);
        settle();
        ASSERT_TRUE(picker->chosen.isEmpty()) << "no default to report";
        reply(okReply({}));
        // After the delete the reload returns the card that was not deleted, with no default, so
        // the reload reports nothing.
        reply(listReply({addressJson(c.deletedRow == 0 ? 2 : 1, "留", false)}));
        // A card that is not highlighted.
        list->addressTableView->deselectRowAtIndexPath({0, 0}, false);
        card(*list, c.deletedRow)->deleteCellBtn();
        settle();
        ASSERT_EQ(picker->chosen.size(), c.toldNone ? 1 : 0);
        if (c.toldNone)
            EXPECT_FALSE(picker->chosen.first());
    }
}

TEST_F(AddressTest, DeletingTheLastAddressLeavesAnEmptyTable)
{
    // Deleting the only address reloads an empty list. The table stays visible and the editor is
    // not pushed from this reload.
    auto list = openList(listReply({addressJson(1, "甲", false)}), false);
    reply(okReply({}));
    reply(listReply({}));
    card(*list, 0)->deleteCellBtn();
    settle();
    EXPECT_TRUE(list->addresses().isEmpty());
    EXPECT_FALSE(list->addressTableView->isHidden());
    EXPECT_EQ(top(), list) << "no editor until the next load";
}

TEST_F(AddressTest, EditorChecksInOrderAndSendsNothingOnAFailure)
{
    auto editor = openEditor(nullptr);
    // Each case holds the fields, whether a region is set through provinceId, and the single tip
    // expected.
    struct Case {
        QString name, phone, street;
        bool region;
        QString tip;
    };
    // The fields are checked in the order of the cases: name, then phone, then region, then
    // street. A phone must be exactly eleven characters of any kind, which is why "1380013800x"
    // passes and the missing street is reported.
    const QList<Case> cases{
        {"", "1380013800", "", false, "请输入正确的收件人"},
        {"林", "1380013800", "路1号", true, "请输入正确的手机号码"},   // 10
        {"林", "138001380001", "路1号", true, "请输入正确的手机号码"}, // 12
        {"林", "13800138000", "路1号", false, "请选择所在地区"},
        {"林", "1380013800x", "", true, "请输入正确的地址"}, // 11 of any kind pass
    };
    for (const auto& c : cases) {
        presenter->tips.clear();
        fill(*editor, c.name, c.phone, c.street);
        editor->addressData->provinceId = c.region ? 44 : 0;
        editor->done();
        settle();
        EXPECT_EQ(presenter->tips, QStringList{c.tip}) << c.phone.toStdString();
    }
    // No case gets past the checks, so address.set is never sent.
    EXPECT_EQ(sent("address.set"), 0);
}

TEST_F(AddressTest, ANewAddressReportsItsIdAndTheListReloads)
{
    auto list = openList(listReply({addressJson(1, "甲", true)}), false);
    auto editor = std::make_shared<AddressEditViewController>(nullptr);
    editor->delegate = picker;
    nav->pushViewController(editor, false);
    settle();
    fill(*editor, "林小雨", "13800138000", "科技园南区");
    // Choosing province 44 here fills the region, so the save passes the region check.
    editor->didSelectProvince(QOVAAddressLibrary::sharedLibrary().addressDictionary.value(44), nullptr, nullptr);

    // Queued in order: the save answers with the new id 3104, then the list reload includes it.
    reply(okReply({{"id", 3104}}));
    reply(listReply({addressJson(1, "甲", true), addressJson(3104, "林小雨", false)}));
    editor->done();
    // The second done() comes while the first save is outstanding and sends nothing, so
    // address.set is sent once.
    editor->done(); // a second press while saving sends nothing
    settle();
    EXPECT_EQ(sent("address.set"), 1);
    EXPECT_EQ(sent("address.getList"), 2);
    // The saved address is reported with the id from the reply. The editor shows 保存成功 and pops
    // back to the list.
    ASSERT_EQ(picker->chosen.size(), 1);
    EXPECT_EQ(picker->chosen[0]->addressId, 3104);
    EXPECT_EQ(picker->chosen[0]->name, QStringLiteral("林小雨"));
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("保存成功")));
    EXPECT_EQ(top(), list);
}

TEST_F(AddressTest, TheListsRecordChangesOnlyAfterASuccessfulSave)
{
    auto list = openList(listReply({addressJson(1, "甲", true)}), false);
    // The list's own record is given to the editor, so any write to it would show in the list.
    auto record = list->addresses()[0];
    auto editor = std::make_shared<AddressEditViewController>(record);
    nav->pushViewController(editor, false);
    settle();

    // A refused save and a failed check leave the record alone.
    fill(*editor, "乙", "13911112222", "文三路90号");
    reply(feedstest::serviceError(QStringLiteral("保存失败")));
    editor->done();
    settle();
    fill(*editor, "", "1", "");
    editor->done();
    editor->didSelectProvince(QOVAAddressLibrary::sharedLibrary().addressDictionary.value(33), nullptr, nullptr);
    EXPECT_EQ(record->name, QStringLiteral("甲"));
    EXPECT_EQ(record->provinceId, 44);

    // Back: still unchanged.
    editor->naviBarLeftPressed(*editor->doneButton);
    settle();
    EXPECT_EQ(top(), list);
    EXPECT_EQ(record->name, QStringLiteral("甲"));
    EXPECT_EQ(record->address, QStringLiteral("高新南七道1号"));

    // A saved edit lands in the record, with the id it had.
    auto again = std::make_shared<AddressEditViewController>(record);
    nav->pushViewController(again, false);
    settle();
    again->nameField->setText(QStringLiteral("丙"));
    // A successful save sends the record's id 1, and then the edited name lands in the shared
    // record.
    reply(okReply({{"id", 1}}));
    reply(listReply({addressJson(1, "丙", true)}));
    again->done();
    settle();
    EXPECT_EQ(feedstest::param(transport->requests().at(transport->requests().size() - 2), "id"), QStringLiteral("1"));
    EXPECT_EQ(record->name, QStringLiteral("丙"));
    EXPECT_EQ(record->addressId, 1);
}

TEST_F(AddressTest, PickerResetsTheWheelsToTheRightAndReportsAllThree)
{
    auto editor = openEditor(nullptr);
    auto& picker = *editor->locateView;
    // A new address leaves the wheels on the first entries.
    EXPECT_EQ(picker.provinceIndex, 0);
    EXPECT_EQ(picker.locatePicker->selectedRowInComponent(0), 0);

    // The city and county wheels are moved first, so the reset after the province change can be
    // seen.
    picker.locatePicker->selectRow(1, 1, false);
    picker.didSelectRow(*picker.locatePicker, 0, 1);
    picker.didSelectRow(*picker.locatePicker, 2, 2);
    // Finds the wheel row of province 44, or -1 if the library lacks it.
    const int guangdong = [&] {
        for (int i = 0; i < picker.provinceArray.size(); ++i)
            if (picker.provinceArray[i]->addressId == 44)
                return i;
        return -1;
    }();
    ASSERT_GE(guangdong, 0);
    picker.locatePicker->selectRow(guangdong, 0, false);
    // A new province puts city and county back to row 0, and the editor takes the ids and names of
    // that first city and county.
    picker.didSelectRow(*picker.locatePicker, guangdong, 0);
    EXPECT_EQ(picker.cityIndex, 0);
    EXPECT_EQ(picker.countyIndex, 0);
    EXPECT_EQ(picker.locatePicker->selectedRowInComponent(2), 0);
    const auto firstCity = picker.provinceArray[guangdong]->sortedSubItemsArray().first();
    EXPECT_EQ(editor->addressData->provinceId, 44);
    EXPECT_EQ(editor->addressData->cityId, firstCity->addressId);
    EXPECT_EQ(editor->addressData->countyId, firstCity->sortedSubItemsArray().first()->addressId);
    EXPECT_EQ(editor->areaLabel->text(), QStringLiteral("广东省") + firstCity->addressName +
                                             firstCity->sortedSubItemsArray().first()->addressName);

    // The wheels turn to an address only when all three ids are found.
    picker.scrollWithProvinceId(44, 4403, 999999);
    EXPECT_EQ(picker.countyIndex, 0);
    EXPECT_EQ(picker.cityArray.first()->addressId, firstCity->addressId);
    picker.scrollWithProvinceId(33, 3301, 330106);
    EXPECT_EQ(picker.provinceArray[picker.provinceIndex]->addressId, 33);
    EXPECT_EQ(picker.cityArray[picker.cityIndex]->addressId, 3301);
    EXPECT_EQ(picker.countyArray[picker.countyIndex]->addressId, 330106);
    EXPECT_EQ(picker.locatePicker->selectedRowInComponent(2), picker.countyIndex);
}

TEST_F(AddressTest, ThePickerSheetConfirmsTheShownRegionOrPutsBackTheOldOne)
{
    // Taps the toolbar button whose item has the given title, and fails the test if no item has
    // it.
    auto tapItem = [&](KXLocationView& sheet, const QString& title) {
        for (const auto& item : sheet.toolbar->items())
            if (item->title == title) {
                ui::TouchSimulator(window).tap(*sheet.toolbar->buttonForItem(*item));
                settle();
                return;
            }
        ADD_FAILURE() << "no toolbar item " << title.toStdString();
    };

    // A new address: the wheels show the first region while the field is
    // empty; "确定" takes that region as it stands.
    auto editor = openEditor(nullptr);
    auto& sheet = *editor->locateView;
    // Closed, the 260-point sheet (44-point toolbar over 216-point wheels) sits just below a
    // 667-point screen.
    EXPECT_EQ(sheet.frame(), (ui::Rect{{0, 667}, {375, 260}}));
    EXPECT_EQ(sheet.toolbar->frame(), (ui::Rect{{0, 0}, {375, 44}}));
    EXPECT_EQ(sheet.locatePicker->frame(), (ui::Rect{{0, 44}, {375, 216}}));
    editor->selectAreaView();
    settle();
    EXPECT_EQ(sheet.frame().maxY(), 667) << "the whole sheet, bar and wheels, is on screen";
    EXPECT_TRUE(editor->areaLabel->text().isEmpty());
    // With the area field empty, 确定 takes the first province, city and county as shown and closes
    // the sheet.
    tapItem(sheet, QStringLiteral("确定"));
    const auto first = sheet.provinceArray.first();
    const auto firstCity = first->sortedSubItemsArray().first();
    const auto firstCounty = firstCity->sortedSubItemsArray().first();
    EXPECT_EQ(editor->addressData->provinceId, first->addressId);
    EXPECT_EQ(editor->addressData->countyId, firstCounty->addressId);
    EXPECT_EQ(editor->areaLabel->text(), first->addressName + firstCity->addressName + firstCounty->addressName);
    EXPECT_EQ(sheet.top(), 667) << "确定 closes the sheet";

    // An address with a region: turning a wheel shows the new region at
    // once, "取消" puts back the region and the wheels of the opening.
    auto record = std::make_shared<QOVAAddressData>();
    record->provinceId = 33;
    record->cityId = 3301;
    record->countyId = 330106;
    record->province = QStringLiteral("浙江省");
    record->city = QStringLiteral("杭州市");
    record->county = QStringLiteral("西湖区");
    auto second = openEditor(record);
    auto& wheels = *second->locateView;
    // The wheel rows at opening, which 取消 must restore.
    const int rows[3] = {wheels.provinceIndex, wheels.cityIndex, wheels.countyIndex};
    second->selectAreaView();
    settle();
    wheels.locatePicker->selectRow(0, 0, false);
    // Turning a wheel writes the new region into the edited address at once.
    wheels.didSelectRow(*wheels.locatePicker, 0, 0);
    const auto& edited = *second->addressData;
    EXPECT_EQ(edited.provinceId, first->addressId);
    // 取消 puts back the ids, the names, the label and the wheel rows from the opening, and closes
    // the sheet.
    tapItem(wheels, QStringLiteral("取消"));
    EXPECT_EQ(edited.provinceId, 33);
    EXPECT_EQ(edited.cityId, 3301);
    EXPECT_EQ(edited.countyId, 330106);
    EXPECT_EQ(edited.county, QStringLiteral("西湖区"));
    EXPECT_EQ(second->areaLabel->text(), QStringLiteral("浙江省杭州市西湖区"));
    EXPECT_EQ(wheels.locatePicker->selectedRowInComponent(0), rows[0]);
    EXPECT_EQ(wheels.locatePicker->selectedRowInComponent(2), rows[2]);
    EXPECT_EQ(wheels.countyIndex, rows[2]);
    EXPECT_EQ(wheels.top(), 667);
}

TEST_F(AddressTest, LocatingByPermissionAndPlace)
{
    // Each case gives the permission state, the placemark the lookup returns (none for an error),
    // the tip expected and the ids after locating. 0 means unchanged.
    struct Case {
        const char* what;
        bool enabled;
        device::AuthorizationStatus status;
        std::optional<device::Placemark> place; // none: the geocoder fails
        QString tip;                             // empty: no tip
        int provinceId, cityId, countyId;        // 0: unchanged
    };
    using S = device::AuthorizationStatus;
    const QList<Case> cases{
        {"off", false, S::AuthorizedWhenInUse, {}, "定位失败，请开启定位功能", 0, 0, 0},
        {"denied", true, S::Denied, {}, "定位失败，请开启定位功能", 0, 0, 0},
        {"matched", true, S::AuthorizedWhenInUse, device::Placemark{"浙江省", "杭州市", "西湖区"}, "", 33, 3301, 330106},
        {"asked first", true, S::NotDetermined, device::Placemark{"广东省", "深圳市", "南山区"}, "", 44, 4403, 440305},
        {"municipality", true, S::AuthorizedWhenInUse, device::Placemark{"北京市", "", "朝阳区"}, "", 11, 1101, 110105},
        {"no district", true, S::AuthorizedWhenInUse, device::Placemark{"广东省", "深圳市", ""}, "定位失败，未找到相关位置", 0, 0, 0},
        {"county unknown", true, S::AuthorizedWhenInUse, device::Placemark{"广东省", "深圳市", "火星区"}, "定位失败，未找到相关位置", 0, 0, 0},
        {"geocoder error", true, S::AuthorizedWhenInUse, std::nullopt, "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        presenter->tips.clear();
        auto source = std::make_shared<device::ScriptedLocationSource>();
        source->enabled = c.enabled;
        source->status = c.status;
        // Every case gets the same fix on start; only the permission and the placemark differ.
        source->fixOnStart = device::LocationFix{30.27, 120.15, 65, 0};
        device::setLocationSource(source);
        const auto place = c.place;
        // The lookup answers at once with the case's placemark, or with an error.
        device::setPlaceLookup([place](const device::LocationFix&, device::GeocodeCompletion done) {
            if (place)
                done({*place}, std::nullopt);
            else
                done({}, device::GeocodeError{QStringLiteral("offline")});
        });
        auto editor = openEditor(nullptr);
        editor->locateButtonPressed();
        // When permission is not yet decided the source is asked once, and no spinner runs before
        // the answer.
        if (c.status == S::NotDetermined) {
            EXPECT_EQ(source->requests, 1);
            EXPECT_TRUE(editor->activityIndicatorView->isHidden()) << "nothing runs before the answer";
        }
        // With location on and authorized, the spinner replaces the button while locating.
        if (c.enabled && c.status == S::AuthorizedWhenInUse) {
            EXPECT_TRUE(editor->locateButton->isHidden()) << "spinner in place of the button";
            EXPECT_FALSE(editor->activityIndicatorView->isHidden());
        }
        settle();
        // Location off and denied share a tip. A district that is empty or not in the library
        // gives the not-found tip. A geocoder error shows nothing and changes nothing. A
        // municipality with an empty city name still resolves all three ids.
        EXPECT_EQ(presenter->tips, c.tip.isEmpty() ? QStringList{} : QStringList{c.tip});
        EXPECT_FALSE(editor->locateButton->isHidden());
        EXPECT_EQ(editor->addressData->provinceId, c.provinceId);
        EXPECT_EQ(editor->addressData->cityId, c.cityId);
        EXPECT_EQ(editor->addressData->countyId, c.countyId);
        // A located county also turns the county wheel to it.
        if (c.countyId)
            EXPECT_EQ(editor->locateView->countyArray[editor->locateView->countyIndex]->addressId, c.countyId);
    }
}

} // namespace

namespace {

TEST_F(AddressTest, PicturesOfTheListAndTheEditor)
{
    // The demo reply holds three addresses.
    auto list = openList(feedstest::demoReply(QStringLiteral("address.getList")), false);
    ASSERT_EQ(list->addresses().size(), 3);
    settle();
    EXPECT_FALSE(savePicture(QStringLiteral("orders-address-list.png")).isEmpty());

    // The second demo address has a region, so the editor's label shows "浙江省杭州市西湖区" with the sheet
    // open.
    auto editor = std::make_shared<AddressEditViewController>(list->addresses()[1]);
    nav->pushViewController(editor, false);
    settle();
    editor->selectAreaView();
    settle();
    EXPECT_EQ(editor->locateView->frame().maxY(), 667);
    EXPECT_EQ(editor->areaLabel->text(), QStringLiteral("浙江省杭州市西湖区"));
    EXPECT_FALSE(savePicture(QStringLiteral("orders-address-editor.png")).isEmpty());
}

} // namespace
