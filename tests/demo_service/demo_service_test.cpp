// The local demo service, as the app reaches it: real HTTP on 127.0.0.1,
// requests built by the app's own HTTP client (query, form and multipart
// encodings), the program started the way scripts start it.

#include "platform/net/http_client.h"
#include "platform/net/network_transport.h"
#include "tests/support/demo_service.h"
#include "tests/support/fixtures.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/network_fetch.h"
#include "tests/support/qt_printers.h"
#include "tools/demo_service/shop.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QCryptographicHash>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

const QString kRecordedBase = QStringLiteral("http://127.0.0.1:8080/");

// A request's parameters as the app sends them with every service method.
QVariantMap serviceParameters(const QString& method, QVariantMap own = {})
{
    // QVariantMap::insert replaces an existing key, so these common fields win over any same-named
    // entry the caller passes in own; own is taken by value, so the caller's map is left
    // unchanged.
    own.insert("method", method);
    own.insert("version", "6.9");
    own.insert("deviceType", 1);
    own.insert("fromPageId", 12);
    own.insert("userId", "500");
    own.insert("session", "s-secret-500");
    return own;
}

QJsonObject jsonObject(const QByteArray& bytes)
{
    // A body that is not valid JSON, or is not an object, yields an empty QJsonObject instead of
    // an error, so a broken reply shows up as a mismatch against the expected object.
    return QJsonDocument::fromJson(bytes).object();
}

// The recorded reply of the method, its addresses pointing at the service.
QJsonObject expectedReply(const QString& folder, const QString& method, const QString& base)
{
    QFile file(folder + "/" + method + ".json");
    // EXPECT rather than ASSERT because the function returns a value; if the file cannot be
    // opened, readAll gives nothing and the reply compares as an empty object.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << method.toStdString();
    QJsonObject reply = jsonObject(file.readAll());
    return jsonObject(QJsonDocument(reply).toJson().replace(kRecordedBase.toUtf8(), base.toUtf8()));
}

// Adds nothing to MainLoopTest; the later-page test uses it so that it starts only its own
// service, without the shared one from DemoServiceTest.
class MainLoopTestWithDemoReplies : public testsupport::MainLoopTest {};

class DemoServiceTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first so the main loop exists before the service is started
        // and queried.
        MainLoopTest::SetUp();
        QOVA_START_DEMO_SERVICE(service, {testsupport::recordedRepliesFolder()});
        // The client can only be built after the service starts, since its base URL is taken from
        // the running service.
        client = std::make_unique<net::HttpClient>(QUrl(service.baseUrl()));
        client->addAcceptableContentType("text/html"); // as the app's service client does
    }

    // Sends the request over the network and waits for the answer.
    net::HttpResponse fetch(const net::HttpRequest& request)
    {
        // The request goes over real sockets; the response is returned even when it failed, so the
        // caller's own checks still run and report.
        net::HttpResponse answer = testsupport::fetchOverNetwork(request);
        // Non-fatal on purpose: one failing method in a loop must not hide the results of the
        // others.
        EXPECT_FALSE(answer.failure.has_value()) << request.url.toString().toStdString() << ": "
                                                 << (answer.failure ? answer.failure->message.toStdString() : "");
        return answer;
    }
    net::HttpResponse get(const QVariantMap& parameters)
    {
        // The query string is encoded by the app's own HttpClient from the parameter map, resolved
        // against the client's base URL.
        return fetch(client->requestWithMethod("GET", "api.php", parameters));
    }
    net::HttpResponse getPicture(const QString& pathAndQuery)
    {
        net::HttpRequest request;
        // The path and query are joined to the base by plain string concatenation, not through the
        // client's parameter encoding, so queries without key=value pairs (thumbnail options, help
        // pages, push) keep the form given.
        request.url = QUrl(service.baseUrl() + pathAndQuery);
        return fetch(request);
    }

    // One service per test, started in SetUp; tests that need other reply folders start their own
    // DemoService instead.
    testsupport::DemoService service;
    // Owned through unique_ptr so a test can replace it with a client aimed at its own service,
    // which get() then uses.
    std::unique_ptr<net::HttpClient> client;
};

TEST_F(DemoServiceTest, EveryRecordedMethodAnswersItsReplyWithTheServiceAddressForPictures)
{
    const QStringList files = QDir(testsupport::recordedRepliesFolder()).entryList({"*.json"}, QDir::Files);
    // Guards against a wrong or empty folder, which would let the loop below pass without checking
    // anything.
    ASSERT_GT(files.size(), 100);
    const QStringList shopMethods = demo::Shop::modelledMethods();
    for (const QString& file : files) {
        // completeBaseName drops only the final ".json", so a file such as
        // "look.getTips@kind=3.json" yields "look.getTips@kind=3", and that full name is sent as
        // the method and compared with that file.
        const QString method = QFileInfo(file).completeBaseName();
        // Only the part before '@' is looked up, so per-value files of modelled methods are
        // skipped as well.
        if (shopMethods.contains(method.section(u'@', 0, 0)))
            continue; // answered from the shop's database
        const net::HttpResponse answer = get(serviceParameters(method));
        EXPECT_EQ(answer.status, 200) << method.toStdString();
        EXPECT_EQ(jsonObject(answer.body), expectedReply(testsupport::recordedRepliesFolder(), method, service.baseUrl()))
            << method.toStdString();
        // No recorded address may survive anywhere in the raw body, including places the JSON
        // comparison above would not point out.
        EXPECT_FALSE(answer.body.contains(kRecordedBase.toUtf8())) << method.toStdString();
    }
    // The app reads the reply as it reads the real service's.
    std::optional<QVariant> json;
    // The second half goes through client->start, the callback path the app uses, which hands the
    // reply over already decoded into a QVariant.
    client->start(client->requestWithMethod("GET", "api.php", serviceParameters("tstage.getHot")),
                  [&](const QVariant& reply, const std::optional<net::Error>& error) {
                      EXPECT_FALSE(error.has_value()) << (error ? error->message.toStdString() : "");
                      json = reply;
                  });
    // The callback only runs from the main loop, so json stays empty until the loop has been
    // driven.
    runUntilIdle();
    ASSERT_TRUE(json.has_value());
    // Lists in these replies are objects keyed by index strings ("0", "1", ...) rather than JSON
    // arrays.
    const QVariantMap first = json->toMap()["data"].toMap()["hotList"].toMap()["0"].toMap();
    EXPECT_TRUE(first["avatar"].toString().startsWith(service.baseUrl())) << first["avatar"].toString().toStdString();
    EXPECT_GT(first["mediaId"].toLongLong(), 0);
}

TEST_F(DemoServiceTest, ARepliesForOneParameterValueAnswersOnlyThatValue)
{
    // A method the shop does not model, recorded for two values of a parameter.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString method = QStringLiteral("look.getTips");
    // Three files: the method's general reply and one reply each for kind=3 and kind=8.
    for (const QString& name : {method, method + "@kind=3", method + "@kind=8"}) {
        QFile file(folder.filePath(name + ".json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each reply carries its own file name as "tip", so a mix-up between the files shows up in
        // the comparison.
        file.write(QJsonDocument(QJsonObject{{"result", 0}, {"msg", ""}, {"data", QJsonObject{{"tip", name}, {"image", kRecordedBase + "img/t.jpg"}}}})
                       .toJson());
    }
    // If the shop modelled this method, its database would answer and the recorded files would not
    // be used.
    ASSERT_FALSE(demo::Shop::modelledMethods().contains(method));
    testsupport::DemoService own;
    ASSERT_TRUE(own.start({folder.path()})) << own.error().toStdString();
    // The fixture's client is replaced so get() reaches this service and not the one started in
    // SetUp.
    client = std::make_unique<net::HttpClient>(QUrl(own.baseUrl()));
    const QString base = own.baseUrl();
    EXPECT_EQ(jsonObject(get(serviceParameters(method, {{"kind", 3}})).body), expectedReply(folder.path(), method + "@kind=3", base));
    EXPECT_EQ(jsonObject(get(serviceParameters(method, {{"kind", 8}})).body), expectedReply(folder.path(), method + "@kind=8", base));
    // No reply of its own: the method's reply.
    EXPECT_EQ(jsonObject(get(serviceParameters(method, {{"kind", 30}})).body), expectedReply(folder.path(), method, base));
}

TEST_F(DemoServiceTest, FormAndMultipartPostsAnswerLikeGet)
{
    // The GET answer is the baseline; both POST encodings below must produce the same JSON.
    const QJsonObject expected = jsonObject(get(serviceParameters("chat.send", {{"content", "在吗"}})).body);
    const net::HttpResponse form = fetch(client->requestWithMethod("POST", "api.php", serviceParameters("chat.send", {{"content", "在吗"}})));
    EXPECT_EQ(jsonObject(form.body), expected);

    // The bytes start with a JPEG start marker and contain a CRLF followed by a dash line, so the
    // service must split parts on the request's real boundary only.
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0") + " picture bytes \r\n--not-a-boundary\r\n";
    const net::HttpResponse multipart = fetch(client->multipartFormRequest(
        "api.php", serviceParameters("chat.send", {{"viewUserId", 801}}), {{"image", "image", "image/jpeg", jpeg}}));
    EXPECT_EQ(multipart.status, 200);
    EXPECT_EQ(jsonObject(multipart.body), expected);

    const QString log = service.log();
    EXPECT_TRUE(log.contains("POST chat.send — parameters ok — user 500")) << log.toStdString();
    EXPECT_TRUE(log.contains("viewUserId=801")) << log.toStdString();
    // The file part is logged by its name, type and byte count, not its content.
    EXPECT_TRUE(log.contains(QString("image=<image, image/jpeg, %1 bytes>").arg(jpeg.size()))) << log.toStdString();
    // The session value inserted by serviceParameters must never appear in the log.
    EXPECT_FALSE(log.contains("s-secret-500")) << "the session is masked in the log";
}

TEST_F(DemoServiceTest, PagesAfterTheLastHaveTheirListsEmptied)
{
    // A method the shop does not model, recorded with a list, a single show
    // and a text; beside it the recorded replies.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString unmodelled = QStringLiteral("look.getShows");
    ASSERT_FALSE(demo::Shop::modelledMethods().contains(unmodelled));
    {
        QFile file(folder.filePath(unmodelled + ".json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The same object is used in two places: under "hotList" it counts as a list because it
        // has the key "0", while "today" has no such key and so is not a list.
        const QJsonObject show{{"mediaId", 411}, {"avatar", kRecordedBase + "img/b411.jpg"}};
        file.write(QJsonDocument(QJsonObject{{"result", 0},
                                             {"msg", ""},
                                             {"data", QJsonObject{{"hotList", QJsonObject{{"0", show}}}, {"today", show}, {"title", "秀场"}}}})
                       .toJson());
    }
    testsupport::DemoService own;
    // The recorded folder is needed too, for the beautysuit case below.
    ASSERT_TRUE(own.start({testsupport::recordedRepliesFolder(), folder.path()})) << own.error().toStdString();
    client = std::make_unique<net::HttpClient>(QUrl(own.baseUrl()));
    struct Case {
        QString method;
        QVariantMap paging;
        bool emptied;
    };
    // Page 1 with pageSize 20 is the recorded reply unchanged; page 2 is past the single recorded
    // page; the third case pages with "limit" rather than "pageSize".
    const Case cases[] = {
        {unmodelled, {{"page", 1}, {"pageSize", 20}}, false},
        {unmodelled, {{"page", 2}, {"pageSize", 20}}, true},
        {"beautysuit.getActivityList", {{"page", 3}, {"limit", 20}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method.toStdString() + (c.emptied ? " after the last page" : " first page"));
        const QString from = c.method == unmodelled ? folder.path() : testsupport::recordedRepliesFolder();
        const QJsonObject recorded = expectedReply(from, c.method, own.baseUrl());
        const QJsonObject answer = jsonObject(get(serviceParameters(c.method, c.paging)).body);
        if (!c.emptied) {
            EXPECT_EQ(answer, recorded);
            continue;
        }
        EXPECT_EQ(answer["result"], recorded["result"]);
        // Both maps are taken from "data"; their keys must match, so emptying a list never drops
        // the list's key.
        const QJsonObject data = answer["data"].toObject(), recordedData = recorded["data"].toObject();
        ASSERT_EQ(data.keys(), recordedData.keys());
        int lists = 0;
        for (const QString& key : recordedData.keys()) {
            const QJsonValue value = recordedData[key];
            // A value counts as a list if it is an array or an object with the key "0", the same
            // rule the service's lists follow here.
            const bool isList = value.isArray() || value.toObject().contains("0");
            if (isList) {
                ++lists;
                // toObject() of an array and toArray() of an object are both empty, so this passes
                // whether the list comes back as an empty object or an empty array.
                EXPECT_TRUE(data[key].toObject().isEmpty() && data[key].toArray().isEmpty()) << key.toStdString();
            } else if (!value.isObject()) {
                // Plain values such as "title" must be kept; non-list objects like "today" are not
                // checked either way.
                EXPECT_EQ(data[key], value) << key.toStdString() << " is kept";
            }
        }
        // Ensures each emptied case actually contained a list, so the check above was not vacuous.
        EXPECT_GT(lists, 0);
    }
    EXPECT_TRUE(own.log().contains("GET look.getShows — parameters ok — user 500 — after the last page: lists emptied")) << own.log().toStdString();
}

TEST_F(DemoServiceTest, UnknownOrMissingMethodsAnswerAnErrorAndMissingCommonParametersAreLogged)
{
    // An unknown method is answered with result 1 and a message, not an HTTP error.
    const QJsonObject unknown{{"result", 1}, {"msg", QStringLiteral("未知的方法")}};
    EXPECT_EQ(jsonObject(get(serviceParameters("suit.noSuchThing")).body), unknown);
    // A request with no method at all gets the same answer.
    EXPECT_EQ(jsonObject(get({{"version", "6.9"}}).body), unknown);
    // Missing common parameters are only logged, not refused, so this known method still answers
    // result 0.
    const net::HttpResponse bare = get({{"method", "broadcast.getList"}, {"deviceType", 3}});
    EXPECT_EQ(jsonObject(bare.body)["result"], 0);

    const QString log = service.log();
    EXPECT_TRUE(log.contains("GET suit.noSuchThing — parameters ok — unknown method, answered result 1")) << log.toStdString();
    // The version parameter is present in this request, so only the three missing items are
    // listed.
    EXPECT_TRUE(log.contains("GET (no method) — WARNING missing method, missing deviceType, missing fromPageId"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("GET broadcast.getList — WARNING missing version, missing fromPageId, deviceType 3 is "
                             "neither 1 nor 8 — no user"))
        << log.toStdString();
}

TEST_F(DemoServiceTest, PicturesAreJpegsOfTheAskedSizeTheSameForTheSameAddress)
{
    struct Case {
        QString address;
        QSize size;
    };
    const Case cases[] = {
        {"img/suit/281.jpg?imageMogr2/auto-orient/thumbnail/300/quality/60/format/jpg", {300, 400}},
        {"img/goods/8831.jpg?imageMogr2/auto-orient/thumbnail/600/format/jpg", {600, 800}},
        {"img/avatar/9.jpg?imageMogr2/auto-orient/thumbnail/200/quality/60/format/jpg", {200, 200}},
        {"img/b401.jpg?imageMogr2/auto-orient/thumbnail/120/quality/60/format/jpg", {120, 120}}, // an avatar by its key
        {"img/suit/281.jpg?imageMogr/v2/thumbnail/120x90/format/jpg", {120, 90}},
        {"img/suit/281.jpg?imageMogr2/thumbnail/x200", {150, 200}},
        {"img/suit/281.jpg", {640, 853}},
        {"img/suit/281.jpg?imageMogr2/thumbnail/90000", {2048, 2048}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const net::HttpResponse first = getPicture(c.address);
        EXPECT_EQ(first.status, 200);
        EXPECT_EQ(first.header("Content-Type"), "image/jpeg");
        QImage image;
        // ASSERT because the size and pixel checks below need a decoded image.
        ASSERT_TRUE(image.loadFromData(first.body, "JPEG"));
        EXPECT_EQ(image.size(), c.size);
        // The same address must give identical bytes, so the drawing is deterministic.
        EXPECT_EQ(getPicture(c.address).body, first.body) << "drawn the same way every time";
        // A figure on a background, not a blank or a noise field: the middle
        // differs from the corner, and neighbouring pixels mostly agree.
        const QColor corner = image.pixelColor(1, 1), middle = image.pixelColor(image.width() / 2, image.height() / 2);
        // Only the clamped 2048 case is left out of the contrast check between the corner and the
        // middle.
        if (c.size.width() < 2048)
            EXPECT_GT(std::abs(corner.hue() - middle.hue()) + std::abs(corner.value() - middle.value())
                          + std::abs(corner.saturation() - middle.saturation()),
                      20);
        // Counts grey-level steps above 40 between neighbouring pixels along the row at one third
        // of the height; a 300-pixel-wide image may have at most 29.
        int jumps = 0;
        for (int x = 1; x < image.width(); ++x)
            if (std::abs(qGray(image.pixel(x, image.height() / 3)) - qGray(image.pixel(x - 1, image.height() / 3))) > 40)
                ++jumps;
        EXPECT_LT(jumps, image.width() / 10);
    }
    // A different number in the path must draw a different picture.
    EXPECT_NE(getPicture("img/suit/282.jpg?imageMogr2/thumbnail/300").body,
              getPicture("img/suit/281.jpg?imageMogr2/thumbnail/300").body);
    EXPECT_EQ(getPicture("m/nothing-here").status, 404);
    // The help pages the help screen and the settings menu open.
    for (const char* page : {"m/help", "m/promise", "sp/tilingsuit/tutorial.html", "sp/realsuit/tutorial.html",
                             "index.php?method=helperPage.businessHelp"}) {
        const net::HttpResponse help = getPicture(page);
        EXPECT_EQ(help.status, 200) << page;
        EXPECT_TRUE(help.body.startsWith("<!DOCTYPE html>")) << page;
    }
    // The help screen keeps its title "帮助" for a page it opens in place:
    // its link to the service promise opens the app's web page instead,
    // which takes the page's own title.
    static const QRegularExpression promiseLink(QStringLiteral("<a href=\"([^\"]*)\">服务承诺</a>"));
    // The help page's service-promise link is read from its HTML.
    const QRegularExpressionMatch link = promiseLink.match(QString::fromUtf8(getPicture("m/help").body));
    ASSERT_TRUE(link.hasMatch());
    const QUrl opened(link.captured(1));
    EXPECT_EQ(opened.scheme(), "qova");
    EXPECT_EQ(opened.host(), "webviewlink");
    // The link parameter is fully decoded, since it carries a whole address inside the query.
    const QString promise = QUrlQuery(opened).queryItemValue(QStringLiteral("link"), QUrl::FullyDecoded);
    ASSERT_TRUE(promise.startsWith(service.baseUrl())) << promise.toStdString();
    // The page is fetched by stripping the service base from the link, so the link must point back
    // at this service.
    const net::HttpResponse promisePage = getPicture(promise.mid(service.baseUrl().size()));
    EXPECT_EQ(promisePage.status, 200);
    EXPECT_TRUE(QString::fromUtf8(promisePage.body).contains(QStringLiteral("<title>服务承诺</title>")));
    // The privacy terms the log-in screen opens.
    const net::HttpResponse privacy = getPicture("privacy.html");
    EXPECT_EQ(privacy.status, 200);
    EXPECT_TRUE(QString::fromUtf8(privacy.body).contains(QStringLiteral("隐私条款")));
}

TEST_F(DemoServiceTest, AnUploadedPictureIsServedAtItsKey)
{
    // Builds a solid 60×40 JPEG; different colours give different bytes and therefore different
    // hashes.
    const auto jpegOf = [](QColor colour) {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    };
    const QByteArray jpeg = jpegOf(Qt::darkCyan);
    const net::HttpResponse upload = fetch(client->multipartFormRequest(
        "", {{"key", "suit/500/abc_10.jpg"}, {"token", "t"}}, {{"file", "file", "image/jpeg", jpeg}}));
    EXPECT_EQ(upload.status, 200);
    EXPECT_EQ(jsonObject(upload.body)["key"], "suit/500/abc_10.jpg");
    // The upload is served under "img/" plus its key, byte for byte.
    EXPECT_EQ(getPicture("img/suit/500/abc_10.jpg").body, jpeg);
    // A key no picture has (300 characters) is replaced by the picture's hash.
    const QByteArray other = jpegOf(Qt::magenta);
    const net::HttpResponse named = fetch(client->multipartFormRequest(
        "", {{"key", QString(300, u'k') + ".jpg"}, {"token", "t"}}, {{"file", "file", "image/jpeg", other}}));
    // Expected key: the SHA-1 of the uploaded bytes as 40 hex digits, followed by ".jpg".
    const QString hashed = QString::fromLatin1(QCryptographicHash::hash(other, QCryptographicHash::Sha1).toHex()) + ".jpg";
    EXPECT_EQ(jsonObject(named.body)["key"].toString(), hashed);
    EXPECT_EQ(getPicture("img/" + hashed).body, other);
}

TEST_F(DemoServiceTest, ListensOnTheLoopbackAddressOnly)
{
    EXPECT_EQ(service.firstLine(), QString("listening http://127.0.0.1:%1/").arg(service.port()));
    EXPECT_NE(service.port(), 0);

    // The kernel's table of listening sockets: 127.0.0.1 only, no IPv6 socket.
    const QString port = QString("%1").arg(service.port(), 4, 16, QChar('0')).toUpper();
    QStringList listening;
    for (const QString table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(table);
        // Systems without these tables skip them; the equality check below then runs only where
        // /proc/net/tcp exists.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QString& line : QString::fromLatin1(file.readAll()).split('\n')) {
            const QStringList fields = line.simplified().split(' ');
            // After simplified() and split, field 1 is the local address:port and field 3 is the
            // socket state, where 0A means listening.
            if (fields.size() > 3 && fields[1].endsWith(":" + port) && fields[3] == "0A")
                listening.append(fields[1]);
        }
    }
    if (QFile::exists("/proc/net/tcp"))
        EXPECT_EQ(listening, QStringList{"0100007F:" + port});

    // Nothing answers at the machine's other addresses.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        // Only the machine's non-loopback IPv4 addresses are tried.
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        QTcpSocket socket;
        socket.connectToHost(address, service.port());
        // Waits up to three seconds per address; a connection that succeeds anywhere fails the
        // test.
        EXPECT_FALSE(socket.waitForConnected(3000)) << address.toString().toStdString();
    }
}

using DemoServiceProgramTest = testsupport::MainLoopTest;

TEST_F(DemoServiceProgramTest, LaterReplyFoldersWinAndStartFailuresAreClear)
{
    // This test starts the program as a separate process, so it needs the program's path from the
    // environment.
    if (testsupport::demoServiceProgram().isEmpty())
        GTEST_SKIP() << "QOVA_DEMO_SERVICE is not set (ctest sets it)";

    // Methods the shop does not model: a recorded folder, then a later one.
    const QString shows = QStringLiteral("look.getShows"), tags = QStringLiteral("look.getTags");
    ASSERT_FALSE(demo::Shop::modelledMethods().contains(shows));
    ASSERT_FALSE(demo::Shop::modelledMethods().contains(tags));
    QTemporaryDir recorded, overlay;
    ASSERT_TRUE(recorded.isValid() && overlay.isValid());
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(recorded.filePath(shows + ".json"),
          R"({"result":0,"msg":"","data":{"hotList":{"0":{"mediaId":7}},"today":{"mediaId":7}}})");
    write(recorded.filePath(tags + ".json"),
          R"({"result":0,"msg":"","data":{"list":{"0":{"tag":"a"},"1":{"tag":"b"},"2":{"tag":"c"}}}})");
    write(overlay.filePath(shows + ".json"),
          R"({"result":0,"msg":"","data":{"hotList":{"0":{"mediaId":1,"avatar":"http://127.0.0.1:8080/img/suit/1.jpg"}}}})");
    // Truncated JSON, which the service must skip, keeping the earlier tags reply.
    write(overlay.filePath(tags + ".json"), "{\"result\":0,");

    testsupport::DemoService service;
    // Folders are given in order, with later folders taking precedence for the same file name.
    ASSERT_TRUE(service.start({testsupport::recordedRepliesFolder(), recorded.path(), overlay.path()}))
        << service.error().toStdString();
    net::HttpClient client{QUrl(service.baseUrl())};
    client.addAcceptableContentType("text/html");
    QVariantMap data, categories;
    client.start(client.requestWithMethod("GET", "api.php", serviceParameters(shows)),
                 [&](const QVariant& reply, const auto&) { data = reply.toMap()["data"].toMap(); });
    client.start(client.requestWithMethod("GET", "api.php", serviceParameters(tags)),
                 [&](const QVariant& reply, const auto&) { categories = reply.toMap()["data"].toMap(); });
    runUntilIdle();
    const QVariantMap first = data["hotList"].toMap()["0"].toMap();
    EXPECT_EQ(first["mediaId"].toLongLong(), 1);
    EXPECT_EQ(first["avatar"].toString(), service.baseUrl() + "img/suit/1.jpg");
    EXPECT_FALSE(data.contains("today")) << "the whole reply is replaced";
    EXPECT_EQ(categories["list"].toMap().size(), 3) << "a broken later reply leaves the earlier one";
    EXPECT_TRUE(service.log().contains("WARNING skipped " + overlay.filePath(tags + ".json")));

    // The port is taken: a clear message and a failure status.
    QProcess second;
    second.start(testsupport::demoServiceProgram(),
                 {"--port", QString::number(service.port()), "--replies", testsupport::recordedRepliesFolder()});
    // Waits with no timeout; the process is expected to exit on its own once listening fails.
    ASSERT_TRUE(second.waitForFinished(-1));
    EXPECT_NE(second.exitCode(), 0);
    // Nothing may reach standard output; the failure message goes to standard error only.
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second.readAllStandardError().contains("cannot listen on 127.0.0.1:" + QByteArray::number(service.port())));

    QProcess missing;
    // Port 0 is passed together with a folder that does not exist, so the failure comes from
    // reading the replies folder.
    missing.start(testsupport::demoServiceProgram(), {"--port", "0", "--replies", overlay.filePath("nowhere")});
    ASSERT_TRUE(missing.waitForFinished(-1));
    // Exit code 2 identifies this failure, distinct from the nonzero code of the port clash.
    EXPECT_EQ(missing.exitCode(), 2);
    EXPECT_TRUE(missing.readAllStandardError().contains("cannot read the replies folder"));
}

TEST(DemoServiceReplies, TheDemoRepliesAreWholeServiceReplies)
{
    // Needs no running service; it only checks the files on disk.
    const QDir folder(testsupport::demoRepliesFolder());
    for (const QString& name : folder.entryList({"*.json"}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonParseError error{};
        const QJsonDocument reply = QJsonDocument::fromJson(file.readAll(), &error);
        // Each file must parse completely and be a whole reply with result 0 and an object under
        // "data".
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        EXPECT_EQ(reply.object()["result"], 0);
        EXPECT_TRUE(reply.object()["data"].isObject());
        // A reply for one parameter value ("method@name=value.json") is one of the method's.
        const QString method = name.contains(u'@') ? name.section(u'@', 0, 0) + QStringLiteral(".json") : name;
        EXPECT_TRUE(QFile::exists(testsupport::recordedRepliesFolder() + "/" + method)) << "a method the app calls";
    }
}

// A page recorded for its page number is answered as recorded; a later page
// without a reply of its own has its lists emptied.
TEST_F(MainLoopTestWithDemoReplies, ARecordedLaterPageIsAnsweredAsRecorded)
{
    QTemporaryDir overlay;
    ASSERT_TRUE(overlay.isValid());
    // A method the shop does not model, recorded for its first and second page.
    const QString method = QStringLiteral("look.getShows");
    ASSERT_FALSE(demo::Shop::modelledMethods().contains(method));
    QFile firstPage(overlay.filePath(method + ".json"));
    ASSERT_TRUE(firstPage.open(QIODevice::WriteOnly));
    firstPage.write(R"({"result":0,"msg":"","data":{"list":{"0":{"mediaId":301},"1":{"mediaId":302}}}})");
    // Each file is closed explicitly so its content is on disk before the service reads the
    // folder.
    firstPage.close();
    QFile second(overlay.filePath(method + "@page=2.json"));
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    second.write(R"({"result":0,"msg":"","data":{"list":{"0":{"mediaId":311,"subject":"second"},"1":{"mediaId":312}}}})");
    second.close();
    testsupport::DemoService both;
    // The overlay folder comes last, so its replies take precedence over the recorded and demo
    // folders.
    QOVA_START_DEMO_SERVICE(both, {testsupport::recordedRepliesFolder(), testsupport::demoRepliesFolder(), overlay.path()});
    net::HttpClient http{QUrl(both.baseUrl())};
    http.addAcceptableContentType("text/html"); // as the app's service client does
    // Each call sends one request and drives the loop until the reply has arrived, then returns
    // the ids in index order.
    auto idsOfPage = [&](int page) -> QList<qint64> {
        QVariantMap reply;
        http.start(http.requestWithMethod("GET", "api.php", serviceParameters(method, {{"page", page}, {"pageSize", 20}})),
                   [&](const QVariant& json, const std::optional<net::Error>& error) {
                       EXPECT_FALSE(error) << error->message.toStdString();
                       reply = json.toMap();
                   });
        runUntilIdle();
        QList<qint64> ids;
        const QVariantMap list = reply["data"].toMap()["list"].toMap();
        // Indices are read from "0" upward and reading stops at the first missing key.
        for (int i = 0; list.contains(QString::number(i)); ++i)
            ids << list[QString::number(i)].toMap()["mediaId"].toLongLong();
        return ids;
    };
    const QList<qint64> first = idsOfPage(1);
    EXPECT_FALSE(first.isEmpty());
    // Page 1 is answered from the general file, never from the page-2 reply.
    EXPECT_FALSE(first.contains(311));
    EXPECT_EQ(idsOfPage(2), (QList<qint64>{311, 312})) << "the recorded second page";
    EXPECT_TRUE(idsOfPage(3).isEmpty()) << "no page of its own: emptied";
}

TEST_F(DemoServiceTest, PushPayloadsAreHeldUntilTheAppTakesThem)
{
    // Built directly rather than through fetch(), because refused posts answer 400, which fetch()
    // would report as a failure.
    auto post = [this](const QByteArray& body) {
        net::HttpRequest request;
        request.method = "POST";
        request.url = QUrl(service.baseUrl() + "push");
        request.body = body;
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        return testsupport::fetchOverNetwork(request);
    };
    // An empty queue answers an empty JSON array.
    EXPECT_EQ(getPicture("push").body, "[]");
    // The answer reports how many payloads are now queued, counting up: 1, then 2.
    EXPECT_EQ(jsonObject(post(R"({"acme1":"qova://shopping","pt":0})").body), QJsonObject({{"queued", 1}}));
    EXPECT_EQ(jsonObject(post(R"({"acme1":"qova://goods?goodsId=4294967297"})").body), QJsonObject({{"queued", 2}}));
    // Neither this array nor the broken JSON on the next line may be queued.
    post("[1,2]"); // refused: no object
    post("{broken");

    const net::HttpResponse taken = getPicture("push");
    EXPECT_EQ(taken.status, 200);
    // Queued payloads come back in the order they were posted, each object whole, including extra
    // fields such as "pt".
    EXPECT_EQ(QJsonDocument::fromJson(taken.body).toJson(QJsonDocument::Compact),
              R"([{"acme1":"qova://shopping","pt":0},{"acme1":"qova://goods?goodsId=4294967297"}])");
    // Taking the payloads empties the queue, so a second read gives "[]" again.
    EXPECT_EQ(getPicture("push").body, "[]"); // taken once
    EXPECT_TRUE(service.log().contains("POST /push — queued")) << service.log().toStdString();
    EXPECT_TRUE(service.log().contains("POST /push — not a push payload (400)")) << service.log().toStdString();
}

} // namespace
