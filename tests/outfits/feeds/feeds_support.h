#pragma once
// The list screens' test bench: a window, the service on a scripted
// transport, pictures from a second script (a tinted square per address),
// and helpers to read what was asked and to save a picture of the window.

#include "tests/ui/paging_support.h"

#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/base/paths.h"
#include "platform/host/renderer.h"
#include "platform/net/image_downloader.h"
#include "ui/ScreenDirectory.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QUrlQuery>

namespace feedstest {

// A parameter of a request as sent (GET query or POST body).
inline QString param(const net::HttpRequest& r, const QString& key)
{
    const QString query = r.method == "GET" ? r.url.query(QUrl::FullyEncoded) : QString::fromUtf8(r.body);
    return QUrlQuery(query).queryItemValue(key, QUrl::FullyDecoded);
}

// An outfit page in the service's form under `listKey` ("suits" or "list").
inline QByteArray suitPage(int first, int count, const QString& listKey = QStringLiteral("suits"),
                           const QVariantMap& extra = {})
{
    QVariantMap suits;
    for (int i = 0; i < count; ++i) {
        suits.insert(QString::number(i), QVariantMap{
            {"suitId", first + i}, {"userId", 9}, {"image", QStringLiteral("http://127.0.0.1:8080/img/suit/%1.jpg").arg(first + i)},
            {"width", 600}, {"height", 800 + 40 * (i % 5)}, {"goodsCount", i % 3}, {"collectCount", 10 + i},
            {"username", "小鹿"}, {"avatar", "http://127.0.0.1:8080/img/avatar/9.jpg"}});
    }
    QVariantMap data = extra;
    data.insert(listKey, suits);
    const QVariantMap reply{{"result", 0}, {"msg", ""}, {"data", data}};
    return QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact);
}

inline QByteArray serviceError(const QString& message)
{
    const QVariantMap reply{{"result", 1}, {"msg", QVariantMap{{"message", message}}}, {"data", QVariantMap()}};
    return QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact);
}

class FeedsScreenTest : public uitest::ListScreenTest {
protected:
    void SetUp() override
    {
        ListScreenTest::SetUp();
        screens::resetDirectory();
        pictures = std::make_shared<net::ScriptedTransport>();
        pictures->setResponder([](const net::HttpRequest& request) {
            QImage square(60, 80, QImage::Format_RGB32);
            square.fill(QColor::fromHsv(int(qHash(request.url.path()) % 360), 70, 220));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            square.save(&buffer, "PNG");
            return std::optional(net::ScriptedTransport::Reply::withBody(png, 200, "image/png"));
        });
        auto downloader = std::make_shared<net::ImageDownloader>(pictures);
        downloader->clearDisk();
        net::ImageDownloader::setShared(downloader);
    }
    void TearDown() override
    {
        ListScreenTest::TearDown();
        net::ImageDownloader::setShared(nullptr);
        screens::resetDirectory();
    }
    // The service method of the request at `index` (-1: the last).
    QString method(int index = -1) const
    {
        const auto all = transport->requests();
        if (all.isEmpty())
            return {};
        return param(all.at(index < 0 ? all.size() + index : index), QStringLiteral("method"));
    }
    QString lastParam(const QString& key) const
    {
        const auto all = transport->requests();
        return all.isEmpty() ? QString() : param(all.last(), key);
    }
    // Lets a refresh or load-more run to its end (reply, inset animation).
    void settle()
    {
        runUntilIdle();
        advance(0.35);
        runUntilIdle();
        advance(0.35);
        runUntilIdle();
    }
    QString savePicture(const QString& name)
    {
        host::Renderer renderer(2);
        const QString folder = qEnvironmentVariableIsSet("QOVA_SHOTS_DIR") ? qEnvironmentVariable("QOVA_SHOTS_DIR")
                                                                           : base::tmpPath();
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        renderer.savePng(*window, path);
        return path;
    }

    std::shared_ptr<net::ScriptedTransport> pictures;
};

} // namespace feedstest
