// The theme detail's actions: commenting and replying, collecting, sharing
// and the floating cart button with its add-to-cart animation.

#include "content/themes/FashionContentViewController.h"

#include "app/QOVAShareUtils.h"
#include "ui/CartFlight.h"
#include "ui/CommentSending.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACommentData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "core/ZNExtended.h"
#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"

#include <QPainterPath>

bool FashionContentViewController::isEmptyCommentText(const QString& text)
{
    return QOVATextInputView::isEmptyComment(text);
}

// The button shows only for a positive cart count on a theme whose isSelfMedia is set. A null
// theme hides it.
bool FashionContentViewController::showsCartButton(int cartCount, const QOVAMediaData* media)
{
    return cartCount > 0 && media && media->isSelfMedia;
}

// 99 gives "99", and 100 or more gives "N". Counts of 0 or below never appear, because
// showsCartButton hides the button for them.
QString FashionContentViewController::cartBadgeText(int cartCount)
{
    return cartCount < 100 ? QString::number(cartCount) : QStringLiteral("N");
}

// Commenting.

std::shared_ptr<QOVATextInputView> FashionContentViewController::inputView()
{
    return QOVATextInputView::heldFor(textInputView,
                                      std::static_pointer_cast<FashionContentViewController>(shared_from_this()));
}

std::shared_ptr<CommentSending> FashionContentViewController::commentSending()
{
    return CommentSending::heldFor(commentSending_, std::static_pointer_cast<QOVAViewController>(shared_from_this()));
}

// Unregistered users get the login screen and no input bar. Others get an empty bar, which sends a
// plain comment rather than a reply.
void FashionContentViewController::commentTapped()
{
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        QOVADotNetAPIManager::presentLogin();
        return;
    }
    inputView()->presentWithText(QString());
}

// Only the avatar tap and the reply button are reported as handled; every other comment-cell op is
// not.
bool FashionContentViewController::implements(QOVACommentCellDelegate::Op op) const
{
    return op == QOVACommentCellDelegate::Op::DidTouchUpInsideAtRoundAvatarView
        || op == QOVACommentCellDelegate::Op::DidTouchUpInsideReplyButton;
}

void FashionContentViewController::didTouchUpInsideReplyButton(ui::Button& button)
{
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        QOVADotNetAPIManager::presentLogin();
        return;
    }
    // The button's tag is the comment's index in the comment list. With no list, or an index
    // outside it, the tap does nothing.
    if (!commentDataSource || button.tag() < 0 || button.tag() >= commentDataSource->listArray().size())
        return;
    // Kept until the send, which turns it into the reply target.
    currentReplyCommentIndex = button.tag();
    auto comment = std::static_pointer_cast<QOVACommentData>(commentDataSource->listArray().at(currentReplyCommentIndex));
    inputView()->presentWithText(QOVATextInputView::replyPrompt(comment->userNickname));
}

// Returns false when nothing is sent: not signed in, empty text, or no theme. Returns true once
// the request is handed to commentSending, before any reply.
bool FashionContentViewController::didClickedSendButtonWithText(const QString& text)
{
    if (!inputView()->signedInToSend())
        return false;
    if (isEmptyCommentText(text)) {
        CommonUtils::popTipWithMessage(QStringLiteral("内容不能为空哦"));
        return false;
    }
    if (!mediaData)
        return false;
    if (auto table = detailTableView.lock())
        table->setUserInteractionEnabled(true);
    // Text that no longer begins with the reply prefix goes out as a plain comment, even after a
    // reply button was tapped.
    if (!text.startsWith(QStringLiteral("回复")))
        currentReplyCommentIndex = -1;
    std::shared_ptr<QOVACommentData> target;
    // The stored index is checked against the list as it is now before it picks the target.
    if (commentDataSource && currentReplyCommentIndex >= 0 && currentReplyCommentIndex < commentDataSource->listArray().size())
        target = std::static_pointer_cast<QOVACommentData>(commentDataSource->listArray().at(currentReplyCommentIndex));
    // The reply target goes with this comment; the next one is a reply only
    // when a reply button asks for it again.
    currentReplyCommentIndex = -1;

    auto self = std::static_pointer_cast<FashionContentViewController>(shared_from_this());
    // The theme is taken now, so the reply can tell whether the screen still shows it.
    const auto media = mediaData;
    // The reply holds the screen, so the comment lands even if it was closed.
    commentSending()->take([self, media, text, target](std::function<void()> replied) {
        // A plain comment passes 0 as the target user.
        QOVADotNetAPIManager::commentMediaWithMediaId(
            media->mediaId, text, target ? target->userId : 0,
            [self, media, text, target, replied](const QVariantMap& data, const std::optional<net::Error>& error) {
                // replied runs first, whatever the outcome.
                replied();
                if (error) {
                    CommonUtils::popTipWithMessage(error->message);
                    // The text goes back to the bar, a reply still to whom it was written.
                    self->inputView()->giveBack(text);
                    if (target && self->commentDataSource)
                        self->currentReplyCommentIndex = int(self->commentDataSource->listArray().indexOf(target));
                } else if (self->mediaData == media) {
                    QOVATextInputView::showSentTip();
                    auto comment = QOVACommentData::sentBySignedInUser(text, data);
                    if (self->commentDataSource)
                        self->commentDataSource->mutableListArray().prepend(comment);
                    media->commentCount += 1;
                } else {
                    QOVATextInputView::showSentTip();
                }
                // Runs on failures too, redrawing the count and the comments and then scrolling to
                // the first one.
                self->finishSend();
            });
    });
    return true;
}

void FashionContentViewController::finishSend()
{
    if (!mediaData)
        return;
    if (auto label = commentCountLabel.lock())
        label->setText(QStringLiteral("%1条评论").arg(mediaData->commentCount));
    // Both sections are dropped so the reload builds them again from the changed list and count.
    sections_[CommentCount].reset();
    sections_[Comments].reset();
    if (auto table = detailTableView.lock())
        table->reloadData();
    auto self = std::static_pointer_cast<FashionContentViewController>(shared_from_this());
    // One second later the first comment is scrolled into view; the screen is held until then.
    base::after(1.0, [self] { self->scrollToRow(0, true); });
}

void FashionContentViewController::scrollToRow(int row, bool animated)
{
    auto table = detailTableView.lock();
    if (!table || row < 0 || !commentDataSource || commentDataSource->listArray().isEmpty())
        return;
    if (row >= table->numberOfRowsInSection(Comments))
        return;
    const ui::Rect rect = table->rectForRowAtIndexPath({Comments, row});
    const double barTop = textInputTip ? std::min(textInputTip->top(), device::info().screenHeight) : device::info().screenHeight;
    // Puts the row's bottom on the input bar's top, or on the screen's bottom when the bar is
    // missing or below it. For example, a row at 500 with height 80, the bar at 600 and the table
    // at 64 give an offset of 500 + 80 - 600 + 64 = 44.
    table->setContentOffset({0, rect.origin.y + rect.size.height - barTop + table->top()}, animated);
}

// Collecting.

void FashionContentViewController::collectMedia()
{
    auto media = mediaData;
    auto button = collectButton.lock();
    if (!media || !button)
        return;
    // The button stays off until the reply, or until the undo two seconds after a failure, so taps
    // cannot stack up.
    button->setUserInteractionEnabled(false);
    const bool heldState = media->isCollected;
    const int heldCount = media->collectCount;
    media->isCollected = !heldState;
    // The change shows before the request is sent. From 3 and uncollected, the theme becomes
    // collected with 4. Uncollecting from 0 stays at 0.
    media->collectCount = media->isCollected ? heldCount + 1 : std::max(0, heldCount - 1);
    showCollect(media->isCollected, media->collectCount);
    if (auto heart = collectImage.lock())
        CommonUtils::imageViewZoom(heart, view(), 5);

    // The reply and the undo hold the screen and the button.
    auto self = std::static_pointer_cast<FashionContentViewController>(shared_from_this());
    auto done = [self, media, button, heldState, heldCount](const QVariantMap&, const std::optional<net::Error>& error) {
        // Success only turns the button back on, since the new state is already shown.
        if (!error) {
            button->setUserInteractionEnabled(true);
            return;
        }
        const QString message = error->message;
        base::after(2.0, [self, media, button, heldState, heldCount, message] {
            button->setUserInteractionEnabled(true);
            // Exactly what the theme held before the tap.
            media->isCollected = heldState;
            media->collectCount = heldCount;
            // The theme's state is always rolled back, but the screen is redrawn only if it still
            // shows that theme.
            if (self->mediaData == media)
                self->showCollect(heldState, heldCount);
            CommonUtils::popTipWithMessage(message);
        });
    };
    // After the toggle, collected means this tap collects, so the request matches the new state.
    if (media->isCollected)
        QOVADotNetAPIManager::collectMediaWithMediaId(media->mediaId, done);
    else
        QOVADotNetAPIManager::deCollectMediaWithMediaId(media->mediaId, done);
}

// Sharing.

void FashionContentViewController::share()
{
    if (!mediaData)
        return;
    const QOVAMediaData& m = *mediaData;
    // The brief picture is used when the theme has no cover.
    const QString picture = !m.coverImageUrl.isEmpty() ? m.coverImageUrl : m.briefImage;
    QOVAShareUtils::showShareMediaWithMediaId(m.mediaId, m.shareLink, m.subject, m.content,
                                              CommonUtils::bigThumbnailUrlString(picture));
}

// The cart button.

void FashionContentViewController::checkDisplayShoppingCart()
{
    if (!shoppingCartButton)
        return;
    // The count is read from the shared instance each time rather than kept here.
    const int count = QOVAGlobalInstance::sharedInstance()->cartCount;
    const bool shows = showsCartButton(count, mediaData.get());
    shoppingCartButton->setHidden(!shows);
    if (shows)
        shoppingCartCountLabel->setText(cartBadgeText(count));
}

void FashionContentViewController::checkShouldAnimateCartTip()
{
    // The flag shows the animation once. The animation's end also calls checkDisplayShoppingCart,
    // so both branches end with the button brought up to date.
    if (shouldShowCartTip) {
        animateCartTipImage();
        shouldShowCartTip = false;
    } else {
        checkDisplayShoppingCart();
    }
}

void FashionContentViewController::goShoppingCart()
{
    auto& orders = screens::directory().orders;
    if (auto nav = navigationController()) {
        for (const auto& screen : nav->viewControllers()) {
            // A cart screen already in the stack is reloaded and returned to. A new one is pushed
            // only when none is found or there is no navigation controller.
            if (orders.isShoppingCart.isFilled() && orders.isShoppingCart(screen)) {
                orders.reloadShoppingCart(screen);
                nav->popToViewController(screen, true);
                return;
            }
        }
    }
    if (auto cart = orders.shoppingCart())
        pushViewController(cart, true);
}

void FashionContentViewController::animateCartTipImage()
{
    if (!shoppingCartButton)
        return;
    const double H = device::info().screenHeight;
    if (shoppingCartButton->isHidden()) {
        // The real count follows when the picture has landed.
        shoppingCartCountLabel->setText(QStringLiteral("0"));
        shoppingCartButton->setHidden(false);
    }
    // A zero-sized picture starts at x 160, a third of the screen down plus 33; flyIntoCart moves
    // it to the button.
    auto tip = std::make_shared<ui::ImageView>(ui::Rect{{160, H / 3 + 33}, {0, 0}});
    tip->setImage(ui::Image::named(QStringLiteral("addCartAnimateTip.png")));
    view()->addSubview(tip);
    auto self = std::static_pointer_cast<FashionContentViewController>(shared_from_this());
    // After 1.05 seconds the picture is removed and the button is set from the real count, which
    // may hide it again.
    base::after(1.05, [self, tip] {
        tip->setHidden(true);
        tip->removeFromSuperview();
        self->checkDisplayShoppingCart();
    });
    // The button's center is the end point of the flight.
    const ui::Point end = shoppingCartButton->center();
    flyIntoCart(tip, H, end);
}
