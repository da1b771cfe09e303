/*
 * Fills the outfit-detail slots of the screen directory with factories, each of which builds a new
 * controller on every call and copies its arguments into it. Three slots open outfit details: one
 * by user and suit id, one inside a browsable list with scroll options, and one for dress
 * planning. The other three cover publishing a photo: cropping, filling in a new photo's details,
 * and editing an outfit already posted. Nothing here opens a screen; it only stores how each one
 * is made.
 */
#include "outfits/detail/OutfitDetailInstall.h"

#include "outfits/detail/DiaryInfoViewController.h"
#include "outfits/detail/DressPlanningViewController.h"
#include "outfits/detail/SelectImageController.h"
#include "outfits/detail/SuitDetailViewController.h"

#include "core/QOVASuitData.h"
#include "ui/ScreenDirectory.h"

void installOutfitDetail()
{
    auto& detail = screens::directory().outfitDetail;
    detail.dressPlanning.fill([]() -> screens::Screen { return std::make_shared<DressPlanningViewController>(); });
    // Only the two ids are handed over; the screen gets no suit data or list.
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
        // Both delegates stay weak, so the new screen does not keep the list's owner or scroller
        // alive.
        screen->delegate = std::move(delegate);
        screen->slideDelegate = std::move(slideDelegate);
        // The options are copied field by field, so a new field in SuitDetailOptions needs its own
        // line here.
        screen->scrollingToGoods = options.scrollingToGoods;
        screen->scrollingToComment = options.scrollingToComment;
        screen->shouldCommentDirectly = options.shouldCommentDirectly;
        // The list is given before the suit that is shown in it.
        screen->setSuitDataArray(suitList);
        screen->setSuitData(suitData);
        return screen;
    });

    // Publishing an own outfit photo: the crop step, the form of a new
    // photo and the form editing an own outfit.
    detail.selectImage.fill([](const ui::Image& selectImage,
                               std::function<void(const ui::Image& cropped)> passImageValue) -> screens::Screen {
        auto screen = std::make_shared<SelectImageController>();
        screen->setSelectImage(selectImage);
        // The callback is moved into the screen, which later calls it with the cropped image.
        screen->setDelegate(std::move(passImageValue));
        return screen;
    });
    // A new photo's form takes the image and the activity it is posted to; the other fields are
    // left at their defaults.
    detail.diaryInfo.fill([](const ui::Image& passedImage, qint64 activityId, int suitFrom,
                             bool shouldJumpToActivityDetail, const QString& activityName) -> screens::Screen {
        auto screen = std::make_shared<DiaryInfoViewController>();
        screen->passedImage = passedImage;
        screen->activityId = activityId;
        screen->suitFrom = suitFrom;
        screen->shouldJumpToActivityDetail = shouldJumpToActivityDetail;
        screen->activityName = activityName;
        return screen;
    });
    detail.editSuit.fill([](const std::shared_ptr<QOVASuitData>& suitData, const ui::Image& passedImage) -> screens::Screen {
        // With no suit data, this slot yields an empty screen instead of a form, so callers must
        // check the result.
        if (!suitData)
            return nullptr;
        auto screen = std::make_shared<DiaryInfoViewController>();
        screen->setSuitData(suitData);
        screen->passedImage = passedImage;
        return screen;
    });
}
