// Tomorrow's outfit: the screen's making, its views and the weather card.

#include "outfits/detail/DressPlanningViewController.h"

#include "outfits/detail/DressPlanningParts.h"

#include "api/QOVALocationData.h"
#include "app/QOVALocalNoticeManager.h"
#include "app/SocialNotifications.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "platform/base/clock.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleTableView.h"

#include <cmath>

namespace dressplanning {

base::UserDefaults& settings()
{
    // Every key this screen stores, such as the saved city and the last entry time, goes to the
    // standard user defaults.
    return base::UserDefaults::standard();
}

double planWidth()
{
    // The plan's width and height are the whole screen, as `device::info()` reports it, not the
    // view's frame.
    return device::info().screenWidth;
}

double planHeight()
{
    return device::info().screenHeight;
}

ui::Image violet(const QString& file)
{
    // Loads the image file and tints it kViolet, the colour of the card's labels.
    return CommonUtils::tintImage(CommonUtils::imageFromFile(file), kViolet);
}

} // namespace dressplanning

using dressplanning::kVeilAlpha;
using dressplanning::kViolet;
using dressplanning::planHeight;
using dressplanning::planWidth;
using dressplanning::settings;
using dressplanning::violet;

namespace {

std::shared_ptr<ui::Label> cardLabel(const ui::Rect& frame, double size)
{
    // Card labels have a clear background over the translucent card and violet text at the size
    // given.
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(kViolet);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

} // namespace

DressPlanningViewController::DressPlanningViewController()
{
    pageId = kPageId;
    trackedViewName = QStringLiteral("明天穿什么主页面");
    // Observed for the screen's whole life; only a share this screen started
    // earns the shared request.
    shareObserver_ = base::ScopedObserver(socialnotify::kShareUtilsSuccess, [this](const base::Notification&) {
        // Runs on every share success posted anywhere in the app while this screen exists.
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
    // An empty saved city means there is no chosen place, so the location falls back to asking for
    // coordinates.
    locationData->locationType = locationData->locationString.isEmpty() ? QOVALocationData::LocationByCoordinate
                                                                        : QOVALocationData::LocationByString;
    locationData->isLocationReliable = false;

    QOVALocalNoticeManager::removeTodayDressPlanNotification();
    // Records the entry time as whole seconds: a clock of 12345.9 is stored as 12345.
    // `synchronize` writes the value out at once.
    settings().setInteger(QOVALocalNoticeManager::kDressPlanLastEnterTimeKey, qint64(std::floor(base::now())));
    settings().synchronize();
}

DressPlanningViewController::~DressPlanningViewController()
{
    // Location updates run only if a manager was created. They are stopped here so the manager
    // does not keep reporting once the screen is gone.
    if (locationManager)
        locationManager->stopUpdatingLocation();
}

std::shared_ptr<DressPlanningViewController> DressPlanningViewController::self()
{
    // `shared_from_this` requires that a `shared_ptr` already owns the controller. In the
    // constructor it would throw `std::bad_weak_ptr`, so `self()` is used only from `viewDidLoad`
    // onward.
    return std::static_pointer_cast<DressPlanningViewController>(shared_from_this());
}

void DressPlanningViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = planWidth(), H = planHeight();
    auto me = self();
    // The button and gesture actions capture this weak pointer. The views that hold those actions
    // belong to the controller, so a strong capture would keep the controller alive through its
    // own views.
    std::weak_ptr<DressPlanningViewController> weak = me;
    auto root = view();

    auto content = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, H}});
    content->setBackgroundColor(ui::Color::lightGray());
    content->setClipsToBounds(true);
    root->addSubview(content);
    contentView = content;

    // Layers are added in order: the picture at the bottom, the table over it, and the bar last,
    // so the bar stays on top of the scrolling list.
    auto picture = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {W, H}});
    picture->setBackgroundColor(ui::Color::white());
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    content->addSubview(picture);
    suitImageView = picture;

    // The table starts below the bar and is shorter by the bar's height. The header heights are
    // worked out from this offset.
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
    // The bar background starts transparent. `scrollViewDidScroll` fades it in once the list
    // leaves the top.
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

    // The intro is set up only on the first load.
    if (isFirstLoad)
        setupAnimateView();
}

std::shared_ptr<ui::View> DressPlanningViewController::infoView()
{
    // Built once and cached; later calls return the same card.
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
    // The tap's delegate is the controller, whose `shouldReceiveTouch` lets the like button keep
    // its own taps.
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
    // Each frame hangs off an earlier one, so the order matters. With W = 375: "明天" spans x 13 to
    // 57, the icon starts at 63, the temperature spans 99 to 207, and the city spans 208 to 350.
    // The triangle then sits at 352.
    auto area = cardLabel({{temp->right() + 1, tomorrow->top()}, {W - 25 - (temp->right() + 1), 22}}, 18);
    area->setTextAlignment(ui::TextAlignment::Right);
    area->setUserInteractionEnabled(true);
    card->addSubview(area);
    areaLabel = area;
    // The touch area is 20 wider on each side than the city label. It is added after the label, so
    // it lies above it and takes the tap for `chooseCity`.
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

    // The like button sits 20 right of the advice text (at 308 when W = 375) and 16 below the city
    // row.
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
    // The heart is a separate image centred on the button. It takes no touches, so taps fall
    // through to the button. `layoutInfoView` swaps its image between liked and not liked.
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

    // The caption's x is 120 on a 320-wide screen. Half of any extra width is added, so at W = 375
    // it is 147.5.
    auto caption = cardLabel({{(W - 320) / 2 + 120, lower->bottom() + 5}, {60, 16}}, 13);
    caption->setText(QStringLiteral("搭配单品"));
    caption->setTextAlignment(ui::TextAlignment::Center);
    card->addSubview(caption);
    const ui::Image arrows = violet(QStringLiteral("doubleWhiteArrow@2x.png"));
    auto arrowView = std::make_shared<ui::ImageView>(ui::Rect{{caption->right(), 0}, arrows.size()});
    arrowView->setImage(arrows);
    // The arrows start at the caption's right edge and are centred on its line.
    arrowView->setCenter({arrowView->center().x, caption->center().y});
    card->addSubview(arrowView);

    infoView_ = card;
    layoutInfoView();
    // The card is filled before it is returned, but it is returned hidden.
    card->setHidden(true);
    return card;
}

void DressPlanningViewController::layoutInfoView()
{
    // Does nothing until `infoView()` has built the card; the labels are then empty weak pointers.
    if (!infoView_)
        return;
    if (auto l = tempLabel.lock())
        l->setText(locationData->temperature);
    if (auto l = advicdLabel.lock()) {
        const QString description = suitData ? suitData->recommendDescription : QString();
        // The suit's description is shown only when weather advice is on and the description is
        // non-empty. Otherwise the category's content is shown, or nothing when there is no
        // category.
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
    // Codes are 1-based: 1 gives the first name and 17 the last. A value of 0, a negative value or
    // one above 17 gives an empty string.
    return code >= 1 && code <= names.size() ? names.at(code - 1) : QString();
}

QString DressPlanningViewController::weatherLine() const
{
    // An unknown weather code gives an empty name, which leaves two spaces after "明天".
    return QStringLiteral("明天 %1 %2 %3")
        .arg(weatherName(locationData->weather), locationData->temperature, locationData->city);
}
