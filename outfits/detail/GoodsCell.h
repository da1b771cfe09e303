#pragma once

#include "platform/views/table_view_cell.h"

#include <memory>

class QOVAGoodsButton;
class QOVAGoodsData;
class QOVASelectGoodsDelegate;

// The table row of one goods item of an outfit: a goods button in its
// outfit-detail look; a tap tells the delegate the goods.
class GoodsCell : public ui::TableViewCell {
public:
    explicit GoodsCell(const QString& reuseIdentifier);
    ~GoodsCell() override;

    void setGoodsData(const std::shared_ptr<QOVAGoodsData>& goods);
    const std::shared_ptr<QOVAGoodsData>& goodsData() const { return goodsData_; }
    // The button's action: nothing before a record is set.
    void buyButtonPressed();

    std::weak_ptr<QOVASelectGoodsDelegate> delegate;
    std::weak_ptr<QOVAGoodsButton> goodsButton;

private:
    std::shared_ptr<QOVAGoodsData> goodsData_;
};
