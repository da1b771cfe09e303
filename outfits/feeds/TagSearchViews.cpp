/*
 * Styling helpers for the pink tag search field and its result rows, plus TagSearchPage's keyboard
 * handling. The page ends the field's editing whenever it pushes, is popped or sees a touch on its
 * lists.
 */
#include "outfits/feeds/TagSearchViews.h"

#include "core/CommonUtils.h"

#include "platform/device/device_info.h"
#include "platform/views/image.h"

void styleTagSearchBar(ui::SearchBar& bar, const QString& placeholder)
{
    const ui::Color pink = ui::Color::rgb255(255, 121, 168);
    bar.setPlaceholder(placeholder);
    bar.setPlaceholderColor(pink);
    bar.setTextColor(pink);
    bar.setReturnKeyType(ui::ReturnKeyType::Done);
    bar.setSearchIcon(ui::Image::named(QStringLiteral("searchIcon@2x.png")));
    // The resizable insets keep the frame's corners intact while its middle stretches to the
    // field's size.
    bar.setSearchFieldBackgroundImage(
        ui::Image::named(QStringLiteral("pink_kuang@2x.png")).resizable({10, 15, 11.5, 17.5}, ui::ResizingMode::Stretch));
    // The background is made at the bar's current size, so the bar should have its frame before
    // this call.
    bar.setBackgroundImage(CommonUtils::imageFromColor(ui::Color::white(), bar.bounds().size));
}

void layoutTagSearchRow(ui::TableViewCell& cell, std::shared_ptr<ui::Label>& nameLabel,
                        std::shared_ptr<ui::ImageView>& topLine)
{
    cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell.contentView()->setBackgroundColor(ui::Color::rgb255(251, 248, 246));

    nameLabel = std::make_shared<ui::Label>(ui::Rect{{10, 14}, {240, 13}});
    nameLabel->setTextAlignment(ui::TextAlignment::Left);
    nameLabel->setFont(ui::Font::systemFont(12));
    nameLabel->setTextColor(ui::Color::rgb255(255, 121, 168));
    nameLabel->setBackgroundColor(ui::Color::clear());
    cell.contentView()->addSubview(nameLabel);

    // The dotted line is half a point thick at a scale of 2 or more and one point otherwise.
    const double line = device::info().scale >= 2 ? 0.5 : 1;
    topLine = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {device::info().screenWidth, line}});
    topLine->setContentMode(ui::ContentMode::ScaleToFill);
    topLine->setImage(ui::Image::named(QStringLiteral("pinkDottedLine@2x.png")));
    cell.contentView()->addSubview(topLine);
}

TagSearchPage::~TagSearchPage()
{
    if (auto bar = searchBar.lock())
        bar->setDelegate({});
}

void TagSearchPage::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // The flag is cleared first, so the keyboard rises only on the first appearance after the flag
    // was set.
    if (popKeyboardBool) {
        popKeyboardBool = false;
        if (auto bar = searchBar.lock())
            bar->becomeFirstResponder();
    }
}

void TagSearchPage::endSearchEditing()
{
    if (auto bar = searchBar.lock())
        bar->resignFirstResponder();
}

void TagSearchPage::willPopViewController()
{
    endSearchEditing();
}

void TagSearchPage::pushViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated)
{
    // Editing ends before the push, so the keyboard does not stay up over the next screen.
    endSearchEditing();
    QOVAViewController::pushViewController(controller, animated);
}

void TagSearchPage::touchesBegan(ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event)
{
    // The base screen handles the touch first; then the keyboard is dismissed.
    QOVAViewController::touchesBegan(view, touches, event);
    endSearchEditing();
}
