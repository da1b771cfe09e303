/*
 * Tests PagedList, which asks for pages through a fetch callback, takes the answers back through
 * loaded and failed, and keeps a data source holder in step. A Fixture keeps every ask for the
 * test to answer by hand and writes each change down as text, so tests can answer out of order,
 * answer old asks late, and check both the list and what it was told. The rules are checked row by
 * row: page numbering, paging after the last item, short-page endings, repeat handling and what a
 * failed page leads to.
 */
#include "ui/PagedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A listed record, equal by id as the service's records are.
struct Item : base::Object {
    explicit Item(int i) : id(i) {}
    bool isEqual(const base::Object& other) const override
    {
        auto item = dynamic_cast<const Item*>(&other);
        return item && item->id == id;
    }
    int id;
};

// Ids run from first to first + count - 1; a count of 0 gives an empty page, e.g. items(6, 0).
QList<base::ObjectPtr> items(int first, int count)
{
    QList<base::ObjectPtr> page;
    for (int i = 0; i < count; ++i)
        page << std::make_shared<Item>(first + i);
    return page;
}

// Reads the listed ids in order, taking every item as an Item.
std::vector<int> ids(const QOVAStyleDataSource& list)
{
    std::vector<int> out;
    for (const auto& item : list.listArray())
        out.push_back(std::static_pointer_cast<Item>(item)->id);
    return out;
}

// A list whose asks are kept for the test to answer, and whose changes are
// written down as "asked 1", "loaded 2", "failed 3" (the page).
struct Fixture {
    explicit Fixture(PagedList::Rules rules) : list(rules)
    {
        // The fetch callback only records the ask; nothing is answered until the test calls loaded
        // or failed with it. Both callbacks capture this, so a Fixture must stay where it was
        // built.
        list.setFetch([this](const PagedList::Ask& ask) { asks.push_back(ask); });
        list.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
            // Indexed by the change's value, so the names follow the order asked, loaded, failed.
            const char* names[] = {"asked", "loaded", "failed"};
            told.push_back(std::string(names[int(change)]) + (ask.refresh ? " refresh " : " more ")
                           + std::to_string(ask.page));
        });
    }
    // The newest ask; asks must not be empty.
    PagedList::Ask last() const { return asks.back(); }
    PagedList list;
    std::vector<PagedList::Ask> asks;
    std::vector<std::string> told;
};

TEST(PagedList, PagesFollowTheListsRules)
{
    const struct {
        const char* name;
        PagedList::Rules rules;
        int firstAsked, secondAsked;
        // The default rules end on an empty page, so their last page has 0 items; with
        // shortPageEnds and a page size of 3, a page of 2 ends the list.
        int lastPageSize; // the size of the page that ends the list
    } rows[] = {
        {"numbered from 1", {}, 1, 2, 0},
        {"numbered from 0", {.firstPage = 0}, 0, 1, 0},
        {"after the last id", {.afterLastItem = true}, 1, 2, 0},
        {"a short page ends", {.pageSize = 3, .shortPageEnds = true}, 1, 2, 2},
        {"repeats kept", {.keepsRepeats = true}, 1, 2, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f(row.rules);
        ASSERT_TRUE(f.list.refresh());
        EXPECT_EQ(f.last().page, row.firstAsked);
        EXPECT_TRUE(f.last().refresh);
        EXPECT_EQ(f.last().after, nullptr);
        // While the refresh runs, neither another refresh nor a load-more is started.
        EXPECT_FALSE(f.list.loadMore()) << "one load at a time";
        EXPECT_FALSE(f.list.refresh());
        ASSERT_TRUE(f.list.loaded(f.last(), items(1, 3)));
        EXPECT_EQ(f.list.holder()->page, row.firstAsked);

        ASSERT_TRUE(f.list.loadMore());
        EXPECT_EQ(f.last().page, row.secondAsked);
        EXPECT_FALSE(f.last().refresh);
        // With afterLastItem the ask carries the last listed item, here id 3 from items(1, 3).
        if (row.rules.afterLastItem) {
            ASSERT_NE(f.last().after, nullptr);
            EXPECT_EQ(std::static_pointer_cast<Item>(f.last().after)->id, 3);
        } else {
            EXPECT_EQ(f.last().after, nullptr);
        }
        // Item 3 again: listed once, or twice where repeats are kept.
        ASSERT_TRUE(f.list.loaded(f.last(), items(3, 3)));
        // items(3, 3) is 3, 4, 5: the 3 already listed is dropped unless repeats are kept.
        const auto listed = row.rules.keepsRepeats ? std::vector<int>{1, 2, 3, 3, 4, 5} : std::vector<int>{1, 2, 3, 4, 5};
        EXPECT_EQ(ids(*f.list.holder()), listed);
        EXPECT_FALSE(f.list.holder()->noMoreData);

        ASSERT_TRUE(f.list.loadMore());
        ASSERT_TRUE(f.list.loaded(f.last(), items(6, row.lastPageSize)));
        EXPECT_TRUE(f.list.holder()->noMoreData);
        EXPECT_FALSE(f.list.loadMore()) << "no more data";

        // A refresh starts afresh: the first page replaces the list.
        ASSERT_TRUE(f.list.refresh());
        EXPECT_EQ(f.last().page, row.firstAsked);
        ASSERT_TRUE(f.list.loaded(f.last(), items(9, 3)));
        EXPECT_EQ(ids(*f.list.holder()), (std::vector<int>{9, 10, 11}));
        EXPECT_FALSE(f.list.holder()->noMoreData);
        EXPECT_FALSE(f.list.holder()->isLoading);
    }
}

TEST(PagedList, AnAnswerToAnOlderFilterOrRefreshIsDropped)
{
    // Where the older ask comes from: a refresh, or a load-more after page 1.
    enum Start { Refresh, More };
    const struct {
        const char* name;
        Start first;
        bool answerFirstLast; // the newer ask is answered before the older one
    } rows[] = {
        {"refresh, then the filter changes and refreshes", Refresh, false},
        {"refresh, newer answered first", Refresh, true},
        {"more, then the filter changes and refreshes", More, false},
        {"more, newer answered first", More, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f({});
        ASSERT_TRUE(f.list.refresh());
        ASSERT_TRUE(f.list.loaded(f.last(), items(1, 2)));
        ASSERT_TRUE(row.first == Refresh ? f.list.refresh() : f.list.loadMore());
        const auto older = f.last();

        // filterChanged clears the loading state, so the refresh after cleanData is accepted
        // although the older ask is still out.
        f.list.filterChanged();
        EXPECT_FALSE(f.list.holder()->isLoading);
        f.list.holder()->cleanData();
        ASSERT_TRUE(f.list.refresh());
        const auto newer = f.last();
        // Clearing told here leaves only what the answers below bring about.
        f.told.clear();

        auto answerOlder = [&] {
            // Both loaded and failed return false for the superseded ask and tell the changed
            // callback nothing.
            EXPECT_FALSE(f.list.loaded(older, items(50, 2)));
            EXPECT_FALSE(f.list.failed(older));
        };
        if (!row.answerFirstLast)
            answerOlder();
        EXPECT_TRUE(f.list.holder()->isLoading) << "the newer ask still runs";
        EXPECT_TRUE(f.list.loaded(newer, items(100, 2)));
        if (row.answerFirstLast)
            answerOlder();
        EXPECT_EQ(ids(*f.list.holder()), (std::vector<int>{100, 101}));
        EXPECT_EQ(f.list.holder()->page, 1);
        // The single entry shows the older answer changed nothing, in either order.
        EXPECT_EQ(f.told, (std::vector<std::string>{"loaded refresh 1"}));
    }
}

TEST(PagedList, EachHolderMatchesItsOwnAsk)
{
    // Two tabs: the answer for the tab left meanwhile still lands in its list.
    Fixture f({});
    auto tabA = std::make_shared<QOVAStyleDataSource>();
    auto tabB = std::make_shared<QOVAStyleDataSource>();
    // An ask is tied to the holder set when it was made, and each holder keeps its own loading
    // state.
    f.list.setHolder(tabA);
    ASSERT_TRUE(f.list.refresh());
    const auto askA = f.last();
    f.list.setHolder(tabB);
    ASSERT_TRUE(f.list.refresh()) << "tab B is not loading";
    const auto askB = f.last();
    EXPECT_TRUE(f.list.loaded(askA, items(1, 2)));
    EXPECT_TRUE(f.list.loaded(askB, items(7, 1)));
    EXPECT_EQ(ids(*tabA), (std::vector<int>{1, 2}));
    EXPECT_EQ(ids(*tabB), (std::vector<int>{7}));
}

TEST(PagedList, AFailedPageIsAskedAgainOnlyAsTheRuleSays)
{
    const struct {
        PagedList::OnFailure onFailure;
        bool askedAgainOnScroll;
    } rows[] = {
        {PagedList::OnFailure::AskAgainOnScroll, true},
        {PagedList::OnFailure::WaitForRefresh, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.askedAgainOnScroll ? "asks again" : "waits for a refresh");
        Fixture f({.onFailure = row.onFailure});
        ASSERT_TRUE(f.list.refresh());
        ASSERT_TRUE(f.list.loaded(f.last(), items(1, 2)));
        ASSERT_TRUE(f.list.loadMore());
        ASSERT_TRUE(f.list.failed(f.last()));
        EXPECT_FALSE(f.list.holder()->isLoading);
        // The failed page 2 is not counted, so the holder's page stays at 1 and the next ask is
        // for page 2 again.
        EXPECT_EQ(f.list.holder()->page, 1) << "a failed page is not counted";
        EXPECT_EQ(ids(*f.list.holder()), (std::vector<int>{1, 2}));
        EXPECT_EQ(f.told.back(), "failed more 2");

        // Scrolling on asks at every move.
        const auto asked = f.asks.size();
        // Under AskAgainOnScroll the first call asks for page 2 again and the second is refused
        // because that ask runs; under WaitForRefresh both are refused.
        EXPECT_EQ(f.list.loadMore(), row.askedAgainOnScroll);
        EXPECT_EQ(f.list.loadMore(), false);
        EXPECT_EQ(f.asks.size(), asked + (row.askedAgainOnScroll ? 1 : 0));
        if (row.askedAgainOnScroll)
            EXPECT_EQ(f.last().page, 2);
        else
            EXPECT_TRUE(f.list.waitsForRefresh());

        // A refresh clears the failure: the list pages again.
        if (f.list.holder()->isLoading)
            ASSERT_TRUE(f.list.loaded(f.last(), items(3, 1)));
        // Under AskAgainOnScroll the repeated page-2 ask was answered just above, since a refresh
        // is refused while a load runs.
        ASSERT_TRUE(f.list.refresh());
        ASSERT_TRUE(f.list.loaded(f.last(), items(1, 2)));
        ASSERT_TRUE(f.list.loadMore());
        EXPECT_EQ(f.last().page, 2);
    }
}

TEST(PagedList, AFailedRefreshLeavesTheListAndMayBeAskedAgain)
{
    for (auto onFailure : {PagedList::OnFailure::AskAgainOnScroll, PagedList::OnFailure::WaitForRefresh}) {
        Fixture f({.onFailure = onFailure});
        ASSERT_TRUE(f.list.refresh());
        ASSERT_TRUE(f.list.loaded(f.last(), items(1, 2)));
        ASSERT_TRUE(f.list.refresh());
        // The failed refresh of page 1 leaves the earlier page 1 in place.
        ASSERT_TRUE(f.list.failed(f.last()));
        EXPECT_EQ(ids(*f.list.holder()), (std::vector<int>{1, 2}));
        EXPECT_FALSE(f.list.holder()->isRefreshing);
        // The holder is still at page 1 from the first load, so loadMore asks for page 2 under
        // either rule, as the last told entry shows.
        EXPECT_TRUE(f.list.loadMore()) << "a failed refresh keeps the list's paging";
        EXPECT_EQ(f.told, (std::vector<std::string>{"asked refresh 1", "loaded refresh 1", "asked refresh 1",
                                                    "failed refresh 1", "asked more 2"}));
    }
}

} // namespace
