// The pull-to-refresh header: where its prompt, sapling and picture sit, the
// picture the service names, and the re-layout when that picture has come.

#include "ui/QOVARefreshHeaderView.h"

#include "ui/QOVAImageView.h"
#include "ui/QOVAWaitingView.h"

#include "core/QOVAGlobalInstance.h"
#include "platform/base/notification_center.h"
#include "platform/device/device_info.h"
#include "platform/views/label.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/picture_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test runs on the main-loop fixture with a 320×568 device and a scripted transport, so
// picture requests can be counted and answered. The built-in picture place is a 320×247 frame at y
// = -246, so it reaches 1 point below the header's top edge.
class RefreshHeaderTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // The picture spans the device width rather than the header width, so every expected
        // picture frame below is 320 wide.
        device::Info narrow;
        narrow.screenWidth = 320;
        narrow.screenHeight = 568;
        device::setInfo(narrow);
    }
    void TearDown() override
    {
        // The global picture address and device info are reset after the base teardown, so the
        // next test starts with no address and a default device.
        MainLoopTest::TearDown();
        global()->refreshImageUrl.clear();
        device::setInfo(device::Info());
    }
    static QOVAGlobalInstance* global() { return QOVAGlobalInstance::sharedInstance(); }
    // Queues one reply that the next request receives: a solid green picture of the given pixel
    // size.
    void answerWithPicture(int width, int height)
    {
        transport->enqueue(uitest::ScriptedPictures::picture(ui::Color::green(), width, height));
    }
    uitest::ScriptedPictures pictures;
    // This aliases the transport owned by pictures. It is declared after pictures, so that member
    // is already built when this one binds.
    const std::shared_ptr<net::ScriptedTransport>& transport = pictures.transport;
};

TEST_F(RefreshHeaderTest, EverythingSitsAboveTheLowerEdgeWithTheBuiltInPicture)
{
    // The header is 300 wide and 0 tall. The prompt is centred: (300 - 80) / 2 = 110. Its top is
    // 27 above the lower edge, so y = 0 - 27. The sapling sits just right of the prompt (110 + 80
    // = 190) at y = -31.
    auto header = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {300, 0}});
    EXPECT_EQ(header->backgroundColor(), ui::Color::rgb255(250, 250, 250));
    EXPECT_EQ(header->refreshPromptLabel->frame(), (ui::Rect{{110, -27}, {80, 12}}));
    EXPECT_EQ(header->refreshPromptLabel->text(), "下拉获得更新");
    EXPECT_EQ(header->aivInR->frame(), (ui::Rect{{190, -31}, {20, 20}}));
    EXPECT_FALSE(header->aivInR->isAnimating());
    EXPECT_FALSE(header->aivInR->isHidden()) << "made with a frame: visible when stopped";
    // From 246 points above the lower edge to 1 point below it.
    const auto picture = header->loadingMMView;
    // The frame runs from y = -246 to y = +1, independent of the header's size.
    EXPECT_EQ(picture->frame(), (ui::Rect{{0, -246}, {320, 247}}));
    EXPECT_EQ(picture->alpha(), 0);
    EXPECT_EQ(picture->tag(), QOVAImageView::kNoProgressTag);
    EXPECT_EQ(picture->contentMode(), ui::ContentMode::ScaleAspectFill);
    const auto& inside = header->subviews();
    EXPECT_NE(std::find(inside.begin(), inside.end(), picture), inside.end());
    // With no address set, construction starts no download even after the loop drains.
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 0);

    // The picture spans the screen, not the header. A taller header: prompt and sapling keep their distance to the lower edge.
    header->setFrame({{0, 0}, {300, 60}});
    // Positions track the lower edge. With a height of 60, the prompt's y is 60 - 27 = 33 and the
    // sapling's is 60 - 31 = 29. The x values are unchanged.
    EXPECT_EQ(header->refreshPromptLabel->frame(), (ui::Rect{{110, 33}, {80, 12}}));
    EXPECT_EQ(header->aivInR->frame(), (ui::Rect{{190, 29}, {20, 20}}));
}

TEST_F(RefreshHeaderTest, ADownloadedPictureSpansTheScreenWithItsLowerEdgeOnTheHeaders)
{
    // The address is set before construction, so the constructor itself starts the download.
    global()->refreshImageUrl = QStringLiteral("http://img.test/refresh.png");
    answerWithPicture(640, 480);
    auto header = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {300, 0}});
    // Until it has come, the picture stands where the built-in one would.
    EXPECT_EQ(header->loadingMMView->frame(), (ui::Rect{{0, -246}, {320, 247}}));
    runUntilIdle();
    ASSERT_EQ(transport->requestCount(), 1);
    EXPECT_EQ(transport->requests().first().url.toString(), "http://img.test/refresh.png");
    // A 640×480 picture scaled to width 320 is 480 × 320 / 640 = 240 tall. Its bottom sits on the
    // header's lower edge at 0, so y = -240.
    EXPECT_EQ(header->loadingMMView->frame(), (ui::Rect{{0, -240}, {320, 240}}));

    // Re-layout keeps the picture's bottom on the new lower edge: 100 - 240 = -140. The prompt
    // moves to 100 - 27 = 73.
    header->setFrame({{0, 0}, {300, 100}});
    EXPECT_EQ(header->loadingMMView->frame(), (ui::Rect{{0, -140}, {320, 240}}));
    EXPECT_EQ(header->refreshPromptLabel->frame(), (ui::Rect{{110, 73}, {80, 12}}));
}

TEST_F(RefreshHeaderTest, AFailedDownloadLeavesThePictureWhereItWas)
{
    global()->refreshImageUrl = QStringLiteral("http://img.test/missing.png");
    // The 404 reply still counts as the one request, and the picture keeps its built-in frame.
    transport->enqueue(net::ScriptedTransport::Reply::withBody("gone", 404));
    auto header = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {320, 0}});
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 1);
    EXPECT_EQ(header->loadingMMView->frame(), (ui::Rect{{0, -246}, {320, 247}}));
}

TEST_F(RefreshHeaderTest, ThePictureDoneNoticeLaysOutEveryLivingHeaderAgain)
{
    // None of these is built with an address, so no request is made. The third header is released
    // before the notice, so only two headers are live when it is posted.
    auto first = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {320, 0}});
    auto second = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {320, 40}});
    auto gone = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {320, 0}});
    gone.reset();
    runUntilIdle();
    ASSERT_EQ(transport->requestCount(), 0);

    // The start-up reply named a picture and it was fetched.
    global()->refreshImageUrl = QStringLiteral("http://img.test/new.png");
    // A 640×320 picture scaled to width 320 gives height 160, so a header of height 0 places it at
    // y = -160.
    answerWithPicture(640, 320);
    base::NotificationCenter::defaultCenter().post(kDownloadRefreshImageDone);
    runUntilIdle();
    // Both live headers re-layout from a single fetched picture. The second is 40 tall, so its
    // picture sits at 40 - 160 = -120.
    EXPECT_EQ(transport->requestCount(), 1) << "both headers share one download";
    EXPECT_EQ(first->loadingMMView->frame(), (ui::Rect{{0, -160}, {320, 160}}));
    EXPECT_EQ(second->loadingMMView->frame(), (ui::Rect{{0, 40 - 160}, {320, 160}}));
    EXPECT_FALSE(first->loadingMMView->image().isNull());

    // Back to no picture address: the built-in place again.
    global()->refreshImageUrl.clear();
    base::NotificationCenter::defaultCenter().post(kDownloadRefreshImageDone);
    EXPECT_EQ(first->loadingMMView->frame(), (ui::Rect{{0, -246}, {320, 247}}));
    EXPECT_EQ(second->loadingMMView->frame(), (ui::Rect{{0, 40 - 246}, {320, 247}}));
}

TEST_F(RefreshHeaderTest, APictureArrivingAfterItsHeaderWentChangesNothing)
{
    // The test keeps the picture view but drops the header before the reply is delivered. The late
    // picture must then leave the view's frame at the built-in place.
    global()->refreshImageUrl = QStringLiteral("http://img.test/late.png");
    answerWithPicture(640, 480);
    auto header = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {320, 0}});
    const auto picture = header->loadingMMView; // kept by someone else
    header.reset();
    runUntilIdle();
    EXPECT_EQ(picture->frame(), (ui::Rect{{0, -246}, {320, 247}}));
}

} // namespace
