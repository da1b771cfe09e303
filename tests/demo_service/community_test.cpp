// The community of the demo shop, read back through the app's own records:
// comments, votes, collections, chats, feedback and notices are kept by
// their writes, shown by their reads (also after the store is opened
// again), and every id or page they name exists.

#include "tools/demo_service/data_generator.h"
#include "tools/demo_service/shop.h"

#include "tests/support/demo_shop.h"

#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAUserData.h"
#include "tests/support/qt_printers.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The clock every test starts from; unlike in browsing, some tests here move `now` forward to read
// later.
constexpr qint64 kStart = 1765512000; // 2025-12-12 12:00 in China

// Same setup as browsing, plus helpers that attach uploaded files, find or insert a theme, pick
// broadcasts with and without a vote, add a shipped order, and encode a test picture.
class CommunityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        open();
        // Registers `me`, then `other`, as user 0, and keeps each session by id.
        for (qint64* user : {&me, &other}) {
            const QJsonObject account =
                shop->answer("user.register", testsupport::demoFields("user.register", {{"isAutoRegister", 1}}, 0))->value("data").toObject();
            *user = account["userId"].toInteger();
            sessions.insert(*user, account["session"].toString());
        }
    }

    // Opens the shop on the test's folder (again: as after a restart).
    void open()
    {
        shop = std::make_unique<demo::Shop>();
        demo::Shop::Options options;
        options.dataFolder = folder.path();
        options.seed = 7;
        options.now = [this] { return now; };
        QString error;
        ASSERT_TRUE(shop->open(options, &error)) << error.toStdString();
        shop->setBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
    }

    // Uploaded files are attached to the fields after demoFields builds them; here the user id
    // must be given, and `data`/`refusal` map -1 to `me`.
    QJsonObject call(const QString& method, const QVariantMap& own, qint64 userId, const QList<demo::FilePart>& files = {})
    {
        demo::Fields fields = testsupport::demoFields(method, own, userId, sessions.value(userId));
        fields.files = files;
        const std::optional<QJsonObject> reply = shop->answer(method, fields);
        EXPECT_TRUE(reply.has_value()) << method.toStdString() << " is not modelled";
        return reply.value_or(QJsonObject());
    }
    // The reply's data as the app's service client hands it on; fails the
    // test when the result is not 0.
    QVariantMap data(const QString& method, const QVariantMap& own = {}, qint64 userId = -1, const QList<demo::FilePart>& files = {})
    {
        const QJsonObject reply = call(method, own, userId == -1 ? me : userId, files);
        EXPECT_EQ(reply["result"].toInt(-1), 0) << method.toStdString() << ": " << QJsonDocument(reply).toJson().toStdString();
        return reply["data"].toObject().toVariantMap();
    }
    QString refusal(const QString& method, const QVariantMap& own, qint64 userId = -1)
    {
        const QJsonObject reply = call(method, own, userId == -1 ? me : userId);
        EXPECT_NE(reply["result"].toInt(0), 0) << method.toStdString() << " succeeded";
        return reply["msg"].toObject()["message"].toString();
    }
    // Takes every entry whatever its key, then sorts newest first; a stable sort keeps entries
    // with equal `created` in the map's string key order, so "10" comes before "2".
    template <typename Record>
    static QList<std::shared_ptr<Record>> records(const QVariantMap& list)
    {
        QList<std::shared_ptr<Record>> out;
        for (auto it = list.begin(); it != list.end(); ++it)
            out.append(std::make_shared<Record>(it.value().toMap()));
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->created > b->created; });
        return out;
    }
    // Every comment of a page, newest first, read a page of 20 at a time.
    QList<std::shared_ptr<CommentReplyData>> allComments(const QString& method, const QVariantMap& of, const QString& listKey)
    {
        QList<std::shared_ptr<CommentReplyData>> out;
        for (int page = 1; page < 50; ++page) {
            QVariantMap own = of;
            own.insert("page", page);
            own.insert("pageSize", 20);
            const QVariantMap list = data(method, own)[listKey].toMap();
            if (list.isEmpty())
                break;
            out += records<CommentReplyData>(list);
        }
        return out;
    }
    qint64 firstTheme()
    {
        // MIN over an empty table is NULL and reads as 0; theme 301 is then inserted, published a
        // day before kStart.
        qint64 id = shop->store().value("SELECT MIN(id) FROM themes").toLongLong();
        if (id == 0) {
            id = 301;
            shop->store().run("INSERT INTO themes (id, kind, owner_id, subject, brief, content, category, tag, season, year, show_type, "
                              "location, published) VALUES (301, 1, 0, '早春通勤穿搭', '一件风衣三种穿法', '', '穿搭', '', '', '', '', '', ?)",
                              {kStart - 86400});
        }
        return id;
    }
    // A broadcast with a vote and one without.
    qint64 broadcastWith(bool vote)
    {
        // Builds "id IN (…)" or "id NOT IN (…)" over the broadcasts that have votes; if none
        // match, the result is 0, which callers assert against.
        return shop->store()
            .value(QStringLiteral("SELECT MIN(id) FROM broadcasts WHERE id %1 IN (SELECT broadcast_id FROM votes)").arg(vote ? "" : "NOT"))
            .toLongLong();
    }
    // An order of the user, shipped a day ago.
    QString shippedOrder(qint64 userId)
    {
        // The id is "T" followed by the user id, for example "T5" for user 5. The order was
        // created three days, paid two days and shipped one day before `now`, and holds the first
        // goods of the first shop, at status 4.
        const QString id = QStringLiteral("T%1").arg(userId);
        shop->store().run("INSERT INTO orders (id, user_id, status, price, postage, benefit, payment_type, address, created, paid, shipped) "
                          "VALUES (?, ?, 4, 19900, 0, 0, 1, '', ?, ?, ?)",
                          {id, userId, now - 3 * 86400, now - 2 * 86400, now - 86400});
        shop->store().run("INSERT INTO order_lines (order_id, position, shop_id, goods_id, sku_id, name, colour, size, price, "
                          "original_price, count) VALUES (?, 0, ?, ?, 0, '', '', '', 19900, 19900, 1)",
                          {id, demo::kFirstShopId, demo::kFirstGoodsId});
        return id;
    }
    static QByteArray jpeg(int width, int height)
    {
        // A plain image of the requested size, encoded as JPEG in memory; the chat case checks
        // that the width it sends, 300, comes back.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }

    // Declared first, so it outlives the shop at destruction.
    QTemporaryDir folder;
    std::unique_ptr<demo::Shop> shop;
    qint64 now = kStart;
    qint64 me = 0, other = 0;
    QHash<qint64, QString> sessions;
};

TEST_F(CommunityTest, EachWriteIsShownByItsReadsAlsoAfterTheStoreOpensAgain)
{
    // Context for the cases: a theme, a post without a vote and one with, the first talent's page,
    // the shop selling the first goods and its name, a shipped order of `me`'s, and the fourth
    // generated outfit to like.
    const qint64 theme = firstTheme();
    const qint64 post = broadcastWith(false), polled = broadcastWith(true);
    ASSERT_NE(post, 0);
    ASSERT_NE(polled, 0);
    const qint64 page = demo::kFirstTalentId;
    const qint64 shopId = shop->store().value("SELECT shop_id FROM goods WHERE id = ?", {demo::kFirstGoodsId}).toLongLong();
    const QString shopName = shop->store().value("SELECT name FROM users WHERE id = ?", {shopId}).toString();
    const QString order = shippedOrder(me);
    const qint64 liked = demo::kFirstSuitId + 3;

    struct Case {
        const char* what;
        std::function<void()> write;
        std::function<void()> shows;
    };
    // A comment is shown on the floor above the page's last, newest first,
    // and counted where the page counts its comments.
    auto commented = [&](const QString& listMethod, const QVariantMap& of, const QString& listKey, const QString& text, int floor) {
        const auto comments = allComments(listMethod, of, listKey);
        ASSERT_FALSE(comments.isEmpty());
        EXPECT_EQ(comments.first()->content(), text);
        EXPECT_EQ(comments.first()->userId, me);
        EXPECT_EQ(comments.first()->floor, floor);
        EXPECT_EQ(comments.first()->floor, comments.size()) << "floors number every comment";
    };
    // Set by the write lambdas and read by the checks, including after the reopen.
    int broadcastFloor = 0, themeFloor = 0, pageFloor = 0;
    // Filled by the vote write; the vote check reads it and relies on that write having run.
    std::optional<std::pair<qint64, int>> chosen; // the option voted for and its count before
    QVariantMap sentPicture;
    const Case cases[] = {
        {"a broadcast comment",
         [&] {
             // The floor the reply reports is kept to be checked against both the list and the
             // broadcast's comment count.
             broadcastFloor = data("broadcast.comment", {{"broadcastId", post}, {"comment", "想要这件"}})["floor"].toInt();
         },
         [&] {
             commented("broadcast.getCommentList", {{"broadcastId", post}}, "commentList", "想要这件", broadcastFloor);
             const BroadcastData detail(data("broadcast.getInfo", {{"broadcastId", post}}));
             EXPECT_EQ(detail.commentCount, broadcastFloor);
         }},
        {"a theme comment",
         [&] { themeFloor = data("media.commentMedia", {{"mediaId", theme}, {"comment", "第三套好看"}, {"replyToUserId", 0}})["floor"].toInt(); },
         [&] {
             // The new floor must equal the comment count the demo helper reports for the theme.
             commented("media.getCommentList", {{"mediaId", theme}}, "commentList", "第三套好看", themeFloor);
             EXPECT_EQ(demo::themeCommentCount(*shop, theme), themeFloor);
         }},
        {"a comment on a person's page",
         [&] { pageFloor = data("user.comment", {{"viewUserId", page}, {"comment", "求同款"}})["floor"].toInt(); },
         [&] { commented("user.getCommentList", {{"viewUserId", page}}, "list", "求同款", pageFloor); }},
        {"a vote",
         [&] {
             // Before voting, voteResult 0 means `me` has not voted; the last option and its count
             // are recorded, then the reply to vote.send must show that option as chosen.
             const BroadcastData before(data("broadcast.getInfo", {{"broadcastId", polled}}));
             for (const auto& item : before.contentArray)
                 if (item->type == BroadcastContentData::Vote) {
                     const auto vote = std::get<std::shared_ptr<BroadcastVoteData>>(item->contentData);
                     EXPECT_EQ(vote->voteResult, 0);
                     chosen = std::make_pair(vote->optionArray.last()->optionId, vote->optionArray.last()->voteCount);
                     const BroadcastVoteData after(data("vote.send", {{"voteId", vote->voteId}, {"optionId", chosen->first}}));
                     EXPECT_EQ(after.voteResult, chosen->first);
                 }
             ASSERT_TRUE(chosen.has_value()) << "the broadcast shows its vote";
         },
         [&] {
             const BroadcastData detail(data("broadcast.getInfo", {{"broadcastId", polled}}));
             int shown = 0;
             for (const auto& item : detail.contentArray)
                 if (item->type == BroadcastContentData::Vote) {
                     const auto vote = std::get<std::shared_ptr<BroadcastVoteData>>(item->contentData);
                     EXPECT_EQ(vote->voteResult, chosen->first);
                     // The chosen option's count must be exactly one more than before, both now
                     // and after the reopen.
                     EXPECT_EQ(vote->optionArray.last()->voteCount, chosen->second + 1);
                     ++shown;
                 }
             EXPECT_EQ(shown, 1);
         }},
        {"a theme collected", [&] { EXPECT_EQ(data("media.collect", {{"mediaId", theme}})["collectCount"].toInt(), 1); },
         [&] {
             // `me`'s collections must hold exactly this one theme; the write expects a
             // collectCount of 1, which means nobody had collected it before.
             const QVariantMap list = data("media.getCollectList", {{"page", 1}, {"pageSize", 20}})["list"].toMap();
             ASSERT_EQ(list.size(), 1);
             EXPECT_EQ(list["0"].toMap()["mediaId"].toLongLong(), theme);
             EXPECT_TRUE(demo::themeCollected(*shop, me, theme));
             EXPECT_FALSE(demo::themeCollected(*shop, other, theme));
         }},
        {"a recommended outfit liked", [&] { data("recommend.collect", {{"suitId", liked}, {"viewUserId", 0}}); },
         [&] {
             // `me`'s liked outfits must be this single outfit.
             const QVariantMap list = data("suit.getCollectSuitList", {{"viewUserId", 0}, {"page", 1}, {"pageSize", 100}})["suitList"].toMap();
             ASSERT_EQ(list.size(), 1);
             EXPECT_EQ(list.first().toMap()["suitId"].toLongLong(), liked);
         }},
        {"a chat message from a goods item, with a picture",
         [&] {
             // The first message is about a goods item and carries a 300×400 picture as the file
             // part "image".
             const qint64 id = data("chat.send",
                                    {{"viewUserId", shopId}, {"comment", "这件还有货吗？"}, {"goodsId", demo::kFirstGoodsId}, {"orderId", "0"},
                                     {"suitId", 0}, {"suitUserId", 0}},
                                    -1, {demo::FilePart{"image", "image", "image/jpeg", jpeg(300, 400)}})["commentId"]
                                   .toLongLong();
             EXPECT_GT(id, 0);
             // The second message is about `me`'s shipped order.
             data("chat.send", {{"viewUserId", shopId}, {"comment", "订单到哪了"}, {"goodsId", 0}, {"orderId", order}, {"suitId", 0}, {"suitUserId", 0}});
         },
         [&] {
             // The session list names the shop, with its unread reply.
             const QVariantMap summary = data("chat.summary", {{"page", 1}, {"pageSize", 20}});
             // The first session row must be the shop, with its name.
             const QOVANotifyData session(summary["list"].toMap()["0"].toMap(), QOVANotifyData::SessionRow);
             EXPECT_EQ(session.userId, shopId);
             EXPECT_EQ(session.userNickname, shopName);
             const QVariantMap list = data("chat.getList", {{"viewUserId", shopId}, {"lastCommentId", 0}, {"count", 20}})["list"].toMap();
             QList<std::shared_ptr<QOVAChatData>> messages;
             for (int i = 0; list.contains(QString::number(i)); ++i)
                 messages.append(std::make_shared<QOVAChatData>(list[QString::number(i)].toMap()));
             // Newest first: index 0 is the shop's reply to the order message, 1 is the order
             // message, 2 is the reply to the first message, and 3 is the first message with its
             // goods and picture.
             ASSERT_EQ(messages.size(), 4) << "two messages and the shop's two replies";
             EXPECT_EQ(messages[0]->userId, shopId) << "newest first: the shop's reply";
             EXPECT_EQ(messages[0]->userNickname, shopName);
             EXPECT_EQ(messages[1]->userId, me);
             ASSERT_TRUE(messages[1]->orderLinkData);
             EXPECT_EQ(messages[1]->orderLinkData->orderId, order);
             ASSERT_TRUE(messages[3]->goodsData);
             EXPECT_EQ(messages[3]->goodsData->goodsId, demo::kFirstGoodsId);
             EXPECT_EQ(messages[3]->content(), "这件还有货吗？");
             EXPECT_EQ(messages[3]->picWidth(), 300);
             // The picture URL's path must be something the shop serves through upload().
             ASSERT_TRUE(shop->upload(QUrl(messages[3]->suitPicUrl).path()).has_value()) << "the picture is served";
             // Reading the chat read the shop's replies.
             EXPECT_EQ(data("chat.summary", {{"page", 1}, {"pageSize", 20}})["unreadCount"].toInt(), 0);
         }},
        {"a feedback message", [&] { data("feedback.send", {{"content", "希望多一些大码"}}); },
         [&] {
             QList<std::shared_ptr<QOVAFeedBackData>> messages;
             // The feedback list is the reply's data itself, keyed "0", "1", …, with the newest
             // first.
             const QVariantMap list = data("feedback.getList", {{"page", 1}, {"pageSize", 10}});
             for (int i = 0; list.contains(QString::number(i)); ++i)
                 messages.append(std::make_shared<QOVAFeedBackData>(list[QString::number(i)].toMap()));
             // Index 1 is `me`'s message (admin id 0); index 0 is the answer, which has an admin
             // id.
             ASSERT_EQ(messages.size(), 2) << "the message and customer service's answer";
             EXPECT_EQ(messages[1]->userId, me);
             EXPECT_EQ(messages[1]->adminUserId, 0);
             EXPECT_EQ(messages[1]->content(), "希望多一些大码");
             EXPECT_EQ(messages[1]->userAvatar, shop->avatar(me)) << "one's own picture";
             EXPECT_NE(messages[0]->adminUserId, 0);
             EXPECT_FALSE(data("notify.getUnreadCount")["hasNewFeedbackReply"].toBool()) << "the answer was read";
         }},
        {"notice settings",
         [&] {
             // Quiet hours from 22:00 to 08:00, given as seconds of the day (79200 and 28800),
             // with comment notices turned off.
             data("notify.setAntiDisturb", {{"isReceiveOfficial", 1}, {"isReceiveNewFans", 1}, {"isReceiveComment", 0}, {"isReceiveChatSend", 1},
                                            {"isAntiDisturb", 1}, {"startTime", 22 * 3600}, {"endTime", 8 * 3600}});
         },
         [&] {
             const QVariantMap settings = data("notify.getAntiDisturb");
             EXPECT_EQ(settings["isReceiveComment"].toInt(), 0);
             EXPECT_EQ(settings["isReceiveOfficial"].toInt(), 1);
             EXPECT_EQ(settings["isAntiDisturb"].toInt(), 1);
             EXPECT_EQ(settings["startTime"].toInt(), 22 * 3600);
             EXPECT_EQ(settings["endTime"].toInt(), 8 * 3600);
         }},
        {"every notice read",
         [&] {
             // There must be unread notices before the reset, so the zero afterwards is the
             // reset's doing.
             EXPECT_GT(data("notify.getUnreadCount")["count"].toInt(), 0);
             data("user.resetNotify");
         },
         [&] {
             EXPECT_EQ(data("notify.getUnreadCount")["count"].toInt(), 0);
             EXPECT_TRUE(data("user.getUnreadNotify")["unread"].toMap().isEmpty());
             // Every notice on the first page of 50 must be marked read.
             for (const QVariant& notice : data("notify.getList", {{"page", 1}, {"pageSize", 50}}))
                 EXPECT_TRUE(notice.toMap()["isRead"].toBool());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        c.shows();
    }
    // The other user sees none of it but the comments.
    EXPECT_TRUE(data("media.getCollectList", {{"page", 1}, {"pageSize", 20}}, other)["list"].toMap().isEmpty());
    EXPECT_EQ(data("chat.summary", {{"page", 1}, {"pageSize", 20}}, other)["list"].toMap().size(), 1) << "only the assistant's greeting";
    EXPECT_GT(data("notify.getUnreadCount", {}, other)["count"].toInt(), 0);

    // The reopen happens an hour later, so the checks that follow run at a later clock than the
    // writes.
    now += 3600;
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", after the store opened again");
        c.shows();
    }
}

// The assistant's welcome to an account is dated when the account was made,
// however much later its messages are first opened: never before it.
TEST_F(CommunityTest, TheAssistantsWelcomeIsDatedWhenTheAccountWasMade)
{
    // Reads the welcome ten minutes after the start, and then again five days later for the other
    // user and for `me` once more; its time must stay at account creation.
    const qint64 made = now; // both accounts were made at the start
    const auto welcomeTime = [&](qint64 user) {
        const QVariantMap list =
            data("chat.getList", {{"viewUserId", demo::kAssistantId}, {"lastCommentId", 0}, {"count", 20}}, user)["list"].toMap();
        // Fails unless the assistant's chat holds only the welcome; the time is taken from entry
        // "0".
        EXPECT_EQ(list.size(), 1) << "the welcome alone";
        return QOVAChatData(list.value("0").toMap()).created;
    };
    now += 10 * 60;
    EXPECT_EQ(welcomeTime(me), made) << "ten minutes later";
    now += 5 * 86400;
    EXPECT_EQ(welcomeTime(other), made) << "five days later";
    EXPECT_EQ(welcomeTime(me), made) << "and again";
}

// The shop's notices to an account, first read soon after it was made or
// days later, are none of them dated before the account was made.
TEST_F(CommunityTest, NoNoticeToAnAccountPredatesTheAccount)
{
    // `now` is set from `made` for each read, not added to: `me` reads at kStart + 600, `other` at
    // kStart + 432000.
    const qint64 made = now; // both accounts were made at the start
    const struct {
        const char* when;
        qint64 later;
        qint64 user;
    } reads[] = {{"ten minutes later", 10 * 60, me}, {"five days later", 5 * 86400, other}};
    for (const auto& read : reads) {
        SCOPED_TRACE(read.when);
        now = made + read.later;
        const QVariantMap notices = data("notify.getList", {{"page", 1}, {"pageSize", 50}}, read.user);
        // At least four notices, each dated between the account's creation and the read.
        EXPECT_GE(notices.size(), 4) << "the shop's own notices";
        for (const QVariant& value : notices) {
            const QOVANotifyData notice(value.toMap());
            SCOPED_TRACE(notice.content.toStdString());
            EXPECT_GE(notice.created, made);
            EXPECT_LE(notice.created, now);
        }
    }
}

TEST_F(CommunityTest, EachCommentWriteAnswersItsFloorAndTheTimeTheShopKeptIt)
{
    const qint64 theme = firstTheme(), post = broadcastWith(false);
    const struct {
        const char* method;
        QVariantMap own;
    } writes[] = {
        {"broadcast.comment", {{"broadcastId", post}, {"comment", "想要这件"}}},
        {"media.commentMedia", {{"mediaId", theme}, {"comment", "第三套好看"}}},
        {"user.comment", {{"viewUserId", demo::kFirstTalentId}, {"comment", "求同款"}}},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.method);
        now += 60;
        const QVariantMap made = data(write.method, write.own);
        EXPECT_GT(made["commentId"].toLongLong(), 0);
        EXPECT_GT(made["floor"].toInt(), 0);
        EXPECT_EQ(made["created"].toLongLong(), now);
    }
}

TEST_F(CommunityTest, ANoticeIsReadAloneAndNoticesNameOnlyWhatExists)
{
    // A shipped order and a follow from `other` make sure the list includes an order notice and a
    // new-fan notice.
    const QString order = shippedOrder(me);
    // One of the user's orders shipped, and a new fan.
    data("social.follow", {{"targetUserId", me}}, other);
    // The reply's data is the notice map itself, keyed by notice id; that key is copied into each
    // record's noticeId.
    const QVariantMap notices = data("notify.getList", {{"page", 1}, {"pageSize", 50}});
    QList<std::shared_ptr<QOVANotifyData>> list;
    for (auto it = notices.begin(); it != notices.end(); ++it) {
        list.append(std::make_shared<QOVANotifyData>(it.value().toMap()));
        list.last()->noticeId = it.key().toLongLong();
    }
    bool orderNamed = false, fanNamed = false;
    for (const auto& notice : list) {
        SCOPED_TRACE(notice->content.toStdString());
        EXPECT_FALSE(notice->isRead);
        EXPECT_EQ(shop->store().value("SELECT COUNT(*) FROM users WHERE id = ?", {notice->userId}).toInt(), 1) << "the sender exists";
        // A notice's link and acme1 are both checked: an order link must name one of `me`'s
        // orders, and any other non-empty link must be one of the shop's four small pages under
        // its base address.
        for (const QString& link : {notice->link, notice->acme1}) {
            if (link.startsWith("qova://orderview")) {
                const QString id = link.section("orderId=", 1);
                EXPECT_EQ(shop->store().value("SELECT user_id FROM orders WHERE id = ?", {id}).toLongLong(), me) << "one's own order";
                orderNamed = orderNamed || id == order;
            } else if (!link.isEmpty()) {
                // The shop's own small pages.
                const QString path = QUrl(link).path();
                EXPECT_TRUE(link.startsWith(shop->baseUrl())) << link.toStdString();
                EXPECT_TRUE(path == "/web/help" || path.startsWith("/web/sale/") || path == "/help/coupon.html" || path == "/web/coupon/exchange")
                    << path.toStdString();
            }
        }
        fanNamed = fanNamed || notice->userId == other;
    }
    EXPECT_TRUE(orderNamed);
    EXPECT_TRUE(fanNamed);

    const int unread = data("notify.getUnreadCount")["count"].toInt();
    // Every listed notice was unread, so the unread count must equal the list's length.
    EXPECT_EQ(unread, list.size()) << "the count agrees with the list";
    // list.first() is the notice with the smallest key in string order; reading it must lower the
    // count by exactly one and remove it from the unread list.
    data("notify.read", {{"noticeId", list.first()->noticeId}});
    EXPECT_EQ(data("notify.getUnreadCount")["count"].toInt(), unread - 1);
    EXPECT_FALSE(data("user.getUnreadNotify")["unread"].toMap().contains(QString::number(list.first()->noticeId)));
    // Another user's notice is not one's own to read.
    refusal("notify.read", {{"noticeId", list.last()->noticeId}}, other);
    // `other`'s attempt is refused, and `me`'s count is unchanged.
    EXPECT_EQ(data("notify.getUnreadCount")["count"].toInt(), unread - 1);
}

TEST_F(CommunityTest, BroadcastCardsOpenTheirOwnPostsAndCountTheirComments)
{
    // Category 0 lists every category; for 1 and 4, each row's stored category is also checked.
    for (const qint64 category : {0, 1, 4}) {
        SCOPED_TRACE(category);
        const QVariantMap list = data("broadcast.getList", {{"categoryId", category}, {"viewUserId", 0}, {"page", 1}, {"pageSize", 20}})["list"].toMap();
        ASSERT_FALSE(list.isEmpty());
        for (int i = 0; list.contains(QString::number(i)); ++i) {
            const QOVABroadcastData row(list[QString::number(i)].toMap());
            if (category != 0)
                EXPECT_EQ(shop->store().value("SELECT category FROM broadcasts WHERE id = ?", {row.broadcastID}).toLongLong(), category);
            const BroadcastData detail(data("broadcast.getInfo", {{"broadcastId", row.broadcastID}}));
            EXPECT_EQ(detail.shopKeeper->userId, row.userID) << "the card opens its shop's post";
            EXPECT_EQ(detail.title, row.title);
            EXPECT_EQ(detail.commentCount, row.commentCount);
            // Only the first three rows have their comments counted in full.
            if (i < 3) // reading every comment of every post is slow under the sanitizers
                EXPECT_EQ(allComments("broadcast.getCommentList", {{"broadcastId", row.broadcastID}}, "commentList").size(), row.commentCount);
        }
    }
    // A shop's own list holds only its posts.
    const qint64 shopId = shop->store().value("SELECT shop_id FROM broadcasts GROUP BY shop_id ORDER BY COUNT(*) DESC LIMIT 1").toLongLong();
    // The shop with the most broadcasts; its own list, read without a category, must hold only its
    // posts.
    const QVariantMap own = data("broadcast.getList", {{"viewUserId", shopId}, {"page", 1}, {"pageSize", 20}})["list"].toMap();
    ASSERT_FALSE(own.isEmpty());
    for (const QVariant& row : own)
        EXPECT_EQ(QOVABroadcastData(row.toMap()).userID, shopId);
}

// Two messages sent in the same second: each gets its own answer, right
// after it, and each answer is told to the sender's device by a chat push
// (unless the sender turned chat pushes off), which opens the chat.
TEST_F(CommunityTest, EveryChatMessageGetsItsOwnAnswerToldBySendersChatPush)
{
    const qint64 shopId = demo::kFirstShopId;
    // Clears any pushes already waiting, so the count below covers only these sends.
    shop->takePushes();
    const QVariantMap message{{"viewUserId", shopId}, {"goodsId", 0}, {"orderId", "0"}, {"suitId", 0}, {"suitUserId", 0}};
    QList<qint64> sent;
    // The clock is not moved between the two sends, so both fall in the same second.
    for (const char* text : {"你好", "在吗"}) {
        QVariantMap own = message;
        own.insert("comment", QString::fromUtf8(text));
        sent << data("chat.send", own)["commentId"].toLongLong();
    }
    const QVariantMap list = data("chat.getList", {{"viewUserId", shopId}, {"lastCommentId", 0}, {"count", 20}})["list"].toMap();
    QList<std::pair<qint64, qint64>> chat; // id, writer; newest first
    for (int i = 0; list.contains(QString::number(i)); ++i) {
        const QOVAChatData row(list[QString::number(i)].toMap());
        chat.append({row.commentId, row.userId});
    }
    ASSERT_EQ(chat.size(), 4);
    // Newest first: index 3 is the first message and 2 is its answer, whose id is larger; index 1
    // is the second message and 0 is its answer.
    EXPECT_EQ(chat[3], std::make_pair(sent[0], me));
    EXPECT_EQ(chat[2].second, shopId);
    EXPECT_GT(chat[2].first, sent[0]);
    EXPECT_EQ(chat[1], std::make_pair(sent[1], me));
    EXPECT_EQ(chat[0].second, shopId);

    const QList<demo::Shop::Push> pushes = shop->takePushes();
    // One push per answer, both to `me`.
    ASSERT_EQ(pushes.size(), 2);
    for (const demo::Shop::Push& push : pushes) {
        EXPECT_EQ(push.userId, me) << "the sender's devices only";
        const QJsonObject payload = QJsonDocument::fromJson(push.payload).object();
        // A non-zero pt marks a chat push; acme1 opens the dialog with the shop, and the alert
        // starts with the shop's name.
        EXPECT_NE(payload["pt"].toInt(), 0) << "a chat push";
        EXPECT_EQ(payload["acme1"].toString(), QStringLiteral("qova://dialog?viewUserId=%1").arg(shopId));
        EXPECT_TRUE(payload["aps"].toObject()["alert"].toString().startsWith(shop->store().value("SELECT name FROM users WHERE id = ?", {shopId}).toString()));
    }

    // Turning chat pushes off: the next send gives no push, but the chat still grows from four to
    // six messages.
    data("notify.setAntiDisturb", {{"isReceiveOfficial", 1}, {"isReceiveNewFans", 1}, {"isReceiveComment", 1}, {"isReceiveChatSend", 0},
                                   {"isAntiDisturb", 0}, {"startTime", 0}, {"endTime", 0}});
    QVariantMap own = message;
    own.insert("comment", QStringLiteral("还在吗"));
    data("chat.send", own);
    EXPECT_TRUE(shop->takePushes().isEmpty()) << "chat pushes turned off";
    EXPECT_EQ(data("chat.getList", {{"viewUserId", shopId}, {"lastCommentId", 0}, {"count", 20}})["list"].toMap().size(), 6)
        << "the answer is still given";
}

TEST_F(CommunityTest, WritesThatCannotStandAreRefusedAndKeepNothing)
{
    const qint64 theme = firstTheme();
    const qint64 post = broadcastWith(false), polled = broadcastWith(true);
    const qint64 voteId = shop->store().value("SELECT id FROM votes WHERE broadcast_id = ?", {polled}).toLongLong();
    const QString othersOrder = shippedOrder(other);
    struct Case {
        const char* what;
        const char* method;
        QVariantMap own;
    };
    // Each case is one write the shop must refuse with a message; 90000 seconds is past the 86400
    // of a day.
    const Case cases[] = {
        {"an empty comment", "broadcast.comment", {{"broadcastId", post}, {"comment", "  "}}},
        {"a comment on no post", "broadcast.comment", {{"broadcastId", 9001}, {"comment", "在吗"}}},
        {"a comment on no theme", "media.commentMedia", {{"mediaId", 999999}, {"comment", "好看"}}},
        {"a comment on nobody's page", "user.comment", {{"viewUserId", 999999999}, {"comment", "你好"}}},
        {"a vote for no option", "vote.send", {{"voteId", voteId}, {"optionId", 99}}},
        {"a chat with nobody", "chat.send", {{"viewUserId", 999999999}, {"comment", "在吗"}, {"orderId", "0"}}},
        {"a chat about another's order", "chat.send", {{"viewUserId", demo::kFirstShopId}, {"comment", "在吗"}, {"orderId", othersOrder}}},
        {"a chat about no goods", "chat.send", {{"viewUserId", demo::kFirstShopId}, {"comment", "在吗"}, {"goodsId", 1}, {"orderId", "0"}}},
        {"an empty chat message", "chat.send", {{"viewUserId", demo::kFirstShopId}, {"orderId", "0"}}},
        {"empty feedback", "feedback.send", {{"content", ""}}},
        {"quiet hours past the day", "notify.setAntiDisturb",
         {{"isReceiveOfficial", 1}, {"isReceiveNewFans", 1}, {"isReceiveComment", 1}, {"isReceiveChatSend", 1}, {"isAntiDisturb", 1},
          {"startTime", 90000}, {"endTime", 0}}},
        {"a collection of no theme", "media.collect", {{"mediaId", 999999}}},
    };
    auto kept = [&] {
        // Sums the rows any of these writes could leave: comments, ballots, `me`'s own chat
        // messages (from_peer 0), feedback, notice settings and collected media. It must be the
        // same after every refusal.
        return shop->store()
            .value("SELECT (SELECT COUNT(*) FROM comments) + (SELECT COUNT(*) FROM ballots) + (SELECT COUNT(*) FROM chat_messages WHERE "
                   "from_peer = 0) + (SELECT COUNT(*) FROM feedback) + (SELECT COUNT(*) FROM notice_settings) + "
                   "(SELECT COUNT(*) FROM likes WHERE kind = 'media')")
            .toLongLong();
    };
    allComments("media.getCommentList", {{"mediaId", theme}}, "commentList"); // its first comments made
    // Taken after the comment list has been read, so rows made by that read are not counted
    // against a refused write.
    const qint64 before = kept();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(refusal(c.method, c.own).isEmpty());
    }
    EXPECT_EQ(kept(), before);
    // A user votes once.
    data("vote.send", {{"voteId", voteId}, {"optionId", 1}});
    // A second vote by the same user, even for another option, is refused, and the stored ballot
    // stays at option 1.
    refusal("vote.send", {{"voteId", voteId}, {"optionId", 2}});
    EXPECT_EQ(shop->store().value("SELECT option_id FROM ballots WHERE vote_id = ? AND user_id = ?", {voteId, me}).toInt(), 1);
}

TEST_F(CommunityTest, AThemesCommentCountAgreesWithItsListBeforeAndAfterItIsRead)
{
    const qint64 theme = firstTheme();
    // The count is taken before and after reading the list, and the full list must match it, so
    // reading comments neither adds to nor changes the count.
    const int counted = demo::themeCommentCount(*shop, theme);
    EXPECT_GT(counted, 0);
    EXPECT_EQ(allComments("media.getCommentList", {{"mediaId", theme}}, "commentList").size(), counted);
    EXPECT_EQ(demo::themeCommentCount(*shop, theme), counted);
}

} // namespace
