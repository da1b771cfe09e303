#pragma once

#include "ui/PagedList.h"
#include "ui/QOVARefreshHeaderView.h"

#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "platform/base/dispatch.h"
#include "platform/net/http.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/label.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// What the screens that page with a PagedList show of it in the load-more
// footer, and how those that wait before telling a failure tell it.
namespace paging {

// A further page is on its way.
inline void showLoadingMore(QOVALoadMoreCell& cell)
{
    cell.aivInM->startAnimating();
    cell.morePromptLabel->setText(QStringLiteral("正在奋力加载，稍等一下下"));
}

// The load is over: whether more may come.
inline void showLoadedMore(QOVALoadMoreCell& cell, bool noMoreData)
{
    cell.aivInM->stopAnimating();
    cell.morePromptLabel->setText(noMoreData ? QStringLiteral("没有更多数据啦～") : QStringLiteral("加载更多"));
}

// Wires a screen's list whose further pages show in the footer: each ask is
// sent by the screen's requestPage(ask), the footer shows a further page
// coming, and each answer taken ends in the screen's stopLoading(). The piece
// lives in the screen, so `screen` outlives each call.
template <class Screen>
void followInFooter(PagedList& list, Screen* screen, std::shared_ptr<QOVAStyleDataSource> holder)
{
    list.setHolder(std::move(holder));
    list.setFetch([screen](const PagedList::Ask& ask) { screen->requestPage(ask); });
    list.setChanged([screen](const PagedList::Ask& ask, PagedList::Change change) {
        if (change != PagedList::Change::Asked)
            screen->stopLoading();
        else if (!ask.refresh)
            showLoadingMore(*screen->loadMoreCell());
    });
}

// Whether an answer is taken: it answers the ask still out on its holder and
// brought no error. The error of that ask is tipped and fails it; an answer
// to an ask no longer out changes nothing and says nothing.
inline bool takesAnswer(PagedList& paging, const PagedList::Ask& ask, const std::optional<net::Error>& error)
{
    if (!paging.isCurrent(ask))
        return false;
    if (!error)
        return true;
    CommonUtils::popTipWithMessage(error->message);
    paging.failed(ask);
    return false;
}

// A failed page: two seconds on, the load ends (if the screen is still
// there) and the service's message is tipped. Uses the screen's paging().
template <class Screen>
void failAfterTip(const std::weak_ptr<Screen>& weak, const PagedList::Ask& ask, const QString& message)
{
    base::after(2.0, [weak, ask, message] {
        if (auto self = weak.lock())
            self->paging().failed(ask);
        CommonUtils::popTipWithMessage(message);
    });
}

// A page's answer to a screen that waits before telling a failure: the
// items go to the screen's paging() (true when taken there), a failure goes
// through failAfterTip with the service's words. Nothing once the screen is
// gone.
template <class Screen, class Item>
bool loadedOrFailAfterTip(const std::weak_ptr<Screen>& weak, const PagedList::Ask& ask,
                          const QList<std::shared_ptr<Item>>& received, const std::optional<net::Error>& error)
{
    auto self = weak.lock();
    if (!self)
        return false;
    if (error) {
        failAfterTip(weak, ask, QOVADotNetClient::displayText(*error));
        return false;
    }
    return self->paging().loaded(ask, received);
}

} // namespace paging
