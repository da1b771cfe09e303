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

// The start of the day (00:00 in China) holding `seconds`.
qint64 dayStart(qint64 seconds);

} // namespace demo
