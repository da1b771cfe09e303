#pragma once

#include <QString>

namespace device {

// Identifiers of this installation. Each is made once, at random, on first
// use and kept in "DeviceIdentifiers.plist" of the data root's preferences
// folder, so it stays the same from launch to launch; a missing, unreadable
// or malformed file, or a value that is not of its form, gives a new one.
// Safe to call from any thread.

// The stable device identifier: 40 lowercase hexadecimal digits.
QString stableIdentifier();
// The advertising identifier and the vendor identifier: upper-case UUIDs
// ("8-4-4-4-12" hexadecimal digits).
QString advertisingIdentifier();
QString vendorIdentifier();

// The token under which the push service knows this installation: 64
// lowercase hexadecimal digits (32 bytes).
QString pushDeviceToken();

// The hardware address of the first network interface that is up, not the
// loopback and has one, as "%02X" pairs joined by ":"; empty when there is
// none.
QString hardwareAddress();

// The number shown on the app's icon (0: none). The desktop has no icon to
// badge: the number is kept for whoever shows it.
int applicationIconBadgeNumber();
void setApplicationIconBadgeNumber(int number);

} // namespace device
