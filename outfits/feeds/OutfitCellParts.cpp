/*
 * Free helpers the outfit cells share to size and fill the parts of a tile from an outfit's data.
 * Each one writes only to the views it is given.
 */
#include "outfits/feeds/OutfitCellParts.h"

#include "ui/QOVARoundAvatarView.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVASuitData.h"
#include "core/StartupContentData.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

namespace outfitcell {

double pictureHeight(const QOVASuitData& suit, double columnWidth)
{
    // The column width is scaled by the picture's height-to-width ratio. For example, a 600 by 900
    // picture in a 150 wide column is 225 high.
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

void showBadge(ui::ImageView& icon, const QOVASuitData& suit)
{
    // An outfit with no badge id leaves the icon untouched, including whether it is hidden.
    if (suit.iconId <= 0)
        return;
    auto icons = QOVAGlobalInstance::sharedInstance()->iconListDataInfo;
    if (!icons)
        return;
    const ui::Image badge = icons->getImageWithIconId(suit.iconId);
    // A missing or zero-width badge is skipped, which keeps the ratio below finite.
    if (badge.isNull() || badge.size().width <= 0)
        return;
    const double ratio = badge.size().height / badge.size().width;
    icon.setImage(badge);
    // The height is 20 times the badge's ratio and the width stays unchanged. A 40 by 20 badge
    // gives 10, and any ratio under 0.1 is pinned to 2.
    icon.setHeight(ratio < 0.1 ? 2 : 20 * ratio);
    icon.setHidden(false);
}

void showLikeCount(ui::ImageView& icon, ui::Label& count, const QOVASuitData& suit, const LikeLook& look)
{
    const bool liked = suit.isCollected;
    icon.setImage(ui::Image::named(liked ? look.likedIcon : look.unlikedIcon));
    count.setTextColor(liked ? look.likedColor : look.unlikedColor);
    count.setText(QString::number(suit.collectCount));
}

} // namespace outfitcell
