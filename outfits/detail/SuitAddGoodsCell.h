#pragma once

#include "platform/views/table_view_cell.h"

#include <functional>
#include <memory>

class QOVAImageView;
class SuitAddGoodsData;
namespace ui {
class Button;
class Label;
}

// One bought goods on the goods picker: the tick button, the thumbnail and
// the name. A tap on the tick goes to `ticked`; the row changes nothing by
// itself (the screen decides whether a tick is allowed).
class SuitAddGoodsCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("SuitAddGoodsCell");
    static constexpr double kHeight = 80;

    SuitAddGoodsCell();
    ~SuitAddGoodsCell() override;

    static double heightForGoodsData(const SuitAddGoodsData&) { return kHeight; }
    void layoutWithGoodsData(const std::shared_ptr<SuitAddGoodsData>& goods);
    std::shared_ptr<SuitAddGoodsData> suitAddGoodsData() const { return goods_.lock(); }

    std::function<void(SuitAddGoodsCell& cell)> ticked;

    std::weak_ptr<ui::Button> addBtn;
    std::weak_ptr<QOVAImageView> goodsImageView;
    std::weak_ptr<ui::Label> nameLabel;

private:
    std::weak_ptr<SuitAddGoodsData> goods_;
};
