// The free-order winner notice of the shake pop-up.

#include "promotions/shake/ShakeBigPriceNoticeView.h"

#include "ui/QOVAViewController.h"
#include "ui/ScreenDirectory.h"

#include "core/CommonUtils.h"
#include "core/ZNExtended.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/label.h"
#include "platform/views/view_controller.h"

// Builds and fills the free-order notice card. The constructor stacks three prize lines, a green
// title, a 44-point round avatar, the winner's name and an OK button from top to bottom, each
// placed from the bottom of the one before. getDefaultOne makes the card its own avatar's
// delegate, which the constructor cannot do, since no shared_ptr to the card exists inside it.
// layoutViewWithDict then puts in the winner. The OK button hides the card with animation; a tap
// on the avatar hides it at once and then pushes the winner's page.
std::shared_ptr<ShakeBigPriceNoticeView> ShakeBigPriceNoticeView::getDefaultOne()
{
    auto card = std::make_shared<ShakeBigPriceNoticeView>();
    card->headerImageView->delegate = std::static_pointer_cast<QOVARoundAvatarViewDelegate>(card);
    return card;
}

ShakeBigPriceNoticeView::ShakeBigPriceNoticeView()
{
    // W is read once, before any child is added, and the avatar is centred horizontally on W *
    // 0.5.
    const double W = width();
    // Each prize line starts 3 below the bottom of the line before it, so the block needs no fixed
    // offsets; the sentence is split by hand across the three lines.
    auto first = shakecard::addLine(*this, 30, QStringLiteral("每天会有一个免单大奖, 免单限200元以内使"));
    auto second = shakecard::addLine(*this, first->bottom() + 3, QStringLiteral("用, 获奖时直接以200元代金券形式发送。坚"));
    auto third = shakecard::addLine(*this, second->bottom() + 3, QStringLiteral("持每天摇一摇, 大奖在等着你哦~"));
    titleLabel = shakecard::addLine(*this, third->bottom() + 25, QStringLiteral("今日免单大奖"), 15, 15);
    titleLabel->setTextColor(shakecard::green());

    headerImageView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{0, 0}, {44, 44}});
    // The centre sits 12 below the title plus half the 44-point height, which puts the avatar's
    // top 12 below the title: a title bottom of 100 gives a centre y of 134 and a top of 112.
    headerImageView->setCenter(ui::Point{W * 0.5, titleLabel->bottom() + 12 + 22});
    headerImageView->setBackgroundColor(ui::Color::rgb255(145, 74, 126));
    headerImageView->setClipsToBounds(true);
    // A radius of 22, half the 44-point side, together with clipping makes the avatar a circle.
    headerImageView->layer().setCornerRadius(22);
    headerImageView->setImage(ui::Image::named(QStringLiteral("shakeDefaultHeader@2x.png")));
    addSubview(headerImageView);

    nameLabel = shakecard::addLine(*this, headerImageView->bottom() + 5, QStringLiteral("即将揭晓"), 14, 15);
    nameLabel->setTextColor(shakecard::green());

    okButton = shakecard::addButton(*this, nameLabel->bottom() + 30, QStringLiteral("我知道了"), true);
    okButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { tapOkButton(); });
}

void ShakeBigPriceNoticeView::layoutViewWithDict(const QVariantMap& dict)
{
    const QString avatar = safeStringForKey(dict, QStringLiteral("userAvatar"));
    const QString name = safeStringForKey(dict, QStringLiteral("userName"));
    const int userType = safeIntForKey(dict, QStringLiteral("userType"));
    const qint64 userId = safeLongLongForKey(dict, QStringLiteral("userId"));
    // The default picture shows only when there is neither an avatar URL nor a positive user id; a
    // positive id with an empty URL still goes through the URL loader.
    if (avatar.isEmpty() && userId <= 0)
        headerImageView->setImage(ui::Image::named(QStringLiteral("shakeDefaultHeader@2x.png")));
    else
        headerImageView->setThumnailImageWithUrl(avatar);
    // An empty name keeps the text already there, which on a fresh card is "即将揭晓".
    if (!name.isEmpty())
        nameLabel->setText(name);
    // The type and id are stored on the avatar itself, so the tap handler can read them back from
    // the view it is given.
    headerImageView->userType = userType;
    headerImageView->uid = userId;
}

void ShakeBigPriceNoticeView::tapOkButton()
{
    hide([] {});
}

void ShakeBigPriceNoticeView::didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar)
{
    // The values are copied out before hiding, so the completion needs neither the card nor the
    // avatar; a page is pushed only when userPageFor returns one.
    const qint64 uid = avatar.uid;
    const int userType = avatar.userType;
    hideNoAnimation([uid, userType] {
        if (auto page = userPageFor(uid, userType))
            screens::directory().appShell.pushViewController(page);
    });
}
