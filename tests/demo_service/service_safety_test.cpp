// What the demo service takes from a sender it cannot trust, over real
// loopback HTTP against the program: uploads that are no pictures, that
// reuse a taken name or whose key names no picture, request heads that do
// not end, and how a connection ends when the client closes its side or
// its request's version and "Connection" header end it.

#include "tests/demo_service/raw_http.h"
#include "tests/support/demo_service.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>

namespace {

// A small picture in the format, of one colour.
QByteArray picture(const char* format, QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QByteArray headerOf(const rawhttp::Answer& answer, const QByteArray& name)
{
    for (const QByteArray& line : answer.head.split('\n'))
        if (line.toLower().startsWith(name.toLower() + ':'))
            return line.mid(name.size() + 1).trimmed();
    return QByteArray();
}

class UploadTest : public ::testing::Test {
protected:
    void SetUp() override { QOVA_START_DEMO_SERVICE(service); }

    // The storage upload as the app sends it (and as `curl -F key=... -F
    // 'file=@...;type=...'` does): the key, then the file under its type.
    QJsonObject upload(const QByteArray& key, const QByteArray& type, const QByteArray& file)
    {
        const QByteArray body = "--b0undary\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\n" + key
            + "\r\n--b0undary\r\nContent-Disposition: form-data; name=\"file\"; filename=\"file\"\r\nContent-Type: " + type
            + "\r\n\r\n" + file + "\r\n--b0undary--\r\n";
        const rawhttp::Answer answer = rawhttp::exchange(
            service.port(), "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: multipart/form-data; boundary=b0undary\r\n"
                                "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        EXPECT_EQ(answer.status, 200) << answer.head.toStdString();
        return QJsonDocument::fromJson(answer.body).object();
    }
    rawhttp::Answer picturePath(const QString& key)
    {
        return rawhttp::exchange(service.port(), rawhttp::get("/img/" + key.toUtf8()));
    }

    testsupport::DemoService service;
};

TEST_F(UploadTest, OnlyPicturesAreKeptAndServedUnderTheTypeTheirBytesHave)
{
    const QByteArray page = "<!DOCTYPE html><html><body><script>fetch('/sandbox/complete',{method:'POST'})</script></body></html>";
    const QByteArray drawing = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><script>alert(1)</script>"
                               "<rect width='10' height='10'/></svg>";
    struct Case {
        const char* what;
        QByteArray key, sentType, bytes;
        QByteArray servedType; // empty: refused
    };
    const Case cases[] = {
        {"a page sent as a picture", "evil.png", "text/html", page, {}},
        {"a page that says it is a JPEG", "page.jpg", "image/jpeg", page, {}},
        {"a drawing with a script", "drawing.png", "image/svg+xml", drawing, {}},
        {"a JPEG's first bytes and no picture", "broken.jpg", "image/jpeg", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(3000, 'j'), {}},
        {"a PNG sent as a page", "shown.jpg", "text/html", picture("PNG", Qt::red), "image/png"},
        {"a JPEG", "suit/9/photo.jpg", "image/jpeg", picture("JPEG", Qt::green), "image/jpeg"},
        {"a BMP sent without a type", "plain.jpg", "application/octet-stream", picture("BMP", Qt::blue), "image/bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QJsonObject answer = upload(c.key, c.sentType, c.bytes);
        const rawhttp::Answer served = picturePath(QString::fromUtf8(c.key));
        EXPECT_EQ(headerOf(served, "X-Content-Type-Options"), "nosniff");
        if (c.servedType.isEmpty()) {
            EXPECT_EQ(answer["result"].toInt(), 1) << QJsonDocument(answer).toJson().toStdString();
            EXPECT_EQ(answer["msg"].toObject()["message"].toString(), QStringLiteral("上传的文件不是图片"));
            // The address shows a picture the service draws, never the bytes sent.
            EXPECT_NE(served.body, c.bytes);
            EXPECT_TRUE(headerOf(served, "Content-Type").startsWith("image/")) << served.head.toStdString();
        } else {
            EXPECT_FALSE(answer.contains("result")) << QJsonDocument(answer).toJson().toStdString();
            EXPECT_EQ(answer["key"].toString(), QString::fromUtf8(c.key));
            EXPECT_EQ(answer["hash"].toString(), QCryptographicHash::hash(c.bytes, QCryptographicHash::Sha1).toHex());
            EXPECT_EQ(served.status, 200);
            EXPECT_EQ(served.body, c.bytes);
            EXPECT_EQ(headerOf(served, "Content-Type"), c.servedType);
        }
    }
    EXPECT_TRUE(service.log().contains("POST / — upload evil.png, " + QString::number(page.size()) + " bytes, refused: 上传的文件不是图片"))
        << service.log().toStdString();
}

TEST_F(UploadTest, ANameThatHoldsOtherBytesKeepsThemAndTheNewOnesGoToANameOfTheirOwn)
{
    const QByteArray first = picture("JPEG", Qt::red), second = picture("PNG", Qt::yellow);
    ASSERT_EQ(upload("suit/7/look.jpg", "image/jpeg", first)["key"].toString(), "suit/7/look.jpg");

    const QString other = upload("suit/7/look.jpg", "image/jpeg", second)["key"].toString();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(second, QCryptographicHash::Sha1).toHex());
    EXPECT_EQ(other, "suit/7/look-" + hash.left(16) + ".jpg");
    EXPECT_EQ(picturePath("suit/7/look.jpg").body, first) << "the name keeps the bytes it held";
    EXPECT_EQ(picturePath(other).body, second);
    EXPECT_EQ(headerOf(picturePath(other), "Content-Type"), "image/png");

    // Either picture sent again under the name lands where it is already.
    EXPECT_EQ(upload("suit/7/look.jpg", "image/jpeg", second)["key"].toString(), other);
    EXPECT_EQ(upload("suit/7/look.jpg", "image/jpeg", first)["key"].toString(), "suit/7/look.jpg");
    EXPECT_TRUE(service.log().contains("kept as " + other + " (the key holds other bytes)")) << service.log().toStdString();
}

// The shop on disk, so that what it kept can be read back.
class UploadKeyTest : public UploadTest {
protected:
    void SetUp() override { QOVA_START_DEMO_SERVICE(service, {testsupport::recordedRepliesFolder()}, {"--data", data.path()}); }
    void TearDown() override { service.stop(); }
    QStringList keptPaths()
    {
        QStringList paths;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kept-uploads"));
            db.setDatabaseName(data.filePath(QStringLiteral("shop.sqlite")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            EXPECT_TRUE(db.open());
            QSqlQuery rows(QStringLiteral("SELECT path FROM uploads ORDER BY path"), db);
            while (rows.next())
                paths << rows.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("kept-uploads"));
        return paths;
    }
    QTemporaryDir data;
};

TEST_F(UploadKeyTest, AKeyThatNamesNoServedPictureIsRefusedAndNothingKept)
{
    const QByteArray bytes = picture("JPEG", Qt::magenta);
    for (const char* key : {"e5.html", "../../shop.sqlite", "suit/../../x.jpg", "./a.jpg", "suit//a.jpg", "/a.jpg", "a.bmp",
                            "a b.jpg", "a.jpg?x=1", "a%2Fb.jpg", "图片.jpg", "suit/1/a.jpg/"}) {
        SCOPED_TRACE(key);
        const QJsonObject answer = upload(key, "image/jpeg", bytes);
        EXPECT_EQ(answer["result"].toInt(), 1) << QJsonDocument(answer).toJson().toStdString();
        EXPECT_TRUE(answer["msg"].toObject()["message"].toString().startsWith(QStringLiteral("图片名只能由")));
        EXPECT_FALSE(answer.contains("key"));
    }
    EXPECT_EQ(keptPaths(), QStringList());
    // A name as the app makes them is kept and served.
    EXPECT_EQ(upload("suit/500/3f78_1024.JPG", "image/jpeg", bytes)["key"].toString(), "suit/500/3f78_1024.JPG");
    EXPECT_EQ(keptPaths(), QStringList{"/img/suit/500/3f78_1024.JPG"});
    EXPECT_EQ(picturePath("suit/500/3f78_1024.JPG").body, bytes);
}

TEST(DemoServiceConnections, AnswersAHalfClosedClientAndClosesAfterAnAnswerAsTheVersionAndConnectionHeaderSay)
{
    // No connection closed for being idle while the test looks.
    testsupport::DemoService service;
    QOVA_START_DEMO_SERVICE(service, {testsupport::recordedRepliesFolder()}, {"--idle-timeout", "3600000"});
    const QByteArray kept = "GET /privacy.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    // The client sends its request whole and closes its sending side.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, service.port());
    ASSERT_TRUE(socket.waitForConnected(-1));
    socket.write(kept);
    ASSERT_TRUE(socket.waitForBytesWritten(-1));
    ASSERT_EQ(::shutdown(int(socket.socketDescriptor()), SHUT_WR), 0);
    const rawhttp::Answer halfClosed = rawhttp::readAnswer(socket);
    EXPECT_EQ(halfClosed.status, 200) << halfClosed.head.toStdString();
    EXPECT_TRUE(halfClosed.body.contains("隐私条款"));

    // The request's version and "Connection" header decide whether the
    // connection ends after the answer (RFC 9112 §9.3); the answer says so,
    // with its length (never chunked), and a closing one is read up to the
    // close (no idle limit runs here). One that stays takes a second request.
    const struct {
        const char* version;
        const char* connection; // nullptr: no such header
        bool closes;
        const char* answered; // its "Connection" header
    } cases[] = {
        {"HTTP/1.1", nullptr, false, ""},
        {"HTTP/1.1", "close", true, "close"},
        {"HTTP/1.1", "Keep-Alive, Close", true, "close"},
        {"HTTP/1.0", nullptr, true, "close"},
        {"HTTP/1.0", "keep-alive", false, "keep-alive"},
        {"HTTP/1.0", "close", true, "close"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + (c.connection ? c.connection : "(no Connection)"));
        const QByteArray request = "GET /privacy.html " + QByteArray(c.version) + "\r\nHost: 127.0.0.1\r\n"
            + (c.connection ? "Connection: " + QByteArray(c.connection) + "\r\n" : QByteArray()) + "\r\n";
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, service.port());
        ASSERT_TRUE(socket.waitForConnected(-1));
        for (int i = 0; i < (c.closes ? 1 : 2); ++i) {
            socket.write(request);
            const rawhttp::Answer answer = rawhttp::readAnswer(socket);
            EXPECT_EQ(answer.status, 200) << answer.head.toStdString();
            EXPECT_TRUE(answer.body.contains("隐私条款"));
            EXPECT_EQ(headerOf(answer, "Connection"), QByteArray(c.answered)) << answer.head.toStdString();
            EXPECT_EQ(headerOf(answer, "Content-Length"), QByteArray::number(answer.body.size()));
            EXPECT_EQ(headerOf(answer, "Transfer-Encoding"), QByteArray());
            EXPECT_EQ(answer.closed, c.closes);
        }
    }
}

// A WebSocket upgrade, which the service does not make: the request gets
// one answer, its own, as the last on its connection, which then closes (the
// requests sent behind it are its client's to send again); requests sent
// ahead of it on the connection are answered first.
TEST(DemoServiceConnections, AWebSocketUpgradeGetsOneAnswerAndItsConnectionClosesAfterIt)
{
    testsupport::DemoService service;
    QOVA_START_DEMO_SERVICE(service, {testsupport::recordedRepliesFolder()}, {"--idle-timeout", "3600000"});
    const QByteArray plain = "GET /privacy.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const QByteArray upgrade = "GET /privacy.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    const QByteArray missing = "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: upgrade\r\nUpgrade: WebSocket\r\n\r\n";
    const struct {
        const char* what;
        QByteArray sent;
        QList<int> statuses; // of the answers, in order
    } cases[] = {
        {"an upgrade alone", upgrade, {200}},
        {"an upgrade with requests pipelined behind it", upgrade + plain + plain, {200}},
        {"requests ahead of an upgrade", plain + plain + upgrade + plain, {200, 200, 200}},
        {"an upgrade to an address that is not here", missing + plain, {404}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, service.port());
        ASSERT_TRUE(socket.waitForConnected(-1));
        socket.write(c.sent);
        ASSERT_TRUE(socket.waitForBytesWritten(-1));
        // Everything the service sends, up to its close, read answer by answer.
        QByteArray bytes;
        for (;;) {
            bytes += socket.readAll();
            if (socket.state() != QAbstractSocket::ConnectedState)
                break;
            socket.waitForReadyRead(-1);
        }
        bytes += socket.readAll();
        QList<int> statuses;
        QByteArray lastHead;
        qsizetype at = 0;
        for (qsizetype headEnd; (headEnd = bytes.indexOf("\r\n\r\n", at)) >= 0;) {
            lastHead = bytes.mid(at, headEnd - at);
            statuses << lastHead.mid(9, 3).toInt();
            qint64 length = 0;
            for (const QByteArray& line : lastHead.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            at = headEnd + 4 + length;
        }
        EXPECT_EQ(statuses, c.statuses) << bytes.toStdString();
        EXPECT_EQ(at, bytes.size()) << "nothing but whole answers";
        EXPECT_TRUE(lastHead.toLower().contains("\r\nconnection: close")) << lastHead.toStdString();
    }
    EXPECT_EQ(rawhttp::exchange(service.port(), rawhttp::get("/privacy.html")).status, 200) << "the service answers on";
}

TEST(DemoServiceHeads, AHeadNotWholeByItsDeadlineIsAnswered408AndItsConnectionClosed)
{
    // A short deadline for the test, and no idle connection closed before it.
    testsupport::DemoService service;
    QOVA_START_DEMO_SERVICE(service, {testsupport::recordedRepliesFolder()}, {"--head-timeout", "300", "--idle-timeout", "3600000"});

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, service.port());
    ASSERT_TRUE(socket.waitForConnected(-1));
    socket.write("GET /img/a/1.jpg HTTP/1.1\r\nHost: 127.0");
    socket.waitForBytesWritten(-1);
    const rawhttp::Answer answer = rawhttp::readAnswer(socket); // whenever it comes
    EXPECT_EQ(answer.status, 408) << answer.head.toStdString();
    EXPECT_TRUE(answer.closed);
    EXPECT_TRUE(service.log().contains("/img/a/1.jpg: refused (408), a request head not whole within 300 ms, the connection closed"))
        << service.log().toStdString();
    // A head sent whole is answered on the same service.
    EXPECT_EQ(rawhttp::exchange(service.port(), rawhttp::get("/img/a/1.jpg")).status, 200);
}

} // namespace
