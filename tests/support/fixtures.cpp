/*
 * Finds test fixtures under the source tree's tests/fixtures folder and reads them, either as raw
 * bytes or parsed into a QVariantMap. Failures are reported as non-fatal gtest failures and return
 * empty data, so the calling test keeps running.
 */
#include "tests/support/fixtures.h"

#include "platform/base/paths.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace testsupport {

QString fixturesFolder()
{
    return base::sourceTreePath() + QStringLiteral("/tests/fixtures");
}

QByteArray readFixture(const QString& relative)
{
    QFile file(fixturesFolder() + "/" + relative);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read fixture " << file.fileName().toStdString();
        return {};
    }
    return file.readAll();
}

QVariantMap loadJsonFixture(const QString& relative)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readFixture(relative), &error);
    // A parse error and a non-object document are both recorded, yet the map is still returned.
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << relative.toStdString() << ": " << error.errorString().toStdString();
    EXPECT_TRUE(doc.isObject()) << relative.toStdString() << " is not a JSON object";
    return doc.toVariant().toMap();
}

} // namespace testsupport
