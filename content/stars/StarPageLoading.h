#pragma once

// How a star's or brand's page loads: the record, its list's pages and the
// spinner meanwhile.

#include "api/QOVADotNetClient.h"
#include "api/QOVAReplyPatterns.h"
#include "core/CommonUtils.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVAWaitingView.h"

#include <QList>

#include <memory>
#include <optional>

namespace starpages {

// The record could not be loaded: two seconds on, the service's message (if
// any) is tipped and, if the page is still there, its waiting spinner stops
// and `then(page)` runs.
template <class Page, class Then>
void failRecordAfterTip(const std::weak_ptr<Page>& weak, const std::optional<net::Error>& error, Then then)
{
    const QString message = error ? QOVADotNetClient::displayText(*error) : QString();
    base::after(2.0, [weak, message, then] {
        if (!message.isEmpty())
            CommonUtils::popTipWithMessage(message);
        if (auto self = weak.lock()) {
            self->waitingView()->stopAnimating();
            then(*self);
        }
    });
}

// The strip under a star's or brand's page header while its first page
// loads: screen-wide, `height` high, a grey spinner 5 from its top.
inline std::shared_ptr<ui::View> firstPageSpinnerStrip(double height)
{
    const double w = device::info().screenWidth;
    auto strip = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, height}});
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    spinner->setFrame({{(w - 30) / 2, 5}, {30, 30}});
    spinner->startAnimating();
    strip->addSubview(spinner);
    return strip;
}

// Answers a star's or brand's page's ask with the service's reply, if the
// page is still there: a failure is tipped and ends the load two seconds on,
// otherwise the items go to the page's paging().
template <class Page, class Item>
void answerPage(const std::weak_ptr<Page>& weak, const PagedList::Ask& ask, const QList<std::shared_ptr<Item>>& received,
                const std::optional<net::Error>& error)
{
    auto self = weak.lock();
    if (!self)
        return;
    if (error) {
        paging::failAfterTip(weak, ask, QOVADotNetClient::displayText(*error));
        return;
    }
    self->paging().loaded(ask, received);
}

// Sends the ask of a star's or brand's page for its userId through
// `fetch(page, pageSize, userId, block)` (a QOVADotNetAPIManager list
// method); the reply is answered with answerPage().
template <class Page, class Item>
void requestPageOf(Page& page, const PagedList::Ask& ask, void (*fetch)(int, int, qint64, RecordListBlock<Item>))
{
    std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page.shared_from_this());
    fetch(ask.page, ask.pageSize, page.userId,
          [weak, ask](const QList<std::shared_ptr<Item>>& received, const std::optional<net::Error>& error) {
              answerPage(weak, ask, received, error);
          });
}

} // namespace starpages
