/*
 * Draws one goods line's earlier review and a follow-up box, and sends the follow-up.
 * layoutCellWithOrderGoodsData stacks the parts downward from textTop_, and
 * heightForCellWithOrderGoodsData adds up the same steps so the row fits the card. The draft lives
 * on the goods line (appendInputText): it is written on each edit and read back on layout, so a
 * reused cell shows the right text. Sending is guarded by a file-wide set of pending lines, and a
 * successful reply marks the line answered and tells the cell's delegate through commentDone.
 */
#include "orders/review/AppendCommentCell.h"

#include "orders/OrderStyle.h"
#include "orders/checkout/PaymentCell.h"
#include "orders/review/ReviewStyle.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAOrderData.h"
#include "core/TextHeight.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAPlaceholderTextView.h"

#include <QSet>

namespace {

using namespace orderstyle;
using namespace reviewstyle;

// Only this many picture slots are laid out; any later paths are not shown.
constexpr int kMaxShownPictures = 4;

// Lines whose follow-up is on its way: a second press sends nothing.
QSet<const OrderGoodsData*>& pendingLines()
{
    // Keyed by the line's address and shared by every cell, so the guard holds even after the row
    // is reused or when two cells show the same line.
    static QSet<const OrderGoodsData*> lines;
    return lines;
}

// Returns false for an empty list and for a list whose paths are all empty, and then the picture
// strip is hidden.
bool hasPictures(const OrderGoodsData& goods)
{
    for (const auto& path : goods.imagesArray)
        if (!path.isEmpty())
            return true;
    return false;
}

} // namespace

std::shared_ptr<AppendCommentCell> AppendCommentCell::create()
{
    auto cell = std::make_shared<AppendCommentCell>();
    // This wiring needs a shared_ptr to the cell, which does not exist inside the constructor, so
    // it is done here after make_shared.
    cell->commentTextView->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(cell));
    return cell;
}

AppendCommentCell::AppendCommentCell() : ReviewTextRow(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    const double cardWidth = device::info().screenWidth - 20;
    containView = addCard(cardWidth);
    containView->setClipsToBounds(true);

    goodsView = std::make_shared<PaymentGoodsView>(0, cardWidth);
    containView->addSubview(goodsView);
    auto line = std::make_shared<ui::View>(ui::Rect{{0, goodsView->bottom()}, {cardWidth, hairline()}});
    line->setBackgroundColor(kHairlineGrey);
    containView->addSubview(line);

    auto record = label({{10, line->bottom() + 10}, {100, 14}}, 13, ui::Color::white(102.0 / 255));
    record->setText(QStringLiteral("评价记录"));
    containView->addSubview(record);
    commentStateButton = std::make_shared<CommentGoodsButton>(1, ui::Point{226, line->bottom() + 5});
    commentStateButton->layer().setBorderWidth(0);
    commentStateButton->setUserInteractionEnabled(false);
    containView->addSubview(commentStateButton);

    auto dots = std::make_shared<ui::ImageView>(ui::Rect{{0, record->bottom() + 10}, {cardWidth, hairline()}});
    dots->setImage(ui::Image::named(QStringLiteral("dotted line@2x.png")));
    dots->setContentMode(ui::ContentMode::ScaleToFill);
    containView->addSubview(dots);
    // Everything below the dotted line starts from textTop_. Layout moves each part down from here
    // according to what the line holds.
    textTop_ = dots->bottom() + 10;

    commentLabel = label({{12, textTop_}, {cardWidth - 24, 0}}, 12, ui::Color::rgb255(102, 102, 120));
    commentLabel->setNumberOfLines(0);
    containView->addSubview(commentLabel);

    imagesContainView = std::make_shared<ui::View>(ui::Rect{{0, textTop_}, {cardWidth, 38}});
    imagesContainView->setBackgroundColor(ui::Color::clear());
    containView->addSubview(imagesContainView);

    commentTextView = addTextBox(*containView, {{10, textTop_}, {cardWidth - 20, 67}}, QStringLiteral("追加评论:"));

    applyButton = std::make_shared<ui::Button>(ui::Rect{{10, textTop_}, {cardWidth - 20, 33}});
    applyButton->setBackgroundColor(kPink);
    applyButton->setTitle(QStringLiteral("确认提交"), ui::ControlStates::Normal);
    applyButton->titleLabel()->setFont(ui::Font::systemFont(14));
    applyButton->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    applyButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { appendComment(); });
    containView->addSubview(applyButton);
}

void AppendCommentCell::layoutCellWithOrderGoodsData(const std::shared_ptr<OrderGoodsData>& goods, int state)
{
    orderGoodsData = goods;
    orderState = state;
    goodsView->layoutViewWithGoodsData(goods, state);
    // With no line, only the goods view is handed the null, and the other parts keep their last
    // layout.
    if (!goods)
        return;
    commentStateButton->changeVoteType(goods->orderGoodsVote);
    // Stacking example: a comment measured 30 high, pictures present and no follow-up yet. The
    // comment sits at textTop_, the pictures at +40, the text box at +88 and the button at +168,
    // so the card height is textTop_+214.
    double y = textTop_;
    commentLabel->setHidden(goods->comment.isEmpty());
    if (!goods->comment.isEmpty()) {
        commentLabel->setText(goods->comment);
        const double h = measureTextHeight(goods->comment, 12, commentLabel->width());
        commentLabel->setFrame({{12, y}, {commentLabel->width(), h}});
        y += h + 10;
    }
    const bool pictures = hasPictures(*goods);
    imagesContainView->setHidden(!pictures);
    if (pictures) {
        imagesContainView->setTop(y);
        layoutImagesWithImageDataArray(goods->imagesArray);
        y += 38 + 10;
    }
    // The text box always comes after the optional comment and pictures and takes 67 plus a 13
    // gap.
    commentView->setTop(y);
    y += 67 + 13;
    // Once a follow-up exists it is shown read-only with no button. Otherwise the saved draft is
    // shown, editable, with the submit button below it.
    if (!goods->appendComment.isEmpty()) {
        applyButton->setHidden(true);
        commentTextView->setText(goods->appendComment);
        commentTextView->setUserInteractionEnabled(false);
    } else {
        applyButton->setHidden(false);
        // Alpha is reset because this cell may have been the one whose button was faded out by a
        // send.
        applyButton->setAlpha(1);
        applyButton->setTop(y);
        commentTextView->setText(goods->appendInputText);
        commentTextView->setUserInteractionEnabled(true);
        y += 33 + 13;
    }
    containView->setHeight(y);
}

double AppendCommentCell::heightForCellWithOrderGoodsData(const OrderGoodsData& goods)
{
    // 130 covers the fixed top part; then come the comment plus 10, the pictures at 48, the box at
    // 80, the button at 46 and 10 below the card. Example: a comment measured 30, with pictures
    // and no follow-up, gives 130+40+48+80+46+10 = 354.
    double height = 130;
    if (!goods.comment.isEmpty())
        height += measureTextHeight(goods.comment, 12, 276) + 10;
    if (hasPictures(goods))
        height += 48;
    height += 80;
    if (goods.appendComment.isEmpty())
        height += 46;
    return height + 10;
}

void AppendCommentCell::layoutImagesWithImageDataArray(const QStringList& paths)
{
    // Example with paths "a", "" and "b": slot 0 is shown, slot 1 is hidden or never made, and
    // slot 2 is created at x = 106. Slot 3 is hidden.
    for (int i = 0; i < kMaxShownPictures; ++i) {
        const QString path = paths.value(i);
        std::shared_ptr<QOVAImageView> view = i < int(imagesArray.size()) ? imagesArray[size_t(i)] : nullptr;
        if (path.isEmpty()) {
            if (view)
                view->setHidden(true);
            continue;
        }
        if (!view) {
            view = std::make_shared<QOVAImageView>(ui::Rect{{10 + 48.0 * i, 0}, {38, 38}});
            view->setBackgroundColor(ui::Color::white());
            view->setContentMode(ui::ContentMode::ScaleAspectFill);
            view->setClipsToBounds(true);
            view->layer().setBorderWidth(hairline());
            view->layer().setBorderColor(kBoxBorder);
            view->setTag(i);
            imagesContainView->addSubview(view);
            // Missing slots are padded with nulls so that index i of imagesArray is always slot i.
            while (int(imagesArray.size()) < i)
                imagesArray.push_back(nullptr);
            if (int(imagesArray.size()) == i)
                imagesArray.push_back(view);
            else
                imagesArray[size_t(i)] = view;
        }
        view->setHidden(false);
        view->setWebImageWithURL(CommonUtils::thumbnailUrlString(path));
    }
}

void AppendCommentCell::textViewDidChange(ui::TextView& view)
{
    // The draft goes onto the line, so it survives cell reuse and layout puts it back.
    if (auto goods = orderGoodsData.lock())
        goods->appendInputText = view.text();
}

void AppendCommentCell::appendComment()
{
    const auto goods = orderGoodsData.lock();
    // Nothing is sent if the line is gone or a send for it is already pending.
    if (!goods || pendingLines().contains(goods.get()))
        return;
    const QString text = goods->appendInputText;
    // Length is counted in QString units, so a four-unit text is refused with a tip and nothing is
    // sent.
    if (text.size() < kMinimumLength) {
        CommonUtils::popTipWithMessage(QStringLiteral("评论不能少于5个字"));
        return;
    }
    // The key goes in before sending and comes out first in the reply, on success or error alike,
    // so another try is possible after a failure.
    pendingLines().insert(goods.get());
    auto self = std::static_pointer_cast<AppendCommentCell>(shared_from_this());
    std::weak_ptr<OrderGoodsData> line = goods;
    const OrderGoodsData* key = goods.get();
    QOVADotNetAPIManager::appendCommentWithOrderId(
        orderId, goods->commentId, goods->goodsId, text, [self, line, key, text](const QVariantMap&, const DotNetError& error) {
            pendingLines().remove(key);
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            CommonUtils::popTipWithMessage(QStringLiteral("评论成功"));
            const auto goods = line.lock();
            if (!goods)
                return;
            // The line is updated before the cell check, so even when the row shows another line
            // by now, the next layout of this line shows it read-only.
            goods->appendComment = text;
            // The row may show another line by now: then only the line changes.
            if (self->orderGoodsData.lock() != goods)
                return;
            std::weak_ptr<AppendCommentCell> weak = self;
            auto button = self->applyButton;
            // The button fades over 0.2 seconds, is then hidden with its alpha restored for reuse,
            // and only then is the delegate told.
            ui::animate(0.2, [button] { button->setAlpha(0); }, [weak, button](bool) {
                button->setHidden(true);
                button->setAlpha(1);
                if (auto cell = weak.lock())
                    if (auto d = ui::answering(cell->delegate, CommentGoodsCellDelegate::Op::CommentDone))
                        d->commentDone();
            });
        });
}
