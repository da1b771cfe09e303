/*
 * Downloads the large thumbnail of every outfit in a fetched category list into the image
 * downloader's disk cache, one picture at a time, then stores the list with only the outfits whose
 * picture is on disk. A start checks for Wi-Fi, makes a Run holding the caller's blocks and a
 * queue, and asks for the list. The reply fills listDataDict and totalCount and queues every
 * outfit. downloadNext and pictureDone then alternate, counting each picture in currentCount and
 * reporting it through the progress block, until finish saves the filtered lists and calls the
 * completion. Every step first checks that its Run is still run_ and that shouldStop is clear, so
 * a stop or a new start silences an older run's pending callbacks.
 */
#include "storage/QOVAOfflineCacheManager.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVASuitData.h"
#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/net/image_downloader.h"
#include "storage/QOVALocalDataManager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

// One download's state: the blocks passed to the start, the outfits to fetch and the index of the
// next one. Callbacks hold it by shared pointer and compare it with run_ to tell whether they
// still belong to the current run.
struct QOVAOfflineCacheManager::Run {
    ProgressBlock progress;
    CompletionBlock completion;
    QList<std::shared_ptr<QOVASuitData>> queue; // category by category, in list order
    qsizetype next = 0;
};

namespace {
namespace offlinecache {

QUrl pictureUrl(const QOVASuitData& suit)
{
    return CommonUtils::createImageUrl(CommonUtils::bigThumbnailUrlString(suit.picUrl));
}

bool pictureOnDisk(const QOVASuitData& suit)
{
    return QFileInfo::exists(net::ImageDownloader::shared()->diskPathForUrl(pictureUrl(suit)));
}

// Writes a picture into the downloader's disk cache as a downloaded file
// would be.
void keepOnDisk(const QUrl& url, const ui::Image& image)
{
    net::ImageDownloader::shared()->storeOnDisk(url, image.pngData());
}

} // namespace offlinecache
} // namespace

QOVAOfflineCacheManager& QOVAOfflineCacheManager::sharedManager()
{
    static auto* manager = new QOVAOfflineCacheManager; // never destroyed: a run holds the caller's blocks
    return *manager;
}

void QOVAOfflineCacheManager::startOfflineChachingWithPrpgressBlock(ProgressBlock progress, CompletionBlock completion)
{
    // The Wi-Fi check comes before any state changes, so a refused start leaves run_, the counters
    // and any run already going as they were.
    if (!QOVADotNetAPIManager::isNetworkStatusWifi()) {
        if (completion)
            completion(false, net::Error{net::kNetworkErrorDomain, -1, QStringLiteral("请在Wifi状态下使用此功能")});
        return;
    }
    auto run = std::make_shared<Run>();
    run->progress = std::move(progress);
    run->completion = std::move(completion);
    run_ = run;
    currentCount = 0;
    totalCount = 0;
    shouldStop = false;
    if (run->progress)
        run->progress(0, 0, QString());
    // The reply carries this run. If a stop or another start came in between, run_ differs, the
    // reply is ignored and no completion is called.
    requestList([this, run](const QMap<QString, QOVASuitList>& categories, const DotNetError& error) {
        if (run != run_)
            return; // stopped or replaced meanwhile: the reply changes nothing
        if (error) {
            run_.reset();
            if (run->completion)
                run->completion(false, error);
            return;
        }
        takeList(categories);
        for (auto it = listDataDict.cbegin(); it != listDataDict.cend(); ++it)
            run->queue.append(it.value());
        downloadNext(run);
    });
}

void QOVAOfflineCacheManager::stopOfflineCacheing()
{
    // This only sets flags and clears run_. A download already in flight still completes, but its
    // callback stops at the run_ check, and the Run and its blocks go away once no pending
    // callback holds them.
    shouldStop = true;
    currentCount = 0;
    totalCount = 0;
    run_.reset();
}

void QOVAOfflineCacheManager::requestList(ListReply reply)
{
    QOVADotNetAPIManager::getOfflineSuitListWithPageSize(kPageSize, std::move(reply));
}

void QOVAOfflineCacheManager::takeList(const QMap<QString, QOVASuitList>& categories)
{
    listDataDict = categories;
    totalCount = 0;
    for (const QOVASuitList& list : categories)
        totalCount += unsigned(list.size());
}

void QOVAOfflineCacheManager::requestListDataWithBlock(CompletionBlock block)
{
    requestList([this, block = std::move(block)](const QMap<QString, QOVASuitList>& categories, const DotNetError& error) {
        if (!error)
            takeList(categories);
        if (block)
            block(!error, error);
    });
}

void QOVAOfflineCacheManager::downloadNext(const std::shared_ptr<Run>& run)
{
    if (run != run_ || shouldStop)
        return;
    if (run->next >= run->queue.size()) {
        finish(run);
        return;
    }
    // next is advanced before the picture is fetched, so each outfit is taken once even though
    // pictureDone calls back into this method.
    const std::shared_ptr<QOVASuitData> suit = run->queue.at(run->next++);
    if (!suit || offlinecache::pictureOnDisk(*suit)) {
        // Already there: counted without a download, on a later turn so that a
        // long run of cached pictures does not nest.
        base::onMain([this, run] { pictureDone(run); });
        return;
    }
    // A picture that fails is counted as done and left out of the stored list.
    // One answered from memory whose file has gone is written to the disk
    // cache here, so that it is there when the list is read offline.
    net::ImageDownloader::shared()->downloadImage(
        offlinecache::pictureUrl(*suit), [this, run, suit](const ui::Image& image, const std::optional<net::Error>&) {
            // The image is written only when the downloader left no file for it. A null image is
            // still counted, and finish leaves its outfit out because no file exists for it.
            if (!image.isNull() && !offlinecache::pictureOnDisk(*suit))
                offlinecache::keepOnDisk(offlinecache::pictureUrl(*suit), image);
            pictureDone(run);
        });
}

void QOVAOfflineCacheManager::pictureDone(const std::shared_ptr<Run>& run)
{
    if (run != run_ || shouldStop)
        return;
    ++currentCount;
    if (totalCount != 0 && run->progress)
        run->progress(currentCount, totalCount, getCategoryName());
    downloadNext(run);
}

void QOVAOfflineCacheManager::finish(const std::shared_ptr<Run>& run)
{
    // The filter runs here, at the end, against the disk as it is now. A category with no picture
    // on disk is still stored under its key, with an empty list.
    QOVALocalDataManager::OfflineLists stored;
    for (auto it = listDataDict.cbegin(); it != listDataDict.cend(); ++it) {
        QOVASuitList kept;
        for (const auto& suit : it.value()) {
            if (suit && offlinecache::pictureOnDisk(*suit))
                kept.append(suit);
        }
        stored.insert(it.key(), kept);
    }
    QOVALocalDataManager::saveOfflineListDataToLocal(stored);
    run_.reset();
    if (run->completion)
        run->completion(true, std::nullopt);
}

QString QOVAOfflineCacheManager::getCategoryName() const
{
    const QStringList keys = listDataDict.keys();
    // The position is turned into a category by assuming kPageSize outfits per category. With 60
    // per category, currentCount 59 gives the first key and 60 gives the second, in the map's
    // sorted key order. Past the last key the name is empty.
    const qsizetype index = qsizetype(currentCount / kPageSize);
    return index < keys.size() ? keys.at(index) : QString();
}

void QOVAOfflineCacheManager::loadOfflineListDict()
{
    listDataDict.clear();
    const QOVALocalDataManager::OfflineLists stored = QOVALocalDataManager::loadOfflineListDataFromLocal();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        listDataDict.insert(it.key(), it.value());
}

QOVASuitList QOVAOfflineCacheManager::loadOfflineSuitArrayFromLocalWithCategory(const QString& category, unsigned page,
                                                                                 unsigned pageSize)
{
    loadOfflineListDict();
    if (page == 0 || pageSize == 0)
        return {};
    const QOVASuitList all = listDataDict.value(category);
    // The start is computed in 64 bits so page times pageSize cannot wrap. Page 3 with size 20
    // starts at 40, and mid returns at most 20 outfits, fewer on the last page.
    const qint64 start = qint64(pageSize) * (qint64(page) - 1);
    if (start >= all.size())
        return {};
    return all.mid(qsizetype(start), qsizetype(pageSize));
}
