#pragma once

// The start-up content the app keeps across launches with its pictures: the
// service-promise pictures (PlatformServiceInfo), the corner icons that cells
// show by icon id (IconListDataInfo of IconData) and the launch pictures
// (StartupImageInfo). The global state holds one of each kind (an array of
// launch pictures) and loads them from their caches when it is made; the
// start-up reply updates them.
//
// Each record downloads its pictures itself (through the shared image
// downloader; completions come on the main loop and find the record only if
// it still lives) and has its group written to its cache once no download of
// the group is running. The cache forms hold the pictures as PNG bytes, so a
// cached picture needs no download. Main thread only.

#include "core/StartupContentCacheDelegate.h"
#include "platform/base/object.h"
#include "platform/views/image.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <memory>

// The service-promise pictures shown on goods, outfit and order screens.
class PlatformServiceInfo : public base::Object {
public:
    PlatformServiceInfo() = default;
    // The cache form (pictures included); starts no download.
    explicit PlatformServiceInfo(const QVariantMap& cacheDict);

    // Takes the start-up reply's "platformServiceInfo": nothing happens when
    // every value is the one held (and each named picture is there or on its
    // way); otherwise changed pictures are downloaded and the cache written
    // once neither picture is downloading.
    PlatformServiceInfo& updateWithDict(const QVariantMap& dict);

    // The eight fields and the pictures' PNG bytes.
    QVariantMap outputAsDictionary() const;

    // Writes the cache when neither picture is downloading.
    void checkSaveCache();

    QString promiseImageUrl;
    QString promiseLink; // opened from the picture
    float promiseImageWidth = 0;
    float promiseImageHeight = 0;
    QString futurePromiseImageUrl; // for goods sold in advance
    QString futurePromiseLink;
    float futurePromiseImageWidth = 0;
    float futurePromiseImageHeight = 0;
    ui::Image promiseImage;
    ui::Image futurePromiseImage;
    bool promiseImageLoading = false;
    bool futurePromiseImageLoading = false;

private:
    void download(bool future);
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// One corner icon.
class IconData : public base::Object {
public:
    IconData() = default;
    // A cache form's icon brings its picture; any other with an id and an
    // address downloads it and then tells the delegate.
    IconData(const QVariantMap& dict, StartupContentCacheDelegate* delegate);

    // "iconId", "icon" and "iconData" (the PNG bytes).
    QVariantMap outputAsDictionary() const;

    qint64 iconId = 0;
    QString iconUrl;
    ui::Image iconImage;
    bool isImageDownloading = false;
    WeakCacheDelegate cacheDelegate; // the owning icon list

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// The corner icons by id.
class IconListDataInfo : public base::Object, public StartupContentCacheDelegate {
public:
    IconListDataInfo() = default;
    // The cache form; writes nothing.
    explicit IconListDataInfo(const QVariantMap& cacheDict);

    // Takes the start-up reply's "iconList" keyed list: the icons with an id
    // above 0 and an address, in place of those held; then writes the cache
    // once no icon is downloading.
    IconListDataInfo& updateWithDict(const QVariantMap& list);

    // The picture of the icon of that id; null when there is none (yet).
    ui::Image getImageWithIconId(qint64 iconId) const;

    // The icons keyed "1", "2", ... in ascending order of their ids.
    QVariantMap outputAsDictionary() const;

    // Writes the cache when no icon is downloading.
    void checkUpdateStartUpImageCache() override;

    // Icon id (decimal text) -> icon.
    QMap<QString, std::shared_ptr<IconData>> listDict;

private:
    void fill(const QVariantMap& list);
};

// One launch picture.
class StartupImageInfo : public base::Object {
public:
    struct CacheFormTag {};
    static constexpr CacheFormTag CacheForm{};

    StartupImageInfo() = default;
    // From the start-up reply: downloads the picture.
    explicit StartupImageInfo(const QVariantMap& dict);
    // The cache form (picture included): StartupImageInfo(dict, StartupImageInfo::CacheForm).
    StartupImageInfo(const QVariantMap& cacheDict, CacheFormTag);

    // "image", "link", the times and "imageData" (the PNG bytes).
    QVariantMap outputAsDictionary() const;

    // The picture is there, it is shown longer than a second, and now (whole
    // seconds) lies within its times.
    bool isAvailable() const;

    // Tells the delegate when the picture is not downloading.
    void checkSaveCache();

    QString imageUrl;
    QString link; // in-app link opened when the picture is tapped
    int startTime = 0; // seconds since 1970
    int endTime = 0;
    int duration = 0; // seconds shown
    ui::Image image;
    bool imageLoading = false;
    WeakCacheDelegate delegate; // the global state

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
