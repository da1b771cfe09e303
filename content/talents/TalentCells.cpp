// The two talent cards and how their pictures load.

#include "content/talents/TalentCells.h"

#include "core/CommonUtils.h"
#include "core/QOVATalentData.h"
#include "core/ZNExtended.h"
#include "platform/device/device_info.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARoundAvatarView.h"

namespace {

// The grey used for the count texts and the caption.
const ui::Color kCountGrey = ui::Color::rgb255(153, 153, 153);
const ui::Color kPictureGrey = ui::Color::rgb255(204, 204, 204);

// Out-of-range indexes, negative ones included, give an empty string, which every caller reads as
// no picture. A short or empty list therefore hides views instead of failing.
QString at(const QStringList& list, int i)
{
    return i >= 0 && i < list.size() ? list.at(i) : QString();
}

// The grey background shows until the picture arrives. Aspect fill with clipping crops the picture
// to the frame instead of letting it spill out.
std::shared_ptr<QOVAImageView> picture(const ui::Rect& frame, const ui::Color& background)
{
    auto v = std::make_shared<QOVAImageView>(frame);
    v->setBackgroundColor(background);
    v->setContentMode(ui::ContentMode::ScaleAspectFill);
    v->setClipsToBounds(true);
    v->layer().setCornerRadius(2);
    return v;
}

std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, const ui::Color& colour)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

// Interaction is turned on because the follow button and the pictures are added as subviews of
// this view.
std::shared_ptr<ui::ImageView> cardBackground(const ui::Rect& frame)
{
    auto bg = std::make_shared<ui::ImageView>(frame);
    // The rounded card picture stretched by its middle, so its corners and
    // border keep their size on any card and nothing is rescaled per frame.
    bg->setImage(CommonUtils::imageFromFile(QStringLiteral("rankingCellBg.png")).resizable({8, 8, 8, 8}, ui::ResizingMode::Stretch));
    bg->setUserInteractionEnabled(true);
    return bg;
}

} // namespace

// StyleTalentCell --------------------------------------------------------------------

StyleTalentCell::SmallPictures StyleTalentCell::smallPictures(const QString& hot, const QStringList& newest)
{
    // Starts with the first two newest pictures and skips the hot one where it would repeat. With
    // newest [A, B, C], hot A gives left B and right C, and hot B gives left A and right C. Hot C
    // or an empty hot gives A and B. With newest [A] and hot A, both come out empty and the card
    // hides them.
    SmallPictures p{at(newest, 0), at(newest, 1)};
    if (!p.left.isEmpty() && p.left == hot) {
        p.left = at(newest, 1);
        p.right = at(newest, 2);
    }
    // This catches the hot picture at index 1 and replaces it with the one at index 2.
    if (!p.right.isEmpty() && p.right == hot)
        p.right = at(newest, 2);
    return p;
}

namespace {

// The style card's width and how much its pictures grow over their size on
// a 320-point screen (a 308-point card).
double styleCardWidth()
{
    // 6 points off each side of the screen: 308 on a 320-point screen, 363 on a 375-point one.
    return device::info().screenWidth - 12;
}
double styleCardScale()
{
    // 1 on a 320-point screen, 363 / 308 ≈ 1.18 on a 375-point one. Every picture size in the
    // style card is multiplied by it.
    return styleCardWidth() / 308;
}
constexpr double kStyleFollowWidth = 72;

ui::Point styleFollowOrigin()
{
    // The follow button's top-left, in the card's coordinates, since the button is the card's
    // subview. It sits 6 points in from the card's right edge past its 72-point width, and 8 down,
    // which gives x = 230 on a 308-point card.
    return {styleCardWidth() - kStyleFollowWidth - 6, 8};
}

} // namespace

// On a 320-point screen this is 6 + 8 + 176 + 8 = 198. On a 375-point one, 176 grows to about
// 207.4, which makes about 229.4.
double StyleTalentCell::rowHeight()
{
    // The card 6 points down; the big picture 8 under its top and 8 above
    // its bottom edge.
    return 6 + 8 + 176 * styleCardScale() + 8;
}

StyleTalentCell::StyleTalentCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    const double w = styleCardWidth(), r = styleCardScale();
    // The card is 6 points shorter than the row and starts 6 down, so it ends on the row's bottom
    // and the 6 is the gap between cards.
    auto bg = cardBackground({{6, 6}, {w, rowHeight() - 6}});
    contentView()->addSubview(bg);

    // 126 × 176 at scale 1. At 8 down its bottom sits at 8 + 176r, which leaves exactly 8 points
    // to the card's bottom edge.
    bigCoverImageView = picture({{6, 8}, {126 * r, 176 * r}}, kPictureGrey);
    bg->addSubview(bigCoverImageView);
    // The texts right of the big picture; the name ends before the follow
    // button.
    const double textLeft = bigCoverImageView->right() + 8;
    // On a 320-point screen the texts start at 6 + 126 + 8 = 140, and the name is 230 - 5 - 140 =
    // 85 points wide.
    nameLabel = label({{textLeft, 15}, {styleFollowOrigin().x - 5 - textLeft, 15}}, 13, ui::Color::black());
    bg->addSubview(nameLabel);
    // The counts run under the follow button to 8 points from the card's right edge: 308 - 8 - 140
    // = 160 on a 320-point screen.
    countLabel = label({{textLeft, 49}, {w - 8 - textLeft, 12}}, 10, kCountGrey);
    bg->addSubview(countLabel);
    auto caption = label({{textLeft, 76}, {50, 14}}, 11, kCountGrey);
    caption->setText(QStringLiteral("其他搭配"));
    bg->addSubview(caption);
    // The two small pictures share the room right of the big one, in their
    // 81 × 87 shape, their bottoms on its bottom.
    const double smallLeft = bigCoverImageView->right() + 4.5;
    // Two widths plus the 4.5 gap fill the room from smallLeft to 5 points from the card's right
    // edge. On a 320-point screen smallLeft is 136.5 and the width is (308 - 5 - 136.5 - 4.5) / 2
    // = 81, giving 81 × 87 with tops at 184 - 87 = 97.
    const double smallWidth = (w - 5 - smallLeft - 4.5) / 2;
    const ui::Size small{smallWidth, smallWidth * 87 / 81};
    const double smallTop = bigCoverImageView->bottom() - small.height;
    leftCoverImageView = picture({{smallLeft, smallTop}, small}, kPictureGrey);
    bg->addSubview(leftCoverImageView);
    // Its right edge lands at 136.5 + 81 + 4.5 + 81 = 303, 5 points inside a 308-point card.
    rightCoverImageView = picture({{leftCoverImageView->right() + 4.5, smallTop}, small}, kPictureGrey);
    bg->addSubview(rightCoverImageView);
    // Created without a frame. setTalentData places it at styleFollowOrigin() through
    // layoutWithTargetUserId.
    followButton = std::make_shared<QOVAFollowButton>();
    bg->addSubview(followButton);
}

void StyleTalentCell::setTalentData(const std::shared_ptr<QOVATalentData>& talent)
{
    if (!talent)
        return;
    talentData = talent;
    // Each call takes a new number. Image completions started by an earlier call carry the old
    // number and stop when they see it has changed.
    const int generation = ++generation_;
    nameLabel->setText(talent->userNickname);
    countLabel->setText(QStringLiteral("搭配:%1  粉丝:%2  收到%3个喜欢").arg(talent->suitCount).arg(talent->fansCount).arg(talent->goodCount));
    followButton->layoutWithTargetUserId(talent->userId, talent->isSelf, talent->isFollowed, talent->isFans, false,
                                         styleFollowOrigin());

    // Nothing the previous talent asked for lands on this one.
    for (const auto& v : {bigCoverImageView, leftCoverImageView, rightCoverImageView})
        v->clearWebImage();
    const QString hot = at(talent->imageHotArray, 0);
    // A talent without hot pictures shows no big picture, while the small pictures are still
    // decided below.
    bigCoverImageView->setHidden(hot.isEmpty());
    if (!hot.isEmpty())
        bigCoverImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(hot, 400));

    const SmallPictures small = smallPictures(hot, talent->imageNewArray);
    // No left picture hides both small pictures, even if smallPictures found a right one.
    if (small.left.isEmpty()) {
        leftCoverImageView->setHidden(true);
        rightCoverImageView->setHidden(true);
        return;
    }
    leftCoverImageView->setHidden(false);
    // The right picture waits for the left one; a card given another talent
    // meanwhile ends the chain.
    std::weak_ptr<StyleTalentCell> weak = std::static_pointer_cast<StyleTalentCell>(shared_from_this());
    // Copied out of the local result, which no longer exists when the completion runs.
    const QString right = small.right;
    leftCoverImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(small.left), [weak, generation, right](const QOVAImageView::Result&) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation)
            return;
        // Runs on any result of the left load, failed ones included, since the result is never
        // looked at.
        self->rightCoverImageView->setHidden(right.isEmpty());
        if (!right.isEmpty())
            self->rightCoverImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(right));
    });
}

// RankingTalentCell ------------------------------------------------------------------

namespace {

// The ranking card's room: its width, the follow button's place at its
// top-right corner and the pictures' row under the texts.
double rankingCardWidth()
{
    return device::info().screenWidth - 12;
}
constexpr double kRankingPicturesTop = 63;
constexpr double kRankingPictureGap = 5;
constexpr double kFollowWidth = 72;

ui::Point rankingFollowOrigin()
{
    // 8 points in from the card's right edge past the 72-point button, and 12 down: x = 228 on a
    // 308-point card.
    return {rankingCardWidth() - kFollowWidth - 8, 12};
}

} // namespace

ui::Size RankingTalentCell::pictureSize()
{
    // Three pictures and four 5-point gaps share the card's width. That gives (308 - 20) / 3 = 96
    // by 112 on a 320-point screen, and about 114.3 by 133.4 on a 375-point one.
    const double width = (rankingCardWidth() - 4 * kRankingPictureGap) / 3;
    return {width, width * 112 / 96};
}

// 6 + 63 + 112 + 5 = 186 on a 320-point screen.
double RankingTalentCell::rowHeight()
{
    // The card 6 points down, the pictures 5 above its bottom edge.
    return 6 + kRankingPicturesTop + pictureSize().height + 5;
}

RankingTalentCell::RankingTalentCell(int cardType)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
    , type(cardType)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    const ui::Size picture = pictureSize();
    // Like the style card, the card is 6 points shorter than the row: 180 on a 320-point screen.
    // The pictures end at 63 + 112 = 175, 5 points above its bottom.
    auto bg = cardBackground({{6, 6}, {rankingCardWidth(), rowHeight() - 6}});
    contentView()->addSubview(bg);
    containView = bg;

    // The texts run from the avatar to the follow button.
    const double textWidth = rankingFollowOrigin().x - 58;
    avatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{8, 8}, {38, 38}});
    avatarView->setUserInteractionEnabled(false);
    bg->addSubview(avatarView);
    userNicknameLabel = label({{58, 12}, {textWidth, 13}}, 13, ui::Color::rgb255(45, 45, 45));
    bg->addSubview(userNicknameLabel);
    // Type 6 puts the counts lower, under the description, which fills 27 to 49.
    statisticLabel = label({{58, type == 6 ? 48.0 : 34.0}, {textWidth, 15}}, 10, kCountGrey);
    statisticLabel->setAdjustsFontSizeToFitWidth(true);
    bg->addSubview(statisticLabel);
    // Other types leave talentDescriptionLabel null, which layoutWithTalentData checks before
    // setting the description.
    if (type == 6) {
        talentDescriptionLabel = label({{58, 27}, {textWidth, 22}}, 9, ui::Color::rgb255(247, 106, 147));
        talentDescriptionLabel->setNumberOfLines(2);
        talentDescriptionLabel->setLineBreakMode(ui::LineBreakMode::WordWrap);
        talentDescriptionLabel->setAdjustsFontSizeToFitWidth(true);
        bg->addSubview(talentDescriptionLabel);
    }
    std::shared_ptr<QOVAImageView>* views[3] = {&leftImageView, &middleImageView, &rightImageView};
    for (int i = 0; i < 3; ++i) {
        // Left edges fall at 5, 106 and 207 on a 320-point screen. The last picture ends at 303, 5
        // points from the card's edge.
        const double x = kRankingPictureGap + i * (picture.width + kRankingPictureGap);
        // The rounded corners and the clipping are on this holder. The full-size, aspect-filled
        // image view inside has its overflow cut by the holder.
        auto frame = std::make_shared<ui::View>(ui::Rect{{x, kRankingPicturesTop}, picture});
        frame->layer().setCornerRadius(2);
        frame->setClipsToBounds(true);
        auto v = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, picture});
        v->setBackgroundColor(ui::Color::white());
        v->setContentMode(ui::ContentMode::ScaleAspectFill);
        frame->addSubview(v);
        bg->addSubview(frame);
        *views[i] = v;
    }
    followButton = std::make_shared<QOVAFollowButton>();
    bg->addSubview(followButton);
}

// The type passed in decides the layout, not the type the cell was built with. A description is
// set only for type 6, and only if the cell has the label.
void RankingTalentCell::layoutWithTalentData(const std::shared_ptr<QOVATalentData>& talent, int cardType)
{
    layoutWithTalentData(talent);
    if (!talent)
        return;
    if (cardType == 6 && talentDescriptionLabel)
        talentDescriptionLabel->setText(talent->talentDescription);
    // Types 7 and 9 put the button at a fixed 72 × 24 frame at the top-right origin, after
    // layoutWithTargetUserId has laid it out.
    if (cardType == 7 || cardType == 9)
        followButton->setFrame({rankingFollowOrigin(), {kFollowWidth, 24}});
}

void RankingTalentCell::layoutWithTalentData(const std::shared_ptr<QOVATalentData>& talent)
{
    if (!talent)
        return;
    talentData = talent;
    avatarView->uid = talent->userId;
    avatarView->userType = talent->userType;
    avatarView->setIsBrandAuth(talent->brandAuth);
    avatarView->setThumnailImageWithUrl(talent->userAvatar);
    userNicknameLabel->setText(talent->userNickname);
    statisticLabel->setText(
        QStringLiteral("搭配:%1  粉丝:%2  收到 %3 个喜欢").arg(talent->suitCount).arg(talent->fansCount).arg(talent->goodCount));
    followButton->layoutWithTargetUserId(talent->userId, talent->isSelf, talent->isFollowed, talent->isFans, false,
                                         rankingFollowOrigin());

    // The previous record's chain ends here: its loads are cancelled and its
    // completions find a newer generation and start nothing.
    const int generation = ++generation_;
    for (const auto& v : {leftImageView, middleImageView, rightImageView}) {
        v->clearWebImage();
        // Each picture goes back to its holder's full size before the new chain starts. The
        // completion resets it again after each load.
        v->setFrame({{0, 0}, pictureSize()});
    }
    // A copy goes into the chain, so later loads use this record's list even if the talent's array
    // changes.
    const QStringList newest = talent->imageNewArray;
    if (at(newest, 0).isEmpty()) {
        leftImageView->setHidden(true);
        middleImageView->setHidden(true);
        rightImageView->setHidden(true);
        return;
    }
    // Position 0 starts the chain, and each finished load starts the next one.
    loadPicture(0, newest, generation);
}

// Shows and loads the picture at position, or hides it and every later one when its URL is
// missing. With newest [A, B], A loads, then B, then position 2 finds no URL and hides the right
// picture. With five URLs, only the first three load.
void RankingTalentCell::loadPicture(int position, const QStringList& newest, int generation)
{
    QOVAImageView* views[3] = {leftImageView.get(), middleImageView.get(), rightImageView.get()};
    const QString url = at(newest, position);
    if (url.isEmpty()) {
        for (int i = position; i < 3; ++i)
            views[i]->setHidden(true);
        return;
    }
    views[position]->setHidden(false);
    std::weak_ptr<RankingTalentCell> weak = std::static_pointer_cast<RankingTalentCell>(shared_from_this());
    // The completion ignores the result, so a failed load still moves the chain on.
    views[position]->setWebImageWithURL(CommonUtils::thumbnailUrlString(url), [weak, position, newest, generation](const QOVAImageView::Result&) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation)
            return;
        QOVAImageView* views[3] = {self->leftImageView.get(), self->middleImageView.get(), self->rightImageView.get()};
        views[position]->setFrame({{0, 0}, pictureSize()});
        // Position 2 ends the chain.
        if (position < 2)
            self->loadPicture(position + 1, newest, generation);
    });
}
