// The runway outfit viewer: the page window, the chrome's timeline, zooming,
// saving, liking, the status bar, commenting behind the log-in gate, and the
// rebuild after a memory warning.

#include "tests/content/runway_support.h"

#include "content/runway/TStageCell.h"
#include "content/runway/TStageFullSlideViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVASuitData.h"
#include "platform/base/json.h"
#include "platform/device/photo_album.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/status_bar.h"
#include "platform/views/touch_simulator.h"
#include "ui/QOVAImageView.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using Viewer = TStageFullSlideViewController;

QList<std::shared_ptr<QOVASuitData>> outfits(int count)
{
    QList<std::shared_ptr<QOVASuitData>> list;
    for (int i = 0; i < count; ++i)
        list << std::make_shared<QOVASuitData>(
            base::parseJson(QJsonDocument::fromVariant(runwaytest::outfit(100 + i, 600, 800 + 100 * (i % 3), 7)).toJson()).toMap());
    return list;
}

// An album that answers when told to.
class HeldAlbum : public device::PhotoAlbum {
public:
    // Records the size written and keeps the callback; tests answer by calling pending, and each
    // save replaces the previous callback.
    void saveImage(const QImage& picture, std::function<void(bool saved)> done) override
    {
        written << picture.size();
        pending = std::move(done);
    }
    QList<QSize> written;
    std::function<void(bool)> pending;
};

struct LikeOwner : QOVAGridCellDelegate {
    // Reports only UpdateCollectSuit as implemented and records each suit id and status it is
    // told.
    bool implements(QOVAGridCellDelegate::Op op) const override { return op == Op::UpdateCollectSuit; }
    void updateCollectSuitWithSuitId(qint64 suitId, qint64, bool status) override { told << std::pair{suitId, status}; }
    QList<std::pair<qint64, bool>> told;
};

class RunwayViewerTest : public runwaytest::RunwayScreenTest {
protected:
    void SetUp() override
    {
        RunwayScreenTest::SetUp();
        // The status bar is shown before each test so the viewer's hide and restore start from a
        // known state.
        ui::StatusBar::setHidden(false);
    }
    void TearDown() override
    {
        // The shared album and app hooks are reset so a later test does not use this test's album
        // or log-in counter.
        device::PhotoAlbum::setShared(nullptr);
        QOVADotNetAPIManager::setAppHooks({});
        ui::StatusBar::setHidden(false);
        RunwayScreenTest::TearDown();
    }
    // The viewer pushed over a plain screen, on `count` outfits at `start`.
    std::shared_ptr<Viewer> open(int count, unsigned start)
    {
        // A plain root is shown first so the viewer is pushed over it and can be popped or
        // covered.
        root = std::make_shared<ui::ViewController>();
        show(root);
        viewer = std::make_shared<Viewer>();
        suits = outfits(count);
        viewer->setSuitArray(suits);
        viewer->setStartIndex(start);
        viewer->setDelegate(owner);
        nav->pushViewController(viewer, false);
        // Half a second lets the unanimated push and first page loads settle.
        advance(0.5);
        runUntilIdle();
        return viewer;
    }
    // value() gives null for an index with no live page.
    std::shared_ptr<QOVAPhotoView> page(int i) const { return viewer->photoViewsArray.value(i); }
    double chromeAlpha() const { return viewer->topView->alpha(); }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<Viewer> viewer;
    QList<std::shared_ptr<QOVASuitData>> suits;
    std::shared_ptr<LikeOwner> owner = std::make_shared<LikeOwner>();
};

TEST_F(RunwayViewerTest, AtMostThreePagesLiveAroundTheCurrentOne)
{
    const struct {
        unsigned start;
        QList<int> live;
        QString counter;
    } cases[] = {{0, {0, 1}, "1/9"}, {4, {3, 4, 5}, "5/9"}, {8, {7, 8}, "9/9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        open(9, c.start);
        EXPECT_EQ(viewer->livePages(), c.live);
        EXPECT_EQ(viewer->topLabel->text(), c.counter);
        // The scroll view is 20 points wider on each side, 375 + 40 = 415, so pages sit 415 apart
        // with black between.
        EXPECT_EQ(viewer->scrollView->frame(), (ui::Rect{{-20, 0}, {415, 667}}));
        // e.g. start 4 puts the offset at 1660 and page 4 at 1680.
        EXPECT_DOUBLE_EQ(viewer->scrollView->contentOffset().x, 415.0 * c.start);
        EXPECT_EQ(page(int(c.start))->frame(), (ui::Rect{{415.0 * c.start + 20, 0}, {375, 667}})) << "40 points of black between";
    }
    // Moving on: the page two steps behind goes, a zoomed neighbour is reset.
    open(9, 4);
    // The zoomed neighbour is expected back at scale 1 after moving to the same index and half a
    // second.
    page(3)->setZoomScale(2);
    viewer->setCurrentIndex(4);
    advance(0.5);
    EXPECT_DOUBLE_EQ(page(3)->zoomScale(), 1);
    viewer->setCurrentIndex(5);
    // Moving from 4 to 5 drops page 3 and adds page 6.
    EXPECT_EQ(viewer->livePages(), (QList<int>{4, 5, 6}));
}

TEST_F(RunwayViewerTest, AnEmptyListGivesOneBlankPageAndAsksNoPicture)
{
    pictures->clearRequests();
    open(0, 0);
    EXPECT_TRUE(viewer->livePages().isEmpty());
    // With no outfits the content is still one page wide, 415.
    EXPECT_DOUBLE_EQ(viewer->scrollView->contentSize().width, 415);
    EXPECT_TRUE(pictures->requests().isEmpty());
    // Saving and liking with no outfit do nothing, not even a tip.
    viewer->savePressed();
    viewer->collectPressed();
    EXPECT_TRUE(presenter->tips.isEmpty());
}

TEST_F(RunwayViewerTest, TheChromeFadesAtADragAndFlipsHalfASecondAfterASingleTap)
{
    open(5, 0);
    ui::TouchSimulator fingers(window);
    EXPECT_DOUBLE_EQ(chromeAlpha(), 1);
    // Past the first page: hidden at the drag's start, shown at its end.
    fingers.dragBy({200, 300}, {80, 0});
    EXPECT_FALSE(viewer->isChromeHidden);
    EXPECT_DOUBLE_EQ(chromeAlpha(), 1);
    advance(1);
    // A swipe to the next page: faded in 0.1 s, still hidden once settled.
    fingers.dragBy({300, 300}, {-260, 0});
    advance(0.1);
    EXPECT_TRUE(viewer->isChromeHidden);
    EXPECT_DOUBLE_EQ(viewer->saveButton->alpha(), 0);
    EXPECT_DOUBLE_EQ(viewer->collectButton->alpha(), 1) << "the like button never fades";
    advance(1);
    runUntilIdle();
    EXPECT_EQ(viewer->currentIndex, 1u);
    EXPECT_EQ(viewer->topLabel->text(), "2/5");
    EXPECT_TRUE(viewer->isChromeHidden);
    // A single tap: nothing for 0.5 s, then shown at once.
    fingers.tap({180, 300});
    advance(0.45);
    EXPECT_TRUE(viewer->isChromeHidden);
    advance(0.1);
    EXPECT_FALSE(viewer->isChromeHidden);
    EXPECT_DOUBLE_EQ(chromeAlpha(), 1);
    // Past the last page.
    viewer->setCurrentIndex(4);
    viewer->scrollToIndex(4);
    fingers.dragBy({200, 300}, {-80, 0});
    EXPECT_FALSE(viewer->isChromeHidden);
}

TEST_F(RunwayViewerTest, DoubleTapsZoomToTwiceAndBackAndPinchesStayWithinOneToTwo)
{
    open(3, 0);
    ui::TouchSimulator fingers(window);
    // The second argument is the tap count, so this is a double tap.
    fingers.tap({120, 200}, 2);
    advance(1);
    EXPECT_DOUBLE_EQ(page(0)->zoomScale(), 2);
    EXPECT_FALSE(viewer->isChromeHidden) << "a double tap never flips the chrome";
    // The double tap must also cancel the single tap's delayed toggle.
    EXPECT_FALSE(page(0)->hasPendingToggle());
    fingers.tap({120, 200}, 2);
    advance(1);
    EXPECT_DOUBLE_EQ(page(0)->zoomScale(), 1);
    EXPECT_FALSE(viewer->isChromeHidden);

    // Spreading from 40 to 360 asks for nine times the size, but zoom stays at 2; closing from 360
    // to 20 stays at 1.
    fingers.pinch({187, 333}, 40, 360);
    advance(1);
    EXPECT_LE(page(0)->zoomScale(), 2 + 1e-9);
    EXPECT_GT(page(0)->zoomScale(), 1.5);
    fingers.pinch({187, 333}, 360, 20);
    advance(1);
    EXPECT_GE(page(0)->zoomScale(), 1 - 1e-9);
    EXPECT_LT(page(0)->zoomScale(), 1.2);
}

TEST_F(RunwayViewerTest, SavingTipsWhatTheAlbumAnswered)
{
    // An empty saved value means nothing was written, so the album is never answered.
    const struct {
        const char* name;
        bool hasPicture;
        std::optional<bool> saved;
        QStringList tips;
    } cases[] = {
        {"saved", true, true, {"保存成功"}},
        {"failed", true, false, {"保存失败"}},
        {"no picture yet", false, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto album = std::make_shared<HeldAlbum>();
        device::PhotoAlbum::setShared(album);
        presenter->tips.clear();
        open(3, 1);
        if (!c.hasPicture)
            page(1)->imageView->setImage({});
        ASSERT_EQ(!page(1)->imageView->image().isNull(), c.hasPicture);
        viewer->savePressed();
        EXPECT_EQ(album->written.size(), c.hasPicture ? 1 : 0);
        EXPECT_TRUE(presenter->tips.isEmpty()) << "nothing before the album answers";
        if (c.saved)
            album->pending(*c.saved);
        EXPECT_EQ(presenter->tips, c.tips);
    }
    // The machine's album is a folder: the file is there.
    const QString folder = base::tmpPath() + QStringLiteral("/runway-album");
    auto realAlbum = std::make_shared<device::FolderPhotoAlbum>(folder);
    device::PhotoAlbum::setShared(realAlbum);
    presenter->tips.clear();
    open(2, 0);
    viewer->savePressed();
    runUntilIdle();
    EXPECT_EQ(presenter->tips, QStringList{"保存成功"});
    EXPECT_TRUE(QFile::exists(realAlbum->lastSaved()));
}

TEST_F(RunwayViewerTest, ARefusedLikeIsToldTwiceAndPutBack)
{
    open(3, 2);
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    // A queued error with holding on makes the like request wait.
    reply(feedstest::serviceError("网络不给力"));
    viewer->collectPressed();
    // The like shows at once: collected, and the count goes from 7 to 8, with the button disabled
    // until the reply.
    EXPECT_TRUE(suits.at(2)->isCollected);
    EXPECT_EQ(suits.at(2)->collectCount, 8);
    EXPECT_FALSE(viewer->collectButton->isUserInteractionEnabled());
    transport->setHolding(false);
    transport->releaseAll();
    loop().setIdleWaitLimit(30);
    runUntilIdle();
    // After the error the like is put back to 7 and the button works again.
    EXPECT_FALSE(suits.at(2)->isCollected);
    EXPECT_EQ(suits.at(2)->collectCount, 7);
    EXPECT_TRUE(viewer->collectButton->isUserInteractionEnabled());
    // Suit 102 is at index 2; the owner is told true and then false.
    EXPECT_EQ(owner->told, (QList<std::pair<qint64, bool>>{{102, true}, {102, false}}));
    EXPECT_EQ(presenter->tips, QStringList{"网络不给力"});
}

TEST_F(RunwayViewerTest, TheStatusBarComesBackAsItWas)
{
    // Both starting states are checked, since the viewer must restore whichever it found.
    for (const bool hiddenBefore : {false, true}) {
        SCOPED_TRACE(hiddenBefore);
        ui::StatusBar::setHidden(hiddenBefore);
        open(2, 0);
        EXPECT_TRUE(ui::StatusBar::isHidden());
        nav->popViewControllerAnimated(false);
        advance(0.5);
        EXPECT_EQ(ui::StatusBar::isHidden(), hiddenBefore);
    }
}

TEST_F(RunwayViewerTest, CommentingAsksAnAnonymousUserToLogIn)
{
    int logins = 0;
    // The log-in hook only counts calls, so the check can see it fired once.
    QOVADotNetAPIManager::setAppHooks({[&] { ++logins; }});
    std::optional<screens::CommunityScreens::CommentListOptions> asked;
    auto list = std::make_shared<ui::ViewController>();
    screens::directory().community.commentListWithOptions.fill([&](const screens::CommunityScreens::CommentListOptions& o) {
        asked = o;
        return list;
    });
    // With no account logged in, commenting must call the log-in hook and open no list.
    registerAccount(false);
    open(3, 1);
    viewer->commentPressed();
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(asked);

    registerAccount(true);
    viewer->commentPressed();
    advance(1);
    ASSERT_TRUE(asked);
    // Suit 101 and user 9101 come from the outfit at index 1, the current one.
    EXPECT_EQ(asked->commentType, 2);
    EXPECT_EQ(asked->titleStr, "评论");
    EXPECT_EQ(asked->suitId, 101);
    EXPECT_EQ(asked->suitUserId, 9101);
    EXPECT_TRUE(asked->isPresented);
    EXPECT_EQ(viewer->presentedViewController(), list);
    EXPECT_EQ(list->modalTransitionStyle, ui::ModalTransitionStyle::FlipHorizontal);
    EXPECT_EQ(logins, 1);
}

TEST_F(RunwayViewerTest, AMemoryWarningRebuildsAtTheStart)
{
    // The viewer is moved to index 4 and then covered by another screen, so the memory warning can
    // unload its view.
    open(6, 2);
    viewer->setCurrentIndex(4);
    viewer->scrollToIndex(4);
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    advance(0.5);
    ui::ViewController::sendMemoryWarning();
    EXPECT_FALSE(viewer->isViewLoaded());
    EXPECT_FALSE(viewer->scrollView);
    nav->popViewControllerAnimated(false);
    advance(0.5);
    ASSERT_TRUE(viewer->scrollView);
    // The rebuilt viewer starts again at start index 2, not index 4, with pages 1 to 3 live and
    // counter 3/6.
    EXPECT_EQ(viewer->currentIndex, 2u);
    EXPECT_EQ(viewer->livePages(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(viewer->topLabel->text(), "3/6");
}

} // namespace
