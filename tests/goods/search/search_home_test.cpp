/*
 * Tests the search home screen. Kind 0 sends suit requests, kind 1 goods requests and kind 2
 * "user.search". While the user types, a table shows history or tag suggestions; results appear in
 * a waterfall collection, or in the table for users. SetUp clears the stored search history and
 * puts two suit tags in the shared global instance, and TearDown undoes both so no case leaks
 * state into the next. open builds the screen from the directory and gives it one tag type with
 * fixed and flow goods tags, because suggestions and exact tag searches are matched against these.
 * type sets the text and calls the change handler; search then calls searchWords and settles.
 */
#include "goods/search/SearchHomeViewController.h"
#include "tests/goods/detail/goods_detail_support.h"

#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/TouchAbleCollectionView.h"
#include "ui/TouchAbleTableView.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "ui/QOVAWaitingView.h"

#include <gtest/gtest.h>

namespace {

using namespace goodstest;

// Both arguments of each QOVASuitTagName get the same string, for the main name and for every
// alias.
std::shared_ptr<QOVASuitTag> suitTag(const QString& name, const QStringList& aliases = {})
{
    auto t = std::make_shared<QOVASuitTag>();
    t->suitTagName = std::make_shared<QOVASuitTagName>(name, name);
    for (const QString& a : aliases)
        t->aliasArray << std::make_shared<QOVASuitTagName>(a, a);
    return t;
}

std::shared_ptr<QOVATagData> goodsTag(const QString& name, const QStringList& aliases = {})
{
    auto t = std::make_shared<QOVATagData>();
    t->tagName = name;
    t->aliasArray = aliases;
    return t;
}

QByteArray suitsReply(int first, int count)
{
    return feedstest::suitPage(first, count);
}

QByteArray goodsReply(const QList<qint64>& ids)
{
    QVariantMap goods;
    for (int i = 0; i < ids.size(); ++i)
        goods.insert(QString::number(i), goodsDict(ids[i]));
    return ok(QVariantMap{{"goodsList", goods}});
}

class SearchHomeTest : public GoodsDetailTest {
protected:
    void SetUp() override
    {
        GoodsDetailTest::SetUp();
        QOVALocalDataManager::cleanSearchHistoryCache();
        // allSuitTagArray hands back a reference, so this assignment replaces the global list for
        // the test. The first tag has two aliases, which the outfit suggestion cases and the
        // exact-word cases rely on.
        auto& all = QOVAGlobalInstance::sharedInstance()->allSuitTagArray();
        all = {suitTag("小清新", {"文艺", "森系"}), suitTag("通勤")};
    }
    void TearDown() override
    {
        QOVAGlobalInstance::sharedInstance()->allSuitTagArray().clear();
        QOVALocalDataManager::cleanSearchHistoryCache();
        GoodsDetailTest::TearDown();
    }
    std::shared_ptr<SearchHomeViewController> open()
    {
        auto screen = std::dynamic_pointer_cast<SearchHomeViewController>(screens::directory().goods.searchHome());
        auto type = std::make_shared<QOVATagTypeData>();
        // The fixed tags carry aliases for the exact-word and alias cases. The flow tags hold '.'
        // and '(' to show that the text is matched literally and not as a pattern.
        type->fixTagsArray = {goodsTag("连衣裙", {"裙子", "Dress"}), goodsTag("T恤")};
        type->flowTagsArray = {goodsTag("a.b"), goodsTag("(限量)")};
        screen->tagTypeArray = {type};
        show(screen);
        settle();
        return screen;
    }
    void type(SearchHomeViewController& s, const QString& text)
    {
        // The change handler is called by hand after setText, in the way an edit by the user
        // reaches the screen.
        s.textView->setText(text);
        s.textViewDidChange(*s.textView);
    }
    void search(SearchHomeViewController& s, const QString& text)
    {
        type(s, text);
        s.searchWords();
        settle();
    }
    // In these tests section 1 holds the suggestion or history rows, and section 0 holds the users
    // in the users kind.
    int tableRows(SearchHomeViewController& s, int section) { return s.numberOfRowsInSection(*s.tableView, section); }
};

TEST(SearchHomeTexts, TrailingWhiteSpaceAndHistory)
{
    // Only trailing white space is removed, including tab, CR, LF and U+0085. Leading spaces stay,
    // and a text made only of white space becomes empty.
    EXPECT_EQ(SearchHomeViewController::trimmedTrailing("  裙子 \t\r\n"), "  裙子");
    EXPECT_EQ(SearchHomeViewController::trimmedTrailing(QStringLiteral("裙") + QChar(0x85)), "裙");
    EXPECT_EQ(SearchHomeViewController::trimmedTrailing(" \n"), "");
    // Inserting a, b, c, b, d gives d, b, c. Each word goes to the front, a repeated b moves
    // instead of appearing twice, and the list is cut to three, so a falls off the end.
    QStringList history;
    for (const char* w : {"a", "b", "c", "b", "d"})
        SearchHomeViewController::historyInsertKeyWords(w, history);
    EXPECT_EQ(history, (QStringList{"d", "b", "c"}));
}

TEST_F(SearchHomeTest, SuggestionsMatchTheTextLiterally)
{
    auto s = open();
    struct Case {
        int kind;
        QString text;
        QStringList shown;
    } cases[] = {
        {1, ".", {"a.b"}},     // not "any character"
        {1, "(", {"(限量)"}},  // not a broken pattern
        {1, "*", {}},
        {1, "裙", {"连衣裙"}}, // the main name first
        {1, "子", {"裙子"}},   // else the alias found
        {1, "dress", {}},      // letter case counts
        {0, "森", {"森系"}},
        {0, "通", {"通勤"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The kind is set before typing: kind 1 fills goodsTagTipsArray from the screen's goods
        // tags, and kind 0 fills suitTagTipsArray from the global suit tags. The table's section 1
        // must have one row per shown suggestion.
        s->changeSearchTypeTo(c.kind);
        type(*s, c.text);
        QStringList shown;
        if (c.kind == 1)
            for (const auto& t : s->goodsTagTipsArray)
                shown << t->selectedTagName;
        else
            for (const auto& t : s->suitTagTipsArray)
                shown << t->selectedTagName->tagName;
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(tableRows(*s, 1), c.shown.size());
    }
}

TEST_F(SearchHomeTest, ExactTagWordsAskForTheTagsList)
{
    auto s = open();
    answer("suit.getListByTag", suitsReply(1, 3));
    answer("suit.search", suitsReply(1, 3));
    answer("goods.getListByTag", goodsReply({1, 2}));
    answer("goods.search", goodsReply({1, 2}));
    struct Case {
        int kind;
        QString word;
        QString method, param, value;
    } cases[] = {
        {0, "文艺", "suit.getListByTag", "tag", "小清新"},
        {0, "小清新", "suit.getListByTag", "pageSize", "20"},
        {0, "清新", "suit.search", "keyword", "清新"},
        {1, "裙子", "goods.getListByTag", "tag", "连衣裙"},
        {1, "Dress", "goods.getListByTag", "tag", "连衣裙"},
        {1, "dress", "goods.search", "keyword", "dress"},
    };
    // A word that matches a tag name or alias exactly, with case counting, sends the getListByTag
    // method with the main tag name. Any other word falls back to a plain search with the keyword
    // as typed; "清新" is only part of a tag name, so it searches.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        s->changeSearchTypeTo(c.kind);
        search(*s, c.word);
        EXPECT_EQ(method(), c.method);
        EXPECT_EQ(lastParam(c.param), c.value);
    }
}

TEST_F(SearchHomeTest, BlankWordsSendNothingAndLeadingSpacesStay)
{
    auto s = open();
    answer("suit.search", suitsReply(1, 2));
    // A blank word sends no request, leaves isSearchResult false and clears the field. " 清新 "
    // keeps its leading space and loses only the trailing one in the keyword.
    search(*s, "  \t ");
    EXPECT_EQ(transport->requestCount(), 0);
    EXPECT_FALSE(s->isSearchResult);
    EXPECT_EQ(s->textView->text(), "");
    search(*s, " 清新 ");
    EXPECT_EQ(lastParam("keyword"), " 清新");
    EXPECT_TRUE(s->isSearchResult);
}

TEST_F(SearchHomeTest, KindSwitchesSearchAgainOrRestoreAndEditsDropResults)
{
    auto s = open();
    answer("suit.search", suitsReply(1, 20));
    answer("goods.search", goodsReply({1, 2, 3}));
    search(*s, "清新");
    EXPECT_EQ(sent("suit.search"), 1);
    // This offset must survive the round trip. Switching to goods searches the same word once;
    // switching back to outfits brings back the kept results and their scroll position without a
    // new request.
    s->collectionView->setContentOffset({0, 120});
    s->changeSearchTypeTo(1);
    settle();
    EXPECT_EQ(sent("goods.search"), 1);
    EXPECT_EQ(lastParam("keyword"), "清新");
    s->changeSearchTypeTo(0);
    settle();
    EXPECT_EQ(sent("suit.search"), 1); // kept results, no request
    EXPECT_EQ(s->collectionView->contentOffset().y, 120);

    // Editing the text drops every held result, so switching kind afterwards shows no results and
    // hides the collection.
    type(*s, "清新x");
    for (const auto& holder : s->searchResults)
        EXPECT_FALSE(holder);
    s->changeSearchTypeTo(1);
    EXPECT_FALSE(s->isSearchResult);
    EXPECT_TRUE(s->collectionView->isHidden());
}

TEST_F(SearchHomeTest, HeldRepliesForAnOldWordAreDroppedAndHistoryKeepsTheRequestsKind)
{
    auto s = open();
    answer("suit.search", suitsReply(1, 5));
    answer("goods.search", goodsReply({1, 2}));
    // Holding replies and setting the idle wait limit to 0 keep all three requests pending, so the
    // test chooses the order in which they are answered. release(0) answers the oldest held reply.
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    search(*s, "旧词");          // outfits, held
    s->changeSearchTypeTo(1);   // goods, held
    type(*s, "新词");
    s->searchWords();           // goods, new word, held
    runUntilIdle();
    ASSERT_EQ(transport->heldCount(), 3);
    transport->release(0);      // the old outfits reply: its holder is gone
    transport->release(0);      // the old goods reply: another word now
    runUntilIdle();
    // The two stale replies change nothing: the list stays empty and no history is recorded. The
    // third reply, for the current word and kind, fills the list with 2 goods and records "新词"
    // only in the goods history, which is also written to disk.
    EXPECT_TRUE(s->dataSource()->listArray().isEmpty());
    EXPECT_TRUE(s->suitSearchHistory.isEmpty());
    transport->release(0);
    loop().setIdleWaitLimit(30);
    transport->setHolding(false);
    settle();
    EXPECT_EQ(s->dataSource()->listArray().size(), 2);
    EXPECT_EQ(s->goodsSearchHistory, QStringList{"新词"});
    EXPECT_TRUE(s->suitSearchHistory.isEmpty());

    // Kept on disk for the next screen.
    QStringList suit, goods, users;
    QOVALocalDataManager::loadSearchHistoryWithSuitHistory(suit, goods, users);
    EXPECT_EQ(goods, QStringList{"新词"});
}

TEST_F(SearchHomeTest, AFailedFirstPageIsAskedForAgain)
{
    auto s = open();
    answer("suit.search", feedstest::serviceError(QStringLiteral("网络不给力")));
    search(*s, "清新");
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("网络不给力"));
    answer("suit.search", suitsReply(1, 4));
    // Because the failed first page never loaded, the same word is asked for again. Once it has
    // loaded, repeating it only redraws.
    s->searchWords();
    settle();
    EXPECT_EQ(sent("suit.search"), 2);
    EXPECT_EQ(s->dataSource()->listArray().size(), 4);
    s->searchWords(); // loaded: the same word only redraws
    settle();
    EXPECT_EQ(sent("suit.search"), 2);
}

TEST_F(SearchHomeTest, NothingFoundIsNotRecordedAndShowsTheEmptyRow)
{
    auto s = open();
    answer("goods.search", goodsReply({}));
    s->changeSearchTypeTo(1);
    search(*s, "没有的东西");
    // An empty result is not added to history; it sets noMoreData and puts an empty header on the
    // collection.
    EXPECT_TRUE(s->goodsSearchHistory.isEmpty());
    EXPECT_TRUE(s->dataSource()->noMoreData);
    EXPECT_TRUE(s->collectionView->headerView());
    savePicture("search-home-empty.png");
}

TEST_F(SearchHomeTest, UsersListWithALoadMoreRowThatOpensNothing)
{
    QVariantMap users;
    for (int i = 0; i < 5; ++i)
        users.insert(QString::number(i), QVariantMap{{"userId", 100 + i}, {"username", QStringLiteral("用户%1").arg(i)}});
    // The reply carries the same user map under both "users" and "list".
    answer("user.search", ok(QVariantMap{{"users", users}, {"list", users}}));
    auto s = open();
    s->changeSearchTypeTo(2);
    search(*s, "用户");
    EXPECT_FALSE(s->tableView->isHidden());
    ASSERT_EQ(s->dataSource()->listArray().size(), 5);
    // Five users give six rows, and {0, 5} is the extra load-more row, which leaves the navigation
    // depth unchanged when selected.
    EXPECT_EQ(tableRows(*s, 0), 6) << "five users and the load-more row";
    auto row = std::dynamic_pointer_cast<SearchUserResultCell>(s->cellForRowAtIndexPath(*s->tableView, {0, 2}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->nameLabel->text(), "用户2");
    const int depth = int(nav->viewControllers().size());
    s->didSelectRowAtIndexPath(*s->tableView, {0, 5}); // the load-more row opens nothing
    settle();
    EXPECT_EQ(int(nav->viewControllers().size()), depth);
    savePicture("search-home-users.png");
}

TEST_F(SearchHomeTest, EditingMasksTheListsAndATouchAnywhereEndsIt)
{
    auto s = open();
    ASSERT_TRUE(s->textView->isFirstResponder()) << "the field is edited on arrival";
    ASSERT_TRUE(s->maskView);
    EXPECT_FALSE(s->maskView->isHidden());
    // The mask covers exactly the frame of listsContentView while the field is being edited.
    EXPECT_EQ(s->maskView->frame(), s->listsContentView->frame());
    const struct {
        const char* where;
        ui::Point point;
    } touches[] = {
        {"on the lists (the mask)", {180, 400}},
        {"on the tab strip beside the tabs", {8, 80}},
        {"on a tab", {s->view()->width() / 2, 83}},
    };
    for (const auto& t : touches) {
        SCOPED_TRACE(t.where);
        // Editing restarts before each touch so that every point is checked on its own, whether it
        // falls on the mask, on the strip beside the tabs or on a tab.
        s->textView->becomeFirstResponder();
        EXPECT_FALSE(s->maskView->isHidden());
        ui::TouchSimulator(window).tap(t.point);
        settle();
        EXPECT_FALSE(s->textView->isFirstResponder());
        EXPECT_TRUE(s->maskView->isHidden());
    }
    // Not editing: a touch on the lists reaches them.
    answer("suit.search", suitsReply(1, 4));
    search(*s, "清新");
    EXPECT_TRUE(s->maskView->isHidden());
    // The hit view's superviews are walked up until the collection view is reached; a null result
    // would mean the touch went somewhere else.
    std::shared_ptr<ui::View> hit = window->hitTest({180, 400}, nullptr);
    while (hit && hit != s->collectionView)
        hit = hit->superview();
    EXPECT_TRUE(hit) << "the waterfall takes the touch";
}

TEST_F(SearchHomeTest, RepliesActOnlyOnTheHolderTheyWereAskedFor)
{
    auto s = open();
    answer("suit.search", suitsReply(1, 20));
    search(*s, "清新");
    ASSERT_EQ(s->dataSource()->listArray().size(), 20);

    // Page 2 of the word is on its way; the word is edited and searched again.
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    answer("suit.search", suitsReply(100, 20));
    s->loadMoreData();
    runUntilIdle();
    type(*s, "清新x");
    type(*s, "清新");
    s->searchWords();
    runUntilIdle();
    ASSERT_EQ(transport->heldCount(), 2);
    auto fresh = s->dataSource();
    transport->release(0); // the old page 2: the same word, another holder
    runUntilIdle();
    EXPECT_TRUE(fresh->listArray().isEmpty());
    EXPECT_EQ(fresh->page, 0);
    EXPECT_TRUE(fresh->isRefreshing) << "the new search still awaits its first page";
    EXPECT_TRUE(s->waitingView()->isLoading());
    answer("suit.search", suitsReply(1, 20));
    transport->release(0);
    loop().setIdleWaitLimit(30);
    transport->setHolding(false);
    settle();
    EXPECT_EQ(fresh->listArray().size(), 20);
    EXPECT_EQ(fresh->page, 1);

    // A failed search that an edit dropped stops the waiting view.
    answer("suit.search", feedstest::serviceError(QStringLiteral("网络不给力")));
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    // An edit drops this search's holder while its error is still held, yet the error must still
    // stop the waiting view and show its tip.
    search(*s, "通勤款");
    runUntilIdle();
    EXPECT_TRUE(s->waitingView()->isLoading());
    type(*s, "通勤");
    transport->releaseAll();
    loop().setIdleWaitLimit(30);
    transport->setHolding(false);
    settle();
    EXPECT_FALSE(s->waitingView()->isLoading());
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("网络不给力"));
}

TEST_F(SearchHomeTest, Pictures)
{
    auto s = open();
    answer("goods.search", goodsReply({1, 2, 3, 4}));
    s->changeSearchTypeTo(1);
    search(*s, "上衣");
    // Searching an empty word and then typing empty text go back to the history view: the table is
    // shown, the collection hidden, and section 1 lists the one word searched.
    search(*s, "");
    type(*s, "");
    settle();
    // The history of the goods kind: the word just searched.
    EXPECT_TRUE(s->tableView->isHidden() == false && s->collectionView->isHidden());
    ASSERT_EQ(tableRows(*s, 1), 1);
    EXPECT_EQ(s->wordOfRow(0), "上衣");
    savePicture("search-home-history.png");
    // Suggestions: the goods tags whose name or alias holds the text.
    type(*s, "裙");
    settle();
    ASSERT_EQ(tableRows(*s, 1), 1);
    EXPECT_EQ(s->wordOfRow(0), "连衣裙");
    auto cell = std::dynamic_pointer_cast<SearchCell>(s->cellForRowAtIndexPath(*s->tableView, {1, 0}));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->titleLabel->text().contains("连衣裙"));
    savePicture("search-home-suggestions.png");
    // Results: the goods found, in the waterfall.
    search(*s, "连衣");
    EXPECT_FALSE(s->collectionView->isHidden());
    EXPECT_TRUE(s->tableView->isHidden());
    EXPECT_EQ(s->numberOfRowsInCollectionView(*s->collectionView), 4);
    EXPECT_FALSE(s->collectionView->visibleViews().empty());
    savePicture("search-home-goods.png");
}

} // namespace
