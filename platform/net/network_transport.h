#pragma once

#include "platform/net/http.h"

#include <memory>

namespace net {

// The transport of the app: HTTP over Qt's network access manager (six of
// them, lanes, on the main thread; requests sent from another thread are
// handed to it through the main loop). Up to six requests to one host run at
// once, each lane carrying at most one of them, so that the failure of one
// connection ends no other request; the rest wait in the transport, in the
// order sent. A request fails after 60 seconds without progress; redirects
// are followed (at most 50) unless they would lower the security of the
// connection. A request that may have reached the service is never sent
// again: a connection that drops before the answer is a failure. Only a
// request known never to have left (a body Qt never read) is sent once more,
// on another connection, unseen by the caller. Failure texts never carry the
// request's address (it may hold a session or a password).
std::shared_ptr<Transport> networkTransport();
// Forgets every cookie the network transport was given (main thread).
void deleteNetworkCookies();

} // namespace net
