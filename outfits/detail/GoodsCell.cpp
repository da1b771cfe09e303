/*
 * Shows one goods record as a table row whose only content is a goods button in its outfit-detail
 * look. Setting the record lays the button out. A tap walks up from the button to the owning cell,
 * which passes the record to the delegate only when a record is set and a live delegate answers
 * the select operation.
 */
#include "outfits/detail/GoodsCell.h"

#include "core/QOVAGoodsData.h"
#include "platform/device/device_info.h"
#include "ui/QOVAGoodsButton.h"
#include "ui/QOVASelectGoodsDelegate.h"

GoodsCell::GoodsCell(const QString& reuseIdentifier)
    : TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto button = std::make_shared<QOVAGoodsButton>(ui::Rect{{15, 10}, {device::info().screenWidth - 30, 65}});
    button->setIsSuitDetail(true);
    button->addAction(ui::ControlEvent::TouchUpInside, [](ui::Control& c) {
        // The action captures nothing, so it finds its cell by climbing the superview chain until
        // a GoodsCell turns up.
        for (auto v = c.superview(); v; v = v->superview())
            if (auto cell = std::dynamic_pointer_cast<GoodsCell>(v))
                return cell->buyButtonPressed();
    });
    contentView()->addSubview(button);
    goodsButton = button;
}

GoodsCell::~GoodsCell()
{
    delegate.reset();
}

void GoodsCell::setGoodsData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    goodsData_ = goods;
    if (auto button = goodsButton.lock())
        button->setButtonLayout(goods);
}

void GoodsCell::buyButtonPressed()
{
    auto d = delegate.lock();
    if (goodsData_ && d && d->implements(QOVASelectGoodsDelegate::Op::SelectGoods))
        d->selectGoodsWithGoodsData(goodsData_);
}
