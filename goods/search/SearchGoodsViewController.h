#pragma once

#include "ui/QOVACollectionViewController.h"
#include "ui/QOVASelectGoodsDelegate.h"

#include <QString>

#include <memory>

class QOVAGoodsInfoData;

// The goods the service finds for one keyword, in a waterfall with pull to
// refresh and load more; a tap opens the goods detail. Until a page has been
// loaded, every appearance starts the first load again. A refresh fetches
// page 1 again and adds only goods not listed yet, at the end.
class SearchGoodsViewController : public QOVACollectionViewController, public QOVASelectGoodsDelegate {
public:
    SearchGoodsViewController();

    // The keyword; also the bar's title. Set before the view loads.
    QString searchKeyString;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Sends the request of one page; the reply goes back to paging().
    void requestPage(const PagedList::Ask& ask) override;
    void getGoodsSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVAGoodsInfoData>>& goods);

    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;

    using QOVACollectionViewController::implements;
    bool implements(QOVASelectGoodsDelegate::Op op) const override
    {
        return op == QOVASelectGoodsDelegate::Op::SelectGoodsInfo;
    }
    void selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods) override;

    // The empty-list row under the refresh header; made on first use.
    std::shared_ptr<ui::View> emptyHeader();

private:
    void settleEmptyState();
    std::shared_ptr<ui::View> emptyHeader_;
};
