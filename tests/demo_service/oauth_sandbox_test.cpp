// Outside accounts at the demo shop: its sign-in and binding pages walked
// the way the web view walks them (the form posted, the callback read from
// the page the grant answers with), the token sign-in and the unbinding,
// and the "oauthInfo" of the account replies that follows them.

#include "tools/demo_service/oauth_sandbox.h"
#include "tools/demo_service/shop.h"

#include "tests/support/demo_shop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kStart = 1765512000; // 2025-12-12 12:00 in China
const QString kBase = QStringLiteral("http://127.0.0.1:9/");

QString unescaped(QString text)
{
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// The value of an attribute in a tag (double-quoted, as the pages write them).
QString attribute(const QString& tag, const QString& name)
{
    const QRegularExpression pattern(QStringLiteral("\\s%1=\"([^\"]*)\"").arg(name));
    const QRegularExpressionMatch match = pattern.match(tag);
    return match.hasMatch() ? unescaped(match.captured(1)) : QString();
}

// A page as the web view gets it.
struct Page {
    int status = 0;
    QString html;
    QByteArray type;
    bool has(const QString& text) const { return html.contains(text); }
    // Every element with the tag name.
    QStringList tags(const QString& name) const
    {
        QStringList out;
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("<%1\\b[^>]*>").arg(name)).globalMatch(html);
        while (it.hasNext())
            out << it.next().captured(0);
        return out;
    }
    // The address of the link with the id, resolved against the page's own.
    QUrl link(const QString& id) const
    {
        for (const QString& tag : tags(QStringLiteral("a")))
            if (attribute(tag, QStringLiteral("id")) == id)
                return QUrl(kBase + QStringLiteral("api.php")).resolved(QUrl(attribute(tag, QStringLiteral("href"))));
        return QUrl();
    }
};

class OAuthSandboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo::Shop::Options options;
        options.seed = 7;
        options.now = [this] { return clock; };
        QString error;
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        shop.setBaseUrl(kBase);
        shop.setRecordedReplies(testsupport::demoRecordedReplies(kBase));
        const QJsonObject mine = call("user.register", {{"userEmail", "xia@example.test"}, {"userNickname", QStringLiteral("小夏")},
                                                        {"userPassword", "secret-1"}, {"isAutoRegister", 0}})["data"].toObject();
        me = mine["userId"].toInteger();
        mySession = mine["session"].toString();
        ASSERT_GT(me, 0);
    }

    // A request to the service's endpoint, as "api.php?<query>" with the
    // form's fields.
    Page request(const QString& verb, const QUrl& address, const QList<demo::Field>& form = {})
    {
        demo::Fields fields;
        fields.fields = demo::readUrlEncoded(address.query(QUrl::FullyEncoded).toUtf8()) + form;
        Page page;
        if (!demo::isOAuthPageRequest(fields)) {
            ADD_FAILURE() << "not a sign-in page: " << address.toString().toStdString();
            return page;
        }
        QByteArray body, type;
        demo::answerOAuthPage(shop, verb, fields, &body, &type, &page.status);
        page.html = QString::fromUtf8(body);
        page.type = type;
        return page;
    }
    // The page the app opens: a log-in, or a binding of the signed-in user.
    Page open(int platform, qint64 userId = 0, const QString& session = QString())
    {
        QUrlQuery query;
        query.addQueryItem("con", "user");
        query.addQueryItem("act", userId ? "goOAuth" : "oAuthLogin");
        if (userId) {
            query.addQueryItem("userId", QString::number(userId));
            query.addQueryItem("session", QString::fromLatin1(QUrl::toPercentEncoding(session)));
        }
        query.addQueryItem("platform", QString::number(platform));
        QUrl address(kBase + QStringLiteral("api.php"));
        address.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
        return request("GET", address);
    }
    // "授权" on the page with the outside account typed: the callback the
    // answer sends the web view to (empty when the page has no form).
    QString authorise(const Page& page, const QString& account)
    {
        const QStringList forms = page.tags(QStringLiteral("form"));
        if (forms.size() != 1 || page.tags(QStringLiteral("button")).filter(QStringLiteral("id=\"grant\"")).size() != 1)
            return QString();
        QList<demo::Field> form;
        for (const QString& input : page.tags(QStringLiteral("input"))) {
            const QString name = attribute(input, QStringLiteral("name"));
            form.append({name, name == u"account" ? account : attribute(input, QStringLiteral("value"))});
        }
        const QUrl action = QUrl(kBase + QStringLiteral("api.php")).resolved(QUrl(attribute(forms.front(), QStringLiteral("action"))));
        EXPECT_EQ(attribute(forms.front(), QStringLiteral("method")), "post");
        const Page answer = request("POST", action, form);
        EXPECT_EQ(answer.status, 200);
        const QStringList bodies = answer.tags(QStringLiteral("body"));
        return bodies.isEmpty() ? QString() : attribute(bodies.front(), QStringLiteral("data-callback"));
    }

    QJsonObject call(const QString& method, const QVariantMap& own, qint64 userId = 0, const QString& session = QString())
    {
        return shop.answer(method, testsupport::demoFields(method, own, userId, session)).value_or(QJsonObject());
    }
    // The platforms of the account's own reply, in order.
    static QList<int> platformsOf(const QJsonObject& account)
    {
        QList<int> out;
        const QJsonObject info = account["oauthInfo"].toObject();
        for (int i = 0; info.contains(QString::number(i)); ++i)
            out << info[QString::number(i)].toObject()["platform"].toInt();
        return out;
    }
    QList<int> boundTo(qint64 userId, const QString& session)
    {
        const QJsonObject reply = call("user.getUserInfo", {}, userId, session);
        EXPECT_EQ(reply["result"].toInt(-1), 0) << QJsonDocument(reply).toJson().toStdString();
        return platformsOf(reply["data"].toObject());
    }
    bool signedIn(qint64 userId, const QString& session) { return demo::sessionUser(shop, session, userId, clock) == userId; }
    // What an outside app gets for its account at the grant ("response_type"
    // token, or code for the messaging app): the parameters of
    // "user.initByAccessToken" it leads to, as the app sends them.
    QVariantMap issued(int platform, const QString& account, int sentAs = 0)
    {
        const Page grant = request("POST", QUrl(kBase + QStringLiteral("api.php?con=user&act=oAuthGrant")),
                                   {{"platform", QString::number(platform)}, {"account", account},
                                    {"response_type", platform == 6 ? "code" : "token"}});
        EXPECT_EQ(grant.status, 200) << grant.html.toStdString();
        EXPECT_EQ(grant.type, "application/json");
        const QJsonObject answer = QJsonDocument::fromJson(grant.html.toUtf8()).object();
        // A code reads "c-" and a token "t-", then 32 hex digits.
        static const QRegularExpression code(QStringLiteral("^c-[0-9a-f]{32}$")), token(QStringLiteral("^t-[0-9a-f]{32}$"));
        sentAs = sentAs ? sentAs : platform;
        if (platform == 6) {
            EXPECT_TRUE(code.match(answer["code"].toString()).hasMatch()) << answer["code"].toString().toStdString();
            return {{"platform", sentAs}, {"code", answer["code"].toString()}};
        }
        EXPECT_TRUE(token.match(answer["access_token"].toString()).hasMatch()) << answer["access_token"].toString().toStdString();
        EXPECT_EQ(answer["openid"].toString(), account);
        return {{"platform", sentAs}, {"accessToken", answer["access_token"].toString()}, {"refreshToken", ""},
                {"thirdPartyUserId", account}, {"expireTime", answer["expires_in"].toInteger() - 86400}};
    }
    int count(const char* sql) { return shop.store().value(QString::fromLatin1(sql)).toInt(); }

    qint64 clock = kStart;
    demo::Shop shop;
    qint64 me = 0;
    QString mySession;
};

// What the app reads from a callback: the result character after the
// first "result=", the id's digits after a key and everything after the
// session's key.
struct Callback {
    QString result;
    qint64 userId = 0;
    QString session;
    static Callback read(const QString& address, const QString& idKey, const QString& sessionKey)
    {
        Callback out;
        const qsizetype result = address.indexOf(QStringLiteral("result="));
        if (result >= 0)
            out.result = address.mid(result + 7, 1);
        const qsizetype id = address.indexOf(idKey);
        if (id >= 0)
            out.userId = QRegularExpression(QStringLiteral("^\\d+")).match(address.mid(id + idKey.size())).captured(0).toLongLong();
        const qsizetype session = address.indexOf(sessionKey);
        if (session >= 0)
            out.session = address.mid(session + sessionKey.size());
        return out;
    }
};

TEST_F(OAuthSandboxTest, AuthorisingSignsInOnceMadeAccountsAndBindsToTheSignedInOne)
{
    // Each step on a page the app opens; "who" names the account the
    // callback must name ("new:X" a new one, remembered as X).
    const struct {
        const char* what;
        int platform;
        const char* account;
        const char* as; // "" a log-in page; "me" a binding of mine; "stale" mine with a wrong session
        char result;
        const char* who;
    } steps[] = {
        {"first QQ sign-in makes an account", 2, "小鹿", "", '1', "new:deer"},
        {"the same QQ account again is the same user", 2, "小鹿", "", '1', "deer"},
        {"the same name on the microblog is another outside account", 1, "小鹿", "", '1', "new:weibo-deer"},
        {"the messaging app", 6, "小鹿", "", '1', "new:wechat-deer"},
        {"binding a new QQ account to mine", 2, "小夏的QQ", "me", '1', "me"},
        {"binding it again changes nothing", 2, "小夏的QQ", "me", '1', "me"},
        {"signing in with it afterwards is me", 2, "小夏的QQ", "", '1', "me"},
        {"binding a microblog account that has its own account", 1, "小鹿", "me", '2', "weibo-deer"},
        {"a binding without a valid session", 6, "别人", "stale", '0', ""},
    };
    QHash<QString, qint64> named{{"me", me}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const QString as = QString::fromLatin1(step.as);
        const Page page = as.isEmpty() ? open(step.platform)
                                       : open(step.platform, me, as == u"me" ? mySession : QStringLiteral("s-wrong"));
        ASSERT_EQ(page.status, 200);
        const QString callback = authorise(page, QString::fromUtf8(step.account));
        ASSERT_TRUE(callback.startsWith(QStringLiteral("kx://oauth?"))) << callback.toStdString();
        EXPECT_FALSE(callback.contains(QStringLiteral("code="))) << "would be read as a cancel";
        const bool elsewhere = step.result == '2';
        const Callback read = Callback::read(callback, elsewhere ? "originUserId=" : "userId=",
                                             elsewhere ? "originSessionId=" : "session=");
        ASSERT_EQ(read.result, QString(QLatin1Char(step.result))) << callback.toStdString();
        if (step.result == '0')
            continue;
        QString who = QString::fromLatin1(step.who);
        if (who.startsWith(u"new:")) {
            who = who.mid(4);
            ASSERT_FALSE(named.contains(who));
            for (qint64 other : named)
                EXPECT_NE(read.userId, other) << "a new account";
            named.insert(who, read.userId);
        }
        EXPECT_EQ(read.userId, named.value(who)) << callback.toStdString();
        // The account is reached with the session the callback names, and
        // its own reply carries the platform.
        EXPECT_TRUE(signedIn(read.userId, read.session)) << read.session.toStdString();
        EXPECT_TRUE(boundTo(read.userId, read.session).contains(step.platform));
    }
    EXPECT_EQ(boundTo(me, mySession), (QList<int>{2}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM oauth_bindings"), 4);
    // Another person's profile does not show their outside accounts.
    const QJsonObject other = call("user.getUserInfo", {{"fuserId", named.value("deer")}}, me, mySession)["data"].toObject();
    EXPECT_EQ(other["userId"].toInteger(), named.value("deer"));
    EXPECT_FALSE(other.contains("oauthInfo"));
}

TEST_F(OAuthSandboxTest, ThePageNamesThePlatformAndItsCancelClosesItWithoutSigningIn)
{
    const struct {
        int platform;
        const char* title;
    } platforms[] = {{1, "新浪微博授权"}, {2, "QQ授权"}, {6, "微信授权"}};
    for (const auto& p : platforms) {
        SCOPED_TRACE(p.platform);
        for (const Page& page : {open(p.platform), open(p.platform, me, mySession)}) {
            EXPECT_TRUE(page.has(QStringLiteral("<title>%1</title>").arg(QString::fromUtf8(p.title))));
            EXPECT_TRUE(page.has(QStringLiteral(">授权</button>")));
            const QUrl cancel = page.link(QStringLiteral("cancel"));
            ASSERT_TRUE(cancel.isValid());
            // The app closes the page on an address whose first "code=" is
            // followed by exactly 21330.
            const QString address = cancel.toString(QUrl::FullyEncoded);
            ASSERT_TRUE(address.contains(QStringLiteral("code="))) << address.toStdString();
            EXPECT_EQ(address.mid(address.indexOf(QStringLiteral("code=")) + 5), "21330");
            EXPECT_EQ(request("GET", cancel).status, 200);
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM oauth_bindings"), 0);
}

TEST_F(OAuthSandboxTest, AnUnknownPlatformOrAGrantNotPostedSignsNobodyIn)
{
    const int users = count("SELECT COUNT(*) FROM users");
    for (const char* platform : {"3", "9", "0", "abc", ""}) {
        SCOPED_TRACE(platform);
        const QUrl address(kBase + QStringLiteral("api.php?con=user&act=oAuthLogin&platform=") + QString::fromLatin1(platform));
        const Page page = request("GET", address);
        EXPECT_EQ(page.status, 400);
        EXPECT_TRUE(page.tags(QStringLiteral("form")).isEmpty());
        EXPECT_TRUE(page.link(QStringLiteral("cancel")).isValid()) << "the way back";
        // A grant for it, made up.
        const Page grant = request("POST", QUrl(kBase + QStringLiteral("api.php?con=user&act=oAuthGrant")),
                                   {{"platform", QString::fromLatin1(platform)}, {"account", "小鹿"}});
        EXPECT_TRUE(grant.has(QStringLiteral("data-callback=\"kx://oauth?result=0\"")));
    }
    // The grant only as the form posts it.
    const Page got = request("GET", QUrl(kBase + QStringLiteral("api.php?con=user&act=oAuthGrant&platform=2&account=x")));
    EXPECT_EQ(got.status, 405);
    EXPECT_FALSE(got.has(QStringLiteral("kx://")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM users"), users);
    EXPECT_EQ(count("SELECT COUNT(*) FROM oauth_bindings"), 0);
}

TEST_F(OAuthSandboxTest, WhatTheRequestCarriesIsEscapedOnThePage)
{
    const QString session = QStringLiteral("\"><script>alert(1)</script>&amp;");
    const Page page = open(2, me, session);
    EXPECT_FALSE(page.has(QStringLiteral("<script>alert"))) << page.html.toStdString();
    // The hidden field still carries the text as sent.
    QString carried;
    for (const QString& input : page.tags(QStringLiteral("input")))
        if (attribute(input, QStringLiteral("name")) == u"session")
            carried = attribute(input, QStringLiteral("value"));
    EXPECT_EQ(carried, session);
}

TEST_F(OAuthSandboxTest, ATokenSignsInOrBindsAndUnbindingClearsThePlatform)
{
    const auto token = [this](int platform, const QString& outsideId) { return issued(platform, outsideId); };
    const auto data = [](const QJsonObject& reply) {
        EXPECT_EQ(reply["result"].toInt(-1), 0) << QJsonDocument(reply).toJson().toStdString();
        return reply["data"].toObject();
    };

    // Signing in: a new account once, the same one after.
    qint64 deer = 0;
    for (int platform : {2, 6}) {
        SCOPED_TRACE(platform);
        const QJsonObject first = data(call("user.initByAccessToken", token(platform, "deer-" + QString::number(platform))));
        const QJsonObject again = data(call("user.initByAccessToken", token(platform, "deer-" + QString::number(platform))));
        EXPECT_EQ(first["result"].toInt(), 1);
        EXPECT_EQ(again["result"].toInt(), 1);
        EXPECT_EQ(again["userId"].toInteger(), first["userId"].toInteger());
        EXPECT_NE(first["userId"].toInteger(), me);
        EXPECT_TRUE(signedIn(again["userId"].toInteger(), again["session"].toString()));
        EXPECT_EQ(platformsOf(again), QList<int>{platform});
        if (platform == 2)
            deer = first["userId"].toInteger();
    }

    // Signed in (the request's own user and session): bound to me.
    const QJsonObject bound = data(call("user.initByAccessToken", token(1, "xia-weibo"), me, mySession));
    EXPECT_EQ(bound["result"].toInt(), 1);
    EXPECT_EQ(bound["userId"].toInteger(), me);
    EXPECT_EQ(platformsOf(bound), QList<int>{1});
    // A QQ account that has its own account: that account, with a session of it.
    const QJsonObject owned = data(call("user.initByAccessToken", token(2, "deer-2"), me, mySession));
    EXPECT_EQ(owned["result"].toInt(), 2);
    EXPECT_EQ(owned["userId"].toInteger(), deer);
    EXPECT_TRUE(signedIn(deer, owned["session"].toString()));
    EXPECT_EQ(boundTo(me, mySession), QList<int>{1});

    // Refused: no token, an unknown platform.
    EXPECT_NE(call("user.initByAccessToken", {{"platform", 2}, {"thirdPartyUserId", "x"}})["result"].toInt(), 0);
    EXPECT_NE(call("user.initByAccessToken", {{"platform", 6}, {"code", ""}})["result"].toInt(), 0);
    QVariantMap unknown = token(2, "x");
    unknown["platform"] = 4;
    EXPECT_NE(call("user.initByAccessToken", unknown)["result"].toInt(), 0);

    // Unbinding, as the settings send it: the bit is gone from the answer
    // and from the account.
    const QJsonObject unbound = data(call("user.unbindThirdParty", {{"platformIds[]", 1}}, me, mySession));
    EXPECT_TRUE(unbound.contains("oauthInfo"));
    EXPECT_EQ(platformsOf(unbound), QList<int>());
    EXPECT_EQ(boundTo(me, mySession), QList<int>());
    // An account made by its QQ account has no password: its last outside
    // account stays.
    const QJsonObject deerAccount = data(call("user.initByAccessToken", token(2, "deer-2")));
    const QJsonObject kept = call("user.unbindThirdParty", {{"platformIds[]", 2}}, deer, deerAccount["session"].toString());
    EXPECT_NE(kept["result"].toInt(), 0);
    EXPECT_EQ(boundTo(deer, deerAccount["session"].toString()), QList<int>{2});
    // Not signed in: refused.
    EXPECT_NE(call("user.unbindThirdParty", {{"platformIds[]", 2}})["result"].toInt(), 0);
}

TEST_F(OAuthSandboxTest, OnlyATokenTheSandboxIssuedForThatAccountSignsIn)
{
    // Two outside accounts with shop accounts of their own.
    const QJsonObject deer = call("user.initByAccessToken", issued(2, "deer"))["data"].toObject();
    const QJsonObject fox = call("user.initByAccessToken", issued(1, "fox"))["data"].toObject();
    ASSERT_GT(deer["userId"].toInteger(), 0);
    ASSERT_GT(fox["userId"].toInteger(), 0);
    const int sessions = count("SELECT COUNT(*) FROM sessions");

    const QVariantMap forDeer = issued(2, "deer");
    QVariantMap otherId = issued(2, "stranger");
    otherId["thirdPartyUserId"] = "deer";
    QVariantMap forged = forDeer;
    forged["accessToken"] = "anything";
    QVariantMap sentAsSocial = issued(1, "fox");
    sentAsSocial["platform"] = 2;
    sentAsSocial["thirdPartyUserId"] = "fox";
    const QVariantMap code = issued(6, "wolf");
    const QVariantMap lateToken = issued(2, "deer");
    const QVariantMap lateCode = issued(6, "wolf");
    const struct {
        const char* what;
        QVariantMap sent;
        qint64 secondsLater;
        qint64 signsIn; // 0: refused
    } cases[] = {
        {"a token never issued, with a bound id", forged, 0, 0},
        {"a token issued for another id", otherId, 0, 0},
        {"a token of another platform", sentAsSocial, 0, 0},
        {"the messaging app's code", code, 0, -1},
        {"that code again", code, 0, 0},
        {"the issued token", forDeer, 0, deer["userId"].toInteger()},
        {"a code ten minutes on", lateCode, 600, 0},
        {"the token ninety days on", lateToken, 90 * 86400 - 600, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock += c.secondsLater;
        const int before = count("SELECT COUNT(*) FROM sessions");
        const QJsonObject reply = call("user.initByAccessToken", c.sent);
        if (c.signsIn == 0) {
            EXPECT_EQ(reply["result"].toInt(), 1) << QJsonDocument(reply).toJson().toStdString();
            EXPECT_EQ(reply["msg"].toObject()["message"].toString(), QStringLiteral("第三方账号的授权无效或已过期，请重新授权"));
            EXPECT_FALSE(reply["data"].toObject().contains("session"));
            EXPECT_EQ(count("SELECT COUNT(*) FROM sessions"), before) << "no session opened";
        } else {
            EXPECT_EQ(reply["result"].toInt(-1), 0) << QJsonDocument(reply).toJson().toStdString();
            const QJsonObject account = reply["data"].toObject();
            if (c.signsIn > 0)
                EXPECT_EQ(account["userId"].toInteger(), c.signsIn);
            EXPECT_TRUE(signedIn(account["userId"].toInteger(), account["session"].toString()));
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM sessions"), sessions + 2);

    // The grant is the outside app's, by POST, for the platforms' own kinds.
    const QUrl grant(kBase + QStringLiteral("api.php?con=user&act=oAuthGrant"));
    EXPECT_EQ(request("GET", QUrl(grant.toString() + "&platform=2&account=x&response_type=token")).status, 405);
    for (const auto& [platform, kind] : {std::pair{"2", "code"}, {"6", "token"}, {"3", "token"}})
        EXPECT_EQ(request("POST", grant, {{"platform", platform}, {"account", "x"}, {"response_type", kind}}).status, 400)
            << platform << kind;
    EXPECT_EQ(request("POST", grant, {{"platform", "2"}, {"account", " "}, {"response_type", "token"}}).status, 400);
}

} // namespace
