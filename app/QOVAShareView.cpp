/*
 * Builds and drives the share sheet. initWithParams sizes it to the screen, reads the share kind
 * from the parameters' "type", and lays out a dimmed backdrop with a panel holding a heading, four
 * target buttons and a cancel button, then slides the panel up. Each target handler does nothing
 * once dismissing_ is set; otherwise it sends the share or writes the platform keys into the
 * shared parameters, starts the slide-away and reports a statistics action. Button and gesture
 * callbacks hold the sheet weakly; only a pending service share request holds it strongly.
 */
#include "app/QOVAShareView.h"

#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"
#include "app/QOVAShareTextViewController.h"
#include "app/SocialNotifications.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/ZNExtended.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/responder.h"
#include "platform/views/window.h"

namespace {

// Written by choosePlatform; sendShareRequest reads this key back to find the platform's entry in
// the service reply.
const QString kSharePlatform = QStringLiteral("Share_Platform");
const QString kShareToPlatformIds = QStringLiteral("shareToPlatformIds");
// Shown when the share request itself fails and when the reply's status is 2.
const QString kTryAgainLater = QStringLiteral("分享失败，请稍后再试~");

// Statistics of the sheet's choices and successes.
constexpr int kChatChosen = 101;
constexpr int kMomentsChosen = 103;
constexpr int kMicroblogChosen = 105;
// Counted only after the service confirms a microblog share, on top of the choice already counted
// in shareToSina.
constexpr int kMicroblogShared = 106;
constexpr int kZoneChosen = 107;

// Passes no completion, so the sheet never waits on or reacts to the statistics reply.
void countShare(int shareType, int action)
{
    QOVADotNetAPIManager::shareStatisticsWithShareType(shareType, action, nullptr);
}

// Sets only the normal-state image; the caption is a separate label that setTitleWithButton places
// under the button.
std::shared_ptr<ui::Button> targetButton(const QString& picture, const ui::Rect& frame)
{
    auto button = std::make_shared<ui::Button>(frame);
    button->setImage(ui::Image::named(picture), ui::ControlStates::Normal);
    return button;
}

} // namespace

// build() reaches self(), which calls shared_from_this, so it must run here after make_shared and
// not in the constructor.
std::shared_ptr<QOVAShareView> QOVAShareView::initWithParams(const ShareParams& params)
{
    const device::Info info = device::info();
    auto sheet = std::make_shared<QOVAShareView>(ui::Rect{0, 0, info.screenWidth, info.screenHeight});
    // A null parameter map becomes an empty one, so the later *paramsDict dereferences in the
    // handlers always have a map.
    sheet->paramsDict = params ? params : std::make_shared<QVariantMap>();
    sheet->shareType = safeIntForKey(*sheet->paramsDict, QStringLiteral("type"));
    // shareType must be read before build, because build picks the heading from it.
    sheet->build();
    // Stored globally so SSOAuthClient::onResp can count a social-network share result against
    // this kind after the sheet has gone.
    QOVAGlobalInstance::sharedInstance()->shareType = sheet->shareType;
    // Appear: the panel rises from below the screen.
    if (auto panel = sheet->shareContentView.lock()) {
        // The panel starts 50 below the bottom edge; on a 667-high screen it rises to top 667 -
        // 165 = 502.
        const double top = sheet->height() - kPanelHeight;
        ui::animate(kAnimationDuration, [panel, top] { panel->setTop(top); });
    }
    return sheet;
}

QOVAShareView::QOVAShareView(const ui::Rect& frame) : ui::View(frame)
{
    setUserInteractionEnabled(true);
}

QOVAShareView::~QOVAShareView() = default;

// Kinds without a case, such as app, web view, tag or user shares, get the generic heading.
QString QOVAShareView::headingForKind(int kind)
{
    switch (kind) {
    case QOVAShareUtils::kShareSuit:
        return QStringLiteral("分享这个搭配");
    case QOVAShareUtils::kShareGoods:
        return QStringLiteral("分享这个商品");
    case QOVAShareUtils::kShareMedia:
        return QStringLiteral("分享这个主题");
    case QOVAShareUtils::kShareTStage:
        return QStringLiteral("分享这个T台");
    case QOVAShareUtils::kShareBroadcast:
        return QStringLiteral("分享这个店主广播");
    default:
        return QStringLiteral("分享");
    }
}

void QOVAShareView::build()
{
    const double W = width();
    const double H = height();
    setBackgroundColor(ui::Color::black().withAlpha(0.6));

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    std::weak_ptr<QOVAShareView> weak = self();
    // Held weakly so the gesture does not keep the sheet alive after it leaves the window.
    tap->addAction([weak](ui::GestureRecognizer&) {
        if (auto sheet = weak.lock())
            sheet->tapTheCancelButton();
    });
    // Touches still reach the buttons; shouldReceiveTouch additionally keeps button touches from
    // counting as a cancel tap.
    tap->setCancelsTouchesInView(false);
    tap->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self()));
    addGestureRecognizer(tap);

    // Same off-screen top that dismissViewWithBlock slides back to, so appearing and leaving move
    // over the same path.
    auto panel = std::make_shared<ui::View>(ui::Rect{0, H + 50, W, kPanelHeight});
    panel->setBackgroundColor(ui::Color::white(1, 0.9));
    addSubview(panel);
    shareContentView = panel;

    // The heading has a negative top, so it sits above the panel and moves with it, making the
    // visible sheet 165 + 50 high.
    auto heading = std::make_shared<ui::Label>(ui::Rect{0, -kTitleHeight, W, kTitleHeight});
    heading->setBackgroundColor(ui::Color::white(0.91, 0.9));
    heading->setFont(ui::Font::boldSystemFont(17));
    heading->setTextAlignment(ui::TextAlignment::Center);
    heading->setTextColor(ui::Color::white(14.0 / 255));
    heading->setText(headingForKind(shareType));
    panel->addSubview(heading);
    shareTitle = heading;

    // Each row pairs a handler as a member-function pointer with the weak member to fill, so the
    // loop can wire all four targets the same way.
    struct Target {
        const char* picture;
        const char16_t* title;
        void (QOVAShareView::*action)();
        std::weak_ptr<ui::Button> QOVAShareView::*slot;
    };
    const Target targets[] = {
        {"shareButton_WeiXin.png", u"微信", &QOVAShareView::shareToWeiXin, &QOVAShareView::shareButton_WeiXin},
        {"shareButton_Friends.png", u"朋友圈", &QOVAShareView::shareToFriends, &QOVAShareView::shareButton_Friends},
        {"shareButton_Sina.png", u"新浪微博", &QOVAShareView::shareToSina, &QOVAShareView::shareButton_Sina},
        {"shareButton_QZone.png", u"QQ空间", &QOVAShareView::shareToQZone, &QOVAShareView::shareButton_QZone},
    };
    double left = 0;
    for (const Target& target : targets) {
        // Each button is a quarter of the width and starts at the previous right edge; on a
        // 375-wide sheet the lefts are 0, 93.75, 187.5 and 281.25.
        auto button = targetButton(QString::fromLatin1(target.picture), ui::Rect{left, 10, W * 0.25, 60});
        const auto action = target.action;
        button->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto sheet = weak.lock())
                ((*sheet).*action)();
        });
        // The button must be in the panel before setTitleWithButton, which adds the caption to the
        // button's superview.
        panel->addSubview(button);
        setTitleWithButton(button, QString::fromUtf16(target.title));
        // Only a weak reference is kept; the panel owns the button.
        this->*(target.slot) = button;
        left = button->right();
    }

    auto cancel = std::make_shared<ui::Button>(ui::Rect{30, 105, W - 60, 45});
    // The white background is an image sized to the button's frame, so it has to be made after the
    // frame is set.
    cancel->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::white(), cancel->frame().size),
                               ui::ControlStates::Normal);
    cancel->setTitle(QStringLiteral("取消"), ui::ControlStates::Normal);
    cancel->setTitleColor(ui::Color::rgb255(255, 121, 168), ui::ControlStates::Normal);
    cancel->titleLabel()->setFont(ui::Font::boldSystemFont(15));
    cancel->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto sheet = weak.lock())
            sheet->tapTheCancelButton();
    });
    panel->addSubview(cancel);
    cancelButton = cancel;
}

void QOVAShareView::setTitleWithButton(const std::shared_ptr<ui::Button>& button, const QString& title)
{
    // The caption sits directly under the button at the same left and is a quarter of the sheet's
    // width wide.
    auto label = std::make_shared<ui::Label>(ui::Rect{button->left(), button->bottom(), width() * 0.25, 20});
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::black());
    label->setFont(ui::Font::boldSystemFont(12));
    label->setText(title);
    // With no superview the caption is silently dropped.
    if (auto parent = button->superview())
        parent->addSubview(label);
}

bool QOVAShareView::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch)
{
    // Any touch landing on a button goes to that button; a touch on the backdrop, panel or heading
    // fires the cancel tap.
    return !std::dynamic_pointer_cast<ui::Button>(touch.view());
}

void QOVAShareView::dismissViewWithBlock(std::function<void()> block)
{
    // Set before the animation starts so that taps during the slide-away are ignored by every
    // handler.
    dismissing_ = true;
    auto panel = shareContentView.lock();
    std::weak_ptr<QOVAShareView> weak = self();
    const double hiddenTop = height() + 50;
    ui::animate(
        kAnimationDuration,
        [this, panel, hiddenTop] {
            setBackgroundColor(ui::Color::clear());
            if (panel)
                panel->setTop(hiddenTop);
        },
        [weak, block = std::move(block)](bool) {
            // The completion removes the sheet only if something still owns it, but it runs the
            // block either way.
            if (auto sheet = weak.lock())
                sheet->removeFromSuperview();
            if (block)
                block();
        });
}

// Chat and moments differ only in the final argument of the send call (0 here, 1 in
// shareToFriends) and in the global timeline flag set afterwards.
void QOVAShareView::shareToWeiXin()
{
    if (dismissing_)
        return;
    if (auto app = QOVAAppDelegate::shared())
        app->sendMediaToWeixin(ui::Image(), QString(), safeStringForKey(*paramsDict, QStringLiteral("content")),
                               safeStringForKey(*paramsDict, QStringLiteral("shareLink")), 0);
    dismissViewWithBlock(nullptr);
    QOVAGlobalInstance::sharedInstance()->isShareWxTimeline = false;
    countShare(shareType, kChatChosen);
}

void QOVAShareView::shareToFriends()
{
    if (dismissing_)
        return;
    if (auto app = QOVAAppDelegate::shared())
        app->sendMediaToWeixin(ui::Image(), QString(), safeStringForKey(*paramsDict, QStringLiteral("content")),
                               safeStringForKey(*paramsDict, QStringLiteral("shareLink")), 1);
    dismissViewWithBlock(nullptr);
    QOVAGlobalInstance::sharedInstance()->isShareWxTimeline = true;
    countShare(shareType, kMomentsChosen);
}

void QOVAShareView::choosePlatform(int platform)
{
    // The platform is stored twice: as a string that becomes the reply key, and as a one-element
    // list for the request.
    paramsDict->insert(kSharePlatform, QString::number(platform));
    paramsDict->insert(kShareToPlatformIds, QVariantList{platform});
}

void QOVAShareView::shareToSina()
{
    if (dismissing_)
        return;
    choosePlatform(socialnotify::kSharePlatformMicroblog);
    const auto user = QOVAAccountStore::defaultStore()->userInfo();
    // Without a signed-in user or a bound microblog account, the sheet starts the authorisation
    // flow and closes; the choice is counted in both cases.
    if (user && (user->oAuthInfo & UserInfo::BoundMicroblog)) {
        platformConfirm();
    } else {
        if (auto app = QOVAAppDelegate::shared())
            app->presentWeiboAuthWithBindType(socialnotify::kAccountMicroblog);
        dismissViewWithBlock(nullptr);
    }
    countShare(shareType, kMicroblogChosen);
}

void QOVAShareView::shareToQZone()
{
    if (dismissing_)
        return;
    choosePlatform(socialnotify::kSharePlatformSocialNetwork);
    if (auto app = QOVAAppDelegate::shared())
        app->sendMediaToQQWithImageURL(shareImage, QString(), safeStringForKey(*paramsDict, QStringLiteral("content")),
                                       safeStringForKey(*paramsDict, QStringLiteral("shareLink")));
    dismissViewWithBlock(nullptr);
    countShare(shareType, kZoneChosen);
}

void QOVAShareView::platformConfirm()
{
    // Web-view shares go straight to the service and keep the sheet open until the reply; every
    // other kind pushes the share-text screen with the same parameter map, so its additions land
    // in this dictionary.
    if (shareType == QOVAShareUtils::kShareWebView) {
        sendShareRequest();
        return;
    }
    auto app = QOVAAppDelegate::shared();
    auto stack = app && app->mainTabViewController ? app->mainTabViewController->navigationController() : nullptr;
    if (stack)
        stack->pushViewController(QOVAShareTextViewController::initWithParams(paramsDict), true);
    dismissViewWithBlock(nullptr);
}

void QOVAShareView::sendShareRequest()
{
    auto panel = shareContentView.lock();
    // The panel is disabled so no second target can be tapped while the request is pending; the
    // reply enables it again.
    if (panel)
        panel->setUserInteractionEnabled(false);
    // The sheet is kept until the reply: a share the user cancelled meanwhile
    // still gets its tip, but no second dismissal and no second outcome.
    auto sheet = self();
    QOVADotNetAPIManager::shareWithParams(*paramsDict, [sheet](const QVariantMap& data,
                                                               const std::optional<net::Error>& error) {
        if (auto panel = sheet->shareContentView.lock())
            panel->setUserInteractionEnabled(true);
        // On a request error the sheet stays open with its panel enabled again, so the user can
        // retry.
        if (error) {
            CommonUtils::popTipWithMessage(kTryAgainLater);
            return;
        }
        // If Share_Platform holds "N", the status is read from data["N"]; a reply without that key
        // changes nothing and leaves the sheet open.
        const QString key = safeStringForKey(*sheet->paramsDict, kSharePlatform);
        if (!data.contains(key))
            return;
        const int platform = key.toInt();
        // Captured from dismissing_ before any closing, so a sheet the user cancelled meanwhile
        // still shows its tip but gets no authorisation prompt, second dismissal or outcome
        // notification.
        const bool open = !sheet->dismissing_;
        auto app = QOVAAppDelegate::shared();
        // Tips go to the window rather than the sheet, which may be leaving.
        auto window = app ? std::static_pointer_cast<ui::View>(app->window) : nullptr;
        auto tipInWindow = [window](const QString& text) {
            if (window)
                CommonUtils::popTipWithMessage(text, window);
            else
                CommonUtils::popTipWithMessage(text);
        };
        auto closeWith = [sheet, platform, open](const QString& outcome) {
            if (open)
                sheet->dismissViewWithBlock([platform, outcome] { CommonUtils::postNotifyCenterName(outcome, platform); });
        };
        // Statuses 0 and 2 close with a failure, 1 closes with a success and counts it, while 3
        // and unknown values leave the sheet open.
        switch (safeIntForKey(data, key)) {
        case 0:
            tipInWindow(QStringLiteral("未授权"));
            if (app && open)
                app->presentWeiboAuthWithBindType(platform);
            closeWith(socialnotify::kShareUtilsFailed);
            break;
        case 1:
            tipInWindow(QStringLiteral("分享成功"));
            countShare(sheet->shareType, kMicroblogShared);
            closeWith(socialnotify::kShareUtilsSuccess);
            break;
        case 2:
            tipInWindow(kTryAgainLater);
            closeWith(socialnotify::kShareUtilsFailed);
            break;
        case 3:
            tipInWindow(QStringLiteral("不能重复分享哦"));
            break;
        default:
            break;
        }
    });
}

std::function<void()> QOVAShareView::cancelNotice() const
{
    // A web page hears that its share was cancelled.
    const bool webPage = shareType == QOVAShareUtils::kShareWebView;
    // Decided when the notice is made, before the sheet leaves; kinds other than web view post
    // nothing on cancel.
    return [webPage] {
        if (webPage)
            CommonUtils::postNotifyCenterName(socialnotify::kShareUtilsFailed, socialnotify::kSharePlatformCancelled);
    };
}

void QOVAShareView::tapTheCancelButton()
{
    if (dismissing_)
        return;
    dismissViewWithBlock(cancelNotice());
}

// Unlike a tap on cancel, this closes at once with no animation and runs the cancel notice
// synchronously; a second call does nothing.
void QOVAShareView::closeForNewScreen()
{
    if (dismissing_)
        return;
    dismissing_ = true;
    const auto notice = cancelNotice();
    removeFromSuperview();
    notice();
}
