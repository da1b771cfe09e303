/*
 * Exercises QOVAStyleDataSource, a paged list holder, under a main-loop fixture whose clock the
 * tests set. A fixture seeds the holder as if after a first refresh. Each test then feeds a page
 * to addArrayData with isRefreshing on or off and checks the list, refreshCount and noMoreData. A
 * refresh replaces the list and counts the received items not shown before, a load-more appends
 * only items absent from the list, and an empty page ends paging. Further tests cover offset
 * clamping, the half-hour refresh rule and what cleanData resets or keeps.
 */
#include "core/QOVAStyleDataSource.h"
#include "tests/support/qt_printers.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A list item equal to any other Item with the same id.
class Item : public base::Object {
public:
    // Two Items with the same id compare equal even as different objects, which lets the merge
    // tests drop a freshly built copy of a shown item.
    explicit Item(int id)
        : id(id)
    {
    }
    bool isEqual(const base::Object& other) const override
    {
        // dynamic_cast yields null for any other record type, so an Item never equals a PlainItem
        // that has the same id.
        const auto* item = dynamic_cast<const Item*>(&other);
        return item && item->id == id;
    }
    int id;
};

// A list item with no equality rule of its own: equal only to itself.
class PlainItem : public base::Object {
public:
    explicit PlainItem(int id)
        : id(id)
    {
    }
    int id;
};

using ItemPtr = std::shared_ptr<Item>;

// Builds a fresh shared record per id, so repeated ids still give distinct objects that match only
// through isEqual.
QList<ItemPtr> items(std::initializer_list<int> ids)
{
    QList<ItemPtr> out;
    for (int id : ids)
        out << std::make_shared<Item>(id);
    return out;
}

// Reads the shown ids in list order; a record that is neither Item nor PlainItem shows as -1, so
// an unexpected type fails the comparison.
QList<int> ids(const QOVAStyleDataSource& source)
{
    QList<int> out;
    for (const auto& object : source.listArray()) {
        if (auto item = std::dynamic_pointer_cast<Item>(object))
            out << item->id;
        else if (auto plain = std::dynamic_pointer_cast<PlainItem>(object))
            out << plain->id;
        else
            out << -1;
    }
    return out;
}

class StyleDataSourceTest : public testsupport::MainLoopTest {
protected:
    // A holder showing the given items, as after a first refresh.
    void show(std::initializer_list<int> shown)
    {
        // Seeds through a refresh so the list is replaced outright, then clears the flag so the
        // next addArrayData is a load-more unless a test sets it again.
        source.isRefreshing = true;
        source.addArrayData(items(shown));
        source.isRefreshing = false;
        source.refreshCount = 99; // every merge must set it afresh
    }
    QOVAStyleDataSource source{"outfits"};
};

TEST_F(StyleDataSourceTest, StartsEmpty)
{
    EXPECT_EQ(source.styleName, "outfits");
    EXPECT_TRUE(source.listArray().isEmpty());
    EXPECT_EQ(source.page, 0);
    EXPECT_EQ(source.refreshCount, 0);
    EXPECT_FALSE(source.isLoading || source.isRefreshing || source.noMoreData || source.isRequested);
    EXPECT_EQ(source.lastListOffset(), ui::Point());
    EXPECT_TRUE(source.needRefresh()) << "a holder never refreshed needs a refresh";
    // A holder built without a style name keeps a null QString.
    EXPECT_TRUE(QOVAStyleDataSource().styleName.isNull());
}

TEST_F(StyleDataSourceTest, EmptyPageOnLoadMoreOnlyMarksTheEnd)
{
    show({1, 2});
    // A load-more with an empty page keeps the list, yet refreshCount falls from the seeded 99 to
    // 0, so a load-more resets the count too.
    source.addArrayData(QList<ItemPtr>());
    EXPECT_TRUE(source.noMoreData);
    EXPECT_EQ(ids(source), QList<int>({1, 2}));
    EXPECT_EQ(source.refreshCount, 0);
}

TEST_F(StyleDataSourceTest, EmptyPageOnRefreshEmptiesTheList)
{
    show({1, 2});
    source.isRefreshing = true;
    // The same empty page during a refresh also clears the list.
    source.addArrayData(QList<ItemPtr>());
    EXPECT_TRUE(source.noMoreData);
    EXPECT_TRUE(source.listArray().isEmpty());
    EXPECT_EQ(source.refreshCount, 0);
}

TEST_F(StyleDataSourceTest, RefreshReplacesTheListAndCountsNewItems)
{
    show({1, 2});
    source.noMoreData = true;
    // Shown {1, 2} and received {2, 3}: only 3 is new, so refreshCount becomes 1, and the
    // non-empty page clears the noMoreData set above.
    const QList<ItemPtr> page = items({2, 3});
    source.isRefreshing = true;
    source.addArrayData(page);
    EXPECT_EQ(ids(source), QList<int>({2, 3}));
    EXPECT_EQ(source.refreshCount, 1);
    EXPECT_FALSE(source.noMoreData);
    EXPECT_EQ(source.listArray().at(0), page.at(0)) << "the list holds the received records";
}

TEST_F(StyleDataSourceTest, RefreshOfAnEmptyListCountsEveryItem)
{
    source.isRefreshing = true;
    // With nothing shown, every received item is new: three items give refreshCount 3.
    source.addArrayData(items({5, 6, 7}));
    EXPECT_EQ(ids(source), QList<int>({5, 6, 7}));
    EXPECT_EQ(source.refreshCount, 3);
}

TEST_F(StyleDataSourceTest, RefreshKeepsDuplicatesWithinThePage)
{
    show({4, 4});
    source.isRefreshing = true;
    // Each received item is checked against the old list on its own: both 4s match, both 5s count,
    // giving 2.
    source.addArrayData(items({4, 4, 5, 5}));
    EXPECT_EQ(ids(source), QList<int>({4, 4, 5, 5}));
    EXPECT_EQ(source.refreshCount, 2) << "each received 4 was shown before and counts once; both 5s are new";
}

TEST_F(StyleDataSourceTest, LoadMoreAppendsOnlyItemsNotYetInTheList)
{
    show({1, 2});
    // Kept to check by pointer that the merge keeps the existing record rather than swapping in
    // the received copy.
    const auto shownTwo = source.listArray().at(1);
    source.addArrayData(items({2, 3}));
    EXPECT_EQ(ids(source), QList<int>({1, 2, 3}));
    EXPECT_EQ(source.listArray().at(1), shownTwo) << "the item already shown stays";
    EXPECT_EQ(source.refreshCount, 0);
    EXPECT_FALSE(source.noMoreData);
}

TEST_F(StyleDataSourceTest, LoadMoreWithOnlyKnownItemsLeavesTheListAsItWas)
{
    show({1, 2, 3});
    // Every received id is already shown, so nothing is appended, yet noMoreData stays false
    // because the page had items.
    source.addArrayData(items({3, 1, 1}));
    EXPECT_EQ(ids(source), QList<int>({1, 2, 3}));
    EXPECT_FALSE(source.noMoreData) << "the page was not empty";
    EXPECT_EQ(source.refreshCount, 0);
}

TEST_F(StyleDataSourceTest, LoadMoreDropsEveryCopyOfAKnownItemButKeepsCopiesOfNewOnes)
{
    show({1});
    // Received items are matched only against the list before the merge: both 1s drop, both 7s
    // stay since 7 was absent, giving {1, 7, 7, 8}.
    source.addArrayData(items({1, 7, 1, 7, 8}));
    EXPECT_EQ(ids(source), QList<int>({1, 7, 7, 8}));
}

TEST_F(StyleDataSourceTest, LoadMoreIntoAnEmptyListTakesThePage)
{
    source.addArrayData(items({3, 3, 4}));
    EXPECT_EQ(ids(source), QList<int>({3, 3, 4}));
}

TEST_F(StyleDataSourceTest, RecordsWithoutEqualityAreNeverDropped)
{
    const auto first = std::make_shared<PlainItem>(1);
    // A second PlainItem(1) is a different record, so it is appended.
    source.addArrayData(QList<std::shared_ptr<PlainItem>>{first});
    source.addArrayData(QList<std::shared_ptr<PlainItem>>{std::make_shared<PlainItem>(1)});
    EXPECT_EQ(ids(source), QList<int>({1, 1}));

    source.isRefreshing = true;
    // The refresh replaces the list; only first was shown before, so the new PlainItem(1) is the
    // one item counted.
    source.addArrayData(QList<std::shared_ptr<PlainItem>>{std::make_shared<PlainItem>(1), first});
    EXPECT_EQ(ids(source), QList<int>({1, 1}));
    EXPECT_EQ(source.refreshCount, 1) << "only the very same object counts as shown before";
}

TEST_F(StyleDataSourceTest, IsDataExistComparesByEquality)
{
    show({1, 2});
    // Lookup is by equality: a new Item(2) is found, a PlainItem with the same id is not.
    EXPECT_TRUE(source.isDataExistWithData(Item(2)));
    EXPECT_FALSE(source.isDataExistWithData(Item(3)));
    EXPECT_FALSE(source.isDataExistWithData(PlainItem(2)));
}

TEST_F(StyleDataSourceTest, OffsetSettersReplaceNegativeAndNaNByZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        ui::Point in, out;
    };
    // Each component is clamped on its own: a negative or NaN x or y becomes 0, while 0 and
    // fractions like 12.5 pass unchanged.
    const Case cases[] = {
        {{-20, 35}, {0, 35}},
        {{12.5, -0.1}, {12.5, 0}},
        {{nan, 40}, {0, 40}},
        {{3, nan}, {3, 0}},
        {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y);
        source.setLastListOffset(c.in);
        source.setLastGridOffset(c.in);
        EXPECT_EQ(source.lastListOffset(), c.out);
        EXPECT_EQ(source.lastGridOffset(), c.out);
    }
}

TEST_F(StyleDataSourceTest, NeedRefreshAfterMoreThanHalfAnHour)
{
    const double refreshed = 1773000000.0;
    source.lastRefreshTime = refreshed;
    // The limit is 1800 seconds after lastRefreshTime and exclusive: exactly 1800 is still fresh,
    // 1800.5 is stale.
    clock->setNow(refreshed + 1800);
    EXPECT_FALSE(source.needRefresh());
    clock->setNow(refreshed + 1800.5);
    EXPECT_TRUE(source.needRefresh());
    clock->setNow(refreshed + 1801);
    EXPECT_TRUE(source.needRefresh());
    clock->setNow(refreshed);
    EXPECT_FALSE(source.needRefresh());
}

TEST_F(StyleDataSourceTest, CleanDataResetsTheListStateButKeepsItsIdentity)
{
    show({1, 2});
    // Identity fields are set next to the list state so the test can tell which group cleanData
    // resets.
    source.categoryId = 12;
    source.anyIdentify = QVariantMap{{"tab", 2}};
    source.page = 3;
    source.isLoading = true;
    source.isRefreshing = true;
    source.noMoreData = true;
    source.isRequested = true;
    source.lastRefreshTime = 1773000000.0;
    source.setLastListOffset({10, 20});
    source.setLastGridOffset({30, 40});

    // Paging, flags, refresh time and both offsets are reset; style name, category and anyIdentify
    // stay as set.
    source.cleanData();

    EXPECT_TRUE(source.listArray().isEmpty());
    EXPECT_EQ(source.page, 0);
    EXPECT_EQ(source.refreshCount, 0);
    EXPECT_FALSE(source.isLoading);
    EXPECT_FALSE(source.isRefreshing);
    EXPECT_FALSE(source.noMoreData);
    EXPECT_FALSE(source.isRequested);
    EXPECT_EQ(source.lastRefreshTime, 0.0);
    EXPECT_EQ(source.lastListOffset(), ui::Point());
    EXPECT_EQ(source.lastGridOffset(), ui::Point());

    EXPECT_EQ(source.styleName, "outfits");
    EXPECT_EQ(source.categoryId, 12);
    EXPECT_EQ(source.anyIdentify, QVariant(QVariantMap{{"tab", 2}}));

    // The list is usable again: a page of previously shown items is new now.
    source.addArrayData(items({1}));
    EXPECT_EQ(ids(source), QList<int>({1}));
}

} // namespace
