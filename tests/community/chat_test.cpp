// The chat: merging pages, the screen's loading, sending and unread dot, and
// the input panel's emoticons, questions and height and weight form.

#include "tests/community/community_support.h"

#include "community/chat/ChatCell.h"
#include "community/chat/ChatViewController.h"
#include "community/chat/QOVAChatInputView.h"

#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAOrderData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/views/label.h"
#include "platform/views/scroll_view.h"
#include "platform/views/text_field.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/QOVARichTextLabel.h"


using namespace communitytest;

namespace {

QList<std::shared_ptr<QOVAChatData>> records(const QList<qint64>& ids)
{
    QList<std::shared_ptr<QOVAChatData>> out;
    for (qint64 id : ids) {
        auto r = std::make_shared<QOVAChatData>();
        r->commentId = id;
        out << r;
    }
    return out;
}

QList<qint64> ids(const QList<base::ObjectPtr>& list)
{
    QList<qint64> out;
    for (const auto& item : list)
        out << std::dynamic_pointer_cast<QOVAChatData>(item)->commentId;
    return out;
}

QList<base::ObjectPtr> held(const QList<qint64>& list)
{
    QList<base::ObjectPtr> out;
    for (const auto& r : records(list))
        out << r;
    return out;
}

TEST(ChatMerge, OlderPagesDropOnlyTheirLeadingRepeats)
{
    const struct {
        QList<qint64> list, page, after;
        const char* name;
    } cases[] = {
        {{30, 29, 28}, {27, 26}, {30, 29, 28, 27, 26}, "plain older page"},
        {{30, 29, 28}, {29, 28, 27, 26}, {30, 29, 28, 27, 26}, "messages sent meanwhile shift the page"},
        {{30, 29, 28}, {29, 27, 28, 26}, {30, 29, 28, 27, 28, 26}, "a repeat after a new record stays"},
        {{}, {27, 26}, {27, 26}, "into an empty list"},
        {{30}, {}, {30}, "an empty page"},
        {{30, 29}, {30, 29}, {30, 29}, "nothing new"},
    };
    for (const auto& c : cases) {
        auto list = held(c.list);
        ChatViewController::mergeOlderPage(list, records(c.page));
        EXPECT_EQ(ids(list), c.after) << c.name;
    }
}

TEST(ChatMerge, ANewestPageInsertsWhatIsNotHeldWhereItsIdPlacesIt)
{
    const struct {
        QList<qint64> list, page, after;
        const char* name;
    } cases[] = {
        {{30, 29}, {32, 31, 30, 29}, {32, 31, 30, 29}, "two new"},
        {{30, 29}, {30, 29, 28}, {30, 29}, "nothing newer; older ones are the older pages'"},
        {{30, 29}, {}, {30, 29}, "empty page"},
        // Two messages sent quickly (echoes 30 and 32): each one's answer
        // (31, 33) shows below the next message.
        {{32, 30, 29}, {33, 32, 31, 30, 29}, {33, 32, 31, 30, 29}, "answers between the echoes"},
        {{33, 30}, {33, 31, 30}, {33, 31, 30}, "an echo newer than what arrived"},
        {{40, 38}, {45, 44, 43, 42, 41}, {45, 44, 43, 42, 41, 40, 38}, "more arrived than a page: the gap stays"},
    };
    for (const auto& c : cases) {
        auto list = held(c.list);
        const auto before = list;
        ChatViewController::mergeNewestPage(list, records(c.page));
        EXPECT_EQ(ids(list), c.after) << c.name;
        // A message held stays the very record held (a local echo keeps its picture).
        for (const auto& item : before)
            EXPECT_TRUE(list.contains(item)) << c.name;
    }
}

TEST(ChatMerge, AnEchoGoesWhereItsIdPlacesItAndTakesThePlaceOfTheServicesCopy)
{
    const struct {
        QList<qint64> list;
        qint64 echo;
        QList<qint64> after;
        const char* name;
    } cases[] = {
        {{30, 29}, 31, {31, 30, 29}, "the newest"},
        {{33, 32, 31}, 32, {33, 32, 31}, "a newest page came first with its copy and its answer"},
        {{33, 31}, 32, {33, 32, 31}, "an answer came first"},
        {{}, 5, {5}, "the first message"},
    };
    for (const auto& c : cases) {
        auto list = held(c.list);
        auto echo = records({c.echo}).first();
        ChatViewController::placeMessage(list, echo, true);
        EXPECT_EQ(ids(list), c.after) << c.name;
        EXPECT_TRUE(list.contains(echo)) << c.name;
    }
}

TEST(ChatDecisions, ContextTipAndTitle)
{
    EXPECT_EQ(ChatViewController::contextTip(true, true, true), QStringLiteral("当前正在咨询搭配"));
    EXPECT_EQ(ChatViewController::contextTip(false, true, true), QStringLiteral("当前正在咨询单品"));
    EXPECT_EQ(ChatViewController::contextTip(false, false, true), QStringLiteral("当前正在咨询订单"));
    EXPECT_EQ(ChatViewController::contextTip(false, false, false), QString());

    auto page = records({3, 2, 1});
    page[0]->userId = kMe;
    page[1]->userId = 801;
    page[1]->userNickname = QStringLiteral("店主");
    EXPECT_EQ(ChatViewController::otherPartyNickname(page, kMe), QStringLiteral("店主"));
    page[1]->userId = kMe;
    page[2]->userId = kMe;
    EXPECT_EQ(ChatViewController::otherPartyNickname(page, kMe), QString());
}

class ChatScreenTest : public CommunityTest {
protected:
    std::shared_ptr<ChatViewController> open(const QByteArray& firstPage, const QString& title = QString())
    {
        answer("chat.getCommonQuestions", okReply({{"questions", QVariantMap()}}));
        answer("notify.getUnreadCount", okReply({{"count", 0}, {"messageBoardCount", 0}}));
        answer("chat.getList", firstPage);
        auto screen = std::make_shared<ChatViewController>();
        screen->viewUserId = 801;
        screen->titleString = title;
        show(screen);
        runUntilIdle();
        return screen;
    }
    QString title(const std::shared_ptr<ChatViewController>& screen) { return screen->naviBarView()->titleLabel->text(); }
};

TEST_F(ChatScreenTest, OpensOnTheNewestMessageAtTheBottomTitledWithTheOtherParty)
{
    auto screen = open(chatPage({5, 4, 3, 2, 1}), QStringLiteral("联系店主"));
    EXPECT_EQ(feedstest::param(last("chat.getList"), "lastCommentId"), "0");
    EXPECT_EQ(feedstest::param(last("chat.getList"), "viewUserId"), "801");
    EXPECT_EQ(title(screen), QStringLiteral("店主801"));
    auto table = screen->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 5);
    EXPECT_EQ(screen->messageAtRow(0)->commentId, 1) << "the oldest on top";
    EXPECT_EQ(screen->messageAtRow(4)->commentId, 5);
    EXPECT_LE(table->rectForRowAtIndexPath({0, 4}).maxY(), table->contentOffset().y + table->height());
    EXPECT_EQ(sent("notify.getUnreadCount"), 1) << "the badges learn the messages were read";
}

TEST_F(ChatScreenTest, ANewConversationKeepsItsTitleAndNeverLoadsMore)
{
    auto screen = open(okReply({{"list", QVariantMap()}}));
    EXPECT_EQ(title(screen), QStringLiteral("联系卖家"));
    EXPECT_TRUE(screen->dataSource()->noMoreData);
    const int before = int(transport->requests().size());
    screen->tableView()->setContentOffset({0, -10});
    runUntilIdle();
    EXPECT_EQ(int(transport->requests().size()), before);
}

TEST_F(ChatScreenTest, AnOlderPageKeepsTheMessagesOnScreenStill)
{
    QList<qint64> first;
    for (qint64 id = 40; id > 20; --id)
        first << id;
    auto screen = open(chatPage(first));
    auto table = screen->tableView();
    table->setContentOffset({0, 100});
    runUntilIdle();
    const auto visibleBefore = screen->messageAtRow(table->indexPathForRowAtPoint({10, 150})->row)->commentId;
    // Messages sent meanwhile: the older page starts with two already held.
    reply(chatPage({22, 21, 20, 19, 18}));
    table->setContentOffset({0, 10});
    // A message on screen, a row down, and where the screen shows it.
    const int watchedRow = table->indexPathForRowAtPoint({10, 10 + 200})->row;
    const auto watched = screen->messageAtRow(watchedRow);
    const double watchedAt = table->rectForRowAtIndexPath({0, watchedRow}).origin.y - table->contentOffset().y;
    runUntilIdle();
    EXPECT_EQ(feedstest::param(last("chat.getList"), "lastCommentId"), "21");
    ASSERT_EQ(int(screen->dataSource()->listArray().size()), 23);
    // Three older messages above, the time line of the one that was oldest
    // gone (they are written within 300 s): the view stays still.
    EXPECT_EQ(screen->messageAtRow(watchedRow + 3), watched);
    EXPECT_NEAR(table->rectForRowAtIndexPath({0, watchedRow + 3}).origin.y - table->contentOffset().y, watchedAt, 0.5)
        << "the view stays still";
    EXPECT_EQ(screen->messageAtRow(table->indexPathForRowAtPoint({10, table->contentOffset().y + 50 - 10 + 100})->row)->commentId,
              visibleBefore);
    EXPECT_TRUE(screen->messageAtRow(0)->shouldShowTime);
    EXPECT_FALSE(screen->messageAtRow(3)->shouldShowTime) << "one line for messages within 300 s";
    // An empty page ends the paging.
    reply(okReply({{"list", QVariantMap()}}));
    table->setContentOffset({0, 5});
    runUntilIdle();
    EXPECT_TRUE(screen->dataSource()->noMoreData);
}

TEST_F(ChatScreenTest, SendingEchoesWhatWasSentAndKeepsTheTextOnFailure)
{
    auto screen = open(chatPage({5}));
    auto field = screen->chatInputView()->textView;

    // Empty or blank text without a picture is refused.
    for (const QString& text : {QString(), QStringLiteral("   ")}) {
        field->setText(text);
        screen->sendComment();
        EXPECT_EQ(presenter->tips.last(), QStringLiteral("请输入完整内容"));
    }
    EXPECT_EQ(sent("chat.send"), 0);

    // A refusal keeps the text and adds nothing.
    field->setText(QStringLiteral("有S码吗"));
    reply(feedstest::serviceError(QStringLiteral("发送太频繁")));
    screen->sendComment();
    runUntilIdle();
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("发送太频繁"));
    EXPECT_EQ(field->text(), QStringLiteral("有S码吗"));
    EXPECT_EQ(screen->dataSource()->listArray().size(), 1);

    // Held send: the field is rewritten meanwhile; the echo still shows the
    // text sent, and the field keeps what was written since.
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    screen->sendComment();
    runUntilIdle();
    EXPECT_EQ(transport->heldCount(), 1);
    field->setText(QStringLiteral("另一句"));
    transport->setHolding(false);
    reply(okReply({{"commentId", 77}}));
    transport->release(0);
    loop().setIdleWaitLimit(30);
    runUntilIdle();
    EXPECT_EQ(sent("chat.send"), 2);
    ASSERT_EQ(screen->dataSource()->listArray().size(), 2);
    const auto echo = screen->messageAtRow(1);
    EXPECT_EQ(echo->commentId, 77);
    EXPECT_EQ(echo->content(), QStringLiteral("有S码吗"));
    EXPECT_EQ(echo->userId, kMe);
    EXPECT_EQ(field->text(), QStringLiteral("另一句"));
}

// The time lines of an open chat follow the same rule as a chat opened
// again: above a message written more than 300 s after the last time shown,
// whether it came with the first page, arrived with a chat push or was just
// sent.
TEST_F(ChatScreenTest, TimeLinesWhileOpenAreThoseOfTheChatOpenedAgain)
{
    enum Kind { Arrives, Sent };
    struct Event {
        Kind kind;
        qint64 id;
        int at; // seconds after the chat's first message
    };
    const struct {
        const char* name;
        QList<QPair<qint64, int>> opened; // id, at
        QList<Event> events;
        QList<bool> lines; // the rows', oldest first
    } cases[] = {
        {"questions and answers within a minute", {{1, 0}},
         {{Sent, 2, 20}, {Arrives, 3, 21}, {Sent, 4, 40}, {Arrives, 5, 41}, {Sent, 6, 55}, {Arrives, 7, 56}},
         {true, false, false, false, false, false, false}},
        {"an answer more than 300 s after the last line", {{1, 0}}, {{Arrives, 2, 301}}, {true, true}},
        {"exactly 300 s: no line", {{1, 0}}, {{Sent, 2, 300}}, {true, false}},
        {"counted from the last line shown, not the last message", {{1, 0}, {2, 200}},
         {{Sent, 3, 400}, {Arrives, 4, 500}, {Arrives, 5, 701}, {Sent, 6, 702}}, {true, false, true, false, true, false}},
        {"several arriving at once", {{1, 0}}, {{Arrives, 2, 100}, {Arrives, 3, 500}, {Arrives, 4, 600}}, {true, false, true, false}},
        {"the first message of a new conversation", {}, {{Sent, 1, 0}, {Arrives, 2, 1}}, {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 start = qint64(base::now());
        QVariantList all; // the service's messages, newest first
        auto page = [&] { return okReply({{"list", keyed(all)}}); };
        auto add = [&](qint64 id, qint64 userId, int at) {
            all.prepend(message(id, userId, QStringLiteral("消息%1").arg(id), int(start + at)));
        };
        for (const auto& [id, at] : c.opened)
            add(id, id % 2 ? kMe : 801, at);
        auto screen = open(page());
        QVariantList arriving;
        for (const Event& e : c.events) {
            advance(std::max(0.0, double(start + e.at) - base::now()));
            if (e.kind == Sent) {
                add(e.id, kMe, e.at);
                reply(okReply({{"commentId", e.id}}));
                screen->chatInputView()->textView->setText(QStringLiteral("消息%1").arg(e.id));
                screen->sendComment();
            } else {
                // Each answer comes with a chat push: the newest page again.
                add(e.id, 801, e.at);
                answer("chat.getList", page());
                screen->getChatAPNS();
            }
            settle();
        }
        const int rows = screen->tableView()->numberOfRowsInSection(0);
        QList<bool> lines;
        for (int row = 0; row < rows; ++row)
            lines << screen->messageAtRow(row)->shouldShowTime;
        EXPECT_EQ(lines, c.lines) << "while open";
        // Each row as tall as its message with its line.
        for (int row = 0; row < rows; ++row) {
            const auto shown = screen->messageAtRow(row);
            EXPECT_DOUBLE_EQ(shown->chatCellHeight, ChatCell::heightForChatData(*shown)) << "row " << row;
            EXPECT_DOUBLE_EQ(screen->tableView()->rectForRowAtIndexPath({0, row}).size.height, shown->chatCellHeight) << "row " << row;
        }

        auto again = open(page());
        QList<bool> reopened;
        for (int row = 0; row < again->tableView()->numberOfRowsInSection(0); ++row)
            reopened << again->messageAtRow(row)->shouldShowTime;
        EXPECT_EQ(reopened, c.lines) << "opened again";
    }
}

TEST(ChatDecisions, OnlyTheTextSentLeavesTheField)
{
    const struct {
        QString field, sent, left;
        const char* name;
    } cases[] = {
        {"有S码吗", "有S码吗", "", "nothing typed meanwhile"},
        {"有S码吗还有M码吗", "有S码吗", "还有M码吗", "typed after it"},
        {"有M码吗", "有S码吗", "有M码吗", "the text sent was edited: all of it stays"},
        {"", "有S码吗", "", "the field was emptied"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChatViewController::textLeftAfterSending(c.field, c.sent), c.left) << c.name;
}

TEST_F(ChatScreenTest, TwoQuickSendsBothGoAndTheFieldKeepsTheKeyboard)
{
    auto screen = open(chatPage({5}));
    auto field = screen->chatInputView()->textView;
    ASSERT_TRUE(field->becomeFirstResponder());
    auto type = [&](const QString& words) {
        field->setText(field->text() + words);
        return screen->shouldChangeTextInRange(*field, {int(field->text().size()), 0}, QStringLiteral("\n"));
    };
    auto sentTexts = [&] {
        QStringList out;
        for (const auto& r : transport->requests())
            if (partOrParam(r, "method") == "chat.send")
                out << partOrParam(r, "comment");
        return out;
    };

    // A reply at once: the keyboard stays up for the next line.
    reply(okReply({{"commentId", 6}}));
    EXPECT_FALSE(type(QStringLiteral("hello one")));
    runUntilIdle();
    advance(1);
    EXPECT_TRUE(field->isFirstResponder()) << "the field keeps the keyboard after a send";
    EXPECT_EQ(field->text(), QString());
    reply(okReply({{"commentId", 7}}));
    type(QStringLiteral("hello two"));
    runUntilIdle();
    advance(1);
    EXPECT_EQ(sentTexts(), (QStringList{"hello one", "hello two"}));

    // A slow reply: typed meanwhile and sent with the return key, it goes
    // once the first is through.
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    type(QStringLiteral("三"));
    runUntilIdle();
    type(QStringLiteral("四"));
    runUntilIdle();
    EXPECT_EQ(transport->heldCount(), 1);
    EXPECT_EQ(field->text(), QStringLiteral("三四"));
    reply(okReply({{"commentId", 8}}));
    reply(okReply({{"commentId", 9}}));
    transport->setHolding(false);
    loop().setIdleWaitLimit(30);
    transport->release(0);
    runUntilIdle();
    EXPECT_EQ(sentTexts(), (QStringList{"hello one", "hello two", "三", "四"}));
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(field->isFirstResponder());
    ASSERT_EQ(screen->dataSource()->listArray().size(), 5);
    EXPECT_EQ(screen->messageAtRow(4)->content(), QStringLiteral("四"));
}

TEST_F(ChatScreenTest, MessagesCarryTheGoodsTheChatIsAbout)
{
    answer("chat.getCommonQuestions", okReply({{"questions", QVariantMap()}}));
    answer("notify.getUnreadCount", okReply({{"count", 0}, {"messageBoardCount", 0}}));
    answer("chat.getList", okReply({{"list", QVariantMap()}}));
    auto goods = std::make_shared<QOVAGoodsData>();
    goods->goodsId = 7;
    goods->name = QStringLiteral("羊毛大衣");
    auto screen = std::dynamic_pointer_cast<ChatViewController>(
        screens::directory().community.chatWithGoods(801, QStringLiteral("店主"), goods));
    ASSERT_TRUE(screen);
    show(screen);
    runUntilIdle();
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("当前正在咨询单品"));
    screen->chatInputView()->textView->setText(QStringLiteral("在吗"));
    reply(okReply({{"commentId", 3}}));
    screen->sendComment();
    runUntilIdle();
    const auto request = last("chat.send");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(partOrParam(request, "goodsId"), "7");
    EXPECT_EQ(partOrParam(request, "viewUserId"), "801");
    const auto echo = screen->messageAtRow(0);
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->goodsData, goods);
    EXPECT_TRUE(echo->shouldShowTime) << "the first message shows the time";
    EXPECT_EQ(echo->chatCellHeight, ChatCell::heightForChatData(*echo));
}

TEST_F(ChatScreenTest, TheDetailScreensOpenTheChatAboutTheirRecord)
{
    auto order = std::make_shared<QOVAOrderData>();
    order->orderId = QStringLiteral("A1");
    auto suit = std::make_shared<QOVASuitData>();
    suit->suitId = 401;
    auto& d = screens::directory().community;
    auto aboutOrder = std::dynamic_pointer_cast<ChatViewController>(d.orderChat(801, order, QStringLiteral("店")));
    auto aboutSuit = std::dynamic_pointer_cast<ChatViewController>(d.chatWithSuit(802, QStringLiteral("店二"), suit));
    auto byLink = std::dynamic_pointer_cast<ChatViewController>(d.chat(803));
    ASSERT_TRUE(aboutOrder && aboutSuit && byLink);
    EXPECT_EQ(aboutOrder->orderData, order);
    EXPECT_EQ(aboutOrder->titleString, QStringLiteral("店"));
    EXPECT_EQ(aboutSuit->suitData, suit);
    EXPECT_EQ(aboutSuit->viewUserId, 802);
    EXPECT_TRUE(byLink->titleString.isEmpty());
    EXPECT_TRUE(byLink->hidesBottomBarWhenPushed);
}

TEST_F(ChatScreenTest, TheUnreadDotFollowsTheChatCountAndTheButtonOpensTheSessions)
{
    auto screen = open(chatPage({5}));
    auto dot = screen->noticePoint();
    const struct {
        QVariantMap counts;
        bool hidden;
    } cases[] = {{{{"messageBoardCount", 3}}, false}, {{{"messageBoardCount", 0}}, true}, {{{"messageBoardCount", "2"}}, false}, {{}, true}};
    for (const auto& c : cases) {
        base::NotificationCenter::defaultCenter().post("GET_UNREAD_NOTIFY_COUNT_SUCCESS", c.counts);
        EXPECT_EQ(dot->isHidden(), c.hidden);
        EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->shouldRefreshSessionList, !c.hidden);
    }
    int asked = -1;
    community::seams().noticeList.fill([&](int type) {
        asked = type;
        return fakeScreen("centre");
    });
    base::NotificationCenter::defaultCenter().post("GET_UNREAD_NOTIFY_COUNT_SUCCESS", QVariantMap{{"messageBoardCount", 1}});
    ui::Button button;
    screen->naviBarRightPressed(button);
    advance(1);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(dot->isHidden());
    EXPECT_EQ(nav->topViewController()->title(), QStringLiteral("centre"));
}

TEST_F(ChatScreenTest, TheReturnKeySendsInsteadOfBreakingTheLine)
{
    auto screen = open(chatPage({5}));
    auto field = screen->chatInputView()->textView;
    field->setText(QStringLiteral("好的"));
    reply(okReply({{"commentId", 9}}));
    EXPECT_FALSE(screen->shouldChangeTextInRange(*field, {2, 0}, QStringLiteral("\n")));
    EXPECT_TRUE(screen->shouldChangeTextInRange(*field, {2, 0}, QStringLiteral("呀")));
    runUntilIdle();
    EXPECT_EQ(sent("chat.send"), 1);
}

class ChatInputTest : public CommunityTest {
protected:
    void TearDown() override
    {
        QOVARichTextLabel::useEmotions(savedEmotions);
        CommunityTest::TearDown();
    }
    std::shared_ptr<const QVariantMap> savedEmotions = QOVARichTextLabel::getEmotions();
};

TEST_F(ChatInputTest, ShowsTheFirst35EmoticonsBySortAndAppendsTheirNames)
{
    QVariantMap table;
    for (int i = 0; i < 40; ++i)
        table.insert(QString("e%1").arg(i), QVariantMap{{"pic", QString("e%1.png").arg(i)}, {"sort", 40 - i}});
    QOVARichTextLabel::useEmotions(std::make_shared<const QVariantMap>(table));
    auto panel = QOVAChatInputView::create({{0, 0}, {375, 257}});
    EXPECT_EQ(panel->emotionContainView->subviews().size(), 35u);
    EXPECT_FALSE(panel->emotionContainView->viewWithTag(1035));
    panel->emoticonTap(1000);
    panel->emoticonTap(1000);
    EXPECT_EQ(panel->textView->text(), QStringLiteral("[e39][e39]"));
    panel->emoticonTap(1040);
    panel->emoticonTap(999);
    EXPECT_EQ(panel->textView->text(), QStringLiteral("[e39][e39]"));
}

TEST_F(ChatInputTest, CommonQuestionsMakeTwoColumnsAndInsertTheirText)
{
    QVariantList questions;
    for (int i = 0; i < 3; ++i) {
        auto q = std::make_shared<CommonQuestion>();
        q->questionId = 11 + i;
        q->questionDescription = QStringLiteral("问题%1").arg(i);
        questions << QVariant::fromValue(base::ObjectPtr(q));
    }
    auto panel = QOVAChatInputView::create({{0, 0}, {375, 257}});
    EXPECT_EQ(panel->questionsView.lock()->contentSize().height, 107) << "the card alone";
    QOVAGlobalInstance::sharedInstance()->chatCommonQuestions = questions;
    panel->reLayoutCommonQuestionsView();
    auto list = panel->questionsView.lock();
    EXPECT_EQ(list->contentSize().height, 182);
    ASSERT_TRUE(list->viewWithTag(3));
    EXPECT_EQ(list->viewWithTag(2)->top(), 107);
    EXPECT_EQ(list->viewWithTag(1)->top(), 32);
    EXPECT_GT(list->viewWithTag(1)->left(), list->viewWithTag(0)->left());

    panel->questionPressed(2);
    EXPECT_EQ(panel->textView->text(), QStringLiteral("问题1"));
    panel->questionPressed(1);
    EXPECT_EQ(panel->textView->text(), QStringLiteral("问题1 问题0"));
    runUntilIdle();
    EXPECT_EQ(sent("statistics.click"), 2);
    EXPECT_EQ(lastParam("type"), "117");
    EXPECT_EQ(lastParam("subType"), "11");
    EXPECT_EQ(sent("chat.send"), 0) << "the panel never sends";
}

TEST_F(ChatInputTest, TheHeightAndWeightCardAsksForTheFiguresFirst)
{
    auto panel = QOVAChatInputView::create({{0, 0}, {375, 257}});
    window->addSubview(panel);
    panel->questionPressed(0);
    ASSERT_TRUE(panel->heightWeightPopView.lock()) << "no figures: the form";
    presenter->tips.clear();
    EXPECT_EQ(panel->textView->text(), QString());

    // The height is refused: "设置失败", no weight sent.
    reply(feedstest::serviceError("x"));
    panel->HeightWeightPopViewConfirm({{"height", "165"}, {"weight", "50"}});
    advance(1);
    runUntilIdle();
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("设置失败"));
    EXPECT_EQ(sent("user.modifyInfo"), 1);
    // Both accepted: the card shows them and tells how to change them.
    reply(okReply({}));
    reply(okReply({}));
    panel->HeightWeightPopViewConfirm({{"height", "165"}, {"weight", "50"}});
    advance(1);
    runUntilIdle();
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("设置成功, 编辑可以修改身高体重"));
    EXPECT_EQ(panel->qWeightHeightLabel.lock()->text(), QStringLiteral("我能穿吗？\n身高 165cm\n体重 50KG"));
    panel->questionPressed(0);
    EXPECT_EQ(panel->textView->text(), QStringLiteral("我能穿吗？\n身高 165cm\n体重 50KG"));
}

TEST_F(ChatInputTest, TheFieldGrowsUpToItsCap)
{
    EXPECT_EQ(QOVAChatInputView::maxHeight(), 144);
    device::Info info = device::info();
    info.idiom = device::Idiom::Pad;
    device::setInfo(info);
    EXPECT_EQ(QOVAChatInputView::maxHeight(), 324);
    info.idiom = device::Idiom::Phone;
    device::setInfo(info);
}

} // namespace
