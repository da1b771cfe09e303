// A user's page: the order of the profile and list loads in each mode, the
// header parts, paging, the caches, the buttons and the picture change.

#include "tests/profile/profile_support.h"

#include "profile/DiaryViewController.h"

#include "content/runway/TStageFullSlideViewController.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVASuitData.h"
#include "outfits/feeds/SuitLikeToggle.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "storage/QOVALocalDataManager.h"

using namespace profiletest;

namespace {

// The other user's id; her profile's username is 阿紫, and 7001 is the fuserId and viewUserId the
// tests expect.
constexpr qint64 kOther = 7001;

QVariantMap profile(qint64 userId, int suitCount, int collectSuitCount, const QVariantMap& extra = {})
{
    // The fixed keys are inserted after the extra ones, so extra can add keys such as shareLink
    // but cannot change the counts or names set here.
    QVariantMap p = extra;
    p.insert("userId", userId);
    p.insert("username", userId == kMe ? QStringLiteral("小鹿") : QStringLiteral("阿紫"));
    p.insert("suitCount", suitCount);
    p.insert("collectSuitCount", collectSuitCount);
    p.insert("goodCount", 5);
    p.insert("followCount", 12);
    p.insert("fansCount", 34);
    p.insert("signature", QStringLiteral("每天都要好好穿"));
    return p;
}

QByteArray suits(int first, int count)
{
    return feedstest::suitPage(first, count, QStringLiteral("suitList"));
}

QByteArray noSuits()
{
    // An empty suitList is the page that ends a list.
    return okReply({{"suitList", QVariantMap()}});
}

// Outfits of one owner, in the service's form.
QByteArray suitsOf(qint64 owner, int first, int count)
{
    QVariantMap list;
    for (int i = 0; i < count; ++i)
        list.insert(QString::number(i), QVariantMap{{"suitId", first + i}, {"userId", owner}, {"width", 600}, {"height", 800},
                                                    {"collectCount", 10 + i}, {"username", QStringLiteral("阿紫")}});
    return okReply({{"suitList", list}});
}

// The profile of the other user with the counts the service holds now.
QByteArray otherWith(int fans, int likes, bool followed)
{
    // Keeps 3 published outfits and overrides fans, likes received (goodCount) and the follow flag
    // with the values given.
    QVariantMap p = profile(kOther, 3, 0);
    p.insert("fansCount", fans);
    p.insert("goodCount", likes);
    p.insert("isFollowed", followed);
    return okReply(p);
}

// The figures a user's page draws: the counts bar's titles and the count line.
QStringList drawnFigures(const DiaryViewController& page)
{
    // Collects the bar's button titles in subview order and then the count line, for example 关注
    // 12, 粉丝 50, 个人资料 and the count line; with no bar, only the count line is returned.
    QStringList figures;
    if (auto bar = page.infoButtonView())
        for (const auto& part : bar->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(part); button && button->titleLabel())
                figures << button->titleLabel()->text();
    figures << page.suitCountText();
    return figures;
}

std::shared_ptr<QOVAFollowButton> followButtonOf(const DiaryViewController& page)
{
    // Returns the first follow button among the header's subviews, or null when there is no header
    // or no such button.
    if (auto header = page.userHeaderView())
        for (const auto& part : header->subviews())
            if (auto button = std::dynamic_pointer_cast<QOVAFollowButton>(part))
                return button;
    return nullptr;
}

} // namespace

class DiaryTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        QOVALocalDataManager::cleanMyDiaryDataCache();
        QOVALocalDataManager::cleanCollectSuitCache();
        // Clears the global change bits and the anonymous re-login flag, so no change left by
        // another test triggers a reload.
        QOVAGlobalInstance::sharedInstance()->userInfoChanged = 0;
        QOVAGlobalInstance::sharedInstance()->isAnonymousReLogged = false;
        // The outfit detail screen is replaced by a fake that records which suit was opened.
        screens::directory().outfitDetail.suitDetailInList.fill(
            [this](const std::shared_ptr<QOVASuitData>& suit, const std::shared_ptr<QOVAStyleDataSource>&,
                   std::weak_ptr<QOVACollectSuitDelegate>, std::weak_ptr<QOVAScrollPositionDelegate>,
                   const screens::OutfitDetailScreens::SuitDetailOptions&) -> screens::Screen {
                detailsOpened << suit->suitId;
                return fakeScreen("detail");
            });
        // The follow and fans list screen records "type/userId/name" for each list opened.
        screens::directory().profile.followedOrFansList.fill(
            [this](int type, qint64 userId, const QString& name) -> screens::Screen {
                listsOpened << QStringLiteral("%1/%2/%3").arg(type).arg(userId).arg(name);
                return fakeScreen("list");
            });
    }
    std::shared_ptr<DiaryViewController> open(const std::shared_ptr<DiaryViewController>& page)
    {
        show(page);
        settle();
        return page;
    }
    std::shared_ptr<DiaryViewController> openOther()
    {
        return open(std::dynamic_pointer_cast<DiaryViewController>(screens::directory().profile.diary(kOther)));
    }
    QList<qint64> detailsOpened;
    QStringList listsOpened;
};

TEST_F(DiaryTest, AnotherUsersListWaitsForTheProfileAndFollowsIt)
{
    struct Case {
        int suitCount;
        int collectSuitCount;
        QString listMethod;
        QString countLine;
    };
    const Case cases[] = {
        {8, 3, "suit.getList", "共发布 8 个搭配   收到 5 个喜欢"},
        {0, 3, "suit.getCollectSuitList", "共喜欢 3 个搭配"},
    };
    for (const auto& c : cases) {
        // Requests, pages and answers are cleared in each case, so method(0) and method(1) refer
        // to this case's asks only.
        transport->clearRequests();
        paged_.clear();
        answers_.clear();
        answerPages(c.listMethod, {suits(100, 4)}, noSuits());
        // The profile decides the list: 8 published outfits list with suit.getList, while none
        // published lists the liked outfits.
        answers_.insert("user.getUserInfo", okReply(profile(kOther, c.suitCount, c.collectSuitCount)));
        auto page = std::make_shared<DiaryViewController>(kOther);
        show(page);
        settle();
        ASSERT_GE(transport->requests().size(), 2);
        EXPECT_EQ(method(0), "user.getUserInfo") << "nothing listed before the profile";
        EXPECT_EQ(method(1), c.listMethod);
        ASSERT_TRUE(page->userData);
        EXPECT_EQ(sent("user.getUserInfo"), 1);
        EXPECT_EQ(feedstest::param(last("user.getUserInfo"), "fuserId"), "7001");
        EXPECT_EQ(sent(c.listMethod), 1);
        EXPECT_EQ(feedstest::param(last(c.listMethod), "viewUserId"), "7001");
        EXPECT_EQ(page->dataSource->listArray().size(), 4);
        EXPECT_TRUE(page->userHeaderView());
        EXPECT_TRUE(page->infoButtonView());
        // The count line takes suitCount from the profile and the likes received from goodCount,
        // which is 5 here, so the first case reads 共发布 8 个搭配   收到 5 个喜欢.
        EXPECT_EQ(page->suitCountText(), c.countLine);
        EXPECT_EQ(page->naviBarView()->title(), "阿紫");
    }
}

TEST_F(DiaryTest, AnotherUserWithNothingShowsTheShyTipAndNoCountLine)
{
    answerPages("suit.getCollectSuitList", {noSuits()}, noSuits());
    answers_.insert("user.getUserInfo", okReply(profile(kOther, 0, 0)));
    auto page = openOther();
    EXPECT_TRUE(page->nonDataTipView());
    EXPECT_EQ(page->emptyTipText(), "啊哦，该用户很害羞，还没有分享任何搭配呢~");
    EXPECT_FALSE(page->suitCountView());
    EXPECT_EQ(page->loadMoreCell()->morePromptLabel->text(), "没有更多数据啦～");
    savePicture("diary-other-empty.png");
}

TEST_F(DiaryTest, OnlyAnEmptyPageEndsTheList)
{
    // The service gives pages of 7 and then 3, then an empty page; only the empty third page ends
    // the list.
    answerPages("suit.getList", {suits(100, 7), suits(200, 3)}, noSuits());
    answers_.insert("user.getUserInfo", okReply(profile(kOther, 10, 0)));
    auto page = openOther();
    EXPECT_FALSE(page->dataSource->noMoreData) << "a short page does not end the list";
    EXPECT_EQ(page->loadMoreCell()->morePromptLabel->text(), "加载更多");
    page->loadMoreData();
    settle();
    EXPECT_EQ(page->dataSource->listArray().size(), 10);
    EXPECT_FALSE(page->dataSource->noMoreData);
    page->loadMoreData();
    settle();
    EXPECT_TRUE(page->dataSource->noMoreData);
    EXPECT_EQ(page->loadMoreCell()->morePromptLabel->text(), "没有更多数据啦～");
    const int asked = sent("suit.getList");
    page->loadMoreData();
    settle();
    EXPECT_EQ(sent("suit.getList"), asked) << "nothing asked past the end";
    savePicture("diary-other.png");
}

TEST_F(DiaryTest, ShareButtonFollowsTheShareLinkAndTitleTakesTheProfilesTitle)
{
    answerPages("suit.getList", {suits(100, 2)}, noSuits());
    answers_.insert("user.getUserInfo", okReply(profile(kOther, 2, 0)));
    auto page = openOther();
    // With no shareLink in the profile, the share button stays hidden.
    EXPECT_TRUE(page->naviBarView()->rightButton->isHidden());

    answers_.insert("user.getUserInfo",
                    okReply(profile(kOther, 2, 0, {{"shareLink", "http://127.0.0.1:8080/u/7001"}, {"title", "阿紫的衣橱"}})));
    auto second = openOther();
    EXPECT_FALSE(second->naviBarView()->rightButton->isHidden());
    EXPECT_EQ(second->naviBarView()->title(), "阿紫的衣橱");
}

TEST_F(DiaryTest, AFailedProfileShowsNothingAndIsAskedAgainOnTheNextAppearance)
{
    answers_.insert("user.getUserInfo", feedstest::serviceError("服务器开小差"));
    answerPages("suit.getList", {suits(100, 2)}, noSuits());
    auto page = openOther();
    // A failed profile leaves no header and sends no list ask, because the list waits for the
    // profile.
    EXPECT_FALSE(page->userData);
    EXPECT_FALSE(page->userHeaderView());
    EXPECT_EQ(sent("suit.getList"), 0);
    EXPECT_TRUE(presenter->tips.isEmpty()) << "no tip for the profile";
    // The next appearance asks for the profile again, and once it arrives the list ask follows.
    answers_.insert("user.getUserInfo", okReply(profile(kOther, 2, 0)));
    page->viewWillAppear(false);
    settle();
    EXPECT_TRUE(page->userHeaderView());
    EXPECT_EQ(sent("suit.getList"), 1);
}

TEST_F(DiaryTest, APublishedListFailureTipsAfterTwoSeconds)
{
    answers_.insert("user.getUserInfo", okReply(profile(kOther, 2, 0)));
    answers_.insert("suit.getList", feedstest::serviceError("网络不给力"));
    answerPages("none", {}, QByteArray());
    auto page = std::make_shared<DiaryViewController>(kOther);
    show(page); // the reply came at once; one second has passed
    ASSERT_EQ(sent("suit.getList"), 1);
    // The clock is 1.9 seconds after the ask, so the failure still waits; 0.2 more brings it to
    // 2.1 and the tip.
    advance(0.9);
    runUntilIdle();
    EXPECT_TRUE(page->dataSource->isLoading);
    EXPECT_FALSE(presenter->tips.contains("网络不给力"));
    advance(0.2);
    runUntilIdle();
    EXPECT_FALSE(page->dataSource->isLoading);
    EXPECT_TRUE(presenter->tips.contains("网络不给力"));
    // After the failure, the list no longer counts as asked for.
    EXPECT_FALSE(page->dataSource->isRequested);
}

TEST_F(DiaryTest, OwnPageStartsFromTheCacheAndRefreshesIt)
{
    QList<std::shared_ptr<QOVASuitData>> cached;
    for (qint64 id : {901, 902}) {
        auto s = std::make_shared<QOVASuitData>();
        s->suitId = id;
        s->userId = kMe;
        cached << s;
    }
    QOVALocalDataManager::saveMyDiaryDataToLocal(cached);
    // Id 0 with isDiary marks the own published diary; its cache of 901, 902 is shown in the
    // constructor, before anything is shown or asked.
    auto page = std::make_shared<DiaryViewController>(0);
    page->isDiary = true;
    EXPECT_TRUE(page->isSelf());
    EXPECT_EQ(page->dataSource->listArray().size(), 2) << "the cache is shown at once";
    answerPages("suit.getList", {suits(300, 3)}, noSuits());
    answers_.insert("user.getUserInfo", okReply(profile(kMe, 3, 0)));
    open(page);
    EXPECT_EQ(page->dataSource->listArray().size(), 3);
    // The own list sends an empty viewUserId, and its first page replaces the cache with 300 to
    // 302.
    EXPECT_EQ(feedstest::param(last("suit.getList"), "viewUserId"), "");
    const auto stored = QOVALocalDataManager::loadMyDiaryDataFromLocal();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 3);
    EXPECT_EQ(stored->first()->suitId, 300);
    EXPECT_FALSE(page->userHeaderView()) << "the diary has no header";
    EXPECT_FALSE(page->infoButtonView());
    EXPECT_EQ(page->naviBarView()->title(), "我发布的搭配");
}

TEST_F(DiaryTest, LikedOutfitsOfTheOwnFullPageStayOutOfTheOwnCache)
{
    answers_.insert("user.getUserInfo", okReply(profile(kMe, 0, 4)));
    answerPages("suit.getCollectSuitList", {suits(500, 4)}, noSuits());
    // The global record says nothing is published, so the own full page lists the liked outfits
    // instead.
    auto me = std::make_shared<QOVAUserData>();
    me->userId = kMe;
    me->suitCount = 0;
    QOVAGlobalInstance::sharedInstance()->setUserData(me);
    auto page = open(std::make_shared<DiaryViewController>(kMe));
    EXPECT_EQ(page->dataSource->listArray().size(), 4);
    EXPECT_EQ(sent("suit.getCollectSuitList"), 1);
    // Passes when the own diary cache is absent or empty.
    EXPECT_FALSE(QOVALocalDataManager::loadMyDiaryDataFromLocal().has_value()
                 && !QOVALocalDataManager::loadMyDiaryDataFromLocal()->isEmpty())
        << "liked outfits never become the own published outfits";
}

TEST_F(DiaryTest, FollowChangeReloadsTheOwnProfileAndLeavesTheBit)
{
    answers_.insert("user.getUserInfo", okReply(profile(kMe, 3, 0)));
    answerPages("suit.getList", {suits(300, 3)}, noSuits());
    auto page = open(std::make_shared<DiaryViewController>(0));
    const int before = sent("user.getUserInfo");
    // A profile already loaded with no change bit set is not asked for on appearance.
    page->viewWillAppear(false);
    settle();
    EXPECT_EQ(sent("user.getUserInfo"), before) << "a known profile is not asked again";
    // Setting the following bit makes the next appearance ask once, and the page does not clear
    // the bit.
    QOVAGlobalInstance::sharedInstance()->userInfoChanged |= QOVAGlobalInstance::ChangedFollowing;
    page->viewWillAppear(false);
    settle();
    EXPECT_EQ(sent("user.getUserInfo"), before + 1);
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->userInfoChanged & QOVAGlobalInstance::ChangedFollowing);
}

// The likes the own outfits received change with what other people do: the
// own page asks the user again with each fresh first page of its outfits
// (opened, pulled), so its count line agrees with the outfits' hearts; an
// appearance that loads nothing asks nothing.
TEST_F(DiaryTest, TheOwnPagesLikesReceivedFollowEachFreshPage)
{
    auto known = std::make_shared<QOVAUserData>();
    known->userId = kMe;
    known->suitCount = 3;
    known->goodCount = 1; // as 我的 loaded it, before another account liked an outfit
    QOVAGlobalInstance::sharedInstance()->setUserData(known);
    answerPages("suit.getList", {suits(300, 3)}, noSuits());
    auto withLikes = [](int likes) {
        QVariantMap me = profile(kMe, 3, 0);
        me.insert("goodCount", likes);
        return okReply(me);
    };
    // The service now reports 2 likes while the global record says 1, so the test can tell whether
    // the first page refreshed the profile.
    answers_.insert("user.getUserInfo", withLikes(2));
    auto page = std::make_shared<DiaryViewController>(0);
    page->isDiary = true;
    open(page);
    ASSERT_TRUE(page->userData);
    EXPECT_EQ(page->userData->goodCount, 2);
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userData()->goodCount, 2) << "我的 shares the record";

    int asked = sent("user.getUserInfo");
    page->viewWillAppear(false);
    settle();
    EXPECT_EQ(sent("user.getUserInfo"), asked) << "nothing loaded, nothing asked";

    answers_.insert("user.getUserInfo", withLikes(3));
    // A pull brings a fresh first page and one more profile ask, which reports 3.
    page->refreshData();
    settle();
    EXPECT_EQ(sent("user.getUserInfo"), asked + 1);
    EXPECT_EQ(page->userData->goodCount, 3);
}

TEST_F(DiaryTest, DiaryCountLineOnlyWithLikesReceived)
{
    QOVAUserData user;
    user.isSelf = true;
    user.suitCount = 4;
    // The diary line is empty until likes arrive, and then shows only the likes. The full-page
    // line shows both numbers, and is empty when nothing is published, even with likes.
    EXPECT_EQ(DiaryViewController::countLineText(true, user), "");
    user.goodCount = 9;
    EXPECT_EQ(DiaryViewController::countLineText(true, user), "共收到 9 个喜欢");
    EXPECT_EQ(DiaryViewController::countLineText(false, user), "共发布 4 个搭配   收到 9 个喜欢");
    user.suitCount = 0;
    EXPECT_EQ(DiaryViewController::countLineText(false, user), "");
}

TEST_F(DiaryTest, CategoryChoiceReloadsUnlessTheSameOne)
{
    answerPages("suit.getCollectSuitList", {suits(500, 2)}, noSuits());
    // The second argument opens the liked outfits.
    auto page = open(std::make_shared<DiaryViewController>(0, true));
    EXPECT_EQ(page->naviBarView()->title(), "我喜欢的搭配");
    const int first = sent("suit.getCollectSuitList");
    page->didSelectCategory(std::nullopt);
    settle();
    EXPECT_EQ(sent("suit.getCollectSuitList"), first + 1) << "the all row always reloads";
    page->didSelectCategory(QStringLiteral("约会"));
    settle();
    EXPECT_EQ(sent("suit.getCollectSuitList"), first + 2);
    EXPECT_EQ(feedstest::param(last("suit.getCollectSuitList"), "categoryName"), "约会");
    EXPECT_EQ(page->naviBarView()->title(), "约会");
    page->didSelectCategory(QStringLiteral("约会"));
    settle();
    EXPECT_EQ(sent("suit.getCollectSuitList"), first + 2) << "the chosen category again does nothing";
}

// The liked list follows the category chosen last: a page of a category left
// before it came is dropped, in whichever order the replies come.
TEST_F(DiaryTest, ALikedPageOfACategoryLeftIsDropped)
{
    // Asks for all categories get 500, 501; any named category gets 700.
    transport->setResponder([](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
        const bool all = feedstest::param(request, "categoryName").isEmpty();
        return net::ScriptedTransport::Reply::withBody(all ? suits(500, 2) : suits(700, 1));
    });
    auto ids = [](const QList<base::ObjectPtr>& list) {
        QList<qint64> out;
        for (const auto& item : list)
            out << std::dynamic_pointer_cast<QOVASuitData>(item)->suitId;
        return out;
    };
    for (const bool newestFirst : {false, true}) {
        SCOPED_TRACE(newestFirst ? "the newest reply first" : "replies in order");
        QOVALocalDataManager::cleanCollectSuitCache();
        holdReplies();
        auto page = std::make_shared<DiaryViewController>(0, true);
        show(page);
        // Releases the first page of all; 约会 and then all are chosen, leaving two asks held whose
        // release order differs between the passes.
        releaseHeld(0);
        page->didSelectCategory(QStringLiteral("约会"));
        page->didSelectCategory(std::nullopt);
        if (transport->heldCount() > 0)
            releaseHeld(newestFirst ? transport->heldCount() - 1 : 0);
        stopHolding();
        settle();
        EXPECT_EQ(ids(page->dataSource->listArray()), (QList<qint64>{500, 501}));
        QList<base::ObjectPtr> cached;
        for (const auto& suit : QOVALocalDataManager::loadCollectSuitFromLocal())
            cached << suit;
        // Whichever order the replies arrive in, only the all page lists and is cached.
        EXPECT_EQ(ids(cached), (QList<qint64>{500, 501})) << "the cache holds all liked outfits";
        EXPECT_EQ(page->naviBarView()->title(), "我喜欢的搭配");
    }
}

TEST_F(DiaryTest, UnregisteredOwnLikedListCarriesTheLoginTip)
{
    registerAccount(false);
    answerPages("suit.getCollectSuitList", {suits(500, 2)}, noSuits());
    auto page = open(std::make_shared<DiaryViewController>(0, true));
    ASSERT_TRUE(page->loginTipView());
    EXPECT_EQ(page->loginTipView()->tipMessage(), "你还没有登录，登录后喜欢的搭配才能永久保存哦~ ");
    registerAccount(true);
    // Once registered, drawing the header again with a change removes the tip.
    page->reloadCollectionViewWithHeaderChanged(true);
    EXPECT_FALSE(page->loginTipView());
}

TEST_F(DiaryTest, PicturesOpenTheViewerAtTheirIndexOnAnotherUsersPage)
{
    answerPages("suit.getList", {suits(100, 3)}, noSuits());
    answers_.insert("user.getUserInfo", okReply(profile(kOther, 3, 0)));
    auto page = openOther();
    struct Case {
        qint64 suitId;
        qint64 userId;
        bool isPrivate;
        int viewerIndex; // -1: the detail
    };
    // Outfit 102 is third of 100 to 102, so the viewer opens at 2; 999 is not listed, so it opens
    // at 0; the private outfit of kMe's opens the detail screen instead.
    const Case cases[] = {{102, 9, false, 2}, {999, 9, false, 0}, {101, kMe, true, -1}};
    for (const auto& c : cases) {
        auto suit = std::make_shared<QOVASuitData>();
        suit->suitId = c.suitId;
        suit->userId = c.userId;
        suit->isPrivate = c.isPrivate;
        detailsOpened.clear();
        page->touchInSuitPic(suit);
        settle();
        auto top = nav->topViewController();
        if (c.viewerIndex < 0) {
            EXPECT_EQ(detailsOpened, QList<qint64>{c.suitId});
        } else {
            auto viewer = std::dynamic_pointer_cast<TStageFullSlideViewController>(top);
            ASSERT_TRUE(viewer) << c.suitId;
            EXPECT_EQ(int(viewer->startIndex), c.viewerIndex);
            // The viewer always receives the page's whole list of 3 outfits.
            EXPECT_EQ(viewer->suitArray.size(), 3);
            EXPECT_TRUE(viewer->isFromProfile);
        }
        // Each case returns to the page, so the next tap starts from it.
        nav->popToViewController(page, false);
        settle();
    }
}

TEST_F(DiaryTest, ALikeChangeReloadsAtTheNextAppearanceAndCountsOpenTheLists)
{
    answerPages("suit.getList", {suits(100, 3)}, noSuits());
    answers_.insert("user.getUserInfo", okReply(profile(kOther, 3, 0)));
    auto page = openOther();
    // A like changes nothing at once but marks the data changed; the next appearance clears the
    // mark.
    page->updateCollectSuitWithSuitId(101, 9, true);
    EXPECT_TRUE(page->dataChanged);
    page->viewWillAppear(false);
    EXPECT_FALSE(page->dataChanged);

    page->followDetail();
    page->fansDetail();
    // Follows open list type 0 and fans type 1, each with her id and name.
    EXPECT_EQ(listsOpened, (QStringList{"0/7001/阿紫", "1/7001/阿紫"}));
}

// Another user's page draws her figures as the service counts them after
// each follow, unfollow, like and un-like the service took, both ways: a
// follow raises her 粉丝, a like of one of her outfits her 收到…个喜欢. A like of
// somebody else's outfit leaves her figures unasked.
TEST_F(DiaryTest, AnotherUsersFiguresFollowTheFollowsAndLikesTheServiceTook)
{
    answerPages("suit.getList", {suitsOf(kOther, 100, 3)}, noSuits());
    answers_.insert("user.getUserInfo", otherWith(50, 8155, false));
    answers_.insert("social.follow", okReply({}));
    answers_.insert("social.unfollow", okReply({}));
    answers_.insert("suit.collectSuit", okReply({}));
    answers_.insert("suit.decollectSuit", okReply({}));
    auto page = openOther();
    ASSERT_EQ(drawnFigures(*page), (QStringList{"关注 12", "粉丝 50", "个人资料", "共发布 3 个搭配   收到 8155 个喜欢"}));
    auto hers = std::dynamic_pointer_cast<QOVASuitData>(page->dataSource->listArray().value(0));
    ASSERT_TRUE(hers);
    auto another = std::make_shared<QOVASuitData>();
    another->suitId = 900;
    another->userId = 9;

    struct Step {
        const char* name;
        std::function<void()> act;
        QByteArray serviceNow; // what user.getUserInfo answers after the step
        int asks;              // profile asks the step makes
        QStringList figures;
    };
    const auto tapFollow = [&] {
        auto button = followButtonOf(*page);
        ASSERT_TRUE(button);
        // An ASSERT failure here returns only from the lambda, not from the test.
        button->buttonPressed();
    };
    // Each call toggles the suit, so the same suit liked twice is liked and then un-liked.
    const auto like = [](const std::shared_ptr<QOVASuitData>& suit) {
        return [suit] { suitlike::toggle(suit, {}, {}); };
    };
    // The like of another's outfit scripts zeros for the profile. Because it must ask nothing, the
    // figures stay at 粉丝 51 and 8156; an ask would have drawn the zeros.
    const Step steps[] = {
        {"follow", tapFollow, otherWith(51, 8155, true), 1, {"关注 12", "粉丝 51", "个人资料", "共发布 3 个搭配   收到 8155 个喜欢"}},
        {"like of her outfit", like(hers), otherWith(51, 8156, true), 1,
         {"关注 12", "粉丝 51", "个人资料", "共发布 3 个搭配   收到 8156 个喜欢"}},
        {"like of another's outfit", like(another), otherWith(0, 0, false), 0,
         {"关注 12", "粉丝 51", "个人资料", "共发布 3 个搭配   收到 8156 个喜欢"}},
        {"un-like of her outfit", like(hers), otherWith(51, 8155, true), 1,
         {"关注 12", "粉丝 51", "个人资料", "共发布 3 个搭配   收到 8155 个喜欢"}},
        {"unfollow", tapFollow, otherWith(50, 8155, false), 1, {"关注 12", "粉丝 50", "个人资料", "共发布 3 个搭配   收到 8155 个喜欢"}},
    };
    for (const Step& step : steps) {
        answers_.insert("user.getUserInfo", step.serviceNow);
        const int before = sent("user.getUserInfo");
        step.act();
        settle();
        EXPECT_EQ(sent("user.getUserInfo") - before, step.asks) << step.name;
        // For the step that asks nothing, this still reads the previous step's ask.
        EXPECT_EQ(feedstest::param(last("user.getUserInfo"), "fuserId"), "7001") << step.name;
        EXPECT_EQ(drawnFigures(*page), step.figures) << step.name;
    }
    // After the unfollow, the redrawn header's button shows not followed, as the service answered.
    EXPECT_FALSE(followButtonOf(*page)->alreadyFollowed) << "the header drawn again shows the service's follow state";
}

// A change while another screen covers the page is asked when the page shows
// again, once; an answer to an older ask never replaces a newer one.
TEST_F(DiaryTest, AnotherUsersFiguresAreAskedOnReturnAndOnlyTheNewestAnswerShows)
{
    answerPages("suit.getList", {suitsOf(kOther, 100, 3)}, noSuits());
    answers_.insert("user.getUserInfo", otherWith(50, 8155, false));
    answers_.insert("social.follow", okReply({}));
    answers_.insert("social.unfollow", okReply({}));
    auto page = openOther();

    // A pushed screen covers the page, so the follow below sends no profile ask until the pop.
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    settle();
    answers_.insert("user.getUserInfo", otherWith(51, 8155, true));
    int before = sent("user.getUserInfo");
    QOVADotNetAPIManager::followWithUserId(kOther, {});
    settle();
    EXPECT_EQ(sent("user.getUserInfo"), before) << "nothing asked while covered";
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(sent("user.getUserInfo"), before + 1);
    EXPECT_EQ(drawnFigures(*page).value(1), "粉丝 51");

    // Follow then unfollow at once: the profile asked after the follow
    // answers last, with the count from before the unfollow.
    holdReplies();
    QOVADotNetAPIManager::followWithUserId(kOther, {});
    QOVADotNetAPIManager::unfollowWithUserId(kOther, {});
    // Each released follow or unfollow reply sends a profile ask that is held, leaving the older
    // ask at index 0 and the newer at index 1.
    releaseHeld(0); // the follow: its profile ask goes out and waits
    releaseHeld(0); // the unfollow: a second profile ask
    ASSERT_EQ(transport->heldCount(), 2);
    answers_.insert("user.getUserInfo", otherWith(51, 8155, false));
    // The newer ask is answered first with 51 fans.
    releaseHeld(1);
    EXPECT_EQ(drawnFigures(*page).value(1), "粉丝 51");
    answers_.insert("user.getUserInfo", otherWith(52, 8155, true));
    // The older ask is answered last with 52 fans and must not replace the newer figure.
    releaseHeld(0);
    stopHolding();
    settle();
    EXPECT_EQ(drawnFigures(*page).value(1), "粉丝 51") << "the older answer is dropped";
}

TEST_F(DiaryTest, CoverAndAvatarOfAnotherUserTakeNoTaps)
{
    answerPages("suit.getList", {suits(100, 1)}, noSuits());
    answers_.insert("user.getUserInfo", okReply(profile(kOther, 1, 0)));
    auto page = openOther();
    auto cover = page->userHeaderView()->viewWithTag(DiaryViewController::kCoverTag);
    ASSERT_TRUE(cover);
    // On another user's page the cover has no recognizers, and the calls below open no sheet.
    EXPECT_TRUE(cover->gestureRecognizers().empty());
    page->didTouchUpInsideAtBgView();
    page->openAvatarSheet();
    EXPECT_FALSE(page->actionSheet());
}

TEST_F(DiaryTest, ARefusedAvatarUploadBringsThePreviousPictureBack)
{
    answers_.insert("user.getUserInfo", okReply(profile(kMe, 1, 0)));
    answerPages("suit.getList", {suits(300, 1)}, noSuits());
    auto record = QOVAAccountStore::defaultStore()->userInfo();
    // A small solid colour picture stands as the old avatar, so it can be compared after the
    // refusal.
    const QByteArray old = ui::Image::fromColor(ui::Color::rgb255(10, 20, 30), {8, 8}).jpegData(0.9);
    record->userHeadPic = old;
    auto page = open(std::make_shared<DiaryViewController>(0));
    answers_.insert("user.modifyInfo", feedstest::serviceError("头像上传失败"));
    page->imageDestination = 0;
    // The new picture shows at once and sets the avatar change bit. Once the refusal arrives, the
    // old picture returns and the service's message shows as a tip.
    page->passImageValue(ui::Image::fromColor(ui::Color::rgb255(200, 0, 0), {40, 40}));
    EXPECT_NE(QOVAAccountStore::defaultStore()->userInfo()->userHeadPic, old) << "shown at once";
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->userInfoChanged & QOVAGlobalInstance::ChangedAvatar);
    settle();
    EXPECT_TRUE(presenter->tips.contains("头像上传失败"));
    EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->userHeadPic, old);
}
