#include "outfits/detail/OutfitDetailInstall.h"

#include "outfits/detail/DressPlanningViewController.h"
#include "outfits/detail/SuitDetailViewController.h"

#include "ui/ScreenDirectory.h"

void installOutfitDetail()
{
    auto& detail = screens::directory().outfitDetail;
    detail.dressPlanning.fill([]() -> screens::Screen { return std::make_shared<DressPlanningViewController>(); });
    detail.suitDetail.fill([](qint64 userId, qint64 suitId) -> screens::Screen {
        auto screen = std::make_shared<SuitDetailViewController>();
        screen->setUserId(userId);
        screen->setSuitId(suitId);
        return screen;
    });
    detail.suitDetailInList.fill([](const std::shared_ptr<QOVASuitData>& suitData,
                                    const std::shared_ptr<QOVAStyleDataSource>& suitList,
                                    std::weak_ptr<QOVACollectSuitDelegate> delegate,
                                    std::weak_ptr<QOVAScrollPositionDelegate> slideDelegate,
                                    const screens::OutfitDetailScreens::SuitDetailOptions& options) -> screens::Screen {
        auto screen = std::make_shared<SuitDetailViewController>();
        screen->delegate = std::move(delegate);
        screen->slideDelegate = std::move(slideDelegate);
        screen->scrollingToGoods = options.scrollingToGoods;
        screen->scrollingToComment = options.scrollingToComment;
        screen->shouldCommentDirectly = options.shouldCommentDirectly;
        screen->setSuitDataArray(suitList);
        screen->setSuitData(suitData);
        return screen;
    });
}
