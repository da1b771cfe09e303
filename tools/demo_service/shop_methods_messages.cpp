// The messages of the demo shop: the chats of each user with the shops and
// the assistant ("chat.send" with the goods, order or outfit card it was
// opened for and a picture, "chat.getList", "chat.summary", "chat.SetRead",
// "chat.getCommonQuestions"), the feedback conversation ("feedback.send",
// "feedback.getList"), and the notices ("notify.getList", "notify.read",
// "user.getUnreadNotify", "user.resetNotify", the counts of
// "notify.getUnreadCount") with the notice settings
// ("notify.getAntiDisturb" / "notify.setAntiDisturb").
//
// A shop answers every message with a short polite reply (a common question
// with its answer), told to the sender's device as a chat push; customer
// service answers every feedback message. A
// user's notices are the assistant's few (each naming a page of the shop),
// a notice for each of the user's orders that was shipped and for each new
// fan, made when the user's notices are read; each keeps its read state.

#include "data_generator.h"
#include "shop.h"
#include "shop_json.h"
#include "shop_records.h"

#include <QJsonDocument>
#include <QSqlQuery>

#include <algorithm>

namespace demo {

namespace messages {

// The agent named as the writer of customer service's answers.
constexpr int kServiceAgent = 7;
// The notices of new fans and shipped orders reach back this far.
constexpr qint64 kNoticeReach = 14 * 86400;
// The order status the order list shows for a shipped order (and above).
constexpr int kShippedStatus = 4;
// The sale notice's venue offers 满300减50 on everything: a platform coupon
// (this definition) that comes with the notice, valid for a week from it.
constexpr qint64 kSaleCouponDefinition = 1212;
constexpr qint64 kSaleCouponReach = 30000, kSaleCouponOff = 5000; // in fen
constexpr qint64 kSaleCouponDays = 7;

bool userExists(Shop& shop, qint64 userId)
{
    return userId > 0 && shop.store().value(QStringLiteral("SELECT COUNT(*) FROM users WHERE id = ?"), {userId}).toInt() == 1;
}

QString userName(Shop& shop, qint64 userId)
{
    return shop.store().value(QStringLiteral("SELECT name FROM users WHERE id = ?"), {userId}).toString();
}

int userType(Shop& shop, qint64 userId)
{
    return shop.store().value(QStringLiteral("SELECT user_type FROM users WHERE id = ?"), {userId}).toInt();
}

// Keeps the picture sent as "image", when one was sent; false with the
// refusal to answer when it cannot be kept.
bool keepSentImage(Shop& shop, const ShopRequest& request, std::optional<KeptPicture>* picture, QString* refusal)
{
    if (const FilePart* sent = sentPicture(request, QStringLiteral("image"))) {
        *picture = keepPicture(shop, *sent, refusal);
        return picture->has_value();
    }
    return true;
}

// A kept picture's address: paths of the shop are kept without its address,
// which changes with the port.
QString address(Shop& shop, const QString& kept)
{
    return kept.startsWith(u'/') ? shop.baseUrl() + kept.mid(1) : kept;
}

// The sale notice's coupon, once for each user sent that notice (inside the
// caller's write): from the notice's time for a week.
void giveSaleCoupon(Shop& shop, qint64 userId, qint64 now)
{
    Store& store = shop.store();
    const QVariant sent = store.value(QStringLiteral("SELECT created FROM notices WHERE user_id = ? AND kind = 'official' AND ref = 'sale'"),
                                      {userId});
    if (!sent.isValid() || holdsCoupon(shop, userId, kSaleCouponDefinition))
        return;
    const qint64 starts = sent.toLongLong();
    giveCoupon(shop, userId, kSaleCouponDefinition, 0, kSaleCouponReach, kSaleCouponOff, starts, starts + kSaleCouponDays * 86400 - 1,
               std::min(starts, now));
}

// What every user finds on first coming to the messages, made once inside
// the caller's write: the assistant's greeting in the chat, sent when the
// account was made; the assistant's notices, each naming a page of the
// shop, sent over the last days but none before the account was made; the
// notice of an outfit of theirs that was picked for the front page.
void greet(Shop& shop, qint64 userId, qint64 now)
{
    Store& store = shop.store();
    if (store.value(QStringLiteral("SELECT COUNT(*) FROM read_marks WHERE user_id = ? AND what = 'greeted'"), {userId}).toInt() > 0)
        return;
    store.run(QStringLiteral("INSERT INTO read_marks (user_id, what, at) VALUES (?, 'greeted', ?)"), {userId, now});
    // When the account was made: now for one without a time of its own (none
    // is in the future). Nothing it is sent is dated before.
    const QVariant made = store.value(QStringLiteral("SELECT created FROM users WHERE id = ?"), {userId});
    const qint64 madeAt = made.isNull() || made.toLongLong() <= 0 ? now : std::min(made.toLongLong(), now);
    store.run(QStringLiteral("INSERT INTO chat_messages (owner_id, peer_id, from_peer, content, created, is_read) VALUES (?, ?, 1, ?, ?, 1)"),
              {userId, kAssistantId, QStringLiteral("欢迎光临，有问题随时找我～"), madeAt});
    struct Official {
        const char* ref;
        const char16_t* content;
        const char* key;
        const char* path;
        qint64 ago;
    };
    const Official officials[] = {
        {"help", u"帮助中心更新了常见问题", "acme1", "/web/help", 3 * 86400},
        {"sale", u"双十二会场：全场满300减50", "link", "/web/sale/1212", 2 * 86400},
        {"coupon", u"优惠券怎么用？看看使用说明", "link", "/help/coupon.html", 86400},
        {"exchange", kCodeNotice, "link", "/coupon/exchange.html", 6 * 3600},
    };
    for (const Official& notice : officials)
        store.run(QStringLiteral("INSERT OR IGNORE INTO notices (user_id, kind, ref, sender_id, content, created, param) "
                                 "VALUES (?, 'official', ?, ?, ?, ?, ?)"),
                  {userId, QString::fromLatin1(notice.ref), kAssistantId, QString::fromUtf16(notice.content),
                   std::max(now - notice.ago, madeAt),
                   QString::fromUtf8(QJsonDocument(QJsonObject{{QString::fromLatin1(notice.key), QString::fromLatin1(notice.path)}})
                                         .toJson(QJsonDocument::Compact))});
    giveSaleCoupon(shop, userId, now);
    QSqlQuery picked =
        store.run(QStringLiteral("SELECT id, created FROM suits WHERE owner_id = ? ORDER BY collects DESC, id LIMIT 1"), {userId});
    // Picked half a day ago, or when it was published (or the account made)
    // if that was later.
    const qint64 suitId = picked.next() ? picked.value(0).toLongLong() : 0;
    const qint64 pickedAt = suitId > 0 ? std::clamp(picked.value(1).toLongLong(), std::max(now - 12 * 3600, madeAt), now) : now;
    if (suitId > 0)
        store.run(QStringLiteral("INSERT OR IGNORE INTO notices (user_id, kind, ref, sender_id, content, created, param) "
                                 "VALUES (?, 'picked', ?, ?, ?, ?, ?)"),
                  {userId, QString::number(suitId), kAssistantId, QStringLiteral("你的穿搭被推荐到首页啦，快去看看吧"), pickedAt,
                   QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("pfeedId"), suitId}, {QStringLiteral("userId"), userId}})
                                         .toJson(QJsonDocument::Compact))});
}

// The notices of what happened since (inside the caller's write): each
// order of the user shipped and each new fan, once.
void addNewNotices(Shop& shop, qint64 userId, qint64 now)
{
    Store& store = shop.store();
    greet(shop, userId, now);
    giveSaleCoupon(shop, userId, now);
    QSqlQuery orders = store.run(
        QStringLiteral("SELECT o.id, o.shipped, (SELECT l.shop_id FROM order_lines l WHERE l.order_id = o.id ORDER BY l.position LIMIT 1) "
                       "FROM orders o WHERE o.user_id = ? AND o.shipped > ? AND o.shipped <= ? AND o.status >= ?"),
        {userId, now - kNoticeReach, now, kShippedStatus});
    while (orders.next()) {
        const QString orderId = orders.value(0).toString();
        store.run(QStringLiteral("INSERT OR IGNORE INTO notices (user_id, kind, ref, sender_id, content, created, param) "
                                 "VALUES (?, 'shipped', ?, ?, ?, ?, ?)"),
                  {userId, orderId, orders.value(2).toLongLong(), QStringLiteral("你的订单 %1 已发货，点击查看物流").arg(orderId),
                   orders.value(1).toLongLong(),
                   QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("link"), QStringLiteral("qova://orderview?orderId=") + orderId}})
                                         .toJson(QJsonDocument::Compact))});
    }
    QSqlQuery fans = store.run(QStringLiteral("SELECT l.user_id, u.name, l.created FROM likes l JOIN users u ON u.id = l.user_id "
                                              "WHERE l.kind = 'user' AND l.target = ? AND l.created > ? AND l.created <= ?"),
                               {userId, now - kNoticeReach, now});
    while (fans.next()) {
        const qint64 fan = fans.value(0).toLongLong();
        store.run(QStringLiteral("INSERT OR IGNORE INTO notices (user_id, kind, ref, sender_id, content, created, param) "
                                 "VALUES (?, 'fan', ?, ?, ?, ?, ?)"),
                  {userId, QString::number(fan), fan, QStringLiteral("%1关注了你").arg(fans.value(1).toString()), fans.value(2).toLongLong(),
                   QStringLiteral("{}")});
    }
}

void bringNoticesUpToDate(Shop& shop, qint64 userId, qint64 now)
{
    shop.store().write([&] {
        addNewNotices(shop, userId, now);
        return true;
    });
}

// A notice as the notice list reads it: its sender, text, time, read state
// and what it opens ("param"); `exchangePage` the address of the user's
// coupon exchange page.
QJsonObject noticeObject(Shop& shop, const QString& exchangePage, const QSqlQuery& row)
{
    const qint64 sender = row.value(1).toLongLong();
    QJsonObject param = QJsonDocument::fromJson(row.value(5).toString().toUtf8()).object();
    for (const QString& key : {QStringLiteral("link"), QStringLiteral("acme1")})
        if (param.contains(key)) {
            // The coupon exchange opens as the user's own page.
            const QString kept = param[key].toString();
            param.insert(key, kept == u"/coupon/exchange.html" ? exchangePage : address(shop, kept));
        }
    if (const qint64 suitId = param[QStringLiteral("pfeedId")].toInteger(); suitId > 0) {
        const QJsonObject suit = records::suit(shop, 0, suitId, false);
        param.insert(QStringLiteral("pic"), suit[QStringLiteral("image")]);
    }
    return QJsonObject{{QStringLiteral("noticeId"), row.value(0).toLongLong()},
                       {QStringLiteral("userId"), sender},
                       {QStringLiteral("userNickname"), userName(shop, sender)},
                       {QStringLiteral("userAvatar"), shop.avatar(sender)},
                       {QStringLiteral("userType"), userType(shop, sender)},
                       {QStringLiteral("content"), row.value(2).toString()},
                       {QStringLiteral("created"), row.value(3).toLongLong()},
                       {QStringLiteral("isRead"), row.value(4).toInt()},
                       {QStringLiteral("param"), param}};
}

const QString kNoticeColumns = QStringLiteral("SELECT id, sender_id, content, created, is_read, param FROM notices ");

// The user's notices, newest first, keyed by notice id.
QJsonObject noticeList(Shop& shop, const ShopRequest& request)
{
    bringNoticesUpToDate(shop, request.userId, request.now);
    const QString exchange = exchangePageAddress(shop, request.userId);
    const json::Paging page = records::paging(request);
    QSqlQuery rows = shop.store().run(kNoticeColumns + QStringLiteral("WHERE user_id = ? ORDER BY created DESC, id DESC LIMIT ? OFFSET ?"),
                                      {request.userId, page.size, page.offset()});
    QJsonObject out;
    while (rows.next())
        out.insert(rows.value(0).toString(), noticeObject(shop, exchange, rows));
    return json::ok(out);
}

QJsonObject unreadNotices(Shop& shop, const ShopRequest& request)
{
    bringNoticesUpToDate(shop, request.userId, request.now);
    const QString exchange = exchangePageAddress(shop, request.userId);
    QSqlQuery rows = shop.store().run(kNoticeColumns + QStringLiteral("WHERE user_id = ? AND is_read = 0 ORDER BY created DESC, id DESC"),
                                      {request.userId});
    QJsonObject out;
    while (rows.next())
        out.insert(rows.value(0).toString(), noticeObject(shop, exchange, rows));
    return json::ok(QJsonObject{{QStringLiteral("unread"), out}});
}

QJsonObject readNotice(Shop& shop, const ShopRequest& request)
{
    const qint64 id = request.number("noticeId");
    int changed = -1;
    shop.store().write([&] {
        changed = shop.store()
                      .run(QStringLiteral("UPDATE notices SET is_read = 1 WHERE id = ? AND user_id = ?"), {id, request.userId})
                      .numRowsAffected();
        return true;
    });
    if (changed != 1)
        return json::failure(QStringLiteral("通知不存在"));
    return json::ok(QJsonObject{{QStringLiteral("read"), 1}});
}

QJsonObject readAllNotices(Shop& shop, const ShopRequest& request)
{
    const bool done = shop.store().write([&] {
        addNewNotices(shop, request.userId, request.now);
        shop.store().run(QStringLiteral("UPDATE notices SET is_read = 1 WHERE user_id = ?"), {request.userId});
        return true;
    });
    return done ? json::ok() : json::failure(QStringLiteral("操作失败，请稍后再试"));
}

// Chats ----------------------------------------------------------------------------

int unreadSessions(Shop& shop, qint64 userId)
{
    return shop.store()
        .value(QStringLiteral("SELECT COUNT(DISTINCT peer_id) FROM chat_messages WHERE owner_id = ? AND from_peer = 1 AND is_read = 0"),
               {userId})
        .toInt();
}

bool unreadFeedback(Shop& shop, qint64 userId)
{
    return shop.store()
               .value(QStringLiteral("SELECT COUNT(*) FROM feedback WHERE user_id = ? AND from_service = 1 AND is_read = 0"), {userId})
               .toInt()
        > 0;
}

// Whether a shop broadcast since the user last opened the broadcasts (a
// week back for one who never did).
bool newBroadcasts(Shop& shop, qint64 userId, qint64 now)
{
    const QVariant seen = shop.store().value(QStringLiteral("SELECT at FROM read_marks WHERE user_id = ? AND what = 'broadcasts'"), {userId});
    const qint64 since = seen.isNull() ? now - 7 * 86400 : seen.toLongLong();
    return shop.store().value(QStringLiteral("SELECT COUNT(*) FROM broadcasts WHERE created > ? AND created <= ?"), {since, now}).toInt() > 0;
}

QJsonObject unreadCounts(Shop& shop, const ShopRequest& request)
{
    bringNoticesUpToDate(shop, request.userId, request.now);
    const int notices =
        shop.store().value(QStringLiteral("SELECT COUNT(*) FROM notices WHERE user_id = ? AND is_read = 0"), {request.userId}).toInt();
    return json::ok(QJsonObject{{QStringLiteral("count"), notices},
                                {QStringLiteral("messageBoardCount"), unreadSessions(shop, request.userId)},
                                {QStringLiteral("hasNewFeedbackReply"), unreadFeedback(shop, request.userId)},
                                {QStringLiteral("hasNewBroadcast"), newBroadcasts(shop, request.userId, request.now)}});
}

// A message as the chat reads it; `owner` the user whose chat it is.
QJsonObject messageObject(Shop& shop, qint64 owner, const QSqlQuery& row)
{
    const qint64 sender = row.value(2).toInt() != 0 ? row.value(1).toLongLong() : owner;
    QJsonObject message{{QStringLiteral("commentId"), row.value(0).toLongLong()},
                        {QStringLiteral("userId"), sender},
                        {QStringLiteral("username"), userName(shop, sender)},
                        {QStringLiteral("avatar"), shop.avatar(sender)},
                        {QStringLiteral("userType"), userType(shop, sender)},
                        {QStringLiteral("content"), row.value(3).toString()},
                        {QStringLiteral("created"), row.value(10).toLongLong()}};
    if (const QString picture = row.value(4).toString(); !picture.isEmpty())
        message.insert(QStringLiteral("image"), QJsonObject{{QStringLiteral("url"), address(shop, picture)},
                                                            {QStringLiteral("width"), row.value(5).toInt()},
                                                            {QStringLiteral("height"), row.value(6).toInt()}});
    if (const qint64 goodsId = row.value(7).toLongLong(); goodsId > 0) {
        const QJsonObject goods = records::goodsById(shop, owner, goodsId);
        if (!goods.isEmpty())
            message.insert(QStringLiteral("goods"), goods);
    }
    if (const QString orderId = row.value(8).toString(); !orderId.isEmpty()) {
        const QVariant status = shop.store().value(QStringLiteral("SELECT status FROM orders WHERE id = ?"), {orderId});
        if (status.isValid())
            message.insert(QStringLiteral("order"), QJsonObject{{QStringLiteral("orderId"), orderId},
                                                                {QStringLiteral("status"), status.toInt()},
                                                                {QStringLiteral("link"), QStringLiteral("qova://orderview?orderId=") + orderId}});
    }
    if (const qint64 suitId = row.value(9).toLongLong(); suitId > 0)
        message.insert(QStringLiteral("suit"), QJsonObject{{QStringLiteral("suitId"), suitId}, {QStringLiteral("userId"), row.value(11).toLongLong()}});
    return message;
}

const QString kMessageColumns = QStringLiteral(
    "SELECT id, peer_id, from_peer, content, image, image_width, image_height, goods_id, order_id, suit_id, created, suit_user_id "
    "FROM chat_messages ");

// The chat with one party ("viewUserId"), newest first: the newest "count"
// messages, or those before "lastCommentId". Reading the newest marks the
// chat read.
QJsonObject chatList(Shop& shop, const ShopRequest& request)
{
    const qint64 peer = request.number("viewUserId"), before = request.number("lastCommentId");
    if (!userExists(shop, peer))
        return json::failure(QStringLiteral("用户不存在"));
    const int count = int(std::clamp<qint64>(request.number("count", 20), 1, 100));
    shop.store().write([&] {
        greet(shop, request.userId, request.now);
        if (before <= 0)
            shop.store().run(QStringLiteral("UPDATE chat_messages SET is_read = 1 WHERE owner_id = ? AND peer_id = ?"), {request.userId, peer});
        return true;
    });
    QSqlQuery rows = shop.store().run(kMessageColumns + QStringLiteral("WHERE owner_id = ? AND peer_id = ? AND (? <= 0 OR id < ?) "
                                                                       "ORDER BY id DESC LIMIT ?"),
                                      {request.userId, peer, before, before, count});
    QJsonArray list;
    while (rows.next())
        list.append(messageObject(shop, request.userId, rows));
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)}});
}

// Whether the user takes chat pushes (the notice setting "isReceiveChatSend",
// on until turned off).
bool wantsChatPushes(Shop& shop, qint64 userId)
{
    const QVariant chosen = shop.store().value(QStringLiteral("SELECT chat_send FROM notice_settings WHERE user_id = ?"), {userId});
    return !chosen.isValid() || chosen.toInt() != 0;
}

// The reply a shop gives to a message: the answer of a common question it
// asks, else a word on the card it came with.
QString politeReply(Shop& shop, const QString& text, qint64 goodsId, const QString& orderId)
{
    const QString answer =
        shop.store().value(QStringLiteral("SELECT answer FROM common_questions WHERE description = ?"), {text.trimmed()}).toString();
    if (!answer.isEmpty())
        return answer;
    if (!orderId.isEmpty())
        return QStringLiteral("亲，您的订单我们已经在查看了，稍后给您答复～");
    if (goodsId > 0)
        return QStringLiteral("亲，这件还有货的，喜欢可以直接下单哦～");
    return QStringLiteral("您好，收到您的消息，我们会尽快回复您～");
}

// A message to a shop or the assistant, with the card it was opened for
// and a picture; kept with the party's reply in one write, answered with
// the message's id.
QJsonObject sendMessage(Shop& shop, const ShopRequest& request)
{
    const qint64 peer = request.number("viewUserId");
    if (peer == request.userId || !userExists(shop, peer))
        return json::failure(QStringLiteral("用户不存在"));
    const QString text = request.text("comment").trimmed().left(1000);
    const qint64 goodsId = std::max<qint64>(0, request.number("goodsId"));
    const qint64 suitId = std::max<qint64>(0, request.number("suitId"));
    QString orderId = request.text("orderId").trimmed();
    if (orderId == u"0")
        orderId.clear();
    if (goodsId > 0 && shop.store().value(QStringLiteral("SELECT COUNT(*) FROM goods WHERE id = ?"), {goodsId}).toInt() != 1)
        return json::failure(QStringLiteral("商品不存在"));
    if (!orderId.isEmpty()
        && shop.store().value(QStringLiteral("SELECT COUNT(*) FROM orders WHERE id = ? AND user_id = ?"), {orderId, request.userId}).toInt() != 1)
        return json::failure(QStringLiteral("订单不存在"));
    const qint64 suitOwner = suitId > 0 ? shop.store().value(QStringLiteral("SELECT owner_id FROM suits WHERE id = ?"), {suitId}).toLongLong() : 0;
    if (suitId > 0 && suitOwner == 0)
        return json::failure(QStringLiteral("搭配不存在"));
    std::optional<KeptPicture> picture;
    QString refusal;
    if (!keepSentImage(shop, request, &picture, &refusal))
        return json::failure(refusal);
    if (text.isEmpty() && !picture)
        return json::failure(QStringLiteral("请输入内容"));
    const QString reply = politeReply(shop, text, goodsId, orderId);
    qint64 id = 0;
    const bool done = shop.store().write([&] {
        greet(shop, request.userId, request.now);
        bool ok = false;
        QSqlQuery added = shop.store().run(
            QStringLiteral("INSERT INTO chat_messages (owner_id, peer_id, from_peer, content, image, image_width, image_height, goods_id, "
                           "order_id, suit_id, suit_user_id, created, is_read) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
            {request.userId, peer, text, picture ? QLatin1Char('/') + picture->path : QString(), picture ? picture->size.width() : 0,
             picture ? picture->size.height() : 0, goodsId, orderId, suitId, suitOwner, request.now},
            &ok);
        id = added.lastInsertId().toLongLong();
        shop.store().run(QStringLiteral("INSERT INTO chat_messages (owner_id, peer_id, from_peer, content, created, is_read) "
                                        "VALUES (?, ?, 1, ?, ?, 0)"),
                         {request.userId, peer, reply, request.now});
        return ok;
    });
    if (!done)
        return json::failure(QStringLiteral("发送失败，请稍后再试"));
    // The answer is told to the sender's device as a chat push: an open
    // chat loads its newest page on it, a tapped one opens the chat.
    if (wantsChatPushes(shop, request.userId)) {
        const QString alert = userName(shop, peer) + QStringLiteral("：") + reply;
        shop.addPush(request.userId,
                     QJsonObject{{QStringLiteral("acme1"), QStringLiteral("qova://dialog?viewUserId=%1").arg(peer)},
                                 {QStringLiteral("aps"), QJsonObject{{QStringLiteral("alert"), alert.left(100)}}},
                                 {QStringLiteral("pt"), 1}});
    }
    return json::ok(QJsonObject{{QStringLiteral("commentId"), id}});
}

// The user's chats, the latest first, each with its last message and
// whether the other party's messages are all read.
QJsonObject chatSummary(Shop& shop, const ShopRequest& request)
{
    shop.store().write([&] {
        greet(shop, request.userId, request.now);
        return true;
    });
    const json::Paging page = records::paging(request);
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT m.peer_id, m.content, m.image, m.created, "
                       "(SELECT COUNT(*) FROM chat_messages r WHERE r.owner_id = m.owner_id AND r.peer_id = m.peer_id "
                       "AND r.from_peer = 1 AND r.is_read = 0) FROM chat_messages m WHERE m.owner_id = ? AND m.id = "
                       "(SELECT MAX(l.id) FROM chat_messages l WHERE l.owner_id = m.owner_id AND l.peer_id = m.peer_id) "
                       "ORDER BY m.id DESC LIMIT ? OFFSET ?"),
        {request.userId, page.size, page.offset()});
    QJsonArray list;
    while (rows.next()) {
        const qint64 peer = rows.value(0).toLongLong();
        const bool picture = rows.value(1).toString().isEmpty() && !rows.value(2).toString().isEmpty();
        list.append(QJsonObject{{QStringLiteral("userId"), peer},
                                {QStringLiteral("username"), userName(shop, peer)},
                                {QStringLiteral("avatar"), shop.avatar(peer)},
                                {QStringLiteral("userType"), userType(shop, peer)},
                                {QStringLiteral("comment"), picture ? QStringLiteral("[图片]") : rows.value(1).toString()},
                                {QStringLiteral("hadImage"), !rows.value(2).toString().isEmpty() ? 1 : 0},
                                {QStringLiteral("createTime"), rows.value(3).toLongLong()},
                                {QStringLiteral("isRead"), rows.value(4).toInt() == 0 ? 1 : 0}});
    }
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)}, {QStringLiteral("unreadCount"), unreadSessions(shop, request.userId)}});
}

QJsonObject readAllChats(Shop& shop, const ShopRequest& request)
{
    const bool done = shop.store().write([&] {
        shop.store().run(QStringLiteral("UPDATE chat_messages SET is_read = 1 WHERE owner_id = ?"), {request.userId});
        return true;
    });
    return done ? json::ok() : json::failure(QStringLiteral("操作失败，请稍后再试"));
}

QJsonObject commonQuestions(Shop& shop, const ShopRequest&)
{
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT id, description FROM common_questions ORDER BY position"));
    QJsonArray list;
    while (rows.next())
        list.append(QJsonObject{{QStringLiteral("questionId"), rows.value(0).toLongLong()}, {QStringLiteral("description"), rows.value(1).toString()}});
    return json::ok(QJsonObject{{QStringLiteral("questions"), json::keyed(list)}});
}

// Feedback -------------------------------------------------------------------------

// The feedback conversation, newest first (the data itself is the list):
// the user's own messages under their own picture, customer service's
// answers under the assistant's. Reading it reads the answers.
QJsonObject feedbackList(Shop& shop, const ShopRequest& request)
{
    const json::Paging page = records::paging(request, 10);
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT from_service, content, image, image_width, image_height, created FROM feedback "
                                                     "WHERE user_id = ? ORDER BY id DESC LIMIT ? OFFSET ?"),
                                      {request.userId, page.size, page.offset()});
    QJsonArray list;
    while (rows.next()) {
        const bool service = rows.value(0).toInt() != 0;
        QJsonObject message{{QStringLiteral("userId"), service ? 0 : request.userId},
                            {QStringLiteral("adminUserId"), service ? kServiceAgent : 0},
                            {QStringLiteral("createTime"), rows.value(5).toLongLong()},
                            {QStringLiteral("content"), rows.value(1).toString()},
                            {QStringLiteral("userAvatar"), shop.avatar(service ? kAssistantId : request.userId)}};
        if (const QString picture = rows.value(2).toString(); !picture.isEmpty()) {
            message.insert(QStringLiteral("image"), address(shop, picture));
            message.insert(QStringLiteral("width"), rows.value(3).toInt());
            message.insert(QStringLiteral("height"), rows.value(4).toInt());
        }
        list.append(message);
    }
    shop.store().write([&] {
        shop.store().run(QStringLiteral("UPDATE feedback SET is_read = 1 WHERE user_id = ? AND from_service = 1"), {request.userId});
        return true;
    });
    return json::ok(json::keyed(list));
}

QJsonObject sendFeedback(Shop& shop, const ShopRequest& request)
{
    const QString text = request.text("content").trimmed().left(1000);
    QString orderId = request.text("orderId").trimmed();
    if (!orderId.isEmpty()
        && shop.store().value(QStringLiteral("SELECT COUNT(*) FROM orders WHERE id = ? AND user_id = ?"), {orderId, request.userId}).toInt() != 1)
        return json::failure(QStringLiteral("订单不存在"));
    std::optional<KeptPicture> picture;
    QString refusal;
    if (!keepSentImage(shop, request, &picture, &refusal))
        return json::failure(refusal);
    if (text.isEmpty() && !picture)
        return json::failure(QStringLiteral("请输入反馈内容"));
    const bool done = shop.store().write([&] {
        bool ok = false;
        shop.store().run(QStringLiteral("INSERT INTO feedback (user_id, from_service, content, image, image_width, image_height, order_id, "
                                        "created, is_read) VALUES (?, 0, ?, ?, ?, ?, ?, ?, 1)"),
                         {request.userId, text, picture ? QLatin1Char('/') + picture->path : QString(), picture ? picture->size.width() : 0,
                          picture ? picture->size.height() : 0, orderId, request.now},
                         &ok);
        const QString answer = orderId.isEmpty() ? QStringLiteral("收到您的反馈，谢谢您的建议，我们会尽快处理～")
                                                 : QStringLiteral("收到，订单 %1 的问题我们已经在处理了，请您耐心等待～").arg(orderId);
        shop.store().run(QStringLiteral("INSERT INTO feedback (user_id, from_service, content, created, is_read) VALUES (?, 1, ?, ?, 0)"),
                         {request.userId, answer, request.now});
        return ok;
    });
    if (!done)
        return json::failure(QStringLiteral("发送失败，请稍后再试"));
    return json::ok(QJsonObject{{QStringLiteral("status"), 1}});
}

// Notice settings ---------------------------------------------------------------------

const char* const kSwitches[] = {"isReceiveOfficial", "isReceiveNewFans", "isReceiveComment", "isReceiveChatSend", "isAntiDisturb"};

QJsonObject noticeSettings(Shop& shop, const ShopRequest& request)
{
    QSqlQuery row = shop.store().run(QStringLiteral("SELECT official, new_fans, comment, chat_send, anti_disturb, start_time, end_time "
                                                    "FROM notice_settings WHERE user_id = ?"),
                                     {request.userId});
    // Never set: every notice, no quiet hours (they would run 23:00–07:00).
    const bool kept = row.next();
    QJsonObject out;
    for (int i = 0; i < int(std::size(kSwitches)); ++i)
        out.insert(QString::fromLatin1(kSwitches[i]), kept ? row.value(i).toInt() : (i < 4 ? 1 : 0));
    out.insert(QStringLiteral("startTime"), kept ? row.value(5).toInt() : 23 * 3600);
    out.insert(QStringLiteral("endTime"), kept ? row.value(6).toInt() : 7 * 3600);
    return json::ok(out);
}

QJsonObject setNoticeSettings(Shop& shop, const ShopRequest& request)
{
    QVariantList values{request.userId};
    for (const char* name : kSwitches) {
        const qint64 value = request.number(name, -1);
        if (value != 0 && value != 1)
            return json::failure(QStringLiteral("设置有误"));
        values << value;
    }
    for (const char* name : {"startTime", "endTime"}) {
        const qint64 value = request.number(name, -1);
        if (value < 0 || value >= 86400)
            return json::failure(QStringLiteral("免打扰时间有误"));
        values << value;
    }
    const bool done = shop.store().write([&] {
        bool ok = false;
        shop.store().run(QStringLiteral("INSERT OR REPLACE INTO notice_settings (user_id, official, new_fans, comment, chat_send, "
                                        "anti_disturb, start_time, end_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         values, &ok);
        return ok;
    });
    if (!done)
        return json::failure(QStringLiteral("设置失败，请稍后再试"));
    return json::ok(QJsonObject{{QStringLiteral("updated"), 1}});
}

} // namespace messages

void addMessageMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("chat.send"), messages::sendMessage);
    methods.insert(QStringLiteral("chat.getList"), messages::chatList);
    methods.insert(QStringLiteral("chat.summary"), messages::chatSummary);
    methods.insert(QStringLiteral("chat.SetRead"), messages::readAllChats);
    methods.insert(QStringLiteral("chat.getCommonQuestions"), messages::commonQuestions);
    methods.insert(QStringLiteral("feedback.send"), messages::sendFeedback);
    methods.insert(QStringLiteral("feedback.getList"), messages::feedbackList);
    methods.insert(QStringLiteral("notify.getList"), messages::noticeList);
    methods.insert(QStringLiteral("notify.read"), messages::readNotice);
    methods.insert(QStringLiteral("notify.getUnreadCount"), messages::unreadCounts);
    methods.insert(QStringLiteral("user.getUnreadNotify"), messages::unreadNotices);
    methods.insert(QStringLiteral("user.resetNotify"), messages::readAllNotices);
    methods.insert(QStringLiteral("notify.getAntiDisturb"), messages::noticeSettings);
    methods.insert(QStringLiteral("notify.setAntiDisturb"), messages::setNoticeSettings);
}

} // namespace demo
