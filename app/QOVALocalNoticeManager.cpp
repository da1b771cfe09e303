/*
 * Schedules the app's local reminders, runs the version-update and rating checks, and shows a
 * one-off advertisement overlay, all through static methods that share the user defaults. The
 * weekly reminder and the dress-plan reminders each carry a key in their userInfo, and that key is
 * how they are later found, replaced or cancelled through the scheduler. Both the scheduler and
 * the random source can be swapped through setScheduler and setRandomSource. The version and
 * rating checks are deferred through base::after, run only on Wi-Fi, and keep their state in the
 * defaults. The advertisement overlay sits on the root view controller's view, is found again by
 * its tag when dismissed, and keeps its link in a file-level string until the picture is tapped.
 */
#include "app/QOVALocalNoticeManager.h"

#include "app/AppShellInstall.h"
#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"
#include "app/QOVANoticePopView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/ZNExtended.h"
#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/device/local_notifications.h"
#include "platform/views/alert_view.h"
#include "platform/views/animation.h"
#include "platform/views/gesture.h"
#include "platform/views/view_controller.h"
#include "platform/views/window.h"
#include "ui/QOVAImageView.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Null means the shared scheduler. setScheduler stores a raw pointer, so the caller keeps the
// scheduler alive while it is in use.
device::LocalNotificationScheduler* schedulerOverride = nullptr;
std::function<quint32()>& randomOverride()
{
    // Allocated once and never freed. An empty function makes random() fall back to
    // QRandomGenerator.
    static auto* random = new std::function<quint32()>;
    return *random;
}

base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

// The link of the advertisement now shown, kept until it is tapped.
QString& currentAdvertisementLink()
{
    static auto* link = new QString;
    return *link;
}

bool userInfoHas(const device::LocalNotification& notice, const QString& key)
{
    const auto it = notice.userInfo.constFind(key);
    // A key counts only when it is present with a valid, non-null value, so an entry stored as
    // null does not mark a notice.
    return it != notice.userInfo.constEnd() && it->isValid() && !it->isNull();
}

// The wall-clock date of a day at a time of day, in the local time zone.
double dateAt(const QDate& day, int hour, int minute, int second)
{
    return double(QDateTime(day, QTime(hour, minute, second), QTimeZone::systemTimeZone()).toSecsSinceEpoch());
}

QDate localDay(double secondsSince1970)
{
    // std::floor makes a fractional time before 1970 go down to the earlier second; a plain
    // conversion to qint64 would go toward zero.
    return QDateTime::fromSecsSinceEpoch(qint64(std::floor(secondsSince1970)), QTimeZone::systemTimeZone()).date();
}

// The integer a version part starts with ("10" of "10beta"); 0 when none.
qint64 versionPart(const QString& part)
{
    // Leading spaces and a sign are accepted: " 7" gives 7, "+3" gives 3, and "beta" gives 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto match = leading.match(part);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

class UpdateAlertDelegate final : public ui::AlertViewDelegate {
public:
    // Only the clicked-button callback is claimed, so this delegate handles no other alert event.
    bool implements(Op op) const override { return op == Op::ClickedButtonAtIndex; }
    void clickedButtonAtIndex(ui::AlertView& alert, int index) override
    {
        QOVALocalNoticeManager::alertViewClickedButtonAtIndex(alert, index);
    }
};

std::shared_ptr<UpdateAlertDelegate> updateAlertDelegate()
{
    // One delegate shared by every update alert, created on first use and never freed.
    static auto* delegate = new std::shared_ptr<UpdateAlertDelegate>(std::make_shared<UpdateAlertDelegate>());
    return *delegate;
}

// The advertisement's white box around its picture, 3 points on every side:
// the picture's full height at the box's width, at most the box's own.
void fitAdvertisementBox(const std::shared_ptr<ui::View>& box, const std::shared_ptr<QOVAImageView>& picture,
                         const ui::Size& size)
{
    if (!box || !picture || size.width <= 0 || size.height <= 0)
        return;
    // A 500 by 1000 image gives ceil(251 * 1000 / 500) = 502, which is capped at 380; a 1000 by
    // 500 image gives ceil(125.5) = 126, so the box becomes 132 tall.
    const double height = std::min(380.0, std::ceil(251 * size.height / size.width));
    // The center is read before resizing and restored after, so the box shrinks around its center
    // rather than its top-left corner.
    const ui::Point center = box->center();
    picture->setFrame({{3, 3}, {251, height}});
    box->setFrame({{0, 0}, {257, height + 6}});
    box->setCenter(center);
}

std::shared_ptr<ui::View> rootControllerView()
{
    auto app = QOVAAppDelegate::shared();
    if (!app || !app->window)
        return nullptr;
    auto root = app->window->rootViewController();
    return root ? root->view() : nullptr;
}

} // namespace

// Reminders ------------------------------------------------------------------------

void QOVALocalNoticeManager::setScheduler(device::LocalNotificationScheduler* scheduler)
{
    schedulerOverride = scheduler;
}

void QOVALocalNoticeManager::setRandomSource(std::function<quint32()> random)
{
    randomOverride() = std::move(random);
}

device::LocalNotificationScheduler& QOVALocalNoticeManager::scheduler()
{
    // The scheduler's reminders and every key check go through this one accessor, so a swapped
    // scheduler sees all scheduling and cancelling.
    return schedulerOverride ? *schedulerOverride : device::LocalNotificationScheduler::shared();
}

quint32 QOVALocalNoticeManager::random()
{
    if (randomOverride())
        return randomOverride()();
    return QRandomGenerator::global()->generate();
}

void QOVALocalNoticeManager::scheduleDiaryNotification()
{
    // On the first run the weekly reminder is stored as switched on; a stored false cancels any
    // pending weekly reminder and schedules nothing.
    if (!defaults().contains(kDiaryNoticeStatusKey)) {
        defaults().setBool(kDiaryNoticeStatusKey, true);
    } else if (!defaults().boolForKey(kDiaryNoticeStatusKey)) {
        removeLocalNotificationForKey(kDiaryNotificationKey);
        return;
    }
    // An already pending weekly reminder, found by its key, is left untouched, so repeated calls
    // do not stack reminders or change its random minute.
    if (isLocalNotificationScheduledForKey(kDiaryNotificationKey))
        return;
    scheduleWeeklyNotice();
}

void QOVALocalNoticeManager::reScheduleDiaryNotification()
{
    // Unlike scheduleDiaryNotification, this always cancels first and then schedules only when the
    // stored flag reads true.
    removeLocalNotificationForKey(kDiaryNotificationKey);
    if (defaults().boolForKey(kDiaryNoticeStatusKey))
        scheduleWeeklyNotice();
}

void QOVALocalNoticeManager::scheduleWeeklyNotice()
{
    device::LocalNotification notice;
    // The minute and second are random in 0 to 59, so reminders spread across the hour. The first
    // firing is seven days from today at 20:mm:ss local time, and it repeats weekly.
    const int minute = int(random() % 60);
    const int second = int(random() % 60);
    notice.fireDate = dateAt(localDay(base::now()).addDays(7), 20, minute, second);
    notice.repeat = device::LocalNotification::Repeat::Weekly;
    notice.alertBody = QStringLiteral("你不在的这1周里，《朵拉百搭》又有好多新的美丽搭配出现，快来看看吧~");
    notice.userInfo = {{kDiaryNotificationKey, QStringLiteral("hasCreated")}};
    scheduler().schedule(notice);
}

void QOVALocalNoticeManager::scheduleDressPlanNotificationWithToday(bool today)
{
    if (!defaults().boolForKey(kDressPlanIsOpenKey)) {
        removeAllDressPlanNotification();
        return;
    }
    QOVADotNetAPIManager::getDressPlanRecommendWithBlock(
        [today](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (error)
                return; // the reminders stay as they are
            // Old dress-plan reminders are cleared first, so the new list replaces them instead of
            // being added to them.
            removeAllDressPlanNotification();
            const QVariantMap list = safeDictionaryForKey(data, QStringLiteral("recommendList")).value_or(QVariantMap());
            QList<QPair<qint64, QString>> days;
            for (auto it = list.constBegin(); it != list.constEnd(); ++it)
                days.append({it.key().toLongLong(), safeStringForKey(list, it.key())});
            // Sorting by time makes scheduling follow the calendar.
            std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [day, text] : days)
                scheduleSingleDressPlanWithTime(day - 86400, text);
            if (!today)
                removeTodayDressPlanNotification();
        });
}

void QOVALocalNoticeManager::scheduleSingleDressPlanWithTime(qint64 time, const QString& alert)
{
    // A zero time or empty text schedules nothing.
    if (time == 0 || alert.isEmpty())
        return;
    const auto [hour, minute] = dressPlanNotificationTime();
    // The fire date is that day at the stored hour and minute with a random second; with hour 19
    // and minute 5 it fires at 19:05:ss local time.
    const double fireDate = dateAt(localDay(double(time)), int(hour), int(minute), int(random() % 60));
    // A fire date that has already passed is skipped.
    if (base::now() - fireDate > 0)
        return;
    // The last look at the recommendation is read whole (not cut to 32 bits).
    if (defaults().integerForKey(kDressPlanLastEnterTimeKey) > time)
        return;
    device::LocalNotification notice;
    notice.fireDate = fireDate;
    notice.alertBody = alert;
    // The time itself is stored under the key, so removeTodayDressPlanNotification can compare it
    // with now.
    notice.userInfo = {{kDressPlanNotificationKey, QVariant(qlonglong(time))}};
    scheduler().schedule(notice);
}

std::pair<int, int> QOVALocalNoticeManager::dressPlanNotificationTime()
{
    const bool stored = defaults().contains(kDressPlanHourKey) && defaults().contains(kDressPlanMinuteKey);
    qint64 hour = defaults().integerForKey(kDressPlanHourKey);
    qint64 minute = defaults().integerForKey(kDressPlanMinuteKey);
    // A missing or out-of-range hour or minute is replaced by a random time and saved, so later
    // reminders keep that same time.
    if (!stored || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        // random() & 1 is 0 or 1, so the hour is 19 or 20.
        hour = 19 + (random() & 1);
        minute = random() % 60;
        defaults().setInteger(kDressPlanHourKey, hour);
        defaults().setInteger(kDressPlanMinuteKey, minute);
        defaults().synchronize();
    }
    return {int(hour), int(minute)};
}

void QOVALocalNoticeManager::removeAllDressPlanNotification()
{
    removeLocalNotificationForKey(kDressPlanNotificationKey);
}

void QOVALocalNoticeManager::removeTodayDressPlanNotification()
{
    const double now = base::now();
    scheduler().cancelWhere([now](const device::LocalNotification& notice) {
        // Only dress-plan reminders whose stored time is before now are cancelled; those with
        // later times stay pending.
        return userInfoHas(notice, kDressPlanNotificationKey)
            && double(safeLongLongForKey(notice.userInfo, kDressPlanNotificationKey)) < now;
    });
}

void QOVALocalNoticeManager::removeLocalNotificationForKey(const QString& key)
{
    // Cancels every scheduled notice that holds the key with a non-null value, whatever that value
    // is.
    scheduler().cancelWhere([&key](const device::LocalNotification& notice) { return userInfoHas(notice, key); });
}

bool QOVALocalNoticeManager::isLocalNotificationScheduledForKey(const QString& key)
{
    const auto list = scheduler().scheduledNotifications();
    // Works on a snapshot of the scheduled notices taken when it is called.
    return std::any_of(list.begin(), list.end(), [&key](const auto& notice) { return userInfoHas(notice, key); });
}

// Version check ----------------------------------------------------------------------

qint64 QOVALocalNoticeManager::appStoreItemId()
{
    // qEnvironmentVariableIntValue gives 0 when the variable is missing or not an integer, and the
    // link below is empty when its variable is missing.
    return qEnvironmentVariableIntValue("QOVA_APP_STORE_ID");
}

QString QOVALocalNoticeManager::appStorePageLink()
{
    return qEnvironmentVariable("QOVA_APP_STORE_LINK");
}

void QOVALocalNoticeManager::checkVersionUpdate()
{
    // Deferred through base::after instead of running during the caller's own work.
    base::after(1, [] { runVersionCheck(); });
}

void QOVALocalNoticeManager::runVersionCheck()
{
    // Without Wi-Fi nothing is requested and nothing stored changes.
    if (!QOVADotNetAPIManager::isNetworkStatusWifi())
        return;
    QOVADotNetAPIManager::getVersionWithBlock([](const QVariantMap& data, const std::optional<net::Error>& error) {
        if (error)
            return;
        // An empty application version falls back to kApplicationVersion.
        const QString current = QCoreApplication::applicationVersion().isEmpty() ? kApplicationVersion
                                                                                  : QCoreApplication::applicationVersion();
        const QVariantMap latest = safeDictionaryForKey(data, QStringLiteral("latestApp")).value_or(QVariantMap());
        const QVariant version = latest.value(QStringLiteral("version"));
        // A missing isStable reads as not stable, which stops the alert below.
        const bool isStable = safeBoolForKey(latest, QStringLiteral("isStable"));
        const QString content = safeStringForKey(latest, QStringLiteral("content"));
        // A null or missing version removes what an earlier check stored.
        const QString versionText = safeStringForKey(latest, QStringLiteral("version"));
        if (versionText.isEmpty())
            defaults().removeObjectForKey(kNewVersionKey);
        else
            defaults().setString(kNewVersionKey, versionText);
        defaults().synchronize();
        // The alert shows only for a stable version with a non-empty text that lastVersionNumber
        // finds newer than the current one.
        if (!isStable || isNull(version) || versionText.isEmpty()
            || !lastVersionNumber(versionText, current))
            return;
        auto alert = std::make_shared<ui::AlertView>(QStringLiteral("版本更新至%1").arg(versionText), content,
                                                     updateAlertDelegate(), QStringLiteral("继续使用"),
                                                     QStringList{QStringLiteral("去更新")});
        // The tag lets alertViewClickedButtonAtIndex tell this alert apart from any other alert it
        // is handed.
        alert->setTag(kUpdateAlertTag);
        alert->show();
    });
}

// Dot parts are compared as numbers from the left, and the result is true only when last is newer:
// "1.10" against "1.9" is true because 10 > 9. "1.2.1" against "1.2" is true, "1.2.0" against
// "1.2" is false because the extra part is 0, and extra current parts are never read, so "1.2"
// against "1.2.5" is false.
bool QOVALocalNoticeManager::lastVersionNumber(const QString& last, const QString& current)
{
    const QStringList lastParts = last.split(QLatin1Char('.'));
    const QStringList currentParts = current.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < lastParts.size(); ++i) {
        const qint64 l = versionPart(lastParts[i]);
        if (i >= currentParts.size()) {
            if (l != 0)
                return true;
            continue;
        }
        const qint64 c = versionPart(currentParts[i]);
        if (l > c)
            return true;
        if (l < c)
            return false;
    }
    return false;
}

void QOVALocalNoticeManager::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index)
{
    // Only index 1, the single other button after the cancel button, acts on the update alert.
    if (alert.tag() != kUpdateAlertTag || index != 1)
        return;
    auto app = QOVAAppDelegate::shared();
    // Without a tab bar the tap does nothing.
    if (app && app->mainTabViewController)
        app->mainTabViewController->presentAPPDownloadPageWithAppID(appStoreItemId(), appStorePageLink());
}

// Rating prompt ------------------------------------------------------------------------

void QOVALocalNoticeManager::checkEvaluationStatus()
{
    base::after(2, [] { runEvaluationCheck(); });
}

void QOVALocalNoticeManager::runEvaluationCheck()
{
    if (!QOVADotNetAPIManager::isNetworkStatusWifi())
        return;
    auto app = QOVAAppDelegate::shared();
    // Skipped when the app delegate's openAppType is 1.
    if (app && app->openAppType == 1)
        return;
    // A finished rating or a third showing stops the prompt for good.
    if (defaults().boolForKey(kEvaluateDoneKey) || defaults().boolForKey(kEvaluateShown3Key))
        return;
    const bool shownOnce = defaults().boolForKey(kEvaluateShown1Key);
    // Before the first showing the prompt needs 10 activations and 432000 seconds (5 days) since
    // the first activation; after it, 30 activations and 2592000 seconds (30 days).
    const qint64 activationThreshold = shownOnce ? 30 : 10;
    const qint64 timeThreshold = shownOnce ? 2592000 : 432000;

    // Each check counts as one activation and is saved before the thresholds are tested, so the
    // count grows even when the prompt is not due. The first date is stored only once.
    const qint64 count = defaults().integerForKey(kActiveCountKey) + 1;
    defaults().setInteger(kActiveCountKey, count);
    const qint64 now = qint64(std::floor(base::now()));
    if (!defaults().contains(kFirstActiveDateKey))
        defaults().setInteger(kFirstActiveDateKey, now);
    defaults().synchronize();

    if (count < activationThreshold || now < defaults().integerForKey(kFirstActiveDateKey) + timeThreshold)
        return;
    QOVANoticePopView::show();
    // Sets the first of the three shown flags that is still unset, so the third showing sets
    // kEvaluateShown3Key and the check above ends all later prompts.
    for (const QString& key : {kEvaluateShown1Key, kEvaluateShown2Key, kEvaluateShown3Key}) {
        if (!defaults().boolForKey(key)) {
            defaults().setBool(key, true);
            break;
        }
    }
    defaults().synchronize();
}

// Advertisement overlay --------------------------------------------------------------------

void QOVALocalNoticeManager::showAdvertisement(const QVariantMap& advertisement)
{
    const qint64 id = safeLongLongForKey(advertisement, QStringLiteral("advertisementId"));
    // A zero id or the last shown id is ignored, so each advertisement shows once. The id is saved
    // before any view exists, so a later failure does not bring it back.
    if (id == 0 || id == defaults().integerForKey(kLastAdvertisementIdKey))
        return;
    defaults().setInteger(kLastAdvertisementIdKey, id);
    defaults().synchronize();
    // The link is kept for advImageTapped, which opens it after dismissing the overlay.
    currentAdvertisementLink() = safeStringForKey(advertisement, QStringLiteral("url"));

    // Without a root view nothing shows, but the id above has already been recorded.
    auto host = rootControllerView();
    if (!host)
        return;
    const double w = host->width();
    const double h = host->height();

    auto overlay = std::make_shared<ui::View>(ui::Rect{0, 0, w, h});
    overlay->setTag(kAdvertisementViewTag);
    overlay->setUserInteractionEnabled(true);
    // The overlay starts transparent and fades in only once the picture has loaded.
    overlay->setBackgroundColor(ui::Color::white(0.333, 0.9));
    overlay->setAlpha(0);
    auto dimTap = std::make_shared<ui::TapGestureRecognizer>();
    // Tapping the dimmed area dismisses the overlay without following the link.
    dimTap->addAction([](ui::GestureRecognizer&) { dismissAdvView(); });
    overlay->addGestureRecognizer(dimTap);
    host->addSubview(overlay);

    // The box and picture start at their tallest size, 386 = 380 + 3 + 3, and are refitted once
    // the image size is known.
    auto box = std::make_shared<ui::View>(ui::Rect{0, 0, 257, 386});
    box->setCenter({w / 2, h / 2});
    box->setBackgroundColor(ui::Color::white());
    box->setUserInteractionEnabled(true);
    overlay->addSubview(box);

    auto picture = std::make_shared<QOVAImageView>(ui::Rect{3, 3, 251, 380});
    picture->setBackgroundColor(ui::Color::clear());
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The close button stands over the picture's corner, half outside it: a
    // fitted picture needs no clipping, and the button shows whole.
    picture->setClipsToBounds(false);
    picture->setUserInteractionEnabled(true);
    auto pictureTap = std::make_shared<ui::TapGestureRecognizer>();
    pictureTap->addAction([](ui::GestureRecognizer&) { advImageTapped(); });
    picture->addGestureRecognizer(pictureTap);
    box->addSubview(picture);

    auto close = std::make_shared<ui::ImageView>(ui::Rect{240, -15, 31.5, 30});
    close->setImage(ui::Image::named(QStringLiteral("advImageCancel.png")));
    picture->addSubview(close);

    // Weak references let the load callback do nothing if the overlay has been removed before the
    // image arrives.
    std::weak_ptr<ui::View> weakOverlay = overlay;
    std::weak_ptr<ui::View> weakBox = box;
    std::weak_ptr<QOVAImageView> weakPicture = picture;
    picture->setWebImageWithURL(
        CommonUtils::thumbnailUrlString(safeStringForKey(advertisement, QStringLiteral("image")), 500),
        [weakOverlay, weakBox, weakPicture](const QOVAImageView::Result& result) {
            auto view = weakOverlay.lock();
            if (!view)
                return;
            // A failed load removes the overlay without a message; the id stays recorded, so it is
            // not retried.
            if (result.image.isNull()) {
                view->removeFromSuperview();
                return;
            }
            // A picture wider than the box's proportions gets a box as tall
            // as it shows, not a white card with the picture in its middle.
            fitAdvertisementBox(weakBox.lock(), weakPicture.lock(), result.image.size());
            // Rasterizing is on only during the pop-in and is switched off once the bounce
            // settles.
            view->layer().setShouldRasterize(true);
            // The overlay starts at 40% scale without animation, grows to 110% while fading in
            // over 0.2, then settles to full size over 0.1.
            ui::performWithoutAnimation([&] { view->setTransform(ui::Transform::scale(0.4, 0.4)); });
            ui::animate(0.2, [&] {
                view->setAlpha(1);
                view->setTransform(ui::Transform::scale(1.1, 1.1));
            }, [weakOverlay](bool) {
                auto v = weakOverlay.lock();
                if (!v)
                    return;
                ui::animate(0.1, 0, ui::AnimationOption::CurveEaseOut,
                            [&] { v->setTransform(ui::Transform::identity()); },
                            [weakOverlay](bool) {
                                if (auto shown = weakOverlay.lock())
                                    shown->layer().setShouldRasterize(false);
                            });
            });
        });
}

void QOVALocalNoticeManager::dismissAdvView()
{
    auto host = rootControllerView();
    // The overlay is found again by its tag, so a second dismissal after removal does nothing.
    auto overlay = host ? host->viewWithTag(kAdvertisementViewTag) : nullptr;
    if (!overlay)
        return;
    // This runs the show animation in reverse: first to 110% over 0.1, then down to 40% while
    // fading out over 0.2, and finally the overlay is removed.
    overlay->layer().setShouldRasterize(true);
    std::weak_ptr<ui::View> weak = overlay;
    ui::animate(0.1, [&] { overlay->setTransform(ui::Transform::scale(1.1, 1.1)); }, [weak](bool) {
        auto v = weak.lock();
        if (!v)
            return;
        ui::animate(0.2, 0, ui::AnimationOption::CurveEaseOut, [&] {
            v->setAlpha(0);
            v->setTransform(ui::Transform::scale(0.4, 0.4));
        }, [weak](bool) {
            if (auto gone = weak.lock())
                gone->removeFromSuperview();
        });
    });
}

void QOVALocalNoticeManager::advImageTapped()
{
    dismissAdvView();
    // Dismisses first, then hands the stored link to the app delegate's link parser with both
    // flags false.
    const QString link = currentAdvertisementLink();
    if (auto app = QOVAAppDelegate::shared())
        app->parseLinkUrl(link, false, false);
}
