// The runway brand index: letters and "#", the order within a section, the
// cache, rows of three and the pages a brand opens.

#include "tests/content/runway_support.h"

#include "content/runway/TStageBrandListViewController.h"

#include "core/QOVAUserData.h"
#include "platform/views/label.h"
#include "platform/views/touch_simulator.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using Index = TStageBrandListViewController;
using runwaytest::keyed;
using runwaytest::okReply;

// An invalid nickname leaves the "username" key out, which gives a brand with no nickname. The
// default type is 8.
QVariantMap brand(qint64 id, const QVariant& nickname, int type = 8)
{
    QVariantMap b{{"userId", id}, {"userType", type}, {"avatar", QStringLiteral("http://127.0.0.1:8080/img/c/brand/B/%1.png").arg(id)}};
    if (nickname.isValid())
        b.insert("username", nickname);
    return b;
}

QByteArray brandsReply(const QVariantList& brands)
{
    return okReply({{"list", keyed(brands)}});
}

// "-" stands in for a missing nickname so order checks can see where unnamed brands land.
QStringList names(const QList<std::shared_ptr<QOVAUserData>>& group)
{
    QStringList out;
    for (const auto& b : group)
        out << (b->userNickname.isEmpty() ? QStringLiteral("-") : b->userNickname);
    return out;
}

// The brand cache is cleared before and after each test, so a list cached by one test never shows
// in the next.
class RunwayBrandIndexTest : public runwaytest::RunwayScreenTest {
protected:
    void SetUp() override
    {
        RunwayScreenTest::SetUp();
        QOVALocalDataManager::cleanTStageBrandCache();
    }
    void TearDown() override
    {
        QOVALocalDataManager::cleanTStageBrandCache();
        RunwayScreenTest::TearDown();
    }
    // The answer is set before construction because showing the screen sends the brand list
    // request.
    std::shared_ptr<Index> open(const QVariantList& brands)
    {
        answer("tstage.getBrandList", brandsReply(brands));
        auto index = std::make_shared<Index>();
        show(index);
        runUntilIdle();
        return index;
    }
};

TEST_F(RunwayBrandIndexTest, LettersIgnoreCaseAndEverythingElseGoesUnderHashLast)
{
    // Nine brands: Acorn and azure share A regardless of case, bold goes under B, and Zeta under
    // Z. The digit-led, Chinese, accented, full-width and unnamed ones make the five under "#".
    auto index = open({brand(1, "azure"), brand(2, "2nd Line"), brand(3, "Acorn"), brand(4, "Zeta"), brand(5, "秋之屋"),
                       brand(6, QStringLiteral("Éclat")), brand(7, QStringLiteral("Ｆull")), brand(8, QVariant()),
                       brand(9, "bold")});
    EXPECT_EQ(method(), "tstage.getBrandList");
    EXPECT_EQ(index->brandIndexArray, (QStringList{"A", "B", "Z", "#"}));
    ASSERT_EQ(index->brandArray.size(), 4);
    // Acorn sorts before azure, so case is ignored within a section.
    EXPECT_EQ(names(index->brandArray.at(0)), (QStringList{"Acorn", "azure"}));
    // Digits, Chinese, accented and full-width letters; no nickname last.
    EXPECT_EQ(names(index->brandArray.at(3)).size(), 5);
    EXPECT_EQ(names(index->brandArray.at(3)).last(), "-");
    EXPECT_TRUE(names(index->brandArray.at(3)).contains("2nd Line"));
    auto table = index->tableView.lock();
    EXPECT_EQ(index->sectionIndexTitlesForTableView(*table), index->brandIndexArray);
}

TEST_F(RunwayBrandIndexTest, NamesSortCaseInsensitivelyWithNumbersByValue)
{
    const struct {
        const char* a;
        const char* b;
    } before[] = {{"Look 9", "Look 10"}, {"look 2", "LOOK 3"}, {"Alpha", "alpha2"}, {"A2", "a10"}, {"Look", "Look 1"}};
    for (const auto& c : before) {
        EXPECT_TRUE(Index::nicknameLess(QString::fromUtf8(c.a), QString::fromUtf8(c.b))) << c.a << " < " << c.b;
        EXPECT_FALSE(Index::nicknameLess(QString::fromUtf8(c.b), QString::fromUtf8(c.a))) << c.b << " !< " << c.a;
    }
    EXPECT_TRUE(Index::nicknameLess("秋", QString())) << "no nickname sorts last";
    // Two empty nicknames are not less than each other, which keeps the order strict.
    EXPECT_FALSE(Index::nicknameLess(QString(), QString()));
    auto index = open({brand(1, "Look 10"), brand(2, "Look 9"), brand(3, "look 1")});
    EXPECT_EQ(names(index->brandArray.at(0)), (QStringList{"look 1", "Look 9", "Look 10"}));
}

TEST_F(RunwayBrandIndexTest, AllChineseNamesMakeOneHashSection)
{
    auto index = open({brand(1, "秋之屋"), brand(2, "云裳")});
    EXPECT_EQ(index->brandIndexArray, QStringList{"#"});
}

TEST_F(RunwayBrandIndexTest, TheCacheShowsAtOnceAndAnEmptyReplyEmptiesTheScreenButKeepsIt)
{
    // The first open stores A, B, C in the cache. A new index reads it in its constructor, before
    // any view loads.
    open({brand(1, "Acorn"), brand(2, "Bold"), brand(3, "Chic")});
    auto later = std::make_shared<Index>();
    EXPECT_EQ(later->brandIndexArray, (QStringList{"A", "B", "C"})) << "from the cache before the view loads";
    // An empty reply empties the shown lists but leaves the cache, as the plainly constructed
    // `third` shows.
    answer("tstage.getBrandList", brandsReply({}));
    show(later);
    runUntilIdle();
    EXPECT_TRUE(later->brandArray.isEmpty());
    EXPECT_TRUE(later->brandIndexArray.isEmpty());
    Index third;
    EXPECT_EQ(third.brandIndexArray, (QStringList{"A", "B", "C"})) << "the cache was kept";

    // A service error shows its message as a tip and keeps the cached letters.
    answer("tstage.getBrandList", feedstest::serviceError(QStringLiteral("稍后再试")));
    auto failed = std::make_shared<Index>();
    show(failed);
    runUntilIdle();
    EXPECT_EQ(presenter->tips, QStringList{"稍后再试"});
    EXPECT_EQ(failed->brandIndexArray, (QStringList{"A", "B", "C"}));
}

TEST_F(RunwayBrandIndexTest, FourBrandsMakeARowOfThreeAndARowOfOne)
{
    auto index = open({brand(1, "Aa"), brand(2, "Ab"), brand(3, "Ac"), brand(4, "Ad")});
    auto table = index->tableView.lock();
    // Four brands in one section make ⌈4/3⌉ = 2 rows. The second row shows position 0 and hides 1
    // and 2.
    ASSERT_EQ(index->numberOfRowsInSection(*table, 0), 2);
    auto second = std::dynamic_pointer_cast<TStageBrandListCell>(index->cellForRowAtIndexPath(*table, {0, 1}));
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->brandImages[0]->isHidden());
    EXPECT_TRUE(second->brandImages[1]->isHidden());
    EXPECT_TRUE(second->brandImages[2]->isHidden());
    EXPECT_TRUE(second->brandNameLabels[2]->isHidden());
    EXPECT_EQ(second->brandNameLabels[0]->text(), "Ad");
    // The reused row shows its positions again with three brands.
    auto first = std::dynamic_pointer_cast<TStageBrandListCell>(index->cellForRowAtIndexPath(*table, {0, 0}));
    second->setBrandDataArray(first->brandDataArray);
    EXPECT_FALSE(second->brandImages[2]->isHidden());
    // At 375 wide: 82 × 375 / 320 ≈ 96.09, plus 42 ≈ 138.09.
    EXPECT_DOUBLE_EQ(index->heightForRowAtIndexPath(*table, {0, 0}), 82 * 375 / 320.0 + 42);
    EXPECT_DOUBLE_EQ(index->heightForHeaderInSection(*table, 0), 20);
}

TEST_F(RunwayBrandIndexTest, ABrandOpensThePageOfItsTypeAndReservedIdsNothing)
{
    QStringList opened;
    auto& d = screens::directory();
    d.content.star.fill([&](qint64 id, int type) -> screens::Screen {
        opened << QStringLiteral("star %1 %2").arg(id).arg(type);
        return nullptr;
    });
    d.content.brandStar.fill([&](qint64 id, int type) -> screens::Screen {
        opened << QStringLiteral("brand %1 %2").arg(id).arg(type);
        return nullptr;
    });
    d.profile.shopkeeperProfile.fill([&](qint64 id) -> screens::Screen {
        opened << QStringLiteral("shop %1").arg(id);
        return nullptr;
    });
    d.profile.diary.fill([&](qint64 id) -> screens::Screen {
        opened << QStringLiteral("diary %1").arg(id);
        return nullptr;
    });
    // Sorted, section A holds ids 11, 12, 13 and section B holds 14, 15, 1000000000. Tapping all
    // six should open five pages; type 8 opens the brand page, 2 and 4 the star page, 16 the
    // shopkeeper profile and 1 the diary. Id 1000000000 opens nothing.
    auto index = open({brand(11, "Aa", 8), brand(12, "Ab", 2), brand(13, "Ac", 4), brand(14, "Ba", 16), brand(15, "Bb", 1),
                       brand(1000000000, "Bc", 8)});
    auto table = index->tableView.lock();
    // Lays the table out so that the table itself has cells to hand back.
    table->layoutIfNeeded();
    auto rowA = std::dynamic_pointer_cast<TStageBrandListCell>(table->cellForRowAtIndexPath({0, 0}));
    auto rowB = std::dynamic_pointer_cast<TStageBrandListCell>(table->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(rowA && rowB);
    ui::TouchSimulator touch(window);
    for (int i = 0; i < 3; ++i)
        touch.tap(*rowA->brandImages[i]);
    for (int i = 0; i < 3; ++i)
        touch.tap(*rowB->brandImages[i]);
    EXPECT_EQ(opened, (QStringList{"brand 11 8", "star 12 2", "star 13 4", "shop 14", "diary 15"}));

    // The centre of a row of two opens the second; the hidden right takes no tap.
    auto two = open({brand(21, "Xa"), brand(22, "Xb")});
    auto row = std::dynamic_pointer_cast<TStageBrandListCell>(two->tableView.lock()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    opened.clear();
    touch.tap(*row->brandImages[1]);
    // Position 2 is hidden in a row of two, so this call opens nothing.
    row->tapInBrandView(2);
    EXPECT_EQ(opened, QStringList{"brand 22 8"});
}

} // namespace
