#pragma once

#include "outfits/feeds/ImpressCollectionCell.h"

#include "ui/QOVACollectSuitDelegate.h"
#include "ui/QOVACollectionViewController.h"
#include "ui/ScreenDirectory.h"

#include "core/QOVASuitData.h"

#include <memory>

// The base of the waterfalls that show one paged service list of outfits in
// the shared outfit cell: the first page when the screen first appears, the
// next at the bottom, the detail pager on a tap. A subclass only sends the
// request of an ask (requestPage) and answers it with loadSuitDataSuccess or,
// on a failure, failLoading; the base ends the load (endLoad).
class QOVASuitListViewController : public QOVACollectionViewController,
                                   public QOVASelectSuitDelegate,
                                   public QOVACollectSuitDelegate {
public:
    QOVASuitListViewController();
    ~QOVASuitListViewController() override;

    void viewWillAppear(bool animated) override;
    // Starts the animated first refresh while no page was ever loaded.
    virtual void startLoadData();
    // Stores the page of the ask still out (page 1 replaces the list, also
    // when a list shown from its cache goes on with it) and ends the loading.
    // False, changing nothing, for an ask no longer current.
    bool loadSuitDataSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVASuitData>>& suits);
    // No next page before the first one.
    void loadMoreData() override;

    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;

    // Outfit cells.
    using QOVACollectionViewController::implements;
    bool implements(QOVASelectSuitDelegate::Op op) const override;
    void selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override;
    void clickProductButton(const std::shared_ptr<QOVASuitData>& suit) override;
    void clickGoCommentButton(const std::shared_ptr<QOVASuitData>& suit) override;
    // Cells and the detail pager: the like state of the listed outfit.
    void updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus) override;
    // The detail pager deleted an outfit: the list is loaded anew.
    void didDeleteSuit() override;

protected:
    // Whether cells show their owner row (and are measured with it).
    virtual bool showsOwnerRow() const { return true; }
    // Pushes the detail pager on the outfit (a link tile opens its link).
    void openSuitDetail(const std::shared_ptr<QOVASuitData>& suit,
                        const screens::OutfitDetailScreens::SuitDetailOptions& options);
    // The waterfall that follows the pager; none in the base.
    virtual std::weak_ptr<QOVAScrollPositionDelegate> slideDelegate() { return {}; }
    std::shared_ptr<QOVASuitData> suitAt(int index);
    // A failed ask: the error's text as a tip and the loading ended,
    // `delay` seconds after the reply (the spinner keeps turning meanwhile).
    void failLoading(const PagedList::Ask& ask, const QString& message, double delay = 0);
    // A refresh that brought outfits the list did not show says how many
    // ("+" from a full page on), at the tip position given.
    void showRefreshCountTip(double top);
};
