#pragma once

// The message centre: the user's notices (tab 1, "通知") and chat sessions
// (tab 2, "对话") on one table, both paged, cached on disk and markable as
// read.

#include "ui/PagedList.h"
#include "ui/QOVASlideView.h"
#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/views/alert_view.h"
#include "platform/views/table_view.h"

#include <QList>
#include <QString>

#include <memory>

class QOVALoadMoreCell;
class QOVANotifyData;
class QOVARefreshHeaderView;
class QOVAStyleDataSource;

// Shows both tabs' cached rows at once, reloads a tab when it comes into
// view as its rules say, opens what a tapped notice points to (reporting it
// read without waiting), opens the chat of a tapped session, and asks for
// the unread counts again after reads and when it goes.
class NoticeListViewController : public QOVAViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public QOVASlideViewDelegate,
                                 public ui::AlertViewDelegate {
public:
    NoticeListViewController();
    ~NoticeListViewController() override;

    static constexpr int kPageSize = 20;

    int type = 1; // 1 notices, 2 sessions; any other: an empty table
    void setType(int newType) { type = newType; }

    std::shared_ptr<QOVAStyleDataSource> noticeDataSource;
    std::shared_ptr<QOVAStyleDataSource> sessionDataSource;
    std::shared_ptr<TouchAbleTableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<QOVASlideView> slideView() const { return slideView_.lock(); }
    std::shared_ptr<ui::View> noneMessageView() const { return noneMessageView_.lock(); }
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();
    // The list of the current tab (null for another type).
    std::shared_ptr<QOVAStyleDataSource> currentList() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void checkNowTypeData();
    // Whether a tab showing now reloads: sessions when never loaded here,
    // flagged or empty; notices when flagged, loaded here before, or empty.
    static bool sessionsNeedReload(bool requested, bool flagged, bool empty) { return !requested || flagged || empty; }
    static bool noticesNeedReload(bool requested, bool flagged, bool empty) { return flagged || requested || empty; }

    void refreshView();
    void refreshData();
    void loadMoreTypeData(ui::ScrollView& scrollView);
    // Sends the request of one page of the list asked (ask.holder: the
    // notices or the sessions); the reply goes back to paging().
    void requestPage(const PagedList::Ask& ask);
    PagedList& paging() { return paging_; }
    void getNotifyDataSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVANotifyData>>& rows);
    void loadSessionDataSuccessful(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVANotifyData>>& rows);
    void endLoading();
    void checkUnreadTagView();
    void getNotifySuccess(const QVariantMap& counts);

    // Where a tapped notice leads.
    enum class NoticeTarget { WebPage, AppLink, Outfit, Theme, Acme1WebPage, Nothing };
    static NoticeTarget targetFor(const QOVANotifyData& notice);
    void selectNotice(const std::shared_ptr<QOVANotifyData>& notice);
    void selectSession(const std::shared_ptr<QOVANotifyData>& session);
    void markAllRead();

    // QOVASlideViewDelegate
    void runLeft() override;
    void runRight() override;

    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;
    void naviBarRightPressed(ui::Button& sender) override;

    bool implements(ui::AlertViewDelegate::Op op) const override;
    void clickedButtonAtIndex(ui::AlertView& alert, int index) override;

    // Table
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

private:
    std::shared_ptr<NoticeListViewController> self();
    void showEmptyView(bool empty);

    // Pages the list of the tab shown; each tab's list keeps its own load.
    PagedList paging_{{.pageSize = kPageSize}};
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    std::weak_ptr<TouchAbleTableView> tableView_;
    std::weak_ptr<QOVARefreshHeaderView> headerView_;
    std::weak_ptr<QOVASlideView> slideView_;
    std::weak_ptr<ui::View> noneMessageView_;
    base::ScopedObserver unreadObserver_;
};
