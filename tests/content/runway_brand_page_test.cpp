// The runway brand page and its show pair row: rows of two shows, the empty
// state, the row's geometry and taps, the header, share and comments.

#include "tests/content/runway_support.h"
#include "tests/content/star_support.h"

#include "content/runway/BrandStarViewController.h"
#include "content/runway/NewTStageBrandCell.h"

#include "core/QOVAStyleDataSource.h"
#include "core/QOVATStageData.h"
#include "core/QOVAUserData.h"
#include "platform/views/touch_simulator.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"

#include <gtest/gtest.h>

namespace {

using Page = BrandStarViewController;
using startest::keyed;
using startest::okReply;
using startest::title;

// Builds a successful list reply holding count show summaries numbered from first, placed under
// "list" through keyed; a count of 0 gives the empty list that the brand page shows as its empty
// state.
QByteArray showsReply(int first, int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << runwaytest::showSummary(first + i);
    return okReply({{"list", keyed(list)}});
}

class RunwayBrandPageTest : public runwaytest::RunwayScreenTest {
protected:
    // Both replies are queued before the page is built, so its first two requests find them. The
    // share callback records link, user id and picture as strings, which lets a test check what
    // was shared or that nothing was.
    std::shared_ptr<Page> open(const QByteArray& user, const QByteArray& shows)
    {
        answer("user.getUserInfo", user);
        answer("media.getListByUserId", shows);
        auto page = std::make_shared<Page>(8801, 8);
        page->share = [this](const QString& link, qint64 uid, const QString& picture) {
            shares << QStringList{link, QString::number(uid), picture};
        };
        // Showing and then running until idle lets both replies be handled before the test reads
        // the page.
        show(page);
        runUntilIdle();
        return page;
    }
    // Counts section 1, the shows section; section 0 is the one whose header is 260 tall.
    int rows(const std::shared_ptr<Page>& page) { return page->numberOfRowsInSection(*page->tableView, 1); }
    QList<QStringList> shares;
};

TEST_F(RunwayBrandPageTest, FiveShowsMakeThreeRowsAndTheLoadMoreRow)
{
    auto page = open(startest::userReply(8801, 8), showsReply(1, 5));
    EXPECT_EQ(method(), "media.getListByUserId");
    EXPECT_EQ(lastParam("viewUserId"), "8801");
    EXPECT_EQ(lastParam("pageSize"), "20");
    EXPECT_FALSE(page->tableView->isHidden());
    // Five shows pair into three rows (1+2, 3+4, 5 alone), and the load-more row makes four.
    ASSERT_EQ(rows(page), 4);
    auto& table = *page->tableView;
    // Row 2 holds only show 5, so it has no right data and its right tile is hidden.
    auto last = std::dynamic_pointer_cast<NewTStageBrandCell>(page->cellForRowAtIndexPath(table, {1, 2}));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->leftData->mediaId, 5);
    EXPECT_FALSE(last->rightData);
    EXPECT_TRUE(last->rTStageView->isHidden());
    EXPECT_TRUE(std::dynamic_pointer_cast<QOVALoadMoreCell>(page->cellForRowAtIndexPath(table, {1, 3})));
    // Row height is 220 scaled by screen width over 320, plus 40: 220 × 375 / 320 = 257.8125, + 40
    // = 297.8125.
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(table, {1, 0}), 297.8125) << "220 x 375 / 320 + 40";
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(table, {1, 3}), 30);
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(table, 0), 260);
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(table, 1), 0) << "no spinner strip once answered";
}

TEST_F(RunwayBrandPageTest, ABrandWithoutShowsHasOneEmptyRowAndTheShareDoesNothing)
{
    auto page = open(startest::userReply(8801, 8), showsReply(1, 0));
    ASSERT_EQ(rows(page), 1);
    auto cell = page->cellForRowAtIndexPath(*page->tableView, {1, 0});
    EXPECT_TRUE(std::dynamic_pointer_cast<NoneMyDressImpressListCell>(cell));
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*page->tableView, {1, 0}), 300);
    // With no shows there is no cover to send, so pressing share records nothing.
    page->naviBarRightPressed(*page->naviBar->rightButton);
    EXPECT_TRUE(shares.isEmpty());
}

TEST_F(RunwayBrandPageTest, RepeatedShowsAreKeptAndTheShareSendsTheFirstCover)
{
    auto page = open(startest::userReply(8801, 8), showsReply(1, 20));
    ASSERT_EQ(page->shows().size(), 20);
    // The second page, shows 11 to 30, is queued before scrolling so the page-2 request finds it.
    answer("media.getListByUserId", showsReply(11, 20));
    page->tableView->layoutIfNeeded();
    // An offset of content height minus table height puts the end of the content at the bottom of
    // the view, which brings in the load-more row and asks for page 2.
    page->tableView->setContentOffset({0, page->tableView->contentSize().height - page->tableView->height()});
    runUntilIdle();
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_EQ(page->shows().size(), 40) << "shows 11..20 twice";
    // The share takes its picture from the first show, whose cover path ends in "/1.jpg".
    page->naviBarRightPressed(*page->naviBar->rightButton);
    ASSERT_EQ(shares.size(), 1);
    EXPECT_TRUE(shares.first().at(2).endsWith("/1.jpg"));
}

TEST_F(RunwayBrandPageTest, AFailedRecordShowsAnEmptyTableAfterTheTip)
{
    // The user record fails while the show list succeeds; the table starts hidden under the
    // default title.
    auto page = open(feedstest::serviceError(QStringLiteral("品牌不存在")), showsReply(1, 5));
    EXPECT_TRUE(page->tableView->isHidden());
    EXPECT_EQ(page->naviBar->title(), "T台");
    // Moves the clock 1.1 seconds on; only after that are the tip and the table checked.
    advance(1.1);
    EXPECT_EQ(presenter->tips, QStringList{"品牌不存在"});
    EXPECT_FALSE(page->tableView->isHidden());
    EXPECT_EQ(rows(page), 0);
    EXPECT_FALSE(page->headerView());
}

TEST_F(RunwayBrandPageTest, TheHeaderIsLaidOutInThirdsAndACommentRaisesTheCount)
{
    screens::CommunityScreens::CommentListOptions board;
    // Stands in for the comment list screen: it keeps the options the page passes and opens
    // nothing.
    screens::directory().community.commentListWithOptions.fill([&](const screens::CommunityScreens::CommentListOptions& o) {
        board = o;
        return nullptr;
    });
    auto page = open(startest::userReply(8801, 8), showsReply(1, 2));
    ASSERT_TRUE(page->headerView());
    // The 85-point avatar sits 43 left of the centre: 375 / 2 − 43 = 144.5.
    EXPECT_EQ(page->header.avatarImageView->frame(), (ui::Rect{{375 / 2.0 - 43, 25}, {85, 85}}));
    EXPECT_FALSE(page->header.avatarRing);
    EXPECT_DOUBLE_EQ(page->header.nameLabel->top(), 115);
    EXPECT_DOUBLE_EQ(page->header.followButton->top(), 165);
    // Three buttons share the width less two 1-point gaps, so the second starts at (375 − 2) / 3 +
    // 1 ≈ 125.33.
    EXPECT_DOUBLE_EQ(page->header.introductionButton->left(), (375 - 2) / 3.0 + 1);
    EXPECT_EQ(title(page->header.introductionButton), "品牌介绍");
    ui::TouchSimulator(window).tap(*page->header.discussButton);
    EXPECT_EQ(board.titleStr, "林知夏 的讨论");
    ASSERT_TRUE(board.userDoComment);
    // Calling the board's sent-comment callback by hand, then laying out, leaves the discuss title
    // at "讨论 8".
    board.userDoComment(nullptr);
    page->tableView->layoutIfNeeded();
    EXPECT_EQ(title(page->header.discussButton), "讨论 8");
}

TEST_F(RunwayBrandPageTest, ATappedTileOpensItsShowAndAHiddenRightTileTakesNoTaps)
{
    QList<qint64> opened;
    // Stands in for the show detail screen and records each id asked for.
    screens::directory().content.tStageDetail.fill([&](qint64 id) -> screens::Screen {
        opened << id;
        return nullptr;
    });
    auto page = open(startest::userReply(8801, 8), showsReply(1, 3));
    page->tableView->layoutIfNeeded();
    auto first = std::dynamic_pointer_cast<NewTStageBrandCell>(page->tableView->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(first);
    ui::TouchSimulator touch(window);
    // Three shows put shows 1 and 2 in row 0, so tapping right then left opens 2 and then 1.
    touch.tap(*first->rTStageView);
    touch.tap(*first->lTStageView);
    EXPECT_EQ(opened, (QList<qint64>{2, 1}));

    // A row given one show after two: the right tile hides and takes no tap;
    // given two again, it shows the new show.
    auto row = std::make_shared<NewTStageBrandCell>();
    // The row reports taps to the page through this delegate, with no table behind it.
    row->delegate = std::static_pointer_cast<QOVASelectTStageDelegate>(page);
    auto a = std::make_shared<QOVATStageData>(runwaytest::showSummary(7));
    auto b = std::make_shared<QOVATStageData>(runwaytest::showSummary(8));
    row->layoutWithLTStageData(a, b);
    row->layoutWithLTStageData(a, nullptr);
    // After a one-show layout the right tile ignores the tap, so the count of opened shows stays
    // at two.
    row->tapTheRight();
    EXPECT_EQ(opened.size(), 2);
    row->layoutWithLTStageData(b, a);
    EXPECT_FALSE(row->rTStageView->isHidden());
    EXPECT_EQ(row->rTStageNameLabel->text(), "品牌7 2026\n春夏成衣系列"); // not "品牌72026"
}

TEST_F(RunwayBrandPageTest, ThePairRowsTilesOnA320WideScreen)
{
    contenttest::ScreenSize narrow(320, 568);
    NewTStageBrandCell row;
    EXPECT_DOUBLE_EQ(NewTStageBrandCell::rowHeight(), 260);
    // On 320 points: 10 + 145 + 10 + 145 + 10 = 320, and the 240-tall tiles with a 10-point margin
    // above and below fill the 260 row.
    EXPECT_EQ(row.lTStageView->frame(), (ui::Rect{{10, 10}, {145, 240}}));
    EXPECT_EQ(row.rTStageView->frame(), (ui::Rect{{165, 10}, {145, 240}}));
    EXPECT_EQ(row.lTStageImageView->frame(), (ui::Rect{{0, 0}, {145, 220}}));
    // The name label takes the 30 points under the 220-tall picture.
    EXPECT_EQ(row.lTStageNameLabel->frame(), (ui::Rect{{0, 220}, {145, 30}}));
}

} // namespace
