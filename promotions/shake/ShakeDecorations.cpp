// The shake lottery's decorations.

#include "promotions/shake/ShakeDecorations.h"

#include "platform/base/timer.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/font.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

// Water --------------------------------------------------------------------------

std::shared_ptr<GrassWave> GrassWave::getOneGrassWave()
{
    return std::make_shared<GrassWave>();
}

// Each wave fills a 40 by 40 square, and the drawing assumes that width.
GrassWave::GrassWave()
    : ui::View(ui::Rect{{0, 0}, {40, 40}})
    , currentWaterColor(ui::Color::rgb255(147, 192, 55))
{
    setBackgroundColor(ui::Color::clear());
}

GrassWave::~GrassWave()
{
    // The destructor stops the timer so that no further tick is scheduled for this wave.
    stopTimer();
}

void GrassWave::stopTimer()
{
    // Invalidates the timer first and then drops the handle; it does nothing when no timer is
    // running.
    if (timer)
        timer->invalidate();
    timer.reset();
}

void GrassWave::raiseWithAnimate(bool animated)
{
    move(true, animated);
}

void GrassWave::fallWithAnimate(bool animated)
{
    move(false, animated);
}

void GrassWave::move(bool up, bool animated)
{
    // Any running animation stops first, so a raise that follows a fall at once leaves only one
    // timer stepping the level.
    stopTimer();
    raise = up;
    animate = animated;
    if (animated) {
        // The timer holds the wave weakly and invalidates itself once the wave is gone, so the
        // repeating timer never keeps the wave alive.
        std::weak_ptr<GrassWave> weak = std::static_pointer_cast<GrassWave>(shared_from_this());
        timer = base::Timer::scheduled(kInterval, true, [weak](base::Timer& t) {
            if (auto wave = weak.lock())
                wave->animateWave();
            else
                t.invalidate();
        });
    } else {
        // Without animation the level jumps straight to kFull or kEmpty. With animation it starts
        // from wherever it stands, so a reversal part way through continues from the current
        // height.
        currentLinePointY = up ? kFull : kEmpty;
    }
    setNeedsDisplay();
}

void GrassWave::animateWave()
{
    // b advances the wave's phase on every tick. A smaller y means higher water: raising moves
    // currentLinePointY down by kStep and clamps it at kFull, while falling moves it up and clamps
    // it at kEmpty. The 1e-9 margins let an exact arrival count as done, so the following tick
    // stops the timer.
    b += 0.1;
    // The level moves with the steps (drawing shows it); the timer stops
    // itself at the target.
    if (currentLinePointY > kFull + 1e-9 && raise)
        currentLinePointY = std::max(kFull, currentLinePointY - kStep);
    else if (currentLinePointY < kEmpty - 1e-9 && !raise)
        currentLinePointY = std::min(kEmpty, currentLinePointY + kStep);
    else
        stopTimer();
    setNeedsDisplay();
}

void GrassWave::draw(QPainter& painter, const ui::Rect& rect)
{
    // Only the height comes from rect; the water's width is fixed at 40 to match the wave's frame.
    const double h = rect.size.height;
    // The closed shape runs along the surface, down the right edge to the bottom of rect, back
    // along the bottom, and closes up the left edge.
    QPainterPath water;
    water.moveTo(0, currentLinePointY);
    if (animate) {
        // The surface is sampled at 41 x positions from 0 to 40 as a sine wave of amplitude 1.4
        // with a period of 40 points, shifted by b * 10 / pi. For example, with i = 10 and b = 0
        // the offset is 1.4 * sin(pi / 2) = 1.4.
        for (int i = 0; i <= 40; ++i)
            water.lineTo(i, currentLinePointY + 1.4 * std::sin(i / 20.0 * std::numbers::pi + b * 10 / std::numbers::pi));
    } else {
        water.lineTo(40, currentLinePointY);
    }
    water.lineTo(40, h);
    water.lineTo(0, h);
    water.closeSubpath();
    // save and restore keep the antialiasing hint from reaching later drawing with the same
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(water, currentWaterColor.toQColor());
    painter.restore();
}

// Tufts --------------------------------------------------------------------------

std::shared_ptr<GrassView> GrassView::getDefaultOne()
{
    return std::make_shared<GrassView>();
}

GrassView::GrassView()
    : ui::View(ui::Rect{{0, 0}, {40, 40}})
{
    setBackgroundColor(ui::Color::clear());
    grassWave = GrassWave::getOneGrassWave();
    // The water shows only inside the grass shape.
    grassWave->layer().setMaskImage(ui::Image::named(QStringLiteral("greenGrass.png")), ui::Rect{{2.7, 13}, {28.5, 14}});
    // The wave is added before the outline, so the outline image draws on top of the masked water.
    addSubview(grassWave);
    auto outline = std::make_shared<ui::ImageView>(ui::Rect{{0, 10}, {33, 19.5}});
    outline->setImage(ui::Image::named(QStringLiteral("clearGrass@2x.png")));
    addSubview(outline);
}

void GrassView::raiseWithAnimate(bool animated)
{
    grassWave->raiseWithAnimate(animated);
}

void GrassView::fallWithAnimate(bool animated)
{
    grassWave->fallWithAnimate(animated);
}

// This only records the count; no tuft is raised here, and updateBloodWithCount is what shows it.
std::shared_ptr<GrassGroupView> GrassGroupView::getDefaultGrassGroupViewWithBlood(int blood)
{
    auto group = std::make_shared<GrassGroupView>();
    group->bloodIndex = blood;
    return group;
}

GrassGroupView::GrassGroupView()
    : ui::View(ui::Rect{{0, 0}, {160, 40}})
{
    setBackgroundColor(ui::Color::clear());
    for (int i = 0; i < kTufts; ++i) {
        auto tuft = GrassView::getDefaultOne();
        // Tufts sit 40 apart from left to right, and grassGroupArray keeps them in that order,
        // which every count index relies on.
        tuft->setFrame(ui::Rect{{40.0 * i, 0}, {40, 40}});
        addSubview(tuft);
        grassGroupArray << tuft;
    }
}

void GrassGroupView::updateBloodWithCount(int count, bool animated)
{
    // A count above kTufts is ignored entirely. A count of 0 lowers every tuft.
    if (count > kTufts)
        return;
    bloodIndex = count;
    // Each tuft below count rises and every other tuft falls: a count of 2 raises tufts 0 and 1
    // and lowers the rest.
    for (int i = 0; i < grassGroupArray.size(); ++i) {
        if (i < count)
            grassGroupArray[i]->raiseWithAnimate(animated);
        else
            grassGroupArray[i]->fallWithAnimate(animated);
    }
}

void GrassGroupView::addOneBlood()
{
    // This raises the first tuft that is still down and then counts it; it does nothing when the
    // index is negative or when every tuft is already up.
    if (bloodIndex < 0 || bloodIndex > kTufts - 1)
        return;
    grassGroupArray[bloodIndex]->raiseWithAnimate(true);
    ++bloodIndex;
}

void GrassGroupView::cutOneBlood()
{
    if (bloodIndex <= 0)
        return;
    // After the decrement, bloodIndex points at the highest raised tuft, which is the one that
    // falls.
    --bloodIndex;
    // A group made counting more than it has tufts still counts down.
    if (bloodIndex < grassGroupArray.size())
        grassGroupArray[bloodIndex]->fallWithAnimate(true);
}

// Number -------------------------------------------------------------------------

ShakeCountView::ShakeCountView(const ui::Rect& frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::clear());
    // Clipping hides the numbers as they roll in from outside the frame and out of it again.
    setClipsToBounds(true);
    countLabel = makeLabel(QStringLiteral("-"));
    addSubview(countLabel);
}

std::shared_ptr<ui::Label> ShakeCountView::makeLabel(const QString& text) const
{
    auto label = std::make_shared<ui::Label>(ui::Rect{{0, 0}, bounds().size});
    label->setTextColor(ui::Color::white());
    label->setBackgroundColor(ui::Color::clear());
    // Each label fills the view, and its font size equals the view's height.
    label->setFont(ui::Font::systemFont(height()));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(text);
    return label;
}

void ShakeCountView::reduceToCount(int n)
{
    rollTo(n, true);
}

void ShakeCountView::addToCount(int n)
{
    rollTo(n, false);
}

void ShakeCountView::rollTo(int n, bool up)
{
    const double h = height();
    auto incoming = makeLabel(QString::number(n));
    // The new number starts one height below (when rolling up) or one height above, and both
    // labels then slide. For a height of 20 rolling up, the incoming label moves from 20 to 0 and
    // the outgoing one from 0 to -20.
    incoming->setTop(up ? h : -h);
    addSubview(incoming);
    auto outgoing = countLabel;
    // countLabel is swapped before the slide ends, so a second roll right after this one takes the
    // new label as its outgoing one.
    countLabel = incoming;
    ui::animate(kRoll, [outgoing, incoming, h, up] {
        outgoing->setTop(up ? -h : h);
        incoming->setTop(0);
    }, [outgoing](bool) { outgoing->removeFromSuperview(); });
}

// Ticker -------------------------------------------------------------------------

std::shared_ptr<ShakeAwardView> ShakeAwardView::getDefaultOne()
{
    return std::make_shared<ShakeAwardView>();
}

ShakeAwardView::ShakeAwardView()
    : ui::View(ui::Rect{{0, 0}, {device::info().screenWidth - 10, 50}})
{
    setBackgroundColor(ui::Color::rgb255(224, 193, 212));
    setOpaque(true);
    setClipsToBounds(true);
    // Four hidden labels form the pool. startAniamtion makes fresh labels instead,
    // specificAnimation takes from the pool, and toBoard returns every line to it.
    for (int i = 0; i < 4; ++i)
        boardSet << getDefaultTypeLabel();
}

ShakeAwardView::~ShakeAwardView()
{
    if (timer)
        timer->invalidate();
}

std::shared_ptr<ui::Label> ShakeAwardView::getDefaultTypeLabel() const
{
    auto label = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {width(), 13}});
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(ui::Font::systemFont(13));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::rgb255(184, 91, 144));
    label->setAlpha(0);
    return label;
}

QString ShakeAwardView::nextMessage()
{
    if (messageStrArray.isEmpty())
        return {};
    // The index wraps with the current size, so a list that shrank still gives a valid message: an
    // index of 5 with 3 messages returns message 2 and leaves the index at 3.
    messageIndex %= int(messageStrArray.size());
    return messageStrArray.at(messageIndex++);
}

void ShakeAwardView::toBoard(std::shared_ptr<ui::Label>& line)
{
    if (!line)
        return;
    // The line's animations are stopped, it is detached and pooled, and the caller's pointer is
    // then cleared, so each slot passed in ends up empty.
    line->layer().removeAllAnimations();
    line->removeFromSuperview();
    boardSet << line;
    line.reset();
}

void ShakeAwardView::stopAnimation()
{
    if (timer)
        timer->invalidate();
    timer.reset();
    toBoard(showNewLabel);
    toBoard(showLabelOne);
    toBoard(showLabelTwo);
}

void ShakeAwardView::startAniamtion()
{
    // A restart first returns every showing line to the pool and stops the timer.
    stopAnimation();
    const auto count = messageStrArray.size();
    if (count == 0)
        return;
    auto line = [this](double top) {
        auto label = getDefaultTypeLabel();
        label->setTop(top);
        label->setAlpha(1);
        label->setText(nextMessage());
        addSubview(label);
        return label;
    };
    // With one message only the lower line shows; with two messages both lines show and stay put;
    // only more than two messages start the timer that rotates them.
    if (count >= 2)
        showLabelOne = line(kUpperTop);
    showLabelTwo = line(kLowerTop);
    if (count > 2) {
        std::weak_ptr<ShakeAwardView> weak = std::static_pointer_cast<ShakeAwardView>(shared_from_this());
        timer = base::Timer::scheduled(kChangeInterval, true, [weak](base::Timer& t) {
            if (auto ticker = weak.lock())
                ticker->specificAnimation();
            else
                t.invalidate();
        });
    }
}

void ShakeAwardView::specificAnimation()
{
    // Without both lines showing there is nothing to rotate, which is always the case with fewer
    // than two messages.
    if (messageStrArray.isEmpty() || !showLabelOne || !showLabelTwo)
        return;
    showLabelOne->layer().removeAllAnimations();
    showLabelTwo->layer().removeAllAnimations();
    const QString message = nextMessage();
    // A new line is taken from the pool only when none is already waiting, and the change is
    // skipped when the pool is empty. It starts at top 55, below the 50-point-high view, where
    // clipping hides it.
    if (!showNewLabel) {
        if (boardSet.isEmpty())
            return;
        showNewLabel = boardSet.takeLast();
        showNewLabel->setText(message);
        // A pooled label may still carry the transform of an earlier tumble, so it is reset here.
        showNewLabel->setTransform(ui::Transform::identity());
        showNewLabel->setAlpha(0.6);
        showNewLabel->setTop(55);
        addSubview(showNewLabel);
    }
    using P = ui::LayerAnimation::Property;
    constexpr double turn = 2 * std::numbers::pi;

    // A line tumbling over shows its face only, never its text upside down.
    auto away = ui::LayerAnimation::along(P::RotationX, std::nullopt, -turn, 1.0);
    away.showsBack = false;
    away.repeatCount = 3;
    away.removedOnCompletion = false;
    // The lift first: it moves the line as a whole, unsquashed.
    auto leaving = ui::LayerAnimation::group({ui::LayerAnimation::along(P::TranslationY, 0.0, 5, 0), away,
                                              ui::LayerAnimation::along(P::Scale, std::nullopt, 0.6, 0)},
                                             kChange);
    leaving.removedOnCompletion = false;
    showLabelOne->layer().addAnimation(leaving, QStringLiteral("group"));

    // The incoming line turns the opposite way to the leaving line and with a 0.75 argument
    // instead of 1.0.
    auto over = ui::LayerAnimation::along(P::RotationX, std::nullopt, turn, 0.75);
    over.showsBack = false;
    over.repeatCount = 3;
    over.removedOnCompletion = false;
    auto coming = ui::LayerAnimation::group({over}, kChange);
    coming.removedOnCompletion = false;
    showNewLabel->layer().addAnimation(coming, QStringLiteral("group2"));

    // The completion is kept by the lines' animations, and the lines by the
    // ticker: it holds them all weakly, or a change cut short by a stop would
    // keep the ticker alive.
    std::weak_ptr<ShakeAwardView> weakSelf = std::static_pointer_cast<ShakeAwardView>(shared_from_this());
    auto upper = showLabelOne, lower = showLabelTwo, incoming = showNewLabel;
    std::weak_ptr<ui::Label> weakUpper = upper, weakLower = lower, weakIncoming = incoming;
    // The upper line fades out, the lower line moves into the upper slot, and the new line fades
    // in at the lower slot.
    ui::animate(kChange, [upper, lower, incoming] {
        upper->setAlpha(0);
        lower->setTop(kUpperTop);
        incoming->setAlpha(1);
        incoming->setTop(kLowerTop);
    }, [weakSelf, weakUpper, weakLower, weakIncoming](bool finished) {
        auto self = weakSelf.lock();
        auto upper = weakUpper.lock(), lower = weakLower.lock(), incoming = weakIncoming.lock();
        // A stop meanwhile has put the lines back already.
        if (!finished || !self || !upper || !lower || !incoming || self->showLabelOne != upper
            || self->showNewLabel != incoming)
            return;
        // A copy is passed because toBoard clears the pointer it is given, and upper must stay
        // readable.
        std::shared_ptr<ui::Label> gone = upper;
        self->toBoard(gone);
        // The slots shift down by one, and the waiting slot is emptied for the next tick.
        self->showLabelOne = lower;
        self->showLabelTwo = incoming;
        self->showNewLabel.reset();
    });
}

// Loading ------------------------------------------------------------------------

std::shared_ptr<ShakeLoadingView> ShakeLoadingView::getDefaultOne()
{
    return std::make_shared<ShakeLoadingView>();
}

ShakeLoadingView::ShakeLoadingView()
    : ui::View(ui::Rect{{0, 0}, {320, 70}})
{
    setBackgroundColor(ui::Color::clear());
    // The picture, 74.5 points square, is taller than the 70-point view and starts at x 80.
    loadingImage = std::make_shared<ui::ImageView>(ui::Rect{{80, 0}, {74.5, 74.5}});
    loadingImage->setImage(ui::Image::named(QStringLiteral("shakeLoadingImage@2x.png")));
    addSubview(loadingImage);
    const ui::Image dot = ui::Image::named(QStringLiteral("shakeLoadingPoint@2x.png"));
    auto makeDot = [&](double centreX) {
        auto v = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {14, 14}});
        v->setImage(dot);
        v->setCenter(ui::Point{centreX, loadingImage->height() / 2});
        addSubview(v);
        return v;
    };
    // The first dot is centred 5 inside the picture's right edge, and each following dot is
    // centred 12 past the right edge of the one before it. With 14-point dots, that puts the
    // centres 19 apart.
    loadingPointOne = makeDot(loadingImage->right() - 5);
    loadingPointTwo = makeDot(loadingPointOne->right() + 12);
    loadingPointThree = makeDot(loadingPointTwo->right() + 12);
    // Under the spinning picture, clear of it and of its turn (the ring
    // reaches the picture's edge).
    titleLabel = std::make_shared<ui::Label>(ui::Rect{{0, loadingImage->bottom() + kTitleGap}, {width(), 14}});
    titleLabel->setTextColor(ui::Color::white());
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setFont(ui::Font::systemFont(14));
    addSubview(titleLabel);
    // The first call shows all three dots, because pointCount starts at 0.
    showPoint();
}

ShakeLoadingView::~ShakeLoadingView()
{
    if (timer)
        timer->invalidate();
}

void ShakeLoadingView::startLoading()
{
    setHidden(false);
    titleLabel->setText(QStringLiteral("大奖已经在路上啦，稍等一下哦~"));
    // A running dot timer is replaced rather than doubled.
    if (timer)
        timer->invalidate();
    std::weak_ptr<ShakeLoadingView> weak = std::static_pointer_cast<ShakeLoadingView>(shared_from_this());
    timer = base::Timer::scheduled(kDotInterval, true, [weak](base::Timer& t) {
        if (auto view = weak.lock())
            view->showPoint();
        else
            t.invalidate();
    });
    auto spin = ui::LayerAnimation::rotation(0, -2 * std::numbers::pi, 1.0);
    // A 1.0 turn repeated 1000 times keeps the picture spinning for the whole of any normal wait.
    spin.repeatCount = 1000;
    spin.removedOnCompletion = false;
    loadingImage->layer().addAnimation(spin, QStringLiteral("rotate"));
}

void ShakeLoadingView::stopLoading()
{
    setHidden(true);
    if (timer)
        timer->invalidate();
    timer.reset();
}

void ShakeLoadingView::showPoint()
{
    // The number of dots shown cycles 3, 2, 1, 0 as pointCount goes 0, 1, 2, 3, then starts over
    // at 4. pointCount is never reset, so a restart continues the cycle from where it stopped.
    const int shown = 3 - pointCount % 4;
    loadingPointOne->setHidden(shown < 1);
    loadingPointTwo->setHidden(shown < 2);
    loadingPointThree->setHidden(shown < 3);
    ++pointCount;
}

int ShakeLoadingView::shownDots() const
{
    // The count is read back from the dots' visibility as showPoint last set it.
    return int(!loadingPointOne->isHidden()) + int(!loadingPointTwo->isHidden()) + int(!loadingPointThree->isHidden());
}
