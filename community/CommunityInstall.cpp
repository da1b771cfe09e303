/*
 * Fills the screen directory's community slots, and the folder's own noticeList seam, with screen
 * builders. Each builder makes a new view controller, copies its arguments into that controller's
 * public fields and returns it. All of them except the two broadcast screens also set
 * hidesBottomBarWhenPushed. The builders are only stored by installCommunity; they run later, each
 * time a slot is asked for a screen. seams() owns the one Seams object, and resetSeams puts it
 * back to its initial state.
 */
#include "community/CommunityInstall.h"

#include "community/CommunitySeams.h"
#include "community/broadcasts/BroadcastDetailViewController.h"
#include "community/broadcasts/QOVAShopperBroadcastViewController.h"
#include "community/chat/ChatViewController.h"
#include "community/comments/CommentListViewController.h"
#include "community/notices/NoticeListViewController.h"
#include "community/notices/NotifyWebViewController.h"
#include "community/people/InterestedPersonsViewController.h"

#include "core/QOVACommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAOrderData.h"
#include "core/QOVASuitData.h"
#include "ui/ScreenDirectory.h"

namespace community {

// A function-local static, so there is one Seams for the process, built on the first call; every
// caller gets a reference to this same object.
Seams& seams()
{
    static Seams s;
    return s;
}

void resetSeams()
{
    // Assigns over the existing object rather than replacing it, so references already taken from
    // seams() stay valid. Each slot goes back to holding only its name from Seams' member
    // initializer, and anything installCommunity filled in is dropped.
    seams() = Seams();
}

} // namespace community

namespace {

// Shared start of all four chat builders, so each chat variant hides the bottom bar. The plain
// chat passes an empty title.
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
    // A reference into the shared directory, so the fills below reach the directory itself and not
    // a copy of it.
    auto& community = screens::directory().community;

    // The chat: by the other party's id alone (the link "dialog"), about an
    // order, goods or an outfit (the detail screens' contact buttons).
    community.chat.fill([](qint64 viewUserId) -> screens::Screen { return makeChat(viewUserId, QString()); });
    community.orderChat.fill([](qint64 viewUserId, const std::shared_ptr<QOVAOrderData>& order,
                                const QString& titleString) -> screens::Screen {
        // The same chat as the plain one, carrying the order; goods and outfit below follow the
        // same pattern with their own field.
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

    // The comment list: a user's board (the link "profilecomment"), an
    // outfit's comments (the outfit detail) and any target by its options.
    community.commentList.fill([](qint64 userId) -> screens::Screen {
        auto list = std::make_shared<CommentListViewController>();
        // Type 1 marks a user's board and type 2 an outfit's comments; the options builder passes
        // any type through unchanged.
        list->commentType = 1;
        list->userId = userId;
        list->hidesBottomBarWhenPushed = true;
        return list;
    });
    community.suitCommentList.fill([](qint64 suitId, qint64 suitUserId, std::function<void()> commented) -> screens::Screen {
        auto list = std::make_shared<CommentListViewController>();
        list->commentType = 2;
        list->suitId = suitId;
        list->suitUserId = suitUserId;
        list->titleStr = QStringLiteral("评论");
        // The callback is moved into the list, which holds it for as long as the screen lives.
        list->userDoComment = std::move(commented);
        list->hidesBottomBarWhenPushed = true;
        return list;
    });
    community.commentListWithOptions.fill([](const screens::CommunityScreens::CommentListOptions& options) -> screens::Screen {
        auto list = std::make_shared<CommentListViewController>();
        list->commentType = options.commentType;
        list->mediaId = options.mediaId;
        list->userId = options.userId;
        list->suitId = options.suitId;
        list->suitUserId = options.suitUserId;
        list->titleStr = options.titleStr;
        list->isPresented = options.isPresented;
        // The options' callback goes into userDoCommentWithCommentData, a different field from the
        // userDoComment used by the outfit list.
        list->userDoCommentWithCommentData = options.userDoComment;
        list->hidesBottomBarWhenPushed = true;
        return list;
    });

    community.notifyWebPage.fill([](const QString& urlString, bool titleBool) -> screens::Screen {
        auto page = std::make_shared<NotifyWebViewController>();
        page->urlString = urlString;
        page->titleBool = titleBool;
        page->hidesBottomBarWhenPushed = true;
        return page;
    });

    // The message centre, opened by the chat (and by the "my" tab directly).
    community::seams().noticeList.fill([](int type) -> screens::Screen {
        auto centre = std::make_shared<NoticeListViewController>();
        centre->setType(type);
        centre->hidesBottomBarWhenPushed = true;
        return centre;
    });

    // Finding people (the discovery menu, the outfits tab, "findinterest").
    community.interestedPersons.fill([]() -> screens::Screen {
        auto screen = std::make_shared<InterestedPersonsViewController>();
        screen->hidesBottomBarWhenPushed = true;
        return screen;
    });

    // The shopkeepers' broadcasts (the discovery menu, the link "broadcast").
    community.shopperBroadcast.fill([](bool hasNewBroadCast) -> screens::Screen {
        // Neither broadcast screen sets hidesBottomBarWhenPushed, so both keep the controller's
        // default.
        auto list = std::make_shared<QOVAShopperBroadcastViewController>();
        list->hasNewBroadCast = hasNewBroadCast;
        return list;
    });
    // A shopkeeper's broadcast in full (the link "broadcast?broadcastId=").
    community.broadcastDetail.fill([](qint64 broadcastId) -> screens::Screen {
        auto detail = std::make_shared<BroadcastDetailViewController>();
        detail->broadcastId = broadcastId;
        return detail;
    });
}
