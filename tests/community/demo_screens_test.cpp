// The community screens on the demo service's replies, as a new user sees
// them: every kind of message on both sides, both layers of the input panel,
// the message centre's tabs, a comment board and finding people in both
// modes. Each picture sits beside checks of what it shows
// (QOVA_SHOTS_DIR=folder keeps the pictures).

#include "tests/community/community_support.h"

#include "community/chat/ChatCell.h"
#include "community/chat/ChatViewController.h"
#include "community/chat/QOVAChatInputView.h"
#include "community/comments/CommentListViewController.h"
#include "community/notices/NoticeListViewController.h"
#include "community/people/InterestedPersonsViewController.h"

#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "platform/views/label.h"
#include "ui/NaviBarView.h"
#include "ui/QOVARichTextLabel.h"
#include "core/RichTextSupport.h"
#include "storage/QOVALocalDataManager.h"

#include <QFileInfo>

using namespace communitytest;

namespace {

class DemoScreensTest : public CommunityTest {
protected:
    void SetUp() override
    {
        CommunityTest::SetUp();
        // Installs the rich-text label support so texts keep their styled form.
        QOVARichTextLabel::install(); // texts keep their styled form, as in the app
        // The demo account's own messages sit on the right.
        QOVAGlobalInstance::sharedInstance()->userData()->userId = 77;
        // Both local caches are emptied, so the centre shows only what the scripted service
        // returns.
        QOVALocalDataManager::saveNotifyToLocal({});
        QOVALocalDataManager::saveSessionToLocal({});
        // Background requests the screens send are answered with the demo replies.
        for (const char* m : {"chat.getCommonQuestions", "chat.summary", "notify.getUnreadCount"})
            answer(m, feedstest::demoReply(m));
    }
    void TearDown() override
    {
        // The rich-text builder is reset before the base teardown.
        setRichTextBuilder({});
        CommunityTest::TearDown();
    }
    // The demo's reply for page 1, then empty pages (as the service answers).
    void demoPages(const QString& method, const QString& listKey)
    {
        // With no list key, as for notices, later pages are an empty data map.
        const QByteArray empty = listKey.isEmpty() ? okReply({}) : okReply({{listKey, QVariantMap()}});
        answerPages(method, {feedstest::demoReply(method)}, empty);
    }
    void picture(const QString& name)
    {
        const QString path = savePicture(name);
        // An empty or missing file fails the check and names its path.
        EXPECT_TRUE(QFileInfo(path).size() > 0) << path.toStdString();
    }
};

TEST_F(DemoScreensTest, TheChatShowsEveryKindOfMessageOnBothSides)
{
    answerPages("chat.getList", {feedstest::demoReply("chat.getList")}, okReply({{"list", QVariantMap()}}));
    // The slot returns a plain screen, so it is cast to reach the chat's accessors.
    auto chat = std::dynamic_pointer_cast<ChatViewController>(screens::directory().community.chat(101));
    show(chat);
    settle();
    auto table = chat->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 7);
    bool own = false, other = false, pictured = false, suit = false, goods = false, order = false, emoticon = false;
    for (int row = 0; row < 7; ++row) {
        const auto m = chat->messageAtRow(row);
        (m->userId == 77 ? own : other) = true;
        pictured |= m->hasPicture();
        suit |= bool(m->suitLinkData);
        goods |= bool(m->goodsData);
        order |= bool(m->orderLinkData);
        emoticon |= m->content().contains(QStringLiteral("[微笑]"));
    }
    // Each kind must appear at least once across the seven rows.
    EXPECT_TRUE(own && other && pictured && suit && goods && order && emoticon);
    EXPECT_EQ(chat->naviBarView()->titleLabel->text(), QStringLiteral("白鹭工作室"));
    EXPECT_EQ(QOVAChatInputView::commonQuestions().size(), 3);
    table->setContentOffset({0, 0});
    settle();
    picture("community-chat-top.png");
    chat->reloadAndScrollToBottomAnimated(false);
    settle();
    picture("community-chat-bottom.png");

    auto panel = chat->chatInputView();
    panel->changeInputSource();
    settle();
    // With the emoticon area open, the panel's top sits the area height plus the bar height above
    // 667.
    EXPECT_EQ(panel->top(), 667 - QOVAChatInputView::kAreaHeight - QOVAChatInputView::kBarHeight);
    picture("community-chat-emoticons.png");
    panel->moreActionPressed();
    settle();
    picture("community-chat-actions.png");
}

TEST_F(DemoScreensTest, TheMessageCentreShowsNoticesAndSessions)
{
    demoPages("notify.getList", QString());
    auto centre = std::make_shared<NoticeListViewController>();
    // setType(1) opens the centre on its notices tab.
    centre->setType(1);
    show(centre);
    settle();
    EXPECT_EQ(centre->tableView()->numberOfRowsInSection(0), 6);
    using T = NoticeListViewController::NoticeTarget;
    QSet<T> kinds;
    for (const auto& item : centre->noticeDataSource->listArray())
        kinds.insert(NoticeListViewController::targetFor(*std::dynamic_pointer_cast<QOVANotifyData>(item)));
    // Six rows map to six distinct targets, so each notice kind appears exactly once.
    EXPECT_EQ(kinds, (QSet<T>{T::Outfit, T::Theme, T::AppLink, T::WebPage, T::Nothing, T::Acme1WebPage}));
    picture("community-centre-notices.png");
    // runRight switches to the sessions tab, which holds three rows.
    centre->runRight();
    settle();
    EXPECT_EQ(centre->tableView()->numberOfRowsInSection(0), 3);
    picture("community-centre-sessions.png");
}

TEST_F(DemoScreensTest, ACommentBoardAndFindingPeople)
{
    demoPages("user.getCommentList", "list");
    auto board = std::dynamic_pointer_cast<CommentListViewController>(screens::directory().community.commentList(101));
    show(board);
    settle();
    EXPECT_EQ(board->commentArray().size(), 8);
    picture("community-comments.png");

    demoPages("social.getRecommendList", "list");
    demoPages("user.search", "list");
    auto people = std::dynamic_pointer_cast<InterestedPersonsViewController>(screens::directory().community.interestedPersons());
    show(people);
    settle();
    EXPECT_EQ(people->recommendDatasource->listArray().size(), 6);
    picture("community-people-recommended.png");
    people->searchText(QStringLiteral("小鹿"));
    settle();
    EXPECT_EQ(people->searchDataSource->listArray().size(), 5);
    picture("community-people-search.png");
    // The search method's answer is replaced with an empty list, for the no-match picture.
    answer("user.search", okReply({{"list", QVariantMap()}}));
    people->searchText(QStringLiteral("没有这个人"));
    settle();
    EXPECT_TRUE(people->searchDataSource->listArray().isEmpty());
    picture("community-people-none.png");
}

} // namespace
