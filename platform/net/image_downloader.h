#pragma once

#include "platform/net/http.h"
#include "platform/views/image.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace net {

// Failures of a picture download beside those of HTTP (http.h).
inline const QString kImageErrorDomain = QStringLiteral("ImageErrorDomain");
enum ImageError : int {
    InvalidImageUrl = 1, // no address to fetch
    NotAnImage = 2,      // an answer whose bytes are no picture
    NotOnDisk = 3,       // a look-up of the disk cache alone found no usable file
};

// Pictures by address: from memory, else from the disk cache, else from the
// network, decoded off the main thread.
//
// - Memory: decoded pictures up to a number of bytes (4 per pixel); the least
//   recently used go first. A picture larger than the whole limit is not kept.
// - Disk: the downloaded bytes, one file per address (named by the SHA-1 of
//   the address) in a folder of Library/Caches, used for a maximum age from
//   the download (by the platform clock). A file that is too old, or whose
//   bytes are no picture, counts as missing and is replaced by the next
//   download.
// - Asking for an address whose download is running joins it: one request,
//   every caller answered. Without a cached file the request is sent within
//   downloadImage().
// - Every completion runs on the main loop, exactly once per call, never
//   inside downloadImage() itself.
//
// Main thread only.
class ImageDownloader : public std::enable_shared_from_this<ImageDownloader> {
public:
    struct Options {
        qint64 memoryLimitBytes = 32 * 1024 * 1024;
        double diskMaxAgeSeconds = 7 * 24 * 3600.0;
        QString folder = QStringLiteral("ImageCache"); // inside the caches folder
        qint64 maxDownloadBytes = 16 * 1024 * 1024;
    };
    // A picture, or null with the reason.
    using Completion = std::function<void(const ui::Image& image, const std::optional<Error>& error)>;
    // How much of the picture's bytes has arrived (expected -1 while
    // unknown); told only while a download from the network runs, on the main
    // loop, before the completion.
    using Progress = std::function<void(qint64 received, qint64 expected)>;

    // `transport` null: the network.
    explicit ImageDownloader(std::shared_ptr<Transport> transport = nullptr);
    ImageDownloader(std::shared_ptr<Transport> transport, Options options);
    ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    // The app's downloader, made on first use over the network.
    static std::shared_ptr<ImageDownloader> shared();
    // Replaces it (tests give one over a scripted transport); null: made again on next use.
    static void setShared(std::shared_ptr<ImageDownloader> downloader);

    void downloadImage(const QUrl& url, Completion done, Progress progress = {});
    // The picture of the address in the disk cache alone, read off the main
    // thread; never fetched. A file that is missing, too old or no picture
    // answers null (NotOnDisk). Answered on the main loop, never inside the call.
    void diskImage(const QUrl& url, Completion done);

    // The picture of the address held in memory; null when it is not.
    ui::Image memoryImage(const QUrl& url) const;
    // Bytes held in memory.
    qint64 memoryCost() const { return memoryCost_; }
    void clearMemory();
    // Removes every file of the disk cache.
    void clearDisk();
    // Removes the files of the disk cache that are too old, off the main thread.
    void cleanDisk();
    // Where the address's bytes are kept on disk.
    QString diskPathForUrl(const QUrl& url) const;
    // Keeps a picture's bytes in the disk cache as a download of the address
    // would: whole or not at all, dated now (from which the cache counts its
    // age). False when they could not be written (the picture is then just
    // not kept).
    bool storeOnDisk(const QUrl& url, const QByteArray& bytes) const;

    const Options& options() const { return options_; }

private:
    struct Waiters;
    struct Loaded;

    void lookOnDisk(const QString& key, const QUrl& url);
    void fetch(const QString& key, const QUrl& url);
    void finish(const QString& key, const ui::Image& image, const std::optional<Error>& error);
    void remember(const QString& key, const ui::Image& image);

    std::shared_ptr<Transport> transport_;
    Options options_;
    QString folder_;
    QHash<QString, std::shared_ptr<Waiters>> inFlight_;
    // Least recently used first.
    std::list<std::pair<QString, ui::Image>> memory_;
    QHash<QString, std::list<std::pair<QString, ui::Image>>::iterator> memoryIndex_;
    qint64 memoryCost_ = 0;
};

} // namespace net
