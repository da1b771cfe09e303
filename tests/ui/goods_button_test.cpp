#include "ui/QOVAGoodsButton.h"
#include "ui/QOVAImageView.h"

#include "core/QOVAGoodsData.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"
#include "platform/views/touch_simulator.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/screen_size.h"
#include "tests/ui/goods_record.h"
#include "tests/ui/picture_support.h"

#include <gtest/gtest.h>

namespace {

using uitest::goodsRecord;

class GoodsButtonTest : public testsupport::MainLoopTest {
protected:
    void TearDown() override
    {
        MainLoopTest::TearDown();
        device::setInfo(saved);
    }
    device::Info saved = device::info();
    uitest::ScriptedPictures pictures;
};

TEST_F(GoodsButtonTest, NamesByCategory)
{
    QOVAGoodsButton button({{0, 0}, {320, 50}});
    struct Case {
        int category;
        QString name, shown;
    } cases[] = {{3, "碎花长裙", "裙子:碎花长裙"}, {0, "碎花长裙", "碎花长裙"}, {7, "碎花长裙", "碎花长裙"}, {3, "", "裙子"}};
    for (const Case& c : cases) {
        button.setButtonLayout(goodsRecord(c.category, c.name, 59, 59));
        EXPECT_EQ(button.goodsNameLabel->text(), c.shown);
    }
}

TEST_F(GoodsButtonTest, PricesSoldOutAndNoRecord)
{
    QOVAGoodsButton button({{0, 0}, {320, 50}});
    EXPECT_EQ(button.goodsNameLabel->frame(), (ui::Rect{{50, 15}, {225, 20}}));
    EXPECT_EQ(button.goodsPriceLabel->frame(), (ui::Rect{{285, 15}, {50, 17}}));
    EXPECT_EQ(button.rightView->frame(), (ui::Rect{{315, 0}, {5, 50}}));
    EXPECT_FALSE(button.activityView->isAnimating());

    button.setButtonLayout(goodsRecord(1, "T恤", 59, 99));
    EXPECT_EQ(button.goodsPriceLabel->text(), "￥59");
    EXPECT_EQ(button.goodsOriginPriceLabel->text(), "￥99");
    EXPECT_EQ(button.goodsPriceLabel->top(), 10);
    EXPECT_EQ(button.goodsOriginPriceLabel->top(), 27);
    EXPECT_FALSE(button.goodsOriginPriceLabel->isHidden());
    const double w = ui::measureText("￥99", ui::Font::systemFont(12), ui::Size{50, 17},
                                     button.goodsOriginPriceLabel->lineBreakMode()).width;
    EXPECT_EQ(button.lineView->frame(), (ui::Rect{{(50 - w) / 2, 9}, {w, 1}}));

    button.setButtonLayout(goodsRecord(1, "T恤", 59.9f, 59.9f));
    EXPECT_EQ(button.goodsPriceLabel->text(), "￥59.9");
    EXPECT_EQ(button.goodsPriceLabel->top(), 15);
    EXPECT_TRUE(button.goodsOriginPriceLabel->isHidden());

    button.setButtonLayout(goodsRecord(1, "T恤", 59, 99, true));
    EXPECT_EQ(button.goodsPriceLabel->text(), "商品已下架");
    EXPECT_EQ(button.goodsPriceLabel->textColor(), ui::Color::rgb255(155, 155, 155));
    EXPECT_TRUE(button.goodsOriginPriceLabel->isHidden());
    EXPECT_EQ(button.goodsPriceLabel->frame(), (ui::Rect{{285, 15}, {50, 17}})) << "in the price's place";

    button.setButtonLayout(nullptr);
    EXPECT_TRUE(button.activityView->isAnimating());
    EXPECT_EQ(button.goodsNameLabel->text(), "");
    EXPECT_EQ(button.goodsPriceLabel->text(), "");
    EXPECT_TRUE(button.goodsImageView->image().isNull());
}

TEST_F(GoodsButtonTest, SuitDetailLook)
{
    for (double scale : {2.0, 1.0}) {
        device::Info info = saved;
        info.scale = scale;
        device::setInfo(info);
        auto button = std::make_shared<QOVAGoodsButton>(ui::Rect{{15, 10}, {290, 65}});
        EXPECT_EQ(button->arrowImageView->left(), 270); // from the frame in its parent, at creation
        button->setIsSuitDetail(true);
        EXPECT_EQ(button->layer().borderWidth(), scale >= 2 ? 0.5 : 1);
        EXPECT_TRUE(button->rightView->isHidden());
        EXPECT_FALSE(button->arrowImageView->isHidden());
        EXPECT_EQ(button->goodsImageView->frame(), (ui::Rect{{5, 5}, {55, 55}}));
        button->setButtonLayout(goodsRecord(2, "阔腿裤", 59, 99));
        const double w = ui::measureText("￥59", ui::Font::systemFont(13), ui::Size{50, 17},
                                         button->goodsPriceLabel->lineBreakMode()).width;
        EXPECT_EQ(button->goodsPriceLabel->frame(), (ui::Rect{{70, 40}, {w, 17}}));
        EXPECT_EQ(button->goodsOriginPriceLabel->frame(), (ui::Rect{{70 + w, 41.5}, {50, 16}}));
    }
}

// The price labels of a button as a new button shows them for its record.
struct PriceFrames {
    ui::Rect price, origin;
    bool originShown;
    bool operator==(const PriceFrames&) const = default;
};

PriceFrames priceFrames(const QOVAGoodsButton& button)
{
    const bool originShown = !button.goodsOriginPriceLabel->isHidden();
    return {button.goodsPriceLabel->frame(), originShown ? button.goodsOriginPriceLabel->frame() : ui::Rect{}, originShown};
}

std::ostream& operator<<(std::ostream& out, const PriceFrames& f)
{
    const auto rect = [&](const ui::Rect& r) {
        out << "{" << r.origin.x << "," << r.origin.y << " " << r.size.width << "x" << r.size.height << "}";
    };
    rect(f.price);
    out << " ";
    rect(f.origin);
    return out << (f.originShown ? " shown" : " hidden");
}

TEST_F(GoodsButtonTest, PricesAndTheSoldOutNoteStayInsideTheButtonAtEveryWidthAndLook)
{
    // The buttons as the screens make them: the theme's outfit rows (compact,
    // 48 high), the outfit's goods list and the goods page's outfits (the
    // suit-detail look, 65 high).
    struct Look {
        const char* name;
        double inset, height;
        bool suitDetail;
    } looks[] = {{"theme outfit row", 20, 48, false}, {"outfit goods list", 30, 65, true}, {"goods page outfit", 20, 65, true}};
    const auto records = {goodsRecord(3, "碎花雪纺连衣长裙", 59, 99), goodsRecord(5, "墨镜", 128, 128, true),
                          goodsRecord(1, "T恤", 59.9f, 59.9f)};
    for (double width : {320.0, 375.0, 414.0}) {
        testsupport::ScreenSize size(width, 667);
        for (const Look& look : looks) {
            const auto make = [&] {
                auto button = std::make_shared<QOVAGoodsButton>(ui::Rect{{look.inset / 2, 10}, {width - look.inset, look.height}});
                button->setIsSuitDetail(look.suitDetail);
                return button;
            };
            for (const auto& record : records) {
                SCOPED_TRACE(testing::Message() << width << " " << look.name << " " << record->name.toStdString());
                auto fresh = make();
                fresh->setButtonLayout(record);
                const ui::Rect bounds = fresh->bounds();
                for (const auto& label : {fresh->goodsPriceLabel, fresh->goodsOriginPriceLabel}) {
                    if (label->isHidden())
                        continue;
                    const ui::Rect f = label->frame();
                    EXPECT_GE(f.origin.x, 0);
                    EXPECT_GE(f.origin.y, 0);
                    EXPECT_LE(f.maxX(), bounds.maxX());
                    EXPECT_LE(f.maxY(), bounds.maxY()) << label->text().toStdString() << " hangs below the button";
                    // Readable, and whole at the size it is drawn.
                    EXPECT_GE(label->drawnFont().pointSize, 11) << label->text().toStdString();
                    EXPECT_LE(ui::measureText(label->text(), label->drawnFont()).width, f.size.width + 0.5)
                        << label->text().toStdString();
                }
                if (!look.suitDetail) {
                    // Beside the name, clear of the stripe at the right edge.
                    EXPECT_GE(fresh->goodsPriceLabel->left(), fresh->goodsNameLabel->right());
                    EXPECT_LE(fresh->goodsPriceLabel->right(), fresh->rightView->left());
                }
                // A reused button (a list's row) shows the record as a new
                // one does, whatever it showed before.
                for (const auto& before : records) {
                    auto reused = make();
                    reused->setButtonLayout(before);
                    reused->setButtonLayout(record);
                    EXPECT_EQ(priceFrames(*reused), priceFrames(*fresh)) << "after " << before->name.toStdString();
                    EXPECT_EQ(reused->goodsPriceLabel->textColor(), fresh->goodsPriceLabel->textColor());
                }
            }
        }
    }
}

class TileRecorder : public QOVAGoodsViewDelegate {
public:
    bool implements(Op) const override { return true; }
    void didTouchGoodsView(const std::shared_ptr<QOVAGoodsData>& g) override { touched.push_back(g); }
    std::vector<std::shared_ptr<QOVAGoodsData>> touched;
};

TEST_F(GoodsButtonTest, TileShowsTypeZeroAndReportsTaps)
{
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {200, 200}});
    auto tile = std::make_shared<QOVAGoodsView>(ui::Rect{{0, 0}, {100, 118}});
    root->addSubview(tile);
    auto recorder = std::make_shared<TileRecorder>();
    tile->delegate = recorder;
    auto g = goodsRecord(1, "针织衫", 128.6f, 128.6f);
    g->monthlySold = 37;
    tile->setLayoutWithGoodsdata(g, 1);
    EXPECT_EQ(tile->nameLabel->text(), "");
    tile->setLayoutWithGoodsdata(g, 0);
    EXPECT_EQ(tile->nameLabel->text(), "针织衫");
    EXPECT_EQ(tile->priceLabel->text(), "￥129");
    EXPECT_EQ(tile->monthSellCount->text(), "37件");
    EXPECT_EQ(tile->priceLabel->font().pointSize, 9);
    EXPECT_EQ(tile->goodsImage->frame(), (ui::Rect{{2, 2}, {96, 96}}));
    EXPECT_EQ(tile->priceLabel->frame(), (ui::Rect{{62, 102}, {36, 10}}));
    ui::TouchSimulator(root).tap({50, 110});
    advance(1);
    ASSERT_EQ(recorder->touched.size(), 1u);
    EXPECT_EQ(recorder->touched[0], g);
}

} // namespace
