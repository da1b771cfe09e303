// The beauty show and its outfit activities, brand group-buys, the shop-owner
// services and the men's-wear area.

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVAServiceSupport.h"

#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATagData.h"
#include "core/QOVAUserData.h"
#include "core/RecordSupport.h"

namespace {
namespace otherlists {

// An entry of these lists that is not an object gives a record with every
// field at its default; only the men's outfit list skips such entries.
constexpr servicesupport::StrayEntries kStray = servicesupport::StrayEntries::AsEmptyRecords;

// Outfits of the real-photo lists need a usable picture address.
bool hasUsablePicture(const QOVASuitData& suit)
{
    // This only checks length: any picUrl of five or more characters passes, while a
    // four-character one, or an empty one, is dropped.
    return suit.picUrl.size() >= 5;
}

// The outfits of a real-photo list page; on the first page the
// advertisement, when there is one, comes first as a short feed item.
QList<std::shared_ptr<QOVASuitData>> realSuits(const QVariantMap& data, bool withAdvertisement)
{
    QList<std::shared_ptr<QOVASuitData>> out;
    if (withAdvertisement) {
        // A missing or non-dictionary advertisement adds nothing, and the list then starts with
        // the outfits.
        if (std::optional<QVariantMap> advertisement = safeDictionaryForKey(data, QStringLiteral("advertisement"))) {
            const int advertisementId = safeIntForKey(*advertisement, QStringLiteral("advertisementId"));
            // type is set to 2 in this copy of the advertisement before the record is built, and
            // mediaId is then overwritten with advertisementId, replacing whatever the record took
            // from the dictionary.
            advertisement->insert(QStringLiteral("type"), 2);
            auto item = std::make_shared<QOVASuitData>(*advertisement);
            item->mediaId = advertisementId;
            out.append(item);
        }
    }
    // The picture filter applies only to the list entries; an advertisement item is never filtered
    // out by it.
    out.append(
        servicesupport::kept(servicesupport::readList<QOVASuitData>(data, QStringLiteral("list"), otherlists::kStray),
                             [](const QOVASuitData& suit) { return hasUsablePicture(suit); }));
    return out;
}

DotNetBlock maleSuitsReply(RecordListBlock<QOVASuitData> block)
{
    // Shared by the plain, newly and hot men's outfit lists; they read the "suits" key and, unlike
    // every other list here, skip entries that are not objects.
    return servicesupport::listReply<QOVASuitData>(std::move(block), true, [](const QVariantMap& data) {
        return servicesupport::readList<QOVASuitData>(data, QStringLiteral("suits"),
                                                      servicesupport::StrayEntries::Skipped);
    });
}

} // namespace otherlists
} // namespace

void QOVADotNetAPIManager::getBeautySuitShowInfoWithBlock(DotNetBlock block)
{
    // The block gets the reply data unchanged.
    servicesupport::sendGet(QStringLiteral("beautysuit.show"), {}, servicesupport::dataOnSuccess(std::move(block)));
}

void QOVADotNetAPIManager::getNewlyRealSuitListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block)
{
    servicesupport::sendGet(QStringLiteral("beautysuit.getRealSuitList"), servicesupport::pageParams(page, pageSize),
                            servicesupport::listReply<QOVASuitData>(std::move(block), true, [page](const QVariantMap& data) {
                                // The advertisement is read when page is 0 or 1, so both count as
                                // the first page.
                                return otherlists::realSuits(data, page <= 1);
                            }));
}

void QOVADotNetAPIManager::getWeeklyRealSuitListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block)
{
    servicesupport::sendGet(QStringLiteral("beautysuit.getRealSuitWeeklyList"), servicesupport::pageParams(page, pageSize),
                            servicesupport::listReply<QOVASuitData>(std::move(block), true, [](const QVariantMap& data) {
                                // The weekly list never carries the advertisement, whatever the
                                // page.
                                return otherlists::realSuits(data, false);
                            }));
}

void QOVADotNetAPIManager::getOpenActivitiesWithBlock(RecordListBlock<QOVAActivityData> block)
{
    // This listReply overload takes the list key and the stray-entry rule directly instead of a
    // reading lambda.
    servicesupport::sendGet(QStringLiteral("beautysuit.getOpenActivities"), {},
                            servicesupport::listReply<QOVAActivityData>(QStringLiteral("list"), otherlists::kStray,
                                                                        std::move(block), false));
}

void QOVADotNetAPIManager::getBeautySuitActivityListWithPage(int page, int pageSize,
                                                             RecordListBlock<QOVAActivityData> block)
{
    servicesupport::sendGet(QStringLiteral("beautysuit.getActivityList"), servicesupport::pageParams(page, pageSize),
                            servicesupport::listReply<QOVAActivityData>(QStringLiteral("list"), otherlists::kStray,
                                                                        std::move(block), false));
}

void QOVADotNetAPIManager::getBeautySuitActivityDetailWithPage(int page, int pageSize, qint64 activityID,
                                                               ActivityDetailBlock block)
{
    QVariantMap own = servicesupport::pageParams(page, pageSize);
    own.insert(QStringLiteral("activityId"), qlonglong(activityID));
    servicesupport::sendGet(
        QStringLiteral("beautysuit.getActivityInfo"), own,
        [page, block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (!block)
                return;
            if (error) {
                block(nullptr, {}, error);
                return;
            }
            std::shared_ptr<QOVAActivityData> activity;
            // The activity record is read only when page is exactly 1, unlike the newly list,
            // which also treats 0 as first; on every other page the block gets a null activity
            // together with that page's outfits.
            if (page == 1)
                activity = readRecord<QOVAActivityData>(data, QStringLiteral("activity"));
            block(activity, servicesupport::readList<QOVASuitData>(data, QStringLiteral("suits"), otherlists::kStray),
                  std::nullopt);
        });
}

void QOVADotNetAPIManager::getBrandDetailWithBrandID(qint64 brandGrouponId, BrandGrouponBlock block)
{
    servicesupport::sendGet(
        QStringLiteral("brandgroupon.get"), {{QStringLiteral("brandGrouponId"), qlonglong(brandGrouponId)}},
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (!block)
                return;
            if (error) {
                block(nullptr, nullptr, {}, error);
                return;
            }
            // The whole reply becomes the group-buy record, while forecast is a second record only
            // when that key is present, and null otherwise.
            block(std::make_shared<QOVABrandGrouponData>(data),
                  readRecordIfPresent<QOVABrandGrouponData>(data, QStringLiteral("forecast")),
                  servicesupport::readList<QOVAGoodsData>(data, QStringLiteral("goodsList"), otherlists::kStray),
                  std::nullopt);
        });
}

void QOVADotNetAPIManager::amIShopKeeperWithBlock(
    std::function<void(bool isShopKeeper, const QString& link, const std::optional<net::Error>& error)> block)
{
    servicesupport::sendGet(QStringLiteral("business.amIShopKeeper"), {},
                            [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
                                if (!block)
                                    return;
                                // On failure the block gets false and an empty link alongside the
                                // error.
                                if (error)
                                    block(false, QString(), error);
                                else
                                    block(safeBoolForKey(data, QStringLiteral("result")),
                                          safeStringForKey(data, QStringLiteral("link")), std::nullopt);
                            });
}

void QOVADotNetAPIManager::getShopkeeperRankListWithType(int type, RecordListBlock<QOVAShopkeeperRankData> block)
{
    servicesupport::sendGet(QStringLiteral("business.getRanking"), {{QStringLiteral("type"), type}},
                            servicesupport::listReply<QOVAShopkeeperRankData>(
                                QStringLiteral("users"), otherlists::kStray, std::move(block), false));
}

void QOVADotNetAPIManager::getBrandGroupListWithBlock(RecordListBlock<QOVABrandGroupData> block)
{
    servicesupport::sendGet(QStringLiteral("male.getGroupList"), {},
                            servicesupport::listReply<QOVABrandGroupData>(QStringLiteral("brandList"),
                                                                          otherlists::kStray, std::move(block), false));
}

void QOVADotNetAPIManager::setMaleGroupWithGroupIds(const QVariant& groupIds, bool isLikeStar,
                                                    std::function<void(const std::optional<net::Error>& error)> block)
{
    servicesupport::sendGet(QStringLiteral("male.setGroup"),
                            {{QStringLiteral("groupIds"), groupIds}, {QStringLiteral("isLikeStar"), isLikeStar ? 1 : 0}},
                            [block = std::move(block)](const QVariantMap&, const std::optional<net::Error>& error) {
                                // Only the outcome is reported; the reply data is dropped.
                                if (block)
                                    block(error);
                            });
}

void QOVADotNetAPIManager::setGenderReadWithRead(bool isRead, RecordListBlock<QOVACategoryData> block)
{
    servicesupport::sendGet(
        QStringLiteral("male.setRead"), {{QStringLiteral("isRead"), isRead ? 1 : 0}},
        servicesupport::listReply<QOVACategoryData>(std::move(block), true, [](const QVariantMap& data) {
            // Entries whose categoryId is 1003 are removed from the hot categories; all others are
            // kept.
            return servicesupport::kept(
                servicesupport::readList<QOVACategoryData>(data, QStringLiteral("hotCategoryList"), otherlists::kStray),
                [](const QOVACategoryData& category) { return category.categoryId != 1003; });
        }));
}

void QOVADotNetAPIManager::getMaleSuitListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block)
{
    servicesupport::sendGet(QStringLiteral("male.getList"), servicesupport::pageParams(page, pageSize),
                            otherlists::maleSuitsReply(std::move(block)));
}

void QOVADotNetAPIManager::getNewlyMaleSuitListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block)
{
    servicesupport::sendGet(QStringLiteral("male.getNewly"), servicesupport::pageParams(page, pageSize),
                            otherlists::maleSuitsReply(std::move(block)));
}

void QOVADotNetAPIManager::getHotMaleSuitListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block)
{
    servicesupport::sendGet(QStringLiteral("male.getHot"), servicesupport::pageParams(page, pageSize),
                            otherlists::maleSuitsReply(std::move(block)));
}

void QOVADotNetAPIManager::getMaleRecommendSuitListWithBlock(RecordBlock<QOVASuitData> block)
{
    servicesupport::sendGet(QStringLiteral("male.getRecommendSuit"), {},
                            [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
                                // The whole reply is read as a single outfit record, or null on
                                // failure.
                                if (block)
                                    block(error ? nullptr : std::make_shared<QOVASuitData>(data), error);
                            });
}

void QOVADotNetAPIManager::getCollectMaleRecommendSuitListWithSuitId(qint64 suitId, qint64 viewUserId, DotNetBlock block)
{
    servicesupport::sendGet(QStringLiteral("male.collectRecommendSuit"),
                            {{QStringLiteral("suitId"), qlonglong(suitId)}, {QStringLiteral("viewUserId"), qlonglong(viewUserId)}},
                            servicesupport::dataOnSuccess(std::move(block)));
}

void QOVADotNetAPIManager::searchMaleBrandWithKey(const QString& key, int groupId, int page, int pageSize,
                                                  BrandSearchBlock block)
{
    QVariantMap own = servicesupport::pageParams(page, pageSize);
    own.insert(QStringLiteral("groupId"), groupId);
    safeSetObject(own, QStringLiteral("key"), key);
    // Users and categories come from two separate lists in the same reply; on failure both are
    // empty.
    servicesupport::sendGet(QStringLiteral("male.searchBrand"), own,
                            [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
                                if (!block)
                                    return;
                                if (error) {
                                    block({}, {}, error);
                                    return;
                                }
                                block(servicesupport::readList<QOVAUserData>(data, QStringLiteral("users"),
                                                                             otherlists::kStray),
                                      servicesupport::readList<QOVABrandGroupData>(data, QStringLiteral("categories"),
                                                                                   otherlists::kStray),
                                      std::nullopt);
                            });
}
