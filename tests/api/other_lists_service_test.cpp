/*
 * Table checks for the outfit, activity, brand group-buy, shopkeeper and men's-section calls of
 * QOVADotNetAPIManager. Each Row pairs a call with its service method, the pairs it must send, a
 * fixture reply and a check. The check reads values the callback stored in the test's locals.
 * After each row the test requires exactly one callback, with calls.onMain set and no error.
 * ErrorShapes runs every call against a service error and then a transport failure, and each
 * callback checks its values come back empty. The last two tests cover parts of replies that
 * depend on the page, and reply pieces of the wrong type.
 */
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATagData.h"
#include "core/QOVAUserData.h"
#include "tests/api/service_table.h"
#include "tests/support/record_ids.h"

namespace {

using Manager = QOVADotNetAPIManager;
using servicetest::Calls;
using servicetest::emptyList;
using servicetest::ErrorCase;
using servicetest::noData;
using servicetest::Row;
using servicetest::serviceFixture;

class OtherListsServiceTest : public servicetest::ServiceTableTest {};

// Takes suitId from each entry through testsupport::idsOf. The advertisement entry on a first page
// yields 0, which OnlyTheFirstPageCarriesTheAdvertisementAndTheActivity relies on.
template <class R>
QList<qint64> suitIds(const QList<std::shared_ptr<R>>& suits)
{
    return testsupport::idsOf(suits, &R::suitId);
}

TEST_F(OtherListsServiceTest, EveryOperationSendsItsParametersAndReadsItsReply)
{
    // These locals outlive every row. Lists such as suits are overwritten by each row that uses
    // them, so a row's check sees only its own reply.
    Calls calls;
    QVariantMap data;
    QList<std::shared_ptr<QOVASuitData>> suits;
    QList<std::shared_ptr<QOVAActivityData>> activities;
    std::shared_ptr<QOVAActivityData> activity;
    std::shared_ptr<QOVABrandGrouponData> offer, nextOffer;
    QList<std::shared_ptr<QOVAGoodsData>> goods;
    bool flag = false;
    QString link;
    QList<std::shared_ptr<QOVAShopkeeperRankData>> ranking;
    QList<std::shared_ptr<QOVABrandGroupData>> groups;
    QList<std::shared_ptr<QOVACategoryData>> categories;
    QList<std::shared_ptr<QOVAUserData>> users;
    std::shared_ptr<QOVASuitData> suit;
    // The keep* callbacks first record the call and its error in calls, then keep the value for
    // the row's check.
    auto keepData = [&](const QVariantMap& d, const auto& e) {
        calls(e);
        data = d;
    };
    auto keepSuits = [&](const auto& list, const auto& e) {
        calls(e);
        suits = list;
    };
    auto keepActivities = [&](const auto& list, const auto& e) {
        calls(e);
        activities = list;
    };

    const QList<Row> rows{
        {"beauty show",
         [&] { Manager::getBeautySuitShowInfoWithBlock(keepData); },
         "beautysuit.show",
         {},
         serviceFixture("beautysuit.show"),
         [&] { EXPECT_TRUE(data.contains("realSuits")); }},
        {"newest real outfits, first page",
         [&] { Manager::getNewlyRealSuitListWithPage(1, 20, keepSuits); },
         "beautysuit.getRealSuitList",
         {"page=1", "pageSize=20"},
         serviceFixture("beautysuit.getRealSuitList"),
         [&] {
             // The advertisement first, then the outfits with a usable picture.
             ASSERT_EQ(suits.size(), 3);
             EXPECT_EQ(suits.at(0)->feedType, 2);
             EXPECT_EQ(suits.at(0)->mediaId, 66);
             EXPECT_EQ(suits.at(0)->picUrl, "http://127.0.0.1:8080/ad/66.jpg");
             // mid(1) skips the advertisement entry so only outfit ids are compared.
             EXPECT_EQ(suitIds(suits.mid(1)), QList<qint64>({7301, 7303}));
         }},
        {"weekly real outfits",
         [&] { Manager::getWeeklyRealSuitListWithPage(1, 20, keepSuits); },
         "beautysuit.getRealSuitWeeklyList",
         {"page=1", "pageSize=20"},
         serviceFixture("beautysuit.getRealSuitWeeklyList"),
         [&] { EXPECT_EQ(suitIds(suits), QList<qint64>({7401})) << "no advertisement, no outfit without picture"; }},
        {"open activities",
         [&] { Manager::getOpenActivitiesWithBlock(keepActivities); },
         "beautysuit.getOpenActivities",
         {},
         serviceFixture("beautysuit.getOpenActivities"),
         [&] {
             ASSERT_EQ(activities.size(), 2);
             EXPECT_EQ(activities.at(0)->activityId, 31);
             EXPECT_EQ(activities.at(1)->activityId, 32);
         }},
        {"activity list",
         [&] { Manager::getBeautySuitActivityListWithPage(2, 10, keepActivities); },
         "beautysuit.getActivityList",
         {"page=2", "pageSize=10"},
         serviceFixture("beautysuit.getActivityList"),
         [&] {
             ASSERT_EQ(activities.size(), 2);
             EXPECT_EQ(activities.at(0)->suitCount, 3400);
         }},
        {"activity detail, first page",
         [&] {
             // The call passes page, page size and activity id; the callback gets the activity and
             // its outfits. The activity is present here because this is page 1.
             Manager::getBeautySuitActivityDetailWithPage(1, 20, 9007199254740993LL, [&](const auto& a, const auto& s, const auto& e) {
                 calls(e);
                 activity = a;
                 suits = s;
             });
         },
         "beautysuit.getActivityInfo",
         {"page=1", "pageSize=20", "activityId=9007199254740993"},
         serviceFixture("beautysuit.getActivityInfo"),
         [&] {
             ASSERT_TRUE(activity);
             EXPECT_EQ(activity->activityDescription, "晒出你的夏日搭配");
             EXPECT_EQ(suitIds(suits), QList<qint64>({7501, 7502}));
         }},
        {"brand group-buy",
         [&] {
             // The callback gets the offer, the next offer and the offer's goods as three separate
             // values.
             Manager::getBrandDetailWithBrandID(9007199254740993LL, [&](const auto& o, const auto& n, const auto& g, const auto& e) {
                 calls(e);
                 offer = o;
                 nextOffer = n;
                 goods = g;
             });
         },
         "brandgroupon.get",
         {"brandGrouponId=9007199254740993"},
         serviceFixture("brandgroupon.get"),
         [&] {
             ASSERT_TRUE(offer);
             EXPECT_EQ(offer->brandGrouponId, 9007199254740993LL);
             ASSERT_TRUE(nextOffer);
             EXPECT_EQ(nextOffer->title, "明日预告");
             ASSERT_EQ(goods.size(), 2);
             EXPECT_EQ(goods.at(0)->goodsId, 6001);
         }},
        {"am I a shop keeper",
         [&] {
             Manager::amIShopKeeperWithBlock([&](bool yes, const QString& l, const auto& e) {
                 calls(e);
                 flag = yes;
                 link = l;
             });
         },
         "business.amIShopKeeper",
         {},
         serviceFixture("business.amIShopKeeper"),
         [&] {
             EXPECT_TRUE(flag);
             EXPECT_EQ(link, "http://127.0.0.1:8080/business/shop?id=42");
         }},
        {"shop keeper ranking",
         [&] {
             Manager::getShopkeeperRankListWithType(2, [&](const auto& list, const auto& e) {
                 calls(e);
                 ranking = list;
             });
         },
         "business.getRanking",
         {"type=2"},
         serviceFixture("business.getRanking"),
         [&] {
             ASSERT_EQ(ranking.size(), 2);
             EXPECT_EQ(ranking.at(0)->name, "衣橱小铺");
         }},
        {"brand groups",
         [&] {
             Manager::getBrandGroupListWithBlock([&](const auto& list, const auto& e) {
                 calls(e);
                 groups = list;
             });
         },
         "male.getGroupList",
         {},
         serviceFixture("male.getGroupList"),
         [&] {
             ASSERT_EQ(groups.size(), 2);
             EXPECT_EQ(groups.at(1)->groupName, "商务");
         }},
        {"set groups",
         [&] {
             // The two ids become two repeated groupIds[] pairs, and true is sent as isLikeStar=1.
             Manager::setMaleGroupWithGroupIds(QVariantList{1, 2}, true, [&](const auto& e) { calls(e); });
         },
         "male.setGroup",
         {"groupIds[]=1", "groupIds[]=2", "isLikeStar=1"},
         serviceFixture("male.setGroup"),
         {}},
        {"set read",
         [&] {
             // false is sent as isRead=0; the reply's categories come back through the callback.
             Manager::setGenderReadWithRead(false, [&](const auto& list, const auto& e) {
                 calls(e);
                 categories = list;
             });
         },
         "male.setRead",
         {"isRead=0"},
         serviceFixture("male.setRead"),
         [&] {
             ASSERT_EQ(categories.size(), 2) << "1003 left out";
             EXPECT_EQ(categories.at(0)->categoryId, 1001);
             EXPECT_EQ(categories.at(1)->categoryId, 1005);
         }},
        {"men's outfits",
         [&] { Manager::getMaleSuitListWithPage(3, 20, keepSuits); },
         "male.getList",
         {"page=3", "pageSize=20"},
         serviceFixture("male.getList"),
         [&] { EXPECT_EQ(suitIds(suits), QList<qint64>({7701, 7702})) << "the entry that is not an object skipped"; }},
        {"newest men's outfits",
         [&] { Manager::getNewlyMaleSuitListWithPage(1, 20, keepSuits); },
         "male.getNewly",
         {"page=1", "pageSize=20"},
         serviceFixture("male.getNewly"),
         [&] { EXPECT_EQ(suits.size(), 2); }},
        {"hot men's outfits",
         [&] { Manager::getHotMaleSuitListWithPage(1, 20, keepSuits); },
         "male.getHot",
         {"page=1", "pageSize=20"},
         serviceFixture("male.getHot"),
         [&] { EXPECT_EQ(suits.size(), 2); }},
        {"recommended men's outfit",
         [&] {
             Manager::getMaleRecommendSuitListWithBlock([&](const auto& s, const auto& e) {
                 calls(e);
                 suit = s;
             });
         },
         "male.getRecommendSuit",
         {},
         serviceFixture("male.getRecommendSuit"),
         [&] {
             ASSERT_TRUE(suit);
             EXPECT_EQ(suit->suitId, 7801);
         }},
        {"like the recommended outfit",
         [&] { Manager::getCollectMaleRecommendSuitListWithSuitId(7801, 9007199254740993LL, keepData); },
         "male.collectRecommendSuit",
         {"suitId=7801", "viewUserId=9007199254740993"},
         serviceFixture("male.collectRecommendSuit"),
         [&] { EXPECT_EQ(data.value("collectCount"), QVariant(qlonglong(12))); }},
        {"brand search",
         [&] {
             // The text, group, page and page size go out as key, groupId=3, page and pageSize.
             // The callback gets users and groups separately.
             Manager::searchMaleBrandWithKey("杰克", 3, 1, 20, [&](const auto& u, const auto& g, const auto& e) {
                 calls(e);
                 users = u;
                 groups = g;
             });
         },
         "male.searchBrand",
         {"groupId=3", "key=杰克", "page=1", "pageSize=20"},
         serviceFixture("male.searchBrand"),
         [&] {
             ASSERT_EQ(users.size(), 2);
             EXPECT_EQ(users.at(0)->userId, 901);
             ASSERT_EQ(groups.size(), 1);
             EXPECT_EQ(groups.at(0)->groupId, 3);
         }},
    };
    // Each row runs on its own with calls reset first, so a count other than one, or an error, is
    // reported under that row's name.
    for (const Row& row : rows) {
        calls.reset();
        runRows({row});
        EXPECT_EQ(calls.count, 1) << row.name;
        EXPECT_TRUE(calls.onMain) << row.name;
        EXPECT_FALSE(calls.error.has_value()) << row.name;
    }
}

// Every case checks that its callback's values are empty. expectEachFails runs the cases twice:
// once against a service error reply, and once against a transport failure scripted with code 4,
// the same number passed as the last argument.
TEST_F(OtherListsServiceTest, ErrorShapes)
{
    const QList<ErrorCase> cases = {
        {"beauty show", [](Calls& calls) {
             Manager::getBeautySuitShowInfoWithBlock([&calls](const QVariantMap& d, const auto& e) {
                 calls(e);
                 EXPECT_TRUE(d.isEmpty()) << "no data on an error";
             });
         }},
        {"newest real outfits", [&](Calls& calls) { Manager::getNewlyRealSuitListWithPage(1, 20, emptyList(calls)); }},
        {"weekly real outfits", [&](Calls& calls) { Manager::getWeeklyRealSuitListWithPage(1, 20, emptyList(calls)); }},
        {"open activities", [&](Calls& calls) { Manager::getOpenActivitiesWithBlock(emptyList(calls)); }},
        {"activity list", [&](Calls& calls) { Manager::getBeautySuitActivityListWithPage(1, 20, emptyList(calls)); }},
        {"activity detail", [](Calls& calls) {
             Manager::getBeautySuitActivityDetailWithPage(1, 20, 31, [&calls](const auto& a, const auto& s, const auto& e) {
                 calls(e);
                 EXPECT_FALSE(a);
                 EXPECT_TRUE(s.isEmpty());
             });
         }},
        {"brand group-buy", [](Calls& calls) {
             Manager::getBrandDetailWithBrandID(5, [&calls](const auto& o, const auto& n, const auto& g, const auto& e) {
                 calls(e);
                 EXPECT_FALSE(o);
                 EXPECT_FALSE(n);
                 EXPECT_TRUE(g.isEmpty());
             });
         }},
        {"am I a shop keeper", [](Calls& calls) {
             Manager::amIShopKeeperWithBlock([&calls](bool yes, const QString& link, const auto& e) {
                 calls(e);
                 EXPECT_FALSE(yes);
                 // On an error the link must be null, not merely empty.
                 EXPECT_TRUE(link.isNull());
             });
         }},
        {"ranking", [&](Calls& calls) { Manager::getShopkeeperRankListWithType(1, emptyList(calls)); }},
        {"brand groups", [&](Calls& calls) { Manager::getBrandGroupListWithBlock(emptyList(calls)); }},
        {"set groups", [](Calls& calls) { Manager::setMaleGroupWithGroupIds(QVariantList{1}, false, [&calls](const auto& e) { calls(e); }); }},
        {"set read", [&](Calls& calls) { Manager::setGenderReadWithRead(true, emptyList(calls)); }},
        {"men's outfits", [&](Calls& calls) { Manager::getMaleSuitListWithPage(1, 20, emptyList(calls)); }},
        {"recommended outfit", [](Calls& calls) {
             Manager::getMaleRecommendSuitListWithBlock([&calls](const auto& s, const auto& e) {
                 calls(e);
                 EXPECT_FALSE(s);
             });
         }},
        {"like the recommended outfit", [](Calls& calls) {
             Manager::getCollectMaleRecommendSuitListWithSuitId(1, 2, [&calls](const QVariantMap& d, const auto& e) {
                 calls(e);
                 EXPECT_TRUE(d.isEmpty());
             });
         }},
        {"brand search", [](Calls& calls) {
             Manager::searchMaleBrandWithKey("x", 0, 1, 20, [&calls](const auto& u, const auto& g, const auto& e) {
                 calls(e);
                 EXPECT_TRUE(u.isEmpty());
                 EXPECT_TRUE(g.isEmpty());
             });
         }},
    };
    expectEachFails(cases, servicetest::serviceError(), 3);
    expectEachFails(
        cases,
        [this] {
            transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "timed out"}));
        },
        4);
}

// Pages 0 and 1 both count as a first page. Page 0 gives three entries led by the advertisement,
// whose suitId is 0, and page 2 gives the two outfits starting at 7301. Page 2 of the activity
// detail gives no activity but still its two outfits.
TEST_F(OtherListsServiceTest, OnlyTheFirstPageCarriesTheAdvertisementAndTheActivity)
{
    QList<std::shared_ptr<QOVASuitData>> suits;
    for (const int page : {0, 2}) {
        reply(serviceFixture("beautysuit.getRealSuitList"));
        Manager::getNewlyRealSuitListWithPage(page, 20, [&](const auto& list, const auto&) { suits = list; });
        runUntilIdle();
        EXPECT_EQ(suitIds(suits).value(0), page <= 1 ? 0 : 7301) << page;
        EXPECT_EQ(suits.size(), page <= 1 ? 3 : 2) << page;
    }

    std::shared_ptr<QOVAActivityData> activity;
    reply(serviceFixture("beautysuit.getActivityInfo"));
    Manager::getBeautySuitActivityDetailWithPage(2, 20, 31, [&](const auto& a, const auto& s, const auto&) {
        activity = a;
        suits = s;
    });
    runUntilIdle();
    EXPECT_FALSE(activity) << "only page 1 has the activity";
    EXPECT_EQ(suits.size(), 2);
}

TEST_F(OtherListsServiceTest, MalformedPartsGiveEmptyValues)
{
    // A goods list that is an array and no forecast: the offer alone.
    reply(R"({"result":0,"data":{"brandGrouponId":7,"goodsList":[{"goodsId":1}],"forecast":"soon"}})");
    std::shared_ptr<QOVABrandGrouponData> offer, next;
    // goods starts with one entry, so the check proves the callback replaced it with an empty
    // list.
    QList<std::shared_ptr<QOVAGoodsData>> goods{std::make_shared<QOVAGoodsData>()};
    Manager::getBrandDetailWithBrandID(7, [&](const auto& o, const auto& n, const auto& g, const auto&) {
        offer = o;
        next = n;
        goods = g;
    });
    runUntilIdle();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->brandGrouponId, 7);
    EXPECT_FALSE(next);
    EXPECT_TRUE(goods.isEmpty());

    // A search without text sends no "key"; missing lists give empty arrays.
    reply(R"({"result":0,"data":{"users":"none"}})");
    int calls = 0;
    Manager::searchMaleBrandWithKey("", 0, 1, 20, [&](const auto& u, const auto& g, const auto& e) {
        ++calls;
        EXPECT_TRUE(u.isEmpty());
        EXPECT_TRUE(g.isEmpty());
        EXPECT_FALSE(e.has_value());
    });
    runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(apitest::hasKey(lastPairs(), "key"));
}

} // namespace
