#pragma once

// The first steps of an account screen's reply to a request it showed its
// spinner for.

#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "platform/net/http.h"
#include "ui/QOVAWaitingView.h"

#include <memory>
#include <optional>

namespace account {

// The screen, if it still lives, stops the spinner, and a failure shows the
// service's text. Gives the screen to go on with, or null when it is gone or
// the request failed.
template <class Screen>
std::shared_ptr<Screen> waitedReply(const std::weak_ptr<Screen>& weak, const std::optional<net::Error>& error)
{
    auto screen = weak.lock();
    if (!screen)
        return nullptr;
    screen->waitingView()->stopAnimating();
    if (error) {
        CommonUtils::popTipWithMessage(QOVADotNetClient::displayText(*error));
        return nullptr;
    }
    return screen;
}

} // namespace account
