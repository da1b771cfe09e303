#include "goods/GoodsInstall.h"

#include "ui/ScreenDirectory.h"

void installGoods()
{
}
