#pragma once

#include "platform/views/image.h"
#include "platform/views/view.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class Button;

enum class BarStyle { Default, Black };
enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem { Done, Cancel, FlexibleSpace, FixedSpace, Camera, Action };

// One item of a toolbar: a title or a picture, or a space. Not a view: the
// toolbar shows it as a button. A tap runs the action.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem&)>;

    BarButtonItem(const QString& title, BarButtonItemStyle style, Action action = {});
    BarButtonItem(const Image& image, BarButtonItemStyle style, Action action = {});
    // Done shows "完成", Cancel "取消", Camera "拍照", Action "分享"; the spaces
    // show nothing (a fixed space is `width` wide, flexible ones share what is
    // left).
    explicit BarButtonItem(BarButtonSystemItem item, Action action = {});

    QString title;
    Image image;
    BarButtonItemStyle style = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem;
    double width = 0; // 0: as wide as its title or picture
    bool enabled = true;
    int tag = 0;
    Action action;

    bool isFlexibleSpace() const { return systemItem == BarButtonSystemItem::FlexibleSpace; }
    bool isSpace() const { return isFlexibleSpace() || systemItem == BarButtonSystemItem::FixedSpace; }
};

// A bar of items, 44 points high, laid out left to right with 10 points
// before, after and between them.
class Toolbar : public View {
public:
    Toolbar();
    explicit Toolbar(const Rect& frame);

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    bool translucent = false;
    // The items' colour (white on a black bar unless set).
    std::optional<Color> tintColor;

    // The button showing an item (null for spaces).
    std::shared_ptr<Button> buttonForItem(const BarButtonItem& item) const;

    static constexpr double kHeight = 44;
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

private:
    void rebuild();
    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<Button>> buttons_; // one per item; null for spaces
    BarStyle barStyle_ = BarStyle::Default;
};

} // namespace ui
