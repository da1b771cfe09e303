#include "core/StartupContentData.h"

#include "core/CachedContentStore.h"
#include "core/CommonUtils.h"
#include "core/RecordSupport.h"
#include "core/ZNExtended.h"
#include "platform/net/image_downloader.h"

#include <algorithm>
#include <functional>

namespace {

// Downloads the picture of a stored picture text (a relative path is joined
// to the image base); `done` gets a null picture when none arrived.
void fetchPicture(const QString& path, std::function<void(const ui::Image&)> done)
{
    net::ImageDownloader::shared()->downloadImage(
        CommonUtils::createImageUrl(path),
        [done = std::move(done)](const ui::Image& picture, const std::optional<net::Error>& error) {
            done(error ? ui::Image() : picture);
        });
}

// A picture from a cache form's PNG bytes; null without bytes or for bytes
// that are no picture.
ui::Image pictureFromBytes(const QVariantMap& dict, const QString& key)
{
    const QVariant value = dict.value(key);
    if (value.typeId() != QMetaType::QByteArray || value.toByteArray().isEmpty())
        return ui::Image();
    return ui::Image::fromData(value.toByteArray());
}

void setPictureBytes(QVariantMap& dict, const QString& key, const ui::Image& picture)
{
    if (!picture.isNull())
        safeSetObject(dict, key, picture.pngData());
}

// Texts of a reply count as unchanged only when one is held and it is the same.
bool sameText(const QString& held, const QString& sent)
{
    return !held.isNull() && held == sent;
}

} // namespace

// PlatformServiceInfo ---------------------------------------------------------------------

PlatformServiceInfo::PlatformServiceInfo(const QVariantMap& cacheDict)
{
    if (cacheDict.isEmpty())
        return;
    promiseImage = pictureFromBytes(cacheDict, "promiseImageData");
    futurePromiseImage = pictureFromBytes(cacheDict, "futurePromiseImageData");
    promiseImageUrl = safeStringForKey(cacheDict, "promiseImage");
    promiseLink = safeStringForKey(cacheDict, "promiseLink");
    promiseImageWidth = float(safeFloatForKey(cacheDict, "promiseImageWidth"));
    promiseImageHeight = float(safeFloatForKey(cacheDict, "promiseImageHeight"));
    futurePromiseImageUrl = safeStringForKey(cacheDict, "futurePromiseImage");
    futurePromiseLink = safeStringForKey(cacheDict, "futurePromiseLink");
    futurePromiseImageWidth = float(safeFloatForKey(cacheDict, "futurePromiseWidth"));
    futurePromiseImageHeight = float(safeFloatForKey(cacheDict, "futurePromiseHeight"));
}

PlatformServiceInfo& PlatformServiceInfo::updateWithDict(const QVariantMap& dict)
{
    const QString image = safeStringForKey(dict, "promiseImage");
    const QString link = safeStringForKey(dict, "promiseLink");
    const float width = float(safeFloatForKey(dict, "promiseImageWidth"));
    const float height = float(safeFloatForKey(dict, "promiseImageHeight"));
    const QString futureImage = safeStringForKey(dict, "futurePromiseImage");
    const QString futureLink = safeStringForKey(dict, "futurePromiseLink");
    const float futureWidth = float(safeFloatForKey(dict, "futurePromiseWidth"));
    const float futureHeight = float(safeFloatForKey(dict, "futurePromiseHeight"));

    // A picture counts as held when it is there or on its way; one whose
    // download failed is asked for again by the next reply.
    const auto pictureHeld = [](const QString& text, const ui::Image& picture, bool loading) {
        return text.isEmpty() || !picture.isNull() || loading;
    };
    if (sameText(promiseImageUrl, image) && sameText(promiseLink, link) && promiseImageWidth == width
        && promiseImageHeight == height && sameText(futurePromiseImageUrl, futureImage)
        && sameText(futurePromiseLink, futureLink) && futurePromiseImageWidth == futureWidth
        && futurePromiseImageHeight == futureHeight
        && pictureHeld(promiseImageUrl, promiseImage, promiseImageLoading)
        && pictureHeld(futurePromiseImageUrl, futurePromiseImage, futurePromiseImageLoading))
        return *this;

    promiseLink = link;
    promiseImageWidth = width;
    promiseImageHeight = height;
    futurePromiseLink = futureLink;
    futurePromiseImageWidth = futureWidth;
    futurePromiseImageHeight = futureHeight;

    // A changed text is stored: an empty one drops the picture, another is
    // downloaded. An unchanged one keeps its picture (a missing one is asked
    // for again).
    const auto takePicture = [](QString& held, ui::Image& picture, bool& loading, const QString& sent) {
        if (!sameText(held, sent)) {
            held = sent;
            if (sent.isEmpty())
                picture = ui::Image();
            loading = !sent.isEmpty(); // a download of the text held before no longer counts
            return loading;
        }
        if (sent.isEmpty() || !picture.isNull() || loading)
            return false;
        loading = true;
        return true;
    };
    if (takePicture(promiseImageUrl, promiseImage, promiseImageLoading, image))
        download(false);
    if (takePicture(futurePromiseImageUrl, futurePromiseImage, futurePromiseImageLoading, futureImage))
        download(true);
    checkSaveCache();
    return *this;
}

void PlatformServiceInfo::download(bool future)
{
    const QString requested = future ? futurePromiseImageUrl : promiseImageUrl;
    std::weak_ptr<char> alive = alive_;
    fetchPicture(requested, [this, alive, future, requested](const ui::Image& picture) {
        if (alive.expired())
            return; // the record is gone
        if ((future ? futurePromiseImageUrl : promiseImageUrl) != requested)
            return; // a later reply named another picture; its own download answers
        (future ? futurePromiseImageLoading : promiseImageLoading) = false;
        // After a failure no picture is better than the one of the text held before.
        (future ? futurePromiseImage : promiseImage) = picture;
        // Also after a failure: the other picture may have been waiting for this one.
        checkSaveCache();
    });
}

void PlatformServiceInfo::checkSaveCache()
{
    if (promiseImageLoading || futurePromiseImageLoading)
        return;
    if (const auto store = cachedContentStore())
        store->savePlatformServiceInfoToLocal(*this);
}

QVariantMap PlatformServiceInfo::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "promiseImage", promiseImageUrl);
    safeSetObject(out, "promiseLink", promiseLink);
    safeSetObject(out, "promiseImageWidth", promiseImageWidth);
    safeSetObject(out, "promiseImageHeight", promiseImageHeight);
    safeSetObject(out, "futurePromiseImage", futurePromiseImageUrl);
    safeSetObject(out, "futurePromiseLink", futurePromiseLink);
    safeSetObject(out, "futurePromiseWidth", futurePromiseImageWidth);
    safeSetObject(out, "futurePromiseHeight", futurePromiseImageHeight);
    setPictureBytes(out, "promiseImageData", promiseImage);
    setPictureBytes(out, "futurePromiseImageData", futurePromiseImage);
    return out;
}

// IconData ----------------------------------------------------------------------------------

IconData::IconData(const QVariantMap& dict, StartupContentCacheDelegate* delegate)
    : iconId(safeLongLongForKey(dict, "iconId"))
    , iconUrl(safeStringForKey(dict, "icon"))
    , cacheDelegate(delegate)
{
    iconImage = pictureFromBytes(dict, "iconData");
    // A cached picture needs no download; cached bytes that are no picture are fetched again.
    if (!iconImage.isNull() || iconId <= 0 || iconUrl.isEmpty())
        return;
    isImageDownloading = true;
    std::weak_ptr<char> alive = alive_;
    fetchPicture(iconUrl, [this, alive](const ui::Image& picture) {
        if (alive.expired())
            return;
        if (!picture.isNull())
            iconImage = picture;
        isImageDownloading = false;
        if (StartupContentCacheDelegate* owner = cacheDelegate.get())
            owner->checkUpdateStartUpImageCache();
    });
}

QVariantMap IconData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "iconId", iconId);
    safeSetObject(out, "icon", iconUrl);
    setPictureBytes(out, "iconData", iconImage);
    return out;
}

// IconListDataInfo --------------------------------------------------------------------------

IconListDataInfo::IconListDataInfo(const QVariantMap& cacheDict)
{
    fill(cacheDict);
}

IconListDataInfo& IconListDataInfo::updateWithDict(const QVariantMap& list)
{
    fill(list);
    checkUpdateStartUpImageCache();
    return *this;
}

void IconListDataInfo::fill(const QVariantMap& list)
{
    listDict.clear();
    for (const QString& key : sortedKeysAscendingArray(list)) {
        auto icon = std::make_shared<IconData>(safeDictionaryForKey(list, key).value_or(QVariantMap()), this);
        if (icon->iconId > 0 && !icon->iconUrl.isEmpty())
            listDict.insert(QString::number(icon->iconId), icon);
    }
}

ui::Image IconListDataInfo::getImageWithIconId(qint64 iconId) const
{
    const auto icon = listDict.value(QString::number(iconId));
    return icon ? icon->iconImage : ui::Image();
}

QVariantMap IconListDataInfo::outputAsDictionary() const
{
    QList<std::shared_ptr<IconData>> icons = listDict.values();
    std::sort(icons.begin(), icons.end(), [](const auto& a, const auto& b) { return a->iconId < b->iconId; });
    QVariantMap out;
    int index = 1;
    for (const auto& icon : icons)
        out.insert(QString::number(index++), icon->outputAsDictionary());
    return out;
}

void IconListDataInfo::checkUpdateStartUpImageCache()
{
    for (const auto& icon : listDict) {
        if (icon->isImageDownloading)
            return;
    }
    if (const auto store = cachedContentStore())
        store->saveIconListDataInfoToLocal(*this);
}

// StartupImageInfo --------------------------------------------------------------------------

StartupImageInfo::StartupImageInfo(const QVariantMap& dict)
    : imageUrl(safeStringForKey(dict, "image"))
    , link(safeStringForKey(dict, "link"))
    , startTime(safeIntForKey(dict, "startTime"))
    , endTime(safeIntForKey(dict, "endTime"))
    , duration(safeIntForKey(dict, "duration"))
{
    if (!imageUrl.isEmpty()) {
        imageLoading = true;
        std::weak_ptr<char> alive = alive_;
        fetchPicture(imageUrl, [this, alive](const ui::Image& picture) {
            if (alive.expired())
                return;
            imageLoading = false;
            if (!picture.isNull())
                image = picture;
            // Also after a failure, so the array is saved whichever download ends last.
            checkSaveCache();
        });
    }
    checkSaveCache(); // no delegate yet: the global state checks once it has made itself one
}

StartupImageInfo::StartupImageInfo(const QVariantMap& cacheDict, CacheFormTag)
{
    if (cacheDict.isEmpty())
        return;
    image = pictureFromBytes(cacheDict, "imageData");
    imageUrl = safeStringForKey(cacheDict, "image");
    link = safeStringForKey(cacheDict, "link");
    startTime = safeIntForKey(cacheDict, "startTime");
    endTime = safeIntForKey(cacheDict, "endTime");
    duration = safeIntForKey(cacheDict, "duration");
}

QVariantMap StartupImageInfo::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "image", imageUrl);
    safeSetObject(out, "link", link);
    safeSetObject(out, "startTime", startTime);
    safeSetObject(out, "endTime", endTime);
    safeSetObject(out, "duration", duration);
    setPictureBytes(out, "imageData", image);
    return out;
}

bool StartupImageInfo::isAvailable() const
{
    const qint64 now = recordNowSeconds();
    return !image.isNull() && endTime != 0 && duration > 1 && startTime <= now && now <= endTime;
}

void StartupImageInfo::checkSaveCache()
{
    if (imageLoading)
        return;
    if (StartupContentCacheDelegate* owner = delegate.get())
        owner->checkUpdateStartUpImageCache();
}
