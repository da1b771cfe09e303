#pragma once

#include "outfits/detail/BuySuitView.h"
#include "outfits/detail/DressPlanningAnimateView.h"
#include "outfits/detail/PlanningCategoryViewController.h"
#include "outfits/detail/PlanningOutView.h"
#include "outfits/detail/QOVASelectRegionController.h"
#include "platform/base/notification_center.h"
#include "platform/device/location.h"
#include "platform/views/gesture.h"
#include "platform/views/table_view.h"
#include "ui/QOVAViewController.h"

#include <QList>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
}
class QOVAImageView;
class QOVALocationData;
class QOVASuitData;
class RecommendCategoryData;
class TouchAbleTableView;

// Tomorrow's outfit ("明天穿什么"): the outfit the service recommends for the
// weather in the user's city and an occasion, as a full-screen picture with a
// weather card, the outfit's goods and the bar for buying it whole; or, when
// the day's recommendations are used up, the outfits given today with the
// offer of more for a share. An intro plays until the first content is
// ready.
class DressPlanningViewController : public QOVAViewController,
                                    public RefreshRecommendDelegate,
                                    public device::LocationManagerDelegate,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public PlanningOutViewDelegate,
                                    public SelectCityDelegate,
                                    public ui::GestureRecognizerDelegate,
                                    public BuySuitDelegate,
                                    public DressPlanningAnimateViewDelegate {
public:
    static constexpr int kPageId = 8;
    static constexpr double kCardHeight = 140;
    static constexpr double kBarHeight = 70;
    static constexpr double kRowHeight = 75;
    static constexpr double kBuyBarSectionHeight = 95;
    static constexpr double kIntroGuard = 20;
    static constexpr double kPanelWidth = 250;
    static constexpr int kShareType = 10;
    static inline const QString kUserLocationCityKey = QStringLiteral("userLocationCity");
    static inline const QString kChooseCityTipKey = QStringLiteral("guideDressPlanChooseCityTip");
    static inline const QString kNetworkTip = QStringLiteral("您的网络不太给力~");
    static inline const QString kRefusedTip =
        QStringLiteral("由于您不允许我们获取您的位置，所以默认使用上海的天气为您推荐搭配，如需更改，请点击“上海”更改");
    static inline const QString kFailedTip =
        QStringLiteral("非常抱歉，获取位置失败，默认使用上海天气为您推荐搭配，如需更改，请点击“上海”进行更改");

    DressPlanningViewController();
    ~DressPlanningViewController() override;

    // State.
    std::shared_ptr<QOVALocationData> locationData;
    int currentCategoryId = 0;
    std::shared_ptr<QOVASuitData> suitData;
    std::shared_ptr<RecommendCategoryData> categoryData;
    QList<std::shared_ptr<QOVASuitData>> planninArray;
    QString shareLink;
    bool isFirstLoad = true;
    bool bgImageReady = false;
    bool shouldShowWeatherAdvice = false;
    bool shouldReload = false;
    bool showTipView = false;
    bool requestAuthorizationForLocation = false;
    device::AuthorizationStatus tempStatus = device::AuthorizationStatus::NotDetermined;
    std::shared_ptr<ui::ImageView> blurImageView;
    std::shared_ptr<device::LocationManager> locationManager;

    // Views.
    std::weak_ptr<ui::View> contentView;
    std::weak_ptr<QOVAImageView> suitImageView;
    std::weak_ptr<ui::View> naviBkgColorView;
    std::weak_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<ui::View> shadowHeaderView;
    std::shared_ptr<ui::View> shadowView;
    std::weak_ptr<ui::ImageView> weatherImageView;
    std::weak_ptr<ui::Label> tempLabel;
    std::weak_ptr<ui::Label> advicdLabel;
    std::weak_ptr<ui::Label> areaLabel;
    std::weak_ptr<ui::Button> collectButton;
    std::weak_ptr<ui::ImageView> collectImage;
    std::weak_ptr<ui::ImageView> chooseCityTipView;
    std::weak_ptr<ui::Label> chooseCityTipLabel;
    std::weak_ptr<DressPlanningAnimateView> animateView;
    std::weak_ptr<PlanningOutView> planningOutView;
    std::weak_ptr<PlanningCategoryViewController> planningCategoryViewController;
    // The occasion panel, kept alive as a child screen.
    std::shared_ptr<PlanningCategoryViewController> panel;

    // Screen.
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Requests and replies.
    void requestRecommendWithCategoryId(int categoryId, bool shouldUpdate, bool hasShared,
                                        const std::shared_ptr<QOVALocationData>& location);
    void refreshRecommendWithCanRecommend(bool canRecommend, const std::shared_ptr<QOVASuitData>& suit,
                                          const QString& link, const std::shared_ptr<RecommendCategoryData>& category,
                                          const QList<std::shared_ptr<QOVASuitData>>& recommendArray);

    // The intro.
    void setupAnimateView();
    void startTransitionForce(bool force);
    bool implements(DressPlanningAnimateViewDelegate::Op) const override { return true; }
    void dressPlanningAnimateViewDidEndTransition() override;

    // Place and weather.
    void checkLocationManagerAuthorizationStatus();
    void locationFailed(bool refused);
    void closeTip();
    void showTipViewWithAnimate();
    void hideTipViewWithAnimate();
    void chooseCity();
    bool implements(SelectCityDelegate::Op) const override { return true; }
    void selectCity(const QString& city) override;
    std::shared_ptr<ui::View> infoView();
    void layoutInfoView();
    // "明天 <weather> <temperature> <city>".
    QString weatherLine() const;
    static QString weatherName(int code);

    bool implements(device::LocationManagerDelegate::Op) const override { return true; }
    void didUpdateToLocation(device::LocationManager& manager, const device::LocationFix& fix,
                             const device::LocationFix& previous) override;
    void didFailWithError(device::LocationManager& manager, const device::LocationError& error) override;
    void didChangeAuthorizationStatus(device::LocationManager& manager, device::AuthorizationStatus status) override;

    // Actions.
    void exitPressed();
    void retryPressed();
    void likePressed();
    void hidePlanningCatagoryView();
    void tapInInfoView();
    void shareToWeixinPressed();
    void shareToQQPressed();
    QString getShareContent() const;
    void weixinShareSuccess();
    bool implements(RefreshRecommendDelegate::Op) const override { return true; }
    void refreshRecommendWithNewCategoryId(int categoryId,
                                           std::function<void(const std::optional<net::Error>& error)> block) override;
    bool implements(PlanningOutViewDelegate::Op) const override { return true; }
    void didTouchImageViewAtIndex(int index) override;
    bool implements(BuySuitDelegate::Op) const override { return true; }
    void buyPackageWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override;

    // The card's tap: refuses touches on buttons.
    bool implements(ui::GestureRecognizerDelegate::Op op) const override;
    bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

    // Table.
    bool implements(ui::TableViewDataSource::Op) const override { return true; }
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView&) override { return 5; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // Whether a buy bar section shows for the outfit shown.
    bool showsBuyBar() const;
    // The filler's height under the rows.
    double fillerHeight() const;
    // Whether the last share came from this screen's own buttons.
    bool isAwaitingOwnShare() const { return shareStarted_; }

private:
    // What a request sends for `location`: the record itself while a change
    // of place waits to be sent, else a copy that sends the confirmed place
    // again.
    static std::shared_ptr<QOVALocationData> placeForRequest(const std::shared_ptr<QOVALocationData>& location);
    // Takes the place and weather a reply reported into the screen's record.
    void takeReportedPlace(const std::shared_ptr<QOVALocationData>& replied);
    void stopLocating();
    void endFirstLoad();
    void showSuitPicture();
    int goodsCount() const;
    std::shared_ptr<DressPlanningViewController> self();

    base::ScopedObserver shareObserver_;
    base::ScopedObserver shareFailedObserver_;
    bool shareStarted_ = false;
    int introGeneration_ = 0;
    std::shared_ptr<ui::View> buyBarHeader_;
    std::shared_ptr<ui::View> fillerView_;
    std::shared_ptr<ui::View> infoView_;
    // The city tip until its header takes it.
    std::shared_ptr<ui::ImageView> tipKeeper_;
};
