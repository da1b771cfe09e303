/*
 * Checks QOVACommentCell's row heights and frame layout, the name, date, floor and reply parts it
 * fills in, how its age label follows the clock, which taps reach its delegate, and how a list of
 * such cells renders. The fixture installs the rich text label, scripts every picture request to
 * answer one 60 by 80 picture, and builds comment data with a default name and user id unless a
 * case gives its own. CellTaps logs each delegate call it receives, and CommentList feeds a table
 * view from a vector of comments, reusing cells under the "comment" identifier.
 */
#include "ui/QOVACommentCell.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARichTextLabel.h"

#include "core/QOVACommentData.h"
#include "core/RichTextSupport.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/device/device_info.h"
#include "platform/host/renderer.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/table_view.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/window.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/picture_support.h"
#include "tests/ui/rich_text_support.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class CommentCellTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        QOVARichTextLabel::install();
        pictures.transport->setResponder([](const net::HttpRequest&) {
            return std::optional(uitest::ScriptedPictures::picture(ui::Color::rgb255(200, 120, 160), 60, 80));
        });
    }
    void TearDown() override
    {
        MainLoopTest::TearDown();
        // The rich text builder is cleared after the base teardown, so no builder is left for
        // later tests.
        setRichTextBuilder({});
    }

    static std::shared_ptr<QOVACommentData> comment(const QString& text, QVariantMap more = {})
    {
        // The content always comes from text, overriding any content in more; name and user id
        // only fill gaps.
        more.insert("content", text);
        if (!more.contains("username"))
            more.insert("username", "小美");
        if (!more.contains("userId"))
            more.insert("userId", 88);
        return std::make_shared<QOVACommentData>(more);
    }

    uitest::EmoticonFixture emoticons;
    uitest::ScriptedPictures pictures;
};

QVariantMap outfitComment(const QString& picture)
{
    // In the picture case param1 and param2 come back as the cell's suitUserId, 7, and suitId,
    // 1234.
    return {{"type", 2}, {"image", picture}, {"width", 300}, {"height", 400}, {"param1", 7}, {"param2", 1234}};
}

TEST_F(CommentCellTest, HeightsAndPlacesFollowTheText)
{
    const double w = device::info().screenWidth;
    struct Case {
        const char* what;
        std::shared_ptr<QOVACommentData> data;
        bool displayImage;
        bool picture; // shown
    } cases[] = {
        {"empty", comment(""), false, false},
        {"one line", comment("好看[微笑]"), false, false},
        {"several lines", comment(QString("很长的评论，").repeated(20) + "http://a.example.com/x"), false, false},
        {"outfit with picture", comment("配这双鞋", outfitComment("http://img.example.com/s.jpg")), true, true},
        {"outfit, picture not asked", comment("配这双鞋", outfitComment("http://img.example.com/s.jpg")), false, false},
        {"outfit, address too short", comment("配这双鞋", outfitComment("a.j")), true, false},
        {"theme comment with picture", comment("配这双鞋", {{"type", 1}, {"image", "http://img.example.com/s.jpg"}}), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double content = c.data->heightForContent;
        // content is the text height measured by the comment data itself; every expected frame and
        // height below is built from it.
        const double height = QOVACommentCell::heightForCellWithWithCommentData(*c.data, c.displayImage);
        auto cell = QOVACommentCell::create("comment");
        cell->setCellWithCommentData(c.data, 3, c.displayImage);
        EXPECT_EQ(cell->attributedLabel->frame(), (ui::Rect{{50, 25}, {w - 90, content + 15}}));
        const double line = cell->dottedLineImageView->top();
        if (c.picture) {
            // With a picture the row is content + 146: the picture frame starts at content + 23
            // and is 112 high, ending at content + 135, with the dotted line at content + 145.
            EXPECT_EQ(height, content + 146);
            EXPECT_FALSE(cell->suitImageBkg()->isHidden());
            // The picture keeps the 300 by 400 ratio at 105 points high, so 78.75 wide, and its
            // frame adds 7 to that width, 3.5 points on each side.
            EXPECT_EQ(cell->suitImageBkg()->frame(), (ui::Rect{{48, content + 23}, {300.0 / 400 * 105 + 7, 112}}));
            EXPECT_EQ(cell->suitImage()->frame(), (ui::Rect{{3.5, 3}, {300.0 / 400 * 105, 105}}));
            EXPECT_EQ(line, content + 145);
            EXPECT_EQ(cell->suitId, 1234);
            EXPECT_EQ(cell->suitUserId, 7);
        } else {
            // Without a picture the row is content + 36 but never under 51; empty text gives 0 +
            // 36 = 36, so 51.
            EXPECT_EQ(height, std::max(content + 36, 51.0));
            EXPECT_TRUE(cell->suitImageBkg()->isHidden());
            // The condition holds from 11 points of content; below that the line stays at 50, the
            // last point of the 51-point minimum row.
            EXPECT_EQ(line, content + 15 >= 26 ? content + 35 : 50);
        }
        // The separator lies on the row's last point line (once the text is 15 points or more).
        if (content >= 15)
            EXPECT_EQ(line, height - 1);
        // The text as drawn fits the label: no line is cut.
        if (c.data->attributedString)
            EXPECT_LE(c.data->attributedString->sizeThatFits(w - 90).height, content + 15);
    }
    // Empty text: 51 high, the text label 25 high, the line at 50.
    EXPECT_EQ(QOVACommentCell::heightForCellWithWithCommentData(*comment(""), false), 51);
}

TEST_F(CommentCellTest, FillingShowsNameDateFloorAndReplyButton)
{
    auto cell = QOVACommentCell::create("comment");
    EXPECT_TRUE(cell->replyButton->isHidden());
    cell->setCellWithCommentData(comment("第一", {{"floor", 12}, {"created", int(base::now()) - 120}}), 5);
    EXPECT_EQ(cell->floorLabel->text(), "12楼");
    EXPECT_FALSE(cell->floorLabel->isHidden());
    EXPECT_FALSE(cell->replyButton->isHidden());
    EXPECT_EQ(cell->replyButton->tag(), 5);
    EXPECT_EQ(cell->cellUserNameLabel->text(), "小美");
    const double nameWidth = cell->cellUserNameLabel->width();
    EXPECT_GT(nameWidth, 20);
    EXPECT_EQ(cell->cellUserNameLabel->frame(), (ui::Rect{{50, 6}, {nameWidth, 18}}));
    // The date starts 5 points after the name, which itself starts at 50.
    EXPECT_EQ(cell->dateLabel->frame(), (ui::Rect{{nameWidth + 55, 9}, {100, 14}}));
    EXPECT_EQ(cell->dateLabel->text(), "2分钟前");
    EXPECT_EQ(cell->cellAvatar->uid, 88);
    EXPECT_EQ(cell->attributedLabel->originText, "第一");

    // Reused for a comment without floor or nickname.
    cell->setCellWithCommentData(comment("第二", {{"username", ""}}), 6, false, false);
    EXPECT_TRUE(cell->floorLabel->isHidden());
    EXPECT_EQ(cell->cellUserNameLabel->width(), 0);
    EXPECT_EQ(cell->dateLabel->left(), 55);
    EXPECT_TRUE(cell->dottedLineImageView->isHidden());

    // A review from the outside shop: grey text whose address is a link, no reply button.
    auto review = std::make_shared<TaobaoGoodsCommentData>(
        QVariantMap{{"content", "质量不错 <b> 见 http://shop.test/item?id=1"}, {"username", "买家"}});
    cell->setCellWithCommentData(review, 7);
    EXPECT_TRUE(cell->replyButton->isHidden());
    EXPECT_TRUE(cell->attributedLabel->isHidden());
    EXPECT_FALSE(cell->taobaoCommentLabel->isHidden());
    EXPECT_EQ(cell->taobaoCommentLabel->originText, "质量不错 <b> 见 http://shop.test/item?id=1");
    // The tag text survives as plain characters, while the address becomes a link button once laid
    // out.
    EXPECT_EQ(cell->taobaoCommentLabel->attributedString()->plainText(), "质量不错 <b> 见 http://shop.test/item?id=1");
    EXPECT_EQ(cell->taobaoCommentLabel->height(), review->heightForContent + 15);
    cell->taobaoCommentLabel->layoutIfNeeded();
    const auto links = cell->taobaoCommentLabel->linkButtons();
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(links.front()->URL, "http://shop.test/item?id=1");
    EXPECT_FALSE(cell->dottedLineImageView->isHidden());
}

// However long the nickname, it ends before the time and the time before the
// floor number: the name is cut, not drawn smaller or over them.
TEST_F(CommentCellTest, ALongNameIsCutBeforeTheFloor)
{
    const double w = device::info().screenWidth;
    auto cell = QOVACommentCell::create("comment");
    cell->setFrame({{0, 0}, {w, 60}});
    const double fontSize = cell->cellUserNameLabel->font().pointSize;
    for (const char* name : {"小美", "abcdefghijklmnopqrstuvwxyz", "一二三四五六七八九十一二三四五六七八九十一二三四五六"}) {
        SCOPED_TRACE(name);
        cell->setCellWithCommentData(comment("好看", {{"username", name}, {"floor", 128}, {"created", int(base::now()) - 120}}), 0);
        const ui::Rect nameFrame = cell->cellUserNameLabel->frame();
        const ui::Rect date = cell->dateLabel->frame();
        // The date stays 5 points after the name's frame and ends before the floor label for every
        // length tried.
        EXPECT_DOUBLE_EQ(date.minX(), nameFrame.maxX() + 5);
        EXPECT_LE(date.maxX(), cell->floorLabel->frame().minX());
        // A drawn font equal to the label's font shows the name was cut rather than shrunk to fit.
        EXPECT_DOUBLE_EQ(cell->cellUserNameLabel->drawnFont().pointSize, fontSize);
    }
}

// A row's age follows the clock while the row stays as it was filled, and
// a row filled again follows the comment it holds now; the date of a
// comment a week old waits for no change.
TEST_F(CommentCellTest, TheAgeFollowsTheClockForTheCommentTheRowHoldsNow)
{
    auto cell = QOVACommentCell::create("comment");
    const qint64 now = qint64(base::now());
    cell->setCellWithCommentData(comment("第一", {{"created", now - 50}}), 0);
    EXPECT_EQ(cell->dateLabel->text(), "50秒前");
    advance(9.4);
    // 50 s plus 9.4 s is 59.4 s, still shown as 59 seconds; at 60 s it turns to minutes.
    EXPECT_EQ(cell->dateLabel->text(), "59秒前");
    advance(0.6);
    EXPECT_EQ(cell->dateLabel->text(), "1分钟前");

    // Ten seconds have passed since now was read, so this comment is about three hours old here.
    cell->setCellWithCommentData(comment("第二", {{"created", now + 10 - 3 * 3600}}), 1);
    EXPECT_EQ(cell->dateLabel->text(), "3小时前");
    advance(1799);
    EXPECT_EQ(cell->dateLabel->text(), "3小时前");
    advance(1);
    // After 1800 s more it reaches 3.5 hours and the label shows 4, so hours change at the half.
    EXPECT_EQ(cell->dateLabel->text(), "4小时前");
    EXPECT_TRUE(cell->dateLabel->followsTheClock());

    cell->setCellWithCommentData(comment("第三", {{"created", now - 8 * 86400}}), 2);
    // At eight days old the label shows a calendar date ending in 日 and stops following the clock.
    EXPECT_FALSE(cell->dateLabel->followsTheClock());
    EXPECT_TRUE(cell->dateLabel->text().endsWith(u'日'));
}

class CellTaps : public QOVACommentCellDelegate {
public:
    explicit CellTaps(bool answers) : answers(answers) {}
    // With answers false the cell is told no operation is implemented, so no tap may be logged.
    bool implements(Op) const override { return answers; }
    void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar) override { log << QString("avatar %1").arg(avatar.uid); }
    void didTouchUpInsideReplyButton(ui::Button& button) override { log << QString("reply %1").arg(button.tag()); }
    void didTouchUpInSuitImageWithSuitId(qint64 suitId, qint64 userId) override
    {
        log << QString("outfit %1 of %2").arg(suitId).arg(userId);
    }
    bool answers;
    QStringList log;
};

TEST_F(CommentCellTest, TapsGoToTheDelegateThatAnswersThem)
{
    for (bool answers : {true, false}) {
        auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 300}});
        auto cell = QOVACommentCell::create("comment");
        cell->setFrame({{0, 0}, {375, 200}});
        root->addSubview(cell);
        auto taps = std::make_shared<CellTaps>(answers);
        cell->delegate = taps;
        auto data = comment("配这双鞋", outfitComment("http://img.example.com/s.jpg"));
        cell->setCellWithCommentData(data, 4, true);
        ui::TouchSimulator fingers(root);
        // Taps land on the avatar, on the reply button near the top right corner, and inside the
        // outfit picture, whose frame starts at x 48 and y content + 23.
        fingers.tap({20, 20});
        advance(1);
        fingers.tap({375 - 23, 17});
        advance(1);
        fingers.tap({60, data->heightForContent + 23 + 50});
        advance(1);
        if (answers)
            EXPECT_EQ(taps->log, (QStringList{"avatar 88", "reply 4", "outfit 1234 of 7"}));
        else
            EXPECT_TRUE(taps->log.isEmpty());
    }
}

class CommentList : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    // Only the height callback is claimed, so the table sizes rows from heightForRowAtIndexPath.
    bool implements(ui::TableViewDelegate::Op op) const override { return op == ui::TableViewDelegate::Op::HeightForRow; }
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView&, int) override { return int(comments.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override
    {
        // Every cell reused under "comment" in this table was made by QOVACommentCell::create, so
        // the static cast holds.
        auto cell = std::static_pointer_cast<QOVACommentCell>(table.dequeueReusableCellWithIdentifier("comment"));
        if (!cell)
            cell = QOVACommentCell::create("comment");
        // The row index doubles as the reply button tag, and true asks for outfit pictures.
        cell->setCellWithCommentData(comments[size_t(path.row)], path.row, true);
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override
    {
        return QOVACommentCell::heightForCellWithWithCommentData(*comments[size_t(path.row)], true);
    }
    std::vector<std::shared_ptr<QOVACommentData>> comments;
};

TEST_F(CommentCellTest, CommentListRenders)
{
    auto list = std::make_shared<CommentList>();
    const int now = int(base::now());
    list->comments = {
        comment("今天这套真好看[微笑][大笑]", {{"floor", 1}, {"created", now - 30}}),
        comment("链接看这里http://shop.example.com/item?id=3&from=app好评[哭]", {{"floor", 2}, {"created", now - 3600}, {"username", "穿搭达人"}}),
        comment("<img src='x.png'> 和 <a href=\"http://evil.example.com\">点我</a> &amp; 都是文字",
                {{"floor", 3}, {"created", now - 86400 * 2}}),
        comment("回复小美:同款在 qova://suit?id=12 [不存在] 😀👍", {{"floor", 4}}),
        comment("配这双鞋[微笑]", [] { auto m = outfitComment("http://img.example.com/s.jpg"); m.insert("floor", 5); return m; }()),
        comment("第一行\n第二行\n第三行", {{"floor", 6}}),
    };
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    window->setBackgroundColor(ui::Color::white());
    auto table = std::make_shared<ui::TableView>(ui::Rect{{0, 0}, {375, 667}});
    table->setBackgroundColor(ui::Color::white());
    table->setDataSource(list);
    table->setDelegate(list);
    window->addSubview(table);
    table->reloadData();
    // The picture requests are answered while the main loop runs idle, before layout and
    // rendering.
    runUntilIdle(); // the pictures
    window->layoutIfNeeded();

    // Markup in a comment shows as its characters, and only real addresses are links.
    auto third = std::static_pointer_cast<QOVACommentCell>(table->cellForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->attributedLabel->attributedString()->plainText().startsWith("<img src='x.png'>"));
    const auto buttons = third->attributedLabel->linkButtons();
    ASSERT_EQ(buttons.size(), 1u);
    // Only the address written inside the anchor's markup becomes a link; the anchor tag, the img
    // markup and &amp; stay as text.
    EXPECT_EQ(buttons[0]->URL, "http://evil.example.com");

    host::Renderer renderer(2);
    const QString folder = qEnvironmentVariableIsSet("QOVA_SHOTS_DIR") ? qEnvironmentVariable("QOVA_SHOTS_DIR")
                                                                       : base::tmpPath();
    QDir().mkpath(folder);
    // The shot goes to QOVA_SHOTS_DIR when it is set, otherwise to the run's temporary path.
    EXPECT_TRUE(renderer.savePng(*window, folder + "/comment_list.png"));
}

} // namespace
