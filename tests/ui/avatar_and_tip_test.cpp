/*
 * Tests the round avatar, the web image view and its progress ring, the goods picture's pre-sale
 * strip and the shared pop-up tip. Downloads, taps and animations finish only when the test calls
 * advance() or runUntilIdle(). AvatarTest answers picture requests through a scripted transport
 * that can hold them until released, and clears the imageBaseURL default that one test sets.
 * TipTest installs the notice presenter and a key window for each test. The tip view is one shared
 * object, so each test and each case waits it out before the next tip can show.
 */
#include "ui/QOVAImageView.h"
#include "ui/QOVAPopTipView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/NaviBarView.h"

#include "core/CommonUtils.h"
#include "platform/base/user_defaults.h"
#include "platform/net/image_downloader.h"
#include "platform/net/scripted_transport.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/scroll_view.h"
#include "platform/views/text_field.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/window.h"
#include "tests/support/layout_checks.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/screen_size.h"
#include "tests/ui/picture_support.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class AvatarTest : public testsupport::MainLoopTest {
protected:
    void TearDown() override
    {
        MainLoopTest::TearDown();
        // Removed after the base teardown so that the base URL set by one test does not carry into
        // later tests of the same process.
        base::UserDefaults::standard().removeObjectForKey("imageBaseURL");
    }
    uitest::ScriptedPictures pictures;
    // Declared after pictures, so these references bind to its members once it is built; tests
    // reach the transport and downloader by these shorter names.
    const std::shared_ptr<net::ScriptedTransport>& transport = pictures.transport;
    const std::shared_ptr<net::ImageDownloader>& downloader = pictures.downloader;
};

class TapRecorder : public QOVARoundAvatarViewDelegate {
public:
    // Claims every Op, so the avatar calls every delegate method it has.
    bool implements(Op) const override { return true; }
    void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar) override { uids.push_back(avatar.uid); }
    std::vector<qint64> uids;
};

TEST_F(AvatarTest, RoundPictureBadgeAndTaps)
{
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {200, 200}});
    auto avatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 10}, {40, 40}});
    root->addSubview(avatar);
    auto inner = avatar->avatarView.lock();
    ASSERT_TRUE(inner);
    // Half the inner view's 40-point width, which makes it a circle.
    EXPECT_EQ(inner->layer().cornerRadius(), 20);
    // The 20 by 20 badge at (24, 24) reaches 4 points past the avatar's 40-point edge at the
    // bottom right.
    EXPECT_EQ(avatar->loomiraAuthLogo->frame(), (ui::Rect{{24, 24}, {20, 20}}));
    EXPECT_TRUE(avatar->loomiraAuthLogo->isHidden());
    avatar->setIsBrandAuth(true);
    EXPECT_FALSE(avatar->loomiraAuthLogo->isHidden());

    // The colour goes to the inner round view while the avatar's own background stays clear, so
    // the square corners outside the circle show nothing.
    avatar->setBackgroundColor(ui::Color::red());
    EXPECT_EQ(inner->backgroundColor(), ui::Color::red());
    EXPECT_EQ(static_cast<ui::View&>(*avatar).backgroundColor(), ui::Color::clear());

    // An empty address must not reach the transport at all.
    avatar->setThumnailImageWithUrl(QString());
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 0);

    auto recorder = std::make_shared<TapRecorder>();
    avatar->delegate = recorder;
    ui::TouchSimulator fingers(root);
    // The uid is changed before each tap, with a second between taps.
    for (qint64 uid : {1, 0, 42}) {
        avatar->uid = uid;
        fingers.tap({30, 30});
        advance(1);
    }
    // Only 0 and 42 are recorded, so the tap made while uid was 1 reached no delegate call.
    EXPECT_EQ(recorder->uids, (std::vector<qint64>{0, 42}));
}

TEST_F(AvatarTest, PictureAddressesFollowTheImageHostRule)
{
    base::UserDefaults::standard().setObject("imageBaseURL", QStringLiteral("http://img.test/base/"));
    // Absolute http and https addresses pass unchanged; other paths are appended to imageBaseURL
    // with backslashes dropped, so suit\\2.jpg becomes .../base/suit2.jpg.
    struct Case {
        QString given;
        QString asked;
    } cases[] = {
        {"http://a.test/p.jpg", "http://a.test/p.jpg"},
        {"https://a.test/p.jpg", "https://a.test/p.jpg"},
        {"suit/1.jpg", "http://img.test/base/suit/1.jpg"},
        {"suit\\\\2.jpg", "http://img.test/base/suit2.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QOVAImageView::resolvedUrl(c.given), c.asked) << c.given.toStdString();
    EXPECT_TRUE(QOVAImageView::resolvedUrl("a.jp").isEmpty());

    // A ring a quarter of the width, centred, while loading; none for the reserved tag.
    transport->setHolding(true);
    // With holding on, the request stays pending, so the ring can be checked while loading.
    auto view = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {100, 80}});
    view->setWebImageWithURL("suit/1.jpg");
    auto ring = view->progressView();
    ASSERT_TRUE(ring);
    // 25 is a quarter of the 100-point width; (100 - 25) / 2 = 37.5 and (80 - 25) / 2 = 27.5
    // centre it.
    EXPECT_EQ(ring->frame(), (ui::Rect{{37.5, 27.5}, {25, 25}}));
    EXPECT_FALSE(ring->isHidden());
    auto quiet = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {100, 80}});
    // The reserved tag must be set before the load starts for the view to make no ring.
    quiet->setTag(QOVAImageView::kNoProgressTag);
    quiet->setWebImageWithURL("suit/1.jpg");
    EXPECT_FALSE(quiet->progressView());
    // The failing reply is queued before the held requests are let go, so the load ends in that
    // failure, which hides the ring.
    transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "down"}));
    transport->releaseAll();
    transport->setHolding(false);
    runUntilIdle();
    EXPECT_TRUE(ring->isHidden());
    // The relative path was sent with the base URL in front.
    EXPECT_EQ(transport->requests().first().url.toString(), "http://img.test/base/suit/1.jpg");

    // The caller hears of the bytes first, then the ring moves; the quiet view has no ring.
    auto reply = net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "cut off"});
    // A total of -1 means the size is not known; the later steps are 30 of 120 bytes and 90 of 120
    // bytes.
    reply.progress = {{0, -1}, {30, 120}, {90, 120}};
    transport->enqueue(reply);
    QList<double> ringWhenTold;
    // The callback reads the ring before the ring takes the new step, so each recorded value is
    // the ring's value from the step before.
    view->setWebImageWithURL("suit/3.jpg", {}, 0, [&](qint64, qint64) { ringWhenTold << ring->progress(); });
    // The quiet view still reports progress to its caller but never makes a ring.
    quiet->setWebImageWithURL("suit/3.jpg", {}, 0, [&](qint64, qint64) { EXPECT_FALSE(quiet->progressView()); });
    runUntilIdle();
    // Traced: 0 at the start; 0 again, as the unknown total left the ring unmoved; then 30 / 120 =
    // 0.25 when told of 90 bytes.
    EXPECT_EQ(ringWhenTold, QList<double>({0, 0, 0.25})) << "an unknown size leaves the ring";
    // 90 / 120 = 0.75 stays after the failure, though the ring is hidden.
    EXPECT_EQ(ring->progress(), 0.75);
    EXPECT_TRUE(ring->isHidden());
}

TEST_F(AvatarTest, GoodsPictureShowsItsPreSaleStrip)
{
    QOVAGoodsImageView goods(ui::Rect{{0, 0}, {100, 150}});
    EXPECT_TRUE(goods.preSellLabel->isHidden());
    goods.setIsFutureGoods(true);
    // A 12-point strip along the bottom edge: 150 - 12 = 138.
    EXPECT_EQ(goods.preSellLabel->frame(), (ui::Rect{{0, 138}, {100, 12}}));
    EXPECT_FALSE(goods.preSellLabel->isHidden());
    // The strip is laid out again on a new frame: 200 - 12 = 188, at the new 120-point width.
    goods.setFrame({{0, 0}, {120, 200}});
    EXPECT_EQ(goods.preSellLabel->frame(), (ui::Rect{{0, 188}, {120, 12}}));
}

class TipTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // Installed before the window, so the tip has a presenter and the key window to go to when
        // no view is given.
        QOVANoticePresenter::install();
        window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Also comes before the presenter is uninstalled, so no running tip outlives it.
        advance(5); // the shared banner goes idle again
        NoticePresenter::install(nullptr);
        MainLoopTest::TearDown();
    }
    std::shared_ptr<ui::Window> window;
};

TEST_F(TipTest, OneTipAtATimeTheOthersAreDropped)
{
    auto tip = QOVAPopTipView::sharedPopTipView();
    CommonUtils::popTipWithMessage(QStringLiteral("操作成功"));
    // With no view given, the tip goes to the key window.
    EXPECT_EQ(tip->superview(), window);
    EXPECT_EQ(tip->tipLabel->text(), "操作成功");
    EXPECT_EQ(tip->top(), 68.5);
    // The banner is 27 points taller than its label, whose height comes from the text.
    EXPECT_EQ(tip->height(), tip->tipLabel->height() + 27);
    EXPECT_GT(tip->tipLabel->height(), 0);

    auto other = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 667}});
    window->addSubview(other);
    advance(1);
    // Asked for while the first tip still shows.
    CommonUtils::popTipWithMessage(QStringLiteral("第二条"), 100, other);
    EXPECT_EQ(tip->superview(), window); // dropped, not queued
    EXPECT_EQ(tip->tipLabel->text(), "操作成功");

    advance(1.2); // 2.2 s in: still fading out
    EXPECT_TRUE(tip->isAnimating);
    advance(0.1);
    // The tip ends between 2.2 and 2.3 seconds after it was shown, and then leaves its superview.
    EXPECT_FALSE(tip->isAnimating);
    EXPECT_FALSE(tip->superview());

    // With the banner idle, a tip goes to the given view at the given top.
    CommonUtils::popTipWithMessage(QStringLiteral("第三条"), 100, other);
    EXPECT_EQ(tip->superview(), other);
    EXPECT_EQ(tip->top(), 100);
    EXPECT_EQ(tip->left(), 8.5);
}

TEST_F(TipTest, ATipAtTheDefaultPlaceNeverHidesTheTextUnderTheBar)
{
    // Screens as they stand under a tip: a form whose first field starts
    // right under the bar (registration, log-in; the tip shown in the
    // screen's view), a chat whose first message does (the tip in the
    // window), a chat whose messages have not come yet, and a screen with
    // nothing under the bar.
    enum class Content { Form, Chat, EmptyList, Nothing };
    const struct {
        const char* name;
        Content content;
        double top;       // asked for
        bool rises;       // onto the navigation bar
    } cases[] = {
        {"form", Content::Form, CommonUtils::kDefaultTipTop, true},
        {"chat", Content::Chat, CommonUtils::kDefaultTipTop, true},
        {"chat before its messages", Content::EmptyList, CommonUtils::kDefaultTipTop, true},
        {"nothing under the bar", Content::Nothing, CommonUtils::kDefaultTipTop, false},
        {"a place of the caller's", Content::Form, 300, false},
    };
    for (const double width : {375.0, 414.0}) {
        // 375 by 667 and 414 by 736 are the screen sizes tested; ScreenSize sets the device's size
        // for this pass, and the window's frame is set to match.
        const double height = width == 375 ? 667 : 736;
        testsupport::ScreenSize size(width, height);
        window->setFrame({{0, 0}, {width, height}});
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << width);
            auto screen = std::make_shared<ui::View>(window->bounds());
            window->addSubview(screen);
            auto bar = NaviBarView::create(1, 4);
            bar->setTitle(QStringLiteral("注 册"));
            screen->addSubview(bar);
            std::shared_ptr<ui::View> content;
            // The window hosts the tip except in the form case, where the screen's own view does.
            std::shared_ptr<ui::View> host = window;
            if (c.content == Content::Form) {
                // The field is centred in a 320-point column with 20 points of inset, so at a
                // width of 375 it starts at x = 47.5, and at y = 93 under the bar.
                auto field = std::make_shared<ui::TextField>(ui::Rect{{(width - 320) / 2 + 20, 93}, {280, 30}});
                field->setPlaceholder(QStringLiteral("邮箱"));
                screen->addSubview(field);
                content = field;
                host = screen;
            } else if (c.content == Content::Chat || c.content == Content::EmptyList) {
                // The list starts at y = 66 and takes the height less 107 points.
                auto list = std::make_shared<ui::ScrollView>(ui::Rect{{0, 66}, {width, height - 107}});
                screen->addSubview(list);
                content = list;
                if (c.content == Content::Chat) {
                    list->setContentSize({width, 600});
                    auto message = std::make_shared<ui::Label>(ui::Rect{{width - 340, 9}, {270, 40}});
                    message->setText(QStringLiteral("请问这件有M码吗？"));
                    list->addSubview(message);
                    content = message;
                }
            }
            // The tip's placement is judged from laid-out frames, so the layout must be settled
            // first.
            window->layoutIfNeeded();

            CommonUtils::popTipWithMessage(QStringLiteral("请输入不超过10位的中文昵称或不超过20位的英文昵称"), c.top, host);
            auto tip = QOVAPopTipView::sharedPopTipView();
            ASSERT_EQ(tip->superview(), host);
            // The tip's frame in root coordinates, so it can be compared with the bar's place
            // whichever view hosts it.
            const ui::Rect placed = testsupport::rootFrame(*tip);
            if (c.rises) {
                EXPECT_FALSE(testsupport::overlapping(*tip, *content));
                // On the bar, below the status bar.
                EXPECT_GE(placed.minY(), 20);
                // The half point allows the banner to meet the 64-point bottom of the bar with
                // rounding.
                EXPECT_LE(placed.maxY(), 64 + 0.5);
            } else {
                // Only the default top may move; a caller's own top of 300, or a screen with
                // nothing under the bar, keeps the asked value.
                EXPECT_DOUBLE_EQ(placed.minY(), c.top);
            }
            // Lets the banner go idle: a tip asked for while one still shows would be dropped, and
            // the next case would fail.
            advance(3);
            screen->removeFromSuperview();
        }
    }
}

TEST_F(TipTest, LongerTextsMakeATallerBanner)
{
    auto tip = QOVAPopTipView::sharedPopTipView();
    // Returns true when the banner takes the text.
    ASSERT_TRUE(tip->startAnimationWithNewTitle(QStringLiteral("短")));
    const double oneLine = tip->height();
    // Lets the first tip finish, so the long one is not refused.
    advance(3);
    ASSERT_TRUE(tip->startAnimationWithNewTitle(QString(120, QChar(0x957F))));
    EXPECT_GT(tip->height(), oneLine);
    // Refused while the long tip still shows.
    EXPECT_FALSE(tip->startAnimationWithNewTitle(QStringLiteral("又一条")));
}

} // namespace

namespace {

TEST_F(AvatarTest, ThumbnailLoaderShowsWhatIsCachedFirst)
{
    // A 300-wide version on disk stands in while the 600-wide one loads.
    const QString big = QStringLiteral("http://img.test/p/9.jpg?imageMogr/v2/thumbnail/600");
    const QString small = QStringLiteral("http://img.test/p/9.jpg?imageMogr/v2/thumbnail/300/quality/60/format/jpg");
    // An 8 by 8 red picture, encoded as PNG in memory to serve as a reply body.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    transport->enqueue(net::ScriptedTransport::Reply::withBody(png, 200, "image/png"));
    // Fetching the small version stores it; clearing memory leaves only the disk copy, and
    // clearing requests resets the count.
    downloader->downloadImage(QUrl(small), [](const ui::Image&, const std::optional<net::Error>&) {});
    runUntilIdle();
    downloader->clearMemory();
    transport->clearRequests();

    // The big one fails: the small one stays as the placeholder.
    transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "down"}));
    auto view = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {100, 100}});
    view->setImageByThumbnailWithUrl(big);
    runUntilIdle();
    // A single request, for the big version: the small one was read from disk without asking.
    ASSERT_EQ(transport->requestCount(), 1); // the small one came from disk
    EXPECT_EQ(transport->requests().first().url.toString(), big);
    // The failed big load leaves the small picture in place.
    EXPECT_FALSE(view->image().isNull());

    // In memory: shown at once, nothing asked.
    transport->clearRequests();
    auto again = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {100, 100}});
    transport->enqueue(net::ScriptedTransport::Reply::withBody(png, 200, "image/png"));
    // A successful fetch puts the big version in memory.
    downloader->downloadImage(QUrl(big), [](const ui::Image&, const std::optional<net::Error>&) {});
    runUntilIdle();
    transport->clearRequests();
    again->setImageByThumbnailWithUrl(big);
    // Checked before runUntilIdle: a picture held in memory is shown in the same call.
    EXPECT_FALSE(again->image().isNull());
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 0);
}

} // namespace
