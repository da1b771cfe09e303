// The feedback conversation and its rows: the cache first and page 1 kept,
// older pages with only their leading repeats dropped, late error tips,
// sending text and photos, complaint mode, and each row's geometry and taps.

#include "tests/account/account_test_support.h"
#include "tests/support/layout_checks.h"

#include "account/FeedBackViewCell.h"
#include "account/FeedbackListViewController.h"

#include "core/QOVAChatData.h"
#include "platform/host/renderer.h"
#include "platform/views/keyboard.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVAChatBubbleButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAImageZoomView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/TouchAbleTableView.h"

namespace {

using Screen = FeedbackListViewController;

// A record as the service sends it.
QString entry(int admin, int time, const QString& content, const QString& extra = {})
{
    // The extra fields are joined on after a comma only when given, so entry(3, 1000, "a") yields
    // {"userId":500,"adminUserId":3,"createTime":1000,"content":"a"}. The content goes in without
    // escaping, so test text must not hold quotes or backslashes.
    return QStringLiteral(R"({"userId":500,"adminUserId":%1,"createTime":%2,"content":"%3"%4})")
        .arg(admin)
        .arg(time)
        .arg(content, extra.isEmpty() ? QString() : QLatin1Char(',') + extra);
}

// Builds a list reply whose data is an object keyed by position ("0", "1", …) rather than an
// array, with result 0 for success. page({}) gives an empty data object.
QByteArray page(const QStringList& entries)
{
    QStringList keyed;
    for (int i = 0; i < entries.size(); ++i)
        keyed << QStringLiteral(R"("%1":%2)").arg(i).arg(entries[i]);
    return QStringLiteral(R"({"result":0,"msg":"","data":{%1}})").arg(keyed.join(u',')).toUtf8();
}

// Each test runs against a scripted service: list pages come from the pages map, and other methods
// come from overrides, a default send success, or a fixture file named after the method.
class FeedbackTest : public accounttest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // Clearing the stored conversation first keeps records saved by an earlier test from
        // showing up as the cache.
        QOVALocalDataManager::cleanFeedBackDataCache();
        // The default page 1 has two records, newest first: a service reply (admin 3) at time 1000
        // and the user's question at 900.
        pages[1] = page({entry(3, 1000, "回复"), entry(0, 900, "问题")});
        transport->setResponder([this](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
            const QString method = apptest::methodOf(request);
            if (method == QLatin1String("feedback.getList")) {
                // A failing list is checked before the page lookup, so every page fails while
                // listFails is set.
                if (listFails)
                    return net::ScriptedTransport::Reply::withBody(R"({"result":1,"msg":{"message":"列表失败"},"data":{}})");
                // A missing page parameter reads as 0. Any page not in the map, including 0, gets
                // an empty page, which the screen treats as the end of the conversation.
                const int n = QUrlQuery(request.url).queryItemValue(QStringLiteral("page")).toInt();
                return net::ScriptedTransport::Reply::withBody(pages.value(n, page({})));
            }
            // Overrides win over the default send success and the fixtures, but not over
            // feedback.getList, which is always answered above.
            if (overrides.contains(method))
                return overrides.value(method);
            if (method == QLatin1String("feedback.send"))
                return net::ScriptedTransport::Reply::withBody(R"({"result":0,"msg":"","data":{}})");
            return net::ScriptedTransport::Reply::withBody(
                testsupport::readFixture(QStringLiteral("service/%1.json").arg(method)));
        });
    }
    void TearDown() override
    {
        // Cleared again so a test's saved conversation never reaches the next one.
        QOVALocalDataManager::cleanFeedBackDataCache();
        LoginTest::TearDown();
    }

    // Every call builds a new screen, so a test may open more than once. The order id is set
    // before the push so the screen can start in complaint mode. advance(1) lets the first list
    // reply land.
    void open(const QString& orderId = {})
    {
        screen = std::make_shared<Screen>();
        if (!orderId.isEmpty())
            screen->setOrderId(orderId);
        screens::directory().appShell.pushViewController(screen);
        advance(1);
    }
    // Lists contents in the order the screen keeps them: newest first, as the service sends them.
    QStringList contents() const
    {
        QStringList out;
        for (const auto& record : screen->feedBackDataArray)
            out << record->content();
        return out;
    }
    // Sends what is typed by the return key.
    void typeAndReturn(const QString& text)
    {
        // Setting the text and then inserting a newline is how the return key is simulated. The
        // newline triggers the send, and advance(1) lets its reply arrive.
        screen->messageInputView->textView->setText(text);
        screen->messageInputView->textView->insertText(QStringLiteral("\n"));
        advance(1);
    }

    // Page number to raw reply body. Page 1 is filled in SetUp, and tests replace it or add
    // further pages.
    QMap<int, QByteArray> pages;
    bool listFails = false;
    std::shared_ptr<Screen> screen;
};

TEST_F(FeedbackTest, CacheFirstThenPageOneReplacesAndIsKept)
{
    // The cached record is saved before the screen exists, so the first load reads it.
    auto cached = std::make_shared<QOVAFeedBackData>();
    cached->setContent(QStringLiteral("缓存的"));
    QOVALocalDataManager::saveFeedBackDataToLocal({cached});
    transport->setHolding(true);
    screen = std::make_shared<Screen>();
    // Loading the view without pushing the screen shows what is built before any reply.
    screen->view();
    EXPECT_EQ(contents(), QStringList{QStringLiteral("缓存的")});
    EXPECT_FALSE(screen->tableView->isHidden());
    EXPECT_FALSE(screen->messageInputView->isHidden());
    EXPECT_FALSE(screen->messageInputView->isUserInteractionEnabled()) << "until the first reply";
    transport->setHolding(false);
    transport->releaseAll();
    // The push happens only after the held request is released, and one advance lets page 1
    // replace the cached record.
    screens::directory().appShell.pushViewController(screen);
    advance(1);
    EXPECT_EQ(contents(), (QStringList{"回复", "问题"}));
    EXPECT_TRUE(screen->messageInputView->isUserInteractionEnabled());
    const auto asked = sent(QStringLiteral("feedback.getList"));
    ASSERT_EQ(asked.size(), 1);
    // The first request asks for 10 records per page.
    EXPECT_EQ(asked[0].value("pageSize"), "10");
    QStringList kept;
    for (const auto& record : QOVALocalDataManager::loadFeedBackDataFromLocal())
        kept << record->content();
    EXPECT_EQ(kept, (QStringList{"回复", "问题"}));
    // Rows run opposite to the array: with two records, row 1 is array index 0, the newest.
    EXPECT_EQ(screen->recordForRow(1)->content(), QStringLiteral("回复")) << "newest at the bottom";
}

TEST_F(FeedbackTest, EmptyConversationShowsTheBarAndNoList)
{
    pages[1] = page({});
    open();
    EXPECT_TRUE(screen->tableView->isHidden());
    EXPECT_FALSE(screen->messageInputView->isHidden());
    // An empty first page still sets the header prompt to the no-more text, and the list is hidden
    // while the input bar stays.
    EXPECT_EQ(screen->headerView->refreshPromptLabel->text(), Screen::kNoMore);
    EXPECT_FALSE(screen->isMoreData());
}

TEST_F(FeedbackTest, OlderPagesDropOnlyTheirLeadingRepeatsAndKeepTheOffset)
{
    pages[1] = page({entry(3, 1000, "a"), entry(0, 900, "b")});
    // Newest first, as the list reads them: two repeats, then a record that
    // repeats nothing, then one that repeats "b" again.
    pages[2] = page({entry(3, 1000, "a again"), entry(0, 900, "b again"), entry(3, 900, "c"), entry(0, 900, "b later")});
    open();
    // A short page 1 leaves the offset below 30: the next scroll asks for page 2.
    const double heightBefore = screen->tableView->contentSize().height;
    const double offsetBefore = screen->tableView->contentOffset().y;
    ASSERT_LT(offsetBefore, 30);
    // Calling the scroll delegate directly with the offset below 30 is what asks for the next
    // page.
    screen->scrollViewDidScroll(*screen->tableView);
    advance(1);
    EXPECT_EQ(contents(), (QStringList{"a", "b", "c", "b later"}));
    EXPECT_EQ(screen->currentPage(), 2);
    // The distance from the bottom is kept. For example, with height 300 and offset 10 before (290
    // from the bottom), a new height of 500 gives offset 210.
    EXPECT_DOUBLE_EQ(screen->tableView->contentOffset().y,
                     screen->tableView->contentSize().height - (heightBefore - offsetBefore));
    EXPECT_FALSE(screen->isLoading());
    // An empty page 3 stops further asks.
    screen->tableView->setContentOffset({0, 0});
    advance(1);
    EXPECT_EQ(sent(QStringLiteral("feedback.getList")).size(), 3);
    EXPECT_FALSE(screen->isMoreData());
    screen->scrollViewDidScroll(*screen->tableView);
    advance(1);
    EXPECT_EQ(sent(QStringLiteral("feedback.getList")).size(), 3);
}

TEST_F(FeedbackTest, ListErrorsTipTwoSecondsLaterAndKeepThePage)
{
    open();
    listFails = true;
    presenter->tips.clear();
    screen->scrollViewDidScroll(*screen->tableView);
    advance(1);
    // One second after the failed reply no tip has appeared yet, and the screen still counts
    // itself as loading.
    EXPECT_TRUE(presenter->tips.isEmpty());
    EXPECT_TRUE(screen->isLoading());
    // At 2.5 seconds in total the tip has arrived and loading is over. The page number stays at 1,
    // so the next scroll asks for page 2 again.
    advance(1.5);
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("列表失败")});
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(screen->currentPage(), 1) << "the same page is asked for again";
}

TEST_F(FeedbackTest, TextIsSentAndShownOnlyOnTheServicesWord)
{
    open();
    // Empty text is refused locally with a tip and never reaches the service.
    typeAndReturn(QString());
    EXPECT_TRUE(presenter->tips.contains(Screen::kEmptyText));
    EXPECT_EQ(countSent(QStringLiteral("feedback.send")), 0);

    // reply() sets an override, so this send fails. The typed text stays in the box and nothing is
    // added to the list, which keeps its two records.
    reply(QStringLiteral("feedback.send"), R"({"result":1,"msg":{"message":"发送失败"},"data":{}})");
    typeAndReturn(QStringLiteral("能换尺码吗"));
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("发送失败")));
    EXPECT_EQ(screen->messageInputView->textView->text(), QStringLiteral("能换尺码吗"));
    EXPECT_EQ(contents().size(), 2);

    overrides.remove(QStringLiteral("feedback.send"));
    // Requests are cleared so the count below counts only this send.
    transport->clearRequests();
    typeAndReturn(QStringLiteral("能换尺码吗"));
    ASSERT_EQ(transport->requests().size(), 1);
    // The send goes as a multipart form. Outside complaint mode it carries no orderId part.
    const QStringList parts = accounttest::partNames(transport->requests().front());
    EXPECT_TRUE(parts.contains(QStringLiteral("content")));
    EXPECT_FALSE(parts.contains(QStringLiteral("orderId")));
    EXPECT_EQ(contents().front(), QStringLiteral("能换尺码吗"));
    // The sent record goes to the front of the array, the newest, with adminUserId 0, marking it
    // as the user's own message.
    EXPECT_EQ(screen->feedBackDataArray.front()->adminUserId, 0);
    EXPECT_EQ(screen->messageInputView->textView->text(), QString());
    QStringList kept;
    for (const auto& record : QOVALocalDataManager::loadFeedBackDataFromLocal())
        kept << record->content();
    // Only list replies are written to the cache. The stored list is still page 1.
    EXPECT_FALSE(kept.contains(QStringLiteral("能换尺码吗"))) << "sent messages are not cached";
}

TEST_F(FeedbackTest, ComplaintModeCarriesTheOrder)
{
    open(QStringLiteral("ORD-2026"));
    EXPECT_EQ(screen->naviBar->title(), QStringLiteral("投诉维权"));
    ASSERT_TRUE(screen->orderInfoLabel);
    // The strip shows the order id between the dot markers, spaced as shown.
    EXPECT_EQ(screen->orderInfoLabel->text(), QStringLiteral("●   投诉订单编号：ORD-2026   ●"));
    // The strip is a child of the input bar, so it moves with the bar when the keyboard shows.
    EXPECT_EQ(screen->orderInfoView->superview(), screen->messageInputView) << "the strip rides with the bar";
    // In complaint mode the list height is the screen height less 136.
    EXPECT_DOUBLE_EQ(screen->tableView->height(), device::info().screenHeight - 136);
    transport->clearRequests();
    typeAndReturn(QStringLiteral("还没发货"));
    ASSERT_EQ(transport->requests().size(), 1);
    // The order id travels in the send body.
    EXPECT_TRUE(QString::fromUtf8(transport->requests().front().body).contains(QStringLiteral("ORD-2026")));
}

TEST_F(FeedbackTest, PhotoSendsWithTheImageAndAThinOneIsOnePointHigh)
{
    std::function<void(const ui::Image&)> picked;
    // The picker is replaced by a fake that keeps the pick callback and returns an empty
    // controller, so the test can pick later.
    screens::directory().uiKit.imagePicker.fill(
        [&](int, std::function<void(const ui::Image&)> p, std::function<void()>) -> screens::Screen {
            picked = std::move(p);
            return std::make_shared<ui::ViewController>();
        });
    open();
    screen->imagePressed();
    advance(1);
    ASSERT_TRUE(picked);
    transport->clearRequests();
    // A 300 by 1 picture tests that a one-point-high picture keeps its true size in the record
    // rather than being rejected or rounded to zero.
    picked(ui::Image::fromColor(ui::Color::rgb255(10, 200, 10), {300, 1}));
    advance(1);
    ASSERT_EQ(transport->requests().size(), 1);
    // The picture goes as a part named "file:image" in the multipart send.
    EXPECT_TRUE(accounttest::partNames(transport->requests().front()).contains(QStringLiteral("file:image")));
    const auto record = screen->feedBackDataArray.front();
    EXPECT_FALSE(record->commentImage.isNull());
    EXPECT_FLOAT_EQ(record->picWidth, 300);
    EXPECT_FLOAT_EQ(record->picHeight, 1);
}

TEST_F(FeedbackTest, TheBarFollowsTheKeyboardAndStaysUpForTheEmoticons)
{
    open();
    const double H = device::info().screenHeight;
    auto& bar = *screen->messageInputView;
    // At rest the bar sits at the bottom of the screen.
    EXPECT_DOUBLE_EQ(bar.top(), H - QOVAMessageInputView::kBarHeight);
    ASSERT_TRUE(bar.textView->becomeFirstResponder());
    advance(1);
    // With the keyboard up, the bar sits directly above it. The list stops taking touches, and its
    // bottom inset equals the keyboard height so rows can scroll above it.
    EXPECT_DOUBLE_EQ(bar.top(), H - ui::Keyboard::kHeight - QOVAMessageInputView::kBarHeight);
    EXPECT_FALSE(screen->tableView->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(screen->tableView->contentInset().bottom, ui::Keyboard::kHeight);

    // To the emoticons: the keyboard goes, the bar stays over the panel.
    bar.changeInputSource();
    advance(1);
    EXPECT_FALSE(bar.isKeyboardShowing());
    EXPECT_DOUBLE_EQ(bar.top(), H - QOVAMessageInputView::kEmotionPanelHeight - QOVAMessageInputView::kBarHeight);

    // A touch on the list brings it down.
    ui::TouchSimulator(app->window).tap({100, 200});
    advance(1);
    EXPECT_DOUBLE_EQ(bar.top(), H - QOVAMessageInputView::kBarHeight);
    EXPECT_TRUE(screen->tableView->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(screen->tableView->contentInset().bottom, 0);
}

class FeedbackRowTest : public accounttest::LoginTest {
protected:
    // One row per test, built when the fixture is created. Tests lay it out repeatedly to check
    // that a reused row resets itself.
    std::shared_ptr<FeedBackViewCell> row = FeedBackViewCell::create();
};

TEST_F(FeedbackRowTest, ServicePictureWithoutTextGrowsTheBubble)
{
    auto data = std::make_shared<QOVAFeedBackData>();
    data->adminUserId = 3;
    data->picUrl = QStringLiteral("http://127.0.0.1:8080/img/p.jpg");
    data->picWidth = 300;
    data->picHeight = 600;
    row->layoutWithFeedBackData(data);
    // The 300 by 600 picture is shown 100 wide and 200 high, keeping its 1:2 proportion. The
    // bubble frames it with 8 points on the left, 5 on the right, and 5 above and below, so it is
    // 113 by 210.
    EXPECT_EQ(row->chat_button->frame(), (ui::Rect{{60, 20}, {113, 210}}));
    EXPECT_EQ(row->commentImageView->frame(), (ui::Rect{{68, 25}, {100, 200}}));
    EXPECT_FALSE(row->commentImageView->isHidden());
    EXPECT_TRUE(row->user_chatButton->isHidden());
    // The row height is 55 plus the picture height: 55 + 200 = 255.
    EXPECT_DOUBLE_EQ(FeedBackViewCell::heightForCellWithFeedBackData(*data), 255);
    // With no createTime set, the time label stays hidden.
    EXPECT_TRUE(row->timeLabel->isHidden()) << "no time";
}

TEST_F(FeedbackRowTest, HeightsAndSidesByTheRecord)
{
    auto own = std::make_shared<QOVAFeedBackData>();
    own->setContent(QStringLiteral("一行"));
    own->createTime = 1000;
    const double plain = FeedBackViewCell::heightForCellWithFeedBackData(*own);
    own->link = QStringLiteral("qova://coupon");
    // A link adds 20 to the height even on the user's own message, although the tag is not shown
    // there.
    EXPECT_DOUBLE_EQ(FeedBackViewCell::heightForCellWithFeedBackData(*own), plain + 20);
    row->layoutWithFeedBackData(own);
    EXPECT_TRUE(row->appLinkView->isHidden()) << "own messages never show the tag";
    EXPECT_FALSE(row->timeLabel->isHidden());
    EXPECT_FALSE(row->user_chatButton->isHidden());

    auto empty = std::make_shared<QOVAFeedBackData>();
    // A record with nothing in it is 55 high, the base height every row starts from.
    EXPECT_DOUBLE_EQ(FeedBackViewCell::heightForCellWithFeedBackData(*empty), 55);
    empty->picUrl = QStringLiteral("abcd"); // four characters: no picture
    EXPECT_DOUBLE_EQ(FeedBackViewCell::heightForCellWithFeedBackData(*empty), 55);
    row->layoutWithFeedBackData(empty);
    EXPECT_TRUE(row->commentImageView->isHidden());
    empty->commentImage = ui::Image::fromColor(ui::Color::white(), {50, 50});
    empty->picWidth = 50;
    empty->picHeight = 50;
    // A local 50 by 50 picture adds 100: 55 + 100 = 155.
    EXPECT_DOUBLE_EQ(FeedBackViewCell::heightForCellWithFeedBackData(*empty), 155);
    row->layoutWithFeedBackData(empty);
    EXPECT_FALSE(row->commentImageView->isHidden());
}

TEST_F(FeedbackRowTest, LinkTagOpensTheLinkAndAPictureOpensTheZoom)
{
    QStringList routed;
    screens::directory().appShell.openAppLink.fill([&](const QString& link, bool toRoot, bool inWeb) {
        routed << QStringLiteral("%1 %2 %3").arg(link).arg(toRoot).arg(inWeb);
        return true;
    });
    auto data = std::make_shared<QOVAFeedBackData>();
    data->adminUserId = 3;
    data->link = QStringLiteral("qova://coupon");
    // The badge is set by hand to check that laying out a service record clears it.
    row->avatarView->setIsBrandAuth(true); // left by an earlier own message
    row->layoutWithFeedBackData(data);
    EXPECT_FALSE(row->appLinkView->isHidden());
    // The link tag hangs under the bubble, right edges aligned.
    EXPECT_DOUBLE_EQ(row->appLinkView->top(), row->chat_button->bottom());
    EXPECT_DOUBLE_EQ(row->appLinkView->right(), row->chat_button->right());
    EXPECT_TRUE(!row->avatarView->loomiraAuthLogo || row->avatarView->loomiraAuthLogo->isHidden()) << "service messages carry no badge";
    row->appLinkPressed();
    // The link goes to the router with toRoot and inWeb both false.
    EXPECT_EQ(routed, QStringList{QStringLiteral("qova://coupon 0 0")});

    auto own = std::make_shared<QOVAFeedBackData>();
    own->commentImage = ui::Image::fromColor(ui::Color::white(), {50, 50});
    own->picWidth = 50;
    own->picHeight = 50;
    auto window = app->window;
    // The row is placed in the window so the zoom view can attach there.
    window->addSubview(row);
    row->layoutWithFeedBackData(own);
    advance(1);
    row->commentImagePress();
    bool zoomed = false;
    // The zoom view is found among the window's direct subviews.
    for (const auto& view : window->subviews())
        zoomed = zoomed || std::dynamic_pointer_cast<QOVAImageZoomView>(view);
    EXPECT_TRUE(zoomed);
    // Removing the row keeps the window clean for later tests.
    row->removeFromSuperview();
}

// Picture sizes come from the service: a row is never taller than four
// screens, and a side that is no size shows the picture square, on either
// side of the conversation and in the height the list asks first.
TEST_F(FeedbackRowTest, PictureSizesFromTheServiceAreHeldToTheScreen)
{
    const double H = device::info().screenHeight;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float width, height;
        double picture;
    };
    // picture is the expected shown height. A finite ratio scales to 100 wide, so 300 by 600 gives
    // 200, and 100 by 350 stays 350. A ratio too large is held to four screens. An infinite, zero,
    // negative or non-number side falls back to 100, square.
    const Case cases[] = {
        {"ordinary", 300, 600, 200},
        {"a tall strip stays", 100, 350, 350},
        {"1e30 high", 300, 1e30f, 4 * H},
        {"infinitely high", 300, inf, 100},
        {"next to no width", 1e-30f, 300, 4 * H},
        {"no width", 0, 600, 100},
        {"negative height", 300, -600, 100},
        {"negative width", -300, 600, 100},
        {"height not a number", 300, nan, 100},
        {"width not a number", nan, 300, 100},
        {"infinitely wide", inf, 300, 100},
    };
    for (const auto& c : cases) {
        for (const int admin : {3, 0}) {
            SCOPED_TRACE(std::string(c.name) + (admin ? ", service" : ", own"));
            auto data = std::make_shared<QOVAFeedBackData>();
            data->adminUserId = admin;
            data->picUrl = QStringLiteral("http://127.0.0.1:8080/img/p.jpg");
            data->picWidth = c.width;
            data->picHeight = c.height;
            // The height is asked before any layout, matching the order the list uses.
            EXPECT_DOUBLE_EQ(FeedBackViewCell::heightForCellWithFeedBackData(*data), 55 + c.picture);
            row->layoutWithFeedBackData(data);
            EXPECT_DOUBLE_EQ(row->commentImageView->frame().height(), c.picture);
            // Service messages use chat_button and own messages use user_chatButton. Either bubble
            // is 10 higher than its picture.
            const ui::View& bubble = admin ? static_cast<const ui::View&>(*row->chat_button) : *row->user_chatButton;
            EXPECT_DOUBLE_EQ(bubble.frame().height(), 10 + c.picture);
        }
    }
}

// A message with a picture "1e30" high from the service: the conversation
// still ends on screen with the newest message.
TEST_F(FeedbackTest, AHugePictureLeavesTheNewestMessageOnScreen)
{
    pages[1] = page({entry(0, 2000, "最新的"),
                     entry(3, 1900, "图片", R"("image":"http://127.0.0.1:8080/img/p.jpg","width":300,"height":1e30)"),
                     entry(0, 1800, "问题")});
    open();
    auto& table = *screen->tableView;
    // Three records give three rows, and the last row is the newest record.
    const int last = table.numberOfRowsInSection(0) - 1;
    ASSERT_EQ(last, 2);
    EXPECT_EQ(screen->recordForRow(last)->content(), QStringLiteral("最新的"));
    // The visible area is built from the content offset and the table's bounds size.
    const ui::Rect seen{table.contentOffset(), table.bounds().size};
    EXPECT_TRUE(seen.contains(table.rectForRowAtIndexPath({0, last})));
    // The allowance is four screens for the held picture plus 400 for the other rows.
    EXPECT_LE(table.contentSize().height, 4 * device::info().screenHeight + 400) << "rows stay within what a screen can show";
}

TEST_F(FeedbackTest, RendersForALook)
{
    // The rich text label is installed before the screen is opened, so the rows are built with it.
    QOVARichTextLabel::install();
    pages[1] = page({entry(3, 2000, "您好，这边已经为您登记换货，新的尺码明天发出。", R"("link":"qova://orderview","image":"http://127.0.0.1:8080/img/p.jpg","width":300,"height":400)"),
                     entry(0, 1900, "衣服有点小，想换大一号[微笑]"), entry(3, 1800, "您好，请问有什么可以帮您？")});
    open(QStringLiteral("ORD-2026"));
    // Compares the whole window with the stored account_feedback.png picture in complaint mode.
    testsupport::expectLooksRight(*app->window, "account_feedback.png");
}

} // namespace
