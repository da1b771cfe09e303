// The recommendation strip (tiles paged two or three at a time, at most three
// page dots) and the shop's introduction card.

#include "profile/QOVARecommendShowBoard.h"

#include "profile/ProfileMetrics.h"

#include "ui/QOVAImageView.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "platform/views/font.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace show_board {

// Builds two views: a board that lays recommended outfits or goods into a paging strip under a
// title, with up to three page dots and a caption below a grey frame, and a fixed-layout
// introduction card of caption and value rows. layoutWithData places the tiles and counts page
// breaks. configUI turns that count into visible dots and a content width. indexPointView colours
// the dot of the page the strip shows, at layout and again whenever a swipe settles. A tile tap
// goes to tapImageView, which reports the item and its kind to the board's weak delegate.
const ui::Color kFrameGrey = ui::Color::rgb255(224, 224, 224);
const ui::Color kDotPink = ui::Color::rgb255(255, 120, 166);
const ui::Color kValueGrey = ui::Color::rgb255(104, 104, 104);

// Every label on the board and the card is made here with a fixed font size, colour and alignment
// over a clear background, so only frame and text differ.
std::shared_ptr<ui::Label> boardLabel(const ui::Rect& frame, double size, const ui::Color& color, ui::TextAlignment alignment)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(color);
    l->setTextAlignment(alignment);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

// A 1-point kFrameGrey pen and no brush make the following drawRect calls outline without filling.
void strokeGrey(QPainter& painter)
{
    QPen pen(kFrameGrey.toQColor());
    pen.setWidthF(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
}

} // namespace show_board

using namespace show_board;

QOVARecommendShowBoard::QOVARecommendShowBoard(const ui::Rect& frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::clear());
    const double wv = frame.size.width;
    const double hv = frame.size.height;
    // The title sits 20 in from the top-left. The strip starts 10 below it, at y 44, and is 90
    // shorter than the board, which equals one tile's height when the board's height is
    // boardHeight.
    titleLabel_ = boardLabel({{20, 20}, {wv - 40, 14}}, 14, ui::Color::black(), ui::TextAlignment::Left);
    addSubview(titleLabel_);
    showScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{{10, titleLabel_->frame().maxY() + 10}, {wv - 20, hv - 90}});
    // Paging stops each swipe on a whole strip width, the same page width the tile layout offsets
    // pages by.
    showScrollView_->setPagingEnabled(true);
    showScrollView_->setShowsHorizontalScrollIndicator(false);
    showScrollView_->setBackgroundColor(ui::Color::clear());
    addSubview(showScrollView_);
    // The three dots are 4-point squares rounded into circles, hidden until configUI knows how
    // many pages there are.
    for (auto& dot : points_) {
        dot = std::make_shared<ui::View>(ui::Rect{{0, 0}, {4, 4}});
        dot->layer().setCornerRadius(2);
        dot->setBackgroundColor(kFrameGrey);
        dot->setHidden(true);
        addSubview(dot);
    }
    // The caption sits 15 above the bottom, outside the grey frame that draw ends 25 above the
    // bottom.
    subTitleLabel_ = boardLabel({{10, hv - 15}, {60, 14}}, 14, ui::Color::black(), ui::TextAlignment::Left);
    addSubview(subTitleLabel_);
}

QOVARecommendShowBoard::~QOVARecommendShowBoard() = default;

double QOVARecommendShowBoard::tileWidth()
{
    const double sw = profile::screenWidth();
    // Phones fit two tiles per page and tablets three, with 10-point gaps. For example, a 375-wide
    // screen gives (375 - 50) / 2 = 162.5.
    return CommonUtils::isDeviceIPad() ? (sw - 60) / 3 : (sw - 50) / 2;
}

void QOVARecommendShowBoard::layoutWithData(const QList<base::ObjectPtr>& items, int type)
{
    // An empty list returns before anything else, keeping the earlier tiles, titles and dots.
    if (items.isEmpty())
        return;
    // The delegate is set once the board is in a tree; the strip reports to the board.
    showScrollView_->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
    // Tiles from an earlier call leave the strip and the list before the new ones are placed.
    for (const auto& tile : imageArray_)
        tile->removeFromSuperview();
    imageArray_.clear();
    thisDataArray_ = items;

    const double e = tileWidth();
    // Tiles keep a 135:170 width-to-height ratio, so a width of 162.5 gives about 204.6 high.
    const double tileHeight = e / 135 * 170;
    // Only types 1 and 2 set titles and place tiles. Any other type leaves the strip empty and
    // passes a break count of 0 to configUI.
    if (type == 1) {
        titleLabel_->setText(QStringLiteral("热卖搭配"));
        subTitleLabel_->setText(QStringLiteral("全部搭配"));
    } else if (type == 2) {
        titleLabel_->setText(QStringLiteral("热卖宝贝"));
        subTitleLabel_->setText(QStringLiteral("全部宝贝"));
    }
    // breaks grows by 2 for each new page, the scale configUI reads: 0 is one page, 2 is two, 4 is
    // three.
    int breaks = 0;
    if (type == 1 || type == 2) {
        const double s = showScrollView_->frame().size.width;
        int page = 0;
        int column = 0;
        double used = 0;
        // The tap closures hold the board weakly. The tiles live inside the board, so a strong
        // capture would keep the board alive through its own subviews.
        std::weak_ptr<QOVARecommendShowBoard> weak = std::static_pointer_cast<QOVARecommendShowBoard>(shared_from_this());
        for (int i = 0; i < items.size(); ++i) {
            // A new page starts when the remaining strip width cannot take another tile plus its
            // gap. On a 375-wide board the strip is 355 and the tiles 162.5: used goes 0, 172.5,
            // 345, and the third tile finds only 10 left, so it opens page 1 at x 355 + 10 = 365.
            if (s - used < e + 10) {
                ++page;
                column = 0;
                used = 0;
                breaks += 2;
            }
            // Each page is shifted by a whole strip width. Within a page, tiles start 10 in and
            // step by their width plus 10.
            auto tile = std::make_shared<QOVAImageView>(ui::Rect{{page * s + 10 + column * (e + 10), 0}, {e, tileHeight}});
            tile->setUserInteractionEnabled(true);
            QString picture;
            // An item that is neither an outfit nor a goods record gets an empty picture address.
            if (auto suit = std::dynamic_pointer_cast<QOVASuitData>(items.at(i)))
                picture = suit->picUrl;
            else if (auto goods = std::dynamic_pointer_cast<QOVAGoodsData>(items.at(i)))
                picture = goods->picUrl;
            tile->setWebImageWithURL(CommonUtils::thumbnailUrlString(picture, 300));
            // The tag and the captured i both hold the tile's position in thisDataArray_, which
            // tapImageView indexes.
            tile->setTag(i);
            tile->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, i](ui::GestureRecognizer&) {
                if (auto board = weak.lock())
                    board->tapImageView(i);
            }));
            showScrollView_->addSubview(tile);
            imageArray_ << tile;
            ++column;
            used += e + 10;
        }
    }
    configUI(breaks);
    const double width = showScrollView_->frame().size.width;
    // The dots start on the page the strip already shows. A zero-width strip counts as page 0.
    indexPointView(width > 0 ? int(showScrollView_->contentOffset().x / width) : 0);
}

void QOVARecommendShowBoard::configUI(int count)
{
    const double wv = frame().size.width;
    const double y = frame().size.height - 35;
    const ui::Size strip = showScrollView_->frame().size;
    // A count of 0 or 1 hides every dot and leaves the content size as it was. A count above 5
    // matches no branch and changes nothing.
    if (count == 0 || count == 1) {
        for (auto& dot : points_)
            dot->setHidden(true);
        points_[0]->setCenter({wv / 2, y});
    } else if (count == 2 || count == 3) {
        points_[0]->setHidden(false);
        points_[1]->setHidden(false);
        points_[2]->setHidden(true);
        points_[0]->setCenter({wv / 2 - 7, y});
        points_[1]->setCenter({wv / 2 + 7, y});
        showScrollView_->setContentSize({strip.width * 2, strip.height});
    } else if (count == 4 || count == 5) {
        // Three pages show all three dots 15 apart and a content width of three strips.
        for (auto& dot : points_)
            dot->setHidden(false);
        points_[0]->setCenter({wv / 2 - 15, y});
        points_[1]->setCenter({wv / 2, y});
        points_[2]->setCenter({wv / 2 + 15, y});
        showScrollView_->setContentSize({strip.width * 3, strip.height});
    }
}

void QOVARecommendShowBoard::indexPointView(int page)
{
    // Pages outside 0 to 2 have no dot, so the colours stay as they were.
    if (page < 0 || page > 2)
        return;
    for (int i = 0; i < 3; ++i)
        points_[i]->setBackgroundColor(i == page ? kDotPink : kFrameGrey);
}

void QOVARecommendShowBoard::tapImageView(int index)
{
    // An index outside the stored items is ignored.
    if (index < 0 || index >= thisDataArray_.size())
        return;
    const base::ObjectPtr& item = thisDataArray_.at(index);
    int type = 0;
    // The kind comes from the record's type: goods records are 2 and outfits are 1. A record of
    // neither type is not reported.
    if (std::dynamic_pointer_cast<QOVAGoodsInfoData>(item))
        type = 2;
    else if (std::dynamic_pointer_cast<QOVASuitData>(item))
        type = 1;
    else
        return;
    if (auto delegate = thisDelegate.lock())
        delegate->tapRecommendShowBoardImage(item, type);
}

bool QOVARecommendShowBoard::implements(ui::ScrollViewDelegate::Op op) const
{
    // Only the end of deceleration is handled, so the dots change once a swipe has settled, not
    // while the strip moves.
    return op == ui::ScrollViewDelegate::Op::DidEndDecelerating;
}

void QOVARecommendShowBoard::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    const double width = scrollView.frame().size.width;
    // The page is the offset divided by the strip width, truncated. An offset of 355 on a 355-wide
    // strip gives page 1.
    indexPointView(width > 0 ? int(scrollView.contentOffset().x / width) : 0);
}

void QOVARecommendShowBoard::draw(QPainter& painter, const ui::Rect&)
{
    const double wv = frame().size.width;
    const double hv = frame().size.height;
    strokeGrey(painter);
    // The grey frame runs 10 in from each side down to 25 above the bottom. It encloses title,
    // strip and dots but not the caption.
    painter.drawRect(QRectF(10, 10, wv - 20, hv - 35));
}

// Introduction card -------------------------------------------------------------

QOVAShopKeeperIntroduceView::QOVAShopKeeperIntroduceView(const ui::Rect& frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::clear());
    const double wv = frame.size.width;
    // The captions start in one column (a centred three-character caption
    // stood out of line with the two-character ones); each value, in a size
    // one reads beside a 14-point caption, is as tall as its lines and
    // centred on its caption's line, in the column from x 70.
    constexpr double kCaptionSize = 14;
    constexpr double kValueSize = 13;
    // Value heights come from the 13-point font's line height rounded up, so a label of n lines is
    // exactly n such lines tall.
    const double valueLine = std::ceil(ui::Font::systemFont(kValueSize).lineHeight());
    // Captions sit at x 20, 50 wide and 14 high, with their top at the given y.
    auto caption = [this](const QString& text, double y) {
        auto l = boardLabel({{20, y}, {50, kCaptionSize}}, kCaptionSize, ui::Color::black(), ui::TextAlignment::Left);
        l->setText(text);
        addSubview(l);
    };
    // A value's vertical centre matches its caption's centre at y + 7. With a rounded line height
    // of 16, a three-line value is 48 tall and starts at 31.5 + 7 - 24 = 14.5.
    auto value = [&](double captionY, int lines, const QString& text) {
        const double height = valueLine * lines;
        auto l = boardLabel({{70, captionY + kCaptionSize / 2 - height / 2}, {wv - 80, height}}, kValueSize, kValueGrey,
                            ui::TextAlignment::Left);
        l->setNumberOfLines(lines);
        l->setText(text);
        addSubview(l);
        return l;
    };
    caption(QStringLiteral("简介"), 31.5);
    // The description starts empty and allows three lines. The other values hold placeholder text
    // until layoutWithData replaces it.
    introduceTextLabel = value(31.5, 3, QString());
    caption(QStringLiteral("风格"), 80);
    styleTextLabel = value(80, 1, QStringLiteral("日系甜美"));
    caption(QStringLiteral("所在地"), 120);
    destinationTextLabel = value(120, 1, QStringLiteral("广东省 广州市"));
    caption(QStringLiteral("快递"), 160);
    mailTextLabel = value(160, 1, QStringLiteral("(默认) 圆通"));
    // The heading fills the gap between the two groups of boxes that draw outlines, from 187 to
    // 227.
    auto heading = boardLabel({{10, 203}, {wv - 20, 14}}, 14, kValueGrey, ui::TextAlignment::Left);
    heading->setText(QStringLiteral("模特信息"));
    addSubview(heading);
    caption(QStringLiteral("身高"), 240);
    heightTextLabel = value(240, 1, QStringLiteral("165CM"));
    caption(QStringLiteral("体重"), 280);
    weightTextLabel = value(280, 1, QStringLiteral("45KG"));
    caption(QStringLiteral("星座"), 320);
    constellationTextLabel = value(320, 1, QStringLiteral("水瓶座"));
}

QOVAShopKeeperIntroduceView::~QOVAShopKeeperIntroduceView() = default;

void QOVAShopKeeperIntroduceView::layoutWithData(const QOVAUserData& user)
{
    // Every value is overwritten, even with empty text. Height and weight get unit suffixes, and
    // the sign is derived from the birthday.
    introduceTextLabel->setText(user.userDescription);
    styleTextLabel->setText(user.userstyle);
    destinationTextLabel->setText(user.userLocation);
    mailTextLabel->setText(user.defaultShipName);
    heightTextLabel->setText(QStringLiteral("%1CM").arg(user.userHeight));
    weightTextLabel->setText(QStringLiteral("%1KG").arg(user.userWeight));
    constellationTextLabel->setText(CommonUtils::getAstroWithDateInterval(user.userBirthday));
}

void QOVAShopKeeperIntroduceView::draw(QPainter& painter, const ui::Rect&)
{
    // Box widths come from the screen width, not the view's. Each box spans from x 10 to 10 short
    // of the screen's right edge.
    const double right = profile::screenWidth() - 10;
    strokeGrey(painter);
    // Each pair of neighbouring entries bounds one box: 10 to 67 is the taller description box,
    // then three 40-point boxes. Each caption's centre (31.5 + 7 = 38.5, then 87, 127, 167) is the
    // middle of its box.
    const double shopRows[] = {10, 67, 107, 147, 187};
    for (int i = 0; i + 1 < 5; ++i)
        painter.drawRect(QRectF(10, shopRows[i], right - 10, shopRows[i + 1] - shopRows[i]));
    // The model boxes are three 40-point boxes from 227, centred on the captions at 240, 280 and
    // 320 plus 7.
    const double modelRows[] = {227, 267, 307, 347};
    for (int i = 0; i + 1 < 4; ++i)
        painter.drawRect(QRectF(10, modelRows[i], right - 10, modelRows[i + 1] - modelRows[i]));
}
