// The section views of the theme detail: picture, description, coupons,
// publisher, the tag links, collect, the related theme and the comment heads.

#include "content/themes/FashionContentViewController.h"
#include "content/themes/ThemeMetrics.h"

#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/ScreenDirectory.h"

#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

namespace {

const ui::Color kPink = ui::Color::rgb255(255, 121, 168);

// Builds a wrapping grey label at x 15, as wide as the screen minus 30, and sizes it to its text
// so that callers can place views under it with label->height() or bottom(). On a 375 pt screen
// the label is 345 pt wide.
std::shared_ptr<ui::Label> greyText(const QString& text, double y)
{
    const double w = themes::screenWidth() - 30;
    // The height is measured with the same 12 pt font the label is given below, against a height
    // cap that is never reached, so every wrapped line fits. If the font is changed in one place
    // it must be changed in the other.
    const double h = ui::measureText(text, ui::Font::systemFont(12), ui::Size{w, 100000}, ui::LineBreakMode::WordWrap).height;
    auto label = std::make_shared<ui::Label>(ui::Rect{{15, y}, {w, h}});
    label->setFont(ui::Font::systemFont(12));
    label->setTextColor(ui::Color::white(0.4));
    label->setNumberOfLines(0);
    label->setText(text);
    return label;
}

// A white card 10 pt in from both sides with a soft shadow.
std::shared_ptr<ui::View> card(double height)
{
    // With x 10 and a width of the screen minus 20, the card leaves 10 pt on each side. With y 5,
    // callers make their container 10 pt taller than the card (58 for a 48 card, box->height() +
    // 10 for the related card), which leaves 5 pt above and below.
    auto view = std::make_shared<ui::View>(ui::Rect{{10, 5}, {themes::screenWidth() - 20, height}});
    view->setBackgroundColor(ui::Color::white());
    view->layer().setShadowOffset({0, 0.5});
    view->layer().setShadowRadius(1);
    view->layer().setShadowOpacity(0.5);
    view->layer().setShadowColor(ui::Color::white(3 / 255.0).withAlpha(0.76));
    return view;
}

} // namespace

// Builds the section view if needed, only to read its height, and gives 0 for a section that does
// not show so that its header collapses. viewForHeaderInSection later returns the same cached
// instance, so the height and the view always agree.
double FashionContentViewController::sectionHeight(int section)
{
    auto view = sectionView(section);
    return view ? view->height() : 0;
}

std::shared_ptr<ui::View> FashionContentViewController::sectionView(int section)
{
    // Rows has no header view because its content is the table rows. The range check keeps
    // sections_ from being indexed out of bounds.
    if (section < 0 || section >= kSectionCount || section == Rows)
        return nullptr;
    // A built view stays cached until dropSectionViews or stopLoading resets it. A hidden section
    // caches nothing and is checked again on each call, so it appears as soon as sectionShows
    // turns true, as the no-comment tip does once an empty comment list has finished loading.
    if (!sections_[section] && sectionShows(section, mediaData.get(), commentDataSource.get()))
        sections_[section] = buildSection(section);
    return sections_[section];
}

// Reached only from sectionView after sectionShows returned true. For every section but Rows,
// sectionShows is false when there is no media, and Rows is refused before this point, so
// mediaData is set here.
std::shared_ptr<ui::View> FashionContentViewController::buildSection(int section)
{
    const double w = themes::screenWidth();
    const QOVAMediaData& media = *mediaData;
    switch (section) {
    case Picture: {
        // Positive here, because sectionShows only shows the picture section when this height is
        // above 0.
        const double h = pictureSectionHeight(media);
        auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, h}});
        // Clipping hides the part of a tall picture that the load callback moves above the
        // section's top edge.
        view->setClipsToBounds(true);
        auto picture = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {w, h}});
        std::weak_ptr<QOVAImageView> weak = picture;
        // The image may arrive after the section view has been dropped. The weak pointer then
        // fails to lock and the result is ignored. The section's width and height are captured by
        // value.
        picture->setWebImageWithURL(media.briefImage, [weak, h, w](const QOVAImageView::Result& result) {
            auto picture = weak.lock();
            const ui::Image& image = result.image;
            // A zero width is refused because the real height divides by it.
            if (!picture || result.error || image.isNull() || image.size().width <= 0)
                return;
            // Taller than the section: bottom-aligned, reaching above it.
            const double real = image.size().height / image.size().width * w;
            if (real > h)
                picture->setFrame({{0, h - real}, {w, real}});
            else
                picture->setFrame({{0, 0}, {w, h}});
        });
        view->addSubview(picture);
        return view;
    }
    case Description: {
        auto label = greyText(media.content, 8);
        // The label starts at y 8 and the view is 20 pt taller than the label, which leaves 8 pt
        // above the text and 12 pt below it.
        auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, label->height() + 20}});
        view->addSubview(label);
        return view;
    }
    case Coupons: return buildCouponView();
    case Publisher: return buildPublisherView();
    // MoreGoods and MoreOutfits share buildTagLink and differ only in the title and the member
    // function that a tap calls.
    case MoreGoods:
        return buildTagLink(QStringLiteral("更多“%1”单品").arg(media.tagName), &FashionContentViewController::goToTagView);
    case MoreOutfits:
        return buildTagLink(QStringLiteral("更多“%1”搭配").arg(media.relatedSuitTag),
                            &FashionContentViewController::tapTheRelateSuitButton);
    case Collect: return buildCollectView();
    case Related: return buildRelatedView();
    case CommentCount: return buildCommentCountView();
    case Comments: return buildNoCommentTip();
    default: return nullptr;
    }
}

// Stacks an optional description and then an optional dotted rule with the coupon strip, with y
// tracking the bottom of the last piece placed. Example: a description ending at 50 puts the dots
// at 59, y becomes 60, an 80 pt strip goes at 69, y becomes 149 and the view is 158 tall.
std::shared_ptr<ui::View> FashionContentViewController::buildCouponView()
{
    const double w = themes::screenWidth();
    const QOVAMediaData& media = *mediaData;
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 0}});
    view->setBackgroundColor(ui::Color::white());
    double y = 0;
    if (!media.mediaDescription.isEmpty()) {
        auto label = greyText(media.mediaDescription, 8);
        view->addSubview(label);
        y = label->bottom();
    }
    // Without the promotions strip the section lays out as without coupons.
    auto& strip = screens::directory().promotions.couponGetListView;
    // The strip is a hook from the screen directory. isFilled tells whether it is provided, and
    // sectionShows applies the same test.
    if (!media.couponsArray.isEmpty() && strip.isFilled()) {
        // The dotted rule is drawn only when a description sits above the strip.
        if (y > 0) {
            auto dots = std::make_shared<ui::ImageView>(ui::Rect{{0, y + 9}, {w, themes::hairline()}});
            dots->setImage(ui::Image::named(QStringLiteral("antsLine.png")));
            view->addSubview(dots);
            y += 10;
        }
        // The strip may return no view. Nothing is then added, and the height covers only the
        // description.
        if (auto made = strip(nullptr, w, media.couponsArray)) {
            made->setFrame({{0, y + 9}, {w, made->height()}});
            view->addSubview(made);
            y += made->height() + 9;
        }
    }
    // Adds 9 pt of padding at the bottom. With neither piece present the view is 9 pt tall, but
    // sectionShows hides the section in that case.
    view->setHeight(y + 9);
    return view;
}

std::shared_ptr<ui::View> FashionContentViewController::buildPublisherView()
{
    // Dereferenced without a check, because sectionShows shows the publisher only when publishUser
    // is set.
    const auto& user = mediaData->publishUser;
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {themes::screenWidth(), 50}});
    view->setBackgroundColor(ui::Color::white());
    auto avatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{13, 5}, {40, 40}});
    avatar->uid = user->userId;
    avatar->userType = user->userType;
    avatar->setIsBrandAuth(user->brandAuth);
    avatar->setThumnailImageWithUrl(user->userHeadPicUrl);
    // Taps on the avatar reach this controller's didTouchUpInsideAtRoundAvatarView, which opens
    // the user's detail.
    avatar->delegate = std::static_pointer_cast<QOVAViewController>(shared_from_this());
    view->addSubview(avatar);
    // Starts 5 pt right of the avatar, which ends at 53, and is as tall as the strip so that the
    // name is vertically centred.
    auto name = std::make_shared<ui::Label>(ui::Rect{{58, 0}, {170, 50}});
    name->setFont(ui::Font::systemFont(14));
    name->setTextColor(ui::Color::black());
    name->setText(user->userNickname);
    view->addSubview(name);
    // Where the outfit rows' publisher strips put theirs, so that the
    // buttons of a theme line up at any screen width.
    auto follow = std::make_shared<QOVAFollowButton>();
    follow->layoutWithFansData(user, false, ui::Point{themes::screenWidth() - 85, 12});
    view->addSubview(follow);
    return view;
}

// Makes a 58 pt container holding a 48 pt card. A tap anywhere on the card calls the given member
// function on this controller through the member pointer.
std::shared_ptr<ui::View> FashionContentViewController::buildTagLink(const QString& title,
                                                                    void (FashionContentViewController::*action)())
{
    const double w = themes::screenWidth();
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 58}});
    auto box = card(48);
    view->addSubview(box);
    // The width stops 60 pt short of the card's right edge, which leaves room for the arrow placed
    // 35 pt in from that edge.
    auto label = std::make_shared<ui::Label>(ui::Rect{{15, 0}, {box->width() - 60, 48}});
    label->setFont(ui::Font::systemFont(13));
    label->setTextColor(kPink);
    label->setText(title);
    box->addSubview(label);
    auto arrow = std::make_shared<ui::Label>(ui::Rect{{box->width() - 35, 0}, {25, 48}});
    arrow->setFont(ui::Font::boldSystemFont(13));
    arrow->setTextColor(kPink);
    arrow->setText(QStringLiteral("»"));
    box->addSubview(arrow);
    // The weak pointer breaks a cycle. sections_ holds this view, the view holds the recognizer,
    // and the recognizer's closure would otherwise hold the controller.
    std::weak_ptr<FashionContentViewController> weak =
        std::static_pointer_cast<FashionContentViewController>(shared_from_this());
    box->setUserInteractionEnabled(true);
    box->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, action](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            ((*self).*action)();
    }));
    return view;
}

// Builds a fixed 130 pt section with a round 80 pt button centred in it. The heart and the count
// are kept in weak members so that showCollect can update them later without rebuilding the
// section.
std::shared_ptr<ui::View> FashionContentViewController::buildCollectView()
{
    const double w = themes::screenWidth();
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 130}});
    auto line = std::make_shared<ui::View>(ui::Rect{{10, 5}, {w - 20, themes::hairline()}});
    line->setBackgroundColor(ui::Color::white(224 / 255.0));
    view->addSubview(line);

    // The x of (w − 80) / 2 centres the button; on a 375 pt screen it is 147.5. A corner radius of
    // half the size makes the button a circle.
    auto button = std::make_shared<ui::Button>(ui::Rect{{(w - 80) / 2, 24}, {80, 80}});
    button->setBackgroundImage(ui::Image::named(QStringLiteral("collectCircle.png")), ui::ControlStates::Normal);
    button->layer().setCornerRadius(40);
    button->setBackgroundColor(ui::Color::white());
    auto heart = std::make_shared<ui::ImageView>(ui::Rect{{26, 16}, {28, 25}});
    // The heart and the count ignore touches so that taps on them reach the button.
    heart->setUserInteractionEnabled(false);
    button->addSubview(heart);
    auto count = std::make_shared<ui::Label>(ui::Rect{{7, 49}, {66, 15}});
    count->setFont(ui::Font::systemFont(12));
    count->setTextColor(kPink);
    count->setTextAlignment(ui::TextAlignment::Center);
    count->setAdjustsFontSizeToFitWidth(true);
    count->setUserInteractionEnabled(false);
    button->addSubview(count);
    std::weak_ptr<FashionContentViewController> weak =
        std::static_pointer_cast<FashionContentViewController>(shared_from_this());
    button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->collectMedia();
    }, this);
    view->addSubview(button);

    // Puts an arrow 40 pt outside each side of the button. The right one is turned half a circle
    // so that it faces the other way. On a 375 pt screen the arrows are centred at x 107.5 and
    // 267.5.
    for (int side = 0; side < 2; ++side) {
        auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {50, 24}});
        arrow->setImage(ui::Image::named(QStringLiteral("collectArrow.png")));
        arrow->setContentMode(ui::ContentMode::ScaleAspectFit);
        const double x = side == 0 ? button->left() - 40 : button->right() + 40;
        arrow->setCenter({x, button->center().y});
        if (side == 1)
            arrow->setTransform(ui::Transform::rotation(M_PI));
        view->addSubview(arrow);
    }
    // These members are weak, so they expire when the section view is dropped, and showCollect
    // then does nothing until the section is built again.
    collectImage = heart;
    collectCountLabel = count;
    collectButton = button;
    showCollect(mediaData->isCollected, mediaData->collectCount);
    return view;
}

// Updates only the parts whose views are still alive, so it can be called before the collect
// section exists or after it has been dropped.
void FashionContentViewController::showCollect(bool collected, int count)
{
    if (auto heart = collectImage.lock())
        heart->setImage(ui::Image::named(collected ? QStringLiteral("likeIconHd@3x.png") : QStringLiteral("disLikeIconHd@3x.png")));
    if (auto label = collectCountLabel.lock())
        label->setText(CommonUtils::significanceNumString(count));
}

// Builds a card whose height follows the related theme's text, with a ribbon hanging over its left
// edge, and wraps it in a container 10 pt taller than the card.
std::shared_ptr<ui::View> FashionContentViewController::buildRelatedView()
{
    const double w = themes::screenWidth();
    // Dereferenced without a check, because sectionShows requires relatedMediaData to be set for
    // this section.
    const auto& related = *mediaData->relatedMediaData;
    auto box = card(0);
    // An x of −6 lets the ribbon stick out past the card's left edge.
    auto ribbon = std::make_shared<ui::ImageView>(ui::Rect{{-6, 20}, {40, 14}});
    ribbon->setImage(ui::Image::named(QStringLiteral("relatedMediaRibbon.png")));
    ribbon->setTransform(ui::Transform::rotation(M_PI));
    auto ribbonText = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {36, 14}});
    ribbonText->setFont(ui::Font::boldSystemFont(9));
    ribbonText->setTextColor(ui::Color::white());
    ribbonText->setTextAlignment(ui::TextAlignment::Right);
    ribbonText->setText(QStringLiteral("相关主题"));
    // The label sits inside the ribbon, which is turned half a circle, and is turned half a circle
    // itself, so the two turns cancel and the text reads upright.
    ribbonText->setTransform(ui::Transform::rotation(M_PI));
    ribbon->addSubview(ribbonText);
    box->addSubview(ribbon);
    auto subject = std::make_shared<ui::Label>(ui::Rect{{53, 11}, {240, 14}});
    subject->setFont(ui::Font::systemFont(10));
    subject->setTextColor(ui::Color::white(0.4));
    subject->setText(related.subject);
    box->addSubview(subject);
    const double contentWidth = w - 80;
    // The content is measured with the same 9 pt font at 80 pt less than the screen width and is
    // never given less than 23 pt. A single line measuring 11 pt still gets 23.
    const double h = std::max(23.0, ui::measureText(related.content, ui::Font::systemFont(9), ui::Size{contentWidth, 100000},
                                                    ui::LineBreakMode::WordWrap)
                                        .height);
    auto content = std::make_shared<ui::Label>(ui::Rect{{53, subject->bottom() + 6}, {contentWidth, h}});
    content->setFont(ui::Font::systemFont(9));
    content->setTextColor(ui::Color::white(0.6));
    content->setNumberOfLines(0);
    content->setText(related.content);
    box->addSubview(content);
    // The subject ends at 25 and the content starts at 31, and the card ends 9 pt under the
    // content.
    box->setHeight(content->bottom() + 9);
    std::weak_ptr<FashionContentViewController> weak =
        std::static_pointer_cast<FashionContentViewController>(shared_from_this());
    box->setUserInteractionEnabled(true);
    box->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->relatedMediaPressed();
    }));
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, box->height() + 10}});
    view->addSubview(box);
    return view;
}

// Centres the comment count in a 30 pt strip and draws a short line on each side of it.
std::shared_ptr<ui::View> FashionContentViewController::buildCommentCountView()
{
    const double w = themes::screenWidth();
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 30}});
    view->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    const QString text = QStringLiteral("%1条评论").arg(mediaData->commentCount);
    // Clip mode and a width cap of the screen minus 80 keep the label at most that wide, which
    // leaves room for the lines.
    const double textWidth = ui::measureText(text, ui::Font::systemFont(12), ui::Size{w - 80, 14}, ui::LineBreakMode::Clip).width;
    auto label = std::make_shared<ui::Label>(ui::Rect{{(w - textWidth) / 2, 8}, {textWidth, 14}});
    label->setFont(ui::Font::systemFont(12));
    label->setTextColor(ui::Color::white(0.2));
    label->setText(text);
    view->addSubview(label);
    for (int side = 0; side < 2; ++side) {
        // Both lines are as long as the label's left edge minus 25, and because the label is
        // centred they mirror each other. On a 375 pt screen with 55 pt of text, the label spans
        // 160 to 215, the left line runs from 15 to 150 and the right one from 225 to 360. The
        // lower bound of 0 stops a negative width.
        auto line = std::make_shared<ui::View>(ui::Rect{{side == 0 ? 15.0 : label->right() + 10, 14},
                                                        {std::max(0.0, label->left() - 25), 1.5}});
        line->setBackgroundColor(ui::Color::white(0.85));
        view->addSubview(line);
    }
    commentCountLabel = label;
    return view;
}

// Builds a fixed 180 pt tip with a picture and a line of centred text. It is shown as the Comments
// header only when the comment list is empty and no more pages are expected.
std::shared_ptr<ui::View> FashionContentViewController::buildNoCommentTip()
{
    const double w = themes::screenWidth();
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 180}});
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{{(w - 96.5) / 2, 29}, {96.5, 84}});
    picture->setImage(ui::Image::named(QStringLiteral("nonCommentTip@2x.png")));
    view->addSubview(picture);
    auto label = std::make_shared<ui::Label>(ui::Rect{{(w - 240) / 2, picture->bottom() + 15}, {240, 20}});
    label->setFont(ui::Font::systemFont(12));
    label->setTextColor(ui::Color::white(169 / 255.0));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(QStringLiteral("快来发表评论吧"));
    view->addSubview(label);
    return view;
}
