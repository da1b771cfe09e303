// The star and brand page: the header rebuilt from the record, the outfit
// waterfall and its pages, and the taps on outfits.

#include "content/stars/StarViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "content/stars/StarPageLoading.h"
#include "core/CommonUtils.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/NaviBarView.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleCollectionView.h"

namespace {
// The page's view and the waterfall share this grey, so the waterfall's 15-point edges and
// 10-point gaps blend into the page behind them.
const ui::Color kPageGrey = ui::Color::rgb255(250, 250, 250);
}

// Star layout, 20 outfits a page. A spinner height of 0 gives the first-page strip no height in
// the header holder's stack, so the header alone sets where the outfits begin while the first page
// is out.
StarViewController::StarViewController(qint64 uid, int type)
    : StarPageController(uid, type, StarHeader::Layout::Star, 0, {.pageSize = kPageSize})
{
    paging::followInFooter(paging_, this, dataSource);
}

StarViewController::~StarViewController() = default;

void StarViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    auto self = std::static_pointer_cast<StarViewController>(shared_from_this());
    // Cleared here because the reload at the end of this method already shows the current list, so
    // no collect change from before needs a second reload.
    dataChanged = false;
    // Only a star or a brand sets a tracked name; any other user type keeps the controller's
    // default.
    if (userType == UserTypeStar)
        trackedViewName = QStringLiteral("明星主页");
    else if (userType == UserTypeBrand)
        trackedViewName = QStringLiteral("品牌主页");
    view()->setBackgroundColor(kPageGrey);

    // The waterfall starts 64 points down, under the navi bar, and fills the rest of the screen.
    auto list = std::make_shared<TouchAbleCollectionView>(ui::Rect{{0, 64}, {w, h - 64}});
    list->setBackgroundColor(kPageGrey);
    list->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    list->collectionViewDataSource = std::static_pointer_cast<WFCollectionViewDataSource>(self);
    list->collectionViewDelegate = std::static_pointer_cast<WFCollectionViewDelegate>(self);
    list->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    list->edgeBlank = 15;
    list->listBlank = 10;
    list->topBlank = 10;
    // The 80 is only a starting height; reloadCollectionViewWithHeaderChanged resets the holder to
    // 0 and grows it by each part it stacks.
    headerHolder_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 80}});
    list->setHeaderView(headerHolder_);
    list->setFooterView(loadMoreCell());
    view()->addSubview(list);
    collectionView = list;
    mainScrollView = list;

    naviBar = NaviBarView::create(1, 2);
    // The right (share) button stays hidden until the record answers; getUserData shows it only
    // when the record has a share link.
    if (naviBar->rightButton)
        naviBar->rightButton->setHidden(true);
    naviBar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    view()->addSubview(naviBar);
    // A record loaded before the view has its own title; otherwise a generic title by type is
    // shown until getUserData sets the record's naviTitle.
    if (userData && !userData->naviTitle.isEmpty())
        naviBar->setTitle(userData->naviTitle);
    else
        naviBar->setTitle(userType == UserTypeStar ? QStringLiteral("明星主页") : QStringLiteral("品牌"));
    // With no record yet this builds nothing, and the holder stays 0 high.
    reloadCollectionViewWithHeaderChanged(true);
}

void StarViewController::viewWillAppear(bool animated)
{
    StarPageController::viewWillAppear(animated);
    // Set by updateCollectSuitWithSuitId while an outfit's detail page covered this one; the list
    // reloads once on return and keeps its header.
    if (dataChanged) {
        dataChanged = false;
        reloadCollectionViewWithHeaderChanged(false);
    }
}

void StarViewController::showRecord()
{
    // The record was replaced, including after a counts change asked it again, so the header is
    // rebuilt from it.
    reloadCollectionViewWithHeaderChanged(true);
}

void StarViewController::requestPage(const PagedList::Ask& ask)
{
    // A refresh replaces the list; a later page skips outfits listed already.
    starpages::requestPageOf(*this, ask, &QOVADotNetAPIManager::getSuitListWithPage);
}

void StarViewController::stopLoading()
{
    // The footer shows either the end of the list or that more can be loaded.
    paging::showLoadedMore(*loadMoreCell(), dataSource->noMoreData);
    std::weak_ptr<StarViewController> weak = std::static_pointer_cast<StarViewController>(shared_from_this());
    // The reload runs on the main loop, and only if the page still exists.
    base::onMain([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // The first page has answered, so the spinner strip goes. A later rebuild does not bring
        // it back, because animatingView() returns null once the list was requested.
        if (self->animatingView_) {
            self->animatingView_->removeFromSuperview();
            self->animatingView_.reset();
        }
        self->reloadCollectionViewWithHeaderChanged(false);
    });
}

std::shared_ptr<QOVALoadMoreCell> StarViewController::loadMoreCell()
{
    // Made once, screen-wide and 44 high; the same cell is the waterfall's footer each time.
    if (!loadMoreCell_) {
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QOVALoadMoreCell::kReuseIdentifier);
        loadMoreCell_->setFrame({{0, 0}, {device::info().screenWidth, 44}});
    }
    return loadMoreCell_;
}

void StarViewController::reloadCollectionViewWithHeaderChanged(bool headerChanged)
{
    auto list = collectionView.lock();
    if (!list)
        return;
    if (headerChanged) {
        // Old parts leave the holder before being rebuilt. headerView() and animatingView() return
        // null without a record, and the strip is built only while the list has not answered.
        for (const auto& part : {headerView_, animatingView_})
            if (part)
                part->removeFromSuperview();
        headerView_.reset();
        animatingView_.reset();
        headerView();
        animatingView();
    }
    // A user without outfits: the empty-list word under the header, in place
    // of the outfits and of the footer's "no more" line.
    const bool empty = userData && dataSource->isRequested && dataSource->listArray().isEmpty();
    if (empty && !emptyWord_) {
        auto word = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, QString());
        word->setFrame({{0, 0}, {headerHolder_->width(), kEmptyWordHeight}});
        word->setNoneDisplayText(kEmptyText, 1);
        word->setUserInteractionEnabled(false);
        emptyWord_ = word;
    } else if (!empty && emptyWord_) {
        emptyWord_->removeFromSuperview();
        emptyWord_.reset();
    }
    // The header holder stacks the header, the spinner strip and the word.
    headerHolder_->setFrame({{0, 0}, {headerHolder_->width(), 0}});
    for (const auto& part : {headerView_, animatingView_, std::static_pointer_cast<ui::View>(emptyWord_)}) {
        if (!part)
            continue;
        // Each part is set at the holder's current height, and the holder then grows by that
        // part's height. Example: a 260 header, a 0-high strip and the 300-high word give a holder
        // of 560, with the header at 0 and the word at 260.
        part->setFrame({{0, headerHolder_->height()}, part->frame().size});
        headerHolder_->addSubview(part);
        headerHolder_->setFrame({{0, 0}, {headerHolder_->width(), headerHolder_->height() + part->height()}});
    }
    // Set again so the waterfall lays out its content for the holder's new height.
    list->setHeaderView(headerHolder_);
    // With no outfits the footer is dropped, and the word takes the place of the "no more" line.
    if (empty)
        loadMoreCell()->removeFromSuperview();
    list->setFooterView(empty ? nullptr : loadMoreCell());
    list->reloadData();
}

void StarViewController::userDoComment()
{
    if (!userData)
        return;
    // The count is raised locally, so the rebuilt header shows the new comment without asking for
    // the record again.
    ++userData->discussCount;
    reloadCollectionViewWithHeaderChanged(true);
}

void StarViewController::naviBarRightPressed(ui::Button&)
{
    // A share needs the first outfit's picture as its image, so nothing is shared before the list
    // has an outfit.
    const auto first = suitAt(0);
    if (!userData || !first || !share)
        return;
    share(userData->shareLink, userData->userId, first->picUrl);
}

// Waterfall.

std::shared_ptr<QOVASuitData> StarViewController::suitAt(int index) const
{
    const auto& items = dataSource->listArray();
    // Null for an index out of range, and also for an item that is not a QOVASuitData (dynamic
    // cast).
    if (index < 0 || index >= items.size())
        return nullptr;
    return std::dynamic_pointer_cast<QOVASuitData>(items.at(index));
}

int StarViewController::numberOfRowsInCollectionView(WFCollectionView&)
{
    // No outfits show until both the record and the first page have answered.
    if (!userData || !dataSource->isRequested)
        return 0;
    return int(dataSource->listArray().size());
}

std::shared_ptr<ui::View> StarViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
    // The delegate is set only on newly made cells; every cell's outfit taps come to
    // selectSuitWithSuitData.
    auto cell = view.dequeueReusableViewForClass<ImpressCollectionCell>();
    if (!cell) {
        cell = ImpressCollectionCell::initWithColumnWidth(int(view.colWidth()));
        cell->setDelegate(std::static_pointer_cast<StarViewController>(shared_from_this()));
    }
    auto suit = suitAt(index);
    cell->fillCellWithObject(view, suit, index);
    cell->layoutCellWithSuitData(suit, false);
    return cell;
}

double StarViewController::heightForRowAtIndex(WFCollectionView& view, int index)
{
    // Uses the same outfit and flag as layoutCellWithSuitData, so each cell's frame matches its
    // laid-out content.
    return ImpressCollectionCell::heightForCellWithSuitData(suitAt(index), false, view.colWidth());
}

bool StarViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    // Only scrolling is handled; this drives loading near the list's end.
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

void StarViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    loadMoreNearEnd(scrollView);
}

bool StarViewController::implements(QOVASelectSuitDelegate::Op op) const
{
    // Selecting and collecting are handled; deleting is accepted but ignored.
    return op == QOVASelectSuitDelegate::Op::SelectSuit || op == QOVASelectSuitDelegate::Op::UpdateCollect;
}

void StarViewController::selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    if (!suit)
        return;
    auto self = std::static_pointer_cast<StarViewController>(shared_from_this());
    // Left empty if the waterfall is gone; the detail page then gets no scroll-position delegate.
    std::weak_ptr<QOVAScrollPositionDelegate> slide;
    if (auto list = collectionView.lock())
        slide = std::static_pointer_cast<QOVAScrollPositionDelegate>(list);
    // The detail page shares this page's data source, and its collect changes come back to
    // updateCollectSuitWithSuitId through this page.
    auto detail = screens::directory().outfitDetail.suitDetailInList(suit, dataSource, std::weak_ptr<QOVACollectSuitDelegate>(self),
                                                                      slide, {});
    // If the directory gives no detail page, nothing is pushed.
    if (!detail)
        return;
    detail->hidesBottomBarWhenPushed = true;
    pushViewController(detail, true);
}

void StarViewController::updateCollectSuitWithSuitId(qint64 suitId, qint64 uid, bool newCollectStatus)
{
    // The outfit's collect state is changed in the shared list itself. The reload waits for
    // viewWillAppear, through dataChanged, because this page is hidden under the detail page.
    CommonUtils::updateCollectStatus(newCollectStatus, suitId, uid, dataSource->listArray());
    dataChanged = true;
}
