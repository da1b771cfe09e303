/*
 * Runs the pay-for-me screen for an order. It loads a set of message cards from the service, shows
 * them as a paged picture strip with a text field for each card's message, and places or pays the
 * order with the PayForMe kind when the send button is pressed. The service's answer gives a
 * payment link, which is shared to the messaging app together with the current card's message and
 * picture. The cards' messages live in the card records themselves, so they survive paging. Once a
 * share this screen started reports success, going back leaves checkout instead of returning to
 * the previous screen.
 */
#include "orders/checkout/WeChatAgentPayViewController.h"

#include "orders/OrderScreen.h"
#include "orders/OrderStyle.h"
#include "orders/cart/CartCount.h"
#include "orders/checkout/LeaveCheckout.h"
#include "orders/checkout/PaymentViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "app/QOVAAppDelegate.h"
#include "core/CommonUtils.h"
#include "core/QOVAOrderData.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/keyboard.h"
#include "platform/views/layer.h"
#include "platform/views/navigation_controller.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

#include <cmath>

namespace {

using namespace orderstyle;

const QString kShareSuccess = QStringLiteral("SHARE_UTILS_SUCCESS");
const QString kShareFailed = QStringLiteral("SHARE_UTILS_FAILED");

} // namespace

WeChatAgentPayViewController::WeChatAgentPayViewController()
{
    // Only a share this screen started changes its way back.
    shareSuccessObserver_ = base::ScopedObserver(kShareSuccess, [this](const base::Notification&) {
        if (shareStarted_)
            isWechatShared_ = true;
    });
    // Failed shares change nothing: the way back stays a plain pop.
    shareFailedObserver_ = base::ScopedObserver(kShareFailed, [](const base::Notification&) {});
}

WeChatAgentPayViewController::~WeChatAgentPayViewController() = default;

void WeChatAgentPayViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    // Worked layout for a 375-point-wide screen: the strip is 355 wide and 355*206/300 ≈ 243.8
    // high, keeping 300:206 proportions on any width.
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    auto self = std::static_pointer_cast<WeChatAgentPayViewController>(shared_from_this());
    view()->setBackgroundColor(ui::Color::white(239.0 / 255));

    // Starts below the 64-point navigation bar and fills the rest of the screen.
    scrollView = std::make_shared<TouchAbleScrollView>(ui::Rect{{0, 64}, {W, H - 64}});
    scrollView->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    view()->addSubview(scrollView);
    orderscreen::addNaviBar(self, QStringLiteral("代付"));

    const double stripWidth = W - 20;
    const double stripHeight = stripWidth * 206 / 300;

    // The ticket panel hangs from the card strip, behind it.
    auto panel = std::make_shared<ui::View>(ui::Rect{{10, stripHeight - 10}, {stripWidth, 150}});
    panel->setBackgroundColor(ui::Color::white());
    panel->layer().setCornerRadius(5);
    panel->setClipsToBounds(true);
    // The dotted line sits at y 80. It separates the amount above it from the send button below
    // it.
    auto dots = std::make_shared<ui::ImageView>(ui::Rect{{0, 80}, {stripWidth, 1}});
    dots->setImage(ui::Image::named(QStringLiteral("dotted line.png")));
    panel->addSubview(dots);
    // The two 16-point circles are centred on the dotted line at each edge and painted in the
    // page's background grey. They read as notches cut out of the ticket.
    for (double x : {-8.0, stripWidth - 8}) {
        auto notch = std::make_shared<ui::View>(ui::Rect{{x, 72}, {16, 16}});
        notch->setBackgroundColor(ui::Color::white(239.0 / 255));
        notch->layer().setCornerRadius(8);
        panel->addSubview(notch);
    }
    amountLabel = label({{0, 28}, {stripWidth, 40}}, 16, ui::Color::white(102.0 / 255));
    amountLabel->setTextAlignment(ui::TextAlignment::Center);
    // With no order record yet, the amount shows as 0.00.
    const double price = orderData ? double(orderData->price) : 0;
    ui::StyledText::Options amountLook;
    amountLook.defaultFont = ui::Font::systemFont(16);
    amountLook.defaultColor = ui::Color::white(102.0 / 255);
    amountLabel->setStyledText(ui::StyledText(
        QStringLiteral("<div align=\"center\">代付金额：<span style=\"color:#FF79A8\">￥<span style=\"font-size:24pt\">%1</span></span></div>")
            .arg(QString::asprintf("%.2f", price)),
        amountLook));
    panel->addSubview(amountLabel);
    sendButton = std::make_shared<ui::Button>(ui::Rect{{stripWidth / 2 - 83.5, 96}, {167, 39}});
    sendButton->setImage(ui::Image::named(QStringLiteral("wechatAgentBtn.png")), ui::ControlStates::Normal);
    sendButton->addTarget(self, &WeChatAgentPayViewController::sendAction, ui::ControlEvent::TouchUpInside);
    panel->addSubview(sendButton);
    // The panel is added before the strip so that the strip, which overlaps its top 10 points, is
    // drawn over it.
    scrollView->addSubview(panel);

    teletextScrollView = std::make_shared<TouchAbleScrollView>(ui::Rect{{10, 0}, {stripWidth, stripHeight}});
    teletextScrollView->setPagingEnabled(true);
    teletextScrollView->setShowsHorizontalScrollIndicator(false);
    teletextScrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    teletextScrollView->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    scrollView->addSubview(teletextScrollView);

    // For 355 width this is 355*165/300 - 20 = 175.25. It is the same top that showCurrentCard
    // gives type-1 cards.
    textField = std::make_shared<ui::TextField>(ui::Rect{{10, stripHeight * 165 / 206 - 20}, {stripWidth, 60}});
    textField->setFont(ui::Font::systemFont(15));
    textField->setTextColor(ui::Color::white());
    textField->setTextAlignment(ui::TextAlignment::Center);
    textField->returnKeyType = ui::ReturnKeyType::Done;
    textField->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    textField->addAction(ui::ControlEvent::EditingChanged, [this](ui::Control&) { textFiledEditChanged(); });
    scrollView->addSubview(textField);

    // Tap handlers hold the controller weakly, because the views they hang on are owned by the
    // controller.
    std::weak_ptr<WeChatAgentPayViewController> weak = self;
    // Tags 201 and 202 tell arrowTapped which way to page. The left arrow is the same image turned
    // half a circle.
    auto arrow = [&](double x, int tag, bool turned) {
        auto a = std::make_shared<ui::ImageView>(ui::Rect{{x, stripHeight / 2 - 12}, {15, 23}});
        a->setImage(ui::Image::named(QStringLiteral("loginArrowWhite.png")));
        if (turned)
            a->setTransform(ui::Transform::rotation(M_PI));
        a->setTag(tag);
        a->setUserInteractionEnabled(true);
        a->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, tag](ui::GestureRecognizer&) {
            if (auto s = weak.lock())
                s->arrowTapped(tag);
        }));
        scrollView->addSubview(a);
        return a;
    };
    leftArrow = arrow(20, 201, true);
    rightArrow = arrow(W - 35, 202, false);

    auto tips = label({{10, panel->bottom() + 35}, {W - 20, 70}}, 13, ui::Color::white(102.0 / 255));
    tips->setNumberOfLines(0);
    ui::StyledText::Options tipsLook;
    tipsLook.defaultFont = ui::Font::systemFont(13);
    tipsLook.defaultColor = ui::Color::white(102.0 / 255);
    tips->setStyledText(ui::StyledText(QStringLiteral(
        "<div style=\"line-height:130%\">1.点击按钮分享给要代付的微信好友<br>2.好友点开链接即可支付<br>"
        "3.代付请求将在<span style=\"color:#FF79A8\">24小时过期</span>，要快一点哦~</div>"), tipsLook));
    scrollView->addSubview(tips);
    // The extra point keeps the content taller than the view even when the tips are short.
    scrollView->setContentSize({W, std::max(tips->bottom() + 20, scrollView->height() + 1)});

    // The page stays hidden behind the waiting view until the card list answers.
    waitingView()->startAnimating();
    scrollView->setHidden(true);
    getAgentPayTeletextData();
}

void WeChatAgentPayViewController::sendAction(ui::Button&)
{
    wechatAgentPayPressed();
}

void WeChatAgentPayViewController::getAgentPayTeletextData()
{
    std::weak_ptr<WeChatAgentPayViewController> weak =
        std::static_pointer_cast<WeChatAgentPayViewController>(shared_from_this());
    QOVADotNetAPIManager::getOrderAgentPayTeleTextWithBlock(
        [weak](const QList<std::shared_ptr<OrderAgentPayTeletextData>>& cards, const std::optional<net::Error>&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->waitingView()->stopAnimating();
            self->scrollView->setHidden(false);
            self->teletextDataArray.clear();
            // Null entries are dropped, so indices in teletextDataArray match picture positions.
            for (const auto& card : cards)
                if (card)
                    self->teletextDataArray << card;
            const double width = self->teletextScrollView->width();
            const double height = self->teletextScrollView->height();
            self->teletextScrollView->setContentSize({width * double(self->teletextDataArray.size()), height});
            for (int i = 0; i < self->teletextDataArray.size(); ++i) {
                auto picture = std::make_shared<QOVAImageView>(ui::Rect{{width * i, 0}, {width, height}});
                // Tag 100 + index lets showShareView find the card's loaded picture.
                picture->setTag(100 + i);
                picture->setContentMode(ui::ContentMode::ScaleAspectFill);
                picture->setClipsToBounds(true);
                picture->setWebImageWithURL(CommonUtils::thumbnailUrlString(self->teletextDataArray.at(i)->image, 600));
                self->teletextScrollView->addSubview(picture);
            }
            // Keeps the text field drawn above the strip's newly added pictures.
            self->scrollView->bringSubviewToFront(self->textField.get());
            self->showCurrentCard();
        });
}

void WeChatAgentPayViewController::showCurrentCard()
{
    const double width = teletextScrollView->width();
    // The page is the whole number of strip widths scrolled. For example, offset 710 with width
    // 355 gives card 2. A zero width gives -1, meaning no card.
    const int index = width > 0 ? int(std::floor(teletextScrollView->contentOffset().x / width)) : -1;
    auto card = index >= 0 && index < teletextDataArray.size() ? teletextDataArray.at(index) : nullptr;
    currentTeletextData = card;
    const int count = int(teletextDataArray.size());
    if (count > 0) {
        // With 3 cards and index 2, only the left arrow shows. With a single card, both arrows are
        // hidden.
        const bool last = index >= count - 1, first = index <= 0;
        auto left = leftArrow, right = rightArrow;
        ui::animate(0.3, [left, right, first, last] {
            right->setAlpha(last ? 0 : 1);
            left->setAlpha(first ? 0 : 1);
        });
        // A hidden arrow takes no taps.
        leftArrow->setUserInteractionEnabled(!first);
        rightArrow->setUserInteractionEnabled(!last);
    }
    const double stripHeight = teletextScrollView->height();
    textField->setPlaceholder(card ? card->placeholder : QString());
    textField->placeholderColor = ui::Color::white(202.0 / 255);
    // Type-1 cards keep their typed message and put the field low on the picture. Other cards
    // start empty with the field centred on the strip.
    if (card && card->type == 1) {
        textField->setText(card->content);
        textField->setTop(stripHeight * 165 / 206 - 20);
    } else {
        textField->setText(QString());
        textField->setTop(stripHeight / 2 - 30);
    }
}

void WeChatAgentPayViewController::arrowTapped(int tag)
{
    const double width = teletextScrollView->width();
    ui::Point offset = teletextScrollView->contentOffset();
    // One page per tap, clamped to the first and last page. For example, 3 cards of width 355
    // allow offsets 0 to 710, and with no cards the only offset is 0.
    offset.x += tag == 201 ? -width : width;
    offset.x = std::clamp(offset.x, 0.0, std::max(0.0, teletextScrollView->contentSize().width - width));
    teletextScrollView->setContentOffset(offset, true);
}

QString WeChatAgentPayViewController::cutToLimit(const QString& text, int limit)
{
    if (text.size() <= limit)
        return text;
    int end = limit;
    // Never half of a character made of two units.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

void WeChatAgentPayViewController::textFiledEditChanged()
{
    // While simplified Chinese is being composed, the letters typed so far
    // are no text yet: the limit waits for the composition to end.
    const bool composing = textField->markedTextRange().has_value();
    if (ui::Keyboard::inputLanguage() == QLatin1String("zh-Hans") && composing)
        return;
    const QString text = textField->text();
    // The text is only cut once it passes kMaxMessageLength, and a tip is shown each time it is
    // cut.
    if (text.size() <= kMaxMessageLength)
        return;
    textField->setText(cutToLimit(text, kMaxMessageLength));
    CommonUtils::popTipWithMessage(QStringLiteral("最多输入20个字符哦"));
}

bool WeChatAgentPayViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    // Only the two ways a page change can end are claimed. These are the points where the current
    // card is read again.
    return op == ui::ScrollViewDelegate::Op::DidEndDecelerating || op == ui::ScrollViewDelegate::Op::DidEndScrollingAnimation;
}

bool WeChatAgentPayViewController::implements(ui::TextFieldDelegate::Op op) const
{
    // Only end-of-editing and the return key are handled; every other text field callback keeps
    // its default.
    return op == ui::TextFieldDelegate::Op::DidEndEditing || op == ui::TextFieldDelegate::Op::ShouldReturn;
}

void WeChatAgentPayViewController::textFieldDidEndEditing(ui::TextField& field)
{
    // What was typed stays with its card, also after swiping away.
    if (auto card = currentTeletextData.lock())
        card->content = field.text();
}

bool WeChatAgentPayViewController::textFieldShouldReturn(ui::TextField& field)
{
    field.resignFirstResponder();
    return true;
}

void WeChatAgentPayViewController::wechatAgentPayPressed()
{
    // One order at a time: a second press before the answer would place a
    // second order (it could not carry the first one's id yet).
    if (sending_ || !orderData)
        return;
    // Ending editing first saves the open field's text, and the next line stores it on the card
    // directly.
    view()->endEditing(true);
    if (auto card = currentTeletextData.lock())
        card->content = textField->text();
    getOrderAgentPayLink();
}

void WeChatAgentPayViewController::getOrderAgentPayLink()
{
    // The order carries the chosen card, whose message goes with the request; with no cards it
    // carries null.
    orderData->agentPayTeletextData = currentTeletextData.lock();
    sending_ = true;
    // The button stays off until the answer arrives, which keeps sending_ and the button in step.
    sendButton->setEnabled(false);
    std::weak_ptr<WeChatAgentPayViewController> weak =
        std::static_pointer_cast<WeChatAgentPayViewController>(shared_from_this());
    QOVADotNetAPIManager::orderPayWithOrder(
        orderData, PaymentViewController::PayForMe,
        [weak](const QString& newOrderId, const QString&, const QVariantMap&, float, const QString&, const QString& payUrl,
               const DotNetError& error) {
            auto self = weak.lock();
            if (!self)
                return;
            self->sending_ = false;
            self->sendButton->setEnabled(true);
            // On an error the message is shown and nothing is shared. The order keeps whatever id
            // it had, so the next press tries again.
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            // A later press pays this order instead of placing a new one.
            if (!newOrderId.isEmpty())
                self->orderData->orderId = newOrderId;
            // The order holds its goods now: they have left the cart.
            orderTookCartGoods();
            self->wechatPayUrl = payUrl;
            self->showShareView();
        });
}

void WeChatAgentPayViewController::showShareView()
{
    auto card = currentTeletextData.lock();
    // The default thumbnail is used unless a type-1 card's picture has finished loading.
    ui::Image thumb = ui::Image::named(QStringLiteral("wechatAgentPaySuccess.png"));
    if (card && card->type == 1) {
        // A card missing from the list gives index -1 and tag 99, which matches no picture, so the
        // default is used.
        const int index = int(teletextDataArray.indexOf(card));
        if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(teletextScrollView->viewWithTag(100 + index)))
            if (!picture->image().isNull())
                thumb = picture->image();
    }
    // Set before the share goes out, so that the success notification is counted.
    shareStarted_ = true;
    if (auto app = QOVAAppDelegate::shared())
        app->sendMediaToWeixin(thumb, QString(), card ? card->content : QString(),
                               QStringLiteral("我在朵拉百搭有个订单，请你代付"), wechatPayUrl, 0);
}

void WeChatAgentPayViewController::naviBarLeftPressed(ui::Button&)
{
    // After a successful share, the order is out with a friend, so the whole checkout is left.
    // Before that, back returns to the previous screen.
    if (isWechatShared_)
        leaveCheckout(navigationController(), true);
    else
        popViewControllerAnimated(true);
}

void WeChatAgentPayViewController::touchesBegan(ui::ScrollView& scroll, const ui::TouchSet& touches, const ui::Event& event)
{
    // Any touch on the page closes the keyboard before the base handling runs.
    view()->endEditing(true);
    QOVAViewController::touchesBegan(scroll, touches, event);
}
