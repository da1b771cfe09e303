// Every record family with a cache form, read from a recorded reply, written,
// and read back. Each reply has a companion "<name>.written.json" holding the
// form the writer must give for each element of its list.

#include "core/QOVACommentData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "tests/core/record_fixtures.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using namespace recordfixtures;

using WriteFn = QVariantMap (*)(const QVariantMap& element, const QString& key);
using SameFn = bool (*)(const QVariantMap& element, const QVariantMap& written, const QString& key);

// One record family to test: the recorded reply, where its elements sit, how to write one element,
// and an optional check that the record read from the reply equals the one read from its written
// form.
struct RoundTripCase {
    const char* name;
    const char* fixture; // reply file without ".json"
    const char* list;    // keyed list under "data"; empty: "data" itself is the one record
    WriteFn write;       // reads one element into its record and writes the record
    SameFn sameRecord;   // records read from both are equal; null without an equality rule
};

// gtest calls PrintTo to show a parameter in failure messages. Printing only the name keeps those
// messages short.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

// The list key is ignored; this serves every family whose record does not take its key as input.
template <class R>
QVariantMap readAndWrite(const QVariantMap& element, const QString&)
{
    return R(element).outputAsDictionary();
}

// Comment lists are keyed by comment id; the key stands in for a missing id.
QVariantMap readCommentAndWrite(const QVariantMap& element, const QString& key)
{
    // longLongFromValue turns the list key into a number. A comment under the key "42" that has no
    // id of its own is read with id 42.
    return QOVACommentData(element, longLongFromValue(key)).outputAsDictionary();
}

// ShakeShakeData's writer is outputToDictionary, so it needs its own write function.
QVariantMap readShakeAndWrite(const QVariantMap& element, const QString&)
{
    return ShakeShakeData(element).outputToDictionary();
}

template <class R>
bool sameRecords(const QVariantMap& element, const QVariantMap& written, const QString&)
{
    const R first(element);
    const R second(written);
    // Equality is asked both ways, so an isEqual that holds in one direction only still fails.
    return first.isEqual(second) && second.isEqual(first);
}

bool sameComments(const QVariantMap& element, const QVariantMap& written, const QString& key)
{
    // Both reads get the same id from the key, so a written form and its source compare with the
    // same fallback id.
    const QOVACommentData first(element, longLongFromValue(key));
    const QOVACommentData second(written, longLongFromValue(key));
    return first.isEqual(second) && second.isEqual(first);
}

// A link tile's cache form holds its picture and link only, not the ids that
// outfits are compared by.
bool sameOutfits(const QVariantMap& element, const QVariantMap& written, const QString& key)
{
    // When the reply element is a link tile, the equality check is skipped. Any other outfit must
    // compare equal as a full record.
    return QOVASuitData(element).isLinkTile() || sameRecords<QOVASuitData>(element, written, key);
}

::testing::AssertionResult sameTree(const QVariantMap& actual, const QVariantMap& expected)
{
    // Strict QVariantMap equality, unlike sameJson's comparison of numbers by value. It is used
    // where the writer's output is compared with its own earlier output.
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got\n" << jsonText(actual) << "expected\n" << jsonText(expected);
}

// The parameterised suite takes each RoundTripCase through GetParam and runs on MainLoopTest.
class RecordRoundTrip : public testsupport::MainLoopTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RecordRoundTrip, WritesTheCacheFormAndReadsItBack)
{
    const RoundTripCase& c = GetParam();
    const QString fixture = QString::fromLatin1(c.fixture);
    // replyData gives the reply's "data" object, or an empty map when the file or the object is
    // missing.
    const QVariantMap data = replyData(fixture + ".json");
    // The expression *c.list is false only for the empty text.
    const QVariantMap list = *c.list ? safeDictionaryForKey(data, c.list).value_or(QVariantMap())
                                     : QVariantMap{{"0", data}};
    const QVariantMap expected = loadFixture(fixture + ".written.json");
    // This stops the test when the list is missing, so the loop cannot pass with no elements at
    // all.
    ASSERT_FALSE(list.isEmpty());
    // Both key lists come from maps and are therefore sorted. They must match exactly, one
    // expected form per element.
    EXPECT_EQ(list.keys(), expected.keys()) << "the written file has one form per element";

    for (const QString& key : list.keys()) {
        SCOPED_TRACE("element " + key.toStdString());
        // An element that is not a dictionary is read as an empty map.
        const QVariantMap element = safeDictionaryForKey(list, key).value_or(QVariantMap());
        const QVariantMap written = c.write(element, key);
        // Compared with the companion file as JSON, so a number written as a double still matches
        // an integer in the file.
        EXPECT_TRUE(sameJson(written, safeDictionaryForKey(expected, key).value_or(QVariantMap())));
        // Reading the written form and writing again must give the identical tree, C++ number
        // types included.
        EXPECT_TRUE(sameTree(c.write(written, key), written)) << "read back and written again";
        // The written form after a trip through JSON text, which may change its C++ number types,
        // must still write back to exactly the same tree.
        EXPECT_TRUE(sameTree(c.write(throughJsonText(written), key), written)) << "through a cache file's text";
        if (c.sameRecord)
            EXPECT_TRUE(c.sameRecord(element, written, key)) << "the record read back equals the one written";
    }
}

const RoundTripCase kRoundTrips[] = {
    {"GoodsCards", "goods", "goodsList", readAndWrite<QOVAGoodsData>, sameRecords<QOVAGoodsData>},
    {"GoodsDetails", "goods_detail", "goodsList", readAndWrite<QOVAGoodsInfoData>, sameRecords<QOVAGoodsInfoData>},
    {"Coupons", "coupons", "couponList", readAndWrite<QOVACouponsData>, nullptr},
    {"ShakeState", "shake", "", readShakeAndWrite, nullptr},
    {"ShakeStateWithoutWinner", "shake_no_winner", "", readShakeAndWrite, nullptr},
    {"DailyGoods", "daily_goods", "", readAndWrite<QOVADailyGoodsData>, nullptr},
    {"HalfPriceGroups", "half_price", "list", readAndWrite<HalfPriceData>, nullptr},
    {"BargainGroup", "half_price_paged", "list", readAndWrite<QOVACheapGoodsData>, nullptr},
    {"Activities", "activities", "list", readAndWrite<QOVAActivityData>, sameRecords<QOVAActivityData>},
    {"Comments", "comments", "commentList", readCommentAndWrite, sameComments},
    {"OutsideShopReviews", "taobao_comments", "taobaoCommentList", readAndWrite<TaobaoGoodsCommentData>,
     sameRecords<TaobaoGoodsCommentData>},
    {"Outfits", "outfits", "suitList", readAndWrite<QOVASuitData>, sameOutfits},
    {"ShopkeeperRanking", "shopkeeper_ranking", "list", readAndWrite<QOVAShopkeeperRankData>, nullptr},
};

// gtest builds the test names from the case names given by the lambda.
INSTANTIATE_TEST_SUITE_P(Families, RecordRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// Small records written inside others' caches.
TEST(RecordRoundTripSmall, PicturesKeepTheirSizeRules)
{
    // The width is given as text and the height as a fraction, and a link is present.
    const ExtraImageData sized(parseJson(R"({"image": "a.jpg", "width": "640", "height": 480.5, "link": "qova://x"})"));
    // The expected form holds the width as the number 640 and keeps the height's fraction.
    EXPECT_TRUE(sameJson(sized.outputAsDictionary(), parseJson(R"({"image": "a.jpg", "width": 640, "height": 480.5})")))
        << "the link is not written";
    const ExtraImageData unsized(parseJson(R"({"image": "b.jpg", "width": 1, "height": "0.5"})"));
    // A width of 1 with a height given as "0.5" is written as 6 by 7.
    EXPECT_TRUE(sameJson(unsized.outputAsDictionary(), parseJson(R"({"image": "b.jpg", "width": 6, "height": 7})")));
    // The sized picture's written form is a fixed point: reading it back and writing it again
    // gives the same tree.
    EXPECT_TRUE(sameTree(ExtraImageData(sized.outputAsDictionary()).outputAsDictionary(), sized.outputAsDictionary()));

    const QOVAImageData picture(parseJson(R"({"image": "c.jpg", "width": "300", "height": 400.9})"));
    // Unlike ExtraImageData, QOVAImageData writes the height without its fraction: 400.9 becomes
    // 400, and the text "300" becomes the number 300.
    EXPECT_TRUE(sameJson(picture.outputAsDictionary(), parseJson(R"({"image": "c.jpg", "width": 300, "height": 400})")));
    EXPECT_TRUE(sameTree(QOVAImageData(picture.outputAsDictionary()).outputAsDictionary(), picture.outputAsDictionary()));
}

} // namespace
