/*
 * Tests the follow-up review screen. AppendCommentViewController loads order A200's already
 * reviewed lines from a reply built by reviewedLine and commentsReply, and each AppendCommentCell
 * sends "order.appendComment" for its own line. The tests cover row heights and the read-only
 * state, the five-character minimum, repeated presses while a send runs, a refusal that keeps the
 * typed text, and the delegate plus leaving the screen once both lines have follow-ups. One test
 * covers a reply that arrives after the cell has been rebound to another line.
 */
#include "orders/review/AppendCommentCell.h"
#include "orders/review/AppendCommentViewController.h"
#include "tests/orders/orders_support.h"

#include "core/QOVAOrderData.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using orderstest::keyed;
using orderstest::okReply;

// Ids derive from i, e.g. i = 1 gives goodsId "5101" and commentId 8801, the values checked on the
// request later. appendComment is added only when given, which marks the line as already followed
// up.
QVariantMap reviewedLine(int i, const QString& comment, int pictures, const QString& appended = QString())
{
    QVariantList images;
    for (int p = 0; p < pictures; ++p)
        images << QStringLiteral("http://127.0.0.1:8080/img/review/%1-%2.jpg").arg(i).arg(p);
    QVariantMap line{{"goodsId", QString::number(5100 + i)}, {"id", i}, {"name", QStringLiteral("商品%1").arg(i)},
                     {"count", 1}, {"price", 99}, {"vote", 1}, {"commentId", 8800 + i}, {"comment", comment},
                     {"images", keyed(images)}};
    if (!appended.isEmpty())
        line.insert("appendComment", appended);
    return line;
}

// Wraps the lines in a reply with status 16, the order state the screen keeps.
QByteArray commentsReply(const QVariantList& lines)
{
    return okReply({{"status", 16}, {"goodsList", keyed(lines)}});
}

class Opener : public OrderStateChangeDelegate {
public:
    // Counts how often the screen reports that follow-ups are done.
    bool implements(Op op) const override { return op == Op::AppendCommentDone; }
    void appendCommentDone() override { ++done; }
    int done = 0;
};

class AppendCommentTest : public orderstest::OrdersScreenTest {
protected:
    std::shared_ptr<AppendCommentViewController> open(const QByteArray& body)
    {
        // A root controller is shown first, so the pushed screen has somewhere to pop back to.
        show(std::make_shared<ui::ViewController>());
        // Queued before the screen is created, so its initial load consumes this reply.
        reply(body);
        auto screen = std::make_shared<AppendCommentViewController>(QStringLiteral("A200"));
        screen->delegate = opener;
        nav->pushViewController(screen, false);
        settle();
        return screen;
    }
    std::shared_ptr<AppendCommentCell> row(AppendCommentViewController& screen, int i)
    {
        // Row i of section 0, or null if that cell is not an AppendCommentCell.
        return std::dynamic_pointer_cast<AppendCommentCell>(screen.tableView->cellForRowAtIndexPath({0, i}));
    }
    static void type(AppendCommentCell& cell, const QString& text)
    {
        cell.commentTextView->setText(text);
        // Sets the text, then calls the change callback as a real edit would, so the cell records
        // the input.
        cell.textViewDidChange(*cell.commentTextView);
    }
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
};

TEST_F(AppendCommentTest, RowsByTheirFirstReview)
{
    auto screen = open(commentsReply({reviewedLine(1, "", 0), reviewedLine(2, "", 0, QStringLiteral("穿了一个月没起球")),
                                      reviewedLine(3, QStringLiteral("面料很舒服，版型也好看"), 6)}));
    ASSERT_EQ(screen->goodsArray.size(), 3);
    // Open line without text or pictures: 130 + 80 + 46 + 10.
    EXPECT_EQ(screen->tableView->rectForRowAtIndexPath({0, 0}).size.height, 266);
    // A follow-up given: read-only, no button, 46 shorter.
    EXPECT_EQ(screen->tableView->rectForRowAtIndexPath({0, 1}).size.height, 220);
    auto done = row(*screen, 1);
    EXPECT_TRUE(done->applyButton->isHidden());
    EXPECT_FALSE(done->commentTextView->isUserInteractionEnabled());
    EXPECT_EQ(done->commentTextView->text(), QStringLiteral("穿了一个月没起球"));
    // Six pictures: four shown.
    auto pictured = row(*screen, 2);
    int shown = 0;
    for (const auto& view : pictured->imagesArray)
        shown += view && !view->isHidden();
    EXPECT_EQ(shown, 4);
    EXPECT_FALSE(pictured->commentLabel->isHidden());
    EXPECT_FALSE(savePicture(QStringLiteral("orders-append-comment.png")).isEmpty());
}

TEST_F(AppendCommentTest, FiveCharactersAtLeastAndEachLineOnItsOwn)
{
    auto screen = open(commentsReply({reviewedLine(1, QStringLiteral("好看"), 1), reviewedLine(2, "", 0)}));
    auto first = row(*screen, 0);
    // Four characters draw the length tip and send nothing; the next text has five, counting the
    // final punctuation mark.
    type(*first, QStringLiteral("还不错哦"));
    first->appendComment();
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("评论不能少于5个字")});
    EXPECT_EQ(sent("order.appendComment"), 0);

    type(*first, QStringLiteral("还不错哦！"));
    reply(okReply({}));
    first->appendComment();
    // The second press lands while the first send runs and adds no request.
    first->appendComment(); // pressed again while it runs
    settle();
    EXPECT_EQ(sent("order.appendComment"), 1);
    EXPECT_EQ(lastParam("orderId"), QStringLiteral("A200"));
    EXPECT_EQ(lastParam("commentId"), QStringLiteral("8801"));
    EXPECT_EQ(lastParam("goodsId"), QStringLiteral("5101"));
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("评论成功"));
    EXPECT_EQ(screen->goodsArray[0]->appendComment, QStringLiteral("还不错哦！"));
    EXPECT_TRUE(row(*screen, 0)->applyButton->isHidden());
    // The delegate is not told yet, because the second line is still open.
    EXPECT_EQ(opener->done, 0);
    EXPECT_EQ(nav->topViewController(), screen);

    // A refused follow-up keeps the text for another try.
    auto second = row(*screen, 1);
    type(*second, QStringLiteral("物流很快，包装好"));
    // The refused send leaves appendComment empty but keeps the text in appendInputText for a
    // retry.
    reply(feedstest::serviceError(QStringLiteral("提交失败")));
    second->appendComment();
    settle();
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("提交失败"));
    EXPECT_TRUE(screen->goodsArray[1]->appendComment.isEmpty());
    EXPECT_EQ(screen->goodsArray[1]->appendInputText, QStringLiteral("物流很快，包装好"));

    reply(okReply({}));
    // With both lines followed up, the delegate is told once and the screen leaves the top.
    second->appendComment();
    settle();
    EXPECT_EQ(opener->done, 1);
    EXPECT_NE(nav->topViewController(), screen);
}

TEST_F(AppendCommentTest, AReplyUpdatesOnlyTheLineItWasSentFor)
{
    auto screen = open(commentsReply({reviewedLine(1, "", 0), reviewedLine(2, "", 0)}));
    auto cell = row(*screen, 0);
    type(*cell, QStringLiteral("第一件很合身"));
    // The reply is held while the row is reused for the second line.
    transport->setHolding(true);
    reply(okReply({}));
    cell->appendComment();
    ASSERT_EQ(transport->heldCount(), 1);
    cell->layoutCellWithOrderGoodsData(screen->goodsArray[1], screen->orderState);
    type(*cell, QStringLiteral("第二件"));
    transport->releaseAll();
    transport->setHolding(false);
    settle();
    // The held reply is applied to the line it was sent for, not to the line the cell now shows.
    EXPECT_EQ(screen->goodsArray[0]->appendComment, QStringLiteral("第一件很合身"));
    EXPECT_TRUE(screen->goodsArray[1]->appendComment.isEmpty());
    EXPECT_FALSE(cell->applyButton->isHidden()) << "the row shows the second line, still open";
    EXPECT_EQ(screen->goodsArray[1]->appendInputText, QStringLiteral("第二件"));
    EXPECT_EQ(opener->done, 0);
}

} // namespace
