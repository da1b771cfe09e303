// The theme detail: loading the theme, the table of its sections, comment
// paging, the comment bar and the screens its rows open.

#include "content/themes/FashionContentViewController.h"
#include "content/themes/ThemeMetrics.h"

#include "content/themes/GoodsRows.h"
#include "content/themes/SuitCell.h"
#include "content/themes/ThemeScreen.h"

#include "ui/FloatingButtonRoom.h"
#include "ui/NaviBarView.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACommentData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"

namespace {
// The load-more row's words once every comment is listed.
const QString kNoMoreComments = QStringLiteral("没有更多评论啦～");
} // namespace

FashionContentViewController::FashionContentViewController()
{
    trackedViewName = QStringLiteral("主题详情页面");
    // The observer is kept in the bindObserver_ member and calls share again each time that
    // notification arrives.
    bindObserver_ = base::ScopedObserver(QStringLiteral("BIND_APP_SUCCESS"), [this](const base::Notification&) {
        share();
    });
    // The piece lives in the screen: `this` outlives each call.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
    // Every change other than Asked ends the loading state through stopLoading. An Asked that is
    // not a refresh shows the spinner on the load-more cell, if that cell has been built. A
    // refresh shows nothing here.
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change != PagedList::Change::Asked)
            stopLoading(change);
        else if (!ask.refresh && loadMoreCell)
            paging::showLoadingMore(*loadMoreCell);
    });
}

FashionContentViewController::~FashionContentViewController() = default;

// Decisions.

bool FashionContentViewController::sectionShows(int section, const QOVAMediaData* media, const QOVAStyleDataSource* comments)
{
    // Rows always shows. Every other section needs media, and each case below tests the fields
    // that its builder reads.
    if (section == Rows)
        return true;
    if (!media)
        return false;
    switch (section) {
    // Needs both an image URL and a positive height, because buildSection lays the picture out at
    // that height.
    case Picture: return !media->briefImage.isEmpty() && pictureSectionHeight(*media) > 0;
    case Description: return !media->content.isEmpty();
    case Coupons:
        // Coupons count only where the promotions strip can show them.
        return media->suitType == ContentThemeOfGoodsOnSale
            && (!media->mediaDescription.isEmpty()
                || (!media->couponsArray.isEmpty() && screens::directory().promotions.couponGetListView.isFilled()));
    case Publisher:
        // The publisher strip is hidden for reserved user ids and for users with no nickname.
        return media->publishUser && !themes::isReservedUser(media->publishUser->userId)
            && !media->publishUser->userNickname.isEmpty();
    case MoreGoods: return !media->tagName.isEmpty();
    case MoreOutfits: return !media->relatedSuitTag.isEmpty();
    case Collect: return media->suitType == ContentThemeOfOutfits || media->suitType == ContentThemeOfGoodsGroups;
    case Related: return media->relatedMediaData && !media->relatedMediaData->subject.isEmpty();
    // The count strip needs commenting to be allowed and a comment count above zero.
    case CommentCount: return media->canComment && media->commentCount > 0;
    case Comments:
        // Shows the no-comment tip only when the list is empty and noMoreData is set, so the tip
        // does not appear while a page may still be on its way.
        return media->canComment && comments && comments->listArray().isEmpty() && comments->noMoreData;
    default: return false;
    }
}

double FashionContentViewController::pictureSectionHeight(const QOVAMediaData& media)
{
    // No width, no picture: the height would divide by it.
    if (media.briefPicWidth() <= 0)
        return 0;
    // Scales the picture's height to the screen width. A 750×1000 picture on a 375 pt screen gives
    // 500.
    return media.briefPicHeight() * device::info().screenWidth / media.briefPicWidth();
}

// Loading.

void FashionContentViewController::setMediaId(qint64 mediaId)
{
    // The id is stored first so that a later call replaces this one. Both the posted task and the
    // response compare against mediaId_.
    mediaId_ = mediaId;
    // One loop turn later: the opener has pushed the screen by then and its
    // waiting view exists. The task holds the screen.
    auto self = std::static_pointer_cast<FashionContentViewController>(shared_from_this());
    base::onMain([self, mediaId] {
        // A newer setMediaId made between posting and running cancels this load.
        if (self->mediaId_ != mediaId)
            return;
        // The table ignores touches while loading. It is enabled again on error or in
        // getMediaSucced.
        if (auto table = self->detailTableView.lock())
            table->setUserInteractionEnabled(false);
        self->waitingView()->startAnimating();
        std::weak_ptr<FashionContentViewController> weak = self;
        // The request holds the screen only weakly, so closing the screen does not wait for the
        // response.
        QOVADotNetAPIManager::getMedia(mediaId, [weak, mediaId](const std::shared_ptr<QOVAMediaData>& media,
                                                                const std::optional<net::Error>& error) {
            if (error) {
                // The error tip is shown even when the screen has closed. The waiting view and the
                // table are restored only while the screen is still alive.
                CommonUtils::popTipWithMessage(error->message);
                if (auto self = weak.lock()) {
                    self->waitingView()->stopAnimating();
                    if (auto table = self->detailTableView.lock())
                        table->setUserInteractionEnabled(true);
                }
                return;
            }
            auto self = weak.lock();
            // Drops a response that arrives for an id that has been replaced, or that carries no
            // media.
            if (!self || self->mediaId_ != mediaId || !media)
                return;
            media->lastRefreshTime = base::now();
            self->getMediaSucced(media);
        });
    });
}

// Installs the loaded theme. It drops the section views built from the old media, restarts comment
// paging, reloads the table, updates the cart button, scrolls to the top and ends the waiting
// state.
void FashionContentViewController::getMediaSucced(const std::shared_ptr<QOVAMediaData>& media)
{
    mediaData = media;
    // The cached section views were built from the previous media. Dropping them makes sectionView
    // rebuild them during the reload below.
    dropSectionViews();
    // Comments still asked for the theme shown before are dropped.
    if (commentDataSource)
        paging_.filterChanged();
    // Each load gets a new comment source, so comments from the previous theme never mix in. The
    // refresh fetches the list from its start.
    if (media->canComment) {
        commentDataSource = std::make_shared<QOVAStyleDataSource>(QStringLiteral("评论"));
        paging_.setHolder(commentDataSource);
        paging_.refresh();
    } else {
        // Without comments paging has no holder, and numberOfRowsInSection then gives the Comments
        // section no rows.
        commentDataSource.reset();
        paging_.setHolder(nullptr);
    }
    auto table = detailTableView.lock();
    if (table)
        table->reloadData();
    // Runs before keepCartOffControls because that call acts only when the cart button is visible.
    checkDisplayShoppingCart();
    keepCartOffControls();
    if (table) {
        table->setContentOffset({0, 0}, true);
        table->setUserInteractionEnabled(true);
    }
    waitingView()->stopAnimating();
    if (naviBarView)
        naviBarView->setTitle(media->subject);
}

// Resets every cached section view, so the next sectionView call builds each one again. The
// collect view's weak members expire with it.
void FashionContentViewController::dropSectionViews()
{
    for (auto& view : sections_)
        view.reset();
}

void FashionContentViewController::requestPage(const PagedList::Ask& ask)
{
    // Without media there is no id to ask comments for, and nothing is reported to paging_.
    if (!mediaData)
        return;
    std::weak_ptr<FashionContentViewController> weak =
        std::static_pointer_cast<FashionContentViewController>(shared_from_this());
    QOVADotNetAPIManager::getMediaCommentListWithMediaId(
        mediaData->mediaId, ask.page, ask.pageSize,
        [weak, ask](const QList<std::shared_ptr<QOVACommentData>>& comments, const std::optional<net::Error>& error) {
            // A screen that has closed ignores the response.
            auto self = weak.lock();
            if (!self)
                return;
            if (error) {
                // No tip; the same page is asked for again on the next scroll.
                base::after(2.0, [weak, ask] {
                    if (auto self = weak.lock())
                        self->paging_.failed(ask);
                });
                return;
            }
            // loaded hands the page to paging_, which reports the change back through setChanged
            // and so reaches stopLoading.
            self->paging_.loaded(ask, comments);
        });
}

void FashionContentViewController::stopLoading(PagedList::Change change)
{
    // The Comments header, the no-comment tip, is dropped so that sectionView decides again with
    // the new list before the table reloads.
    if (change == PagedList::Change::Loaded) {
        sections_[Comments].reset();
        if (auto table = detailTableView.lock())
            table->reloadData();
        keepCartOffControls();
    }
    // The load-more cell exists only after the Comments section has had rows to show.
    if (!loadMoreCell || !commentDataSource)
        return;
    paging::showLoadedMore(*loadMoreCell, commentDataSource->noMoreData);
    // Once every comment is listed, the cell shows the end-of-list words in place of its usual
    // text.
    if (commentDataSource->noMoreData)
        loadMoreCell->morePromptLabel->setText(kNoMoreComments);
}

// Screen.

void FashionContentViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    auto self = std::static_pointer_cast<FashionContentViewController>(shared_from_this());
    // The title comes from the media when it has already loaded, and is the default text
    // otherwise.
    const auto frame = themes::buildScreenFrame(self, mediaData ? mediaData->subject : QStringLiteral("主题详情"));
    auto table = frame.table;
    table->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    table->setShowBackToTopButton(false);
    themes::endWithEmptyFooter(*table);
    detailTableView = table;
    naviBarView = frame.bar;

    // The comment bar waits below the bottom edge.
    auto bar = std::make_shared<QOVATextInputTipView>(ui::Rect{{0, h}, {w, kCommentBarHeight}});
    bar->setUserInteractionEnabled(true);
    std::weak_ptr<FashionContentViewController> weak = self;
    // The bar starts below the bottom edge, and commentBarFollows slides it in. Tapping it calls
    // commentTapped.
    bar->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->commentTapped();
    }));
    view()->addSubview(bar);
    textInputTip = bar;

    // A 57 pt button aligned to the right edge with its bottom 43 pt above the screen's bottom. It
    // stays hidden until checkDisplayShoppingCart shows it.
    shoppingCartButton = std::make_shared<ui::Button>(ui::Rect{{w - 57, h - 43 - 57}, {57, 57}});
    shoppingCartButton->setImage(ui::Image::named(QStringLiteral("shoppingCartIcon@2x.png")), ui::ControlStates::Normal);
    shoppingCartButton->setHidden(true);
    shoppingCartButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->goShoppingCart();
    }, this);
    // At 16 pt with a radius of 8 the badge is a circle near the button's top-right corner. It
    // ignores touches so that taps reach the button.
    auto badge = std::make_shared<ui::View>(ui::Rect{{36, 5}, {16, 16}});
    badge->setBackgroundColor(ui::Color::rgb255(255, 0, 0));
    badge->layer().setCornerRadius(8);
    badge->setUserInteractionEnabled(false);
    shoppingCartCountLabel = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {16, 16}});
    shoppingCartCountLabel->setFont(ui::Font::boldSystemFont(9));
    shoppingCartCountLabel->setTextColor(ui::Color::white());
    shoppingCartCountLabel->setTextAlignment(ui::TextAlignment::Center);
    shoppingCartCountLabel->setAdjustsFontSizeToFitWidth(true);
    badge->addSubview(shoppingCartCountLabel);
    shoppingCartButton->addSubview(badge);
    view()->addSubview(shoppingCartButton);
    leaveRoomForFloatingButton(*table, *shoppingCartButton);
}

void FashionContentViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    checkShouldAnimateCartTip();
}

void FashionContentViewController::didReceiveMemoryWarning()
{
    // Checked before calling the base, whose handling may change the view's state. The cached
    // section views, the footer and the load-more cell are dropped only when the screen is off the
    // window, and they are built again on demand.
    const bool unloads = isViewLoaded() && !view()->window();
    QOVAViewController::didReceiveMemoryWarning();
    if (unloads) {
        dropSectionViews();
        footer_.reset();
        loadMoreCell.reset();
    }
}

bool FashionContentViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Adds handling of the right navigation button, which shares the theme, to what the base
    // handles.
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVAViewController::implements(op);
}

void FashionContentViewController::naviBarRightPressed(ui::Button&)
{
    share();
}

// Table.

bool FashionContentViewController::implements(ui::TableViewDataSource::Op op) const
{
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool FashionContentViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::HeightForFooter || op == Op::ViewForHeader
        || op == Op::ViewForFooter;
}

bool FashionContentViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

int FashionContentViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    if (section == Rows)
        return mediaData ? int(mediaData->suitArray.size()) : 0;
    if (section == Comments && commentDataSource && !commentDataSource->listArray().isEmpty())
        return int(commentDataSource->listArray().size()) + 1;
    return 0;
}

std::shared_ptr<ui::TableViewCell> FashionContentViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      ui::IndexPath path)
{
    auto self = std::static_pointer_cast<FashionContentViewController>(shared_from_this());
    // A row's suitType picks its cell class. Delegates are set only when a cell is created, and a
    // reused cell keeps them.
    if (path.section == Rows) {
        auto row = mediaData->suitArray.at(path.row);
        switch (row->suitType) {
        case ContentThemeOfOutfits: {
            auto cell = std::dynamic_pointer_cast<SuitCell>(table.dequeueReusableCellWithIdentifier(SuitCell::kReuseIdentifier));
            if (!cell) {
                cell = std::make_shared<SuitCell>();
                cell->delegate = std::static_pointer_cast<SuitCellDelegate>(self);
                cell->buySuitView->delegate = std::static_pointer_cast<BuySuitDelegate>(self);
                cell->publishUserInfoView->avatar->delegate = std::static_pointer_cast<QOVAViewController>(self);
            }
            cell->setCellWithSuitData(row, path.row);
            return cell;
        }
        case ContentThemeOfGoodsGroups: {
            auto cell = std::dynamic_pointer_cast<GoodsGroupCell>(
                table.dequeueReusableCellWithIdentifier(GoodsGroupCell::kReuseIdentifier));
            if (!cell) {
                cell = std::make_shared<GoodsGroupCell>();
                cell->setDelegate(std::static_pointer_cast<QOVAGoodsViewDelegate>(self));
            }
            cell->setGroupData(row);
            return cell;
        }
        case ContentThemeOfGoodsOnSale: {
            auto cell = std::dynamic_pointer_cast<GoodsSaleCell>(
                table.dequeueReusableCellWithIdentifier(GoodsSaleCell::kReuseIdentifier));
            if (!cell) {
                cell = std::make_shared<GoodsSaleCell>();
                cell->setDelegate(std::static_pointer_cast<QOVAGoodsViewDelegate>(self));
            }
            cell->setGoodsData(row);
            // Only the first goods row draws the separator line.
            cell->setShowLine(path.row == 0);
            return cell;
        }
        // An unknown type gets an empty cell, which matches the height of 0 in
        // heightForRowAtIndexPath.
        default: return std::make_shared<ui::TableViewCell>();
        }
    }
    // Only Rows and Comments have rows, and Comments has rows only while commentDataSource is set,
    // so it is set here.
    const auto& comments = commentDataSource->listArray();
    // Any row past the last comment is the single shared load-more cell. It is kept across reloads
    // and dropped only on a memory warning.
    if (path.row >= comments.size()) {
        if (!loadMoreCell)
            loadMoreCell = std::make_shared<QOVALoadMoreCell>();
        if (commentDataSource->noMoreData)
            loadMoreCell->morePromptLabel->setText(kNoMoreComments);
        return loadMoreCell;
    }
    // The same identifier is used to dequeue and to create, so created cells come back for reuse.
    auto cell = std::dynamic_pointer_cast<QOVACommentCell>(table.dequeueReusableCellWithIdentifier(QStringLiteral("SuitDetailCell")));
    if (!cell) {
        cell = QOVACommentCell::create(QStringLiteral("SuitDetailCell"));
        cell->delegate = std::static_pointer_cast<QOVACommentCellDelegate>(self);
    }
    cell->setCellWithCommentData(std::static_pointer_cast<QOVACommentData>(comments.at(path.row)), path.row, false);
    return cell;
}

double FashionContentViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    if (path.section == Rows) {
        auto row = mediaData->suitArray.at(path.row);
        switch (row->suitType) {
        case ContentThemeOfOutfits: return SuitCell::heightForCellWithData(row, path.row);
        case ContentThemeOfGoodsGroups: return GoodsGroupCell::heightForCellWithData(row);
        case ContentThemeOfGoodsOnSale: return GoodsSaleCell::heightForCell();
        default: return 0;
        }
    }
    const auto& comments = commentDataSource->listArray();
    if (path.row >= comments.size())
        return 30;
    return QOVACommentCell::heightForCellWithWithCommentData(*std::static_pointer_cast<QOVACommentData>(comments.at(path.row)),
                                                             false);
}

double FashionContentViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // Height and view both come from sectionView's cache, so each header is built once and
    // measured from the same instance.
    return sectionHeight(section);
}

std::shared_ptr<ui::View> FashionContentViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    return sectionView(section);
}

double FashionContentViewController::heightForFooterInSection(ui::TableView&, int section)
{
    // The Comments section gets a 40 pt blank footer whenever commenting is allowed. One cached
    // view is handed out each time.
    return section == Comments && mediaData && mediaData->canComment ? 40 : 0;
}

std::shared_ptr<ui::View> FashionContentViewController::viewForFooterInSection(ui::TableView&, int section)
{
    if (section != Comments || !mediaData || !mediaData->canComment)
        return nullptr;
    if (!footer_)
        footer_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {device::info().screenWidth, 40}});
    return footer_;
}

void FashionContentViewController::keepCartOffControls()
{
    auto table = detailTableView.lock();
    // Acts only while the cart button is visible.
    if (table && shoppingCartButton && !shoppingCartButton->isHidden())
        keepFloatingButtonOffControls(*table, *shoppingCartButton);
}

void FashionContentViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    keepCartOffControls();
    commentBarFollows(scrollView.contentOffset().y);
    // Loads more comments when the bottom of the visible area comes within 30 pt of the content's
    // end. With an offset of 1000, a height of 600 and 1620 pt of content, 1600 > 1590, so more
    // comments are requested.
    if (commentDataSource && mediaData && mediaData->canComment
        && scrollView.contentOffset().y + scrollView.height() > scrollView.contentSize().height - 30)
        paging_.loadMore();
}

// Slides the comment bar in once the top of the Comments header enters the visible area, and out
// when it leaves. Each animation starts only when the bar's state changes, so scrolling does not
// restart it.
void FashionContentViewController::commentBarFollows(double offsetY)
{
    auto table = detailTableView.lock();
    if (!table || !textInputTip)
        return;
    const double h = device::info().screenHeight;
    const double y10 = table->rectForHeaderInSection(Comments).origin.y;
    auto bar = textInputTip;
    const bool outOfSight = bar->top() >= h;
    // On a 667 pt screen with the header at 1200, an offset of 600 and a 667 pt table, 1200 <
    // 1267, so the bar rises to 667 minus kCommentBarHeight.
    if (y10 < offsetY + table->height()) {
        if (mediaData && mediaData->canComment && outOfSight)
            ui::animate(0.3, [bar, h] { bar->setTop(h - kCommentBarHeight); });
    } else if (!outOfSight) {
        ui::animate(0.3, [bar, h] { bar->setTop(h); });
    }
}

// Opening other screens.

void FashionContentViewController::didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar)
{
    // Reached from the publisher strip's avatar and from the avatars in outfit cells.
    goUserDetailWithUid(avatar.uid, avatar.userType);
}

void FashionContentViewController::buyPackageWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    if (!suit)
        return;
    // A null suit is ignored, and a screen is pushed only when the directory supplies one.
    if (auto screen = screens::directory().orders.suitSkuInfo(suit->suitId, suit->userId))
        pushViewController(screen, true);
}

void FashionContentViewController::buyButtonPressed(const std::shared_ptr<QOVAGoodsData>& goods)
{
    // Buying goes the same way as tapping the goods.
    didTouchGoodsView(goods);
}

void FashionContentViewController::didTouchGoodsView(const std::shared_ptr<QOVAGoodsData>& goods)
{
    // When openAsShopPage returns true, nothing more happens here.
    if (!goods || themes::openAsShopPage(*goods))
        return;
    screens::GoodsDetailOptions options;
    options.goodsId = goods->goodsId;
    options.goodsInfoData = goods;
    // This controller is passed as the collect delegate. updateCollectGoodsWithGoodsId below
    // updates the goods in the rows.
    options.delegate = std::static_pointer_cast<QOVACollectGoodsDelegate>(
        std::static_pointer_cast<FashionContentViewController>(shared_from_this()));
    if (auto screen = screens::directory().goods.goodsDetailInList(options))
        pushViewController(screen, true);
}

void FashionContentViewController::updateCollectGoodsWithGoodsId(qint64 goodsId, bool isCollected)
{
    if (!mediaData)
        return;
    // Updates the goods in every row but does not reload, so cells show the change the next time
    // they are configured.
    for (const auto& row : mediaData->suitArray)
        CommonUtils::updateCollectStatus(isCollected, goodsId, row->goodsArray);
}

void FashionContentViewController::goToTagView()
{
    if (!mediaData)
        return;
    if (auto screen = screens::directory().goods.shoppingList(QVariantMap(), mediaData->tagName, QString(), false))
        pushViewController(screen, true);
}

void FashionContentViewController::tapTheRelateSuitButton()
{
    if (!mediaData)
        return;
    // The tag data is looked up from the global instance by the theme's related tag string.
    auto tag = QOVAGlobalInstance::sharedInstance()->getSuitTagDataByTag(mediaData->relatedSuitTag);
    if (auto screen = screens::directory().outfitFeeds.tagImpress(QVariantMap(), tag))
        pushViewController(screen, true);
}

void FashionContentViewController::relatedMediaPressed()
{
    // Does nothing without a related theme or a link.
    if (!mediaData || !mediaData->relatedMediaData || mediaData->relatedMediaData->advLink.isEmpty())
        return;
    auto& open = screens::directory().appShell.openAppLink;
    // When the directory provides no link hook, the tap does nothing.
    if (open.isFilled())
        open(mediaData->relatedMediaData->advLink, false, false);
}
