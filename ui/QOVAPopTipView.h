#pragma once

#include "core/NoticePresenter.h"
#include "platform/views/image_view.h"

#include <QString>

#include <memory>

namespace ui {
class Label;
}

// The green banner of short messages: fades in, stays 1.5 s, fades out. One
// shared view; a tip asked for while another shows is dropped, not queued.
class QOVAPopTipView : public ui::ImageView {
public:
    static constexpr double kDefaultTop = 68.5;
    static std::shared_ptr<QOVAPopTipView> sharedPopTipView();

    // The view to add to the host, or null while a tip is showing.
    std::shared_ptr<QOVAPopTipView> startAnimationWithNewTitle(const QString& title, double top = kDefaultTop);
    void hiddenView();

    std::shared_ptr<ui::Label> tipLabel;
    bool isAnimating = false;

    explicit QOVAPopTipView(const ui::Rect& frame);
};

// Shows core's tips in the shared banner and its alerts as platform alerts;
// the app shell installs it at start-up.
class QOVANoticePresenter : public NoticePresenter {
public:
    std::shared_ptr<ui::View> window() override;
    void popTip(const QString& text, double top, const std::shared_ptr<ui::View>& view) override;
    void showAlert(const QString& title, const QString& message, const QString& buttonTitle) override;
    // Installs one as core's presenter.
    static void install();
};
