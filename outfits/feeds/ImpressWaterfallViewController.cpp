/*
 * Adds to the shared outfit list screen's load cycle. It refreshes on appearance when the list is
 * empty or the holder asks for it, and a like change marks the list so it is redrawn at the next
 * appearance. Paging is held back while the list sits at or above its top. A stored refresh stamps
 * the holder's time, the loading prompts are set, and after a taken refresh a tip counts the new
 * outfits. The usual path is storePage, then paging().loaded, then endLoad.
 */
#include "outfits/feeds/ImpressWaterfallViewController.h"

#include "core/QOVAStyleDataSource.h"
#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "ui/PagedListFooter.h"
#include "ui/PagingAnimation.h"
#include "ui/QOVARefreshHeaderView.h"

#include "platform/views/label.h"

void ImpressWaterfallViewController::viewWillAppear(bool animated)
{
    QOVASuitListViewController::viewWillAppear(animated);
    // The flag is set by updateCollectSuitWithSuitId and cleared after the reload, so any number
    // of like changes cost one reload at the next appearance.
    if (dataChanged_) {
        redrawAfterChange();
        dataChanged_ = false;
    }
}

void ImpressWaterfallViewController::viewDidAppear(bool animated)
{
    QOVASuitListViewController::viewDidAppear(animated);
    auto ds = dataSource();
    // An empty list always loads here. Otherwise the holder's needRefresh decides, since
    // startLoadData does nothing for this screen.
    if (ds->listArray().isEmpty() || ds->needRefresh())
        refreshView();
}

void ImpressWaterfallViewController::redrawAfterChange()
{
    if (auto list = collectionView.lock())
        list->reloadData();
}

void ImpressWaterfallViewController::loadMoreData()
{
    // Only a list scrolled below its top pages on: a short first page does
    // not reach its end by itself.
    if (scrolledAboveTop_)
        return;
    QOVASuitListViewController::loadMoreData();
}

void ImpressWaterfallViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // The flag holds only while the base handles the scroll, because that is where loadMoreData
    // can be reached from. It is reset afterwards so calls from elsewhere are not blocked. For
    // example, an offset y of 0 or -40 (pulled down) skips paging, while y = 120 pages on.
    scrolledAboveTop_ = scrollView.contentOffset().y <= 0;
    QOVASuitListViewController::scrollViewDidScroll(scrollView);
    scrolledAboveTop_ = false;
}

void ImpressWaterfallViewController::updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus)
{
    QOVASuitListViewController::updateCollectSuitWithSuitId(suitId, userId, newCollectStatus);
    dataChanged_ = true;
}

void ImpressWaterfallViewController::storePage(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVASuitData>>& suits)
{
    // Only the ask still current stamps the refresh time, so a late reply to a replaced ask leaves
    // the time as it is.
    if (ask.refresh && paging().isCurrent(ask))
        ask.holder->lastRefreshTime = base::now();
    paging().loaded(ask, suits);
}

void ImpressWaterfallViewController::showLoadingPrompt(int page)
{
    // Page 1 is a refresh and its prompt shows in the pull header. Later pages show theirs in the
    // load-more cell.
    if (page == 1) {
        if (auto header = headerView.lock())
            header->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
    } else {
        paging::showLoadingMore(*loadMoreCell());
    }
}

void ImpressWaterfallViewController::endLoad(const PagedList::Ask& ask, PagedList::Change change)
{
    // Only a refresh whose page was actually loaded counts. A failed refresh or a later page gets
    // the prompts reset but no hook and no tip.
    const bool refreshed = ask.refresh && change == PagedList::Change::Loaded;
    if (refreshed)
        refreshStored();
    QOVASuitListViewController::endLoad(ask, change);
    if (ask.refresh) {
        if (auto header = headerView.lock())
            header->refreshPromptLabel->setText(QStringLiteral("下拉可更新"));
    } else {
        paging::showLoadedMore(*loadMoreCell(), ask.holder->noMoreData);
    }
    if (!refreshed)
        return;
    // A weak reference lets a screen closed during the delay go away without the tip.
    std::weak_ptr<ImpressWaterfallViewController> weak =
        std::static_pointer_cast<ImpressWaterfallViewController>(shared_from_this());
    base::after(paging::kDuration, [weak] {
        if (auto self = weak.lock())
            self->showRefreshCountTip(kTipTop);
    });
}
