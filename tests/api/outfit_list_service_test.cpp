/*
 * Checks the list calls of QOVADotNetAPIManager, each as a row of the shared table: picks, tag,
 * category, hot, flat-lay, user, liked, search and offline lists. Small helpers turn the returned
 * lists into id strings, so each row compares its request parameters and the parsed order as plain
 * text. Separate tests cover which calls still send without a block, and how advertisements of
 * equal rank and malformed entries are ordered.
 */
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "core/QOVATagData.h"
#include "core/QOVAUserData.h"
#include "tests/api/service_rows.h"

namespace {

using Manager = QOVADotNetAPIManager;
using servicerows::code;
using servicerows::Got;
using servicerows::join;
using servicerows::yesNo;

// Uses the table's setup and state as they are.
class OutfitListServiceTest : public servicerows::Table { };

QString suitIds(const QOVASuitList& suits)
{
    // Suit ids in list order, joined with spaces as the expected texts show.
    return join(suits, [](const QOVASuitData& s) { return s.suitId; });
}

QString mediaIds(const QOVAExpressList& items)
{
    // Advertisements and themes are told apart only by media id.
    return join(items, [](const QOVAExpressData& e) { return e.mediaId; });
}

// Outfits or runway shows, by id.
QString itemIds(const QList<base::ObjectPtr>& items)
{
    QStringList out;
    for (const auto& item : items) {
        // dynamic_pointer_cast picks the kind; an item of any other type is left out of the text
        // altogether.
        if (const auto suit = std::dynamic_pointer_cast<QOVASuitData>(item))
            out << QStringLiteral("suit:%1").arg(suit->suitId);
        else if (const auto show = std::dynamic_pointer_cast<QOVATStageData>(item))
            out << QStringLiteral("show:%1").arg(show->mediaId);
    }
    // Gives texts such as "suit:221 suit:223" or "show:31 show:33".
    return servicerows::joined(out);
}

RecordListBlock<QOVASuitData> suitsInto(Got& g)
{
    // A block for calls that return only suits and an error; it records the ids under "suits".
    return [&g](const QOVASuitList& suits, const DotNetError& e) {
        g.take({{"suits", suitIds(suits)}, {"error", code(e)}});
    };
}

TEST_F(OutfitListServiceTest, EveryOperation)
{
    // Expected texts for rows where no suits come back.
    const servicerows::Texts noSuits {{"suits", ""}};
    run({
        // Keys in numeric order; "abcd" is too short to be a picture, "a.jpg"
        // is long enough. Advertisements by "sort", then "createTime", newest first.
        {"picks",
         "suit.getChoiceness",
         [](Got& g) {
             // This block also gets advertisements; on the full reply they come as 8 9 7, ordered
             // by rank, not by id.
             Manager::getChoicenessSuitWithPage(2, 20, [&g](const auto& suits, const auto& ads, const auto& e) {
                 g.take({{"suits", suitIds(suits)}, {"ads", mediaIds(ads)}, {"error", code(e)}});
             });
         },
         {"page=2", "pageSize=20"},
         {{"suits", "201 202 204 210"}, {"ads", "8 9 7"}},
         {{"suits", ""}, {"ads", ""}},
         {{"suits", ""}, {"ads", ""}}},
        {"by tag, extra parameters overridden by the named ones",
         "suit.getListByTag",
         [](Got& g) {
             // The extra map carries from=banner and page=9; from is sent, but page goes out as
             // the named 1.
             Manager::getSuitListByTagWithPage(1, 20, "连衣裙", {{"from", "banner"}, {"page", 9}},
                                               [&g](const auto& suits, bool hasMedia, const QString& shareLink,
                                                    const QString& keypoint, const auto& image, const auto& e) {
                                                   // Beside the suits, the block gets a media flag, a
                                                   // share link, a key point text and an optional
                                                   // image, each recorded under its own key.
                                                   g.take({{"suits", suitIds(suits)},
                                                           {"hasMedia", yesNo(hasMedia)},
                                                           {"shareLink", shareLink},
                                                           {"keypoint", keypoint},
                                                           {"image",
                                                            servicerows::one(image,
                                                                             [](const ExtraImageData& i) {
                                                                                 // Width and height come from methods on the image
                                                                                 // data and are expected as 640x320.
                                                                                 return QStringLiteral("%1 %2x%3")
                                                                                     .arg(i.imageUrl)
                                                                                     .arg(i.imageWidth())
                                                                                     .arg(i.imageHeight());
                                                                             })},
                                                           {"error", code(e)}});
                                               });
         },
         {"from=banner", "page=1", "pageSize=20", "tag=连衣裙"},
         {{"suits", "211"},
          {"hasMedia", "true"},
          {"shareLink", "http://127.0.0.1:8080/m/tag/连衣裙"},
          {"keypoint", "收腰显瘦"},
          {"image", "http://127.0.0.1:8080/img/tag/dress.jpg 640x320"}},
         {{"suits", ""}, {"hasMedia", "false"}, {"image", "none"}},
         {{"suits", ""}, {"hasMedia", "false"}, {"image", "none"}}},
        {"by category",
         "suit.getListByCategory",
         [](Got& g) { Manager::getNewSuitListWithPage(1, 20, "通勤", suitsInto(g)); },
         {"page=1", "pageSize=20", "category=通勤"},
         {{"suits", "221 223"}},
         noSuits,
         noSuits},
        {"by category id, an ordinary one",
         "suit.getListByCategory",
         [](Got& g) {
             // Category id 7 is ordinary and yields outfits, written suit:221 suit:223; the
             // expected parameters do not include the id.
             Manager::getNewSuitListWithPage(1, 20, "通勤", 7, [&g](const auto& items, const auto& e) {
                 g.take({{"items", itemIds(items)}, {"error", code(e)}});
             });
         },
         {"page=1", "pageSize=20", "category=通勤"},
         {{"items", "suit:221 suit:223"}},
         {{"items", ""}},
         {{"items", ""}}},
        {"by category id 1003: runway shows with a brand avatar",
         "suit.getListByCategory",
         [](Got& g) {
             // The same call with id 1003 yields runway shows instead, written show:31 show:33.
             Manager::getNewSuitListWithPage(2, 20, "秀场", 1003, [&g](const auto& items, const auto& e) {
                 g.take({{"items", itemIds(items)}, {"error", code(e)}});
             });
         },
         {"page=2", "pageSize=20", "category=秀场"},
         {{"items", "show:31 show:33"}},
         {{"items", ""}},
         {{"items", ""}}},
        {"men's by category",
         "suit.getListByCategory",
         [](Got& g) { Manager::getMenNewSuitListWithPage(1, 20, "休闲", suitsInto(g)); },
         {"page=1", "pageSize=20", "category=休闲", "appType=2"},
         {{"suits", "221 223"}},
         noSuits,
         noSuits},
        {"by age group, every outfit",
         "suit.getListByAgeCategory",
         [](Got& g) {
             Manager::getListByAgeCategoryWithPage(
                 1, 20, 2, [&g](const auto& suits, const QString& link, const auto& e) {
                     // The age-group list also returns a share link built from the group,
                     // ".../m/age/2" for group 2.
                     g.take({{"suits", suitIds(suits)}, {"shareLink", link}, {"error", code(e)}});
                 });
         },
         {"page=1", "pageSize=20", "ageCategory=2"},
         {{"suits", "231 232"}, {"shareLink", "http://127.0.0.1:8080/m/age/2"}},
         noSuits,
         noSuits},
        {"by favourite tags",
         "suit.getListByFavoriteTags",
         [](Got& g) { Manager::getSuitListByFavoriteTagsWithPage(3, 20, suitsInto(g)); },
         {"page=3", "pageSize=20"},
         {{"suits", "241 242"}},
         noSuits,
         noSuits},
        {"how-to-dress items: the data itself; the stray entry gives an item of defaults (no text)",
         "suit.getTagListByCategory",
         [](Got& g) {
             // The second value is a category id: 3 on the full reply, 0 in the second expected
             // set, and 3 again in the third.
             Manager::getTagListByCategory(3, [&g](const auto& items, int categoryId, const auto& e) {
                 // Three items, the middle one made of defaults with empty text, join to "通勤西装
                 // 约会长裙" with two spaces.
                 g.take({{"items", join(items, [](const QOVACategoryTagData& t) { return t.content; })},
                         {"categoryId", QString::number(categoryId)},
                         {"error", code(e)}});
             });
         },
         {"categoryId=3"},
         {{"items", "通勤西装  约会长裙"}, {"categoryId", "3"}},
         {{"items", ""}, {"categoryId", "0"}},
         {{"items", ""}, {"categoryId", "3"}}},
        {"newest flat lays, page 1 starts with the advertisement tile",
         "tilingSuit.getNewly",
         [](Got& g) {
             Manager::getNewlyTilingSuitListWithPage(1, 20, [&g](const auto& suits, const auto& e) {
                 g.take({{"items",
                          join(suits,
                               [](const QOVASuitData& s) {
                                   return s.isLinkTile() ? QStringLiteral("tile:%1:%2").arg(s.mediaId).arg(s.link)
                                                         : QString::number(s.suitId);
                               })},
                         {"error", code(e)}});
             });
         },
         {"page=1", "pageSize=20"},
         {{"items", "tile:55:qova://theme/55 251"}},
         {{"items", ""}},
         {{"items", ""}}},
        {"newest flat lays, later pages without it",
         "tilingSuit.getNewly",
         [](Got& g) { Manager::getNewlyTilingSuitListWithPage(2, 20, suitsInto(g)); },
         {"page=2", "pageSize=20"},
         {{"suits", "251"}},
         noSuits,
         noSuits},
        {"weekly flat lays",
         "tilingSuit.getWeekly",
         [](Got& g) { Manager::getWeeklyTilingSuitListWithPage(1, 20, suitsInto(g)); },
         {"page=1", "pageSize=20"},
         {{"suits", "261 262"}},
         noSuits,
         noSuits},
        {"hot",
         "suit.getHot",
         [](Got& g) {
             // Advertisements here come back as 13 12.
             Manager::getHotSuitWithLimit(20, 1, "通勤", [&g](const auto& suits, const auto& ads, const auto& e) {
                 g.take({{"suits", suitIds(suits)}, {"ads", mediaIds(ads)}, {"error", code(e)}});
             });
         },
         {"limit=20", "page=1", "category=通勤"},
         {{"suits", "271"}, {"ads", "13 12"}},
         {{"suits", ""}, {"ads", ""}},
         {{"suits", ""}, {"ads", ""}}},
        {"men's hot with themes",
         "suit.getHot",
         [](Got& g) {
             // The men's call adds appType=2 and returns themes in place of advertisements.
             Manager::getMenHotSuitWithLimit(20, 1, [&g](const auto& suits, const auto& themes, const auto& e) {
                 g.take({{"suits", suitIds(suits)}, {"themes", mediaIds(themes)}, {"error", code(e)}});
             });
         },
         {"limit=20", "page=1", "appType=2"},
         {{"suits", "271"}, {"themes", "61 62"}},
         {{"suits", ""}, {"themes", ""}},
         {{"suits", ""}, {"themes", ""}}},
        {"a user's outfits",
         "suit.getList",
         [](Got& g) { Manager::getSuitListWithPage(1, 20, 9007199254740993LL, suitsInto(g)); },
         {"page=1", "pageSize=20", "viewUserId=9007199254740993"},
         {{"suits", "281 282"}},
         noSuits,
         noSuits},
        {"a user's outfits, user 0 not sent",
         "suit.getList",
         [](Got& g) { Manager::getSuitListWithPage(1, 20, 0, suitsInto(g)); },
         {"page=1", "pageSize=20"},
         {{"suits", "281 282"}},
         noSuits,
         noSuits},
        {"a user's outfits with the recommended ones",
         "suit.getList",
         [](Got& g) {
             Manager::getUserSuitListWithPage(
                 1, 20, 15, [&g](const auto& suits, const auto& recommended, const auto& e) {
                     // The second list holds recommended outfits, 283 on the full reply.
                     g.take({{"suits", suitIds(suits)}, {"recommended", suitIds(recommended)}, {"error", code(e)}});
                 });
         },
         {"page=1", "pageSize=20", "viewUserId=15"},
         {{"suits", "281 282"}, {"recommended", "283"}},
         {{"suits", ""}, {"recommended", ""}},
         {{"suits", ""}, {"recommended", ""}}},
        {"liked outfits of a category, user 0 sent",
         "suit.getCollectSuitList",
         [](Got& g) { Manager::getCollectSuitListWithPage(1, 20, qint64(0), QString("连衣裙"), suitsInto(g)); },
         {"page=1", "pageSize=20", "viewUserId=0", "categoryName=连衣裙"},
         {{"suits", "291 292"}},
         noSuits,
         noSuits},
        {"liked outfits, no category",
         "suit.getCollectSuitList",
         [](Got& g) { Manager::getCollectSuitListWithPage(1, 20, qint64(20), QString(), suitsInto(g)); },
         {"page=1", "pageSize=20", "viewUserId=20"},
         {{"suits", "291 292"}},
         noSuits,
         noSuits},
        {"liked outfits of a user",
         "suit.getCollectSuitList",
         [](Got& g) { Manager::getCollectSuitListWithPage(2, 10, qint64(21), suitsInto(g)); },
         {"page=2", "pageSize=10", "viewUserId=21"},
         {{"suits", "291 292"}},
         noSuits,
         noSuits},
        {"categories of liked outfits",
         "suit.getCollectCategoryList",
         [](Got& g) {
             Manager::getCollectCategoryListWithBlock([&g](const auto& categories, const auto& e) {
                 g.take({{"categories",
                          join(categories,
                               [](const QOVACollectCategoryData& c) {
                                   // Each category shows as name:count, such as 连衣裙:3.
                                   return QStringLiteral("%1:%2").arg(c.name).arg(c.count);
                               })},
                         {"error", code(e)}});
             });
         },
         {},
         {{"categories", "连衣裙:3 外套:1"}},
         {{"categories", ""}},
         {{"categories", ""}}},
        {"outfits with goods, every outfit",
         "suit.getHadGoodsList",
         [](Got& g) { Manager::getHadGoodsListWithPage(1, 20, suitsInto(g)); },
         {"page=1", "pageSize=20"},
         {{"suits", "295 296"}},
         noSuits,
         noSuits},
        {"search",
         "suit.search",
         [](Got& g) { Manager::searchSuitWithPage(1, 20, "白衬衫 & 牛仔", suitsInto(g)); },
         {"page=1", "pageSize=20", "keyword=白衬衫 & 牛仔"},
         {{"suits", "297 299"}},
         noSuits,
         noSuits},
        // Named categories only; the later of two equal names would win.
        {"offline bulk list",
         "suit.getOfflinePatch",
         [](Got& g) {
             // The result is keyed by category name and iterated in key order, so 约会 comes before
             // 通勤 whatever order the reply uses.
             Manager::getOfflineSuitListWithPageSize(30, [&g](const auto& categories, const auto& e) {
                 QStringList out;
                 for (auto it = categories.cbegin(); it != categories.cend(); ++it)
                     out << it.key() + ":" + suitIds(it.value());
                 // Categories are separated by " | " because the suit ids inside each one already
                 // use spaces.
                 g.take({{"categories", servicerows::joined(out, " | ")}, {"error", code(e)}});
             });
         },
         {"pageSize=30"},
         {{"categories", "约会:606 | 通勤:601 602 603"}},
         {{"categories", ""}},
         {{"categories", ""}}},
    });
}

// Lists that only a screen waiting for them asks for send nothing without a
// block; the others are sent and their reply dropped.
TEST_F(OutfitListServiceTest, WithoutABlock)
{
    // Each of these six calls sends nothing when given no block, as the zero count below checks.
    Manager::getListByAgeCategoryWithPage(1, 20, 1, nullptr);
    Manager::getSuitListByFavoriteTagsWithPage(1, 20, nullptr);
    Manager::getTagListByCategory(1, nullptr);
    Manager::getUserSuitListWithPage(1, 20, 1, nullptr);
    // This overload takes a category and sends nothing without a block; the four-argument form
    // below sends anyway.
    Manager::getCollectSuitListWithPage(1, 20, qint64(1), QString(), nullptr);
    Manager::getCollectCategoryListWithBlock(nullptr);
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 0);

    // Two replies queued for the two calls that send even without a block.
    reply(servicetest::serviceFixture("suit.getChoiceness"));
    reply(servicetest::serviceFixture("suit.getCollectSuitList"));
    Manager::getChoicenessSuitWithPage(1, 20, nullptr);
    Manager::getCollectSuitListWithPage(1, 20, qint64(1), nullptr);
    runUntilIdle();
    // Both requests reach the transport, although no block receives their results.
    EXPECT_EQ(transport->requestCount(), 2);
}

TEST_F(OutfitListServiceTest, AdvertisementsOfEqualRankKeepAStableOrderAndAStrayEntryComesAsDefaults)
{
    // Ads 3 and 4 tie on sort and createTime; 5 is a string, not an object; 6 has its sort given
    // as the text "9".
    reply(R"({"result":0,"data":{"suits":{},"advertisement":{
        "3":{"sort":2,"createTime":10},"4":{"sort":2,"createTime":10},"5":"not an advertisement","6":{"sort":"9"}}}})");
    // Expected order: 6 first, its text "9" counted as rank 9 against the others' 2; 3 before 4,
    // since the tie keeps key order; 5 last.
    QOVAExpressList ads;
    // Only the advertisements are kept; the empty suits object gives nothing to check.
    Manager::getChoicenessSuitWithPage(1, 20, [&](const auto&, const auto& a, const auto&) { ads = a; });
    runUntilIdle();
    // The entry that is not an object: an advertisement of defaults, rank 0, last.
    EXPECT_EQ(mediaIds(ads), "6 3 4 5");
}

} // namespace
