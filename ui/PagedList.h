#pragma once

#include "core/QOVAStyleDataSource.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>

// The paging cycle of one service list, without views: which page to ask,
// whether a load runs, whether more may come, and which answer to take.
//
//   idle          refresh() asks the first page, loadMore() the next one
//   refreshing    the first page is out (the holder's isLoading and
//                 isRefreshing set): the refresh header's turn
//   loading more  a further page is out (isLoading set): the footer's turn
//
// The list and its flags live in the holder (a QOVAStyleDataSource: items,
// the page last received, isLoading, isRefreshing, noMoreData), which a
// screen may switch (one per tab) and keep. The screen gives one function
// that sends the request of an Ask and answers it with loaded() or failed();
// an answer is taken only for the ask still out on its holder: one asked
// before filterChanged() or overtaken by a later ask on the same holder is
// dropped and changes nothing. After each ask and each answer taken the
// screen is told (changed), with the ask: a refresh's ask or a further page's.
class PagedList {
public:
    // What a failed further page does: the next scroll asks it again, or
    // nothing more is asked until a refresh (or a filter change).
    enum class OnFailure { AskAgainOnScroll, WaitForRefresh };

    // The differences between lists.
    struct Rules {
        int firstPage = 1;
        int pageSize = 20;
        // A page shorter than pageSize is the last one (otherwise only an
        // empty page ends the list).
        bool shortPageEnds = false;
        // A further page is asked after the last item listed (Ask::after)
        // rather than by its number alone.
        bool afterLastItem = false;
        OnFailure onFailure = OnFailure::AskAgainOnScroll;
        // A page is appended whole, items listed already included (otherwise
        // they are listed once).
        bool keepsRepeats = false;
    };

    struct Ask {
        std::shared_ptr<QOVAStyleDataSource> holder;
        int page = 0;
        int pageSize = 0;
        bool refresh = false;
        // With afterLastItem, on a further page: the last item listed.
        base::ObjectPtr after;
        quint64 serial = 0;
    };

    enum class Change { Asked, Loaded, Failed };

    using Fetch = std::function<void(const Ask&)>;
    using Changed = std::function<void(const Ask&, Change)>;

    PagedList();
    explicit PagedList(Rules rules) : rules_(rules) {}

    const Rules& rules() const { return rules_; }
    // For a list whose piece another owns (a base screen's): its rules, set
    // before the first ask.
    void setRules(Rules rules) { rules_ = rules; }
    void setFetch(Fetch fetch) { fetch_ = std::move(fetch); }
    void setChanged(Changed changed) { changed_ = std::move(changed); }

    // The holder the next ask goes to; made on first use.
    std::shared_ptr<QOVAStyleDataSource> holder();
    void setHolder(std::shared_ptr<QOVAStyleDataSource> holder) { holder_ = std::move(holder); }

    // Each answers whether it asked: not while a load runs on the holder;
    // loadMore() not once no more data may come, nor after a failed page
    // that waits for a refresh.
    bool refresh();
    bool loadMore();

    // The holder now lists another filter (or is emptied): what was asked on
    // it before is dropped, and it is no longer loading; a failed page no
    // longer waits.
    void filterChanged();

    // The ask is the one still out on its holder.
    bool isCurrent(const Ask& ask) const;

    // The page came: merged into the holder (a refresh replaces the list),
    // the holder's page and no-more-data set, loading over. False, changing
    // nothing, for an ask no longer current.
    bool loaded(const Ask& ask, const QList<base::ObjectPtr>& items);
    template <class T>
    bool loaded(const Ask& ask, const QList<std::shared_ptr<T>>& items)
    {
        return loaded(ask, QList<base::ObjectPtr>(items.cbegin(), items.cend()));
    }
    // The same for a screen that merges the page itself (into a record of its
    // own), having checked isCurrent(): `noMoreData` as it reads the reply.
    bool took(const Ask& ask, bool noMoreData);

    // The ask failed: loading over, the page not counted. False, changing
    // nothing, for an ask no longer current.
    bool failed(const Ask& ask);

    // Whether a failed further page keeps loadMore() from asking on the holder.
    bool waitsForRefresh() { return waiting_.contains(holder().get()); }

private:
    bool ask(bool refresh);
    void settle(const Ask& ask);

    Rules rules_;
    Fetch fetch_;
    Changed changed_;
    std::shared_ptr<QOVAStyleDataSource> holder_;
    // The serial of the ask out on each holder.
    QHash<const QOVAStyleDataSource*, quint64> out_;
    // The holders whose failed page waits for a refresh.
    QSet<const QOVAStyleDataSource*> waiting_;
    quint64 serial_ = 0;
};
