/*
 * Lists the outfits the service picks for the user's favourite tags, twenty per page, with each
 * outfit's tags in its cell. The constructor seeds the data source from the local cache, or with
 * an empty one, and marks it requested. As a result, startLoadData reloads only when the source
 * asks for a refresh or a caller clears that mark. requestPage drops replies that arrive after the
 * screen is gone or after a newer request. A good first page is stamped and written back to the
 * cache. Cells and heights both pass the outfit's tagsArray to CustomSuitListCell.
 */
#include "outfits/feeds/CustomSuitListViewController.h"

#include "outfits/feeds/CustomSuitListCell.h"
#include "outfits/feeds/MineCustomTagsViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/clock.h"
#include "storage/QOVALocalDataManager.h"

CustomSuitListViewController::CustomSuitListViewController()
{
    auto cached = QOVALocalDataManager::loadCustomSuitCacheFromLocal();
    if (!cached)
        cached = std::make_shared<QOVAStyleDataSource>();
    // Counting the cached list as requested lets the first appearance show it without a network
    // call. The tag selector clears this mark on the list it creates, to force a reload.
    cached->isRequested = true;
    setDataSource(cached);
}

CustomSuitListViewController::~CustomSuitListViewController() = default;

void CustomSuitListViewController::viewDidLoad()
{
    QOVASuitListViewController::viewDidLoad();
    if (auto bar = naviBarView.lock()) {
        bar->setTitle(QStringLiteral("定制搭配"));
        if (bar->rightButton)
            bar->rightButton->setImage(CommonUtils::imageFromFile(QStringLiteral("pinkStarIcon@2x.png")), ui::ControlStates::Normal);
    }
}

void CustomSuitListViewController::viewDidAppear(bool animated)
{
    QOVASuitListViewController::viewDidAppear(animated);
    // Cleared after the first tip, so returning to the screen does not show it again.
    if (shouldPopNotice) {
        CommonUtils::popTipWithMessage(kNotice);
        shouldPopNotice = false;
    }
}

void CustomSuitListViewController::startLoadData()
{
    auto ds = dataSource();
    if (!ds->isRequested || ds->needRefresh())
        refreshView();
}

void CustomSuitListViewController::requestPage(const PagedList::Ask& ask)
{
    // A weak pointer keeps a pending request from holding a closed screen alive. isCurrent then
    // discards replies for an ask that has been replaced.
    std::weak_ptr<CustomSuitListViewController> weak =
        std::static_pointer_cast<CustomSuitListViewController>(shared_from_this());
    QOVADotNetAPIManager::getSuitListByFavoriteTagsWithPage(ask.page, 20, [weak, ask](const QOVASuitList& suits, const DotNetError& error) {
        auto self = weak.lock();
        if (!self || !self->paging().isCurrent(ask))
            return;
        if (error) {
            self->failLoading(ask, error->message);
            return;
        }
        // Only a first page that loadSuitDataSuccess accepts is stamped and cached. Later pages
        // never touch the cache.
        if (self->loadSuitDataSuccess(ask, suits) && ask.page == 1) {
            ask.holder->lastRefreshTime = base::now();
            QOVALocalDataManager::saveCustomSuitCacheToLocal(*ask.holder);
        }
    });
}

bool CustomSuitListViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Adds the right bar button to whatever the base list already handles.
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVASuitListViewController::implements(op);
}

void CustomSuitListViewController::naviBarRightPressed(ui::Button&)
{
    screens::directory().appShell.pushViewController(std::make_shared<MineCustomTagsViewController>());
}

std::shared_ptr<ui::View> CustomSuitListViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
    auto cell = view.dequeueReusableViewForClass<CustomSuitListCell>();
    if (!cell) {
        // The column width is truncated to int for the cell. The delegate is set only on a new
        // cell, because a dequeued one keeps the delegate it was given.
        cell = CustomSuitListCell::initWithColumnWidth(int(view.colWidth()));
        cell->setDelegate(std::static_pointer_cast<QOVASuitListViewController>(shared_from_this()));
    }
    auto suit = suitAt(index);
    cell->fillCellWithObject(view, suit, index);
    // A missing outfit gets an empty tag list. heightForRowAtIndex uses the same rule, so the
    // laid-out cell matches the height the list reserved.
    cell->layoutCellWithSuitData(suit, suit ? suit->tagsArray : QStringList(), true);
    return cell;
}

double CustomSuitListViewController::heightForRowAtIndex(WFCollectionView& view, int index)
{
    auto suit = suitAt(index);
    return CustomSuitListCell::heightForCellWithSuitData(suit, suit ? suit->tagsArray : QStringList(), true, view.colWidth());
}
