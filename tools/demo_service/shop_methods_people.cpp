// The people of the shop and how they stand to each other: the follows the
// generated people made (so that everyone's fans and followed lists hold
// whom their counts say), the people the recorded replies name (each kept as
// a person of the shop, so that their page opens and they can be followed),
// and the lists to find people in: the recommended people, the search by
// name and the talent lists.

#include "reply_book.h"
#include "seeded_numbers.h"
#include "shop.h"
#include "shop_json.h"
#include "shop_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>

namespace demo {

namespace {

const QString kFollowsMadeMeta = QStringLiteral("follows");
// The talent lists by style split the talents in this many.
constexpr int kTalentStyles = 5;

// The shops and the talents are followed by generated talents and users,
// each by fewer than the one placed before it among its peers (as the data
// set placed them by their fans), so that every list ordered by fans keeps
// its order; then every count of fans and followed people is the number of
// follows.
bool makeFollows(Store& store, quint64 seed, qint64 made)
{
    // Numbers of their own, so that the rest of the data set stays as the seed makes it.
    Rng dice(seed ^ 0x666f6c6c6f7773ull);
    QList<qint64> followers;
    QSqlQuery rows = store.run(QStringLiteral("SELECT id FROM users WHERE kind IN (0, 2) AND id < ? AND id != ? ORDER BY id"),
                               {kFirstRegisteredId, kDemoAccountId});
    while (rows.next())
        followers.append(rows.value(0).toLongLong());
    // Kind, followers of the first placed, fewer for each next place.
    const struct {
        int kind, first, step;
    } peers[] = {{1, 60, 1}, {2, 150, 2}};
    QSqlQuery follow(store.db());
    if (!follow.prepare(QStringLiteral("INSERT OR IGNORE INTO likes (user_id, kind, target, created) VALUES (?, 'user', ?, ?)")))
        return false;
    for (const auto& peer : peers) {
        QList<qint64> placed;
        rows = store.run(QStringLiteral("SELECT id FROM users WHERE kind = ? ORDER BY fans DESC, id"), {peer.kind});
        while (rows.next())
            placed.append(rows.value(0).toLongLong());
        for (int place = 0; place < placed.size(); ++place) {
            const qint64 target = placed[place];
            QList<qint64> pool = followers;
            pool.removeOne(target);
            const int wanted = std::min<int>(int(pool.size()), std::max(1, peer.first - place * peer.step));
            for (int i = 0; i < wanted; ++i) {
                pool.swapItemsAt(i, dice.range(i, int(pool.size()) - 1));
                follow.addBindValue(pool[i]);
                follow.addBindValue(target);
                follow.addBindValue(made - qint64(dice.range(1, 600)) * 86400);
                if (!follow.exec())
                    return false;
            }
        }
    }
    store.run(QStringLiteral("UPDATE users SET fans = (SELECT COUNT(*) FROM likes WHERE kind = 'user' AND target = users.id), "
                             "follows = (SELECT COUNT(*) FROM likes WHERE kind = 'user' AND user_id = users.id)"));
    store.setMeta(kFollowsMadeMeta, QString::number(made));
    return true;
}

// A person a recorded reply names: an object with a "userId" and a name.
struct RecordedPerson {
    QString name;
    int userType = 0;
    QString avatar; // the picture's path below the service's address, or empty
};

qint64 idOf(const QJsonValue& value)
{
    return value.isString() ? value.toString().toLongLong() : value.toInteger();
}

void collectPeople(const QJsonValue& value, QMap<qint64, RecordedPerson>& found)
{
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            collectPeople(item, found);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    const qint64 id = idOf(object[QLatin1String("userId")]);
    QString name;
    for (const char* key : {"username", "userNickname", "nickname", "userName"})
        if (name.isEmpty())
            name = object[QLatin1String(key)].toString().trimmed();
    // Ids from the registered accounts' on are the shop's to give.
    if (id > 0 && id < kFirstRegisteredId && !name.isEmpty() && !found.contains(id)) {
        RecordedPerson person{name.left(30), object[QLatin1String("userType")].toInt(), QString()};
        const QString picture = QUrl(object[QLatin1String("avatar")].toString()).path(QUrl::FullyEncoded);
        if (picture.startsWith(u"/img/"))
            person.avatar = picture.mid(1);
        found.insert(id, person);
    }
    for (const QJsonValue& item : object)
        collectPeople(item, found);
}

// A person as the lists to find people show them: the counts, whether the
// asker follows them, what they say of themselves and their newest and most
// liked outfits' pictures.
QJsonObject personToFind(Shop& shop, qint64 asker, qint64 userId, int kind, const QString& description)
{
    QJsonObject person = records::person(shop, userId);
    person.insert(QStringLiteral("isFollowed"),
                  shop.store().value(QStringLiteral("SELECT COUNT(*) FROM likes WHERE kind = 'user' AND user_id = ? AND target = ?"),
                                     {asker, userId}).toInt() > 0);
    person.insert(QStringLiteral("description"), description);
    person.insert(QStringLiteral("talentDescription"), description.isEmpty() ? QStringLiteral("爱分享穿搭") : description);
    person.insert(QStringLiteral("reason"), kind == 1 ? QStringLiteral("口碑很好的店铺") : QStringLiteral("爱分享穿搭的达人"));
    QJsonArray images, newest, hottest;
    for (const QJsonValue& suit : records::suitRows(
             shop, asker, QStringLiteral("WHERE s.owner_id = ? ORDER BY s.created DESC, s.id DESC LIMIT 3"), {asker, userId})) {
        images.append(QJsonObject{{QStringLiteral("image"), suit[QLatin1String("image")]},
                                  {QStringLiteral("width"), suit[QLatin1String("width")]},
                                  {QStringLiteral("height"), suit[QLatin1String("height")]}});
        newest.append(QJsonObject{{QStringLiteral("image"), suit[QLatin1String("image")]}});
    }
    for (const QJsonValue& suit :
         records::suitRows(shop, asker, QStringLiteral("WHERE s.owner_id = ? ORDER BY s.collects DESC, s.id LIMIT 1"), {asker, userId}))
        hottest.append(QJsonObject{{QStringLiteral("image"), suit[QLatin1String("image")]}});
    person.insert(QStringLiteral("images"), json::keyed(images));
    person.insert(QStringLiteral("newSuitList"), json::keyed(newest));
    person.insert(QStringLiteral("hotSuitList"), json::keyed(hottest));
    return person;
}

// The page of the people a condition on "users" picks, most followed first.
QJsonObject peoplePage(Shop& shop, const ShopRequest& request, const QString& where, QVariantList values, int defaultPageSize = 20)
{
    const json::Paging page = records::paging(request, defaultPageSize);
    values << page.size << page.offset();
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT id, kind, description FROM users WHERE ") + where + QStringLiteral(" ORDER BY fans DESC, id LIMIT ? OFFSET ?"),
        values);
    struct Found {
        qint64 id;
        int kind;
        QString description;
    };
    QList<Found> found;
    while (rows.next())
        found.append({rows.value(0).toLongLong(), rows.value(1).toInt(), rows.value(2).toString()});
    QJsonArray people;
    for (const Found& one : found)
        people.append(personToFind(shop, request.userId, one.id, one.kind, one.description));
    return json::keyed(people);
}

// "找到你感兴趣的人": the shops and talents, the asker left out.
QJsonObject recommendedPeople(Shop& shop, const ShopRequest& request)
{
    return json::ok(QJsonObject{
        {QStringLiteral("list"), peoplePage(shop, request, QStringLiteral("kind IN (1, 2) AND id != ?"), {request.userId})}});
}

// Everyone whose name starts with "prefixUsername".
QJsonObject searchPeople(Shop& shop, const ShopRequest& request)
{
    const QString prefix = request.text("prefixUsername").trimmed().left(30);
    if (prefix.isEmpty())
        return json::ok(QJsonObject{{QStringLiteral("list"), QJsonObject()}});
    return json::ok(QJsonObject{
        {QStringLiteral("list"), peoplePage(shop, request, QStringLiteral("name LIKE ? ESCAPE '\\'"), {records::likePattern(prefix, false)})}});
}

// The talent lists, 10 a page, of people who publish outfits: "role" 2 the
// talents, any other the shops; a "style" its share of the talents; a
// category everyone but the shops.
const QString kPublishes = QStringLiteral(" AND id IN (SELECT owner_id FROM suits)");
constexpr int kTalentPageSize = 10;

QJsonObject talentsByRole(Shop& shop, const ShopRequest& request)
{
    return json::ok(peoplePage(shop, request, (request.number("role") == 2 ? QStringLiteral("kind = 2") : QStringLiteral("kind = 1")) + kPublishes,
                               {}, kTalentPageSize));
}

QJsonObject talentsByStyle(Shop& shop, const ShopRequest& request)
{
    const qint64 share = ((request.number("style") - 1) % kTalentStyles + kTalentStyles) % kTalentStyles;
    return json::ok(peoplePage(shop, request, QStringLiteral("kind = 2 AND id % ? = ?") + kPublishes, {kTalentStyles, share}, kTalentPageSize));
}

QJsonObject publishingUsers(Shop& shop, const ShopRequest& request)
{
    return json::ok(peoplePage(shop, request, QStringLiteral("kind IN (0, 2)") + kPublishes, {}, kTalentPageSize));
}

// The talents as their cards key them by user id, with when they became
// talents (their account's start) and their place in the list.
QJsonObject talentsById(Shop& shop, const ShopRequest& request, const QString& order, QVariantList values)
{
    const json::Paging page = records::paging(request, kTalentPageSize);
    values << page.size << page.offset();
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT id, kind, description, created FROM users WHERE kind = 2 ORDER BY ") + order
                                          + QStringLiteral(" LIMIT ? OFFSET ?"),
                                      values);
    struct Found {
        qint64 id;
        int kind;
        QString description;
        qint64 since;
    };
    QList<Found> found;
    while (rows.next())
        found.append({rows.value(0).toLongLong(), rows.value(1).toInt(), rows.value(2).toString(), rows.value(3).toLongLong()});
    QJsonObject out;
    int place = page.offset();
    for (const Found& one : found) {
        QJsonObject card = personToFind(shop, request.userId, one.id, one.kind, one.description);
        card.insert(QStringLiteral("beTalentTime"), one.since);
        card.insert(QStringLiteral("sort"), int(found.size()) + page.offset() - place++);
        out.insert(QString::number(one.id), card);
    }
    return out;
}

// The newest talents, keyed by user id.
QJsonObject newTalents(Shop& shop, const ShopRequest& request)
{
    return json::ok(talentsById(shop, request, QStringLiteral("created DESC, id DESC"), {}));
}

// The likes a talent's outfits got since `since`, as an SQL expression on users.
const QString kLikesSince =
    QStringLiteral("(SELECT COUNT(*) FROM likes l JOIN suits s ON s.id = l.target WHERE l.kind = 'suit' AND s.owner_id = users.id "
                   "AND l.created >= ?)");

// The rankings: of all time by fans, of the week by the likes their outfits
// got in the last seven days; with the asker's own place when a talent.
QJsonObject talentRanking(Shop& shop, const ShopRequest& request, bool weekly)
{
    const json::Paging page = records::paging(request, kTalentPageSize);
    const QString order = weekly ? kLikesSince + QStringLiteral(" DESC, fans DESC, id") : QStringLiteral("fans DESC, id");
    const QVariantList since = weekly ? QVariantList{request.now - 7 * 86400} : QVariantList{};
    QVariantList values = since;
    values << page.size << page.offset();
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT id, description FROM users WHERE kind = 2 ORDER BY ") + order + QStringLiteral(" LIMIT ? OFFSET ?"), values);
    QList<std::pair<qint64, QString>> found;
    while (rows.next())
        found.append({rows.value(0).toLongLong(), rows.value(1).toString()});
    QJsonArray list;
    for (const auto& [id, description] : found)
        list.append(personToFind(shop, request.userId, id, 2, description));
    int rank = 0;
    if (request.userId > 0) {
        QSqlQuery all = shop.store().run(QStringLiteral("SELECT id FROM users WHERE kind = 2 ORDER BY ") + order, since);
        for (int place = 1; all.next(); ++place)
            if (all.value(0).toLongLong() == request.userId) {
                rank = place;
                break;
            }
    }
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)}, {QStringLiteral("yourRank"), rank}});
}

// The day's recommended talents: a different order of the talents each day.
QJsonObject dailyTalents(Shop& shop, const ShopRequest& request)
{
    const qint64 day = dayStart(request.now) / 86400;
    const json::Paging page = records::paging(request, kTalentPageSize);
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT id, description FROM users WHERE kind = 2 "
                                                     "ORDER BY (id * 7919 + ?) % 10007, id LIMIT ? OFFSET ?"),
                                      {day, page.size, page.offset()});
    QList<std::pair<qint64, QString>> found;
    while (rows.next())
        found.append({rows.value(0).toLongLong(), rows.value(1).toString()});
    QJsonArray list;
    for (const auto& [id, description] : found)
        list.append(personToFind(shop, request.userId, id, 2, description));
    return json::ok(json::keyed(list));
}

// The talent square: its banner and the styles of the lists by style.
QJsonObject talentSquare(Shop& shop, const ShopRequest&)
{
    const char16_t* const names[kTalentStyles] = {u"日系", u"韩系", u"欧美", u"复古", u"街头"};
    QJsonArray styles;
    for (int style = 1; style <= kTalentStyles; ++style)
        styles.append(QJsonObject{{QStringLiteral("style"), style}, {QStringLiteral("name"), QString::fromUtf16(names[style - 1])}});
    return json::ok(QJsonObject{
        {QStringLiteral("banner"), QJsonObject{{QStringLiteral("image"), shop.card(QStringLiteral("banner"), QStringLiteral("达人广场"),
                                                                                   QStringLiteral("talents"))}}},
        {QStringLiteral("styles"), json::keyed(styles)}});
}

} // namespace

bool addFollows(Store& store, quint64 seed, qint64 made, QString* error)
{
    if (!store.meta(kFollowsMadeMeta).isEmpty())
        return true;
    if (store.write([&] { return makeFollows(store, seed, made); }))
        return true;
    *error = QStringLiteral("cannot make the follows: %1").arg(store.lastError());
    return false;
}

void Shop::addRecordedPeople(const ReplyBook& replies)
{
    // A person's own page names them best; then the replies in the order of
    // their names.
    QMap<qint64, RecordedPerson> found;
    QMap<qint64, QJsonObject> profiles;
    replies.forEachReply([&](const QString& name, const QJsonObject& reply) {
        if (!name.startsWith(u"user.getUserInfo@fuserId="))
            return;
        collectPeople(reply, found);
        const QJsonObject profile = reply[QLatin1String("data")].toObject();
        if (const qint64 id = idOf(profile[QLatin1String("userId")]); id > 0)
            profiles.insert(id, profile);
    });
    replies.forEachReply([&](const QString&, const QJsonObject& reply) { collectPeople(reply, found); });
    store_.write([&] {
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            store_.run(QStringLiteral("INSERT OR IGNORE INTO users (id, name, kind, user_type, avatar) VALUES (?, ?, ?, ?, ?)"),
                       {it.key(), it->name, kRecordedPersonKind, it->userType, it->avatar});
        // Their own page keeps what their recorded profile says of them
        // (a star's or a brand's facts); an id the shop gave to a person of
        // its own stays that person's alone.
        for (auto it = profiles.cbegin(); it != profiles.cend(); ++it)
            if (store_.value(QStringLiteral("SELECT kind FROM users WHERE id = ?"), {it.key()}).toInt() == kRecordedPersonKind)
                store_.run(QStringLiteral("INSERT OR REPLACE INTO recorded_profiles (user_id, profile) VALUES (?, ?)"),
                           {it.key(), QString::fromUtf8(QJsonDocument(it.value()).toJson(QJsonDocument::Compact))});
        return true;
    });
}

void addPeopleMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("social.getRecommendList"), recommendedPeople);
    methods.insert(QStringLiteral("user.search"), searchPeople);
    methods.insert(QStringLiteral("talent.getRoleList"), talentsByRole);
    methods.insert(QStringLiteral("talent.getStyleList"), talentsByStyle);
    methods.insert(QStringLiteral("social.getCategoryUserList"), publishingUsers);
    methods.insert(QStringLiteral("talent.getNewUserList"), newTalents);
    methods.insert(QStringLiteral("talent.getTopUserList"),
                   [](Shop& shop, const ShopRequest& request) { return talentRanking(shop, request, false); });
    methods.insert(QStringLiteral("talent.getWeekTopUserList"),
                   [](Shop& shop, const ShopRequest& request) { return talentRanking(shop, request, true); });
    methods.insert(QStringLiteral("talent.getDailyRecommendList"), dailyTalents);
    methods.insert(QStringLiteral("talent.square"), talentSquare);
}

} // namespace demo
