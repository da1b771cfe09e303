/*
 * Runs the share-text editor. initWithParams keeps a shared parameter map, and viewDidLoad fills a
 * text box from its "content" entry and adds a remaining-characters counter and a bar whose
 * confirm button calls sureShareButton. textViewDidChange keeps the text below kMaxLength and
 * refreshes the counter. sureShareButton writes the typed text back into the same map and sends
 * it, and its callback reads the response entry named by the platform to pick a tip, an account
 * binding or the pop back.
 */
#include "app/QOVAShareTextViewController.h"

#include "app/QOVAAppDelegate.h"
#include "app/SocialNotifications.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/RecordReaders.h"
#include "core/ZNExtended.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/QOVAWaitingView.h"

namespace {

const QString kEditorContent = QStringLiteral("content");
const QString kEditorSharePlatform = QStringLiteral("Share_Platform");
// Shown both when the request fails and when the service answers code 2.
const QString kEditorTryAgainLater = QStringLiteral("分享失败，请稍后再试~");

} // namespace

std::shared_ptr<QOVAShareTextViewController> QOVAShareTextViewController::initWithParams(const ShareParams& params)
{
    auto screen = std::make_shared<QOVAShareTextViewController>();
    // A null map is replaced by an empty one, so the later *paramsDict reads never dereference
    // null.
    screen->paramsDict = params ? params : std::make_shared<QVariantMap>();
    return screen;
}

QOVAShareTextViewController::QOVAShareTextViewController() = default;
QOVAShareTextViewController::~QOVAShareTextViewController() = default;

// Uses the invitation wording only for kShareApp; any platform other than the two known ones gets
// the plain title.
QString QOVAShareTextViewController::titleForPlatform(int platform, int shareType)
{
    const bool invitation = shareType == QOVAShareUtils::kShareApp;
    if (platform == socialnotify::kSharePlatformSocialNetwork)
        return invitation ? QStringLiteral("邀请QQ好友") : QStringLiteral("分享到QQ空间");
    if (platform == socialnotify::kSharePlatformMicroblog)
        return invitation ? QStringLiteral("邀请新浪微博好友") : QStringLiteral("分享到新浪微博");
    return QStringLiteral("分享");
}

void QOVAShareTextViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));

    auto box = std::make_shared<QOVAPlaceholderTextView>(ui::Rect{15, 75, W - 30, 140});
    box->setBackgroundColor(ui::Color::white());
    box->setTextColor(ui::Color::black());
    box->setFont(ui::Font::systemFont(12));
    box->layer().setBorderWidth(0.5);
    box->layer().setBorderColor(ui::Color::rgb255(153, 153, 153));
    box->setPlaceholder(QStringLiteral("说点什么吧~"));
    box->setDelegate(std::weak_ptr<ui::TextViewDelegate>(
        std::static_pointer_cast<QOVAShareTextViewController>(shared_from_this())));
    QString proposed = safeStringForKey(*paramsDict, kEditorContent);
    // The proposed text is held tighter than what the user may type.
    if (proposed.size() >= kProposedLength)
        proposed = truncatedToLength(proposed, kProposedLength - 1);
    box->setText(proposed);
    textCount = int(box->text().size());
    view()->addSubview(box);
    placeholderTextView = box;

    // The counter's right edge is at W - 15, which lines up with the box's right edge (15 + W -
    // 30).
    auto counter = std::make_shared<ui::Label>(ui::Rect{W - 145, box->bottom() + 5, 130, 15});
    counter->setTextAlignment(ui::TextAlignment::Center);
    counter->setFont(ui::Font::boldSystemFont(12));
    counter->setTextColor(ui::Color::rgb255(102, 102, 102));
    counter->setBackgroundColor(ui::Color::clear());
    view()->addSubview(counter);
    numLabel = counter;
    showCount();

    auto bar = NaviBarView::create(1, 5);
    bar->rightButton->setImage(ui::Image::named(QStringLiteral("navi_redSure@2x.png")), ui::ControlStates::Normal);
    // The button's handler holds the screen weakly, so the bar it owns doesn't keep it alive.
    std::weak_ptr<QOVAShareTextViewController> weak =
        std::static_pointer_cast<QOVAShareTextViewController>(shared_from_this());
    bar->rightButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->sureShareButton();
    });
    bar->delegate = std::weak_ptr<QOVANaviBarDelegate>(weak.lock());
    bar->setTitle(titleForPlatform(safeIntForKey(*paramsDict, kEditorSharePlatform),
                                   safeIntForKey(*paramsDict, QStringLiteral("type"))));
    view()->addSubview(bar);
}

void QOVAShareTextViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    if (auto box = placeholderTextView.lock())
        box->becomeFirstResponder();
}

void QOVAShareTextViewController::showCount()
{
    // Shows kMaxLength minus the current count; 40 typed characters read as 100 left.
    if (auto counter = numLabel.lock())
        counter->setText(QStringLiteral("还可以输入%1个字").arg(kMaxLength - textCount));
}

void QOVAShareTextViewController::textViewDidChange(ui::TextView& textView)
{
    // Once the text reaches 140 characters, it is cut back with a limit of 139, so a 150-character
    // paste leaves the counter at 1 or more.
    if (textView.text().size() >= kMaxLength)
        textView.setText(truncatedToLength(textView.text(), kMaxLength - 1));
    textCount = int(textView.text().size());
    showCount();
}

void QOVAShareTextViewController::sureShareButton()
{
    // One share at a time: a press while it is on its way does nothing.
    if (sharing_)
        return;
    // Cleared again in the callback, except after a success, so a failure lets the user press
    // again.
    sharing_ = true;
    auto box = placeholderTextView.lock();
    // An empty box leaves the map's original content in place rather than sending empty text.
    if (box && !box->text().isEmpty())
        paramsDict->insert(kEditorContent, box->text());
    waitingView()->startAnimating();
    std::weak_ptr<QOVAShareTextViewController> weak =
        std::static_pointer_cast<QOVAShareTextViewController>(shared_from_this());
    QOVADotNetAPIManager::shareWithParams(*paramsDict, [weak](const QVariantMap& data,
                                                              const std::optional<net::Error>& error) {
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->waitingView()->stopAnimating();
        screen->sharing_ = false;
        // Any request error ends in the retry tip; the response data is not read.
        if (error) {
            CommonUtils::popTipWithMessage(kEditorTryAgainLater);
            return;
        }
        // The platform entry, read as text, names the response entry that holds the result code.
        // If the platform is absent or the response lacks that entry, the callback ends with no
        // tip.
        const QString key = textAsItComes(*screen->paramsDict, kEditorSharePlatform);
        if (key.isEmpty() || !data.contains(key))
            return;
        const int platform = key.toInt();
        // 0 asks the app to bind the platform's account, 1 is success, 2 and 3 show tips, and any
        // other code is ignored.
        switch (safeIntForKey(data, key)) {
        case 0:
            CommonUtils::popTipWithMessage(QStringLiteral("未授权"));
            if (auto app = QOVAAppDelegate::shared())
                app->presentWeiboAuthWithBindType(platform);
            break;
        case 1: {
            screen->sharing_ = true; // shared: the screen is leaving
            CommonUtils::popTipWithMessage(QStringLiteral("分享成功"));
            const int shareType = safeIntForKey(*screen->paramsDict, QStringLiteral("type"));
            // Only the microblog and social-network platforms send a statistics call; no
            // completion is passed.
            if (platform == socialnotify::kSharePlatformMicroblog)
                QOVADotNetAPIManager::shareStatisticsWithShareType(shareType, 106, nullptr);
            else if (platform == socialnotify::kSharePlatformSocialNetwork)
                QOVADotNetAPIManager::shareStatisticsWithShareType(shareType, 108, nullptr);
            if (auto stack = screen->navigationController())
                stack->popViewControllerAnimated(true);
            break;
        }
        case 2:
            CommonUtils::popTipWithMessage(kEditorTryAgainLater);
            break;
        case 3:
            CommonUtils::popTipWithMessage(QStringLiteral("不能重复分享哦"));
            break;
        default:
            break;
        }
    });
}
