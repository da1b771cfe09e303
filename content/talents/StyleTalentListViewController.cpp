// The talent lists: which request a type sends, the refresh and paging
// cycle, the pull header and the rows.

#include "content/talents/StyleTalentListViewController.h"

#include "content/talents/TalentCells.h"

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATalentData.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/label.h"
#include "ui/NaviBarView.h"
#include "ui/PagedListFooter.h"
#include "ui/PagingAnimation.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

// The title "店主" forces type 9, whatever `type` is passed, so that list is asked by its title in
// requestPage.
StyleTalentListViewController::StyleTalentListViewController(const QString& titleStr, int type)
    : dataSource(std::make_shared<QOVAStyleDataSource>())
    , styleType(titleStr == QStringLiteral("店主") ? 9 : type)
    , titleString(titleStr)
{
    // The piece lives in the screen: `this` outlives each call.
    paging_.setHolder(dataSource);
    // Each ask from the paging sends the request that styleType selects.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
    // An ask starts the loading display, and any other change ends it. ask.refresh chooses between
    // the pull header (refresh) and the footer cell (a further page).
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change == PagedList::Change::Asked)
            startLoading(ask.refresh);
        else
            stopLoading(ask.refresh);
    });
    // The first block tells whether the screen is showing, the second counts rows from the current
    // talents, and the third reloads the table.
    rowCounts_ = PeopleRowCounts([this] { return isViewInWindow(); },
                                 [this] { return PeopleRowCounts::rowsOf(dataArray()); },
                                 [this] {
                                     // The table may have been released after a memory warning.
                                     if (tableView)
                                         tableView->reloadData();
                                 });
}

QList<std::shared_ptr<QOVATalentData>> StyleTalentListViewController::dataArray() const
{
    // Built anew on each call, with every item of the data source's list cast to talent data
    // without a check.
    QList<std::shared_ptr<QOVATalentData>> talents;
    for (const auto& item : dataSource->listArray())
        talents.append(std::static_pointer_cast<QOVATalentData>(item));
    return talents;
}

std::shared_ptr<QOVATalentData> StyleTalentListViewController::talentAt(int row) const
{
    // The row must be within the list; every caller first checks it against the list's size.
    return std::static_pointer_cast<QOVATalentData>(dataSource->listArray().at(row));
}

int StyleTalentListViewController::currentPage() const
{
    return dataSource->page;
}

bool StyleTalentListViewController::isMoreTalent() const
{
    // True until the data source marks that the last page came.
    return !dataSource->noMoreData;
}

bool StyleTalentListViewController::isLoading() const
{
    return dataSource->isLoading;
}

std::shared_ptr<QOVALoadMoreCell> StyleTalentListViewController::loadMoreCell()
{
    // One load-more cell, made on first use, serves as the table's last row.
    if (!loadMoreCell_)
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QOVALoadMoreCell::kReuseIdentifier);
    return loadMoreCell_;
}

void StyleTalentListViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    auto self = std::static_pointer_cast<StyleTalentListViewController>(shared_from_this());
    // The tracked name carries the list's title, so each talent list is tracked on its own.
    trackedViewName = QStringLiteral("达人%1页面").arg(titleString);

    // The table covers the whole screen; the navi bar is added after it and lies on top.
    tableView = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 0}, {w, h}}, ui::TableViewStyle::Plain);
    tableView->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    tableView->setTag(kTableTag);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    // The 65-high pull area; scrollViewDidEndDragging insets the table by 65 to hold it in view
    // while a refresh runs.
    refreshHeader = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {w, 65}});
    tableView->setTableHeaderView(refreshHeader);
    view()->addSubview(tableView);
    mainScrollView = tableView;

    naviBar = NaviBarView::create(1, 0);
    naviBar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    naviBar->setTitle(titleString);
    view()->addSubview(naviBar);
}

void StyleTalentListViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // Tells the row-count watch that the screen is appearing.
    rowCounts_.appearing();
    // An empty list, on first showing or after a failed load, starts a refresh with the pull
    // animation.
    if (dataSource->listArray().isEmpty())
        refreshView();
}

void StyleTalentListViewController::didReceiveMemoryWarning()
{
    // Checked before the base call: only a view that is loaded but out of the window can be
    // unloaded by it. Only if it really was unloaded are these views released, and viewDidLoad
    // rebuilds them.
    const bool dropped = isViewLoaded() && !view()->window();
    QOVAViewController::didReceiveMemoryWarning();
    if (dropped && !isViewLoaded()) {
        loadMoreCell_.reset();
        tableView.reset();
        refreshHeader.reset();
        naviBar.reset();
    }
}

void StyleTalentListViewController::refreshView()
{
    // No second refresh while one is loading, and none without a table.
    if (isLoading() || !tableView)
        return;
    std::weak_ptr<StyleTalentListViewController> weak = std::static_pointer_cast<StyleTalentListViewController>(shared_from_this());
    // The first block answers true when the page is gone or already loading; the second shows the
    // refresh prompt and refreshes.
    paging::pullHeaderThenRefresh(
        tableView,
        [weak] {
            auto self = weak.lock();
            return !self || self->isLoading();
        },
        [weak] {
            auto self = weak.lock();
            if (!self || !self->tableView)
                return;
            self->refreshHeader->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
            self->refreshHeader->aivInR->startAnimating();
            // With nothing listed, touches stay off until stopLoading turns them on again.
            if (self->dataSource->listArray().isEmpty())
                self->tableView->setUserInteractionEnabled(false);
            self->refreshData();
        });
}

void StyleTalentListViewController::refreshData()
{
    if (hasList())
        paging_.refresh();
}

void StyleTalentListViewController::loadMoreData()
{
    if (hasList())
        paging_.loadMore();
}

void StyleTalentListViewController::startLoading(bool refresh)
{
    // A refresh shows the pull header's spinner and prompt; a further page shows loading in the
    // footer cell.
    if (refresh) {
        refreshHeader->aivInR->startAnimating();
        refreshHeader->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
    } else {
        paging::showLoadingMore(*loadMoreCell());
    }
}

void StyleTalentListViewController::requestPage(const PagedList::Ask& ask)
{
    std::weak_ptr<StyleTalentListViewController> weak = std::static_pointer_cast<StyleTalentListViewController>(shared_from_this());
    auto done = [weak, ask](const QList<std::shared_ptr<QOVATalentData>>& talents, const std::optional<net::Error>& error) {
        // The table reloads only when the paging takes the page; a failure is tipped instead.
        if (!paging::loadedOrFailAfterTip(weak, ask, talents, error))
            return;
        if (auto self = weak.lock(); self && self->tableView)
            self->tableView->reloadData();
    };
    // Types 0–5 ask the style list for that style, 6 asks role 2 and 7 asks role 1, and anything
    // above asks the category list by title. Example: "店主" gives 9, so the category list is asked
    // with the title "店主".
    if (styleType <= 5)
        QOVADotNetAPIManager::getStyleListWithStyle(styleType, ask.page, ask.pageSize, done);
    else if (styleType <= 7)
        QOVADotNetAPIManager::getRoleListWithRole(styleType == 6 ? 2 : 1, ask.page, ask.pageSize, done);
    else
        QOVADotNetAPIManager::getCategoryUserListWithPage(ask.page, ask.pageSize, titleString, done);
}

void StyleTalentListViewController::stopLoading(bool refresh)
{
    // With the table released, there is nothing to show.
    if (!tableView)
        return;
    // Turns touches back on after refreshView turned them off for an empty list.
    tableView->setUserInteractionEnabled(true);
    if (refresh) {
        // Copies keep the table and the header alive until the animation ends.
        auto table = tableView;
        auto header = refreshHeader;
        paging::animateAllowingTouches([table, header] {
            // Drops the 65-point top inset set on release, scrolls back to the top and fades the
            // header's loading view.
            table->setContentInset({});
            table->setContentOffset({0, 0});
            header->loadingMMView->setAlpha(0);
        }, [header](bool) { header->aivInR->stopAnimating(); });
        return;
    }
    paging::showLoadedMore(*loadMoreCell(), dataSource->noMoreData);
}

bool StyleTalentListViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    // Only row heights and selection are delegated.
    return op == Op::HeightForRow || op == Op::DidSelectRow;
}

bool StyleTalentListViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll || op == ui::ScrollViewDelegate::Op::DidEndDragging;
}

int StyleTalentListViewController::numberOfRowsInSection(ui::TableView&, int)
{
    const int n = int(dataSource->listArray().size());
    // The load-more row is added only past 3 talents. Example: 3 talents give 3 rows and no
    // footer; 4 give 5 rows, with the footer at row 4.
    return n > 3 ? n + 1 : n;
}

std::shared_ptr<ui::TableViewCell> StyleTalentListViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    // The row just past the talents is the footer; once no more data remains, it shows the
    // end-of-list line.
    if (path.row >= dataSource->listArray().size()) {
        auto more = loadMoreCell();
        if (dataSource->noMoreData)
            paging::showLoadedMore(*more, true);
        return more;
    }
    const auto talent = talentAt(path.row);
    // Ranking cells get styleType both when made and when laid out; reused cells are laid out
    // again for the current type.
    if (usesRankingCards()) {
        auto cell = std::dynamic_pointer_cast<RankingTalentCell>(table.dequeueReusableCellWithIdentifier(RankingTalentCell::kReuseIdentifier));
        if (!cell)
            cell = std::make_shared<RankingTalentCell>(styleType);
        cell->layoutWithTalentData(talent, styleType);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<StyleTalentCell>(table.dequeueReusableCellWithIdentifier(StyleTalentCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<StyleTalentCell>();
    cell->setTalentData(talent);
    return cell;
}

double StyleTalentListViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    // The footer row is 30 high; the other rows' height depends on the kind of cell.
    if (path.row >= dataSource->listArray().size())
        return 30;
    return usesRankingCards() ? RankingTalentCell::rowHeight() : StyleTalentCell::rowHeight();
}

void StyleTalentListViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    table.deselectRowAtIndexPath(path, true);
    // A tap on the footer row only deselects it.
    if (path.row >= dataSource->listArray().size())
        return;
    const auto talent = talentAt(path.row);
    // Opens the user's page by id and type.
    goUserDetailWithUid(talent->userId, talent->userType);
}

void StyleTalentListViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // While a page loads, the header does not follow the pull and no further page is asked.
    if (isLoading())
        return;
    const double y = scrollView.contentOffset().y;
    // The -40 matches the release threshold in scrollViewDidEndDragging.
    refreshHeader->followPull(y, -40, -40);
    // Asks the next page within 30 points of the end, not at or above the top. Example: content
    // 1000 high, table 600 high, y 380 gives 980 > 970, so the next page is asked.
    if (!dataSource->noMoreData && y > 0 && y + scrollView.height() > scrollView.contentSize().height - 30)
        loadMoreData();
}

void StyleTalentListViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    // A refresh starts only when the drag is released more than 40 points above the top.
    if (isLoading() || scrollView.contentOffset().y >= -40)
        return;
    // Held weakly, so the animation does not keep the list alive.
    std::weak_ptr<ui::View> weakList = scrollView.weak_from_this();
    paging::animateAllowingTouches([weakList] {
        if (auto list = std::static_pointer_cast<ui::ScrollView>(weakList.lock())) {
            auto inset = list->contentInset();
            // The 65 holds the 65-high refresh header in view during the refresh; stopLoading
            // clears the inset.
            inset.top = 65;
            list->setContentInset(inset);
        }
    });
    refreshData();
}
