#pragma once

#include "platform/net/http.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace net {

// A transport that answers from a script instead of the network: recorded
// replies in order, or a function of the request. It keeps every request it
// was given, so a test can check what was sent. Answers come on a later turn
// of the main loop; while holding, requests wait until released, in any
// order, which lets a test overlap requests.
class ScriptedTransport final : public Transport, public std::enable_shared_from_this<ScriptedTransport> {
public:
    struct Reply {
        int status = 200;
        QByteArray contentType = "text/html";
        QByteArray body;
        Headers headers;               // further headers
        std::optional<Error> failure;  // no answer at all: this failure instead
        // Steps of (received, expected) told to the request's progress
        // callback, in order, just before the answer.
        QList<QPair<qint64, qint64>> progress;

        static Reply withBody(const QByteArray& body, int status = 200, const QByteArray& contentType = "text/html");
        static Reply failing(const Error& failure);
    };
    using Responder = std::function<std::optional<Reply>(const HttpRequest&)>;

    // Replies given out one per request, first in first out.
    void enqueue(const Reply& reply);
    // Answers requests when the queue is empty (nothing given: status 404).
    void setResponder(Responder responder);

    void setHolding(bool holding);
    int heldCount() const;
    // Lets the held request at that position (0 = the oldest held) go.
    void release(int index = 0);
    void releaseAll();

    QList<HttpRequest> requests() const;
    int requestCount() const;
    void clearRequests();

    void send(const HttpRequest& request, Done done) override;

private:
    struct Held {
        HttpRequest request;
        Done done;
    };
    void answer(const HttpRequest& request, Done done);

    mutable std::mutex mutex_;
    std::deque<Reply> queue_;
    Responder responder_;
    bool holding_ = false;
    QList<Held> held_;
    QList<HttpRequest> requests_;
};

} // namespace net
