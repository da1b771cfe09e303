// The broadcast list row: the relation tag and where it stands, the counts,
// the category tag, the card's height and shadow, reuse.

#include "tests/community/community_support.h"

#include "community/broadcasts/BroadcastContentCells.h"
#include "community/broadcasts/ShopperBroadcastTableViewCell.h"

#include "core/QOVAChatData.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/QOVASmallWidgets.h"

using namespace communitytest;
using namespace broadcasts;

namespace {

// A post of shop 700 with fixed counts, 1234 reads and 5 comments. Only the name, the tag bits and
// the category change between cases.
std::shared_ptr<QOVABroadcastData> post(const QString& name, int social, const QString& category = QStringLiteral("新品"))
{
    auto p = std::make_shared<QOVABroadcastData>();
    p->broadcastID = 1;
    p->userID = 700;
    p->userType = 16;
    p->userName = name;
    p->socialShowType = social;
    p->categoryName = category;
    p->title = QStringLiteral("春装上新");
    p->readCount = 1234;
    p->commentCount = 5;
    p->updateTime = 1773400000;
    return p;
}

// Keeps the uid of each avatar the cell reports as tapped.
struct RecordingAvatarTaps : ShopperBroadcastTableViewCellDelegate {
    QList<qint64> uids;
    void avatarViewTouch(QOVARoundAvatarView& avatar) override { uids << avatar.uid; }
};

class BroadcastRowTest : public CommunityTest {};

TEST_F(BroadcastRowTest, TheTagIsTheFirstBitSetAndALongNameMovesItToTheTimeLine)
{
    ScreenSize size(320, 568);
    auto cell = ShopperBroadcastTableViewCell::create();
    // The tag shown is the one for the lowest bit set. 3 shows the same tag as 1, 6 shows the tag
    // for bit 2 and 4 the one for bit 4, while 0 hides the tag. A name of 12 characters keeps the
    // tag on the name line, and one of 13 moves it to the time line at (91, 36).
    struct Case {
        int social;
        QString name;
        QString tag; // empty: hidden
        double width;
        bool onTimeLine;
    } cases[] = {
        {3, QStringLiteral("阿紫的店"), QStringLiteral("【关注的】"), 75, false},
        {6, QStringLiteral("阿紫的店"), QStringLiteral("【喜欢过的】"), 90, false},
        {4, QStringLiteral("一二三四五六七八九十一二"), QStringLiteral("【购买过的】"), 90, false}, // 12 characters
        {1, QStringLiteral("一二三四五六七八九十一二三"), QStringLiteral("【关注的】"), 75, true},   // 13
        {0, QStringLiteral("阿紫的店"), QString(), 0, false},
        {1, QStringLiteral("阿紫"), QStringLiteral("【关注的】"), 75, false}, // reused after a long name
    };
    // One cell serves every case, so the last case checks that a short name after a long one
    // brings the tag back beside the title.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.social);
        cell->layoutWithData(post(c.name, c.social));
        EXPECT_EQ(cell->attentionLabel->isHidden(), c.tag.isEmpty());
        if (c.tag.isEmpty())
            continue;
        EXPECT_EQ(cell->attentionLabel->text(), c.tag);
        EXPECT_EQ(cell->attentionLabel->width(), c.width);
        if (c.onTimeLine) {
            EXPECT_EQ(cell->attentionLabel->frame().origin, (ui::Point{91, 36}));
        } else {
            // Beside the name, the tag sits at top 15 and overlaps the title's right end by 10,
            // with the title starting at 65.
            EXPECT_EQ(cell->attentionLabel->top(), 15);
            EXPECT_EQ(cell->attentionLabel->left(), cell->titleLabel->right() - 10);
            EXPECT_EQ(cell->titleLabel->left(), 65);
        }
    }
}

TEST_F(BroadcastRowTest, CountsStayRightAlignedAndTheTitleFollowsTheCategory)
{
    ScreenSize size(320, 568);
    auto cell = ShopperBroadcastTableViewCell::create();
    cell->layoutWithData(post(QStringLiteral("阿紫"), 0));
    // On a 320-wide screen the counts line up leftwards from 290: the read count, a gap of 4, its
    // icon, 10, the divider, 10, the comment count, 4, then its icon.
    EXPECT_EQ(cell->readLabel->right(), 300 - 10);
    EXPECT_EQ(cell->readLabel->text(), "1234");
    EXPECT_EQ(cell->readIcon->right(), cell->readLabel->left() - 4);
    EXPECT_EQ(cell->daShesLine->right(), cell->readIcon->left() - 10);
    EXPECT_EQ(cell->commentLabel->right(), cell->daShesLine->left() - 10);
    EXPECT_EQ(cell->commentIcon->right(), cell->commentLabel->left() - 4);
    const double readLeft = cell->readLabel->left();
    auto more = post(QStringLiteral("阿紫"), 0);
    more->readCount = 1234567;
    cell->layoutWithData(more);
    // A longer count keeps its right edge at 290 and grows to the left.
    EXPECT_LT(cell->readLabel->left(), readLeft) << "more digits widen leftwards";
    EXPECT_EQ(cell->readLabel->right(), 290);

    EXPECT_FALSE(cell->categoryBgImageView->isHidden());
    // The category tag is the text width at 10 pt plus 20. The title starts 10 after it and shares
    // 280 with it, or takes all 280 from 10 when there is no category.
    EXPECT_EQ(cell->categoryBgImageView->width(), textWidth(QStringLiteral("新品"), 10) + 20);
    EXPECT_EQ(cell->contentTitleLabel->left(), cell->categoryBgImageView->right() + 10);
    EXPECT_EQ(cell->contentTitleLabel->width(), 280 - cell->categoryBgImageView->width());
    cell->layoutWithData(post(QStringLiteral("阿紫"), 0, QString()));
    EXPECT_TRUE(cell->categoryBgImageView->isHidden());
    EXPECT_EQ(cell->contentTitleLabel->left(), 10);
    EXPECT_EQ(cell->contentTitleLabel->width(), 280);

    // The row height with no data is 258, while the card is 242, 16 less. The card's shadow path
    // is its own bounds.
    EXPECT_EQ(ShopperBroadcastTableViewCell::cellForHeight(nullptr), 140 + 118);
    EXPECT_EQ(cell->majorBgView->height(), 140 + 102);
    EXPECT_EQ(cell->majorBgView->layer().shadowPath(), std::optional<ui::Rect>(cell->majorBgView->bounds()));
}

TEST_F(BroadcastRowTest, AvatarTapsGoToTheOwner)
{
    auto cell = ShopperBroadcastTableViewCell::create();
    auto taps = std::make_shared<RecordingAvatarTaps>();
    cell->thisDelegate = taps;
    cell->layoutWithData(post(QStringLiteral("阿紫"), 0));
    cell->roundAvatarView->tapAvatarView();
    // The tap reports the post's userID, 700.
    EXPECT_EQ(taps->uids, QList<qint64>{700});
}

} // namespace
