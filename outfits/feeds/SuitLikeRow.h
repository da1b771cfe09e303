#pragma once

#include "outfits/feeds/SuitLikeToggle.h"

#include "core/CommonUtils.h"

#include <memory>
#include <optional>

namespace suitlike {

// The like button of a row that shows one outfit with its like count, the
// same in every such row: a tap toggles the record the row shows; until the
// reply the button takes no taps and the row shows the new state with its
// heart zoomed; the reply (a refusal with its tip) gives the button back and
// shows the record's state. A row showing another record by then is left
// alone. `shown`, `button` and `showLike` name the row's record, its button
// and its function that shows a like state and count; the row has
// likeSuitImageView.
template <class Row, class Shown, class Button, class ShowLike>
void toggleInRow(const std::shared_ptr<Row>& row, Shown shown, Button button, ShowLike showLike)
{
    auto suit = (*row).*shown;
    std::weak_ptr<Row> weak = row;
    auto showing = [weak, suit, shown]() -> std::shared_ptr<Row> {
        auto self = weak.lock();
        return (self && (*self).*shown == suit) ? self : nullptr;
    };
    auto changed = [showing, suit, button, showLike](bool liked) {
        if (auto self = showing()) {
            ((*self).*button)->setUserInteractionEnabled(false);
            ((*self).*showLike)(liked, suit->collectCount);
            CommonUtils::imageViewZoom(self->likeSuitImageView, self->contentView(), 5);
        }
    };
    toggle(suit, changed, [showing, suit, button, showLike](const std::optional<net::Error>& error) {
        if (error)
            CommonUtils::popTipWithMessage(error->message);
        if (auto self = showing()) {
            ((*self).*button)->setUserInteractionEnabled(true);
            ((*self).*showLike)(suit->isCollected, suit->collectCount);
        }
    });
}

} // namespace suitlike
