// The comment row of a broadcast post: rule, floor, reply button, the shop
// owner's answer and the row height.

#include "tests/community/community_support.h"

#include "community/broadcasts/BroadcastCommentCell.h"

#include "core/QOVACommentData.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/QOVARichTextLabel.h"

using namespace communitytest;
using namespace broadcasts;

namespace {

struct RecordingReplies : CommentCellDelegate {
    QList<int> indexes;
    void didTouchUpInsideReplyButton(int index) override { indexes << index; }
};

std::shared_ptr<CommentReplyData> comment(int floor, qint64 answeredBy = -1, const QString& nickname = QStringLiteral("小雨"))
{
    auto c = std::make_shared<CommentReplyData>();
    c->commentId = 5;
    c->userId = 801;
    c->userNickname = nickname;
    c->setContent(QStringLiteral("这件有S码吗"));
    c->heightForContent = 20;
    c->floor = floor;
    if (answeredBy >= 0) {
        auto answer = std::make_shared<QOVACommentData>();
        answer->userId = answeredBy;
        answer->userNickname = QStringLiteral("阿紫");
        answer->setContent(QStringLiteral("有的亲"));
        answer->heightForContent = 30;
        c->replayComment = answer;
    }
    return c;
}

class BroadcastCommentCellTest : public CommunityTest {};

TEST_F(BroadcastCommentCellTest, RowsShowRuleFloorAndAnswerByTheRecord)
{
    ScreenSize size(320, 568);
    auto cell = BroadcastCommentCell::create();
    struct Case {
        int index;
        int floor;
        qint64 answeredBy; // -1: no answer
        bool rule;
        QString floorText; // empty: hidden
        bool bubble;
        double height;
    } cases[] = {
        {0, 0, -1, false, {}, false, 52},
        {1, 12, 900, true, QStringLiteral("12楼"), true, 131},
        {2, 3, -1, true, QStringLiteral("3楼"), false, 52},
        {3, 0, 900, true, {}, true, 131},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const auto data = comment(c.floor, c.answeredBy);
        cell->layoutWithCommentData(data, c.index);
        EXPECT_EQ(!cell->dotLineView->isHidden(), c.rule);
        EXPECT_EQ(cell->floorLabel->isHidden(), c.floorText.isEmpty());
        if (!c.floorText.isEmpty())
            EXPECT_EQ(cell->floorLabel->text(), c.floorText);
        EXPECT_EQ(!cell->replyBkg->isHidden(), c.bubble);
        EXPECT_EQ(BroadcastCommentCell::heightForCommentData(data), c.height);
        EXPECT_EQ(cell->commentLabel->height(), 20);
        if (c.bubble) {
            EXPECT_EQ(cell->replyBkg->top(), 27 + 20 + 5);
            EXPECT_EQ(cell->replyBkg->height(), 34 + 30 + 10);
            // The bubble ends 5 above the row's bottom.
            EXPECT_EQ(cell->replyBkg->bottom() + 5, c.height);
            EXPECT_EQ(cell->replyUserNameLabel->text(), QStringLiteral("店主阿紫回复"));
            EXPECT_TRUE(cell->replyUserNameLabel->styledText().html().contains("FF79A8", Qt::CaseInsensitive));
            EXPECT_EQ(cell->replyTimeLabel->left(), cell->replyUserNameLabel->right() + 10);
            EXPECT_EQ(cell->replyCommentLabel->height(), 30);
        }
    }
    // An answer whose text is empty counts as none.
    auto empty = comment(1, 900);
    empty->replayComment->setContent(QString());
    cell->layoutWithCommentData(empty, 1);
    EXPECT_TRUE(cell->replyBkg->isHidden());
    EXPECT_EQ(BroadcastCommentCell::heightForCommentData(empty), 52);
}

TEST_F(BroadcastCommentCellTest, TheReplyButtonHidesOnlyForTheSignedInAnswerer)
{
    auto cell = BroadcastCommentCell::create();
    auto replies = std::make_shared<RecordingReplies>();
    cell->delegate = replies;
    struct Case {
        qint64 answeredBy;
        bool signedIn;
        bool hidden;
    } cases[] = {
        {kMe, true, true},  // my own answer
        {900, true, false}, // someone else's
        {-1, true, false},  // no answer
        {-1, false, true},  // no answer and no user: both count as 0
        {900, false, false},
    };
    auto me = QOVAGlobalInstance::sharedInstance()->userData();
    for (const Case& c : cases) {
        QOVAGlobalInstance::sharedInstance()->setUserData(c.signedIn ? me : nullptr);
        cell->layoutWithCommentData(comment(1, c.answeredBy), 7);
        EXPECT_EQ(cell->replyButton->isHidden(), c.hidden) << c.answeredBy << c.signedIn;
    }
    cell->replyButton->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(replies->indexes, QList<int>{7});
}

// The time follows the name; a name too long for the row is cut so that the
// time still ends before the floor number, at both widths.
TEST_F(BroadcastCommentCellTest, ALongNameIsCutBeforeTheTimeAndTheFloor)
{
    for (const auto& [w, h] : {std::pair{375, 667}, std::pair{414, 736}}) {
        SCOPED_TRACE(w);
        ScreenSize size(w, h);
        auto cell = BroadcastCommentCell::create();
        cell->layoutWithCommentData(comment(12, -1, QStringLiteral("一个名字特别特别特别特别长的买家")), 0);
        EXPECT_EQ(cell->timeLabel->left(), cell->nameLabel->right() + 5);
        EXPECT_LE(cell->timeLabel->right(), cell->floorLabel->left());
        EXPECT_EQ(cell->nameLabel->drawnFont().pointSize, 14) << "cut, not drawn smaller";
        cell->layoutWithCommentData(comment(12, -1, QStringLiteral("雨")), 0);
        EXPECT_LT(cell->nameLabel->width(), 40);
        EXPECT_EQ(cell->timeLabel->left(), cell->nameLabel->right() + 5);
    }
}

} // namespace
