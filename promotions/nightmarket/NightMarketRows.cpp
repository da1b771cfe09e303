// The night market's outfit and goods rows.

#include "promotions/nightmarket/NightMarketRows.h"

#include "content/themes/ThemeMetrics.h"

#include "api/QOVADotNetAPIManager.h"
#include "goods/lists/GoodsBadge.h"
#include "goods/lists/GoodsLikeToggle.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVASmallWidgets.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

#include <cmath>

namespace {

// Live price and tag colours. checkTimerStatus turns the price, tag and triangle to kGrey6 when a
// goods sale has ended, and sets these colours back when it has not, because views are reused.
const ui::Color kPricePink = ui::Color::rgb255(255, 121, 168);
const ui::Color kTagRed = ui::Color::rgb255(255, 102, 102);
const ui::Color kGrey6 = ui::Color::white(0.6);
const ui::Color kGrey4 = ui::Color::white(0.4);

// Half the screen width less 30 points of margin: 10 on the left, 10 between the items and 10 on
// the right. This matches the cells placing items at x 10 and x w + 20. For example, a 375-point
// screen gives (375 - 30) / 2 = 172.5.
double itemWidth()
{
    return (themes::screenWidth() - 30) / 2;
}

// Measures the width of the text on one line in the system font at the given size. It is used to
// fit the price labels and the strike line to their text.
double textWidth(const QString& text, double fontSize)
{
    return ui::measureText(text, ui::Font::systemFont(fontSize)).width;
}

// Makes a label with a clear background, the system font at the given size and the given colour.
// The caller must add it to a parent.
std::shared_ptr<ui::Label> label(const ui::Rect& frame, double fontSize, const ui::Color& colour)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setBackgroundColor(ui::Color::clear());
    l->setFont(ui::Font::systemFont(fontSize));
    l->setTextColor(colour);
    return l;
}

// A collected item shows the like image and any other item shows the other image. Both item kinds
// use this.
ui::Image likeIcon(bool liked)
{
    return ui::Image::named(liked ? QStringLiteral("suitLike@2x.png") : QStringLiteral("dislikeIcon@2x.png"));
}

// Aspect fill crops the picture to the frame. The goods item also turns on clipping so the crop
// stays inside its square.
std::shared_ptr<QOVAImageView> picture(const ui::Rect& frame)
{
    auto p = std::make_shared<QOVAImageView>(frame);
    p->setBackgroundColor(ui::Color::white());
    p->setContentMode(ui::ContentMode::ScaleAspectFill);
    return p;
}

// The badge starts hidden with zero height at (5, 0). Each layout hides it again, and in this file
// only the picture-load callback in loadPicture shows it through showGoodsBadge.
std::shared_ptr<ui::ImageView> badge()
{
    auto b = std::make_shared<ui::ImageView>(ui::Rect{{5, 0}, {20, 0}});
    b->setHidden(true);
    return b;
}

// The price, the original price struck through, the tag and its triangle.
struct PriceParts {
    // These are references into one item view's own subviews. A PriceParts is built as a temporary
    // for each layOutPrice call and must not outlive that view.
    ui::Label& price;
    ui::Label& origin;
    ui::View& line;
    ui::Label& tag;
    TriangleView& triangle;
};

// Places the tag 35 points in from the right edge at the given top. It then places a 2-by-2
// triangle 2 points left of the tag and 4 points above its bottom. It hands both back through the
// references so that the caller's members keep them.
void buildTag(ui::View& host, std::shared_ptr<ui::Label>& tag, std::shared_ptr<TriangleView>& triangle, double w,
              double top)
{
    tag = label({{w - 35, top}, {25, 10}}, 9, ui::Color::white());
    tag->setBackgroundColor(kTagRed);
    tag->setTextAlignment(ui::TextAlignment::Center);
    tag->layer().setCornerRadius(2);
    tag->setClipsToBounds(true);
    host.addSubview(tag);
    triangle = std::make_shared<TriangleView>(ui::Rect{{tag->left() - 2, tag->bottom() - 4}, {2, 2}});
    triangle->setType(0);
    triangle->setBackgroundColor(ui::Color::clear());
    triangle->setTriangleColor(kTagRed);
    host.addSubview(triangle);
}

// The original-price label starts 3 points right of the price and 3 points lower, with zero width.
// layOutPrice moves and widens it once the price text is known. The strike line is a hairline 5
// points down inside it.
void buildOrigin(ui::View& host, const ui::Label& price, std::shared_ptr<ui::Label>& origin,
                 std::shared_ptr<ui::View>& line)
{
    origin = label({{price.right() + 3, price.top() + 3}, {0, 9}}, 9, kGrey6);
    host.addSubview(origin);
    line = std::make_shared<ui::View>(ui::Rect{{0, 5}, {0, themes::hairline()}});
    line->setBackgroundColor(kGrey6);
    origin->addSubview(line);
}

// Sizes the price to its text, then shows the original price, strike line and tag only when
// discountTag returns text. For example, price 85 against 100 gives "￥85", the tag "8.5折" and the
// original "100", placed 3 points right of the price.
void layOutPrice(const PriceParts& parts, double price, double originalPrice)
{
    parts.price.setText(nightmarket::priceText(price));
    // The price must be sized before the original is placed, because setLeft below reads
    // price.right().
    parts.price.setWidth(textWidth(parts.price.text(), 12));
    const QString tag = nightmarket::discountTag(price, originalPrice);
    const bool shows = !tag.isEmpty();
    parts.origin.setHidden(!shows);
    parts.tag.setHidden(!shows);
    parts.triangle.setHidden(!shows);
    // With no tag, the original text and widths keep what an earlier item set; they are only
    // hidden.
    if (!shows)
        return;
    parts.origin.setLeft(parts.price.right() + 3);
    // %g drops trailing zeros, so 100 prints as "100" and 99.5 as "99.5".
    parts.origin.setText(QString::asprintf("%g", originalPrice));
    parts.origin.setWidth(textWidth(parts.origin.text(), 9));
    // The strike line takes the original label's width only after that label has been resized, so
    // these two steps keep this order.
    parts.line.setWidth(parts.origin.width());
    parts.tag.setText(tag);
}

// Loads the record's thumbnail into the image view. When the load finishes, the badge is shown
// only if the view still exists and still holds the same record through the member pointer held.
// For example, a view that showed record A and was reused for record B finds view->*held == B when
// A's load finishes, so it shows nothing.
template <class View, class Owner, class Record>
void loadPicture(View* view, QOVAImageView& image, const std::shared_ptr<Record>& record,
                 std::shared_ptr<Record> Owner::*held)
{
    // shared_from_this requires the item view to be owned by a shared_ptr.
    std::weak_ptr<ui::View> weakView = view->shared_from_this();
    std::weak_ptr<Record> weakRecord = record;
    image.setWebImageWithURL(CommonUtils::thumbnailUrlString(record->picUrl, 400),
                             [weakView, weakRecord, view, held](const QOVAImageView::Result&) {
                                 auto alive = weakView.lock();
                                 auto shown = weakRecord.lock();
                                 // The raw view pointer is used only after the weak lock proves
                                 // the view is still alive.
                                 if (alive && shown && (view->*held) == shown)
                                     showGoodsBadge(*view->platformServiceIcon, shown->iconId);
                             });
}

} // namespace

namespace nightmarket {

QString priceText(double price)
{
    // For example, 85 gives "￥85" and 85.5 gives "￥85.5". %g keeps six significant digits and uses
    // exponent form from 1e6 upward.
    return QStringLiteral("￥") + QString::asprintf("%g", price);
}

QString discountTag(double price, double originalPrice)
{
    // An original price of 0 or less gives no ratio to show.
    if (!(originalPrice > 0))
        return {};
    // The price as a whole percentage of the original, rounded. For example, 85 of 100 gives 85,
    // and 84.96 of 100 also gives 85.
    const long d = std::lround(price / originalPrice * 100);
    // A price at or above the original gives 100 or more, so no tag is shown.
    if (d >= 100)
        return {};
    // A percentage that is not a multiple of ten prints one decimal: 85 gives "8.5折" and 67 gives
    // "6.7折".
    if (d % 10 != 0)
        return QString::asprintf("%.1f折", d / 10.0);
    // A multiple of ten prints as a whole number: 80 gives "8折", and a price of 0 gives "0折".
    return QString::asprintf("%d折", int(d / 10));
}

void reportClick(int subType, qint64 nightmarketId)
{
    // The sub types used in this file are 1 and 2 for likes of an outfit and of a goods item, and
    // 3 and 4 for their taps.
    QOVADotNetAPIManager::clickStatisticsWithType(113, subType, nightmarketId, nullptr);
}

} // namespace nightmarket

// Outfit item.

NightmarketSuitView::NightmarketSuitView(const ui::Rect& frame)
    : ActivitySuitView(frame, NoParts{})
{
    setBackgroundColor(ui::Color::white());
    // self is captured raw. The recognizer belongs to this view, and the button action is
    // registered with this view as its owner.
    auto* self = this;
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([self](ui::GestureRecognizer&) { self->tapInSuit(); }));
    // The picture height keeps a 145-to-200 width-to-height ratio, and every row below is placed
    // from p. For example, a width of 172.5 gives p ≈ 237.9.
    const double w = frame.size.width, p = w * 200 / 145;
    suitImageView = picture({{0, 0}, {w, p}});
    addSubview(suitImageView);
    platformServiceIcon = badge();
    suitImageView->addSubview(platformServiceIcon);
    // The price row sits 8 points below the picture with zero width until layOutPrice fits it. The
    // tag is placed 2 points lower, at p + 10, in line with the original price.
    priceLabel = label({{10, p + 8}, {0, 12}}, 12, kPricePink);
    addSubview(priceLabel);
    buildOrigin(*this, *priceLabel, originPriceLabel, lineView);
    buildTag(*this, discountLabel, triangleView, w, p + 10);
    // The goods-count row sits at p + 29. Layout hides the icon and count together when the outfit
    // has no goods.
    goodsIcon = std::make_shared<ui::ImageView>(ui::Rect{{10, p + 29}, {10, 11}});
    goodsIcon->setImage(ui::Image::named(QStringLiteral("goodsIcon@2x.png")));
    addSubview(goodsIcon);
    goodsCountLabel = label({{goodsIcon->right() + 5, p + 31}, {40, 10}}, 10, kGrey6);
    goodsCountLabel->setTextAlignment(ui::TextAlignment::Left);
    addSubview(goodsCountLabel);
    collectionIcon = std::make_shared<ui::ImageView>(ui::Rect{{w - 45, p + 31}, {13, 11}});
    addSubview(collectionIcon);
    collectionLabel = label({{collectionIcon->right() + 2, goodsCountLabel->top()}, {30, 10}}, 10, kGrey6);
    collectionLabel->setTextAlignment(ui::TextAlignment::Left);
    addSubview(collectionLabel);
    // A clear 40-by-29 button from w - 59 widens the touch area around the like icon at w - 45.
    collectButton = std::make_shared<ui::Button>(ui::Rect{{w - 59, p + 23}, {40, 29}});
    collectButton->setBackgroundColor(ui::Color::clear());
    collectButton->addAction(ui::ControlEvent::TouchUpInside, [self](ui::Control&) { self->collectPressed(); }, this);
    addSubview(collectButton);
}

namespace {
// Reads icon, count and count colour fresh from v.suitData. toggleLikeOnTile also receives it as
// the refresh, so it follows whatever record the view holds at that moment.
void showSuitLike(NightmarketSuitView& v)
{
    if (!v.suitData)
        return;
    v.collectionIcon->setImage(likeIcon(v.suitData->isCollected));
    v.collectionLabel->setText(QString::number(v.suitData->collectCount));
    v.collectionLabel->setTextColor(activitytiles::countColour(v.suitData->isCollected));
}
} // namespace

void NightmarketSuitView::layoutViewWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    // The record is stored before loadPicture, because the load callback compares against
    // suitData.
    suitData = suit;
    // The badge is hidden before the new picture loads, so a badge from an earlier record never
    // shows on this one.
    platformServiceIcon->setHidden(true);
    // A null record hides the whole item. This is the right item of a row with one outfit.
    setHidden(!suit);
    if (!suit)
        return;
    loadPicture(this, *suitImageView, suit, &ActivitySuitView::suitData);
    layOutPrice({*priceLabel, *originPriceLabel, *lineView, *discountLabel, *triangleView}, suit->price,
                suit->originalPrice);
    const bool hasGoods = suit->goodsCount > 0;
    goodsIcon->setHidden(!hasGoods);
    goodsCountLabel->setHidden(!hasGoods);
    // The count text is set even when hidden; with 0 goods, both the icon and the count stay out
    // of sight.
    goodsCountLabel->setText(QString::number(suit->goodsCount));
    // The like button is disabled while a toggle for this record is still running, so a reused
    // view cannot start a second one.
    collectButton->setUserInteractionEnabled(!GoodsLikeToggle::isRunning(*suit));
    showSuitLike(*this);
}

void NightmarketSuitView::tapInSuit()
{
    // An empty item neither counts the tap nor passes it on.
    if (!suitData)
        return;
    nightmarket::reportClick(3, nightmarketId);
    ActivitySuitView::tapInSuit();
}

void NightmarketSuitView::collectPressed()
{
    // A local copy of the record keeps the same record through the whole call, even if the view is
    // laid out again meanwhile.
    auto suit = suitData;
    if (!suit)
        return;
    // Only a like is counted: the record is not yet collected and no toggle is running. Unlikes
    // and repeat taps during a toggle are not reported.
    if (!suit->isCollected && !GoodsLikeToggle::isRunning(*suit))
        nightmarket::reportClick(1, nightmarketId);
    toggleLikeOnTile<NightmarketSuitView, ActivitySuitView, QOVASuitData>(
        this, suit, &ActivitySuitView::suitData,
        [](ActivitySuitView& v) { showSuitLike(static_cast<NightmarketSuitView&>(v)); }, &GoodsLikeToggle::toggleSuit);
}

// Goods item.

NightMarketGoodsView::NightMarketGoodsView(const ui::Rect& frame)
    : ActivityGoodsView(frame, NoParts{})
{
    setBackgroundColor(ui::Color::white());
    auto* self = this;
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([self](ui::GestureRecognizer&) { self->tapInGoods(); }));
    // t is the hairline thickness used for the dashed line and the strike line.
    const double w = frame.size.width, t = themes::hairline();
    // The picture is square, w by w, and all the rows below are placed from w.
    goodsImageView = picture({{0, 0}, {w, w}});
    goodsImageView->setClipsToBounds(true);
    addSubview(goodsImageView);
    platformServiceIcon = badge();
    goodsImageView->addSubview(platformServiceIcon);
    // A status strip 21 points tall sits along the bottom of the picture over a 30% black
    // background. checkTimerStatus shows it with text or hides it.
    statusLabel = label({{0, w - 21}, {w, 21}}, 14, ui::Color::white());
    statusLabel->setBackgroundColor(ui::Color::black().withAlpha(0.3));
    statusLabel->setTextAlignment(ui::TextAlignment::Center);
    goodsImageView->addSubview(statusLabel);
    // The name sits 9 points below the picture, with the price row at w + 29 and the tag at w + 31
    // beneath it.
    goodsNameLabel = label({{10, w + 9}, {w - 20, 12}}, 12, kGrey4);
    goodsNameLabel->setTextAlignment(ui::TextAlignment::Center);
    addSubview(goodsNameLabel);
    priceLabel = label({{10, w + 29}, {0, 12}}, 12, kPricePink);
    addSubview(priceLabel);
    buildOrigin(*this, *priceLabel, originPriceLabel, lineView);
    buildTag(*this, discountLabel, triangleView, w, w + 31);

    // The dashed hairline sits at w + 50 - t, so it ends exactly where the bar begins.
    auto dashes = std::make_shared<DaShesLine>(ui::Rect{{0, w + 50 - t}, {w, t}}, 2);
    dashes->setDashesLineColor(ui::Color::white(0.8));
    dashes->setDensity(2);
    dashes->setBlank(1);
    addSubview(dashes);
    // The bottom bar is 24 points tall from w + 50, so the item is w + 74 tall, matching
    // NightMarketGoodsCell.
    auto bar = std::make_shared<ui::View>(ui::Rect{{0, w + 50}, {w, 24}});
    bar->setBackgroundColor(ui::Color::rgb255(249, 249, 249));
    addSubview(bar);
    auto clock = std::make_shared<ui::ImageView>(ui::Image::named(QStringLiteral("grayClock.png")));
    clock->setCenter({15, 12});
    bar->addSubview(clock);
    timerLabel = std::make_shared<TimerLabel>(ui::Rect{{clock->right() + 3, 7}, {90, 10}});
    timerLabel->setBackgroundColor(ui::Color::clear());
    timerLabel->setFont(ui::Font::systemFont(10));
    timerLabel->setTextColor(kGrey6);
    bar->addSubview(timerLabel);
    // The bottom status label shares the timer's frame; checkTimerStatus shows one or the other,
    // except in the ended state where the timer is hidden.
    bottomStatusLabel = label(timerLabel->frame(), 10, kGrey6);
    bar->addSubview(bottomStatusLabel);
    // The strike line is sized to the width of the text that the ended state sets, the only state
    // in which it is shown.
    statusLine = std::make_shared<ui::View>(ui::Rect{{0, 5}, {textWidth(QStringLiteral("已结束"), 10), t}});
    statusLine->setBackgroundColor(kGrey6);
    bottomStatusLabel->addSubview(statusLine);
    collectionIcon = std::make_shared<ui::ImageView>(ui::Rect{{w - 22, 7}, {13, 11}});
    bar->addSubview(collectionIcon);
    // The button spans w - 26 to w + 14, covering the like icon and reaching past the item's right
    // edge.
    collectButton = std::make_shared<ui::Button>(ui::Rect{{w - 26, 0}, {40, 24}});
    collectButton->setBackgroundColor(ui::Color::clear());
    collectButton->addAction(ui::ControlEvent::TouchUpInside, [self](ui::Control&) { self->collectPressed(); }, this);
    bar->addSubview(collectButton);
}

// Serves both layout and the refresh after a like toggle. It does nothing when no record is held.
void NightMarketGoodsView::showLikeIcon()
{
    if (goodsData)
        collectionIcon->setImage(likeIcon(goodsData->isCollected));
}

void NightMarketGoodsView::layoutViewWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods,
                                                   const std::shared_ptr<TimeLimitDiscountData>& timer)
{
    // Both values are stored before checkTimerStatus runs, because it reads goodsData and
    // groupTimer rather than the arguments.
    goodsData = goods;
    groupTimer = timer;
    platformServiceIcon->setHidden(true);
    // The delegate is set on every layout, so timeUp reaches checkTimerStatus and the state
    // switches when the countdown ends. This needs the view to be owned by a shared_ptr.
    timerLabel->delegate = std::dynamic_pointer_cast<NightMarketGoodsView>(shared_from_this());
    setHidden(!goods);
    if (!goods) {
        // An empty item clears the countdown with destination 0, the same value the ended state
        // uses.
        timerLabel->setDestinationTime(0);
        return;
    }
    loadPicture(this, *goodsImageView, goods, &ActivityGoodsView::goodsData);
    goodsNameLabel->setText(goods->name);
    // The price from the item's own sale window wins over its list price. The tag is measured
    // against originalPrice either way.
    const double price = goods->timeLimitDiscountData ? goods->timeLimitDiscountData->price : goods->price;
    layOutPrice({*priceLabel, *originPriceLabel, *lineView, *discountLabel, *triangleView}, price, goods->originalPrice);
    collectButton->setUserInteractionEnabled(!GoodsLikeToggle::isRunning(*goods));
    showLikeIcon();
    // Runs last, so its grey or pink colours apply after layOutPrice has set the texts.
    checkTimerStatus();
}

// Picks the deciding window: the item's own, or else the group's, or else none, which counts as
// Running. Ended, or Running with the item sold out, gives the grey ended state. Otherwise the
// countdown shows only with an own window: toward the end time when Running, and toward the start
// time with the status strip shown for any other status.
void NightMarketGoodsView::checkTimerStatus()
{
    if (!goodsData)
        return;
    const auto& own = goodsData->timeLimitDiscountData;
    // A reference to whichever shared_ptr decides, so a null own window falls back to the group
    // timer.
    const auto& deciding = own ? own : groupTimer;
    // Without any window the goods are on sale until they run out.
    const int s = deciding ? deciding->status() : int(TimeLimitDiscountData::Running);
    // For example, status Running with isSoldOut true counts as ended, and an item without any
    // window that is sold out also ends here.
    const bool ended = s == TimeLimitDiscountData::Ended || (s == TimeLimitDiscountData::Running && goodsData->isSoldOut);
    if (ended) {
        timerLabel->setHidden(true);
        timerLabel->setDestinationTime(0);
        statusLabel->setHidden(false);
        statusLabel->setText(QStringLiteral("已抢光"));
        bottomStatusLabel->setHidden(false);
        bottomStatusLabel->setText(QStringLiteral("已结束"));
        statusLine->setHidden(false);
        priceLabel->setTextColor(kGrey6);
        triangleView->setTriangleColor(kGrey6);
        discountLabel->setBackgroundColor(kGrey6);
        return;
    }
    timerLabel->setHidden(!own);
    // With only a group timer, or none at all, the timer is hidden and the bottom label shows its
    // fixed text instead.
    bottomStatusLabel->setHidden(bool(own));
    if (!own)
        bottomStatusLabel->setText(QStringLiteral("抢完为止"));
    // The strike line and live colours are reset, because a reused view may have been left in the
    // ended state.
    statusLine->setHidden(true);
    priceLabel->setTextColor(kPricePink);
    triangleView->setTriangleColor(kTagRed);
    discountLabel->setBackgroundColor(kTagRed);
    if (s == TimeLimitDiscountData::Running) {
        statusLabel->setHidden(true);
        // With no window at all, the destination is 0.
        timerLabel->setDestinationTime(deciding ? deciding->endTime : 0);
    } else {
        // This branch is reached only when a window exists, because no window always gives
        // Running, so deciding is not null here.
        timerLabel->setDestinationTime(deciding->startTime);
        statusLabel->setHidden(false);
        statusLabel->setText(QStringLiteral("未开始"));
    }
}

void NightMarketGoodsView::tapInGoods()
{
    // An empty item neither counts the tap nor passes it on. A counted tap uses sub type 4.
    if (!goodsData)
        return;
    nightmarket::reportClick(4, nightmarketId);
    ActivityGoodsView::tapInGoods();
}

void NightMarketGoodsView::collectPressed()
{
    auto goods = goodsData;
    if (!goods)
        return;
    // As for outfits, only a like with no toggle running is counted, here under sub type 2.
    if (!goods->isCollected && !GoodsLikeToggle::isRunning(*goods))
        nightmarket::reportClick(2, nightmarketId);
    toggleLikeOnTile<NightMarketGoodsView, ActivityGoodsView, QOVAGoodsData>(
        this, goods, &ActivityGoodsView::goodsData,
        [](ActivityGoodsView& v) { static_cast<NightMarketGoodsView&>(v).showLikeIcon(); }, &GoodsLikeToggle::toggleGoods);
}

// Rows.

NightMarketSuitCell::NightMarketSuitCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    // The item height is the picture height plus 48 points for the price and count rows.
    // heightForCell adds 10 more for the 5-point inset above and 5 points below.
    const double w = itemWidth(), h = w * 200 / 145 + 48;
    // The left item sits at x 10 and the right at w + 20, leaving a 10-point gap and a 10-point
    // right margin.
    leftSuitView = std::make_shared<NightmarketSuitView>(ui::Rect{{10, 5}, {w, h}});
    rightSuitView = std::make_shared<NightmarketSuitView>(ui::Rect{{w + 20, 5}, {w, h}});
    contentView()->addSubview(leftSuitView);
    contentView()->addSubview(rightSuitView);
}

double NightMarketSuitCell::heightForCell()
{
    // For example, a 375-point screen gives 172.5 * 200 / 145 + 58 ≈ 295.9.
    return itemWidth() * 200 / 145 + 58;
}

void NightMarketSuitCell::layoutCellWithSubSuitArray(const QList<std::shared_ptr<QOVASuitData>>& suits)
{
    // The id is copied before layout so that taps and likes report under this market. The
    // controller sets the cell's id right before this call.
    leftSuitView->nightmarketId = nightmarketId;
    rightSuitView->nightmarketId = nightmarketId;
    // QList::value returns a null pointer past the end, so a row with one outfit hides the right
    // view.
    leftSuitView->layoutViewWithSuitData(suits.value(0));
    rightSuitView->layoutViewWithSuitData(suits.value(1));
}

NightMarketGoodsCell::NightMarketGoodsCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    const double w = itemWidth();
    // Each item is w + 74 tall: the square picture, 50 points for the name and price rows, and the
    // 24-point bar.
    leftGoodsView = std::make_shared<NightMarketGoodsView>(ui::Rect{{10, 5}, {w, w + 74}});
    rightGoodsView = std::make_shared<NightMarketGoodsView>(ui::Rect{{w + 20, 5}, {w, w + 74}});
    contentView()->addSubview(leftGoodsView);
    contentView()->addSubview(rightGoodsView);
}

double NightMarketGoodsCell::heightForCell()
{
    // 74 for the item plus 10 for the 5-point inset above and 5 points below.
    return itemWidth() + 84;
}

void NightMarketGoodsCell::layoutCellWithSubGoodsArray(const QList<std::shared_ptr<QOVAGoodsData>>& goods,
                                                       const std::shared_ptr<TimeLimitDiscountData>& groupTimer)
{
    leftGoodsView->nightmarketId = nightmarketId;
    rightGoodsView->nightmarketId = nightmarketId;
    // Both items get the group's timer; each uses it only when it has no sale window of its own.
    leftGoodsView->layoutViewWithGoodsData(goods.value(0), groupTimer);
    rightGoodsView->layoutViewWithGoodsData(goods.value(1), groupTimer);
}
