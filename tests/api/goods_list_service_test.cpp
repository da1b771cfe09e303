/*
 * Tests the goods list calls of QOVADotNetAPIManager against canned service replies, using the
 * servicerows::Table harness with no extra shared state. Helpers reduce each callback's records to
 * space-separated goods ids or short formatted strings and store them in a Got. The EveryOperation
 * table pairs each call with its service name, its expected request pairs and three expected
 * outcomes. Two further tests check that the shop list comes back shuffled on each fetch and that
 * list calls are sent even without a block.
 */
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "tests/api/service_rows.h"

#include <set>

namespace {

using Manager = QOVADotNetAPIManager;
using servicerows::code;
using servicerows::Got;
using servicerows::join;
using servicerows::Texts;

// The fixture adds nothing to the harness; no singleton state is set up here, so no row carries a
// state column.
class GoodsListServiceTest : public servicerows::Table { };

template <class R> QString goodsIds(const QList<std::shared_ptr<R>>& goods)
{
    return join(goods, [](const QOVAGoodsData& g) { return g.goodsId; });
}

RecordListBlock<QOVAGoodsInfoData> goodsInto(Got& g)
{
    // Records ids and error only, for calls whose block takes a plain goods info list.
    return [&g](const QOVAGoodsInfoList& goods, const DotNetError& e) {
        g.take({{"goods", goodsIds(goods)}, {"error", code(e)}});
    };
}

QString header(const std::shared_ptr<ExtraImageData>& image)
{
    // Prints URL, width x height and jump link; a missing header image gives "none", as the later
    // outcomes of the tag rows expect.
    return servicerows::one(image, [](const ExtraImageData& i) {
        return QStringLiteral("%1 %2x%3 %4").arg(i.imageUrl).arg(i.imageWidth()).arg(i.imageHeight()).arg(i.jumpLink);
    });
}

TEST_F(GoodsListServiceTest, EveryOperation)
{
    const Texts noGoods {{"goods", ""}};
    // byTag always asks for page 1 of 40 without hot sort, which the rows expect as isHotSort=0;
    // the extra map is sent along with these named keys.
    const auto byTag = [](const QString& tag, const QVariantMap& extra) {
        return [tag, extra](Got& g) {
            Manager::getGoodsListByTag(
                tag, 1, 40, false, extra,
                [&g](const auto& goods, const QString& description, const auto& image, const auto& e) {
                    g.take({{"goods", goodsIds(goods)},
                            {"description", description},
                            {"image", header(image)},
                            {"error", code(e)}});
                });
        };
    };
    // Both tag rows expect this same outcome; the tag passed changes only the request pairs.
    const Texts tagReply {{"goods", "8841"},
                          {"description", "春天的第一条裙子"},
                          {"image", "http://127.0.0.1:8080/img/tag/spring.jpg 640x300 qova://goodsTag/春装"}};
    // In the first tag row the extra page 7 and tag 旧的 lose to page=1 and tag=春装, while from=link
    // passes through untouched.
    run({
        // Pictured goods only, in a new order every page (see the shuffle test).
        {"shop list",
         "goods.getList",
         [](Got& g) {
             Manager::getGoodsListWithPage(1, 40, true, [&g](const QOVAGoodsInfoList& goods, const auto& e) {
                 // The list arrives in a new order each time, so ids are sorted before recording
                 // to give a fixed expected string; the shuffle itself is checked in its own test.
                 QStringList ids = goodsIds(goods).split(' ', Qt::SkipEmptyParts);
                 ids.sort();
                 g.take({{"goods", servicerows::joined(ids)}, {"error", code(e)}});
             });
         },
         {"page=1", "pageSize=40", "isHotSort=1"},
         {{"goods", "8831 8832 8833 8835 8836"}},
         noGoods,
         noGoods},
        {"by tag; the named keys replace the extra ones",
         "goods.getListByTag",
         byTag("春装", {{"from", "link"}, {"tag", "旧的"}, {"page", 7}}),
         {"from=link", "tag=春装", "page=1", "pageSize=40", "isHotSort=0"},
         tagReply,
         {{"goods", ""}, {"image", "none"}},
         {{"goods", ""}, {"image", "none"}}},
        {"by tag; an empty tag leaves the extra one",
         "goods.getListByTag",
         byTag("", {{"tag", "旧的"}}),
         {"tag=旧的", "page=1", "pageSize=40", "isHotSort=0"},
         tagReply,
         {{"goods", ""}, {"image", "none"}},
         {{"goods", ""}, {"image", "none"}}},
        {"search: key order, pictured only",
         "goods.search",
         [](Got& g) { Manager::getGoodsListWithKeyWords("雪纺 裙", 1, 20, goodsInto(g)); },
         {"page=1", "pageSize=20", "keyword=雪纺 裙"},
         {{"goods", "8851 8852 8860"}},
         noGoods,
         noGoods},
        {"a seller's goods with the recommended ones, every entry",
         "goods.getListByUserId",
         [](Got& g) {
             // The seller's own goods and the recommended ones are recorded apart, and the 2^53 +
             // 1 id must reach viewUserId exactly. The next row's call takes the page size before
             // the page: getGoodsListWithUserId(70, 20, 2) is expected as page=2, pageSize=20.
             Manager::getUserGoodsListWithUserID(
                 9007199254740993LL, 1, 20, [&g](const auto& goods, const auto& recommended, const auto& e) {
                     g.take({{"goods", goodsIds(goods)}, {"recommended", goodsIds(recommended)}, {"error", code(e)}});
                 });
         },
         {"page=1", "pageSize=20", "viewUserId=9007199254740993"},
         {{"goods", "8861 8862"}, {"recommended", "8863"}},
         {{"goods", ""}, {"recommended", ""}},
         {{"goods", ""}, {"recommended", ""}}},
        {"a seller's goods, page size first",
         "goods.getListByUserId",
         [](Got& g) { Manager::getGoodsListWithUserId(70, 20, 2, goodsInto(g)); },
         {"page=2", "pageSize=20", "viewUserId=70"},
         {{"goods", "8861 8862"}},
         noGoods,
         noGoods},
        {"weekly hot",
         "goods.getWeeklyHot",
         [](Got& g) { Manager::getWeeklyHotGoodsWithPage(1, 20, goodsInto(g)); },
         {"page=1", "pageSize=20"},
         {{"goods", "8871 8872"}},
         noGoods,
         noGoods},
        // An error gives an empty title, not an absent one.
        {"weekly hot of a category",
         "goods.getListByCategory",
         [](Got& g) {
             Manager::getWeeklyHotGoodsWithCategoryId(
                 5, 1, 20, [&g](const auto& goods, const QString& title, const auto& e) {
                     // The title is recorded beside the ids; category 5 goes out as categoryId=5.
                     g.take({{"goods", goodsIds(goods)}, {"title", title}, {"error", code(e)}});
                 });
         },
         {"page=1", "pageSize=20", "categoryId=5"},
         {{"goods", "8881 8882"}, {"title", "本周热卖·连衣裙"}},
         {{"goods", ""}, {"title", ""}},
         noGoods},
        {"one day of daily goods",
         "goods.getDailyGoods",
         [](Got& g) {
             Manager::getDailyGoodsListWithPage(3, [&g](const auto& day, const auto& e) {
                 g.take({{"day",
                          servicerows::one(day,
                                           [](const QOVADailyGoodsData& d) {
                                               // A day prints as timestamp|description|ids; the
                                               // unrelated reply still yields a record, "0||", with
                                               // timestamp 0 and empty text and list.
                                               return QStringLiteral("%1|%2|%3")
                                                   .arg(d.timestamp)
                                                   .arg(d.dailyDescription, goodsIds(d.dailyArray));
                                           })},
                         {"error", code(e)}});
             });
         },
         {"page=3"},
         {{"day", "1773504000|每日上新|8891 8893"}},
         {{"day", "none"}},
         {{"day", "0||"}}},
        {"daily goods without a page",
         "goods.getDailyGoods",
         [](Got& g) { Manager::getDailyGoodsListWithBlock(goodsInto(g)); },
         {},
         {{"goods", "8891 8893"}},
         noGoods,
         noGoods},
        {"bargains, page 1 with the brand group-buy",
         "goods.getHalfPriceList",
         [](Got& g) {
             // Page 1 brings the brand group-buy (id 77) beside the half-price group, while the
             // page 2 row below expects none from its reply.
             Manager::getGoodsWithPage(1, 1, [&g](const auto& groupon, const auto& cheap, const auto& e) {
                 g.take({{"groupon",
                          servicerows::one(groupon, [](const QOVABrandGrouponData& b) { return b.brandGrouponId; })},
                         {"cheap",
                          servicerows::one(cheap,
                                           [](const QOVACheapGoodsData& c) {
                                               return QStringLiteral("%1|%2|%3")
                                                   .arg(c.timestamp)
                                                   .arg(c.groupTitle, goodsIds(c.goodsArray));
                                           })},
                         {"error", code(e)}});
             });
         },
         {"page=1", "pageSize=1"},
         {{"groupon", "77"}, {"cheap", "1773504000|今日半价|8901 8902"}},
         {{"groupon", "none"}, {"cheap", "none"}},
         {{"groupon", "none"}, {"cheap", "none"}}},
        {"bargains, later pages without it",
         "goods.getHalfPriceList",
         [](Got& g) {
             Manager::getGoodsWithPage(2, 1, [&g](const auto& groupon, const auto& cheap, const auto& e) {
                 g.take({{"groupon",
                          servicerows::one(groupon, [](const QOVABrandGrouponData& b) { return b.brandGrouponId; })},
                         {"cheap", servicerows::one(cheap, [](const QOVACheapGoodsData& c) { return c.groupTitle; })},
                         {"error", code(e)}});
             });
         },
         {"page=2", "pageSize=1"},
         {{"groupon", "none"}, {"cheap", "今日半价"}},
         {{"groupon", "none"}, {"cheap", "none"}},
         {{"groupon", "none"}, {"cheap", "none"}}},
        {"half price, every day group",
         "goods.getHalfPriceList",
         [](Got& g) {
             Manager::getHalfPriceGoodsListWithBlock([&g](const auto& days, const auto& e) {
                 // Each day group prints its date as a qint64; the two expected dates differ by
                 // 86400 seconds, one day, newest first.
                 g.take(
                     {{"days", join(days, [](const HalfPriceData& d) { return qint64(d.date); })}, {"error", code(e)}});
             });
         },
         {},
         {{"days", "1773504000 1773417600"}},
         {{"days", ""}},
         {{"days", ""}}},
        {"shopping tab banners with their keys as ids",
         "goods.getAdvertisement",
         [](Got& g) {
             Manager::getAdvertisementInShoppingWithBlock([&g](const auto& ads, const auto& e) {
                 g.take({{"ads",
                          join(ads,
                               [](const QOVAExpressData& a) {
                                   // Each banner prints as mediaId:advImage; per the row name the
                                   // ids, 31 and 7 here, are the reply's keys.
                                   return QStringLiteral("%1:%2").arg(a.mediaId).arg(a.advImage);
                               })},
                         {"error", code(e)}});
             });
         },
         {},
         {{"ads", "31:http://127.0.0.1:8080/img/ad/31.jpg 7:http://127.0.0.1:8080/img/ad/s7.jpg"}},
         {{"ads", ""}},
         {{"ads", ""}}},
    });
}

TEST_F(GoodsListServiceTest, EveryPageOfTheShopListComesInANewOrder)
{
    // Twenty fetches of the same fixture collect each order seen; every fetch must hold the same
    // five ids once sorted, and more than one distinct order must appear.
    std::set<QString> orders;
    for (int i = 0; i < 20; ++i) {
        reply(servicetest::serviceFixture("goods.getList"));
        Got got;
        Manager::getGoodsListWithPage(1, 40, false, goodsInto(got));
        runUntilIdle();
        QStringList ids = got.values.value("goods").toString().split(' ');
        orders.insert(ids.join(' '));
        ids.sort();
        EXPECT_EQ(ids.join(' '), "8831 8832 8833 8835 8836");
    }
    EXPECT_GT(orders.size(), 1u);

    // One item, and none.
    reply(R"({"result":0,"data":{"goodsList":{"0":{"outerGoodsId":5,"image":"x"}}}})");
    reply(R"({"result":0,"data":{"goodsList":{}}})");
    Got one, none;
    Manager::getGoodsListWithPage(1, 40, false, goodsInto(one));
    Manager::getGoodsListWithPage(2, 40, false, goodsInto(none));
    runUntilIdle();
    EXPECT_EQ(one.values.value("goods"), "5");
    EXPECT_EQ(none.values.value("goods"), "");
}

TEST_F(GoodsListServiceTest, ListsAreSentAlsoWithoutABlock)
{
    reply(servicetest::serviceFixture("goods.getWeeklyHot"));
    reply(servicetest::serviceFixture("goods.getAdvertisement"));
    // Unlike the collect list, collect categories and outside-shop look-up in the detail tests,
    // these two calls are still sent with a null block.
    Manager::getWeeklyHotGoodsWithPage(1, 20, nullptr);
    Manager::getAdvertisementInShoppingWithBlock(nullptr);
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 2);
}

} // namespace
