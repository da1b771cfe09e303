#pragma once

#include "platform/views/image_view.h"
#include "platform/views/view.h"

#include <memory>

namespace ui {
class Label;
}

// The centred "加载中..." badge a screen shows while a request runs. It stays
// transparent for the first half second of a load.
class QOVAWaitingView : public ui::View {
public:
    // An 86 × 75 badge centred in `rect`.
    static std::shared_ptr<QOVAWaitingView> centeredIn(const ui::Rect& rect, bool shouldHidden);
    QOVAWaitingView(const ui::Rect& frame, bool shouldHidden);

    void startAnimating();
    void stopAnimating();
    bool isLoading() const { return isLoading_; }

    std::shared_ptr<ui::ImageView> indicatorView;
    std::shared_ptr<ui::Label> loadingLabel;

private:
    bool isLoading_ = false;
};

// The small spinning sapling of the pull-to-refresh header.
class QOVAIndicatorView : public ui::ImageView {
public:
    // The plain form: hides itself when stopped.
    QOVAIndicatorView();
    // The form the app uses: stays visible, showing its still picture, when stopped.
    explicit QOVAIndicatorView(const ui::Rect& frame);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return isAnimating_; }
    bool hidesWhenStopped = false;

    // Any outside hide or show turns hidesWhenStopped off.
    void setHidden(bool hidden) override;

private:
    void setUp();
    bool isAnimating_ = false;
};

// The endless turn both spinners run under the key "rotationAnimation".
void addEndlessRotation(ui::View& view, double secondsPerTurn);
