// The whole shopping road as a user walks it, on the app's own screens
// against the demo shop: the daily list, a goods' detail, the size and
// colour sheet, the cart, checkout with a new address from the region
// picker, a wallet payment at the sandbox, the result, and the order through
// its states to a review with a picture.

#include "tests/road/road_support.h"

#include "goods/detail/GoodsDetailView.h"
#include "goods/detail/GoodsDetailViewController.h"
#include "goods/detail/SkuSelectView.h"
#include "goods/shopping/DailyGoodsCell.h"
#include "goods/shopping/ShoppingViewController.h"
#include "orders/address/AddressEditViewController.h"
#include "orders/address/AddressListViewController.h"
#include "orders/address/KXLocationView.h"
#include "orders/cart/ShoppingCartViewController.h"
#include "orders/checkout/PaymentResultViewController.h"
#include "orders/checkout/PaymentTypeView.h"
#include "orders/checkout/PaymentViewController.h"
#include "orders/order/MyOrdersViewController.h"
#include "orders/order/OrderCell.h"
#include "orders/review/CommentGoodsCell.h"
#include "orders/review/CommentGoodsViewController.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAOrderData.h"
#include "storage/QOVAAddressLibrary.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/TouchAbleTableView.h"
#include "platform/views/alert_view.h"
#include "platform/views/picker_view.h"
#include "platform/views/text_field.h"

#include <QImage>
#include <QSqlQuery>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// The lines of an order record: goods id, SKU and count of each.
struct Line {
    QString goodsId;
    qint64 skuId = 0;
    int count = 0;
    bool operator==(const Line&) const = default;
};

QList<Line> linesOf(const QList<std::shared_ptr<OrderGroupData>>& groups)
{
    QList<Line> lines;
    for (const auto& group : groups)
        for (const auto& goods : group->orderGoodsArray)
            lines << Line{goods->goodsId, goods->skuId, goods->count};
    return lines;
}

std::string describe(const QList<Line>& lines)
{
    QStringList parts;
    for (const Line& l : lines)
        parts << QStringLiteral("%1/%2×%3").arg(l.goodsId).arg(l.skuId).arg(l.count);
    return parts.join(u' ').toStdString();
}

// The first view of the class in the tree, depth first.
template <class V>
std::shared_ptr<V> findView(const std::shared_ptr<ui::View>& root)
{
    if (auto found = std::dynamic_pointer_cast<V>(root))
        return found;
    for (const auto& child : root->subviews())
        if (auto found = findView<V>(child))
            return found;
    return nullptr;
}

// The row of a picker wheel whose entry has the id.
int rowWithId(const QList<std::shared_ptr<AddressItemData>>& entries, int id)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i]->addressId == id)
            return i;
    return -1;
}

class ShoppingRoadTest : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure())
            return;
        // The photo album hands over one picture.
        screens::directory().uiKit.imagePicker.fill(
            [this](int, std::function<void(const ui::Image&)> picked, std::function<void()>) {
                pick = std::move(picked);
                return std::make_shared<ui::ViewController>();
            });
    }

    // Spins the region wheel of the picker to the entry, as a finger does.
    void spin(KXLocationView& picker, int component, int id)
    {
        const int row = rowWithId(component == 0 ? picker.provinceArray
                                  : component == 1 ? picker.cityArray
                                                   : picker.countyArray,
                                  id);
        ASSERT_GE(row, 0) << "no region " << id << " on wheel " << component;
        picker.locatePicker->selectRow(row, component, true);
        picker.didSelectRow(*picker.locatePicker, row, component);
        settle();
    }

    // The screens of the stack by class, for failure messages.
    std::string stack() const
    {
        std::string names;
        for (const auto& screen : nav->viewControllers())
            names += std::string(typeid(*screen).name()) + " ";
        return names;
    }

    std::function<void(const ui::Image&)> pick;
};

TEST_F(ShoppingRoadTest, FromTheDailyListToAReviewedOrder)
{
    signIn();
    if (HasFatalFailure())
        return;

    // The daily list, from the shop.
    auto tab = std::make_shared<ShoppingViewController>();
    show(tab);
    settle();
    auto list = tab->tableView.lock();
    ASSERT_TRUE(list);
    ASSERT_GT(tab->numberOfSectionsInTableView(*list), 3) << "no daily goods shown";

    // Goods N: the first of the list's third row not sold out.
    std::shared_ptr<DailyGoodsView> card;
    for (int position = 4; position < 40 && !card; ++position) {
        const auto path = tab->indexPathForGoodsPosition(position);
        ASSERT_TRUE(path) << "the list ended at " << position;
        list->scrollToRowAtIndexPath(*path, ui::TableViewScrollPosition::Middle, false);
        settle();
        auto cell = std::dynamic_pointer_cast<DailyGoodsCell>(list->cellForRowAtIndexPath(*path));
        ASSERT_TRUE(cell);
        auto view = position % 2 == 0 ? cell->leftGoodsView : cell->rightGoodsView;
        if (view->goodsInfoData() && !view->goodsInfoData()->isSoldOut)
            card = view;
    }
    ASSERT_TRUE(card);
    const auto tapped = card->goodsInfoData();
    const qint64 goodsId = tapped->goodsId;
    tap(*card->imageView);

    // Its detail is goods N.
    auto detail = topAs<GoodsDetailViewController>();
    ASSERT_TRUE(detail) << "the tap opened no goods page";
    auto page = detail->currentGoodsView();
    ASSERT_TRUE(page && page->goodsInfoData());
    EXPECT_EQ(page->goodsId(), goodsId);
    EXPECT_EQ(page->goodsInfoData()->goodsId, goodsId);
    EXPECT_EQ(page->goodsInfoData()->name, tapped->name);
    EXPECT_FALSE(savePicture(QStringLiteral("road-1-goods.png")).isEmpty());

    // Colour and size on the sheet: an SKU with at least two in stock, two of them.
    std::shared_ptr<GoodsSKUData> sku;
    for (const auto& s : page->goodsInfoData()->skuArray)
        if (!sku && s->stockCount >= 2)
            sku = s;
    ASSERT_TRUE(sku) << "goods " << goodsId << " has no SKU in stock";
    tap(*page->addCartButton);
    auto sheet = detail->skuSelectView();
    ASSERT_TRUE(sheet && !detail->skuBackgroundView()->isHidden()) << "no sheet";
    for (const auto& button : sheet->colorButtonsArray)
        if (button->titleForState(ui::ControlStates::Normal) == sku->color)
            tap(*button);
    for (const auto& button : sheet->sizeButtonsArray)
        if (button->titleForState(ui::ControlStates::Normal) == sku->size)
            tap(*button);
    ASSERT_EQ(sheet->buySkuId, sku->skuId) << "the colour and size chose no SKU";
    tap(*sheet->addButton);
    EXPECT_EQ(sheet->buyCount, 2);
    EXPECT_FALSE(savePicture(QStringLiteral("road-2-sheet.png")).isEmpty());
    tap(*detail->skuConfirmButton());
    EXPECT_TRUE(presenter->tips.isEmpty()) << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->cartCount, 2);
    EXPECT_EQ(page->shoppingCartCountLabel->text(), QStringLiteral("2"));

    // The cart shows it with its count.
    auto cartButton = page->shoppingCartButton.lock();
    ASSERT_TRUE(cartButton);
    tap(*cartButton);
    auto cart = topAs<ShoppingCartViewController>();
    ASSERT_TRUE(cart) << "the cart button opened no cart";
    QList<std::shared_ptr<OrderGroupData>> cartGroups;
    for (const auto& object : cart->dataSource->listArray())
        if (auto group = std::dynamic_pointer_cast<OrderGroupData>(object))
            cartGroups << group;
    const QList<Line> bought{{QString::number(goodsId), sku->skuId, 2}};
    ASSERT_EQ(linesOf(cartGroups), bought) << describe(linesOf(cartGroups));
    EXPECT_EQ(cartGroups[0]->orderGoodsArray[0]->name, tapped->name);
    if (cart->selectedGoods().isEmpty())
        tap(*cart->allSelectButton);
    ASSERT_EQ(cart->selectedGoods().size(), 1);
    EXPECT_FALSE(savePicture(QStringLiteral("road-3-cart.png")).isEmpty());
    tap(*cart->goToPayButton);

    // Checkout shows the same lines and count.
    auto checkout = topAs<PaymentViewController>();
    ASSERT_TRUE(checkout) << "no checkout";
    ASSERT_TRUE(checkout->orderData);
    EXPECT_EQ(linesOf(checkout->orderData->orderGroupArray), bought) << describe(linesOf(checkout->orderData->orderGroupArray));
    EXPECT_EQ(checkout->orderData->buyCount, 2);
    EXPECT_TRUE(checkout->orderData->orderId.isEmpty());
    const float price = checkout->orderData->price;
    EXPECT_GT(price, 0);

    // A new address with the region picker.
    std::shared_ptr<ui::Button> addressButton;
    ASSERT_TRUE(checkout->harvestingView);
    for (const auto& v : checkout->harvestingView->subviews())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v); b && !addressButton)
            addressButton = b;
    ASSERT_TRUE(addressButton) << "no address card at the top of checkout";
    tap(*addressButton);
    if (auto addresses = topAs<AddressListViewController>()) {
        // The demo account has addresses already: "新增".
        auto bar = findView<NaviBarView>(addresses->view());
        ASSERT_TRUE(bar && bar->rightButton);
        tap(*bar->rightButton);
    }
    auto editor = topAs<AddressEditViewController>();
    ASSERT_TRUE(editor) << "no address editor";
    editor->nameField->setText(QStringLiteral("林小夏"));
    editor->phoneField->setText(QStringLiteral("13800001234"));
    editor->zipCodeField->setText(QStringLiteral("310012"));
    editor->addressField->setText(QStringLiteral("文三路 90 号"));
    tap(*editor->areaLabel);
    auto picker = editor->locateView;
    ASSERT_TRUE(picker);
    EXPECT_LT(picker->top(), window->height()) << "the picker came up";
    spin(*picker, 0, 33);
    spin(*picker, 1, 3301);
    spin(*picker, 2, 330106);
    EXPECT_EQ(editor->areaLabel->text(), QOVAAddressLibrary::sharedLibrary().getPCCStringWithProvinceId(33, 3301, 330106));
    EXPECT_FALSE(savePicture(QStringLiteral("road-4-address.png")).isEmpty());
    tap(*editor->doneButton);
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("保存成功"))) << presenter->tips.join(u',').toStdString();
    // Opened from the list of addresses: the saved one is chosen there.
    if (auto addresses = topAs<AddressListViewController>()) {
        ASSERT_FALSE(addresses->addresses().isEmpty());
        EXPECT_EQ(addresses->addresses().last()->name, QStringLiteral("林小夏"));
        auto row = addresses->addressTableView->cellForRowAtIndexPath({0, int(addresses->addresses().size()) - 1});
        ASSERT_TRUE(row);
        tap(*row);
    }
    ASSERT_EQ(top(), checkout) << "the address went back to checkout: " << stack();
    ASSERT_TRUE(checkout->orderData->addressData) << "checkout shows no address";
    EXPECT_EQ(checkout->orderData->addressData->name, QStringLiteral("林小夏"));
    EXPECT_EQ(checkout->orderData->addressData->countyId, 330106);
    EXPECT_EQ(linesOf(checkout->orderData->orderGroupArray), bought);

    // The wallet, set to succeed; the result says "支付成功".
    ASSERT_TRUE(checkout->paymentView);
    auto wallet = checkout->paymentView->buttonForKind(PaymentViewController::Wallet);
    ASSERT_TRUE(wallet) << "no wallet among the payment kinds";
    checkout->tableView->scrollRectToVisible(wallet->convertRectTo(wallet->bounds(), checkout->tableView.get()), false);
    settle();
    tap(*wallet);
    EXPECT_EQ(checkout->paymentView->currentPaymentType(), PaymentViewController::Wallet);
    EXPECT_FALSE(savePicture(QStringLiteral("road-5-checkout.png")).isEmpty());
    tap(*checkout->payButton);
    advance(device::kPaymentAnswerDelay + 0.1);
    settle();
    ASSERT_EQ(device::WalletKit::shared().payments().size(), 1);
    auto result = topAs<PaymentResultViewController>();
    ASSERT_TRUE(result) << "no result screen: " << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(result->resultType(), PaymentResultViewController::Paid);
    EXPECT_EQ(result->pictureView->image().qimage(), ui::Image::named(QStringLiteral("payTipSuccess.png")).qimage()) << "支付成功";
    EXPECT_FALSE(savePicture(QStringLiteral("road-6-result.png")).isEmpty());
    const QString orderId = checkout->paying.orderId();
    ASSERT_FALSE(orderId.isEmpty());
    EXPECT_EQ(sentCount("order.pay"), 1);
    EXPECT_EQ(shop.store().value(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt(), 1);

    // The order under "待发货".
    auto orders = std::dynamic_pointer_cast<MyOrdersViewController>(screens::directory().orders.myOrders());
    ASSERT_TRUE(orders);
    nav->pushViewController(orders, true);
    settle();
    auto openTab = [&](const QString& title) {
        for (const auto& button : orders->tabs().switchButtons)
            if (button->titleForState(ui::ControlStates::Normal) == title)
                tap(*button);
    };
    auto shownOrders = [&] {
        QStringList ids;
        for (const auto& order : orders->orders())
            ids << QStringLiteral("%1:%2").arg(order->orderId).arg(order->status);
        return ids;
    };
    openTab(QStringLiteral("待发货"));
    EXPECT_EQ(shownOrders(), QStringList{orderId + ":2"});
    EXPECT_FALSE(savePicture(QStringLiteral("road-7-to-ship.png")).isEmpty());

    // The demo clock ships it: "待收货".
    clock->advanceBy(kClockMinutes * 60 + 1);
    openTab(QStringLiteral("待收货"));
    ASSERT_EQ(shownOrders(), QStringList{orderId + ":4"});

    // Confirming receipt.
    auto orderList = orders->tableView.lock();
    ASSERT_TRUE(orderList);
    auto orderRow = std::dynamic_pointer_cast<OrderCell>(orderList->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(orderRow);
    auto receipt = orderRow->orderStateView->redButton;
    EXPECT_EQ(receipt->titleForState(ui::ControlStates::Normal).trimmed(), QStringLiteral("确认收货"));
    tap(*receipt);
    ASSERT_TRUE(orders->receiptAlert) << "no receipt question";
    tap(*orders->receiptAlert->buttonAtIndex(0)); // "确定"
    EXPECT_EQ(shop.store().value(QStringLiteral("SELECT status FROM orders WHERE id = ?"), {orderId}).toInt(), 8);
    openTab(QStringLiteral("待评价"));
    ASSERT_EQ(shownOrders(), QStringList{orderId + ":8"});

    // A review with a picture.
    orderRow = std::dynamic_pointer_cast<OrderCell>(orderList->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(orderRow);
    tap(*orderRow->orderStateView->redButton); // "去评价"
    auto review = topAs<CommentGoodsViewController>();
    ASSERT_TRUE(review) << "no review screen";
    ASSERT_TRUE(review->goodsArray && review->goodsArray->size() == 1);
    EXPECT_EQ(review->goodsArray->at(0)->goodsId, QString::number(goodsId));
    auto reviewRow = std::dynamic_pointer_cast<CommentGoodsCell>(review->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(reviewRow);
    reviewRow->commentTextView->setText(QStringLiteral("颜色和图片一样，很合身"));
    reviewRow->textViewDidChange(*reviewRow->commentTextView);
    tap(*reviewRow->addPicButton);
    auto sheetOfSources = ui::ActionSheet::visibleSheet();
    ASSERT_TRUE(sheetOfSources);
    for (int i = 0; i < sheetOfSources->numberOfButtons(); ++i)
        if (sheetOfSources->buttonTitleAtIndex(i) == QStringLiteral("从相册中选择"))
            tap(*sheetOfSources->buttonAtIndex(i));
    ASSERT_TRUE(pick) << "no photo album";
    QImage photo(320, 240, QImage::Format_RGB32);
    photo.fill(QColor(200, 120, 160));
    pick(ui::Image::fromQImage(photo));
    settle();
    ASSERT_EQ(review->goodsArray->at(0)->postImagesDataArray.size(), 1);
    EXPECT_FALSE(savePicture(QStringLiteral("road-8-review.png")).isEmpty());
    tap(*review->submitButton);
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("评价成功"))) << presenter->tips.join(u',').toStdString();
    QSqlQuery kept = shop.store().run(QStringLiteral("SELECT content, pictures FROM reviews WHERE order_id = ? AND goods_id = ?"),
                                      {orderId, goodsId});
    ASSERT_TRUE(kept.next()) << "no review kept";
    EXPECT_EQ(kept.value(0).toString(), QStringLiteral("颜色和图片一样，很合身"));
    EXPECT_EQ(kept.value(1).toInt(), 1);
    EXPECT_EQ(shop.store().value(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt(), 1) << "one order all along";
}

} // namespace
