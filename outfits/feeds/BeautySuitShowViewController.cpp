/*
 * Shows the outfit-show home: a banner of activities, plus two SuitShowGroupView panels for real
 * photos and flat-lays, each of which opens the list screen of its kind. The constructor fills the
 * arrays from a cached dictionary. viewDidLoad builds the views, shows that cached content, and
 * fetches from the service if the cache is older than kFreshSeconds. A successful reply is stamped
 * with the time, parsed, saved and shown again. The screen serves as the banner's data source and
 * delegate. A repeating timer turns banner pages only while the screen is visible and there is
 * more than one page. The timer restarts on each page change and stops on disappear and
 * destruction.
 */
#include "outfits/feeds/BeautySuitShowViewController.h"

#include "outfits/feeds/BeautySuitShowListViewController.h"

#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/KeyedList.h"
#include "core/QOVAGoodsListData.h"
#include "core/ZNExtended.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

#include "platform/base/run_loop.h"
#include "platform/base/timer.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/scroll_view.h"

#include <cmath>

namespace showhome {

// Used for the real-photo tile and all the texts of the activity header.
const ui::Color kPink = ui::Color::rgb255(255, 121, 168);

// Builds a label with a clear background; every label on this screen comes from here.
std::shared_ptr<ui::Label> clearLabel(const ui::Rect& frame, const ui::Font& font, const ui::Color& color,
                                      ui::TextAlignment alignment, const QString& text)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(alignment);
    label->setText(text);
    return label;
}

// Opens the lists of a kind the way the link router pushes.
void openShowList(int suitFrom)
{
    // The kind is set before the push, so it is in place before the list's view loads; setSuitFrom
    // turns any value but 1 into 0.
    auto list = std::make_shared<BeautySuitShowListViewController>();
    list->setSuitFrom(suitFrom);
    screens::directory().appShell.pushViewController(list);
}

} // namespace showhome

// Group panel -------------------------------------------------------------------------

SuitShowGroupView::SuitShowGroupView(const ui::Rect& frame)
    : View(frame)
{
    using showhome::clearLabel;
    // The panel is laid out on a 300-unit grid across width W−20, so a 320-wide screen gives e =
    // 1.
    const double e = (device::info().screenWidth - 20) / 300;
    setBackgroundColor(ui::Color::clear());
    button = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {199 * e, 75 * e}});
    // Opens the list of the kind that layoutWithSuitGroupType stores in the button's tag.
    button->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { enterSuitListPressed(); }, this);
    addSubview(button);
    titleLabel = clearLabel({{9 * e, 20 * e}, {100 * e, 20 * e}}, ui::Font::boldSystemFont(20 * e), ui::Color::white(),
                            ui::TextAlignment::Left, QString());
    titleLabel->setUserInteractionEnabled(false);
    button->addSubview(titleLabel);
    descriptionLabel = clearLabel({{9 * e, titleLabel->bottom() + 5 * e}, {120 * e, 11 * e}}, ui::Font::boldSystemFont(11 * e),
                                  ui::Color::white(), ui::TextAlignment::Left, QString());
    descriptionLabel->setUserInteractionEnabled(false);
    button->addSubview(descriptionLabel);
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{button->width() - 20 * e, 30 * e}, {8 * e, 15 * e}});
    arrow->setImage(ui::Image::named(QStringLiteral("buySuitArrow@2x.png")));
    arrow->setUserInteractionEnabled(false);
    button->addSubview(arrow);

    // The left column is the tile (75) plus a gap (1) plus two pictures 155 high side by side, 231
    // in all. The right column is two 115-high pictures plus a gap, also 231. Widths are 199+1+99
    // = 299, within the 300 grid.
    const double tileBottom = button->bottom(), tileRight = button->right(), tileTop = button->top();
    const ui::Rect frames[4] = {
        {{0, tileBottom + e}, {99 * e, 155 * e}},
        {{99 * e + e, tileBottom + e}, {99 * e, 155 * e}},
        {{tileRight + e, tileTop}, {99 * e, 115 * e}},
        {{tileRight + e, tileTop + 115 * e + e}, {99 * e, 115 * e}},
    };
    for (int slot = 0; slot < 4; ++slot) {
        auto picture = std::make_shared<QOVAImageView>(frames[slot]);
        // The tag holds the slot index.
        picture->setTag(slot);
        picture->setUserInteractionEnabled(true);
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->setBackgroundColor(ui::Color::rgb255(238, 240, 241));
        picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
            enterSuitListPressed(); // a picture opens the lists too, not its own outfit
        }));
        // A 44-high strip at the picture's foot, holding a heart and a like count; it stays hidden
        // until an image has loaded.
        auto overlay = std::make_shared<ui::ImageView>(ui::Rect{{0, picture->height() - 44}, {picture->width(), 44}});
        overlay->setImage(ui::Image::named(QStringLiteral("showSuitGradualBg@2x.png")));
        overlay->setContentMode(ui::ContentMode::ScaleToFill);
        overlay->setTag(kOverlayTag);
        overlay->setHidden(true);
        auto heart = std::make_shared<ui::ImageView>(ui::Rect{{overlay->width() - 40, 26}, {13, 12}});
        heart->setImage(ui::Image::named(QStringLiteral("newDisLikeImage.png")));
        overlay->addSubview(heart);
        auto count = clearLabel({{overlay->width() - 25, 28}, {21, 10}}, ui::Font::systemFont(10), ui::Color::white(),
                                ui::TextAlignment::Center, QString());
        // The count shrinks to fit its 21-point width.
        count->setAdjustsFontSizeToFitWidth(true);
        count->setTag(kCountTag);
        overlay->addSubview(count);
        picture->addSubview(overlay);
        addSubview(picture);
        imageViewsArray.append(picture);
    }
}

void SuitShowGroupView::layoutWithSuitGroupType(int type, const QList<std::shared_ptr<QOVASuitData>>& suits)
{
    // The tag keeps the kind (1 flat-lays, any other value real photos) for enterSuitListPressed.
    button->setTag(type);
    suitArray = suits;
    const ui::Color tileColor = type == 1 ? ui::Color::rgb255(223, 168, 225) : showhome::kPink;
    button->setImage(CommonUtils::imageFromColor(tileColor, button->bounds().size), ui::ControlStates::Normal);
    titleLabel->setText(type == 1 ? QStringLiteral("平铺搭配") : QStringLiteral("真人实拍"));
    descriptionLabel->setText(type == 1 ? QStringLiteral("发挥创意，单品巧搭配") : QStringLiteral("分享每一天的穿搭"));
    // Every slot is visited, so a slot beyond the given outfits is cleared rather than left as
    // before.
    for (int slot = 0; slot < imageViewsArray.size(); ++slot) {
        auto picture = imageViewsArray.at(slot);
        auto overlay = picture->viewWithTag(kOverlayTag);
        // Hidden first on each layout; only a successful image load shows it again.
        if (overlay)
            overlay->setHidden(true);
        if (slot >= suits.size() || !suits.at(slot)) {
            // No outfit for this slot any more: nothing of an earlier one stays.
            picture->setWebImageWithURL(QString());
            picture->setImage(ui::Image());
            continue;
        }
        const auto suit = suits.at(slot);
        // The callback holds the overlay weakly and copies the like count, so it keeps no view
        // alive.
        std::weak_ptr<ui::View> weakOverlay = overlay;
        const int likes = suit->collectCount;
        picture->setWebImageWithURL(CommonUtils::thumbnailUrlString(suit->picUrl, 300),
                                    [weakOverlay, likes](const QOVAImageView::Result& result) {
                                        auto shown = weakOverlay.lock();
                                        // A failed load leaves the overlay hidden.
                                        if (!shown || result.image.isNull())
                                            return;
                                        shown->setHidden(false);
                                        if (auto count = std::dynamic_pointer_cast<ui::Label>(shown->viewWithTag(kCountTag)))
                                            count->setText(QString::number(likes));
                                    });
    }
}

void SuitShowGroupView::enterSuitListPressed()
{
    showhome::openShowList(button->tag());
}

// Screen ------------------------------------------------------------------------------------

BeautySuitShowViewController::BeautySuitShowViewController()
{
    trackedViewName = QStringLiteral("晒美搭主页");
    // An absent cache gives an empty map, so all three lists start empty.
    generateArraysFromDict(QOVALocalDataManager::loadBeautyShowDictFromLocal().value_or(QVariantMap()));
}

BeautySuitShowViewController::~BeautySuitShowViewController()
{
    // Stops the repeating timer when the screen is destroyed.
    invalidateTimer();
}

void BeautySuitShowViewController::generateArraysFromDict(const QVariantMap& dict)
{
    activitiesArray = readKeyedList<QOVAActivityData>(dict, QStringLiteral("activities"));
    tilingSuitsArray = readKeyedList<QOVASuitData>(dict, QStringLiteral("tilingSuits"));
    realSuitsArray = readKeyedList<QOVASuitData>(dict, QStringLiteral("realSuits"));
    // The time stamped into the saved dictionary by getDataFromServer.
    lastRefreshTime = safeLongLongForKey(dict, kLastRefreshTimeKey);
}

void BeautySuitShowViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    using showhome::clearLabel;
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    auto self = std::static_pointer_cast<BeautySuitShowViewController>(shared_from_this());
    std::weak_ptr<BeautySuitShowViewController> weak = self;

    auto bar = NaviBarView::create(1, 3);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    bar->setTitle(QStringLiteral("晒美搭"));
    if (bar->rightButton)
        bar->rightButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto screen = weak.lock())
                screen->uploadPressed();
        });

    // The scroller starts 3 points above the bar's bottom and fills the rest of the screen.
    auto scroller = std::make_shared<ui::ScrollView>(ui::Rect{{0, bar->bottom() - 3}, {W, H - (bar->bottom() - 3)}});
    scroller->setShowsVerticalScrollIndicator(false);
    scroller->setBackgroundColor(ui::Color::clear());
    view()->addSubview(scroller);
    scrollView = scroller;
    mainScrollView = scroller;

    const double bannerW = W - 28;
    // The banner keeps a 640:325 ratio: width 375 gives bannerW 347 and bannerH about 176.2.
    const double bannerH = bannerW * 325 / 640;
    // Box height is the 50-high header, the banner and 5 points below it.
    auto box = std::make_shared<ui::View>(ui::Rect{{10, 10}, {W - 20, bannerH + 55}});
    box->setBackgroundColor(ui::Color::white());
    scroller->addSubview(box);
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W - 20, 50}});
    header->setBackgroundColor(ui::Color::white());
    header->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->allActivitiesTapped();
    }));
    auto mark = std::make_shared<ui::ImageView>(ui::Rect{{5, 23}, {13, 12}});
    mark->setImage(ui::Image::named(QStringLiteral("suitActivity@2x.png")));
    header->addSubview(mark);
    box->addSubview(header);
    auto suitWord = clearLabel({{17, 15}, {50, 22}}, ui::Font::boldSystemFont(22), showhome::kPink, ui::TextAlignment::Right,
                               QStringLiteral("搭配"));
    box->addSubview(suitWord);
    box->addSubview(clearLabel({{suitWord->right(), suitWord->top() + 6}, {45, 14}}, ui::Font::boldSystemFont(14), showhome::kPink,
                               ui::TextAlignment::Left, QStringLiteral("活动")));
    auto past = clearLabel({{box->width() - 95, 22}, {77, 11}}, ui::Font::boldSystemFont(11), showhome::kPink,
                           ui::TextAlignment::Right, QStringLiteral("往期活动"));
    box->addSubview(past);
    box->addSubview(clearLabel({{past->right() + 2, past->top() - 2}, {20, 15}}, ui::Font::boldSystemFont(15), showhome::kPink,
                               ui::TextAlignment::Left, QStringLiteral("〉")));
    // The labels take no touches, so taps on them reach the header that opens all activities.
    for (const auto& label : box->subviews())
        if (std::dynamic_pointer_cast<ui::Label>(label))
            label->setUserInteractionEnabled(false);

    auto banner = std::make_shared<CycleScrollView>(ui::Rect{{4, 50}, {bannerW, bannerH}});
    banner->setUserInteractionEnabled(true);
    banner->delegate = std::static_pointer_cast<CycleScrollViewDelegate>(self);
    box->addSubview(banner);
    advScrollView = banner;
    banner->setDataSource(std::static_pointer_cast<CycleScrollViewDatasource>(self));

    // Uses the same 231/300 ratio as the panel's own grid.
    const double panelH = (W - 20) * 231 / 300;
    auto real = std::make_shared<SuitShowGroupView>(ui::Rect{{10, box->bottom() + 10}, {W - 20, panelH}});
    scroller->addSubview(real);
    realGroupView = real;
    auto tiling = std::make_shared<SuitShowGroupView>(ui::Rect{{10, real->bottom() + 10}, {W - 20, panelH}});
    scroller->addSubview(tiling);
    tilingGroupView = tiling;
    // The content ends 10 points below the flat-lay panel.
    scroller->setContentSize({W, tiling->bottom() + 10});

    // The bar is added last, so it sits above the scroller, which overlaps it by 3 points.
    view()->addSubview(bar);
    showContent();
    // Cached content is shown first; the service is asked only when the stamp is older than
    // kFreshSeconds.
    if (base::now() - double(lastRefreshTime) > kFreshSeconds)
        getDataFromServer();
}

void BeautySuitShowViewController::showContent()
{
    if (auto banner = advScrollView.lock())
        banner->reloadData();
    // Kind 0 for real photos and 1 for flat-lays, matching the list screen's suitFrom.
    if (auto real = realGroupView.lock())
        real->layoutWithSuitGroupType(0, realSuitsArray);
    if (auto tiling = tilingGroupView.lock())
        tiling->layoutWithSuitGroupType(1, tilingSuitsArray);
}

void BeautySuitShowViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // enableTimer checks this flag, so no timer starts while the screen is hidden.
    onScreen_ = true;
    resetTimer();
}

void BeautySuitShowViewController::viewWillDisappear(bool animated)
{
    QOVAViewController::viewWillDisappear(animated);
    // A popped or covered screen turns no pages (and the timer would keep it alive).
    onScreen_ = false;
    invalidateTimer();
}

void BeautySuitShowViewController::getDataFromServer()
{
    // The content is hidden while the request runs, and shown again on both success and failure.
    if (auto scroller = scrollView.lock())
        scroller->setHidden(true);
    waitingView()->startAnimating();
    std::weak_ptr<BeautySuitShowViewController> weak =
        std::static_pointer_cast<BeautySuitShowViewController>(shared_from_this());
    QOVADotNetAPIManager::getBeautySuitShowInfoWithBlock([weak](const QVariantMap& data, const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto scroller = self->scrollView.lock())
            scroller->setHidden(false);
        self->waitingView()->stopAnimating();
        if (error) {
            // On failure, the arrays and views keep their earlier content.
            CommonUtils::popTipWithMessage(error->message);
            return;
        }
        QVariantMap stored = data;
        // The stamp is merged into the dictionary before parsing and saving, so the cache carries
        // its own time.
        stored.insert(kLastRefreshTimeKey, base::now());
        self->generateArraysFromDict(stored);
        QOVALocalDataManager::saveBeautyShowDictToLocal(stored);
        self->showContent();
    });
}

void BeautySuitShowViewController::uploadPressed()
{
    if (auto app = QOVAAppDelegate::shared(); app && app->mainTabViewController)
        app->mainTabViewController->takePhotoWithSuitFrom(-1);
}

void BeautySuitShowViewController::allActivitiesTapped()
{
    if (auto list = screens::directory().content.activityList()) {
        list->hidesBottomBarWhenPushed = true;
        pushViewController(list, true);
    }
}

void BeautySuitShowViewController::advScrollViewTap(int index)
{
    // A tap on an index out of range or with a null activity is ignored.
    if (index < 0 || index >= activitiesArray.size() || !activitiesArray.at(index))
        return;
    if (auto detail = screens::directory().content.activityDetail(activitiesArray.at(index)->activityId))
        pushViewController(detail, true);
}

std::shared_ptr<ui::View> BeautySuitShowViewController::pageAtIndex(int index)
{
    auto banner = advScrollView.lock();
    // Pages take the banner's size, or zero size if the banner is gone.
    const ui::Size size = banner ? banner->bounds().size : ui::Size{};
    auto page = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, size});
    page->setTag(index);
    page->setUserInteractionEnabled(true);
    page->setContentMode(ui::ContentMode::ScaleAspectFill);
    page->setClipsToBounds(true);
    std::weak_ptr<BeautySuitShowViewController> weak =
        std::static_pointer_cast<BeautySuitShowViewController>(shared_from_this());
    // The tap reports the index captured when the page was made.
    page->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, index](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->advScrollViewTap(index);
    }));
    // Only an existing activity gets an image; other pages stay blank.
    if (index >= 0 && index < activitiesArray.size() && activitiesArray.at(index))
        page->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(activitiesArray.at(index)->image));
    return page;
}

void BeautySuitShowViewController::pageDidChanged()
{
    // Restarts the count after each page change, so the next automatic turn waits a full interval.
    resetTimer();
}

void BeautySuitShowViewController::resetTimer()
{
    // Invalidates first, so no more than one timer ever runs.
    invalidateTimer();
    enableTimer();
}

void BeautySuitShowViewController::invalidateTimer()
{
    if (scrollTimer)
        scrollTimer->invalidate();
    scrollTimer.reset();
}

void BeautySuitShowViewController::enableTimer()
{
    // No timer starts while off screen, without a banner, or with one page or none.
    if (!onScreen_ || !advScrollView.lock() || numberOfPages() <= 1)
        return;
    std::weak_ptr<BeautySuitShowViewController> weak =
        std::static_pointer_cast<BeautySuitShowViewController>(shared_from_this());
    // Repeats every kBannerInterval and holds the screen weakly.
    scrollTimer = base::Timer::scheduled(kBannerInterval, true, [weak](base::Timer&) {
        if (auto screen = weak.lock())
            screen->scrollPage();
    });
}

void BeautySuitShowViewController::scrollPage()
{
    if (auto banner = advScrollView.lock())
        banner->moveToNextPage();
}
