#pragma once

#include "platform/net/http.h"

#include <memory>

namespace net {

// The transport of the app: HTTP over Qt's network access manager (lanes,
// each carrying at most one request to a host at a time, on the main thread;
// requests sent from another thread are handed to it through the main loop),
// so that the failure of one connection ends no other request. Up to six
// requests to one host run at once; a request that has had no progress for
// kStalledAfterSeconds no longer counts among the six, and lets one more go
// (twelve at most). The rest wait in the transport, in the order sent. A
// request fails ("请求超时。", QNetworkReply::TimeoutError) after
// kNoProgressLimitSeconds without progress, counted from the caller's send,
// waiting for a lane included, on the main loop's clock. Redirects are
// followed (at most 50) unless they would lower the security of the
// connection. A request that may have reached the service is never sent
// again: a connection that drops before the answer is a failure. Only a
// request known never to have left (a body Qt never read) is sent once more,
// on another connection, unseen by the caller. Failure texts never carry the
// request's address (it may hold a session or a password).
std::shared_ptr<Transport> networkTransport();
// Forgets every cookie the network transport was given (main thread).
void deleteNetworkCookies();

// Seconds without progress (a byte of the request sent, of the answer come)
// after which a request fails.
inline constexpr double kNoProgressLimitSeconds = 60;
// Seconds without progress after which a request on a connection no longer
// holds back another request to its host.
inline constexpr double kStalledAfterSeconds = 3;

} // namespace net
