/*
 * Shows a clickable control with a title label and an image view, each chosen per control state.
 * Titles, colours, images and backgrounds are kept in maps keyed by state, and a lookup falls back
 * to the Normal entry. Every setter stores its value and calls update, which refreshes both
 * subviews, adds or removes them, and marks layout and display dirty. layoutSubviews centres the
 * image and title side by side inside the content insets. draw paints only the background image,
 * because the title and picture are subviews.
 */
#include "platform/views/button.h"

#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

// The picture with a veil over its opaque parts.
Image veiled(const Image& image, const Color& veil)
{
    // A null image has nothing to veil, so it is returned unchanged.
    if (image.isNull())
        return image;
    ImageContext context(image.size(), false, image.scale());
    QPainter& p = context.painter();
    image.draw(p, {{0, 0}, image.size()});
    // SourceAtop keeps the fill only where the picture already has coverage, so its transparent
    // areas stay clear.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(QRectF(0, 0, image.size().width, image.size().height), veil.toQColor());
    Image out = context.image();
    // The result keeps its cap insets and resizing mode, so a stretchable background still
    // stretches.
    return image.isResizable() ? out.resizable(image.capInsets(), image.resizingMode()) : out;
}

} // namespace

Button::Button() : Button(Rect{}) {}

Button::Button(const Rect& frame) : Control(frame)
{
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::systemFont(15));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
    imageView_ = std::make_shared<ImageView>();
    imageView_->setContentMode(ContentMode::ScaleAspectFit);
    // Other states without their own colour fall back to this Normal entry through lookup.
    titleColors_[ControlStates::Normal] = Color::white();
    setOpaque(false);
}

Button::~Button() = default;

// Looks first for the exact state, then for Normal, then uses the fallback. For example, a title
// set only for Normal is also shown while highlighted.
template <class T>
T Button::lookup(const std::map<ControlState, T>& map, ControlState state, const T& fallback)
{
    auto it = map.find(state);
    if (it != map.end())
        return it->second;
    it = map.find(ControlStates::Normal);
    return it != map.end() ? it->second : fallback;
}

void Button::setTitle(const QString& title, ControlState state)
{
    titles_[state] = title;
    update();
}

QString Button::titleForState(ControlState state) const
{
    return lookup(titles_, state, QString());
}

void Button::setTitleColor(const Color& color, ControlState state)
{
    titleColors_[state] = color;
    update();
}

Color Button::titleColorForState(ControlState state) const
{
    return lookup(titleColors_, state, Color::white());
}

void Button::setImage(const Image& image, ControlState state)
{
    images_[state] = image;
    update();
}

Image Button::imageForState(ControlState state) const
{
    return lookup(images_, state, Image());
}

void Button::setBackgroundImage(const Image& image, ControlState state)
{
    backgrounds_[state] = image;
    update();
}

Image Button::backgroundImageForState(ControlState state) const
{
    return lookup(backgrounds_, state, Image());
}

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    contentInsets_ = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets)
{
    imageInsets_ = insets;
    setNeedsLayout();
}

void Button::setAdjustsImageWhenHighlighted(bool on)
{
    adjustsWhenHighlighted_ = on;
    update();
}

void Button::setAdjustsImageWhenDisabled(bool on)
{
    adjustsWhenDisabled_ = on;
    update();
}

void Button::stateChanged()
{
    update();
}

Image Button::adjusted(const Image& image, const std::map<ControlState, Image>& map) const
{
    const ControlState s = state();
    if (image.isNull() || map.count(s))
        return image;
    // Highlighted is checked before Disabled, so when both bits are set the highlighted veil wins.
    if ((s & ControlStates::Highlighted) && adjustsWhenHighlighted_)
        return veiled(image, Color::white(0, 0.3));
    if ((s & ControlStates::Disabled) && adjustsWhenDisabled_)
        return veiled(image, Color::white(1, 0.4));
    return image;
}

void Button::update()
{
    const QString title = currentTitle();
    titleLabel_->setText(title);
    titleLabel_->setTextColor(currentTitleColor());
    // The label is a subview only while there is a title. The superview check keeps it from being
    // added twice.
    if (title.isEmpty())
        titleLabel_->removeFromSuperview();
    else if (titleLabel_->superview().get() != this)
        addSubview(titleLabel_);
    const Image image = adjusted(currentImage(), images_);
    imageView_->setImage(image);
    if (image.isNull())
        imageView_->removeFromSuperview();
    else if (imageView_->superview().get() != this)
        insertSubview(imageView_, 0);
    setNeedsLayout();
    displayChanged();
}

Size Button::titleSize() const
{
    const QString title = currentTitle();
    if (title.isEmpty())
        return {0, 0};
    return measureText(title, titleLabel_->font());
}

void Button::layoutSubviews()
{
    const Rect content = bounds().inset(contentInsets_);
    Size imageSize = currentImage().size();
    // The image only shrinks, keeping its aspect ratio. For example, a 100×50 image in a 40×40
    // content rect gives k = min(0.4, 0.8) = 0.4, so it becomes 40×20. The 1e-9 floor avoids
    // dividing by zero, and max(0, k) covers negative content from large insets.
    if (imageSize.width > content.size.width || imageSize.height > content.size.height) {
        const double k = std::min(content.size.width / std::max(1e-9, imageSize.width),
                                  content.size.height / std::max(1e-9, imageSize.height));
        imageSize = {imageSize.width * std::max(0.0, k), imageSize.height * std::max(0.0, k)};
    }
    Size title = titleSize();
    // The title is cut to the width left after the image and the title insets, and is never
    // negative.
    const double room = content.size.width - imageSize.width - titleInsets_.left - titleInsets_.right;
    title.width = std::max(0.0, std::min(title.width, room));
    title.height = std::min(title.height, content.size.height);
    // The image and title together are centred horizontally. Each inset pair moves its item by
    // half the difference between its sides.
    const double x0 = content.origin.x + (content.size.width - imageSize.width - title.width) / 2;
    const double midY = content.midY();
    imageView_->setFrame({{x0 + (imageInsets_.left - imageInsets_.right) / 2,
                           midY - imageSize.height / 2 + (imageInsets_.top - imageInsets_.bottom) / 2},
                          imageSize});
    titleLabel_->setFrame({{x0 + imageSize.width + (titleInsets_.left - titleInsets_.right) / 2,
                            midY - title.height / 2 + (titleInsets_.top - titleInsets_.bottom) / 2},
                           title});
}

// The proposed size is ignored. The image counts at its full size here, unlike in layoutSubviews.
Size Button::sizeThatFits(Size) const
{
    const Size image = currentImage().size();
    const Size title = titleSize();
    return {image.width + title.width + contentInsets_.left + contentInsets_.right,
            std::max(image.height, title.height) + contentInsets_.top + contentInsets_.bottom};
}

Size Button::intrinsicContentSize() const
{
    return sizeThatFits({});
}

void Button::draw(QPainter& painter, const Rect&)
{
    const Image background = adjusted(currentBackgroundImage(), backgrounds_);
    if (background.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    background.draw(painter, bounds());
    painter.restore();
}

} // namespace ui
