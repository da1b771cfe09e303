#pragma once

#include "platform/views/color.h"
#include "platform/views/geometry.h"
#include "platform/views/image.h"

#include <QPainterPath>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ui {

class View;
struct LayerAnimation;
enum class TimingCurve;

// The drawing looks of a view beyond its background: rounded corners, border,
// shadow, and the explicit (layer) animations running on it. Every view has
// one (View::layer()); it lives and dies with its view.
class Layer {
public:
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    // Which corners the radius rounds (all by default); the others stay square,
    // for the background, the clip and the border alike.
    enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };
    int maskedCorners() const { return maskedCorners_; }
    void setMaskedCorners(int corners);
    // Clips the content and the subviews to the (rounded) bounds; the same
    // setting as View::clipsToBounds.
    bool masksToBounds() const;
    void setMasksToBounds(bool masks);

    // A border drawn inside the bounds, above the content and the subviews.
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& color);

    // A shadow of the view's shape (the shadow path, else its rounded bounds
    // when it has a background or a border), blurred by the radius.
    const Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& color);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    const std::optional<Rect>& shadowPath() const { return shadowPath_; }
    void setShadowPath(const std::optional<Rect>& rect);

    // Asks frames on screen to keep the view's drawing as a picture while
    // nothing in it changes (View::keepsDrawing); the pixels are the same
    // either way.
    bool shouldRasterize() const { return shouldRasterize_; }
    void setShouldRasterize(bool on) { shouldRasterize_ = on; }

    // A shape that limits what the view shows, background and subviews
    // included (a shape layer set as the mask), in the view's bounds
    // coordinates; none: everything shows. Setting it stops a running change.
    const std::optional<QPainterPath>& maskPath() const { return maskPath_; }
    void setMaskPath(std::optional<QPainterPath> path);
    // Changes the mask from `from` to `to` on the main loop's clock; the mask
    // is `to` at once, the shown shape follows (paths of the same make, such
    // as two circles, change smoothly; others switch halfway). `didStop` runs
    // once: true at the end, false when a newer mask cut it short.
    void animateMaskPath(const QPainterPath& from, const QPainterPath& to, double duration, TimingCurve curve,
                         std::function<void(bool finished)> didStop = {});
    // The shape on screen now.
    std::optional<QPainterPath> presentationMaskPath() const;
    bool isAnimatingMask() const { return maskRun_ != nullptr; }

    // A picture as the mask (an image layer set as the mask): the view, its
    // background and subviews included, shows only where the picture drawn
    // at `frame` (in the view's bounds coordinates) is opaque, by its alpha;
    // nothing shows outside the frame. A null picture: no picture mask.
    const Image& maskImage() const { return maskImage_; }
    const Rect& maskImageFrame() const { return maskImageFrame_; }
    void setMaskImage(const Image& picture, const Rect& frame);

    // The point of the bounds, in unit coordinates ((0, 0) top left, (1, 1)
    // bottom right; (0.5, 0.5) by default), that sits at the view's center
    // and about which its transform turns and scales. Changing it leaves the
    // center as it is, so the view moves: with (0.5, 1) the center becomes
    // the middle of the bottom edge.
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point anchor);

    // The view's transform (one and the same value).
    Transform transform() const;
    void setTransform(const Transform& transform);

    // Explicit animations by key. They change only what is shown, never the
    // view's own values. Adding under a key in use replaces that animation
    // (which then stops unfinished).
    void addAnimation(const LayerAnimation& animation, const QString& key);
    void removeAnimation(const QString& key);
    void removeAllAnimations();
    const LayerAnimation* animationForKey(const QString& key) const;
    QStringList animationKeys() const;

private:
    friend class View;
    explicit Layer(View* owner) : owner_(owner) {}
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    void changed();
    struct MaskRun;
    void stopMaskRun(bool finished);

    View* owner_;
    std::optional<QPainterPath> maskPath_;
    std::shared_ptr<MaskRun> maskRun_;
    Image maskImage_;
    Rect maskImageFrame_;
    Point anchorPoint_{0.5, 0.5};
    double cornerRadius_ = 0;
    int maskedCorners_ = AllCorners;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    Color shadowColor_ = Color::black();
    double shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::optional<Rect> shadowPath_;
    bool shouldRasterize_ = false;
};

} // namespace ui
