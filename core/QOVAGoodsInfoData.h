#pragma once

#include "core/QOVAGoodsData.h"

#include <QList>
#include <QStringList>

#include <memory>

class QOVAStyleDataSource;
class QOVASuitData;
class ShopCouponData;

// The goods detail: the card plus tags, variants, the seller block, the sale
// start and the lists the goods detail screen shows. It is written as the
// card: a detail read back from a cache keeps the card fields and its main
// picture only.
class QOVAGoodsInfoData : public QOVAGoodsData {
public:
    QOVAGoodsInfoData();
    explicit QOVAGoodsInfoData(const QVariantMap& dict);

    // Equal to details (not plain cards) with the same goodsId.
    bool isEqual(const base::Object& other) const override;

    // Seconds from now until the goods goes on sale, negative once passed
    // (from the clock on every call).
    int remainSeconds() const;

    bool isDetailRequested = false;  // "goods.getInfo" answered for this record
    bool isExtraDataComplete = false; // the detail extras were merged
    QStringList tagsArray;
    QList<std::shared_ptr<QOVASuitData>> suitsArray;          // outfits that use the goods
    QList<std::shared_ptr<ExtraImageData>> extraImageArray;  // detail pictures, the main one first
    QList<std::shared_ptr<ExtraImageData>> teletextArray;    // picture-and-text rows
    QList<std::shared_ptr<GoodsProperty>> propertyArray;     // property table
    QList<std::shared_ptr<ExtraImageData>> sizeInfoArray;    // size table
    std::shared_ptr<QOVAStyleDataSource> commentDataSource;       // own-shop reviews, page by page
    std::shared_ptr<QOVAStyleDataSource> taobaoCommentDataSource; // outside-shop reviews
    std::shared_ptr<TaobaoGoodsOwnerInfo> taobaoGoodsOwnerInfo;  // outside-shop goods only
    std::shared_ptr<QOVAGoodsOwnerInfo> qovaGoodsOwnerInfo;      // own-shop goods only
    std::shared_ptr<GoodsStatisticsInfo> goodsStatisticsInfo;
    qint64 shelvesTime = 0; // when the goods goes on sale, seconds since 1970
    QList<std::shared_ptr<GoodsSKUData>> skuArray;
    QStringList skuColorsArray;
    QStringList skuSizesArray;
    bool preSell = false;
    std::shared_ptr<ShopCouponData> shopCouponData; // set by the goods detail screen
};
