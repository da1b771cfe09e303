#pragma once

#include "outfits/feeds/ImpressCollectionCell.h"
#include "outfits/feeds/SuitLikeToggle.h"

#include "core/CommonUtils.h"

#include "platform/views/button.h"

#include <memory>

// What a tap in an outfit waterfall cell does, the same in every such cell:
// the picture opens the outfit, the goods count its goods (the outfit when
// it has none), and the like button or a double tap toggles the like.
//
// A cell names this class a friend. It uses the cell's suitData,
// collectionIcon, delegate() and showCollectState().
class OutfitCellActions {
public:
    template <class Cell>
    static void selectSuit(Cell& cell)
    {
        if (!cell.suitData)
            return;
        if (auto d = cell.delegate(); d && d->implements(QOVASelectSuitDelegate::Op::SelectSuit))
            d->selectSuitWithSuitData(cell.suitData);
    }

    template <class Cell>
    static void openGoods(Cell& cell)
    {
        if (!cell.suitData)
            return;
        if (cell.suitData->goodsCount == 0) {
            cell.tapInSuitImage();
            return;
        }
        if (auto d = cell.delegate(); d && d->implements(QOVASelectSuitDelegate::Op::ClickProduct))
            d->clickProductButton(cell.suitData);
    }

    // Flips the like of the shown outfit and sends it; `sender` stays
    // disabled until the reply. A refusal puts the state back and says why.
    template <class Cell>
    static void toggleLike(Cell& cell, ui::Button& sender)
    {
        auto suit = cell.suitData;
        auto self = std::static_pointer_cast<Cell>(cell.shared_from_this());
        auto button = std::static_pointer_cast<ui::Button>(sender.shared_from_this());
        // A second toggle of the same outfit waits for the first reply (the
        // double tap reaches here even while the button is disabled).
        suitlike::toggle(
            suit,
            [&](bool liked) {
                sender.setEnabled(false);
                cell.showCollectState();
                CommonUtils::imageViewZoom(cell.collectionIcon, self, 5);
                if (auto d = cell.delegate(); d && d->implements(QOVASelectSuitDelegate::Op::UpdateCollect))
                    d->updateCollectSuitWithSuitId(suit->suitId, suit->userId, liked);
            },
            [self, button, suit](const std::optional<net::Error>& error) {
                // The cell may show another outfit by now: only its own outfit is redrawn.
                const bool showing = self->suitData == suit;
                if (showing)
                    button->setEnabled(true);
                if (!error)
                    return;
                if (showing)
                    self->showCollectState();
                CommonUtils::popTipWithMessage(error->message);
                if (auto d = self->delegate(); d && d->implements(QOVASelectSuitDelegate::Op::UpdateCollect))
                    d->updateCollectSuitWithSuitId(suit->suitId, suit->userId, suit->isCollected);
            });
    }
};
