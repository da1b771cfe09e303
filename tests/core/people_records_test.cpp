// Profiles, shop blocks, people in lists, notices and chat sessions: what
// depends on the user type, the fallback keys, the signed-in user, and what
// a cached copy keeps.

#include "core/QOVACommentData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "core/SignedInUser.h"
#include "tests/core/record_fixtures.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using namespace recordfixtures;

// Tests how profiles, people in lists, notices and chat sessions are read from canned replies. The
// fixture sets a signed-in user id of 9001 before each test and clears it to 0 afterwards, because
// isSelf and the unread counters depend on that id. A profile reads different parts by userType,
// and the name and avatar fallbacks between long and short keys run in opposite orders for
// QOVAUserData and QOVAFansData. Round trips through outputAsDictionary show what each cached copy
// keeps, and the equality tests show that records compare by id.
QVariantMap user(const QString& key)
{
    // A missing "list" or key gives an empty map, so the record reads all defaults.
    const auto list = safeDictionaryForKey(replyData("users.json"), "list").value_or(QVariantMap());
    return safeDictionaryForKey(list, key).value_or(QVariantMap());
}

QVariantMap notice(const QString& key)
{
    const auto list = safeDictionaryForKey(replyData("notices.json"), "list").value_or(QVariantMap());
    return safeDictionaryForKey(list, key).value_or(QVariantMap());
}

// Collects user ids in list order so that the order of a parsed list is checked in one comparison.
QList<qint64> ids(const QList<std::shared_ptr<QOVAFansData>>& people)
{
    QList<qint64> out;
    for (const auto& person : people)
        out.append(person->userId);
    return out;
}

class PeopleRecordTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; 9001 is the id of the fixture's own profile, so that profile
        // reads as isSelf.
        MainLoopTest::SetUp();
        setSignedInUserId(9001);
    }
    void TearDown() override
    {
        // Resetting to 0 before the base tear-down keeps this signed-in id out of later tests.
        setSignedInUserId(0);
        MainLoopTest::TearDown();
    }
};

TEST_F(PeopleRecordTest, ReadsTheSignedInUsersOwnProfile)
{
    const QOVAUserData me(user("0"));
    EXPECT_EQ(me.userType, 1);
    EXPECT_TRUE(me.isSelf);
    EXPECT_EQ(me.userNickname, "我自己") << "an empty \"userNickname\" falls back to \"username\"";
    EXPECT_EQ(me.userHeadPicUrl, "http://img.example.test/a/9001.jpg");
    // The QQ number exceeds 32 bits and is read whole as a 64-bit value.
    EXPECT_EQ(me.userQQ, 12345678901LL);
    EXPECT_EQ(me.unReadFansCount, 3);
    EXPECT_EQ(me.couponCount, 2);
    EXPECT_EQ(me.allCollectCount, 28);
    EXPECT_EQ(me.unPaidOrderCount, 1);
    EXPECT_EQ(me.notShippedOrderCount, 2);
    EXPECT_EQ(me.shippedOrderCount, 3);
    EXPECT_EQ(me.canCommentOrderCount, 0);
    EXPECT_EQ(me.userWeixin, "me_wx");
    ASSERT_TRUE(me.commentData);
    EXPECT_EQ(me.commentData->content(), "好看");

    // Keyed by user id: the key is the id, id 0 is left out, newest first.
    EXPECT_EQ(ids(me.followArray), (QList<qint64>{9007199254740993LL, 77}));
    // Index 1 is user 77, given the newest-first order checked just above.
    const auto& friend77 = *me.followArray.at(1);
    EXPECT_EQ(friend77.userNickname, "老朋友");
    EXPECT_EQ(friend77.userHeadPicUrl, "http://img.example.test/a/77.jpg");
    EXPECT_EQ(friend77.createTime, 1772000000) << "\"created\" when \"createTime\" reads 0";
    EXPECT_EQ(friend77.goodCount, 0) << "not read in a list keyed by user id";
    EXPECT_TRUE(friend77.thisDescription.isNull());
    EXPECT_EQ(ids(me.fansArray), (QList<qint64>{88})) << "an element that is no object keyed by a non-number reads id 0";
}

TEST_F(PeopleRecordTest, ReadsOnlyThePartsOfItsUserType)
{
    const QOVAUserData star(user("1"));
    EXPECT_EQ(star.userType, 2);
    EXPECT_EQ(star.userNickname, "明星甲");
    EXPECT_EQ(star.userHeadPicUrl, "http://img.example.test/a/501.jpg");
    EXPECT_EQ(star.bust, 86);
    EXPECT_EQ(star.hipline, 88);
    EXPECT_EQ(star.content, "演员，歌手。");
    // The star's introduction is read into content, not into the personal signature.
    EXPECT_TRUE(star.userSignature.isNull()) << "no personal part for a star";
    EXPECT_EQ(star.userQQ, 0);
    EXPECT_TRUE(star.followArray.isEmpty());
    EXPECT_EQ(ids(star.fansArray), (QList<qint64>{5, 4})) << "fans are read for every type, newest first";

    const QOVAUserData brand(user("2"));
    // The id is exactly 2^32, so narrowing it to 32 bits would lose it.
    EXPECT_EQ(brand.userId, 4294967296LL);
    EXPECT_EQ(brand.createYear, "1921");
    EXPECT_EQ(brand.cdo, "某设计师");
    // A brand gets none of a star's figures.
    EXPECT_EQ(brand.bust, 0);

    const QOVAUserData shop(user("3"));
    // ASSERT ends the test here if the block is missing, because the following lines dereference
    // it.
    ASSERT_TRUE(shop.ownerInfoData);
    EXPECT_EQ(shop.ownerInfoData->shopCollectCount, 5) << "\"goodCount\" when \"shopCollectCount\" reads 0";
    EXPECT_EQ(shop.ownerInfoData->username, "not written");
    EXPECT_EQ(shop.goodsImages, QStringList({"http://img.example.test/g/0.jpg", "http://img.example.test/g/2.jpg", "10"}));
    EXPECT_EQ(shop.userSignature, "好物分享") << "a shopkeeper has the personal part too";
    EXPECT_EQ(ids(shop.followArray), (QList<qint64>{12}));
    EXPECT_FALSE(shop.isSelf);
    EXPECT_EQ(shop.unReadFansCount, 0) << "unread counts are the signed-in user's only";

    const QOVAUserData shopWithoutBlock(user("4"));
    ASSERT_TRUE(shopWithoutBlock.ownerInfoData) << "always made for a shopkeeper";
    EXPECT_TRUE(shopWithoutBlock.ownerInfoData->shopName.isNull());

    const QOVAUserData other(user("5"));
    EXPECT_EQ(other.userType, 3);
    // Type 3 reads no personal part, no founding year, no figures and no follow list, yet its fans
    // are still read.
    EXPECT_FALSE(other.isSelf) << "a type without a personal part is never the signed-in user's";
    EXPECT_TRUE(other.userSignature.isNull());
    EXPECT_TRUE(other.createYear.isNull());
    EXPECT_EQ(other.bust, 0);
    EXPECT_TRUE(other.followArray.isEmpty());
    EXPECT_EQ(ids(other.fansArray), (QList<qint64>{2}));
    EXPECT_EQ(other.unReadFansCount, 0);

    const QOVAUserData untyped(user("6"));
    // Without a userType the profile reads as type 1, but it is not the signed-in user's, so its
    // unread and order counts stay zero.
    EXPECT_EQ(untyped.userType, 1);
    EXPECT_EQ(untyped.userNickname, "无类型") << "the text \"null\" counts as no name";
    EXPECT_FALSE(untyped.isSelf);
    EXPECT_EQ(untyped.unReadFansCount, 0);
    EXPECT_EQ(untyped.unPaidOrderCount, 0);
}

TEST_F(PeopleRecordTest, NameFallbacksRunInOppositeOrders)
{
    // Both the long keys (userNickname, userAvatar) and the short keys (username, avatar) are
    // present; a profile prefers the long ones and a person in a list the short ones.
    const QVariantMap both = parseJson(R"({"userId": 1, "userNickname": "长名", "username": "短名",
        "userAvatar": "long.jpg", "avatar": "short.jpg"})");
    EXPECT_EQ(QOVAUserData(both).userNickname, "长名");
    EXPECT_EQ(QOVAUserData(both).userHeadPicUrl, "long.jpg");
    EXPECT_EQ(QOVAFansData(both).userNickname, "短名");
    EXPECT_EQ(QOVAFansData(both).userHeadPicUrl, "short.jpg");

    // The short name is empty and the short avatar is null, so QOVAFansData falls back to the long
    // keys.
    const QVariantMap emptyShort = parseJson(R"({"username": "", "userNickname": "长名", "avatar": null, "userAvatar": "long.jpg"})");
    EXPECT_EQ(QOVAFansData(emptyShort).userNickname, "长名");
    EXPECT_EQ(QOVAFansData(emptyShort).userHeadPicUrl, "long.jpg");
}

TEST_F(PeopleRecordTest, APersonOfAListKeyedByIdTakesTheKey)
{
    const QVariantMap person = parseJson(R"({"userId": 5, "username": "某人", "goodCount": 3,
        "description": "简介", "images": {"1": {"image": "b.jpg"}, "0": "not a picture"}})");
    // The second argument is the key of a list keyed by id. It replaces userId 5 with 9001, which
    // is the signed-in id, so isSelf becomes true, and goodCount and the images are skipped.
    const QOVAFansData keyed(person, 9001);
    EXPECT_EQ(keyed.userId, 9001);
    EXPECT_TRUE(keyed.isSelf);
    EXPECT_EQ(keyed.goodCount, 0);
    EXPECT_TRUE(keyed.imageArray.isEmpty());

    // Without a key everything is read, and id 5 is not the signed-in id.
    const QOVAFansData read(person);
    EXPECT_EQ(read.userId, 5);
    EXPECT_FALSE(read.isSelf);
    EXPECT_EQ(read.goodCount, 3);
    EXPECT_EQ(read.thisDescription, "简介");
    ASSERT_EQ(read.imageArray.size(), 2) << "an element that is no object is a picture with every field at its default";
    // Images follow key order: "0" is not an object, so it is a picture with a null URL, and "1"
    // follows.
    EXPECT_TRUE(read.imageArray.at(0)->imageUrl.isNull());
    EXPECT_EQ(read.imageArray.at(1)->imageUrl, "b.jpg");
    // Description and images are read but not written, so a cached copy drops them.
    const QVariantMap written = read.outputAsDictionary();
    EXPECT_FALSE(written.contains("description"));
    EXPECT_FALSE(written.contains("images"));
}

TEST_F(PeopleRecordTest, NobodyIsTheSignedInUserWhileNobodyIsSignedIn)
{
    // This overrides the fixture's 9001. A person without userId reads id 0, and that must not
    // count as matching a signed-in id of 0.
    setSignedInUserId(0);
    EXPECT_FALSE(QOVAUserData(parseJson(R"({"userType": 1, "unreadFansCount": 3})")).isSelf);
    EXPECT_FALSE(QOVAFansData(parseJson(R"({"username": "x"})")).isSelf);
}

TEST_F(PeopleRecordTest, ACachedProfileKeepsWhatItsFormHolds)
{
    const QOVAUserData star(user("1"));
    const QOVAUserData cachedStar(star.outputAsDictionary());
    EXPECT_EQ(cachedStar.userDescription, "演员，歌手。") << "a star's introduction is written as her description";
    EXPECT_EQ(cachedStar.content, "演员，歌手。");
    // WeChat, share link and comment count are not written, so the copy has null and zero values
    // for them.
    EXPECT_TRUE(cachedStar.userWeixin.isNull());
    EXPECT_TRUE(cachedStar.shareLink.isNull());
    EXPECT_EQ(cachedStar.commentCount, 0);
    EXPECT_EQ(cachedStar.pfeedCount, 30);
    EXPECT_TRUE(cachedStar.fansArray.isEmpty());

    QOVAUserData me(user("0"));
    // Different values for the two counts show which one the written "suitCount" key carries.
    me.pfeedCount = 11;
    me.suitCount = 12;
    const QOVAUserData cachedMe(me.outputAsDictionary());
    EXPECT_EQ(cachedMe.pfeedCount, 12) << "\"suitCount\" ends with suitCount's value";
    // isSelf, the unread counts and the coupon figures survive the round trip; the order counts
    // and allCollectCount come back as zero.
    EXPECT_TRUE(cachedMe.isSelf);
    EXPECT_EQ(cachedMe.unReadFansCount, 3);
    EXPECT_EQ(cachedMe.unreadCollectCount, 4);
    EXPECT_EQ(cachedMe.couponCount, 2);
    EXPECT_EQ(cachedMe.couponLink, "http://shop.example.test/coupons");
    EXPECT_EQ(cachedMe.allCollectCount, 0);
    EXPECT_EQ(cachedMe.unPaidOrderCount, 0);
    EXPECT_EQ(cachedMe.shippedOrderCount, 0);
    EXPECT_EQ(ids(cachedMe.followArray), ids(me.followArray));
    ASSERT_TRUE(cachedMe.commentData);
    EXPECT_EQ(cachedMe.commentData->commentId, 31);
}

TEST_F(PeopleRecordTest, ComparesProfilesAndNoticesByTheirIds)
{
    QOVAUserData first(parseJson(R"({"userId": 7, "username": "甲"})"));
    // The id as the string "7" matches 7; the name and type are ignored.
    QOVAUserData second(parseJson(R"({"userId": "7", "username": "乙", "userType": 2})"));
    QOVAUserData third(parseJson(R"({"userId": 8, "username": "甲"})"));
    EXPECT_TRUE(first.isEqual(second));
    EXPECT_FALSE(first.isEqual(third));
    // A record of another class is not equal even with the same id.
    EXPECT_FALSE(first.isEqual(QOVAFansData(parseJson(R"({"userId": 7})"))));

    const QOVAFansData fan(parseJson(R"({"userId": 7})"));
    const QOVAFansData sameFan(parseJson(R"({"userId": 7})"));
    EXPECT_TRUE(fan.isEqual(fan));
    EXPECT_FALSE(fan.isEqual(sameFan)) << "people in lists are equal only to themselves";

    // Notice equality uses noticeId: a bare notice with the same 64-bit id equals the full one.
    EXPECT_TRUE(QOVANotifyData(notice("0")).isEqual(QOVANotifyData(parseJson(R"({"noticeId": 9007199254740993})"))));
    EXPECT_FALSE(QOVANotifyData(notice("0")).isEqual(QOVANotifyData(notice("1"))));
}

TEST_F(PeopleRecordTest, ReadsNoticesAsTheyCome)
{
    const QOVANotifyData full(notice("0"));
    EXPECT_TRUE(full.isRead) << "\"yes\" is true";
    EXPECT_EQ(full.userNickname, "null") << "taken as it comes";
    EXPECT_EQ(full.created, 1773000000);
    EXPECT_EQ(full.type, 3);
    EXPECT_EQ(full.userType, 2);
    EXPECT_EQ(full.acme1, "http://shop.example.test/x");
    EXPECT_EQ(full.picUrl, "http://img.example.test/s/1.jpg");
    EXPECT_EQ(full.pfeedId, 8);
    EXPECT_EQ(full.fUserId, 100);
    EXPECT_EQ(full.mediaId, 12);
    EXPECT_EQ(full.tag, "碎花");
    EXPECT_TRUE(full.brandAuth);
    EXPECT_TRUE(QOVANotifyData(full.outputAsDictionary()).brandAuth) << "kept in a cached copy";

    const QOVANotifyData bare(notice("1"));
    EXPECT_EQ(bare.userNickname, "12");
    // When "param" is not an object, the picture, link, ids and tag read as missing too.
    EXPECT_TRUE(bare.acme1.isNull()) << "a \"param\" that is no object counts as missing";
    EXPECT_TRUE(bare.picUrl.isNull());
    EXPECT_TRUE(bare.link.isNull());
    EXPECT_EQ(bare.pfeedId, 0);
    EXPECT_EQ(bare.fUserId, 0);
    EXPECT_EQ(bare.mediaId, 0);
    EXPECT_TRUE(bare.tag.isNull());
    EXPECT_FALSE(bare.brandAuth);
    EXPECT_EQ(bare.userType, 0) << "a notice without \"userType\" reads 0";
    EXPECT_EQ(QOVANotifyData().userType, 1) << "a new notice is an ordinary user's";
}

TEST_F(PeopleRecordTest, ACachedChatSessionComesBackAsANotice)
{
    const auto sessions = safeDictionaryForKey(replyData("chat_sessions.json"), "list").value_or(QVariantMap());
    // SessionRow selects how a chat-session element is read; it yields user, message and link
    // fields but no notice id.
    const QOVANotifyData session(safeDictionaryForKey(sessions, "0").value_or(QVariantMap()), QOVANotifyData::SessionRow);
    EXPECT_EQ(session.noticeId, 0) << "a session has no notice id";
    EXPECT_EQ(session.userId, 9007199254740993LL);
    EXPECT_EQ(session.userNickname, "客服小美");
    EXPECT_EQ(session.content, "您好，请问有什么可以帮您？");
    EXPECT_EQ(session.link, "qova://chat?uid=1");
    EXPECT_TRUE(session.hadImage);
    EXPECT_EQ(session.userType, 16);

    // The round trip goes through the plain notice constructor. hadImage is not kept, while the
    // name, link and time come back.
    const QOVANotifyData cached(session.outputAsDictionary());
    EXPECT_FALSE(cached.hadImage);
    EXPECT_EQ(cached.userNickname, session.userNickname);
    EXPECT_EQ(cached.link, session.link);
    EXPECT_EQ(cached.created, session.created);
}

TEST_F(PeopleRecordTest, ReadsLinkedAppsAndLikedCategories)
{
    // The text "null" in "reason" reads as a null string.
    const LinkAppData app(parseJson(R"({"linkName": "某应用", "linkPic": "p.png", "linkUrl": "https://app.example.test", "reason": "null"})"));
    EXPECT_EQ(app.linkName, "某应用");
    EXPECT_EQ(app.linkUrl, "https://app.example.test");
    EXPECT_TRUE(app.reason.isNull());
    // A count given as the string "4" reads as the integer 4.
    const QOVACollectCategoryData category(parseJson(R"({"name": "裙子", "count": "4"})"));
    EXPECT_EQ(category.name, "裙子");
    EXPECT_EQ(category.count, 4);
}

} // namespace
