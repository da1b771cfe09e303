/*
 * Tests the rows of the goods detail page: the picture-and-text row, the review row, the
 * similar-goods row and the property row. Heights come from each row's static height function. The
 * tests compare those heights with the frames that the rows' layout methods produce, so the two
 * stay in step. The fixture runs on the feeds screen bench, with a Recorder standing in as the
 * delegate for both review pictures and similar goods.
 */
#include "goods/detail/GoodsDetailRows.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "platform/views/text_measure.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/view_controller.h"

#include <gtest/gtest.h>

namespace {

using feedstest::FeedsScreenTest;

// A 600 by 300 picture row. Only the three text keys of extra are copied, and a missing key leaves
// an empty string.
std::shared_ptr<ExtraImageData> item(const QVariantMap& extra)
{
    auto i = std::make_shared<ExtraImageData>(QVariantMap{{"image", "http://127.0.0.1:8080/img/detail/1.jpg"},
                                                          {"width", 600}, {"height", 300}});
    i->sellerComment = extra.value("sellerComment").toString();
    i->sizeDescription = extra.value("sizeDescription").toString();
    i->imageCategory = extra.value("imageCategory").toString();
    return i;
}

TEST(TeletextHeights, TextsMeasureOncePicturesByTheirTitle)
{
    // The picture is drawn 355 wide and keeps its 2:1 ratio, giving 177.5.
    const double picture = 355.0 * 300 / 600;
    // Expected extras: nothing for an untitled row in the middle, 10 above an untitled top row,
    // and 30 for a category title whether top or not.
    struct Case {
        QVariantMap extra;
        bool isTop;
        double height;
    } pictures[] = {
        {{}, false, picture},
        {{}, true, picture + 10},
        {{{"imageCategory", "细节展示"}}, false, picture + 30},
        {{{"imageCategory", "细节展示"}}, true, picture + 30},
    };
    for (const Case& c : pictures)
        EXPECT_DOUBLE_EQ(TeletextCell::heightForCellWithExtraImageData(item(c.extra), c.isTop), c.height);

    auto seller = item({{"sellerComment", "亲，这款衬衫面料是天丝棉，柔软透气，建议按平时尺码拍。"}});
    // Measuring a seller comment stores its text height on the record; the row is that height plus
    // the 30 of the title band.
    const double first = TeletextCell::heightForCellWithExtraImageData(seller, false);
    EXPECT_GT(seller->textHeight, 1);
    EXPECT_DOUBLE_EQ(first, seller->textHeight + 30);
    seller->textHeight = 50; // measured once: the kept height stands
    // The result is 80, the overwritten 50 plus 30, which holds only if the stored height is
    // reused instead of measuring again.
    EXPECT_DOUBLE_EQ(TeletextCell::heightForCellWithExtraImageData(seller, false), 80);
    auto size = item({{"sizeDescription", "S码：胸围86 衣长60"}});
    const double sizeHeight = TeletextCell::heightForCellWithExtraImageData(size, true);
    // A size description in a top row adds 40, ten more than a seller comment in a middle row.
    EXPECT_DOUBLE_EQ(sizeHeight, size->textHeight + 40);
}

// Records each delegate call as a string: a picture's address or a goods id in decimal. Both
// implements overloads claim every operation.
class Recorder : public GoodsCommentImagesDelegate, public SimilarGoodsCellDelegate {
public:
    bool implements(GoodsCommentImagesDelegate::Op) const override { return true; }
    bool implements(SimilarGoodsCellDelegate::Op) const override { return true; }
    void selectImageWithImageView(const std::shared_ptr<QOVAImageView>&, const QString& url) override { events << url; }
    void tapInSimilarGoodsWithGoodsId(qint64 goodsId) override { events << QString::number(goodsId); }
    QStringList events;
};

// Each test gets a fresh Recorder after the bench's own set-up.
class DetailRowsTest : public FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        recorder = std::make_shared<Recorder>();
    }
    std::shared_ptr<Recorder> recorder;
};

TEST_F(DetailRowsTest, TeletextLayoutAndItsLinks)
{
    auto row = TeletextCell::create();
    auto picture = item({{"imageCategory", "模特效果"}});
    // A picture with a category shows the title band and moves the picture down to 30.
    row->layoutCellWithExtraImageData(picture, false);
    EXPECT_FALSE(row->titleView->isHidden());
    EXPECT_EQ(row->titleLabel->text(), "模特效果");
    EXPECT_DOUBLE_EQ(row->teletextImageView.lock()->top(), 30);
    // Reusing the row for an untitled top picture must hide the title again. The picture moves to
    // 10, matching the heights test.
    row->layoutCellWithExtraImageData(item({}), true);
    EXPECT_TRUE(row->titleView->isHidden());
    EXPECT_DOUBLE_EQ(row->teletextImageView.lock()->top(), 10);

    auto seller = item({{"sellerComment", "尺码详情见 http://127.0.0.1:8080/size.html 谢谢"}});
    row->layoutCellWithExtraImageData(seller, false);
    // A seller comment hides the picture and takes its title from the row, not from the record.
    EXPECT_TRUE(row->teletextImageView.lock()->isHidden());
    EXPECT_EQ(row->titleLabel->text(), "卖家说");
    // The label's height is the computed row height less the 30 of the title band, so measuring
    // and layout agree.
    EXPECT_DOUBLE_EQ(row->sellerCommentLabel->height(), TeletextCell::heightForCellWithExtraImageData(seller, false) - 30);
    row->layoutCellWithExtraImageData(item({{"sizeDescription", "均码"}}), false);
    EXPECT_EQ(row->titleLabel->text(), "尺码描述");

    // A link opens the in-app browser, pushed through the router.
    QStringList opened;
    auto page = std::make_shared<ui::ViewController>();
    // The web page and push entries of the screen directory are filled with recording lambdas.
    // page is returned so the pushed screen can be compared with it.
    screens::directory().uiKit.webPage.fill([&](const QString& url, bool, bool) {
        opened << url;
        return page;
    });
    screens::Screen pushed;
    screens::directory().appShell.pushViewController.fill([&](const screens::Screen& s) { pushed = s; });
    row->layoutCellWithExtraImageData(seller, false);
    // The row gets a 375-wide frame and is laid out inside the window before its link buttons are
    // read.
    row->setFrame({{0, 0}, {375, 200}});
    window->addSubview(row);
    row->layoutIfNeeded();
    auto buttons = row->sellerCommentLabel->linkButtons();
    ASSERT_FALSE(buttons.empty());
    // Pushing the first link must open exactly that address once and push the page the stub
    // returned.
    row->sellerCommentLabel->linkPushed(*buttons.front());
    EXPECT_EQ(opened, QStringList{"http://127.0.0.1:8080/size.html"});
    EXPECT_EQ(pushed, page);
}

// A review with fixed base fields. Keys in extra are inserted over them, replacing any key of the
// same name.
std::shared_ptr<QOVAGoodsCommentData> review(const QVariantMap& extra = {})
{
    QVariantMap dict{{"commentId", 5}, {"userId", 8}, {"username", "小雨"}, {"comment", "质量很好，颜色和图片一样"},
                     {"createTime", 1765500000}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        dict.insert(it.key(), it.value());
    return std::make_shared<QOVAGoodsCommentData>(dict);
}

TEST_F(DetailRowsTest, ReviewBlocksCollapseAndPicturesStopAtFour)
{
    auto plain = review();
    // Building the record already measured its text, so heightForContent is set before any row
    // exists.
    EXPECT_GT(plain->heightForContent, 17);
    EXPECT_DOUBLE_EQ(GoodsCommentCell::heightForCellWithCommentData(plain), plain->heightForContent + 42);

    QVariantMap pictures;
    for (int i = 0; i < 6; ++i)
        pictures.insert(QString::number(i), QStringLiteral("http://127.0.0.1:8080/img/review/%1.jpg").arg(i));
    auto full = review({{"images", pictures}});
    // imagesArray is replaced by hand with six addresses in a known order, so the cap of four is
    // tested whatever the record made of the images map.
    full->imagesArray.clear();
    for (int i = 0; i < 6; ++i)
        full->imagesArray << QStringLiteral("http://127.0.0.1:8080/img/review/%1.jpg").arg(i);
    full->appendComment = QStringLiteral("穿了一周没有起球");
    full->appendCommentTime = 1765600000;
    full->businessReply = QStringLiteral("感谢亲的支持");
    const double w = 375;
    // Trace of the height: text + 32, then 70 for the picture strip, then the appended comment
    // measured at width 295 (375 - 80) + 49, then the business reply measured at width 305 (375 -
    // 70) + 20, then 10 at the bottom.
    const double expected = full->heightForContent + 32 + 70 +
        ui::measureText(QStringLiteral("追加: 穿了一周没有起球"), ui::Font::systemFont(12), w - 80).height + 49 +
        ui::measureText(QStringLiteral("[商家解释]: 感谢亲的支持"), ui::Font::systemFont(12), w - 70).height + 20 + 10;
    EXPECT_DOUBLE_EQ(GoodsCommentCell::heightForCellWithCommentData(full), expected);

    auto row = GoodsCommentCell::create();
    row->delegate = recorder;
    row->setFrame({{0, 0}, {375, expected}});
    window->addSubview(row);
    row->layoutCellWithCommentData(full);
    runUntilIdle();
    // Six addresses give only four picture views.
    ASSERT_EQ(row->imagesArray.size(), 4);
    EXPECT_FALSE(row->imagesBkg->isHidden());
    // The picture strip starts 7 below the review text.
    EXPECT_DOUBLE_EQ(row->imagesBkg->top(), row->attributedLabel->bottom() + 7);
    EXPECT_EQ(row->attributedLabel->originText, "质量很好，颜色和图片一样");
    EXPECT_EQ(row->appendCommentLabel->text(), "追加: 穿了一周没有起球");
    EXPECT_FALSE(row->appendCommentBkg->isHidden());
    EXPECT_EQ(row->businessReplyLabel->text(), "[商家解释]: 感谢亲的支持");
    EXPECT_FALSE(row->dottedSepLine->isHidden());
    // The last block ends inside the computed height, so the row does not spill into the next one.
    EXPECT_LE(row->businessReplyLabel->bottom(), expected);

    ui::TouchSimulator fingers(window);
    fingers.tap(*row->imagesArray.at(2));
    // The third picture's tap passes its own address to the delegate.
    EXPECT_EQ(recorder->events, QStringList{"http://127.0.0.1:8080/img/review/2.jpg"});

    // Reused for a text-only review: every extra block hides again.
    row->layoutCellWithCommentData(plain);
    // Each block must be hidden explicitly, because the reused row still holds the views from the
    // full review.
    EXPECT_TRUE(row->imagesBkg->isHidden());
    EXPECT_TRUE(row->appendCommentBkg->isHidden());
    EXPECT_TRUE(row->propertyLabel->isHidden());
    EXPECT_TRUE(row->businessReplyLabel->isHidden());
    EXPECT_TRUE(row->dottedSepLine->isHidden());
}

TEST_F(DetailRowsTest, SimilarGoodsWithOneEntryHidesItsRightSide)
{
    SimilarGoodsCell row(ui::TableViewCellStyle::Default, QStringLiteral("SimilarGoodsCell"));
    // A price of 88.6 must show as ￥89, a whole number of yuan.
    auto goods = std::make_shared<QOVAGoodsData>(QVariantMap{{"goodsId", 31}, {"price", 88.6}});
    row.delegate = recorder;
    row.layoutCellWithSubGoodsArray({goods});
    EXPECT_FALSE(row.goodsViews[0]->isHidden());
    EXPECT_TRUE(row.goodsViews[1]->isHidden());
    EXPECT_EQ(row.priceLabels[0]->text(), "￥89");
    row.tapInGoodsView(*row.goodsViews[0]);
    // Tapping the hidden right view sends nothing, so events holds only 31.
    row.tapInGoodsView(*row.goodsViews[1]);
    EXPECT_EQ(recorder->events, QStringList{"31"});
    // The similar-goods row has a fixed height of 155, whatever it holds.
    EXPECT_DOUBLE_EQ(SimilarGoodsCell::heightForCell(), 155);
}

TEST_F(DetailRowsTest, PropertyRow)
{
    auto row = GoodsPropertyCell::create();
    row->layoutCellWithName(QStringLiteral("面料"), QStringLiteral("聚酯纤维 95%"));
    EXPECT_EQ(row->nameLabel.lock()->text(), "面料");
    EXPECT_EQ(row->valueLabel.lock()->text(), "聚酯纤维 95%");
    // A half-point rule under the name and value.
    EXPECT_DOUBLE_EQ(row->lineView.lock()->height(), 0.5);
}

} // namespace
