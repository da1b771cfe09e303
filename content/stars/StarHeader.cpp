// The header shared by the star, brand and runway brand pages, and the
// screens their header bar opens.

#include "content/stars/StarHeader.h"

#include "content/stars/IntroductionViewController.h"

#include "core/CommonUtils.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAViewController.h"
#include "ui/ScreenDirectory.h"

namespace {

const ui::Color kBarLine = ui::Color::rgb255(204, 204, 204);

// Loads the scaled picture for width 640 over the default, and shows the
// default when there is no address or the load fails.
void loadOrDefault(QOVAImageView& view, const QString& url, const QString& fallback)
{
    // With no address, the default picture is set at once. Otherwise the default shows while the
    // picture loads, and the callback puts it back on an error or an empty image.
    const ui::Image placeholder = ui::Image::named(fallback);
    if (url.isEmpty()) {
        view.setImage(placeholder);
        return;
    }
    // The view must be owned by a shared_ptr. The weak pointer keeps a view freed before the load
    // ends from being touched.
    std::weak_ptr<QOVAImageView> weak = std::static_pointer_cast<QOVAImageView>(view.shared_from_this());
    view.setWebImageWithURL(CommonUtils::thumbnailUrlString(url, 640), placeholder, [weak, placeholder](const QOVAImageView::Result& r) {
        if (auto v = weak.lock(); v && (r.error || r.image.isNull()))
            v->setImage(placeholder);
    });
}

// The title is black bold 15 points. A button given an empty action does nothing when tapped.
std::shared_ptr<ui::Button> barButton(const ui::Rect& frame, const QString& title, std::function<void()> action)
{
    auto button = std::make_shared<ui::Button>(frame);
    button->setTitle(title, ui::ControlStates::Normal);
    button->setTitleColor(ui::Color::black(), ui::ControlStates::Normal);
    button->titleLabel()->setFont(ui::Font::boldSystemFont(15));
    button->addAction(ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) {
        if (action)
            action();
    }, button.get());
    return button;
}

// A separator line that lets taps pass through to the views under it.
std::shared_ptr<ui::View> line(const ui::Rect& frame)
{
    auto v = std::make_shared<ui::View>(frame);
    v->setBackgroundColor(kBarLine);
    v->setUserInteractionEnabled(false);
    return v;
}

} // namespace

// The layout uses fixed positions. The 320-point cover sits at the bottom of kHeight, and the
// avatar, name and follow button are centred. The button bar sits at y 209. The runway brand
// layout moves the avatar 3 points and the name 10 points lower.
StarHeader StarHeader::build(const QOVAUserData& record, int userType, Layout layout, const Actions& actions)
{
    const double w = device::info().screenWidth;
    const bool runway = layout == Layout::RunwayBrand;
    StarHeader h;
    h.view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, kHeight}});
    h.view->setBackgroundColor(ui::Color::clear());

    h.coverImageView = std::make_shared<QOVAImageView>(ui::Rect{{0, kHeight - 320}, {w, 320}});
    h.coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    h.coverImageView->setClipsToBounds(true);
    loadOrDefault(*h.coverImageView, record.userBgPicUrl, QStringLiteral("default_cover1.jpg"));
    h.view->addSubview(h.coverImageView);

    const double avatarTop = runway ? 25 : 22;
    // An 85-point square, centred by subtracting about half its width from the screen's centre.
    const ui::Rect avatarFrame{{w / 2 - 43, avatarTop}, {85, 85}};
    // Only a star's page, and never the runway layout, gets the ring image. In it a round 65-point
    // avatar is inset by 10 and 8. Every other page gets a plain 85-point square avatar.
    if (!runway && userType == UserTypeStar) {
        auto ring = std::make_shared<ui::ImageView>(avatarFrame);
        ring->setImage(ui::Image::named(QStringLiteral("starAvatar_bg.png")));
        h.avatarImageView = std::make_shared<QOVAImageView>(ui::Rect{{10, 8}, {65, 65}});
        h.avatarImageView->layer().setCornerRadius(65 / 2.0);
        h.avatarImageView->setClipsToBounds(true);
        ring->addSubview(h.avatarImageView);
        h.view->addSubview(ring);
        h.avatarRing = ring;
    } else {
        h.avatarImageView = std::make_shared<QOVAImageView>(avatarFrame);
        h.view->addSubview(h.avatarImageView);
    }
    h.avatarImageView->setBackgroundColor(ui::Color::white());
    loadOrDefault(*h.avatarImageView, record.userHeadPicUrl, QStringLiteral("Default_headPic.png"));

    const double nameTop = runway ? 115 : 105;
    // The name's shadow: the same text in grey 64 one point lower.
    auto nameShadow = std::make_shared<ui::Label>(ui::Rect{{0, nameTop + 1}, {w, 40}});
    nameShadow->setTextAlignment(ui::TextAlignment::Center);
    nameShadow->setFont(ui::Font::boldSystemFont(24));
    nameShadow->setTextColor(ui::Color::rgb255(64, 64, 64));
    nameShadow->setBackgroundColor(ui::Color::clear());
    nameShadow->setText(record.userNickname);
    nameShadow->setUserInteractionEnabled(false);
    h.view->addSubview(nameShadow);
    h.nameLabel = std::make_shared<ui::Label>(ui::Rect{{0, nameTop}, {w, 40}});
    h.nameLabel->setTextAlignment(ui::TextAlignment::Center);
    h.nameLabel->setFont(ui::Font::boldSystemFont(24));
    h.nameLabel->setTextColor(ui::Color::white());
    h.nameLabel->setBackgroundColor(ui::Color::clear());
    h.nameLabel->setText(record.userNickname);
    h.view->addSubview(h.nameLabel);

    h.followButton = std::make_shared<QOVAFollowButton>();
    // The follow button goes at x w/2-36, 50 points below the name's top.
    h.followButton->layoutWithTargetUserId(record.userId, false, record.isFollowed, false, true, {w / 2 - 36, nameTop + 50});
    h.followButton->delegate = actions.followDelegate;
    h.view->addSubview(h.followButton);

    auto bar = std::make_shared<ui::View>(ui::Rect{{0, 209}, {w, 51}});
    bar->setBackgroundColor(ui::Color::rgb255(252, 252, 252));
    // The middle button reads "详细资料" only on a star's non-runway page. Brands and runway brands
    // read "品牌介绍".
    const QString middle = (runway || userType != UserTypeStar) ? QStringLiteral("品牌介绍") : QStringLiteral("详细资料");
    const QString fans = QStringLiteral("粉丝 %1").arg(record.fansCount);
    const QString discuss = QStringLiteral("讨论 %1").arg(record.discussCount);
    // Three buttons of one width across the whole bar, a line between two
    // (0.5 points on a star's page, 1 on a runway brand's).
    const double third = (w - 2) / 3;
    const double lineWidth = runway ? 1 : 0.5;
    h.fansButton = barButton({{0, 0}, {third, 50}}, fans, actions.fans);
    h.introductionButton = barButton({{third + 1, 0}, {third, 50}}, middle, actions.introduction);
    h.discussButton = barButton({{2 * third + 2, 0}, {third, 50}}, discuss, actions.discuss);
    bar->addSubview(line({{third, 0}, {lineWidth, 51}}));
    bar->addSubview(line({{2 * third, 0}, {lineWidth, 51}}));
    // A hairline along the bottom of the 51-point bar.
    bar->addSubview(line({{0, 50.5}, {w, 0.5}}));
    bar->addSubview(h.fansButton);
    bar->addSubview(h.introductionButton);
    bar->addSubview(h.discussButton);
    h.view->addSubview(bar);
    return h;
}

namespace starpages {

void openFans(QOVAViewController& page, const QOVAUserData& record)
{
    // Asks the directory for the list of kind 1 for this user. It pushes the list, with the bottom
    // bar hidden, only if the directory returns one.
    if (auto list = screens::directory().profile.followedOrFansList(1, record.userId, record.userNickname)) {
        list->hidesBottomBarWhenPushed = true;
        page.pushViewController(list, true);
    }
}

void openIntroduction(QOVAViewController& page, int userType, const std::shared_ptr<QOVAUserData>& record)
{
    // The facts page gets the same shared record and type. It sends no request, so it shows
    // exactly what this page holds.
    auto facts = std::make_shared<IntroductionViewController>();
    facts->setUserType(userType);
    facts->setUserData(record);
    page.pushViewController(facts, true);
}

void openDiscussion(QOVAViewController& page, qint64 userId, const QString& nickname, std::function<void()> onCommented)
{
    screens::CommunityScreens::CommentListOptions options;
    // The comment list is of type 1, for this user id, titled "<nickname> 的讨论". After a comment is
    // made, onCommented runs without the comment's data. An empty callback is skipped.
    options.commentType = 1;
    options.userId = userId;
    options.titleStr = QStringLiteral("%1 的讨论").arg(nickname);
    options.userDoComment = [onCommented = std::move(onCommented)](const std::shared_ptr<QOVACommentData>&) {
        if (onCommented)
            onCommented();
    };
    if (auto board = screens::directory().community.commentListWithOptions(options))
        page.pushViewController(board, true);
}

} // namespace starpages
