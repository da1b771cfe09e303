// The offline download over real HTTP, against a server on 127.0.0.1 that
// this test program starts before its first test: the shared service client
// is made with QOVA_SERVICE_URL pointing at it.

#include "storage/QOVAOfflineCacheManager.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVASuitData.h"
#include "platform/net/image_downloader.h"
#include "platform/net/reachability.h"
#include "platform/net/scripted_transport.h"
#include "storage/QOVALocalDataManager.h"
#include "tests/platform/net/loopback_server.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The one server for the whole program, created by the environment below before any test and never
// deleted; each test only swaps its request handler.
testsupport::LoopbackServer* theServer = nullptr;

class OfflineServiceEnvironment : public ::testing::Environment {
public:
    // Runs once before the first test, so the variable is set before anything asks for the shared
    // client; the final assertion fails if the client took its address from anywhere else.
    void SetUp() override
    {
        theServer = new testsupport::LoopbackServer; // lives for the program
        ASSERT_TRUE(theServer->isListening());
        qputenv("QOVA_SERVICE_URL", theServer->baseUrl().toUtf8());
        ASSERT_EQ(QOVADotNetClient::sharedClient()->baseUrl(), QUrl(theServer->baseUrl()));
    }
};
// Registering during static initialisation puts the environment in place before the test runner
// starts; Google Test takes ownership of it, and the pointer is kept only so the call is made.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new OfflineServiceEnvironment);

using Response = testsupport::LoopbackServer::Response;

// A 4×4 picture filled red, encoded as PNG bytes; the last picture test reads pixel (0, 0) back
// from the disk cache and expects this red.
QByteArray png()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The service's reply: categories of outfits numbered from `first`, whose
// pictures live on the server under /img/<id>.png.
QByteArray offlineReply(const QList<std::pair<QString, int>>& categories, int first = 1)
{
    QVariantMap list;
    // The id runs on across categories rather than restarting, so {{"通勤", 60}, {"约会", 45}} gives
    // 通勤 ids 1 to 60 and 约会 ids 61 to 105.
    int id = first;
    for (qsizetype c = 0; c < categories.size(); ++c) {
        QVariantMap suits;
        for (int i = 0; i < categories.at(c).second; ++i, ++id)
            suits.insert(QString::number(i), QVariantMap{{"suitId", id},
                                                         {"userId", 9},
                                                         {"image", theServer->baseUrl() + "img/" + QString::number(id) + ".png"},
                                                         {"width", 640},
                                                         {"height", 853}});
        // Categories and outfits are keyed by their index as text ("0", "1", …).
        list.insert(QString::number(c), QVariantMap{{"name", categories.at(c).first}, {"suitList", suits}});
    }
    // A result of 0 with an empty message wraps the data in the envelope the client reads as
    // success.
    return QJsonDocument::fromVariant(QVariantMap{{"result", 0}, {"msg", ""}, {"data", QVariantMap{{"categoryList", list}}}})
        .toJson(QJsonDocument::Compact);
}

// Space-joined suit ids, so a stored page compares against a short string such as "1 3", in list
// order.
QString ids(const QOVASuitList& suits)
{
    QStringList out;
    for (const auto& s : suits)
        out << QString::number(s->suitId);
    return out.join(' ');
}

class OfflineCacheTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // The manager refuses to run off WiFi (see the last test), so each test starts on WiFi;
        // running the loop lets the change reach its listeners before the test begins.
        net::setSystemReachability(net::ReachabilityStatus::ViaWiFi);
        runUntilIdle();
        net::ImageDownloader::setShared(nullptr);
        // Without this, pictures on disk and the stored offline list from an earlier test would be
        // skipped or counted, and the picture-request counts below would not start from nothing.
        net::ImageDownloader::shared()->clearDisk();
        QOVALocalDataManager::cleanOfflineListData();
        pictureRequests = 0;
        // Set again in each test because the handler captures this fixture. Picture paths are
        // counted and answered with the PNG, or with 404 when listed in brokenPictures; every
        // other path gets `reply` as it stands when the request arrives, so a test sets `reply`
        // before calling start().
        theServer->setHandler([this](const testsupport::LoopbackServer::Request& r) {
            Response response;
            if (r.path().startsWith("/img/")) {
                ++pictureRequests;
                if (brokenPictures.contains(QString::fromLatin1(r.path())))
                    response.status = 404;
                else {
                    response.contentType = "image/png";
                    response.body = png();
                }
            } else {
                response.body = reply;
            }
            return response;
        });
    }
    void TearDown() override
    {
        // Stops any run still going so its callbacks, which capture this fixture, report nothing
        // after the test ends; reachability then goes back to the system's own value.
        manager().stopOfflineCacheing();
        net::setSystemReachability(std::nullopt);
        MainLoopTest::TearDown();
    }
    static QOVAOfflineCacheManager& manager() { return QOVAOfflineCacheManager::sharedManager(); }

    void start()
    {
        // Each progress call adds "done/total name" and a completion adds "yes" or "no <code>
        // <message>"; stopping from inside the progress callback ends the run right after picture
        // number stopAt.
        manager().startOfflineChachingWithPrpgressBlock(
            [this](unsigned done, unsigned total, const QString& name) {
                progress << QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(name);
                if (stopAt != 0 && done == stopAt)
                    manager().stopOfflineCacheing();
            },
            [this](bool success, const std::optional<net::Error>& error) {
                completions << (success ? QStringLiteral("yes") : QStringLiteral("no %1 %2").arg(error->code).arg(error->message));
            });
    }

    QByteArray reply;
    QStringList brokenPictures;
    int pictureRequests = 0;
    unsigned stopAt = 0; // stops the run once this many pictures are done
    QStringList progress;
    QStringList completions;
};

TEST_F(OfflineCacheTest, FetchesEveryPictureThenStoresTheListAndCompletesOnce)
{
    reply = offlineReply({{"通勤", 60}, {"约会", 45}});
    start();
    runUntilIdle();
    ASSERT_EQ(completions, QStringList({"yes"}));
    // 105 pictures give 106 progress lines: the first, "0/0 ", comes before the list is known,
    // then one line follows each picture.
    ASSERT_EQ(progress.size(), 106);
    EXPECT_EQ(progress.first(), "0/0 ");
    // Categories in name order; the name follows the service's 60 per category.
    EXPECT_EQ(progress.at(1), "1/105 约会");
    EXPECT_EQ(progress.at(60), "60/105 通勤");
    EXPECT_EQ(progress.last(), "105/105 通勤");
    EXPECT_EQ(pictureRequests, 105);
    // The list request is 106 requests from the end, just before the 105 picture requests of this
    // run.
    const auto& request = theServer->requests().at(theServer->requests().size() - 106);
    EXPECT_TRUE(request.target.contains("suit.getOfflinePatch")) << request.target.toStdString();
    EXPECT_TRUE(request.target.contains("pageSize=60")) << request.target.toStdString();

    // Pages of the stored list.
    EXPECT_EQ(manager().loadOfflineSuitArrayFromLocalWithCategory("约会", 2, 20).size(), 20);
    EXPECT_EQ(ids(manager().loadOfflineSuitArrayFromLocalWithCategory("约会", 3, 20)), "101 102 103 104 105");
    EXPECT_TRUE(manager().loadOfflineSuitArrayFromLocalWithCategory("约会", 4, 20).isEmpty());
    EXPECT_TRUE(manager().loadOfflineSuitArrayFromLocalWithCategory("约会", 0, 20).isEmpty());
    EXPECT_TRUE(manager().loadOfflineSuitArrayFromLocalWithCategory("约会", 1, 0).isEmpty());
    EXPECT_TRUE(manager().loadOfflineSuitArrayFromLocalWithCategory("没有", 1, 20).isEmpty());

    // Again: every picture is on disk now, so none is fetched.
    progress.clear();
    completions.clear();
    start();
    runUntilIdle();
    EXPECT_EQ(completions, QStringList({"yes"}));
    EXPECT_EQ(progress.size(), 106);
    EXPECT_EQ(pictureRequests, 105);
}

TEST_F(OfflineCacheTest, APictureThatFailsIsCountedButNotStored)
{
    reply = offlineReply({{"通勤", 3}});
    // Picture 2 is answered with 404.
    brokenPictures << "/img/2.png";
    start();
    runUntilIdle();
    EXPECT_EQ(completions, QStringList({"yes"}));
    // The failed picture still advances the count to 3/3 and the run still succeeds, but outfit 2
    // is left out of the stored list.
    EXPECT_EQ(progress.last(), "3/3 通勤");
    EXPECT_EQ(ids(manager().loadOfflineSuitArrayFromLocalWithCategory("通勤", 1, 20)), "1 3");
}

TEST_F(OfflineCacheTest, AStoppedRunReportsNothingMoreAndKeepsTheEarlierList)
{
    reply = offlineReply({{"通勤", 2}});
    start();
    runUntilIdle();
    ASSERT_EQ(ids(manager().loadOfflineSuitArrayFromLocalWithCategory("通勤", 1, 20)), "1 2");

    // The second list holds ids 10 to 14; stopping at 2 leaves pictures 10 and 11 on disk and
    // sends no completion, and the first run's list stays stored because the new one is never
    // saved.
    reply = offlineReply({{"通勤", 5}}, 10);
    progress.clear();
    completions.clear();
    stopAt = 2;
    start();
    runUntilIdle();
    EXPECT_EQ(progress, QStringList({"0/0 ", "1/5 通勤", "2/5 通勤"}));
    EXPECT_TRUE(completions.isEmpty());
    EXPECT_EQ(ids(manager().loadOfflineSuitArrayFromLocalWithCategory("通勤", 1, 20)), "1 2");

    // A new run takes up again, skipping what is on disk.
    stopAt = 0;
    const int before = pictureRequests;
    start();
    runUntilIdle();
    EXPECT_EQ(completions, QStringList({"yes"}));
    // Only 12, 13 and 14 are fetched: 5 pictures minus the 2 saved before the stop.
    EXPECT_EQ(pictureRequests - before, 3);
    EXPECT_EQ(ids(manager().loadOfflineSuitArrayFromLocalWithCategory("通勤", 1, 20)), "10 11 12 13 14");
}

TEST_F(OfflineCacheTest, ALateListReplyOfAStoppedOrReplacedRunChangesNothing)
{
    // The list replies are held, so that they can come back in any order.
    auto transport = std::make_shared<net::ScriptedTransport>();
    // Holding keeps each list request pending until released, so the test picks which reply comes
    // back first; Restore puts the client back on its own transport even when an assertion ends
    // the test early.
    transport->setHolding(true);
    QOVADotNetClient::sharedClient()->setTransport(transport);
    struct Restore {
        ~Restore() { QOVADotNetClient::sharedClient()->setTransport(nullptr); }
    } restore;

    // Stopped while its list is asked for: the reply undoes nothing.
    manager().listDataDict.clear();
    start();
    manager().stopOfflineCacheing();
    transport->enqueue(net::ScriptedTransport::Reply::withBody(offlineReply({{"通勤", 3}})));
    transport->releaseAll();
    runUntilIdle();
    // Nothing from the late reply reached the manager's state, no picture was asked for and no
    // completion came.
    EXPECT_TRUE(manager().listDataDict.isEmpty());
    EXPECT_EQ(manager().totalCount, 0u);
    EXPECT_EQ(manager().currentCount, 0u);
    EXPECT_EQ(pictureRequests, 0);
    EXPECT_TRUE(completions.isEmpty());

    // Replaced by a newer run: whichever list reply comes first, the older
    // run's is dropped and the current run's list and counts stand.
    for (const int first : {1, 0}) {
        SCOPED_TRACE(first);
        progress.clear();
        completions.clear();
        start(); // the older run
        start(); // the current run
        ASSERT_EQ(transport->heldCount(), 2);
        QList<QByteArray> bodies = {offlineReply({{"通勤", 3}}, 1), offlineReply({{"约会", 2}}, 20)};
        transport->enqueue(net::ScriptedTransport::Reply::withBody(bodies.at(first)));
        transport->enqueue(net::ScriptedTransport::Reply::withBody(bodies.at(1 - first)));
        transport->release(first);
        transport->release(0);
        runUntilIdle();
        EXPECT_EQ(completions, QStringList({"yes"}));
        EXPECT_EQ(manager().listDataDict.keys(), QStringList({"约会"}));
        EXPECT_EQ(manager().totalCount, 2u);
        EXPECT_EQ(manager().currentCount, 2u);
        // One "0/0 " for each start, then only the current run's two pictures.
        EXPECT_EQ(progress, QStringList({"0/0 ", "0/0 ", "1/2 约会", "2/2 约会"}));
        EXPECT_EQ(ids(manager().loadOfflineSuitArrayFromLocalWithCategory("约会", 1, 20)), "20 21");
    }
}

TEST_F(OfflineCacheTest, APictureHeldOnlyInMemoryIsWrittenToDiskAndStored)
{
    reply = offlineReply({{"通勤", 2}});
    start();
    runUntilIdle();
    ASSERT_EQ(completions, QStringList({"yes"}));
    ASSERT_EQ(pictureRequests, 2);

    // The files go (an expired cache, a cleared folder); the pictures stay in memory.
    net::ImageDownloader::shared()->clearDisk();
    // The downloader keys outfit 1's picture by its big-thumbnail address made into a URL, so the
    // test builds the same key to ask the memory cache.
    const QUrl first = CommonUtils::createImageUrl(CommonUtils::bigThumbnailUrlString(theServer->baseUrl() + "img/1.png"));
    ASSERT_FALSE(net::ImageDownloader::shared()->memoryImage(first).isNull());
    completions.clear();
    start();
    runUntilIdle();
    EXPECT_EQ(completions, QStringList({"yes"}));
    // With the files gone but the pictures in memory, the run asks the server for nothing and
    // still stores both outfits.
    EXPECT_EQ(pictureRequests, 2) << "answered from memory";
    EXPECT_EQ(ids(manager().loadOfflineSuitArrayFromLocalWithCategory("通勤", 1, 20)), "1 2");

    // What reached the disk is a picture the cache answers with, offline.
    net::ImageDownloader::shared()->clearMemory();
    theServer->setHandler([](const testsupport::LoopbackServer::Request&) {
        Response refused;
        refused.status = 500;
        return refused;
    });
    ui::Image fromDisk;
    net::ImageDownloader::shared()->downloadImage(first, [&](const ui::Image& image, const auto&) { fromDisk = image; });
    runUntilIdle();
    ASSERT_FALSE(fromDisk.isNull());
    EXPECT_EQ(fromDisk.qimage().pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(OfflineCacheTest, EndsAtOnceOffWiFiOnAFailedListAndOnAnEmptyOne)
{
    // Off WiFi the run fails with code -1 at once, reports no progress and sends no request.
    net::setSystemReachability(net::ReachabilityStatus::ViaWWAN);
    runUntilIdle();
    const qsizetype requests = theServer->requests().size();
    start();
    runUntilIdle();
    EXPECT_EQ(completions, QStringList({"no -1 请在Wifi状态下使用此功能"}));
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_EQ(theServer->requests().size(), requests);

    net::setSystemReachability(net::ReachabilityStatus::ViaWiFi);
    runUntilIdle();
    completions.clear();
    // A body that is not JSON ends the run with exactly one failure.
    reply = "not json";
    start();
    runUntilIdle();
    ASSERT_EQ(completions.size(), 1);
    EXPECT_TRUE(completions.first().startsWith("no ")) << completions.first().toStdString();

    // No outfits at all: the run completes rather than waiting for ever.
    completions.clear();
    // An empty category list leaves no pictures to wait for, so the run has to complete on its
    // own.
    reply = offlineReply({});
    start();
    runUntilIdle();
    EXPECT_EQ(completions, QStringList({"yes"}));
}

} // namespace
