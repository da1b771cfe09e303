#include "platform/views/image_view.h"

#include "platform/base/dispatch.h"

#include "platform/views/painting.h"
#include "platform/views/qt_convert.h"

#include <QPainter>
#include <QThreadPool>

#include <cmath>
#include <functional>
#include <mutex>

namespace ui {

namespace {

constexpr qint64 kMaxResampledPixels = qint64(4096) * 4096;

// Whether a picture drawn over `pixels` device pixels is resampled first
// (else it is drawn as it is, or scaled while drawing when too large).
bool resamples(const QImage& source, QSize pixels)
{
    return !pixels.isEmpty() && pixels != source.size()
        && qint64(pixels.width()) * pixels.height() <= kMaxResampledPixels;
}

QImage resampled(const QImage& source, QSize pixels)
{
    return source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Resamplings run here, two at a time, apart from the pool of background
// work so that they never wait behind a long job.
QThreadPool& resamplingPool()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(2);
        // Started once: a screen opened after a pause does not start them
        // again in its first frames.
        created->setExpiryTimeout(-1);
        return created;
    }();
    return *pool;
}

} // namespace

// A picture being resampled to a pixel size (or turned) on a worker thread.
// Drawing never waits for the worker: a frame on screen draws the picture as
// it is meanwhile, one-off painting makes the copy on the spot, and a worker
// that has not begun a dropped job skips it.
class ImageView::Resampling {
public:
    Resampling(const Image& image, QSize pixels, std::optional<QTransform> turn)
        : image_(image), source_(image.qimage()), pixels_(pixels), turn_(std::move(turn))
    {
    }

    static std::shared_ptr<Resampling> start(const Image& image, QSize pixels,
                                             std::optional<QTransform> turn = std::nullopt)
    {
        auto job = std::make_shared<Resampling>(image, pixels, std::move(turn));
        resamplingPool().start([job] { job->run(); });
        return job;
    }

    bool isFor(const Image& image, QSize pixels) const { return !turn_ && image == image_ && pixels == pixels_; }
    bool isTurnFor(const Image& image, const QTransform& turn) const { return turn_ && image == image_ && *turn_ == turn; }

    // The result: the worker's when finished, else made now.
    QImage take()
    {
        {
            const std::lock_guard lock(mutex_);
            if (state_ == State::Finished)
                return std::move(result_);
            state_ = State::Dropped;
        }
        return make();
    }

    // The worker's result if it has finished; else null, and `done` is
    // called (on the worker) once the result is there.
    QImage takeOrCallWhenFinished(std::function<void()> done)
    {
        const std::lock_guard lock(mutex_);
        if (state_ == State::Finished)
            return std::move(result_);
        whenFinished_ = std::move(done);
        return QImage();
    }

    // Not wanted any more: a worker that has not begun skips it.
    void drop()
    {
        const std::lock_guard lock(mutex_);
        state_ = State::Dropped;
        result_ = QImage();
    }

private:
    enum class State { Waiting, Running, Finished, Dropped };

    QImage make() const
    {
        return turn_ ? source_.transformed(*turn_, Qt::SmoothTransformation) : resampled(source_, pixels_);
    }

    // On a worker.
    void run()
    {
        {
            const std::lock_guard lock(mutex_);
            if (state_ != State::Waiting)
                return;
            state_ = State::Running;
        }
        QImage done = make();
        std::function<void()> tell;
        {
            const std::lock_guard lock(mutex_);
            if (state_ != State::Running)
                return;
            result_ = std::move(done);
            state_ = State::Finished;
            tell = std::move(whenFinished_);
        }
        if (tell)
            tell();
    }

    const Image image_;
    const QImage source_;
    const QSize pixels_;
    const std::optional<QTransform> turn_;
    std::mutex mutex_;
    State state_ = State::Waiting;
    QImage result_;
    std::function<void()> whenFinished_;
};

ImageView::ImageView()
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Rect& frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Image& image) : View(Rect{{0, 0}, image.size()}), image_(image)
{
    setUserInteractionEnabled(false);
}

ImageView::~ImageView()
{
    letGoOfPixels(scaled_);
    letGoOfTurnedCopies();
}

void ImageView::setImage(const Image& image)
{
    if (image == image_)
        return;
    image_ = image;
    scaledFor_ = Image();
    letGoOfPixels(scaled_);
    dropPending();
    letGoOfTurnedCopies();
    if (pendingTurn_)
        pendingTurn_->drop();
    pendingTurn_.reset();
    displayChanged();
}

Size ImageView::sizeThatFits(Size) const
{
    return image_.size();
}

Size ImageView::intrinsicContentSize() const
{
    return image_.isNull() ? Size{-1, -1} : image_.size();
}

QSize ImageView::resampledSize(const QTransform& deviceTransform) const
{
    const bool axisAligned = isStraight(deviceTransform);
    if (image_.isNull() || image_.isResizable() || !axisAligned)
        return {};
    const Rect target = contentRect(contentMode(), image_.size(), bounds()).standardized();
    const QRectF device = deviceTransform.mapRect(toQRectF(target));
    const QSize pixels(int(std::lround(device.width())), int(std::lround(device.height())));
    return resamples(image_.qimage(), pixels) ? pixels : QSize();
}

void ImageView::prepareForDrawing(QPainter& painter, const Rect&)
{
    const QSize pixels = resampledSize(painter.worldTransform());
    if (pixels.isEmpty() || (scaledFor_ == image_ && scaled_.size() == pixels)
        || (pending_ && pending_->isFor(image_, pixels)))
        return;
    dropPending();
    pending_ = Resampling::start(image_, pixels);
}

bool ImageView::drawCoversBounds(const Rect& paintedBounds) const
{
    if (image_.isNull() || image_.isResizable() || !image_.isOpaque())
        return false;
    // Placed by the view's own bounds, as draw() places it.
    const Rect target = contentRect(contentMode(), image_.size(), bounds()).standardized();
    constexpr double kSlack = 1e-6;
    const Rect b = paintedBounds.standardized();
    return target.origin.x <= b.origin.x + kSlack && target.origin.y <= b.origin.y + kSlack
        && target.origin.x + target.size.width >= b.origin.x + b.size.width - kSlack
        && target.origin.y + target.size.height >= b.origin.y + b.size.height - kSlack;
}

void ImageView::waitForPreparedPictures()
{
    resamplingPool().waitForDone();
}

std::function<void()> ImageView::repaintLater()
{
    return [view = weak_from_this()] {
        base::onMain([view] {
            if (const auto shown = view.lock())
                shown->setNeedsDisplay();
        });
    };
}

void ImageView::dropPending()
{
    if (pending_)
        pending_->drop();
    pending_.reset();
}

void ImageView::draw(QPainter& painter, const Rect&)
{
    const Image& image = image_;
    if (image.isNull())
        return;
    const Rect target = contentRect(contentMode(), image.size(), bounds()).standardized();
    // Out of sight (above a list's top, off a pager's page): its pixels are
    // not even decoded.
    if (isOutOfSight(painter, toQRectF(target)))
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QTransform& t = painter.worldTransform();
    const bool turned = t.type() >= QTransform::TxRotate;
    bool awaitingCopy = false;
    if (const QSize pixels = resampledSize(t); !pixels.isEmpty()) {
        if (!(scaledFor_ == image) || scaled_.size() != pixels) {
            const bool ours = pending_ && pending_->isFor(image, pixels);
            QImage done;
            if (FrameOnScreen::isPainting()) {
                // A frame on screen does not wait for the resampling: the
                // picture goes as it is until its copy is ready, and then
                // this view asks for a frame.
                if (!ours) {
                    dropPending();
                    pending_ = Resampling::start(image, pixels);
                }
                done = pending_->takeOrCallWhenFinished(repaintLater());
                awaitingCopy = done.isNull();
            } else {
                done = ours ? pending_->take() : resampled(image.qimage(), pixels);
            }
            if (!awaitingCopy) {
                letGoOfPixels(scaled_);
                scaled_ = std::move(done);
                scaledFor_ = image;
            }
        }
        if (awaitingCopy) {
            const QImage& source = image.qimage();
            drawImageInBands(painter, toQRectF(target), source, QRectF(source.rect()));
        } else {
            // Pixel for pixel: a plain copy, no resampling.
            const QRectF device = t.mapRect(toQRectF(target));
            painter.resetTransform();
            drawImageInBands(painter, QPointF(std::round(device.left()), std::round(device.top())), scaled_);
        }
    } else if (turned && !image.isResizable() && !image.qimage().isNull()) {
        drawTurned(painter, target);
    } else {
        image.draw(painter, target);
    }
    if (!turned && (!turned_.pixels.isNull() || !turnedBefore_.pixels.isNull() || pendingTurn_)) {
        // Straight again: the turned copies go.
        letGoOfTurnedCopies();
        lastTurn_.reset();
        if (pendingTurn_)
            pendingTurn_->drop();
        pendingTurn_.reset();
    }
    painter.restore();
    if (!awaitingCopy)
        dropPending();
}

void ImageView::letGoOfTurnedCopies()
{
    letGoOfPixels(turned_.pixels);
    letGoOfPixels(turnedBefore_.pixels);
    turned_ = TurnedCopy();
    turnedBefore_ = TurnedCopy();
}

namespace {

// Where a copy of a picture of `size` pixels turned by `turn` (made by
// QImage::transformed, its corner on the whole pixel at or before the turned
// picture's) goes on the device for the picture placed by `full`: the
// picture's centre where `full` puts it, on whole device pixels (a copy, not
// a resampling of the copy a fraction of a pixel over).
QPointF copyPlace(const QTransform& turn, const QTransform& full, QSize size)
{
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const QRectF turned = turn.mapRect(QRectF(QPointF(), QSizeF(size)));
    const QPointF inCopy = turn.map(centre) - QPointF(std::floor(turned.left()), std::floor(turned.top()));
    const QPointF at = full.map(centre) - inCopy;
    return {std::round(at.x()), std::round(at.y())};
}

} // namespace

void ImageView::drawTurned(QPainter& painter, const Rect& target)
{
    // Picture pixels to device pixels; the turn is that without its move.
    const QImage& source = image_.qimage();
    const QTransform full = QTransform::fromScale(target.size.width / source.width(), target.size.height / source.height())
        * QTransform::fromTranslate(target.origin.x, target.origin.y) * painter.worldTransform();
    const QTransform turn(full.m11(), full.m12(), full.m21(), full.m22(), 0, 0);
    // Whether the turn before had come to rest (or there was none).
    const bool fromRest = !lastTurn_ || heldFrames_ >= kTurnHeldFrames;
    heldFrames_ = lastTurn_ && *lastTurn_ == turn ? heldFrames_ + 1 : 0;
    lastTurn_ = turn;
    // A rocking picture rests a frame or two at either end: only a turn that
    // stays is worth a copy. One set at once, nothing animating the view or
    // a view above it, is worth it as soon as it is seen again, or at once
    // when it follows a turn at rest (a light flipping between two tilts;
    // not a turn that changes every frame).
    const auto moving = [&] {
        for (auto v = std::static_pointer_cast<const View>(shared_from_this()); v; v = v->superview())
            if (v->hasOwnRunningAnimations())
                return true;
        return false;
    };
    const bool held = heldFrames_ >= kTurnHeldFrames || ((heldFrames_ >= 1 || fromRest) && !moving());
    const auto isFor = [&](const TurnedCopy& copy) { return copy.of == image_ && copy.by == turn; };
    if (!isFor(turned_) && isFor(turnedBefore_)) {
        // Back to the turn before (a light tilted one way and the other):
        // its copy was kept.
        std::swap(turned_, turnedBefore_);
    } else if (!isFor(turned_)) {
        // The turned copy is made on a worker once the turn has held a few
        // frames; until it is there the picture is drawn as it is.
        QImage done;
        if (held) {
            if (!pendingTurn_ || !pendingTurn_->isTurnFor(image_, turn))
                pendingTurn_ = Resampling::start(image_, {}, turn);
            done = pendingTurn_->takeOrCallWhenFinished(repaintLater());
        }
        if (done.isNull()) {
            if (!held && pendingTurn_) {
                pendingTurn_->drop();
                pendingTurn_.reset();
            }
            // A frame on screen does not turn a large picture smoothly (a
            // frame's several milliseconds) while the copy of a turn that
            // stays is made: for that frame or two the copy of the turn
            // before stays on screen, centred where the picture is now; with
            // none, the picture is turned by nearest pixels.
            if (held && FrameOnScreen::isPainting()) {
                if (turned_.of == image_ && !turned_.pixels.isNull()) {
                    painter.resetTransform();
                    drawImageInBands(painter, copyPlace(turned_.by, full, source.size()), turned_.pixels);
                    return;
                }
                painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            }
            image_.draw(painter, target);
            return;
        }
        pendingTurn_.reset();
        letGoOfPixels(turnedBefore_.pixels);
        turnedBefore_ = turned_.of == image_ ? std::move(turned_) : TurnedCopy();
        letGoOfPixels(turned_.pixels);
        turned_ = {image_, turn, std::move(done)};
    }
    painter.resetTransform();
    drawImageInBands(painter, copyPlace(turn, full, source.size()), turned_.pixels);
}

} // namespace ui
