#pragma once

#include "core/CommonUtils.h"
#include "core/QOVAStyleDataSource.h"
#include "ui/PagedList.h"
#include "ui/PagedListFooter.h"
#include "ui/PagingAnimation.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"

#include "platform/base/dispatch.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/label.h"
#include "platform/views/scroll_view.h"

#include <functional>
#include <memory>
#include <type_traits>

// How the outfits tab's feed pages page their list and show a load. The
// page's PagedList (paging_, on the holder the tab home gives it) asks each
// page through the page's requestPage(ask); the refresh header is pulled
// open with its spinner while the first page comes, the load-more footer
// turns while a further page comes, and afterwards the page springs back
// with the count of new outfits or the footer tells whether more may come.
//
// A page names this class a friend. It uses the page's paging_,
// refreshHeader_, loadMoreCell_, refreshData(), loadMoreData(),
// requestPage(), pageLoaded(), hideBars(), reloadLater() and tipView(), and
// its kPageSize, kCountTipTop and kErrorTipDelay.
class FeedPageLoading {
public:
    // Wires the page's paging_: each ask is sent by the page's requestPage()
    // and shown in the header or the footer; a page taken goes to the page's
    // pageLoaded(), then the load ends (stop) as does a failed one. The
    // piece lives in the page, so `page` outlives each call.
    template <class Page>
    static void follow(Page& page);

    // A refresh the program starts: the header pulls down, then the first
    // page loads; if a load started meanwhile, the header goes back.
    template <class Page>
    static void pullDownAndRefresh(Page& page);

    // A scroll: the header follows the pull, and a page scrolled below its
    // top to near its end asks the next page while more may come.
    template <class Page>
    static void followScroll(Page& page, const ui::ScrollView& scrollView)
    {
        const double y = scrollView.contentOffset().y;
        page.refreshHeader_->followPull(y);
        if (y + scrollView.height() > scrollView.contentSize().height - 30 && y > 0 && !page.paging_.holder()->noMoreData)
            page.loadMoreData();
    }

    // A pull let go past the header refreshes, unless a load runs.
    template <class Page>
    static void releasePull(Page& page, const ui::ScrollView& scrollView)
    {
        if (page.paging_.holder()->isLoading || scrollView.contentOffset().y >= -40)
            return;
        holdHeaderOpen(page, page.refreshHeader_);
        page.refreshData();
    }

    // A failed ask: no count tip of an earlier refresh; after kErrorTipDelay,
    // if the page is still there, the message is tipped over the tab home,
    // `then` runs and the load ends.
    template <class Page>
    static void failLater(Page& page, const PagedList::Ask& ask, const QString& message,
                          std::type_identity_t<std::function<void(Page&)>> then = {});

    // Pulls the header down as a user's pull would; `then` runs once it is
    // open, if the page is still there.
    static void pullHeaderDown(ui::ScrollView& page, std::function<void()> then)
    {
        page.setContentOffset({0, 0});
        std::weak_ptr<ui::ScrollView> weak = std::static_pointer_cast<ui::ScrollView>(page.shared_from_this());
        paging::animateAllowingTouches([weak] {
            if (auto self = weak.lock()) {
                auto inset = self->contentInset();
                inset.top = 61;
                self->setContentInset(inset);
                self->setContentOffset({0, -61});
            }
        }, [weak, then = std::move(then)](bool) {
            if (!weak.expired())
                then();
        });
    }

    // A pull let go past the header: it stays open while the refresh runs.
    static void holdHeaderOpen(ui::ScrollView& page, const std::shared_ptr<QOVARefreshHeaderView>& header)
    {
        std::weak_ptr<ui::ScrollView> weak = std::static_pointer_cast<ui::ScrollView>(page.shared_from_this());
        paging::animateAllowingTouches([weak, header] {
            auto self = weak.lock();
            if (!self)
                return;
            header->loadingMMView->setAlpha(1);
            auto inset = self->contentInset();
            inset.top = 65;
            self->setContentInset(inset);
        });
    }

    // The header closes after a refresh: the page springs back to the top
    // with its bars shown (`showBars`) and the header's spinner stops; then,
    // if the page is still there, `done` runs.
    static void closeHeader(ui::ScrollView& page, const std::shared_ptr<QOVARefreshHeaderView>& header,
                            std::function<void()> showBars, std::function<void()> done)
    {
        std::weak_ptr<ui::ScrollView> weak = std::static_pointer_cast<ui::ScrollView>(page.shared_from_this());
        paging::animateAllowingTouches([weak, header, showBars = std::move(showBars)] {
            auto self = weak.lock();
            if (!self)
                return;
            self->setContentInset({});
            if (self->contentOffset().y < 0)
                self->setContentOffset({self->contentOffset().x, 0});
            showBars();
            header->loadingMMView->setAlpha(0);
        }, [weak, header, done = std::move(done)](bool) {
            if (weak.expired())
                return;
            header->aivInR->stopAnimating();
            header->refreshPromptLabel->setText(QStringLiteral("下拉可更新"));
            done();
        });
    }

private:
    template <class Page>
    static void start(Page& page, const PagedList::Ask& ask);

    // After a refresh the page springs back to the top with its bars shown,
    // then redraws and tells how many outfits are new; after a further page
    // the footer tells whether more may come.
    template <class Page>
    static void stop(Page& page, const PagedList::Ask& ask);
};

template <class Page>
void FeedPageLoading::follow(Page& page)
{
    Page* target = &page;
    page.paging_.setFetch([target](const PagedList::Ask& ask) { target->requestPage(ask); });
    page.paging_.setChanged([target](const PagedList::Ask& ask, PagedList::Change change) {
        if (change == PagedList::Change::Asked) {
            start(*target, ask);
            return;
        }
        if (change == PagedList::Change::Loaded)
            target->pageLoaded(ask);
        stop(*target, ask);
    });
}

template <class Page>
void FeedPageLoading::pullDownAndRefresh(Page& page)
{
    if (page.paging_.holder()->isLoading)
        return;
    std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page.shared_from_this());
    pullHeaderDown(page, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->paging_.holder()->isLoading) {
            paging::animateAllowingTouches([weak] {
                if (auto self = weak.lock()) {
                    self->setContentInset({});
                    self->setContentOffset({0, 0});
                }
            });
        } else {
            self->refreshData();
        }
    });
}

template <class Page>
void FeedPageLoading::failLater(Page& page, const PagedList::Ask& ask, const QString& message,
                                std::type_identity_t<std::function<void(Page&)>> then)
{
    ask.holder->refreshCount = 0;
    std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page.shared_from_this());
    base::after(Page::kErrorTipDelay, [weak, ask, message, then = std::move(then)] {
        auto self = weak.lock();
        if (!self)
            return;
        CommonUtils::popTipWithMessage(message, self->tipView());
        if (then)
            then(*self);
        self->paging_.failed(ask);
    });
}

template <class Page>
void FeedPageLoading::start(Page& page, const PagedList::Ask& ask)
{
    if (ask.refresh) {
        page.refreshHeader_->aivInR->startAnimating();
        page.refreshHeader_->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
    } else {
        paging::showLoadingMore(*page.loadMoreCell_);
    }
}

template <class Page>
void FeedPageLoading::stop(Page& page, const PagedList::Ask& ask)
{
    page.setUserInteractionEnabled(true);
    const auto list = ask.holder;
    if (!ask.refresh) {
        paging::showLoadedMore(*page.loadMoreCell_, list->noMoreData);
        page.reloadLater();
        return;
    }
    // The list stays loading until the header is back.
    list->isLoading = true;
    std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page.shared_from_this());
    closeHeader(page, page.refreshHeader_, [weak] {
        if (auto self = weak.lock())
            self->hideBars(true, false);
    }, [weak, list] {
        auto self = weak.lock();
        if (!self)
            return;
        list->isLoading = false;
        self->reloadLater();
        const int count = list->refreshCount;
        if (count > 0)
            CommonUtils::popTipWithMessage(
                QStringLiteral("为您更新%1%2张").arg(count).arg(count >= Page::kPageSize ? QStringLiteral("+") : QString()),
                Page::kCountTipTop, self->tipView());
    });
}
