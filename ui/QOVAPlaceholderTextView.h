#pragma once

#include "platform/base/notification_center.h"
#include "platform/views/image.h"
#include "platform/views/text_view.h"

#include <QString>

#include <memory>

namespace ui {
class Label;
}

// A multi-line text view with a grey hint while it is empty. The hint label
// is made at the first draw with a non-empty hint (tag 999, in the view's
// font and the hint colour of that moment); from then on it shows whenever
// the text is empty, after typing and after text set by code alike.
class QOVAPlaceholderTextView : public ui::TextView {
public:
    static constexpr int kPlaceholderTag = 999;

    QOVAPlaceholderTextView();
    explicit QOVAPlaceholderTextView(const ui::Rect& frame);
    // The writing field of an input bar: adds the stretched `background`
    // picture (a point wider on every side) to `bar` at `frame` and answers
    // the field to lay over it, which the caller adds once set up: clear,
    // without insets, black text of `fontSize`, as wide as the bar lets it.
    static std::shared_ptr<QOVAPlaceholderTextView> makeInBar(ui::View& bar, const ui::Rect& frame,
                                                             const ui::Image& background, double fontSize);
    ~QOVAPlaceholderTextView() override;

    const QString& placeholder() const { return placeholder_; }
    // Reaches the label at once once the label exists.
    void setPlaceholder(const QString& placeholder);
    const ui::Color& placeholderColor() const { return placeholderColor_; }
    // Reaches the label only when the label is made.
    void setPlaceholderColor(const ui::Color& color);
    const std::shared_ptr<ui::Label>& placeHolderLabel() const { return placeHolderLabel_; }

    // Sets the text, then refreshes the hint at once.
    void setText(const QString& text);
    // Shows the hint when the own text is empty, hides it otherwise (nothing
    // without a hint). Any text view's change reaches every placeholder view.
    void textChanged();

    void draw(QPainter& painter, const ui::Rect& rect) override;

private:
    void setUp();

    QString placeholder_;
    ui::Color placeholderColor_ = ui::Color::lightGray();
    std::shared_ptr<ui::Label> placeHolderLabel_;
    base::ScopedObserver textObserver_;
};
