/*
 * Builds two table cells that show a person: a compact search-result row (avatar, name, one
 * description line, follow button) and a recommendation card (avatar, name, counts, follow button,
 * dashed rule, three pictures side by side, a description). Each constructor fixes all frames once
 * from the screen width, and the layout methods then only fill text, images and the follow button
 * from a QOVAFansData, returning at once on null. The compact row keeps its subviews in weak
 * fields and locks each one before use, while the card keeps strong pointers. heightForCell
 * matches the card's frame plus its margins.
 */
#include "community/people/PeopleCells.h"

#include "community/CommunityMetrics.h"

#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVASmallWidgets.h"

#include "core/CommonUtils.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "platform/views/label.h"

namespace {

// Shared by both cells: every label gets a clear background and left alignment, so only frame,
// font and colour differ.
std::shared_ptr<ui::Label> plainLabel(const ui::Rect& frame, const ui::Font& font, const ui::Color& colour)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(colour);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Left);
    return label;
}

} // namespace

// SearchFollowCell --------------------------------------------------------------

SearchFollowCell::SearchFollowCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    const auto& content = contentView();
    auto avatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{15, 10}, {31, 31}});
    avatar->setUserInteractionEnabled(false);
    content->addSubview(avatar);
    // Only a weak pointer is stored here; layoutWithFansData locks it and skips the avatar if it
    // is gone.
    avaterView = avatar;

    auto name = plainLabel({{62, 10}, {170, 19}}, ui::Font::boldSystemFont(15), ui::Color::rgb255(68, 187, 185));
    content->addSubview(name);
    nameLabel = name;

    auto description = plainLabel({{62, 32}, {170, 12}}, ui::Font::boldSystemFont(11), ui::Color::rgb255(102, 102, 102));
    // Lets the counts text shrink to fit the 170-point width instead of being cut off.
    description->setAdjustsFontSizeToFitWidth(true);
    content->addSubview(description);
    descriptionLabel = description;

    auto follow = std::make_shared<QOVAFollowButton>();
    content->addSubview(follow);
    followButton = follow;
}

SearchFollowCell::~SearchFollowCell() = default;

QString SearchFollowCell::countsText(const QOVAFansData& data)
{
    // For example pfeedCount 3, fansCount 10 and goodCount 7 give "搭配:3   粉丝:10   收到的喜欢:7".
    return QStringLiteral("搭配:%1   粉丝:%2   收到的喜欢:%3").arg(data.pfeedCount).arg(data.fansCount).arg(data.goodCount);
}

void SearchFollowCell::layoutWithFansData(const std::shared_ptr<QOVAFansData>& data, bool isSearch)
{
    if (!data)
        return;
    // isSearch chooses the line: the three counts in search results, the recommendation reason
    // otherwise.
    if (auto label = descriptionLabel.lock())
        label->setText(isSearch ? countsText(*data) : data->recommendReason);
    if (auto avatar = avaterView.lock()) {
        avatar->setIsBrandAuth(data->brandAuth);
        avatar->setThumnailImageWithUrl(data->userHeadPicUrl);
    }
    if (auto name = nameLabel.lock())
        name->setText(data->userNickname);
    if (auto follow = followButton.lock())
        follow->layoutWithFansData(data, true, {community::screenWidth() - 80, 14});
}

// QOVAFindInterestCell ------------------------------------------------------------

double QOVAFindInterestCell::heightForCell()
{
    // The card's height plus 10 above and 10 below it. On a 320-point screen the pictures are 300
    // / 3 = 100 wide and 115 tall, so the card is 115 + 95 = 210 and the cell 220.
    return (community::screenWidth() - 20) / 3 * 1.15 + 105;
}

QOVAFindInterestCell::QOVAFindInterestCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    const double w = community::screenWidth();
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    const double cardWidth = w - 20;
    // The 95 covers the header strip down to the dashed rule at 50, the gap and picture offset,
    // and the description label below the pictures.
    cardView = std::make_shared<ui::View>(ui::Rect{{10, 10}, {cardWidth, cardWidth * 1.15 / 3 + 95}});
    cardView->setBackgroundColor(ui::Color::white());
    cardView->layer().setShadowOffset({0, 0});
    cardView->layer().setShadowRadius(0.5);
    cardView->layer().setShadowOpacity(0.2);
    contentView()->addSubview(cardView);

    roundAvatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 5}, {40, 40}});
    roundAvatarView->setBackgroundColor(ui::Color::white());
    roundAvatarView->setUserInteractionEnabled(false);
    cardView->addSubview(roundAvatarView);

    // The name starts 10 points right of the avatar, at 60, and sits level with the avatar's upper
    // half.
    nameLabel = plainLabel({{roundAvatarView->right() + 10, 10}, {w - 110, 14}}, ui::Font::systemFont(14), ui::Color::black());
    cardView->addSubview(nameLabel);
    fansAndLikeCountLabel = plainLabel({{roundAvatarView->right() + 10, nameLabel->bottom() + 7}, {w - 110, 12}},
                                       ui::Font::systemFont(12), ui::Color::rgb255(102, 102, 102));
    cardView->addSubview(fansAndLikeCountLabel);

    followButton = std::make_shared<QOVAFollowButton>();
    cardView->addSubview(followButton);

    auto line = std::make_shared<DaShesLine>(ui::Rect{{0, 50}, {cardWidth, 1}}, 2);
    line->setDashesLineColor(ui::Color::rgb255(102, 102, 102));
    line->setAlpha(0.5);
    line->setDensity(2);
    cardView->addSubview(line);

    const double pictureWidth = cardWidth / 3;
    double x = 0;
    // Each picture starts where the one before ends, so the three thirds fill the card's width
    // with no gaps.
    for (int i = 0; i < 3; ++i) {
        auto picture = std::make_shared<QOVAImageView>();
        picture->setFrame({{x, line->bottom() + 10}, {pictureWidth, pictureWidth * 1.15}});
        picture->setBackgroundColor(ui::Color::white());
        cardView->addSubview(picture);
        layoutImageArray.append(picture);
        x = picture->right();
    }
    // All pictures share one height, so the first one's bottom is the bottom of the whole row.
    describeLabel = plainLabel({{10, layoutImageArray.first()->bottom() + 10}, {cardWidth - 20, 12}},
                               ui::Font::systemFont(12), ui::Color::rgb255(102, 102, 102));
    cardView->addSubview(describeLabel);
}

QOVAFindInterestCell::~QOVAFindInterestCell() = default;

void QOVAFindInterestCell::layoutCellWithData(const std::shared_ptr<QOVAFansData>& data)
{
    if (!data)
        return;
    roundAvatarView->setThumnailImageWithUrl(data->userHeadPicUrl);
    nameLabel->setText(data->userNickname);
    fansAndLikeCountLabel->setText(QStringLiteral("粉丝 %1  收到喜欢 %2").arg(data->fansCount).arg(data->goodCount));
    describeLabel->setText(data->thisDescription);
    // From the id and flags: the card never shows the self look.
    followButton->layoutWithTargetUserId(data->userId, false, data->isFollowed, data->isFans, true,
                                         {community::screenWidth() - 92, 15});
    for (int i = 0; i < layoutImageArray.size(); ++i) {
        // Every slot is set on each call: a slot beyond the data's images, or a null entry, gets
        // an empty URL, and only a non-empty URL is turned into a thumbnail URL.
        const QString url = i < data->imageArray.size() && data->imageArray.at(i) ? data->imageArray.at(i)->imageUrl : QString();
        layoutImageArray.at(i)->setWebImageWithURL(url.isEmpty() ? QString() : CommonUtils::thumbnailUrlString(url));
    }
}
