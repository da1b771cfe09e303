// The app-wide observers the "我的" tab keeps while the tab bar lives: the
// start-up settings, the unread counts of the poll (the notice bar and the
// tab's badge) and the session expiry.

#include "profile/HomePageViewController.h"
#include "profile/ProfileMetrics.h"

#include "ui/QOVARefreshHeaderView.h"

#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/ZNExtended.h"
#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"
#include "platform/net/image_downloader.h"
#include "platform/views/button.h"
#include "platform/views/label.h"

void HomePageViewController::getInitSuccess(const base::Notification& notification)
{
    if (notification.object.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap data = notification.object.toMap();
    auto& defaults = base::UserDefaults::standard();
    const QString imageBaseURL = safeStringForKey(data, QStringLiteral("imageBaseURL"));
    if (!imageBaseURL.isEmpty() && imageBaseURL != defaults.stringForKey(QStringLiteral("imageBaseURL"))) {
        defaults.setString(QStringLiteral("imageBaseURL"), imageBaseURL);
        defaults.synchronize();
    }
    const QString helpUrl = safeStringForKey(data, QStringLiteral("helpUrl"));
    if (!helpUrl.isEmpty()) {
        defaults.setString(QStringLiteral("helpUrl"), helpUrl);
        defaults.synchronize();
    }
    const int tagsUpdated = safeIntForKey(data, QStringLiteral("tagsUpdated"));
    defaults.setInteger(QStringLiteral("tagsUpdated"), tagsUpdated);
    defaults.setInteger(QStringLiteral("suitUpdated"), tagsUpdated);
    defaults.synchronize();
    auto* global = QOVAGlobalInstance::sharedInstance();
    global->qBoxUploadUrl = safeStringForKey(data, QStringLiteral("QBoxUploadUrl"));
    global->qBoxUploadToken = safeStringForKey(data, QStringLiteral("QBoxUploadToken"));
    global->addTaobaoSche = safeBoolForKey(data, QStringLiteral("addTaobaoSche"));
    global->taobaoSche = safeStringForKey(data, QStringLiteral("taobaoSche"));
    global->useTaobaoJs = safeBoolForKey(data, QStringLiteral("useTaobaoJs"));
    global->goodsOpenSwitch = safeIntForKey(data, QStringLiteral("goodsOpenSwitch"));
    global->refreshImageUrl = safeStringForKey(data, QStringLiteral("refreshBackgroundImage"));
    if (global->refreshImageUrl.isEmpty())
        return;
    if (auto downloader = net::ImageDownloader::shared())
        downloader->downloadImage(CommonUtils::createImageUrl(global->refreshImageUrl),
                                  [](const ui::Image& image, const std::optional<net::Error>& error) {
                                      if (!error && !image.isNull())
                                          CommonUtils::postNotifyCenterName(kDownloadRefreshImageDone, QVariant());
                                  });
}

void HomePageViewController::getNotifySuccess(const base::Notification& notification)
{
    const QVariantMap reply = notification.object.toMap();
    newNotifyCount = safeIntForKey(reply, QStringLiteral("count"));
    newSessionCount = safeIntForKey(reply, QStringLiteral("messageBoardCount"));
    auto* global = QOVAGlobalInstance::sharedInstance();
    // A notice opened from a push was read already; the poll may not know yet.
    if (global->shouldReduceUnreadCount) {
        newNotifyCount = std::max(0, newNotifyCount - 1);
        global->shouldReduceUnreadCount = false;
    }
    global->shouldRefreshNotifyList = newNotifyCount > 0;
    global->shouldRefreshSessionList = newSessionCount > 0;
    tabBadgeValue = newNotifyCount + newSessionCount;
    if (auto app = QOVAAppDelegate::shared(); app && app->mainTabViewController)
        app->mainTabViewController->updateBadgeValue(tabBadgeValue, true);
    showNotifyCount();
}

void HomePageViewController::showNotifyCount()
{
    const int n = newSessionCount + newNotifyCount;
    if (auto label = notifyLabel())
        label->setText(QStringLiteral("你有%1条新消息").arg(n));
    if (auto button = notifyButton())
        button->setHidden(n < 1);
    if (auto table = tableView()) {
        // While the notice bar shows, the list ends at its top: no row lies
        // under the bar, shows through it or loses its taps to it.
        const double listBottom = profile::screenHeight() - kTabBarHeight;
        table->setHeight(n < 1 ? listBottom : listBottom - kNoticeBarHeight);
        table->reloadData();
    }
}

void HomePageViewController::notifyButtonPressed()
{
    goNotifyViewWithCommunicateType(0);
}

void HomePageViewController::sessionWrong()
{
    // A burst of expired replies raises one alert: the observer goes (after
    // this call, which it is running) and later posts find nobody.
    if (sessionExpired_)
        return;
    sessionExpired_ = true;
    std::weak_ptr<int> alive = alive_;
    base::onMain([this, alive] {
        if (!alive.expired())
            sessionObserver_ = base::ScopedObserver();
    });
    sessionAlert_ = std::make_shared<ui::AlertView>(QString(), QStringLiteral("登录信息超时，请重新登录"),
                                                    std::weak_ptr<ui::AlertViewDelegate>(
                                                        std::static_pointer_cast<ui::AlertViewDelegate>(self())),
                                                    QStringLiteral("确定"));
    sessionAlert_->show();
}

bool HomePageViewController::implements(ui::AlertViewDelegate::Op op) const
{
    return op == ui::AlertViewDelegate::Op::ClickedButtonAtIndex;
}

void HomePageViewController::clickedButtonAtIndex(ui::AlertView&, int)
{
    sessionAlert_.reset();
    QOVADotNetAPIManager::forgetExpiredSession();
    if (auto app = QOVAAppDelegate::shared())
        app->runLoginNaviController();
}
