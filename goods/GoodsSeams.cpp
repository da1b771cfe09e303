/*
 * Keeps one process-wide set of goods seams, which tests can empty.
 */
#include "goods/GoodsSeams.h"

namespace goods {

GoodsSeams& seams()
{
    static GoodsSeams all;
    return all;
}

void resetSeams()
{
    seams() = GoodsSeams{};
}

} // namespace goods
