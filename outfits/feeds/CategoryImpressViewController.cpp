/*
 * Shows the outfits of one category as a paged waterfall, started from the category's stored list
 * and refreshed from the network. setCategoryData must come before viewDidLoad, because the data
 * source it sets gives the navigation bar its title and every page request its style name. Pages
 * are asked 20 at a time, and an answer is dropped when the controller is gone or paging no longer
 * treats its ask as current. refreshStored writes the whole list back to the store. The detail
 * openers look the outfit up in the loaded list by user and outfit id before pushing the detail
 * screen.
 */
#include "outfits/feeds/CategoryImpressViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"
#include "platform/device/device_info.h"
#include "storage/QOVALocalDataManager.h"

CategoryImpressViewController::CategoryImpressViewController() = default;
CategoryImpressViewController::~CategoryImpressViewController() = default;

void CategoryImpressViewController::setCategoryData(std::shared_ptr<QOVACategoryData> categoryData)
{
    categoryData_ = std::move(categoryData);
    // A null category returns before any data source is set, so nothing is loaded from the store.
    if (!categoryData_)
        return;
    // The whole stored map is read, then the entry matching both the category's name and its id is
    // taken from it.
    const QVariantMap cache = QOVALocalDataManager::loadAllStyleDressImpressFromLocal();
    setDataSource(QOVALocalDataManager::getStyleDressImpressDataInDictData(cache, categoryData_->categoryName,
                                                                          categoryData_->categoryId));
}

void CategoryImpressViewController::viewDidLoad()
{
    ImpressWaterfallViewController::viewDidLoad();
    trackedViewName = kTrackedName;
    view()->setBackgroundColor(ui::Color::white());
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    auto list = collectionView.lock();
    // The list starts 65 points down, under the navigation bar added below, and fills the rest of
    // the screen height.
    list->setFrame({{0, 65}, {w, h - 65}});
    list->edgeBlank = 15;
    list->listBlank = 10;
    list->topBlank = 10;
    list->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    mainScrollView = list;

    // Any bar the base class made is removed, so only this one stays, titled with the style name
    // and reporting to this controller.
    if (auto old = naviBarView.lock())
        old->removeFromSuperview();
    auto bar = NaviBarView::create(1, 0);
    bar->setTitle(dataSource()->styleName);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(
        std::static_pointer_cast<CategoryImpressViewController>(shared_from_this()));
    view()->addSubview(bar);
    naviBarView = bar;
}

void CategoryImpressViewController::requestPage(const PagedList::Ask& ask)
{
    showLoadingPrompt(ask.page);
    std::weak_ptr<CategoryImpressViewController> weak =
        std::static_pointer_cast<CategoryImpressViewController>(shared_from_this());
    QOVADotNetAPIManager::getNewSuitListWithPage(ask.page, 20, ask.holder->styleName,
                                                 [weak, ask](const QOVASuitList& suits, const DotNetError& error) {
                                                     auto self = weak.lock();
                                                     // A response whose ask is no longer current is
                                                     // ignored, so it cannot land in a list that has
                                                     // moved on.
                                                     if (!self || !self->paging().isCurrent(ask))
                                                         return;
                                                     if (error)
                                                         self->failLoading(ask, error->message, kErrorTipDelay);
                                                     else
                                                         self->storePage(ask, suits);
                                                 });
}

void CategoryImpressViewController::refreshStored()
{
    QOVALocalDataManager::saveStyleDressImpressDataToLocal(*dataSource());
}

void CategoryImpressViewController::openListedSuit(qint64 suitId, qint64 userId, bool shouldCommentDirectly)
{
    auto suit = getSuitDataInListArrayWithUserId(*dataSource(), userId, suitId);
    // Only outfits present in the loaded list can be opened; an id pair that is not found does
    // nothing.
    if (!suit)
        return;
    screens::OutfitDetailScreens::SuitDetailOptions options;
    options.shouldCommentDirectly = shouldCommentDirectly;
    openSuitDetail(suit, options);
}

void CategoryImpressViewController::selectPictureWithData(const std::shared_ptr<QOVASuitData>& suit)
{
    if (!suit)
        return;
    // The list's own entry is preferred; the passed outfit stands in when the list has none.
    auto listed = getSuitDataInListArrayWithUserId(*dataSource(), suit->userId, suit->suitId);
    auto self = std::static_pointer_cast<QOVASuitListViewController>(shared_from_this());
    // The outfit alone: no list to swipe through, no waterfall to follow.
    auto detail = screens::directory().outfitDetail.suitDetailInList(
        listed ? listed : suit, nullptr, std::weak_ptr<QOVACollectSuitDelegate>(self), {}, {});
    // When the directory gives back no screen, nothing is pushed.
    if (!detail)
        return;
    detail->hidesBottomBarWhenPushed = true;
    pushViewController(detail, true);
}

void CategoryImpressViewController::doCommentWithFeedId(qint64 suitId, qint64 userId)
{
    openListedSuit(suitId, userId, true);
}

void CategoryImpressViewController::enterDetailWithFeedId(qint64 suitId, qint64 userId)
{
    openListedSuit(suitId, userId, false);
}
