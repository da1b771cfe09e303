// The talent lists and their cards: the request of each type, paging, the
// pull to refresh, rows and taps, and the cards' pictures.

#include "tests/content/content_support.h"

#include "content/talents/StyleTalentListViewController.h"
#include "content/talents/TalentCells.h"

#include "core/QOVATalentData.h"
#include "platform/views/label.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using List = StyleTalentListViewController;
using contenttest::keyed;
using contenttest::okReply;
using contenttest::ScreenSize;

// The file name is the id, so tests can match requests and pictures by "/id.jpg".
QString pic(int id)
{
    return QStringLiteral("http://127.0.0.1:8080/img/o/dress-B23A48/%1.jpg").arg(id);
}

// Turns ids into a keyed list of image maps, the form a talent record reads its hot and new suits
// from.
QVariantMap pictures(const QList<int>& ids)
{
    QVariantList list;
    for (int id : ids)
        list << QVariantMap{{"image", pic(id)}};
    return keyed(list);
}

// One service record with fixed counts 12, 340 and 56 and a description. By default the hot
// picture is 1 and the newest are 2, 3, 4.
QVariantMap talent(qint64 id, int userType = 1, const QList<int>& hot = {1}, const QList<int>& newest = {2, 3, 4})
{
    return {{"userId", id}, {"username", QStringLiteral("达人%1").arg(id)}, {"userType", userType}, {"suitCount", 12},
            {"fansCount", 340}, {"goodCount", 56}, {"talentDescription", "搭配爱好者"},
            {"hotSuitList", pictures(hot)}, {"newSuitList", pictures(newest)}};
}

// Ids run from first upward, so page(5, 10) repeats talents 5 to 10 of page(1, 10).
QByteArray page(int first, int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << talent(first + i);
    return okReply(keyed(list));
}

// Parses talent 7 with the hot and newest picture ids a test picks.
std::shared_ptr<QOVATalentData> record(const QList<int>& hot, const QList<int>& newest)
{
    return std::make_shared<QOVATalentData>(talent(7, 1, hot, newest));
}

class TalentListTest : public contenttest::ContentScreenTest {
protected:
    // Queues the reply before showing, since the list asks on appearing; settle then lets the
    // request and the rows finish.
    std::shared_ptr<List> open(const QString& title, int type, const QString& method, const QByteArray& reply)
    {
        answer(method, reply);
        auto list = std::make_shared<List>(title, type);
        show(list);
        settle();
        return list;
    }
    // Asks section 0 through the list's own table method, so a load-more row is counted.
    int rows(const std::shared_ptr<List>& list) { return list->numberOfRowsInSection(*list->tableView, 0); }
};

// Style types send style equal to the type; 6 and 7 send role 2 and 1; 8 sends its title as
// category. A type-8 list titled 店主 ends up with styleType 9. Every request asks pageSize 10, and
// type 12 sends no request at all.
TEST_F(TalentListTest, EachTypeAsksItsListWithItsParameters)
{
    const struct {
        const char* title;
        int type;
        const char* method;
        const char* param;
        const char* value;
        int effectiveType;
    } cases[] = {
        {"甜美风达人", 1, "talent.getStyleList", "style", "1", 1},
        {"轻熟风达人", 5, "talent.getStyleList", "style", "5", 5},
        {"时尚红人", 6, "talent.getRoleList", "role", "2", 6},
        {"时尚店主", 7, "talent.getRoleList", "role", "1", 7},
        {"穿搭控", 8, "social.getCategoryUserList", "category", "穿搭控", 8},
        {"店主", 8, "social.getCategoryUserList", "category", "店主", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        transport->clearRequests();
        auto list = open(QString::fromUtf8(c.title), c.type, QString::fromUtf8(c.method), page(1, 2));
        EXPECT_EQ(list->styleType, c.effectiveType);
        EXPECT_EQ(method(), QString::fromUtf8(c.method));
        EXPECT_EQ(lastParam(QString::fromUtf8(c.param)), QString::fromUtf8(c.value));
        EXPECT_EQ(lastParam("pageSize"), "10");
        EXPECT_EQ(list->naviBar->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(rows(list), 2);
    }
    transport->clearRequests();
    auto none = std::make_shared<List>(QStringLiteral("其他"), 12);
    show(none);
    settle();
    EXPECT_EQ(transport->requestCount(), 0) << "a type outside 1 to 9 asks nothing";
}

// Three talents give three rows. Four add a 30-high load-more row at index 4, so five rows. Talent
// rows take the card's rowHeight, style or ranking by type.
TEST_F(TalentListTest, TheLoadMoreRowComesWithMoreThanThreeTalents)
{
    auto three = open("甜美风达人", 1, "talent.getStyleList", page(1, 3));
    EXPECT_EQ(rows(three), 3);
    auto four = open("甜美风达人", 1, "talent.getStyleList", page(1, 4));
    ASSERT_EQ(rows(four), 5);
    EXPECT_TRUE(std::dynamic_pointer_cast<QOVALoadMoreCell>(four->cellForRowAtIndexPath(*four->tableView, {0, 4})));
    EXPECT_DOUBLE_EQ(four->heightForRowAtIndexPath(*four->tableView, {0, 4}), 30);
    EXPECT_DOUBLE_EQ(four->heightForRowAtIndexPath(*four->tableView, {0, 0}), StyleTalentCell::rowHeight());
    auto ranking = open("时尚红人", 6, "talent.getRoleList", page(1, 4));
    EXPECT_DOUBLE_EQ(ranking->heightForRowAtIndexPath(*ranking->tableView, {0, 0}), RankingTalentCell::rowHeight());
}

// Page 2 (talents 5 to 14) is appended with its repeats, giving 10 + 10 = 20. An empty page ends
// paging, so a further loadMoreData sends nothing. refreshData replaces the list with the 4 new
// talents and turns paging back on.
TEST_F(TalentListTest, PagesAppendRepeatsAndAnEmptyPageEndsThePaging)
{
    auto list = open("甜美风达人", 1, "talent.getStyleList", page(1, 10));
    ASSERT_EQ(list->dataArray().size(), 10);
    answer("talent.getStyleList", page(5, 10));
    list->loadMoreData();
    settle();
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_EQ(list->dataArray().size(), 20) << "talents 5..10 twice";
    answer("talent.getStyleList", page(1, 0));
    list->loadMoreData();
    settle();
    EXPECT_FALSE(list->isMoreTalent());
    EXPECT_EQ(list->loadMoreCell()->morePromptLabel->text(), "没有更多数据啦～");
    const int asked = sent("talent.getStyleList");
    list->loadMoreData();
    settle();
    EXPECT_EQ(sent("talent.getStyleList"), asked);
    // A refresh replaces the list when its page arrives and pages again.
    answer("talent.getStyleList", page(100, 4));
    list->refreshData();
    settle();
    EXPECT_EQ(list->dataArray().size(), 4);
    EXPECT_TRUE(list->isMoreTalent());
}

// A 40-point pull keeps the pull prompt and refreshes nothing on release. 41 shows the release
// prompt and sends one request. Each pass resets the offset to 0 so the next starts level.
TEST_F(TalentListTest, ReleasingThePullRefreshesOnlyBeyondForty)
{
    auto list = open("甜美风达人", 1, "talent.getStyleList", page(1, 5));
    for (const double pull : {40.0, 41.0}) {
        SCOPED_TRACE(pull);
        const int before = sent("talent.getStyleList");
        list->tableView->setContentOffset({0, -pull});
        list->scrollViewDidScroll(*list->tableView);
        EXPECT_EQ(list->refreshHeader->refreshPromptLabel->text(), pull > 40 ? "松开即可更新" : "下拉可更新");
        list->scrollViewDidEndDragging(*list->tableView, false);
        settle();
        EXPECT_EQ(sent("talent.getStyleList"), before + (pull > 40 ? 1 : 0));
        list->tableView->setContentOffset({0, 0});
        list->scrollViewDidScroll(*list->tableView);
    }
}

// A failed page 2 keeps isLoading true until its tip, within 2.1 seconds. It then leaves the 5
// rows and currentPage 1 as they were.
TEST_F(TalentListTest, AFailedPageKeepsTheRowsAndTipsLater)
{
    auto list = open("时尚红人", 6, "talent.getRoleList", page(1, 5));
    answer("talent.getRoleList", feedstest::serviceError(QStringLiteral("稍后再试")));
    list->loadMoreData();
    runUntilIdle();
    EXPECT_TRUE(list->isLoading());
    advance(2.1);
    EXPECT_FALSE(list->isLoading());
    EXPECT_EQ(presenter->tips, QStringList{"稍后再试"});
    EXPECT_EQ(list->dataArray().size(), 5);
    EXPECT_EQ(list->currentPage(), 1);
}

// userType picks the screen: 2 and 4 open the star page with their type, 8 the brand page, 16 the
// shopkeeper profile and 1 the diary. Id 0 and row 6, past the six talents, open nothing, so five
// entries remain.
TEST_F(TalentListTest, ARowOpensTheUsersPageByTypeAndReservedIdsNothing)
{
    QStringList opened;
    auto& d = screens::directory();
    d.content.star.fill([&](qint64 id, int type) -> screens::Screen { opened << QStringLiteral("star %1 %2").arg(id).arg(type); return nullptr; });
    d.content.brandStar.fill([&](qint64 id, int) -> screens::Screen { opened << QStringLiteral("brand %1").arg(id); return nullptr; });
    d.profile.shopkeeperProfile.fill([&](qint64 id) -> screens::Screen { opened << QStringLiteral("shop %1").arg(id); return nullptr; });
    d.profile.diary.fill([&](qint64 id) -> screens::Screen { opened << QStringLiteral("diary %1").arg(id); return nullptr; });
    QVariantList talents{talent(11, 2), talent(12, 8), talent(13, 16), talent(14, 1), talent(0, 2), talent(15, 4)};
    auto list = open("穿搭控", 8, "social.getCategoryUserList", okReply(keyed(talents)));
    for (int row = 0; row <= 6; ++row)
        list->didSelectRowAtIndexPath(*list->tableView, {0, row});
    EXPECT_EQ(opened, (QStringList{"star 11 2", "brand 12", "shop 13", "diary 14", "star 15 4"}));
}

// The newest pictures fill left then right, skipping the one equal to the hot picture; unfilled
// sides stay empty. With hot 2 and newest 1, 2, 3 they are 1 and 3.
TEST_F(TalentListTest, StyleCardsSkipTheHotPictureAmongTheNewest)
{
    const struct {
        const char* name;
        QList<int> hot, newest;
        int left, right; // 0: none
    } cases[] = {
        {"hot is the newest", {1}, {1, 2, 3}, 2, 3},
        {"hot is the second newest", {2}, {1, 2, 3}, 1, 3},
        {"hot elsewhere", {9}, {1, 2, 3}, 1, 2},
        {"one newest", {9}, {1}, 1, 0},
        {"no newest", {9}, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList newest;
        for (int id : c.newest)
            newest << pic(id);
        const auto small = StyleTalentCell::smallPictures(pic(c.hot.first()), newest);
        EXPECT_EQ(small.left, c.left ? pic(c.left) : QString());
        EXPECT_EQ(small.right, c.right ? pic(c.right) : QString());
    }
    // With no pictures all three covers hide. With a hot one the big cover shows at once, and the
    // right picture shows only after the loop runs.
    auto cell = std::make_shared<StyleTalentCell>();
    cell->setTalentData(record({}, {}));
    EXPECT_TRUE(cell->bigCoverImageView->isHidden());
    EXPECT_TRUE(cell->leftCoverImageView->isHidden());
    EXPECT_TRUE(cell->rightCoverImageView->isHidden());
    cell->setTalentData(record({1}, {1, 2, 3}));
    EXPECT_FALSE(cell->bigCoverImageView->isHidden());
    EXPECT_EQ(cell->countLabel->text(), "搭配:12  粉丝:340  收到56个喜欢");
    runUntilIdle();
    EXPECT_FALSE(cell->rightCoverImageView->isHidden()) << "the right picture after the left one";
}

// Pictures load left, middle, right in turn, and two newest leave the right hidden. Laying out 11,
// 12, 13 and then 21 before the loop runs means the old chain never asks 12.jpg, and one newest
// hides the middle. Type 6 adds a description and puts the statistics at y 48; type 9 has a 72×24
// follow button and no description.
TEST_F(TalentListTest, RankingCardsLoadThreePicturesInTurnAndAReusedCardEndsTheOldChain)
{
    auto cell = std::make_shared<RankingTalentCell>(8);
    cell->layoutWithTalentData(record({}, {1, 2}), 8);
    EXPECT_EQ(cell->statisticLabel->text(), "搭配:12  粉丝:340  收到 56 个喜欢");
    EXPECT_FALSE(cell->talentDescriptionLabel);
    runUntilIdle();
    EXPECT_FALSE(cell->leftImageView->isHidden());
    EXPECT_FALSE(cell->middleImageView->isHidden());
    EXPECT_TRUE(cell->rightImageView->isHidden()) << "only two newest";

    // Reused mid-chain: the first talent's left picture ends after the
    // second talent was laid out; its chain starts nothing more.
    pictures->clearRequests();
    cell->layoutWithTalentData(record({}, {11, 12, 13}), 8);
    cell->layoutWithTalentData(record({}, {21}), 8);
    runUntilIdle();
    QStringList asked;
    for (const auto& r : pictures->requests())
        asked << r.url.path();
    EXPECT_FALSE(asked.join(' ').contains("/12.jpg")) << asked.join(" ").toStdString();
    EXPECT_TRUE(cell->middleImageView->isHidden());

    auto popular = std::make_shared<RankingTalentCell>(6);
    popular->layoutWithTalentData(record({}, {1}), 6);
    ASSERT_TRUE(popular->talentDescriptionLabel);
    EXPECT_EQ(popular->talentDescriptionLabel->text(), "搭配爱好者");
    EXPECT_DOUBLE_EQ(popular->statisticLabel->top(), 48);
    auto shop = std::make_shared<RankingTalentCell>(9);
    shop->layoutWithTalentData(record({}, {1}), 9);
    EXPECT_EQ(shop->followButton->frame().size, (ui::Size{72, 24}));
    EXPECT_FALSE(shop->talentDescriptionLabel);
}

// Both cards span the screen's width, 6 points in from each side, with their
// pictures and follow button at its right end, however wide the screen: the
// pictures keep their shape and the row grows with them.
TEST_F(TalentListTest, CardsFillTheWidthOfEveryScreen)
{
    // Row heights grow with the screen, e.g. 198 and 186 at 320 against about 229.43 and 207.39 at
    // 375. Each card is inset 6 on each side (width − 12) and from the top (row − 6).
    const struct {
        double width;
        double styleRow, rankingRow;
    } cases[] = {{320, 198, 186}, {375, 229.43, 207.39}, {414, 251.71, 222.56}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ScreenSize size(c.width, 667);
        const double cardWidth = c.width - 12;

        auto style = std::make_shared<StyleTalentCell>();
        style->setTalentData(record({1}, {2, 3}));
        const auto card = style->bigCoverImageView->superview();
        EXPECT_NEAR(StyleTalentCell::rowHeight(), c.styleRow, 0.01);
        EXPECT_EQ(card->frame(), (ui::Rect{{6, 6}, {cardWidth, StyleTalentCell::rowHeight() - 6}}));
        const ui::Rect big = style->bigCoverImageView->frame();
        const ui::Rect left = style->leftCoverImageView->frame(), right = style->rightCoverImageView->frame();
        EXPECT_DOUBLE_EQ(cardWidth - right.maxX(), 5);
        EXPECT_DOUBLE_EQ(card->height() - big.maxY(), 8);
        // The big picture keeps 126:176 and the small ones 81:87, bottom-aligned with it. The
        // right one ends 5 from the card's edge.
        EXPECT_NEAR(big.width() / big.height(), 126.0 / 176, 0.001);
        for (const ui::Rect& small : {left, right}) {
            EXPECT_NEAR(small.width() / small.height(), 81.0 / 87, 0.001);
            EXPECT_DOUBLE_EQ(small.maxY(), big.maxY());
        }
        EXPECT_GT(left.minX(), big.maxX());
        EXPECT_GT(right.minX(), left.maxX());
        const ui::Rect follow = style->followButton->frame();
        // At 320 the card is 308 wide, so 78 from its right edge puts the follow button at x 230,
        // as checked below.
        EXPECT_DOUBLE_EQ(cardWidth - follow.minX(), 78);
        EXPECT_LE(follow.maxX(), cardWidth - 6);
        EXPECT_LE(style->nameLabel->frame().maxX(), follow.minX());
        EXPECT_LE(style->countLabel->frame().maxX(), cardWidth);

        for (int type : {6, 7, 8}) {
            SCOPED_TRACE(type);
            auto ranking = std::make_shared<RankingTalentCell>(type);
            ranking->layoutWithTalentData(record({}, {1, 2, 3}), type);
            settle();
            EXPECT_NEAR(RankingTalentCell::rowHeight(), c.rankingRow, 0.01);
            EXPECT_EQ(ranking->containView->frame(), (ui::Rect{{6, 6}, {cardWidth, RankingTalentCell::rowHeight() - 6}}));
            const ui::Rect frames[3] = {ranking->leftImageView->superview()->frame(),
                                        ranking->middleImageView->superview()->frame(),
                                        ranking->rightImageView->superview()->frame()};
            // Ranking frames keep 96:112 from y 63, with 5-point margins left, right and bottom.
            // At 320: 5, 106 and 207 wide 96, ending at 303 = 308 − 5.
            EXPECT_NEAR(frames[0].minX(), 5, 1e-9);
            EXPECT_NEAR(cardWidth - frames[2].maxX(), 5, 1e-9);
            EXPECT_NEAR(ranking->containView->height() - frames[0].maxY(), 5, 1e-9);
            for (const ui::Rect& f : frames) {
                EXPECT_NEAR(f.width() / f.height(), 96.0 / 112, 0.001);
                EXPECT_NEAR(f.minY(), 63, 1e-9);
            }
            // A loaded picture fills its frame again.
            EXPECT_EQ(ranking->rightImageView->frame().size, frames[2].size);
            const ui::Rect follow = ranking->followButton->frame();
            // At 320 this puts the follow button at x 308 − 80 = 228.
            EXPECT_DOUBLE_EQ(cardWidth - follow.minX(), 80);
            EXPECT_LE(follow.maxX(), cardWidth - 8);
            for (const auto& text : {ranking->userNicknameLabel, ranking->statisticLabel, ranking->talentDescriptionLabel})
                if (text)
                    EXPECT_LE(text->frame().maxX(), follow.minX());
            if (c.width == 320) {
                EXPECT_EQ(frames[1], (ui::Rect{{106, 63}, {96, 112}}));
                EXPECT_EQ(follow.origin, (ui::Point{228, 12}));
            }
        }
        if (c.width == 320)
            EXPECT_EQ(style->followButton->frame().origin, (ui::Point{230, 8}));
    }
}

// A record marked isSelf shows 我自己 on the follow button and turns off touches on it.
TEST_F(TalentListTest, TheOwnCardsFollowButtonReadsMyself)
{
    auto own = record({1}, {2});
    own->isSelf = true;
    auto cell = std::make_shared<StyleTalentCell>();
    cell->setTalentData(own);
    EXPECT_EQ(cell->followButton->titleLabel()->text(), "我自己");
    EXPECT_FALSE(cell->followButton->isUserInteractionEnabled());
}

} // namespace
