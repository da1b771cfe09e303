// The shop's comments stay true to time: none is dated before what it was
// written on (an outfit, a theme, a broadcast, a person's page, goods). The
// data set is made that way; a database made before it was is mended at
// start, once, since the mending finds nothing more to move.

#include "shop.h"

#include <QSqlQuery>

#include <algorithm>

namespace demo {

namespace {

// One kind of commented thing: the comments of each subject in the order
// they were written ("id", "created" of the comment table, selected for one
// subject), and the subjects holding a comment dated before them with the
// time they appeared (subject key, time).
struct CommentedKind {
    const char* subjectsDatedAfterAComment;
    const char* commentsInOrder; // bound: the subject key
    const char* setCreated;      // bound: the new time, the comment's id
};

const CommentedKind kCommentedKinds[] = {
    {"SELECT DISTINCT c.suit_id, s.created FROM suit_comments c JOIN suits s ON s.id = c.suit_id WHERE c.created < s.created",
     "SELECT id, created FROM suit_comments WHERE suit_id = ? ORDER BY id", "UPDATE suit_comments SET created = ? WHERE id = ?"},
    {"SELECT DISTINCT c.target, t.published FROM comments c JOIN themes t ON t.id = c.target "
     "WHERE c.kind = 'media' AND c.created < t.published",
     "SELECT id, created FROM comments WHERE kind = 'media' AND target = ? ORDER BY floor", "UPDATE comments SET created = ? WHERE id = ?"},
    {"SELECT DISTINCT c.target, u.created FROM comments c JOIN users u ON u.id = c.target "
     "WHERE c.kind = 'user' AND c.created < u.created",
     "SELECT id, created FROM comments WHERE kind = 'user' AND target = ? ORDER BY floor", "UPDATE comments SET created = ? WHERE id = ?"},
    {"SELECT DISTINCT c.target, b.created FROM comments c JOIN broadcasts b ON b.id = c.target "
     "WHERE c.kind = 'broadcast' AND c.created < b.created",
     "SELECT id, created FROM comments WHERE kind = 'broadcast' AND target = ? ORDER BY floor", "UPDATE comments SET created = ? WHERE id = ?"},
    {"SELECT DISTINCT r.goods_id, g.sale_start FROM reviews r JOIN goods g ON g.id = r.goods_id WHERE r.created < g.sale_start",
     "SELECT id, created FROM reviews WHERE goods_id = ? ORDER BY created, id", "UPDATE reviews SET created = ? WHERE id = ?"},
};

} // namespace

bool dateCommentsAfterTheirSubjects(Shop& shop, qint64 now, QString* error)
{
    Store& store = shop.store();
    const bool done = store.write([&] {
        for (const CommentedKind& kind : kCommentedKinds) {
            QList<std::pair<qint64, qint64>> subjects;
            QSqlQuery found = store.run(QString::fromLatin1(kind.subjectsDatedAfterAComment));
            while (found.next())
                subjects.append({found.value(0).toLongLong(), found.value(1).toLongLong()});
            for (const auto& [subject, appeared] : subjects) {
                // The comments dated too early move, in their order, into the
                // time between the subject and the first comment dated
                // after it (or now): each still before the next.
                QList<qint64> early;
                qint64 until = now;
                QSqlQuery comments = store.run(QString::fromLatin1(kind.commentsInOrder), {subject});
                while (comments.next()) {
                    const qint64 created = comments.value(1).toLongLong();
                    if (created < appeared)
                        early << comments.value(0).toLongLong();
                    else
                        until = std::min(until, created);
                }
                const qint64 room = std::max<qint64>(0, until - appeared);
                for (int i = 0; i < early.size(); ++i)
                    store.run(QString::fromLatin1(kind.setCreated), {appeared + room * (i + 1) / (early.size() + 1), early[i]});
            }
        }
        return true;
    });
    if (!done)
        *error = QStringLiteral("cannot date the comments after what they were written on: %1").arg(store.lastError());
    return done;
}

} // namespace demo
