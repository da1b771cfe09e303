// The publish form's sending ("suit.set", then "suit.share" unawaited) and
// its share toggles with the account binding they may need.

#include "outfits/detail/DiaryInfoViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVAAccountStore.h"
#include "app/QOVAAppLinkManager.h"
#include "app/SocialNotifications.h"
#include "app/WeiboAuthScreen.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/views/button.h"
#include "platform/views/navigation_controller.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

namespace {

qint64 bindingBit(int platform)
{
    // Microblog maps to its own bit. Every other platform value maps to the social-network bit.
    return platform == socialnotify::kAccountMicroblog ? UserInfo::BoundMicroblog : UserInfo::BoundSocialNetwork;
}

} // namespace

bool DiaryInfoViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::LeftPressed || op == QOVANaviBarDelegate::Op::RightPressed;
}

void DiaryInfoViewController::naviBarLeftPressed(ui::Button&)
{
    // Both closing paths are tried, so the form closes whether it was pushed onto a stack or
    // presented.
    if (auto stack = navigationController())
        stack->popViewControllerAnimated(true);
    if (presentingViewController())
        dismissViewControllerAnimated(true);
}

void DiaryInfoViewController::naviBarRightPressed(ui::Button&)
{
    sendRequest();
}

// Share toggles -------------------------------------------------------------------------

void DiaryInfoViewController::sinaPressed()
{
    toggleShare(socialnotify::kAccountMicroblog);
}

void DiaryInfoViewController::qZonePressed()
{
    toggleShare(socialnotify::kAccountSocialNetwork);
}

void DiaryInfoViewController::setShare(int platform, bool on)
{
    const bool microblog = platform == socialnotify::kAccountMicroblog;
    (microblog ? isShareWeibo_ : isShareQQ_) = on;
    auto button = (microblog ? shareToSinaButton : shareToQzoneButton).lock();
    if (!button)
        return;
    const QString name = microblog ? QStringLiteral("shareToSina@2x.png") : QStringLiteral("shareToQzone@2x.png");
    // The off state uses the same image name with a "g_" prefix.
    button->setImage(CommonUtils::imageFromFile(on ? name : QStringLiteral("g_") + name), ui::ControlStates::Normal);
}

void DiaryInfoViewController::toggleShare(int platform)
{
    // Unregistered users get the login screen, and the toggle stays as it was.
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        QOVADotNetAPIManager::presentLogin();
        return;
    }
    const bool on = platform == socialnotify::kAccountMicroblog ? isShareWeibo_ : isShareQQ_;
    // Turning sharing off never needs a binding.
    if (on) {
        setShare(platform, false);
        return;
    }
    // oAuthInfo is a bit mask. If the platform's bit is set, sharing turns on at once.
    if (QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo & bindingBit(platform)) {
        setShare(platform, true);
        return;
    }
    // Not bound yet: the binding page, and the form waits for its outcome.
    auto page = makeWeiboAuthScreen(platform, kWeiboAuthBinding);
    if (!page)
        return; // nothing can finish a binding here
    // Earlier observers are dropped before three new ones are added, so only the latest binding
    // attempt is heard.
    stopListening();
    // bindType_ lets bindingEnded know which bit and which toggle to set.
    bindType_ = platform;
    std::weak_ptr<DiaryInfoViewController> weak = std::static_pointer_cast<DiaryInfoViewController>(shared_from_this());
    for (const QString& name : {socialnotify::kBindAppSuccess, socialnotify::kBindAppExisted, socialnotify::kBindAppFailed})
        bindObservers_.emplace_back(name, [weak, name](const base::Notification&) {
            if (auto s = weak.lock())
                s->bindingEnded(name);
        });
    screens::directory().appShell.presentModalNavi(page);
}

void DiaryInfoViewController::stopListening()
{
    bindObservers_.clear();
}

void DiaryInfoViewController::bindingEnded(const QString& notification)
{
    // Clearing the observers first means any later notification from the same attempt is ignored.
    stopListening();
    if (notification == socialnotify::kBindAppSuccess) {
        auto store = QOVAAccountStore::defaultStore();
        // The bit is set locally and saved, so later toggles for this platform skip the binding
        // page.
        store->userInfo()->oAuthInfo |= bindingBit(bindType_);
        setShare(bindType_, true);
        CommonUtils::popTipWithMessage(QStringLiteral("绑定成功"));
        store->saveChanges();
    } else if (notification == socialnotify::kBindAppExisted) {
        CommonUtils::popTipWithMessage(QStringLiteral("该账号已经和朵拉百搭的另外一个账号绑定过"));
    } else {
        CommonUtils::popTipWithMessage(QStringLiteral("绑定失败，请稍后再试"));
    }
}

// Sending -----------------------------------------------------------------------------------

void DiaryInfoViewController::sendRequest()
{
    // sending_ stays set until replied runs, so a second tap cannot start a second request.
    if (sending_)
        return;
    sending_ = true;
    auto waiting = waitingView();
    view()->bringSubviewToFront(waiting.get());
    waiting->startAnimating();
    view()->endEditing(true);
    QOVAGlobalInstance::sharedInstance()->userInfoChanged |= QOVAGlobalInstance::ChangedOwnOutfits;

    // Only registered users have the stored vote status updated with the share choices.
    if (QOVADotNetAPIManager::isUserRegistered()) {
        auto& defaults = base::UserDefaults::standard();
        defaults.setInteger(kLastVoteStatusKey,
                            voteStatusAfterSend(defaults.integerForKey(kLastVoteStatusKey), isShareWeibo_, isShareQQ_));
        defaults.synchronize();
    }

    auto suit = suitData();
    const bool isNew = !isEditing();
    const qint64 now = qint64(base::now());
    if (isNew) {
        suit->createTime = int(now);
        // A new outfit gets a client-made id from the current time and the last id this form
        // handed out; lastClientSuitId_ keeps that id for the next call.
        suit->suitId = clientSuitId(now, lastClientSuitId_);
        lastClientSuitId_ = suit->suitId;
    }
    if (auto text = textView.lock())
        suit->content = text->text();
    QList<qint64> outfitGoods;
    for (const auto& g : suit->goodsArray)
        outfitGoods << g->goodsId;
    // goodsIdsToSend is given both the ids added in this form and the outfit's own goods.
    const QList<qint64> goodsIds = goodsIdsToSend(addedGoodsIds_, outfitGoods);
    QList<int> platformIds;
    if (isShareWeibo_)
        platformIds << socialnotify::kAccountMicroblog;
    if (isShareQQ_)
        platformIds << socialnotify::kAccountSocialNetwork;
    // The right button stays disabled until replied turns it back on.
    if (auto bar = navBar.lock(); bar && bar->rightButton)
        bar->rightButton->setEnabled(false);

    const qint64 asked = suit->suitId;
    std::weak_ptr<DiaryInfoViewController> weak = std::static_pointer_cast<DiaryInfoViewController>(shared_from_this());
    QOVADotNetAPIManager::addOrModifySuit(
        asked, isNew ? passedImage : ui::Image(), suit->content, suit->createTime, now, goodsIds, suitFrom,
        isNew ? activityId : 0, [weak, isNew, platformIds](const QVariantMap&, const DotNetError& error) {
            if (auto self = weak.lock())
                self->replied(isNew, error ? error->message : QString(), error ? QList<int>() : platformIds);
        });
}

void DiaryInfoViewController::replied(bool isNew, const QString& errorText, const QList<int>& platformIds)
{
    sending_ = false;
    if (auto bar = navBar.lock(); bar && bar->rightButton)
        bar->rightButton->setEnabled(true);
    const bool failed = !errorText.isNull();

    if (failed && isNew)
        suitData()->suitId = 0; // the next send takes a fresh id
    // Sharing goes out only after success, with no handler and without waiting for its reply.
    if (!failed && !platformIds.isEmpty())
        QOVADotNetAPIManager::shareSuitWithImage(passedImage, suitData()->suitId, 0, QString(), platformIds, {});
    if (failed) {
        // The form stays as it was, for another try.
        waitingView()->stopAnimating();
        view()->setUserInteractionEnabled(true);
        CommonUtils::popTipWithMessage(errorText);
        return;
    }
    // An edit just pops back with sharing already sent; only a new outfit goes on to
    // uploadSuccess.
    if (!isNew) {
        waitingView()->stopAnimating();
        if (auto stack = navigationController())
            stack->popViewControllerAnimated(true);
        return;
    }
    uploadSuccess();
}

void DiaryInfoViewController::uploadSuccess()
{
    waitingView()->stopAnimating();
    view()->setUserInteractionEnabled(true);
    auto global = QOVAGlobalInstance::sharedInstance();
    if (auto user = global->userData())
        ++user->pfeedCount;
    // suitFrom 1 marks the tiled list for refresh and 0 the real one; any other value refreshes
    // neither.
    if (suitFrom == 1)
        global->shouldRefreshBeautySuitListTiling = true;
    else if (suitFrom == 0)
        global->shouldRefreshBeautySuitListReal = true;
    auto keep = shared_from_this(); // popping releases the form
    if (auto stack = navigationController())
        stack->popToRootViewControllerAnimated(false);
    auto& router = QOVAAppLinkManager::sharedManager();
    // An activity jump takes priority over the suitFrom destinations.
    if (shouldJumpToActivityDetail)
        router.goActivityDetail(activityId, true);
    else if (suitFrom == 0)
        router.goRealSuit(true);
    else if (suitFrom == 1)
        router.goTileSuit(true);
}
