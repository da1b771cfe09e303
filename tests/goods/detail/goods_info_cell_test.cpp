/*
 * Tests the outfit row of the detail page. It covers the static helpers for numerals, button tags
 * and row height, and the laid-out row with its goods buttons, flat-lay grid and like button. Each
 * fixture test lays a row out with show, which sets the frame from the static height, so every
 * layout check also confirms that height and layout agree. An Owner delegate records goods taps as
 * tags and picture taps as -1. Like tests script the service's replies through the bench's
 * transport.
 */
#include "goods/detail/GoodsInfoCell.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "platform/views/touch_simulator.h"
#include "ui/QOVAGoodsButton.h"

#include <gtest/gtest.h>

namespace {

using feedstest::FeedsScreenTest;

// An outfit with `goodsCount` goods; no picture address for a flat lay.
std::shared_ptr<QOVASuitData> outfitWith(int goodsCount, bool picture = true, const QString& packageTitle = QString())
{
    // Goods are keyed "0", "1" and so on, with ids from 900 and prices 59.9 + i. The first tile
    // therefore shows ￥60.
    QVariantMap goods;
    for (int i = 0; i < goodsCount; ++i)
        goods.insert(QString::number(i), QVariantMap{
            {"goodsId", 900 + i}, {"name", QStringLiteral("单品%1").arg(i)}, {"price", 59.9 + i},
            {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(900 + i)}});
    // Fixed outfit id 77 and 12 likes; tests change these fields on the record afterwards.
    QVariantMap dict{{"suitId", 77}, {"userId", 9}, {"width", 600}, {"height", 900}, {"goods", goods},
                     {"collectCount", 12}};
    if (picture)
        dict.insert("image", "http://127.0.0.1:8080/img/suit/77.jpg");
    // A package discount is added only when a title is given.
    if (!packageTitle.isEmpty())
        dict.insert("packageDiscount", QVariantMap{{"title", packageTitle}, {"price", 199}, {"originalPrice", 260}});
    return std::make_shared<QOVASuitData>(dict);
}

TEST(GoodsInfoCellRules, NumeralsTagsAndHeights)
{
    // Indexes 0 and 10, and -1 below, all give an empty string; only 1 to 9 have numerals.
    const QStringList numerals{"", "一", "二", "三", "四", "五", "六", "七", "八", "九", ""};
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(GoodsInfoCell::getChineseNumWithIndex(i), numerals.at(i)) << i;
    EXPECT_EQ(GoodsInfoCell::getChineseNumWithIndex(-1), "");

    // The expected tags: row indexes 0 and 1 leave the goods index unchanged. A row index n from 2
    // up gives (n - 1) * 100 + goods, so 2 and 5 give 105, and 10 and 0 give 900.
    EXPECT_EQ(GoodsInfoCell::goodsTag(0, 3), 3);
    EXPECT_EQ(GoodsInfoCell::goodsTag(1, 3), 3);
    EXPECT_EQ(GoodsInfoCell::goodsTag(2, 5), 105);
    EXPECT_EQ(GoodsInfoCell::goodsTag(10, 0), 900);

    // The picture is drawn 355 wide (375 less 20) at the 600:900 ratio, so it is 532.5 high.
    const double picture = (375.0 - 20) / 600 * 900;
    // With a picture, the row is the picture + 50, then 72 per goods up to six plus 30 once there
    // are goods, then 75 for a package bar when there is more than one goods. Without a picture,
    // fewer than two goods collapse the row to 0.
    struct Case {
        int goods;
        bool picture;
        QString package;
        double height;
    } cases[] = {
        {0, true, {}, picture + 50},
        {1, true, {}, picture + 50 + 72 + 30},
        {1, true, "套餐价", picture + 50 + 72 + 30}, // a package of one goods has no bar
        {3, true, "套餐价", picture + 50 + 72 * 3 + 30 + 75},
        {8, true, {}, picture + 50 + 72 * 6 + 30}, // at most six goods
        // Without a picture: the title band (40) and the whole grid.
        {0, false, {}, 0}, {1, false, {}, 0}, {2, false, {}, 220}, {3, false, {}, 250},
        {4, false, {}, 360}, {5, false, {}, 320}, {6, false, {}, 340}, {9, false, {}, 340},
    };
    // The streamed count and flag identify the failing case.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GoodsInfoCell::heightForCellWithQOVASuitData(outfitWith(c.goods, c.picture, c.package)), c.height)
            << c.goods << " goods, picture " << c.picture;
}

// Goods taps arrive as the button's tag. A tap on the outfit picture is recorded as -1 so it can
// be told apart.
class Owner : public GoodsInfoCellDelegate {
public:
    bool implements(Op) const override { return true; }
    void goodsImageTapped(int tag) override { tags << tag; }
    void tapTheRecImageView(const std::shared_ptr<QOVASuitData>&) override { tags << -1; }
    QList<int> tags;
};

class GoodsInfoCellTest : public FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        // An eight-goods row with a package is 1119.5 high, so every row tapped here fits in the
        // window.
        window->setFrame({{0, 0}, {375, 1400}});
        owner = std::make_shared<Owner>();
        cell = GoodsInfoCell::create();
        cell->delegate = owner;
        window->addSubview(cell);
    }
    void show(const std::shared_ptr<QOVASuitData>& suit, unsigned index)
    {
        cell->layoutWithCell(suit, index);
        // The frame is set after layout, from the static height, so checks see the height a list
        // would give the row.
        cell->setFrame({{0, 0}, {375, GoodsInfoCell::heightForCellWithQOVASuitData(suit)}});
        runUntilIdle();
    }
    // Tags of the goods block's subviews, in order; empty when the row holds no goods block.
    QList<int> shownTags() const
    {
        QList<int> tags;
        if (auto goods = cell->goodsView.lock())
            for (const auto& v : goods->subviews())
                tags << v->tag();
        return tags;
    }
    std::shared_ptr<Owner> owner;
    std::shared_ptr<GoodsInfoCell> cell;
};

TEST_F(GoodsInfoCellTest, GoodsButtonsAndTheirTagsAreBuiltAnewOnEveryLayout)
{
    // Row index 2 puts the numeral 二 in the title and tags the buttons 100 to 105; only six of the
    // eight goods get buttons.
    show(outfitWith(8, true, "套餐价"), 2);
    EXPECT_EQ(cell->exampleLabel->text(), "搭配二");
    EXPECT_EQ(shownTags(), (QList<int>{100, 101, 102, 103, 104, 105}));
    EXPECT_FALSE(cell->buySuitView->isHidden());
    const double picture = (375.0 - 20) / 600 * 900;
    // The like button sits 60 in from the picture's right edge (355) and 30 up from its bottom.
    EXPECT_DOUBLE_EQ(cell->collectButton->left(), 355 - 60);
    EXPECT_DOUBLE_EQ(cell->collectButton->top(), picture - 30);
    EXPECT_DOUBLE_EQ(cell->contView->top(), picture + 35 + 10);
    // The buy bar follows the goods block: 30 of title, six 72-high goods, then a 10 gap.
    EXPECT_DOUBLE_EQ(cell->buySuitView->top(), cell->contView->top() + 30 + 72 * 6 + 10);

    ui::TouchSimulator fingers(window);
    // The fourth goods button, tag 103.
    fingers.tap(*cell->goodsView.lock()->subviews().at(3));
    EXPECT_EQ(owner->tags, QList<int>{103});
    // The outfit picture has no tap of its own.
    fingers.tap(*cell->recImageView);
    // Still only 103: tapping the picture did not reach tapTheRecImageView.
    EXPECT_EQ(owner->tags, QList<int>{103});

    // Reused for an outfit of two goods, the first of several.
    std::weak_ptr<ui::View> old = cell->goodsView;
    // Row index 1 gives plain tags 0 and 1. The weak pointer checks that the earlier block was
    // released, not just hidden.
    show(outfitWith(2), 1);
    EXPECT_TRUE(old.expired()) << "the earlier goods block is gone";
    EXPECT_EQ(shownTags(), (QList<int>{0, 1}));
    EXPECT_TRUE(cell->buySuitView->isHidden());
    EXPECT_EQ(cell->contView->subviews().size(), 4u); // rules, title, goods

    // With no goods, the content block hides and no goods block remains. Row index 0 gives a title
    // with no numeral.
    show(outfitWith(0), 0);
    EXPECT_EQ(cell->exampleLabel->text(), "搭配");
    EXPECT_TRUE(cell->contView->isHidden());
    EXPECT_TRUE(cell->goodsView.expired());
}

TEST_F(GoodsInfoCellTest, AFlatLayShowsItsGoodsAsAGrid)
{
    show(outfitWith(5, false), 0);
    auto grid = cell->goodsView.lock();
    ASSERT_TRUE(grid);
    EXPECT_TRUE(cell->recImageView->isHidden());
    // Without a picture, the title band is 30 high and the content block starts at 40.
    EXPECT_DOUBLE_EQ(cell->exampleView->height(), 30);
    EXPECT_DOUBLE_EQ(cell->contView->top(), 40);
    EXPECT_DOUBLE_EQ(grid->height(), 280);
    EXPECT_DOUBLE_EQ(cell->contView->height(), 280);
    // Five tiles: a 160 tile with two 117.5 tiles stacked beside it, then two 76 tiles below. The
    // bottom row ends at 246, inside the 280-high grid.
    const QList<ui::Rect> expected{{{15, 5}, {160, 160}}, {{180, 5}, {117.5, 117.5}}, {{180, 130}, {117.5, 117.5}},
                                   {{15, 170}, {76, 76}}, {{98, 170}, {76, 76}}};
    ASSERT_EQ(grid->subviews().size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(grid->subviews().at(i)->frame(), expected.at(i)) << i;
    // The price tag: whole yuan, at the tile's lower right.
    auto tag = grid->subviews().at(0)->subviews().back();
    auto label = std::dynamic_pointer_cast<ui::Label>(tag->subviews().front());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "￥60");
    // The price tag is flush with the tile's right edge (160) and 5 above its bottom (155).
    EXPECT_DOUBLE_EQ(tag->right(), 160);
    EXPECT_DOUBLE_EQ(tag->bottom(), 155);

    ui::TouchSimulator fingers(window);
    fingers.tap(*grid->subviews().at(4));
    // The fifth tile reports 4.
    EXPECT_EQ(owner->tags, QList<int>{4});

    // One goods without a picture collapses the row to height 0 and leaves no goods block.
    show(outfitWith(1, false), 0);
    EXPECT_TRUE(cell->contView->isHidden());
    EXPECT_TRUE(cell->goodsView.expired());

    // Every grid ends inside its row: the next row is never overlapped.
    for (int n = 2; n <= 6; ++n) {
        auto outfit = outfitWith(n, false);
        show(outfit, 0);
        // For every grid size, the content block must end exactly at the static height.
        EXPECT_DOUBLE_EQ(cell->contView->bottom(), GoodsInfoCell::heightForCellWithQOVASuitData(outfit)) << n;
    }
}

TEST_F(GoodsInfoCellTest, ARefusedUnlikeAtZeroShowsZeroAgain)
{
    auto suit = outfitWith(2);
    suit->collectCount = 0;
    suit->isCollected = true;
    show(suit, 0);
    // The next reply is a service error carrying this message.
    reply(feedstest::serviceError("请稍后再试"));
    cell->collectSuitPressed(*cell->collectButton);
    EXPECT_EQ(method(), "suit.decollectSuit");
    // While the unlike is in flight, the count stays at 0 instead of going below it, and the
    // button is disabled against a second press.
    EXPECT_EQ(cell->likeSuitCountLabel->text(), "0");
    EXPECT_FALSE(cell->collectButton->isEnabled());
    runUntilIdle();
    // The refusal restores the liked state, leaves the count at 0, re-enables the button and shows
    // the message as a tip.
    EXPECT_TRUE(suit->isCollected);
    EXPECT_EQ(suit->collectCount, 0);
    EXPECT_EQ(cell->likeSuitCountLabel->text(), "0");
    EXPECT_TRUE(cell->collectButton->isEnabled());
    EXPECT_EQ(presenter->tips, QStringList{"请稍后再试"});
}

TEST_F(GoodsInfoCellTest, ALikeReplyRollsBackOnlyTheOutfitItToggled)
{
    auto first = outfitWith(2);
    auto second = outfitWith(3);
    second->suitId = 78;
    second->collectCount = 40;
    show(first, 1);
    // Holding keeps the like request unanswered while the row is reused.
    transport->setHolding(true);
    cell->collectSuitPressed(*cell->collectButton);
    // The like applies at once: 12 becomes 13.
    EXPECT_EQ(first->collectCount, 13);
    // Reused for the second outfit, the row shows that outfit's count and an enabled button,
    // though the first request is still pending.
    show(second, 2);
    EXPECT_EQ(cell->likeSuitCountLabel->text(), "40");
    EXPECT_TRUE(cell->collectButton->isEnabled());
    // Only now is the held request answered, with an error.
    transport->enqueue(net::ScriptedTransport::Reply::withBody(feedstest::serviceError("失败")));
    transport->releaseAll();
    runUntilIdle();
    EXPECT_FALSE(first->isCollected);
    // The rollback goes to the outfit that was toggled, from 13 back to 12. The second outfit and
    // the label showing it stay unchanged.
    EXPECT_EQ(first->collectCount, 12);
    EXPECT_EQ(second->collectCount, 40);
    EXPECT_EQ(cell->likeSuitCountLabel->text(), "40");
}

} // namespace
