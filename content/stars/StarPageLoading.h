#pragma once

// How a star's or brand's page asks its list's pages and takes their answers.

#include "api/QOVAReplyPatterns.h"
#include "ui/PagedListFooter.h"

#include <QList>

#include <memory>
#include <optional>

namespace starpages {

// Sends the ask of a star's or brand's page for its userId through
// `fetch(page, pageSize, userId, block)` (a QOVADotNetAPIManager list
// method); a failure is tipped and ends the load two seconds on, the items
// go to the page's paging().
template <class Page, class Item>
void requestPageOf(Page& page, const PagedList::Ask& ask, void (*fetch)(int, int, qint64, RecordListBlock<Item>))
{
    std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page.shared_from_this());
    fetch(ask.page, ask.pageSize, page.userId,
          [weak, ask](const QList<std::shared_ptr<Item>>& received, const std::optional<net::Error>& error) {
              paging::loadedOrFailAfterTip(weak, ask, received, error);
          });
}

} // namespace starpages
