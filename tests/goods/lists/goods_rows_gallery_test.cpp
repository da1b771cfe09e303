// Paints each goods row class with realistic records and demo pictures, for
// looking at (QOVA_SHOTS_DIR keeps the PNGs).
#include "goods/lists/GoodsCollectionCell.h"
#include "goods/lists/PriceCheapCell.h"
#include "goods/shopping/HalfPriceCell.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVAGoodsInfoData.h"

#include "platform/views/label.h"

#include <QFileInfo>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Like counts are 40 + id and `soldInOuter` is 300 + id, so goods 11 and 12 show "51" and "52" on
// their waterfall cells.
std::shared_ptr<QOVAGoodsInfoData> demoGoods(qint64 id, const QString& name, float price, float before, double w,
                                             double h)
{
    auto goods = std::make_shared<QOVAGoodsInfoData>(QVariantMap{
        {"goodsId", id}, {"name", name}, {"price", price}, {"originalPrice", before},
        {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(id)}, {"width", w}, {"height", h},
        {"collectCount", 40 + id}, {"soldInOuter", 300 + id}});
    return goods;
}

class GoodsRowsGallery : public feedstest::FeedsScreenTest {};

TEST_F(GoodsRowsGallery, PaintsEveryRowClass)
{
    window->setFrame({{0, 0}, {375, 800}});
    window->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    auto list = std::make_shared<WFCollectionView>(ui::Rect{{0, 0}, {375, 667}});
    double y = 0;
    const double colWidth = 172;
    // 199.9 rounds to "￥200" on the waterfall cell, one of the texts checked below.
    auto a = demoGoods(11, QStringLiteral("复古格纹西装外套"), 199.9f, 399, 600, 800);
    a->isCollected = true;
    auto b = demoGoods(12, QStringLiteral("高腰阔腿牛仔裤"), 89, 159, 600, 600);
    double bottom = 0;
    // Two waterfall cells sit side by side at x 10 and 10 + 172 + 10. `bottom` keeps the taller
    // one so the next row starts under both.
    for (auto [goods, x] : {std::pair{a, 10.0}, std::pair{b, 20.0 + colWidth}}) {
        auto cell = GoodsCollectionCell::initWithColumnWidth(int(colWidth));
        cell->setFrame({{x, y + 10}, {colWidth, GoodsCollectionCell::rowHeightForObject(goods, colWidth)}});
        cell->fillCellWithObject(*list, goods, 0);
        window->addSubview(cell);
        bottom = std::max(bottom, cell->bottom());
    }
    y = bottom + 10;

    auto cheap = PriceCheapCell::create();
    cheap->setFrame({{0, y}, {375, PriceCheapCell::getHeight()}});
    auto soldOut = demoGoods(13, QStringLiteral("小香风粗花呢半身裙"), 79, 158, 600, 600);
    // Buy status 1 marks the right-hand tile sold out; the left tile gets free shipping.
    soldOut->goodsBuyStatus = 1;
    auto free = demoGoods(14, QStringLiteral("真丝印花衬衫"), 129, 260, 600, 600);
    free->isShippingFree = true;
    cheap->layoutWithLeft(free, soldOut);
    window->addSubview(cheap);
    y = cheap->bottom();

    auto half = HalfPriceCell::create();
    auto saleGoods = demoGoods(15, QStringLiteral("法式方领泡泡袖上衣 春季新款"), 68, 136, 600, 600);
    saleGoods->isShippingFree = true;
    saleGoods->advice = QStringLiteral("面料垂顺不起球，方领显脖子长，搭配高腰裤子或半裙都很好看。");
    // The half-price cell's height comes from its goods, including the long name and advice.
    half->setFrame({{27, y}, {320, HalfPriceCell::heightForCellWithGoodsData(saleGoods)}});
    half->layoutCellWithGoodsData(saleGoods);
    window->addSubview(half);
    // Drains queued work so pictures and deferred layout are in place before the capture.
    runUntilIdle();

    savePicture(QStringLiteral("goods-rows.png"));
    // Every row shows its goods' names, and no text of a row is cut by or
    // spills out of the row.
    std::vector<std::shared_ptr<ui::View>> rows(window->subviews().begin(), window->subviews().end());
    // (The waterfall cell shows price and likes under the picture, no name.)
    const QStringList names{"小香风粗花呢半身裙", "真丝印花衬衫", "法式方领泡泡袖上衣 春季新款", "￥200", "￥89", "51", "52"};
    QStringList shown;
    for (const auto& row : rows) {
        std::function<void(const ui::View&)> visit = [&](const ui::View& v) {
            for (const auto& sub : v.subviews()) {
                if (sub->isHidden())
                    continue;
                // Only visible labels with text are checked; a hidden view is skipped together
                // with its whole subtree, because `continue` also skips the recursion.
                if (auto label = std::dynamic_pointer_cast<ui::Label>(sub); label && !label->text().isEmpty()) {
                    shown << label->text();
                    // The text as drawn: its own width inside the label's frame.
                    const ui::Point origin = label->convertPointTo({0, 0}, row.get());
                    // The drawn width is the smaller of the frame width and the text's natural
                    // width, measured against a very wide limit. With Center or Right alignment it
                    // is shifted inside the frame.
                    const double used = std::min(label->width(), label->sizeThatFits({1e4, label->height()}).width);
                    double x = origin.x;
                    if (label->textAlignment() == ui::TextAlignment::Center)
                        x += (label->width() - used) / 2;
                    else if (label->textAlignment() == ui::TextAlignment::Right)
                        x += label->width() - used;
                    const ui::Rect drawn{{x, origin.y}, {used, label->height()}};
                    // The text's drawn rectangle, in the row's coordinates, must lie wholly inside
                    // the row's bounds.
                    EXPECT_TRUE(row->bounds().contains(drawn)) << label->text().toStdString() << " leaves its row";
                }
                visit(*sub);
            }
        };
        visit(*row);
    }
    for (const QString& name : names)
        EXPECT_TRUE(shown.contains(name)) << name.toStdString();
    // The rows stand one below the other.
    EXPECT_GE(cheap->top(), bottom);
    EXPECT_GE(half->top(), cheap->bottom());
    EXPECT_LE(half->bottom(), 800);
}

} // namespace

#include "core/QOVAGoodsCommentData.h"
#include "core/QOVASuitData.h"
#include "goods/detail/GoodsDetailRows.h"
#include "goods/detail/GoodsInfoCell.h"

namespace {

TEST_F(GoodsRowsGallery, PaintsTheGoodsPageRows)
{
    window->setFrame({{0, 0}, {375, 1500}});
    window->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    double y = 0;
    // Each row spans the full width at the current `y`, and `y` then moves down by its height, so
    // rows stack without gaps.
    auto place = [&](const std::shared_ptr<ui::View>& row, double height) {
        row->setFrame({{0, y}, {375, height}});
        window->addSubview(row);
        y += height;
    };

    QVariantMap goods;
    const QStringList names{QStringLiteral("复古格纹西装外套"), QStringLiteral("高腰阔腿牛仔裤"),
                            QStringLiteral("珍珠扣针织开衫"), QStringLiteral("方头低跟单鞋")};
    for (int i = 0; i < names.size(); ++i)
        goods.insert(QString::number(i), QVariantMap{{"goodsId", 700 + i}, {"name", names.at(i)}, {"price", 129 + 40 * i},
                                                     {"originalPrice", 199 + 40 * i},
                                                     {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(700 + i)}});
    // A suit with its own picture, two of the goods and a package discount, laid out with mode 1;
    // `flatLay` has no picture and all four goods, laid out with mode 2.
    auto pictured = std::make_shared<QOVASuitData>(QVariantMap{
        {"suitId", 70}, {"userId", 9}, {"image", "http://127.0.0.1:8080/img/suit/70.jpg"}, {"width", 600},
        {"height", 500}, {"collectCount", 86}, {"goods", QVariantMap{{"0", goods.value("0")}, {"1", goods.value("1")}}},
        {"packageDiscount", QVariantMap{{"title", QStringLiteral("套装立减40")}, {"price", 268}, {"originalPrice", 308}}}});
    auto outfitRow = GoodsInfoCell::create();
    outfitRow->layoutWithCell(pictured, 1);
    place(outfitRow, GoodsInfoCell::heightForCellWithQOVASuitData(pictured));

    auto flatLay = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 71}, {"userId", 9}, {"goods", goods}});
    auto gridRow = GoodsInfoCell::create();
    gridRow->layoutWithCell(flatLay, 2);
    place(gridRow, GoodsInfoCell::heightForCellWithQOVASuitData(flatLay));

    auto seller = std::make_shared<ExtraImageData>();
    // The seller comment includes a web address, so the teletext row shows a link.
    seller->sellerComment = QStringLiteral("亲，这款外套是羊毛混纺面料，版型偏宽松，建议按平时尺码拍。尺码表见 http://127.0.0.1:8080/size.html");
    auto teletext = TeletextCell::create();
    teletext->layoutCellWithExtraImageData(seller, true);
    place(teletext, TeletextCell::heightForCellWithExtraImageData(seller, true));

    auto property = GoodsPropertyCell::create();
    property->layoutCellWithName(QStringLiteral("面料"), QStringLiteral("羊毛 50% 聚酯纤维 50%"));
    place(property, 43);

    // A review that uses every optional part: pictures, properties, a later added comment and the
    // seller's reply, so its computed height covers all of them.
    auto comment = std::make_shared<QOVAGoodsCommentData>(QVariantMap{
        {"commentId", 5}, {"userId", 8}, {"username", QStringLiteral("小雨")},
        {"avatar", "http://127.0.0.1:8080/img/avatar/8.jpg"},
        {"comment", QStringLiteral("质量很好，颜色和图片一样，版型很正，穿上很显瘦。")}, {"createTime", 1765000000}});
    comment->imagesArray = {QStringLiteral("http://127.0.0.1:8080/img/review/1.jpg"),
                            QStringLiteral("http://127.0.0.1:8080/img/review/2.jpg")};
    comment->propertyString = QStringLiteral("颜色：驼色     尺码：M");
    comment->appendComment = QStringLiteral("穿了一周没有起球，推荐");
    comment->appendCommentTime = 1765400000;
    comment->businessReply = QStringLiteral("感谢亲的支持，欢迎再来");
    auto review = GoodsCommentCell::create();
    review->layoutCellWithCommentData(comment);
    place(review, GoodsCommentCell::heightForCellWithCommentData(comment));
    runUntilIdle();

    // The stacked rows must fit in the 1500-high window, and `savePicture` must have written a
    // non-empty file.
    EXPECT_LE(y, 1500);
    EXPECT_TRUE(QFileInfo(savePicture(QStringLiteral("goods-page-rows.png"))).size() > 0);
}

} // namespace
