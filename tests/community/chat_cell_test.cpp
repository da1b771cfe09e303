// The chat message row: geometry by kind of message, sides, card texts and
// where a card tap leads.

#include "tests/community/community_support.h"

#include "community/chat/ChatCell.h"

#include "core/QOVAChatData.h"
#include "core/QOVAGoodsData.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/QOVARoundAvatarView.h"

using namespace communitytest;

namespace {

class ChatCellTest : public CommunityTest {
protected:
    // Builds the message and works out its content height before a test lays it out.
    std::shared_ptr<QOVAChatData> chat(const QVariantMap& dict)
    {
        auto data = std::make_shared<QOVAChatData>(dict);
        data->loadHeightForContent();
        return data;
    }
};

TEST_F(ChatCellTest, AOneLineMessageOfTheOtherPartyIsAMinimalBubbleBesideTheAvatar)
{
    ScreenSize size(320, 568);
    // A one-line text from user 801, not kMe, so it belongs to the other party.
    const auto data = chat(message(1, 801, QStringLiteral("在吗")));
    auto cell = ChatCell::create();
    cell->layoutWithChatData(data);
    EXPECT_TRUE(cell->timeLabel->isHidden());
    // The avatar is at (10, 8) and the bubble 44 further right at 54, 40 high. The row is 8 + 40 +
    // 8 = 56, and heightForChatData stores that in chatCellHeight.
    EXPECT_EQ(cell->avatarView->frame().origin, (ui::Point{10, 8}));
    EXPECT_EQ(cell->messageContentView->frame().origin, (ui::Point{54, 8}));
    EXPECT_EQ(cell->messageContentView->height(), 40);
    EXPECT_EQ(cell->messageLabel->top(), 12) << "a one-line bubble centres its text";
    EXPECT_EQ(ChatCell::heightForChatData(*data), 56);
    EXPECT_EQ(data->chatCellHeight, 56);
    EXPECT_TRUE(cell->bottomTipBgView->isHidden());
    EXPECT_TRUE(cell->contentImageView->isHidden());
    EXPECT_EQ(cell->chatMaskView->transform(), ui::Transform::identity());
}

TEST_F(ChatCellTest, OwnMessagesHugTheRightEdgeWithTheMaskMirrored)
{
    ScreenSize size(320, 568);
    const auto data = chat(message(2, kMe, QStringLiteral("有货吗")));
    auto cell = ChatCell::create();
    cell->layoutWithChatData(data);
    // On a 320 screen the avatar ends at 310 and the bubble ends 10 left of it, with the bubble
    // mask flipped to the right.
    EXPECT_EQ(cell->avatarView->right(), 310);
    EXPECT_EQ(cell->messageContentView->right(), cell->avatarView->left() - 10);
    EXPECT_EQ(cell->chatMaskView->transform(), ui::Transform::scale(-1, 1));

    // The same cell reused for another's message with a time line and a card,
    // then for a plain one: nothing of the earlier message stays.
    auto timed = chat(message(3, 801, QStringLiteral("看看这件"), 1773500000,
                              {{"goods", QVariantMap{{"goodsId", 7}, {"name", "羊毛大衣"}, {"price", 399.8}}}}));
    timed->shouldShowTime = true;
    cell->layoutWithChatData(timed);
    EXPECT_FALSE(cell->timeLabel->isHidden());
    // The time line pushes the avatar down from 8 to 43 and the goods card shows. The mask is back
    // to its unflipped transform.
    EXPECT_EQ(cell->avatarView->frame().origin, (ui::Point{10, 43}));
    EXPECT_FALSE(cell->bottomTipBgView->isHidden());
    EXPECT_EQ(cell->chatMaskView->transform(), ui::Transform::identity());
    cell->layoutWithChatData(chat(message(4, 801, QStringLiteral("好"))));
    EXPECT_TRUE(cell->timeLabel->isHidden());
    EXPECT_TRUE(cell->bottomTipBgView->isHidden());
    EXPECT_EQ(cell->avatarView->top(), 8);
}

TEST_F(ChatCellTest, TextPictureAndGoodsCardStackInTheBubble)
{
    ScreenSize size(320, 568);
    const auto data = chat(message(5, 801, QStringLiteral("这件有货"), 1773500000,
                                   {{"image", QVariantMap{{"url", "http://127.0.0.1:8080/img/p/1.jpg"}, {"width", 200}, {"height", 100}}},
                                    {"goods", QVariantMap{{"goodsId", 7}, {"name", "羊毛大衣"}, {"price", 399.8}}}}));
    auto cell = ChatCell::create();
    cell->layoutWithChatData(data);
    // The bubble is 320 - 127 = 193 wide, and a 200 by 100 picture keeps its ratio at 96.5 high.
    const double bubble = 320 - 127;
    const double picture = bubble / 2;
    const double textHeight = cell->messageLabel->intrinsicContentSize().height;
    EXPECT_EQ(cell->messageContentView->width(), bubble);
    EXPECT_DOUBLE_EQ(cell->contentImageView->top(), textHeight + 15);
    EXPECT_DOUBLE_EQ(cell->contentImageView->height(), picture);
    // The bubble stacks the text, a gap of 15, the picture, then the card, and adds 30 more for
    // the card. The price of 399.8 shows rounded to 400.
    EXPECT_DOUBLE_EQ(cell->bottomTipBgView->top(), textHeight + picture + 15);
    EXPECT_DOUBLE_EQ(cell->messageContentView->height(), textHeight + picture + 45);
    EXPECT_EQ(cell->bottomTipSubLabel->text(), QStringLiteral("￥400"));

    // A picture alone fills the bubble from its top.
    const auto pictureOnly = chat({{"commentId", 6}, {"userId", 801}, {"created", 1773500000},
                                   {"image", QVariantMap{{"url", "http://127.0.0.1:8080/img/p/2.jpg"}, {"width", 100}, {"height", 100}}}});
    cell->layoutWithChatData(pictureOnly);
    // A 100 by 100 picture with no text starts at 0 and is as high as the bubble is wide, 193.
    EXPECT_EQ(cell->contentImageView->top(), 0);
    EXPECT_EQ(cell->messageContentView->height(), bubble);
}

TEST_F(ChatCellTest, CardTextsByKind)
{
    // goodsCardText puts four spaces before the name and keeps 12 characters. A 13th character
    // cuts the name to 12 plus "...".
    EXPECT_EQ(ChatCell::goodsCardText(QStringLiteral("一二三四五六七八九十一二")), QStringLiteral("    一二三四五六七八九十一二"));
    EXPECT_EQ(ChatCell::goodsCardText(QStringLiteral("一二三四五六七八九十一二三")), QStringLiteral("    一二三四五六七八九十一二..."));

    ScreenSize size(320, 568);
    auto cell = ChatCell::create();
    // Each case gives the extra fields of a message and the card's expected main and side texts.
    // An order with status 4 shows a side text, while an outfit shows none.
    const struct {
        QVariantMap extra;
        QString main, side;
    } cases[] = {
        {{{"suit", QVariantMap{{"suitId", 401}, {"userId", 801}}}}, "    搭配", ""},
        {{{"order", QVariantMap{{"orderId", "A1"}, {"status", 4}}}}, "    订单：A1", "已发货"},
        // The outfit comes first when a message has several.
        {{{"suit", QVariantMap{{"suitId", 401}, {"userId", 801}}}, {"order", QVariantMap{{"orderId", "A1"}, {"status", 4}}}}, "    搭配", ""},
    };
    for (const auto& c : cases) {
        cell->layoutWithChatData(chat(message(8, 801, QStringLiteral("看"), 1773500000, c.extra)));
        EXPECT_EQ(cell->bottomTipLabel->text(), c.main);
        EXPECT_EQ(cell->bottomTipSubLabel->text(), c.side);
    }
}

TEST_F(ChatCellTest, ACardTapOpensTheOutfitGoodsOrOrder)
{
    // Each destination is a filled hook that records what it was asked to open, and
    // pushViewController counts the pushes.
    QStringList opened;
    auto& d = screens::directory();
    d.outfitDetail.suitDetail.fill([&](qint64 userId, qint64 suitId) {
        opened << QStringLiteral("outfit %1 %2").arg(userId).arg(suitId);
        return fakeScreen("outfit");
    });
    d.goods.goodsDetail.fill([&](qint64 goodsId) {
        opened << QStringLiteral("goods %1").arg(goodsId);
        return fakeScreen("goods");
    });
    d.orders.payment.fill([&](const QString& id) {
        opened << "payment " + id;
        return fakeScreen("payment");
    });
    d.orders.orderDetail.fill([&](const QString& id) {
        opened << "order " + id;
        return fakeScreen("order");
    });
    d.appShell.openAppLink.fill([&](const QString& link, bool, bool) {
        opened << "link " + link;
        return true;
    });
    int pushed = 0;
    d.appShell.pushViewController.fill([&](const screens::Screen&) { ++pushed; });

    // An outfit opens by owner and suit, goods by goodsId, an order with status 1 the payment
    // screen and one with status 8 its detail, each pushed once. An order with a link opens the
    // link and pushes nothing, and no card opens nothing.
    const struct {
        QVariantMap extra;
        QString opens;
        int pushes;
    } cases[] = {
        {{{"suit", QVariantMap{{"suitId", 401}, {"userId", 801}}}}, "outfit 801 401", 1},
        {{{"goods", QVariantMap{{"goodsId", 7}, {"name", "大衣"}, {"price", 10}}}}, "goods 7", 1},
        {{{"order", QVariantMap{{"orderId", "A1"}, {"status", 1}}}}, "payment A1", 1},
        {{{"order", QVariantMap{{"orderId", "A2"}, {"status", 8}}}}, "order A2", 1},
        {{{"order", QVariantMap{{"orderId", "A3"}, {"status", 1}, {"link", "qova://orderview?orderId=A3"}}}},
         "link qova://orderview?orderId=A3", 0},
        {{}, "", 0},
    };
    auto cell = ChatCell::create();
    // One cell serves every case, so each tap must lead only to the current message's screen.
    for (const auto& c : cases) {
        opened.clear();
        pushed = 0;
        auto data = std::make_shared<QOVAChatData>(message(9, 801, QStringLiteral("看"), 1773500000, c.extra));
        cell->layoutWithChatData(data);
        // The tap goes straight to the card label's action.
        cell->bottomTipLabelAction();
        EXPECT_EQ(opened.join(","), c.opens);
        EXPECT_EQ(pushed, c.pushes) << c.opens.toStdString();
    }
}

} // namespace
