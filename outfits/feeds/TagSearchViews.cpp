#include "outfits/feeds/TagSearchViews.h"

#include "core/CommonUtils.h"

#include "platform/views/image.h"

void styleTagSearchBar(ui::SearchBar& bar, const QString& placeholder)
{
    const ui::Color pink = ui::Color::rgb255(255, 121, 168);
    bar.setPlaceholder(placeholder);
    bar.setPlaceholderColor(pink);
    bar.setTextColor(pink);
    bar.setReturnKeyType(ui::ReturnKeyType::Done);
    bar.setSearchIcon(ui::Image::named(QStringLiteral("searchIcon@2x.png")));
    bar.setSearchFieldBackgroundImage(
        ui::Image::named(QStringLiteral("pink_kuang@2x.png")).resizable({10, 15, 11.5, 17.5}, ui::ResizingMode::Stretch));
    bar.setBackgroundImage(CommonUtils::imageFromColor(ui::Color::white(), bar.bounds().size));
}
