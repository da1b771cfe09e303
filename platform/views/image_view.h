#pragma once

#include "platform/views/image.h"
#include "platform/views/view.h"

#include <QImage>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>

namespace ui {

// Shows a picture placed by the content mode (scale to fill by default);
// resizable pictures fill their rectangle by their caps. Takes no touches by
// default.
//
// A picture drawn at another size than its own is resampled once for the
// pixel size it lands on, on a worker thread; a view about to come into sight
// (see View::prepareForDrawing) has that begun ahead. A frame on screen (see
// FrameOnScreen) never waits for the worker: it draws the picture as it is
// until the copy is ready, and the view then asks for a frame. One-off
// painting takes the copy when finished and resamples at once otherwise.
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    // Sized to the picture, at the origin.
    explicit ImageView(const Image& image);
    ~ImageView() override;

    const Image& image() const { return image_; }
    void setImage(const Image& image);
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void draw(QPainter& painter, const Rect& rect) override;
    void prepareForDrawing(QPainter& painter, const Rect& rect) override;
    // An opaque picture placed over all of the bounds.
    bool drawCoversBounds(const Rect& bounds) const override;

    // Waits until the pictures being resampled ahead are done (for tests).
    static void waitForPreparedPictures();

private:
    class Resampling;

    // The pixel size the picture is resampled to when drawn with a painter's
    // transform; empty when it is drawn as it is.
    QSize resampledSize(const QTransform& deviceTransform) const;
    void dropPending();
    // Asks, from any thread, for this view to be drawn again.
    std::function<void()> repaintLater();
    void drawTurned(QPainter& painter, const Rect& target);

    Image image_;
    // The picture redrawn at the pixel size it was last drawn at, so that a
    // scaled picture is resampled once rather than on every frame.
    Image scaledFor_;
    QImage scaled_;
    // The resampling started ahead of drawing, if any.
    std::shared_ptr<Resampling> pending_;
    // A turned picture: the turn it was last drawn with, and the picture
    // turned (on a worker) once that turn has held for a few frames (a
    // tilted light that stays put), copied as it is from then on. The copy
    // for the turn before is kept too: a light tilted one way and then the
    // other is drawn from copies both ways.
    struct TurnedCopy {
        Image of;
        QTransform by;
        QImage pixels;
    };
    void letGoOfTurnedCopies();
    std::optional<QTransform> lastTurn_;
    int heldFrames_ = 0; // frames drawn since with the same turn
    static constexpr int kTurnHeldFrames = 3;
    std::shared_ptr<Resampling> pendingTurn_;
    TurnedCopy turned_;
    TurnedCopy turnedBefore_;
};

} // namespace ui
