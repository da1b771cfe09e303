// Styled text: the markup subset of ui::StyledText, laid out and read back.

#include "platform/views/styled_text.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::setUp();
    ui::StyledText::Options options;
    options.maxImageSize = ui::Size{200, 200};
    const ui::StyledText text(fuzzsupport::text(data, size), options);
    text.plainText();
    text.sizeThatFits(300, 3);
    text.links(300);
    text.attachments(300);
    return 0;
}
