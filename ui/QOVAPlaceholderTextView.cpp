/*
 * Keeps a hint label inside the text view that shows only while the text is empty. The label is
 * made lazily during draw, so a hint set before the first draw waits until then; after that,
 * setPlaceholder updates the label directly. Two paths refresh the hint's visibility: the
 * text-change notification observed since construction, and setText for text set by code.
 */
#include "ui/QOVAPlaceholderTextView.h"

#include "platform/views/image_view.h"
#include "platform/views/label.h"

QOVAPlaceholderTextView::QOVAPlaceholderTextView()
{
    // Both constructors run setUp, so every instance observes text changes from its start.
    setUp();
}

QOVAPlaceholderTextView::QOVAPlaceholderTextView(const ui::Rect& frame)
    : TextView(frame)
{
    setUp();
}

QOVAPlaceholderTextView::~QOVAPlaceholderTextView() = default;

void QOVAPlaceholderTextView::setUp()
{
    // The observer goes with the view (main thread), so the raw pointer
    // never outlives it.
    textObserver_ = base::ScopedObserver(ui::kTextViewTextDidChangeNotification,
                                         [this](const base::Notification&) { textChanged(); });
}

void QOVAPlaceholderTextView::setPlaceholder(const QString& placeholder)
{
    // The label is updated at once only if draw has already made it; otherwise draw picks up
    // placeholder_ when it makes the label.
    placeholder_ = placeholder;
    if (placeHolderLabel_)
        placeHolderLabel_->setText(placeholder);
}

void QOVAPlaceholderTextView::setPlaceholderColor(const ui::Color& color)
{
    placeholderColor_ = color;
}

void QOVAPlaceholderTextView::setText(const QString& text)
{
    TextView::setText(text);
    // Refreshes the hint straight after setting the text rather than waiting for a change
    // notification.
    textChanged();
}

void QOVAPlaceholderTextView::textChanged()
{
    // With an empty hint nothing changes.
    if (placeholder_.isEmpty())
        return;
    // Finds the label by its tag, not through placeHolderLabel_; before draw has made it there is
    // no such subview and nothing happens.
    if (auto label = viewWithTag(kPlaceholderTag))
        label->setAlpha(text().isEmpty() ? 1 : 0);
}

void QOVAPlaceholderTextView::draw(QPainter& painter, const ui::Rect& rect)
{
    if (!placeholder_.isEmpty()) {
        if (!placeHolderLabel_) {
            // 8 points in from the top left and 16 points narrower than the view, with a zero
            // height that sizeToFit below grows to the hint's lines; it starts invisible.
            placeHolderLabel_ = std::make_shared<ui::Label>(ui::Rect{{8, 8}, {bounds().size.width - 16, 0}});
            placeHolderLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
            placeHolderLabel_->setNumberOfLines(0);
            placeHolderLabel_->setFont(font());
            placeHolderLabel_->setBackgroundColor(ui::Color::clear());
            placeHolderLabel_->setTextColor(placeholderColor_);
            placeHolderLabel_->setAlpha(0);
            placeHolderLabel_->setTag(kPlaceholderTag);
            addSubview(placeHolderLabel_);
        }
        // Reset and resized on every draw, then kept behind the view's other subviews.
        placeHolderLabel_->setText(placeholder_);
        placeHolderLabel_->sizeToFit();
        sendSubviewToBack(placeHolderLabel_.get());
    }
    // Draw only ever shows the hint; hiding it once text appears is left to textChanged.
    if (text().isEmpty() && !placeholder_.isEmpty())
        placeHolderLabel_->setAlpha(1);
    TextView::draw(painter, rect);
}

std::shared_ptr<QOVAPlaceholderTextView> QOVAPlaceholderTextView::makeInBar(ui::View& bar, const ui::Rect& frame,
                                                                           const ui::Image& background, double fontSize)
{
    using namespace ui::Autoresizing;
    // Insetting by -1 grows the frame: {40, 5, 200, 30} gives a background of {39, 4, 202, 32}.
    auto backgroundView = std::make_shared<ui::ImageView>(frame.inset({-1, -1, -1, -1}));
    backgroundView->setImage(background);
    backgroundView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backgroundView->setBackgroundColor(ui::Color::clear());
    bar.addSubview(backgroundView);

    auto text = std::make_shared<QOVAPlaceholderTextView>(frame);
    text->setAutoresizingMask(FlexibleWidth);
    text->setBackgroundColor(ui::Color::clear());
    text->setTextContainerInset({});
    text->setFont(ui::Font::systemFont(fontSize));
    text->setTextColor(ui::Color::black());
    return text;
}
