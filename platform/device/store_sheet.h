#pragma once

// The platform's store sheet: another app's page of the store shown inside
// the app, to be presented. A desktop has none (the store's address is
// opened outside instead); tests install a maker that answers a screen.

#include <QtGlobal>

#include <functional>
#include <memory>

namespace ui {
class ViewController;
}

namespace device {

using StoreProductSheetMaker = std::function<std::shared_ptr<ui::ViewController>(qint64 appId)>;

// Installs the sheet (tests); an empty maker removes it.
void setStoreProductSheetMaker(StoreProductSheetMaker maker);
bool isStoreProductSheetAvailable();
// The sheet loading the app's page; null where the platform has no sheet.
std::shared_ptr<ui::ViewController> makeStoreProductSheet(qint64 appId);

} // namespace device
