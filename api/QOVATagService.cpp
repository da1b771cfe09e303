// The tag vocabulary: goods tag types, outfit tags (all, hot, combinations and
// body-fit tags) and the hot outfit categories.

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVAServiceSupport.h"

#include "core/QOVATagData.h"

namespace {
namespace tags {

// An entry of these lists that is not an object gives a record with every
// field at its default.
constexpr servicesupport::StrayEntries kStray = servicesupport::StrayEntries::AsEmptyRecords;

// The men's area shows no category 1003.
constexpr int kHiddenCategoryId = 1003;

} // namespace tags
} // namespace

void QOVADotNetAPIManager::getTagsWithBlock(RecordListBlock<QOVATagTypeData> block)
{
    // Reads the tag types from the reply's "tags" list. Entries that are not objects become
    // default records instead of being dropped.
    servicesupport::sendGet(
        QStringLiteral("tag.getList"), {},
        servicesupport::listReply<QOVATagTypeData>(QStringLiteral("tags"), tags::kStray, std::move(block), false));
}

void QOVADotNetAPIManager::getHotSuitTagList(HotSuitTagsBlock block)
{
    // A null block returns before any parsing. On error the block gets three empty lists with the
    // error.
    servicesupport::sendGet(QStringLiteral("tag.getHotSuitList"), {},
                            [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
                                if (!block)
                                    return;
                                if (error) {
                                    block({}, {}, {}, error);
                                    return;
                                }
                                const auto combinations = servicesupport::readList<QOVASuitTagCombination>(
                                    data, QStringLiteral("combinationList"), tags::kStray);
                                const auto hot = servicesupport::readList<QOVASuitTag>(data, QStringLiteral("hotList"),
                                                                                       tags::kStray);
                                const auto bodyFit = servicesupport::readList<QOVABodyFitTag>(
                                    data, QStringLiteral("bodyOutfit"), tags::kStray);
                                // The block takes the hot list first, then the combinations, then
                                // the body-fit tags, which is not the order in which they are
                                // read.
                                block(hot, combinations, bodyFit, std::nullopt);
                            });
}

void QOVADotNetAPIManager::getAllSuitTagList(RecordListBlock<QOVASuitTag> block)
{
    // Uses the same endpoint as getTagSuitList but reads full records from "list" instead of names
    // from "hot".
    servicesupport::sendGet(
        QStringLiteral("tag.getSuitList"), {},
        servicesupport::listReply<QOVASuitTag>(QStringLiteral("list"), tags::kStray, std::move(block), false));
}

void QOVADotNetAPIManager::getTagSuitList(
    std::function<void(const QStringList& tagNames, const std::optional<net::Error>& error)> block)
{
    // A null block returns before anything is sent, so no request is made at all.
    if (!block)
        return;
    servicesupport::sendGet(QStringLiteral("tag.getSuitList"), {},
                            [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
                                if (error) {
                                    block({}, error);
                                    return;
                                }
                                const QVariantMap hot =
                                    safeDictionaryForKey(data, QStringLiteral("hot")).value_or(QVariantMap());
                                QStringList names;
                                // Walks the "hot" dictionary in ascending key order and keeps only
                                // non-empty "tag" strings. For example,
                                // {"2":{"tag":"B"},"1":{"tag":"A"},"3":{}} gives ["A","B"].
                                for (const QString& key : sortedKeysAscendingArray(hot)) {
                                    const QString name = safeStringForKey(
                                        safeDictionaryForKey(hot, key).value_or(QVariantMap()), QStringLiteral("tag"));
                                    if (!name.isEmpty())
                                        names << name;
                                }
                                block(names, std::nullopt);
                            });
}

void QOVADotNetAPIManager::getMenHotStyleListWithBlock(RecordListBlock<QOVACategoryData> block)
{
    // appType 2 selects the men's hot categories.
    servicesupport::sendGet(
        QStringLiteral("category.getHot"), {{QStringLiteral("appType"), 2}},
        servicesupport::listReply<QOVACategoryData>(std::move(block), true, [](const QVariantMap& data) {
            // Filters the parsed records after parsing, so stray entries read as empty records
            // keep categoryId at its default and stay in the list.
            return servicesupport::kept(
                servicesupport::readList<QOVACategoryData>(data, QStringLiteral("hotCategoryList"), tags::kStray),
                [](const QOVACategoryData& c) { return c.categoryId != tags::kHiddenCategoryId; });
        }));
}
