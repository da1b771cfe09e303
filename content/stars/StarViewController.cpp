// The star and brand page: its two loads, the header rebuilt from the record,
// the outfit waterfall and its paging, and the taps.

#include "content/stars/StarViewController.h"

#include "app/QOVAShareUtils.h"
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
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleCollectionView.h"

namespace {
const ui::Color kPageGrey = ui::Color::rgb255(250, 250, 250);
}

StarViewController::StarViewController(qint64 uid, int type)
    : userId(uid)
    , userType(type)
    , dataSource(std::make_shared<QOVAStyleDataSource>())
{
    share = [](const QString& link, qint64 viewUserId, const QString& imageUrl) {
        QOVAShareUtils::showShareUserWithShareLink(link, viewUserId, imageUrl);
    };
    paging::followInFooter(paging_, this, dataSource);
}

StarViewController::~StarViewController() = default;

void StarViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    auto self = std::static_pointer_cast<StarViewController>(shared_from_this());
    dataChanged = false;
    if (userType == UserTypeStar)
        trackedViewName = QStringLiteral("明星主页");
    else if (userType == UserTypeBrand)
        trackedViewName = QStringLiteral("品牌主页");
    view()->setBackgroundColor(kPageGrey);

    auto list = std::make_shared<TouchAbleCollectionView>(ui::Rect{{0, 64}, {w, h - 64}});
    list->setBackgroundColor(kPageGrey);
    list->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    list->collectionViewDataSource = std::static_pointer_cast<WFCollectionViewDataSource>(self);
    list->collectionViewDelegate = std::static_pointer_cast<WFCollectionViewDelegate>(self);
    list->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    list->edgeBlank = 15;
    list->listBlank = 10;
    list->topBlank = 10;
    headerHolder_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 80}});
    list->setHeaderView(headerHolder_);
    list->setFooterView(loadMoreCell());
    view()->addSubview(list);
    collectionView = list;
    mainScrollView = list;

    naviBar = NaviBarView::create(1, 2);
    if (naviBar->rightButton)
        naviBar->rightButton->setHidden(true);
    naviBar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    view()->addSubview(naviBar);
    if (userData && !userData->naviTitle.isEmpty())
        naviBar->setTitle(userData->naviTitle);
    else
        naviBar->setTitle(userType == UserTypeStar ? QStringLiteral("明星主页") : QStringLiteral("品牌"));
    reloadCollectionViewWithHeaderChanged(true);
}

void StarViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    if (!userData)
        getUserData();
    if (!dataSource->isRequested)
        refreshData();
    if (dataChanged) {
        dataChanged = false;
        reloadCollectionViewWithHeaderChanged(false);
    }
}

void StarViewController::getUserData()
{
    waitingView()->startAnimating();
    std::weak_ptr<StarViewController> weak = std::static_pointer_cast<StarViewController>(shared_from_this());
    const qint64 asked = userId;
    QOVADotNetAPIManager::getUserInfoWithUserId(asked, [weak](const std::shared_ptr<QOVAUserData>& record,
                                                              const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (error || !record) {
            starpages::failRecordAfterTip(weak, error, [](StarViewController&) {});
            return;
        }
        if (self->naviBar)
            self->naviBar->setTitle(record->naviTitle);
        self->waitingView()->stopAnimating();
        self->userData = record;
        self->reloadCollectionViewWithHeaderChanged(true);
        if (self->naviBar && self->naviBar->rightButton)
            self->naviBar->rightButton->setHidden(record->shareLink.isEmpty());
    });
}

void StarViewController::refreshData()
{
    paging_.refresh();
}

void StarViewController::loadMoreData()
{
    paging_.loadMore();
}

void StarViewController::requestPage(const PagedList::Ask& ask)
{
    // A refresh replaces the list; a later page skips outfits listed already.
    starpages::requestPageOf(*this, ask, &QOVADotNetAPIManager::getSuitListWithPage);
}

void StarViewController::stopLoading()
{
    paging::showLoadedMore(*loadMoreCell(), dataSource->noMoreData);
    std::weak_ptr<StarViewController> weak = std::static_pointer_cast<StarViewController>(shared_from_this());
    base::onMain([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->animatingView_) {
            self->animatingView_->removeFromSuperview();
            self->animatingView_.reset();
        }
        self->reloadCollectionViewWithHeaderChanged(false);
    });
}

std::shared_ptr<ui::View> StarViewController::headerView()
{
    if (headerView_ || !userData)
        return headerView_;
    header = starpages::buildHeaderOf(std::static_pointer_cast<StarViewController>(shared_from_this()), StarHeader::Layout::Star);
    headerView_ = header.view;
    return headerView_;
}

std::shared_ptr<ui::View> StarViewController::animatingView()
{
    if (animatingView_ || !userData || dataSource->isRequested)
        return animatingView_;
    animatingView_ = starpages::firstPageSpinnerStrip(0);
    return animatingView_;
}

std::shared_ptr<QOVALoadMoreCell> StarViewController::loadMoreCell()
{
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
        headerHolder_->setFrame({{0, 0}, {headerHolder_->width(), 0}});
        if (headerView_)
            headerView_->removeFromSuperview();
        if (animatingView_)
            animatingView_->removeFromSuperview();
        headerView_.reset();
        animatingView_.reset();
        for (auto part : {headerView(), animatingView()}) {
            if (!part)
                continue;
            part->setFrame({{0, headerHolder_->height()}, part->frame().size});
            headerHolder_->addSubview(part);
            headerHolder_->setFrame({{0, 0}, {headerHolder_->width(), headerHolder_->height() + part->height()}});
        }
        list->setHeaderView(headerHolder_);
    }
    list->reloadData();
}

void StarViewController::tapTheFans()
{
    starpages::openFansOf(*this);
}

void StarViewController::tapTheIntroduction()
{
    starpages::openIntroductionOf(*this);
}

void StarViewController::tapTheDiscuss()
{
    starpages::openDiscussionOf(*this);
}

void StarViewController::userDoComment()
{
    if (!userData)
        return;
    ++userData->discussCount;
    reloadCollectionViewWithHeaderChanged(true);
}

void StarViewController::upDataFollowStatusWithUserId(qint64 uid, bool follow)
{
    // The header's button follows by itself; the record keeps what it shows,
    // so a header rebuilt later (after a comment) shows the same state.
    if (userData && userData->userId == uid)
        userData->isFollowed = follow;
}

bool StarViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVAViewController::implements(op);
}

void StarViewController::naviBarRightPressed(ui::Button&)
{
    const auto first = suitAt(0);
    if (!userData || !first || !share)
        return;
    share(userData->shareLink, userData->userId, first->picUrl);
}

// Waterfall.

std::shared_ptr<QOVASuitData> StarViewController::suitAt(int index) const
{
    const auto& items = dataSource->listArray();
    if (index < 0 || index >= items.size())
        return nullptr;
    return std::dynamic_pointer_cast<QOVASuitData>(items.at(index));
}

int StarViewController::numberOfRowsInCollectionView(WFCollectionView&)
{
    if (!userData || !dataSource->isRequested)
        return 0;
    return int(dataSource->listArray().size());
}

std::shared_ptr<ui::View> StarViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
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
    return ImpressCollectionCell::heightForCellWithSuitData(suitAt(index), false, view.colWidth());
}

bool StarViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

void StarViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // The paging asks nothing while a page loads or once the list is complete.
    if (!dataSource->isRequested)
        return;
    const double y = scrollView.contentOffset().y;
    if (y > 0 && y + scrollView.height() > scrollView.contentSize().height - 30)
        loadMoreData();
}

bool StarViewController::implements(QOVASelectSuitDelegate::Op op) const
{
    return op == QOVASelectSuitDelegate::Op::SelectSuit || op == QOVASelectSuitDelegate::Op::UpdateCollect;
}

void StarViewController::selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    if (!suit)
        return;
    auto self = std::static_pointer_cast<StarViewController>(shared_from_this());
    std::weak_ptr<QOVAScrollPositionDelegate> slide;
    if (auto list = collectionView.lock())
        slide = std::static_pointer_cast<QOVAScrollPositionDelegate>(list);
    auto detail = screens::directory().outfitDetail.suitDetailInList(suit, dataSource, std::weak_ptr<QOVACollectSuitDelegate>(self),
                                                                      slide, {});
    if (!detail)
        return;
    detail->hidesBottomBarWhenPushed = true;
    pushViewController(detail, true);
}

void StarViewController::updateCollectSuitWithSuitId(qint64 suitId, qint64 uid, bool newCollectStatus)
{
    CommonUtils::updateCollectStatus(newCollectStatus, suitId, uid, dataSource->listArray());
    dataChanged = true;
}
