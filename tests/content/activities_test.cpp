// Outfit activities: the cached list and its refresh rule, the card, an
// activity's page (header, running and over, paging, likes and deletions
// reported from the detail pager) and the publish form's picker.

#include "tests/content/content_support.h"

#include "content/ContentInstall.h"
#include "content/activities/ActivityDetailViewController.h"
#include "content/activities/ActivityListViewController.h"
#include "content/activities/SuitAddActivityViewController.h"

#include "core/QOVAGoodsListData.h"
#include "platform/device/url_opener.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/NaviBarView.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleCollectionView.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using contenttest::keyed;
using contenttest::okReply;

// Builds one activity record in the shape the server replies with. The name is "活动" followed by
// the id, which the card, page and picker checks match against. The open flag goes out as 1 or 0,
// and the counts are fixed at 12 joined and 34 outfits so the card labels have known values.
QVariantMap activityDict(qint64 id, bool open, const QString& description = QString())
{
    return {{"activityId", id}, {"name", QStringLiteral("活动%1").arg(id)}, {"isOpen", open ? 1 : 0}, {"joinUserCount", 12},
            {"suitCount", 34}, {"startTime", 1772000000}, {"endTime", 1774600000}, {"description", description},
            {"image", "http://127.0.0.1:8080/img/c/banner/x/1.jpg"}};
}

// Reply for one activity-list page holding count records with ids first, first+1 and so on. They
// alternate open and closed, starting with open. A count of 0 gives an empty list, which the list
// takes as its end.
QByteArray activityPage(int first, int count)
{
    QVariantList items;
    for (int i = 0; i < count; ++i)
        items << activityDict(first + i, i % 2 == 0);
    return okReply({{"list", keyed(items)}});
}

// Reply for an activity's info page: count outfits with ids from firstSuit on, all by user 7,
// 600×800, collectCount 3. The activity record is attached only when the map is non-empty, so a
// reply can carry outfits alone.
QByteArray infoPage(const QVariantMap& activity, int firstSuit, int count)
{
    QVariantList suits;
    for (int i = 0; i < count; ++i)
        suits << QVariantMap{{"suitId", firstSuit + i}, {"userId", 7}, {"image", "http://127.0.0.1:8080/img/o/x/1.jpg"},
                             {"width", 600}, {"height", 800}, {"collectCount", 3}};
    QVariantMap data{{"suits", keyed(suits)}};
    if (!activity.isEmpty())
        data.insert("activity", activity);
    return okReply(data);
}

// Empties the activity cache both before and after each test. Without this, a cache left by one
// test would stop the refresh that another test expects.
class ActivitiesTest : public contenttest::ContentScreenTest {
protected:
    void SetUp() override
    {
        ContentScreenTest::SetUp();
        installContent();
        clearCache();
    }
    void TearDown() override
    {
        clearCache();
        ContentScreenTest::TearDown();
    }
    // Saving an empty data source is how the cache is emptied.
    static void clearCache()
    {
        QOVAStyleDataSource empty;
        QOVALocalDataManager::saveActivityDataToLocal(empty);
    }
    // Caches count open activities with ids from 500, then moves the fake clock forward by age
    // seconds. The clock moves after the save because the list judges the cache's age from when it
    // was saved, as the 29-minute and 30-minute cases rely on.
    void writeCache(int count, double age)
    {
        QOVAStyleDataSource holder;
        QList<std::shared_ptr<QOVAActivityData>> items;
        for (int i = 0; i < count; ++i)
            items << std::make_shared<QOVAActivityData>(activityDict(500 + i, true));
        holder.addArrayData(items);
        QOVALocalDataManager::saveActivityDataToLocal(holder);
        clock->advanceBy(age);
    }
    // Opens the page for one activity and lets its first request finish. Callers must queue the
    // reply before calling.
    std::shared_ptr<ActivityDetailViewController> openActivity(qint64 id)
    {
        auto page = std::make_shared<ActivityDetailViewController>();
        page->setActivityId(id);
        show(page);
        settle();
        return page;
    }
};

// The cases bracket the half-hour rule from both sides. A cache 29 minutes old is kept with no
// request, while one 30 minutes and 1 second old is refreshed. An empty cache always asks.
TEST_F(ActivitiesTest, TheListRefreshesWhenEmptyOrOlderThanHalfAnHour)
{
    const struct {
        const char* name;
        int cached;
        double age;
        bool refreshes;
    } cases[] = {
        {"no cache", 0, 0, true},
        {"29 minutes old", 3, 29 * 60, false},
        {"30 minutes and 1 second old", 3, 30 * 60 + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearCache();
        if (c.cached > 0)
            writeCache(c.cached, c.age);
        // Drops requests from earlier cases so sent() counts only what opening this list asks for.
        transport->clearRequests();
        answer("beautysuit.getActivityList", activityPage(1, 5));
        auto list = std::make_shared<ActivityListViewController>();
        show(list);
        settle();
        if (c.cached == 0)
            savePicture("activity-list.png");
        EXPECT_EQ(sent("beautysuit.getActivityList"), c.refreshes ? 1 : 0);
        // A refresh replaces the rows with the 5 from the reply. Without one, the 3 cached rows
        // are shown as they are.
        EXPECT_EQ(list->dataSource()->listArray().size(), c.refreshes ? 5 : c.cached);
        if (c.refreshes) {
            EXPECT_EQ(lastParam("page"), "1");
            EXPECT_EQ(lastParam("pageSize"), "20");
            auto cached = QOVALocalDataManager::loadActivityListDataFromLocal();
            ASSERT_TRUE(cached);
            EXPECT_EQ(cached->listArray().size(), 5) << "a refresh rewrites the cache";
        }
    }
}

TEST_F(ActivitiesTest, OnlyARefreshWritesTheCacheAndAnEmptyPageEndsTheList)
{
    // Exactly 20 rows fill one page of pageSize 20, so the list must still allow a next page.
    contenttest::ScreenSize size(320, 568);
    QVariantList items;
    for (int i = 0; i < 20; ++i)
        items << activityDict(1 + i, true);
    reply(okReply({{"list", keyed(items)}}));
    auto list = std::make_shared<ActivityListViewController>();
    show(list);
    settle();
    ASSERT_EQ(list->dataSource()->listArray().size(), 20);
    auto t = list->tableView.lock();
    // Paging is triggered by scrolling to the bottom, not by an extra row, so the row count equals
    // the record count.
    EXPECT_EQ(t->numberOfRowsInSection(0), 20) << "no load-more row";
    // Each row is the 135-point banner plus 65 points for the text under it.
    EXPECT_NEAR(list->heightForRowAtIndexPath(*t, {0, 0}), 135 + 65, 1e-9);

    reply(activityPage(21, 3));
    // Scrolling until the bottom edge meets the content end asks for page 2.
    t->setContentOffset({0, t->contentSize().height - t->height()});
    settle();
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_EQ(list->dataSource()->listArray().size(), 23);
    // Only page 1 is written to the cache: it still holds 20 while the list has grown to 23.
    EXPECT_EQ(QOVALocalDataManager::loadActivityListDataFromLocal()->listArray().size(), 20) << "a next page is not cached";

    // An empty page marks the list as finished through noMoreData.
    reply(activityPage(0, 0));
    t->setContentOffset({0, t->contentSize().height - t->height()});
    settle();
    EXPECT_TRUE(list->dataSource()->noMoreData);
    const int asked = sent("beautysuit.getActivityList");
    // Leaving the bottom by one point and coming back would ask again if paging were still live;
    // the unchanged count shows it is not.
    t->setContentOffset({0, t->contentSize().height - t->height() - 1});
    t->setContentOffset({0, t->contentSize().height - t->height()});
    settle();
    EXPECT_EQ(sent("beautysuit.getActivityList"), asked);

    // A failed refresh keeps the rows and tells after 2 seconds.
    failNetwork();
    list->refreshView();
    runUntilIdle();
    // The failure tip waits 2 seconds. None is shown at 1.5 s, one is shown by 2.5 s, and the 23
    // rows stay.
    advance(1.5);
    EXPECT_TRUE(presenter->tips.isEmpty());
    settle();
    advance(1);
    EXPECT_EQ(presenter->tips.size(), 1);
    EXPECT_EQ(list->dataSource()->listArray().size(), 23);
}

TEST_F(ActivitiesTest, TheCardShowsCountsAndTheState)
{
    // An open activity shows "正在进行" in pink at width 60, and a closed one shows "已结束" at width 40.
    // Both are right-aligned with the image, with the clock icon 3 points to the label's left.
    // Null data shows zero counts.
    contenttest::ScreenSize size(320, 568);
    ActivityListCell card;
    card.layoutWithActivityData(std::make_shared<QOVAActivityData>(activityDict(1, true)));
    EXPECT_EQ(card.personCountLabel->text(), QStringLiteral("12人参与"));
    EXPECT_EQ(card.daCountLabel->text(), QStringLiteral("34张搭配"));
    EXPECT_EQ(card.stateTitleLabel->text(), QStringLiteral("正在进行"));
    EXPECT_EQ(card.stateTitleLabel->textColor(), ui::Color::rgb255(255, 121, 168));
    EXPECT_DOUBLE_EQ(card.stateTitleLabel->width(), 60);
    EXPECT_DOUBLE_EQ(card.stateTitleLabel->right(), card.mainImageView->right());
    EXPECT_DOUBLE_EQ(card.clockIconImageView->right(), card.stateTitleLabel->left() - 3);
    EXPECT_DOUBLE_EQ(card.mainImageView->height(), 135);

    card.layoutWithActivityData(std::make_shared<QOVAActivityData>(activityDict(2, false)));
    EXPECT_EQ(card.stateTitleLabel->text(), QStringLiteral("已结束"));
    EXPECT_DOUBLE_EQ(card.stateTitleLabel->width(), 40);
    EXPECT_DOUBLE_EQ(card.stateTitleLabel->right(), card.mainImageView->right());

    card.layoutWithActivityData(nullptr);
    EXPECT_EQ(card.personCountLabel->text(), QStringLiteral("0人参与"));
    EXPECT_EQ(card.daCountLabel->text(), QStringLiteral("0张搭配"));
}

TEST_F(ActivitiesTest, TheActivityPageShowsRunningAndOver)
{
    contenttest::ScreenSize size(320, 568);
    const struct {
        bool open;
        const char* title;
        bool enabled;
        bool camera;
    } cases[] = {{true, "      立即上传", true, true}, {false, "活动已结束", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The description holds exactly one web address, which must become one link button that
        // hands its address to the device opener.
        reply(infoPage(activityDict(31, c.open, "规则见 https://www.example.com/rules 。"), 1, 20));
        auto page = openActivity(31);
        EXPECT_EQ(lastParam("activityId"), "31");
        EXPECT_EQ(lastParam("pageSize"), "20");
        ASSERT_TRUE(page->activityData);
        auto list = page->collectionView.lock();
        EXPECT_FALSE(list->isHidden());
        EXPECT_EQ(page->dataSource()->listArray().size(), 20);
        auto button = page->activityStateButton.lock();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->currentTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(button->isEnabled(), c.enabled);
        EXPECT_EQ(!button->viewWithTag(111)->isHidden(), c.camera);
        // The time label must equal what timeSpanText builds from the same record, with start and
        // end joined by " ~ ".
        EXPECT_EQ(page->activityDetailTimeLabel.lock()->text(),
                  ActivityDetailViewController::timeSpanText(page->activityData.get()));
        EXPECT_TRUE(page->activityDetailTimeLabel.lock()->text().contains(" ~ "));
        auto text = page->activityTextLabel.lock();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->linkButtons().size(), 1u) << "the web address is a link";
        device::clearOpenedURLs();
        text->linkPushed(*text->linkButtons().front());
        EXPECT_EQ(device::openedURLs(), QList<QUrl>{QUrl("https://www.example.com/rules")}) << "opened outside the app";
        EXPECT_EQ(page->activityListCell.lock()->titleLabel->text(), QStringLiteral("活动31"));
        savePicture(c.open ? "activity-page-running.png" : "activity-page-over.png");
    }
}

TEST_F(ActivitiesTest, ALaterPageKeepsTheActivityAndDropsRepeats)
{
    contenttest::ScreenSize size(320, 568);
    // Page 1 carries outfits 1 to 20, and page 2 starts again at 20. The repeat is dropped, so 20
    // + 5 - 1 = 24. The activity 99 record on page 2 is ignored, so the button and header height
    // stay those of activity 31.
    reply(infoPage(activityDict(31, true), 1, 20));
    auto page = openActivity(31);
    ASSERT_EQ(page->dataSource()->listArray().size(), 20);
    const auto activity = page->activityData;
    const double headerBefore = page->collectionView.lock()->headerView()->height();

    // Page 2 repeats outfit 20 and carries another activity record, which is ignored.
    reply(infoPage(activityDict(99, false), 20, 5));
    page->loadMoreData();
    settle();
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_EQ(page->activityData, activity);
    EXPECT_EQ(page->dataSource()->listArray().size(), 24);
    EXPECT_EQ(page->activityStateButton.lock()->currentTitle(), QStringLiteral("      立即上传"));
    EXPECT_DOUBLE_EQ(page->collectionView.lock()->headerView()->height(), headerBefore);
}

TEST_F(ActivitiesTest, AFailedFirstLoadLeavesThePageEmpty)
{
    // A service error on the first load leaves activityData empty and the grid hidden. The error
    // tip appears only after about 2 seconds.
    reply(feedstest::serviceError("活动不存在"));
    auto page = openActivity(5);
    EXPECT_FALSE(page->activityData);
    EXPECT_TRUE(page->collectionView.lock()->isHidden());
    advance(2.1);
    settle();
    EXPECT_EQ(presenter->tips, QStringList{"活动不存在"});
    EXPECT_TRUE(page->collectionView.lock()->isHidden());
}

TEST_F(ActivitiesTest, LikeAndDeleteReportsFromTheDetailPager)
{
    contenttest::ScreenSize size(320, 568);
    reply(infoPage(activityDict(31, true), 1, 4));
    auto page = openActivity(31);
    // Outfit 3 of 4 is liked while another screen is on top, as the detail pager reports it.
    auto suit = std::dynamic_pointer_cast<QOVASuitData>(page->dataSource()->listArray().at(2));
    ASSERT_TRUE(suit);
    const int before = suit->collectCount;

    // A like on a pushed detail: the tile shows it on return without a request.
    auto detail = std::make_shared<ui::ViewController>();
    nav->pushViewController(detail, false);
    settle();
    transport->clearRequests();
    // The report updates the record in place, raising isCollected and the count by one. It only
    // flags datachanged, so the grid is redrawn on return, which then clears the flag and sends
    // nothing.
    page->updateCollectSuitWithSuitId(suit->suitId, suit->userId, true);
    EXPECT_TRUE(page->datachanged);
    EXPECT_TRUE(suit->isCollected);
    EXPECT_EQ(suit->collectCount, before + 1);
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(page->datachanged);
    EXPECT_TRUE(transport->requests().isEmpty());

    // Deleting an own outfit there refreshes the page.
    reply(infoPage(activityDict(31, true), 1, 3));
    // Deleting an outfit reloads from page 1. The 3-outfit reply replaces the 4 shown before.
    page->didDeleteSuit();
    settle();
    EXPECT_EQ(sent("beautysuit.getActivityInfo"), 1);
    EXPECT_EQ(lastParam("page"), "1");
    EXPECT_EQ(page->dataSource()->listArray().size(), 3);
}

TEST_F(ActivitiesTest, ThePickerMarksTheChosenActivityAndTellsTheCaller)
{
    contenttest::ScreenSize size(320, 568);
    const struct {
        qint64 selected;
        int pinkRow; // -1: none
    } cases[] = {{0, -1}, {32, 1}, {77, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        reply(okReply({{"list", keyed({activityDict(31, true), activityDict(32, true), activityDict(33, true)})}}));
        QList<qint64> chosen;
        // The picker is built through the screen directory, and the callback records the id of
        // each activity chosen.
        auto picker = screens::directory().content.suitAddActivity(
            c.selected, [&](const std::shared_ptr<QOVAActivityData>& activity) { chosen << activity->activityId; });
        auto typed = std::dynamic_pointer_cast<SuitAddActivityViewController>(picker);
        ASSERT_TRUE(typed);
        auto root = std::make_shared<ui::ViewController>();
        show(root);
        nav->pushViewController(picker, false);
        settle();
        auto t = typed->tableView.lock();
        ASSERT_FALSE(t->isHidden());
        ASSERT_EQ(t->numberOfRowsInSection(0), 3);
        EXPECT_EQ(typed->naviBarView->titleLabel->text(), QStringLiteral("添加活动"));
        for (int row = 0; row < 3; ++row) {
            auto cell = typed->cellForRowAtIndexPath(*t, {0, row});
            EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("#活动%1#").arg(31 + row));
            EXPECT_EQ(cell->textLabel()->textColor(),
                      row == c.pinkRow ? ui::Color::rgb255(255, 121, 168) : ui::Color::rgb255(51, 51, 51));
            // The view tagged 100 starts at 0 in the last row and at 10 in the others.
            EXPECT_DOUBLE_EQ(cell->contentView()->viewWithTag(100)->left(), row == 2 ? 0 : 10);
        }
        if (c.selected == 32)
            savePicture("activity-picker.png");
        // Choosing row 2 passes activity 33 to the callback once and pops the picker back to the
        // root.
        typed->didSelectRowAtIndexPath(*t, {0, 2});
        settle();
        EXPECT_EQ(chosen, QList<qint64>{33});
        EXPECT_EQ(nav->topViewController(), root) << "the picker closed";
    }
}

TEST_F(ActivitiesTest, ThePickerWithoutACallerStaysAndAFailureKeepsWaiting)
{
    reply(okReply({{"list", keyed({activityDict(31, true)})}}));
    auto picker = std::make_shared<SuitAddActivityViewController>();
    auto root = std::make_shared<ui::ViewController>();
    show(root);
    nav->pushViewController(picker, false);
    settle();
    auto t = picker->tableView.lock();
    // With no callback, choosing a row leaves the picker on top.
    picker->didSelectRowAtIndexPath(*t, {0, 0});
    settle();
    EXPECT_EQ(nav->topViewController(), picker);

    // After a service error the table stays hidden, the message becomes a tip and the waiting view
    // keeps loading.
    reply(feedstest::serviceError("网络不给力"));
    auto failing = std::make_shared<SuitAddActivityViewController>();
    nav->pushViewController(failing, false);
    settle();
    EXPECT_TRUE(failing->tableView.lock()->isHidden());
    EXPECT_EQ(presenter->tips, QStringList{"网络不给力"});
    EXPECT_TRUE(failing->waitingView()->isLoading()) << "the spinner keeps turning";

    // A list with no items still shows the table, with zero rows.
    reply(okReply({{"list", QVariantMap{}}}));
    auto empty = std::make_shared<SuitAddActivityViewController>();
    nav->pushViewController(empty, false);
    settle();
    EXPECT_FALSE(empty->tableView.lock()->isHidden());
    EXPECT_EQ(empty->tableView.lock()->numberOfRowsInSection(0), 0);
}

} // namespace
