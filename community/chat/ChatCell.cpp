// The chat message row: building, filling and the card and picture taps.

#include "community/CommunityMetrics.h"
#include "community/chat/ChatCell.h"

#include "ui/ProfilePictureUpload.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAImageZoomView.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/ScreenDirectory.h"

#include "core/CommonUtils.h"
#include "core/QOVAChatData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"
#include "platform/views/window.h"

#include <algorithm>

namespace {

bool isOwnChat(const QOVAChatData& data)
{
    const qint64 me = community::signedInUserId();
    return me != 0 && me == data.userId;
}

} // namespace

std::shared_ptr<ChatCell> ChatCell::create()
{
    auto cell = std::make_shared<ChatCell>();
    cell->connect();
    return cell;
}

ChatCell::ChatCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    const double w = community::screenWidth();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    const auto& content = contentView();

    timeLabel = std::make_shared<ui::Label>(ui::Rect{{0, 8}, {100, 20}});
    timeLabel->setBackgroundColor(ui::Color::rgb255(244, 234, 227));
    timeLabel->setTextColor(ui::Color::white(0.6));
    timeLabel->setFont(ui::Font::systemFont(9));
    timeLabel->layer().setCornerRadius(3);
    timeLabel->setClipsToBounds(true);
    timeLabel->setTextAlignment(ui::TextAlignment::Center);
    content->addSubview(timeLabel);

    avatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, timeLabel->bottom() + 15}, {40, 40}});
    content->addSubview(avatarView);

    messageContentView = std::make_shared<ui::View>(ui::Rect{{avatarView->right() + 4, avatarView->top()}, {40, 40}});
    messageContentView->setBackgroundColor(ui::Color::white());
    content->addSubview(messageContentView);

    messageLabel = std::make_shared<QOVARichTextLabel>(ui::Rect{{14, 10}, {100, 0}});
    messageLabel->font = ui::Font::systemFont(8);
    messageLabel->setBackgroundColor(ui::Color::clear());
    messageLabel->setNumberOfLines(0);
    messageContentView->addSubview(messageLabel);

    contentImageView = std::make_shared<QOVAImageView>();
    contentImageView->setFrame({{0, 0}, {messageContentView->width(), 0}});
    contentImageView->setBackgroundColor(ui::Color::clear());
    contentImageView->setUserInteractionEnabled(true);
    messageContentView->addSubview(contentImageView);

    bottomTipBgView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {10, 30}});
    bottomTipBgView->setBackgroundColor(ui::Color::clear());
    messageContentView->addSubview(bottomTipBgView);

    bottomTipLabel = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {10, 30}});
    bottomTipLabel->setTextAlignment(ui::TextAlignment::Left);
    bottomTipLabel->setNumberOfLines(1);
    bottomTipLabel->setFont(ui::Font::systemFont(11));
    bottomTipLabel->setUserInteractionEnabled(true);
    bottomTipBgView->addSubview(bottomTipLabel);

    auto triangle = std::make_shared<TriangleView>(ui::Rect{{w - 142, 10}, {5, 10}});
    triangle->setType(4);
    triangle->setBackgroundColor(ui::Color::clear());
    bottomTipBgView->addSubview(triangle);
    triangleView = triangle;

    bottomTipSubLabel = std::make_shared<ui::Label>(ui::Rect{{triangle->left() - 45, 9}, {40, 12}});
    bottomTipSubLabel->setTextAlignment(ui::TextAlignment::Right);
    bottomTipSubLabel->setNumberOfLines(1);
    bottomTipSubLabel->setBackgroundColor(ui::Color::clear());
    bottomTipSubLabel->setAdjustsFontSizeToFitWidth(true);
    bottomTipSubLabel->setFont(ui::Font::systemFont(11));
    bottomTipBgView->addSubview(bottomTipSubLabel);

    chatMaskView = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {40, 40}});
    chatMaskView->setImage(CommonUtils::imageFromFile(QStringLiteral("chatMaskBubble.png"))
                               .resizable(ui::EdgeInsets{30, 10, 5, 10}, ui::ResizingMode::Stretch));
    chatMaskView->setUserInteractionEnabled(false);
    messageContentView->addSubview(chatMaskView);
}

ChatCell::~ChatCell() = default;

void ChatCell::connect()
{
    std::weak_ptr<ChatCell> weak = std::static_pointer_cast<ChatCell>(shared_from_this());
    contentImageView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto cell = weak.lock())
            cell->imagePress();
    }));
    bottomTipLabel->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto cell = weak.lock())
            cell->bottomTipLabelAction();
    }));
}

double ChatCell::heightForChatData(const QOVAChatData& data)
{
    return ::heightForChatData(data);
}

QString ChatCell::goodsCardText(const QString& name)
{
    const QString shown = name.size() > 12 ? QStringLiteral("%1...").arg(name.left(12)) : name;
    return QStringLiteral("    %1").arg(shown);
}

void ChatCell::layoutWithChatData(const std::shared_ptr<QOVAChatData>& data)
{
    chatData = data;
    if (!data)
        return;
    const double w = community::screenWidth();

    // The time line.
    if (data->shouldShowTime) {
        timeLabel->setHidden(false);
        const QString text = CommonUtils::dateFullStringFromDateInterval(data->created);
        timeLabel->setText(text);
        const double textWidth =
            text.isEmpty() ? 0
                           : ui::measureText(text, timeLabel->font(), {1e6, timeLabel->height()}, ui::LineBreakMode::WordWrap).width;
        timeLabel->setWidth(textWidth + 14);
        timeLabel->setCenter({w / 2, timeLabel->center().y});
        avatarView->setTop(timeLabel->bottom() + 15);
    } else {
        timeLabel->setHidden(true);
        avatarView->setTop(8);
    }

    // The signed-in user's own messages show the avatar kept on the device,
    // as every own page does: a message's address may name the one before a
    // change (the echo of a message sent, a list asked while the upload ran).
    const QByteArray own = data->userId != 0 && data->userId == community::signedInUserId()
                               ? ProfilePictureUpload::signedInPicture(ProfilePictureUpload::Field::Avatar)
                               : QByteArray();
    if (!own.isEmpty())
        avatarView->setImageWithData(own);
    else
        avatarView->setThumnailImageWithUrl(data->userAvatar);
    avatarView->uid = data->userId;
    avatarView->userType = data->userType;

    // The text.
    messageLabel->setFrame({{14, 10}, {w - 155, data->heightForContent + 15}});
    messageLabel->setWithAttributedString(data->attributedString, data->content());
    const ui::Size textSize = data->content().isEmpty() ? ui::Size{0, 0} : messageLabel->intrinsicContentSize();
    double textWidth = textSize.width;
    double textHeight = textSize.height;

    const bool hasCard = data->hasCard();
    const bool hasPicture = data->hasPicture();
    bottomTipBgView->setHidden(!hasCard);
    const double bubbleWidth = (hasCard || hasPicture) ? w - 127 : textWidth + 28;
    if (data->content().isEmpty() && hasPicture)
        textHeight = -15; // the picture starts at the bubble's top

    // The picture.
    double pictureHeight = 0;
    if (hasPicture) {
        pictureHeight = bubbleWidth * data->picHeight() / data->picWidth();
        contentImageView->setHidden(false);
        contentImageView->setFrame({{0, textHeight + 15}, {bubbleWidth, pictureHeight}});
        if (data->suitPicUrl.size() >= 5) {
            contentImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(data->suitPicUrl, 600));
        } else {
            // The previous message's picture must not land on this one.
            contentImageView->cancelCurrentWebImageLoad();
            contentImageView->setImage(data->commentImage);
        }
    } else {
        contentImageView->setHidden(true);
    }

    // The bubble.
    const double extra = hasCard ? 45 : 15;
    messageContentView->setSize({bubbleWidth, std::max(40.0, textHeight + pictureHeight + extra)});
    messageContentView->setTop(avatarView->top());
    chatMaskView->setTransform(ui::Transform::identity());
    chatMaskView->setFrame({{0, 0}, messageContentView->size()});

    // The card.
    ui::Color mainColor = bottomTipLabel->textColor();
    if (hasCard) {
        bottomTipBgView->setFrame({{0, pictureHeight + textHeight + 15}, {messageContentView->width(), 30}});
        bottomTipLabel->setFrame({{0, 0}, {messageContentView->width(), 30}});
        if (data->suitLinkData) {
            bottomTipLabel->setBackgroundColor(ui::Color::rgb255(227, 239, 244));
            mainColor = ui::Color::rgb255(126, 164, 180);
            bottomTipLabel->setText(QStringLiteral("    搭配"));
            bottomTipSubLabel->setText(QString());
        } else if (data->goodsData) {
            bottomTipLabel->setBackgroundColor(ui::Color::rgb255(244, 234, 227));
            mainColor = ui::Color::rgb255(173, 135, 108);
            bottomTipSubLabel->setTextColor(mainColor);
            bottomTipLabel->setText(goodsCardText(data->goodsData->name));
            bottomTipSubLabel->setText(CommonUtils::wholeYuanText(data->goodsData->price));
        } else {
            bottomTipLabel->setBackgroundColor(ui::Color::rgb255(255, 184, 61));
            mainColor = ui::Color::white();
            bottomTipSubLabel->setTextColor(mainColor);
            bottomTipLabel->setText(QStringLiteral("    订单：%1").arg(data->orderLinkData->orderId));
            bottomTipSubLabel->setText(CommonUtils::getOrderStatusStringWithStatus(data->orderLinkData->status));
        }
        bottomTipLabel->setTextColor(mainColor);
    }
    if (auto triangle = triangleView.lock())
        triangle->setTriangleColor(mainColor);

    // The sides.
    if (!isOwnChat(*data)) {
        avatarView->setLeft(10);
        messageContentView->setLeft(avatarView->right() + 4);
    } else {
        avatarView->setLeft(w - avatarView->width() - 10);
        messageContentView->setRight(avatarView->left() - 10);
        chatMaskView->setTransform(ui::Transform::scale(-1, 1));
    }
    messageLabel->setTop(messageContentView->height() < 41 ? 12 : 10);
}

ChatCell::CardTarget ChatCell::cardTargetFor(const QOVAChatData& data)
{
    if (data.suitLinkData)
        return CardTarget::Outfit;
    if (data.goodsData)
        return CardTarget::Goods;
    if (data.orderLinkData) {
        if (!data.orderLinkData->link.isEmpty())
            return CardTarget::OrderLink;
        return data.orderLinkData->status == 1 ? CardTarget::Payment : CardTarget::OrderDetail;
    }
    return CardTarget::None;
}

void ChatCell::bottomTipLabelAction()
{
    const auto data = chatData.lock();
    if (!data)
        return;
    auto& directory = screens::directory();
    screens::Screen screen;
    switch (cardTargetFor(*data)) {
    case CardTarget::None:
        return;
    case CardTarget::Outfit:
        screen = directory.outfitDetail.suitDetail(data->suitLinkData->userId, data->suitLinkData->suitId);
        break;
    case CardTarget::Goods:
        screen = directory.goods.goodsDetail(data->goodsData->goodsId);
        break;
    case CardTarget::OrderLink:
        directory.appShell.openAppLink(data->orderLinkData->link, false, false);
        return;
    case CardTarget::Payment:
        screen = directory.orders.payment(data->orderLinkData->orderId);
        break;
    case CardTarget::OrderDetail:
        screen = directory.orders.orderDetail(data->orderLinkData->orderId);
        break;
    }
    if (screen)
        directory.appShell.pushViewController(screen);
}

void ChatCell::imagePress()
{
    const auto window = this->window();
    if (!window || contentImageView->image().isNull())
        return;
    const ui::Rect frame = contentImageView->convertRectTo(contentImageView->bounds(), window.get());
    window->addSubview(QOVAImageZoomView::create(frame, contentImageView->image()));
}
