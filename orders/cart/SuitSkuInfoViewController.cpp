#include "orders/cart/SuitSkuInfoViewController.h"

#include "orders/OrderScreen.h"
#include "orders/OrderStyle.h"
#include "orders/cart/ShoppingCartViewController.h"
#include "orders/checkout/PaymentViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAOrderData.h"
#include "outfits/detail/SuitDetailViewController.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/scroll_view.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

namespace {

using namespace orderstyle;

} // namespace

SuitSkuInfoViewController::SuitSkuInfoViewController(qint64 suit, qint64 owner)
    : suitId(suit)
    , viewUserId(owner)
{
    pageId = kPageId;
    trackedViewName = QStringLiteral("搭配购SKU选择页面");
}

void SuitSkuInfoViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    auto self = std::static_pointer_cast<SuitSkuInfoViewController>(shared_from_this());
    orderscreen::addNaviBar(self, QStringLiteral("颜色尺码选择"));

    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{{0, 64}, {W, H - 64 - 55}});
    scrollView->setBackgroundColor(ui::Color::rgb255(230, 230, 230));
    view()->addSubview(scrollView);
    getSkuInfo();

    bottomView = std::make_shared<ui::View>(ui::Rect{{0, H - 55}, {W, 55}});
    bottomView->setBackgroundColor(ui::Color::white());
    bottomView->layer().setShadowOffset({0, -1});
    bottomView->layer().setShadowRadius(1);
    bottomView->layer().setShadowOpacity(0.6);
    bottomView->layer().setShadowColor(ui::Color::rgb255(20, 19, 19, 0.34));
    std::weak_ptr<SuitSkuInfoViewController> weak = self;
    auto faceButton = [&](double x, const QString& title, const ui::Color& face, void (SuitSkuInfoViewController::*action)()) {
        auto b = std::make_shared<ui::Button>(ui::Rect{{x, 7}, {88, 40}});
        b->setBackgroundColor(face);
        b->setTitle(title, ui::ControlStates::Normal);
        b->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
        b->titleLabel()->setFont(ui::Font::systemFont(14));
        b->layer().setCornerRadius(2);
        b->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto s = weak.lock())
                ((*s).*action)();
        });
        bottomView->addSubview(b);
        return b;
    };
    addCartButton = faceButton(W - 195, QStringLiteral("加入购物车"), ui::Color::rgb255(94, 213, 212),
                               &SuitSkuInfoViewController::addCartButtonPressed);
    buyButton = faceButton(addCartButton->right() + 10, QStringLiteral("立即购买"), kPink,
                           &SuitSkuInfoViewController::skuConfirmButtonPressed);
    selectButton = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {40, 55}});
    selectButton->setImage(ui::Image::named(QStringLiteral("payNormal.png")), ui::ControlStates::Normal);
    selectButton->setImage(ui::Image::named(QStringLiteral("paySelect.png")), ui::ControlStates::Selected);
    selectButton->setSelected(true);
    selectButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->selectAllGoods();
    });
    bottomView->addSubview(selectButton);
    priceLabel = label({{selectButton->right(), 15}, {80, 13}}, ui::Font::boldSystemFont(13), kPink);
    bottomView->addSubview(priceLabel);
    originPriceLabel = label({{selectButton->right() + 1, 32}, {80, 9}}, 9, ui::Color::rgb255(204, 204, 204));
    originPriceLabel->setHidden(true);
    lineView = std::make_shared<ui::View>(ui::Rect{{0, 5}, {0, hairline()}});
    lineView->setBackgroundColor(ui::Color::rgb255(204, 204, 204));
    originPriceLabel->addSubview(lineView);
    bottomView->addSubview(originPriceLabel);
    view()->addSubview(bottomView);
    reCalculatePrice();
}

void SuitSkuInfoViewController::getSkuInfo()
{
    waitingView()->startAnimating();
    scrollView->setHidden(true);
    auto self = std::static_pointer_cast<SuitSkuInfoViewController>(shared_from_this());
    // The request keeps the page until it answers.
    QOVADotNetAPIManager::getSuitSkuInfoWithSuitId(
        suitId, viewUserId, [self](const QOVAGoodsInfoList& goods, int discount, const DotNetError& error) {
            self->waitingView()->stopAnimating();
            self->scrollView->setHidden(false);
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                if (self->goodsInfoDataArray.isEmpty())
                    self->showLoadFailure(error->message); // nothing to choose from: say why
                return;
            }
            self->hideLoadFailure();
            self->discountRate = discount;
            self->goodsInfoDataArray = goods;
            self->layoutScrollView();
        });
}

void SuitSkuInfoViewController::layoutScrollView()
{
    const double W = device::info().screenWidth;
    auto banner = label({{0, 0}, {W, 30}}, 12, ui::Color::white());
    banner->setBackgroundColor(ui::Color::rgb255(255, 204, 102));
    banner->setTextAlignment(ui::TextAlignment::Center);
    banner->setText(QStringLiteral("共%1件，购买2件即可享受搭配购折扣").arg(goodsInfoDataArray.size()));
    scrollView->addSubview(banner);
    double y = 30;
    auto self = std::static_pointer_cast<SuitSkuInfoViewController>(shared_from_this());
    for (const auto& goods : goodsInfoDataArray) {
        auto row = SkuSelectView::initWithOriginY(y, goods);
        row->setDelegate(std::static_pointer_cast<SkuSelectViewDelegate>(self));
        if (row->selectButton)
            row->selectButton->setSelected(true);
        scrollView->addSubview(row);
        skuItemViewArray << row;
        y = row->bottom() + 15;
    }
    const double last = skuItemViewArray.isEmpty() ? 0 : skuItemViewArray.last()->bottom();
    scrollView->setContentSize({W, last > scrollView->height() ? last : scrollView->height() + 1});
    reCalculatePrice();
}

namespace {

bool isTicked(const SkuSelectView& row)
{
    return row.selectButton && row.selectButton->isSelected();
}

} // namespace

void SuitSkuInfoViewController::skuSelectChanged(SkuSelectView& row)
{
    bool all = isTicked(row);
    for (const auto& r : skuItemViewArray)
        all = all && isTicked(*r);
    selectButton->setSelected(all);
    reCalculatePrice();
}

void SuitSkuInfoViewController::selectAllGoods()
{
    const bool select = !selectButton->isSelected();
    for (const auto& row : skuItemViewArray)
        if (row->selectButton)
            row->selectButton->setSelected(select);
    selectButton->setSelected(select);
    reCalculatePrice();
}

void SuitSkuInfoViewController::reCalculatePrice()
{
    if (!priceLabel)
        return;
    // In fen, each piece at the set rate to the fen (a half fen up), as the
    // checkout prices every line of a set: the total shown is the one charged.
    const bool set = discountRate >= 1 && discountRate <= 99;
    qint64 sum = 0, setSum = 0;
    int ticked = 0;
    for (const auto& row : skuItemViewArray) {
        if (!isTicked(*row) || !row->goodsInfoData)
            continue;
        float unit = row->goodsInfoData->price;
        if (row->buySkuId != 0) {
            // A SKU's own price counts; one without a price (0) keeps the goods'.
            for (const auto& sku : row->goodsInfoData->skuArray)
                if (sku && sku->skuId == row->buySkuId) {
                    if (sku->price > 0)
                        unit = sku->price;
                    break;
                }
        }
        const qint64 unitFen = qRound64(double(unit) * 100);
        sum += unitFen * row->buyCount;
        setSum += (set ? (unitFen * discountRate + 50) / 100 : unitFen) * row->buyCount;
        ++ticked;
    }
    const auto yuan = [](qint64 fen) { return QString::asprintf("￥%.02f", double(fen) / 100); };
    if (ticked >= 2 && set) {
        priceLabel->setText(yuan(setSum));
        originPriceLabel->setText(yuan(sum));
        lineView->setWidth(textWidth(*originPriceLabel));
        originPriceLabel->setHidden(false);
        priceLabel->setTop(15);
    } else {
        priceLabel->setText(yuan(sum));
        originPriceLabel->setHidden(true);
        priceLabel->setTop(20);
    }
}

void SuitSkuInfoViewController::enSureWithGoSettlement(bool goSettlement)
{
    if (addingToCart_)
        return;
    QList<std::shared_ptr<OrderGoodsData>> lines;
    for (const auto& row : skuItemViewArray) {
        if (!isTicked(*row) || !row->goodsInfoData)
            continue;
        if (row->buySkuId == 0 || row->buyCount == 0) {
            scrollView->scrollRectToVisible(row->frame(), true);
            CommonUtils::popTipWithMessage(QStringLiteral("请先输入对应商品的款式尺码哦"));
            return;
        }
        auto line = std::make_shared<OrderGoodsData>();
        line->goodsId = QString::number(row->goodsInfoData->goodsId);
        line->skuId = row->buySkuId;
        line->count = row->buyCount;
        lines << line;
    }
    if (lines.isEmpty()) {
        CommonUtils::popTipWithMessage(QStringLiteral("至少选择一件商品哦"));
        return;
    }
    if (goSettlement) {
        auto payment = std::make_shared<PaymentViewController>();
        payment->setGoodsArray(lines);
        payment->pageId = pageId;
        pushViewController(payment, true);
        return;
    }
    addingToCart_ = true;
    waitingView()->startAnimating();
    std::weak_ptr<SuitSkuInfoViewController> weak = std::static_pointer_cast<SuitSkuInfoViewController>(shared_from_this());
    QOVADotNetAPIManager::addGoodsListToCartWithGoodsList(lines, [weak](int, const DotNetError& error) {
        // After a success the page leaves; presses stay ignored.
        if (auto screen = weak.lock(); screen && error)
            screen->addingToCart_ = false;
        auto self = orderscreen::waitedReply(weak, error);
        if (!self)
            return;
        if (auto stack = self->tabNavigationController()) {
            const auto screens = stack->viewControllers();
            for (const auto& screen : screens) {
                if (auto cart = std::dynamic_pointer_cast<ShoppingCartViewController>(screen)) {
                    cart->getCartList();
                    break;
                }
            }
            auto& content = screens::directory().content;
            for (const auto& screen : screens) {
                if (auto detail = std::dynamic_pointer_cast<SuitDetailViewController>(screen)) {
                    detail->shouldShowCartTip = true;
                    break;
                }
                if (content.isFashionContent.isFilled() && content.isFashionContent(screen)) {
                    content.setShouldShowCartTip(screen);
                    break;
                }
            }
        }
        CommonUtils::popTipWithMessage(QStringLiteral("加入购物车成功"));
        self->popViewControllerAnimated(true);
    });
}
