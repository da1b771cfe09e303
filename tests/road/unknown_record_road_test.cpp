// A link or a tap that opens a screen for one record the shop does not have
// (an old link, a deleted outfit, a mistyped id) ends on a page that says
// why, in the shop's own words, under the screen's bar: never on a blank or
// half-drawn page. Against the demo shop, which answers an unknown id with
// its error.

#include "tests/road/road_support.h"

#include "community/broadcasts/BroadcastDetailViewController.h"
#include "outfits/detail/SuitDetailViewController.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/ScreenDirectory.h"

namespace {

using roadtest::RoadTest;

class UnknownRecordRoadTest : public RoadTest {};

// The word anywhere in the screen's tree (a paged detail puts it on its page).
std::shared_ptr<NoneMyDressImpressListCell> wordIn(const ui::View& view)
{
    if (auto word = loadFailureWord(view))
        return word;
    for (const auto& child : view.subviews())
        if (auto word = wordIn(*child))
            return word;
    return nullptr;
}

TEST_F(UnknownRecordRoadTest, EachRecordScreenSaysWhyItIsEmpty)
{
    signIn();
    auto& d = screens::directory();
    struct Case {
        const char* screen;
        std::function<screens::Screen()> make;
    };
    const Case cases[] = {
        {"goods", [&] { return d.goods.goodsDetail(3); }},
        {"outfit", [] {
             auto detail = std::make_shared<SuitDetailViewController>();
             detail->setUserId(5);
             detail->setSuitId(1);
             return screens::Screen(detail);
         }},
        {"broadcast", [] {
             auto detail = std::make_shared<BroadcastDetailViewController>();
             detail->broadcastId = 1;
             return screens::Screen(detail);
         }},
        {"outfit's sizes", [&] { return d.orders.suitSkuInfo(1, 5); }},
        {"order to pay", [&] { return d.orders.payment(QStringLiteral("X1")); }},
        {"order", [&] { return d.orders.orderDetail(QStringLiteral("X1")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        show(std::make_shared<ui::ViewController>());
        auto screen = c.make();
        ASSERT_TRUE(screen);
        nav->pushViewController(screen, false);
        settle();
        ASSERT_EQ(top(), screen) << "the screen stays open";
        auto word = wordIn(*screen->view());
        ASSERT_TRUE(word) << "nothing says why the screen is empty";
        EXPECT_FALSE(word->isHidden());
        const QString text = word->newTextView->text();
        EXPECT_FALSE(text.isEmpty());
        EXPECT_NE(text, QStringLiteral("加载失败，请稍后再试")) << "the shop's own words, not the general one";
        // Under the bar, inside the window: nothing of it cut or covering the back button.
        const ui::Rect frame = word->convertRectTo(word->bounds(), nullptr);
        EXPECT_GE(frame.origin.y, NaviBarView::kHeight - 1);
        EXPECT_LE(frame.origin.x + frame.size.width, window->bounds().size.width + 0.5);
    }
}

} // namespace
