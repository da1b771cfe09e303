/*
 * Runs the demo shop. The constructor fills the method table from each area's add function. open()
 * fills the store from the seed inside one write on first start, then runs the later-data steps on
 * every start. answer() turns the request's session into a user and checks sign-in before calling
 * the method. Alongside that it keeps the pending push notices of each account, ties device push
 * tokens to live sessions, and builds picture addresses from the base address. Every step reads
 * the time from now(), which Options::now pins in tests.
 */
#include "shop.h"

#include "garment_look.h"
#include "oauth_sandbox.h"
#include "shop_json.h"
#include "shop_words.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace demo {

qint64 ShopRequest::number(const char* name, qint64 fallback) const
{
    bool ok = false;
    // A missing field reads as empty text, fails the conversion, and gives the fallback; the text
    // is trimmed first, so " 12" reads as 12.
    const qint64 value = text(name).trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

Shop::Shop()
{
    // The theme methods come last, after the outfit methods whose like and comment they answer for
    // runway looks.
    addCatalogueMethods(methods_);
    addCartMethods(methods_);
    addOrderMethods(methods_);
    addAccountMethods(methods_);
    addListMethods(methods_);
    addSuitMethods(methods_);
    addFigureMethods(methods_);
    addNightMarketMethods(methods_);
    addShakeMethods(methods_);
    addPeopleMethods(methods_);
    addBrowseMethods(methods_);
    addOAuthMethods(methods_);
    addMemberMethods(methods_);
    addCouponMethods(methods_);
    addCommunityMethods(methods_);
    addMessageMethods(methods_);
    addThemeMethods(methods_);
}

Shop::~Shop() = default;

QStringList Shop::modelledMethods()
{
    // Builds a table of its own with the same add calls, so the names are known without an open
    // Shop; keep the two lists in step.
    QHash<QString, ShopMethod> methods;
    addCatalogueMethods(methods);
    addCartMethods(methods);
    addOrderMethods(methods);
    addAccountMethods(methods);
    addListMethods(methods);
    addSuitMethods(methods);
    addFigureMethods(methods);
    addNightMarketMethods(methods);
    addShakeMethods(methods);
    addPeopleMethods(methods);
    addBrowseMethods(methods);
    addOAuthMethods(methods);
    addMemberMethods(methods);
    addCouponMethods(methods);
    addCommunityMethods(methods);
    addMessageMethods(methods);
    addThemeMethods(methods);
    QStringList names = methods.keys();
    names.sort();
    return names;
}

qint64 Shop::now() const
{
    return options_.now ? options_.now() : QDateTime::currentSecsSinceEpoch();
}

bool Shop::open(const Options& options, QString* error)
{
    // Stored before anything else, because now() below reads options_.now.
    options_ = options;
    if (!store_.open(options.dataFolder, options.reset, error))
        return false;
    // These tables are made on every start, also in a database made before they existed.
    createUploadTable(store_);
    createOAuthTables(store_);
    // A "generated" mark means the database is already filled, so only the later-data steps run
    // and generationMs_ stays 0.
    if (!store_.meta(QStringLiteral("generated")).isEmpty())
        return addLaterData(error);
    QElapsedTimer timer;
    timer.start();
    QString problem;
    // One time is taken for the whole generation and kept as meta, so that later steps rebuild
    // from the same day.
    const qint64 made = now();
    // The marks are set in the same write as the data, and only after generateData succeeded. The
    // error names generateData's problem, or the store's last error when it gave none.
    const bool done = store_.write([&] {
        if (!generateData(store_, options.seed, made, &generated_, &problem))
            return false;
        store_.setMeta(QStringLiteral("generated"), QString::number(made));
        store_.setMeta(QStringLiteral("seed"), QString::number(options.seed));
        return true;
    });
    if (!done) {
        *error = QStringLiteral("cannot make the demo data: %1").arg(problem.isEmpty() ? store_.lastError() : problem);
        return false;
    }
    const bool later = addLaterData(error);
    generationMs_ = timer.elapsed();
    return later;
}

bool Shop::addLaterData(QString* error)
{
    // Data added to the set after it was first made, from the same seed and
    // day, also to a database an earlier version made.
    const quint64 seed = store_.meta(QStringLiteral("seed")).toULongLong();
    // The seed and day are read back from the database's meta rather than from the options, so a
    // database keeps the seed it was made with.
    const qint64 made = store_.meta(QStringLiteral("generated")).toLongLong();
    // The follows come before the shop pages, which place the shops by their fans.
    return nameGoodsAsTheyAreDrawn(store_, error) && addNightMarkets(store_, seed, made, error) && addFollows(store_, seed, made, error)
        && addShopPages(store_, seed, made, error) && addBrowseData(store_, seed, made, error) && addMemberData(*this, seed, made, error)
        && addCommunityData(*this, seed, made, error) && addThemes(*this, seed, made, error) && addCouponCodes(*this, made, error)
        && keepShippingStepTimes(*this, now(), error) && keepCommentTimesTrue(*this, now(), error);
}

std::optional<QJsonObject> Shop::answer(const QString& method, const Fields& fields)
{
    // Nothing for an unknown method, so that the caller can answer from the recorded replies.
    const auto found = methods_.constFind(method);
    if (found == methods_.constEnd())
        return std::nullopt;
    // The order clock runs before every answer, so each method sees orders already moved on.
    runClock();
    ShopRequest request{fields};
    request.now = now();
    // A missing or negative userId counts as 0.
    const qint64 named = std::max<qint64>(0, request.number("userId"));
    request.userId = sessionUser(*this, request.text("session"), named, request.now);
    // Another user's profile is anyone's to see.
    const bool othersProfile = method == u"user.getUserInfo" && request.number("fuserId") > 0
        && request.number("fuserId") != request.userId;
    // Say userId 5 is sent with a wrong session: named is 5 and request.userId is 0, so the reply
    // is the session-expired result. With no userId and no session, every method except user.init
    // is told to sign in. Public methods and another user's profile skip both checks.
    if (!isPublicMethod(method) && !othersProfile) {
        // A user's own things need their session; a wrong or expired one
        // answers the result the app signs out on.
        if (named != 0 && request.userId == 0)
            return json::failure(QStringLiteral("登录已过期，请重新登录"), json::kSessionExpired);
        if (request.userId == 0 && method != u"user.init")
            return json::failure(QStringLiteral("请先登录"));
    }
    return (*found)(*this, request);
}

bool Shop::answerPage(const QString& verb, const QString& path, const Fields& fields, QByteArray* body, QByteArray* contentType,
                      int* status, const QString& client)
{
    // A shop page answers only GET; any other verb gives false, as for an unknown path, though the
    // content type is already set.
    if (path.startsWith(u"/web/shop/")) {
        *contentType = "text/html; charset=utf-8";
        return verb == u"GET" && answerShopOwnPage(*this, path, body, status);
    }
    if (path == u"/web/coupon/claim") {
        *contentType = "text/html; charset=utf-8";
        return answerCouponClaimPage(*this, verb, fields, now(), body, status);
    }
    if (path == u"/web/coupon/exchange") {
        *contentType = "text/html; charset=utf-8";
        return answerExchangePage(*this, verb, fields, client, now(), body, status);
    }
    if (path != u"/web/refund")
        return false;
    *contentType = "text/html; charset=utf-8";
    return answerRefundPage(*this, verb, fields, now(), body, status);
}

bool Shop::markPaid(const QString& orderId, qint64 amountFen)
{
    return markOrderPaid(*this, orderId, amountFen, now());
}

void Shop::runClock()
{
    runOrderClock(*this, now());
}

QList<Shop::Push> Shop::takePushes()
{
    // Hands over the whole list and leaves it empty, so each push is taken once.
    return std::exchange(pushes_, {});
}

void Shop::addPush(qint64 userId, const QJsonObject& push)
{
    const auto own = [userId](const Push& kept) { return kept.userId == userId; };
    // When the account already has 100 pushes waiting, its first one in the list (the oldest, as
    // appends keep their order) is erased. Its count then stays at 100; other accounts' pushes are
    // untouched.
    if (std::count_if(pushes_.cbegin(), pushes_.cend(), own) >= kMaxPushesPerAccount)
        pushes_.erase(std::find_if(pushes_.begin(), pushes_.end(), own));
    pushes_.append({userId, QJsonDocument(push).toJson(QJsonDocument::Compact)});
}

namespace {

// The devices whose session lasts (bound: now): a device belongs to the
// session that named it, and gets nothing once that session ends.
const QString kLiveDevices = QStringLiteral(
    " FROM devices d JOIN sessions s ON s.token = d.session AND s.user_id = d.user_id AND s.expires > ? ");
// A poll marks its device seen when the mark is older than this.
constexpr qint64 kSeenStep = 3600;

QString deviceKey(const QString& token)
{
    // The same trimmed, 200-character key is used to look a token up and to update it.
    return token.trimmed().left(200);
}

} // namespace

qint64 Shop::deviceOwner(const QString& token)
{
    const QString key = deviceKey(token);
    if (key.isEmpty())
        return 0;
    // When no live device has the token, the empty value reads as 0.
    return store_.value(QStringLiteral("SELECT d.user_id") + kLiveDevices + QStringLiteral("WHERE d.token = ?"), {now(), key}).toLongLong();
}

QStringList Shop::devicesOf(qint64 userId)
{
    QStringList tokens;
    if (userId <= 0)
        return tokens;
    // Ordered by when each device was last named, then by token, so the order is fixed even when
    // times tie.
    QSqlQuery rows = store_.run(QStringLiteral("SELECT d.token") + kLiveDevices + QStringLiteral("WHERE d.user_id = ? ORDER BY d.updated, d.token"),
                                {now(), userId});
    while (rows.next())
        tokens << rows.value(0).toString();
    return tokens;
}

qint64 Shop::devicePolled(const QString& token)
{
    const QString key = deviceKey(token);
    if (key.isEmpty())
        return 0;
    const qint64 at = now();
    qint64 owner = 0, seen = 0;
    {
        QSqlQuery row = store_.run(QStringLiteral("SELECT d.user_id, d.seen") + kLiveDevices + QStringLiteral("WHERE d.token = ?"), {at, key});
        // A token with no live device gives 0 and writes nothing.
        if (!row.next())
            return 0;
        owner = row.value(0).toLongLong();
        seen = row.value(1).toLongLong();
    }
    // Writes only when the mark is at least an hour old, or lies ahead of now because the clock
    // went back. With seen at 1000, a poll at 4599 writes nothing and one at 4600 writes.
    if (at - seen >= kSeenStep || at < seen)
        store_.write([&] { return store_.run(QStringLiteral("UPDATE devices SET seen = ? WHERE token = ?"), {at, key}).isActive(); });
    return owner;
}

void Shop::dropIdleDevices()
{
    const qint64 at = now();
    // Removes devices last seen a week or more ago, and those whose session has expired, was
    // ended, or belongs to another user.
    store_.write([&] {
        return store_
            .run(QStringLiteral("DELETE FROM devices WHERE seen <= ? OR NOT EXISTS (SELECT 1 FROM sessions s WHERE s.token = devices.session "
                                "AND s.user_id = devices.user_id AND s.expires > ?)"),
                 {at - kIdleDeviceSeconds, at})
            .isActive();
    });
}

QString Shop::goodsPicture(const QString& garment, const QString& colourName, qint64 goodsId, int view)
{
    // The cut is read only when the goods id has that garment; otherwise an empty cut goes to
    // pictureKey.
    const QString cut = store_.value(QStringLiteral("SELECT cut FROM goods WHERE id = ? AND garment = ?"), {goodsId, garment}).toString();
    return base_ + QStringLiteral("img/g/%1/%2/%3-%4.jpg").arg(pictureKey(garment, cut), colourHex(colourName)).arg(goodsId).arg(view);
}

QString Shop::suitPicture(const QString& look, qint64 suitId) const
{
    if (isUploadLook(look))
        return base_ + uploadLookPath(look);
    return base_ + QStringLiteral("img/o/%1/%2.jpg").arg(look).arg(suitId);
}

QSize Shop::suitPictureSize(const QString& look)
{
    // Every outfit picture that is not an upload is 600 by 900 pixels.
    return isUploadLook(look) ? uploadLookSize(look) : QSize(600, 900);
}

QString Shop::avatar(qint64 userId)
{
    const QString uploaded = store_.value(QStringLiteral("SELECT avatar FROM users WHERE id = ?"), {userId}).toString();
    // An uploaded avatar keeps its stored path below the base address; anyone else gets a picture
    // drawn for their id.
    return base_ + (uploaded.isEmpty() ? QStringLiteral("img/a/%1.jpg").arg(userId) : uploaded);
}

QString Shop::card(const QString& style, const QString& text, const QString& id) const
{
    // The text and id are percent-encoded, so a slash or a space in them stays inside one path
    // segment; the style is used as given.
    return base_ + QStringLiteral("img/c/%1/%2/%3.jpg")
                       .arg(style, QString::fromLatin1(QUrl::toPercentEncoding(text)), QString::fromLatin1(QUrl::toPercentEncoding(id)));
}

} // namespace demo
