/*
 * Covers the custom-tag flow. This includes the three-step tag selector, saving through
 * user.setFavoriteTags, the rule that opens either the custom list or the selector, the list
 * cell's tag text and layout, the list's cache, and grouping under my tags. Stored tags live in
 * user defaults under kCustomSuitTagsKey, and SetUp and TearDown clear both them and the custom
 * suit cache. The selector helpers find a tile by its index in the current step's tagTitleArray. A
 * tile counts as chosen only when its check mark shows and its border is 2 wide. next() waits half
 * a second for the step's slide.
 */
#include "outfits/feeds/CustomSuitListCell.h"
#include "outfits/feeds/CustomSuitListViewController.h"
#include "outfits/feeds/CustomSuitTagSelectorViewController.h"
#include "outfits/feeds/MineCustomTagsViewController.h"
#include "outfits/feeds/OutfitFeedsInstall.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "app/CustomSuitsOpening.h"
#include "app/QOVAAppDelegate.h"

#include "platform/base/clock.h"
#include "platform/base/user_defaults.h"
#include "platform/views/image_view.h"
#include "platform/views/layer.h"
#include "platform/views/text_measure.h"
#include "storage/QOVALocalDataManager.h"

#include <gtest/gtest.h>

namespace {

using feedstest::suitPage;

QStringList storedTags()
{
    QStringList tags;
    // Each stored value is read back as a string, in stored order.
    for (const QVariant& v : base::UserDefaults::standard().arrayForKey(QOVAAppDelegate::kCustomSuitTagsKey))
        tags << v.toString();
    return tags;
}

void store(const QStringList& tags)
{
    auto& defaults = base::UserDefaults::standard();
    // An empty list removes the key instead of storing an empty array.
    if (tags.isEmpty())
        defaults.removeObjectForKey(QOVAAppDelegate::kCustomSuitTagsKey);
    else
        defaults.setObject(QOVAAppDelegate::kCustomSuitTagsKey, QVariant(QVariantList(tags.begin(), tags.end())));
}

class CustomTagsTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        store({});
        QOVALocalDataManager::cleanCustomSuitCache();
    }
    void TearDown() override
    {
        store({});
        QOVALocalDataManager::cleanCustomSuitCache();
        FeedsScreenTest::TearDown();
    }
    // The tiles of the current step's grid, by name.
    std::shared_ptr<ui::View> tile(const QString& name)
    {
        // A tile's view tag equals its name's index in the current step's list. The function
        // returns null when no image view carries that index.
        const int i = int(selector->tagTitleArray.indexOf(name));
        for (const auto& v : selector->viewSelector()->subviews())
            if (std::dynamic_pointer_cast<ui::ImageView>(v) && v->tag() == i)
                return v;
        return nullptr;
    }
    bool chosen(const QString& name)
    {
        auto t = tile(name);
        return t && !t->viewWithTag(CustomSuitTagSelectorViewController::kCheckMarkTag)->isHidden()
            && t->layer().borderWidth() == 2;
    }
    // The name must be offered in the current step, since a missing tile is dereferenced.
    void choose(const QString& name) { selector->selectImageAction(*tile(name)); }
    void next()
    {
        selector->nextStepAction();
        advance(0.5);
    }
    // The screens in below sit between a root and the selector, so save tests can check what
    // leaves the stack.
    void openSelector(const std::vector<std::shared_ptr<ui::ViewController>>& below = {})
    {
        selector = std::make_shared<CustomSuitTagSelectorViewController>();
        auto root = std::make_shared<QOVAViewController>();
        show(root);
        for (const auto& screen : below)
            nav->pushViewController(screen, false);
        nav->pushViewController(selector, false);
        advance(1);
    }
    std::shared_ptr<CustomSuitTagSelectorViewController> selector;
};

TEST_F(CustomTagsTest, StepsKeepTheirChoicesAndLimits)
{
    store({"日系", "约会", "显高"});
    openSelector();
    // Step 1 preselects the one stored tag it offers and counts it.
    EXPECT_EQ(selector->index(), 1);
    EXPECT_TRUE(chosen("日系"));
    EXPECT_EQ(selector->selectCount, 1);
    for (const char* name : {"欧美", "韩系", "森系"})
        choose(QString::fromUtf8(name));
    EXPECT_EQ(selector->selectCount, 4);
    // A fifth choice is refused with a tip and stays unchosen. Dropping 韩系 frees a slot for it.
    choose("清新");
    EXPECT_EQ(presenter->tips.last(), "最多选择4个标签");
    EXPECT_FALSE(chosen("清新"));
    choose("韩系"); // un-choosing one allows another
    choose("清新");
    EXPECT_TRUE(chosen("清新"));

    next();
    EXPECT_EQ(selector->index(), 2);
    EXPECT_TRUE(chosen("约会"));
    EXPECT_EQ(selector->selectCount, 1);
    // Dropping step 2's only choice leaves zero, so next is refused with a tip.
    choose("约会");
    selector->nextStepAction();
    EXPECT_EQ(presenter->tips.last(), "至少选择1个标签");
    EXPECT_EQ(selector->index(), 2);
    choose("聚会");

    // Back to step 1 and forward again: step 2's choice is still there.
    ui::Button back;
    selector->naviBarLeftPressed(back);
    advance(0.5);
    EXPECT_EQ(selector->index(), 1);
    EXPECT_TRUE(chosen("清新"));
    next();
    EXPECT_TRUE(chosen("聚会"));
    EXPECT_FALSE(chosen("约会"));
    next();
    EXPECT_EQ(selector->index(), 3);
    EXPECT_TRUE(chosen("显高"));
    // One table on screen once the slide is over.
    int tables = 0;
    for (const auto& v : selector->view()->subviews())
        tables += bool(std::dynamic_pointer_cast<ui::TableView>(v));
    EXPECT_EQ(tables, 1);
    // Stored tags that are still chosen come first, in stored order. Then come new picks by step
    // and by choice order, while the dropped 约会 and 韩系 are left out.
    EXPECT_EQ(selector->selectTagTitleArray,
              (QStringList{"日系", "显高", "欧美", "森系", "清新", "聚会"}));
}

// The label under a tile names its tag; the tile's picture writes nothing
// of its own (its icon and pattern draw no dark ink).
TEST_F(CustomTagsTest, EachTileNamesItsTagOnce)
{
    openSelector();
    // In each of the three steps, every tile picture must have no pixel with gray below 128.
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        ASSERT_FALSE(selector->tagTitleArray.isEmpty());
        for (const QString& name : selector->tagTitleArray) {
            SCOPED_TRACE(name.toStdString());
            auto picture = std::dynamic_pointer_cast<ui::ImageView>(tile(name));
            ASSERT_TRUE(picture);
            const QImage image = picture->image().qimage();
            ASSERT_FALSE(image.isNull());
            int dark = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    dark += qGray(image.pixel(x, y)) < 128;
            EXPECT_EQ(dark, 0) << "the picture writes a text";
        }
        if (step < 3) {
            // One choice satisfies the at-least-one rule so that the next step can open.
            choose(selector->tagTitleArray.first());
            next();
        }
    }
}

TEST_F(CustomTagsTest, ASaveReplacesTheSelectorWithANewList)
{
    installOutfitFeeds();
    store({"日系", "约会", "显高"});
    auto oldList = std::make_shared<CustomSuitListViewController>();
    auto myTags = std::make_shared<MineCustomTagsViewController>();
    openSelector({oldList, myTags});
    // Leaves the stack as root, old list, my tags and selector, with the selector asked to pop to
    // the root on save.
    selector->shouldPopToRoot = true;
    next();
    next();
    ASSERT_EQ(selector->index(), 3);

    // A refusal and a failure keep the screen and the stored tags.
    reply(R"({"result":0,"msg":"","data":{"result":0}})");
    selector->nextStepAction();
    runUntilIdle();
    EXPECT_EQ(presenter->tips.last(), "设定定制搭配标签失败 --!");
    failNetwork();
    selector->nextStepAction();
    runUntilIdle();
    EXPECT_EQ(nav->topViewController(), selector);
    EXPECT_EQ(storedTags(), (QStringList{"日系", "约会", "显高"}));

    choose("遮PP");
    reply(R"({"result":0,"msg":"","data":{"result":1}})");
    // The two replies are queued in order: the save answer first, then the new list's page 1.
    reply(suitPage(1, 20, QStringLiteral("list")));
    selector->nextStepAction();
    EXPECT_EQ(method(), "user.setFavoriteTags");
    runUntilIdle();
    advance(1);
    auto list = std::dynamic_pointer_cast<CustomSuitListViewController>(nav->topViewController());
    ASSERT_TRUE(list);
    ASSERT_EQ(nav->viewControllers().size(), 2u) << "the old list and my tags went with the selector";
    EXPECT_EQ(list->mineCustomSuitTags, (QStringList{"日系", "约会", "显高", "遮PP"}));
    runUntilIdle();
    EXPECT_EQ(storedTags(), (QStringList{"日系", "约会", "显高", "遮PP"}));
    settle();
    EXPECT_EQ(method(), "suit.getListByFavoriteTags");
    // The new list shows its kNotice tip exactly once.
    EXPECT_EQ(presenter->tips.filter(CustomSuitListViewController::kNotice).size(), 1);
}

TEST_F(CustomTagsTest, OnlyTheChosenTagsAreSaved)
{
    installOutfitFeeds();
    // The service's list kept a name that no step offers.
    store({"通勤", "约会"});
    openSelector();
    choose("日系");
    next();
    EXPECT_TRUE(chosen("约会"));
    next();
    choose("显瘦");
    reply(R"({"result":0,"msg":"","data":{"result":1}})");
    selector->nextStepAction();
    ASSERT_EQ(method(), "user.setFavoriteTags");
    const QUrlQuery query(transport->requests().last().url.query(QUrl::FullyEncoded));
    // Reads every tags[] value from the save request's URL query.
    const QStringList sent = query.allQueryItemValues("tags[]", QUrl::FullyDecoded);
    // 约会 is stored and still chosen, so it comes first, followed by the new picks 日系 and 显瘦.
    EXPECT_EQ(sent, (QStringList{"约会", "日系", "显瘦"}));
    runUntilIdle();
    advance(1);
    runUntilIdle();
    EXPECT_EQ(storedTags(), sent);
    // My tags shows every name that was saved.
    QStringList shown;
    auto mine = std::make_shared<MineCustomTagsViewController>();
    for (const auto& group : mine->mineCustomTagArray())
        shown += group.second;
    shown.sort();
    QStringList saved = sent;
    saved.sort();
    EXPECT_EQ(shown, saved);
}

TEST_F(CustomTagsTest, TheRootStaysWhenTheStackIsShort)
{
    store({"日系", "约会", "显高"});
    selector = std::make_shared<CustomSuitTagSelectorViewController>();
    selector->shouldPopToRoot = true;
    // With the selector as root, a save keeps it and puts the list above it, giving two screens.
    show(selector); // the selector is the stack's root
    next();
    next();
    reply(R"({"result":0,"msg":"","data":{"result":1}})");
    selector->nextStepAction();
    runUntilIdle();
    advance(1);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->viewControllers().front(), selector);
}

TEST_F(CustomTagsTest, TheOpeningRule)
{
    installOutfitFeeds();
    std::vector<screens::Screen> pushed;
    auto push = [&](const screens::Screen& s) { pushed.push_back(s); };

    store({"休闲"});
    // Stored tags open the list at once, without asking for the favourite tags.
    EXPECT_TRUE(openCustomSuits(push));
    runUntilIdle();
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<CustomSuitListViewController>(pushed.back()));
    EXPECT_EQ(sent(QStringLiteral("user.getFavoriteTags")), 0);

    store({});
    // With nothing stored, the favourite tags are fetched. An empty list opens the selector and
    // stores nothing.
    reply(R"({"result":0,"msg":"","data":{"list":{}}})");
    openCustomSuits(push);
    runUntilIdle();
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<CustomSuitTagSelectorViewController>(pushed.back()));
    EXPECT_TRUE(storedTags().isEmpty());

    // A failed fetch pushes nothing and shows one tip.
    failNetwork();
    openCustomSuits(push);
    runUntilIdle();
    EXPECT_EQ(pushed.size(), 2u);
    EXPECT_EQ(presenter->tips.size(), 1);

    // Fetched tags are stored and passed to the list in reply order.
    reply(R"({"result":0,"msg":"","data":{"list":{"0":"欧美","1":"显瘦"}}})");
    openCustomSuits(push);
    runUntilIdle();
    ASSERT_EQ(pushed.size(), 3u);
    auto list = std::dynamic_pointer_cast<CustomSuitListViewController>(pushed.back());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->mineCustomSuitTags, (QStringList{"欧美", "显瘦"}));
    EXPECT_EQ(storedTags(), (QStringList{"欧美", "显瘦"}));
}

TEST(CustomSuitListCellText, PadsLinesAt17To22)
{
    // Each tag becomes "#" plus the name plus trailing spaces whose count varies, as the expected
    // text shows. A single long name gets three spaces, and no tags give an empty string.
    EXPECT_EQ(CustomSuitListCell::tagText({"日系", "约会", "显高", "遮PP", "遮粗腿"}),
              QStringLiteral("#日系   #约会   #显高       #遮PP   #遮粗腿   "));
    const QString longName = QStringLiteral("很长很长很长很长很长很长很长很长很长很长");
    EXPECT_EQ(CustomSuitListCell::tagText({longName}), "#" + longName + "   ");
    EXPECT_EQ(CustomSuitListCell::tagText({}), QString());
}

TEST_F(CustomTagsTest, TaggedCellMeasuresWhatItShows)
{
    auto suit = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 3}, {"userId", 9}, {"width", 600}, {"height", 800}});
    suit->tagsArray = QStringList{"日系", "约会", "显高", "遮PP", "遮粗腿"};
    // Both column widths give a 105-wide tag label. The goods label, collect button and bottom
    // view sit 14, 7 and 5 below it.
    for (int column : {140, 167}) {
        auto cell = CustomSuitListCell::initWithColumnWidth(column);
        cell->layoutCellWithSuitData(suit, suit->tagsArray, true);
        const double height = CustomSuitListCell::heightForCellWithSuitData(suit, suit->tagsArray, true, column);
        EXPECT_DOUBLE_EQ(cell->tagLabel->height(), CustomSuitListCell::tagTextHeight(CustomSuitListCell::tagText(suit->tagsArray)));
        EXPECT_EQ(cell->tagLabel->width(), 105);
        EXPECT_DOUBLE_EQ(cell->goodsLabel->top(), cell->tagLabel->bottom() + 14);
        EXPECT_DOUBLE_EQ(cell->collectButton->top(), cell->tagLabel->bottom() + 7);
        EXPECT_DOUBLE_EQ(cell->bottomBgView->top(), cell->tagLabel->bottom() + 5);
        // The whole text fits the label: nothing is cut.
        const ui::Size needed = ui::measureText(cell->tagLabel->text(), cell->tagLabel->font(), ui::Size{105, 1000},
                                                ui::LineBreakMode::WordWrap);
        EXPECT_LE(needed.height, cell->tagLabel->height() + 0.01) << column;
        // The computed cell height must reach the goods label's bottom.
        EXPECT_LE(cell->goodsLabel->bottom(), height) << column;
    }
}

TEST_F(CustomTagsTest, TheListCountsItsCacheAsRequested)
{
    // A cache of less than 30 minutes: shown, nothing asked.
    {
        auto holder = std::make_shared<QOVAStyleDataSource>();
        auto page = QJsonDocument::fromJson(suitPage(50, 4)).toVariant().toMap()["data"].toMap()["suits"].toMap();
        QList<base::ObjectPtr> items;
        for (const QVariant& v : page)
            items << std::make_shared<QOVASuitData>(v.toMap());
        holder->isRefreshing = true;
        holder->addArrayData(items);
        // Backdated 100 s, under the 1800 s limit, so the list shows the cache without asking.
        holder->lastRefreshTime = base::now() - 100;
        QOVALocalDataManager::saveCustomSuitCacheToLocal(*holder);
    }
    auto list = std::make_shared<CustomSuitListViewController>();
    show(list);
    settle();
    EXPECT_EQ(list->dataSource()->listArray().size(), 4);
    EXPECT_EQ(transport->requestCount(), 0);
    EXPECT_EQ(list->naviBarView.lock()->titleLabel->text(), "定制搭配");

    // Past 30 minutes: page 1 on the next appearance, and it is cached.
    advance(1800);
    reply(suitPage(1, 20, QStringLiteral("list")));
    list->viewWillAppear(false);
    settle();
    EXPECT_EQ(lastParam("page"), "1");
    EXPECT_EQ(list->dataSource()->listArray().size(), 20);
    EXPECT_EQ(QOVALocalDataManager::loadCustomSuitCacheFromLocal()->listArray().size(), 20);
    reply(suitPage(21, 20, QStringLiteral("list")));
    list->loadMoreData();
    settle();
    EXPECT_EQ(list->dataSource()->listArray().size(), 40);
    EXPECT_EQ(QOVALocalDataManager::loadCustomSuitCacheFromLocal()->listArray().size(), 20);
}

TEST_F(CustomTagsTest, ACachedListGoesOnWithPageOneInPlaceOfTheCache)
{
    const QVariantMap cachedPage =
        QJsonDocument::fromJson(suitPage(50, 4)).toVariant().toMap()["data"].toMap()["suits"].toMap();
    // Saved without a refresh, this cache leaves the list on no page.
    QOVAStyleDataSource cache;
    for (const QVariant& suit : cachedPage)
        cache.mutableListArray() << std::make_shared<QOVASuitData>(suit.toMap());
    cache.lastRefreshTime = base::now() - 100;
    QOVALocalDataManager::saveCustomSuitCacheToLocal(cache);
    auto list = std::make_shared<CustomSuitListViewController>();
    show(list);
    settle();
    ASSERT_EQ(list->dataSource()->listArray().size(), 4);
    ASSERT_EQ(transport->requestCount(), 0);

    // The cache counts as no page: its end asks page 1, which replaces the
    // cached outfits rather than following them, and is cached in turn.
    advance(60);
    reply(suitPage(1, 20, QStringLiteral("list")));
    // Because no page was loaded, the end of the list asks page 1. Its 20 outfits replace the 4
    // cached ones and the cache gets a new time. The next call then asks page 2, giving 40.
    list->loadMoreData();
    settle();
    EXPECT_EQ(lastParam("page"), "1");
    EXPECT_EQ(list->dataSource()->listArray().size(), 20);
    EXPECT_EQ(list->dataSource()->page, 1);
    auto cached = QOVALocalDataManager::loadCustomSuitCacheFromLocal();
    EXPECT_EQ(cached->listArray().size(), 20);
    EXPECT_NEAR(cached->lastRefreshTime, base::now(), 1);

    reply(suitPage(21, 20, QStringLiteral("list")));
    list->loadMoreData();
    settle();
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_EQ(list->dataSource()->listArray().size(), 40);
}

TEST_F(CustomTagsTest, MyTagsByGroup)
{
    store({"欧美", "显瘦", "韩系", "不在任何组"});
    auto mine = std::make_shared<MineCustomTagsViewController>();
    const auto& groups = mine->mineCustomTagArray();
    // Every group is listed even when empty. Tags in no group are dropped, and each group keeps
    // the stored order.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0], (QPair<QString, QStringList>{"风格", {"欧美", "韩系"}}));
    EXPECT_EQ(groups[1], (QPair<QString, QStringList>{"场合", {}}));
    EXPECT_EQ(groups[2], (QPair<QString, QStringList>{"体型", {"显瘦"}}));
}

TEST_F(CustomTagsTest, ScreensRender)
{
    store({"日系", "约会", "显高"});
    openSelector();
    runUntilIdle();
    EXPECT_FALSE(savePicture(QStringLiteral("custom_tag_selector.png")).isEmpty());
    next();
    next();
    EXPECT_FALSE(savePicture(QStringLiteral("custom_tag_selector_step3.png")).isEmpty());

    store({"欧美", "韩系", "清新", "约会", "显瘦", "遮PP"});
    auto mine = std::make_shared<MineCustomTagsViewController>();
    show(mine);
    runUntilIdle();
    EXPECT_FALSE(savePicture(QStringLiteral("my_custom_tags.png")).isEmpty());

    QByteArray page = feedstest::demoReply(QStringLiteral("suit.getListByFavoriteTags"));
    // The demo reply's outfits carry their tags.
    QVariantMap reply = QJsonDocument::fromJson(page).toVariant().toMap();
    QVariantMap data = reply["data"].toMap();
    QVariantMap listed = data["list"].toMap();
    // The demo reply must carry a non-empty data.list for the custom list to render.
    ASSERT_FALSE(listed.isEmpty());
    answer(QStringLiteral("suit.getListByFavoriteTags"), page);
    auto list = std::make_shared<CustomSuitListViewController>();
    show(list);
    settle();
    runUntilIdle();
    EXPECT_EQ(list->dataSource()->listArray().size(), 20);
    EXPECT_FALSE(savePicture(QStringLiteral("custom_list.png")).isEmpty());
}

} // namespace
