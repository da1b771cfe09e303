#pragma once

#include "ui/NaviBarView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/TouchAbleTableView.h"

#include "platform/views/view_controller.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <memory>

namespace ui {
class Image;
class NavigationController;
class ScrollView;
}
class QOVAWaitingView;
class NoneMyDressImpressListCell;

// Which user page a user's id and type open; the screens themselves belong
// to the personal and content pages.
enum class UserPageKind {
    Shopkeeper, // type 16
    Star,       // types 2 (star) and 4 (brand)
    BrandStar,  // type 8 (runway brand)
    Diary,      // any other type
};
// Kind for a user type; nothing for the ids that open no page (0,
// 1000000000, 1000000001).
std::optional<UserPageKind> userPageKindFor(qint64 uid, int userType);
// That page, made through the screen directory's slots of the personal and
// content pages, to be pushed without the tab bar; null when the ids open no
// page or the slot is not filled.
std::shared_ptr<ui::ViewController> userPageFor(qint64 uid, int userType);

// The crop step of a picture picked for a new outfit photo (made upright,
// scaled and compressed first), shown in the picker while it is there: pushed
// when the picker is a stack, else presented in a stack of its own over the
// top-most screen the picker shows (closing the picker closes it too). The cut
// picture goes to `cropped`.
void showOutfitPhotoCrop(const std::weak_ptr<ui::ViewController>& picker, const ui::Image& picture,
                         std::function<void(const ui::Image& cropped)> cropped);

// The screen every screen of the app derives from: grey background, page id,
// pushes onto the outer stack once its own appearance has finished, the home
// button rule, the list offset kept across memory warnings, and the answers to
// the bar's presses and the lists' touches.
class QOVAViewController : public ui::ViewController,
                           public QOVANaviBarDelegate,
                           public TouchScrollViewDelegate,
                           public QOVARoundAvatarViewDelegate {
public:
    QOVAViewController();
    ~QOVAViewController() override;

    int pageId = 0;
    QString trackedViewName;
    std::weak_ptr<ui::ScrollView> mainScrollView;
    ui::Point lastScrollOffsetWhenPushed;
    bool isFinishedTransitions = false;
    bool isMoving = false;

    // The outer stack: for a tab's screen the stack that holds the tab bar,
    // else the screen's own.
    std::shared_ptr<ui::NavigationController> tabNavigationController() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // Pushes onto the outer stack, always animated, once this screen's
    // appearance has finished: retried every 0.1 s until then, at most
    // kMaxPushRetries times (a screen that never appears drops the push).
    void pushViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated);
    static constexpr int kMaxPushRetries = 600;
    void popViewControllerAnimated(bool animated);
    // Called before this screen pops itself.
    virtual void willPopViewController() {}

    // Whether this screen is the one an app link opens ("qova://orderview?
    // orderId=A1" and the order's screen); when it is, it makes ready to
    // show what the link would, its record as it is now (loaded again when
    // it shows). A page opened over the screen whose link leads back to it
    // (the refund page's 返回订单) goes back to it instead of opening a
    // second copy over itself.
    virtual bool showAgainForLink(const QUrl& /*link*/) { return false; }

    // An avatar's tap opens its user's page.
    bool implements(QOVARoundAvatarViewDelegate::Op) const override { return true; }
    void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar) override
    {
        goUserDetailWithUid(avatar.uid, avatar.userType);
    }

    // Opens the user's page (see userPageKindFor) through the screen
    // directory's slots of the personal and content pages.
    void goUserDetailWithUid(qint64 uid, int userType);

    // Made on first use, hidden, centred over the view.
    std::shared_ptr<QOVAWaitingView> waitingView();

    // A screen opened for one record that could not load it says why under
    // its bar, over its empty content (see showLoadFailure in
    // QOVASmallWidgets.h). The screen decides when: one that already shows
    // its record keeps it.
    std::shared_ptr<NoneMyDressImpressListCell> showLoadFailure(const QString& message);
    void hideLoadFailure();

    // Bar presses.
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;
    void naviBarHomePressed(ui::Button& sender) override;

    // Touches forwarded by the lists.
    bool implements(TouchScrollViewDelegate::Op op) const override;
    void touchesBegan(ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event) override;
    using ui::ViewController::touchesBegan;
    using ui::ViewController::touchesMoved;
    using ui::ViewController::touchesEnded;
    using ui::ViewController::touchesCancelled;

private:
    void pushAttempt(const std::shared_ptr<ui::ViewController>& controller, bool animated, int retriesLeft);
    void applyHomeButtonRule();
    std::weak_ptr<QOVAWaitingView> waitingView_;
};
