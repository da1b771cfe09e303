#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace ui {
class Button;
class Label;
class View;
} // namespace ui
class QOVAFansDataDelegate;
class QOVAFollowButton;
class QOVAImageView;
class QOVAUserData;
class QOVAViewController;

// The header of a star's, a brand's or a runway brand's page, 260 high: the
// cover (320 high, its top 60 above the header), the avatar, the name, the
// follow button and the bar of fans, introduction and discussion buttons.
struct StarHeader {
    static constexpr double kHeight = 260;

    // The star page's layout (a star's round avatar in its ring, a brand's
    // square) or the runway brand page's (square avatar 3 points lower,
    // thicker lines in the bar, "品牌介绍" for every type). Both bars are
    // in thirds of the screen's width.
    enum class Layout { Star, RunwayBrand };

    struct Actions {
        std::function<void()> fans, introduction, discuss;
        std::weak_ptr<QOVAFansDataDelegate> followDelegate;
    };

    static StarHeader build(const QOVAUserData& record, int userType, Layout layout, const Actions& actions);

    std::shared_ptr<ui::View> view;
    std::shared_ptr<QOVAImageView> coverImageView;
    std::shared_ptr<QOVAImageView> avatarImageView;
    std::shared_ptr<ui::View> avatarRing; // a star's ring picture, else null
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<QOVAFollowButton> followButton;
    std::shared_ptr<ui::Button> fansButton, introductionButton, discussButton;
};

// What a star or brand page opens from its header bar, pushed from `page`:
// the user's fans, the facts page and the user's discussion board (its
// comments raise `onCommented`).
namespace starpages {
void openFans(QOVAViewController& page, const QOVAUserData& record);
void openIntroduction(QOVAViewController& page, int userType, const std::shared_ptr<QOVAUserData>& record);
void openDiscussion(QOVAViewController& page, qint64 userId, const QString& nickname, std::function<void()> onCommented);
// The ids that open no user page.
inline bool isReservedUserId(qint64 id) { return id == 0 || id == 1000000000 || id == 1000000001; }

// The same for a star or brand page from its own userId, userType and
// userData (fans only with a record); comments on the board go to the page's
// userDoComment().
template <class Page>
void openFansOf(Page& page)
{
    if (page.userData)
        openFans(page, *page.userData);
}

template <class Page>
void openIntroductionOf(Page& page)
{
    openIntroduction(page, page.userType, page.userData);
}

template <class Page>
void openDiscussionOf(Page& page)
{
    std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page.shared_from_this());
    openDiscussion(page, page.userId, page.userData ? page.userData->userNickname : QString(), [weak] {
        if (auto self = weak.lock())
            self->userDoComment();
    });
}

// The header of such a page, from its record (present): its bar's taps go to
// the page's tapTheFans(), tapTheIntroduction() and tapTheDiscuss(), and the
// follow button tells the page (a QOVAFansDataDelegate).
template <class Page>
StarHeader buildHeaderOf(const std::shared_ptr<Page>& page, StarHeader::Layout layout)
{
    std::weak_ptr<Page> weak = page;
    StarHeader::Actions actions;
    actions.fans = [weak] { if (auto s = weak.lock()) s->tapTheFans(); };
    actions.introduction = [weak] { if (auto s = weak.lock()) s->tapTheIntroduction(); };
    actions.discuss = [weak] { if (auto s = weak.lock()) s->tapTheDiscuss(); };
    actions.followDelegate = std::static_pointer_cast<QOVAFansDataDelegate>(page);
    return StarHeader::build(*page->userData, page->userType, layout, actions);
}
} // namespace starpages
