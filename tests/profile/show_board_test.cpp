// The shop's recommendation strip (tiles per page, dots, the kind a tap
// reports) and the introduction card.

#include "tests/profile/profile_support.h"

#include "profile/QOVARecommendShowBoard.h"

#include "ui/QOVAImageView.h"

#include "core/QOVAGoodsInfoData.h"
#include "core/QOVASuitData.h"
#include "platform/views/label.h"
#include "tests/support/layout_checks.h"
#include "tests/support/screen_size.h"

using namespace profiletest;

namespace {

// Builds `count` suit items with ids counting up from 500, each with a picture URL on the loopback
// host; for example, 3 gives ids 500, 501 and 502.
QList<base::ObjectPtr> outfits(int count)
{
    QList<base::ObjectPtr> items;
    for (int i = 0; i < count; ++i) {
        auto suit = std::make_shared<QOVASuitData>();
        suit->suitId = 500 + i;
        suit->picUrl = QStringLiteral("http://127.0.0.1:8080/img/suit/%1.jpg").arg(500 + i);
        items << suit;
    }
    return items;
}

// Delegate that records each reported tap as an (item, kind) pair in arrival order, so a test can
// check both what was reported and how many times.
struct Taps : QOVARecommendShowBoardDelegate {
    void tapRecommendShowBoardImage(const base::ObjectPtr& item, int type) override { seen << std::make_pair(item, type); }
    QList<std::pair<base::ObjectPtr, int>> seen;
};

} // namespace

class ShowBoardTest : public ProfileTest {
protected:
    // The board is as wide as the current screen and boardHeight() tall, and it is added to the
    // window before layoutWithData receives the items and the board type.
    std::shared_ptr<QOVARecommendShowBoard> board(const QList<base::ObjectPtr>& items, int type)
    {
        auto b = std::make_shared<QOVARecommendShowBoard>(
            ui::Rect{{0, 0}, {device::info().screenWidth, QOVARecommendShowBoard::boardHeight()}});
        window->addSubview(b);
        b->layoutWithData(items, type);
        return b;
    }
};

TEST_F(ShowBoardTest, TilesPageByTwoOnAPhoneWithAtMostThreeDots)
{
    // A 320×568 phone screen for this test's scope; at that width two 135-wide tiles fill one
    // strip-wide page.
    ScreenSize size(320, 568);
    struct Case {
        int items;
        QList<bool> dotsShown;
        double contentWidth; // in strip widths
    };
    // Worked cases: 3 items fill 2 pages, so the content is 2 strips wide with two dots; 5 items
    // fill 3 pages with three dots; 1 item fits in a single strip and shows no dot.
    const Case cases[] = {
        {1, {false, false, false}, 0},
        {3, {true, true, false}, 2},
        {5, {true, true, true}, 3},
        // Four pages are laid out, but no dot shows and the strip stays on page 1.
        {7, {false, false, false}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        auto b = board(outfits(c.items), 1);
        EXPECT_EQ(b->titleLabel()->text(), "热卖搭配");
        EXPECT_EQ(b->subTitleLabel()->text(), "全部搭配");
        ASSERT_EQ(b->imageArray().size(), c.items);
        // The first tile sits 10 points in from the strip's edge, which is the same inset the
        // third tile gets at the start of page 2.
        EXPECT_EQ(b->imageArray().first()->frame(), (ui::Rect{{10, 0}, {135, 170}}));
        const double strip = b->showScrollView()->frame().size.width;
        if (c.items >= 3)
            EXPECT_DOUBLE_EQ(b->imageArray().at(2)->frame().origin.x, strip + 10) << "the third tile opens page 2";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(!b->point(i)->isHidden(), c.dotsShown.at(i)) << i;
        if (c.contentWidth > 0)
            EXPECT_DOUBLE_EQ(b->showScrollView()->contentSize().width, strip * c.contentWidth);
        else
            EXPECT_LE(b->showScrollView()->contentSize().width, strip);
        // Each case's board is taken out of the window so the next case's board does not lie on
        // top of it.
        b->removeFromSuperview();
    }
}

TEST_F(ShowBoardTest, TheDotOfThePageTurnsPink)
{
    ScreenSize size(320, 568);
    auto b = board(outfits(3), 1);
    // Pink marks the dot of the current page.
    const ui::Color pink = ui::Color::rgb255(255, 120, 166);
    EXPECT_EQ(b->point(0)->backgroundColor(), pink);
    // Moving the offset by one strip width and then calling the deceleration callback by hand acts
    // as a finished swipe to page 2; the dots are updated from that callback.
    b->showScrollView()->setContentOffset(ui::Point{b->showScrollView()->frame().size.width, 0});
    b->scrollViewDidEndDecelerating(*b->showScrollView());
    EXPECT_EQ(b->point(1)->backgroundColor(), pink);
    EXPECT_NE(b->point(0)->backgroundColor(), pink);
    // An empty list changes nothing.
    b->layoutWithData({}, 2);
    // The three tiles and the type-1 title from the first layout are still in place.
    EXPECT_EQ(b->imageArray().size(), 3);
    EXPECT_EQ(b->titleLabel()->text(), "热卖搭配");
}

TEST_F(ShowBoardTest, ATapReportsTheItemsOwnKind)
{
    auto goods = std::make_shared<QOVAGoodsInfoData>();
    goods->goodsId = 77;
    goods->picUrl = QStringLiteral("http://127.0.0.1:8080/img/goods/77.jpg");
    // Tile 0 is a suit, tile 1 is goods, and tile 2 is a user, which is neither kind.
    QList<base::ObjectPtr> mixed = outfits(1);
    mixed << goods << std::make_shared<QOVAUserData>();
    auto taps = std::make_shared<Taps>();
    auto typeOne = board(mixed, 1);
    typeOne->thisDelegate = taps;
    // A real touch on tile 1; runUntilIdle delivers it before the direct tapImageView calls, so it
    // is recorded first.
    ui::TouchSimulator(window).tap(*typeOne->imageArray().at(1));
    runUntilIdle();
    typeOne->tapImageView(0);
    typeOne->tapImageView(2); // neither kind: nothing
    typeOne->tapImageView(9); // no such tile
    // Only the goods tap and the suit tap are reported, with kinds 2 and 1, even though this
    // board's type is 1: the kind comes from the item.
    ASSERT_EQ(taps->seen.size(), 2);
    EXPECT_EQ(taps->seen.at(0).first, goods);
    EXPECT_EQ(taps->seen.at(0).second, 2);
    EXPECT_EQ(taps->seen.at(1).second, 1);
    // A type-2 board still reports a suit as kind 1; only its title changes.
    auto typeTwo = board(outfits(1), 2);
    typeTwo->thisDelegate = taps;
    typeTwo->tapImageView(0);
    EXPECT_EQ(taps->seen.last().second, 1);
    EXPECT_EQ(typeTwo->titleLabel()->text(), "热卖宝贝");
}

TEST_F(ShowBoardTest, TheIntroductionCardShowsTheShopsFacts)
{
    auto card = std::make_shared<QOVAShopKeeperIntroduceView>(ui::Rect{{0, 0}, {375, 360}});
    // Before layoutWithData, the card already shows a default style.
    EXPECT_EQ(card->styleTextLabel->text(), "日系甜美");
    QOVAUserData user;
    user.userstyle = QStringLiteral("韩系简约");
    user.userLocation = QStringLiteral("浙江省 杭州市");
    user.defaultShipName = QStringLiteral("(默认) 中通");
    user.userWeight = 48;
    card->layoutWithData(user);
    // With no description the introduction is empty; the unset height reads "0CM", and a weight of
    // 48 reads "48KG".
    EXPECT_EQ(card->introduceTextLabel->text(), "");
    EXPECT_EQ(card->styleTextLabel->text(), "韩系简约");
    EXPECT_EQ(card->destinationTextLabel->text(), "浙江省 杭州市");
    EXPECT_EQ(card->mailTextLabel->text(), "(默认) 中通");
    EXPECT_EQ(card->heightTextLabel->text(), "0CM");
    EXPECT_EQ(card->weightTextLabel->text(), "48KG");
    window->addSubview(card);
    savePicture("shopkeeper-introduction.png");
}

TEST_F(ShowBoardTest, TheIntroductionCardsRowsReadInTwoColumns)
{
    // Two phone widths, each paired with its own screen height (667 and 736).
    for (const double width : {375.0, 414.0}) {
        SCOPED_TRACE(width);
        testsupport::ScreenSize size(width, width == 375 ? 667 : 736);
        auto card = std::make_shared<QOVAShopKeeperIntroduceView>(ui::Rect{{0, 0}, {width, 360}});
        QOVAUserData user;
        user.userDescription = QStringLiteral("用心挑选每一件衣服，每周上新，支持七天无理由退换，欢迎常来逛逛");
        user.userstyle = QStringLiteral("通勤优雅");
        user.userLocation = QStringLiteral("浙江省 杭州市");
        user.defaultShipName = QStringLiteral("(默认) 圆通");
        user.userHeight = 165;
        user.userWeight = 48;
        card->layoutWithData(user);
        window->addSubview(card);
        // Each caption (by its text) beside its value.
        QHash<QString, std::shared_ptr<ui::Label>> captions;
        // Captions are found among the card's direct subviews and keyed by their text; if two
        // labels had the same text, only the last one would be kept.
        for (const auto& view : card->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view))
                captions.insert(label->text(), label);
        const std::pair<const char*, std::shared_ptr<ui::Label>> rows[] = {
            {"简介", card->introduceTextLabel}, {"风格", card->styleTextLabel},
            {"所在地", card->destinationTextLabel}, {"快递", card->mailTextLabel},
            {"身高", card->heightTextLabel}, {"体重", card->weightTextLabel},
            {"星座", card->constellationTextLabel}};
        // The caption column starts where the text of the 风格 caption starts.
        const double captionsStart = testsupport::textFrame(*captions.value(QStringLiteral("风格"))).minX();
        for (const auto& [name, value] : rows) {
            SCOPED_TRACE(name);
            const auto caption = captions.value(QString::fromUtf8(name));
            ASSERT_TRUE(caption);
            const ui::Rect captionText = testsupport::textFrame(*caption);
            const ui::Rect valueText = testsupport::textFrame(*value);
            // The captions start in one column; the values in the next, up
            // to the card's frame line.
            EXPECT_NEAR(captionText.minX(), captionsStart, 0.5);
            EXPECT_GT(value->left(), captionText.maxX());
            EXPECT_DOUBLE_EQ(value->left(), 70);
            // Each value spans from x=70 to 10 points short of the card's edge; for example, it
            // ends at 365 on the 375 card.
            EXPECT_DOUBLE_EQ(value->frame().maxX(), width - 10);
            // A value is written nearly as large as its caption, on its line.
            EXPECT_GE(value->font().pointSize, caption->font().pointSize - 1);
            EXPECT_NEAR(valueText.center().y, captionText.center().y, 1);
        }
        // No label's text is cut off, and no text is drawn over another.
        EXPECT_EQ(testsupport::cutTexts(*card), QStringList());
        EXPECT_EQ(testsupport::textsOverTexts(*card), QStringList());
        card->removeFromSuperview();
    }
}
