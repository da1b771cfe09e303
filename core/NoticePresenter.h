#pragma once

#include <QString>

#include <memory>

namespace ui {
class View;
}

// What the tips and alerts of CommonUtils need of the view layer: the one
// shared tip view, the application window and the platform alert. The view
// layer installs its presenter at start-up; until then tips and alerts are
// dropped. Main thread only.
class NoticePresenter {
public:
    virtual ~NoticePresenter() = default;

    // The application window, where tips asked for without a view go; null
    // while there is none.
    virtual std::shared_ptr<ui::View> window() = 0;

    // Asks the shared tip view to start with the text, its top edge at `top`,
    // and adds the tip to the view. When a tip is still showing, the shared
    // tip view declines and this tip is dropped (tips never queue); a view
    // that cannot take subviews shows nothing either.
    virtual void popTip(const QString& text, double top, const std::shared_ptr<ui::View>& view) = 0;

    // Shows at once an alert with the title (none when null), the message and
    // one button with the button title that only closes it.
    virtual void showAlert(const QString& title, const QString& message, const QString& buttonTitle) = 0;

    static void install(std::shared_ptr<NoticePresenter> presenter);
    static std::shared_ptr<NoticePresenter> installed();
};
