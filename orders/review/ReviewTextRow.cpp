/*
 * Builds and reports on a review row that holds one text box. addCard makes the row clear and adds
 * its white card. addTextBox puts the grey, bordered box inside that card, stores the box in
 * commentView and returns the text view inside it. The row's text-view callbacks then tell the
 * screen delegate two things: when editing starts, so the box is scrolled into sight, and when it
 * ends.
 */
#include "orders/review/ReviewTextRow.h"

#include "orders/review/CommentGoodsCell.h"
#include "orders/review/ReviewStyle.h"

#include "platform/views/delegate.h"
#include "platform/views/layer.h"
#include "ui/QOVAPlaceholderTextView.h"

bool ReviewTextRow::implements(ui::TextViewDelegate::Op op) const
{
    using Op = ui::TextViewDelegate::Op;
    return op == Op::DidBeginEditing || op == Op::DidEndEditing || op == Op::DidChange;
}

void ReviewTextRow::textViewDidBeginEditing(ui::TextView&)
{
    // commentView is dereferenced here, so addTextBox must have run first. If the screen delegate
    // has expired, nothing happens.
    if (auto d = delegate.lock())
        d->scrollRectToVisitable(*commentView);
}

void ReviewTextRow::textViewDidEndEditing(ui::TextView&)
{
    // Only a delegate that ui::answering returns for CellDidEndEditing is told.
    if (auto d = ui::answering(delegate, CommentGoodsCellDelegate::Op::CellDidEndEditing))
        d->cellDidEndEditing();
}

std::shared_ptr<ui::View> ReviewTextRow::addCard(double width)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    // The card is a fixed 300 tall, whatever ends up inside it.
    auto card = std::make_shared<ui::View>(ui::Rect{{10, 10}, {width, 300}});
    card->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(card);
    return card;
}

std::shared_ptr<QOVAPlaceholderTextView> ReviewTextRow::addTextBox(ui::View& card, const ui::Rect& frame, const QString& placeholder)
{
    commentView = std::make_shared<ui::View>(frame);
    commentView->setBackgroundColor(reviewstyle::kBoxGrey);
    commentView->layer().setBorderWidth(0.5);
    commentView->layer().setBorderColor(reviewstyle::kBoxBorder);
    card.addSubview(commentView);
    // The text view sits 3 points in from each side of the box. A 280-wide box gives a 274-wide,
    // 61-tall text view, so the box needs at least 67 of height to show it whole.
    auto text = std::make_shared<QOVAPlaceholderTextView>(ui::Rect{{3, 3}, {commentView->width() - 6, 61}});
    text->setFont(ui::Font::systemFont(13));
    text->setBackgroundColor(ui::Color::clear());
    text->setPlaceholder(placeholder);
    commentView->addSubview(text);
    return text;
}
