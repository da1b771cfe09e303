/*
 * Tests the tag calls of the API manager and its men's hot-category call. Each row names a call,
 * the expected service method and parameters, a stored fixture reply, and checks on what the block
 * received. The loop runs the rows one at a time and expects every block to be called once, on the
 * main thread, without an error. Further tests send an error reply that still holds lists, a
 * success reply missing one list, and calls without a block.
 */
#include "core/QOVATagData.h"
#include "tests/api/service_table.h"

namespace {

using Manager = QOVADotNetAPIManager;
using servicetest::Calls;
using servicetest::emptyList;
using servicetest::ErrorCase;
using servicetest::noData;
using servicetest::Row;
using servicetest::serviceFixture;

// All behaviour comes from the ServiceTableTest base: reply, runRows, runUntilIdle,
// expectEachFails and the scripted transport.
class TagServiceTest : public servicetest::ServiceTableTest {};

TEST_F(TagServiceTest, EveryOperationSendsItsParametersAndReadsItsReply)
{
    Calls calls;
    QList<std::shared_ptr<QOVATagTypeData>> types;
    QList<std::shared_ptr<QOVASuitTag>> suitTags;
    QList<std::shared_ptr<QOVASuitTagCombination>> combinations;
    QList<std::shared_ptr<QOVABodyFitTag>> bodyFit;
    QStringList names;
    QList<std::shared_ptr<QOVACategoryData>> categories;
    // Each row's block stores its lists in the locals above, and the row's last lambda reads them
    // after the reply has been handled.
    const QList<Row> rows{
        {"tag types",
         [&] {
             Manager::getTagsWithBlock([&](const auto& list, const auto& e) {
                 calls(e);
                 types = list;
             });
         },
         "tag.getList",
         {},
         serviceFixture("tag.getList"),
         [&] {
             ASSERT_EQ(types.size(), 2);
             EXPECT_EQ(types.at(0)->typeName, "品类") << "key 0 first";
         }},
        {"hot outfit tags",
         [&] {
             // One reply fills three lists, and the block gets them together with the error.
             Manager::getHotSuitTagList([&](const auto& hot, const auto& c, const auto& b, const auto& e) {
                 calls(e);
                 suitTags = hot;
                 combinations = c;
                 bodyFit = b;
             });
         },
         "tag.getHotSuitList",
         {},
         serviceFixture("tag.getHotSuitList"),
         [&] {
             ASSERT_EQ(suitTags.size(), 2);
             EXPECT_EQ(suitTags.at(0)->suitTagName->tagName, "通勤");
             ASSERT_EQ(combinations.size(), 1);
             EXPECT_EQ(combinations.at(0)->keyPoint, "上松下紧");
             ASSERT_EQ(bodyFit.size(), 1);
             EXPECT_EQ(bodyFit.at(0)->tagName, "梨形身材");
         }},
        {"all outfit tags",
         [&] {
             Manager::getAllSuitTagList([&](const auto& list, const auto& e) {
                 calls(e);
                 suitTags = list;
             });
         },
         "tag.getSuitList",
         {},
         serviceFixture("tag.getSuitList"),
         [&] { EXPECT_EQ(suitTags.size(), 3); }},
        {"hot tag names",
         [&] {
             // This call uses the same service method as getAllSuitTagList but hands the block
             // only the tag names.
             Manager::getTagSuitList([&](const QStringList& list, const auto& e) {
                 calls(e);
                 names = list;
             });
         },
         "tag.getSuitList",
         {},
         serviceFixture("tag.getSuitList"),
         [&] { EXPECT_EQ(names, QStringList({"A", "B"})) << "entries without a tag skipped"; }},
        {"men's hot categories",
         [&] {
             Manager::getMenHotStyleListWithBlock([&](const auto& list, const auto& e) {
                 calls(e);
                 categories = list;
             });
         },
         "category.getHot",
         {"appType=2"},
         serviceFixture("category.getHot"),
         [&] {
             ASSERT_EQ(categories.size(), 1) << "1003 left out";
             EXPECT_EQ(categories.at(0)->categoryId, 7);
         }},
    };
    // Running rows singly lets calls be reset between them and lets a failure name its row.
    for (const Row& row : rows) {
        calls.reset();
        runRows({row});
        EXPECT_EQ(calls.count, 1) << row.name;
        EXPECT_TRUE(calls.onMain) << row.name;
        EXPECT_FALSE(calls.error.has_value()) << row.name;
    }
}

TEST_F(TagServiceTest, ErrorShapesReadNothing)
{
    // Each case must report the error and hand its block only empty lists.
    const QList<ErrorCase> cases = {
        {"tag types", [&](Calls& c) { Manager::getTagsWithBlock(emptyList(c)); }},
        {"hot tags", [](Calls& c) {
             Manager::getHotSuitTagList([&c](const auto& h, const auto& co, const auto& b, const auto& e) {
                 c(e);
                 EXPECT_TRUE(h.isEmpty());
                 EXPECT_TRUE(co.isEmpty());
                 EXPECT_TRUE(b.isEmpty());
             });
         }},
        {"all tags", [&](Calls& c) { Manager::getAllSuitTagList(emptyList(c)); }},
        {"hot tag names", [&](Calls& c) { Manager::getTagSuitList(emptyList(c)); }},
        {"categories", [&](Calls& c) { Manager::getMenHotStyleListWithBlock(emptyList(c)); }},
    };
    // The error reply carries lists too: none of them may be read.
    const QByteArray errorWithLists =
        R"({"result":4,"msg":{"message":"m"},"data":{"tags":{"0":{}},"hotList":{"0":{}},"list":{"0":{}},"hot":{"0":{"tag":"A"}},"hotCategoryList":{"0":{}}}})";
    // Every case gets the same reply and must fail with the result code 4 that the reply carries.
    expectEachFails(cases, errorWithLists, 4);
}

TEST_F(TagServiceTest, MissingListsAndMissingBlocks)
{
    // Without combinations the other two lists are still read.
    reply(R"({"result":0,"data":{"hotList":{"0":{"tag":"通勤"}},"bodyOutfit":{"0":{"tag":"梨形身材"}}}})");
    // Starting at -1 shows whether the block set a count at all.
    int hot = -1, combinations = -1, bodyFit = -1;
    Manager::getHotSuitTagList([&](const auto& h, const auto& c, const auto& b, const auto&) {
        hot = int(h.size());
        combinations = int(c.size());
        bodyFit = int(b.size());
    });
    runUntilIdle();
    EXPECT_EQ(hot, 1);
    EXPECT_EQ(combinations, 0);
    EXPECT_EQ(bodyFit, 1);

    // The hot tag names are not asked for without a block; the others are.
    transport->clearRequests();
    // The count stays 0 after clearRequests: without a block this call sends nothing.
    Manager::getTagSuitList(nullptr);
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 0);
    reply(serviceFixture("tag.getList"));
    Manager::getTagsWithBlock(nullptr);
    runUntilIdle();
    // Unlike getTagSuitList, getTagsWithBlock sends its request even with a null block.
    EXPECT_EQ(transport->requestCount(), 1);
}

} // namespace
