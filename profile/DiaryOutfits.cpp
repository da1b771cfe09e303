// A user's page: loading the user's profile and the outfits (own or liked)
// page by page, the outfit list, opening an outfit, and the liked list's
// category filter.

#include "profile/DiaryViewController.h"

#include "profile/DiarySupport.h"

#include "content/runway/TStageFullSlideViewController.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"

#include "app/QOVAAppDelegate.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "platform/base/dispatch.h"
#include "storage/QOVALocalDataManager.h"

// Fetches the profile (id 0 asks for the own one). Each call bumps userAsk_, and a reply is
// applied only if no later call was made, so an older reply cannot overwrite a newer profile.
void DiaryViewController::getUserData()
{
    const bool liked = isCollectList_;
    if (!liked)
        waitingView()->startAnimating();
    loadingUser_ = true;
    countsWatch_.asked();
    const int ask = ++userAsk_;
    std::weak_ptr<DiaryViewController> weak = self();
    QOVADotNetAPIManager::getUserInfoWithUserId(isSelf_ ? 0 : userId_, [weak, liked, ask](const std::shared_ptr<QOVAUserData>& user,
                                                                                          const DotNetError& error) {
        auto screen = weak.lock();
        // The screen is gone or a newer ask was made: the reply is dropped.
        if (!screen || ask != screen->userAsk_)
            return;
        screen->loadingUser_ = false;
        if (!liked)
            screen->waitingView()->stopAnimating();
        // A missing user without an error changes nothing; with an error, the failure view shows
        // only if no profile was loaded before.
        if (error || !user) {
            // A page of nobody the service knows says so instead of staying blank.
            if (error && !screen->userData)
                screen->showLoadFailure(error->message);
            return;
        }
        // Success rebuilds the header; the own profile also becomes the app-wide user data, while
        // other users' pages retitle the bar.
        screen->hideLoadFailure();
        screen->userData = user;
        screen->reloadCollectionViewWithHeaderChanged(true);
        if (screen->isSelf_) {
            QOVAGlobalInstance::sharedInstance()->setUserData(user);
        } else if (auto bar = screen->naviBarView()) {
            if (screen->isCollectList_) {
                bar->setTitle(QStringLiteral("%1喜欢的搭配").arg(user->userNickname));
            } else {
                bar->setTitle(user->userNickname);
                bar->rightButton->setHidden(user->shareLink.isEmpty());
            }
            // A title sent by the service overrides both titles above.
            if (!user->naviTitle.isEmpty())
                bar->setTitle(user->naviTitle);
        }
        // The first page is asked only after the profile arrives, and only when nothing is listed
        // and more may come.
        if (screen->dataSource->listArray().isEmpty() && !screen->dataSource->noMoreData)
            screen->refreshData();
    });
}

void DiaryViewController::refreshData()
{
    paging_.refresh();
}

void DiaryViewController::loadMoreData()
{
    paging_.loadMore();
}

// Asks one page of the liked outfits, narrowed by categoryName, or of the user's own; the reply is
// used only while paging_ still counts this ask as current.
void DiaryViewController::loadDiaryListWithPage(const PagedList::Ask& ask)
{
    std::weak_ptr<DiaryViewController> weak = self();
    const bool liked = showsLikedOutfits();
    auto done = [weak, ask, liked](const QList<std::shared_ptr<QOVASuitData>>& suits, const DotNetError& error) {
        auto screen = weak.lock();
        if (!screen || !screen->paging_.isCurrent(ask))
            return;
        if (error) {
            screen->failList(error->message, liked, ask);
            return;
        }
        screen->getDiaryListSuccess(ask, suits);
    };
    if (liked)
        QOVADotNetAPIManager::getCollectSuitListWithPage(ask.page, ask.pageSize, userId_, categoryName, done);
    else
        QOVADotNetAPIManager::getSuitListWithPage(ask.page, ask.pageSize, userId_, done);
}

// Waits kFailureDelay seconds; if paging_ no longer accepts the failure of this ask, nothing
// shows. Only the liked list's load is ended here.
void DiaryViewController::failList(const QString& message, bool liked, const PagedList::Ask& ask)
{
    std::weak_ptr<DiaryViewController> weak = self();
    base::after(kFailureDelay, [weak, message, liked, ask] {
        auto screen = weak.lock();
        if (!screen || !screen->paging_.failed(ask))
            return;
        CommonUtils::popTipWithMessage(message);
        if (liked)
            screen->stopLoading(ask.refresh);
    });
}

// The page reaches paging_ only after the list is cleared on a refresh, so a first page replaces
// the list rather than adding to it.
void DiaryViewController::getDiaryListSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVASuitData>>& suits)
{
    if (ask.refresh) {
        if (isSelf_) {
            // Each cache keeps the newest first page of its own list: the
            // liked list unfiltered, the own outfits only when they are listed.
            if (isCollectList_) {
                if (categoryName.isEmpty())
                    QOVALocalDataManager::saveCollectSuitToLocal(suits);
            } else if (!showsLikedOutfits()) {
                QOVALocalDataManager::saveMyDiaryDataToLocal(suits);
            }
        }
        dataSource->mutableListArray().clear();
    }
    // The page, its end and the load's end (stopLoading) go through the piece.
    paging_.loaded(ask, suits);
    // The own page's counts (the likes its outfits received, their number)
    // change with what others do: asked again with each fresh first page of
    // the outfits, they agree with the outfits shown.
    if (ask.refresh && isSelf_ && !isCollectList_ && !loadingUser_)
        getUserData();
}

// Ends a load: the header spinner goes, the footer reads whether more may come, and the header is
// rebuilt on a later main-queue turn.
void DiaryViewController::stopLoading(bool refreshed)
{
    if (isCollectList_)
        waitingView()->stopAnimating();
    if (animatingView_) {
        animatingView_->removeFromSuperview();
        animatingView_.reset();
    }
    auto footer = loadMoreCell();
    // The footer spinner runs only for further pages, so only they stop it.
    if (!refreshed)
        footer->aivInM->stopAnimating();
    footer->morePromptLabel->setText(dataSource->noMoreData ? diary::kNoMore : QStringLiteral("加载更多"));
    std::weak_ptr<DiaryViewController> weak = self();
    base::onMain([weak] {
        if (auto screen = weak.lock())
            screen->reloadCollectionViewWithHeaderChanged(true);
    });
}

// Waterfall ----------------------------------------------------------------------

int DiaryViewController::numberOfRowsInCollectionView(WFCollectionView&)
{
    // One row for each listed item.
    return int(dataSource->listArray().size());
}

std::shared_ptr<ui::View> DiaryViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
    // Reused cells keep their delegate; only new cells get it.
    auto cell = view.dequeueReusableViewForClass<ImpressCollectionCell>();
    if (!cell) {
        cell = ImpressCollectionCell::initWithColumnWidth(int(view.colWidth()));
        cell->setDelegate(self());
    }
    auto suit = diary::suitIn(*dataSource, index);
    cell->fillCellWithObject(view, suit, index);
    cell->layoutCellWithSuitData(suit, avatarShow());
    return cell;
}

double DiaryViewController::heightForRowAtIndex(WFCollectionView& view, int index)
{
    return ImpressCollectionCell::heightForCellWithSuitData(diary::suitIn(*dataSource, index), avatarShow(),
                                                            view.colWidth());
}

bool DiaryViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

// Asks the next page when the visible bottom is within 30 points of the content's end after
// scrolling down. Example: offset 900, height 568, content 1490: 1468 > 1460, so it loads; skipped
// while loading or when no more.
void DiaryViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    if (dataSource->isLoading || dataSource->noMoreData)
        return;
    const double y = scrollView.contentOffset().y;
    if (y + scrollView.frame().size.height > scrollView.contentSize().height - 30 && y > 0)
        loadMoreData();
}

// Outfits ------------------------------------------------------------------------

bool DiaryViewController::implements(QOVASelectSuitDelegate::Op op) const
{
    // Handles opening an outfit and changes to its liked state.
    return op == QOVASelectSuitDelegate::Op::SelectSuit || op == QOVASelectSuitDelegate::Op::UpdateCollect;
}

// The detail screen shares the data source and gets the screen and waterfall weakly; no detail, no
// push.
void DiaryViewController::openSuitDetail(const std::shared_ptr<QOVASuitData>& suit)
{
    if (!suit)
        return;
    auto detail = screens::directory().outfitDetail.suitDetailInList(
        suit, dataSource, std::weak_ptr<QOVACollectSuitDelegate>(self()),
        std::weak_ptr<QOVAScrollPositionDelegate>(collectionView()), {});
    if (!detail)
        return;
    detail->hidesBottomBarWhenPushed = true;
    pushViewController(detail, true);
}

void DiaryViewController::selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    openSuitDetail(suit);
}

void DiaryViewController::updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus)
{
    // Marks the listed copies with the new liked state and records that the data changed.
    CommonUtils::updateCollectStatus(newCollectStatus, suitId, userId, dataSource->listArray());
    dataChanged = true;
}

void DiaryViewController::didDeleteSuit()
{
    // A deleted outfit reloads the list from its first page.
    refreshData();
}

bool DiaryViewController::implements(QOVAGridCellDelegate::Op) const
{
    // Every grid cell operation is handled.
    return true;
}

void DiaryViewController::touchInSuitPic(const std::shared_ptr<QOVASuitData>& suit)
{
    if (!suit)
        return;
    // Own pages and the signed-in user's private outfits open the detail screen; other outfits
    // open the full-screen slider.
    if ((suit->isPrivate && suit->userId == diary::signedInUserId()) || isSelf_) {
        openSuitDetail(suit);
        return;
    }
    QList<std::shared_ptr<QOVASuitData>> suits;
    unsigned start = 0;
    bool found = false;
    // The slider gets every listed outfit, starting at the first with the same outfit and user id,
    // or at 0 when none matches.
    for (const auto& item : dataSource->listArray()) {
        auto listed = std::dynamic_pointer_cast<QOVASuitData>(item);
        if (!listed)
            continue;
        if (!found && listed->suitId == suit->suitId && listed->userId == suit->userId) {
            start = unsigned(suits.size());
            found = true;
        }
        suits << listed;
    }
    auto viewer = std::make_shared<TStageFullSlideViewController>();
    viewer->setSuitArray(suits);
    viewer->setStartIndex(start);
    viewer->setDelegate(std::weak_ptr<QOVAGridCellDelegate>(self()));
    viewer->setIsFromProfile(true);
    viewer->hidesBottomBarWhenPushed = true;
    pushViewController(viewer, true);
}

// A category equal to the current non-empty one changes nothing; no name clears the filter.
// Anything else retitles the bar, ends any load on its way and asks a fresh first page.
void DiaryViewController::didSelectCategory(const std::optional<QString>& name)
{
    if (name && *name == categoryName && !categoryName.isEmpty())
        return;
    categoryName = name.value_or(QString());
    if (auto bar = naviBarView())
        bar->setTitle(categoryName.isEmpty() ? QStringLiteral("我喜欢的搭配") : categoryName);
    if (dataSource->isLoading) {
        // The page on its way is of the category left: it is dropped.
        const bool refreshing = dataSource->isRefreshing;
        paging_.filterChanged();
        stopLoading(refreshing);
    }
    refreshData();
}
