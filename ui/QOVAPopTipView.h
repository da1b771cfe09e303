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
    // The banner's height for a text: its lines in the label's width and the
    // margins around them.
    double heightForTitle(const QString& title) const;
    void hiddenView();

    std::shared_ptr<ui::Label> tipLabel;
    bool isAnimating = false;

    explicit QOVAPopTipView(const ui::Rect& frame);
};

// Shows core's tips in the shared banner and its alerts as platform alerts;
// the app shell installs it at start-up.
//
// Where a tip goes: where its caller asks, by default 68.5 points down, just
// under the navigation bar. A tip there must not hide what the user is
// reading or filling in, and the screen's content starts right there (the
// first field of a form, the first message of a chat, the first row of a
// list). So a tip at the default place that would lie over what the screen
// shows there to read or fill in (a label's text, a text field or text
// view, a list or a web page, whose content may come in after the tip, the
// keyboard) rises onto the navigation bar instead, between the status bar and the
// bar's bottom edge; it hides the bar's title and buttons for its two
// seconds and takes no touches, so the buttons still answer. A tip with a
// place of its caller's stays there: that caller chose a spot clear of what
// the tip is about.
class QOVANoticePresenter : public NoticePresenter {
public:
    // The top, in `host`'s coordinates, of a tip `height` high asked for at
    // `top`; `tip` (when in the tree) is not counted as content.
    static double tipTop(double top, double height, const ui::View& host, const ui::View* tip = nullptr);

    std::shared_ptr<ui::View> window() override;
    void popTip(const QString& text, double top, const std::shared_ptr<ui::View>& view) override;
    void showAlert(const QString& title, const QString& message, const QString& buttonTitle) override;
    // Installs one as core's presenter.
    static void install();
};
