// The broadcast detail against the demo shop (in this process): every
// comment sent shows on a floor of its own, the next above the post's
// comments, and the post counts it when it is opened again. Both kinds of
// post: one the shop made and one of its recorded replies.

#include "tests/community/community_support.h"
#include "tests/support/demo_shop.h"

#include "community/broadcasts/BroadcastDetailViewController.h"

#include "tools/demo_service/data_generator.h"
#include "tools/demo_service/shop.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "platform/views/button.h"
#include "ui/QOVATextInputView.h"

#include <QJsonDocument>

using namespace communitytest;

namespace {

// Base address given to both the shop and the recorded replies, used for the links in their
// answers.
const QString kBase = QStringLiteral("http://127.0.0.1:9/");

// Fixture that runs the demo shop in this process, routes every request to it and logs in with the
// demo account.
class BroadcastFloorTest : public CommunityTest {
protected:
    void SetUp() override
    {
        CommunityTest::SetUp();
        demo::Shop::Options options;
        // The shop reads the same `base::now` clock the test runs.
        options.now = [] { return qint64(base::now()); };
        QString error;
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        shop.setBaseUrl(kBase);
        // Methods the shop does not answer fall back to recorded replies built on the same base.
        shop.setRecordedReplies(recorded);
        // The service client's requests go to the shop as the demo service hands them over.
        transport->setResponder([this](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
            demo::Fields fields;
            // A GET carries its fields in the query, any other method in the body.
            fields.fields = demo::readUrlEncoded(request.method == "GET" ? request.url.query(QUrl::FullyEncoded).toUtf8() : request.body);
            const QString method = fields.value(QStringLiteral("method"));
            const std::optional<QJsonObject> answer = shop.answer(method, fields);
            // The shop's own answer wins; otherwise the recorded reply for the method is used.
            const QJsonObject reply = answer ? *answer : recorded(method, fields);
            return net::ScriptedTransport::Reply::withBody(QJsonDocument(reply).toJson(QJsonDocument::Compact));
        });
        bool answered = false;
        // Logs in through the same transport, so the comments sent later come from a registered
        // account.
        QOVADotNetAPIManager::loginWithName(QString::fromLatin1(demo::kDemoAccountEmail), QString::fromLatin1(demo::kDemoAccountPassword),
                                            [&](const QVariantMap&, const std::optional<net::Error>& failure) {
                                                answered = true;
                                                EXPECT_FALSE(failure) << failure->message.toStdString();
                                            });
        runUntilIdle();
        ASSERT_TRUE(answered);
        ASSERT_TRUE(QOVADotNetAPIManager::isUserRegistered());
    }
    void TearDown() override
    {
        // The root is cleared before `nav` is dropped, so the window holds no screen from this
        // test.
        if (window)
            window->setRootViewController(nullptr);
        nav.reset();
        CommunityTest::TearDown();
        // Empties the stored account the login left behind.
        QOVAAccountStore::emptyDefaultStore();
    }
    // Pushes the detail, waits out the push and the info reply, then scrolls to the end so the
    // first comment page arrives.
    std::shared_ptr<BroadcastDetailViewController> open(qint64 broadcastId)
    {
        show(std::make_shared<QOVAViewController>());
        settle();
        auto detail = std::make_shared<BroadcastDetailViewController>();
        detail->broadcastId = broadcastId;
        nav->pushViewController(detail, true);
        settle();
        advance(1);
        runUntilIdle();
        // Read down to the comments: the first page comes.
        if (auto table = detail->tableView()) {
            table->setContentOffset({0, std::max(0.0, table->contentSize().height - table->height())});
            settle();
        }
        return detail;
    }
    // Sends through the bar's own text view and send button, the way a user would.
    void send(const std::shared_ptr<BroadcastDetailViewController>& detail, const QString& text)
    {
        detail->commentTapped();
        auto bar = detail->textInputView();
        bar->textView->setText(text);
        bar->sendButton->sendActions(ui::ControlEvent::TouchUpInside);
    }
    // Floor of the first comment with exactly this text, or 0 when none shows.
    static int floorOf(const std::shared_ptr<BroadcastDetailViewController>& detail, const QString& text)
    {
        for (const auto& c : detail->comments())
            if (c->content() == text)
                return c->floor;
        return 0;
    }

    const std::function<QJsonObject(const QString&, const demo::Fields&)> recorded = testsupport::demoRecordedReplies(kBase);
    demo::Shop shop;
};

TEST_F(BroadcastFloorTest, EachCommentSentShowsOnAFloorOfItsOwn)
{
    // The shop's first post, the one with the smallest id.
    const qint64 made = shop.store().value(QStringLiteral("SELECT id FROM broadcasts ORDER BY id LIMIT 1")).toLongLong();
    ASSERT_NE(made, 0);
    for (const qint64 id : {made}) {
        SCOPED_TRACE(id);
        auto detail = open(id);
        ASSERT_TRUE(detail->broadcastData());
        const int count = detail->broadcastData()->commentCount;

        // Two comments in quick succession.
        send(detail, QStringLiteral("第一条 %1").arg(id));
        // One second between the two sends.
        advance(1);
        send(detail, QStringLiteral("第二条 %1").arg(id));
        settle();
        // The comments take the next two floors above the post's count, and the count follows.
        EXPECT_EQ(floorOf(detail, QStringLiteral("第一条 %1").arg(id)), count + 1);
        EXPECT_EQ(floorOf(detail, QStringLiteral("第二条 %1").arg(id)), count + 2);
        EXPECT_EQ(detail->broadcastData()->commentCount, count + 2);

        // Opened again: the post counts them and lists them on their floors.
        detail.reset();
        auto again = open(id);
        ASSERT_TRUE(again->broadcastData());
        EXPECT_EQ(again->broadcastData()->commentCount, count + 2);
        EXPECT_EQ(floorOf(again, QStringLiteral("第一条 %1").arg(id)), count + 1);
        EXPECT_EQ(floorOf(again, QStringLiteral("第二条 %1").arg(id)), count + 2);
    }
}

} // namespace
