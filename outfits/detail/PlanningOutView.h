#pragma once

#include "platform/views/view.h"

#include <QList>

#include <memory>

namespace ui {
class Button;
class Label;
}
class QOVAImageView;
class QOVASuitData;

// Told when one of today's outfits is tapped (index 0, 1 or 2).
class PlanningOutViewDelegate {
public:
    enum class Op { DidTouchImageViewAtIndex };
    virtual ~PlanningOutViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void didTouchImageViewAtIndex(int /*index*/) {}
};

// The full-screen page shown when the day's recommendations are used up: the
// headline, the outfits already recommended today with their occasion names,
// and the box offering three more for a share. The owner wires the three
// buttons and rewrites `weatherLabel`.
class PlanningOutView : public ui::View {
public:
    // Made through create(): the pictures' taps need the view's own pointer.
    static std::shared_ptr<PlanningOutView> create(const ui::Rect& frame);
    explicit PlanningOutView(const ui::Rect& frame);

    // Fills the three pictures and names from today's outfits; a missing
    // element leaves its picture and name empty.
    void layoutWithRecommendArray(const QList<std::shared_ptr<QOVASuitData>>& recommendArray);

    void tapLeftImage();
    void tapMiddleImage();
    void TapRightImage();

    std::weak_ptr<PlanningOutViewDelegate> delegate;
    std::weak_ptr<ui::Button> backButton;
    std::weak_ptr<ui::Button> weixinButton;
    std::weak_ptr<ui::Button> qqButton;
    std::weak_ptr<QOVAImageView> leftImageView;
    std::weak_ptr<QOVAImageView> middleImageView;
    std::weak_ptr<QOVAImageView> rightImageView;
    std::weak_ptr<ui::Label> leftLabel;
    std::weak_ptr<ui::Label> middleLabel;
    std::weak_ptr<ui::Label> rightLabel;
    std::weak_ptr<ui::Label> weatherLabel;
    // The share offer (its digits pink) and the "分享到" caption.
    std::weak_ptr<ui::Label> offerLabel;
    std::weak_ptr<ui::Label> shareToLabel;

private:
    void build();
    void touched(int index);
};
