#pragma once

#include "platform/views/color.h"
#include "platform/views/geometry.h"

#include <QString>

#include <memory>

class QOVAImageView;
class QOVARoundAvatarView;
class QOVASuitData;

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}

// The pieces the outfit cells (the shared waterfall cell and the show cell)
// lay out alike: the picture's height, the small labels of the count and
// owner strips, the owner's avatar and name, and the like count's look.
namespace outfitcell {

// The elements of an outfit tile, which every outfit cell builds and draws:
// the picture, the goods and like strip, and the owner row.
struct Elements {
    std::shared_ptr<QOVAImageView> impressImageView;
    std::shared_ptr<ui::ImageView> goodsIcon;
    std::shared_ptr<ui::ImageView> collectionIcon;
    std::shared_ptr<ui::Label> goodsLabel;
    std::shared_ptr<ui::Label> collectionLabel;
    std::shared_ptr<ui::View> SeparateLine;
    std::shared_ptr<ui::Button> collectButton;
    std::shared_ptr<ui::Button> goodsButton;
    std::shared_ptr<ui::View> userAvaterContainView;
    std::shared_ptr<QOVARoundAvatarView> avatarView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::ImageView> platformServiceIcon;
};

// The picture's height at the column width, in the outfit's own proportions.
double pictureHeight(const QOVASuitData& suit, double columnWidth);

// A label of a cell strip: the system font of `size`, left aligned, on
// a clear background.
std::shared_ptr<ui::Label> stripLabel(const ui::Rect& frame, double size, const ui::Color& color);

// Puts the outfit's owner into the avatar (tap target and picture) and the name label.
void showOwner(QOVARoundAvatarView& avatar, ui::Label& name, const QOVASuitData& suit);

// Shows the badge of the outfit's platform service on the picture, at the
// badge's proportions, once the badge list has it; nothing otherwise.
void showBadge(ui::ImageView& icon, const QOVASuitData& suit);

// How a cell draws the like count: its two icons and the count's colours.
struct LikeLook {
    QString likedIcon;
    QString unlikedIcon;
    ui::Color likedColor;
    ui::Color unlikedColor;
};

// Draws the outfit's like state: the icon, the count and its colour.
void showLikeCount(ui::ImageView& icon, ui::Label& count, const QOVASuitData& suit, const LikeLook& look);

} // namespace outfitcell
