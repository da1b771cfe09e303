#pragma once

// Screens of the goods folder that the shopping screens open but another
// part of the folder builds: each is a maker slot of the screen directory's
// kind, filled by the part that builds the screen (in installGoods()); an
// unfilled one opens nothing.

#include "ui/ScreenDirectory.h"

#include <QList>
#include <QString>

#include <memory>

class QOVACollectGoodsDelegate;
class QOVAGoodsData;
class QOVAScrollPositionDelegate;

namespace goods {

// How the goods detail pager is opened from a goods list.
struct GoodsDetailOptions {
    qint64 goodsId = 0;                           // the goods shown first
    std::shared_ptr<QOVAGoodsData> goodsInfoData; // its record, when held
    // The list to swipe through (empty: the one goods only).
    QList<std::shared_ptr<QOVAGoodsData>> goodsInfoDataArray;
    int pageId = 0;
    std::weak_ptr<QOVACollectGoodsDelegate> delegate;       // told of likes
    std::weak_ptr<QOVAScrollPositionDelegate> slideDelegate; // told of the page shown
};

struct GoodsSeams {
    // The goods detail pager; the caller pushes it.
    screens::Slot<screens::Screen(const GoodsDetailOptions& options)> goodsDetail{"goods.goodsDetailPager"};
    // The goods search result screen for a keyword (a waterfall of the
    // service's goods search); the caller pushes it.
    screens::Slot<screens::Screen(const QString& searchKeyString)> searchGoods{"goods.searchGoods"};
};

// The process's seams (main thread).
GoodsSeams& seams();
// Empties every seam (tests).
void resetSeams();

} // namespace goods
