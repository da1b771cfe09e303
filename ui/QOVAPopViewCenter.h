#pragma once

#include "platform/views/view.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace ui {
class Label;
class TextField;
}

// Shows one pop-up view at a time in the key window, over a black mask that
// dims everything below it, and takes it away again. The mask takes the
// touches outside the pop-up: nothing but hiding closes it.
class QOVAPopViewCenter {
public:
    static QOVAPopViewCenter& defaultCenter();

    // Puts the view (at the frame its maker gave it) above the mask in the
    // key window; a pop-up shown before leaves. With animation the mask fades
    // to 0.3 over 0.3 s; animation 0 dims it at once.
    void popViewWithPopView(const std::shared_ptr<ui::View>& view, int animation);
    // Removes the pop-up at once and fades the mask out over 0.3 s; when the
    // fade has ended the mask leaves the window and `comlition` runs. A show
    // during the fade keeps the mask.
    void hidePopViewWithAnimation(int animation, std::function<void()> comlition = {});

    // Made on first use: the screen's bounds, black, alpha 0.
    std::shared_ptr<ui::View> maskView();
    bool hasMaskView() const { return bool(maskView_); }
    std::shared_ptr<ui::View> popView() const { return popView_; }

    static constexpr double kMaskAlpha = 0.3;
    static constexpr double kFadeDuration = 0.3;

private:
    QOVAPopViewCenter() = default;
    std::shared_ptr<ui::View> maskView_;
    std::shared_ptr<ui::View> popView_;
    // Counts shows, so that a fade's end knows a show came after it.
    quint64 shows_ = 0;
};

class HeightWeightPopView;

// Makes the pop-up views of the centre.
class QOVAPopViewFactory {
public:
    static std::shared_ptr<HeightWeightPopView> heightWeightPopView();
};

// What the height and weight form tells (both asked before they are sent).
class HeightWeightPopViewDelegate {
public:
    enum class Op { Confirm, Cancel };
    virtual ~HeightWeightPopViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    // {"height": the height field's text, "weight": the weight field's text}.
    virtual void HeightWeightPopViewConfirm(const QVariantMap& /*values*/) {}
    virtual void HeightWeightpopViewCancel() {}
};

// A small form for body height (cm) and weight (kg). Confirm checks the two
// numbers (height 1 to 255, weight 1 to 500) and hands the texts as typed to
// the delegate; a refusal shows its reason in the warning line. The form
// never shows or hides itself.
class HeightWeightPopView : public ui::View {
public:
    HeightWeightPopView();

    void cancelAction();
    void confirmAction();

    std::weak_ptr<HeightWeightPopViewDelegate> thisDelegate;
    std::shared_ptr<ui::TextField> heightInputTextField;
    std::shared_ptr<ui::TextField> weightInputTextField;
    std::shared_ptr<ui::Label> warningLabel;

private:
    void views();
};
