#include "ui/PagedList.h"

PagedList::PagedList() = default;

std::shared_ptr<QOVAStyleDataSource> PagedList::holder()
{
    if (!holder_)
        holder_ = std::make_shared<QOVAStyleDataSource>();
    return holder_;
}

bool PagedList::refresh()
{
    return ask(true);
}

bool PagedList::loadMore()
{
    return ask(false);
}

bool PagedList::ask(bool refresh)
{
    auto list = holder();
    if (list->isLoading)
        return false;
    if (!refresh && (list->noMoreData || waiting_.contains(list.get())))
        return false;
    if (refresh)
        waiting_.remove(list.get());
    list->isLoading = true;
    list->isRefreshing = refresh;

    Ask asked;
    asked.holder = list;
    asked.page = refresh ? rules_.firstPage : list->page + 1;
    asked.pageSize = rules_.pageSize;
    asked.refresh = refresh;
    if (!refresh && rules_.afterLastItem && !list->listArray().isEmpty())
        asked.after = list->listArray().last();
    asked.serial = ++serial_;
    out_.insert(list.get(), asked.serial);
    if (changed_)
        changed_(asked, Change::Asked);
    if (fetch_)
        fetch_(asked);
    return true;
}

void PagedList::filterChanged()
{
    auto list = holder();
    out_.remove(list.get());
    list->isLoading = false;
    list->isRefreshing = false;
    waiting_.remove(list.get());
}

bool PagedList::isCurrent(const Ask& ask) const
{
    return ask.holder && ask.serial != 0 && out_.value(ask.holder.get()) == ask.serial;
}

void PagedList::settle(const Ask& ask)
{
    out_.remove(ask.holder.get());
    ask.holder->isLoading = false;
    ask.holder->isRefreshing = false;
}

bool PagedList::loaded(const Ask& ask, const QList<base::ObjectPtr>& items)
{
    if (!isCurrent(ask))
        return false;
    if (rules_.keepsRepeats) {
        auto& list = ask.holder->mutableListArray();
        if (ask.refresh)
            list.clear();
        list.append(items);
    } else {
        // The merge reads isRefreshing: a refresh replaces the list.
        ask.holder->addArrayData(items);
    }
    const bool shortPage = rules_.shortPageEnds && items.size() < rules_.pageSize;
    return took(ask, items.isEmpty() || shortPage);
}

bool PagedList::took(const Ask& ask, bool noMoreData)
{
    if (!isCurrent(ask))
        return false;
    ask.holder->page = ask.page;
    ask.holder->noMoreData = noMoreData;
    ask.holder->isRequested = true;
    settle(ask);
    if (changed_)
        changed_(ask, Change::Loaded);
    return true;
}

bool PagedList::failed(const Ask& ask)
{
    if (!isCurrent(ask))
        return false;
    if (!ask.refresh && rules_.onFailure == OnFailure::WaitForRefresh)
        waiting_.insert(ask.holder.get());
    settle(ask);
    if (changed_)
        changed_(ask, Change::Failed);
    return true;
}
