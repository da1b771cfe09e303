/*
 * Tests the API manager's multipart uploads: the feedback call with text fields and an optional
 * picture, the generic multipart post and its transport-failure policy, the cloud storage image
 * upload, and how the upload host is chosen. Each test queues a reply on the ServiceTest fixture's
 * scripted transport, calls a static manager method with an Outcome's block, and runs the event
 * loop until idle. It then inspects the recorded request. A local helper splits the recorded body
 * at its boundary so the checks can look at each part's headers and content in order. Picture
 * bytes are compared against CommonUtils' compression of the same image.
 */
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "tests/api/api_test_support.h"

#include <QImage>
#include <QRegularExpression>

namespace {

using apitest::Outcome;
using Manager = QOVADotNetAPIManager;

// Builds a 24x16 gradient picture so the upload carries real pixel data; it is built the same way
// each time, so two compressions of it can be compared byte for byte.
ui::Image smallPicture()
{
    QImage pixels(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            pixels.setPixel(x, y, qRgb(x * 10, y * 15, 128));
    return ui::Image::fromQImage(pixels);
}

// The parts of a multipart body: (header block, content), by its boundary.
QList<QPair<QByteArray, QByteArray>> parts(const net::HttpRequest& request)
{
    const QByteArray type = request.header("Content-Type");
    const QByteArray prefix = "multipart/form-data; boundary=";
    if (!type.startsWith(prefix))
        return {};
    // The delimiter is "--" followed by the boundary token from the header, so "boundary=XyZ"
    // gives "--XyZ".
    const QByteArray delimiter = "--" + type.mid(prefix.size());
    QList<QPair<QByteArray, QByteArray>> out;
    // Cuts the body at every delimiter. Chunk 0 is whatever precedes the first delimiter, and the
    // last chunk is what follows the final one. A body with two parts has three delimiters and so
    // four chunks, of which only indexes 1 and 2 are parts.
    const QList<QByteArray> chunks = [&] {
        QList<QByteArray> list;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = request.body.indexOf(delimiter, from);
            if (at < 0)
                break;
            list << request.body.mid(from, at - from);
            from = at + delimiter.size();
        }
        list << request.body.mid(from);
        return list;
    }();
    // A closed body ends with the delimiter followed by "--\r\n", so the text left after the last
    // delimiter must be exactly that.
    EXPECT_EQ(chunks.last(), "--\r\n") << "closed by the last boundary";
    // Starts at 1 and stops before the last chunk, so the preamble and the closing "--\r\n" are
    // never treated as parts.
    for (qsizetype i = 1; i + 1 < chunks.size(); ++i) {
        const QByteArray& chunk = chunks.at(i); // "\r\nheaders\r\n\r\ncontent\r\n"
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        // Headers run from offset 2, after the leading CRLF, up to the blank line; content starts
        // 4 bytes after it and drops the trailing CRLF. For "\r\nH\r\n\r\nC\r\n" (size 10) the
        // split is 3, giving headers mid(2, 1) = "H" and content mid(7, 10-3-4-2 = 1) = "C".
        out.append({chunk.mid(2, split - 2), chunk.mid(split + 4, chunk.size() - split - 4 - 2)});
    }
    return out;
}

class PictureUploadTest : public apitest::ServiceTest {};

TEST_F(PictureUploadTest, MultipartMethodSendsTextFieldsThenThePicture)
{
    // Values go in under the "uerId" and "session" keys before the call; the name check below
    // expects both "session" and "userId" fields in the body.
    base::UserDefaults::standard().setObject("uerId", qlonglong(42));
    base::UserDefaults::standard().setObject("session", "abc");
    reply(apitest::fixture("feedback_send.json"));
    const ui::Image picture = smallPicture();
    Outcome outcome;
    // The order id is empty here, and the expected field names below leave "orderId" out.
    Manager::sendFeedBackWithContent("衣服有点小", picture, "", outcome.block());
    runUntilIdle();

    ASSERT_EQ(transport->requestCount(), 1);
    const net::HttpRequest request = transport->requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url.path(), "/api.php");
    EXPECT_EQ(request.header("Accept"), "text/html");
    const auto all = parts(request);
    QStringList names;
    for (const auto& [headers, content] : all)
        names << QRegularExpression(R"re(name="([^"]*)")re").match(QString::fromUtf8(headers)).captured(1);
    // Fields in the order of the parameter encoding, "orderId" left out (empty), then the file.
    EXPECT_EQ(names, QStringList({"content", "deviceType", "fromPageId", "method", "session", "userId", "version", "image"}));
    // Part 0 must carry the text as its UTF-8 bytes.
    EXPECT_EQ(all.value(0).second, QString("衣服有点小").toUtf8());
    EXPECT_EQ(all.value(3).second, "feedback.send");
    // The file part names itself "image" in both name and filename, with type image/jpeg.
    EXPECT_EQ(all.value(7).first,
              "Content-Disposition: form-data; name=\"image\"; filename=\"image\"\r\nContent-Type: image/jpeg");
    EXPECT_EQ(all.value(7).second, CommonUtils::imageDataCompressedWithPrimitiveImage(picture));

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.error.has_value());
    // The id must arrive as an exact qlonglong; a double could not hold 9007199254740993 without
    // rounding.
    EXPECT_EQ(outcome.data.value("feedbackId"), QVariant(qlonglong(9007199254740993)));
}

TEST_F(PictureUploadTest, WithoutAPictureOnlyTextFields)
{
    // The service_error fixture reports an error code and also carries data; the checks below
    // expect both to reach the block.
    reply(apitest::fixture("service_error.json"));
    Outcome outcome;
    Manager::sendFeedBackWithContent("hi", ui::Image(), "1001", outcome.block());
    runUntilIdle();
    // value(0) yields an empty request when none was recorded; parts() then returns an empty list,
    // so the ASSERT below fails cleanly instead of indexing out of range.
    const auto all = parts(transport->requests().value(0));
    ASSERT_FALSE(all.isEmpty());
    for (const auto& [headers, content] : all)
        EXPECT_FALSE(headers.contains("filename")) << headers.constData();
    // The orderId field may sit at any position; it only has to appear once with the content
    // "1001".
    bool orderSent = false;
    for (const auto& [headers, content] : all)
        orderSent = orderSent || (headers.contains("name=\"orderId\"") && content == "1001");
    EXPECT_TRUE(orderSent);
    // A service error still delivers the data.
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->code, 3);
    EXPECT_EQ(outcome.data.value("retry"), QVariant(qlonglong(1)));
}

TEST_F(PictureUploadTest, TransportFailuresRewordedOrAsTheyCame)
{
    const net::Error timeout{net::kNetworkErrorDomain, 4, QStringLiteral("请求超时。")};
    transport->enqueue(net::ScriptedTransport::Reply::failing(timeout));
    Outcome feedback;
    Manager::sendFeedBackWithContent("hi", ui::Image(), "", feedback.block());
    runUntilIdle();
    ASSERT_TRUE(feedback.error.has_value());
    // The whole error, including domain, code and message, must compare equal to the transport's
    // error.
    EXPECT_EQ(*feedback.error, timeout) << "feedback.send passes the platform's error on";

    transport->enqueue(net::ScriptedTransport::Reply::failing(timeout));
    Outcome reworded;
    // With the Reworded policy the domain and code are kept but the message becomes
    // kWeakNetworkText, and no data is handed on.
    Manager::postMultipartWithParam(Manager::constructParamWithMethod("chat.send"), {},
                                    QOVADotNetClient::TransportFailure::Reworded, reworded.block());
    runUntilIdle();
    ASSERT_TRUE(reworded.error.has_value());
    EXPECT_EQ(*reworded.error, net::Error({net::kNetworkErrorDomain, 4, kWeakNetworkText}));
    EXPECT_TRUE(reworded.data.isEmpty());
}

TEST_F(PictureUploadTest, CloudStorageUpload)
{
    const ui::Image picture = smallPicture();
    // uploadQiniuImage posts to this address rather than to the API host.
    QOVAGlobalInstance::sharedInstance()->qBoxUploadUrl = "http://upload.test/";

    // No token held: no "token" field.
    reply(apitest::fixture("cloud_upload.json"), 200, "application/json");
    Outcome first;
    Manager::uploadQiniuImage(picture, "suit/42/abc_10.jpg", first.block());
    runUntilIdle();
    ASSERT_EQ(transport->requestCount(), 1);
    net::HttpRequest request = transport->requests().at(0);
    EXPECT_EQ(request.url.toString(), "http://upload.test/");
    EXPECT_EQ(request.method, "POST");
    auto all = parts(request);
    // Without a token there are exactly two parts, in the order key then file.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0).first, "Content-Disposition: form-data; name=\"key\"");
    EXPECT_EQ(all.at(0).second, "suit/42/abc_10.jpg");
    EXPECT_EQ(all.at(1).first, "Content-Disposition: form-data; name=\"file\"; filename=\"file\"\r\nContent-Type: image/jpeg");
    EXPECT_EQ(all.at(1).second, CommonUtils::imageDataCompressedWithPrimitiveImage(picture));
    // The storage reply has no "result" and no "data": no error, empty data.
    EXPECT_EQ(first.calls, 1);
    EXPECT_FALSE(first.error.has_value());
    EXPECT_TRUE(first.data.isEmpty());

    // With a token; a reply with "data" hands it on.
    QOVAGlobalInstance::sharedInstance()->qBoxUploadToken = "tok:en";
    // The reply is declared text/html yet is still read as JSON, and its "data" object reaches the
    // block.
    reply(R"({"data":{"url":"http://img.test/x.jpg"}})", 200, "text/html");
    Outcome second;
    Manager::uploadQiniuImage(picture, "comment/42/def_11.jpg", second.block());
    runUntilIdle();
    all = parts(transport->requests().at(1));
    // With a token set, the token part sits between key and file, at index 1.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(1).first, "Content-Disposition: form-data; name=\"token\"");
    EXPECT_EQ(all.at(1).second, "tok:en");
    EXPECT_EQ(second.data, QVariantMap({{"url", "http://img.test/x.jpg"}}));

    // No picture: fields only. A failure is reworded.
    transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 1, "refused"}));
    Outcome third;
    Manager::uploadQiniuImage(ui::Image(), "k", third.block());
    runUntilIdle();
    // The token is still set from the previous step, so with no picture the two parts are key and
    // token.
    EXPECT_EQ(parts(transport->requests().at(2)).size(), 2);
    ASSERT_TRUE(third.error.has_value());
    EXPECT_EQ(third.error->message, kWeakNetworkText);
}

TEST_F(PictureUploadTest, UploadHostFollowsTheAnnouncedAddress)
{
    // An empty or unparsable upload address falls back to the shared client's base URL. A valid
    // address is used with a trailing slash appended.
    QOVAGlobalInstance::sharedInstance()->qBoxUploadUrl.clear();
    EXPECT_EQ(Manager::uploadBaseURL(), QOVADotNetClient::sharedClient()->baseUrl());
    QOVAGlobalInstance::sharedInstance()->qBoxUploadUrl = "not a url";
    EXPECT_EQ(Manager::uploadBaseURL(), QOVADotNetClient::sharedClient()->baseUrl());
    QOVAGlobalInstance::sharedInstance()->qBoxUploadUrl = "https://up.storage.test/v1";
    EXPECT_EQ(Manager::uploadBaseURL(), QUrl("https://up.storage.test/v1/"));
}

} // namespace
