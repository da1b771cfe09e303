#pragma once

#include "platform/views/view.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
}
class QOVASuitData;

// Told when the user taps the bar's buy button.
class BuySuitDelegate {
public:
    enum class Op { BuyPackage };
    virtual ~BuySuitDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void buyPackageWithSuitData(const std::shared_ptr<QOVASuitData>& /*suit*/) {}
};

// The bar for buying a whole outfit: the package price, the goods' summed
// price struck through, a round discount badge and an amber button with the
// package title. Hosts make it 65 points high and refill it with
// layoutViewWithSuitData() whenever it shows another outfit; every refill
// sets the visibility of the strike-through and the badge anew.
class BuySuitView : public ui::View {
public:
    explicit BuySuitView(const ui::Rect& frame);
    // Builds the bar and fills it with the outfit.
    static std::shared_ptr<BuySuitView> withSuitData(const ui::Rect& frame, const std::shared_ptr<QOVASuitData>& suit);

    // Without a record, or without a package offer, the bar keeps what it showed.
    void layoutViewWithSuitData(const std::shared_ptr<QOVASuitData>& suit);
    // The button's action.
    void buySuit();

    std::weak_ptr<BuySuitDelegate> delegate;
    // The host keeps the outfit alive while the bar shows it.
    std::weak_ptr<QOVASuitData> suitData;

    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> originPriceLabel;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::ImageView> discountBgView;
    std::shared_ptr<ui::Label> disCountPreLabel;
    std::shared_ptr<ui::View> disCountNumView;
    std::shared_ptr<ui::Label> disCountLabel;
    std::shared_ptr<ui::Label> disCountSuffixLabel;
    std::shared_ptr<ui::Button> button;

private:
    void layoutBadge(const QString& description);
};
