// The record families of people, themes, runway shows, tags, talents,
// broadcasts and feedback, read from recorded replies, written, and read back.
// Each reply has a companion "<name>.written.json" holding the form the
// writer must give for each element of its list.

#include "core/QOVAChatData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVATStageData.h"
#include "core/QOVATagData.h"
#include "core/QOVATalentData.h"
#include "core/QOVAUserData.h"
#include "core/SignedInUser.h"
#include "platform/device/device_info.h"
#include "tests/core/record_fixtures.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using namespace recordfixtures;

using WriteFn = QVariantMap (*)(const QVariantMap& element);
using SameFn = bool (*)(const QVariantMap& element, const QVariantMap& written);

struct RoundTripCase {
    const char* name;
    const char* fixture; // reply file without ".json"
    const char* list;    // keyed list under "data"; empty: "data" itself is the one record
    WriteFn write;       // reads one element into its record and writes the record
    SameFn sameRecord;   // records read from both are equal; null without an equality rule
    WriteFn readBack = nullptr; // reads a written form and writes it again; null: write
    const char* written = nullptr; // the companion without ".json"; null: "<fixture>.written"
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

template <class R>
QVariantMap readAndWrite(const QVariantMap& element)
{
    return R(element).outputAsDictionary();
}

QVariantMap readSessionAndWrite(const QVariantMap& element)
{
    return QOVANotifyData(element, QOVANotifyData::SessionRow).outputAsDictionary();
}

template <class R>
bool sameRecords(const QVariantMap& element, const QVariantMap& written)
{
    const R first(element);
    const R second(written);
    return first.isEqual(second) && second.isEqual(first);
}

::testing::AssertionResult sameTree(const QVariantMap& actual, const QVariantMap& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got\n" << jsonText(actual) << "expected\n" << jsonText(expected);
}

// The signed-in user (id 9001, a verified brand) and a screen 320 points
// wide, for every family: some records compare ids with the signed-in user
// and some take the screen width as a default size.
class ContentRecordRoundTrip : public testsupport::MainLoopTest, public ::testing::WithParamInterface<RoundTripCase> {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // The global state is made on first use and measures the screen then:
        // make it before this test changes the screen.
        QOVAGlobalInstance::sharedInstance();
        savedDevice = device::info();
        device::Info phone = savedDevice;
        phone.screenWidth = 320;
        phone.screenHeight = 568;
        device::setInfo(phone);
        setSignedInUserId(9001);
        auto me = std::make_shared<QOVAUserData>();
        me->userId = 9001;
        me->brandAuth = true;
        QOVAGlobalInstance::sharedInstance()->setUserData(me);
    }
    void TearDown() override
    {
        QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
        setSignedInUserId(0);
        device::setInfo(savedDevice);
        MainLoopTest::TearDown();
    }

    device::Info savedDevice;
};

TEST_P(ContentRecordRoundTrip, WritesTheCacheFormAndReadsItBack)
{
    const RoundTripCase& c = GetParam();
    const QString fixture = QString::fromLatin1(c.fixture);
    const QVariantMap data = replyData(fixture + ".json");
    const QVariantMap list = *c.list ? safeDictionaryForKey(data, c.list).value_or(QVariantMap())
                                     : QVariantMap{{"0", data}};
    ASSERT_FALSE(list.isEmpty());
    const WriteFn readBack = c.readBack ? c.readBack : c.write;
    const QString writtenFile = (c.written ? QString::fromLatin1(c.written) : fixture + ".written") + ".json";

    const QVariantMap expected = loadFixture(writtenFile);
    EXPECT_EQ(list.keys(), expected.keys()) << "the written file has one form per element";
    for (const QString& key : list.keys()) {
        SCOPED_TRACE("element " + key.toStdString());
        const QVariantMap element = safeDictionaryForKey(list, key).value_or(QVariantMap());
        const QVariantMap written = c.write(element);
        EXPECT_TRUE(sameJson(written, safeDictionaryForKey(expected, key).value_or(QVariantMap())));
        EXPECT_TRUE(sameTree(readBack(written), written)) << "read back and written again";
        EXPECT_TRUE(sameTree(readBack(throughJsonText(written)), written)) << "through a cache file's text";
        if (c.sameRecord)
            EXPECT_TRUE(c.sameRecord(element, written)) << "the record read back equals the one written";
    }
}

const RoundTripCase kRoundTrips[] = {
    {"Users", "users", "list", readAndWrite<QOVAUserData>, sameRecords<QOVAUserData>},
    {"Notices", "notices", "list", readAndWrite<QOVANotifyData>, sameRecords<QOVANotifyData>},
    // Sessions are cached in the notice form and read back as notices.
    {"ChatSessions", "chat_sessions", "list", readSessionAndWrite, nullptr, readAndWrite<QOVANotifyData>},
    {"ThemeListItems", "themes", "list", readAndWrite<QOVAExpressData>, sameRecords<QOVAExpressData>},
    {"ThemeOfOutfits", "theme_outfits", "", readAndWrite<QOVAMediaData>, nullptr},
    {"ThemeOfGoodsGroups", "theme_goods_groups", "", readAndWrite<QOVAMediaData>, nullptr},
    {"ThemeOfGoodsOnSale", "theme_on_sale", "", readAndWrite<QOVAMediaData>, nullptr},
    {"BenefitTheme", "theme_benefit", "", readAndWrite<QOVAMediaBenefitData>, nullptr},
    {"RunwayShows", "runway_shows", "list", readAndWrite<QOVATStageData>, sameRecords<QOVATStageData>},
    {"RunwayShowDetail", "runway_detail", "", readAndWrite<TStageMediaData>, nullptr},
    {"GoodsTagTypes", "tag_types", "list", readAndWrite<QOVATagTypeData>, nullptr},
    {"OutfitTags", "suit_tags", "list", readAndWrite<QOVASuitTag>, nullptr},
    {"TagCombinations", "hot_suit_tags", "combinations", readAndWrite<QOVASuitTagCombination>, nullptr,
     nullptr, "hot_suit_tags.combinations.written"},
    {"BodyFitTags", "hot_suit_tags", "bodyFit", readAndWrite<QOVABodyFitTag>, nullptr, nullptr,
     "hot_suit_tags.body_fit.written"},
    {"Categories", "categories", "list", readAndWrite<QOVACategoryData>, sameRecords<QOVACategoryData>},
    {"BrandGroups", "brand_groups", "list", readAndWrite<QOVABrandGroupData>, nullptr},
    {"Talents", "talents", "list", readAndWrite<QOVATalentData>, nullptr},
    {"BroadcastRows", "broadcasts", "list", readAndWrite<QOVABroadcastData>, nullptr},
    {"BroadcastCategories", "broadcast_categories", "list", readAndWrite<QOVABroadcastCategoryData>, nullptr},
    {"Feedback", "feedback", "list", readAndWrite<QOVAFeedBackData>, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Families, ContentRecordRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

} // namespace
