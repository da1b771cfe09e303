/*
 * Shows a goods waterfall of either the weekly hot list or, once a tag type is set, the season
 * list of that type's category. dataSource() builds the list holder lazily: from the cache read in
 * the weekly mode, empty in the tag mode. setTagTypeData drops the holder so that the next call
 * rebuilds it. viewDidAppear asks for a refresh when the holder is empty or flagged. requestPage
 * sends each page ask to the API call of the current mode.
 */
#include "goods/lists/QOVAWeeklyHotViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"
#include "platform/device/device_info.h"
#include "storage/QOVALocalDataManager.h"

QOVAWeeklyHotViewController::QOVAWeeklyHotViewController()
{
    trackedViewName = QStringLiteral("一周热门单品");
}

QOVAWeeklyHotViewController::~QOVAWeeklyHotViewController() = default;

void QOVAWeeklyHotViewController::setTagTypeData(const std::shared_ptr<QOVATagTypeData>& tagTypeData)
{
    // The same pointer keeps the current holder, so a list that is already loaded is not thrown
    // away.
    if (tagTypeData == tagTypeData_)
        return;
    tagTypeData_ = tagTypeData;
    dataSource_.reset();
}

std::shared_ptr<QOVAStyleDataSource> QOVAWeeklyHotViewController::dataSource()
{
    if (!dataSource_) {
        if (tagTypeData_)
            dataSource_ = std::make_shared<QOVAStyleDataSource>();
        else
            dataSource_ = QOVALocalDataManager::loadWeeklyHotGoodsData();
        // A cache read that yields null is replaced by an empty holder, so this method never
        // returns null.
        if (!dataSource_)
            dataSource_ = std::make_shared<QOVAStyleDataSource>();
    }
    return dataSource_;
}

QString QOVAWeeklyHotViewController::modeTitle() const
{
    // A tag type with an empty type name gives an empty title rather than the prefix alone.
    if (!tagTypeData_)
        return QStringLiteral("一周热门单品");
    if (tagTypeData_->typeName.isEmpty())
        return QString();
    return QStringLiteral("当季必备%1").arg(tagTypeData_->typeName);
}

void QOVAWeeklyHotViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    auto list = buildWaterfall({{0, 64}, {w, h - 64}}, 10);
    auto self = std::static_pointer_cast<QOVAWeeklyHotViewController>(shared_from_this());
    list->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    auto bar = NaviBarView::create(1, 0);
    bar->setTitle(modeTitle());
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    view()->addSubview(bar);
    naviBarView = bar;
}

void QOVAWeeklyHotViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    auto holder = dataSource();
    if (holder->listArray().isEmpty() || holder->needRefresh())
        refreshView();
}

void QOVAWeeklyHotViewController::requestPage(const PagedList::Ask& ask)
{
    // The callbacks capture only a weak reference and lock it when the reply arrives, so a pending
    // request does not keep the controller alive.
    std::weak_ptr<QOVAWeeklyHotViewController> weak =
        std::static_pointer_cast<QOVAWeeklyHotViewController>(shared_from_this());
    if (tagTypeData_) {
        QOVADotNetAPIManager::getWeeklyHotGoodsWithCategoryId(
            tagTypeData_->categoryId, ask.page, ask.pageSize,
            [weak, ask](const QOVAGoodsInfoList& goods, const QString& title, const DotNetError& error) {
                auto self = weak.lock();
                if (!takesPageReply(self.get(), ask, error))
                    return;
                if (!title.isEmpty())
                    if (auto bar = self->naviBarView.lock())
                        bar->setTitle(title);
                self->pageLoaded(ask, goodsOfReply(goods));
            });
        return;
    }
    QOVADotNetAPIManager::getWeeklyHotGoodsWithPage(
        ask.page, ask.pageSize, [weak, ask](const QOVAGoodsInfoList& goods, const DotNetError& error) {
            auto self = weak.lock();
            if (!takesPageReply(self.get(), ask, error))
                return;
            // This is read before pageLoaded runs. The holder check below also skips the cache
            // write when setTagTypeData replaced the holder while the request ran.
            const bool taken = self->paging().isCurrent(ask);
            self->pageLoaded(ask, goodsOfReply(goods));
            // Only a refresh rewrites the cache, and only the weekly list has one.
            if (taken && ask.refresh && !self->tagTypeData_ && ask.holder == self->dataSource_)
                QOVALocalDataManager::saveWeeklyHotGoodsDataToLocal(*ask.holder);
        });
}
