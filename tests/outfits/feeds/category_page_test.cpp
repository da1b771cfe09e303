/*
 * Tests the category page view in three areas. The first is its hot-tag box, which opens or
 * collapses depending on how many names tag.getSuitList returns. The second is the entries, tiles
 * and hot tags that push list screens. The third is how dragging moves the home screen's bars.
 * SetUp puts the page on the window with a push hook that records screens instead of showing them,
 * shares one style data source with it, and clears the stored custom tags. load() queues a body
 * and swipes the page in so that it fetches.
 */
#include "outfits/feeds/CategoryImpressViewController.h"
#include "outfits/feeds/CategoryListView.h"
#include "outfits/feeds/CustomSuitListViewController.h"
#include "outfits/feeds/OutfitFeedsInstall.h"
#include "outfits/feeds/QOVASpecTagSuitListViewController.h"
#include "outfits/feeds/TagImpressViewController.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "app/QOVAAppDelegate.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"

#include "platform/base/user_defaults.h"
#include "platform/views/button.h"
#include "platform/views/label.h"

#include <gtest/gtest.h>

namespace {

// Puts each name under a numbered key ("0", "1", ...) in data.hot of a successful reply.
QByteArray hotTags(const QStringList& names)
{
    QVariantMap hot;
    for (int i = 0; i < names.size(); ++i)
        hot.insert(QString::number(i), QVariantMap{{"tag", names.at(i)}});
    const QVariantMap reply{{"result", 0}, {"msg", ""}, {"data", QVariantMap{{"hot", hot}}}};
    return QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact);
}

class CategoryPageTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        base::UserDefaults::standard().removeObjectForKey(QOVAAppDelegate::kCustomSuitTagsKey);
        page = CategoryListView::create(window->bounds());
        page->push = [this](const screens::Screen& screen) { pushed.push_back(screen); };
        page->setMyDataSource(holder);
        window->addSubview(page);
    }
    void TearDown() override
    {
        base::UserDefaults::standard().removeObjectForKey(QOVAAppDelegate::kCustomSuitTagsKey);
        page.reset();
        FeedsScreenTest::TearDown();
    }
    QStringList labels() const
    {
        QStringList out;
        for (const auto& label : page->tagView->tags)
            out << label->text();
        return out;
    }
    void load(const QByteArray& body)
    {
        reply(body);
        page->willSwipeIn();
        settle();
    }

    std::shared_ptr<QOVAStyleDataSource> holder = std::make_shared<QOVAStyleDataSource>();
    std::shared_ptr<CategoryListView> page;
    std::vector<screens::Screen> pushed;
};

TEST_F(CategoryPageTest, FourOrMoreHotTagsOpenTheBoxFewerCollapseIt)
{
    EXPECT_TRUE(page->isTagViewOpen());
    // Open, the second tag view sits at 159. Collapsed it sits at 90, and the body's bottom rises
    // by the same 159 - 90 = 69.
    EXPECT_DOUBLE_EQ(page->tagView2->top(), 159);
    const double openHeight = page->categoryView_body->bottom();

    // Three names collapse the box and are not stored in the holder.
    load(hotTags({"通勤", "约会", "小个子"}));
    EXPECT_FALSE(page->isTagViewOpen());
    EXPECT_DOUBLE_EQ(page->tagView2->top(), 90);
    EXPECT_DOUBLE_EQ(page->categoryView_body->bottom(), openHeight - 69);
    // The scrollable height stays 10 below the body's bottom after the collapse.
    EXPECT_DOUBLE_EQ(page->contentSize().height, page->categoryView_body->bottom() + 10);
    EXPECT_TRUE(holder->listArray().isEmpty()) << "three names are not kept";

    // 1801 s is past the page's freshness, so the next swipe fetches again.
    advance(1801);
    load(hotTags({"通勤", "约会", "小个子", "显瘦", "显高", "遮肚腩"}));
    EXPECT_TRUE(page->isTagViewOpen());
    EXPECT_DOUBLE_EQ(page->tagView2->top(), 159);
    // Only the first four of six names get labels, each wrapped in #, while the holder keeps all
    // six.
    EXPECT_EQ(labels(), (QStringList{"#通勤#", "#约会#", "#小个子#", "#显瘦#"}));
    EXPECT_EQ(holder->listArray().size(), 6);

    // A failure later collapses the box, keeps the names and asks again next time.
    advance(1801);
    load(feedstest::serviceError(QStringLiteral("出错了")));
    EXPECT_FALSE(page->isTagViewOpen());
    EXPECT_TRUE(presenter->tips.isEmpty()) << "no tip";
    EXPECT_FALSE(holder->isRequested);
    EXPECT_EQ(holder->listArray().size(), 6);
    load(hotTags({"a", "b", "c", "d"}));
    // Four fetches so far: the three timed loads plus this one. It needed no clock change because
    // the failure left isRequested false.
    EXPECT_EQ(sent("tag.getSuitList"), 4);
    EXPECT_TRUE(page->isTagViewOpen());

    // Fresh: swiping in again asks for nothing; the holder is marked while loading.
    page->willSwipeIn();
    settle();
    EXPECT_EQ(sent("tag.getSuitList"), 4);
    advance(1801);
    // Holding replies and a zero idle wait keep the request open, so isLoading is visible. The
    // second swipe adds nothing beyond the fifth request.
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    page->willSwipeIn();
    EXPECT_TRUE(holder->isLoading);
    page->willSwipeIn();
    advance(0.1);
    EXPECT_EQ(sent("tag.getSuitList"), 5);
    // Restores normal replies and releases the held request before the test ends.
    loop().setIdleWaitLimit(30);
    transport->setHolding(false);
    reply(hotTags({"a", "b", "c", "d"}));
    transport->releaseAll();
    settle();
}

TEST_F(CategoryPageTest, EntriesTilesAndHotTagsOpenTheirLists)
{
    // Registers the feed screens so that the actions build real controllers.
    installOutfitFeeds();
    // Entries 0, 1 and 3 push the age list with type 1, the age list with type 2 and the 一周热门
    // category list, in that order.
    for (int i : {0, 1, 3})
        page->categoryTagAction(i);
    ASSERT_EQ(pushed.size(), 3u);
    auto girl = std::dynamic_pointer_cast<QOVASpecTagSuitListViewController>(pushed[0]);
    auto lady = std::dynamic_pointer_cast<QOVASpecTagSuitListViewController>(pushed[1]);
    auto weekly = std::dynamic_pointer_cast<CategoryImpressViewController>(pushed[2]);
    ASSERT_TRUE(girl && lady && weekly);
    EXPECT_EQ(girl->suitSpecType(), 1);
    EXPECT_EQ(lady->suitSpecType(), 2);
    EXPECT_EQ(weekly->categoryData()->outputAsDictionary().value("name").toString(), "一周热门");

    // 定制搭配 with names on the device: the custom list at once.
    base::UserDefaults::standard().setObject(QOVAAppDelegate::kCustomSuitTagsKey, QVariant(QVariantList{"甜美", "约会"}));
    // With tags already stored, entry 2 pushes the custom list at once, carrying those tags.
    page->categoryTagAction(2);
    ASSERT_EQ(pushed.size(), 4u);
    auto custom = std::dynamic_pointer_cast<CustomSuitListViewController>(pushed[3]);
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->mineCustomSuitTags, (QStringList{"甜美", "约会"}));

    // 23 tiles, each opening its tag's outfits.
    ASSERT_EQ(page->tiles.size(), 23);
    page->tiles.at(0)->meTaped();
    ASSERT_EQ(pushed.size(), 5u);
    EXPECT_TRUE(std::dynamic_pointer_cast<TagImpressViewController>(pushed[4]));
    // With its tag cleared, a tile's tap pushes nothing.
    page->tiles.at(1)->tagTitle.clear();
    page->tiles.at(1)->meTaped();
    EXPECT_EQ(pushed.size(), 5u) << "a tile without a tag opens nothing";

    // A hot tag before any came: nothing; with one: its list.
    page->tagView->tagButtonAction(0);
    EXPECT_EQ(pushed.size(), 5u);
    page->tagView->layoutViewWithData({"通勤", "约会", "小个子", "显瘦"});
    page->tagView->tagButtonAction(3);
    ASSERT_EQ(pushed.size(), 6u);
    EXPECT_TRUE(std::dynamic_pointer_cast<TagImpressViewController>(pushed[5]));
}

TEST_F(CategoryPageTest, ScrollingMovesTheHomesBarsAndRenders)
{
    struct Home : ImpressVCSyncDelegate {
        // Records the hidden flag from each call, so the last entry is the bars' latest state.
        void hideBarsWithAnimation(bool, bool hidden) override { bars.push_back(hidden); }
        void clearFollowTipView() override {}
        std::vector<bool> bars;
    };
    auto home = std::make_shared<Home>();
    page->barHideDelegate = home;
    ui::Point target;
    page->setContentOffset({0, 30});
    page->scrollViewWillEndDragging(*page, {0, 0.5}, target);
    // At offset 30, below 50, a slow drag shows the bars. At offset 300 the same drag hides them.
    EXPECT_EQ(home->bars.back(), false) << "below 50 every step shows them";
    page->setContentOffset({0, 300});
    page->scrollViewWillEndDragging(*page, {0, 0.5}, target);
    EXPECT_EQ(home->bars.back(), true);
    const auto before = home->bars.size();
    page->setContentOffset({0, 40});
    // At velocity 1.5, even offset 40 hides the bars.
    page->scrollViewWillEndDragging(*page, {0, 1.5}, target);
    EXPECT_GT(home->bars.size(), before);
    EXPECT_EQ(home->bars.back(), true) << "a fast fling hides them anywhere";
    page->setContentOffset({0, 0});

    load(feedstest::demoReply(QStringLiteral("tag.getSuitList")));
    advance(1);
    runUntilIdle();
    EXPECT_TRUE(page->isTagViewOpen());
    EXPECT_TRUE(QFile::exists(savePicture(QStringLiteral("category_page.png"))));
    advance(1801);
    // A single name collapses the box for the second picture.
    load(hotTags({"通勤"}));
    EXPECT_TRUE(QFile::exists(savePicture(QStringLiteral("category_page_collapsed.png"))));
}

} // namespace
