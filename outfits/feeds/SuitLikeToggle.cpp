/*
 * Makes the optimistic like toggle and tracks which outfit records have a like request in flight.
 * toggle flips the record's state and count, adds the record to the running set, calls changed and
 * sends the request. The reply removes the record from the set, restores the held state on error,
 * and then calls replied. isRunning reads the same set.
 */
#include "outfits/feeds/SuitLikeToggle.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVASuitData.h"

#include <algorithm>
#include <set>

namespace suitlike {

namespace {

// Outfit records whose like request is on its way (main thread only).
std::set<const QOVASuitData*>& running()
{
    // Keyed by address. The reply lambda holds the shared_ptr, so a listed record stays alive
    // until its entry is erased.
    static std::set<const QOVASuitData*> records;
    return records;
}

} // namespace

bool isRunning(const QOVASuitData& suit)
{
    return running().count(&suit) > 0;
}

std::optional<bool> toggle(const std::shared_ptr<QOVASuitData>& suit, const std::function<void(bool liked)>& changed,
                           std::function<void(const std::optional<net::Error>& error)> replied)
{
    if (!suit || suit->isLinkTile() || isRunning(*suit))
        return std::nullopt;
    const bool liked = !suit->isCollected;
    const bool heldState = suit->isCollected;
    const int heldCount = suit->collectCount;
    suit->isCollected = liked;
    suit->isCompleteData = false;
    // A count of 5 becomes 4 on unlike and goes back to 5 if refused; an unlike at 0 stays at 0.
    suit->collectCount = liked ? heldCount + 1 : std::max(0, heldCount - 1);

    // Added before changed runs, so a second toggle made from changed, or before the reply, is
    // refused.
    running().insert(suit.get());
    if (changed)
        changed(liked);
    auto reply = [suit, heldState, heldCount, replied = std::move(replied)](const QVariantMap&,
                                                                              const std::optional<net::Error>& error) {
        // Erased before the restore and before replied, so replied may toggle again.
        running().erase(suit.get());
        if (error) {
            suit->isCollected = heldState;
            suit->collectCount = heldCount;
        }
        if (replied)
            replied(error);
    };
    if (liked)
        QOVADotNetAPIManager::collectSuitWithSuitId(suit->suitId, suit->userId, reply);
    else
        QOVADotNetAPIManager::deCollectSuitWithSuitId(suit->suitId, suit->userId, reply);
    // Returns the new state at once, before the service answers.
    return liked;
}

} // namespace suitlike
