// Tomorrow's outfit: the buttons' actions (like, the occasion panel, shares)
// and the screens they open.

#include "outfits/detail/DressPlanningViewController.h"

#include "outfits/detail/DressPlanningParts.h"

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVALocationData.h"
#include "app/QOVAAppDelegate.h"
#include "app/QOVALocalNoticeManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVASuitData.h"
#include "outfits/detail/SuitDetailViewController.h"
#include "platform/base/dispatch.h"
#include "platform/device/social_kits.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/effects.h"
#include "platform/views/image_view.h"
#include "platform/views/transition.h"
#include "ui/QOVAImageView.h"
#include "ui/ScreenDirectory.h"

using dressplanning::planHeight;
using dressplanning::planWidth;
using dressplanning::violet;

namespace {

// Seconds the category panel takes to slide in or out. Opening and closing both use it, so the
// blur fades in step with the panel.
constexpr double kPanelSlide = 0.5;
// Blur strength and repeat count passed to ui::blurredImage for the panel's background.
constexpr double kBlurRadius = 10;
constexpr int kBlurIterations = 5;
// Share text used when the city, temperature or advice is missing.
const QString kShareDefault = QStringLiteral("【明天穿什么】朵拉小百搭推荐");

} // namespace

void DressPlanningViewController::exitPressed()
{
    popViewControllerAnimated(true);
}

// Likes the shown suit once; nothing happens with no suit or one already liked. The heart and the
// disabled button change before the request, and an error turns the heart back. The button is
// enabled again either way, but isCollected is set only on success, so a failed like can be tried
// again.
void DressPlanningViewController::likePressed()
{
    if (!suitData || suitData->isCollected)
        return;
    auto heart = collectImage.lock();
    auto button = collectButton.lock();
    if (heart)
        CommonUtils::imageViewZoom(heart, view(), 5);
    // The tip counts this like in. Up to 19 earlier likes use the first wording, so 19 shows 20;
    // from 20 on, the other wording applies, so 20 shows 21.
    const int n = suitData->collectCount;
    CommonUtils::popTipWithMessage(n <= 19 ? QStringLiteral("你是第%1位慧眼识这个搭配的哦~").arg(n + 1)
                                           : QStringLiteral("有%1人和你一样喜欢这个搭配哦~").arg(n + 1));
    if (heart)
        heart->setImage(violet(QStringLiteral("dressPlanLike@2x.png")));
    if (button)
        button->setUserInteractionEnabled(false);
    // The reply keeps the screen and the button alive until it has run.
    auto keep = self();
    // The reply works on this suit object even if the screen has since shown another suit.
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

// Opens the category panel over the picture. The blur view and the panel are each built once and
// reused. The blur is dropped after a category change, so the next opening blurs the new picture.
void DressPlanningViewController::retryPressed()
{
    auto content = contentView.lock();
    if (!content)
        return;
    const double W = planWidth(), H = planHeight();
    std::weak_ptr<DressPlanningViewController> weak = self();
    if (!blurImageView) {
        auto picture = suitImageView.lock();
        // Covers the picture's frame, or the whole content when there is no picture view. It
        // starts transparent, and a tap or right swipe on it closes the panel.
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
        // With no picture image the blur view stays empty; only its alpha animates.
        if (!source.isNull()) {
            std::weak_ptr<ui::ImageView> weakBlur = blur;
            // The result arrives through a weak pointer; if the blur view was dropped meanwhile,
            // the image is discarded.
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
    // Added before the panel's view, so the panel lies above the blur.
    content->addSubview(blurImageView);
    // The panel becomes a child screen only once; a right swipe on its view closes it.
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
    // Each opening starts from just past the right edge, at x W.
    panelView->setFrame({{W, 0}, {kPanelWidth, H}});
    // An appearance transition begins only when the panel is not already in the view tree, so
    // pressing again while it shows does not begin a second one. The completion ends the
    // transition under the same condition.
    const bool appearing = !panelView->superview();
    if (appearing)
        panel->beginAppearanceTransition(true, true);
    content->addSubview(panelView);
    auto blur = blurImageView;
    std::weak_ptr<PlanningCategoryViewController> weakPanel = panel;
    // Slides the panel until its right edge meets the screen's, and fades the blur in.
    ui::animate(kPanelSlide, [&] {
        panelView->setLeft(W - kPanelWidth);
        blur->setAlpha(1);
    }, [weakPanel, appearing](bool) {
        if (auto p = weakPanel.lock(); p && appearing)
            p->endAppearanceTransition();
    });
}

// Does nothing unless the panel exists, is loaded and is in the view tree.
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
    // Slides the panel back past the right edge and fades the blur out. Both views are removed,
    // and the transition ends, only when the animation finishes.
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

// The category is stored and weather advice is turned off before the reply. On error, the block
// gets the error and the panel stays open. If the screen is gone, the block gets no error and
// nothing else runs. Otherwise the reported place is taken, the block runs, the panel closes and
// the new recommendation is shown.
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

// Joins the city, temperature and advice, separated by commas, after the fixed prefix. A missing
// location or suit, or any of the three fields empty, gives the default text.
QString DressPlanningViewController::getShareContent() const
{
    const QString city = locationData ? locationData->city : QString();
    const QString temperature = locationData ? locationData->temperature : QString();
    const QString advice = suitData ? suitData->recommendDescription : QString();
    if (city.isEmpty() || temperature.isEmpty() || advice.isEmpty())
        return kShareDefault;
    return QStringLiteral("【明天穿什么】%1，%2，%3").arg(city, temperature, advice);
}

// shareStarted_ is set only when the messaging app is installed, since only then can a success
// arrive for this share. The share type is recorded globally and the statistics call is made
// either way.
void DressPlanningViewController::shareToWeixinPressed()
{
    // Without the messaging app nothing is sent, so nothing will come back.
    shareStarted_ = device::MessagingAppKit::shared().isAppInstalled();
    if (auto app = QOVAAppDelegate::shared())
        app->sendMediaToWeixinWithImage(ui::Image(), getShareContent(), QOVALocalNoticeManager::appStorePageLink());
    QOVAGlobalInstance::sharedInstance()->shareType = kShareType;
    QOVADotNetAPIManager::shareStatisticsWithShareType(kShareType, 103, nullptr);
}

// Here the share counts as started only when the app is installed and its interface is supported.
// The type and statistics are recorded regardless.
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

// Rewards each share begun here once: the flag is cleared first, then the animation view is set up
// and forced, weather advice is turned on, and category 0 is requested again for the current
// place.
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
    // QList::value gives a null pointer for an out-of-range index, so a tap on a missing entry
    // does nothing.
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

// The parameter is ignored: the order screen opens for the suit currently shown, and nothing opens
// without one.
void DressPlanningViewController::buyPackageWithSuitData(const std::shared_ptr<QOVASuitData>&)
{
    if (!suitData)
        return;
    pushViewController(screens::directory().orders.suitSkuInfo(suitData->suitId, suitData->userId), true);
}
