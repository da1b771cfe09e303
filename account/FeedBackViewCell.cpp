/*
 * Draws one feedback message and works out its row height from the record alone. create builds
 * every subview once. layoutWithFeedBackData then shows either the left bubble, for a record with
 * a nonzero adminUserId, or the right one. It sizes the bubble to its rich label, places an
 * optional picture under the text and, on the left only, the link tag under the bubble. The static
 * textHeight, pictureHeight and hasPictureAddress give the same figures to layout and to
 * heightForCellWithFeedBackData. A tap on the picture opens a zoom view over the key window, and a
 * tap on the tag opens the record's link through the screen directory.
 */
#include "account/FeedBackViewCell.h"

#include "core/CommonUtils.h"
#include "core/QOVAChatData.h"
#include "core/TextHeight.h"
#include "platform/device/device_info.h"
#include "platform/views/font.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/window.h"
#include "ui/QOVAChatBubbleButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAImageZoomView.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/ScreenDirectory.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<FeedBackViewCell> FeedBackViewCell::create()
{
    auto cell = std::make_shared<FeedBackViewCell>();
    // build runs after make_shared, not in the constructor, because it needs shared_from_this for
    // the weak captures of the tap handlers.
    cell->build();
    return cell;
}

FeedBackViewCell::FeedBackViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}
FeedBackViewCell::~FeedBackViewCell() = default;

void FeedBackViewCell::build()
{
    const double W = device::info().screenWidth;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    std::weak_ptr<FeedBackViewCell> weak = std::static_pointer_cast<FeedBackViewCell>(shared_from_this());
    const auto& content = contentView();

    timeLabel = std::make_shared<ui::Label>(ui::Rect{(W - 320) / 2 + 130, 0, 40, 10});
    timeLabel->setTextAlignment(ui::TextAlignment::Center);
    timeLabel->setTextColor(ui::Color::rgb255(204, 204, 204));
    timeLabel->setFont(ui::Font::systemFont(8));
    timeLabel->setBackgroundColor(ui::Color::clear());
    timeLabel->layer().setCornerRadius(3);
    timeLabel->setClipsToBounds(true);
    content->addSubview(timeLabel);

    avatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{10, 10, 40, 40});
    content->addSubview(avatarView);

    // Each bubble gets its own label from this helper. Zero lines lets the text wrap without
    // limit. The height stays 0 until layout sizes the label to its content.
    auto commentLabel = [] {
        auto label = std::make_shared<QOVARichTextLabel>(ui::Rect{10, 10, 160, 0});
        label->font = ui::Font::systemFont(8);
        label->setBackgroundColor(ui::Color::clear());
        label->setNumberOfLines(0);
        return label;
    };
    // Both bubbles start hidden. Each layout shows exactly one of them and hides the other.
    chat_button = std::make_shared<QOVAChatBubbleLeftButton>(ui::Rect{60, 20, 20, 20});
    chat_button->setHidden(true);
    othersCommentLabel = commentLabel();
    chat_button->addSubview(othersCommentLabel);
    content->addSubview(chat_button);

    appLinkView = std::make_shared<ui::View>(ui::Rect{0, 0, 70, 20});
    appLinkView->setHidden(true);
    auto linkLabel = std::make_shared<ui::Label>(ui::Rect{0, 3, 50, 14});
    linkLabel->setText(QStringLiteral("直接进入"));
    linkLabel->setFont(ui::Font::systemFont(13));
    linkLabel->setAdjustsFontSizeToFitWidth(true);
    linkLabel->setTextColor(ui::Color::rgb255(255, 121, 168));
    linkLabel->setBackgroundColor(ui::Color::clear());
    appLinkView->addSubview(linkLabel);
    // The arrow sits at the right edge of the 70-wide tag, at x 54, next to the 50-wide text.
    auto linkTip = std::make_shared<ui::ImageView>(ui::Rect{appLinkView->width() - 16, 3, 16, 13});
    linkTip->setImage(CommonUtils::imageFromFile(QStringLiteral("appLinkTip.png")));
    appLinkView->addSubview(linkTip);
    appLinkView->setUserInteractionEnabled(true);
    // The recognizer captures the cell weakly, so a subview never keeps its own cell alive.
    appLinkView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto cell = weak.lock())
            cell->appLinkPressed();
    }));
    content->addSubview(appLinkView);

    user_chatButton = std::make_shared<QOVAChatBubbleRightButton>(ui::Rect{W - 240, 20, 180, 20});
    user_chatButton->setHidden(true);
    myCommentLabel = commentLabel();
    user_chatButton->addSubview(myCommentLabel);
    content->addSubview(user_chatButton);

    commentImageView = std::make_shared<QOVAImageView>();
    commentImageView->setHidden(true);
    commentImageView->setUserInteractionEnabled(true);
    commentImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    commentImageView->setClipsToBounds(true);
    commentImageView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto cell = weak.lock())
            cell->commentImagePress();
    }));
    content->addSubview(commentImageView);
}

bool FeedBackViewCell::hasPictureAddress(const QOVAFeedBackData& data)
{
    // An address shorter than five characters, the empty one included, counts as no picture.
    return data.picUrl.size() >= 5;
}

double FeedBackViewCell::textHeight(const QOVAFeedBackData& data)
{
    // Text adds its measured height plus 10; with no text the allowance is a flat 10. Layout also
    // uses this figure for the label's first frame.
    if (data.content().isEmpty())
        return 10;
    return measureTextHeight(data.content(), 10, 200) + 10;
}

double FeedBackViewCell::pictureHeight(const QOVAFeedBackData& data)
{
    // The sizes come from the service: a side that is no size (zero,
    // negative, not a number, infinite) shows the picture square, and no
    // picture is taller than four screens, so a row's height and the list's
    // scroll positions stay within what the screen can show.
    const double width = data.picWidth;
    const double height = data.picHeight;
    // Worked example: a width of 200 and a height of 300 give 150. A width of 0 or a height of NaN
    // gives 100. A width of 10 and a height of 10000 would give 100000, so it is capped at four
    // screen heights, e.g. 2668 on a 667-point screen.
    const bool sized = std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
    if (!sized)
        return 100;
    return std::min(height / width * 100, 4 * device::info().screenHeight);
}

double FeedBackViewCell::heightForCellWithFeedBackData(const QOVAFeedBackData& data)
{
    // The height is 45 plus the text allowance, plus the picture when there is an address or a
    // picture in memory, plus 20 for a link. Example: a text allowance of 30 with a link and no
    // picture gives 95.
    double height = textHeight(data) + 45;
    if (hasPictureAddress(data) || !data.commentImage.isNull())
        height += pictureHeight(data);
    if (!data.link.isEmpty())
        height += 20;
    return height;
}

void FeedBackViewCell::layoutWithFeedBackData(const std::shared_ptr<QOVAFeedBackData>& data)
{
    // The weak record is stored before the null check, so a null record also clears the link
    // target that appLinkPressed reads.
    feedBackData = data;
    if (!data)
        return;
    const double W = device::info().screenWidth;
    const double T = textHeight(*data);
    const bool hasText = !data->content().isEmpty();
    const double picture = pictureHeight(*data);
    // A createTime of 0 hides the time label and empties its text, so a reused row shows no stale
    // time.
    timeLabel->setHidden(data->createTime == 0);
    timeLabel->setText(data->createTime == 0 ? QString() : CommonUtils::dateStringFromDateInterval(data->createTime));

    // A nonzero adminUserId marks a service message, which is drawn on the left. The branch
    // returns before reaching the right-side code.
    if (data->adminUserId != 0) {
        chat_button->setHidden(false);
        user_chatButton->setHidden(true);
        othersCommentLabel->textColorStr = QStringLiteral("rgb(63, 63, 63)");
        // The label gets a provisional frame and then the text. It is then resized to its
        // intrinsic size at inset 10, and the bubble is made 20 larger in each direction. Example:
        // a size of 120x30 gives a bubble of 140x50 at (60, 20).
        othersCommentLabel->setFrame({45, 25, 200, T + 15});
        othersCommentLabel->setWithAttributedString(data->attributedString, data->content());
        const ui::Size size = othersCommentLabel->intrinsicContentSize();
        othersCommentLabel->setFrame({10, 10, size.width, size.height});
        chat_button->setFrame({60, 20, size.width + 20, size.height + 20});
        avatarView->setFrame({10, 10, 40, 40});
        // A service message never carries the user's badge.
        avatarView->setIsBrandAuth(false);
        avatarView->setThumnailImageWithUrl(data->userAvatar);
        if (!hasPictureAddress(*data)) {
            commentImageView->setHidden(true);
        } else {
            const ui::Rect bubble = chat_button->frame();
            // A bubble narrower than 100 is widened to 113 so that the 100-wide picture at inset 8
            // fits inside it. The height is the text bubble's height (10 without text) plus the
            // picture height.
            const double width = bubble.width() < 100 ? 113 : bubble.width();
            chat_button->setFrame({bubble.minX(), 20, width, (hasText ? bubble.height() : 10) + picture});
            commentImageView->setHidden(false);
            // The picture starts 5 below the label's bottom, measured from the bubble's top.
            // Without text it starts 5 below the bubble's top.
            commentImageView->setFrame({chat_button->left() + 8,
                                        chat_button->top() + 5 + (hasText ? othersCommentLabel->bottom() : 0), 100, picture});
            commentImageView->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(data->picUrl));
        }
        appLinkView->setHidden(data->link.isEmpty());
        // The tag sits right under the bubble, with its right edge on the bubble's right edge.
        if (!data->link.isEmpty())
            appLinkView->setFrame({chat_button->right() - appLinkView->width(), chat_button->bottom(),
                                   appLinkView->width(), appLinkView->height()});
        return;
    }

    chat_button->setHidden(true);
    user_chatButton->setHidden(false);
    myCommentLabel->textColorStr = QStringLiteral("rgb(63, 63, 63)");
    // The right bubble starts at W - width - 80 and is width + 20 wide, so its right edge is
    // always W - 60, clear of the avatar at W - 50. Example: W = 375 and a label width of 100 put
    // the bubble at 195, 120 wide.
    myCommentLabel->setFrame({45, 25, 200, T + 100});
    myCommentLabel->setWithAttributedString(data->attributedString, data->content());
    const ui::Size size = myCommentLabel->intrinsicContentSize();
    myCommentLabel->setFrame({10, 10, size.width, size.height});
    user_chatButton->setFrame({W - size.width - 80, 20, size.width + 20, size.height + 20});
    avatarView->setFrame({W - 50, 10, 40, 40});
    avatarView->setIsBrandAuth(data->brandAuth);
    avatarView->setThumnailImageWithUrl(data->userAvatar);
    // Unlike the left side, the user's own message also shows a picture held only in memory, such
    // as one just sent.
    if (!hasPictureAddress(*data) && data->commentImage.isNull()) {
        commentImageView->setHidden(true);
    } else {
        const ui::Rect bubble = user_chatButton->frame();
        const double height = (hasText ? bubble.height() : 10) + picture;
        if (bubble.width() < 100)
            user_chatButton->setFrame({W - 173, 20, 113, height});
        else
            user_chatButton->setFrame({W - 60 - bubble.width(), 20, bubble.width(), height});
        commentImageView->setHidden(false);
        commentImageView->setFrame({user_chatButton->left() + 5,
                                    user_chatButton->top() + 5 + (hasText ? myCommentLabel->bottom() : 0), 100, picture});
        if (!data->commentImage.isNull()) {
            // A new load (of no address) drops one still running for a reused
            // row; the picture in memory stays as its placeholder.
            commentImageView->setWebImageWithURL(QString(), data->commentImage);
        } else {
            commentImageView->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(data->picUrl));
        }
    }
    // The link tag is never shown beside the user's own messages.
    appLinkView->setHidden(true);
}

void FeedBackViewCell::commentImagePress()
{
    const ui::Image image = commentImageView->image();
    // With no picture loaded yet, or none at all, a tap does nothing.
    if (image.isNull())
        return;
    auto window = ui::Window::keyWindow();
    if (!window)
        return;
    // The picture's origin is converted into window coordinates, so the zoom view starts exactly
    // over the picture in the row.
    const ui::Point origin = commentImageView->convertPointTo({0, 0}, window.get());
    const ui::Rect frame{origin, commentImageView->bounds().size};
    window->addSubview(QOVAImageZoomView::create(frame, image));
}

void FeedBackViewCell::appLinkPressed()
{
    auto data = feedBackData.lock();
    // The record is held weakly. A record that has gone, or one with an empty link, makes the tap
    // do nothing.
    if (data && !data->link.isEmpty())
        screens::directory().appShell.openAppLink(data->link, false, false);
}
