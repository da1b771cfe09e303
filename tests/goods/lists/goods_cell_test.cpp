/*
 * Tests the waterfall goods cell and the shared like toggle. `goodsItem` builds a goods record,
 * and `Opener` is a delegate that records opened ids only when it is built to answer. The fixture
 * puts a 145-wide cell in the window with an answering `Opener`. `fill` binds a record, sets the
 * cell height from `rowHeightForObject` and can drain the event loop afterwards. The tests cover
 * the height formula, price rounding, like colours, the icon badge, single and double taps,
 * optimistic likes that are undone on refusal, reuse while a request runs, and suit toggles.
 */
#include "goods/lists/GoodsCollectionCell.h"
#include "goods/lists/GoodsLikeToggle.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVASuitData.h"
#include "core/StartupContentData.h"
#include "platform/views/touch_simulator.h"

#include <gtest/gtest.h>

namespace {

using feedstest::FeedsScreenTest;

// The like count and liked flag are set as fields after construction, not through the map.
std::shared_ptr<QOVAGoodsInfoData> goodsItem(qint64 id, float price = 99.9f, int count = 5, bool liked = false,
                                             double width = 300, double height = 450)
{
    auto goods = std::make_shared<QOVAGoodsInfoData>(QVariantMap{
        {"goodsId", id}, {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(id)},
        {"width", width}, {"height", height}, {"price", price}, {"name", "针织开衫"}});
    goods->collectCount = count;
    goods->isCollected = liked;
    return goods;
}

class Opener : public QOVASelectGoodsDelegate {
public:
    explicit Opener(bool answers) : answers_(answers) {}
    // An `Opener` built with false declines `SelectGoodsInfo`, and the tap test shows that the
    // cell then never calls it.
    bool implements(Op op) const override { return answers_ && op == Op::SelectGoodsInfo; }
    void selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods) override { opened << goods->goodsId; }
    QList<qint64> opened;

private:
    bool answers_;
};

// Height is column × height/width plus a 29 bar: 145 × 450/300 = 217.5, plus 29 = 246.5. A zero
// size uses a 6 × 7 ratio, and a 0.05 width becomes 6 while the height of 100 stays.
TEST(GoodsCellHeight, PictureProportionsPlusTheBar)
{
    struct Case {
        double width, height, column, expected;
    } cases[] = {
        {300, 450, 145, 246.5},          // the picture is 217.5
        {600, 600, 172, 172 + 29},
        {0, 0, 145, 145.0 * 7 / 6 + 29}, // no size reads as 6 × 7
        {0.05, 100, 120, 120.0 * 100 / 6 + 29},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GoodsCollectionCell::rowHeightForObject(goodsItem(1, 10, 0, false, c.width, c.height), c.column),
                         c.expected)
            << c.width << "x" << c.height;
}

class GoodsCellTest : public FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        list = std::make_shared<WFCollectionView>(ui::Rect{{0, 0}, {375, 667}});
        opener = std::make_shared<Opener>(true);
        cell = GoodsCollectionCell::initWithColumnWidth(145);
        cell->delegate = opener;
        window->addSubview(cell);
        // The frame starts with zero height; `fill` sets the real height from the record.
        cell->setFrame({{10, 70}, {145, 0}});
    }
    void fill(const std::shared_ptr<QOVAGoodsData>& goods, bool settle = true)
    {
        cell->fillCellWithObject(*list, goods, 0);
        cell->setHeight(GoodsCollectionCell::rowHeightForObject(goods, 145));
        // Passing false lets a test look at the cell before queued work, such as the icon badge or
        // a held reply, has run.
        if (settle)
            runUntilIdle();
    }
    std::shared_ptr<WFCollectionView> list;
    std::shared_ptr<Opener> opener;
    std::shared_ptr<GoodsCollectionCell> cell;
};

TEST_F(GoodsCellTest, FillShowsPricePictureAndLikeState)
{
    struct Case {
        float price;
        const char* text;
    } prices[] = {{99.9f, "￥100"}, {0, "￥0"}, {128, "￥128"}, {10.5f, "￥11"}, {10.49f, "￥10"}};
    for (const Case& c : prices) {
        fill(goodsItem(1, c.price));
        EXPECT_EQ(cell->priceLabel.lock()->text(), QString::fromUtf8(c.text));
    }
    fill(goodsItem(1, 10, 12, true));
    // The picture is 145 × 450/300 = 217.5 high, and the info bar starts right under it.
    EXPECT_DOUBLE_EQ(cell->goodsImageView.lock()->height(), 217.5);
    EXPECT_DOUBLE_EQ(cell->infoContainView.lock()->top(), 217.5);
    EXPECT_EQ(cell->collectionLabel.lock()->text(), "12");
    // A liked goods shows its count in red; an unliked one shows it in grey (153).
    EXPECT_EQ(cell->collectionLabel.lock()->textColor(), ui::Color::rgb255(245, 105, 108));
    fill(goodsItem(2, 10, 3, false));
    EXPECT_EQ(cell->collectionLabel.lock()->textColor(), ui::Color::rgb255(153, 153, 153));
    EXPECT_NE(cell->infoContainView.lock()->viewWithTag(100), nullptr);
}

TEST_F(GoodsCellTest, BadgeOnlyForAKnownIcon)
{
    auto icons = std::make_shared<IconListDataInfo>();
    auto icon = std::make_shared<IconData>();
    icon->iconId = 3;
    icon->iconImage = ui::Image::fromColor(ui::Color::red(), {40, 30});
    icons->listDict.insert("3", icon);
    // The shared icon list is swapped for one holding only icon 3 and restored at the end, so
    // other tests see the original.
    auto* global = QOVAGlobalInstance::sharedInstance();
    auto kept = global->iconListDataInfo;
    global->iconListDataInfo = icons;
    for (auto [iconId, shown] : {std::pair{3, true}, std::pair{0, false}, std::pair{9, false}}) {
        auto goods = goodsItem(1);
        goods->iconId = iconId;
        fill(goods, false);
        // Right after `fill`, the badge is hidden; it appears only once queued work runs, and only
        // for an id in the list (3, not 0 or 9).
        EXPECT_TRUE(cell->platformServiceIcon->isHidden());
        runUntilIdle();
        EXPECT_EQ(!cell->platformServiceIcon->isHidden(), shown) << iconId;
        if (shown)
            EXPECT_DOUBLE_EQ(cell->platformServiceIcon->height(), 15);
    }
    global->iconListDataInfo = kept;
}

TEST_F(GoodsCellTest, TapOpensOnlyThroughADelegateThatAnswers)
{
    auto goods = goodsItem(41);
    fill(goods);
    ui::TouchSimulator fingers(window);
    fingers.tap(*cell->goodsImageView.lock());
    EXPECT_TRUE(opener->opened.isEmpty()) << "the single tap waits for the double tap to fail";
    advance(0.5);
    EXPECT_EQ(opener->opened, QList<qint64>{41});

    auto silent = std::make_shared<Opener>(false);
    cell->delegate = silent;
    // Calling the handler directly with a declining delegate, and then with none, opens nothing
    // anywhere.
    cell->tapInGoodsImage();
    cell->delegate.reset();
    cell->tapInGoodsImage();
    EXPECT_TRUE(silent->opened.isEmpty());
    EXPECT_EQ(opener->opened.size(), 1);
}

TEST_F(GoodsCellTest, LikeShowsAtOnceAndBlocksOnlyTheButton)
{
    auto goods = goodsItem(41, 10, 5, false);
    fill(goods);
    // Holding keeps the request pending, so the state shown while waiting can be checked.
    transport->setHolding(true);
    ui::TouchSimulator fingers(window);
    fingers.tap(*cell->collectButton.lock());
    // The like is applied at once: liked, the count goes from 5 to 6, and the label updates before
    // any reply.
    EXPECT_TRUE(goods->isCollected);
    EXPECT_EQ(goods->collectCount, 6);
    EXPECT_EQ(cell->collectionLabel.lock()->text(), "6");
    // Only the like button is disabled while the request runs; the picture still takes taps.
    EXPECT_FALSE(cell->collectButton.lock()->isEnabled());
    EXPECT_EQ(method(), "goods.collect");
    EXPECT_EQ(lastParam("outerGoodsId"), "41");
    // A second toggle of the same goods waits for the reply.
    cell->doubleTapInGoodsImage();
    // Still one request: the double tap on the same goods was not sent while the first was
    // pending.
    EXPECT_EQ(transport->requestCount(), 1);

    transport->enqueue(net::ScriptedTransport::Reply::withBody(R"({"result":0,"msg":"","data":{}})"));
    transport->releaseAll();
    runUntilIdle();
    EXPECT_TRUE(cell->collectButton.lock()->isEnabled());
    // A successful reply keeps the optimistic count and enables the button again.
    EXPECT_EQ(goods->collectCount, 6);
    // Now a double tap unlikes.
    transport->setHolding(false);
    // With holding off, the queued reply answers the next request at once.
    reply(R"({"result":0,"msg":"","data":{}})");
    cell->doubleTapInGoodsImage();
    EXPECT_EQ(method(), "goods.decollect");
    EXPECT_FALSE(goods->isCollected);
    EXPECT_EQ(goods->collectCount, 5);
}

TEST_F(GoodsCellTest, RefusedTogglesPutBackWhatWasHeld)
{
    struct Case {
        bool liked;
        int count;
        int meanwhile;
        const char* method;
    } cases[] = {
        {false, 5, 6, "goods.collect"},
        {true, 5, 4, "goods.decollect"},
        {true, 0, 0, "goods.decollect"}, // never below 0, and back to 0 rather than 1
    };
    for (const Case& c : cases) {
        presenter->tips.clear();
        auto goods = goodsItem(7, 10, c.count, c.liked);
        fill(goods);
        reply(feedstest::serviceError("请先登录"));
        // The label shows the optimistic value (`meanwhile`) before the refusal is processed.
        cell->collectPressed(*cell->collectButton.lock());
        EXPECT_EQ(cell->collectionLabel.lock()->text(), QString::number(c.meanwhile));
        EXPECT_EQ(method(), c.method);
        runUntilIdle();
        // After the refusal, the record, its count and the label go back to the values held before
        // the press, and the server's message is shown as a tip.
        EXPECT_EQ(goods->isCollected, c.liked) << c.method << " " << c.count;
        EXPECT_EQ(goods->collectCount, c.count);
        EXPECT_EQ(cell->collectionLabel.lock()->text(), QString::number(c.count));
        EXPECT_TRUE(cell->collectButton.lock()->isEnabled());
        EXPECT_EQ(presenter->tips, QStringList{"请先登录"});
    }
}

TEST_F(GoodsCellTest, AReplyActsOnTheGoodsItToggledWhenTheCellWasReused)
{
    auto first = goodsItem(1, 10, 0, true);
    auto second = goodsItem(2, 10, 30, false);
    fill(first);
    transport->setHolding(true);
    // The request for `first` is held while the cell is refilled with `second`.
    cell->collectPressed(*cell->collectButton.lock());
    fill(second, false);
    EXPECT_TRUE(cell->collectButton.lock()->isEnabled()) << "the new goods has no request running";
    transport->enqueue(net::ScriptedTransport::Reply::withBody(feedstest::serviceError("失败")));
    transport->releaseAll();
    runUntilIdle();
    // The refusal restores `first` (liked, 0) and leaves `second` and the label, which now shows
    // `second`'s 30, untouched.
    EXPECT_TRUE(first->isCollected);
    EXPECT_EQ(first->collectCount, 0);
    EXPECT_FALSE(second->isCollected);
    EXPECT_EQ(second->collectCount, 30);
    EXPECT_EQ(cell->collectionLabel.lock()->text(), "30");

    // Back on the first goods while its request runs: the button waits.
    fill(first, false);
    cell->collectPressed(*cell->collectButton.lock());
    fill(second, false);
    fill(first, false);
    // The running request belongs to the record, not the cell: refilling with `first` disables the
    // button again.
    EXPECT_FALSE(cell->collectButton.lock()->isEnabled());
    transport->enqueue(net::ScriptedTransport::Reply::withBody(R"({"result":0,"msg":"","data":{}})"));
    transport->releaseAll();
    runUntilIdle();
    EXPECT_TRUE(cell->collectButton.lock()->isEnabled());
}

TEST_F(GoodsCellTest, AFreedRecordIsLeftAloneByItsReply)
{
    auto goods = goodsItem(5, 10, 2, false);
    fill(goods);
    transport->setHolding(true);
    cell->collectPressed(*cell->collectButton.lock());
    fill(goodsItem(6), false);
    // The record is released while its request is pending; the reply must still show its tip
    // without touching the freed record.
    goods.reset();
    transport->enqueue(net::ScriptedTransport::Reply::withBody(feedstest::serviceError("失败")));
    transport->releaseAll();
    runUntilIdle();
    EXPECT_EQ(presenter->tips, QStringList{"失败"});
}

TEST_F(GoodsCellTest, PaymentResultLayoutFollowsTheCountWidth)
{
    cell->layoutAsPaymentResultShow();
    EXPECT_TRUE(cell->isPaymentResultMode);
    // In payment-result mode the picture is a 131 square at a 7 inset (145 − 2 × 7), and the info
    // bar starts at 7 + 131 = 138.
    EXPECT_EQ(cell->goodsImageView.lock()->frame(), (ui::Rect{{7, 7}, {131, 131}}));
    EXPECT_DOUBLE_EQ(cell->infoContainView.lock()->top(), 138);
    EXPECT_TRUE(cell->infoContainView.lock()->viewWithTag(100)->isHidden());
    EXPECT_EQ(cell->priceLabel.lock()->textColor(), ui::Color::rgb255(255, 121, 168));

    auto narrow = goodsItem(1, 10, 1), wide = goodsItem(2, 10, 1234);
    fill(narrow);
    const double narrowLeft = cell->collectionLabel.lock()->left();
    fill(wide);
    auto count = cell->collectionLabel.lock();
    EXPECT_LT(count->left(), narrowLeft);
    // The count is right-aligned to 145 − 7, and the button and icon sit 28 and 18 to its left, so
    // a wider count moves all three left.
    EXPECT_DOUBLE_EQ(count->left() + count->width(), 145 - 7);
    EXPECT_DOUBLE_EQ(cell->collectButton.lock()->left(), count->left() - 28);
    EXPECT_DOUBLE_EQ(cell->collectionIcon.lock()->left(), count->left() - 18);
    // The picture keeps its square whatever the goods' proportions.
    EXPECT_DOUBLE_EQ(cell->goodsImageView.lock()->height(), 131);
}

TEST_F(GoodsCellTest, SuitTogglesKeepTheirOwnIds)
{
    auto suit = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 77}, {"userId", 9}});
    suit->collectCount = 0;
    suit->isCollected = true;
    suit->isCompleteData = true;
    reply(feedstest::serviceError("网络不给力"));
    int changes = 0;
    bool accepted = true;
    // `toggleSuit` returns true when it starts a request. The first callback runs on each change
    // to the record, and the second receives whether the server accepted.
    ASSERT_TRUE(GoodsLikeToggle::toggleSuit(suit, {[&] { ++changes; }, [&](bool ok) { accepted = ok; }}));
    EXPECT_EQ(method(), "suit.decollectSuit");
    EXPECT_EQ(lastParam("viewUserId"), "9");
    // Toggling clears `isCompleteData`, and unliking from a count of 0 leaves it at 0.
    EXPECT_FALSE(suit->isCompleteData);
    EXPECT_EQ(suit->collectCount, 0);
    EXPECT_FALSE(GoodsLikeToggle::toggleSuit(suit)) << "one request per record at a time";
    runUntilIdle();
    EXPECT_FALSE(accepted);
    // Two changes: the optimistic unlike and the rollback after the refusal.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(suit->isCollected);
    EXPECT_EQ(suit->collectCount, 0);
    EXPECT_FALSE(GoodsLikeToggle::isRunning(*suit));
}

} // namespace
