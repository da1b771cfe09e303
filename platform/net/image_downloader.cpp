/*
 * Serves pictures by address from a least-recently-used memory list, then the disk cache, then the
 * network. downloadImage checks memory, then joins or creates the Waiters entry in inFlight_ under
 * the encoded URL; only the first caller starts lookOnDisk or fetch, which decode off the main
 * thread and end in finish(), where the picture is remembered and every joined caller answered.
 * memory_, memoryIndex_ and memoryCost_ change together, the cost being 4 bytes per pixel of the
 * held pictures. Background jobs hold the downloader weakly and keep the Waiters themselves, so
 * callers are still answered if the downloader is gone.
 */
#include "platform/net/image_downloader.h"

#include "platform/base/dispatch.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/net/http_client.h"
#include "platform/net/network_transport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <mutex>
#include <vector>

namespace net {

// The callers waiting for one address.
struct ImageDownloader::Waiters {
    std::vector<Completion> completions;
    std::vector<Progress> progresses;

    void tell(qint64 received, qint64 expected) const
    {
        const std::vector<Progress> told = progresses; // a callback may add a caller
        for (const auto& progress : told)
            if (progress)
                progress(received, expected);
    }
    // Progress callbacks are dropped first so none is told after the completion; completions run
    // in the order callers joined, then are cleared, so a second answer calls nobody.
    void answer(const ui::Image& image, const std::optional<Error>& error)
    {
        progresses.clear();
        for (auto& done : completions)
            if (done)
                done(image, error);
        completions.clear();
    }
};

// What a background job found: a picture or why there is none.
struct ImageDownloader::Loaded {
    ui::Image image;
    std::optional<Error> error;
};

namespace {

// The same key names the memory entry, the in-flight entry and, through its SHA-1, the disk file.
QString keyFor(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

Error droppedError()
{
    return Error{kReplyErrorDomain, Dropped, QStringLiteral("请求没有得到回应。")};
}

// The picture kept in the file, when the file is young enough and holds one.
// A file that is too old or holds no picture is removed.
ui::Image readCachedFile(const QString& path, double now, double maxAge)
{
    const QFileInfo info(path);
    if (!info.exists())
        return ui::Image();
    // Age in seconds from the file's modification time, which writeCachedFile sets to the download
    // time: with the default 604800 s, a file stamped 700000 s before now is removed and reads as
    // a miss.
    const double savedAt = double(info.lastModified().toMSecsSinceEpoch()) / 1000.0;
    if (now - savedAt > maxAge) {
        QFile::remove(path);
        return ui::Image();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ui::Image();
    const ui::Image image = ui::Image::fromData(file.readAll());
    file.close();
    if (image.isNull())
        QFile::remove(path); // bytes that are no picture: a miss, replaced by the download
    return image;
}

// Keeps the downloaded bytes, stamped with the time of the download. A file
// that cannot be written is no error: the picture is just not kept.
bool writeCachedFile(const QString& path, const QByteArray& bytes, double now)
{
    if (bytes.isEmpty())
        return false;
    // The folder is created on the first write; the atomic write leaves either the whole file or
    // none, and the stamp below is what readCachedFile and cleanDisk age from.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!base::writeFileAtomically(path, bytes))
        return false;
    QFile stamped(path);
    if (stamped.open(QIODevice::ReadWrite))
        stamped.setFileTime(QDateTime::fromMSecsSinceEpoch(qint64(now * 1000.0)), QFileDevice::FileModificationTime);
    return true;
}

// One request in flight: whatever the transport does with its callback, the
// answer is handled once and the main loop's count of outside work released once.
class Fetch {
public:
    using Handler = std::function<void(HttpResponse)>;

    // beginWork here pairs with exactly one endWork, in answer() or the destructor, so
    // runUntilIdle() waits for the request.
    explicit Fetch(Handler handler) : handler_(std::move(handler)) { base::RunLoop::main().beginWork(); }
    ~Fetch()
    {
        // When the transport discards its callback unanswered, the last copy of the shared Fetch
        // dies here and the handler gets a Dropped failure; the exchange lets only one of answer()
        // and this run the handler.
        if (answered_.exchange(true))
            return;
        HttpResponse dropped;
        dropped.failure = droppedError();
        handler_(std::move(dropped));
        base::RunLoop::main().endWork();
    }
    void answer(HttpResponse response)
    {
        if (answered_.exchange(true))
            return;
        handler_(std::move(response));
        base::RunLoop::main().endWork(); // after the handler has registered its own work
    }

private:
    Handler handler_;
    std::atomic<bool> answered_{false};
};

std::mutex& sharedMutex()
{
    // Guards the shared downloader so shared() and setShared() from different threads see one
    // instance.
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ImageDownloader>& sharedDownloader()
{
    static std::shared_ptr<ImageDownloader> downloader;
    return downloader;
}

} // namespace

ImageDownloader::ImageDownloader(std::shared_ptr<Transport> transport)
    : ImageDownloader(std::move(transport), Options{})
{
}

// A null transport means the process-wide network transport; folder_ is the options' folder inside
// the caches folder.
ImageDownloader::ImageDownloader(std::shared_ptr<Transport> transport, Options options)
    : transport_(transport ? std::move(transport) : networkTransport())
    , options_(std::move(options))
    , folder_(base::joinPath(base::cachesPath(), options_.folder))
{
}

ImageDownloader::~ImageDownloader() = default;

std::shared_ptr<ImageDownloader> ImageDownloader::shared()
{
    std::lock_guard<std::mutex> lock(sharedMutex());
    if (!sharedDownloader())
        sharedDownloader() = std::make_shared<ImageDownloader>();
    return sharedDownloader();
}

void ImageDownloader::setShared(std::shared_ptr<ImageDownloader> downloader)
{
    std::lock_guard<std::mutex> lock(sharedMutex());
    sharedDownloader() = std::move(downloader);
}

QString ImageDownloader::diskPathForUrl(const QUrl& url) const
{
    // The file name is the 40 hex digits of the SHA-1 of the key.
    const QByteArray digest = QCryptographicHash::hash(keyFor(url).toUtf8(), QCryptographicHash::Sha1).toHex();
    return base::joinPath(folder_, QString::fromLatin1(digest));
}

bool ImageDownloader::storeOnDisk(const QUrl& url, const QByteArray& bytes) const
{
    return writeCachedFile(diskPathForUrl(url), bytes, base::now());
}

void ImageDownloader::downloadImage(const QUrl& url, Completion done, Progress progress)
{
    // No address to fetch: answered through the main loop with InvalidImageUrl, nothing cached or
    // joined.
    if (!url.isValid() || url.isEmpty() || url.isRelative()) {
        base::onMain([done = std::move(done)] {
            if (done)
                done(ui::Image(), Error{kImageErrorDomain, InvalidImageUrl, QStringLiteral("没有图片地址。")});
        });
        return;
    }
    const QString key = keyFor(url);
    if (const auto found = memoryIndex_.find(key); found != memoryIndex_.end()) {
        // splice moves the node without invalidating the iterator held in memoryIndex_.
        memory_.splice(memory_.end(), memory_, found.value()); // now the most recently used
        base::onMain([done = std::move(done), image = found.value()->second] {
            if (done)
                done(image, std::nullopt);
        });
        return;
    }
    // operator[] inserts an empty entry; a non-empty one means a download is running and this
    // caller only joins it.
    std::shared_ptr<Waiters>& waiters = inFlight_[key];
    const bool running = waiters != nullptr;
    if (!running)
        waiters = std::make_shared<Waiters>();
    waiters->completions.push_back(std::move(done));
    if (progress)
        waiters->progresses.push_back(std::move(progress));
    if (running)
        return;
    // Without a file the request goes out at once; a file is read and decoded off the main thread.
    if (QFileInfo::exists(diskPathForUrl(url)))
        lookOnDisk(key, url);
    else
        fetch(key, url);
}

void ImageDownloader::diskImage(const QUrl& url, Completion done)
{
    // Reads the file alone: the result is neither remembered in memory nor joined with a running
    // download.
    auto found = std::make_shared<Loaded>();
    base::onBackground(
        [found, path = diskPathForUrl(url), now = base::now(), maxAge = options_.diskMaxAgeSeconds] {
            found->image = readCachedFile(path, now, maxAge);
        },
        [found, done = std::move(done)] {
            if (!done)
                return;
            if (found->image.isNull())
                done(found->image, Error{kImageErrorDomain, NotOnDisk, QStringLiteral("图片不在缓存中。")});
            else
                done(found->image, std::nullopt);
        });
}

void ImageDownloader::lookOnDisk(const QString& key, const QUrl& url)
{
    auto found = std::make_shared<Loaded>();
    std::weak_ptr<ImageDownloader> self = weak_from_this();
    std::shared_ptr<Waiters> waiters = inFlight_.value(key);
    base::onBackground(
        [found, path = diskPathForUrl(url), now = base::now(), maxAge = options_.diskMaxAgeSeconds] {
            found->image = readCachedFile(path, now, maxAge);
        },
        [self, key, url, found, waiters] {
            const auto me = self.lock();
            // The downloader is gone, so no fetch can follow a miss: a found picture is handed
            // over, a miss answers Dropped.
            if (!me) {
                waiters->answer(found->image, found->image.isNull() ? std::optional<Error>(droppedError()) : std::nullopt);
                return;
            }
            if (!found->image.isNull())
                me->finish(key, found->image, std::nullopt);
            else
                me->fetch(key, url);
        });
}

void ImageDownloader::fetch(const QString& key, const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    request.headers.append({"User-Agent", defaultUserAgent()});
    request.maxResponseBytes = options_.maxDownloadBytes;
    request.safeToRepeat = true; // fetching a picture changes nothing

    std::weak_ptr<ImageDownloader> self = weak_from_this();
    std::shared_ptr<Waiters> waiters = inFlight_.value(key);
    // Callers who join the download later hear from then on.
    request.progress = [weak = std::weak_ptr<Waiters>(waiters)](qint64 received, qint64 expected) {
        if (const auto w = weak.lock())
            w->tell(received, expected);
    };
    const QString path = diskPathForUrl(url);
    // Shared by the transport's callback; if that callback is destroyed uncalled, Fetch's
    // destructor still delivers a Dropped failure.
    auto fetch = std::make_shared<Fetch>([self, key, path, waiters](HttpResponse response) {
        auto loaded = std::make_shared<Loaded>();
        base::onBackground(
            [loaded, path, response = std::move(response)] {
                if (response.failure) {
                    loaded->error = response.failure;
                    return;
                }
                // The status becomes the error code: a 404 answers kHttpErrorDomain with code 404
                // and no message.
                if (response.status < 200 || response.status > 299) {
                    loaded->error = Error{kHttpErrorDomain, response.status, QString()};
                    return;
                }
                loaded->image = ui::Image::fromData(response.body);
                if (loaded->image.isNull()) {
                    loaded->error = Error{kImageErrorDomain, NotAnImage, QStringLiteral("不是图片。")};
                    return;
                }
                // Only bytes that decoded are written; a failed write is ignored and the picture
                // is still answered.
                writeCachedFile(path, response.body, base::now());
            },
            [self, key, loaded, waiters] {
                // With the downloader gone, callers are answered directly and the picture is not
                // remembered.
                if (const auto me = self.lock())
                    me->finish(key, loaded->image, loaded->error);
                else
                    waiters->answer(loaded->image, loaded->error);
            });
    });
    transport_->send(request, [fetch](HttpResponse response) { fetch->answer(std::move(response)); });
}

void ImageDownloader::finish(const QString& key, const ui::Image& image, const std::optional<Error>& error)
{
    // Remembered before answering, so a completion that calls memoryImage already finds it.
    if (!image.isNull())
        remember(key, image);
    // take() removes the entry, so a later request for the address starts anew instead of joining
    // an answered set.
    const std::shared_ptr<Waiters> waiters = inFlight_.take(key);
    if (waiters)
        waiters->answer(image, error);
}

void ImageDownloader::remember(const QString& key, const ui::Image& image)
{
    if (const auto held = memoryIndex_.find(key); held != memoryIndex_.end()) {
        // Replacing an entry takes its cost out first, so memoryCost_ never counts one key twice.
        memoryCost_ -= qint64(held.value()->second.pixelWidth()) * held.value()->second.pixelHeight() * 4;
        memory_.erase(held.value());
        memoryIndex_.erase(held);
    }
    const qint64 cost = qint64(image.pixelWidth()) * image.pixelHeight() * 4;
    // A 4096×4096 picture costs 67,108,864 bytes, above the 32 MB default, so it is not held (any
    // older entry for the key is already gone).
    if (cost > options_.memoryLimitBytes)
        return;
    memory_.emplace_back(key, image);
    memoryIndex_.insert(key, std::prev(memory_.end()));
    memoryCost_ += cost;
    // Evicts from the front, the least recently used, until the total fits; the new picture, at
    // the back and within the limit alone, is evicted last.
    while (memoryCost_ > options_.memoryLimitBytes && !memory_.empty()) {
        const auto& oldest = memory_.front();
        memoryCost_ -= qint64(oldest.second.pixelWidth()) * oldest.second.pixelHeight() * 4;
        memoryIndex_.remove(oldest.first);
        memory_.pop_front();
    }
}

ui::Image ImageDownloader::memoryImage(const QUrl& url) const
{
    // A const look-up: it does not make the picture more recently used.
    const auto found = memoryIndex_.find(keyFor(url));
    return found == memoryIndex_.end() ? ui::Image() : found.value()->second;
}

void ImageDownloader::clearMemory()
{
    // Running downloads are untouched and still remember their pictures when they finish.
    memory_.clear();
    memoryIndex_.clear();
    memoryCost_ = 0;
}

void ImageDownloader::clearDisk()
{
    // Runs on the calling thread and removes the folder itself; the next write creates it again.
    QDir(folder_).removeRecursively();
}

void ImageDownloader::cleanDisk()
{
    // Uses the same age rule as readCachedFile, with one `now` taken when the call is made.
    base::onBackground([folder = folder_, now = base::now(), maxAge = options_.diskMaxAgeSeconds] {
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
            if (now - double(info.lastModified().toMSecsSinceEpoch()) / 1000.0 > maxAge)
                QFile::remove(info.filePath());
        }
    });
}

} // namespace net
