// The goods detail page's section headers and the rows of its tabs.

#include "goods/detail/GoodsDetailView.h"

#include "goods/detail/GoodsDetailViewController.h"
#include "goods/PlainLabel.h"

#include "app/QOVAAppLinkManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACommentData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/StartupContentData.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAReviewLevelView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/ScreenDirectory.h"
#include "ui/TimerLabel.h"
#include "ui/TouchAbleTableView.h"

#include <cmath>

namespace {

using goods::plainLabel;

// Palette shared by every section builder below. Each colour is given as 0–255 channels and named
// by the role it plays in these sections.
const ui::Color kPink = ui::Color::rgb255(255, 121, 168);
const ui::Color kDarkGrey = ui::Color::rgb255(51, 51, 51);
const ui::Color kMidGrey = ui::Color::rgb255(102, 102, 102);
const ui::Color kNameGrey = ui::Color::rgb255(103, 103, 103);
const ui::Color kLightGrey = ui::Color::rgb255(153, 153, 153);
const ui::Color kCaptionGrey = ui::Color::rgb255(98, 98, 98);
const ui::Color kLineGrey = ui::Color::rgb255(237, 237, 237);
const ui::Color kBorderGrey = ui::Color::rgb255(230, 230, 230);
const ui::Color kGap = ui::Color::rgb255(243, 241, 237);
const ui::Color kStripWhite = ui::Color::rgb255(250, 250, 250);
const ui::Color kTeal = ui::Color::rgb255(94, 213, 212);
const ui::Color kRatingRed = ui::Color::rgb255(255, 102, 102);
const ui::Color kRatingGreen = ui::Color::rgb255(150, 216, 8);
const ui::Color kTabGrey = ui::Color::rgb255(230, 230, 230);
const ui::Color kRowLine = ui::Color::rgb255(204, 204, 204);
const ui::Color kPalePink = ui::Color::rgb255(254, 238, 245);

// Every section spans the full screen width. The width is read from the device on each call rather
// than stored.
double sectionsWidth() { return device::info().screenWidth; }
// Returns half a point on screens with scale 2 or more, so separators stay thin there. It returns
// 1 point on scale-1 screens, where that is a single pixel.
double sectionHairline() { return device::info().scale >= 2 ? 0.5 : 1.0; }

// Plain coloured rectangle. It serves as section background, separator line and gap strip
// throughout this file.
std::shared_ptr<ui::View> sectionBox(const ui::Rect& frame, const ui::Color& colour)
{
    auto v = std::make_shared<ui::View>(frame);
    v->setBackgroundColor(colour);
    return v;
}

// Single-line text width rounded up to a whole point, so a label sized with it does not truncate.
// For example, 57.3 becomes 58.
double sectionTextWidth(const QString& text, const ui::Font& font)
{
    return std::ceil(ui::measureText(text, font).width);
}

// Wrapped height at the given width, rounded up. Empty text gives 0, so an empty name or advice
// takes no vertical room.
double sectionTextHeight(const QString& text, const ui::Font& font, double width)
{
    return text.isEmpty() ? 0 : std::ceil(ui::measureText(text, font, width).height);
}

// The 11-point gap strip with a sectionHairline on its top edge.
std::shared_ptr<ui::View> gapStrip(double top, double height = 11)
{
    // The strip is sized from sectionsWidth, with the hairline child pinned at its top at y 0.
    auto strip = sectionBox({{0, top}, {sectionsWidth(), height}}, kGap);
    strip->addSubview(sectionBox({{0, 0}, {sectionsWidth(), sectionHairline()}}, kBorderGrey));
    return strip;
}

// A missing data source counts as zero reviews, so the row arithmetic below can add counts without
// null checks.
int reviewCount(const std::shared_ptr<QOVAStyleDataSource>& h)
{
    return h ? int(h->listArray().size()) : 0;
}

} // namespace

// Texts --------------------------------------------------------------------

QString GoodsDetailView::discountText(float price, float originalPrice)
{
    // Without an original price there is nothing to compare with.
    if (originalPrice <= 0)
        return {};
    // d is the price as a rounded percentage of the original. A price of 68 against 100 gives 68,
    // and 70 against 100 gives 70.
    const int d = int(std::lround(double(price) / double(originalPrice) * 100));
    // A price at or above about 99.5% of the original rounds to 100 or more and gets no discount
    // text. So does any price above the original.
    if (d > 99)
        return {};
    // Whole tenths print without a decimal, so 70 gives "7折". Other values keep one decimal, so 68
    // gives "6.8折".
    return d % 10 != 0 ? QString::asprintf("%.1f折", d / 10.0) : QString::asprintf("%d折", d / 10);
}

QString GoodsDetailView::serviceDeltaText(float delta)
{
    // Changes between -1 and 1 inclusive return empty, and shopOwnerView then draws no badge.
    if (delta >= -1 && delta <= 1)
        return {};
    // Rises use %g, so 2.5 prints "↑2.5%" and 3 prints "↑3%". Falls print the absolute value with
    // one fixed decimal, so -2 prints "↓2.0%".
    return delta > 0 ? QString::asprintf("↑%g%%", double(delta)) : QString::asprintf("↓%.1f%%", double(-delta));
}

QString GoodsDetailView::commentCountText(int c, int good, int middle, int bad, float goodPercent)
{
    // Above nine reviews only the total is shown, with the good rate added when it is non-zero.
    // For example, 12 and 96.5 give "12人评价 好评率：96.5%".
    if (c > 9)
        return goodPercent != 0 ? QString::asprintf("%d人评价 好评率：%g%%", c, double(goodPercent))
                                : QString::asprintf("%d人评价", c);
    // One to nine reviews list the good, middle and bad counts. Zero or a negative count falls
    // through to the no-reviews text.
    if (c >= 1)
        return QString::asprintf("%d人已评价，%d个好评，%d个中评，%d个差评", c, good, middle, bad);
    return QStringLiteral("暂时没有评价");
}

// Section 0: goods information ---------------------------------------------

std::shared_ptr<ui::View> GoodsDetailView::goodsInfoView()
{
    // Built once and kept in goodsInfoView_. Later calls return the same view, and without
    // goodsInfoData_ the cached value (possibly null) is returned.
    if (goodsInfoView_ || !goodsInfoData_)
        return goodsInfoView_;
    const QOVAGoodsInfoData& g = *goodsInfoData_;
    const double W = sectionsWidth();
    // Closures hold this weak pointer, so the picture, buttons and timer never keep the detail
    // view alive. shared_from_this requires the view to be owned by a shared_ptr.
    std::weak_ptr<GoodsDetailView> weak = std::static_pointer_cast<GoodsDetailView>(shared_from_this());
    // Picture height keeps the goods picture's aspect ratio at the inset width W - 20. For
    // example, 800×1000 on a 375-point screen gives floor(1.25 × 355) = 443.
    const double h = std::floor(double(g.picHeight()) / double(g.picWidth()) * (W - 20));
    // The h + 150 height is provisional; setHeight at the end replaces it with the bottom of the
    // closing gap strip.
    auto v = sectionBox({{0, 0}, {W, h + 150}}, ui::Color::white());

    goodsImageView = std::make_shared<QOVAImageView>(ui::Rect{{10, 10}, {W - 20, h}});
    goodsImageView->setBackgroundColor(ui::Color::pattern(ui::Image::named(QStringLiteral("twill.jpg"))));
    goodsImageView->setClipsToBounds(true);
    goodsImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    goodsImageView->setUserInteractionEnabled(true);
    const qint64 iconId = g.iconId;
    std::weak_ptr<QOVAImageView> weakPicture = goodsImageView;
    // After the load callback fires, the shop icon for iconId is laid over the picture's top-left,
    // if the global icon list has an image for it. The weak picture pointer lets a discarded
    // picture go without being revived.
    goodsImageView->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(g.picUrl), [weakPicture, iconId](const QOVAImageView::Result&) {
        auto picture = weakPicture.lock();
        auto icons = QOVAGlobalInstance::sharedInstance()->iconListDataInfo;
        // Stops when the picture is gone, the goods has no positive icon id, or the global icon
        // list is not loaded.
        if (!picture || iconId <= 0 || !icons)
            return;
        const ui::Image icon = icons->getImageWithIconId(iconId);
        if (icon.isNull() || icon.size().width <= 0)
            return;
        auto mark = std::make_shared<ui::ImageView>(
            ui::Rect{{5, 0}, {30, std::max(3.0, 30 * icon.size().height / icon.size().width)}});
        mark->setImage(icon);
        picture->addSubview(mark);
    });
    // A tap on the picture buys; the like button and labels on it keep their taps.
    goodsImageView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->buyGoods();
    }));
    v->addSubview(goodsImageView);
    // goodsType 1 is the case activityView treats as own goods. The like button sits in the
    // picture's bottom-right corner: 34 wide starting 45 from the edges, so it ends 11 points in.
    if (g.goodsType == 1) {
        auto like = std::make_shared<ui::Button>(ui::Rect{{goodsImageView->width() - 45, h - 45}, {34, 34}});
        like->setBackgroundColor(ui::Color::black().withAlpha(0.3));
        // A radius of half the 34-point side makes the button a circle.
        like->layer().setCornerRadius(17);
        likeGoodsImageView = std::make_shared<ui::ImageView>(ui::Rect{{9, 11}, {16, 13}});
        like->addSubview(likeGoodsImageView);
        like->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
            if (auto self = weak.lock())
                self->likeButtonPressed(c);
        });
        goodsImageView->addSubview(like);
    } else if (collectButton && likeGoodsImageView && likeGoodsImageView->superview() != collectButton) {
        likeGoodsImageView = std::make_shared<ui::ImageView>(ui::Rect{{21.5, 13}, {16, 13}});
        collectButton->addSubview(likeGoodsImageView);
    }
    // Runs after either branch, so whichever image view likeGoodsImageView now points to shows the
    // current like state.
    resetLikeGoodsImage();

    const ui::Font nameFont = ui::Font::systemFont(11);
    // The name starts 20 below the picture, whose bottom is at h + 10. It wraps over as many lines
    // as its measured height needs.
    auto name = plainLabel({{10, h + 30}, {W - 20, sectionTextHeight(g.name, nameFont, W - 20)}}, g.name, nameFont, kNameGrey);
    name->setNumberOfLines(0);
    v->addSubview(name);
    // y is the top of the price line, and it moves down when advice text is shown.
    double y = name->bottom() + 10;
    if (!g.advice.isEmpty()) {
        const ui::Font adviceFont = ui::Font::systemFont(9);
        const double adviceHeight = sectionTextHeight(g.advice, adviceFont, W - 20);
        auto advice = plainLabel({{10, name->bottom() + 10}, {W - 20, adviceHeight}}, g.advice, adviceFont, kLightGrey);
        advice->setNumberOfLines(0);
        v->addSubview(advice);
        v->addSubview(sectionBox({{0, advice->bottom() + 10}, {W, 1}}, kLineGrey));
        y += adviceHeight + 21;
    }

    const ui::Font priceFont = ui::Font::boldSystemFont(16);
    const QString priceText = QString::asprintf("￥%.2f", double(g.price));
    // The price label has a fixed 80-point width and shrinks its font rather than growing.
    auto price = plainLabel({{12, y}, {80, 20}}, priceText, priceFont, kPink);
    price->setAdjustsFontSizeToFitWidth(true);
    v->addSubview(price);
    // The struck-through original price and discount badge appear only when discountText returns
    // text, i.e. the price is under about 99.5% of the original.
    const QString discount = discountText(g.price, g.originalPrice);
    if (!discount.isEmpty()) {
        const ui::Font originalFont = ui::Font::boldSystemFont(11);
        const QString originalText = QString::asprintf("￥%.2f", double(g.originalPrice));
        const double originalWidth = sectionTextWidth(originalText, originalFont);
        // The original price starts 20 after the price text. The text width is capped at the
        // 80-point label width, so a long, shrunk price cannot push it too far.
        auto original = plainLabel({{std::min(sectionTextWidth(priceText, priceFont), 80.0) + 20, y + 3}, {originalWidth, 15}},
                              originalText, originalFont, kLightGrey);
        // A 0.5-point line at y 7 strikes through the middle of the 15-point-high label.
        original->addSubview(sectionBox({{0, 7}, {originalWidth, 0.5}}, kLightGrey));
        v->addSubview(original);
        auto badge = plainLabel({{original->right() + 9, y + 2}, {31, 15}}, discount, ui::Font::systemFont(10), ui::Color::white());
        badge->setTextAlignment(ui::TextAlignment::Center);
        badge->setBackgroundColor(kTeal);
        badge->layer().setCornerRadius(2);
        badge->layer().setMasksToBounds(true);
        badge->setTag(1001);
        v->addSubview(badge);
        // A 4×4 triangle touches the badge's left edge, ending 2 points above the badge bottom, in
        // the badge's teal.
        auto triangle = std::make_shared<TriangleView>(ui::Rect{{badge->left() - 4, badge->bottom() - 6}, {4, 4}});
        triangle->setTriangleColor(kTeal);
        v->addSubview(triangle);
    }

    const ui::Font salesFont = ui::Font::systemFont(12);
    const QString soldText = QString::asprintf("%d件", g.monthlySold);
    const double soldWidth = sectionTextWidth(soldText, salesFont);
    // The sold count is right-aligned 10 points from the edge, and its 30-point caption sits
    // directly to its left.
    auto sold = plainLabel({{W - soldWidth - 10, y + 3}, {soldWidth, 15}}, soldText, salesFont, kLightGrey);
    v->addSubview(sold);
    auto soldCaption = plainLabel({{sold->left() - 30, y + 3}, {30, 15}}, QStringLiteral("销量:"), salesFont, kCaptionGrey);
    v->addSubview(soldCaption);

    // bottomTop is 10 below the 15-point sales row; the countdown strip, if any, and the gap strip
    // start there.
    double bottomTop = sold->top() + 25;
    // The countdown strip is drawn only while the time-limit discount reports Running. Otherwise
    // the gap strip follows the sales row directly.
    if (g.timeLimitDiscountData && g.timeLimitDiscountData->status() == TimeLimitDiscountData::Running) {
        auto dotted = std::make_shared<ui::ImageView>(ui::Rect{{0, bottomTop}, {W, sectionHairline()}});
        dotted->setImage(ui::Image::named(QStringLiteral("dotted line")));
        v->addSubview(dotted);
        // The strip starts below the dotted hairline; its clock, caption and timer are laid out in
        // the strip's own 30-point height.
        auto strip = sectionBox({{0, bottomTop + sectionHairline()}, {W, 30}}, kStripWhite);
        auto clock = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {14, 14}});
        clock->setImage(ui::Image::named(QStringLiteral("pinkClockBig.png")));
        clock->setCenter({61, 15});
        strip->addSubview(clock);
        const QString caption = QStringLiteral("距离恢复原价还有：");
        auto text = plainLabel({{clock->right() + 4, 8}, {sectionTextWidth(caption, salesFont), 13}}, caption, salesFont, kPink);
        strip->addSubview(text);
        auto timer = std::make_shared<TimerLabel>(ui::Rect{{text->right(), 8}, {120, 13}});
        timer->setFont(salesFont);
        timer->setTextColor(kLightGrey);
        timer->setBackgroundColor(ui::Color::clear());
        // The timer's delegate is this detail view. The casts compile only because GoodsDetailView
        // derives from TimerLabelDelegate.
        timer->delegate = std::static_pointer_cast<TimerLabelDelegate>(std::static_pointer_cast<GoodsDetailView>(shared_from_this()));
        timer->setDestinationTime(g.timeLimitDiscountData->endTime);
        strip->addSubview(timer);
        v->addSubview(strip);
        bottomTop = strip->bottom();
    }
    // The closing 11-point gap strip sets the section's final height.
    auto bottom = gapStrip(bottomTop);
    v->addSubview(bottom);
    v->setHeight(bottom->bottom());
    goodsInfoView_ = v;
    return v;
}

// Section 1: activity and coupons ------------------------------------------

std::shared_ptr<ui::View> GoodsDetailView::activityView()
{
    // Cached like goodsInfoView. When no row applies it returns nullptr without caching, so it
    // re-checks on every call.
    if (activityView_ || !goodsInfoData_)
        return activityView_;
    const QOVAGoodsInfoData& g = *goodsInfoData_;
    const double W = sectionsWidth();
    const bool own = g.goodsType == 1;
    const auto& coupons = g.shopCouponData;
    // Shop coupon and my-coupon rows need goodsType 1 and coupon data. The activity row needs both
    // a subject and a link.
    const bool shopCoupons = own && coupons && !coupons->couponListArray.isEmpty();
    const bool myCoupons = own && coupons && coupons->validCount > 0;
    const bool activity = !g.activitySubject.isEmpty() && !g.activityLink.isEmpty();
    if (!shopCoupons && !myCoupons && !activity)
        return nullptr;

    std::weak_ptr<GoodsDetailView> weak = std::static_pointer_cast<GoodsDetailView>(shared_from_this());
    auto inner = sectionBox({{0, 0}, {W, 0}}, ui::Color::white());
    int rows = 0;
    // Each call adds one 45-point button row below the previous ones and returns it with its
    // title's right edge, where row content starts. The lambda captures locals by reference, so it
    // is only used inside this function.
    auto addRow = [&](const QString& title, std::function<void(GoodsDetailView&)> tap) {
        auto row = std::make_shared<ui::Button>(ui::Rect{{0, 45.0 * rows}, {W, 45}});
        row->setBackgroundColor(ui::Color::clear());
        // Dashed separators go between rows, never above the first.
        if (rows > 0) {
            auto dashes = std::make_shared<DaShesLine>(ui::Rect{{0, 0}, {W, 0.5}}, 2);
            dashes->setDashesLineColor(kLightGrey);
            dashes->setDensity(2);
            dashes->setBlank(2);
            row->addSubview(dashes);
        }
        const ui::Font titleFont = ui::Font::systemFont(13);
        auto t = plainLabel({{16, 16}, {sectionTextWidth(title, titleFont), 13}}, title, titleFont, kPink);
        row->addSubview(t);
        auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{W - 22, 17}, {7, 11}});
        arrow->setImage(ui::Image::named(QStringLiteral("arrow_notify.png")));
        row->addSubview(arrow);
        // tap is copied into the action, and it runs only while the detail view still exists.
        row->addAction(ui::ControlEvent::TouchUpInside, [weak, tap](ui::Control&) {
            if (auto self = weak.lock())
                tap(*self);
        });
        inner->addSubview(row);
        ++rows;
        return std::make_pair(row, t->right());
    };
    if (shopCoupons) {
        auto [row, right] = addRow(QStringLiteral("店铺优惠券："), [](GoodsDetailView& p) { p.getShopCoupons(); });
        double left = right;
        const ui::Image ticketImage = ui::Image::named(QStringLiteral("shopCouponGetBkg.png"));
        // A ticket keeps its picture's proportions but stays inside its 45-point
        // row (9 above and below) and the three fit before the arrow.
        const ui::Size picture = ticketImage.isNull() ? ui::Size{60, 27} : ticketImage.size();
        // The ticket is scaled to at most 27 high, keeping its proportions. The fallback 60×27 is
        // used when the image is missing.
        ui::Size size{picture.width, std::min(picture.height, 27.0)};
        if (picture.height > 0)
            size.width = picture.width * size.height / picture.height;
        // Three tickets must fit between the title and 30 points from the right edge. For example,
        // 150×54 scales to 75×27; with room 60 it shrinks to 60×21.6.
        if (const double room = (W - 30 - right) / 3; size.width > room) {
            size.height *= room / size.width;
            size.width = room;
        }
        // At most three tickets are laid edge to edge, each starting where the previous one ends.
        for (int i = 0; i < std::min<qsizetype>(3, coupons->couponListArray.size()); ++i) {
            auto ticket = std::make_shared<ui::ImageView>(ui::Rect{{left, 9}, size});
            ticket->setImage(ticketImage);
            const auto& coupon = coupons->couponListArray.at(i);
            // A null coupon entry gives a blank ticket instead of a crash.
            auto text = plainLabel({{2, 0}, {size.width - 4, size.height}}, coupon ? coupon->couponDescription() : QString(),
                              ui::Font::systemFont(10), ui::Color::white());
            text->setTextAlignment(ui::TextAlignment::Center);
            text->setAdjustsFontSizeToFitWidth(true);
            ticket->addSubview(text);
            row->addSubview(ticket);
            left = ticket->right();
        }
    }
    if (myCoupons) {
        auto [row, right] = addRow(QStringLiteral("我的优惠券："), [](GoodsDetailView& p) { p.goMyCouponList(); });
        row->addSubview(plainLabel({{right, 18}, {W - 40 - right, 11}}, QString::asprintf("您有%d张未使用的优惠券", coupons->validCount),
                              ui::Font::systemFont(11), kLightGrey));
    }
    if (activity) {
        auto [row, right] = addRow(QStringLiteral("活动："), [](GoodsDetailView& p) { p.goActivityDetail(); });
        row->addSubview(plainLabel({{right, 18}, {W - 40 - right, 11}}, g.activitySubject, ui::Font::systemFont(11), kLightGrey));
    }
    // The inner box is 45 × rows tall, and the section is 10 taller to show the gap colour below.
    // Two rows give 90 inner and 100 total.
    inner->setHeight(45.0 * rows);
    inner->layer().setBorderWidth(sectionHairline());
    inner->layer().setBorderColor(kBorderGrey);
    auto v = sectionBox({{0, 0}, {W, inner->height() + 10}}, kGap);
    v->addSubview(inner);
    activityView_ = v;
    return v;
}

// Opens the shop coupon popup with the goods' coupon data. When the popup reports back, the cached
// activity section is dropped and the table reloads, so activityView rebuilds from the current
// coupon data.
void GoodsDetailView::getShopCoupons()
{
    if (!goodsInfoData_ || !goodsInfoData_->shopCouponData)
        return;
    std::weak_ptr<GoodsDetailView> weak = std::static_pointer_cast<GoodsDetailView>(shared_from_this());
    screens::directory().promotions.shopCouponPopup(goodsInfoData_->shopCouponData, [weak] {
        if (auto self = weak.lock()) {
            self->activityView_.reset();
            self->tableView_->reloadData();
        }
    });
}

void GoodsDetailView::goMyCouponList()
{
    // Nothing happens if the goods screen is gone or the directory returns no coupon list screen.
    if (auto vc = goodsVC.lock())
        if (auto list = screens::directory().promotions.couponList())
            vc->pushViewController(list, true);
}

void GoodsDetailView::goActivityDetail()
{
    // Hands the activity link to the app link manager with both flags false.
    if (goodsInfoData_)
        QOVAAppLinkManager::sharedManager().parseLinkUrl(goodsInfoData_->activityLink, false, false);
}

// Section 2: service promise -----------------------------------------------

std::shared_ptr<ui::View> GoodsDetailView::serviceTipView()
{
    // Reads the global platform service info. Without it there is no service section, and nothing
    // is cached.
    if (serviceTipView_ || !goodsInfoData_)
        return serviceTipView_;
    auto info = QOVAGlobalInstance::sharedInstance()->platformServiceInfo;
    if (!info)
        return nullptr;
    std::shared_ptr<ServiceTipView> strip;
    // Future goods with a future promise image take precedence and are tagged 1. Own goods with a
    // promise image are tagged 2, and all other goods get no section.
    if (goodsInfoData_->isFutureGoods && !info->futurePromiseImageUrl.isEmpty()) {
        strip = std::make_shared<ServiceTipView>(2, true);
        strip->setTag(1);
    } else if (goodsInfoData_->goodsType == 1 && !info->promiseImageUrl.isEmpty()) {
        strip = std::make_shared<ServiceTipView>(2, false);
        strip->setTag(2);
    } else {
        return nullptr;
    }
    // The tag is copied before the closure, so the tap handler needs no reference to the strip.
    const int tag = strip->tag();
    std::weak_ptr<GoodsDetailView> weak = std::static_pointer_cast<GoodsDetailView>(shared_from_this());
    strip->setUserInteractionEnabled(true);
    strip->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, tag](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->tapInServiceTip(tag);
    }));
    // The section is 10 taller than the strip, showing the gap colour below it.
    auto v = sectionBox({{0, 0}, {sectionsWidth(), strip->height() + 10}}, kGap);
    v->addSubview(strip);
    serviceTipView_ = v;
    return v;
}

void GoodsDetailView::tapInServiceTip(int tag)
{
    auto vc = goodsVC.lock();
    if (!vc)
        return;
    // Tag 1 opens help page 4; any other tag opens page 3. Nothing is pushed if the goods screen
    // is gone or no page is returned.
    if (auto help = screens::directory().account.helpPage(tag == 1 ? 4 : 3, QString()))
        vc->pushViewController(help, true);
}

// Section 3: the shop -------------------------------------------------------

std::shared_ptr<ui::View> GoodsDetailView::shopOwnerView()
{
    if (shopOwnerView_ || !goodsInfoData_)
        return shopOwnerView_;
    const auto& owner = goodsInfoData_->qovaGoodsOwnerInfo;
    // No section when there is no owner info or the owner's user id is 0.
    if (!owner || owner->userId == 0)
        return nullptr;
    const double W = sectionsWidth();
    // Fixed 105-point height: the title row takes 34, the avatar spans 44 to 84, and the gap strip
    // runs from 94 to 105.
    auto v = sectionBox({{0, 0}, {W, 105}}, ui::Color::white());
    v->addSubview(sectionBox({{0, 0}, {W, sectionHairline()}}, kBorderGrey));
    v->addSubview(plainLabel({{10, 10}, {58, 15}}, QStringLiteral("店主信息"), ui::Font::systemFont(14), kDarkGrey));
    v->addSubview(sectionBox({{0, 34}, {W, sectionHairline()}}, kBorderGrey));

    auto avatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 44}, {40, 40}});
    avatar->setThumnailImageWithUrl(owner->avatar);
    avatar->setIsBrandAuth(owner->brandAuth);
    // Avatar touches are off, so a tap anywhere in the section reaches the section's own gesture.
    avatar->setUserInteractionEnabled(false);
    v->addSubview(avatar);

    const ui::Font nameFont = ui::Font::systemFont(13);
    // The name is as wide as its text but capped at 175 points.
    auto name = plainLabel({{avatar->right() + 10, avatar->top()}, {std::min(175.0, sectionTextWidth(owner->userName, nameFont)), 14}},
                      owner->userName, nameFont, kMidGrey);
    v->addSubview(name);
    double lineBottom = name->bottom();
    // With a service score of 1 or more, a caption, stars and an optional change badge form a
    // second line.
    if (owner->servicePoint >= 1) {
        auto caption = plainLabel({{name->left(), name->bottom() + 5}, {48, 10}}, QStringLiteral("服务评分："),
                             ui::Font::systemFont(9), kLightGrey);
        v->addSubview(caption);
        auto stars = std::make_shared<QOVAReviewLevelView>(ui::Rect{{caption->right(), caption->top()}, {70, 10}});
        stars->layoutWithTotalScale(owner->servicePoint);
        stars->setUserInteractionEnabled(false);
        v->addSubview(stars);
        const QString delta = serviceDeltaText(owner->serviceDelta);
        if (!delta.isEmpty()) {
            const ui::Font font = ui::Font::systemFont(10);
            // The badge is 4 wider than its text, pink for rises and green for falls. Only changes
            // beyond ±1 reach here.
            auto badge = plainLabel({{stars->right() + 10, caption->top() - 1}, {sectionTextWidth(delta, font) + 4, 12}}, delta, font,
                               ui::Color::white());
            badge->setTextAlignment(ui::TextAlignment::Center);
            badge->setBackgroundColor(owner->serviceDelta > 0 ? kPink : kRatingGreen);
            badge->setTag(1002);
            v->addSubview(badge);
        }
        lineBottom = caption->bottom();
    } else {
        // Without a score the name moves down 5, and the fans line follows directly below it.
        name->setTop(name->top() + 5);
        lineBottom = name->bottom();
    }
    v->addSubview(plainLabel({{name->left(), lineBottom + 5}, {240, 10}},
                        QString::asprintf("粉丝 %d  收到喜欢 %d", owner->fansCount, owner->goodCount), ui::Font::systemFont(9),
                        kLightGrey));
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{W - 17, avatar->top() + 17}, {7, 11}});
    arrow->setImage(ui::Image::named(QStringLiteral("arrow_notify.png")));
    v->addSubview(arrow);
    v->addSubview(gapStrip(94));

    std::weak_ptr<GoodsDetailView> weak = std::static_pointer_cast<GoodsDetailView>(shared_from_this());
    // The gesture covers the whole section, gap strip included, and opens the owner's page.
    v->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->tapInShopOwner();
    }));
    shopOwnerView_ = v;
    return v;
}

void GoodsDetailView::tapInShopOwner()
{
    auto vc = goodsVC.lock();
    // Does nothing when the screen, the goods data or the owner info is missing.
    if (!vc || !goodsInfoData_ || !goodsInfoData_->qovaGoodsOwnerInfo)
        return;
    const auto& owner = *goodsInfoData_->qovaGoodsOwnerInfo;
    // The base screen opens the page by user type; the reserved ids open none.
    vc->goUserDetailWithUid(owner.userId, owner.userType);
}

std::shared_ptr<ui::View> GoodsDetailView::shopInfoView()
{
    if (shopInfoView_ || !goodsInfoData_)
        return shopInfoView_;
    const auto& shop = goodsInfoData_->taobaoGoodsOwnerInfo;
    // No section without shop info or with an empty shop name.
    if (!shop || shop->shopName.isEmpty())
        return nullptr;
    const double W = sectionsWidth();
    const ui::Font font12 = ui::Font::systemFont(12);
    // Fixed 144-point height. The three rating lines start after the title, shop and stats rows,
    // and the gap strip runs from 133.
    auto v = sectionBox({{0, 0}, {W, 144}}, ui::Color::white());
    v->addSubview(sectionBox({{0, 0}, {W, sectionHairline()}}, kBorderGrey));
    auto title = plainLabel({{10, 6}, {58, 15}}, QStringLiteral("店铺信息"), ui::Font::systemFont(14), kDarkGrey);
    v->addSubview(title);
    auto shopCaption = plainLabel({{12, title->bottom() + 7}, {25, 14}}, QStringLiteral("店铺"), font12, kDarkGrey);
    v->addSubview(shopCaption);
    v->addSubview(plainLabel({{81, shopCaption->top()}, {220, 14}}, shop->shopName, font12, kDarkGrey));
    auto stats = plainLabel({{12, shopCaption->bottom() + 5}, {295, 10}},
                       QString::asprintf("好评率   %.2f%%      收藏数  %d", double(shop->goodPercent), shop->shopCollectCount),
                       ui::Font::systemFont(9), kLightGrey);
    v->addSubview(stats);
    double top = stats->bottom() + 9;
    const struct {
        QString caption;
        float point, delta;
    } lines[] = {
        {QStringLiteral("描述相符"), shop->descriptionPoint, shop->descriptionDelta},
        {QStringLiteral("服务态度"), shop->servicePoint, shop->serviceDelta},
        {QStringLiteral("发货速度"), shop->shippingPoint, shop->shippingDelta},
    };
    for (const auto& line : lines) {
        v->addSubview(plainLabel({{12, top}, {50, 14}}, line.caption, font12, kDarkGrey));
        // A delta of zero or more reads "高" in red. A negative delta reads "低" in dark grey. Both
        // print the absolute value, so 4.8 and 12.34 give "4.8高于同行12.3%".
        const bool higher = line.delta >= 0;
        const QString value = QString::asprintf("%.1f", double(line.point)) + (higher ? QStringLiteral("高") : QStringLiteral("低"))
            + QString::asprintf("于同行%.1f%%", double(std::fabs(line.delta)));
        auto valueLabel = plainLabel({{81, top}, {220, 14}}, value, font12, higher ? kRatingRed : kDarkGrey);
        // Each of the three value labels gets tag 1003.
        valueLabel->setTag(1003);
        v->addSubview(valueLabel);
        // Each line is 14 high with a 7-point gap.
        top += 14 + 7;
    }
    v->addSubview(gapStrip(133));
    shopInfoView_ = v;
    return v;
}

// Section 4: tabs ----------------------------------------------------------

namespace {

// An unknown tab id gives an empty title.
QString tabTitle(int tab)
{
    switch (tab) {
    case kGoodsTabTeletext: return QStringLiteral("图文详情");
    case kGoodsTabSize: return QStringLiteral("尺码参数");
    case kGoodsTabComment: return QStringLiteral("宝贝评价");
    case kGoodsTabSuits: return QStringLiteral("搭配参考");
    default: return {};
    }
}

// The current tab shows dark text on white, and the others light text on grey. It is used when
// building the bar and inside the switch animation.
void styleTab(ui::Button& button, bool current)
{
    button.setTitleColor(current ? kDarkGrey : kLightGrey, ui::ControlStates::Normal);
    button.setBackgroundColor(current ? ui::Color::white() : kTabGrey);
}

} // namespace

std::shared_ptr<ui::View> GoodsDetailView::switchHeaderView()
{
    if (switchHeaderView_ || !goodsInfoData_)
        return switchHeaderView_;
    const double W = sectionsWidth();
    // Until the extra data is complete, a grey bar with a spinner is returned. It is stored in the
    // same cache as the finished bar, so later calls return it while that cache is set.
    if (!goodsInfoData_->isExtraDataComplete) {
        auto bar = sectionBox({{0, 0}, {W, 30}}, kTabGrey);
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
        spinner->setCenter({W / 2, 15});
        spinner->startAnimating();
        bar->addSubview(spinner);
        switchHeaderView_ = bar;
        return bar;
    }
    const QList<int> tabs = tabsWithContent();
    // With no tabs that have content, there is no header and nothing is cached.
    if (tabs.isEmpty())
        return nullptr;
    auto bar = sectionBox({{0, 0}, {W, 30}}, ui::Color::white());
    if (tabs.size() == 1) {
        // A single tab gets a plain title, not a button. The title comes from currentSwitchType,
        // not from the tab list.
        bar->addSubview(plainLabel({{10, 0}, {80, 30}}, tabTitle(currentSwitchType), ui::Font::systemFont(15), kDarkGrey));
    } else {
        std::weak_ptr<GoodsDetailView> weak = std::static_pointer_cast<GoodsDetailView>(shared_from_this());
        // Buttons share the width equally; three tabs on 375 points are 125 each.
        const double w = W / double(tabs.size());
        for (int i = 0; i < tabs.size(); ++i) {
            auto button = std::make_shared<ui::Button>(ui::Rect{{i * w, 0}, {w, 30}});
            button->setTitle(tabTitle(tabs[i]), ui::ControlStates::Normal);
            button->titleLabel()->setFont(ui::Font::systemFont(15));
            // The tag is the tab id. changeType reads the chosen tab from it and finds the
            // previous button with viewWithTag.
            button->setTag(tabs[i]);
            styleTab(*button, tabs[i] == currentSwitchType);
            button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
                if (auto self = weak.lock())
                    self->changeType(static_cast<ui::Button&>(c));
            });
            bar->addSubview(button);
        }
    }
    switchHeaderView_ = bar;
    return bar;
}

void GoodsDetailView::changeType(ui::Button& button)
{
    // Tapping the current tab does nothing.
    if (button.tag() == currentSwitchType)
        return;
    std::shared_ptr<ui::Button> old;
    // The old button must be found before currentSwitchType changes, because it is looked up by
    // the old tab id among the bar's subviews.
    if (auto bar = button.superview())
        old = std::dynamic_pointer_cast<ui::Button>(bar->viewWithTag(currentSwitchType));
    currentSwitchType = button.tag();
    // The animation closure holds both buttons as shared pointers, so they stay alive for the
    // 0.3-second colour change.
    auto tapped = std::static_pointer_cast<ui::Button>(button.shared_from_this());
    ui::animate(0.3, [old, tapped] {
        if (old)
            styleTab(*old, false);
        styleTab(*tapped, true);
    });
    // The new tab's rows at once; a tab shorter than the place the user had
    // scrolled to ends where its rows end, never below them on a blank page.
    tableView_->reloadData();
    // Layout runs first, so the content size reflects the new tab's rows before the offset is
    // clamped.
    tableView_->layoutIfNeeded();
    const ui::Point offset = tableView_->contentOffset();
    const ui::Point clamped = tableView_->clampedOffset(offset);
    // The offset is only ever pulled up; a longer tab keeps the current scroll position.
    if (clamped.y < offset.y)
        tableView_->setContentOffset(clamped);
}

int GoodsDetailView::numberOfRowsInSection(ui::TableView&, int section)
{
    // Only the Tabs section has rows, and only when goods data is loaded.
    if (section != Tabs || !goodsInfoData_)
        return 0;
    const auto& g = *goodsInfoData_;
    switch (currentSwitchType) {
    case kGoodsTabTeletext: return int(g.teletextArray.size());
    // Property and size entries are counted together in one list of rows.
    case kGoodsTabSize: return int(g.propertyArray.size() + g.sizeInfoArray.size());
    case kGoodsTabComment: {
        const int own = reviewCount(g.commentDataSource), outside = reviewCount(g.taobaoCommentDataSource);
        // goodsType 1 has one statistics row above its own reviews, and no rows at all without
        // reviews.
        if (g.goodsType == 1)
            return own > 0 ? own + 1 : 0;
        // Other goods give each non-empty list a tip row before its reviews. Own 3 and outside 5
        // give 4 + 6 = 10 rows; own 0 gives 6.
        return (own > 0 ? own + 1 : 0) + (outside > 0 ? outside + 1 : 0);
    }
    case kGoodsTabSuits: return int(g.suitsArray.size());
    default: return 0;
    }
}

std::shared_ptr<ui::TableViewCell> GoodsDetailView::commentTipCell(ui::TableView& tableView, const QString& text)
{
    // The reuse id is spelled as it stands, and any change must match wherever else the id is
    // used.
    const QString id = QStringLiteral("commnetCountTip");
    auto cell = tableView.dequeueReusableCellWithIdentifier(id);
    // A new tip cell draws two 0.5-point lines leaving a 100-point middle gap for the centred
    // text. The label is tagged 1 so reused cells only update it.
    if (!cell) {
        const double W = sectionsWidth();
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, id);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->contentView()->addSubview(sectionBox({{10, 10}, {W / 2 - 50, 0.5}}, kLineGrey));
        cell->contentView()->addSubview(sectionBox({{W / 2 + 50, 10}, {W / 2 - 50, 0.5}}, kLineGrey));
        auto l = plainLabel({{0, 0}, {W, 21}}, {}, ui::Font::systemFont(10), kDarkGrey);
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setTag(1);
        cell->contentView()->addSubview(l);
    }
    if (auto l = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(1)))
        l->setText(text);
    return cell;
}

std::shared_ptr<ui::TableViewCell> GoodsDetailView::cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath)
{
    if (!goodsInfoData_ || indexPath.section != Tabs)
        return nullptr;
    const auto& g = *goodsInfoData_;
    const int row = indexPath.row;
    if (currentSwitchType == kGoodsTabComment) {
        const int own = reviewCount(g.commentDataSource);
        // For goodsType 1, row 0 is the statistics cell; its review rows fall through to
        // rowCellForTab.
        if (g.goodsType == 1 && row == 0) {
            const QString id = QStringLiteral("GoodsCommentCountCell");
            auto cell = std::dynamic_pointer_cast<GoodsCommentCountCell>(tableView.dequeueReusableCellWithIdentifier(id));
            if (!cell)
                cell = std::make_shared<GoodsCommentCountCell>(id);
            cell->layoutCellWithGoodsStatisticsInfo(g.goodsStatisticsInfo);
            return cell;
        }
        if (g.goodsType != 1) {
            // Rows map to lists: rows 0..own belong to the own list when it has reviews, and the
            // rest to the outside list. With own 3, row 5 gives place 1, the first outside review.
            const bool inOwn = own > 0 && row < own + 1;
            const int place = inOwn ? row : row - (own > 0 ? own + 1 : 0);
            // Place 0 in either list is the 21-point tip row: the review count for the own list,
            // the fixed caption for the outside one.
            if (place == 0)
                return commentTipCell(tableView, inOwn ? QString::asprintf("%d人评价", g.goodsStatisticsInfo ? g.goodsStatisticsInfo->commentCount : 0)
                                                       : QStringLiteral("淘宝买家评论"));
            const auto& list = inOwn ? g.commentDataSource : g.taobaoCommentDataSource;
            const QString id = QStringLiteral("QOVACommentCell");
            auto cell = std::dynamic_pointer_cast<QOVACommentCell>(tableView.dequeueReusableCellWithIdentifier(id));
            if (!cell) {
                cell = QOVACommentCell::create(id);
                // The delegate is set only when a cell is created, and reused cells keep it.
                cell->delegate = std::static_pointer_cast<QOVACommentCellDelegate>(std::static_pointer_cast<GoodsDetailView>(shared_from_this()));
            }
            // QList::value returns a null pointer for an index out of range, so a short list gives
            // a null review rather than a crash.
            cell->setCellWithCommentData(std::dynamic_pointer_cast<QOVACommentData>(list->listArray().value(place - 1)), place - 1, false, false);
            return cell;
        }
    }
    return rowCellForTab(tableView, indexPath);
}

double GoodsDetailView::heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath)
{
    // Heights mirror cellForRowAtIndexPath's row mapping exactly. Any change to one must be made
    // to the other.
    if (!goodsInfoData_ || indexPath.section != Tabs)
        return 0;
    const auto& g = *goodsInfoData_;
    const int row = indexPath.row;
    if (currentSwitchType == kGoodsTabComment) {
        const int own = reviewCount(g.commentDataSource);
        if (g.goodsType == 1 && row == 0)
            return GoodsCommentCountCell::heightForCell();
        if (g.goodsType != 1) {
            const bool inOwn = own > 0 && row < own + 1;
            const int place = inOwn ? row : row - (own > 0 ? own + 1 : 0);
            // 21 matches the tip cell label's height.
            if (place == 0)
                return 21;
            const auto& list = inOwn ? g.commentDataSource : g.taobaoCommentDataSource;
            auto review = std::dynamic_pointer_cast<QOVACommentData>(list->listArray().value(place - 1));
            // A missing review, or one of another type, gets zero height.
            return review ? QOVACommentCell::heightForCellWithWithCommentData(*review, false) : 0;
        }
    }
    return rowHeightForTab(tableView, indexPath);
}

// The review statistics row ------------------------------------------------

GoodsCommentCountCell::GoodsCommentCountCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    // The rounded pale-pink label is inset 10 from each side. Masking clips its background to the
    // rounded corners.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    infoLabel = plainLabel({{10, 9}, {sectionsWidth() - 20, 30}}, {}, ui::Font::systemFont(12), kPink);
    infoLabel->setTextAlignment(ui::TextAlignment::Center);
    infoLabel->setBackgroundColor(kPalePink);
    infoLabel->layer().setCornerRadius(3);
    infoLabel->layer().setMasksToBounds(true);
    contentView()->addSubview(infoLabel);
}

void GoodsCommentCountCell::layoutCellWithGoodsStatisticsInfo(const std::shared_ptr<GoodsStatisticsInfo>& info)
{
    // Missing statistics are treated as all zeros, which shows the no-reviews text.
    infoLabel->setText(info ? GoodsDetailView::commentCountText(info->commentCount, info->goodCount, info->middleCount,
                                                                info->badCount, info->goodPercent)
                            : GoodsDetailView::commentCountText(0, 0, 0, 0, 0));
}
