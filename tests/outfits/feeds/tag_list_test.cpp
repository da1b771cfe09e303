/*
 * Tests the tag outfit list screen and the suit tag download, driving them through a scripted
 * transport, a fake clock and a presenter that records tips. The fixture seeds the shared global
 * suit tag list with one tag, "通勤", whose alias is "上班". It also sets the local and server tag
 * versions equal, so opening a screen does not download tags. Each test queues replies with reply
 * or answer before acting, then lets requests and timers run with settle, runUntilIdle or advance.
 * It then checks the sent parameters, the tips and the views.
 */
#include "outfits/feeds/SuitTagsUpdate.h"
#include "outfits/feeds/TagImpressViewController.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVATagData.h"
#include "platform/base/user_defaults.h"
#include "platform/views/touch_simulator.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"

#include <gtest/gtest.h>

namespace {

using feedstest::suitPage;

// A reply page of `count` outfits starting at `first`, carrying the header parts the screen
// builds: a media flag, share link, keypoint and a 600 x 300 banner. Passing an empty image gives
// a reply without a banner.
QByteArray tagPage(int first, int count, bool hasMedia = true, const QString& image = QStringLiteral("http://127.0.0.1:8080/img/banner/t.jpg"))
{
    return suitPage(first, count, QStringLiteral("suits"),
                    {{"hasMedia", hasMedia ? 1 : 0}, {"shareLink", "http://127.0.0.1:8080/m/tag"},
                     {"keypoint", "利落的西装外套配直筒裤。"}, {"image", image}, {"width", 600}, {"height", 300}});
}

class TagListTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        // The global tag array outlives each test, so it is cleared here and again in TearDown,
        // leaving one tag that can be found by name or by alias.
        auto& tags = QOVAGlobalInstance::sharedInstance()->allSuitTagArray();
        tags.clear();
        tags << std::make_shared<QOVASuitTag>(QVariantMap{{"tag", "通勤"}, {"keypoint", "干净利落"},
                                                          {"alias", QVariantMap{{"0", QVariantMap{{"name", "上班"}}}}}});
        auto& defaults = base::UserDefaults::standard();
        // With version 5 on both sides the tags count as current, which the first test checks by
        // expecting no tag.getSuitList call.
        defaults.setInteger(QStringLiteral("suitUpdated"), 5);
        defaults.setInteger(QStringLiteral("suitLocalUpdated"), 5);
    }
    void TearDown() override
    {
        QOVAGlobalInstance::sharedInstance()->allSuitTagArray().clear();
        FeedsScreenTest::TearDown();
    }
    void open(const QString& tag, const QVariantMap& params = {})
    {
        screen = std::make_shared<TagImpressViewController>();
        // Looking up an alias returns the tag it belongs to, so opening "上班" gives the screen the
        // tag "通勤".
        screen->setSuitTag(QOVAGlobalInstance::sharedInstance()->getSuitTagDataByTag(tag));
        screen->setParams(params);
        show(screen);
    }
    // The view is held weakly, so this is null after a memory warning unloads it.
    std::shared_ptr<TouchAbleCollectionView> list() const { return screen->collectionView.lock(); }
    int rows() const { return int(screen->dataSource()->listArray().size()); }
    std::shared_ptr<TagImpressViewController> screen;
};

TEST_F(TagListTest, TitledByTheFoundNameAndAskedByTheMainName)
{
    reply(tagPage(1, 20));
    // Only "from" of the given params reaches the request; page, pageSize and tag are replaced by
    // 1, 20 and the tag's main name.
    open(QStringLiteral("上班"), {{"page", 9}, {"pageSize", 3}, {"tag", "别的"}, {"from", "banner"}});
    settle();
    EXPECT_EQ(screen->naviBarView.lock()->titleLabel->text(), "上班");
    EXPECT_EQ(sent("tag.getSuitList"), 0) << "tags current: not downloaded";
    EXPECT_EQ(method(), "suit.getListByTag");
    EXPECT_EQ(lastParam("tag"), "通勤");
    EXPECT_EQ(lastParam("page"), "1");
    EXPECT_EQ(lastParam("pageSize"), "20");
    EXPECT_EQ(lastParam("from"), "banner");
    // The share text is the tag name with "怎么搭？" followed by its keypoint.
    EXPECT_EQ(screen->shareContent(), "通勤怎么搭？干净利落");

    auto combined = std::make_shared<TagImpressViewController>();
    auto combination = std::make_shared<QOVASuitTagCombination>(
        QVariantMap{{"tags", QVariantMap{{"0", QVariantMap{{"tag", "小个子"}}}, {"1", QVariantMap{{"tag", "约会"}}}}}});
    ASSERT_EQ(combination->tagArray.size(), 2);
    combined->setTagCombination(combination);
    // A combination is titled by its tags joined with "+", and its styleName joins them with a
    // space.
    EXPECT_EQ(combined->title(), "小个子+约会");
    EXPECT_EQ(combined->dataSource()->styleName, "小个子 约会");
}

TEST_F(TagListTest, TagsAreDownloadedByVersion)
{
    struct Case {
        bool emptyList;
        qint64 local, server;
        bool downloads;
    } cases[] = {{false, 5, 5, false}, {false, 4, 5, true}, {true, 5, 5, true}, {false, 6, 5, false}};
    answer(QStringLiteral("tag.getSuitList"), feedstest::demoReply(QStringLiteral("tag.getSuitList")));
    for (const Case& c : cases) {
        auto& tags = QOVAGlobalInstance::sharedInstance()->allSuitTagArray();
        if (c.emptyList)
            tags.clear();
        else if (tags.isEmpty())
            tags << std::make_shared<QOVASuitTag>(QVariantMap{{"tag", "通勤"}});
        auto& defaults = base::UserDefaults::standard();
        defaults.setInteger(QStringLiteral("suitLocalUpdated"), c.local);
        defaults.setInteger(QStringLiteral("suitUpdated"), c.server);
        const int before = sent(QStringLiteral("tag.getSuitList"));
        updateSuitTagsIfNeeded();
        runUntilIdle();
        EXPECT_EQ(sent(QStringLiteral("tag.getSuitList")) - before, c.downloads ? 1 : 0) << c.local << " " << c.server;
        if (c.downloads) {
            EXPECT_EQ(tags.size(), 10);
            // After a download the local version takes the server's value, and the ten tags are
            // saved locally as well as held in memory.
            EXPECT_EQ(defaults.integerForKey(QStringLiteral("suitLocalUpdated")), c.server);
            EXPECT_EQ(QOVALocalDataManager::loadSuitTagsDataFromLocal().size(), 10);
        }
    }
    // A failure says so and leaves the version, so the next screen tries again.
    auto& defaults = base::UserDefaults::standard();
    defaults.setInteger(QStringLiteral("suitLocalUpdated"), 5);
    defaults.setInteger(QStringLiteral("suitUpdated"), 9);
    // The failure tip is shown and the local version stays 5, below the server's 9, so the next
    // check asks again.
    reply(feedstest::serviceError("标签获取失败"));
    updateSuitTagsIfNeeded();
    runUntilIdle();
    EXPECT_EQ(presenter->tips.last(), "标签获取失败");
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("suitLocalUpdated")), 5);
}

TEST_F(TagListTest, RefreshesCountTheNewOutfitsAndRebuildTheHeader)
{
    reply(tagPage(1, 20));
    open(QStringLiteral("通勤"));
    settle();
    EXPECT_EQ(presenter->tips, QStringList{"为您更新20+张"});
    auto header = screen->tableHeaderView.lock();
    const double w = 375;
    ASSERT_TRUE(screen->brandView.lock());
    // The banner keeps its 600 x 300 ratio at width 375, giving 187.5. The keypoint starts at its
    // bottom, and the header adds 50 below the keypoint for the media line.
    EXPECT_DOUBLE_EQ(screen->brandView.lock()->height(), w * 300 / 600);
    auto point = screen->keyPointView.lock();
    ASSERT_TRUE(point);
    EXPECT_DOUBLE_EQ(point->top(), w / 2);
    ASSERT_TRUE(screen->mediaView());
    EXPECT_EQ(screen->mediaView()->superview(), header);
    EXPECT_DOUBLE_EQ(header->height(), w / 2 + point->height() + 50);

    // 3 outfits not shown before: "3" and nothing after it; the header loses
    // the parts the reply no longer has.
    presenter->tips.clear();
    // Outfits 4 to 23 against the shown 1 to 20 leave 21, 22 and 23 as new, giving "3". Without an
    // image or a media flag, only the keypoint remains in the header.
    reply(tagPage(4, 20, false, QString()));
    screen->refreshView();
    settle();
    EXPECT_EQ(presenter->tips, QStringList{"为您更新3张"});
    EXPECT_FALSE(screen->brandView.lock() && screen->brandView.lock()->superview());
    EXPECT_FALSE(screen->mediaView());
    EXPECT_DOUBLE_EQ(header->height(), point->height());

    // Nothing new: no tip.
    presenter->tips.clear();
    reply(tagPage(4, 20, false, QString()));
    screen->refreshView();
    settle();
    EXPECT_TRUE(presenter->tips.isEmpty());
}

TEST_F(TagListTest, ErrorsShowTwoSecondsLateAndKeepThePage)
{
    reply(tagPage(1, 20));
    open(QStringLiteral("通勤"));
    settle();
    // The next request fails, and scrolling to the bottom asks for page 2 while the load-more cell
    // shows its loading text.
    failNetwork();
    list()->setContentOffset({0, list()->contentSize().height - list()->height()});
    EXPECT_EQ(screen->loadMoreCell()->morePromptLabel->text(), "正在奋力加载，稍等一下下");
    runUntilIdle();
    EXPECT_EQ(lastParam("page"), "2");
    // The error is held back for two seconds: at 1.9 s there is no network tip and loading goes
    // on. At 2.1 s the tip joins the first load's tip, the page falls back to 1 and the 20 rows
    // stay.
    advance(1.9);
    EXPECT_TRUE(presenter->tips.filter(QStringLiteral("网络")).isEmpty());
    EXPECT_TRUE(screen->dataSource()->isLoading);
    advance(0.2);
    EXPECT_EQ(presenter->tips.size(), 2);
    EXPECT_FALSE(screen->dataSource()->isLoading);
    EXPECT_EQ(screen->dataSource()->page, 1);
    EXPECT_EQ(rows(), 20);
    EXPECT_EQ(screen->loadMoreCell()->morePromptLabel->text(), "加载更多");
    // An empty page turns the load-more cell to its end-of-data text.
    reply(tagPage(0, 0));
    screen->loadMoreData();
    settle();
    EXPECT_EQ(screen->loadMoreCell()->morePromptLabel->text(), "没有更多数据啦～");
}

TEST_F(TagListTest, AShortPageDoesNotPageOnByItself)
{
    reply(suitPage(1, 2)); // no header parts
    open(QStringLiteral("通勤"));
    settle();
    ASSERT_EQ(rows(), 2);
    // Two rows fit on screen, so resting at the top or pulling past it sends nothing beyond the
    // first request.
    list()->setContentOffset({0, 0});
    list()->setContentOffset({0, -10});
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 1);
    // Scrolled below its top to the end: the next page.
    reply(suitPage(3, 2));
    list()->setContentOffset({0, list()->contentSize().height - list()->height()});
    runUntilIdle();
    EXPECT_EQ(lastParam("page"), "2");
}

TEST_F(TagListTest, ThemesLineComesBackAfterAMemoryWarning)
{
    QString opened;
    // The subjects route is replaced so the test can record which tag a tap opens.
    screens::directory().outfitFeeds.tagSubjects.fill([&](const QString& tag) {
        opened = tag;
        return std::make_shared<QOVAViewController>();
    });
    reply(tagPage(1, 20));
    open(QStringLiteral("通勤"));
    settle();
    auto line = screen->mediaView();
    ASSERT_TRUE(line);
    // Hidden under another screen, the view goes with a memory warning.
    nav->pushViewController(std::make_shared<QOVAViewController>(), false);
    advance(1);
    screen->didReceiveMemoryWarning();
    ASSERT_FALSE(screen->isViewLoaded());
    nav->popViewControllerAnimated(false);
    advance(1);
    ASSERT_TRUE(screen->isViewLoaded());
    auto header = screen->tableHeaderView.lock();
    EXPECT_EQ(line->superview(), header);
    EXPECT_EQ(line->bottom(), header->height());

    screen->tapInMediaTip();
    EXPECT_EQ(opened, "通勤");
}

TEST_F(TagListTest, RendersFromTheRecordedReply)
{
    // Every tag-list request gets the recorded demo reply. The screenshots, taken before and after
    // scrolling, must be written somewhere.
    answer(QStringLiteral("suit.getListByTag"), feedstest::demoReply(QStringLiteral("suit.getListByTag")));
    open(QStringLiteral("通勤"));
    settle();
    runUntilIdle();
    ASSERT_EQ(rows(), 20);
    EXPECT_FALSE(savePicture(QStringLiteral("tag_list.png")).isEmpty());
    list()->setContentOffset({0, 600});
    runUntilIdle();
    EXPECT_FALSE(savePicture(QStringLiteral("tag_list_scrolled.png")).isEmpty());
}

} // namespace
