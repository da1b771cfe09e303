// The content rows of a broadcast post: the timeline frame, the picture
// block's heights, the goods price badge and the outfit like badge.

#include "tests/community/community_support.h"

#include "community/broadcasts/BroadcastContentCells.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "platform/views/label.h"
#include "ui/QOVAImageView.h"

using namespace communitytest;
using namespace broadcasts;

namespace {

class BroadcastContentTest : public CommunityTest {
protected:
    static std::shared_ptr<ExtraImageData> picture(double w, double h)
    {
        auto image = std::make_shared<ExtraImageData>();
        image->imageUrl = QStringLiteral("http://127.0.0.1:8080/img/p/1.jpg");
        image->setImageWidth(float(w));
        image->setImageHeight(float(h));
        return image;
    }
    static std::shared_ptr<QOVAGoodsData> goods(double price, double original)
    {
        auto g = std::make_shared<QOVAGoodsData>();
        g->setPicWidth(600);
        g->setPicHeight(600);
        g->price = float(price);
        g->originalPrice = float(original);
        return g;
    }
    static std::shared_ptr<QOVASuitData> outfit(int count, bool liked)
    {
        auto s = std::make_shared<QOVASuitData>();
        s->suitId = 77;
        s->userId = 123;
        s->setPicWidth(300);
        s->setPicHeight(400);
        s->collectCount = count;
        s->isCollected = liked;
        return s;
    }
};

TEST_F(BroadcastContentTest, TheTimelineDependsOnThePlaceOfTheItem)
{
    ScreenSize size(320, 568);
    struct Case {
        bool first, last;
        bool textDot, cardDot;
        double lineTop;
        double lineHeightText, lineHeightCard; // text row 10 + text, card row 423
    } cases[] = {
        {true, false, true, true, 15, -1, 423 - 15},
        {false, false, true, false, 0, -1, 423},
        {false, true, true, true, 0, 7, 7},
        {true, true, true, true, 15, 0, 0}, // a single item has no line
    };
    BroadcastContentCell text;
    BroadcastImageCell image;
    const QString words = QStringLiteral("春天的第一件风衣");
    const double textRow = BroadcastContentCell::heightForCellWithContent(words);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << c.last);
        text.layoutCellWithContent(words, c.first, c.last);
        EXPECT_EQ(!text.point->isHidden(), c.textDot);
        EXPECT_EQ(text.line->top(), c.lineTop);
        EXPECT_EQ(text.line->height(), c.lineHeightText >= 0 ? c.lineHeightText : textRow - c.lineTop);
        EXPECT_EQ(text.line->bottom(), c.last ? std::max(7.0, c.lineTop) : textRow);

        image.layoutCellWithImageData(picture(600, 900), c.first, c.last);
        EXPECT_EQ(!image.point->isHidden(), c.cardDot);
        EXPECT_EQ(image.line->top(), c.lineTop);
        EXPECT_EQ(image.line->height(), c.lineHeightCard);
    }
    EXPECT_EQ(text.contentLabel->frame(), (ui::Rect{{29, 5}, {282, textRow - 10}}));
    EXPECT_EQ(BroadcastContentCell::heightForCellWithContent(QString()), 10);
}

TEST_F(BroadcastContentTest, PicturesKeepTheRecordsShapeAtTheCardsWidth)
{
    ScreenSize size(320, 568);
    BroadcastImageCell cell;
    cell.layoutCellWithImageData(picture(600, 900), false, false);
    EXPECT_EQ(cell.webImage->frame(), (ui::Rect{{10, 10}, {262, 393}}));
    EXPECT_EQ(cell.whiteContainView->frame(), (ui::Rect{{29, 5}, {282, 413}}));
    EXPECT_EQ(cell.whiteContainView->layer().shadowPath(), std::optional<ui::Rect>(cell.whiteContainView->bounds()));
    EXPECT_EQ(BroadcastImageCell::heightForCellWithImageData(picture(600, 900)), 423);
    // Reused for a wide picture: picture, card, shadow and line follow it.
    cell.layoutCellWithImageData(picture(524, 262), false, false);
    EXPECT_EQ(cell.webImage->height(), 131);
    EXPECT_EQ(cell.whiteContainView->layer().shadowPath(), std::optional<ui::Rect>(ui::Rect{{0, 0}, {282, 151}}));
    EXPECT_EQ(cell.line->height(), 161);
    EXPECT_EQ(BroadcastImageCell::heightForCellWithImageData(picture(524, 262)), 161);
}

TEST_F(BroadcastContentTest, GoodsShowThePriceAndOnlyAHigherOriginalStruckThrough)
{
    ScreenSize size(320, 568);
    EXPECT_EQ(BroadcastGoodsCell::priceText(59.9), QStringLiteral("￥59.9"));
    EXPECT_EQ(BroadcastGoodsCell::priceText(128), QStringLiteral("￥128"));
    BroadcastGoodsCell cell;
    struct Case {
        double original;
        bool shown;
    } cases[] = {{129, true}, {0, false}, {99, false}, {89, false}, {129, true}};
    for (const Case& c : cases) {
        cell.layoutCellWithGoods(goods(99, c.original), false, false);
        EXPECT_EQ(cell.priceLabel->text(), QStringLiteral("￥99"));
        EXPECT_EQ(!cell.originPriceLabel->isHidden(), c.shown) << c.original;
        if (c.shown) {
            EXPECT_EQ(cell.originPriceLabel->text(), QStringLiteral("￥129"));
            const double width = std::min(textWidth(QStringLiteral("￥129"), 6), 36.0);
            EXPECT_GT(width, 0);
            EXPECT_LT(width, textWidth(QStringLiteral("￥129"), 7)) << "measured a size below the label's";
            EXPECT_EQ(cell.lineView->width(), width);
            EXPECT_EQ(cell.lineView->left(), (36 - width) / 2);
        }
    }
    // The badge sits 11 inside the picture's right edge, 10 above its bottom.
    EXPECT_EQ(cell.priceBkgView->frame(), (ui::Rect{{215, 262 - 46}, {36, 36}}));
}

TEST_F(BroadcastContentTest, TheOutfitBadgeLikesAtOnceAndRefusalsRestoreTheEarlierState)
{
    ScreenSize size(320, 568);
    struct Case {
        bool liked;
        int count;
        int meanwhile;
        const char* method;
    } cases[] = {
        {false, 0, 1, "suit.collectSuit"},
        {true, 5, 4, "suit.decollectSuit"},
        {true, 0, 0, "suit.decollectSuit"}, // never below 0, and back to 0 after a refusal
    };
    auto cell = BroadcastSuitCell::create();
    window->addSubview(cell);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        presenter->tips.clear();
        auto suit = outfit(c.count, c.liked);
        cell->layoutCellWithSuit(suit, true, false);
        EXPECT_EQ(cell->collectCountLabel->text(), QString::number(c.count));
        transport->setHolding(true);
        transport->enqueue(net::ScriptedTransport::Reply::withBody(feedstest::serviceError("操作太频繁")));
        cell->collectButtonPressed();
        EXPECT_EQ(suit->isCollected, !c.liked);
        EXPECT_EQ(cell->collectCountLabel->text(), QString::number(c.meanwhile));
        EXPECT_FALSE(cell->collectBkgView->isUserInteractionEnabled());
        EXPECT_EQ(sent(c.method), 1);
        cell->collectButtonPressed(); // a second tap while the request runs
        EXPECT_EQ(transport->requestCount(), 1);
        EXPECT_EQ(feedstest::param(last(c.method), "suitId"), "77");
        EXPECT_EQ(feedstest::param(last(c.method), "viewUserId"), "123");
        transport->releaseAll();
        transport->setHolding(false);
        runUntilIdle();
        EXPECT_EQ(suit->isCollected, c.liked);
        EXPECT_EQ(suit->collectCount, c.count);
        EXPECT_EQ(cell->collectCountLabel->text(), QString::number(c.count));
        EXPECT_TRUE(cell->collectBkgView->isUserInteractionEnabled());
        EXPECT_EQ(presenter->tips, QStringList{"操作太频繁"});
        transport->clearRequests();
    }
    // A like the service takes stands.
    auto suit = outfit(3, false);
    cell->layoutCellWithSuit(suit, false, true);
    transport->enqueue(net::ScriptedTransport::Reply::withBody(R"({"result":0,"msg":"","data":{}})"));
    cell->collectButtonPressed();
    runUntilIdle();
    EXPECT_TRUE(suit->isCollected);
    EXPECT_EQ(suit->collectCount, 4);
    EXPECT_EQ(cell->collectCountLabel->text(), "4");
    EXPECT_EQ(cell->collectBkgView->bottom(), 262 * 4 / 3.0 - 10);
}

} // namespace
