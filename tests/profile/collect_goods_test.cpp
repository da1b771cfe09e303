// The goods waterfall of a user: the cached liked goods, the published mode,
// the filter's answer, empty texts and the late failure tip.

#include "tests/profile/profile_support.h"

#include "profile/CollectGoodsViewController.h"

#include "ui/QOVASmallWidgets.h"

#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/views/button.h"
#include "storage/QOVALocalDataManager.h"

using namespace profiletest;

namespace {

QByteArray goodsReply(const QString& key, int first, int count)
{
    QVariantMap goods;
    for (int i = 0; i < count; ++i)
        goods.insert(QString::number(i), QVariantMap{{"goodsId", first + i}, {"price", 59}, {"title", QStringLiteral("针织衫 %1").arg(first + i)},
                                                     {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(first + i)},
                                                     {"width", 600}, {"height", 800}});
    return okReply({{key, goods}});
}

QList<qint64> ids(const CollectGoodsViewController& screen)
{
    QList<qint64> out;
    for (const auto& item : screen.dataSource->listArray())
        out << std::dynamic_pointer_cast<QOVAGoodsData>(item)->goodsId;
    return out;
}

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
        QOVALocalDataManager::saveMyCollectDataToLocal(cachedGoods(1, 2));
        answerPages(QStringLiteral("none"), {}, {});
    }
    void TearDown() override
    {
        QOVALocalDataManager::saveMyCollectDataToLocal({});
        ProfileTest::TearDown();
    }
    QList<qint64> cacheIds()
    {
        QList<qint64> out;
        if (auto cached = QOVALocalDataManager::loadMyCollectDataFromLocal())
            for (const auto& g : *cached)
                out << g->goodsId;
        return out;
    }
};

TEST_F(CollectGoodsTest, LikedModeShowsTheCacheFirstAndAFilteredPageNeverOverwritesIt)
{
    answerPages("goods.getCollectList", {goodsReply("goodsList", 10, 3)}, goodsReply("goodsList", 0, 0));
    auto screen = std::make_shared<CollectGoodsViewController>();
    EXPECT_EQ(ids(*screen), (QList<qint64>{1, 2})) << "the cached liked goods show before any reply";
    show(screen);
    settle();
    EXPECT_EQ(sent("goods.getCollectList"), 1);
    EXPECT_EQ(ids(*screen), (QList<qint64>{10, 11, 12}));
    EXPECT_EQ(cacheIds(), (QList<qint64>{10, 11, 12}));
    EXPECT_EQ(screen->naviBarView()->title(), "我喜欢的宝贝");

    paged_.clear();
    answerPages("goods.getCollectList", {goodsReply("goodsList", 40, 1)}, goodsReply("goodsList", 0, 0));
    screen->didSelectCategory(QStringLiteral("上衣"));
    settle();
    EXPECT_EQ(feedstest::param(last("goods.getCollectList"), "categoryName"), "上衣");
    EXPECT_EQ(ids(*screen), (QList<qint64>{40}));
    EXPECT_EQ(cacheIds(), (QList<qint64>{10, 11, 12})) << "a filtered page is not the cache of all liked goods";
    EXPECT_EQ(screen->naviBarView()->title(), "上衣");

    // The same category again neither reloads nor retitles.
    const int before = sent("goods.getCollectList");
    screen->naviBarView()->setTitle(QStringLiteral("x"));
    screen->didSelectCategory(QStringLiteral("上衣"));
    settle();
    EXPECT_EQ(sent("goods.getCollectList"), before);
    EXPECT_EQ(screen->naviBarView()->title(), "x");

    screen->didSelectCategory(std::nullopt);
    settle();
    EXPECT_EQ(screen->naviBarView()->title(), "我喜欢的宝贝");
}

TEST_F(CollectGoodsTest, PublishedModeDropsTheLikedGoodsAndHidesTheFilterButton)
{
    answerPages("goods.getListByUserId", {goodsReply("goodsList", 70, 2)}, goodsReply("goodsList", 0, 0));
    auto screen = std::make_shared<CollectGoodsViewController>();
    screen->setIsGetUserList(true);
    screen->userId = 801;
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
    runUntilIdle();
    EXPECT_TRUE(presenter->tips.isEmpty());
    EXPECT_TRUE(screen->dataSource->isLoading);
    advance(2.0);
    runUntilIdle();
    EXPECT_TRUE(presenter->tips.contains("服务繁忙"));
    EXPECT_FALSE(screen->dataSource->isLoading);
    EXPECT_EQ(ids(*screen), (QList<qint64>{1, 2}));
}
