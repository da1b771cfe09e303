/*
 * Checks how order blocks lay out their data: the height of a shop block in checkout, the stock
 * and refund marks on a goods row, the postage line, cart row marks, dotted separators and the
 * shop coupon badge. Every view is built straight from QVariantMap data, without requests, and
 * most rows use a width of 355. The helper line builds one goods entry whose sold-out flag, stock,
 * count, colour and size are the inputs the marks and labels depend on.
 */
#include "orders/cart/ShoppingCartCell.h"
#include "orders/OrderStyle.h"
#include "orders/checkout/PaymentCell.h"
#include "tests/orders/orders_support.h"

#include "core/QOVACouponsData.h"
#include "core/QOVAOrderData.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/QOVAPlaceholderTextView.h"

#include <gtest/gtest.h>

namespace {

using orderstest::keyed;

// Stock and count together decide the cart mark; an empty colour or size tests how the info labels
// close up.
QVariantMap line(bool soldOut, int stock, int count, const QString& color = "黑色", const QString& size = "M")
{
    return QVariantMap{{"goodsId", "1"}, {"skuId", 1}, {"name", "连衣裙"}, {"price", 99}, {"count", count}, {"stock", stock},
                       {"isSoldOut", soldOut}, {"color", color}, {"size", size}};
}

class ShopBlocksTest : public orderstest::OrdersScreenTest {};

TEST_F(ShopBlocksTest, BlockHeightFollowsLinesAndBenefits)
{
    const struct {
        int lines;
        bool package, coupon;
        double height;
    } cases[] = {{2, false, false, 332}, {1, true, false, 290}, {1, false, true, 290}, {3, true, true, 488}};
    for (const auto& c : cases) {
        QVariantList lines;
        for (int i = 0; i < c.lines; ++i)
            lines << line(false, 5, 1);
        QVariantMap group{{"userId", 70}, {"goodsList", keyed(lines)}};
        if (c.package)
            group.insert("packageDiscount", QVariantMap{{"title", "搭配购优惠"}, {"detail", "9折"}});
        if (c.coupon)
            group.insert("discount", keyed({QVariantMap{{"couponId", 9}, {"isSelected", true}, {"price", 5}}}));
        EXPECT_DOUBLE_EQ(PaymentCell::heightForCellWithOrderGroupData(OrderGroupData(group)), c.height) << c.lines;
    }
}

TEST_F(ShopBlocksTest, StockMarkOnlyForUnpaidOrCancelledOrders)
{
    const struct {
        int status;
        bool soldOut;
        int stock;
        const char* mark; // "" none
    } cases[] = {{1, true, 0, "商品已下架"}, {1, false, 0, "库存不足"}, {32, true, 5, "商品已下架"},
                 {2, true, 0, ""},         {0, true, 0, ""},         {1, false, 5, ""}};
    for (const auto& c : cases) {
        PaymentGoodsView row(0, 355);
        row.layoutViewWithGoodsData(std::make_shared<OrderGoodsData>(line(c.soldOut, c.stock, 1)), c.status);
        SCOPED_TRACE(testing::Message() << "status " << c.status << " sold out " << c.soldOut << " stock " << c.stock);
        // The label is hidden exactly when the case expects no mark.
        EXPECT_EQ(row.soldOutLabel->isHidden(), QString(c.mark).isEmpty());
        if (!row.soldOutLabel->isHidden())
            EXPECT_EQ(row.soldOutLabel->text(), QString::fromUtf8(c.mark));
    }
    // Only a size: shown in the first label; neither: the price line moves up.
    PaymentGoodsView sizeOnly(1, 355);
    sizeOnly.layoutViewWithGoodsData(std::make_shared<OrderGoodsData>(line(false, 5, 1, "", "XL")), 2);
    // The size takes the first info label, and the second is hidden.
    EXPECT_EQ(sizeOnly.colorInfoLabel->text(), QStringLiteral("尺码：XL"));
    EXPECT_TRUE(sizeOnly.sizeInfoLabel->isHidden());
    PaymentGoodsView bare(1, 355);
    bare.layoutViewWithGoodsData(std::make_shared<OrderGoodsData>(line(false, 5, 1, "", "")), 2);
    EXPECT_TRUE(bare.colorInfoLabel->isHidden());
    // With neither colour nor size, the price line sits higher than with one label.
    EXPECT_LT(bare.priceInfoLabel->top(), sizeOnly.priceInfoLabel->top());
}

TEST_F(ShopBlocksTest, PostageTextAndTheMessageFieldTaggedWithItsRow)
{
    auto free = std::make_shared<OrderGroupData>(QVariantMap{{"userId", 70}, {"shippingName", "顺丰快递"}, {"shippingPrice", 0},
                                                             {"message", "请用纸箱"}, {"goodsList", keyed({line(false, 5, 1)})}});
    auto paid = std::make_shared<OrderGroupData>(QVariantMap{{"userId", 71}, {"shippingName", "圆通快递"}, {"shippingPrice", 8},
                                                             {"goodsList", keyed({line(false, 5, 1), line(false, 5, 1)})}});
    auto cell = std::make_shared<PaymentCell>();
    // The third argument becomes the message field's tag, so the field can be matched to its row.
    cell->layoutCellWithOrderGroupData(free, 1, 3);
    EXPECT_EQ(cell->textView->tag(), 3);
    EXPECT_EQ(cell->textView->text(), QStringLiteral("请用纸箱"));
    auto postage = std::dynamic_pointer_cast<ui::Label>(cell->shopBenefitListView->viewArray.last()->containView);
    ASSERT_TRUE(postage);
    // A postage price of 0 reads "<shipping name>  包邮".
    EXPECT_EQ(postage->text(), QStringLiteral("顺丰快递  包邮"));
    // The same cell reused for a bigger shop: rows added, postage priced.
    cell->layoutCellWithOrderGroupData(paid, 1, 4);
    EXPECT_EQ(cell->goodsListView->viewArray.size(), 2);
    // Rows are stacked 80 apart, so the second row starts at 80.
    EXPECT_EQ(cell->goodsListView->viewArray[1]->top(), 80);
    postage = std::dynamic_pointer_cast<ui::Label>(cell->shopBenefitListView->viewArray.last()->containView);
    // A priced postage is shown with one decimal and 元.
    EXPECT_EQ(postage->text(), QStringLiteral("圆通快递  8.0元"));
    cell->layoutCellWithOrderGroupData(free, 1, 5);
    EXPECT_EQ(cell->goodsListView->viewArray.size(), 1) << "extra rows go";
}

TEST_F(ShopBlocksTest, CartRowMarksAndDiscountStrip)
{
    const struct {
        bool soldOut;
        int stock, count;
        const char* mark;
    } cases[] = {{true, 0, 2, "商品已下架"}, {false, 1, 2, "库存不足"}, {false, 2, 2, ""}};
    for (const auto& c : cases) {
        ShoppingCartCell cell;
        auto goods = std::make_shared<OrderGoodsData>(line(c.soldOut, c.stock, c.count));
        cell.layoutWithOrderGoodsData(goods);
        EXPECT_EQ(cell.soldOutImageView->isHidden(), QString(c.mark).isEmpty()) << c.mark;
        // *c.mark tests for an empty mark string.
        if (*c.mark) {
            EXPECT_EQ(cell.disableLabel->text(), QString::fromUtf8(c.mark));
            // The mark is its picture ("shoppingCarSoldOut.png", "skuShort.png"),
            // not a drawn badge.
            const ui::Image mark = cell.soldOutImageView->image();
            ASSERT_FALSE(mark.isNull()) << c.mark;
            EXPECT_EQ(mark.size(), (ui::Size{55, 21}));
            EXPECT_EQ(mark.qimage().pixelColor(mark.qimage().width() / 2, 2),
                      c.soldOut ? QColor(0x99, 0x99, 0x99) : QColor(0xF5, 0x69, 0x6C));
            EXPECT_EQ(cell.soldOutImageView->backgroundColor(), ui::Color::clear());
        }
        // Unselectable lines refuse the tick.
        cell.addGoods();
        // addGoods ticks the line only when it has no mark.
        EXPECT_EQ(goods->isSelected, !*c.mark);
    }
    // A discount not started or ended shows no strip.
    for (auto [startLeft, endLeft] : {std::pair{100, 200}, std::pair{-200, -100}}) {
        QVariantMap withDiscount = line(false, 5, 1);
        withDiscount.insert("timeLimitDiscount", QVariantMap{{"startTimeLeft", startLeft}, {"endTimeLeft", endLeft}});
        auto goods = std::make_shared<OrderGoodsData>(withDiscount);
        EXPECT_EQ(ShoppingCartCell::heightForCellWithOrderGoodsData(*goods), 80) << startLeft;
        ShoppingCartCell cell;
        cell.layoutWithOrderGoodsData(goods);
        EXPECT_TRUE(cell.timeLimitDiscountView->isHidden());
    }
}

TEST_F(ShopBlocksTest, EachLineShowsItsRefundState)
{
    const ui::Color refundPink = ui::Color::rgb255(255, 123, 148), rose = ui::Color::rgb255(181, 168, 172);
    const struct {
        int refundStatus;
        const char* text; // "" none
        ui::Color colour;
    } cases[] = {{0, "", refundPink},          {2, "同意退款", refundPink}, {4, "退款驳回", refundPink},
                 {8, "已退款", rose},           {16, "退款取消", rose},     {32, "退款中", refundPink},
                 {1, "退款中", refundPink}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refundStatus);
        QVariantMap data = line(false, 5, 1);
        data.insert("refundStatus", c.refundStatus);
        PaymentGoodsView row(0, 355);
        row.layoutViewWithGoodsData(std::make_shared<OrderGoodsData>(data), 2);
        EXPECT_EQ(row.refundLabel->isHidden(), !*c.text);
        if (!*c.text)
            continue;
        EXPECT_EQ(row.refundLabel->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(row.refundLabel->textColor(), c.colour);
        // The label is as wide as its text plus its own height, and it sits 5 pt right of the
        // name.
        EXPECT_DOUBLE_EQ(row.refundLabel->width(), orderstyle::textWidth(*row.refundLabel) + row.refundLabel->height());
        EXPECT_DOUBLE_EQ(row.refundLabel->left(), row.nameLabel->right() + 5);
    }

    // A long name of a sold-out line being refunded in an unpaid order:
    // name, stock mark and refund state all fit the row, in that order.
    QVariantMap data = line(true, 0, 1);
    // A name 40 characters long, so that the name label has to shrink for both marks.
    data.insert("name", QString(40, QChar(0x88d9)));
    data.insert("refundStatus", 32);
    PaymentGoodsView row(0, 355);
    row.layoutViewWithGoodsData(std::make_shared<OrderGoodsData>(data), 1);
    ASSERT_FALSE(row.soldOutLabel->isHidden());
    ASSERT_FALSE(row.refundLabel->isHidden());
    EXPECT_DOUBLE_EQ(row.soldOutLabel->left(), row.nameLabel->right() + 5);
    EXPECT_DOUBLE_EQ(row.refundLabel->left(), row.soldOutLabel->right() + 5);
    // Both marks end within 277 pt (355 − 78) of where the name starts.
    EXPECT_LE(row.refundLabel->right(), 355 - 78 + row.nameLabel->left());
}

TEST_F(ShopBlocksTest, GoodsRowsAfterTheFirstSitUnderADottedLine)
{
    // A dotted separator is an image view; the first row's hairline is not.
    const auto dotted = [](const PaymentGoodsView& row) {
        return bool(std::dynamic_pointer_cast<ui::ImageView>(row.sepLine));
    };
    PaymentGoodsListView list(355, 0);
    const QList<std::shared_ptr<OrderGoodsData>> three{std::make_shared<OrderGoodsData>(line(false, 5, 1)),
                                                       std::make_shared<OrderGoodsData>(line(false, 5, 1)),
                                                       std::make_shared<OrderGoodsData>(line(false, 5, 1))};
    // The returned height is 80 per row, and the third row starts at 160.
    EXPECT_EQ(list.layoutViewWithList(three, 2), 240);
    ASSERT_EQ(list.viewArray.size(), 3);
    EXPECT_FALSE(dotted(*list.viewArray[0])) << "a hairline above the first";
    EXPECT_TRUE(dotted(*list.viewArray[1]));
    EXPECT_TRUE(dotted(*list.viewArray[2]));
    EXPECT_EQ(list.viewArray[2]->top(), 160);
    // Laying out the same list with one line drops the extra rows.
    EXPECT_EQ(list.layoutViewWithList(three.mid(0, 1), 2), 80);
    EXPECT_EQ(list.viewArray.size(), 1);

    // A row reused for another index is restyled.
    PaymentGoodsView row(0, 355);
    // The third argument is the row's index: index 3 gets the dotted line and index 0 does not.
    row.layoutViewWithGoodsData(three[0], 2, 3);
    EXPECT_TRUE(dotted(row));
    row.layoutViewWithGoodsData(three[0], 2, 0);
    EXPECT_FALSE(dotted(row));
}

TEST_F(ShopBlocksTest, TheShopCouponBadgeIsWhiteOnItsPinkPicture)
{
    const double W = 375;
    // "立减5元" is narrower than the badge's least text width, 60.
    {
        auto coupon = std::make_shared<OrderCouponListData>(
            QVariantMap{{"0", QVariantMap{{"couponId", 601}, {"isSelected", true}, {"isAvailable", true}, {"price", 5}}}});
        // The badge's least text width; wider text is capped at 180.
        const double textWidthRange = 60;
        PaymentShopBenefitCell row(1, W - 20);
        row.layoutCellWithOrderDiscountData(coupon);
        auto badge = row.containView;
        ASSERT_TRUE(badge);
        // In a 355-wide row the badge ends at 345 (W − 30).
        EXPECT_DOUBLE_EQ(badge->right(), W - 30);
        std::shared_ptr<ui::ImageView> ground, arrow;
        std::shared_ptr<ui::Label> text;
        for (const auto& child : badge->subviews()) {
            if (auto l = std::dynamic_pointer_cast<ui::Label>(child))
                text = l;
            else if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(child))
                (ground ? arrow : ground) = picture;
        }
        ASSERT_TRUE(ground && arrow && text);
        EXPECT_EQ(text->textColor(), ui::Color::white());
        EXPECT_DOUBLE_EQ(text->width(), textWidthRange) << "clamped to 60 ... 180";
        EXPECT_DOUBLE_EQ(text->left(), 4);
        // The badge is the text plus 26: 4 before the text and the arrow after it, here 60 + 26 =
        // 86.
        EXPECT_DOUBLE_EQ(badge->width(), text->width() + 26);
        // The pink badge picture fills the badge; the white arrow points down
        // 4 points after the text.
        ASSERT_FALSE(ground->image().isNull());
        EXPECT_EQ(ground->frame(), badge->bounds());
        EXPECT_EQ(ground->image().qimage().pixelColor(ground->image().qimage().width() / 2, ground->image().qimage().height() / 2),
                  QColor(0xFF, 0x79, 0xA8));
        ASSERT_FALSE(arrow->image().isNull());
        EXPECT_EQ(arrow->image().size(), (ui::Size{8, 13}));
        // The 8×13 arrow picture is turned a quarter, so its frame is 13 wide.
        EXPECT_NEAR(arrow->frame().size.width, 13, 0.01) << "turned a quarter";
        EXPECT_NEAR(arrow->frame().origin.x, text->right() + 4, 0.01);
    }
}

} // namespace
