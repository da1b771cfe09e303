/*
 * Hands back a reused or new default-style cell under the "PriceCheapCell" identifier, leaving the
 * owner and both goods unused, and gives a row height that follows the screen width.
 */
#include "goods/shopping/HalfPriceRows.h"

#include "goods/shopping/ShoppingViewController.h"

#include "platform/device/device_info.h"
#include "platform/views/table_view.h"
#include "platform/views/table_view_cell.h"

std::shared_ptr<ui::TableViewCell> halfPriceRow(ui::TableView& table, const std::shared_ptr<ShoppingViewController>&,
                                                const std::shared_ptr<QOVAGoodsData>&, const std::shared_ptr<QOVAGoodsData>&)
{
    const QString identifier = QStringLiteral("PriceCheapCell");
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    return cell;
}

double halfPriceRowHeight()
{
    // A 375-wide screen gives (375 - 30) / 2 + 65 = 237.5.
    return (device::info().screenWidth - 30) / 2 + 65;
}
