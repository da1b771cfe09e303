// Chat messages (their links, styled text and row heights), broadcast posts
// and votes, and feedback messages: the records that compare their author
// with the signed-in user of the global state.

#include "core/QOVAChatData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "core/RichTextSupport.h"
#include "core/TextHeight.h"
#include "platform/device/device_info.h"
#include "tests/core/record_fixtures.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using namespace recordfixtures;

// A screen 320 points wide, a signed-in user 9001 (a verified brand) and a
// stand-in for the UI kit's rich-text builder that records what it is asked
// and answers a paragraph of the text.
class ChatRecordTest : public testsupport::MainLoopTest {
protected:
    // One call the builder received. The link colour stays a null string when a record leaves the
    // choice to the builder.
    struct Call {
        QString text;
        ui::Font font;
        QString textColor;
        QString linkColor;
    };

    // The builder is installed before signIn, so every record built in a test goes through it. Its
    // answer carries the point size, the chosen colour and the escaped text, so a test can read
    // the colour back from html() as well as from calls.
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // The global state is made on first use and measures the screen then:
        // make it before this test changes the screen.
        QOVAGlobalInstance::sharedInstance();
        // The screen is saved whole and only screenWidth changes. The row-height numbers below are
        // all worked from a width of 320.
        savedDevice = device::info();
        device::Info phone = savedDevice;
        phone.screenWidth = 320;
        device::setInfo(phone);
        setRichTextBuilder([this](const QString& text, const ui::Font& font, const QString& textColor,
                                  const QString& linkColor) {
            // The lock is needed because the threaded test builds records on four threads at once,
            // and each of them calls this builder.
            std::lock_guard<std::mutex> lock(callsMutex);
            calls.append({text, font, textColor, linkColor});
            return std::make_shared<const ui::StyledText>(
                QStringLiteral("<p style='font-size:%1pt;color:%2'>%3</p>").arg(font.pointSize).arg(textColor, text.toHtmlEscaped()));
        });
        // User 9001 with brandAuth set. Messages whose userId is 9001 count as own, and feedback
        // takes this mark.
        signIn(9001, true);
    }
    // Clears the builder, the signed-in user and the screen change, so a later test inherits none
    // of them.
    void TearDown() override
    {
        setRichTextBuilder(nullptr);
        QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
        device::setInfo(savedDevice);
        MainLoopTest::TearDown();
    }

    // Puts a new user record in the global state on each call instead of editing the current one.
    // Records read it when they are built, so the call must come before the records it should
    // affect.
    static void signIn(qint64 userId, bool brandAuth)
    {
        auto me = std::make_shared<QOVAUserData>();
        me->userId = userId;
        me->brandAuth = brandAuth;
        QOVAGlobalInstance::sharedInstance()->setUserData(me);
    }

    // Colour of the builder's most recent call, or a null string before any call. Calls may come
    // from other threads, so this reads under the same lock.
    QString lastTextColor()
    {
        std::lock_guard<std::mutex> lock(callsMutex);
        return calls.isEmpty() ? QString() : calls.constLast().textColor;
    }

    std::mutex callsMutex;
    QList<Call> calls;
    device::Info savedDevice;
};

// Checks how each linked part of a message is read from its JSON.
TEST_F(ChatRecordTest, ReadsWhatAMessagePointsTo)
{
    const QOVAChatData message(parseJson(R"({"commentId": "9007199254740993", "userId": 5, "content": "看看这件",
        "image": {"url": "http://img.example.test/c/1.jpg", "width": "300", "height": 200.9},
        "order": {"orderId": "", "link": "qova://order"},
        "suit": {},
        "goods": {"goodsId": 42, "name": "碎花裙", "price": 99}})"));
    // 9007199254740993 is 2^53 + 1, which a double cannot hold. Matching it exactly shows the id
    // in the string is read as a 64-bit integer.
    EXPECT_EQ(message.commentId, 9007199254740993LL);
    EXPECT_EQ(message.suitPicUrl, "http://img.example.test/c/1.jpg");
    // The width "300" comes as text and the height 200.9 as a fraction. Both come back as whole
    // numbers, 300 and 200.
    EXPECT_EQ(message.picWidth(), 300);
    EXPECT_EQ(message.picHeight(), 200);
    EXPECT_FALSE(message.orderLinkData) << "an order without an id";
    // An empty outfit object still makes a link, with suitId and userId of 0. An order link, by
    // contrast, needs an orderId.
    ASSERT_TRUE(message.suitLinkData) << "an empty outfit object still links";
    EXPECT_EQ(message.suitLinkData->suitId, 0);
    EXPECT_EQ(message.suitLinkData->userId, 0);
    ASSERT_TRUE(message.goodsData);
    EXPECT_EQ(message.goodsData->goodsId, 42);

    const QOVAChatData order(parseJson(R"({"commentId": 1, "image": "http://img.example.test/plain.jpg",
        "order": {"orderId": 2016, "link": "", "status": "1"}})"));
    // The numeric orderId 2016 is kept as the text "2016", and the status "1" in text becomes the
    // integer 1.
    ASSERT_TRUE(order.orderLinkData);
    EXPECT_EQ(order.orderLinkData->orderId, "2016");
    EXPECT_EQ(order.orderLinkData->status, 1);
    EXPECT_EQ(order.suitPicUrl, "http://img.example.test/plain.jpg") << "the comment's picture when \"image\" is text";
    EXPECT_FALSE(order.suitLinkData);
    EXPECT_FALSE(order.goodsData);
    // The text "null" as an orderId also gives no order link.
    EXPECT_FALSE(QOVAChatData(parseJson(R"({"order": {"orderId": "null"}})")).orderLinkData);

    // The chat record writes the comment's form only.
    const QVariantMap written = message.outputAsDictionary();
    EXPECT_EQ(written.value("image").toString(), "http://img.example.test/c/1.jpg");
    EXPECT_FALSE(written.contains("goods"));
    EXPECT_FALSE(written.contains("suit"));
}

// Equality ignores author, time and content. The second constructor argument gives the id only
// when the JSON has none.
TEST_F(ChatRecordTest, MessagesAreEqualByIdAlone)
{
    const QOVAChatData first(parseJson(R"({"commentId": 7, "userId": 1, "created": 5, "content": "a"})"));
    const QOVAChatData second(parseJson(R"({"commentId": 7, "userId": 2, "created": 9, "content": "b"})"));
    EXPECT_TRUE(first.isEqual(second));
    EXPECT_FALSE(first.isEqual(QOVAChatData(parseJson(R"({"commentId": 8})"))));
    EXPECT_TRUE(first.isEqual(QOVAChatData(parseJson(R"({"userId": 3})"), 7))) << "the list key stands in for a missing id";
    // A commentId present in the JSON (9) wins over the given 7.
    EXPECT_EQ(QOVAChatData(parseJson(R"({"commentId": 9})"), 7).commentId, 9);
    // Same id, author and time as first, yet not equal: isEqual also compares the kind of record.
    EXPECT_FALSE(first.isEqual(QOVACommentData(parseJson(R"({"commentId": 7, "userId": 1, "created": 5})"))))
        << "a plain comment is no chat message";
}

// The colour is chosen when the record is built: #999999 when its userId matches the signed-in
// user, #000000 otherwise.
TEST_F(ChatRecordTest, OwnMessagesAreGrey)
{
    const QOVAChatData own(parseJson(R"({"commentId": 1, "userId": 9001, "content": "我的"})"));
    EXPECT_EQ(lastTextColor(), "#999999");
    const QOVAChatData other(parseJson(R"({"commentId": 2, "userId": 5, "content": "客服"})"));
    EXPECT_EQ(lastTextColor(), "#000000");
    ASSERT_FALSE(calls.isEmpty());
    // Chat text is styled in an 8-point system font, and the link colour is left to the builder.
    EXPECT_EQ(calls.constLast().font, ui::Font::systemFont(8));
    EXPECT_TRUE(calls.constLast().linkColor.isNull());
    ASSERT_TRUE(own.attributedString);

    // With no user signed in, a userId of 9001 no longer counts as own.
    QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
    const QOVAChatData unknown(parseJson(R"({"commentId": 3, "userId": 9001, "content": "谁"})"));
    EXPECT_EQ(lastTextColor(), "#000000") << "nobody's own while the signed-in user is unknown";

    // After signing in as user 5, the message from user 5 is own.
    signIn(5, false);
    QOVAChatData resent(parseJson(R"({"commentId": 4, "userId": 5})"));
    const int before = calls.size();
    // Setting the same text twice calls the builder twice. Feedback at the end of this file makes
    // only one call.
    resent.setContent("再发一次");
    resent.setContent("再发一次");
    EXPECT_EQ(calls.size(), before + 2) << "styled anew every time";
    EXPECT_EQ(lastTextColor(), "#999999");
    // Empty content gives no styled text.
    EXPECT_FALSE(QOVAChatData(parseJson(R"({"content": ""})")).attributedString);
}

TEST_F(ChatRecordTest, TheRowHeightAddsTimeTextPictureAndCard)
{
    // textWidth is 320 - 155 = 165. pictureHeight is (320 - 127) * 200 / 300 = 193 * 2 / 3, about
    // 128.67.
    const double textWidth = 320 - 155;
    const auto textHeight = [&](const QOVAChatData& chat) { return chat.attributedString->sizeThatFits(textWidth).height; };
    const double pictureHeight = (320 - 127) * 200.0 / 300.0;

    QOVAChatData oneLine(parseJson(R"({"commentId": 1, "userId": 5, "content": "好的"})"));
    // The text needs only one short line, so text + 20 stays under 40. The row then takes its
    // floor of 56.
    EXPECT_LT(textHeight(oneLine) + 20, 40) << "the case needs a text of one short line";
    EXPECT_EQ(heightForChatData(oneLine), 56);
    // heightForContent is the text height at 8 points and width 165, times 1.2, plus 10.
    EXPECT_DOUBLE_EQ(oneLine.heightForContent, measureTextHeight("好的", 8, textWidth) * 1.2 + 10);

    QOVAChatData picture(parseJson(R"({"commentId": 2, "image": {"url": "http://a/1.jpg", "width": 300, "height": 200}})"));
    // A message with no text still gets a heightForContent of 10. Its row is the picture height
    // plus 16, about 144.67.
    EXPECT_DOUBLE_EQ(picture.heightForContent, 10) << "without text";
    EXPECT_DOUBLE_EQ(heightForChatData(picture), pictureHeight + 16);

    QOVAChatData everything(parseJson(R"({"commentId": 3, "userId": 5, "content": "看看这件衣服怎么样，适合通勤吗？",
        "image": {"url": "http://a/1.jpg", "width": 300, "height": 200}, "goods": {"goodsId": 42}})"));
    everything.shouldShowTime = true;
    // Time row 36, then text plus 20, then the picture less 5, the 30 of the card, and 16 at the
    // bottom.
    EXPECT_DOUBLE_EQ(heightForChatData(everything), 36 + textHeight(everything) + 20 + pictureHeight - 5 + 30 + 16)
        << "a card under a picture takes its full height";

    QOVAChatData card(parseJson(R"({"commentId": 4, "userId": 5, "content": "订单的问题", "order": {"orderId": "9"}})"));
    // With no picture the card still adds 30 - 5. The row never drops below 56.
    EXPECT_DOUBLE_EQ(heightForChatData(card), std::max(56.0, textHeight(card) + 20 + 30 - 5 + 16));

    QOVAChatData local(parseJson(R"({"commentId": 5, "image": {"url": "abcd", "width": 100, "height": 100}})"));
    // "abcd" has 4 characters, so it is not taken as a picture and the row stays at 56.
    EXPECT_EQ(heightForChatData(local), 56) << "an address under 5 characters is no picture";
    local.commentImage = ui::Image::fromColor(ui::Color::red(), ui::Size{100, 100});
    // Once commentImage is set, the 100 by 100 picture is scaled to width 193, giving 193 + 16 =
    // 209.
    EXPECT_DOUBLE_EQ(heightForChatData(local), (320 - 127) + 16) << "a picture just sent";

    // Reading measures before the picture is known; completing the message measures again.
    QOVAChatData timed(parseJson(R"({"commentId": 6, "content": "早"})"));
    timed.shouldShowTime = true;
    // Setting shouldShowTime after reading leaves the stored 56 in place. Only
    // loadHeightForContent measures again, and then it adds the 36 of the time row.
    EXPECT_EQ(timed.chatCellHeight, 56);
    timed.loadHeightForContent();
    EXPECT_DOUBLE_EQ(timed.chatCellHeight, heightForChatData(timed));
    EXPECT_DOUBLE_EQ(timed.chatCellHeight, 36 + textHeight(timed) + 20 + 16);

    // With no builder there is no styled text. The height then comes from measureTextHeight at 8
    // points and width 165.
    setRichTextBuilder(nullptr);
    const QOVAChatData plain(parseJson(R"({"commentId": 7, "content": "没有样式的文字也有高度", "order": {"orderId": "1"}})"));
    EXPECT_DOUBLE_EQ(heightForChatData(plain),
                     std::max(56.0, measureTextHeight("没有样式的文字也有高度", 8, textWidth) + 20 + 30 - 5 + 16));
}

// Four threads read 20 messages and 20 feedback records each, while the main thread replaces the
// signed-in user with an equal one 20 times. Every read must see user 9001 with brandAuth set, so
// all 4 × 20 = 80 count as own.
TEST_F(ChatRecordTest, MessagesReadOnBackgroundThreadsSeeTheSignedInUser)
{
    std::atomic<int> own{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&own] {
            for (int i = 0; i < 20; ++i) {
                const QOVAChatData chat(QVariantMap{{"commentId", i}, {"userId", 9001}, {"content", "好"}});
                const QOVAFeedBackData feedback(QVariantMap{{"userId", 9001}, {"content", "好"}});
                if (chat.attributedString && chat.attributedString->html().contains("#999999") && feedback.brandAuth)
                    ++own;
            }
        });
    }
    for (int i = 0; i < 20; ++i)
        signIn(9001, true); // replaced while they read
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(own.load(), 80);
}

// Of keys 0 to 10, the items dropped are: key 0, a suit with an empty value; key 2, unknown type
// 6; key 3, not an object; key 5, an empty image; and key 7, empty text. The five left come in
// numeric key order (1, 4, 6, 8, 10). In text order "10" would sort before "4".
TEST_F(ChatRecordTest, APostKeepsItsItemsThatHaveAValue)
{
    const BroadcastData post(parseJson(R"({"broadcastId": 5, "userId": 7001, "userType": 16, "username": "店主",
        "title": "上新", "publishTime": "1773000000", "coupons": {"0": {"couponId": 3}},
        "content": {
            "0": {"type": 2, "value": {}},
            "1": {"type": 1, "value": 12},
            "2": {"type": 6, "value": "x"},
            "3": "not an item",
            "10": {"type": 5, "value": {"voteId": 8, "title": "选哪件", "isVoted": 0,
                   "options": {"1": {"optionId": 2, "name": "乙", "voteCount": "3", "percent": 60}, "0": {"optionId": 1, "name": "甲"}}}},
            "4": {"type": 3, "value": {"goodsId": 42, "image": "g.jpg"}},
            "5": {"type": 4, "value": {"image": ""}},
            "6": {"type": 4, "value": {"image": "p.jpg", "width": 300, "height": 200}},
            "7": {"type": 1, "value": ""},
            "8": {"type": 2, "value": {"suitId": 9, "userId": 7001}}
        }})"));
    // The shopkeeper is read from the post's own object, with username giving userNickname, and
    // publishTime is read from text.
    ASSERT_TRUE(post.shopKeeper);
    EXPECT_EQ(post.shopKeeper->userId, 7001);
    EXPECT_EQ(post.shopKeeper->userNickname, "店主");
    EXPECT_TRUE(post.shopKeeper->ownerInfoData) << "the post's object read whole as a shopkeeper";
    EXPECT_EQ(post.publishTime, 1773000000);
    EXPECT_EQ(post.couponsArray.size(), 1);

    ASSERT_EQ(post.contentArray.size(), 5);
    EXPECT_EQ(post.contentArray.at(0)->type, BroadcastContentData::Text);
    // The number 12 given as a text item is kept as the string "12".
    EXPECT_EQ(std::get<QString>(post.contentArray.at(0)->contentData), "12");
    EXPECT_EQ(std::get<std::shared_ptr<QOVAGoodsData>>(post.contentArray.at(1)->contentData)->goodsId, 42);
    EXPECT_EQ(std::get<std::shared_ptr<ExtraImageData>>(post.contentArray.at(2)->contentData)->imageUrl, "p.jpg");
    EXPECT_EQ(std::get<std::shared_ptr<QOVASuitData>>(post.contentArray.at(3)->contentData)->suitId, 9);
    const auto vote = std::get<std::shared_ptr<BroadcastVoteData>>(post.contentArray.at(4)->contentData);
    EXPECT_EQ(vote->voteResult, 0) << "not voted";
    // Options are ordered by key as well, so "0" (甲) comes first although it is written second.
    // The voteCount "3" in text becomes 3.
    ASSERT_EQ(vote->optionArray.size(), 2);
    EXPECT_EQ(vote->optionArray.at(0)->name, "甲");
    EXPECT_EQ(vote->optionArray.at(1)->voteCount, 3);
    EXPECT_EQ(vote->optionArray.at(1)->percent, 60);
}

// clone takes title, voteResult and options from the answer but leaves selectVoteOption and
// shouldShowVoteAnimate untouched.
TEST_F(ChatRecordTest, AVoteTakesTheAnswerOfTheServiceButKeepsItsScreenState)
{
    BroadcastVoteData shown(parseJson(R"({"voteId": 8, "title": "旧", "options": {"0": {"optionId": 1}}})"));
    shown.selectVoteOption = 2;
    shown.shouldShowVoteAnimate = true;
    const BroadcastVoteData answer(parseJson(R"({"voteId": 8, "title": "选哪件", "isVoted": "2",
        "options": {"0": {"optionId": 1, "voteCount": 4}, "1": {"optionId": 2, "voteCount": 6}}})"));
    shown.clone(answer);
    EXPECT_EQ(shown.title, "选哪件");
    // isVoted "2", given as text, becomes voteResult 2. A vote without isVoted reads as 0.
    EXPECT_EQ(shown.voteResult, 2);
    ASSERT_EQ(shown.optionArray.size(), 2);
    // Pointer equality: clone shares the answer's option records instead of copying them.
    EXPECT_EQ(shown.optionArray.at(1), answer.optionArray.at(1)) << "the same option records";
    EXPECT_EQ(shown.selectVoteOption, 2);
    EXPECT_TRUE(shown.shouldShowVoteAnimate);
}

// A new row starts as Post. The SeenSeparator mark is not written by outputAsDictionary, so a row
// read back from it is a Post again, while the other fields survive.
TEST_F(ChatRecordTest, ABroadcastRowFromACacheIsAPost)
{
    QOVABroadcastData separator;
    EXPECT_EQ(separator.backUpType, QOVABroadcastData::Post);
    separator.backUpType = QOVABroadcastData::SeenSeparator;
    separator.broadcastID = 3;
    separator.socialShowType = 4;
    separator.image = "b.jpg";
    const QOVABroadcastData cached(separator.outputAsDictionary());
    EXPECT_EQ(cached.backUpType, QOVABroadcastData::Post) << "the separator mark is not written";
    EXPECT_EQ(cached.socialShowType, 4);
    EXPECT_EQ(cached.image, "b.jpg");
    EXPECT_EQ(cached.broadcastID, 3);
}

// The records come from the feedback.json fixture. Element "0" takes brandAuth from the signed-in
// user, whose mark is set in SetUp.
TEST_F(ChatRecordTest, FeedbackTakesTheSignedInUsersMarkAndAStyledText)
{
    const auto list = safeDictionaryForKey(replyData("feedback.json"), "list").value_or(QVariantMap());
    const QOVAFeedBackData mine(safeDictionaryForKey(list, "0").value_or(QVariantMap()));
    EXPECT_TRUE(mine.brandAuth) << "the signed-in user's own mark";
    EXPECT_FLOAT_EQ(mine.picWidth, 640);
    EXPECT_FLOAT_EQ(mine.picHeight, 480);
    ASSERT_TRUE(mine.attributedString);
    // Feedback text is styled in #3F3F3F with links in #0000FF, in an 8-point system font.
    EXPECT_EQ(calls.constLast().textColor, "#3F3F3F");
    EXPECT_EQ(calls.constLast().linkColor, "#0000FF");
    EXPECT_EQ(calls.constLast().font, ui::Font::systemFont(8));

    const QOVAFeedBackData narrow(safeDictionaryForKey(list, "1").value_or(QVariantMap()));
    // A width of 0 and, in the next record, a height of 5 both end in a 100 by 100 picture.
    EXPECT_FLOAT_EQ(narrow.picWidth, 100) << "a width of 0";
    EXPECT_FLOAT_EQ(narrow.picHeight, 100);
    const QOVAFeedBackData flat(safeDictionaryForKey(list, "2").value_or(QVariantMap()));
    EXPECT_FLOAT_EQ(flat.picWidth, 100) << "a height of 5";
    EXPECT_FALSE(flat.attributedString) << "no styled form without text";

    const QOVAFeedBackData answer(parseJson(R"({"userId": 12, "adminUserId": 3, "brandAuth": 1, "content": "好的"})"));
    // A message with adminUserId is an answer from the service. It gets no brandAuth even though
    // its JSON sends 1.
    EXPECT_FALSE(answer.brandAuth) << "an answer of the service team; the sent mark is not read";
    // The same record loses its mark when the user has no brandAuth, and again when nobody is
    // signed in.
    signIn(9001, false);
    EXPECT_FALSE(QOVAFeedBackData(safeDictionaryForKey(list, "0").value_or(QVariantMap())).brandAuth);
    QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
    EXPECT_FALSE(QOVAFeedBackData(safeDictionaryForKey(list, "0").value_or(QVariantMap())).brandAuth);

    QOVAFeedBackData edited;
    const int before = calls.size();
    edited.setContent("第一句");
    // Unlike chat messages, feedback skips the builder when the text is unchanged, so only one
    // call is added here.
    edited.setContent("第一句");
    EXPECT_EQ(calls.size(), before + 1) << "the same text is not styled again";
    edited.setContent("第二句");
    EXPECT_EQ(calls.constLast().text, "第二句");
}

} // namespace
