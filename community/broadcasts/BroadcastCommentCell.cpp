/*
 * Shows one broadcast comment as a table row: avatar, name, relative time, floor number and text,
 * with the shopkeeper's answer in a box underneath when there is one. create() builds the cell and
 * then wires the reply button to it; the constructor lays out fixed frames based on the screen
 * width. layoutWithCommentData fills these views and moves the answer box for each comment.
 * heightForCommentData works out the matching row height from the same precomputed
 * heightForContent values, so the offsets used in the two methods must change together. A reply
 * press passes the row index, kept in the button's tag, on to the delegate.
 */
#include "community/broadcasts/BroadcastCommentCell.h"

#include "community/CommunityMetrics.h"
#include "community/broadcasts/BroadcastContentCells.h"

#include "ui/QOVACommentCell.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/RelativeTimeLabel.h"

#include "core/QOVACommentData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

namespace broadcasts {

namespace {

// Defaults to ui::Label; the time labels use it with RelativeTimeLabel so they get the same font,
// colour and clear background.
template <class L = ui::Label>
std::shared_ptr<L> commentLabelOf(const ui::Rect& frame, double fontSize, const ui::Color& colour)
{
    auto l = std::make_shared<L>(frame);
    l->setFont(ui::Font::systemFont(fontSize));
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

// An answer counts only if it exists and has text. Layout and height both use this test, so they
// agree on whether the box is shown.
bool hasAnswer(const CommentReplyData& comment)
{
    return comment.replayComment && !comment.replayComment->content().isEmpty();
}

} // namespace

std::shared_ptr<BroadcastCommentCell> BroadcastCommentCell::create()
{
    auto cell = std::make_shared<BroadcastCommentCell>();
    // addTarget needs the cell's shared_ptr, which the constructor cannot supply, so a cell built
    // without create() has a reply button that does nothing.
    cell->replyButton->addTarget(cell, &BroadcastCommentCell::replyButtonPressed, ui::ControlEvent::TouchUpInside);
    return cell;
}

BroadcastCommentCell::BroadcastCommentCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    // Frames come from the screen width, not from the cell's bounds. For example, with w = 375 the
    // floor label sits at x 295, the reply button at 335, and the comment text is 285 wide.
    const double w = community::screenWidth();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto& content = contentView();

    dotLineView = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {w, community::hairline()}});
    dotLineView->setImage(ui::Image::named(QStringLiteral("dotted line.png")).resizable({}, ui::ResizingMode::Stretch));
    content->addSubview(dotLineView);

    avatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 5}, {30, 30}});
    content->addSubview(avatarView);

    nameLabel = commentLabelOf({{52, 6}, {160, 16}}, 14, ui::Color::rgb255(51, 51, 51));
    content->addSubview(nameLabel);
    // Starts 5 points right of the name label's initial right edge, 52 + 160 = 212, so at x 217.
    timeLabel = commentLabelOf<RelativeTimeLabel>({{nameLabel->right() + 5, 10}, {80, 12}}, 10, ui::Color::rgb255(153, 153, 153));
    content->addSubview(timeLabel);
    floorLabel = commentLabelOf({{w - 80, 10}, {40, 12}}, 10, ui::Color::rgb255(153, 153, 153));
    floorLabel->setTextAlignment(ui::TextAlignment::Right);
    floorLabel->setAdjustsFontSizeToFitWidth(true);
    content->addSubview(floorLabel);

    replyButton = std::make_shared<ui::Button>(ui::Rect{{w - 40, 0}, {34, 34}});
    replyButton->setImage(ui::Image::named(QStringLiteral("commentReply.png")), ui::ControlStates::Normal);
    // Stays hidden until layout decides, per comment, whether the signed-in user may reply.
    replyButton->setHidden(true);
    content->addSubview(replyButton);

    // Created with zero height; layout sets it from the comment's heightForContent.
    commentLabel = std::make_shared<QOVARichTextLabel>(ui::Rect{{52, 27}, {w - 90, 0}});
    commentLabel->font = ui::Font::systemFont(8);
    commentLabel->setBackgroundColor(ui::Color::clear());
    commentLabel->setNumberOfLines(0);
    content->addSubview(commentLabel);

    // Initial top is 27 + 0 + 5 = 32; layout moves it again once the comment label has its height.
    replyBkg = std::make_shared<ui::ImageView>(ui::Rect{{52, commentLabel->bottom() + 5}, {w - 70, 55}});
    replyBkg->setImage(ui::Image::named(QStringLiteral("appendCommentBkg.png")).resizable({5, 14, 0, 0}, ui::ResizingMode::Stretch));
    replyBkg->setUserInteractionEnabled(true);
    content->addSubview(replyBkg);
    replyUserNameLabel = commentLabelOf({{10, 13}, {100, 12}}, 12, ui::Color::rgb255(51, 51, 15));
    replyBkg->addSubview(replyUserNameLabel);
    replyTimeLabel = commentLabelOf<RelativeTimeLabel>({{replyUserNameLabel->right() + 12, 14}, {80, 10}}, 10, ui::Color::rgb255(153, 153, 153));
    replyBkg->addSubview(replyTimeLabel);
    replyCommentLabel = std::make_shared<QOVARichTextLabel>(ui::Rect{{10, 34}, {w - 90, 0}});
    replyCommentLabel->font = ui::Font::systemFont(12);
    replyCommentLabel->setBackgroundColor(ui::Color::clear());
    replyCommentLabel->setNumberOfLines(0);
    replyBkg->addSubview(replyCommentLabel);
}

QString BroadcastCommentCell::answerHeadingHtml(const QString& nickname)
{
    // The nickname is escaped, so markup in a name shows as text; only the span's colour is
    // styled.
    return QStringLiteral("店主<span style='color:#FF79A8'>%1</span>回复").arg(nickname.toHtmlEscaped());
}

void BroadcastCommentCell::layoutWithCommentData(const std::shared_ptr<CommentReplyData>& comment, int index)
{
    if (!comment)
        return;
    // The dotted separator is left out above the first row.
    dotLineView->setHidden(index == 0);

    avatarView->userType = comment->userType;
    avatarView->uid = comment->userId;
    avatarView->setIsBrandAuth(comment->brandAuth);
    avatarView->setThumnailImageWithUrl(comment->userAvatar);

    nameLabel->setText(comment->userNickname);
    // Called after the new name is set, with all three heading labels.
    layOutCommentHeading(*nameLabel, *timeLabel, *floorLabel);
    timeLabel->setTime(comment->created);

    floorLabel->setHidden(comment->floor == 0);
    if (comment->floor != 0)
        floorLabel->setText(QStringLiteral("%1楼").arg(comment->floor));

    replyButton->setTag(index);
    const qint64 answeredBy = comment->replayComment ? comment->replayComment->userId : 0;
    const auto me = QOVAGlobalInstance::sharedInstance()->userData();
    // Hidden when the signed-in id equals the answerer's id. With no answer, answeredBy is 0, so
    // the button is shown to a signed-in user (id 42: shown) but hidden when no profile is loaded
    // (0 == 0).
    replyButton->setHidden((me ? me->userId : 0) == answeredBy);

    commentLabel->setWithAttributedString(comment->attributedString, comment->content());
    commentLabel->setHeight(comment->heightForContent);

    if (hasAnswer(*comment)) {
        const auto& answer = *comment->replayComment;
        replyBkg->setHidden(false);
        ui::StyledText::Options options;
        options.defaultFont = replyUserNameLabel->font();
        options.defaultColor = replyUserNameLabel->textColor();
        replyUserNameLabel->setStyledText(ui::StyledText(answerHeadingHtml(answer.userNickname), options));
        // Measured on the plain heading without the span, at 12 points to match this label's font.
        replyUserNameLabel->setWidth(textWidth(QStringLiteral("店主%1回复").arg(answer.userNickname), 12));
        replyTimeLabel->setTime(answer.created);
        replyTimeLabel->setLeft(replyUserNameLabel->right() + 10);
        replyCommentLabel->setWithAttributedString(answer.attributedString, answer.content());
        replyCommentLabel->setHeight(answer.heightForContent);
        replyBkg->setTop(commentLabel->bottom() + 5);
        // The box follows the comment text's varying height. With answer height 20, its height is
        // 34 + 20 + 10 = 64.
        replyBkg->setHeight(replyCommentLabel->bottom() + 10);
    } else {
        replyBkg->setHidden(true);
    }
}

double BroadcastCommentCell::heightForCommentData(const std::shared_ptr<CommentReplyData>& comment)
{
    // Rows with no comment get a fixed height of 32.
    if (!comment)
        return 32;
    // Worked example with content height 40 and answer height 20: 40 + 27 = 67, plus 20 + 49 =
    // 136, plus 5 = 141. This matches layout, where the box runs from 72 down to 136.
    double h = comment->heightForContent + 27;
    if (hasAnswer(*comment))
        h += comment->replayComment->heightForContent + 39 + 10;
    return h + 5;
}

void BroadcastCommentCell::replyButtonPressed(ui::Button& button)
{
    // The delegate is held weakly; once it is gone, a press is ignored. The tag is the row index
    // set in layout.
    if (auto d = delegate.lock())
        d->didTouchUpInsideReplyButton(button.tag());
}

} // namespace broadcasts
