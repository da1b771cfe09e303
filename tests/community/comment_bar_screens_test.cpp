// Every screen that opens the shared comment bar, under one table: a
// comment written while an earlier one is on its way, a comment the service
// refused, and a screen closed before its comment's reply. Whatever the
// case, what the user wrote is never lost: it is sent, or it is back in the
// bar, a reply still to whom it was written.

#include "tests/community/community_support.h"

#include "community/broadcasts/BroadcastDetailViewController.h"
#include "community/comments/CommentListViewController.h"
#include "content/themes/FashionContentViewController.h"
#include "outfits/detail/OutfitDetailInstall.h"
#include "outfits/detail/SuitDetailView.h"
#include "outfits/detail/SuitDetailViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/views/button.h"
#include "ui/QOVATextInputView.h"

#include <deque>

using namespace communitytest;

namespace {

QVariantMap commentRow(int i)
{
    return {{"commentId", 5000 + i}, {"userId", 9200 + i}, {"username", QStringLiteral("用户%1").arg(i)},
            {"content", QStringLiteral("评论%1").arg(i)}, {"created", 1773500000 - i}, {"floor", 20 - i}};
}

QByteArray commentList(int count)
{
    QVariantMap list;
    for (int i = 0; i < count; ++i)
        list.insert(QString::number(5000 + i), commentRow(i));
    return okReply({{"commentList", list}});
}

QByteArray sentReply(int floor)
{
    return okReply({{"commentId", 7000 + floor}, {"floor", floor}});
}

class CommentBarScreensTest : public CommunityTest {
public:
    // One screen with the shared bar, as the table drives it.
    struct Screen {
        const char* name;
        QString sendMethod, textKey, targetKey;
        std::function<std::shared_ptr<ui::ViewController>(CommentBarScreensTest&)> open; // comments shown
        std::function<void(ui::ViewController&)> writeComment;                          // the comment strip's tap
        std::function<void(ui::ViewController&, int row)> writeReply;                   // a row's reply button
        std::function<std::shared_ptr<QOVATextInputView>(ui::ViewController&)> bar;
        std::function<QList<std::shared_ptr<QOVACommentData>>(ui::ViewController&)> shown;
        // Reads, without holding the screen, the count of comments it was opened for.
        std::function<std::function<int()>(ui::ViewController&)> count;
    };
    static QList<Screen> screens();

protected:
    void SetUp() override
    {
        CommunityTest::SetUp();
        installOutfitDetail();
        registerAccount(true);
        transport->setResponder([this](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
            auto found = scripts_.find(partOrParam(request, QStringLiteral("method")));
            if (found == scripts_.end() || found->empty())
                return std::nullopt;
            const QByteArray body = found->front();
            if (found->size() > 1)
                found->pop_front();
            return net::ScriptedTransport::Reply::withBody(body);
        });
    }
    void TearDown() override
    {
        registerAccount(false);
        CommunityTest::TearDown();
    }
    // Every request of a method gets the next of the replies; the last repeats.
    void script(const QString& method, const QList<QByteArray>& replies)
    {
        scripts_[method] = std::deque<QByteArray>(replies.begin(), replies.end());
    }
    // Pushes the screen above a root one, so that it can be closed.
    void push(const std::shared_ptr<ui::ViewController>& screen)
    {
        show(std::make_shared<QOVAViewController>());
        settle();
        nav->pushViewController(screen, true);
        settle();
        advance(1);
        runUntilIdle();
    }
    void write(const std::shared_ptr<QOVATextInputView>& bar, const QString& words)
    {
        bar->textView->setText(bar->textView->text() + words);
    }
    void pressSend(const std::shared_ptr<QOVATextInputView>& bar)
    {
        bar->sendButton->sendActions(ui::ControlEvent::TouchUpInside);
    }
    // Texts of the requests of a method, in the order sent.
    QStringList sentTexts(const Screen& s) const
    {
        QStringList out;
        for (const auto& r : transport->requests())
            if (partOrParam(r, QStringLiteral("method")) == s.sendMethod)
                out << partOrParam(r, s.textKey);
        return out;
    }
    // Holds the requests from now on (they are not waited for).
    void hold()
    {
        transport->setHolding(true);
        loop().setIdleWaitLimit(0);
    }
    // Answers the held requests and every later one with the replies, in
    // order (a comment waiting its turn goes out meanwhile), and waits for
    // them all.
    void answerHeld(const QList<QByteArray>& replies)
    {
        for (const QByteArray& body : replies)
            transport->enqueue(net::ScriptedTransport::Reply::withBody(body));
        transport->setHolding(false);
        loop().setIdleWaitLimit(30);
        transport->releaseAll();
        settle();
    }

    QHash<QString, std::deque<QByteArray>> scripts_;
    int openerTold = 0; // the comment list's opener
};

QList<CommentBarScreensTest::Screen> CommentBarScreensTest::screens()
{
    using Test = CommentBarScreensTest;
    QList<Screen> out;

    Screen theme{"theme detail", "media.commentMedia", "comment", "replyToUserId"};
    theme.open = [](Test& t) -> std::shared_ptr<ui::ViewController> {
        t.script("media.getMedia", {okReply({{"mediaId", 301}, {"type", 1}, {"subject", QStringLiteral("早春通勤")},
                                             {"canComment", true}, {"commentCount", 3}})});
        t.script("media.getCommentList", {commentList(3), okReply({{"commentList", QVariantMap()}})});
        auto detail = std::make_shared<FashionContentViewController>();
        t.push(detail);
        detail->setMediaId(301);
        t.settle();
        return detail;
    };
    theme.writeComment = [](ui::ViewController& vc) { static_cast<FashionContentViewController&>(vc).commentTapped(); };
    theme.writeReply = [](ui::ViewController& vc, int row) {
        ui::Button button;
        button.setTag(row);
        static_cast<FashionContentViewController&>(vc).didTouchUpInsideReplyButton(button);
    };
    theme.bar = [](ui::ViewController& vc) { return static_cast<FashionContentViewController&>(vc).textInputView; };
    theme.shown = [](ui::ViewController& vc) {
        QList<std::shared_ptr<QOVACommentData>> out;
        for (const auto& item : static_cast<FashionContentViewController&>(vc).commentDataSource->listArray())
            out << std::static_pointer_cast<QOVACommentData>(item);
        return out;
    };
    theme.count = [](ui::ViewController& vc) -> std::function<int()> {
        auto media = static_cast<FashionContentViewController&>(vc).mediaData;
        return [media] { return media->commentCount; };
    };
    out << theme;

    Screen broadcast{"broadcast detail", "broadcast.comment", "comment", "replyCommentId"};
    broadcast.open = [](Test& t) -> std::shared_ptr<ui::ViewController> {
        t.script("broadcast.getInfo", {okReply({{"broadcastId", 55}, {"userId", 700}, {"userType", 16}, {"title", QStringLiteral("春装上新")},
                                                 {"commentCount", 3}, {"content", keyed({QVariantMap{{"type", 1}, {"value", "风衣"}}})}})});
        t.script("broadcast.getCommentList", {commentList(3), okReply({{"commentList", QVariantMap()}})});
        auto detail = std::make_shared<BroadcastDetailViewController>();
        detail->broadcastId = 55;
        t.push(detail);
        return detail;
    };
    broadcast.writeComment = [](ui::ViewController& vc) { static_cast<BroadcastDetailViewController&>(vc).commentTapped(); };
    broadcast.writeReply = [](ui::ViewController& vc, int row) {
        static_cast<BroadcastDetailViewController&>(vc).didTouchUpInsideReplyButton(row);
    };
    broadcast.bar = [](ui::ViewController& vc) { return static_cast<BroadcastDetailViewController&>(vc).textInputView(); };
    broadcast.shown = [](ui::ViewController& vc) {
        QList<std::shared_ptr<QOVACommentData>> out;
        for (const auto& c : static_cast<BroadcastDetailViewController&>(vc).comments())
            out << c;
        return out;
    };
    broadcast.count = [](ui::ViewController& vc) -> std::function<int()> {
        auto record = static_cast<BroadcastDetailViewController&>(vc).broadcastData();
        return [record] { return record->commentCount; };
    };
    out << broadcast;

    Screen list{"comment list", "suit.comment", "content", "replyToUserId"};
    list.open = [](Test& t) -> std::shared_ptr<ui::ViewController> {
        t.script("suit.getCommentList", {commentList(3), okReply({{"commentList", QVariantMap()}})});
        screens::CommunityScreens::CommentListOptions options;
        options.commentType = 2;
        options.suitId = 401;
        options.suitUserId = 802;
        options.userDoComment = [&t](const std::shared_ptr<QOVACommentData>&) { ++t.openerTold; };
        auto screen = screens::directory().community.commentListWithOptions(options);
        t.push(screen);
        return screen;
    };
    list.writeComment = [](ui::ViewController& vc) { static_cast<CommentListViewController&>(vc).commentTapped(); };
    list.writeReply = [](ui::ViewController& vc, int row) {
        ui::Button button;
        button.setTag(row);
        static_cast<CommentListViewController&>(vc).didTouchUpInsideReplyButton(button);
    };
    list.bar = [](ui::ViewController& vc) { return static_cast<CommentListViewController&>(vc).textInputView(); };
    list.shown = [](ui::ViewController& vc) { return static_cast<CommentListViewController&>(vc).commentArray(); };
    // The opener counts what it was told.
    list.count = [](ui::ViewController&) -> std::function<int()> { return {}; };
    out << list;

    Screen outfit{"outfit detail", "suit.comment", "content", "replyToUserId"};
    outfit.open = [](Test& t) -> std::shared_ptr<ui::ViewController> {
        auto suit = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 301}, {"userId", 9}, {"width", 600}, {"height", 700},
                                                               {"username", "小鹿"}, {"image", "http://127.0.0.1:8080/img/suit/301.jpg"}});
        suit->isCompleteData = true;
        for (int i = 0; i < 3; ++i)
            suit->commentArray << std::make_shared<QOVACommentData>(commentRow(i));
        suit->commentCount = 3;
        auto held = std::make_shared<QOVAStyleDataSource>();
        held->addArrayData(QList<std::shared_ptr<QOVASuitData>>{suit});
        auto screen = screens::directory().outfitDetail.suitDetailInList(suit, held, {}, {}, {});
        t.push(screen);
        return screen;
    };
    outfit.writeComment = [](ui::ViewController& vc) {
        static_cast<SuitDetailViewController&>(vc).currentSuitView()->commentMessage();
    };
    outfit.writeReply = [](ui::ViewController& vc, int row) { static_cast<SuitDetailViewController&>(vc).replyToComment(row); };
    outfit.bar = [](ui::ViewController& vc) { return static_cast<SuitDetailViewController&>(vc).textInputView(); };
    outfit.shown = [](ui::ViewController& vc) {
        auto page = static_cast<SuitDetailViewController&>(vc).currentSuitView();
        return page->suitData()->commentArray;
    };
    outfit.count = [](ui::ViewController& vc) -> std::function<int()> {
        auto suit = static_cast<SuitDetailViewController&>(vc).currentSuitView()->suitData();
        return [suit] { return suit->commentCount; };
    };
    out << outfit;
    return out;
}

TEST_F(CommentBarScreensTest, ACommentWrittenWhileAnotherIsOnItsWayGoesAfterIt)
{
    for (const auto& s : screens()) {
        SCOPED_TRACE(s.name);
        transport->clearRequests();
        auto screen = s.open(*this);
        ASSERT_EQ(s.shown(*screen).size(), 3);

        hold();
        s.writeComment(*screen);
        auto bar = s.bar(*screen);
        write(bar, QStringLiteral("第一条"));
        pressSend(bar);
        advance(1);
        EXPECT_FALSE(bar->superview()) << "taken: the bar closes";
        // The next one, written while the first is on its way.
        s.writeComment(*screen);
        EXPECT_EQ(bar->textView->text(), QString()) << "what was taken left the bar";
        write(bar, QStringLiteral("第二条"));
        pressSend(bar);
        advance(1);
        EXPECT_FALSE(bar->superview());
        EXPECT_EQ(sentTexts(s).size(), 1) << "one at a time";
        answerHeld({sentReply(21), sentReply(22)});

        EXPECT_EQ(sentTexts(s), (QStringList{"第一条", "第二条"}));
        const auto shown = s.shown(*screen);
        ASSERT_EQ(shown.size(), 5);
        EXPECT_EQ(shown.at(0)->content(), QStringLiteral("第二条"));
        EXPECT_EQ(shown.at(0)->floor, 22);
        EXPECT_EQ(shown.at(1)->content(), QStringLiteral("第一条"));
        EXPECT_EQ(shown.at(1)->floor, 21);
        screen.reset();
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(CommentBarScreensTest, ARefusedCommentIsBackInTheBarStillAReplyToItsComment)
{
    for (const auto& s : screens()) {
        SCOPED_TRACE(s.name);
        transport->clearRequests();
        auto screen = s.open(*this);
        const auto answered = s.shown(*screen).at(1);
        const QString target = s.targetKey == u"replyCommentId" ? QString::number(answered->commentId)
                                                                : QString::number(answered->userId);

        s.writeReply(*screen, 1);
        auto bar = s.bar(*screen);
        const QString prompt = QStringLiteral("回复%1:").arg(answered->userNickname);
        EXPECT_EQ(bar->textView->text(), prompt);
        write(bar, QStringLiteral("同款在哪买"));
        script(s.sendMethod, {feedstest::serviceError(QStringLiteral("发送太频繁"))});
        pressSend(bar);
        settle();
        EXPECT_EQ(presenter->tips.last(), QStringLiteral("发送太频繁"));
        EXPECT_EQ(s.shown(*screen).size(), 3);

        // Opened again from the comment strip: the text is there, and it
        // still answers the comment it was written to.
        s.writeComment(*screen);
        EXPECT_EQ(bar->textView->text(), prompt + QStringLiteral("同款在哪买"));
        script(s.sendMethod, {sentReply(21)});
        pressSend(bar);
        settle();
        EXPECT_EQ(sentTexts(s), QStringList(2, prompt + QStringLiteral("同款在哪买")));
        EXPECT_EQ(partOrParam(last(s.sendMethod), s.targetKey), target);
        EXPECT_EQ(s.shown(*screen).first()->content(), prompt + QStringLiteral("同款在哪买"));
        screen.reset();
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(CommentBarScreensTest, AScreenClosedBeforeTheReplyStillCountsTheComment)
{
    for (const auto& s : screens()) {
        SCOPED_TRACE(s.name);
        openerTold = 0;
        auto screen = s.open(*this);
        auto count = s.count(*screen);
        const int before = count ? count() : openerTold;

        hold();
        s.writeComment(*screen);
        auto bar = s.bar(*screen);
        write(bar, QStringLiteral("走之前说一句"));
        pressSend(bar);
        std::weak_ptr<ui::ViewController> closed = screen;
        nav->popViewControllerAnimated(true);
        screen.reset();
        bar.reset();
        advance(1);
        answerHeld({sentReply(21)});
        EXPECT_EQ(count ? count() : openerTold, before + 1);
        window->setRootViewController(nullptr);
        nav.reset();
        settle();
        EXPECT_FALSE(closed.lock()) << "nothing holds the closed screen now";
    }
}

} // namespace
