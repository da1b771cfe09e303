/*
 * Lays out and draws one table row. The style's labels and picture view are made on first request
 * inside a content view. Setters only mark the cell for layout or redisplay. layoutSubviews first
 * sets aside room for the accessory, shrinks the content view by that much, and then arranges the
 * labels for the style inside what is left. A light grey selected background is slipped under the
 * content while the cell is selected or highlighted. The separator is drawn as an overlay once the
 * table has given it a style through setSeparator.
 */
#include "platform/views/table_view_cell.h"

#include "platform/device/device_info.h"
#include "platform/views/cell_background.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ui {

namespace {

// Serves as the left inset, the gap after the picture, the right margin, and the accessory's
// distance from the right edge.
constexpr double kCellMargin = 15;
constexpr double kAccessoryWidth = 20; // of the drawn accessory types

// Half a point on displays of scale 2 or more, otherwise one point; used as the separator's
// thickness.
double hairline()
{
    return device::info().scale >= 2 ? 0.5 : 1;
}

} // namespace

// The content view starts at the default bounds of 320 by 44; layoutSubviews resizes it to the
// real bounds. The separator style stays None until the table sets it, so the colour set here
// draws nothing on its own.
TableViewCell::TableViewCell(TableViewCellStyle style, const QString& reuseIdentifier)
    : View(Rect{{0, 0}, {320, 44}}), style_(style), reuseIdentifier_(reuseIdentifier)
{
    setBackgroundColor(Color::white());
    setKeepsDrawing(true);
    contentView_ = std::make_shared<View>(bounds());
    addSubview(contentView_);
    separatorColor_ = Color::rgb255(200, 199, 204);
}

TableViewCell::~TableViewCell() = default;

std::shared_ptr<Label> TableViewCell::textLabel()
{
    // Made once; setNeedsLayout makes the next layout give it a frame for the cell's style.
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setFont(Font::systemFont(style_ == TableViewCellStyle::Subtitle ? 18 : 17));
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel()
{
    // The Default style never gets a detail label, so callers must handle null.
    if (style_ == TableViewCellStyle::Default)
        return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        // Value1 is the only style whose detail is right-aligned. This is what lets layoutSubviews
        // give its text and detail the same full-width frame.
        const bool small = style_ == TableViewCellStyle::Subtitle || style_ == TableViewCellStyle::Value2;
        detailTextLabel_->setFont(Font::systemFont(small ? 12 : 17));
        detailTextLabel_->setTextColor(style_ == TableViewCellStyle::Value2 ? Color::rgb255(0, 122, 255)
                                                                            : Color::white(0.56));
        if (style_ == TableViewCellStyle::Value1)
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView()
{
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        imageView_->setContentMode(ContentMode::Center);
        // Index 0 puts the picture behind the labels in the content view.
        contentView_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    // Setting the same view again would otherwise remove it and add it back.
    if (view == accessoryView_)
        return;
    if (accessoryView_)
        accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_)
        addSubview(accessoryView_);
    setNeedsLayout();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    accessoryType_ = type;
    setNeedsLayout();
    displayChanged();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (view == backgroundView_)
        return;
    placeBackgroundView(*this, backgroundView_, std::move(view));
    updateSelectionLook();
}

std::shared_ptr<View> TableViewCell::selectedBackgroundView()
{
    // Made on demand at the current bounds; updateSelectionLook and layoutSubviews keep its frame
    // matching the cell.
    if (!selectedBackgroundView_) {
        selectedBackgroundView_ = std::make_shared<View>(bounds());
        selectedBackgroundView_->setBackgroundColor(Color::white(0.85));
    }
    return selectedBackgroundView_;
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    // The old view leaves first, so a shown replacement is not left beside it; updateSelectionLook
    // inserts the new one if the cell is selected or highlighted.
    if (selectedBackgroundView_)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    updateSelectionLook();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style)
{
    selectionStyle_ = style;
    updateSelectionLook();
}

void TableViewCell::setSelected(bool selected, bool)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    updateSelectionLook();
}

void TableViewCell::updateSelectionLook()
{
    // Placing it below the content view keeps the labels readable over it. It is inserted only
    // when it is not already this cell's subview.
    const bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (show) {
        auto selectedView = selectedBackgroundView();
        selectedView->setFrame(bounds());
        if (selectedView->superview().get() != this)
            insertSubviewBelow(selectedView, contentView_.get());
    } else if (selectedBackgroundView_) {
        selectedBackgroundView_->removeFromSuperview();
    }
    displayChanged();
}

void TableViewCell::prepareForReuse()
{
    // Both go through the virtual setters, so subclass overrides see the reset too.
    setHighlighted(false, false);
    setSelected(false, false);
}

void TableViewCell::setSeparatorInset(const EdgeInsets& inset)
{
    separatorInset_ = inset;
    displayChanged();
}

void TableViewCell::setSeparator(TableViewCellSeparatorStyle style, const Color& color)
{
    // Unchanged settings skip the redisplay.
    if (style == separatorStyle_ && color == separatorColor_)
        return;
    separatorStyle_ = style;
    separatorColor_ = color;
    displayChanged();
}

void TableViewCell::layoutSubviews()
{
    const Rect b = bounds();
    // For example, a 30-wide accessory view in a 320-wide cell sits at x 275 and reserves 45,
    // leaving a content width of 275. An accessory type without a view reserves 20 + 15 = 35.
    double accessory = 0;
    if (accessoryView_) {
        const Size s = accessoryView_->frame().size;
        accessoryView_->setFrame({{b.size.width - kCellMargin - s.width, (b.size.height - s.height) / 2}, s});
        accessory = s.width + kCellMargin;
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
        accessory = kAccessoryWidth + kCellMargin;
    }
    // Clamped at zero so a cell narrower than its accessory gets no negative width.
    contentView_->setFrame({{0, 0}, {std::max(0.0, b.size.width - accessory), b.size.height}});
    if (backgroundView_)
        backgroundView_->setFrame(b);
    if (selectedBackgroundView_)
        selectedBackgroundView_->setFrame(b);

    const Rect c = contentView_->bounds();
    double x = kCellMargin;
    // The picture is placed only when it has an image; its height is cut to the content height and
    // its width is kept. A 29-wide image moves the labels to x 59.
    if (imageView_ && !imageView_->image().isNull()) {
        Size s = imageView_->image().size();
        s.height = std::min(s.height, c.size.height);
        imageView_->setFrame({{kCellMargin, (c.size.height - s.height) / 2}, s});
        x = kCellMargin + s.width + kCellMargin;
    }
    // No right margin next to an accessory, because its reserve already includes one.
    const double right = c.size.width - (accessory > 0 ? 0 : kCellMargin);
    const double width = std::max(0.0, right - x);
    auto fitHeight = [](const std::shared_ptr<Label>& label) {
        return label ? label->sizeThatFits({0, 0}).height : 0.0;
    };
    switch (style_) {
    case TableViewCellStyle::Default:
        if (textLabel_)
            textLabel_->setFrame({{x, 0}, {width, c.size.height}});
        break;
    case TableViewCellStyle::Subtitle: {
        // The detail's height counts only when it has text, so a lone title is centred. Heights 21
        // and 15 in a 44-high cell give top (44 - 36) / 2 = 4.
        const double h1 = fitHeight(textLabel_), h2 = detailTextLabel_ && !detailTextLabel_->text().isEmpty()
                                                      ? fitHeight(detailTextLabel_) : 0.0;
        const double top = (c.size.height - h1 - h2) / 2;
        if (textLabel_)
            textLabel_->setFrame({{x, top}, {width, h1}});
        if (detailTextLabel_)
            detailTextLabel_->setFrame({{x, top + h1}, {width, h2}});
        break;
    }
    // Both labels span the full width; the text keeps its own alignment and the detail is
    // right-aligned.
    case TableViewCellStyle::Value1:
        if (textLabel_)
            textLabel_->setFrame({{x, 0}, {width, c.size.height}});
        if (detailTextLabel_)
            detailTextLabel_->setFrame({{x, 0}, {width, c.size.height}});
        break;
    case TableViewCellStyle::Value2: {
        // The detail takes a leading column of at most 91, then a gap of 6. At width 290 the text
        // starts 97 in and is 193 wide.
        const double lead = std::min(width, 91.0);
        if (detailTextLabel_)
            detailTextLabel_->setFrame({{x, 0}, {lead, c.size.height}});
        if (textLabel_)
            textLabel_->setFrame({{x + lead + 6, 0}, {std::max(0.0, width - lead - 6), c.size.height}});
        break;
    }
    }
}

void TableViewCell::draw(QPainter& painter, const Rect&)
{
    // The type is drawn only when no accessory view replaces it. It is centred 25 from the right
    // edge, inside the room layoutSubviews reserved.
    if (accessoryType_ == TableViewCellAccessoryType::None || accessoryView_)
        return;
    const Rect b = bounds();
    const double cx = b.size.width - kCellMargin - kAccessoryWidth / 2, cy = b.size.height / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (accessoryType_ == TableViewCellAccessoryType::DisclosureIndicator) {
        painter.setPen(QPen(Color::rgb255(199, 199, 204).toQColor(), 2));
        path.moveTo(cx - 3, cy - 6.5);
        path.lineTo(cx + 3, cy);
        path.lineTo(cx - 3, cy + 6.5);
    } else {
        // Any type other than the disclosure indicator gets the blue check stroke.
        painter.setPen(QPen(Color::rgb255(0, 122, 255).toQColor(), 2));
        path.moveTo(cx - 7, cy);
        path.lineTo(cx - 2, cy + 5);
        path.lineTo(cx + 7, cy - 6);
    }
    painter.drawPath(path);
    painter.restore();
}

Rect TableViewCell::overlayExtent(const Rect& rect) const
{
    // Empty when there is no separator or its colour is clear. A 320-wide rect with left inset 15
    // and a 0.5 hairline gives a strip at x 15, 305 wide, along the bottom.
    if (separatorStyle_ == TableViewCellSeparatorStyle::None || separatorColor_.isClear())
        return {};
    const double h = hairline();
    return {{rect.origin.x + separatorInset_.left, rect.maxY() - h},
            {std::max(0.0, rect.size.width - separatorInset_.left - separatorInset_.right), h}};
}

void TableViewCell::drawOverlay(QPainter& painter, const Rect& rect)
{
    const Rect separator = overlayExtent(rect);
    // An empty extent skips the fill.
    if (!separator.isEmpty())
        painter.fillRect(QRectF(separator.origin.x, separator.origin.y, separator.size.width, separator.size.height),
                         separatorColor_.toQColor());
}

} // namespace ui
