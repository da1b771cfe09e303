// Colours written as text in replies ("#RRGGBB", "0XRRGGBB").

#include "core/CommonUtils.h"
#include "platform/views/color.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::setUp();
    const ui::Color colour = CommonUtils::colorWithHexString(fuzzsupport::text(data, size));
    // Whatever was read is a plain colour that gives its number back.
    const quint32 number = CommonUtils::numberHexFromColor(colour);
    if (number > 0xFFFFFF)
        abort();
    return 0;
}
