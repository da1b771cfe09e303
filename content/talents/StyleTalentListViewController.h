#pragma once

#include "ui/PagedList.h"
#include "ui/PeopleRowCounts.h"
#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"

#include <QList>
#include <QString>

#include <memory>

class NaviBarView;
class QOVALoadMoreCell;
class QOVARefreshHeaderView;
class QOVAStyleDataSource;
class QOVATalentData;

// One list of style talents, 10 a page, with pull to refresh and a load-more
// row: types 1 to 5 the talents of a style ("talent.getStyleList", style
// cards), 6 and 7 the popular people and the shopkeepers
// ("talent.getRoleList", roles 2 and 1), 8 and 9 the users of an interest
// category ("social.getCategoryUserList"; the title is the category, and the
// title "店主" always makes type 9). A tap opens the user's page.
class StyleTalentListViewController : public QOVAViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    static constexpr int kPageSize = 10;
    static constexpr int kTableTag = 300;

    StyleTalentListViewController(const QString& titleStr, int styleType);

    // The talents as they came, repeats included.
    std::shared_ptr<QOVAStyleDataSource> dataSource;
    QList<std::shared_ptr<QOVATalentData>> dataArray() const;
    int currentPage() const;
    bool isMoreTalent() const;
    bool isLoading() const;
    int styleType = 0;
    QString titleString;
    std::shared_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<QOVARefreshHeaderView> refreshHeader;
    std::shared_ptr<NaviBarView> naviBar;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();

    void refreshView();
    PagedList& paging() { return paging_; }
    void refreshData();
    void loadMoreData();
    // Sends the request of one page; the reply goes back to paging_.
    void requestPage(const PagedList::Ask& ask);
    void startLoading(bool refresh);
    void stopLoading(bool refresh);
    bool usesRankingCards() const { return styleType >= 6 && styleType <= 9; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

private:
    // Types 1 to 9 have a list to ask.
    bool hasList() const { return styleType >= 1 && styleType <= 9; }
    std::shared_ptr<QOVATalentData> talentAt(int row) const;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    // Talents are listed as they come, one listed already included.
    PagedList paging_{{.pageSize = kPageSize, .keepsRepeats = true}};
    // The rows' counts follow the follows and likes the service took.
    PeopleRowCounts rowCounts_;
};
