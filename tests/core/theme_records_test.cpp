// Theme list items, theme details with their rows, benefit themes with their
// grouped pages, runway shows with their grid, and activity themes.

#include "core/QOVACouponsData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"
#include "tests/core/record_fixtures.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using namespace recordfixtures;

// Reads goods ids in array order.
QList<qint64> goodsIds(const QList<std::shared_ptr<QOVAGoodsData>>& goods)
{
    QList<qint64> out;
    for (const auto& item : goods)
        out.append(item->goodsId);
    return out;
}

template <class G>
QList<qint64> groupGoodsIds(const G& group)
{
    QList<qint64> out;
    for (const auto& item : group.goodsArray)
        out.append(item->goodsId);
    return out;
}

// On a screen 320 points wide, the width some sizes default to.
class ThemeRecordTest : public testsupport::MainLoopTest {
protected:
    // Pins the screen width to 320 so sizes that default to it are fixed; the real device info is
    // saved here and restored in TearDown for later tests.
    void SetUp() override
    {
        MainLoopTest::SetUp();
        saved = device::info();
        device::Info phone = saved;
        phone.screenWidth = 320;
        device::setInfo(phone);
    }
    void TearDown() override
    {
        device::setInfo(saved);
        MainLoopTest::TearDown();
    }
    device::Info saved;
};

TEST_F(ThemeRecordTest, ListItemsTakeTheirValuesAsTheyCome)
{
    const auto list = safeDictionaryForKey(replyData("themes.json"), "list").value_or(QVariantMap());
    const QOVAExpressData first(safeDictionaryForKey(list, "0").value_or(QVariantMap()));
    // The text "null" in subject stays as text.
    EXPECT_EQ(first.subject, "null");
    EXPECT_EQ(first.mediaId, 12);
    EXPECT_EQ(first.type, 1) << "no \"type\": a theme of outfits";
    EXPECT_TRUE(first.isOnTop);
    EXPECT_EQ(first.status, 2);
    EXPECT_EQ(first.advStatus, 2);
    EXPECT_TRUE(first.parseLink.isNull()) << "the link is read by the typed reader";
    EXPECT_TRUE(first.shouldCloseWhenTapped);
    EXPECT_EQ(first.advHeight, 200);

    // A missing type and type 0 both become 1, while 3 is kept as read.
    EXPECT_EQ(QOVAExpressData(safeDictionaryForKey(list, "1").value_or(QVariantMap())).type, 1) << "type 0";
    EXPECT_EQ(QOVAExpressData(safeDictionaryForKey(list, "2").value_or(QVariantMap())).type, 3) << "kept, though nothing opens it";
    const QOVAExpressData odd(safeDictionaryForKey(list, "3").value_or(QVariantMap()));
    EXPECT_EQ(odd.subject, "2026");
    EXPECT_TRUE(odd.brief.isNull());
    EXPECT_EQ(odd.mediaId, 15);
    EXPECT_EQ(QOVAExpressData().type, 0) << "only reading applies the default type";

    // The banner fields override the theme's own when written: sort and status come from advSort
    // and advStatus, publishTime from createTime, createTime from advCreateTime.
    QOVAExpressData banner(parseJson(R"({"mediaId": 1})"));
    banner.sort = 3;
    banner.advSort = 5;
    banner.status = 1;
    banner.advStatus = 4;
    banner.createTime = 100;
    banner.advCreateTime = 200;
    const QVariantMap written = banner.outputAsDictionary();
    EXPECT_EQ(written.value("sort").toInt(), 5);
    EXPECT_EQ(written.value("status").toInt(), 4);
    EXPECT_EQ(written.value("publishTime").toInt(), 100);
    EXPECT_EQ(written.value("createTime").toInt(), 200);

    // Equality is by mediaId alone; a different subject still matches.
    EXPECT_TRUE(first.isEqual(QOVAExpressData(parseJson(R"({"mediaId": 12, "subject": "other"})"))));
    EXPECT_FALSE(first.isEqual(odd));
}

TEST_F(ThemeRecordTest, AThemeOfGoodsOnSalePairsItsGoods)
{
    // Goods pair by key order, 0 with 1, 2 with 3, 4 with 5 and 6 alone; a goods item without a
    // picture or a non-object entry drops out of its pair, so row two is empty and row three holds
    // only 5.
    const QVariantMap goods = parseJson(R"({
        "0": {"goodsId": 1, "image": "1.jpg"}, "1": {"goodsId": 2, "image": "2.jpg"},
        "2": {"goodsId": 3, "image": ""}, "3": {"goodsId": 4},
        "4": {"goodsId": 5, "image": "5.jpg"}, "5": "not goods", "6": {"goodsId": 7, "image": "7.jpg"}})");
    // With type 4 the goods map is read into paired rows, each tagged with suitType 4.
    const QOVAMediaData theme(QVariantMap{{"type", 4}, {"goods", goods}});
    ASSERT_EQ(theme.suitArray.size(), 4);
    EXPECT_EQ(goodsIds(theme.suitArray.at(0)->goodsArray), (QList<qint64>{1, 2}));
    EXPECT_TRUE(theme.suitArray.at(1)->goodsArray.isEmpty()) << "a pair whose goods both lack pictures";
    EXPECT_EQ(goodsIds(theme.suitArray.at(2)->goodsArray), (QList<qint64>{5}));
    EXPECT_EQ(goodsIds(theme.suitArray.at(3)->goodsArray), (QList<qint64>{7}));
    for (const auto& row : theme.suitArray)
        EXPECT_EQ(row->suitType, 4);

    EXPECT_TRUE(theme.suitArray.at(0)->outputAsDictionary().isEmpty()) << "a pair writes nothing of its own";
    // Row 0's right half is goods 2, written under "outerGoodsId"; row 2 has no right half and
    // writes an empty map.
    EXPECT_EQ(theme.suitArray.at(0)->outputRightDataAsDictionary().value("outerGoodsId").toLongLong(), 2);
    EXPECT_TRUE(theme.suitArray.at(2)->outputRightDataAsDictionary().isEmpty());
    const QVariantMap written = theme.outputAsDictionary().value("goods").toMap();
    EXPECT_EQ(written.size(), 8) << "row i writes its pair under 2i and 2i + 1, an empty half too";
    // Key "5" is row 2's empty right half: each pair is written in place, so reading back pairs
    // the same rows.
    EXPECT_TRUE(written.value("5").toMap().isEmpty());
    // Read back, the rows pair as before, and written again, the form is the same.
    const QOVAMediaData cached(theme.outputAsDictionary());
    ASSERT_EQ(cached.suitArray.size(), 4);
    EXPECT_EQ(goodsIds(cached.suitArray.at(0)->goodsArray), (QList<qint64>{1, 2}));
    EXPECT_TRUE(cached.suitArray.at(1)->goodsArray.isEmpty());
    EXPECT_EQ(goodsIds(cached.suitArray.at(2)->goodsArray), (QList<qint64>{5}));
    EXPECT_EQ(goodsIds(cached.suitArray.at(3)->goodsArray), (QList<qint64>{7}));
    EXPECT_EQ(cached.outputAsDictionary(), theme.outputAsDictionary());

    // Five goods pair as 1-2, 3-4 and 5 alone.
    const QOVAMediaData full(replyData("theme_on_sale.json"));
    ASSERT_EQ(full.suitArray.size(), 3) << "five goods make three rows";
    EXPECT_EQ(goodsIds(full.suitArray.at(2)->goodsArray), (QList<qint64>{5}));
    EXPECT_EQ(full.mediaDescription, "满减券");
    ASSERT_EQ(full.couponsArray.size(), 1);
    EXPECT_EQ(full.couponsArray.at(0)->couponId, 7);
}

TEST_F(ThemeRecordTest, RowsOfOutfitsAndGoodsGroupsKeepKeyOrder)
{
    const QOVAMediaData groups(replyData("theme_goods_groups.json"));
    ASSERT_EQ(groups.suitArray.size(), 3);
    EXPECT_EQ(groups.suitArray.at(0)->content, "第一组说明");
    EXPECT_EQ(groups.suitArray.at(1)->title, "第二组");
    EXPECT_EQ(groups.suitArray.at(2)->title, "第三组");
    EXPECT_EQ(goodsIds(groups.suitArray.at(1)->goodsArray), (QList<qint64>{2, 1})) << "only outfits order goods by category";
    EXPECT_FALSE(groups.suitArray.at(2)->outputAsDictionary().contains("brief")) << "a group without text writes none";
    EXPECT_TRUE(groups.isShowSuitContent);

    // Element "0" is not a real row, yet still yields a row with suitType 1, suitId 0 and an empty
    // publisher record.
    const QOVAMediaData outfits(replyData("theme_outfits.json"));
    ASSERT_EQ(outfits.suitArray.size(), 3);
    const auto& notARow = *outfits.suitArray.at(0);
    EXPECT_EQ(notARow.suitType, 1);
    EXPECT_EQ(notARow.suitId, 0);
    ASSERT_TRUE(notARow.publishUser) << "a row of outfits always has a publisher";
    EXPECT_EQ(notARow.publishUser->userId, 0);
    EXPECT_TRUE(notARow.mediaCouponsArray.isEmpty());

    const auto& row = *outfits.suitArray.at(1);
    EXPECT_EQ(row.suitId, 2);
    EXPECT_EQ(goodsIds(row.goodsArray), (QList<qint64>{10, 11, 12})) << "skirts, then trousers, then the unranked";
    ASSERT_TRUE(row.packageDiscountData);
    EXPECT_EQ(row.mediaDescription, "本行优惠");
    EXPECT_EQ(row.publishUser->userId, 555);
    ASSERT_EQ(row.mediaCouponsArray.size(), 2);
    EXPECT_EQ(row.mediaCouponsArray.at(0)->couponId, 1);

    const auto& last = *outfits.suitArray.at(2);
    // 9007199254740995 is 2^53 + 3, which stays exact only if the id is never read through a
    // double.
    EXPECT_EQ(last.suitId, 9007199254740995LL);
    EXPECT_EQ(last.picWidth(), 300);
    EXPECT_EQ(last.picHeight(), 400) << "read as a whole number";
    EXPECT_EQ(goodsIds(last.goodsArray), (QList<qint64>{2})) << "goods without a picture are left out";
    EXPECT_FALSE(last.packageDiscountData) << "an offer without a title";
    EXPECT_TRUE(last.style.isNull()) << "a row reads only its own keys";
    EXPECT_TRUE(last.isCollected);
}

TEST_F(ThemeRecordTest, ADetailTakesDefaultsAndLosesItsLikesInACache)
{
    const QOVAMediaData theme(replyData("theme_outfits.json"));
    // 2^53 + 1, exact only when read as an integer.
    EXPECT_EQ(theme.mediaId, 9007199254740993LL);
    EXPECT_FLOAT_EQ(theme.picWidth(), 320) << "the screen width";
    EXPECT_FLOAT_EQ(theme.picHeight(), 127);
    EXPECT_FLOAT_EQ(theme.briefPicWidth(), 640);
    EXPECT_FALSE(theme.isShowSuitContent) << "a missing key reads false";
    EXPECT_TRUE(QOVAMediaData().isShowSuitContent);
    ASSERT_TRUE(theme.relatedMediaData);
    EXPECT_EQ(theme.relatedMediaData->mediaId, 20) << "the element under the lowest key";
    EXPECT_EQ(theme.pfeedArray.size(), 3);
    EXPECT_EQ(theme.pfeedArray.at(0)->createTime, 300) << "newest first";
    EXPECT_EQ(theme.pfeedArray.at(2)->createTime, 100);
    EXPECT_DOUBLE_EQ(theme.lastRefreshTime, 1773000500);
    EXPECT_TRUE(theme.isCollected);
    EXPECT_EQ(theme.collectCount, 88);

    // A write and reread keeps rows and the related theme but resets the collected flag and
    // collect count to their defaults.
    const QOVAMediaData cached(theme.outputAsDictionary());
    EXPECT_FALSE(cached.isCollected);
    EXPECT_EQ(cached.collectCount, 0);
    EXPECT_EQ(cached.suitArray.size(), 3);
    EXPECT_EQ(cached.relatedMediaData->mediaId, 20);

    // A zero brief size falls back to 127 high and the 320 screen width, while a small nonzero
    // cover width such as 0.2 is kept.
    const QOVAMediaData sizes(parseJson(R"({"briefImageHeight": 0, "briefImageWidth": 0, "bigCoverImageWidth": 0.2})"));
    EXPECT_FLOAT_EQ(sizes.briefPicHeight(), 127);
    EXPECT_FLOAT_EQ(sizes.briefPicWidth(), 320);
    EXPECT_FLOAT_EQ(sizes.picWidth(), 0.2f);

    // An empty related object gives no related theme; one with mediaId 0 is read but not written
    // back.
    const QOVAMediaData noRelated(parseJson(R"({"relatedMediaData": {}})"));
    EXPECT_FALSE(noRelated.relatedMediaData);
    const QOVAMediaData unrelated(parseJson(R"({"relatedMediaData": {"0": {"mediaId": 0, "subject": "x"}}})"));
    ASSERT_TRUE(unrelated.relatedMediaData);
    EXPECT_FALSE(unrelated.outputAsDictionary().contains("relatedMediaData")) << "a related theme without id is not written";
    EXPECT_TRUE(QOVAMediaData(parseJson(R"({"type": 8, "suit": {"0": {}}})")).suitArray.isEmpty()) << "no rows for other kinds";
}

TEST_F(ThemeRecordTest, ABenefitThemeGroupsItsGoodsPageByPage)
{
    QOVAMediaBenefitData theme(replyData("theme_benefit.json"));
    EXPECT_EQ(theme.currentPage, 1);
    EXPECT_FALSE(theme.isLoading);
    EXPECT_FALSE(theme.noMoreData);
    ASSERT_EQ(theme.groupArray.size(), 2);
    // Goods group by groupId; a group takes its name from its first goods item, and a goods item
    // equal to one already in the group is dropped.
    EXPECT_EQ(theme.groupArray.at(0)->groupId, 2);
    EXPECT_EQ(theme.groupArray.at(0)->groupName, "上衣") << "the name of the group's first goods item";
    EXPECT_EQ(groupGoodsIds(*theme.groupArray.at(0)), (QList<qint64>{1, 3})) << "an equal goods item is dropped";
    EXPECT_EQ(groupGoodsIds(*theme.groupArray.at(1)), (QList<qint64>{2}));
    // The first goods item has its own width; the second, without sizes, falls back to 6 by 7.
    EXPECT_FLOAT_EQ(theme.groupArray.at(0)->goodsArray.at(0)->suitImageWidth(), 300);
    EXPECT_FLOAT_EQ(theme.groupArray.at(0)->goodsArray.at(1)->suitImageWidth(), 6);
    EXPECT_FLOAT_EQ(theme.groupArray.at(0)->goodsArray.at(1)->suitImageHeight(), 7);
    EXPECT_FLOAT_EQ(theme.briefPicHeight(), 127);
    ASSERT_EQ(theme.couponsArray.size(), 1);

    // The page is merged in key order: "0", goods 3 already in group 2, is dropped, then goods 9
    // with new groupId 5 opens a third group.
    theme.appendGroupDataWithDict(parseJson(R"({
        "1": {"goodsId": 9, "image": "9.jpg", "groupId": 5, "groupName": "新组"},
        "0": {"goodsId": 3, "image": "3.jpg", "groupId": 2}})"));
    theme.currentPage = 2;
    EXPECT_FALSE(theme.noMoreData);
    ASSERT_EQ(theme.groupArray.size(), 3);
    EXPECT_EQ(groupGoodsIds(*theme.groupArray.at(0)), (QList<qint64>{1, 3})) << "seen on the first page already";
    EXPECT_EQ(theme.groupArray.at(2)->groupName, "新组") << "a new group opens after the others";

    // An empty page sets noMoreData.
    theme.appendGroupDataWithDict(QVariantMap());
    EXPECT_TRUE(theme.noMoreData) << "a page without goods";

    // Writing flattens every group into one "list" with consecutive keys, four goods over three
    // groups here, and reading it back rebuilds the same groups.
    const QVariantMap written = theme.outputAsDictionary();
    EXPECT_EQ(written.value("content").toString(), "福利说明");
    EXPECT_EQ(written.value("list").toMap().keys(), QStringList({"0", "1", "2", "3"})) << "one list across all groups";
    const QOVAMediaBenefitData cached(written);
    ASSERT_EQ(cached.groupArray.size(), 3);
    EXPECT_EQ(groupGoodsIds(*cached.groupArray.at(0)), (QList<qint64>{1, 3}));
    EXPECT_EQ(groupGoodsIds(*cached.groupArray.at(2)), (QList<qint64>{9}));

    // A first page with an empty list already sets noMoreData.
    const QOVAMediaBenefitData empty(parseJson(R"({"mediaId": 1, "list": {}})"));
    EXPECT_TRUE(empty.noMoreData) << "a first page without goods";
    EXPECT_TRUE(empty.groupArray.isEmpty());
    EXPECT_TRUE(empty.couponsArray.isEmpty());
}

TEST_F(ThemeRecordTest, ARunwayShowLaysItsOutfitsOutTwoByTwo)
{
    const TStageMediaData show(replyData("runway_detail.json"));
    ASSERT_EQ(show.suitListArray.size(), 3) << "a picture address under 4 characters and a non-object are left out";
    ASSERT_EQ(show.suitGridArray.size(), 2);
    EXPECT_EQ(show.suitGridArray.at(0).left->suitId, 1);
    EXPECT_EQ(show.suitGridArray.at(0).right->suitId, 2);
    // 300 x 400 beside a picture without size (6 x 7): (320 - 28) / (0.75 + 6/7).
    EXPECT_NEAR(show.suitGridArray.at(0).rowHeight, 292.0 / (0.75 + 6.0 / 7.0), 1e-3);
    EXPECT_EQ(show.suitGridArray.at(1).left->suitId, 3);
    EXPECT_FALSE(show.suitGridArray.at(1).right) << "the last outfit alone";
    EXPECT_EQ(show.userId, 4294967296LL);
    ASSERT_TRUE(show.recommendUser);

    // Two sized pictures: ratios 300/400 = 0.75 and 600/400 = 1.5, so the row height is (320 - 28)
    // / (0.75 + 1.5) = 292 / 2.25, about 129.78.
    const TStageMediaData pair(parseJson(R"({"suit": {
        "0": {"image": "http://a/1.jpg", "width": 300, "height": 400},
        "1": {"image": "http://a/2.jpg", "width": 600, "height": 400}}})"));
    ASSERT_EQ(pair.suitGridArray.size(), 1);
    EXPECT_NEAR(pair.suitGridArray.at(0).rowHeight, 129.78, 0.01);

    // publishTime is written from createTime, so the 200 set later replaces the 100 read; with no
    // recommended user, no "recommendUser" key is written.
    TStageMediaData dated(parseJson(R"({"publishTime": 100})"));
    dated.createTime = 200;
    const QVariantMap written = dated.outputAsDictionary();
    EXPECT_EQ(written.value("publishTime").toInt(), 200);
    EXPECT_FALSE(written.contains("recommendUser"));
    // An empty reply gives no grid rows.
    EXPECT_TRUE(TStageMediaData(QVariantMap()).suitGridArray.isEmpty());
}

TEST_F(ThemeRecordTest, ActivityThemesFilterTheirUsersAndRelatedThemes)
{
    const MediaActivityData theme(replyData("activity_theme.json"));
    EXPECT_EQ(theme.mediaId, 64001);
    EXPECT_FALSE(theme.recommendUser) << "the service's own account";
    EXPECT_FLOAT_EQ(theme.briefImageWidth(), 10);
    EXPECT_FLOAT_EQ(theme.briefImageHeight(), 0.1f) << "0.1 itself is kept";
    ASSERT_EQ(theme.relatedMediaArray.size(), 2) << "a related theme without a banner picture is left out";
    EXPECT_EQ(theme.relatedMediaArray.at(0)->mediaId, 2);
    EXPECT_EQ(theme.relatedMediaArray.at(1)->mediaId, 3);

    // The outfit group keeps only outfits, the goods group only goods, and the third group
    // neither.
    ASSERT_EQ(theme.groupArray.size(), 3);
    const auto& outfits = *theme.groupArray.at(0);
    EXPECT_EQ(outfits.type, 1);
    EXPECT_EQ(outfits.suitTag, "校园");
    EXPECT_EQ(outfits.suitArray.size(), 1);
    EXPECT_TRUE(outfits.goodsArray.isEmpty()) << "a group of outfits has no goods";
    EXPECT_FALSE(outfits.recommendUser) << "id 0";
    EXPECT_FALSE(outfits.banner);

    const auto& goods = *theme.groupArray.at(1);
    EXPECT_EQ(goodsIds(goods.goodsArray), (QList<qint64>{20, 21}));
    EXPECT_TRUE(goods.suitArray.isEmpty());
    ASSERT_TRUE(goods.recommendUser);
    EXPECT_EQ(goods.recommendUser->userId, 77);
    ASSERT_TRUE(goods.banner);
    EXPECT_EQ(goods.banner->imageUrl, "http://img.example.test/act/banner.jpg");

    const auto& other = *theme.groupArray.at(2);
    EXPECT_TRUE(other.suitArray.isEmpty());
    EXPECT_TRUE(other.goodsArray.isEmpty());

    // Recommended users with id 0 or with 1000000000 and up are dropped, while 999999999 is kept.
    for (const qint64 id : {0LL, 1000000000LL, 1000000001LL})
        EXPECT_FALSE(MediaActivityGroupData(QVariantMap{{"recommendUser", QVariantMap{{"userId", id}}}}).recommendUser) << id;
    EXPECT_TRUE(MediaActivityGroupData(QVariantMap{{"recommendUser", QVariantMap{{"userId", 999999999}}}}).recommendUser);
    // With no sizes at all, the brief image height defaults to 1.
    EXPECT_FLOAT_EQ(MediaActivityData(QVariantMap()).briefImageHeight(), 1);
}

TEST_F(ThemeRecordTest, RunwayShowsInListsCompareByShowId)
{
    const auto list = safeDictionaryForKey(replyData("runway_shows.json"), "list").value_or(QVariantMap());
    const QOVATStageData show(safeDictionaryForKey(list, "0").value_or(QVariantMap()));
    EXPECT_EQ(show.userId, 4294967296LL);
    EXPECT_EQ(show.year, "2026");
    EXPECT_EQ(show.brandAvatar, "http://img.example.test/a/brand.jpg");
    // Runway list entries match by mediaId alone, so a record carrying only mediaId 801 equals the
    // full one, while the second list entry does not.
    EXPECT_TRUE(show.isEqual(QOVATStageData(parseJson(R"({"mediaId": 801})"))));
    EXPECT_FALSE(show.isEqual(QOVATStageData(safeDictionaryForKey(list, "1").value_or(QVariantMap()))));
}

} // namespace
