// The liked or published goods waterfall: loads, paging, the cache of the
// first page of all liked goods, the category filter and the goods taps.

#include "profile/CollectGoodsViewController.h"

#include "profile/ProfileMetrics.h"

#include "goods/lists/GoodsCollectionCell.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/dispatch.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"

namespace collect_goods {

const ui::Color kGoodsPageGrey = ui::Color::rgb255(250, 250, 250);
const QString kLikedTitle = QStringLiteral("我喜欢的宝贝");

} // namespace collect_goods

using namespace collect_goods;

// Starts at page 1 and fills the list from the local cache of liked goods, so the screen has rows
// before the first reply. The cache is loaded even for the published list, which
// setIsGetUserList(true) then clears.
CollectGoodsViewController::CollectGoodsViewController()
    : dataSource(std::make_shared<QOVAStyleDataSource>(QStringLiteral("收藏的宝贝")))
{
    dataSource->page = 1;
    if (auto cached = QOVALocalDataManager::loadMyCollectDataFromLocal())
        dataSource->addArrayData(*cached);
    // The piece lives in the screen: `this` outlives each call.
    paging_.setHolder(dataSource);
    paging_.setFetch([this](const PagedList::Ask& ask) { loadCollectListWithPage(ask); });
    // paging_ calls back to fetch each page and to report each change. On Asked, a refresh spins
    // the waiting view and a next page shows the footer's loading state; any other change ends the
    // loading display.
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change != PagedList::Change::Asked)
            stopLoading(ask.refresh);
        else if (ask.refresh)
            waitingView()->startAnimating();
        else
            paging::showLoadingMore(*loadMoreCell());
    });
}

CollectGoodsViewController::~CollectGoodsViewController() = default;

std::shared_ptr<CollectGoodsViewController> CollectGoodsViewController::self()
{
    return std::static_pointer_cast<CollectGoodsViewController>(shared_from_this());
}

void CollectGoodsViewController::setIsGetUserList(bool published)
{
    // Switching to the published list drops the cached liked goods the constructor loaded.
    // Switching back does not reload them.
    isGetUserList_ = published;
    if (published)
        dataSource->cleanData();
}

std::shared_ptr<QOVALoadMoreCell> CollectGoodsViewController::loadMoreCell()
{
    // Made on first use, at screen width and 30 points tall. didReceiveMemoryWarning may release
    // it, and the next call then makes a new one.
    if (!loadMoreCell_) {
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>();
        loadMoreCell_->setFrame({{0, 0}, {profile::screenWidth(), 30}});
    }
    return loadMoreCell_;
}

QString CollectGoodsViewController::emptyText() const
{
    return isGetUserList_ ? QStringLiteral("哎哟，还没有发布任何宝贝哦~ ") : QStringLiteral("快快去寻找你喜欢的宝贝吧～");
}

void CollectGoodsViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    trackedViewName = isGetUserList_ ? QStringLiteral("店主发布的宝贝页面") : QStringLiteral("我喜欢的商品页面");
    view()->setBackgroundColor(kGoodsPageGrey);
    const double w = profile::screenWidth();
    const double h = profile::screenHeight();
    auto me = self();
    auto waterfall = std::make_shared<TouchAbleCollectionView>(ui::Rect{{0, 65}, {w, h - 65}});
    waterfall->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(me));
    waterfall->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    waterfall->collectionViewDataSource = std::static_pointer_cast<WFCollectionViewDataSource>(me);
    waterfall->collectionViewDelegate = std::static_pointer_cast<WFCollectionViewDelegate>(me);
    waterfall->edgeBlank = 15;
    waterfall->listBlank = 10;
    waterfall->topBlank = 10;
    waterfall->setBackgroundColor(kGoodsPageGrey);
    view()->addSubview(waterfall);
    collectionView_ = waterfall;
    mainScrollView = waterfall;
    // The login tip shows only when liked goods are already listed (from the cache) and the user
    // is not registered.
    if (!isGetUserList_ && !dataSource->listArray().isEmpty() && !QOVADotNetAPIManager::isUserRegistered())
        waterfall->setHeaderView(LoginTipView::viewWithTipMessage(QStringLiteral("你还没有登录，登录后喜欢的宝贝才能永久保存哦~ ")));

    auto bar = NaviBarView::create(1, 5);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(me);
    bar->setTitle(isGetUserList_ ? QStringLiteral("发布的宝贝") : kLikedTitle);
    if (isGetUserList_)
        bar->rightButton->setHidden(true); // the filter lists liked goods only
    else
        bar->rightButton->setImage(CommonUtils::imageFromFile(QStringLiteral("threeBarsPurple@2x.png")), ui::ControlStates::Normal);
    view()->addSubview(bar);
    naviBarView_ = bar;
}

void CollectGoodsViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    // Refreshes in three cases: an empty published list, an anonymous re-login (which first clears
    // the listed goods), or a list never requested. Otherwise the rows already listed stay.
    if (isGetUserList_ && dataSource->listArray().isEmpty()) {
        refreshData();
        return;
    }
    if (QOVAGlobalInstance::sharedInstance()->isAnonymousReLogged) {
        dataSource->cleanData();
        refreshData();
        return;
    }
    if (!dataSource->isRequested)
        refreshData();
}

void CollectGoodsViewController::didReceiveMemoryWarning()
{
    // This is checked before the base call runs. The footer is released only when the view is
    // loaded but in no window.
    const bool dropping = isViewLoaded() && !viewIfLoaded()->window();
    QOVAViewController::didReceiveMemoryWarning();
    if (dropping)
        loadMoreCell_.reset();
}

// Loading ------------------------------------------------------------------------

void CollectGoodsViewController::refreshData()
{
    paging_.refresh();
}

void CollectGoodsViewController::loadMoreData()
{
    paging_.loadMore();
}

void CollectGoodsViewController::loadCollectListWithPage(const PagedList::Ask& ask)
{
    // The reply holds the screen weakly, so a screen that has gone ignores it. isCurrent also
    // drops a reply to an ask that is no longer the current one, such as one sent before a
    // category change.
    std::weak_ptr<CollectGoodsViewController> weak = self();
    auto done = [weak, ask](const QList<std::shared_ptr<QOVAGoodsInfoData>>& goods, const std::optional<net::Error>& error) {
        auto screen = weak.lock();
        if (!screen || !screen->paging_.isCurrent(ask))
            return;
        if (error) {
            screen->failList(error->message, ask);
            return;
        }
        screen->getMyCollectSuccess(ask, goods);
    };
    // The two calls take page and page size in opposite orders. Liked goods are asked with user id
    // 0 and the chosen category, which is empty for all goods.
    if (isGetUserList_)
        QOVADotNetAPIManager::getGoodsListWithUserId(userId, ask.pageSize, ask.page, done);
    else
        QOVADotNetAPIManager::getGoodsCollectListWithUserID(0, ask.page, ask.pageSize, categoryName, done);
}

void CollectGoodsViewController::failList(const QString& message, const PagedList::Ask& ask)
{
    std::weak_ptr<CollectGoodsViewController> weak = self();
    // The failure tip waits kFailureDelay. It shows only if paging_ still accepts the failure of
    // this ask.
    base::after(kFailureDelay, [weak, message, ask] {
        auto screen = weak.lock();
        if (screen && screen->paging_.failed(ask))
            CommonUtils::popTipWithMessage(message);
    });
}

void CollectGoodsViewController::getMyCollectSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVAGoodsInfoData>>& goods)
{
    const bool refreshing = ask.refresh;
    // A refresh replaces the list: the old rows go, and the load-more footer is set only when the
    // first page has goods.
    if (refreshing) {
        dataSource->mutableListArray().clear();
        if (auto waterfall = collectionView())
            waterfall->setFooterView(goods.isEmpty() ? nullptr : std::static_pointer_cast<ui::View>(loadMoreCell()));
        // The cache holds the first page of all liked goods, never a filtered one.
        if (!isGetUserList_ && categoryName.isEmpty())
            QOVALocalDataManager::saveMyCollectDataToLocal(goods);
    }
    // The page, its end and the load's end (stopLoading) go through the piece.
    paging_.loaded(ask, goods);
    reloadCollectionViewWithHeaderChanged(refreshing);
}

// Runs from paging_'s changed callback when a load ends, and directly on a category change. After
// a next-page load, the footer shows either more or its end, following noMoreData.
void CollectGoodsViewController::stopLoading(bool refreshed)
{
    waitingView()->stopAnimating();
    if (!refreshed)
        paging::showLoadedMore(*loadMoreCell(), dataSource->noMoreData);
}

void CollectGoodsViewController::reloadCollectionViewWithHeaderChanged(bool headerChanged)
{
    auto waterfall = collectionView();
    if (!waterfall)
        return;
    // Picks one of three headers: the login tip for a non-empty liked list of an unregistered
    // user, a 300-point empty-text cell for an empty list, or none.
    if (headerChanged) {
        const bool empty = dataSource->listArray().isEmpty();
        if (!empty && !isGetUserList_ && !QOVADotNetAPIManager::isUserRegistered()) {
            waterfall->setHeaderView(LoginTipView::viewWithTipMessage(QStringLiteral("你还没有登录，登录后喜欢的宝贝才能永久保存哦~ ")));
        } else if (empty) {
            const double w = profile::screenWidth();
            auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 300}});
            auto cell = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default,
                                                                     QStringLiteral("NoneMyDressImpressListCell"));
            cell->setFrame({{0, 0}, {w, 300}});
            cell->setNoneDisplayText(emptyText(), 1);
            holder->addSubview(cell);
            waterfall->setHeaderView(holder);
        } else {
            waterfall->setHeaderView(nullptr);
        }
    }
    waterfall->reloadData();
}

// Bar and filter -------------------------------------------------------------------

bool CollectGoodsViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Claims both bar buttons; every other operation answers as the base controller does.
    return op == QOVANaviBarDelegate::Op::LeftPressed || op == QOVANaviBarDelegate::Op::RightPressed
        || QOVAViewController::implements(op);
}

void CollectGoodsViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}

void CollectGoodsViewController::naviBarRightPressed(ui::Button&)
{
    // The published list hides this button, and a press still reaching here is ignored.
    if (isGetUserList_)
        return;
    auto filter = std::make_shared<QOVAFilterViewController>(2);
    filter->categoryName = categoryName;
    // The filter reports its choice back through didSelectCategory and holds this screen only
    // weakly.
    filter->filterViewDelegate = std::weak_ptr<QOVAFilterViewDelegate>(self());
    presentViewController(filter, true);
}

void CollectGoodsViewController::didSelectCategory(const std::optional<QString>& name)
{
    // A null name means all goods, the same as empty, and picking the current category again does
    // nothing. Example: with category "A" loading a page, picking "B" retitles the bar, drops that
    // page through filterChanged, ends its loading display and starts a refresh under "B".
    const QString chosen = name.value_or(QString());
    if (chosen == categoryName)
        return;
    categoryName = chosen;
    if (auto bar = naviBarView())
        bar->setTitle(chosen.isEmpty() ? kLikedTitle : chosen);
    if (dataSource->isLoading) {
        // The page on its way is of the category left: it is dropped.
        const bool refreshing = dataSource->isRefreshing;
        // isRefreshing was read before this call, so stopLoading still knows whether the dropped
        // load was a refresh or a next page.
        paging_.filterChanged();
        stopLoading(refreshing);
    }
    refreshData();
}

// Waterfall ------------------------------------------------------------------------

int CollectGoodsViewController::numberOfRowsInCollectionView(WFCollectionView&)
{
    return int(dataSource->listArray().size());
}

std::shared_ptr<ui::View> CollectGoodsViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
    // Cells are reused. Only a new cell is given the column width and this screen as its tap
    // delegate; a reused cell keeps both.
    auto cell = view.dequeueReusableViewForClass<GoodsCollectionCell>();
    if (!cell) {
        cell = GoodsCollectionCell::initWithColumnWidth(int(view.colWidth()));
        cell->delegate = std::static_pointer_cast<QOVASelectGoodsDelegate>(self());
    }
    const auto& list = dataSource->listArray();
    // An index outside the list fills the cell with null instead of reading past the end;
    // heightForRowAtIndex guards the same way.
    cell->fillCellWithObject(view, index >= 0 && index < list.size() ? list.at(index) : nullptr, index);
    return cell;
}

double CollectGoodsViewController::heightForRowAtIndex(WFCollectionView& view, int index)
{
    const auto& list = dataSource->listArray();
    return GoodsCollectionCell::rowHeightForObject(index >= 0 && index < list.size() ? list.at(index) : nullptr, view.colWidth());
}

bool CollectGoodsViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    // Only DidScroll is claimed, so that scrolling near the end asks for the next page.
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

void CollectGoodsViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // No page is asked while one is loading. Example: with contentSize height 2000 and frame
    // height 700, more loads once the offset passes 1270, within 30 points of the end. An offset
    // of 0 or less never loads more.
    if (dataSource->isLoading)
        return;
    const double y = scrollView.contentOffset().y;
    if (y > 0 && y + scrollView.frame().size.height > scrollView.contentSize().height - 30)
        loadMoreData();
}

void CollectGoodsViewController::selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    if (!goods)
        return;
    screens::GoodsDetailOptions options;
    options.goodsId = goods->goodsId;
    options.goodsInfoData = goods;
    options.goodsInfoDataSource = dataSource;
    // The waterfall becomes the slide delegate only if it implements QOVAScrollPositionDelegate,
    // and null otherwise. The detail screen also gets this list's data source.
    options.slideDelegate = std::dynamic_pointer_cast<QOVAScrollPositionDelegate>(collectionView());
    auto detail = screens::directory().goods.goodsDetailInList(options);
    // Nothing is pushed when the directory gives no screen.
    if (detail)
        pushViewController(detail, true);
}
