#include "outfits/detail/DressPlanningViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVALocationData.h"
#include "app/QOVAAppDelegate.h"
#include "app/QOVALocalNoticeManager.h"
#include "app/SocialNotifications.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "outfits/detail/GoodsCell.h"
#include "outfits/detail/SuitDetailViewController.h"
#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"
#include "platform/device/social_kits.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/effects.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/table_view_cell.h"
#include "platform/views/transition.h"
#include "ui/QOVAImageView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include <cmath>

namespace {

const ui::Color kViolet = ui::Color::rgb255(163, 93, 253);
const ui::Color kIntroAmber = ui::Color::rgb255(254, 185, 40);
constexpr double kVeilAlpha = 0.85;
constexpr double kPanelSlide = 0.5;
constexpr double kBlurRadius = 10;
constexpr int kBlurIterations = 5;
const QString kShareDefault = QStringLiteral("【明天穿什么】朵拉小百搭推荐");

base::UserDefaults& settings()
{
    return base::UserDefaults::standard();
}

double planWidth()
{
    return device::info().screenWidth;
}

double planHeight()
{
    return device::info().screenHeight;
}

ui::Image violet(const QString& file)
{
    return CommonUtils::tintImage(CommonUtils::imageFromFile(file), kViolet);
}

std::shared_ptr<ui::Label> cardLabel(const ui::Rect& frame, double size)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(kViolet);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

std::shared_ptr<ui::View> veil(const ui::Rect& frame)
{
    auto v = std::make_shared<ui::View>(frame);
    v->setBackgroundColor(ui::Color::white(1, kVeilAlpha));
    return v;
}

// The city tip swells a little, then goes to `scale`; `done` runs once it is
// there, unless the tip has gone meanwhile.
void swellTipTo(const std::shared_ptr<ui::ImageView>& tip, double scale, ui::Completion done)
{
    std::weak_ptr<ui::ImageView> weakTip = tip;
    ui::animate(0.3, [&] { tip->setTransform(ui::Transform::scale(1.1, 1.1)); }, [weakTip, scale, done](bool) {
        auto t = weakTip.lock();
        if (!t)
            return;
        ui::animate(0.3, [&] { t->setTransform(ui::Transform::scale(scale, scale)); }, done);
    });
}

} // namespace

DressPlanningViewController::DressPlanningViewController()
{
    pageId = kPageId;
    trackedViewName = QStringLiteral("明天穿什么主页面");
    // Observed for the screen's whole life; only a share this screen started
    // earns the shared request.
    shareObserver_ = base::ScopedObserver(socialnotify::kShareUtilsSuccess, [this](const base::Notification&) {
        weixinShareSuccess();
    });
    // A share that failed or was cancelled is over: a later share elsewhere
    // earns nothing here.
    shareFailedObserver_ = base::ScopedObserver(socialnotify::kShareUtilsFailed, [this](const base::Notification&) {
        shareStarted_ = false;
    });

    // The place: a city picked earlier, else the device's position (asked on
    // the first appearance).
    locationData = std::make_shared<QOVALocationData>();
    locationData->isLocationLocal = true;
    locationData->locationString = settings().stringForKey(kUserLocationCityKey);
    locationData->locationType = locationData->locationString.isEmpty() ? QOVALocationData::LocationByCoordinate
                                                                        : QOVALocationData::LocationByString;
    locationData->isLocationReliable = false;

    QOVALocalNoticeManager::removeTodayDressPlanNotification();
    settings().setInteger(QOVALocalNoticeManager::kDressPlanLastEnterTimeKey, qint64(std::floor(base::now())));
    settings().synchronize();
}

DressPlanningViewController::~DressPlanningViewController()
{
    if (locationManager)
        locationManager->stopUpdatingLocation();
}

std::shared_ptr<DressPlanningViewController> DressPlanningViewController::self()
{
    return std::static_pointer_cast<DressPlanningViewController>(shared_from_this());
}

// Views ---------------------------------------------------------------------------------

void DressPlanningViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = planWidth(), H = planHeight();
    auto me = self();
    std::weak_ptr<DressPlanningViewController> weak = me;
    auto root = view();

    auto content = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, H}});
    content->setBackgroundColor(ui::Color::lightGray());
    content->setClipsToBounds(true);
    root->addSubview(content);
    contentView = content;

    auto picture = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {W, H}});
    picture->setBackgroundColor(ui::Color::white());
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    content->addSubview(picture);
    suitImageView = picture;

    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, kBarHeight}, {W, H - kBarHeight}},
                                                      ui::TableViewStyle::Plain);
    table->setBackgroundColor(ui::Color::clear());
    table->setRowHeight(kRowHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setShowsVerticalScrollIndicator(false);
    table->setDataSource(me);
    table->setDelegate(me);
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock())
            s->retryPressed();
    });
    swipe->direction = ui::SwipeDirection::Left;
    table->addGestureRecognizer(swipe);
    content->addSubview(table);
    tableView = table;
    mainScrollView = table;

    auto bar = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, kBarHeight}});
    bar->setBackgroundColor(ui::Color::clear());
    auto barBackground = std::make_shared<ui::View>(bar->bounds());
    barBackground->setBackgroundColor(ui::Color::white());
    barBackground->setAlpha(0);
    bar->addSubview(barBackground);
    naviBkgColorView = barBackground;
    auto back = std::make_shared<ui::Button>(ui::Rect{{5, 25}, {40, 40}});
    back->setImage(ui::Image::named(QStringLiteral("backIcon@2x.png")), ui::ControlStates::Normal);
    back->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->exitPressed();
    });
    bar->addSubview(back);
    auto occasions = std::make_shared<ui::Button>(ui::Rect{{W - 45, 25}, {40, 40}});
    occasions->setImage(ui::Image::named(QStringLiteral("dressPlanIcon@2x.png")), ui::ControlStates::Normal);
    occasions->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->retryPressed();
    });
    bar->addSubview(occasions);
    content->addSubview(bar);

    if (isFirstLoad)
        setupAnimateView();
}

std::shared_ptr<ui::View> DressPlanningViewController::infoView()
{
    if (infoView_)
        return infoView_;
    const double W = planWidth();
    std::weak_ptr<DressPlanningViewController> weak = self();
    auto card = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, kCardHeight}});
    card->setBackgroundColor(ui::Color::white(1, kVeilAlpha));
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock())
            s->tapInInfoView();
    });
    tap->setDelegate(self());
    card->addGestureRecognizer(tap);

    auto tomorrow = cardLabel({{13, 15}, {44, 22}}, 17);
    tomorrow->setText(QStringLiteral("明天"));
    card->addSubview(tomorrow);
    auto weather = std::make_shared<ui::ImageView>(ui::Rect{{tomorrow->right() + 6, tomorrow->top() - 3}, {30, 30}});
    card->addSubview(weather);
    weatherImageView = weather;
    auto temp = cardLabel({{tomorrow->right() + 42, tomorrow->top()}, {108, 22}}, 19);
    card->addSubview(temp);
    tempLabel = temp;
    auto advice = cardLabel({{13, 48}, {W - 100, 60}}, 13);
    advice->setNumberOfLines(3);
    card->addSubview(advice);
    advicdLabel = advice;
    auto area = cardLabel({{temp->right() + 1, tomorrow->top()}, {W - 25 - (temp->right() + 1), 22}}, 18);
    area->setTextAlignment(ui::TextAlignment::Right);
    area->setUserInteractionEnabled(true);
    card->addSubview(area);
    areaLabel = area;
    auto cityTouch = std::make_shared<ui::View>(
        ui::Rect{{area->left() - 20, area->top()}, {area->width() + 40, area->height()}});
    cityTouch->setBackgroundColor(ui::Color::clear());
    cityTouch->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock())
            s->chooseCity();
    }));
    card->addSubview(cityTouch);
    const ui::Image triangle = violet(QStringLiteral("whiteTriangle@2x.png"));
    auto triangleView = std::make_shared<ui::ImageView>(
        ui::Rect{{area->right() + 2, area->top() + 8}, triangle.size()});
    triangleView->setImage(triangle);
    card->addSubview(triangleView);

    auto like = std::make_shared<ui::Button>(ui::Rect{{advice->right() + 20, area->bottom() + 16}, {50, 50}});
    like->setImage(violet(QStringLiteral("whiteCircle@2x.png")), ui::ControlStates::Normal);
    like->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->likePressed();
    });
    card->addSubview(like);
    collectButton = like;
    const ui::Image heart = violet(QStringLiteral("dressPlanDisLike@2x.png"));
    auto heartView = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, heart.size()});
    heartView->setImage(heart);
    heartView->setCenter(like->center());
    heartView->setUserInteractionEnabled(false);
    card->addSubview(heartView);
    collectImage = heartView;

    const ui::Image dots = CommonUtils::imageFromFile(QStringLiteral("dressplanning_point.png"));
    auto lower = std::make_shared<ui::ImageView>(ui::Rect{{13, like->bottom() + 5}, {W - 26, 1}});
    lower->setImage(dots);
    card->addSubview(lower);
    auto upper = std::make_shared<ui::ImageView>(ui::Rect{{13, like->top() - 5}, {W - 26, 1}});
    upper->setImage(dots);
    card->addSubview(upper);

    auto caption = cardLabel({{(W - 320) / 2 + 120, lower->bottom() + 5}, {60, 16}}, 13);
    caption->setText(QStringLiteral("搭配单品"));
    caption->setTextAlignment(ui::TextAlignment::Center);
    card->addSubview(caption);
    const ui::Image arrows = violet(QStringLiteral("doubleWhiteArrow@2x.png"));
    auto arrowView = std::make_shared<ui::ImageView>(ui::Rect{{caption->right(), 0}, arrows.size()});
    arrowView->setImage(arrows);
    arrowView->setCenter({arrowView->center().x, caption->center().y});
    card->addSubview(arrowView);

    infoView_ = card;
    layoutInfoView();
    card->setHidden(true);
    return card;
}

void DressPlanningViewController::layoutInfoView()
{
    if (!infoView_)
        return;
    if (auto l = tempLabel.lock())
        l->setText(locationData->temperature);
    if (auto l = advicdLabel.lock()) {
        const QString description = suitData ? suitData->recommendDescription : QString();
        l->setText(shouldShowWeatherAdvice && !description.isEmpty() ? description
                                                                     : (categoryData ? categoryData->content : QString()));
    }
    if (auto l = areaLabel.lock())
        l->setText(locationData->city);
    if (auto icon = weatherImageView.lock())
        icon->setImage(violet(QStringLiteral("weather_%1.png").arg(locationData->weather, 2, 10, QLatin1Char('0'))));
    if (auto heart = collectImage.lock())
        heart->setImage(violet(suitData && suitData->isCollected ? QStringLiteral("dressPlanLike@2x.png")
                                                                : QStringLiteral("dressPlanDisLike@2x.png")));
}

QString DressPlanningViewController::weatherName(int code)
{
    static const QStringList names = {
        QStringLiteral("晴天"), QStringLiteral("多云"), QStringLiteral("阴天"), QStringLiteral("阵雨"),
        QStringLiteral("雷阵雨"), QStringLiteral("雨夹雪"), QStringLiteral("小雨"), QStringLiteral("中雨"),
        QStringLiteral("大雨"), QStringLiteral("暴雨"), QStringLiteral("小雪"), QStringLiteral("中雪"),
        QStringLiteral("大雪"), QStringLiteral("暴雪"), QStringLiteral("雾"), QStringLiteral("沙尘暴"),
        QStringLiteral("雾霾")};
    return code >= 1 && code <= names.size() ? names.at(code - 1) : QString();
}

QString DressPlanningViewController::weatherLine() const
{
    return QStringLiteral("明天 %1 %2 %3")
        .arg(weatherName(locationData->weather), locationData->temperature, locationData->city);
}

// Table -------------------------------------------------------------------------------------

int DressPlanningViewController::goodsCount() const
{
    return suitData ? int(suitData->goodsArray.size()) : 0;
}

bool DressPlanningViewController::showsBuyBar() const
{
    return suitData && suitData->packageDiscountData && !suitData->packageDiscountData->discountTitle.isEmpty()
        && goodsCount() >= 2;
}

double DressPlanningViewController::fillerHeight() const
{
    return std::max(1.0, planHeight() - kCardHeight - kBarHeight - kRowHeight * goodsCount());
}

bool DressPlanningViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForHeader || op == Op::ViewForHeader || op == Op::DidSelectRow;
}

bool DressPlanningViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

int DressPlanningViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    return section == 2 ? goodsCount() : 0;
}

std::shared_ptr<ui::TableViewCell> DressPlanningViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      ui::IndexPath indexPath)
{
    static const QString kIdentifier = QStringLiteral("DressPlanGoodsCell");
    auto cell = std::dynamic_pointer_cast<GoodsCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
    if (!cell) {
        cell = std::make_shared<GoodsCell>(kIdentifier);
        cell->setBackgroundColor(ui::Color::clear());
        cell->contentView()->setBackgroundColor(ui::Color::white(1, kVeilAlpha));
        cell->contentView()->setUserInteractionEnabled(false);
    }
    cell->setGoodsData(suitData ? suitData->goodsArray.value(indexPath.row) : nullptr);
    return cell;
}

double DressPlanningViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0: return planHeight() - kCardHeight - kBarHeight;
    case 1: return kCardHeight;
    case 3: return showsBuyBar() ? kBuyBarSectionHeight : 0;
    case 4: return fillerHeight();
    default: return 0;
    }
}

std::shared_ptr<ui::View> DressPlanningViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    const double W = planWidth(), H = planHeight();
    switch (section) {
    case 0:
        if (!shadowHeaderView) {
            const double height = H - kCardHeight - kBarHeight;
            shadowHeaderView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, height}});
            shadowHeaderView->setBackgroundColor(ui::Color::clear());
            shadowHeaderView->setClipsToBounds(false);
            shadowView = std::make_shared<ui::View>(ui::Rect{{0, -H}, {W, H + height}});
            shadowView->setBackgroundColor(ui::Color::white());
            auto bar = naviBkgColorView.lock();
            shadowView->setAlpha(bar ? bar->alpha() : 0);
            shadowView->setUserInteractionEnabled(false);
            shadowHeaderView->addSubview(shadowView);
            if (auto tip = chooseCityTipView.lock())
                shadowHeaderView->addSubview(tip);
        }
        return shadowHeaderView;
    case 1:
        return infoView();
    case 3: {
        if (!showsBuyBar())
            return nullptr;
        auto header = veil({{0, 0}, {W, kBuyBarSectionHeight}});
        auto buyBar = BuySuitView::withSuitData({{15, 10}, {W - 30, 65}}, suitData);
        buyBar->setBackgroundColor(ui::Color::white());
        buyBar->delegate = self();
        header->addSubview(buyBar);
        buyBarHeader_ = header;
        return header;
    }
    case 4: {
        const double height = fillerHeight();
        auto filler = veil({{0, 0}, {W, height}});
        filler->addSubview(veil({{0, 0}, {W, H + height}}));
        fillerView_ = filler;
        return filler;
    }
    default:
        return nullptr;
    }
}

void DressPlanningViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    const auto goods = suitData ? suitData->goodsArray.value(indexPath.row) : nullptr;
    if (!goods)
        return;
    screens::GoodsDetailOptions options;
    options.goodsId = goods->goodsId;
    options.pageId = pageId;
    for (const auto& g : suitData->goodsArray)
        if (g)
            options.goodsInfoDataArray << g;
    pushViewController(screens::directory().goods.goodsDetailInList(options), true);
}

void DressPlanningViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    auto bar = naviBkgColorView.lock();
    if (!bar)
        return;
    const double y = scrollView.contentOffset().y;
    const double alpha = bar->alpha();
    double target = -1;
    if (alpha == 0 && y > 0)
        target = kVeilAlpha;
    else if (alpha == kVeilAlpha && y <= 0)
        target = 0;
    if (target < 0)
        return;
    auto veilView = shadowView;
    ui::animate(0.3, [&] {
        bar->setAlpha(target);
        if (veilView)
            veilView->setAlpha(target);
    });
}

void DressPlanningViewController::tapInInfoView()
{
    auto table = tableView.lock();
    if (!table)
        return;
    const double T = planHeight() - kCardHeight - kBarHeight;
    table->setContentOffset({0, table->contentOffset().y >= T ? 0.0 : T}, true);
}

bool DressPlanningViewController::implements(ui::GestureRecognizerDelegate::Op op) const
{
    return op == ui::GestureRecognizerDelegate::Op::ShouldReceiveTouch;
}

bool DressPlanningViewController::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch)
{
    return !std::dynamic_pointer_cast<ui::Button>(touch.view());
}

// Requests --------------------------------------------------------------------------------------

void DressPlanningViewController::requestRecommendWithCategoryId(int categoryId, bool shouldUpdate, bool hasShared,
                                                                  const std::shared_ptr<QOVALocationData>& location)
{
    const bool relocating = location && location->isLocationLocal;
    const auto place = placeForRequest(location);
    std::weak_ptr<DressPlanningViewController> weak = self();
    QOVADotNetAPIManager::getRecommendWithCategoryId(
        categoryId, shouldUpdate, hasShared, place,
        [weak, categoryId, shouldUpdate, hasShared, place, relocating](
            bool canRecommend, const std::shared_ptr<QOVASuitData>& suit, const QString& link,
            const std::shared_ptr<RecommendCategoryData>& category, const QOVASuitList& suits,
            const std::shared_ptr<QOVALocationData>& replyLocation, const DotNetError& error) {
            auto s = weak.lock();
            if (!s)
                return;
            if (!error) {
                s->takeReportedPlace(replyLocation);
                s->refreshRecommendWithCanRecommend(canRecommend, suit, link, category, suits);
                if (relocating)
                    QOVALocalNoticeManager::scheduleDressPlanNotificationWithToday(false);
                return;
            }
            CommonUtils::popTipWithMessage(error->message);
            // One more attempt with the very same arguments.
            QOVADotNetAPIManager::getRecommendWithCategoryId(
                categoryId, shouldUpdate, hasShared, place,
                [weak](bool canRecommend, const std::shared_ptr<QOVASuitData>& suit, const QString& link,
                       const std::shared_ptr<RecommendCategoryData>& category, const QOVASuitList& suits,
                       const std::shared_ptr<QOVALocationData>& replyLocation, const DotNetError& error) {
                    auto s = weak.lock();
                    if (!s)
                        return;
                    if (error) {
                        CommonUtils::popTipWithMessage(error->message);
                        if (s->isFirstLoad)
                            s->endFirstLoad();
                        // The intro never stays up over a failed request.
                        s->startTransitionForce(true);
                        return;
                    }
                    s->takeReportedPlace(replyLocation);
                    s->refreshRecommendWithCanRecommend(canRecommend, suit, link, category, suits);
                });
        });
}

std::shared_ptr<QOVALocationData>
DressPlanningViewController::placeForRequest(const std::shared_ptr<QOVALocationData>& location)
{
    // The service answers a request that names no place for its default
    // city, so a place already confirmed goes again with every later request.
    // It goes as a copy: the screen's record stays confirmed whatever the
    // request's fate, so a failure does not make the next appearance relocate.
    if (!location || location->isLocationLocal || !location->isLocationReliable)
        return location;
    auto again = std::make_shared<QOVALocationData>(*location);
    again->isLocationLocal = true;
    return again;
}

void DressPlanningViewController::takeReportedPlace(const std::shared_ptr<QOVALocationData>& replied)
{
    // The record a request was made with comes back filled in; a copy brings
    // the place and weather of the outfit it answers back to the screen's
    // record, so the card names the city of the outfit shown.
    if (!replied || replied == locationData || replied->isLocationLocal)
        return;
    locationData->city = replied->city;
    locationData->temperature = replied->temperature;
    locationData->weather = replied->weather;
}

void DressPlanningViewController::endFirstLoad()
{
    isFirstLoad = false;
    // A position that has not come by now is no longer wanted.
    stopLocating();
}

void DressPlanningViewController::refreshRecommendWithCanRecommend(
    bool canRecommend, const std::shared_ptr<QOVASuitData>& suit, const QString& link,
    const std::shared_ptr<RecommendCategoryData>& category, const QList<std::shared_ptr<QOVASuitData>>& recommendArray)
{
    shareLink = link;
    if (isFirstLoad) {
        endFirstLoad();
        startTransitionForce(!canRecommend);
    } else if (!canRecommend) {
        // A replayed intro has no picture to wait for.
        startTransitionForce(true);
    }
    if (canRecommend) {
        if (auto out = planningOutView.lock())
            out->removeFromSuperview();
        planningOutView.reset();
        suitData = suit;
        showSuitPicture();
        categoryData = category;
        layoutInfoView();
        if (auto table = tableView.lock())
            table->reloadData();
        return;
    }
    auto out = planningOutView.lock();
    if (!out) {
        auto root = view();
        out = PlanningOutView::create(root->bounds());
        out->delegate = self();
        std::weak_ptr<DressPlanningViewController> weak = self();
        auto wire = [&](const std::weak_ptr<ui::Button>& button, void (DressPlanningViewController::*action)()) {
            if (auto b = button.lock()) {
                b->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
                    if (auto s = weak.lock())
                        ((*s).*action)();
                });
            }
        };
        wire(out->backButton, &DressPlanningViewController::exitPressed);
        wire(out->weixinButton, &DressPlanningViewController::shareToWeixinPressed);
        wire(out->qqButton, &DressPlanningViewController::shareToQQPressed);
        planningOutView = out;
    }
    out->layoutWithRecommendArray(recommendArray);
    planninArray = recommendArray;
    if (auto line = out->weatherLabel.lock())
        line->setText(weatherLine());
    if (auto content = contentView.lock())
        content->addSubview(out);
    suitData = recommendArray.value(0);
}

void DressPlanningViewController::showSuitPicture()
{
    auto picture = suitImageView.lock();
    if (!picture || !suitData)
        return;
    std::weak_ptr<DressPlanningViewController> weak = self();
    picture->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(suitData->picUrl),
                                [weak](const QOVAImageView::Result& result) {
                                    auto s = weak.lock();
                                    auto pictureView = s ? s->suitImageView.lock() : nullptr;
                                    if (!pictureView || result.image.isNull() || result.image.size().height <= 0)
                                        return;
                                    const ui::Size size = result.image.size();
                                    const ui::Rect b = s->view()->bounds();
                                    const double a = size.width / size.height;
                                    const double v = b.size.width / b.size.height;
                                    if (a < v) {
                                        pictureView->setFrame({{0, 0}, {b.size.width, b.size.width / a}});
                                    } else {
                                        const double w = a * b.size.height;
                                        pictureView->setFrame({{(b.size.width - w) / 2, 0}, {w, b.size.height}});
                                    }
                                    s->bgImageReady = true;
                                    s->startTransitionForce(false);
                                });
}

// The intro ---------------------------------------------------------------------------------------

void DressPlanningViewController::setupAnimateView()
{
    if (auto content = contentView.lock())
        content->setHidden(true);
    if (infoView_)
        infoView_->setHidden(true);
    if (auto tip = chooseCityTipView.lock())
        tip->setTransform(ui::Transform::scale(0, 0));
    auto root = view();
    if (auto old = animateView.lock())
        old->removeFromSuperview();
    auto intro = DressPlanningAnimateView::create(root->bounds());
    intro->delegate = self();
    intro->setBackgroundColor(kIntroAmber);
    root->insertSubview(intro, 0);
    animateView = intro;
    root->setUserInteractionEnabled(false);

    // The guard: an intro still up after 20 s is ended, whatever it waits for.
    const int generation = ++introGeneration_;
    std::weak_ptr<DressPlanningViewController> weak = self();
    base::after(kIntroGuard, [weak, generation] {
        auto s = weak.lock();
        if (!s || s->introGeneration_ != generation || s->animateView.expired())
            return;
        CommonUtils::popTipWithMessage(kNetworkTip);
        if (s->isFirstLoad)
            s->endFirstLoad();
        s->startTransitionForce(true);
    });
}

void DressPlanningViewController::startTransitionForce(bool force)
{
    auto intro = animateView.lock();
    if (!intro || intro->isTransitionRequested())
        return;
    if (force || bgImageReady)
        intro->startTransitionWithView(contentView.lock());
}

void DressPlanningViewController::dressPlanningAnimateViewDidEndTransition()
{
    if (auto intro = animateView.lock())
        intro->removeFromSuperview();
    animateView.reset();
    if (auto content = contentView.lock())
        content->layer().setMaskPath(std::nullopt);
    view()->setUserInteractionEnabled(true);
    if (showTipView) {
        showTipView = false;
        showTipViewWithAnimate();
    }
    auto card = infoView();
    card->setHidden(false);
    const ui::Point home = card->center();
    card->setCenter({home.x, home.y + card->height()});
    ui::animate(0.6, [&] { card->setCenter(home); });
}

// Place ----------------------------------------------------------------------------------------------

void DressPlanningViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    if (!locationData->isLocationLocal)
        return;
    if (locationData->locationType == QOVALocationData::LocationByString && !locationData->locationString.isEmpty()) {
        locationData->isLocationReliable = true;
        shouldShowWeatherAdvice = true;
        requestRecommendWithCategoryId(currentCategoryId, false, shouldReload, locationData);
        shouldReload = false;
        return;
    }
    if (!device::LocationManager::locationServicesEnabled()) {
        locationFailed(true);
        return;
    }
    if (locationManager)
        locationManager->stopUpdatingLocation();
    locationManager = std::make_shared<device::LocationManager>();
    locationManager->purpose = QStringLiteral("根据您当地的天气推荐搭配");
    locationManager->desiredAccuracy = 0;
    locationManager->delegate = self();
    locationManager->distanceFilter = 1000;
    checkLocationManagerAuthorizationStatus();
}

void DressPlanningViewController::checkLocationManagerAuthorizationStatus()
{
    using Status = device::AuthorizationStatus;
    const Status status = device::LocationManager::authorizationStatus();
    tempStatus = status;
    switch (status) {
    case Status::Restricted:
    case Status::Denied:
        if (requestAuthorizationForLocation)
            return;
        locationData->locationType = QOVALocationData::LocationByString;
        locationData->isLocationLocal = true;
        locationData->isLocationReliable = false;
        stopLocating();
        shouldShowWeatherAdvice = true;
        locationFailed(true);
        return;
    case Status::AuthorizedAlways:
    case Status::AuthorizedWhenInUse:
        if (locationManager)
            locationManager->startUpdatingLocation();
        return;
    case Status::NotDetermined:
        if (!locationManager)
            return;
        if (locationManager->respondsToRequestWhenInUseAuthorization()) {
            locationManager->requestWhenInUseAuthorization();
        } else {
            locationManager->startUpdatingLocation();
            requestAuthorizationForLocation = true;
        }
        return;
    }
}

void DressPlanningViewController::didChangeAuthorizationStatus(device::LocationManager&,
                                                                device::AuthorizationStatus status)
{
    if (status != tempStatus)
        checkLocationManagerAuthorizationStatus();
}

void DressPlanningViewController::stopLocating()
{
    if (locationManager) {
        locationManager->stopUpdatingLocation();
        locationManager.reset();
    }
}

void DressPlanningViewController::didUpdateToLocation(device::LocationManager&, const device::LocationFix& fix,
                                                      const device::LocationFix&)
{
    if (!isFirstLoad)
        return;
    requestAuthorizationForLocation = false;
    locationData->coordinate = {fix.latitude, fix.longitude};
    locationData->isLocationLocal = true;
    locationData->locationType = QOVALocationData::LocationByCoordinate;
    stopLocating();
    shouldShowWeatherAdvice = true;
    if (fix.horizontalAccuracy >= 0) {
        locationData->isLocationReliable = true;
        requestRecommendWithCategoryId(currentCategoryId, false, false, locationData);
    } else {
        locationData->isLocationReliable = false;
        locationFailed(false);
    }
}

void DressPlanningViewController::didFailWithError(device::LocationManager&, const device::LocationError&)
{
    if (!isFirstLoad)
        return;
    const bool refused = requestAuthorizationForLocation;
    requestAuthorizationForLocation = false;
    locationData->locationType = QOVALocationData::LocationByString;
    locationData->isLocationLocal = true;
    locationData->isLocationReliable = false;
    stopLocating();
    shouldShowWeatherAdvice = true;
    locationFailed(refused);
}

void DressPlanningViewController::locationFailed(bool refused)
{
    if (!settings().boolForKey(kChooseCityTipKey)) {
        auto tip = chooseCityTipView.lock();
        if (!tip) {
            const double W = planWidth(), H = planHeight();
            tip = std::make_shared<ui::ImageView>(
                ui::Rect{{10, H - kCardHeight - kBarHeight - 70}, {W - 20, 70}});
            tip->setImage(ui::Image::named(QStringLiteral("tipbg@2x.png"))
                              .resizable({13, 15, 21, 38}, ui::ResizingMode::Stretch));
            tip->setUserInteractionEnabled(true);
            auto text = std::make_shared<ui::Label>(ui::Rect{{9, 1}, {tip->width() - 10, 60}});
            text->setNumberOfLines(3);
            text->setLineBreakMode(ui::LineBreakMode::WordWrap);
            text->setFont(ui::Font::systemFont(14));
            text->setTextColor(ui::Color::white());
            text->setBackgroundColor(ui::Color::clear());
            tip->addSubview(text);
            chooseCityTipLabel = text;
            // In the list's first header, just above the card; made before
            // the header, it goes in when the header is.
            const double headerHeight = H - kCardHeight - kBarHeight;
            tip->setTop(headerHeight - 70);
            if (shadowHeaderView)
                shadowHeaderView->addSubview(tip);
            chooseCityTipView = tip;
            tipKeeper_ = tip;
        }
        if (auto text = chooseCityTipLabel.lock())
            text->setText(refused ? kRefusedTip : kFailedTip);
        tip->setTransform(ui::Transform::scale(0, 0));
        showTipView = true;
    }
    requestRecommendWithCategoryId(currentCategoryId, false, false, locationData);
}

void DressPlanningViewController::showTipViewWithAnimate()
{
    auto tip = chooseCityTipView.lock();
    if (!tip)
        return;
    std::weak_ptr<DressPlanningViewController> weak = self();
    std::weak_ptr<ui::ImageView> weakTip = tip;
    swellTipTo(tip, 0.9, [weakTip, weak](bool) {
        auto t = weakTip.lock();
        if (!t)
            return;
        ui::animate(0.3, [&] { t->setTransform(ui::Transform::identity()); }, [weakTip, weak](bool) {
            auto t = weakTip.lock();
            if (!t || !t->gestureRecognizers().empty())
                return;
            t->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
                if (auto s = weak.lock())
                    s->closeTip();
            }));
        });
    });
}

void DressPlanningViewController::hideTipViewWithAnimate()
{
    auto tip = chooseCityTipView.lock();
    if (!tip)
        return;
    std::weak_ptr<DressPlanningViewController> weak = self();
    std::weak_ptr<ui::ImageView> weakTip = tip;
    swellTipTo(tip, 0.1, [weakTip, weak](bool) {
        if (auto t = weakTip.lock())
            t->removeFromSuperview();
        if (auto s = weak.lock()) {
            s->chooseCityTipView.reset();
            s->tipKeeper_.reset();
        }
    });
}

void DressPlanningViewController::closeTip()
{
    settings().setBool(kChooseCityTipKey, true);
    if (!chooseCityTipView.expired())
        hideTipViewWithAnimate();
}

void DressPlanningViewController::chooseCity()
{
    auto picker = std::make_shared<QOVASelectRegionController>();
    picker->delegate = self();
    auto nav = std::make_shared<ui::NavigationController>(picker);
    nav->setNavigationBarHidden(true);
    presentViewController(nav, true);
    closeTip();
}

void DressPlanningViewController::selectCity(const QString& city)
{
    if (locationData->locationType == QOVALocationData::LocationByString && locationData->locationString == city)
        return;
    locationData->isLocationLocal = true;
    locationData->isLocationReliable = true;
    locationData->locationString = city;
    locationData->locationType = QOVALocationData::LocationByString;
    settings().setString(kUserLocationCityKey, city);
    settings().synchronize();
    shouldShowWeatherAdvice = true;
    requestRecommendWithCategoryId(currentCategoryId, true, false, locationData);
}

// Actions ------------------------------------------------------------------------------------------

void DressPlanningViewController::exitPressed()
{
    popViewControllerAnimated(true);
}

void DressPlanningViewController::likePressed()
{
    if (!suitData || suitData->isCollected)
        return;
    auto heart = collectImage.lock();
    auto button = collectButton.lock();
    if (heart)
        CommonUtils::imageViewZoom(heart, view(), 5);
    const int n = suitData->collectCount;
    CommonUtils::popTipWithMessage(n <= 19 ? QStringLiteral("你是第%1位慧眼识这个搭配的哦~").arg(n + 1)
                                           : QStringLiteral("有%1人和你一样喜欢这个搭配哦~").arg(n + 1));
    if (heart)
        heart->setImage(violet(QStringLiteral("dressPlanLike@2x.png")));
    if (button)
        button->setUserInteractionEnabled(false);
    // The reply keeps the screen and the button alive until it has run.
    auto keep = self();
    auto suit = suitData;
    QOVADotNetAPIManager::collectRecommendWithSuitId(suit->suitId, suit->userId,
                                                     [keep, suit, heart, button](const DotNetError& error) {
                                                         if (error) {
                                                             CommonUtils::popTipWithMessage(error->message);
                                                             if (heart)
                                                                 heart->setImage(violet(QStringLiteral("dressPlanDisLike@2x.png")));
                                                         } else {
                                                             suit->isCollected = true;
                                                         }
                                                         if (button)
                                                             button->setUserInteractionEnabled(true);
                                                     });
}

void DressPlanningViewController::retryPressed()
{
    auto content = contentView.lock();
    if (!content)
        return;
    const double W = planWidth(), H = planHeight();
    std::weak_ptr<DressPlanningViewController> weak = self();
    if (!blurImageView) {
        auto picture = suitImageView.lock();
        auto blur = std::make_shared<ui::ImageView>(picture ? picture->frame() : content->bounds());
        blur->setUserInteractionEnabled(true);
        blur->setAlpha(0);
        blur->setContentMode(ui::ContentMode::ScaleAspectFit);
        blur->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto s = weak.lock())
                s->hidePlanningCatagoryView();
        }));
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto s = weak.lock())
                s->hidePlanningCatagoryView();
        });
        swipe->direction = ui::SwipeDirection::Right;
        blur->addGestureRecognizer(swipe);
        blurImageView = blur;
        // A full-screen blur takes longer than a frame: it is made on the
        // background pool and faded in when ready.
        const ui::Image source = picture ? picture->image() : ui::Image();
        if (!source.isNull()) {
            std::weak_ptr<ui::ImageView> weakBlur = blur;
            base::onBackground<ui::Image>([source] { return ui::blurredImage(source, kBlurRadius, kBlurIterations); },
                                          [weakBlur](ui::Image blurred) {
                                              auto b = weakBlur.lock();
                                              if (!b)
                                                  return;
                                              ui::Transition fade;
                                              fade.duration = 0.2;
                                              ui::transitionWithView(*b, fade, [&] { b->setImage(blurred); });
                                          });
        }
    }
    content->addSubview(blurImageView);
    if (!panel) {
        panel = std::make_shared<PlanningCategoryViewController>();
        panel->view()->setFrame({{W, 0}, {kPanelWidth, H}});
        addChildViewController(panel);
        panel->delegate = self();
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto s = weak.lock())
                s->hidePlanningCatagoryView();
        });
        swipe->direction = ui::SwipeDirection::Right;
        panel->view()->addGestureRecognizer(swipe);
        planningCategoryViewController = panel;
    }
    auto panelView = panel->view();
    panelView->setFrame({{W, 0}, {kPanelWidth, H}});
    const bool appearing = !panelView->superview();
    if (appearing)
        panel->beginAppearanceTransition(true, true);
    content->addSubview(panelView);
    auto blur = blurImageView;
    std::weak_ptr<PlanningCategoryViewController> weakPanel = panel;
    ui::animate(kPanelSlide, [&] {
        panelView->setLeft(W - kPanelWidth);
        blur->setAlpha(1);
    }, [weakPanel, appearing](bool) {
        if (auto p = weakPanel.lock(); p && appearing)
            p->endAppearanceTransition();
    });
}

void DressPlanningViewController::hidePlanningCatagoryView()
{
    if (!panel || !panel->viewIfLoaded() || !panel->viewIfLoaded()->superview())
        return;
    const double W = planWidth();
    auto panelView = panel->view();
    auto blur = blurImageView;
    // The panel's screen goes away as its view leaves (its reminder settings
    // are scheduled then).
    panel->beginAppearanceTransition(false, true);
    std::weak_ptr<PlanningCategoryViewController> weakPanel = panel;
    std::weak_ptr<ui::ImageView> weakBlur = blur;
    ui::animate(kPanelSlide, [&] {
        panelView->setLeft(W);
        if (blur)
            blur->setAlpha(0);
    }, [weakPanel, weakBlur](bool) {
        if (auto p = weakPanel.lock()) {
            if (auto v = p->viewIfLoaded())
                v->removeFromSuperview();
            p->endAppearanceTransition();
        }
        if (auto b = weakBlur.lock())
            b->removeFromSuperview();
    });
}

void DressPlanningViewController::refreshRecommendWithNewCategoryId(
    int categoryId, std::function<void(const std::optional<net::Error>& error)> block)
{
    currentCategoryId = categoryId;
    shouldShowWeatherAdvice = false;
    std::weak_ptr<DressPlanningViewController> weak = self();
    QOVADotNetAPIManager::getRecommendWithCategoryId(
        categoryId, true, false, placeForRequest(locationData),
        [weak, block](bool canRecommend, const std::shared_ptr<QOVASuitData>& suit, const QString& link,
                      const std::shared_ptr<RecommendCategoryData>& category, const QOVASuitList& suits,
                      const std::shared_ptr<QOVALocationData>& replyLocation, const DotNetError& error) {
            auto s = weak.lock();
            if (error) {
                if (block)
                    block(error);
                return;
            }
            if (!s) {
                if (block)
                    block(std::nullopt);
                return;
            }
            s->takeReportedPlace(replyLocation);
            if (block)
                block(std::nullopt);
            s->hidePlanningCatagoryView();
            // The next opening blurs the new picture; the old copy leaves with
            // the close animation.
            s->blurImageView.reset();
            s->refreshRecommendWithCanRecommend(canRecommend, suit, link, category, suits);
        });
}

QString DressPlanningViewController::getShareContent() const
{
    const QString city = locationData ? locationData->city : QString();
    const QString temperature = locationData ? locationData->temperature : QString();
    const QString advice = suitData ? suitData->recommendDescription : QString();
    if (city.isEmpty() || temperature.isEmpty() || advice.isEmpty())
        return kShareDefault;
    return QStringLiteral("【明天穿什么】%1，%2，%3").arg(city, temperature, advice);
}

void DressPlanningViewController::shareToWeixinPressed()
{
    // Without the messaging app nothing is sent, so nothing will come back.
    shareStarted_ = device::MessagingAppKit::shared().isAppInstalled();
    if (auto app = QOVAAppDelegate::shared())
        app->sendMediaToWeixinWithImage(ui::Image(), getShareContent(), QOVALocalNoticeManager::appStorePageLink());
    QOVAGlobalInstance::sharedInstance()->shareType = kShareType;
    QOVADotNetAPIManager::shareStatisticsWithShareType(kShareType, 103, nullptr);
}

void DressPlanningViewController::shareToQQPressed()
{
    auto& qq = device::SocialNetworkKit::shared();
    shareStarted_ = qq.isQQInstalled() && qq.isQQSupportApi();
    if (auto app = QOVAAppDelegate::shared())
        app->sendMediaToQQWithImageURL(QString(), QString(), getShareContent(),
                                       QOVALocalNoticeManager::appStorePageLink());
    QOVAGlobalInstance::sharedInstance()->shareType = kShareType;
    QOVADotNetAPIManager::shareStatisticsWithShareType(kShareType, 107, nullptr);
}

void DressPlanningViewController::weixinShareSuccess()
{
    // Shares made elsewhere in the app earn nothing here.
    if (!shareStarted_)
        return;
    shareStarted_ = false;
    setupAnimateView();
    startTransitionForce(false);
    shouldShowWeatherAdvice = true;
    requestRecommendWithCategoryId(0, true, true, locationData);
}

void DressPlanningViewController::didTouchImageViewAtIndex(int index)
{
    const auto suit = planninArray.value(index);
    if (!suit)
        return;
    auto detail = std::make_shared<SuitDetailViewController>();
    detail->setUserId(suit->userId);
    detail->setSuitId(suit->suitId);
    detail->setSuitData(suit);
    detail->hidesBottomBarWhenPushed = true;
    pushViewController(detail, true);
}

void DressPlanningViewController::buyPackageWithSuitData(const std::shared_ptr<QOVASuitData>&)
{
    if (!suitData)
        return;
    pushViewController(screens::directory().orders.suitSkuInfo(suitData->suitId, suitData->userId), true);
}
