// The times of the shop's comments and reviews. What a user writes is dated
// when the shop keeps it and is never moved: a review of goods bought on
// presale may well be older than the goods' sale. The made-up ones (written
// by the generated people) are made true to time as the data set is made:
// none before what it was written on (an outfit, a theme, a broadcast, a
// person's page, goods on sale), none on something not out yet, none after
// now. A database an earlier version made is put right once, by a step the
// database records.

#include "shop.h"

#include "data_generator.h"

#include <QSqlQuery>

#include <algorithm>

namespace demo {

namespace {

// Recorded in "meta" (the time it ran) once the step is done.
const QString kCommentTimesMeta = QStringLiteral("comment_times_true");

// One kind of commented thing: its rows ("r" of `table`; of the table
// "comments", those of `kind`), the subject they were written on, when it
// appeared (null: a subject the shop does not date) and the order they were
// written in.
struct CommentedKind {
    const char* table;
    const char* kind;
    const char* subject;
    const char* appeared;
    const char* order;
};

const CommentedKind kCommentedKinds[] = {
    {"suit_comments", nullptr, "r.suit_id", "(SELECT s.created FROM suits s WHERE s.id = r.suit_id)", "r.id"},
    {"comments", "media", "r.target", "(SELECT t.published FROM themes t WHERE t.id = r.target)", "r.floor"},
    {"comments", "user", "r.target", "(SELECT u.created FROM users u WHERE u.id = r.target)", "r.floor"},
    {"comments", "broadcast", "r.target", "(SELECT b.created FROM broadcasts b WHERE b.id = r.target)", "r.floor"},
    {"reviews", nullptr, "r.goods_id", "(SELECT g.sale_start FROM goods g WHERE g.id = r.goods_id)", "r.created, r.id"},
};

struct Row {
    qint64 id, created;
    bool madeUp;
};

// The rows of one subject, in the order they were written.
struct Subject {
    qint64 key;
    QVariant appeared;
    QList<Row> rows;
};

QList<Subject> subjectsOf(Store& store, const CommentedKind& kind)
{
    // Made up: written by one of the generated people, not by an account
    // (the demo account's or one registered with the shop).
    QVariantList values{kFirstRegisteredId, kDemoAccountId};
    if (kind.kind)
        values << QString::fromLatin1(kind.kind);
    QSqlQuery found = store.run(QStringLiteral("SELECT %1, r.id, r.created, %2, r.user_id < ? AND r.user_id != ? FROM %3 r WHERE %4 "
                                               "ORDER BY %1, %5")
                                    .arg(QLatin1String(kind.subject), QLatin1String(kind.appeared), QLatin1String(kind.table),
                                         QLatin1String(kind.kind ? "r.kind = ?" : "1"), QLatin1String(kind.order)),
                                values);
    QList<Subject> subjects;
    while (found.next()) {
        const qint64 key = found.value(0).toLongLong();
        if (subjects.isEmpty() || subjects.last().key != key)
            subjects.append({key, found.value(3), {}});
        subjects.last().rows.append({found.value(1).toLongLong(), found.value(2).toLongLong(), found.value(4).toBool()});
    }
    return subjects;
}

// Inside the caller's write: one kind's rows made true to time.
void keepTrueToTime(Store& store, const CommentedKind& kind, qint64 now)
{
    const QString setCreated = QStringLiteral("UPDATE %1 SET created = ? WHERE id = ?").arg(QLatin1String(kind.table));
    const QString remove = QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(QLatin1String(kind.table));
    for (const Subject& subject : subjectsOf(store, kind)) {
        const bool dated = !subject.appeared.isNull();
        const qint64 appeared = subject.appeared.toLongLong();
        if (dated && appeared > now) {
            // Not out yet: it has no made-up comments (its first ones are
            // made when it is out and read), and what users wrote on it
            // stays as written, though never dated ahead of now (an earlier
            // version moved such rows to the subject's own future time).
            for (const Row& row : subject.rows) {
                if (row.madeUp)
                    store.run(remove, {row.id});
                else if (row.created > now)
                    store.run(setCreated, {now, row.id});
            }
            if (kind.kind)
                store.run(QStringLiteral("DELETE FROM comments_made WHERE kind = ? AND target = ?"),
                          {QString::fromLatin1(kind.kind), subject.key});
            continue;
        }
        // The made-up rows dated before the subject move, in their order,
        // into the time between it and the first row dated after it (or
        // now); any row dated ahead of now comes back to now.
        QList<qint64> early;
        qint64 until = now;
        for (const Row& row : subject.rows) {
            if (row.created > now)
                store.run(setCreated, {now, row.id});
            else if (dated && row.madeUp && row.created < appeared)
                early << row.id;
            else if (row.created >= appeared)
                until = std::min(until, row.created);
        }
        const qint64 room = std::max<qint64>(0, until - appeared);
        for (int i = 0; i < early.size(); ++i)
            store.run(setCreated, {appeared + room * (i + 1) / (early.size() + 1), early[i]});
    }
}

} // namespace

bool keepCommentTimesTrue(Shop& shop, qint64 now, QString* error)
{
    Store& store = shop.store();
    if (!store.meta(kCommentTimesMeta).isEmpty())
        return true;
    const bool done = store.write([&] {
        // A review of an order was written when its order says it was
        // reviewed (an earlier version moved some of them).
        store.run(QStringLiteral("UPDATE reviews SET created = (SELECT MIN(o.commented, ?) FROM orders o WHERE o.id = reviews.order_id) "
                                 "WHERE EXISTS (SELECT 1 FROM orders o WHERE o.id = reviews.order_id AND o.commented > 0 "
                                 "AND o.commented != reviews.created)"),
                  {now});
        for (const CommentedKind& kind : kCommentedKinds)
            keepTrueToTime(store, kind, now);
        store.setMeta(kCommentTimesMeta, QString::number(now));
        return true;
    });
    if (!done)
        *error = QStringLiteral("cannot make the comments true to time: %1").arg(store.lastError());
    return done;
}

} // namespace demo
