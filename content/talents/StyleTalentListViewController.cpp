// The talent lists: which request a type sends, the refresh and paging
// cycle, the pull header and the rows.

#include "content/talents/StyleTalentListViewController.h"

#include "content/talents/TalentCells.h"

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "core/QOVATalentData.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/label.h"
#include "ui/NaviBarView.h"
#include "ui/PagingAnimation.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/TouchAbleTableView.h"

StyleTalentListViewController::StyleTalentListViewController(const QString& titleStr, int type)
    : styleType(titleStr == QStringLiteral("店主") ? 9 : type)
    , titleString(titleStr)
{
}

std::shared_ptr<QOVALoadMoreCell> StyleTalentListViewController::loadMoreCell()
{
    if (!loadMoreCell_)
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QOVALoadMoreCell::kReuseIdentifier);
    return loadMoreCell_;
}

void StyleTalentListViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    auto self = std::static_pointer_cast<StyleTalentListViewController>(shared_from_this());
    trackedViewName = QStringLiteral("达人%1页面").arg(titleString);

    tableView = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 0}, {w, h}}, ui::TableViewStyle::Plain);
    tableView->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    tableView->setTag(kTableTag);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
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
    if (dataArray.isEmpty())
        refreshView();
}

void StyleTalentListViewController::didReceiveMemoryWarning()
{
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
    if (isLoading || !tableView)
        return;
    auto table = tableView;
    table->setContentOffset({0, 0});
    std::weak_ptr<StyleTalentListViewController> weak = std::static_pointer_cast<StyleTalentListViewController>(shared_from_this());
    paging::animateAllowingTouches([table] {
        auto inset = table->contentInset();
        inset.top = 61;
        table->setContentInset(inset);
        table->setContentOffset({0, -61});
    }, [weak](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        auto table = self->tableView;
        if (self->isLoading) {
            paging::animateAllowingTouches([table] {
                table->setContentInset({});
                table->setContentOffset({0, 0});
            });
            return;
        }
        self->refreshHeader->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
        self->refreshHeader->aivInR->startAnimating();
        if (self->dataArray.isEmpty())
            table->setUserInteractionEnabled(false);
        self->refreshData();
    });
}

void StyleTalentListViewController::refreshData()
{
    isRefreshing = true;
    loadTalentListWithPage(1, kPageSize);
}

void StyleTalentListViewController::loadMoreData()
{
    if (isMoreTalent)
        loadTalentListWithPage(currentPage + 1, kPageSize);
}

void StyleTalentListViewController::startLoading()
{
    isLoading = true;
    if (isRefreshing) {
        refreshHeader->aivInR->startAnimating();
        refreshHeader->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
    } else {
        auto more = loadMoreCell();
        more->aivInM->startAnimating();
        more->morePromptLabel->setText(QStringLiteral("正在奋力加载，稍等一下下"));
    }
}

void StyleTalentListViewController::loadTalentListWithPage(int page, int pageSize)
{
    const int bit = 1 << styleType;
    if (styleType < 1 || styleType > 9)
        return;
    startLoading();
    std::weak_ptr<StyleTalentListViewController> weak = std::static_pointer_cast<StyleTalentListViewController>(shared_from_this());
    auto done = [weak, page](const QList<std::shared_ptr<QOVATalentData>>& talents, const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (error) {
            const QString message = QOVADotNetClient::displayText(*error);
            base::after(2.0, [weak, message] {
                if (auto self = weak.lock())
                    self->stopLoading();
                CommonUtils::popTipWithMessage(message);
            });
            return;
        }
        self->currentPage = page;
        self->getTalentListSuccess(talents);
    };
    if (bit & 0x3E)
        QOVADotNetAPIManager::getStyleListWithStyle(styleType, page, pageSize, done);
    else if (bit & 0xC0)
        QOVADotNetAPIManager::getRoleListWithRole(styleType == 6 ? 2 : 1, page, pageSize, done);
    else if (bit & 0x300)
        QOVADotNetAPIManager::getCategoryUserListWithPage(page, pageSize, titleString, done);
}

void StyleTalentListViewController::getTalentListSuccess(const QList<std::shared_ptr<QOVATalentData>>& talents)
{
    if (currentPage == 1)
        dataArray.clear();
    if (!talents.isEmpty()) {
        isMoreTalent = true;
        dataArray.append(talents);
    } else {
        isMoreTalent = false;
    }
    stopLoading();
    if (tableView)
        tableView->reloadData();
}

void StyleTalentListViewController::stopLoading()
{
    isLoading = false;
    if (!tableView)
        return;
    tableView->setUserInteractionEnabled(true);
    if (isRefreshing) {
        isRefreshing = false;
        auto table = tableView;
        auto header = refreshHeader;
        paging::animateAllowingTouches([table, header] {
            table->setContentInset({});
            table->setContentOffset({0, 0});
            header->loadingMMView->setAlpha(0);
        }, [header](bool) { header->aivInR->stopAnimating(); });
        return;
    }
    auto more = loadMoreCell();
    more->aivInM->stopAnimating();
    more->morePromptLabel->setText(isMoreTalent ? QStringLiteral("加载更多") : QStringLiteral("没有更多数据啦～"));
}

bool StyleTalentListViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::DidSelectRow;
}

bool StyleTalentListViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll || op == ui::ScrollViewDelegate::Op::DidEndDragging;
}

int StyleTalentListViewController::numberOfRowsInSection(ui::TableView&, int)
{
    const int n = int(dataArray.size());
    return n > 3 ? n + 1 : n;
}

std::shared_ptr<ui::TableViewCell> StyleTalentListViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    if (path.row >= dataArray.size()) {
        auto more = loadMoreCell();
        if (!isMoreTalent)
            more->morePromptLabel->setText(QStringLiteral("没有更多数据啦～"));
        return more;
    }
    const auto& talent = dataArray.at(path.row);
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
    if (path.row >= dataArray.size())
        return 30;
    return usesRankingCards() ? RankingTalentCell::kHeight : StyleTalentCell::kHeight;
}

void StyleTalentListViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    table.deselectRowAtIndexPath(path, true);
    if (path.row >= dataArray.size())
        return;
    const auto& talent = dataArray.at(path.row);
    goUserDetailWithUid(talent->userId, talent->userType);
}

void StyleTalentListViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    if (isLoading)
        return;
    const double y = scrollView.contentOffset().y;
    refreshHeader->followPull(y, -40, -40);
    if (isMoreTalent && y > 0 && y + scrollView.height() > scrollView.contentSize().height - 30)
        loadMoreData();
}

void StyleTalentListViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    if (isLoading || scrollView.contentOffset().y >= -40)
        return;
    std::weak_ptr<ui::View> weakList = scrollView.weak_from_this();
    paging::animateAllowingTouches([weakList] {
        if (auto list = std::static_pointer_cast<ui::ScrollView>(weakList.lock())) {
            auto inset = list->contentInset();
            inset.top = 65;
            list->setContentInset(inset);
        }
    });
    refreshData();
}
