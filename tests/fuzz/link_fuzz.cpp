// Web addresses from replies and links: a parameter's value, picture
// addresses, the parameter map of an in-app link. The input is "name\naddress".

#include "app/QOVAAppLinkManager.h"
#include "core/CommonUtils.h"
#include "tests/fuzz/fuzz_support.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::setUp();
    const QString input = fuzzsupport::text(data, size);
    const qsizetype split = input.indexOf(QLatin1Char('\n'));
    const QString name = split < 0 ? QStringLiteral("id") : input.left(split);
    const QString url = split < 0 ? input : input.mid(split + 1);
    CommonUtils::getParamValueFromUrl(url, name);
    CommonUtils::createImageUrl(url);
    CommonUtils::thumbnailUrlString(url, 300);
    CommonUtils::bigThumbnailUrlString(url);
    QOVAAppLinkManager::parameterDictFromUrl(url);
    return 0;
}
