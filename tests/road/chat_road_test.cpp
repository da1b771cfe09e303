// A chat with a shop on the app's own screens against the demo shop: the
// shop's answer to each message reaches the open chat through the chat push
// the shop sends to the device (fetched from the demo service as the window
// app fetches it, every 2 s of the app's clock), also when the second
// message went while the first was on its way. A chat opened from an order
// right after an avatar change shows the user's messages with the new avatar.

#include "tests/road/road_support.h"

#include "community/CommunityInstall.h"
#include "community/chat/ChatCell.h"
#include "community/chat/ChatViewController.h"
#include "community/chat/QOVAChatInputView.h"

#include "app/QOVAAppDelegate.h"
#include "core/QOVAChatData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAOrderData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/notification_center.h"
#include "platform/device/application_state.h"
#include "platform/device/identifiers.h"
#include "platform/device/remote_notifications.h"
#include "ui/ProfilePictureUpload.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/ScreenDirectory.h"

#include <QImage>
#include <QSqlQuery>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

class ChatRoadTest : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure())
            return;
        installCommunity();
        device::RemoteNotifications::shared().reset();
        device::setApplicationState(device::ApplicationState::Active);
        app = std::make_shared<QOVAAppDelegate>();
        app->listenToPlatform();
        base::NotificationCenter::defaultCenter().addObserver(
            QOVAAppDelegate::kChatPushNotification, [this](const base::Notification&) { ++chatPushes; }, this);
    }
    void TearDown() override
    {
        base::NotificationCenter::defaultCenter().removeObservers(this);
        device::RemoteNotifications::shared().reset();
        device::setApplicationStateListener({});
        app.reset();
        RoadTest::TearDown();
    }

    // Moves the app's clock on until `done` (the push poll runs every 2 s of
    // it); the bound is of that clock, not of the machine's.
    template <class Done>
    bool waitFor(Done done)
    {
        for (int step = 0; step < 240 && !done(); ++step) {
            advance(0.5);
            runUntilIdle();
        }
        return done();
    }

    // The messages of the open chat, oldest first: who wrote each and its text.
    static QList<std::pair<qint64, QString>> shown(ChatViewController& chat)
    {
        QList<std::pair<qint64, QString>> out;
        const int rows = chat.tableView() ? chat.tableView()->numberOfRowsInSection(0) : 0;
        for (int row = 0; row < rows; ++row)
            if (const auto message = chat.messageAtRow(row))
                out.append({message->userId, message->content()});
        return out;
    }

    std::shared_ptr<QOVAAppDelegate> app;
    int chatPushes = 0; // "GET_CHAT_APNS" posted
};

TEST_F(ChatRoadTest, TheShopsAnswerToEachMessageShowsInTheOpenChatAfterItsPush)
{
    signIn();
    if (HasFatalFailure())
        return;
    const qint64 me = QOVAAccountStore::defaultStore()->userInfo()->userId;
    // The device as the window app has it: the start-up call, the push
    // token given to the shop, and the shop asked for the device's pushes.
    QOVADotNetAPIManager::initInfoWithBlock(nullptr);
    app->registerForRemoteNotifications();
    settle();
    ASSERT_EQ(shop.deviceOwner(device::pushDeviceToken()), me);
    device::RemoteNotifications::shared().fetchPushesFrom(QUrl(service->baseUrl() + QStringLiteral("push?device=") + device::pushDeviceToken()));

    // 联系卖家 on a goods page opens the chat with its shop about the goods.
    QSqlQuery row = shop.store().run(QStringLiteral("SELECT id, shop_id, name FROM goods WHERE on_shelf = 1 ORDER BY id LIMIT 1"));
    ASSERT_TRUE(row.next());
    auto goods = std::make_shared<QOVAGoodsData>();
    goods->goodsId = row.value(0).toLongLong();
    goods->name = row.value(2).toString();
    const qint64 shopId = row.value(1).toLongLong();
    show(std::make_shared<QOVAViewController>());
    auto chat = std::dynamic_pointer_cast<ChatViewController>(
        screens::directory().community.chatWithGoods(shopId, QStringLiteral("联系卖家"), goods));
    ASSERT_TRUE(chat);
    nav->pushViewController(chat, false);
    settle();
    auto field = chat->chatInputView()->textView;
    ASSERT_TRUE(field->becomeFirstResponder());
    // Types the words and presses the return key.
    auto send = [&](const QString& words) {
        field->setText(field->text() + words);
        chat->shouldChangeTextInRange(*field, {int(field->text().size()), 0}, QStringLiteral("\n"));
    };
    auto answers = [&] {
        int n = 0;
        for (const auto& [writer, text] : shown(*chat))
            n += writer == shopId;
        return n;
    };
    const int answeredBefore = answers();

    send(QStringLiteral("hello"));
    runUntilIdle();
    ASSERT_FALSE(shown(*chat).isEmpty());
    EXPECT_EQ(shown(*chat).last(), std::make_pair(me, QStringLiteral("hello"))) << "one's own message at once";
    EXPECT_TRUE(waitFor([&] { return answers() == answeredBefore + 1; })) << "no answer on screen; chat pushes: " << chatPushes;
    EXPECT_GE(chatPushes, 1);
    EXPECT_EQ(shown(*chat).last().first, shopId) << "the answer below the message";

    // The second message is typed and sent while the first is on its way;
    // each gets its answer, right below it.
    send(QStringLiteral("有S码吗"));
    send(QStringLiteral("还有M码吗"));
    EXPECT_TRUE(waitFor([&] { return answers() == answeredBefore + 3; })) << "answers on screen: " << answers() - answeredBefore;
    settle();
    const auto messages = shown(*chat);
    ASSERT_GE(messages.size(), 6);
    const QList<qint64> writers{messages[messages.size() - 4].first, messages[messages.size() - 3].first,
                                messages[messages.size() - 2].first, messages[messages.size() - 1].first};
    EXPECT_EQ(writers, (QList<qint64>{me, shopId, me, shopId}));
    EXPECT_EQ(messages[messages.size() - 4].second, QStringLiteral("有S码吗"));
    EXPECT_EQ(messages[messages.size() - 2].second, QStringLiteral("还有M码吗"));
    EXPECT_EQ(answers(), answeredBefore + 3) << "no answer twice";
}

TEST_F(ChatRoadTest, AChatOpenedFromAnOrderRightAfterAnAvatarChangeShowsTheNewAvatar)
{
    signIn();
    if (HasFatalFailure())
        return;
    const qint64 me = QOVAAccountStore::defaultStore()->userInfo()->userId;
    QImage red(120, 120, QImage::Format_RGB32);
    red.fill(QColor(220, 20, 30));
    ProfilePictureUpload::start(ProfilePictureUpload::Field::Avatar, ui::Image::fromQImage(red), false, {});

    const qint64 shopId = shop.store().value(QStringLiteral("SELECT shop_id FROM goods WHERE on_shelf = 1 ORDER BY id LIMIT 1")).toLongLong();
    // One of the user's orders, as the order screens hold it.
    const qint64 now = qint64(base::now());
    ASSERT_TRUE(shop.store().write([&] {
        return shop.store()
            .run(QStringLiteral("INSERT INTO orders (id, user_id, status, price, postage, benefit, payment_type, address, created, paid) "
                                "VALUES ('R1', ?, 2, 100, 0, 0, 1, '', ?, ?)"),
                 {me, now, now})
            .isActive();
    }));
    auto order = std::make_shared<QOVAOrderData>();
    order->orderId = QStringLiteral("R1");
    order->status = 2;
    show(std::make_shared<QOVAViewController>());
    auto chat = std::dynamic_pointer_cast<ChatViewController>(
        screens::directory().community.orderChat(shopId, order, QStringLiteral("联系卖家")));
    ASSERT_TRUE(chat);
    nav->pushViewController(chat, false);
    settle();
    auto field = chat->chatInputView()->textView;
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setText(QStringLiteral("什么时候发货"));
    chat->shouldChangeTextInRange(*field, {int(field->text().size()), 0}, QStringLiteral("\n"));
    settle();
    ASSERT_FALSE(shown(*chat).isEmpty()) << presenter->tips.join(u',').toStdString();
    ASSERT_EQ(shown(*chat).last().first, me);

    // The own message's row (the echo of what was sent) shows the red picture.
    const int last = chat->tableView()->numberOfRowsInSection(0) - 1;
    chat->tableView()->scrollToRowAtIndexPath({0, last}, ui::TableViewScrollPosition::Bottom, false);
    settle();
    auto cell = std::dynamic_pointer_cast<ChatCell>(chat->tableView()->cellForRowAtIndexPath({0, last}));
    ASSERT_TRUE(cell);
    const QImage shown = cell->avatarView->image().qimage();
    ASSERT_FALSE(shown.isNull());
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    EXPECT_GT(middle.red(), 180) << middle.name().toStdString();
    EXPECT_LT(middle.green(), 80) << middle.name().toStdString();
}

} // namespace
