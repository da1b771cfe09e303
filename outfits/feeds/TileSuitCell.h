#pragma once

#include "outfits/feeds/ImpressCollectionCell.h"

#include <memory>

// The waterfall cell of users' outfit shows: the picture at the column
// width, then for ordinary outfits the owner strip, the caption strip and the
// counts strip (comments, which open the comments, and the like toggle).
// Link tiles show their picture only. It keeps the shared cell's picture,
// badge, taps and like toggle and lays the rest out in its own geometry.
class TileSuitCell : public ImpressCollectionCell {
public:
    static constexpr double kOwnerHeight = 31;
    static constexpr double kCountsHeight = 35;
    static constexpr double kCaptionPadding = 15;
    // The caption is measured in this box whatever the column width.
    static constexpr double kCaptionBoxWidth = 133;
    static constexpr double kCaptionBoxHeight = 24;

    static std::shared_ptr<TileSuitCell> initWithColumnWidth(int columnWidth);
    explicit TileSuitCell(int columnWidth);
    ~TileSuitCell() override;

    // Shows the outfit; a null outfit is only stored.
    void layoutCellWithSuitData(const std::shared_ptr<QOVASuitData>& suitData);
    void layoutCellWithSuitData(const std::shared_ptr<QOVASuitData>& suitData, bool) override
    {
        layoutCellWithSuitData(suitData);
    }
    // The height the layout takes in a column, unrounded; 0 for none.
    static double heightForCellWithSuitData(const std::shared_ptr<QOVASuitData>& suitData, double columnWidth);
    // The waterfall's question (the base collection screen's tile height).
    static double rowHeightForObject(const base::ObjectPtr& object, double columnWidth);
    // The caption's height in its box.
    static double captionHeight(const QString& content);

    // The comment button: the list opens the outfit at its comments.
    void goCommentPressed();

    std::shared_ptr<ui::View> contentContainView;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::View> countContainView;
    std::shared_ptr<ui::Label> commentCountLabel;
    std::shared_ptr<ui::ImageView> commentIcon;
    std::shared_ptr<ui::Button> commentButton;

protected:
    void showCollectState() override;
};
