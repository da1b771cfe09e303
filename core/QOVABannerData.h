#pragma once

#include "platform/base/object.h"

#include <QString>
#include <QVariantMap>

// A banner: a picture with its size and the in-app link it opens. Carried by
// the daily goods groups and the night-market sales.
class QOVABannerData : public base::Object {
public:
    QOVABannerData() = default;
    explicit QOVABannerData(const QVariantMap& dict);

    // "image", "width" and "height"; the link is not written, so a banner
    // read back from a cache has none.
    QVariantMap outputAsDictionary() const;

    QString imageUrl;
    float imageWidth = 0;  // at least 1.0 once read
    float imageHeight = 0; // at least 0.3 once read
    QString link;
};
