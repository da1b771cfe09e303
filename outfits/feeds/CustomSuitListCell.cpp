/*
 * Builds and lays out an outfit cell that adds a wrapped line of tags under the owner row and
 * moves the goods and like row below it. The constructor adds a grey bottom band, the tag label
 * and a thin separator. layoutCellWithSuitData runs the base layout first, then stacks the owner
 * row, separator, tag label and bottom controls downward from the picture.
 * heightForCellWithSuitData adds the same measured tag height to the base height, so layout and
 * list size agree only while both go through tagText and tagTextHeight.
 */
#include "outfits/feeds/CustomSuitListCell.h"

#include "platform/views/text_measure.h"

std::shared_ptr<CustomSuitListCell> CustomSuitListCell::initWithColumnWidth(int columnWidth)
{
    return std::make_shared<CustomSuitListCell>(columnWidth);
}

CustomSuitListCell::CustomSuitListCell(int columnWidth)
    : ImpressCollectionCell(columnWidth)
{
    const double w = columnWidth;
    bottomBgView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 30}});
    bottomBgView->setBackgroundColor(ui::Color::rgb255(241, 241, 241));
    // Inserted at index 1 rather than appended, so the band sits behind the subviews stacked above
    // it instead of covering the goods and like controls.
    insertSubview(bottomBgView, 1);
    userAvaterContainView->setBackgroundColor(ui::Color::clear());

    // Zero height until layoutCellWithSuitData sets the measured one.
    tagLabel = std::make_shared<ui::Label>(ui::Rect{{10, 0}, {kTagWidth, 0}});
    tagLabel->setBackgroundColor(ui::Color::clear());
    tagLabel->setNumberOfLines(0);
    tagLabel->setLineBreakMode(ui::LineBreakMode::WordWrap);
    tagLabel->setTextAlignment(ui::TextAlignment::Left);
    tagLabel->setTextColor(ui::Color::rgb255(153, 153, 153));
    tagLabel->setFont(ui::Font::systemFont(kTagFontSize));
    addSubview(tagLabel);

    customSuitSperateLine = std::make_shared<ui::View>(ui::Rect{{5, 0}, {w - 10, 0.5}});
    customSuitSperateLine->setBackgroundColor(ui::Color::rgb255(104, 104, 104).withAlpha(0.2));
    addSubview(customSuitSperateLine);
}

// Example with two-character tags: "#日系   " is 6 units, so the second tag makes 12 and the third
// 18. That is over 17, so the line is padded to 22 and closed. A line already at 22 or more is
// closed without padding, and an empty list gives an empty string.
QString CustomSuitListCell::tagText(const QStringList& tags)
{
    QString text;
    QString line;
    for (const QString& tag : tags) {
        line += QStringLiteral("#%1   ").arg(tag);
        if (line.size() > 17) {
            if (line.size() < 22)
                line += QString(22 - line.size(), QLatin1Char(' '));
            text += line;
            line.clear();
        }
    }
    return text + line;
}

double CustomSuitListCell::tagTextHeight(const QString& text)
{
    // No tags means no label height, but the fixed offsets in layout and the +10 in the height
    // still apply.
    if (text.isEmpty())
        return 0;
    return ui::measureText(text, ui::Font::systemFont(kTagFontSize), ui::Size{kTagWidth, 1000}, ui::LineBreakMode::WordWrap)
        .height;
}

void CustomSuitListCell::layoutCellWithSuitData(const std::shared_ptr<QOVASuitData>& suit, const QStringList& tags,
                                                bool avatarShow)
{
    ImpressCollectionCell::layoutCellWithSuitData(suit, avatarShow);
    if (!suit)
        return;
    // The owner row moves up to sit right under the picture, and the separator follows it, before
    // the tag label is placed under both.
    userAvaterContainView->setTop(impressImageView->bottom());
    customSuitSperateLine->setTop(userAvaterContainView->bottom());

    // Measured at the label's own width, as the height is: the row below
    // then sits where the list measured it.
    const QString text = tagText(tags);
    tagLabel->setFrame({{10, userAvaterContainView->bottom() + 5}, {kTagWidth, tagTextHeight(text)}});
    tagLabel->setText(text);

    // Every control below is offset from the label's bottom, so a longer tag text pushes the whole
    // bottom row down.
    const double below = tagLabel->bottom();
    goodsLabel->setTop(below + 14);
    goodsIcon->setTop(below + 14);
    collectionLabel->setTop(below + 14);
    collectionIcon->setTop(below + 14);
    goodsButton->setTop(below + 7);
    collectButton->setTop(below + 7);
    bottomBgView->setTop(below + 5);
}

double CustomSuitListCell::heightForCellWithSuitData(const std::shared_ptr<QOVASuitData>& suit, const QStringList& tags,
                                                     bool avatarShow, double columnWidth)
{
    // Base cell height plus the measured tag text plus a fixed 10, computed from the same tagText
    // result that layout puts in the label.
    return ImpressCollectionCell::heightForCellWithSuitData(suit, avatarShow, columnWidth)
        + tagTextHeight(tagText(tags)) + 10;
}
