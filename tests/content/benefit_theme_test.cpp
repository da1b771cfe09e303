// The benefit theme: its sections and headers, paging into the theme's
// groups, where goods and coupons open, and the goods row's texts, sizes and
// taps.

#include "tests/content/content_support.h"

#include "content/ContentInstall.h"
#include "content/benefit/BenefitGoodsCell.h"
#include "content/benefit/FashionBenefitViewController.h"

#include "core/QOVACouponsData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGlobalInstance.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/touch_simulator.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVASelectGoodsDelegate.h"
#include "ui/TouchAbleTableView.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using contenttest::keyed;
using contenttest::okReply;
using Benefit = FashionBenefitViewController;

// Builds one goods record. With no group name given, the default null QString yields a generated
// name such as 组3. An explicit "" is empty but not null, so it passes through, which gives a group
// with no name.
QVariantMap goodsDict(int goodsId, int groupId, const QString& groupName = {})
{
    return {{"goodsId", goodsId}, {"name", QStringLiteral("单品%1").arg(goodsId)}, {"image", "http://127.0.0.1:8080/img/g/dress/F4A7B9/1-0.jpg"},
            {"price", 59}, {"originalPrice", 99}, {"groupId", groupId},
            {"groupName", groupName.isNull() ? QStringLiteral("组%1").arg(groupId) : groupName},
            {"suitImage", "http://127.0.0.1:8080/img/o/dress-F4A7B9/1.jpg"}, {"suitImageWidth", 600}, {"suitImageHeight", 800},
            {"buyLink", QStringLiteral("http://shop/%1").arg(goodsId)}};
}

// Builds a theme record for media 332 with every header field filled in. `keyed` turns the goods
// into a map keyed "0", "1", …, which is the list shape the service sends.
QVariantMap themeDict(const QVariantList& goods)
{
    return {{"mediaId", 332}, {"type", 32}, {"subject", "福利"}, {"brief", "简介"}, {"content", "说明文字"},
            {"briefImage", "http://127.0.0.1:8080/img/c/banner/x/1.jpg"}, {"briefImageWidth", 640}, {"briefImageHeight", 300},
            {"recommendUser", QVariantMap{{"userId", 9101}, {"userNickname", "安娜"}, {"userType", 1}}},
            {"list", keyed(goods)}};
}

// A later page carries only the goods list, with no theme fields.
QByteArray goodsPage(const QVariantList& goods)
{
    return okReply({{"list", keyed(goods)}});
}

// Runs the bench's own set-up before `installContent`, so the screen factories are installed into
// a freshly prepared directory.
class BenefitThemeTest : public contenttest::ContentScreenTest {
protected:
    void SetUp() override
    {
        ContentScreenTest::SetUp();
        installContent();
    }
    // `settle` lets the first request and its reply go through before returning. Any reply meant
    // for that request must therefore be queued before calling this.
    std::shared_ptr<Benefit> open()
    {
        auto screen = std::make_shared<Benefit>();
        screen->setMediaId(332);
        show(screen);
        settle();
        return screen;
    }
    // The reply is queued first because `show` inside `open` sends the first request.
    std::shared_ptr<Benefit> openWith(const QByteArray& firstPage)
    {
        reply(firstPage);
        return open();
    }
    // `tableView` is held weakly; `lock` gives null once the view is gone.
    std::shared_ptr<TouchAbleTableView> table(const std::shared_ptr<Benefit>& b) { return b->tableView.lock(); }
    // Moves the list so that its visible bottom lies `gap` above the content's end.
    void scrollToGap(const std::shared_ptr<Benefit>& b, double gap)
    {
        auto t = table(b);
        // Example: content 1000 high, view 568 high, gap 19 gives offset 413, so the visible
        // bottom sits at 981. `runUntilIdle` lets the scroll handling run.
        t->setContentOffset({0, t->contentSize().height - gap - t->height()});
        runUntilIdle();
    }
    // Lists goods counts per group in `groupArray` order. It needs `mediaData` to be set.
    QList<int> groupSizes(const std::shared_ptr<Benefit>& b)
    {
        QList<int> sizes;
        for (const auto& g : b->mediaData->groupArray)
            sizes << int(g->goodsArray.size());
        return sizes;
    }
};

// Ten sections here means four header sections plus two per group for three groups. Section 4+2g
// is group g's 40-high title and 5+2g holds its four goods. Cell {7, 1} is the second goods of
// group 1, which the demo data marks sold out.
TEST_F(BenefitThemeTest, DemoThemeShowsHeadersAndThreeGroups)
{
    contenttest::ScreenSize size(320, 568);
    answer("media.getMedia", contenttest::demoFile("media.getMedia@mediaId=332"));
    auto b = open();
    ASSERT_TRUE(b->mediaData);
    // The first request asks for 20 goods of media 332.
    EXPECT_EQ(lastParam("pageSize"), "20");
    EXPECT_EQ(lastParam("mediaId"), "332");
    EXPECT_EQ(b->naviBarView->titleLabel->text(), QStringLiteral("会员福利专场"));
    auto t = table(b);
    EXPECT_FALSE(t->isHidden());
    // Ten sections are four header sections plus two for each of the three groups.
    ASSERT_EQ(b->numberOfSectionsInTableView(*t), 10);
    EXPECT_DOUBLE_EQ(b->heightForHeaderInSection(*t, Benefit::PictureHeader), 150);
    EXPECT_GT(b->heightForHeaderInSection(*t, Benefit::TextHeader), 20);
    EXPECT_DOUBLE_EQ(b->heightForHeaderInSection(*t, Benefit::PublisherHeader), 60);
    EXPECT_DOUBLE_EQ(b->heightForHeaderInSection(*t, Benefit::CouponHeader), 0) << "no coupon strip without promotions";
    for (int group = 0; group < 3; ++group) {
        EXPECT_DOUBLE_EQ(b->heightForHeaderInSection(*t, 4 + 2 * group), 40);
        EXPECT_EQ(t->numberOfRowsInSection(5 + 2 * group), 4);
        EXPECT_DOUBLE_EQ(b->heightForHeaderInSection(*t, 5 + 2 * group), 0);
    }
    auto cell = std::dynamic_pointer_cast<BenefitGoodsCell>(b->cellForRowAtIndexPath(*t, {7, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->detailButton->currentTitle(), QStringLiteral("已抢光"));
    // No tip means the load raised no error message.
    EXPECT_TRUE(presenter->tips.isEmpty());
    savePicture("benefit-theme.png");

    // An empty page ends the paging.
    answer("media.getMedia", goodsPage({}));
    // Scrolling to the very end asks for page 2. That page comes back empty, which sets
    // `noMoreData`, and the second scroll then sends nothing.
    scrollToGap(b, 0);
    settle();
    EXPECT_EQ(sent("media.getMedia"), 2);
    EXPECT_EQ(lastPage(), "2");
    EXPECT_TRUE(b->mediaData->noMoreData);
    scrollToGap(b, 0);
    settle();
    EXPECT_EQ(sent("media.getMedia"), 2);
}

TEST_F(BenefitThemeTest, CouponStripComesFromPromotionsAndOpensTheCouponPage)
{
    std::function<void(const std::shared_ptr<QOVACouponsData>&)> tapCoupon;
    // Replaces the coupon strip factory. It keeps the screen's selection callback and returns a
    // view 85 high per coupon plus 15.
    screens::directory().promotions.couponListView.fill(
        [&](const std::shared_ptr<ui::View>&, const QList<std::shared_ptr<QOVACouponsData>>& coupons,
            std::function<void(const std::shared_ptr<QOVACouponsData>&)> selected) {
            tapCoupon = selected;
            return std::make_shared<ui::View>(ui::Rect{{0, 0}, {100, 85.0 * coupons.size() + 15}});
        });
    QStringList webPages;
    int presented = 0;
    // Records each web page address instead of opening it.
    screens::directory().uiKit.webPage.fill([&](const QString& url, bool, bool) -> screens::Screen {
        webPages << url;
        return std::make_shared<ui::ViewController>();
    });
    screens::directory().appShell.presentModalNavi.fill([&](const screens::Screen&) { ++presented; });
    answer("media.getMedia", contenttest::demoFile("media.getMedia@mediaId=332"));
    auto b = open();
    // The demo theme has two coupons: 85 × 2 + 15 = 185, so the header takes the strip's height.
    EXPECT_DOUBLE_EQ(b->heightForHeaderInSection(*table(b), Benefit::CouponHeader), 185);
    ASSERT_TRUE(tapCoupon);
    // Choosing the second coupon should open its web page once, presented modally.
    tapCoupon(b->mediaData->couponsArray.at(1));
    EXPECT_EQ(webPages, QStringList{"http://127.0.0.1:8080/coupon/612"});
    EXPECT_EQ(presented, 1);
}

// Each case changes some keys of a full theme. It then checks which headers exist and how tall
// they are.
TEST_F(BenefitThemeTest, HeadersShowOnlyWhatTheThemeCarries)
{
    contenttest::ScreenSize size(320, 568);
    const struct {
        const char* name;
        QVariantMap changes;
        bool text;
        double textHeight; // -1: taller than 20
        bool publisher;
        bool picture;
    } cases[] = {
        {"full", {}, true, -1, true, true},
        {"brief without content", {{"content", ""}}, true, 20, true, true},
        {"content without brief", {{"brief", ""}}, false, 0, true, true},
        {"publisher 1000000000", {{"recommendUser", QVariantMap{{"userId", 1000000000LL}}}}, true, -1, false, true},
        {"publisher 1000000001", {{"recommendUser", QVariantMap{{"userId", 1000000001LL}}}}, true, -1, false, true},
        {"publisher 0", {{"recommendUser", QVariantMap{}}}, true, -1, false, true},
        {"no picture", {{"briefImage", ""}}, true, -1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap theme = themeDict({goodsDict(1, 1)});
        // QVariantMap::insert replaces an existing key, so each change overrides the default
        // field.
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            theme.insert(it.key(), it.value());
        auto b = openWith(okReply(theme));
        auto t = table(b);
        EXPECT_EQ(bool(b->headerView(Benefit::TextHeader)), c.text);
        if (c.textHeight >= 0)
            EXPECT_DOUBLE_EQ(b->heightForHeaderInSection(*t, Benefit::TextHeader), c.textHeight);
        else
            EXPECT_GT(b->heightForHeaderInSection(*t, Benefit::TextHeader), 20);
        EXPECT_EQ(bool(b->headerView(Benefit::PublisherHeader)), c.publisher);
        EXPECT_DOUBLE_EQ(b->heightForHeaderInSection(*t, Benefit::PublisherHeader), c.publisher ? 60 : 0);
        EXPECT_EQ(bool(b->headerView(Benefit::PictureHeader)), c.picture);
    }
}

TEST_F(BenefitThemeTest, ATallerPictureShowsItsLowerPart)
{
    contenttest::ScreenSize size(320, 568);
    // Every picture request gets a 600×900 grey JPEG, which is taller than the 2:1 size the theme
    // declares.
    pictures->setResponder([](const net::HttpRequest&) {
        QImage image(600, 900, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return std::optional(net::ScriptedTransport::Reply::withBody(jpeg, 200, "image/jpeg"));
    });
    QVariantMap theme = themeDict({goodsDict(1, 1)});
    // The declared size is now 600×300, so at 320 points wide the header is 320 × 300 / 600 = 160
    // high.
    theme.insert("briefImageWidth", 600);
    auto b = openWith(okReply(theme));
    auto header = b->headerView(Benefit::PictureHeader);
    ASSERT_TRUE(header);
    EXPECT_DOUBLE_EQ(header->height(), 160);
    // Once the real 600×900 picture arrives, it is scaled to 320 wide, which makes it 480 high.
    // Placing it at y = −320 keeps its bottom 160 points flush with the header, so only the lower
    // third shows.
    settle();
    ASSERT_EQ(header->subviews().size(), 1u);
    const ui::Rect frame = header->subviews().front()->frame();
    EXPECT_NEAR(frame.origin.y, -320, 0.01);
    EXPECT_NEAR(frame.size.height, 480, 0.01);
}

TEST_F(BenefitThemeTest, LaterPagesJoinTheirGroupsWithoutRepeatingGoods)
{
    // Goods 3's group name is passed as "", so section 8, the title of the third group, gets no
    // header.
    auto b = openWith(okReply(themeDict({goodsDict(1, 1), goodsDict(2, 2), goodsDict(3, 3, "")})));
    auto t = table(b);
    ASSERT_EQ(b->numberOfSectionsInTableView(*t), 10);
    EXPECT_DOUBLE_EQ(b->heightForHeaderInSection(*t, 8), 0) << "a group without a name has no title";

    // Goods 1 again in group 1 is dropped; goods 2 in group 1 is new there;
    // group 4 opens at the end.
    reply(goodsPage({goodsDict(1, 1), goodsDict(2, 1), goodsDict(4, 2), goodsDict(5, 4)}));
    scrollToGap(b, 0);
    settle();
    EXPECT_EQ(lastPage(), "2");
    EXPECT_EQ(groupSizes(b), (QList<int>{2, 2, 1, 1}));
    EXPECT_EQ(b->numberOfSectionsInTableView(*t), 12);
    EXPECT_EQ(t->numberOfRowsInSection(5), 2);
    EXPECT_EQ(b->mediaData->currentPage, 2);
    EXPECT_FALSE(b->mediaData->isLoading);
}

TEST_F(BenefitThemeTest, TheNextPageIsAskedWithinTwentyPointsOnceAtATime)
{
    // A full first page of 20 goods leaves paging open.
    QVariantList goods;
    for (int i = 0; i < 20; ++i)
        goods << goodsDict(i + 1, 1);
    auto b = openWith(okReply(themeDict(goods)));
    ASSERT_EQ(sent("media.getMedia"), 1);

    // Held requests go unanswered until released. That keeps page 2 loading while further scrolls
    // are tried.
    transport->setHolding(true);
    loop().setIdleWaitLimit(0); // held requests are not waited for
    scrollToGap(b, 21);
    EXPECT_EQ(sent("media.getMedia"), 1) << "21 points from the end";
    // The trigger lies between 21 and 19 points from the end.
    scrollToGap(b, 19);
    EXPECT_EQ(sent("media.getMedia"), 2) << "19 points from the end";
    EXPECT_TRUE(b->mediaData->isLoading);
    scrollToGap(b, 5);
    scrollToGap(b, 0);
    EXPECT_EQ(sent("media.getMedia"), 2) << "a page is loading";
    transport->setHolding(false);
    // The page-2 reply is queued before the held request is let go, so the released request
    // receives it. The idle wait is restored afterwards so `settle` waits for the reply's
    // handling.
    reply(goodsPage({goodsDict(30, 1)}));
    transport->releaseAll();
    loop().setIdleWaitLimit(30);
    settle();
    EXPECT_FALSE(b->mediaData->isLoading);
    // 20 goods from page 1 plus goods 30 from page 2 give 21.
    EXPECT_EQ(groupSizes(b), QList<int>{21});
}

TEST_F(BenefitThemeTest, AFailedLaterPageIsAskedAgainAtTheNextScroll)
{
    auto b = openWith(okReply(themeDict({goodsDict(1, 1), goodsDict(2, 1)})));
    // Page 2 fails. `currentPage` stays 1 and `isLoading` is cleared, so the page can be asked for
    // again. No tip is shown for a failed later page.
    failNetwork();
    scrollToGap(b, 0);
    settle();
    EXPECT_EQ(lastPage(), "2");
    EXPECT_FALSE(b->mediaData->noMoreData);
    EXPECT_EQ(b->mediaData->currentPage, 1);
    EXPECT_FALSE(b->mediaData->isLoading);
    EXPECT_TRUE(presenter->tips.isEmpty());

    reply(goodsPage({goodsDict(3, 1)}));
    // A gap of 10 is within the 20-point trigger. The third request again asks for page 2.
    scrollToGap(b, 10);
    settle();
    EXPECT_EQ(sent("media.getMedia"), 3);
    EXPECT_EQ(lastPage(), "2");
    EXPECT_EQ(groupSizes(b), QList<int>{3});
}

// A theme record handed to the screen whole brings its own paging state: the
// screen pages on from the record's last page, or not at all once it is
// complete.
TEST_F(BenefitThemeTest, AThemeHandedOverPagesOnFromItsOwnLastPage)
{
    // `asked` is how many requests one scroll to the end should send.
    struct Case {
        int currentPage;
        bool noMoreData;
        int asked;
    };
    // Case {3, false, 1} should ask for page 4. Case {1, true, 0} is complete and should ask for
    // nothing.
    for (const Case& c : {Case{3, false, 1}, Case{1, true, 0}}) {
        SCOPED_TRACE(c.currentPage);
        auto media = std::make_shared<QOVAMediaBenefitData>(themeDict({goodsDict(1, 1), goodsDict(2, 1)}));
        media->currentPage = c.currentPage;
        media->noMoreData = c.noMoreData;
        auto b = std::make_shared<Benefit>();
        b->setMediaId(332);
        // The record is set before `show`, so showing it sends no first request.
        b->mediaData = media;
        const int before = sent("media.getMedia");
        // A reply is queued only when a request is expected, so none is left over for a later
        // case.
        if (c.asked)
            reply(goodsPage({goodsDict(3, 1)}));
        show(b);
        settle();
        EXPECT_EQ(sent("media.getMedia"), before) << "the record is shown as it is";
        scrollToGap(b, 0);
        settle();
        EXPECT_EQ(sent("media.getMedia"), before + c.asked);
        if (c.asked) {
            EXPECT_EQ(lastPage(), QString::number(c.currentPage + 1));
            EXPECT_EQ(media->currentPage, c.currentPage + 1);
            EXPECT_EQ(groupSizes(b), QList<int>{3});
        }
        EXPECT_FALSE(media->isLoading);
    }
}

TEST_F(BenefitThemeTest, AFailedFirstPageLeavesAnEmptyUntitledList)
{
    // With the network failing, the first page never arrives. `mediaData` stays null, only the
    // four header sections exist (all 0 high), and the title stays empty.
    failNetwork();
    auto b = open();
    auto t = table(b);
    EXPECT_FALSE(b->mediaData);
    EXPECT_FALSE(t->isHidden());
    EXPECT_EQ(b->numberOfSectionsInTableView(*t), 4);
    for (int s = 0; s < 4; ++s)
        EXPECT_DOUBLE_EQ(b->heightForHeaderInSection(*t, s), 0);
    EXPECT_EQ(b->naviBarView->titleLabel->text(), QString());
    EXPECT_TRUE(presenter->tips.isEmpty());
    // Without a record no paging is asked, so the count stays at the first request.
    scrollToGap(b, 0);
    EXPECT_EQ(sent("media.getMedia"), 1);
}

TEST_F(BenefitThemeTest, GoodsOpenAsShopPageOnlyWithTheThemePagesBit)
{
    const struct {
        int goodsOpenSwitch;
        bool shopPage;
    } cases[] = {{0, false}, {1, false}, {4, false}, {2, true}, {7, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goodsOpenSwitch);
        QStringList webPages;
        int presented = 0;
        QList<qint64> details;
        screens::directory().uiKit.webPage.fill([&](const QString& url, bool, bool) -> screens::Screen {
            webPages << url;
            return std::make_shared<ui::ViewController>();
        });
        screens::directory().appShell.presentModalNavi.fill([&](const screens::Screen&) { ++presented; });
        // The detail factory records the id and returns no screen.
        screens::directory().goods.goodsDetail.fill([&](qint64 goodsId) -> screens::Screen {
            details << goodsId;
            return nullptr;
        });
        QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch = c.goodsOpenSwitch;
        auto b = std::make_shared<Benefit>();
        b->selectGoodsWithGoodsData(std::make_shared<BenefitGoodsData>(goodsDict(71, 1)));
        EXPECT_EQ(webPages, c.shopPage ? QStringList{"http://shop/71"} : QStringList{});
        EXPECT_EQ(presented, c.shopPage ? 1 : 0);
        EXPECT_EQ(details, c.shopPage ? QList<qint64>{} : QList<qint64>{71});
    }
}

// The row.

class Listener : public QOVASelectGoodsDelegate {
public:
    // Reports only `SelectGoods` as implemented and records each selected goods id.
    bool implements(Op op) const override { return op == Op::SelectGoods; }
    void selectGoodsWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods) override { selected << goods->goodsId; }
    QList<qint64> selected;
};

TEST(BenefitGoodsRow, PriceTexts)
{
    const struct {
        double amount;
        const char* text;
    } cases[] = {{12.34, "￥12.3"}, {12.05, "￥12.1"}, {12.00, "￥12"},  {128.5, "￥129"}, {99.5, "￥99.5"},
                 {100.5, "￥101"},  {100, "￥100"},    {0.5, "￥0.5"},   {100.009, "￥100"}, {9.96, "￥10.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(BenefitGoodsCell::priceText(c.amount), QString::fromUtf8(c.text)) << c.amount;
}

TEST(BenefitGoodsRow, HeightFollowsTheOutfitAndTheName)
{
    contenttest::ScreenSize size(320, 568);
    // At 320 wide the outfit picture is 146 wide, so 600×700 gives 146 × 700 / 600 ≈ 170.33. The
    // row adds 87 for 257.33.
    BenefitGoodsData noName(QVariantMap{{"suitImageWidth", 600}, {"suitImageHeight", 700}});
    EXPECT_NEAR(BenefitGoodsCell::outfitHeight(noName), 170.33, 0.01);
    EXPECT_NEAR(BenefitGoodsCell::heightForCellWithGoodsData(noName), 257.33, 0.01);

    BenefitGoodsData noSizes(QVariantMap{});
    EXPECT_NEAR(BenefitGoodsCell::outfitHeight(noSizes), 146.0 * 7 / 6, 0.01) << "6:7 without sizes";

    // A long name on a short 2:1 outfit makes the name side taller. Here the picture column
    // becomes name height + 139, and the row adds 87 to that.
    BenefitGoodsData longName(QVariantMap{{"name", "春季新款韩版宽松百搭显瘦长款针织开衫外套女"},
                                          {"suitImageWidth", 600}, {"suitImageHeight", 300}});
    const double nameH = BenefitGoodsCell::nameHeight(longName);
    EXPECT_GT(nameH, 40) << "three lines or more";
    EXPECT_NEAR(BenefitGoodsCell::heightForCellWithGoodsData(longName), nameH + 139 + 87, 0.01);

    // Laying out a real cell must agree with the static height. The goods picture ends at the
    // outfit's bottom, and the container plus 10 equals the row height.
    BenefitGoodsCell cell;
    cell.layoutCellWithGoodsData(std::make_shared<BenefitGoodsData>(longName));
    EXPECT_NEAR(cell.suitImage->height(), nameH + 139, 0.01);
    EXPECT_NEAR(cell.goodsImage->bottom(), cell.suitImage->bottom(), 0.01);
    EXPECT_NEAR(cell.containView->height() + 10, BenefitGoodsCell::heightForCellWithGoodsData(longName), 0.01);

    contenttest::ScreenSize wide(375, 667);
    // At 375 wide the row scale becomes 321/266 ≈ 1.207.
    EXPECT_NEAR(BenefitGoodsCell::rowScale(), 321.0 / 266, 1e-9);
}

TEST(BenefitGoodsRow, SoldOutGreysTheButtonButTheCardStillOpens)
{
    contenttest::ScreenSize size(320, 568);
    auto listener = std::make_shared<Listener>();
    auto cell = std::make_shared<BenefitGoodsCell>();
    cell->delegate = listener;
    cell->setFrame({{0, 0}, {320, 300}});

    // Not sold out, with an original price above the price. The discount shows 10 points right of
    // the price, and the original price reads ￥99.
    QVariantMap dict{{"goodsId", 5}, {"name", "裙"}, {"price", 59}, {"originalPrice", 99}};
    cell->layoutCellWithGoodsData(std::make_shared<BenefitGoodsData>(dict));
    EXPECT_EQ(cell->detailButton->currentTitle(), QStringLiteral("宝贝详情"));
    EXPECT_TRUE(cell->detailButton->isUserInteractionEnabled());
    EXPECT_FALSE(cell->disCountLabel->isHidden());
    EXPECT_EQ(cell->originPriceLabel->text(), QStringLiteral("￥99"));
    EXPECT_DOUBLE_EQ(cell->disCountLabel->left(), cell->priceLabel->right() + 10);

    ui::TouchSimulator fingers(cell);
    // Recomputed at each tap so it follows the button after each layout.
    auto buttonCentre = [&] { return cell->detailButton->convertPointTo({40, 15}, cell.get()); };
    fingers.tap(buttonCentre());
    EXPECT_EQ(listener->selected, QList<qint64>{5});

    // Sold out and with an original price equal to the price. The button turns off and both the
    // discount and the original price hide.
    dict.insert("isSoldOut", true);
    dict.insert("originalPrice", 59);
    dict.insert("goodsId", 6);
    cell->layoutCellWithGoodsData(std::make_shared<BenefitGoodsData>(dict));
    EXPECT_EQ(cell->detailButton->currentTitle(), QStringLiteral("已抢光"));
    EXPECT_FALSE(cell->detailButton->isUserInteractionEnabled());
    EXPECT_TRUE(cell->disCountLabel->isHidden()) << "no discount without a higher original price";
    EXPECT_TRUE(cell->originPriceLabel->isHidden());
    // The disabled button passes the tap to the card, which still selects goods 6.
    fingers.tap(buttonCentre());
    EXPECT_EQ(listener->selected, (QList<qint64>{5, 6})) << "the card takes the button's tap";

    // With the delegate cleared, a tap selects nothing more.
    cell->delegate.reset();
    fingers.tap(buttonCentre());
    EXPECT_EQ(listener->selected.size(), 2);
}

} // namespace
