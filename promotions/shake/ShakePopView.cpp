// The shake pop-up's overlay and its three notice cards.

#include "promotions/shake/ShakePopView.h"

#include "promotions/shake/ShakeBigPriceNoticeView.h"
#include "promotions/shake/ShakePrizeCards.h"

#include "promotions/coupons/QOVACouponView.h"

#include "app/QOVAAppDelegate.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/window.h"

// Card look ---------------------------------------------------------------------

namespace shakecard {

// Each colour is built once, on first call, and the same object is handed out by reference after
// that.
const ui::Color& green()
{
    static const ui::Color c = ui::Color::rgb255(146, 191, 81);
    return c;
}

const ui::Color& grey()
{
    static const ui::Color c = ui::Color::rgb255(102, 102, 102);
    return c;
}

// On a 320-wide screen the card is 300 wide, leaving 10 on each side once centred.
double cardWidth()
{
    return device::info().screenWidth - 20;
}

// Places the card at the origin; the overlay centres it later. The 85 × 140 corner picture sits
// flush with the bottom-left corner, so its top is 300 − 140 = 160. Clipping keeps it inside the
// rounded corners.
void styleCard(ui::View& card)
{
    card.setFrame(ui::Rect{{0, 0}, {cardWidth(), kCardHeight}});
    card.setBackgroundColor(ui::Color::white());
    card.setOpaque(true);
    card.layer().setCornerRadius(5);
    card.setClipsToBounds(true);
    auto corner = std::make_shared<ui::ImageView>(ui::Rect{{0, kCardHeight - 140}, {85, 140}});
    corner->setImage(ui::Image::named(QStringLiteral("shakePopHobbts@2x.png")));
    card.addSubview(corner);
}

// The label spans the card's full width, so the text stays centred whatever its length. Callers
// stack the next line from the returned label's bottom.
std::shared_ptr<ui::Label> addLine(ui::View& card, double top, const QString& text, double fontSize, double height)
{
    auto line = std::make_shared<ui::Label>(ui::Rect{{0, top}, {card.width(), height}});
    line->setBackgroundColor(ui::Color::clear());
    line->setFont(ui::Font::systemFont(fontSize));
    line->setTextAlignment(ui::TextAlignment::Center);
    line->setTextColor(grey());
    line->setText(text);
    card.addSubview(line);
    return line;
}

std::shared_ptr<ui::Button> addButton(ui::View& card, double top, const QString& title, bool filled)
{
    const ui::Size size{170, 40};
    // The x is half the spare width: on a 300-wide card, (300 − 170) / 2 = 65.
    auto button = std::make_shared<ui::Button>(ui::Rect{{(card.width() - size.width) / 2, top}, size});
    button->titleLabel()->setFont(ui::Font::systemFont(14));
    button->setTitle(title, ui::ControlStates::Normal);
    if (filled) {
        button->setBackgroundImage(CommonUtils::imageFromColor(green(), size), ui::ControlStates::Normal);
        button->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    } else {
        // While pressed, an outlined button looks like a filled one, with a green background and a
        // white title.
        button->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::clear(), size), ui::ControlStates::Normal);
        button->setBackgroundImage(CommonUtils::imageFromColor(green(), size), ui::ControlStates::Highlighted);
        button->setTitleColor(green(), ui::ControlStates::Normal);
        button->setTitleColor(ui::Color::white(), ui::ControlStates::Highlighted);
        button->layer().setBorderWidth(1);
        button->layer().setBorderColor(green());
    }
    card.addSubview(button);
    return button;
}

void centreInCard(ui::View& card, const QList<std::shared_ptr<ui::View>>& content)
{
    // Only the first view's top and the last view's bottom are read, so the list must be in
    // top-to-bottom order; an empty list leaves the card as it is.
    if (content.isEmpty())
        return;
    // The shift makes the gap above the first view equal the gap below the last. For the no-prize
    // card: first top 100, button bottom 248, card height 300, so shift = (300 − 248 − 100) / 2 =
    // −24, and both gaps become 76.
    const double shift = (card.height() - content.back()->bottom() - content.front()->top()) / 2;
    for (const auto& view : content)
        view->setTop(view->top() + shift);
}

} // namespace shakecard

ShakeCard::ShakeCard()
{
    // The base styling runs before any derived constructor, so width() already returns cardWidth()
    // when subclasses lay out their contents.
    shakecard::styleCard(*this);
}

void ShakeCard::hide(std::function<void()> after)
{
    // The overlay is held weakly. When it is gone, or does not answer for the operation, the call
    // does nothing and `after` never runs.
    auto overlay = thisDelegate.lock();
    if (overlay && overlay->implements(ShakePopWindowViewDelegate::Op::Hide))
        overlay->hideShakePopView(std::move(after));
}

void ShakeCard::hideNoAnimation(std::function<void()> after)
{
    auto overlay = thisDelegate.lock();
    if (overlay && overlay->implements(ShakePopWindowViewDelegate::Op::HideNoAnimation))
        overlay->hideShakePopViewNoAnimation(std::move(after));
}

namespace {

// Buttons act on their card through a weak reference (the card owns them).
template <class Card>
void onTap(const std::shared_ptr<ui::Button>& button, Card* card, void (Card::*action)())
{
    button->addAction(ui::ControlEvent::TouchUpInside, [card, action](ui::Control&) { (card->*action)(); });
}

} // namespace

void shareShakeToMoments(int shareKind, const QString& content, const QString& link)
{
    // The global flags are set before sending; the screen's share-success handler reads shareType
    // later and gives an extra chance only for kind 12.
    auto* global = QOVAGlobalInstance::sharedInstance();
    global->isShareWxTimeline = true;
    global->shareType = shareKind;
    if (auto app = QOVAAppDelegate::shared())
        app->sendMediaToWeixin(ui::Image(), QString(), content, link, 1);
    // The statistics call is made even when no app delegate was found and nothing was sent.
    QOVADotNetAPIManager::shareStatisticsWithShareType(shareKind, 103, {});
}

// Notice cards ------------------------------------------------------------------

std::shared_ptr<ShakeNoPriceView> ShakeNoPriceView::getDefaultOne()
{
    return std::make_shared<ShakeNoPriceView>();
}

ShakeNoPriceView::ShakeNoPriceView()
{
    auto first = shakecard::addLine(*this, 100, QStringLiteral("哎呀, 运气有一丁点欠佳呀"));
    // Each top follows the previous view's bottom, so the spacing holds if a height changes;
    // centreInCard then moves the whole block together.
    auto second = shakecard::addLine(*this, first->bottom() + 10, QStringLiteral("再接再厉吧!"));
    okButton = shakecard::addButton(*this, second->bottom() + 70, QStringLiteral("我知道了"), true);
    // Without a picture above them the lines and the button stand in the
    // card's middle, not under an empty top third.
    shakecard::centreInCard(*this, {first, second, okButton});
    onTap(okButton, this, &ShakeNoPriceView::tapOkButton);
}

void ShakeNoPriceView::tapOkButton()
{
    hide([] {});
}

std::shared_ptr<ShakeOverPopView> ShakeOverPopView::getDefaultOne()
{
    return std::make_shared<ShakeOverPopView>();
}

ShakeOverPopView::ShakeOverPopView()
{
    const ui::Color red = ui::Color::rgb255(255, 0, 0);
    auto first = shakecard::addLine(*this, 95, QStringLiteral("今天三次机会都用光了, 明天再来吧"));
    first->setTextColor(red);
    auto second = shakecard::addLine(*this, first->bottom() + 12, QStringLiteral("大奖是留给永远坚持不懈的妹纸的!"));
    second->setTextColor(red);
    okButton = shakecard::addButton(*this, second->bottom() + 75, QStringLiteral("我知道了"), true);
    // Here the first top is 95 and the button bottom is 250, so the block moves up by (300 − 250 −
    // 95) / 2 = 22.5.
    shakecard::centreInCard(*this, {first, second, okButton});
    onTap(okButton, this, &ShakeOverPopView::tapOkButton);
}

void ShakeOverPopView::tapOkButton()
{
    hide([] {});
}

std::shared_ptr<ShakeShareToWeixinView> ShakeShareToWeixinView::getDefaultOne()
{
    return std::make_shared<ShakeShareToWeixinView>();
}

ShakeShareToWeixinView::ShakeShareToWeixinView()
{
    // This card is not centred: its block runs from 55 down to the share button's bottom at 250,
    // within the 300 card.
    auto first = shakecard::addLine(*this, 55, QStringLiteral("将摇一摇分享给微信朋友圈, 即可获得"));
    auto second = shakecard::addLine(*this, first->bottom() + 10, QStringLiteral("一次额外摇奖机会"));
    auto third = shakecard::addLine(*this, second->bottom() + 15, QStringLiteral("（每天限分享一次）"), 12, 12);
    okButton = shakecard::addButton(*this, third->bottom() + 40, QStringLiteral("我知道了"), false);
    shareButton = shakecard::addButton(*this, okButton->bottom() + 10, QStringLiteral("现在去分享"), true);
    onTap(okButton, this, &ShakeShareToWeixinView::okButtonAction);
    onTap(shareButton, this, &ShakeShareToWeixinView::shareButtonAction);
}

void ShakeShareToWeixinView::okButtonAction()
{
    hide([] {});
}

void ShakeShareToWeixinView::shareButtonAction()
{
    // The link is copied out of the card so the share can still run in the close completion, after
    // the card has gone.
    const QString link = shakeLink;
    hide([link] {
        shareShakeToMoments(12, QStringLiteral("立即下载朵拉百搭, 每天3次摇奖机会, 一起来摇一摇吧"), link);
    });
}

// Overlay -----------------------------------------------------------------------

bool ShakePopView::hasCard(int type)
{
    // Matches the types setShakeType builds a card for: 0 to 5, 11 and 12.
    return (type >= 0 && type <= 5) || type == 11 || type == 12;
}

std::shared_ptr<ShakePopView> ShakePopView::showWithType(int type, const std::shared_ptr<QOVACouponsData>& coupon,
                                                         const std::shared_ptr<ShakePopViewDelegate>& delegate,
                                                         const QVariantMap& other)
{
    if (!hasCard(type)) {
        // Nothing could close an overlay without a card: tell the caller now.
        if (delegate && delegate->implements(ShakePopViewDelegate::Op::DidDismiss))
            delegate->shakePopViewDidDismiss();
        return nullptr;
    }
    auto overlay = std::make_shared<ShakePopView>();
    // The coupon and extra fields are read only while setShakeType builds the card, then dropped,
    // so the overlay holds neither while it is shown.
    overlay->couponsData = coupon;
    overlay->otherDict = other;
    overlay->setShakeType(type);
    overlay->couponsData.reset();
    overlay->otherDict.clear();
    // The application window comes first and the key window is the fallback. With neither, the
    // overlay is still animated and returned, but it is not on screen.
    std::shared_ptr<ui::Window> window;
    if (auto app = QOVAAppDelegate::shared())
        window = app->window;
    if (!window)
        window = ui::Window::keyWindow();
    if (window)
        window->addSubview(overlay);
    // This is the caller to tell on close. It is set after the card is built, and it is separate
    // from the card's delegate, which is the overlay itself.
    overlay->thisDelegate = delegate;
    overlay->showShakePopView();
    return overlay;
}

ShakePopView::ShakePopView()
    : ui::View(ui::Rect{{0, 0}, {device::info().screenWidth, device::info().screenHeight}})
{
    setBackgroundColor(ui::Color::clear());
    // The mask starts clear and darkens to kMaskAlpha as the card grows.
    maskView = std::make_shared<ui::View>(bounds());
    maskView->setBackgroundColor(ui::Color::black());
    maskView->setAlpha(0);
    addSubview(maskView);
}

void ShakePopView::setShakeType(int type)
{
    shakeType = type;
    // A second call replaces the card already shown.
    if (popWindow)
        popWindow->removeFromSuperview();
    popWindow.reset();

    std::shared_ptr<ShakeCard> card;
    const QString link = otherDict.value(QStringLiteral("shakeLink")).toString();
    if (type == 0) {
        card = ShakeNoPriceView::getDefaultOne();
    } else if (type >= 1 && type <= 4) {
        std::shared_ptr<ShakePrizeCard> prize;
        if (type == 1)
            prize = ShakePriceNineFive::getDefaultOne();
        else if (type == 2)
            prize = ShakePriceNine::getDefaultOne();
        else if (type == 3)
            prize = ShakeCashCoupon::getDefaultOne();
        else
            prize = ShakeFreeCoupon::getDefaultOne();
        prize->shareLink = link;
        // Without coupon data, the ticket is laid out from an empty map.
        prize->couponView->layoutWithCouponData(couponsData ? couponsData
                                                            : std::make_shared<QOVACouponsData>(QVariantMap()));
        card = prize;
    } else if (type == 5) {
        card = ShakeOverPopView::getDefaultOne();
    } else if (type == 11) {
        auto share = ShakeShareToWeixinView::getDefaultOne();
        share->shakeLink = link;
        card = share;
    } else if (type == 12) {
        auto notice = ShakeBigPriceNoticeView::getDefaultOne();
        notice->layoutViewWithDict(otherDict);
        card = notice;
    }
    // A type without a card leaves popWindow null, which turns showShakePopView and every close
    // into no-ops.
    if (!card)
        return;
    card->setCenter(ui::Point{width() * 0.5, height() * 0.5});
    // The card starts scaled to nothing, so showShakePopView can grow it to full size while the
    // mask darkens, both over kDuration.
    card->setTransform(ui::Transform::scale(0, 0));
    // shared_from_this needs the overlay to be owned by a shared_ptr, as showWithType makes it.
    card->thisDelegate = std::static_pointer_cast<ShakePopView>(shared_from_this());
    popWindow = card;
    addSubview(card);
}

void ShakePopView::showShakePopView()
{
    if (!popWindow)
        return;
    auto self = std::static_pointer_cast<ShakePopView>(shared_from_this());
    // The captured strong pointer keeps the overlay alive until the animation ends.
    ui::animate(kDuration, [self] {
        self->maskView->setAlpha(kMaskAlpha);
        self->popWindow->setTransform(ui::Transform::scale(1, 1));
    });
}

void ShakePopView::hideShakePopView(std::function<void()> after)
{
    close(true, std::move(after));
}

void ShakePopView::hideShakePopViewNoAnimation(std::function<void()> after)
{
    close(false, std::move(after));
}

// Either way the mask fades over kDuration: shrink scales the card to nothing, and otherwise the
// card fades in place. The completion's order matters: the card's work runs while the overlay is
// still in the window, then the overlay leaves and the caller is told.
void ShakePopView::close(bool shrink, std::function<void()> after)
{
    // One close per pop-up, so the caller is told once.
    if (closing_ || !popWindow)
        return;
    closing_ = true;
    auto self = std::static_pointer_cast<ShakePopView>(shared_from_this());
    ui::animate(kDuration, [self, shrink] {
        self->maskView->setAlpha(0);
        if (shrink)
            self->popWindow->setTransform(ui::Transform::scale(0, 0));
        else
            self->popWindow->setAlpha(0);
    }, [self, after = std::move(after)](bool) {
        if (after)
            after();
        self->closed();
    });
}

// No animation and no `after` here: the mask and the card vanish with the overlay at once.
void ShakePopView::closeForNewScreen()
{
    if (closing_ || !popWindow)
        return;
    closing_ = true;
    closed();
}

void ShakePopView::closed()
{
    // The superview may hold the last strong reference, so one is kept through the removal and the
    // delegate call.
    auto keep = shared_from_this();
    removeFromSuperview();
    auto told = thisDelegate.lock();
    if (told && told->implements(ShakePopViewDelegate::Op::DidDismiss))
        told->shakePopViewDidDismiss();
}
