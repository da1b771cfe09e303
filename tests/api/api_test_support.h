#pragma once

// Shared set-up of the service tests: the shared client answers from a
// script (or, for the wire tests, from a loopback server that the test
// environment starts before the first test, pointing QOVA_SERVICE_URL at it),
// and every test starts signed out, on a phone, on page 0.

#include "api/QOVADotNetClient.h"
#include "core/QOVAGlobalInstance.h"
#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/net/scripted_transport.h"
#include "tests/platform/net/loopback_server.h"
#include "tests/support/fixtures.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace apitest {

// The loopback server of the whole test program (started by the environment).
testsupport::LoopbackServer& server();

// A recorded reply from tests/fixtures/api.
inline QByteArray fixture(const QString& name)
{
    QFile file(testsupport::fixturesFolder() + QStringLiteral("/api/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    return file.readAll();
}

// What reached one completion callback.
struct Outcome {
    int calls = 0;
    bool onMainThread = true;
    QVariantMap data;
    std::optional<net::Error> error;

    DotNetBlock block()
    {
        return [this](const QVariantMap& d, const std::optional<net::Error>& e) {
            ++calls;
            onMainThread = onMainThread && base::isMainThread();
            data = d;
            error = e;
        };
    }
};

// The pairs of a query string or form body, decoded.
inline QList<QPair<QString, QString>> decodedPairs(const QByteArray& encoded)
{
    QList<QPair<QString, QString>> out;
    for (const QByteArray& part : encoded.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        out.append({QUrl::fromPercentEncoding(part.left(eq)), QUrl::fromPercentEncoding(eq < 0 ? QByteArray() : part.mid(eq + 1))});
    }
    return out;
}

inline QString pairValue(const QList<QPair<QString, QString>>& pairs, const QString& key)
{
    for (const auto& p : pairs)
        if (p.first == key)
            return p.second;
    return QString();
}

inline bool hasKey(const QList<QPair<QString, QString>>& pairs, const QString& key)
{
    for (const auto& p : pairs)
        if (p.first == key)
            return true;
    return false;
}

class ServiceTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        transport = std::make_shared<net::ScriptedTransport>();
        QOVADotNetClient::sharedClient()->setTransport(transport);
        auto& defaults = base::UserDefaults::standard();
        defaults.removeObjectForKey("uerId");
        defaults.removeObjectForKey("session");
        device::setInfo(device::Info());
        auto* global = QOVAGlobalInstance::sharedInstance();
        global->currentPageId = 0;
        global->qBoxUploadToken.clear();
        global->qBoxUploadUrl.clear();
    }
    void TearDown() override
    {
        MainLoopTest::TearDown();
        QOVADotNetClient::sharedClient()->setTransport(nullptr);
    }

    // The parameters of the last request, from its query or its form body.
    QList<QPair<QString, QString>> lastPairs() const
    {
        const auto requests = transport->requests();
        if (requests.isEmpty())
            return {};
        const net::HttpRequest& r = requests.last();
        return decodedPairs(r.method == "GET" ? r.url.query(QUrl::FullyEncoded).toLatin1() : r.body);
    }

    void reply(const QByteArray& body, int status = 200, const QByteArray& type = "text/html; charset=utf-8")
    {
        transport->enqueue(net::ScriptedTransport::Reply::withBody(body, status, type));
    }

    std::shared_ptr<net::ScriptedTransport> transport;
};

} // namespace apitest
