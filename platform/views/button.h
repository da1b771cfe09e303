#pragma once

#include "platform/views/control.h"
#include "platform/views/image.h"

#include <map>

namespace ui {

class ImageView;
class Label;
struct Font;

// A control with a title, a picture and a background picture, each set per
// state. A state without its own value shows the normal state's. The
// picture and the title sit side by side, centred as a group inside the
// bounds less contentEdgeInsets; titleEdgeInsets and imageEdgeInsets then
// move each (by half the difference of the opposite insets) and narrow the
// title. While highlighted, pictures without a highlighted one of their own
// show darkened (adjustsImageWhenHighlighted); while disabled, lightened
// (adjustsImageWhenDisabled).
class Button : public Control {
public:
    Button();
    explicit Button(const Rect& frame);
    ~Button() override;

    void setTitle(const QString& title, ControlState state);
    QString titleForState(ControlState state) const;
    void setTitleColor(const Color& color, ControlState state);
    Color titleColorForState(ControlState state) const;
    void setImage(const Image& image, ControlState state);
    Image imageForState(ControlState state) const;
    void setBackgroundImage(const Image& image, ControlState state);
    Image backgroundImageForState(ControlState state) const;

    QString currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    Image currentImage() const { return imageForState(state()); }
    Image currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The views that show the title (its font, alignment, shrinking are
    // set there) and the picture.
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const EdgeInsets& insets);
    bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool on);
    bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool on);

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void draw(QPainter& painter, const Rect& rect) override;

protected:
    void stateChanged() override;

private:
    template <class T>
    static T lookup(const std::map<ControlState, T>& map, ControlState state, const T& fallback);
    Image adjusted(const Image& image, const std::map<ControlState, Image>& map) const;
    void update();
    Size titleSize() const;

    std::map<ControlState, QString> titles_;
    std::map<ControlState, Color> titleColors_;
    std::map<ControlState, Image> images_;
    std::map<ControlState, Image> backgrounds_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    EdgeInsets contentInsets_;
    EdgeInsets titleInsets_;
    EdgeInsets imageInsets_;
    bool adjustsWhenHighlighted_ = true;
    bool adjustsWhenDisabled_ = true;
};

} // namespace ui
