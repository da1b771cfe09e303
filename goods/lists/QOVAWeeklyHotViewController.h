#pragma once

#include "goods/lists/GoodsWaterfallViewController.h"

#include <memory>

class QOVATagTypeData;

// The weekly hot goods, or with a tag type the season goods of its
// category: a goods waterfall of 20 a page. The weekly list is kept in its
// cache file and asked again when empty or older than half an hour; season
// lists are never cached.
class QOVAWeeklyHotViewController : public GoodsWaterfallViewController {
public:
    QOVAWeeklyHotViewController();
    ~QOVAWeeklyHotViewController() override;

    const std::shared_ptr<QOVATagTypeData>& tagTypeData() const { return tagTypeData_; }
    // Set by the opener before the page shows; a different value drops the
    // list so that the next use builds the one of the mode.
    void setTagTypeData(const std::shared_ptr<QOVATagTypeData>& tagTypeData);
    // The title of the mode ("一周热门单品", "当季必备…").
    QString modeTitle() const;

    std::shared_ptr<QOVAStyleDataSource> currentDataSource() override { return dataSource(); }
    std::shared_ptr<QOVAStyleDataSource> dataSource();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

protected:
    void requestPage(const PagedList::Ask& ask) override;

private:
    std::shared_ptr<QOVATagTypeData> tagTypeData_;
    std::shared_ptr<QOVAStyleDataSource> dataSource_;
};
