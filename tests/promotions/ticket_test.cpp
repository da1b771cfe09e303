#include "promotions/coupons/CouponGetListView.h"
#include "promotions/coupons/CouponListCells.h"
#include "promotions/coupons/CouponListView.h"
#include "promotions/coupons/QOVACouponView.h"
#include "tests/promotions/promotions_support.h"
#include "tests/support/layout_checks.h"

#include "core/CommonUtils.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <QPainter>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace promotionstest;

class TicketTest : public PromotionsTest {};

// The colour of the ticket where it is drawn (its middle), at scale 1.
QColor drawnColour(ui::View& view, ui::Point at)
{
    QImage image(int(view.width()), int(view.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.draw(painter, view.bounds());
    painter.end();
    return image.pixelColor(int(at.x), int(at.y));
}

TEST_F(TicketTest, EveryKindOfCouponShowsItsOwnTexts)
{
    const struct {
        const char* name;
        std::shared_ptr<QOVACouponsData> coupon;
        QString price, condition, shop;
        QColor colour;
        QString corner;
    } cases[] = {
        {"voucher everywhere", coupon(1, 10), "￥10", "无限制使用", "全场通用", QColor(255, 121, 168), "couponDaijinTip.png"},
        {"threshold", coupon(2, 10, 30), "￥10", "满30元使用", "全场通用", QColor(255, 181, 64), "couponYouhuiTip.png"},
        {"shop", coupon(3, 5, 0, 70, "小鹿的衣橱"), "￥5", "无限制使用", "小鹿的衣橱", QColor(255, 121, 168),
         "couponDaijinTip.png"},
        // Only the id decides: a shop without a name is not "everywhere".
        {"nameless shop", coupon(4, 5, 100, 71), "￥5", "满100元使用", "", QColor(255, 181, 64), "couponYouhuiTip.png"},
        {"no coupon", nullptr, "￥0", "无限制使用", "全场通用", QColor(255, 121, 168), "couponDaijinTip.png"},
    };
    auto ticket = std::make_shared<QOVACouponView>(ui::Rect{{0, 0}, {355, 70}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ticket->layoutWithCouponData(c.coupon);
        EXPECT_EQ(ticket->priceLabel->text(), c.price);
        EXPECT_EQ(ticket->conditionLabel->text(), c.condition);
        EXPECT_EQ(ticket->usernameLabel->text(), c.shop);
        EXPECT_EQ(drawnColour(*ticket, {150, 35}), c.colour);
        EXPECT_EQ(ticket->couponTipView->image().isNull(), false);
        EXPECT_EQ(ticket->couponTipView->image().size(), ui::Image::named(c.corner).size());
        EXPECT_EQ(ticket->couponTipView->image().qimage(), ui::Image::named(c.corner).qimage());
        // The cut corners stay clear.
        EXPECT_EQ(drawnColour(*ticket, {1, 1}).alpha(), 0);
        EXPECT_EQ(drawnColour(*ticket, {353, 68}).alpha(), 0);
    }
}

TEST_F(TicketTest, ExpiryMarkFollowsEachCoupon)
{
    auto ticket = std::make_shared<QOVACouponView>(ui::Rect{{0, 0}, {355, 70}});
    auto soon = coupon(1, 10);
    soon->willExpired = true;
    ticket->layoutWithCouponData(soon);
    EXPECT_FALSE(ticket->willExpiredView->isHidden());
    ticket->layoutWithCouponData(coupon(2, 10));
    EXPECT_TRUE(ticket->willExpiredView->isHidden());
}

TEST_F(TicketTest, DatesAreDaysOfTheDeviceZoneAtBothEndsOfADay)
{
    // 28 June 00:00:30 and 28 July 23:59:30 in the device's zone.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const int start = int(QDateTime(QDate(2026, 6, 28), QTime(0, 0, 30), zone).toSecsSinceEpoch());
    const int end = int(QDateTime(QDate(2026, 7, 28), QTime(23, 59, 30), zone).toSecsSinceEpoch());
    auto c = coupon(1, 10);
    c->startTime = start;
    c->endTime = end;
    auto ticket = std::make_shared<QOVACouponView>(ui::Rect{{0, 0}, {355, 70}});
    ticket->layoutWithCouponData(c);
    EXPECT_EQ(ticket->timeLabel->text(), QStringLiteral("06月28日 - 07月28日"));
}

TEST_F(TicketTest, SizesPlaceTheColumns)
{
    ScreenSize size(320, 568);
    // The claim size of a 300-point ticket: the shop column at 85, the mark still at 105.
    QOVACouponView claim({{10, 0}, {300, 70}});
    claim.resizeForGetCouponViewWithWidth(claim.width());
    EXPECT_DOUBLE_EQ(claim.priceLabel->left(), 8);
    EXPECT_DOUBLE_EQ(claim.conditionLabel->left(), 10);
    EXPECT_DOUBLE_EQ(claim.usernameLabel->left(), 85);
    EXPECT_DOUBLE_EQ(claim.timeLabel->left(), 85);
    EXPECT_DOUBLE_EQ(claim.willExpiredView->left(), 105);
    EXPECT_DOUBLE_EQ(claim.couponTipView->left(), 224);

    auto shake = QOVACouponView::getShakeCouponView();
    EXPECT_EQ(shake->frame(), (ui::Rect{{0, 0}, {250, 70}}));
    EXPECT_DOUBLE_EQ(shake->usernameLabel->left(), 98);
    EXPECT_DOUBLE_EQ(shake->willExpiredView->left(), 98);
    EXPECT_DOUBLE_EQ(shake->priceLabel->left(), 10);
    EXPECT_DOUBLE_EQ(shake->couponTipView->left(), 174);

    // The corner picture keeps its place from the width at construction.
    claim.setWidth(200);
    EXPECT_DOUBLE_EQ(claim.couponTipView->left(), 224);
}

// The part of an image view's picture that is drawn (not clear), in the
// view's own coordinates.
ui::Rect drawnPart(const ui::ImageView& view)
{
    return testsupport::pictureArea(view, view.frame(), [](QRgb p) { return qAlpha(p) > 0; });
}

TEST_F(TicketTest, TheCornerRibbonShowsWholeInEverySize)
{
    for (const double width : {320.0, 375.0, 414.0}) {
        ScreenSize size(width, width == 414 ? 736 : width == 375 ? 667 : 568);
        CouponListUnusedCell row;
        // The claim row of a theme or a night market, as a screen shows it.
        auto claimRow = std::make_shared<CouponGetListView>(ui::Rect{{0, 0}, {width, 0}});
        window->addSubview(claimRow);
        auto claimed = coupon(3, 10, 30, 70, "小鹿的衣橱旗舰店");
        claimed->status = QOVACouponsData::Claimed;
        claimRow->layOutWithCouponList({coupon(1, 10, 0, 70, "小鹿的衣橱旗舰店"), claimed});
        const std::pair<const char*, std::shared_ptr<QOVACouponView>> tickets[] = {
            {"list", row.couponView},
            {"claim row", claimRow->couponViewsArray.at(0)},
            {"claim row, second", claimRow->couponViewsArray.at(1)},
            {"shake", QOVACouponView::getShakeCouponView()}};
        for (const auto& [name, ticket] : tickets) {
            for (const auto& c : {coupon(1, 10), coupon(2, 10, 30)}) {
                SCOPED_TRACE(testing::Message() << name << " at " << width << ", threshold " << c->reachPrice);
                ticket->layoutWithCouponData(c);
                const ui::Rect ribbon = drawnPart(*ticket->couponTipView);
                EXPECT_TRUE(ticket->bounds().contains(ribbon))
                    << ribbon.minX() << "," << ribbon.minY() << " " << ribbon.width() << "x" << ribbon.height();
                // In the ticket's top-right corner.
                EXPECT_NEAR(ribbon.maxX(), ticket->width(), 1);
                EXPECT_NEAR(ribbon.minY(), 0, 1);
            }
        }
        // The claim button ("立即领取", "已领取") lies beside the ribbon, not
        // over it, within the ticket, and after the shop and date columns.
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << "claim button " << i << " at " << width);
            const auto& ticket = claimRow->couponViewsArray.at(i);
            const auto& button = claimRow->buttonsArray.at(i);
            ASSERT_EQ(button->superview().get(), static_cast<ui::View*>(ticket.get()));
            EXPECT_FALSE(testsupport::pictureDrawsWithin(*ticket->couponTipView, testsupport::rootFrame(*button)))
                << button->frame().minX() << "-" << button->frame().maxX();
            EXPECT_TRUE(testsupport::inside(*button, *ticket));
            EXPECT_GE(button->left(), ticket->width() / 2);
            for (const auto& column : {ticket->usernameLabel, ticket->timeLabel})
                EXPECT_FALSE(testsupport::overlapping(*column, *button)) << column->text().toStdString();
        }
        // The list's tickets keep the same margin on both sides.
        const ui::Rect onScreen = row.couponView->frame();
        EXPECT_DOUBLE_EQ(width - onScreen.maxX(), onScreen.minX());
        claimRow->removeFromSuperview();
    }
}

TEST_F(TicketTest, TheExpiredStampLeavesTheShopNameAndTheDatesReadable)
{
    for (const double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        ScreenSize size(width, 667);
        CouponListExpiredCell expired;
        auto longName = coupon(1, 10, 30, 70, "小鹿的衣橱旗舰店");
        expired.layoutWithCouponData(longName);
        const auto& ticket = *expired.couponView;
        const ui::Rect stamp = expired.maskView->label->frame();
        // Within the ticket, between its cut corners.
        EXPECT_GE(stamp.minX(), 0);
        EXPECT_LE(stamp.maxX(), ticket.width() - 3);
        EXPECT_GE(stamp.minY(), 12);
        EXPECT_LE(stamp.maxY(), ticket.height() - 12);
        // Right of every text column, and the text fits the stamp.
        for (const auto& text : {ticket.priceLabel, ticket.conditionLabel, ticket.usernameLabel, ticket.timeLabel})
            EXPECT_GE(stamp.minX(), text->frame().maxX()) << text->text().toStdString();
        EXPECT_LE(expired.maskView->label->sizeThatFits({1000, 1000}).width, stamp.width());
    }
}

TEST_F(TicketTest, RowsOfTheThreeTabs)
{
    ScreenSize size(320, 568);
    CouponListUnusedCell unused;
    EXPECT_EQ(unused.couponView->frame(), (ui::Rect{{10, 4}, {300, 70}}));
    EXPECT_EQ(unused.dotLine->frame(), (ui::Rect{{0, 79}, {320, 1}}));

    CouponListUsedCell used;
    EXPECT_EQ(used.reuseIdentifier(), QStringLiteral("CouponListUsedCell"));
    EXPECT_DOUBLE_EQ(used.couponView->top(), 10);
    EXPECT_DOUBLE_EQ(used.dotLine->top(), 109);
    EXPECT_EQ(used.orderLinkLabel->text(), QStringLiteral("查看使用的订单＞"));
    EXPECT_EQ(used.orderLinkLabel->frame(), (ui::Rect{{210, 88}, {96, 12}}));

    CouponListExpiredCell expired;
    // The cover lies over the whole ticket, corners included, and on top of it.
    EXPECT_EQ(expired.maskView->frame(), expired.couponView->frame());
    const auto& subs = expired.contentView()->subviews();
    const auto ticketAt = std::find(subs.begin(), subs.end(), expired.couponView);
    const auto maskAt = std::find(subs.begin(), subs.end(), std::static_pointer_cast<ui::View>(expired.maskView));
    EXPECT_LT(ticketAt, maskAt);
    EXPECT_EQ(expired.maskView->label->text(), QStringLiteral("已过期"));
    EXPECT_EQ(drawnColour(*expired.maskView, {150, 5}), QColor(0, 0, 0, 77));
    EXPECT_EQ(drawnColour(*expired.maskView, {1, 1}).alpha(), 0);

    // A reused row shows nothing of its previous coupon.
    auto first = coupon(1, 10, 30, 70, "小鹿的衣橱");
    first->willExpired = true;
    unused.layoutWithCouponData(first);
    unused.layoutWithCouponData(coupon(2, 8));
    EXPECT_EQ(unused.couponView->usernameLabel->text(), QStringLiteral("全场通用"));
    EXPECT_EQ(unused.couponView->conditionLabel->text(), QStringLiteral("无限制使用"));
    EXPECT_TRUE(unused.couponView->willExpiredView->isHidden());
}

// Theme strip -----------------------------------------------------------------

TEST_F(TicketTest, StripLaysOutCardsAndReusesThemForAShorterList)
{
    ScreenSize size(320, 568);
    QList<std::shared_ptr<QOVACouponsData>> seen;
    auto made = screens::directory().promotions.couponListView(
        nullptr, {coupon(1, 10, 0), coupon(2, 20, 100), coupon(3, 30, 200), coupon(4, 40, 300)},
        [&seen](const std::shared_ptr<QOVACouponsData>& c) { seen << c; });
    auto strip = std::dynamic_pointer_cast<CouponListView>(made);
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->couponButtonArray.size(), 4);
    EXPECT_EQ(strip->frame().size, (ui::Size{320, 355}));
    const double tops[] = {10, 95, 180, 265};
    const char* pictures[] = {"coupon_1.png", "coupon_2.png", "coupon_3.png", "coupon_1.png"};
    for (int i = 0; i < 4; ++i) {
        const auto& card = strip->couponButtonArray.at(i);
        EXPECT_EQ(card->frame(), (ui::Rect{{10, tops[i]}, {299, 80}})) << i;
        EXPECT_EQ(card->backgroundImageForState(ui::ControlStates::Normal).qimage(),
                  ui::Image::named(pictures[i]).qimage()) << i;
        EXPECT_EQ(card->periodLabel.lock()->textColor(), CouponButton::periodColour(i)) << i;
    }
    // A threshold of 0 still reads as one; the amount is the amount taken off.
    EXPECT_EQ(strip->couponButtonArray.at(0)->requirementLabel.lock()->text(), QStringLiteral("满0元使用"));
    EXPECT_EQ(strip->couponButtonArray.at(1)->priceLabel.lock()->text(), QStringLiteral("20"));
    EXPECT_TRUE(strip->couponButtonArray.at(0)->periodLabel.lock()->text().startsWith(QStringLiteral("有效日期:")));

    window->addSubview(strip);
    tap(*strip->couponButtonArray.at(2));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.at(0)->definitionId, 3);

    const auto kept = strip->couponButtonArray.mid(0, 3);
    auto again = screens::directory().promotions.couponListView(strip, {coupon(5, 1), coupon(6, 2), coupon(7, 3)}, {});
    EXPECT_EQ(again, made);
    EXPECT_EQ(strip->couponButtonArray, kept);
    EXPECT_EQ(strip->subviews().size(), 3u);
    EXPECT_DOUBLE_EQ(strip->height(), 270);
    EXPECT_EQ(strip->couponButtonArray.at(2)->couponsData->definitionId, 7);
    // Without a listener a tap does nothing.
    tap(*strip->couponButtonArray.at(0));
    EXPECT_EQ(seen.size(), 1);

    screens::directory().promotions.couponListView(strip, {}, {});
    EXPECT_DOUBLE_EQ(strip->height(), 0);
    EXPECT_TRUE(strip->couponButtonArray.isEmpty());
}

// Relative luminance of a colour (sRGB), for the contrast of text on it.
double luminance(const QColor& colour)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A card's validity period on each of the three card pictures, at every
// phone width: the whole date span shows, inside the card clear of its
// bottom edge, over no other text, in a colour that reads on the card
// (contrast 4.5 or more, as small text needs).
TEST_F(TicketTest, EachCardsPeriodReadsOnItsCardAtEveryWidth)
{
    auto long0 = coupon(1, 50, 499);
    long0->startTime = 1796486400; // 2026.12.07
    long0->endTime = 1799078399;   // 2027.01.05
    for (int width : {320, 375, 414}) {
        SCOPED_TRACE(width);
        ScreenSize size(width, width == 414 ? 736 : width == 375 ? 667 : 568);
        auto strip = std::dynamic_pointer_cast<CouponListView>(
            screens::directory().promotions.couponListView(nullptr, {long0, long0, long0}, {}));
        ASSERT_TRUE(strip);
        window->addSubview(strip);
        for (unsigned i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            auto& card = *strip->couponButtonArray.at(i);
            EXPECT_LE(card.frame().maxX(), width) << "the card fits the screen";
            auto period = card.periodLabel.lock();
            ASSERT_TRUE(period);
            EXPECT_TRUE(period->text().contains(QStringLiteral("2027"))) << period->text().toStdString();
            EXPECT_TRUE(testsupport::textFits(*period)) << period->text().toStdString();
            // The text's frame in the card.
            const ui::Rect shown = testsupport::textFrame(*period), cardFrame = testsupport::rootFrame(card);
            const ui::Rect text{{shown.minX() - cardFrame.minX(), shown.minY() - cardFrame.minY()}, shown.size};
            EXPECT_GE(text.minX(), 0);
            EXPECT_LE(text.maxX(), card.width());
            EXPECT_LE(text.maxY(), card.height() - 3) << "clear of the card's bottom edge";
            // The card picture's colour beside the text's middle (the picture
            // is drawn over the whole card).
            const QImage picture = card.backgroundImageForState(ui::ControlStates::Normal).qimage();
            ASSERT_FALSE(picture.isNull());
            const QColor under = picture.pixelColor(int((text.minX() - 4) * picture.width() / card.width()),
                                                    int(text.center().y * picture.height() / card.height()));
            EXPECT_GE(contrast(period->textColor().toQColor(), under), 4.5)
                << under.name().toStdString() << " under " << period->textColor().toQColor().name().toStdString();
        }
        EXPECT_EQ(testsupport::textsOverTexts(*strip), QStringList());
        strip->removeFromSuperview();
    }
}

} // namespace
