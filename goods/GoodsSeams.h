#pragma once

// Screens of the goods folder that the shopping screens open but another
// part of the folder builds: each is a maker slot of the screen directory's
// kind, filled by the part that builds the screen (in installGoods()); an
// unfilled one opens nothing.

#include "ui/ScreenDirectory.h"

#include <QList>
#include <QString>

#include <memory>

namespace goods {

// How the goods detail pager is opened from a goods list (the directory's
// goods.goodsDetailInList opens it).
using GoodsDetailOptions = screens::GoodsDetailOptions;

struct GoodsSeams {
    // The goods search result screen for a keyword (a waterfall of the
    // service's goods search); the caller pushes it.
    screens::Slot<screens::Screen(const QString& searchKeyString)> searchGoods{"goods.searchGoods"};
};

// The process's seams (main thread).
GoodsSeams& seams();
// Empties every seam (tests).
void resetSeams();

} // namespace goods
