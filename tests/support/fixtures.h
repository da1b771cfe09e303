#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace testsupport {

// The source tree's tests/fixtures folder.
QString fixturesFolder();
// The bytes of tests/fixtures/<relative>; a test failure when unreadable.
QByteArray readFixture(const QString& relative);
// tests/fixtures/<relative> parsed as JSON into a QVariant tree, as the reply
// road hands replies over; a test failure when unreadable or not an object.
QVariantMap loadJsonFixture(const QString& relative);

} // namespace testsupport
