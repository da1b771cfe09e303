#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <mutex>

namespace base {

// The app's key-value settings store, kept as a property-list file.
//
// Reads fall back to registered defaults (registerDefaults, never written to
// disk). Writes are kept in memory and saved on the next turn of the main
// loop, or at once by synchronize(); the file is written on the record
// thread (base::saveFileInBackground), so that no caller waits for the disk
// (base::waitForFileSaves waits for it). Safe to use from any thread.
//
// A file that is not a readable property-list dictionary is moved aside
// (renamed to "<file>.corrupt") and the store starts empty; nothing stored
// in it is lost to a later save.
class UserDefaults {
public:
    // The app's store, in the preferences folder of the data root.
    static UserDefaults& standard();

    explicit UserDefaults(const QString& filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QVariant objectForKey(const QString& key) const;
    // Text, or a number's decimal text; a null QString when neither.
    QString stringForKey(const QString& key) const;
    // A number, a boolean or a text's leading integer; 0 otherwise.
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QStringList stringArrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    // Whether a value is stored under the key (registered defaults do not count).
    bool contains(const QString& key) const;

    // An absent or null value removes the key.
    void setObject(const QString& key, const QVariant& value);
    void setString(const QString& key, const QString& value) { setObject(key, value); }
    void setInteger(const QString& key, qint64 value) { setObject(key, QVariant(qlonglong(value))); }
    void setDouble(const QString& key, double value) { setObject(key, QVariant(value)); }
    void setBool(const QString& key, bool value) { setObject(key, QVariant(value)); }
    void removeObjectForKey(const QString& key);

    void registerDefaults(const QVariantMap& defaults);

    // Hands the store to the record thread to be written now. False when it
    // cannot be written as a property list.
    bool synchronize();

    QString filePath() const { return path_; }

private:
    void load();
    void scheduleSave();

    QString path_;
    mutable std::recursive_mutex mutex_;
    QVariantMap values_;
    QVariantMap registered_;
    bool dirty_ = false;
    bool saveScheduled_ = false;
    std::shared_ptr<bool> alive_;
};

} // namespace base
