#pragma once

// The generated data set of the demo shop: shops and their keepers, talents
// and ordinary users, goods with their SKUs and reviews, outfits made of
// those goods with their comments, daily picks, half-price days, banners,
// brand group-buys, tomorrow's-outfit picks by city, weather and occasion,
// and the region table. The same seed and day give the same data.

#include <QString>
#include <QtGlobal>

namespace demo {

class Store;

struct GeneratedCounts {
    int shops = 0, users = 0, goods = 0, skus = 0, suits = 0, reviews = 0, comments = 0, regions = 0;
};

// The ids the data set uses, for the methods and their tests.
inline constexpr qint64 kFirstShopId = 101;
inline constexpr int kShopCount = 40;
inline constexpr qint64 kFirstTalentId = 201;
inline constexpr int kTalentCount = 60;
inline constexpr qint64 kFirstUserId = 301;
inline constexpr int kOrdinaryUserCount = 200;
// The demo account: "lu@example.test" with the password "secret1".
inline constexpr qint64 kDemoAccountId = 77;
inline constexpr const char* kDemoAccountEmail = "lu@example.test";
inline constexpr const char* kDemoAccountPassword = "secret1";
// Accounts registered with the shop take ids from here on.
inline constexpr qint64 kFirstRegisteredId = 100001;
// The kind of the people the recorded replies name (the generated people are
// 0 ordinary users, 1 shopkeepers, 2 talents): they sign in to nothing and
// leave their names free for accounts.
inline constexpr int kRecordedPersonKind = 3;
inline constexpr qint64 kFirstGoodsId = 10001;
inline constexpr int kGoodsCount = 400;
inline constexpr qint64 kFirstSuitId = 5001;
inline constexpr int kSuitCount = 300;
// The words the app's outfit pages offer to browse by (styles, occasions and
// figures, as tiles and as the tags one picks for one's own feed): every
// generated outfit carries one of each, chosen by a hash of its id, so that
// none of them opens an empty list. Run on a new data set and, once, on one
// generated before (its people's own outfits are left as they were tagged).
inline constexpr const char kBrowseTagsStatement[] = R"sql(
INSERT OR IGNORE INTO suit_tags (suit_id, tag)
SELECT s.id, w.column4 FROM
  (SELECT id, (id * 2654435761) % 4294967296 AS h FROM suits WHERE id BETWEEN 5001 AND 5300) AS s
  JOIN (VALUES
    (1, 10, 0, '日系'), (1, 10, 1, '欧美'), (1, 10, 2, '韩系'), (1, 10, 3, '森系'), (1, 10, 4, '清新'),
    (1, 10, 5, '轻熟'), (1, 10, 6, '学院'), (1, 10, 7, '休闲'), (1, 10, 8, 'BF风'), (1, 10, 9, '复古风'),
    (10, 6, 0, '逛街'), (10, 6, 1, '上学'), (10, 6, 2, '职场'), (10, 6, 3, '聚会'), (10, 6, 4, '出行'),
    (10, 6, 5, '约会'),
    (60, 7, 0, '显瘦'), (60, 7, 1, '显白'), (60, 7, 2, '显高'), (60, 7, 3, '遮粗腿'), (60, 7, 4, '遮PP'),
    (60, 7, 5, '遮肚腩'), (60, 7, 6, '遮粗臂')) AS w
  ON (s.h / w.column1) % w.column2 = w.column3
)sql";
static_assert(kFirstSuitId == 5001 && kSuitCount == 300, "the browse tags name the generated outfits' ids");
// The shops' broadcasts (made with the shop pages).
inline constexpr qint64 kFirstBroadcastId = 40001;
// Daily picks for the days before the first start and the weeks after it
// (a day's picks show from that day on); half-price days from the first
// start on.
inline constexpr int kDailyDays = 30;
inline constexpr int kDailyDaysAhead = 90;
inline constexpr int kHalfPriceDays = 90;

// Fills the empty database (inside the caller's transaction). `now`: the
// seconds since 1970 the sale windows and days are counted from. False with
// `error` when a statement fails.
bool generateData(Store& store, quint64 seed, qint64 now, GeneratedCounts* counts, QString* error);

// Names, describes and tags the goods of a database made before as a new
// one does: a goods the generator named with a material or cut its garment
// is not drawn with ("红色细跟真皮单鞋", drawn flat) takes the garment's own
// word (materialFor, cutFor) in its name, description and tags; every
// generated goods carries the tags goodsTags gives it (靴子 are not found
// under 单鞋) and, in place of the one description every goods was given
// before ("合金面料，气质版型，建议按平时尺码选购" for earrings too), the
// one goodsDescription gives its kind; the generated outfits' pictures draw
// their goods as named (a check skirt, square-toed shoes). Ids, prices and
// the names of goods named as drawn stay, so that orders, reviews and carts
// agree; goods named otherwise, and what people wrote (an order keeps the
// name it was bought under, a description not the generator's is kept),
// are left as they are. Run at every start; changes nothing the second
// time.
bool nameGoodsAsTheyAreDrawn(Store& store, QString* error);

// The start of the day (00:00 in China) holding `seconds`.
qint64 dayStart(qint64 seconds);

} // namespace demo
