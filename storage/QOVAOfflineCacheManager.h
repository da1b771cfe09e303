#pragma once

// The offline download: over Wi-Fi only, a batch of outfits by category from
// the service ("suit.getOfflinePatch", 60 per category), with each outfit's
// large picture put into the image downloader's disk cache one after another.
// Afterwards the outfits are read page by page from the device.
//
// The list is stored on the device when the run has finished, with only the
// outfits whose picture reached the cache, so a stored list never names a
// missing picture; a stopped or interrupted run keeps the list stored before
// it, and the next run skips the pictures already on disk.
//
// Main thread only; progress and completion are reported on the main loop.

#include "api/QOVAServiceRecordTypes.h"
#include "platform/net/http.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QOVAOfflineCacheManager {
public:
    using ProgressBlock = std::function<void(unsigned done, unsigned total, const QString& categoryName)>;
    using CompletionBlock = std::function<void(bool success, const std::optional<net::Error>& error)>;

    // Outfits asked for per category.
    static constexpr int kPageSize = 60;

    static QOVAOfflineCacheManager& sharedManager();

    // Starts a run: on any network but Wi-Fi the completion gets NO with
    // code -1 at once; else the list is asked for and the pictures fetched,
    // reporting (0, 0, "") first, then each finished picture, then the
    // completion once, after the last picture (at once when there are none).
    void startOfflineChachingWithPrpgressBlock(ProgressBlock progress, CompletionBlock completion);
    // Ends a running download: no further progress and no completion.
    void stopOfflineCacheing();
    // One page (from 1) of the stored outfits of a category; empty past the
    // end, for page 0 and for page size 0.
    QOVASuitList loadOfflineSuitArrayFromLocalWithCategory(const QString& category, unsigned page, unsigned pageSize);

    // The list request on its own: fills listDataDict and totalCount when
    // the reply comes. A run takes its reply only while it is still the
    // current run, so a stopped or replaced run's late reply changes nothing.
    void requestListDataWithBlock(CompletionBlock block);
    // The category of the outfit being fetched (the service sends 60 per
    // category); "" past the last.
    QString getCategoryName() const;
    // Replaces listDataDict with the list stored on the device.
    void loadOfflineListDict();

    QMap<QString, QOVASuitList> listDataDict;
    unsigned currentCount = 0;
    unsigned totalCount = 0;
    bool shouldStop = false;

private:
    struct Run;
    using ListReply = std::function<void(const QMap<QString, QOVASuitList>& categories, const std::optional<net::Error>& error)>;
    static void requestList(ListReply reply);
    void takeList(const QMap<QString, QOVASuitList>& categories);
    void downloadNext(const std::shared_ptr<Run>& run);
    void pictureDone(const std::shared_ptr<Run>& run);
    void finish(const std::shared_ptr<Run>& run);

    std::shared_ptr<Run> run_;
};
