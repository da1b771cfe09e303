#pragma once

#include "platform/views/geometry.h"
#include "platform/views/table_view_cell.h"

#include <QString>

#include <memory>

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui
class QOVAFollowButton;
class QOVAImageView;
class QOVARoundAvatarView;
class QOVATalentData;

// The card of a style talent: the first hot outfit big, two newest outfits
// small (skipping the hot one), name, counts and the follow button. The card
// is as wide as the screen less 6 points each side; its pictures grow with
// it from their size on a 320-point screen, keeping their shape, so a wider
// screen makes the card taller.
class StyleTalentCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("StyleTalentCell");

    // The row's height on the current screen.
    static double rowHeight();

    // The two small pictures for a hot picture and the newest ones.
    struct SmallPictures {
        QString left, right;
    };
    static SmallPictures smallPictures(const QString& hot, const QStringList& newest);

    StyleTalentCell();
    // Null keeps what is shown.
    void setTalentData(const std::shared_ptr<QOVATalentData>& talent);

    std::shared_ptr<QOVATalentData> talentData;
    std::shared_ptr<ui::Label> nameLabel, countLabel;
    std::shared_ptr<QOVAFollowButton> followButton;
    std::shared_ptr<QOVAImageView> bigCoverImageView, leftCoverImageView, rightCoverImageView;

private:
    int generation_ = 0;
};

// The card of the popular people, shopkeepers and interest categories:
// avatar, name, counts, for type 6 a pink description, and the three newest
// outfits loaded one after another. The card is as wide as the screen less
// 6 points each side; its three pictures share that width and keep the
// shape they have on a 320-point screen (96 × 112), so a wider screen
// makes the card taller.
class RankingTalentCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("RankingTalentCell");

    // The size of each of the three pictures, and the row's height, on the
    // current screen.
    static ui::Size pictureSize();
    static double rowHeight();

    explicit RankingTalentCell(int type);
    void layoutWithTalentData(const std::shared_ptr<QOVATalentData>& talent, int type);
    void layoutWithTalentData(const std::shared_ptr<QOVATalentData>& talent);

    int type = 0;
    std::shared_ptr<QOVATalentData> talentData;
    std::shared_ptr<ui::View> containView;
    std::shared_ptr<QOVARoundAvatarView> avatarView;
    std::shared_ptr<ui::Label> userNicknameLabel, statisticLabel, talentDescriptionLabel;
    std::shared_ptr<QOVAFollowButton> followButton;
    std::shared_ptr<QOVAImageView> leftImageView, middleImageView, rightImageView;

private:
    void loadPicture(int position, const QStringList& newest, int generation);
    int generation_ = 0;
};
