/*
 * Tests the talent calls of the API manager through a service table. Each row calls one operation,
 * checks the service method, the page and filter parameters, and what its block received. The list
 * rows compare talents by userId, in the order they were given, so the checks cover the sort as
 * well as the content. The error tests expect code 3 with empty data, empty lists and rank 0, and
 * they show that an empty data object is a success with no talents.
 */
#include "core/QOVATalentData.h"
#include "tests/api/service_table.h"
#include "tests/support/record_ids.h"

namespace {

using Manager = QOVADotNetAPIManager;
using servicetest::Calls;
using servicetest::emptyList;
using servicetest::ErrorCase;
using servicetest::noData;
using servicetest::Row;
using servicetest::serviceFixture;

class TalentServiceTest : public servicetest::ServiceTableTest {};

// Turns a list into the talents' userIds in list order, so a check compares order as well as
// membership.
QList<qint64> userIds(const QList<std::shared_ptr<QOVATalentData>>& list)
{
    return testsupport::idsOf(list, &QOVATalentData::userId);
}

TEST_F(TalentServiceTest, EveryOperationSendsItsParametersAndReadsItsReply)
{
    Calls calls;
    QVariantMap data;
    QList<std::shared_ptr<QOVATalentData>> talents;
    // Starts at -1 so a block that sets 0, as the overall ranking does, can be told from one that
    // never ran.
    int rank = -1;
    auto keep = [&](const QVariantMap& d, const auto& e) {
        calls(e);
        data = d;
    };
    auto keepTalents = [&](const auto& list, const auto& e) {
        calls(e);
        talents = list;
    };
    // The ranking calls also pass the rank, which is kept beside the list.
    auto keepRanking = [&](const auto& list, int r, const auto& e) {
        calls(e);
        talents = list;
        rank = r;
    };
    const QList<Row> rows{
        {"talent square", [&] { Manager::getTalentSquareWithBlock(keep); }, "talent.square", {},
         serviceFixture("talent.square"), [&] { EXPECT_TRUE(data.contains("styles")); }},
        {"application status", [&] { Manager::getApplyTalentStatusWithBlock(keep); }, "talent.getApplyStatus", {},
         serviceFixture("talent.getApplyStatus"), [&] { EXPECT_EQ(data.value("status"), QVariant(qlonglong(2))); }},
        {"apply", [&] { Manager::applyTalentWithBlock(keep); }, "talent.apply", {}, serviceFixture("talent.apply"), {}},
        {"newest talents",
         [&] { Manager::getTalentNewListWithPage(1, 20, keepTalents); },
         "talent.getNewUserList",
         {"page=1", "pageSize=20"},
         serviceFixture("talent.getNewUserList"),
         [&] {
             // The latest talent first; equal times by "sort", the highest first;
             // the keys are the (64-bit) ids.
             EXPECT_EQ(userIds(talents), QList<qint64>({5, 9007199254740993LL, 8}));
         }},
        {"weekly ranking",
         [&] { Manager::getTalentWeekyListWithPage(2, 20, keepRanking); },
         "talent.getWeekTopUserList",
         {"page=2", "pageSize=20"},
         serviceFixture("talent.getWeekTopUserList"),
         [&] {
             // Both the ids and the rank of 12 come from the stored weekly fixture.
             EXPECT_EQ(userIds(talents), QList<qint64>({3601, 3602}));
             EXPECT_EQ(rank, 12);
         }},
        {"overall ranking without a rank",
         [&] { Manager::getTalentOveralListWithPage(1, 20, keepRanking); },
         "talent.getTopUserList",
         {"page=1", "pageSize=20"},
         serviceFixture("talent.getTopUserList"),
         [&] {
             EXPECT_EQ(userIds(talents), QList<qint64>({3701}));
             // A reply without a rank gives 0, not the -1 set above, so the block did set the
             // value.
             EXPECT_EQ(rank, 0);
         }},
        {"by style",
         [&] { Manager::getStyleListWithStyle(3, 1, 20, keepTalents); },
         "talent.getStyleList",
         {"style=3", "page=1", "pageSize=20"},
         serviceFixture("talent.getStyleList"),
         [&] { EXPECT_EQ(userIds(talents), QList<qint64>({3801, 3802})); }},
        {"by role",
         [&] { Manager::getRoleListWithRole(2, 1, 20, keepTalents); },
         "talent.getRoleList",
         {"role=2", "page=1", "pageSize=20"},
         serviceFixture("talent.getRoleList"),
         [&] { EXPECT_EQ(talents.size(), 2); }},
        {"daily recommendation",
         [&] { Manager::getDailyRecommendListWithPage(1, 10, keepTalents); },
         "talent.getDailyRecommendList",
         {"page=1", "pageSize=10"},
         serviceFixture("talent.getDailyRecommendList"),
         [&] { EXPECT_EQ(talents.size(), 2); }},
    };
    // Rows run one at a time, with calls reset before each one so a failure names its own row.
    for (const Row& row : rows) {
        calls.reset();
        runRows({row});
        EXPECT_EQ(calls.count, 1) << row.name;
        EXPECT_TRUE(calls.onMain) << row.name;
        EXPECT_FALSE(calls.error.has_value()) << row.name;
    }
}

TEST_F(TalentServiceTest, ErrorShapes)
{
    const QList<ErrorCase> cases = {
        {"square gives no data", [](Calls& c) {
             Manager::getTalentSquareWithBlock([&c](const QVariantMap& d, const auto& e) {
                 c(e);
                 EXPECT_TRUE(d.isEmpty());
             });
         }},
        {"newest", [&](Calls& c) { Manager::getTalentNewListWithPage(1, 20, emptyList(c)); }},
        {"ranking", [](Calls& c) {
             Manager::getTalentWeekyListWithPage(1, 20, [&c](const auto& list, int rank, const auto& e) {
                 c(e);
                 EXPECT_TRUE(list.isEmpty());
                 EXPECT_EQ(rank, 0);
             });
         }},
        {"by style", [&](Calls& c) { Manager::getStyleListWithStyle(1, 1, 20, emptyList(c)); }},
    };
    // Each case gets the generic service error and must fail with code 3.
    expectEachFails(cases, servicetest::serviceError(), 3);

    // An empty list is no error.
    reply(R"({"result":0,"data":{}})");
    Calls calls;
    Manager::getStyleListWithStyle(1, 1, 20, emptyList(calls));
    runUntilIdle();
    // An empty data object still reaches the block once, with no error and an empty list.
    EXPECT_EQ(calls.count, 1);
    EXPECT_FALSE(calls.error.has_value());
}

} // namespace
