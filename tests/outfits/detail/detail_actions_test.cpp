/*
 * Tests the actions on the outfit detail screen: liking, opening comment, activity, tag, goods and
 * cart screens, saving the zoomed picture, deleting, commenting and the cart tip. open() builds a
 * complete suit record 301 of user 9, wraps it in a one-item style data source, asks the screens
 * directory for the detail screen with a LikeListener as collect delegate, shows it and drains
 * events. Tests fill directory entries with lambdas that record what would be opened, queue
 * service replies with answer() or reply(), move the clock with advance(), and read tips from
 * presenter. TearDown resets the rich text builder, the goods-open switch and the directory so one
 * test's settings do not carry into the next.
 */
#include "outfits/detail/OutfitDetailInstall.h"
#include "outfits/detail/SuitDetailView.h"
#include "outfits/detail/SuitDetailViewController.h"
#include "tests/outfits/feeds/feeds_support.h"
#include "tests/support/qt_printers.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVATagData.h"
#include "core/RichTextSupport.h"
#include "platform/views/button.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/touch_simulator.h"
#include "ui/QOVACollectSuitDelegate.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/TouchAbleCollectionView.h"

#include <gtest/gtest.h>

namespace {

using feedstest::serviceError;
using feedstest::param;

// Records every like change as the suit id and the flag; the bool goes through the integer
// overload of arg, so a like of 301 reads "301 1".
class LikeListener : public QOVACollectSuitDelegate {
public:
    void updateCollectSuitWithSuitId(qint64 suitId, qint64, bool liked) override
    {
        told << QStringLiteral("%1 %2").arg(suitId).arg(liked);
    }
    void didDeleteSuit() override {}
    QStringList told;
};

class DetailActionsTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        // The rich text label and the outfit detail screens are installed before each test because
        // open() looks the screen up in the directory.
        QOVARichTextLabel::install();
        installOutfitDetail();
    }
    void TearDown() override
    {
        FeedsScreenTest::TearDown();
        // TearDown runs the base first, then clears the builder, switch and directory set up by
        // SetUp and by the tests.
        setRichTextBuilder({});
        QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch = 0;
        screens::resetDirectory();
    }
    std::shared_ptr<SuitDetailViewController> open(int collectCount, bool liked)
    {
        // A complete record with a width and height lets the page lay out its picture section
        // without fetching details first.
        suit = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 301}, {"userId", 9}, {"width", 600}, {"height", 700},
                                                         {"username", "小鹿"}, {"image", "http://127.0.0.1:8080/img/suit/301.jpg"}});
        suit->isCompleteData = true;
        suit->collectCount = collectCount;
        suit->isCollected = liked;
        auto l = std::make_shared<QOVAStyleDataSource>();
        l->addArrayData(QList<std::shared_ptr<QOVASuitData>>{suit});
        // The cast yields null if the directory hands back another kind of screen, which would
        // fail the later calls on the screen.
        auto screen = std::dynamic_pointer_cast<SuitDetailViewController>(
            screens::directory().outfitDetail.suitDetailInList(suit, l, listener, {}, {}));
        show(screen);
        runUntilIdle();
        return screen;
    }
    std::shared_ptr<QOVASuitData> suit;
    std::shared_ptr<LikeListener> listener = std::make_shared<LikeListener>();
};

// A like changes the record before any reply arrives, locks the button while the request is out,
// and keeps the change once the service answers with result 0.
TEST_F(DetailActionsTest, LikeShowsAtOnceAndStaysWhenTheServiceAgrees)
{
    auto screen = open(5, false);
    auto page = screen->currentSuitView();
    answer("suit.collectSuit", QByteArray(R"({"result":0,"msg":"","data":{}})"));
    ui::TouchSimulator fingers(window);
    fingers.tap(*page->collectButton);
    EXPECT_TRUE(suit->isCollected);
    EXPECT_EQ(suit->collectCount, 6);
    // The button stays disabled until the reply is handled and one more second passes, so a second
    // tap cannot start another change.
    EXPECT_FALSE(page->collectButton->isUserInteractionEnabled()) << "one change at a time";
    EXPECT_EQ(listener->told, QStringList{"301 1"});
    EXPECT_EQ(param(transport->requests().last(), "suitId"), QStringLiteral("301"));
    runUntilIdle();
    advance(1);
    EXPECT_TRUE(page->collectButton->isUserInteractionEnabled());
    EXPECT_TRUE(suit->isCollected);
}

// A refused like or unlike shows the flipped state at once, keeps the button locked, and about two
// seconds later restores the state held before the tap; the listener hears both the change and the
// undo.
TEST_F(DetailActionsTest, RefusalsAreUndoneTwoSecondsLaterToTheHeldState)
{
    struct Case {
        int count;
        bool liked;
        int during, after;
    } cases[] = {
        {5, false, 6, 5},
        {5, true, 4, 5},
        {0, true, 0, 0}, // an unlike at 0 stays 0 and the undo gives back the 0 it held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.liked ? " liked" : ""));
        listener->told.clear();
        auto screen = open(c.count, c.liked);
        auto page = screen->currentSuitView();
        // The error reply is queued before the action so the request sent by
        // collectOrDeCollectSuit receives it.
        reply(serviceError("操作太频繁"));
        page->collectOrDeCollectSuit();
        runUntilIdle();
        EXPECT_EQ(suit->collectCount, c.during);
        EXPECT_EQ(suit->isCollected, !c.liked);
        // At 1.9 s the undo has not run; by 2.1 s it has, which puts the undo between those two
        // times.
        advance(1.9);
        EXPECT_FALSE(page->collectButton->isUserInteractionEnabled()) << "locked until the undo";
        EXPECT_EQ(suit->isCollected, !c.liked);
        advance(0.2);
        EXPECT_TRUE(page->collectButton->isUserInteractionEnabled());
        EXPECT_EQ(suit->isCollected, c.liked);
        EXPECT_EQ(suit->collectCount, c.after);
        EXPECT_EQ(listener->told.size(), 2);
        // The tip shown is the message the service sent with the refusal.
        EXPECT_EQ(presenter->tips.isEmpty() ? QString() : presenter->tips.last(), QStringLiteral("操作太频繁"));
    }
}

// goShoppingCart asks the orders entries whether a screen in the stack is a cart; with none it
// builds one, with one it pops back to it and asks for a reload.
TEST_F(DetailActionsTest, CartButtonReturnsToACartInTheStackElsePushesOne)
{
    // A cart is any screen the orders folder calls one.
    auto cart = std::make_shared<QOVAViewController>();
    int reloads = 0, made = 0;
    auto& orders = screens::directory().orders;
    // The predicate matches only the shared cart object, so only that exact screen counts as a
    // cart in the stack.
    orders.isShoppingCart.fill([cart](const screens::Screen& s) { return s == cart; });
    orders.reloadShoppingCart.fill([&reloads](const screens::Screen&) { ++reloads; });
    orders.shoppingCart.fill([&made] {
        ++made;
        return std::make_shared<QOVAViewController>();
    });
    auto screen = open(0, false);
    screen->currentSuitView()->goShoppingCart();
    advance(1);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(reloads, 0);

    // With a cart below: back to it, reloaded, nothing new made.
    auto root = std::make_shared<QOVAViewController>();
    show(root);
    nav->pushViewController(cart, false);
    auto again = std::dynamic_pointer_cast<SuitDetailViewController>(
        screens::directory().outfitDetail.suitDetail(9, 301));
    nav->pushViewController(again, false);
    advance(1);
    again->currentSuitView()->goShoppingCart();
    advance(1);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(nav->topViewController(), cart);
}

// Each action pushes exactly one screen over the outfit and passes the outfit's own ids; the stack
// depth taken before the first action is the reference.
TEST_F(DetailActionsTest, CommentActivityAndTagRowsOpenTheirScreens)
{
    QStringList opened;
    std::function<void()> commented;
    auto& d = screens::directory();
    // The comment callback is kept so the test can call it as the comment screen would after
    // sending.
    d.community.suitCommentList.fill([&](qint64 suitId, qint64 suitUserId, std::function<void()> onComment) -> screens::Screen {
        opened << QStringLiteral("comments %1 %2").arg(suitId).arg(suitUserId);
        commented = onComment;
        return std::make_shared<ui::ViewController>();
    });
    d.content.activityDetail.fill([&](qint64 activityId) -> screens::Screen {
        opened << QStringLiteral("activity %1").arg(activityId);
        return std::make_shared<ui::ViewController>();
    });
    d.outfitFeeds.tagImpress.fill([&](const QVariantMap&, const std::shared_ptr<QOVASuitTag>& tag) -> screens::Screen {
        opened << QStringLiteral("tag %1").arg(tag && tag->suitTagName ? tag->suitTagName->tagName : QString());
        return std::make_shared<ui::ViewController>();
    });
    auto screen = open(0, false);
    auto page = screen->currentSuitView();
    suit->commentCount = 4;
    suit->activityId = 77;
    const int depth = int(nav->viewControllers().size());

    page->goCommentList();
    ASSERT_EQ(opened, QStringList{"comments 301 9"}) << "the outfit's comments, not its owner's board";
    EXPECT_EQ(int(nav->viewControllers().size()), depth + 1);
    ASSERT_TRUE(commented);
    // Calling the kept callback raises the record's count from 4 to 5.
    commented();
    EXPECT_EQ(suit->commentCount, 5) << "a comment sent there counts here";
    nav->popToViewController(screen, false);

    page->activityPressed();
    EXPECT_EQ(opened.last(), "activity 77");
    EXPECT_EQ(int(nav->viewControllers().size()), depth + 1) << "over the outfit";
    nav->popToViewController(screen, false);

    page->tagPressed(QStringLiteral("通勤"));
    EXPECT_TRUE(opened.last().startsWith("tag "));
    EXPECT_TRUE(opened.last().contains(QStringLiteral("通勤")));
    // The tag screen is pushed with the bottom bar hidden.
    EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed);
    EXPECT_EQ(int(nav->viewControllers().size()), depth + 1);
}

// A goods tap either opens the goods pager, a web page shown modally, or an app link, depending on
// goodsOpenSwitch and the buy link.
TEST_F(DetailActionsTest, GoodsTapsThreeWays)
{
    QStringList opened;
    screens::GoodsDetailOptions asked;
    screens::directory().goods.goodsDetailInList.fill([&](const screens::GoodsDetailOptions& options) -> screens::Screen {
        opened << QStringLiteral("goods %1").arg(options.goodsId);
        asked = options;
        return nullptr;
    });
    screens::directory().uiKit.webPage.fill([&opened](const QString& url, bool, bool) -> screens::Screen {
        opened << "web " + url;
        return std::make_shared<ui::ViewController>();
    });
    screens::directory().appShell.presentModalNavi.fill([&opened](const screens::Screen&) { opened << "modal"; });
    auto screen = open(0, false);
    auto page = screen->currentSuitView();
    for (qint64 id : {8800, 8801, 8802}) {
        auto g = std::make_shared<QOVAGoodsData>();
        g->goodsId = id;
        suit->goodsArray << g;
    }
    auto goods = suit->goodsArray.at(1);

    // With no buy link set nothing opens and a wait tip is shown instead.
    page->selectGoodsWithGoodsData(goods);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("请等待数据加载完成哦"));

    // The goods pager swipes through the outfit's goods, opened on the tapped
    // one, with the screen's page id.
    goods->buyLink = QStringLiteral("http://127.0.0.1:8080/goods/8801");
    screen->pageId = 20; // as a recommended outfit's screen
    // The pager factory returns null here, so the test only checks the options it was given: all
    // three goods of the outfit and page id 20.
    page->selectGoodsWithGoodsData(goods);
    EXPECT_EQ(opened, QStringList{"goods 8801"});
    EXPECT_EQ(asked.goodsInfoDataArray, suit->goodsArray);
    EXPECT_EQ(asked.pageId, 20);

    // With bits 1 and 8 set the buy link opens in a web page that is then presented modally.
    QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch = 1 | 8;
    page->selectGoodsWithGoodsData(goods);
    EXPECT_EQ(opened, (QStringList{"goods 8801", "web http://127.0.0.1:8080/goods/8801", "modal"}));
    // The shop's own goods carry the app's own link: the router opens it, no browser.
    screens::directory().appShell.openAppLink.fill([&opened](const QString& link, bool, bool) {
        opened << "link " + link;
        return true;
    });
    goods->buyLink = QStringLiteral("qova://goods?goodsId=8801");
    page->selectGoodsWithGoodsData(goods);
    // Only the entries after the first three are checked, so this shows the app link went to the
    // router and no web page or modal followed.
    EXPECT_EQ(opened.mid(3), QStringList{"link qova://goods?goodsId=8801"});

    // Value 4 leads back to the goods pager.
    QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch = 4;
    page->selectGoodsWithGoodsData(goods);
    EXPECT_EQ(opened.last(), QStringLiteral("goods 8801"));
}

} // namespace

#include "platform/device/photo_album.h"
#include "platform/views/image_view.h"
#include "ui/QOVAImageZoomView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A tap on the picture raises a save button that slides in over the screen; saving writes one jpg
// to the album folder and shows a success tip, and a failing album shows a failure tip.
TEST_F(DetailActionsTest, ZoomedPictureSavesToTheAlbumAndSaysHowItWent)
{
    QTemporaryDir dir;
    // A folder album inside a temporary directory keeps saved pictures out of any real album and
    // lets the test count the files.
    auto album = std::make_shared<device::FolderPhotoAlbum>(dir.path() + "/Pictures");
    device::PhotoAlbum::setShared(album);
    auto screen = open(0, false);
    advance(1);
    runUntilIdle();
    auto page = screen->currentSuitView();
    // The picture view is found by tag 1003 inside the Picture section; it accepts touches only
    // once the picture has arrived.
    auto picture = page->sectionView(SuitDetailView::Picture)->viewWithTag(1003);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->isUserInteractionEnabled()) << "the picture arrived";
    ui::TouchSimulator fingers(window);
    fingers.tap(*picture);
    runUntilIdle();
    auto save = page->saveButton();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->superview(), screen->view());
    // The button ends 60 points above the 667-point bottom, at y 607; at 0.35 s it is still below
    // that, and by 0.85 s it rests there fully opaque.
    advance(0.35);
    EXPECT_GT(save->presentationFrame().origin.y, 667 - 60) << "still sliding in";
    advance(0.5);
    EXPECT_DOUBLE_EQ(save->frame().origin.y, 667 - 60);
    EXPECT_DOUBLE_EQ(save->alpha(), 1);
    EXPECT_FALSE(savePicture(QStringLiteral("detail_zoom.png")).isEmpty());

    fingers.tap(*save);
    runUntilIdle();
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("保存成功"));
    EXPECT_EQ(QDir(album->folder()).entryList({"*.jpg"}, QDir::Files).size(), 1);

    // An album that cannot be written: no success is claimed.
    QFile blocker(dir.path() + "/Blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    device::PhotoAlbum::setShared(std::make_shared<device::FolderPhotoAlbum>(blocker.fileName()));
    page->saveImg();
    runUntilIdle();
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("保存失败"));
    // The shared album is cleared so later tests do not write into the temporary directory after
    // it is removed.
    device::PhotoAlbum::setShared(nullptr);
}

} // namespace

namespace {

// Counts deletion reports; like changes are ignored because only deletion is under test here.
class DeleteListener : public QOVACollectSuitDelegate {
public:
    void updateCollectSuitWithSuitId(qint64, qint64, bool) override {}
    void didDeleteSuit() override { ++deleted; }
    int deleted = 0;
};

// A failed delete leaves the screen in place and usable; a successful one tells the delegate,
// shows a tip, sets bit 0x800 in userInfoChanged and pops back to the root.
TEST_F(DetailActionsTest, DeletingTheOwnOutfitBothWays)
{
    auto root = std::make_shared<QOVAViewController>();
    show(root);
    // 9000000001 is above 2^32, so it only survives if the id stays 64-bit through the request.
    suit = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 9000000001LL}, {"userId", 9}, {"width", 600}, {"height", 700}});
    suit->isCompleteData = true;
    auto l = std::make_shared<QOVAStyleDataSource>();
    l->addArrayData(QList<std::shared_ptr<QOVASuitData>>{suit});
    auto deleter = std::make_shared<DeleteListener>();
    auto screen = std::dynamic_pointer_cast<SuitDetailViewController>(
        screens::directory().outfitDetail.suitDetailInList(suit, l, deleter, {}, {}));
    nav->pushViewController(screen, false);
    advance(1);
    // Cleared first so the later bit check sees only what this delete sets.
    QOVAGlobalInstance::sharedInstance()->userInfoChanged = 0;

    reply(serviceError("删除失败，请稍后再试"));
    screen->deleteDiary();
    EXPECT_EQ(method(), QStringLiteral("suit.delete"));
    // The id may travel in the body or in the URL, so either place is accepted.
    EXPECT_TRUE(transport->requests().last().body.contains("9000000001") ||
                transport->requests().last().url.toString().contains("9000000001"))
        << "the 64-bit id as sent";
    runUntilIdle();
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("删除失败，请稍后再试"));
    EXPECT_EQ(deleter->deleted, 0);
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());

    reply(QByteArray(R"({"result":0,"msg":"","data":{}})"));
    screen->deleteDiary();
    runUntilIdle();
    advance(1);
    EXPECT_EQ(deleter->deleted, 1);
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("删除成功～"));
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->userInfoChanged & 0x800);
    EXPECT_EQ(nav->topViewController(), root);
    QOVAGlobalInstance::sharedInstance()->userInfoChanged = 0;
}

} // namespace

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/QOVACommentData.h"
#include "ui/QOVATextInputView.h"
#include "ui/QOVACommentCell.h"
#include "ui/TouchAbleTableView.h"
#include "tests/ui/comment_age_support.h"

namespace {

// With an unregistered account both a reply and a plain comment call the login hook instead of
// sending; once registered, the reply carries the replied user's id and the new comment goes to
// the front of the list.
TEST_F(DetailActionsTest, RepliesAndPlainCommentsNeedARegisteredAccount)
{
    int logins = 0;
    // The first hook counts login prompts, so two blocked actions must give a count of 2.
    QOVADotNetAPIManager::setAppHooks({[&logins] { ++logins; }});
    auto screen = open(0, false);
    suit->commentArray = {std::make_shared<QOVACommentData>(QVariantMap{{"userId", 41}, {"userNickname", "阿梨"}, {"content", "好看"}}, 5001)};
    suit->commentCount = 1;
    auto page = screen->currentSuitView();

    QOVAAccountStore::defaultStore()->userInfo()->userFlags = 0;
    screen->replyToComment(0);
    screen->didClickedSendButtonWithText(QStringLiteral("好看"));
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(sent("suit.comment"), 0);

    QOVAAccountStore::defaultStore()->userInfo()->userFlags = UserInfo::Registered;
    screen->replyToComment(0);
    EXPECT_EQ(screen->currentReplyCommentIndex(), 0);
    reply(QByteArray(R"({"result":0,"msg":"","data":{"floor":2}})"));
    screen->didClickedSendButtonWithText(QStringLiteral("回复阿梨:谢谢"));
    // replyToComment(0) picked the comment from user 41, so that id goes out with the text.
    EXPECT_EQ(lastParam("replyToUserId"), QStringLiteral("41"));
    EXPECT_EQ(lastParam("content"), QStringLiteral("回复阿梨:谢谢"));
    runUntilIdle();
    ASSERT_EQ(suit->commentArray.size(), 2);
    EXPECT_EQ(suit->commentArray.first()->content(), QStringLiteral("回复阿梨:谢谢"));
    // The new comment takes its floor from the reply data and is marked as the user's own; the
    // reply index returns to -1 after sending.
    EXPECT_EQ(suit->commentArray.first()->floor, 2);
    EXPECT_TRUE(suit->commentArray.first()->isSelf);
    EXPECT_EQ(suit->commentCount, 2);
    EXPECT_EQ(screen->currentReplyCommentIndex(), -1);

    // The reply prefix erased before sending: a plain comment.
    screen->replyToComment(1);
    reply(QByteArray(R"({"result":0,"msg":"","data":{"floor":3}})"));
    screen->didClickedSendButtonWithText(QStringLiteral("也想要同款"));
    EXPECT_EQ(lastParam("replyToUserId"), QString());
    runUntilIdle();
    advance(0.6);
    EXPECT_EQ(suit->commentCount, 3);

    // A refused comment adds nothing.
    reply(serviceError("内容含有敏感词"));
    screen->didClickedSendButtonWithText(QStringLiteral("..."));
    runUntilIdle();
    EXPECT_EQ(suit->commentArray.size(), 3);
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("内容含有敏感词"));
    advance(1);
    EXPECT_FALSE(savePicture(QStringLiteral("detail_comment_sent.png")).isEmpty());

    QOVAAccountStore::defaultStore()->userInfo()->userFlags = 0;
    QOVADotNetAPIManager::setAppHooks({});
}

// Two comments sent 0.9 s apart and looked at ten seconds later read their
// own ages, counted from the times the shop stored, both while the rows stay
// as they were filled and once they are filled again.
TEST_F(DetailActionsTest, SentCommentsReadTheirAgesFromTheShopsTimesAsTimeGoesOn)
{
    // The helper sends two comments 0.9 s apart, then returns the time the shop stored for the
    // first; the second, stored one second later, is first in the list.
    QOVAAccountStore::defaultStore()->userInfo()->userFlags = UserInfo::Registered;
    auto screen = open(0, false);
    auto page = screen->currentSuitView();
    const qint64 stored = uitest::sendTwoCommentsApart([&](const QByteArray& body) { reply(body); },
                                                       [&](const QString& text) { screen->didClickedSendButtonWithText(text); });

    ASSERT_EQ(suit->commentArray.size(), 2);
    EXPECT_EQ(suit->commentArray.at(0)->commentId, 902);
    EXPECT_EQ(suit->commentArray.at(0)->created, stored + 1);
    EXPECT_EQ(suit->commentArray.at(1)->created, stored);
    const auto ages = [&] { return uitest::commentAges(*page->tableView(), &QOVACommentCell::dateLabel); };
    // Ten seconds on, the newer comment reads 10 seconds and the older 11; reloading the table
    // gives the same ages because they come from the stored times.
    EXPECT_EQ(ages(), (QStringList{"10秒前", "11秒前"}));
    page->tableView()->reloadData();
    EXPECT_EQ(ages(), (QStringList{"10秒前", "11秒前"})) << "filled again";
    QOVAAccountStore::defaultStore()->userInfo()->userFlags = 0;
}

} // namespace

namespace {

// After the outfit-buy screen sets shouldShowCartTip, the next appearance flies a tip image toward
// the cart while the count label shows 0, then removes the tip and shows the real count.
TEST_F(DetailActionsTest, CartTipGrowsSettlesFliesAndGoes)
{
    auto screen = open(0, false);
    auto page = screen->currentSuitView();
    QOVAGlobalInstance::sharedInstance()->cartCount = 0;
    // With a cart count of 0 the cart image stays hidden.
    page->checkDisplayShoppingCart();
    ASSERT_TRUE(page->addCartImageView->isHidden());

    QOVAGlobalInstance::sharedInstance()->cartCount = 3; // what the outfit-buy screen left
    screen->shouldShowCartTip = true;
    screen->viewDidAppear(false);
    // The flag is cleared on appearance so the tip runs once.
    EXPECT_FALSE(screen->shouldShowCartTip);
    auto tip = page->cartTipImageView();
    ASSERT_TRUE(tip);
    EXPECT_FALSE(page->addCartImageView->isHidden());
    EXPECT_EQ(page->shoppingCartCountLabel->text(), QStringLiteral("0")) << "during the flight";

    const double third = 667.0 / 3;
    auto near = [](const ui::Rect& a, const ui::Rect& b) {
        return std::abs(a.origin.x - b.origin.x) < 0.5 && std::abs(a.origin.y - b.origin.y) < 0.5
               && std::abs(a.size.width - b.size.width) < 0.5 && std::abs(a.size.height - b.size.height) < 0.5;
    };
    // The tip grows to 66 by 66 at 0.3 s, then settles to 60 by 60 at 0.5 s around the same
    // centre: 127 + 33 and 130 + 30 both give x 160, and third + 33 holds in y.
    advance(0.3);
    EXPECT_TRUE(near(tip->presentationFrame(), {{127, third}, {66, 66}}));
    advance(0.2);
    EXPECT_TRUE(near(tip->presentationFrame(), {{130, third + 3}, {60, 60}}));
    advance(0.3);
    EXPECT_LT(tip->presentationAlpha(), 1) << "fading on its way";
    advance(0.26);
    // 0.3 + 0.2 + 0.3 + 0.26 gives 1.06 s, just past the 1.05 s removal.
    EXPECT_FALSE(tip->superview()) << "removed at 1.05 s";
    EXPECT_EQ(page->shoppingCartCountLabel->text(), QStringLiteral("3"));
    QOVAGlobalInstance::sharedInstance()->cartCount = 0;
}

} // namespace

namespace {

// editSuit passes the record and a non-null picture taken from the page to the edit screen, and
// marks the detail screen to refresh; after that each return to the screen sends one more info
// request.
TEST_F(DetailActionsTest, EditOpensThePublishFormAndEveryLaterAppearanceReloads)
{
    std::shared_ptr<QOVASuitData> edited;
    ui::Image passed;
    screens::directory().outfitDetail.editSuit.fill(
        [&](const std::shared_ptr<QOVASuitData>& s, const ui::Image& picture) -> screens::Screen {
            edited = s;
            passed = picture;
            return std::make_shared<QOVAViewController>();
        });
    auto screen = open(0, false);
    advance(1);
    runUntilIdle();
    answer("suit.getInfo", feedstest::demoReply("suit.getInfo"));
    screen->editSuit();
    advance(1);
    EXPECT_EQ(edited, suit);
    EXPECT_FALSE(passed.isNull()) << "a picture of the photo on the page";
    EXPECT_TRUE(screen->shouldRefreshLayout());
    const int before = sent("suit.getInfo");
    // Two pops, each after a push, check the refresh happens on every later appearance and not
    // only the first.
    for (int i = 1; i <= 2; ++i) {
        nav->popViewControllerAnimated(false);
        advance(1);
        runUntilIdle();
        EXPECT_EQ(sent("suit.getInfo"), before + i);
        nav->pushViewController(std::make_shared<QOVAViewController>(), false);
        advance(1);
    }
}

// With shouldCommentDirectly set and an unregistered account, showing the screen raises the login
// prompt once, and a later viewDidAppear does not raise it again.
TEST_F(DetailActionsTest, CommentingDirectlyRaisesTheInputOnceThroughTheLogInGate)
{
    int logins = 0;
    QOVADotNetAPIManager::setAppHooks({[&logins] { ++logins; }});
    QOVAAccountStore::defaultStore()->userInfo()->userFlags = 0;
    suit = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 301}, {"userId", 9}});
    suit->isCompleteData = true;
    auto l = std::make_shared<QOVAStyleDataSource>();
    l->addArrayData(QList<std::shared_ptr<QOVASuitData>>{suit});
    screens::OutfitDetailScreens::SuitDetailOptions options;
    options.shouldCommentDirectly = true;
    auto screen = std::dynamic_pointer_cast<SuitDetailViewController>(
        screens::directory().outfitDetail.suitDetailInList(suit, l, {}, {}, options));
    show(screen);
    runUntilIdle();
    EXPECT_EQ(logins, 1);
    screen->viewDidAppear(false);
    EXPECT_EQ(logins, 1) << "once";
    QOVADotNetAPIManager::setAppHooks({});
}

} // namespace
