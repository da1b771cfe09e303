/*
 * Shows the outfits of followed users as a paged waterfall whose pages go through paging_, a
 * PagedList bound to dataSource_. requestPage sends one page's request and hands the reply back to
 * paging_ only if the page and its holder are unchanged; pageLoaded caches refreshes, and
 * FeedPageLoading drives the pull-to-refresh header and load-more footer from the scroll
 * callbacks. Each reloadData rebuilds the header: the refresh area plus, when the list is empty
 * and no more data can come, an invitation to find people. The page is also every cell's delegate,
 * opening the detail pager and applying like changes to the holder.
 */
#include "outfits/feeds/ImpressFollowView.h"

#include "outfits/feeds/FeedPageLoading.h"

#include "app/QOVAAppLinkManager.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/PagingAnimation.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"

#include "platform/views/view_controller.h"

#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/label.h"

// Wiring happens here rather than in the constructor because it needs shared pointers to the page,
// which shared_from_this cannot give while it is being constructed.
std::shared_ptr<ImpressFollowView> ImpressFollowView::create(const ui::Rect& frame)
{
    auto page = std::make_shared<ImpressFollowView>(frame);
    page->collectionViewDataSource = std::static_pointer_cast<WFCollectionViewDataSource>(page);
    page->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(page));
    return page;
}

ImpressFollowView::ImpressFollowView(const ui::Rect& frame)
    : TouchAbleCollectionView(frame)
    , dataSource_(std::make_shared<QOVAStyleDataSource>())
{
    // Header and footer span the screen width rather than the frame's.
    const double w = device::info().screenWidth;
    edgeBlank = 13;
    listBlank = 13;
    topBlank = 13;
    setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    header_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, kHeaderHeight}});
    refreshHeader_ = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {w, kHeaderHeight}});
    header_->addSubview(refreshHeader_);
    setHeaderView(header_);
    loadMoreCell_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QOVALoadMoreCell::kReuseIdentifier);
    loadMoreCell_->setFrame({{0, 0}, {w, 44}});
    setFooterView(loadMoreCell_);
    // paging_ must always point at the current holder; setDataSource repeats this.
    paging_.setHolder(dataSource_);
    FeedPageLoading::follow(*this);
}

ImpressFollowView::~ImpressFollowView() = default;

void ImpressFollowView::setDataSource(std::shared_ptr<QOVAStyleDataSource> dataSource)
{
    // A null holder becomes a fresh empty one, so dataSource_ is never null for the many methods
    // that dereference it.
    dataSource_ = dataSource ? std::move(dataSource) : std::make_shared<QOVAStyleDataSource>();
    paging_.setHolder(dataSource_);
}

// Page contract -------------------------------------------------------------------

void ImpressFollowView::willSwipeIn()
{
    setScrollsToTop(true);
    const bool stale = QOVAGlobalInstance::sharedInstance()->userInfoChanged & QOVAGlobalInstance::ReloadFollowedFeed;
    // Refreshes if the holder was never requested, says it is stale, or the followed set changed
    // since the last first page.
    if (!dataSource_->isRequested || dataSource_->needRefresh() || stale)
        refreshView();
}

void ImpressFollowView::willSwipeOut()
{
    setScrollsToTop(false);
}

void ImpressFollowView::refreshView()
{
    FeedPageLoading::pullDownAndRefresh(*this);
}

// Loading -------------------------------------------------------------------------

void ImpressFollowView::refreshData()
{
    paging_.refresh();
}

void ImpressFollowView::loadMoreData()
{
    paging_.loadMore();
}

void ImpressFollowView::requestPage(const PagedList::Ask& ask)
{
    // Weak, so a reply that comes after the page is gone is dropped.
    std::weak_ptr<ImpressFollowView> weak = std::static_pointer_cast<ImpressFollowView>(shared_from_this());
    QOVADotNetAPIManager::getFollowSuitListWithPage(
        ask.page, ask.pageSize, [weak, ask](const QList<std::shared_ptr<QOVASuitData>>& suits, const QVariantMap&,
                                            const std::optional<net::Error>& error) {
            // The reply belongs to the holder it was asked for, even if the
            // home hands the page another one meanwhile.
            auto self = weak.lock();
            // Also drops replies for a holder swapped in meanwhile, or for an ask paging_ no
            // longer treats as current, such as one superseded by a newer refresh.
            if (!self || self->dataSource_ != ask.holder || !self->paging_.isCurrent(ask))
                return;
            if (error) {
                // The error shows later on the page, which is made visible again.
                FeedPageLoading::failLater(*self, ask, error->message, [](ImpressFollowView& page) { page.setHidden(false); });
                return;
            }
            // Only a first page counts as a refresh: it stamps the holder and clears the flag so
            // willSwipeIn does not refresh again.
            if (ask.page == 1) {
                ask.holder->lastRefreshTime = base::now();
                QOVAGlobalInstance::sharedInstance()->userInfoChanged &= ~quint32(QOVAGlobalInstance::ReloadFollowedFeed);
                if (auto home = self->barHideDelegate.lock())
                    home->clearFollowTipView();
            }
            // An empty refresh empties the list: nobody followed has anything
            // to show any more, so the invitation shows.
            self->paging_.loaded(ask, suits);
        });
}

void ImpressFollowView::pageLoaded(const PagedList::Ask& ask)
{
    // Only refreshes are cached, and only items that are outfits; the saved list replaces the
    // cache with the first page.
    if (!ask.refresh)
        return;
    QOVALocalDataManager::List<QOVASuitData> cache;
    for (const auto& item : ask.holder->listArray())
        if (auto suit = std::dynamic_pointer_cast<QOVASuitData>(item))
            cache.append(suit);
    QOVALocalDataManager::saveFollowDressImpressDataToLocal(cache);
}

void ImpressFollowView::reloadLater()
{
    std::weak_ptr<ImpressFollowView> weak = std::static_pointer_cast<ImpressFollowView>(shared_from_this());
    // Deferred to the main loop; a page released meanwhile is skipped.
    base::onMain([weak] {
        if (auto self = weak.lock())
            self->reloadData();
    });
}

std::shared_ptr<ui::View> ImpressFollowView::tipView() const
{
    auto parent = superview();
    // The tab home's view is the grandparent; null if the page is not two levels deep.
    return parent ? parent->superview() : nullptr;
}

// The invitation ------------------------------------------------------------------

void ImpressFollowView::reloadData()
{
    // The invitation is rebuilt on every reload, so it disappears once the list has items.
    if (nonFollowDataTipView_) {
        nonFollowDataTipView_->removeFromSuperview();
        nonFollowDataTipView_.reset();
    }
    auto tip = nonFollowDataTipView();
    if (tip) {
        tip->setFrame({{0, kHeaderHeight}, tip->frame().size});
        header_->addSubview(tip);
    }
    // Header grows by the invitation: on a 375x667 screen the tip is 567 high, so the header
    // becomes 83 + 567 = 650.
    header_->setFrame({header_->frame().origin, {header_->width(), kHeaderHeight + (tip ? tip->height() : 0)}});
    // Set again after resizing so the waterfall lays out with the new header height.
    setHeaderView(header_);
    TouchAbleCollectionView::reloadData();
}

std::shared_ptr<ui::View> ImpressFollowView::nonFollowDataTipView()
{
    // Null unless the list is empty and the last load found no more data; an existing invitation
    // is returned as is.
    if (nonFollowDataTipView_ || !dataSource_->listArray().isEmpty() || !dataSource_->noMoreData)
        return nonFollowDataTipView_;
    const double W = device::info().screenWidth, H = device::info().screenHeight;
    auto tip = std::make_shared<ui::View>(ui::Rect{{0, 80}, {W, H - 100}});
    tip->setBackgroundColor(ui::Color::clear());
    // Centred horizontally and raised 140 above the tip's middle: on 375x667, x 57.5 and y 143.5.
    auto label = std::make_shared<ui::Label>(ui::Rect{{(W - 260) / 2, (H - 100) / 2 - 140}, {260, 60}});
    label->setBackgroundColor(ui::Color::clear());
    label->setText(QStringLiteral("好凄凉o(╯□╰)o姑娘，看到你感兴趣的人就关注吧~你可以点击下面的按钮去寻找你感兴趣的人"));
    label->setTextColor(ui::Color::rgb255(102, 102, 102));
    label->setFont(ui::Font::systemFont(13));
    label->setNumberOfLines(0);
    tip->addSubview(label);
    // Centred, 30 below the label: on 375x667, x 87.5 and y 233.5.
    auto button = std::make_shared<ui::Button>(ui::Rect{{(W - 200) / 2, label->bottom() + 30}, {200, 45}});
    button->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::rgb255(255, 121, 168), {200, 45}),
                               ui::ControlStates::Normal);
    button->setTitle(QStringLiteral("寻找感兴趣的人"), ui::ControlStates::Normal);
    button->titleLabel()->setFont(ui::Font::systemFont(13));
    button->setTitleEdgeInsets({0, 0, 0, 40});
    button->setImage(CommonUtils::imageFromFile(QStringLiteral("doubleWhiteArror@2x.png")), ui::ControlStates::Normal);
    button->setImageEdgeInsets({0, 158, 0, 0});
    // The page owns the tip, the tip the button, and the button this action, so a strong capture
    // would form a cycle.
    std::weak_ptr<ImpressFollowView> weak = std::static_pointer_cast<ImpressFollowView>(shared_from_this());
    button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->findInterestPerson();
    });
    tip->addSubview(button);
    findInterestButton_ = button;
    nonFollowDataTipView_ = tip;
    return tip;
}

void ImpressFollowView::findInterestPerson()
{
    QOVAAppLinkManager::sharedManager().goFindInterestWithCategory(QString(), false);
}

// Waterfall -----------------------------------------------------------------------

std::shared_ptr<QOVASuitData> ImpressFollowView::suitAt(int index) const
{
    const auto& items = dataSource_->listArray();
    // Out-of-range indexes give null, and so do items that are not outfits.
    if (index < 0 || index >= items.size())
        return nullptr;
    return std::dynamic_pointer_cast<QOVASuitData>(items.at(index));
}

int ImpressFollowView::numberOfRowsInCollectionView(WFCollectionView&)
{
    return int(dataSource_->listArray().size());
}

std::shared_ptr<ui::View> ImpressFollowView::cellForRowAtIndex(WFCollectionView& view, int index)
{
    auto cell = view.dequeueReusableViewForClass<ImpressCollectionCell>();
    // Delegates are set only on new cells; reused cells keep the ones given at creation.
    if (!cell) {
        cell = ImpressCollectionCell::initWithColumnWidth(int(view.colWidth()));
        auto self = std::static_pointer_cast<ImpressFollowView>(shared_from_this());
        cell->setDelegate(std::weak_ptr<QOVASelectSuitDelegate>(self), avatarDelegate);
    }
    auto suit = suitAt(index);
    // Base fill first, then the outfit layout with the owner row, matching heightForRowAtIndex.
    cell->fillCellWithObject(view, suit, index);
    cell->layoutCellWithSuitData(suit, true);
    return cell;
}

double ImpressFollowView::heightForRowAtIndex(WFCollectionView& view, int index)
{
    // avatarShow is true here, as in cellForRowAtIndex, so the owner row is counted.
    return ImpressCollectionCell::heightForCellWithSuitData(suitAt(index), true, view.colWidth());
}

// Scrolling -----------------------------------------------------------------------

bool ImpressFollowView::implements(ui::ScrollViewDelegate::Op op) const
{
    using Op = ui::ScrollViewDelegate::Op;
    // Only these four callbacks are delivered to the page.
    return op == Op::DidScroll || op == Op::DidEndDragging || op == Op::WillEndDragging ||
           op == Op::DidEndScrollingAnimation;
}

void ImpressFollowView::hideBars(bool animated, bool hidden)
{
    if (auto home = barHideDelegate.lock())
        home->hideBarsWithAnimation(animated, hidden);
}

void ImpressFollowView::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // Within 50 of the top the home's bars are always shown again.
    if (scrollView.contentOffset().y < 50)
        hideBars(true, false);
    FeedPageLoading::followScroll(*this, scrollView);
}

void ImpressFollowView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    FeedPageLoading::releasePull(*this, scrollView);
}

void ImpressFollowView::scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point&)
{
    // barsHiddenAfterDrag answers nothing when the drag should not change the bars.
    if (const auto hidden = barsHiddenAfterDrag(scrollView, velocity.y))
        hideBars(true, *hidden);
}

void ImpressFollowView::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView)
{
    if (scrollView.contentOffset().y < 50)
        hideBars(true, false);
}

// Cells and the detail pager ------------------------------------------------------

bool ImpressFollowView::implements(QOVASelectSuitDelegate::Op) const
{
    return true;
}

void ImpressFollowView::openDetail(const std::shared_ptr<QOVASuitData>& suit,
                                   const screens::OutfitDetailScreens::SuitDetailOptions& options, bool restoreBars)
{
    if (!suit)
        return;
    // Link tiles open their link instead of the detail pager.
    if (suit->isLinkTile()) {
        screens::directory().appShell.openAppLink(suit->link, false, false);
        return;
    }
    auto self = std::static_pointer_cast<ImpressFollowView>(shared_from_this());
    // The detail pages through the same holder and reports likes and scroll position back to this
    // page.
    auto detail = screens::directory().outfitDetail.suitDetailInList(
        suit, dataSource_, std::weak_ptr<QOVACollectSuitDelegate>(self),
        std::weak_ptr<QOVAScrollPositionDelegate>(std::static_pointer_cast<TouchAbleCollectionView>(self)), options);
    // No detail is pushed and the bars are left as they are.
    if (!detail)
        return;
    // Product and comment opens bring the home's bars back, without animation.
    if (restoreBars)
        hideBars(false, false);
    detail->hidesBottomBarWhenPushed = true;
    QOVAAppLinkManager::sharedManager().pushViewController(detail);
}

void ImpressFollowView::selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    openDetail(suit, {}, false);
}

void ImpressFollowView::clickProductButton(const std::shared_ptr<QOVASuitData>& suit)
{
    screens::OutfitDetailScreens::SuitDetailOptions options;
    options.scrollingToGoods = true;
    openDetail(suit, options, true);
}

void ImpressFollowView::clickGoCommentButton(const std::shared_ptr<QOVASuitData>& suit)
{
    screens::OutfitDetailScreens::SuitDetailOptions options;
    options.shouldCommentDirectly = true;
    openDetail(suit, options, true);
}

void ImpressFollowView::updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus)
{
    // Applied to the holder's records, then the waterfall is redrawn.
    CommonUtils::updateCollectStatus(newCollectStatus, suitId, userId, dataSource_->listArray());
    reloadData();
}

void ImpressFollowView::didDeleteSuit()
{
    // A deletion reloads the list from page 1 with the pull-down header.
    refreshView();
}
