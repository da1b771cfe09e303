#pragma once

#include "content/runway/NewTStageBrandCell.h"
#include "content/stars/StarHeader.h"

#include "ui/PagedList.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class NaviBarView;
class QOVALoadMoreCell;
class QOVAStyleDataSource;
class QOVATStageData;
class QOVAUserData;

// The public page of a runway brand (user type 8): the star page's header
// (laid out a little lower, the bar in thirds) over the brand's runway shows,
// two a row, 20 a page. The table stays hidden until the record's request
// has answered; a show opens its detail.
class BrandStarViewController : public QOVAViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public QOVASelectTStageDelegate,
                                public QOVAFansDataDelegate {
public:
    static constexpr int kPageSize = 20;
    static constexpr double kEmptyRowHeight = 300;
    static constexpr double kLoadMoreHeight = 30;
    static inline const QString kEmptyText = QStringLiteral("啊哦，该用户很害羞，还没有分享任何搭配呢~");

    BrandStarViewController(qint64 userId, int userType);
    ~BrandStarViewController() override;

    qint64 userId = 0;
    int userType = 8;
    std::shared_ptr<QOVAUserData> userData;
    std::shared_ptr<QOVAStyleDataSource> dataSource;
    std::shared_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<NaviBarView> naviBar;
    StarHeader header;

    // How the share leaves the page (the user share sheet by default).
    std::function<void(const QString& shareLink, qint64 userId, const QString& imageUrl)> share;

    std::shared_ptr<ui::View> headerView();
    std::shared_ptr<ui::View> animatingView();
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();
    QList<std::shared_ptr<QOVATStageData>> shows() const;

    void getUserData();
    PagedList& paging() { return paging_; }
    void refreshData();
    void loadMoreData();
    // Sends the request of one page; the reply goes back to paging_.
    void requestPage(const PagedList::Ask& ask);
    void stopLoading();
    void tapTheFans();
    void tapTheIntroduction();
    void tapTheDiscuss();
    void userDoComment();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;
    using QOVAViewController::implements;

    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    bool implements(QOVASelectTStageDelegate::Op) const override { return true; }
    void selectTStageWithTStageData(const std::shared_ptr<QOVATStageData>& show) override;
    bool implements(QOVAFansDataDelegate::Op) const override { return true; }
    void upDataFollowStatusWithUserId(qint64 userId, bool follow) override;

private:
    void dropHeader();
    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<ui::View> animatingView_;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    // Shows are listed as they come, a show listed already included.
    PagedList paging_{{.pageSize = kPageSize, .keepsRepeats = true}};
};
