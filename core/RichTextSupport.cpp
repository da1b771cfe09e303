/*
 * Keeps one installed rich-text builder in a shared pointer guarded by a mutex and calls it on
 * request. Empty text gives nothing, and so does a request while no builder is installed.
 */
#include "core/RichTextSupport.h"

#include <mutex>

namespace {

std::mutex& richTextBuilderMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const RichTextBuilder>& installedRichTextBuilder()
{
    static std::shared_ptr<const RichTextBuilder> builder;
    return builder;
}

} // namespace

void setRichTextBuilder(RichTextBuilder builder)
{
    auto installed = builder ? std::make_shared<const RichTextBuilder>(std::move(builder)) : nullptr;
    std::lock_guard<std::mutex> lock(richTextBuilderMutex());
    installedRichTextBuilder() = std::move(installed);
}

std::shared_ptr<const ui::StyledText> buildRichText(const QString& text, const ui::Font& font,
                                                    const QString& textColor, const QString& linkColor)
{
    if (text.isEmpty())
        return nullptr;
    std::shared_ptr<const RichTextBuilder> builder;
    {
        std::lock_guard<std::mutex> lock(richTextBuilderMutex());
        // The pointer is copied under the lock and the builder is called after the lock is
        // released. This keeps the builder alive for this call if it is replaced meanwhile, and
        // builds on several threads can run at once.
        builder = installedRichTextBuilder();
    }
    if (!builder)
        return nullptr;
    return (*builder)(text, font, textColor, linkColor);
}
