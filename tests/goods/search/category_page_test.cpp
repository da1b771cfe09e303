/*
 * Tests the tag category page and its search overlay. The tests check when the page fetches the
 * tag library and when it keeps the cached copy, both compared through two user-defaults version
 * keys. They cover the left type table, the right tag table with its banners, literal substring
 * matching over tag names and aliases, what the return key opens, a history of three tags and when
 * the overlay shows or hides. SetUp answers tag.getList with a small built library. It also
 * replaces the list, weekly-hot and goods-search factories with recorders that push their
 * arguments into openedLists, openedWeekly and searches, so the tests check what would be opened
 * without opening real screens.
 */
#include "goods/GoodsSeams.h"
#include "goods/search/SearchTagViewController.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVATagData.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVAImageView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "platform/base/user_defaults.h"
#include "platform/views/label.h"
#include "platform/views/text_field.h"
#include "tests/outfits/feeds/feeds_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using feedstest::demoReply;
using feedstest::serviceError;

// keyed builds the reply's list form, an object keyed "0", "1" and so on. libraryFrom reads the
// entries back by index, so the string sort order of the keys has no effect.
QVariantMap keyed(const QVariantList& items)
{
    QVariantMap map;
    for (int i = 0; i < items.size(); ++i)
        map.insert(QString::number(i), items.at(i));
    return map;
}

// The picture URL is built from the id. An alias entry is added only when aliases are given.
QVariantMap tag(int id, const QString& name, const QStringList& aliases = {})
{
    QVariantMap t{{"tagId", id}, {"name", name}, {"pic", QStringLiteral("http://127.0.0.1:8080/img/goods/tag/%1.jpg").arg(id)}};
    if (!aliases.isEmpty()) {
        QVariantList list;
        for (const QString& a : aliases)
            list << a;
        t.insert("alias", keyed(list));
    }
    return t;
}

// A small library: names with "." and "(", an alias that matches where the
// name does not, a tag both fixed in one type and flowing in another, and a
// type of seven fixed tags with its own banner.
QByteArray smallLibrary()
{
    const QVariantList types{
        QVariantMap{{"categoryId", 1}, {"name", "上衣"},
                    {"tags", QVariantMap{{"fixedTags", keyed({tag(1, "T.恤", {"短袖"}), tag(2, "衬衫(长袖)"), tag(3, "连衣裙")})},
                                         {"flowTags", keyed({tag(4, "短袖衬衫")})}}}},
        QVariantMap{{"categoryId", 2}, {"name", "裙装"},
                    {"weeklyHotImage", QVariantMap{{"image", "http://127.0.0.1:8080/img/banner/dress.jpg"}, {"width", 600}, {"height", 200}}},
                    {"tags", QVariantMap{{"fixedTags", keyed({tag(11, "半身裙", {"长裙"}), tag(12, "百褶裙"), tag(13, "A字裙"),
                                                              tag(14, "包臀裙"), tag(15, "背带裙"), tag(16, "蓬蓬裙"), tag(17, "鱼尾裙")})},
                                         {"flowTags", keyed({tag(3, "连衣裙", {"长裙"})})}}}},
    };
    // The envelope with result 0 is the success form of a tag.getList reply, and the types sit
    // under data.tags.
    return QJsonDocument::fromVariant(QVariantMap{{"result", 0}, {"msg", ""}, {"data", QVariantMap{{"tags", keyed(types)}}}})
        .toJson(QJsonDocument::Compact);
}

// libraryFrom parses a tag.getList reply into tag types. This lets a test seed the cache or call
// getTagTypeArraySuccess with the same data that a fetch would bring.
QList<std::shared_ptr<QOVATagTypeData>> libraryFrom(const QByteArray& reply)
{
    QList<std::shared_ptr<QOVATagTypeData>> types;
    const QVariantMap tags = QJsonDocument::fromJson(reply).toVariant().toMap()["data"].toMap()["tags"].toMap();
    for (int i = 0; i < tags.size(); ++i)
        types << std::make_shared<QOVATagTypeData>(tags.value(QString::number(i)).toMap());
    return types;
}

class CategoryPageTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        goods::resetSeams();
        QOVALocalDataManager::cleanTagsTypeDataCache();
        QOVALocalDataManager::cleanSearchTagSearchHistory();
        auto& defaults = base::UserDefaults::standard();
        defaults.removeObjectForKey("tagsUpdated");
        defaults.removeObjectForKey("tagsLocalUpdated");
        answer("tag.getList", smallLibrary());
        auto& d = screens::directory().goods;
        // Each recorder stores what it was asked to open and returns a plain controller, so any
        // push goes through without building the real screen.
        d.shoppingList.fill([this](const QVariantMap&, const QString& tagName, const QString&, bool) -> screens::Screen {
            openedLists << tagName;
            return std::make_shared<QOVAViewController>();
        });
        d.weeklyHot.fill([this](const std::shared_ptr<QOVATagTypeData>& type) -> screens::Screen {
            openedWeekly << (type ? type->typeName : QStringLiteral("<all>"));
            return std::make_shared<QOVAViewController>();
        });
        goods::seams().searchGoods.fill([this](const QString& keyword) -> screens::Screen {
            searches << keyword;
            return std::make_shared<QOVAViewController>();
        });
    }
    void TearDown() override
    {
        // The 1-second advance lets pending timers and animations run before the base teardown.
        // The seams are reset afterwards.
        advance(1);
        FeedsScreenTest::TearDown();
        goods::resetSeams();
    }
    void open(bool popKeyboard = false)
    {
        page = std::make_shared<SearchTagViewController>();
        // The flag is set before show, so the page sees it when it appears.
        page->popKeyboardBool = popKeyboard;
        show(page);
        runUntilIdle();
    }
    std::shared_ptr<TouchAbleTableView> right() const { return page->tableView.lock(); }
    std::shared_ptr<TouchAbleTableView> left() const { return page->leftTableView.lock(); }
    std::shared_ptr<TouchAbleTableView> overlay() const { return page->searchResultTableView.lock(); }
    std::shared_ptr<ui::SearchBar> bar() const { return page->searchBar.lock(); }
    // overlayRows reads rows through the page's own table data source methods, not through visible
    // cells. Every row counts, whatever the table's on-screen size.
    QStringList overlayRows() const
    {
        QStringList texts;
        auto table = overlay();
        for (int row = 0; row < page->numberOfRowsInSection(*table, 0); ++row)
            texts << std::static_pointer_cast<SearchTagResultCell>(page->cellForRowAtIndexPath(*table, {0, row}))->tagNameLabel->text();
        return texts;
    }
    std::shared_ptr<SearchTagResultCell> overlayRow(int row) const
    {
        return std::static_pointer_cast<SearchTagResultCell>(page->cellForRowAtIndexPath(*overlay(), {0, row}));
    }
    QStringList history() const
    {
        QStringList names;
        for (const auto& t : page->searchHistoryArray)
            names << t->tagName;
        return names;
    }
    // type starts editing only if the field is not editing yet, so calls in a row append to the
    // text.
    void type(const QString& text)
    {
        auto field = bar()->searchField();
        if (!field->isEditing())
            bar()->becomeFirstResponder();
        field->insertText(text);
        runUntilIdle();
    }
    void erase()
    {
        auto field = bar()->searchField();
        // Text is removed one character at a time, so each deletion goes through the field's
        // editing path. Empty text is reached only after the last deletion.
        while (!field->text().isEmpty())
            field->deleteBackward();
        runUntilIdle();
    }
    void pressReturn()
    {
        page->searchBarSearchButtonClicked(*bar());
        runUntilIdle();
    }
    void touchOutside()
    {
        page->touchesBegan(*right(), ui::TouchSet{}, ui::Event{});
        runUntilIdle();
        // The 0.25 s step lets the overlay's fade finish before the alpha is checked.
        advance(0.25);
    }

    std::shared_ptr<SearchTagViewController> page;
    QStringList openedLists, openedWeekly, searches;
};

TEST_F(CategoryPageTest, FetchesTheLibraryOnlyWhenTheCacheIsEmptyOrOlderThanTheService)
{
    const struct {
        bool cached;
        QVariant local, service;
        bool fetches;
    } cases[] = {
        {false, 5, 5, true},           // nothing cached: whatever the versions say
        {true, 5, 5, false},           // up to date
        {true, 6, 5, false},           // newer than the service
        {true, 4, 5, true},            // older
        {true, QVariant(), QVariant(), false}, // both missing read 0
        {true, QVariant(), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("cached %1 local %2 service %3").arg(c.cached).arg(c.local.toString(), c.service.toString()).toStdString());
        transport->clearRequests();
        auto& defaults = base::UserDefaults::standard();
        QOVALocalDataManager::cleanTagsTypeDataCache();
        if (c.cached)
            QOVALocalDataManager::saveTagsTypeDataToLocal(libraryFrom(demoReply("tag.getList")));
        // Each key is written when the case gives a value and removed otherwise, so no value from
        // an earlier case leaks into the next.
        c.local.isValid() ? defaults.setObject("tagsLocalUpdated", c.local) : defaults.removeObjectForKey("tagsLocalUpdated");
        c.service.isValid() ? defaults.setObject("tagsUpdated", c.service) : defaults.removeObjectForKey("tagsUpdated");
        open();
        EXPECT_EQ(sent("tag.getList"), c.fetches ? 1 : 0);
        if (c.fetches) {
            // After a fetch, the local version is set to the service version and the 2-type reply
            // is cached. Otherwise the page shows the 6 cached demo types.
            EXPECT_EQ(defaults.objectForKey("tagsLocalUpdated"), defaults.objectForKey("tagsUpdated"));
            EXPECT_EQ(QOVALocalDataManager::loadTagsTypeDataFromLocal().size(), 2) << "the reply is cached";
            EXPECT_EQ(page->tagTypeArray.size(), 2);
        } else {
            EXPECT_EQ(page->tagTypeArray.size(), 6) << "the cached demo library";
        }
    }
}

TEST_F(CategoryPageTest, AFailedFetchKeepsTheCachedLibraryAndTheVersions)
{
    QOVALocalDataManager::saveTagsTypeDataToLocal(libraryFrom(demoReply("tag.getList")));
    auto& defaults = base::UserDefaults::standard();
    defaults.setInteger("tagsLocalUpdated", 2);
    defaults.setInteger("tagsUpdated", 3);
    // A service error shows its message as a tip. It leaves the cached 6 types and the local
    // version of 2 untouched.
    answer("tag.getList", serviceError("网络不给力"));
    open();
    EXPECT_EQ(presenter->tips, QStringList({"网络不给力"}));
    EXPECT_EQ(page->tagTypeArray.size(), 6);
    EXPECT_EQ(defaults.integerForKey("tagsLocalUpdated"), 2);
    EXPECT_EQ(QOVALocalDataManager::loadTagsTypeDataFromLocal().size(), 6);

    // Nothing cached and the fetch fails: empty tables, and the return key
    // still searches the goods.
    QOVALocalDataManager::cleanTagsTypeDataCache();
    // The canned error still answers, so with no cache the library stays empty.
    open();
    EXPECT_EQ(page->numberOfRowsInSection(*left(), 0), 0);
    type("裙");
    EXPECT_EQ(overlayRows(), QStringList({SearchTagResultCell::kNoResultText}));
    // With no tag matched, return hands the typed text to the goods search.
    pressReturn();
    EXPECT_EQ(searches, QStringList({"裙"}));
}

TEST_F(CategoryPageTest, TypesShowTheirTagsThreeToARowWithTheBannersAboveThem)
{
    open();
    // The first type is selected only after a 0.1 s step, not during the first layout.
    advance(0.1);
    // The first type is selected a turn after the redraw, with the weekly-hot banner.
    EXPECT_EQ(left()->indexPathForSelectedRow(), std::optional<ui::IndexPath>(ui::IndexPath{0, 0}));
    auto firstType = std::static_pointer_cast<TagTypeCell>(left()->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(firstType->typeLabel.lock()->textColor(), ui::Color::rgb255(255, 121, 168));
    const double T = right()->width();
    const auto weekly = page->weeklyHotView();
    // Section 0 holds the weekly-hot banner, only for the first type: (T − 20) × 61 / 234 + 10.
    // Section 2 puts 3 fixed tags into one row.
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(*right(), 0), (T - 20) * 61 / 234 + 10);
    EXPECT_EQ(page->heightForHeaderInSection(*right(), 1), 0) << "no banner of its own";
    EXPECT_EQ(page->numberOfRowsInSection(*right(), 2), 1);

    // The second type: seven tags in rows of 3, 3 and 1, its own banner, no weekly-hot one.
    page->didSelectRowAtIndexPath(*left(), {0, 1});
    advance(0.35);
    // The selection line sits 28 + 45 × row, so row 1 gives 73.
    EXPECT_EQ(page->selectLine.lock()->top(), 28 + 45);
    EXPECT_EQ(page->heightForHeaderInSection(*right(), 0), 0);
    // The second type's banner follows its picture's 200/600 ratio: 200 / 600 × (T − 20) + 20.
    EXPECT_NEAR(page->heightForHeaderInSection(*right(), 1), 200.0 / 600 * (T - 20) + 20, 1e-4);
    // Seven fixed tags in rows of three take ⌈7 / 3⌉ = 3 rows. The last row has only its left slot
    // filled.
    ASSERT_EQ(page->numberOfRowsInSection(*right(), 2), 3);
    auto last = std::static_pointer_cast<FixTagCell>(page->cellForRowAtIndexPath(*right(), {2, 2}));
    EXPECT_FALSE(last->leftTagImage.lock()->isHidden());
    EXPECT_EQ(last->leftLabel.lock()->text(), QStringLiteral("鱼尾裙"));
    EXPECT_TRUE(last->centerTagImage.lock()->isHidden());
    EXPECT_TRUE(last->rightLabel.lock()->isHidden());
    // Tapping the empty centre slot opens nothing. Only slot 0 opens 鱼尾裙, and tags picked from the
    // library are not added to history.
    last->tagImageTapped(1); // an empty place
    last->tagImageTapped(0);
    EXPECT_EQ(openedLists, QStringList({"鱼尾裙"}));
    EXPECT_TRUE(page->searchHistoryArray.isEmpty()) << "picked from the library, not a search";

    // The banners open the weekly hot goods: the type's season list, then all.
    page->categoryWeeklyHotPressed();
    page->didSelectRowAtIndexPath(*left(), {0, 0});
    EXPECT_EQ(page->viewForHeaderInSection(*right(), 0), weekly) << "the same view again";
    page->goWeeklyHotView();
    EXPECT_EQ(openedWeekly, QStringList({"裙装", "<all>"}));
}

TEST_F(CategoryPageTest, AShorterLibrarySelectsTheFirstType)
{
    answer("tag.getList", demoReply("tag.getList"));
    open();
    // Row 5 exists only in the 6-type demo library.
    page->didSelectRowAtIndexPath(*left(), {0, 5});
    ASSERT_EQ(page->currentCategoryIndex(), 5);
    // The new library has 2 types, so the stored index 5 is out of range. The selection falls back
    // to index 0 and the line returns to 28.
    page->getTagTypeArraySuccess(libraryFrom(smallLibrary()));
    advance(0.1);
    EXPECT_EQ(page->currentCategoryIndex(), 0);
    EXPECT_EQ(page->selectedTagType()->typeName, QStringLiteral("上衣"));
    EXPECT_EQ(left()->indexPathForSelectedRow(), std::optional<ui::IndexPath>(ui::IndexPath{0, 0}));
    EXPECT_EQ(page->selectLine.lock()->top(), 28);
}

TEST_F(CategoryPageTest, TypedTextIsALiteralCaseSensitiveSubstringOfNamesOrAliases)
{
    open();
    const struct {
        const char* text;
        QStringList shown;
    } cases[] = {
        // Types in order, fixed before flowing; a tag listed twice comes twice.
        {"长裙", {"长裙", "长裙"}},              // the alias of 半身裙, then of the flowing 连衣裙
        {".", {"T.恤"}},                         // a dot is a dot
        {"短袖", {"短袖", "短袖衬衫"}},          // T.恤 by its alias, then a name
        {"T", {"短袖"}},                         // found by its name, it keeps the alias it was found by
        {"(", {"衬衫(长袖)"}},                   // no broken pattern, a bracket
        {"t.恤", {SearchTagResultCell::kNoResultText}}, // case counts
        {"裤", {SearchTagResultCell::kNoResultText}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        erase();
        type(QString::fromUtf8(c.text));
        EXPECT_EQ(overlayRows(), c.shown);
        // The overlay is shown for every case, including the single no-result row.
        EXPECT_EQ(overlay()->alpha(), 1);
    }
    // The single no-result row does nothing.
    overlayRow(0)->touchInCell();
    EXPECT_TRUE(openedLists.isEmpty());
}

TEST_F(CategoryPageTest, ReturnKeyOpensTheExactMatchOrElseSearchesTheGoods)
{
    open();
    type("长裙");
    pressReturn();
    // The first shown row, 长裙, equals the typed text, so return opens that row's tag, 半身裙, and
    // adds the tag name to history.
    EXPECT_EQ(openedLists, QStringList({"半身裙"})) << "the first match shown as 长裙";
    EXPECT_EQ(history(), QStringList({"半身裙"}));
    EXPECT_TRUE(searches.isEmpty());

    erase();
    type("衬");
    pressReturn();
    // 衬 is only contained in the matches and no row equals it, so return searches the goods.
    EXPECT_EQ(searches, QStringList({"衬"})) << "only contained in the matches";
    EXPECT_EQ(openedLists.size(), 1);
}

TEST_F(CategoryPageTest, HistoryKeepsTheLastThreeTagsChosenFromASearch)
{
    open();
    for (const char* text : {"T.恤", "衬衫(长袖)", "百褶裙", "A字裙"}) {
        erase();
        type(QString::fromUtf8(text));
        overlayRow(0)->touchInCell();
    }
    // Four picks keep only the last three, newest first, so T.恤 drops out.
    EXPECT_EQ(history(), QStringList({"A字裙", "百褶裙", "衬衫(长袖)"}));
    erase();
    type("衬衫(长袖)");
    overlayRow(0)->touchInCell();
    // Picking a tag that is already in history moves it to the front without adding a second
    // entry.
    EXPECT_EQ(history(), QStringList({"衬衫(长袖)", "A字裙", "百褶裙"})) << "moved, not repeated";

    // With nothing typed the overlay lists the history; a history row opens
    // its tag and leaves the order alone.
    erase();
    EXPECT_EQ(overlayRows(), QStringList({"衬衫(长袖)", "A字裙", "百褶裙"}));
    // With nothing typed, the rows come from history and are marked as history. Opening one leaves
    // the order unchanged.
    EXPECT_TRUE(overlayRow(2)->isHistory);
    overlayRow(2)->touchInCell();
    EXPECT_EQ(openedLists.last(), QStringLiteral("百褶裙"));
    EXPECT_EQ(history(), QStringList({"衬衫(长袖)", "A字裙", "百褶裙"}));

    // Kept for the next opening, with the name each was found by.
    erase();
    type("短袖");
    overlayRow(0)->touchInCell();
    open();
    // T.恤, picked through its alias, goes to the front and pushes out 百褶裙. Reopening loads the
    // stored history, with the alias kept as selectedTagName.
    EXPECT_EQ(history(), QStringList({"T.恤", "衬衫(长袖)", "A字裙"}));
    EXPECT_EQ(page->searchHistoryArray.first()->selectedTagName, QStringLiteral("短袖"));
}

TEST_F(CategoryPageTest, OverlayFollowsEditingTypingAndTouches)
{
    open();
    ASSERT_EQ(overlay()->alpha(), 0);
    EXPECT_EQ(bar()->top(), 10);
    bar()->becomeFirstResponder();
    runUntilIdle();
    // While the user types, the left table is disabled. After 0.25 s the overlay is fully shown
    // and the bar moves from 10 to 0.
    EXPECT_FALSE(left()->isUserInteractionEnabled()) << "the tables rest while the user types";
    advance(0.25);
    EXPECT_EQ(overlay()->alpha(), 1);
    EXPECT_EQ(bar()->top(), 0);

    // Nothing typed: a touch ends editing and closes the overlay.
    touchOutside();
    EXPECT_FALSE(bar()->isEditing());
    EXPECT_TRUE(left()->isUserInteractionEnabled());
    EXPECT_EQ(overlay()->alpha(), 0);
    EXPECT_EQ(bar()->top(), 10);

    // Matches stay after editing ends, and a further touch leaves them.
    type("裙");
    touchOutside();
    EXPECT_EQ(overlay()->alpha(), 1);
    touchOutside();
    EXPECT_EQ(overlay()->alpha(), 1);
    EXPECT_EQ(bar()->text(), QStringLiteral("裙"));

    // No match: a touch after editing clears the text and closes.
    erase();
    type("裤");
    // With no match, the first touch ends editing and the second clears the text. That also resets
    // searchResultDataArray to empty and hides the overlay.
    touchOutside();
    touchOutside();
    EXPECT_EQ(bar()->text(), QString());
    EXPECT_FALSE(page->searchResultDataArray.has_value());
    EXPECT_EQ(overlay()->alpha(), 0);
}

TEST_F(CategoryPageTest, KeyboardRaisedOnceWhenOpenedFromTheSearchEntry)
{
    open(true);
    // The keyboard comes up on opening and the flag is cleared, so it comes up only once.
    EXPECT_TRUE(bar()->isEditing());
    EXPECT_FALSE(page->popKeyboardBool);
    // An empty return still opens the goods search through the recorder, which gives the page
    // something to pop back from.
    page->searchBarSearchButtonClicked(*bar()); // an empty search: the goods search opens
    advance(1);
    nav->popViewControllerAnimated(false);
    advance(1);
    EXPECT_FALSE(bar()->isEditing()) << "coming back does not raise it again";
}

TEST_F(CategoryPageTest, PictureOfThePageAndItsSearch)
{
    answer("tag.getList", demoReply("tag.getList"));
    open();
    settle();
    // The row is marked selected on the table, and the page's handler is called directly as well,
    // before the picture is taken.
    left()->selectRowAtIndexPath({0, 1}, false, ui::TableViewScrollPosition::None);
    page->didSelectRowAtIndexPath(*left(), {0, 1});
    settle();
    savePicture(QStringLiteral("goods-category-page.png"));
    type("裙");
    settle();
    savePicture(QStringLiteral("goods-category-search.png"));
    // The demo library gives at least seven matches for 裙.
    EXPECT_GE(overlayRows().size(), 7);
}

} // namespace
