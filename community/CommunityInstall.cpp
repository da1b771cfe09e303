#include "community/CommunityInstall.h"

#include "community/CommunitySeams.h"
#include "community/chat/ChatViewController.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVAOrderData.h"
#include "core/QOVASuitData.h"
#include "ui/ScreenDirectory.h"

namespace community {

Seams& seams()
{
    static Seams s;
    return s;
}

void resetSeams()
{
    seams() = Seams();
}

} // namespace community

namespace {

std::shared_ptr<ChatViewController> makeChat(qint64 viewUserId, const QString& titleString)
{
    auto chat = std::make_shared<ChatViewController>();
    chat->viewUserId = viewUserId;
    chat->titleString = titleString;
    chat->hidesBottomBarWhenPushed = true;
    return chat;
}

} // namespace

void installCommunity()
{
    auto& community = screens::directory().community;

    // The chat: by the other party's id alone (the link "dialog"), about an
    // order, goods or an outfit (the detail screens' contact buttons).
    community.chat.fill([](qint64 viewUserId) -> screens::Screen { return makeChat(viewUserId, QString()); });
    community.orderChat.fill([](qint64 viewUserId, const std::shared_ptr<QOVAOrderData>& order,
                                const QString& titleString) -> screens::Screen {
        auto chat = makeChat(viewUserId, titleString);
        chat->orderData = order;
        return chat;
    });
    community.chatWithGoods.fill([](qint64 viewUserId, const QString& titleString,
                                    const std::shared_ptr<QOVAGoodsData>& goods) -> screens::Screen {
        auto chat = makeChat(viewUserId, titleString);
        chat->goodsData = goods;
        return chat;
    });
    community.chatWithSuit.fill([](qint64 viewUserId, const QString& titleString,
                                   const std::shared_ptr<QOVASuitData>& suit) -> screens::Screen {
        auto chat = makeChat(viewUserId, titleString);
        chat->suitData = suit;
        return chat;
    });
}
