#pragma once

#include "platform/views/table_view_cell.h"

#include <QtGlobal>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui
class QOVAImageView;
class QOVASuitData;
struct TStageGridRow;

// What a runway outfit row and the slide viewer tell their owner; every
// operation is optional.
class QOVAGridCellDelegate {
public:
    enum class Op { TouchInSuitPic, UpdateCollectSuit };
    virtual ~QOVAGridCellDelegate() = default;
    virtual bool implements(Op op) const = 0;
    // A picture was tapped (not its badge).
    virtual void touchInSuitPic(const std::shared_ptr<QOVASuitData>&) {}
    // An outfit's like changed: the new state at the tap, the restored one
    // after the service refused.
    virtual void updateCollectSuitWithSuitId(qint64 /*suitId*/, qint64 /*userId*/, bool /*newCollectStatus*/) {}
};

// One row of a runway show's outfits: a pair at one common height filling
// the width (10 from each edge, 8 apart), or one outfit across the width.
// Each picture carries a like badge (heart and count) that likes at once and
// undoes a refused change; a tap elsewhere on a picture goes to the delegate.
class TStageCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("TStageCell");

    TStageCell();
    ~TStageCell() override;

    // The row's height: a pair's height + 8, a single outfit's picture
    // height at the width less 20, + 8.
    static double heightForCellWithData(const TStageGridRow& row);

    // Lays the row out for its entry: a pair when it has a right outfit.
    void setRow(const TStageGridRow& row);
    void setSuitArray(const std::shared_ptr<QOVASuitData>& left, const std::shared_ptr<QOVASuitData>& right,
                      double height);
    void setSuitData(const std::shared_ptr<QOVASuitData>& suit);

    void pictureTaped(bool right);
    void collectPressed(bool right);

    std::weak_ptr<QOVAGridCellDelegate> delegate;
    // The pair (left and right) or the single outfit (left only).
    std::shared_ptr<QOVASuitData> leftSuit;
    std::shared_ptr<QOVASuitData> rightSuit;
    bool isPair() const { return bool(rightSuit); }

    std::shared_ptr<QOVAImageView> leftImageView;
    std::shared_ptr<QOVAImageView> rightImageView;
    std::shared_ptr<ui::Button> collectButton;
    std::shared_ptr<ui::Button> rCollectButton;
    std::shared_ptr<ui::ImageView> likeSuitImageView;
    std::shared_ptr<ui::ImageView> rLikeSuitImageView;
    std::shared_ptr<ui::Label> likeLabel;
    std::shared_ptr<ui::Label> rLikeLabel;

private:
    void showLike(bool right, bool liked, int count);
    void wireTouches();
    bool wired_ = false;
    unsigned layout_ = 0; // counts layouts: a late picture load of an older one is dropped
};
