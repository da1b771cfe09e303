#include "outfits/feeds/OutfitCellParts.h"

#include "ui/QOVARoundAvatarView.h"

#include "core/QOVASuitData.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

namespace outfitcell {

double pictureHeight(const QOVASuitData& suit, double columnWidth)
{
    return columnWidth * (double(suit.picHeight()) / double(suit.picWidth()));
}

std::shared_ptr<ui::Label> stripLabel(const ui::Rect& frame, double size, const ui::Color& color)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Left);
    return label;
}

void showOwner(QOVARoundAvatarView& avatar, ui::Label& name, const QOVASuitData& suit)
{
    avatar.userType = suit.userType;
    avatar.uid = suit.userId;
    avatar.setThumnailImageWithUrl(suit.avatar);
    name.setText(suit.username);
}

void showLikeCount(ui::ImageView& icon, ui::Label& count, const QOVASuitData& suit, const LikeLook& look)
{
    const bool liked = suit.isCollected;
    icon.setImage(ui::Image::named(liked ? look.likedIcon : look.unlikedIcon));
    count.setTextColor(liked ? look.likedColor : look.unlikedColor);
    count.setText(QString::number(suit.collectCount));
}

} // namespace outfitcell
