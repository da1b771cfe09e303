#pragma once

// The one like toggle of the goods screens: the goods waterfall cell, the
// daily and half-price goods rows, the outfit rows of the goods page and the
// goods page itself all like and unlike through it.
//
// A toggle shows at once: the record's like flips, its count goes up by one
// or down by one but never below 0. The request follows; when the service
// refuses it, the record gets back exactly the state and the count it held
// before the tap (an unlike at 0 that fails shows 0 again, not 1) and a tip
// shows the error's text. The reply acts on the record that was toggled and
// holds it weakly: a record freed meanwhile is left alone. One request per
// record at a time: a toggle of a record whose request is on its way is
// refused, so the state put back after a refusal is never a stale one.

#include "core/CommonUtils.h"

#include <functional>
#include <memory>

class QOVAGoodsData;
class QOVASuitData;

class GoodsLikeToggle {
public:
    struct Observer {
        // The record shows a new like state: right after the flip, and again
        // after a refusal has put the held state back. Controls redraw here,
        // but only while they still show this record.
        std::function<void()> changed;
        // The reply came (accepted or refused): controls take taps again.
        std::function<void(bool accepted)> finished;
    };

    // "goods.collect" / "goods.decollect" with the goods id. False (nothing
    // changed, nothing sent) without a record or while its request runs.
    static bool toggleGoods(const std::shared_ptr<QOVAGoodsData>& goods, Observer observer = {});
    // "suit.collectSuit" / "suit.decollectSuit" with the outfit and owner
    // ids; the outfit's full record is asked again when next opened.
    static bool toggleSuit(const std::shared_ptr<QOVASuitData>& suit, Observer observer = {});

    // Whether a like request of this record is on its way.
    static bool isRunning(const QOVAGoodsData& goods);
    static bool isRunning(const QOVASuitData& suit);
};

// The like heart of a tile that shows `record` in its member `held` and has
// a `collectButton` and a `collectionIcon`: `toggle` (one of the above)
// starts; while it runs the button takes no taps and the icon zooms. Its
// changes redraw the tile through `show`, and its reply frees the button,
// only while the tile still shows the record.
template <class Tile, class Owner, class Record, class Show>
void toggleLikeOnTile(Tile* tile, const std::shared_ptr<Record>& record, std::shared_ptr<Record> Owner::*held, Show show,
                      bool (*toggle)(const std::shared_ptr<Record>&, GoodsLikeToggle::Observer))
{
    std::weak_ptr<Tile> weak = std::static_pointer_cast<Tile>(tile->shared_from_this());
    std::weak_ptr<Record> weakRecord = record;
    auto showsIt = [weak, weakRecord, held]() -> std::shared_ptr<Tile> {
        auto self = weak.lock();
        auto shown = weakRecord.lock();
        return self && shown && (static_cast<Owner*>(self.get())->*held) == shown ? self : nullptr;
    };
    GoodsLikeToggle::Observer observer;
    observer.changed = [showsIt, show] {
        if (auto self = showsIt())
            show(*self);
    };
    observer.finished = [showsIt](bool) {
        if (auto self = showsIt())
            self->collectButton->setUserInteractionEnabled(true);
    };
    if (!toggle(record, std::move(observer)))
        return;
    if ((tile->*held) == record) {
        tile->collectButton->setUserInteractionEnabled(false);
        CommonUtils::imageViewZoom(tile->collectionIcon, tile->shared_from_this(), 5);
    }
}
