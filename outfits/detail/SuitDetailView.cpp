// The outfit detail page: its bars, the loads of the outfit, its comments
// and its recommended outfits, and its table.

#include "outfits/detail/SuitDetailView.h"

#include "outfits/detail/GoodsCell.h"
#include "outfits/detail/SuitDetailViewController.h"
#include "outfits/detail/SuitDetailViewParts.h"
#include "outfits/feeds/CustomSuitListCell.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACommentData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "platform/base/dispatch.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/FloatingButtonRoom.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVACommentCell.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleCollectionView.h"
#include "ui/TouchAbleTableView.h"

using suitdetail::isShop;
using suitdetail::kErrorTipDelay;
using suitdetail::screenWidth;

// Each button action holds only a weak pointer to the page, so the page's own buttons never keep
// it alive, and a tap after the page is gone does nothing. The `wire` helper captures `weak` by
// reference, which is enough because it runs only inside this function.
std::shared_ptr<SuitDetailView> SuitDetailView::create(const ui::Rect& frame)
{
    auto page = std::make_shared<SuitDetailView>(frame);
    page->tableView_->setDataSource(page);
    page->tableView_->setDelegate(page);
    std::weak_ptr<SuitDetailView> weak = page;
    auto wire = [&weak](ui::Button& button, void (SuitDetailView::*action)()) {
        button.addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        });
    };
    wire(*page->collectButton, &SuitDetailView::collectOrDeCollectSuit);
    wire(*page->consultButton, &SuitDetailView::consultShopKeeper);
    wire(*page->buyButton, &SuitDetailView::buyButtonPressed);
    wire(*page->shoppingCartButton, &SuitDetailView::goShoppingCart);
    wire(*page->commentButton, &SuitDetailView::commentMessage);
    wire(*page->shareButton, &SuitDetailView::shareImpress);
    return page;
}

SuitDetailView::SuitDetailView(const ui::Rect& frame)
    : View(frame)
{
    // The table stops 40 points above the bottom, where the ordinary bottom bar begins;
    // checkDisplayBottomBar later sets the height to 55 points short instead for a shop outfit.
    tableView_ = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 0}, {frame.size.width, frame.size.height - 40}});
    tableView_->setBackgroundColor(ui::Color::rgb255(251, 246, 242));
    // The rows end where the bottom bar begins: nothing of them shows
    // through the see-through bar.
    tableView_->setClipsToBounds(true);
    tableView_->setShowBackToTopButton(false);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    addSubview(tableView_);

    const double W = screenWidth(), H = frame.size.height;
    auto barButton = [](const ui::Rect& frame, const QString& picture) {
        auto b = std::make_shared<ui::Button>(frame);
        b->setImage(ui::Image::named(picture), ui::ControlStates::Normal);
        return b;
    };
    bottomBarInNormalSuit = std::make_shared<ui::View>(ui::Rect{{0, H - 40}, {frame.size.width, 40}});
    bottomBarInNormalSuit->setBackgroundColor(ui::Color::white(1, 0.8));
    bottomBarInNormalSuit->setHidden(true);
    // Three 60-point buttons take 180 points, and the gaps of 30, 40, 40 and 30 add up to 140
    // units of `step`. With W = 320, step = 1, so the buttons sit at x = 30, 130 and 230, leaving
    // 30 points on the right.
    const double step = (W - 180) / 140;
    commentButton = barButton({{30 * step, 0}, {60, 40}}, QStringLiteral("icon_NewComment.png"));
    collectButton = barButton({{commentButton->right() + 40 * step, 0}, {60, 40}}, QStringLiteral("icon_Round.png"));
    shareButton = barButton({{collectButton->right() + 40 * step, 0}, {60, 40}}, QStringLiteral("icon_yellowShare.png"));
    // The collect button is shared by the two bars and moves between them, so each bar's frame for
    // it is kept here and put back by checkDisplayBottomBar.
    normalCollectButtonFrame_ = collectButton->frame();
    likeImageView = std::make_shared<ui::ImageView>(ui::Rect{{21.5, 13}, {16, 13}});
    collectButton->addSubview(likeImageView);
    bottomBarInNormalSuit->addSubview(commentButton);
    bottomBarInNormalSuit->addSubview(collectButton);
    bottomBarInNormalSuit->addSubview(shareButton);
    addSubview(bottomBarInNormalSuit);

    bottomBarInSelfSuit = std::make_shared<ui::View>(ui::Rect{{0, H - 55}, {W, 55}});
    bottomBarInSelfSuit->setBackgroundColor(ui::Color::white(1, 0.9));
    bottomBarInSelfSuit->layer().setShadowOffset({0, -2});
    bottomBarInSelfSuit->layer().setShadowRadius(1);
    bottomBarInSelfSuit->layer().setShadowOpacity(0.6);
    bottomBarInSelfSuit->layer().setShadowColor(ui::Color::rgb255(20, 19, 19, 0.34));
    bottomBarInSelfSuit->setHidden(true);
    consultButton = barButton({{10, 4}, {60, 40}}, QStringLiteral("icon_NewComment.png"));
    bottomBarInSelfSuit->addSubview(consultButton);
    bottomBarInSelfSuit->addSubview(barButtonCaption(consultButton->frame(), QStringLiteral("联系卖家")));
    // This is only a frame: the collect button is moved into the shop bar at this spot when a shop
    // outfit is shown. The caption below it is laid out now.
    selfCollectButtonFrame_ = {{W / 2 - 70, 4}, {60, 40}};
    likeCaption_ = barButtonCaption(selfCollectButtonFrame_, QStringLiteral("喜欢"));
    bottomBarInSelfSuit->addSubview(likeCaption_);
    buyButton = barButton({{W - 148, 6}, {141, 45}}, QStringLiteral("qovaBuySuitIcon.png"));
    bottomBarInSelfSuit->addSubview(buyButton);
    addSubview(bottomBarInSelfSuit);

    // The cart button is added straight to the page, not to a bar, so it floats above the table
    // 110 points from the bottom whichever bar is shown.
    shoppingCartButton = barButton({{W - 57, H - 110}, {57, 57}}, QStringLiteral("shoppingCartIcon.png"));
    // This is the red badge on the cart button, a 16-point circle (corner radius 8). It stays
    // hidden until checkDisplayShoppingCart sees a positive count.
    addCartImageView = std::make_shared<ui::ImageView>(ui::Rect{{36, 5}, {16, 16}});
    addCartImageView->setBackgroundColor(ui::Color::rgb255(255, 0, 0));
    addCartImageView->layer().setCornerRadius(8);
    addCartImageView->setClipsToBounds(true);
    addCartImageView->setHidden(true);
    shoppingCartCountLabel = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {16, 16}});
    shoppingCartCountLabel->setBackgroundColor(ui::Color::clear());
    shoppingCartCountLabel->setTextColor(ui::Color::white());
    shoppingCartCountLabel->setFont(ui::Font::boldSystemFont(9));
    shoppingCartCountLabel->setTextAlignment(ui::TextAlignment::Center);
    shoppingCartCountLabel->setAdjustsFontSizeToFitWidth(true);
    addCartImageView->addSubview(shoppingCartCountLabel);
    shoppingCartButton->addSubview(addCartImageView);
    addSubview(shoppingCartButton);
    leaveRoomForFloatingButton(*tableView_, *shoppingCartButton);
}

void SuitDetailView::checkDisplayBottomBar()
{
    // Without a record there is nothing to like, buy or comment on, so neither bar shows.
    if (!suitData_) {
        bottomBarInNormalSuit->setHidden(true);
        bottomBarInSelfSuit->setHidden(true);
        return;
    }
    const QOVASuitData& s = *suitData_;
    likeImageView->setImage(ui::Image::named(s.isCollected ? QStringLiteral("suitLike.png")
                                                           : QStringLiteral("icon_newDislike.png")));
    const double H = height();
    if (isShop(s)) {
        bottomBarInSelfSuit->setHidden(false);
        bottomBarInNormalSuit->setHidden(true);
        tableView_->setBackgroundColor(ui::Color::rgb255(251, 246, 242));
        // Under its caption, which its picture would otherwise cover.
        bottomBarInSelfSuit->insertSubviewBelow(collectButton, likeCaption_.get());
        collectButton->setFrame(selfCollectButtonFrame_);
        tableView_->setHeight(H - 55);
        // A missing goods entry counts as not sold out and keeps the buy button usable. An outfit
        // with no goods at all counts as sold out, so its buy button is disabled.
        bool allSoldOut = true;
        for (const auto& g : s.goodsArray)
            allSoldOut = allSoldOut && g && g->isSoldOut;
        if (allSoldOut) {
            buyButton->setUserInteractionEnabled(false);
            buyButton->setImage(ui::Image::named(QStringLiteral("buySoldOutBtn@2x.png")), ui::ControlStates::Normal);
        } else {
            buyButton->setUserInteractionEnabled(true);
            // The package picture needs both a non-empty discount title and at least two goods.
            // With one item, or with no title, the single-buy picture is used.
            const bool package = s.packageDiscountData && !s.packageDiscountData->discountTitle.isEmpty()
                                 && s.goodsArray.size() >= 2;
            buyButton->setImage(ui::Image::named(package ? QStringLiteral("qovaBuySuitIcon.png")
                                                         : QStringLiteral("qovaBuyIcon@2x.png")),
                                ui::ControlStates::Normal);
        }
    } else {
        bottomBarInNormalSuit->setHidden(false);
        bottomBarInSelfSuit->setHidden(true);
        tableView_->setBackgroundColor(ui::Color::white());
        // The collect button is taken back from the shop bar into this bar, with the frame saved
        // for it in the constructor.
        bottomBarInNormalSuit->addSubview(collectButton);
        collectButton->setFrame(normalCollectButtonFrame_);
        tableView_->setHeight(H - 40);
    }
}

void SuitDetailView::checkDisplayShoppingCart()
{
    const int count = QOVAGlobalInstance::sharedInstance()->cartCount;
    // A count of zero or less hides the badge and leaves the old text in place. Counts from 1 to
    // 99 show as digits, while 100 and above show as "N".
    addCartImageView->setHidden(count <= 0);
    if (count > 0)
        shoppingCartCountLabel->setText(count < 100 ? QString::number(count) : QStringLiteral("N"));
}

void SuitDetailView::resetTableViewHeaderViews()
{
    // Each slot is rebuilt on demand by sectionView the next time the table asks for a header.
    for (auto& v : sections_)
        v.reset();
}

bool SuitDetailView::shows(const std::shared_ptr<QOVASuitData>& suit) const
{
    // This compares record pointers, not ids: another object with the same outfit's ids does not
    // count as shown, and a null record never does.
    return suit && suit == suitData_;
}

void SuitDetailView::willDisplay(bool scrollToGoods, bool scrollToComment)
{
    checkDisplayShoppingCart();
    checkDisplayBottomBar();
    tableView_->reloadData();
    keepCartOffControls();
    // A record that already holds its detail scrolls at once; goods win when both flags are set.
    // Otherwise the flags wait for getSuitSuccess to scroll once the reply has filled the table.
    if (suitData_ && suitData_->isCompleteData) {
        if (scrollToGoods || scrollToComment)
            scrollToSection(scrollToGoods ? GoodsTip : Comments);
        scrollingToGoods_ = scrollingToComment_ = false;
        return;
    }
    scrollingToGoods_ = scrollToGoods;
    scrollingToComment_ = scrollToComment;
    getImpressDetail();
}

void SuitDetailView::scrollToSection(int section)
{
    const ui::Rect r = tableView_->rectForSection(section);
    // The offset is clamped so the last section cannot scroll past the end. For example, with
    // content 2000 high, a table 600 high and a section at y = 1800, the offset becomes 1400.
    const double maxY = std::max(0.0, tableView_->contentSize().height - tableView_->height());
    tableView_->setContentOffset({0, std::min(r.origin.y, maxY)}, true);
}

void SuitDetailView::setSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    // Bumping the serial means every reply of a request made before the rebinding fails the check
    // in endLoading(serial), so it cannot clear the flag of a later request.
    if (suit != suitData_ && isLoading_) {
        ++loadSerial_;
        isLoading_ = false;
        if (loadMoreCell_)
            loadMoreCell_->aivInM->stopAnimating();
    }
    suitData_ = suit;
    if (suit)
        ::hideLoadFailure(*this);
}

int SuitDetailView::beginLoading()
{
    isLoading_ = true;
    // Each call returns a new number. Only the reply carrying the latest number may end the
    // loading.
    return ++loadSerial_;
}

void SuitDetailView::endLoading(int serial)
{
    if (serial == loadSerial_)
        isLoading_ = false;
}

void SuitDetailView::getImpressDetail()
{
    const int serial = beginLoading();
    // Without a record the page has nothing to show until the reply: the
    // screen's waiting view turns meanwhile.
    std::weak_ptr<SuitDetailViewController> waitingScreen;
    if (!suitData_)
        if (auto vc = suitVC.lock()) {
            vc->waitingView()->startAnimating();
            waitingScreen = vc;
        }
    // The reply belongs to the record asked for (or to none, when the page
    // was opened by ids); by the time it comes the pager may have rebound
    // the page to another outfit.
    const std::shared_ptr<QOVASuitData> asked = suitData_;
    // The ids are copied now, because the pager may change suitId and userId on this page before
    // the reply comes.
    const qint64 askedSuit = suitId, askedUser = userId;
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    QOVADotNetAPIManager::getSuitDetail(askedSuit, askedUser, 10, 10,
        [weak, asked, askedSuit, askedUser, serial, waitingScreen](const std::shared_ptr<QOVASuitData>& reply,
                                                                   const std::optional<net::Error>& error) {
            if (auto vc = waitingScreen.lock())
                vc->waitingView()->stopAnimating();
            auto self = weak.lock();
            // A reply still belongs on screen only if the page has the same ids and, when a record
            // was asked for, still holds that same record.
            const bool stillShown = self && self->suitId == askedSuit && self->userId == askedUser
                                    && (asked ? self->suitData_ == asked : true);
            // This runs even when the page moved on; endLoading(serial) then leaves the flag alone
            // unless no newer request began.
            if (self)
                self->endLoading(serial);
            if (error || !reply) {
                // A missing reply without an error pops the tip with an empty message.
                CommonUtils::popTipWithMessage(error ? error->message : QString());
                // A page opened by ids has nothing to show: it says why.
                if (self && stillShown && !self->suitData_)
                    ::showLoadFailure(*self, {{0, 0}, {self->width(), 250}}, error ? error->message : QString());
                return;
            }
            if (asked) {
                // The record stays the outfit it is in its list, whatever
                // ids the reply carries.
                const qint64 ownSuit = asked->suitId, ownUser = asked->userId;
                // The record is updated even when the page no longer shows it, so the list holding
                // it keeps the detail for later.
                asked->updateSuit(*reply);
                asked->suitId = ownSuit;
                asked->userId = ownUser;
            }
            if (self && stillShown)
                self->getSuitSuccess(asked, asked ? asked : reply);
        });
}

void SuitDetailView::getSuitSuccess(const std::shared_ptr<QOVASuitData>& asked, const std::shared_ptr<QOVASuitData>& record)
{
    if (!asked)
        suitData_ = record;
    ::hideLoadFailure(*this);
    QOVASuitData& s = *suitData_;
    if (isShop(s))
        getShopCouponInfo(suitData_);
    // The reply holds the first comment page of 10, asked for with page size 10 above. Fewer than
    // 10 comments, such as 9, means no further page exists; with 10, the flag keeps the value the
    // reply gave it.
    s.currentCommentPage = 1;
    if (s.commentArray.size() <= 9)
        s.CommentDataMoreData = false;
    // Every header built from the old data is dropped, all sections except Goods and Comments, so
    // the next reload rebuilds them from the new record.
    for (int section : {Avatar, Picture, GoodsTip, BuySuit, Content, Tags, Activity, ServiceTip, RecommendSuit, CommentTip})
        sections_[section].reset();
    checkDisplayShoppingCart();
    checkDisplayBottomBar();
    tableView_->reloadData();
    keepCartOffControls();
    if (auto vc = suitVC.lock())
        vc->pageDidLoadSuit(*this);
    // The pending scroll waits until after the reload so that rectForSection measures the new
    // layout.
    if (scrollingToGoods_ || scrollingToComment_) {
        scrollToSection(scrollingToGoods_ ? GoodsTip : Comments);
        scrollingToGoods_ = scrollingToComment_ = false;
    }
}

void SuitDetailView::getShopCouponInfo(const std::shared_ptr<QOVASuitData>& asked)
{
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    // This request takes no loading serial, so it can run alongside comment or recommendation
    // paging.
    QOVADotNetAPIManager::getCouponInfoWithUserId(asked->userId,
        [weak, asked](const std::shared_ptr<ShopCouponData>& coupons, const std::optional<net::Error>& error) {
            if (error || !coupons) {
                CommonUtils::popTipWithMessage(error ? error->message : QString());
                return;
            }
            // A reply about another shop than the outfit's changes nothing.
            if (coupons->userId != asked->userId)
                return;
            // The coupons are stored on the record even if the page has moved on, so the record
            // keeps them whenever it is shown again.
            asked->shopCouponData = coupons;
            auto self = weak.lock();
            if (!self || !self->shows(asked))
                return;
            // Only the Activity header shows coupons, so it alone is rebuilt before the reload.
            self->sections_[Activity].reset();
            self->tableView_->reloadData();
        });
}

void SuitDetailView::appendCommentPage(QOVASuitData& suit, const QList<std::shared_ptr<QOVACommentData>>& page)
{
    // An empty page stops paging: the footer then reads that no more comments come, and scrolling
    // asks no more.
    if (page.isEmpty()) {
        suit.CommentDataMoreData = false;
        return;
    }
    // Comments posted since the first page push older ones into later pages:
    // whatever is shown already is not shown twice.
    QSet<qint64> shown;
    // This collects the ids shown already. For example, if two comments were posted since page 1,
    // the first two of page 2 are ones page 1 already had, and they are skipped.
    for (const auto& c : suit.commentArray)
        if (c)
            shown.insert(c->commentId);
    for (const auto& c : page)
        if (c && !shown.contains(c->commentId)) {
            suit.commentArray.append(c);
            shown.insert(c->commentId);
        }
    // Any non-empty page keeps paging going, even one made only of repeats.
    suit.CommentDataMoreData = true;
}

void SuitDetailView::loadMoreComments()
{
    // Shop outfits show no comment rows (see numberOfRowsInSection), so they never page comments.
    // A request already running blocks a second one.
    if (!suitData_ || isShop(*suitData_) || !suitData_->CommentDataMoreData || isLoading_)
        return;
    const int serial = beginLoading();
    if (loadMoreCell_)
        paging::showLoadingMore(*loadMoreCell_);
    const std::shared_ptr<QOVASuitData> asked = suitData_;
    // The page number is only recorded on the record after a successful reply, so a failed page is
    // asked again on the next scroll.
    const int page = asked->currentCommentPage + 1;
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    QOVADotNetAPIManager::getSuitCommentListWithSuitId(asked->suitId, asked->userId, 10, page,
        [weak, asked, page, serial](const QList<std::shared_ptr<QOVACommentData>>& comments, const std::optional<net::Error>& error) {
            if (error) {
                const QString message = error->message;
                // The failure tip appears after kErrorTipDelay. Loading ends then only if no newer
                // request has begun in the meantime.
                base::after(kErrorTipDelay, [weak, message, serial] {
                    CommonUtils::popTipWithMessage(message);
                    if (auto self = weak.lock(); self && serial == self->loadSerial_)
                        self->endLoading();
                });
                return;
            }
            asked->currentCommentPage = page;
            appendCommentPage(*asked, comments);
            auto self = weak.lock();
            if (!self)
                return;
            // Only the current request on the record still shown stops the spinner and reloads.
            // Any other reply just releases the flag, and only if its serial is still current.
            if (self->shows(asked) && serial == self->loadSerial_)
                self->endLoading();
            else
                self->endLoading(serial);
        });
}

void SuitDetailView::endLoading()
{
    if (loadMoreCell_)
        loadMoreCell_->aivInM->stopAnimating();
    // Over before the table asks its rows again: the footer then says
    // whether more comments come, not that a page is still on its way.
    isLoading_ = false;
    // The reload shows the new comment rows and the footer text chosen in cellForRowAtIndexPath.
    tableView_->reloadData();
    keepCartOffControls();
}

bool SuitDetailView::implements(ui::TableViewDataSource::Op op) const
{
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool SuitDetailView::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader;
}

bool SuitDetailView::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

int SuitDetailView::numberOfRowsInSection(ui::TableView&, int section)
{
    if (!suitData_)
        return 0;
    const QOVASuitData& s = *suitData_;
    // Before the goods are loaded, goodsCount gives that many placeholder rows, with a negative
    // count counting as none.
    if (section == Goods)
        return s.goodsArray.isEmpty() ? std::max(0, s.goodsCount) : int(s.goodsArray.size());
    // Comments get one extra row, the load-more footer. For example, 3 comments give 4 rows, and
    // row 3 is the footer. Every other section shows only its header.
    if (section == Comments && !isShop(s) && !s.commentArray.isEmpty())
        return int(s.commentArray.size()) + 1;
    return 0;
}

double SuitDetailView::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    if (path.section == Goods)
        return 75;
    if (path.section == Comments && suitData_ && path.row < suitData_->commentArray.size())
        return std::max(50.0, suitData_->commentArray.at(path.row)->heightForContent + 35);
    return 30;
}

std::shared_ptr<ui::TableViewCell> SuitDetailView::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    if (path.section == Goods) {
        auto cell = std::static_pointer_cast<GoodsCell>(table.dequeueReusableCellWithIdentifier(QStringLiteral("GoodsCell")));
        if (!cell) {
            cell = std::make_shared<GoodsCell>(QStringLiteral("GoodsCell"));
            cell->setBackgroundColor(ui::Color::white());
            cell->contentView()->setBackgroundColor(ui::Color::white());
            cell->delegate = std::static_pointer_cast<SuitDetailView>(shared_from_this());
        }
        const auto& goods = suitData_->goodsArray;
        // Placeholder rows past the loaded goods get no goods.
        cell->setGoodsData(path.row < goods.size() ? goods.at(path.row) : nullptr);
        return cell;
    }
    // Only Goods and Comments have rows, so any other path reaching here is a comment row or the
    // footer.
    const auto& comments = suitData_->commentArray;
    if (path.row < comments.size()) {
        auto cell = std::static_pointer_cast<QOVACommentCell>(table.dequeueReusableCellWithIdentifier(QStringLiteral("SuitDetailCell")));
        if (!cell) {
            cell = QOVACommentCell::create(QStringLiteral("SuitDetailCell"));
            if (auto vc = suitVC.lock())
                cell->delegate = vc;
        }
        cell->setCellWithCommentData(comments.at(path.row), path.row);
        return cell;
    }
    // The footer is one cell kept by the page and never dequeued, so loadMoreCell_ always names
    // the footer on screen and its spinner can be stopped.
    if (!loadMoreCell_)
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QStringLiteral("QOVALoadMoreCell"));
    // While loading, the text is left as showLoadingMore set it.
    if (!isLoading_)
        loadMoreCell_->morePromptLabel->setText(suitData_->CommentDataMoreData ? QStringLiteral("加载更多")
                                                                               : QStringLiteral("没有更多评论啦～"));
    return loadMoreCell_;
}

double SuitDetailView::heightForHeaderInSection(ui::TableView&, int section)
{
    const auto v = sectionView(section);
    // A section without a header view takes no height.
    return v ? v->height() : 0;
}

void SuitDetailView::keepCartOffControls()
{
    if (tableView_ && shoppingCartButton)
        keepFloatingButtonOffControls(*tableView_, *shoppingCartButton);
}

void SuitDetailView::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // The cart is moved clear of controls on every scroll of the table, even while loading.
    if (&scrollView == tableView_.get())
        keepCartOffControls();
    if (isLoading_ || !suitData_ || &scrollView != tableView_.get())
        return;
    // Loading starts only once the visible bottom passes within 30 points of the content's end.
    // For example, content 2000 high, table 600 high and offset 1371 give 1971, which is above
    // 1970, so it loads.
    if (scrollView.contentOffset().y + scrollView.height() <= scrollView.contentSize().height - 30)
        return;
    if (isShop(*suitData_)) {
        if (!suitData_->recommendSuitComplete)
            getRecommendSuitData();
    } else {
        loadMoreComments();
    }
}

void SuitDetailView::getRecommendSuitData()
{
    // This shares the loading flag and serial with comment paging, so at most one of the two runs
    // at a time.
    if (!suitData_ || isLoading_)
        return;
    const int serial = beginLoading();
    const std::shared_ptr<QOVASuitData> asked = suitData_;
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    QOVADotNetAPIManager::getRecommendSuitWithSuitId(asked->suitId, asked->userId,
        [weak, asked, serial](const QList<std::shared_ptr<QOVASuitData>>& suits, const std::optional<net::Error>& error) {
            // On failure recommendSuitComplete stays false, so the next scroll near the end asks
            // again.
            if (error) {
                const QString message = error->message;
                base::after(kErrorTipDelay, [weak, message, serial] {
                    CommonUtils::popTipWithMessage(message);
                    if (auto self = weak.lock())
                        self->endLoading(serial);
                });
                return;
            }
            // The list is marked complete after one successful reply, so it is never asked for
            // again for this record.
            asked->recommendSuitArray.append(suits);
            asked->recommendSuitComplete = true;
            auto self = weak.lock();
            if (!self)
                return;
            self->endLoading(serial);
            if (!self->shows(asked))
                return;
            // The waterfall exists only once section 9's header has been built; otherwise that
            // build lays out the new outfits itself.
            if (self->collectionView())
                self->relayoutRecommendSuits();
            self->tableView_->reloadData();
        });
}

void SuitDetailView::relayoutRecommendSuits()
{
    auto waterfall = collectionView();
    auto section = sections_[RecommendSuit];
    if (!waterfall || !section)
        return;
    // Shrinking to 1 point and reloading gives a content height for the current outfits. The
    // waterfall then takes that height and reloads again so every cell is placed. The section
    // header ends where the waterfall ends.
    waterfall->setHeight(1);
    waterfall->reloadData();
    waterfall->setHeight(waterfall->contentSize().height);
    waterfall->reloadData();
    section->setHeight(waterfall->bottom());
}

int SuitDetailView::numberOfRowsInCollectionView(WFCollectionView&)
{
    // Only shop outfits show recommended outfits; for others the waterfall is empty.
    return suitData_ && isShop(*suitData_) ? int(suitData_->recommendSuitArray.size()) : 0;
}

std::shared_ptr<ui::View> SuitDetailView::cellForRowAtIndex(WFCollectionView& view, int index)
{
    auto cell = view.dequeueReusableViewForClass<CustomSuitListCell>();
    if (!cell) {
        // Cells are made to the waterfall's column width, and only new cells get the screen as
        // delegate; reused cells keep theirs.
        cell = CustomSuitListCell::initWithColumnWidth(int(view.colWidth()));
        if (auto vc = suitVC.lock())
            cell->setDelegate(vc);
    }
    const auto& suit = suitData_->recommendSuitArray.at(index);
    cell->layoutCellWithSuitData(suit, suit->tagsArray, true);
    return cell;
}

double SuitDetailView::heightForRowAtIndex(WFCollectionView& view, int index)
{
    // An index beyond the list, or no record at all, gives zero height.
    if (!suitData_ || index >= suitData_->recommendSuitArray.size())
        return 0;
    const auto& suit = suitData_->recommendSuitArray.at(index);
    return CustomSuitListCell::heightForCellWithSuitData(suit, suit->tagsArray, true, view.colWidth());
}
