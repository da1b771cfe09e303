#pragma once

#include "platform/base/run_loop.h"
#include "platform/net/network_transport.h"

#include <memory>

namespace testsupport {

// Sends the request through the app's network transport and runs the main
// loop until its answer has come (the tests' manual clock does not move).
inline net::HttpResponse fetchOverNetwork(const net::HttpRequest& request)
{
    auto answer = std::make_shared<net::HttpResponse>();
    base::RunLoop::main().beginWork();
    net::networkTransport()->send(request, [answer](net::HttpResponse response) {
        *answer = std::move(response);
        base::RunLoop::main().endWork();
    });
    base::RunLoop::main().runUntilIdle();
    return *answer;
}

} // namespace testsupport
