#pragma once

#include "platform/net/http.h"

#include <memory>

namespace net {

// The transport of the app: HTTP over Qt's network access manager (lanes,
// each carrying at most one request to a host at a time, on the main thread;
// requests sent from another thread are handed to it through the main loop),
// so that the failure of one connection ends no other request.
//
// Time: a request fails ("请求超时。", QNetworkReply::TimeoutError) after
// kNoProgressLimitSeconds without progress (a byte of the request sent, of
// the answer come; a redirect answered), counted from the caller's send,
// waiting for a lane included, on the main loop's clock. A request still
// waiting for a lane once less than kLeastTimeToAnswerSeconds of that is
// left fails then with the same error, never sent: a request put on the wire
// always has that long for its answer to begin, and one reported timed out
// without an answer that began had at least that long.
//
// Connections: up to six requests to one host move at once; the rest wait
// in the transport, in the order sent. A request that has gone
// kStalledAfterSeconds without progress no longer counts among the six. While
// one of a host's requests is stalled so, the requests given a lane count
// among the six only once they make progress (more than six may then start
// at once, up to the bound below). So requests a silent endpoint
// holds, however many there are, delay the others to its host by at most
// kStalledAfterSeconds, as long as fewer than kMostConnectionsPerHost
// requests to the host are on connections; beyond that, a request waits for
// one of them to end (an answer, or its time-out). No host ever has more
// than kMostConnectionsPerHost requests on connections.
//
// Sending again: redirects are followed (at most 50) unless they would lower
// the security of the connection. A request that may have reached the
// service is never sent again: a connection that drops before the answer is
// a failure. Only a request known never to have left (a body Qt never read)
// is sent once more, on another connection, unseen by the caller; and one
// that changes nothing at the service (HttpRequest::safeToRepeat) is sent
// again at once when its connection drops before any of the answer came, as
// when the server closes a kept-alive connection as the request goes out.
// Failure texts never carry the request's address (it may hold a session or
// a password).
std::shared_ptr<Transport> networkTransport();
// Forgets every cookie the network transport was given (main thread).
void deleteNetworkCookies();

// Seconds without progress (a byte of the request sent, of the answer come)
// after which a request fails.
inline constexpr double kNoProgressLimitSeconds = 60;
// Seconds without progress after which a request on a connection no longer
// holds back another request to its host.
inline constexpr double kStalledAfterSeconds = 3;
// Seconds of the limit a request must have left to be put on a connection.
inline constexpr double kLeastTimeToAnswerSeconds = 5;
// Requests to one host on connections at once, stalled ones included.
inline constexpr int kMostConnectionsPerHost = 32;

} // namespace net
