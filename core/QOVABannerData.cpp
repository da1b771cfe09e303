/*
 * Reads a banner's image, size and link from a service dictionary, and writes back the image and
 * size.
 */
#include "core/QOVABannerData.h"

#include "core/ZNExtended.h"

QOVABannerData::QOVABannerData(const QVariantMap& dict)
    : imageUrl(safeStringForKey(dict, "image"))
    , imageWidth(float(safeFloatForKey(dict, "width")))
    , imageHeight(float(safeFloatForKey(dict, "height")))
    , link(safeStringForKey(dict, "link"))
{
    // The negated tests also replace NaN and missing values, so both sides come out positive.
    if (!(imageWidth > 1.0f))
        imageWidth = 1.0f;
    if (!(imageHeight > 0.3f))
        imageHeight = 0.3f;
}

QVariantMap QOVABannerData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "image", imageUrl);
    safeSetObject(out, "width", imageWidth);
    safeSetObject(out, "height", imageHeight);
    return out;
}
