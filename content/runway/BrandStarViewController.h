#pragma once

#include "content/runway/NewTStageBrandCell.h"
#include "content/stars/StarPageController.h"

#include "platform/views/table_view.h"

#include <QList>
#include <QString>

#include <memory>

class QOVALoadMoreCell;
class QOVATStageData;

// The public page of a runway brand (user type 8): the star page's header
// (laid out a little lower, the bar in thirds) over the brand's runway shows,
// two a row, 20 a page. The table stays hidden until the record's request
// has answered; a show opens its detail.
class BrandStarViewController : public StarPageController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public QOVASelectTStageDelegate {
public:
    static constexpr double kEmptyRowHeight = 300;
    static constexpr double kLoadMoreHeight = 30;

    BrandStarViewController(qint64 userId, int userType);
    ~BrandStarViewController() override;

    std::shared_ptr<TouchAbleTableView> tableView;

    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();
    QList<std::shared_ptr<QOVATStageData>> shows() const;

    // Sends the request of one page; the reply goes back to paging_.
    void requestPage(const PagedList::Ask& ask);
    void stopLoading();
    void userDoComment() override;

    void viewDidLoad() override;
    void naviBarRightPressed(ui::Button& sender) override;
    using StarPageController::implements;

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

private:
    void showRecord() override;
    void recordFailed() override;
    void dropHeader();
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
};
