/*
 * Tests the goods detail, review, like and cart calls of QOVADotNetAPIManager against canned
 * service replies, using the servicerows::Table harness. The fixture puts a user record and a cart
 * count on the QOVAGlobalInstance singleton before each test and clears them afterwards, so
 * state() can show how each reply changes them. Small helpers turn each callback's arguments into
 * short Texts and hand them to a Got. The EveryOperation table pairs each call with its service
 * name, its expected request pairs and three expected outcomes. Further tests cover like counts at
 * zero or without a user, the retrying outside-shop look-up, and calls made without a block.
 */
#include "core/QOVACommentData.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAOrderData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "tests/api/service_rows.h"

#include <QFileInfo>

namespace {

using Manager = QOVADotNetAPIManager;
using servicerows::code;
using servicerows::Got;
using servicerows::join;
using servicerows::keysOf;
using servicerows::Texts;
using servicerows::yesNo;

class GoodsDetailServiceTest : public servicerows::Table {
protected:
    void SetUp() override
    {
        Table::SetUp();
        resetState();
    }
    void TearDown() override
    {
        // The singleton outlives each test, so the user record and cart count are cleared here;
        // otherwise the next test would start from this one's values.
        QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
        QOVAGlobalInstance::sharedInstance()->cartCount = 0;
        Table::TearDown();
    }
    // 9 pieces in the cart; the user likes 3 goods and 7 items in all.
    void resetState() override
    {
        // userInfoChanged starts at 0, so any flag a reply sets shows up in state() as a change
        // from "0".
        auto* global = QOVAGlobalInstance::sharedInstance();
        global->userInfoChanged = 0;
        global->cartCount = 9;
        user = std::make_shared<QOVAUserData>();
        user->collectGoodsCount = 3;
        user->allCollectCount = 7;
        // state() reads the counts through the fixture's own pointer, so the rows expect the calls
        // to update the record handed to setUserData.
        global->setUserData(user);
    }
    Texts state() const override
    {
        const auto* global = QOVAGlobalInstance::sharedInstance();
        // The change flags are printed in base 16, so a row expecting "changed" as "100" means
        // userInfoChanged became 0x100, that is 256. "liked" joins the goods likes and all likes,
        // "3/7" after resetState.
        return {{"changed", QString::number(global->userInfoChanged, 16)},
                {"cart", QString::number(global->cartCount)},
                {"liked", QStringLiteral("%1/%2").arg(user->collectGoodsCount).arg(user->allCollectCount)}};
    }

    std::shared_ptr<QOVAUserData> user;
};

// Builds one cart line; the add and delete rows expect its three fields as goods[i][goodsId],
// goods[i][skuId] and goods[i][count] request pairs.
std::shared_ptr<OrderGoodsData> line(const QString& goodsId, qint64 skuId, int count)
{
    auto goods = std::make_shared<OrderGoodsData>();
    goods->goodsId = goodsId;
    goods->skuId = skuId;
    goods->count = count;
    return goods;
}

// Records only the keys of the reply's data plus the error code, so a row can tell an empty reply
// (keys "") from one carrying an unrelated key. The Got is captured by reference and must outlive
// the reply.
DotNetBlock dataInto(Got& g)
{
    return [&g](const QVariantMap& data, const DotNetError& e) {
        g.take({{"data", keysOf(data)}, {"error", code(e)}});
    };
}

template <class R> QString goodsIds(const QList<std::shared_ptr<R>>& goods)
{
    // Lists the goodsId of each record, space separated, for any record type usable as a
    // QOVAGoodsData.
    return join(goods, [](const QOVAGoodsData& g) { return g.goodsId; });
}

// A picture-and-text row: the seller's message, the size text, or the
// picture's file name with its group title.
QString rows(const ExtraImageList& list)
{
    // The first non-empty field wins: a seller message hides any size text or picture in the same
    // row, and a size text hides the picture. QFileInfo keeps only the last path part, so an image
    // URL ending in /3.jpg with a group title gives "3.jpg[title]".
    return join(list, [](const ExtraImageData& row) {
        if (!row.sellerComment.isEmpty())
            return "seller:" + row.sellerComment;
        if (!row.sizeDescription.isEmpty())
            return "size:" + row.sizeDescription;
        const QString name = QFileInfo(row.imageUrl).fileName();
        return row.imageCategory.isEmpty() ? name : name + "[" + row.imageCategory + "]";
    });
}

QString reviews(const QList<base::ObjectPtr>& comments)
{
    QStringList out;
    // Each object is labelled by the first of the three casts that succeeds, tried in the order
    // written; an object matching none of them adds no entry.
    for (const auto& item : comments) {
        if (const auto own = std::dynamic_pointer_cast<QOVAGoodsCommentData>(item))
            out << QStringLiteral("own:%1").arg(own->commentId);
        else if (const auto outside = std::dynamic_pointer_cast<TaobaoGoodsCommentData>(item))
            out << QStringLiteral("outside:%1").arg(outside->commentId);
        else if (const auto plain = std::dynamic_pointer_cast<QOVACommentData>(item))
            out << QStringLiteral("comment:%1").arg(plain->commentId);
    }
    return servicerows::joined(out);
}

std::function<void(Got&)> extras(bool isSelfGoods)
{
    return [isSelfGoods](Got& g) {
        // Both extras rows ask for goods 8801 and differ only in isSelfGoods; the own-shop row
        // expects seller, group-title and size rows that the outside-shop row lacks.
        Manager::getGoodsExtraDataWithGoodsId(
            8801, isSelfGoods,
            [&g](const auto& suits, const auto& teletext, const auto& properties, const auto& comments,
                 const auto& sizes, const auto& statistics, const auto& e) {
                g.take({{"suits", join(suits, [](const QOVASuitData& s) { return s.suitId; })},
                        {"teletext", rows(teletext)},
                        {"properties",
                         join(properties, [](const GoodsProperty& p) { return p.propertyName + "=" + p.value; })},
                        {"comments", reviews(comments)},
                        {"sizes", rows(sizes)},
                        {"statistics",
                         servicerows::one(statistics,
                                          [](const GoodsStatisticsInfo& s) {
                                              // Prints comment count and good percentage, so
                                              // "2/100" reads as two comments at 100; a reply
                                              // without statistics gives "none", as noExtras
                                              // expects.
                                              return QStringLiteral("%1/%2").arg(s.commentCount).arg(s.goodPercent);
                                          })},
                        {"error", code(e)}});
            });
    };
}

std::function<void(Got&)> commentList(bool isSelfGoods)
{
    return [isSelfGoods](Got& g) {
        Manager::getGoodsCommentListWithOuterGoodsId(8801, 2, 20, isSelfGoods,
                                                     [&g](const auto& comments, const auto& e) {
                                                         g.take({{"comments", reviews(comments)}, {"error", code(e)}});
                                                     });
    };
}

auto countInto(Got& g)
{
    // Records the returned cart count in decimal; the add rows also expect the singleton's
    // cartCount to take this value, 9 becoming 3.
    return [&g](int count, const DotNetError& e) { g.take({{"count", QString::number(count)}, {"error", code(e)}}); };
}

TEST_F(GoodsDetailServiceTest, EveryOperation)
{
    // noData and unrelated are what dataInto records for the two other replies: no keys at all,
    // and a single key named unrelated.
    const Texts noData {{"data", ""}};
    const Texts unrelated {{"data", "unrelated"}};
    const Texts noExtras {{"suits", ""},    {"teletext", ""}, {"properties", ""},
                          {"comments", ""}, {"sizes", ""},    {"statistics", "none"}};
    // Outfits: pictured ones first, then those with two or more goods; the
    // one with a single goods and no picture is dropped.
    const QString suits = "701 704 702";
    // The optional last column lists only the state() entries a call changes: a like raises both
    // counts by one, 3/7 to 4/8, an unlike lowers both, 3/7 to 2/6, and both set the flags to
    // 0x100; a cart add replaces 9 with the returned count.
    run({
        {"detail",
         "goods.getInfo",
         [](Got& g) {
             // The third outcome "0 sku:0 " shows a record is still built from data without goods
             // fields: id 0, no SKUs, no tags, and the empty tag join leaves the trailing space.
             Manager::getGoodsInfoByGoodsId(8801, [&g](const auto& goods, const auto& e) {
                 g.take({{"goods",
                          servicerows::one(goods,
                                           [](const QOVAGoodsInfoData& x) {
                                               return QStringLiteral("%1 sku:%2 %3")
                                                   .arg(x.goodsId)
                                                   .arg(x.skuArray.size())
                                                   .arg(x.tagsArray.join(','));
                                           })},
                         {"error", code(e)}});
             });
         },
         {"goodsId=8801"},
         {{"goods", "8801 sku:1 雪纺,收腰"}},
         {{"goods", "none"}},
         {{"goods", "0 sku:0 "}}},
        {"extras of own-shop goods",
         "goods.getExtra",
         extras(true),
         {"goodsId=8801"},
         {{"suits", suits},
          {"teletext", "seller:面料柔软，建议手洗 1.jpg[细节] 2.jpg 3.jpg[尺码表] 4.jpg size:S码适合85-95斤"},
          {"properties", "面料=雪纺 袖长=短袖"},
          {"comments", "own:901 own:902"},
          {"sizes", "3.jpg[尺码表] 4.jpg size:S码适合85-95斤"},
          {"statistics", "2/100"}},
         noExtras,
         noExtras},
        // Outside-shop goods: no seller or size rows, no group titles, no size table.
        {"extras of outside-shop goods",
         "goods.getExtra",
         extras(false),
         {"goodsId=8801"},
         {{"suits", suits},
          {"teletext", "1.jpg 2.jpg 3.jpg 4.jpg"},
          {"properties", "面料=雪纺 袖长=短袖"},
          {"comments", "outside:901 outside:902"},
          {"sizes", ""},
          {"statistics", "2/100"}},
         noExtras,
         noExtras},
        // The reviews are the data itself, so any object in it reads as one.
        {"reviews of own-shop goods",
         "goods.getCommentList",
         commentList(true),
         {"outerGoodsId=8801", "page=2", "pageSize=20"},
         {{"comments", "own:911 own:912"}},
         {{"comments", ""}},
         {{"comments", "own:0"}}},
        {"reviews of outside-shop goods",
         "goods.getCommentList",
         commentList(false),
         {"outerGoodsId=8801", "page=2", "pageSize=20"},
         {{"comments", "comment:911 comment:912"}},
         {{"comments", ""}},
         {{"comments", "comment:0"}}},
        {"a comment",
         "goods.comment",
         [](Got& g) { Manager::commentGoodsWithGoodsId(8801, "很合身", 0, dataInto(g)); },
         {"outerGoodsId=8801", "comment=很合身"},
         {{"data", "commentId"}},
         noData,
         unrelated},
        {"an answer",
         "goods.comment",
         [](Got& g) { Manager::commentGoodsWithGoodsId(8801, "谢谢", 9007199254740993LL, dataInto(g)); },
         {"outerGoodsId=8801", "comment=谢谢", "replyToUserId=9007199254740993"},
         {{"data", "commentId"}},
         noData,
         unrelated},
        {"like",
         "goods.collect",
         [](Got& g) { Manager::collectGoodsWithGoodsId(8801, dataInto(g)); },
         {"outerGoodsId=8801"},
         {{"data", "collectCount"}},
         noData,
         unrelated,
         {{"changed", "100"}, {"liked", "4/8"}}},
        {"like from the default list",
         "goods.collect",
         [](Got& g) { Manager::collectGoodsFromDefaultWithGoodsId(8801, dataInto(g)); },
         {"outerGoodsId=8801"},
         {{"data", "collectCount"}},
         noData,
         unrelated,
         {{"changed", "100"}, {"liked", "4/8"}}},
        {"unlike",
         "goods.decollect",
         [](Got& g) { Manager::decollectGoodsWithGoodsId(8801, dataInto(g)); },
         {"outerGoodsId=8801"},
         {{"data", "collectCount"}},
         noData,
         unrelated,
         {{"changed", "100"}, {"liked", "2/6"}}},
        {"liked goods of a category, user 0 sent",
         "goods.getCollectList",
         [](Got& g) {
             // User 0 is still sent, as viewUserId=0, and the category name goes out as
             // categoryName.
             Manager::getGoodsCollectListWithUserID(0, 1, 20, "裙子", [&g](const auto& goods, const auto& e) {
                 g.take({{"goods", goodsIds(goods)}, {"error", code(e)}});
             });
         },
         {"viewUserId=0", "page=1", "pageSize=20", "categoryName=裙子"},
         {{"goods", "8921 8922"}},
         {{"goods", ""}},
         {{"goods", ""}}},
        {"liked goods of a user",
         "goods.getCollectList",
         [](Got& g) {
             // 9007199254740993 is 2^53 + 1, the smallest positive integer a double cannot hold
             // exactly, so the expected viewUserId pair checks that the id reaches the request
             // digit for digit.
             Manager::getCollectGoodsListWithPage(2, 20, 9007199254740993LL, [&g](const auto& goods, const auto& e) {
                 g.take({{"goods", goodsIds(goods)}, {"error", code(e)}});
             });
         },
         {"viewUserId=9007199254740993", "page=2", "pageSize=20"},
         {{"goods", "8921 8922"}},
         {{"goods", ""}},
         {{"goods", ""}}},
        {"categories of liked goods",
         "goods.getCollectCategoryList",
         [](Got& g) {
             Manager::getGoodsCollectCategoryListWithBlock([&g](const auto& categories, const auto& e) {
                 g.take({{"categories",
                          join(categories,
                               [](const QOVACollectCategoryData& c) {
                                   // Each category prints as name:count, e.g. four liked goods in
                                   // the first one.
                                   return QStringLiteral("%1:%2").arg(c.name).arg(c.count);
                               })},
                         {"error", code(e)}});
             });
         },
         {},
         {{"categories", "裙子:4 鞋:2"}},
         {{"categories", ""}},
         {{"categories", ""}}},
        // The first value of the data; here the stray object reads as "not liked".
        {"like status",
         "goods.getCollectStatus",
         [](Got& g) {
             // Prints id, liked flag and count; the empty reply yields id 0, while the unrelated
             // reply yields 8801 with not liked and count 0.
             Manager::getGoodsCollectStatusWithGoodsId(
                 8801, [&g](qint64 goodsId, bool liked, int count, const auto& e) {
                     g.take({{"status", QStringLiteral("%1 %2 %3").arg(goodsId).arg(yesNo(liked)).arg(count)},
                             {"error", code(e)}});
                 });
         },
         {"outerGoodsIds[]=8801"},
         {{"status", "8801 true 27"}},
         {{"status", "0 false 0"}},
         {{"status", "8801 false 0"}}},
        // A reply without a status is "still looking"; without tries left: not found.
        {"outside-shop goods by link",
         "goods.parseTaobaoGoods",
         [](Got& g) {
             // The link is sent unchanged as taobaoLinkOrID, query included; with a limit of 0 the
             // unrelated reply gets no further try and ends at once with error -1.
             Manager::parseTaobaoGoodsWithLinkOrId(
                 "http://127.0.0.1:8080/shop/item/9901?spm=a&b=c", 0, [&g](const auto& goods, const auto& e) {
                     g.take({{"goods",
                              servicerows::one(goods,
                                               [](const QOVAGoodsData& x) {
                                                   return QStringLiteral("%1 %2").arg(x.goodsId).arg(x.goodsType);
                                               })},
                             {"error", code(e)}});
                 });
         },
         {"taobaoLinkOrID=http://127.0.0.1:8080/shop/item/9901?spm=a&b=c"},
         {{"goods", "9901 2"}},
         {{"goods", "none"}},
         {{"goods", "none"}, {"error", "-1"}}},
        {"the cart, count untouched",
         "cart.get",
         [](Got& g) {
             // Fetching the cart leaves cartCount at 9; each group prints as userId:number of
             // lines.
             Manager::getCartListWithBlock([&g](const auto& groups, const auto& e) {
                 g.take({{"groups",
                          join(groups,
                               [](const OrderGroupData& group) {
                                   return QStringLiteral("%1:%2").arg(group.userId).arg(group.orderGoodsArray.size());
                               })},
                         {"error", code(e)}});
             });
         },
         {},
         {{"groups", "70:1 71:1"}},
         {{"groups", ""}},
         {{"groups", ""}},
         {{"cart", "9"}}},
        {"add one line",
         "cart.add",
         [](Got& g) { Manager::addGoodsToCartWithGoods(line("8801", 1, 2), countInto(g)); },
         {"goods[0][goodsId]=8801", "goods[0][skuId]=1", "goods[0][count]=2"},
         {{"count", "3"}},
         {{"count", "0"}},
         {{"count", "0"}},
         {{"cart", "3"}}},
        {"add several lines in order",
         "cart.add",
         [](Got& g) {
             // Lines are numbered goods[0] to goods[2] in list order, and the 2^53 + 1 skuId is
             // expected unchanged in its pair.
             Manager::addGoodsListToCartWithGoodsList(
                 {line("8801", 1, 1), line("8802", 7, 2), line("8803", 9007199254740993LL, 1)}, countInto(g));
         },
         {"goods[0][goodsId]=8801", "goods[0][skuId]=1", "goods[0][count]=1", "goods[1][goodsId]=8802",
          "goods[1][skuId]=7", "goods[1][count]=2", "goods[2][goodsId]=8803", "goods[2][skuId]=9007199254740993",
          "goods[2][count]=1"},
         {{"count", "3"}},
         {{"count", "0"}},
         {{"count", "0"}},
         {{"cart", "3"}}},
        {"delete a line",
         "cart.delete",
         [](Got& g) { Manager::deleteGoodsFromCartWithGoods(line("8802", 7, 2), dataInto(g)); },
         {"goods[0][goodsId]=8802", "goods[0][skuId]=7", "goods[0][count]=2"},
         {{"data", "count"}},
         noData,
         unrelated,
         {{"cart", "2"}}},
    });
}

TEST_F(GoodsDetailServiceTest, LikeCountsNeedAUserRecordAndStayAtZero)
{
    // With both counts at 0, the unlike below must leave them at 0/0 rather than take them below
    // zero.
    user->collectGoodsCount = 0;
    user->allCollectCount = 0;
    reply(servicetest::serviceFixture("goods.decollect"));
    Manager::decollectGoodsWithGoodsId(1, nullptr);
    runUntilIdle();
    EXPECT_EQ(state().value("liked"), "0/0");

    // The user record is removed and the flags cleared, so the check below sees only what this
    // collect call sets.
    QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
    QOVAGlobalInstance::sharedInstance()->userInfoChanged = 0;
    reply(servicetest::serviceFixture("goods.collect"));
    Got got;
    Manager::collectGoodsWithGoodsId(1, dataInto(got));
    runUntilIdle();
    EXPECT_EQ(got.values, Texts({{"data", "collectCount"}}));
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userInfoChanged, 0u) << "nothing is counted without a user record";
}

// While the service is still looking (status 0) the look-up asks again a
// second after each reply, as often as the limit allows.
TEST_F(GoodsDetailServiceTest, OutsideShopLookUp)
{
    // A reply with status 0 is the "still looking" answer that makes the look-up try again.
    const QByteArray looking = R"({"result":0,"data":{"status":0}})";
    // Each case gives the replies queued in order, the limit passed to the call, the total
    // requests expected and the single outcome. For "never found", limit 2 allows the first
    // request plus two more, 3 in all, then error -1 with the default text.
    struct Case {
        const char* name;
        QList<QByteArray> replies;
        quint32 limit;
        int requests;
        Texts outcome;
    };
    const Case cases[] = {
        {"never found",
         {looking, looking, looking},
         2,
         3,
         {{"goods", "none"}, {"error", "-1"}, {"text", "没有找到相对应的商品哦"}}},
        {"found on the second try",
         {looking, servicetest::serviceFixture("goods.parseTaobaoGoods")},
         2,
         2,
         {{"goods", "9901"}}},
        {"refused with the service's text",
         {R"({"result":0,"data":{"status":2,"message":"该商品已下架"}})"},
         2,
         1,
         {{"goods", "none"}, {"error", "-1"}, {"text", "该商品已下架"}}},
        {"refused without text",
         {R"({"result":0,"data":{"status":2,"message":""}})"},
         2,
         1,
         {{"goods", "none"}, {"error", "-1"}, {"text", "没有找到相对应的商品哦"}}},
        // A status the app does not know still answers the caller, as not found.
        {"unknown status",
         {R"({"result":0,"data":{"status":7}})"},
         2,
         1,
         {{"goods", "none"}, {"error", "-1"}, {"text", "没有找到相对应的商品哦"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the request log so each case counts its requests from 0.
        transport->clearRequests();
        for (const QByteArray& body : c.replies)
            reply(body);
        Got got;
        // The text entry records the error's message, or an empty string when no error is passed.
        Manager::parseTaobaoGoodsWithLinkOrId("9901", c.limit, [&got](const auto& goods, const auto& e) {
            got.take({{"goods", servicerows::one(goods, [](const QOVAGoodsData& x) { return x.goodsId; })},
                      {"error", code(e)},
                      {"text", e ? e->message : QString()}});
        });
        runUntilIdle();
        // For each further try: after i requests, 0.99 seconds pass without a new one, and the
        // last 0.01 completes the one-second wait so request i + 1 goes out. For "found on the
        // second try" this loop runs once, with i = 1.
        for (int i = 1; i < c.requests; ++i) {
            EXPECT_EQ(transport->requestCount(), i) << "the next try waits a second";
            advance(0.99);
            EXPECT_EQ(transport->requestCount(), i);
            advance(0.01);
            runUntilIdle();
        }
        EXPECT_EQ(transport->requestCount(), c.requests);
        // The block fires exactly once per case, after the look-up has stopped asking.
        EXPECT_EQ(got.calls, 1);
        EXPECT_EQ(got.values, c.outcome);
        // Five more seconds show that no timer keeps asking once the outcome is given.
        advance(5);
        EXPECT_EQ(transport->requestCount(), c.requests) << "nothing more";
    }
}

TEST_F(GoodsDetailServiceTest, WithoutABlock)
{
    // These three calls without a block send no request at all, unlike the cart adds below.
    Manager::getGoodsCollectListWithUserID(0, 1, 20, QString(), nullptr);
    Manager::getGoodsCollectCategoryListWithBlock(nullptr);
    Manager::parseTaobaoGoodsWithLinkOrId("9901", 3, nullptr);
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 0);

    // Several lines without a block: sent, and the count is left alone.
    reply(servicetest::serviceFixture("cart.add"));
    Manager::addGoodsListToCartWithGoodsList({line("8801", 1, 1)}, nullptr);
    // One line without a block: the count is still taken.
    reply(servicetest::serviceFixture("cart.add"));
    Manager::addGoodsToCartWithGoods(line("8801", 1, 1), nullptr);
    // Holding keeps the next request unanswered so its pairs can be read; an empty list still
    // sends a request, only without goods pairs.
    transport->setHolding(true);
    Manager::addGoodsListToCartWithGoodsList({}, nullptr);
    ASSERT_EQ(transport->heldCount(), 1);
    EXPECT_FALSE(
        servicetest::ownPairs(servicetest::requestPairs(transport->requests().last())).join(',').contains("goods"))
        << "no lines, no goods";
    transport->setHolding(false);
    transport->releaseAll();
    runUntilIdle();
    // Two answered adds plus the held empty add make 3 requests; cartCount 3 comes from the
    // single-line add, the list add without a block leaving the count alone.
    EXPECT_EQ(transport->requestCount(), 3);
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->cartCount, 3);
}

} // namespace
