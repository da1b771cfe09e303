/*
 * Tests the show screens. TileSuitCell is the cell with an outfit picture above owner, caption and
 * counts strips. BeautySuitShowListViewController keeps a newest and a weekly list of real photos
 * (suitFrom 0) or flat-lays (suitFrom 1), each with a cached first page and paging, and puts an
 * action cell first in the newest list. BeautySuitShowViewController is the home, with a banner
 * and one panel of each kind. Cached lists are written through QOVALocalDataManager with a refresh
 * time set some seconds back, so each test picks whether opening a screen asks the service.
 * Replies are scripted on the fixture's transport, and advance() moves the clock that drives
 * delayed tips, transitions and the banner timer.
 */
#include "outfits/feeds/BeautySuitShowListViewController.h"
#include "outfits/feeds/BeautySuitShowViewController.h"
#include "outfits/feeds/TileSuitCell.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/TouchAbleCollectionView.h"

#include "platform/base/run_loop.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/scroll_view.h"

#include <QDir>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using feedstest::param;

// Outfit 5 has a 600 by 800 picture, seven likes and no comments. The default feed type 1 is a
// normal tile; types 2 and 4 are the link tiles in the height cases.
std::shared_ptr<QOVASuitData> outfit(qint64 userId, const QString& content, int feedType = 1)
{
    return std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 5}, {"userId", userId}, {"width", 600}, {"height", 800},
                                                      {"content", content}, {"type", feedType},
                                                      {"image", "http://127.0.0.1:8080/img/a.jpg"}, {"collectCount", 7},
                                                      {"commentCount", 0}});
}

// The show cell ------------------------------------------------------------------------

TEST(TileSuitCellHeight, PictureThenOwnerCaptionAndCountsStrips)
{
    // One caption line measures 11; the strip around it measures 26, as the case below shows.
    const double oneLine = TileSuitCell::captionHeight(QStringLiteral("晒一晒"));
    EXPECT_EQ(oneLine, 11);
    // Heights are the 193.33 picture at the 145 column, plus 31 for the owner strip, 26 for a
    // one-line caption strip and 35 for the counts strip. 193.33 + 31 + 35 = 259.33 is kept
    // unrounded.
    const struct {
        qint64 userId;
        const char* content;
        int feedType;
        double height;
    } cases[] = {
        {123, "", 1, 145 * 800 / 600.0 + 31 + 35},              // 259.33, not rounded
        {1000000001, "", 1, 145 * 800 / 600.0 + 35},            // 228.33: no owner
        {0, "", 1, 145 * 800 / 600.0 + 35},
        {1000000000, "晒一晒", 1, 145 * 800 / 600.0 + 26 + 35}, // a one-line caption strip is 26 high
        {123, "晒一晒", 2, 145 * 800 / 600.0},                  // link tiles: the picture only
        {123, "晒一晒", 4, 145 * 800 / 600.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TileSuitCell::heightForCellWithSuitData(outfit(c.userId, QString::fromUtf8(c.content), c.feedType), 145),
                         c.height)
            << c.userId << " " << c.content << " " << c.feedType;
    // A missing outfit measures 0.
    EXPECT_EQ(TileSuitCell::heightForCellWithSuitData(nullptr, 145), 0);
    // Two lines at most, whatever the caption's length.
    EXPECT_EQ(TileSuitCell::captionHeight(QString(200, QChar(0x6587))), 22);
}

class Recorder : public QOVASelectSuitDelegate, public QOVARoundAvatarViewDelegate {
public:
    // With comments false, the recorder reports ClickGoComment as not implemented; every other
    // operation is reported as implemented.
    explicit Recorder(bool comments) : comments_(comments) {}
    bool implements(QOVASelectSuitDelegate::Op op) const override
    {
        return op != QOVASelectSuitDelegate::Op::ClickGoComment || comments_;
    }
    bool implements(QOVARoundAvatarViewDelegate::Op) const override { return true; }
    void clickGoCommentButton(const std::shared_ptr<QOVASuitData>& suit) override { commented.push_back(suit); }
    void selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override { selected.push_back(suit); }
    void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar) override { avatars.push_back(avatar.uid); }
    std::vector<std::shared_ptr<QOVASuitData>> commented, selected;
    std::vector<qint64> avatars;

private:
    bool comments_;
};

class TileSuitCellTest : public feedstest::FeedsScreenTest {};

TEST_F(TileSuitCellTest, StripsFollowThePictureAndTheCommentButtonAsksTheList)
{
    auto cell = TileSuitCell::initWithColumnWidth(145);
    auto recorder = std::make_shared<Recorder>(true);
    cell->setDelegate(recorder);
    window->addSubview(cell);
    auto suit = outfit(123, QStringLiteral("晒一晒"));
    suit->isCollected = true;
    cell->layoutCellWithSuitData(suit);
    // The strips stack under the 193.33 picture: the owner strip at h, the caption strip at h + 31
    // with height 26, and the counts strip at h + 57. The separating line shows here and, further
    // down, goes away with the owner strip.
    const double h = 145 * 800 / 600.0;
    EXPECT_DOUBLE_EQ(cell->impressImageView->height(), h);
    EXPECT_FALSE(cell->userAvaterContainView->isHidden());
    EXPECT_DOUBLE_EQ(cell->userAvaterContainView->top(), h);
    EXPECT_DOUBLE_EQ(cell->contentContainView->top(), h + 31);
    EXPECT_EQ(cell->contentContainView->height(), 26);
    EXPECT_FALSE(cell->SeparateLine->isHidden());
    EXPECT_DOUBLE_EQ(cell->countContainView->top(), h + 31 + 26);
    EXPECT_EQ(cell->collectionLabel->text(), "7");
    // The count is pink because this outfit is liked.
    EXPECT_EQ(cell->collectionLabel->textColor(), ui::Color::rgb255(245, 105, 108));
    EXPECT_EQ(cell->commentCountLabel->text(), "0");
    // Only this cell's own elements are in sight.
    int shownButtons = 0;
    // Walks only the visible tree: a hidden view hides its children, so their buttons are not
    // counted.
    std::function<void(const ui::View&)> count = [&](const ui::View& v) {
        if (v.isHidden())
            return;
        if (dynamic_cast<const ui::Button*>(&v))
            ++shownButtons;
        for (const auto& child : v.subviews())
            count(*child);
    };
    count(*cell);
    EXPECT_EQ(shownButtons, 2) << "the comment and like buttons";

    // Sending the action directly skips touch handling; the recorder gets the same outfit object
    // the cell was laid out with.
    cell->commentButton->sendActions(ui::ControlEvent::TouchUpInside);
    ASSERT_EQ(recorder->commented.size(), 1u);
    EXPECT_EQ(recorder->commented[0], suit);
    cell->avatarView->tapAvatarView();
    EXPECT_EQ(recorder->avatars, std::vector<qint64>({123}));

    // No owner: no owner strip and no line over the caption.
    cell->layoutCellWithSuitData(outfit(1000000001, QStringLiteral("晒一晒")));
    // The caption strip moves up to the picture's bottom, and the unliked count turns grey 102
    // rather than the 153 of the waterfall cell.
    EXPECT_TRUE(cell->userAvaterContainView->isHidden());
    EXPECT_TRUE(cell->SeparateLine->isHidden());
    EXPECT_DOUBLE_EQ(cell->contentContainView->top(), h);
    EXPECT_EQ(cell->collectionLabel->textColor(), ui::Color::rgb255(102, 102, 102));

    // A link tile shows its picture only; a double tap likes nothing.
    auto link = outfit(123, QStringLiteral("广告"), 2);
    cell->layoutCellWithSuitData(link);
    EXPECT_TRUE(cell->userAvaterContainView->isHidden());
    EXPECT_TRUE(cell->contentContainView->isHidden());
    EXPECT_TRUE(cell->countContainView->isHidden());
    // A double tap on a link tile gives no like and no request.
    cell->doubleTapTheImageView();
    EXPECT_FALSE(link->isCollected);
    EXPECT_EQ(transport->requestCount(), 0);

    // A list that does not take comments: the button does nothing.
    auto silent = std::make_shared<Recorder>(false);
    // The cell switches to a recorder that takes no comments and is laid out again; the comment
    // button then calls nothing.
    cell->setDelegate(silent);
    cell->layoutCellWithSuitData(suit);
    cell->commentButton->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(silent->commented.empty());
}

TEST_F(TileSuitCellTest, TheLikeToggleKeepsTheShowLookAndAFailureRestoresTheCount)
{
    auto cell = TileSuitCell::initWithColumnWidth(145);
    window->addSubview(cell);
    auto suit = outfit(123, QString());
    cell->layoutCellWithSuitData(suit);
    // Holding requests keeps the like in flight so that the waiting state can be read.
    transport->setHolding(true);
    cell->collectButton->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(suit->isCollected);
    EXPECT_EQ(cell->collectionLabel->text(), "8");
    EXPECT_EQ(cell->collectionLabel->textColor(), ui::Color::rgb255(245, 105, 108));
    EXPECT_FALSE(cell->collectButton->isEnabled());
    ASSERT_EQ(transport->heldCount(), 1);
    EXPECT_EQ(param(transport->requests().last(), "method"), "suit.collectSuit");
    // The error reply is queued and the held request released. The cell then puts back the unliked
    // state, the count of 7, the grey colour and the enabled button, and tips the service's
    // message.
    transport->setHolding(false);
    reply(feedstest::serviceError("点赞失败"));
    transport->releaseAll();
    runUntilIdle();
    EXPECT_FALSE(suit->isCollected);
    EXPECT_EQ(cell->collectionLabel->text(), "7");
    EXPECT_EQ(cell->collectionLabel->textColor(), ui::Color::rgb255(102, 102, 102));
    EXPECT_TRUE(cell->collectButton->isEnabled());
    EXPECT_EQ(presenter->tips, QStringList({"点赞失败"}));
}

// The show lists ---------------------------------------------------------------------------

QByteArray showPage(int first, int count, bool withAdvertisement = false)
{
    // The optional advertisement goes into the page as an extra entry; the list tests count it as
    // one more item in the newest list.
    QVariantMap extra;
    if (withAdvertisement)
        extra.insert("advertisement", QVariantMap{{"advertisementId", 66}, {"image", "http://127.0.0.1:8080/ad/66.jpg"},
                                                  {"link", "qova://activitylist"}, {"width", 640}, {"height", 200}});
    return feedstest::suitPage(first, count, QStringLiteral("list"), extra);
}

class ShowListTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        // Empties the documents folder so that caches written by earlier tests don't feed this
        // one.
        for (const QString& name : QDir(base::documentsPath()).entryList(QDir::Files))
            QFile::remove(base::documentsPath() + QLatin1Char('/') + name);
        // Clears the upload flags on the shared instance, which would otherwise make a list
        // refresh when it appears.
        QOVAGlobalInstance::sharedInstance()->shouldRefreshBeautySuitListReal = false;
        QOVAGlobalInstance::sharedInstance()->shouldRefreshBeautySuitListTiling = false;
        helpTypes.clear();
        // Help pages open through the screen directory; the stub records the requested type and
        // returns an empty screen.
        screens::directory().account.helpPage.fill([this](int type, const QString&) -> screens::Screen {
            helpTypes.push_back(type);
            return std::make_shared<QOVAViewController>();
        });
    }
    void TearDown() override
    {
        // Moves the clock 3 seconds before teardown, past the 2-second delay of failure tips, so
        // pending delayed work runs while the fixture still exists.
        advance(3);
        FeedsScreenTest::TearDown();
    }
    void open(int suitFrom)
    {
        screen = std::make_shared<BeautySuitShowListViewController>();
        // suitFrom picks the kind: 0 for real photos and 1 for flat-lays, matching the labels and
        // requests checked below.
        screen->setSuitFrom(suitFrom);
        show(screen);
        runUntilIdle();
    }
    // A cached first page of a list, refreshed `age` seconds ago.
    static void cache(int first, int count, double age, void (*save)(const QOVAStyleDataSource&))
    {
        QOVAStyleDataSource list;
        for (int i = 0; i < count; ++i)
            list.mutableListArray().append(std::make_shared<QOVASuitData>(QVariantMap{
                {"suitId", first + i}, {"userId", 9}, {"image", "http://127.0.0.1:8080/img/c.jpg"}, {"width", 600}, {"height", 800}}));
        // An age of 60 seconds counts as fresh in these tests and 4000 as stale. Opening with the
        // first asks nothing; opening with the second asks at once.
        list.lastRefreshTime = base::now() - age;
        save(list);
    }
    // The screen holds its collection view weakly, so each use locks it.
    std::shared_ptr<TouchAbleCollectionView> list() const { return screen->collectionView.lock(); }
    QStringList methods() const
    {
        QStringList all;
        for (const auto& r : transport->requests())
            all << param(r, "method");
        return all;
    }
    std::shared_ptr<BeautySuitShowListViewController> screen;
    std::vector<int> helpTypes;
};

TEST_F(ShowListTest, AFreshCacheShowsAtOnceWithTheActionCellFirstUntilAnUploadAsksForMore)
{
    cache(100, 3, 60, &QOVALocalDataManager::saveNewlyTilingSuitDataToLocal);
    cache(200, 2, 60, &QOVALocalDataManager::saveWeeklyTilingSuitDataToLocal);
    open(1);
    // A 60-second-old cache shows without any request.
    EXPECT_EQ(transport->requestCount(), 0);
    // Four rows: the action cell first, then the three cached outfits.
    EXPECT_EQ(screen->numberOfRowsInCollectionView(*list()), 4);
    auto action = std::dynamic_pointer_cast<ShowSuitActionCollectionCell>(screen->cellForRowAtIndex(*list(), 0));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->uploadLabel->text(), QStringLiteral("上传平铺搭配"));
    EXPECT_EQ(action->tutorialLabel->text(), QStringLiteral("平铺搭配拍摄教程"));
    EXPECT_EQ(screen->heightForRowAtIndex(*list(), 0), 150);
    auto first = std::dynamic_pointer_cast<TileSuitCell>(screen->cellForRowAtIndex(*list(), 1));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->suitData->suitId, 100);

    // The flat-lay tutorial opens help type 1.
    action->tutorialButton->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(helpTypes, std::vector<int>({1}));

    // The weekly list has no action cell.
    screen->showWeekly();
    EXPECT_EQ(screen->numberOfRowsInCollectionView(*list()), 2);
    EXPECT_EQ(std::dynamic_pointer_cast<TileSuitCell>(screen->cellForRowAtIndex(*list(), 0))->suitData->suitId, 200);
    // Switching back shows the cache again without asking.
    screen->showNewLy();
    EXPECT_EQ(transport->requestCount(), 0);

    // An upload of a flat-lay: the next appearance refreshes.
    QOVAGlobalInstance::sharedInstance()->shouldRefreshBeautySuitListTiling = true;
    reply(showPage(300, 20, true));
    screen->viewDidAppear(false);
    settle();
    EXPECT_EQ(methods(), QStringList({"tilingSuit.getNewly"}));
    EXPECT_EQ(transport->requests().last().url.query().contains("page=1"), true);
    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->shouldRefreshBeautySuitListTiling);
    EXPECT_EQ(screen->newlyDataSource->listArray().size(), 21) << "the advertisement first";
    EXPECT_EQ(QOVALocalDataManager::loadNewlyTilingSuitData()->listArray().size(), 21);
    // The tip counts the advertisement too. With a full page of 20 outfits it carries a plus sign,
    // while the 3-outfit page in the next test gives none.
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("为您更新21+张"));
}

TEST_F(ShowListTest, RealPhotoListsRefreshWhenStaleAndShowTheirTutorial)
{
    // At 4000 seconds old the cache is stale, so opening fetches beautysuit.getRealSuitList,
    // replaces the list and tips the 3 new outfits.
    cache(100, 2, 4000, &QOVALocalDataManager::saveNewlyRealSuitDataToLocal);
    reply(showPage(400, 3));
    open(0);
    settle();
    EXPECT_EQ(methods(), QStringList({"beautysuit.getRealSuitList"}));
    EXPECT_EQ(presenter->tips, QStringList({"为您更新3张"}));
    auto action = std::dynamic_pointer_cast<ShowSuitActionCollectionCell>(screen->cellForRowAtIndex(*list(), 0));
    EXPECT_EQ(action->uploadLabel->text(), QStringLiteral("上传真人实拍"));
    EXPECT_EQ(action->tutorialLabel->text(), QStringLiteral("真人实拍教程"));
    action->tutorialButton->sendActions(ui::ControlEvent::TouchUpInside);
    // The real-photo tutorial opens help type 2.
    EXPECT_EQ(helpTypes, std::vector<int>({2}));
}

TEST_F(ShowListTest, TwoListsLoadingAtOnceEachTakeTheirOwnReply)
{
    cache(100, 2, 60, &QOVALocalDataManager::saveNewlyRealSuitDataToLocal);
    cache(200, 2, 60, &QOVALocalDataManager::saveWeeklyRealSuitDataToLocal);
    open(0);
    // (Nothing waits for the loop to be idle while requests are held.)
    transport->setHolding(true);
    // The newest list's refresh stays held while the screen switches to weekly and refreshes that
    // list too, so two requests are in flight, one per list.
    screen->refreshData();
    screen->showWeekly();
    screen->refreshData(); // while the newest list still loads
    ASSERT_EQ(methods(), QStringList({"beautysuit.getRealSuitList", "beautysuit.getRealSuitWeeklyList"}));
    // The weekly reply first, then the newest.
    reply(showPage(700, 5));
    reply(showPage(600, 4, true));
    // The weekly request, index 1, is released before the newest one, index 0; each list has to
    // take the reply to its own request.
    transport->release(1);
    transport->release(0);
    transport->setHolding(false);
    settle();
    // Weekly stays current: the newest reply, arriving later, neither switches the screen nor
    // changes its rows.
    EXPECT_EQ(screen->currentType(), 1);
    EXPECT_EQ(screen->weeklyDataSource->listArray().size(), 5);
    EXPECT_EQ(screen->newlyDataSource->listArray().size(), 5) << "4 outfits after the advertisement";
    EXPECT_FALSE(screen->newlyDataSource->isLoading);
    EXPECT_EQ(screen->numberOfRowsInCollectionView(*list()), 5) << "the weekly list stays on screen";
    // Each reply is saved to its own cache.
    EXPECT_EQ(QOVALocalDataManager::loadWeeklyRealSuitData()->listArray().size(), 5);
    EXPECT_EQ(QOVALocalDataManager::loadNewlyRealSuitData()->listArray().size(), 5);
    screen->showNewLy();
    // Back on newest, the action cell, the advertisement and four outfits make 6 rows.
    EXPECT_EQ(screen->numberOfRowsInCollectionView(*list()), 6);
}

TEST_F(ShowListTest, ACachedListGoesOnWithPageOneAndFailuresTellTwoSecondsLate)
{
    cache(600, 3, 60, &QOVALocalDataManager::saveWeeklyRealSuitDataToLocal);
    cache(100, 3, 60, &QOVALocalDataManager::saveNewlyRealSuitDataToLocal);
    open(0);
    screen->showWeekly();
    // A list shown from cache starts at page 0, so load more asks for page 1.
    EXPECT_EQ(screen->weeklyDataSource->page, 0);
    reply(showPage(601, 4)); // two already shown
    screen->loadMoreData();
    EXPECT_EQ(screen->loadMoreCell()->morePromptLabel->text(), QStringLiteral("正在奋力加载，稍等一下下"));
    settle();
    EXPECT_EQ(feedstest::param(transport->requests().last(), "page"), "1");
    // Outfits 601 and 602 were already cached, so only 603 and 604 are added: 3 + 2 = 5.
    EXPECT_EQ(screen->weeklyDataSource->listArray().size(), 5);
    EXPECT_EQ(screen->weeklyDataSource->page, 1);

    // On a failed load, both the tip and the end of isLoading wait 2 seconds. At 1.9 s nothing is
    // told and the list still counts as loading; at 2.1 s both have happened. The page stays at 1,
    // so the next load asks for the same page.
    reply(feedstest::serviceError("网络不太给力"));
    screen->loadMoreData();
    runUntilIdle();
    advance(1.9);
    EXPECT_TRUE(presenter->tips.isEmpty());
    EXPECT_TRUE(screen->weeklyDataSource->isLoading);
    advance(0.2);
    EXPECT_EQ(presenter->tips, QStringList({"网络不太给力"}));
    EXPECT_FALSE(screen->weeklyDataSource->isLoading);
    EXPECT_EQ(screen->weeklyDataSource->page, 1) << "the same page next time";

    // An empty page marks the list as having no more data and changes the prompt.
    reply(showPage(0, 0));
    screen->loadMoreData();
    settle();
    EXPECT_TRUE(screen->weeklyDataSource->noMoreData);
    EXPECT_EQ(screen->loadMoreCell()->morePromptLabel->text(), QStringLiteral("没有更多数据啦~"));
}

TEST_F(ShowListTest, AFailedRefreshAfterASuccessfulOneTellsOnlyTheError)
{
    // Runs the same steps for real photos and for flat-lays.
    for (int suitFrom : {0, 1}) {
        SCOPED_TRACE(suitFrom);
        // Fresh caches: nothing is asked on arrival.
        cache(600, 3, 60, suitFrom ? &QOVALocalDataManager::saveWeeklyTilingSuitDataToLocal
                                   : &QOVALocalDataManager::saveWeeklyRealSuitDataToLocal);
        cache(100, 3, 60, suitFrom ? &QOVALocalDataManager::saveNewlyTilingSuitDataToLocal
                                   : &QOVALocalDataManager::saveNewlyRealSuitDataToLocal);
        open(suitFrom);
        screen->showWeekly();
        settle();
        presenter->tips.clear();
        // A successful refresh of 5 outfits tips its count; the 1-second advance lets any delayed
        // tip show.
        reply(showPage(100, 5));
        screen->refreshView();
        settle();
        advance(1);
        EXPECT_EQ(presenter->tips, QStringList({"为您更新5张"}));
        // A failed refresh after that adds only the error tip, which appears within 2.5 seconds,
        // past the 2-second delay, and leaves the 5 shown outfits in place.
        reply(feedstest::serviceError("网络不太给力"));
        screen->refreshView();
        settle();
        advance(2.5);
        EXPECT_EQ(presenter->tips, QStringList({"为您更新5张", "网络不太给力"}));
        EXPECT_FALSE(screen->weeklyDataSource->isLoading);
        EXPECT_EQ(screen->weeklyDataSource->listArray().size(), 5) << "the list keeps what it showed";
    }
}

TEST_F(ShowListTest, SwitchingKeepsEachListsPlaceAndSwipesOnlyGoTheOtherWay)
{
    cache(100, 20, 60, &QOVALocalDataManager::saveNewlyRealSuitDataToLocal);
    cache(600, 20, 60, &QOVALocalDataManager::saveWeeklyRealSuitDataToLocal);
    open(0);
    // Each list keeps its own scroll offset. Newest, left at 900, is found at 900 again; weekly
    // opens at 0 and is found at 400 when shown again.
    list()->setContentOffset({0, 900});
    screen->handleSwipeFrom(true); // right on the newest list: nothing
    EXPECT_EQ(screen->currentType(), 0);
    screen->handleSwipeFrom(false);
    EXPECT_EQ(screen->currentType(), 1);
    EXPECT_TRUE(list()->isHidden()) << "covered by the push for 0.3 s";
    // 0.31 s is past the 0.3 s push, after which the list is visible again.
    advance(0.31);
    runUntilIdle();
    EXPECT_FALSE(list()->isHidden());
    EXPECT_EQ(list()->contentOffset().y, 0);
    list()->setContentOffset({0, 400});
    screen->handleSwipeFrom(false); // left on the weekly list: nothing
    screen->handleSwipeFrom(true);
    advance(0.31);
    EXPECT_EQ(screen->currentType(), 0);
    EXPECT_EQ(list()->contentOffset().y, 900);
    screen->showWeekly();
    EXPECT_EQ(list()->contentOffset().y, 400);
}

TEST_F(ShowListTest, ThePagerPositionSkipsTheActionCellAndLikesReachBothLists)
{
    cache(100, 20, 60, &QOVALocalDataManager::saveNewlyRealSuitDataToLocal);
    // Both lists hold outfits 100 to 119, so the like below can be found in each at index 7.
    cache(100, 20, 60, &QOVALocalDataManager::saveWeeklyRealSuitDataToLocal);
    open(0);
    struct Opened {
        std::shared_ptr<QOVASuitData> suit;
        std::weak_ptr<QOVAScrollPositionDelegate> slide;
    };
    std::vector<Opened> opened;
    // Opening an outfit goes through the directory's detail-screen factory; the stub keeps the
    // outfit and the scroll-position delegate handed to it.
    screens::directory().outfitDetail.suitDetailInList.fill(
        [&](const std::shared_ptr<QOVASuitData>& suit, const std::shared_ptr<QOVAStyleDataSource>&,
            std::weak_ptr<QOVACollectSuitDelegate>, std::weak_ptr<QOVAScrollPositionDelegate> slide,
            const screens::OutfitDetailScreens::SuitDetailOptions&) -> screens::Screen {
            opened.push_back({suit, slide});
            return std::make_shared<QOVAViewController>();
        });
    // Row 6 is outfit index 5 because row 0 is the action cell: 100 + 5 = 105.
    auto cell = std::dynamic_pointer_cast<TileSuitCell>(screen->cellForRowAtIndex(*list(), 6));
    cell->tapInSuitImage();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].suit->suitId, 105);
    auto slide = opened[0].slide.lock();
    ASSERT_TRUE(slide);
    // The detail pager reports list index 15 and the screen scrolls to row 16. So the list's own
    // move to row 16 lands at the same offset, and a move to row 15 lands elsewhere.
    slide->didSlideToPosition(15); // the pager's list index
    const double followed = list()->contentOffset().y;
    list()->didSlideToPosition(16); // the row of that outfit
    EXPECT_EQ(list()->contentOffset().y, followed);
    list()->didSlideToPosition(15);
    EXPECT_NE(list()->contentOffset().y, followed);

    // A like from elsewhere is applied to outfit 107 in both lists, at index 7 in each, and marks
    // the screen's data as changed.
    screen->updateCollectSuitWithSuitId(107, 9, true);
    for (const auto& holder : {screen->newlyDataSource, screen->weeklyDataSource})
        EXPECT_TRUE(std::static_pointer_cast<QOVASuitData>(holder->listArray().at(7))->isCollected);
    EXPECT_TRUE(screen->dataChanged);
}

// The show home ----------------------------------------------------------------------------------

QByteArray showHome(int activities, int realSuits, int tilingSuits)
{
    QVariantMap acts, real, tiling;
    for (int i = 0; i < activities; ++i)
        acts.insert(QString::number(i), QVariantMap{{"activityId", 31 + i}, {"name", "夏日穿搭"},
                                                    {"image", QStringLiteral("http://127.0.0.1:8080/img/act/%1.jpg").arg(i)}});
    auto suits = [](int count, int first) {
        QVariantMap map;
        for (int i = 0; i < count; ++i)
            map.insert(QString::number(i), QVariantMap{{"suitId", first + i}, {"userId", 9}, {"collectCount", 40 + i},
                                                       {"image", QStringLiteral("http://127.0.0.1:8080/img/s/%1.jpg").arg(first + i)},
                                                       {"width", 600}, {"height", 800}});
        return map;
    };
    const QVariantMap data{{"activities", acts}, {"realSuits", suits(realSuits, 7200)}, {"tilingSuits", suits(tilingSuits, 7100)}};
    return QJsonDocument::fromVariant(QVariantMap{{"result", 0}, {"msg", ""}, {"data", data}}).toJson(QJsonDocument::Compact);
}

class ShowHomeTest : public ShowListTest {
protected:
    void openHome()
    {
        home = std::make_shared<BeautySuitShowViewController>();
        show(home);
        runUntilIdle();
    }
    std::shared_ptr<BeautySuitShowViewController> home;
};

TEST_F(ShowHomeTest, FetchesOnlyPastHalfAnHourAndKeepsTheReplyWithItsTime)
{
    // The first screen asks the service and saves the reply together with its refresh time.
    reply(showHome(3, 4, 2));
    openHome();
    EXPECT_EQ(methods(), QStringList({"beautysuit.show"}));
    EXPECT_FALSE(home->scrollView.lock()->isHidden());
    const auto saved = QOVALocalDataManager::loadBeautyShowDictFromLocal();
    ASSERT_TRUE(saved.has_value());
    EXPECT_NEAR(saved->value("LastRefreshTime").toDouble(), base::now(), 1);
    EXPECT_EQ(home->activitiesArray.size(), 3);

    // Within 1800 s a new screen shows the cache without asking.
    advance(1700);
    // Clearing the record lets methods() show only the requests made after this point.
    transport->clearRequests();
    openHome();
    EXPECT_TRUE(methods().isEmpty());
    EXPECT_EQ(home->realSuitsArray.size(), 4);
    // At 1700 + 200 = 1900 seconds the cache is past 1800, so a new screen asks again. The failure
    // tips the service's message, and the cached outfits stay.
    advance(200);
    reply(feedstest::serviceError("您的网络不太给力哦"));
    openHome();
    EXPECT_EQ(methods(), QStringList({"beautysuit.show"}));
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("您的网络不太给力哦"));
    EXPECT_EQ(home->realSuitsArray.size(), 4) << "the cached content stays";
    EXPECT_FALSE(home->scrollView.lock()->isHidden());
}

TEST_F(ShowHomeTest, PanelsFillTheirSlotsShowLikesOncePicturesCameAndOpenTheirKind)
{
    reply(showHome(1, 4, 2));
    std::vector<int> opened;
    // Pushed list screens are recorded by their suitFrom.
    screens::directory().appShell.pushViewController.fill([&](const screens::Screen& pushed) {
        if (auto list = std::dynamic_pointer_cast<BeautySuitShowListViewController>(pushed))
            opened.push_back(list->suitFrom());
    });
    openHome();
    runUntilIdle();
    auto real = home->realGroupView.lock();
    auto tiling = home->tilingGroupView.lock();
    EXPECT_EQ(real->titleLabel->text(), QStringLiteral("真人实拍"));
    EXPECT_EQ(tiling->titleLabel->text(), QStringLiteral("平铺搭配"));
    // Slot 3 of the real panel shows the fourth outfit's like count, 40 + 3 = 43, on its overlay
    // once the picture has come.
    auto overlay = real->imageViewsArray[3]->viewWithTag(SuitShowGroupView::kOverlayTag);
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(std::static_pointer_cast<ui::Label>(overlay->viewWithTag(SuitShowGroupView::kCountTag))->text(), "43");
    // Two flat-lays fill slots 0 and 1; slot 2 stays empty with its overlay hidden.
    EXPECT_FALSE(tiling->imageViewsArray[1]->image().isNull());
    EXPECT_TRUE(tiling->imageViewsArray[2]->image().isNull()) << "two flat-lays: two slots";
    EXPECT_TRUE(tiling->imageViewsArray[2]->viewWithTag(SuitShowGroupView::kOverlayTag)->isHidden());

    // The flat-lay panel's button opens suitFrom 1 and the real panel's entry opens suitFrom 0.
    tiling->button->sendActions(ui::ControlEvent::TouchUpInside);
    real->enterSuitListPressed();
    EXPECT_EQ(opened, std::vector<int>({1, 0}));

    // A later layout with fewer outfits clears the slots it no longer fills.
    real->layoutWithSuitGroupType(0, {home->realSuitsArray.first()});
    runUntilIdle();
    EXPECT_TRUE(real->imageViewsArray[1]->image().isNull());
    EXPECT_TRUE(real->imageViewsArray[1]->viewWithTag(SuitShowGroupView::kOverlayTag)->isHidden());
}

TEST_F(ShowHomeTest, TheBannerTurnsEveryFiveSecondsOnlyWhileTheScreenShows)
{
    reply(showHome(3, 0, 0));
    openHome();
    auto banner = home->advScrollView.lock();
    // Three activities start the banner timer.
    ASSERT_TRUE(home->scrollTimer);
    const int start = banner->curPage();
    // Just past five seconds the banner moves one page, wrapping modulo 3.
    advance(5.01);
    runUntilIdle();
    EXPECT_EQ(banner->curPage(), (start + 1) % 3);

    // Covered: the timer stops (and no longer holds the screen); back: it runs again.
    nav->pushViewController(std::make_shared<QOVAViewController>(), false);
    runUntilIdle();
    EXPECT_FALSE(home->scrollTimer);
    // A weak pointer taken before the screen is released shows whether anything, the timer
    // included, still holds it.
    std::weak_ptr<BeautySuitShowViewController> weak = home;
    nav->popViewControllerAnimated(false);
    runUntilIdle();
    EXPECT_TRUE(home->scrollTimer);

    // Popped: nothing keeps the screen.
    nav->pushViewController(std::make_shared<QOVAViewController>(), false);
    runUntilIdle();
    // Drops the test's own reference, the root controller and the navigation controller; after
    // that the weak pointer has to expire.
    home.reset();
    window->setRootViewController(nullptr);
    nav.reset();
    runUntilIdle();
    EXPECT_TRUE(weak.expired());
}

TEST_F(ShowHomeTest, OneActivityTurnsNothing)
{
    // With one activity the banner has nothing to turn to, so no timer starts.
    reply(showHome(1, 0, 0));
    openHome();
    EXPECT_FALSE(home->scrollTimer);
}

TEST_F(ShowHomeTest, PictureOfTheShowScreens)
{
    // Renders the home and a flat-lay list to image files at 750 by 1334.
    reply(showHome(3, 4, 4));
    openHome();
    runUntilIdle();
    const QImage picture(savePicture(QStringLiteral("outfit-show-home.png")));
    EXPECT_EQ(picture.size(), QSize(750, 1334));

    cache(100, 8, 60, &QOVALocalDataManager::saveNewlyTilingSuitDataToLocal);
    open(1);
    runUntilIdle();
    const QImage lists(savePicture(QStringLiteral("outfit-show-list.png")));
    EXPECT_EQ(lists.size(), QSize(750, 1334));
}

} // namespace
