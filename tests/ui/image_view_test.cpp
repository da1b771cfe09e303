// The web picture view: banners and their taps, the image base when none is
// stored, the thumbnail road, which only ever reads the disk cache, and loads
// that are cancelled or superseded.

#include "ui/QOVAImageView.h"
#include "ui/QOVARoundAvatarView.h"

#include "core/QOVABannerData.h"
#include "platform/base/user_defaults.h"
#include "platform/views/touch_simulator.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/picture_support.h"
#include "ui/ScreenDirectory.h"

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <gtest/gtest.h>

namespace {

using uitest::ScriptedPictures;

class ImageViewTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        base::UserDefaults::standard().setObject("imageBaseURL", QStringLiteral("http://img.test/base/"));
    }
    void TearDown() override
    {
        MainLoopTest::TearDown();
        screens::resetDirectory();
        base::UserDefaults::standard().removeObjectForKey("imageBaseURL");
        qunsetenv("QOVA_IMAGE_URL");
    }
    // The addresses asked of the network, in order, one per line.
    QString requested() const
    {
        QStringList urls;
        for (const auto& request : transport->requests())
            urls << request.url.toString();
        return urls.join('\n');
    }
    ScriptedPictures pictures;
    const std::shared_ptr<net::ScriptedTransport>& transport = pictures.transport;
    const std::shared_ptr<net::ImageDownloader>& downloader = pictures.downloader;
};

TEST_F(ImageViewTest, ABannerIsAsTallAsItsPictureAndATapOpensItsLink)
{
    QStringList opened;
    screens::directory().appShell.openAppLink.fill([&](const QString& link, bool toRoot, bool isInWebView) {
        EXPECT_FALSE(toRoot);
        EXPECT_FALSE(isInWebView);
        opened << link;
        return true;
    });
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 400}});
    transport->enqueue(ScriptedPictures::picture(ui::Color::red()));
    QOVABannerData data;
    data.imageUrl = QStringLiteral("banner/1.jpg");
    data.imageWidth = 640;
    data.imageHeight = 200;
    data.link = QStringLiteral("qova://suit?id=5");
    auto banner = QOVAImageView::viewWithBannerData(data, 375);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->frame(), (ui::Rect{{0, 0}, {375, 375.0 * 200 / 640}}));
    EXPECT_EQ(banner->link, data.link);
    EXPECT_TRUE(banner->isUserInteractionEnabled());
    root->addSubview(banner);
    runUntilIdle();
    EXPECT_EQ(requested(), "http://img.test/base/banner/1.jpg");
    EXPECT_FALSE(banner->image().isNull());

    ui::TouchSimulator fingers(root);
    fingers.tap({100, 50});
    advance(1);
    EXPECT_EQ(opened.join(' '), "qova://suit?id=5");

    // No link: the banner takes no taps, and a tap action with nothing to open does nothing.
    data.link.clear();
    auto plain = QOVAImageView::viewWithBannerData(data, 320);
    EXPECT_EQ(plain->frame(), (ui::Rect{{0, 0}, {320, 100}}));
    EXPECT_FALSE(plain->isUserInteractionEnabled());
    EXPECT_TRUE(plain->gestureRecognizers().empty());
    plain->setFrame({{0, 200}, {320, 100}});
    root->addSubview(plain);
    fingers.tap({100, 250});
    advance(1);
    plain->bannerTap();
    EXPECT_EQ(opened.size(), 1);

    // Without a link router a tap is dropped quietly.
    screens::directory().appShell.openAppLink.clear();
    banner->bannerTap();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ImageViewTest, ABannerWithoutPictureProportionsHasNoHeight)
{
    QOVABannerData data;
    data.imageUrl = QStringLiteral("banner/2.jpg");
    data.link = QStringLiteral("qova://home");
    auto banner = QOVAImageView::viewWithBannerData(data, 375);
    EXPECT_EQ(banner->frame(), (ui::Rect{{0, 0}, {375, 0}}));
}

TEST_F(ImageViewTest, WithoutAStoredImageBaseTheBuiltInOneIsUsed)
{
    qputenv("QOVA_IMAGE_URL", "http://images.local.test/base");
    struct Case {
        const char* what;
        std::optional<QString> stored; // none: not stored at all
    } cases[] = {{"absent", std::nullopt}, {"empty", QString("")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored)
            base::UserDefaults::standard().setObject("imageBaseURL", *c.stored);
        else
            base::UserDefaults::standard().removeObjectForKey("imageBaseURL");
        transport->clearRequests();
        auto view = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {100, 100}});
        view->setWebImageWithURL("suit/7.jpg");
        runUntilIdle();
        EXPECT_EQ(requested(), "http://images.local.test/base/suit/7.jpg");
        // Complete addresses do not depend on any base.
        transport->clearRequests();
        view->setWebImageWithURL("https://cdn.test/a.jpg");
        runUntilIdle();
        EXPECT_EQ(requested(), "https://cdn.test/a.jpg");
    }
}

TEST_F(ImageViewTest, ThumbnailFromAnOldOrDamagedFileIsNeverFetched)
{
    const QString big = QStringLiteral("http://img.test/p/9.jpg?imageMogr/v2/thumbnail/600");
    const QUrl small(QStringLiteral("http://img.test/p/9.jpg?imageMogr/v2/thumbnail/300/quality/60/format/jpg"));
    const QString path = downloader->diskPathForUrl(small);
    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"too old", [&] { clock->advanceBy(downloader->options().diskMaxAgeSeconds + 60); }},
        {"no picture", [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("\x89PNG cut short");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The small version was downloaded once, then its file went bad.
        transport->enqueue(ScriptedPictures::picture(ui::Color::red()));
        downloader->downloadImage(small, [](const ui::Image&, const std::optional<net::Error>&) {});
        runUntilIdle();
        ASSERT_TRUE(QFile::exists(path));
        downloader->clearMemory();
        c.spoil();
        transport->clearRequests();

        // Only the big picture is asked for, with nothing standing in for it
        // (it fails here, so what stood in would stay).
        transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "down"}));
        auto view = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {100, 100}});
        view->setImageByThumbnailWithUrl(big);
        runUntilIdle();
        EXPECT_EQ(requested(), big);
        EXPECT_TRUE(view->image().isNull());
        downloader->clearDisk();
    }
}

TEST_F(ImageViewTest, ThumbnailLoadOfAViewGoneMeanwhileEndsQuietly)
{
    const QString big = QStringLiteral("http://img.test/p/3.jpg?imageMogr/v2/thumbnail/600");
    auto view = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {100, 100}});
    view->setImageByThumbnailWithUrl(big);
    view.reset(); // before the disk cache answers
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 0);
}

} // namespace

namespace {

TEST_F(ImageViewTest, ALaterLoadOfTheViewWinsWhateverArrivesFirst)
{
    // A recycled cell: asked for the old item's picture, then at once for the new one's.
    auto view = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {100, 100}});
    QStringList completed;
    transport->setHolding(true);
    view->setWebImageWithURL("http://img.test/old.png", [&](const QOVAImageView::Result& r) { completed << r.url; });
    view->setWebImageWithURL("http://img.test/new.png", [&](const QOVAImageView::Result& r) { completed << r.url; });
    ASSERT_EQ(transport->heldCount(), 2);
    auto progressed = ScriptedPictures::picture(ui::Color::red());
    progressed.progress = {{10, 20}};
    transport->enqueue(ScriptedPictures::picture(ui::Color::blue()));
    transport->enqueue(progressed);
    transport->release(1); // the new picture comes first
    transport->release(0); // the old one afterwards
    transport->setHolding(false);
    runUntilIdle();
    EXPECT_EQ(view->image().qimage().pixelColor(4, 4).name(), QColor(Qt::blue).name());
    EXPECT_EQ(completed.join(' '), "http://img.test/new.png");
    EXPECT_TRUE(view->progressView()->isHidden());
    EXPECT_EQ(view->progressView()->progress(), 0) << "the old load moves no ring";

    // A picture shown from memory supersedes a running load too.
    const QString big = QStringLiteral("http://img.test/p/5.jpg?imageMogr/v2/thumbnail/600");
    transport->enqueue(ScriptedPictures::picture(ui::Color::green()));
    downloader->downloadImage(QUrl(big), [](const ui::Image&, const std::optional<net::Error>&) {});
    runUntilIdle();
    transport->setHolding(true);
    view->setWebImageWithURL("http://img.test/slow.png");
    view->setImageByThumbnailWithUrl(big);
    transport->enqueue(ScriptedPictures::picture(ui::Color::red()));
    transport->releaseAll();
    transport->setHolding(false);
    runUntilIdle();
    EXPECT_EQ(view->image().qimage().pixelColor(4, 4).name(), QColor(Qt::green).name());
    EXPECT_TRUE(view->progressView()->isHidden());
}

} // namespace

namespace {

TEST_F(ImageViewTest, ACancelledLoadBringsNothingAndTheViewTakesAPictureByHand)
{
    // Cancelled while the network answers, while the disk cache answers (the
    // thumbnail road), and a head picture set by hand over a running load.
    const QString big = QStringLiteral("http://img.test/p/7.jpg?imageMogr/v2/thumbnail/600");
    transport->setResponder([](const net::HttpRequest&) { return std::optional(ScriptedPictures::picture(ui::Color::red())); });
    transport->setHolding(true);

    auto view = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {100, 100}});
    QStringList completed;
    view->setWebImageWithURL("http://img.test/slow.png", [&](const QOVAImageView::Result& r) { completed << r.url; });
    ASSERT_FALSE(view->progressView()->isHidden());
    view->cancelCurrentWebImageLoad();
    EXPECT_TRUE(view->progressView()->isHidden());
    transport->releaseAll();
    runUntilIdle();
    EXPECT_TRUE(view->image().isNull());
    EXPECT_TRUE(completed.isEmpty());

    auto thumbnail = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {100, 100}});
    thumbnail->setImageByThumbnailWithUrl(big);
    thumbnail->cancelCurrentWebImageLoad(); // before the disk cache answers
    runUntilIdle();
    EXPECT_EQ(transport->heldCount(), 0) << "the big picture is never asked for";
    EXPECT_TRUE(thumbnail->image().isNull());

    auto avatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{0, 0}, {40, 40}});
    auto inner = avatar->avatarView.lock();
    avatar->setThumnailImageWithUrl("http://img.test/head.png");
    const ui::Image headPicture = inner->image(); // the default, shown while loading
    avatar->setThumnailImageWithUrl({});
    transport->releaseAll();
    runUntilIdle();
    EXPECT_EQ(inner->image().qimage(), headPicture.qimage()) << "the default head picture stays";
    transport->setHolding(false);
}

} // namespace

namespace {

// The loading ring stroked once and then drawn from its kept pictures looks
// exactly as stroked every time, over any background, at any place, scale,
// opacity and progress.
TEST(ProgressRingTest, AKeptRingLooksAsStroked)
{
    struct Case {
        const char* name;
        double scale;
        QPointF at;
        double size;
        double progress;
        double opacity;
        ui::Color track;
        ui::Color done;
    };
    const ui::Color grey = ui::Color::white(0.8), pink = ui::Color::rgb255(230, 60, 110);
    const Case cases[] = {
        {"waiting", 2, {10, 10}, 30, 0, 1, grey, pink},
        {"a third done", 2, {10, 10}, 30, 0.35, 1, grey, pink},
        {"all done", 2, {10, 10}, 30, 1, 1, grey, pink},
        {"fraction of a pixel", 2, {10.3, 7.85}, 30, 0.6, 1, grey, pink},
        {"translucent colours", 2, {10, 10}, 44, 0.5, 1, ui::Color::white(0, 0.3), pink.withAlpha(0.5)},
        {"half opacity", 3, {4.5, 9}, 30, 0.2, 0.5, grey, pink},
        {"thin", 2, {10, 10}, 8, 0.7, 1, grey, pink},
    };
    for (const Case& c : cases) {
        auto ring = std::make_shared<QOVAProgressRing>(ui::Rect{{0, 0}, {c.size, c.size}});
        ring->trackColor = c.track;
        ring->progressColor = c.done;
        ring->setProgress(c.progress);
        auto paint = [&](auto&& drawRing) {
            QImage image(int(80 * c.scale), int(80 * c.scale), QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            QLinearGradient backdrop(0, 0, image.width(), image.height());
            backdrop.setColorAt(0, QColor(250, 250, 240));
            backdrop.setColorAt(1, QColor(20, 60, 90));
            painter.fillRect(image.rect(), backdrop);
            painter.scale(c.scale, c.scale);
            painter.translate(c.at);
            painter.setOpacity(c.opacity);
            drawRing(painter);
            painter.end();
            return image;
        };
        // As the ring was always stroked.
        const QImage stroked = paint([&](QPainter& painter) {
            const double line = std::max(1.0, c.size / 10);
            const QRectF box(line / 2, line / 2, c.size - line, c.size - line);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(c.track.toQColor(), line));
            painter.drawEllipse(box);
            if (c.progress > 0) {
                painter.setPen(QPen(c.done.toQColor(), line, Qt::SolidLine, Qt::FlatCap));
                painter.drawArc(box, 90 * 16, -int(std::lround(c.progress * 360 * 16)));
            }
        });
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(paint([&](QPainter& painter) { ring->draw(painter, ring->bounds()); }), stroked)
                << c.name << ", drawn " << i + 1 << " times";
    }
}

} // namespace
