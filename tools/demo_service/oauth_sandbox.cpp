/*
 * Simulates the outside sign-in sites of platforms 1, 2 and 6 inside the demo service. HTML pages
 * let a user sign in with an outside account or bind one, and outside apps can be issued tokens,
 * or one-time codes for platform 6, kept with an expiry in oauth_grants. answerOAuthPage serves
 * the con=user pages that isOAuthPageRequest recognises, while addOAuthMethods registers the API
 * methods that trade a grant for an account session or remove bindings. Every account change goes
 * through grantOutsideAccount in one store write, which reads oauth_bindings to choose between a
 * new account, a new binding and another account's session.
 */
#include "oauth_sandbox.h"

#include "shop_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

#include <algorithm>

namespace demo {

namespace {

// These values go to the app as the callback's result parameter and as the result field of
// initByAccessToken's reply.
enum OutsideGrantResult { kGrantRefused = 0, kGrantGiven = 1, kGrantOwnedElsewhere = 2 };

// A default-constructed value is a refusal with no user and no session; this is what a failed
// write or a skipped grant returns.
struct OutsideGrant {
    int result = kGrantRefused;
    qint64 userId = 0;
    QString session;
};

const QString kSandboxAuthNote = QStringLiteral("演示沙箱授权：不连接真实的%1，账号只记在本机的演示服务里");
const QString kSandboxDefaultAccount = QStringLiteral("演示账号");
const QString kGrantRefusal = QStringLiteral("第三方账号的授权无效或已过期，请重新授权");
// Longer accounts are refused by issueGrant and cut to this length by grantPage, and the form's
// maxlength carries the same bound.
constexpr int kMaxOutsideIdLength = 200;
// How long what the sandbox issues holds: the microblog's tokens 30 days,
// the social network's 90, the messaging app's one-time codes 10 minutes.
constexpr qint64 kMicroblogTokenSeconds = 30 * 86400;
// In seconds: 30 days is 2592000 and 90 days is 7776000.
constexpr qint64 kSocialTokenSeconds = 90 * 86400;
constexpr qint64 kCodeSeconds = 600;

// The platforms the sandbox stands in for; empty for any other code.
QString outsidePlatformName(int platform)
{
    switch (platform) {
    case 1:
        return QStringLiteral("新浪微博");
    case 2:
        return QStringLiteral("QQ");
    case 6:
        return QStringLiteral("微信");
    default:
        return QString();
    }
}

// A platform field that is not a number, or a number outsidePlatformName does not know, gives 0,
// and every caller treats 0 as unsupported.
int outsidePlatformOf(const Fields& fields)
{
    bool ok = false;
    const int platform = fields.value(QStringLiteral("platform")).trimmed().toInt(&ok);
    return ok && !outsidePlatformName(platform).isEmpty() ? platform : 0;
}

// Signs in with the outside account (`bindTo` 0), or binds it to `bindTo`
// (signed in with `bindSession`), in one write. Nothing granted when the
// write fails.
OutsideGrant grantOutsideAccount(Shop& shop, int platform, const QString& outsideId, qint64 bindTo, const QString& bindSession, qint64 now)
{
    OutsideGrant out;
    Store& store = shop.store();
    // The owner lookup and the inserts run in one write, so they see the same rows. A write that
    // reports failure turns the outcome into the refusal default.
    const bool done = store.write([&] {
        // An owner of 0 means that no account holds this outside id on this platform yet.
        qint64 owner = store.value(QStringLiteral("SELECT user_id FROM oauth_bindings WHERE platform = ? AND outside_id = ?"),
                                   {platform, outsideId})
                           .toLongLong();
        const auto bind = [&](qint64 userId) {
            // An account holds one outside account of a platform: a new one replaces it.
            store.run(QStringLiteral("DELETE FROM oauth_bindings WHERE user_id = ? AND platform = ?"), {userId, platform});
            store.run(QStringLiteral("INSERT INTO oauth_bindings (platform, outside_id, user_id, created) VALUES (?, ?, ?, ?)"),
                      {platform, outsideId, userId, now});
        };
        // Sign-in: an unknown outside id gets a new account, and a known one signs its owner in
        // with a fresh session.
        if (bindTo == 0) {
            if (owner == 0) {
                // No password: the account is reached through its outside accounts.
                owner = std::max(kFirstRegisteredId, store.value(QStringLiteral("SELECT MAX(id) + 1 FROM users")).toLongLong());
                store.run(QStringLiteral("INSERT INTO users (id, name, kind, user_type, created) VALUES (?, ?, 0, 1, ?)"),
                          {owner, QStringLiteral("%1用户%2").arg(outsidePlatformName(platform)).arg(owner), now});
                bind(owner);
            }
            out = {kGrantGiven, owner, openSession(shop, owner, now)};
        } else if (owner == 0 || owner == bindTo) {
            if (owner == 0)
                bind(bindTo);
            out = {kGrantGiven, bindTo, bindSession};
        } else {
            // Proven the owner of the outside account: a session of the
            // account it belongs to, which the app may change over to.
            out = {kGrantOwnedElsewhere, owner, openSession(shop, owner, now)};
        }
        return true;
    });
    return done ? out : OutsideGrant();
}

QString appCallback(const OutsideGrant& outcome)
{
    switch (outcome.result) {
    case kGrantGiven:
        return QStringLiteral("kx://oauth?result=1&userId=%1&session=%2").arg(QString::number(outcome.userId), outcome.session);
    case kGrantOwnedElsewhere:
        return QStringLiteral("kx://oauth?result=2&originUserId=%1&originSessionId=%2")
            .arg(QString::number(outcome.userId), outcome.session);
    default:
        return QStringLiteral("kx://oauth?result=0");
    }
}

// Title, attributes, content and script are inserted as given, so callers escape anything taken
// from the request before passing it in.
QByteArray oauthPage(const QString& title, const QString& content, const QString& bodyAttributes = QString(),
                const QString& script = QString())
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;padding:16px;color:#333}"
                          "label{display:block;margin:12px 0;color:#666}"
                          "input{display:block;box-sizing:border-box;width:100%;height:40px;margin-top:6px;font-size:16px}"
                          ".button{display:block;box-sizing:border-box;width:100%;height:44px;line-height:44px;margin:12px 0;"
                          "border:0;border-radius:4px;font-size:17px;text-align:center;text-decoration:none;"
                          "background:#ff79a8;color:#fff}.secondary{background:#ddd;color:#333}"
                          ".note{color:#888;font-size:13px}</style></head>"
                          "<body%2><h3>%1</h3>%3%4</body></html>")
        .arg(title, bodyAttributes, content, script.isEmpty() ? QString() : QStringLiteral("<script>%1</script>").arg(script))
        .toUtf8();
}

// The address "取消" opens: the outside site's "the user refused" code ends it.
QString authCancelAddress(int platform)
{
    // With platform 0 the platform parameter is left out, as on the unsupported-platform page.
    return QStringLiteral("api.php?con=user&act=oAuthCancel%1&error_code=21330")
        .arg(platform ? QStringLiteral("&platform=%1").arg(platform) : QString());
}

QString authCancelButton(int platform, const QString& caption)
{
    return QStringLiteral("<a id=\"cancel\" class=\"button secondary\" href=\"%1\">%2</a>")
        .arg(authCancelAddress(platform).toHtmlEscaped(), caption);
}

// The sign-in or binding page: the outside account's name and "授权" / "取消".
QByteArray authorisePage(const Fields& fields, bool binding, int* status)
{
    // An unknown platform gets a 400 page whose only action is the cancel link.
    const int platform = outsidePlatformOf(fields);
    if (!platform) {
        *status = 400;
        return oauthPage(QStringLiteral("授权"),
                    QStringLiteral("<p>演示服务不支持这个平台的账号。</p>") + authCancelButton(0, QStringLiteral("返回")));
    }
    const QString name = outsidePlatformName(platform);
    QString hidden = QStringLiteral("<input type=\"hidden\" name=\"platform\" value=\"%1\">").arg(platform);
    // For a binding, the request's user id and session go into the form as escaped hidden fields,
    // so grantPage receives them back and can check them.
    if (binding)
        hidden += QStringLiteral("<input type=\"hidden\" name=\"bind\" value=\"1\">"
                                 "<input type=\"hidden\" name=\"userId\" value=\"%1\">"
                                 "<input type=\"hidden\" name=\"session\" value=\"%2\">")
                      .arg(fields.value(QStringLiteral("userId")).toHtmlEscaped(),
                           fields.value(QStringLiteral("session")).toHtmlEscaped());
    const QString purpose = binding ? QStringLiteral("把你的%1账号绑定到朵拉百搭的账号").arg(name)
                                    : QStringLiteral("用你的%1账号登录朵拉百搭").arg(name);
    const QString content =
        QStringLiteral("<p>%1。</p>"
                       "<form method=\"post\" action=\"api.php?con=user&amp;act=oAuthGrant\">%2"
                       "<label>%3账号<input name=\"account\" value=\"%4\" maxlength=\"%5\" required></label>"
                       "<button id=\"grant\" class=\"button\" type=\"submit\">授权</button></form>%6"
                       "<p class=\"note\">%7</p>")
            .arg(purpose, hidden, name, kSandboxDefaultAccount, QString::number(kMaxOutsideIdLength),
                 authCancelButton(platform, QStringLiteral("取消")), kSandboxAuthNote.arg(name).toHtmlEscaped());
    *status = 200;
    return oauthPage(name + QStringLiteral("授权"), content);
}

QByteArray jsonBody(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// "授权" asked for by an outside app ("response_type" token, or code for
// the messaging app): what the outside site hands that app for the
// account, as JSON.
QByteArray issueGrant(Shop& shop, const QString& verb, const Fields& fields, int* status)
{
    const auto refuse = [status](int code, const QString& why) {
        *status = code;
        return jsonBody(QJsonObject{{QStringLiteral("error"), why}});
    };
    // Only POST issues a grant. Each refusal is a JSON object with an error field, sent with the
    // given status.
    if (verb != u"POST")
        return refuse(405, QStringLiteral("授权请用 POST"));
    const int platform = outsidePlatformOf(fields);
    const QString kind = fields.value(QStringLiteral("response_type"));
    const QString account = fields.value(QStringLiteral("account")).trimmed();
    // Platform 6 must ask for a code and the others for a token; any other pairing, such as a
    // token for platform 6, is refused with 400.
    if (!platform || kind != (platform == 6 ? u"code" : u"token"))
        return refuse(400, QStringLiteral("这个平台不发这种授权"));
    if (account.isEmpty() || account.size() > kMaxOutsideIdLength)
        return refuse(400, QStringLiteral("没有第三方账号"));
    const qint64 now = shop.now();
    // Platform 6's codes last 600 seconds and platform 1's tokens 30 days; platform 2, the only
    // other accepted code, gets 90 days.
    const qint64 lifetime = platform == 6 ? kCodeSeconds : platform == 1 ? kMicroblogTokenSeconds : kSocialTokenSeconds;
    // The prefix marks a code (c-) or a token (t-), and randomHex supplies the rest.
    const QString secret = (platform == 6 ? QStringLiteral("c-") : QStringLiteral("t-")) + randomHex(16);
    Store& store = shop.store();
    const bool kept = store.write([&] {
        // Expired grants are deleted in the same write that records the new one, so old rows are
        // cleared each time a grant is issued.
        store.run(QStringLiteral("DELETE FROM oauth_grants WHERE expires <= ?"), {now});
        store.run(QStringLiteral("INSERT INTO oauth_grants (secret, kind, platform, outside_id, expires) VALUES (?, ?, ?, ?, ?)"),
                  {secret, kind, platform, account, now + lifetime});
        return true;
    });
    if (!kept)
        return refuse(500, QStringLiteral("授权没有记下"));
    *status = 200;
    // The secret is named code or access_token after its kind. Tokens also return the account as
    // openid, which initByAccessToken must receive as thirdPartyUserId for the token to match.
    QJsonObject issued{{kind == u"code" ? QStringLiteral("code") : QStringLiteral("access_token"), secret},
                       {QStringLiteral("expires_in"), lifetime}};
    if (platform != 6)
        issued.insert(QStringLiteral("openid"), account);
    return jsonBody(issued);
}

// The outside account a token or code the sandbox issued stands for, or
// empty when it issued none such or it has expired. A messaging-app code
// is good once.
QString grantedAccount(Shop& shop, int platform, const QString& secret, const QString& claimedId, qint64 now)
{
    if (secret.isEmpty())
        return QString();
    Store& store = shop.store();
    // A token is only checked, not used up: it must match its platform, its kind and the claimed
    // account, and not have expired. It can then be used again until it expires.
    if (platform != 6) {
        const bool issued = store.value(QStringLiteral("SELECT COUNT(*) FROM oauth_grants WHERE secret = ? AND kind = 'token' "
                                                       "AND platform = ? AND outside_id = ? AND expires > ?"),
                                        {secret, platform, claimedId, now})
                                .toInt()
            > 0;
        return issued ? claimedId : QString();
    }
    QString account;
    // A code is read and deleted in one write, so a second use finds nothing and gets an empty
    // account; an expired code is deleted the same way.
    store.write([&] {
        account = store.value(QStringLiteral("SELECT outside_id FROM oauth_grants WHERE secret = ? AND kind = 'code' "
                                             "AND platform = 6 AND expires > ?"),
                              {secret, now})
                      .toString();
        store.run(QStringLiteral("DELETE FROM oauth_grants WHERE secret = ? AND kind = 'code'"), {secret});
        return true;
    });
    return account;
}

// "授权": signs in or binds, then sends the web view to the app's callback.
QByteArray grantPage(Shop& shop, const QString& verb, const Fields& fields, int* status)
{
    // A GET shows a 405 page asking the user to press the button on the form.
    if (verb != u"POST") {
        *status = 405;
        return oauthPage(QStringLiteral("授权"), QStringLiteral("<p>请在授权页上点“授权”。</p>"));
    }
    const int platform = outsidePlatformOf(fields);
    // An over-long account is cut to 200 characters here rather than refused.
    const QString account = fields.value(QStringLiteral("account")).trimmed().left(kMaxOutsideIdLength);
    const bool binding = fields.value(QStringLiteral("bind")) == u"1";
    const qint64 now = shop.now();
    OutsideGrant outcome;
    if (platform && !account.isEmpty()) {
        const QString session = fields.value(QStringLiteral("session"));
        // A binding goes ahead only when sessionUser returns a non-zero user for the sent session
        // and user id, and that user is the one bound to.
        const qint64 signedIn = binding
            ? sessionUser(shop, session, fields.value(QStringLiteral("userId")).trimmed().toLongLong(), now)
            : 0;
        // A binding needs the account it binds to.
        if (!binding || signedIn != 0)
            outcome = grantOutsideAccount(shop, platform, account, signedIn, session, now);
    }
    *status = 200;
    // The callback is read from the page's data: nothing of the request is
    // written into script text.
    const QString text = outcome.result == kGrantRefused ? QStringLiteral("授权没有完成，正在返回应用…")
                                                    : QStringLiteral("授权成功，正在返回应用…");
    // The callback is placed in an escaped data-callback attribute, and the fixed script reads it
    // from there. A refused or skipped grant still sends the web view to result=0.
    return oauthPage(QStringLiteral("授权"), QStringLiteral("<p>%1</p>").arg(text),
                QStringLiteral(" data-callback=\"%1\"").arg(appCallback(outcome).toHtmlEscaped()),
                QStringLiteral("location.href=document.body.dataset.callback;"));
}

} // namespace

bool isOAuthPageRequest(const Fields& fields)
{
    static const QStringList acts{QStringLiteral("oAuthLogin"), QStringLiteral("goOAuth"), QStringLiteral("oAuthGrant"),
                                  QStringLiteral("oAuthCancel")};
    // A request carrying a method field is an API call and never one of these pages, even when con
    // and act match.
    return !fields.has(QStringLiteral("method")) && fields.value(QStringLiteral("con")) == u"user"
        && acts.contains(fields.value(QStringLiteral("act")));
}

void createOAuthTables(Store& store)
{
    // IF NOT EXISTS lets this run on every start, whether the data is new or kept from an earlier
    // run.
    store.run(QStringLiteral("CREATE TABLE IF NOT EXISTS oauth_grants (secret TEXT PRIMARY KEY, kind TEXT NOT NULL, "
                             "platform INTEGER NOT NULL, outside_id TEXT NOT NULL, expires INTEGER NOT NULL)"));
}

void answerOAuthPage(Shop& shop, const QString& verb, const Fields& fields, QByteArray* body, QByteArray* type, int* status)
{
    const QString act = fields.value(QStringLiteral("act"));
    *type = "text/html; charset=utf-8";
    // goOAuth opens the binding form and oAuthLogin the sign-in form. An oAuthGrant with
    // response_type is an outside app asking for a grant and gets JSON; without it, it is the
    // form's submission and gets HTML. oAuthCancel lands on the cancelled page.
    if (act == u"oAuthLogin" || act == u"goOAuth") {
        *body = authorisePage(fields, act == u"goOAuth", status);
    } else if (act == u"oAuthGrant" && fields.has(QStringLiteral("response_type"))) {
        *type = "application/json";
        *body = issueGrant(shop, verb, fields, status);
    } else if (act == u"oAuthGrant") {
        *body = grantPage(shop, verb, fields, status);
    } else {
        *status = 200;
        *body = oauthPage(QStringLiteral("授权"), QStringLiteral("<p>已取消授权。</p>"));
    }
}

QJsonObject oauthInfo(Shop& shop, qint64 userId)
{
    // Bound platforms come in ascending order, each as an object with its platform code, and the
    // list is wrapped by json::keyed.
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT platform FROM oauth_bindings WHERE user_id = ? ORDER BY platform"), {userId});
    QJsonArray bound;
    while (rows.next())
        bound.append(QJsonObject{{QStringLiteral("platform"), rows.value(0).toInt()}});
    return json::keyed(bound);
}

namespace {

// The outside account is the one the sandbox issued the token for (it
// must be the id sent with it, of the platform sent, and not expired), or
// for the messaging app the one its one-time code was issued for.
QJsonObject initByAccessToken(Shop& shop, const ShopRequest& request)
{
    const int platform = outsidePlatformOf(request.fields);
    if (!platform)
        return json::failure(QStringLiteral("不支持这个平台的账号"));
    // Platform 6 sends only a code, and its grant names the account. Other platforms send a token
    // together with the account it was issued for.
    const QString outsideId = platform == 6
        ? grantedAccount(shop, platform, request.text("code").trimmed(), QString(), request.now)
        : grantedAccount(shop, platform, request.text("accessToken").trimmed(), request.text("thirdPartyUserId").trimmed(),
                         request.now);
    if (outsideId.isEmpty())
        return json::failure(kGrantRefusal);
    // Signed in (the request's own user and session): a binding.
    const OutsideGrant outcome = grantOutsideAccount(shop, platform, outsideId, request.userId, request.text("session"), request.now);
    if (outcome.result == kGrantRefused)
        return json::failure(QStringLiteral("授权失败，请重试"));
    QJsonObject data = accountReply(shop, outcome.userId, outcome.session);
    // result tells the app whether it was signed in or bound (1), or may change over to the
    // owner's account (2).
    data.insert(QStringLiteral("result"), outcome.result);
    return json::ok(data);
}

QJsonObject unbindThirdParty(Shop& shop, const ShopRequest& request)
{
    QList<int> platforms;
    for (const Field& field : request.fields.fields) {
        // Platforms arrive as platformIds or platformIds[...] fields. Unknown codes and repeats
        // are dropped, so 1, 1, 9 gives just [1].
        if (field.name != u"platformIds" && !field.name.startsWith(u"platformIds["))
            continue;
        bool ok = false;
        const int platform = field.value.trimmed().toInt(&ok);
        if (ok && !outsidePlatformName(platform).isEmpty() && !platforms.contains(platform))
            platforms.append(platform);
    }
    if (platforms.isEmpty())
        return json::failure(QStringLiteral("请选择要解绑的账号"));
    Store& store = shop.store();
    QString refusal;
    const bool done = store.write([&] {
        int removed = 0;
        for (int platform : platforms)
            removed += store.value(QStringLiteral("SELECT COUNT(*) FROM oauth_bindings WHERE user_id = ? AND platform = ?"),
                                   {request.userId, platform})
                           .toInt();
        const int bound = store.value(QStringLiteral("SELECT COUNT(*) FROM oauth_bindings WHERE user_id = ?"), {request.userId}).toInt();
        const bool password =
            store.value(QStringLiteral("SELECT password_hash IS NOT NULL FROM users WHERE id = ?"), {request.userId}).toBool();
        // The last way into an account without a password stays.
        if (removed > 0 && removed == bound && !password) {
            refusal = QStringLiteral("由于你使用第三方账号登录，还没有设置过密码，请设置密码后再进行解绑操作。");
            // A false from the lambda makes done false, and refusal then supplies the message.
            return false;
        }
        for (int platform : platforms)
            store.run(QStringLiteral("DELETE FROM oauth_bindings WHERE user_id = ? AND platform = ?"), {request.userId, platform});
        return true;
    });
    if (!done)
        return json::failure(refusal.isEmpty() ? QStringLiteral("解绑失败") : refusal);
    // The reply lists the bindings that remain after the removal.
    return json::ok(QJsonObject{{QStringLiteral("oauthInfo"), oauthInfo(shop, request.userId)}});
}

} // namespace

void addOAuthMethods(QHash<QString, ShopMethod>& methods)
{
    // QHash::insert replaces any earlier entry of the same name and leaves the table's other
    // methods untouched.
    methods.insert(QStringLiteral("user.initByAccessToken"), initByAccessToken);
    methods.insert(QStringLiteral("user.unbindThirdParty"), unbindThirdParty);
}

} // namespace demo
