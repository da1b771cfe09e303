// The activity theme: its section map, header views, tiles with their likes
// and badges, the related rows, collecting and the comment count.

#include "tests/content/content_support.h"

#include "content/ContentInstall.h"
#include "content/activity_theme/ActivityHeaderViews.h"
#include "content/activity_theme/ActivityTiles.h"
#include "content/activity_theme/MediaActivityViewController.h"

#include "core/QOVAExpressData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "core/StartupContentData.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using contenttest::keyed;
using contenttest::okReply;
using Activity = MediaActivityViewController;

// One group record. Type 1 carries its items under "suits" and any other type under "goodsList".
// Each item has both a suit id (100+i) and a goods id (200+i), so one list serves either kind. The
// price 99.9 is also what priceText rounds.
QVariantMap groupDict(int type, int items, const QString& title = QStringLiteral("组"))
{
    QVariantList list;
    for (int i = 0; i < items; ++i)
        list << QVariantMap{{"suitId", 100 + i}, {"goodsId", 200 + i}, {"userId", 7}, {"image", "http://127.0.0.1:8080/img/o/x/1.jpg"},
                            {"price", 99.9}};
    return {{"type", type}, {"title", title}, {type == 1 ? "suits" : "goodsList", keyed(list)}};
}

// Theme 364 with comments allowed, 4 comments, 0 collects and the given groups under "list".
QVariantMap themeDict(const QVariantList& groups)
{
    return {{"mediaId", 364}, {"type", 64}, {"subject", "活动"}, {"content", "说明"}, {"canComment", true},
            {"commentCount", 4}, {"collectCount", 0}, {"list", keyed(groups)}};
}

class ActivityThemeTest : public contenttest::ContentScreenTest {
protected:
    void SetUp() override
    {
        ContentScreenTest::SetUp();
        installContent();
    }
    // Opens theme 364 and lets its request finish; the reply must be queued first.
    std::shared_ptr<Activity> open()
    {
        auto screen = std::make_shared<Activity>();
        screen->setMediaId(364);
        show(screen);
        settle();
        return screen;
    }
    std::shared_ptr<TouchAbleTableView> table(const std::shared_ptr<Activity>& a) { return a->tableView.lock(); }
};

TEST_F(ActivityThemeTest, SectionsFollowTheGroups)
{
    // sectionCount(n) is 3 leading sections, 7 per group and 6 tail sections: 0 groups give 9 and
    // 3 groups give 30.
    auto none = std::make_shared<Activity>();
    EXPECT_EQ(Activity::sectionCount(0), 9);
    EXPECT_EQ(Activity::sectionCount(3), 30);

    reply(okReply(themeDict({groupDict(1, 3), groupDict(2, 5), groupDict(5, 0, "")})));
    auto a = open();
    ASSERT_TRUE(a->mediaData);
    auto t = table(a);
    ASSERT_EQ(a->numberOfSectionsInTableView(*t), 30);
    const struct {
        int section;
        IndexThreeDimension index;
    } cases[] = {{0, {0, 0, 0}}, {2, {0, 0, 2}}, {3, {1, 0, 0}}, {10, {1, 1, 0}},
                 {23, {1, 2, 6}}, {24, {2, 0, 0}}, {29, {2, 0, 5}}};
    for (const auto& c : cases)
        EXPECT_EQ(a->reIndexWithSection(c.section), c.index) << c.section;
    // Tiles sit two to a row, rounded up: 3 outfits need 2 rows and 5 goods need 3.
    EXPECT_EQ(t->numberOfRowsInSection(3 + Activity::Tiles), 2) << "3 outfits: 2 rows";
    EXPECT_EQ(t->numberOfRowsInSection(10 + Activity::Tiles), 3) << "5 goods: 3 rows";
    EXPECT_EQ(t->numberOfRowsInSection(17 + Activity::Tiles), 0) << "another kind has no goods";
    // Group 2 is type 5 with no items and an empty title, so it has no rows and a zero-height
    // title header.
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 17), 0) << "no title, no ribbon";
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 3), 50);
    // The third goods row holds only the fifth item, so its right tile is hidden.
    auto last = std::dynamic_pointer_cast<MediaActivityGoodsCell>(a->cellForRowAtIndexPath(*t, {10 + Activity::Tiles, 2}));
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->leftGoodsView->isHidden());
    EXPECT_TRUE(last->rightGoodsView->isHidden());
    auto outfits = std::dynamic_pointer_cast<MediaActivitySuitCell>(a->cellForRowAtIndexPath(*t, {3 + Activity::Tiles, 0}));
    ASSERT_TRUE(outfits);
    // The right tile of the first outfit row holds the second item, suit 101.
    EXPECT_EQ(outfits->rightSuitView->suitData->suitId, 101);

    // The tail: gap 10, collect 130, separator 15, comment button 45.
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 24), 10);
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 25), 130);
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 26), 15);
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 27), 45);
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 28), 0) << "no related themes";
    (void)none;
}

TEST_F(ActivityThemeTest, DemoThemeShowsItsGroupsAndRelatedThemes)
{
    contenttest::ScreenSize size(320, 568);
    // The demo reply has two groups, so 3 + 7×2 + 6 = 23 sections.
    answer("media.getMedia", contenttest::demoFile("media.getMedia@mediaId=364"));
    auto a = open();
    ASSERT_TRUE(a->mediaData);
    EXPECT_EQ(a->naviBarView->titleLabel->text(), QStringLiteral("晒出你的春日穿搭"));
    auto t = table(a);
    ASSERT_EQ(a->numberOfSectionsInTableView(*t), 23);
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 0), 150);
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 1), 60);
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 3 + Activity::User), 60);
    // The first group shows a 60-point user header, while the second shows none.
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 10 + Activity::User), 0) << "reserved user";
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 3 + Activity::Banner), 160);
    EXPECT_EQ(t->numberOfRowsInSection(3 + Activity::Tiles), 3);
    EXPECT_EQ(t->numberOfRowsInSection(10 + Activity::Tiles), 2);
    // The first group has a suit tag header but no goods tag, and the second group has a goods
    // tag.
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 3 + Activity::SuitTag), 45);
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 3 + Activity::GoodsTag), 0);
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 10 + Activity::GoodsTag), 45);
    // Section 21 is tail offset 4, the 30-point title of the related themes, and section 22 holds
    // their 3 rows.
    EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, 21), 30);
    EXPECT_EQ(t->numberOfRowsInSection(22), 3);
    EXPECT_NEAR(a->heightForRowAtIndexPath(*t, {22, 0}), 103.33, 0.01);
    savePicture("activity-theme.png");
}

TEST_F(ActivityThemeTest, AFailedLoadShowsTheGapAndAsksAgainOnReturn)
{
    reply(feedstest::serviceError("网络不给力"));
    auto a = open();
    EXPECT_FALSE(a->mediaData);
    EXPECT_EQ(presenter->tips, QStringList{"网络不给力"});
    auto t = table(a);
    // Without data, only the tail exists. Of its 9 sections, only the 10-point gap at section 3
    // has height, and the title falls back to "主题详情".
    ASSERT_EQ(a->numberOfSectionsInTableView(*t), 9);
    for (int s = 0; s < 9; ++s)
        EXPECT_DOUBLE_EQ(a->heightForHeaderInSection(*t, s), s == 3 ? 10 : 0) << s;
    EXPECT_EQ(a->naviBarView->titleLabel->text(), QStringLiteral("主题详情"));

    // Returning to a screen that has no theme asks again; once it has loaded, later returns send
    // nothing.
    reply(okReply(themeDict({})));
    auto other = std::make_shared<ui::ViewController>();
    nav->pushViewController(other, false);
    settle();
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(sent("media.getMedia"), 2);
    ASSERT_TRUE(a->mediaData);
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    settle();
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(sent("media.getMedia"), 2) << "a loaded theme is not asked again";
}

TEST_F(ActivityThemeTest, ARefusedCollectIsUndoneAfterTwoSeconds)
{
    const struct {
        bool collected;
        int count;
        int shownAfterTap;
    } cases[] = {{false, 0, 1}, {true, 0, 0}, {true, 5, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        QVariantMap theme = themeDict({});
        theme.insert("isCollected", c.collected);
        theme.insert("collectCount", c.count);
        reply(okReply(theme));
        auto a = open();
        // With no groups, section 4 is tail offset 1, the collect header.
        ASSERT_TRUE(a->headerView(4));
        auto label = a->collectCountLabel.lock();
        auto button = a->collectButton.lock();
        ASSERT_TRUE(label && button);
        transport->clearRequests();
        reply(feedstest::serviceError("操作失败"));
        presenter->tips.clear();
        a->collectMedia();
        EXPECT_EQ(label->text(), QString::number(c.shownAfterTap));
        EXPECT_EQ(a->mediaData->isCollected, !c.collected);
        // The button is disabled while the request is out, so the second tap sends nothing.
        EXPECT_FALSE(button->isUserInteractionEnabled());
        a->collectMedia();
        runUntilIdle();
        EXPECT_EQ(sent("media.collect") + sent("media.decollect"), 1) << "one request at a time";
        EXPECT_EQ(label->text(), QString::number(c.shownAfterTap));
        // The refusal is applied only after 2 seconds. At 1.9 s the tapped state still shows, and
        // by 2.1 s the count, state, button and tip are all restored.
        advance(1.9);
        EXPECT_EQ(label->text(), QString::number(c.shownAfterTap)) << "not yet undone";
        EXPECT_TRUE(presenter->tips.isEmpty());
        advance(0.2);
        runUntilIdle();
        EXPECT_EQ(label->text(), QString::number(c.count));
        EXPECT_EQ(a->mediaData->collectCount, c.count);
        EXPECT_EQ(a->mediaData->isCollected, c.collected);
        EXPECT_TRUE(button->isUserInteractionEnabled());
        EXPECT_EQ(presenter->tips, QStringList{"操作失败"});
        EXPECT_EQ(lastParam("method"), c.collected ? "media.decollect" : "media.collect");
    }
}

TEST_F(ActivityThemeTest, ACommentSentRaisesTheButtonsCount)
{
    screens::CommunityScreens::CommentListOptions asked;
    // The comment-list screen is replaced so the options passed to it can be inspected.
    screens::directory().community.commentListWithOptions.fill(
        [&](const screens::CommunityScreens::CommentListOptions& o) -> screens::Screen {
            asked = o;
            return std::make_shared<ui::ViewController>();
        });
    reply(okReply(themeDict({})));
    auto a = open();
    auto button = [&] {
        auto view = a->headerView(3 + Activity::Comment);
        return view ? std::dynamic_pointer_cast<ui::Button>(view->subviews().front()) : nullptr;
    };
    ASSERT_TRUE(button());
    EXPECT_EQ(button()->currentTitle(), QStringLiteral("已有4条评价，点击查看  "));
    a->goComment();
    settle();
    EXPECT_EQ(asked.commentType, 0);
    EXPECT_EQ(asked.mediaId, 364);
    EXPECT_EQ(asked.titleStr, QStringLiteral("评论"));
    ASSERT_TRUE(asked.userDoComment);
    // Calling the screen's userDoComment callback raises commentCount from 4 to 5. The button
    // title shows the new count after returning.
    asked.userDoComment(nullptr);
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(a->mediaData->commentCount, 5);
    EXPECT_EQ(button()->currentTitle(), QStringLiteral("已有5条评价，点击查看  "));

    QVariantMap closed = themeDict({});
    closed.insert("canComment", false);
    reply(okReply(closed));
    auto b = open();
    // With comments closed there is no comment header, but the collect header and separator
    // remain.
    EXPECT_FALSE(b->headerView(3 + Activity::Comment));
    EXPECT_TRUE(b->headerView(3 + Activity::Collect));
    EXPECT_TRUE(b->headerView(3 + Activity::Separator));
}

// Header views.

TEST(ActivityHeaders, BannerTextAndTagLink)
{
    // At a width of 320, a 640×320 banner is 160 high. The banner takes taps only once it has a
    // jumpLink. A record without an image has a height of 0.
    contenttest::ScreenSize size(320, 568);
    auto banner = std::make_shared<ExtraImageData>(QVariantMap{{"image", "http://x/b.jpg"}, {"width", 640}, {"height", 320}});
    EXPECT_DOUBLE_EQ(BannerImageView::heightForImageData(banner.get()), 160);
    BannerImageView view({{0, 0}, {320, 0}});
    view.setImageData(banner);
    EXPECT_DOUBLE_EQ(view.height(), 160);
    EXPECT_FALSE(view.bannerImageView->isUserInteractionEnabled()) << "no link, no taps";
    banner->jumpLink = QStringLiteral("qova://activitylist");
    view.setImageData(banner);
    EXPECT_TRUE(view.bannerImageView->isUserInteractionEnabled());
    ExtraImageData noPicture(QVariantMap{{"width", 640}, {"height", 320}});
    EXPECT_DOUBLE_EQ(BannerImageView::heightForImageData(&noPicture), 0);

    const QString line = QStringLiteral("一行说明");
    ContentView content({{0, 0}, {320, 0}});
    content.layoutWithContent(line);
    EXPECT_DOUBLE_EQ(content.height(), ContentView::heightForContent(line));
    // The content height is the label height plus 17, so empty text gives 17.
    EXPECT_DOUBLE_EQ(ContentView::heightForContent(line), content.contentLabel->height() + 17);
    EXPECT_DOUBLE_EQ(ContentView::heightForContent(QString()), 17);

    RelatedTagView tag({{0, 0}, {320, 45}});
    // A suit tag reads "更多…搭配" with type 0, and a goods tag reads "更多…单品" with type 1. Both titles
    // end in two spaces, and the arrow sits in the right half. An empty tag has an empty title,
    // and tagPressed is then called with nothing to open.
    tag.setSuitTag(QStringLiteral("春游"));
    EXPECT_EQ(tag.tagButton->currentTitle(), QStringLiteral("更多春游搭配  "));
    EXPECT_EQ(tag.type, 0);
    EXPECT_GT(tag.arrowImage->left(), tag.tagButton->width() / 2);
    RelatedTagView goodsTag({{0, 0}, {320, 45}});
    goodsTag.setGoodsTag(QStringLiteral("连衣裙"));
    EXPECT_EQ(goodsTag.tagButton->currentTitle(), QStringLiteral("更多连衣裙单品  "));
    EXPECT_EQ(goodsTag.type, 1);
    RelatedTagView empty({{0, 0}, {320, 45}});
    empty.setSuitTag(QString());
    EXPECT_TRUE(empty.tagButton->currentTitle().isEmpty());
    empty.tagPressed(); // nothing to open
}

// Tiles.

class ActivityTileTest : public contenttest::ContentScreenTest {};

TEST_F(ActivityTileTest, SizesAtThreeHundredTwentyAndRelatedRows)
{
    // At a width of 320, goods rows are 190 high and outfit rows 245. An outfit tile is 235 high,
    // and the right tile starts at 165.
    contenttest::ScreenSize size(320, 568);
    EXPECT_DOUBLE_EQ(MediaActivityGoodsCell::heightForCell(), 190);
    EXPECT_DOUBLE_EQ(MediaActivitySuitCell::heightForCell(), 245);
    MediaActivitySuitCell row;
    EXPECT_DOUBLE_EQ(row.leftSuitView->frame().size.height, 235);
    EXPECT_DOUBLE_EQ(row.rightSuitView->left(), 165);
    EXPECT_EQ(ActivityGoodsView::priceText(99.9), QStringLiteral("￥100"));

    QOVAExpressData related;
    related.advImage = "http://x/r.jpg";
    related.advWidth = 600;
    related.advHeight = 200;
    // A 600×200 related picture gives a row of about 103.33, with the image 100 high at top 7. A
    // zero width gives a height of 0.
    EXPECT_NEAR(RelatedMediaCell::heightForRelatedMedia(related), 103.33, 0.01);
    RelatedMediaCell cell;
    cell.layoutWithRelatedMedia(std::make_shared<QOVAExpressData>(related));
    EXPECT_DOUBLE_EQ(cell.mediaImage->height(), 100);
    EXPECT_DOUBLE_EQ(cell.mediaImage->top(), 7);
    cell.tapInMediaView(); // both links empty: nothing opens
    related.advWidth = 0;
    EXPECT_DOUBLE_EQ(RelatedMediaCell::heightForRelatedMedia(related), 0);

    auto suit = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 1}, {"goodsCount", 0}});
    // An outfit with no goods hides the goods icon and count. A row given a single item hides its
    // right tile.
    row.layoutCellWithSubSuitArray({suit});
    EXPECT_TRUE(row.leftSuitView->goodsIcon->isHidden());
    EXPECT_TRUE(row.leftSuitView->goodsCountLabel->isHidden());
    EXPECT_TRUE(row.rightSuitView->isHidden());
}

TEST_F(ActivityTileTest, LikesShowAtOnceAndARefusalRestoresTheHeldState)
{
    contenttest::ScreenSize size(320, 568);
    MediaActivityGoodsCell row;
    auto goods = std::make_shared<QOVAGoodsData>(QVariantMap{{"goodsId", 7}, {"price", 10}});
    row.layoutCellWithSubGoodsArray({goods});
    auto tile = row.leftGoodsView;
    EXPECT_EQ(tile->collectionLabel->text(), "0");

    // A like shows count 1 and the liked color at once. The button stays disabled until the answer
    // settles, and the request uses goods.collect.
    reply(okReply({}));
    tile->collectPressed();
    EXPECT_EQ(tile->collectionLabel->text(), "1");
    EXPECT_TRUE(goods->isCollected);
    EXPECT_EQ(tile->collectionLabel->textColor(), ui::Color::rgb255(245, 105, 108));
    EXPECT_FALSE(tile->collectButton->isUserInteractionEnabled());
    settle();
    EXPECT_TRUE(tile->collectButton->isUserInteractionEnabled());
    EXPECT_EQ(lastParam("method"), "goods.collect");

    // An unlike at 0 that fails shows 0 again and the liked state.
    goods->collectCount = 0;
    reply(feedstest::serviceError("取消失败"));
    tile->collectPressed();
    EXPECT_EQ(tile->collectionLabel->text(), "0");
    EXPECT_FALSE(goods->isCollected);
    settle();
    EXPECT_TRUE(goods->isCollected);
    EXPECT_EQ(goods->collectCount, 0);
    EXPECT_EQ(tile->collectionLabel->text(), "0");
    EXPECT_EQ(tile->collectionLabel->textColor(), ui::Color::rgb255(245, 105, 108));
    EXPECT_EQ(presenter->tips, QStringList{"取消失败"});

    // Outfits like through the outfit methods and are marked for a full reload.
    MediaActivitySuitCell suits;
    // isCompleteData is set so the test can see that a like on an outfit clears it. The like also
    // goes through suit.collectSuit and raises the count from 2 to 3.
    auto suit = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 5}, {"userId", 9}, {"collectCount", 2}});
    suit->isCompleteData = true;
    suits.layoutCellWithSubSuitArray({suit});
    reply(okReply({}));
    suits.leftSuitView->collectPressed();
    settle();
    EXPECT_EQ(suit->collectCount, 3);
    EXPECT_FALSE(suit->isCompleteData);
    EXPECT_EQ(lastParam("method"), "suit.collectSuit");
}

TEST_F(ActivityTileTest, ALateAnswerLeavesAReusedTileAlone)
{
    contenttest::ScreenSize size(320, 568);
    MediaActivityGoodsCell row;
    auto first = std::make_shared<QOVAGoodsData>(QVariantMap{{"goodsId", 1}, {"collectCount", 4}});
    auto second = std::make_shared<QOVAGoodsData>(QVariantMap{{"goodsId", 2}, {"collectCount", 9}});
    row.layoutCellWithSubGoodsArray({first});
    // The request is held so the tile can be given a new item before the answer arrives.
    transport->setHolding(true);
    loop().setIdleWaitLimit(0); // held requests are not waited for
    row.leftGoodsView->collectPressed();
    EXPECT_EQ(row.leftGoodsView->collectionLabel->text(), "5");
    // Reusing the tile shows the new item's 9 and takes likes again, even while the first like is
    // still out.
    row.layoutCellWithSubGoodsArray({second});
    EXPECT_EQ(row.leftGoodsView->collectionLabel->text(), "9");
    EXPECT_TRUE(row.leftGoodsView->collectButton->isUserInteractionEnabled()) << "the new item takes a like";
    transport->setHolding(false);
    // The refusal restores the first record to 4 and not collected, and leaves the reused tile
    // showing item 2.
    reply(feedstest::serviceError("失败"));
    transport->releaseAll();
    loop().setIdleWaitLimit(30);
    settle();
    EXPECT_EQ(first->collectCount, 4) << "the record the like was made for is restored";
    EXPECT_FALSE(first->isCollected);
    EXPECT_EQ(row.leftGoodsView->collectionLabel->text(), "9");
    EXPECT_EQ(row.leftGoodsView->goodsData, second);
}

TEST_F(ActivityTileTest, BadgeFollowsThePicturesProportions)
{
    contenttest::ScreenSize size(320, 568);
    auto icons = std::make_shared<IconListDataInfo>();
    const struct {
        int iconId;
        ui::Size picture;
        double shownHeight; // -1: hidden
    } cases[] = {{3, {40, 2}, 2}, {4, {40, 20}, 10}, {9, {40, 20}, -1}, {0, {40, 20}, -1}};
    for (const auto& c : cases) {
        auto icon = std::make_shared<IconData>();
        icon->iconId = c.iconId;
        icon->iconImage = ui::Image::fromColor(ui::Color::red(), c.picture);
        if (c.iconId != 9)
            icons->listDict.insert(QString::number(c.iconId), icon);
    }
    // The global icon list is swapped for this test's list and put back at the end, so other tests
    // see the one they had.
    auto* global = QOVAGlobalInstance::sharedInstance();
    auto kept = global->iconListDataInfo;
    global->iconListDataInfo = icons;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iconId);
        MediaActivitySuitCell row;
        auto suit = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 1}, {"image", "http://127.0.0.1:8080/img/o/x/1.jpg"}});
        suit->iconId = c.iconId;
        row.layoutCellWithSubSuitArray({suit});
        EXPECT_TRUE(row.leftSuitView->platformServiceIcon->isHidden()) << "only after the picture";
        settle();
        EXPECT_EQ(row.leftSuitView->platformServiceIcon->isHidden(), c.shownHeight < 0);
        if (c.shownHeight >= 0) {
            EXPECT_DOUBLE_EQ(row.leftSuitView->platformServiceIcon->width(), 20);
            EXPECT_DOUBLE_EQ(row.leftSuitView->platformServiceIcon->height(), c.shownHeight);
        }
    }
    global->iconListDataInfo = kept;
}

} // namespace
