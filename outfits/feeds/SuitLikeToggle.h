#pragma once

#include "platform/net/http.h"

#include <functional>
#include <memory>
#include <optional>

class QOVASuitData;

// The like toggle of an outfit record, one for every outfit cell and row:
// it flips the record's like and its count at once (an unlike never goes
// below 0), marks the record for a full reload in the detail pager and sends
// the like or unlike. A refusal puts back the state and the count the record
// held before the tap. One request per record at a time.
namespace suitlike {

// Whether a like request of this outfit record is on its way.
bool isRunning(const QOVASuitData& suit);

// Flips and sends; answers the new state, or nothing (and does nothing) for
// a null record, a link item, or while the record's request runs. `changed`
// runs with the new state once the record shows it, before the request
// goes; `replied` when the service has answered, after a refused change was
// undone.
std::optional<bool> toggle(const std::shared_ptr<QOVASuitData>& suit, const std::function<void(bool liked)>& changed,
                           std::function<void(const std::optional<net::Error>& error)> replied);

} // namespace suitlike
