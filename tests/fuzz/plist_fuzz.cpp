// Settings and cache files: property lists in both forms (XML and binary).

#include "platform/base/plist.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::setUp();
    const std::optional<QVariant> tree = base::plist::parse(fuzzsupport::bytes(data, size));
    if (!tree)
        return 0;
    // What was read can be written, and what is written reads back.
    const QByteArray xml = base::plist::toXml(*tree);
    if (!xml.isEmpty() && !base::plist::parse(xml))
        abort();
    return 0;
}
