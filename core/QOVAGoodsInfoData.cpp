/*
 * Builds the goods detail on top of the card reader. The card fields are read first, then tags,
 * the main picture, a seller block chosen by goodsType, the variants and the sale start. Both
 * constructors create the two review sources, so those pointers are set after construction. This
 * file leaves suitsArray, teletextArray, propertyArray, sizeInfoArray and goodsStatisticsInfo
 * unset. The sale start is stored as an absolute time, and remainSeconds() measures it against the
 * clock on each call.
 */
#include "core/QOVAGoodsInfoData.h"

#include "core/QOVAStyleDataSource.h"
#include "core/RecordSupport.h"
#include "platform/base/run_loop.h"

#include <cmath>
#include <limits>

QOVAGoodsInfoData::QOVAGoodsInfoData()
    : commentDataSource(std::make_shared<QOVAStyleDataSource>())
    , taobaoCommentDataSource(std::make_shared<QOVAStyleDataSource>())
{
}

QOVAGoodsInfoData::QOVAGoodsInfoData(const QVariantMap& dict)
    : QOVAGoodsData(dict)
    , commentDataSource(std::make_shared<QOVAStyleDataSource>())
    , taobaoCommentDataSource(std::make_shared<QOVAStyleDataSource>())
{
    tagsArray = readKeyedTextList(safeDictionaryForKey(dict, "tags"));
    isExtraDataComplete = false;

    // The main picture opens the detail pictures; its size is read in whole points.
    const QString image = safeStringForKey(dict, "image");
    // extraImageArray is still empty at this point, so the main picture is added whenever "image"
    // is non-empty. Its size goes through the int reader, unlike the card's float size.
    if (extraImageArray.isEmpty() && !image.isEmpty()) {
        auto main = std::make_shared<ExtraImageData>();
        main->imageUrl = image;
        main->setImageWidth(float(safeIntForKey(dict, "width")));
        main->setImageHeight(float(safeIntForKey(dict, "height")));
        extraImageArray.append(main);
    }

    if (const auto owner = safeDictionaryForKey(dict, "ownerInfo")) {
        // goodsType 1 selects the own-shop block. Any other value, 0 included, gets the
        // outside-shop block, so at most one of the two pointers is set.
        if (goodsType == 1)
            qovaGoodsOwnerInfo = std::make_shared<QOVAGoodsOwnerInfo>(*owner);
        else
            taobaoGoodsOwnerInfo = std::make_shared<TaobaoGoodsOwnerInfo>(*owner);
    }
    skuArray = readKeyedList<GoodsSKUData>(dict, "sku");
    skuColorsArray = readKeyedTextList(safeDictionaryForKey(dict, "colors"));
    skuSizesArray = readKeyedTextList(safeDictionaryForKey(dict, "sizes"));

    // "remainSeconds" is relative to when the answer arrives, so it is anchored to the clock here.
    shelvesTime = recordNowSeconds() + safeIntForKey(dict, "remainSeconds");
    preSell = safeBoolForKey(dict, "preSell");
}

int QOVAGoodsInfoData::remainSeconds() const
{
    // The difference is truncated toward zero and then clamped to the int range; NaN fails the
    // first test and returns the minimum. For example, shelvesTime 1000 with now at 1000.7 gives
    // trunc(-0.7), which returns 0.
    const double left = std::trunc(double(shelvesTime) - base::now());
    if (!(left > double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (left > double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(left);
}

bool QOVAGoodsInfoData::isEqual(const base::Object& other) const
{
    const auto* detail = dynamic_cast<const QOVAGoodsInfoData*>(&other);
    // This accepts only details, so comparing it with a plain card of the same goodsId is false
    // from this side.
    return detail && isEqualToGoodsData(*detail);
}
