// The picture downloader against a server on 127.0.0.1: memory and disk
// hits, misses, merged requests, eviction by size, expiry, damaged files,
// failures, and a server that closes idle connections as pictures are asked.

#include "platform/base/dispatch.h"
#include "platform/net/image_downloader.h"
#include "platform/net/scripted_transport.h"
#include "platform/views/color.h"
#include "tests/platform/net/loopback_server.h"
#include "tests/support/main_loop_test.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using testsupport::LoopbackServer;

// Builds the PNG bytes of a solid-colour picture. The server's answers and the expected body size
// in the progress test both come from this call, so png(40, 40).size() is exactly the
// Content-Length the server sends for /big.png.
QByteArray png(int width, int height, const ui::Color& color = ui::Color::red())
{
    return ui::Image::fromColor(color, ui::Size{double(width), double(height)}).pngData();
}

// Records what one completion handler received. It is held by shared_ptr so the handler's closure
// and the test both keep it after start() returns.
struct Answer {
    // Counts calls so a test can require exactly one answer, not just some answer.
    int calls = 0;
    ui::Image image;
    std::optional<net::Error> error;
    // Starts true and is ANDed on every call, so one call off the main thread leaves it false for
    // good.
    bool onMainLoop = true;
};

class ImageDownloaderTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // Stops the test when no port could be bound, since every address is built from the
        // server's port.
        ASSERT_TRUE(server.isListening());
        // Routes by path() without the query, so "/a.png?n=7" gets the a.png answer. "/text"
        // answers 200 with a picture content type but bytes that are no picture, to force a decode
        // failure instead of an HTTP error; any other path gets a 404.
        server.setHandler([this](const LoopbackServer::Request& request) {
            const QByteArray path = request.path();
            if (path == "/a.png")
                return LoopbackServer::Response{200, "image/png", png(10, 10)};
            if (path == "/b.png")
                return LoopbackServer::Response{200, "image/png", png(10, 10, ui::Color::blue())};
            if (path == "/c.png")
                return LoopbackServer::Response{200, "image/png", png(10, 10, ui::Color::green())};
            if (path == "/big.png")
                return LoopbackServer::Response{200, "image/png", png(40, 40)};
            if (path == "/text")
                return LoopbackServer::Response{200, "image/png", "no picture here"};
            return LoopbackServer::Response{404, "text/html", "missing"};
        });
        // Each test starts with default options and an emptied cache folder, so no file from an
        // earlier test can turn a miss into a hit.
        makeDownloader({});
    }
    void TearDown() override
    {
        // Empties the shared folder so files do not carry into the next test. This needs a live
        // downloader, which is why tests that reset or replace it build one again before they end.
        downloader->clearDisk();
        MainLoopTest::TearDown();
    }

    void makeDownloader(net::ImageDownloader::Options options)
    {
        // Forces one folder for every downloader here, so the one TearDown clears is the one each
        // test filled.
        options.folder = QStringLiteral("ImageCacheTest");
        downloader = std::make_shared<net::ImageDownloader>(nullptr, options);
        // Clears the disk of the new downloader as well, so switching options mid-test also drops
        // earlier files.
        downloader->clearDisk();
    }

    QUrl url(const char* path) const { return QUrl(server.baseUrl() + QLatin1String(path)); }

    // Begins a download without running the loop. Several starts can therefore be queued and
    // merged before anything completes.
    std::shared_ptr<Answer> start(const QUrl& address)
    {
        auto answer = std::make_shared<Answer>();
        downloader->downloadImage(address, [answer](const ui::Image& image, const std::optional<net::Error>& error) {
            ++answer->calls;
            answer->image = image;
            answer->error = error;
            answer->onMainLoop = answer->onMainLoop && base::isMainThread();
        });
        return answer;
    }

    // Runs one download to its end and checks the rules every answer keeps: never delivered inside
    // the call, even for a memory hit, delivered exactly once, and delivered on the main thread.
    std::shared_ptr<Answer> download(const char* path)
    {
        auto answer = start(url(path));
        EXPECT_EQ(answer->calls, 0) << "never answered inside the call";
        runUntilIdle();
        EXPECT_EQ(answer->calls, 1);
        EXPECT_TRUE(answer->onMainLoop);
        return answer;
    }

    // Compares path() and not the full target, so all "/a.png?n=…" requests count under "/a.png".
    // Marker requests never appear in requests().
    int requestsFor(const QByteArray& path) const
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path() == path ? 1 : 0;
        return count;
    }

    LoopbackServer server;
    // Declared after server, so it is destroyed before the server.
    std::shared_ptr<net::ImageDownloader> downloader;
};

TEST_F(ImageDownloaderTest, AMissIsDownloadedAndKeptInMemoryAndOnDisk)
{
    const auto first = download("/a.png");
    ASSERT_FALSE(first->error);
    EXPECT_EQ(first->image.pixelWidth(), 10);
    EXPECT_EQ(requestsFor("/a.png"), 1);
    EXPECT_FALSE(downloader->memoryImage(url("/a.png")).isNull());
    // Cost is 4 bytes per pixel: 10 × 10 × 4 = 400 for one picture.
    EXPECT_EQ(downloader->memoryCost(), 10 * 10 * 4);
    EXPECT_TRUE(QFile::exists(downloader->diskPathForUrl(url("/a.png"))));

    const auto again = download("/a.png");
    EXPECT_EQ(again->image, first->image) << "the very picture from memory";
    EXPECT_EQ(requestsFor("/a.png"), 1);

    // With memory emptied, the next answer must come from the file written by the first download,
    // and the request count stays at 1.
    downloader->clearMemory();
    const auto fromDisk = download("/a.png");
    ASSERT_FALSE(fromDisk->error);
    EXPECT_EQ(fromDisk->image.pixelWidth(), 10);
    EXPECT_EQ(requestsFor("/a.png"), 1) << "read back from the disk cache";
    EXPECT_FALSE(downloader->memoryImage(url("/a.png")).isNull()) << "and kept in memory again";

    // Another downloader over the same folder finds the file too.
    net::ImageDownloader::Options options;
    options.folder = QStringLiteral("ImageCacheTest");
    // Built directly and not through makeDownloader, so the folder is not cleared and the first
    // downloader's file is still there to be found.
    const auto other = std::make_shared<net::ImageDownloader>(nullptr, options);
    auto answer = std::make_shared<Answer>();
    other->downloadImage(url("/a.png"), [answer](const ui::Image& image, const std::optional<net::Error>&) {
        ++answer->calls;
        answer->image = image;
    });
    runUntilIdle();
    EXPECT_EQ(answer->calls, 1);
    EXPECT_FALSE(answer->image.isNull());
    EXPECT_EQ(requestsFor("/a.png"), 1);
}

TEST_F(ImageDownloaderTest, CallersOfOneAddressShareOneRequest)
{
    // All three start before the loop runs. The two for b.png merge into one request; c.png gets
    // its own.
    const auto first = start(url("/b.png"));
    const auto second = start(url("/b.png"));
    const auto other = start(url("/c.png"));
    runUntilIdle();
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(other->calls, 1);
    EXPECT_EQ(first->image, second->image);
    EXPECT_EQ(requestsFor("/b.png"), 1);
    EXPECT_EQ(requestsFor("/c.png"), 1);
}

TEST_F(ImageDownloaderTest, MemoryKeepsTheMostRecentlyUsedWithinItsLimit)
{
    net::ImageDownloader::Options options;
    // The limit is 800 bytes. Trace: a and b give 800; a is used again and becomes most recent;
    // adding c gives 1200, so b, the least recent, is evicted and the cost is back to 800.
    options.memoryLimitBytes = 2 * 10 * 10 * 4; // two small pictures
    makeDownloader(options);

    download("/a.png");
    download("/b.png");
    download("/a.png"); // a is now the most recently used
    download("/c.png");
    EXPECT_FALSE(downloader->memoryImage(url("/a.png")).isNull());
    EXPECT_TRUE(downloader->memoryImage(url("/b.png")).isNull()) << "the least recently used goes";
    EXPECT_FALSE(downloader->memoryImage(url("/c.png")).isNull());
    EXPECT_EQ(downloader->memoryCost(), 2 * 10 * 10 * 4);

    // 40 × 40 × 4 = 6400 exceeds the whole 800 limit, so the picture is not stored, and storing
    // nothing evicts nothing, which leaves c in place.
    const auto big = download("/big.png");
    EXPECT_FALSE(big->image.isNull()) << "a picture over the whole limit is still delivered";
    EXPECT_TRUE(downloader->memoryImage(url("/big.png")).isNull()) << "but not kept in memory";
    EXPECT_FALSE(downloader->memoryImage(url("/c.png")).isNull());

    const int requests = server.requests().size();
    // b was evicted from memory only; its disk file is still there.
    download("/b.png");
    EXPECT_EQ(server.requests().size(), requests) << "an evicted picture comes back from disk";
}

TEST_F(ImageDownloaderTest, ADamagedOrOldFileIsAMissAndIsReplaced)
{
    download("/a.png");
    const QString path = downloader->diskPathForUrl(url("/a.png"));
    downloader->clearMemory();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("\x89PNG but cut short");
    }
    const auto repaired = download("/a.png");
    ASSERT_FALSE(repaired->error);
    EXPECT_EQ(repaired->image.pixelWidth(), 10);
    // The damaged file cost a second request, and the fresh download rewrote the file.
    EXPECT_EQ(requestsFor("/a.png"), 2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ui::Image::fromData(file.readAll()).isNull()) << "the file holds the new download";
    file.close();

    downloader->clearMemory();
    // The file's age is measured from the repairing download at this test's clock. Sixty seconds
    // short of diskMaxAgeSeconds, the file still counts as usable.
    clock->advanceBy(downloader->options().diskMaxAgeSeconds - 60);
    download("/a.png");
    EXPECT_EQ(requestsFor("/a.png"), 2) << "still young enough";

    downloader->clearMemory();
    // Now the age is diskMaxAgeSeconds + 60. The disk read just above did not renew the age, so
    // the file is too old and a third request goes out.
    clock->advanceBy(120);
    download("/a.png");
    EXPECT_EQ(requestsFor("/a.png"), 3) << "too old: downloaded again";
}

TEST_F(ImageDownloaderTest, ADiskLookUpReadsOnlyAUsableFileAndNeverFetches)
{
    download("/a.png");
    downloader->clearMemory();
    // diskImage answers under the same rules as downloadImage, deferred, once and on the main
    // loop, but it only reads the cache.
    auto ask = [this](const char* path) {
        auto answer = std::make_shared<Answer>();
        downloader->diskImage(url(path), [answer](const ui::Image& image, const std::optional<net::Error>& error) {
            ++answer->calls;
            answer->image = image;
            answer->error = error;
            answer->onMainLoop = answer->onMainLoop && base::isMainThread();
        });
        EXPECT_EQ(answer->calls, 0) << "never answered inside the call";
        runUntilIdle();
        EXPECT_EQ(answer->calls, 1);
        EXPECT_TRUE(answer->onMainLoop);
        return answer;
    };
    const auto kept = ask("/a.png");
    EXPECT_FALSE(kept->error);
    EXPECT_EQ(kept->image.pixelWidth(), 10);

    // b.png was never downloaded, so there is no file: a NotOnDisk error in the picture domain,
    // and no request made.
    const auto never = ask("/b.png");
    EXPECT_TRUE(never->image.isNull());
    ASSERT_TRUE(never->error);
    EXPECT_EQ(never->error->domain, net::kImageErrorDomain);
    EXPECT_EQ(never->error->code, net::NotOnDisk);

    // One second past the maximum age, the lookup both fails and deletes the file. The request
    // counts show that neither lookup fetched.
    clock->advanceBy(downloader->options().diskMaxAgeSeconds + 1);
    const auto old = ask("/a.png");
    EXPECT_TRUE(old->image.isNull());
    EXPECT_FALSE(QFile::exists(downloader->diskPathForUrl(url("/a.png")))) << "a file too old is dropped";
    EXPECT_EQ(requestsFor("/a.png"), 1);
    EXPECT_EQ(requestsFor("/b.png"), 0);
}

TEST_F(ImageDownloaderTest, FailuresAreClearErrorsAndNothingIsKept)
{
    const auto missing = download("/missing.png");
    ASSERT_TRUE(missing->error);
    // An HTTP status failure is reported in the HTTP domain with the status itself as the code.
    EXPECT_EQ(missing->error->domain, net::kHttpErrorDomain);
    EXPECT_EQ(missing->error->code, 404);
    EXPECT_TRUE(missing->image.isNull());

    const auto text = download("/text");
    ASSERT_TRUE(text->error);
    EXPECT_EQ(text->error->domain, net::kImageErrorDomain);
    EXPECT_EQ(text->error->code, net::NotAnImage);
    // A body that does not decode is written neither to disk nor to memory. The cost is still 0
    // because the 404 stored nothing either.
    EXPECT_FALSE(QFile::exists(downloader->diskPathForUrl(url("/text"))));
    EXPECT_EQ(downloader->memoryCost(), 0);

    // An empty URL and a relative one are both rejected as InvalidImageUrl, still through a
    // deferred callback.
    for (const QUrl& bad : {QUrl(), QUrl(QStringLiteral("relative/path.png"))}) {
        auto answer = start(bad);
        EXPECT_EQ(answer->calls, 0);
        runUntilIdle();
        EXPECT_EQ(answer->calls, 1);
        ASSERT_TRUE(answer->error);
        EXPECT_EQ(answer->error->code, net::InvalidImageUrl);
    }

    // A failed download leaves the address free for the next try.
    download("/missing.png");
    // The second try reaches the server again, so neither the failure nor the merged-request entry
    // outlived the first try.
    EXPECT_EQ(requestsFor("/missing.png"), 2);
}

// A server that keeps connections open and closes the idle ones as soon as a
// request comes on another: pictures asked together, round after round, over
// the connections the round before left open, each come at once (the clock
// never moves), none fetched twice.
TEST_F(ImageDownloaderTest, PicturesComeWhenTheServerClosesIdleConnectionsAsTheyAreAsked)
{
    server.setKeepAlive(true);
    constexpr int kRounds = 6;
    constexpr int kPerRound = 6;
    const double start = base::now();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::shared_ptr<Answer>> answers;
        for (int i = 0; i < kPerRound; ++i)
            answers.push_back(this->start(url("/a.png?n=").toString() + QString::number(round * kPerRound + i)));
        // Set after the starts but before the loop runs, so it applies from the first request read
        // in each round after round 0. Round 0 only leaves the kept-alive connections open.
        server.setClosesIdleConnections(round > 0);
        runUntilIdle();
        for (const auto& answer : answers) {
            EXPECT_EQ(answer->calls, 1);
            EXPECT_FALSE(answer->error) << answer->error->message.toStdString();
            EXPECT_EQ(answer->image.pixelWidth(), 10);
        }
    }
    // The clock must not have moved, so no delayed retry or timeout took part in getting any
    // picture.
    EXPECT_EQ(base::now(), start);
    // In round 1, the first request read closes the other connections left idle by round 0, which
    // makes at least 6 - 1 = 5 closures.
    EXPECT_GE(server.idleClosed(), kPerRound - 1) << "the second round's first request closed the others";
    // A request dropped unread on a closed connection is not counted, so 6 × 6 = 36 means each
    // address was read by the server exactly once.
    EXPECT_EQ(requestsFor("/a.png"), kRounds * kPerRound) << "each picture fetched once";
}

TEST_F(ImageDownloaderTest, EveryCallerIsAnsweredWhateverTheTransportDoes)
{
    auto transport = std::make_shared<net::ScriptedTransport>();
    net::ImageDownloader::Options options;
    options.folder = QStringLiteral("ImageCacheTest");
    downloader = std::make_shared<net::ImageDownloader>(transport, options);
    // While holding, the transport keeps requests without replying until releaseAll().
    transport->setHolding(true);

    const auto first = start(QUrl(QStringLiteral("http://img.example.test/held.png")));
    const auto second = start(QUrl(QStringLiteral("http://img.example.test/held.png")));
    // Both callers started before any reply, so they share one held request.
    ASSERT_EQ(transport->heldCount(), 1) << "one request for both";

    // The downloader goes away while the request is held: its callers still get their answer.
    downloader.reset();
    // The reply is queued only now, so it reaches the held request after the downloader is gone;
    // both callers still get the 3-pixel picture.
    transport->enqueue(net::ScriptedTransport::Reply::withBody(png(3, 3), 200, "image/png"));
    transport->releaseAll();
    runUntilIdle();
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(first->image.pixelWidth(), 3);
    // TearDown calls downloader->clearDisk(), so a downloader must exist again after the reset
    // above.
    makeDownloader({});
}

TEST_F(ImageDownloaderTest, ProgressReachesEveryCallerOfADownloadBeforeItsAnswer)
{
    // Over the network: the last step is the whole body.
    std::vector<std::pair<qint64, qint64>> steps;
    bool answered = false;
    downloader->downloadImage(
        url("/big.png"), [&](const ui::Image&, const std::optional<net::Error>&) { answered = true; },
        [&](qint64 received, qint64 expected) {
            EXPECT_FALSE(answered) << "progress comes before the answer";
            steps.emplace_back(received, expected);
        });
    runUntilIdle();
    ASSERT_TRUE(answered);
    ASSERT_FALSE(steps.empty());
    // The server sends Content-Length, so the last step has both received and expected equal to
    // the PNG's byte size.
    EXPECT_EQ(steps.back().first, png(40, 40).size());
    EXPECT_EQ(steps.back().second, png(40, 40).size());

    // From memory or disk: an answer and no progress.
    steps.clear();
    // The first call is a memory hit. Clearing memory before the loop runs makes the second call a
    // disk read, and neither reports progress.
    downloader->downloadImage(url("/big.png"), {}, [&](qint64 r, qint64 e) { steps.emplace_back(r, e); });
    downloader->clearMemory();
    downloader->downloadImage(url("/big.png"), {}, [&](qint64 r, qint64 e) { steps.emplace_back(r, e); });
    runUntilIdle();
    EXPECT_TRUE(steps.empty());

    // Callers of one download hear every step, in order.
    auto transport = std::make_shared<net::ScriptedTransport>();
    net::ImageDownloader::Options options;
    options.folder = QStringLiteral("ImageCacheTest");
    downloader = std::make_shared<net::ImageDownloader>(transport, options);
    auto reply = net::ScriptedTransport::Reply::withBody(png(3, 3), 200, "image/png");
    // Two scripted progress steps. Each step reaches every caller in the order they asked, then
    // the answers follow in that same order.
    reply.progress = {{10, 40}, {40, 40}};
    transport->enqueue(reply);
    QStringList heard;
    const QUrl held(QStringLiteral("http://img.example.test/steps.png"));
    downloader->downloadImage(held, [&](const ui::Image&, const std::optional<net::Error>&) { heard << "first done"; },
                              [&](qint64 r, qint64 e) { heard << QStringLiteral("first %1/%2").arg(r).arg(e); });
    downloader->downloadImage(held, [&](const ui::Image&, const std::optional<net::Error>&) { heard << "second done"; },
                              [&](qint64 r, qint64 e) { heard << QStringLiteral("second %1/%2").arg(r).arg(e); });
    runUntilIdle();
    EXPECT_EQ(heard, QStringList({"first 10/40", "second 10/40", "first 40/40", "second 40/40", "first done",
                                  "second done"}));
    makeDownloader({});
}

} // namespace
