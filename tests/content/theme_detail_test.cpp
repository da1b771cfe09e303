// The theme detail: its sections by theme kind, comment paging and the
// comment bar, where goods open, and the actions (comments and replies,
// collecting, the cart button and its hint).

#include "tests/content/content_support.h"

#include "content/ContentInstall.h"
#include "content/themes/FashionContentViewController.h"
#include "content/themes/GoodsRows.h"
#include "content/themes/SuitCell.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVACommentData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/json.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using contenttest::keyed;
using contenttest::okReply;
using Detail = FashionContentViewController;

// Builds one comment record whose ids and text grow with i and whose created value shrinks by one
// per step, so higher indexes read as older. For example, i = 3 gives commentId 5003, userId 9203
// and created 1773499997.
QVariantMap commentDict(int i)
{
    return {{"commentId", 5000 + i}, {"userId", 9200 + i}, {"username", QStringLiteral("用户%1").arg(i)},
            {"content", QStringLiteral("评论%1").arg(i)}, {"created", 1773500000 - i}};
}

// Returns count comments numbered from first, wrapped under commentList in a success reply.
// commentPage(20, 20) yields ids 5020 to 5039, so a second page never repeats the first. A count
// of 0 gives an empty page, which the tests use as the end of the list.
QByteArray commentPage(int first, int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << commentDict(first + i);
    return okReply({{"commentList", keyed(list)}});
}

// A theme of outfits in the service's form with the given comment settings.
QByteArray themeReply(bool canComment, int commentCount, bool isSelf = true, int collectCount = 0, bool collected = false)
{
    // mediaId stays 301 whatever id the screen asks for. The single outfit carries one goods item
    // with a buy link. isSelf feeds the cart-button rule, and collectCount and collected seed the
    // collect strip.
    return okReply({{"mediaId", 301}, {"type", 1}, {"subject", "早春通勤穿搭"}, {"content", "说明"},
                    {"canComment", canComment}, {"commentCount", commentCount}, {"isSelfMedia", isSelf},
                    {"collectCount", collectCount}, {"isCollected", collected},
                    {"suit", keyed({QVariantMap{{"suitId", 1}, {"userId", 2}, {"width", 600}, {"height", 800},
                                                {"image", "http://127.0.0.1:8080/img/o/dress-F4A7B9/1.jpg"},
                                                {"goods", keyed({QVariantMap{{"goodsId", 71}, {"image", "a.jpg"}, {"price", 9},
                                                                             {"buyLink", "http://127.0.0.1:8080/shop/71"}}})}}})}});
}

class ThemeDetailTest : public contenttest::ContentScreenTest {
protected:
    // The id is set before show so the first theme request already carries it. The half-second
    // advance lets delayed steps started by the load run, and the second runUntilIdle settles the
    // requests they send.
    std::shared_ptr<Detail> open(qint64 mediaId)
    {
        auto detail = std::make_shared<Detail>();
        detail->setMediaId(mediaId);
        show(detail);
        runUntilIdle();
        advance(0.5);
        runUntilIdle();
        return detail;
    }
    // Answers the demo service's theme and comments.
    std::shared_ptr<Detail> openDemo(qint64 mediaId)
    {
        // The theme file is chosen per mediaId, so each theme kind gets its own demo theme, while
        // every kind shares one comment list.
        answer("media.getMedia", contenttest::demoFile(QStringLiteral("media.getMedia@mediaId=%1").arg(mediaId)));
        answer("media.getCommentList", contenttest::demoFile("media.getCommentList"));
        return open(mediaId);
    }
    // The table is held weakly, so this returns null once the controller has dropped it.
    std::shared_ptr<TouchAbleTableView> table(const std::shared_ptr<Detail>& d) { return d->detailTableView.lock(); }
    void scrollToEnd(const std::shared_ptr<Detail>& d)
    {
        // Each call is a movement, also when the end was already reached.
        auto t = table(d);
        // The target offset overshoots the bottom by 5 and is clamped at 0. For example, content
        // 1000 high in a 667-high table gives end 338, and the offset moves from 298 to 338.
        const double end = std::max(0.0, t->contentSize().height - t->height() + 5);
        t->setContentOffset({0, end - 40});
        t->setContentOffset({0, end});
        runUntilIdle();
    }
    // Sections are probed in index order, so any list compared with this one must also be in
    // section order.
    QList<int> shownSections(const std::shared_ptr<Detail>& d)
    {
        QList<int> shown;
        for (int s = 0; s < Detail::kSectionCount; ++s)
            if (d->sectionView(s))
                shown << s;
        return shown;
    }
};

TEST_F(ThemeDetailTest, EachKindShowsItsSectionsAndRows)
{
    // One case per theme kind. It gives the sections that kind shows, how many rows its Rows
    // section has, and the reuse identifier of its first row.
    const struct {
        qint64 mediaId;
        QList<int> sections;
        int rows;
        QString firstRow;
    } cases[] = {
        {301, {Detail::Picture, Detail::Description, Detail::Publisher, Detail::MoreGoods, Detail::MoreOutfits,
               Detail::Collect, Detail::Related}, 6, "SuitCell"},
        {302, {Detail::Picture, Detail::Description, Detail::Publisher, Detail::MoreGoods, Detail::Collect,
               Detail::Related}, 3, "GoodsGroupCell"},
        {303, {Detail::Picture, Detail::Description, Detail::Coupons, Detail::Publisher, Detail::MoreGoods,
               Detail::MoreOutfits, Detail::Related}, 5, "GoodsSaleCell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mediaId);
        // The request log is emptied so that lastParam reads this open's comment request, not one
        // left from the previous kind.
        transport->clearRequests();
        auto detail = openDemo(c.mediaId);
        ASSERT_TRUE(detail->mediaData);
        EXPECT_EQ(detail->naviBarView->titleLabel->text(), detail->mediaData->subject);
        EXPECT_EQ(lastParam("pageSize"), "20");
        // The comments of the demo service arrived: the count shows, no tip.
        EXPECT_EQ(shownSections(detail), c.sections + QList<int>{Detail::CommentCount});
        auto t = table(detail);
        EXPECT_EQ(t->numberOfRowsInSection(Detail::Rows), c.rows);
        EXPECT_EQ(t->numberOfRowsInSection(Detail::Comments), 21) << "20 comments and the load-more row";
        EXPECT_EQ(detail->cellForRowAtIndexPath(*t, {Detail::Rows, 0})->reuseIdentifier(), c.firstRow);
        // A 40-point footer under the comments, against 0 when the theme takes no comments.
        EXPECT_DOUBLE_EQ(detail->heightForFooterInSection(*t, Detail::Comments), 40);
    }
}

TEST_F(ThemeDetailTest, ThePublishersFollowButtonLinesUpWithTheOutfitRowsOnes)
{
    // Three screen widths. The follow button must sit 85 points from the right edge, for example
    // at 290 on a 375 screen.
    for (const double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        contenttest::ScreenSize size(width, 667);
        auto detail = openDemo(301);
        ASSERT_TRUE(detail->mediaData);
        auto publisher = detail->sectionView(Detail::Publisher);
        ASSERT_TRUE(publisher);
        std::shared_ptr<QOVAFollowButton> top;
        // If the strip holds several follow buttons, the last one found is kept.
        for (const auto& v : publisher->subviews())
            if (auto b = std::dynamic_pointer_cast<QOVAFollowButton>(v))
                top = b;
        ASSERT_TRUE(top);
        EXPECT_DOUBLE_EQ(top->left(), width - 85);
        EXPECT_LE(top->frame().maxX(), width) << "inside the screen";

        // The first outfit of the demo theme has a publisher strip.
        auto t = table(detail);
        auto row = std::dynamic_pointer_cast<SuitCell>(detail->cellForRowAtIndexPath(*t, {Detail::Rows, 0}));
        ASSERT_TRUE(row);
        ASSERT_FALSE(row->publishUserInfoView->isHidden());
        const auto inRow = row->publishUserInfoView->followButton;
        // Both frames are in their own parents' coordinates, so this compares offsets within the
        // two strips rather than screen positions.
        EXPECT_DOUBLE_EQ(inRow->left(), top->left());
        EXPECT_DOUBLE_EQ(inRow->top(), top->top());
    }
}

TEST_F(ThemeDetailTest, CouponsTakeTheStripsHeightOnlyWhenTheStripIsGiven)
{
    auto without = openDemo(303);
    ASSERT_TRUE(without->sectionView(Detail::Coupons));
    // No coupon-strip provider is filled yet, so this height covers the coupon text alone.
    const double textOnly = without->sectionHeight(Detail::Coupons);

    int asked = 0;
    // The provider returns a view 70 points high per coupon. The demo theme's two coupons
    // therefore give 140, and asked counts how often the screen calls for the strip.
    screens::directory().promotions.couponGetListView.fill(
        [&](const std::shared_ptr<ui::View>&, double width, const QList<std::shared_ptr<QOVACouponsData>>& coupons) {
            ++asked;
            return std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, 70.0 * coupons.size()}});
        });
    auto with = openDemo(303);
    ASSERT_EQ(with->mediaData->couponsArray.size(), 2);
    EXPECT_DOUBLE_EQ(with->sectionHeight(Detail::Coupons), textOnly + 10 + 140 + 9) << "a dotted line, then the strip";
    EXPECT_EQ(asked, 1);
}

TEST_F(ThemeDetailTest, AThemeWithoutCommentsAsksNoneAndShowsNoCommentParts)
{
    // canComment is false while commentCount is 5, showing that a nonzero count alone does not
    // start a comment request.
    answer("media.getMedia", themeReply(false, 5));
    auto detail = open(301);
    ASSERT_TRUE(detail->mediaData);
    EXPECT_EQ(sent("media.getCommentList"), 0);
    EXPECT_FALSE(detail->commentDataSource);
    EXPECT_FALSE(detail->sectionView(Detail::CommentCount));
    EXPECT_FALSE(detail->sectionView(Detail::Comments));
    EXPECT_DOUBLE_EQ(detail->heightForFooterInSection(*table(detail), Detail::Comments), 0);
    scrollToEnd(detail);
    advance(0.5);
    // 667 is the screen height these tests run at, so a top at or below it means the bar is off
    // screen.
    EXPECT_GE(detail->textInputTip->top(), 667) << "the comment bar never shows";
}

TEST_F(ThemeDetailTest, AnEmptyFirstPageShowsTheTipBesideTheCount)
{
    const struct {
        int count;
        bool countShows;
    } cases[] = {{0, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        transport->setHolding(true);
        // A limit of 0 keeps runUntilIdle from waiting on the comment request left held.
        loop().setIdleWaitLimit(0); // held requests are not waited for
        answer("media.getMedia", themeReply(true, c.count));
        answer("media.getCommentList", commentPage(0, 0));
        auto detail = std::make_shared<Detail>();
        detail->setMediaId(301);
        show(detail);
        runUntilIdle();
        // Only the first held request, the theme, is answered; the comment page stays held, so the
        // check below sees the state before any page.
        transport->release(0); // the theme
        runUntilIdle();
        EXPECT_FALSE(detail->sectionView(Detail::Comments)) << "nothing of the comments before the first page";
        transport->setHolding(false);
        transport->releaseAll();
        // The usual wait limit is restored once nothing is held any more.
        loop().setIdleWaitLimit(30);
        runUntilIdle();
        EXPECT_TRUE(detail->sectionView(Detail::Comments)) << "快来发表评论吧";
        EXPECT_EQ(bool(detail->sectionView(Detail::CommentCount)), c.countShows);
        EXPECT_EQ(table(detail)->numberOfRowsInSection(Detail::Comments), 0);
    }
}

TEST_F(ThemeDetailTest, CommentsPageByTwentyAndAFailedPageIsAskedAgain)
{
    // 45 comments means a full first page of 20 and more pages to ask for.
    answer("media.getMedia", themeReply(true, 45));
    answer("media.getCommentList", commentPage(0, 20));
    auto detail = open(301);
    ASSERT_EQ(detail->commentDataSource->listArray().size(), 20);

    // The standing comment answer is dropped so it cannot answer the page-2 request that should
    // fail.
    answers_.remove("media.getCommentList");
    reply(feedstest::serviceError("网络不给力"));
    scrollToEnd(detail);
    EXPECT_EQ(lastParam("page"), "2");
    // Tips are cleared here, so the later check covers only what appears while the failed request
    // winds down.
    presenter->tips.clear();
    EXPECT_TRUE(detail->commentDataSource->isLoading);
    // The loading flag holds for about two seconds after the failure: still set at 1.9 and cleared
    // by 2.1.
    advance(1.9);
    EXPECT_TRUE(detail->commentDataSource->isLoading) << "no new request while the failed one winds down";
    advance(0.2);
    EXPECT_FALSE(detail->commentDataSource->isLoading);
    EXPECT_TRUE(presenter->tips.isEmpty()) << "a failed page shows no tip";

    reply(commentPage(20, 20));
    scrollToEnd(detail);
    EXPECT_EQ(lastParam("page"), "2") << "the same page again";
    EXPECT_EQ(detail->commentDataSource->listArray().size(), 40);

    // An empty page 3 marks the end. Later scrolls must send nothing, which is checked by counting
    // requests before and after.
    reply(commentPage(0, 0));
    scrollToEnd(detail);
    EXPECT_EQ(lastParam("page"), "3");
    EXPECT_TRUE(detail->commentDataSource->noMoreData);
    EXPECT_EQ(detail->loadMoreCell->morePromptLabel->text(), QStringLiteral("没有更多评论啦～"));
    const auto asked = transport->requests().size();
    scrollToEnd(detail);
    EXPECT_EQ(transport->requests().size(), asked);
}

TEST_F(ThemeDetailTest, TheCommentBarSlidesInWithTheCommentsAndOutWithout)
{
    auto detail = openDemo(301);
    const double h = 667;
    EXPECT_GE(detail->textInputTip->top(), h);
    scrollToEnd(detail);
    advance(0.35);
    // Within 0.35 seconds the bar rests exactly its own height above the screen bottom, then
    // leaves again once the table is back at the top.
    EXPECT_DOUBLE_EQ(detail->textInputTip->top(), h - Detail::kCommentBarHeight);
    table(detail)->setContentOffset({0, 0});
    runUntilIdle();
    advance(0.35);
    EXPECT_DOUBLE_EQ(detail->textInputTip->top(), h);
}

// Scrolled to its end, the last comment row (its floor number at its right
// end) lies above the floating cart button, clear of it.
TEST_F(ThemeDetailTest, TheLastCommentScrollsClearOfTheFloatingCart)
{
    // Three comments keep the table short, so its maximum offset brings the whole comment section
    // into view.
    answer("media.getMedia", themeReply(true, 3));
    answer("media.getCommentList", commentPage(0, 3));
    auto detail = open(301);
    ASSERT_EQ(detail->commentDataSource->listArray().size(), 3);
    auto t = table(detail);
    t->setContentOffset(t->maximumContentOffset());
    runUntilIdle();
    const int rows = t->numberOfRowsInSection(Detail::Comments);
    ASSERT_GT(rows, 0);
    // The row's rect is moved into the controller's view coordinates so it can be compared with
    // the cart button's frame there.
    const ui::Rect last = t->convertRectTo(t->rectForRowAtIndexPath({Detail::Comments, rows - 1}), detail->view().get());
    const double buttonTop = detail->shoppingCartButton->frame().minY();
    EXPECT_LE(last.maxY(), buttonTop) << "the last row ends under the cart button";
}

TEST_F(ThemeDetailTest, GoodsOpenAsShopPageOnlyWithTheThemesBit)
{
    installContent();
    const struct {
        int goodsOpenSwitch;
        bool shopPage;
    } cases[] = {{0, false}, {1, false}, {2, true}, {15, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goodsOpenSwitch);
        QStringList webPages;
        int presented = 0;
        QList<qint64> pagers;
        // The web page factory records each url, the modal presenter counts presentations, and the
        // goods pager records ids and returns no screen. All three are refilled for every case.
        screens::directory().uiKit.webPage.fill([&](const QString& url, bool, bool) -> screens::Screen {
            webPages << url;
            return std::make_shared<ui::ViewController>();
        });
        screens::directory().appShell.presentModalNavi.fill([&](const screens::Screen&) { ++presented; });
        screens::directory().goods.goodsDetailInList.fill([&](const screens::GoodsDetailOptions& o) -> screens::Screen {
            pagers << o.goodsId;
            EXPECT_TRUE(o.delegate.lock()) << "the screen hears goods likes";
            return nullptr;
        });
        QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch = c.goodsOpenSwitch;
        auto detail = std::make_shared<Detail>();
        // The controller is never shown; didTouchGoodsView is driven on a bare instance with a
        // goods item built from a map.
        auto goods = std::make_shared<QOVAGoodsData>(QVariantMap{{"goodsId", 71}, {"buyLink", "http://shop/71"}});
        detail->didTouchGoodsView(goods);
        EXPECT_EQ(webPages, c.shopPage ? QStringList{"http://shop/71"} : QStringList{});
        EXPECT_EQ(presented, c.shopPage ? 1 : 0);
        EXPECT_EQ(pagers, c.shopPage ? QList<qint64>{} : QList<qint64>{71});
        screens::directory().goods.goodsDetailInList.clear();
    }
}

TEST_F(ThemeDetailTest, AReplyPrefixAloneIsEmptyAndTheReplyGoesToItsAuthor)
{
    const struct {
        QString text;
        bool empty;
    } texts[] = {{"", true}, {"回复安娜:", true}, {"回复安娜 很好看:", true}, {"回复安娜:好看", false}, {"好看", false}};
    for (const auto& t : texts)
        EXPECT_EQ(Detail::isEmptyCommentText(t.text), t.empty) << t.text.toStdString();

    registerAccount(true);
    auto detail = openDemo(301);
    auto replyButton = std::make_shared<ui::Button>(ui::Rect{});
    // The button's tag names the comment row, so tag 2 selects the third comment as the reply
    // target.
    replyButton->setTag(2);
    detail->didTouchUpInsideReplyButton(*replyButton);
    EXPECT_EQ(detail->currentReplyCommentIndex, 2);
    const auto author = std::static_pointer_cast<QOVACommentData>(detail->commentDataSource->listArray().at(2));

    answer("media.commentMedia", okReply({{"commentId", 1}, {"floor", 24}}));
    const struct {
        QString text;
        qint64 target;
    } sends[] = {{QStringLiteral("回复%1:同款求链接").arg(author->userNickname), author->userId}, {"同款求链接", 0}};
    for (const auto& s : sends) {
        SCOPED_TRACE(s.text.toStdString());
        detail->currentReplyCommentIndex = 2;
        detail->didClickedSendButtonWithText(s.text);
        runUntilIdle();
        EXPECT_EQ(method(), "media.commentMedia");
        EXPECT_EQ(lastParam("comment"), s.text) << "the prefix stays part of the text";
        EXPECT_EQ(lastParam("replyToUserId"), QString::number(s.target));
        // The reply index resets to -1 after each send, which is why the loop sets it again before
        // each one.
        EXPECT_EQ(detail->currentReplyCommentIndex, -1);
    }
    registerAccount(false);
}

TEST_F(ThemeDetailTest, ASentCommentIsShownOnlyOnTheServicesWord)
{
    registerAccount(true);
    auto detail = openDemo(301);
    const int count = detail->mediaData->commentCount;
    const auto held = detail->commentDataSource->listArray().size();

    presenter->tips.clear();
    // The failing send must show only the service's message and leave both the held list and the
    // comment count unchanged.
    reply(feedstest::serviceError("评论太频繁"));
    detail->didClickedSendButtonWithText("好看");
    runUntilIdle();
    EXPECT_EQ(presenter->tips, QStringList{"评论太频繁"}) << "no success claimed";
    EXPECT_EQ(detail->commentDataSource->listArray().size(), held);
    EXPECT_EQ(detail->mediaData->commentCount, count);

    presenter->tips.clear();
    reply(okReply({{"commentId", 1}, {"floor", 24}}));
    detail->didClickedSendButtonWithText("真好看");
    runUntilIdle();
    EXPECT_EQ(presenter->tips, QStringList{"发送成功"});
    // On success the new comment is placed first, takes its floor number from the reply and is
    // marked as the user's own; the count and its label go up by one.
    auto first = std::static_pointer_cast<QOVACommentData>(detail->commentDataSource->listArray().first());
    EXPECT_EQ(first->content(), QStringLiteral("真好看"));
    EXPECT_EQ(first->floor, 24);
    EXPECT_TRUE(first->isSelf);
    EXPECT_EQ(detail->mediaData->commentCount, count + 1);
    EXPECT_EQ(detail->commentCountLabel.lock()->text(), QStringLiteral("%1条评论").arg(count + 1));
    const double before = table(detail)->contentOffset().y;
    // Within 1.5 seconds the table scrolls further down, toward the new comment.
    advance(1.5);
    EXPECT_GT(table(detail)->contentOffset().y, before) << "scrolled to the new comment";
    registerAccount(false);
}

TEST_F(ThemeDetailTest, CommentingAsksForLogInFirstButCollectingDoesNot)
{
    registerAccount(false);
    int logins = 0;
    // The app hook counts log-in prompts. The three comment actions below each prompt once, hence
    // 3, and none of them sends a comment.
    QOVADotNetAPIManager::setAppHooks({[&logins] { ++logins; }});
    answer("media.getMedia", themeReply(true, 0));
    answer("media.getCommentList", commentPage(0, 3));
    auto detail = open(301);
    detail->commentTapped();
    auto button = std::make_shared<ui::Button>(ui::Rect{});
    detail->didTouchUpInsideReplyButton(*button);
    detail->didClickedSendButtonWithText("好看");
    EXPECT_EQ(logins, 3);
    EXPECT_EQ(sent("media.commentMedia"), 0);
    ASSERT_TRUE(detail->sectionView(Detail::Collect));
    answer("media.collect", okReply({}));
    // Collecting is sent without a further prompt, so the count stays at 3.
    detail->collectMedia();
    runUntilIdle();
    EXPECT_EQ(logins, 3);
    EXPECT_EQ(sent("media.collect"), 1);
    QOVADotNetAPIManager::setAppHooks({});
}

TEST_F(ThemeDetailTest, ARefusedCollectPutsBackWhatTheThemeHeld)
{
    const struct {
        bool collected;
        int count;
        int shownAfterTap;
        const char* method;
    } cases[] = {{false, 0, 1, "media.collect"}, {true, 0, 0, "media.decollect"}, {true, 7, 6, "media.decollect"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.collected << " " << c.count);
        // Canned answers are cleared so the previous case's failure answer cannot reach this
        // case's requests.
        answers_.clear();
        transport->clearRequests();
        answer("media.getMedia", themeReply(false, 0, true, c.count, c.collected));
        auto detail = open(301);
        ASSERT_TRUE(detail->sectionView(Detail::Collect));
        answer(c.method, feedstest::serviceError("操作失败"));
        presenter->tips.clear();
        detail->collectMedia();
        // The label changes on the tap itself, before the request has run.
        EXPECT_EQ(detail->collectCountLabel.lock()->text(), QString::number(c.shownAfterTap));
        runUntilIdle();
        EXPECT_EQ(sent(c.method), 1);
        EXPECT_FALSE(detail->collectButton.lock()->isUserInteractionEnabled()) << "no second tap until the undo";
        // After about two seconds the failed change is undone: flag, count and label return to the
        // theme's values, and the button accepts taps again.
        advance(2.1);
        EXPECT_EQ(detail->mediaData->isCollected, c.collected);
        EXPECT_EQ(detail->mediaData->collectCount, c.count);
        EXPECT_EQ(detail->collectCountLabel.lock()->text(), QString::number(c.count));
        EXPECT_TRUE(detail->collectButton.lock()->isUserInteractionEnabled());
        EXPECT_EQ(presenter->tips, QStringList{"操作失败"});
    }
}

TEST_F(ThemeDetailTest, TheCartButtonShowsForOwnThemesWithACount)
{
    QOVAMediaData own, other;
    own.isSelfMedia = true;
    const struct {
        int count;
        const QOVAMediaData* media;
        bool shows;
        QString badge;
    } cases[] = {{99, &own, true, "99"}, {100, &own, true, "N"}, {0, &own, false, ""}, {5, &other, false, ""}, {5, nullptr, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(Detail::showsCartButton(c.count, c.media), c.shows);
        if (c.shows)
            EXPECT_EQ(Detail::cartBadgeText(c.count), c.badge);
    }

    // Back from the outfit-buy page: the hint plays, then the rule decides.
    installContent();
    answer("media.getMedia", themeReply(false, 0, true));
    auto detail = open(301);
    // No cart count has been set yet, so the button starts hidden.
    EXPECT_TRUE(detail->shoppingCartButton->isHidden()) << "an empty cart";
    EXPECT_TRUE(screens::directory().content.isFashionContent(detail));
    screens::directory().content.setShouldShowCartTip(detail);
    QOVAGlobalInstance::sharedInstance()->cartCount = 3;
    // Appearing with the tip flag set clears the flag and shows the button at 0 while a flying
    // picture joins the view; after 1.1 seconds the picture is removed and the badge reads the
    // cart count of 3.
    detail->viewDidAppear(false);
    EXPECT_FALSE(detail->shouldShowCartTip);
    EXPECT_FALSE(detail->shoppingCartButton->isHidden());
    EXPECT_EQ(detail->shoppingCartCountLabel->text(), "0");
    const auto pictures = detail->view()->subviews().size();
    advance(1.1);
    EXPECT_EQ(detail->view()->subviews().size(), pictures - 1) << "the flying picture is gone";
    EXPECT_EQ(detail->shoppingCartCountLabel->text(), "3");
}

} // namespace
