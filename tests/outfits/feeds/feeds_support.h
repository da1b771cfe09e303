#pragma once
// The list screens' test bench: a window, the service on a scripted
// transport, pictures from a second script (a tinted square per address),
// and helpers to read what was asked and to save a picture of the window.

#include "tests/support/demo_service.h"
#include "tests/ui/paging_support.h"
#include "tools/demo_service/picture_maker.h"

#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/base/paths.h"
#include "platform/host/renderer.h"
#include "platform/net/image_downloader.h"
#include "ui/ScreenDirectory.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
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

// The demo service's full reply of a method (what the app shows in the demo).
inline QByteArray demoReply(const QString& method)
{
    QFile file(testsupport::demoRepliesFolder() + QLatin1Char('/') + method + QStringLiteral(".json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FeedsScreenTest : public uitest::ListScreenTest {
protected:
    void SetUp() override
    {
        ListScreenTest::SetUp();
        screens::resetDirectory();
        pictures = std::make_shared<net::ScriptedTransport>();
        // The demo service's drawings: a dressed figure, a portrait, a banner.
        pictures->setResponder([](const net::HttpRequest& request) {
            const QString path = request.url.path();
            const demo::PictureKind kind = demo::pictureKindFor(path);
            const QByteArray jpeg = demo::drawPicture(path, kind, demo::pictureSize(kind, request.url.query()));
            return std::optional(net::ScriptedTransport::Reply::withBody(jpeg, 200, "image/jpeg"));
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
    // Answers every request of a method with the body (replies queued with
    // reply() come first).
    void answer(const QString& method, const QByteArray& body)
    {
        answers_.insert(method, body);
        transport->setResponder([this](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
            const QString m = param(request, QStringLiteral("method"));
            if (!answers_.contains(m))
                return std::nullopt;
            return net::ScriptedTransport::Reply::withBody(answers_.value(m));
        });
    }
    int sent(const QString& m) const
    {
        int n = 0;
        for (const auto& r : transport->requests())
            n += param(r, QStringLiteral("method")) == m;
        return n;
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
    QHash<QString, QByteArray> answers_;
};

} // namespace feedstest
