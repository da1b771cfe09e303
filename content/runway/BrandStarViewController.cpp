// The runway brand page: the table of the header, the spinner strip and the
// show rows, and the taps on shows.

#include "content/runway/BrandStarViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "content/stars/StarPageLoading.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATStageData.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/NaviBarView.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

BrandStarViewController::BrandStarViewController(qint64 uid, int type)
    // Shows are listed as they come, a show listed already included.
    : StarPageController(uid, type, StarHeader::Layout::RunwayBrand, 40, {.pageSize = kPageSize, .keepsRepeats = true})
{
    paging::followInFooter(paging_, this, dataSource);
}

BrandStarViewController::~BrandStarViewController() = default;

void BrandStarViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    auto self = std::static_pointer_cast<BrandStarViewController>(shared_from_this());
    trackedViewName = QStringLiteral("T台品牌主页");
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));

    tableView = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 64}, {w, h - 64}}, ui::TableViewStyle::Plain);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    tableView->setHidden(!userData);
    view()->addSubview(tableView);
    mainScrollView = tableView;

    naviBar = NaviBarView::create(1, 2);
    if (naviBar->rightButton)
        naviBar->rightButton->setHidden(true);
    naviBar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    naviBar->setTitle(userData && !userData->naviTitle.isEmpty() ? userData->naviTitle : QStringLiteral("T台"));
    view()->addSubview(naviBar);
}

void BrandStarViewController::showRecord()
{
    dropHeader();
    tableView->setHidden(false);
    tableView->reloadData();
}

void BrandStarViewController::recordFailed()
{
    if (tableView)
        tableView->setHidden(false);
}

void BrandStarViewController::requestPage(const PagedList::Ask& ask)
{
    starpages::requestPageOf(*this, ask, &QOVADotNetAPIManager::getTStageListWithPage);
}

void BrandStarViewController::stopLoading()
{
    animatingView_.reset();
    paging::showLoadedMore(*loadMoreCell(), dataSource->noMoreData);
    if (tableView)
        tableView->reloadData();
}

QList<std::shared_ptr<QOVATStageData>> BrandStarViewController::shows() const
{
    QList<std::shared_ptr<QOVATStageData>> out;
    for (const auto& item : dataSource->listArray())
        if (auto show = std::dynamic_pointer_cast<QOVATStageData>(item))
            out.append(show);
    return out;
}

std::shared_ptr<QOVALoadMoreCell> BrandStarViewController::loadMoreCell()
{
    if (!loadMoreCell_)
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QOVALoadMoreCell::kReuseIdentifier);
    return loadMoreCell_;
}

void BrandStarViewController::dropHeader()
{
    headerView_.reset();
}

void BrandStarViewController::userDoComment()
{
    if (!userData)
        return;
    ++userData->discussCount;
    dropHeader();
    if (tableView)
        tableView->reloadData();
}

void BrandStarViewController::naviBarRightPressed(ui::Button&)
{
    const auto list = shows();
    if (!userData || list.isEmpty() || !share)
        return;
    share(userData->shareLink, userData->userId, list.first()->smallCoverImage);
}

void BrandStarViewController::selectTStageWithTStageData(const std::shared_ptr<QOVATStageData>& show)
{
    if (!show)
        return;
    if (auto detail = screens::directory().content.tStageDetail(show->mediaId))
        pushViewController(detail, true);
}

// Table.

bool BrandStarViewController::implements(ui::TableViewDataSource::Op op) const
{
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool BrandStarViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader;
}

bool BrandStarViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

int BrandStarViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    if (section != 1 || !userData || !dataSource->isRequested)
        return 0;
    const int n = int(dataSource->listArray().size());
    if (n == 0)
        return 1;
    return (n + 1) / 2 + 1;
}

std::shared_ptr<ui::TableViewCell> BrandStarViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    const auto list = shows();
    if (list.isEmpty()) {
        auto cell = std::dynamic_pointer_cast<NoneMyDressImpressListCell>(
            table.dequeueReusableCellWithIdentifier(QStringLiteral("NoneMyDressImpressListCell")));
        if (!cell)
            cell = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, QStringLiteral("NoneMyDressImpressListCell"));
        cell->setNoneDisplayText(kEmptyText, 1);
        return cell;
    }
    const int pairs = int((list.size() + 1) / 2);
    if (path.row >= pairs) {
        auto more = loadMoreCell();
        if (dataSource->noMoreData) {
            more->morePromptLabel->setText(QStringLiteral("没有更多数据啦～"));
            more->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
        }
        return more;
    }
    auto cell = std::dynamic_pointer_cast<NewTStageBrandCell>(table.dequeueReusableCellWithIdentifier(NewTStageBrandCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<NewTStageBrandCell>();
        cell->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
        cell->delegate = std::static_pointer_cast<QOVASelectTStageDelegate>(std::static_pointer_cast<BrandStarViewController>(shared_from_this()));
    }
    const int left = path.row * 2;
    cell->layoutWithLTStageData(list.at(left), left + 1 < list.size() ? list.at(left + 1) : nullptr);
    return cell;
}

double BrandStarViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    const int n = int(dataSource->listArray().size());
    if (n == 0)
        return kEmptyRowHeight;
    return path.row >= (n + 1) / 2 ? kLoadMoreHeight : NewTStageBrandCell::rowHeight();
}

std::shared_ptr<ui::View> BrandStarViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    if (section == 0)
        return headerView();
    if (section == 1)
        return animatingView();
    return nullptr;
}

double BrandStarViewController::heightForHeaderInSection(ui::TableView& table, int section)
{
    auto v = viewForHeaderInSection(table, section);
    return v ? v->height() : 0;
}

void BrandStarViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    loadMoreNearEnd(scrollView);
}
