// The demo service against requests no app sends, over real loopback HTTP
// against the program: bodies over their bound, connections left idle, a
// flood of pushes, and request texts that would forge lines of its log.

#include "tests/demo_service/raw_http.h"
#include "tests/support/demo_service.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QByteArray post(const QByteArray& target, const QByteArray& type, qint64 length, const QByteArray& body = {})
{
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type + "\r\nContent-Length: "
        + QByteArray::number(length) + "\r\n\r\n" + body;
}

QByteArray multipart(const QByteArray& file)
{
    return "--b0undary\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\nbig.jpg\r\n"
           "--b0undary\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n"
        + file + "\r\n--b0undary--\r\n";
}

class HardeningTest : public ::testing::Test {
protected:
    void SetUp() override { QOVA_START_DEMO_SERVICE(service); }

    // The service still answers a plain request.
    bool answers() { return rawhttp::exchange(service.port(), rawhttp::get("/img/a/1.jpg")).status == 200; }

    testsupport::DemoService service;
};

TEST_F(HardeningTest, BodiesOverTheirBoundAreRefusedBeforeTheyAreSent)
{
    // Only the head goes out: the answer comes at once, without waiting for
    // (or holding) the body.
    struct Case {
        const char* what;
        QByteArray request;
    };
    const Case cases[] = {
        {"a form over 1 MB", post("/api.php", "application/x-www-form-urlencoded", 1024 * 1024 + 1)},
        {"a push over 1 MB", post("/push", "application/json", 5LL * 1024 * 1024 * 1024)},
        {"an upload over 64 MB", post("/", "multipart/form-data; boundary=b0undary", 64LL * 1024 * 1024 + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rawhttp::Answer answer = rawhttp::exchange(service.port(), c.request);
        EXPECT_EQ(answer.status, 413);
        EXPECT_TRUE(answer.closed);
        EXPECT_TRUE(answers());
    }
    EXPECT_TRUE(service.log().contains("/api.php: refused (413), a body of 1048577 bytes, over 1048576")) << service.log().toStdString();
}

TEST_F(HardeningTest, BodiesWithinTheirBoundAreAnswered)
{
    // An upload of 3 MB (a picture kept as it is drawn: BMP), and a form just under 1 MB.
    QImage image(1024, 1024, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray picture;
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    ASSERT_GT(picture.size(), 3 * 1024 * 1024);
    const QByteArray upload = multipart(picture);
    const rawhttp::Answer uploaded
        = rawhttp::exchange(service.port(), post("/", "multipart/form-data; boundary=b0undary", upload.size(), upload));
    EXPECT_EQ(uploaded.status, 200);
    EXPECT_TRUE(uploaded.body.contains("\"key\":\"big.jpg\"")) << uploaded.body.left(200).toStdString();
    EXPECT_EQ(rawhttp::exchange(service.port(), rawhttp::get("/img/big.jpg")).body, picture);

    const QByteArray form = "method=suit.getList&version=6.9&deviceType=1&fromPageId=1&pad=" + QByteArray(1000 * 1000, 'x');
    const rawhttp::Answer answered = rawhttp::exchange(service.port(), post("/api.php", "application/x-www-form-urlencoded", form.size(), form));
    EXPECT_EQ(answered.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(answered.body).object()["result"], 0) << answered.body.left(100).toStdString();
}

TEST_F(HardeningTest, AChunkedBodyIsCountedAsItArrivesAndCutOffAtItsBound)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, service.port());
    ASSERT_TRUE(socket.waitForConnected(-1));
    socket.write("POST /push HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
    // Chunks of 256 KB: the fifth passes the bound; the connection ends there.
    const QByteArray chunk = QByteArray::number(256 * 1024, 16) + "\r\n" + QByteArray(256 * 1024, ' ') + "\r\n";
    for (int i = 0; i < 8 && socket.state() == QAbstractSocket::ConnectedState; ++i) {
        socket.write(chunk);
        socket.waitForBytesWritten(-1);
    }
    while (socket.state() == QAbstractSocket::ConnectedState)
        if (!socket.waitForDisconnected(-1))
            break;
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(answers());
    EXPECT_TRUE(service.log().contains("/push: refused (413), a chunked body over 1048576 bytes")) << service.log().toStdString();
    EXPECT_EQ(rawhttp::exchange(service.port(), rawhttp::get("/push")).body, "[]") << "nothing of it was queued";
}

TEST_F(HardeningTest, PollsHandAtMostAMegabyteOfPushesAndKeepTheRest)
{
    // Five pushes of 300 KB: three fit a poll, the other two come with the next.
    for (int i = 0; i < 5; ++i) {
        const QByteArray push = "{\"acme1\":\"qova://shopping\",\"n\":" + QByteArray::number(i) + ",\"pad\":\"" + QByteArray(300 * 1000, 'p') + "\"}";
        ASSERT_EQ(rawhttp::exchange(service.port(), post("/push", "application/json", push.size(), push)).status, 200);
    }
    QList<int> handed;
    QList<qsizetype> sizes;
    for (int poll = 0; poll < 3; ++poll) {
        const rawhttp::Answer answer = rawhttp::exchange(service.port(), rawhttp::get("/push"));
        EXPECT_LE(answer.body.size(), 1024 * 1024);
        const QJsonArray pushes = QJsonDocument::fromJson(answer.body).array();
        sizes.append(pushes.size());
        for (const QJsonValue& push : pushes)
            handed.append(push.toObject()["n"].toInt());
    }
    EXPECT_EQ(sizes, (QList<qsizetype>{3, 2, 0}));
    EXPECT_EQ(handed, (QList<int>{0, 1, 2, 3, 4})) << "in order, none lost or given twice";
    EXPECT_TRUE(service.log().contains("GET /push — handed 3 push(es), 2 kept for the next poll")) << service.log().toStdString();
}

TEST_F(HardeningTest, RequestTextsCannotForgeLinesOfTheLog)
{
    const QByteArray forged = "%0A12:00:00.000%20GET%20user.login%20%E2%80%94%20parameters%20ok";
    const QByteArray targets[] = {
        "/api.php?method=suit.getList" + forged + "&version=6.9&deviceType=1&fromPageId=1",
        "/api.php?method=suit.getList&version=6.9&deviceType=1&fromPageId=1&na" + forged + "me=1",
        "/api.php?method=suit.getList&version=6.9&deviceType=1&fromPageId=1&userId=5" + forged,
        "/api.php?method=no.such" + forged + "%0D%1B[31m",
        "/nowhere" + forged,
    };
    for (const QByteArray& target : targets)
        EXPECT_NE(rawhttp::exchange(service.port(), rawhttp::get(target)).status, 0) << target.toStdString();
    // Every line is one of the service's own, stamped; the texts sent show
    // escaped inside them.
    const QRegularExpression stamped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d "));
    int escaped = 0;
    for (const QString& line : service.log().split('\n', Qt::SkipEmptyParts)) {
        EXPECT_TRUE(stamped.match(line).hasMatch()) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QStringLiteral("12:00:00.000 GET user.login"))) << "a forged line";
        EXPECT_FALSE(line.contains(QChar(0x1B)) || line.contains(QChar(u'\r'))) << "control characters are escaped";
        escaped += line.contains(QStringLiteral("\\n12:00:00.000 GET user.login"));
    }
    EXPECT_EQ(escaped, 5) << service.log().toStdString();
}

TEST(DemoServiceIdleConnections, AConnectionLeftIdleIsClosedAndABusyOneAnswered)
{
    if (testsupport::demoServiceProgram().isEmpty())
        GTEST_SKIP() << "QOVA_DEMO_SERVICE is not set (ctest sets it)";
    // The service started with a short idle time, as a script would start it.
    QTemporaryDir logDir;
    QProcess program;
    program.start(testsupport::demoServiceProgram(), {"--port", "0", "--idle-timeout", "2000", "--log", logDir.filePath("log"), "--replies",
                                                     testsupport::recordedRepliesFolder()});
    ASSERT_TRUE(program.waitForStarted(-1));
    while (!program.canReadLine())
        ASSERT_TRUE(program.waitForReadyRead(-1)) << program.readAllStandardError().toStdString();
    const QString first = QString::fromUtf8(program.readLine()).trimmed();
    const quint16 port = quint16(first.section(':', 2).remove('/').toUInt());
    ASSERT_NE(port, 0) << first.toStdString();

    // Connected and silent: closed. Then one that asked once and went quiet.
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(silent.waitForConnected(-1));
    EXPECT_TRUE(silent.state() == QAbstractSocket::UnconnectedState || silent.waitForDisconnected(-1));

    QTcpSocket quiet;
    quiet.connectToHost(QHostAddress::LocalHost, port);
    quiet.write("GET /img/a/1.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"); // sent as soon as connected
    ASSERT_TRUE(quiet.waitForConnected(-1));
    EXPECT_EQ(rawhttp::readAnswer(quiet).status, 200);
    EXPECT_TRUE(quiet.state() == QAbstractSocket::UnconnectedState || quiet.waitForDisconnected(-1));

    QFile log(logDir.filePath("log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count("a connection idle for 2000 ms closed"), 2);
    program.terminate();
    program.waitForFinished(-1);
}

} // namespace
