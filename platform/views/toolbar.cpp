/*
 * Turns toolbar items into buttons and places them in a row. setItems and setBarStyle call
 * rebuild, which replaces every button and keeps buttons_ index for index with items_, holding
 * null for spaces. layoutSubviews and buttonForItem depend on that pairing. layoutSubviews gives
 * flexible spaces an equal share of the width the other items leave.
 */
#include "platform/views/toolbar.h"

#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double kItemGap = 10;

// The space items, and any other unnamed item, get an empty title.
QString systemTitle(BarButtonSystemItem item)
{
    switch (item) {
    case BarButtonSystemItem::Done: return QStringLiteral("完成");
    case BarButtonSystemItem::Cancel: return QStringLiteral("取消");
    case BarButtonSystemItem::Camera: return QStringLiteral("拍照");
    case BarButtonSystemItem::Action: return QStringLiteral("分享");
    default: return {};
    }
}

} // namespace

BarButtonItem::BarButtonItem(const QString& title, BarButtonItemStyle style, Action action)
    : title(title), style(style), action(std::move(action))
{
}

BarButtonItem::BarButtonItem(const Image& image, BarButtonItemStyle style, Action action)
    : image(image), style(style), action(std::move(action))
{
}

BarButtonItem::BarButtonItem(BarButtonSystemItem item, Action action)
    : title(systemTitle(item)), systemItem(item), action(std::move(action))
{
    // A Done item also gets the Done style, so its title is drawn in bold.
    if (item == BarButtonSystemItem::Done)
        style = BarButtonItemStyle::Done;
}

Toolbar::Toolbar() : Toolbar(Rect{{0, 0}, {320, kHeight}}) {}

Toolbar::Toolbar(const Rect& frame) : View(frame)
{
    setBackgroundColor(Color::white(0.97));
}

void Toolbar::setBarStyle(BarStyle style)
{
    barStyle_ = style;
    setBackgroundColor(style == BarStyle::Black ? Color::white(0.1) : Color::white(0.97));
    rebuild();
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool)
{
    // Null items are dropped; the animated flag is ignored.
    items_.clear();
    for (auto& item : items) {
        if (item)
            items_.push_back(std::move(item));
    }
    rebuild();
}

void Toolbar::rebuild()
{
    // Old buttons leave the bar before new ones are made; space entries are null and skipped.
    for (const auto& b : buttons_) {
        if (b)
            b->removeFromSuperview();
    }
    buttons_.clear();
    // The explicit tint wins; otherwise white on a black bar, else blue.
    const Color tint = tintColor ? *tintColor : barStyle_ == BarStyle::Black ? Color::white() : Color::rgb255(0, 122, 255);
    for (const auto& item : items_) {
        if (item->isSpace()) {
            buttons_.push_back(nullptr);
            continue;
        }
        auto button = std::make_shared<Button>();
        button->setTag(item->tag);
        button->setTitle(item->title, ControlStates::Normal);
        button->setTitleColor(tint, ControlStates::Normal);
        // Highlighted and disabled titles use the tint at 30% opacity.
        button->setTitleColor(tint.withAlpha(0.3), ControlStates::Highlighted);
        button->setTitleColor(tint.withAlpha(0.3), ControlStates::Disabled);
        button->titleLabel()->setFont(item->style == BarButtonItemStyle::Done ? Font::boldSystemFont(17)
                                                                               : Font::systemFont(17));
        if (!item->image.isNull())
            button->setImage(item->image.tinted(tint), ControlStates::Normal);
        button->setEnabled(item->enabled);
        // The button holds the item weakly and checks enabled at tap time, so a dropped or
        // disabled item makes the tap do nothing.
        std::weak_ptr<BarButtonItem> weak = item;
        button->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
            auto it = weak.lock();
            if (it && it->enabled && it->action)
                it->action(*it);
        });
        addSubview(button);
        buttons_.push_back(button);
    }
    setNeedsLayout();
}

std::shared_ptr<Button> Toolbar::buttonForItem(const BarButtonItem& item) const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == &item)
            return buttons_[i];
    }
    return nullptr;
}

Size Toolbar::sizeThatFits(Size size) const
{
    // A width of 0 or less means 320; the height is always 44.
    return {size.width > 0 ? size.width : 320, kHeight};
}

void Toolbar::layoutSubviews()
{
    const Size s = bounds().size;
    std::vector<double> widths(items_.size(), 0);
    // used starts with the leading gap. Each item that is not flexible adds its width plus the gap
    // after it; flexible spaces add no gap.
    double used = kItemGap;
    int flexible = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const auto& item = *items_[i];
        if (item.isFlexibleSpace()) {
            ++flexible;
            continue;
        }
        double w = item.width;
        if (w <= 0 && buttons_[i])
            w = buttons_[i]->sizeThatFits({}).width;
        widths[i] = w;
        used += w + kItemGap;
    }
    // Example: a 320-wide bar with buttons 50 and 60 around one flexible space gives used 140 and
    // share 180. The first button sits at 10, the second at 250 and ends at 310. The share is
    // never negative.
    const double share = flexible > 0 ? std::max(0.0, s.width - used) / flexible : 0;
    double x = kItemGap;
    for (size_t i = 0; i < items_.size(); ++i) {
        const double w = items_[i]->isFlexibleSpace() ? share : widths[i];
        if (buttons_[i]) {
            // enabled is applied again, so a change to an item's flag shows at the next layout.
            buttons_[i]->setEnabled(items_[i]->enabled);
            buttons_[i]->setFrame({{x, 0}, {w, s.height}});
        }
        x += w + (items_[i]->isFlexibleSpace() ? 0 : kItemGap);
    }
}

} // namespace ui
