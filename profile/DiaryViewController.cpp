// A user's page: modes, the header parts, the profile and list loads, the
// buttons, and changing the own cover or avatar.

#include "profile/DiaryViewController.h"

#include "profile/PersonalInfoViewController.h"

#include "content/runway/TStageFullSlideViewController.h"
#include "ui/PickThenCrop.h"
#include "ui/ProfilePictureUpload.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"

#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"
#include "app/QOVAShareUtils.h"
#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "platform/base/dispatch.h"
#include "profile/ProfileMetrics.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/styled_text.h"
#include "storage/QOVALocalDataManager.h"

#include <QRegularExpression>

namespace {

const ui::Color kPageGrey = ui::Color::rgb255(250, 250, 250);
const ui::Color kLineGrey = ui::Color::rgb255(204, 204, 204);
const ui::Color kPink = ui::Color::rgb255(255, 121, 168);
const QString kNoMore = QStringLiteral("没有更多数据啦～");

qint64 signedInUserId()
{
    auto me = QOVAGlobalInstance::sharedInstance()->userData();
    return me ? me->userId : 0;
}

std::shared_ptr<UserInfo> localRecord()
{
    auto store = QOVAAccountStore::defaultStore();
    return store ? store->userInfo() : nullptr;
}

void shadowed(ui::Label& label)
{
    label.layer().setShadowColor(ui::Color::rgb255(64, 64, 64));
    label.layer().setShadowOffset({0, 1});
}

} // namespace

DiaryViewController::DiaryViewController(qint64 userId)
    : DiaryViewController(userId, false)
{
}

DiaryViewController::DiaryViewController(qint64 userId, bool collectList)
    : userId_(userId)
    , isCollectList_(collectList)
{
    dataSource = std::make_shared<QOVAStyleDataSource>(QStringLiteral("发布的搭配"));
    // The piece lives in the screen: `this` outlives each call.
    paging_.setHolder(dataSource);
    paging_.setFetch([this](const PagedList::Ask& ask) { loadDiaryListWithPage(ask); });
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change == PagedList::Change::Loaded)
            stopLoading(ask.refresh);
        else if (change == PagedList::Change::Asked && !ask.refresh)
            paging::showLoadingMore(*loadMoreCell());
        else if (change == PagedList::Change::Asked && isCollectList_)
            waitingView()->startAnimating();
    });
    isSelf_ = userId == 0 || userId == signedInUserId();
    if (!isSelf_)
        return;
    dataSource->page = 1;
    if (collectList) {
        dataSource->addArrayData(QOVALocalDataManager::loadCollectSuitFromLocal());
    } else {
        userData = QOVAGlobalInstance::sharedInstance()->userData();
        if (auto cached = QOVALocalDataManager::loadMyDiaryDataFromLocal())
            dataSource->addArrayData(*cached);
    }
}

DiaryViewController::~DiaryViewController() = default;

std::shared_ptr<DiaryViewController> DiaryViewController::self()
{
    return std::static_pointer_cast<DiaryViewController>(shared_from_this());
}

bool DiaryViewController::showsLikedOutfits() const
{
    return isCollectList_ || (!isDiary && userData && userData->suitCount == 0);
}

bool DiaryViewController::avatarShow() const
{
    return showsLikedOutfits();
}

bool DiaryViewController::isAnotherUser() const
{
    return userId_ != 0 && userId_ != signedInUserId();
}

std::shared_ptr<QOVALoadMoreCell> DiaryViewController::loadMoreCell()
{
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
    auto waterfall = std::make_shared<TouchAbleCollectionView>(ui::Rect{{0, 65}, {w, h - 65}});
    waterfall->setBackgroundColor(kPageGrey);
    waterfall->edgeBlank = 15;
    waterfall->listBlank = 10;
    waterfall->topBlank = 10;
    waterfall->collectionViewDelegate = std::static_pointer_cast<WFCollectionViewDelegate>(me);
    waterfall->collectionViewDataSource = std::static_pointer_cast<WFCollectionViewDataSource>(me);
    waterfall->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(me));
    waterfall->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 0}});
    header->setClipsToBounds(true);
    waterfall->setHeaderView(header);
    waterfall->setFooterView(loadMoreCell());
    view()->addSubview(waterfall);
    collectionView_ = waterfall;
    mainScrollView = waterfall;

    reloadCollectionViewWithHeaderChanged(true);
    setUpBar();
}

void DiaryViewController::setUpBar()
{
    auto bar = NaviBarView::create(1, 5);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self());
    view()->addSubview(bar);
    naviBarView_ = bar;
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
        if (global->isAnonymousReLogged) {
            if (!isCollectList_)
                getUserData();
            dataSource->cleanData();
            refreshData();
            return;
        }
        // A follow or unfollow changes the counts; the "my" tab clears the bit.
        if (!isCollectList_ && (!userData || (global->userInfoChanged & QOVAGlobalInstance::ChangedFollowing)))
            getUserData();
        if (!dataSource->isRequested) {
            refreshData();
            return;
        }
        if (auto waterfall = collectionView())
            waterfall->setHidden(false);
        if (dataSource->listArray().isEmpty()) {
            dataSource->noMoreData = true;
            loadMoreCell()->morePromptLabel->setText(kNoMore);
            reloadCollectionViewWithHeaderChanged(true);
        }
    } else if (!userData) {
        getUserData();
    }
    if (dataChanged) {
        dataChanged = false;
        reloadCollectionViewWithHeaderChanged(false);
    }
}

void DiaryViewController::didReceiveMemoryWarning()
{
    const bool dropping = isViewLoaded() && !viewIfLoaded()->window();
    QOVAViewController::didReceiveMemoryWarning();
    if (!dropping)
        return;
    loadMoreCell_.reset();
    userHeaderView_.reset();
    infoButtonView_.reset();
    suitCountView_.reset();
    suitCountLabel_.reset();
    animatingView_.reset();
    nonDataTipView_.reset();
}

// Header -------------------------------------------------------------------------

void DiaryViewController::placeInHeader(const std::shared_ptr<ui::View>& part)
{
    auto waterfall = collectionView();
    if (!part || !waterfall)
        return;
    auto header = waterfall->headerView();
    ui::Rect frame = part->frame();
    frame.origin.y = header->frame().size.height;
    part->setFrame(frame);
    header->addSubview(part);
    ui::Rect headerFrame = header->frame();
    headerFrame.size.height += frame.size.height;
    header->setFrame(headerFrame);
}

void DiaryViewController::reloadCollectionViewWithHeaderChanged(bool headerChanged)
{
    auto waterfall = collectionView();
    if (!waterfall)
        return;
    if (headerChanged) {
        auto header = waterfall->headerView();
        header->setFrame({{0, 0}, {profile::screenWidth(), 0}});
        for (auto* part : {&userHeaderView_, &infoButtonView_, &suitCountView_, &animatingView_, &nonDataTipView_}) {
            if (*part)
                (*part)->removeFromSuperview();
            part->reset();
        }
        if (loginTipView_)
            loginTipView_->removeFromSuperview();
        loginTipView_.reset();
        suitCountLabel_.reset();

        const bool listEmpty = dataSource->listArray().isEmpty();
        if (isCollectList_ && !listEmpty && (userId_ == 0 || userId_ == signedInUserId())
            && !QOVADotNetAPIManager::isUserRegistered()) {
            loginTipView_ = LoginTipView::viewWithTipMessage(
                QStringLiteral("你还没有登录，登录后喜欢的搭配才能永久保存哦~ "));
            placeInHeader(loginTipView_);
        } else if (userData && !isCollectList_ && !isDiary) {
            userHeaderView_ = makeUserHeader();
            placeInHeader(userHeaderView_);
        }
        if (userData && !isCollectList_ && !isDiary) {
            infoButtonView_ = makeInfoButtons();
            placeInHeader(infoButtonView_);
        }
        if (userData && !isCollectList_ && !listEmpty) {
            suitCountView_ = makeCountLine();
            placeInHeader(suitCountView_);
        }
        if (userData && !isCollectList_ && listEmpty && !dataSource->noMoreData) {
            animatingView_ = makeLoadingView();
            placeInHeader(animatingView_);
        }
        if (listEmpty && dataSource->noMoreData) {
            nonDataTipView_ = makeEmptyTip();
            placeInHeader(nonDataTipView_);
        }
        waterfall->setHeaderView(header);
    }
    waterfall->setHidden(false);
    waterfall->reloadData();
}

std::shared_ptr<ui::View> DiaryViewController::makeUserHeader()
{
    const double w = profile::screenWidth();
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 220}});
    const auto record = isSelf_ ? localRecord() : nullptr;
    std::weak_ptr<DiaryViewController> weak = self();

    auto cover = std::make_shared<QOVAImageView>(ui::Rect{{0, -100}, {w, 320}});
    cover->setTag(kCoverTag);
    cover->setBackgroundColor(ui::Color::white());
    cover->setClipsToBounds(true);
    cover->setContentMode(ui::ContentMode::ScaleAspectFill);
    header->addSubview(cover);

    auto shade = std::make_shared<ui::ImageView>(ui::Rect{{0, 165}, {w, 55}});
    shade->setImage(ui::Image::named(QStringLiteral("maskUserBg.png")));
    header->addSubview(shade);

    auto nickname = std::make_shared<ui::Label>(ui::Rect{{0, 107}, {w, 23}});
    nickname->setText(userData->userNickname);
    nickname->setFont(ui::Font::boldSystemFont(20));
    nickname->setTextColor(ui::Color::white());
    nickname->setTextAlignment(ui::TextAlignment::Center);
    nickname->setBackgroundColor(ui::Color::clear());
    shadowed(*nickname);
    header->addSubview(nickname);

    auto signature = std::make_shared<ui::Label>(ui::Rect{{0, nickname->frame().maxY() + 5}, {w, 0}});
    signature->setText(userData->userSignature);
    signature->setFont(ui::Font::boldSystemFont(9));
    signature->setTextColor(ui::Color::white());
    signature->setTextAlignment(ui::TextAlignment::Center);
    signature->setBackgroundColor(ui::Color::clear());
    signature->setNumberOfLines(0);
    signature->setLineBreakMode(ui::LineBreakMode::CharWrap);
    signature->setAdjustsFontSizeToFitWidth(true);
    shadowed(*signature);
    signature->setHeight(signature->sizeThatFits({w, 100000}).height);
    header->addSubview(signature);

    if (!userData->isSelf) {
        auto follow = std::make_shared<QOVAFollowButton>();
        follow->layoutWithTargetUserId(userId_, false, userData->isFollowed, userData->isFans, true,
                                       {w / 2 - 36, signature->frame().maxY() + 25});
        header->addSubview(follow);
    }

    auto avatarFrame = std::make_shared<ui::ImageView>(ui::Rect{{w / 2 - 43, 22}, {85, 85}});
    avatarFrame->setImage(ui::Image::named(QStringLiteral("starAvatar_bg.png")));
    avatarFrame->setUserInteractionEnabled(true);
    header->addSubview(avatarFrame);
    auto avatar = std::make_shared<QOVAImageView>(ui::Rect{{10, 8}, {65, 65}});
    avatar->setTag(kAvatarTag);
    avatar->layer().setCornerRadius(33);
    avatar->setClipsToBounds(true);
    avatar->setContentMode(ui::ContentMode::ScaleAspectFit);
    avatar->setUserInteractionEnabled(true);
    avatarFrame->addSubview(avatar);

    const ui::Image defaultCover = CommonUtils::imageFromFile(QStringLiteral("default_cover1.jpg"));
    const ui::Image defaultAvatar = CommonUtils::imageFromFile(QStringLiteral("Default_headPic.png"));
    if (!isSelf_) {
        cover->setWebImageWithURL(CommonUtils::thumbnailUrlString(userData->userBgPicUrl, 640), defaultCover);
        avatar->setWebImageWithURL(userData->userHeadPicUrl, defaultAvatar);
        return header;
    }

    cover->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->didTouchUpInsideAtBgView();
    }));
    cover->setUserInteractionEnabled(true);
    avatar->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->openAvatarSheet();
    }));
    if (record && !record->userBgPic.isEmpty()) {
        cover->setImage(ui::Image::fromData(record->userBgPic));
    } else {
        std::weak_ptr<QOVAImageView> weakCover = cover;
        cover->setWebImageWithURL(CommonUtils::thumbnailUrlString(userData->userBgPicUrl, 640), defaultCover,
                                  [weakCover, defaultCover](const QOVAImageView::Result& result) {
                                      if (auto view = weakCover.lock(); view && result.image.isNull())
                                          view->setImage(defaultCover);
                                  });
    }
    if (record && !record->userHeadPic.isEmpty()) {
        avatar->setImage(ui::Image::fromData(record->userHeadPic));
    } else {
        std::weak_ptr<QOVAImageView> weakAvatar = avatar;
        avatar->setWebImageWithURL(userData->userHeadPicUrl, defaultAvatar,
                                   [weakAvatar, defaultAvatar](const QOVAImageView::Result& result) {
                                       auto view = weakAvatar.lock();
                                       if (result.image.isNull()) {
                                           if (view)
                                               view->setImage(defaultAvatar);
                                           return;
                                       }
                                       if (auto local = localRecord())
                                           local->userHeadPic = result.image.jpegData(1.0);
                                   });
    }
    return header;
}

std::shared_ptr<ui::View> DiaryViewController::makeInfoButtons()
{
    const double w = profile::screenWidth();
    auto bar = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 40}});
    auto inner = std::make_shared<ui::View>(bar->bounds());
    inner->setBackgroundColor(ui::Color::white());
    bar->addSubview(inner);
    std::weak_ptr<DiaryViewController> weak = self();
    auto button = [&](const ui::Rect& frame, const QString& title, void (DiaryViewController::*action)()) {
        auto b = std::make_shared<ui::Button>(frame);
        b->setTitle(title, ui::ControlStates::Normal);
        b->setTitleColor(ui::Color::black(), ui::ControlStates::Normal);
        b->titleLabel()->setFont(ui::Font::systemFont(15));
        b->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto screen = weak.lock())
                ((*screen).*action)();
        });
        bar->addSubview(b);
        return b;
    };
    auto line = [&](const ui::Rect& frame) {
        auto v = std::make_shared<ui::View>(frame);
        v->setBackgroundColor(kLineGrey);
        bar->addSubview(v);
    };
    const double third = (w - 2) / 3;
    auto followed = button({{0, 0}, {third, 40}}, QStringLiteral("关注 %1").arg(userData->followCount),
                           &DiaryViewController::followDetail);
    line({{followed->frame().maxX(), 0}, {1, 40}});
    auto fans = button({{followed->frame().maxX() + 1, 0}, {third, 40}}, QStringLiteral("粉丝 %1").arg(userData->fansCount),
                       &DiaryViewController::fansDetail);
    line({{fans->frame().maxX(), 0}, {1, 40}});
    button({{fans->frame().maxX() + 1, 0}, {w / 3, 40}}, QStringLiteral("个人资料"),
           &DiaryViewController::personalInformation);
    line({{0, 39.5}, {w, 0.5}});
    return bar;
}

QString DiaryViewController::countLineText(bool diary, const QOVAUserData& user)
{
    if (diary && user.isSelf)
        return user.goodCount == 0 ? QString() : QStringLiteral("共收到 %1 个喜欢").arg(user.goodCount);
    if (user.suitCount != 0)
        return QStringLiteral("共发布 %1 个搭配   收到 %2 个喜欢").arg(user.suitCount).arg(user.goodCount);
    return user.collentSuitCount == 0 ? QString() : QStringLiteral("共喜欢 %1 个搭配").arg(user.collentSuitCount);
}

std::shared_ptr<ui::View> DiaryViewController::makeCountLine()
{
    const QString text = countLineText(isDiary, *userData);
    if (text.isEmpty())
        return nullptr;
    const double w = profile::screenWidth();
    auto line = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 40}});
    auto label = std::make_shared<ui::Label>(ui::Rect{{20, 5}, {w - 40, 28}});
    label->setNumberOfLines(1);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Center);
    QString html = text.toHtmlEscaped();
    html.replace(QRegularExpression(QStringLiteral("([0-9]+)"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("<span style='color:#FF79A8'>\\1</span>"));
    html.replace(QStringLiteral("   "), QStringLiteral("&nbsp;&nbsp;&nbsp;"));
    ui::StyledText::Options options;
    options.defaultFont = ui::Font::systemFont(15);
    options.defaultColor = ui::Color::rgb255(153, 153, 153);
    label->setStyledText(ui::StyledText(QStringLiteral("<p align='center'>%1</p>").arg(html), options));
    line->addSubview(label);
    suitCountLabel_ = label;
    return line;
}

QString DiaryViewController::suitCountText() const
{
    return suitCountView_ && userData ? countLineText(isDiary, *userData) : QString();
}

std::shared_ptr<ui::View> DiaryViewController::makeLoadingView()
{
    const double w = profile::screenWidth();
    auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 0}});
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    spinner->setFrame({{(w - 30) / 2, 5}, {30, 30}});
    spinner->startAnimating();
    holder->addSubview(spinner);
    return holder;
}

QString DiaryViewController::emptyTipText() const
{
    const bool another = isAnotherUser();
    if (isCollectList_)
        return another ? QStringLiteral("这家伙品味真特别，还没有喜欢任何搭配哦～") : QStringLiteral("快快去寻找你喜欢的搭配吧～");
    return another ? QStringLiteral("啊哦，该用户很害羞，还没有分享任何搭配呢~")
                   : QStringLiteral("快来分享你的搭配，让社区MM给你提搭配建议吧~");
}

std::shared_ptr<ui::View> DiaryViewController::makeEmptyTip()
{
    const double w = profile::screenWidth();
    auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 300}});
    auto cell = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default,
                                                             QStringLiteral("NoneMyDressImpressListCell"));
    cell->setFrame({{0, 0}, {w, 300}});
    cell->setNoneDisplayText(emptyTipText(), 1);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    holder->addSubview(cell);
    return holder;
}

// Profile and list ---------------------------------------------------------------

void DiaryViewController::getUserData()
{
    const bool liked = isCollectList_;
    if (!liked)
        waitingView()->startAnimating();
    std::weak_ptr<DiaryViewController> weak = self();
    QOVADotNetAPIManager::getUserInfoWithUserId(isSelf_ ? 0 : userId_, [weak, liked](const std::shared_ptr<QOVAUserData>& user,
                                                                                     const DotNetError& error) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (!liked)
            screen->waitingView()->stopAnimating();
        if (error || !user) {
            // A page of nobody the service knows says so instead of staying blank.
            if (error && !screen->userData)
                screen->showLoadFailure(error->message);
            return;
        }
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
            if (!user->naviTitle.isEmpty())
                bar->setTitle(user->naviTitle);
        }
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
}

void DiaryViewController::stopLoading(bool refreshed)
{
    if (isCollectList_)
        waitingView()->stopAnimating();
    if (animatingView_) {
        animatingView_->removeFromSuperview();
        animatingView_.reset();
    }
    auto footer = loadMoreCell();
    if (!refreshed)
        footer->aivInM->stopAnimating();
    footer->morePromptLabel->setText(dataSource->noMoreData ? kNoMore : QStringLiteral("加载更多"));
    std::weak_ptr<DiaryViewController> weak = self();
    base::onMain([weak] {
        if (auto screen = weak.lock())
            screen->reloadCollectionViewWithHeaderChanged(true);
    });
}

// Waterfall ----------------------------------------------------------------------

int DiaryViewController::numberOfRowsInCollectionView(WFCollectionView&)
{
    return int(dataSource->listArray().size());
}

namespace {

std::shared_ptr<QOVASuitData> suitIn(const QOVAStyleDataSource& list, int index)
{
    if (index < 0 || index >= list.listArray().size())
        return nullptr;
    return std::dynamic_pointer_cast<QOVASuitData>(list.listArray().at(index));
}

} // namespace

std::shared_ptr<ui::View> DiaryViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
    auto cell = view.dequeueReusableViewForClass<ImpressCollectionCell>();
    if (!cell) {
        cell = ImpressCollectionCell::initWithColumnWidth(int(view.colWidth()));
        cell->setDelegate(self());
    }
    auto suit = suitIn(*dataSource, index);
    cell->fillCellWithObject(view, suit, index);
    cell->layoutCellWithSuitData(suit, avatarShow());
    return cell;
}

double DiaryViewController::heightForRowAtIndex(WFCollectionView& view, int index)
{
    return ImpressCollectionCell::heightForCellWithSuitData(suitIn(*dataSource, index), avatarShow(), view.colWidth());
}

bool DiaryViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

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
    return op == QOVASelectSuitDelegate::Op::SelectSuit || op == QOVASelectSuitDelegate::Op::UpdateCollect;
}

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
    CommonUtils::updateCollectStatus(newCollectStatus, suitId, userId, dataSource->listArray());
    dataChanged = true;
}

void DiaryViewController::didDeleteSuit()
{
    refreshData();
}

bool DiaryViewController::implements(QOVAGridCellDelegate::Op) const
{
    return true;
}

void DiaryViewController::touchInSuitPic(const std::shared_ptr<QOVASuitData>& suit)
{
    if (!suit)
        return;
    if ((suit->isPrivate && suit->userId == signedInUserId()) || isSelf_) {
        openSuitDetail(suit);
        return;
    }
    QList<std::shared_ptr<QOVASuitData>> suits;
    unsigned start = 0;
    bool found = false;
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
    if (isCollectList_) {
        auto filter = std::make_shared<QOVAFilterViewController>(1);
        filter->categoryName = categoryName;
        filter->filterViewDelegate = std::weak_ptr<QOVAFilterViewDelegate>(self());
        presentViewController(filter, true);
        return;
    }
    if (isSelf_) {
        if (auto app = QOVAAppDelegate::shared(); app && app->mainTabViewController)
            app->mainTabViewController->takePhotoWithOption();
        return;
    }
    auto first = suitIn(*dataSource, 0);
    if (!first || !userData)
        return;
    QOVAShareUtils::showShareUserWithShareLink(userData->shareLink, userData->userId, first->picUrl);
}

void DiaryViewController::followDetail()
{
    if (!userData)
        return;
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
    info->userData = userData;
    info->hidesBottomBarWhenPushed = true;
    pushViewController(info, true);
}

// Own cover and avatar -----------------------------------------------------------

void DiaryViewController::didTouchUpInsideAtBgView()
{
    if (!isSelf_)
        return;
    imageDestination = 1;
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
    const std::optional<int> source = pictureSourceChosen(sheet, index);
    if (!source)
        return;
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        QOVADotNetAPIManager::presentLogin();
        return;
    }
    presentPicker(*source);
}

void DiaryViewController::presentPicker(int sourceType)
{
    presentPickerThenCrop(self(), sourceType, &DiaryViewController::passImageValue, &DiaryViewController::picker_);
}

void DiaryViewController::showPictureInHeader(int destination, const QByteArray& data)
{
    if (!userHeaderView_)
        return;
    auto target = userHeaderView_->viewWithTag(destination == 1 ? kCoverTag : kAvatarTag);
    if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(target)) {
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
    showPictureInHeader(destination, data);
}
