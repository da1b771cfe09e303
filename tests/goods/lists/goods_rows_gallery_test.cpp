// Paints each goods row class with realistic records and demo pictures, for
// looking at (QOVA_SHOTS_DIR keeps the PNGs).
#include "goods/lists/GoodsCollectionCell.h"
#include "goods/lists/PriceCheapCell.h"
#include "goods/shopping/HalfPriceCell.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVAGoodsInfoData.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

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
    auto a = demoGoods(11, QStringLiteral("复古格纹西装外套"), 199.9f, 399, 600, 800);
    a->isCollected = true;
    auto b = demoGoods(12, QStringLiteral("高腰阔腿牛仔裤"), 89, 159, 600, 600);
    double bottom = 0;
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
    half->setFrame({{27, y}, {320, HalfPriceCell::heightForCellWithGoodsData(saleGoods)}});
    half->layoutCellWithGoodsData(saleGoods);
    window->addSubview(half);
    runUntilIdle();

    const QString path = savePicture(QStringLiteral("goods-rows.png"));
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    EXPECT_LE(half->bottom(), 800);
}

} // namespace
