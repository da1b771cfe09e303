/*
 * Tests the address library, which builds a province, city and county tree from a flat table keyed
 * by region id, and the update that replaces that table with a downloaded one. Every entry of such
 * a table is a map whose keys "0" to "3" hold name, parent id, level and sort key. The library
 * chooses between the shipped file and a table stored through QOVALocalDataManager, guided by the
 * "AddressSyncedVersion" default. Each test starts and ends with that default removed and the
 * stored table emptied, so no case sees another's state. The update test stands in for the network
 * with a closure that counts requests and answers later on the main loop.
 */
#include "storage/QOVAAddressLibrary.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/RegionNames.h"
#include "platform/base/paths.h"
#include "platform/base/user_defaults.h"
#include "storage/QOVALocalDataManager.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Each part is a QVariant so a case can pass a string, a number or a null value and show how
// loosely the loader reads each field.
QVariantMap region(const QVariant& name, const QVariant& parent, const QVariant& level, const QVariant& sort)
{
    return {{"0", name}, {"1", parent}, {"2", level}, {"3", sort}};
}

// The tree as text: "province(city(county,...),...)" in sort order.
QString dump(const QList<std::shared_ptr<AddressItemData>>& items)
{
    // Children are bracketed only when an item has any, so a leaf prints as "id:name" with no
    // "()". Example: "20:市辖区(2:海淀区,1:朝阳区)".
    QStringList parts;
    for (const auto& item : items) {
        QString part = QString::number(item->addressId) + ":" + item->addressName;
        if (!item->subItemsDictionary.isEmpty())
            part += "(" + dump(item->sortedSubItemsArray()) + ")";
        parts << part;
    }
    return parts.join(',');
}

QString dump(const QOVAAddressLibrary& library)
{
    return dump(library.sortedProvinceItemsArray());
}

// A downloaded table: the shipped country and one more province, first in
// sort order.
QVariantMap updatedTable()
{
    // An unreadable resource gives an empty map, which the cases then treat as nothing stored.
    QFile file(base::resourcePath(QStringLiteral("addressLibrary.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QVariantMap table = QJsonDocument::fromJson(file.readAll()).toVariant().toMap();
    // Id 81 is added as a province (parent 0, level 2) with sort key -1, so it sorts before 北京市. A
    // library built from this table has 32 provinces, not 31, which is how the version cases tell
    // the downloaded table from the shipped one.
    table.insert(QStringLiteral("81"), region("新省", 0, 2, -1));
    return table;
}

class AddressLibraryTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // The version default and the stored table both steer loadFromChosenSource and the update,
        // so both are cleared here and again in TearDown.
        defaults().removeObjectForKey("AddressSyncedVersion");
        QOVALocalDataManager::saveAddressInfoToLocal({});
    }
    void TearDown() override
    {
        defaults().removeObjectForKey("AddressSyncedVersion");
        QOVALocalDataManager::saveAddressInfoToLocal({});
        MainLoopTest::TearDown();
    }
    static base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
};

TEST_F(AddressLibraryTest, TheShippedFileHoldsTheWholeCountry)
{
    QOVAAddressLibrary library;
    library.loadFromInitialFile();
    const auto provinces = library.sortedProvinceItemsArray();
    // These counts are fixed by the shipped file: 31 provinces, 342 cities and 2978 counties.
    ASSERT_EQ(provinces.size(), 31);
    EXPECT_EQ(provinces.first()->addressName, "北京市");
    EXPECT_EQ(provinces.last()->addressName, "新疆维吾尔自治区");
    int cities = 0, counties = 0;
    for (const auto& province : provinces) {
        cities += province->subItemsDictionary.size();
        for (const auto& city : province->subItemsDictionary)
            counties += city->subItemsDictionary.size();
    }
    EXPECT_EQ(cities, 342);
    EXPECT_EQ(counties, 2978);

    // The names are joined with no separator, province first.
    EXPECT_EQ(library.getPCCStringWithProvinceId(44, 4403, 440305), "广东省深圳市南山区");
    EXPECT_EQ(library.getPCCStringWithProvinceId(11, 1101, 110101), "北京市市辖区东城区");
    // A county under another city, or a city under another province, is not found.
    EXPECT_EQ(library.getPCCStringWithProvinceId(44, 4403, 110101), "广东省深圳市");
    EXPECT_EQ(library.getPCCStringWithProvinceId(11, 4403, 440305), "北京市");
    // Ids that match nothing give an empty string, not a null one.
    EXPECT_EQ(library.getPCCStringWithProvinceId(0, 0, 0), "");
}

TEST_F(AddressLibraryTest, BuildsTheSameTreeWhateverOrderTheRegionsComeIn)
{
    // Members are read in the order of their names: here counties come first,
    // then cities, then provinces, and in the second table the other way round.
    const QVariantMap childrenFirst = {
        {"1", region("朝阳区", 20, 4, 2)}, {"2", region("海淀区", "20", "4", "1")},
        {"20", region("市辖区", 300, 3, 1)}, {"300", region("北京市", 0, 2, 2)},
        {"301", region("上海市", 0, 2, 1)},
    };
    const QVariantMap parentsFirst = {
        {"1", region("北京市", 0, 2, 2)}, {"2", region("上海市", 0, 2, 1)},
        {"20", region("市辖区", 1, 3, 1)}, {"300", region("朝阳区", 20, 4, 2)},
        {"301", region("海淀区", 20, 4, 1)},
    };
    // Both tables describe the same tree under different ids, so only the ids in the dumps differ.
    QOVAAddressLibrary a;
    a.loadFromDataDict(childrenFirst);
    // Siblings follow their sort key, not their id: 上海市 (sort 1) comes before 北京市 (sort 2), and
    // 海淀区 comes before 朝阳区. Entry "2", given as strings, reads the same as numbers.
    EXPECT_EQ(dump(a), "301:上海市,300:北京市(20:市辖区(2:海淀区,1:朝阳区))");
    QOVAAddressLibrary b;
    b.loadFromDataDict(parentsFirst);
    EXPECT_EQ(dump(b), "2:上海市,1:北京市(20:市辖区(301:海淀区,300:朝阳区))");
}

TEST_F(AddressLibraryTest, IgnoresRegionsItCannotPlace)
{
    const QVariantMap table = {
        {"1", region("甲省", 0, 2, 1)},
        {"10", region("甲市", 1, 3, 1)},
        {"11", region("乙市", 1, 3, 1)}, // equal sort keys: both kept
        {"100", region("甲县", 10, 4, 1)},
        {"101", region("无市县", 99, 4, 1)},     // its city is not in the table
        {"12", region("无省市", 98, 3, 1)},      // its province is not in the table
        {"13", region("丙市", 97, 3, 1)},        // its province has no name
        {"97", region("", 0, 2, 1)},
        {"102", region("无省县", 13, 4, 1)},     // its city's province has no name
        {"2", region("街道", 1, 5, 1)},          // level 5
        {"3", region(QVariant(), 0, 2, 1)},     // no name
        {"4", QVariantList{"乙省", 0, 2, 1}},    // not a dictionary
        {"x", region("坏编号", 0, 2, 1)},        // not an id
        {"5", region(12345, "x", 2, "3")},      // a number as name; a bad parent reads as 0
    };
    // Only ids 1 and 5 become provinces. Id 97 has an empty name, so it is dropped, and with it
    // city 13 and county 102. Entry 5 keeps the number 12345 as its name, and its parent "x" reads
    // as 0.
    QOVAAddressLibrary library;
    library.loadFromDataDict(table);
    QStringList provinces;
    for (const auto& p : library.sortedProvinceItemsArray())
        provinces << QString::number(p->addressId) + ":" + p->addressName;
    EXPECT_EQ(provinces, QStringList({"1:甲省", "5:12345"}));
    const auto province = library.addressDictionary.value(1);
    ASSERT_TRUE(province);
    // Cities 10 and 11 share a sort key and both stay. Cities 12 and 13 have no usable province,
    // so province 1 has exactly two cities.
    EXPECT_EQ(province->subItemsDictionary.keys().size(), 2);
    EXPECT_TRUE(province->subItemsDictionary.contains(10) && province->subItemsDictionary.contains(11));
    EXPECT_EQ(province->subItemsDictionary.value(10)->subItemsDictionary.keys(), QList<int>({100}));
    EXPECT_EQ(province->subItemsDictionary.value(10)->description(), "甲市");
}

TEST_F(AddressLibraryTest, ChoosesTheDownloadedTableOnlyFromVersion2AndWhenItIsStored)
{
    const QVariantMap downloaded = updatedTable();
    // builtNothing holds a city whose province 7 is absent and an entry whose key is not a number,
    // so it builds no province. tooSmall builds one province, fewer than the shipped 31.
    const QVariantMap builtNothing = {{"81", region("新省", 7, 3, 1)}, {"x", region("无", 0, 2, 1)}};
    const QVariantMap tooSmall = {{"81", region("新省", 0, 2, -1)}};
    struct Case {
        const char* name;
        int storedVersion;
        QVariantMap table;
        const char* firstProvince;
        bool tableKept;
    };
    const Case cases[] = {
        {"version 0", 0, downloaded, "北京市", true},
        {"version 1", 1, downloaded, "北京市", true},
        {"version 2", 2, downloaded, "新省", true},
        {"version 6", 6, downloaded, "新省", true},
        {"nothing stored", 6, {}, "北京市", false},
        {"a table that builds nothing", 6, builtNothing, "北京市", false},
        {"a table short of provinces", 6, tooSmall, "北京市", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setInteger("AddressSyncedVersion", c.storedVersion);
        QOVALocalDataManager::saveAddressInfoToLocal(c.table);
        QOVAAddressLibrary library;
        library.loadFromChosenSource();
        // 32 provinces means the downloaded table was used, 31 the shipped file.
        ASSERT_EQ(library.sortedProvinceItemsArray().size(), c.firstProvince == QByteArray("新省") ? 32 : 31);
        EXPECT_EQ(library.sortedProvinceItemsArray().first()->addressName, c.firstProvince);
        // A table that is no country is dropped with its version: the next
        // announcement asks again.
        const auto stored = QOVALocalDataManager::loadAddressUpdatedDictionary();
        EXPECT_EQ(stored && !stored->isEmpty(), c.tableKept);
        // The version default must be gone only where a non-empty table was stored and then
        // rejected. In the "nothing stored" case it is not checked.
        if (!c.table.isEmpty() && !c.tableKept)
            EXPECT_FALSE(defaults().objectForKey("AddressSyncedVersion").isValid());
    }
}

TEST_F(AddressLibraryTest, UpdatesOnlyOnceARunAndOnlyToAGreaterVersion)
{
    const QVariantMap table = updatedTable();
    const QVariantMap tooSmall = {{"81", region("新省", 0, 2, 1)}};
    const QVariantMap builtNothing = {{"81", region("新区", 8100, 4, 1)}};
    struct Case {
        const char* name;
        int stored;
        int announced;
        bool fails;
        QVariantMap reply;
        int requests;
        int storedAfter;
        bool tableStored;
    };
    // A request goes out only when the announced version is greater than the stored one. A failed
    // request, an empty reply or a reply that is no country leaves version 5 stored and no table.
    const Case cases[] = {
        {"same version", 5, 5, false, table, 0, 5, false},
        {"older version", 5, 4, false, table, 0, 5, false},
        {"newer version", 5, 6, false, table, 1, 6, true},
        {"nothing stored yet", 0, 3, false, table, 1, 3, true},
        {"request fails", 5, 6, true, table, 1, 5, false},
        {"empty table", 5, 6, false, {}, 1, 5, false},
        {"a table that builds nothing", 5, 6, false, builtNothing, 1, 5, false},
        {"a table short of provinces", 5, 6, false, tooSmall, 1, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setInteger("AddressSyncedVersion", c.stored);
        QOVALocalDataManager::saveAddressInfoToLocal({});
        int requests = 0;
        // The closure replaces the network call. It counts each request and posts its answer to
        // the main loop, so the answer arrives only after both sync calls. block is captured by
        // value because the outer call returns before the posted one runs.
        AddressLibraryUpdate update([&](DotNetBlock block) {
            ++requests;
            base::onMain([&, block] {
                if (c.fails)
                    block({}, net::Error{"NSURLErrorDomain", -1001, "timed out"});
                else
                    block(c.reply, std::nullopt);
            });
        });
        update.sync(c.announced);
        // Only the run's first announcement counts. In "same version", sync(5) fetches nothing and
        // sync(6) fetches nothing either, so requests stays 0. In "newer version" the stored
        // version becomes 6, never 7.
        update.sync(c.announced + 1); // a second announcement in the same run
        // Runs the posted answers, so the checks below see the finished update.
        runUntilIdle();
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(defaults().integerForKey("AddressSyncedVersion"), c.storedAfter);
        const auto stored = QOVALocalDataManager::loadAddressUpdatedDictionary();
        EXPECT_EQ(stored && !stored->isEmpty(), c.tableStored);
    }
}

TEST_F(AddressLibraryTest, AnswersRegionNamesForRecordsOnceInstalled)
{
    // Installing hooks the library into lookUpRegionNames and the API manager's address sync. Both
    // hooks are reset to null at the end so later tests run without them.
    QOVAAddressLibrary::install();
    const RegionNames found = lookUpRegionNames(44, 4403, 440305);
    EXPECT_EQ(found.province, "广东省");
    EXPECT_EQ(found.city, "深圳市");
    EXPECT_EQ(found.county, "南山区");
    // City 1101 is not under province 44, so only the province is found. City and county come back
    // null, not as empty strings.
    const RegionNames partly = lookUpRegionNames(44, 1101, 440305);
    EXPECT_EQ(partly.province, "广东省");
    EXPECT_TRUE(partly.city.isNull());
    EXPECT_TRUE(partly.county.isNull());
    setRegionNameLookup(nullptr);
    QOVADotNetAPIManager::setAddressLibrarySync(nullptr);
}

} // namespace
