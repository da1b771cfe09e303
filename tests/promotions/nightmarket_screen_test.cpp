/*
 * Tests the night-market screen against a scripted `nightmarket.getInfo` that serves one group
 * page of up to 20 items per request. Sections fall into three areas, which `reIndexWithSection`
 * maps to: three top sections, then a title-card section and a rows section per loaded group, then
 * two tail sections. That gives 5 + 2·groups while the market runs. Groups load one page at a time
 * as the list is scrolled to its end, with at most one request in flight. The tail views appear
 * only once every group is loaded.
 */
#include "promotions/nightmarket/NightMarketRows.h"
#include "promotions/nightmarket/NightmarketViewController.h"
#include "tests/promotions/promotions_support.h"

#include "core/QOVACouponsData.h"
#include "platform/views/label.h"
#include "ui/TouchAbleTableView.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace promotionstest;

// One group the scripted service serves: its item count, its type and its card's banner and text.
struct GroupSpec {
    int count;
    int type = 0; // 1 outfits
    QString image;
    QString description;
};

class NightmarketScreenTest : public PromotionsTest {
protected:
    void TearDown() override
    {
        // The controller is dropped before the bench tears down the window and transport it uses.
        screen.reset();
        PromotionsTest::TearDown();
    }
    // Answers every page of the market from the groups; `ended` markets
    // report no time left.
    void serve(const QList<GroupSpec>& groups, bool ended = false, bool withRelated = true)
    {
        // Only `nightmarket.getInfo` is answered here; other methods fall through to what the
        // bench queued.
        transport->setResponder([groups, ended, withRelated](const net::HttpRequest& r)
                                    -> std::optional<net::ScriptedTransport::Reply> {
            if (feedstest::param(r, "method") != "nightmarket.getInfo")
                return std::nullopt;
            const int g = feedstest::param(r, "groupIndex").toInt(), page = feedstest::param(r, "page").toInt();
            QVariantMap data{{"subject", "周五夜市"}, {"description", "只在今晚"}, {"shareLink", "http://h/nm/12"},
                             {"shareContent", "夜市"}, {"image", "http://127.0.0.1:8080/img/banner/1.jpg"},
                             {"width", 640}, {"height", 320}, {"groupCount", groups.size()},
                             {"startTimeLeft", -100}, {"endTimeLeft", ended ? 0 : 7200},
                             {"coupons", keyed({couponDict(1, 10)})}};
            if (withRelated)
                data.insert("relatedInfo", QVariantMap{{"image", "http://127.0.0.1:8080/img/banner/2.jpg"},
                                                       {"width", 600}, {"height", 200}, {"link", "qova://theme"}});
            // The group asked for is included only when it exists. Asking past the last group
            // returns the market without a `group` entry.
            if (g < groups.size()) {
                const auto& wanted = groups.at(g);
                QVariantList items;
                // Page p holds items (p−1)·20 up to the group count, so page 3 of 45 holds items
                // 40 to 44.
                for (int i = (page - 1) * 20; i < std::min(wanted.count, page * 20); ++i)
                    items << QVariantMap{{"goodsId", 1000 * g + i}, {"suitId", 1000 * g + i}, {"userId", 9},
                                         {"price", 85}, {"originalPrice", 100}, {"name", "长裙"}};
                QVariantMap group{{"title", QStringLiteral("第%1场").arg(g + 1)}, {"type", wanted.type},
                                  {"count", wanted.count}, {"startTimeLeft", -10}, {"endTimeLeft", 3600},
                                  {"image", wanted.image}, {"width", 600}, {"height", 300},
                                  {"description", wanted.description}};
                // Type 1 groups list their items as outfits, all others as goods.
                group.insert(wanted.type == 1 ? "suitList" : "goodsList", keyed(items));
                data.insert("group", group);
            }
            return net::ScriptedTransport::Reply::withBody(okReply(data));
        });
    }
    void open()
    {
        screen = std::dynamic_pointer_cast<NightmarketViewController>(screens::directory().promotions.nightmarket(12));
        ASSERT_TRUE(screen);
        show(screen);
        settle();
    }
    std::shared_ptr<TouchAbleTableView> table() { return screen->tableView.lock(); }
    // Scrolls to the end of the list, as far as it goes.
    void scrollToEnd()
    {
        auto t = table();
        // Lays the table out first so its content size counts every row before the offset is
        // chosen.
        t->layoutIfNeeded();
        // Clamped at 0 so a list shorter than the table is not scrolled to a negative offset.
        t->setContentOffset({0, std::max(0.0, t->contentSize().height - t->height())});
        settle();
    }
    // Each request as "group/page", in send order, failed ones included.
    QStringList pagesAsked() const
    {
        QStringList out;
        for (const auto& r : transport->requests())
            if (feedstest::param(r, "method") == "nightmarket.getInfo")
                out << feedstest::param(r, "groupIndex") + "/" + feedstest::param(r, "page");
        return out;
    }
    double header(int section) { return screen->heightForHeaderInSection(*table(), section); }

    std::shared_ptr<NightmarketViewController> screen;
};

TEST_F(NightmarketScreenTest, LoadsGroupByGroupAsTheListNearsItsEnd)
{
    // The first request is held so the screen can be checked before any data arrives.
    hold();
    serve({{45}, {10, 1}});
    open();
    // Before the first reply: five empty sections.
    EXPECT_EQ(screen->numberOfSectionsInTableView(*table()), 5);
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(header(s), 0);
    // Asking again while the first request runs sends nothing.
    screen->getNightmarketData();
    EXPECT_EQ(pagesAsked().size(), 1);
    releaseHeld();
    settle();

    EXPECT_EQ(screen->numberOfSectionsInTableView(*table()), 7);
    EXPECT_EQ(screen->numberOfRowsInSection(*table(), 4), 10);
    EXPECT_GT(header(0), 5);
    // Section 2 holds the coupon claim row.
    EXPECT_GT(header(2), 10); // the claim row
    // No tail until every group is loaded.
    EXPECT_FALSE(screen->shareView());
    EXPECT_FALSE(screen->relatedView());

    // Scrolls at most eight times, stopping once the data reports nothing more to load.
    for (int i = 0; i < 8 && !screen->nightmarketData->noMoreData(); ++i)
        scrollToEnd();
    // Group 0's 45 items take pages of 20, 20 and 5, then group 1's 10 outfits take one page.
    EXPECT_EQ(pagesAsked(), (QStringList{"0/1", "0/2", "0/3", "1/1"}));
    EXPECT_EQ(screen->numberOfSectionsInTableView(*table()), 9);
    // Goods sit two to a row, so 45 items make 23 rows. The 10 outfits make 5 rows.
    EXPECT_EQ(screen->numberOfRowsInSection(*table(), 4), 23); // 45 items, the last row holds one
    EXPECT_EQ(screen->numberOfRowsInSection(*table(), 6), 5);
    auto goodsRow = std::dynamic_pointer_cast<NightMarketGoodsCell>(
        screen->cellForRowAtIndexPath(*table(), ui::IndexPath::forRow(22, 4)));
    ASSERT_TRUE(goodsRow);
    EXPECT_EQ(goodsRow->nightmarketId, 12);
    // The last of the 45 goods has no partner, so that row's right view is hidden.
    EXPECT_TRUE(goodsRow->rightGoodsView->isHidden());
    EXPECT_TRUE(std::dynamic_pointer_cast<NightMarketSuitCell>(
        screen->cellForRowAtIndexPath(*table(), ui::IndexPath::forRow(0, 6))));
    // Section 7 is the share button's and section 8 the related activity's, both present once
    // loading is complete.
    EXPECT_EQ(header(7), 70);
    EXPECT_GT(header(8), 30);

    // Complete: nothing more is asked.
    scrollToEnd();
    screen->getNightmarketData();
    settle();
    EXPECT_EQ(pagesAsked().size(), 4);
}

TEST_F(NightmarketScreenTest, SectionsOfThreeGroups)
{
    serve({{2}, {0}, {3}});
    open();
    for (int i = 0; i < 6 && !screen->nightmarketData->noMoreData(); ++i)
        scrollToEnd();
    // Groups hold 2, 0 and 3 goods, giving 3 + 3·2 + 2 = 11 sections.
    ASSERT_EQ(screen->nightmarketData->groupArray.size(), 3);
    EXPECT_EQ(screen->numberOfSectionsInTableView(*table()), 11);
    const struct {
        int section, area, group, index;
    } cases[] = {{0, 0, 0, 0}, {2, 0, 0, 2}, {3, 1, 0, 0}, {4, 1, 0, 1}, {7, 1, 2, 0},
                 {8, 1, 2, 1}, {9, 2, 0, 0}, {10, 2, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(screen->reIndexWithSection(c.section), (IndexThreeDimension{c.area, c.group, c.index}));
    }
    // A group with no items: its card, no rows.
    EXPECT_EQ(header(5), 64);
    EXPECT_EQ(screen->numberOfRowsInSection(*table(), 6), 0);
    EXPECT_EQ(screen->numberOfRowsInSection(*table(), 8), 2);
}

TEST_F(NightmarketScreenTest, AnEndedMarketShowsItsRelatedActivityAtOnce)
{
    serve({{45}}, true);
    open();
    EXPECT_TRUE(screen->nightmarketData->isEnd);
    // An ended market shows no group sections: three top sections and two tail sections.
    EXPECT_EQ(screen->numberOfSectionsInTableView(*table()), 5);
    EXPECT_EQ(header(2), 200); // the ended picture in place of the coupons
    EXPECT_EQ(header(3), 0);   // never a share button
    EXPECT_GT(header(4), 30);
    scrollToEnd();
    screen->getNightmarketData();
    settle();
    // An ended market asks for nothing after its first page.
    EXPECT_EQ(pagesAsked().size(), 1);
}

TEST_F(NightmarketScreenTest, AFailedFirstRequestIsAskedAgain)
{
    failNetwork();
    open();
    // The failed first request leaves no data, but the five sections are still there.
    EXPECT_FALSE(screen->nightmarketData);
    EXPECT_EQ(screen->numberOfSectionsInTableView(*table()), 5);
    serve({{3}});
    // Starting a drag asks again. The failed request and the retry make two in the log.
    screen->scrollViewWillBeginDragging(*table());
    settle();
    ASSERT_TRUE(screen->nightmarketData);
    EXPECT_EQ(pagesAsked().size(), 2);
    // The retried reply's 3 goods fill 2 rows.
    EXPECT_EQ(screen->numberOfRowsInSection(*table(), 4), 2);
}

TEST_F(NightmarketScreenTest, GroupHeaderHeights)
{
    const double w = 375;
    const struct {
        const char* name;
        QString image, description;
        double extra; // the list's header beyond the card's view
    } cases[] = {
        {"plain", "", "", 0},
        {"both", "http://127.0.0.1:8080/img/banner/3.jpg", "一段说明", 0},
        {"banner only", "http://127.0.0.1:8080/img/banner/3.jpg", "", 15},
        {"text only", "", "一段说明", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto group = std::make_shared<NightmarketGroupDataSource>(QVariantMap{
            {"title", "第一场"}, {"image", c.image}, {"width", 600}, {"height", 300}, {"description", c.description}});
        NightmarketTitleView card(ui::Rect{{0, 0}, {w, 0}});
        card.layoutWithGroupData(group);
        EXPECT_DOUBLE_EQ(NightmarketTitleView::heightWithGroupData(*group), card.height() + c.extra);
        if (c.image.isEmpty() && c.description.isEmpty()) {
            // A plain card is 64 points, of which its white content is 44.
            EXPECT_EQ(card.height(), 64);
            EXPECT_EQ(card.whiteContentView->height(), 44);
        }
    }
}

} // namespace
