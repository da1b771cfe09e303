#pragma once

// The root of the "我的" tab: the cover behind the signed-in user's header
// (avatar, nickname, the three counts or "去登陆"), the order shortcuts with
// their badges, the menu rows, the recommended apps, and a fixed top bar with
// the chat and cart buttons.

#include "ui/CartGoodsDeleteDelegate.h"
#include "ui/ProfilePictureUpload.h"
#include "ui/QOVAViewController.h"

#include "core/QOVAGlobalInstance.h"
#include "platform/base/notification_center.h"
#include "platform/views/alert_view.h"
#include "platform/views/table_view.h"

#include <QString>

#include <memory>

class QOVAImageView;
class QOVANotifyCountView;
namespace ui {
class Label;
}

class HomePageViewController : public QOVAViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public CartGoodsDeleteDelegate,
                               public ui::AlertViewDelegate,
                               public ui::ActionSheetDelegate {
public:
    static constexpr double kStaleAfter = 1800;
    // The changes (bits of the global userInfoChanged) to what the tab
    // counts: the follows, own outfits, likes and coupons. Any of them
    // reloads the user when the tab shows again; a reload clears them.
    static constexpr quint32 kCountsChanged = QOVAGlobalInstance::ChangedFollowing | QOVAGlobalInstance::ChangedOwnOutfits
        | QOVAGlobalInstance::ChangedLikes | QOVAGlobalInstance::ChangedCoupons;
    static constexpr double kCoverHeight = 221;
    static constexpr double kTabBarHeight = 52;
    // The notice bar ("你有%d条新消息") on the tab bar's top.
    static constexpr double kNoticeBarHeight = 35;
    static inline const QString kTipKey = QStringLiteral("newVerHomePageShoppingcart");
    static constexpr int kAllOrdersTag = 1000;

    HomePageViewController();
    ~HomePageViewController() override;

    int newNotifyCount = 0;
    int newSessionCount = 0;
    bool isLoading = false;
    double lastRequestTime = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // The cart tip lies on the window over the tab: it goes when the tab
    // does (another tab's screen, the log-in after signing out or after the
    // session expired) and comes back at the next appearance until tapped.
    void viewWillDisappear(bool animated) override;

    void getAndRefreshUserData();
    void checkDisplayHeadPic();
    std::shared_ptr<ui::View> sectionUserInfoView();
    std::shared_ptr<ui::View> sectionOrderInfoView();
    std::shared_ptr<ui::View> sectionRecommendAppView();
    // Whether the header views are built now (dropped ones are rebuilt on use).
    bool hasUserInfoView() const { return userInfoView_ != nullptr; }
    bool hasOrderInfoView() const { return orderInfoView_ != nullptr; }

    void goNotifyViewWithCommunicateType(int type);
    void goOrderList(int tag);
    void loginTap();
    // The avatar (isChangeAvatar) or the cover: the log-in for an account
    // that is not registered, else the picture source sheet.
    void tapInAvatar();
    void tapInBkg();
    // The cropped picture: stored (record and shared file), shown and
    // uploaded through ProfilePictureUpload, whose put-back the header shows.
    void passImageValue(const ui::Image& image);
    bool implements(ui::ActionSheetDelegate::Op op) const override;
    void clickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
    std::shared_ptr<ui::ActionSheet> actionSheet() const { return sheet_; }
    bool isChangeAvatar = false;
    static inline const QString kAvatarFile = ProfilePictureUpload::kAvatarFile;
    static inline const QString kCoverFile = ProfilePictureUpload::kCoverFile;
    void suitTap();
    void fansTap();
    void followTap();
    void dialogueButtonPressed();
    void shoppingCartButtonPressed();
    void moreApplication();
    void tapInTip();
    void didDeleteCartGoods(int deletedCount) override;

    // App-wide observers of this screen: the start-up settings, the unread
    // counts of the poll (the notice bar and the tab's badge) and the
    // session expiry.
    void getInitSuccess(const base::Notification& notification);
    void getNotifySuccess(const base::Notification& notification);
    void showNotifyCount();
    void notifyButtonPressed();
    void sessionWrong();
    bool implements(ui::AlertViewDelegate::Op op) const override;
    void clickedButtonAtIndex(ui::AlertView& alert, int index) override;
    using ui::ActionSheetDelegate::implements;
    std::shared_ptr<ui::Button> notifyButton() const { return notifyButton_.lock(); }
    std::shared_ptr<ui::Label> notifyLabel() const { return notifyLabel_.lock(); }
    std::shared_ptr<ui::AlertView> sessionAlert() const { return sessionAlert_; }
    // The count last given to the tab's badge.
    int tabBadgeValue = 0;

    std::shared_ptr<TouchAbleTableView> tableView() const { return table_.lock(); }
    std::shared_ptr<QOVAImageView> coverImageView() const { return cover_.lock(); }
    std::shared_ptr<QOVANotifyCountView> shoppingCartCountView() const { return cartBadge_.lock(); }
    std::shared_ptr<ui::View> tipView() const { return tip_.lock(); }
    // The header's views by their role, for the taps and the tests.
    std::shared_ptr<ui::View> loginColumn() const { return loginColumn_.lock(); }
    std::shared_ptr<ui::View> suitColumn() const { return suitColumn_.lock(); }
    std::shared_ptr<QOVANotifyCountView> orderBadge(int index) const;

    // The service phone's address ("telprompt://" and the percent-encoded
    // number); empty for an empty number.
    static QString phoneAddress(const QString& phone);

    // Table
    bool implements(ui::TableViewDataSource::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView&) override { return 10; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 45; }
    double heightForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    using QOVAViewController::implements;

private:
    std::shared_ptr<HomePageViewController> self();
    std::shared_ptr<ui::View> gapView();
    void push(const std::shared_ptr<ui::ViewController>& screen, bool hideBottomBar);
    void setAvatarPicture();
    void showTip();

    std::weak_ptr<TouchAbleTableView> table_;
    std::weak_ptr<QOVAImageView> cover_;
    std::weak_ptr<QOVAImageView> avatar_;
    std::weak_ptr<QOVANotifyCountView> cartBadge_;
    std::weak_ptr<ui::View> tip_;
    std::weak_ptr<ui::View> loginColumn_;
    std::weak_ptr<ui::View> suitColumn_;
    std::weak_ptr<QOVANotifyCountView> orderBadges_[4];
    std::shared_ptr<ui::View> userInfoView_;
    std::shared_ptr<ui::View> orderInfoView_;
    std::shared_ptr<ui::View> recommendAppView_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::weak_ptr<ui::Button> notifyButton_;
    std::weak_ptr<ui::Label> notifyLabel_;
    std::shared_ptr<ui::AlertView> sessionAlert_;
    bool sessionExpired_ = false;
    std::shared_ptr<ui::ActionSheet> sheet_;
    std::shared_ptr<ui::ViewController> picker_;
    base::ScopedObserver initObserver_;
    base::ScopedObserver unreadObserver_;
    base::ScopedObserver sessionObserver_;
};
