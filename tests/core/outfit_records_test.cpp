// Outfits and link tiles, the outfit look-up in a paged list, and the
// records that carry outfits or brands (ranking rows, group-buy offers).

#include "core/QOVACommentData.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "tests/core/record_fixtures.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/record_ids.h"

#include <gtest/gtest.h>

namespace {

using namespace recordfixtures;

// Tests how an outfit record reads one element of a canned list reply. It checks the plain fields,
// the goods ordered by key and then by category rank, and the comments ordered newest first. It
// also checks link tiles that carry only a picture and a link, and that the package offer appears
// only with a title. Helpers fetch the element under a key of "suitList" and reduce goods and
// comments to id lists, so one comparison shows their order. Other cases round-trip a record
// through outputAsDictionary to see what a cached copy loses, show that equality looks only at
// suit and owner, and show that updateSuit takes the detail record's fields while keeping what the
// list screen added. Free tests cover finding an outfit in a paged list, goods picked for linking,
// a ranking row and a group-buy offer.
QVariantMap outfitElement(const QString& key)
{
    // A missing "suitList" or key yields an empty map, so a wrong key makes the record read all
    // defaults rather than fail here.
    const auto list = safeDictionaryForKey(replyData("outfits.json"), "suitList").value_or(QVariantMap());
    return safeDictionaryForKey(list, key).value_or(QVariantMap());
}

QList<qint64> goodsIds(const QOVASuitData& suit)
{
    return testsupport::idsOf(suit.goodsArray, &QOVAGoodsData::goodsId);
}

QList<qint64> commentIds(const QOVASuitData& suit)
{
    return testsupport::idsOf(suit.commentArray, &QOVACommentData::commentId);
}

// Empty fixture; it only inherits the set-up of testsupport::MainLoopTest.
class Outfit : public testsupport::MainLoopTest {};

TEST_F(Outfit, ReadsAnOutfitWithItsLists)
{
    const QOVASuitData suit(outfitElement("0"));
    // This id is far above 32 bits and too large for a double to hold exactly, so it passes only
    // if the parser keeps it as a 64-bit integer.
    EXPECT_EQ(suit.suitId, 9007199254740993LL);
    EXPECT_EQ(suit.userId, 100);
    EXPECT_FALSE(suit.isLinkTile());
    EXPECT_FALSE(suit.isCompleteData);
    EXPECT_TRUE(suit.CommentDataMoreData);
    EXPECT_EQ(suit.currentCommentPage, 1);
    // The link tile test shows that a real width such as 640 is kept, so the 6 by 7 fallback
    // applies only when no usable size is given.
    EXPECT_EQ(suit.picWidth(), 6.0f) << "no usable size: 6 by 7";
    EXPECT_EQ(suit.picHeight(), 7.0f);
    EXPECT_EQ(suit.readCount, 10);
    EXPECT_EQ(suit.createTime, 1773000000);
    EXPECT_EQ(suit.updateTime, 1773000100);
    EXPECT_TRUE(suit.isSelfSuit);
    EXPECT_TRUE(suit.isFollowed);
    EXPECT_FALSE(suit.isFans);
    EXPECT_EQ(suit.subjectName, "春日主题");
    EXPECT_EQ(suit.keypoint, "碎花+牛仔");
    // The link is read here, but the cached copy test shows it is not written back.
    EXPECT_EQ(suit.link, "qova://not/written/for/outfits");
    EXPECT_FLOAT_EQ(suit.price, 218);
    EXPECT_FLOAT_EQ(suit.originalPrice, 257);
    EXPECT_TRUE(suit.shareDependency.isNull());
    EXPECT_EQ(suit.activitySubject, "春日穿搭大赛");
    // Colors come back as ints and tags as strings, each in the order the element lists them.
    EXPECT_EQ(suit.colorsArray, QList<int>({16711680, 255, 0}));
    EXPECT_EQ(suit.tagsArray, QStringList({"碎花", "通勤", "7"}));
    // ASSERT ends the test here if the offer is missing, because the next lines dereference it.
    ASSERT_TRUE(suit.packageDiscountData);
    EXPECT_EQ(suit.packageDiscountData->discountTitle, "套餐立减");
    EXPECT_FLOAT_EQ(suit.packageDiscountData->originalPrice, 257);
}

TEST_F(Outfit, GoodsInKeyOrderThenByCategoryRank)
{
    // Keys 1 (skirt), 2 (unranked), 10 (trousers): skirts rank before trousers.
    EXPECT_EQ(goodsIds(QOVASuitData(outfitElement("0"))), QList<qint64>({1, 3, 2}));

    // Keys arrive out of order; three goods share category 4 and one has category 8. The expected
    // 0, 2, 10, 1 shows that keys are compared as numbers (10 after 2), that category 4 ranks
    // ahead of 8, and that goods of equal rank keep their key order.
    const QOVASuitData sameRank(parseJson(R"({"goods": {
        "10": {"goodsId": 10, "categoryId": 4}, "2": {"goodsId": 2, "categoryId": 4},
        "1": {"goodsId": 1, "categoryId": 8}, "0": {"goodsId": 0, "categoryId": 4}}})"));
    EXPECT_EQ(goodsIds(sameRank), QList<qint64>({0, 2, 10, 1})) << "equal ranks keep their key order";
}

TEST_F(Outfit, CommentsNewestFirstWithTheirKeysAsMissingIds)
{
    const QOVASuitData suit(outfitElement("0"));
    // The order follows creation time, newest first, not key order; a comment without its own id
    // takes its key as the id.
    EXPECT_EQ(commentIds(suit), QList<qint64>({9, 200, 100}));
    EXPECT_EQ(suit.commentArray[0]->content(), "最新");

    // The element holds only "created", so the id must come from a key that is above 32 bits.
    const QOVASuitData bigKey(parseJson(R"({"commentList": {"9007199254740993": {"created": 1}}})"));
    EXPECT_EQ(commentIds(bigKey), QList<qint64>({9007199254740993LL})) << "keys are 64-bit ids";
}

TEST_F(Outfit, LinkTileCarriesOnlyItsPictureAndLink)
{
    const QOVASuitData tile(outfitElement("1"));
    EXPECT_TRUE(tile.isLinkTile());
    EXPECT_EQ(tile.link, "qova://theme?id=8");
    EXPECT_EQ(tile.picWidth(), 640.0f);
    EXPECT_EQ(tile.mediaId, 8);
    EXPECT_EQ(tile.suitId, 55);
    EXPECT_EQ(tile.userId, 66);
    EXPECT_EQ(tile.activitySubject, "主题");
    // Fields other than the picture, the link and the listed ids keep their defaults. A regular
    // outfit instead starts at comment page 1 and expects more comments.
    EXPECT_EQ(tile.readCount, 0);
    EXPECT_TRUE(tile.content.isNull());
    EXPECT_TRUE(tile.commentArray.isEmpty());
    EXPECT_FALSE(tile.CommentDataMoreData);
    EXPECT_EQ(tile.currentCommentPage, 0);

    // Type 4 makes a link tile even with nothing else set; type 3 does not.
    EXPECT_TRUE(QOVASuitData(parseJson(R"({"type": 4})")).isLinkTile());
    EXPECT_FALSE(QOVASuitData(parseJson(R"({"type": 3})")).isLinkTile());
}

TEST_F(Outfit, PackageOfferOnlyWithATitle)
{
    // Each case lacks a usable title: no title, the text "null", an empty title, or an offer that
    // is a string rather than an object.
    const char* withoutTitle[] = {
        R"({"packageDiscount": {"price": 10}})",
        R"({"packageDiscount": {"title": "null", "price": 10}})",
        R"({"packageDiscount": {"title": "", "price": 10}})",
        R"({"packageDiscount": "套餐"})",
    };
    for (const char* json : withoutTitle) {
        SCOPED_TRACE(json);
        const QOVASuitData suit(parseJson(json));
        EXPECT_FALSE(suit.packageDiscountData);
        // With no offer object the written form also leaves out the key, so a cached copy comes
        // back without an offer as well.
        EXPECT_FALSE(suit.outputAsDictionary().contains("packageDiscount"));
    }
}

TEST_F(Outfit, CachedCopyLosesTheUnwrittenFields)
{
    const QOVASuitData original(outfitElement("0"));
    // Round trip through the cached form: outputAsDictionary, then the map constructor.
    const QOVASuitData copy(original.outputAsDictionary());
    // Equality still holds because it compares only the suit and owner ids, as EqualBySuitAndOwner
    // shows.
    EXPECT_TRUE(copy.isEqual(original));
    // The link, keypoint, subject name and prices are not written, so the copy reads them as null
    // or zero.
    EXPECT_TRUE(copy.link.isNull());
    EXPECT_TRUE(copy.keypoint.isNull());
    EXPECT_TRUE(copy.subjectName.isNull());
    EXPECT_EQ(copy.price, 0);
    EXPECT_EQ(copy.originalPrice, 0);
    EXPECT_EQ(goodsIds(copy), goodsIds(original));
    EXPECT_EQ(commentIds(copy), commentIds(original)) << "ids are written inside each comment";
    EXPECT_EQ(copy.colorsArray, original.colorsArray);
    EXPECT_EQ(copy.tagsArray, original.tagsArray);
}

TEST_F(Outfit, EqualBySuitAndOwner)
{
    const QOVASuitData a(parseJson(R"({"suitId": 1, "userId": 2, "content": "a"})"));
    // The id given as the string "1" still matches the number 1; a different content and type do
    // not matter.
    EXPECT_TRUE(a.isEqual(QOVASuitData(parseJson(R"({"suitId": "1", "userId": 2, "content": "b", "type": 2})"))));
    EXPECT_FALSE(a.isEqual(QOVASuitData(parseJson(R"({"suitId": 1, "userId": 3})"))));
    EXPECT_FALSE(a.isEqual(QOVASuitData(parseJson(R"({"suitId": 4, "userId": 2})"))));
    // A record of another class is not equal even when its id has the same value.
    EXPECT_FALSE(a.isEqual(QOVAActivityData(parseJson(R"({"activityId": 1})"))));
}

TEST_F(Outfit, UpdateTakesTheDetailAndKeepsWhatTheListAdded)
{
    // This stands for the record already shown in a list; it carries values that the detail
    // element lacks or gives differently.
    QOVASuitData shown(parseJson(R"({"suitId": 1, "userId": 2, "type": 0, "brandAuth": 1, "link": "l",
                                     "price": 5, "collectCount": 3, "width": 300, "height": 400})"));
    // Recommendations, coupons and a category name are set as the list screen would set them; the
    // detail record has none of these.
    shown.recommendSuitArray << std::make_shared<QOVASuitData>(parseJson(R"({"suitId": 9})"));
    shown.recommendSuitComplete = true;
    shown.shopCouponData = std::make_shared<ShopCouponData>(QVariantMap());
    shown.recommendCategoryName = "裙装";
    // Keep the pointer so the test can check that updateSuit leaves the very same coupon object in
    // place.
    const auto coupons = shown.shopCouponData;

    QOVASuitData detail(outfitElement("0"));
    detail.isCompleteData = true;
    detail.currentCommentPage = 2;
    // updateSuit copies from the detail record into the shown record in place.
    shown.updateSuit(detail);

    EXPECT_EQ(shown.suitId, detail.suitId);
    EXPECT_EQ(shown.userId, detail.userId);
    // The detail fixture gives 8, which replaces the list's 3.
    EXPECT_EQ(shown.collectCount, 8);
    EXPECT_EQ(shown.content, "春日通勤穿搭");
    EXPECT_EQ(shown.picWidth(), 6.0f);
    EXPECT_EQ(shown.picHeight(), 7.0f);
    EXPECT_TRUE(shown.isCompleteData);
    EXPECT_EQ(shown.currentCommentPage, 2);
    EXPECT_EQ(shown.iconId, 4);
    EXPECT_EQ(shown.activityLink, "qova://activity?id=33");
    // Comparing shared_ptrs checks identity, so the shown record now points at the detail's offer
    // object and holds no separate copy.
    EXPECT_EQ(shown.packageDiscountData, detail.packageDiscountData) << "nested records are shared";
    ASSERT_EQ(shown.goodsArray.size(), 3);
    EXPECT_EQ(shown.goodsArray[0], detail.goodsArray[0]);
    EXPECT_EQ(commentIds(shown), commentIds(detail));

    // From here on are the fields updateSuit leaves alone: brandAuth, link and price from the list
    // survive even though the detail has its own link and price.
    EXPECT_TRUE(shown.brandAuth) << "kept";
    EXPECT_EQ(shown.link, "l");
    EXPECT_FLOAT_EQ(shown.price, 5);
    EXPECT_EQ(shown.recommendSuitArray.size(), 1);
    EXPECT_TRUE(shown.recommendSuitComplete);
    EXPECT_EQ(shown.shopCouponData, coupons);
    EXPECT_EQ(shown.recommendCategoryName, "裙装");
}

TEST(OutfitLookup, FindsTheFirstOutfitOfThatOwnerAndId)
{
    QOVAStyleDataSource list;
    auto goods = std::make_shared<QOVAGoodsData>(parseJson(R"({"goodsId": 1})"));
    auto otherOwner = std::make_shared<QOVASuitData>(parseJson(R"({"suitId": 1, "userId": 3})"));
    auto wanted = std::make_shared<QOVASuitData>(parseJson(R"({"suitId": 1, "userId": 2})"));
    // The list mixes a goods record, two outfits with the same suit id but different owners, and a
    // null entry, so the look-up must skip anything that is not an outfit.
    list.mutableListArray() << goods << otherOwner << wanted << nullptr;

    // The arguments are the list, the user id and the suit id; both ids must match, which picks
    // the right owner.
    EXPECT_EQ(getSuitDataInListArrayWithUserId(list, 2, 1), wanted);
    EXPECT_EQ(getSuitDataInListArrayWithUserId(list, 3, 1), otherOwner);
    // No match gives a null pointer, and so does an empty list.
    EXPECT_FALSE(getSuitDataInListArrayWithUserId(list, 2, 9));
    EXPECT_FALSE(getSuitDataInListArrayWithUserId(QOVAStyleDataSource(), 2, 1));
}

TEST(OutfitSmallRecords, BoughtGoodsForLinking)
{
    // The goods id comes as a string above 32 bits and must parse to a 64-bit integer.
    const SuitAddGoodsData goods(parseJson(R"({"goodsId": "9007199254740993", "image": "g.jpg", "name": "裙", "isSelected": 1})"));
    EXPECT_EQ(goods.goodsId, 9007199254740993LL);
    EXPECT_EQ(goods.goodsImage, "g.jpg");
    EXPECT_EQ(goods.goodsName, "裙");
    EXPECT_FALSE(goods.isSelected) << "not read: the linking screen toggles it";
}

TEST(ShopkeeperRanking, RowWithoutAnOutfit)
{
    const auto list = safeDictionaryForKey(replyData("shopkeeper_ranking.json"), "list").value_or(QVariantMap());
    const QOVAShopkeeperRankData row(safeDictionaryForKey(list, "0").value_or(QVariantMap()));
    // The first row carries one outfit; the second row carries none and checks that an empty list
    // is not written and stays empty after a reread.
    ASSERT_EQ(row.suitArray.size(), 1);
    EXPECT_EQ(row.suitArray[0]->suitId, 71);
    EXPECT_EQ(row.name, "碎花小铺");
    EXPECT_EQ(row.content, "专注碎花十年");

    const QOVAShopkeeperRankData bare(safeDictionaryForKey(list, "1").value_or(QVariantMap()));
    EXPECT_TRUE(bare.suitArray.isEmpty());
    EXPECT_FALSE(bare.outputAsDictionary().contains("suit"));
    EXPECT_TRUE(QOVAShopkeeperRankData(bare.outputAsDictionary()).suitArray.isEmpty());
}

TEST(BrandGroupon, ReadsTheOfferAndItsBrandUser)
{
    const QOVABrandGrouponData offer(
        safeDictionaryForKey(replyData("half_price_paged.json"), "brandGroupon").value_or(QVariantMap()));
    EXPECT_EQ(offer.brandGrouponId, 9007199254740993LL);
    EXPECT_EQ(offer.title, "大牌团购");
    EXPECT_EQ(offer.brandName, "碎花家");
    EXPECT_EQ(offer.brandImage, "http://img.example.test/brand/logo.png");
    EXPECT_EQ(offer.image, "http://img.example.test/brand/offer.jpg");
    EXPECT_EQ(offer.content, "全场五折");
    EXPECT_EQ(offer.discountText, "5折");
    EXPECT_TRUE(offer.isShippingFree);
    EXPECT_EQ(offer.endTime, 1773600000);
    EXPECT_EQ(offer.soldCount, 320);
    EXPECT_TRUE(offer.isShowGoodsDetail);
    EXPECT_EQ(offer.shareLink, "http://shop.example.test/groupon/1");
    EXPECT_EQ(offer.userID, 4294967297LL) << "a user id beyond 32 bits stays whole";
    EXPECT_EQ(offer.userType, 4);
    EXPECT_TRUE(offer.isFollowed);
    EXPECT_FALSE(offer.isFans);

    // With "userInfo" null, the brand-user fields keep their zero and false defaults.
    const QOVABrandGrouponData noUser(parseJson(R"({"brandGrouponId": 3, "userInfo": null})"));
    EXPECT_EQ(noUser.userID, 0);
    EXPECT_EQ(noUser.userType, 0);
    EXPECT_FALSE(noUser.isFollowed);
    EXPECT_FALSE(noUser.isFans);
}

} // namespace
