// Accounts and people of the demo shop, read back as the app reads them: an
// account signs in by its mail or nickname with its current password, keeps
// every profile field it was given, its follows fill the followed and fans
// lists its counts tell, everyone an answer names can be followed, its own
// outfits are its own and its liked count is its liked lists.

#include "tools/demo_service/reply_book.h"
#include "tools/demo_service/shop.h"

#include "tests/support/demo_shop.h"

#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "tests/support/qt_printers.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kStart = 1765512000; // 2025-12-12 12:00 in China
const QString kBase = QStringLiteral("http://127.0.0.1:9/");
// The fixed password every anonymous account is made with.
const QString kAnonymousPassword = QStringLiteral("740958");
constexpr qint64 kBirthday = 631411200; // 1990-01-04

// Encodes a 120 by 160 picture of one colour as JPEG in memory, so tests can send distinct picture
// bytes and compare them with what the shop keeps.
QByteArray jpeg(const QColor& colour)
{
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Builds a JPEG upload part that uses its form field name for the file name too.
demo::FilePart picture(const char* part, const QByteArray& data)
{
    return {QString::fromLatin1(part), QString::fromLatin1(part), "image/jpeg", data};
}

// The people an answer names (an object with a "userId" and a "username"),
// each once, with the name it gives them.
void collectNamed(const QVariant& value, QList<std::pair<qint64, QString>>& found, QSet<qint64>& seen)
{
    // Walks an answer depth-first through nested maps. A value that is not a map converts to an
    // empty map, which ends that branch. An id counts once, with the first name met, and only when
    // it is positive and its name is not empty.
    const QVariantMap map = value.toMap();
    const qint64 id = map.value("userId").toLongLong();
    if (id > 0 && !map.value("username").toString().isEmpty() && !seen.contains(id)) {
        seen.insert(id);
        found.append({id, map.value("username").toString()});
    }
    // Runs over every value, including the entry just recorded, so people nested inside a named
    // person are found as well.
    for (const QVariant& item : map)
        collectNamed(item, found, seen);
}

// Each test gets a new shop seeded with 7 and a fixed clock, which answers from recorded replies
// where needed. Each test also gets an anonymous account in `me`, which later calls use by
// default.
class AccountsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo::Shop::Options options;
        options.seed = 7;
        // The shop's clock always answers kStart, so the times it records are the same on every
        // run.
        options.now = [] { return kStart; };
        QString error;
        // A failed ASSERT in SetUp ends the test before its body runs.
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        shop.setBaseUrl(kBase);
        // As the demo service gives the shop its recorded replies.
        QStringList warnings;
        // Replies come from the recorded folder and the demo folder; a failed load stops SetUp
        // with the error text.
        ASSERT_TRUE(replies.load({testsupport::recordedRepliesFolder(), testsupport::demoRepliesFolder()}, &error, &warnings))
            << error.toStdString();
        // Rewrites the recorded base address to kBase, so recorded addresses and addresses the
        // shop makes share one prefix.
        replies.replaceAddresses(QString::fromLatin1(demo::kRecordedBase), kBase);
        // The hook captures this and reads the ReplyBook. replies is declared before shop, so the
        // shop is destroyed first and its hook never outlives the book.
        shop.setRecordedReplies([this](const QString& method, const demo::Fields& fields) {
            return replies.answer(method, [&fields](const QString& name) { return fields.value(name); });
        });
        // Runs after the replies are loaded and rewritten, since it takes them as its source.
        shop.addRecordedPeople(replies);
        me = signUp({{"isAutoRegister", 1}, {"userPassword", kAnonymousPassword}});
    }

    // Registers an account as the app does; it is signed in from then on.
    qint64 signUp(const QVariantMap& own, const QList<demo::FilePart>& files = {})
    {
        // A registering account has no id or session yet, so none are passed.
        demo::Fields fields = testsupport::demoFields("user.register", own);
        fields.files = files;
        // A missing reply becomes an empty object: its result reads as -1, which fails the check,
        // and the returned id is 0.
        const QJsonObject reply = shop.answer("user.register", fields).value_or(QJsonObject());
        EXPECT_EQ(reply["result"].toInt(-1), 0) << QJsonDocument(reply).toJson().toStdString();
        const QJsonObject account = reply["data"].toObject();
        // The session is stored under the new id, so later calls as that id send it; a later
        // sign-in replaces it.
        sessions.insert(account["userId"].toInteger(), account["session"].toString());
        return account["userId"].toInteger();
    }
    // Sends a method as userId with that id's stored session. An id with no session, such as 0 for
    // signed-out calls, sends an empty one.
    QJsonObject call(const QString& method, const QVariantMap& own, qint64 userId, const QList<demo::FilePart>& files = {})
    {
        demo::Fields fields = testsupport::demoFields(method, own, userId, sessions.value(userId));
        fields.files = files;
        const std::optional<QJsonObject> reply = shop.answer(method, fields);
        EXPECT_TRUE(reply.has_value()) << method.toStdString() << " is not modelled";
        return reply.value_or(QJsonObject());
    }
    // Expects success and returns the reply's data object as a map; a userId of -1 means me. On
    // failure the map is empty, so the checks after it fail too.
    QVariantMap data(const QString& method, const QVariantMap& own = {}, qint64 userId = -1)
    {
        const QJsonObject reply = call(method, own, userId == -1 ? me : userId);
        EXPECT_EQ(reply["result"].toInt(-1), 0) << method.toStdString() << ": " << QJsonDocument(reply).toJson().toStdString();
        return reply["data"].toObject().toVariantMap();
    }
    // A reply without a result reads as 0, which counts as success here and so fails the check.
    QString refusal(const QString& method, const QVariantMap& own, qint64 userId)
    {
        const QJsonObject reply = call(method, own, userId);
        EXPECT_NE(reply["result"].toInt(0), 0) << method.toStdString() << " succeeded";
        return reply["msg"].toObject()["message"].toString();
    }
    // Signs in as the mail log-in does: the account's id, or 0 when refused.
    qint64 signIn(const QString& name, const QString& password)
    {
        // Sent as user 0, which has no stored session.
        const QJsonObject reply = call("user.login", {{"userEmailOrNickname", name}, {"userPassword", password}}, 0);
        if (reply["result"].toInt(-1) != 0)
            return 0;
        const QJsonObject account = reply["data"].toObject();
        sessions.insert(account["userId"].toInteger(), account["session"].toString());
        return account["userId"].toInteger();
    }
    // Every page of a list keyed by user id.
    QList<qint64> everyoneIn(const QString& method, qint64 viewUserId)
    {
        QList<qint64> ids;
        // Reads pages of 100 from page 1 up to the first empty page, at most 49 pages. Each list
        // is a map keyed by user id, so its keys are the ids.
        for (int page = 1; page < 50; ++page) {
            const QVariantMap list = data(method, {{"viewUserId", viewUserId}, {"page", page}, {"pageSize", 100}});
            if (list.isEmpty())
                break;
            for (auto it = list.begin(); it != list.end(); ++it)
                ids << it.key().toLongLong();
        }
        return ids;
    }
    // A person's profile as `asker` sees it (their own without "fuserId").
    QOVAUserData profile(qint64 userId, qint64 asker = -1)
    {
        if (asker == -1)
            asker = me;
        // The -1 is resolved before the comparison, so profile(me) also sends no fuserId.
        return QOVAUserData(data("user.getUserInfo", userId == asker ? QVariantMap() : QVariantMap{{"fuserId", userId}}, asker));
    }
    // Answers hold lists as maps keyed "0", "1" and so on. Reading stops at the first missing
    // index, so a gap ends the list early.
    template <typename Record>
    static QList<std::shared_ptr<Record>> listOf(const QVariantMap& list)
    {
        QList<std::shared_ptr<Record>> out;
        for (int i = 0; list.contains(QString::number(i)); ++i)
            out.append(std::make_shared<Record>(list.value(QString::number(i)).toMap()));
        return out;
    }

    // Shared with the shop's recorded-reply hook; see SetUp.
    demo::ReplyBook replies;
    demo::Shop shop;
    // The session of each account signed up or signed in, sent by call under that id.
    QHash<qint64, QString> sessions;
    qint64 me = 0; // an anonymous account, as a first start makes
};

TEST_F(AccountsTest, AnAccountSignsInByItsMailOrNicknameWithItsCurrentPassword)
{
    // The same sign-in checks run on an account made by registration and on the anonymous account
    // turned into a real one.
    const struct {
        const char* what;
        QString mail, nickname;
        bool converted; // the anonymous account made a real one, as registration on a used device does
    } roads[] = {
        {"registered afresh", "xia@example.test", QStringLiteral("小夏"), false},
        {"converted from the anonymous account", "newbie1@example.test", QStringLiteral("新人一号"), true},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        qint64 account = 0;
        // The converted road gives the anonymous account a mail address and a nickname, then
        // replaces its fixed password.
        if (road.converted) {
            account = me;
            data("user.modifyInfo", {{"fields", QVariantMap{{"userEmail", road.mail}, {"userNickname", road.nickname}}}});
            data("user.changeUserPassword", {{"oldUserPassword", kAnonymousPassword}, {"newUserPassword", "secret-1"}});
        } else {
            account = signUp({{"userEmail", road.mail}, {"userNickname", road.nickname}, {"userPassword", "secret-1"}, {"isAutoRegister", 0}});
        }
        ASSERT_GT(account, 0);
        EXPECT_EQ(signIn(road.mail, "secret-1"), account) << "by mail";
        // Blanks around the typed name are ignored.
        EXPECT_EQ(signIn(QStringLiteral(" %1 ").arg(road.mail), "secret-1"), account) << "as typed, blanks around";
        EXPECT_EQ(signIn(road.nickname, "secret-1"), account) << "by nickname";
        EXPECT_EQ(signIn(road.mail, "secret-2"), 0) << "a wrong password";
        // The fixed anonymous password must not open either account.
        EXPECT_EQ(signIn(road.mail, kAnonymousPassword), 0) << "not the anonymous password";

        // A change needs the current password; afterwards only the new one signs in, by mail or by
        // nickname.
        data("user.changeUserPassword", {{"oldUserPassword", "secret-1"}, {"newUserPassword", "secret-9"}}, account);
        EXPECT_EQ(signIn(road.mail, "secret-9"), account) << "the changed password";
        EXPECT_EQ(signIn(road.nickname, "secret-9"), account);
        EXPECT_EQ(signIn(road.mail, "secret-1"), 0) << "the old password";
    }
    // A mail address is one account's only.
    EXPECT_EQ(refusal("user.modifyInfo", {{"fields", QVariantMap{{"userEmail", "xia@example.test"}}}},
                      signUp({{"isAutoRegister", 1}, {"userPassword", kAnonymousPassword}})),
              QStringLiteral("该邮箱已注册"));
    // A nickname longer or shorter than the app lets one send makes no
    // account, with the app's own tip; the shortest it sends make one.
    const QString tooLong = QStringLiteral("请输入不超过10位的中文昵称或不超过20位的英文昵称");
    const QString tooShort = QStringLiteral("请输入大于2位的中文昵称或大于4位的英文昵称");
    // " abc " is refused as too short although "abcd" is accepted, so the blanks do not count
    // toward the length.
    const struct {
        const char* mail;
        QString nickname, refusal;
    } names[] = {
        {"long@example.test", "abcdefghijklmnopqrstuvwxyz", tooLong},
        {"two@example.test", "ab", tooShort},
        {"three@example.test", " abc ", tooShort},
        {"one@example.test", QStringLiteral("鹿"), tooShort},
        {"half@example.test", QStringLiteral("鹿a"), tooShort},
        {"none@example.test", "", tooShort},
        {"four@example.test", "abcd", QString()},
        {"deer@example.test", QStringLiteral("小鹿"), QString()},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.mail);
        // Calls the shop directly instead of signUp, whose check expects success and which would
        // store a session.
        const QJsonObject reply = shop.answer("user.register", testsupport::demoFields("user.register",
            {{"userEmail", n.mail}, {"userNickname", n.nickname}, {"userPassword", "secret-1"}, {"isAutoRegister", 0}}))
                                      .value_or(QJsonObject());
        EXPECT_EQ(reply["msg"].toObject()["message"].toString(), n.refusal);
        // An account exists exactly when the row gives no refusal text.
        EXPECT_EQ(signIn(QString::fromLatin1(n.mail), "secret-1") != 0, n.refusal.isEmpty());
    }
}

TEST_F(AccountsTest, EveryProfileFieldSentIsKeptAndAnsweredBack)
{
    // Registration: the birthday and the pictures.
    const QByteArray avatar = jpeg(Qt::red), cover = jpeg(Qt::blue);
    // The birthday and both pictures are sent in the registration request itself.
    const qint64 lu = signUp({{"userEmail", "lu2@example.test"}, {"userNickname", QStringLiteral("小鹿二号")}, {"userPassword", "secret-1"},
                              {"isAutoRegister", 0}, {"userBirthday", kBirthday}},
                             {picture("userAvatar", avatar), picture("userAvatarBackground", cover)});
    {
        const QOVAUserData user = profile(lu, lu);
        EXPECT_EQ(user.userBirthday, kBirthday);
        for (const auto& [address, sent] : {std::pair{user.userHeadPicUrl, avatar}, std::pair{user.userBgPicUrl, cover}}) {
            ASSERT_TRUE(address.startsWith(kBase)) << address.toStdString();
            // kBase.size() - 1 is 18, so the cut keeps the path's leading slash. The first item of
            // the kept pair must be the bytes that were sent.
            const auto kept = shop.upload(address.mid(kBase.size() - 1));
            ASSERT_TRUE(kept.has_value()) << address.toStdString() << " is not served";
            EXPECT_EQ(kept->first, sent);
        }
    }

    // Each field of the profile editor, one "user.modifyInfo" each.
    const struct {
        const char* sent;
        QVariant value;
        const char* answered;
    } fields[] = {
        // The longest nicknames the app sends: 20 letters, 9 Chinese characters and 2 letters.
        {"userNickname", "abcdefghijklmnopqrst", "username"},
        {"userNickname", QStringLiteral("一二三四五六七八九ab"), "username"},
        {"userNickname", QStringLiteral("小鹿爱穿搭"), "username"},
        {"userSignature", QStringLiteral("每天都要美美的"), "signature"},
        {"location", QStringLiteral("浙江 杭州"), "location"},
        {"homepage", "http://shop.example.test/lu", "homepage"},
        {"qq", 12345678901LL, "qq"},
        {"weixin", "lu_wx", "weixin"},
        {"style", QStringLiteral("法式"), "style"},
        {"job", QStringLiteral("设计师"), "job"},
        {"height", 165, "height"},
        {"weight", 48, "weight"},
        {"userSex", 2, "gender"},
        {"userBirth", 662688000, "birthday"},
    };
    // The field sent and the field answered have different names, and values compare as text, so
    // 165 matches "165". The order matters: the last height, weight and job set here are what the
    // later checks expect.
    for (const auto& field : fields) {
        SCOPED_TRACE(field.sent);
        data("user.modifyInfo", {{"fields", QVariantMap{{field.sent, field.value}}}}, lu);
        EXPECT_EQ(data("user.getUserInfo", {}, lu)[field.answered].toString(), field.value.toString());
    }
    // The registration that turns an anonymous account into a real one
    // sends several fields and the pictures at once; signing in again
    // answers them.
    const QByteArray newAvatar = jpeg(Qt::yellow);
    // Several fields change in one call; the new avatar follows in a second call that sends only a
    // picture.
    data("user.modifyInfo",
         {{"fields", QVariantMap{{"userEmail", "lu3@example.test"}, {"userNickname", QStringLiteral("小鹿三号")}, {"userBirth", kBirthday},
                                 {"userSex", 1}}}},
         lu);
    ASSERT_EQ(call("user.modifyInfo", {}, lu, {picture("userAvatar", newAvatar)})["result"].toInt(-1), 0);
    // Signing in again answers the account's fields; it goes through data as user 0, so no session
    // is stored.
    const QVariantMap signedIn = data("user.login", {{"userEmailOrNickname", "lu3@example.test"}, {"userPassword", "secret-1"}}, 0);
    EXPECT_EQ(signedIn["userId"].toLongLong(), lu);
    EXPECT_EQ(signedIn["userEmail"].toString(), "lu3@example.test");
    EXPECT_EQ(signedIn["username"].toString(), QStringLiteral("小鹿三号"));
    EXPECT_EQ(signedIn["birthday"].toLongLong(), kBirthday);
    EXPECT_EQ(signedIn["gender"].toInt(), 1);
    EXPECT_EQ(signedIn["job"].toString(), QStringLiteral("设计师"));
    // A missing upload gives an empty pair, so the comparison fails instead of reading an empty
    // optional.
    EXPECT_EQ(shop.upload(signedIn["avatar"].toString().mid(kBase.size() - 1)).value_or(std::pair<QByteArray, QByteArray>()).first,
              newAvatar);
    // Another user sees the profile, not the mail address.
    const QVariantMap seen = data("user.getUserInfo", {{"fuserId", lu}});
    EXPECT_EQ(seen["birthday"].toLongLong(), kBirthday);
    EXPECT_EQ(seen["avatar"], signedIn["avatar"]);
    EXPECT_FALSE(seen.contains("userEmail"));

    // What is not a value of its field changes nothing.
    const struct {
        QVariantMap fields;
        QString refusal;
    } refused[] = {
        {{{"height", 256}}, QStringLiteral("资料格式不对")},
        {{{"userBirth", "yesterday"}}, QStringLiteral("资料格式不对")},
        {{{"userEmail", "no-at-sign"}}, QStringLiteral("请填写正确的邮箱")},
        // Longer than the app lets a nickname be: 21 letters, 11 Chinese
        // characters, 9 Chinese characters and 3 letters.
        {{{"weight", 50}, {"userNickname", "abcdefghijklmnopqrstu"}}, QStringLiteral("请输入不超过10位的中文昵称或不超过20位的英文昵称")},
        {{{"userNickname", QStringLiteral("一二三四五六七八九十一")}}, QStringLiteral("请输入不超过10位的中文昵称或不超过20位的英文昵称")},
        {{{"userNickname", QStringLiteral("一二三四五六七八九abc")}}, QStringLiteral("请输入不超过10位的中文昵称或不超过20位的英文昵称")},
        // Shorter than it lets one be: 3 letters, one Chinese character, none.
        {{{"weight", 50}, {"userNickname", "abc"}}, QStringLiteral("请输入大于2位的中文昵称或大于4位的英文昵称")},
        {{{"userNickname", QStringLiteral("鹿")}}, QStringLiteral("请输入大于2位的中文昵称或大于4位的英文昵称")},
        {{{"userNickname", " "}}, QStringLiteral("请输入大于2位的中文昵称或大于4位的英文昵称")},
        {{{"weight", 50}, {"userNickname", QStringLiteral("小鹿")}, {"userEmail", demo::kDemoAccountEmail}}, QStringLiteral("该邮箱已注册")},
    };
    // Several rows pair a valid weight of 50 with a bad field. The weight staying 48 shows that a
    // refused request keeps none of its fields. The last row tries the demo account's mail
    // address.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.refusal.toStdString());
        EXPECT_EQ(refusal("user.modifyInfo", {{"fields", r.fields}}, lu), r.refusal);
        const QVariantMap after = data("user.getUserInfo", {}, lu);
        EXPECT_EQ(after["height"].toInt(), 165);
        EXPECT_EQ(after["weight"].toInt(), 48) << "nothing of a refused change is kept";
        EXPECT_EQ(after["username"].toString(), QStringLiteral("小鹿三号"));
        EXPECT_EQ(after["userEmail"].toString(), "lu3@example.test");
    }
}

TEST_F(AccountsTest, FollowsFillTheFollowedAndFansListsTheirCountsTell)
{
    // The people of the data set: their counts are their lists.
    QList<qint64> people{demo::kFirstShopId, demo::kFirstShopId + 7, demo::kFirstTalentId, demo::kFirstTalentId + 33,
                         demo::kFirstUserId, demo::kFirstUserId + 150};
    // The fixed people picked from each range of the data set, plus the first three the
    // recommendations name.
    for (const auto& person : listOf<QOVAFansData>(data("social.getRecommendList", {{"page", 1}, {"pageSize", 3}})["list"].toMap()))
        people << person->userId;
    int following = 0;
    for (const qint64 id : people) {
        SCOPED_TRACE(id);
        const QOVAUserData seen = profile(id);
        const QList<qint64> fans = everyoneIn("social.getFansList", id), follows = everyoneIn("social.getFollowList", id);
        // The counts must equal the full lists, read across every page.
        EXPECT_EQ(seen.fansCount, fans.size());
        EXPECT_EQ(seen.followCount, follows.size());
        // Counts the people who follow anyone, so that the data set's follows are not all empty.
        following += follows.isEmpty() ? 0 : 1;
    }
    EXPECT_GT(following, 0) << "the data set's people follow each other";

    // Following puts the person in the user's followed list and the user in
    // the person's fans, once; unfollowing takes them out again.
    const auto recommended = listOf<QOVAFansData>(data("social.getRecommendList", {{"page", 1}, {"pageSize", 20}})["list"].toMap());
    ASSERT_FALSE(recommended.isEmpty());
    const QOVAFansData first = *recommended.first();
    EXPECT_FALSE(first.isFollowed);
    const int fans = profile(first.userId).fansCount;
    EXPECT_EQ(first.fansCount, fans) << "the list tells the profile's count";
    // Following twice must leave a single entry: the followed list holds exactly that id, and the
    // fan count rises by one.
    data("social.follow", {{"targetUserId", first.userId}});
    data("social.follow", {{"targetUserId", first.userId}});
    const QVariantMap followed = data("social.getFollowList", {{"viewUserId", me}, {"page", 1}, {"pageSize", 20}});
    ASSERT_EQ(followed.keys(), QStringList{QString::number(first.userId)});
    EXPECT_EQ(QOVAFansData(followed.first().toMap(), first.userId).userNickname, first.userNickname) << "the one the list named";
    EXPECT_TRUE(everyoneIn("social.getFansList", first.userId).contains(me));
    EXPECT_EQ(profile(first.userId).fansCount, fans + 1);
    EXPECT_EQ(profile(me).followCount, 1);
    // The same person, still first in the list, now carries the followed flag.
    EXPECT_TRUE(listOf<QOVAFansData>(data("social.getRecommendList", {{"page", 1}, {"pageSize", 20}})["list"].toMap()).first()->isFollowed);
    data("social.unfollow", {{"targetUserId", first.userId}});
    // No paging arguments are sent; an empty data map means that no one is followed.
    EXPECT_TRUE(data("social.getFollowList", {{"viewUserId", me}}).isEmpty());
    EXPECT_FALSE(everyoneIn("social.getFansList", first.userId).contains(me));
    EXPECT_EQ(profile(first.userId).fansCount, fans);
    EXPECT_EQ(profile(me).followCount, 0);
}

TEST_F(AccountsTest, EveryoneAnAnswerNamesCanBeOpenedAndFollowed)
{
    const struct {
        const char* what;
        const char* method;
        QVariantMap own;
    } sources[] = {
        {"找到你感兴趣的人", "social.getRecommendList", {{"page", 1}, {"pageSize", 5}}},
        {"the search by name", "user.search", {{"prefixUsername", QStringLiteral("小")}, {"page", 1}, {"pageSize", 5}}},
        {"the talents", "talent.getRoleList", {{"role", 2}, {"page", 1}, {"pageSize", 5}}},
        {"the shops among the talents", "talent.getRoleList", {{"role", 1}, {"page", 1}, {"pageSize", 5}}},
        {"the talents of a style", "talent.getStyleList", {{"style", 3}, {"page", 1}, {"pageSize", 5}}},
        {"the users of a category", "social.getCategoryUserList", {{"category", QStringLiteral("街拍")}, {"page", 1}, {"pageSize", 5}}},
        {"a theme's author and its outfits' owners", "media.getMedia", {{"mediaId", 301}}},
        {"the shopkeepers' broadcasts", "broadcast.getList", {{"categoryId", 1}, {"page", 1}, {"pageSize", 5}}},
    };
    // Each person a source names, other than me, must open and be followable, and the followed
    // list must carry the name the source gave. Each is unfollowed before the next one, so only
    // one follow exists at a time.
    for (const auto& source : sources) {
        SCOPED_TRACE(source.what);
        QList<std::pair<qint64, QString>> named;
        QSet<qint64> seen;
        collectNamed(data(source.method, source.own), named, seen);
        ASSERT_FALSE(named.isEmpty());
        for (const auto& [userId, name] : named) {
            SCOPED_TRACE(name.toStdString());
            if (userId == me)
                continue;
            EXPECT_EQ(call("user.getUserInfo", {{"fuserId", userId}}, me)["result"].toInt(-1), 0) << "the page opens";
            EXPECT_EQ(call("social.follow", {{"targetUserId", userId}}, me)["result"].toInt(-1), 0) << "followed";
            const QVariantMap followed = data("social.getFollowList", {{"viewUserId", me}, {"page", 1}, {"pageSize", 100}});
            EXPECT_EQ(QOVAFansData(followed.value(QString::number(userId)).toMap(), userId).userNickname, name)
                << "the followed list names the one followed";
            data("social.unfollow", {{"targetUserId", userId}});
        }
    }
    // The theme's author is looked up by a fixed id and must carry the expected nickname.
    EXPECT_EQ(profile(9101).userNickname, QStringLiteral("搭配师安娜")) << "the theme's author";
}

// The likes a person's page says they received, read as the app reads the
// page, are the likes their outfits show: a talent's, a shop's, and an
// account's whose one outfit another account liked.
TEST_F(AccountsTest, APersonsPageCountsTheLikesTheirOutfitsReceived)
{
    // A second anonymous account, which likes me's outfit and reads every page.
    const qint64 other = signUp({{"isAutoRegister", 1}, {"userPassword", kAnonymousPassword}});
    // A new outfit id that me sets with a picture; the other account's like gives me a likes total
    // above zero.
    const qint64 outfit = demo::kFirstSuitId + 1000;
    ASSERT_EQ(call("suit.set", {{"suitId", outfit}, {"content", QStringLiteral("今天的穿搭")}}, me, {picture("image", jpeg(Qt::green))})["result"]
                  .toInt(-1),
              0);
    data("suit.collectSuit", {{"suitId", outfit}}, other);
    // Picks the owner in [first, first + count - 1] with the most outfits, and the lowest id on a
    // tie, so the chosen person has outfits to count.
    const auto mostOutfits = [&](qint64 first, int count) {
        return shop.store()
            .value("SELECT owner_id FROM suits WHERE owner_id BETWEEN ? AND ? GROUP BY owner_id ORDER BY COUNT(*) DESC, owner_id LIMIT 1",
                   {first, first + count - 1})
            .toLongLong();
    };
    const struct {
        const char* who;
        qint64 id;
    } people[] = {
        {"a talent", mostOutfits(demo::kFirstTalentId, demo::kTalentCount)},
        {"a shop", mostOutfits(demo::kFirstShopId, demo::kShopCount)},
        {"an account", me},
    };
    for (const auto& person : people) {
        SCOPED_TRACE(person.who);
        int outfits = 0, likes = 0;
        // Reads the person's outfits as the other account, up to 19 pages of 20, and sums each
        // outfit's like count.
        for (int page = 1; page < 20; ++page) {
            const auto list = listOf<QOVASuitData>(
                data("suit.getList", {{"viewUserId", person.id}, {"page", page}, {"pageSize", 20}}, other)["suitList"].toMap());
            if (list.isEmpty())
                break;
            for (const auto& suit : list) {
                ++outfits;
                likes += suit->collectCount;
            }
        }
        // A total of zero would leave the likes count unchecked.
        ASSERT_GT(likes, 0);
        // Asked by the same account that read the lists.
        const QOVAUserData page = profile(person.id, other);
        EXPECT_EQ(page.suitCount, outfits);
        EXPECT_EQ(page.goodCount, likes) << "收到 N 个喜欢";
    }
}

TEST_F(AccountsTest, MyOutfitsAreMineAndMyLikedCountIsMyLikedLists)
{
    // An outfit of mine and one of another user.
    const qint64 other = signUp({{"isAutoRegister", 1}, {"userPassword", kAnonymousPassword}});
    // Fresh ids that me and the other account each set with a picture.
    const qint64 mine = demo::kFirstSuitId + 1000, theirs = demo::kFirstSuitId + 1001;
    for (const auto& [suitId, owner] : {std::pair{mine, me}, std::pair{theirs, other}}) {
        const QJsonObject reply = call("suit.set", {{"suitId", suitId}, {"content", QStringLiteral("今天的穿搭")}}, owner,
                                       {picture("image", jpeg(Qt::green))});
        ASSERT_EQ(reply["result"].toInt(-1), 0) << QJsonDocument(reply).toJson().toStdString();
    }
    // "我发布的搭配" names no user; another user's page names them.
    const struct {
        const char* what;
        QVariantMap own;
        qint64 asker;
        QList<qint64> expected;
    } lists[] = {
        {"my own, no user named", {{"page", 1}, {"pageSize", 20}}, me, {mine}},
        {"my own, user 0", {{"viewUserId", 0}, {"page", 1}, {"pageSize", 20}}, me, {mine}},
        {"another user's", {{"viewUserId", other}, {"page", 1}, {"pageSize", 20}}, me, {theirs}},
        {"the other user's own", {{"page", 1}, {"pageSize", 20}}, other, {theirs}},
    };
    // With no viewUserId, or with 0, the list is the asker's own; a named user gives that user's
    // outfits.
    for (const auto& list : lists) {
        SCOPED_TRACE(list.what);
        QList<qint64> ids;
        for (const auto& suit : listOf<QOVASuitData>(data("suit.getList", list.own, list.asker)["suitList"].toMap()))
            ids << suit->suitId;
        EXPECT_EQ(ids, list.expected);
    }
    EXPECT_EQ(profile(me).suitCount, 1);

    // Likes: the counts "我的" shows are the liked lists.
    auto likedCountsAreLists = [&] {
        // Checks the liked outfit and goods counts against their lists and the total against their
        // sum, then returns the total.
        const QVariantMap user = data("user.getUserInfo");
        const int suits = int(data("suit.getCollectSuitList", {{"viewUserId", 0}, {"page", 1}, {"pageSize", 100}})["suitList"].toMap().size());
        const int goods = int(data("goods.getCollectList", {{"page", 1}, {"pageSize", 100}})["goodsList"].toMap().size());
        EXPECT_EQ(user["collectSuitCount"].toInt(), suits);
        EXPECT_EQ(user["collectCount"].toInt(), goods);
        EXPECT_EQ(user["allCollectCount"].toInt(), suits + goods) << "\"我的喜欢\"";
        return user["allCollectCount"].toInt();
    };
    EXPECT_EQ(likedCountsAreLists(), 0);
    // Two outfits of the data set, the other account's outfit and one goods item make 4 likes.
    for (const qint64 suitId : {demo::kFirstSuitId + 1, demo::kFirstSuitId + 2, theirs})
        data("suit.collectSuit", {{"suitId", suitId}});
    data("goods.collect", {{"outerGoodsId", demo::kFirstGoodsId + 3}});
    EXPECT_EQ(likedCountsAreLists(), 4);
    // Unliking one of the data set's outfits lowers the total to 3.
    data("suit.decollectSuit", {{"suitId", demo::kFirstSuitId + 2}});
    EXPECT_EQ(likedCountsAreLists(), 3);
    // Of me's likes, only theirs belongs to the other account, so that account has received 1
    // like.
    EXPECT_EQ(profile(other).goodCount, 1) << "the other user's outfit was liked once";
}

} // namespace
