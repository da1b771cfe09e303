/*
 * Gives the waterfall and grid lists the touch-forwarding wrapper and lets a detail pager move
 * either list to an item: the waterfall centres the item's stored rect itself, while the grid asks
 * its collection view to. The pass-through view keeps button touches and sends other touches to
 * its target.
 */
#include "ui/TouchAbleCollectionView.h"

#include "ui/TouchAbleBody.h"

#include "core/CommonUtils.h"
#include "platform/views/button.h"

#include <algorithm>

TouchAbleCollectionView::TouchAbleCollectionView(const ui::Rect& frame)
    : TouchAbleList(frame)
{
    numColsPortrait = CommonUtils::isDeviceIPad() ? 3 : 2;
    numColsLandscape = numColsPortrait;
}

void TouchAbleCollectionView::didSlideToPosition(int index)
{
    auto source = collectionViewDataSource.lock();
    const int count = source ? source->numberOfRowsInCollectionView(*this) : 0;
    if (index < 0 || index >= count)
        return;
    const ui::Rect r = rectForIndex(index);
    // E.g. rect at y 900, height 200, list 600 high: 900 - 200 = 700, then kept between 0 and the
    // last full page of content.
    double y = r.origin.y - (height() - r.size.height) / 2;
    y = std::max(0.0, y);
    y = std::min(y, contentSize().height - height());
    setContentOffset({0, y});
}

QOVACollectionView::QOVACollectionView(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
    : TouchAbleList(frame, std::move(layout))
{
    setDecelerationRate(kDecelerationRateFast);
}

void QOVACollectionView::didSlideToPosition(int index)
{
    if (index < 0 || index >= numberOfItemsInSection(0))
        return;
    scrollToItemAtIndexPath({0, index}, ui::CollectionViewScrollPosition::CenteredVertically, false);
}

template class TouchAbleList<WFCollectionView, false, true>;
template class TouchAbleList<ui::CollectionView, true, true>;

std::shared_ptr<ui::View> QOVAPassEventView::hitTest(ui::Point point, const ui::Event* event)
{
    auto hit = View::hitTest(point, event);
    // Within 6 points of the left edge, the hit view's parent takes the touch.
    if (point.x < 6)
        return hit ? hit->superview() : nullptr;
    if (std::dynamic_pointer_cast<ui::Button>(hit))
        return hit;
    if (hit)
        return targetView.lock();
    return nullptr;
}
