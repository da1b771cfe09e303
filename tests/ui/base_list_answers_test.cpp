// The base list screens end a load that their subclass answers through the
// piece (loaded, took, failed) from the ask: the refresh header or the
// load-more row, as stopLoading() ends it.

#include "tests/ui/paging_support.h"

#include "ui/PagingAnimation.h"
#include "ui/QOVACollectionViewController.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVATableViewController.h"
#include "ui/QOVAWaitingView.h"

#include "core/QOVAStyleDataSource.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/label.h"

#include <gtest/gtest.h>

namespace {

// Keeps each ask for the test to answer.
template <class Base>
class AskKeeping : public Base {
public:
    // Keeps each ask instead of loading anything; the test answers it later through paging().
    void requestPage(const PagedList::Ask& ask) override { asks << ask; }
    QList<PagedList::Ask> asks;
};

using AskKeepingTable = AskKeeping<QOVATableViewController>;
using AskKeepingWaterfall = AskKeeping<QOVACollectionViewController>;

// count new objects, each a distinct item; 0 gives an empty page.
QList<base::ObjectPtr> items(int count)
{
    QList<base::ObjectPtr> list;
    for (int i = 0; i < count; ++i)
        list << std::make_shared<base::Object>();
    return list;
}

enum class Answer { Loaded, Empty, Failed };

// Failed goes to failed(); Loaded answers with three items and Empty with none.
void answer(PagedList& paging, const PagedList::Ask& ask, Answer how)
{
    if (how == Answer::Failed)
        paging.failed(ask);
    else
        paging.loaded(ask, items(how == Answer::Loaded ? 3 : 0));
}

class BaseListAnswersTest : public uitest::ListScreenTest {
protected:
    // A screen shown; `listed`: with a first page of three items taken.
    template <class Screen>
    std::shared_ptr<Screen> open(bool listed)
    {
        auto screen = std::make_shared<Screen>();
        show(screen);
        // A first page of three is taken so that a further page can then be asked for on a list
        // that has items.
        if (listed) {
            screen->refreshData();
            screen->paging().loaded(screen->asks.last(), items(3));
            finishAnimations();
        }
        return screen;
    }
    // The slide of the header back, and the reload queued after it.
    void finishAnimations()
    {
        // A tenth of a second past the header's slide, so the animation has ended; runUntilIdle
        // then runs the reload queued after it.
        advance(paging::kDuration + 0.1);
        runUntilIdle();
    }
};

TEST_F(BaseListAnswersTest, TheTableEndsAnAnsweredLoadFromItsAsk)
{
    const struct {
        const char* name;
        bool refresh;
        Answer how;
        // A refresh's answer keeps the table loading and refreshing until the header has slid
        // back; a further page's answer ends at once.
        bool loadingUntilHeaderIsBack;
        QString morePrompt;
    } cases[] = {
        {"a refresh's page", true, Answer::Loaded, true, {}},
        {"a failed refresh", true, Answer::Failed, true, {}},
        {"a further page", false, Answer::Loaded, false, QStringLiteral("加载更多")},
        {"an empty further page", false, Answer::Empty, false, QStringLiteral("没有更多数据啦～")},
        {"a failed further page", false, Answer::Failed, false, QStringLiteral("加载更多")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Further-page cases start from a listed screen, refresh cases from an empty one.
        auto screen = open<AskKeepingTable>(!c.refresh);
        auto holder = screen->dataSource();
        c.refresh ? screen->refreshData() : screen->loadMoreData();
        ASSERT_FALSE(screen->asks.isEmpty());
        const auto ask = screen->asks.last();
        ASSERT_EQ(ask.refresh, c.refresh);
        EXPECT_TRUE(holder->isLoading);

        answer(screen->paging(), ask, c.how);
        EXPECT_EQ(holder->isLoading, c.loadingUntilHeaderIsBack);
        EXPECT_EQ(holder->isRefreshing, c.loadingUntilHeaderIsBack);
        // An empty further page shows the no-more prompt; a loaded or failed one shows the prompt
        // to load more.
        if (!c.refresh)
            EXPECT_EQ(screen->loadMoreCell()->morePromptLabel->text(), c.morePrompt);

        finishAnimations();
        EXPECT_FALSE(holder->isLoading);
        EXPECT_FALSE(holder->isRefreshing);
        if (c.refresh) {
            auto header = screen->headerView.lock();
            EXPECT_FALSE(header->aivInR->isAnimating());
            EXPECT_EQ(header->refreshPromptLabel->text(), QStringLiteral("下拉可更新"));
            EXPECT_FALSE(screen->refreshViewRunning);
        }
        // The list may load again.
        const auto asked = screen->asks.size();
        // A new ask is taken only because the earlier load has ended.
        screen->refreshData();
        EXPECT_EQ(screen->asks.size(), asked + 1);
    }
}

TEST_F(BaseListAnswersTest, TheWaterfallEndsAnAnsweredLoadFromItsAsk)
{
    const struct {
        const char* name;
        bool refresh;
        Answer how;
        QString morePrompt;
    } cases[] = {
        {"a refresh's page", true, Answer::Loaded, QString()},
        {"a failed refresh", true, Answer::Failed, QString()},
        {"a further page", false, Answer::Loaded, QStringLiteral("加载更多")},
        {"an empty further page", false, Answer::Empty, QStringLiteral("没有更多数据啦~")},
        {"a failed further page", false, Answer::Failed, QStringLiteral("加载更多")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open<AskKeepingWaterfall>(!c.refresh);
        auto holder = screen->dataSource();
        auto header = screen->headerView.lock();
        auto more = screen->loadMoreCell();
        // Blanked first, so the check further down shows that a refresh's answer leaves the footer
        // untouched.
        more->morePromptLabel->setText(QString());
        c.refresh ? screen->refreshData() : screen->loadMoreData();
        ASSERT_FALSE(screen->asks.isEmpty());
        const auto ask = screen->asks.last();
        ASSERT_EQ(ask.refresh, c.refresh);
        // A refresh runs the header's spinner; a further page runs the footer's.
        EXPECT_EQ(header->aivInR->isAnimating(), c.refresh);
        EXPECT_EQ(more->aivInM->isAnimating(), !c.refresh);

        answer(screen->paging(), ask, c.how);
        // Unlike the table, the waterfall ends everything when the answer comes, before the header
        // is back.
        EXPECT_FALSE(holder->isLoading);
        EXPECT_FALSE(holder->isRefreshing);
        EXPECT_FALSE(header->aivInR->isAnimating());
        EXPECT_FALSE(more->aivInM->isAnimating());
        EXPECT_EQ(more->morePromptLabel->text(), c.morePrompt) << "a refresh leaves the footer";
        finishAnimations();
        // The header's top inset is released once the slide has ended.
        EXPECT_EQ(screen->collectionView.lock()->contentInset().top, 0) << "the header is back";
    }
}

// A screen that still ends the load itself (stopLoading) before it answers
// the piece: the answer ends nothing a second time.
TEST_F(BaseListAnswersTest, AnAnswerAfterTheWaterfallScreenEndedTheLoadEndsNothingMore)
{
    for (const bool refresh : {true, false}) {
        SCOPED_TRACE(refresh ? "refresh" : "further page");
        auto screen = open<AskKeepingWaterfall>(!refresh);
        refresh ? screen->refreshData() : screen->loadMoreData();
        const auto ask = screen->asks.last();
        // The screen ends the load itself, before the piece is answered.
        screen->stopLoading();
        finishAnimations();
        // Shown since, by the screen: a second end would stop them.
        auto header = screen->headerView.lock();
        auto more = screen->loadMoreCell();
        header->aivInR->startAnimating();
        more->aivInM->startAnimating();
        // took() still returns true for an ask whose load has already ended, and the spinners
        // started since keep running.
        EXPECT_TRUE(screen->paging().took(ask, false));
        EXPECT_TRUE(header->aivInR->isAnimating());
        EXPECT_TRUE(more->aivInM->isAnimating());
    }
}

} // namespace
