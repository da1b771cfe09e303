/*
 * Checks ImpressCollectionCell, the waterfall cell that shows an outfit's picture with an optional
 * owner row, a bar of counts and a like button. The height cases compare the static height
 * function against the picture scaled to a 145 column, plus 29 for each strip the layout shows.
 * The fixture lays a cell into the test window with a RecordingDelegate that writes each call it
 * gets as a line of text. The like tests drive the shared ScriptedTransport, holding or scripting
 * its replies, to check that a like shows at once, sends one request and is undone by a failed
 * reply.
 */
#include "outfits/feeds/ImpressCollectionCell.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVAGlobalInstance.h"
#include "core/StartupContentData.h"
#include "platform/views/touch_simulator.h"

#include <tuple>

#include <gtest/gtest.h>

namespace {

using feedstest::FeedsScreenTest;

// Every outfit here is suit 77 with a 600 by 800 picture and two goods. The owner id and the feed
// type pick which strips show. The like count and like state are set on the fields after the map
// is read.
std::shared_ptr<QOVASuitData> outfit(qint64 userId, int feedType = 0, int collectCount = 5, bool liked = false)
{
    auto suit = std::make_shared<QOVASuitData>(QVariantMap{
        {"suitId", 77}, {"userId", userId}, {"width", 600}, {"height", 800}, {"type", feedType},
        {"image", "http://127.0.0.1:8080/img/suit/77.jpg"}, {"goodsCount", 2}, {"username", "小鹿"}});
    suit->collectCount = collectCount;
    suit->isCollected = liked;
    return suit;
}

class RecordingDelegate : public QOVASelectSuitDelegate, public QOVARoundAvatarViewDelegate {
public:
    // Answering true for every operation lets the cell call each delegate method, so the recorded
    // events show every call it makes.
    bool implements(QOVASelectSuitDelegate::Op) const override { return true; }
    bool implements(QOVARoundAvatarViewDelegate::Op) const override { return true; }
    void selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override { events << "select " + QString::number(suit->suitId); }
    void clickProductButton(const std::shared_ptr<QOVASuitData>& suit) override { events << "goods " + QString::number(suit->suitId); }
    void updateCollectSuitWithSuitId(qint64 suitId, qint64, bool liked) override
    {
        // The transport's request count at the moment of the call shows the order: "requests 0"
        // means the list was told before the request was sent.
        events << QStringLiteral("like %1 %2 (requests %3)").arg(suitId).arg(liked).arg(transport->requestCount());
    }
    std::shared_ptr<net::ScriptedTransport> transport;
    QStringList events;
};

// Each expected height is the picture, 145 × 800 / 600 = 193.33, plus 29 for the counts bar and
// another 29 for the owner row. Ids 0, 1000000000 and 1000000001 get no owner row even when one is
// asked for, and feed types 2 and 4 measure as the picture alone.
TEST(OutfitCellHeight, CountsExactlyWhatTheLayoutShows)
{
    struct Case {
        qint64 userId;
        int feedType;
        bool ownerRow;
        double height;
    } cases[] = {
        {123, 0, true, 145.0 * 800 / 600 + 29 + 29},
        {123, 0, false, 145.0 * 800 / 600 + 29},
        {0, 0, true, 145.0 * 800 / 600 + 29},
        {1000000000, 0, true, 145.0 * 800 / 600 + 29},
        {1000000001, 0, true, 145.0 * 800 / 600 + 29},
        {123, 4, false, 145.0 * 800 / 600},
        {123, 2, true, 145.0 * 800 / 600},
    };
    for (const Case& c : cases) {
        const double h = ImpressCollectionCell::heightForCellWithSuitData(outfit(c.userId, c.feedType), c.ownerRow, 145);
        EXPECT_DOUBLE_EQ(h, c.height) << c.userId << " " << c.feedType << " " << c.ownerRow;
    }
    // The first case written as the number it comes to: 193.33 + 29 + 29 = 251.33.
    EXPECT_NEAR(ImpressCollectionCell::heightForCellWithSuitData(outfit(123), true, 145), 251.33, 0.005);
    // The list's row height is the height without the owner row.
    EXPECT_DOUBLE_EQ(ImpressCollectionCell::rowHeightForObject(outfit(123), 145),
                     ImpressCollectionCell::heightForCellWithSuitData(outfit(123), false, 145));
    // A picture without a size measures at 6:7 rather than dividing by 0.
    auto sizeless = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 1}, {"userId", 5}});
    // 140 × 7 / 6 = 163.33, plus the 29 of the bar.
    EXPECT_DOUBLE_EQ(ImpressCollectionCell::heightForCellWithSuitData(sizeless, false, 140), 140.0 * 7 / 6 + 29);
}

class OutfitCellTest : public FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        delegate = std::make_shared<RecordingDelegate>();
        // The delegate reads the fixture's transport so that its like lines can carry the request
        // count.
        delegate->transport = transport;
        cell = ImpressCollectionCell::initWithColumnWidth(145);
        cell->setDelegate(delegate);
        window->addSubview(cell);
        // The frame starts 0 high; show() gives it the height the static function computes, as a
        // list would.
        cell->setFrame({{10, 70}, {145, 0}});
    }
    // Lays the cell out; `settle` lets its picture come (not while the
    // service's replies are held).
    void show(const std::shared_ptr<QOVASuitData>& suit, bool ownerRow = true, bool settle = true)
    {
        cell->layoutCellWithSuitData(suit, ownerRow);
        cell->setHeight(ImpressCollectionCell::heightForCellWithSuitData(suit, ownerRow, 145));
        if (settle)
            runUntilIdle();
    }
    std::shared_ptr<RecordingDelegate> delegate;
    std::shared_ptr<ImpressCollectionCell> cell;
};

TEST_F(OutfitCellTest, OwnerRowAndBarFollowTheOutfit)
{
    show(outfit(123));
    // 193.33 is the picture's height at the 145 column. The owner row sits 28 below it and the
    // like button starts 4 above its bottom.
    const double h = 145.0 * 800 / 600;
    EXPECT_DOUBLE_EQ(cell->impressImageView->height(), h);
    EXPECT_FALSE(cell->userAvaterContainView->isHidden());
    EXPECT_DOUBLE_EQ(cell->userAvaterContainView->top(), h + 28);
    EXPECT_TRUE(cell->SeparateLine->isHidden());
    EXPECT_EQ(cell->nameLabel->text(), "小鹿");
    EXPECT_EQ(cell->avatarView->uid, 123);
    EXPECT_DOUBLE_EQ(cell->collectButton->top(), h - 4);
    EXPECT_EQ(cell->goodsLabel->text(), "2");

    // Reused for an outfit without owner: neither owner row nor line.
    show(outfit(1000000000));
    EXPECT_TRUE(cell->userAvaterContainView->isHidden());
    EXPECT_TRUE(cell->SeparateLine->isHidden());
    // Asking for no owner row brings the separating line back.
    show(outfit(1000000000), false);
    EXPECT_FALSE(cell->SeparateLine->isHidden());

    // A link tile is its picture alone, and its taps only select it.
    show(outfit(123, 4));
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             cell->goodsIcon, cell->collectionIcon, cell->SeparateLine, cell->userAvaterContainView})
        EXPECT_TRUE(v->isHidden());
    EXPECT_TRUE(cell->goodsLabel->isHidden());
    EXPECT_TRUE(cell->collectButton->isHidden());
    // Neither tap of a link tile likes it: there is one select event and no request.
    cell->doubleTapTheImageView();
    cell->tapInSuitImage();
    EXPECT_EQ(delegate->events, QStringList{"select 77"});
    EXPECT_EQ(transport->requestCount(), 0);
}

TEST_F(OutfitCellTest, BadgeFollowsItsPictureOnceThePictureCame)
{
    auto icons = std::make_shared<IconListDataInfo>();
    // Two badge pictures, 40 × 2 and 40 × 20. The first shows at its own height of 2, the second
    // at 10, and ids 3 (not in the table) and 0 stay hidden.
    for (auto [id, w, h] : {std::tuple{1, 40, 2}, std::tuple{2, 40, 20}}) {
        auto icon = std::make_shared<IconData>();
        icon->iconId = id;
        icon->iconImage = ui::Image::fromColor(ui::Color::red(), {double(w), double(h)});
        icons->listDict.insert(QString::number(id), icon);
    }
    auto* global = QOVAGlobalInstance::sharedInstance();
    // The global icon table is shared by all tests, so it is saved here and put back at the end.
    auto kept = global->iconListDataInfo;
    global->iconListDataInfo = icons;
    struct Case {
        qint64 iconId;
        bool shown;
        double height;
    } cases[] = {{1, true, 2}, {2, true, 10}, {3, false, 0}, {0, false, 0}};
    for (const Case& c : cases) {
        auto suit = outfit(123);
        suit->iconId = c.iconId;
        cell->layoutCellWithSuitData(suit, true);
        EXPECT_TRUE(cell->platformServiceIcon->isHidden()) << "hidden until the picture came";
        // Letting the loop run brings the picture, and with it the badge.
        runUntilIdle();
        EXPECT_EQ(!cell->platformServiceIcon->isHidden(), c.shown) << c.iconId;
        if (c.shown)
            EXPECT_DOUBLE_EQ(cell->platformServiceIcon->height(), c.height) << c.iconId;
    }
    global->iconListDataInfo = kept;
}

TEST_F(OutfitCellTest, TapsReachTheList)
{
    auto suit = outfit(123);
    show(suit);
    ui::TouchSimulator fingers(window);
    // A real touch on the picture goes through the cell's gesture handling rather than calling its
    // tap method.
    fingers.tap(*cell->impressImageView);
    advance(0.5); // the single tap waits for the double tap to fail
    EXPECT_EQ(delegate->events, QStringList{"select 77"});
    fingers.tap(*cell->goodsButton);
    EXPECT_EQ(delegate->events.last(), "goods 77");
    // With no goods, the goods button selects the outfit instead.
    suit->goodsCount = 0;
    show(suit);
    fingers.tap(*cell->goodsButton);
    EXPECT_EQ(delegate->events.last(), "select 77");
}

TEST_F(OutfitCellTest, LikeIsShownAtOnceAndSentOnce)
{
    auto suit = outfit(123, 0, 5, false);
    // The flag is set so that the test can see the like clear it.
    suit->isCompleteData = true;
    show(suit);
    transport->setHolding(true);
    ui::TouchSimulator fingers(window);
    // The held request leaves the cell in its waiting state: liked, count 5 + 1 = 6, detail marked
    // incomplete, and the button disabled until the reply.
    fingers.tap(*cell->collectButton);
    EXPECT_TRUE(suit->isCollected);
    EXPECT_FALSE(suit->isCompleteData);
    EXPECT_EQ(suit->collectCount, 6);
    EXPECT_EQ(cell->collectionLabel->text(), "6");
    EXPECT_FALSE(cell->collectButton->isEnabled());
    // The list hears of it before the request goes.
    EXPECT_EQ(delegate->events, QStringList{"like 77 1 (requests 0)"});
    EXPECT_EQ(method(), "suit.collectSuit");
    // viewUserId carries the owner's id, 123.
    EXPECT_EQ(lastParam("viewUserId"), "123");
    // A double tap while the request runs does nothing.
    cell->doubleTapTheImageView();
    EXPECT_EQ(transport->requestCount(), 1);
    EXPECT_TRUE(suit->isCollected);

    // A reply with result 0 keeps the liked state and the count, and re-enables the button without
    // any tip.
    transport->enqueue(net::ScriptedTransport::Reply::withBody(R"({"result":0,"msg":"","data":{}})"));
    transport->releaseAll();
    runUntilIdle();
    EXPECT_TRUE(cell->collectButton->isEnabled());
    EXPECT_TRUE(suit->isCollected);
    EXPECT_EQ(suit->collectCount, 6);
    EXPECT_TRUE(presenter->tips.isEmpty());
}

// For each case, the label shows the toggled count while the request runs and the held values
// after the service's error. Liking at 5 shows 6, unliking at 5 shows 4, and unliking at 0 stays
// at 0.
TEST_F(OutfitCellTest, FailedTogglesPutTheHeldStateBack)
{
    struct Case {
        bool liked;
        int count;
        int shownMeanwhile;
        const char* method;
    } cases[] = {
        {false, 5, 6, "suit.collectSuit"},
        {true, 5, 4, "suit.decollectSuit"},
        {true, 0, 0, "suit.decollectSuit"}, // never below 0, and back to 0 (not 1)
    };
    for (const Case& c : cases) {
        presenter->tips.clear();
        delegate->events.clear();
        auto suit = outfit(123, 0, c.count, c.liked);
        show(suit);
        // The error reply is queued before the press, so runUntilIdle delivers it.
        transport->enqueue(net::ScriptedTransport::Reply::withBody(feedstest::serviceError("操作太频繁")));
        cell->collectPressed(*cell->collectButton);
        EXPECT_EQ(cell->collectionLabel->text(), QString::number(c.shownMeanwhile));
        EXPECT_EQ(method(), c.method);
        runUntilIdle();
        EXPECT_EQ(suit->isCollected, c.liked) << c.method << c.count;
        EXPECT_EQ(suit->collectCount, c.count);
        EXPECT_EQ(cell->collectionLabel->text(), QString::number(c.count));
        // The label colour follows the restored state: pink for liked, grey otherwise.
        EXPECT_EQ(cell->collectionLabel->textColor(),
                  c.liked ? ui::Color::rgb255(245, 105, 108) : ui::Color::rgb255(153, 153, 153));
        EXPECT_TRUE(cell->collectButton->isEnabled());
        EXPECT_EQ(presenter->tips, QStringList{"操作太频繁"});
        // Two events are expected: the toggle, told at once, and the restore after the failure,
        // which carries the original state.
        ASSERT_EQ(delegate->events.size(), 2);
        EXPECT_TRUE(delegate->events.last().startsWith(QStringLiteral("like 77 %1").arg(c.liked)));
    }
}

TEST_F(OutfitCellTest, AReplyActsOnTheOutfitItToggled)
{
    auto first = outfit(123, 0, 5, false);
    auto second = outfit(456, 0, 30, false);
    second->suitId = 78;
    show(first);
    transport->setHolding(true);
    cell->collectPressed(*cell->collectButton);
    // The waterfall reuses the cell before the reply.
    show(second, true, false);
    // The cell now shows the second outfit, so its button is enabled and its label reads 30,
    // though the first outfit's request is still held.
    EXPECT_TRUE(cell->collectButton->isEnabled());
    EXPECT_EQ(cell->collectionLabel->text(), "30");
    transport->enqueue(net::ScriptedTransport::Reply::withBody(feedstest::serviceError("失败")));
    transport->releaseAll();
    runUntilIdle();
    // The failure restores the first outfit only. The cell's label keeps the second outfit's 30,
    // and the restore event names suit 77 after its one request.
    EXPECT_FALSE(first->isCollected);
    EXPECT_EQ(first->collectCount, 5);
    EXPECT_EQ(second->collectCount, 30);
    EXPECT_EQ(cell->collectionLabel->text(), "30");
    EXPECT_EQ(delegate->events.last(), "like 77 0 (requests 1)");
}

} // namespace
