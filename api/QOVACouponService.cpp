// Coupons, the shake lottery, night markets and the click statistics.

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVAServiceSupport.h"

#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "core/RecordSupport.h"
#include "core/ZNExtended.h"
#include "platform/base/run_loop.h"

namespace {
namespace coupons {

// An entry of these lists that is not an object gives a record with every
// field at its default, except in the coupon list and a night market's
// goods, which skip such entries.
constexpr servicesupport::StrayEntries kStray = servicesupport::StrayEntries::AsEmptyRecords;

// How long a shop's coupons answer from the cache, in seconds.
constexpr qint64 kShopCouponCacheSeconds = 600;

// Truncates base::now() to an integer. The cache stamp written by getCouponInfoWithUserId and the
// age check in cachedShopCoupons both go through here, so they always compare in the same unit.
qint64 nowSeconds()
{
    return qint64(base::now());
}

// Answers from the global shop-coupon cache only when three things hold: the shop has an entry,
// the entry is at most kShopCouponCacheSeconds old, and it holds a ShopCouponData. Otherwise it
// returns null, and the caller sends a request. For an entry stamped at 1000, it still answers at
// 1600 (age 600, not over the limit) but not at 1601 (age 601).
std::shared_ptr<ShopCouponData> cachedShopCoupons(const QString& shopKey)
{
    const std::optional<QVariantMap> entry =
        safeDictionaryForKey(QOVAGlobalInstance::sharedInstance()->shopCouponDataCache, shopKey);
    if (!entry)
        return nullptr;
    const qint64 storedAt = safeLongLongForKey(*entry, QStringLiteral("refreshTime"));
    if (nowSeconds() - storedAt > kShopCouponCacheSeconds)
        return nullptr;
    const QVariant record = entry->value(QStringLiteral("couponData"));
    // A value that is not an object pointer is a miss. So is a pointer to another type, because
    // dynamic_pointer_cast then gives null.
    if (!record.canConvert<base::ObjectPtr>())
        return nullptr;
    return std::dynamic_pointer_cast<ShopCouponData>(record.value<base::ObjectPtr>());
}

// A coupon was gained (claimed, won): the counts that show coupons are stale.
void couponsChanged()
{
    // Uses |= so that change bits already set by other operations are kept.
    QOVAGlobalInstance::sharedInstance()->userInfoChanged |= QOVAGlobalInstance::ChangedCoupons;
}

} // namespace coupons
} // namespace

// The block is checked only inside the reply handler, so the request is sent even without one. On
// an error the block gets an empty list and null links.
void QOVADotNetAPIManager::getCouponListWithType(int type, int page, int pageCount, CouponListBlock block)
{
    servicesupport::sendGet(
        QStringLiteral("coupon.getList"),
        {{QStringLiteral("type"), type}, {QStringLiteral("page"), page}, {QStringLiteral("pageSize"), pageCount}},
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (!block)
                return;
            if (error) {
                block({}, QString(), QString(), error);
                return;
            }
            // Entries that are not objects are skipped here, unlike kStray, which would turn them
            // into default records.
            block(servicesupport::readList<QOVACouponsData>(data, QStringLiteral("list"),
                                                            servicesupport::StrayEntries::Skipped),
                  safeStringForKey(data, QStringLiteral("instructionLink")),
                  safeStringForKey(data, QStringLiteral("exchangeCouponLink")), std::nullopt);
        });
}

// The coupons change bit is set whenever the reply's status is Claimed, even when there is no
// block.
void QOVADotNetAPIManager::getCouponWithDefinitionId(
    qint64 definitionId, std::function<void(int status, const std::optional<net::Error>& error)> block)
{
    servicesupport::sendGet(
        QStringLiteral("coupon.getCoupon"), {{QStringLiteral("definitionId"), qlonglong(definitionId)}},
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            // A failed request reports Claimable, so a caller never shows a coupon as claimed
            // after an error. Only a reply without an error can yield Claimed.
            const int status = error ? int(QOVACouponsData::Claimable) : safeIntForKey(data, QStringLiteral("status"));
            if (status == QOVACouponsData::Claimed)
                coupons::couponsChanged();
            if (block)
                block(status, error);
        });
}

void QOVADotNetAPIManager::shakeForCouponWithBlock(ShakeBlock block)
{
    // This check comes before sending, so without a block no draw is made at all.
    if (!block)
        return;
    servicesupport::sendGet(
        QStringLiteral("coupon.shake"), {},
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (error) {
                // Level 100 lies outside the result levels, so a caller can tell a failed request
                // from a draw.
                block(100, QString(), nullptr, error);
                return;
            }
            // A draw that won brings its coupon.
            if (safeDictionaryForKey(data, QStringLiteral("coupon")))
                coupons::couponsChanged();
            block(safeIntForKey(data, QStringLiteral("level")), safeStringForKey(data, QStringLiteral("shareLink")),
                  readRecord<QOVACouponsData>(data, QStringLiteral("coupon")), std::nullopt);
        });
}

void QOVADotNetAPIManager::getShakeDataWithBlock(RecordBlock<ShakeShakeData> block)
{
    if (!block)
        return;
    servicesupport::sendGet(
        QStringLiteral("coupon.getShakeCount"), {},
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            // The whole data object becomes the record; on an error the record is null.
            if (error)
                block(nullptr, error);
            else
                block(std::make_shared<ShakeShakeData>(data), std::nullopt);
        });
}

void QOVADotNetAPIManager::getShakeShareDoneWithBlock(
    std::function<void(bool done, const std::optional<net::Error>& error)> block)
{
    if (!block)
        return;
    servicesupport::sendGet(
        QStringLiteral("coupon.shareDone"), {},
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (error)
                block(false, error);
            else
                block(safeBoolForKey(data, QStringLiteral("result")), std::nullopt);
        });
}

void QOVADotNetAPIManager::getCouponInfoWithUserId(qint64 userId, RecordBlock<ShopCouponData> block)
{
    if (!block)
        return;
    // The cache is keyed by the shop's id as decimal text, for example 42 gives "42".
    const QString shopKey = QString::number(userId);
    // On a hit the block runs synchronously, before this call returns and without a request. A
    // caller must not assume the block runs later.
    if (const std::shared_ptr<ShopCouponData> cached = coupons::cachedShopCoupons(shopKey)) {
        block(cached, std::nullopt);
        return;
    }
    servicesupport::sendGet(
        QStringLiteral("coupon.getInfoByViewUserId"), {{QStringLiteral("viewUserId"), qlonglong(userId)}},
        [userId, shopKey, block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (error) {
                block(nullptr, error);
                return;
            }
            auto shop = std::make_shared<ShopCouponData>(data);
            // The id comes from the request, not the reply, so the record always names the shop
            // that was asked for.
            shop->userId = userId;
            // Only a shop with coupons is cached; an empty answer is asked for again next time.
            // The entry's keys, "couponData" and "refreshTime", are the ones cachedShopCoupons
            // reads.
            if (!shop->couponListArray.isEmpty()) {
                QOVAGlobalInstance::sharedInstance()->shopCouponDataCache.insert(
                    shopKey,
                    QVariantMap{{QStringLiteral("couponData"), QVariant::fromValue<base::ObjectPtr>(shop)},
                                {QStringLiteral("refreshTime"), qlonglong(coupons::nowSeconds())}});
            }
            block(shop, std::nullopt);
        });
}

// The captured groupIndex and page decide which parts are built. Group 0, page 1 gives the sale,
// the group and the items. Group 2, page 1 gives the group and the items, with a null sale. Group
// 2, page 3 gives only the items.
void QOVADotNetAPIManager::getNightmarketInfoWithId(qint64 nightmarketId, int groupIndex, int page, int pageSize,
                                                    NightmarketBlock block)
{
    const QVariantMap own{{QStringLiteral("nightMarketId"), qlonglong(nightmarketId)},
                          {QStringLiteral("groupIndex"), groupIndex},
                          {QStringLiteral("page"), page},
                          {QStringLiteral("pageSize"), pageSize}};
    servicesupport::sendGet(
        QStringLiteral("nightmarket.getInfo"), own,
        [groupIndex, page, block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (!block)
                return;
            if (error) {
                block(nullptr, nullptr, {}, error);
                return;
            }
            // A reply without a "group" object reads as an empty map. The group record is then
            // built from nothing, and the items list stays empty.
            const QVariantMap groupObject = safeDictionaryForKey(data, QStringLiteral("group")).value_or(QVariantMap());
            std::shared_ptr<NightmarketData> nightmarket;
            if (groupIndex == 0 && page == 1)
                nightmarket = std::make_shared<NightmarketData>(data);
            std::shared_ptr<NightmarketGroupDataSource> group;
            if (page == 1)
                group = std::make_shared<NightmarketGroupDataSource>(groupObject);

            QList<base::ObjectPtr> items;
            const std::optional<QVariantMap> goods = safeDictionaryForKey(groupObject, QStringLiteral("goodsList"));
            const std::optional<QVariantMap> suits = safeDictionaryForKey(groupObject, QStringLiteral("suitList"));
            // Goods win over outfits. Outfits are read only when "goodsList" is missing or empty.
            // Stray goods entries are skipped, while stray outfit entries become default records
            // through kStray.
            if (goods && !goods->isEmpty()) {
                for (const auto& item :
                     servicesupport::readList<QOVAGoodsData>(goods, servicesupport::StrayEntries::Skipped))
                    items.append(item);
            } else if (suits && !suits->isEmpty()) {
                for (const auto& item : servicesupport::readList<QOVASuitData>(suits, coupons::kStray))
                    items.append(item);
            }
            block(nightmarket, group, items, std::nullopt);
        });
}

// All three statistics calls send the same method, "statistics.click", and differ only in their
// parameters. The block goes straight to sendGet.
void QOVADotNetAPIManager::clickStatisticsWithType(int type, int subType, qint64 subTypeId, DotNetBlock block)
{
    servicesupport::sendGet(QStringLiteral("statistics.click"),
                            {{QStringLiteral("type"), type},
                             {QStringLiteral("subType"), subType},
                             {QStringLiteral("subTypeId"), qlonglong(subTypeId)}},
                            std::move(block));
}

void QOVADotNetAPIManager::shareStatisticsWithShareType(int shareType, int actionType, DotNetBlock block)
{
    // Here "type" carries the action, not a statistics type, and "shareType" carries the kind of
    // content shared.
    servicesupport::sendGet(QStringLiteral("statistics.click"),
                            {{QStringLiteral("type"), actionType}, {QStringLiteral("shareType"), shareType}},
                            std::move(block));
}

void QOVADotNetAPIManager::clickWithShareType(int shareType, int actionType, qint64 suitId, DotNetBlock block)
{
    servicesupport::sendGet(QStringLiteral("statistics.click"),
                            {{QStringLiteral("type"), actionType},
                             {QStringLiteral("shareType"), shareType},
                             {QStringLiteral("suitId"), qlonglong(suitId)}},
                            std::move(block));
}
