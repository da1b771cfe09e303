// The broadcast screens on the demo service's replies, as a new user sees
// them: the list with its separator, the drop-down open, a post with every
// kind of item before and after voting, and answered comments. Each picture
// sits beside checks of what it shows (QOVA_SHOTS_DIR=folder keeps them).

#include "tests/community/community_support.h"

#include "community/broadcasts/BroadcastDetailViewController.h"
#include "community/broadcasts/QOVAShopperBroadcastViewController.h"

#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/user_defaults.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"
#include "core/RichTextSupport.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/TouchAbleTableView.h"

#include <QFileInfo>

using namespace communitytest;

namespace {

// Fixture that answers the screens' requests with the demo service's recorded replies and saves a
// picture of each state a test checks.
class BroadcastDemoTest : public CommunityTest {
protected:
    // Every test starts with empty stored categories and posts and with a seen-before mark, so
    // what the screens show comes only from the replies answered here.
    void SetUp() override
    {
        CommunityTest::SetUp();
        QOVARichTextLabel::install(); // texts keep their styled form, as in the app
        // Empty local copies, so nothing a previous test stored shows before the replies arrive.
        QOVALocalDataManager::saveBroadcastCategoryListToLocal({});
        QOVALocalDataManager::saveBroadcastListToLocal({}, 0);
        // Seen before: the posts up to four hours before the newest.
        base::UserDefaults::standard().setInteger(QOVAShopperBroadcastViewController::kSeperateLineKey, 1773500000 - 4 * 3600);
        // Answered for every test; the list test later counts five rows in the drop-down built
        // from this reply.
        answer("broadcast.getCategoryList", feedstest::demoReply("broadcast.getCategoryList"));
    }
    void TearDown() override
    {
        // The seen-before mark is removed so the time stored in SetUp does not reach other tests.
        base::UserDefaults::standard().removeObjectForKey(QOVAShopperBroadcastViewController::kSeperateLineKey);
        setRichTextBuilder({});
        CommunityTest::TearDown();
    }
    // Saves the screen under `name` and fails the test, naming the path, when the file is missing
    // or empty.
    void picture(const QString& name)
    {
        const QString path = savePicture(name);
        EXPECT_TRUE(QFileInfo(path).size() > 0) << path.toStdString();
    }
    // `infoReply` names which recorded reply answers the info request, whatever id the screen asks
    // for, so the 9001 screen can show another post. Comments get the one demo page, then an empty
    // page for any later page.
    std::shared_ptr<BroadcastDetailViewController> openDetail(const QString& infoReply)
    {
        answer("broadcast.getInfo", feedstest::demoReply(infoReply));
        answerPages("broadcast.getCommentList", {feedstest::demoReply("broadcast.getCommentList")},
                    okReply({{"commentList", QVariantMap()}}));
        // The directory hands back a base screen pointer; the cast gives null if it is not a
        // detail screen.
        auto detail = std::dynamic_pointer_cast<BroadcastDetailViewController>(screens::directory().community.broadcastDetail(9001));
        show(detail);
        settle();
        return detail;
    }
};

TEST_F(BroadcastDemoTest, TheListShowsTheSeparatorAndTheDropDown)
{
    // One demo page, then an empty list for any later page, so paging stops after the first.
    answerPages("broadcast.getList", {feedstest::demoReply("broadcast.getList")}, okReply({{"list", QVariantMap()}}));
    auto list = std::dynamic_pointer_cast<QOVAShopperBroadcastViewController>(screens::directory().community.shopperBroadcast(true));
    ASSERT_TRUE(list);
    show(list);
    settle();
    const auto rows = list->rows();
    // The count includes the separator, which is a row of its own.
    ASSERT_EQ(rows.size(), 21);
    EXPECT_EQ(rows.at(4)->backUpType, QOVABroadcastData::SeenSeparator) << "after the posts newer than four hours";
    QSet<int> tags;
    bool longName = false;
    // Gathers each row's tag kind and notes whether any user name is 13 characters long, so the
    // picture shows a long name's layout.
    for (const auto& row : rows) {
        tags << row->socialShowType;
        longName |= row->userName.size() == 13;
    }
    // Each of the four tag kinds appears at least once in the demo list.
    EXPECT_TRUE(tags.contains(1) && tags.contains(2) && tags.contains(4) && tags.contains(3));
    EXPECT_TRUE(longName);
    picture("broadcast-list.png");
    // Tapping the title opens the category drop-down; its rows come from the category reply
    // answered in SetUp.
    list->tapTitleViewAction();
    settle();
    EXPECT_EQ(list->categoryTableView->numberOfRowsInSection(0), 5);
    picture("broadcast-list-categories.png");
}

TEST_F(BroadcastDemoTest, APostShowsEveryKindOfItemAndVotes)
{
    auto detail = openDetail("broadcast.getInfo");
    ASSERT_TRUE(detail->broadcastData());
    QSet<int> kinds;
    // Collects the type of each content item; the demo post carries all five kinds.
    for (const auto& item : detail->broadcastData()->contentArray)
        kinds << item->type;
    EXPECT_EQ(kinds, (QSet<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(detail->broadcastData()->couponsArray.size(), 2);
    picture("broadcast-detail-top.png");

    // The vote at the end: chosen and sent.
    auto table = detail->tableView();
    // Row 5 of section 1, the content section, is the vote in this post; it is scrolled into view
    // so there is a cell on screen to ask for.
    table->scrollToRowAtIndexPath({1, 5}, ui::TableViewScrollPosition::Bottom, false);
    settle();
    auto cell = std::dynamic_pointer_cast<broadcasts::BroadcastVoteCell>(table->cellForRowAtIndexPath({1, 5}));
    ASSERT_TRUE(cell);
    picture("broadcast-detail-vote.png");
    // Chooses the second option before voting, so the result line can name it.
    cell->optionsListView->selectOption(*cell->optionsListView->optionViewsArray.at(1));
    // Answered before `vote()` sends the request.
    answer("vote.send", feedstest::demoReply("vote.send"));
    cell->vote();
    settle();
    // The cell is looked up again after the reply rather than reused from before the vote.
    cell = std::dynamic_pointer_cast<broadcasts::BroadcastVoteCell>(table->cellForRowAtIndexPath({1, 5}));
    ASSERT_TRUE(cell);
    // After voting, the results list shows and the label names the option chosen above.
    EXPECT_FALSE(cell->resultListView->isHidden());
    EXPECT_EQ(cell->myVoteLabel->text(), QStringLiteral("你已投过票,投票选项为\"黑色短款\""));
    picture("broadcast-detail-voted.png");
}

TEST_F(BroadcastDemoTest, AVotedPostAndItsAnsweredComments)
{
    // The recorded reply for post 9002, a post with votes and answered comments, served to the
    // 9001 screen.
    auto detail = openDetail("broadcast.getInfo@broadcastId=9002");
    ASSERT_TRUE(detail->broadcastData());
    EXPECT_TRUE(detail->broadcastData()->couponsArray.isEmpty());
    auto table = detail->tableView();
    // Scrolls to the end, clamped at 0 when the content is shorter than the table; reaching the
    // end makes the detail ask for comments.
    table->setContentOffset({0, std::max(0.0, table->contentSize().height - table->height())});
    settle();
    ASSERT_EQ(detail->comments().size(), 20);
    int answered = 0;
    for (const auto& c : detail->comments())
        answered += c->replayComment ? 1 : 0;
    EXPECT_EQ(answered, 7);
    // An answer shows its own text, without the reply prefix it was sent with.
    EXPECT_FALSE(detail->comments().at(0)->replayComment->content().startsWith(QStringLiteral("回复")));
    // Section 3 holds the comments.
    table->scrollToRowAtIndexPath({3, 0}, ui::TableViewScrollPosition::Top, false);
    settle();
    // With the comments in view, the bar stands 47 above the bottom of the 667-high screen.
    EXPECT_EQ(detail->textInputTip()->top(), 667 - 47);
    picture("broadcast-detail-comments.png");
}

} // namespace
