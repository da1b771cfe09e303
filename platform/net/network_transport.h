#pragma once

#include "platform/net/http.h"

#include <memory>

namespace net {

// The transport of the app: HTTP over Qt's network access manager (one for
// the process, on the main thread; requests sent from another thread are
// handed to it through the main loop). Several requests run at once. A
// request fails after 60 seconds without progress; redirects are followed
// (at most 50) unless they would lower the security of the connection. A
// request is never sent again on its own: a connection that drops before the
// answer is a failure. Failure texts never carry the request's address (it
// may hold a session or a password).
std::shared_ptr<Transport> networkTransport();
// Forgets every cookie the network transport was given (main thread).
void deleteNetworkCookies();

} // namespace net
