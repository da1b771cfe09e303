/*
 * Builds the goods detail page: a table whose section headers show the goods, activity, service
 * tip, shop and tab bar, and whose rows come from the tab row code, over a bottom bar of consult
 * or share, like or add-to-cart, and buy buttons with a countdown label in the buy button's place.
 * create() builds the views before it wires the table's data source and delegate. willDisplay()
 * asks for the goods record through getGoodsInfo(), whose reply sets goodsInfoData_ and calls
 * resetViewLayout(). Scrolling past the headers starts getGoodsExtraInfo(), which fills the tabs
 * and the first review page, and scrolling to the end of the review tab asks reviewPaging_ for
 * more. Each reply compares goodsId_ with the id it asked for, so a page reused for other goods
 * drops stale answers.
 */
#include "goods/detail/GoodsDetailView.h"

#include "goods/detail/GoodsDetailViewController.h"
#include "goods/lists/GoodsLikeToggle.h"

#include "api/QOVADotNetAPIManager.h"
#include "app/QOVAShareUtils.h"
#include "core/CommonUtils.h"
#include "core/QOVACommentData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/base/dispatch.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/styled_text.h"
#include "ui/FloatingButtonRoom.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Height of the bottom bar; the table ends where it begins.
const double kBarHeight = 55;
const ui::Color kCountdownGround = ui::Color::rgb255(255, 121, 168);

// Makes a label with the given font and text colour and a clear background.
std::shared_ptr<ui::Label> pageLabel(const ui::Rect& frame, const ui::Font& font, const ui::Color& colour)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(font);
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

// Makes the review holder on first use so callers can always take a reference; addReviews,
// loadMoreData and the extra-data reply rely on this.
QOVAStyleDataSource& reviewHolder(std::shared_ptr<QOVAStyleDataSource>& h)
{
    if (!h)
        h = std::make_shared<QOVAStyleDataSource>();
    return *h;
}

// A review counts as outside only when it is of the outside review type and its flag is set; any
// other object counts as an own review.
bool isOutsideReview(const base::ObjectPtr& review)
{
    auto taobao = std::dynamic_pointer_cast<TaobaoGoodsCommentData>(review);
    return taobao && taobao->isFromTaobao;
}

} // namespace

// build() calls shared_from_this(), so it cannot run in the constructor; the table gets its data
// source and delegate only after build() has made it.
std::shared_ptr<GoodsDetailView> GoodsDetailView::create(const ui::Rect& frame)
{
    auto page = std::make_shared<GoodsDetailView>(frame);
    page->build();
    page->tableView_->setDataSource(page);
    page->tableView_->setDelegate(page);
    return page;
}

GoodsDetailView::GoodsDetailView(const ui::Rect& frame)
    : View(frame)
{
    setBackgroundColor(ui::Color::white());
    // Asked only from loadMoreData(): `this` is there for each call.
    reviewPaging_->setFetch([this](const PagedList::Ask& ask) { requestReviews(ask); });
    // Three callbacks: the page counts as visible while it is in a window, its one row is the
    // goods owner and appears only for own-shop goods, and a change drops the shop owner header
    // and reloads the Shop section so that header is made again.
    ownerCounts_ = PeopleRowCounts([this] { return window() != nullptr; },
                                   [this]() -> QList<PeopleRowCounts::Row> {
                                       if (!goodsInfoData_ || !isSelfGoods())
                                           return {};
                                       return {PeopleRowCounts::rowOf(goodsInfoData_->qovaGoodsOwnerInfo)};
                                   },
                                   [this] {
                                       shopOwnerView_.reset();
                                       tableView_->reloadSections({Shop}, ui::TableViewRowAnimation::None);
                                   });
}

GoodsDetailView::~GoodsDetailView() = default;

// True only when goodsType is 1; this picks the bar's buttons and images, the Shop header, the
// review routing and the flag sent with the extra-data and review requests.
bool GoodsDetailView::isSelfGoods() const
{
    return goodsInfoData_ && goodsInfoData_->goodsType == 1;
}

void GoodsDetailView::build()
{
    const double W = width(), H = height();
    // Button actions hold this weak pointer, so the buttons do not keep the page alive.
    std::weak_ptr<GoodsDetailView> weak = std::static_pointer_cast<GoodsDetailView>(shared_from_this());

    // The table stops kBarHeight above the bottom: for a height of 600 it is 545 points tall.
    tableView_ = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 0}, {W, H - kBarHeight}});
    tableView_->setBackgroundColor(ui::Color::white());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setShowBackToTopButton(false);
    // The rows end where the bottom bar begins, and a row's pictures never
    // spill over the bar.
    tableView_->setClipsToBounds(true);
    addSubview(tableView_);

    bottomBar = std::make_shared<ui::View>(ui::Rect{{0, H - kBarHeight}, {W, kBarHeight}});
    bottomBar->setBackgroundColor(ui::Color::white(1, 0.9));
    bottomBar->layer().setShadowOffset({0, -2});
    bottomBar->layer().setShadowRadius(1);
    bottomBar->layer().setShadowOpacity(0.6);
    bottomBar->layer().setShadowColor(ui::Color::rgb255(20, 19, 19, 0.34));
    // Hidden until resetViewLayout() shows it once a goods record is loaded.
    bottomBar->setHidden(true);
    addSubview(bottomBar);

    consultButton = std::make_shared<ui::Button>(ui::Rect{{10, 4}, {60, 40}});
    consultButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->consultShopKeeper();
    });
    bottomBar->addSubview(consultButton);
    consultLabel = barButtonCaption(consultButton->frame(), QString());
    bottomBar->addSubview(consultLabel);

    // Shares its frame with addCartButton below; checkDisplayBuyButton() shows one of the two.
    collectButton = std::make_shared<ui::Button>(ui::Rect{{W / 2 - 70, 4}, {60, 40}});
    collectButton->setImage(ui::Image::named(QStringLiteral("icon_Round.png")), ui::ControlStates::Normal);
    likeGoodsImageView = std::make_shared<ui::ImageView>(ui::Rect{{21.5, 13}, {16, 13}});
    collectButton->addSubview(likeGoodsImageView);
    collectButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
        if (auto self = weak.lock())
            self->likeButtonPressed(c);
    });
    bottomBar->addSubview(collectButton);
    addCartButton = std::make_shared<ui::Button>(ui::Rect{{W / 2 - 70, 4}, {60, 40}});
    addCartButton->setImage(ui::Image::named(QStringLiteral("goodsShoppingCar.png")), ui::ControlStates::Normal);
    addCartButton->setHidden(true);
    addCartButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->addToCart();
    });
    bottomBar->addSubview(addCartButton);
    // One caption serves both the like and the add-to-cart button; checkDisplayBuyButton()
    // switches its text.
    collectOrAddCartLabel = barButtonCaption(collectButton->frame(), QStringLiteral("喜欢"));
    bottomBar->addSubview(collectOrAddCartLabel);

    buyButton = std::make_shared<ui::Button>(ui::Rect{{W - 148, 6}, {141, 45}});
    buyButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->buyGoods();
    });
    bottomBar->addSubview(buyButton);
    // Same size as the buy button; setupCountdown() shows one of the two, the countdown while the
    // goods are not yet on sale.
    auto countdown = pageLabel({{172, 6}, {141, 45}}, ui::Font::systemFont(12), ui::Color::white());
    countdown->setTextAlignment(ui::TextAlignment::Center);
    countdown->setBackgroundColor(kCountdownGround);
    countdown->layer().setCornerRadius(2);
    countdown->layer().setMasksToBounds(true);
    countdown->setHidden(true);
    bottomBar->addSubview(countdown);
    // The bar owns the label; the page keeps only a weak link, so each use locks it first.
    countdownLabel = countdown;
}

// Pager calls --------------------------------------------------------------

void GoodsDetailView::resetTableViewHeaderViews()
{
    // Drops the cached headers before the reload so the table asks for header views from scratch.
    dropHeaderViews();
    tableView_->reloadData();
}

void GoodsDetailView::dropHeaderViews()
{
    // Resets all six cached header views, the tab bar's among them; resetViewLayout() resets the
    // other five but keeps the tab bar.
    goodsInfoView_.reset();
    activityView_.reset();
    serviceTipView_.reset();
    shopInfoView_.reset();
    shopOwnerView_.reset();
    switchHeaderView_.reset();
}

// Runs each time the pager shows this page: the table stays hidden until a record is there, and
// the tab choice starts over from none.
void GoodsDetailView::willDisplay()
{
    ::hideLoadFailure(*this);
    if (!goodsInfoData_)
        tableView_->setHidden(true);
    currentSwitchType = kGoodsTabNone;
    if (!goodsInfoData_ || !goodsInfoData_->isDetailRequested) {
        getGoodsInfo();
        return;
    }
    // With the extra data in hand the first tab with content is picked again; without it, the
    // extra-data reply picks the tab.
    if (goodsInfoData_->isExtraDataComplete)
        currentSwitchType = firstTabWithContent();
    resetViewLayout();
}

QList<int> GoodsDetailView::tabsWithContent() const
{
    // Tabs are listed in a fixed order: pictures, size, reviews, outfits; an empty list when no
    // record is loaded.
    QList<int> tabs;
    if (!goodsInfoData_)
        return tabs;
    const auto& g = *goodsInfoData_;
    // Reviews count from both lists, own and outside, and a missing list counts as zero.
    const int reviews = (g.commentDataSource ? int(g.commentDataSource->listArray().size()) : 0)
        + (g.taobaoCommentDataSource ? int(g.taobaoCommentDataSource->listArray().size()) : 0);
    if (!g.teletextArray.isEmpty())
        tabs << kGoodsTabTeletext;
    if (!g.propertyArray.isEmpty() || !g.sizeInfoArray.isEmpty())
        tabs << kGoodsTabSize;
    if (reviews > 0)
        tabs << kGoodsTabComment;
    if (!g.suitsArray.isEmpty())
        tabs << kGoodsTabSuits;
    return tabs;
}

int GoodsDetailView::firstTabWithContent() const
{
    const QList<int> tabs = tabsWithContent();
    // kGoodsTabNone when no tab has content, otherwise the first in the fixed order.
    return tabs.isEmpty() ? int(kGoodsTabNone) : tabs.first();
}

// Requests -----------------------------------------------------------------

void GoodsDetailView::getGoodsInfo()
{
    // The asked id is captured so the reply can tell whether the page still shows those goods.
    const qint64 asked = goodsId_;
    std::weak_ptr<GoodsDetailView> weak = std::static_pointer_cast<GoodsDetailView>(shared_from_this());
    QOVADotNetAPIManager::getGoodsInfoByGoodsId(asked, [weak, asked](const std::shared_ptr<QOVAGoodsInfoData>& record,
                                                                      const DotNetError& error) {
        auto self = weak.lock();
        if (!self)
            return;
        // The waiting view set up by timeUp() is stopped before the other checks, so it stops for
        // stale, failed and empty replies too.
        if (self->waitingForReload_) {
            self->waitingForReload_ = false;
            if (auto vc = self->goodsVC.lock())
                vc->waitingView()->stopAnimating();
        }
        if (self->goodsId_ != asked)
            return; // the page shows another goods by now
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
            self->showLoadFailure(error->message);
            return;
        }
        // A reply with neither error nor record changes nothing.
        if (record)
            self->getGoodsDataSuccess(record);
    });
}

void GoodsDetailView::getGoodsDataSuccess(const std::shared_ptr<QOVAGoodsInfoData>& loaded)
{
    // The page shows the goods' one record, the one its list holds.
    auto vc = goodsVC.lock();
    // The controller hands back the record its list holds, so page and list share one object;
    // without a controller the loaded record is used as it is.
    auto record = vc ? vc->updateGoodsInfoArrayWithGoodsInfo(loaded) : loaded;
    goodsInfoData_ = record;
    // Marks the detail as loaded so willDisplay() does not ask for it again.
    record->isDetailRequested = true;
    resetViewLayout();
}

void GoodsDetailView::showLoadFailure(const QString& message)
{
    // A page that shows goods keeps them; an empty one says why it is empty.
    if (tableView_->isHidden())
        ::showLoadFailure(*this, {{0, 0}, {width(), 250}}, message);
}

void GoodsDetailView::resetViewLayout()
{
    // Coupons are asked for at most once per record: only for own-shop goods with owner info and
    // no coupon data yet.
    if (goodsInfoData_ && isSelfGoods() && goodsInfoData_->qovaGoodsOwnerInfo && !goodsInfoData_->shopCouponData) {
        const qint64 owner = goodsInfoData_->qovaGoodsOwnerInfo->userId;
        std::weak_ptr<GoodsDetailView> weak = std::static_pointer_cast<GoodsDetailView>(shared_from_this());
        QOVADotNetAPIManager::getCouponInfoWithUserId(owner, [weak, owner](const std::shared_ptr<ShopCouponData>& coupons,
                                                                          const DotNetError& error) {
            auto self = weak.lock();
            if (!self)
                return;
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            const auto& g = self->goodsInfoData_;
            // Matched by owner: the page may show another shop's goods now.
            if (!coupons || !g || !g->qovaGoodsOwnerInfo || g->qovaGoodsOwnerInfo->userId != owner)
                return;
            // The owner's id is stored on the coupons, and the activity header is dropped so the
            // reload builds it with them.
            coupons->userId = owner;
            g->shopCouponData = coupons;
            self->activityView_.reset();
            self->tableView_->reloadData();
        });
    }
    // The bar's buttons, countdown and like image are set before the bar is shown.
    checkDisplayShoppingCart();
    checkDisplayBuyButton();
    setupCountdown();
    resetLikeGoodsImage();
    bottomBar->setHidden(false);
    // Five headers are dropped so the reload builds them for this record; the tab bar is kept.
    goodsInfoView_.reset();
    activityView_.reset();
    serviceTipView_.reset();
    shopInfoView_.reset();
    shopOwnerView_.reset();
    tableView_->setHidden(false);
    ::hideLoadFailure(*this);
    tableView_->reloadData();
    // Checked at once, not only on scroll, because a short page may show the tabs' place without
    // any scrolling.
    if (goodsInfoData_ && !goodsInfoData_->isExtraDataComplete)
        checkExtraThreshold(tableView_->contentOffset().y);

    // The floating cart button, its badge and the cart count observer are made once per page, on
    // the first layout.
    if (!cartButtonMade_) {
        cartButtonMade_ = true;
        std::weak_ptr<GoodsDetailView> weak = std::static_pointer_cast<GoodsDetailView>(shared_from_this());
        // 57-point button, 60 points from the right edge and 110 from the bottom, above the
        // 55-point bar.
        auto cart = std::make_shared<ui::Button>(ui::Rect{{width() - 60, height() - 110}, {57, 57}});
        cart->setImage(ui::Image::named(QStringLiteral("shoppingCartIcon.png")), ui::ControlStates::Normal);
        cart->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->goShoppingCart();
        });
        addCarImageView = std::make_shared<ui::View>(ui::Rect{{36, 5}, {16, 16}});
        addCarImageView->setBackgroundColor(ui::Color::red());
        addCarImageView->layer().setCornerRadius(8);
        addCarImageView->setUserInteractionEnabled(false);
        // Tall enough for its 9-point figures; centred in the 16-point badge.
        shoppingCartCountLabel = pageLabel({{2, 2}, {12, 12}}, ui::Font::boldSystemFont(9), ui::Color::white());
        shoppingCartCountLabel->setTextAlignment(ui::TextAlignment::Center);
        shoppingCartCountLabel->setAdjustsFontSizeToFitWidth(true);
        addCarImageView->addSubview(shoppingCartCountLabel);
        cart->addSubview(addCarImageView);
        addSubview(cart);
        leaveRoomForFloatingButton(*tableView_, *cart);
        shoppingCartButton = cart;
        // Every cart count notification refreshes the badge; the observer is held in a member, so
        // it lives as long as the page.
        cartCountObserver_ = base::ScopedObserver(kCartCountChangedNotification,
                                                  [this](const base::Notification&) { checkDisplayShoppingCart(); });
    }
    checkDisplayShoppingCart();
    checkCartButtonOverTabs();
}

// Starts the extra-data load once the bottom of the visible table reaches the end of the goods
// info and service tip headers: with info 500, tip 80 and a 545-point table, an offset of 35 gives
// 580 ≥ 580 and the load starts.
void GoodsDetailView::checkExtraThreshold(double offsetY)
{
    if (!goodsInfoData_ || goodsInfoData_->isExtraDataComplete)
        return;
    const double infoHeight = goodsInfoView() ? goodsInfoView()->height() : 0;
    const double tipHeight = serviceTipView() ? serviceTipView()->height() : 0;
    if (offsetY + tableView_->height() >= infoHeight + tipHeight)
        getGoodsExtraInfo();
}

void GoodsDetailView::getGoodsExtraInfo()
{
    // The flag keeps repeated scroll events from sending the request twice.
    if (isLoadingExtraData || !goodsInfoData_)
        return;
    isLoadingExtraData = true;
    const qint64 asked = goodsId_;
    std::weak_ptr<GoodsDetailView> weak = std::static_pointer_cast<GoodsDetailView>(shared_from_this());
    QOVADotNetAPIManager::getGoodsExtraDataWithGoodsId(
        asked, isSelfGoods(),
        [weak, asked](const QOVASuitList& suits, const ExtraImageList& teletext,
                      const QList<std::shared_ptr<GoodsProperty>>& properties, const QList<base::ObjectPtr>& comments,
                      const ExtraImageList& sizeInfo, const std::shared_ptr<GoodsStatisticsInfo>& statistics,
                      const DotNetError& error) {
            auto self = weak.lock();
            if (!self)
                return;
            // Cleared on every reply, stale or failed ones included, so a later scroll can ask
            // again after an error.
            self->isLoadingExtraData = false;
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
            } else if (self->goodsId_ == asked && self->goodsInfoData_) {
                auto& g = *self->goodsInfoData_;
                // Picks the first tab with content in the same order as tabsWithContent(), but
                // only when no tab is chosen yet; here any first-page review counts.
                if (self->currentSwitchType == kGoodsTabNone) {
                    if (!teletext.isEmpty())
                        self->currentSwitchType = kGoodsTabTeletext;
                    else if (!properties.isEmpty() || !sizeInfo.isEmpty())
                        self->currentSwitchType = kGoodsTabSize;
                    else if (!comments.isEmpty())
                        self->currentSwitchType = kGoodsTabComment;
                    else if (!suits.isEmpty())
                        self->currentSwitchType = kGoodsTabSuits;
                }
                g.suitsArray = suits;
                g.teletextArray = teletext;
                g.propertyArray = properties;
                g.sizeInfoArray = sizeInfo;
                g.goodsStatisticsInfo = statistics;
                // Both review lists are made if missing and emptied before the first page goes in.
                reviewHolder(g.commentDataSource).cleanData();
                reviewHolder(g.taobaoCommentDataSource).cleanData();
                // A further page asked before is not for this list.
                self->reviewPaging_->setHolder(g.commentDataSource);
                self->reviewPaging_->filterChanged();
                // The own list starts on page 1, and it is marked as having no more reviews when
                // the first page is empty.
                g.commentDataSource->page = 1;
                self->addReviews(comments, true);
                g.commentDataSource->noMoreData = comments.isEmpty();
                g.isExtraDataComplete = true;
            }
            // The tab bar is rebuilt and the table reloaded even for failed or stale replies.
            self->switchHeaderView_.reset();
            self->tableView_->reloadData();
        });
}

// Own-shop reviews all go to the own list; others by their outside flag.
void GoodsDetailView::addReviews(const QList<base::ObjectPtr>& reviews, bool firstPage)
{
    // Expects a loaded record: goodsInfoData_ is dereferenced without a check.
    auto& g = *goodsInfoData_;
    auto& own = reviewHolder(g.commentDataSource);
    auto& outside = reviewHolder(g.taobaoCommentDataSource);
    // The first page of own-shop goods goes in whole, without the duplicate or null checks used
    // below.
    if (firstPage && isSelfGoods()) {
        own.isRefreshing = false;
        own.addArrayData(reviews);
        return;
    }
    for (const auto& review : reviews) {
        if (!review)
            continue;
        // For own-shop goods every review goes to the own list; otherwise the outside flag picks
        // the list. Null reviews and ones already held are skipped.
        auto& target = !isSelfGoods() && isOutsideReview(review) ? outside : own;
        if (!target.isDataExistWithData(*review))
            target.mutableListArray().append(review);
    }
}

void GoodsDetailView::loadMoreData()
{
    if (!goodsInfoData_)
        return;
    // Makes sure the holder exists before the pager is given it.
    reviewHolder(goodsInfoData_->commentDataSource);
    reviewPaging_->setHolder(goodsInfoData_->commentDataSource);
    reviewPaging_->loadMore();
}

void GoodsDetailView::requestReviews(const PagedList::Ask& ask)
{
    // The record is captured so the reply can check the page still shows that same record.
    auto record = goodsInfoData_;
    const qint64 asked = goodsId_;
    std::weak_ptr<GoodsDetailView> weak = std::static_pointer_cast<GoodsDetailView>(shared_from_this());
    // The list belongs to the goods record, which outlives the page: its
    // load ends even when the page is gone, through the piece kept here.
    QOVADotNetAPIManager::getGoodsCommentListWithOuterGoodsId(
        asked, ask.page, ask.pageSize, isSelfGoods(),
        [weak, paging = reviewPaging_, record, asked, ask](const QList<base::ObjectPtr>& comments, const DotNetError& error) {
            // On error the ask is handed back as failed and the message shows two seconds later.
            if (error) {
                paging->failed(ask);
                const QString message = error->message;
                base::after(2, [message] { CommonUtils::popTipWithMessage(message); });
                return;
            }
            auto self = weak.lock();
            if (!self || self->goodsId_ != asked || self->goodsInfoData_ != record) {
                // The page shows other goods by now: these reviews are not
                // listed, so their page is asked again.
                paging->failed(ask);
                return;
            }
            // An ask the pager no longer counts as current, for example one made before
            // filterChanged(), is dropped.
            if (!paging->isCurrent(ask))
                return;
            self->addReviews(comments, false);
            // An empty page tells the pager there is nothing more to fetch.
            paging->took(ask, comments.isEmpty());
            self->tableView_->reloadData();
        });
}

void GoodsDetailView::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // Only the page's own table counts, and only once a record is loaded; the cart button is moved
    // on each scroll.
    if (&scrollView != tableView_.get() || !goodsInfoData_)
        return;
    checkCartButtonOverTabs();
    const double y = scrollView.contentOffset().y;
    if (!goodsInfoData_->isExtraDataComplete) {
        checkExtraThreshold(y);
        return;
    }
    // Pages more reviews when within 20 points of the end: content 2000, height 545 and y 1440
    // give 1985 > 1980.
    if (currentSwitchType == kGoodsTabComment && y + scrollView.height() > scrollView.contentSize().height - 20)
        loadMoreData();
}

// Bar ----------------------------------------------------------------------

void GoodsDetailView::checkDisplayBuyButton()
{
    // Own-shop goods show add-to-cart and contact seller; other goods show like and share.
    if (!goodsInfoData_)
        return;
    const bool own = isSelfGoods();
    const bool soldOut = goodsInfoData_->isSoldOut;
    collectButton->setHidden(own);
    addCartButton->setHidden(!own);
    collectOrAddCartLabel->setText(own ? QStringLiteral("加入购物车") : QStringLiteral("喜欢"));
    // The buy image depends on both own-shop and sold-out state, four cases in all.
    const QString buy = own ? (soldOut ? "buySoldOutBtn.png" : "qovaBuyIcon.png")
                            : (soldOut ? "taobaoSoldOutIcon.png" : "taobaoBuyIcon.png");
    buyButton->setImage(ui::Image::named(buy), ui::ControlStates::Normal);
    consultButton->setImage(ui::Image::named(own ? QStringLiteral("icon_NewComment.png") : QStringLiteral("icon_yellowShare.png")),
                            ui::ControlStates::Normal);
    consultLabel->setText(own ? QStringLiteral("联系卖家") : QStringLiteral("分享"));
}

void GoodsDetailView::buyGoods()
{
    if (!goodsInfoData_)
        return;
    // Sold-out goods are not bought; only a tip shows.
    if (goodsInfoData_->isSoldOut) {
        CommonUtils::popTipWithMessage(QStringLiteral("该商品已下架哦~"));
        return;
    }
    if (isSelfGoods()) {
        if (auto vc = goodsVC.lock()) {
            // SKU selection type 1 is used for buying and 0 for adding to the cart.
            vc->selectSkuType = 1;
            vc->showSkuSelection();
        }
        return;
    }
    // Goods not from the own shop open their buy link; the second argument is true only when
    // goodsType is 2.
    screens::openGoodsLink(goodsInfoData_->buyLink, goodsInfoData_->goodsType == 2);
}

void GoodsDetailView::addToCart()
{
    if (auto vc = goodsVC.lock()) {
        vc->selectSkuType = 0;
        vc->showSkuSelection();
    }
}

void GoodsDetailView::consultShopKeeper()
{
    if (!goodsInfoData_)
        return;
    const auto& g = *goodsInfoData_;
    if (isSelfGoods()) {
        // Owner id 0 when the record has no owner info.
        const qint64 owner = g.qovaGoodsOwnerInfo ? g.qovaGoodsOwnerInfo->userId : 0;
        if (auto vc = goodsVC.lock())
            if (auto chat = screens::directory().community.chatWithGoods(owner, g.ownerName, goodsInfoData_))
                vc->pushViewController(chat, true);
        return;
    }
    // Sharing uses the first extra image's address, or an empty string when there is none or it is
    // null.
    const QString picture = g.extraImageArray.isEmpty() || !g.extraImageArray.first() ? QString()
                                                                                       : g.extraImageArray.first()->imageUrl;
    QOVAShareUtils::showShareGoodsWithGoodsId(g.goodsId, g.shareLink, g.name, picture);
}

void GoodsDetailView::resetLikeGoodsImage()
{
    if (!goodsInfoData_ || !likeGoodsImageView)
        return;
    const bool liked = goodsInfoData_->isCollected;
    // The like image depends on both own-shop state and the liked flag.
    const QString name = isSelfGoods() ? (liked ? "dressPlanLike.png" : "dressPlanDisLike.png")
                                       : (liked ? "suitLike.png" : "icon_newDislike.png");
    likeGoodsImageView->setImage(ui::Image::named(name));
}

void GoodsDetailView::tellCollectChanged()
{
    auto vc = goodsVC.lock();
    if (!vc || !goodsInfoData_)
        return;
    // Reports the like to the controller's delegate only when that delegate answers the update
    // operation.
    if (auto d = ui::answering(vc->delegate, QOVACollectGoodsDelegate::Op::UpdateCollectGoods))
        d->updateCollectGoodsWithGoodsId(goodsInfoData_->goodsId, goodsInfoData_->isCollected);
}

void GoodsDetailView::likeButtonPressed(ui::Control& sender)
{
    if (!goodsInfoData_)
        return;
    // The shared toggle flips the like at once and, when the service refuses
    // it, puts back the state and count held before the tap.
    auto record = goodsInfoData_;
    std::weak_ptr<GoodsDetailView> weak = std::static_pointer_cast<GoodsDetailView>(shared_from_this());
    GoodsLikeToggle::Observer observer;
    // Refreshes the image only while the page still shows the record that was tapped.
    observer.changed = [weak, record] {
        if (auto self = weak.lock(); self && self->goodsInfoData_ == record)
            self->resetLikeGoodsImage();
    };
    // The service's yes goes to the list that opened the pager even when this
    // view has been left or reused for other goods meanwhile.
    std::weak_ptr<QOVACollectGoodsDelegate> listDelegate;
    if (auto vc = goodsVC.lock())
        listDelegate = vc->delegate;
    // Only a like the service accepted is reported to the list.
    observer.finished = [listDelegate, record](bool accepted) {
        if (!accepted)
            return;
        if (auto d = ui::answering(listDelegate, QOVACollectGoodsDelegate::Op::UpdateCollectGoods))
            d->updateCollectGoodsWithGoodsId(record->goodsId, record->isCollected);
    };
    // The zoom plays only when the toggle starts.
    if (GoodsLikeToggle::toggleGoods(record, observer))
        CommonUtils::imageViewZoom(likeGoodsImageView, sender.shared_from_this(), 5);
}

void GoodsDetailView::updateCollectGoodsWithGoodsId(qint64 goodsId, bool newCollectStatus)
{
    if (!goodsInfoData_)
        return;
    // A like for other goods updates the goods inside every outfit of this record.
    if (goodsId != goodsInfoData_->goodsId) {
        for (const auto& suit : goodsInfoData_->suitsArray)
            if (suit)
                CommonUtils::updateCollectStatus(newCollectStatus, goodsId, suit->goodsArray);
        return;
    }
    // A repeated status is ignored, so the count never moves twice for one change.
    if (goodsInfoData_->isCollected == newCollectStatus)
        return;
    goodsInfoData_->isCollected = newCollectStatus;
    // The count stays at 0 or above: at 0, an unlike leaves it at 0.
    goodsInfoData_->collectCount = std::max(0, goodsInfoData_->collectCount + (newCollectStatus ? 1 : -1));
    resetLikeGoodsImage();
    tellCollectChanged();
}

// Countdown ----------------------------------------------------------------

QString GoodsDetailView::countdownText(int s)
{
    // Days and hours from one day on, hours and minutes from one hour, minutes and seconds from
    // one minute: 90061 gives 1天01时, 3725 gives 01时02分, and a negative value shows as 00秒.
    if (s >= 86400)
        return QString::asprintf("距离开抢：%d天%02d时", s / 86400, (s % 86400) / 3600);
    if (s >= 3600)
        return QString::asprintf("距离开抢：%02d时%02d分", s / 3600, (s % 3600) / 60);
    if (s >= 60)
        return QString::asprintf("距离开抢：%02d分%02d秒", s / 60, s % 60);
    return QString::asprintf("距离开抢：%02d秒", std::max(s, 0));
}

void GoodsDetailView::setCountdownText(int seconds)
{
    auto l = countdownLabel.lock();
    if (!l)
        return;
    // Digits at 16 points, the rest at the pageLabel's 12.
    const QString text = countdownText(seconds);
    // Every run of digits is wrapped in a 16-point span and the text between runs is HTML-escaped,
    // so for 01时02分 both 01 and 02 grow.
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    QString html;
    qsizetype at = 0;
    for (auto it = digits.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        html += text.mid(at, m.capturedStart() - at).toHtmlEscaped();
        html += QStringLiteral("<span style='font-size:16pt'>%1</span>").arg(m.captured());
        at = m.capturedEnd();
    }
    html += text.mid(at).toHtmlEscaped();
    ui::StyledText::Options options;
    options.defaultFont = ui::Font::systemFont(12);
    options.defaultColor = ui::Color::white();
    l->setStyledText(ui::StyledText(QStringLiteral("<div align='center'>%1</div>").arg(html), options));
}

void GoodsDetailView::setupCountdown()
{
    auto l = countdownLabel.lock();
    if (!goodsInfoData_ || !l)
        return;
    // While seconds remain, the countdown replaces the buy button and any earlier timer is stopped
    // before a new one starts; otherwise the timer stops and the buy button returns.
    const int remain = goodsInfoData_->remainSeconds();
    if (remain > 0) {
        buyButton->setHidden(true);
        l->setHidden(false);
        l->setAlpha(1);
        setCountdownText(remain);
        if (countdownTimer)
            countdownTimer->stop();
        countdownTimer = std::make_unique<CountdownTimer>(
            goodsInfoData_->shelvesTime, std::static_pointer_cast<GoodsDetailView>(shared_from_this()));
        countdownTimer->reachTime(remain);
    } else {
        if (countdownTimer)
            countdownTimer->stop();
        l->setHidden(true);
        buyButton->setHidden(false);
        buyButton->setAlpha(1);
    }
}

void GoodsDetailView::countdownTimeChange(int remainSeconds)
{
    // Above zero only the text changes; at zero the goods count as not sold out and the buy button
    // fades in.
    if (remainSeconds > 0) {
        setCountdownText(remainSeconds);
        return;
    }
    if (goodsInfoData_)
        goodsInfoData_->isSoldOut = false;
    checkDisplayBuyButton();
    auto l = countdownLabel.lock();
    buyButton->setHidden(false);
    buyButton->setAlpha(0);
    // The animation blocks hold their own pointers to the button and label, not to the page.
    auto buy = buyButton;
    ui::animate(
        0.3,
        [buy, l] {
            buy->setAlpha(1);
            if (l)
                l->setAlpha(0);
        },
        [l](bool) {
            if (l)
                l->setHidden(true);
        });
}

void GoodsDetailView::timeUp(TimerLabel&)
{
    // The spinner starts only when the controller's current record is this page's; the
    // getGoodsInfo() reply stops it.
    auto vc = goodsVC.lock();
    if (vc && vc->goodsInfoData() && vc->goodsInfoData() == goodsInfoData_) {
        vc->waitingView()->startAnimating();
        waitingForReload_ = true;
    }
    // Headers are dropped and the record is asked for again, so the page is rebuilt once the goods
    // go on sale.
    dropHeaderViews();
    getGoodsInfo();
}

// Cart badge ---------------------------------------------------------------

void GoodsDetailView::showBadge(const QString& text)
{
    if (!addCarImageView)
        return;
    // Empty text hides the badge and leaves the old text in the label.
    addCarImageView->setHidden(text.isEmpty());
    if (!text.isEmpty())
        shoppingCartCountLabel->setText(text);
}

void GoodsDetailView::checkCartButtonOverTabs()
{
    auto cart = shoppingCartButton.lock();
    if (!cart || !tableView_)
        return;
    // Off the buttons of the page (the picture's like button) and off the
    // tabs' bar, which also shows its spinner while the tabs load.
    keepFloatingButtonOffControls(*tableView_, *cart, {switchHeaderView_.get()});
}

void GoodsDetailView::checkDisplayShoppingCart()
{
    const int count = QOVAGlobalInstance::sharedInstance()->cartCount;
    // No badge at zero or below, the number from 1 to 99, and "N" from 100 on.
    showBadge(count <= 0 ? QString() : count < 100 ? QString::number(count) : QStringLiteral("N"));
}

void GoodsDetailView::needRefreshCartTipWithTotalCount(int totalCount)
{
    // Any total below 1 hides the badge.
    showBadge(totalCount >= 1 ? QString::number(totalCount) : QString());
}

void GoodsDetailView::didDeleteCartGoods(int deletedCount)
{
    // "N" has no number to subtract from: the badge waits for the next total.
    bool isNumber = false;
    const int shown = shoppingCartCountLabel ? shoppingCartCountLabel->text().toInt(&isNumber) : 0;
    // Subtracts from the number shown only when the badge is visible and numeric: 5 shown with 2
    // deleted shows 3; "N" or a hidden badge counts as 0, so the result hides it.
    const int left = (isNumber && addCarImageView && !addCarImageView->isHidden() ? shown : 0) - deletedCount;
    showBadge(left >= 1 ? QString::number(left) : QString());
}

void GoodsDetailView::goShoppingCart()
{
    auto vc = goodsVC.lock();
    if (!vc)
        return;
    auto& orders = screens::directory().orders;
    // A cart screen already on the navigation stack is reloaded and popped back to; only without
    // one is a new cart pushed with this page as its delegate.
    if (auto nav = vc->navigationController()) {
        for (const auto& screen : nav->viewControllers())
            if (orders.isShoppingCart(screen)) {
                orders.reloadShoppingCart(screen);
                nav->popToViewController(screen, true);
                return;
            }
    }
    if (auto cart = orders.shoppingCartWithDelegate(std::static_pointer_cast<GoodsDetailView>(shared_from_this())))
        vc->pushViewController(cart, true);
}

// Table --------------------------------------------------------------------

bool GoodsDetailView::implements(ui::TableViewDataSource::Op op) const
{
    // Among the data source's optional calls, this page answers only the section count.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool GoodsDetailView::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    // Among the table delegate's optional calls, only row height, header height and header view
    // are answered.
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader;
}

bool GoodsDetailView::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

std::shared_ptr<ui::View> GoodsDetailView::viewForHeaderInSection(ui::TableView&, int section)
{
    switch (section) {
    case GoodsInfo: return goodsInfoView();
    case Activity: return activityView();
    case ServiceTip: return serviceTipView();
    // Own-shop goods show the owner header in the Shop section, other goods the shop info header.
    case Shop: return isSelfGoods() ? shopOwnerView() : shopInfoView();
    case Tabs: return switchHeaderView();
    default: return nullptr;
    }
}

double GoodsDetailView::heightForHeaderInSection(ui::TableView& tableView, int section)
{
    // The header's height comes from the view itself; a section without a view has height 0.
    auto v = viewForHeaderInSection(tableView, section);
    return v ? v->height() : 0;
}
