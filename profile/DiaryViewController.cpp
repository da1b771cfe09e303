// A user's page: modes, set-up, appearing, the bar's and the counts'
// buttons, and changing the own cover or avatar. The header's parts lie in
// DiaryHeader.cpp; the profile and outfit loads with the outfit list in
// DiaryOutfits.cpp.

#include "profile/DiaryViewController.h"

#include "profile/DiarySupport.h"
#include "profile/PersonalInfoViewController.h"
#include "profile/PictureSheetChoice.h"

#include "ui/PickThenCrop.h"
#include "ui/ProfilePictureUpload.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"

#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"
#include "app/QOVAShareUtils.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/UserCounts.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "profile/ProfileMetrics.h"
#include "platform/views/button.h"
#include "storage/QOVALocalDataManager.h"

namespace {

const ui::Color kPageGrey = ui::Color::rgb255(250, 250, 250);

} // namespace

DiaryViewController::DiaryViewController(qint64 userId)
    : DiaryViewController(userId, false)
{
}

// Wires the paging piece to this screen: each page ask goes to loadDiaryListWithPage and each
// state change to the handler below. Only the signed-in user's page is filled before any request,
// from what was saved locally.
DiaryViewController::DiaryViewController(qint64 userId, bool collectList)
    : userId_(userId)
    , isCollectList_(collectList)
{
    dataSource = std::make_shared<QOVAStyleDataSource>(QStringLiteral("发布的搭配"));
    // The piece lives in the screen: `this` outlives each call.
    paging_.setHolder(dataSource);
    paging_.setFetch([this](const PagedList::Ask& ask) { loadDiaryListWithPage(ask); });
    // A finished load ends the indicators, passing whether it was a refresh. A further page spins
    // the footer. A refresh spins the waiting view only in liked-list mode; on the full page or
    // the diary a refresh starts no indicator here.
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change == PagedList::Change::Loaded)
            stopLoading(ask.refresh);
        else if (change == PagedList::Change::Asked && !ask.refresh)
            paging::showLoadingMore(*loadMoreCell());
        else if (change == PagedList::Change::Asked && isCollectList_)
            waitingView()->startAnimating();
    });
    // A userId of 0 means the signed-in user. signedInUserId gives 0 when nobody is signed in, so
    // a 0 page still counts as one's own then. isSelf_ is fixed here, unlike isAnotherUser, which
    // is worked out anew on each call.
    isSelf_ = userId == 0 || userId == diary::signedInUserId();
    if (!collectList) {
        // The counts shown (the follows, the fans, the likes received, the
        // outfits) follow every change the service took that moved this
        // user's, either way: asked at once while the page shows, else when
        // it shows again.
        countsWatch_ = usercounts::Watch(
            [this] { return isViewInWindow(); },
            [this](const usercounts::Moved& moved) {
                // The own page may have userId_ 0, which no moved id matches, so isSelf_ alone
                // decides there: any move the service took is asked again.
                if (isSelf_ || moved.has(userId_))
                    getUserData();
            });
    }
    // Another user's page starts empty and is filled when it appears.
    if (!isSelf_)
        return;
    // The saved outfits are shown at once as page 1, before any request is made.
    dataSource->page = 1;
    if (collectList) {
        dataSource->addArrayData(QOVALocalDataManager::loadCollectSuitFromLocal());
    } else {
        // The global user record lets the header draw before getUserData answers.
        userData = QOVAGlobalInstance::sharedInstance()->userData();
        if (auto cached = QOVALocalDataManager::loadMyDiaryDataFromLocal())
            dataSource->addArrayData(*cached);
    }
}

DiaryViewController::~DiaryViewController() = default;

std::shared_ptr<DiaryViewController> DiaryViewController::self()
{
    // shared_from_this needs a shared_ptr to already own the screen, so none of the delegate
    // wiring below may run from the constructor.
    return std::static_pointer_cast<DiaryViewController>(shared_from_this());
}

bool DiaryViewController::showsLikedOutfits() const
{
    // True in liked-list mode, or on the full page (not the diary) of a user known to have 0
    // outfits. With userData still unknown it is false, so the user's own outfits are assumed.
    return isCollectList_ || (!isDiary && userData && userData->suitCount == 0);
}

bool DiaryViewController::avatarShow() const
{
    return showsLikedOutfits();
}

bool DiaryViewController::isAnotherUser() const
{
    // Checked against the signed-in user at each call. For example, userId_ 0 is never another's,
    // even after the signed-in user changes.
    return userId_ != 0 && userId_ != diary::signedInUserId();
}

std::shared_ptr<QOVALoadMoreCell> DiaryViewController::loadMoreCell()
{
    // Made lazily; didReceiveMemoryWarning drops it, and the next call builds a new one.
    if (!loadMoreCell_)
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QStringLiteral("QOVALoadMoreCell"));
    return loadMoreCell_;
}

// Set-up -------------------------------------------------------------------------

void DiaryViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    dataChanged = false;
    const double w = profile::screenWidth();
    const double h = profile::screenHeight();
    auto me = self();
    view()->setBackgroundColor(kPageGrey);
    // The waterfall starts 65 points down and is 65 shorter, leaving the top strip to the bar that
    // setUpBar adds later.
    auto waterfall = std::make_shared<TouchAbleCollectionView>(ui::Rect{{0, 65}, {w, h - 65}});
    waterfall->setBackgroundColor(kPageGrey);
    waterfall->edgeBlank = 15;
    waterfall->listBlank = 10;
    waterfall->topBlank = 10;
    // The screen serves as the waterfall's delegate, data source, scroll delegate and touch
    // delegate through `me`, one shared owner.
    waterfall->collectionViewDelegate = std::static_pointer_cast<WFCollectionViewDelegate>(me);
    waterfall->collectionViewDataSource = std::static_pointer_cast<WFCollectionViewDataSource>(me);
    waterfall->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(me));
    waterfall->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    // The header starts 0 high and clips, so nothing shows until
    // reloadCollectionViewWithHeaderChanged(true) builds its parts.
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 0}});
    header->setClipsToBounds(true);
    waterfall->setHeaderView(header);
    waterfall->setFooterView(loadMoreCell());
    view()->addSubview(waterfall);
    // Only a weak handle is kept; the view tree holds the waterfall.
    collectionView_ = waterfall;
    mainScrollView = waterfall;

    // The header and rows are built before the bar. The bar is added afterwards, so it lies above
    // the waterfall.
    reloadCollectionViewWithHeaderChanged(true);
    setUpBar();
}

void DiaryViewController::setUpBar()
{
    auto bar = NaviBarView::create(1, 5);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self());
    view()->addSubview(bar);
    naviBarView_ = bar;
    // Own liked list: filter icon, which naviBarRightPressed uses to open the filter. Another's
    // liked list: titled only once userData is known. Diary: camera icon. Full page: share icon,
    // left hidden.
    if (isCollectList_) {
        if (isSelf_) {
            bar->setTitle(QStringLiteral("我喜欢的搭配"));
            trackedViewName = QStringLiteral("我喜欢的搭配页面");
            bar->rightButton->setImage(CommonUtils::imageFromFile(QStringLiteral("threeBarsPurple@2x.png")),
                                       ui::ControlStates::Normal);
        } else if (userData) {
            bar->setTitle(QStringLiteral("%1喜欢的搭配").arg(userData->userNickname));
        }
    } else if (isDiary) {
        bar->setTitle(QStringLiteral("我发布的搭配"));
        trackedViewName = QStringLiteral("我发布的搭配页面");
        bar->rightButton->setImage(CommonUtils::imageFromFile(QStringLiteral("newCamer@2x.png")), ui::ControlStates::Normal);
    } else {
        if (userData)
            bar->setTitle(!userData->naviTitle.isEmpty() ? userData->naviTitle : userData->userNickname);
        trackedViewName = QStringLiteral("他人主页");
        bar->rightButton->setImage(CommonUtils::imageFromFile(QStringLiteral("newShare.png")), ui::ControlStates::Normal);
        bar->rightButton->setHidden(true);
    }
}

// Appearing ----------------------------------------------------------------------

void DiaryViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    auto* global = QOVAGlobalInstance::sharedInstance();
    if (isSelf_) {
        // After an anonymous user logged in again, the user and the list are fetched anew. The
        // return skips the dataChanged step, which stays set for a later appearance.
        if (global->isAnonymousReLogged) {
            if (!isCollectList_)
                getUserData();
            dataSource->cleanData();
            refreshData();
            return;
        }
        // A follow or unfollow changes the counts; the "my" tab clears the bit.
        if (!isCollectList_ && (!userData || countsWatch_.stale() || (global->userInfoChanged & QOVAGlobalInstance::ChangedFollowing)))
            getUserData();
        // The first appearance without a request loads the list and returns, so the empty-list
        // check below waits for a real answer.
        if (!dataSource->isRequested) {
            refreshData();
            return;
        }
        if (auto waterfall = collectionView())
            waterfall->setHidden(false);
        // The list was asked for and is empty. The footer shows the end text and the header is
        // rebuilt, which can bring in the empty tip.
        if (dataSource->listArray().isEmpty()) {
            dataSource->noMoreData = true;
            loadMoreCell()->morePromptLabel->setText(diary::kNoMore);
            reloadCollectionViewWithHeaderChanged(true);
        }
    } else if (!userData) {
        getUserData();
    } else {
        // The counts watch may now ask for what moved while the page was hidden.
        countsWatch_.appearing();
    }
    // dataChanged is a public flag set by other screens; the rows are redrawn while the header is
    // kept.
    if (dataChanged) {
        dataChanged = false;
        reloadCollectionViewWithHeaderChanged(false);
    }
}

void DiaryViewController::didReceiveMemoryWarning()
{
    // Decided before the base call: parts are dropped only when the view is loaded but not in a
    // window.
    const bool dropping = isViewLoaded() && !viewIfLoaded()->window();
    QOVAViewController::didReceiveMemoryWarning();
    if (!dropping)
        return;
    // Each dropped part is rebuilt on demand, e.g. loadMoreCell remakes its cell.
    loadMoreCell_.reset();
    userHeaderView_.reset();
    infoButtonView_.reset();
    suitCountView_.reset();
    suitCountLabel_.reset();
    animatingView_.reset();
    nonDataTipView_.reset();
}

// Buttons ------------------------------------------------------------------------

bool DiaryViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::LeftPressed || op == QOVANaviBarDelegate::Op::RightPressed
        || QOVAViewController::implements(op);
}

void DiaryViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}

void DiaryViewController::naviBarRightPressed(ui::Button&)
{
    // The filter starts at the current category. It holds the page only weakly, so it does not
    // keep the page alive.
    if (isCollectList_) {
        auto filter = std::make_shared<QOVAFilterViewController>(1);
        filter->categoryName = categoryName;
        filter->filterViewDelegate = std::weak_ptr<QOVAFilterViewDelegate>(self());
        presentViewController(filter, true);
        return;
    }
    // The diary and the own page open the camera through the main tab, when the app delegate has
    // one.
    if (isSelf_) {
        if (auto app = QOVAAppDelegate::shared(); app && app->mainTabViewController)
            app->mainTabViewController->takePhotoWithOption();
        return;
    }
    // Sharing another user needs the first outfit's picture and the user record; without either,
    // nothing happens.
    auto first = diary::suitIn(*dataSource, 0);
    if (!first || !userData)
        return;
    QOVAShareUtils::showShareUserWithShareLink(userData->shareLink, userData->userId, first->picUrl);
}

void DiaryViewController::followDetail()
{
    if (!userData)
        return;
    // Type 0 opens the followed list and type 1 the fans list, matching the titles of
    // FollowedOrFansListViewController. A null screen from the directory opens nothing.
    if (auto list = screens::directory().profile.followedOrFansList(0, userData->userId, userData->userNickname)) {
        list->hidesBottomBarWhenPushed = true;
        pushViewController(list, true);
    }
}

void DiaryViewController::fansDetail()
{
    if (!userData)
        return;
    if (auto list = screens::directory().profile.followedOrFansList(1, userData->userId, userData->userNickname)) {
        list->hidesBottomBarWhenPushed = true;
        pushViewController(list, true);
    }
}

void DiaryViewController::personalInformation()
{
    auto info = std::make_shared<PersonalInfoViewController>();
    // The info screen gets the same user object, not a copy, through the shared_ptr.
    info->userData = userData;
    info->hidesBottomBarWhenPushed = true;
    pushViewController(info, true);
}

// Own cover and avatar -----------------------------------------------------------

void DiaryViewController::didTouchUpInsideAtBgView()
{
    // Only the own page changes its pictures. imageDestination 1 routes the cropped picture to the
    // cover in passImageValue.
    if (!isSelf_)
        return;
    imageDestination = 1;
    // The sheet holds the page weakly as its delegate; sheet_ keeps the sheet itself and exposes
    // it through actionSheet().
    sheet_ = std::make_shared<ui::ActionSheet>(QStringLiteral("请选择封面来源"), std::weak_ptr<ui::ActionSheetDelegate>(self()),
                                               QStringLiteral("取消"), QString(),
                                               pictureSourceTitles());
    sheet_->setTag(kCoverSheetTag);
    sheet_->showInView(*view());
}

void DiaryViewController::openAvatarSheet()
{
    if (!isSelf_)
        return;
    imageDestination = 0;
    sheet_ = std::make_shared<ui::ActionSheet>(QStringLiteral("请选择头像来源"), std::weak_ptr<ui::ActionSheetDelegate>(self()),
                                               QStringLiteral("取消"), QString(),
                                               pictureSourceTitles());
    sheet_->setTag(kAvatarSheetTag);
    sheet_->showInView(*view());
}

bool DiaryViewController::implements(ui::ActionSheetDelegate::Op op) const
{
    return op == ui::ActionSheetDelegate::Op::ClickedButtonAtIndex;
}

void DiaryViewController::clickedButtonAtIndex(ui::ActionSheet& sheet, int index)
{
    // The picked source is handed on together with the callback for the cropped picture and the
    // slot that keeps the picker screen.
    profile::pickFromPictureSheet(self(), sheet, index, &DiaryViewController::passImageValue,
                                  &DiaryViewController::picker_);
}

void DiaryViewController::showPictureInHeader(int destination, const QByteArray& data)
{
    // The header may have been dropped by a memory warning; then there is nothing to update.
    if (!userHeaderView_)
        return;
    auto target = userHeaderView_->viewWithTag(destination == 1 ? kCoverTag : kAvatarTag);
    if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(target)) {
        // Empty data shows the default cover or avatar picture.
        if (data.isEmpty())
            picture->setImage(CommonUtils::imageFromFile(destination == 1 ? QStringLiteral("default_cover1.jpg")
                                                                          : QStringLiteral("Default_headPic.png")));
        else
            picture->setImage(ui::Image::fromData(data));
    }
}

void DiaryViewController::passImageValue(const ui::Image& image)
{
    dismissViewControllerAnimated(true);
    // The destination is read now: a later sheet may change imageDestination before putBack runs.
    const int destination = imageDestination;
    // ProfilePictureUpload takes a refused picture back out of the record;
    // the header then shows the one put back.
    std::weak_ptr<DiaryViewController> weak = self();
    ProfilePictureUpload::Screen told;
    told.putBack = [weak, destination](const QByteArray& picture) {
        if (auto screen = weak.lock())
            screen->showPictureInHeader(destination, picture);
    };
    told.refused = [](const net::Error& error) { CommonUtils::popTipWithMessage(error.message); };
    const QByteArray data = ProfilePictureUpload::start(
        destination == 1 ? ProfilePictureUpload::Field::Cover : ProfilePictureUpload::Field::Avatar, image, false,
        std::move(told));
    // start returns the picture to show at once. If the service refuses it, putBack shows the
    // picture that was put back.
    showPictureInHeader(destination, data);
}
