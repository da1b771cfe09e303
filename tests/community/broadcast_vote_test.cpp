// The vote row: states and heights, the choice kept in the record, sending
// the vote and the result bars growing once.

#include "tests/community/community_support.h"

#include "community/broadcasts/BroadcastVoteCell.h"

#include "core/QOVAChatData.h"
#include "platform/views/button.h"
#include "platform/views/label.h"

using namespace communitytest;
using namespace broadcasts;

namespace {

// Counts voteDone calls, so a test can check the delegate is told exactly once, or never.
struct RecordingVoteDelegate : VoteDelegate {
    int done = 0;
    void voteDone() override { ++done; }
};

// Vote 9 with two options, 3 votes at 30% and 7 at 70%. An isVoted other than 0 shows the vote as
// done.
QVariantMap voteDict(qint64 isVoted, const QString& title = QStringLiteral("春天穿哪件"))
{
    return QVariantMap{{"voteId", 9},
                       {"title", title},
                       {"isVoted", isVoted},
                       {"options", keyed(QVariantList{QVariantMap{{"optionId", 1}, {"name", "风衣"}, {"voteCount", 3}, {"percent", 30}},
                                                QVariantMap{{"optionId", 2}, {"name", "开衫"}, {"voteCount", 7}, {"percent", 70}}})}};
}

class BroadcastVoteTest : public CommunityTest {
protected:
    void SetUp() override
    {
        CommunityTest::SetUp();
        // A 375 by 600 cell in the window that reports to the recording delegate.
        cell = BroadcastVoteCell::create();
        cell->delegate = delegate;
        cell->setFrame({{0, 0}, {375, 600}});
        window->addSubview(cell);
    }
    std::shared_ptr<BroadcastVoteData> vote(qint64 isVoted, const QString& title = QStringLiteral("春天穿哪件"))
    {
        return std::make_shared<BroadcastVoteData>(voteDict(isVoted, title));
    }
    std::shared_ptr<BroadcastVoteCell> cell;
    std::shared_ptr<RecordingVoteDelegate> delegate = std::make_shared<RecordingVoteDelegate>();
};

TEST_F(BroadcastVoteTest, HeightsAndShownPartsFollowTheState)
{
    ScreenSize size(320, 568);
    struct Case {
        qint64 isVoted;
        QString title;
        int options;
    } cases[] = {{0, QStringLiteral("春天穿哪件"), 2}, {2, QStringLiteral("春天穿哪件"), 2}, {0, QString(), 2},
                 {2, QString(), 2},                 {0, QString(), 0},                 {2, QString(), 0}};
    // Each case sets the state, a title or none, and 2 or 0 options. It then compares the laid-out
    // frames with the row height the class computes.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isVoted << " " << c.title.toStdString() << " " << c.options);
        auto v = vote(c.isVoted, c.title);
        v->optionArray = v->optionArray.mid(0, c.options);
        cell->layoutCellWithVoteData(v, false, false);
        // The title block is the title's height at 12 pt in a width of 262, plus 30, or 0 when
        // there is no title.
        const double t = c.title.isEmpty() ? 0 : textHeight(c.title, 12, 262) + 30;
        EXPECT_EQ(cell->titleView->isHidden(), c.title.isEmpty());
        const bool voted = c.isVoted != 0;
        EXPECT_EQ(cell->voteButton->isHidden(), voted);
        EXPECT_EQ(cell->optionsListView->isHidden(), voted);
        EXPECT_EQ(cell->resultListView->isHidden(), !voted);
        EXPECT_EQ(cell->myVoteView->isHidden(), !voted);
        const double row = BroadcastVoteCell::heightForCellWithVoteData(v);
        if (!voted) {
            EXPECT_EQ(cell->optionsListView->top(), t);
            // When not voted, each option takes 42, the button sits 5 below the last one, the
            // white card adds 65 and the row adds 10 more. Two options with no title give a button
            // at 89, a card of 149 and a row of 159.
            EXPECT_EQ(cell->voteButton->top(), t + 42 * c.options + 5);
            EXPECT_EQ(cell->whiteContainView->height(), t + 42 * c.options + 65);
            EXPECT_EQ(row, cell->whiteContainView->height() + 10);
        } else {
            // When voted, the result list is 5, then each result's label height plus 25, then 10.
            // With no options there is no result list at all.
            const double results = c.options ? 5 + 2 * (textHeight("风衣", 12, 262) + 25) + 10 : 0;
            EXPECT_EQ(cell->resultListView->height(), results);
            EXPECT_EQ(cell->whiteContainView->height(), t + results + 30);
            // The class height counts 15 for an empty result list.
            EXPECT_EQ(row, cell->whiteContainView->height() + 10 + (c.options ? 0 : 15));
        }
        EXPECT_EQ(cell->whiteContainView->layer().shadowPath(), std::optional<ui::Rect>(cell->whiteContainView->bounds()));
    }
}

TEST_F(BroadcastVoteTest, TheChoiceLivesInTheRecordAndSurvivesReuse)
{
    auto v = vote(0);
    cell->layoutCellWithVoteData(v, true, true);
    auto& options = cell->optionsListView->optionViewsArray;
    ASSERT_EQ(options.size(), 2);
    // Tapping the second option after the first moves the choice. The record holds 2, the optionId
    // of the tapped option, and only that view is selected, with its label pink.
    tap(options.at(0));
    tap(options.at(1));
    EXPECT_EQ(v->selectVoteOption, 2);
    EXPECT_FALSE(options.at(0)->selected());
    EXPECT_TRUE(options.at(1)->selected());
    EXPECT_EQ(options.at(1)->optionLabel->textColor(), ui::Color::rgb255(255, 121, 168));
    tap(options.at(1)); // the chosen one stays chosen
    EXPECT_EQ(v->selectVoteOption, 2);

    // The cell shows another vote, then this one again; so does a new cell.
    auto other = vote(0);
    other->optionArray = other->optionArray.mid(0, 1);
    // A one-option vote rebuilds the option views, so the same array now holds a single unselected
    // view.
    cell->layoutCellWithVoteData(other, true, true);
    EXPECT_EQ(options.size(), 1);
    EXPECT_FALSE(options.at(0)->selected());
    // The choice is kept in the record, so laying out v again, in this cell or a new one, selects
    // the second option.
    cell->layoutCellWithVoteData(v, true, true);
    EXPECT_TRUE(cell->optionsListView->optionViewsArray.at(1)->selected());
    auto fresh = BroadcastVoteCell::create();
    fresh->layoutCellWithVoteData(v, true, true);
    EXPECT_FALSE(fresh->optionsListView->optionViewsArray.at(0)->selected());
    EXPECT_TRUE(fresh->optionsListView->optionViewsArray.at(1)->selected());
}

TEST_F(BroadcastVoteTest, VotingWithoutAChoiceOnlyTips)
{
    cell->layoutCellWithVoteData(vote(0), false, true);
    cell->voteButton->sendActions(ui::ControlEvent::TouchUpInside);
    runUntilIdle();
    EXPECT_EQ(presenter->tips, QStringList{"您还没有选择投票项!"});
    EXPECT_EQ(transport->requestCount(), 0);
}

TEST_F(BroadcastVoteTest, ASuccessfulVoteRewritesTheRecordAndGrowsTheBarsOnce)
{
    ScreenSize size(320, 568);
    auto v = vote(0);
    const auto shown = v; // the screen's own record
    cell->layoutCellWithVoteData(v, false, true);
    tap(cell->optionsListView->optionViewsArray.at(1));
    // The reply marks the vote done with 2 and gives the second option 8 votes at 100% and the
    // first 0%.
    QVariantMap reply = voteDict(2);
    reply["options"] = keyed(QVariantList{QVariantMap{{"optionId", 1}, {"name", "风衣"}, {"voteCount", 3}, {"percent", 0}},
                                    QVariantMap{{"optionId", 2}, {"name", "开衫"}, {"voteCount", 8}, {"percent", 100}}});
    // While held, the request is still running when the button is pressed again, and the test
    // expects no second vote.send.
    transport->setHolding(true);
    transport->enqueue(net::ScriptedTransport::Reply::withBody(okReply(reply)));
    cell->voteButton->sendActions(ui::ControlEvent::TouchUpInside);
    cell->voteButton->sendActions(ui::ControlEvent::TouchUpInside); // while it runs
    EXPECT_EQ(sent("vote.send"), 1);
    transport->releaseAll();
    transport->setHolding(false);
    runUntilIdle();
    EXPECT_EQ(feedstest::param(last("vote.send"), "voteId"), "9");
    EXPECT_EQ(feedstest::param(last("vote.send"), "optionId"), "2");
    EXPECT_EQ(delegate->done, 1);
    // The reply's isVoted becomes voteResult in the record the screen shows, and the animation
    // flag is set for the next layout.
    EXPECT_EQ(shown->voteResult, 2);
    EXPECT_EQ(shown->selectVoteOption, 2) << "the clone keeps the choice";
    EXPECT_TRUE(shown->shouldShowVoteAnimate);

    // The screen reloads: the bars start at 0 and reach their lengths in 0.4 s.
    cell->layoutCellWithVoteData(shown, false, true);
    // The layout takes the flag off, so the bars grow only this once.
    EXPECT_FALSE(shown->shouldShowVoteAnimate);
    const auto& results = cell->resultListView->optionViewsArray;
    ASSERT_EQ(results.size(), 2);
    const auto& bar = results.at(1)->voteResultView;
    // At 100% the bar's frame is 200 wide at once, while its shown frame starts at 0, is part way
    // at 0.2 s and is full at 0.4 s.
    EXPECT_EQ(bar->width(), 200);
    EXPECT_EQ(bar->presentationFrame().size.width, 0);
    advance(0.2);
    EXPECT_GT(bar->presentationFrame().size.width, 0);
    EXPECT_LT(bar->presentationFrame().size.width, 200);
    advance(0.2);
    EXPECT_EQ(bar->presentationFrame().size.width, 200);
    EXPECT_EQ(results.at(1)->voteInfoLabel->text(), QStringLiteral("8人  100%"));
    // The count label sits 25 after the bar's end: at 225 after a bar of 200, and at 25 after one
    // of 0.
    EXPECT_EQ(results.at(1)->voteInfoLabel->left(), 225);
    EXPECT_EQ(results.at(0)->voteResultView->width(), 0);
    EXPECT_EQ(results.at(0)->voteInfoLabel->left(), 25);
    EXPECT_EQ(cell->myVoteLabel->text(), QStringLiteral("你已投过票,投票选项为\"开衫\""));
    // Shown again: at full length at once.
    cell->layoutCellWithVoteData(shown, false, true);
    EXPECT_EQ(bar->presentationFrame().size.width, 200);
}

TEST_F(BroadcastVoteTest, AFailedVoteKeepsTheChoiceAndAGoneCellIsNotAnswered)
{
    auto v = vote(0);
    cell->layoutCellWithVoteData(v, false, true);
    tap(cell->optionsListView->optionViewsArray.at(0));
    // The error text is shown as a tip and the record keeps its state: no result, the choice of
    // optionId 1, no animation and no delegate call.
    transport->enqueue(net::ScriptedTransport::Reply::withBody(feedstest::serviceError("投票已结束")));
    cell->vote();
    runUntilIdle();
    EXPECT_EQ(presenter->tips, QStringList{"投票已结束"});
    EXPECT_EQ(v->voteResult, 0);
    EXPECT_EQ(v->selectVoteOption, 1);
    EXPECT_FALSE(v->shouldShowVoteAnimate);
    EXPECT_EQ(delegate->done, 0);

    // The cell goes before the answer: the record still takes it.
    transport->setHolding(true);
    transport->enqueue(net::ScriptedTransport::Reply::withBody(okReply(voteDict(1))));
    cell->vote();
    cell->removeFromSuperview();
    cell.reset();
    transport->releaseAll();
    runUntilIdle();
    // With the cell gone, the reply's isVoted of 1 and the animation flag still reach the record,
    // but the delegate is not told.
    EXPECT_EQ(v->voteResult, 1);
    EXPECT_TRUE(v->shouldShowVoteAnimate);
    EXPECT_EQ(delegate->done, 0);
}

} // namespace
