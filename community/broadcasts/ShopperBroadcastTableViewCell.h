#pragma once

// One broadcast post of a list as a white card: the shop owner's avatar,
// name and relation tag, the publish time, the read and comment counts, the
// banner, the category tag and the title.

#include "platform/views/table_view_cell.h"

#include "ui/QOVARoundAvatarView.h"

#include <QString>

#include <memory>

namespace ui {
class ImageView;
class Label;
class View;
}
class DaShesLine;
class QOVABroadcastData;
class QOVAImageView;

namespace broadcasts {

class ShopperBroadcastTableViewCellDelegate {
public:
    virtual ~ShopperBroadcastTableViewCellDelegate() = default;
    virtual void avatarViewTouch(QOVARoundAvatarView& avatar) = 0;
};

class ShopperBroadcastTableViewCell : public ui::TableViewCell, public QOVARoundAvatarViewDelegate {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("ShopperBroadcastTableViewCell");
    static std::shared_ptr<ShopperBroadcastTableViewCell> create();
    ShopperBroadcastTableViewCell();

    void layoutWithData(const std::shared_ptr<QOVABroadcastData>& data);
    // (W − 40) / 2 + 118 for every post.
    static double cellForHeight(const std::shared_ptr<QOVABroadcastData>& data);
    // The relation tag of the first bit set of 1, 2, 4 and its width; empty
    // for none.
    static std::pair<QString, double> relationTag(int socialShowType);

    bool implements(Op) const override { return true; }
    void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar) override;

    std::shared_ptr<ui::View> majorBgView;
    std::shared_ptr<QOVARoundAvatarView> roundAvatarView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> attentionLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> readLabel;
    std::shared_ptr<ui::ImageView> readIcon;
    std::shared_ptr<DaShesLine> daShesLine;
    std::shared_ptr<ui::Label> commentLabel;
    std::shared_ptr<ui::ImageView> commentIcon;
    std::shared_ptr<QOVAImageView> majorImageView;
    std::shared_ptr<ui::ImageView> categoryBgImageView;
    std::shared_ptr<ui::Label> categoryLabel;
    std::shared_ptr<ui::Label> contentTitleLabel;
    std::weak_ptr<ShopperBroadcastTableViewCellDelegate> thisDelegate;
};

} // namespace broadcasts
