#pragma once

#include "ui/PagedList.h"
#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"
#include "platform/views/table_view_cell.h"

#include <QList>

#include <memory>

namespace ui {
class Label;
class View;
} // namespace ui
class NaviBarView;
class QOVACategoryData;
class QOVAImageView;
class QOVAStyleDataSource;
class QOVATStageData;
class TouchAbleTableView;

// A runway show as a large card: the brand's logo with brand, year, season
// and kind under it on the left, the show's cover on the right. 190 high.
class TStageBrandCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("TStageBrandCell");
    static constexpr double kHeight = 190;

    TStageBrandCell();
    void layoutWithTStageData(const std::shared_ptr<QOVATStageData>& show);

    std::shared_ptr<ui::View> bkgView;
    std::shared_ptr<QOVAImageView> brandImageView;
    std::shared_ptr<QOVAImageView> suitImageView;
    std::shared_ptr<ui::Label> brandYearLabel;
    std::shared_ptr<ui::Label> seasonSubjectLabel;
};

// The runway home: today's recommended show and the hot shows (one reply of
// "tstage.getHot", at most 10, no paging), kept in the runway cache and shown
// from it at once; the list is asked again on appearing when it is empty or
// older than 1800 seconds. Its search button and the "按品牌查找" block open
// the runway brand index; a row opens the show.
class TStageListViewController : public QOVAViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    enum Section { RecommendHeader, Recommend, HotHeader, Hot, BrandIndex, kSectionCount };
    static constexpr int kPageSize = 10;

    TStageListViewController();

    // Keeps the opener's category and fills the list and today's show from
    // the runway cache.
    void setCategoryData(const std::shared_ptr<QOVACategoryData>& categoryData);

    std::shared_ptr<QOVACategoryData> categoryData;
    std::shared_ptr<QOVAStyleDataSource> stageListDataSource;
    std::shared_ptr<QOVATStageData> recommendTStageData;
    // The headers of sections 0, 2 and 4: built the first time they are
    // asked while their condition holds, then kept for the screen's life.
    std::shared_ptr<ui::View> recommendHeadView;
    std::shared_ptr<ui::View> hotHeadView;
    std::shared_ptr<ui::View> allStageView;
    std::weak_ptr<TouchAbleTableView> tableView;
    std::weak_ptr<NaviBarView> naviBar;

    // Whether an appearance asks the service again.
    static bool shouldRefresh(bool listEmpty, bool needRefresh) { return listEmpty || needRefresh; }

    void refreshView();
    PagedList& paging() { return paging_; }
    void refreshData();
    // Sends the request (one reply, no further pages); it goes back to paging_.
    void requestPage(const PagedList::Ask& ask);
    void stopLoading();
    // Opens the show of a row.
    void openShow(const QOVATStageData& show);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;
    // The runway brand index (the search button and the block's button).
    void openBrandIndex();

    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView&) override { return kSectionCount; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;

    // The shows listed, in order (hot list).
    QList<std::shared_ptr<QOVATStageData>> hotShows() const;

private:
    std::shared_ptr<ui::View> headerView(int section);
    std::shared_ptr<ui::View> buildTitleHeader(const QString& title, double top);
    std::shared_ptr<ui::View> buildBrandIndexBlock();

    PagedList paging_{{.pageSize = kPageSize}};
};
