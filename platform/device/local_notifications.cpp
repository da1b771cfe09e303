/*
 * Schedules local notifications, keeps them in a plist and fires them from one main-loop task.
 * That task is armed for the earliest fire date. When it runs, each due notice is shown through
 * the desktop notifier or, failing that, recorded. It is then handed to the receiver, and weekly
 * ones move forward by whole weeks. Saves are coalesced: saveSoon() posts one flush() for the next
 * turn of the main loop. Callbacks hold a weak pointer to alive_ and do nothing once the scheduler
 * is destroyed.
 */
#include "platform/device/local_notifications.h"

#include "platform/base/dispatch.h"
#include "platform/base/paths.h"
#include "platform/base/plist.h"
#include "platform/base/run_loop.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace device {
namespace {

// Seconds in a week: 604800.
constexpr double kWeek = 7 * 24 * 3600;
// Both history lists drop their oldest entry once they pass 50.
constexpr int kRecordedLimit = 50;
constexpr int kShownLimit = 50;

// Keys and the "week"/"none" repeat text must match what fromDictionary() reads back.
QVariantMap toDictionary(const LocalNotification& n)
{
    return {
        {QStringLiteral("identifier"), QVariant(qulonglong(n.identifier))},
        {QStringLiteral("fireDate"), n.fireDate},
        {QStringLiteral("repeat"), n.repeat == LocalNotification::Repeat::Weekly ? QStringLiteral("week") : QStringLiteral("none")},
        {QStringLiteral("alertBody"), n.alertBody},
        {QStringLiteral("badge"), n.applicationIconBadgeNumber},
        {QStringLiteral("sound"), n.playsDefaultSound},
        {QStringLiteral("userInfo"), n.userInfo},
    };
}

std::optional<LocalNotification> fromDictionary(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap d = value.toMap();
    LocalNotification n;
    bool ok = false;
    n.identifier = d.value(QStringLiteral("identifier")).toULongLong(&ok);
    // Entries without a nonzero identifier are rejected; 0 is also what schedule() returns on
    // failure.
    if (!ok || n.identifier == 0)
        return std::nullopt;
    n.fireDate = d.value(QStringLiteral("fireDate")).toDouble(&ok);
    if (!ok || !std::isfinite(n.fireDate))
        return std::nullopt;
    n.repeat = d.value(QStringLiteral("repeat")).toString() == QLatin1String("week") ? LocalNotification::Repeat::Weekly
                                                                                     : LocalNotification::Repeat::None;
    n.alertBody = d.value(QStringLiteral("alertBody")).toString();
    n.applicationIconBadgeNumber = d.value(QStringLiteral("badge")).toInt();
    // A stored entry without "sound" plays the default sound.
    n.playsDefaultSound = d.value(QStringLiteral("sound"), true).toBool();
    n.userInfo = d.value(QStringLiteral("userInfo")).toMap();
    return n;
}

// The first date of a weekly reminder after `now`.
double nextWeeklyDate(double fireDate, double now)
{
    if (fireDate > now)
        return fireDate;
    // With fireDate 0 and now 864000 (10 days), floor(1.43)+1 = 2 weeks gives 1209600, strictly
    // after now. With now exactly one week, it gives two weeks.
    const double weeks = std::floor((now - fireDate) / kWeek) + 1;
    return fireDate + weeks * kWeek;
}

} // namespace

LocalNotificationScheduler& LocalNotificationScheduler::shared()
{
    // Never destroyed: its timer lives on the main loop, which outlives
    // every static of this library.
    static auto* scheduler = new LocalNotificationScheduler(
        base::joinPath(base::preferencesPath(), QStringLiteral("LocalNotifications.plist")), freedesktopNotifier());
    return *scheduler;
}

LocalNotificationScheduler::LocalNotificationScheduler(const QString& filePath, std::shared_ptr<DesktopNotifier> notifier)
    : path_(filePath), notifier_(std::move(notifier)), alive_(std::make_shared<bool>(true))
{
    // The notifier's opened callback is pointed at this scheduler. The weak pointer keeps it
    // silent after destruction.
    if (notifier_) {
        std::weak_ptr<bool> alive = alive_;
        notifier_->opened = [this, alive](quint64 identifier) {
            if (alive.lock())
                personOpened(identifier);
        };
    }
    // Loading comes first so the first timer covers the stored schedule.
    load();
    rearm();
}

LocalNotificationScheduler::~LocalNotificationScheduler()
{
    // A save still waiting for its posted flush is written now, before the alive flag turns that
    // flush into a no-op.
    flush();
    *alive_ = false;
    if (task_)
        base::RunLoop::main().cancel(task_);
    // The notifier is shared and may outlive the scheduler, so its callback is cleared.
    if (notifier_)
        notifier_->opened = nullptr;
}

void LocalNotificationScheduler::load()
{
    const std::optional<QVariant> root = base::plist::readFile(path_);
    // No readable file means an empty schedule. A root that is not a list yields no entries.
    if (!root)
        return;
    const double now = base::now();
    bool changed = false;
    for (const QVariant& entry : root->toList()) {
        std::optional<LocalNotification> n = fromDictionary(entry);
        if (!n) {
            // Marked as changed so the next save rewrites the file without the bad entry.
            changed = true;
            continue;
        }
        // Keeps new identifiers above every stored one, so they do not collide.
        nextIdentifier_ = std::max(nextIdentifier_, n->identifier + 1);
        if (n->fireDate <= now) {
            changed = true;
            // A one-shot notice already past is dropped; a weekly one moves to its next date after
            // now.
            if (n->repeat == LocalNotification::Repeat::None)
                continue; // shown by the system while the app was away
            n->fireDate = nextWeeklyDate(n->fireDate, now);
        }
        scheduled_.append(*n);
    }
    if (changed)
        saveSoon();
}

void LocalNotificationScheduler::saveSoon()
{
    // Many changes within one turn lead to a single write.
    if (savePending_)
        return;
    savePending_ = true;
    std::weak_ptr<bool> alive = alive_;
    base::onMain([this, alive] {
        if (alive.lock())
            flush();
    });
}

void LocalNotificationScheduler::flush()
{
    // Nothing to do when the posted flush already ran or nothing changed.
    if (!savePending_)
        return;
    savePending_ = false;
    save();
}

void LocalNotificationScheduler::save() const
{
    QVariantList list;
    for (const LocalNotification& n : scheduled_)
        list.append(toDictionary(n));
    // Written on the record thread (read back as saved meanwhile).
    if (!base::plist::saveFileInBackground(path_, list))
        qWarning() << "local notifications: cannot write the schedule to" << path_;
}

quint64 LocalNotificationScheduler::schedule(LocalNotification notice)
{
    // A non-finite date is refused with identifier 0 and nothing is stored.
    if (!std::isfinite(notice.fireDate))
        return 0;
    // Any identifier the caller set is replaced by the scheduler's own.
    notice.identifier = nextIdentifier_++;
    scheduled_.append(notice);
    saveSoon();
    rearm();
    return notice.identifier;
}

QList<LocalNotification> LocalNotificationScheduler::scheduledNotifications() const
{
    return scheduled_;
}

void LocalNotificationScheduler::cancel(quint64 identifier)
{
    cancelWhere([identifier](const LocalNotification& n) { return n.identifier == identifier; });
}

void LocalNotificationScheduler::cancelAll()
{
    cancelWhere([](const LocalNotification&) { return true; });
}

int LocalNotificationScheduler::cancelWhere(const std::function<bool(const LocalNotification&)>& match)
{
    const qsizetype removed = scheduled_.removeIf(match);
    // When nothing matched, the file and the timer are left alone.
    if (removed > 0) {
        saveSoon();
        rearm();
    }
    return int(removed);
}

void LocalNotificationScheduler::rearm()
{
    // The old task is cancelled so only one task is ever pending.
    if (task_) {
        base::RunLoop::main().cancel(task_);
        task_ = 0;
    }
    if (scheduled_.isEmpty())
        return;
    double next = scheduled_.first().fireDate;
    for (const LocalNotification& n : scheduled_)
        next = std::min(next, n.fireDate);
    std::weak_ptr<bool> alive = alive_;
    // Dates already past give a zero delay, so delivery happens on a later turn.
    task_ = base::RunLoop::main().schedule(std::max(0.0, next - base::now()), [this, alive] {
        if (alive.lock())
            deliverDue();
    });
}

void LocalNotificationScheduler::deliverDue()
{
    // This task is the one running, so it is cleared before rearm() would try to cancel it.
    task_ = 0;
    const double now = base::now();
    QList<LocalNotification> due;
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
        if (it->fireDate > now) {
            ++it;
            continue;
        }
        // The copy keeps the date it fired at, before a weekly entry moves forward.
        due.append(*it);
        if (it->repeat == LocalNotification::Repeat::Weekly) {
            it->fireDate = nextWeeklyDate(it->fireDate, now);
            ++it;
        } else {
            it = scheduled_.erase(it);
        }
    }
    if (!due.isEmpty())
        saveSoon();
    // Due notices are shown and handed on in fire-date order, earliest first.
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.fireDate < b.fireDate; });
    for (const LocalNotification& n : due) {
        // Notices not shown, whether there is no notifier or it refused, go to recorded_ instead.
        if (notifier_ && notifier_->show(n)) {
            shown_.append(n);
            while (shown_.size() > kShownLimit)
                shown_.removeFirst();
        } else {
            recorded_.append(n);
            while (recorded_.size() > kRecordedLimit)
                recorded_.removeFirst();
        }
    }
    std::weak_ptr<bool> alive = alive_;
    for (const LocalNotification& n : due) {
        // The receiver may destroy the scheduler, so the alive flag is checked before each call
        // and before rearming.
        if (!alive.lock())
            return;
        if (receiver_)
            receiver_(n, false);
    }
    if (alive.lock())
        rearm();
}

void LocalNotificationScheduler::personOpened(quint64 identifier)
{
    // Only notices shown through the notifier and still among the last 50 can be reported as
    // opened.
    for (const LocalNotification& n : shown_) {
        if (n.identifier == identifier) {
            // The receiver gets its own copy rather than a reference into shown_.
            const LocalNotification copy = n;
            if (receiver_)
                receiver_(copy, true);
            return;
        }
    }
}

} // namespace device
