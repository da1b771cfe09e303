/*
 * Tests the hot-feed row: the static rules that tie a row's height to its picture, goods strip and
 * text, and the layout a shown row gets. It also checks the like, comment, detail and share
 * actions reported to a recording delegate, and the style buttons' names, colours and strip.
 * HotRowTest puts one row in the window; show() sets the outfit, sizes the row 320 wide to
 * heightForCellWithSuitData, and runs the loop 0.3 s before checks. TearDown clears the login hook
 * and account flags that the comment test changes.
 */
#include "outfits/feeds/ImpressHotCell.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "app/QOVAAppDelegate.h"
#include "app/QOVAShareView.h"
#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "ui/QOVAImageView.h"

#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/touch_simulator.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<QOVASuitData> hotOutfit(int width, int height, int goods, const QString& text)
{
    auto suit = std::make_shared<QOVASuitData>(QVariantMap{
        {"suitId", 88}, {"userId", 15}, {"userType", 1}, {"width", width}, {"height", height}, {"goodsCount", goods},
        {"content", text}, {"image", "http://127.0.0.1:8080/img/suit/88.jpg"}, {"username", "Coco衣橱"},
        {"avatar", "http://127.0.0.1:8080/img/avatar/15.jpg"}, {"collectCount", 12}, {"commentCount", 3},
        {"readCount", 1024}, {"shareLink", "http://127.0.0.1:8080/s/88"}});
    return suit;
}

TEST(HotRowHeight, FollowsThePictureGoodsAndText)
{
    struct Case {
        int width, height, goods;
        const char* text;
        double rowHeight;
    } cases[] = {
        {600, 450, 2, "周末约会的一身", 320}, // 150-point picture, at least 200 with goods, + 120 with text
        {600, 450, 0, "", 260},               // at least 160 without goods, + 100 without text
        {600, 900, 0, "", 400},               // a tall picture counts whole
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ImpressHotCell::heightForCellWithSuitData(hotOutfit(c.width, c.height, c.goods, QString::fromUtf8(c.text))),
                         c.rowHeight)
            << c.height << " " << c.goods;
    EXPECT_DOUBLE_EQ(ImpressHotCell::pictureHeightFor(*hotOutfit(600, 450, 0, {})), 150);
}

class RecordingList : public ImpressHotCellDelegate {
public:
    // Claiming every Op makes the row call each delegate method it has.
    bool implements(Op) const override { return true; }
    // liked is formatted as 0 or 1, so the events read "like 88 0" and the like.
    void updateCollectSuitWithSuitId(qint64 suitId, qint64, bool liked) override { events << QStringLiteral("like %1 %2").arg(suitId).arg(liked); }
    void doCommentWithFeedId(qint64 suitId, qint64 userId) override { events << QStringLiteral("comment %1 %2").arg(suitId).arg(userId); }
    void enterDetailWithFeedId(qint64 suitId, qint64 userId) override { events << QStringLiteral("detail %1 %2").arg(suitId).arg(userId); }
    QStringList events;
};

class HotRowTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        list = std::make_shared<RecordingList>();
        row = std::make_shared<ImpressHotCell>();
        row->setDelegate(list, {});
        window->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
        window->addSubview(row);
    }
    void TearDown() override
    {
        // Resets the login hook and account flags that CommentNeedsARegisteredAccount changes,
        // since both are shared.
        QOVADotNetAPIManager::setAppHooks({});
        QOVAAccountStore::defaultStore()->userInfo()->userFlags = 0;
        FeedsScreenTest::TearDown();
    }
    void show(const std::shared_ptr<QOVASuitData>& suit, double top = 0)
    {
        row->setSuitData(suit);
        row->setFrame({{0, top}, {320, ImpressHotCell::heightForCellWithSuitData(suit)}});
        runUntilIdle();
        advance(0.3);
    }
    std::shared_ptr<RecordingList> list;
    std::shared_ptr<ImpressHotCell> row;
};

TEST_F(HotRowTest, CardLayoutWithAndWithoutGoods)
{
    show(hotOutfit(600, 450, 2, QStringLiteral("周末约会的一身")));
    EXPECT_DOUBLE_EQ(row->impressImageView->height(), 150);
    EXPECT_FALSE(row->goodsView->isHidden());
    // The goods strip starts 16 points above the 200 points the picture area takes with goods.
    EXPECT_DOUBLE_EQ(row->goodsView->top(), 200 - 16);
    EXPECT_EQ(row->goodsCountLabel->text(), QStringLiteral("2 件"));
    EXPECT_DOUBLE_EQ(row->userInfoView->top(), 220);
    EXPECT_EQ(row->readCountLabel->text(), QStringLiteral("1024人看过"));
    EXPECT_EQ(row->goodCountLabel->text(), "12");
    EXPECT_EQ(row->commentCountLabel->text(), "3");
    EXPECT_LE(row->contentBkgdView->frame().maxY(), ImpressHotCell::heightForCellWithSuitData(row->suitData()));
    EXPECT_GE(row->createdLabel->left(), row->nickNameLabel->right() + 5);
    feedstest::FeedsScreenTest::savePicture("hot-row-goods.png");

    show(hotOutfit(600, 450, 0, QString()));
    EXPECT_TRUE(row->goodsView->isHidden());
    // Without goods the user info moves up by 40, from 220 to 180, as the picture area floor drops
    // from 200 to 160.
    EXPECT_DOUBLE_EQ(row->userInfoView->top(), 180);
    EXPECT_LE(row->contentBkgdView->frame().maxY(), 260);
    // A picture of width 1 stands at 233⅓.
    EXPECT_DOUBLE_EQ(ImpressHotCell::pictureHeightFor(*hotOutfit(1, 1, 0, {})), 700.0 / 3);
}

TEST_F(HotRowTest, LikeWaitsForItsAnswerAndARefusalRestoresTheHeldCount)
{
    auto suit = hotOutfit(600, 450, 2, QStringLiteral("好看"));
    // An outfit that is liked with a count of 0: unliking would reach -1, so the label must stay
    // at 0.
    suit->collectCount = 0;
    suit->isCollected = true;
    show(suit);
    // Holding keeps requests unanswered until releaseAll, so the test can see the row while its
    // request is out.
    transport->setHolding(true);
    row->goodPressed();
    EXPECT_EQ(row->goodCountLabel->text(), "0") << "never below 0";
    EXPECT_FALSE(row->goodButton->isEnabled());
    EXPECT_EQ(method(), "suit.decollectSuit");
    row->goodPressed();
    EXPECT_EQ(transport->requestCount(), 1) << "a second tap before the answer does nothing";
    transport->enqueue(net::ScriptedTransport::Reply::withBody(feedstest::serviceError("稍后再试")));
    transport->releaseAll();
    runUntilIdle();
    EXPECT_TRUE(suit->isCollected);
    // The refusal restores the count held before the tap (0), not the tapped value plus one.
    EXPECT_EQ(suit->collectCount, 0) << "the count held before the tap, not 1";
    EXPECT_EQ(row->goodCountLabel->text(), "0");
    EXPECT_TRUE(row->goodButton->isEnabled());
    EXPECT_EQ(presenter->tips, QStringList{"稍后再试"});
    // The delegate hears the unlike at the tap and the like again when the refusal restores it.
    EXPECT_EQ(list->events, (QStringList{"like 88 0", "like 88 1"}));
}

TEST_F(HotRowTest, CommentNeedsARegisteredAccountAndShareOpensTheSheet)
{
    show(hotOutfit(600, 450, 2, QStringLiteral("好看")));
    int logins = 0;
    // The hook counts the times the app is asked to log in.
    QOVADotNetAPIManager::setAppHooks({[&logins] { ++logins; }});
    // With no flags the account is not registered, so commenting asks for a login and tells the
    // delegate nothing.
    QOVAAccountStore::defaultStore()->userInfo()->userFlags = 0;
    row->commentPressed();
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(list->events.isEmpty());
    QOVAAccountStore::defaultStore()->userInfo()->userFlags = UserInfo::Registered;
    row->commentPressed();
    EXPECT_EQ(list->events, QStringList{"comment 88 15"});

    ui::TouchSimulator fingers(window);
    fingers.tap(*row->impressImageView);
    // The tap reaches the delegate only after the loop runs, so 0.5 s passes before the check.
    advance(0.5);
    EXPECT_EQ(list->events.last(), "detail 88 15");

    // The sheet opens over the app's window.
    auto app = std::make_shared<QOVAAppDelegate>();
    app->window = window;
    QOVAAppDelegate::setShared(app);
    row->sharePressed();
    runUntilIdle();
    QOVAAppDelegate::setShared(nullptr);
    std::shared_ptr<QOVAShareView> sheet;
    // The sheet is found as the last share view among the window's direct subviews.
    for (const auto& view : window->subviews())
        if (auto s = std::dynamic_pointer_cast<QOVAShareView>(view))
            sheet = s;
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->paramsDict->value("shareLink").toString(), "http://127.0.0.1:8080/s/88");
}

TEST(FollowStyleButton, NamesColoursAndStrip)
{
    // Six styles are named; colours are asked by number.
    EXPECT_EQ(FollowStyleButton::styleArray().size(), 6);
    EXPECT_EQ(FollowStyleButton::colorWith(2), ui::Color::rgb255(39, 215, 253));
    EXPECT_EQ(FollowStyleButton::colorWith(6), ui::Color::rgb255(0, 0, 0));
    FollowStyleButton button({{0, 0}, {140, 100}});
    button.setPropertyWithNumber(3);
    EXPECT_EQ(button.labelView->text(), QStringLiteral("甜美"));
    EXPECT_EQ(button.maskTitleView->backgroundColor(), ui::Color::rgb255(252, 108, 105));
    // The title strip's top follows the button's height: 73 at 100 high and 93 at 120, so it stays
    // 27 above the bottom, while the label takes the full width.
    EXPECT_DOUBLE_EQ(button.maskTitleView->top(), 73);
    button.setFrame({{0, 0}, {160, 120}});
    EXPECT_DOUBLE_EQ(button.maskTitleView->top(), 93);
    EXPECT_DOUBLE_EQ(button.labelView->width(), 160);
}

} // namespace
