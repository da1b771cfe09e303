// The members' side of the shop that is not buying: the start-up reply
// ("user.init") and the version check, the nickname and password checks, the
// merge of an anonymous account into the one signed in afterwards, the
// password mail, the favourite tags, removing a fan, the talent application,
// whether one is a shop owner, the recommended apps, and the pure logging
// methods (clicks, advertisement taps, push tokens, shares), each kept as an
// event.

#include "data_generator.h"
#include "shop.h"
#include "shop_cart.h"
#include "shop_json.h"
#include "shop_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

namespace demo {

namespace {

constexpr int kMaxFavoriteTags = 20;
constexpr int kMaxTagLength = 20;
// Talent applications: none yet, waiting for review, a talent.
enum TalentApplication { NotApplied = 0, Applying = 1, IsTalent = 2 };

// The request's own fields (not the common ones), as the event keeps them.
QString eventDetails(const ShopRequest& request)
{
    static const QStringList common{QStringLiteral("method"), QStringLiteral("userId"), QStringLiteral("session"),
                                    QStringLiteral("clientVersion"), QStringLiteral("appVersion"), QStringLiteral("timestamp"),
                                    QStringLiteral("sign"), QStringLiteral("openUDID"), QStringLiteral("idfa")};
    QJsonObject details;
    for (const Field& field : request.fields.fields)
        if (!common.contains(field.name) && details.size() < 30)
            details.insert(field.name.left(60), field.value.left(300));
    return QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact));
}

// Inside a write: one event of the method.
void logMemberEvent(Shop& shop, const QString& method, const ShopRequest& request, qint64 kind, qint64 target)
{
    shop.store().run(QStringLiteral("INSERT INTO events (method, user_id, kind, target, details, created) VALUES (?, ?, ?, ?, ?, ?)"),
                     {method, request.userId, kind, target, eventDetails(request), request.now});
}

QJsonObject loggedAnswer(Shop& shop, const QString& method, const ShopRequest& request, qint64 kind, qint64 target, const QJsonObject& answer)
{
    const bool done = shop.store().write([&] {
        logMemberEvent(shop, method, request, kind, target);
        return true;
    });
    return done ? json::ok(answer) : json::failure(QStringLiteral("记录失败"));
}

// Inside a write: the device (its push token) named by the request, tied to
// its account and session (Shop::deviceOwner) and seen now; it leaves the
// account and session it was tied to before, the account's other devices
// stay. The model is kept when none is named.
void nameDevice(Shop& shop, const ShopRequest& request, const QString& token, const QString& model)
{
    shop.store().run(QStringLiteral("INSERT OR REPLACE INTO devices (token, user_id, model, updated, session, seen) VALUES (?, ?, "
                                    "COALESCE(NULLIF(?, ''), (SELECT model FROM devices WHERE token = ?), ''), ?, ?, ?)"),
                     {token, request.userId, model, token, request.now, request.text("session"), request.now});
}

// The start-up reply: the counts, switches and addresses the app starts with.
QJsonObject startUp(Shop& shop, const ShopRequest& request)
{
    const QString base = shop.baseUrl();
    const qint64 today = dayStart(request.now);
    // The themes published since one's last start (the last week's at the first).
    int unread = 0;
    const QString device = request.text("device").trimmed().left(200);
    const bool done = shop.store().write([&] {
        if (request.userId > 0) {
            const QVariant last = shop.store().value(
                QStringLiteral("SELECT MAX(created) FROM events WHERE method = 'user.init' AND user_id = ?"), {request.userId});
            const qint64 since = last.isNull() ? request.now - 7 * 86400 : last.toLongLong();
            unread = newThemeCount(shop, since, request.now);
            if (!device.isEmpty())
                nameDevice(shop, request, device, request.text("deviceModel").left(100));
        }
        logMemberEvent(shop, QStringLiteral("user.init"), request, 0, 0);
        return true;
    });
    if (!done)
        return json::failure(QStringLiteral("启动失败，请稍后再试"));
    QJsonObject data{
        {QStringLiteral("unreadThemeCount"), std::min(unread, 99)},
        {QStringLiteral("cartCount"), request.userId > 0 ? cartCount(shop, request.userId) : 0},
        {QStringLiteral("addressVersion"), 3},
        {QStringLiteral("platformServiceInfo"), QJsonObject{{QStringLiteral("promiseLink"), base + QStringLiteral("m/promise")}}},
        {QStringLiteral("startupImage"),
         json::keyed({QJsonObject{{QStringLiteral("image"), shop.card(QStringLiteral("banner"), QStringLiteral("朵拉百搭"), QStringLiteral("startup"))},
                                  {QStringLiteral("link"), QString()},
                                  {QStringLiteral("startTime"), today},
                                  {QStringLiteral("endTime"), today + 7 * 86400},
                                  {QStringLiteral("duration"), 3}}})},
        {QStringLiteral("iconList"), QJsonObject()},
        {QStringLiteral("goodsBuyLimit"), 5},
        {QStringLiteral("imageBaseURL"), base + QStringLiteral("img/")},
        {QStringLiteral("helpUrl"), base + QStringLiteral("m/help")},
        {QStringLiteral("tagsUpdated"), shop.store().meta(QStringLiteral("generated")).toLongLong()},
        {QStringLiteral("goodsOpenSwitch"), 0},
        {QStringLiteral("QBoxUploadUrl"), base},
        {QStringLiteral("QBoxUploadToken"), QStringLiteral("demo-upload-token")},
        {QStringLiteral("refreshBackgroundImage"), shop.card(QStringLiteral("banner"), QStringLiteral("下拉刷新"), QStringLiteral("refresh"))},
        {QStringLiteral("useTaobaoJs"), 1},
    };
    // The next night market is the evening's rush.
    QSqlQuery market = shop.store().run(QStringLiteral("SELECT starts, ends FROM night_markets WHERE ends > ? ORDER BY starts LIMIT 1"),
                                        {request.now});
    if (market.next()) {
        data.insert(QStringLiteral("rushTipStartTime"), market.value(0).toLongLong());
        data.insert(QStringLiteral("rushTipEndTime"), market.value(1).toLongLong());
    }
    // The newest running banner is the advertisement shown on return.
    QSqlQuery banner = shop.store().run(
        QStringLiteral("SELECT id, title, link FROM banners WHERE starts <= ? AND ends > ? ORDER BY starts DESC, id DESC LIMIT 1"),
        {request.now, request.now});
    if (banner.next())
        data.insert(QStringLiteral("latestAdvertisement"),
                    QJsonObject{{QStringLiteral("advertisementId"), banner.value(0).toLongLong()},
                                {QStringLiteral("image"), shop.card(QStringLiteral("banner"), banner.value(1).toString(),
                                                                    QStringLiteral("ad%1").arg(banner.value(0).toLongLong()))},
                                {QStringLiteral("url"), banner.value(2).toString()}});
    return json::ok(data);
}

QJsonObject preLoginInit(Shop&, const ShopRequest&)
{
    return json::ok(QJsonObject{{QStringLiteral("latestApp"), QJsonObject{{QStringLiteral("version"), QStringLiteral("6.9")},
                                                                         {QStringLiteral("isStable"), 1},
                                                                         {QStringLiteral("content"), QStringLiteral("当前已是最新版本")}}}});
}

// 1 when the nickname is taken by someone else (as "user.modifyInfo" would
// refuse it).
QJsonObject checkNickname(Shop& shop, const ShopRequest& request)
{
    const QString name = request.text("userNickname").trimmed();
    const bool taken = name.isEmpty()
        || shop.store().value(QStringLiteral("SELECT COUNT(*) FROM users WHERE name = ? AND id != ? AND kind != ?"),
                              {name, request.userId, kRecordedPersonKind}).toInt() > 0;
    return json::ok(QJsonObject{{QStringLiteral("result"), taken ? 1 : 0}});
}

// An account has no password of its own when none was set or it was made
// without one (the anonymous account).
QJsonObject checkNonPassword(Shop& shop, const ShopRequest& request)
{
    QSqlQuery row = shop.store().run(QStringLiteral("SELECT password_hash IS NULL, COALESCE(email, '') FROM users WHERE id = ?"), {request.userId});
    const bool none = !row.next() || row.value(0).toInt() != 0 || row.value(1).toString().endsWith(u"@anonymous.qova");
    return json::ok(QJsonObject{{QStringLiteral("isNonPassword"), none ? 1 : 0}});
}

QJsonObject sendPasswordMail(Shop& shop, const ShopRequest& request)
{
    const QString email = request.text("userEmail").trimmed();
    if (email.isEmpty() || !email.contains(u'@'))
        return json::failure(QStringLiteral("请填写正确的邮箱"));
    const qint64 user = shop.store().value(QStringLiteral("SELECT id FROM users WHERE email = ?"), {email}).toLongLong();
    if (user == 0)
        return json::failure(QStringLiteral("该邮箱还没有注册"));
    // The demo service sends no mail: the request is kept as an event.
    return loggedAnswer(shop, QStringLiteral("user.sendPasswordToEmail"), request, 0, user, QJsonObject{{QStringLiteral("status"), 1}});
}

// The anonymous account's things move to the account signed in: outfits,
// comments, likes and follows, the cart, addresses, orders, coupons (of one
// given once a person, the account keeps one: mergeHeldCoupons) and
// favourite tags (when the account has none); its sessions end, and with
// them its devices' pushes.
QJsonObject mergeIn(Shop& shop, const ShopRequest& request)
{
    const qint64 from = request.number("fromUserId");
    const qint64 into = request.userId;
    if (from <= 0 || from == into || sessionUser(shop, request.text("fromUserSession"), from, request.now) != from)
        return json::failure(QStringLiteral("匿名账号不存在或已合并"));
    int suits = 0;
    const bool done = shop.store().write([&] {
        Store& store = shop.store();
        suits = store.value(QStringLiteral("SELECT COUNT(*) FROM suits WHERE owner_id = ?"), {from}).toInt();
        store.run(QStringLiteral("UPDATE suits SET owner_id = ? WHERE owner_id = ?"), {into, from});
        store.run(QStringLiteral("UPDATE suit_comments SET user_id = ? WHERE user_id = ?"), {into, from});
        // A like both accounts gave counts once; a follow of oneself is dropped.
        QSqlQuery likes = store.run(QStringLiteral("SELECT kind, target FROM likes WHERE user_id = ?"), {from});
        QList<std::pair<QString, qint64>> moved;
        while (likes.next())
            moved.append({likes.value(0).toString(), likes.value(1).toLongLong()});
        for (const auto& [kind, target] : moved) {
            const bool twice = (kind == u"user" && target == into)
                || store.value(QStringLiteral("SELECT COUNT(*) FROM likes WHERE user_id = ? AND kind = ? AND target = ?"), {into, kind, target})
                        .toInt()
                    > 0;
            if (twice && kind == u"goods")
                store.run(QStringLiteral("UPDATE goods SET collects = MAX(0, collects - 1) WHERE id = ?"), {target});
            else if (twice && kind == u"suit")
                store.run(QStringLiteral("UPDATE suits SET collects = MAX(0, collects - 1) WHERE id = ?"), {target});
            if (twice)
                store.run(QStringLiteral("DELETE FROM likes WHERE user_id = ? AND kind = ? AND target = ?"), {from, kind, target});
            else
                store.run(QStringLiteral("UPDATE likes SET user_id = ? WHERE user_id = ? AND kind = ? AND target = ?"), {into, from, kind, target});
        }
        store.run(QStringLiteral("UPDATE likes SET target = ? WHERE kind = 'user' AND target = ? AND user_id != ? "
                                 "AND user_id NOT IN (SELECT user_id FROM likes WHERE kind = 'user' AND target = ?)"),
                  {into, from, into, into});
        store.run(QStringLiteral("DELETE FROM likes WHERE kind = 'user' AND target = ?"), {from});
        store.run(QStringLiteral("UPDATE users SET fans = (SELECT COUNT(*) FROM likes WHERE kind = 'user' AND target = users.id), "
                                 "follows = (SELECT COUNT(*) FROM likes WHERE kind = 'user' AND user_id = users.id) "
                                 "WHERE id IN (?, ?) OR id IN (SELECT target FROM likes WHERE kind = 'user' AND user_id = ?)"),
                  {into, from, into});
        // The cart: the same piece in both adds up.
        store.run(QStringLiteral("UPDATE cart SET count = count + (SELECT c.count FROM cart c WHERE c.user_id = ? AND c.sku_id = cart.sku_id) "
                                 "WHERE user_id = ? AND sku_id IN (SELECT sku_id FROM cart WHERE user_id = ?)"),
                  {from, into, from});
        store.run(QStringLiteral("DELETE FROM cart WHERE user_id = ? AND sku_id IN (SELECT sku_id FROM cart WHERE user_id = ?)"), {from, into});
        store.run(QStringLiteral("UPDATE cart SET user_id = ? WHERE user_id = ?"), {into, from});
        // Moved addresses are never the default over the account's own.
        const bool ownDefault =
            store.value(QStringLiteral("SELECT COUNT(*) FROM addresses WHERE user_id = ? AND is_default = 1 AND deleted = 0"), {into}).toInt() > 0;
        store.run(QStringLiteral("UPDATE addresses SET user_id = ?, is_default = CASE WHEN ? THEN 0 ELSE is_default END WHERE user_id = ?"),
                  {into, ownDefault ? 1 : 0, from});
        store.run(QStringLiteral("UPDATE orders SET user_id = ? WHERE user_id = ?"), {into, from});
        mergeHeldCoupons(shop, from, into);
        if (store.value(QStringLiteral("SELECT COUNT(*) FROM favorite_tags WHERE user_id = ?"), {into}).toInt() == 0)
            store.run(QStringLiteral("UPDATE favorite_tags SET user_id = ? WHERE user_id = ?"), {into, from});
        store.run(QStringLiteral("DELETE FROM favorite_tags WHERE user_id = ?"), {from});
        store.run(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {from});
        renewExchangePage(shop, from);
        logMemberEvent(shop, QStringLiteral("user.dataMergeIn"), request, 0, from);
        return true;
    });
    return done ? json::ok(QJsonObject{{QStringLiteral("mergedSuitCount"), suits}}) : json::failure(QStringLiteral("合并失败，请稍后再试"));
}

QJsonObject favoriteTags(Shop& shop, const ShopRequest& request)
{
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT tag FROM favorite_tags WHERE user_id = ? ORDER BY position"), {request.userId});
    QStringList tags;
    while (rows.next())
        tags << rows.value(0).toString();
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyedTexts(tags)}});
}

// The tags sent ("tags" or "tags[<n>]", in order) replace the kept ones;
// empty ones and repeats are left out.
QJsonObject setFavoriteTags(Shop& shop, const ShopRequest& request)
{
    QStringList tags;
    for (const Field& field : request.fields.fields) {
        if (field.name != u"tags" && !field.name.startsWith(u"tags["))
            continue;
        const QString tag = field.value.trimmed();
        if (tag.isEmpty() || tags.contains(tag))
            continue;
        if (tag.size() > kMaxTagLength)
            return json::failure(QStringLiteral("标签太长了"));
        tags << tag;
    }
    if (tags.size() > kMaxFavoriteTags)
        return json::failure(QStringLiteral("最多选择%1个标签").arg(kMaxFavoriteTags));
    const bool done = shop.store().write([&] {
        shop.store().run(QStringLiteral("DELETE FROM favorite_tags WHERE user_id = ?"), {request.userId});
        for (int i = 0; i < tags.size(); ++i)
            shop.store().run(QStringLiteral("INSERT INTO favorite_tags (user_id, position, tag) VALUES (?, ?, ?)"), {request.userId, i, tags[i]});
        return true;
    });
    return done ? json::ok(QJsonObject{{QStringLiteral("result"), 1}}) : json::failure(QStringLiteral("保存失败"));
}

// A fan removed no longer follows the user.
QJsonObject removeFan(Shop& shop, const ShopRequest& request)
{
    const qint64 fan = request.number("targetUserId");
    if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM users WHERE id = ?"), {fan}).toInt() != 1)
        return json::failure(QStringLiteral("用户不存在"));
    const bool done = shop.store().write([&] {
        QSqlQuery removed = shop.store().run(QStringLiteral("DELETE FROM likes WHERE user_id = ? AND kind = 'user' AND target = ?"),
                                             {fan, request.userId});
        if (removed.numRowsAffected() == 1) {
            shop.store().run(QStringLiteral("UPDATE users SET fans = MAX(0, fans - 1) WHERE id = ?"), {request.userId});
            shop.store().run(QStringLiteral("UPDATE users SET follows = MAX(0, follows - 1) WHERE id = ?"), {fan});
        }
        return true;
    });
    return done ? json::ok(QJsonObject{{QStringLiteral("status"), 1}}) : json::failure(QStringLiteral("移除失败"));
}

int talentApplicationStatus(Shop& shop, qint64 userId)
{
    if (shop.store().value(QStringLiteral("SELECT kind FROM users WHERE id = ?"), {userId}).toInt() == 2)
        return IsTalent;
    return shop.store().value(QStringLiteral("SELECT status FROM talent_applications WHERE user_id = ?"), {userId}).toInt();
}

// An application waits for the shop's review (the demo reviews none); a
// talent needs none.
QJsonObject applyTalent(Shop& shop, const ShopRequest& request)
{
    int status = IsTalent;
    const bool done = shop.store().write([&] {
        status = talentApplicationStatus(shop, request.userId);
        if (status == NotApplied) {
            shop.store().run(QStringLiteral("INSERT OR REPLACE INTO talent_applications (user_id, status, applied) VALUES (?, ?, ?)"),
                             {request.userId, int(Applying), request.now});
            status = Applying;
        }
        return true;
    });
    return done ? json::ok(QJsonObject{{QStringLiteral("status"), status}}) : json::failure(QStringLiteral("申请失败，请稍后再试"));
}

QJsonObject applyStatus(Shop& shop, const ShopRequest& request)
{
    return json::ok(QJsonObject{{QStringLiteral("status"), talentApplicationStatus(shop, request.userId)}});
}

// A shop owner's link is their shop's page; anyone else's the page on
// becoming one.
QJsonObject amIShopKeeper(Shop& shop, const ShopRequest& request)
{
    QSqlQuery row = shop.store().run(QStringLiteral("SELECT kind, user_type FROM users WHERE id = ?"), {request.userId});
    const bool keeper = row.next() && row.value(0).toInt() == 1 && row.value(1).toInt() == 16;
    return json::ok(QJsonObject{
        {QStringLiteral("result"), keeper ? 1 : 0},
        {QStringLiteral("link"), shop.baseUrl()
             + (keeper ? QStringLiteral("web/shop/%1").arg(request.userId) : QStringLiteral("index.php?method=helperPage.businessHelp"))}});
}

// The recommended apps, each with its own page of the shop.
QJsonObject recommendedLinks(Shop& shop, const ShopRequest& request)
{
    const json::Paging page = records::paging(request);
    QJsonObject out;
    for (int n = page.offset(); n < kRecommendedApps && n < page.offset() + page.size; ++n) {
        const RecommendedApp app = recommendedApp(n);
        out.insert(QString::number(n - page.offset()),
                   QJsonObject{{QStringLiteral("linkName"), app.name},
                               {QStringLiteral("linkPic"), shop.card(QStringLiteral("tag"), app.name, QString::number(500 + n))},
                               {QStringLiteral("linkUrl"), shop.baseUrl() + QStringLiteral("apps/%1").arg(n)},
                               {QStringLiteral("reason"), app.reason}});
    }
    return json::ok(out);
}

QJsonObject setDevice(Shop& shop, const ShopRequest& request)
{
    const QString token = request.text("device").trimmed().left(200);
    if (token.isEmpty())
        return json::failure(QStringLiteral("缺少设备标识"));
    const bool done = shop.store().write([&] {
        nameDevice(shop, request, token, QString());
        logMemberEvent(shop, QStringLiteral("user.setDevice"), request, 0, 0);
        return true;
    });
    return done ? json::ok(QJsonObject{{QStringLiteral("registered"), 1}}) : json::failure(QStringLiteral("记录失败"));
}

// A share through the service to the platform chosen ("Share_Platform"):
// shared (1), or already shared (3) when the same thing went there before.
QJsonObject shareThrough(Shop& shop, const ShopRequest& request)
{
    const QString platform = request.text("Share_Platform").trimmed();
    int status = 1;
    const bool done = shop.store().write([&] {
        if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM events WHERE method = 'user.share' AND user_id = ? AND details = ?"),
                               {request.userId, eventDetails(request)}).toInt() > 0)
            status = 3;
        else
            logMemberEvent(shop, QStringLiteral("user.share"), request, platform.toLongLong(), request.number("type"));
        return true;
    });
    if (!done)
        return json::failure(QStringLiteral("分享失败"));
    QJsonObject data;
    for (const QString& key : {QStringLiteral("1"), QStringLiteral("2")})
        data.insert(key, QJsonObject{{QStringLiteral("status"), platform.isEmpty() || platform == key ? status : 0}});
    if (!platform.isEmpty() && !data.contains(platform))
        data.insert(platform, QJsonObject{{QStringLiteral("status"), status}});
    return json::ok(data);
}

} // namespace

RecommendedApp recommendedApp(int n)
{
    static const struct {
        const char16_t* name;
        const char16_t* reason;
    } apps[kRecommendedApps] = {
        {u"美妆课堂", u"每天一个化妆小技巧"},     {u"衣橱管家", u"把衣服拍下来，搭配一目了然"}, {u"天气穿衣", u"按明天的天气推荐穿什么"},
        {u"美甲日记", u"上千款美甲图随便挑"},     {u"发型屋", u"脸型配发型，一键试戴"},        {u"护肤笔记", u"记录皮肤状态和护肤步骤"},
        {u"瑜伽生活", u"十分钟晨练，身材更好"},   {u"旅行相册", u"把旅途中的穿搭存起来"},        {u"手账本", u"记下每天的心情和穿搭"},
        {u"香水百科", u"找到适合你的味道"},       {u"配色卡", u"衣服颜色怎么搭不出错"},          {u"尺码助手", u"量一次，买衣服不再选错码"},
    };
    if (n < 0 || n >= kRecommendedApps)
        return {};
    return {QString::fromUtf16(apps[n].name), QString::fromUtf16(apps[n].reason)};
}

void mergeRecordedProfile(Shop& shop, qint64 userId, QJsonObject& profile)
{
    const QJsonObject kept = QJsonDocument::fromJson(
                                 shop.store().value(QStringLiteral("SELECT profile FROM recorded_profiles WHERE user_id = ?"), {userId}).toString().toUtf8())
                                 .object();
    // The shop's own record wins for who they are and what it counts.
    static const QStringList shops{QStringLiteral("userId"), QStringLiteral("username"), QStringLiteral("avatar")};
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        const bool counted = it.key().endsWith(u"Count") || it.key() == u"isFollowed" || it.key() == u"isFans";
        if (counted || shops.contains(it.key()))
            continue;
        const QJsonValue own = profile.value(it.key());
        const bool empty = own.isUndefined() || own.isNull() || (own.isString() && own.toString().isEmpty()) || (own.isDouble() && own.toDouble() == 0);
        if (empty)
            profile.insert(it.key(), it.value());
    }
}

bool isMemberPublicMethod(const QString& method)
{
    static const QStringList open{QStringLiteral("user.preLoginInit"),       QStringLiteral("user.sendPasswordToEmail"),
                                  QStringLiteral("user.checkNickname"),      QStringLiteral("user.getLinks"),
                                  QStringLiteral("statistics.click"),        QStringLiteral("advertisement.click"),
                                  QStringLiteral("talent.square"),           QStringLiteral("talent.getNewUserList"),
                                  QStringLiteral("talent.getTopUserList"),   QStringLiteral("talent.getWeekTopUserList"),
                                  QStringLiteral("talent.getDailyRecommendList"), QStringLiteral("order.getPayForAgentCopyWriter")};
    return open.contains(method);
}

bool addMemberData(Shop& shop, quint64, qint64, QString* error)
{
    return addDemoCoupons(shop, shop.now(), error);
}

void addMemberMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("user.init"), startUp);
    methods.insert(QStringLiteral("user.preLoginInit"), preLoginInit);
    methods.insert(QStringLiteral("user.checkNickname"), checkNickname);
    methods.insert(QStringLiteral("user.checkNonPassword"), checkNonPassword);
    methods.insert(QStringLiteral("user.sendPasswordToEmail"), sendPasswordMail);
    methods.insert(QStringLiteral("user.dataMergeIn"), mergeIn);
    methods.insert(QStringLiteral("user.getFavoriteTags"), favoriteTags);
    methods.insert(QStringLiteral("user.setFavoriteTags"), setFavoriteTags);
    methods.insert(QStringLiteral("user.getLinks"), recommendedLinks);
    methods.insert(QStringLiteral("social.removeFans"), removeFan);
    methods.insert(QStringLiteral("talent.apply"), applyTalent);
    methods.insert(QStringLiteral("talent.getApplyStatus"), applyStatus);
    methods.insert(QStringLiteral("business.amIShopKeeper"), amIShopKeeper);
    methods.insert(QStringLiteral("user.setDevice"), setDevice);
    methods.insert(QStringLiteral("user.share"), shareThrough);
    methods.insert(QStringLiteral("statistics.click"), [](Shop& shop, const ShopRequest& request) {
        return loggedAnswer(shop, QStringLiteral("statistics.click"), request, request.number("type"),
                      request.number("suitId", request.number("subTypeId")), QJsonObject{{QStringLiteral("status"), 1}});
    });
    methods.insert(QStringLiteral("advertisement.click"), [](Shop& shop, const ShopRequest& request) {
        return loggedAnswer(shop, QStringLiteral("advertisement.click"), request, request.number("type"), request.number("advertisementId"),
                      QJsonObject{{QStringLiteral("counted"), 1}});
    });
    methods.insert(QStringLiteral("suit.share"), [](Shop& shop, const ShopRequest& request) {
        if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM suits WHERE id = ?"), {request.number("suitId")}).toInt() != 1)
            return json::failure(QStringLiteral("搭配不存在"));
        return loggedAnswer(shop, QStringLiteral("suit.share"), request, 0, request.number("suitId"), QJsonObject{{QStringLiteral("shared"), 1}});
    });
}

} // namespace demo
