/*
 * Tests the outfit-recommendation, occasion, like, reminder and region calls of
 * QOVADotNetAPIManager through the servicerows table. Each row names a call and its service
 * method, the pairs it must send, and the texts expected from the fixture reply, from a failure
 * and from another reply body. Callbacks flatten what they receive into name/text pairs through
 * Got. The fixture's state() adds the global change flags and the user's liked counts, so a row
 * can expect a side effect. Separate tests cover which location pairs are sent, how the reply
 * rewrites the location record, and what a used-up recommendation returns.
 */
#include "api/QOVALocationData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "tests/api/service_rows.h"

namespace {

using Manager = QOVADotNetAPIManager;
using servicerows::code;
using servicerows::Got;
using servicerows::join;
using servicerows::keysOf;
using servicerows::Texts;
using servicerows::yesNo;

class DressRecommendServiceTest : public servicerows::Table {
protected:
    void SetUp() override
    {
        Table::SetUp();
        resetState();
    }
    void TearDown() override
    {
        // The user is cleared from the shared global instance so this test's record does not
        // outlive it.
        QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
        Table::TearDown();
    }
    void resetState() override
    {
        QOVAGlobalInstance::sharedInstance()->userInfoChanged = 0;
        user = std::make_shared<QOVAUserData>();
        user->collentSuitCount = 5;
        user->allCollectCount = 7;
        QOVAGlobalInstance::sharedInstance()->setUserData(user);
    }
    Texts state() const override
    {
        // The flags are printed in hexadecimal, so a row expects them as hex digits, such as
        // 8000100. Liked is suits/all, such as 5/7.
        return {{"changed", QString::number(QOVAGlobalInstance::sharedInstance()->userInfoChanged, 16)},
                {"liked", QStringLiteral("%1/%2").arg(user->collentSuitCount).arg(user->allCollectCount)}};
    }

    std::shared_ptr<QOVAUserData> user;
};

std::shared_ptr<QOVALocationData> pickedCity(const QString& city)
{
    // A pending (local), reliable, by-text location. As the first row shows, it sends isRelocate=1
    // and location set to the city.
    auto location = std::make_shared<QOVALocationData>();
    location->isLocationLocal = true;
    location->isLocationReliable = true;
    location->locationType = QOVALocationData::LocationByString;
    location->locationString = city;
    return location;
}

QString placeOf(const std::shared_ptr<QOVALocationData>& location)
{
    return servicerows::one(location, [](const QOVALocationData& l) {
        // `arg(city, temperature)` fills %1 and %2 together, then come the weather number and
        // whether the record is still pending. A relocated record reads like 杭州|12~18℃|3|sent. A
        // null record gives none.
        return QStringLiteral("%1|%2|%3|%4")
            .arg(l.city, l.temperature)
            .arg(l.weather)
            .arg(l.isLocationLocal ? "pending" : "sent");
    });
}

// Everything a "recommend.get" callback receives.
auto recommendationInto(Got& g)
{
    return [&g](bool canRecommend, const auto& suit, const QString& shareLink, const auto& category, const auto& suits,
                const auto& location, const auto& e) {
        // All seven arguments become texts. The outfit list is joined as id:category:description,
        // so its order and completeness are checked.
        g.take({{"canRecommend", yesNo(canRecommend)},
                {"suit",
                 servicerows::one(suit,
                                  [](const QOVASuitData& s) {
                                      return QStringLiteral("%1 %2").arg(s.suitId).arg(s.recommendDescription);
                                  })},
                {"shareLink", shareLink},
                {"category", servicerows::one(category, [](const RecommendCategoryData& c) { return c.categoryName; })},
                {"suits",
                 join(suits,
                      [](const QOVASuitData& s) {
                          return QStringLiteral("%1:%2:%3")
                              .arg(s.suitId)
                              .arg(s.recommendCategoryName, s.recommendDescription);
                      })},
                {"location", placeOf(location)},
                {"error", code(e)}});
    };
}

TEST_F(DressRecommendServiceTest, EveryOperation)
{
    const Texts failedRecommendation {
        {"canRecommend", "false"}, {"suit", "none"}, {"category", "none"}, {"suits", ""}, {"location", "none"}};
    run({
        {"tomorrow's outfit for a picked city",
         "recommend.get",
         [](Got& g) { Manager::getRecommendWithCategoryId(2, true, false, pickedCity("杭州"), recommendationInto(g)); },
         {"categoryId=2", "isUpdate=1", "isShared=0", "isRelocate=1", "location=杭州"},
         {{"canRecommend", "true"},
          {"suit", "401 明天降温，风衣配针织衫刚好"},
          {"shareLink", "http://127.0.0.1:8080/m/recommend/401"},
          {"category", "约会"},
          {"suits", ""},
          {"location", "杭州|12~18℃|3|sent"}},
         failedRecommendation,
         // Not recommendable and nothing given today: no outfits.
         {{"canRecommend", "false"}, {"suit", "none"}, {"category", "none"}, {"suits", ""}, {"location", "||0|sent"}}},
        {"occasions in key order",
         "recommend.getCategoryList",
         [](Got& g) {
             Manager::getRecommendCategoryListWithBlock([&g](const auto& categories, const auto& e) {
                 g.take({{"categories", join(categories, [](const RecommendCategoryData& c) { return c.categoryId; })},
                         {"error", code(e)}});
             });
         },
         {},
         {{"categories", "1 2 10"}},
         {{"categories", ""}},
         {{"categories", ""}}},
        {"like a recommended outfit",
         "recommend.collect",
         [](Got& g) {
             Manager::collectRecommendWithSuitId(401, 9007199254740993LL, [&g](const auto& e) {
                 g.take({{"error", code(e)}});
             });
         },
         {"suitId=401", "viewUserId=9007199254740993"},
         {},
         {},
         {},
         {{"changed", "8000100"}, {"liked", "6/8"}}},
        {"reminder texts, passed through",
         "recommend.getFeature",
         [](Got& g) {
             Manager::getDressPlanRecommendWithBlock([&g](const QVariantMap& data, const auto& e) {
                 g.take({{"data", keysOf(data)}, {"error", code(e)}});
             });
         },
         {},
         {{"data", "recommendList"}},
         {{"data", ""}},
         {{"data", "unrelated"}},
         {},
         Texts {{"data", "recommendList"}}},
        {"region library, passed through",
         "location.get",
         [](Got& g) {
             Manager::getAddressInfoForUpdateWithBlock([&g](const QVariantMap& data, const auto& e) {
                 g.take({{"data", keysOf(data)}, {"error", code(e)}});
             });
         },
         {},
         {{"data", "provinces version"}},
         {{"data", ""}},
         {{"data", "unrelated"}},
         {},
         Texts {{"data", "provinces version"}}},
    });
}

// What a location record sends, and what the reply writes back into it.
TEST_F(DressRecommendServiceTest, TheLocationSentAndTakenBack)
{
    struct Case {
        const char* name;
        bool local, reliable;
        int type;
        // The location set is the same in every case, so each case shows which parts the record's
        // flags select.
        QStringList place; // the pairs beyond categoryId, isUpdate and isShared
        QString after;
    };
    // A record that is not pending sends nothing and keeps its place. A pending but unreliable one
    // sends only isRelocate. A coordinate sends lat and lng, never the text, and a text location
    // sends location. Every pending one takes the reply's place.
    const Case cases[] = {
        {"nothing pending", false, true, QOVALocationData::LocationByString, {}, "北京|5℃|1|sent"},
        {"pending, no usable place: the service picks",
         true,
         false,
         QOVALocationData::LocationByString,
         {"isRelocate=1"},
         "杭州|12~18℃|3|sent"},
        {"a position, never the text",
         true,
         true,
         QOVALocationData::LocationByCoordinate,
         {"isRelocate=1", "lat=30.25", "lng=120.125"},
         "杭州|12~18℃|3|sent"},
        {"a picked city",
         true,
         true,
         QOVALocationData::LocationByString,
         {"isRelocate=1", "location=上海"},
         "杭州|12~18℃|3|sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto location = std::make_shared<QOVALocationData>();
        location->isLocationLocal = c.local;
        location->isLocationReliable = c.reliable;
        location->locationType = c.type;
        // The record holds both a text and a position, so the cases show which of the two is sent.
        location->locationString = "上海";
        location->coordinate = {30.25, 120.125};
        location->city = "北京";
        location->temperature = "5℃";
        location->weather = 1;
        reply(servicetest::serviceFixture("recommend.get"));
        Got got;
        Manager::getRecommendWithCategoryId(3, false, true, location, recommendationInto(got));
        runUntilIdle();
        QStringList own = servicetest::ownPairs(servicetest::requestPairs(transport->requests().last()));
        QStringList expected = QStringList({"categoryId=3", "isShared=1", "isUpdate=0"}) + c.place;
        std::sort(own.begin(), own.end());
        std::sort(expected.begin(), expected.end());
        // Both lists are sorted first, so only the set of pairs matters, not their order.
        EXPECT_EQ(own, expected);
        EXPECT_EQ(got.values.value("location"), c.after);
    }
}

// A network failure leaves the record pending. The same city is therefore sent again on the next
// attempt, twice over.
TEST_F(DressRecommendServiceTest, AFailedRelocationIsSentAgain)
{
    const auto location = pickedCity("成都");
    for (int attempt = 0; attempt < 2; ++attempt) {
        transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "timed out"}));
        Got got;
        Manager::getRecommendWithCategoryId(1, false, false, location, recommendationInto(got));
        runUntilIdle();
        EXPECT_EQ(apitest::pairValue(servicetest::requestPairs(transport->requests().last()), "location"), "成都");
        EXPECT_TRUE(location->isLocationLocal);
        // The failure callback gets no location record, so it prints none.
        EXPECT_EQ(got.values.value("location"), "none");
    }
}

TEST_F(DressRecommendServiceTest, UsedUpRecommendationsListTheOnesGivenToday)
{
    reply(R"({"result":0,"data":{"canRecommend":false,"shareMultiLink":"http://127.0.0.1:8080/m/recommend/today",
        "shareLink":"http://127.0.0.1:8080/m/recommend/401",
        "suit":{"suitId":401,"recommendDescription":"今天已经推荐过啦"},"category":{"categoryId":2,"name":"约会"},
        "recommended":{"a":{"name":"约会","suit":{"suitId":501}},"b":{"name":"通勤","suit":{"suitId":502}},
                       "c":{"name":"旅行","suit":{"suitId":503}},"d":"broken"}}})");
    Got got;
    // With no location record, only the three fixed pairs are sent. Because recommendation is used
    // up, the suit and category are withheld. The share link comes from shareMultiLink. Each
    // recommended entry gives its suit, labelled with the entry's name and the reply's
    // description. The string entry "broken" is skipped.
    Manager::getRecommendWithCategoryId(2, false, false, nullptr, recommendationInto(got));
    runUntilIdle();
    EXPECT_EQ(got.values,
              Texts({{"canRecommend", "false"},
                     {"suit", "none"},
                     {"shareLink", "http://127.0.0.1:8080/m/recommend/today"},
                     {"category", "none"},
                     {"suits", "501:约会:今天已经推荐过啦 502:通勤:今天已经推荐过啦 503:旅行:今天已经推荐过啦"},
                     {"location", "none"}}));
    EXPECT_EQ(servicetest::ownPairs(servicetest::requestPairs(transport->requests().last())),
              QStringList({"categoryId=2", "isShared=0", "isUpdate=0"}));
}

} // namespace
