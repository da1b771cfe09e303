/*
 * Flips a goods record's liked state and count at once, then sends a collect or decollect request
 * chosen by the new state. The reply keeps the state and count from before the flip, so a refusal
 * writes those values back rather than flipping again.
 */
#include "goods/shopping/GoodsLikeToggle.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"

void toggleGoodsLike(const std::shared_ptr<QOVAGoodsData>& goods,
                     std::function<void(const std::shared_ptr<QOVAGoodsData>& goods)> redraw, std::function<void()> done)
{
    // A null record sends no request, and neither callback ever runs.
    if (!goods)
        return;
    const bool wasCollected = goods->isCollected;
    const int countBefore = goods->collectCount;
    goods->isCollected = !wasCollected;
    // Example: liked with 5 becomes unliked with 4, while liked with 0 stays at 0.
    goods->collectCount = wasCollected ? std::max(0, countBefore - 1) : countBefore + 1;
    std::weak_ptr<QOVAGoodsData> weak = goods;
    auto reply = [weak, wasCollected, countBefore, redraw = std::move(redraw), done = std::move(done)](const QVariantMap&,
                                                                                                      const DotNetError& error) {
        // Runs for every answer, success or refusal, and before any rollback.
        if (done)
            done();
        if (!error)
            return;
        if (auto record = weak.lock()) {
            record->isCollected = wasCollected;
            record->collectCount = countBefore;
            if (redraw)
                redraw(record);
        }
        CommonUtils::popTipWithMessage(error->message);
    };
    if (goods->isCollected)
        QOVADotNetAPIManager::collectGoodsWithGoodsId(goods->goodsId, std::move(reply));
    else
        QOVADotNetAPIManager::decollectGoodsWithGoodsId(goods->goodsId, std::move(reply));
}
