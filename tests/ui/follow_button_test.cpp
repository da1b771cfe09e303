/*
 * Exercises QOVAFollowButton on the list screen fixture. Layout calls set the button's title,
 * colours and tappability from the follow state, and a tap switches the look at once and tells the
 * delegate. The reply from the faked transport then either confirms the new state with a tip or
 * reverts it and shows the reply's message. FollowRecorder records each user id and follow value
 * the button reports. Holding the transport lets a test make a repeated tap, a removal or a row
 * reuse happen before the reply arrives.
 */
#include "ui/QOVAFollowButton.h"

#include "core/CommonUtils.h"
#include "core/QOVAUserData.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/touch_simulator.h"
#include "tests/ui/paging_support.h"

#include <gtest/gtest.h>

namespace {

class FollowRecorder : public QOVAFansDataDelegate {
public:
    bool implements(Op) const override { return true; }
    void upDataFollowStatusWithUserId(qint64 userId, bool follow) override { told.push_back({userId, follow}); }
    std::vector<std::pair<qint64, bool>> told;
};

class FollowButtonTest : public uitest::ListScreenTest {
protected:
    std::shared_ptr<QOVAFollowButton> placed()
    {
        // A fresh button added to the window with the recorder as its delegate; each test lays it
        // out itself.
        auto button = std::make_shared<QOVAFollowButton>();
        window->addSubview(button);
        button->delegate = recorder;
        return button;
    }
    // The point (30, 12) falls inside a 67 by 24 button placed at the origin.
    void tap() { ui::TouchSimulator(window).tap({30, 12}); }
    QByteArray failure() const
    {
        // A reply with a nonzero result; the tests expect its message to become the tip.
        return R"({"result":5,"msg":{"message":"关注失败"},"data":{}})";
    }
    std::shared_ptr<FollowRecorder> recorder = std::make_shared<FollowRecorder>();
};

TEST_F(FollowButtonTest, LooksOfTheStates)
{
    auto button = placed();
    EXPECT_EQ(button->size(), (ui::Size{67, 24}));
    EXPECT_EQ(button->layer().cornerRadius(), 7);
    EXPECT_EQ(button->layer().borderWidth(), 0.5);
    EXPECT_TRUE(button->titleLabel()->font().bold);
    struct Case {
        bool isSelf, followed, fans;
        QString title;
        ui::Color colour;
        double imageLeft;
        bool tappable;
    } cases[] = {
        {true, true, true, "我自己", ui::Color::rgb255(198, 192, 189), 0, false},
        {false, true, true, "取消关注", ui::Color::rgb255(198, 192, 189), -3, true},
        {false, true, false, "取消关注", ui::Color::rgb255(198, 192, 189), -3, true},
        {false, false, true, "加关注", ui::Color::rgb255(94, 213, 212), -10, true},
        {false, false, false, "加关注", ui::Color::rgb255(94, 213, 212), -10, true},
    };
    for (const Case& c : cases) {
        auto b = placed();
        b->layoutWithTargetUserId(7, c.isSelf, c.followed, c.fans, false, {20, 30});
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(b->origin(), (ui::Point{20, 30}));
        EXPECT_EQ(b->titleForState(ui::ControlStates::Normal), c.title);
        EXPECT_EQ(b->titleColorForState(ui::ControlStates::Normal), c.colour);
        EXPECT_EQ(b->layer().borderColor(), c.colour);
        EXPECT_EQ(b->imageEdgeInsets().left, c.imageLeft);
        EXPECT_EQ(b->titleEdgeInsets().top, 2);
        EXPECT_EQ(b->isUserInteractionEnabled(), c.tappable);
    }
}

TEST_F(FollowButtonTest, TapShowsTheNewStateAtOnceAndAFailureRestoresIt)
{
    auto button = placed();
    button->layoutWithTargetUserId(77, false, false, true, false, {0, 0});
    // Holding keeps the request pending, so the immediate state can be checked before the reply.
    transport->setHolding(true);
    reply(failure());
    tap();
    EXPECT_EQ(button->currentTitle(), "取消关注");
    EXPECT_EQ(recorder->told, (std::vector<std::pair<qint64, bool>>{{77, true}}));
    tap(); // a second tap while the request runs does nothing
    ASSERT_EQ(transport->heldCount(), 1);
    ASSERT_EQ(transport->requests().size(), 1);
    EXPECT_TRUE(transport->requests()[0].url.query().contains("social.follow"));

    // The failure reverts the title and alreadyFollowed, tells the delegate false, shows the
    // reply's message and makes the button tappable again.
    transport->release();
    runUntilIdle();
    EXPECT_EQ(button->currentTitle(), "加关注");
    EXPECT_FALSE(button->alreadyFollowed);
    EXPECT_EQ(recorder->told.back(), (std::pair<qint64, bool>{77, false}));
    EXPECT_EQ(presenter->tips, QStringList{"关注失败"});
    EXPECT_TRUE(button->isUserInteractionEnabled());
}

TEST_F(FollowButtonTest, SuccessfulUnfollowUpdatesTheKeptRecord)
{
    auto record = std::make_shared<QOVAFansData>();
    record->userId = 5;
    record->isFollowed = true;
    auto button = placed();
    // The record says followed, so the tap sends an unfollow, and success writes false back into
    // that same record.
    button->layoutWithFansData(record, true, {0, 0});
    EXPECT_TRUE(button->enhanceStatus);
    reply(R"({"result":0,"msg":"","data":{}})");
    tap();
    runUntilIdle();
    EXPECT_TRUE(transport->requests().last().url.query().contains("social.unfollow"));
    EXPECT_FALSE(record->isFollowed);
    EXPECT_EQ(presenter->tips, QStringList{"操作成功"});
    // Laying out again from the record shows the follow title.
    button->layoutWithFansData(record, true, {0, 0});
    EXPECT_EQ(button->currentTitle(), "加关注");
}

TEST_F(FollowButtonTest, TheDoneTipShowsBesideTheButtonsRowNotOverTheScreensTopStrips)
{
    // A 24-high button normally gets its tip 8 below it; near the bottom, the 40-high tip goes 8
    // above it, at H - 80 - 8 - 40.
    const double H = window->height();
    struct Case {
        const char* what;
        double buttonTop;
        double tipTop;
    } cases[] = {
        {"a row under a tab strip", 110, 110 + 24 + 8},
        {"the first row under the bar", 66, 66 + 24 + 8},
        {"a row near the bottom", H - 80, H - 80 - 8 - 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto button = placed();
        button->layoutWithTargetUserId(9, false, false, false, false, {200, c.buttonTop});
        presenter->tips.clear();
        presenter->tops.clear();
        reply(R"({"result":0,"msg":"","data":{}})");
        ui::TouchSimulator(window).tap(*button);
        runUntilIdle();
        ASSERT_EQ(presenter->tips, QStringList{"操作成功"});
        const double top = presenter->tops.first();
        EXPECT_DOUBLE_EQ(top, c.tipTop);
        // The tip's rectangle as the test models it: inset 8.5 on each side and 40 high.
        const ui::Rect tip{{8.5, top}, {window->width() - 17, 40}};
        EXPECT_FALSE(tip.intersects(button->frame())) << "the tapped button stays in sight";
        EXPECT_GE(tip.minY(), CommonUtils::kDefaultTipTop) << "never over the navigation bar";
        EXPECT_LE(tip.maxY(), H - 52) << "never over the tab bar";
        button->removeFromSuperview();
    }
    // A button in no window keeps the shared place.
    auto loose = std::make_shared<QOVAFollowButton>();
    EXPECT_DOUBLE_EQ(loose->tipTop(), CommonUtils::kDefaultTipTop);
}

TEST_F(FollowButtonTest, ReplyForAButtonThatLeftTheScreenStillLandsAndOwnEntryTakesNoTap)
{
    auto button = placed();
    button->layoutWithTargetUserId(9, false, false, false, false, {0, 0});
    std::weak_ptr<QOVAFollowButton> weak = button;
    transport->setHolding(true);
    reply(failure());
    tap();
    button->removeFromSuperview();
    button.reset();
    // The pending request keeps the button alive after the test drops it, and it is freed once the
    // reply has been handled.
    ASSERT_FALSE(weak.expired());
    transport->release();
    runUntilIdle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(recorder->told.back(), (std::pair<qint64, bool>{9, false}));

    auto self = placed();
    // On the own entry, a tap sends no request.
    self->layoutWithTargetUserId(1, true, false, false, false, {0, 0});
    const auto before = transport->requests().size();
    tap();
    runUntilIdle();
    EXPECT_EQ(transport->requests().size(), before);
}

TEST_F(FollowButtonTest, AReplyForARowTheButtonNoLongerShowsChangesOnlyTheTappedRecord)
{
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "success" : "failure");
        auto tappedRecord = std::make_shared<QOVAFansData>();
        tappedRecord->userId = 5;
        auto nextRecord = std::make_shared<QOVAFansData>();
        nextRecord->userId = 6;
        nextRecord->isFollowed = true;
        auto button = placed();
        button->layoutWithFansData(tappedRecord, false, {0, 0});
        transport->setHolding(true);
        reply(succeeds ? QByteArray(R"({"result":0,"msg":"","data":{}})") : failure());
        recorder->told.clear();
        tap();
        // The list reuses the button for another row before the reply.
        button->layoutWithFansData(nextRecord, false, {0, 0});
        transport->release();
        // Holding stops so that later requests run freely.
        transport->setHolding(false);
        runUntilIdle();
        EXPECT_TRUE(transport->requests().last().url.query().contains("social.follow"));
        // Only the tapped record takes the outcome; the next row's record and look stay as laid
        // out, and the delegate is told about user 5, not user 6.
        EXPECT_EQ(tappedRecord->isFollowed, succeeds);
        EXPECT_TRUE(nextRecord->isFollowed);
        EXPECT_EQ(button->currentTitle(), "取消关注"); // the next row's look, as laid out
        EXPECT_EQ(button->targetUserId, 6);
        EXPECT_TRUE(button->isUserInteractionEnabled());
        ASSERT_FALSE(recorder->told.empty());
        EXPECT_EQ(recorder->told.back().first, 5);
        EXPECT_EQ(recorder->told.back().second, succeeds);
    }
}

} // namespace
