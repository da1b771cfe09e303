#pragma once

#include "orders/cart/ShoppingCartCell.h"
#include "orders/checkout/CheckoutDelegates.h"
#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/views/table_view.h"

#include <QSet>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}
class CartGoodsDeleteDelegate;
class OrderGoodsData;
class QOVAStyleDataSource;
class TouchAbleTableView;

// The shopping cart: the whole cart in one "cart.get", grouped by shop, the
// user's ticks kept on disk by SKU, the total of the ticked lines, deleting
// lines and going to checkout with the ticked ones.
class ShoppingCartViewController : public QOVAViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ShoppingCartCellDelegate,
                                   public GroupHeaderViewSelectDelegate,
                                   public TimerLabelDelegate,
                                   public CartRefreshDelegate {
public:
    static constexpr int kPageId = 12;

    ShoppingCartViewController();
    ~ShoppingCartViewController() override;

    void viewDidLoad() override;

    // Reloads the cart; asked while a load runs, it reloads once that ends.
    void getCartList();
    bool isLoading() const { return isLoading_; }

    std::weak_ptr<CartGoodsDeleteDelegate> delegate;
    std::shared_ptr<QOVAStyleDataSource> dataSource;

    // Recomputes every shop's total and the bottom total.
    void calculateTotalPrice();
    // The bottom total, rounded to whole fen.
    void showBottomTotalPrice(float total);
    void allSelectButtonPressed();
    void goToPayPressed();
    void allSelectButtonPressedAction(ui::Button&);
    void goToPayAction(ui::Button&);
    void reloadTableView();
    // The ticked lines, shop by shop and line by line.
    QList<std::shared_ptr<OrderGoodsData>> selectedGoods() const;
    const QList<std::shared_ptr<GroupHeaderView>>& headerViews();

    std::shared_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<ui::ImageView> bottomPayView;
    std::shared_ptr<ui::Button> allSelectButton;
    std::shared_ptr<ui::Label> priceInt;
    std::shared_ptr<ui::Label> priceDecimal;
    std::shared_ptr<ui::Button> goToPayButton;
    std::shared_ptr<ui::View> nonDataTipView;
    std::shared_ptr<ui::View> benefitHeaderView;

    // Rows and headers.
    void didSelectShoppingCartCell(ShoppingCartCell& cell) override;
    void didDeleteShoppingCartCell(ShoppingCartCell& cell) override;
    void didSelectAllWithGroupHeaderView(GroupHeaderView& header, bool isSelect) override;
    void timeUp(TimerLabel& label) override;
    void shoppingCartShouldRefresh() override { getCartList(); }

    // Table.
    using QOVAViewController::implements;
    bool implements(ShoppingCartCellDelegate::Op) const override { return true; }
    bool implements(TimerLabelDelegate::Op) const override { return true; }
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    using ui::TableViewDataSource::cellForRowAtIndexPath;

private:
    void restoreTicks();
    void saveTicks();
    void removeLine(const std::shared_ptr<OrderGoodsData>& goods);
    std::shared_ptr<OrderGoodsData> goodsAt(ui::IndexPath path) const;
    std::shared_ptr<ui::View> makeNonDataTipView();
    std::shared_ptr<ui::View> makeBenefitHeaderView();

    bool isLoading_ = false;
    bool loadAgain_ = false;
    base::ScopedObserver goodsOrderedObserver_;
    QList<std::shared_ptr<GroupHeaderView>> headerViewArray_;
    bool headersBuilt_ = false;
    // Lines whose "cart.delete" is out.
    QSet<const OrderGoodsData*> deleting_;
};
