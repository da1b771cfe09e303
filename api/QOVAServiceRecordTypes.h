#pragma once

// The records that the outfit, goods, order and start-up operations of
// QOVADotNetAPIManager hand to their completion callbacks, declared ahead so
// that the manager's header stays light. Callers include the record headers
// of core/ they read.

#include "platform/base/object.h"
#include "platform/net/http.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class ExtraImageData;
class GoodsProperty;
class GoodsStatisticsInfo;
class HalfPriceData;
class OrderAgentPayTeletextData;
class OrderGoodsData;
class OrderGroupData;
class QOVAAddressData;
class QOVABrandGrouponData;
class QOVACategoryTagData;
class QOVACheapGoodsData;
class QOVACollectCategoryData;
class QOVACommentData;
class QOVADailyGoodsData;
class QOVAExpressData;
class QOVAFansData;
class QOVAGoodsData;
class QOVAGoodsInfoData;
class QOVAGoodsOwnerInfo;
class QOVALocationData;
class QOVANotifyData;
class QOVAOrderData;
class QOVASuitData;
class RecommendCategoryData;

// The error of a completion callback: absent on success.
using DotNetError = std::optional<net::Error>;

using QOVASuitList = QList<std::shared_ptr<QOVASuitData>>;
using QOVAGoodsInfoList = QList<std::shared_ptr<QOVAGoodsInfoData>>;
using QOVAExpressList = QList<std::shared_ptr<QOVAExpressData>>;
using ExtraImageList = QList<std::shared_ptr<ExtraImageData>>;
