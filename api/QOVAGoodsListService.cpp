// Goods lists: the shop list, lists by tag, category and seller, the weekly
// hot list, search, the daily goods and bargain groups of the shopping tab
// and its banner.

#include "api/QOVAServiceSupport.h"

#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"

#include <QRandomGenerator>

using servicesupport::listReply;
using servicesupport::pageParams;
using servicesupport::produce;
using servicesupport::readList;
using servicesupport::sendGet;
using servicesupport::StrayEntries;

namespace goodslists {

// An entry of these lists that is not an object is skipped, except in the
// seller's two lists, where every entry gives a record.
constexpr StrayEntries kStray = StrayEntries::Skipped;

// Goods without a picture are not shown.
QOVAGoodsInfoList picturedGoods(const QVariantMap& data, const QString& key)
{
    // Non-object entries are skipped first, then records with an empty picUrl are removed. A page
    // can therefore hold fewer goods than pageSize.
    return servicesupport::kept(readList<QOVAGoodsInfoData>(data, key, goodslists::kStray),
                                [](const QOVAGoodsInfoData& goods) { return !goods.picUrl.isEmpty(); });
}

std::function<QOVAGoodsInfoList(const QVariantMap&)> picturedUnder(const QString& key)
{
    // The key is copied into the reader, so the returned function can outlive the caller's string.
    return [key](const QVariantMap& data) { return picturedGoods(data, key); };
}

std::function<QOVAGoodsInfoList(const QVariantMap&)> objectsUnder(const QString& key)
{
    // Unlike picturedUnder, goods without a picture are kept.
    return [key](const QVariantMap& data) { return readList<QOVAGoodsInfoData>(data, key, goodslists::kStray); };
}

// A forward Fisher-Yates pass: every page of the shop list in a new order.
void shuffle(QOVAGoodsInfoList& goods)
{
    const qsizetype n = goods.size();
    // On an empty list the loop does not run, so n - i is at least 1 whenever the modulo is taken.
    for (qsizetype i = 0; i < n; ++i) {
        const quint32 r = QRandomGenerator::global()->generate();
        // At step i an index from i to n-1 is picked and swapped into place. For example, with n =
        // 3, i = 0 and r = 7, 7 % 3 = 1, so items 0 and 1 swap. At the last step n - i is 1 and
        // the item swaps with itself.
        goods.swapItemsAt(i, i + qsizetype(r % quint32(n - i)));
    }
}

} // namespace goodslists

void QOVADotNetAPIManager::getGoodsListWithPage(int page, int pageSize, bool isHotSort,
                                                RecordListBlock<QOVAGoodsInfoData> block)
{
    QVariantMap own = pageParams(page, pageSize);
    own.insert("isHotSort", isHotSort ? 1 : 0);
    sendGet("goods.getList", own, listReply<QOVAGoodsInfoData>(std::move(block), true, [](const QVariantMap& data) {
                // Only this list is shuffled, and only after the filter, so the order never
                // matches the service's order.
                QOVAGoodsInfoList goods = goodslists::picturedGoods(data, "goodsList");
                goodslists::shuffle(goods);
                return goods;
            }));
}

void QOVADotNetAPIManager::getGoodsListByTag(
    const QString& tag, int page, int pageSize, bool isHotSort, const QVariantMap& params,
    std::function<void(const QOVAGoodsInfoList& goods, const QString& description,
                       const std::shared_ptr<ExtraImageData>& image, const DotNetError& error)>
        block)
{
    // The caller's params are copied first, so the page fields and isHotSort, inserted after them,
    // replace same-named keys from params.
    QVariantMap own = params;
    safeSetObject(own, "tag", tag);
    own.insert(pageParams(page, pageSize));
    own.insert("isHotSort", isHotSort ? 1 : 0);
    // Bundles the three values so they can be produced together and passed on as one.
    struct Result {
        QOVAGoodsInfoList goods;
        QString description;
        std::shared_ptr<ExtraImageData> image;
    };
    sendGet("goods.getListByTag", own, [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        if (!block)
            return;
        if (error) {
            block({}, QString(), nullptr, error);
            return;
        }
        produce<Result>(
            true,
            [data] {
                Result r;
                r.goods = goodslists::picturedGoods(data, "goodsList");
                r.description = safeStringForKey(data, "description");
                // The image record is built from the whole reply, not from a sub-object, and only
                // when the reply's image field is non-empty; otherwise image stays null.
                if (!safeStringForKey(data, "image").isEmpty())
                    r.image = std::make_shared<ExtraImageData>(data);
                return r;
            },
            [block](Result r) { block(r.goods, r.description, r.image, std::nullopt); });
    });
}

void QOVADotNetAPIManager::getGoodsListWithKeyWords(const QString& keywords, int page, int pageSize,
                                                    RecordListBlock<QOVAGoodsInfoData> block)
{
    QVariantMap own = pageParams(page, pageSize);
    safeSetObject(own, "keyword", keywords);
    sendGet("goods.search", own,
            listReply<QOVAGoodsInfoData>(std::move(block), true, goodslists::picturedUnder("goodsList")));
}

void QOVADotNetAPIManager::getUserGoodsListWithUserID(
    qint64 userId, int page, int pageSize,
    std::function<void(const QOVAGoodsInfoList& goods, const QOVAGoodsInfoList& recommendGoods,
                       const DotNetError& error)>
        block)
{
    QVariantMap own = pageParams(page, pageSize);
    own.insert("viewUserId", userId);
    using Lists = std::pair<QOVAGoodsInfoList, QOVAGoodsInfoList>;
    // Both lists keep non-object entries as empty records and keep goods without a picture.
    sendGet("goods.getListByUserId", own,
            [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                if (!block)
                    return;
                if (error) {
                    block({}, {}, error);
                    return;
                }
                produce<Lists>(
                    true,
                    [data] {
                        return Lists(
                            readList<QOVAGoodsInfoData>(data, "goodsList", StrayEntries::AsEmptyRecords),
                            readList<QOVAGoodsInfoData>(data, "recommendGoodsList", StrayEntries::AsEmptyRecords));
                    },
                    [block](Lists lists) { block(lists.first, lists.second, std::nullopt); });
            });
}

void QOVADotNetAPIManager::getGoodsListWithUserId(qint64 userId, int pageSize, int page,
                                                  RecordListBlock<QOVAGoodsInfoData> block)
{
    // pageSize comes before page in this method's parameters; only goodsList is read from the same
    // endpoint.
    QVariantMap own = pageParams(page, pageSize);
    own.insert("viewUserId", userId);
    sendGet("goods.getListByUserId", own,
            listReply<QOVAGoodsInfoData>(std::move(block), true, goodslists::objectsUnder("goodsList")));
}

void QOVADotNetAPIManager::getWeeklyHotGoodsWithPage(int page, int pageSize, RecordListBlock<QOVAGoodsInfoData> block)
{
    sendGet("goods.getWeeklyHot", pageParams(page, pageSize),
            listReply<QOVAGoodsInfoData>(std::move(block), true, goodslists::objectsUnder("goodsList")));
}

void QOVADotNetAPIManager::getWeeklyHotGoodsWithCategoryId(
    int categoryId, int page, int pageSize,
    std::function<void(const QOVAGoodsInfoList& goods, const QString& title, const DotNetError& error)> block)
{
    QVariantMap own = pageParams(page, pageSize);
    own.insert("categoryId", categoryId);
    using Result = std::pair<QOVAGoodsInfoList, QString>;
    sendGet("goods.getListByCategory", own,
            [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                if (!block)
                    return;
                if (error) {
                    // On error the title is an empty string and the list is empty.
                    block({}, QStringLiteral(""), error);
                    return;
                }
                produce<Result>(
                    true,
                    [data] {
                        return Result(readList<QOVAGoodsInfoData>(data, "goodsList", goodslists::kStray),
                                      safeStringForKey(data, "title"));
                    },
                    [block](Result r) { block(r.first, r.second, std::nullopt); });
            });
}

void QOVADotNetAPIManager::getDailyGoodsListWithPage(int page, RecordBlock<QOVADailyGoodsData> block)
{
    QVariantMap own;
    own.insert("page", page);
    // Only the page number is sent, with no page size, and the whole reply becomes one daily
    // record; it is null on error.
    sendGet("goods.getDailyGoods", own, [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        if (block)
            block(error ? nullptr : std::make_shared<QOVADailyGoodsData>(data), error);
    });
}

void QOVADotNetAPIManager::getDailyGoodsListWithBlock(RecordListBlock<QOVAGoodsInfoData> block)
{
    // Same endpoint as getDailyGoodsListWithPage but with no page, reading only the pictured goods
    // of goodsList.
    sendGet("goods.getDailyGoods", {},
            listReply<QOVAGoodsInfoData>(std::move(block), true, goodslists::picturedUnder("goodsList")));
}

void QOVADotNetAPIManager::getGoodsWithPage(
    int page, int pageSize,
    std::function<void(const std::shared_ptr<QOVABrandGrouponData>& brandGroupon,
                       const std::shared_ptr<QOVACheapGoodsData>& cheapGoods, const DotNetError& error)>
        block)
{
    sendGet("goods.getHalfPriceList", pageParams(page, pageSize),
            [page, block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                if (!block)
                    return;
                if (error) {
                    block(nullptr, nullptr, error);
                    return;
                }
                std::shared_ptr<QOVABrandGrouponData> groupon;
                // The brand groupon is read only on page 1; later pages pass null even if the
                // reply carries one.
                if (page == 1)
                    if (const auto dict = safeDictionaryForKey(data, "brandGroupon"))
                        groupon = std::make_shared<QOVABrandGrouponData>(*dict);
                std::shared_ptr<QOVACheapGoodsData> cheap;
                // The cheap goods group is the entry keyed "0" inside list. A missing list or key
                // leaves cheap null.
                if (const auto group =
                        safeDictionaryForKey(safeDictionaryForKey(data, "list").value_or(QVariantMap()), "0"))
                    cheap = std::make_shared<QOVACheapGoodsData>(*group);
                block(groupon, cheap, std::nullopt);
            });
}

void QOVADotNetAPIManager::getHalfPriceGoodsListWithBlock(RecordListBlock<HalfPriceData> block)
{
    sendGet("goods.getHalfPriceList", {}, listReply<HalfPriceData>(std::move(block), true, [](const QVariantMap& data) {
                return readList<HalfPriceData>(data, "list", goodslists::kStray);
            }));
}

void QOVADotNetAPIManager::getAdvertisementInShoppingWithBlock(RecordListBlock<QOVAExpressData> block)
{
    sendGet("goods.getAdvertisement", {},
            listReply<QOVAExpressData>(std::move(block), false, [](const QVariantMap& data) {
                QOVAExpressList ads;
                const QVariantMap list = safeDictionaryForKey(data, "advertisement").value_or(QVariantMap());
                // Ads follow the key order of the advertisement map. Each key, read as an int,
                // becomes the ad's mediaId. A value that is not an object builds the ad from an
                // empty map.
                for (auto it = list.cbegin(); it != list.cend(); ++it) {
                    auto ad =
                        std::make_shared<QOVAExpressData>(safeDictionaryForKey(list, it.key()).value_or(QVariantMap()));
                    ad->mediaId = intFromValue(it.key());
                    ads.append(ad);
                }
                return ads;
            }));
}
