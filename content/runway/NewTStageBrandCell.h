#pragma once

#include "platform/views/table_view_cell.h"

#include <QString>

#include <memory>

namespace ui {
class Label;
class View;
} // namespace ui
class QOVAImageView;
class QOVATStageData;

// Told which runway show of a row was tapped.
class QOVASelectTStageDelegate {
public:
    enum class Op { SelectTStage };
    virtual ~QOVASelectTStageDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void selectTStageWithTStageData(const std::shared_ptr<QOVATStageData>&) {}
};

// Two runway shows side by side as white tiles on grey: each a cover
// (220r high) with "brand year / season kind" under it. Tiles are
// T = (W - 30) / 2 wide and 240 high whatever r is, so on wide screens the
// lower part of a cover and its name lie below the tile and take no taps.
class NewTStageBrandCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("NewTStageBrandCell");
    // The row's height, 220r + 40.
    static double rowHeight();
    static QString nameText(const QOVATStageData& show);

    NewTStageBrandCell();
    // Shows one or two shows (right null: the right tile is hidden).
    void layoutWithLTStageData(const std::shared_ptr<QOVATStageData>& left, const std::shared_ptr<QOVATStageData>& right);
    void tapTheLeft();
    void tapTheRight();

    std::weak_ptr<QOVASelectTStageDelegate> delegate;
    std::shared_ptr<QOVATStageData> leftData, rightData;
    std::shared_ptr<ui::View> lTStageView, rTStageView;
    std::shared_ptr<QOVAImageView> lTStageImageView, rTStageImageView;
    std::shared_ptr<ui::Label> lTStageNameLabel, rTStageNameLabel;
};
