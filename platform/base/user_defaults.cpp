/*
 * Holds settings in an in-memory map loaded once from a property-list file, with a separate map of
 * registered defaults that is consulted only when a key has no stored value. Every typed getter
 * goes through objectForKey and converts the variant by its type, answering zero, false or empty
 * when it cannot. Changes mark the store dirty and queue a single save on the main loop; that save
 * and synchronize() hand the map to the background writer. The alive_ flag makes a queued save do
 * nothing once the store is destroyed.
 */
#include "platform/base/user_defaults.h"

#include "platform/base/dispatch.h"
#include "platform/base/paths.h"
#include "platform/base/plist.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <limits>

namespace base {

namespace {
// Reads optional leading spaces, a sign and digits, and ignores the rest: "  -42px" gives -42,
// while "abc", a lone "+" or a digit run too long for qint64 gives 0, because toLongLong then
// fails.
qint64 leadingInteger(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    int start = i;
    if (i < text.size() && (text.at(i) == '+' || text.at(i) == '-'))
        ++i;
    while (i < text.size() && text.at(i).isDigit())
        ++i;
    bool ok = false;
    const qint64 v = text.mid(start, i - start).toLongLong(&ok);
    return ok ? v : 0;
}
} // namespace

UserDefaults& UserDefaults::standard()
{
    // Created on first use and never deleted, so its destructor's final save never runs for this
    // instance.
    static UserDefaults* store = new UserDefaults(joinPath(preferencesPath(), "defaults.plist"));
    return *store;
}

UserDefaults::UserDefaults(const QString& filePath)
    : path_(filePath)
    , alive_(std::make_shared<bool>(true))
{
    load();
}

UserDefaults::~UserDefaults()
{
    // Setting the flag to false under the lock stops a save already queued on the main loop from
    // touching this object; a pending change is saved here instead.
    std::lock_guard lock(mutex_);
    *alive_ = false;
    if (dirty_)
        synchronize();
}

void UserDefaults::load()
{
    // Read as last saved, a save still on its way to the disk included.
    auto root = plist::readFile(path_);
    // Only a dictionary at the root is accepted; a valid property list of any other type is
    // treated as unreadable.
    if (root && root->typeId() == QMetaType::QVariantMap) {
        values_ = root->toMap();
        return;
    }
    // A missing file just means an empty store.
    if (!QFileInfo::exists(path_))
        return;
    // Unreadable: keep the bytes for inspection and start afresh.
    QString aside = path_ + ".corrupt";
    if (QFileInfo::exists(aside))
        aside += "-" + QString::number(QDateTime::currentMSecsSinceEpoch());
    if (!QFile::rename(path_, aside))
        qWarning() << "UserDefaults: cannot move aside" << path_;
    else
        qWarning() << "UserDefaults: unreadable settings moved to" << aside;
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(mutex_);
    auto it = values_.constFind(key);
    if (it != values_.cend())
        return it.value();
    // A stored value wins over a registered default; an absent key yields an invalid QVariant,
    // which every typed getter maps to its empty answer.
    return registered_.value(key);
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        // A boolean reads as "1" or "0"; a double uses the shortest text that reads back to the
        // same value, so 0.1 gives "0.1".
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toString();
    default:
        return QString();
    }
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    switch (v.typeId()) {
    case QMetaType::QString:
        return leadingInteger(v.toString());
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        // d == d is false only for NaN. Values beyond about ±9.2e18 clamp to the qint64 limits;
        // others truncate toward zero, so 2.9 gives 2 and -2.9 gives -2.
        if (!(d == d))
            return 0;
        if (d >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    default:
        return 0;
    }
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // Text that does not parse as a number falls back to its leading integer: "3.5" gives 3.5
        // and "7 apples" gives 7.
        return ok ? d : double(leadingInteger(v.toString()));
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::LongLong
        || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::UInt)
        return v.toDouble();
    return 0.0;
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        // Text is true for "yes" or "true" in any case, or for a non-zero leading integer, so "
        // YES " and "2" are true and "no" is false.
        return t == "yes" || t == "true" || leadingInteger(t) != 0;
    }
    // A double is tested directly as well, because integerForKey truncates 0.5 to 0.
    return integerForKey(key) != 0 || (v.typeId() == QMetaType::Double && v.toDouble() != 0.0);
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList)
        return v.toList();
    return {};
}

QStringList UserDefaults::stringArrayForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList)
        return {};
    QStringList out;
    for (const QVariant& item : v.toList()) {
        if (item.typeId() != QMetaType::QString)
            return {}; // the platform answers nothing for an array that is not all text
        out << item.toString();
    }
    return out;
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

bool UserDefaults::contains(const QString& key) const
{
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

void UserDefaults::setObject(const QString& key, const QVariant& value)
{
    // Setting an invalid or null variant deletes the key instead of storing it.
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr) {
        removeObjectForKey(key);
        return;
    }
    std::lock_guard lock(mutex_);
    values_.insert(key, value);
    scheduleSave();
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    std::lock_guard lock(mutex_);
    // Removing a key that was never stored does not queue a save.
    if (values_.remove(key))
        scheduleSave();
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard lock(mutex_);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        registered_.insert(it.key(), it.value());
}

// Called with the mutex held. Several changes before the next main-loop turn share one save,
// because saveScheduled_ stays set until that task runs.
void UserDefaults::scheduleSave()
{
    dirty_ = true;
    if (saveScheduled_)
        return;
    saveScheduled_ = true;
    std::weak_ptr<bool> alive = alive_;
    onMain([this, alive] {
        auto flag = alive.lock();
        if (!flag || !*flag)
            return;
        std::lock_guard lock(mutex_);
        // Cleared before saving, so a change made after this task releases the lock queues a new
        // save.
        saveScheduled_ = false;
        if (dirty_)
            synchronize();
    });
}

bool UserDefaults::synchronize()
{
    // The mutex is recursive, so the destructor and the queued save can call this while they
    // already hold it.
    std::lock_guard lock(mutex_);
    // Written on the record thread: the caller does not wait for the disk.
    if (!plist::saveFileInBackground(path_, QVariant(values_))) {
        qWarning() << "UserDefaults: cannot write" << path_;
        return false;
    }
    // dirty_ is cleared only once the write has been handed off; after a failure, the next change
    // or call tries again.
    dirty_ = false;
    return true;
}

} // namespace base
