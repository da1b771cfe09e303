#pragma once

#include "platform/views/view.h"

#include <QString>

#include <memory>

namespace ui {
class Button;
class Label;
}

// Told of a side chosen by tapping (both required).
class QOVASlideViewDelegate {
public:
    virtual ~QOVASlideViewDelegate() = default;
    virtual void runLeft() = 0;
    virtual void runRight() = 0;
};

// A switch of two side-by-side tabs with a coloured slider behind the
// chosen one. A tap slides the slider over its tab in 0.3 s and then tells
// the delegate; the owner can also choose a side at once without telling
// anyone, and mark either tab with a small dot.
//
// Looks by type: 0 a slider of 60 x 30 without rounding, 1 a pill of 50 x 28;
// both put the chosen title in white and the other in black. Any other type
// keeps the slider as made and never changes the title colours.
//
// The delegate is held weakly: its one owner is also the holder of the
// switch, so a strong reference would keep both alive for ever.
class QOVASlideView : public ui::View {
public:
    explicit QOVASlideView(const ui::Rect& frame);
    // 120 x 30 at the origin, with the type's look on the left tab.
    static std::shared_ptr<QOVASlideView> getOne(int type);

    const QString& leftSideTitle() const { return leftSideTitle_; }
    void setLeftSideTitle(const QString& title);
    const QString& rightSideTitle() const { return rightSideTitle_; }
    void setRightSideTitle(const QString& title);

    void leftTagTaped();
    void rightTagTaped();
    // Choose a side at once, telling no one.
    void resetSlideToLeft();
    void resetSlideToRight();

    void showLeftTagView();
    void hideLeftTagView();
    void showRightTagView();
    void hideRightTagView();

    bool nowLeft = true;
    int type = 0;
    std::weak_ptr<QOVASlideViewDelegate> delegate;
    std::shared_ptr<ui::View> slider;
    std::shared_ptr<ui::Label> leftTitleLabel;
    std::shared_ptr<ui::Label> rightTitleLabel;
    std::shared_ptr<ui::Button> leftButton;
    std::shared_ptr<ui::Button> rightButton;
    // Made on first use.
    std::shared_ptr<ui::View> leftTagView;
    std::shared_ptr<ui::View> rightTagView;

    static constexpr int kSliderRed = 36, kSliderGreen = 210, kSliderBlue = 231;

private:
    void applyType();
    void colourTitles();
    void choose(bool left, bool animated);
    std::shared_ptr<ui::View> tagView(bool left);

    QString leftSideTitle_;
    QString rightSideTitle_;
};
