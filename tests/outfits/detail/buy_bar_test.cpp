/*
 * Tests the package-buy bar and the goods row shown on the outfit detail screen. Each case builds
 * a suit record with a package offer through packaged(), lays out a BuySuitView in the test window
 * through bar(), and checks label texts, visibility and geometry. Buyer stands in for both
 * delegates: it records bought suit ids and picked goods names, and its constructor flag sets what
 * implements() reports for every op. Several cases reuse one bar to check that
 * layoutViewWithSuitData resets what an earlier record showed, and the last test draws bars and
 * rows on a grey page and saves the picture.
 */
#include "outfits/detail/BuySuitView.h"
#include "outfits/detail/GoodsCell.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVAGoodsData.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/touch_simulator.h"
#include "tests/ui/goods_record.h"
#include "ui/QOVAGoodsButton.h"
#include "ui/QOVASelectGoodsDelegate.h"

#include <gtest/gtest.h>

namespace {

// Builds a record with suit id 501 and user 42, so delegate checks can compare against 501; the
// package map carries the title, description, price and original price the bar reads, and the
// title has a default because only some cases need another one.
std::shared_ptr<QOVASuitData> packaged(float price, float originalPrice, const QString& description,
                                       const QString& title = QStringLiteral("全套8.5折"))
{
    return std::make_shared<QOVASuitData>(QVariantMap{
        {"suitId", 501}, {"userId", 42}, {"goodsCount", 3},
        {"packageDiscount", QVariantMap{{"title", title}, {"description", description},
                                        {"price", price}, {"originalPrice", originalPrice}}}});
}

// One object serves as both the buy delegate of the bar and the select delegate of the goods row,
// so a single instance can be handed to either view.
class Buyer : public BuySuitDelegate, public QOVASelectGoodsDelegate {
public:
    explicit Buyer(bool answers = true) : answers_(answers) {}
    // Both overloads return answers_, so Buyer(false) claims no op; the tests use it to show the
    // views ask implements() before calling the delegate.
    bool implements(BuySuitDelegate::Op) const override { return answers_; }
    bool implements(QOVASelectGoodsDelegate::Op) const override { return answers_; }
    void buyPackageWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override { bought << suit->suitId; }
    void selectGoodsWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods) override { picked << goods->name; }
    QList<qint64> bought;
    QStringList picked;

private:
    bool answers_;
};

class BuyBarTest : public feedstest::FeedsScreenTest {
protected:
    std::shared_ptr<BuySuitView> bar(const std::shared_ptr<QOVASuitData>& suit)
    {
        // Every bar uses the same frame, 345 by 65 at (15, 10), and is added to the window so
        // layout runs and simulated touches reach it; tests that loop remove it again.
        auto b = BuySuitView::withSuitData({{15, 10}, {345, 65}}, suit);
        window->addSubview(b);
        return b;
    }
};

// Whether the original price is struck through depends on the gap between the two prices: the
// cases show a gap of 0.05 counts as no discount, while gaps of 0.5 and 90.4 do.
TEST_F(BuyBarTest, PricesAndStrikeThrough)
{
    struct Case {
        float price, original;
        bool struck;
        QString priceText;
    } cases[] = {
        {99, 99.05f, false, "￥99.00"},
        {99, 99, false, "￥99.00"},
        {20, 20.5f, true, "￥20.00"},
        {168, 258.4f, true, "￥168.00"},
    };
    for (const Case& c : cases) {
        auto suit = packaged(c.price, c.original, "8.5折");
        auto b = bar(suit);
        SCOPED_TRACE(c.priceText.toStdString() + " " + std::to_string(c.original));
        EXPECT_EQ(b->priceLabel->text(), c.priceText);
        EXPECT_EQ(b->originPriceLabel->isHidden(), !c.struck);
        EXPECT_EQ(b->discountBgView->isHidden(), !c.struck);
        // The button title is the package title followed by two spaces, whatever the prices are.
        EXPECT_EQ(b->button->titleForState(ui::ControlStates::Normal), QStringLiteral("全套8.5折  "));
        if (c.struck) {
            // With a strike-through the price moves up to y 12, the line is 2 points wider than
            // the original-price label, and the discount badge starts 8 points right of the price.
            EXPECT_EQ(b->priceLabel->top(), 12);
            EXPECT_EQ(b->originPriceLabel->text(), QString::asprintf("￥%.2f", double(c.original)));
            EXPECT_DOUBLE_EQ(b->lineView->width(), b->originPriceLabel->width() + 2);
            EXPECT_DOUBLE_EQ(b->discountBgView->left(), b->priceLabel->right() + 8);
        } else {
            // Without a discount the price keeps a fixed 150 by 20 frame at (12, 15).
            EXPECT_EQ(b->priceLabel->frame(), (ui::Rect{{12, 15}, {150, 20}}));
        }
        b->removeFromSuperview();
    }
}

// The badge splits the description into prefix, number and suffix; the number block sits at y 17
// with no prefix and drops to y 22 when a prefix is shown above it.
TEST_F(BuyBarTest, DiscountBadgeSplitsTheDescription)
{
    struct Case {
        QString description;
        bool prefixShown;
        QString prefix, number, suffix;
        double numberTop;
    } cases[] = {
        {"8.5折", false, "", "8.5", "折", 17},
        {"立减20元", true, "立减", "20", "元", 22},
        {"立减20", true, "立减", "20", "", 22},
        {"包邮", false, "", "包邮", "", 17},
        // Number and suffix too wide for the badge: joined into the number label.
        {"满1000减120000元", true, "满", "1000减120000元", "", 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        // Prices 100 and 150 keep the badge visible, so each case only varies how the description
        // is split.
        auto b = bar(packaged(100, 150, c.description));
        EXPECT_FALSE(b->discountBgView->isHidden());
        EXPECT_EQ(!b->disCountPreLabel->isHidden(), c.prefixShown);
        if (c.prefixShown)
            EXPECT_EQ(b->disCountPreLabel->text(), c.prefix);
        EXPECT_EQ(b->disCountLabel->text(), c.number);
        EXPECT_EQ(b->disCountSuffixLabel->text(), c.suffix);
        EXPECT_EQ(b->disCountNumView->top(), c.numberTop);
        // Whatever shows stays inside the 42-point badge.
        EXPECT_GE(b->disCountLabel->left(), 0);
        // The badge is 42 points wide, and these bounds hold even for the long description that
        // was joined into one label.
        EXPECT_LE(b->disCountSuffixLabel->right(), 42);
        EXPECT_LE(b->disCountLabel->right(), 42);
        b->removeFromSuperview();
    }
}

// When number and suffix fit, they sit side by side with equal margins: the number's left edge
// equals 42 minus the suffix's right edge, within 0.01.
TEST_F(BuyBarTest, CentresNumberAndSuffixThatFit)
{
    auto b = bar(packaged(100, 150, "8.5折"));
    const double left = b->disCountLabel->left(), right = b->disCountSuffixLabel->right();
    EXPECT_NEAR(left, 42 - right, 0.01);
    EXPECT_DOUBLE_EQ(b->disCountSuffixLabel->left(), b->disCountLabel->right());
}

// One bar is filled five times in a row; each step checks that a part the previous record showed
// is hidden or rewritten when the new record no longer needs it.
TEST_F(BuyBarTest, RefillResetsWhatTheLastOutfitShowed)
{
    auto b = bar(packaged(100, 150, "立减50元"));
    ASSERT_FALSE(b->disCountPreLabel->isHidden());

    // An empty description hides the badge while the 150 to 100 gap still shows the
    // strike-through.
    b->layoutViewWithSuitData(packaged(100, 150, ""));
    EXPECT_FALSE(b->originPriceLabel->isHidden());
    EXPECT_TRUE(b->discountBgView->isHidden());

    b->layoutViewWithSuitData(packaged(100, 150, "包邮"));
    EXPECT_TRUE(b->disCountPreLabel->isHidden());
    EXPECT_EQ(b->disCountLabel->text(), QStringLiteral("包邮"));

    // A 0.05 gap hides both the strike-through and the badge, and the button takes the new title.
    b->layoutViewWithSuitData(packaged(100, 100.05f, "8折", QStringLiteral("套装价")));
    EXPECT_TRUE(b->originPriceLabel->isHidden());
    EXPECT_TRUE(b->discountBgView->isHidden());
    EXPECT_EQ(b->button->titleForState(ui::ControlStates::Normal), QStringLiteral("套装价  "));

    b->layoutViewWithSuitData(packaged(100, 150, "9折"));
    EXPECT_FALSE(b->originPriceLabel->isHidden());
    EXPECT_FALSE(b->discountBgView->isHidden());
    EXPECT_EQ(b->disCountLabel->text(), QStringLiteral("9"));

    // No record, or a record without a package offer: the bar keeps what it showed.
    b->layoutViewWithSuitData(nullptr);
    b->layoutViewWithSuitData(std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 9}}));
    EXPECT_EQ(b->disCountLabel->text(), QStringLiteral("9"));
    EXPECT_EQ(b->priceLabel->text(), QStringLiteral("￥100.00"));
}

// The buy button reaches the delegate only when one is set, claims the op and the suit record is
// still alive.
TEST_F(BuyBarTest, BuyButtonHandsTheOutfitToTheDelegate)
{
    auto suit = packaged(100, 150, "8.5折");
    auto b = bar(suit);
    ui::TouchSimulator fingers(window);

    // Tapping with no delegate set must not fail; nothing is recorded because there is nothing to
    // record into.
    fingers.tap(*b->button); // no delegate
    auto silent = std::make_shared<Buyer>(false);
    b->delegate = silent;
    fingers.tap(*b->button);
    EXPECT_TRUE(silent->bought.isEmpty());

    auto buyer = std::make_shared<Buyer>();
    b->delegate = buyer;
    fingers.tap(*b->button);
    EXPECT_EQ(buyer->bought, QList<qint64>{501});

    // The host let the outfit go: nothing to hand over.
    suit.reset();
    fingers.tap(*b->button);
    EXPECT_EQ(buyer->bought.size(), 1);
}

// The goods row ignores taps until it has goods, then reports the goods to a delegate that claims
// the op.
TEST_F(BuyBarTest, GoodsRowReportsItsGoodsOnceSet)
{
    auto cell = std::make_shared<GoodsCell>(QStringLiteral("GoodsCell"));
    cell->setFrame({{0, 100}, {375, 75}});
    window->addSubview(cell);
    auto buyer = std::make_shared<Buyer>();
    cell->delegate = buyer;
    ui::TouchSimulator fingers(window);
    // goodsButton is held weakly, so it is locked into a strong pointer before use and checked.
    auto button = cell->goodsButton.lock();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isSuitDetail());
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);

    fingers.tap(*button);
    EXPECT_TRUE(buyer->picked.isEmpty());

    cell->setGoodsData(uitest::goodsRecord(3, QStringLiteral("碎花长裙"), 159, 199));
    fingers.tap(*button);
    EXPECT_EQ(buyer->picked, QStringList{QStringLiteral("碎花长裙")});
    // The name label puts a fixed prefix and a colon ahead of the goods name.
    EXPECT_EQ(button->goodsNameLabel->text(), QStringLiteral("裙子:碎花长裙"));

    // Swapping in a delegate that claims nothing stops further reports, so the count stays at the
    // one earlier pick.
    cell->delegate = std::make_shared<Buyer>(false);
    fingers.tap(*button);
    EXPECT_EQ(buyer->picked.size(), 1);
}

// Stacks five bars with different descriptions, one bar without a discount and three goods rows on
// one grey page; bars step down by 85 points, a 75-point white strip plus a 10-point gap, and rows
// by 75.
TEST_F(BuyBarTest, Picture)
{
    auto page = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 667}});
    page->setBackgroundColor(ui::Color::rgb255(237, 237, 237));
    window->addSubview(page);
    const QString descriptions[] = {"8.5折", "立减20元", "包邮", "满1000减120000元", ""};
    double y = 10;
    for (const QString& d : descriptions) {
        auto white = std::make_shared<ui::View>(ui::Rect{{0, y}, {375, 75}});
        white->setBackgroundColor(ui::Color::white());
        white->addSubview(BuySuitView::withSuitData({{15, 10}, {345, 65}}, packaged(168, 258.4f, d)));
        page->addSubview(white);
        y += 85;
    }
    auto plain = std::make_shared<ui::View>(ui::Rect{{0, y}, {375, 75}});
    plain->setBackgroundColor(ui::Color::white());
    plain->addSubview(BuySuitView::withSuitData({{15, 10}, {345, 65}}, packaged(99, 99.05f, "9折", "超值套装")));
    page->addSubview(plain);
    y += 85;
    const std::shared_ptr<QOVAGoodsData> goods[] = {
        uitest::goodsRecord(3, QStringLiteral("碎花雪纺长裙"), 159, 199),
        uitest::goodsRecord(1, QStringLiteral("白色短款针织开衫"), 89, 89),
        uitest::goodsRecord(5, QStringLiteral("小方包"), 129, 129, true),
    };
    for (const auto& g : goods) {
        auto cell = std::make_shared<GoodsCell>(QStringLiteral("GoodsCell"));
        cell->setFrame({{0, y}, {375, 75}});
        cell->setGoodsData(g);
        page->addSubview(cell);
        y += 75;
    }
    // Moving the clock and draining events lets layout and any pending drawing finish before the
    // page is saved.
    advance(1);
    runUntilIdle();
    EXPECT_FALSE(savePicture(QStringLiteral("buy_bar.png")).isEmpty());
}

} // namespace
