// The outfit detail page's section headers: owner, picture, goods, the
// outfit set, text, tags, activities and coupons, service, recommended
// outfits and the comment count.

#include "outfits/detail/SuitDetailView.h"

#include "outfits/detail/SuitDetailViewParts.h"

#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "core/StartupContentData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/styled_text.h"
#include "platform/views/text_measure.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/TouchAbleCollectionView.h"

using suitdetail::isShop;
using suitdetail::screenWidth;

namespace {

const ui::Color kActivityPink = ui::Color::rgb255(255, 121, 168);
const ui::Color kGrey51 = ui::Color::rgb255(51, 51, 51);
const ui::Color kGrey153 = ui::Color::rgb255(153, 153, 153);

std::shared_ptr<ui::Label> textLabel(const ui::Rect& frame, double fontSize, const ui::Color& colour, const QString& text = {})
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(fontSize));
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    l->setText(text);
    return l;
}

// Builds a white view spanning the full screen width at the given height.
std::shared_ptr<ui::View> whiteView(double height)
{
    auto v = std::make_shared<ui::View>(ui::Rect{{0, 0}, {screenWidth(), height}});
    v->setBackgroundColor(ui::Color::white());
    return v;
}

// Owner ids the service uses for outfits without a real owner.
bool hasRealOwner(const QOVASuitData& s)
{
    return !s.username.isEmpty() && s.userId != 0 && s.userId != 1000000000 && s.userId != 1000000001;
}

// A package bar needs a discount title and at least two goods.
bool hasPackage(const QOVASuitData& s)
{
    return s.packageDiscountData && !s.packageDiscountData->discountTitle.isEmpty() && s.goodsArray.size() > 1;
}

} // namespace

// Builds each section once and caches it; an index out of range gives null. A section that builds
// to null is tried again on each call, and nothing is built while there is no suit.
std::shared_ptr<ui::View> SuitDetailView::sectionView(int section)
{
    if (section < 0 || section >= SectionCount)
        return nullptr;
    if (!sections_[section] && suitData_)
        sections_[section] = buildSection(section);
    return sections_[section];
}

// Callers must have a suit set, since it is dereferenced here; sectionView checks for it.
std::shared_ptr<ui::View> SuitDetailView::buildSection(int section)
{
    const QOVASuitData& s = *suitData_;
    switch (section) {
    case Avatar:
        return hasRealOwner(s) ? avatarView() : nullptr;
    case Picture:
        return pictureView();
    case GoodsTip:
        return s.goodsArray.isEmpty() ? nullptr : goodsTipView();
    case BuySuit:
        return hasPackage(s) ? buySuitView() : nullptr;
    case Content:
        return s.content.isEmpty() && s.activityName.isEmpty() ? nullptr : contentView();
    case Tags:
        return s.tagsArray.isEmpty() ? nullptr : tagView();
    case Activity:
        // Shops always get this section, because it carries their comment row; other outfits get
        // it only with both an activity subject and a link.
        return isShop(s) || (!s.activitySubject.isEmpty() && !s.activityLink.isEmpty()) ? activityView() : nullptr;
    case ServiceTip: {
        const auto info = QOVAGlobalInstance::sharedInstance()->platformServiceInfo;
        return isShop(s) && info && !info->promiseImageUrl.isEmpty() ? serviceTipView() : nullptr;
    }
    case RecommendSuit:
        return isShop(s) && !s.recommendSuitArray.isEmpty() ? recommendSuitView() : nullptr;
    case CommentTip:
        // Shops show their comment count in the activity section instead, so this bar is only for
        // other outfits.
        return !isShop(s) && s.commentCount != 0 ? commentTipView() : nullptr;
    default:
        return nullptr;
    }
}

std::shared_ptr<ui::View> SuitDetailView::avatarView()
{
    const QOVASuitData& s = *suitData_;
    auto v = whiteView(54);
    auto avatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{15, 10}, {41, 41}});
    avatar->userType = s.userType;
    avatar->uid = s.userId;
    avatar->setIsBrandAuth(s.brandAuth);
    avatar->setThumnailImageWithUrl(s.avatar);
    v->addSubview(avatar);
    auto name = textLabel({{avatar->right() + 12, 10}, {screenWidth() - 160, 18}}, 16, kGrey51, s.username);
    v->addSubview(name);
    auto time = textLabel({{name->left(), name->bottom() + 10}, {100, 11}}, 10, kGrey153,
                      CommonUtils::dateStringFromDateInterval(s.publishTime));
    // A publish time of 0 hides the time label.
    time->setHidden(s.publishTime == 0);
    v->addSubview(time);
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::pictureView()
{
    const QOVASuitData& s = *suitData_;
    // The height keeps the picture's proportions at width W - 30. Example: W 375 and a 600×800
    // picture give h = 345 × 800 / 600 = 460, so the section is 470 high.
    const double W = screenWidth(), h = (W - 30) * s.picHeight() / s.picWidth();
    auto v = whiteView(h + 10);
    auto picture = std::make_shared<QOVAImageView>(ui::Rect{{15, 10}, {W - 30, h}});
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    // diaryImagePress finds the picture by this tag.
    picture->setTag(1003);
    picture->setBackgroundColor(ui::Color::white());
    // Taps stay off until an image loads; then they turn on and the white backing clears, so
    // zooming only works on a loaded picture.
    picture->setUserInteractionEnabled(false);
    std::weak_ptr<QOVAImageView> weakPicture = picture;
    picture->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(s.picUrl), [weakPicture](const QOVAImageView::Result& result) {
        if (auto p = weakPicture.lock(); p && !result.image.isNull()) {
            p->setBackgroundColor(ui::Color::clear());
            p->setUserInteractionEnabled(true);
        }
    });
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->diaryImagePress();
    }));
    v->addSubview(picture);
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::goodsTipView()
{
    auto v = whiteView(35);
    v->addSubview(textLabel({{15, 15}, {100, 17}}, 14, kGrey51, QStringLiteral("单品购买链接")));
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::buySuitView()
{
    auto v = whiteView(75);
    auto bar = BuySuitView::withSuitData({{15, 10}, {screenWidth() - 30, 65}}, suitData_);
    bar->delegate = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    v->addSubview(bar);
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::contentView()
{
    const QOVASuitData& s = *suitData_;
    const double W = screenWidth();
    ui::StyledText::Options options;
    options.defaultFont = ui::Font::systemFont(11);
    options.defaultColor = kGrey51;
    // The content is HTML-escaped before newlines become <br>, so text in the content cannot add
    // markup.
    const QString body = s.content.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    QString html = body;
    // An activity name is shown as a pink #name# in front of the text.
    if (!s.activityName.isEmpty())
        html = QStringLiteral("<span style=\"color:#ff79a8\">#%1#</span> %2").arg(s.activityName.toHtmlEscaped(), body);
    const ui::StyledText text(QStringLiteral("<div style=\"line-height:130%\">%1</div>").arg(html), options);
    // The label is measured at width W - 30, with 5 points added, and the section is 10 points
    // taller.
    const double labelHeight = text.sizeThatFits(W - 30).height + 5;
    auto l = std::make_shared<ui::Label>(ui::Rect{{15, 10}, {W - 30, labelHeight}});
    l->setNumberOfLines(0);
    l->setBackgroundColor(ui::Color::clear());
    l->setStyledText(text);
    auto v = whiteView(labelHeight + 10);
    v->addSubview(l);
    if (!s.activityName.isEmpty()) {
        // A clear 70×20 button over the start of the text, where the activity name sits, opens the
        // activity.
        auto button = std::make_shared<ui::Button>(ui::Rect{{15, 10}, {70, 20}});
        button->setBackgroundColor(ui::Color::clear());
        std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
        button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->activityPressed();
        });
        v->addSubview(button);
    }
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::tagView()
{
    const double W = screenWidth();
    auto v = whiteView(50);
    double x = 15;
    int line = 0;
    const QStringList& tags = suitData_->tagsArray;
    // At most 5 tags are laid out. Each button is its text width plus 24, with a 4-point gap
    // between buttons.
    for (int i = 0; i < std::min<qsizetype>(5, tags.size()); ++i) {
        const ui::Font font = ui::Font::systemFont(12);
        const double width = 24 + ui::measureText(tags.at(i), font, {270, 15}, ui::LineBreakMode::TruncateTail).width;
        auto button = std::make_shared<ui::Button>(ui::Rect{{x, line * 40.0 + 10}, {width, 30}});
        button->setTitle(tags.at(i), ui::ControlStates::Normal);
        button->setTitleColor(kActivityPink, ui::ControlStates::Normal);
        button->titleLabel()->setFont(font);
        button->layer().setBorderColor(kActivityPink);
        button->layer().setBorderWidth(1);
        button->layer().setCornerRadius(10);
        std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
        const QString tag = tags.at(i);
        button->addAction(ui::ControlEvent::TouchUpInside, [weak, tag](ui::Control&) {
            if (auto self = weak.lock())
                self->tagPressed(tag);
        });
        x += width + 4;
        // The check runs after x has moved past the new button, so a button whose end plus gap
        // reaches W - 11 moves to the next line's start and x becomes width + 19. Example: at W
        // 375, widths 100, 120 and 130 take x from 15 to 119, 243 and then 377; 377 ≥ 364, so the
        // third tag wraps and x becomes 149.
        if (x >= W - 11) {
            ++line;
            button->setOrigin({15, line * 40.0 + 10});
            x = width + 19;
        }
        v->addSubview(button);
    }
    // One line gives 50, and each wrap adds 40.
    v->setHeight(line * 40.0 + 50);
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::activityView()
{
    const QOVASuitData& s = *suitData_;
    const double W = screenWidth();
    // A row holds a label, an optional value, whether it shows coupon badges, and the member
    // called on tap.
    struct Row {
        QString title, value;
        bool coupons = false;
        void (SuitDetailView::*action)() = nullptr;
    };
    QList<Row> rows;
    const auto& coupons = s.shopCouponData;
    // Rows come in this order: shop coupons, the user's coupons, the activity, then comments for
    // shops.
    if (isShop(s) && coupons && !coupons->couponListArray.isEmpty())
        rows.append({QStringLiteral("店铺优惠券："), {}, true, &SuitDetailView::getShopCoupons});
    if (isShop(s) && coupons && coupons->validCount != 0)
        rows.append({QStringLiteral("我的优惠券："), QStringLiteral("您有%1张未使用的优惠券").arg(coupons->validCount), false,
                     &SuitDetailView::goMyCouponList});
    if (!s.activitySubject.isEmpty() && !s.activityLink.isEmpty())
        rows.append({QStringLiteral("活动："), s.activitySubject, false, &SuitDetailView::goActivityDetail});
    const bool shop = isShop(s);
    if (shop)
        rows.append({QStringLiteral("评论："), s.commentCount >= 1 ? QStringLiteral("已经有%1条，点击查看").arg(s.commentCount)
                                                                   : QStringLiteral("暂无评论"),
                     false, &SuitDetailView::goCommentList});
    // Each row is 45 high and the box sits 10 points down inside a view 20 taller; 3 rows give a
    // 135 box in a 155 view.
    const double boxHeight = rows.size() * 45.0;
    auto v = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, boxHeight + 20}});
    v->setBackgroundColor(ui::Color::clear());
    auto box = whiteView(boxHeight);
    box->setTop(10);
    // The border is 0.5 points on screens of scale 2 or more and 1 point otherwise.
    box->layer().setBorderWidth(device::info().scale >= 2 ? 0.5 : 1);
    box->layer().setBorderColor(ui::Color::rgb255(230, 230, 230));
    v->addSubview(box);
    for (int i = 0; i < rows.size(); ++i) {
        auto row = std::make_shared<ui::View>(ui::Rect{{0, i * 45.0}, {W, 45}});
        // Every row but the first gets a dashed separator along its top.
        if (i > 0) {
            auto dashes = std::make_shared<DaShesLine>(ui::Rect{{0, 0}, {W, 0.5}}, 2);
            dashes->setDensity(2);
            dashes->setBlank(2);
            row->addSubview(dashes);
        }
        auto title = textLabel({{16, 16}, {0, 13}}, 13, kActivityPink, rows[i].title);
        // The title is sized to its text so the value or badges start right after it.
        title->setWidth(ui::measureText(title->text(), title->font()).width);
        row->addSubview(title);
        auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{W - 22, 17}, {6, 11}});
        arrow->setImage(ui::Image::named(QStringLiteral("arrow_notify.png")));
        row->addSubview(arrow);
        if (rows[i].coupons) {
            const auto& list = coupons->couponListArray;
            const ui::Image badge = ui::Image::named(QStringLiteral("shopCouponGetBkg.png"));
            // The badge stands 20 points high in its row, its picture's proportions kept.
            const ui::Size pictureSize = badge.size();
            // Example: a 120×40 picture gives a 60×20 badge; a zero-height picture falls back to
            // 60 wide.
            const ui::Size size{pictureSize.height > 0 ? 20 * pictureSize.width / pictureSize.height : 60, 20};
            // At most 3 coupon badges stand side by side, each showing its coupon's description.
            for (int c = 0; c < std::min<qsizetype>(3, list.size()); ++c) {
                auto b = std::make_shared<ui::ImageView>(ui::Rect{{title->right() + c * size.width, 12}, size});
                b->setImage(badge);
                auto text = textLabel({{2, 0}, {size.width - 4, size.height}}, 10, ui::Color::white(),
                                  list.at(c)->couponDescription());
                text->setTextAlignment(ui::TextAlignment::Center);
                text->setAdjustsFontSizeToFitWidth(true);
                b->addSubview(text);
                row->addSubview(b);
            }
        } else {
            auto value = textLabel({{title->right(), 18}, {W - 40 - title->right(), 11}}, 11, kGrey153, rows[i].value);
            row->addSubview(value);
            // For shops the last row is the comment row; goCommentList updates this label when a
            // comment is sent.
            if (shop && i == rows.size() - 1)
                commentCountLabel_ = value;
        }
        if (rows[i].action) {
            std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
            const auto action = rows[i].action;
            // The tap calls the row's member function on the view through a weak reference.
            row->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, action](ui::GestureRecognizer&) {
                if (auto self = weak.lock())
                    ((*self).*action)();
            }));
        }
        box->addSubview(row);
    }
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::serviceTipView()
{
    auto strip = std::make_shared<ServiceTipView>(2, false);
    std::weak_ptr<SuitDetailView> weak = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    strip->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->tapInServiceTip();
    }));
    // The white backing is 20 points taller than the strip.
    auto v = whiteView(strip->height() + 20);
    v->addSubview(strip);
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::recommendSuitView()
{
    const double W = screenWidth(), line = device::info().scale >= 2 ? 0.5 : 1;
    auto v = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 30}});
    v->setBackgroundColor(ui::Color::clear());
    // Two hairlines, each W/2 - 50 wide, leave a 100-point gap centred on the title.
    for (double x : {0.0, W / 2 + 50}) {
        auto hairline = std::make_shared<ui::View>(ui::Rect{{x, 17}, {W / 2 - 50, line}});
        hairline->setBackgroundColor(ui::Color::rgb255(195, 195, 195));
        v->addSubview(hairline);
    }
    auto title = textLabel({{0, 9}, {W, 12}}, 12, kGrey51, QStringLiteral("推荐搭配"));
    title->setTextAlignment(ui::TextAlignment::Center);
    v->addSubview(title);
    // The waterfall starts 1 point high; relayoutRecommendSuits runs right after it is stored in
    // sections_.
    auto waterfall = std::make_shared<TouchAbleCollectionView>(ui::Rect{{0, title->bottom()}, {W, 1}});
    waterfall->collectionViewDataSource = std::static_pointer_cast<SuitDetailView>(shared_from_this());
    waterfall->edgeBlank = 13;
    waterfall->listBlank = 13;
    waterfall->topBlank = 13;
    waterfall->setBackgroundColor(ui::Color::clear());
    waterfall->setScrollsToTop(false);
    v->addSubview(waterfall);
    collectionView_ = waterfall;
    sections_[RecommendSuit] = v;
    relayoutRecommendSuits();
    return v;
}

std::shared_ptr<ui::View> SuitDetailView::commentTipView()
{
    // A grey 32-point bar shows the comment count at build time; finishSend drops it so it is
    // rebuilt.
    auto v = whiteView(32);
    v->setBackgroundColor(ui::Color::rgb255(237, 237, 237));
    v->addSubview(textLabel({{23, 7}, {150, 18}}, 16, ui::Color::black(),
                        QStringLiteral("评论（%1）").arg(suitData_->commentCount)));
    return v;
}
