// The broadcast detail: the record shown after the push, its sections and
// card, comment paging from the scroll check, writing and replying, the
// follow callback and the rows' taps.

#include "tests/community/community_support.h"
#include "tests/support/qt_printers.h"

#include "community/broadcasts/BroadcastCommentCell.h"
#include "community/broadcasts/BroadcastDetailViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/TouchAbleTableView.h"
#include "tests/ui/comment_age_support.h"

using namespace communitytest;

namespace {

// The shop's user id: author of the post and owner of its outfit, and the logged-in user when the
// owner answers.
constexpr qint64 kShop = 700;

// A post of one text item, or (`everyKind`) of one item of every kind,
// taller than the screen.
QVariantMap broadcastInfo(bool withCoupons, int commentCount = 3, bool everyKind = false)
{
    // Builds a post with all five item kinds; unless `everyKind`, the content is then replaced by
    // the single text item. One coupon is added when `withCoupons`.
    QVariantMap info{{"broadcastId", 55},
                     {"userId", kShop},
                     {"userType", 16},
                     {"userNickname", QStringLiteral("阿紫的店")},
                     {"isFollowed", false},
                     {"title", QStringLiteral("春装上新")},
                     {"brief", QStringLiteral("本周新款，先到先得")},
                     {"publishTime", 1773400000},
                     {"commentCount", commentCount},
                     {"shareLink", "http://127.0.0.1:8080/s/b/55"}};
    info["content"] = keyed({
        QVariantMap{{"type", 1}, {"value", QStringLiteral("今天到的风衣")}},
        QVariantMap{{"type", 2}, {"value", QVariantMap{{"suitId", 91}, {"userId", kShop}, {"image", "http://127.0.0.1:8080/img/s/91.jpg"},
                                                       {"width", 300}, {"height", 400}, {"collectCount", 4}}}},
        QVariantMap{{"type", 3}, {"value", QVariantMap{{"goodsId", 81}, {"image", "http://127.0.0.1:8080/img/g/81.jpg"},
                                                       {"width", 300}, {"height", 300}, {"price", 59.9}}}},
        QVariantMap{{"type", 4}, {"value", QVariantMap{{"image", "http://127.0.0.1:8080/img/p/1.jpg"}, {"width", 600}, {"height", 900}}}},
        QVariantMap{{"type", 5}, {"value", QVariantMap{{"voteId", 9}, {"title", QStringLiteral("穿哪件")},
                                                       {"options", keyed({QVariantMap{{"optionId", 1}, {"name", "风衣"}}})}}}},
    });
    if (!everyKind)
        info["content"] = keyed({QVariantMap{{"type", 1}, {"value", QStringLiteral("今天到的风衣")}}});
    if (withCoupons)
        info["coupons"] = keyed({QVariantMap{{"couponId", 1}, {"price", 10}, {"title", QStringLiteral("满99减10")}}});
    return info;
}

// Builds a page of `count` comments whose ids count down from `firstId` and whose floors count
// down to `floorFrom`. For example, `commentPage(30, 3)` gives ids 30, 29, 28 on floors 3, 2, 1,
// written by 买家0 to 买家2.
QByteArray commentPage(int firstId, int count, int floorFrom = 1)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i)
        rows << QVariantMap{{"commentId", firstId - i},
                            {"userId", 3000 + i},
                            {"username", QStringLiteral("买家%1").arg(i)},
                            {"content", QStringLiteral("第%1条").arg(i)},
                            {"created", 1773500000 - i},
                            {"floor", floorFrom + count - 1 - i}};
    return okReply({{"commentList", keyed(rows)}});
}

// Answered once the scripted pages run out; an empty page ends the paging.
QByteArray emptyCommentPage()
{
    return okReply({{"commentList", QVariantMap()}});
}

// Fixture that pushes the detail the way the app does and scripts its info and comment replies.
class BroadcastDetailTest : public CommunityTest {
protected:
    // Opens the detail from a root screen with the push animation.
    std::shared_ptr<BroadcastDetailViewController> push(qint64 id = 55)
    {
        // A plain root screen is shown first so the detail is pushed onto it with the animation.
        auto root = std::make_shared<QOVAViewController>();
        show(root);
        settle();
        auto detail = std::make_shared<BroadcastDetailViewController>();
        detail->broadcastId = id;
        nav->pushViewController(detail, true);
        // Returns while the push is still running, so a test can look at the screen mid-push.
        return detail;
    }
    // Scripts the replies, then waits for the push and the replies; by default the post has a
    // coupon and one page of three comments.
    std::shared_ptr<BroadcastDetailViewController> open(const QVariantMap& info = broadcastInfo(true),
                                                       const QList<QByteArray>& pages = {commentPage(30, 3)})
    {
        answer("broadcast.getInfo", okReply(info));
        answerPages("broadcast.getCommentList", pages, emptyCommentPage());
        auto detail = push();
        settle();
        return detail;
    }
    // Section 1 holds the content items, section 3 the comments.
    static int rows(const std::shared_ptr<BroadcastDetailViewController>& detail, int section)
    {
        return detail->tableView()->numberOfRowsInSection(section);
    }
};

TEST_F(BroadcastDetailTest, TheRecordShowsOnlyOnceThePushHasEnded)
{
    answer("broadcast.getInfo", okReply(broadcastInfo(false)));
    answerPages("broadcast.getCommentList", {commentPage(30, 3)}, emptyCommentPage());
    auto detail = push();
    runUntilIdle(); // the reply is in, the push still runs
    // The info request went out and its reply is in, but nothing shows and no comments are asked
    // for until the push has ended.
    EXPECT_EQ(sent("broadcast.getInfo"), 1);
    EXPECT_EQ(feedstest::param(last("broadcast.getInfo"), "broadcastId"), "55");
    EXPECT_FALSE(detail->broadcastData());
    EXPECT_EQ(rows(detail, 1), 0);
    EXPECT_EQ(sent("broadcast.getCommentList"), 0);
    settle();
    ASSERT_TRUE(detail->broadcastData());
    // Five sections once the record is shown.
    EXPECT_EQ(detail->tableView()->numberOfSections(), 5);
    EXPECT_EQ(rows(detail, 1), 1);
    // The short post asks its first comments without being scrolled.
    EXPECT_EQ(feedstest::param(last("broadcast.getCommentList"), "page"), "1");
    // Three comments plus one more row at the end of the section, the load-more row.
    EXPECT_EQ(rows(detail, 3), 3 + 1);
    // The label shows the post's `commentCount`.
    EXPECT_EQ(detail->commentCountLabel()->text(), QStringLiteral("3条评论"));
}

TEST_F(BroadcastDetailTest, AScreenGoneDuringThePushStopsLookingForIt)
{
    answer("broadcast.getInfo", okReply(broadcastInfo(false)));
    std::weak_ptr<BroadcastDetailViewController> weak;
    {
        auto detail = push();
        weak = detail;
        runUntilIdle();
        // Keeps only the root, removing the detail while its push runs.
        nav->setViewControllers({nav->viewControllers().front()}, false);
    }
    settle();
    // Runs the clock one second on, past anything still waiting for the push to end.
    advance(1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(BroadcastDetailTest, TheCardEndsUnderTheBriefWithoutCouponsOrWithoutTheStrip)
{
    // Fixes the screen size that the widths and heights below are computed for.
    ScreenSize size(375, 667);
    // Without coupons; then with coupons but no strip to show them.
    for (bool coupons : {false, true}) {
        // While the directory's coupon list view is unfilled there is no strip, even for a post
        // with coupons.
        auto detail = open(broadcastInfo(coupons));
        auto head = detail->headView();
        ASSERT_TRUE(head);
        EXPECT_FALSE(detail->couponStrip());
        const auto card = head->subviews().front();
        // The brief's bottom: the title's height at size 13 and the brief's at size 11, both
        // within width 335, plus the fixed gaps above and between them.
        const double briefBottom = 82 + 10 + broadcasts::textHeight(QStringLiteral("春装上新"), 13, 335) + 8 + 10 + 9
            + broadcasts::textHeight(QStringLiteral("本周新款，先到先得"), 11, 335);
        EXPECT_EQ(card->height(), briefBottom + 10);
        // The head view is 5 taller than the card.
        EXPECT_EQ(head->height(), card->bottom() + 5);
    }
    // The filled strip gets the card's width and sets its own height.
    double askedWidth = 0;
    int askedCoupons = 0;
    // The filled view records the width and the coupons it was given and returns a view 77 high,
    // so the card has to grow around it.
    screens::directory().promotions.couponGetListView.fill(
        [&](const std::shared_ptr<ui::View>&, double width, const QList<std::shared_ptr<QOVACouponsData>>& list) {
            askedWidth = width;
            askedCoupons = int(list.size());
            return std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, 77}});
        });
    auto detail = open(broadcastInfo(true));
    auto head = detail->headView();
    ASSERT_TRUE(detail->couponStrip());
    EXPECT_EQ(askedWidth, 355);
    EXPECT_EQ(askedCoupons, 1);
    // With a strip, the card ends 10 below the strip instead of below the brief.
    EXPECT_EQ(head->subviews().front()->height(), detail->couponStrip()->bottom() + 10);
}

TEST_F(BroadcastDetailTest, ACommentPageThatFailsIsSilentAndAskedAgain)
{
    answer("broadcast.getInfo", okReply(broadcastInfo(false, 0)));
    // Every comment request gets a service error.
    answer("broadcast.getCommentList", feedstest::serviceError("忙"));
    auto detail = push();
    settle();
    EXPECT_EQ(sent("broadcast.getCommentList"), 1);
    // The failure shows no tip.
    EXPECT_TRUE(presenter->tips.isEmpty());
    // Right after the failure the source still counts as loading; after two seconds it stops, and
    // the page is back at 0, so the next check asks for page 1 again.
    EXPECT_TRUE(detail->commentDataSource()->isLoading);
    advance(2);
    EXPECT_FALSE(detail->commentDataSource()->isLoading);
    EXPECT_EQ(detail->commentDataSource()->page, 0);
    // The next scroll check asks the same page; it is empty: the tip shows.
    answerPages("broadcast.getCommentList", {}, emptyCommentPage());
    detail->checkScrollPosition();
    runUntilIdle();
    EXPECT_EQ(feedstest::param(last("broadcast.getCommentList"), "page"), "1");
    EXPECT_TRUE(detail->commentDataSource()->noMoreData);
    // With no comments at all there is no load-more row either; a 180-high tip view serves as the
    // section's header instead.
    EXPECT_EQ(rows(detail, 3), 0);
    ASSERT_TRUE(detail->nonCommentTipView());
    EXPECT_EQ(detail->nonCommentTipView()->height(), 180);
    EXPECT_EQ(detail->tableView()->rectForHeaderInSection(3).size.height, 180);
    // An empty page ends the paging.
    const int asked = sent("broadcast.getCommentList");
    // Once `noMoreData` is set, a scroll check sends nothing.
    detail->checkScrollPosition();
    EXPECT_EQ(sent("broadcast.getCommentList"), asked);
}

TEST_F(BroadcastDetailTest, TheCommentBarComesWithTheCommentHeader)
{
    QVariantMap info = broadcastInfo(false);
    // A long post: the comment header starts below the screen.
    QVariantList items;
    // Six 600 by 900 pictures make the post taller than the screen, so the comment header starts
    // below it.
    for (int i = 0; i < 6; ++i)
        items << QVariantMap{{"type", 4}, {"value", QVariantMap{{"image", "http://127.0.0.1:8080/img/p/1.jpg"}, {"width", 600}, {"height", 900}}}};
    info["content"] = keyed(items);
    auto detail = open(info);
    const double h = 667;
    auto tip = detail->textInputTip();
    // The bar starts just below the screen, at its height of 667.
    EXPECT_EQ(tip->top(), h);
    EXPECT_EQ(sent("broadcast.getCommentList"), 0) << "far from the end";
    auto table = detail->tableView();
    // Scrolling to the end brings the comment header into view: the first page is asked for and
    // the bar slides up over 0.3 seconds.
    table->setContentOffset({0, table->contentSize().height - table->height()});
    runUntilIdle();
    advance(0.3);
    EXPECT_EQ(tip->top(), h - 47);
    EXPECT_EQ(sent("broadcast.getCommentList"), 1);
    // Back at the top the header leaves the screen and the bar goes down again.
    table->setContentOffset({0, 0});
    advance(0.3);
    EXPECT_EQ(tip->top(), h);
}

TEST_F(BroadcastDetailTest, TheListsEndNoteStaysClearOfTheCommentBar)
{
    auto detail = open(broadcastInfo(false, 3, true));
    auto table = detail->tableView();
    // Each round scrolls to the end and waits, bringing the next page until an empty one sets
    // `noMoreData`; three rounds at most, so a paging that never ends cannot loop forever.
    for (int i = 0; i < 3 && !detail->commentDataSource()->noMoreData; ++i) {
        table->setContentOffset({0, std::max(0.0, table->contentSize().height - table->height())});
        runUntilIdle();
        advance(0.3);
    }
    ASSERT_TRUE(detail->commentDataSource()->noMoreData);
    ASSERT_EQ(detail->textInputTip()->top(), 667 - 47) << "the bar is up";
    const int end = rows(detail, 3) - 1;
    ASSERT_GE(end, 0);
    EXPECT_EQ(detail->loadMoreCell()->morePromptLabel->text(), QStringLiteral("没有更多评论啦～"));
    // The note's rectangle is converted into the detail's view so it can be compared with the
    // bar's top.
    const ui::Rect note = table->convertRectTo(table->rectForRowAtIndexPath({3, end}), detail->view().get());
    EXPECT_LE(note.maxY(), detail->textInputTip()->top()) << "the end note is not under the bar";
}

TEST_F(BroadcastDetailTest, SendingRefusesEmptyTextsAndRepliesTargetTheComment)
{
    registerAccount(true);
    auto detail = open();
    ASSERT_EQ(detail->comments().size(), 3);
    presenter->tips.clear();

    // Refused before anything goes.
    for (const QString& text : {QString(), QStringLiteral("回复买家1:"), QStringLiteral("回复:")})
        detail->didClickedSendButtonWithText(text);
    EXPECT_EQ(presenter->tips, QStringList(3, QStringLiteral("内容不能为空哦")));
    EXPECT_EQ(sent("broadcast.comment"), 0);

    // A reply to comment 1 goes with its id; the comment shows on top.
    presenter->tips.clear();
    // Index 1 is comment 29 in the default page.
    detail->didTouchUpInsideReplyButton(1);
    EXPECT_EQ(detail->currentReplyCommentIndex(), 1);
    // Holding keeps the reply back, so the test can check what shows before the service answers.
    transport->setHolding(true);
    // Queued before the send that it answers.
    reply(okReply({{"floor", 4}}));
    detail->didClickedSendButtonWithText(QStringLiteral("回复买家1:有S码"));
    EXPECT_TRUE(presenter->tips.isEmpty()) << "nothing said before the service took it";
    EXPECT_EQ(sent("broadcast.comment"), 1);
    transport->releaseAll();
    transport->setHolding(false);
    runUntilIdle();
    EXPECT_EQ(feedstest::param(last("broadcast.comment"), "replyCommentId"), "29");
    EXPECT_EQ(feedstest::param(last("broadcast.comment"), "broadcastId"), "55");
    EXPECT_EQ(presenter->tips, QStringList{"评论已发送"});
    ASSERT_EQ(detail->comments().size(), 4);
    EXPECT_EQ(detail->comments().first()->content(), QStringLiteral("回复买家1:有S码"));
    // The new comment takes the floor the service returned.
    EXPECT_EQ(detail->comments().first()->floor, 4);
    EXPECT_EQ(detail->comments().first()->userId, kMe);
    EXPECT_EQ(detail->commentCountLabel()->text(), QStringLiteral("4条评论"));
    // Sending clears the reply target.
    EXPECT_EQ(detail->currentReplyCommentIndex(), -1);

    // Typed by hand with "回复" and no reply pressed: a new comment (target 0).
    reply(okReply({{"floor", 5}}));
    // Starting with the prefix is not enough; only a pressed reply button sets a target.
    detail->didClickedSendButtonWithText(QStringLiteral("回复一下"));
    runUntilIdle();
    EXPECT_EQ(feedstest::param(last("broadcast.comment"), "replyCommentId"), QString());
    // A refusal: its text, no new row.
    reply(feedstest::serviceError(QStringLiteral("含有敏感词")));
    detail->didClickedSendButtonWithText(QStringLiteral("好看"));
    runUntilIdle();
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("含有敏感词"));
    // Still five: the refused comment adds no row.
    EXPECT_EQ(detail->comments().size(), 5);
}

TEST_F(BroadcastDetailTest, TheShopOwnerAnswersUnderTheCommentOnlyOnce)
{
    registerAccount(true);
    // The logged-in user becomes the shop, so a reply is put under the comment instead of becoming
    // a new row.
    QOVAGlobalInstance::sharedInstance()->userData()->userId = kShop;
    auto detail = open();
    // Kept to check later; index 2 is comment 28.
    const auto answered = detail->comments().at(2);
    detail->didTouchUpInsideReplyButton(2);
    reply(okReply({{"floor", 4}}));
    detail->didClickedSendButtonWithText(QStringLiteral("回复买家2:有的亲"));
    runUntilIdle();
    ASSERT_TRUE(answered->replayComment);
    // The answer keeps only the text after the reply prefix.
    EXPECT_EQ(answered->replayComment->content(), QStringLiteral("有的亲"));
    EXPECT_EQ(answered->replayComment->userId, kShop);
    // No new row, and the count label does not change.
    EXPECT_EQ(detail->comments().size(), 3);
    EXPECT_EQ(detail->commentCountLabel()->text(), QStringLiteral("3条评论"));

    // A second answer goes to the service; the screen keeps the first.
    detail->didTouchUpInsideReplyButton(2);
    reply(okReply({{"floor", 5}}));
    detail->didClickedSendButtonWithText(QStringLiteral("回复买家2:再说一次"));
    runUntilIdle();
    // The second answer is still sent, but the answer already shown is not replaced.
    EXPECT_EQ(sent("broadcast.comment"), 2);
    EXPECT_EQ(answered->replayComment->content(), QStringLiteral("有的亲"));
    // The owner's own plain comment goes on top like anyone's.
    reply(okReply({{"floor", 6}}));
    detail->didClickedSendButtonWithText(QStringLiteral("欢迎来店"));
    runUntilIdle();
    EXPECT_EQ(detail->comments().size(), 4);
}

// Two comments sent 0.9 s apart and looked at ten seconds later read their
// own ages, counted from the times the service stored, both while the rows
// stay as they were filled and once they are filled again.
TEST_F(BroadcastDetailTest, SentCommentsReadTheirAgesFromTheServicesTimesAsTimeGoesOn)
{
    registerAccount(true);
    auto detail = open();
    // Sends two comments 0.9 seconds apart through the screen, answering each with the given body,
    // and lets the clock run on.
    uitest::sendTwoCommentsApart([&](const QByteArray& body) { reply(body); },
                                 [&](const QString& text) { detail->didClickedSendButtonWithText(text); });

    ASSERT_EQ(detail->comments().size(), 5);
    EXPECT_EQ(detail->comments().first()->commentId, 902);
    const auto ages = [&] {
        // The time labels of the first two rows, the two comments just sent.
        return uitest::commentAges(*detail->tableView(), &broadcasts::BroadcastCommentCell::timeLabel).mid(0, 2);
    };
    EXPECT_EQ(ages(), (QStringList{"10秒前", "11秒前"}));
    // Reloading fills the cells again; the ages must come out the same.
    detail->tableView()->reloadData();
    EXPECT_EQ(ages(), (QStringList{"10秒前", "11秒前"})) << "filled again";
}

TEST_F(BroadcastDetailTest, WritingNeedsARegisteredAccount)
{
    registerAccount(false);
    auto detail = open();
    int logins = 0;
    // Each login prompt is counted here instead of opening a login screen.
    QOVADotNetAPIManager::setAppHooks({[&] { ++logins; }});
    // Writing, replying and sending each ask for a login once: three prompts and nothing sent.
    detail->commentTapped();
    detail->didTouchUpInsideReplyButton(0);
    detail->didClickedSendButtonWithText(QStringLiteral("好看"));
    EXPECT_EQ(logins, 3);
    EXPECT_EQ(sent("broadcast.comment"), 0);
    // The reply press sets no target when it asks for a login.
    EXPECT_EQ(detail->currentReplyCommentIndex(), -1);
    // Hooks are cleared so later tests do not count into this closure.
    QOVADotNetAPIManager::setAppHooks({});
}

TEST_F(BroadcastDetailTest, TheFollowCallbackHearsTheNewStateThenTheOldOnARefusal)
{
    auto detail = open();
    QList<bool> heard;
    detail->followChanged = [&](bool followed) { heard << followed; };
    ASSERT_TRUE(detail->followButton());
    // The follow request will be refused.
    reply(feedstest::serviceError(QStringLiteral("关注失败")));
    detail->followButton()->buttonPressed();
    runUntilIdle();
    EXPECT_EQ(feedstest::param(last("social.follow"), "targetUserId"), QString::number(kShop));
    // The callback first hears the new state, then the old one when the refusal comes back.
    EXPECT_EQ(heard, (QList<bool>{true, false}));
    EXPECT_FALSE(detail->followChange);
}

TEST_F(BroadcastDetailTest, OutfitAndGoodsRowsOpenTheirDetailsAndLikesReachTheRecord)
{
    QStringList opened;
    std::weak_ptr<QOVACollectSuitDelegate> told;
    auto& d = screens::directory();
    // Records the outfit id and whether a style list was passed, and keeps the delegate the detail
    // hands over.
    d.outfitDetail.suitDetailInList.fill([&](const std::shared_ptr<QOVASuitData>& suit, const std::shared_ptr<QOVAStyleDataSource>& list,
                                             std::weak_ptr<QOVACollectSuitDelegate> delegate, std::weak_ptr<QOVAScrollPositionDelegate>,
                                             const screens::OutfitDetailScreens::SuitDetailOptions&) {
        opened << QStringLiteral("outfit %1 list %2").arg(suit->suitId).arg(list ? "yes" : "no");
        told = delegate;
        return fakeScreen("outfit");
    });
    d.goods.goodsDetail.fill([&](qint64 goodsId) {
        opened << QStringLiteral("goods %1").arg(goodsId);
        return fakeScreen("goods");
    });
    auto detail = open(broadcastInfo(false, 3, true));
    auto table = detail->tableView();
    EXPECT_EQ(rows(detail, 1), 5);
    // Selects each of the five content rows; only the outfit and the goods open a screen.
    for (int row = 0; row < 5; ++row)
        detail->didSelectRowAtIndexPath(*table, {1, row});
    settle();
    EXPECT_EQ(opened, (QStringList{"outfit 91 list no", "goods 81"}));
    // The detail hands itself over as the outfit detail's delegate.
    EXPECT_EQ(told.lock().get(), static_cast<QOVACollectSuitDelegate*>(detail.get()));

    // A like made in the outfit detail reaches the post's outfit.
    detail->updateCollectSuitWithSuitId(91, kShop, true);
    const auto& item = detail->broadcastData()->contentArray.at(1);
    // `std::get` throws if the item holds some other kind of content.
    const auto suit = std::get<std::shared_ptr<QOVASuitData>>(item->contentData);
    EXPECT_TRUE(suit->isCollected);
}

} // namespace
