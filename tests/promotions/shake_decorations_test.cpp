// The shake lottery's decorations, frame by frame on the manual clock.

#include "promotions/shake/ShakeDecorations.h"
#include "tests/promotions/promotions_support.h"
#include "tests/support/layout_checks.h"

#include "platform/base/timer.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace promotionstest;

// Fixture with two readers: each tuft's water level in order, and each ticker line as "text@top"
// in subview order.
class ShakeDecorationsTest : public PromotionsTest {
protected:
    static QList<double> levels(const GrassGroupView& group)
    {
        QList<double> out;
        for (const auto& tuft : group.grassGroupArray)
            out << tuft->grassWave->currentLinePointY;
        return out;
    }
    static QStringList lines(const ShakeAwardView& ticker)
    {
        QStringList out;
        for (const auto& sub : ticker.subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub))
                out << QStringLiteral("%1@%2").arg(label->text()).arg(label->top());
        return out;
    }
};

TEST_F(ShakeDecorationsTest, WaterRisesAStepEvery15MsAndItsTimerStopsAtTheTarget)
{
    auto wave = GrassWave::getOneGrassWave();
    window->addSubview(wave);
    // A single wave is 40 by 40 points.
    EXPECT_EQ(wave->frame().size, (ui::Size{40, 40}));
    wave->raiseWithAnimate(true);
    EXPECT_TRUE(wave->isMoving());
    // `b` grows while the water moves, by 10 over the 100 frames read below.
    const double before = wave->b;
    // Frame by frame: one step of 0.15 a frame.
    for (int k = 1; k <= 100; ++k) {
        advance(0.015);
        ASSERT_NEAR(wave->currentLinePointY, 31 - k * 0.15, 1e-6) << k;
    }
    EXPECT_NEAR(wave->b, before + 10, 1e-6);
    // 22 points at 10 a second.
    advance(2.2 - 1.5 + 0.03);
    EXPECT_DOUBLE_EQ(wave->currentLinePointY, 9);
    EXPECT_FALSE(wave->isMoving());
    const double rested = wave->b;
    // Once at rest the timer has stopped, so a further second leaves `b` unchanged.
    advance(1);
    EXPECT_DOUBLE_EQ(wave->b, rested);

    // A fall mid-way turns back at once; without animation the level jumps.
    wave->fallWithAnimate(true);
    // The extra 0.1 ms lets the tenth frame fall inside the advance. Ten frames of 0.15 move the
    // line down 1.5.
    advance(0.15 + 1e-4);
    EXPECT_NEAR(wave->currentLinePointY, 9 + 10 * 0.15, 1e-6);
    // An unanimated raise puts the line straight at 9, stops the motion and clears `animate`.
    wave->raiseWithAnimate(false);
    EXPECT_FALSE(wave->isMoving());
    EXPECT_DOUBLE_EQ(wave->currentLinePointY, 9);
    EXPECT_FALSE(wave->animate);
}

TEST_F(ShakeDecorationsTest, TuftsCountChancesBetweenZeroAndFour)
{
    const double E = GrassWave::kEmpty, F = GrassWave::kFull;
    auto group = GrassGroupView::getDefaultGrassGroupViewWithBlood(0);
    // Four tufts of 40 points side by side make 160 points, the last at 120.
    EXPECT_EQ(group->frame().size, (ui::Size{160, 40}));
    EXPECT_EQ(group->grassGroupArray.size(), 4);
    EXPECT_EQ(group->grassGroupArray[3]->left(), 120);

    const struct {
        const char* name;
        std::function<void(GrassGroupView&)> act;
        int blood;
        QList<double> levels;
    } steps[] = {
        {"three at once", [](GrassGroupView& g) { g.updateBloodWithCount(3, false); }, 3, {F, F, F, E}},
        {"five is ignored", [](GrassGroupView& g) { g.updateBloodWithCount(5, false); }, 3, {F, F, F, E}},
        {"add one", [](GrassGroupView& g) { g.addOneBlood(); }, 4, {F, F, F, F}},
        {"add at four does nothing", [](GrassGroupView& g) { g.addOneBlood(); }, 4, {F, F, F, F}},
        {"cut one", [](GrassGroupView& g) { g.cutOneBlood(); }, 3, {F, F, F, E}},
        {"zero empties all", [](GrassGroupView& g) { g.updateBloodWithCount(0, true); }, 0, {E, E, E, E}},
        {"cut at zero does nothing", [](GrassGroupView& g) { g.cutOneBlood(); }, 0, {E, E, E, E}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.act(*group);
        // Three seconds covers the 2.2 s a full rise takes, so levels are read at rest.
        advance(3);
        EXPECT_EQ(group->bloodIndex, s.blood);
        EXPECT_EQ(levels(*group), s.levels);
    }

    // Made counting three: all four empty; a cut counts two.
    auto made = GrassGroupView::getDefaultGrassGroupViewWithBlood(3);
    // Made with a count of three, every tuft still starts empty.
    EXPECT_EQ(levels(*made), (QList<double>{E, E, E, E}));
    made->cutOneBlood();
    EXPECT_EQ(made->bloodIndex, 2);
    // The cut sets the count to 2 and starts tuft 2's water falling, not rising.
    EXPECT_TRUE(made->grassGroupArray[2]->grassWave->isMoving());
    EXPECT_FALSE(made->grassGroupArray[2]->grassWave->raise);
}

TEST_F(ShakeDecorationsTest, TheNumberRollsUpToACutAndDownToAnAddition)
{
    auto count = std::make_shared<ShakeCountView>(ui::Rect{{0, 0}, {10, 14}});
    window->addSubview(count);
    // A new counter shows "-", and it clips so the rolling labels outside its 14 points are not
    // drawn.
    EXPECT_EQ(count->countLabel->text(), "-");
    EXPECT_TRUE(count->clipsToBounds());
    const struct {
        bool cut;
        int n;
        double oldHalfway, newStart;
    } rolls[] = {{true, 3, -7, 14}, {false, 4, 7, -14}, {true, 4, -7, 14}};
    for (const auto& r : rolls) {
        SCOPED_TRACE(r.n);
        auto old = count->countLabel;
        if (r.cut)
            count->reduceToCount(r.n);
        else
            count->addToCount(r.n);
        auto incoming = count->countLabel;
        EXPECT_EQ(incoming->text(), QString::number(r.n));
        // The incoming label's start is read before any time passes.
        EXPECT_EQ(incoming->presentationFrame().origin.y, r.newStart);
        advance(0.5);
        // The 1.5-point tolerance allows an eased rather than even roll.
        EXPECT_NEAR(old->presentationFrame().origin.y, r.oldHalfway, 1.5);
        advance(0.5);
        runUntilIdle();
        // After a full second the old label is gone and only the new one is left, at 0.
        EXPECT_FALSE(old->superview());
        EXPECT_EQ(incoming->top(), 0);
        EXPECT_EQ(count->subviews().size(), 1u);
    }
}

TEST_F(ShakeDecorationsTest, TheTickerChangesEveryThreeSecondsOnlyWithMoreThanTwoMessages)
{
    auto ticker = ShakeAwardView::getDefaultOne();
    window->addSubview(ticker);
    // The ticker is 365 points wide.
    EXPECT_EQ(ticker->width(), 365);

    ticker->startAniamtion();
    // With no messages, starting shows no lines and makes no timer.
    EXPECT_TRUE(lines(*ticker).isEmpty());
    EXPECT_FALSE(ticker->timer);

    ticker->setMessageStrArray({"一"});
    ticker->startAniamtion();
    // One message shows a single line at 29 with no timer. Two show the top (8) and bottom (29)
    // lines, still unchanged after 7 s.
    EXPECT_EQ(lines(*ticker), QStringList{"一@29"});
    EXPECT_FALSE(ticker->timer);

    ticker->messageIndex = 0;
    ticker->setMessageStrArray({"一", "二"});
    ticker->startAniamtion();
    advance(7);
    EXPECT_EQ(lines(*ticker), (QStringList{"一@8", "二@29"}));
    EXPECT_FALSE(ticker->timer);

    ticker->messageIndex = 0;
    ticker->setMessageStrArray({"一", "二", "三"});
    ticker->startAniamtion();
    // Starting twice leaves one pair of lines, not two.
    ticker->startAniamtion(); // a second start replaces the first
    EXPECT_EQ(lines(*ticker), (QStringList{"三@8", "一@29"}));
    ticker->stopAnimation();
    EXPECT_TRUE(lines(*ticker).isEmpty());
    ticker->messageIndex = 0;
    ticker->startAniamtion();
    // The number of spare lines while a pair is shown, checked again after each change.
    const auto spare = ticker->boardSet.size();
    ASSERT_TRUE(ticker->timer);
    const QStringList expected[] = {{"二@8", "三@29"}, {"三@8", "一@29"}, {"一@8", "二@29"}};
    // The first change comes 3 s after the start.
    advance(3);
    for (const auto& pair : expected) {
        // Mid-change the upper line tumbles (squashed) and the new one comes in.
        advance(0.25);
        ASSERT_TRUE(ticker->showNewLabel);
        EXPECT_LT(std::abs(ticker->showLabelOne->presentationTransform().d), 0.99);
        EXPECT_TRUE(ticker->showLabelOne->layer().animationForKey("group"));
        EXPECT_TRUE(ticker->showNewLabel->layer().animationForKey("group2"));
        // Each change moves the bottom message up and brings the next one in below, wrapping from
        // "三" to "一". The 0.25 + 1.25 + 1.5 s per loop keeps changes 3 s apart.
        advance(1.25);
        runUntilIdle();
        EXPECT_EQ(lines(*ticker), pair);
        EXPECT_FALSE(ticker->showNewLabel);
        // A change takes a spare line and gives one back.
        EXPECT_EQ(ticker->boardSet.size(), spare);
        advance(1.5); // to the next change
    }

    // Stopped mid-change and started again: two fresh lines, the three back.
    advance(0.5);
    ASSERT_TRUE(ticker->showNewLabel);
    ticker->stopAnimation();
    EXPECT_TRUE(lines(*ticker).isEmpty());
    // Stopping mid-change clears every line and leaves two more spares than during a shown pair.
    EXPECT_EQ(ticker->boardSet.size(), spare + 2);
    ticker->startAniamtion();
    advance(2);
    runUntilIdle();
    EXPECT_EQ(lines(*ticker).size(), 2);
}

TEST_F(ShakeDecorationsTest, ATumblingTickerLineNeverShowsItsTextUpsideDown)
{
    auto ticker = ShakeAwardView::getDefaultOne();
    window->addSubview(ticker);
    ticker->setMessageStrArray({"一", "二", "三"});
    ticker->startAniamtion();
    advance(3);
    ASSERT_TRUE(ticker->showNewLabel);
    const std::shared_ptr<ui::Label> turning[] = {ticker->showLabelOne, ticker->showNewLabel};
    int mirrored = 0, shown = 0;
    // Samples both turning lines every 20 ms across a 1.5 s change. Any sample flipped (`d` below
    // 0) must be fully transparent.
    for (double t = 0; t < 1.5; t += 0.02) {
        for (const auto& line : turning) {
            if (line->presentationTransform().d < 0) {
                ++mirrored;
                EXPECT_EQ(line->presentationAlpha(), 0) << line->text().toStdString() << " upside down at " << t;
            } else if (line->presentationAlpha() > 0) {
                ++shown;
            }
        }
        advance(0.02);
    }
    // Both counts must be above 0, so the check cannot pass by never turning or by never showing.
    EXPECT_GT(mirrored, 0) << "the lines turn past a quarter";
    EXPECT_GT(shown, 0) << "and show their faces the rest of the turn";
}

TEST_F(ShakeDecorationsTest, LoadingDotsCountDownAcrossStartsAndSpin)
{
    auto loading = ShakeLoadingView::getDefaultOne();
    window->addSubview(loading);
    EXPECT_EQ(loading->shownDots(), 3);
    // The second dot's centre is 19 points (7 + 12) right of the first.
    EXPECT_EQ(loading->loadingPointOne->center(), (ui::Point{149.5, 37.25}));
    EXPECT_EQ(loading->loadingPointTwo->center().x, 149.5 + 7 + 12);
    EXPECT_TRUE(loading->titleLabel->text().isEmpty());
    loading->startLoading();
    EXPECT_EQ(loading->titleLabel->text(), "大奖已经在路上啦，稍等一下哦~");
    EXPECT_TRUE(loading->loadingImage->layer().animationForKey("rotate"));
    QList<int> dots;
    for (int i = 0; i < 4; ++i) {
        advance(0.3);
        dots << loading->shownDots();
    }
    // A dot goes every 0.3 s, 3 to 2 to 1 to 0, then all three come back.
    EXPECT_EQ(dots, (QList<int>{2, 1, 0, 3}));
    loading->stopLoading();
    EXPECT_TRUE(loading->isHidden());
    // Stopping hides the view, drops its timer and resets it to three dots, which stay after a
    // further second.
    EXPECT_FALSE(loading->timer);
    advance(1);
    EXPECT_EQ(loading->shownDots(), 3);
    loading->startLoading();
    loading->startLoading(); // never two dot timers
    advance(0.3);
    // After a double start, 0.3 s takes away only one dot, so only one timer runs.
    EXPECT_EQ(loading->shownDots(), 2);
    loading->stopLoading();
}

TEST_F(ShakeDecorationsTest, TheSpinningPictureNeverReachesTheTitle)
{
    auto loading = ShakeLoadingView::getDefaultOne();
    window->addSubview(loading);
    loading->startLoading();
    // The lowest point any drawn pixel of the picture reaches in a turn: the
    // picture's centre plus the farthest drawn pixel's distance from it.
    const ui::ImageView& picture = *loading->loadingImage;
    const QImage image = picture.image().qimage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    // Points per image pixel, from the view's width over the image's.
    const double scale = picture.width() / image.width();
    // The farthest opaque pixel's centre from the image's centre, in points. At any angle of the
    // spin no drawn pixel lies farther below the view's centre than this.
    double reach = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                reach = std::max(reach, std::hypot(x + 0.5 - image.width() / 2.0, y + 0.5 - image.height() / 2.0) * scale);
    // The reach must pass 0.4 of the width, so a nearly transparent picture cannot make the check
    // trivial.
    EXPECT_GT(reach, picture.width() * 0.4) << "a ring out to the picture's edge";
    const double lowest = picture.center().y + reach;
    // The title's line, as tall as its font's, centred on the label.
    const ui::Label& title = *loading->titleLabel;
    // A width of 1000 keeps the text on one line, so this is one line's height.
    const double line = title.sizeThatFits({1000, 0}).height;
    // Taking the text as centred in the label, the text line's top must sit at or below the
    // picture's lowest point.
    EXPECT_GE(title.top() + (title.height() - line) / 2, lowest) << "line " << line;
    EXPECT_TRUE(testsupport::textFits(title));
    loading->stopLoading();
}

TEST_F(ShakeDecorationsTest, Pictures)
{
    auto back = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 200}});
    back->setBackgroundColor(ui::Color::rgb255(200, 40, 70));
    window->addSubview(back);
    auto group = GrassGroupView::getDefaultGrassGroupViewWithBlood(0);
    group->setFrame({{20, 10}, {160, 40}});
    back->addSubview(group);
    group->updateBloodWithCount(2, false);
    group->addOneBlood();
    // Two chances plus one added, and 1.1 s into the added tuft's 2.2 s rise, so the picture
    // catches it part full.
    advance(1.1);
    auto ticker = ShakeAwardView::getDefaultOne();
    ticker->setTop(60);
    back->addSubview(ticker);
    ticker->setMessageStrArray({"小鹿 摇到了 20元优惠券", "阿花 摇到了 免单大奖", "小米 摇到了 5元优惠券"});
    ticker->startAniamtion();
    auto loading = ShakeLoadingView::getDefaultOne();
    loading->setTop(120);
    back->addSubview(loading);
    loading->startLoading();
    const QString path = savePicture("shake-decorations.png");
    // A file above 1000 bytes stands for a picture that was written with something in it.
    EXPECT_GT(QFileInfo(path).size(), 1000) << path.toStdString();
    ticker->stopAnimation();
    loading->stopLoading();
}

} // namespace
