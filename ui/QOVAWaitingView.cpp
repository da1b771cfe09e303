/*
 * Implements two spinners built on one shared rotation helper. The first is a centred loading
 * badge with a background picture, a spinning indicator and a label; it starts transparent and
 * fades in after half a second. The second is a small image indicator that can hide itself when
 * stopped. Both add their turn under the same key, so stopping removes the turn by that key.
 */
#include "ui/QOVAWaitingView.h"

#include "platform/base/dispatch.h"
#include "platform/views/animation.h"
#include "platform/views/image.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"

#include <cmath>
#include <limits>

namespace {
const QString kRotationKey = QStringLiteral("rotationAnimation");
}

void addEndlessRotation(ui::View& view, double secondsPerTurn)
{
    // One full turn of 2π per secondsPerTurn, made cumulative and repeated endlessly.
    auto turn = ui::LayerAnimation::rotation(0, 2 * M_PI, secondsPerTurn);
    turn.from.reset(); // from the view's own turn
    turn.cumulative = true;
    turn.repeatCount = std::numeric_limits<double>::infinity();
    view.layer().addAnimation(turn, kRotationKey);
}

std::shared_ptr<QOVAWaitingView> QOVAWaitingView::centeredIn(const ui::Rect& r, bool shouldHidden)
{
    // Centres the 86 × 75 badge: a rect at the origin of 320 × 480 gives an origin of (117,
    // 202.5).
    return std::make_shared<QOVAWaitingView>(
        ui::Rect{{r.origin.x + r.size.width / 2 - 43, r.origin.y + r.size.height / 2 - 37.5}, {86, 75}}, shouldHidden);
}

QOVAWaitingView::QOVAWaitingView(const ui::Rect& frame, bool shouldHidden)
    : View(frame)
{
    setBackgroundColor(ui::Color::clear());
    auto background = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {86, 75}});
    background->setImage(ui::Image::named(QStringLiteral("loadingBkgd@2x.png")));
    addSubview(background);

    // Uses the frame's width, so in an 86-wide frame the 46-point indicator sits at x = 20,
    // centred on the badge.
    indicatorView = std::make_shared<ui::ImageView>(ui::Rect{{frame.size.width / 2 - 23, 5}, {46, 46}});
    indicatorView->setImage(ui::Image::named(QStringLiteral("newLoading.png")));
    background->addSubview(indicatorView);

    loadingLabel = std::make_shared<ui::Label>(ui::Rect{{10, 45}, {66, 15}});
    loadingLabel->setText(QStringLiteral("加载中..."));
    loadingLabel->setFont(ui::Font::boldSystemFont(10));
    loadingLabel->setTextColor(ui::Color::rgb255(147, 192, 55));
    loadingLabel->setTextAlignment(ui::TextAlignment::Center);
    loadingLabel->setBackgroundColor(ui::Color::clear());
    background->addSubview(loadingLabel);

    if (shouldHidden)
        setHidden(true);
}

void QOVAWaitingView::startAnimating()
{
    // A second start while loading does nothing, so the transparency and the half-second delay are
    // not restarted.
    if (isLoading_)
        return;
    setAlpha(0);
    isLoading_ = true;
    // Runs whatever happened meanwhile, as the delayed step always did.
    std::weak_ptr<View> weak = weak_from_this();
    // Captured weakly so a badge that was removed is not kept alive by the delayed step.
    base::after(0.5, [weak] {
        if (auto self = weak.lock())
            self->setAlpha(1);
    });
    // Brought to the front so it covers content added after it.
    if (auto parent = superview())
        parent->bringSubviewToFront(this);
    setHidden(false);
    addEndlessRotation(*indicatorView, 0.6);
}

void QOVAWaitingView::stopAnimating()
{
    // Alpha is not reset here; the next start sets it to 0 again.
    isLoading_ = false;
    indicatorView->layer().removeAnimation(kRotationKey);
    setHidden(true);
}

QOVAIndicatorView::QOVAIndicatorView()
{
    // This constructor does not run setUp, so it shows no picture until one is set.
    hidesWhenStopped = true;
}

QOVAIndicatorView::QOVAIndicatorView(const ui::Rect& frame)
    : ImageView(frame)
{
    // Leaves hidesWhenStopped false, so the still picture stays visible after stopping.
    setUp();
}

void QOVAIndicatorView::setUp()
{
    setBackgroundColor(ui::Color::clear());
    setContentMode(ui::ContentMode::ScaleAspectFit);
    setImage(ui::Image::named(QStringLiteral("loadingSapling@2x.png")));
}

void QOVAIndicatorView::setHidden(bool hidden)
{
    ImageView::setHidden(hidden);
    // Start and stop call the base setHidden directly, so their own hiding does not clear the
    // flag.
    hidesWhenStopped = false;
}

void QOVAIndicatorView::startAnimating()
{
    isAnimating_ = true;
    ImageView::setHidden(false);
    addEndlessRotation(*this, 0.5);
}

void QOVAIndicatorView::stopAnimating()
{
    isAnimating_ = false;
    // Hides only when the flag is still on; the turn is removed either way.
    if (hidesWhenStopped)
        ImageView::setHidden(true);
    layer().removeAnimation(kRotationKey);
}
