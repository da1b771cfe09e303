#pragma once

#include <QString>

namespace device {

enum class Idiom { Phone = 0, Pad = 1 };

// What the app may ask about the device it runs on. The values are
// configuration, not measurements: a phone 375 x 667 points at scale 2 unless
// told otherwise through setInfo() or the environment:
//   QOVA_SCREEN="375x667@2"  QOVA_IDIOM="phone"|"pad"  QOVA_SYSTEM_VERSION="8.0"
//   QOVA_CAMERA="1" (a camera to take pictures with; a desktop has none)
struct Info {
    double screenWidth = 375;   // points
    double screenHeight = 667;  // points
    double scale = 2;           // pixels per point
    Idiom idiom = Idiom::Phone;
    QString systemVersion = QStringLiteral("8.0");
    QString name = QStringLiteral("QOVA Phone");
    QString model = QStringLiteral("Phone");
    bool hasCamera = false;

    bool isPad() const { return idiom == Idiom::Pad; }
    // The system version as a number for comparisons ("7.1.2" -> 7.1).
    double systemVersionNumber() const;
};

// The current facts; safe to read from any thread.
Info info();
void setInfo(const Info& info);
// The defaults with the environment's overrides applied.
Info infoFromEnvironment();

} // namespace device
