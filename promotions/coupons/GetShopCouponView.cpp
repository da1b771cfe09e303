// The shop-coupon pop-up and its rows.

#include "promotions/coupons/GetShopCouponView.h"

#include "promotions/coupons/CouponStyle.h"

#include "ui/QOVASmallWidgets.h"
#include "ui/TouchAbleTableView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsListData.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/image.h"
#include "platform/views/label.h"
#include "platform/views/window.h"

#include <algorithm>

// Row ------------------------------------------------------------------------------

GetShopCouponCell::GetShopCouponCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, QStringLiteral("GetShopCouponCell"))
{
    const double w = device::info().screenWidth * 0.9375;
    setBackgroundColor(couponstyle::kSheet);
    contentView()->setBackgroundColor(couponstyle::kSheet);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    separator = std::make_shared<DaShesLine>(ui::Rect{{0, 0}, {w, 0.5}}, 2);
    separator->setBackgroundColor(ui::Color::clear());
    separator->setDashesLineColor(couponstyle::kGrey153);
    separator->setDensity(2);
    separator->setBlank(2);
    contentView()->addSubview(separator);

    couponInfoLabel = std::make_shared<ui::Label>(ui::Rect{{25, 25}, {150, 13}});
    couponInfoLabel->setFont(ui::Font::systemFont(13));
    couponInfoLabel->setTextColor(couponstyle::kText51);
    couponInfoLabel->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(couponInfoLabel);

    couponGetButton = std::make_shared<ui::Button>(ui::Rect{{w - 72, 19}, {57, 27}});
    const ui::Size size = couponGetButton->bounds().size;
    couponGetButton->setBackgroundImage(CommonUtils::imageFromColor(couponstyle::kPink, size), ui::ControlStates::Normal);
    couponGetButton->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::rgb255(204, 204, 204), size),
                                        ui::ControlStates::Disabled);
    couponGetButton->setTitle(QStringLiteral("立即领取"), ui::ControlStates::Normal);
    couponGetButton->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    couponGetButton->titleLabel()->setFont(ui::Font::systemFont(12));
    couponGetButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { getCoupon(); });
    contentView()->addSubview(couponGetButton);
}

void GetShopCouponCell::layoutCellWithCouponsData(const std::shared_ptr<QOVACouponsData>& coupon)
{
    couponsData = coupon;
    if (!coupon)
        return;
    couponInfoLabel->setText(coupon->couponDescription());
    switch (coupon->status) {
    case QOVACouponsData::Claimed:
        couponGetButton->setEnabled(false);
        couponGetButton->setTitle(QStringLiteral("已领取"), ui::ControlStates::Disabled);
        break;
    case QOVACouponsData::NoneLeft:
        couponGetButton->setEnabled(false);
        couponGetButton->setTitle(QStringLiteral("已抢光"), ui::ControlStates::Disabled);
        break;
    case QOVACouponsData::Claimable:
        couponGetButton->setEnabled(true);
        break;
    default:
        break; // no look of its own
    }
}

void GetShopCouponCell::getCoupon()
{
    const auto coupon = couponsData;
    if (!coupon || coupon->status != QOVACouponsData::Claimable)
        return;
    coupon->status = QOVACouponsData::Claimed;
    layoutCellWithCouponsData(coupon);
    std::weak_ptr<GetShopCouponCell> weak = std::static_pointer_cast<GetShopCouponCell>(shared_from_this());
    const auto shop = shopCouponData;
    const auto told = claimed;
    QOVADotNetAPIManager::getCouponWithDefinitionId(
        coupon->definitionId, [weak, coupon, shop, told](int status, const std::optional<net::Error>& error) {
            if (!error) {
                // The shop's coupons changed at the service: ask again next time.
                if (shop)
                    QOVAGlobalInstance::sharedInstance()->shopCouponDataCache.remove(QString::number(shop->userId));
                if (status == QOVACouponsData::Claimed) {
                    CommonUtils::popTipWithMessage(QStringLiteral("领取成功"));
                    if (shop)
                        shop->validCount += 1;
                    if (told)
                        told();
                    return;
                }
                CommonUtils::popTipWithMessage(QStringLiteral("领取失败"));
                coupon->status = status;
            } else {
                CommonUtils::popTipWithMessage(error->message);
                coupon->status = QOVACouponsData::Claimable;
            }
            auto cell = weak.lock();
            if (cell && cell->couponsData && cell->couponsData->definitionId == coupon->definitionId)
                cell->layoutCellWithCouponsData(coupon);
        });
}

// Pop-up ---------------------------------------------------------------------------

GetShopCouponView::GetShopCouponView(std::shared_ptr<ShopCouponData> data, std::function<void()> told)
    : ui::View(ui::Rect{{0, 0}, {device::info().screenWidth, device::info().screenHeight}})
    , shopCouponData(std::move(data))
    , claimed(std::move(told))
{
    setBackgroundColor(ui::Color::black().withAlpha(0.3));
    const double W = width(), H = height();

    titleView = std::make_shared<ui::View>(ui::Rect{{W * 0.03125, H}, {W * 0.9375, kTitleHeight}});
    titleView->setBackgroundColor(ui::Color::white());
    auto title = std::make_shared<ui::Label>(ui::Rect{{70, 0}, {titleView->width() - 140, kTitleHeight}});
    title->setText(QStringLiteral("店铺优惠"));
    title->setFont(ui::Font::systemFont(18));
    title->setTextColor(couponstyle::kText51);
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setBackgroundColor(ui::Color::clear());
    titleView->addSubview(title);
    closeButton = std::make_shared<ui::Button>(ui::Rect{{titleView->width() - 45, 0}, {45, titleView->height()}});
    closeButton->setImage(ui::Image::named(QStringLiteral("button_close@2x.png")), ui::ControlStates::Normal);
    titleView->addSubview(closeButton);
    addSubview(titleView);

    tableView = std::make_shared<TouchAbleTableView>(
        ui::Rect{{titleView->left(), titleView->bottom()}, {titleView->width(), H - 100}}, ui::TableViewStyle::Plain);
    tableView->setRowHeight(GetShopCouponCell::kHeight);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(ui::Color::clear());
    addSubview(tableView);
}

GetShopCouponView::~GetShopCouponView() = default;

void GetShopCouponView::build()
{
    if (built_)
        return;
    built_ = true;
    auto self = std::static_pointer_cast<GetShopCouponView>(shared_from_this());
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    std::weak_ptr<GetShopCouponView> weak = self;
    closeButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto pop = weak.lock())
            pop->closeGetShopCouponView();
    });
}

double GetShopCouponView::marginFor(double height, qsizetype coupons)
{
    return std::max(kMinimumMargin, (height - (kTitleHeight + GetShopCouponCell::kHeight * double(coupons))) / 2);
}

void GetShopCouponView::popCouponViewInView(const std::shared_ptr<ui::View>& view)
{
    build();
    std::shared_ptr<ui::View> target = view;
    if (!target)
        target = ui::Window::keyWindow();
    if (!target)
        return;
    setBackgroundColor(ui::Color::clear());
    titleView->setTop(height());
    tableView->setTop(titleView->bottom());
    const qsizetype n = shopCouponData ? shopCouponData->couponListArray.size() : 0;
    const double m = marginFor(height(), n);
    tableView->setHeight(device::info().screenHeight - 2 * m - kTitleHeight);
    tableView->reloadData();
    target->addSubview(shared_from_this());
    auto self = std::static_pointer_cast<GetShopCouponView>(shared_from_this());
    ui::animate(couponstyle::kSlide, [self, m] {
        self->setBackgroundColor(ui::Color::black().withAlpha(0.3));
        self->titleView->setTop(m);
        self->tableView->setTop(self->titleView->bottom());
    });
}

void GetShopCouponView::closeGetShopCouponView()
{
    auto self = std::static_pointer_cast<GetShopCouponView>(shared_from_this());
    ui::animate(couponstyle::kSlide, [self] {
        self->setBackgroundColor(ui::Color::clear());
        self->titleView->setTop(self->height());
        self->tableView->setTop(self->titleView->bottom());
    }, [self](bool) { self->removeFromSuperview(); });
}

bool GetShopCouponView::implements(ui::TableViewDelegate::Op op) const
{
    return op == ui::TableViewDelegate::Op::HeightForHeader || op == ui::TableViewDelegate::Op::ViewForHeader;
}

int GetShopCouponView::numberOfRowsInSection(ui::TableView&, int)
{
    return shopCouponData ? int(shopCouponData->couponListArray.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> GetShopCouponView::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<GetShopCouponCell>(
        table.dequeueReusableCellWithIdentifier(QStringLiteral("GetShopCouponCell")));
    if (!cell) {
        cell = std::make_shared<GetShopCouponCell>();
        cell->shopCouponData = shopCouponData;
        cell->claimed = claimed;
    }
    if (shopCouponData && path.row >= 0 && path.row < shopCouponData->couponListArray.size())
        cell->layoutCellWithCouponsData(shopCouponData->couponListArray.at(path.row));
    return cell;
}

double GetShopCouponView::heightForHeaderInSection(ui::TableView&, int)
{
    return 1;
}

std::shared_ptr<ui::View> GetShopCouponView::viewForHeaderInSection(ui::TableView& table, int)
{
    // Pulling the list down shows the sheet's colour above the first row.
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {device::info().screenWidth, 1}});
    header->setClipsToBounds(false);
    auto fill = std::make_shared<ui::View>(
        ui::Rect{{0, 1 - table.height()}, {device::info().screenWidth, table.height()}});
    fill->setBackgroundColor(couponstyle::kSheet);
    header->addSubview(fill);
    return header;
}
