#pragma once

#include "outfits/feeds/ImpressWaterfallViewController.h"

class QOVACategoryData;

// The outfits of one outfit category, by its name. The first page of each
// category is kept in the per-style list cache, so a category opened again
// within 30 minutes shows at once without a request.
class CategoryImpressViewController : public ImpressWaterfallViewController {
public:
    static inline const QString kTrackedName = QStringLiteral("搭配分类瀑布流页面");

    CategoryImpressViewController();
    ~CategoryImpressViewController() override;

    // Before the view loads (the title comes from it): takes the category's
    // cached list.
    void setCategoryData(std::shared_ptr<QOVACategoryData> categoryData);
    std::shared_ptr<QOVACategoryData> categoryData() const { return categoryData_; }

    void viewDidLoad() override;
    void requestPage(const PagedList::Ask& ask) override;

    // Openers of the detail pager that grid cells and hot-outfit rows use.
    void selectPictureWithData(const std::shared_ptr<QOVASuitData>& suit);
    void doCommentWithFeedId(qint64 suitId, qint64 userId);
    void enterDetailWithFeedId(qint64 suitId, qint64 userId);

protected:
    // Every refresh rewrites the category's cache entry.
    void refreshStored() override;

private:
    void openListedSuit(qint64 suitId, qint64 userId, bool shouldCommentDirectly);
    std::shared_ptr<QOVACategoryData> categoryData_;
};
