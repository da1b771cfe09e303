// The activity theme's group headers: ribbon, user strip, banner, text, tag link.

#include "content/activity_theme/ActivityHeaderViews.h"

#include "content/themes/ThemeMetrics.h"

#include "app/QOVAAppLinkManager.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVASmallWidgets.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAUserData.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

namespace {

// The grey behind every header here, so the headers read as one block.
const ui::Color kGroupHeaderGrey = ui::Color::rgb255(246, 246, 246);
const ui::Color kTagPink = ui::Color::rgb255(255, 121, 168);

std::shared_ptr<ui::View> filled(const ui::Rect& frame, const ui::Color& colour)
{
    auto view = std::make_shared<ui::View>(frame);
    view->setBackgroundColor(colour);
    return view;
}

// The type number is handed to TriangleView unchanged, together with the fill.
std::shared_ptr<TriangleView> triangle(const ui::Rect& frame, int type, const ui::Color& colour)
{
    auto view = std::make_shared<TriangleView>(frame);
    view->setType(type);
    view->setTriangleColor(colour);
    return view;
}

} // namespace

MediaTitleView::MediaTitleView(const ui::Rect& frame)
    : ui::View(frame)
{
    setBackgroundColor(kGroupHeaderGrey);
    const double w = frame.size.width;
    // The bar stops 37 points short of the right edge, and the tail and notch fill part of that
    // gap. On a 320 frame the bar is 283 wide, the tail spans x 278 to 308 and the notch reaches
    // 315.
    const ui::Rect bar{{0, 14}, {w - 37, 25}};
    const ui::Color light = ui::Color::rgb255(255, 171, 200);
    const ui::Rect tail{{bar.size.width - 5, bar.origin.y + 4}, {30, 25}};
    // The tail is added before the bar so that the bar covers its first 5 points. The tail sits 4
    // points lower (y 18 to 43 against the bar's 14 to 39), so its end shows below the bar.
    addSubview(filled(tail, light));
    auto barView = filled(bar, kTagPink);
    addSubview(barView);
    // The swallow tail: a notch pointing left cut into the tail's right end.
    const double tailRight = tail.origin.x + tail.size.width;
    // Each half of the notch is half the tail's height, 12.5 points, and the two halves are
    // stacked at the tail's right end.
    addSubview(triangle({{tailRight, tail.origin.y}, {7, tail.size.height / 2}}, 2, light));
    addSubview(triangle({{tailRight, tail.origin.y + tail.size.height / 2}, {7, tail.size.height / 2}}, 3, light));
    // The fold between the bar's bottom and the tail's bottom.
    addSubview(triangle({{tail.origin.x, bar.origin.y + bar.size.height}, {5, 4}}, 2, ui::Color::rgb255(204, 51, 102)));

    // A radius of half the dot's 8-point side makes it round. The dot lives inside the bar, and
    // the title starts 10 points after it, at x 28.
    auto dot = filled({{10, 8}, {8, 8}}, ui::Color::white());
    dot->layer().setCornerRadius(4);
    barView->addSubview(dot);
    titleLabel = std::make_shared<ui::Label>(ui::Rect{{dot->right() + 10, 5}, {w - 80, 14}});
    titleLabel->setTextColor(ui::Color::white());
    titleLabel->setFont(ui::Font::systemFont(14));
    titleLabel->setBackgroundColor(ui::Color::clear());
    barView->addSubview(titleLabel);
}

void MediaTitleView::layoutWithTitle(const QString& title)
{
    // Only the text changes; the label keeps its fixed frame of w - 80, so a longer title is cut
    // at that width.
    titleLabel->setText(title);
}

RecommendUserView::RecommendUserView(const ui::Rect& frame)
    : ui::View(frame)
{
    setBackgroundColor(kGroupHeaderGrey);
    avatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{11, 5}, {40, 40}});
    addSubview(avatarView);
    // The name sits 14 points below the avatar's top, at y 19, beside the 40-point avatar.
    nameLabel = std::make_shared<ui::Label>(ui::Rect{{avatarView->right() + 10, avatarView->top() + 14}, {180, 14}});
    nameLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
    nameLabel->setFont(ui::Font::systemFont(14));
    nameLabel->setBackgroundColor(ui::Color::clear());
    addSubview(nameLabel);
    followButton = std::make_shared<QOVAFollowButton>();
    addSubview(followButton);
    // The dotted rule lies 9 points under the avatar's bottom, at y 54.
    auto line = std::make_shared<ui::ImageView>(ui::Rect{{0, avatarView->bottom() + 9}, {frame.size.width, themes::hairline()}});
    line->setImage(ui::Image::named(QStringLiteral("antsLine.png")));
    addSubview(line);
}

void RecommendUserView::layoutWithUserData(const std::shared_ptr<QOVAFansData>& user)
{
    // A null user leaves the strip showing whatever it showed before.
    if (!user)
        return;
    avatarView->userType = user->userType;
    avatarView->uid = user->userId;
    avatarView->setThumnailImageWithUrl(user->userHeadPicUrl);
    nameLabel->setText(user->userNickname);
    // The button is made without a frame, so each layout passes its position: width - 142 across
    // and y 12 down.
    followButton->layoutWithFansData(user, false, ui::Point{width() - 142, avatarView->top() + 7});
}

BannerImageView::BannerImageView(const ui::Rect& frame)
    : ui::View(frame)
{
    setBackgroundColor(kGroupHeaderGrey);
    // The banner starts 0 high; setImageData gives it its height. Taps stay off until a record
    // with a link arrives.
    bannerImageView = std::make_shared<QOVAImageView>(ui::Rect{{10, 10}, {frame.size.width - 20, 0}});
    bannerImageView->setBackgroundColor(ui::Color::white());
    auto* self = this;
    bannerImageView->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([self](ui::GestureRecognizer&) { self->tapInImage(); }));
    bannerImageView->setUserInteractionEnabled(false);
    addSubview(bannerImageView);
}

double BannerImageView::heightForImageData(const ExtraImageData* image)
{
    // The guard returns 0 rather than divide by a zero or negative width, and returns 0 when the
    // screen leaves no width after the 20-point margins.
    if (!image || image->imageUrl.isEmpty() || image->imageWidth() <= 0 || themes::screenWidth() <= 20)
        return 0;
    // Example: on a 320 screen, a 600×300 picture gives 300 × 300 / 600 + 10 = 160.
    return (themes::screenWidth() - 20) * image->imageHeight() / image->imageWidth() + 10;
}

void BannerImageView::setImageData(const std::shared_ptr<ExtraImageData>& image)
{
    // imageData is replaced before the checks. A record without a usable picture keeps the old
    // size and picture, but tapInImage follows the new record.
    imageData = image;
    if (!image || image->imageUrl.isEmpty() || image->imageWidth() <= 0)
        return;
    // The picture's height follows its proportions at the view's current width, and std::max keeps
    // the result from going negative.
    bannerImageView->setHeight(std::max(0.0, bannerImageView->width() * image->imageHeight() / image->imageWidth()));
    bannerImageView->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(image->imageUrl));
    // The view's height is the picture plus the 10-point top gap. This matches heightForImageData
    // when the frame is screen wide.
    setHeight(bannerImageView->height() + 10);
    bannerImageView->setUserInteractionEnabled(!image->jumpLink.isEmpty());
}

void BannerImageView::tapInImage()
{
    // The link is checked again at tap time, because imageData may have changed since interaction
    // was enabled.
    if (imageData && !imageData->jumpLink.isEmpty())
        QOVAAppLinkManager::sharedManager().parseLinkUrl(imageData->jumpLink, false, false);
}

ContentView::ContentView(const ui::Rect& frame)
    : ui::View(frame)
{
    setBackgroundColor(kGroupHeaderGrey);
    // The label starts 0 high. numberOfLines 0 lets layoutWithContent wrap it to any height.
    contentLabel = std::make_shared<ui::Label>(ui::Rect{{10, 3}, {frame.size.width - 20, 0}});
    contentLabel->setFont(ui::Font::systemFont(12));
    contentLabel->setTextColor(ui::Color::rgb255(102, 102, 102));
    contentLabel->setBackgroundColor(ui::Color::clear());
    contentLabel->setNumberOfLines(0);
    addSubview(contentLabel);
    sepLine = std::make_shared<ui::ImageView>(ui::Rect{{0, contentLabel->bottom() + 13}, {frame.size.width, themes::hairline()}});
    sepLine->setImage(ui::Image::named(QStringLiteral("antsLine.png")));
    addSubview(sepLine);
}

double ContentView::heightForContent(const QString& content)
{
    // The result matches layoutWithContent: the label top at 3, the text, then 14 below for the
    // rule. A 30-point text therefore gives 47.
    return themes::textHeight(content, 12, themes::screenWidth() - 20) + 17;
}

void ContentView::layoutWithContent(const QString& content)
{
    contentLabel->setText(content);
    // The text is measured at the label's width, which equals screen width - 20 when the frame is
    // screen wide.
    contentLabel->setHeight(themes::textHeight(content, 12, contentLabel->width()));
    sepLine->setTop(contentLabel->bottom() + 13);
    setHeight(contentLabel->bottom() + 14);
}

RelatedTagView::RelatedTagView(const ui::Rect& frame)
    : ui::View(frame)
{
    setBackgroundColor(kGroupHeaderGrey);
    // The button is inset 10 on each side and drawn as a rounded pink outline of hairline width.
    tagButton = std::make_shared<ui::Button>(ui::Rect{{10, 10}, {frame.size.width - 20, 35}});
    tagButton->setBackgroundColor(kGroupHeaderGrey);
    tagButton->layer().setCornerRadius(8);
    tagButton->setClipsToBounds(true);
    tagButton->layer().setBorderWidth(themes::hairline());
    tagButton->layer().setBorderColor(kTagPink);
    tagButton->titleLabel()->setFont(ui::Font::systemFont(10));
    tagButton->setTitleColor(kTagPink, ui::ControlStates::Normal);
    auto* self = this;
    tagButton->addAction(ui::ControlEvent::TouchUpInside, [self](ui::Control&) { self->tagPressed(); }, this);
    addSubview(tagButton);
    // The arrow lives inside the button, 12 points down in its 35-point height. Its x is set per
    // title.
    arrowImage = std::make_shared<ui::ImageView>(ui::Rect{{0, 12}, {11, 11}});
    arrowImage->setImage(ui::Image::named(QStringLiteral("doublePinkArrow.png")));
    arrowImage->setContentMode(ui::ContentMode::ScaleAspectFit);
    arrowImage->setUserInteractionEnabled(false);
    tagButton->addSubview(arrowImage);
}

void RelatedTagView::showTitle(const QString& title)
{
    tagButton->setTitle(title, ui::ControlStates::Normal);
    const double titleWidth = ui::measureText(title, ui::Font::systemFont(10)).width;
    // A centred title ends at (button width + title width) / 2. With a 300-wide button and an
    // 80-wide title, the arrow goes at 190. The two trailing spaces in each title are measured, so
    // they form the gap before the arrow.
    arrowImage->setLeft((tagButton->width() + titleWidth) / 2);
}

void RelatedTagView::setSuitTag(const QString& tag)
{
    suitTag = tag;
    // An empty tag is stored but leaves type and the title as they were.
    if (tag.isEmpty())
        return;
    // type records which setter last gave a non-empty tag, and tagPressed opens only that kind.
    type = 0;
    showTitle(QStringLiteral("更多%1搭配  ").arg(tag));
}

void RelatedTagView::setGoodsTag(const QString& tag)
{
    goodsTag = tag;
    if (tag.isEmpty())
        return;
    type = 1;
    showTitle(QStringLiteral("更多%1单品  ").arg(tag));
}

void RelatedTagView::tagPressed()
{
    auto& router = QOVAAppLinkManager::sharedManager();
    if (type == 0 && !suitTag.isEmpty())
        router.goTagSuit(suitTag, {}, false);
    else if (type == 1 && !goodsTag.isEmpty())
        router.goTagDetail(goodsTag, QString(), false, {}, false);
}
