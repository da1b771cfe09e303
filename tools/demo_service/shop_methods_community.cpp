// The community of the demo shop: the shops' broadcasts ("broadcast.getList"
// of one shop or of every shop by category, "broadcast.getInfo"), the
// comments on broadcasts, themes and people's pages (each kind with its
// write and its list, floors numbered from the stored count), the votes
// inside broadcasts ("vote.send", one ballot a user), theme collections
// ("media.collect" / "media.decollect" / "media.getCollectList"), the like of
// a recommended outfit ("recommend.collect") and the unread count of the
// followed-users feed.
//
// Every page of comments is made of stored rows. The readers' comments a
// broadcast came with and its votes are made once from the seed and day of
// the data set; the first comments of a theme or a person's page are made
// the first time that page is read or written, so that a count asked before
// then already agrees with the list.

#include "data_generator.h"
#include "seeded_numbers.h"
#include "shop.h"
#include "shop_json.h"
#include "shop_records.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace demo {

namespace community {

const QString kCommunityMadeMeta = QStringLiteral("community");

// The broadcast categories, numbered from 1 as "broadcast.getCategoryList" names them.
const char16_t* const kBroadcastCategories[] = {u"上新", u"折扣", u"穿搭", u"活动"};
constexpr int kVoteCategory = 4;

const char16_t* const kBroadcastComments[] = {
    u"这款有S码吗？身高160穿会不会太长", u"已下单，期待到货！", u"颜色好温柔，想要", u"上次买的质量很好，回购了",
    u"求店主出搭配教程", u"什么时候补货呀？", u"优惠券领到了，谢谢店主", u"模特穿得好好看",
};
const char16_t* const kShopAnswers[] = {u"有的亲，S码刚好到膝盖", u"谢谢亲的支持～", u"下周二补货哦", u"搭配已经在路上啦"};
const char16_t* const kThemeComments[] = {
    u"好喜欢第一套！", u"风衣在哪里买的呀？", u"求同款包包", u"已收藏，明天就这么穿", u"配色好舒服",
    u"这个主题太实用了", u"第三套好温柔", u"想看更多通勤穿搭", u"已经下单啦",
};
const char16_t* const kPageComments[] = {
    u"身材好好[微笑]求同款链接", u"这件大衣在哪买的呀", u"搭配得太好看了！", u"[偷笑]我也有一件差不多的",
    u"颜色好温柔", u"求问身高体重~", u"同款已下单", u"好喜欢这种风格",
};

// The kinds of pages comments are written on, as the comments table names them.
const QString kBroadcast = QStringLiteral("broadcast");
const QString kTheme = QStringLiteral("media");
const QString kPage = QStringLiteral("user");

qint64 ordinaryUser(qint64 n)
{
    return kFirstUserId + ((n % kOrdinaryUserCount) + kOrdinaryUserCount) % kOrdinaryUserCount;
}

bool userExists(Shop& shop, qint64 userId)
{
    return userId > 0 && shop.store().value(QStringLiteral("SELECT COUNT(*) FROM users WHERE id = ?"), {userId}).toInt() == 1;
}

// Why a theme's page cannot be read, commented on or collected: it is
// unknown, or still to come (it has no page yet, and nothing is written on
// it before it is out); empty for a theme published by now.
QString themeRefusal(Shop& shop, qint64 mediaId)
{
    const QVariant published =
        mediaId > 0 ? shop.store().value(QStringLiteral("SELECT published FROM themes WHERE id = ?"), {mediaId}) : QVariant();
    if (!published.isValid())
        return QStringLiteral("专题不存在");
    if (published.toLongLong() > shop.now())
        return QStringLiteral("专题还未发布");
    return QString();
}

// How many comments a theme or a person's page starts with: a theme some,
// a shop's or a talent's page a few, an ordinary user's page one or two,
// an account registered with the shop none.
int firstCommentCount(const QString& kind, qint64 target)
{
    if (kind == kTheme)
        return 3 + int(target * 7 % 18);
    if (target >= kFirstRegisteredId || target < kFirstShopId)
        return 0;
    if (target < kFirstUserId)
        return 2 + int(target * 5 % 7);
    return int(target % 3);
}

// The first comments of a theme or a person's page, made once (inside the
// caller's write), an hour or so apart: from a while before the data set
// was made, but never before the theme was published or the person came,
// nor after now (closer together when there was less time).
void makeFirstComments(Shop& shop, const QString& kind, qint64 target)
{
    if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM comments_made WHERE kind = ? AND target = ?"), {kind, target}).toInt() > 0)
        return;
    shop.store().run(QStringLiteral("INSERT INTO comments_made (kind, target) VALUES (?, ?)"), {kind, target});
    const qint64 made = shop.store().meta(QStringLiteral("generated")).toLongLong();
    const qint64 now = shop.now();
    const int count = firstCommentCount(kind, target);
    const qint64 base = shop.store().value(QStringLiteral("SELECT COALESCE(MAX(floor), 0) FROM comments WHERE kind = ? AND target = ?"),
                                           {kind, target}).toLongLong();
    const qint64 since = shop.store()
                             .value(kind == kTheme ? QStringLiteral("SELECT published FROM themes WHERE id = ?")
                                                   : QStringLiteral("SELECT created FROM users WHERE id = ?"),
                                    {target})
                             .toLongLong();
    Rng dice(quint64(target) * 2654435761ull ^ (kind == kTheme ? 0x6d65ull : 0x7573ull));
    const qint64 start = std::max(made - qint64(count) * 3600, since);
    QList<qint64> offsets;
    qint64 offset = 0;
    QStringList contents;
    for (int floor = 1; floor <= count; ++floor) {
        offset += dice.range(600, 3600);
        offsets << offset;
        contents << (kind == kTheme ? QString::fromUtf16(kThemeComments[dice.range(0, int(std::size(kThemeComments)) - 1)])
                                    : QString::fromUtf16(kPageComments[dice.range(0, int(std::size(kPageComments)) - 1)]));
    }
    const qint64 room = std::max<qint64>(0, now - start);
    const qint64 needed = offsets.isEmpty() ? 0 : offsets.last();
    for (int floor = 1; floor <= count; ++floor) {
        const qint64 at = offsets[floor - 1];
        const qint64 written = start + (needed > room ? at * room / needed : at);
        qint64 user = ordinaryUser(target * 13 + floor * 7);
        if (user == target)
            user = ordinaryUser(user + 1);
        shop.store().run(QStringLiteral("INSERT INTO comments (kind, target, floor, user_id, content, created) VALUES (?, ?, ?, ?, ?, ?)"),
                         {kind, target, base + floor, user, contents[floor - 1], written});
    }
}

int storedCommentCount(Shop& shop, const QString& kind, qint64 target)
{
    return shop.store().value(QStringLiteral("SELECT COUNT(*) FROM comments WHERE kind = ? AND target = ?"), {kind, target}).toInt();
}

// The comments of a page as the app reads them, keyed by comment id: the
// commenter, the text, the floor; a comment answering another quotes it
// ("replyComment"), one the page's owner answered carries that answer there.
QJsonObject commentPage(Shop& shop, const QString& kind, qint64 target, qint64 owner, const json::Paging& page)
{
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT c.id, c.user_id, u.name, u.user_type, u.brand_auth, c.content, c.created, c.floor, c.reply_to, "
                       "c.answer, c.answered, q.user_id, qu.name, q.content, q.created "
                       "FROM comments c LEFT JOIN users u ON u.id = c.user_id "
                       "LEFT JOIN comments q ON q.id = c.reply_to LEFT JOIN users qu ON qu.id = q.user_id "
                       "WHERE c.kind = ? AND c.target = ? ORDER BY c.floor DESC LIMIT ? OFFSET ?"),
        {kind, target, page.size, page.offset()});
    const QString ownerName = owner > 0 ? shop.store().value(QStringLiteral("SELECT name FROM users WHERE id = ?"), {owner}).toString()
                                        : QString();
    QJsonObject out;
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong(), user = rows.value(1).toLongLong();
        QJsonObject comment{{QStringLiteral("commentId"), id},
                            {QStringLiteral("userId"), user},
                            {QStringLiteral("username"), rows.value(2).toString()},
                            {QStringLiteral("userType"), rows.value(3).toInt()},
                            {QStringLiteral("brandAuth"), rows.value(4).toInt() != 0},
                            {QStringLiteral("avatar"), shop.avatar(user)},
                            {QStringLiteral("content"), rows.value(5).toString()},
                            {QStringLiteral("created"), rows.value(6).toLongLong()},
                            {QStringLiteral("floor"), rows.value(7).toInt()}};
        if (rows.value(8).toLongLong() > 0 && !rows.value(11).isNull())
            comment.insert(QStringLiteral("replyComment"),
                           QJsonObject{{QStringLiteral("userId"), rows.value(11).toLongLong()},
                                       {QStringLiteral("username"), rows.value(12).toString()},
                                       {QStringLiteral("content"), rows.value(13).toString()},
                                       {QStringLiteral("created"), rows.value(14).toLongLong()}});
        else if (!rows.value(9).toString().isEmpty())
            comment.insert(QStringLiteral("replyComment"), QJsonObject{{QStringLiteral("userId"), owner},
                                                                       {QStringLiteral("username"), ownerName},
                                                                       {QStringLiteral("content"), rows.value(9).toString()},
                                                                       {QStringLiteral("created"), rows.value(10).toLongLong()}});
        out.insert(QString::number(id), comment);
    }
    return out;
}

// A comment written on a page: kept on the floor above the last, in the
// write that answers it with its id, floor and the time it was kept (a
// theme's or a person's page gets its first comments first).
QJsonObject writeComment(Shop& shop, const ShopRequest& request, const QString& kind, qint64 target, const QString& text,
                         qint64 replyTo, qint64 replyUser)
{
    const QString content = text.trimmed().left(500);
    if (content.isEmpty())
        return json::failure(QStringLiteral("请输入评论内容"));
    qint64 id = 0;
    int floor = 0;
    const bool done = shop.store().write([&] {
        if (kind != kBroadcast)
            makeFirstComments(shop, kind, target);
        // A quoted comment must be one of the same page.
        if (replyTo > 0
            && shop.store().value(QStringLiteral("SELECT COUNT(*) FROM comments WHERE id = ? AND kind = ? AND target = ?"),
                                  {replyTo, kind, target}).toInt() != 1)
            replyTo = 0;
        floor = shop.store().value(QStringLiteral("SELECT COALESCE(MAX(floor), 0) FROM comments WHERE kind = ? AND target = ?"),
                                   {kind, target}).toInt() + 1;
        bool ok = false;
        QSqlQuery inserted = shop.store().run(
            QStringLiteral("INSERT INTO comments (kind, target, floor, user_id, content, created, reply_to, reply_user) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {kind, target, floor, request.userId, content, request.now, replyTo, replyUser}, &ok);
        id = inserted.lastInsertId().toLongLong();
        return ok;
    });
    if (!done)
        return json::failure(QStringLiteral("评论失败，请稍后再试"));
    return json::ok(QJsonObject{{QStringLiteral("commentId"), id}, {QStringLiteral("floor"), floor}, {QStringLiteral("created"), request.now}});
}

// Broadcasts -------------------------------------------------------------------

// How the viewer stands to the shop, as the broadcast rows show it: 1
// follows it, 2 liked its goods, 4 bought from it.
int relation(Shop& shop, qint64 viewer, qint64 shopId)
{
    if (viewer <= 0)
        return 0;
    int bits = 0;
    if (followsUser(shop, viewer, shopId))
        bits |= 1;
    if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM likes l JOIN goods g ON g.id = l.target "
                                          "WHERE l.user_id = ? AND l.kind = 'goods' AND g.shop_id = ?"),
                           {viewer, shopId}).toInt() > 0)
        bits |= 2;
    if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM order_lines ol JOIN orders o ON o.id = ol.order_id "
                                          "WHERE o.user_id = ? AND ol.shop_id = ? AND o.paid > 0"),
                           {viewer, shopId}).toInt() > 0)
        bits |= 4;
    return bits;
}

const QString kBroadcastColumns = QStringLiteral(
    "SELECT b.id, b.shop_id, b.category, b.title, b.brief, b.created, b.read_count, "
    "(SELECT COUNT(*) FROM comments c WHERE c.kind = 'broadcast' AND c.target = b.id), u.name, u.brand_auth "
    "FROM broadcasts b JOIN users u ON u.id = b.shop_id ");

QString categoryName(int category)
{
    return QString::fromUtf16(kBroadcastCategories[std::clamp(category, 1, int(std::size(kBroadcastCategories))) - 1]);
}

QJsonObject broadcastRow(Shop& shop, const QSqlQuery& row, int relationBits)
{
    const qint64 id = row.value(0).toLongLong(), owner = row.value(1).toLongLong();
    const QString title = row.value(3).toString();
    return QJsonObject{{QStringLiteral("broadcastId"), id},
                       {QStringLiteral("banner"),
                        QJsonObject{{QStringLiteral("image"), shop.card(QStringLiteral("banner"), title, QStringLiteral("b%1").arg(id))},
                                    {QStringLiteral("width"), 640},
                                    {QStringLiteral("height"), 320}}},
                       {QStringLiteral("userId"), owner},
                       {QStringLiteral("userType"), 16},
                       {QStringLiteral("brandAuth"), row.value(9).toInt() != 0},
                       {QStringLiteral("username"), row.value(8).toString()},
                       {QStringLiteral("avatar"), shop.avatar(owner)},
                       {QStringLiteral("isFollowed"), (relationBits & 1) != 0},
                       {QStringLiteral("publishTime"), row.value(5).toLongLong()},
                       {QStringLiteral("commentCount"), row.value(7).toInt()},
                       {QStringLiteral("readCount"), row.value(6).toInt()},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("socialShowType"), relationBits},
                       {QStringLiteral("categoryName"), categoryName(row.value(2).toInt())}};
}

// One shop's broadcasts ("viewUserId"), or every shop's of a category
// ("categoryId", 0 every category), newest first.
QJsonObject broadcastList(Shop& shop, const ShopRequest& request)
{
    const qint64 owner = request.number("viewUserId");
    const qint64 category = request.number("categoryId");
    const json::Paging page = records::paging(request);
    // The first page of the broadcasts of all shops has shown the user what is new.
    if (owner == 0 && page.page == 1 && request.userId > 0)
        shop.store().write([&] {
            shop.store().run(QStringLiteral("INSERT OR REPLACE INTO read_marks (user_id, what, at) VALUES (?, 'broadcasts', ?)"),
                             {request.userId, request.now});
            return true;
        });
    QSqlQuery rows = shop.store().run(kBroadcastColumns
                                          + QStringLiteral("WHERE (? = 0 OR b.shop_id = ?) AND (? = 0 OR b.category = ?) "
                                                           "ORDER BY b.created DESC, b.id DESC LIMIT ? OFFSET ?"),
                                      {owner, owner, category, category, page.size, page.offset()});
    QHash<qint64, int> relations;
    QJsonArray list;
    while (rows.next()) {
        const qint64 shopId = rows.value(1).toLongLong();
        if (!relations.contains(shopId))
            relations.insert(shopId, relation(shop, request.userId, shopId));
        list.append(broadcastRow(shop, rows, relations.value(shopId)));
    }
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)}});
}

// A vote as the app reads it: the options with their counts and shares, and
// the option the user chose (0: none yet).
QJsonObject voteObject(Shop& shop, qint64 voteId, qint64 userId)
{
    const QString title = shop.store().value(QStringLiteral("SELECT title FROM votes WHERE id = ?"), {voteId}).toString();
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT o.option_id, o.name, o.base + (SELECT COUNT(*) FROM ballots b WHERE b.vote_id = o.vote_id "
                       "AND b.option_id = o.option_id) FROM vote_options o WHERE o.vote_id = ? ORDER BY o.option_id"),
        {voteId});
    struct Option {
        qint64 id;
        QString name;
        int count;
    };
    QList<Option> options;
    int total = 0;
    while (rows.next()) {
        options.append({rows.value(0).toLongLong(), rows.value(1).toString(), rows.value(2).toInt()});
        total += options.last().count;
    }
    QJsonArray out;
    for (const Option& option : options)
        out.append(QJsonObject{{QStringLiteral("optionId"), option.id},
                               {QStringLiteral("name"), option.name},
                               {QStringLiteral("voteCount"), option.count},
                               {QStringLiteral("percent"), total > 0 ? int((option.count * 100 + total / 2) / total) : 0}});
    const qint64 chosen = userId > 0 ? shop.store()
                                           .value(QStringLiteral("SELECT option_id FROM ballots WHERE vote_id = ? AND user_id = ?"),
                                                  {voteId, userId})
                                           .toLongLong()
                                     : 0;
    return QJsonObject{{QStringLiteral("voteId"), voteId},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("isVoted"), chosen},
                       {QStringLiteral("options"), json::keyed(out)}};
}

// The shop's claimable coupons as the shop's own page offers them, each
// naming the shop.
QJsonArray broadcastCoupons(Shop& shop, const ShopRequest& request, qint64 owner, const QString& ownerName)
{
    Fields fields = request.fields;
    fields.fields.prepend({QStringLiteral("viewUserId"), QString::number(owner)});
    const std::optional<QJsonObject> reply = shop.answer(QStringLiteral("coupon.getInfoByViewUserId"), fields);
    QJsonArray out;
    if (!reply || (*reply)[QStringLiteral("result")].toInt() != 0)
        return out;
    const QJsonObject list = (*reply)[QStringLiteral("data")][QStringLiteral("couponList")].toObject();
    for (int i = 0; list.contains(QString::number(i)); ++i) {
        QJsonObject coupon = list[QString::number(i)].toObject();
        coupon.insert(QStringLiteral("user"), QJsonObject{{QStringLiteral("userId"), owner},
                                                          {QStringLiteral("username"), ownerName},
                                                          {QStringLiteral("userType"), 16}});
        out.append(coupon);
    }
    return out;
}

// One broadcast: the shop's card, the text, an outfit and goods of the shop,
// a picture, its vote when it has one, and the shop's coupons.
QJsonObject broadcastInfo(Shop& shop, const ShopRequest& request)
{
    const qint64 id = request.number("broadcastId");
    QSqlQuery row = shop.store().run(kBroadcastColumns + QStringLiteral("WHERE b.id = ?"), {id});
    if (!row.next())
        return json::failure(QStringLiteral("这条广播不存在"));
    const qint64 owner = row.value(1).toLongLong();
    const QString name = row.value(8).toString(), title = row.value(3).toString();
    const int bits = relation(shop, request.userId, owner);
    QJsonArray content{QJsonObject{{QStringLiteral("type"), 1}, {QStringLiteral("value"), row.value(4).toString()}}};
    const qint64 suitId = shop.store()
                              .value(QStringLiteral("SELECT s.id FROM suits s JOIN suit_goods sg ON sg.suit_id = s.id JOIN goods g "
                                                    "ON g.id = sg.goods_id WHERE g.shop_id = ? ORDER BY (s.id * 7 + ?) % 101 LIMIT 1"),
                                     {owner, id})
                              .toLongLong();
    const QJsonObject suit = records::suit(shop, request.userId, suitId, false);
    if (!suit.isEmpty())
        content.append(QJsonObject{{QStringLiteral("type"), 2},
                                   {QStringLiteral("value"),
                                    QJsonObject{{QStringLiteral("suitId"), suitId},
                                                {QStringLiteral("userId"), suit[QStringLiteral("userId")]},
                                                {QStringLiteral("image"), suit[QStringLiteral("image")]},
                                                {QStringLiteral("width"), suit[QStringLiteral("width")]},
                                                {QStringLiteral("height"), suit[QStringLiteral("height")]},
                                                {QStringLiteral("collectCount"), suit[QStringLiteral("collectCount")]},
                                                {QStringLiteral("isCollected"), suit[QStringLiteral("isCollected")]}}}});
    const qint64 goodsId = shop.store()
                               .value(QStringLiteral("SELECT id FROM goods WHERE shop_id = ? AND on_shelf = 1 ORDER BY (id * 7 + ?) % 101 LIMIT 1"),
                                      {owner, id})
                               .toLongLong();
    const QJsonObject goods = records::goodsById(shop, request.userId, goodsId);
    if (!goods.isEmpty())
        content.append(QJsonObject{{QStringLiteral("type"), 3},
                                   {QStringLiteral("value"),
                                    QJsonObject{{QStringLiteral("goodsId"), goodsId},
                                                {QStringLiteral("buyLink"), goods[QStringLiteral("buyLink")]},
                                                {QStringLiteral("image"), goods[QStringLiteral("image")]},
                                                {QStringLiteral("width"), goods[QStringLiteral("width")]},
                                                {QStringLiteral("height"), goods[QStringLiteral("height")]},
                                                {QStringLiteral("price"), goods[QStringLiteral("price")]},
                                                {QStringLiteral("originalPrice"), goods[QStringLiteral("originalPrice")]}}}});
    content.append(QJsonObject{{QStringLiteral("type"), 4},
                               {QStringLiteral("value"),
                                QJsonObject{{QStringLiteral("image"), shop.card(QStringLiteral("banner"), name, QStringLiteral("bd%1").arg(id))},
                                            {QStringLiteral("width"), 600},
                                            {QStringLiteral("height"), 400}}}});
    QSqlQuery votes = shop.store().run(QStringLiteral("SELECT id FROM votes WHERE broadcast_id = ? ORDER BY id"), {id});
    while (votes.next())
        content.append(QJsonObject{{QStringLiteral("type"), 5},
                                   {QStringLiteral("value"), voteObject(shop, votes.value(0).toLongLong(), request.userId)}});
    return json::ok(QJsonObject{{QStringLiteral("userId"), owner},
                                {QStringLiteral("userType"), 16},
                                {QStringLiteral("userNickname"), name},
                                {QStringLiteral("username"), name},
                                {QStringLiteral("avatar"), shop.avatar(owner)},
                                {QStringLiteral("brandAuth"), row.value(9).toInt() != 0},
                                {QStringLiteral("isFollowed"), (bits & 1) != 0},
                                {QStringLiteral("isFans"), false},
                                {QStringLiteral("broadcastId"), id},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("brief"), row.value(4).toString()},
                                {QStringLiteral("publishTime"), row.value(5).toLongLong()},
                                {QStringLiteral("commentCount"), row.value(7).toInt()},
                                {QStringLiteral("shareLink"), shop.baseUrl() + QStringLiteral("share/broadcast/%1").arg(id)},
                                {QStringLiteral("content"), json::keyed(content)},
                                {QStringLiteral("coupons"), json::keyed(broadcastCoupons(shop, request, owner, name))}});
}

qint64 broadcastOwner(Shop& shop, qint64 broadcastId)
{
    return shop.store().value(QStringLiteral("SELECT shop_id FROM broadcasts WHERE id = ?"), {broadcastId}).toLongLong();
}

QJsonObject broadcastComments(Shop& shop, const ShopRequest& request)
{
    const qint64 id = request.number("broadcastId");
    const qint64 owner = broadcastOwner(shop, id);
    if (owner == 0)
        return json::failure(QStringLiteral("这条广播不存在"));
    return json::ok(QJsonObject{{QStringLiteral("commentList"), commentPage(shop, kBroadcast, id, owner, records::paging(request))}});
}

QJsonObject commentBroadcast(Shop& shop, const ShopRequest& request)
{
    const qint64 id = request.number("broadcastId");
    if (broadcastOwner(shop, id) == 0)
        return json::failure(QStringLiteral("这条广播不存在"));
    return writeComment(shop, request, kBroadcast, id, request.text("comment"), request.number("replyCommentId"), 0);
}

// A ballot: one a user, for an option of the vote; answered with the vote
// as it now stands. A second ballot changes nothing.
QJsonObject vote(Shop& shop, const ShopRequest& request)
{
    const qint64 voteId = request.number("voteId"), option = request.number("optionId");
    if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM vote_options WHERE vote_id = ? AND option_id = ?"), {voteId, option}).toInt() != 1)
        return json::failure(QStringLiteral("投票不存在"));
    bool already = false;
    QJsonObject now;
    const bool done = shop.store().write([&] {
        QSqlQuery added = shop.store().run(
            QStringLiteral("INSERT OR IGNORE INTO ballots (vote_id, user_id, option_id, created) VALUES (?, ?, ?, ?)"),
            {voteId, request.userId, option, request.now});
        already = added.numRowsAffected() == 0;
        now = voteObject(shop, voteId, request.userId);
        return true;
    });
    if (!done)
        return json::failure(QStringLiteral("投票失败，请稍后再试"));
    if (already)
        return json::failure(QStringLiteral("你已经投过票了"));
    return json::ok(now);
}

// Themes and people's pages -------------------------------------------------------

// The comments of a page, making its first ones when they are not made yet.
QJsonObject pageComments(Shop& shop, const ShopRequest& request, const QString& kind, qint64 target, const QString& listKey)
{
    shop.store().write([&] {
        makeFirstComments(shop, kind, target);
        return true;
    });
    const qint64 owner = kind == kPage ? target : 0;
    return json::ok(QJsonObject{{listKey, commentPage(shop, kind, target, owner, records::paging(request))}});
}

QJsonObject themeComments(Shop& shop, const ShopRequest& request)
{
    const qint64 id = request.number("mediaId");
    if (const QString refusal = themeRefusal(shop, id); !refusal.isEmpty())
        return json::failure(refusal);
    return pageComments(shop, request, kTheme, id, QStringLiteral("commentList"));
}

QJsonObject commentTheme(Shop& shop, const ShopRequest& request)
{
    const qint64 id = request.number("mediaId");
    if (const QString refusal = themeRefusal(shop, id); !refusal.isEmpty())
        return json::failure(refusal);
    return writeComment(shop, request, kTheme, id, request.text("comment"), 0, request.number("replyToUserId"));
}

QJsonObject userPageComments(Shop& shop, const ShopRequest& request)
{
    const qint64 id = request.number("viewUserId");
    if (!userExists(shop, id))
        return json::failure(QStringLiteral("用户不存在"));
    return pageComments(shop, request, kPage, id, QStringLiteral("list"));
}

QJsonObject commentUserPage(Shop& shop, const ShopRequest& request)
{
    const qint64 id = request.number("viewUserId");
    if (!userExists(shop, id))
        return json::failure(QStringLiteral("用户不存在"));
    return writeComment(shop, request, kPage, id, request.text("comment"), 0, request.number("replyToUserId"));
}

// Collecting a theme (a like of kind "media"), answered with how many
// users collect it.
QJsonObject collectTheme(Shop& shop, const ShopRequest& request, bool on)
{
    const qint64 id = request.number("mediaId");
    if (const QString refusal = themeRefusal(shop, id); !refusal.isEmpty())
        return json::failure(refusal);
    const bool done = shop.store().write([&] {
        if (on)
            shop.store().run(QStringLiteral("INSERT OR IGNORE INTO likes (user_id, kind, target, created) VALUES (?, 'media', ?, ?)"),
                             {request.userId, id, request.now});
        else
            shop.store().run(QStringLiteral("DELETE FROM likes WHERE user_id = ? AND kind = 'media' AND target = ?"), {request.userId, id});
        return true;
    });
    if (!done)
        return json::failure(QStringLiteral("操作失败，请稍后再试"));
    return json::ok(QJsonObject{{QStringLiteral("collectCount"), themeCollectorCount(shop, id)}});
}

// The themes the user collected, the latest collected first, as the theme
// list shows them.
QJsonObject collectedThemes(Shop& shop, const ShopRequest& request)
{
    const json::Paging page = records::paging(request);
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT t.id, t.kind, t.subject, t.brief, t.category, t.published FROM likes l JOIN themes t ON t.id = l.target "
                       "WHERE l.user_id = ? AND l.kind = 'media' ORDER BY l.created DESC, t.id DESC LIMIT ? OFFSET ?"),
        {request.userId, page.size, page.offset()});
    QJsonArray list;
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        const QString subject = rows.value(2).toString();
        list.append(QJsonObject{{QStringLiteral("mediaId"), id},
                                {QStringLiteral("type"), rows.value(1).toInt()},
                                {QStringLiteral("subject"), subject},
                                {QStringLiteral("brief"), rows.value(3).toString()},
                                {QStringLiteral("bigCoverImage"), shop.card(QStringLiteral("banner"), subject, QString::number(id))},
                                {QStringLiteral("categoryName"), rows.value(4).toString()},
                                {QStringLiteral("publishTime"), rows.value(5).toLongLong()}});
    }
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)}});
}

// The like of a recommended outfit is the outfit's like.
QJsonObject collectRecommended(Shop& shop, const ShopRequest& request)
{
    Fields fields = request.fields;
    fields.fields.removeIf([](const Field& field) { return field.name == u"method"; });
    fields.fields.prepend({QStringLiteral("method"), QStringLiteral("suit.collectSuit")});
    return shop.answer(QStringLiteral("suit.collectSuit"), fields).value_or(json::failure(QStringLiteral("内容不存在")));
}

// The outfits of the people the user follows published since the user last
// saw the feed's first page (never seen: the last week's).
QJsonObject unreadFollowedCount(Shop& shop, const ShopRequest& request)
{
    const QVariant mark = shop.store().value(QStringLiteral("SELECT at FROM read_marks WHERE user_id = ? AND what = 'followed'"),
                                             {request.userId});
    const qint64 since = mark.isValid() ? mark.toLongLong() : request.now - 7 * 86400;
    const int count = shop.store()
                          .value(QStringLiteral("SELECT COUNT(*) FROM suits WHERE created > ? AND created <= ? AND owner_id IN "
                                                "(SELECT target FROM likes WHERE user_id = ? AND kind = 'user')"),
                                 {since, request.now, request.userId})
                          .toInt();
    return json::ok(QJsonObject{{QStringLiteral("unreadCount"), count}});
}

// The data made once: the broadcasts' readers' comments (every third
// answered by the shop) and a vote in each broadcast of the vote category;
// comments written before on the broadcasts' floors above are kept.
bool makeCommunity(Shop& shop, quint64 seed, qint64 made)
{
    Store& store = shop.store();
    Rng dice(seed ^ 0x636f6d6dull);
    QSqlQuery broadcasts = store.run(QStringLiteral("SELECT b.id, b.shop_id, b.category, b.created, b.comments FROM broadcasts b ORDER BY b.id"));
    struct Post {
        qint64 id, owner, sent;
        int category, comments;
    };
    QList<Post> posts;
    while (broadcasts.next())
        posts.append({broadcasts.value(0).toLongLong(), broadcasts.value(1).toLongLong(), broadcasts.value(3).toLongLong(),
                      broadcasts.value(2).toInt(), broadcasts.value(4).toInt()});
    for (const Post& post : posts) {
        const qint64 since = std::max<qint64>(made - post.sent, post.comments + 1);
        for (int floor = 1; floor <= post.comments; ++floor) {
            const qint64 written = post.sent + since * floor / (post.comments + 1);
            const bool answered = floor % 3 == 0;
            store.run(QStringLiteral("INSERT INTO comments (kind, target, floor, user_id, content, created, answer, answered) "
                                     "VALUES ('broadcast', ?, ?, ?, ?, ?, ?, ?)"),
                      {post.id, floor, ordinaryUser(post.id * 31 + floor * 7),
                       QString::fromUtf16(kBroadcastComments[(post.id + floor) % qint64(std::size(kBroadcastComments))]), written,
                       answered ? QString::fromUtf16(kShopAnswers[(post.id + floor) % qint64(std::size(kShopAnswers))]) : QString(),
                       answered ? std::min(written + 600, made) : 0});
        }
        if (post.category != kVoteCategory)
            continue;
        QStringList names;
        QSqlQuery goods = store.run(QStringLiteral("SELECT name FROM goods WHERE shop_id = ? AND on_shelf = 1 ORDER BY hot DESC, id LIMIT 3"),
                                    {post.owner});
        while (goods.next())
            names << goods.value(0).toString();
        if (names.size() < 2)
            names = {QStringLiteral("卡其色长款"), QStringLiteral("黑色短款"), QStringLiteral("燕麦色双排扣")};
        store.run(QStringLiteral("INSERT INTO votes (id, broadcast_id, title) VALUES (?, ?, ?)"),
                  {post.id, post.id, QStringLiteral("下次主推哪一款？")});
        for (int i = 0; i < names.size(); ++i)
            store.run(QStringLiteral("INSERT INTO vote_options (vote_id, option_id, name, base) VALUES (?, ?, ?, ?)"),
                      {post.id, i + 1, names[i], dice.range(5, 60)});
    }
    // The comments written through the app before they were kept here.
    store.run(QStringLiteral("INSERT OR IGNORE INTO comments (kind, target, floor, user_id, content, created, reply_to) "
                             "SELECT 'broadcast', broadcast_id, floor, user_id, content, created, 0 FROM broadcast_comments"));
    store.run(QStringLiteral("DELETE FROM broadcast_comments"));
    // The assistant that greets every user and answers the feedback.
    store.run(QStringLiteral("INSERT OR IGNORE INTO users (id, name, kind, user_type) VALUES (?, ?, ?, 1)"),
              {kAssistantId, QStringLiteral("朵拉小助手"), kRecordedPersonKind});
    store.setMeta(kCommunityMadeMeta, QString::number(made));
    return true;
}

} // namespace community

bool addCommunityData(Shop& shop, quint64 seed, qint64 made, QString* error)
{
    if (!shop.store().meta(community::kCommunityMadeMeta).isEmpty())
        return true;
    if (shop.store().write([&] { return community::makeCommunity(shop, seed, made); }))
        return true;
    *error = QStringLiteral("cannot make the community data: %1").arg(shop.store().lastError());
    return false;
}

int themeCommentCount(Shop& shop, qint64 mediaId)
{
    const bool made = shop.store().value(QStringLiteral("SELECT COUNT(*) FROM comments_made WHERE kind = ? AND target = ?"),
                                         {community::kTheme, mediaId}).toInt() > 0;
    return community::storedCommentCount(shop, community::kTheme, mediaId) + (made ? 0 : community::firstCommentCount(community::kTheme, mediaId));
}

int pageCommentCount(Shop& shop, qint64 userId)
{
    const bool made = shop.store().value(QStringLiteral("SELECT COUNT(*) FROM comments_made WHERE kind = ? AND target = ?"),
                                         {community::kPage, userId}).toInt() > 0;
    return community::storedCommentCount(shop, community::kPage, userId) + (made ? 0 : community::firstCommentCount(community::kPage, userId));
}

int themeCollectorCount(Shop& shop, qint64 mediaId)
{
    return shop.store().value(QStringLiteral("SELECT COUNT(*) FROM likes WHERE kind = 'media' AND target = ?"), {mediaId}).toInt();
}

bool themeCollected(Shop& shop, qint64 userId, qint64 mediaId)
{
    return userId > 0
        && shop.store().value(QStringLiteral("SELECT COUNT(*) FROM likes WHERE user_id = ? AND kind = 'media' AND target = ?"),
                              {userId, mediaId}).toInt() > 0;
}

void markFollowedFeedRead(Shop& shop, qint64 userId, qint64 now)
{
    if (userId <= 0)
        return;
    shop.store().write([&] {
        shop.store().run(QStringLiteral("INSERT OR REPLACE INTO read_marks (user_id, what, at) VALUES (?, 'followed', ?)"), {userId, now});
        return true;
    });
}

void addCommunityMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("broadcast.getList"), community::broadcastList);
    methods.insert(QStringLiteral("broadcast.getInfo"), community::broadcastInfo);
    methods.insert(QStringLiteral("broadcast.getCommentList"), community::broadcastComments);
    methods.insert(QStringLiteral("broadcast.comment"), community::commentBroadcast);
    methods.insert(QStringLiteral("broadcast.getCategoryList"), [](Shop&, const ShopRequest&) {
        QJsonArray list;
        for (int i = 0; i < int(std::size(community::kBroadcastCategories)); ++i)
            list.append(QJsonObject{{QStringLiteral("categoryId"), i + 1},
                                    {QStringLiteral("name"), QString::fromUtf16(community::kBroadcastCategories[i])}});
        return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)}});
    });
    methods.insert(QStringLiteral("vote.send"), community::vote);
    methods.insert(QStringLiteral("media.getCommentList"), community::themeComments);
    methods.insert(QStringLiteral("media.commentMedia"), community::commentTheme);
    methods.insert(QStringLiteral("user.getCommentList"), community::userPageComments);
    methods.insert(QStringLiteral("user.comment"), community::commentUserPage);
    methods.insert(QStringLiteral("media.collect"), [](Shop& shop, const ShopRequest& request) { return community::collectTheme(shop, request, true); });
    methods.insert(QStringLiteral("media.decollect"), [](Shop& shop, const ShopRequest& request) { return community::collectTheme(shop, request, false); });
    methods.insert(QStringLiteral("media.getCollectList"), community::collectedThemes);
    methods.insert(QStringLiteral("recommend.collect"), community::collectRecommended);
    methods.insert(QStringLiteral("social.getUnreadStatusCount"), community::unreadFollowedCount);
}

} // namespace demo
