#pragma once

#include "platform/views/color.h"
#include "platform/views/image_view.h"

#include <QString>

#include <functional>
#include <memory>

class StartupImageInfo;

// The picture that covers the window at launch: the new-version tip on the
// first launch of this version (it stays until tapped or swiped), else a
// start-up advertisement shown for its own duration (a tap opens its link).
// It fades in over kFadeDuration and withdraws with a zoom and a fade.
class StartupView : public ui::ImageView {
public:
    enum Type { Advertisement = 0, NewVersionTip = 1 };
    // Set once the new-version tip was shown.
    static inline const QString kNewVersionTipKey = QStringLiteral("NewVersionTip_6.7");
    static constexpr double kFadeDuration = 0.8;

    StartupView(const ui::Rect& frame, int type, const ui::Color& backgroundColor);

    int startUpType = Advertisement;
    std::shared_ptr<StartupImageInfo> startupImageInfo() const { return startupImageInfo_; }
    void setStartupImageInfo(std::shared_ptr<StartupImageInfo> info);
    std::shared_ptr<ui::ImageView> startupImageView;
    bool hasWithDraw = false;

    using Block = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    // Fades in while `start` runs, then arranges the withdrawal, during
    // which `finish` runs; `completion` when the view has gone.
    void animateWithStartAnimations(Block start, Block finish, Completion completion);
    void withdraw();
    void tapStartupView();

private:
    std::shared_ptr<StartupImageInfo> startupImageInfo_;
    Block finishAnimations_;
    Completion completion_;
};
