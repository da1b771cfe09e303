#pragma once

#include "content/stars/StarPageController.h"

#include "outfits/feeds/ImpressCollectionCell.h"
#include "ui/QOVACollectSuitDelegate.h"
#include "ui/WFCollectionView.h"

#include "platform/views/scroll_view.h"

#include <memory>

class NoneMyDressImpressListCell;
class QOVALoadMoreCell;
class QOVASuitData;
class TouchAbleCollectionView;

// The public page of a star (user type 2) or a brand (4): the header with
// cover, avatar, name, follow button and the bar of fans, facts and
// discussion, and under it a waterfall of the user's outfits, 20 a page.
// The record and the first page are asked side by side on appearing; the
// outfits show only once both have answered. A user without outfits gets the
// empty-list word under the header.
class StarViewController : public StarPageController,
                           public WFCollectionViewDataSource,
                           public WFCollectionViewDelegate,
                           public ui::ScrollViewDelegate,
                           public QOVASelectSuitDelegate,
                           public QOVACollectSuitDelegate {
public:
    static constexpr double kEmptyWordHeight = 300;

    StarViewController(qint64 userId, int userType);
    ~StarViewController() override;

    std::weak_ptr<TouchAbleCollectionView> collectionView;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();
    // The word a user without outfits gets under the header, else null.
    const std::shared_ptr<NoneMyDressImpressListCell>& emptyWord() const { return emptyWord_; }
    bool dataChanged = false;

    // Sends the request of one page; the reply goes back to paging_.
    void requestPage(const PagedList::Ask& ask);
    void stopLoading();
    void reloadCollectionViewWithHeaderChanged(bool headerChanged);

    void userDoComment() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void naviBarRightPressed(ui::Button& sender) override;
    using StarPageController::implements;

    int numberOfRowsInCollectionView(WFCollectionView& view) override;
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;
    bool implements(WFCollectionViewDelegate::Op) const override { return false; }
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    bool implements(QOVASelectSuitDelegate::Op op) const override;
    void selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override;
    void updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus) override;
    void didDeleteSuit() override {}

private:
    void showRecord() override;
    std::shared_ptr<QOVASuitData> suitAt(int index) const;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    std::shared_ptr<ui::View> headerHolder_;
    std::shared_ptr<NoneMyDressImpressListCell> emptyWord_;
};
