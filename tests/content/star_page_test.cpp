// The star and brand page: the two loads in either order, the header and its
// bar, paging, share, comments, likes and the follow kept in the record.

#include "tests/content/star_support.h"
#include "tests/support/layout_checks.h"

#include "content/stars/IntroductionViewController.h"
#include "content/stars/StarViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "platform/views/touch_simulator.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/TouchAbleCollectionView.h"

#include <gtest/gtest.h>

namespace {

using contenttest::okReply;
using startest::outfitPage;
using startest::title;
using startest::userReply;
using contenttest::ScreenSize;

// Opens StarViewController for an id and type, type-2 user 5001 by default. Its share callback is
// swapped for one that records the link, the user id and the picture as texts. It runs until idle
// so both first loads have their replies.
class StarPageTest : public contenttest::ContentScreenTest {
protected:
    std::shared_ptr<StarViewController> open(qint64 id = 5001, int type = 2)
    {
        auto page = std::make_shared<StarViewController>(id, type);
        page->share = [this](const QString& link, qint64 uid, const QString& picture) {
            shares << QStringList{link, QString::number(uid), picture};
        };
        show(page);
        runUntilIdle();
        return page;
    }
    // Asks the page's own data-source method instead of counting cells, so outfits count whether
    // laid out or not. collectionView is weak and is locked for the call.
    int rows(const std::shared_ptr<StarViewController>& page)
    {
        auto list = page->collectionView.lock();
        return page->numberOfRowsInCollectionView(*list);
    }
    // Lays the list out first so contentSize is current, then moves to its bottom. The floor of 1
    // makes even a list shorter than its view move from offset 0.
    void scrollToEnd(const std::shared_ptr<StarViewController>& page)
    {
        auto list = page->collectionView.lock();
        list->layoutIfNeeded();
        list->setContentOffset({0, std::max(1.0, list->contentSize().height - list->height())});
        runUntilIdle();
    }
    QList<QStringList> shares;
};

// Record succeeds, page 1 fails. Both requests leave together; the header shows with the spinner
// strip and a 260-high list header, and the tip comes within 2.1 seconds. With page 1 unanswered,
// the spinner stays and no empty word shows. On the next appearance only page 1 is asked again,
// and its 20 outfits replace the spinner with rows and a load-more footer.
TEST_F(StarPageTest, TheRecordFirstShowsTheHeaderWithTheSpinnerThenTheOutfits)
{
    answer("user.getUserInfo", userReply(5001, 2));
    answer("suit.getList", feedstest::serviceError(QStringLiteral("稍后再试")));
    auto page = open();
    EXPECT_EQ(method(0), "user.getUserInfo");
    EXPECT_EQ(method(1), "suit.getList") << "the record and page 1 side by side";
    EXPECT_EQ(lastParam("viewUserId"), "5001");
    EXPECT_EQ(lastParam("pageSize"), "20");
    ASSERT_TRUE(page->headerView());
    EXPECT_TRUE(page->animatingView()) << "the spinner strip under the header";
    EXPECT_EQ(rows(page), 0);
    EXPECT_EQ(page->naviBar->title(), "林知夏的主页");
    EXPECT_DOUBLE_EQ(page->collectionView.lock()->headerView()->height(), 260);
    advance(2.1);
    EXPECT_EQ(presenter->tips, QStringList{"稍后再试"});
    EXPECT_TRUE(page->animatingView()) << "a failed page 1 leaves the list never answered";
    EXPECT_FALSE(page->emptyWord()) << "not answered is not empty";

    answer("suit.getList", outfitPage(1, 20));
    page->viewWillAppear(false);
    runUntilIdle();
    EXPECT_EQ(sent("user.getUserInfo"), 1) << "the record is kept";
    EXPECT_FALSE(page->animatingView());
    EXPECT_EQ(rows(page), 20);
    EXPECT_FALSE(page->emptyWord());
    EXPECT_TRUE(page->loadMoreCell()->superview());
}

// The reverse case: the record fails and page 1 succeeds, so the page shows no header and no rows,
// and the bar keeps 明星主页. On the next appearance only the record is asked again. The header then
// comes with the 20 rows already held, the first item at least 10 under the 260 header.
TEST_F(StarPageTest, ThePageFirstShowsNothingUntilTheRecordThenBothWithoutTheSpinner)
{
    answer("user.getUserInfo", feedstest::serviceError(QStringLiteral("用户不存在")));
    answer("suit.getList", outfitPage(1, 20));
    auto page = open();
    EXPECT_FALSE(page->headerView());
    EXPECT_EQ(rows(page), 0);
    EXPECT_EQ(page->naviBar->title(), "明星主页");
    // Failed: the tip two seconds after the reply (opening took one).
    advance(0.9);
    EXPECT_TRUE(presenter->tips.isEmpty());
    advance(0.2);
    EXPECT_EQ(presenter->tips, QStringList{"用户不存在"});

    answer("user.getUserInfo", userReply(5001, 2));
    page->viewWillAppear(false);
    runUntilIdle();
    EXPECT_EQ(sent("suit.getList"), 1) << "page 1 was answered";
    EXPECT_TRUE(page->headerView());
    EXPECT_FALSE(page->animatingView());
    EXPECT_EQ(rows(page), 20);
    auto list = page->collectionView.lock();
    ASSERT_FALSE(list->visibleViews().empty());
    EXPECT_GE(list->visibleViews().begin()->second->top(), 260 + 10) << "items start 10 under the header";
}

// Each case first fails the record so the bar shows the type's fallback title. Then an
// empty-titled record replaces it as is. Star and brand share the bench counts 1200 and 7, but
// differ in the middle button's text and in having an avatar ring. Both put the 320-high cover at
// y −60.
TEST_F(StarPageTest, AStarAndABrandDifferInTitleAvatarAndMiddleButton)
{
    const struct {
        int type;
        const char* before;
        const char* middle;
        bool ring;
    } cases[] = {{2, "明星主页", "详细资料", true}, {4, "品牌", "品牌介绍", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        answer("user.getUserInfo", feedstest::serviceError(QStringLiteral("稍后再试")));
        answer("suit.getList", outfitPage(1, 3));
        auto page = open(6000 + c.type, c.type);
        EXPECT_EQ(page->naviBar->title(), QString::fromUtf8(c.before));
        answer("user.getUserInfo", userReply(6000 + c.type, c.type, {{"title", ""}}));
        page->viewWillAppear(false);
        runUntilIdle();
        EXPECT_EQ(page->naviBar->title(), "") << "the record's title as it comes";
        ASSERT_TRUE(page->headerView());
        EXPECT_EQ(title(page->header.introductionButton), QString::fromUtf8(c.middle));
        EXPECT_EQ(title(page->header.fansButton), "粉丝 1200");
        EXPECT_EQ(title(page->header.discussButton), "讨论 7");
        EXPECT_EQ(bool(page->header.avatarRing), c.ring);
        EXPECT_DOUBLE_EQ(page->header.coverImageView->top(), -60);
        EXPECT_DOUBLE_EQ(page->header.coverImageView->height(), 320);
    }
}

// An empty page 1 sets the footer's no-more text and shows the empty word flush under the header,
// fully visible, with no cut text and no footer. The share button shows because the record has a
// link, yet pressing it records no share.
TEST_F(StarPageTest, AUserWithoutOutfitsEndsThePagingAndTheShareDoesNothing)
{
    answer("user.getUserInfo", userReply(5001, 2));
    answer("suit.getList", outfitPage(1, 0));
    auto page = open();
    EXPECT_EQ(rows(page), 0);
    EXPECT_EQ(page->loadMoreCell()->morePromptLabel->text(), "没有更多数据啦～");
    // In place of the outfits, the empty-list word shows under the header,
    // in the window's view, instead of a blank body.
    auto list = page->collectionView.lock();
    list->layoutIfNeeded();
    const auto& word = page->emptyWord();
    ASSERT_TRUE(word);
    EXPECT_EQ(word->newTextView->text(), StarPageController::kEmptyText);
    EXPECT_FALSE(word->tutorialView->image().isNull());
    EXPECT_DOUBLE_EQ(testsupport::rootFrame(*word).minY(), testsupport::rootFrame(*page->headerView()).maxY());
    EXPECT_TRUE(testsupport::visibleFrame(*word->newTextView).contains(testsupport::rootFrame(*word->newTextView)));
    EXPECT_FALSE(page->loadMoreCell()->superview()) << "no footer under the word";
    EXPECT_EQ(testsupport::cutTexts(*word), QStringList());
    ASSERT_TRUE(page->naviBar->rightButton);
    EXPECT_FALSE(page->naviBar->rightButton->isHidden());
    page->naviBarRightPressed(*page->naviBar->rightButton);
    EXPECT_TRUE(shares.isEmpty());
}

// The header's bar of fans, facts and discussion spans the screen in three
// equal buttons on the star page and the runway brand page alike.
TEST_F(StarPageTest, TheHeaderBarSpansEveryScreenInThirds)
{
    // One record serves every case. Each width and layout builds the header alone, while
    // ScreenSize sets the screen to that width.
    QOVAUserData record(startest::user(5001, 2));
    for (const double width : {320.0, 375.0, 414.0})
        for (const auto layout : {StarHeader::Layout::Star, StarHeader::Layout::RunwayBrand}) {
            SCOPED_TRACE(testing::Message() << width << (layout == StarHeader::Layout::Star ? " star" : " runway brand"));
            ScreenSize size(width, 667);
            const StarHeader header = StarHeader::build(record, 2, layout, {});
            const auto bar = header.fansButton->superview();
            // The bar starts at y 209 and is 51 high, so it ends at 260, the header height the
            // other tests see.
            EXPECT_EQ(bar->frame(), (ui::Rect{{0, 209}, {width, 51}}));
            const ui::Rect fans = header.fansButton->frame(), facts = header.introductionButton->frame(),
                           discuss = header.discussButton->frame();
            EXPECT_DOUBLE_EQ(fans.minX(), 0);
            EXPECT_NEAR(discuss.maxX(), width, 1e-9);
            EXPECT_DOUBLE_EQ(fans.width(), facts.width());
            EXPECT_DOUBLE_EQ(facts.width(), discuss.width());
            // Three equal buttons with 1-point gaps fill the width. At 320, (320 − 2) / 3 = 106,
            // giving x 0, 107 and 214, and 214 + 106 = 320.
            EXPECT_NEAR(facts.minX() - fans.maxX(), 1, 1e-9);
            EXPECT_NEAR(discuss.minX() - facts.maxX(), 1, 1e-9);
            EXPECT_EQ(testsupport::cutTexts(*bar), QStringList());
            if (width == 320 && layout == StarHeader::Layout::Star) {
                EXPECT_EQ(fans, (ui::Rect{{0, 0}, {106, 50}}));
                EXPECT_EQ(facts, (ui::Rect{{107, 0}, {106, 50}}));
                EXPECT_EQ(discuss, (ui::Rect{{214, 0}, {106, 50}}));
            }
        }
}

// An empty shareLink hides the right button. With the bench link it shows, and a tap sends the
// link, "5001" and the picture of outfit 1, the first listed.
TEST_F(StarPageTest, TheShareShowsOnlyWithALinkAndSendsTheFirstOutfitsPicture)
{
    answer("user.getUserInfo", userReply(5001, 2, {{"shareLink", ""}}));
    answer("suit.getList", outfitPage(1, 3));
    auto hidden = open();
    EXPECT_TRUE(hidden->naviBar->rightButton->isHidden());

    answer("user.getUserInfo", userReply(5001, 2));
    auto page = open();
    EXPECT_FALSE(page->naviBar->rightButton->isHidden());
    ui::TouchSimulator(window).tap(*page->naviBar->rightButton);
    runUntilIdle();
    ASSERT_EQ(shares.size(), 1);
    EXPECT_EQ(shares.first().at(0), "http://127.0.0.1:8080/web/user");
    EXPECT_EQ(shares.first().at(1), "5001");
    EXPECT_TRUE(shares.first().at(2).endsWith("/1.jpg"));
}

// Page 2 brings outfits 15 to 34, of which 15 to 20 are already listed, so 14 are added: 20 + 14 =
// 34. The empty page 3 sets the no-more text and stops paging.
TEST_F(StarPageTest, LaterPagesAddOnlyNewOutfitsAndAnEmptyPageEndsThePaging)
{
    answer("user.getUserInfo", userReply(5001, 2));
    answer("suit.getList", outfitPage(1, 20));
    auto page = open();
    ASSERT_EQ(rows(page), 20);
    answer("suit.getList", outfitPage(15, 20)); // 15..20 are listed already
    scrollToEnd(page);
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_EQ(rows(page), 34);
    EXPECT_EQ(page->loadMoreCell()->morePromptLabel->text(), "加载更多");
    answer("suit.getList", outfitPage(1, 0));
    scrollToEnd(page);
    EXPECT_EQ(lastParam("page"), "3");
    EXPECT_EQ(rows(page), 34);
    EXPECT_EQ(page->loadMoreCell()->morePromptLabel->text(), "没有更多数据啦～");
    const int asked = sent("suit.getList");
    scrollToEnd(page);
    EXPECT_EQ(sent("suit.getList"), asked) << "no page after an empty one";
}

// The fans and comment-list slots record their arguments. Fans gets type 1, the id and the name;
// discuss gets type 1, the id and the name plus 的讨论. Calling userDoComment raises discussCount
// from 7 to 8 and rebuilds the header. The facts button pushes IntroductionViewController with the
// page's own record object.
TEST_F(StarPageTest, TheBarOpensFansFactsAndTheBoardWhoseCommentRaisesTheCount)
{
    answer("user.getUserInfo", userReply(5001, 2));
    answer("suit.getList", outfitPage(1, 4));
    QList<QVariantList> fans;
    screens::directory().profile.followedOrFansList.fill([&](int type, qint64 id, const QString& name) -> screens::Screen {
        fans << QVariantList{type, id, name};
        return nullptr;
    });
    screens::CommunityScreens::CommentListOptions board;
    screens::directory().community.commentListWithOptions.fill([&](const screens::CommunityScreens::CommentListOptions& o) {
        board = o;
        return nullptr;
    });
    auto page = open();
    ui::TouchSimulator touch(window);
    touch.tap(*page->header.fansButton);
    ASSERT_EQ(fans.size(), 1);
    EXPECT_EQ(fans.first(), (QVariantList{1, qint64(5001), QStringLiteral("林知夏")}));

    touch.tap(*page->header.discussButton);
    EXPECT_EQ(board.commentType, 1);
    EXPECT_EQ(board.userId, 5001);
    EXPECT_EQ(board.titleStr, "林知夏 的讨论");
    ASSERT_TRUE(board.userDoComment);
    board.userDoComment(nullptr);
    EXPECT_EQ(page->userData->discussCount, 8);
    EXPECT_EQ(title(page->header.discussButton), "讨论 8") << "the header is built again";

    touch.tap(*page->header.introductionButton);
    advance(1);
    auto facts = std::dynamic_pointer_cast<IntroductionViewController>(nav->topViewController());
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->userType, 2);
    EXPECT_EQ(facts->userData, page->userData);
}

// Marks suit 2, at index 1, collected and raises its count from 3 to 4 at once, but the cells
// wait. The change only sets dataChanged, which the next viewWillAppear clears while redrawing, so
// the visible cell then reads 4.
TEST_F(StarPageTest, ALikeElsewhereRedrawsTheWaterfallOnTheNextAppearance)
{
    answer("user.getUserInfo", userReply(5001, 2));
    answer("suit.getList", outfitPage(1, 4));
    auto page = open();
    page->updateCollectSuitWithSuitId(2, 5001, true);
    EXPECT_TRUE(page->dataChanged);
    auto suit = std::dynamic_pointer_cast<QOVASuitData>(page->dataSource->listArray().at(1));
    EXPECT_TRUE(suit->isCollected);
    EXPECT_EQ(suit->collectCount, 4);
    page->viewWillAppear(false);
    runUntilIdle();
    EXPECT_FALSE(page->dataChanged);
    auto list = page->collectionView.lock();
    auto cell = std::dynamic_pointer_cast<ImpressCollectionCell>(list->visibleViews().at(1));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->collectionLabel->text(), "4");
}

// A follow reloads the record, so userData turns followed. userDoComment rebuilds the header, and
// the new follow button still reads followed. A refused unfollow leaves isFollowed true.
TEST_F(StarPageTest, AFollowFromTheHeaderIsKeptWhenTheHeaderIsBuiltAgain)
{
    answer("user.getUserInfo", userReply(5001, 2));
    answer("suit.getList", outfitPage(1, 4));
    answer("social.follow", contenttest::okReply({}));
    auto page = open();
    // The service counts the follow: the record asked again says so.
    answer("user.getUserInfo", userReply(5001, 2, {{"isFollowed", true}, {"fansCount", 1201}}));
    ui::TouchSimulator(window).tap(*page->header.followButton);
    runUntilIdle();
    EXPECT_EQ(sent("social.follow"), 1);
    EXPECT_TRUE(page->userData->isFollowed);
    page->userDoComment();
    EXPECT_TRUE(page->header.followButton->alreadyFollowed);

    answer("social.unfollow", feedstest::serviceError(QStringLiteral("网络繁忙")));
    ui::TouchSimulator(window).tap(*page->header.followButton);
    runUntilIdle();
    EXPECT_TRUE(page->userData->isFollowed) << "a refused unfollow leaves the record followed";
}

} // namespace

// The header's 粉丝 is the service's after each follow and unfollow it took,
// both ways; a follow of somebody else asks the star nothing.
TEST_F(StarPageTest, TheFansFollowTheFollowsTheServiceTook)
{
    // Each step sets the record the next user.getUserInfo returns, acts, and counts how often the
    // record was asked. The page's own follow and unfollow each ask once and show the service's
    // 1201, then 1200. A follow of user 77 asks nothing, so its count of 9 never shows.
    answer("user.getUserInfo", userReply(5001, 2));
    answer("suit.getList", outfitPage(1, 3));
    answer("social.follow", okReply({}));
    answer("social.unfollow", okReply({}));
    auto page = open();
    ASSERT_EQ(title(page->header.fansButton), "粉丝 1200");
    const struct {
        const char* name;
        std::function<void()> act;
        QVariantMap serviceNow;
        int asks;
        const char* fans;
    } steps[] = {
        {"follow", [&] { page->header.followButton->buttonPressed(); }, {{"fansCount", 1201}, {"isFollowed", true}}, 1, "粉丝 1201"},
        {"another's follow", [] { QOVADotNetAPIManager::followWithUserId(77, {}); }, {{"fansCount", 9}}, 0, "粉丝 1201"},
        {"unfollow", [&] { page->header.followButton->buttonPressed(); }, {{"fansCount", 1200}, {"isFollowed", false}}, 1, "粉丝 1200"},
    };
    for (const auto& step : steps) {
        answer("user.getUserInfo", userReply(5001, 2, step.serviceNow));
        const int before = sent("user.getUserInfo");
        step.act();
        runUntilIdle();
        EXPECT_EQ(sent("user.getUserInfo") - before, step.asks) << step.name;
        EXPECT_EQ(title(page->header.fansButton), QString::fromUtf8(step.fans)) << step.name;
    }
}
