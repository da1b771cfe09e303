// Comments (with their styled text and measured heights), goods reviews and
// the seams they read through: the rich-text builder and the signed-in user.

#include "core/QOVACommentData.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAUserData.h"
#include "core/RichTextSupport.h"
#include "core/SignedInUser.h"
#include "core/TextHeight.h"
#include "platform/device/device_info.h"
#include "tests/core/record_fixtures.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

using namespace recordfixtures;

// Returns the entry under key from the "commentList" of comments.json. When either is missing, it
// returns an empty map.
QVariantMap commentElement(const QString& key)
{
    const auto list = safeDictionaryForKey(replyData("comments.json"), "commentList").value_or(QVariantMap());
    return safeDictionaryForKey(list, key).value_or(QVariantMap());
}

// Stands in for the UI kit's rich-text label: records what it is asked and
// answers a styled text naming the text and the colour.
class CommentTest : public testsupport::MainLoopTest {
protected:
    // One call the builder received. The link colour is a null string when the record leaves it to
    // the builder.
    struct Call {
        QString text;
        ui::Font font;
        QString textColor;
        QString linkColor;
    };

    // The builder answers "colour|text", so styled() shows both the colour chosen and the text
    // styled.
    void SetUp() override
    {
        testsupport::MainLoopTest::SetUp();
        savedDevice = device::info();
        setRichTextBuilder([this](const QString& text, const ui::Font& font, const QString& textColor,
                                  const QString& linkColor) {
            std::lock_guard<std::mutex> lock(callsMutex);
            calls.append({text, font, textColor, linkColor});
            return std::make_shared<const ui::StyledText>(textColor + "|" + text);
        });
        // Signed-in id 0 means nobody is signed in, so no comment is own unless a test signs in.
        setSignedInUserId(0);
    }
    void TearDown() override
    {
        setRichTextBuilder(nullptr);
        setSignedInUserId(0);
        device::setInfo(savedDevice);
        testsupport::MainLoopTest::TearDown();
    }

    // "(absent)" tells a missing styled text apart from one whose html is empty.
    static QString styled(const QOVACommentData& comment)
    {
        return comment.attributedString ? comment.attributedString->html() : QStringLiteral("(absent)");
    }

    std::mutex callsMutex;
    QList<Call> calls;
    device::Info savedDevice;
};

TEST_F(CommentTest, ReadsEachFieldFromItsKeyOrItsFallback)
{
    // The key is passed as the fallback id. The userAvatar, floor and picture sizes come from the
    // fixture entry.
    const QOVACommentData comment(commentElement("9007199254740993"), 9007199254740993LL);
    EXPECT_EQ(comment.commentId, 9007199254740993LL) << "the list key stands in for a missing id";
    EXPECT_EQ(comment.userId, 77);
    EXPECT_EQ(comment.userNickname, "某人");
    EXPECT_EQ(comment.userAvatar, "http://img.example.test/a/77.jpg");
    EXPECT_EQ(comment.created, 5);
    EXPECT_EQ(comment.content(), "好看[微笑] http://shop.example.test/i/1");
    EXPECT_TRUE(comment.brandAuth);
    EXPECT_EQ(comment.userType, 2);
    EXPECT_EQ(comment.floor, 3);
    EXPECT_EQ(comment.suitPicUrl, "http://img.example.test/suit/12.jpg");
    EXPECT_EQ(comment.picWidth(), 6.0f);
    EXPECT_EQ(comment.picHeight(), 7.0f);

    const QOVACommentData theme(commentElement("501"), 501);
    EXPECT_EQ(theme.userAvatar, "http://img.example.test/a/2.jpg") << "the fallback only for a missing avatar";
    EXPECT_EQ(theme.content(), "这期主题很棒");
    EXPECT_EQ(theme.created, 1773500000);
    EXPECT_EQ(theme.picWidth(), 200.0f) << "read in whole points";
    EXPECT_EQ(theme.picHeight(), 300.0f);
}

// With param2 "12" and param1 34: type 2 gives suitId 12 and suitUserId 34, type 1 gives
// suitMediaId 34, and types 0 and 4 leave all three at 0.
TEST_F(CommentTest, TargetIdsDependOnWhatWasCommentedOn)
{
    struct Case {
        int type;
        qint64 suitId, suitUserId;
        int suitMediaId;
    } const cases[] = {{2, 12, 34, 0}, {1, 0, 0, 34}, {0, 0, 0, 0}, {4, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QOVACommentData comment(QVariantMap{{"type", c.type}, {"param2", "12"}, {"param1", 34}});
        EXPECT_EQ(comment.commentType, c.type);
        EXPECT_EQ(comment.suitId, c.suitId);
        EXPECT_EQ(comment.suitUserId, c.suitUserId);
        EXPECT_EQ(comment.suitMediaId, c.suitMediaId);

        // Writing and reading back gives the same ids, so what is written holds enough to rebuild
        // them for each type.
        const QOVACommentData copy(comment.outputAsDictionary());
        EXPECT_EQ(copy.suitId, c.suitId);
        EXPECT_EQ(copy.suitUserId, c.suitUserId);
        EXPECT_EQ(copy.suitMediaId, c.suitMediaId);
    }
}

TEST_F(CommentTest, GivenIdOnlyForACommentWithoutOne)
{
    // The fallback 9 fills a missing id and an id of 0. An id given as text ("4") is read and wins
    // over 9.
    EXPECT_EQ(QOVACommentData(parseJson(R"({"content": "x"})"), 9).commentId, 9);
    EXPECT_EQ(QOVACommentData(parseJson(R"({"commentId": 0})"), 9).commentId, 9);
    EXPECT_EQ(QOVACommentData(parseJson(R"({"commentId": "4"})"), 9).commentId, 4);
}

TEST_F(CommentTest, StyledTextInTheCommentLook)
{
    // A null "content" falls back to "comment". The text is styled in #666666 with an 8-point
    // system font.
    const QOVACommentData comment(parseJson(R"({"content": null, "comment": "hi"})"));
    EXPECT_EQ(comment.content(), "hi");
    EXPECT_EQ(styled(comment), "#666666|hi");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].font, ui::Font::systemFont(8));
    EXPECT_EQ(calls[0].textColor, "#666666");
    EXPECT_TRUE(calls[0].linkColor.isNull()) << "the builder's own link colour";

    // The text "null" in "comment" counts as empty. The record keeps heightForContent 10 and never
    // asks the builder.
    const QOVACommentData silent(parseJson(R"({"content": "", "comment": "null"})"));
    EXPECT_TRUE(silent.content().isEmpty());
    EXPECT_FALSE(silent.attributedString);
    EXPECT_EQ(silent.heightForContent, 10);
    EXPECT_EQ(calls.size(), 1) << "no styled text is asked for an empty text";
}

TEST_F(CommentTest, NewTextGetsANewStyledForm)
{
    QOVACommentData comment(parseJson(R"({"content": "first"})"));
    calls.clear();
    // setContent with the same text makes no builder call. New text is styled again, and a null
    // text clears the styled form.
    comment.setContent("first");
    EXPECT_TRUE(calls.isEmpty()) << "an unchanged text keeps its styled form";
    comment.setContent("second");
    EXPECT_EQ(styled(comment), "#666666|second");
    comment.setContent(QString());
    EXPECT_FALSE(comment.attributedString);
}

TEST_F(CommentTest, NoStyledTextWithoutABuilder)
{
    // Without a builder the content is still read; only the styled form is missing.
    setRichTextBuilder(nullptr);
    const QOVACommentData comment(parseJson(R"({"content": "hi"})"));
    EXPECT_FALSE(comment.attributedString);
    EXPECT_EQ(comment.content(), "hi");
}

TEST_F(CommentTest, HeightOfTheTextInTheScreenWidthLessNinety)
{
    const QString text = QString("面料柔软舒适，版型修身显瘦，适合春夏季节日常通勤与约会穿着。").repeated(4);
    const QOVACommentData shortComment(QVariantMap{{"content", "好看"}});
    const QOVACommentData longComment(QVariantMap{{"content", text}});
    // One line of 11-point text lies between 0.9 and 1.8 of its size, so heightForContent falls
    // between 19.9 and 29.8.
    EXPECT_GT(shortComment.heightForContent, 10 + 11 * 0.9) << "one line of 11-point text, plus 10";
    EXPECT_LT(shortComment.heightForContent, 10 + 11 * 1.8);
    // The long text repeats a sentence 4 times, so its height over the base 10 is more than four
    // short lines.
    EXPECT_GT(longComment.heightForContent, 10 + 4 * (shortComment.heightForContent - 10));
    // heightForContent is heightForWidth of the screen width less 90, measured when the record is
    // built.
    EXPECT_EQ(longComment.heightForWidth(int(mainScreenWidth() - 90)), longComment.heightForContent);
    EXPECT_GT(longComment.heightForWidth(100), longComment.heightForContent) << "narrower is taller";
    // An empty comment measures 10 at any width.
    EXPECT_EQ(QOVACommentData().heightForWidth(100), 10);

    device::Info narrow = savedDevice;
    narrow.screenWidth = 320;
    device::setInfo(narrow);
    // A record built after the screen narrows to 320 is taller, so the width is taken at
    // construction.
    EXPECT_GT(QOVACommentData(QVariantMap{{"content", text}}).heightForContent, longComment.heightForContent)
        << "measured in the main screen's width";
}

TEST_F(CommentTest, OwnCommentsAreTheSignedInUsers)
{
    setSignedInUserId(9007199254740993LL);
    // 9007199254740993 and 9007199254740992 are 2^53 + 1 and 2^53. They are equal as doubles, so
    // only a 64-bit comparison tells them apart.
    EXPECT_TRUE(QOVACommentData(parseJson(R"({"userId": "9007199254740993"})")).isSelf);
    EXPECT_FALSE(QOVACommentData(parseJson(R"({"userId": 9007199254740992})")).isSelf) << "compared in 64 bits";
    setSignedInUserId(0);
    EXPECT_FALSE(QOVACommentData(parseJson(R"({"userId": 0})")).isSelf) << "nobody signed in, nobody's own";
    EXPECT_FALSE(QOVACommentData(QVariantMap()).isSelf);

    setSignedInUserId(77);
    const QOVACommentData own(commentElement("9007199254740993"));
    EXPECT_TRUE(own.isSelf);
    // isSelf is not written out. When the record is read back under user 78 it is worked out
    // again, and comes out false.
    EXPECT_FALSE(own.outputAsDictionary().contains("isSelf"));
    setSignedInUserId(78);
    EXPECT_FALSE(QOVACommentData(own.outputAsDictionary()).isSelf) << "made again when read back";
}

// A comment just sent is the signed-in user's, with what the service's
// reply says of it: its id, its floor and the time the service stored; a
// reply without a time leaves the app's clock (whole seconds). Two comments
// sent within one second are two comments, not one.
TEST_F(CommentTest, ASentCommentTakesItsIdFloorAndTimeFromTheReply)
{
    // The user is set through the global state, not setSignedInUserId, because sentBySignedInUser
    // takes the id and nickname from that user.
    auto me = std::make_shared<QOVAUserData>();
    me->userId = 42;
    me->userNickname = QStringLiteral("小鹿");
    QOVAGlobalInstance::sharedInstance()->setUserData(me);
    // The clock reads 1773568801.9. A reply with no "created" gives 1773568801, whole seconds cut
    // down, and an empty reply also gives id 0 and floor 0.
    clock->setNow(1773568801.9);
    const struct {
        QVariantMap reply;
        qint64 commentId;
        int floor, created;
    } cases[] = {
        {{{"commentId", 901}, {"floor", 4}, {"created", 1773568799}}, 901, 4, 1773568799},
        {{{"commentId", "902"}, {"floor", 5}}, 902, 5, 1773568801},
        {{}, 0, 0, 1773568801},
    };
    for (const auto& c : cases) {
        const auto sent = QOVACommentData::sentBySignedInUser(QStringLiteral("好看"), c.reply);
        EXPECT_EQ(sent->commentId, c.commentId);
        EXPECT_EQ(sent->floor, c.floor);
        EXPECT_EQ(sent->created, c.created);
        EXPECT_TRUE(sent->isSelf);
        EXPECT_EQ(sent->userId, 42);
        EXPECT_EQ(sent->userNickname, QStringLiteral("小鹿"));
        EXPECT_EQ(sent->content(), QStringLiteral("好看"));
    }
    const auto first = QOVACommentData::sentBySignedInUser(QStringLiteral("一"), {{"commentId", 901}, {"created", 1773568801}});
    const auto second = QOVACommentData::sentBySignedInUser(QStringLiteral("二"), {{"commentId", 902}, {"created", 1773568801}});
    // Same author and same second but ids 901 and 902, so the two are not equal.
    EXPECT_FALSE(first->isEqual(*second));
    // The reply record takes the time from the reply too and has no quoted comment.
    const auto onPost = CommentReplyData::sentBySignedInUser(QStringLiteral("好看"), {{"commentId", 903}, {"created", 1773568799}});
    EXPECT_EQ(onPost->created, 1773568799);
    EXPECT_FALSE(onPost->replayComment);
    // Clears the user set above, which TearDown does not reset.
    QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
}

// Equality uses commentId, userId and created. Content is ignored, and a text id "1" matches 1.
TEST_F(CommentTest, EqualByIdCommenterAndTime)
{
    const QOVACommentData a(parseJson(R"({"commentId": 1, "userId": 2, "created": 3, "content": "a"})"));
    const QOVACommentData b(parseJson(R"({"commentId": 1, "userId": 2, "created": 3, "content": "b"})"));
    const QOVACommentData later(parseJson(R"({"commentId": 1, "userId": 2, "created": 4})"));
    const QOVACommentData otherUser(parseJson(R"({"commentId": 1, "userId": 5, "created": 3})"));
    const TaobaoGoodsCommentData review(parseJson(R"({"commentId": 1, "userId": 2, "created": 3})"));
    const CommentReplyData reply(parseJson(R"({"commentId": 1, "userId": 2, "created": 3})"));
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_FALSE(a.isEqual(later));
    EXPECT_FALSE(a.isEqual(otherUser));
    // The check is one-sided: a comment accepts a record derived from it, but the review and the
    // reply each require their own kind.
    EXPECT_TRUE(a.isEqual(review)) << "a derived record is a comment";
    EXPECT_FALSE(review.isEqual(a)) << "a comment is not a review";
    EXPECT_FALSE(reply.isEqual(a));
    EXPECT_FALSE(review.isEqual(reply));
    EXPECT_TRUE(reply.isEqual(CommentReplyData(parseJson(R"({"commentId": "1", "userId": 2, "created": 3})"))));
}

TEST_F(CommentTest, OutsideShopReviewKeepsItsTextPlain)
{
    // Text from outside the shop stays plain. It is never styled, so the builder is not called,
    // yet it is still measured.
    const TaobaoGoodsCommentData review(parseJson(R"({"content": "质量不错 http://x.test", "isFromTaobao": 1})"));
    EXPECT_EQ(review.content(), "质量不错 http://x.test");
    EXPECT_TRUE(review.isFromTaobao);
    EXPECT_FALSE(review.attributedString);
    EXPECT_GT(review.heightForContent, 10) << "measured like any comment";
    EXPECT_TRUE(calls.isEmpty());

    TaobaoGoodsCommentData later;
    // setContent after construction does not style it either.
    later.setContent("x");
    EXPECT_FALSE(later.attributedString);
}

TEST_F(CommentTest, QuotedReplyShowsOnlyWhatWasWrittenAfterTheName)
{
    // A quote that starts with 回复 and has an ASCII colon keeps only what follows the first colon.
    // Anything else is shown whole.
    struct Case {
        const char* quoted;
        const char* shown;
    } const cases[] = {
        {"回复某人:好看", "好看"},
        {"回复某人:好看:真的", "好看:真的"},  // up to the first colon only
        {"回复某人：好看", "回复某人：好看"}, // the full-width colon does not count
        {"回复某人", "回复某人"},
        {"某人:好看", "某人:好看"},           // not a reply
        {"回复:", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quoted);
        QVariantMap quoted{{"commentId", 1}, {"content", QString::fromUtf8(c.quoted)}};
        const CommentReplyData reply(QVariantMap{{"commentId", 2}, {"content", "谢谢"}, {"replyComment", quoted}});
        ASSERT_TRUE(reply.replayComment);
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_EQ(reply.replayComment->content(), shown);
        // The height matches a plain comment of the shown text, so the quote is measured after the
        // name is cut off.
        EXPECT_EQ(reply.replayComment->heightForContent, QOVACommentData(QVariantMap{{"content", shown}}).heightForContent);
        // The "回复:" case leaves empty text, so there is no styled form.
        EXPECT_EQ(styled(*reply.replayComment), shown.isEmpty() ? "(absent)" : "#666666|" + shown);
        EXPECT_EQ(reply.content(), "谢谢");
    }

    // A "replyComment" that is text rather than an object gives no quote.
    const CommentReplyData alone(parseJson(R"({"commentId": 2, "replyComment": "none"})"));
    EXPECT_FALSE(alone.replayComment);
    EXPECT_FALSE(alone.outputAsDictionary().contains("replyComment")) << "the quote is not written";
}

// Four threads each build 25 replies as user 77. Each must be own and carry a styled quote, so all
// 4 × 25 = 100 count.
TEST_F(CommentTest, ReadOnBackgroundThreads)
{
    setSignedInUserId(77);
    const QVariantMap dict = commentElement("9007199254740993");
    std::atomic<int> own{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                const CommentReplyData reply(QVariantMap{{"content", "回复某人:好"}, {"userId", 77}, {"replyComment", dict}});
                if (reply.isSelf && reply.replayComment && reply.replayComment->attributedString)
                    ++own;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(own.load(), 100);
}

// This fixture has no TearDown, so a test that changes the screen must restore it itself.
class GoodsReview : public testsupport::MainLoopTest {};

TEST_F(GoodsReview, ReadsPropertiesAndPicturesInKeyOrder)
{
    // The goods_reviews.json fixture. Entry "0" has the full set of fields, and entry "1" is bare.
    const auto list = safeDictionaryForKey(replyData("goods_reviews.json"), "commentList").value_or(QVariantMap());
    const QOVAGoodsCommentData review(safeDictionaryForKey(list, "0").value_or(QVariantMap()));
    EXPECT_EQ(review.commentId, 9007199254740993LL);
    EXPECT_EQ(review.createTime, 1773000000);
    EXPECT_EQ(review.content, "尺码标准，面料舒服，颜色和图片一样。");
    EXPECT_EQ(review.userId, 12);
    EXPECT_EQ(review.userName, "买家小王");
    EXPECT_EQ(review.appendComment, "穿了一周，没有起球");
    EXPECT_EQ(review.appendCommentTime, 1773600000);
    EXPECT_EQ(review.businessReply, "谢谢亲的支持");

    // Only object entries become properties.
    ASSERT_EQ(review.propertyArray.size(), 2) << "only object entries";
    EXPECT_EQ(review.propertyArray[0]->propertyName, "尺码");
    EXPECT_EQ(review.propertyArray[1]->value, "红色");
    // Properties are joined as name, a full-width colon and value, separated by five spaces.
    EXPECT_EQ(review.propertyString, "尺码：M     颜色：红色");
    // Picture entries are read in key order, and a non-address text such as "123" is kept.
    EXPECT_EQ(review.imagesArray, QStringList({"http://img.example.test/r/1.jpg", "123"}));
    EXPECT_GT(review.heightForContent, 17) << "one line or more of 17-point text";

    const QOVAGoodsCommentData bare(safeDictionaryForKey(list, "1").value_or(QVariantMap()));
    EXPECT_TRUE(bare.propertyArray.isEmpty());
    EXPECT_TRUE(bare.propertyString.isNull());
    EXPECT_TRUE(bare.imagesArray.isEmpty());
    // A review with no text measures 0, where a comment with no text measures 10.
    EXPECT_EQ(bare.heightForContent, 0) << "no text, no height";
}

TEST_F(GoodsReview, HeightInTheScreenWidthLessSeventy)
{
    device::Info info = device::info();
    const device::Info saved = info;
    const QString text = QString("尺码标准，面料舒服，颜色和图片一样。").repeated(5);
    const double wide = QOVAGoodsCommentData(QVariantMap{{"comment", text}}).heightForContent;
    info.screenWidth = 320;
    device::setInfo(info);
    const double narrow = QOVAGoodsCommentData(QVariantMap{{"comment", text}}).heightForContent;
    // The screen is restored before the checks, since this fixture does not do it.
    device::setInfo(saved);
    EXPECT_GT(narrow, wide);
    // A review measures its text at 17 points in the screen width less 70.
    EXPECT_EQ(wide, measureTextHeight(text, 17, saved.screenWidth - 70));
}

// Reviews are equal by commentId, userId and createTime. A comment with the same three values is
// not a review.
TEST_F(GoodsReview, EqualByIdReviewerAndTime)
{
    const QOVAGoodsCommentData a(parseJson(R"({"commentId": 1, "userId": 2, "createTime": 3, "comment": "a"})"));
    EXPECT_TRUE(a.isEqual(QOVAGoodsCommentData(parseJson(R"({"commentId": 1, "userId": 2, "createTime": 3})"))));
    EXPECT_FALSE(a.isEqual(QOVAGoodsCommentData(parseJson(R"({"commentId": 1, "userId": 2, "createTime": 4})"))));
    EXPECT_FALSE(a.isEqual(QOVACommentData(parseJson(R"({"commentId": 1, "userId": 2, "created": 3})"))));
}

} // namespace
