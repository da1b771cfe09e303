/*
 * Lays out one row of a comment list: avatar, reply button, name, relative time, floor number,
 * comment text and a dotted separator, plus an outfit thumbnail built on first need. Use create
 * rather than the bare constructor, because connect relies on shared_from_this to wire the avatar,
 * link and reply callbacks. The three setCellWithCommentData overloads build on one another: text
 * and heading first, then the optional picture, then hiding the line.
 * heightForCellWithWithCommentData repeats the same offsets so the row height matches the layout.
 * Taps reach the delegate only when it answers the matching Op.
 */
#include "ui/QOVACommentCell.h"

#include "ui/QOVAImageView.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/ScreenDirectory.h"

#include "core/CommonUtils.h"
#include "core/QOVACommentData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/delegate.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

#include <algorithm>

namespace {

double screenWidth()
{
    return device::info().screenWidth;
}

// Labels made here shrink their font to fit their width; layOutCommentHeading turns that off for
// the name.
template <class L = ui::Label>
std::shared_ptr<L> shrinkingLabel(const ui::Rect& frame, double fontSize, const ui::Color& color)
{
    auto label = std::make_shared<L>(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->setAdjustsFontSizeToFitWidth(true);
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextColor(color);
    return label;
}

bool showsPicture(const QOVACommentData& data, bool displayImage)
{
    // A picture is shown only when the caller asks for one, for outfit comments, and only with a
    // URL longer than 3 characters.
    return displayImage && data.commentType == QOVACommentData::OutfitComment && data.suitPicUrl.size() > 3;
}

} // namespace

// The name gets its measured width, capped by the room left before the floor label. For example,
// with the floor label at x 240, a 100-wide time label and the name at 50, the room is 240 − 5 −
// 100 − 5 − 50 = 80. A 120-wide name is then cut to 80 with an ellipsis, and the time starts at
// 135.
void layOutCommentHeading(ui::Label& name, ui::Label& time, const ui::Label& floor)
{
    constexpr double kGap = 5;
    const QString& text = name.text();
    // Measuring against a 1e6-wide box keeps the text on one line, giving its natural width; empty
    // text counts as 0.
    const double own = text.isEmpty() ? 0 : ui::measureText(text, name.font(), {1e6, name.height()}, ui::LineBreakMode::WordWrap).width;
    const double room = floor.frame().minX() - kGap - time.width() - kGap - name.left();
    name.setAdjustsFontSizeToFitWidth(false);
    name.setLineBreakMode(ui::LineBreakMode::TruncateTail);
    // Clamped at 0 when the floor label leaves no room.
    name.setWidth(std::max(0.0, std::min(own, room)));
    time.setLeft(name.right() + kGap);
}

std::shared_ptr<QOVACommentCell> QOVACommentCell::create(const QString& reuseIdentifier)
{
    auto cell = std::make_shared<QOVACommentCell>(reuseIdentifier);
    cell->connect();
    return cell;
}

QOVACommentCell::QOVACommentCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    const double w = screenWidth();
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto& content = contentView();

    // The frames set here are starting values; setCellWithCommentData repositions the heading and
    // text for each comment.
    cellAvatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{7, 7}, {33, 33}});
    content->addSubview(cellAvatar);

    replyButton = std::make_shared<ui::Button>(ui::Rect{{w - 40, 0}, {34, 34}});
    replyButton->setImage(ui::Image::named(QStringLiteral("commentReply.png")), ui::ControlStates::Normal);
    // Hidden until setCellWithCommentData shows it for comments that are not shop reviews.
    replyButton->setHidden(true);
    content->addSubview(replyButton);

    cellUserNameLabel = shrinkingLabel({{45, 7}, {200, 15}}, 12, ui::Color::rgb255(36, 210, 231));
    content->addSubview(cellUserNameLabel);
    dateLabel = shrinkingLabel<RelativeTimeLabel>({{55, 7}, {100, 12}}, 9, ui::Color::white(0.6));
    content->addSubview(dateLabel);
    floorLabel = shrinkingLabel({{w - 80, 10}, {40, 12}}, 10, ui::Color::white(0.6));
    floorLabel->setTextAlignment(ui::TextAlignment::Right);
    content->addSubview(floorLabel);

    attributedLabel = std::make_shared<QOVARichTextLabel>(ui::Rect{{50, 25}, {w - 90, 0}});
    attributedLabel->textColorStr = QStringLiteral("#666666");
    attributedLabel->font = ui::Font::systemFont(8);
    attributedLabel->setBackgroundColor(ui::Color::clear());
    attributedLabel->setNumberOfLines(0);
    content->addSubview(attributedLabel);

    // The second text label is used for shop reviews, in a 13-point font. At most one of the two
    // text labels is visible at a time.
    taobaoCommentLabel = std::make_shared<QOVARichTextLabel>(ui::Rect{{50, 25}, {w - 90, 0}});
    taobaoCommentLabel->textColorStr = QStringLiteral("#666666"); // grey 0.4
    taobaoCommentLabel->font = ui::Font::systemFont(13);
    taobaoCommentLabel->setBackgroundColor(ui::Color::clear());
    taobaoCommentLabel->setNumberOfLines(0);
    taobaoCommentLabel->setHidden(true);
    content->addSubview(taobaoCommentLabel);

    dottedLineImageView = std::make_shared<ui::ImageView>(ui::Rect{{0, 50}, {w, 1}});
    dottedLineImageView->setImage(ui::Image::named(QStringLiteral("antsLine.png")));
    content->addSubview(dottedLineImageView);
}

QOVACommentCell::~QOVACommentCell() = default;

void QOVACommentCell::connect()
{
    std::weak_ptr<QOVACommentCell> weak = std::static_pointer_cast<QOVACommentCell>(shared_from_this());
    cellAvatar->delegate = std::static_pointer_cast<QOVARoundAvatarViewDelegate>(weak.lock());
    attributedLabel->linkHandler = [weak](const QString& url) {
        auto cell = weak.lock();
        if (!cell)
            return;
        // A link goes to the delegate if it answers DidSelectUrlStr; otherwise the app shell opens
        // it.
        if (auto d = ui::answering(cell->delegate, QOVACommentCellDelegate::Op::DidSelectUrlStr))
            d->didSelectUrlStr(url);
        else
            screens::directory().appShell.openAppLink(url, false, false);
    };
    // Captures the cell weakly, so a tap that arrives after the cell is gone does nothing.
    replyButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
        if (auto cell = weak.lock())
            cell->didTouchUpInsideReplyButton(static_cast<ui::Button&>(c));
    }, this);
}

std::shared_ptr<ui::ImageView> QOVACommentCell::suitImageBkg()
{
    // Created and added on first call. The no-picture branch also calls this, so every cell that
    // shows a comment has the frame, hidden if unused.
    if (!suitImageBkg_) {
        suitImageBkg_ = std::make_shared<ui::ImageView>();
        // The stretch caps keep the frame's edges unscaled at any size.
        suitImageBkg_->setImage(CommonUtils::imageFromFile(QStringLiteral("commentSuitImageBkg@2x.png"))
                                    .resizable(ui::EdgeInsets{3, 4, 4, 4}, ui::ResizingMode::Stretch));
        suitImageBkg_->setUserInteractionEnabled(true);
        std::weak_ptr<QOVACommentCell> weak = std::static_pointer_cast<QOVACommentCell>(shared_from_this());
        suitImageBkg_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto cell = weak.lock())
                cell->tapInSuitPic();
        }));
        contentView()->addSubview(suitImageBkg_);
    }
    return suitImageBkg_;
}

std::shared_ptr<QOVAImageView> QOVACommentCell::suitImage()
{
    if (!suitImage_) {
        suitImage_ = std::make_shared<QOVAImageView>();
        // Lives inside the background frame, so its frame is measured from that frame's corner.
        suitImageBkg()->addSubview(suitImage_);
    }
    return suitImage_;
}

void QOVACommentCell::setCellWithCommentData(const std::shared_ptr<QOVACommentData>& data, int index)
{
    if (!data)
        return;
    const double w = screenWidth();
    cellAvatar->setThumnailImageWithUrl(data->userAvatar);
    cellAvatar->uid = data->userId;
    cellAvatar->userType = data->userType;
    cellAvatar->setIsBrandAuth(data->brandAuth);

    // Shop reviews are told apart by their dynamic type; they get no reply button and use the
    // plain-text label.
    const bool shopReview = dynamic_cast<const TaobaoGoodsCommentData*>(data.get()) != nullptr;
    replyButton->setTag(index);
    replyButton->setHidden(shopReview);

    // A floor of 0 means no floor number; otherwise the number is shown with a fixed suffix.
    if (data->floor != 0) {
        floorLabel->setHidden(false);
        floorLabel->setText(QStringLiteral("%1楼").arg(data->floor));
    } else {
        floorLabel->setHidden(true);
    }

    cellUserNameLabel->setText(data->userNickname);
    // The name's width is reset to 0 before layOutCommentHeading measures it again, so a reused
    // cell does not keep an old width.
    cellUserNameLabel->setFrame({{50, 6}, {0, 18}});
    dateLabel->setFrame({{55, 9}, {100, 14}});
    layOutCommentHeading(*cellUserNameLabel, *dateLabel, *floorLabel);
    dateLabel->setTime(data->created);

    // The 15 points are added below the measured content: content 20 high gives a 35-high text
    // box.
    const double textHeight = data->heightForContent + 15;
    const ui::Rect textFrame{{50, 25}, {w - 90, textHeight}};
    if (shopReview) {
        attributedLabel->setHidden(true);
        taobaoCommentLabel->setHidden(false);
        taobaoCommentLabel->setFrame(textFrame);
        taobaoCommentLabel->setText(data->content());
    } else {
        taobaoCommentLabel->setHidden(true);
        attributedLabel->setHidden(false);
        attributedLabel->setFrame(textFrame);
        attributedLabel->setWithAttributedString(data->attributedString, data->content());
    }
    dottedLineImageView->setHidden(false);
    // With content 20, textHeight is 35 (at least 26), so the line goes at 55. Content under 11
    // keeps the line at 50.
    dottedLineImageView->setFrame({{0, textHeight >= 26 ? data->heightForContent + 35 : 50}, {w, 1}});
}

void QOVACommentCell::setCellWithCommentData(const std::shared_ptr<QOVACommentData>& data, int index,
                                             bool displayImage)
{
    setCellWithCommentData(data, index);
    if (data && showsPicture(*data, displayImage)) {
        suitId = data->suitId;
        suitUserId = data->suitUserId;
        // The picture is scaled to 105 high, keeping its ratio: 200 x 300 becomes 70 wide, in a 77
        // x 112 frame with 3.5 points on each side, 3 above and 4 below.
        const double pictureWidth = data->picWidth() / data->picHeight() * 105;
        const auto frame = suitImageBkg();
        frame->setHidden(false);
        frame->setFrame({{48, data->heightForContent + 23}, {pictureWidth + 7, 112}});
        const auto picture = suitImage();
        picture->setFrame({{3.5, 3}, {pictureWidth, 105}});
        picture->setWebImageWithURL(CommonUtils::thumbnailUrlString(data->suitPicUrl, 300));
        // The frame ends at heightForContent + 135, so the line goes 10 points below it.
        dottedLineImageView->setTop(data->heightForContent + 145);
    } else {
        // Hidden for rows without a picture, so a reused cell does not show a stale one.
        suitImageBkg()->setHidden(true);
    }
}

void QOVACommentCell::setCellWithCommentData(const std::shared_ptr<QOVACommentData>& data, int index,
                                             bool displayImage, bool lineShow)
{
    setCellWithCommentData(data, index, displayImage);
    // Runs last, because the calls above always make the line visible.
    if (!lineShow)
        dottedLineImageView->setHidden(true);
}

double QOVACommentCell::heightForCellWithWithCommentData(const QOVACommentData& data, bool displayImage)
{
    // Uses the layout's offsets: a text row is the line at +35 plus its 1 point, and a picture row
    // is the line at +145 plus 1. The 51 minimum matches the line at 50 plus 1.
    const double h = showsPicture(data, displayImage) ? data.heightForContent + 146 : data.heightForContent + 36;
    return std::max(h, 51.0);
}

void QOVACommentCell::didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar)
{
    if (auto d = ui::answering(delegate, QOVACommentCellDelegate::Op::DidTouchUpInsideAtRoundAvatarView))
        d->didTouchUpInsideAtRoundAvatarView(avatar);
}

void QOVACommentCell::didTouchUpInsideReplyButton(ui::Button& button)
{
    if (auto d = ui::answering(delegate, QOVACommentCellDelegate::Op::DidTouchUpInsideReplyButton))
        d->didTouchUpInsideReplyButton(button);
}

void QOVACommentCell::tapInSuitPic()
{
    // Passes the suit ids saved by the last setCellWithCommentData that showed a picture.
    if (auto d = ui::answering(delegate, QOVACommentCellDelegate::Op::DidTouchUpInSuitImage))
        d->didTouchUpInSuitImageWithSuitId(suitId, suitUserId);
}
