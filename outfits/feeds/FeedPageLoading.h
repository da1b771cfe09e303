#pragma once

#include "core/CommonUtils.h"
#include "core/QOVAStyleDataSource.h"
#include "ui/PagingAnimation.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"

#include "platform/views/activity_indicator.h"
#include "platform/views/label.h"
#include "platform/views/scroll_view.h"

#include <functional>
#include <memory>

// How the outfits tab's feed pages show a load: the refresh header pulled
// open and its spinner while the first page comes, the load-more footer's
// spinner while a further page comes, and the spring back with the count
// of new outfits afterwards.
//
// A page names this class a friend and hands it the member that holds its
// list. It uses the page's refreshHeader_, loadMoreCell_, hideBars(),
// reloadLater() and tipView(), and its kPageSize and kCountTipTop.
class FeedPageLoading {
public:
    using List = std::shared_ptr<QOVAStyleDataSource>;

    // A refresh the program starts: the header pulls down, then the first
    // page loads; if a load started meanwhile, the header goes back.
    template <class Page>
    static void pullDownAndRefresh(Page& page, List Page::*list);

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

    template <class Page>
    static void start(Page& page, List Page::*list);

    // After a refresh the page springs back to the top with its bars shown,
    // then redraws and tells how many outfits are new; after a further page
    // the footer tells whether more may come.
    template <class Page>
    static void stop(Page& page, List Page::*list);
};

template <class Page>
void FeedPageLoading::pullDownAndRefresh(Page& page, List Page::*list)
{
    if ((page.*list)->isLoading)
        return;
    std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page.shared_from_this());
    pullHeaderDown(page, [weak, list] {
        auto self = weak.lock();
        if (!self)
            return;
        if (((*self).*list)->isLoading) {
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
void FeedPageLoading::start(Page& page, List Page::*list)
{
    const auto& items = page.*list;
    items->isLoading = true;
    if (items->isRefreshing) {
        page.refreshHeader_->aivInR->startAnimating();
        page.refreshHeader_->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
    } else {
        page.loadMoreCell_->aivInM->startAnimating();
        page.loadMoreCell_->morePromptLabel->setText(QStringLiteral("正在奋力加载，稍等一下下"));
    }
}

template <class Page>
void FeedPageLoading::stop(Page& page, List Page::*list)
{
    page.setUserInteractionEnabled(true);
    std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page.shared_from_this());
    if ((page.*list)->isRefreshing) {
        (page.*list)->isRefreshing = false;
        closeHeader(page, page.refreshHeader_, [weak] {
            if (auto self = weak.lock())
                self->hideBars(true, false);
        }, [weak, list] {
            auto self = weak.lock();
            if (!self)
                return;
            ((*self).*list)->isLoading = false;
            self->reloadLater();
            const int count = ((*self).*list)->refreshCount;
            if (count > 0)
                CommonUtils::popTipWithMessage(
                    QStringLiteral("为您更新%1%2张").arg(count).arg(count >= Page::kPageSize ? QStringLiteral("+") : QString()),
                    Page::kCountTipTop, self->tipView());
        });
        return;
    }
    (page.*list)->isLoading = false;
    page.loadMoreCell_->aivInM->stopAnimating();
    page.loadMoreCell_->morePromptLabel->setText((page.*list)->noMoreData ? QStringLiteral("没有更多数据啦～")
                                                                          : QStringLiteral("加载更多"));
    page.reloadLater();
}
