/*
 * Runs the checkout screen. Its table has headers for the delivery address (section 0), the goods
 * count (1), the order-wide coupon (3) and the payment kind chooser (4), with one row per shop
 * group in section 2, above a bottom bar holding the price and the pay button. Each change of
 * address, coupon or payment kind asks the service for a fresh preview; previews are numbered so
 * only the newest replaces orderData, and the pay button stays disabled while any preview is out.
 * Paying runs payMoney, then sendOrderPay, then payReplyArrived, which starts the client step for
 * the chosen kind. The kit's answer or a posted notification reaches endPayment, which pushes
 * PaymentResultViewController and later hears its verdict in paymentChecked, while the paying
 * record decides at each step whether the order may still change or be paid.
 */
#include "orders/checkout/PaymentViewController.h"

#include "orders/OrderScreen.h"
#include "orders/OrderStyle.h"
#include "orders/cart/CartCount.h"
#include "orders/checkout/PaymentResultViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "app/QOVAAppLinkManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAOrderData.h"
#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/device/social_kits.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include <cmath>

namespace {

using namespace orderstyle;

// Names of the two notifications that end a payment; the constructor subscribes to both.
const QString kPaymentSuccess = QStringLiteral("PAYMENT_SUCCESS");
const QString kPaymentFailed = QStringLiteral("PAYMENT_FAILED");
// Tip shown when an address change is refused because the order is being paid.
const QString kNoChangeWhilePaying = QStringLiteral("订单支付中，请稍后再修改");


// The pink dot and a grey caption of a section header.
void addCaption(ui::View& header, const QString& text, double top)
{
    // Places the dot 4 points below the caption's top, beside a 16-high caption at x 25.
    auto dot = std::make_shared<ui::ImageView>(ui::Rect{{12, top + 4}, {8, 8}});
    dot->setImage(ui::Image::named(QStringLiteral("pinkPoint.png")));
    header.addSubview(dot);
    auto caption = label({{25, top}, {200, 16}}, 12, ui::Color::white(137.0 / 255));
    caption->setText(text);
    header.addSubview(caption);
}

qint64 selectedCouponId(const std::shared_ptr<OrderCouponListData>& list)
{
    // Returns 0 for no coupon: either there is no list, or the list's selected coupon is unset or
    // gone (it is held weakly).
    if (!list)
        return 0;
    auto coupon = list->selectedCouponData.lock();
    return coupon ? coupon->couponId : 0;
}

} // namespace

PaymentViewController::PaymentViewController()
{
    pageId = kPageId;
    trackedViewName = QStringLiteral("订单支付页面");
    // Results may come while other screens lie on top; they count only while
    // this screen is on top (see endPayment).
    paymentSuccessObserver_ = base::ScopedObserver(kPaymentSuccess, [this](const base::Notification&) { payMoneySuccess(); });
    paymentFailedObserver_ = base::ScopedObserver(kPaymentFailed, [this](const base::Notification&) { payMoneyFailed(); });
}

PaymentViewController::~PaymentViewController() = default;

void PaymentViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    view()->setBackgroundColor(kBackground);
    auto self = std::static_pointer_cast<PaymentViewController>(shared_from_this());

    // The table's height leaves the last 58 points for the bottom bar built below, which sits at H
    // - 58, plus 64 more.
    tableView = orderscreen::makeScreenTable(self, H - 64 - 58, kBackground);
    view()->addSubview(tableView);
    mainScrollView = tableView;

    orderscreen::addNaviBar(self, QStringLiteral("确认订单"));

    bottomView = std::make_shared<ui::View>(ui::Rect{{0, H - 58}, {W, 58}});
    bottomView->setBackgroundColor(ui::Color::white());
    bottomView->layer().setShadowColor(ui::Color::black());
    bottomView->layer().setShadowOffset({0, -1});
    bottomView->layer().setShadowOpacity(0.1);
    // Stays hidden until displayPrice has a price to show.
    bottomView->setHidden(true);
    auto caption = label({{12, 21}, {37, 16}}, 14, ui::Color::white(0.2));
    caption->setText(QStringLiteral("总价:"));
    bottomView->addSubview(caption);
    priceLabel = label({{50, 22}, {150, 18}}, 16, kPink);
    priceLabel->setFont(ui::Font::boldSystemFont(16));
    bottomView->addSubview(priceLabel);
    originPriceLabel = label({{52, 36}, {150, 11}}, 9, ui::Color::white(0.8));
    originPriceLabel->setHidden(true);
    // A strike-through line across the middle of the 11-high original price; displayPrice sets its
    // width to the text's width.
    lineView = std::make_shared<ui::View>(ui::Rect{{0, 5.5}, {0, 0.5}});
    lineView->setBackgroundColor(ui::Color::white(0.8));
    originPriceLabel->addSubview(lineView);
    bottomView->addSubview(originPriceLabel);
    payButton = std::make_shared<ui::Button>(ui::Rect{{W - 100, 14}, {90, 30}});
    payButton->setBackgroundColor(kPink);
    payButton->setTitle(QStringLiteral("去付款 "), ui::ControlStates::Normal);
    payButton->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    payButton->titleLabel()->setFont(ui::Font::systemFont(13));
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{70, 7.5}, {7.5, 15}});
    arrow->setImage(ui::Image::named(QStringLiteral("buySuitArrow.png")));
    payButton->addSubview(arrow);
    payButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { payMoney(); });
    bottomView->addSubview(payButton);
    view()->addSubview(bottomView);

    // When an order is handed in, its price shows at once and no preview is requested here;
    // otherwise previewArrived fills in orderData and the price later.
    if (orderData)
        displayPrice(orderData->price, orderData->originalPrice);
    else
        getPaymentInfo();
}

void PaymentViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // Pay for me places the order on the record it was handed.
    if (orderData)
        paying.adoptOrderId(orderData->orderId);
    // From here on, currentOrderId and later previews use the placed order's id instead of the id
    // the screen was opened with.
    if (!paying.orderId().isEmpty())
        orderId = paying.orderId();
    // Told on every appearance, including the return from a payment page, which sends no answer of
    // its own; showPayingState then brings the chooser lock and the pay button in line with the
    // record.
    paying.shownAgain();
    showPayingState();
}

QString PaymentViewController::currentOrderId() const
{
    // Preference order is the id on orderData, then the paying record's id, then the id the screen
    // was given; with an empty orderData id and a placed order "A", the result is "A".
    if (orderData && !orderData->orderId.isEmpty())
        return orderData->orderId;
    return paying.orderId().isEmpty() ? orderId : paying.orderId();
}

void PaymentViewController::showPayingState()
{
    // The chooser and the pay button follow the record separately. The lock stops kind changes,
    // and the button's interaction flag is separate from the enabled flag that updatePayButton
    // sets while previews run.
    if (paymentView)
        paymentView->locked = !paying.mayChange();
    if (payButton)
        payButton->setUserInteractionEnabled(paying.mayPay());
}

// Previews ------------------------------------------------------------------------------

void PaymentViewController::getPaymentInfo()
{
    // The order being paid keeps the choices it was placed with.
    if (!paying.mayChange())
        return;
    // Each shop coupon is sent as "shopCoupons[<shop userId>]" mapped to the selected coupon id,
    // or 0 for a shop whose list has nothing selected.
    QVariantMap shopCoupons;
    if (orderData) {
        for (const auto& group : orderData->orderGroupArray) {
            if (group && group->shopCoupon)
                shopCoupons.insert(QStringLiteral("shopCoupons[%1]").arg(group->userId),
                                   QString::number(selectedCouponId(group->shopCoupon)));
        }
    }
    int kind = 0;
    // paymentTypeContainer builds the chooser on first use when the order can be bought, and then
    // the kind comes from it; with no order yet, or one sold out or over stock, the stored last
    // kind is sent instead.
    if (paymentTypeContainer())
        kind = paymentView ? paymentView->currentPaymentType() : 0;
    else
        kind = int(base::UserDefaults::standard().integerForKey(kLastPaymentTypeKey));

    // Each call takes a new number. runningPreviews_ counts replies still out, which keeps the pay
    // button disabled and the spinner running.
    const int number = ++previewNumber_;
    ++runningPreviews_;
    updatePayButton();
    if (isViewLoaded())
        waitingView()->startAnimating();
    const QString id = currentOrderId();
    // The address id is 0 when no address is set.
    const int addressId = orderData && orderData->addressData ? orderData->addressData->addressId : 0;
    const qint64 platformCoupon = orderData ? selectedCouponId(orderData->orderCoupon) : 0;
    // Held weakly, so a reply that comes after the screen is gone is dropped.
    std::weak_ptr<PaymentViewController> weak = std::static_pointer_cast<PaymentViewController>(shared_from_this());
    QOVADotNetAPIManager::orderPreviewWithOrderId(
        id, goodsArray, addressId, platformCoupon, shopCoupons, quint32(kind), pageId,
        [weak, number](const std::shared_ptr<QOVAOrderData>& order, const std::optional<net::Error>& error) {
            if (auto self = weak.lock())
                self->previewArrived(number, order, error);
        });
}

void PaymentViewController::previewArrived(int number, const std::shared_ptr<QOVAOrderData>& order,
                                           const std::optional<net::Error>& error)
{
    // The count drops for every reply, stale or not, before any early return, so the button and
    // spinner recover even when a reply is discarded. For example, with previews 1 and 2 out,
    // reply 1 brings the count to 1, is discarded because 1 is not 2, and the spinner keeps
    // running until reply 2.
    --runningPreviews_;
    updatePayButton();
    if (runningPreviews_ == 0 && isViewLoaded())
        waitingView()->stopAnimating();
    // Only the newest preview counts: an older one arriving late would bring
    // back an address or coupon the user has since changed.
    if (number != previewNumber_)
        return;
    // Nor does one that arrives once the order is being paid.
    if (!paying.mayChange())
        return;
    // A failed preview keeps the previous orderData; only when there is none yet does the screen
    // show the load failure.
    if (error || !order) {
        CommonUtils::popTipWithMessage(error ? error->message : QStringLiteral("网络错误"));
        if (!orderData)
            showLoadFailure(error ? error->message : QString()); // no order to show: say why
        return;
    }
    hideLoadFailure();
    // A preview of a placed order is still that order, whether or not the
    // reply names it.
    if (order->orderId.isEmpty())
        order->orderId = currentOrderId();
    // The old order is kept only to carry shop messages over into the new one.
    auto old = orderData;
    orderData = order;
    // Paid as it was priced: from this checkout's page.
    orderData->fromPageId = pageId;
    if (old) {
        // Typed messages follow their shop, wherever it comes in the new reply.
        for (const auto& group : orderData->orderGroupArray) {
            for (const auto& previous : old->orderGroupArray) {
                // Messages are matched by shop userId, not by position; a shop missing from the
                // old reply keeps the message the new reply brought.
                if (group && previous && previous->userId == group->userId) {
                    group->message = previous->message;
                    break;
                }
            }
        }
    }
    // Any status other than 0 or 1 hands the screen over to the order's detail instead of showing
    // the preview.
    if (orderData->status != 0 && orderData->status != 1) {
        orderStateChanged();
        return;
    }
    // The cached headers are dropped so headerForSection rebuilds them from the new order.
    // paymentView itself is kept, so the chosen kind survives and only its container is rebuilt.
    harvestingView.reset();
    goodsCountView.reset();
    benefitView.reset();
    paymentTypeView.reset();
    displayPrice(orderData->price, orderData->originalPrice);
    if (isViewLoaded())
        tableView->reloadData();
}

void PaymentViewController::updatePayButton()
{
    // The button is enabled only with no preview out, so no order is sent while a newer price may
    // still be coming; payMoney checks the same count.
    if (payButton)
        payButton->setEnabled(runningPreviews_ == 0);
}

void PaymentViewController::orderStateChanged()
{
    // Only while this screen is still in a stack: once the user has left,
    // nothing is switched (and the retries end).
    auto stack = tabNavigationController();
    if (!stack)
        return;
    const auto& screens = stack->viewControllers();
    if (std::find(screens.begin(), screens.end(), shared_from_this()) == screens.end())
        return;
    // Until transitions finish, this retries every 0.1 seconds; the stack check above ends the
    // retries once the screen has left the stack.
    if (!isFinishedTransitions) {
        std::weak_ptr<PaymentViewController> weak = std::static_pointer_cast<PaymentViewController>(shared_from_this());
        base::after(0.1, [weak] {
            if (auto self = weak.lock())
                self->orderStateChanged();
        });
        return;
    }
    auto detail = screens::directory().orders.orderDetail(currentOrderId());
    // This screen gives its place to the order's detail.
    auto keep = shared_from_this();
    if (stack->topViewController() == keep)
        stack->popViewControllerAnimated(false);
    // With no detail screen, this screen is still popped if it was on top.
    if (detail)
        stack->pushViewController(detail, true);
}

void PaymentViewController::displayPrice(float price, float originalPrice)
{
    // Before viewDidLoad there is no bar; viewDidLoad then shows the price itself when an order is
    // already present.
    if (!bottomView)
        return;
    priceLabel->setText(QString::asprintf("￥%.02f", double(price)));
    // Price 99 with original 129 shows "￥99.00" raised to y 15 and "￥129.00" struck through below
    // it. An original of 0, or one not above the price, leaves only the price, at y 22.
    if (originalPrice != 0 && originalPrice > price) {
        originPriceLabel->setText(QString::asprintf("￥%.02f", double(originalPrice)));
        // The label and the strike line both take the text's fitted width, rounded up.
        const double width = std::ceil(originPriceLabel->sizeThatFits({1e6, 1e6}).width);
        originPriceLabel->setWidth(width);
        lineView->setWidth(width);
        originPriceLabel->setHidden(false);
        priceLabel->setTop(15);
    } else {
        originPriceLabel->setHidden(true);
        priceLabel->setTop(22);
    }
    // When sold out or over stock, the price stays but the pay button is hidden.
    payButton->setHidden(orderData && (orderData->isOverStock || orderData->isSoldOut));
    bottomView->setHidden(false);
}

// Address, coupons, messages --------------------------------------------------------------------

void PaymentViewController::changeAddress()
{
    if (!paying.mayChange()) {
        CommonUtils::popTipWithMessage(kNoChangeWhilePaying);
        return;
    }
    std::weak_ptr<PaymentViewController> weak = std::static_pointer_cast<PaymentViewController>(shared_from_this());
    // The list opens on the current address, and its choice comes back through
    // didSelectAddressData, held weakly.
    auto screen = screens::directory().orders.addressList(orderData ? orderData->addressData : nullptr,
                                                          [weak](const std::shared_ptr<QOVAAddressData>& address) {
                                                              if (auto self = weak.lock())
                                                                  self->didSelectAddressData(address);
                                                          });
    if (screen)
        pushViewController(screen, true);
}

void PaymentViewController::didSelectAddressData(const std::shared_ptr<QOVAAddressData>& address)
{
    if (!orderData)
        return;
    // The order being paid was placed with the address it shows.
    if (!paying.mayChange()) {
        CommonUtils::popTipWithMessage(kNoChangeWhilePaying);
        return;
    }
    // None: the address in use was deleted.
    orderData->addressData = address;
    // Only the address header is dropped and section 0 reloaded at once; the preview requested
    // next rebuilds the other headers when it arrives.
    harvestingView.reset();
    if (isViewLoaded())
        tableView->reloadSections({0}, ui::TableViewRowAnimation::None);
    getPaymentInfo();
}

void PaymentViewController::selectOrderCoupon()
{
    if (orderData && orderData->orderCoupon)
        chooseCouponWithCouponListData(orderData->orderCoupon);
}

void PaymentViewController::chooseCouponWithCouponListData(const std::shared_ptr<OrderCouponListData>& list)
{
    // Coupon changes while paying are refused silently here, unlike address changes, which show a
    // tip.
    if (!list || !paying.mayChange())
        return;
    std::weak_ptr<PaymentViewController> weak = std::static_pointer_cast<PaymentViewController>(shared_from_this());
    screens::directory().promotions.couponChooser(view(), list, [weak](bool changed) {
        if (auto self = weak.lock())
            self->selectCouponDoneWithCouponChanged(changed);
    });
}

void PaymentViewController::selectCouponDoneWithCouponChanged(bool changed)
{
    // An unchanged choice requests no preview.
    if (changed)
        getPaymentInfo();
}

void PaymentViewController::paymentTypeDidChanged()
{
    // The chosen kind is sent with each preview, so every kind change requests a new one.
    getPaymentInfo();
}

void PaymentViewController::selectGoodsWithGoodsId(qint64 goodsId)
{
    if (auto detail = screens::directory().goods.goodsDetail(goodsId))
        pushViewController(detail, true);
}

void PaymentViewController::messageDidChange(int groupIndex, const QString& text)
{
    // Out-of-range indexes and null groups are ignored. The text is stored on the group, and
    // previewArrived carries it into the next reply.
    if (orderData && groupIndex >= 0 && groupIndex < orderData->orderGroupArray.size())
        if (auto group = orderData->orderGroupArray.at(groupIndex))
            group->message = text;
}

void PaymentViewController::messageDidBeginEditing(int groupIndex, ui::View& field)
{
    if (!isViewLoaded())
        return;
    const ui::Rect row = tableView->rectForRowAtIndexPath({2, groupIndex});
    // Scrolls so the row's bottom sits the field's height plus 150 below the top. A row ending at
    // 600 with a 30-high field gives an offset of 420; rows near the top clamp to 0.
    tableView->setContentOffset({0, std::max(0.0, row.maxY() - field.height() - 150)}, true);
}

// Table ---------------------------------------------------------------------------------------

bool PaymentViewController::implements(ui::TableViewDataSource::Op op) const
{
    // Of the optional data source methods, only the section count is provided.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool PaymentViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader;
}

int PaymentViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Only section 2 (the shop groups) has rows; the other sections are headers alone.
    return section == 2 && orderData ? int(orderData->orderGroupArray.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> PaymentViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    // Delegates are set only when a cell is first made; a reused cell keeps the ones it was given
    // then.
    auto cell = std::dynamic_pointer_cast<PaymentCell>(table.dequeueReusableCellWithIdentifier(PaymentCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<PaymentCell>();
        auto self = std::static_pointer_cast<PaymentViewController>(shared_from_this());
        cell->setDelegate(std::static_pointer_cast<PaymentCellDelegate>(self));
        cell->setAvatarDelegate(std::static_pointer_cast<QOVARoundAvatarViewDelegate>(self));
    }
    // QList::value yields a null group for an out-of-range row, and the cell receives it as is.
    if (orderData)
        cell->layoutCellWithOrderGroupData(orderData->orderGroupArray.value(path.row), orderData->status, path.row);
    return cell;
}

double PaymentViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    if (!orderData)
        return 0;
    auto group = orderData->orderGroupArray.value(path.row);
    // A missing group gives a row of zero height.
    return group ? PaymentCell::heightForCellWithOrderGroupData(*group) : 0;
}

double PaymentViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    auto header = headerForSection(section);
    // The height comes from the header view itself, building it if needed, so both header calls
    // share one cached view.
    return header ? header->height() : 0;
}

std::shared_ptr<ui::View> PaymentViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    return headerForSection(section);
}

// Headers are built once and cached until previewArrived or an address change drops them; without
// an order, no section has a header.
std::shared_ptr<ui::View> PaymentViewController::headerForSection(int section)
{
    if (!orderData)
        return nullptr;
    switch (section) {
    case 0:
        if (!harvestingView)
            harvestingView = makeAddressHeader();
        return harvestingView;
    case 1:
        if (!goodsCountView)
            goodsCountView = makeGoodsCountHeader();
        return goodsCountView;
    case 3:
        if (!benefitView)
            benefitView = makeBenefitHeader();
        return benefitView;
    case 4:
        // Section 4 has no header when the order is sold out or over stock, so the chooser goes
        // along with the pay button.
        return paymentTypeContainer();
    default:
        return nullptr;
    }
}

std::shared_ptr<ui::View> PaymentViewController::makeAddressHeader()
{
    const double W = device::info().screenWidth;
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 0}});
    header->setBackgroundColor(ui::Color::clear());
    addCaption(*header, QStringLiteral("收货信息"), 10);
    auto card = std::make_shared<ui::Button>(ui::Rect{{10, 32}, {W - 20, 45}});
    card->setBackgroundColor(ui::Color::white());
    const auto& address = orderData->addressData;
    if (address) {
        auto person = std::make_shared<ui::ImageView>(ui::Rect{{10, 12}, {16, 16}});
        person->setImage(ui::Image::named(QStringLiteral("harvestingPersonIcon.png")));
        card->addSubview(person);
        auto who = label({{32, 12}, {W - 100, 16}}, 12, ui::Color::white(0.2));
        who->setText(QStringLiteral("%1 | %2").arg(address->name, address->phone));
        card->addSubview(who);
        auto edit = std::make_shared<ui::ImageView>(ui::Rect{{W - 50, 12}, {16, 16}});
        edit->setImage(ui::Image::named(QStringLiteral("address.png")));
        card->addSubview(edit);
        auto dots = std::make_shared<ui::ImageView>(ui::Rect{{10, 36}, {W - 40, 1}});
        dots->setImage(ui::Image::named(QStringLiteral("dotted line.png")));
        card->addSubview(dots);
        auto pin = std::make_shared<ui::ImageView>(ui::Rect{{10, 44}, {16, 16}});
        pin->setImage(ui::Image::named(QStringLiteral("harvestingAddressIcon.png")));
        card->addSubview(pin);
        auto where = label({{32, 44}, {W - 70, 16}}, 12, ui::Color::white(0.4));
        where->setNumberOfLines(0);
        where->setText(QStringLiteral("%1 %2 %3 %4").arg(address->province, address->city, address->county, address->address));
        where->setHeight(std::ceil(where->sizeThatFits({W - 70, 1e6}).height));
        card->addSubview(where);
        // The card grows with wrapped address lines but is at least 70 high. An address label 32
        // high ends at 76, which gives a card 87 high and a header of 32 + 87 + 12 = 131.
        card->setHeight(std::max(70.0, where->bottom() + 11));
    } else {
        // Without an address the card stays 45 high and invites adding one; either way the tap
        // goes to changeAddress.
        auto plus = std::make_shared<ui::ImageView>(ui::Rect{{10, 12.5}, {20, 20}});
        plus->setImage(ui::Image::named(QStringLiteral("addAddressIcon.png")));
        card->addSubview(plus);
        auto add = label({{38, 12.5}, {200, 20}}, 13, ui::Color::white(0.2));
        add->setText(QStringLiteral("添加收货地址"));
        card->addSubview(add);
    }
    card->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { changeAddress(); });
    header->addSubview(card);
    header->setHeight(card->bottom() + 12);
    return header;
}

std::shared_ptr<ui::View> PaymentViewController::makeGoodsCountHeader()
{
    const double W = device::info().screenWidth;
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 25}});
    header->setBackgroundColor(ui::Color::clear());
    addCaption(*header, QStringLiteral("商品信息（%1件）").arg(orderData->buyCount), 2);
    return header;
}

std::shared_ptr<ui::View> PaymentViewController::makeBenefitHeader()
{
    const double W = device::info().screenWidth;
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 60}});
    header->setBackgroundColor(ui::Color::clear());
    auto card = std::make_shared<ui::Button>(ui::Rect{{10, 5}, {W - 20, 45}});
    card->setBackgroundColor(ui::Color::white());
    auto title = label({{10, 14}, {60, 17}}, 14, ui::Color::white(0.2));
    title->setText(QStringLiteral("全场优惠"));
    card->addSubview(title);
    // Only an order with a coupon list gets a tappable card showing the selected coupon; otherwise
    // the card says none is available and ignores touches.
    if (orderData->orderCoupon) {
        auto selected = orderData->orderCoupon->selectedCouponData.lock();
        auto chosen = label({{80, 14}, {W - 140, 17}}, 13, kPink);
        chosen->setText(selected ? selected->couponDescription() : QString());
        card->addSubview(chosen);
        auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{W - 45, 18.5}, {13, 8}});
        arrow->setImage(ui::Image::named(QStringLiteral("pinkDownArrow.png")));
        card->addSubview(arrow);
        auto frame = std::make_shared<ui::View>(ui::Rect{{5, 5}, {W - 30, 35}});
        frame->setUserInteractionEnabled(false);
        frame->layer().setBorderWidth(0.5);
        frame->layer().setBorderColor(kPink);
        card->addSubview(frame);
        card->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { selectOrderCoupon(); });
    } else {
        auto none = label({{80, 14}, {W - 140, 17}}, 13, ui::Color::white(0.6));
        none->setText(QStringLiteral("暂无可用优惠劵"));
        card->addSubview(none);
        card->setUserInteractionEnabled(false);
    }
    header->addSubview(card);
    return header;
}

std::shared_ptr<ui::View> PaymentViewController::paymentTypeContainer()
{
    // There is no chooser for an order that cannot be bought; getPaymentInfo then sends the stored
    // kind.
    if (!orderData || orderData->isSoldOut || orderData->isOverStock)
        return nullptr;
    if (paymentTypeView)
        return paymentTypeView;
    const double W = device::info().screenWidth;
    // The chooser is made once, from the first order's kinds, and later previews reuse it, so its
    // selection survives them.
    if (!paymentView) {
        paymentView = PaymentTypeView::create(orderData->paymentInfoArray, W - 20, 0);
        paymentView->delegate = std::static_pointer_cast<PaymentTypeDelegate>(
            std::static_pointer_cast<PaymentViewController>(shared_from_this()));
    }
    auto container = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 0}});
    container->setBackgroundColor(ui::Color::clear());
    addCaption(*container, QStringLiteral("支付方式"), 10);
    // The chooser moves out of any earlier container into this one, 36 below its top and under the
    // caption. The container is 10 taller than the chooser's bottom, so a 175-high chooser gives
    // 221.
    paymentView->removeFromSuperview();
    paymentView->setFrame({{10, 36}, {W - 20, paymentView->height()}});
    container->addSubview(paymentView);
    container->setHeight(paymentView->bottom() + 10);
    paymentTypeView = container;
    return container;
}

// Paying --------------------------------------------------------------------------------------

void PaymentViewController::scrollToBottom()
{
    if (!isViewLoaded())
        return;
    // Lays out first so contentSize includes the chooser, then scrolls to the end, or to 0 when
    // the content is shorter than the table.
    tableView->layoutIfNeeded();
    const double bottom = std::max(0.0, tableView->contentSize().height - tableView->height());
    tableView->setContentOffset({0, bottom}, true);
}

void PaymentViewController::payMoney()
{
    // With no order, a payment the record forbids, or a preview still out, the tap does nothing.
    if (!orderData || !paying.mayPay() || runningPreviews_ > 0)
        return;
    if (!orderData->addressData) {
        if (isViewLoaded())
            tableView->setContentOffset({0, 0}, true);
        CommonUtils::popTipWithMessage(QStringLiteral("请输入完整的收货地址哦～"));
        return;
    }
    const int kind = paymentView ? paymentView->currentPaymentType() : 0;
    // A free order skips the kind checks and the stored kind. It is sent with the chosen kind, or
    // with MessagingApp when none is chosen, and with freeOrder set.
    if (orderData->price == 0) {
        sendOrderPay(kind != 0 ? kind : MessagingApp, true);
        return;
    }
    // Scrolls down to the chooser so the missing choice is in view.
    if (kind == 0) {
        scrollToBottom();
        CommonUtils::popTipWithMessage(QStringLiteral("请选择支付方式"));
        return;
    }
    // Pay for me is not placed here; the agent pay screen takes the order instead.
    if (kind == PayForMe) {
        if (auto agent = screens::directory().orders.agentPay(orderData))
            pushViewController(agent, true);
        return;
    }
    if (kind == MessagingApp) {
        auto& messaging = device::MessagingAppKit::shared();
        if (!messaging.isAppInstalled()) {
            CommonUtils::popTipWithMessage(QStringLiteral("您没有安装微信"));
            return;
        }
        if (!messaging.isAppSupportApi()) {
            CommonUtils::popTipWithMessage(QStringLiteral("微信版本过低"));
            return;
        }
    }
    if (kind == Wallet) {
        auto window = ui::Window::keyWindow();
        auto root = window ? window->rootViewController() : nullptr;
        // The wallet check runs only while the key window's root has a screen presented over it;
        // otherwise no installation check is made.
        if (root && root->presentedViewController()
            && !device::canOpenURL(QUrl(device::WalletKit::appScheme() + QStringLiteral("://")))) {
            CommonUtils::popTipWithMessage(QStringLiteral("您没有安装支付宝"));
            return;
        }
    }
    auto& defaults = base::UserDefaults::standard();
    // Stored only for a paid order that passed every check; PaymentTypeView::create reads it as
    // the next starting kind.
    defaults.setInteger(kLastPaymentTypeKey, kind);
    defaults.synchronize();
    sendOrderPay(kind, false);
}

void PaymentViewController::sendOrderPay(int kind, bool freeOrder)
{
    // Kind, coupons, address and previews stay as they are until the
    // payment is over.
    if (!paying.startPlacing(kind))
        return;
    // The state is shown at once: the chooser locks and the pay button stops taking taps before
    // the request goes out.
    showPayingState();
    // A placed order is paid again by its id, never placed a second time.
    if (orderData->orderId.isEmpty())
        orderData->orderId = currentOrderId();
    std::weak_ptr<PaymentViewController> weak = std::static_pointer_cast<PaymentViewController>(shared_from_this());
    QOVADotNetAPIManager::orderPayWithOrder(
        orderData, quint32(kind),
        [weak, kind, freeOrder](const QString& newOrderId, const QString& payInfo, const QVariantMap& weixinPayInfo, float,
                                const QString&, const QString& payUrl, const DotNetError& error) {
            if (auto self = weak.lock())
                self->payReplyArrived(kind, freeOrder, newOrderId, payInfo, weixinPayInfo, payUrl, error);
        });
}

void PaymentViewController::payReplyArrived(int kind, bool freeOrder, const QString& newOrderId, const QString& payInfo,
                                            const QVariantMap& weixinPayInfo, const QString& payUrl,
                                            const std::optional<net::Error>& error)
{
    // A failed placement lets the order be paid again.
    if (error) {
        paying.placingFailed();
        showPayingState();
        CommonUtils::popTipWithMessage(error->message);
        return;
    }
    // The record takes the service's id. When it has one, orderData and orderId both use it, so a
    // later attempt pays this order by id.
    paying.orderPlaced(newOrderId);
    if (!paying.orderId().isEmpty()) {
        orderData->orderId = paying.orderId();
        orderId = paying.orderId();
    }
    // The order holds its goods now: they have left the cart. The payment
    // may end on a page the shopper leaves by its own link, never showing
    // this screen again, so the carts hear of it now.
    orderTookCartGoods();
    // A free order has no client step and ends at once as paid.
    if (freeOrder) {
        payMoneySuccess();
        return;
    }
    // The tip for each client step below that cannot start; cannotStart is called only within this
    // method.
    const QString problem = QStringLiteral("支付遇到问题，请稍后再试");
    // The client step cannot start: the order may be paid again.
    auto cannotStart = [this](const QString& tip) {
        paying.placingFailed();
        showPayingState();
        CommonUtils::popTipWithMessage(tip);
    };
    // The client step of the kind the order was placed with.
    switch (kind) {
    case WebPage:
        // No answer comes back from the page: the payment is over when
        // this screen is shown again.
        if (payUrl.isEmpty()) {
            cannotStart(problem);
        } else if (auto page = screens::directory().uiKit.webPage(payUrl, false, true)) {
            pushViewController(page, true);
        } else {
            cannotStart(problem);
        }
        return;
    case BankCard:
        if (payInfo.isEmpty()) {
            cannotStart(problem);
            return;
        }
        // The plugin answers through bankCardPaymentResult, with this screen as its delegate.
        device::BankCardPaymentPlugin::shared().startPay(
            payInfo, QStringLiteral("00"), std::static_pointer_cast<ui::ViewController>(shared_from_this()),
            std::static_pointer_cast<device::BankCardPaymentDelegate>(
                std::static_pointer_cast<PaymentViewController>(shared_from_this())));
        return;
    case MessagingApp: {
        device::MessagingPayRequest request;
        // Without a prepay id no request is sent. The other fields are copied as given, and a
        // timestamp that is not a number becomes 0.
        request.prepayId = weixinPayInfo.value(QStringLiteral("prepayId")).toString();
        if (request.prepayId.isEmpty()) {
            cannotStart(problem);
            return;
        }
        request.nonceStr = weixinPayInfo.value(QStringLiteral("nonceStr")).toString();
        request.partnerId = weixinPayInfo.value(QStringLiteral("partnerId")).toString();
        request.package = weixinPayInfo.value(QStringLiteral("package")).toString();
        request.sign = weixinPayInfo.value(QStringLiteral("sign")).toString();
        request.timeStamp = weixinPayInfo.value(QStringLiteral("timeStamp")).toString().toLongLong();
        // If the kit refuses to send the request, the order can be paid again.
        if (!device::MessagingAppKit::shared().sendPayReq(request))
            cannotStart(problem);
        return;
    }
    case Wallet: {
        if (payInfo.isEmpty()) {
            cannotStart(problem);
            return;
        }
        std::weak_ptr<PaymentViewController> weak = std::static_pointer_cast<PaymentViewController>(shared_from_this());
        // The answer comes to receiveAliPayResult, with the screen held weakly.
        device::WalletKit::shared().payOrder(payInfo, kWalletReturnScheme, [weak](const QString& result) {
            if (auto self = weak.lock())
                self->receiveAliPayResult(result);
        });
        return;
    }
    default:
        // Any other kind cannot be paid here, and the order is released for another try.
        cannotStart(QStringLiteral("未知支付方式"));
    }
}

void PaymentViewController::receiveAliPayResult(const QString& resultText)
{
    // Ignored unless a kit is out for this order and this screen is on top.
    if (paying.state() != CheckoutPaying::State::KitOut || !isTopScreen())
        return;
    const auto result = device::WalletKit::parseResult(resultText);
    // The kit's own status message is shown, whatever the outcome.
    CommonUtils::popTipWithMessage(result.statusMessage, view());
    if (result.isPaid())
        payMoneySuccess();
    else
        payMoneyFailed();
}

void PaymentViewController::bankCardPaymentResult(const QString& result)
{
    // The spinner stops on every answer, even one that is then ignored.
    if (isViewLoaded())
        waitingView()->stopAnimating();
    if (paying.state() != CheckoutPaying::State::KitOut || !isTopScreen())
        return;
    if (result == QLatin1String("success")) {
        payMoneySuccess();
        return;
    }
    // "cancel" and every other answer that is not "success" both end as failures, with different
    // tips.
    CommonUtils::popTipWithMessage(result == QLatin1String("cancel") ? QStringLiteral("支付已取消")
                                                                     : QStringLiteral("支付发生错误"));
    payMoneyFailed();
}

bool PaymentViewController::isTopScreen() const
{
    // Uses navigationController, whereas orderStateChanged looks at tabNavigationController.
    auto stack = navigationController();
    return stack && stack->topViewController() == shared_from_this();
}

void PaymentViewController::payMoneySuccess()
{
    endPayment(true);
}

void PaymentViewController::payMoneyFailed()
{
    endPayment(false);
}

void PaymentViewController::endPayment(bool success)
{
    // One end per payment: the wallet's callback and its return link both
    // come, and a result that arrives while another screen is on top is not
    // this payment's.
    if (!isTopScreen() || !paying.kitAnswered())
        return;
    showPayingState();
    // The cart delegate is told to refresh on every ending, paid or not.
    if (auto cart = cartDelegate.lock())
        cart->shoppingCartShouldRefresh();
    // "Paid" is only ever the service's word: success starts the check (0),
    // a failure is confirmed with the service once (3). The order lists
    // hear of the payment when that check has ended.
    auto result = std::make_shared<PaymentResultViewController>(paying.orderId(),
                                                                success ? PaymentResultViewController::Checking
                                                                        : PaymentResultViewController::Failed);
    std::weak_ptr<PaymentViewController> weak = std::static_pointer_cast<PaymentViewController>(shared_from_this());
    result->checkEnded = [weak](const QString& checkedOrderId, bool paid) {
        if (auto self = weak.lock())
            self->paymentChecked(checkedOrderId, paid);
    };
    pushViewController(result, true);
}

void PaymentViewController::paymentChecked(const QString& checkedOrderId, bool paid)
{
    // The record decides whether this verdict belongs to the current payment; if not, nothing more
    // happens.
    if (!paying.checked(checkedOrderId, paid))
        return;
    showPayingState();
    // The delegate is told only if it implements PaymentDone.
    if (auto d = delegate.lock(); d && d->implements(OrderStateChangeDelegate::Op::PaymentDone))
        d->paymentDone(paid);
}

void PaymentViewController::touchesBegan(ui::ScrollView& scroll, const ui::TouchSet& touches, const ui::Event& event)
{
    // Any touch on the table first ends editing of a shop message, then the base handling runs.
    view()->endEditing(true);
    QOVAViewController::touchesBegan(scroll, touches, event);
}
