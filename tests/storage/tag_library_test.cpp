// The goods tag library kept on the device: when it is fetched again, and
// what a fetch leaves behind.

#include "storage/GoodsTagLibrary.h"

#include "api/QOVADotNetClient.h"
#include "core/NoticePresenter.h"
#include "core/QOVATagData.h"
#include "platform/base/user_defaults.h"
#include "platform/net/scripted_transport.h"
#include "platform/views/view.h"
#include "storage/QOVALocalDataManager.h"
#include "tests/support/fixtures.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

// Records each tip's text instead of showing it, so a test can compare the exact tips raised;
// alerts are dropped.
class Tips : public NoticePresenter {
public:
    // Tips need somewhere to show.
    std::shared_ptr<ui::View> window() override { return view; }
    std::shared_ptr<ui::View> view = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 667});
    // Appends in call order; the duration and target view are ignored.
    void popTip(const QString& text, double, const std::shared_ptr<ui::View>&) override { tips << text; }
    void showAlert(const QString&, const QString&, const QString&) override {}
    QStringList tips;
};

class TagLibraryTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // A fresh scripted transport per test means each fetch consumes only replies that this
        // test enqueued.
        transport = std::make_shared<net::ScriptedTransport>();
        QOVADotNetClient::sharedClient()->setTransport(transport);
        NoticePresenter::install(tips);
        // Clearing the cached tag types makes every test start with an empty library.
        QOVALocalDataManager::cleanTagsTypeDataCache();
    }
    void TearDown() override
    {
        // The base TearDown drains the loop first, so late replies still find the transport and
        // presenter installed before they are removed below.
        MainLoopTest::TearDown();
        NoticePresenter::install(nullptr);
        QOVADotNetClient::sharedClient()->setTransport(nullptr);
        QOVALocalDataManager::cleanTagsTypeDataCache();
        auto& d = base::UserDefaults::standard();
        // Both version keys are removed so one test's versions cannot decide whether another test
        // fetches.
        d.removeObjectForKey("tagsUpdated");
        d.removeObjectForKey("tagsLocalUpdated");
    }
    // Sets the local and service versions; std::nullopt removes that key instead of storing a
    // value.
    static void versions(std::optional<qint64> local, std::optional<qint64> service)
    {
        auto& d = base::UserDefaults::standard();
        local ? d.setInteger("tagsLocalUpdated", *local) : d.removeObjectForKey("tagsLocalUpdated");
        service ? d.setInteger("tagsUpdated", *service) : d.removeObjectForKey("tagsUpdated");
    }
    std::shared_ptr<net::ScriptedTransport> transport;
    std::shared_ptr<Tips> tips = std::make_shared<Tips>();
};

TEST_F(TagLibraryTest, FetchedWhenEmptyOrOlderThanTheServices)
{
    // Per case, an empty cache fetches even at equal versions (5, 5), and otherwise a fetch is due
    // only when the service version is above the local one: (5, 6) fetches, while (6, 5), (0, -1)
    // and both keys missing do not.
    const struct {
        const char* name;
        bool empty;
        std::optional<qint64> local, service;
        bool fetch;
    } cases[] = {
        {"empty cache", true, 5, 5, true},
        {"same version", false, 5, 5, false},
        {"local newer", false, 6, 5, false},
        {"service one higher", false, 5, 6, true},
        {"both missing", false, std::nullopt, std::nullopt, false},
        {"only the service's", false, std::nullopt, 1, true},
        {"negative service version", false, 0, -1, false},
    };
    for (const auto& c : cases) {
        // Each case sets or removes both keys, so the cases do not depend on their order.
        versions(c.local, c.service);
        EXPECT_EQ(goodstags::libraryNeedsFetch(c.empty), c.fetch) << c.name;
    }
}

TEST_F(TagLibraryTest, AFetchRewritesTheCacheAndTheVersionAFailureChangesNothing)
{
    // The local version is 1 and the service version is 4, so a successful fetch should move the
    // local version to 4.
    versions(1, 4);
    transport->enqueue(net::ScriptedTransport::Reply::withBody(testsupport::readFixture("service/tag.getList-six-types.json")));
    // A value of -1 marks that the success callback never ran.
    int fetched = -1, failed = 0;
    goodstags::fetchLibrary([&fetched](const auto& types) { fetched = int(types.size()); }, [&failed] { ++failed; });
    // The reply arrives through the main loop, so nothing is delivered until it runs.
    runUntilIdle();
    EXPECT_EQ(fetched, 6);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(QOVALocalDataManager::loadTagsTypeDataFromLocal().size(), 6);
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("tagsLocalUpdated"), 4);
    EXPECT_FALSE(goodstags::libraryNeedsFetch(false));

    // Raising the service version to 5 makes a fetch due again for the failure case.
    versions(4, 5);
    // A reply with result 1 is taken as a failure, and its message is shown as a tip.
    transport->enqueue(net::ScriptedTransport::Reply::withBody(R"({"result":1,"msg":{"message":"标签加载失败"},"data":{}})"));
    fetched = -1;
    goodstags::fetchLibrary([&fetched](const auto& types) { fetched = int(types.size()); }, [&failed] { ++failed; });
    runUntilIdle();
    EXPECT_EQ(fetched, -1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(tips->tips, QStringList{QStringLiteral("标签加载失败")});
    // After the failure, the six cached types and local version 4 survive, so 4 < 5 still asks for
    // a fetch.
    EXPECT_EQ(QOVALocalDataManager::loadTagsTypeDataFromLocal().size(), 6);
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("tagsLocalUpdated"), 4);
    EXPECT_TRUE(goodstags::libraryNeedsFetch(false));
}

} // namespace
