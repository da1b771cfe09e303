/*
 * Makes random identifiers and keeps them in one plist file in the preferences folder. Each public
 * getter passes its key, expected form and maker to identifier(), which reads the file under a
 * mutex. It returns the stored value when that value has the form; otherwise it makes, stores and
 * returns a new one. It also reads the first usable hardware address and keeps an icon badge count
 * in an atomic.
 */
#include "platform/device/identifiers.h"

#include "platform/base/paths.h"
#include "platform/base/plist.h"

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>
#include <QVariantMap>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace device {

namespace {

    const QString kFileName = QStringLiteral("DeviceIdentifiers.plist");

    std::mutex& fileMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    QString randomHex40()
    {
        QByteArray bytes(20, Qt::Uninitialized);
        // 20 bytes are filled as five 32-bit words, and toHex turns them into 40 lowercase digits.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        return QString::fromLatin1(bytes.toHex());
    }

    // Two 40-digit strings cut to 32 digits each give the 64 digits of the token's form.
    QString randomHex64() { return randomHex40().left(32) + randomHex40().left(32); }

    // Upper-cased so the result matches uuidForm().
    QString randomUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

    // The stored value of the key when it has the form, else a new one, stored.
    QString identifier(const QString& key, const QRegularExpression& form, QString (*make)())
    {
        // The lock covers reading, making and storing, so two threads asking for the same key get
        // the same value.
        std::lock_guard lock(fileMutex());
        const QString path = base::joinPath(base::preferencesPath(), kFileName);
        QVariantMap stored;
        // A missing file, or one whose root is not a map, starts from an empty map. Saving then
        // keeps only the keys made from here on.
        if (const auto root = base::plist::readFile(path); root && root->typeId() == QMetaType::QVariantMap)
            stored = root->toMap();
        const QVariant value = stored.value(key);
        // A value of another type or of the wrong form is replaced, like a missing one.
        if (value.typeId() == QMetaType::QString && form.match(value.toString()).hasMatch())
            return value.toString();
        const QString made = make();
        stored.insert(key, made);
        // Written on the record thread (read back as saved meanwhile).
        if (!base::plist::saveFileInBackground(path, stored))
            qWarning("device: could not keep the identifiers in %s", qPrintable(path));
        return made;
    }

    const QRegularExpression& uuidForm()
    {
        static const QRegularExpression form(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        return form;
    }

    std::atomic<int> badgeNumber{0};

} // namespace

QString stableIdentifier()
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{40}$"));
    return identifier(QStringLiteral("stableIdentifier"), form, &randomHex40);
}

QString advertisingIdentifier()
{
    return identifier(QStringLiteral("advertisingIdentifier"), uuidForm(), &randomUuid);
}

QString vendorIdentifier()
{
    return identifier(QStringLiteral("vendorIdentifier"), uuidForm(), &randomUuid);
}

QString pushDeviceToken()
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{64}$"));
    return identifier(QStringLiteral("pushDeviceToken"), form, &randomHex64);
}

QString hardwareAddress()
{
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        // Interfaces that are down, or the loopback, are skipped.
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString address = interface.hardwareAddress();
        static const QRegularExpression form(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
        // Only six colon-separated hex pairs count, and the all-zero address is skipped.
        if (!form.match(address).hasMatch() || address == QLatin1String("00:00:00:00:00:00"))
            continue;
        // Upper-cased, so "aa:bb:…" is returned as "AA:BB:…".
        return address.toUpper();
    }
    return {};
}

int applicationIconBadgeNumber()
{
    return badgeNumber.load();
}

void setApplicationIconBadgeNumber(int number)
{
    // Negative numbers are stored as 0, so -3 reads back as 0.
    badgeNumber.store(std::max(0, number));
}

} // namespace device
