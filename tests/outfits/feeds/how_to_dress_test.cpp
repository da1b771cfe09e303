/*
 * Checks the outfit-suggestion screen and its horizontal type picker against a scripted service.
 * The picker tests drive QOVAHowToDressScrollView directly with offsets, simulated touches and a
 * delegate that records each reported type. The screen tests open HowToDressViewController in a
 * list-screen harness. Its transport answers suggestion requests from recorded fixtures or
 * per-type overrides, and answers the tag-list request from a list built here. Each screen test
 * starts with cleared search history, equal local and service tag versions, and a global tag array
 * filled from that same list, so no tag download happens unless a test changes them. The
 * directory's tag and combination screens are replaced by recorders, so selections are checked
 * through openedTags and openedCombinations.
 */
#include "outfits/feeds/HowToDressViewController.h"
#include "outfits/feeds/QOVAHowToDressScrollView.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "platform/base/user_defaults.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_field.h"
#include "platform/views/touch_simulator.h"
#include "tests/support/fixtures.h"
#include "tests/ui/paging_support.h"
#include "tests/ui/picture_support.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The recorded suggestions of one type.
QByteArray suggestions(int type)
{
    // The type goes into the fixture name as categoryId, matching the query item the screen sends
    // for that type.
    return testsupport::readFixture(QStringLiteral("service/suit.getTagListByCategory@categoryId=%1.json").arg(type));
}

QByteArray emptySuggestions()
{
    // A success with an empty data map: the screen shows no rows for it, and the tests below
    // expect that type to be asked again when it is next selected.
    return R"({"result":0,"msg":"","data":{}})";
}

QByteArray serviceError(const QString& message)
{
    // A failure reply has result 1, and its msg is a map. The screen shows that map's message as a
    // tip, as AFailedTypeShowsTheErrorAndCanBeAskedAgain expects.
    return QJsonDocument::fromVariant(QVariantMap{{"result", 1}, {"msg", QVariantMap{{"message", message}}}})
        .toJson(QJsonDocument::Compact);
}

// A tag list with aliases: "." in a name, an alias that matches where the
// main name does not, and a main name that contains another's.
QByteArray tagList()
{
    // Keys are the strings "0" to "3", an object-shaped list. The fourth tag's empty showName is
    // searched and shown as if it were absent: like the second tag, which has no showName, it
    // appears as its tag name plus the same suffix the first tag's showName has.
    const QVariantMap list{
        {"0", QVariantMap{{"tag", "连衣裙"}, {"showName", "连衣裙怎么搭"},
                          {"alias", QVariantMap{{"0", QVariantMap{{"name", "长裙"}, {"showName", "长裙这样穿"}}}}}}},
        {"1", QVariantMap{{"tag", "阔腿裤"}}},
        {"2", QVariantMap{{"tag", "T.恤"}}},
        {"3", QVariantMap{{"tag", "半身长裙"}, {"showName", ""}}},
    };
    // Wrapped as a successful reply, so one value serves both the scripted transport and the setup
    // that fills the global tag array.
    return QJsonDocument::fromVariant(QVariantMap{{"result", 0}, {"msg", ""}, {"data", QVariantMap{{"list", list}}}})
        .toJson(QJsonDocument::Compact);
}

QString parameter(const net::HttpRequest& request, const QString& name)
{
    // Values are fully decoded, so percent-encoded Chinese compares equal to plain QStrings. A
    // missing item yields an empty string, which never equals a method name.
    return QUrlQuery(request.url).queryItemValue(name, QUrl::FullyDecoded);
}

// Records every type the picker reports, in order, so tests can tell a reported selection from
// plain scrolling.
class PickerWatcher : public QOVAHowToDressScrollViewDelegate {
public:
    void typeSelected(int type) override { types.push_back(type); }
    std::vector<int> types;
};

// The picker ------------------------------------------------------------------------

class HowToDressPickerTest : public testsupport::MainLoopTest {};

TEST_F(HowToDressPickerTest, RestingOffsetsSnapToTheNearestPictureHalfwayGoingRight)
{
    // Pictures sit 70 apart, so the index is offset / 70 rounded to the nearest, with an exact
    // half going left. For example, 35 stays on 0, 35.1 moves to 1, 105 reaches 2, and 455.5 / 70
    // ≈ 6.5 rounds to 7.
    const struct {
        double offset;
        int index;
    } cases[] = {{0, 0}, {35, 0}, {35.1, 1}, {70, 1}, {104.9, 1}, {105, 2}, {140, 2}, {455.5, 7}, {490, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(QOVAHowToDressScrollView::snapIndexForOffset(c.offset), c.index) << c.offset;
}

TEST_F(HowToDressPickerTest, PicturesShrinkAndFadeWithTheirDistanceFromTheCentre)
{
    auto picker = std::make_shared<QOVAHowToDressScrollView>(ui::Rect{{0, 0}, {375, 100}});
    ASSERT_EQ(picker->itemArray.size(), 8);
    // Eight pictures 70 apart span 7 × 70 = 490. One extra view width lets both the first and the
    // last picture be scrolled to the centre.
    EXPECT_EQ(picker->contentSize().width, 375 + 490);
    EXPECT_FALSE(picker->bounces());
    // Before any offset the first picture is full size, the others at rest.
    EXPECT_EQ(picker->itemArray[0]->transform(), ui::Transform::identity());
    // Pictures away from the centre rest at 0.75 scale.
    EXPECT_EQ(picker->itemArray[1]->transform(), ui::Transform::scale(0.75, 0.75));

    picker->setContentOffset({70, 0});
    EXPECT_EQ(picker->itemArray[1]->transform(), ui::Transform::scale(1, 1));
    EXPECT_DOUBLE_EQ(picker->itemArray[1]->alpha(), 1);
    EXPECT_EQ(picker->itemArray[2]->transform(), ui::Transform::scale(0.75, 0.75));
    // Alpha falls linearly with the distance d from the centre, as 1 − d/260. Picture 2 is 70 away
    // at offset 70, while its scale is already at the 0.75 floor.
    EXPECT_NEAR(picker->itemArray[2]->alpha(), 1 - 70.0 / 260, 1e-9); // about 0.73

    picker->setContentOffset({35, 0});
    // Scale reaches its 0.75 floor at half a spacing, a distance of 35. Picture 0 is exactly 35
    // away here.
    EXPECT_EQ(picker->itemArray[0]->transform(), ui::Transform::scale(0.75, 0.75));
    EXPECT_NEAR(picker->itemArray[1]->alpha(), 1 - 35.0 / 260, 1e-9); // about 0.87
    EXPECT_NEAR(picker->itemArray[1]->transform().a, 0.75, 1e-9);
    picker->setContentOffset({52.5, 0});
    // At offset 52.5, picture 1 (centred at 70) is 17.5 away, so its scale is 1 − 0.25 × 17.5 / 35
    // = 0.875, linear between full size and the floor.
    EXPECT_NEAR(picker->itemArray[1]->transform().a, 1 - 0.25 * 17.5 / 35, 1e-9);

    // The last picture is centred at the far end; nothing scrolls past it.
    picker->setContentOffset({490, 0});
    // The maximum offset is 7 × 70 = 490: the content width minus the view width, which centres
    // picture 7.
    EXPECT_EQ(picker->maximumContentOffset().x, 490);
    EXPECT_EQ(picker->itemArray[7]->transform(), ui::Transform::scale(1, 1));
}

TEST_F(HowToDressPickerTest, ADragComingToRestOrATapCentresOnePictureAndReportsItsType)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    window->makeKeyAndVisible();
    // The picker sits at y 100 in the window and is 100 high, so touches at y 150 land on its
    // middle.
    auto picker = std::make_shared<QOVAHowToDressScrollView>(ui::Rect{{0, 100}, {375, 100}});
    auto watcher = std::make_shared<PickerWatcher>();
    picker->thisDelegate = watcher;
    window->addSubview(picker);
    picker->setContentOffset({70, 0});
    ui::TouchSimulator fingers(window);

    // Dragged 80 to the left and held still: it rests at 150 and snaps to 140.
    fingers.dragBy({300, 150}, {-80, 0});
    // The type is reported as soon as the drag ends, before the snap animation. Index 2 reports
    // type 3, so each reported type is its index plus one.
    EXPECT_EQ(watcher->types, std::vector<int>({3}));
    advance(0.6);
    // Once the snap animation has run (0.6 s here), the offset is the snapped multiple of 70.
    EXPECT_EQ(picker->contentOffset().x, 140);
    EXPECT_EQ(picker->itemArray[2]->transform(), ui::Transform::scale(1, 1));

    // Scrolling itself reports nothing.
    watcher->types.clear();
    // setContentOffset on its own does not call the delegate; in these tests only the drag and the
    // taps report a type.
    picker->setContentOffset({200, 0});
    EXPECT_TRUE(watcher->types.empty());

    // A tap on the first picture brings it to the centre in 0.3 s.
    picker->setContentOffset({0, 0});
    // Tapping the picture that is already centred still reports its type.
    fingers.tap({375 / 2.0, 150});
    EXPECT_EQ(watcher->types, std::vector<int>({1}));
    picker->setContentOffset({140, 0});
    watcher->types.clear();
    // At offset 140, a point 70 left of the centre hits picture 1. That tap reports type 2 and
    // animates the offset to 1 × 70.
    fingers.tap({375 / 2.0 - 70, 150});
    EXPECT_EQ(watcher->types, std::vector<int>({2}));
    advance(0.31);
    EXPECT_EQ(picker->contentOffset().x, 70);
}

TEST(HowToDressCellTitle, TagNamesJoinedByPlusSigns)
{
    // Names are joined with " + ". A single name stands alone, and an empty list gives an empty
    // string.
    EXPECT_EQ(QOVAHowToDressCell::titleForTags({"短T", "短裤", "凉鞋"}), QStringLiteral("短T + 短裤 + 凉鞋"));
    EXPECT_EQ(QOVAHowToDressCell::titleForTags({"长裙"}), QStringLiteral("长裙"));
    EXPECT_EQ(QOVAHowToDressCell::titleForTags({}), QString());
}

// The screen ---------------------------------------------------------------------------

struct OpenedTag {
    // Copied from the tag's selected name if it has one, else from its main name, at the moment
    // the tag screen is built.
    QString tagName;
    QString showName;
};

// Harness for the screen: it scripts the service, resets the shared state, and exposes the
// screen's tables, its search bar and the requests sent.
class HowToDressScreenTest : public uitest::ListScreenTest {
protected:
    void SetUp() override
    {
        ListScreenTest::SetUp();
        // Requests are told apart by their method query item. Any other method gets no scripted
        // reply.
        transport->setResponder([this](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
            const QString method = parameter(request, "method");
            if (method == "suit.getTagListByCategory") {
                const int type = parameter(request, "categoryId").toInt();
                // A per-test override in answers wins over the recorded fixture for that type.
                if (answers.contains(type))
                    return net::ScriptedTransport::Reply::withBody(answers.value(type));
                return net::ScriptedTransport::Reply::withBody(suggestions(type));
            }
            if (method == "tag.getSuitList")
                return net::ScriptedTransport::Reply::withBody(tagList());
            return std::nullopt;
        });
        // Every picture request gets the same small 60 × 80 image, so cells have something to lay
        // out.
        pictures.transport->setResponder([](const net::HttpRequest&) {
            return std::optional(uitest::ScriptedPictures::picture(ui::Color::rgb255(230, 200, 210), 60, 80));
        });
        // The history is persisted, so it is wiped to keep the tests independent.
        QOVALocalDataManager::cleanHowToDressSearchHistory();
        auto& defaults = base::UserDefaults::standard();
        // Equal service and local versions, together with a non-empty tag array, make the screen
        // treat its tags as current and send no tag.getSuitList.
        defaults.setInteger("suitUpdated", 4);
        defaults.setInteger("suitLocalUpdated", 4);
        // The global tag array is filled from the same list the transport would serve, so search
        // results and downloads agree.
        auto& tags = QOVAGlobalInstance::sharedInstance()->allSuitTagArray();
        tags.clear();
        for (const QVariant& entry : QJsonDocument::fromJson(tagList()).toVariant().toMap()["data"].toMap()["list"].toMap())
            tags.append(std::make_shared<QOVASuitTag>(entry.toMap()));
        auto& feeds = screens::directory().outfitFeeds;
        feeds.tagImpress.fill([this](const QVariantMap&, const std::shared_ptr<QOVASuitTag>& tag) -> screens::Screen {
            // A tag opened through an alias carries that alias as selectedTagName; otherwise the
            // main suitTagName is recorded.
            const auto name = tag->selectedTagName ? tag->selectedTagName : tag->suitTagName;
            openedTags.push_back({name->tagName, name->showName});
            return std::make_shared<QOVAViewController>();
        });
        feeds.tagCombinationImpress.fill([this](const std::shared_ptr<QOVASuitTagCombination>& combination) -> screens::Screen {
            openedCombinations.push_back(combination);
            return std::make_shared<QOVAViewController>();
        });
    }
    void TearDown() override
    {
        // Lets the rows' slide animations finish before the harness is torn down.
        advance(1); // the rows' slides end
        ListScreenTest::TearDown();
        // The directory's recorders capture this fixture, so they are reset along with it.
        screens::resetDirectory();
        // Shared tags are cleared so no test inherits another test's list.
        QOVAGlobalInstance::sharedInstance()->allSuitTagArray().clear();
    }
    void open(bool popKeyboard = false)
    {
        screen = std::make_shared<HowToDressViewController>();
        // Set before the screen is shown, so the flag is in place when it appears.
        screen->popKeyboardBool = popKeyboard;
        show(screen);
        // Lets the first requests and their replies finish before any checks.
        runUntilIdle();
    }
    // The types asked of the service, in order.
    std::vector<int> typesAsked() const
    {
        std::vector<int> types;
        for (const auto& request : transport->requests())
            if (parameter(request, "method") == "suit.getTagListByCategory")
                types.push_back(parameter(request, "categoryId").toInt());
        return types;
    }
    int tagListRequests() const
    {
        int n = 0;
        for (const auto& request : transport->requests())
            n += parameter(request, "method") == "tag.getSuitList";
        return n;
    }
    // The screen holds its views weakly; these accessors lock them for each use.
    std::shared_ptr<TouchAbleTableView> list() const { return screen->howToDressTableView.lock(); }
    std::shared_ptr<TouchAbleTableView> overlay() const { return screen->searchResultTableView.lock(); }
    std::shared_ptr<ui::SearchBar> bar() const { return screen->searchBar.lock(); }
    // Rows are counted through the screen's data-source method, not through cells, so nothing
    // needs to be laid out.
    int rows() const { return screen->numberOfRowsInSection(*list(), 0); }
    QStringList overlayRows() const
    {
        QStringList texts;
        auto table = overlay();
        // A cell is built for each row through the screen's data-source method, so the texts are
        // read without scrolling the overlay.
        for (int row = 0; row < screen->numberOfRowsInSection(*table, 0); ++row) {
            auto cell = std::static_pointer_cast<SearchSuitTagResultCell>(screen->cellForRowAtIndexPath(*table, {0, row}));
            texts << cell->tagNameLabel->text();
        }
        return texts;
    }
    void type(const QString& text)
    {
        auto field = bar()->searchField();
        // Editing begins only if it has not already begun, so repeated calls add to the current
        // text.
        if (!field->isEditing())
            bar()->becomeFirstResponder();
        field->insertText(text);
        runUntilIdle();
    }
    void erase()
    {
        auto field = bar()->searchField();
        // Deletes backward one character at a time until the field is empty.
        while (!field->text().isEmpty())
            field->deleteBackward();
        runUntilIdle();
    }
    // A tap on the screen's own view below everything else's reach.
    void touchOutside()
    {
        // The touch set is empty; the call names the overlay table as the view touched.
        const ui::TouchSet touches;
        screen->touchesBegan(*overlay(), touches, ui::Event{});
        runUntilIdle();
    }

    uitest::ScriptedPictures pictures;
    QHash<int, QByteArray> answers; // replies other than the recorded ones, by type
    std::shared_ptr<HowToDressViewController> screen;
    std::vector<OpenedTag> openedTags;
    std::vector<std::shared_ptr<QOVASuitTagCombination>> openedCombinations;
};

TEST_F(HowToDressScreenTest, OpensOnTheSecondTypeAndAsksEachTypeOnlyUntilItHasSuggestions)
{
    open();
    // The screen opens on type 2, and the picker shows that type at offset 70, picture index 1.
    EXPECT_EQ(screen->howToDressType, 2);
    EXPECT_EQ(screen->howToDressScrollView.lock()->contentOffset().x, 70);
    EXPECT_EQ(typesAsked(), std::vector<int>({2}));
    EXPECT_EQ(tagListRequests(), 0) << "tags present and up to date";
    EXPECT_EQ(rows(), 4);
    auto first = std::static_pointer_cast<QOVAHowToDressCell>(list()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->showTitleLabel->text(), QStringLiteral("V领连衣裙"));
    EXPECT_EQ(first->indicatorView->backgroundColor(), ui::Color::rgb255(246, 181, 58));

    // Selecting the type already shown sends nothing, while 5 and 3 are each asked once.
    screen->typeSelected(2);
    screen->typeSelected(5);
    screen->typeSelected(3);
    runUntilIdle();
    EXPECT_EQ(typesAsked(), std::vector<int>({2, 5, 3}));
    // Back to a loaded type: redrawn from memory.
    screen->typeSelected(5);
    runUntilIdle();
    EXPECT_EQ(typesAsked(), std::vector<int>({2, 5, 3}));
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(std::static_pointer_cast<QOVAHowToDressCell>(list()->cellForRowAtIndexPath({0, 0}))->showTitleLabel->text(),
              QStringLiteral("白色上衣"));

    // A type whose answer was empty is asked again next time.
    answers.insert(7, emptySuggestions());
    screen->typeSelected(7);
    runUntilIdle();
    EXPECT_EQ(rows(), 0);
    answers.remove(7);
    screen->typeSelected(8);
    screen->typeSelected(7);
    runUntilIdle();
    // Type 7 appears twice: its first answer was empty, and the second came from the fixture.
    EXPECT_EQ(typesAsked(), std::vector<int>({2, 5, 3, 7, 8, 7}));
    EXPECT_EQ(rows(), 4);
}

TEST_F(HowToDressScreenTest, ReloadsSlideByTheDirectionOfTheMove)
{
    open();
    screen->typeSelected(5);
    screen->typeSelected(3);
    runUntilIdle();
    advance(1);
    // 5 → 3: backwards, the rows come in from the left.
    screen->typeSelected(5);
    runUntilIdle();
    advance(0.1);
    // Moving to a larger type, the first row is still right of its place 0.1 s into the slide.
    EXPECT_GT(list()->cellForRowAtIndexPath({0, 0})->presentationFrame().origin.x, 0) << "3 → 5 forwards";
    advance(1);
    screen->typeSelected(3);
    runUntilIdle();
    advance(0.1);
    // Moving to a smaller type, the first row is still left of its place.
    EXPECT_LT(list()->cellForRowAtIndexPath({0, 0})->presentationFrame().origin.x, 0) << "5 → 3 backwards";
}

TEST_F(HowToDressScreenTest, AFailedTypeShowsTheErrorAndCanBeAskedAgain)
{
    open();
    // The first answer is empty, so the type keeps a holder; then the service fails.
    answers.insert(4, emptySuggestions());
    screen->typeSelected(4);
    runUntilIdle();
    // The error replaces the override for type 4. Type 6 is selected in between, so 4 counts as a
    // new selection.
    answers.insert(4, serviceError("服务器开小差了"));
    screen->typeSelected(6);
    screen->typeSelected(4);
    runUntilIdle();
    EXPECT_EQ(presenter->tips, QStringList({"服务器开小差了"}));
    // The loading flag is cleared after the failure, so the type can be asked again.
    EXPECT_FALSE(screen->howToDressDataDict.value("4")->isLoading);
    answers.remove(4);
    screen->typeSelected(6);
    screen->typeSelected(4);
    runUntilIdle();
    // The requests are: 2 at opening, 4 answered empty, 6, 4 failed, then 4 again answered from
    // the fixture.
    EXPECT_EQ(typesAsked(), std::vector<int>({2, 4, 6, 4, 4}));
    EXPECT_EQ(rows(), 4);

    // An answer for a type the user has left fills its holder without redrawing.
    transport->setHolding(true);
    screen->typeSelected(8);
    screen->typeSelected(1);
    transport->releaseAll();
    runUntilIdle();
    // Type 8's holder is filled in the background while type 1's five rows stay shown.
    EXPECT_EQ(screen->howToDressDataDict.value("8")->listArray().size(), 4);
    EXPECT_EQ(screen->howToDressType, 1);
    EXPECT_EQ(rows(), 5);
}

TEST_F(HowToDressScreenTest, SuggestionsOpenTheirFirstTagOrTheirCombination)
{
    open();
    list()->layoutIfNeeded();
    // The first suggestion of type 2 names a tag that is not in the global list, so the screen
    // makes a tag with a show name derived from that name.
    screen->didSelectRowAtIndexPath(*list(), {0, 0});
    ASSERT_EQ(openedTags.size(), 1u);
    EXPECT_EQ(openedTags[0].tagName, QStringLiteral("V领连衣裙"));
    EXPECT_EQ(openedTags[0].showName, QStringLiteral("V领连衣裙怎么搭")) << "not a known tag: a made one";
    EXPECT_TRUE(screen->searchHistoryArray.isEmpty()) << "suggestions leave the history alone";

    // Type 1's first suggestion has three tags, so it opens as a combination that carries the
    // tags, the picture and the key point.
    screen->typeSelected(1);
    runUntilIdle();
    screen->didSelectRowAtIndexPath(*list(), {0, 0});
    ASSERT_EQ(openedCombinations.size(), 1u);
    const auto& combination = openedCombinations[0];
    ASSERT_EQ(combination->tagArray.size(), 3);
    EXPECT_EQ(combination->tagArray[0]->tagName, QStringLiteral("短T"));
    EXPECT_EQ(combination->tagArray[2]->tagName, QStringLiteral("凉鞋"));
    EXPECT_TRUE(combination->image.endsWith("img/howto/1-1.jpg"));
    EXPECT_EQ(combination->keyPoint, QStringLiteral("宽松短T配高腰短裤，脚下一双平底凉鞋，清爽又显腿长。"));
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "both pushed";

    // A suggestion without tags opens nothing.
    answers.insert(3, R"({"result":0,"msg":"","data":{"0":{"image":"http://127.0.0.1:8080/img/a.jpg","description":"无标签"}}})");
    screen->typeSelected(3);
    runUntilIdle();
    screen->didSelectRowAtIndexPath(*list(), {0, 0});
    EXPECT_EQ(openedTags.size(), 1u);
    EXPECT_EQ(openedCombinations.size(), 1u);
}

TEST_F(HowToDressScreenTest, SearchIsLiteralAndFindsTagsByNameOrAlias)
{
    open();
    // Matching is a literal, case-sensitive substring test on tag names and aliases. A hit on an
    // alias shows the alias's show name. When nothing matches, a single row shows kNoResultText.
    const struct {
        const char* text;
        QStringList shown;
    } cases[] = {
        {"裙", {"连衣裙怎么搭", "半身长裙怎么搭"}},
        {"长裙", {"长裙这样穿", "半身长裙怎么搭"}}, // the alias of the first tag, the name of the fourth
        {".", {"T.恤怎么搭"}},                         // a dot is a dot, not any character
        {"(", {SearchSuitTagResultCell::kNoResultText}},
        {"阔腿裤", {"阔腿裤怎么搭"}},
        {"t.恤", {SearchSuitTagResultCell::kNoResultText}}, // case counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from an empty field, so texts do not accumulate.
        erase();
        type(QString::fromUtf8(c.text));
        EXPECT_EQ(overlayRows(), c.shown);
        EXPECT_EQ(overlay()->alpha(), 1);
    }
}

TEST_F(HowToDressScreenTest, HistoryKeepsTheLastThreeTagsOpenedNewestFirstAcrossRestarts)
{
    open();
    // Focusing with an empty history shows the dark overlay without rows.
    bar()->becomeFirstResponder();
    advance(0.3);
    EXPECT_EQ(overlay()->alpha(), 1);
    EXPECT_TRUE(overlayRows().isEmpty());

    // Types the text and taps the first hit, which opens that tag and records it in the history.
    auto openSearchHit = [&](const QString& text) {
        erase();
        type(text);
        auto cell = std::static_pointer_cast<SearchSuitTagResultCell>(screen->cellForRowAtIndexPath(*overlay(), {0, 0}));
        cell->touchInCell();
        runUntilIdle();
    };
    openSearchHit("长裙"); // through the alias
    ASSERT_EQ(openedTags.size(), 1u);
    EXPECT_EQ(openedTags[0].tagName, QStringLiteral("长裙"));
    openSearchHit("阔腿裤");
    // "T." reaches the third tag through its name.
    openSearchHit("T.");
    openSearchHit("长裙"); // again: to the top, not twice
    erase();
    // Erasing the text shows the history: three entries, newest first, with the repeated tag moved
    // to the top.
    EXPECT_EQ(overlayRows(), QStringList({"长裙这样穿", "T.恤怎么搭", "阔腿裤怎么搭"}));
    openSearchHit("半身");
    erase();
    EXPECT_EQ(overlayRows(), QStringList({"半身长裙怎么搭", "长裙这样穿", "T.恤怎么搭"})) << "the oldest went";
    // The saved history holds the same three entries.
    EXPECT_EQ(QOVALocalDataManager::loadHowToDressSearchHistory().size(), 3);

    // A new screen reads the history back with each tag's own name selected.
    auto again = std::make_shared<HowToDressViewController>();
    // A screen that has only been constructed, never shown, already holds the saved history.
    ASSERT_EQ(again->searchHistoryArray.size(), 3);
    EXPECT_EQ(again->searchHistoryArray[1]->suitTagName->tagName, QStringLiteral("连衣裙"));
    // The alias opened earlier is not kept: the reloaded entry selects the tag's main name.
    EXPECT_EQ(again->searchHistoryArray[1]->selectedTagName, again->searchHistoryArray[1]->suitTagName);
}

TEST_F(HowToDressScreenTest, TouchesOutsideEndEditingThenCloseTheOverlayUnlessResultsShow)
{
    open(true);
    // Opened from the search bar: the field takes the keyboard on appearing.
    EXPECT_TRUE(bar()->isEditing());
    advance(0.3);
    EXPECT_EQ(overlay()->alpha(), 1);

    // Results listed: the first touch only hides the keyboard, the second leaves them.
    type("裙");
    // With matches listed, the first touch only ends editing.
    touchOutside();
    EXPECT_FALSE(bar()->isEditing());
    touchOutside();
    advance(0.3);
    // While results show, the second touch keeps the overlay and the typed text.
    EXPECT_EQ(overlay()->alpha(), 1);
    EXPECT_EQ(bar()->text(), QStringLiteral("裙"));

    // No matches: the second touch clears the text and closes the overlay.
    bar()->becomeFirstResponder();
    erase();
    type("没有这个");
    // With no matches, the first touch leaves the overlay up.
    touchOutside();
    EXPECT_EQ(overlay()->alpha(), 1);
    touchOutside();
    advance(0.3);
    EXPECT_EQ(overlay()->alpha(), 0);
    EXPECT_EQ(bar()->text(), QString());
    // The result list is reset to no value at all, not just emptied.
    EXPECT_FALSE(screen->searchResultDataArray.has_value());

    // History only: ending the editing closes it at once.
    bar()->becomeFirstResponder();
    advance(0.3);
    // With only the history shown, a single touch closes the overlay.
    touchOutside();
    advance(0.3);
    EXPECT_EQ(overlay()->alpha(), 0);
}

TEST_F(HowToDressScreenTest, TagsAreDownloadedWhenMissingOrOlderThanTheServiceVersion)
{
    // A download happens when the global tag array is empty, even with equal versions, or when the
    // local version is below the service's. Equal or newer local versions skip it.
    const struct {
        bool empty;
        int local;
        int service;
        bool asks;
    } cases[] = {{true, 4, 4, true}, {false, 3, 4, true}, {false, 4, 4, false}, {false, 5, 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.empty << " " << c.local << " " << c.service);
        // Requests are cleared for each case, so the counts belong to that opening alone.
        transport->clearRequests();
        auto& defaults = base::UserDefaults::standard();
        defaults.setInteger("suitLocalUpdated", c.local);
        defaults.setInteger("suitUpdated", c.service);
        if (c.empty)
            QOVAGlobalInstance::sharedInstance()->allSuitTagArray().clear();
        // Each case opens a new screen in the same fixture; the array emptied in the first case is
        // refilled by that case's download.
        open();
        EXPECT_EQ(tagListRequests(), c.asks ? 1 : 0);
        if (c.asks) {
            // After a download, the local version is raised to the service's, and the four tags
            // are both in memory and saved.
            EXPECT_EQ(defaults.integerForKey("suitLocalUpdated"), c.service);
            EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->allSuitTagArray().size(), 4);
            EXPECT_EQ(QOVALocalDataManager::loadSuitTagsDataFromLocal().size(), 4);
        }
    }
}

TEST_F(HowToDressScreenTest, NewTagsRedoTheSearchOnTheTextStandingInTheField)
{
    open();
    type("阔腿");
    EXPECT_EQ(overlayRows(), QStringList({"阔腿裤怎么搭"}));
    // A tag with a new name and show name stands in for the whole list.
    auto renamed = std::make_shared<QOVASuitTag>(QVariantMap{{"tag", "高腰阔腿裤"}, {"showName", "高腰阔腿裤"}});
    // Calling the download callback directly reruns the search on the text still in the field,
    // this time against the new tags.
    screen->getAllSuitTagArraySuccess({renamed});
    runUntilIdle();
    EXPECT_EQ(overlayRows(), QStringList({"高腰阔腿裤"}));
}

} // namespace
