#pragma once

// The shake lottery's animated decorations: the chance tufts filling with
// water, the rolling chance number, the ticker of recent prizes and the
// loading view of a pending draw. Every timer stops itself or is stopped by
// its view; none runs twice.

#include "platform/views/view.h"

#include <QSet>
#include <QStringList>

#include <memory>

namespace base {
class Timer;
}
namespace ui {
class ImageView;
class Label;
}

// Green water in a tuft: level 31 empty, 9 full; a moving level ripples.
class GrassWave : public ui::View {
public:
    static constexpr double kEmpty = 31;
    static constexpr double kFull = 9;
    static constexpr double kStep = 0.15;
    static constexpr double kInterval = 0.015;

    static std::shared_ptr<GrassWave> getOneGrassWave();
    GrassWave();
    ~GrassWave() override;

    void raiseWithAnimate(bool animated);
    void fallWithAnimate(bool animated);
    // One step of the moving level.
    void animateWave();
    bool isMoving() const { return timer != nullptr; }

    void draw(QPainter& painter, const ui::Rect& rect) override;

    ui::Color currentWaterColor;
    double currentLinePointY = kEmpty;
    double b = 0;
    std::shared_ptr<base::Timer> timer;
    bool raise = false;
    bool animate = false;

private:
    void move(bool up, bool animated);
    void stopTimer();
};

// One tuft: the water seen through the grass shape, under its outline.
class GrassView : public ui::View {
public:
    static std::shared_ptr<GrassView> getDefaultOne();
    GrassView();
    void raiseWithAnimate(bool animated);
    void fallWithAnimate(bool animated);
    std::shared_ptr<GrassWave> grassWave;
};

// The day's chances as four tufts.
class GrassGroupView : public ui::View {
public:
    static constexpr int kTufts = 4;
    // A group counting `blood` full tufts; the tufts all start empty.
    static std::shared_ptr<GrassGroupView> getDefaultGrassGroupViewWithBlood(int blood);
    GrassGroupView();

    // Fills the first `count` tufts and empties the rest; a count above four
    // changes nothing.
    void updateBloodWithCount(int count, bool animated);
    void addOneBlood();
    void cutOneBlood();

    QList<std::shared_ptr<GrassView>> grassGroupArray;
    int bloodIndex = 0;
};

// The chance number, rolling to each new value in 1 s.
class ShakeCountView : public ui::View {
public:
    static constexpr double kRoll = 1.0;
    explicit ShakeCountView(const ui::Rect& frame);
    // Rolls up to n (the new number comes from below).
    void reduceToCount(int n);
    // Rolls down to n (the new number comes from above).
    void addToCount(int n);
    std::shared_ptr<ui::Label> countLabel;

private:
    std::shared_ptr<ui::Label> makeLabel(const QString& text) const;
    void rollTo(int n, bool up);
};

// Recent prize messages, two lines; with more than two messages the upper
// line tumbles away every 3 s and the next comes in from below.
class ShakeAwardView : public ui::View {
public:
    static constexpr double kChangeInterval = 3.0;
    static constexpr double kChange = 1.5;
    static constexpr double kUpperTop = 8;
    static constexpr double kLowerTop = 29;

    static std::shared_ptr<ShakeAwardView> getDefaultOne();
    ShakeAwardView();
    ~ShakeAwardView() override;

    void setMessageStrArray(const QStringList& messages) { messageStrArray = messages; }
    void startAniamtion();
    void stopAnimation();
    // One change of lines.
    void specificAnimation();

    QStringList messageStrArray;
    int messageIndex = 0;
    std::shared_ptr<ui::Label> showLabelOne;
    std::shared_ptr<ui::Label> showLabelTwo;
    std::shared_ptr<ui::Label> showNewLabel;
    QList<std::shared_ptr<ui::Label>> boardSet;
    std::shared_ptr<base::Timer> timer;

private:
    std::shared_ptr<ui::Label> getDefaultTypeLabel() const;
    QString nextMessage();
    void toBoard(std::shared_ptr<ui::Label>& line);
};

// A pending draw: a spinning picture, dots counting down every 0.3 s and
// "大奖已经在路上啦，稍等一下哦~".
class ShakeLoadingView : public ui::View {
public:
    static constexpr double kDotInterval = 0.3;
    // The room between the spinning picture and the title under it.
    static constexpr double kTitleGap = 6;
    static std::shared_ptr<ShakeLoadingView> getDefaultOne();
    ShakeLoadingView();
    ~ShakeLoadingView() override;

    void startLoading();
    void stopLoading();
    void showPoint();
    // How many dots show.
    int shownDots() const;

    std::shared_ptr<ui::ImageView> loadingImage;
    std::shared_ptr<ui::ImageView> loadingPointOne;
    std::shared_ptr<ui::ImageView> loadingPointTwo;
    std::shared_ptr<ui::ImageView> loadingPointThree;
    std::shared_ptr<ui::Label> titleLabel;
    int pointCount = 4;
    std::shared_ptr<base::Timer> timer;
};
