// Style talents: the talent square, applying to become a talent, and the
// talent lists and rankings.

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVAServiceSupport.h"

#include "core/QOVATalentData.h"

#include <algorithm>

namespace {
namespace talents {

// An entry of these lists that is not an object gives a record with every
// field at its default.
constexpr servicesupport::StrayEntries kStray = servicesupport::StrayEntries::AsEmptyRecords;

// Shared by the weekly and overall rankings. On error the block gets an empty list and rank 0.
// Otherwise it gets the parsed "list" and the reply's "yourRank".
DotNetBlock rankingReply(QOVADotNetAPIManager::TalentRankingBlock block)
{
    return [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
        if (!block)
            return;
        if (error)
            block({}, 0, error);
        else
            block(servicesupport::readList<QOVATalentData>(data, QStringLiteral("list"), talents::kStray),
                  safeIntForKey(data, QStringLiteral("yourRank")), std::nullopt);
    };
}

// The data itself is the keyed list.
DotNetBlock listOfData(RecordListBlock<QOVATalentData> block)
{
    // The empty key makes listReply read the records straight from the reply. It is used by the
    // style, role and daily recommendation lists.
    return servicesupport::listReply<QOVATalentData>(QString(), talents::kStray, std::move(block), false);
}

} // namespace talents
} // namespace

void QOVADotNetAPIManager::getTalentSquareWithBlock(DotNetBlock block)
{
    // Unlike the apply status and apply calls, which pass block through raw, the square reply is
    // wrapped in dataOnSuccess.
    servicesupport::sendGet(QStringLiteral("talent.square"), {}, servicesupport::dataOnSuccess(std::move(block)));
}

void QOVADotNetAPIManager::getApplyTalentStatusWithBlock(DotNetBlock block)
{
    servicesupport::sendGet(QStringLiteral("talent.getApplyStatus"), {}, std::move(block));
}

void QOVADotNetAPIManager::applyTalentWithBlock(DotNetBlock block)
{
    servicesupport::sendGet(QStringLiteral("talent.apply"), {}, std::move(block));
}

void QOVADotNetAPIManager::getTalentNewListWithPage(int page, int pageSize, RecordListBlock<QOVATalentData> block)
{
    servicesupport::sendGet(
        QStringLiteral("talent.getNewUserList"), servicesupport::pageParams(page, pageSize),
        servicesupport::listReply<QOVATalentData>(std::move(block), false, [](const QVariantMap& data) {
            QList<std::shared_ptr<QOVATalentData>> list;
            // Each key of the reply becomes the id given to that talent's record, whatever the
            // map's iteration order.
            for (auto it = data.cbegin(); it != data.cend(); ++it)
                list.append(std::make_shared<QOVATalentData>(safeDictionaryForKey(data, it.key()).value_or(QVariantMap()),
                                                             longLongFromValue(it.key())));
            // Orders talents newest joinTime first, then higher sort first. For example, a(100,
            // sort 1), b(100, sort 3) and c(200, sort 0) come out as c, b, a. Full ties keep
            // QVariantMap's key order.
            std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
                if (a->joinTime != b->joinTime)
                    return a->joinTime > b->joinTime;
                return a->sort > b->sort;
            });
            return list;
        }));
}

void QOVADotNetAPIManager::getTalentWeekyListWithPage(int page, int pageSize, TalentRankingBlock block)
{
    servicesupport::sendGet(QStringLiteral("talent.getWeekTopUserList"), servicesupport::pageParams(page, pageSize),
                            talents::rankingReply(std::move(block)));
}

void QOVADotNetAPIManager::getTalentOveralListWithPage(int page, int pageSize, TalentRankingBlock block)
{
    servicesupport::sendGet(QStringLiteral("talent.getTopUserList"), servicesupport::pageParams(page, pageSize),
                            talents::rankingReply(std::move(block)));
}

void QOVADotNetAPIManager::getStyleListWithStyle(int style, int page, int pageSize, RecordListBlock<QOVATalentData> block)
{
    // The style value is added to the usual page parameters.
    QVariantMap own = servicesupport::pageParams(page, pageSize);
    own.insert(QStringLiteral("style"), style);
    servicesupport::sendGet(QStringLiteral("talent.getStyleList"), own, talents::listOfData(std::move(block)));
}

void QOVADotNetAPIManager::getRoleListWithRole(int role, int page, int pageSize, RecordListBlock<QOVATalentData> block)
{
    // The role value is added to the usual page parameters.
    QVariantMap own = servicesupport::pageParams(page, pageSize);
    own.insert(QStringLiteral("role"), role);
    servicesupport::sendGet(QStringLiteral("talent.getRoleList"), own, talents::listOfData(std::move(block)));
}

void QOVADotNetAPIManager::getDailyRecommendListWithPage(int page, int pageSize, RecordListBlock<QOVATalentData> block)
{
    servicesupport::sendGet(QStringLiteral("talent.getDailyRecommendList"), servicesupport::pageParams(page, pageSize),
                            talents::listOfData(std::move(block)));
}
