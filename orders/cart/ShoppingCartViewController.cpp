/*
 * The cart screen. It loads the cart's shop groups into dataSource and shows each group as two
 * table sections: an even section carrying only the shop header, and the odd section after it
 * holding that shop's goods rows. Ticks live in each line's isSelected; they are saved to a local
 * cache by skuId after every change and restored after every load. Totals flow from each header's
 * calculateTotalPrice up to the bottom bar. A delete waits for the service's answer, an order
 * placed anywhere reloads the list, and checkout hands the ticked lines to PaymentViewController.
 */
#include "orders/cart/ShoppingCartViewController.h"

#include "orders/OrderScreen.h"
#include "orders/OrderStyle.h"
#include "orders/checkout/PaymentViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAOrderData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/CartGoodsDeleteDelegate.h"
#include "ui/NaviBarView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include <cmath>

namespace {

using namespace orderstyle;


// Yields null for a null object or one that is not a group, and callers skip those.
std::shared_ptr<OrderGroupData> groupOf(const base::ObjectPtr& object)
{
    return std::dynamic_pointer_cast<OrderGroupData>(object);
}

} // namespace

ShoppingCartViewController::ShoppingCartViewController()
{
    pageId = kPageId;
    trackedViewName = QStringLiteral("购物车页面");
    dataSource = std::make_shared<QOVAStyleDataSource>();
}

ShoppingCartViewController::~ShoppingCartViewController() = default;

void ShoppingCartViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    view()->setBackgroundColor(kBackground);
    // shared_from_this requires the controller to be owned by a shared_ptr before its view loads.
    auto self = std::static_pointer_cast<ShoppingCartViewController>(shared_from_this());

    // The table is H - 120 tall. The 61-point pay bar is added over the screen's bottom.
    tableView = orderscreen::makeScreenTable(self, H - 120, kBackground);
    view()->addSubview(tableView);
    mainScrollView = tableView;

    orderscreen::addNaviBar(self, QStringLiteral("我的购物车"));

    bottomPayView = std::make_shared<ui::ImageView>(ui::Rect{{0, H - 61}, {W, 61}});
    bottomPayView->setBackgroundColor(ui::Color::white());
    bottomPayView->setUserInteractionEnabled(true);
    allSelectButton = std::make_shared<ui::Button>(ui::Rect{{10, 13}, {40, 40}});
    allSelectButton->setImage(ui::Image::named(QStringLiteral("payNormal.png")), ui::ControlStates::Normal);
    allSelectButton->setImage(ui::Image::named(QStringLiteral("paySelect.png")), ui::ControlStates::Selected);
    allSelectButton->addTarget(self, &ShoppingCartViewController::allSelectButtonPressedAction, ui::ControlEvent::TouchUpInside);
    bottomPayView->addSubview(allSelectButton);
    auto totalCaption = std::make_shared<ui::Label>(ui::Rect{{allSelectButton->right(), 25}, {37, 15}});
    totalCaption->setFont(ui::Font::systemFont(14));
    totalCaption->setText(QStringLiteral("总价:"));
    totalCaption->setBackgroundColor(ui::Color::clear());
    bottomPayView->addSubview(totalCaption);
    // Starts 0 wide. showBottomTotalPrice sizes it to its text and moves priceDecimal right after
    // it.
    priceInt = std::make_shared<ui::Label>(ui::Rect{{totalCaption->right(), 24}, {0, 16}});
    priceInt->setFont(ui::Font::boldSystemFont(15));
    priceInt->setTextColor(kPink);
    priceInt->setBackgroundColor(ui::Color::clear());
    bottomPayView->addSubview(priceInt);
    priceDecimal = std::make_shared<ui::Label>(ui::Rect{{totalCaption->right(), 28}, {18, 12}});
    priceDecimal->setFont(ui::Font::boldSystemFont(12));
    priceDecimal->setTextColor(kPink);
    priceDecimal->setBackgroundColor(ui::Color::clear());
    bottomPayView->addSubview(priceDecimal);
    goToPayButton = std::make_shared<ui::Button>(ui::Rect{{W - 100, 20}, {90, 30}});
    goToPayButton->setBackgroundColor(kPink);
    goToPayButton->setTitle(QStringLiteral("去结算 "), ui::ControlStates::Normal);
    goToPayButton->titleLabel()->setFont(ui::Font::systemFont(13));
    goToPayButton->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{70, 7.5}, {7.5, 15}});
    arrow->setImage(ui::Image::named(QStringLiteral("buySuitArrow.png")));
    goToPayButton->addSubview(arrow);
    goToPayButton->addTarget(self, &ShoppingCartViewController::goToPayAction, ui::ControlEvent::TouchUpInside);
    bottomPayView->addSubview(goToPayButton);
    view()->addSubview(bottomPayView);

    // An order placed anywhere took its goods out of the cart.
    goodsOrderedObserver_ = base::ScopedObserver(kCartGoodsOrderedNotification,
                                                 [this](const base::Notification&) { getCartList(); });

    // On the first load, table and bar stay hidden until the answer arrives. If the data was
    // already requested, the view is drawn from it without a new request.
    if (!dataSource->isRequested) {
        tableView->setHidden(true);
        bottomPayView->setHidden(true);
        getCartList();
    } else {
        reloadTableView();
        calculateTotalPrice();
    }
}

void ShoppingCartViewController::allSelectButtonPressedAction(ui::Button&)
{
    allSelectButtonPressed();
}

void ShoppingCartViewController::goToPayAction(ui::Button&)
{
    goToPayPressed();
}

// Loading ------------------------------------------------------------------------------

void ShoppingCartViewController::getCartList()
{
    // A reload asked while a load runs is done after it: the running one may
    // have been answered before the cart changed.
    if (isLoading_) {
        loadAgain_ = true;
        return;
    }
    // loadAgain_ is cleared at the start, so only reloads asked for during this request trigger
    // another one.
    isLoading_ = true;
    loadAgain_ = false;
    // getCartList can run before the view exists, so every view access below is guarded.
    if (isViewLoaded())
        waitingView()->startAnimating();
    // The callback holds the screen weakly. An answer arriving after the screen is gone is
    // dropped.
    std::weak_ptr<ShoppingCartViewController> weak =
        std::static_pointer_cast<ShoppingCartViewController>(shared_from_this());
    QOVADotNetAPIManager::getCartListWithBlock(
        [weak](const QList<std::shared_ptr<OrderGroupData>>& groups, const std::optional<net::Error>& error) {
            auto self = weak.lock();
            if (!self)
                return;
            // If another load was asked for meanwhile, this answer is discarded unused and the
            // waiting view keeps spinning for the new request.
            self->isLoading_ = false;
            if (self->loadAgain_) {
                self->getCartList();
                return;
            }
            if (self->isViewLoaded()) {
                self->waitingView()->stopAnimating();
                self->tableView->setHidden(false);
                self->bottomPayView->setHidden(false);
            }
            // On failure the shown groups, ticks and headers stay as they were, but table and bar
            // are unhidden above.
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            // Null groups are dropped. lines counts goods lines, not quantities: groups holding 2
            // and 3 lines report 5.
            self->dataSource->isRequested = true;
            QList<base::ObjectPtr> list;
            int lines = 0;
            for (const auto& group : groups) {
                if (!group)
                    continue;
                list << group;
                lines += int(group->orderGoodsArray.size());
            }
            self->dataSource->mutableListArray() = list;
            self->dataSource->noMoreData = true;
            // Clearing deleting_ makes answers to deletes sent before this load return early,
            // since remove finds nothing.
            self->deleting_.clear();
            // Ticks are restored before headers are rebuilt and totals computed, so both reflect
            // the cached ticks.
            self->restoreTicks();
            self->headerViewArray_.clear();
            self->headersBuilt_ = false;
            self->reloadTableView();
            self->calculateTotalPrice();
            if (auto d = self->delegate.lock())
                d->needRefreshCartTipWithTotalCount(lines);
        });
}

// For lines that can be ticked, the cache decides: a skuId missing from the map reads as false.
// Lines that cannot be ticked keep the isSelected the service sent. With no cache at all, nothing
// changes.
void ShoppingCartViewController::restoreTicks()
{
    const auto cache = QOVALocalDataManager::loadShoppingCartSelectCacheFromLocal();
    if (!cache)
        return;
    for (const auto& object : dataSource->listArray()) {
        auto group = groupOf(object);
        if (!group)
            continue;
        for (const auto& goods : group->orderGoodsArray) {
            if (goods && isSelectableCartGoods(*goods))
                goods->isSelected = cache->value(QString::number(goods->skuId)).toBool();
        }
    }
}

// Rewrites the whole cache from the current ticks, so an unticked or removed line loses its entry.
// Two lines with the same skuId share one key.
void ShoppingCartViewController::saveTicks()
{
    QVariantMap ticks;
    for (const auto& goods : selectedGoods())
        ticks.insert(QString::number(goods->skuId), true);
    QOVALocalDataManager::saveShoppingSelectCartCacheToLocal(ticks);
}

// Groups in list order, lines in group order; payment receives them in this order.
QList<std::shared_ptr<OrderGoodsData>> ShoppingCartViewController::selectedGoods() const
{
    QList<std::shared_ptr<OrderGoodsData>> ticked;
    for (const auto& object : dataSource->listArray()) {
        if (auto group = groupOf(object)) {
            for (const auto& goods : group->orderGoodsArray)
                if (goods && goods->isSelected)
                    ticked << goods;
        }
    }
    return ticked;
}

// Built once per data change and reused until getCartList or removeLine clears headersBuilt_.
// Every list entry gets a header, so position i always matches sections 2i and 2i + 1.
const QList<std::shared_ptr<GroupHeaderView>>& ShoppingCartViewController::headerViews()
{
    if (!headersBuilt_) {
        headerViewArray_.clear();
        auto self = std::static_pointer_cast<ShoppingCartViewController>(shared_from_this());
        int index = 0;
        for (const auto& object : dataSource->listArray()) {
            auto header = GroupHeaderView::create(groupOf(object), index++);
            header->delegate = std::static_pointer_cast<GroupHeaderViewSelectDelegate>(self);
            headerViewArray_ << header;
        }
        headersBuilt_ = true;
    }
    return headerViewArray_;
}

// Drawing ------------------------------------------------------------------------------

void ShoppingCartViewController::reloadTableView()
{
    // Nothing is drawn before the view loads.
    if (!isViewLoaded())
        return;
    tableView->reloadData();
    // The empty-cart tip replaces any coupon header and hides the pay bar. It needs noMoreData, so
    // an empty list before any answer shows no tip.
    if (dataSource->noMoreData && dataSource->listArray().isEmpty()) {
        benefitHeaderView.reset();
        if (!nonDataTipView)
            nonDataTipView = makeNonDataTipView();
        tableView->setTableHeaderView(nonDataTipView);
        bottomPayView->setHidden(true);
        return;
    }
    nonDataTipView.reset();
    auto user = QOVAGlobalInstance::sharedInstance()->userData();
    if (user && user->couponCount > 0) {
        if (!benefitHeaderView)
            benefitHeaderView = makeBenefitHeaderView();
        tableView->setTableHeaderView(benefitHeaderView);
    } else {
        tableView->setTableHeaderView(nullptr);
    }
    bottomPayView->setHidden(false);
}

std::shared_ptr<ui::View> ShoppingCartViewController::makeNonDataTipView()
{
    const double W = device::info().screenWidth;
    auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 320}});
    holder->setBackgroundColor(ui::Color::clear());
    // A list cell used as the placeholder, 20 points down in a 320-tall holder.
    auto cell = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, QString());
    cell->setFrame({{0, 20}, {W, 300}});
    cell->setNoneDisplayText(QStringLiteral("购物车还没有东东，快去选择喜欢的商品添加吧～"), 1);
    holder->addSubview(cell);
    return holder;
}

std::shared_ptr<ui::View> ShoppingCartViewController::makeBenefitHeaderView()
{
    const double W = device::info().screenWidth;
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 40}});
    header->setBackgroundColor(ui::Color::clear());
    auto button = std::make_shared<ui::Button>(ui::Rect{{10, 10}, {W - 20, 30}});
    button->setBackgroundColor(ui::Color::white());
    button->setTitle(QStringLiteral("您有可使用的优惠券,结算时自动使用"), ui::ControlStates::Normal);
    button->setTitleColor(kPink, ui::ControlStates::Normal);
    button->titleLabel()->setFont(ui::Font::systemFont(12));
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{W - 40, 9}, {8, 12.5}});
    arrow->setImage(ui::Image::named(QStringLiteral("singlePinkArrow.png")));
    button->addSubview(arrow);
    std::weak_ptr<ShoppingCartViewController> weak =
        std::static_pointer_cast<ShoppingCartViewController>(shared_from_this());
    // Weak capture keeps the header's button from holding the screen alive. The coupon list is
    // pushed only if the directory returns one.
    button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto list = screens::directory().promotions.couponList())
            self->pushViewController(list, true);
    });
    header->addSubview(button);
    return header;
}

// Totals -------------------------------------------------------------------------------

void ShoppingCartViewController::calculateTotalPrice()
{
    float sum = 0;
    bool allTicked = true;
    for (const auto& header : headerViews()) {
        header->calculateTotalPrice();
        sum += header->totalPrice;
        allTicked = allTicked && header->allSelectButton->isSelected();
    }
    if (allSelectButton)
        allSelectButton->setSelected(allTicked);
    showBottomTotalPrice(sum);
}

// Nothing happens before viewDidLoad has built the labels.
void ShoppingCartViewController::showBottomTotalPrice(float total)
{
    if (!priceInt)
        return;
    // Whole fen, so that a sum of single-precision prices just under a whole
    // number (298.99997) shows as that number.
    const qint64 fen = std::isfinite(total) ? qint64(std::llround(double(total) * 100)) : 0;
    // For example, 12.5 becomes 1250 fen and shows as "￥12." and "50"; 0.05 becomes 5 fen and
    // shows as "￥0." and "05". A non-finite total shows as 0.
    priceInt->setText(QStringLiteral("￥%1.").arg(fen / 100));
    // Measured against a huge box so the integer part stays on one line, then rounded up to whole
    // points.
    priceInt->setWidth(std::ceil(priceInt->sizeThatFits({1e6, 1e6}).width));
    priceDecimal->setText(QStringLiteral("%1").arg(fen % 100, 2, 10, QLatin1Char('0')));
    priceDecimal->setLeft(priceInt->right());
}

// Ticks ----------------------------------------------------------------------------------

void ShoppingCartViewController::didSelectShoppingCartCell(ShoppingCartCell&)
{
    // Saved before recomputing, so the cache matches what the total shows.
    saveTicks();
    calculateTotalPrice();
}

// Only lines that can be ticked follow the header. The shop's rows section, 2 × index + 1, is
// reloaded so their ticks redraw. The recompute may then turn the header tick off, for example
// when the shop has nothing selectable.
void ShoppingCartViewController::didSelectAllWithGroupHeaderView(GroupHeaderView& header, bool isSelect)
{
    if (auto group = header.orderGroupData()) {
        for (const auto& goods : group->orderGoodsArray)
            if (goods && isSelectableCartGoods(*goods))
                goods->isSelected = isSelect;
    }
    if (isViewLoaded())
        tableView->reloadSections({2 * header.index + 1}, ui::TableViewRowAnimation::None);
    saveTicks();
    calculateTotalPrice();
}

// Sets every header and every selectable line at once. It then sums the headers directly instead
// of calling calculateTotalPrice, so the bottom tick is not recomputed from the header ticks.
void ShoppingCartViewController::allSelectButtonPressed()
{
    const bool select = !allSelectButton->isSelected();
    allSelectButton->setSelected(select);
    float sum = 0;
    for (const auto& header : headerViews()) {
        header->allSelectButton->setSelected(select);
        if (auto group = header->orderGroupData()) {
            for (const auto& goods : group->orderGoodsArray)
                if (goods && isSelectableCartGoods(*goods))
                    goods->isSelected = select;
        }
        header->calculateTotalPrice();
        sum += header->totalPrice;
    }
    saveTicks();
    reloadTableView();
    // The bottom tick keeps the pressed state until the next computation.
    allSelectButton->setSelected(select);
    showBottomTotalPrice(sum);
}

// This is the TimerLabel delegate call for every row's countdown (wired in cellForRowAtIndexPath).
// Any row's call reloads the whole cart.
void ShoppingCartViewController::timeUp(TimerLabel&)
{
    getCartList();
}

// Deleting --------------------------------------------------------------------------------

void ShoppingCartViewController::didDeleteShoppingCartCell(ShoppingCartCell& cell)
{
    // A second tap while this line's delete is pending is ignored. The captured goods pointer
    // keeps the object, and with it the key in deleting_, alive until the answer arrives.
    auto goods = cell.orderGoodsData();
    if (!goods || deleting_.contains(goods.get()))
        return;
    // The line goes only when the service has taken it out: a failed delete
    // keeps it on screen (and in the cart) with a tip.
    deleting_.insert(goods.get());
    std::weak_ptr<ShoppingCartViewController> weak =
        std::static_pointer_cast<ShoppingCartViewController>(shared_from_this());
    QOVADotNetAPIManager::deleteGoodsFromCartWithGoods(
        goods, [weak, goods](const QVariantMap&, const std::optional<net::Error>& error) {
            auto self = weak.lock();
            if (!self)
                return;
            if (!self->deleting_.remove(goods.get()))
                return; // a reload replaced the list meanwhile
            if (error) {
                CommonUtils::popTipWithMessage(error->message.isEmpty() ? QStringLiteral("删除失败") : error->message);
                return;
            }
            // Runs only for a successful answer to a delete still pending in this list.
            self->removeLine(goods);
        });
}

// If the line is no longer in any group, nothing happens. The delegate gets the line's quantity,
// not 1, so a line of 3 pieces lowers the count by 3.
void ShoppingCartViewController::removeLine(const std::shared_ptr<OrderGoodsData>& goods)
{
    auto& list = dataSource->mutableListArray();
    for (int section = 0; section < list.size(); ++section) {
        auto group = groupOf(list.at(section));
        if (!group || !group->orderGoodsArray.contains(goods))
            continue;
        if (auto d = delegate.lock())
            d->didDeleteCartGoods(goods->count);
        group->orderGoodsArray.removeAll(goods);
        goods->isSelected = false;
        // An emptied shop removes its section pair, which shifts every later section by two.
        // Headers and the whole table are therefore rebuilt; otherwise only that shop's rows
        // reload.
        if (group->orderGoodsArray.isEmpty()) {
            list.removeAt(section);
            headerViewArray_.clear();
            headersBuilt_ = false;
            reloadTableView();
        } else if (isViewLoaded()) {
            tableView->reloadSections({2 * section + 1}, ui::TableViewRowAnimation::Automatic);
        }
        // Its tick goes with it, so that it does not come back ticked.
        saveTicks();
        calculateTotalPrice();
        return;
    }
}

// Checkout -------------------------------------------------------------------------------

void ShoppingCartViewController::goToPayPressed()
{
    // Nothing is pushed with no ticked line.
    const auto ticked = selectedGoods();
    if (ticked.isEmpty()) {
        CommonUtils::popTipWithMessage(QStringLiteral("选至少选择一件商品哦"));
        return;
    }
    auto payment = std::make_shared<PaymentViewController>();
    payment->pageId = pageId;
    // Payment gets this screen as its CartRefreshDelegate, plus the cart's pageId.
    payment->cartDelegate = std::static_pointer_cast<CartRefreshDelegate>(
        std::static_pointer_cast<ShoppingCartViewController>(shared_from_this()));
    payment->setGoodsArray(ticked);
    pushViewController(payment, true);
}

// Table ----------------------------------------------------------------------------------

bool ShoppingCartViewController::implements(ui::TableViewDataSource::Op op) const
{
    // Of the optional data-source calls, only the section count is answered.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool ShoppingCartViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader || op == Op::DidSelectRow;
}

int ShoppingCartViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // Two sections per group: 3 groups give 6 sections, and section 5 holds the third group's
    // rows.
    return int(dataSource->listArray().size()) * 2;
}

std::shared_ptr<OrderGoodsData> ShoppingCartViewController::goodsAt(ui::IndexPath path) const
{
    // Even sections hold no rows. value() returns null for an index out of range, so a stale path
    // gives null rather than failing.
    if (path.section % 2 == 0)
        return nullptr;
    auto group = groupOf(dataSource->listArray().value(path.section / 2));
    return group ? group->orderGoodsArray.value(path.row) : nullptr;
}

int ShoppingCartViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    if (section % 2 == 0)
        return 0;
    auto group = groupOf(dataSource->listArray().value(section / 2));
    return group ? int(group->orderGoodsArray.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> ShoppingCartViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<ShoppingCartCell>(
        table.dequeueReusableCellWithIdentifier(ShoppingCartCell::kReuseIdentifier));
    // Delegates are wired only when a cell is created; a dequeued cell keeps its earlier wiring.
    if (!cell) {
        cell = std::make_shared<ShoppingCartCell>();
        auto self = std::static_pointer_cast<ShoppingCartViewController>(shared_from_this());
        cell->delegate = std::static_pointer_cast<ShoppingCartCellDelegate>(self);
        cell->setBackgroundColor(kBackground);
        cell->timerLabel->delegate = std::static_pointer_cast<TimerLabelDelegate>(self);
    }
    cell->layoutWithOrderGoodsData(goodsAt(path));
    // The top separator shows between rows of one shop, never above a shop's first row.
    cell->lineView->setHidden(path.row == 0);
    return cell;
}

double ShoppingCartViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    auto goods = goodsAt(path);
    // A path without goods gets height 0, matching the empty row that layout leaves.
    return goods ? ShoppingCartCell::heightForCellWithOrderGoodsData(*goods) : 0;
}

double ShoppingCartViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // Headers sit only on the even sections, at 60 points; the rows sections get none.
    return section % 2 == 0 ? GroupHeaderView::kHeight : 0;
}

std::shared_ptr<ui::View> ShoppingCartViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    if (section % 2 != 0)
        return nullptr;
    return headerViews().value(section / 2);
}

void ShoppingCartViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    table.deselectRowAtIndexPath(path, true);
    auto goods = goodsAt(path);
    if (!goods)
        return;
    // The goods id is converted with toLongLong, which gives 0 for text that is not a number. The
    // page is pushed only if the directory returns one.
    if (auto detail = screens::directory().goods.goodsDetail(goods->goodsId.toLongLong()))
        pushViewController(detail, true);
}
