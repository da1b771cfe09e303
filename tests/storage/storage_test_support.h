#pragma once

// Helpers of the list cache tests: sample records from the recorded record
// forms, value-tree forms of what a load gives, and direct access to the
// files in the Documents folder.

#include "core/QOVAStyleDataSource.h"
#include "core/ZNExtended.h"
#include "platform/base/paths.h"
#include "platform/base/plist.h"
#include "tests/support/fixtures.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <memory>
#include <optional>

namespace storagetest {

// Records read from the cache forms of tests/fixtures/records/<name>.written.json,
// in key order (at most `count`).
template <class R>
QList<std::shared_ptr<R>> samples(const QString& name, qsizetype count = 3)
{
    const QVariantMap forms
        = QJsonDocument::fromJson(testsupport::readFixture("records/" + name + ".written.json")).toVariant().toMap();
    QList<std::shared_ptr<R>> out;
    for (const QString& key : sortedKeysAscendingArray(forms)) {
        if (out.size() == count)
            break;
        out.append(std::make_shared<R>(forms.value(key).toMap()));
    }
    EXPECT_FALSE(out.isEmpty()) << name.toStdString();
    return out;
}

// A value tree with every integer as a 64-bit integer and every real as a
// double, so forms compare by value whatever width a writer or a file gave them.
inline QVariant normalised(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QVariantMap out;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out.insert(it.key(), normalised(it.value()));
        return out;
    }
    case QMetaType::QVariantList: {
        QVariantList out;
        for (const QVariant& v : value.toList())
            out.append(normalised(v));
        return out;
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return QVariant(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Integers stay exact: 64-bit ids above 2^53 must stay apart.
        return QVariant(qlonglong(value.toLongLong()));
    default:
        return value;
    }
}

// The records' dictionary forms, in order.
template <class R>
QVariant formsOf(const QList<std::shared_ptr<R>>& records)
{
    QVariantList out;
    for (const auto& record : records)
        out.append(record ? normalised(record->outputAsDictionary()) : QVariant());
    return out;
}

template <class R>
QVariant formsOf(const std::optional<QList<std::shared_ptr<R>>>& records)
{
    return records ? formsOf(*records) : QVariant();
}

// A holder's items (as R) and refresh time.
template <class R>
QVariant holderForm(const QOVAStyleDataSource& holder)
{
    QList<std::shared_ptr<R>> records;
    for (const auto& item : holder.listArray())
        records.append(std::dynamic_pointer_cast<R>(item));
    return QVariantMap{{"items", formsOf(records)}, {"refreshTime", holder.lastRefreshTime}};
}

template <class R>
QVariant holderForm(const std::shared_ptr<QOVAStyleDataSource>& holder)
{
    return holder ? holderForm<R>(*holder) : QVariant();
}

template <class R>
QVariant emptyHolderForm()
{
    return holderForm<R>(QOVAStyleDataSource());
}

template <class R>
std::shared_ptr<QOVAStyleDataSource> holderOf(
    const QList<std::shared_ptr<R>>& records, double refreshTime, const QString& styleName = QString())
{
    auto holder = std::make_shared<QOVAStyleDataSource>(styleName);
    for (const auto& record : records)
        holder->mutableListArray().append(record);
    holder->lastRefreshTime = refreshTime;
    return holder;
}

// Files in the Documents folder, by name without the leading "/".
inline QString documentsFile(const QString& name)
{
    return base::documentsPath() + "/" + name;
}

inline bool fileExists(const QString& name)
{
    return QFileInfo::exists(documentsFile(name));
}

inline QByteArray fileBytes(const QString& name)
{
    QFile file(documentsFile(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFileBytes(const QString& name, const QByteArray& bytes)
{
    QFile file(documentsFile(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    file.write(bytes);
}

// The file's root as a value tree; absent when it is no property list.
inline QVariant fileRoot(const QString& name)
{
    return base::plist::parse(fileBytes(name)).value_or(QVariant());
}

inline void writeFileRoot(const QString& name, const QVariant& root)
{
    ASSERT_TRUE(base::plist::writeFile(documentsFile(name), root, false));
}

inline std::string text(const QVariant& value)
{
    if (!value.isValid())
        return "(absent)";
    return QJsonDocument::fromVariant(
        value.typeId() == QMetaType::QVariantList ? QVariant(value.toList()) : QVariant(value.toMap()))
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

inline ::testing::AssertionResult sameForm(const QVariant& actual, const QVariant& expected)
{
    if (normalised(actual) == normalised(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got      " << text(normalised(actual)).substr(0, 3000) << "\nexpected "
                                         << text(normalised(expected)).substr(0, 3000);
}

// While it lives, no file of the process can grow beyond `bytes`: a write
// past that fails as on a full disk (also for the superuser).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        const rlimit limit{bytes, old_.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
};

// A test with a fresh manual clock and an empty Documents folder.
class StorageTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        QDir(base::documentsPath()).removeRecursively();
        ASSERT_TRUE(QDir(base::documentsPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    static QStringList documentsEntries()
    {
        QStringList names
            = QDir(base::documentsPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
        names.sort();
        return names;
    }
};

} // namespace storagetest
