/*
 * Runs a paged outfit waterfall. The first refresh starts on the first appearance and runs only
 * while the data source has never been requested; loading more waits until then. A subclass's
 * replies come back through loadSuitDataSuccess or failLoading, and both end the paging ask. Cells
 * get this controller as their delegate. Taps on an outfit, its products or its comments all go
 * through openSuitDetail with different options. Like changes and deletions reported by the pager
 * update or reload the same data source.
 */
#include "outfits/feeds/QOVASuitListViewController.h"

#include "core/CommonUtils.h"
#include "core/QOVAStyleDataSource.h"
#include "ui/QOVARefreshHeaderView.h"

#include "platform/base/dispatch.h"
#include "platform/views/activity_indicator.h"

QOVASuitListViewController::QOVASuitListViewController() = default;
QOVASuitListViewController::~QOVASuitListViewController() = default;

void QOVASuitListViewController::viewWillAppear(bool animated)
{
    QOVACollectionViewController::viewWillAppear(animated);
    // Checked on every appearance; a list that has been requested once is not reloaded on return.
    startLoadData();
}

void QOVASuitListViewController::startLoadData()
{
    if (!dataSource()->isRequested)
        refreshView();
}

bool QOVASuitListViewController::loadSuitDataSuccess(const PagedList::Ask& ask,
                                                     const QList<std::shared_ptr<QOVASuitData>>& suits)
{
    // A stale ask changes nothing and returns false.
    if (!paging().isCurrent(ask))
        return false;
    if (ask.page == 1)
        ask.holder->mutableListArray().clear();
    // An empty page, and only that, ends the list.
    return paging().loaded(ask, suits);
}

void QOVASuitListViewController::loadMoreData()
{
    if (!dataSource()->isRequested)
        return;
    QOVACollectionViewController::loadMoreData();
}

std::shared_ptr<QOVASuitData> QOVASuitListViewController::suitAt(int index)
{
    // An index out of range, or an item that is not an outfit, gives null; cells and heights then
    // receive a null outfit.
    const auto& items = dataSource()->listArray();
    if (index < 0 || index >= items.size())
        return nullptr;
    return std::dynamic_pointer_cast<QOVASuitData>(items.at(index));
}

std::shared_ptr<ui::View> QOVASuitListViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
    auto cell = view.dequeueReusableViewForClass<ImpressCollectionCell>();
    if (!cell) {
        cell = ImpressCollectionCell::initWithColumnWidth(int(view.colWidth()));
        // The delegate is set only when a cell is created; a reused cell keeps it.
        cell->setDelegate(std::static_pointer_cast<QOVASuitListViewController>(shared_from_this()));
    }
    auto suit = suitAt(index);
    cell->fillCellWithObject(view, suit, index);
    // showsOwnerRow is passed here and to the height measure so that drawn and measured heights
    // agree.
    cell->layoutCellWithSuitData(suit, showsOwnerRow());
    return cell;
}

double QOVASuitListViewController::heightForRowAtIndex(WFCollectionView& view, int index)
{
    return ImpressCollectionCell::heightForCellWithSuitData(suitAt(index), showsOwnerRow(), view.colWidth());
}

bool QOVASuitListViewController::implements(QOVASelectSuitDelegate::Op) const
{
    // Claims every select operation.
    return true;
}

void QOVASuitListViewController::openSuitDetail(const std::shared_ptr<QOVASuitData>& suit,
                                                const screens::OutfitDetailScreens::SuitDetailOptions& options)
{
    if (!suit)
        return;
    // A link tile opens its app link and pushes no pager.
    if (suit->isLinkTile()) {
        screens::directory().appShell.openAppLink(suit->link, false, false);
        return;
    }
    auto self = std::static_pointer_cast<QOVASuitListViewController>(shared_from_this());
    auto detail = screens::directory().outfitDetail.suitDetailInList(
        suit, dataSource(), std::weak_ptr<QOVACollectSuitDelegate>(self), slideDelegate(), options);
    // If no pager is created, nothing is pushed.
    if (!detail)
        return;
    detail->hidesBottomBarWhenPushed = true;
    pushViewController(detail, true);
}

void QOVASuitListViewController::selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    openSuitDetail(suit, {});
}

void QOVASuitListViewController::clickProductButton(const std::shared_ptr<QOVASuitData>& suit)
{
    screens::OutfitDetailScreens::SuitDetailOptions options;
    options.scrollingToGoods = true;
    openSuitDetail(suit, options);
}

void QOVASuitListViewController::clickGoCommentButton(const std::shared_ptr<QOVASuitData>& suit)
{
    screens::OutfitDetailScreens::SuitDetailOptions options;
    options.scrollingToComment = true;
    openSuitDetail(suit, options);
}

void QOVASuitListViewController::updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus)
{
    CommonUtils::updateCollectStatus(newCollectStatus, suitId, userId, dataSource()->listArray());
}

void QOVASuitListViewController::didDeleteSuit()
{
    // A deletion reloads the list from page 1.
    refreshView();
}

void QOVASuitListViewController::failLoading(const PagedList::Ask& ask, const QString& message, double delay)
{
    // Zero or a negative delay shows the tip and fails the ask at once.
    if (delay <= 0) {
        CommonUtils::popTipWithMessage(message);
        paging().failed(ask);
        return;
    }
    std::weak_ptr<QOVASuitListViewController> weak =
        std::static_pointer_cast<QOVASuitListViewController>(shared_from_this());
    // After the delay the tip shows even if the controller has gone; the ask fails only if it
    // still exists.
    base::after(delay, [weak, ask, message] {
        CommonUtils::popTipWithMessage(message);
        if (auto self = weak.lock())
            self->paging().failed(ask);
    });
}

void QOVASuitListViewController::showRefreshCountTip(double top)
{
    const int count = dataSource()->refreshCount;
    // No tip when the refresh brought nothing new.
    if (count <= 0)
        return;
    // At 20 or more a "+" follows the count: 7 shows 7, and 20 shows 20+.
    CommonUtils::popTipWithMessage(
        QStringLiteral("为您更新%1%2张").arg(count).arg(count >= 20 ? QStringLiteral("+") : QString()), top);
}
