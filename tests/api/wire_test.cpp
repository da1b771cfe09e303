// The request road over real HTTP, to a server on 127.0.0.1 that this test
// program starts before its first test: the shared client is made with
// QOVA_SERVICE_URL pointing at it.

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "tests/api/api_test_support.h"

#include <QImage>

namespace apitest {

namespace {
// Stays null until the environment's SetUp has run; server() dereferences it unchecked, so it may
// only be used from within tests.
testsupport::LoopbackServer* theServer = nullptr;

// A global test environment: its SetUp runs once, before the first test of the program.
class ServiceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        theServer = new testsupport::LoopbackServer; // lives for the program
        ASSERT_TRUE(theServer->isListening());
        // The variable must be set before the shared client is first created, which the assertion
        // below forces.
        qputenv("QOVA_SERVICE_URL", theServer->baseUrl().toUtf8());
        // With QOVA_UPLOAD_URL unset, the cloud upload in the multipart test reaches this same
        // server at path "/", which is what that test's handler expects.
        qunsetenv("QOVA_UPLOAD_URL");
        // The shared client is made now, bound to the server.
        ASSERT_EQ(QOVADotNetClient::sharedClient()->baseUrl(), QUrl(theServer->baseUrl()));
    }
};

// Registering at static initialisation puts the environment in place before any test runs; the
// variable exists only so the call happens.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new ServiceEnvironment);
} // namespace

testsupport::LoopbackServer& server()
{
    return *theServer;
}

} // namespace apitest

namespace {

using apitest::Outcome;
using Manager = QOVADotNetAPIManager;
using Response = testsupport::LoopbackServer::Response;

class WireTest : public apitest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        QOVADotNetClient::sharedClient()->setTransport(nullptr); // the network
        // The server and its request log outlive each test, so the count at the start marks where
        // this test's requests begin; newRequests returns only those made later.
        seen = apitest::server().requests().size();
    }
    QList<testsupport::LoopbackServer::Request> newRequests() const { return apitest::server().requests().mid(seen); }
    qsizetype seen = 0;
};

TEST_F(WireTest, QueryStringAndServiceErrorOverHttp)
{
    // The session holds a slash, a space and a plus, which must appear as %2F, %20 and %2B; the
    // expected target also shows the parameters sorted by name.
    base::UserDefaults::standard().setObject("uerId", qlonglong(9007199254740993));
    base::UserDefaults::standard().setObject("session", "a/b c+d");
    // The error reply comes with a text/html content type and is still parsed as JSON.
    apitest::server().setHandler([](const auto&) {
        return Response{200, "text/html; charset=utf-8", apitest::fixture("service_error.json")};
    });
    Outcome outcome;
    Manager::shareStatisticsWithShareType(12, 103, outcome.block());
    runUntilIdle();

    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).method, "GET");
    EXPECT_EQ(requests.at(0).target, "/api.php?deviceType=1&fromPageId=0&method=statistics.click"
                                     "&session=a%2Fb%20c%2Bd&shareType=12&type=103&userId=9007199254740993&version=6.9");
    EXPECT_EQ(requests.at(0).header("Accept"), "text/html");
    EXPECT_FALSE(requests.at(0).header("User-Agent").isEmpty());
    // A service error gives exactly one completion that carries both the error and the reply's
    // data, here retry=1.
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->domain, kDotNetErrorDomain);
    EXPECT_EQ(outcome.error->message, "登录已过期，请重新登录");
    EXPECT_EQ(outcome.data.value("retry"), QVariant(qlonglong(1)));
}

TEST_F(WireTest, FormPostOverHttp)
{
    apitest::server().setHandler([](const auto&) { return Response{200, "application/json", R"({"result":0,"data":{}})"}; });
    Outcome outcome;
    // The same parameter map goes out as a form body sorted by name, with a target that has no
    // query string.
    QOVADotNetClient::sharedClient()->postWithParam(
        Manager::constructParamWithMethod("order.pay", {{"orderId", 5}, {"note", "快点发货&谢谢"}}), outcome.block());
    runUntilIdle();
    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).method, "POST");
    EXPECT_EQ(requests.at(0).target, "/api.php");
    EXPECT_EQ(requests.at(0).header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    // The note is percent-encoded as UTF-8, and its & becomes %26 so it cannot split the field.
    EXPECT_EQ(requests.at(0).body, "deviceType=1&fromPageId=0&method=order.pay"
                                   "&note=%E5%BF%AB%E7%82%B9%E5%8F%91%E8%B4%A7%26%E8%B0%A2%E8%B0%A2&orderId=5&version=6.9");
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.error.has_value());
}

TEST_F(WireTest, MultipartAndCloudUploadOverHttp)
{
    // The handler answers by path: "/" is the cloud upload and any other path the feedback call.
    apitest::server().setHandler([](const testsupport::LoopbackServer::Request& r) {
        if (r.path() == "/")
            return Response{200, "application/json", apitest::fixture("cloud_upload.json")};
        return Response{200, "text/html", apitest::fixture("feedback_send.json")};
    });
    QImage pixels(8, 8, QImage::Format_RGB32);
    pixels.fill(qRgb(200, 30, 90));
    const ui::Image picture = ui::Image::fromQImage(pixels);
    // The expected file parts hold these exact bytes, so compressing the same image again inside
    // the calls must give the same JPEG.
    const QByteArray jpeg = CommonUtils::imageDataCompressedWithPrimitiveImage(picture);
    // The upload token set here is sent as the token field of the cloud upload.
    QOVAGlobalInstance::sharedInstance()->qBoxUploadToken = "t0ken";

    Outcome feedback, upload;
    Manager::sendFeedBackWithContent("好", picture, "", feedback.block());
    Manager::uploadQiniuImage(picture, "suit/0/x_1.jpg", upload.block());
    runUntilIdle();

    EXPECT_EQ(feedback.calls, 1);
    EXPECT_FALSE(feedback.error.has_value());
    EXPECT_EQ(feedback.data.value("feedbackId"), QVariant(qlonglong(9007199254740993)));
    EXPECT_EQ(upload.calls, 1);
    EXPECT_FALSE(upload.error.has_value());
    EXPECT_TRUE(upload.data.isEmpty());

    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 2);
    for (const auto& r : requests) {
        const QByteArray type = r.header("Content-Type");
        ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.constData();
        // The boundary line is "--" followed by whatever Content-Type names after "boundary=";
        // each expected body below is built from it.
        const QByteArray b = "--" + type.mid(QByteArray("multipart/form-data; boundary=").size());
        const auto field = [&](const char* name, const QByteArray& value) {
            return b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        };
        // A file part also closes the body with the final boundary, so it must be the last part of
        // the body.
        const auto file = [&](const char* name) {
            return b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + name
                + "\"\r\nContent-Type: image/jpeg\r\n\r\n" + jpeg + "\r\n" + b + "--\r\n";
        };
        EXPECT_EQ(r.method, "POST");
        if (r.path() == "/") {
            EXPECT_EQ(r.body, field("key", "suit/0/x_1.jpg") + field("token", "t0ken") + file("file"));
        } else {
            EXPECT_EQ(r.path(), "/api.php");
            // The feedback parts follow the sorted common fields and end with the image; the empty
            // string argument adds no part.
            EXPECT_EQ(r.body, field("content", QString("好").toUtf8()) + field("deviceType", "1")
                          + field("fromPageId", "0") + field("method", "feedback.send") + field("version", "6.9")
                          + file("image"));
        }
    }
}

TEST_F(WireTest, BadRepliesOverHttpAreOneClearErrorEach)
{
    // The kind query parameter chooses the reply: HTML, cut-off JSON, a top-level array, a 502
    // status, or a good object.
    apitest::server().setHandler([](const testsupport::LoopbackServer::Request& r) -> Response {
        const QString kind = QUrlQuery(QString::fromLatin1(r.query())).queryItemValue("kind");
        if (kind == "html")
            return {200, "text/html", "<html><body>维护中</body></html>"};
        if (kind == "cut")
            return {200, "text/html", R"({"result":0,"data":{"list":{"0":)", 400};
        if (kind == "array")
            return {200, "text/html", "[]"};
        if (kind == "status")
            return {502, "text/html", "Bad Gateway"};
        return {200, "text/html", R"({"result":0,"data":{"ok":1}})"};
    });
    const QString kinds[] = {"html", "cut", "array", "status", "fine"};
    Outcome outcomes[5];
    for (int i = 0; i < 5; ++i)
        QOVADotNetClient::sharedClient()->getWithParam(Manager::constructParamWithMethod("x", {{"kind", kinds[i]}}),
                                                       outcomes[i].block());
    runUntilIdle();
    // Each of the four bad replies ends in one completion with the weak-network text and no data,
    // whatever was wrong with it.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(outcomes[i].calls, 1) << i;
        ASSERT_TRUE(outcomes[i].error.has_value()) << i;
        EXPECT_EQ(outcomes[i].error->message, kWeakNetworkText) << i;
        EXPECT_TRUE(outcomes[i].data.isEmpty()) << i;
    }
    EXPECT_EQ(outcomes[4].calls, 1);
    EXPECT_FALSE(outcomes[4].error.has_value());
    EXPECT_EQ(outcomes[4].data.value("ok"), QVariant(qlonglong(1)));
}

} // namespace
