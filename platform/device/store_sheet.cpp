/*
 * Keeps one process-wide store-sheet maker. Both the availability check and sheet creation defer
 * to it, answering false and null while it is empty.
 */
#include "platform/device/store_sheet.h"

namespace device {
namespace {

StoreProductSheetMaker& maker()
{
    static StoreProductSheetMaker current;
    return current;
}

} // namespace

void setStoreProductSheetMaker(StoreProductSheetMaker newMaker)
{
    maker() = std::move(newMaker);
}

bool isStoreProductSheetAvailable()
{
    return bool(maker());
}

std::shared_ptr<ui::ViewController> makeStoreProductSheet(qint64 appId)
{
    return maker() ? maker()(appId) : nullptr;
}

} // namespace device
