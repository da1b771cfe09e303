// The theme card of the theme lists and of the collected themes.

#include "content/themes/FashionExpressCell.h"
#include "content/themes/ThemeMetrics.h"

#include "ui/QOVAImageView.h"

#include "core/CommonUtils.h"
#include "core/QOVAExpressData.h"
#include "platform/device/device_info.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

namespace {

// summaryHeight clamps its measurement to this height, so a long brief never costs a row more than
// this; the summary label stops at two lines with a truncated tail.
constexpr double kSummaryMaxHeight = 28;
const ui::Color kDateGreen = ui::Color::rgb255(150, 216, 8);

// The label and the measurement both use this font, so the measured height matches what the label
// draws; changing one without the other puts the image in the wrong place.
ui::Font summaryFont() { return ui::Font::boldSystemFont(11); }

} // namespace

double FashionExpressCell::scale()
{
    return themes::scaleFor(290, 30);
}

double FashionExpressCell::summaryHeight(const QString& brief)
{
    if (brief.isEmpty())
        return 0;
    // The summary label is cardWidth - 20 wide, which is this width when 290 * scale equals the
    // screen width minus 30.
    const double width = device::info().screenWidth - 50;
    const double h = ui::measureText(brief, summaryFont(), ui::Size{width, kSummaryMaxHeight}, ui::LineBreakMode::TruncateTail)
                         .height;
    return std::min(h, kSummaryMaxHeight);
}

// Worked example at scale 1: with no brief the row is 0 + 64 + 146 = 210; a two-line brief of 28
// makes it 238. The card ends at 25 + 35 + h + 146 * scale, which leaves 4 below it in the row.
double FashionExpressCell::heightForCellWithFashionExpress(const QOVAExpressData& item)
{
    return summaryHeight(item.brief) + 64 + 146 * scale();
}

FashionExpressCell::FashionExpressCell(const QString& reuseIdentifier, bool collection)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
    , isCollectionView(collection)
{
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double s = scale();
    const auto& content = contentView();

    // The line starts with zero height; setFashionExpress stretches it to the full row height so
    // the lines of consecutive rows join.
    themelineImageView = std::make_shared<ui::ImageView>(ui::Rect{{10, 0}, {1.5, 0}});
    themelineImageView->setImage(ui::Image::named(QStringLiteral("themeDividingLine.png")));
    content->addSubview(themelineImageView);

    // An 8 by 8 view with corner radius 4 draws as a circle.
    dataRoundView = std::make_shared<ui::View>(ui::Rect{{7, 9}, {8, 8}});
    dataRoundView->layer().setCornerRadius(4);
    dataRoundView->setBackgroundColor(kDateGreen);
    content->addSubview(dataRoundView);

    dataLabel = std::make_shared<ui::Label>(ui::Rect{{20, 5}, {200, 15}});
    dataLabel->setFont(ui::Font::systemFont(10));
    dataLabel->setTextColor(kDateGreen);
    dataLabel->setTextAlignment(ui::TextAlignment::Left);
    content->addSubview(dataLabel);

    categoryRoundView = std::make_shared<ui::View>(ui::Rect{{7, 39}, {8, 8}});
    categoryRoundView->layer().setCornerRadius(4);
    categoryRoundView->setBackgroundColor(ui::Color::rgb255(255, 102, 102));
    categoryRoundView->setHidden(true);

    categoryImageView = std::make_shared<ui::ImageView>(ui::Rect{{18, 35}, {53, 16}});
    categoryImageView->setImage(ui::Image::named(QStringLiteral("categoryImage.png")));
    categoryImageView->setHidden(true);
    categoryNameLabel = std::make_shared<ui::Label>(ui::Rect{{8, 0}, {40, 15}});
    categoryNameLabel->setFont(ui::Font::boldSystemFont(10));
    categoryNameLabel->setTextColor(ui::Color::white());
    categoryNameLabel->setTextAlignment(ui::TextAlignment::Left);
    categoryImageView->addSubview(categoryNameLabel);

    const double cardWidth = 290 * s;
    // This height is only a starting value; setFashionExpress resets it to the image mask's bottom
    // for each item.
    fashionBackgroundView = std::make_shared<ui::View>(ui::Rect{{23, 25}, {cardWidth, 146 * s + 69}});
    fashionBackgroundView->setBackgroundColor(ui::Color::white());
    content->addSubview(fashionBackgroundView);

    fashiontitle = std::make_shared<ui::Label>(ui::Rect{{20, 0}, {cardWidth - 40, 30}});
    fashiontitle->setFont(ui::Font::boldSystemFont(15));
    fashiontitle->setTextColor(ui::Color::rgb255(44, 44, 44));
    fashiontitle->setTextAlignment(ui::TextAlignment::Center);
    fashiontitle->setNumberOfLines(1);
    fashionBackgroundView->addSubview(fashiontitle);

    fashionContent = std::make_shared<ui::Label>(ui::Rect{{10, 30}, {cardWidth - 20, 0}});
    fashionContent->setFont(summaryFont());
    fashionContent->setTextColor(ui::Color::rgb255(105, 105, 105));
    fashionContent->setNumberOfLines(2);
    fashionContent->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    fashionBackgroundView->addSubview(fashionContent);

    // The mask clips the cover to the card's width; its top moves to just under the summary for
    // each item.
    maskFashionView = std::make_shared<ui::View>(ui::Rect{{0, 35}, {cardWidth, 146 * s}});
    maskFashionView->setClipsToBounds(true);
    fashionBackgroundView->addSubview(maskFashionView);
    fashionImage = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {cardWidth, 146 * s}});
    fashionImage->setBackgroundColor(ui::Color::white());
    fashionImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    fashionImage->setClipsToBounds(true);
    maskFashionView->addSubview(fashionImage);

    // The category tag lies over the card's left edge.
    content->addSubview(categoryRoundView);
    content->addSubview(categoryImageView);

    // The collection form is fixed at construction. setFashionExpress never undoes the hidden date
    // line, the 15 left edge or the inset cover, so a reused collection row keeps them.
    if (isCollectionView) {
        themelineImageView->setHidden(true);
        dataLabel->setHidden(true);
        dataRoundView->setHidden(true);
        fashionBackgroundView->setLeft(15);
        fashionImage->setFrame({{10, 5}, {cardWidth - 20, 146 * s - 15}});
    }
}

void FashionExpressCell::setFashionExpress(const std::shared_ptr<QOVAExpressData>& item)
{
    // A null item leaves the row showing the previous item unchanged.
    if (!item)
        return;
    fashionImage->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(item->bigCoverImageUrl));
    fashiontitle->setText(item->subject);
    fashionContent->setText(item->brief);

    // A reused row drops the previous item's category.
    const bool hasCategory = !item->categoryName.isEmpty();
    categoryRoundView->setHidden(!hasCategory);
    categoryImageView->setHidden(!hasCategory);
    categoryNameLabel->setText(hasCategory ? item->categoryName : QString());

    dataLabel->setText(CommonUtils::calenderStringFromDateInterval(item->createTime));

    // This uses the same measurement as heightForCellWithFashionExpress, so the card layout and
    // the row height the table asks for agree.
    const double h = summaryHeight(item->brief);
    fashionContent->setHeight(h);
    // Worked example with h = 20: the summary ends at 50, so the mask top is 55 and the card is 55
    // + 146 * scale tall.
    maskFashionView->setTop(fashionContent->bottom() + 5);
    fashionBackgroundView->setHeight(maskFashionView->bottom());
    themelineImageView->setHeight(heightForCellWithFashionExpress(*item));
}
