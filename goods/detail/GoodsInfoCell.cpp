/*
 * Builds and sizes one table row that shows an outfit which uses the current goods. The
 * constructor creates the fixed views once. layoutWithCell then fills them from a QOVASuitData in
 * one of two forms: a scaled outfit picture with a like button, a list of goods buttons and an
 * optional package bar; or, for an outfit without a picture, a grid of goods thumbnails from fixed
 * tiles. heightForCellWithQOVASuitData computes the row height from the same data, with the goods
 * count capped at kMaxGoods. The cell keeps the shown suit in cellSuitData, so late like-toggle
 * callbacks can tell whether the cell still shows that suit.
 */
#include "goods/detail/GoodsInfoCell.h"

#include "goods/lists/GoodsLikeToggle.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "platform/device/device_info.h"
#include "platform/views/gesture.h"
#include "platform/views/text_measure.h"
#include "ui/QOVAGoodsButton.h"

#include <algorithm>
#include <cmath>

namespace {

// One square thumbnail of the grid, given as its origin and side length in points within the grid
// view.
struct Tile {
    double x, y, side;
};

// The grid of a picture-less outfit, by goods count; placed as drawn for
// the narrow phone, not scaled with the screen.
QList<Tile> gridTiles(int n)
{
    // Only counts 2 to 6 have a layout. Any other count gets no tiles, so gridOfGoods adds none.
    // Tile i shows goods i of the outfit.
    switch (n) {
    case 2: return {{15, 5, 144}, {165, 5, 144}};
    case 3: return {{15, 5, 190}, {210, 5, 93}, {210, 103, 93}};
    case 4: return {{15, 5, 144}, {15, 155, 144}, {165, 5, 144}, {165, 155, 144}};
    case 5: return {{15, 5, 160}, {180, 5, 117.5}, {180, 130, 117.5}, {15, 170, 76}, {98, 170, 76}};
    case 6: return {{15, 5, 190}, {211, 5, 93}, {211, 103, 93}, {15, 202, 93}, {113, 202, 93}, {211, 202, 93}};
    default: return {};
    }
}

// Where the grid's container starts in the row, below the title band.
constexpr double kGridTop = 40;

// The grid view's height for each count leaves a margin below its lowest tile: for 4 goods the
// tiles end at 155 + 144 = 299 and the grid is 320 high. Counts without a layout get 0, matching
// gridTiles.
double gridHeight(int n)
{
    switch (n) {
    case 2: return 180;
    case 3: return 210;
    case 4: return 320;
    case 5: return 280;
    case 6: return 300;
    default: return 0;
    }
}

double infoRowWidth()
{
    return device::info().screenWidth;
}

bool hasPackageBar(const QOVASuitData& suit)
{
    // The package bar needs discount data with a non-empty title and more than one goods, so an
    // outfit with a lone goods never gets it.
    return suit.packageDiscountData && !suit.packageDiscountData->discountTitle.isEmpty() && suit.goodsArray.size() > 1;
}

// A title band: a rule each side of a centred title.
std::shared_ptr<ui::Label> titleBand(ui::View& parent, const QString& text)
{
    // The two rules sit 15 points down and are each w / 2 − 60 wide, leaving a gap from w / 2 − 48
    // to w / 2 + 50 for the title. On a 320-point screen the rules span 12–112 and 210–310.
    const double w = infoRowWidth();
    auto left = std::make_shared<ui::ImageView>(ui::Rect{{12, 15}, {w / 2 - 60, 1}});
    left->setImage(ui::Image::named(QStringLiteral("cellLine")));
    parent.addSubview(left);
    auto label = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {w, 30}});
    label->setFont(ui::Font::boldSystemFont(15));
    label->setTextColor(ui::Color::rgb255(51, 51, 51));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::clear());
    label->setText(text);
    parent.addSubview(label);
    auto right = std::make_shared<ui::ImageView>(ui::Rect{{w / 2 + 50, 15}, {w / 2 - 60, 1}});
    right->setImage(ui::Image::named(QStringLiteral("cellLine")));
    parent.addSubview(right);
    // The label is returned so the caller can change the title later, as layoutWithCell does when
    // it adds the outfit numeral.
    return label;
}

} // namespace

// Creates every fixed view once with starting heights. layoutWithCell resizes, moves and hides
// them for each outfit, so one cell can be reused for any suit.
GoodsInfoCell::GoodsInfoCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    const double w = infoRowWidth();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    contentView()->setBackgroundColor(ui::Color::white());

    exampleView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 35}});
    addSubview(exampleView);
    exampleLabel = titleBand(*exampleView, QStringLiteral("搭配"));

    recImageView = std::make_shared<QOVAImageView>(ui::Rect{{10, 35}, {w - 20, 10}});
    recImageView->setUserInteractionEnabled(true);
    recImageView->setBackgroundColor(ui::Color::pattern(ui::Image::named(QStringLiteral("shoppingSuitImgBg.png"))));
    recImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    exampleView->addSubview(recImageView);

    // The like button sits inside the outfit picture, so it hides along with it. layoutWithCell
    // pins it to the picture's bottom-right corner.
    collectButton = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {56, 26}});
    collectButton->setImage(ui::Image::named(QStringLiteral("suitLikeButton.png")), ui::ControlStates::Normal);
    collectButton->addAction(ui::ControlEvent::TouchUpInside,
                             [this](ui::Control& c) { collectSuitPressed(static_cast<ui::Button&>(c)); });
    recImageView->addSubview(collectButton);
    likeSuitImageView = std::make_shared<ui::ImageView>(ui::Rect{{10, 5}, {16, 14}});
    collectButton->addSubview(likeSuitImageView);
    likeSuitCountLabel = std::make_shared<ui::Label>(ui::Rect{{26, 2}, {25, 18}});
    likeSuitCountLabel->setFont(ui::Font::boldSystemFont(12));
    likeSuitCountLabel->setTextColor(ui::Color::white());
    likeSuitCountLabel->setTextAlignment(ui::TextAlignment::Center);
    likeSuitCountLabel->setAdjustsFontSizeToFitWidth(true);
    likeSuitCountLabel->setBackgroundColor(ui::Color::clear());
    collectButton->addSubview(likeSuitCountLabel);

    // contView holds the buy title band and, after layout, the goods block. It is a sibling of
    // exampleView, and layoutWithCell moves it below it.
    contView = std::make_shared<ui::View>(ui::Rect{{0, 5}, {w, 30}});
    addSubview(contView);
    buyLabel = titleBand(*contView, QStringLiteral("购买单品"));

    // The package bar starts hidden and only layoutWithCell shows it, when hasPackageBar holds.
    buySuitView = std::make_shared<BuySuitView>(ui::Rect{{10, 10}, {w - 20, 65}});
    buySuitView->setHidden(true);
    addSubview(buySuitView);
}

GoodsInfoCell::~GoodsInfoCell() = default;

std::shared_ptr<GoodsInfoCell> GoodsInfoCell::create(const QString& reuseIdentifier)
{
    return std::make_shared<GoodsInfoCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
}

QString GoodsInfoCell::getChineseNumWithIndex(int index)
{
    static const QStringList numerals{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                      QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                      QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九")};
    // Index 0 and anything past 9 give an empty string, so the title stays the bare word.
    return index >= 1 && index <= 9 ? numerals.at(index - 1) : QString();
}

int GoodsInfoCell::goodsTag(unsigned index, int goodsPosition)
{
    // Worked example: goods 2 of the outfit at index 3 gets 2 × 100 + 2 = 202. Indexes 0 and 1
    // both give the plain position, so goods 2 gets tag 2 in either case.
    return index == 0 ? goodsPosition : int(index - 1) * 100 + goodsPosition;
}

double GoodsInfoCell::heightForCellWithQOVASuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    // A null suit gets a zero-height row.
    if (!suit)
        return 0;
    const int n = std::min<int>(int(suit->goodsArray.size()), kMaxGoods);
    if (suit->picUrl.isEmpty()) {
        // The title band and the grid of goods pictures below it: the row
        // holds all of the grid, whatever its layout (one goods or none: no row).
        return n >= 2 ? kGridTop + gridHeight(n) : 0;
    }
    // The outfit picture is scaled to the row width less 20 and keeps its aspect ratio; the 50
    // covers the title band and margins. On a 375-point screen with a 400 × 600 picture: 355 / 400
    // × 600 = 532.5, plus 50 = 582.5.
    double height = (infoRowWidth() - 20) / double(suit->picWidth()) * double(suit->picHeight()) + 50;
    // Each goods button takes a 72-point step, plus 30 for the buy title band. Three goods add
    // 246, giving 828.5 in the example above.
    if (n >= 1)
        height += 72 * n + 30;
    // The package bar adds a fixed 75 below the goods list.
    if (hasPackageBar(*suit))
        height += 75;
    return height;
}

std::shared_ptr<ui::View> GoodsInfoCell::gridOfGoods(int n, unsigned index)
{
    // The grid spans the screen width. Its height is set only after the tiles are placed.
    auto grid = std::make_shared<ui::View>(ui::Rect{{0, 0}, {infoRowWidth(), 0}});
    const QList<Tile> tiles = gridTiles(n);
    for (int i = 0; i < tiles.size(); ++i) {
        const Tile& t = tiles.at(i);
        // The caller passes n no larger than the goods count, so index i is in range. A null goods
        // entry still gets a tile, with no picture and a zero price.
        const auto& goods = cellSuitData->goodsArray.at(i);
        auto tile = std::make_shared<QOVAImageView>(ui::Rect{{t.x, t.y}, {t.side, t.side}});
        tile->setUserInteractionEnabled(true);
        tile->layer().setBorderWidth(1);
        tile->layer().setBorderColor(ui::Color::rgb255(204, 204, 204));
        tile->layer().setCornerRadius(4);
        tile->setClipsToBounds(true);
        tile->setContentMode(ui::ContentMode::ScaleAspectFill);
        tile->setBackgroundColor(ui::Color::white());
        // The tag encodes outfit and goods position for the delegate, the same way the list
        // buttons are tagged.
        tile->setTag(goodsTag(index, i));
        if (goods)
            tile->setWebImageWithURL(CommonUtils::thumbnailUrlString(goods->picUrl));
        // The tap handler passes its own tile to buyButtonPressed, which reads only the tile's
        // tag.
        ui::View* tapped = tile.get();
        tile->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([this, tapped](ui::GestureRecognizer&) { buyButtonPressed(*tapped); }));

        auto priceLabel = std::make_shared<ui::Label>();
        priceLabel->setFont(ui::Font::boldSystemFont(10));
        priceLabel->setTextColor(ui::Color::rgb255(249, 101, 146));
        priceLabel->setTextAlignment(ui::TextAlignment::Center);
        priceLabel->setBackgroundColor(ui::Color::clear());
        priceLabel->setText(CommonUtils::wholeYuanText(goods ? goods->price : 0));
        const double textWidth =
            ui::measureText(priceLabel->text(), priceLabel->font(), {40, 15}, priceLabel->lineBreakMode()).width;
        // The price tag touches the tile's right edge and sits 5 points above its bottom. It is 10
        // points wider than the text, which is measured within 40 × 15. On a 144-point tile with
        // 30-point text it spans x 104–144, y 124–139.
        auto tag = std::make_shared<ui::View>(ui::Rect{{t.side - textWidth - 10, t.side - 20}, {textWidth + 10, 15}});
        tag->setBackgroundColor(ui::Color(1, 1, 1, 0.6));
        priceLabel->setFrame(tag->bounds());
        tag->addSubview(priceLabel);
        tile->addSubview(tag);
        grid->addSubview(tile);
    }
    // gridHeight must cover the lowest tile, because contView takes the grid's bottom as its own
    // height.
    grid->setHeight(gridHeight(n));
    return grid;
}

void GoodsInfoCell::layoutWithCell(const std::shared_ptr<QOVASuitData>& suit, unsigned index)
{
    // The suit is stored even when null. showLikeState, collectSuitPressed and
    // tapTheRecContainView then do nothing, and the views keep whatever the previous layout left.
    cellSuitData = suit;
    if (!suit)
        return;
    const double w = infoRowWidth();
    const int n = std::min<int>(int(suit->goodsArray.size()), kMaxGoods);
    exampleLabel->setText(QStringLiteral("搭配") + getChineseNumWithIndex(int(index)));
    // Every layout builds the goods block anew.
    if (auto old = goodsView.lock())
        old->removeFromSuperview();
    // goodsView is only a weak handle, so it does not keep the old block alive after the block
    // leaves contView.
    goodsView.reset();
    std::shared_ptr<ui::View> goods;

    if (!suit->picUrl.isEmpty()) {
        // This is the same scaled picture height as heightForCellWithQOVASuitData uses. The
        // picture view starts 35 down in exampleView, below the title band.
        const double h = (w - 20) / double(suit->picWidth()) * double(suit->picHeight());
        recImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(suit->picUrl, 400));
        recImageView->setHidden(false);
        recImageView->setHeight(h);
        exampleView->setHeight(h + 35);
        // The 56 × 26 button is placed 60 from the right and 30 from the bottom, leaving a 4-point
        // margin inside the picture.
        collectButton->setOrigin({recImageView->width() - 60, h - 30});
        // A reused cell may show a suit whose like toggle is still running; the button then stays
        // disabled until that toggle ends.
        collectButton->setEnabled(!GoodsLikeToggle::isRunning(*suit));
        showLikeState();
        buyLabel->setHidden(false);
        if (n > 0) {
            contView->setHidden(false);
            contView->setTop(exampleView->height() + 10);
            // The goods block starts 30 down in contView, under the buy title band. Buttons are 65
            // high on a 72-point pitch starting at 10, so 3 goods sit at 10, 82 and 154 in a
            // 226-high block.
            goods = std::make_shared<ui::View>(ui::Rect{{0, 30}, {w, 72.0 * n + 10}});
            for (int i = 0; i < n; ++i) {
                auto button = std::make_shared<QOVAGoodsButton>(ui::Rect{{10, 72.0 * i + 10}, {w - 20, 65}});
                button->setIsSuitDetail(true);
                button->setButtonLayout(suit->goodsArray.at(i));
                button->setTag(goodsTag(index, i));
                button->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control& c) { buyButtonPressed(c); });
                goods->addSubview(button);
            }
            if (hasPackageBar(*suit)) {
                // contView and buySuitView share the cell as parent, so in cell coordinates the
                // bar starts where the goods block ends.
                buySuitView->setTop(contView->top() + goods->bottom());
                buySuitView->layoutViewWithSuitData(suit);
                buySuitView->setHidden(false);
            } else {
                buySuitView->setHidden(true);
            }
        } else {
            // With a picture but no goods, the buy section collapses to zero height.
            contView->setHidden(true);
            contView->setHeight(0);
            buySuitView->setHidden(true);
        }
    } else {
        // Without a picture, the buy title band and the package bar are never shown.
        buyLabel->setHidden(true);
        buySuitView->setHidden(true);
        if (n > 1) {
            // The grid needs 2 to 6 goods. exampleView shrinks to its title band, the picture is
            // hidden, and contView starts at kGridTop.
            exampleView->setHeight(30);
            recImageView->setHidden(true);
            contView->setHidden(false);
            contView->setTop(kGridTop);
            goods = gridOfGoods(n, index);
        } else {
            // An outfit with one goods or none and no picture gets no goods block, matching the
            // zero height that heightForCellWithQOVASuitData gives it.
            contView->setHidden(true);
            contView->setHeight(0);
        }
    }
    if (goods) {
        // contView's height follows the block's bottom: gridHeight in the grid case, and 30 + 72 ×
        // n + 10 in the list case.
        contView->setHeight(goods->bottom());
        contView->addSubview(goods);
        goodsView = goods;
    }
}

void GoodsInfoCell::showLikeState()
{
    // There is nothing to show before a suit is laid out.
    if (!cellSuitData)
        return;
    likeSuitImageView->setImage(ui::Image::named(cellSuitData->isCollected ? QStringLiteral("suitLike.png")
                                                                           : QStringLiteral("suitDislike.png")));
    likeSuitCountLabel->setText(QString::number(cellSuitData->collectCount));
}

void GoodsInfoCell::collectSuitPressed(ui::Button& sender)
{
    // A second press while this suit's toggle runs is ignored. The suit is held in a local so the
    // toggle keeps working on this record even if the cell is laid out again.
    auto suit = cellSuitData;
    if (!suit || GoodsLikeToggle::isRunning(*suit))
        return;
    // shared_from_this requires the cell to be owned by a shared_ptr, as create makes it.
    auto self = std::static_pointer_cast<GoodsInfoCell>(shared_from_this());
    std::weak_ptr<GoodsInfoCell> weak = self;
    std::weak_ptr<QOVASuitData> toggled = suit;
    std::weak_ptr<ui::Button> button = std::static_pointer_cast<ui::Button>(sender.shared_from_this());
    // The callbacks may arrive after the cell was freed or reused for another suit. showing
    // returns the cell only if it still exists and still shows the toggled record, so a reused
    // cell never displays another suit's like state.
    auto showing = [weak, toggled]() -> std::shared_ptr<GoodsInfoCell> {
        auto cell = weak.lock();
        auto record = toggled.lock();
        return cell && record && cell->cellSuitData == record ? cell : nullptr;
    };
    // The button stays disabled for the whole toggle. finished re-enables it only on a cell still
    // showing this suit; otherwise the next layout sets it from GoodsLikeToggle::isRunning.
    sender.setEnabled(false);
    GoodsLikeToggle::Observer observer;
    observer.changed = [showing] {
        if (auto cell = showing())
            cell->showLikeState();
    };
    // The finished flag is ignored, so success and failure both re-enable the button.
    observer.finished = [showing, button](bool) {
        if (showing())
            if (auto b = button.lock())
                b->setEnabled(true);
    };
    GoodsLikeToggle::toggleSuit(suit, observer);
    // The zoom on the like icon runs at once, before any toggle result arrives.
    CommonUtils::imageViewZoom(likeSuitImageView, collectButton, 5);
}

void GoodsInfoCell::buyButtonPressed(ui::View& sender)
{
    // Only the sender's tag is passed on; the delegate decodes outfit and goods from it in the way
    // goodsTag builds it.
    if (auto d = delegate.lock(); d && d->implements(GoodsInfoCellDelegate::Op::GoodsImageTapped))
        d->goodsImageTapped(sender.tag());
}

void GoodsInfoCell::tapTheRecContainView()
{
    // Nothing is reported before a suit is laid out.
    if (!cellSuitData)
        return;
    if (auto d = delegate.lock(); d && d->implements(GoodsInfoCellDelegate::Op::TapTheRecImageView))
        d->tapTheRecImageView(cellSuitData);
}
