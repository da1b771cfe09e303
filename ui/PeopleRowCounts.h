#pragma once

// The counts of the people rows of a list (their outfits, follows, fans and
// likes received) follow the service as a user's page does (core/UserCounts.h):
// after a follow, an unfollow, a like or its undo that moved a row's user's
// counts, that user is asked again and each row of that user takes the
// answer's counts and follow state; only the newest answer for a user is
// taken. While the list is hidden the change waits for appearing().
// A screen showing one user's counts in a block of its own (the shop owner
// of a goods detail or of an order's review) keeps one of these with that
// user's record as its one row.

#include "core/UserCounts.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>

class QOVAFansData;
class QOVAGoodsOwnerInfo;
class QOVATalentData;
class QOVAUserData;

class PeopleRowCounts {
public:
    // One listed record: the user it shows and how it takes a fresh profile.
    struct Row {
        qint64 userId = 0;
        std::function<void(const QOVAUserData&)> take;
    };
    static Row rowOf(const std::shared_ptr<QOVAFansData>& person);
    static Row rowOf(const std::shared_ptr<QOVATalentData>& talent);
    // A shop owner's block: 粉丝 and 收到喜欢.
    static Row rowOf(const std::shared_ptr<QOVAGoodsOwnerInfo>& owner);
    // The rows of a list of records (null entries left out).
    template <typename Record>
    static QList<Row> rowsOf(const QList<std::shared_ptr<Record>>& records)
    {
        QList<Row> rows;
        for (const auto& record : records)
            if (record)
                rows.append(rowOf(record));
        return rows;
    }

    using Rows = std::function<QList<Row>()>;

    PeopleRowCounts() = default;
    // `shows`: whether the list is on the window; `rows`: the records listed
    // now; `shown`: runs after an answer changed rows (the list redraws).
    PeopleRowCounts(usercounts::Watch::Shows shows, Rows rows, std::function<void()> shown);

    // The list shows again: the changes that came meanwhile are asked now.
    void appearing() { watch_.appearing(); }

private:
    struct State {
        Rows rows;
        std::function<void()> shown;
        QHash<qint64, int> asks; // the newest ask of each user
    };
    static void ask(const std::shared_ptr<State>& state, const usercounts::Moved& moved);

    std::shared_ptr<State> state_;
    usercounts::Watch watch_;
};
