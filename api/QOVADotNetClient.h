#pragma once

#include "platform/net/http_client.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// Errors of the service: domain "DotNetErrorDomain", the reply's non-zero
// "result" as the code, the reply's "msg"."message" as the text.
inline const QString kDotNetErrorDomain = QStringLiteral("DotNetErrorDomain");
// The text of a service error whose "msg" is not an object.
inline const QString kDotNetErrorText = QStringLiteral("网络错误");
// The text every transport failure of the service roads is reworded to.
inline const QString kWeakNetworkText = QStringLiteral("您的网络不太给力哦");

// The completion of a service request: the reply's "data" (an empty
// dictionary when it has none) and the error, absent on success. The data is
// delivered together with a service error.
using DotNetBlock = std::function<void(const QVariantMap& data, const std::optional<net::Error>& error)>;

// The HTTP client of the service: JSON replies also as "text/html" (which the
// service sends), the request header "Accept: text/html", every request to
// "api.php" under the base URL. Replies are checked by their envelope:
// "result" (0 or missing: success), "msg" (on failure an object whose
// "message" is the text to show) and "data".
class QOVADotNetClient : public net::HttpClient {
public:
    // The one client of the service, made on first use with the configured
    // base URL (net::serviceBaseUrl()); it lives for the process.
    static QOVADotNetClient* sharedClient();

    explicit QOVADotNetClient(const QUrl& baseURL, std::shared_ptr<net::Transport> transport = nullptr);

    // GET of "api.php" with the finished parameters in the query string.
    void getWithParam(const QVariantMap& param, DotNetBlock block) const;
    // POST of "api.php" with the parameters as a form body.
    void postWithParam(const QVariantMap& param, DotNetBlock block) const;
    // The request of "api.php" for the finished parameters (see
    // requestWithMethod), marked safe to repeat when their "method" only
    // reads (methodOnlyReads).
    net::HttpRequest serviceRequest(const QByteArray& verb, const QVariantMap& param) const;
    // Whether the service method changes nothing at the service, so that its
    // request may be sent again when a kept-alive connection closes under it
    // (the list is in QOVAReadOnlyMethods.cpp).
    static bool methodOnlyReads(const QString& method);

    // The platform operations, with every failure reworded ("您的网络不太给力哦",
    // its domain and code kept).
    void getPath(const QString& path, const QVariantMap& parameters, Success success, Failure failure) const override;
    void postPath(const QString& path, const QVariantMap& parameters, Success success, Failure failure) const override;

    // Sends a request built by this client (a multipart form, say) and hands
    // the checked reply to the block like getWithParam; a transport failure
    // reworded or as it came.
    enum class TransportFailure { Reworded, AsItCame };
    void startChecked(const net::HttpRequest& request, TransportFailure failures, DotNetBlock block) const;

    // The reply check: true for success. Otherwise `error` gets the service
    // error: code "result", text "msg"."message" when "msg" is an object (null
    // when it has no usable text), else "网络错误". A missing "result" is
    // success; one that is null, an object or an array is an error of code -1.
    bool parseResultJSON(const QVariant& reply, std::optional<net::Error>* error) const;
    static bool checkReply(const QVariant& reply, std::optional<net::Error>* error);
    // "data" of a reply when it is an object; otherwise an empty dictionary.
    static QVariantMap replyData(const QVariant& reply);
    static net::Error reworded(const net::Error& failure);
    // The text to show for an error: its own, or "网络错误" for one without
    // (a service error whose "msg" has no "message").
    static QString displayText(const net::Error& error);

    bool loginSuccess() const { return loginSuccess_; }
    void setLoginSuccess(bool value) { loginSuccess_ = value; }
    QString deviceToken() const;
    void setDeviceToken(const QString& token);

    static constexpr const char* kServicePath = "api.php";

private:
    std::atomic<bool> loginSuccess_{false};
    mutable std::mutex tokenMutex_;
    QString deviceToken_;
};
