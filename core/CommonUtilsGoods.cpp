#include "core/CommonUtils.h"

int CommonUtils::getSortByCategoryId(int categoryId)
{
    // Skirts (3) before trousers (2); categories without a rank come last.
    switch (categoryId) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    case 4: return 4;
    case 5: return 5;
    case 6: return 6;
    default: return 7;
    }
}
