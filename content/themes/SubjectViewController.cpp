// The theme list: loading, paging, the theme cache and where a tap goes.

#include "content/themes/SubjectViewController.h"

#include "content/themes/FashionExpressCell.h"

#include "app/QOVAAppLinkManager.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/NaviBarView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/run_loop.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "platform/views/label.h"
#include "ui/PagedListFooter.h"
#include "ui/PagingAnimation.h"
#include "storage/QOVALocalDataManager.h"

namespace {

// Builds the default routing on the link router. goMediaDetail and parseLink pass false for their
// extra flags, and each click report sends the media id with the fixed argument 3.
SubjectViewController::Routing routerRouting()
{
    return {
        [](qint64 mediaId, int type) { return QOVAAppLinkManager::sharedManager().goMediaDetail(mediaId, type, false); },
        [](const QString& link) { return QOVAAppLinkManager::sharedManager().parseLinkUrl(link, false, false); },
        [](qint64 mediaId) { QOVADotNetAPIManager::clickOnAdvertisementWithId(mediaId, 3); },
    };
}

} // namespace

// The untagged list starts from the theme cache, so its cached first page is in the data source
// before any request is sent.
SubjectViewController::SubjectViewController()
    : routing(routerRouting())
{
    setDataSource(QOVALocalDataManager::loadSubjectDataFromLocal());
    trackedViewName = QStringLiteral("主题主页面");
    // Each constructor ends here, so every paging change reaches startLoading or endLoading.
    followPaging();
}

// The tagged list starts empty with a style data source for the tag; received never caches it
// because tagName is not empty.
SubjectViewController::SubjectViewController(const QString& tag)
    : tagName(tag)
    , routing(routerRouting())
{
    setDataSource(std::make_shared<QOVAStyleDataSource>(tag));
    trackedViewName = QStringLiteral("主题主页面");
    followPaging();
}

void SubjectViewController::followPaging()
{
    // The piece lives in the screen: `this` outlives each call.
    paging().setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        // Asked means a request is starting; any other change, such as Loaded or Failed, ends the
        // load.
        if (change == PagedList::Change::Asked)
            startLoading();
        else
            endLoading(ask, change);
    });
}

bool SubjectViewController::shouldRefreshOnAppear(bool listEmpty, bool needRefresh, bool newSubject)
{
    // Any one reason is enough: a full list with needRefresh false still refreshes when
    // haveNewSubject is true.
    return listEmpty || needRefresh || newSubject;
}

void SubjectViewController::openItem(const QOVAExpressData& item, const Routing& routing)
{
    // The detail screen wins: when goMediaDetail reports it opened something, the link is neither
    // followed nor reported. Only a false answer, or a missing hook, plus a non-empty jump link
    // leads to parseLink and reportClick. Each hook is tested before it is called.
    if (routing.goMediaDetail && routing.goMediaDetail(item.mediaId, item.type))
        return;
    if (item.parseLink.isEmpty())
        return;
    if (routing.parseLink)
        routing.parseLink(item.parseLink);
    if (routing.reportClick)
        routing.reportClick(item.mediaId);
}

void SubjectViewController::viewDidLoad()
{
    QOVATableViewController::viewDidLoad();
    // The table covers the whole screen; the header is 65 high, the same top inset a pull sets in
    // scrollViewDidEndDragging.
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    auto table = tableView.lock();
    table->setFrame({{0, 0}, {w, h}});
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
    if (auto header = headerView.lock()) {
        header->setFrame({{0, 0}, {w, 65}});
        table->setTableHeaderView(header);
    }
    mainScrollView = table;
    // The bar lies above the list's top edge.
    if (auto bar = naviBarView.lock()) {
        bar->setTitle(QStringLiteral("主题"));
        view()->bringSubviewToFront(bar.get());
    }
}

void SubjectViewController::viewWillAppear(bool animated)
{
    QOVATableViewController::viewWillAppear(animated);
    view()->setUserInteractionEnabled(true);
}

void SubjectViewController::viewDidAppear(bool animated)
{
    QOVATableViewController::viewDidAppear(animated);
    auto ds = dataSource();
    // The flag is cleared before refreshView, so a later appearance does not refresh again for the
    // same news.
    if (shouldRefreshOnAppear(ds->listArray().isEmpty(), ds->needRefresh(), haveNewSubject)) {
        haveNewSubject = false;
        refreshView();
    }
}

void SubjectViewController::requestPage(const PagedList::Ask& ask)
{
    // The reply holds only a weak pointer: a screen closed before the reply arrives is not kept
    // alive, and the reply is dropped.
    std::weak_ptr<SubjectViewController> weak = std::static_pointer_cast<SubjectViewController>(shared_from_this());
    auto done = [weak, ask](const QList<std::shared_ptr<QOVAExpressData>>& items, const DotNetError& error) {
        auto self = weak.lock();
        // isCurrent drops late replies. If the list was refreshed again while this page was out,
        // the older reply is ignored.
        if (!self || !self->paging().isCurrent(ask))
            return;
        // The message is copied now, because the delayed block runs 2 seconds later. It marks the
        // ask failed and shows the tip only if the screen still exists.
        if (error) {
            // The list stays as it was; the indicators stop a little later.
            const QString message = error->message;
            base::after(2.0, [weak, message, ask] {
                if (auto self = weak.lock()) {
                    self->paging().failed(ask);
                    CommonUtils::popTipWithMessage(message);
                }
            });
            return;
        }
        self->received(ask, items);
    };
    // A non-empty tag picks the by-tag request. Both requests ask for kPageSize items and share
    // the same callback.
    if (!tagName.isEmpty())
        QOVADotNetAPIManager::getMediaListByTag(tagName, ask.page, kPageSize, done);
    else
        QOVADotNetAPIManager::getMediaListWithPage(ask.page, kPageSize, done);
}

void SubjectViewController::received(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVAExpressData>>& items)
{
    // Any reply without an error stamps the holder's refresh time first. Only a refresh of the
    // untagged list whose page loaded() accepts is written to the cache.
    ask.holder->lastRefreshTime = base::now();
    // An empty page, and only that, ends the list.
    if (paging().loaded(ask, items) && ask.refresh && tagName.isEmpty())
        QOVALocalDataManager::saveSubjectDataToLocal(*ask.holder);
}

void SubjectViewController::endLoading(const PagedList::Ask& ask, PagedList::Change change)
{
    // ds is the holder this ask was made for. The animation completion captures it, so it clears
    // isLoading on that same holder.
    auto ds = ask.holder;
    waitingView()->stopAnimating();
    auto table = tableView.lock();
    if (ask.refresh) {
        // A failed refresh keeps the list loading until the header is back;
        // after a page the list may load more at once.
        const bool holdLoading = change == PagedList::Change::Failed;
        // While a failed refresh slides back, isLoading makes scrollViewDidEndDragging return
        // early, so a pull during the animation cannot start another refresh. The completion
        // clears the flag.
        if (holdLoading)
            ds->isLoading = true;
        auto header = headerView.lock();
        if (header) {
            header->aivInR->stopAnimating();
            header->refreshPromptLabel->setText(QStringLiteral("下拉可更新"));
        }
        std::weak_ptr<SubjectViewController> weak = std::static_pointer_cast<SubjectViewController>(shared_from_this());
        paging::animateAllowingTouches([table, header] {
            if (table) {
                // This undoes the 65-point top inset set when the pull began, and snaps a negative
                // offset back to 0.
                table->setContentInset({});
                if (table->contentOffset().y < 0)
                    table->setContentOffset({0, 0});
            }
            if (header)
                header->loadingMMView->setAlpha(0);
        }, [weak, ds, holdLoading](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            // After a refresh, refreshViewRunning drops only once the header has slid back.
            self->refreshViewRunning = false;
            if (holdLoading)
                ds->isLoading = false;
        });
    }
    // This runs for every later page and for a refresh that loaded. A failed refresh leaves the
    // load-more prompt unchanged.
    if (!ask.refresh || change == PagedList::Change::Loaded) {
        // Brings the load-more prompt up to date.
        paging::showLoadedMore(*loadMoreCell(), ds->noMoreData);
        refreshViewRunning = false;
    }
    // Every end of a load reloads the table and re-enables its touches, whether it succeeded or
    // failed.
    if (table) {
        table->reloadData();
        table->setUserInteractionEnabled(true);
    }
}

bool SubjectViewController::implements(ui::TableViewDataSource::Op) const
{
    return false;
}

bool SubjectViewController::implements(ui::TableViewDelegate::Op op) const
{
    // Only row heights and selection are answered; other optional delegate calls get the table's
    // defaults.
    return op == ui::TableViewDelegate::Op::HeightForRow || op == ui::TableViewDelegate::Op::DidSelectRow;
}

int SubjectViewController::numberOfRowsInSection(ui::TableView&, int)
{
    const int items = int(dataSource()->listArray().size());
    // One extra row holds the load-more cell, but only when there are items: 10 items give 11
    // rows, 0 items give 0 rows.
    return items == 0 ? 0 : items + 1;
}

std::shared_ptr<ui::TableViewCell> SubjectViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    const auto& list = dataSource()->listArray();
    // A row at or past the list size is the load-more cell, marked finished when noMoreData is
    // set.
    if (path.row >= list.size()) {
        auto more = loadMoreCell();
        if (dataSource()->noMoreData)
            paging::showLoadedMore(*more, true);
        return more;
    }
    auto cell = std::dynamic_pointer_cast<FashionExpressCell>(
        table.dequeueReusableCellWithIdentifier(FashionExpressCell::kReuseIdentifier));
    // The dequeue may give nothing or another type of cell; a new card cell is made then.
    if (!cell)
        cell = std::make_shared<FashionExpressCell>();
    cell->setFashionExpress(std::dynamic_pointer_cast<QOVAExpressData>(list.at(path.row)));
    return cell;
}

double SubjectViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    const auto& list = dataSource()->listArray();
    // The load-more row is 30 high. An entry that is not a QOVAExpressData gets height 0.
    if (path.row >= list.size())
        return 30;
    auto item = std::dynamic_pointer_cast<QOVAExpressData>(list.at(path.row));
    return item ? FashionExpressCell::heightForCellWithFashionExpress(*item) : 0;
}

void SubjectViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    const auto list = dataSource()->listArray();
    // Tapping the load-more row asks for the next page instead of opening anything, and that row
    // is not deselected.
    if (path.row >= list.size()) {
        loadMoreData();
        return;
    }
    if (auto item = std::dynamic_pointer_cast<QOVAExpressData>(list.at(path.row)))
        openItem(*item, routing);
    table.deselectRowAtIndexPath(path, true);
}

void SubjectViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    // A refresh starts only when no load runs and the pull went past 60: an offset of -61
    // refreshes, -60 does not.
    if (dataSource()->isLoading || scrollView.contentOffset().y >= -60)
        return;
    std::weak_ptr<ui::View> list = scrollView.weak_from_this();
    // A top inset of 65 holds the header open while the refresh runs; endLoading sets it back to
    // zero. The scroll view is held weakly inside the animation.
    ui::animate(0.1, 0, ui::AnimationOption::AllowUserInteraction, [list] {
        if (auto l = std::static_pointer_cast<ui::ScrollView>(list.lock())) {
            auto inset = l->contentInset();
            inset.top = 65;
            l->setContentInset(inset);
        }
    });
    refreshData();
}
