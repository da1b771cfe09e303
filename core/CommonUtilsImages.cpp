// CommonUtils: picture addresses, upload keys and the JPEG ladders.

#include "core/CommonUtils.h"

#include "core/QOVAGlobalInstance.h"
#include "core/ZNExtended.h"
#include "platform/base/paths.h"
#include "platform/base/user_defaults.h"
#include "platform/net/service_config.h"
#include "platform/views/image.h"

#include <QCryptographicHash>

#include <cmath>
#include <initializer_list>

namespace {

QString thumbnail(const QString& url, int width, const char* ending)
{
    if (url.isEmpty())
        return QStringLiteral("");
    const double ratio = QOVAGlobalInstance::sharedInstance()->adaptiveRatio;
    const int w = int(std::trunc(double(width) * ratio));
    return url + QStringLiteral("?imageMogr2/auto-orient/thumbnail/") + QString::number(w) + QLatin1String(ending);
}

// Encodes at each quality in turn and stops at the first result within the limit; if none fits,
// the last encoding is returned anyway. With limit 120, 150 KB at 1.0 then 110 KB at 0.8 returns
// the 0.8 bytes. An empty quality list returns empty data.
QByteArray ladder(const ui::Image& image, std::initializer_list<double> qualities, int limitKB)
{
    QByteArray data;
    for (const double quality : qualities) {
        data = image.jpegData(quality);
        if (!CommonUtils::isDataOverKbtyes(data, limitKB))
            break;
    }
    return data;
}

// Replaces the file in one step, like the caches: a reader (an upload under
// way) sees the old picture or the new one, and a full disk keeps the old.
void writeToDocuments(const QByteArray& data, const QString& fileName)
{
    base::writeFileAtomically(documentFilePath(fileName), data);
}

QString uploadKey(const char* folder, const ui::Image& image)
{
    if (image.isNull())
        return QString();
    const QByteArray jpeg = image.jpegData(1.0);
    const QByteArray digest = QCryptographicHash::hash(jpeg, QCryptographicHash::Sha1).toHex();
    // The id is read in full (ids are 64-bit), written in decimal.
    const qint64 userId = base::UserDefaults::standard().integerForKey(QStringLiteral("uerId"));
    return QStringLiteral("%1/%2/%3_%4.jpg")
        .arg(QLatin1String(folder))
        .arg(userId)
        .arg(QString::fromLatin1(digest))
        .arg(jpeg.size());
}

} // namespace

QString CommonUtils::thumbnailUrlString(const QString& url, int width)
{
    return thumbnail(url, width, "/quality/60/format/jpg");
}

QString CommonUtils::thumbnailUrlString(const QString& url)
{
    return thumbnailUrlString(url, 200);
}

QString CommonUtils::bigThumbnailUrlString(const QString& url)
{
    return thumbnail(url, 600, "/format/jpg");
}

QString CommonUtils::defaultImageBaseUrl()
{
    return net::configuredBaseUrl("QOVA_IMAGE_URL", QString(), net::serviceBaseUrl()).toString();
}

QUrl CommonUtils::createImageUrl(const QString& path)
{
    QString text;
    // A short path becomes a single blank, which the trimmed check below turns into an empty QUrl.
    if (path.size() < 5) {
        text = QStringLiteral(" ");
    } else if (path.startsWith(QLatin1String("http"))) {
        text = path;
    } else {
        QString base = base::UserDefaults::standard().stringForKey(QStringLiteral("imageBaseURL"));
        if (base.isEmpty())
            base = defaultImageBaseUrl();
        text = base + path;
    }
    // Backslashes are stripped after joining, so any in the base are removed too.
    text.remove(u'\\');
    const QUrl url(text, QUrl::StrictMode);
    // Strict parsing rejects malformed text. The trimmed check catches the blank set for short
    // paths.
    if (!url.isValid() || url.isEmpty() || text.trimmed().isEmpty())
        return QUrl();
    return url;
}

QString CommonUtils::sha1FromImageForSuit(const ui::Image& image)
{
    return uploadKey("suit", image);
}

QString CommonUtils::sha1FromImageForComment(const ui::Image& image)
{
    return uploadKey("comment", image);
}

bool CommonUtils::isDataOverKbtyes(const QByteArray& data, int limitKB)
{
    // Compares in doubles, so 122880 bytes is exactly 120 KB and not over the limit of 120, while
    // 122881 bytes is over.
    return double(data.size()) / 1024.0 > double(limitKB);
}

QByteArray CommonUtils::imageDataCompressedWithPrimitiveImage(const ui::Image& image)
{
    return ladder(image, {1.0, 0.8, 0.5}, 120);
}

QByteArray CommonUtils::imageDataHighCompressedWithPrimitiveImage(const ui::Image& image)
{
    // Scaling comes first, so the 30 KB limit applies to the picture 640 or 320 points wide.
    return ladder(imageScaleByWidth(image), {1.0, 0.8, 0.2}, 30);
}

void CommonUtils::imageToFile(const ui::Image& image, const QString& fileName)
{
    if (image.isNull())
        return;
    // A null picture writes nothing, so any earlier file of that name stays.
    writeToDocuments(ladder(imageScaleByWidth(image), {1.0, 0.8}, 120), fileName);
}

void CommonUtils::imageCompressedToFile(const ui::Image& image, const QString& fileName)
{
    imageCompressedToFile(image, fileName, QString());
}

void CommonUtils::imageCompressedToFile(const ui::Image& image, const QString& fileName, const QString&)
{
    if (image.isNull())
        return;
    writeToDocuments(ladder(imageScaleByWidth(image), {1.0, 0.5, 0.3}, 100), fileName);
}

void CommonUtils::imageHighCompressedToFile(const ui::Image& image, const QString& fileName)
{
    if (image.isNull())
        return;
    writeToDocuments(ladder(imageScaleByWidth(image), {1.0, 0.5, 0.3, 0.2}, 40), fileName);
}

ui::Image CommonUtils::createThumbnailFromImage(const ui::Image& image)
{
    // The full-quality JPEG is encoded only to measure it. A null picture is returned as it is.
    if (image.isNull() || !isDataOverKbtyes(image.jpegData(1.0), 30))
        return image;
    const ui::Size size = image.size();
    // Each side is quartered at scale 1: 1280 x 1920 becomes 320 x 480.
    return image.scaledTo({size.width / 4.0, size.height / 4.0}, 1.0);
}

ui::Image CommonUtils::imageScaleByWidth(const ui::Image& image)
{
    const ui::Size size = image.size();
    // The negated comparisons also return pictures of zero, negative or NaN size unchanged.
    if (image.isNull() || !(size.width > 0) || !(size.height > 0))
        return image;
    const double heightAt640 = size.height * 640.0 / size.width;
    // For 1000 x 2000 the height at 640 is 1280, over 960, so the result is 320 x 640. For 1000 x
    // 1200 it is 768, giving 640 x 768.
    if (heightAt640 > 960.0)
        return image.scaledTo({320.0, size.height * 320.0 / size.width}, 1.0);
    return image.scaledTo({640.0, heightAt640}, 1.0);
}
