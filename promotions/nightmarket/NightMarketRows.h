#pragma once

// The night market's rows: two outfits or two goods a row. The items show
// their price against the original price with a discount tag; a goods item
// also shows its sale state (not started, running with a countdown, ended or
// sold out) from its own sale window or, without one, its group's, and
// switches it when the countdown reaches its time. Taps and likes (never
// unlikes) are counted by the service's click statistics under the market.

#include "content/activity_theme/ActivityTiles.h"
#include "ui/TimerLabel.h"

#include <QList>
#include <QString>

#include <memory>

class DaShesLine;
class TriangleView;
class TimeLimitDiscountData;

namespace nightmarket {
// "￥%g" of a price.
QString priceText(double price);
// The discount tag of a price against the original price: "8.5折", "8折";
// empty when there is no discount to show (the price is not below the
// original, or the original is 0 or less).
QString discountTag(double price, double originalPrice);
// The click statistics of the market (type 113).
void reportClick(int subType, qint64 nightmarketId);
} // namespace nightmarket

class NightmarketSuitView : public ActivitySuitView {
public:
    explicit NightmarketSuitView(const ui::Rect& frame);
    void layoutViewWithSuitData(const std::shared_ptr<QOVASuitData>& suit);
    void tapInSuit();
    void collectPressed();

    qint64 nightmarketId = 0;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> originPriceLabel;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::Label> discountLabel;
    std::shared_ptr<TriangleView> triangleView;
};

class NightMarketGoodsView : public ActivityGoodsView, public TimerLabelDelegate {
public:
    explicit NightMarketGoodsView(const ui::Rect& frame);
    void layoutViewWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods,
                                 const std::shared_ptr<TimeLimitDiscountData>& groupTimer);
    void tapInGoods();
    void collectPressed();
    // Lays out the sale state for the current time.
    void checkTimerStatus();

    bool implements(TimerLabelDelegate::Op op) const override { return op == TimerLabelDelegate::Op::TimeUp; }
    void timeUp(TimerLabel&) override { checkTimerStatus(); }

    qint64 nightmarketId = 0;
    std::shared_ptr<TimeLimitDiscountData> groupTimer;
    std::shared_ptr<ui::Label> goodsNameLabel;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::Label> originPriceLabel;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::Label> discountLabel;
    std::shared_ptr<TriangleView> triangleView;
    std::shared_ptr<TimerLabel> timerLabel;
    std::shared_ptr<ui::Label> bottomStatusLabel;
    std::shared_ptr<ui::View> statusLine;

private:
    void showLikeIcon();
};

class NightMarketSuitCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("NightMarketSuitCell");
    NightMarketSuitCell();
    static double heightForCell();
    void setNightmarketId(qint64 id) { nightmarketId = id; }
    void layoutCellWithSubSuitArray(const QList<std::shared_ptr<QOVASuitData>>& suits);

    qint64 nightmarketId = 0;
    std::shared_ptr<NightmarketSuitView> leftSuitView;
    std::shared_ptr<NightmarketSuitView> rightSuitView;
};

class NightMarketGoodsCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("NightMarketGoodsCell");
    NightMarketGoodsCell();
    static double heightForCell();
    void setNightmarketId(qint64 id) { nightmarketId = id; }
    void layoutCellWithSubGoodsArray(const QList<std::shared_ptr<QOVAGoodsData>>& goods,
                                     const std::shared_ptr<TimeLimitDiscountData>& groupTimer);

    qint64 nightmarketId = 0;
    std::shared_ptr<NightMarketGoodsView> leftGoodsView;
    std::shared_ptr<NightMarketGoodsView> rightGoodsView;
};
