#pragma once

// Recorded service replies for the record tests, in tests/fixtures/records.

#include "core/ZNExtended.h"
#include "tests/support/fixtures.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace recordfixtures {

inline QString fixtureFolder()
{
    return testsupport::fixturesFolder() + "/records";
}

// The parsed file, as the reply road hands a reply over: a QVariant tree.
inline QVariantMap loadFixture(const QString& name)
{
    QFile file(fixtureFolder() + "/" + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read fixture " << name.toStdString() << " in \"" << fixtureFolder().toStdString()
                      << "\"";
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << name.toStdString() << ": " << error.errorString().toStdString();
    return doc.toVariant().toMap();
}

// The reply's "data" object.
inline QVariantMap replyData(const QString& name)
{
    return safeDictionaryForKey(loadFixture(name), "data").value_or(QVariantMap());
}

inline QVariantMap parseJson(const char* json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.toVariant().toMap();
}

// A value tree through JSON text and back, as a cache file would hold it.
inline QVariantMap throughJsonText(const QVariantMap& tree)
{
    return QJsonDocument::fromJson(QJsonDocument::fromVariant(tree).toJson()).toVariant().toMap();
}

inline std::string jsonText(const QVariantMap& tree)
{
    return QJsonDocument::fromVariant(tree).toJson(QJsonDocument::Indented).toStdString();
}

// Compares two value trees as JSON: numbers by value whatever their C++ type
// (a float 6 equals the integer 6), keys and texts exactly.
inline ::testing::AssertionResult sameJson(const QVariantMap& actual, const QVariantMap& expected)
{
    if (QJsonObject::fromVariantMap(actual) == QJsonObject::fromVariantMap(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got\n" << jsonText(actual) << "expected\n" << jsonText(expected);
}

} // namespace recordfixtures
