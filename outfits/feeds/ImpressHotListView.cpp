/*
 * Shows the outfits of a paged list in balanced columns under a header that holds a
 * pull-to-refresh view and, when there are banner items, a turning advertisement banner. Loading
 * runs through paging_, a PagedList bound to styleDataSource_: refreshData and loadMoreData ask
 * it, requestPage sends the network call and hands the reply back with paging_.loaded, and
 * pageLoaded then caches a refreshed list and may pick a hint tag. FeedPageLoading, a friend,
 * works the pull, load-more and failure display against this view. The banner timer only runs
 * between willSwipeIn and willSwipeOut. The asynchronous callbacks here capture the view weakly,
 * so a reply, tap or tick after it is gone does nothing.
 */
#include "outfits/feeds/ImpressHotListView.h"

#include "outfits/feeds/FeedPageLoading.h"

#include "outfits/feeds/ImpressHotListViewCell.h"

#include "app/QOVAAppLinkManager.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"
#include "core/ZNExtended.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/PagingAnimation.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"

#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/base/timer.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/view_controller.h"

#include <QRandomGenerator>

namespace hotlist {

// Three columns on iPad and two elsewhere, with kGap (13) between columns and items. Item widths
// come from cellWidth(), not from this layout, so a change to the column count or gaps here needs
// a matching change there.
std::shared_ptr<ui::BalancedColumnLayout> makeLayout()
{
    auto layout = std::make_shared<ui::BalancedColumnLayout>();
    layout->columnCount = CommonUtils::isDeviceIPad() ? 3 : 2;
    layout->minimumColumnSpacing = ImpressHotListView::kGap;
    layout->minimumInteritemSpacing = ImpressHotListView::kGap;
    layout->sectionInset = {ImpressHotListView::kGap, ImpressHotListView::kGap, 0, ImpressHotListView::kGap};
    return layout;
}

// The banner height scales with the screen width: a 320-wide screen gives 162.5.
double bannerHeight()
{
    return device::info().screenWidth * 0.5078125;
}

} // namespace hotlist

// The data source and delegates are set here rather than in the constructor because they need a
// shared_ptr to the view, which exists only once make_shared returns. The layout delegate is set
// only when the layout is a BalancedColumnLayout, which makeLayout always supplies.
std::shared_ptr<ImpressHotListView> ImpressHotListView::create(const ui::Rect& frame)
{
    auto page = std::make_shared<ImpressHotListView>(frame);
    page->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(page));
    page->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(page));
    if (auto layout = std::dynamic_pointer_cast<ui::BalancedColumnLayout>(page->collectionViewLayout()))
        layout->setDelegate(std::static_pointer_cast<ui::BalancedColumnLayoutDelegate>(page));
    return page;
}

ImpressHotListView::ImpressHotListView(const ui::Rect& frame)
    : QOVACollectionView(frame, hotlist::makeLayout())
    , styleDataSource_(std::make_shared<QOVAStyleDataSource>())
    , hotAdvDataArray_(std::make_shared<QOVAExpressArray>())
{
    // paging_ must know the current holder; setStyleDataSource rebinds it whenever the holder is
    // replaced.
    paging_.setHolder(styleDataSource_);
    FeedPageLoading::follow(*this);
    const double w = device::info().screenWidth;
    setAlwaysBounceVertical(true);
    setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    setDecelerationRate(ui::ScrollView::kDecelerationRateFast);

    headerView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, kHeaderHeight}});
    // The tag lets viewForSupplementaryElementOfKind tell whether a reused header already holds
    // headerView_; kFooterTag does the same for the load-more cell.
    headerView_->setTag(kHeaderTag);
    refreshHeader_ = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {w, kHeaderHeight}});
    headerView_->addSubview(refreshHeader_);
    loadMoreCell_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QOVALoadMoreCell::kReuseIdentifier);
    loadMoreCell_->setFrame({{0, 0}, {w, 44}});
    loadMoreCell_->setTag(kFooterTag);

    // These identifiers must match the ones dequeued in cellForItemAtIndexPath and
    // viewForSupplementaryElementOfKind.
    registerClass<ImpressHotListViewCell>(ImpressHotListViewCell::kReuseIdentifier);
    registerClass<ui::CollectionReusableView>(ui::kCollectionElementKindSectionHeader, kHeaderIdentifier);
    registerClass<ui::CollectionReusableView>(ui::kCollectionElementKindSectionFooter, kFooterIdentifier);
}

ImpressHotListView::~ImpressHotListView()
{
    // Stops the repeating banner timer; its callback holds the view only weakly, so without this
    // the timer would keep firing into nothing.
    if (scrollTimer_)
        scrollTimer_->invalidate();
}

std::shared_ptr<ImpressHotListView> ImpressHotListView::self()
{
    // Only valid once the view is owned by a shared_ptr, as create() ensures, so it cannot be used
    // from the constructor.
    return std::static_pointer_cast<ImpressHotListView>(shared_from_this());
}

double ImpressHotListView::cellWidth()
{
    return ImpressHotListViewCell::columnWidthForScreen();
}

void ImpressHotListView::setStyleDataSource(std::shared_ptr<QOVAStyleDataSource> dataSource)
{
    // A null argument becomes a fresh empty holder, so styleDataSource_ is never null, which the
    // many unchecked dereferences below rely on. Replies still on their way for the old holder are
    // dropped by the holder check in requestPage.
    styleDataSource_ = dataSource ? std::move(dataSource) : std::make_shared<QOVAStyleDataSource>();
    paging_.setHolder(styleDataSource_);
}

void ImpressHotListView::setHotAdvDataArray(std::shared_ptr<QOVAExpressArray> items)
{
    // Same never-null rule for the banner items, then the header is rebuilt for the new count.
    hotAdvDataArray_ = items ? std::move(items) : std::make_shared<QOVAExpressArray>();
    reloadCollectionViewWithHeaderChanged(true);
}

// Page contract -------------------------------------------------------------------

void ImpressHotListView::willSwipeIn()
{
    // inFront_ gates enableTimer, so it has to be set before resetTimer below.
    inFront_ = true;
    setScrollsToTop(true);
    // ReloadHotOutfits is one bit of a global flag word; requestPage clears it after a successful
    // refresh.
    const bool stale = QOVAGlobalInstance::sharedInstance()->userInfoChanged & QOVAGlobalInstance::ReloadHotOutfits;
    // A refresh happens on the first showing, when the holder says it needs one, or when the
    // global flag asks for it.
    if (!styleDataSource_->isRequested || styleDataSource_->needRefresh() || stale)
        refreshView();
    // Near the top of the list the home's bars are brought back, hidden being false.
    if (contentOffset().y < 50)
        hideBars(true, false);
    resetTimer();
}

void ImpressHotListView::willSwipeOut()
{
    inFront_ = false;
    // Giving up scroll-to-top and the timer while off screen keeps the banner still and leaves the
    // status bar tap to the page in front.
    setScrollsToTop(false);
    invalidateTimer();
}

void ImpressHotListView::refreshView()
{
    FeedPageLoading::pullDownAndRefresh(*this);
}

void ImpressHotListView::reloadData()
{
    QOVACollectionView::reloadData();
}

// Loading -------------------------------------------------------------------------

void ImpressHotListView::refreshData()
{
    paging_.refresh();
}

void ImpressHotListView::loadMoreData()
{
    paging_.loadMore();
}

void ImpressHotListView::requestPage(const PagedList::Ask& ask)
{
    // The view may go away while the request is in flight, so the reply holds it weakly.
    std::weak_ptr<ImpressHotListView> weak = self();
    QOVADotNetAPIManager::getChoicenessSuitWithPage(
        ask.page, ask.pageSize, [weak, ask](const QOVASuitList& suits, const QOVAExpressList& ads, const DotNetError& error) {
            // The reply belongs to the holder it was asked for.
            auto self = weak.lock();
            // A reply is dropped if the view is gone, if setStyleDataSource has swapped the holder
            // since the ask, or if paging_ no longer treats this ask as current.
            if (!self || self->styleDataSource_ != ask.holder || !self->paging_.isCurrent(ask))
                return;
            // On failure paging_ is not told the page loaded; FeedPageLoading shows the message
            // later.
            if (error) {
                FeedPageLoading::failLater(*self, ask, error->message);
                return;
            }
            // Only a refresh clears the stale flag, stamps the holder's refresh time and replaces
            // the banner items; a load-more leaves them alone.
            if (ask.refresh) {
                // Only the ReloadHotOutfits bit is cleared; the other bits of the word are kept.
                QOVAGlobalInstance::sharedInstance()->userInfoChanged &= ~quint32(QOVAGlobalInstance::ReloadHotOutfits);
                ask.holder->lastRefreshTime = base::now();
                self->hotAdvDataArray_->clear();
                self->hotAdvDataArray_->append(ads);
            }
            self->paging_.loaded(ask, suits);
        });
}

void ImpressHotListView::pageLoaded(const PagedList::Ask& ask)
{
    // Pages added by load-more are neither cached nor able to bring a hint.
    if (!ask.refresh)
        return;
    const auto& list = *ask.holder;
    // Only items that really are QOVASuitData are cached; anything else in the list is skipped.
    QOVALocalDataManager::List<QOVASuitData> cache;
    for (const auto& item : list.listArray())
        if (auto suit = std::dynamic_pointer_cast<QOVASuitData>(item))
            cache.append(suit);
    // After saving, the hint's time check runs: with a hint shown at t = 1000 s, a refresh at 1500
    // s gives 500, not over kHintInterval (600), so no hint, while one at 1700 s may show one. A
    // lastRecommendTime of 0 or less means no hint has been shown yet.
    QOVALocalDataManager::saveDressImpressDataToLocal(cache);
    // The first refresh without news after start-up may suggest one.
    if (list.refreshCount == 0 && (lastRecommendTime <= 0 || base::now() - lastRecommendTime > kHintInterval))
        chooseHintTag();
}

void ImpressHotListView::chooseHintTag()
{
    // A reference to the global tag list, so the assignment in the reply below updates it for
    // later calls.
    auto& tags = QOVAGlobalInstance::sharedInstance()->hotSuitTagArray();
    // Picks a random tag, or null for an empty list, which recommendSuitTag ignores.
    auto pick = [](const QList<std::shared_ptr<QOVASuitTag>>& from) -> std::shared_ptr<QOVASuitTag> {
        if (from.isEmpty())
            return nullptr;
        return from.at(QRandomGenerator::global()->bounded(int(from.size())));
    };
    // Tags already cached are used without a network request.
    if (!tags.isEmpty()) {
        recommendSuitTag(pick(tags));
        return;
    }
    std::weak_ptr<ImpressHotListView> weak = self();
    QOVADotNetAPIManager::getHotSuitTagList([weak, pick](const QList<std::shared_ptr<QOVASuitTag>>& hotTags, const auto&,
                                                         const auto&, const std::optional<net::Error>&) {
        // A failure answers no tags: the list stays empty and no hint shows.
        auto& global = QOVAGlobalInstance::sharedInstance()->hotSuitTagArray();
        // The global list is overwritten even when the view is gone, so the next hint can pick
        // from the cache.
        global = hotTags;
        if (auto self = weak.lock())
            self->recommendSuitTag(pick(global));
    });
}

void ImpressHotListView::reloadLater()
{
    std::weak_ptr<ImpressHotListView> weak = self();
    // Defers the full reload to the main queue; a view destroyed before it runs is skipped.
    base::onMain([weak] {
        if (auto self = weak.lock())
            self->reloadCollectionViewWithHeaderChanged(true);
    });
}

std::shared_ptr<ui::View> ImpressHotListView::tipView() const
{
    // The hint goes on the grandparent view, not on the list, so it stays put while the list
    // scrolls; without two levels of parents there is nowhere to show it.
    auto parent = superview();
    return parent ? parent->superview() : nullptr;
}

void ImpressHotListView::reloadCollectionViewWithHeaderChanged(bool changed)
{
    // With changed false only the cells are reloaded and the header keeps its size.
    if (changed) {
        const double w = device::info().screenWidth;
        if (!hotAdvDataArray_->isEmpty()) {
            // The banner is built once, on the first non-empty item list; later it is only shown
            // or hidden.
            if (!advScrollView_) {
                auto banner = std::make_shared<CycleScrollView>(ui::Rect{{0, kHeaderHeight}, {w, hotlist::bannerHeight()}});
                banner->delegate = std::static_pointer_cast<CycleScrollViewDelegate>(self());
                banner->setUserInteractionEnabled(true);
                headerView_->addSubview(banner);
                advScrollView_ = banner;
                banner->setDataSource(std::static_pointer_cast<CycleScrollViewDatasource>(self()));
            } else {
                advScrollView_->setHidden(false);
            }
            // One item cannot be swiped.
            if (auto inner = advScrollView_->scrollView())
                inner->setScrollEnabled(hotAdvDataArray_->size() > 1);
            // The header grows by the banner's height: on a 320-wide screen, 83 + 162.5 = 245.5.
            advScrollView_->reloadData();
            headerView_->setHeight(kHeaderHeight + advScrollView_->height());
        } else {
            // A hidden banner also keeps enableTimer from starting the timer.
            if (advScrollView_)
                advScrollView_->setHidden(true);
            headerView_->setHeight(kHeaderHeight);
        }
    }
    // The reload makes the layout ask heightForHeaderInSection again, which reads the height set
    // above.
    reloadData();
}

// The hint of a refresh without news --------------------------------------------------

void ImpressHotListView::recommendSuitTag(const std::shared_ptr<QOVASuitTag>& tag)
{
    // A null tag changes nothing, not even the time of the last hint.
    if (!tag)
        return;
    // The time and tag are recorded before the tipView check, so the 600-second wait starts even
    // when no hint can be shown.
    lastRecommendTime = base::now();
    recommendTag = tag;
    auto home = tipView();
    if (!home)
        return;
    const double W = device::info().screenWidth, H = device::info().screenHeight;
    // A full-width 32-point strip whose top sits 82 points above the bottom of the screen.
    auto button = std::make_shared<ui::Button>(ui::Rect{{0, H - 82}, {W, 32}});
    button->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::rgb255(148, 192, 55, 0.8), {W, 32}),
                               ui::ControlStates::Normal);
    // A tag without a name object gives an empty name in the title.
    const QString name = tag->suitTagName ? tag->suitTagName->tagName : QString();
    button->setTitle(QStringLiteral("暂时没有新内容，看看“%1”搭配吧 》").arg(name), ui::ControlStates::Normal);
    button->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    button->titleLabel()->setFont(ui::Font::systemFont(12));
    std::weak_ptr<ImpressHotListView> weak = self();
    button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->recommendSuitPressed();
    });
    button->setAlpha(0);
    home->addSubview(button);
    recommendButton_ = button;
    // Fades in over 0.3 s, holds for kHintHold (3 s), fades out and is removed. The animation
    // closures keep the button alive until then, while recommendButton_ is weak, so
    // recommendButton() turns null once it is removed.
    ui::animate(0.3, [button] { button->setAlpha(1); }, [button](bool) {
        base::after(kHintHold, [button] {
            ui::animate(0.3, [button] { button->setAlpha(0); }, [button](bool) { button->removeFromSuperview(); });
        });
    });
}

void ImpressHotListView::recommendSuitPressed()
{
    // A hint without a tag name opens nothing; the full tag data is looked up in the global store
    // by that name.
    if (!recommendTag || !recommendTag->suitTagName)
        return;
    auto tag = QOVAGlobalInstance::sharedInstance()->getSuitTagDataByTag(recommendTag->suitTagName->tagName);
    if (auto screen = screens::directory().outfitFeeds.tagImpress(QVariantMap(), tag))
        push(screen, false);
}

// Banner --------------------------------------------------------------------------

int ImpressHotListView::numberOfPages()
{
    return int(hotAdvDataArray_->size());
}

std::shared_ptr<ui::View> ImpressHotListView::pageAtIndex(int index)
{
    // A new page is built for each request; the tap closure captures the index it was built for.
    auto page = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {device::info().screenWidth, hotlist::bannerHeight()}});
    page->setTag(index);
    page->setUserInteractionEnabled(true);
    page->setContentMode(ui::ContentMode::ScaleAspectFill);
    page->setClipsToBounds(true);
    std::weak_ptr<ImpressHotListView> weak = self();
    page->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, index](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->hotHeaderTap(index);
    }));
    // With an out-of-range index or a null item the page stays without an image.
    if (index >= 0 && index < hotAdvDataArray_->size() && hotAdvDataArray_->at(index))
        page->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(hotAdvDataArray_->at(index)->advImage));
    return page;
}

bool ImpressHotListView::implements(CycleScrollViewDelegate::Op op) const
{
    return op == CycleScrollViewDelegate::Op::PageDidChanged;
}

void ImpressHotListView::pageDidChanged()
{
    // Any page change, manual or timed, restarts the timer, so the next turn comes a full interval
    // later.
    resetTimer();
}

void ImpressHotListView::hotHeaderTap(int index)
{
    // The index was captured when the page was built and the item list may have changed since, so
    // it is checked again.
    if (index < 0 || index >= hotAdvDataArray_->size() || !hotAdvDataArray_->at(index))
        return;
    const auto item = hotAdvDataArray_->at(index);
    // The link opens first, then the click is reported with the item's media id.
    screens::directory().appShell.openAppLink(item->advLink, false, false);
    QOVADotNetAPIManager::clickOnAdvertisementWithId(item->mediaId, 1);
}

void ImpressHotListView::resetTimer()
{
    // Stops any running timer, then starts one only if enableTimer's conditions allow it.
    invalidateTimer();
    enableTimer();
}

void ImpressHotListView::invalidateTimer()
{
    if (scrollTimer_ && scrollTimer_->isValid())
        scrollTimer_->invalidate();
    // The pointer is cleared even when the timer had already stopped, so enableTimer always starts
    // from none.
    scrollTimer_.reset();
}

void ImpressHotListView::enableTimer()
{
    // Only the page in front turns its banner (a timer keeps running otherwise).
    if (!inFront_ || !advScrollView_ || advScrollView_->isHidden() || numberOfPages() <= 1)
        return;
    std::weak_ptr<ImpressHotListView> weak = self();
    // Repeats every kBannerInterval (5 s) until invalidated.
    scrollTimer_ = base::Timer::scheduled(kBannerInterval, true, [weak](base::Timer&) {
        if (auto self = weak.lock())
            self->scrollPage();
    });
}

void ImpressHotListView::scrollPage()
{
    if (advScrollView_)
        advScrollView_->moveToNextPage();
}

// Collection view -----------------------------------------------------------------

std::shared_ptr<QOVASuitData> ImpressHotListView::suitAt(int index) const
{
    // Out-of-range indices and items that are not QOVASuitData both give null, which is passed on
    // to cell layout and height as is.
    const auto& items = styleDataSource_->listArray();
    if (index < 0 || index >= items.size())
        return nullptr;
    return std::dynamic_pointer_cast<QOVASuitData>(items.at(index));
}

bool ImpressHotListView::implements(ui::CollectionViewDataSource::Op op) const
{
    // Of the optional data-source calls, only the supplementary views are answered.
    return op == ui::CollectionViewDataSource::Op::ViewForSupplementaryElement;
}

int ImpressHotListView::numberOfItemsInSection(ui::CollectionView&, int)
{
    // The section argument is ignored, so all items form one section.
    return int(styleDataSource_->listArray().size());
}

std::shared_ptr<ui::CollectionViewCell> ImpressHotListView::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                                  ui::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<ImpressHotListViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(ImpressHotListViewCell::kReuseIdentifier, path));
    // If the dequeued cell is not the expected type, an empty plain cell is returned.
    if (!cell)
        return std::make_shared<ui::CollectionViewCell>();
    // Cells are reused, so both delegates are set again on every dequeue.
    cell->setDelegate(std::static_pointer_cast<QOVASelectSuitDelegate>(self()));
    cell->avatarView->delegate = avatarDelegate;
    cell->layoutCellWithSuitData(suitAt(path.item()), true);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> ImpressHotListView::viewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                                 const QString& kind,
                                                                                                 ui::IndexPath path)
{
    if (kind == ui::kCollectionElementKindSectionHeader) {
        auto header = view.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, path);
        // There is one headerView_; it is added only to a header that does not yet hold it, found
        // by kHeaderTag.
        if (header && !header->viewWithTag(kHeaderTag))
            header->addSubview(headerView_);
        return header;
    }
    auto footer = view.dequeueReusableSupplementaryViewOfKind(kind, kFooterIdentifier, path);
    // The load-more cell goes into the footer only when the list has items, matching the zero
    // footer height for an empty list.
    if (footer && !styleDataSource_->listArray().isEmpty() && !footer->viewWithTag(kFooterTag))
        footer->addSubview(loadMoreCell_);
    return footer;
}

bool ImpressHotListView::implements(ui::BalancedColumnLayoutDelegate::Op op) const
{
    using Op = ui::BalancedColumnLayoutDelegate::Op;
    return op == Op::SizeForItem || op == Op::HeightForHeader || op == Op::HeightForFooter;
}

ui::Size ImpressHotListView::sizeForItemAtIndexPath(ui::CollectionView&, ui::BalancedColumnLayout&, ui::IndexPath path)
{
    const double w = cellWidth();
    // The height is computed by the cell class for that outfit at the shared column width.
    return {w, ImpressHotListViewCell::heightForCellWithSuitData(suitAt(path.item()), true, w)};
}

double ImpressHotListView::heightForHeaderInSection(ui::CollectionView&, ui::BalancedColumnLayout&, int)
{
    // Follows headerView_, whose height reloadCollectionViewWithHeaderChanged sets.
    return headerView_->height();
}

double ImpressHotListView::heightForFooterInSection(ui::CollectionView&, ui::BalancedColumnLayout&, int)
{
    return styleDataSource_->listArray().isEmpty() ? 0 : loadMoreCell_->height();
}

// Scrolling -----------------------------------------------------------------------

bool ImpressHotListView::implements(ui::ScrollViewDelegate::Op op) const
{
    using Op = ui::ScrollViewDelegate::Op;
    return op == Op::DidScroll || op == Op::DidEndDragging || op == Op::WillEndDragging ||
           op == Op::DidEndScrollingAnimation;
}

void ImpressHotListView::hideBars(bool animated, bool hidden)
{
    // Nothing happens once the home is gone, since barHideDelegate is weak.
    if (auto home = barHideDelegate.lock())
        home->hideBarsWithAnimation(animated, hidden);
}

void ImpressHotListView::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // Within 50 points of the top the bars always show; FeedPageLoading then tracks the pull and
    // load-more.
    if (scrollView.contentOffset().y < 50)
        hideBars(true, false);
    FeedPageLoading::followScroll(*this, scrollView);
}

void ImpressHotListView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    FeedPageLoading::releasePull(*this, scrollView);
}

void ImpressHotListView::scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point&)
{
    // An empty result leaves the bars as they are.
    if (const auto hidden = barsHiddenAfterDrag(scrollView, velocity.y))
        hideBars(true, *hidden);
}

void ImpressHotListView::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView)
{
    if (scrollView.contentOffset().y < 50)
        hideBars(true, false);
}

// Cells and the detail pager ------------------------------------------------------

bool ImpressHotListView::implements(QOVASelectSuitDelegate::Op op) const
{
    return op == QOVASelectSuitDelegate::Op::SelectSuit || op == QOVASelectSuitDelegate::Op::ClickProduct;
}

void ImpressHotListView::push(const screens::Screen& screen, bool restoreBars)
{
    // A null screen is ignored; restoreBars shows the bars without animation before the push.
    if (!screen)
        return;
    if (restoreBars)
        hideBars(false, false);
    QOVAAppLinkManager::sharedManager().pushViewController(screen);
}

void ImpressHotListView::openDetail(const std::shared_ptr<QOVASuitData>& suit,
                                    const screens::OutfitDetailScreens::SuitDetailOptions& options, bool restoreBars)
{
    if (!suit)
        return;
    auto page = self();
    // The detail pager gets the whole holder, and this view as both collect delegate and
    // scroll-position delegate.
    auto detail = screens::directory().outfitDetail.suitDetailInList(
        suit, styleDataSource_, std::weak_ptr<QOVACollectSuitDelegate>(page),
        std::weak_ptr<QOVAScrollPositionDelegate>(std::static_pointer_cast<QOVACollectionView>(page)), options);
    if (!detail)
        return;
    detail->hidesBottomBarWhenPushed = true;
    push(detail, restoreBars);
}

void ImpressHotListView::selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    if (!suit)
        return;
    // Link tiles open their link and report the click instead of opening the detail pager.
    if (suit->isLinkTile()) {
        screens::directory().appShell.openAppLink(suit->link, false, false);
        QOVADotNetAPIManager::clickWithShareType(0, 112, suit->suitId, {});
        return;
    }
    // A plain cell tap leaves the bars as they are, unlike the product, comment and detail paths.
    openDetail(suit, {}, false);
}

void ImpressHotListView::clickProductButton(const std::shared_ptr<QOVASuitData>& suit)
{
    screens::OutfitDetailScreens::SuitDetailOptions options;
    options.scrollingToGoods = true;
    openDetail(suit, options, true);
}

void ImpressHotListView::doCommentWithFeedId(qint64 suitId, qint64 userId)
{
    screens::OutfitDetailScreens::SuitDetailOptions options;
    options.shouldCommentDirectly = true;
    // The outfit must be found in the current list by both ids; if it is not, the comment request
    // does nothing.
    if (auto suit = getSuitDataInListArrayWithUserId(*styleDataSource_, userId, suitId))
        openDetail(suit, options, true);
}

void ImpressHotListView::enterDetailWithFeedId(qint64 suitId, qint64 userId)
{
    // An outfit missing from the list still opens, through a detail screen built from its ids
    // alone.
    if (auto suit = getSuitDataInListArrayWithUserId(*styleDataSource_, userId, suitId))
        openDetail(suit, {}, true);
    else
        push(screens::directory().outfitDetail.suitDetail(userId, suitId), true);
}
