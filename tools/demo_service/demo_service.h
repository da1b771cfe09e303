#pragma once

// The local demo service: the app's service methods at /api.php answered
// from recorded replies, the pictures those replies name drawn on request,
// picture uploads taken in, and push payloads held for the app at /push
// (POST one JSON object to queue it; the app's GET takes the queue), and the
// sandbox payment provider's pages (payment_sandbox.h), all on 127.0.0.1.
// A poll of /push that names its device's push token ("?device=<token>")
// also takes the shop's pushes for the account that device is tied to
// while the session that named it lasts: each of the account's devices
// gets each of them once; pushes for other accounts wait for their own
// devices. A device nobody polls for a week is dropped with its pushes.

#include "connection_watch.h"
#include "form_reader.h"
#include "payment_sandbox.h"
#include "picture_maker.h"
#include "reply_book.h"
#include "request_log.h"

#include <QAbstractHttpServer>
#include <QCache>
#include <QHash>

#include <memory>
#include <optional>

class QTcpServer;

namespace demo {

class Shop;

class DemoService : public QAbstractHttpServer {
public:
    explicit DemoService(RequestLog& log);

    // The bounds of requests and connections (call before listen()).
    void setConnectionLimits(const ConnectionLimits& limits) { limits_ = limits; }

    // Listens on 127.0.0.1 at the port (0: a free one). The port, or 0 with
    // `error`.
    quint16 listen(quint16 port, QString* error);
    // "http://127.0.0.1:PORT/" once listening.
    QString baseUrl() const;

    // The replies to answer with, their recorded address replaced by the
    // service's own (call after listen()).
    void setReplies(ReplyBook replies);

    // The shop that answers the methods it models before the replies do;
    // it keeps the people the replies name as its own.
    void setShop(Shop* shop);

    // Whether the request asks for a page after the last: "page" above 1, or
    // a "last...Id" above 0 (lists that page by the last item seen).
    static bool isAfterLastPage(const Fields& fields);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Answer {
        QByteArray body;
        QByteArray type;
        int status = 200;
    };
    // Whether the request asks to turn its connection into a WebSocket.
    static bool isWebSocketUpgrade(const QHttpServerRequest& request);
    Answer answerRequest(const QHttpServerRequest& request);
    // Writes the answer; the connection ends after it when the request says
    // so or `lastOnConnection`.
    void respond(const QHttpServerRequest& request, QTcpSocket* socket, const Answer& answer, bool lastOnConnection);
    Answer answerService(const QString& verb, const Fields& fields);
    // The product site's privacy terms, as the log-in screen opens them.
    static QByteArray privacyPage();
    Answer answerPicture(const QString& path, const QString& encodedPath, const QString& query);
    Answer answerUpload(const Fields& fields);
    Answer queuePush(const QByteArray& body);
    Answer handPushes(const QString& device);

    RequestLog& log_;
    ConnectionLimits limits_;
    QTcpServer* server_ = nullptr;
    ReplyBook replies_;
    Shop* shop_ = nullptr;
    // The kind of each picture the replies name, by path.
    QHash<QString, PictureKind> pictureKinds_;
    // Pictures drawn lately, by path and size; at most kPictureCacheBytes of them.
    static constexpr qsizetype kPictureCacheBytes = 32 * 1024 * 1024;
    QCache<QString, DrawnPicture> drawn_{kPictureCacheBytes};
    // Push payloads not yet taken (compact JSON objects), each numbered in
    // the order it came and for the devices of one account (0: POSTed here,
    // for any device). Each queue is oldest first and keeps its newest
    // kMaxQueuedPushes, so that one account's many pushes never push out
    // another's. A poll takes at most kMaxHandedPushBytes of those it may,
    // oldest first; the rest wait for the next.
    static constexpr int kMaxQueuedPushes = 100;
    static constexpr qsizetype kMaxHandedPushBytes = 1024 * 1024;
    struct QueuedPush {
        quint64 order = 0;
        qint64 userId = 0;
        QByteArray payload;
        qint64 at = 0; // the shop's time it came (those of the shop)
    };
    using PushQueue = QList<QueuedPush>;
    // Takes in the pushes the shop made: a copy for each device of the
    // account they are for, or for the account while it has none.
    void takeShopPushes();
    static void appendBounded(PushQueue& queue, const QueuedPush& push);
    // At most once an hour of the shop's clock (on a poll): the devices
    // nobody polled for Shop::kIdleDeviceSeconds, and those whose session
    // ended, are dropped with their queues, and so are the pushes that
    // waited that long for a device of their account.
    void dropIdlePushes();
    static constexpr qint64 kIdleSweepSeconds = 3600;
    std::optional<qint64> lastIdleSweep_;
    // Drops a queue's oldest pushes beyond the bound.
    static void keepNewest(PushQueue& queue);
    quint64 pushOrder_ = 0;
    // Those POSTed here: the first poll takes them.
    PushQueue openPushes_;
    // Those of each device, by its push token; a device that has left the
    // account one was for since does not get it.
    QHash<QString, PushQueue> devicePushes_;
    // Those for an account that had no device when they came: the first of
    // its devices that polls takes them.
    QHash<qint64, PushQueue> waitingPushes_;
    // The sandbox payment provider and its pages, on the shop's database
    // (made by setShop()).
    std::unique_ptr<PaymentSandbox> sandbox_;
};

} // namespace demo
