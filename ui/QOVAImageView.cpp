/*
 * Loads pictures by address into image views through the shared image downloader, with a progress
 * ring drawn over the view while bytes arrive. Each load takes a fresh number from beginLoad(),
 * and every downloader callback checks it against the view's current number, so only the latest
 * load's picture, ring updates and completion ever reach the view. setImageByThumbnailWithUrl()
 * adds a first step: the memory cache, then a smaller cached version from disk as the placeholder
 * for the big load. Banner and goods views build on this base view.
 */
#include "ui/QOVAImageView.h"

#include "ui/ScreenDirectory.h"

#include "core/CommonUtils.h"
#include "core/QOVABannerData.h"
#include "platform/device/device_info.h"
#include "platform/net/image_downloader.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/painting.h"

#include <QDataStream>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

QOVAProgressRing::QOVAProgressRing(const ui::Rect& frame)
    : View(frame)
{
    // The ring takes no touches, so taps fall through to the picture beneath it.
    setUserInteractionEnabled(false);
}

void QOVAProgressRing::setProgress(double progress)
{
    // A value outside the range is drawn as its nearest end: 1.4 gives a full ring, -0.2 an empty
    // one.
    progress_ = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void QOVAProgressRing::draw(QPainter& painter, const ui::Rect&)
{
    const ui::Rect b = bounds();
    // The stroke is a tenth of the width, at least 1, and the box is inset by half of it so the
    // stroke stays inside the bounds: a 40-wide ring gets a 4 line and a 36 by 36 box from (2, 2).
    const double line = std::max(1.0, b.width() / 10);
    QRectF box(b.origin.x + line / 2, b.origin.y + line / 2, b.width() - line, b.height() - line);
    const QRectF extent(b.origin.x, b.origin.y, b.width(), b.height());
    // A ring that stays as it is (a picture waiting for its first bytes) is
    // stroked once, then drawn from its kept pictures: the track, then the
    // arc over it, each as it would be stroked.
    const QColor track = trackColor.toQColor();
    QByteArray trackKey;
    // The key holds everything that changes the stroke (box, line width, colour), so any change of
    // these gives a different key.
    QDataStream(&trackKey, QIODevice::WriteOnly) << "ring track" << box << line << quint64(track.rgba64());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    ui::drawKept(painter, extent, trackKey, [&](QPainter& p) {
        p.setPen(QPen(track, line));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box);
    });
    // At zero only the track is drawn.
    if (progress_ > 0) {
        const QColor done = progressColor.toQColor();
        // Qt counts angles in sixteenths of a degree, and a negative span runs clockwise from the
        // start at 90 degrees (twelve o'clock); progress 0.25 gives -1440, a quarter turn.
        const int span = -int(std::lround(progress_ * 360 * 16));
        QByteArray arcKey;
        QDataStream(&arcKey, QIODevice::WriteOnly) << "ring arc" << box << line << quint64(done.rgba64()) << span;
        ui::drawKept(painter, extent, arcKey, [&](QPainter& p) {
            p.setPen(QPen(done, line, Qt::SolidLine, Qt::FlatCap));
            p.setBrush(Qt::NoBrush);
            p.drawArc(box, 90 * 16, span);
        });
    }
    painter.restore();
}

QOVAImageView::QOVAImageView(const ui::Rect& frame)
    : ImageView(frame)
{
    // Aspect fill with clipping fills the whole frame and crops what overflows.
    setContentMode(ui::ContentMode::ScaleAspectFill);
    setClipsToBounds(true);
    setBackgroundColor(ui::Color::white());
}

QString QOVAImageView::resolvedUrl(const QString& url)
{
    return CommonUtils::createImageUrl(url).toString();
}

std::shared_ptr<QOVAProgressRing> QOVAImageView::progressView()
{
    // The tag is checked on each call, so a ring made before the tag was set is no longer
    // returned, though progress_ still holds it and completion still hides it.
    if (tag() == kNoProgressTag)
        return nullptr;
    if (!progress_) {
        progress_ = std::make_shared<QOVAProgressRing>(ui::Rect{});
        progress_->trackColor = ui::Color::rgb255(250, 250, 250);
        progress_->progressColor = ui::Color::rgb255(230, 230, 230);
        // The ring starts hidden with an empty frame; setWebImageWithURL() places and shows it.
        progress_->setHidden(true);
        addSubview(progress_);
    }
    return progress_;
}

void QOVAImageView::setWebImageWithURL(const QString& url, const ui::Image& placeholder, int /*options*/,
                                       Progress progress, Completed completed)
{
    const QUrl address = CommonUtils::createImageUrl(url);
    // The load number is taken first, so callbacks of any earlier load already mismatch before
    // this one starts.
    const quint64 load = beginLoad();
    if (auto ring = progressView()) {
        const double w = width(), h = height();
        // A square a quarter of the width, centred: for w 80 and h 100 it sits at (30, 40), 20 by
        // 20, centred on (40, 50).
        ring->setFrame({{3 * w / 8, h / 2 - w / 8}, {w / 4, w / 4}});
        ring->setProgress(0);
        ring->setHidden(false);
    }
    // The placeholder shows at once; an empty one clears the picture left by an earlier load.
    setImage(placeholder);
    std::weak_ptr<View> weak = weak_from_this();
    auto current = [weak, load]() -> std::shared_ptr<QOVAImageView> {
        auto self = std::static_pointer_cast<QOVAImageView>(weak.lock());
        return self && self->load_ == load ? self : nullptr;
    };
    auto told = [weak, load, progress = std::move(progress)](qint64 received, qint64 expected) {
        auto self = std::static_pointer_cast<QOVAImageView>(weak.lock());
        // Only a superseded load stops here; if the view is gone the caller's progress callback
        // still runs, only the ring update is skipped.
        if (self && self->load_ != load)
            return; // superseded
        if (progress)
            progress(received, expected);
        // An unknown length (expected 0 or less) leaves the ring where it was.
        if (self && expected > 0)
            if (auto ring = self->progressView()) // none for kNoProgressTag
                ring->setProgress(double(received) / double(expected));
    };
    net::ImageDownloader::shared()->downloadImage(
        address,
        [current, address, completed = std::move(completed)](const ui::Image& image,
                                                             const std::optional<net::Error>& error) {
            auto self = current();
            if (!self)
                return;
            // A failed load keeps the placeholder, but completed still hears the result with its
            // error.
            if (!image.isNull())
                self->setImage(image);
            if (completed)
                completed({image, error, address.toString()});
            if (self->progress_)
                self->progress_->setHidden(true);
        },
        std::move(told));
}

void QOVAImageView::setImageByThumbnailWithUrl(const QString& url)
{
    const QString resolved = resolvedUrl(url);
    auto downloader = net::ImageDownloader::shared();
    if (!resolved.isEmpty()) {
        const ui::Image cached = downloader->memoryImage(QUrl(resolved));
        if (!cached.isNull()) {
            // A cache hit still takes a new load number, so a load still running for this view
            // cannot replace the cached picture later.
            beginLoad();
            if (progress_)
                progress_->setHidden(true);
            setImage(cached);
            return;
        }
    }
    // Only addresses carrying this 600 thumbnail query take the two-step path; any other goes
    // straight to a plain load.
    const int big = resolved.indexOf(QStringLiteral("?imageMogr/v2/thumbnail/600"));
    if (big < 0) {
        setWebImageWithURL(url);
        return;
    }
    // Everything before "?imageMogr/v2" is kept and the 300 thumbnail query is put in its place.
    const QString small = resolved.left(resolved.indexOf(QStringLiteral("?imageMogr/v2")))
                          + QStringLiteral("?imageMogr/v2/thumbnail/300/quality/60/format/jpg");
    std::weak_ptr<View> weak = weak_from_this();
    // setWebImageWithURL() takes a number of its own later; startBig checks this one, so a load
    // started while the disk is read wins.
    const quint64 load = beginLoad();
    auto startBig = [weak, url, load](const ui::Image& placeholder) {
        auto self = std::static_pointer_cast<QOVAImageView>(weak.lock());
        if (self && self->load_ == load) // not replaced by another load meanwhile
            self->setWebImageWithURL(url, placeholder);
    };
    // Only the disk cache is asked: the small picture is never fetched.
    downloader->diskImage(QUrl(small), [startBig](const ui::Image& image, const std::optional<net::Error>&) {
        // A disk miss hands a null picture, so the big load then starts with no placeholder; it
        // starts either way.
        startBig(image);
    });
}

void QOVAImageView::cancelCurrentWebImageLoad()
{
    // Only the load number changes; whatever the running load delivers later fails its number
    // check and is dropped.
    beginLoad();
    if (progress_)
        progress_->setHidden(true);
}

void QOVAImageView::clearWebImage()
{
    cancelCurrentWebImageLoad();
    setImage({});
}

std::shared_ptr<QOVAImageView> QOVAImageView::viewWithBannerData(const QOVABannerData& banner, double width)
{
    // Height follows the banner's proportions: width 375 for a 750 by 300 banner gives 150; an
    // imageWidth of 0 gives height 0 rather than a division by zero.
    const double height = banner.imageWidth > 0 ? width * banner.imageHeight / banner.imageWidth : 0;
    auto view = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {width, height}});
    view->setWebImageWithURL(banner.imageUrl);
    if (!banner.link.isEmpty()) {
        view->setUserInteractionEnabled(true);
        view->link = banner.link;
        std::weak_ptr<QOVAImageView> weak = view;
        // The view is captured weakly because the view itself holds the recognizer.
        auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto v = weak.lock())
                v->bannerTap();
        });
        view->addGestureRecognizer(tap);
    }
    return view;
}

void QOVAImageView::bannerTap()
{
    if (!link.isEmpty())
        screens::directory().appShell.openAppLink(link, false, false);
}

QOVAGoodsImageView::QOVAGoodsImageView(const ui::Rect& frame)
    : QOVAImageView(frame)
{
    // A 12-point strip along the bottom edge.
    preSellLabel = std::make_shared<ui::Label>(
        ui::Rect{{0, frame.size.height - 12}, {frame.size.width, 12}});
    preSellLabel->setFont(ui::Font::systemFont(9));
    preSellLabel->setText(QStringLiteral("预售"));
    preSellLabel->setTextColor(ui::Color::white());
    preSellLabel->setTextAlignment(ui::TextAlignment::Center);
    preSellLabel->setBackgroundColor(ui::Color::rgb255(255, 121, 168, 0.9));
    preSellLabel->setHidden(true);
    addSubview(preSellLabel);
    layer().setBorderColor(ui::Color::rgb255(224, 224, 224));
    // Half a point on screens of scale 2 or more, one point otherwise.
    layer().setBorderWidth(device::info().scale >= 2 ? 0.5 : 1.0);
}

void QOVAGoodsImageView::setFrame(const ui::Rect& frame)
{
    QOVAImageView::setFrame(frame);
    // Keeps the strip on the bottom edge whenever the frame changes.
    if (preSellLabel)
        preSellLabel->setFrame({{0, height() - 12}, {width(), 12}});
}

void QOVAGoodsImageView::setIsFutureGoods(bool future)
{
    isFutureGoods_ = future;
    preSellLabel->setHidden(!future);
}
