// Accounts and the social side: registering (anonymous or with a mail),
// signing in by mail or nickname, sessions, the user's own data (every
// profile field the app sends, answered back), changing the password, the
// start-up reply with the cart's count; likes of goods and outfits, follows,
// outfit comments. Passwords are kept only as salted PBKDF2 hashes.

#include "oauth_sandbox.h"
#include "password_hash.h"
#include "shop_cart.h"
#include "shop_json.h"
#include "shop_records.h"
#include "shop_words.h"

#include <QRandomGenerator>
#include <QSqlQuery>

namespace demo {

QString randomHex(int bytes)
{
    QByteArray out(bytes, Qt::Uninitialized);
    for (char& byte : out)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(out.toHex());
}

namespace {

constexpr qint64 kSessionSeconds = 30 * 86400;

QString newSession(Shop& shop, qint64 userId, qint64 now)
{
    const QString token = QStringLiteral("s-") + randomHex(16);
    shop.store().run(QStringLiteral("INSERT INTO sessions (token, user_id, expires) VALUES (?, ?, ?)"), {token, userId, now + kSessionSeconds});
    return token;
}

// The profile fields an account keeps as the app sends them (in
// "user.modifyInfo" as "fields[<name>]") and answers back under `answer`:
// texts cut to `high` characters, numbers from `low` to `high`.
struct ProfileField {
    const char* name;
    const char* column;
    const char* answer;
    bool number;
    qint64 low, high;
};
const ProfileField kBirthday{"userBirth", "birthday", "birthday", true, -2208988800LL, 4102444800LL}; // 1900 to 2100
const ProfileField kProfileFields[] = {
    {"userSignature", "description", "signature", false, 0, 200},
    {"location", "city", "location", false, 0, 60},
    {"homepage", "homepage", "homepage", false, 0, 200},
    {"weixin", "weixin", "weixin", false, 0, 60},
    {"style", "style", "style", false, 0, 60},
    {"job", "job", "job", false, 0, 60},
    kBirthday,
    {"userSex", "gender", "gender", true, 0, 2},
    {"qq", "qq", "qq", true, 0, 999999999999LL},
    {"height", "height", "height", true, 0, 255},
    {"weight", "weight", "weight", true, 0, 255},
};

// The value of a profile field as kept, or nothing when the text is not one.
std::optional<QVariant> profileValue(const ProfileField& field, const QString& text)
{
    if (!field.number)
        return QVariant(text.left(int(field.high)));
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < field.low || value > field.high)
        return std::nullopt;
    return QVariant(value);
}

// A person's counts as their lists show them: the outfits they published,
// the people they follow and who follow them, what they liked.
void addCounts(Shop& shop, qint64 userId, QJsonObject& out)
{
    const auto count = [&](const char* sql) {
        return shop.store().value(QString::fromLatin1(sql), {userId}).toInt();
    };
    const int likedSuits = count("SELECT COUNT(*) FROM likes l JOIN suits s ON s.id = l.target WHERE l.user_id = ? AND l.kind = 'suit'");
    const int likedGoods = count("SELECT COUNT(*) FROM likes l JOIN goods g ON g.id = l.target WHERE l.user_id = ? AND l.kind = 'goods'");
    out.insert(QStringLiteral("suitCount"), count("SELECT COUNT(*) FROM suits WHERE owner_id = ?"));
    out.insert(QStringLiteral("commentCount"), count("SELECT COUNT(*) FROM suit_comments WHERE user_id = ?"));
    // The fans are the one figure the shop holds for everyone (users.fans):
    // each follow counts in it, and a brand's fans are far more than the
    // people of the shop who follow it; every list and page shows it.
    out.insert(QStringLiteral("fansCount"), count("SELECT fans FROM users WHERE id = ?"));
    out.insert(QStringLiteral("followCount"), count("SELECT COUNT(*) FROM likes WHERE kind = 'user' AND user_id = ?"));
    out.insert(QStringLiteral("goodCount"), likesReceived(shop, userId));
    out.insert(QStringLiteral("collectSuitCount"), likedSuits);
    out.insert(QStringLiteral("collectCount"), likedGoods);
    out.insert(QStringLiteral("allCollectCount"), likedSuits + likedGoods);
    out.insert(QStringLiteral("couponCount"), validCouponCount(shop, userId, shop.now()));
}

QJsonObject account(Shop& shop, qint64 userId, const QString& session)
{
    QString columns;
    for (const ProfileField& field : kProfileFields)
        columns += QStringLiteral(", ") + QLatin1String(field.column);
    QSqlQuery row = shop.store().run(
        QStringLiteral("SELECT name, email, user_type, kind, background") + columns + QStringLiteral(" FROM users WHERE id = ?"), {userId});
    row.next();
    QJsonObject out{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("username"), row.value(0).toString()},
        {QStringLiteral("userEmail"), row.value(1).toString()},
        {QStringLiteral("userType"), row.value(2).toInt()},
        {QStringLiteral("isTalent"), row.value(3).toInt() == 2 ? 1 : 0},
        {QStringLiteral("avatar"), shop.avatar(userId)},
    };
    if (const QString background = row.value(4).toString(); !background.isEmpty())
        out.insert(QStringLiteral("background"), shop.baseUrl() + background);
    int column = 5;
    for (const ProfileField& field : kProfileFields) {
        const QVariant value = row.value(column++);
        out.insert(QLatin1String(field.answer), field.number ? QJsonValue(value.toLongLong()) : QJsonValue(value.toString()));
    }
    addCounts(shop, userId, out);
    // The account's own reply: with its session and its outside accounts.
    if (!session.isEmpty()) {
        out.insert(QStringLiteral("session"), session);
        out.insert(QStringLiteral("oauthInfo"), oauthInfo(shop, userId));
    }
    return out;
}

// The pictures of a registration or a profile change ("userAvatar",
// "userAvatarBackground"), kept before the method's write: the columns to
// set with their paths. False with the refusal when one cannot be kept.
bool keepProfilePictures(Shop& shop, const ShopRequest& request, QList<std::pair<QString, QString>>* pictures, QString* refusal)
{
    for (const auto& [part, column] : {std::pair{"userAvatar", "avatar"}, std::pair{"userAvatarBackground", "background"}}) {
        const FilePart* sent = sentPicture(request, QLatin1String(part));
        if (!sent)
            continue;
        const std::optional<KeptPicture> kept = keepPicture(shop, *sent, refusal);
        if (!kept)
            return false;
        pictures->append({QLatin1String(column), kept->path});
    }
    return true;
}

// The length rule of nicknames, the app's as its tips state it: at least 2
// Chinese characters or 4 Latin letters, at most 10 Chinese characters or
// 20 Latin letters, counted in halves (a character beyond ASCII 2, any other
// 1), so that a 21st letter is refused and so are 3. The tip that refuses
// the name, or an empty text.
QString nicknameLengthRefusal(const QString& name)
{
    qsizetype halves = 0;
    for (const QChar c : name)
        halves += c.unicode() < 128 ? 1 : 2;
    if (halves < 4)
        return QStringLiteral("请输入大于2位的中文昵称或大于4位的英文昵称");
    if (halves > 20)
        return QStringLiteral("请输入不超过10位的中文昵称或不超过20位的英文昵称");
    return QString();
}

QJsonObject registerUser(Shop& shop, const ShopRequest& request)
{
    const bool anonymous = request.text("isAutoRegister") == u"1" || request.text("isAutoRegister") == u"true";
    QString email = request.text("userEmail").trimmed();
    QString name = request.text("userNickname").trimmed();
    const QString password = request.text("userPassword");
    if (!anonymous && (email.isEmpty() || !email.contains(u'@')))
        return json::failure(QStringLiteral("请填写正确的邮箱"));
    if (!anonymous && password.size() < 6)
        return json::failure(QStringLiteral("密码至少 6 位"));
    // An account registered anonymously without a nickname is given one.
    if (const QString refusal = anonymous && name.isEmpty() ? QString() : nicknameLengthRefusal(name); !refusal.isEmpty())
        return json::failure(refusal);
    // The birthday is left out when none was chosen.
    std::optional<QVariant> birthday = QVariant(0);
    if (request.fields.has(QStringLiteral("userBirthday")))
        birthday = profileValue(kBirthday, request.text("userBirthday"));
    if (!birthday)
        return json::failure(QStringLiteral("生日不对"));
    QString refusal;
    QList<std::pair<QString, QString>> pictures;
    if (!keepProfilePictures(shop, request, &pictures, &refusal))
        return json::failure(refusal);
    QJsonObject data;
    shop.store().write([&] {
        const qint64 id = std::max(kFirstRegisteredId,
                                   shop.store().value(QStringLiteral("SELECT MAX(id) + 1 FROM users")).toLongLong());
        if (name.isEmpty())
            name = QStringLiteral("QOVA用户%1").arg(id);
        if (email.isEmpty())
            email = QStringLiteral("%1@anonymous.qova").arg(id);
        if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM users WHERE email = ?"), {email}).toInt() > 0) {
            refusal = QStringLiteral("该邮箱已注册");
            return false;
        }
        if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM users WHERE name = ? AND kind != ?"), {name, kRecordedPersonKind}).toInt()
            > 0) {
            refusal = QStringLiteral("昵称已被使用");
            return false;
        }
        const QString salt = randomHex(16);
        shop.store().run(QStringLiteral("INSERT INTO users (id, name, kind, user_type, email, password_salt, password_hash, created, "
                                        "birthday) VALUES (?, ?, 0, 1, ?, ?, ?, ?, ?)"),
                         {id, name, email, salt, passwordHash(salt, password.isEmpty() ? randomHex(16) : password), request.now,
                          *birthday});
        for (const auto& [column, path] : pictures)
            shop.store().run(QStringLiteral("UPDATE users SET %1 = ? WHERE id = ?").arg(column), {path, id});
        data = account(shop, id, newSession(shop, id, request.now));
        return true;
    });
    return refusal.isEmpty() && !data.isEmpty() ? json::ok(data) : json::failure(refusal.isEmpty() ? QStringLiteral("注册失败") : refusal);
}

QJsonObject login(Shop& shop, const ShopRequest& request)
{
    // By the mail address or the nickname, as typed; a mail address that is
    // another account's nickname signs in the mail's account.
    const QString name = request.text("userEmailOrNickname").trimmed();
    QSqlQuery row = shop.store().run(
        QStringLiteral("SELECT id, password_salt, password_hash FROM users WHERE (email = ? OR name = ?) AND password_hash IS NOT NULL "
                       "ORDER BY email = ? DESC LIMIT 1"),
        {name, name, name});
    if (name.isEmpty() || !row.next() || passwordHash(row.value(1).toString(), request.text("userPassword")) != row.value(2).toString())
        return json::failure(QStringLiteral("用户名或密码错误"));
    const qint64 id = row.value(0).toLongLong();
    QJsonObject data;
    shop.store().write([&] {
        data = account(shop, id, newSession(shop, id, request.now));
        return true;
    });
    return json::ok(data);
}

QJsonObject userInfo(Shop& shop, const ShopRequest& request)
{
    // Another user's page ("fuserId"): the shop's public record of the
    // person with whether the asker follows them, never the signed-in
    // account; a person the recorded replies named keeps the facts of their
    // profile (stars, brands, runway brands) under the shop's counts; an
    // unknown user is refused.
    const qint64 other = request.number("fuserId");
    if (other > 0 && other != request.userId) {
        if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM users WHERE id = ?"), {other}).toInt() != 1)
            return json::failure(QStringLiteral("用户不存在"));
        QJsonObject out = account(shop, other, QString());
        out.remove(QStringLiteral("userEmail"));
        out.remove(QStringLiteral("couponCount"));
        mergeRecordedProfile(shop, other, out);
        answerRunwayBrandFacts(other, out);
        // The page's discussion counts the posts its list shows.
        out.insert(QStringLiteral("discussCount"), pageCommentCount(shop, other));
        out.insert(QStringLiteral("isFollowed"), followsUser(shop, request.userId, other) ? 1 : 0);
        out.insert(QStringLiteral("isFans"), followsUser(shop, other, request.userId) ? 1 : 0);
        addShopPage(shop, other, out);
        return json::ok(out);
    }
    // One's own page also counts one's orders by state, names the coupon
    // page and the service line.
    QJsonObject out = account(shop, request.userId, request.text("session"));
    QJsonObject counts{{QStringLiteral("notPaid"), 0}, {QStringLiteral("notShipped"), 0},
                       {QStringLiteral("shipped"), 0}, {QStringLiteral("canComment"), 0}};
    const QHash<int, QString> keyOfStatus{{1, QStringLiteral("notPaid")}, {2, QStringLiteral("notShipped")},
                                          {4, QStringLiteral("shipped")}, {8, QStringLiteral("canComment")}};
    QSqlQuery byStatus = shop.store().run(
        QStringLiteral("SELECT status, COUNT(*) FROM orders WHERE user_id = ? AND status IN (1, 2, 4, 8) GROUP BY status"),
        {request.userId});
    while (byStatus.next())
        counts.insert(keyOfStatus.value(byStatus.value(0).toInt()), byStatus.value(1).toInt());
    out.insert(QStringLiteral("orderStatusCounts"), counts);
    out.insert(QStringLiteral("couponLink"), shop.baseUrl() + QStringLiteral("help/coupon.html"));
    addServiceLine(out);
    return json::ok(out);
}

// One or more profile fields ("fields[<name>]"), the mail address and the
// nickname each unique, and the pictures: all kept, or none with the refusal.
QJsonObject modifyInfo(Shop& shop, const ShopRequest& request)
{
    const auto sent = [&](const QString& name) { return request.fields.value(QStringLiteral("fields[%1]").arg(name)); };
    const QString name = sent(QStringLiteral("userNickname")).trimmed();
    const QString email = sent(QStringLiteral("userEmail")).trimmed();
    QList<std::pair<QString, QVariant>> changes;
    for (const ProfileField& field : kProfileFields) {
        const QString text = sent(QLatin1String(field.name));
        if (text.isNull())
            continue;
        const std::optional<QVariant> value = profileValue(field, text);
        if (!value)
            return json::failure(QStringLiteral("资料格式不对"));
        changes.append({QLatin1String(field.column), *value});
    }
    if (!email.isNull() && (email.isEmpty() || !email.contains(u'@') || email.size() > 100))
        return json::failure(QStringLiteral("请填写正确的邮箱"));
    if (const QString refusal = name.isNull() ? QString() : nicknameLengthRefusal(name); !refusal.isEmpty())
        return json::failure(refusal);
    QString refusal;
    QList<std::pair<QString, QString>> pictures;
    if (!keepProfilePictures(shop, request, &pictures, &refusal))
        return json::failure(refusal);
    const bool done = shop.store().write([&] {
        if (!name.isNull()) {
            if (name.isEmpty()
                || shop.store().value(QStringLiteral("SELECT COUNT(*) FROM users WHERE name = ? AND id != ? AND kind != ?"),
                                      {name, request.userId, kRecordedPersonKind}).toInt() > 0) {
                refusal = QStringLiteral("昵称已被使用");
                return false;
            }
            shop.store().run(QStringLiteral("UPDATE users SET name = ? WHERE id = ?"), {name.left(30), request.userId});
        }
        if (!email.isNull()) {
            if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM users WHERE email = ? AND id != ?"), {email, request.userId}).toInt()
                > 0) {
                refusal = QStringLiteral("该邮箱已注册");
                return false;
            }
            shop.store().run(QStringLiteral("UPDATE users SET email = ? WHERE id = ?"), {email, request.userId});
        }
        for (const auto& [column, value] : changes)
            shop.store().run(QStringLiteral("UPDATE users SET %1 = ? WHERE id = ?").arg(column), {value, request.userId});
        for (const auto& [column, path] : pictures)
            shop.store().run(QStringLiteral("UPDATE users SET %1 = ? WHERE id = ?").arg(column), {path, request.userId});
        return true;
    });
    if (!done)
        return json::failure(refusal.isEmpty() ? QStringLiteral("保存失败") : refusal);
    return json::ok(QJsonObject{{QStringLiteral("status"), 1}});
}

QJsonObject changePassword(Shop& shop, const ShopRequest& request)
{
    const QString newPassword = request.text("newUserPassword");
    if (newPassword.size() < 6)
        return json::failure(QStringLiteral("密码至少 6 位"));
    QString session;
    const bool done = shop.store().write([&] {
        QSqlQuery row = shop.store().run(QStringLiteral("SELECT password_salt, password_hash FROM users WHERE id = ?"), {request.userId});
        if (!row.next() || passwordHash(row.value(0).toString(), request.text("oldUserPassword")) != row.value(1).toString())
            return false;
        const QString salt = randomHex(16);
        shop.store().run(QStringLiteral("UPDATE users SET password_salt = ?, password_hash = ? WHERE id = ?"),
                         {salt, passwordHash(salt, newPassword), request.userId});
        // Every other session of the account ends, and with them the
        // pushes of the devices they named (Shop::deviceOwner) and the
        // address of its exchange page. This one goes on under a new
        // token, its devices with it.
        shop.store().run(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {request.userId});
        renewExchangePage(shop, request.userId);
        session = newSession(shop, request.userId, request.now);
        shop.store().run(QStringLiteral("UPDATE devices SET session = ? WHERE user_id = ? AND session = ?"),
                         {session, request.userId, request.text("session")});
        return true;
    });
    return done ? json::ok(QJsonObject{{QStringLiteral("session"), session}}) : json::failure(QStringLiteral("原密码不正确"));
}

QJsonObject logout(Shop& shop, const ShopRequest& request)
{
    shop.store().write([&] {
        // The session ends, and with it the pushes of the device it named
        // (Shop::deviceOwner), which is dropped as is the device the request
        // names; the account's other devices still get them.
        shop.store().run(QStringLiteral("DELETE FROM sessions WHERE token = ?"), {request.text("session")});
        shop.store().run(QStringLiteral("DELETE FROM devices WHERE user_id = ? AND (session = ? OR token = ?)"),
                         {request.userId, request.text("session"), request.text("device").trimmed().left(200)});
        // Signed out everywhere: the exchange page's address ends too.
        if (request.userId > 0
            && shop.store().value(QStringLiteral("SELECT COUNT(*) FROM sessions WHERE user_id = ? AND expires > ?"), {request.userId, request.now}).toInt() == 0)
            renewExchangePage(shop, request.userId);
        return true;
    });
    return json::ok();
}

// A like of goods or an outfit, or a follow of a user: once, with the
// target's count.
QJsonObject like(Shop& shop, const ShopRequest& request, const QString& kind, qint64 target, bool on)
{
    const QString table = kind == u"goods" ? QStringLiteral("goods") : kind == u"suit" ? QStringLiteral("suits") : QStringLiteral("users");
    const QString column = kind == u"user" ? QStringLiteral("fans") : QStringLiteral("collects");
    int count = 0;
    const bool done = shop.store().write([&] {
        if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ?").arg(table), {target}).toInt() != 1)
            return false;
        QSqlQuery changed = on
            ? shop.store().run(QStringLiteral("INSERT OR IGNORE INTO likes (user_id, kind, target, created) VALUES (?, ?, ?, ?)"),
                               {request.userId, kind, target, request.now})
            : shop.store().run(QStringLiteral("DELETE FROM likes WHERE user_id = ? AND kind = ? AND target = ?"), {request.userId, kind, target});
        if (changed.numRowsAffected() == 1) {
            shop.store().run(QStringLiteral("UPDATE %1 SET %2 = MAX(0, %2 + ?) WHERE id = ?").arg(table, column), {on ? 1 : -1, target});
            if (kind == u"user")
                shop.store().run(QStringLiteral("UPDATE users SET follows = MAX(0, follows + ?) WHERE id = ?"), {on ? 1 : -1, request.userId});
        }
        count = shop.store().value(QStringLiteral("SELECT %2 FROM %1 WHERE id = ?").arg(table, column), {target}).toInt();
        return true;
    });
    if (!done)
        return json::failure(kind == u"user" ? QStringLiteral("用户不存在") : QStringLiteral("内容不存在"));
    if (kind == u"user")
        return json::ok(QJsonObject{{QStringLiteral("isFollowed"), on ? 1 : 0}, {QStringLiteral("fansCount"), count}});
    return json::ok(QJsonObject{{QStringLiteral("collectCount"), count}});
}

qint64 goodsIdOf(const ShopRequest& request)
{
    const qint64 id = request.number("outerGoodsId");
    return id != 0 ? id : request.number("goodsId");
}

QJsonObject collectStatus(Shop& shop, const ShopRequest& request)
{
    QJsonObject out;
    for (const Field& field : request.fields.fields) {
        if (!field.name.startsWith(u"outerGoodsIds"))
            continue;
        QSqlQuery row = shop.store().run(
            QStringLiteral("SELECT collects, EXISTS (SELECT 1 FROM likes WHERE user_id = ? AND kind = 'goods' AND target = goods.id) "
                           "FROM goods WHERE id = ?"),
            {request.userId, field.value.toLongLong()});
        if (row.next())
            out.insert(field.value, QJsonObject{{QStringLiteral("isCollected"), row.value(1).toInt() != 0},
                                                {QStringLiteral("collectCount"), row.value(0).toInt()}});
    }
    return json::ok(out);
}

QJsonObject collectList(Shop& shop, const ShopRequest& request)
{
    const json::Paging page = records::paging(request);
    const qint64 owner = request.number("viewUserId") != 0 ? request.number("viewUserId") : request.userId;
    // A category by the name "goods.getCollectCategoryList" gives (an unknown name: none).
    int category = 0;
    if (const QString name = request.text("categoryName"); !name.isEmpty()) {
        category = -1;
        for (const Category& known : categories())
            if (name == QString::fromUtf16(known.name))
                category = known.id;
    }
    const QJsonArray goods = records::goodsRows(
        shop,
        QStringLiteral("SELECT ") + records::goodsColumns()
            + QStringLiteral(" FROM likes l JOIN goods g ON g.id = l.target WHERE l.user_id = ? AND l.kind = 'goods' "
                             "AND (? = 0 OR g.category_id = ?) ORDER BY l.created DESC, l.target DESC LIMIT ? OFFSET ?"),
        {request.userId, owner, category, category, page.size, page.offset()});
    return json::ok(QJsonObject{{QStringLiteral("goodsList"), json::keyed(goods)}});
}

QJsonObject collectedSuits(Shop& shop, const ShopRequest& request)
{
    const json::Paging page = records::paging(request);
    const qint64 owner = request.number("viewUserId") != 0 ? request.number("viewUserId") : request.userId;
    // Of one style only when a category is named (the styles of
    // "suit.getCollectCategoryList").
    const QString category = request.text("categoryName").trimmed();
    const QJsonArray suits = records::suitRows(
        shop, request.userId,
        QStringLiteral("JOIN likes l ON l.kind = 'suit' AND l.target = s.id WHERE l.user_id = ? AND (? = '' OR s.category = ?) "
                       "ORDER BY l.created DESC, l.target DESC LIMIT ? OFFSET ?"),
        {request.userId, owner, category, category, page.size, page.offset()});
    return json::ok(QJsonObject{{QStringLiteral("suitList"), json::keyed(suits)}});
}

// Whom a person follows (`following`) or who follows them, newest first,
// keyed by user id.
QJsonObject people(Shop& shop, const ShopRequest& request, bool following)
{
    const json::Paging page = records::paging(request);
    const qint64 owner = request.number("viewUserId") != 0 ? request.number("viewUserId") : request.userId;
    QSqlQuery rows = shop.store().run(
        following ? QStringLiteral("SELECT target, created FROM likes WHERE kind = 'user' AND user_id = ? "
                                   "ORDER BY created DESC, target DESC LIMIT ? OFFSET ?")
                  : QStringLiteral("SELECT user_id, created FROM likes WHERE kind = 'user' AND target = ? "
                                   "ORDER BY created DESC, user_id DESC LIMIT ? OFFSET ?"),
        {owner, page.size, page.offset()});
    QList<std::pair<qint64, qint64>> found;
    while (rows.next())
        found.append({rows.value(0).toLongLong(), rows.value(1).toLongLong()});
    QJsonObject out;
    for (const auto& [userId, since] : found) {
        QJsonObject person = records::person(shop, userId);
        person.insert(QStringLiteral("createTime"), since);
        person.insert(QStringLiteral("isFollowed"),
                      shop.store().value(QStringLiteral("SELECT COUNT(*) FROM likes WHERE kind = 'user' AND user_id = ? AND target = ?"),
                                         {request.userId, userId}).toInt() > 0);
        out.insert(QString::number(userId), person);
    }
    return json::ok(out);
}

QJsonObject commentSuit(Shop& shop, const ShopRequest& request)
{
    const QString content = request.text("content").trimmed().left(500);
    const qint64 suitId = request.number("suitId");
    if (content.isEmpty())
        return json::failure(QStringLiteral("请输入评论内容"));
    if (!records::isSuit(shop, suitId))
        return json::failure(QStringLiteral("搭配不存在"));
    QJsonObject made;
    const bool done = shop.store().write([&] {
        made = records::keepSuitComment(shop, suitId, request.userId, content, request.number("replyToUserId"), request.now);
        return !made.isEmpty();
    });
    return done ? json::ok(made) : json::failure(QStringLiteral("评论失败，请稍后再试"));
}

} // namespace

int likesReceived(Shop& shop, qint64 userId)
{
    return shop.store().value(QStringLiteral("SELECT COALESCE(SUM(collects), 0) FROM suits WHERE owner_id = ?"), {userId}).toInt();
}

bool followsUser(Shop& shop, qint64 from, qint64 to)
{
    return shop.store()
               .value(QStringLiteral("SELECT COUNT(*) FROM likes WHERE user_id = ? AND kind = 'user' AND target = ?"), {from, to})
               .toInt()
        > 0;
}

void addServiceLine(QJsonObject& out)
{
    out.insert(QStringLiteral("supportPhone"), QStringLiteral("400-820-8820"));
    out.insert(QStringLiteral("supportTime"), QStringLiteral("每天 9:00-21:00"));
}

qint64 sessionUser(Shop& shop, const QString& session, qint64 userId, qint64 now)
{
    if (session.isEmpty() || userId <= 0)
        return 0;
    return shop.store()
                   .value(QStringLiteral("SELECT COUNT(*) FROM sessions WHERE token = ? AND user_id = ? AND expires > ?"), {session, userId, now})
                   .toInt() == 1
        ? userId
        : 0;
}

QString openSession(Shop& shop, qint64 userId, qint64 now)
{
    return newSession(shop, userId, now);
}

QJsonObject accountReply(Shop& shop, qint64 userId, const QString& session)
{
    return account(shop, userId, session);
}

void addAccountMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("user.register"), registerUser);
    methods.insert(QStringLiteral("user.login"), login);
    methods.insert(QStringLiteral("user.getUserInfo"), userInfo);
    methods.insert(QStringLiteral("user.modifyInfo"), modifyInfo);
    methods.insert(QStringLiteral("user.changeUserPassword"), changePassword);
    methods.insert(QStringLiteral("user.logout"), logout);
    methods.insert(QStringLiteral("goods.collect"), [](Shop& shop, const ShopRequest& request) {
        return like(shop, request, QStringLiteral("goods"), goodsIdOf(request), true);
    });
    methods.insert(QStringLiteral("goods.decollect"), [](Shop& shop, const ShopRequest& request) {
        return like(shop, request, QStringLiteral("goods"), goodsIdOf(request), false);
    });
    methods.insert(QStringLiteral("suit.collectSuit"), [](Shop& shop, const ShopRequest& request) {
        return like(shop, request, QStringLiteral("suit"), request.number("suitId"), true);
    });
    methods.insert(QStringLiteral("suit.decollectSuit"), [](Shop& shop, const ShopRequest& request) {
        return like(shop, request, QStringLiteral("suit"), request.number("suitId"), false);
    });
    methods.insert(QStringLiteral("social.follow"), [](Shop& shop, const ShopRequest& request) {
        return like(shop, request, QStringLiteral("user"), request.number("targetUserId"), true);
    });
    methods.insert(QStringLiteral("social.unfollow"), [](Shop& shop, const ShopRequest& request) {
        return like(shop, request, QStringLiteral("user"), request.number("targetUserId"), false);
    });
    methods.insert(QStringLiteral("goods.getCollectStatus"), collectStatus);
    methods.insert(QStringLiteral("goods.getCollectList"), collectList);
    methods.insert(QStringLiteral("suit.getCollectSuitList"), collectedSuits);
    methods.insert(QStringLiteral("suit.comment"), commentSuit);
    methods.insert(QStringLiteral("social.getFollowList"),
                   [](Shop& shop, const ShopRequest& request) { return people(shop, request, true); });
    methods.insert(QStringLiteral("social.getFansList"),
                   [](Shop& shop, const ShopRequest& request) { return people(shop, request, false); });
}

// The methods anyone may call: a session that is not (or no longer) valid
// makes them answer as to nobody signed in.
bool isPublicMethod(const QString& method)
{
    static const QStringList open{QStringLiteral("user.register"), QStringLiteral("user.login"), QStringLiteral("user.initByAccessToken"),
                                  QStringLiteral("location.get"),
                                  QStringLiteral("recommend.get"), QStringLiteral("brandgroupon.get"),
                                  QStringLiteral("business.getRanking"), QStringLiteral("media.getHotSuitList"), QStringLiteral("media.getMedia"),
                                  QStringLiteral("media.getNewlySuitList"), QStringLiteral("social.getStatusList"),
                                  QStringLiteral("nightmarket.getInfo"), QStringLiteral("broadcast.getList"),
                                  QStringLiteral("broadcast.getInfo"), QStringLiteral("broadcast.getCommentList"),
                                  QStringLiteral("coupon.getInfoByViewUserId"), QStringLiteral("social.getRecommendList"),
                                  QStringLiteral("user.search"), QStringLiteral("talent.getRoleList"),
                                  QStringLiteral("talent.getStyleList"), QStringLiteral("social.getCategoryUserList")};
    if (method == u"media.getListByUserId") // a runway brand's shows
        return true;
    // The catalogue's browsing reads.
    static const QStringList browsing{QStringLiteral("category.getHot"), QStringLiteral("recommend.getCategoryList"),
                                      QStringLiteral("recommend.getFeature"), QStringLiteral("media.getList"),
                                      QStringLiteral("media.getListByTag"), QStringLiteral("tstage.getHot"),
                                      QStringLiteral("tstage.getBrandList"), QStringLiteral("male.searchBrand")};
    if (browsing.contains(method))
        return true;
    return open.contains(method) || isMemberPublicMethod(method) || method.startsWith(u"goods.get") || method == u"goods.search" || method == u"suit.search"
        || (method.startsWith(u"suit.get") && method != u"suit.getCollectSuitList" && method != u"suit.getCollectCategoryList") || method.startsWith(u"beautysuit.") || method.startsWith(u"tag.get")
        || method.startsWith(u"male.get");
}

} // namespace demo
