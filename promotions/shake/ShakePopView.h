#pragma once

// The shake lottery's pop-up: a dimmed overlay over the whole window with one
// white card in its middle, chosen by the pop type. The card grows out of the
// centre of the screen; a card closes only through its overlay, which runs
// the card's work, leaves the window and then tells its caller once.

#include "platform/views/view.h"
#include "platform/views/window.h"

#include <QVariantMap>

#include <functional>
#include <memory>

namespace ui {
class Button;
class Color;
class Label;
}
class QOVACouponsData;

// The caller of a pop-up: told once the overlay has left the window.
class ShakePopViewDelegate {
public:
    enum class Op { DidDismiss };
    virtual ~ShakePopViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void shakePopViewDidDismiss() {}
};

// How a card closes its pop-up; `after` runs once the card has gone.
class ShakePopWindowViewDelegate {
public:
    enum class Op { Hide, HideNoAnimation };
    virtual ~ShakePopWindowViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    // Shrinks the card away.
    virtual void hideShakePopView(std::function<void()> after) = 0;
    // Fades the card away.
    virtual void hideShakePopViewNoAnimation(std::function<void()> after) = 0;
};

namespace shakecard {
// The card's green, for buttons and highlighted texts.
const ui::Color& green();
const ui::Color& grey();
// The card's width: the screen's less 20.
double cardWidth();
inline constexpr double kCardHeight = 300;
// A white rounded card of the card size with its corner picture.
void styleCard(ui::View& card);
// A grey centred line of the card's width at `top`.
std::shared_ptr<ui::Label> addLine(ui::View& card, double top, const QString& text, double fontSize = 14,
                                   double height = 14);
// 170 × 40, centred, at `top`; filled green or outlined.
std::shared_ptr<ui::Button> addButton(ui::View& card, double top, const QString& title, bool filled);
// Moves a notice card's texts and buttons (top to bottom, as laid out) up
// or down together so that they stand in the middle of the card's height.
void centreInCard(ui::View& card, const QList<std::shared_ptr<ui::View>>& content);
} // namespace shakecard

// Base of every card: its overlay, held weakly.
class ShakeCard : public ui::View {
public:
    ShakeCard();
    std::weak_ptr<ShakePopWindowViewDelegate> thisDelegate;

protected:
    // Closes through the overlay when it answers; does nothing else.
    void hide(std::function<void()> after);
    void hideNoAnimation(std::function<void()> after);
};

// Pop type 0: the shake won nothing.
class ShakeNoPriceView : public ShakeCard {
public:
    static std::shared_ptr<ShakeNoPriceView> getDefaultOne();
    ShakeNoPriceView();
    void tapOkButton();
    std::shared_ptr<ui::Button> okButton;
};

// Pop type 5: today's chances are used up.
class ShakeOverPopView : public ShakeCard {
public:
    static std::shared_ptr<ShakeOverPopView> getDefaultOne();
    ShakeOverPopView();
    void tapOkButton();
    std::shared_ptr<ui::Button> okButton;
};

// Pop type 11: the invitation to share the lottery for one more chance.
class ShakeShareToWeixinView : public ShakeCard {
public:
    static std::shared_ptr<ShakeShareToWeixinView> getDefaultOne();
    ShakeShareToWeixinView();
    void okButtonAction();
    // Shares the lottery's page to the messaging app's moments once the card
    // has gone.
    void shareButtonAction();
    QString shakeLink;
    std::shared_ptr<ui::Button> okButton;
    std::shared_ptr<ui::Button> shareButton;
};

class ShakePopView : public ui::View, public ShakePopWindowViewDelegate, public ui::ScreenOverlay {
public:
    static constexpr double kDuration = 0.5;
    static constexpr double kMaskAlpha = 0.3;

    // Shows the card of `type` over the application window at once. A type
    // without a card shows nothing and tells `delegate` at once, so a caller
    // waiting for the close is never left waiting. Returns the overlay shown
    // (null for such a type).
    static std::shared_ptr<ShakePopView> showWithType(int type, const std::shared_ptr<QOVACouponsData>& coupon,
                                                      const std::shared_ptr<ShakePopViewDelegate>& delegate,
                                                      const QVariantMap& other);
    // Whether the type has a card.
    static bool hasCard(int type);

    ShakePopView();

    void setShakeType(int type);
    void showShakePopView();

    bool implements(ShakePopWindowViewDelegate::Op) const override { return true; }
    void hideShakePopView(std::function<void()> after) override;
    void hideShakePopViewNoAnimation(std::function<void()> after) override;
    // Another screen opened from elsewhere: the overlay leaves at once, the
    // card's own work undone (as its close button), and the caller is told.
    void closeForNewScreen() override;

    std::shared_ptr<ui::View> maskView;
    std::shared_ptr<ui::View> popWindow;
    int shakeType = -1;
    std::shared_ptr<QOVACouponsData> couponsData;
    QVariantMap otherDict;
    std::weak_ptr<ShakePopViewDelegate> thisDelegate;

private:
    void close(bool shrink, std::function<void()> after);
    // Leaves the window and tells the caller.
    void closed();
    bool closing_ = false;
};

// The share of the lottery (kind 12) or of a win (kind 13) to the messaging
// app's moments, with its statistics.
void shareShakeToMoments(int shareKind, const QString& content, const QString& link);
