#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace net {

// A failure of a request, as a value: where it comes from (domain), a number
// within that domain (code) and a text (null when there is none). Errors are
// never thrown; "no error" is an empty std::optional<Error>.
struct Error {
    QString domain;
    qint64 code = 0;
    QString message;

    friend bool operator==(const Error&, const Error&) = default;
};

// Domains of the failures the HTTP layer reports.
// No HTTP answer at all (refused, unknown host, time-out, ...); the code is
// the QNetworkReply::NetworkError value.
inline const QString kNetworkErrorDomain = QStringLiteral("NetworkErrorDomain");
// An HTTP answer whose status is outside 200...299; the code is the status.
inline const QString kHttpErrorDomain = QStringLiteral("HttpErrorDomain");
// An answer that arrived but cannot be used; the code is a ReplyError.
inline const QString kReplyErrorDomain = QStringLiteral("ReplyErrorDomain");

enum ReplyError : int {
    UnacceptableContentType = 1, // a content type the client does not accept
    MalformedJson = 2,           // not JSON, or cut short
    TooLarge = 3,                // more bytes than the client takes
    NotAnObject = 4,             // JSON, but not the object the caller needs
    Dropped = 5,                 // the transport lost the request without an answer
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// The value of a header, by case-insensitive name (the first one given); null
// when absent.
QByteArray headerValue(const Headers& headers, const QByteArray& name);

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    Headers headers;
    QByteArray body;
    // Answers with a longer body are cut off and reported as TooLarge.
    qint64 maxResponseBytes = 32 * 1024 * 1024;
    // Told, on the main thread, how much of the answer's body has arrived
    // (expected -1 while its size is unknown); never after the answer.
    std::function<void(qint64 received, qint64 expected)> progress;
    // A request that changes nothing at the service (a picture, a file): the
    // transport sends it once more, at once, when its connection drops
    // before any of the answer came (a kept-alive connection the server
    // closed as the request went out). Any other request may have been acted
    // on by then, and fails instead.
    bool safeToRepeat = false;

    QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
};

struct HttpResponse {
    int status = 0; // 0 when no HTTP answer came
    Headers headers;
    QByteArray body;
    // A failure before or instead of an HTTP answer (NetworkErrorDomain, or
    // TooLarge of ReplyErrorDomain).
    std::optional<Error> failure;

    QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
};

// What carries requests: the network, or a script in tests.
class Transport {
public:
    using Done = std::function<void(HttpResponse)>;
    virtual ~Transport() = default;
    // Sends the request. `done` is called exactly once, on any thread, later
    // (never inside send()). Called on the main thread.
    virtual void send(const HttpRequest& request, Done done) = 0;
};

} // namespace net
