// The message centre (reload rules, paging rows, taps, marking read, the
// unread markers), its notice row, and the notice web page's link decisions.

#include "tests/community/community_support.h"

#include "community/notices/NoticeListViewController.h"
#include "community/notices/NotifyCell.h"
#include "community/notices/NotifyWebViewController.h"

#include "app/QOVAAppDelegate.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "platform/views/alert_view.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVAImageView.h"

using namespace communitytest;

namespace {

// A "notify.getList" page: notices keyed by id from `first` down.
QByteArray noticePage(int first, int count, const QVariantMap& extra = {})
{
    // Each notice copies `extra` first, so extra fields such as a `param` map appear on every row
    // of the page.
    QVariantMap data;
    for (int i = 0; i < count; ++i) {
        QVariantMap n = extra;
        // The created time falls by one per row, so the first id is the newest: noticePage(30, 3)
        // gives ids "30", "29", "28" created at 1773500000, 1773499999 and 1773499998.
        n.insert("created", 1773500000 - i);
        n.insert("content", QStringLiteral("通知%1").arg(first - i));
        n.insert("userId", 3);
        n.insert("isRead", 0);
        data.insert(QString::number(first - i), n);
    }
    return okReply(data);
}

QByteArray sessionPage(int count)
{
    // Sessions get user ids from 801 upward and are all unread, and the reported unreadCount
    // equals the number of rows.
    QVariantList rows;
    for (int i = 0; i < count; ++i)
        rows << QVariantMap{{"userId", 801 + i}, {"username", QStringLiteral("店%1").arg(i)}, {"comment", "有货"},
                            {"createTime", 1773500000}, {"isRead", 0}};
    return okReply({{"unreadCount", count}, {"list", keyed(rows)}});
}

// The four cases below separate the two tabs' rules: with rows present and nothing flagged, an
// unrequested sessions tab reloads while the notices tab keeps its cached rows, and once requested
// the notices tab reloads while the sessions tab does not; a flag or an empty list reloads both.
TEST(NoticeRules, WhenATabReloadsAsItComesIntoView)
{
    const struct {
        bool requested, flagged, empty, sessions, notices;
    } cases[] = {
        {false, false, false, true, false}, // cached rows, never loaded here
        {true, false, false, false, true},  // loaded here before
        {true, true, false, true, true},    // news waiting
        {false, false, true, true, true},   // nothing to show
    };
    // Both rules are pure static functions, so each case is checked without building a screen.
    for (const auto& c : cases) {
        EXPECT_EQ(NoticeListViewController::sessionsNeedReload(c.requested, c.flagged, c.empty), c.sessions);
        EXPECT_EQ(NoticeListViewController::noticesNeedReload(c.requested, c.flagged, c.empty), c.notices);
    }
}

TEST(NoticeRules, WhereATappedNoticeLeads)
{
    using T = NoticeListViewController::NoticeTarget;
    // A link is checked first and wins even when an outfit id is present; without a link, pfeedId
    // is tried before mediaId; acme1 leads to a web page only for an http address, so an app
    // scheme there leads nowhere.
    const struct {
        QString link, acme1;
        qint64 pfeedId;
        int mediaId;
        T target;
    } cases[] = {
        {"https://example.test/n", "", 401, 0, T::WebPage}, // the link wins over the outfit
        {"qova://suitdetail?suitId=1", "", 0, 0, T::AppLink},
        {"", "", 401, 301, T::Outfit},
        {"", "", 0, 301, T::Theme},
        {"", "http://example.test/a", 0, 0, T::Acme1WebPage},
        {"", "qova://shopping", 0, 0, T::Nothing},
    };
    for (const auto& c : cases) {
        // A fresh notice per case keeps one case's fields from leaking into the next.
        QOVANotifyData n;
        n.link = c.link;
        n.acme1 = c.acme1;
        n.pfeedId = c.pfeedId;
        n.mediaId = c.mediaId;
        EXPECT_EQ(NoticeListViewController::targetFor(n), c.target) << c.link.toStdString() << c.acme1.toStdString();
    }
}

TEST(NoticeRules, OnlyATappedLinkAskingForIt)
{
    using D = NotifyWebViewController::LinkDecision;
    // Only a tapped link whose openInSafari value is "1" or "true" opens outside; "yes", a missing
    // value or an untapped navigation is passed to the router.
    const struct {
        QString url;
        bool tapped;
        D decision;
    } cases[] = {
        {"https://example.test/p?openInSafari=1", true, D::OpenOutside},
        {"https://example.test/p?a=b&openInSafari=true", true, D::OpenOutside},
        {"https://example.test/p?openInSafari=yes", true, D::AskRouter},
        {"https://example.test/p?openInSafari=1", false, D::AskRouter}, // a redirect or a script
        {"https://example.test/p?openInSafari", true, D::AskRouter},    // no value
        {"https://example.test/p?=1&&openInSafari=1=2", true, D::OpenOutside}, // the value is the piece after the first "="
        {"https://example.test/p", true, D::AskRouter},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotifyWebViewController::decisionFor(QUrl(c.url), c.tapped), c.decision) << c.url.toStdString();
}

class NoticeCentreTest : public CommunityTest {
protected:
    // Each test starts from empty notice and session caches, so cached rows appear only where a
    // test saves them.
    void SetUp() override
    {
        CommunityTest::SetUp();
        QOVALocalDataManager::saveNotifyToLocal({});
        QOVALocalDataManager::saveSessionToLocal({});
        // The screen asks for unread counts by itself; this reply of zeros raises no news flags
        // unless a test answers otherwise.
        answer("notify.getUnreadCount", okReply({{"count", 0}, {"messageBoardCount", 0}}));
    }
    std::shared_ptr<NoticeListViewController> open(int type)
    {
        // Type 1 is the notices tab and type 2 the sessions tab, as the requests sent in the tests
        // below show.
        auto centre = std::make_shared<NoticeListViewController>();
        centre->setType(type);
        show(centre);
        // Settling lets the first load's replies arrive before the caller asserts on rows or
        // requests.
        settle();
        return centre;
    }
};

TEST_F(NoticeCentreTest, CachedRowsShowAtOnceAndTheNoticeTabKeepsThemUntilNewsArrive)
{
    QList<std::shared_ptr<QOVANotifyData>> cached;
    for (int i = 0; i < 3; ++i) {
        auto n = std::make_shared<QOVANotifyData>();
        // Distinct ids and a read state mark these as cached rows rather than a fresh page.
        n->noticeId = 10 + i;
        n->isRead = true;
        cached << n;
    }
    QOVALocalDataManager::saveNotifyToLocal(cached);
    auto centre = open(1);
    EXPECT_EQ(centre->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(sent("notify.getList"), 0) << "cached notices without news are not asked again";

    // News: a reload, then every later showing reloads too.
    QOVAGlobalInstance::sharedInstance()->shouldRefreshNotifyList = true;
    // One page of 19 notices, then empty pages for any later request.
    answerPages("notify.getList", {noticePage(30, 19)}, okReply({}));
    // checkNowTypeData applies the reload rule to the current tab; the raised flag forces a
    // request despite the cached rows.
    centre->checkNowTypeData();
    settle();
    EXPECT_EQ(sent("notify.getList"), 1);
    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->shouldRefreshNotifyList);
    // A page shorter than 20 rows ends the list, so no load-more row is added.
    EXPECT_EQ(centre->tableView()->numberOfRowsInSection(0), 19) << "19 rows: no load-more row";
    EXPECT_EQ(QOVALocalDataManager::loadNotifyDataFromLocal().size(), 19) << "page 1 is cached";
    // Leaving and returning reloads the notices tab because it has now been requested here.
    centre->runRight();
    settle();
    centre->runLeft();
    settle();
    EXPECT_EQ(sent("notify.getList"), 2);

    answerPages("notify.getList", {noticePage(30, 20)}, okReply({}));
    centre->refreshData();
    settle();
    // A full page of 20 notices adds a 21st row at index 20, the 30-point load-more row.
    EXPECT_EQ(centre->tableView()->numberOfRowsInSection(0), 21);
    EXPECT_EQ(centre->tableView()->rectForRowAtIndexPath({0, 20}).size.height, 30);
}

TEST_F(NoticeCentreTest, TheSessionTabReloadsOnlyWhenFlaggedOrEmpty)
{
    // Two sessions, then an empty list for any later page.
    answerPages("chat.summary", {sessionPage(2)}, okReply({{"list", QVariantMap()}}));
    auto centre = open(2);
    EXPECT_EQ(sent("chat.summary"), 1);
    EXPECT_EQ(centre->tableView()->numberOfRowsInSection(0), 2);
    // Switching away and back sends no second summary request: the tab was requested, is not
    // flagged and has rows.
    centre->runLeft();
    settle();
    centre->runRight();
    settle();
    EXPECT_EQ(sent("chat.summary"), 1);
    // An unread count with chat news: the right marker only, then a reload.
    base::NotificationCenter::defaultCenter().post("GET_UNREAD_NOTIFY_COUNT_SUCCESS", QVariantMap{{"count", 0}, {"messageBoardCount", 3}});
    // A count with only messageBoardCount raised flags the sessions tab and leaves the notices
    // flag down.
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->shouldRefreshSessionList);
    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->shouldRefreshNotifyList);
    centre->runRight();
    settle();
    EXPECT_EQ(sent("chat.summary"), 2);
    // The reload on showing the tab clears the flag it acted on.
    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->shouldRefreshSessionList);
}

TEST_F(NoticeCentreTest, ATapReportsTheNoticeReadWithoutWaitingAndOpensItsTarget)
{
    // Every notice carries pfeedId 401 and userId 802, so a tap leads to the outfit detail.
    answerPages("notify.getList", {noticePage(30, 2, {{"param", QVariantMap{{"pfeedId", 401}, {"userId", 802}}}})}, okReply({}));
    QStringList opened;
    screens::directory().outfitDetail.suitDetail.fill([&](qint64 userId, qint64 suitId) {
        opened << QStringLiteral("outfit %1 %2").arg(userId).arg(suitId);
        return fakeScreen("outfit");
    });
    auto centre = open(1);
    // Holding keeps the read request unanswered, and an idle limit of 0 lets runUntilIdle return
    // while it is held.
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    auto notice = std::dynamic_pointer_cast<QOVANotifyData>(centre->noticeDataSource->listArray().first());
    ASSERT_FALSE(notice->isRead);
    centre->selectNotice(notice);
    runUntilIdle();
    // The outfit opens with the param's userId and pfeedId while the read request is still held.
    EXPECT_EQ(opened, QStringList{"outfit 802 401"}) << "navigation does not wait for the read";
    EXPECT_EQ(transport->heldCount(), 1);
    // The notice is marked read only when the read reply arrives, not when the tap is made.
    EXPECT_FALSE(notice->isRead);
    transport->setHolding(false);
    loop().setIdleWaitLimit(30);
    // The success reply is queued before the held request is released, so the release delivers it.
    reply(okReply({}));
    transport->release(0);
    runUntilIdle();
    EXPECT_TRUE(notice->isRead);
    const int reads = sent("notify.read");
    centre->selectNotice(notice);
    runUntilIdle();
    EXPECT_EQ(sent("notify.read"), reads) << "a read notice is not reported again";
}

TEST_F(NoticeCentreTest, NewsMarkReadTheNoticeOfThePushThatOpenedTheApp)
{
    auto app = std::make_shared<QOVAAppDelegate>();
    // The launching push's link matches notice 32 only, so only that notice should be marked read.
    app->lastApnsUrlString = QStringLiteral("qova://suit?suitId=401");
    QOVAAppDelegate::setShared(app);
    QOVAGlobalInstance::sharedInstance()->shouldRefreshNotifyList = true;
    // Notice 31 is newer and has a different link; it must stay unread.
    answerPages("notify.getList",
                {okReply({{"31", QVariantMap{{"created", 2}, {"isRead", 0}, {"param", QVariantMap{{"link", "qova://orderview"}}}}},
                          {"32", QVariantMap{{"created", 1}, {"isRead", 0}, {"param", QVariantMap{{"link", "qova://suit?suitId=401"}}}}}})},
                okReply({}));
    auto centre = open(1);
    ASSERT_EQ(centre->noticeDataSource->listArray().size(), 2);
    const auto first = std::dynamic_pointer_cast<QOVANotifyData>(centre->noticeDataSource->listArray().at(0));
    const auto pushed = std::dynamic_pointer_cast<QOVANotifyData>(centre->noticeDataSource->listArray().at(1));
    EXPECT_FALSE(first->isRead);
    EXPECT_TRUE(pushed->isRead);
    EXPECT_EQ(sent("notify.read"), 1);
    // The single read request names notice 32.
    EXPECT_EQ(feedstest::param(last("notify.read"), "noticeId"), "32");
    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->shouldRefreshNotifyList);
    // Clearing the shared delegate keeps its push link from reaching later tests.
    QOVAAppDelegate::setShared(nullptr);
}

TEST_F(NoticeCentreTest, MarkingAllReadOnTheSessionTabLeavesTheNotices)
{
    answerPages("chat.summary", {sessionPage(2)}, okReply({{"list", QVariantMap()}}));
    answerPages("notify.getList", {noticePage(30, 2)}, okReply({}));
    answer("chat.SetRead", okReply({}));
    auto centre = open(1);
    // The test opens on notices and moves right, so the mark-all action runs on the sessions tab.
    centre->runRight();
    settle();
    ui::Button button;
    centre->naviBarRightPressed(button);
    auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("是否标志全部已读"));
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("确定"));
    // The alert's delegate call is made directly, then the alert is dismissed without animation.
    centre->clickedButtonAtIndex(*alert, 0);
    alert->dismissWithClickedButtonIndex(0, false);
    runUntilIdle();
    EXPECT_EQ(sent("chat.SetRead"), 1);
    // Every session is marked read while every notice keeps its unread state.
    for (const auto& item : centre->sessionDataSource->listArray())
        EXPECT_TRUE(std::dynamic_pointer_cast<QOVANotifyData>(item)->isRead);
    for (const auto& item : centre->noticeDataSource->listArray())
        EXPECT_FALSE(std::dynamic_pointer_cast<QOVANotifyData>(item)->isRead);
    // Marking all read is followed by at least one new unread-count request.
    EXPECT_GE(sent("notify.getUnreadCount"), 1);
}

TEST_F(NoticeCentreTest, AFailedPageTipsAfterTwoSecondsAndStaysBusyUntilThen)
{
    // Every notice page fails with this service error.
    answer("notify.getList", feedstest::serviceError(QStringLiteral("服务忙")));
    auto centre = open(1);
    // Just after the failure the list still reports loading and no tip has been shown: both wait
    // two seconds.
    EXPECT_TRUE(centre->noticeDataSource->isLoading);
    EXPECT_TRUE(presenter->tips.isEmpty());
    // A refresh during that wait sends nothing, because the list is still busy.
    centre->refreshData();
    runUntilIdle();
    EXPECT_EQ(sent("notify.getList"), 1) << "no second load while busy";
    // Advancing past the two-second delay delivers the tip and ends the busy state.
    advance(2.1);
    runUntilIdle();
    EXPECT_FALSE(centre->noticeDataSource->isLoading);
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("服务忙"));
    // The failed page leaves isRequested false.
    EXPECT_FALSE(centre->noticeDataSource->isRequested);
}

TEST_F(NoticeCentreTest, LeavingAsksForTheUnreadCountsAgain)
{
    answerPages("notify.getList", {noticePage(30, 2)}, okReply({}));
    auto centre = open(1);
    const int before = sent("notify.getUnreadCount");
    // Dropping the window's root, the navigation stack and the last reference releases the screen,
    // which sends one more unread-count request.
    window->setRootViewController(nullptr);
    nav.reset();
    centre.reset();
    runUntilIdle();
    EXPECT_EQ(sent("notify.getUnreadCount"), before + 1);
}

TEST_F(NoticeCentreTest, TheRowShowsReadStateAndPicture)
{
    // A 320-point screen width fixes the widths the frames below are checked against.
    ScreenSize size(320, 568);
    NotifyCell cell;
    auto read = std::make_shared<QOVANotifyData>();
    read->isRead = true;
    read->userNickname = QStringLiteral("小满");
    read->content = QStringLiteral("关注了你");
    cell.setNotifyData(read);
    EXPECT_TRUE(cell.readView->isHidden());
    EXPECT_TRUE(cell.impressView->isHidden());
    // A read notice without a picture gets the wider 230-point text and the lighter grey 153.
    EXPECT_EQ(cell.contentLable->frame(), (ui::Rect{{50, 28}, {230, 55}}));
    EXPECT_EQ(cell.contentLable->textColor(), ui::Color::rgb255(153, 153, 153));
    // The created time sits 60 points right of the nickname's width.
    EXPECT_EQ(cell.created->left(), cell.nickname->width() + 60);

    auto unread = std::make_shared<QOVANotifyData>();
    unread->picUrl = QStringLiteral("http://127.0.0.1:8080/img/p/1.jpg");
    cell.setNotifyData(unread);
    EXPECT_FALSE(cell.readView->isHidden());
    EXPECT_FALSE(cell.impressView->isHidden());
    // The unread notice with a picture shows both markers, and its text narrows by 70 points to
    // 160 with the darker 102.
    EXPECT_EQ(cell.contentLable->frame(), (ui::Rect{{50, 28}, {160, 55}}));
    EXPECT_EQ(cell.contentLable->textColor(), ui::Color::rgb255(102, 102, 102));
}

} // namespace
