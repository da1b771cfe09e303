#pragma once

#include <memory>

namespace ui {
class TableView;
class TableViewCell;
}
class QOVAGoodsData;
class ShoppingViewController;

// The rows of the half-price list: two goods a row.
std::shared_ptr<ui::TableViewCell> halfPriceRow(ui::TableView& table, const std::shared_ptr<ShoppingViewController>& owner,
                                                const std::shared_ptr<QOVAGoodsData>& left,
                                                const std::shared_ptr<QOVAGoodsData>& right);
double halfPriceRowHeight();
