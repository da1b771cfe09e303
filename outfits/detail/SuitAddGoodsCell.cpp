// The row of the bought-goods picker.

#include "outfits/detail/SuitAddGoodsCell.h"

#include "core/CommonUtils.h"
#include "core/QOVASuitData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/QOVAImageView.h"

// Lays out an 80-high row: the tick button at the left, a 50-square bordered thumbnail, the name
// beside it and a line image along the bottom.
SuitAddGoodsCell::SuitAddGoodsCell()
    : TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double W = device::info().screenWidth;
    auto button = std::make_shared<ui::Button>(ui::Rect{4, 20, 40, 40});
    button->setImage(CommonUtils::imageFromFile(QStringLiteral("payNormal.png")), ui::ControlStates::Normal);
    button->setImage(CommonUtils::imageFromFile(QStringLiteral("paySelect.png")), ui::ControlStates::Selected);
    // The handler finds its row by walking up from the button's superview to the first
    // SuitAddGoodsCell and passes that row to ticked. The button's selected state is left to
    // layoutWithGoodsData().
    button->addAction(ui::ControlEvent::TouchUpInside, [](ui::Control& c) {
        for (auto v = c.superview(); v; v = v->superview())
            if (auto cell = std::dynamic_pointer_cast<SuitAddGoodsCell>(v)) {
                if (cell->ticked)
                    cell->ticked(*cell);
                return;
            }
    });
    contentView()->addSubview(button);
    addBtn = button;

    auto picture = std::make_shared<QOVAImageView>(ui::Rect{50, 15, 50, 50});
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->layer().setBorderColor(ui::Color::rgb255(153, 153, 153));
    // Half a point on screens of scale 2 or more, one point below that.
    picture->layer().setBorderWidth(device::info().scale >= 2 ? 0.5 : 1);
    contentView()->addSubview(picture);
    goodsImageView = picture;

    auto name = std::make_shared<ui::Label>(ui::Rect{picture->right() + 15, 33, 180, 14});
    name->setTextColor(ui::Color::rgb255(102, 102, 102));
    name->setFont(ui::Font::systemFont(13));
    name->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    name->setBackgroundColor(ui::Color::clear());
    name->setText(QStringLiteral("连衣裙"));
    contentView()->addSubview(name);
    nameLabel = name;

    // At y 79, so it fills the last point of the 80-high row.
    auto line = std::make_shared<ui::ImageView>(ui::Rect{0, 79, W, 1});
    line->setImage(CommonUtils::imageFromFile(QStringLiteral("antsLine.png")));
    contentView()->addSubview(line);
}

SuitAddGoodsCell::~SuitAddGoodsCell() = default;

void SuitAddGoodsCell::layoutWithGoodsData(const std::shared_ptr<SuitAddGoodsData>& goods)
{
    // goods_ is weak, so suitAddGoodsData() returns null once the owner drops the goods. A null
    // goods is stored too, but it leaves the button, picture and name as they were.
    goods_ = goods;
    if (!goods)
        return;
    if (auto button = addBtn.lock())
        button->setSelected(goods->isSelected);
    if (auto picture = goodsImageView.lock())
        picture->setWebImageWithURL(CommonUtils::thumbnailUrlString(goods->goodsImage));
    if (auto name = nameLabel.lock())
        name->setText(goods->goodsName);
}
