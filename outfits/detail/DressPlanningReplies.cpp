// Tomorrow's outfit: the recommendation requests, their replies and the
// intro that waits for the first of them.

#include "outfits/detail/DressPlanningViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVALocationData.h"
#include "app/QOVALocalNoticeManager.h"
#include "core/CommonUtils.h"
#include "core/QOVASuitData.h"
#include "platform/base/dispatch.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleTableView.h"

namespace {

const ui::Color kIntroAmber = ui::Color::rgb255(254, 185, 40);

} // namespace

void DressPlanningViewController::requestRecommendWithCategoryId(int categoryId, bool shouldUpdate, bool hasShared,
                                                                  const std::shared_ptr<QOVALocationData>& location)
{
    // Decided from the caller's record before placeForRequest may swap in a copy; only a local
    // record makes a successful first reply schedule the dress-plan notice.
    const bool relocating = location && location->isLocationLocal;
    // E.g. a confirmed record (local false, reliable true) goes out as a copy marked local; any
    // other record goes out as the same pointer.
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
            // Success copies the reported place and weather, then refreshes the screen.
            if (!error) {
                s->takeReportedPlace(replyLocation);
                s->refreshRecommendWithCanRecommend(canRecommend, suit, link, category, suits);
                if (relocating)
                    QOVALocalNoticeManager::scheduleDressPlanNotificationWithToday(false);
                return;
            }
            // The first failure shows its message and tries once more; a second failure shows its
            // message too.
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
                        // Ends the first load so late position callbacks are ignored, then forces
                        // the intro out so the screen becomes usable.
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
    // The copy is marked local so the request names the place; the screen's own record is left
    // unmarked.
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
    // Only city, temperature and weather come back; coordinate and type stay the screen's own.
    locationData->city = replied->city;
    locationData->temperature = replied->temperature;
    locationData->weather = replied->weather;
}

void DressPlanningViewController::endFirstLoad()
{
    // After this, didUpdateToLocation and didFailWithError return at once.
    isFirstLoad = false;
    // A position that has not come by now is no longer wanted.
    stopLocating();
}

void DressPlanningViewController::refreshRecommendWithCanRecommend(
    bool canRecommend, const std::shared_ptr<QOVASuitData>& suit, const QString& link,
    const std::shared_ptr<RecommendCategoryData>& category, const QList<std::shared_ptr<QOVASuitData>>& recommendArray)
{
    shareLink = link;
    // The first reply ends the intro's wait for data: with an outfit it still waits for the
    // picture (force false), without one it goes at once.
    if (isFirstLoad) {
        endFirstLoad();
        startTransitionForce(!canRecommend);
    } else if (!canRecommend) {
        // A replayed intro has no picture to wait for.
        startTransitionForce(true);
    }
    if (canRecommend) {
        // An earlier no-recommendation view is removed so the outfit can show.
        if (auto out = planningOutView.lock())
            out->removeFromSuperview();
        planningOutView.reset();
        suitData = suit;
        // Starts the picture download; the picture's arrival opens the intro.
        showSuitPicture();
        categoryData = category;
        layoutInfoView();
        if (auto table = tableView.lock())
            table->reloadData();
        return;
    }
    auto out = planningOutView.lock();
    // Built once; later replies without an outfit reuse it and only refresh its contents.
    if (!out) {
        auto root = view();
        out = PlanningOutView::create(root->bounds());
        out->delegate = self();
        std::weak_ptr<DressPlanningViewController> weak = self();
        // Each button calls the member action through a weak pointer, so the buttons never keep
        // the controller alive.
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
    // Added to the content view, which the intro's reveal uncovers.
    if (auto content = contentView.lock())
        content->addSubview(out);
    // QList::value gives an empty pointer for an empty list, so suitData is null when nothing is
    // recommended.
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
                                    // A missing image, a missing controller or a zero height skips
                                    // the division and leaves bgImageReady false; the intro then
                                    // waits for a forced call or the guard.
                                    if (!pictureView || result.image.isNull() || result.image.size().height <= 0)
                                        return;
                                    const ui::Size size = result.image.size();
                                    const ui::Rect b = s->view()->bounds();
                                    const double a = size.width / size.height;
                                    const double v = b.size.width / b.size.height;
                                    // Aspect fill: a picture narrower than the view fills its
                                    // width, top-aligned; otherwise it fills the height, centred.
                                    // E.g. a 1000 × 1000 picture on a 375 × 667 view (ratio 1 >
                                    // 0.56) becomes 667 wide at x = −146.
                                    if (a < v) {
                                        pictureView->setFrame({{0, 0}, {b.size.width, b.size.width / a}});
                                    } else {
                                        const double w = a * b.size.height;
                                        pictureView->setFrame({{(b.size.width - w) / 2, 0}, {w, b.size.height}});
                                    }
                                    s->bgImageReady = true;
                                    // With bgImageReady now set, the unforced call passes and asks
                                    // the intro to reveal the content.
                                    s->startTransitionForce(false);
                                });
}

// The intro ---------------------------------------------------------------------------------------

void DressPlanningViewController::setupAnimateView()
{
    // Content, card and tip are hidden while the intro plays; the reveal and
    // dressPlanningAnimateViewDidEndTransition bring them back.
    if (auto content = contentView.lock())
        content->setHidden(true);
    if (infoView_)
        infoView_->setHidden(true);
    if (auto tip = chooseCityTipView.lock())
        tip->setTransform(ui::Transform::scale(0, 0));
    auto root = view();
    // A replayed intro replaces the old one, whose own timer stops once it finds that view gone or
    // out of its window.
    if (auto old = animateView.lock())
        old->removeFromSuperview();
    auto intro = DressPlanningAnimateView::create(root->bounds());
    intro->delegate = self();
    intro->setBackgroundColor(kIntroAmber);
    root->insertSubview(intro, 0);
    animateView = intro;
    // Touches stay off until dressPlanningAnimateViewDidEndTransition turns them back on.
    root->setUserInteractionEnabled(false);

    // The guard: an intro still up after 20 s is ended, whatever it waits for.
    const int generation = ++introGeneration_;
    std::weak_ptr<DressPlanningViewController> weak = self();
    base::after(kIntroGuard, [weak, generation] {
        auto s = weak.lock();
        // The generation check turns the guard of an earlier intro into a no-op once a new intro
        // has started.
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
    // Only the first request to an intro counts; later calls return.
    if (!intro || intro->isTransitionRequested())
        return;
    // Unforced calls wait for the picture; e.g. the first reply with an outfit passes force false,
    // and the picture's arrival calls again with bgImageReady set.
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
    // The tip is grown once, and only if locationFailed asked for it while the intro was up.
    if (showTipView) {
        showTipView = false;
        showTipViewWithAnimate();
    }
    auto card = infoView();
    card->setHidden(false);
    const ui::Point home = card->center();
    // The card starts one card-height below its place and slides up to it over 0.6 s.
    card->setCenter({home.x, home.y + card->height()});
    ui::animate(0.6, [&] { card->setCenter(home); });
}
