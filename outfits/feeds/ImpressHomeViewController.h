#pragma once

#include "outfits/feeds/ImpressHotListView.h"
#include "outfits/feeds/ImpressVCSyncDelegate.h"

#include "app/MainTabViewController.h"
#include "ui/QOVAViewController.h"

#include "platform/views/scroll_view.h"

#include <array>
#include <memory>

class CategoryListView;
class ImpressFollowView;
class ImpressShopkeeperView;
class QOVAStyleDataSource;
namespace base {
class Timer;
}
namespace ui {
class Button;
}

// The root of the outfits tab, "搭配": a bar with the search and outfit show
// buttons, a switch header of four buttons with a sliding line and the
// unread dot on "关注", and a horizontal pager of the four pages (picks,
// categories, followed users' outfits, shopkeeper ranking). It owns the
// pages' list holders, filled from their caches when it is made, tells a
// page when it comes in front or leaves, moves its bars when a page asks,
// and asks for the followed feed's unread count every 60 seconds.
class ImpressHomeViewController : public QOVAViewController,
                                  public ui::ScrollViewDelegate,
                                  public ImpressVCSyncDelegate,
                                  public TabRefreshable {
public:
    enum Page { Picks = 0, Category = 1, Follow = 2, Shopkeeper = 3 };
    static constexpr int kPageCount = 4;
    static constexpr int kSwitchTagBase = 1000;
    static constexpr double kPollInterval = 60;
    static constexpr double kHeaderTop = 63;
    static constexpr double kHeaderHeight = 40;

    // The holders and the first unread request; the view is made later.
    static std::shared_ptr<ImpressHomeViewController> create();
    ImpressHomeViewController();
    ~ImpressHomeViewController() override;

    // List holders, owned for the life of the screen.
    std::shared_ptr<QOVAStyleDataSource> impressHotDataSource;
    std::shared_ptr<QOVAExpressArray> hotAdvArray;
    std::shared_ptr<QOVAStyleDataSource> categoryDataSource;
    std::shared_ptr<QOVAStyleDataSource> impressFollowDataSource;
    std::shared_ptr<QOVAStyleDataSource> impressShopkeeperNewDataSource;
    std::shared_ptr<QOVAStyleDataSource> impressShopkeeperHotDataSource;

    // Views, made when the view loads.
    std::shared_ptr<ui::ScrollView> containView() const { return containView_.lock(); }
    std::shared_ptr<ui::View> switchHeader() const { return switchHeader_.lock(); }
    std::shared_ptr<ui::View> selectLine() const { return selectLine_.lock(); }
    std::shared_ptr<ui::View> followTipView() const { return followTipView_.lock(); }
    std::shared_ptr<ui::Button> switchButton(int index) const;
    std::shared_ptr<ImpressHotListView> impressView() const { return impressView_.lock(); }
    std::shared_ptr<CategoryListView> categoryView() const { return categoryView_.lock(); }
    std::shared_ptr<ImpressFollowView> followView() const { return followView_.lock(); }
    std::shared_ptr<ImpressShopkeeperView> shopKeeperListView() const { return shopKeeperListView_.lock(); }
    std::shared_ptr<base::Timer> unreadTimer() const { return unreadTimer_; }

    int currentImpressSwitchType() const { return currentImpressSwitchType_; }
    void setCurrentImpressSwitchType(int type);
    int unReadFollowCount() const { return unReadFollowCount_; }
    void setUnReadFollowCount(int count);
    bool barsHidden() const { return currentIsBarHidden_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The link router's openers.
    void showPicks() { showPage(Picks); }
    void showCategory() { showPage(Category); }
    void showFollow() { showPage(Follow); }
    void showShopkeeper() { showPage(Shopkeeper); }

    void refreshUnReadFollowCount();
    // The tab tapped again: the page in front refreshes (not the categories).
    void refreshView() override;
    // Likes changed elsewhere: the page in front redraws.
    void likeTagChanged();
    void switchPressed(ui::Button& button);
    static void scaleView(ui::View& view, double percent);

    // The pages' requests.
    void hideBarsWithAnimation(bool animated, bool hidden) override;
    void clearFollowTipView() override { setUnReadFollowCount(0); }
    void hideBars(bool hidden);
    void pushViewController(const std::shared_ptr<ui::ViewController>& screen, bool animated, bool resumed);

    // Bar buttons: search home and outfit show home.
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;
    void naviBarRightPressed(ui::Button& sender) override;

    // The pager.
    using QOVAViewController::implements;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

private:
    void showPage(int target);
    void swipeIn(int page);
    void swipeOut(int page);
    std::shared_ptr<ui::ScrollView> pageView(int page) const;
    void placeLine(int page);
    void pageEnded(ui::ScrollView& scrollView);

    int currentImpressSwitchType_ = 0;
    int unReadFollowCount_ = 0;
    bool currentIsBarHidden_ = false;
    std::shared_ptr<base::Timer> unreadTimer_;
    std::weak_ptr<ui::ScrollView> containView_;
    std::weak_ptr<ui::View> switchHeader_;
    std::weak_ptr<ui::View> selectLine_;
    std::weak_ptr<ui::View> followTipView_;
    std::array<std::weak_ptr<ui::Button>, kPageCount> buttons_;
    std::weak_ptr<ImpressHotListView> impressView_;
    std::weak_ptr<CategoryListView> categoryView_;
    std::weak_ptr<ImpressFollowView> followView_;
    std::weak_ptr<ImpressShopkeeperView> shopKeeperListView_;
};
