// The outfit detail page's actions: likes, the shop, the cart, coupons,
// comments, activities, tags, goods, the zoomed picture and sharing.

#include "outfits/detail/SuitDetailView.h"

#include "outfits/detail/SuitDetailViewController.h"
#include "outfits/detail/SuitDetailViewParts.h"

#include "api/QOVADotNetAPIManager.h"
#include "app/QOVAAppLinkManager.h"
#include "app/QOVAShareUtils.h"
#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATagData.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/device/photo_album.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "ui/CartFlight.h"
#include "ui/QOVACollectSuitDelegate.h"
#include "ui/QOVAImageZoomView.h"
#include "ui/QOVATextInputView.h"
#include "ui/ScreenDirectory.h"

using suitdetail::isShop;
using suitdetail::kErrorTipDelay;
using suitdetail::screenWidth;

// Null screens are ignored, and the push happens only while the owning controller is alive, always
// animated.
void SuitDetailView::push(const std::shared_ptr<ui::ViewController>& screen)
{
    if (!screen)
        return;
    if (auto vc = suitVC.lock())
        vc->pushViewController(screen, true);
}

// Likes or unlikes optimistically: the record, the icon and the listener change at once, and they
// are reverted only if the request fails.
void SuitDetailView::collectOrDeCollectSuit()
{
    if (!suitData_)
        return;
    const std::shared_ptr<QOVASuitData> suit = suitData_;
    // The button stays disabled until the reply arrives, so a second tap cannot start a competing
    // request.
    auto button = collectButton;
    button->setUserInteractionEnabled(false);
    // The count before the tap is kept so a failure can restore it exactly.
    const int heldCount = suit->collectCount;
    const bool liked = !suit->isCollected;
    suit->isCollected = liked;
    auto listener = suitVC.lock() ? suitVC.lock()->delegate.lock() : nullptr;
    if (listener)
        listener->updateCollectSuitWithSuitId(suit->suitId, suit->userId, liked);
    likeImageView->setImage(ui::Image::named(liked ? QStringLiteral("suitLike.png") : QStringLiteral("icon_newDislike.png")));
    CommonUtils::imageViewZoom(likeImageView, shared_from_this(), 5);
    // Unliking floors the count at 0: a held count of 0 stays 0 rather than going to -1.
    suit->collectCount = liked ? heldCount + 1 : std::max(0, heldCount - 1);

    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    std::weak_ptr<QOVACollectSuitDelegate> weakListener = listener;
    auto done = [weak, suit, button, liked, heldCount, weakListener](const QVariantMap&, const std::optional<net::Error>& error) {
        // On success the button is simply re-enabled and the optimistic values stand.
        if (!error) {
            button->setUserInteractionEnabled(true);
            return;
        }
        const QString message = error->message;
        // After kErrorTipDelay the record returns to its old state. The icon is reset only if this
        // view still shows the same suit, and the listener is told the reversed state.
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
    // Only shop outfits have a shopkeeper to consult; for other outfits this does nothing.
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
    // Checking isFilled() first keeps the cart test from being called when none is set. The first
    // matching cart in stack order is reloaded and the stack pops back to it.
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
    // The suit is held weakly, so the comment list's callback does not keep it alive. The label is
    // updated only if this view still shows that suit.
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
    // The tag's data is looked up by its text; when no screen comes back, nothing is pushed.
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
    // A good without a buy link is treated as not yet loaded, and only a tip is shown.
    if (!goods || goods->buyLink.isEmpty()) {
        CommonUtils::popTipWithMessage(QStringLiteral("请等待数据加载完成哦"));
        return;
    }
    // When the lowest bit of goodsOpenSwitch is set, the buy link opens directly and the goods
    // detail pager is skipped.
    if (QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch & 1) {
        screens::openGoodsLink(goods->buyLink);
        return;
    }
    // The pager swipes through the outfit's goods.
    screens::GoodsDetailOptions options;
    options.goodsId = goods->goodsId;
    // Null entries in the outfit's goods are skipped, so the pager only gets real goods.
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
    // The picture is found by tag 1003, set in pictureView; nothing opens until its image has
    // loaded.
    auto picture = section ? std::dynamic_pointer_cast<ui::ImageView>(section->viewWithTag(1003)) : nullptr;
    if (!vc || !picture || picture->image().isNull())
        return;
    const double W = screenWidth(), H = device::info().screenHeight;
    zoomedImage_ = picture->image();
    // The save button starts just below the screen at y = H and fully transparent, then slides up
    // to H - 60 while fading in over 0.7 s.
    saveButton_ = std::make_shared<ui::Button>(ui::Rect{{W - 80, H}, {75, 32}});
    saveButton_->setImage(ui::Image::named(QStringLiteral("slideSave.png")), ui::ControlStates::Normal);
    saveButton_->setAlpha(0);
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    saveButton_->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->saveImg();
    });
    // The frame is converted into the controller view's coordinates so the zoom starts from where
    // the picture sits on screen.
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
    // Saves the image captured when the zoom opened, not whatever the picture shows later.
    if (zoomedImage_.isNull())
        return;
    device::PhotoAlbum::shared()->saveImage(zoomedImage_.qimage(), [](bool saved) {
        CommonUtils::popTipWithMessage(saved ? QStringLiteral("保存成功") : QStringLiteral("保存失败"));
    });
}

void SuitDetailView::finishSend()
{
    // Dropping the cached comment-tip section makes the next sectionView rebuild it with the new
    // count. The reload and the scroll wait half a second.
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
    // A row that exists among the comments is scrolled to the bottom; any other row scrolls to the
    // Comments section as a whole.
    if (!suitData_->commentArray.isEmpty() && row < suitData_->commentArray.size())
        tableView_->scrollToRowAtIndexPath({Comments, row}, ui::TableViewScrollPosition::Bottom, true);
    else
        scrollToSection(Comments);
}

void SuitDetailView::commentMessage()
{
    // Unregistered users get the login screen and no input view.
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
    // The tip starts zero-sized at (160, H/3 + 33) and flies to the cart button's centre.
    auto tip = std::make_shared<ui::ImageView>(ui::Rect{{160, H / 3 + 33}, {0, 0}});
    tip->setImage(ui::Image::named(QStringLiteral("addCartAnimateTip.png")));
    addSubview(tip);
    cartTip_ = tip;
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    // The timer holds the tip strongly, so the tip is removed after 1.05 s even if the view is
    // gone; the cart check runs only if the view still exists.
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
    // When the popup reports back, the activity section is dropped so the reload rebuilds it, but
    // only if this view still shows the same suit.
    screens::directory().promotions.shopCouponPopup(suit->shopCouponData, [weak, suit] {
        auto self = weak.lock();
        if (!self || !self->shows(suit))
            return;
        self->sections_[Activity].reset();
        self->tableView_->reloadData();
    });
}
