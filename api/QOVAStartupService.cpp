// Start-up and notices: the version check, the start-up call with the global
// state it fills, the push token registration that waits for it, the notice
// list and settings, the unread counts and advertisement taps.

#include "api/QOVAServiceSupport.h"
#include "api/QOVAStartupGate.h"

#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "core/StartupContentData.h"
#include "platform/device/device_info.h"

#include <QCoreApplication>

#include <mutex>

using servicesupport::listReply;
using servicesupport::pageParams;
using servicesupport::sendGet;

namespace startupservice {

// Names posted through CommonUtils::postNotifyCenterName. The start-up success name carries the
// start-up reply data. The session name is posted whenever servicesupport::isSessionRejected
// accepts the error of user.init or notify.getUnreadCount. The unread name carries the unread
// count reply.
const QString kInitSuccessNotification = QStringLiteral("GET_INIT_SUCCESS");
const QString kSessionWrongNotification = QStringLiteral("SESSION_WRONG");
const QString kUnreadCountNotification = QStringLiteral("GET_UNREAD_NOTIFY_COUNT_SUCCESS");

// With a 0.5 second spacing and 10 checks, a caller waits at most 10 × 0.5 = 5 seconds before the
// gate forces itself open.
constexpr double kGateCheckInterval = 0.5;
constexpr int kGateChecks = 10;
// Used when the reply's goodsBuyLimit is below 1. For example, 0 or -3 both become 5, while 2
// stays 2.
constexpr int kDefaultGoodsBuyLimit = 5;

// Serialises every read and assignment of the stored address callback between
// setAddressLibrarySync and takeStartupReply.
std::mutex addressSyncMutex;
// Returns the one stored callback, built on first use as a function-local static. Callers must
// hold addressSyncMutex while they read or assign it.
std::function<void(int)>& addressSync()
{
    static auto* sync = new std::function<void(int)>; // never destroyed: it may hold the app's objects
    return *sync;
}

// Each call schedules a single check after 0.5 seconds, and checksLeft counts this check too.
// Starting from 10, the checks fall at 0.5, 1.0 … 5.0 seconds. At the last one checksLeft is 1, so
// the gate is forced open whatever the flag says.
void checkGate(int checksLeft, std::function<void()> then)
{
    base::after(kGateCheckInterval, [checksLeft, then = std::move(then)] {
        auto& flag = QOVAGlobalInstance::sharedInstance()->isInitProcessEnd;
        // Storing true when forcing means every later waitForInitProcessEnd call takes its
        // immediate path instead of polling again.
        if (flag.load() || checksLeft <= 1) {
            flag.store(true);
            then();
            return;
        }
        checkGate(checksLeft - 1, then);
    });
}

// The global state of a successful start-up reply.
void takeStartupReply(const QVariantMap& data)
{
    // Fills the global counters first, then the address sync, then the service info, startup
    // images and icon list, and last the buy limit.
    auto* global = QOVAGlobalInstance::sharedInstance();
    global->unreadSubjectCount = safeIntForKey(data, "unreadThemeCount");
    global->cartCount = safeIntForKey(data, "cartCount");
    global->rushTipStartTime = safeIntForKey(data, "rushTipStartTime");
    global->rushTipEndTime = safeIntForKey(data, "rushTipEndTime");
    // The callback is copied under the lock and called after it is released. This lets the
    // callback itself call setAddressLibrarySync without deadlocking on the non-recursive
    // std::mutex.
    std::function<void(int)> sync;
    {
        std::lock_guard lock(addressSyncMutex);
        sync = addressSync();
    }
    if (sync)
        sync(safeIntForKey(data, "addressVersion"));
    // platformServiceInfo and iconListDataInfo may be null and are then skipped. A missing
    // sub-dictionary still triggers an update, with an empty map.
    if (global->platformServiceInfo)
        global->platformServiceInfo->updateWithDict(
            safeDictionaryForKey(data, "platformServiceInfo").value_or(QVariantMap()));
    global->updateStartupImageInfoArrayWithDict(safeDictionaryForKey(data, "startupImage").value_or(QVariantMap()));
    if (global->iconListDataInfo)
        global->iconListDataInfo->updateWithDict(safeDictionaryForKey(data, "iconList").value_or(QVariantMap()));
    const int buyLimit = safeIntForKey(data, "goodsBuyLimit");
    global->setGoodsBuyLimit(buyLimit < 1 ? kDefaultGoodsBuyLimit : buyLimit);
}

} // namespace startupservice

// When the gate is already open, then runs at once inside this call, before it returns. A null
// then is tolerated on both paths.
void waitForInitProcessEnd(std::function<void()> then)
{
    if (QOVAGlobalInstance::sharedInstance()->isInitProcessEnd.load()) {
        if (then)
            then();
        return;
    }
    startupservice::checkGate(startupservice::kGateChecks, [then = std::move(then)] {
        if (then)
            then();
    });
}

// The version check builds its parameters with constructNoneUidParamDictWithMethod rather than
// sendGet, and passes the reply to block unchanged.
void QOVADotNetAPIManager::getVersionWithBlock(DotNetBlock block)
{
    QOVADotNetClient::sharedClient()->getWithParam(constructNoneUidParamDictWithMethod("user.preLoginInit"),
                                                   std::move(block));
}

void QOVADotNetAPIManager::initInfoWithBlock(DotNetBlock block)
{
    // deviceModel joins the system version and the screen size truncated to whole numbers. For
    // example, version 14.2 with a 390.0 × 844.0 screen gives "14.2 390x844".
    const device::Info device = device::info();
    QVariantMap own;
    safeSetObject(own, "clientVersion", QCoreApplication::applicationVersion());
    own.insert("deviceModel",
               QStringLiteral("%1 %2x%3")
                   .arg(device.systemVersion)
                   .arg(int(device.screenWidth))
                   .arg(int(device.screenHeight)));
    safeSetObject(own, "device", QOVADotNetClient::sharedClient()->deviceToken());
    sendGet("user.init", own, [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        // The gate opens on any reply, error included, so waiting requests go ahead even when
        // start-up failed.
        QOVAGlobalInstance::sharedInstance()->isInitProcessEnd.store(true);
        // block runs before takeStartupReply, so it still sees the previous global values. The
        // success notification is posted only after they are filled.
        if (block)
            block(data, error);
        if (error) {
            if (servicesupport::isSessionRejected(error))
                CommonUtils::postNotifyCenterName(startupservice::kSessionWrongNotification);
            return;
        }
        startupservice::takeStartupReply(data);
        CommonUtils::postNotifyCenterName(startupservice::kInitSuccessNotification, data);
    });
}

// Replaces any earlier callback. An empty function turns the sync off, because takeStartupReply
// skips an empty callback.
void QOVADotNetAPIManager::setAddressLibrarySync(std::function<void(int addressVersion)> sync)
{
    std::lock_guard lock(startupservice::addressSyncMutex);
    startupservice::addressSync() = std::move(sync);
}

void QOVADotNetAPIManager::sendDeviceTokenWithToken(const QString& token, DotNetBlock block)
{
    // The token is stored on the client before the gate check, so a user.init sent after this
    // point includes it through deviceToken().
    QOVADotNetClient::sharedClient()->setDeviceToken(token);
    if (QOVAGlobalInstance::sharedInstance()->isInitProcessEnd.load()) {
        QVariantMap own;
        safeSetObject(own, "device", token);
        sendGet("user.setDevice", own, std::move(block));
        return;
    }
    // Re-enters this method once the gate is open, whether the reply came or the wait ran out. The
    // second pass then takes the sending branch.
    waitForInitProcessEnd([token, block = std::move(block)] { sendDeviceTokenWithToken(token, block); });
}

void QOVADotNetAPIManager::getNotifyListWithPage(int page, int pageSize, RecordListBlock<QOVANotifyData> block)
{
    // The reply is a map from notice id keys to notice dictionaries. Each key becomes that
    // notice's noticeId, and the list is ordered newest created first.
    sendGet("notify.getList", pageParams(page, pageSize),
            listReply<QOVANotifyData>(std::move(block), true, [](const QVariantMap& data) {
                QList<std::shared_ptr<QOVANotifyData>> notices;
                for (auto it = data.cbegin(); it != data.cend(); ++it) {
                    auto notice =
                        std::make_shared<QOVANotifyData>(safeDictionaryForKey(data, it.key()).value_or(QVariantMap()));
                    notice->noticeId = longLongFromValue(it.key());
                    notices.append(notice);
                }
                // stable_sort keeps QVariantMap's string order of keys for equal created values.
                // For example, key "10" stays ahead of key "9".
                std::stable_sort(notices.begin(), notices.end(),
                                 [](const auto& a, const auto& b) { return a->created > b->created; });
                return notices;
            }));
}

void QOVADotNetAPIManager::readNotifyWithNoticeId(qint64 noticeId, DotNetBlock block)
{
    QVariantMap own;
    own.insert("noticeId", noticeId);
    sendGet("notify.read", own, std::move(block));
}

void QOVADotNetAPIManager::getNotifyAntiDisturbWithBlock(DotNetBlock block)
{
    sendGet("notify.getAntiDisturb", {}, std::move(block));
}

void QOVADotNetAPIManager::setNotifyAntiDisturbWithIsReceiveOfficial(bool isReceiveOfficial, bool isReceiveNewFans,
                                                                     bool isReceiveComment, bool isReceiveChatSend,
                                                                     bool isAntiDisturb, int startTime, int endTime,
                                                                     DotNetBlock block)
{
    QVariantMap own;
    // Each boolean is sent as the integer 1 or 0. The quiet period goes as the raw startTime and
    // endTime values.
    own.insert("isReceiveOfficial", isReceiveOfficial ? 1 : 0);
    own.insert("isReceiveNewFans", isReceiveNewFans ? 1 : 0);
    own.insert("isReceiveComment", isReceiveComment ? 1 : 0);
    own.insert("isReceiveChatSend", isReceiveChatSend ? 1 : 0);
    own.insert("isAntiDisturb", isAntiDisturb ? 1 : 0);
    own.insert("startTime", startTime);
    own.insert("endTime", endTime);
    sendGet("notify.setAntiDisturb", own, std::move(block));
}

void QOVADotNetAPIManager::getUnreadNotifyCountWithBlock(DotNetBlock block)
{
    // As in initInfoWithBlock, block runs before the global flags change. The session notice is
    // posted only for errors that isSessionRejected accepts.
    sendGet("notify.getUnreadCount", {}, [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        if (block)
            block(data, error);
        if (error) {
            if (servicesupport::isSessionRejected(error))
                CommonUtils::postNotifyCenterName(startupservice::kSessionWrongNotification);
            return;
        }
        auto* global = QOVAGlobalInstance::sharedInstance();
        global->hasNewFeedbackReply = safeBoolForKey(data, "hasNewFeedbackReply");
        global->hasNewBroadcast = safeBoolForKey(data, "hasNewBroadcast");
        CommonUtils::postNotifyCenterName(startupservice::kUnreadCountNotification, data);
    });
}

// The tap is sent without waiting for an answer, since the callback is nullptr. The position goes
// under the "type" key.
void QOVADotNetAPIManager::clickOnAdvertisementWithId(qint64 advertisementId, quint32 position)
{
    QVariantMap own;
    own.insert("advertisementId", advertisementId);
    own.insert("type", position);
    sendGet("advertisement.click", own, nullptr);
}
