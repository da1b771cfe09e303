/*
 * Fills a goods picture's badge from the start-up icon list, leaving the badge untouched when the
 * id, the list or the picture is missing.
 */
#include "goods/lists/GoodsBadge.h"

#include "core/QOVAGlobalInstance.h"
#include "core/StartupContentData.h"
#include "platform/views/image_view.h"

void showGoodsBadge(ui::ImageView& badge, qint64 iconId)
{
    if (iconId <= 0)
        return;
    auto icons = QOVAGlobalInstance::sharedInstance()->iconListDataInfo;
    if (!icons)
        return;
    const ui::Image picture = icons->getImageWithIconId(iconId);
    if (picture.isNull() || picture.size().width <= 0)
        return;
    // A 40×30 picture gives a height of 15.
    const double height = 20 * picture.size().height / picture.size().width;
    badge.setImage(picture);
    badge.setHeight(std::max(2.0, height));
    badge.setHidden(false);
}
