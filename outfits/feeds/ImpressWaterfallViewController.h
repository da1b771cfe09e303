#pragma once

#include "outfits/feeds/QOVASuitListViewController.h"

// The cycle the tag and category waterfalls share: refreshed on display
// while empty or older than 30 minutes, a tip counting the new outfits after
// a refresh, an error tip 2 s after a failed reply, pages on only below the
// top, and a like change redrawn on the next appearance. The detail pager
// scrolls the waterfall along.
class ImpressWaterfallViewController : public QOVASuitListViewController {
public:
    static constexpr double kTipTop = 68.5;
    static constexpr double kErrorTipDelay = 2.0;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // The list loads from viewDidAppear instead.
    void startLoadData() override {}
    void loadMoreData() override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus) override;
    // After a refresh taken: refreshStored(), the load's end, then once the
    // header is back the count tip. The prompts say the load is over.
    void endLoad(const PagedList::Ask& ask, PagedList::Change change) override;

protected:
    // The prompts while a page loads ("奋力更新中~", "正在奋力加载，稍等一下下").
    void showLoadingPrompt(int page);
    // Stores the page of the ask still out (a refresh replaces the list and
    // sets its time) and ends the loading.
    void storePage(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVASuitData>>& suits);
    // A refresh was stored (the list replaced, its time set).
    virtual void refreshStored() {}
    // Like changes redraw the waterfall on the next appearance.
    virtual void redrawAfterChange();
    std::weak_ptr<QOVAScrollPositionDelegate> slideDelegate() override { return collectionView; }

private:
    bool dataChanged_ = false;
    bool scrolledAboveTop_ = false;
};
