#include "store.h"

#include "data_generator.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QUuid>

namespace demo {

namespace {

// Each step takes the schema from the version before it to its own number.
struct Migration {
    int version;
    const char* statements;
};

const Migration kMigrations[] = {
    {1, R"sql(
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE users (
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, kind INTEGER NOT NULL, user_type INTEGER NOT NULL DEFAULT 0,
  brand_auth INTEGER NOT NULL DEFAULT 0, fans INTEGER NOT NULL DEFAULT 0, follows INTEGER NOT NULL DEFAULT 0,
  description TEXT NOT NULL DEFAULT '', city TEXT NOT NULL DEFAULT '',
  service_point INTEGER NOT NULL DEFAULT 0, good_count INTEGER NOT NULL DEFAULT 0,
  password_salt TEXT, password_hash TEXT, email TEXT, created INTEGER NOT NULL DEFAULT 0);
CREATE TABLE sessions (token TEXT PRIMARY KEY, user_id INTEGER NOT NULL, expires INTEGER NOT NULL);
CREATE TABLE goods (
  id INTEGER PRIMARY KEY, shop_id INTEGER NOT NULL, name TEXT NOT NULL, category_id INTEGER NOT NULL,
  garment TEXT NOT NULL, colour TEXT NOT NULL, material TEXT NOT NULL, cut TEXT NOT NULL,
  price INTEGER NOT NULL, original_price INTEGER NOT NULL, sale_start INTEGER NOT NULL, sale_end INTEGER NOT NULL,
  sold INTEGER NOT NULL, collects INTEGER NOT NULL, on_shelf INTEGER NOT NULL, presale INTEGER NOT NULL,
  shipping_free INTEGER NOT NULL, description TEXT NOT NULL, seller_message TEXT NOT NULL, hot INTEGER NOT NULL);
CREATE INDEX goods_category ON goods (category_id, id);
CREATE INDEX goods_shop ON goods (shop_id, id);
CREATE TABLE goods_tags (goods_id INTEGER NOT NULL, tag TEXT NOT NULL, PRIMARY KEY (goods_id, tag));
CREATE INDEX goods_tags_tag ON goods_tags (tag, goods_id);
CREATE TABLE skus (
  id INTEGER PRIMARY KEY, goods_id INTEGER NOT NULL, colour TEXT NOT NULL, size TEXT NOT NULL, stock INTEGER NOT NULL);
CREATE INDEX skus_goods ON skus (goods_id, id);
CREATE TABLE reviews (
  id INTEGER PRIMARY KEY, goods_id INTEGER NOT NULL, user_id INTEGER NOT NULL, order_id TEXT, content TEXT NOT NULL,
  created INTEGER NOT NULL, colour TEXT NOT NULL, size TEXT NOT NULL, pictures INTEGER NOT NULL, vote INTEGER NOT NULL,
  reply TEXT NOT NULL DEFAULT '', append_content TEXT NOT NULL DEFAULT '', append_created INTEGER NOT NULL DEFAULT 0,
  picture_keys TEXT NOT NULL DEFAULT '');
CREATE INDEX reviews_goods ON reviews (goods_id, id);
CREATE TABLE suits (
  id INTEGER PRIMARY KEY, owner_id INTEGER NOT NULL, content TEXT NOT NULL, category TEXT NOT NULL,
  created INTEGER NOT NULL, collects INTEGER NOT NULL, hot INTEGER NOT NULL, picture TEXT NOT NULL);
CREATE INDEX suits_owner ON suits (owner_id, id);
CREATE TABLE suit_goods (suit_id INTEGER NOT NULL, position INTEGER NOT NULL, goods_id INTEGER NOT NULL,
  PRIMARY KEY (suit_id, position));
CREATE INDEX suit_goods_goods ON suit_goods (goods_id, suit_id);
CREATE TABLE suit_tags (suit_id INTEGER NOT NULL, tag TEXT NOT NULL, PRIMARY KEY (suit_id, tag));
CREATE INDEX suit_tags_tag ON suit_tags (tag, suit_id);
CREATE TABLE suit_comments (
  id INTEGER PRIMARY KEY, suit_id INTEGER NOT NULL, user_id INTEGER NOT NULL, content TEXT NOT NULL,
  created INTEGER NOT NULL, reply_to INTEGER NOT NULL DEFAULT 0);
CREATE INDEX suit_comments_suit ON suit_comments (suit_id, id);
CREATE TABLE likes (user_id INTEGER NOT NULL, kind TEXT NOT NULL, target INTEGER NOT NULL, created INTEGER NOT NULL,
  PRIMARY KEY (user_id, kind, target));
CREATE TABLE daily (day INTEGER NOT NULL, position INTEGER NOT NULL, goods_id INTEGER NOT NULL, title TEXT NOT NULL,
  tag TEXT NOT NULL, PRIMARY KEY (day, position));
CREATE TABLE half_price (day INTEGER NOT NULL, position INTEGER NOT NULL, goods_id INTEGER NOT NULL,
  title TEXT NOT NULL, PRIMARY KEY (day, position));
CREATE TABLE banners (id INTEGER PRIMARY KEY, title TEXT NOT NULL, link TEXT NOT NULL, starts INTEGER NOT NULL,
  ends INTEGER NOT NULL);
CREATE TABLE groupons (id INTEGER PRIMARY KEY, brand TEXT NOT NULL, title TEXT NOT NULL, description TEXT NOT NULL,
  discount TEXT NOT NULL, shop_id INTEGER NOT NULL, ends INTEGER NOT NULL, sold INTEGER NOT NULL);
CREATE TABLE recommendations (city TEXT NOT NULL, weather TEXT NOT NULL, occasion TEXT NOT NULL,
  position INTEGER NOT NULL, suit_id INTEGER NOT NULL, PRIMARY KEY (city, weather, occasion, position));
CREATE TABLE regions (id INTEGER PRIMARY KEY, name TEXT NOT NULL, parent INTEGER NOT NULL, type INTEGER NOT NULL,
  sort INTEGER NOT NULL);
CREATE TABLE cart (id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, sku_id INTEGER NOT NULL, count INTEGER NOT NULL,
  added INTEGER NOT NULL, UNIQUE (user_id, sku_id));
CREATE TABLE addresses (
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, name TEXT NOT NULL, phone TEXT NOT NULL, zip TEXT NOT NULL,
  province_id INTEGER NOT NULL, city_id INTEGER NOT NULL, county_id INTEGER NOT NULL, address TEXT NOT NULL,
  is_default INTEGER NOT NULL, deleted INTEGER NOT NULL DEFAULT 0);
CREATE INDEX addresses_user ON addresses (user_id, id);
CREATE TABLE orders (
  id TEXT PRIMARY KEY, user_id INTEGER NOT NULL, status INTEGER NOT NULL, price INTEGER NOT NULL,
  postage INTEGER NOT NULL, benefit INTEGER NOT NULL, payment_type INTEGER NOT NULL, address TEXT NOT NULL,
  created INTEGER NOT NULL, paid INTEGER NOT NULL DEFAULT 0, shipped INTEGER NOT NULL DEFAULT 0,
  received INTEGER NOT NULL DEFAULT 0, shipping_id TEXT NOT NULL DEFAULT '', reminded INTEGER NOT NULL DEFAULT 0,
  commented INTEGER NOT NULL DEFAULT 0, appended INTEGER NOT NULL DEFAULT 0, messages TEXT NOT NULL DEFAULT '',
  shipping_steps INTEGER NOT NULL DEFAULT 0);
CREATE INDEX orders_user ON orders (user_id, created);
CREATE TABLE order_lines (
  order_id TEXT NOT NULL, position INTEGER NOT NULL, shop_id INTEGER NOT NULL, goods_id INTEGER NOT NULL,
  sku_id INTEGER NOT NULL, name TEXT NOT NULL, colour TEXT NOT NULL, size TEXT NOT NULL, price INTEGER NOT NULL,
  original_price INTEGER NOT NULL, count INTEGER NOT NULL, refund_status INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (order_id, position));
CREATE TABLE order_payments (id INTEGER PRIMARY KEY, order_id TEXT NOT NULL, payment_type INTEGER NOT NULL,
  amount INTEGER NOT NULL, created INTEGER NOT NULL);
)sql"},
    // Refunds: the order's refund page is reached with a token of its own.
    {2, R"sql(
ALTER TABLE orders ADD COLUMN refund_token TEXT NOT NULL DEFAULT '';
ALTER TABLE orders ADD COLUMN refund_reason TEXT NOT NULL DEFAULT '';
ALTER TABLE orders ADD COLUMN refunded INTEGER NOT NULL DEFAULT 0;
)sql"},
    // The coupons an order was placed with: the platform's (0 for an order
    // of an earlier version, priced with the best one; 1 for none) and the
    // shops' ("shop:coupon" pairs, one a line).
    {3, R"sql(
ALTER TABLE orders ADD COLUMN platform_coupon INTEGER NOT NULL DEFAULT 0;
ALTER TABLE orders ADD COLUMN shop_coupons TEXT NOT NULL DEFAULT '';
)sql"},
    // Every profile field an account is given at registration and in
    // "user.modifyInfo" (the pictures: the paths of their uploads, empty for
    // the drawn ones); the fans of a person found by their follows.
    {4, R"sql(
ALTER TABLE users ADD COLUMN birthday INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN gender INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN homepage TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN qq INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN weixin TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN style TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN job TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN height INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN weight INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN avatar TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN background TEXT NOT NULL DEFAULT '';
CREATE INDEX likes_target ON likes (kind, target, user_id);
)sql"},
    // The outside accounts (platform and the id there) bound to accounts:
    // each outside account to one account, one of each platform an account.
    {5, R"sql(
CREATE TABLE oauth_bindings (platform INTEGER NOT NULL, outside_id TEXT NOT NULL, user_id INTEGER NOT NULL,
  created INTEGER NOT NULL, PRIMARY KEY (platform, outside_id), UNIQUE (user_id, platform));
)sql"},
    // The community: comments on broadcasts, themes and people's pages, each
    // on its floor (the seeded ones made once per page, "comments_made");
    // the broadcasts' votes and one ballot per user; the chats of each user
    // with shops and the assistant, and the common questions with their
    // answers; feedback; each user's notices with their read state and
    // notice settings; the marks up to which a user has read a list.
    {6, R"sql(
CREATE TABLE comments (
  id INTEGER PRIMARY KEY, kind TEXT NOT NULL, target INTEGER NOT NULL, floor INTEGER NOT NULL, user_id INTEGER NOT NULL,
  content TEXT NOT NULL, created INTEGER NOT NULL, reply_to INTEGER NOT NULL DEFAULT 0,
  reply_user INTEGER NOT NULL DEFAULT 0, answer TEXT NOT NULL DEFAULT '', answered INTEGER NOT NULL DEFAULT 0,
  UNIQUE (kind, target, floor));
CREATE TABLE comments_made (kind TEXT NOT NULL, target INTEGER NOT NULL, PRIMARY KEY (kind, target));
CREATE TABLE votes (id INTEGER PRIMARY KEY, broadcast_id INTEGER NOT NULL, title TEXT NOT NULL);
CREATE INDEX votes_broadcast ON votes (broadcast_id);
CREATE TABLE vote_options (vote_id INTEGER NOT NULL, option_id INTEGER NOT NULL, name TEXT NOT NULL,
  base INTEGER NOT NULL, PRIMARY KEY (vote_id, option_id));
CREATE TABLE ballots (vote_id INTEGER NOT NULL, user_id INTEGER NOT NULL, option_id INTEGER NOT NULL,
  created INTEGER NOT NULL, PRIMARY KEY (vote_id, user_id));
CREATE TABLE chat_messages (
  id INTEGER PRIMARY KEY, owner_id INTEGER NOT NULL, peer_id INTEGER NOT NULL, from_peer INTEGER NOT NULL,
  content TEXT NOT NULL, image TEXT NOT NULL DEFAULT '', image_width INTEGER NOT NULL DEFAULT 0,
  image_height INTEGER NOT NULL DEFAULT 0, goods_id INTEGER NOT NULL DEFAULT 0, order_id TEXT NOT NULL DEFAULT '',
  suit_id INTEGER NOT NULL DEFAULT 0, suit_user_id INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL,
  is_read INTEGER NOT NULL);
CREATE INDEX chat_messages_owner ON chat_messages (owner_id, peer_id, id);
CREATE TABLE common_questions (id INTEGER PRIMARY KEY, position INTEGER NOT NULL, description TEXT NOT NULL,
  answer TEXT NOT NULL);
INSERT INTO common_questions (id, position, description, answer) VALUES
  (11, 1, '什么时候发货？', '亲，付款后48小时内发货，发货后可以在订单里查看物流哦～'),
  (12, 2, '支持七天无理由退换吗？', '支持的亲，收到货七天内未穿着、吊牌完好都可以退换～'),
  (13, 3, '这件衣服偏大还是偏小？', '亲，我们的衣服都是标准码，按平时的尺码拍就好，详情页有尺码表可以参考～'),
  (14, 4, '可以用优惠券吗？', '可以的亲，结算时会自动列出能用的优惠券，选一张就好～');
CREATE TABLE feedback (
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, from_service INTEGER NOT NULL, content TEXT NOT NULL,
  image TEXT NOT NULL DEFAULT '', image_width INTEGER NOT NULL DEFAULT 0, image_height INTEGER NOT NULL DEFAULT 0,
  order_id TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL, is_read INTEGER NOT NULL);
CREATE INDEX feedback_user ON feedback (user_id, id);
CREATE TABLE notices (
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, kind TEXT NOT NULL, ref TEXT NOT NULL, sender_id INTEGER NOT NULL,
  content TEXT NOT NULL, created INTEGER NOT NULL, param TEXT NOT NULL, is_read INTEGER NOT NULL DEFAULT 0,
  UNIQUE (user_id, kind, ref));
CREATE TABLE notice_settings (
  user_id INTEGER PRIMARY KEY, official INTEGER NOT NULL, new_fans INTEGER NOT NULL, comment INTEGER NOT NULL,
  chat_send INTEGER NOT NULL, anti_disturb INTEGER NOT NULL, start_time INTEGER NOT NULL, end_time INTEGER NOT NULL);
CREATE TABLE read_marks (user_id INTEGER NOT NULL, what TEXT NOT NULL, at INTEGER NOT NULL, PRIMARY KEY (user_id, what));
)sql"},
    // The goods categories numbered as the app names them (2 trousers, 3
    // skirts and dresses); the outfit activities and their entries; the
    // men's brand groups and each user's choice of them; the themes and
    // runway shows (kind 1 an article, 8 a show) and the shows' own looks.
    {7, R"sql(
UPDATE goods SET category_id = CASE category_id WHEN 2 THEN 3 WHEN 3 THEN 2 ELSE category_id END;
CREATE TABLE activities (id INTEGER PRIMARY KEY, name TEXT NOT NULL, description TEXT NOT NULL, starts INTEGER NOT NULL,
  ends INTEGER NOT NULL);
CREATE TABLE activity_suits (activity_id INTEGER NOT NULL, suit_id INTEGER NOT NULL, PRIMARY KEY (activity_id, suit_id));
CREATE INDEX activity_suits_suit ON activity_suits (suit_id);
CREATE TABLE brand_groups (id INTEGER PRIMARY KEY, name TEXT NOT NULL, position INTEGER NOT NULL);
CREATE TABLE brand_group_members (group_id INTEGER NOT NULL, user_id INTEGER NOT NULL, PRIMARY KEY (group_id, user_id));
CREATE TABLE brand_group_choices (user_id INTEGER PRIMARY KEY, group_ids TEXT NOT NULL, like_star INTEGER NOT NULL,
  gender_read INTEGER NOT NULL DEFAULT 0, updated INTEGER NOT NULL);
CREATE TABLE runway_looks (media_id INTEGER NOT NULL, position INTEGER NOT NULL, look TEXT NOT NULL, likes INTEGER NOT NULL,
  PRIMARY KEY (media_id, position));
CREATE TABLE themes (id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, owner_id INTEGER NOT NULL, subject TEXT NOT NULL,
  brief TEXT NOT NULL, content TEXT NOT NULL, category TEXT NOT NULL, tag TEXT NOT NULL, season TEXT NOT NULL,
  year TEXT NOT NULL, show_type TEXT NOT NULL, location TEXT NOT NULL, published INTEGER NOT NULL);
CREATE INDEX themes_kind ON themes (kind, published);
)sql"},
    // The coupons each user holds (amounts in fen; shop 0: the platform's;
    // the order that used one), the favourite tags, the talent applications,
    // the profiles of the people the recorded replies name, the push tokens
    // and the logged clicks and shares.
    {8, R"sql(
CREATE TABLE user_coupons (
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, shop_id INTEGER NOT NULL, definition_id INTEGER NOT NULL,
  reach INTEGER NOT NULL, off INTEGER NOT NULL, starts INTEGER NOT NULL, ends INTEGER NOT NULL,
  order_id TEXT NOT NULL DEFAULT '', claimed INTEGER NOT NULL);
CREATE INDEX user_coupons_user ON user_coupons (user_id, ends);
CREATE INDEX user_coupons_order ON user_coupons (order_id);
CREATE TABLE favorite_tags (user_id INTEGER NOT NULL, position INTEGER NOT NULL, tag TEXT NOT NULL,
  PRIMARY KEY (user_id, position));
CREATE TABLE talent_applications (user_id INTEGER PRIMARY KEY, status INTEGER NOT NULL, applied INTEGER NOT NULL);
CREATE TABLE recorded_profiles (user_id INTEGER PRIMARY KEY, profile TEXT NOT NULL);
CREATE TABLE devices (user_id INTEGER PRIMARY KEY, token TEXT NOT NULL, model TEXT NOT NULL, updated INTEGER NOT NULL);
CREATE TABLE events (id INTEGER PRIMARY KEY, method TEXT NOT NULL, user_id INTEGER NOT NULL, kind INTEGER NOT NULL,
  target INTEGER NOT NULL, details TEXT NOT NULL, created INTEGER NOT NULL);
CREATE INDEX events_method ON events (method, created);
)sql"},
    // The order clock looks for the orders of a state on every request: by
    // state, not through the whole table.
    {9, R"sql(
CREATE INDEX orders_status ON orders (status, created);
)sql"},
    // The banners of shops made before lead where the app opens: the link
    // "qova://dailygoods" opened nothing.
    {10, R"sql(
UPDATE banners SET link = 'qova://coupon' WHERE link = 'qova://dailygoods' AND title LIKE '新人专享%';
UPDATE banners SET link = 'qova://halfprice' WHERE link = 'qova://dailygoods' AND title LIKE '每日半价%';
UPDATE banners SET link = 'qova://activitylist' WHERE link = 'qova://dailygoods' AND title LIKE '穿搭大赛%';
UPDATE banners SET link = 'qova://shopping' WHERE link = 'qova://dailygoods';
)sql"},
    // The generated outfits carry the words the outfit pages browse by: the
    // tiles and one's own tags opened empty lists.
    {11, kBrowseTagsStatement},
    // Coupon codes (each for a shop's coupon, exchangeable until its end),
    // the codes each user exchanged, and the token that names a user's
    // exchange page.
    {12, R"sql(
CREATE TABLE IF NOT EXISTS coupon_codes (code TEXT PRIMARY KEY, definition_id INTEGER NOT NULL, ends INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS code_exchanges (code TEXT NOT NULL, user_id INTEGER NOT NULL, coupon_id INTEGER NOT NULL, exchanged INTEGER NOT NULL,
  PRIMARY KEY (code, user_id));
CREATE TABLE IF NOT EXISTS exchange_pages (user_id INTEGER PRIMARY KEY, token TEXT NOT NULL UNIQUE);
)sql"},
    // People are of user type 1: talents were made as brands (4), so the app
    // showed their pages as a brand's, without the likes their outfits
    // received; users and accounts had no type (0, which the app reads as 1).
    {13, R"sql(
UPDATE users SET user_type = 1 WHERE kind IN (0, 2) AND user_type IN (0, 4);
)sql"},
    // An account has a device for each place it is signed in on, each push
    // token tied to one account: the devices are kept by their token, not
    // one an account (a second device's token replaced the first's). A
    // token that older versions tied to two accounts stays with the one
    // that named it last.
    {14, R"sql(
CREATE TABLE devices_by_token (token TEXT PRIMARY KEY, user_id INTEGER NOT NULL, model TEXT NOT NULL, updated INTEGER NOT NULL);
INSERT INTO devices_by_token (token, user_id, model, updated)
  SELECT token, user_id, model, updated FROM devices d WHERE NOT EXISTS (SELECT 1 FROM devices e WHERE e.token = d.token
    AND (e.updated > d.updated OR (e.updated = d.updated AND e.user_id > d.user_id)));
DROP TABLE devices;
ALTER TABLE devices_by_token RENAME TO devices;
CREATE INDEX IF NOT EXISTS devices_user ON devices (user_id, updated);
)sql"},
    // The wrong coupon codes each account sent lately, by when: a few a
    // minute, then the exchange page waits.
    {15, R"sql(
CREATE TABLE IF NOT EXISTS code_failures (user_id INTEGER NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS code_failures_user ON code_failures (user_id, at);
)sql"},
    // Each shipping step an order takes, kept with the time it happened: the
    // steps were dated by the clock's setting of the moment, so that they
    // moved (and could lie ahead) when it changed. Orders shipped before are
    // dated at start (keepShippingStepTimes).
    {16, R"sql(
CREATE TABLE IF NOT EXISTS order_steps (order_id TEXT NOT NULL, step INTEGER NOT NULL, happened INTEGER NOT NULL, PRIMARY KEY (order_id, step));
)sql"},
    // A device belongs to the session that named it (it got the account's
    // pushes after that session ended), and is dropped when nobody asked for
    // its pushes for a while ("seen": when it was named or last polled; a
    // device named before gets pushes again once its start-up names it). A
    // wrong coupon code is kept with the address it came from, so that codes
    // are limited per address and for the whole shop, not per account only.
    // Both tables are made anew from the rows they hold (so that the step
    // also runs on tables that have the columns).
    {17, R"sql(
CREATE TABLE devices_by_session (token TEXT PRIMARY KEY, user_id INTEGER NOT NULL, model TEXT NOT NULL, updated INTEGER NOT NULL,
  session TEXT NOT NULL DEFAULT '', seen INTEGER NOT NULL DEFAULT 0);
INSERT INTO devices_by_session (token, user_id, model, updated, seen) SELECT token, user_id, model, updated, updated FROM devices;
DROP TABLE devices;
ALTER TABLE devices_by_session RENAME TO devices;
CREATE INDEX IF NOT EXISTS devices_user ON devices (user_id, updated);
CREATE INDEX IF NOT EXISTS devices_session ON devices (session);
CREATE INDEX IF NOT EXISTS devices_seen ON devices (seen);
CREATE TABLE code_failures_by_client (user_id INTEGER NOT NULL, client TEXT NOT NULL DEFAULT '', at INTEGER NOT NULL);
INSERT INTO code_failures_by_client (user_id, at) SELECT user_id, at FROM code_failures;
DROP TABLE code_failures;
ALTER TABLE code_failures_by_client RENAME TO code_failures;
CREATE INDEX IF NOT EXISTS code_failures_user ON code_failures (user_id, at);
CREATE INDEX IF NOT EXISTS code_failures_client ON code_failures (client, at);
CREATE INDEX IF NOT EXISTS code_failures_at ON code_failures (at);
)sql"},
};

} // namespace

Store::Store()
    : connection_(QStringLiteral("demo-shop-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Store::~Store()
{
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }
}

int Store::schemaVersion()
{
    return std::end(kMigrations)[-1].version;
}

bool Store::open(const QString& folder, bool reset, QString* error)
{
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    QString path = QStringLiteral(":memory:");
    if (!folder.isEmpty()) {
        if (!QDir().mkpath(folder)) {
            *error = QStringLiteral("cannot make the data folder %1").arg(folder);
            return false;
        }
        path = QDir(folder).filePath(QStringLiteral("shop.sqlite"));
        if (reset)
            for (const char* end : {"", "-wal", "-shm", "-journal"})
                QFile::remove(path + QLatin1String(end));
    }
    db_.setDatabaseName(path);
    if (!db_.open()) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, db_.lastError().text());
        return false;
    }
    // Every answered change is on disk before the answer leaves.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=OFF"}) {
        QSqlQuery query(db_);
        query.exec(QLatin1String(pragma));
    }
    return migrate(error);
}

int Store::storedSchemaVersion()
{
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("SELECT version FROM schema_version")) || !query.next())
        return 0;
    return query.value(0).toInt();
}

bool Store::migrate(QString* error)
{
    QSqlQuery query(db_);
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"));
    const int stored = storedSchemaVersion();
    if (stored > schemaVersion()) {
        *error = QStringLiteral("the data folder holds a newer schema (%1) than this program writes (%2); start with --reset")
                     .arg(stored)
                     .arg(schemaVersion());
        return false;
    }
    for (const Migration& step : kMigrations) {
        if (step.version <= stored)
            continue;
        const bool done = write([&] {
            for (const QString& statement : QString::fromUtf8(step.statements).split(u';', Qt::SkipEmptyParts)) {
                if (statement.trimmed().isEmpty())
                    continue;
                bool ok = true;
                run(statement, {}, &ok);
                if (!ok)
                    return false;
            }
            run(QStringLiteral("DELETE FROM schema_version"));
            run(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {step.version});
            return true;
        });
        if (!done) {
            *error = QStringLiteral("cannot bring the schema to version %1: %2").arg(step.version).arg(lastError_);
            return false;
        }
    }
    return true;
}

bool Store::write(const std::function<bool()>& change)
{
    if (!db_.transaction()) {
        lastError_ = db_.lastError().text();
        return false;
    }
    failed_ = false;
    const bool wanted = change();
    if (wanted && !failed_ && db_.commit())
        return true;
    if (lastError_.isEmpty() && !wanted)
        lastError_ = QStringLiteral("the change was refused");
    db_.rollback();
    failed_ = false;
    return false;
}

QSqlQuery Store::run(const QString& sql, const QVariantList& values, bool* ok)
{
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    bool done = query.prepare(sql);
    if (done) {
        // A null text is stored as an empty one (every text column is NOT NULL).
        for (const QVariant& value : values)
            query.addBindValue(value.typeId() == QMetaType::QString && value.toString().isNull() ? QVariant(QStringLiteral(""))
                                                                                                  : value);
        done = query.exec();
    }
    if (!done) {
        lastError_ = query.lastError().text() + QStringLiteral(" — ") + sql.simplified().left(120);
        failed_ = true;
        qWarning("demo shop: a statement failed: %s", qPrintable(lastError_));
    }
    if (ok)
        *ok = done;
    return query;
}

QVariant Store::value(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = run(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

QString Store::meta(const QString& key)
{
    return value(QStringLiteral("SELECT value FROM meta WHERE key = ?"), {key}).toString();
}

void Store::setMeta(const QString& key, const QString& value)
{
    run(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)"), {key, value});
}

} // namespace demo
