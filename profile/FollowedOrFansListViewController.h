#pragma once

// The users a user follows (kind 0), the fans of a user (kind 1) or the users
// who liked one outfit (kind 2), page by page, with pull to refresh and a
// load-more row; a row or its avatar opens that user's page.

#include "ui/PagedList.h"
#include "ui/PeopleRowCounts.h"
#include "ui/QOVAViewController.h"
#include "ui/QOVARoundAvatarView.h"

#include "platform/views/table_view.h"
#include "platform/views/table_view_cell.h"

#include <QList>
#include <QString>

#include <memory>

class QOVAFansData;
class QOVAFollowButton;
class QOVALoadMoreCell;
class QOVARefreshHeaderView;
namespace ui {
class Label;
}

class QOVAFollowedOrFansCellDelegate {
public:
    virtual ~QOVAFollowedOrFansCellDelegate() = default;
    virtual void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar) = 0;
};

// One person: avatar, nickname, counts and the follow button.
class QOVAFollowedOrFansCell : public ui::TableViewCell, public QOVARoundAvatarViewDelegate {
public:
    explicit QOVAFollowedOrFansCell(const QString& reuseIdentifier);
    ~QOVAFollowedOrFansCell() override;

    static QString detailText(const QOVAFansData& data);
    void layoutWithFansData(const std::shared_ptr<QOVAFansData>& data);

    std::shared_ptr<QOVARoundAvatarView> avatarImageView;
    std::shared_ptr<ui::Label> userNicknameLabel;
    std::shared_ptr<ui::Label> userDetailLabel;
    std::shared_ptr<QOVAFollowButton> followButton;
    std::weak_ptr<QOVAFollowedOrFansCellDelegate> delegate;

    bool implements(QOVARoundAvatarViewDelegate::Op) const override { return true; }
    void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar) override;
};

class FollowedOrFansListViewController : public QOVAViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate,
                                         public QOVAFollowedOrFansCellDelegate {
public:
    static constexpr int kTableTag = 200;

    FollowedOrFansListViewController();
    // The likers of an outfit, with the likers already known.
    FollowedOrFansListViewController(int type, qint64 pfeedId, qint64 createUserId, int goodCount,
                                     const QList<std::shared_ptr<QOVAFansData>>& voteArray);
    ~FollowedOrFansListViewController() override;

    int listType = 0; // 0 followed, 1 fans, 2 likers of an outfit
    qint64 userId = 0;
    QString userNickname;
    qint64 pfeedId = 0;
    int goodCount = 0;
    QList<std::shared_ptr<QOVAFansData>> userListArray;
    // The paging state, from the piece's holder.
    int currentPage() { return paging_.holder()->page; }
    bool moreData() { return !paging_.holder()->noMoreData; }
    bool isLoading() { return paging_.holder()->isLoading; }
    bool isRequested() { return paging_.holder()->isRequested; }

    int pageSize() const { return listType == 2 ? 10 : 20; }
    QString title() const;
    std::shared_ptr<TouchAbleTableView> tableView() const { return table_.lock(); }
    std::shared_ptr<QOVARefreshHeaderView> refreshHeader() const { return header_.lock(); }
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    PagedList& paging() { return paging_; }
    // Sends the request of one page; the reply goes back to paging_.
    void requestPage(const PagedList::Ask& ask);
    void getUserListSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVAFansData>>& rows);
    void refreshData();
    void loadMoreData();
    // A load is over: the refresh header goes back, or the footer tells
    // whether more may come.
    void stopLoading(bool refreshed);
    void refreshView();

    // The empty row's text and picture kind.
    static QString emptyText(int listType);

    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;

    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar) override;
    using QOVAViewController::implements;

private:
    std::shared_ptr<FollowedOrFansListViewController> self();
    void fail(const QString& message, const PagedList::Ask& ask);

    std::weak_ptr<TouchAbleTableView> table_;
    std::weak_ptr<QOVARefreshHeaderView> header_;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    // The page size goes with the list kind: requestPage() asks pageSize().
    PagedList paging_;
    // The rows' counts follow the follows and likes the service took.
    PeopleRowCounts rowCounts_;
};
