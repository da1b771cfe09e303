#pragma once

// "找到你感兴趣的人": recommended people to follow and a search of users by
// the beginning of their name, on one table.

#include "ui/PagedList.h"
#include "ui/PeopleRowCounts.h"
#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/base/object.h"
#include "platform/views/search_bar.h"
#include "platform/views/table_view.h"

#include <QList>
#include <QString>

#include <memory>

class QOVAFansData;
class QOVALoadMoreCell;
class QOVAStyleDataSource;

// Recommendation mode (the start): the search bar, three rows inviting
// friends from Sina Weibo, QQ and WeChat, the "推荐用户" heading and the
// recommended people as cards, page by page. Search mode: the people whose
// name starts with the searched text as compact rows, page by page, with a
// load-more footer or a picture saying nobody was found. A row opens the
// person's page; following is the rows' own button.
class InterestedPersonsViewController : public QOVAViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public ui::SearchBarDelegate {
public:
    InterestedPersonsViewController();
    ~InterestedPersonsViewController() override;

    static constexpr int kPageSize = 20;
    static constexpr int kMaxSearchLength = 20; // UTF-16 units
    static constexpr int kSearchBarTag = 501;
    static constexpr int kOverlayTag = 502;

    int searchType = 1; // 1 recommendation mode, 0 search mode
    int appShareWeiboType = 0; // a Weibo invitation waiting for its binding
    std::shared_ptr<QOVAStyleDataSource> searchDataSource;
    std::shared_ptr<QOVAStyleDataSource> recommendDatasource;
    std::shared_ptr<TouchAbleTableView> interestedTableView() const { return table_.lock(); }
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();
    std::shared_ptr<ui::SearchBar> searchBar() const { return searchBar_.lock(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Page 1 of the recommendations afresh, any other page the next one.
    void requestGetRecommendListWithPage(int page);
    void loadMoreData();
    void platformInviteConfirm(int platform);
    void authSuccess();
    void inviteRow(int row);
    void setSearchBarProperty(ui::SearchBar& bar);
    void toucheTheButton();
    // Starts a search of the text; refused (with the alert) past 20 units.
    bool searchText(const QString& text);
    void cancelSearch();

    // The not-found text: the searched text shorter than 15 characters on
    // the first line, else the break moves after it.
    static QString notFoundText(const QString& searched);
    // Appends the search results not yet held (by user id).
    static void appendNewPeople(QList<base::ObjectPtr>& list, const QList<std::shared_ptr<QOVAFansData>>& page);
    // The invitation text (share kind 5).
    static QString invitationText();

    // Search bar
    bool implements(ui::SearchBarDelegate::Op op) const override;
    bool searchBarShouldBeginEditing(ui::SearchBar& bar) override;
    void searchBarTextDidEndEditing(ui::SearchBar& bar) override;
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& bar) override;

    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;

    // Table
    bool implements(ui::TableViewDataSource::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    std::shared_ptr<InterestedPersonsViewController> self();
    std::shared_ptr<ui::View> searchHeader();
    std::shared_ptr<ui::View> notFoundView();
    void removeOverlay();
    void openPerson(const std::shared_ptr<QOVAFansData>& person);
    // Each list's pages: only the reply to the ask still out is taken; a new
    // search text drops the reply to the one before.
    void followPaging();
    void requestRecommendPage(const PagedList::Ask& ask);
    void getRecommendListSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVAFansData>>& rows);
    void requestSearchPage(const PagedList::Ask& ask);
    void getSearchDataSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVAFansData>>& rows);
    // The search list's load: the waiting view for its first page, the
    // load-more row for the next ones.
    void startLoading();
    void stopLoading(bool refreshed);
    PagedList recommendPaging_;
    PagedList searchPaging_;

    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    std::weak_ptr<TouchAbleTableView> table_;
    std::weak_ptr<ui::SearchBar> searchBar_;
    base::ScopedObserver bindObserver_;
    // The rows' counts (both lists) follow the follows and likes the service took.
    PeopleRowCounts rowCounts_;
};
