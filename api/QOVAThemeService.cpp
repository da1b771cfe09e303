// Themes and runway shows: theme lists, likes, the details of every content
// kind, theme comments and outfits, and the runway shows and brands.

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVAServiceSupport.h"
#include "api/QOVAStartupGate.h"

#include "core/QOVACommentData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "core/QOVAUserData.h"

#include <algorithm>

namespace {
namespace themes {

// An entry of these lists that is not an object gives a record with every
// field at its default; only the runway brands skip such entries.
constexpr servicesupport::StrayEntries kStray = servicesupport::StrayEntries::AsEmptyRecords;

// The themes of a keyed list, the highest key first.
QList<std::shared_ptr<QOVAExpressData>> readDescending(const QVariantMap& data)
{
    QList<std::shared_ptr<QOVAExpressData>> out =
        servicesupport::readList<QOVAExpressData>(data, QStringLiteral("list"), themes::kStray);
    // Reversing changes only the order. Stray entries that were read as empty records stay in the
    // list at their reversed place.
    std::reverse(out.begin(), out.end());
    return out;
}

bool hasBrandAvatar(const QOVATStageData& show)
{
    // An avatar of four or fewer characters, the empty string included, counts as no brand avatar.
    return show.brandAvatar.size() >= 5;
}

QList<std::shared_ptr<QOVATStageData>> showsWithBrandAvatar(const QVariantMap& data, const QString& key)
{
    // Parses every entry first, then drops the shows that have no brand avatar.
    return servicesupport::kept(servicesupport::readList<QOVATStageData>(data, key, themes::kStray), hasBrandAvatar);
}

// On success the signed-in user's liked count moves by the step, never below 0.
DotNetBlock likeReply(int step, DotNetBlock block)
{
    // For example, a count of 3 with step +1 becomes 4, and a count of 0 with step -1 stays 0.
    // With no signed-in user the count is left alone, but block still runs.
    return [step, block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
        if (!error) {
            if (const auto user = QOVAGlobalInstance::sharedInstance()->userData())
                user->allCollectCount = std::max(0, user->allCollectCount + step);
        }
        if (block)
            block(error ? QVariantMap() : data, error);
    };
}

// "media.getMedia", sent once the start-up call has answered (or the wait is over).
void sendMediaDetail(const QVariantMap& own, DotNetBlock handler)
{
    // The parameters and handler are copied into the deferred call. If the gate is already open,
    // the request is sent at once.
    waitForInitProcessEnd([own, handler = std::move(handler)] {
        servicesupport::sendGet(QStringLiteral("media.getMedia"), own, handler);
    });
}

template <class R>
DotNetBlock detailReply(RecordBlock<R> block)
{
    // Builds the record from the whole reply. On error the block gets nullptr instead.
    return [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
        if (block)
            block(error ? nullptr : std::make_shared<R>(data), error);
    };
}

QVariantMap mediaPage(qint64 mediaId, int page, int pageSize)
{
    // The page parameters plus mediaId, sent as qlonglong.
    QVariantMap own = servicesupport::pageParams(page, pageSize);
    own.insert(QStringLiteral("mediaId"), qlonglong(mediaId));
    return own;
}

} // namespace themes
} // namespace

void QOVADotNetAPIManager::getMediaListWithPage(int page, int pageSize, RecordListBlock<QOVAExpressData> block)
{
    servicesupport::sendGet(
        QStringLiteral("media.getList"), servicesupport::pageParams(page, pageSize),
        servicesupport::listReply<QOVAExpressData>(QStringLiteral("list"), themes::kStray, std::move(block), false));
}

void QOVADotNetAPIManager::getMediaListByTag(const QString& tag, int page, int pageSize,
                                             RecordListBlock<QOVAExpressData> block)
{
    QVariantMap own = servicesupport::pageParams(page, pageSize);
    safeSetObject(own, QStringLiteral("tag"), tag);
    servicesupport::sendGet(QStringLiteral("media.getListByTag"), own,
                            servicesupport::listReply<QOVAExpressData>(std::move(block), false, themes::readDescending));
}

void QOVADotNetAPIManager::getCollectMediaList(int page, int pageSize, RecordListBlock<QOVAExpressData> block)
{
    servicesupport::sendGet(
        QStringLiteral("media.getCollectList"), servicesupport::pageParams(page, pageSize),
        servicesupport::listReply<QOVAExpressData>(QStringLiteral("list"), themes::kStray, std::move(block), false));
}

void QOVADotNetAPIManager::getMaleMediaList(RecordListBlock<QOVAExpressData> block)
{
    // A fixed first page of five themes, with appType 2 added.
    QVariantMap own = servicesupport::pageParams(1, 5);
    own.insert(QStringLiteral("appType"), 2);
    servicesupport::sendGet(
        QStringLiteral("media.getList"), own,
        servicesupport::listReply<QOVAExpressData>(QStringLiteral("list"), themes::kStray, std::move(block), false));
}

void QOVADotNetAPIManager::collectMediaWithMediaId(qint64 mediaId, DotNetBlock block)
{
    // Adds one to the signed-in user's liked count on success.
    servicesupport::sendGet(QStringLiteral("media.collect"), {{QStringLiteral("mediaId"), qlonglong(mediaId)}},
                            themes::likeReply(+1, std::move(block)));
}

void QOVADotNetAPIManager::deCollectMediaWithMediaId(qint64 mediaId, DotNetBlock block)
{
    // Takes one from the signed-in user's liked count on success.
    servicesupport::sendGet(QStringLiteral("media.decollect"), {{QStringLiteral("mediaId"), qlonglong(mediaId)}},
                            themes::likeReply(-1, std::move(block)));
}

void QOVADotNetAPIManager::getMedia(qint64 mediaId, RecordBlock<QOVAMediaData> block)
{
    // The media, activity and runway detail calls all send the same media.getMedia request. Only
    // the record type passed to detailReply decides how the reply is parsed.
    themes::sendMediaDetail({{QStringLiteral("mediaId"), qlonglong(mediaId)}},
                            themes::detailReply<QOVAMediaData>(std::move(block)));
}

void QOVADotNetAPIManager::getBenefitMedia(qint64 mediaId, int page, int pageSize, BenefitMediaBlock block)
{
    themes::sendMediaDetail(
        themes::mediaPage(mediaId, page, pageSize),
        [page, block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (!block)
                return;
            // A page below 2 gets a full benefit record. Later pages get only the raw "list"
            // dictionary and a null record. For example, page 2 yields (nullptr, list).
            if (error)
                block(nullptr, {}, error);
            else if (page < 2)
                block(std::make_shared<QOVAMediaBenefitData>(data), {}, std::nullopt);
            else
                block(nullptr, safeDictionaryForKey(data, QStringLiteral("list")).value_or(QVariantMap()), std::nullopt);
        });
}

void QOVADotNetAPIManager::getActivityMedia(qint64 mediaId, RecordBlock<MediaActivityData> block)
{
    themes::sendMediaDetail({{QStringLiteral("mediaId"), qlonglong(mediaId)}},
                            themes::detailReply<MediaActivityData>(std::move(block)));
}

void QOVADotNetAPIManager::getTStageMediaDataWithMediaId(qint64 mediaId, RecordBlock<TStageMediaData> block)
{
    themes::sendMediaDetail({{QStringLiteral("mediaId"), qlonglong(mediaId)}},
                            themes::detailReply<TStageMediaData>(std::move(block)));
}

void QOVADotNetAPIManager::commentMediaWithMediaId(qint64 mediaId, const QString& comment, qint64 replyToUserId,
                                                   DotNetBlock block)
{
    // replyToUserId is sent whatever its value.
    QVariantMap own{{QStringLiteral("mediaId"), qlonglong(mediaId)}, {QStringLiteral("replyToUserId"), qlonglong(replyToUserId)}};
    safeSetObject(own, QStringLiteral("comment"), comment);
    servicesupport::sendGet(QStringLiteral("media.commentMedia"), own, std::move(block));
}

void QOVADotNetAPIManager::getMediaCommentListWithMediaId(qint64 mediaId, int page, int pageSize,
                                                          RecordListBlock<QOVACommentData> block)
{
    servicesupport::sendGet(
        QStringLiteral("media.getCommentList"), themes::mediaPage(mediaId, page, pageSize),
        servicesupport::listReply<QOVACommentData>(std::move(block), true, [](const QVariantMap& data) {
            const QVariantMap list = safeDictionaryForKey(data, QStringLiteral("commentList")).value_or(QVariantMap());
            QList<std::shared_ptr<QOVACommentData>> comments;
            // Comment keys are read in ascending order and become the comment ids. The stable sort
            // then puts the newest created first, keeping key order among equal times.
            for (const QString& key : sortedKeysAscendingArray(list))
                comments.append(std::make_shared<QOVACommentData>(safeDictionaryForKey(list, key).value_or(QVariantMap()),
                                                                  longLongFromValue(key)));
            std::stable_sort(comments.begin(), comments.end(),
                             [](const auto& a, const auto& b) { return a->created > b->created; });
            return comments;
        }));
}

void QOVADotNetAPIManager::getHotSuitListWithMediaId(qint64 mediaId, int page, int pageSize,
                                                     RecordListBlock<QOVASuitData> block)
{
    servicesupport::sendGet(
        QStringLiteral("media.getHotSuitList"), themes::mediaPage(mediaId, page, pageSize),
        servicesupport::listReply<QOVASuitData>(QStringLiteral("suitList"), themes::kStray, std::move(block), false));
}

void QOVADotNetAPIManager::getNewlySuitListWithMediaId(qint64 mediaId, int page, int pageSize,
                                                       RecordListBlock<QOVASuitData> block)
{
    servicesupport::sendGet(
        QStringLiteral("media.getNewlySuitList"), themes::mediaPage(mediaId, page, pageSize),
        servicesupport::listReply<QOVASuitData>(QStringLiteral("suitList"), themes::kStray, std::move(block), false));
}

void QOVADotNetAPIManager::getTStageListWithPage(int page, int pageSize, qint64 viewUserId,
                                                 RecordListBlock<QOVATStageData> block)
{
    QVariantMap own = servicesupport::pageParams(page, pageSize);
    // Shows lacking a brand avatar are removed from this user's list.
    own.insert(QStringLiteral("viewUserId"), qlonglong(viewUserId));
    servicesupport::sendGet(QStringLiteral("media.getListByUserId"), own,
                            servicesupport::listReply<QOVATStageData>(std::move(block), true, [](const QVariantMap& data) {
                                return themes::showsWithBrandAvatar(data, QStringLiteral("list"));
                            }));
}

void QOVADotNetAPIManager::getTStageHotWithBlock(TStageHotBlock block)
{
    // Only a page size is sent, with no page number, so the reply holds a single batch.
    servicesupport::sendGet(QStringLiteral("tstage.getHot"), {{QStringLiteral("pageSize"), 10}},
                            [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
                                if (!block)
                                    return;
                                if (error) {
                                    block({}, {}, error);
                                    return;
                                }
                                // today holds at most one show. It is empty when that show's brand
                                // avatar is too short.
                                QList<std::shared_ptr<QOVATStageData>> today;
                                const auto show = readRecord<QOVATStageData>(data, QStringLiteral("today"));
                                if (themes::hasBrandAvatar(*show))
                                    today.append(show);
                                block(themes::showsWithBrandAvatar(data, QStringLiteral("hotList")), today, std::nullopt);
                            });
}

void QOVADotNetAPIManager::getTStageBrandListWithBlock(RecordListBlock<QOVAUserData> block)
{
    servicesupport::sendGet(QStringLiteral("tstage.getBrandList"), {},
                            servicesupport::listReply<QOVAUserData>(std::move(block), false, [](const QVariantMap& data) {
                                const QVariantMap list =
                                    safeDictionaryForKey(data, QStringLiteral("list")).value_or(QVariantMap());
                                QList<std::shared_ptr<QOVAUserData>> brands;
                                // Unlike the other lists, brand entries that are not objects are
                                // skipped. Brands whose head picture URL has fewer than four
                                // characters are also dropped.
                                for (const KeyedEntry& item : sortedEntriesAscending(list)) {
                                    const auto brandDict = dictionaryFromValue(*item.value);
                                    if (!brandDict)
                                        continue;
                                    auto brand = std::make_shared<QOVAUserData>(*brandDict);
                                    if (brand->userHeadPicUrl.size() >= 4)
                                        brands.append(brand);
                                }
                                return brands;
                            }));
}
