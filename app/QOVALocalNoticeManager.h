#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <utility>

namespace device { class LocalNotificationScheduler; }
namespace ui { class AlertView; }

// The app's reminders (the weekly come-back reminder and the dress-plan
// reminders of tomorrow's outfit), the version check, the rating prompt's
// timing and the start-up advertisement overlay. Class operations on the
// main thread; the only state is in the settings store and the system's
// schedule of reminders.
class QOVALocalNoticeManager {
public:
    // Settings keys.
    static inline const QString kDiaryNoticeStatusKey = QStringLiteral("DIARY_NOTICE_STATUS");
    static inline const QString kDressPlanIsOpenKey = QStringLiteral("DressPlanNotificationIsOpen");
    static inline const QString kDressPlanHourKey = QStringLiteral("DressPlanNotificationHour");
    static inline const QString kDressPlanMinuteKey = QStringLiteral("DressPlanNotificationMinite");
    static inline const QString kDressPlanLastEnterTimeKey = QStringLiteral("DressPlanLastEnterTime");
    static inline const QString kNewVersionKey = QStringLiteral("newVersion");
    static inline const QString kActiveCountKey = QStringLiteral("APP_ACTIVE_COUNTv2");
    static inline const QString kFirstActiveDateKey = QStringLiteral("FIRST_ACTIVE_DATEv2");
    static inline const QString kEvaluateShown1Key = QStringLiteral("EVALUATE_SHOWN1v2");
    static inline const QString kEvaluateShown2Key = QStringLiteral("EVALUATE_SHOWN2v2");
    static inline const QString kEvaluateShown3Key = QStringLiteral("EVALUATE_SHOWN3v2");
    static inline const QString kEvaluateDoneKey = QStringLiteral("EVALUATE_DONEv2");
    static inline const QString kLastAdvertisementIdKey = QStringLiteral("LAST_ADVERTISEMENT_ID");
    // User-info keys of the two reminder families.
    static inline const QString kDiaryNotificationKey = QStringLiteral("DiaryNotification");
    static inline const QString kDressPlanNotificationKey = QStringLiteral("DressPlanNotification");
    static constexpr int kUpdateAlertTag = 100;
    static constexpr int kAdvertisementViewTag = -1002;

    // Reminders ------------------------------------------------------------------
    static void scheduleDiaryNotification();
    static void reScheduleDiaryNotification();
    static void scheduleDressPlanNotificationWithToday(bool today);
    static void scheduleSingleDressPlanWithTime(qint64 time, const QString& alert);
    // The dress-plan reminder's time of day as stored (hour, minute). When
    // either key is absent or out of range, a default is drawn (19 or 20 h, a
    // random minute), stored and answered; a chosen 00:00 is kept.
    static std::pair<int, int> dressPlanNotificationTime();
    static void removeAllDressPlanNotification();
    static void removeTodayDressPlanNotification();
    static void removeLocalNotificationForKey(const QString& key);
    static bool isLocalNotificationScheduledForKey(const QString& key);

    // Version check ------------------------------------------------------------------
    // The check, 1 s later, on Wi-Fi only.
    static void checkVersionUpdate();
    // Whether the dotted version `last` is newer than `current` ("6.9.1" > "6.9",
    // "6.10" > "6.9", "6.9.0" is not).
    static bool lastVersionNumber(const QString& last, const QString& current);
    // The update alert's answer.
    static void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index);

    // Rating prompt --------------------------------------------------------------------
    // Counts an activation and maybe shows the prompt, 2 s later, on Wi-Fi only.
    static void checkEvaluationStatus();

    // Advertisement overlay ----------------------------------------------------------------
    static void showAdvertisement(const QVariantMap& advertisement);
    static void advImageTapped();
    static void dismissAdvView();

    // The product's page in the store (configuration values).
    static qint64 appStoreItemId();
    static QString appStorePageLink();

    // Tests: the reminder schedule in use (null: the system's) and the random
    // source (null: a uniform one).
    static void setScheduler(device::LocalNotificationScheduler* scheduler);
    static void setRandomSource(std::function<quint32()> random);

    // The reminder schedule in use.
    static device::LocalNotificationScheduler& scheduler();

private:
    static quint32 random();
    static void scheduleWeeklyNotice();
    static void runVersionCheck();
    static void runEvaluationCheck();
};
