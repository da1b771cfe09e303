/*
 * Opens the outfit waterfall example screen against scripted list replies and scripted pictures,
 * and checks how it fills, loads more, reacts to pulling, reports failure or emptiness, and draws
 * its pictures. SetUp installs the example tile height and a shared image downloader whose
 * transport answers every address with a square coloured from that address, remembering the colour
 * in tints; TearDown removes both after the base fixture's teardown. The helpers compare the cells
 * the waterfall has placed with the items whose frames meet the visible area widened by the
 * waterfall's offset threshold.
 */
#include "platform/base/paths.h"
#include "tests/ui/outfit_list_example.h"
#include "tests/ui/paging_support.h"

#include "ui/QOVAWaitingView.h"

#include "platform/host/renderer.h"
#include "platform/net/image_downloader.h"
#include "platform/views/activity_indicator.h"

#include <QBuffer>
#include <QHash>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

using uiexample::OutfitWaterfallExample;
using uitest::picksPage;

class CollectionScreenTest : public uitest::ListScreenTest {
protected:
    void SetUp() override
    {
        ListScreenTest::SetUp();
        // The controller sizes tiles through this static hook; TearDown resets it to empty so
        // later tests do not inherit the example cell's heights.
        QOVACollectionViewController::setTileHeight(&uiexample::OutfitTileCell::heightFor);
        // Pictures come from the same script: a small tinted square for any address.
        pictures = std::make_shared<net::ScriptedTransport>();
        pictures->setResponder([this](const net::HttpRequest& request) {
            QImage square(64, 64, QImage::Format_RGB32);
            // The hue is the URL's qHash modulo 360, so an address keeps one colour within a run,
            // and that colour is stored for the pixel checks.
            const QColor tint = QColor::fromHsv(int(qHash(request.url.toString()) % 360), 60, 230);
            tints.insert(request.url.toString(), tint);
            square.fill(tint);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            square.save(&buffer, "PNG");
            return std::optional(net::ScriptedTransport::Reply::withBody(png, 200, "image/png"));
        });
        auto downloader = std::make_shared<net::ImageDownloader>(pictures);
        // Clearing the disk cache makes every picture come through the scripted transport, so
        // tints holds an entry for each one drawn.
        downloader->clearDisk();
        net::ImageDownloader::setShared(downloader);
    }
    void TearDown() override
    {
        ListScreenTest::TearDown();
        net::ImageDownloader::setShared(nullptr);
        QOVACollectionViewController::setTileHeight({});
    }
    void open()
    {
        screen = std::make_shared<OutfitWaterfallExample>(cache);
        show(screen);
    }
    std::shared_ptr<TouchAbleCollectionView> list() const { return screen->collectionView.lock(); }
    // The items whose places meet the visible area widened by the waterfall's
    // threshold: those the waterfall must show as cells.
    std::set<int> itemsNearTheVisibleArea() const
    {
        auto waterfall = list();
        // The band starts one threshold above the content offset and is two thresholds taller than
        // the list, covering a margin at each end.
        const ui::Rect near{{0, waterfall->contentOffset().y - waterfall->offsetThreshold},
                            {waterfall->width(), waterfall->height() + 2 * waterfall->offsetThreshold}};
        std::set<int> items;
        for (int i = 0; i < screen->numberOfRowsInCollectionView(*waterfall); ++i)
            if (waterfall->rectForIndex(i).intersects(near))
                items.insert(i);
        return items;
    }
    std::set<int> placedItems() const
    {
        std::set<int> items;
        for (const auto& [index, cell] : list()->visibleViews())
            items.insert(index);
        return items;
    }
    QString headerPrompt() const { return screen->headerView.lock()->refreshPromptLabel->text(); }
    void finishRefresh()
    {
        runUntilIdle();
        // The refresh finishes in timed steps, as the inset check in the pull test shows, so the
        // idle runs bracket a 0.3 s advance.
        advance(0.3);
        runUntilIdle();
    }

    std::shared_ptr<uiexample::ListCache> cache = std::make_shared<uiexample::ListCache>();
    std::shared_ptr<net::ScriptedTransport> pictures;
    QHash<QString, QColor> tints; // by picture address
    std::shared_ptr<OutfitWaterfallExample> screen;
};

TEST_F(CollectionScreenTest, RefreshFillsTheWaterfallAndTheBottomLoadsMore)
{
    open();
    EXPECT_EQ(list()->frame(), (ui::Rect{{0, 65}, {375, 602}}));
    // Two columns share what is left after 10 and 20 points: floor((375 − 30) / 2) = floor(172.5)
    // = 172.
    EXPECT_EQ(list()->colWidth(), std::floor((375 - 10 - 20) / 2.0));
    reply(picksPage(1, 20));
    screen->refreshView();
    advance(0.3);
    // The request for page 1 has gone out by the end of the 0.3 s advance, before its reply is
    // handled.
    EXPECT_EQ(lastPage(), "1");
    finishRefresh();
    // The first items fill the screen, each cell showing its own outfit.
    const std::set<int> near = itemsNearTheVisibleArea();
    ASSERT_GE(near.size(), 4u);
    ASSERT_LT(near.size(), 20u);
    EXPECT_EQ(*near.begin(), 0);
    // Cells exist for exactly the items near the visible area, none more.
    EXPECT_EQ(placedItems(), near);
    for (const auto& [index, view] : list()->visibleViews()) {
        auto cell = std::dynamic_pointer_cast<uiexample::OutfitTileCell>(view);
        ASSERT_TRUE(cell) << index;
        EXPECT_EQ(cell->index, index);
        EXPECT_EQ(cell->text->text(), QStringLiteral("今日穿搭 %1").arg(index + 1));
    }
    EXPECT_EQ(cache->saves, 1);
    EXPECT_EQ(list()->contentInset().top, 0);
    // The footer row sits under the tallest column.
    EXPECT_EQ(screen->loadMoreCell()->superview(), list());

    reply(picksPage(21, 20));
    // Scrolling so the list's bottom edge meets the content's end asks for page 2 straight away
    // and starts the footer's spinner.
    list()->setContentOffset({0, list()->contentSize().height - list()->height()});
    EXPECT_EQ(lastPage(), "2");
    EXPECT_TRUE(screen->loadMoreCell()->aivInM->isAnimating());
    runUntilIdle();
    EXPECT_EQ(screen->numberOfRowsInCollectionView(*list()), 40);
    EXPECT_EQ(placedItems(), itemsNearTheVisibleArea()) << "the new page is shown where the list now is";
    EXPECT_EQ(screen->loadMoreCell()->morePromptLabel->text(), "加载更多");

    // An empty page after a full one turns the footer prompt to its no-more text.
    reply(picksPage(0, 0));
    screen->loadMoreData();
    runUntilIdle();
    EXPECT_EQ(screen->loadMoreCell()->morePromptLabel->text(), "没有更多数据啦~");
}

TEST_F(CollectionScreenTest, PullFeedbackReactsAtFortyPoints)
{
    open();
    reply(picksPage(1, 20));
    screen->refreshData();
    finishRefresh();
    auto header = screen->headerView.lock();
    // 50 points of pull passes the 40-point mark, so the header offers to release.
    list()->setContentOffset({0, -50});
    advance(0.3);
    EXPECT_EQ(headerPrompt(), "松开即可更新");
    list()->setContentOffset({0, -30}); // back above -40: already undone
    advance(0.3);
    EXPECT_EQ(headerPrompt(), "下拉可更新");
    EXPECT_EQ(header->loadingMMView->alpha(), 0);

    list()->setContentOffset({0, -41});
    reply(picksPage(1, 20));
    // At −41, one point past the mark, ending the drag starts a refresh at once: the header says
    // it is updating and the top inset holds 65 points open.
    screen->scrollViewDidEndDragging(*list(), false);
    EXPECT_EQ(headerPrompt(), "奋力更新中...");
    EXPECT_EQ(list()->contentInset().top, 65);
    EXPECT_TRUE(screen->dataSource()->isRefreshing);
    runUntilIdle();
    // The data source is idle before the inset goes.
    EXPECT_FALSE(screen->dataSource()->isLoading);
    advance(0.3);
    // The inset returns to 0 only 0.3 s after loading has stopped.
    EXPECT_EQ(list()->contentInset().top, 0);
}

TEST_F(CollectionScreenTest, ErrorAndEmptyStates)
{
    open();
    failNetwork();
    screen->refreshData();
    finishRefresh();
    EXPECT_EQ(screen->stateLabel->text(), uiexample::kFailedText);
    EXPECT_FALSE(screen->stateLabel->isHidden());
    // The failure also raises exactly one tip through the presenter.
    EXPECT_EQ(presenter->tips.size(), 1);
    reply(picksPage(1, 0));
    screen->refreshData();
    finishRefresh();
    EXPECT_EQ(screen->stateLabel->text(), uiexample::kEmptyText);
}

TEST_F(CollectionScreenTest, ExampleListRendersWithItsPictures)
{
    // A cached item is present before the screen opens.
    cache->items << std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 1}, {"width", 640}, {"height", 853}});
    open();
    reply(picksPage(1, 20));
    screen->refreshData();
    finishRefresh();
    runUntilIdle(); // the pictures
    EXPECT_GT(pictures->requestCount(), 0);
    host::Renderer renderer(2);
    const QImage shot = renderer.render(*window);
    // At scale 2 the window renders as 750 by 1334 pixels, twice 375 by 667.
    ASSERT_EQ(shot.size(), QSize(750, 1334));
    // Kept in the test run's own data root unless QOVA_SHOTS_DIR asks for a folder to look at.
    const QString folder = qEnvironmentVariableIsSet("QOVA_SHOTS_DIR") ? qEnvironmentVariable("QOVA_SHOTS_DIR")
                                                                       : base::tmpPath();
    QDir().mkpath(folder);
    EXPECT_TRUE(renderer.savePng(*window, folder + QStringLiteral("/outfit_waterfall.png")));
    // Every picture on screen below the bar shows the picture fetched for its
    // own address, not the placeholder, white or a neighbour's picture.
    int checked = 0;
    for (const auto& [index, view] : list()->visibleViews()) {
        auto cell = std::dynamic_pointer_cast<uiexample::OutfitTileCell>(view);
        ASSERT_TRUE(cell);
        const ui::Rect shown = cell->picture->convertRectTo(cell->picture->bounds(), window.get());
        const ui::Point centre{shown.origin.x + shown.size.width / 2, shown.origin.y + shown.size.height / 2};
        // Pictures centred within 10 points of the bar's edge at 66 or of the window's bottom at
        // 667 are left out.
        if (centre.y < 66 + 10 || centre.y > 667 - 10)
            continue;
        const auto suit = std::static_pointer_cast<QOVASuitData>(screen->dataSource()->listArray().at(index));
        // The address is resolved the way the image view resolves it, since tints is keyed by the
        // requested URL.
        const QString address = QOVAImageView::resolvedUrl(suit->picUrl);
        ASSERT_TRUE(tints.contains(address)) << address.toStdString();
        const QColor expected = tints.value(address);
        // A few points around the centre, at the renderer's scale of 2.
        for (const ui::Point d : {ui::Point{0, 0}, ui::Point{-20, -20}, ui::Point{20, 20}}) {
            const QColor seen = shot.pixelColor(int(2 * (centre.x + d.x)), int(2 * (centre.y + d.y)));
            // Each channel may differ from the expected tint by at most 2.
            EXPECT_LE(std::abs(seen.red() - expected.red()), 2) << index << " " << seen.name().toStdString();
            EXPECT_LE(std::abs(seen.green() - expected.green()), 2) << index << " " << seen.name().toStdString();
            EXPECT_LE(std::abs(seen.blue() - expected.blue()), 2) << index << " " << seen.name().toStdString();
        }
        ++checked;
    }
    // At least four cells must be checked, so the loop cannot pass by skipping every cell.
    EXPECT_GE(checked, 4);
}

} // namespace
