#pragma once

// The notice of the day's free order: what the prize is and today's winner,
// a round avatar and a name, or a default picture and "即将揭晓" while nobody
// has won. A tap on the avatar fades the pop-up and opens the winner's page.

#include "promotions/shake/ShakePopView.h"

#include "ui/QOVARoundAvatarView.h"

class ShakeBigPriceNoticeView : public ShakeCard, public QOVARoundAvatarViewDelegate {
public:
    static std::shared_ptr<ShakeBigPriceNoticeView> getDefaultOne();
    ShakeBigPriceNoticeView();

    // The winner: "userAvatar", "userName", "userType", "userId".
    void layoutViewWithDict(const QVariantMap& dict);
    void tapOkButton();

    bool implements(QOVARoundAvatarViewDelegate::Op) const override { return true; }
    void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar) override;

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<QOVARoundAvatarView> headerImageView;
    std::shared_ptr<ui::Button> okButton;
};
