#pragma once

#include "platform/views/view.h"

#include <QString>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
}

// Receives the presses of a navigation bar; every operation is optional.
class QOVANaviBarDelegate {
public:
    enum class Op { LeftPressed, RightPressed, HomePressed };
    virtual ~QOVANaviBarDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void naviBarLeftPressed(ui::Button&) {}
    virtual void naviBarRightPressed(ui::Button&) {}
    virtual void naviBarHomePressed(ui::Button&) {}
};

// The bar every screen draws at the top of its own view: background picture,
// centred title, left and right buttons and a home button beside the left one.
class NaviBarView : public ui::View {
public:
    // Every bar carries this tag; the base screen finds its bar by it.
    static constexpr int kTag = -3579;
    static constexpr double kHeight = 66;
    static constexpr double kTitleInset = 60;

    // Left types: 0 none, 1 back arrow, anything else a bare button.
    // Right types: 0 none, 2 share, 3 camera, 4 confirm, anything else bare.
    static std::shared_ptr<NaviBarView> create(int leftType, int rightType);
    // The plain bar: background and title, no buttons.
    explicit NaviBarView(const ui::Rect& frame);
    ~NaviBarView() override;

    const QString& title() const { return title_; }
    // Long titles (display length 17 and more) keep the 19-point font and are
    // cut; shorter ones shrink to fit the width.
    void setTitle(const QString& title);
    // Shows or hides the home button (a bar without one has nothing to
    // show). The title keeps clear of the buttons on the left: as far in
    // from the right as from the left, so that it stays centred.
    void setHomeButtonShown(bool shown);

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::ImageView> backgroundBar;
    std::shared_ptr<ui::Button> leftButton;
    std::shared_ptr<ui::Button> rightButton;
    std::shared_ptr<ui::Button> homeButton;
    std::weak_ptr<QOVANaviBarDelegate> delegate;

    void leftPressed(ui::Button& sender);
    void rightPressed(ui::Button& sender);
    void homePressed(ui::Button& sender);

private:
    // The title's room: 60 points in from each side, or further in when the
    // home button shows.
    void placeTitle();
    QString title_;
};
