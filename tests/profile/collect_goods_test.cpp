// The goods waterfall of a user: the cached liked goods, the published mode,
// the filter's answer, empty texts and the late failure tip.

#include "tests/profile/profile_support.h"

#include "profile/CollectGoodsViewController.h"

#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"

#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/views/button.h"
#include "storage/QOVALocalDataManager.h"

using namespace profiletest;

namespace {

// Builds one page under the given key. Its goods map is keyed "0", "1", and so on, with ids
// running from first; for example, first 10 and count 3 give ids 10, 11, 12. A count of 0 gives an
// empty map, which the tests use as the reply that ends a list.
QByteArray goodsReply(const QString& key, int first, int count)
{
    QVariantMap goods;
    for (int i = 0; i < count; ++i)
        goods.insert(QString::number(i), QVariantMap{{"goodsId", first + i}, {"price", 59}, {"title", QStringLiteral("针织衫 %1").arg(first + i)},
                                                     {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(first + i)},
                                                     {"width", 600}, {"height", 800}});
    return okReply({{key, goods}});
}

// Reads goodsId from each item of the shown list in order, so it assumes every item casts to
// QOVAGoodsData.
QList<qint64> ids(const CollectGoodsViewController& screen)
{
    QList<qint64> out;
    for (const auto& item : screen.dataSource->listArray())
        out << std::dynamic_pointer_cast<QOVAGoodsData>(item)->goodsId;
    return out;
}

// Only goodsId is set, which is all the cache comparisons read.
QList<std::shared_ptr<QOVAGoodsInfoData>> cachedGoods(int first, int count)
{
    QList<std::shared_ptr<QOVAGoodsInfoData>> list;
    for (int i = 0; i < count; ++i) {
        auto g = std::make_shared<QOVAGoodsInfoData>();
        g->goodsId = first + i;
        list << g;
    }
    return list;
}

} // namespace

class CollectGoodsTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        registerAccount(true);
        // Seeds the liked cache with ids 1 and 2, so each test can tell cached goods from goods
        // that came in a reply.
        QOVALocalDataManager::saveMyCollectDataToLocal(cachedGoods(1, 2));
        answerPages(QStringLiteral("none"), {}, {});
    }
    void TearDown() override
    {
        // Empties the liked cache so that the seeded or replaced ids do not carry into another
        // test.
        QOVALocalDataManager::saveMyCollectDataToLocal({});
        ProfileTest::TearDown();
    }
    QList<qint64> cacheIds()
    {
        QList<qint64> out;
        // Returns an empty list when nothing is cached.
        if (auto cached = QOVALocalDataManager::loadMyCollectDataFromLocal())
            for (const auto& g : *cached)
                out << g->goodsId;
        return out;
    }
};

TEST_F(CollectGoodsTest, LikedModeShowsTheCacheFirstAndAFilteredPageNeverOverwritesIt)
{
    // The first ask answers 10, 11, 12, and any later ask gets the empty page.
    answerPages("goods.getCollectList", {goodsReply("goodsList", 10, 3)}, goodsReply("goodsList", 0, 0));
    auto screen = std::make_shared<CollectGoodsViewController>();
    // The constructor alone fills the list from the cache, before the screen is shown or anything
    // is asked.
    EXPECT_EQ(ids(*screen), (QList<qint64>{1, 2})) << "the cached liked goods show before any reply";
    show(screen);
    settle();
    EXPECT_EQ(sent("goods.getCollectList"), 1);
    EXPECT_EQ(ids(*screen), (QList<qint64>{10, 11, 12}));
    EXPECT_EQ(cacheIds(), (QList<qint64>{10, 11, 12}));
    EXPECT_EQ(screen->naviBarView()->title(), "我喜欢的宝贝");

    // Drops the pages scripted before, so the next script starts again from its first page.
    paged_.clear();
    answerPages("goods.getCollectList", {goodsReply("goodsList", 40, 1)}, goodsReply("goodsList", 0, 0));
    screen->didSelectCategory(QStringLiteral("上衣"));
    settle();
    EXPECT_EQ(feedstest::param(last("goods.getCollectList"), "categoryName"), "上衣");
    EXPECT_EQ(ids(*screen), (QList<qint64>{40}));
    // The filtered page replaces the list, but the cache keeps the unfiltered first page.
    EXPECT_EQ(cacheIds(), (QList<qint64>{10, 11, 12})) << "a filtered page is not the cache of all liked goods";
    EXPECT_EQ(screen->naviBarView()->title(), "上衣");

    // The same category again neither reloads nor retitles.
    const int before = sent("goods.getCollectList");
    // The title is set to x so that a retitle by the repeated choice would show.
    screen->naviBarView()->setTitle(QStringLiteral("x"));
    screen->didSelectCategory(QStringLiteral("上衣"));
    settle();
    EXPECT_EQ(sent("goods.getCollectList"), before);
    EXPECT_EQ(screen->naviBarView()->title(), "x");

    // nullopt stands for all categories and brings back the liked title.
    screen->didSelectCategory(std::nullopt);
    settle();
    EXPECT_EQ(screen->naviBarView()->title(), "我喜欢的宝贝");
}

TEST_F(CollectGoodsTest, PublishedModeDropsTheLikedGoodsAndHidesTheFilterButton)
{
    answerPages("goods.getListByUserId", {goodsReply("goodsList", 70, 2)}, goodsReply("goodsList", 0, 0));
    auto screen = std::make_shared<CollectGoodsViewController>();
    // The mode and user id are set before the screen shows, so the first ask already carries
    // viewUserId 801.
    screen->setIsGetUserList(true);
    screen->userId = 801;
    // Unlike the liked mode, the published mode starts with an empty list instead of the cache.
    EXPECT_TRUE(screen->dataSource->listArray().isEmpty());
    show(screen);
    settle();
    EXPECT_EQ(feedstest::param(last("goods.getListByUserId"), "viewUserId"), "801");
    EXPECT_EQ(ids(*screen), (QList<qint64>{70, 71}));
    EXPECT_EQ(screen->naviBarView()->title(), "发布的宝贝");
    EXPECT_TRUE(screen->naviBarView()->rightButton->isHidden());
    EXPECT_EQ(cacheIds(), (QList<qint64>{1, 2})) << "published goods never enter the liked cache";
    savePicture("collect-goods-published.png");
}

TEST_F(CollectGoodsTest, AnEmptyFirstPageShowsTheModesTextAndNoFooter)
{
    struct Case {
        bool published;
        QString method;
        QString text;
    };
    const Case cases[] = {
        {false, "goods.getCollectList", "快快去寻找你喜欢的宝贝吧～"},
        {true, "goods.getListByUserId", "哎哟，还没有发布任何宝贝哦~ "},
    };
    for (const auto& c : cases) {
        paged_.clear();
        // Both modes get an empty first page. The header stays, but no footer shows and the list
        // counts as ended.
        answerPages(c.method, {goodsReply("goodsList", 0, 0)}, goodsReply("goodsList", 0, 0));
        auto screen = std::make_shared<CollectGoodsViewController>();
        screen->setIsGetUserList(c.published);
        show(screen);
        settle();
        EXPECT_TRUE(screen->dataSource->listArray().isEmpty());
        EXPECT_EQ(screen->emptyText(), c.text);
        ASSERT_TRUE(screen->collectionView()->headerView());
        EXPECT_FALSE(screen->collectionView()->footerView());
        EXPECT_TRUE(screen->dataSource->noMoreData);
        if (!c.published)
            savePicture("collect-goods-liked-empty.png");
    }
}

TEST_F(CollectGoodsTest, AFailureTipsAfterTwoSecondsAndKeepsTheList)
{
    answers_.insert("goods.getCollectList", feedstest::serviceError("服务繁忙"));
    auto screen = std::make_shared<CollectGoodsViewController>();
    show(screen);
    // Right after the failure, no tip shows yet and the list still counts as loading.
    runUntilIdle();
    EXPECT_TRUE(presenter->tips.isEmpty());
    EXPECT_TRUE(screen->dataSource->isLoading);
    // Two seconds on, the delayed failure shows its tip and ends loading, while the cached 1, 2
    // stay listed.
    advance(2.0);
    runUntilIdle();
    EXPECT_TRUE(presenter->tips.contains("服务繁忙"));
    EXPECT_FALSE(screen->dataSource->isLoading);
    EXPECT_EQ(ids(*screen), (QList<qint64>{1, 2}));
}

// Pages asked under one category and answered after the user chose another:
// the list and the cache of all liked goods hold only the category chosen
// last, whichever order the replies come in.
TEST_F(CollectGoodsTest, APageOfACategoryLeftIsDroppedWhateverOrderTheRepliesCome)
{
    // Goods by category and page; "裙子" is refused.
    transport->setResponder([](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
        const QString category = feedstest::param(request, "categoryName");
        const int page = feedstest::param(request, "page").toInt();
        if (category == QStringLiteral("裙子"))
            return net::ScriptedTransport::Reply::withBody(feedstest::serviceError("裙子失败"));
        // All categories start at 10 with three goods, 上衣 at 40 and any other category at 50 with
        // one good each. A later page gives one good at first plus 5; for example, page 2 of 上衣
        // gives 45.
        const int first = category.isEmpty() ? 10 : category == QStringLiteral("上衣") ? 40 : 50;
        return net::ScriptedTransport::Reply::withBody(page == 1 ? goodsReply("goodsList", first, category.isEmpty() ? 3 : 1)
                                                                 : goodsReply("goodsList", first + 5, 1));
    });
    // A Release lets one held reply through: "oldest" is index 0 and "newest" is the last held
    // index. When nothing is held, it does nothing.
    enum Kind { Choose, Release, MoreOfThePage };
    struct Step {
        Kind kind;
        QString value; // Choose: the category ("" for all); Release: "oldest" or "newest"
    };
    // The empty string stands for all categories in a Choose step.
    const QString all;
    struct Case {
        const char* name;
        QList<Step> steps;
        QList<qint64> listed;
        QList<qint64> cached;
        QString title;
    };
    // In the third case, 上衣 is chosen before the first page of all arrives, so the all page is
    // dropped and only 40 lists; the cache keeps the seeded 1, 2 because no unfiltered page was
    // taken. In the fifth case, page 2 of 上衣 (45) is still out when all is chosen, so it is
    // dropped too.
    const Case cases[] = {
        {"上衣, then all before it came; replies in order",
         {{Release, "oldest"}, {Choose, "上衣"}, {Choose, all}, {Release, "oldest"}, {Release, "oldest"}},
         {10, 11, 12}, {10, 11, 12}, "我喜欢的宝贝"},
        {"上衣, then all before it came; the newest reply first",
         {{Release, "oldest"}, {Choose, "上衣"}, {Choose, all}, {Release, "newest"}, {Release, "oldest"}},
         {10, 11, 12}, {10, 11, 12}, "我喜欢的宝贝"},
        {"上衣 while the first page of all is on its way",
         {{Choose, "上衣"}, {Release, "oldest"}, {Release, "oldest"}}, {40}, {1, 2}, "上衣"},
        {"上衣, then 裤子 before it came",
         {{Release, "oldest"}, {Choose, "上衣"}, {Choose, "裤子"}, {Release, "newest"}, {Release, "oldest"}},
         {50}, {10, 11, 12}, "裤子"},
        {"more of 上衣 on its way, then all",
         {{Release, "oldest"}, {Choose, "上衣"}, {Release, "oldest"}, {MoreOfThePage, {}}, {Choose, all},
          {Release, "oldest"}, {Release, "oldest"}},
         {10, 11, 12}, {10, 11, 12}, "我喜欢的宝贝"},
        {"a refused category left before its refusal came",
         {{Release, "oldest"}, {Choose, "裙子"}, {Choose, all}, {Release, "oldest"}, {Release, "oldest"}},
         {10, 11, 12}, {10, 11, 12}, "我喜欢的宝贝"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reseeds the cache, because an earlier case may have written 10, 11, 12 into
        // it.
        QOVALocalDataManager::saveMyCollectDataToLocal(cachedGoods(1, 2));
        presenter->tips.clear();
        // Holding starts before the screen shows, so even its first ask waits for a Release step.
        holdReplies();
        auto screen = std::make_shared<CollectGoodsViewController>();
        show(screen);
        for (const auto& step : c.steps) {
            if (step.kind == Choose)
                screen->didSelectCategory(step.value.isEmpty() ? std::nullopt : std::optional(step.value));
            else if (step.kind == MoreOfThePage)
                screen->loadMoreData();
            else if (transport->heldCount() > 0)
                releaseHeld(step.value == "newest" ? transport->heldCount() - 1 : 0);
        }
        stopHolding();
        settle();
        // Replies stop being held and time moves past the failure delay, so a tip from the refused
        // category would already have shown by the time of the checks.
        advance(CollectGoodsViewController::kFailureDelay);
        EXPECT_EQ(ids(*screen), c.listed);
        EXPECT_EQ(cacheIds(), c.cached);
        EXPECT_EQ(screen->naviBarView()->title(), c.title);
        EXPECT_FALSE(screen->dataSource->isLoading);
        // A dropped reply must leave neither the data source nor the waiting view loading.
        EXPECT_FALSE(screen->waitingView()->isLoading());
        EXPECT_FALSE(presenter->tips.contains("裙子失败")) << "no tip for a category left";
    }
}
