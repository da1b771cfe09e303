#include "outfits/detail/SuitDetailView.h"

#include "outfits/detail/GoodsCell.h"
#include "outfits/detail/SuitDetailViewController.h"
#include "ui/CartFlight.h"
#include "ui/QOVAWaitingView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACommentData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/styled_text.h"
#include "platform/views/text_measure.h"
#include "ui/QOVACommentCell.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAImageZoomView.h"
#include "platform/device/photo_album.h"
#include "platform/views/animation.h"

#include <QPainterPath>
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/TouchAbleTableView.h"
#include "app/QOVAAppLinkManager.h"
#include "app/QOVAShareUtils.h"
#include "ui/QOVATextInputView.h"
#include "core/QOVATagData.h"
#include "ui/QOVACollectSuitDelegate.h"
#include "platform/views/navigation_controller.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleCollectionView.h"
#include "outfits/feeds/CustomSuitListCell.h"
#include "core/StartupContentData.h"

namespace {

const ui::Color kActivityPink = ui::Color::rgb255(255, 121, 168);
const ui::Color kGrey51 = ui::Color::rgb255(51, 51, 51);
const ui::Color kGrey153 = ui::Color::rgb255(153, 153, 153);
const double kErrorTipDelay = 2;

double screenWidth()
{
    return device::info().screenWidth;
}

std::shared_ptr<ui::Label> textLabel(const ui::Rect& frame, double fontSize, const ui::Color& colour, const QString& text = {})
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(fontSize));
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    l->setText(text);
    return l;
}

std::shared_ptr<ui::View> whiteView(double height)
{
    auto v = std::make_shared<ui::View>(ui::Rect{{0, 0}, {screenWidth(), height}});
    v->setBackgroundColor(ui::Color::white());
    return v;
}

bool isShop(const QOVASuitData& s)
{
    return s.isSelfSuit;
}

// Owner ids the service uses for outfits without a real owner.
bool hasRealOwner(const QOVASuitData& s)
{
    return !s.username.isEmpty() && s.userId != 0 && s.userId != 1000000000 && s.userId != 1000000001;
}

bool hasPackage(const QOVASuitData& s)
{
    return s.packageDiscountData && !s.packageDiscountData->discountTitle.isEmpty() && s.goodsArray.size() > 1;
}

} // namespace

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
    auto caption = [](const ui::Rect& under, const QString& text) {
        auto l = std::make_shared<ui::Label>(ui::Rect{{under.origin.x, 40}, {under.size.width, 10}});
        l->setFont(ui::Font::boldSystemFont(9));
        l->setTextColor(ui::Color::rgb255(102, 102, 102));
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setBackgroundColor(ui::Color::clear());
        l->setText(text);
        return l;
    };

    bottomBarInNormalSuit = std::make_shared<ui::View>(ui::Rect{{0, H - 40}, {frame.size.width, 40}});
    bottomBarInNormalSuit->setBackgroundColor(ui::Color::white(1, 0.8));
    bottomBarInNormalSuit->setHidden(true);
    const double step = (W - 180) / 140;
    commentButton = barButton({{30 * step, 0}, {60, 40}}, QStringLiteral("icon_NewComment.png"));
    collectButton = barButton({{commentButton->right() + 40 * step, 0}, {60, 40}}, QStringLiteral("icon_Round.png"));
    shareButton = barButton({{collectButton->right() + 40 * step, 0}, {60, 40}}, QStringLiteral("icon_yellowShare.png"));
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
    bottomBarInSelfSuit->addSubview(caption(consultButton->frame(), QStringLiteral("联系卖家")));
    selfCollectButtonFrame_ = {{W / 2 - 70, 4}, {60, 40}};
    likeCaption_ = caption(selfCollectButtonFrame_, QStringLiteral("喜欢"));
    bottomBarInSelfSuit->addSubview(likeCaption_);
    buyButton = barButton({{W - 148, 6}, {141, 45}}, QStringLiteral("qovaBuySuitIcon.png"));
    bottomBarInSelfSuit->addSubview(buyButton);
    addSubview(bottomBarInSelfSuit);

    shoppingCartButton = barButton({{W - 57, H - 110}, {57, 57}}, QStringLiteral("shoppingCartIcon.png"));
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
}

void SuitDetailView::checkDisplayBottomBar()
{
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
        bool allSoldOut = true;
        for (const auto& g : s.goodsArray)
            allSoldOut = allSoldOut && g && g->isSoldOut;
        if (allSoldOut) {
            buyButton->setUserInteractionEnabled(false);
            buyButton->setImage(ui::Image::named(QStringLiteral("buySoldOutBtn@2x.png")), ui::ControlStates::Normal);
        } else {
            buyButton->setUserInteractionEnabled(true);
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
        bottomBarInNormalSuit->addSubview(collectButton);
        collectButton->setFrame(normalCollectButtonFrame_);
        tableView_->setHeight(H - 40);
    }
}

void SuitDetailView::checkDisplayShoppingCart()
{
    const int count = QOVAGlobalInstance::sharedInstance()->cartCount;
    addCartImageView->setHidden(count <= 0);
    if (count > 0)
        shoppingCartCountLabel->setText(count < 100 ? QString::number(count) : QStringLiteral("N"));
}

void SuitDetailView::resetTableViewHeaderViews()
{
    for (auto& v : sections_)
        v.reset();
}

bool SuitDetailView::shows(const std::shared_ptr<QOVASuitData>& suit) const
{
    return suit && suit == suitData_;
}

void SuitDetailView::willDisplay(bool scrollToGoods, bool scrollToComment)
{
    checkDisplayShoppingCart();
    checkDisplayBottomBar();
    tableView_->reloadData();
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
    const double maxY = std::max(0.0, tableView_->contentSize().height - tableView_->height());
    tableView_->setContentOffset({0, std::min(r.origin.y, maxY)}, true);
}

void SuitDetailView::setSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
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
    const qint64 askedSuit = suitId, askedUser = userId;
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    QOVADotNetAPIManager::getSuitDetail(askedSuit, askedUser, 10, 10,
        [weak, asked, askedSuit, askedUser, serial, waitingScreen](const std::shared_ptr<QOVASuitData>& reply,
                                                                   const std::optional<net::Error>& error) {
            if (auto vc = waitingScreen.lock())
                vc->waitingView()->stopAnimating();
            auto self = weak.lock();
            const bool stillShown = self && self->suitId == askedSuit && self->userId == askedUser
                                    && (asked ? self->suitData_ == asked : true);
            if (self)
                self->endLoading(serial);
            if (error || !reply) {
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
    s.currentCommentPage = 1;
    if (s.commentArray.size() <= 9)
        s.CommentDataMoreData = false;
    for (int section : {Avatar, Picture, GoodsTip, BuySuit, Content, Tags, Activity, ServiceTip, RecommendSuit, CommentTip})
        sections_[section].reset();
    checkDisplayShoppingCart();
    checkDisplayBottomBar();
    tableView_->reloadData();
    if (auto vc = suitVC.lock())
        vc->pageDidLoadSuit(*this);
    if (scrollingToGoods_ || scrollingToComment_) {
        scrollToSection(scrollingToGoods_ ? GoodsTip : Comments);
        scrollingToGoods_ = scrollingToComment_ = false;
    }
}

void SuitDetailView::getShopCouponInfo(const std::shared_ptr<QOVASuitData>& asked)
{
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    QOVADotNetAPIManager::getCouponInfoWithUserId(asked->userId,
        [weak, asked](const std::shared_ptr<ShopCouponData>& coupons, const std::optional<net::Error>& error) {
            if (error || !coupons) {
                CommonUtils::popTipWithMessage(error ? error->message : QString());
                return;
            }
            // A reply about another shop than the outfit's changes nothing.
            if (coupons->userId != asked->userId)
                return;
            asked->shopCouponData = coupons;
            auto self = weak.lock();
            if (!self || !self->shows(asked))
                return;
            self->sections_[Activity].reset();
            self->tableView_->reloadData();
        });
}

void SuitDetailView::appendCommentPage(QOVASuitData& suit, const QList<std::shared_ptr<QOVACommentData>>& page)
{
    if (page.isEmpty()) {
        suit.CommentDataMoreData = false;
        return;
    }
    // Comments posted since the first page push older ones into later pages:
    // whatever is shown already is not shown twice.
    QSet<qint64> shown;
    for (const auto& c : suit.commentArray)
        if (c)
            shown.insert(c->commentId);
    for (const auto& c : page)
        if (c && !shown.contains(c->commentId)) {
            suit.commentArray.append(c);
            shown.insert(c->commentId);
        }
    suit.CommentDataMoreData = true;
}

void SuitDetailView::loadMoreComments()
{
    if (!suitData_ || isShop(*suitData_) || !suitData_->CommentDataMoreData || isLoading_)
        return;
    const int serial = beginLoading();
    if (loadMoreCell_) {
        loadMoreCell_->aivInM->startAnimating();
        loadMoreCell_->morePromptLabel->setText(QStringLiteral("正在奋力加载，稍等一下下"));
    }
    const std::shared_ptr<QOVASuitData> asked = suitData_;
    const int page = asked->currentCommentPage + 1;
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    QOVADotNetAPIManager::getSuitCommentListWithSuitId(asked->suitId, asked->userId, 10, page,
        [weak, asked, page, serial](const QList<std::shared_ptr<QOVACommentData>>& comments, const std::optional<net::Error>& error) {
            if (error) {
                const QString message = error->message;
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
    tableView_->reloadData();
    isLoading_ = false;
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
    if (section == Goods)
        return s.goodsArray.isEmpty() ? std::max(0, s.goodsCount) : int(s.goodsArray.size());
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
        cell->setGoodsData(path.row < goods.size() ? goods.at(path.row) : nullptr);
        return cell;
    }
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
    if (!loadMoreCell_)
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QStringLiteral("QOVALoadMoreCell"));
    if (!isLoading_)
        loadMoreCell_->morePromptLabel->setText(suitData_->CommentDataMoreData ? QStringLiteral("加载更多")
                                                                               : QStringLiteral("没有更多评论啦～"));
    return loadMoreCell_;
}

double SuitDetailView::heightForHeaderInSection(ui::TableView&, int section)
{
    const auto v = sectionView(section);
    return v ? v->height() : 0;
}

void SuitDetailView::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    if (isLoading_ || !suitData_ || &scrollView != tableView_.get())
        return;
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
    if (!suitData_ || isLoading_)
        return;
    const int serial = beginLoading();
    const std::shared_ptr<QOVASuitData> asked = suitData_;
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    QOVADotNetAPIManager::getRecommendSuitWithSuitId(asked->suitId, asked->userId,
        [weak, asked, serial](const QList<std::shared_ptr<QOVASuitData>>& suits, const std::optional<net::Error>& error) {
            if (error) {
                const QString message = error->message;
                base::after(kErrorTipDelay, [weak, message, serial] {
                    CommonUtils::popTipWithMessage(message);
                    if (auto self = weak.lock())
                        self->endLoading(serial);
                });
                return;
            }
            asked->recommendSuitArray.append(suits);
            asked->recommendSuitComplete = true;
            auto self = weak.lock();
            if (!self)
                return;
            self->endLoading(serial);
            if (!self->shows(asked))
                return;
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
    waterfall->setHeight(1);
    waterfall->reloadData();
    waterfall->setHeight(waterfall->contentSize().height);
    waterfall->reloadData();
    section->setHeight(waterfall->bottom());
}

int SuitDetailView::numberOfRowsInCollectionView(WFCollectionView&)
{
    return suitData_ && isShop(*suitData_) ? int(suitData_->recommendSuitArray.size()) : 0;
}

std::shared_ptr<ui::View> SuitDetailView::cellForRowAtIndex(WFCollectionView& view, int index)
{
    auto cell = view.dequeueReusableViewForClass<CustomSuitListCell>();
    if (!cell) {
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
    if (!suitData_ || index >= suitData_->recommendSuitArray.size())
        return 0;
    const auto& suit = suitData_->recommendSuitArray.at(index);
    return CustomSuitListCell::heightForCellWithSuitData(suit, suit->tagsArray, true, view.colWidth());
}

std::shared_ptr<ui::View> SuitDetailView::sectionView(int section)
{
    if (section < 0 || section >= SectionCount)
        return nullptr;
    if (!sections_[section] && suitData_)
        sections_[section] = buildSection(section);
    return sections_[section];
}

std::shared_ptr<ui::View> SuitDetailView::buildSection(int section)
{
    const QOVASuitData& s = *suitData_;
    switch (section) {
    case Avatar:
        return hasRealOwner(s) ? avatarView() : nullptr;
    case Picture:
        return pictureView();
    case GoodsTip:
        return s.goodsArray.isEmpty() ? nullptr : goodsTipView();
    case BuySuit:
        return hasPackage(s) ? buySuitView() : nullptr;
    case Content:
        return s.content.isEmpty() && s.activityName.isEmpty() ? nullptr : contentView();
    case Tags:
        return s.tagsArray.isEmpty() ? nullptr : tagView();
    case Activity:
        return isShop(s) || (!s.activitySubject.isEmpty() && !s.activityLink.isEmpty()) ? activityView() : nullptr;
    case ServiceTip: {
        const auto info = QOVAGlobalInstance::sharedInstance()->platformServiceInfo;
        return isShop(s) && info && !info->promiseImageUrl.isEmpty() ? serviceTipView() : nullptr;
    }
    case RecommendSuit:
        return isShop(s) && !s.recommendSuitArray.isEmpty() ? recommendSuitView() : nullptr;
    case CommentTip:
        return !isShop(s) && s.commentCount != 0 ? commentTipView() : nullptr;
    default:
        return nullptr;
    }
}

std::shared_ptr<ui::View> SuitDetailView::avatarView()
{
    const QOVASuitData& s = *suitData_;
    auto v = whiteView(54);
    auto avatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{15, 10}, {41, 41}});
    avatar->userType = s.userType;
    avatar->uid = s.userId;
    avatar->setIsBrandAuth(s.brandAuth);
    avatar->setThumnailImageWithUrl(s.avatar);
    v->addSubview(avatar);
    auto name = textLabel({{avatar->right() + 12, 10}, {screenWidth() - 160, 18}}, 16, kGrey51, s.username);
    v->addSubview(name);
    auto time = textLabel({{name->left(), name->bottom() + 10}, {100, 11}}, 10, kGrey153,
                      CommonUtils::dateStringFromDateInterval(s.publishTime));
    time->setHidden(s.publishTime == 0);
    v->addSubview(time);
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::pictureView()
{
    const QOVASuitData& s = *suitData_;
    const double W = screenWidth(), h = (W - 30) * s.picHeight() / s.picWidth();
    auto v = whiteView(h + 10);
    auto picture = std::make_shared<QOVAImageView>(ui::Rect{{15, 10}, {W - 30, h}});
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    picture->setTag(1003);
    picture->setBackgroundColor(ui::Color::white());
    picture->setUserInteractionEnabled(false);
    std::weak_ptr<QOVAImageView> weakPicture = picture;
    picture->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(s.picUrl), [weakPicture](const QOVAImageView::Result& result) {
        if (auto p = weakPicture.lock(); p && !result.image.isNull()) {
            p->setBackgroundColor(ui::Color::clear());
            p->setUserInteractionEnabled(true);
        }
    });
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->diaryImagePress();
    }));
    v->addSubview(picture);
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::goodsTipView()
{
    auto v = whiteView(35);
    v->addSubview(textLabel({{15, 15}, {100, 17}}, 14, kGrey51, QStringLiteral("单品购买链接")));
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::buySuitView()
{
    auto v = whiteView(75);
    auto bar = BuySuitView::withSuitData({{15, 10}, {screenWidth() - 30, 65}}, suitData_);
    bar->delegate = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    v->addSubview(bar);
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::contentView()
{
    const QOVASuitData& s = *suitData_;
    const double W = screenWidth();
    ui::StyledText::Options options;
    options.defaultFont = ui::Font::systemFont(11);
    options.defaultColor = kGrey51;
    const QString body = s.content.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    QString html = body;
    if (!s.activityName.isEmpty())
        html = QStringLiteral("<span style=\"color:#ff79a8\">#%1#</span> %2").arg(s.activityName.toHtmlEscaped(), body);
    const ui::StyledText text(QStringLiteral("<div style=\"line-height:130%\">%1</div>").arg(html), options);
    const double labelHeight = text.sizeThatFits(W - 30).height + 5;
    auto l = std::make_shared<ui::Label>(ui::Rect{{15, 10}, {W - 30, labelHeight}});
    l->setNumberOfLines(0);
    l->setBackgroundColor(ui::Color::clear());
    l->setStyledText(text);
    auto v = whiteView(labelHeight + 10);
    v->addSubview(l);
    if (!s.activityName.isEmpty()) {
        auto button = std::make_shared<ui::Button>(ui::Rect{{15, 10}, {70, 20}});
        button->setBackgroundColor(ui::Color::clear());
        std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
        button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->activityPressed();
        });
        v->addSubview(button);
    }
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::tagView()
{
    const double W = screenWidth();
    auto v = whiteView(50);
    double x = 15;
    int line = 0;
    const QStringList& tags = suitData_->tagsArray;
    for (int i = 0; i < std::min<qsizetype>(5, tags.size()); ++i) {
        const ui::Font font = ui::Font::systemFont(12);
        const double width = 24 + ui::measureText(tags.at(i), font, {270, 15}, ui::LineBreakMode::TruncateTail).width;
        auto button = std::make_shared<ui::Button>(ui::Rect{{x, line * 40.0 + 10}, {width, 30}});
        button->setTitle(tags.at(i), ui::ControlStates::Normal);
        button->setTitleColor(kActivityPink, ui::ControlStates::Normal);
        button->titleLabel()->setFont(font);
        button->layer().setBorderColor(kActivityPink);
        button->layer().setBorderWidth(1);
        button->layer().setCornerRadius(10);
        std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
        const QString tag = tags.at(i);
        button->addAction(ui::ControlEvent::TouchUpInside, [weak, tag](ui::Control&) {
            if (auto self = weak.lock())
                self->tagPressed(tag);
        });
        x += width + 4;
        if (x >= W - 11) {
            ++line;
            button->setOrigin({15, line * 40.0 + 10});
            x = width + 19;
        }
        v->addSubview(button);
    }
    v->setHeight(line * 40.0 + 50);
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::activityView()
{
    const QOVASuitData& s = *suitData_;
    const double W = screenWidth();
    struct Row {
        QString title, value;
        bool coupons = false;
        void (SuitDetailView::*action)() = nullptr;
    };
    QList<Row> rows;
    const auto& coupons = s.shopCouponData;
    if (isShop(s) && coupons && !coupons->couponListArray.isEmpty())
        rows.append({QStringLiteral("店铺优惠券："), {}, true, &SuitDetailView::getShopCoupons});
    if (isShop(s) && coupons && coupons->validCount != 0)
        rows.append({QStringLiteral("我的优惠券："), QStringLiteral("您有%1张未使用的优惠券").arg(coupons->validCount), false,
                     &SuitDetailView::goMyCouponList});
    if (!s.activitySubject.isEmpty() && !s.activityLink.isEmpty())
        rows.append({QStringLiteral("活动："), s.activitySubject, false, &SuitDetailView::goActivityDetail});
    const bool shop = isShop(s);
    if (shop)
        rows.append({QStringLiteral("评论："), s.commentCount >= 1 ? QStringLiteral("已经有%1条，点击查看").arg(s.commentCount)
                                                                   : QStringLiteral("暂无评论"),
                     false, &SuitDetailView::goCommentList});
    const double boxHeight = rows.size() * 45.0;
    auto v = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, boxHeight + 20}});
    v->setBackgroundColor(ui::Color::clear());
    auto box = whiteView(boxHeight);
    box->setTop(10);
    box->layer().setBorderWidth(device::info().scale >= 2 ? 0.5 : 1);
    box->layer().setBorderColor(ui::Color::rgb255(230, 230, 230));
    v->addSubview(box);
    for (int i = 0; i < rows.size(); ++i) {
        auto row = std::make_shared<ui::View>(ui::Rect{{0, i * 45.0}, {W, 45}});
        if (i > 0) {
            auto dashes = std::make_shared<DaShesLine>(ui::Rect{{0, 0}, {W, 0.5}}, 2);
            dashes->setDensity(2);
            dashes->setBlank(2);
            row->addSubview(dashes);
        }
        auto title = textLabel({{16, 16}, {0, 13}}, 13, kActivityPink, rows[i].title);
        title->setWidth(ui::measureText(title->text(), title->font()).width);
        row->addSubview(title);
        auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{W - 22, 17}, {6, 11}});
        arrow->setImage(ui::Image::named(QStringLiteral("arrow_notify.png")));
        row->addSubview(arrow);
        if (rows[i].coupons) {
            const auto& list = coupons->couponListArray;
            const ui::Image badge = ui::Image::named(QStringLiteral("shopCouponGetBkg.png"));
            // The badge stands 20 points high in its row, its picture's proportions kept.
            const ui::Size pictureSize = badge.size();
            const ui::Size size{pictureSize.height > 0 ? 20 * pictureSize.width / pictureSize.height : 60, 20};
            for (int c = 0; c < std::min<qsizetype>(3, list.size()); ++c) {
                auto b = std::make_shared<ui::ImageView>(ui::Rect{{title->right() + c * size.width, 12}, size});
                b->setImage(badge);
                auto text = textLabel({{2, 0}, {size.width - 4, size.height}}, 10, ui::Color::white(),
                                  list.at(c)->couponDescription());
                text->setTextAlignment(ui::TextAlignment::Center);
                text->setAdjustsFontSizeToFitWidth(true);
                b->addSubview(text);
                row->addSubview(b);
            }
        } else {
            auto value = textLabel({{title->right(), 18}, {W - 40 - title->right(), 11}}, 11, kGrey153, rows[i].value);
            row->addSubview(value);
            if (shop && i == rows.size() - 1)
                commentCountLabel_ = value;
        }
        if (rows[i].action) {
            std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
            const auto action = rows[i].action;
            row->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, action](ui::GestureRecognizer&) {
                if (auto self = weak.lock())
                    ((*self).*action)();
            }));
        }
        box->addSubview(row);
    }
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::serviceTipView()
{
    auto strip = std::make_shared<ServiceTipView>(2, false);
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    strip->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->tapInServiceTip();
    }));
    auto v = whiteView(strip->height() + 20);
    v->addSubview(strip);
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::recommendSuitView()
{
    const double W = screenWidth(), line = device::info().scale >= 2 ? 0.5 : 1;
    auto v = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 30}});
    v->setBackgroundColor(ui::Color::clear());
    for (double x : {0.0, W / 2 + 50}) {
        auto hairline = std::make_shared<ui::View>(ui::Rect{{x, 17}, {W / 2 - 50, line}});
        hairline->setBackgroundColor(ui::Color::rgb255(195, 195, 195));
        v->addSubview(hairline);
    }
    auto title = textLabel({{0, 9}, {W, 12}}, 12, kGrey51, QStringLiteral("推荐搭配"));
    title->setTextAlignment(ui::TextAlignment::Center);
    v->addSubview(title);
    auto waterfall = std::make_shared<TouchAbleCollectionView>(ui::Rect{{0, title->bottom()}, {W, 1}});
    waterfall->collectionViewDataSource = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    waterfall->edgeBlank = 13;
    waterfall->listBlank = 13;
    waterfall->topBlank = 13;
    waterfall->setBackgroundColor(ui::Color::clear());
    waterfall->setScrollsToTop(false);
    v->addSubview(waterfall);
    collectionView_ = waterfall;
    sections_[RecommendSuit] = v;
    relayoutRecommendSuits();
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::commentTipView()
{
    auto v = whiteView(32);
    v->setBackgroundColor(ui::Color::rgb255(237, 237, 237));
    v->addSubview(textLabel({{23, 7}, {150, 18}}, 16, ui::Color::black(),
                        QStringLiteral("评论（%1）").arg(suitData_->commentCount)));
    return v;
}

void SuitDetailView::push(const std::shared_ptr<ui::ViewController>& screen)
{
    if (!screen)
        return;
    if (auto vc = suitVC.lock())
        vc->pushViewController(screen, true);
}

void SuitDetailView::collectOrDeCollectSuit()
{
    if (!suitData_)
        return;
    const std::shared_ptr<QOVASuitData> suit = suitData_;
    auto button = collectButton;
    button->setUserInteractionEnabled(false);
    const int heldCount = suit->collectCount;
    const bool liked = !suit->isCollected;
    suit->isCollected = liked;
    auto listener = suitVC.lock() ? suitVC.lock()->delegate.lock() : nullptr;
    if (listener)
        listener->updateCollectSuitWithSuitId(suit->suitId, suit->userId, liked);
    likeImageView->setImage(ui::Image::named(liked ? QStringLiteral("suitLike.png") : QStringLiteral("icon_newDislike.png")));
    CommonUtils::imageViewZoom(likeImageView, shared_from_this(), 5);
    suit->collectCount = liked ? heldCount + 1 : std::max(0, heldCount - 1);

    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    std::weak_ptr<QOVACollectSuitDelegate> weakListener = listener;
    auto done = [weak, suit, button, liked, heldCount, weakListener](const QVariantMap&, const std::optional<net::Error>& error) {
        if (!error) {
            button->setUserInteractionEnabled(true);
            return;
        }
        const QString message = error->message;
        base::after(kErrorTipDelay, [weak, suit, button, liked, heldCount, weakListener, message] {
            button->setUserInteractionEnabled(true);
            // Back to what the record held before the tap.
            suit->isCollected = !liked;
            suit->collectCount = heldCount;
            if (auto self = weak.lock(); self && self->shows(suit))
                self->likeImageView->setImage(ui::Image::named(!liked ? QStringLiteral("suitLike.png")
                                                                      : QStringLiteral("icon_newDislike.png")));
            CommonUtils::popTipWithMessage(message);
            if (auto l = weakListener.lock())
                l->updateCollectSuitWithSuitId(suit->suitId, suit->userId, !liked);
        });
    };
    if (liked)
        QOVADotNetAPIManager::collectSuitWithSuitId(suit->suitId, suit->userId, done);
    else
        QOVADotNetAPIManager::deCollectSuitWithSuitId(suit->suitId, suit->userId, done);
}

void SuitDetailView::consultShopKeeper()
{
    if (!suitData_ || !isShop(*suitData_))
        return;
    // The chat with the shop about this outfit, titled with the shop's name.
    push(screens::directory().community.chatWithSuit(suitData_->userId, suitData_->username, suitData_));
}

void SuitDetailView::buyButtonPressed()
{
    if (suitData_)
        QOVAAppLinkManager::sharedManager().goSuitBuyWithViewUserId(suitData_->userId, suitData_->suitId, false);
}

void SuitDetailView::goShoppingCart()
{
    // A cart already in the stack is reloaded and returned to; else a new one.
    auto& orders = screens::directory().orders;
    auto vc = suitVC.lock();
    auto stack = vc ? vc->tabNavigationController() : nullptr;
    if (stack && orders.isShoppingCart.isFilled()) {
        for (const auto& screen : stack->viewControllers()) {
            if (!orders.isShoppingCart(screen))
                continue;
            orders.reloadShoppingCart(screen);
            stack->popToViewController(screen, true);
            return;
        }
    }
    push(orders.shoppingCart());
}

void SuitDetailView::goMyCouponList()
{
    QOVAAppLinkManager::sharedManager().goCoupon(false);
}

void SuitDetailView::goCommentList()
{
    if (!suitData_)
        return;
    // The outfit's own comments (not its owner's comment board); a comment
    // sent there counts on the outfit the row was tapped for.
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    std::weak_ptr<QOVASuitData> asked = suitData_;
    push(screens::directory().community.suitCommentList(suitData_->suitId, suitData_->userId, [weak, asked] {
        auto suit = asked.lock();
        if (!suit)
            return;
        ++suit->commentCount;
        if (auto self = weak.lock(); self && self->shows(suit))
            if (auto label = self->commentCountLabel_.lock())
                label->setText(QStringLiteral("已经有%1条，点击查看").arg(suit->commentCount));
    }));
}

void SuitDetailView::goActivityDetail()
{
    if (suitData_)
        QOVAAppLinkManager::sharedManager().parseLinkUrl(suitData_->activityLink, false, false);
}

void SuitDetailView::activityPressed()
{
    // The activity opens over this outfit, on its navigation stack.
    if (suitData_)
        push(screens::directory().content.activityDetail(suitData_->activityId));
}

void SuitDetailView::tagPressed(const QString& tag)
{
    auto screen = screens::directory().outfitFeeds.tagImpress({}, QOVAGlobalInstance::sharedInstance()->getSuitTagDataByTag(tag));
    if (!screen)
        return;
    screen->hidesBottomBarWhenPushed = true;
    push(screen);
}

void SuitDetailView::tapInServiceTip()
{
    push(screens::directory().account.helpPage(3, QString()));
}

void SuitDetailView::selectGoodsWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    if (!goods || goods->buyLink.isEmpty()) {
        CommonUtils::popTipWithMessage(QStringLiteral("请等待数据加载完成哦"));
        return;
    }
    if (QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch & 1) {
        auto& directory = screens::directory();
        if (auto page = directory.uiKit.webPage(goods->buyLink, false, false))
            directory.appShell.presentModalNavi(page);
        return;
    }
    // The pager swipes through the outfit's goods.
    screens::GoodsDetailOptions options;
    options.goodsId = goods->goodsId;
    if (suitData_)
        for (const auto& g : suitData_->goodsArray)
            if (g)
                options.goodsInfoDataArray << g;
    if (auto vc = suitVC.lock())
        options.pageId = vc->pageId;
    push(screens::directory().goods.goodsDetailInList(options));
}

void SuitDetailView::diaryImagePress()
{
    auto vc = suitVC.lock();
    auto section = sections_[Picture];
    auto picture = section ? std::dynamic_pointer_cast<ui::ImageView>(section->viewWithTag(1003)) : nullptr;
    if (!vc || !picture || picture->image().isNull())
        return;
    const double W = screenWidth(), H = device::info().screenHeight;
    zoomedImage_ = picture->image();
    saveButton_ = std::make_shared<ui::Button>(ui::Rect{{W - 80, H}, {75, 32}});
    saveButton_->setImage(ui::Image::named(QStringLiteral("slideSave.png")), ui::ControlStates::Normal);
    saveButton_->setAlpha(0);
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    saveButton_->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->saveImg();
    });
    const ui::Rect imageFrame = picture->convertRectTo(picture->bounds(), vc->view().get());
    auto zoom = QOVAImageZoomView::createWithButton(imageFrame, zoomedImage_, saveButton_);
    vc->view()->addSubview(zoom);
    vc->view()->addSubview(saveButton_);
    auto button = saveButton_;
    ui::animate(0.7, [button, H] {
        button->setTop(H - 60);
        button->setAlpha(1);
    });
}

void SuitDetailView::saveImg()
{
    if (zoomedImage_.isNull())
        return;
    device::PhotoAlbum::shared()->saveImage(zoomedImage_.qimage(), [](bool saved) {
        CommonUtils::popTipWithMessage(saved ? QStringLiteral("保存成功") : QStringLiteral("保存失败"));
    });
}

void SuitDetailView::finishSend()
{
    sections_[CommentTip].reset();
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    base::after(0.5, [weak] {
        if (auto self = weak.lock()) {
            self->tableView_->reloadData();
            self->scrollToRow(0);
        }
    });
}

void SuitDetailView::scrollToRow(int row)
{
    if (row < 0 || !suitData_)
        return;
    if (!suitData_->commentArray.isEmpty() && row < suitData_->commentArray.size())
        tableView_->scrollToRowAtIndexPath({Comments, row}, ui::TableViewScrollPosition::Bottom, true);
    else
        scrollToSection(Comments);
}

void SuitDetailView::commentMessage()
{
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        QOVADotNetAPIManager::presentLogin();
        return;
    }
    if (auto vc = suitVC.lock())
        vc->textInputView()->presentWithText(QString());
}

void SuitDetailView::shareImpress()
{
    if (!suitData_)
        return;
    const QOVASuitData& s = *suitData_;
    QOVAShareUtils::showShareSuitWithUserId(s.userId, s.suitId, s.shareLink, s.username, s.content, s.picUrl);
}

void SuitDetailView::animateCartTipImage()
{
    const double H = device::info().screenHeight;
    if (addCartImageView->isHidden()) {
        // The real count follows when the picture has landed.
        shoppingCartCountLabel->setText(QStringLiteral("0"));
        addCartImageView->setHidden(false);
    }
    auto tip = std::make_shared<ui::ImageView>(ui::Rect{{160, H / 3 + 33}, {0, 0}});
    tip->setImage(ui::Image::named(QStringLiteral("addCartAnimateTip.png")));
    addSubview(tip);
    cartTip_ = tip;
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    base::after(1.05, [weak, tip] {
        tip->setHidden(true);
        tip->removeFromSuperview();
        if (auto self = weak.lock())
            self->checkDisplayShoppingCart();
    });
    const ui::Point end = shoppingCartButton->center();
    flyIntoCart(tip, H, end);
}

void SuitDetailView::getShopCoupons()
{
    if (!suitData_ || !suitData_->shopCouponData)
        return;
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    const std::shared_ptr<QOVASuitData> suit = suitData_;
    screens::directory().promotions.shopCouponPopup(suit->shopCouponData, [weak, suit] {
        auto self = weak.lock();
        if (!self || !self->shows(suit))
            return;
        self->sections_[Activity].reset();
        self->tableView_->reloadData();
    });
}
