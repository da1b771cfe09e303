// The rows of the goods detail tabs that show goods content: pictures and
// texts, the size table, the own-shop reviews and the outfits.

#include "goods/detail/GoodsDetailView.h"

std::shared_ptr<ui::TableViewCell> GoodsDetailView::rowCellForTab(ui::TableView&, ui::IndexPath)
{
    return std::make_shared<ui::TableViewCell>();
}

double GoodsDetailView::rowHeightForTab(ui::TableView&, ui::IndexPath)
{
    return 0;
}
