// The service's replies: base::parseJson on any bytes.

#include "platform/base/json.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::setUp();
    base::JsonError error;
    const QVariant value = base::parseJson(QByteArrayView(data, qsizetype(size)), &error);
    // An error always says why and where, within the text.
    if (!value.isValid() && (error.message.isEmpty() || error.offset < 0 || error.offset > qsizetype(size)))
        abort();
    // A shallow limit is an error, never a crash.
    base::parseJson(QByteArrayView(data, qsizetype(size)), nullptr, 4);
    return 0;
}
