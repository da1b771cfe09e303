// The photo tag picker: where its library comes from, choosing up to five
// tags, the rows of three and the section index.

#include "outfits/detail/AddingTagsCell.h"
#include "outfits/detail/AddingTagsViewController.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVATagData.h"
#include "platform/base/user_defaults.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/touch_simulator.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using feedstest::serviceError;

// A library of `types` types with the given tag counts; tag names repeat
// across types when `sharedName` is set.
QList<std::shared_ptr<QOVATagTypeData>> library(const QList<int>& counts, const QString& sharedName = {})
{
    // Checks the photo tag picker over a tag library either saved to the local cache or served by
    // "tag.getList". library() builds the cached library; the fixture clears that cache and sets
    // both version counters to 0 before and after each test, because the screen picks the cache or
    // the service by comparing "tagsLocalUpdated" with "tagsUpdated". open() pushes the screen
    // over a fresh root with the given names already chosen, and stores whatever names the screen
    // hands back in `passed`. cell() brings a row into view before fetching it, and tagButton()
    // and checked() read one of a row's three slots through its subview tags.
    QList<std::shared_ptr<QOVATagTypeData>> types;
    // Ids run on across types, so counts {7, 3, 1} give ids 1–7, 8–10 and 11.
    int id = 1;
    for (int t = 0; t < counts.size(); ++t) {
        auto type = std::make_shared<QOVATagTypeData>();
        type->categoryId = t + 1;
        type->typeName = AddingTagsViewController::sectionTitle(t);
        for (int i = 0; i < counts.at(t); ++i) {
            auto tag = std::make_shared<QOVATagData>();
            tag->tagId = id++;
            // Only the first tag of each type takes the shared name; the rest are numbered by id.
            tag->tagName = (i == 0 && !sharedName.isEmpty()) ? sharedName : QStringLiteral("标签%1").arg(tag->tagId);
            tag->tagPicUrl = QStringLiteral("http://127.0.0.1:8080/img/g/dress/f5f0e6/%1-0.jpg").arg(tag->tagId);
            type->fixTagsArray << tag;
        }
        types << type;
    }
    return types;
}

class PhotoTagsTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        QOVALocalDataManager::cleanTagsTypeDataCache();
        setVersions(0, 0);
    }
    void TearDown() override
    {
        QOVALocalDataManager::cleanTagsTypeDataCache();
        setVersions(0, 0);
        FeedsScreenTest::TearDown();
    }
    static void setVersions(qint64 local, qint64 service)
    {
        auto& d = base::UserDefaults::standard();
        d.setInteger("tagsLocalUpdated", local);
        d.setInteger("tagsUpdated", service);
    }
    std::shared_ptr<AddingTagsViewController> open(const QSet<QString>& preselected = {})
    {
        auto screen = std::make_shared<AddingTagsViewController>();
        screen->setSelectedTags(preselected);
        // `passed` stays empty unless the screen reports, which lets a test tell "nothing
        // reported" from "an empty set reported".
        screen->setDelegate([this](const QSet<QString>& names) { passed = names; });
        root = std::make_shared<QOVAViewController>();
        show(root);
        nav->pushViewController(screen, false);
        runUntilIdle();
        advance(0.5);
        return screen;
    }
    std::shared_ptr<AddingTagsCell> cell(const std::shared_ptr<AddingTagsViewController>& screen, int section, int row)
    {
        auto table = screen->tableView.lock();
        // Scrolled to the top first, so the row's cell exists when it is fetched.
        table->scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Top, false);
        runUntilIdle();
        return std::dynamic_pointer_cast<AddingTagsCell>(table->cellForRowAtIndexPath({section, row}));
    }
    static std::shared_ptr<ui::Button> tagButton(const AddingTagsCell& c, int slot)
    {
        return std::dynamic_pointer_cast<ui::Button>(c.tagsContentViewArray.at(size_t(slot))->viewWithTag(AddingTagsCell::kButtonTag));
    }
    static bool checked(const AddingTagsCell& c, int slot)
    {
        return !c.tagsContentViewArray.at(size_t(slot))->viewWithTag(AddingTagsCell::kCheckTag)->isHidden();
    }

    std::shared_ptr<QOVAViewController> root;
    std::optional<QSet<QString>> passed;
};

TEST_F(PhotoTagsTest, TheCachedLibraryServesWhileItIsAsNewAsTheServices)
{
    // The cache is used while the local version is at least the service version. A higher service
    // version or an empty cache fetches the six-type fixture instead.
    const struct {
        const char* name;
        bool cached;
        qint64 local, service;
        bool asks;
    } cases[] = {
        {"cached, same version", true, 4, 4, false},
        {"cached, local newer", true, 5, 4, false},
        {"cached, service one higher", true, 4, 5, true},
        {"nothing cached", false, 4, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QOVALocalDataManager::cleanTagsTypeDataCache();
        if (c.cached)
            QOVALocalDataManager::saveTagsTypeDataToLocal(library({2}));
        setVersions(c.local, c.service);
        // Cleared so that sent() counts only this case's requests.
        transport->clearRequests();
        answer("tag.getList", testsupport::readFixture("service/tag.getList-six-types.json"));
        auto screen = open();
        EXPECT_EQ(sent("tag.getList"), c.asks ? 1 : 0);
        EXPECT_EQ(screen->tagTypeArray.size(), c.asks ? 6 : 1);
        EXPECT_FALSE(screen->waitingView()->isLoading());
        if (c.asks) {
            // After a fetch, the local version takes the service version and the cache holds the
            // six fetched types.
            EXPECT_EQ(base::UserDefaults::standard().integerForKey("tagsLocalUpdated"), c.service);
            EXPECT_EQ(QOVALocalDataManager::loadTagsTypeDataFromLocal().size(), 6);
        }
    }
}

TEST_F(PhotoTagsTest, AFailedLibraryTipsAndLeavesTheOldCopyAndTheTableAlone)
{
    QOVALocalDataManager::saveTagsTypeDataToLocal(library({2}));
    // Service version 2 against local 1 forces a fetch, which then fails.
    setVersions(1, 2);
    reply(serviceError("标签加载失败"));
    auto screen = open();
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("标签加载失败")});
    EXPECT_TRUE(screen->tagTypeArray.isEmpty());
    EXPECT_EQ(screen->tableView.lock()->numberOfSections(), 0);
    EXPECT_FALSE(screen->waitingView()->isLoading());
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("tagsLocalUpdated"), 1);
    EXPECT_EQ(QOVALocalDataManager::loadTagsTypeDataFromLocal().size(), 1);
}

TEST_F(PhotoTagsTest, RowsOfThreeAndTheIndexNeverPastTheLastSection)
{
    QOVALocalDataManager::saveTagsTypeDataToLocal(library({7, 3, 1}));
    auto screen = open();
    auto table = screen->tableView.lock();
    ASSERT_EQ(table->numberOfSections(), 3);
    // Three tags to a row: 7 tags give 3 rows, 3 give 1 and 1 gives 1.
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    EXPECT_EQ(table->numberOfRowsInSection(2), 1);
    // The third row of section 0 holds only the seventh tag, so its second and third slots are
    // hidden.
    auto last = cell(screen, 0, 2);
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->tagsContentViewArray.at(0)->isHidden());
    EXPECT_TRUE(last->tagsContentViewArray.at(1)->isHidden());
    EXPECT_TRUE(last->tagsContentViewArray.at(2)->isHidden());

    const struct {
        int index, sections, section;
    } clamps[] = {{0, 3, 0}, {2, 3, 2}, {5, 3, 2}, {5, 6, 5}, {3, 0, 0}, {-1, 3, 0}};
    for (const auto& c : clamps)
        EXPECT_EQ(AddingTagsViewController::sectionForIndex(c.index, c.sections), c.section) << c.index << " of " << c.sections;
    EXPECT_EQ(screen->sectionForSectionIndexTitle(*table, QStringLiteral("饰"), 5), 2);
    // The index titles are the fixed type list, whatever types were loaded.
    EXPECT_EQ(screen->sectionIndexTitlesForTableView(*table), AddingTagsViewController::typeArray());
}

TEST_F(PhotoTagsTest, AtMostFiveTagsAndEqualNamesShareOneChoice)
{
    QOVALocalDataManager::saveTagsTypeDataToLocal(library({6, 6}, QStringLiteral("连衣裙")));
    auto screen = open();
    ui::TouchSimulator fingers(window);
    auto first = cell(screen, 0, 0);
    // Three tags from the first row and two from the second reach the limit of five.
    for (int slot = 0; slot < 3; ++slot)
        fingers.tap(*tagButton(*first, slot));
    auto second = cell(screen, 0, 1);
    fingers.tap(*tagButton(*second, 0));
    fingers.tap(*tagButton(*second, 1));
    EXPECT_EQ(screen->selectedTags.size(), 5);
    EXPECT_TRUE(presenter->tips.isEmpty());
    // A sixth choice is refused with a tip and its slot stays unchecked.
    fingers.tap(*tagButton(*second, 2));
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("每张照片最多5个标签哦"));
    EXPECT_FALSE(checked(*second, 2));
    fingers.tap(*tagButton(*second, 1)); // a chosen one still unchooses
    EXPECT_FALSE(checked(*second, 1));
    EXPECT_EQ(screen->selectedTags.size(), 4);

    // "连衣裙" (first of both types) was chosen in the first type: the
    // second type's row shows it chosen when laid out.
    // A row on screen keeps its marks until it is laid out again.
    screen->tableView.lock()->reloadData();
    auto other = cell(screen, 1, 0);
    EXPECT_TRUE(checked(*other, 0));
    EXPECT_FALSE(checked(*other, 1));
    EXPECT_FALSE(savePicture("publish_tags.png").isEmpty());

    ui::Button button;
    // The right bar button hands the whole chosen set, including the shared name, to the delegate.
    screen->naviBarRightPressed(button);
    ASSERT_TRUE(passed);
    EXPECT_EQ(*passed, screen->selectedTags);
    EXPECT_TRUE(passed->contains(QStringLiteral("连衣裙")));
}

TEST_F(PhotoTagsTest, BackTellsNothing)
{
    QOVALocalDataManager::saveTagsTypeDataToLocal(library({3}));
    auto screen = open({QStringLiteral("标签1")});
    // A preselected name shows checked when its row is laid out.
    EXPECT_TRUE(checked(*cell(screen, 0, 0), 0));
    ui::Button button;
    // Going back pops to the root without calling the delegate.
    screen->naviBarLeftPressed(button);
    advance(1);
    EXPECT_FALSE(passed);
    EXPECT_EQ(nav->topViewController(), root);
}

} // namespace
