// What a keyed list of a reply makes of an entry that is not an object: each
// service area has one rule, and the rows it names as exceptions follow the
// other. The list in every reply is {"0": object, "1": "stray", "2": object}:
// three records when stray entries become records of defaults, two when they
// are skipped.

#include "api/QOVADotNetAPIManager.h"
#include "tests/api/api_test_support.h"

#include <functional>

namespace {

using Manager = QOVADotNetAPIManager;

constexpr int kAsEmptyRecords = 3;
constexpr int kSkipped = 2;

const char* const kList = R"({"0": {"id": 1, "suitId": 1, "goodsId": 1, "userId": 1, "mediaId": 1}, "1": "stray",)"
                          R"( "2": {"id": 2, "suitId": 2, "goodsId": 2, "userId": 2, "mediaId": 2}})";

// A reply whose data holds the list under each of the keys (none: the data is the list).
QByteArray replyWithList(const QStringList& keys)
{
    QByteArray data = kList;
    if (!keys.isEmpty()) {
        QStringList members;
        for (const QString& key : keys)
            members << QStringLiteral("\"%1\": %2").arg(key, QString::fromUtf8(kList));
        data = "{" + members.join(", ").toUtf8() + "}";
    }
    return R"({"result": 0, "data": )" + data + "}";
}

// Hands the sizes of the lists a callback got to `sizes`.
template <class R> RecordListBlock<R> sizeOf(QList<int>& sizes)
{
    return [&sizes](const QList<std::shared_ptr<R>>& records, const auto&) { sizes << int(records.size()); };
}

class StrayEntriesTest : public apitest::ServiceTest {};

TEST_F(StrayEntriesTest, EachServiceAreaFollowsItsRule)
{
    struct Row {
        const char* name;
        QStringList keys;
        std::function<void(QList<int>&)> call;
        QList<int> sizes;
    };
    const QList<Row> rows{
        // Outfit lists, outfit detail and dress recommendation: records of defaults.
        {"suit.getList", {"suitList"}, [](QList<int>& s) { Manager::getSuitListWithPage(1, 20, 0, sizeOf<QOVASuitData>(s)); },
         {kAsEmptyRecords}},
        {"suit.getRecommendSuits", {"list"},
         [](QList<int>& s) { Manager::getRecommendSuitWithSuitId(5, 0, sizeOf<QOVASuitData>(s)); }, {kAsEmptyRecords}},
        {"suit.getCommentList (keyed by comment id)", {"commentList"},
         [](QList<int>& s) { Manager::getSuitCommentListWithSuitId(5, 0, 20, 1, sizeOf<QOVACommentData>(s)); },
         {kAsEmptyRecords}},
        {"recommend.getCategoryList", {"list"},
         [](QList<int>& s) { Manager::getRecommendCategoryListWithBlock(sizeOf<RecommendCategoryData>(s)); },
         {kAsEmptyRecords}},
        // Goods lists: skipped, except the seller's two lists.
        {"goods.getWeeklyHot", {"goodsList"},
         [](QList<int>& s) { Manager::getWeeklyHotGoodsWithPage(1, 20, sizeOf<QOVAGoodsInfoData>(s)); }, {kSkipped}},
        {"goods.getListByUserId", {"goodsList", "recommendGoodsList"},
         [](QList<int>& s) {
             Manager::getUserGoodsListWithUserID(9, 1, 20, [&s](const auto& goods, const auto& recommended, const auto&) {
                 s << int(goods.size()) << int(recommended.size());
             });
         },
         {kAsEmptyRecords, kAsEmptyRecords}},
        // Goods detail and cart: skipped, except the liked goods of a user, their categories and the cart.
        {"goods.getCollectList (paged)", {"goodsList"},
         [](QList<int>& s) { Manager::getCollectGoodsListWithPage(1, 20, 9, sizeOf<QOVAGoodsInfoData>(s)); },
         {kSkipped}},
        {"goods.getCollectList (liked items)", {"goodsList"},
         [](QList<int>& s) { Manager::getGoodsCollectListWithUserID(0, 1, 20, QString(), sizeOf<QOVAGoodsInfoData>(s)); },
         {kAsEmptyRecords}},
        {"cart.get", {"groups"}, [](QList<int>& s) { Manager::getCartListWithBlock(sizeOf<OrderGroupData>(s)); },
         {kAsEmptyRecords}},
        // Orders and addresses: records of defaults.
        {"order.getList", {}, [](QList<int>& s) { Manager::getOrderListWithStatus(0, 1, 20, sizeOf<QOVAOrderData>(s)); },
         {kAsEmptyRecords}},
        {"address.getList", {"addresses"},
         [](QList<int>& s) { Manager::getAddressListWithBlock(sizeOf<QOVAAddressData>(s)); }, {kAsEmptyRecords}},
        // Profiles: records of defaults, except the bought goods.
        {"user.search", {"list"},
         [](QList<int>& s) { Manager::searchWithUserName("lu", 20, 1, sizeOf<QOVAFansData>(s)); }, {kAsEmptyRecords}},
        {"user.getBuyRecordGoods", {"goodsList"},
         [](QList<int>& s) { Manager::getBuyRecordGoodsWithPage(1, 20, sizeOf<SuitAddGoodsData>(s)); }, {kSkipped}},
        // Themes, social, tags, talents, men's wear: records of defaults, except the men's outfits.
        {"media.getList", {"list"},
         [](QList<int>& s) { Manager::getMediaListWithPage(1, 10, sizeOf<QOVAExpressData>(s)); }, {kAsEmptyRecords}},
        {"broadcast.getCategoryList", {"list"},
         [](QList<int>& s) { Manager::getBroadcastCategoryListWithBlock(sizeOf<QOVABroadcastCategoryData>(s)); },
         {kAsEmptyRecords}},
        {"tag.getList", {"tags"}, [](QList<int>& s) { Manager::getTagsWithBlock(sizeOf<QOVATagTypeData>(s)); },
         {kAsEmptyRecords}},
        {"talent.getWeekTopUserList", {"list"},
         [](QList<int>& s) {
             Manager::getTalentWeekyListWithPage(1, 20, [&s](const auto& talents, int, const auto&) {
                 s << int(talents.size());
             });
         },
         {kAsEmptyRecords}},
        {"male.getGroupList", {"brandList"},
         [](QList<int>& s) { Manager::getBrandGroupListWithBlock(sizeOf<QOVABrandGroupData>(s)); }, {kAsEmptyRecords}},
        {"male.getList", {"suits"},
         [](QList<int>& s) { Manager::getMaleSuitListWithPage(1, 20, sizeOf<QOVASuitData>(s)); }, {kSkipped}},
        // Coupons: the coupon list skips.
        {"coupon.getList", {"list"},
         [](QList<int>& s) {
             Manager::getCouponListWithType(0, 1, 20, [&s](const auto& coupons, const QString&, const QString&,
                                                           const auto&) { s << int(coupons.size()); });
         },
         {kSkipped}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reply(replyWithList(row.keys));
        QList<int> sizes;
        row.call(sizes);
        runUntilIdle();
        EXPECT_EQ(sizes, row.sizes);
    }
}

} // namespace

#include "api/QOVALocationData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"

namespace {

// Keys "1", "2", "3" and "10": in text order "10" would come second.
// (Objects keyed by ids, not positions, are walked as they come.)
QString keyedByIndex(const std::function<QString(int key)>& entry)
{
    QStringList members;
    for (int key : {1, 10, 3, 2})
        members << QStringLiteral("\"%1\": %2").arg(key).arg(entry(key));
    return "{" + members.join(", ") + "}";
}

QByteArray ok(const QString& data)
{
    return (R"({"result": 0, "msg": "", "data": )" + data + "}").toUtf8();
}

TEST_F(StrayEntriesTest, EveryKeyedListIsReadInNumericKeyOrder)
{
    const QList<qint64> numeric{1, 2, 3, 10};
    struct Row {
        const char* name;
        QByteArray body;
        // Calls the service and hands the ids of what came, in order.
        std::function<void(QList<qint64>&)> call;
    };
    const auto suit = [](int key) {
        return QStringLiteral(R"({"suitId": %1, "userId": 9, "image": "http://127.0.0.1/s/%1.jpg"})").arg(key);
    };
    const QList<Row> rows{
        {"recommend.get, today's outfits",
         ok(QStringLiteral(R"({"canRecommend": false, "recommended": %1})")
                .arg(keyedByIndex([&](int k) { return QStringLiteral(R"({"name": "n", "suit": %1})").arg(suit(k)); }))),
         [](QList<qint64>& ids) {
             Manager::getRecommendWithCategoryId(0, false, false, std::make_shared<QOVALocationData>(),
                                                 [&ids](bool, const auto&, const QString&, const auto&, const QOVASuitList& given,
                                                        const auto&, const auto&) {
                                                     for (const auto& s : given)
                                                         ids << s->suitId;
                                                 });
         }},
        {"suit.getAllSuitIds", ok(QStringLiteral(R"({"suitIds": %1})").arg(keyedByIndex([](int k) { return QString::number(k); }))),
         [](QList<qint64>& ids) {
             Manager::getAllSuitIdsWithBlock([&ids](const QList<qint64>& all, const auto&) { ids = all; });
         }},
        {"tstage.getBrandList",
         ok(QStringLiteral(R"({"list": %1})").arg(keyedByIndex([](int k) {
             return QStringLiteral(R"({"userId": %1, "userAvatar": "http://127.0.0.1/a/%1.jpg"})").arg(k);
         }))),
         [](QList<qint64>& ids) {
             Manager::getTStageBrandListWithBlock([&ids](const auto& brands, const auto&) {
                 for (const auto& b : brands)
                     ids << b->userId;
             });
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reply(row.body);
        QList<qint64> ids;
        row.call(ids);
        runUntilIdle();
        EXPECT_EQ(ids, numeric);
    }
}

} // namespace
