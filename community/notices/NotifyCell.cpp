/*
 * Builds one notification row with fixed frames in the constructor, and lets setNotifyData refill
 * and re-lay out those same subviews for each item, so a reused cell needs only another
 * setNotifyData call. The item's read flag decides the dot, the text colour and the arrow image.
 * Whether the item has a picture decides how wide the text is.
 */
#include "community/notices/NotifyCell.h"

#include "community/CommunityMetrics.h"

#include "ui/QOVAImageView.h"
#include "ui/QOVARoundAvatarView.h"

#include "core/CommonUtils.h"
#include "core/QOVAUserData.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

NotifyCell::NotifyCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    // The arrow's x and the separator's width come from the screen width read here, once, when the
    // cell is built.
    const double w = community::screenWidth();
    setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    const auto& content = contentView();

    avatarview = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 15}, {30, 30}});
    content->addSubview(avatarview);

    readView = std::make_shared<ui::View>(ui::Rect{{3, 10}, {8, 8}});
    readView->setBackgroundColor(ui::Color::rgb255(228, 100, 255));
    readView->layer().setCornerRadius(4);
    readView->setClipsToBounds(true);
    // The unread dot starts hidden, and setNotifyData shows it only for items not yet read.
    readView->setHidden(true);
    content->addSubview(readView);

    nickname = std::make_shared<ui::Label>(ui::Rect{{50, 10}, {200, 20}});
    nickname->setFont(ui::Font::systemFont(15));
    nickname->setTextColor(ui::Color::black());
    nickname->setBackgroundColor(ui::Color::clear());
    nickname->setAdjustsFontSizeToFitWidth(true);
    content->addSubview(nickname);

    created = std::make_shared<ui::Label>();
    created->setFont(ui::Font::systemFont(10));
    created->setTextColor(ui::Color::gray());
    created->setBackgroundColor(ui::Color::clear());
    content->addSubview(created);

    contentLable = std::make_shared<ui::Label>();
    contentLable->setFont(ui::Font::systemFont(12));
    contentLable->setBackgroundColor(ui::Color::clear());
    contentLable->setLineBreakMode(ui::LineBreakMode::WordWrap);
    contentLable->setNumberOfLines(0);
    content->addSubview(contentLable);

    impressView = std::make_shared<QOVAImageView>();
    impressView->setFrame({{240, 10}, {50, 60}});
    impressView->setHidden(true);
    impressView->setContentMode(ui::ContentMode::ScaleAspectFit);
    impressView->layer().setBorderWidth(2);
    impressView->layer().setBorderColor(ui::Color::white());
    impressView->setBackgroundColor(ui::Color::white());
    content->addSubview(impressView);

    arrowImageView = std::make_shared<ui::ImageView>(ui::Rect{{w - 20, 15}, {8, 13}});
    content->addSubview(arrowImageView);

    // A separator 0.5 tall at y 89 sits at the bottom of the 90-point row. It starts at x 50,
    // under the text rather than the avatar.
    auto line = std::make_shared<ui::View>(ui::Rect{{50, 89}, {w - 50, 0.5}});
    line->setBackgroundColor(ui::Color::rgb255(230, 230, 230));
    content->addSubview(line);
}

NotifyCell::~NotifyCell() = default;

void NotifyCell::setNotifyData(const std::shared_ptr<QOVANotifyData>& data)
{
    notifyData = data;
    // On null, notifyData becomes null but the subviews keep whatever the previous item put in
    // them.
    if (!data)
        return;
    const double w = community::screenWidth();
    avatarview->setThumnailImageWithUrl(data->userAvatar);
    avatarview->uid = data->userId;
    avatarview->userType = data->userType;
    avatarview->setIsBrandAuth(data->brandAuth);

    nickname->setText(data->userNickname);
    // The name label takes its measured width so the time can sit just after it. A name measuring
    // 80 points puts the time at x 140 (80 + 60). An empty name gives width 0 and puts the time at
    // x 60.
    const double nameWidth = data->userNickname.isEmpty()
                                 ? 0
                                 : ui::measureText(data->userNickname, ui::Font::systemFont(12), {1e6, 20},
                                                   ui::LineBreakMode::WordWrap)
                                       .width;
    nickname->setFrame({{50, 10}, {nameWidth, 20}});
    created->setText(CommonUtils::dateStringFromDateInterval(data->created));
    created->setFrame({{nameWidth + 60, 12}, {100, 20}});

    // An unread item shows the dot, the darker text colour and the unread arrow image. A read item
    // hides the dot and uses the lighter colour and the other arrow.
    readView->setHidden(data->isRead);
    contentLable->setTextColor(data->isRead ? ui::Color::rgb255(153, 153, 153) : ui::Color::rgb255(102, 102, 102));
    arrowImageView->setImage(CommonUtils::imageFromFile(data->isRead ? QStringLiteral("arrow_notify@2x.png")
                                                                     : QStringLiteral("arrow_Unnotify@2x.png")));

    contentLable->setText(data->content);
    // With a picture, the text is 160 wide and ends at x 210, left of the picture at x 240.
    // Without one, it runs from x 50 to 40 points short of the right edge.
    if (!data->picUrl.isEmpty()) {
        contentLable->setFrame({{50, 28}, {160, 55}});
        impressView->setWebImageWithURL(CommonUtils::thumbnailUrlString(data->picUrl));
        impressView->setHidden(false);
    } else {
        contentLable->setFrame({{50, 28}, {w - 90, 55}});
        impressView->setHidden(true);
    }
}
