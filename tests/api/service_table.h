#pragma once

// Table-driven tests of the service operations against the scripted
// transport: each row calls one operation, answers it with a recorded reply
// from tests/fixtures/service/<method>.json, checks the method and the
// operation's own parameters, then runs the row's own checks of what the
// completion callback and the global state received. Every test starts
// signed in as user 42 with the session "abc", no user record held, no change
// bits set and the start-up gate open.

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAGlobalInstance.h"
#include "tests/api/api_test_support.h"
#include "tests/support/fixtures.h"

#include <QRegularExpression>

#include <algorithm>

namespace servicetest {

// What reached a completion callback: how often, whether always on the main
// thread, and the last error.
struct Calls {
    int count = 0;
    bool onMain = true;
    std::optional<net::Error> error;

    void operator()(const std::optional<net::Error>& e)
    {
        ++count;
        onMain = onMain && base::isMainThread();
        error = e;
    }
    void reset() { *this = Calls(); }
};

// One operation of an error-shape table: sends it with a callback that
// records into the calls and checks the values the operation hands over.
struct ErrorCase {
    const char* name;
    std::function<void(Calls&)> send;
};

// A callback that records the call and expects its list to be empty.
inline auto emptyList(Calls& calls)
{
    return [&calls](const auto& list, const auto& e) {
        calls(e);
        EXPECT_TRUE(list.isEmpty());
    };
}

// A callback that records the call and expects no data.
inline auto noData(Calls& calls)
{
    return [&calls](const QVariantMap& d, const auto& e) {
        calls(e);
        EXPECT_TRUE(d.isEmpty());
    };
}

// The recorded reply of a service method.
inline QByteArray serviceFixture(const QString& method)
{
    return testsupport::readFixture(QStringLiteral("service/") + method + QStringLiteral(".json"));
}

// A service error: result 3, "登录已过期，请重新登录", with data.
inline QByteArray serviceError()
{
    return apitest::fixture(QStringLiteral("service_error.json"));
}

// The parts of a multipart body: (header block, content).
inline QList<QPair<QByteArray, QByteArray>> multipartParts(const net::HttpRequest& request)
{
    const QByteArray type = request.header("Content-Type");
    const QByteArray prefix = "multipart/form-data; boundary=";
    if (!type.startsWith(prefix))
        return {};
    const QByteArray delimiter = "--" + type.mid(prefix.size());
    QList<QByteArray> chunks;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = request.body.indexOf(delimiter, from);
        if (at < 0)
            break;
        chunks << request.body.mid(from, at - from);
        from = at + delimiter.size();
    }
    QList<QPair<QByteArray, QByteArray>> out;
    for (qsizetype i = 1; i < chunks.size(); ++i) {
        const QByteArray& chunk = chunks.at(i); // "\r\nheaders\r\n\r\ncontent\r\n"
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        if (split < 0)
            continue;
        out.append({chunk.mid(2, split - 2), chunk.mid(split + 4, chunk.size() - split - 4 - 2)});
    }
    return out;
}

inline QString partAttribute(const QByteArray& headers, const QString& attribute)
{
    const QRegularExpression re(QStringLiteral("%1=\"([^\"]*)\"").arg(attribute));
    return re.match(QString::fromUtf8(headers)).captured(1);
}

// The names of the file parts of a multipart request, in order.
inline QStringList multipartFileParts(const net::HttpRequest& request)
{
    QStringList names;
    for (const auto& [headers, content] : multipartParts(request))
        if (headers.contains("filename="))
            names << partAttribute(headers, "name");
    return names;
}

// The parameter pairs of a request, in the order sent: the query of a GET,
// the form body of a POST, or the text fields of a multipart POST.
inline QList<QPair<QString, QString>> requestPairs(const net::HttpRequest& request)
{
    if (request.method == "GET")
        return apitest::decodedPairs(request.url.query(QUrl::FullyEncoded).toLatin1());
    if (request.header("Content-Type").startsWith("multipart/form-data")) {
        QList<QPair<QString, QString>> pairs;
        for (const auto& [headers, content] : multipartParts(request))
            if (!headers.contains("filename="))
                pairs.append({partAttribute(headers, "name"), QString::fromUtf8(content)});
        return pairs;
    }
    return apitest::decodedPairs(request.body);
}

// The pairs that are not common parameters, as "key=value", in the order sent.
inline QStringList ownPairs(const QList<QPair<QString, QString>>& pairs)
{
    static const QStringList common{"version", "method", "deviceType", "fromPageId", "userId", "session"};
    QStringList out;
    for (const auto& pair : pairs)
        if (!common.contains(pair.first))
            out << pair.first + QLatin1Char('=') + pair.second;
    return out;
}

struct Row {
    const char* name;
    std::function<void()> call;        // calls the operation
    QString method;                    // the service method it must send
    QStringList pairs;                 // its own parameters, "key=value", in any order
    QByteArray body;                   // the reply
    std::function<void()> check;       // what the callback and the state received (may be empty)
    bool session = true;               // the request carries the stored session
};

class ServiceTableTest : public apitest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        auto& defaults = base::UserDefaults::standard();
        defaults.setObject("uerId", qlonglong(42));
        defaults.setObject("session", "abc");
        auto* global = QOVAGlobalInstance::sharedInstance();
        global->userInfoChanged = 0;
        global->setUserData(nullptr);
        global->isInitProcessEnd = true;
    }

    // Answers each case with `answer` and checks that its callback ran once,
    // on the main loop, with an error of that code.
    void expectEachFails(const QList<ErrorCase>& cases, const std::function<void()>& answer, int code)
    {
        for (const ErrorCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " (error " << code << ")");
            answer();
            Calls calls;
            c.send(calls);
            runUntilIdle();
            EXPECT_EQ(calls.count, 1);
            EXPECT_TRUE(calls.onMain);
            EXPECT_TRUE(calls.error.has_value());
            if (calls.error)
                EXPECT_EQ(calls.error->code, code);
        }
    }
    void expectEachFails(const QList<ErrorCase>& cases, const QByteArray& body, int code)
    {
        expectEachFails(cases, [&] { reply(body); }, code);
    }

    void runRows(const QList<Row>& rows)
    {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const int sentBefore = transport->requestCount();
            reply(row.body);
            row.call();
            runUntilIdle();
            const auto requests = transport->requests().mid(sentBefore);
            QList<QPair<QString, QString>> pairs;
            bool found = false;
            for (const auto& request : requests) {
                pairs = requestPairs(request);
                if (apitest::pairValue(pairs, "method") == row.method) {
                    found = true;
                    break;
                }
            }
            ASSERT_TRUE(found) << "not sent: " << row.method.toStdString();
            QStringList own = ownPairs(pairs);
            QStringList expected = row.pairs;
            std::sort(own.begin(), own.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(own, expected) << row.method.toStdString();
            EXPECT_EQ(apitest::hasKey(pairs, "session"), row.session) << row.method.toStdString();
            if (row.check)
                row.check();
        }
    }
};

} // namespace servicetest
