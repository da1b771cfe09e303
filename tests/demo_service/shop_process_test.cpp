// The demo shop's data kept in its folder between runs of the program: what
// was answered survives a kill, "--reset" starts afresh, and a second
// program on the folder while one runs is refused.

#include "platform/net/http_client.h"
#include "platform/net/network_transport.h"
#include "tests/support/demo_service.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/network_fetch.h"
#include "tests/support/qt_printers.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program on a free port with its data in `folder`.
class ShopProgram {
public:
    // A process still running when the object goes away is killed.
    ~ShopProgram() { kill(); }
    // Starts the program on port 0, with the recorded replies, the given data folder and a log in
    // it, plus any extra arguments. It waits without a timeout for the first complete line on
    // stdout. If the program ends first, waitForReadyRead returns false and so does start.
    bool start(const QString& folder, const QStringList& more = {})
    {
        process_ = std::make_unique<QProcess>();
        process_->setProgram(testsupport::demoServiceProgram());
        process_->setArguments(QStringList{"--port", "0", "--replies", testsupport::recordedRepliesFolder(), "--data", folder,
                                           "--log", folder + "/service.log"}
                               + more);
        process_->start();
        if (!process_->waitForStarted(-1))
            return false;
        while (!process_->canReadLine())
            if (!process_->waitForReadyRead(-1))
                return false;
        // The first line must be exactly "listening" followed by a loopback URL. That URL becomes
        // base().
        static const QRegularExpression listening(QStringLiteral("^listening (http://127\\.0\\.0\\.1:\\d+/)$"));
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(process_->readLine()).trimmed());
        // base_ is empty when the line does not match, and start then returns false.
        base_ = match.captured(1);
        return match.hasMatch();
    }
    // Run to its end on the folder, as a start that must be refused: its
    // exit code (-1 for a crash or a start that answered) and its stderr.
    std::pair<int, QString> runRefused(const QString& folder, const QStringList& more = {})
    {
        QProcess process;
        process.setProgram(testsupport::demoServiceProgram());
        // No --log is passed here, so a log file only comes from the extra arguments.
        process.setArguments(QStringList{"--port", "0", "--replies", testsupport::recordedRepliesFolder(), "--data", folder} + more);
        process.start();
        if (!process.waitForStarted(-1))
            return {-1, QString()};
        // Until it ends by itself, or says it answers: then it was not refused.
        bool answers = false;
        // Reads stdout line by line until a line starts with "listening" or waitForReadyRead
        // fails, which also happens once the program has exited.
        while (!answers && process.waitForReadyRead(-1))
            while (process.canReadLine() && !answers)
                answers = process.readLine().startsWith("listening");
        // A program that started answering is killed, so waitForFinished below does not wait
        // forever.
        if (answers)
            process.kill();
        process.waitForFinished(-1);
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        // Answering or crashing both give -1. Otherwise the result is the exit code, 0 for an
        // ordinary success.
        return {answers || process.exitStatus() != QProcess::NormalExit ? -1 : process.exitCode(), errors};
    }
    // SIGKILL: no chance to finish anything.
    void kill()
    {
        // Only a running process is killed. After reset a second call finds no process and does
        // nothing.
        if (process_ && process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(-1);
        }
        process_.reset();
    }
    QString base() const { return base_; }

private:
    std::unique_ptr<QProcess> process_;
    QString base_;
};

// Calls go over the real network stack to the program and are waited for on the test's main loop.
class ShopProgramTest : public testsupport::MainLoopTest {
protected:
    // Adds the method and the fixed version, device and page fields. Once userId is set it also
    // adds the account's id and session, and sends everything as a GET to api.php under the
    // program's base URL.
    QJsonObject call(const ShopProgram& program, const QString& method, QVariantMap own = {})
    {
        own.insert("method", method);
        own.insert("version", "6.9");
        own.insert("deviceType", 1);
        own.insert("fromPageId", 1);
        if (userId != 0) {
            own.insert("userId", userId);
            own.insert("session", session);
        }
        net::HttpClient client{QUrl(program.base())};
        // The reply is written through a shared pointer that the callback captured by value, and
        // read after runUntilIdle.
        auto answer = std::make_shared<net::HttpResponse>();
        // beginWork here is paired with endWork in the reply callback, around the runUntilIdle
        // below.
        loop().beginWork();
        net::networkTransport()->send(client.requestWithMethod("GET", "api.php", own), [answer](net::HttpResponse response) {
            *answer = std::move(response);
            base::RunLoop::main().endWork();
        });
        runUntilIdle();
        // A body that is not a JSON object gives an empty object, so later lookups read as 0 or
        // empty.
        return QJsonDocument::fromJson(answer->body).object();
    }
    // The response to a request sent as it is.
    net::HttpResponse send(const net::HttpRequest& request)
    {
        return testsupport::fetchOverNetwork(request);
    }
    // 0 means call() sends no account fields.
    qint64 userId = 0;
    QString session;
};

TEST_F(ShopProgramTest, WhatWasAnsweredSurvivesAKillAndResetStartsAfresh)
{
    // The test needs the program's path from the environment, and is skipped without it.
    if (testsupport::demoServiceProgram().isEmpty())
        GTEST_SKIP() << "QOVA_DEMO_SERVICE is not set (ctest sets it)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    ShopProgram first;
    ASSERT_TRUE(first.start(folder.path()));
    const QJsonObject account = call(first, "user.register", {{"isAutoRegister", 1}})["data"].toObject();
    userId = account["userId"].toInteger();
    session = account["session"].toString();
    ASSERT_NE(userId, 0);
    // A SKU in stock of the first goods of the daily list.
    const QJsonObject day = call(first, "goods.getDailyGoods", {{"page", 1}})["data"].toObject();
    qint64 goodsId = 0, skuId = 0;
    for (const QJsonValue& goods : day["goodsList"].toObject()) {
        const QJsonObject info = call(first, "goods.getInfo", {{"goodsId", goods["outerGoodsId"].toInteger()}})["data"].toObject();
        for (const QJsonValue& sku : info["sku"].toObject())
            if (sku["stock"].toInt() > 0 && skuId == 0) {
                goodsId = info["outerGoodsId"].toInteger();
                skuId = sku["skuId"].toInteger();
            }
    }
    ASSERT_NE(skuId, 0);
    // The cart line is sent as form-style fields for goods[0], asking for a count of 2.
    const QVariantMap line{{"goods[0][goodsId]", QString::number(goodsId)}, {"goods[0][skuId]", skuId}, {"goods[0][count]", 2}};
    EXPECT_EQ(call(first, "cart.add", line)["data"].toObject()["count"].toInt(), 2);
    const qint64 addressId = call(first, "address.set", {{"name", "林小夏"}, {"phone", "13800001234"}, {"provinceId", 33},
                                                         {"cityId", 3301}, {"countyId", 330106}, {"address", "文三路 90 号"}})["data"]
                                 .toObject()["id"]
                                 .toInteger();
    EXPECT_GT(addressId, 0);
    // A picture uploaded for an outfit.
    QImage drawn(30, 20, QImage::Format_RGB32);
    // The fill colour comes from the low 24 bits of userId.
    drawn.fill(QColor::fromRgb(QRgb(userId & 0xffffff)));
    QByteArray picture;
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(drawn.save(&buffer, "PNG"));
    // The picture is posted as a multipart form to the program's base URL under the key
    // "p/kept.jpg". The second program serves it back under img/.
    net::HttpClient uploads{QUrl(first.base())};
    EXPECT_EQ(send(uploads.multipartFormRequest(QString(), {{"key", "p/kept.jpg"}, {"token", "t"}},
                                                {{"file", "kept.jpg", "image/jpeg", picture}}))
                  .status,
              200);
    // This kill ends the program with no clean shutdown, so only what was already stored in the
    // folder can be seen by the next start.
    first.kill();

    // This starts on the same folder and keeps the fixture's userId and session, so the account
    // must still be known.
    ShopProgram second;
    ASSERT_TRUE(second.start(folder.path()));
    EXPECT_EQ(call(second, "user.init")["data"].toObject()["cartCount"].toInt(), 2);
    const QJsonObject group = call(second, "cart.get")["data"].toObject()["groups"].toObject()["0"].toObject();
    EXPECT_EQ(group["goodsList"].toObject()["0"].toObject()["skuId"].toInteger(), skuId);
    EXPECT_EQ(call(second, "address.getList")["data"].toObject()["addresses"].toObject()["0"].toObject()["id"].toInteger(), addressId);
    const net::HttpResponse kept = send({.method = "GET", .url = QUrl(second.base() + "img/p/kept.jpg")});
    EXPECT_EQ(kept.status, 200);
    EXPECT_EQ(kept.body, picture) << "the uploaded picture outlived the kill";
    // The same catalogue after the restart.
    const QJsonObject dayAgain = call(second, "goods.getDailyGoods", {{"page", 1}})["data"].toObject();
    // Each goods item reduces to its id followed by its name, so both the catalogue order and the
    // content are compared.
    auto namesOf = [](const QJsonObject& list) {
        QStringList names;
        for (const QJsonValue& goods : list)
            names << QString::number(goods["outerGoodsId"].toInteger()) + goods["name"].toString();
        return names;
    };
    EXPECT_EQ(namesOf(dayAgain["goodsList"].toObject()), namesOf(day["goodsList"].toObject()));
    second.kill();

    ShopProgram third;
    // With --reset the third program starts from empty data in the same folder.
    ASSERT_TRUE(third.start(folder.path(), {"--reset"}));
    // Both account calls now get result 3 instead of 0.
    EXPECT_EQ(call(third, "user.init")["result"].toInt(), 3) << "the account is gone with the data";
    EXPECT_EQ(call(third, "address.getList")["result"].toInt(), 3);
}

// Every file under the folder and a hash of what it holds.
QMap<QString, QString> folderContents(const QString& folder)
{
    // Maps each file's path, relative to the folder, to the hex SHA-256 of its contents, or to
    // "unreadable". Hidden and system files in subfolders are included, so a new file such as
    // second.log or any changed byte shows up in a comparison.
    QMap<QString, QString> out;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        out.insert(QDir(folder).relativeFilePath(path),
                   file.open(QIODevice::ReadOnly) ? QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex())
                                                  : QStringLiteral("unreadable"));
    }
    return out;
}

// One data folder, one service: a second one started on it (with its own
// log there, or even --reset) says why on stderr, ends with a failure and
// leaves every file of the folder as it was, while the first keeps
// answering; once the first has ended, a service starts on it again.
TEST_F(ShopProgramTest, ASecondServiceOnTheDataFolderIsRefusedAndWritesNothing)
{
    if (testsupport::demoServiceProgram().isEmpty())
        GTEST_SKIP() << "QOVA_DEMO_SERVICE is not set (ctest sets it)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ShopProgram first;
    ASSERT_TRUE(first.start(folder.path()));
    const QJsonObject account = call(first, "user.register", {{"isAutoRegister", 1}})["data"].toObject();
    userId = account["userId"].toInteger();
    session = account["session"].toString();
    ASSERT_GT(userId, 0);
    // The snapshot is taken while the first program runs, after registration, so the refused
    // starts must leave exactly this state.
    const QMap<QString, QString> before = folderContents(folder.path());
    ASSERT_TRUE(before.contains("shop.sqlite"));

    // The second programs differ in their log path and in asking for a reset.
    const struct {
        const char* what;
        QStringList more;
    } seconds[] = {
        {"with the first one's log", {"--log", folder.path() + "/service.log"}},
        {"with a log of its own there", {"--log", folder.path() + "/second.log"}},
        {"starting afresh", {"--log", folder.path() + "/second.log", "--reset"}},
    };
    for (const auto& second : seconds) {
        SCOPED_TRACE(second.what);
        ShopProgram program;
        const auto [exitCode, errors] = program.runRefused(folder.path(), second.more);
        // A program that answered or crashed gives -1, and a normal success gives 0, so only a
        // non-zero normal exit passes.
        EXPECT_GT(exitCode, 0);
        // The message must name the exact data folder.
        EXPECT_TRUE(errors.contains(QStringLiteral("another demo service runs on the data folder %1").arg(folder.path())))
            << errors.toStdString();
        EXPECT_EQ(folderContents(folder.path()), before) << "nothing written in the folder";
    }
    // The first program answers account calls with the session registered earlier.
    EXPECT_EQ(call(first, "user.init")["result"].toInt(), 0) << "the first still answers, the account still there";

    // Once the first program is killed, a new one must start on the same folder and still find the
    // account.
    first.kill();
    ShopProgram after;
    ASSERT_TRUE(after.start(folder.path()));
    EXPECT_EQ(call(after, "user.init")["result"].toInt(), 0);
}

} // namespace
