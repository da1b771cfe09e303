#pragma once

#include "outfits/feeds/ImpressCollectionCell.h"

#include <QStringList>

// The shared outfit cell with the outfit's tags under the owner row and the
// goods and like row moved below them.
class CustomSuitListCell : public ImpressCollectionCell {
public:
    // The tag text is measured, in layout and height alike, at this width.
    static constexpr double kTagWidth = 105;
    static constexpr double kTagFontSize = 9;

    static std::shared_ptr<CustomSuitListCell> initWithColumnWidth(int columnWidth);
    explicit CustomSuitListCell(int columnWidth);

    void layoutCellWithSuitData(const std::shared_ptr<QOVASuitData>& suitData, const QStringList& tags, bool avatarShow);
    static double heightForCellWithSuitData(const std::shared_ptr<QOVASuitData>& suitData, const QStringList& tags,
                                            bool avatarShow, double columnWidth);

    // "#name   " per tag; a line longer than 17 UTF-16 units is padded with
    // blanks to 22 and ends; the label wraps the text.
    static QString tagText(const QStringList& tags);
    static double tagTextHeight(const QString& text);

    std::shared_ptr<ui::Label> tagLabel;
    std::shared_ptr<ui::View> customSuitSperateLine;
    std::shared_ptr<ui::View> bottomBgView;
};
