#pragma once

#include "app/QOVAShareUtils.h"

#include "platform/views/gesture.h"
#include "platform/views/view.h"
#include "platform/views/window.h"

#include <QString>

#include <functional>
#include <memory>

namespace ui {
class Button;
class Label;
}

// The share sheet: slides up from the bottom over the whole window with four
// targets (the messaging app's chat and moments, the microblog, the social
// network's zone) and a cancel button. It sends the share by the target's
// road, counts each choice and each success with the service's share
// statistics, and announces the outcome with "SHARE_UTILS_SUCCESS" and
// "SHARE_UTILS_FAILED" (object: the share platform number). A tap anywhere
// but on a button cancels, and so does another screen opened from elsewhere.
// Opened by QOVAShareUtils.
class QOVAShareView : public ui::View, public ui::GestureRecognizerDelegate, public ui::ScreenOverlay {
public:
    static constexpr double kPanelHeight = 165;
    static constexpr double kTitleHeight = 50;
    static constexpr double kAnimationDuration = 0.3;

    // The sheet over the full screen with the parameters, appearing.
    static std::shared_ptr<QOVAShareView> initWithParams(const ShareParams& params);
    explicit QOVAShareView(const ui::Rect& frame);
    ~QOVAShareView() override;

    // The heading of a share kind.
    static QString headingForKind(int shareType);

    QString shareImage;
    std::weak_ptr<ui::Label> shareTitle;
    std::weak_ptr<ui::View> shareContentView;
    std::weak_ptr<ui::Button> shareButton_WeiXin;
    std::weak_ptr<ui::Button> shareButton_Friends;
    std::weak_ptr<ui::Button> shareButton_Sina;
    std::weak_ptr<ui::Button> shareButton_QZone;
    std::weak_ptr<ui::Button> cancelButton;
    ShareParams paramsDict;
    int shareType = 0;

    void shareToWeiXin();
    void shareToFriends();
    void shareToSina();
    void shareToQZone();
    void tapTheCancelButton();
    void closeForNewScreen() override;

    void platformConfirm();
    void sendShareRequest();
    // Slides away, leaves the window, then runs the block.
    void dismissViewWithBlock(std::function<void()> block);
    void setTitleWithButton(const std::shared_ptr<ui::Button>& button, const QString& title);

    bool implements(Op op) const override { return op == Op::ShouldReceiveTouch; }
    bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

private:
    void build();
    void choosePlatform(int platform);
    // What a cancel tells, to run once the sheet has gone.
    std::function<void()> cancelNotice() const;
    std::shared_ptr<QOVAShareView> self() { return std::static_pointer_cast<QOVAShareView>(shared_from_this()); }
    bool dismissing_ = false;
};
