// The liked-category filter: rows and marks by the caller's choice, one
// report per tap before the delayed close, the close button's silence, and
// a second appearance laying out the rows afresh.

#include "tests/profile/profile_support.h"

#include "profile/QOVAFilterViewController.h"

#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/scroll_view.h"

using namespace profiletest;

namespace {

// Builds a successful category-list reply from (name, count) pairs, each becoming a map with
// "name" and "count", placed under "list" after passing through keyed; an empty input gives a
// reply whose list has no entries.
QByteArray categories(const QList<std::pair<QString, int>>& rows)
{
    QVariantList list;
    for (const auto& [name, count] : rows)
        list << QVariantMap{{"name", name}, {"count", count}};
    return okReply({{"list", keyed(list)}});
}

// Keeps every report in arrival order, with std::nullopt standing for the all row, so a test can
// tell a tap on the all row from a pick of a named category.
struct RecordingDelegate : QOVAFilterViewDelegate {
    void didSelectCategory(const std::optional<QString>& name) override { picks << name; }
    QList<std::optional<QString>> picks;
};

} // namespace

class FilterTest : public ProfileTest {
protected:
    // Each call makes a new host, so an earlier host is dropped. The delegate is created once per
    // test and is shared across calls, so its picks keep growing over several presentations.
    // settle() lets the presentation and the category request finish before any rows are read.
    std::shared_ptr<QOVAFilterViewController> present(int type, const QString& current)
    {
        host = std::make_shared<QOVAViewController>();
        show(host);
        auto filter = std::make_shared<QOVAFilterViewController>(type);
        filter->categoryName = current;
        filter->filterViewDelegate = delegate;
        host->presentViewController(filter, true);
        settle();
        return filter;
    }
    std::shared_ptr<QOVAViewController> host;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(FilterTest, RowsAndMarkFollowTheCallersChoice)
{
    struct Case {
        QString current;
        int marked; // row index, -1 none
    };
    // An empty current name marks the all row at index 0. 通勤 is second in the reply, so it lands
    // at row 2 behind the all row. A name that is not in the reply marks no row at all.
    const Case cases[] = {{"", 0}, {"通勤", 2}, {"早已删掉的分类", -1}};
    for (const auto& c : cases) {
        answer("suit.getCollectCategoryList", categories({{"约会", 3}, {"通勤", 12}}));
        auto filter = present(1, c.current);
        EXPECT_EQ(filter->title(), "喜欢的搭配分类");
        const auto rows = filter->rows();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows.at(0)->titleLabel->text(), "全部分类");
        EXPECT_FALSE(rows.at(0)->categoryName.has_value());
        EXPECT_EQ(rows.at(1)->titleLabel->text(), "约会 (3)");
        // Only row 2's origin is pinned, at y 88, which fixes the spacing the filter uses to stack
        // its rows.
        EXPECT_EQ(rows.at(2)->frame().origin.y, 88);
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows.at(i)->isActivity(), i == c.marked) << c.current.toStdString() << " row " << i;
            EXPECT_EQ(!rows.at(i)->pickedIndicator->isHidden(), i == c.marked);
        }
        const auto scroll = filter->scrollView();
        EXPECT_GT(scroll->contentSize().height, scroll->frame().size.height) << "always scrolls a little";
        // Dismissed without animation and settled, so the next case presents over a fresh host
        // with nothing left on screen.
        host->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(FilterTest, NoLikedCategoriesLeaveOnlyTheAllRow)
{
    // Kind 2 asks goods.getCollectCategoryList instead of the suit method. With no categories only
    // the all row remains, and it is marked because the current name is null.
    answer("goods.getCollectCategoryList", categories({}));
    auto filter = present(2, QString());
    EXPECT_EQ(filter->title(), "喜欢的宝贝分类");
    ASSERT_EQ(filter->rows().size(), 1);
    EXPECT_TRUE(filter->rows().at(0)->isActivity());
    savePicture("filter-empty.png");
}

TEST_F(FilterTest, EachTapReportsOnceBeforeTheCloseAndTheAllRowReportsNothingEvenWhenMarked)
{
    answer("suit.getCollectCategoryList", categories({{"约会", 3}}));
    auto filter = present(1, QString());
    ASSERT_EQ(filter->rows().size(), 2);
    // The all row is already marked, yet the tap still reaches the delegate. The report arrives
    // synchronously while the filter is still presented; the close only completes after settle().
    tap(filter->rows().at(0)->tapButton);
    ASSERT_EQ(delegate->picks.size(), 1);
    EXPECT_FALSE(delegate->picks.at(0).has_value()) << "the all row, already marked, still reports";
    EXPECT_EQ(host->presentedViewController(), filter) << "reported before the close";
    settle();
    EXPECT_EQ(host->presentedViewController(), nullptr);

    // The delegate is the same one as before, so this tap becomes picks.at(1).
    filter = present(1, QString());
    tap(filter->rows().at(1)->tapButton);
    ASSERT_EQ(delegate->picks.size(), 2);
    EXPECT_EQ(delegate->picks.at(1), std::optional<QString>(QStringLiteral("约会")));
    // The marks move within the tap, before the delayed close runs: the tapped row is marked and
    // the all row is cleared.
    EXPECT_TRUE(filter->rows().at(1)->isActivity());
    EXPECT_FALSE(filter->rows().at(0)->isActivity());
}

TEST_F(FilterTest, CloseReportsNothingAndAFailureLeavesTheListEmpty)
{
    // When the request fails, even the all row is missing, and the service's error text is passed
    // on to the presenter's tips.
    answer("suit.getCollectCategoryList", feedstest::serviceError(QStringLiteral("网络不给力")));
    auto filter = present(1, QString());
    EXPECT_TRUE(filter->rows().isEmpty()) << "no all row either";
    EXPECT_TRUE(presenter->tips.contains("网络不给力"));
    // A throwaway sender is enough here. Closing through the left navigation button dismisses the
    // filter without reporting anything, unlike a row tap.
    ui::Button sender;
    filter->naviBarLeftPressed(sender);
    settle();
    EXPECT_TRUE(delegate->picks.isEmpty());
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST_F(FilterTest, AnotherKindAsksNothingAndHasNoTitle)
{
    // Any type other than 1 or 2 sends no request, shows an empty title and builds no rows.
    auto filter = present(3, QString());
    EXPECT_EQ(filter->title(), "");
    EXPECT_TRUE(transport->requests().isEmpty());
    EXPECT_TRUE(filter->rows().isEmpty());
}

TEST_F(FilterTest, ASecondAppearanceReplacesTheRows)
{
    answer("suit.getCollectCategoryList", categories({{"约会", 3}, {"通勤", 1}}));
    auto filter = present(1, QStringLiteral("通勤"));
    // The second reply is queued before viewWillAppear, so the fetch made on reappearing gets the
    // single-category list.
    answer("suit.getCollectCategoryList", categories({{"通勤", 2}}));
    filter->viewWillAppear(false);
    settle();
    const auto rows = filter->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1)->titleLabel->text(), "通勤 (2)");
    // Counts the category views that sit directly in the scroll view. A count of 2 shows that the
    // three earlier views were removed rather than left underneath the new ones.
    int inScroll = 0;
    for (const auto& sub : filter->scrollView()->subviews())
        inScroll += std::dynamic_pointer_cast<QOVACategoryView>(sub) != nullptr;
    EXPECT_EQ(inScroll, 2) << "the earlier rows are gone";
    // The caller's choice 通勤 is applied again to the rebuilt rows, where it now sits at index 1.
    EXPECT_TRUE(rows.at(1)->isActivity());
}
