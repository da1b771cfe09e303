/*
 * Shows one order on a table whose content is almost all section header views: only the goods
 * section and the expanded shipping-steps section have rows. headerForSection builds each header
 * from orderData the first time it is asked for and caches it in sectionViews_ with a flag in
 * built_. Anything that changes what a header shows must therefore clear that cache before the
 * table reloads, as getOrderInfo does for all sections and externLogistics does for one. The order
 * arrives either preset by the opener or through getOrderInfo. Buttons and tapped rows open
 * reminders, receipt confirmation, review screens, the refund page, chat, help and feedback.
 * Results from child screens are passed to this screen's delegate, and the order is fetched again.
 */
#include "orders/order/OrderDetailViewController.h"

#include "orders/OrderScreen.h"
#include "orders/OrderStyle.h"
#include "orders/checkout/PaymentCell.h"
#include "orders/order/ReceiveGoods.h"
#include "orders/review/AppendCommentViewController.h"
#include "orders/review/CommentGoodsViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/StartupContentData.h"
#include "core/QOVAOrderData.h"
#include "core/TextHeight.h"
#include "platform/device/device_info.h"
#include "platform/device/url_opener.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/styled_text.h"
#include "storage/QOVAAddressLibrary.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <utility>

namespace {

using namespace orderstyle;

const ui::Color kTableGround = ui::Color::rgb255(243, 241, 237);
const ui::Color kDarkText = ui::Color::white(51.0 / 255);
const ui::Color kTitleGrey = ui::Color::white(137.0 / 255);
const ui::Color kBand = ui::Color::white(249.0 / 255);
const ui::Color kLine = ui::Color::white(224.0 / 255);
const ui::Color kGrey102 = ui::Color::white(102.0 / 255);
const ui::Color kGrey153 = ui::Color::white(153.0 / 255);
const ui::Color kButtonText = ui::Color::rgb255(254, 254, 245);
const QString kSkuCell = QStringLiteral("OrderSkuCell");
const QString kLogisticsCell = QStringLiteral("LogisticsCell");

// A card is inset 10 on each side of the screen.
double cardWidth()
{
    return device::info().screenWidth - 20;
}

// A clear, full-width container; its height becomes the header's height in
// heightForHeaderInSection.
std::shared_ptr<ui::View> plain(double height)
{
    auto v = std::make_shared<ui::View>(ui::Rect{{0, 0}, {device::info().screenWidth, height}});
    v->setBackgroundColor(ui::Color::clear());
    return v;
}

// Adds a card at x 10 to the parent and returns it, so the caller can fill it and stack the next
// card under its bottom.
std::shared_ptr<ui::View> card(ui::View& parent, double top, double height, const ui::Color& colour = ui::Color::white())
{
    auto c = std::make_shared<ui::View>(ui::Rect{{10, top}, {cardWidth(), height}});
    c->setBackgroundColor(colour);
    parent.addSubview(c);
    return c;
}

// Draws into the top 33 points of the parent, which is why the cards under a section title start
// at y 33.
void sectionTitle(ui::View& parent, const QString& text)
{
    auto point = std::make_shared<ui::ImageView>(ui::Rect{{14, 17}, {6, 6}});
    point->setImage(ui::Image::named(QStringLiteral("pinkPoint.png")));
    parent.addSubview(point);
    auto l = label({{26, 13}, {250, 14}}, 12, kTitleGrey);
    l->setText(text);
    parent.addSubview(l);
}

void hairlineOn(ui::View& v)
{
    auto line = std::make_shared<ui::View>(ui::Rect{{0, 0}, {v.width(), hairline()}});
    line->setBackgroundColor(kLine);
    v.addSubview(line);
}

void dottedOn(ui::View& v, double y = 0)
{
    auto dots = std::make_shared<ui::ImageView>(ui::Rect{{0, y}, {v.width(), 1}});
    dots->setImage(ui::Image::named(QStringLiteral("dotted line@2x.png")));
    v.addSubview(dots);
}

// Placed 25 from the right edge and centred vertically. The arrow is returned so the logistics row
// can rotate it.
std::shared_ptr<ui::ImageView> arrowOn(ui::View& v)
{
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{v.width() - 25, (v.height() - 15) / 2}, {15, 15}});
    arrow->setImage(ui::Image::named(QStringLiteral("singlePinkArrow@2x.png")));
    arrow->setContentMode(ui::ContentMode::Center);
    v.addSubview(arrow);
    return arrow;
}

void onTap(ui::View& v, std::function<void()> action)
{
    // Taps reach a view only with interaction enabled; the recognizer keeps its own copy of
    // action.
    v.setUserInteractionEnabled(true);
    v.addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([action](ui::GestureRecognizer&) { action(); }));
}

// Taps on the view call the screen's method for as long as the screen lives.
template <class Screen>
void onTapCall(ui::View& v, const std::shared_ptr<Screen>& screen, void (Screen::*action)())
{
    // The screen is held weakly because the cached header views belong to the screen; a strong
    // capture in their gestures would keep both alive.
    std::weak_ptr<Screen> weak = screen;
    onTap(v, [weak, action] {
        if (auto s = weak.lock())
            ((*s).*action)();
    });
}

// Maps a status to its detail text; any other value gives an empty string, which buildChangeLog
// replaces with statusDescription.
QString statusText(const QOVAOrderData& order)
{
    switch (order.status) {
    case 1: return order.statusDescription;
    case 2: return QStringLiteral("已付款，等待卖家发货");
    case 4: return QStringLiteral("已发货，等待买家收货");
    case 8: return QStringLiteral("已收货，等待评价");
    case 16: return QStringLiteral("交易已完成");
    case 32: return QStringLiteral("交易已取消");
    case 64: return QStringLiteral("已退款");
    case 128: return QStringLiteral("已评价");
    default: return QString();
    }
}

// A goods row of the order.
class OrderSkuCell : public ui::TableViewCell {
public:
    OrderSkuCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kSkuCell)
    {
        setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        setBackgroundColor(ui::Color::clear());
        contentView()->setBackgroundColor(ui::Color::clear());
        // The goods view is indented 10 to line up with the cards.
        goodsView = std::make_shared<PaymentGoodsView>(0, cardWidth());
        goodsView->setLeft(10);
        contentView()->addSubview(goodsView);
    }
    std::shared_ptr<PaymentGoodsView> goodsView;
};

// One shipping step after the first.
class LogisticsCell : public ui::TableViewCell {
public:
    LogisticsCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kLogisticsCell)
    {
        setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        setBackgroundColor(ui::Color::clear());
        contentView()->setBackgroundColor(ui::Color::clear());
        // Each step is its own 45-high card with a dotted line on top, matching the row height of
        // 45 given for this section.
        auto c = card(*contentView(), 0, 45);
        dottedOn(*c);
        text = label({{12, 10}, {c->width() - 24, 13}}, 11, kGrey102);
        c->addSubview(text);
        time = label({{12, 26}, {c->width() - 24, 12}}, 10, kGrey153);
        c->addSubview(time);
    }
    std::shared_ptr<ui::Label> text, time;
};

} // namespace

OrderDetailViewController::OrderDetailViewController(const QString& order) : orderId(order)
{
    pageId = kPageId;
    trackedViewName = QStringLiteral("订单详情页面");
}

OrderDetailViewController::~OrderDetailViewController() = default;

void OrderDetailViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double H = device::info().screenHeight;
    view()->setBackgroundColor(kTableGround);
    // shared_from_this requires the screen to be owned by a shared_ptr before it loads.
    auto self = std::static_pointer_cast<OrderDetailViewController>(shared_from_this());
    // A screen opened to show shipping starts with the shipping steps expanded.
    if (isShowShippingInfo)
        isShippingExtend = true;

    tableView = orderscreen::makeScreenTable(self, H - 64, kTableGround);
    view()->addSubview(tableView);
    mainScrollView = tableView;

    orderscreen::addNaviBar(self, QStringLiteral("订单详情"));

    // An order preset by the opener is shown without a request.
    if (!orderData)
        getOrderInfo();
}

void OrderDetailViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // Both this and the fetch reply call scrollToShippingOnce, and it needs both an order and a
    // shown screen, so whichever happens last does the scroll.
    appeared_ = true;
    // Back from the refund page: the order has the state the shop gave it there.
    if (std::exchange(reloadWhenShownAgain_, false))
        getOrderInfo();
    scrollToShippingOnce();
}

bool OrderDetailViewController::showAgainForLink(const QUrl& link)
{
    const bool mine = link.scheme() == QLatin1String("qova") && link.host() == QLatin1String("orderview") && !orderId.isEmpty()
        && QUrlQuery(link).queryItemValue(QStringLiteral("orderId"), QUrl::FullyDecoded) == orderId;
    if (mine)
        reloadWhenShownAgain_ = true;
    return mine;
}

void OrderDetailViewController::scrollToShippingOnce()
{
    if (!isShowShippingInfo || !orderData || !appeared_)
        return;
    // Cleared before the header check, so only one attempt is made even when the logistics section
    // has no header.
    isShowShippingInfo = false;
    const ui::Rect header = tableView->rectForHeaderInSection(LogisticsInfo);
    if (header.size.height <= 0)
        return;
    // The offset is capped at the furthest scroll. For example, with content 900 high and a table
    // 600 high the cap is 300, so a header at 420 scrolls to 300.
    const double bottom = std::max(0.0, tableView->contentSize().height - tableView->height());
    tableView->setContentOffset({0, std::min(header.origin.y, bottom)}, true);
}

void OrderDetailViewController::getOrderInfo()
{
    // Touches are off while the request runs; every reply path turns them back on, including an
    // error and a null order.
    tableView->setUserInteractionEnabled(false);
    waitingView()->startAnimating();
    auto self = std::static_pointer_cast<OrderDetailViewController>(shared_from_this());
    // The reply holds the screen strongly, so it runs even after the screen is closed.
    QOVADotNetAPIManager::getOrderInfoWithOrderId(orderId, [self](const std::shared_ptr<QOVAOrderData>& order,
                                                                  const std::optional<net::Error>& error) {
        self->tableView->setUserInteractionEnabled(true);
        self->waitingView()->stopAnimating();
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
            // An order already on screen keeps showing with only a tip; the failure view appears
            // only when nothing has loaded yet.
            if (!self->orderData)
                self->showLoadFailure(error->message); // nothing to show: the screen says why
            return;
        }
        if (!order)
            return;
        self->hideLoadFailure();
        self->orderData = order;
        // A new order invalidates every cached header. goodsArray is rebuilt from the groups,
        // skipping null groups and goods, and backs the goods rows.
        self->sectionViews_ = {};
        self->built_ = {};
        self->goodsArray.clear();
        for (const auto& group : order->orderGroupArray)
            if (group)
                for (const auto& goods : group->orderGoodsArray)
                    if (goods)
                        self->goodsArray << goods;
        self->tableView->reloadData();
        self->scrollToShippingOnce();
    });
}

// Sections -----------------------------------------------------------------------------

std::shared_ptr<ui::View> OrderDetailViewController::headerForSection(int section)
{
    // Out-of-range sections and a missing order get no header, which gives a height of 0.
    if (section < 0 || section >= kSections || !orderData)
        return nullptr;
    // A null result is cached too, so an empty section is not rebuilt on every height or view
    // request.
    if (!built_[size_t(section)]) {
        built_[size_t(section)] = true;
        sectionViews_[size_t(section)] = buildSection(section);
    }
    return sectionViews_[size_t(section)];
}

std::shared_ptr<ui::View> OrderDetailViewController::buildSection(int section)
{
    const auto& o = *orderData;
    // Each case returns nullptr when its data is absent, which collapses the section to zero
    // height.
    switch (section) {
    case OrderInfo:
        return buildOrderInfo();
    case ConnectShopKeeper: {
        if (o.chatLink.isEmpty())
            return nullptr;
        auto v = plain(45);
        auto c = card(*v, 0, 45);
        hairlineOn(*c);
        auto icon = std::make_shared<ui::ImageView>(ui::Rect{{10, 12}, {20, 20}});
        icon->setImage(ui::Image::named(QStringLiteral("connectSeller.png")));
        c->addSubview(icon);
        auto l = label({{40, 15}, {120, 15}}, 12, kDarkText);
        l->setText(QStringLiteral("联系卖家"));
        c->addSubview(l);
        arrowOn(*c);
        onTapCall(*c, std::static_pointer_cast<OrderDetailViewController>(shared_from_this()), &OrderDetailViewController::connectShopKeeper);
        return v;
    }
    case Harvesting:
        return o.addressData ? buildHarvesting() : nullptr;
    case LogisticsInfo:
        // At least one step is required because buildLogisticsInfo reads the first one.
        return !o.shippingId.isEmpty() && !o.shippingStatusArray.isEmpty() ? buildLogisticsInfo() : nullptr;
    case LogisticsSource:
        // The provider row shows only while the steps are expanded, so externLogistics clears its
        // cache flag when toggling.
        return isShippingExtend && o.providerInfo ? buildLogisticsSource() : nullptr;
    case GoodsCount: {
        auto v = plain(35);
        sectionTitle(*v, QStringLiteral("商品信息（%1件）").arg(o.buyCount));
        return v;
    }
    case ShopInfo:
        return buildShopInfo();
    case Message:
        return !o.orderGroupArray.isEmpty() && o.orderGroupArray.first() && !o.orderGroupArray.first()->message.isEmpty()
            ? buildMessage()
            : nullptr;
    case GroupBenefit: {
        if (o.orderGroupArray.isEmpty() || !o.orderGroupArray.first())
            return nullptr;
        auto list = std::make_shared<PaymentShopBenefitListView>(cardWidth(), 0);
        // The section is as high as the benefit list reports after laying out the first group.
        auto v = plain(list->layoutViewGroupData(o.orderGroupArray.first()));
        v->addSubview(list);
        return v;
    }
    case Benefit:
        return o.orderCoupon ? buildBenefit() : nullptr;
    case ChangeLog:
        return o.changeLogArray.isEmpty() ? nullptr : buildChangeLog();
    case ServiceTip: {
        const auto info = QOVAGlobalInstance::sharedInstance()->platformServiceInfo;
        if (!info)
            return nullptr;
        // The pre-sell tip is used only for a pre-sell order that has its own image; otherwise the
        // general promise image must exist.
        const bool future = !info->futurePromiseImageUrl.isEmpty() && o.preSellOrder;
        if (!future && info->promiseImageUrl.isEmpty())
            return nullptr;
        auto tip = std::make_shared<ServiceTipView>(0, future);
        auto v = plain(tip->height() + 20);
        v->addSubview(tip);
        std::weak_ptr<OrderDetailViewController> weak = std::static_pointer_cast<OrderDetailViewController>(shared_from_this());
        onTap(*v, [weak, future] {
            auto s = weak.lock();
            if (!s)
                return;
            if (auto help = screens::directory().account.helpPage(future ? 4 : 3, QString()))
                s->pushViewController(help, true);
        });
        return v;
    }
    case FeedBack:
        return buildFeedBack();
    default:
        return nullptr;
    }
}

std::shared_ptr<ui::View> OrderDetailViewController::buildOrderInfo()
{
    const auto& o = *orderData;
    // 0x9e is the bits 2, 4, 8, 16 and 128, so orders in those states that have a request link get
    // the refund row; statuses 1, 32 and 64 never do. The height is 33 for the title plus a
    // 45-high card, plus 45 more for the refund row.
    const bool refundRow = (o.status & 0x9e) && !o.requestLink.isEmpty();
    auto v = plain(refundRow ? 123 : 78);
    sectionTitle(*v, QStringLiteral("订单详情"));
    if (o.isAgentPay) {
        auto badge = std::make_shared<ui::ImageView>(ui::Rect{{90, 12}, {44, 15}});
        badge->setImage(ui::Image::named(QStringLiteral("orderAgentPayTip.png")));
        v->addSubview(badge);
    }
    auto c = card(*v, 33, 45);
    auto text = label({{12, 17}, {c->width() - 120, 14}}, 12, kDarkText);
    text->setText(statusText(o));
    c->addSubview(text);

    // Bits 6 cover statuses 2 and 4; status 8 needs canComment; bits 0x90 cover 16 and 128, which
    // need canComment and no follow-up review yet. A title is set only for exact status values, so
    // both conditions must hold for a button.
    const bool hasButton = (o.status & 6) || ((o.status & 8) && o.canComment)
        || ((o.status & 0x90) && o.canComment && !o.isAppendComment);
    QString title;
    switch (o.status) {
    case 2: title = QStringLiteral("提醒发货"); break;
    case 4: title = QStringLiteral("确认收货"); break;
    case 8: title = QStringLiteral("去评价"); break;
    case 16:
    case 128: title = QStringLiteral("追加评价"); break;
    default: break;
    }
    if (hasButton && !title.isEmpty()) {
        auto button = std::make_shared<ui::Button>(ui::Rect{{c->width() - 10 - 90, 7.5}, {90, 30}});
        button->setTitle(title, ui::ControlStates::Normal);
        button->titleLabel()->setFont(ui::Font::systemFont(12));
        button->setTitleColor(kButtonText, ui::ControlStates::Normal);
        button->setBackgroundColor(kPink);
        button->layer().setCornerRadius(15);
        button->setClipsToBounds(true);
        // Status 2 with no reminder allowed: the button is grey and inert if the reminder was sent
        // from this page, and hidden otherwise.
        if (o.status == 2 && !o.canRemindShipping) {
            if (remindeInThisPage) {
                button->setBackgroundColor(kGrey153);
                button->setUserInteractionEnabled(false);
            } else {
                button->setHidden(true);
            }
        }
        std::weak_ptr<OrderDetailViewController> weak = std::static_pointer_cast<OrderDetailViewController>(shared_from_this());
        button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto s = weak.lock())
                s->actionPressed();
        });
        c->addSubview(button);
        // Kept weakly so the reminder reply can grey the button that was pressed.
        actionButton = button;
    }
    if (refundRow) {
        auto r = card(*v, c->bottom(), 45);
        dottedOn(*r);
        auto icon = std::make_shared<ui::ImageView>(ui::Rect{{10, 12}, {20, 20}});
        icon->setImage(ui::Image::named(QStringLiteral("orderRefundIcon.png")));
        r->addSubview(icon);
        auto l = label({{40, 15}, {80, 15}}, 12, kDarkText);
        l->setText(QStringLiteral("退货\\退款"));
        r->addSubview(l);
        if (!o.refundInfo.isEmpty()) {
            auto info = label({{120, 15}, {r->width() - 150, 15}}, 12, kPink);
            info->setTextAlignment(ui::TextAlignment::Right);
            info->setText(o.refundInfo);
            r->addSubview(info);
        }
        arrowOn(*r);
        onTapCall(*r, std::static_pointer_cast<OrderDetailViewController>(shared_from_this()), &OrderDetailViewController::refund);
    }
    return v;
}

std::shared_ptr<ui::View> OrderDetailViewController::buildHarvesting()
{
    const auto& a = *orderData->addressData;
    // The height is set at the end, once the wrapped address has been measured.
    auto v = plain(0);
    sectionTitle(*v, QStringLiteral("收货信息"));
    auto c = card(*v, 33, 70);
    auto person = std::make_shared<ui::ImageView>(ui::Rect{{11, 9}, {16, 16}});
    person->setImage(ui::Image::named(QStringLiteral("harvestingPersonIcon@2x.png")));
    c->addSubview(person);
    auto who = label({{35, 10}, {c->width() - 45, 14}}, 11, kDarkText);
    who->setText(QStringLiteral("%1 | %2").arg(a.name, a.phone));
    c->addSubview(who);
    dottedOn(*c, 32);
    auto place = std::make_shared<ui::ImageView>(ui::Rect{{11, 21 + 16}, {16, 16}});
    place->setImage(ui::Image::named(QStringLiteral("harvestingAddressIcon@2x.png")));
    c->addSubview(place);
    // The region names come from the order. When the province is empty, all three are looked up
    // from the ids in the local address library.
    RegionNames region{a.province, a.city, a.county};
    if (region.province.isEmpty())
        region = QOVAAddressLibrary::sharedLibrary().regionNames(a.provinceId, a.cityId, a.countyId);
    const QString text = QStringLiteral("%1 %2 %3 %4").arg(region.province, region.city, region.county, a.address);
    const double width = c->width() - 45;
    // The label is sized to the measured wrapped height, so a long address grows the card.
    auto where = label({{35, 38}, {width, measureTextHeight(text, 12, width)}}, 12, kDarkText);
    where->setNumberOfLines(0);
    where->setText(text);
    c->addSubview(where);
    // The card is at least 70 high. An address label 34 high ends at 72, so the card becomes 83
    // and the section 95 with the 12-point margin.
    c->setHeight(std::max(70.0, where->bottom() + 11));
    v->setHeight(c->bottom() + 12);
    return v;
}

std::shared_ptr<ui::View> OrderDetailViewController::buildLogisticsInfo()
{
    const auto& o = *orderData;
    // 33 for the title, 41 for the carrier band and 45 for the latest step.
    auto v = plain(119);
    sectionTitle(*v, QStringLiteral("物流信息"));
    auto band = card(*v, 33, 41, kBand);
    auto name = label({{12, 13}, {85, 15}}, 13, kDarkText);
    name->setText(o.shippingName);
    band->addSubview(name);
    auto number = label({{100, 13}, {band->width() - 112, 15}}, 13, kDarkText);
    number->setTextAlignment(ui::TextAlignment::Right);
    number->setText(QStringLiteral("运单号：%1").arg(o.shippingId));
    band->addSubview(number);
    auto c = card(*v, band->bottom(), 45);
    // Only the first step appears here, in pink; buildSection shows this section only when at
    // least one step exists. The rest become rows of LogisticsSteps.
    const auto& first = *o.shippingStatusArray.first();
    auto text = label({{12, 10}, {c->width() - 50, 13}}, 11, kPink);
    text->setText(first.statusDescription);
    c->addSubview(text);
    auto time = label({{12, 26}, {c->width() - 50, 12}}, 10, kPink);
    time->setText(CommonUtils::dateFullStringFromDateInterval(first.createTime));
    c->addSubview(time);
    // The arrow and the tap appear only when there are more steps. It points up when expanded
    // (3π/2) and down when collapsed (π/2).
    if (o.shippingStatusArray.size() > 1) {
        auto arrow = arrowOn(*c);
        arrow->setTransform(ui::Transform::rotation(isShippingExtend ? 3 * M_PI / 2 : M_PI / 2));
        arrowImageView = arrow;
        onTapCall(*c, std::static_pointer_cast<OrderDetailViewController>(shared_from_this()), &OrderDetailViewController::externLogistics);
    }
    return v;
}

std::shared_ptr<ui::View> OrderDetailViewController::buildLogisticsSource()
{
    const auto& p = *orderData->providerInfo;
    auto v = plain(45);
    auto c = card(*v, 0, 45);
    dottedOn(*c);
    auto text = label({{12, 15}, {75, 15}}, 12, kGrey102);
    text->setText(QStringLiteral("以上信息来自"));
    c->addSubview(text);
    // The provider image is scaled to 17 high with its ratio kept; 120 by 30 becomes 68 wide.
    // Without an image, the name joins the text and the label widens to fit.
    if (!p.image.isEmpty() && p.height() > 0) {
        const double w = p.width() * 17 / p.height();
        auto picture = std::make_shared<QOVAImageView>(ui::Rect{{text->right(), 14}, {w, 17}});
        picture->setWebImageWithURL(CommonUtils::thumbnailUrlString(p.image));
        c->addSubview(picture);
    } else {
        text->setText(QStringLiteral("以上信息来自%1").arg(p.name));
        text->setWidth(textWidth(*text));
    }
    if (!p.link.isEmpty()) {
        arrowOn(*c);
        std::weak_ptr<OrderDetailViewController> weak = std::static_pointer_cast<OrderDetailViewController>(shared_from_this());
        // The link is copied so the tap does not read orderData, which a later fetch can replace.
        const QString link = p.link;
        onTap(*c, [weak, link] {
            auto s = weak.lock();
            if (!s)
                return;
            if (auto page = screens::directory().uiKit.webPage(link, false, false))
                s->pushViewController(page, true);
        });
    }
    return v;
}

std::shared_ptr<ui::View> OrderDetailViewController::buildShopInfo()
{
    const auto& o = *orderData;
    auto v = plain(45);
    auto band = card(*v, 0, 45, kBand);
    // Avatar and name only for a one-shop order; the total shows for every order.
    if (o.orderGroupArray.size() == 1 && o.orderGroupArray.first()) {
        const auto& g = *o.orderGroupArray.first();
        auto avatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 8}, {30, 30}});
        avatar->uid = g.userId;
        avatar->userType = g.userType;
        avatar->setIsBrandAuth(g.brandAuth);
        avatar->setThumnailImageWithUrl(g.avatar);
        avatar->delegate = std::static_pointer_cast<QOVARoundAvatarViewDelegate>(
            std::static_pointer_cast<OrderDetailViewController>(shared_from_this()));
        band->addSubview(avatar);
        auto name = label({{50, 16}, {115, 14}}, 13, kDarkText);
        name->setLineBreakMode(ui::LineBreakMode::TruncateTail);
        name->setText(g.username);
        band->addSubview(name);
    }
    auto total = label({{band->width() - 20 - 110, 16}, {110, 14}}, 13, kDarkText);
    ui::StyledText::Options look;
    look.defaultFont = ui::Font::systemFont(13);
    look.defaultColor = kDarkText;
    // The styled text right-aligns the line and shows the amount, with two decimals, in pink.
    total->setStyledText(ui::StyledText(
        QStringLiteral("<div align=\"right\">合计 : <span style=\"color:#FF79A8\">￥%1</span></div>")
            .arg(QString::asprintf("%.2f", double(o.price))),
        look));
    band->addSubview(total);
    return v;
}

std::shared_ptr<ui::View> OrderDetailViewController::buildMessage()
{
    // Only the first group's message is shown.
    const QString text = QStringLiteral("备注：%1").arg(orderData->orderGroupArray.first()->message);
    const double width = device::info().screenWidth - 40;
    // Measured at the card's inner width (screen minus 40), with 13 points above and below the
    // text, so the section is the text height plus 26.
    const double h = measureTextHeight(text, 11, width);
    auto v = plain(h + 26);
    auto c = card(*v, 0, h + 26);
    hairlineOn(*c);
    auto l = label({{10, 13}, {width, h}}, 11, kDarkText);
    l->setNumberOfLines(0);
    l->setText(text);
    c->addSubview(l);
    return v;
}

std::shared_ptr<ui::View> OrderDetailViewController::buildBenefit()
{
    auto v = plain(50);
    auto c = card(*v, 5, 45);
    auto l = label({{18, 16}, {100, 16}}, 14, kDarkText);
    l->setText(QStringLiteral("全场优惠"));
    c->addSubview(l);
    // The selected coupon is held weakly; if it is gone, the amount text is empty.
    const auto coupon = orderData->orderCoupon->selectedCouponData.lock();
    auto d = label({{110, 16}, {c->width() - 110 - 15, 16}}, 14, kPink);
    d->setTextAlignment(ui::TextAlignment::Right);
    d->setText(coupon ? coupon->couponDescription() : QString());
    c->addSubview(d);
    return v;
}

std::shared_ptr<ui::View> OrderDetailViewController::buildChangeLog()
{
    const auto& o = *orderData;
    QStringList lines;
    const QString state = statusText(o);
    // The status, the order number, then each change log entry. Lines are 23 apart from y 12, so n
    // entries need a card 23n+62 high and a section 23n+100 high; two entries give 108 and 146.
    lines << QStringLiteral("订单状态：%1").arg(state.isEmpty() ? o.statusDescription : state);
    lines << QStringLiteral("订单编号：%1").arg(o.orderId);
    lines << o.changeLogArray;
    const int n = int(o.changeLogArray.size());
    auto v = plain(n * 23 + 100);
    sectionTitle(*v, QStringLiteral("订单变更记录"));
    auto c = card(*v, 33, n * 23 + 62);
    for (int i = 0; i < lines.size(); ++i) {
        auto l = label({{10, 12 + 23.0 * i}, {280, 16}}, 13, kDarkText);
        l->setText(lines.at(i));
        c->addSubview(l);
    }
    return v;
}

std::shared_ptr<ui::View> OrderDetailViewController::buildFeedBack()
{
    const auto& o = *orderData;
    const bool phone = !o.supportPhone.isEmpty();
    // One row, or two with a support phone, in a card with a 5-point margin above and below.
    auto v = plain((phone ? 90 : 45) + 10);
    auto c = card(*v, 5, phone ? 90 : 45);
    c->layer().setBorderWidth(hairline());
    c->layer().setBorderColor(kLine);
    auto row = std::make_shared<ui::View>(ui::Rect{{0, 0}, {c->width(), 45}});
    auto l = label({{12, 15}, {200, 15}}, 12, kPink);
    l->setText(QStringLiteral("向朵拉百搭投诉维权"));
    row->addSubview(l);
    arrowOn(*row);
    onTapCall(*row, std::static_pointer_cast<OrderDetailViewController>(shared_from_this()), &OrderDetailViewController::feedBack);
    c->addSubview(row);
    if (phone) {
        auto call = std::make_shared<ui::View>(ui::Rect{{0, 45}, {c->width(), 45}});
        dottedOn(*call);
        auto caption = label({{12, 15}, {60, 15}}, 12, kPink);
        caption->setText(QStringLiteral("客服电话"));
        call->addSubview(caption);
        auto number = label({{75, 15}, {110, 15}}, 11, ui::Color::rgb255(228, 100, 255));
        number->setText(o.supportPhone);
        call->addSubview(number);
        auto time = label({{185, 15}, {call->width() - 195, 15}}, 11, kGrey153);
        time->setText(o.supportTime);
        call->addSubview(time);
        onTapCall(*call, std::static_pointer_cast<OrderDetailViewController>(shared_from_this()),
                  &OrderDetailViewController::callSupportPhone);
        c->addSubview(call);
    }
    return v;
}

// Actions ------------------------------------------------------------------------------

void OrderDetailViewController::actionPressed()
{
    if (!orderData)
        return;
    auto self = std::static_pointer_cast<OrderDetailViewController>(shared_from_this());
    // The cases match the titles buildOrderInfo gives the button.
    switch (orderData->status) {
    case 2:
        // The reminder is sent only while the order allows one.
        if (orderData->canRemindShipping)
            alterDeliver();
        break;
    case 4:
        confirmReceipt();
        break;
    case 8: {
        auto review = std::make_shared<CommentGoodsViewController>(orderData->orderId);
        review->delegate = std::static_pointer_cast<OrderStateChangeDelegate>(self);
        pushViewController(review, true);
        break;
    }
    case 16:
    case 128: {
        auto append = std::make_shared<AppendCommentViewController>(orderData->orderId);
        append->delegate = std::static_pointer_cast<OrderStateChangeDelegate>(self);
        pushViewController(append, true);
        break;
    }
    default:
        break;
    }
}

void OrderDetailViewController::alterDeliver()
{
    // Stops a second request while one is pending; the flag clears on any reply that finds the
    // screen alive.
    if (reminding_)
        return;
    reminding_ = true;
    std::weak_ptr<OrderDetailViewController> weak = std::static_pointer_cast<OrderDetailViewController>(shared_from_this());
    // The order is captured so the reply updates the order the reminder was sent for, even if a
    // fetch has replaced orderData in the meantime.
    const auto order = orderData;
    QOVADotNetAPIManager::remindShippingWithOrderId(order->orderId, [weak, order](const QVariantMap&, const DotNetError& error) {
        auto self = weak.lock();
        if (!self)
            return;
        self->reminding_ = false;
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
            return;
        }
        // With canRemindShipping false and remindeInThisPage true, a rebuilt order header shows a
        // grey, inert button rather than hiding it.
        order->canRemindShipping = false;
        self->remindeInThisPage = true;
        if (auto button = self->actionButton.lock()) {
            button->setUserInteractionEnabled(false);
            button->setBackgroundColor(kGrey153);
        }
        CommonUtils::popTipWithMessage(QStringLiteral("发送成功"));
    });
}

void OrderDetailViewController::confirmReceipt()
{
    // Held in receiptAlert until a button is clicked, with this screen as the alert's delegate.
    receiptAlert = std::make_shared<ui::AlertView>(
        QString(), QStringLiteral("是否确认收货"),
        std::static_pointer_cast<ui::AlertViewDelegate>(std::static_pointer_cast<OrderDetailViewController>(shared_from_this())),
        QString(), QStringList{QStringLiteral("确定"), QStringLiteral("取消")});
    receiptAlert->show();
}

bool OrderDetailViewController::implements(ui::AlertViewDelegate::Op op) const
{
    // The only alert callback this screen answers.
    return op == ui::AlertViewDelegate::Op::ClickedButtonAtIndex;
}

void OrderDetailViewController::clickedButtonAtIndex(ui::AlertView& alert, int index)
{
    receiptAlert.reset();
    // The choice is read from the clicked button's title, not its index.
    if (alert.buttonTitleAtIndex(index) == QStringLiteral("确定") && orderData)
        enSureReceiveGoodsWithOrderID(orderData->orderId);
}

void OrderDetailViewController::enSureReceiveGoodsWithOrderID(const QString& id)
{
    receiveGoods(id, std::static_pointer_cast<OrderStateChangeDelegate>(std::static_pointer_cast<OrderDetailViewController>(shared_from_this())));
}

void OrderDetailViewController::refund()
{
    if (!orderData || orderData->requestLink.isEmpty())
        return;
    if (auto page = screens::directory().uiKit.webPage(orderData->requestLink, false, false)) {
        // The reload flag is set only when the refund page was made and presented, so
        // viewDidAppear refetches on return.
        reloadWhenShownAgain_ = true;
        screens::directory().appShell.presentModalNavi(page);
    }
}

void OrderDetailViewController::connectShopKeeper()
{
    if (!orderData || orderData->orderGroupArray.isEmpty() || !orderData->orderGroupArray.first())
        return;
    const auto& group = *orderData->orderGroupArray.first();
    // A shop with no positive user id has no chat to open.
    if (group.userId <= 0)
        return;
    if (auto chat = screens::directory().community.orderChat(group.userId, orderData, group.username))
        pushViewController(chat, true);
}

void OrderDetailViewController::externLogistics()
{
    isShippingExtend = !isShippingExtend;
    // Only the provider header depends on the expanded state, so only its cache flag is cleared.
    // The logistics header is kept, and its arrow is rotated here.
    built_[LogisticsSource] = false;
    std::weak_ptr<OrderDetailViewController> weak = std::static_pointer_cast<OrderDetailViewController>(shared_from_this());
    auto arrow = arrowImageView.lock();
    const double angle = isShippingExtend ? 3 * M_PI / 2 : M_PI / 2;
    ui::animate(0.3, [arrow, angle] {
        if (arrow)
            arrow->setTransform(ui::Transform::rotation(angle));
    }, [weak](bool) {
        // The sections reload after the arrow's 0.3 second turn, giving or removing the step rows
        // and the provider row.
        if (auto self = weak.lock())
            self->tableView->reloadSections({LogisticsSteps, LogisticsSource}, ui::TableViewRowAnimation::None);
    });
}

void OrderDetailViewController::feedBack()
{
    if (!orderData)
        return;
    if (auto screen = screens::directory().account.orderFeedbackList(orderData->orderId))
        pushViewController(screen, true);
}

void OrderDetailViewController::callSupportPhone()
{
    if (!orderData || orderData->supportPhone.isEmpty())
        return;
    // The number goes into the address percent-encoded, a service text not
    // being trusted to be a bare number; the opaque form keeps an encoded
    // number a valid address (a host may not hold one).
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(orderData->supportPhone));
    // telprompt asks the user before calling.
    device::openURL(QUrl(QStringLiteral("telprompt:") + encoded));
}

bool OrderDetailViewController::implements(OrderStateChangeDelegate::Op op) const
{
    // Every change callback except payment, which this screen never starts.
    return op != OrderStateChangeDelegate::Op::PaymentDone;
}

void OrderDetailViewController::commentOrderDone()
{
    // answering gives the delegate only if it implements the operation. Each completion informs
    // the list first, then refetches this order.
    if (auto d = ui::answering(delegate, OrderStateChangeDelegate::Op::CommentOrderDone))
        d->commentOrderDone();
    getOrderInfo();
}

void OrderDetailViewController::appendCommentDone()
{
    if (auto d = ui::answering(delegate, OrderStateChangeDelegate::Op::AppendCommentDone))
        d->appendCommentDone();
    getOrderInfo();
}

void OrderDetailViewController::enSureReceiveGoodsDone()
{
    if (auto d = ui::answering(delegate, OrderStateChangeDelegate::Op::EnSureReceiveGoodsDone))
        d->enSureReceiveGoodsDone();
    getOrderInfo();
}

// Table --------------------------------------------------------------------------------

bool OrderDetailViewController::implements(ui::TableViewDataSource::Op op) const
{
    // The only optional data source operation answered here.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool OrderDetailViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader || op == Op::DidSelectRow;
}

int OrderDetailViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    if (!orderData)
        return 0;
    // One row per goods line, across all groups.
    if (section == Goods)
        return int(goodsArray.size());
    if (section == LogisticsSteps && isShippingExtend && !orderData->shippingId.isEmpty())
        return std::max(0, int(orderData->shippingStatusArray.size()) - 1);
    return 0;
}

std::shared_ptr<ui::TableViewCell> OrderDetailViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    if (path.section == LogisticsSteps) {
        auto cell = std::dynamic_pointer_cast<LogisticsCell>(table.dequeueReusableCellWithIdentifier(kLogisticsCell));
        if (!cell)
            cell = std::make_shared<LogisticsCell>();
        // Row i shows step i+1, since step 0 is in the header.
        if (const auto step = orderData->shippingStatusArray.value(path.row + 1)) {
            cell->text->setText(step->statusDescription);
            cell->time->setText(CommonUtils::dateFullStringFromDateInterval(step->createTime));
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<OrderSkuCell>(table.dequeueReusableCellWithIdentifier(kSkuCell));
    if (!cell)
        cell = std::make_shared<OrderSkuCell>();
    // The delegate is set on every use, so a reused cell always reports to this screen.
    cell->goodsView->setPaymentGoodsViewDelegate(std::static_pointer_cast<PaymentGoodsViewDelegate>(
        std::static_pointer_cast<OrderDetailViewController>(shared_from_this())));
    cell->goodsView->layoutViewWithGoodsData(goodsArray.value(path.row), orderData->status, path.row);
    return cell;
}

double OrderDetailViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    // 45 matches LogisticsCell's card; goods rows are 80 high.
    return path.section == LogisticsSteps ? 45 : 80;
}

double OrderDetailViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    const auto v = headerForSection(section);
    // Asking for the height builds and caches the header if needed, so heights and views come from
    // the same built view.
    return v ? v->height() : 0;
}

std::shared_ptr<ui::View> OrderDetailViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    return headerForSection(section);
}

void OrderDetailViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    if (path.section != Goods)
        return;
    const auto goods = goodsArray.value(path.row);
    if (!goods)
        return;
    // goodsId is a string; toLongLong gives 0 for a value that is not a number.
    if (auto detail = screens::directory().goods.goodsDetail(goods->goodsId.toLongLong()))
        pushViewController(detail, true);
}
