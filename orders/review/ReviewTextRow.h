#pragma once

#include "platform/views/table_view_cell.h"
#include "platform/views/text_view.h"

#include <QString>

#include <memory>

namespace ui {
class View;
}
class CommentGoodsCellDelegate;
class QOVAPlaceholderTextView;

// A review row with a text box (a review, a follow-up): the box's editing is
// told to the screen, its start to keep the box (commentView) in sight, its
// end as the row's editing ended. What a changed text goes into is the row's
// own.
class ReviewTextRow : public ui::TableViewCell, public ui::TextViewDelegate {
public:
    using ui::TableViewCell::TableViewCell;

    bool implements(ui::TextViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;

    std::weak_ptr<CommentGoodsCellDelegate> delegate;
    std::shared_ptr<ui::View> commentView;

protected:
    // Makes the row clear and unselectable and adds its white card, 10 in
    // from the top and the left, `width` wide.
    std::shared_ptr<ui::View> addCard(double width);
    // Adds the text box at `frame` in `card` (commentView: grey with a thin
    // border) and answers the text view in it, showing `placeholder`.
    std::shared_ptr<QOVAPlaceholderTextView> addTextBox(ui::View& card, const ui::Rect& frame, const QString& placeholder);
};
