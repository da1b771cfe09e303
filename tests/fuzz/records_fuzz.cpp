// Records built from replies: every record type from one parsed JSON object,
// and its written form read back.

#include "core/KeyedList.h"
#include "core/QOVABannerData.h"
#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAOrderData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "core/QOVATagData.h"
#include "core/QOVATalentData.h"
#include "core/QOVAUserData.h"
#include "core/StartupContentData.h"
#include "platform/base/json.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Builds one record of type R from the map. When R can write itself out, the written map goes to
// R's constructor again, so the round trip also runs on fuzzed data.
template <class R>
void build(const QVariantMap& dict)
{
    const auto record = std::make_shared<R>(dict);
    // The requires expression is checked at compile time. Types without outputAsDictionary still
    // compile and only skip the round trip.
    if constexpr (requires { record->outputAsDictionary(); }) {
        const QVariantMap written = record->outputAsDictionary();
        R again(written);
        (void)again;
    }
}

// A fold over the comma operator calls build for each listed type, left to right, all on the same
// map.
template <class... R>
void buildAll(const QVariantMap& dict)
{
    (build<R>(dict), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::setUp();
    // When the bytes are not a JSON object, toMap yields an empty map, and every record is still
    // built from that.
    const QVariant value = base::parseJson(QByteArrayView(data, qsizetype(size)));
    // Kept mutable because the "data" member, when it is a map, replaces the outer object.
    QVariantMap dict = value.toMap();
    // A reply's records usually sit under "data", as a record or a keyed list.
    if (dict.value(QStringLiteral("data")).typeId() == QMetaType::QVariantMap)
        dict = dict.value(QStringLiteral("data")).toMap();
    // Every type gets the same map, so each constructor has to cope with any keys, missing ones,
    // and values of the wrong type.
    buildAll<QOVABannerData, QOVAChatData, OrderLinkData, SuitLinkData, QOVABroadcastData, VoteOptionData,
             BroadcastVoteData, BroadcastData, QOVABroadcastCategoryData, QOVAFeedBackData, QOVACommentData,
             TaobaoGoodsCommentData, CommentReplyData, QOVACouponsData, ShakeShakeData, NightmarketData,
             NightmarketGroupDataSource, QOVAExpressData, QOVAMediaData, BenefitGoodsData, QOVAMediaBenefitData,
             QOVAGoodsCommentData, QOVABrandGrouponData, QOVAShopkeeperRankData, QOVAGoodsData,
             PackageDiscountData, TimeLimitDiscountData, ExtraImageData, GoodsStatisticsInfo,
             TaobaoGoodsOwnerInfo, QOVAGoodsOwnerInfo, GoodsProperty, GoodsSKUData, QOVAGoodsInfoData,
             HalfPriceData, RecommendCategoryData, ShopCouponData, QOVADailyGoodsData, QOVACheapGoodsData,
             QOVAActivityData, QOVAOrderData, OrderGroupData, OrderGoodsData, OrderShippingStatusData,
             OrderDiscountData, OrderShippingProviderInfo, OrderCouponListData, PaymentInfo, QOVAAddressData,
             OrderAgentPayTeletextData, QOVASuitData, SuitAddGoodsData, QOVAImageData, QOVATStageData,
             TStageMediaData, MediaActivityGroupData, MediaActivityData, QOVATagData, QOVATagTypeData,
             QOVASuitTag, CombinationTag, QOVASuitTagCombination, QOVABodyFitTag, QOVACategoryData,
             QOVABrandGroupData, QOVACategoryTagData, QOVATalentData, QOVAUserData, QOVAOwnerInfoData,
             QOVAFansData, QOVANotifyData, LinkAppData, QOVACollectCategoryData, PlatformServiceInfo,
             IconListDataInfo, StartupImageInfo>(dict);
    // The same object read as a keyed list of records and written back.
    const auto suits = readKeyedList<QOVASuitData>(std::optional<QVariantMap>(dict));
    // The written list is read straight back, so a list read from fuzzed data must also survive
    // being written and read again.
    readKeyedList<QOVASuitData>(writeKeyedList(suits));
    const auto goods = readKeyedList<QOVAGoodsData>(std::optional<QVariantMap>(dict));
    readKeyedList<QOVAGoodsData>(writeKeyedList(goods));
    // Returning 0 tells libFuzzer the input was handled; faults surface only as crashes or
    // sanitizer reports.
    return 0;
}
