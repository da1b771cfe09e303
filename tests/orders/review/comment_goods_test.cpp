/*
 * Drives the goods-review screen, CommentGoodsViewController with its CommentGoodsCell rows,
 * through a fake transport and a stubbed image picker. Each test opens the screen over a root
 * controller with a queued comments reply. It then inspects the rows, the seller block in the
 * header of section 1, and the multipart bodies of the order.comment requests the screen sends.
 * The fixture records which picker source was asked for and keeps the picked callback, so a test
 * can hand pictures in whenever it likes. Replies are queued in the order requests go out, so each
 * reply or answer call must come before the action that sends that request.
 */
#include "orders/review/CommentGoodsCell.h"
#include "orders/review/CommentGoodsViewController.h"
#include "tests/orders/orders_support.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAOrderData.h"
#include "platform/device/device_info.h"
#include "platform/views/alert_view.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/QOVAReviewLevelView.h"
#include "ui/TouchAbleTableView.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using orderstest::keyed;
using orderstest::okReply;

QVariantMap reviewLine(int i, int vote = 0, const QString& comment = QString())
{
    QVariantMap line{{"goodsId", QString::number(5100 + i)}, {"id", i}, {"name", QStringLiteral("商品%1").arg(i)},
                     {"count", 1}, {"color", "黑色"}, {"size", "M"}, {"price", 99},
                     {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(5100 + i)}};
    if (vote)
        line.insert("vote", vote);
    if (!comment.isEmpty())
        line.insert("comment", comment);
    return line;
}

// The owner map (user 70, 12 fans, 40 likes) fills the seller block whose counts the follow test
// reads back as "粉丝 12  收到喜欢 40".
QByteArray commentsReply(int status, const QVariantList& lines)
{
    return okReply({{"status", status},
                    {"ownerInfo", QVariantMap{{"userId", 70}, {"username", "小鹿的衣橱"}, {"fansCount", 12}, {"goodCount", 40}}},
                    {"goodsList", keyed(lines)}});
}

// A 24×16 picture filled with one colour whose red channel is shade, so pictures with different
// shades compare unequal by qimage and give different comment keys.
ui::Image picture(int shade)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(shade, 120, 160));
    return ui::Image::fromQImage(image);
}

// A field of a multipart request ("order.comment" is one).
QString formField(const net::HttpRequest& request, const QString& name)
{
    // Finds the part by its name="..." header. The value starts after the following blank line
    // (CRLF CRLF, hence + 4) and ends at the next CRLF, so only one-line values are read. For
    // example, ...name="orderId"\r\n\r\nA100\r\n gives "A100"; a missing name gives an empty
    // string.
    const QString body = QString::fromUtf8(request.body);
    const QString head = QStringLiteral("name=\"%1\"").arg(name);
    const int at = body.indexOf(head);
    if (at < 0)
        return {};
    const int start = body.indexOf(QStringLiteral("\r\n\r\n"), at) + 4;
    return body.mid(start, body.indexOf(QStringLiteral("\r\n"), start) - start);
}

// Claims only CommentOrderDone and counts its calls, so a test can check that a finished review is
// reported exactly once.
class Opener : public OrderStateChangeDelegate {
public:
    bool implements(Op op) const override { return op == Op::CommentOrderDone; }
    void commentOrderDone() override { ++done; }
    int done = 0;
};

class CommentGoodsTest : public orderstest::OrdersScreenTest {
protected:
    void SetUp() override
    {
        // The upload token is cleared before and after each test, because a set token makes
        // pictures go to storage before the review.
        OrdersScreenTest::SetUp();
        QOVAGlobalInstance::sharedInstance()->qBoxUploadToken.clear();
        // Picker stub: records the requested source (the tests expect 0 for the album and 1 for
        // the camera) and stores the picked callback in pick. It ignores the cancel callback and
        // returns a blank controller for the screen to present.
        screens::directory().uiKit.imagePicker.fill(
            [this](int source, std::function<void(const ui::Image&)> picked, std::function<void()>) {
                sources << source;
                pick = std::move(picked);
                return std::make_shared<ui::ViewController>();
            });
    }
    void TearDown() override
    {
        QOVAGlobalInstance::sharedInstance()->qBoxUploadToken.clear();
        // Restores the default device info, since one test turns the camera on.
        device::setInfo(device::Info());
        OrdersScreenTest::TearDown();
    }
    // Shows a root first, so the review screen is pushed over something it can pop back to. The
    // reply is queued before the push because the screen requests its comments as it appears.
    // settle lets that request and the layout finish.
    std::shared_ptr<CommentGoodsViewController> open(const QByteArray& body)
    {
        show(std::make_shared<ui::ViewController>());
        reply(body);
        auto screen = std::make_shared<CommentGoodsViewController>(QStringLiteral("A100"));
        screen->delegate = opener;
        nav->pushViewController(screen, false);
        settle();
        return screen;
    }
    int reviewsSent() const
    {
        int n = 0;
        // Counts order.comment submissions over every recorded request; the bool comparison adds 0
        // or 1 per request.
        for (const auto& r : transport->requests())
            n += formField(r, QStringLiteral("method")) == QLatin1String("order.comment");
        return n;
    }
    // Reads the field from the last request, which right after a submission is the review itself.
    QString reviewField(const QString& name) const { return formField(transport->requests().last(), name); }
    std::shared_ptr<CommentGoodsCell> row(CommentGoodsViewController& screen, int i)
    {
        // Null when row i of section 0 has not been built or is not a CommentGoodsCell.
        return std::dynamic_pointer_cast<CommentGoodsCell>(screen.tableView->cellForRowAtIndexPath({0, i}));
    }
    // Taps the entry of the visible source sheet.
    void choose(const QString& title)
    {
        auto sheet = ui::ActionSheet::visibleSheet();
        ASSERT_TRUE(sheet);
        // Taps every button carrying the title, then settles so that the picker stub has run
        // before the caller checks sources.
        for (int i = 0; i < sheet->numberOfButtons(); ++i)
            if (sheet->buttonTitleAtIndex(i) == title)
                sheet->buttonAtIndex(i)->sendActions(ui::ControlEvent::TouchUpInside);
        settle();
    }
    static QStringList sheetTitles()
    {
        QStringList titles;
        // Empty when no sheet is visible.
        if (auto sheet = ui::ActionSheet::visibleSheet())
            for (int i = 0; i < sheet->numberOfButtons(); ++i)
                titles << sheet->buttonTitleAtIndex(i);
        return titles;
    }

    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    QList<int> sources;
    std::function<void(const ui::Image&)> pick;
};

TEST_F(CommentGoodsTest, AReceivedOrderIsRatedGoodAndSubmitsAtOnce)
{
    // The demo reply gives an editable order with two lines; the screen must send the order id it
    // was created with.
    auto screen = open(feedstest::demoReply(QStringLiteral("order.getComments")));
    EXPECT_EQ(feedstest::param(transport->requests().first(), "orderId"), QStringLiteral("A100"));
    ASSERT_EQ(screen->goodsArray->size(), 2);
    auto first = row(*screen, 0);
    // An editable line with no vote starts as positive, shows the positive placeholder and accepts
    // touches.
    EXPECT_TRUE(first->goodsRateView->positiveBtn->isSelected());
    EXPECT_EQ(first->commentTextView->placeholder(), CommentGoodsCell::kPositivePlaceholder);
    EXPECT_TRUE(first->goodsRateView->isUserInteractionEnabled());
    EXPECT_EQ(screen->tableView->rectForHeaderInSection(1).size.height, 213);
    // The seller block, 213 high, is only built once its header is scrolled into view, so
    // reviewLevelView is checked after the scroll; its stars start at 50.
    screen->tableView->scrollRectToVisible(screen->tableView->rectForHeaderInSection(1), false);
    settle();
    ASSERT_TRUE(screen->reviewLevelView);
    EXPECT_EQ(screen->reviewLevelView->starScale, 50);
    EXPECT_FALSE(savePicture(QStringLiteral("orders-review.png")).isEmpty());

    // A score changed on the stars survives the block being built again.
    screen->reviewLevelView->starScale = 30;
    screen->tableView->reloadData();
    settle();
    EXPECT_EQ(screen->reviewLevelView->starScale, 30);

    // Only one reply is queued, because the second press while the first submission runs must send
    // nothing. The review then carries the changed star score as servicePoint, tells the delegate
    // once and leaves the top of the stack.
    reply(okReply({}));
    screen->submission();
    screen->submission(); // a second press while it runs sends nothing
    settle();
    EXPECT_EQ(reviewsSent(), 1);
    EXPECT_EQ(reviewField("servicePoint"), QStringLiteral("30"));
    EXPECT_EQ(reviewField("orderId"), QStringLiteral("A100"));
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("评价成功")));
    EXPECT_EQ(opener->done, 1);
    EXPECT_NE(nav->topViewController(), screen);
}

// The seller's 粉丝 and 收到喜欢 are the service's after a follow or a like of
// the seller it took while the screen was covered; somebody else's change
// asks nothing.
TEST_F(CommentGoodsTest, TheSellersCountsFollowTheChangesTheServiceTook)
{
    // A single line is enough here; only the seller block in the header of section 1 matters.
    auto screen = open(commentsReply(CommentGoodsViewController::kEditableState, {reviewLine(1)}));
    answer("social.follow", okReply({}));
    answer("social.unfollow", okReply({}));
    answer("suit.collectSuit", okReply({}));
    // Searches the view tree depth-first for the first label whose text starts with 粉丝 and returns
    // its text, or an empty string.
    const std::function<QString(const ui::View&)> countsIn = [&](const ui::View& v) -> QString {
        for (const auto& sub : v.subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub); label && label->text().startsWith("粉丝"))
                return label->text();
            if (const QString found = countsIn(*sub); !found.isEmpty())
                return found;
        }
        return {};
    };
    // Scrolls the block into view before reading it, because the header only exists while visible;
    // "(no block)" makes a missing block show up in the failure text.
    const auto shown = [&] {
        screen->tableView->scrollRectToVisible(screen->tableView->rectForHeaderInSection(1), false);
        settle();
        auto block = screen->tableView->headerViewForSection(1);
        return block ? countsIn(*block).toStdString() : std::string("(no block)");
    };
    ASSERT_EQ(shown(), "粉丝 12  收到喜欢 40");
    const auto counted = [](int fans, int likes) {
        return okReply({{"userId", 70}, {"username", "小鹿的衣橱"}, {"fansCount", fans}, {"goodCount", likes}});
    };
    // Each step gives the user.getUserInfo reply the service would now send, the change to make
    // while covered, how many fetches must follow the uncover, and the text expected afterwards.
    const struct {
        const char* name;
        std::function<void()> act;
        QByteArray serviceNow;
        int asks;
        const char* shown;
    } steps[] = {
        {"follow", [] { QOVADotNetAPIManager::followWithUserId(70, {}); }, counted(13, 40), 1, "粉丝 13  收到喜欢 40"},
        {"a like of the seller's outfit", [] { QOVADotNetAPIManager::collectSuitWithSuitId(5, 70, {}); }, counted(13, 41), 1,
         "粉丝 13  收到喜欢 41"},
        {"somebody else's follow", [] { QOVADotNetAPIManager::followWithUserId(77, {}); }, counted(0, 0), 0,
         "粉丝 13  收到喜欢 41"},
        {"unfollow", [] { QOVADotNetAPIManager::unfollowWithUserId(70, {}); }, counted(12, 41), 1, "粉丝 12  收到喜欢 41"},
    };
    // Each step covers the review screen with a blank controller, makes the change, checks that
    // nothing is fetched while covered, then pops back and counts the fetches made on return.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        answer("user.getUserInfo", step.serviceNow);
        const int before = sent("user.getUserInfo");
        nav->pushViewController(std::make_shared<ui::ViewController>(), false);
        settle();
        step.act();
        settle();
        EXPECT_EQ(sent("user.getUserInfo"), before) << "nothing asked while covered";
        nav->popViewControllerAnimated(false);
        settle();
        EXPECT_EQ(sent("user.getUserInfo") - before, step.asks);
        EXPECT_EQ(shown(), step.shown);
    }
}

TEST_F(CommentGoodsTest, OtherStatesAreReadOnly)
{
    // Status 16 is not editable: the saved votes and comments are shown and cannot be touched.
    auto screen = open(commentsReply(16, {reviewLine(1, 2, QStringLiteral("袖子有点长")), reviewLine(2, 4)}));
    auto first = row(*screen, 0);
    EXPECT_TRUE(first->goodsRateView->moderateBtn->isSelected());
    EXPECT_EQ(first->commentTextView->text(), QStringLiteral("袖子有点长"));
    EXPECT_EQ(first->commentTextView->placeholder(), CommentGoodsCell::kOtherPlaceholder);
    EXPECT_FALSE(first->goodsRateView->isUserInteractionEnabled());
    EXPECT_FALSE(first->commentTextView->isUserInteractionEnabled());
    // A read-only order gets no seller block (header height 0) and no submit button.
    EXPECT_EQ(screen->tableView->rectForHeaderInSection(1).size.height, 0);
    EXPECT_FALSE(screen->submitButton);
}

TEST_F(CommentGoodsTest, ChecksRunInLineOrder)
{
    // row names the line whose comment must survive a refused submission.
    struct Case {
        const char* what;
        QList<std::pair<int, QString>> lines; // vote, comment
        QString tip;                          // empty: sent
        int row;
    };
    const QList<Case> cases{
        {"unrated first", {{0, ""}, {2, "差"}}, "请评价所有商品", 0},
        {"short middle", {{1, ""}, {2, "差不多吧"}}, "中差评不少于5个字哦", 1},
        {"short bad", {{4, ""}, {1, ""}}, "中差评不少于5个字哦", 0},
        {"five is enough", {{1, ""}, {4, "颜色不正哦"}}, "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh screen for each case, so a sent review from one case cannot affect the next.
        auto screen = open(commentsReply(8, {reviewLine(1), reviewLine(2)}));
        for (int i = 0; i < c.lines.size(); ++i) {
            screen->goodsArray->at(i)->orderGoodsVote = c.lines[i].first;
            screen->goodsArray->at(i)->comment = c.lines[i].second;
        }
        // Tips are cleared so that the single expected tip can be compared with the whole list.
        presenter->tips.clear();
        const int before = reviewsSent();
        // A reply is queued only when the review is expected to go out.
        if (c.tip.isEmpty())
            reply(okReply({}));
        screen->submission();
        settle();
        if (c.tip.isEmpty()) {
            EXPECT_EQ(reviewsSent(), before + 1);
        } else {
            EXPECT_EQ(presenter->tips, QStringList{c.tip});
            EXPECT_EQ(reviewsSent(), before);
            EXPECT_EQ(screen->goodsArray->at(c.row)->comment, c.lines[c.row].second) << "input kept";
        }
    }
}

TEST_F(CommentGoodsTest, PicturesComeFromTheSheetAndCloseUpOnDelete)
{
    auto screen = open(commentsReply(8, {reviewLine(1)}));
    auto cell = row(*screen, 0);
    const auto line = screen->goodsArray->at(0);

    // Without a camera the sheet offers the album only.
    cell->addPicPressed();
    EXPECT_EQ(sheetTitles(), (QStringList{"从相册中选择", "取消"}));
    choose(QStringLiteral("从相册中选择"));
    // Source 0 is the album; the picked picture joins the line's pictures.
    EXPECT_EQ(sources, QList<int>{0});
    ASSERT_TRUE(pick);
    pick(picture(10));
    settle();
    EXPECT_EQ(line->postImagesDataArray.size(), 1);

    // With one, "拍照" comes first and opens the camera.
    device::Info info;
    info.hasCamera = true;
    device::setInfo(info);
    cell->addPicPressed();
    EXPECT_EQ(sheetTitles(), (QStringList{"拍照", "从相册中选择", "取消"}));
    choose(QStringLiteral("拍照"));
    EXPECT_EQ(sources.last(), 1);
    // Three camera pictures bring the line to the limit of four.
    for (int shade : {20, 30, 40}) {
        pick(picture(shade));
        settle();
    }
    EXPECT_EQ(line->postImagesDataArray.size(), 4) << "the fifth is not taken";
    // A further press shows the limit tip instead of a sheet.
    cell->addPicPressed();
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("最多上传4张图片哦"));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(cell->uploadViews[size_t(i)]->isHidden());
    EXPECT_FALSE(savePicture(QStringLiteral("orders-review-pictures.png")).isEmpty());

    // Deleting slot 1 slides 2 and 3 left; slot 3 ends hidden.
    const auto before = line->postImagesDataArray;
    cell->deletePicture(1);
    // 0.1 s into the slide, the view in slot 2 is still left of 200 (105 + 47.5 × 2); after
    // settling it sits exactly there.
    advance(0.1);
    EXPECT_LT(cell->uploadViews[2]->left(), 105 + 47.5 * 2);
    settle();
    EXPECT_EQ(line->postImagesDataArray.size(), 3);
    // The pictures that were at 2 and 3 move down to 1 and 2, and the last view is hidden.
    EXPECT_EQ(line->postImagesDataArray[1].qimage(), before[2].qimage());
    EXPECT_EQ(line->postImagesDataArray[2].qimage(), before[3].qimage());
    EXPECT_EQ(cell->uploadViews[2]->left(), 105 + 47.5 * 2);
    EXPECT_FALSE(cell->uploadViews[2]->isHidden());
    EXPECT_TRUE(cell->uploadViews[3]->isHidden());
}

TEST_F(CommentGoodsTest, PicturesTravelInTheReviewWithoutAnUploadTokenAndAreUploadedWithOne)
{
    // The same refused review runs without and with an upload token: without one, a single request
    // carries the picture inline as image_5101[0]; with one, an upload reply is queued first, so
    // two requests go out and the review has no inline picture.
    for (const bool token : {false, true}) {
        SCOPED_TRACE(token ? "token" : "no token");
        auto screen = open(commentsReply(8, {reviewLine(1)}));
        screen->goodsArray->at(0)->postImagesDataArray << picture(90);
        if (token) {
            QOVAGlobalInstance::sharedInstance()->qBoxUploadToken = QStringLiteral("tok");
            reply(okReply({{"key", "k1"}}));
        }
        const int before = int(transport->requests().size());
        // A refused review keeps the input for another try.
        reply(feedstest::serviceError(QStringLiteral("评价失败")));
        screen->submission();
        settle();
        EXPECT_EQ(presenter->tips.last(), QStringLiteral("评价失败"));
        EXPECT_EQ(screen->goodsArray->at(0)->postImagesDataArray.size(), 1);
        EXPECT_EQ(nav->topViewController(), screen);
        EXPECT_EQ(int(transport->requests().size()) - before, token ? 2 : 1);
        EXPECT_EQ(reviewField("method"), QStringLiteral("order.comment"));
        const QByteArray body = transport->requests().last().body;
        EXPECT_EQ(body.contains("image_5101[0]"), !token);
    }
}

TEST_F(CommentGoodsTest, ADeletedPictureTakesItsUploadKeyWithIt)
{
    auto screen = open(commentsReply(8, {reviewLine(1)}));
    auto cell = row(*screen, 0);
    const auto line = screen->goodsArray->at(0);
    const ui::Image first = picture(10), second = picture(20), third = picture(30);
    line->postImagesDataArray << first << second << third;
    QOVAGlobalInstance::sharedInstance()->qBoxUploadToken = QStringLiteral("tok");

    // The first picture reaches the storage, the second does not, and the
    // review is refused: the input stays for another try.
    reply(okReply({}));
    // The reply queue matches the sends: first upload succeeds, second fails on the network,
    // review refused.
    failNetwork();
    reply(feedstest::serviceError(QStringLiteral("评价失败")));
    screen->submission();
    settle();
    ASSERT_EQ(presenter->tips.last(), QStringLiteral("评价失败"));
    // After a successful upload, slot 0 of postImagesUrlArray holds the picture's sha1 key,
    // although the storage reply carried no key.
    ASSERT_EQ(line->postImagesUrlArray.value(0), CommonUtils::sha1FromImageForComment(first));

    // The buyer takes the uploaded picture out; the two left are uploaded on
    // the next try, each under its own key.
    cell->deletePicture(0);
    settle();
    ASSERT_EQ(line->postImagesDataArray.size(), 2);
    EXPECT_TRUE(line->postImagesUrlArray.value(0).isEmpty()) << "the key went with its picture";
    const int before = int(transport->requests().size());
    // Three replies: one for each of the two remaining pictures and one for the review.
    reply(okReply({}));
    reply(okReply({}));
    reply(okReply({}));
    screen->submission();
    settle();
    EXPECT_EQ(int(transport->requests().size()) - before, 3) << "two uploads, then the review";
    const QByteArray review = transport->requests().last().body;
    // The review lists the keys of exactly the pictures still on the line.
    EXPECT_FALSE(review.contains(CommonUtils::sha1FromImageForComment(first).toUtf8())) << "no key of a deleted picture";
    EXPECT_TRUE(review.contains(CommonUtils::sha1FromImageForComment(second).toUtf8()));
    EXPECT_TRUE(review.contains(CommonUtils::sha1FromImageForComment(third).toUtf8()));
}

} // namespace
