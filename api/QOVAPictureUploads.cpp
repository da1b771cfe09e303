// Picture uploads: the multipart service methods' road and the cloud storage
// upload.

#include "api/QOVADotNetAPIManager.h"

#include "platform/base/dispatch.h"

#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/ZNExtended.h"
#include "platform/net/service_config.h"

namespace {

// Null pictures give no part. Each part uses its partName as both field name and file name and
// carries the picture compressed as JPEG.
QList<net::FormFile> fileParts(const QList<QOVADotNetAPIManager::Picture>& pictures)
{
    QList<net::FormFile> files;
    for (const auto& picture : pictures) {
        if (picture.image.isNull())
            continue;
        files.append({picture.partName, picture.partName, "image/jpeg",
                      CommonUtils::imageDataCompressedWithPrimitiveImage(picture.image)});
    }
    return files;
}

} // namespace

void QOVADotNetAPIManager::postMultipartWithParam(const QVariantMap& param, const QList<Picture>& pictures,
                                                  QOVADotNetClient::TransportFailure failures, DotNetBlock block)
{
    const QOVADotNetClient* client = QOVADotNetClient::sharedClient();
    // The request goes to the service path on the shared client, with the fields first and the
    // picture parts after them.
    const net::HttpRequest request =
        client->multipartFormRequest(QString::fromLatin1(QOVADotNetClient::kServicePath), param, fileParts(pictures));
    client->startChecked(request, failures, std::move(block));
}

// The announced upload address is used only if it parses strictly and has both a scheme and a
// host. Otherwise the service base URL is passed to configuredBaseUrl instead.
QUrl QOVADotNetAPIManager::uploadBaseURL()
{
    const QUrl announced(QOVAGlobalInstance::sharedInstance()->qBoxUploadUrl, QUrl::StrictMode);
    const bool usable = announced.isValid() && !announced.scheme().isEmpty() && !announced.host().isEmpty();
    return net::configuredBaseUrl("QOVA_UPLOAD_URL", QString(), usable ? announced : net::serviceBaseUrl());
}

void QOVADotNetAPIManager::uploadQiniuImage(const ui::Image& image, const QString& key, DotNetBlock block)
{
    Q_ASSERT_X(base::isMainThread(), "uploadQiniuImage", "requests are built on the main thread");
    QVariantMap fields;
    safeSetObject(fields, QStringLiteral("key"), key);
    safeSetObject(fields, QStringLiteral("token"), QOVAGlobalInstance::sharedInstance()->qBoxUploadToken);

    // A client of its own for the storage host, on the shared client's
    // transport, kept alive by its one request.
    auto client = std::make_shared<QOVADotNetClient>(uploadBaseURL(), QOVADotNetClient::sharedClient()->transport());
    // The empty path posts to the storage base URL itself. The single part is named "file".
    const net::HttpRequest request = client->multipartFormRequest(QString(), fields, fileParts({{QStringLiteral("file"), image}}));
    client->startChecked(request, QOVADotNetClient::TransportFailure::Reworded,
                         [client, block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
                             if (block)
                                 block(data, error);
                         });
}
