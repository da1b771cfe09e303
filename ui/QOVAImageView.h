#pragma once

#include "platform/net/http.h"
#include "platform/views/image_view.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ui {
class Label;
}
class QOVABannerData;

// A thin circular progress ring: a track and an arc for the part done.
class QOVAProgressRing : public ui::View {
public:
    explicit QOVAProgressRing(const ui::Rect& frame);
    double progress() const { return progress_; }
    void setProgress(double progress);
    ui::Color trackColor;
    ui::Color progressColor;
    void draw(QPainter& painter, const ui::Rect& rect) override;

private:
    double progress_ = 0;
};

// The picture view of the whole app: picture addresses of the image host,
// complete or relative, loaded through the image downloader, with a progress
// ring while loading (none for the tag kNoProgressTag).
class QOVAImageView : public ui::ImageView {
public:
    static constexpr int kNoProgressTag = -1336;
    struct Result {
        ui::Image image;
        std::optional<net::Error> error;
        QString url;
    };
    using Progress = std::function<void(qint64 received, qint64 expected)>;
    using Completed = std::function<void(const Result& result)>;

    explicit QOVAImageView(const ui::Rect& frame = {});

    void setWebImageWithURL(const QString& url, const ui::Image& placeholder = {}, int options = 0,
                            Progress progress = {}, Completed completed = {});
    void setWebImageWithURL(const QString& url, Completed completed) { setWebImageWithURL(url, {}, 0, {}, std::move(completed)); }
    void setWebImageWithURL(const QString& url, const ui::Image& placeholder, Completed completed)
    {
        setWebImageWithURL(url, placeholder, 0, {}, std::move(completed));
    }
    // A later load of the same view supersedes an earlier one: the earlier
    // one's picture, progress and completion are dropped, so a reused cell
    // never shows the picture of the item it showed before.
    //
    // Shows the cached small version of a big picture at once while the big one loads.
    void setImageByThumbnailWithUrl(const QString& url);
    // Stops the running load of this view: its picture, progress and
    // completion never come (a reused cell calls it before it drops its
    // pictures, so an old load cannot land on the new record).
    void cancelCurrentWebImageLoad();
    // Cancels the running load and shows no picture: a reused cell's
    // pictures before the new record's loads.
    void clearWebImage();

    // A banner the width given, tall by the banner's proportions; a tap opens
    // its link through the screen directory's link router.
    static std::shared_ptr<QOVAImageView> viewWithBannerData(const QOVABannerData& banner, double width);
    void bannerTap();
    QString link;

    // Made on first use; none for the tag kNoProgressTag.
    std::shared_ptr<QOVAProgressRing> progressView();

    // The address a load of `url` asks for; empty when it gives none.
    static QString resolvedUrl(const QString& url);

private:
    // Starts a new load of this view: what an earlier one brings later is dropped.
    quint64 beginLoad() { return ++load_; }
    std::shared_ptr<QOVAProgressRing> progress_;
    quint64 load_ = 0;
};

// The goods picture: a hairline border and a "预售" strip for goods sold in advance.
class QOVAGoodsImageView : public QOVAImageView {
public:
    explicit QOVAGoodsImageView(const ui::Rect& frame = {});
    void setFrame(const ui::Rect& frame) override;
    bool isFutureGoods() const { return isFutureGoods_; }
    void setIsFutureGoods(bool future);
    std::shared_ptr<ui::Label> preSellLabel;

private:
    bool isFutureGoods_ = false;
};
