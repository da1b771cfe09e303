/*
 * Implements the optimistic like toggle for goods and outfits with one template. It flips the
 * record's flag and count, tells the observer, marks the record as running, and passes a reply
 * callback to a per-type sender that picks the collect or uncollect call. The reply clears the
 * running mark, puts the held values back on an error, shows the error tip and reports completion.
 * Each record address is in the running set from the send until its reply.
 */
#include "goods/lists/GoodsLikeToggle.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"

#include <algorithm>
#include <set>

namespace {

// Records whose like request is on its way (main thread only).
std::set<const void*>& running()
{
    // Keyed by the record's raw address, so isRunning can look a record up from a plain reference.
    static std::set<const void*> records;
    return records;
}

template <class Record, class Send>
bool toggle(const std::shared_ptr<Record>& record, GoodsLikeToggle::Observer observer, Send send)
{
    if (!record || running().count(record.get()))
        return false;
    const bool heldLiked = record->isCollected;
    const int heldCount = record->collectCount;
    record->isCollected = !heldLiked;
    // Example: an unliked record at 4 goes to 5. A liked record at 0 stays at 0, and a refusal
    // then restores 0 from heldCount, not 1.
    record->collectCount = heldLiked ? std::max(0, heldCount - 1) : heldCount + 1;
    if (observer.changed)
        observer.changed();

    const void* key = record.get();
    running().insert(key);
    std::weak_ptr<Record> weak = record;
    send(record, !heldLiked, [weak, key, heldLiked, heldCount, observer](const QVariantMap&,
                                                                          const std::optional<net::Error>& error) {
        // Erased first, whether or not the record still lives, so that record's next toggle is
        // accepted after any reply.
        running().erase(key);
        auto toggled = weak.lock();
        if (error && toggled) {
            toggled->isCollected = heldLiked;
            toggled->collectCount = heldCount;
            if (observer.changed)
                observer.changed();
        }
        if (error)
            CommonUtils::popTipWithMessage(error->message);
        if (observer.finished)
            observer.finished(!error);
    });
    return true;
}

} // namespace

bool GoodsLikeToggle::toggleGoods(const std::shared_ptr<QOVAGoodsData>& goods, Observer observer)
{
    return toggle(goods, std::move(observer), [](const std::shared_ptr<QOVAGoodsData>& g, bool like, DotNetBlock reply) {
        if (like)
            QOVADotNetAPIManager::collectGoodsWithGoodsId(g->goodsId, std::move(reply));
        else
            QOVADotNetAPIManager::decollectGoodsWithGoodsId(g->goodsId, std::move(reply));
    });
}

bool GoodsLikeToggle::toggleSuit(const std::shared_ptr<QOVASuitData>& suit, Observer observer)
{
    return toggle(suit, std::move(observer), [](const std::shared_ptr<QOVASuitData>& s, bool like, DotNetBlock reply) {
        // Cleared before either request goes out, so the outfit counts as incomplete from the
        // moment of the tap.
        s->isCompleteData = false;
        if (like)
            QOVADotNetAPIManager::collectSuitWithSuitId(s->suitId, s->userId, std::move(reply));
        else
            QOVADotNetAPIManager::deCollectSuitWithSuitId(s->suitId, s->userId, std::move(reply));
    });
}

bool GoodsLikeToggle::isRunning(const QOVAGoodsData& goods)
{
    return running().count(&goods) > 0;
}

bool GoodsLikeToggle::isRunning(const QOVASuitData& suit)
{
    return running().count(&suit) > 0;
}
