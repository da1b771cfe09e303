/*
 * Drives GoodsDetailViewController through the GoodsDetailTest fixture, which opens screens by id
 * or inside a list, swipes between pages, scripts service answers, and records the goods ids asked
 * for, the tips shown, cart reloads and checkout lines. The pager cases check that the openers
 * reconcile into one current page and record, and that each page view keeps what it loaded. They
 * also check that the list is read again only when a slide delegate is set, and that late replies
 * never land on the wrong page. The sheet cases follow the SKU sheet from showing through confirm,
 * add-to-cart and buy-now, including its lifetime across a page change and where its close mark is
 * drawn.
 */
#include "tests/goods/detail/goods_detail_support.h"

#include "core/QOVAStyleDataSource.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/scroll_view.h"
#include "ui/NaviBarView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/TouchAbleCollectionView.h"
#include "ui/TouchAbleTableView.h"
#include "tests/support/layout_checks.h"
#include "tests/support/screen_size.h"

#include <gtest/gtest.h>

namespace {

using namespace goodstest;

// Records every index passed to didSlideToPosition, in order, so a test can compare the whole
// sequence of slides the screen reported.
class Positions : public QOVAScrollPositionDelegate {
public:
    void didSlideToPosition(int index) override { reported << index; }
    QList<int> reported;
};

// Adds nothing to GoodsDetailTest; it only gives these tests their own suite.
class GoodsPagerTest : public GoodsDetailTest {};

TEST_F(GoodsPagerTest, OpenedByIdShowsOnePageThatLoadsById)
{
    goodsTypes.insert(8801, 2); // outside goods: the share button still shows
    auto screen = openById(8801);
    // Opening by id asks for exactly that one goods.
    EXPECT_EQ(goodsIdsAsked(), QStringList{"8801"});
    EXPECT_EQ(screen->numberOfPages(), 1);
    // With a single page, scrolling of the cycle scroll view is off, so no swipe can leave it.
    EXPECT_FALSE(screen->cycleScrollView()->scrollView()->isScrollEnabled());
    auto page = screen->currentGoodsView();
    ASSERT_TRUE(page && page->goodsInfoData());
    EXPECT_EQ(page->goodsInfoData()->goodsId, 8801);
    // The loaded record becomes the current one; the share rule is not run.
    ASSERT_TRUE(screen->goodsInfoData());
    EXPECT_EQ(screen->goodsInfoData()->goodsId, 8801);
    EXPECT_FALSE(screen->navBar()->rightButton->isHidden());
}

TEST_F(GoodsPagerTest, OpenersReconcileInAnyOrder)
{
    // Entry 2 of the list is goods 3, which every opening order below must end on.
    auto list = cards({1, 2, 3, 4});
    auto third = std::dynamic_pointer_cast<QOVAGoodsData>(list->listArray().at(2));
    // Each case is one order of setter calls on a fresh, never shown controller, so no state
    // carries from one order to the next.
    struct Case {
        const char* what;
        std::function<void(GoodsDetailViewController&)> open;
    } cases[] = {
        {"record, id, list", [&](GoodsDetailViewController& s) { s.setGoodsInfoData(third); s.setGoodsId(3); s.setGoodsInfoDataArray(list); }},
        {"list, record", [&](GoodsDetailViewController& s) { s.setGoodsInfoDataArray(list); s.setGoodsInfoData(third); }},
        {"id, list", [&](GoodsDetailViewController& s) { s.setGoodsId(3); s.setGoodsInfoDataArray(list); }},
        {"list, id", [&](GoodsDetailViewController& s) { s.setGoodsInfoDataArray(list); s.setGoodsId(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoodsDetailViewController screen;
        c.open(screen);
        // Page 2 is the index of goods 3 in the list; the record check compares shared pointers,
        // so the current record must be the list's own entry object.
        EXPECT_EQ(screen.currentPage(), 2);
        EXPECT_EQ(screen.goodsInfoData(), third);
    }
}

TEST_F(GoodsPagerTest, PagesUseViewIModThreeAndKeepWhatTheyShow)
{
    auto list = cards({1, 2, 3, 4, 5});
    auto screen = openInList(list, 0);
    // Current and next are prepared.
    EXPECT_EQ(goodsIdsAsked(), (QStringList{"1", "2"}));
    // Two swipes from page 0 land on page 2; each arrival prepares its next neighbour, so goods 3
    // and 4 are asked for and goods 5 not yet.
    swipeLeft();
    swipeLeft();
    EXPECT_EQ(screen->currentPage(), 2);
    EXPECT_EQ(screen->currentGoodsView(), screen->pageView(2));
    EXPECT_EQ(goodsIdsAsked(), (QStringList{"1", "2", "3", "4"}));
    // Back and forth between neighbours reloads nothing.
    swipeRight();
    swipeLeft();
    EXPECT_EQ(goodsIdsAsked(), (QStringList{"1", "2", "3", "4"}));
    // The loaded details replaced the caller's entries.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::dynamic_pointer_cast<QOVAGoodsInfoData>(list->listArray().at(i))) << i;
    // Entry 4 (goods 5) was never loaded, so it is still the plain card the caller gave.
    EXPECT_FALSE(std::dynamic_pointer_cast<QOVAGoodsInfoData>(list->listArray().at(4)));
}

TEST_F(GoodsPagerTest, TheListGrowsOnlyWithASlideDelegate)
{
    for (bool withDelegate : {false, true}) {
        SCOPED_TRACE(withDelegate);
        // Clears the previous round's requests so each round's checks start from none.
        transport->clearRequests();
        auto list = cards({1, 2});
        auto positions = std::make_shared<Positions>();
        auto screen = std::make_shared<GoodsDetailViewController>();
        screen->setGoodsId(1);
        screen->setGoodsInfoDataArray(list);
        if (withDelegate)
            screen->slideDelegate = positions;
        show(screen);
        settle();
        // The list's own paging appends while the pager shows the last page.
        swipeLeft();
        // Goods 3 and 4 are appended while the pager sits on page 1, the last page it knows.
        list->addArrayData(QList<std::shared_ptr<QOVAGoodsData>>{card(3), card(4)});
        swipeLeft(); // at the end: the pager reads the list again
        swipeLeft();
        // Without a delegate the three swipes end on page 1; with one they end on page 2, and the
        // delegate was told 1 and then 2.
        EXPECT_EQ(screen->currentPage(), withDelegate ? 2 : 1);
        if (withDelegate)
            EXPECT_EQ(positions->reported, (QList<int>{1, 2}));
    }
}

TEST_F(GoodsPagerTest, ShareButtonOnlyForOwnShopGoods)
{
    // Goods 2 gets type 2, the type that hides the share button.
    goodsTypes.insert(2, 2);
    auto list = cards({1, 2});
    auto screen = openInList(list, 0);
    swipeLeft();
    // Landing on goods 2 hides the share button and going back to goods 1 shows it, so the rule
    // runs on each page change.
    EXPECT_TRUE(screen->navBar()->rightButton->isHidden());
    swipeRight();
    EXPECT_FALSE(screen->navBar()->rightButton->isHidden());
}

TEST_F(GoodsPagerTest, SheetIsMadeOnceAKeptWhenDismissedAndDroppedOnPageChange)
{
    auto screen = openInList(cards({1, 2}), 0);
    // selectSkuType 0 is the add-to-cart sheet (see the add-to-cart test); 1 is buy-now.
    screen->selectSkuType = 0;
    screen->showSkuSelection();
    settle();
    auto sheet = screen->skuSelectView();
    ASSERT_TRUE(sheet);
    // Once settled, the slide view sits flush with the bottom of the screen's view.
    EXPECT_EQ(screen->skuSlideView()->bottom(), screen->view()->height());
    // Colour 0 is pressed directly, so the choice can be checked after the sheet comes back.
    sheet->colorButtonPressed(*sheet->colorButtonsArray[0]);
    screen->dismissSkuSelection();
    settle();
    EXPECT_TRUE(screen->skuBackgroundView()->isHidden());
    screen->showSkuSelection();
    settle();
    // Showing again after a dismiss reuses the same sheet object with its colour choice kept.
    EXPECT_EQ(screen->skuSelectView(), sheet);
    EXPECT_EQ(sheet->colorIndex, 0);

    screen->dismissSkuSelection();
    settle();
    swipeLeft();
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_FALSE(sheet->superview()); // out of the view tree, held here only
    EXPECT_FALSE(screen->skuSlideView());
    screen->showSkuSelection();
    settle();
    ASSERT_TRUE(screen->skuSelectView());
    // After the page change a new sheet is made, starting with no colour (-1).
    EXPECT_NE(screen->skuSelectView(), sheet);
    EXPECT_EQ(screen->skuSelectView()->colorIndex, -1);
}

// Where a picture view draws dark ink (a glyph on a light ground), in root
// coordinates; empty when it draws none.
ui::Rect inkOf(const ui::ImageView& view)
{
    // pictureArea maps the view's picture into its root frame and returns the box of the pixels
    // the predicate accepts: more than half opaque (alpha over 128) and darker than grey 200.
    return testsupport::pictureArea(view, testsupport::rootFrame(view),
                                    [](QRgb p) { return qAlpha(p) > 128 && qGray(p) < 200; });
}

TEST_F(GoodsPagerTest, TheSheetsCloseMarkStandsOnATabAboveTheSheetsEdge)
{
    for (const double width : {375.0, 414.0}) {
        SCOPED_TRACE(width);
        // Two screen sizes, 375×667 and 414×736; ScreenSize and the window frame both take the
        // round's size.
        const double height = width == 375 ? 667 : 736;
        testsupport::ScreenSize size(width, height);
        window->setFrame({{0, 0}, {width, height}});
        auto screen = openInList(cards({1}), 0);
        screen->showSkuSelection();
        settle();
        auto panel = screen->skuSlideView();
        ASSERT_TRUE(panel);
        std::shared_ptr<ui::Button> close;
        std::shared_ptr<ui::View> sheet;
        // The panel's button child is taken as the close control and its scroll view child as the
        // sheet; if several match, the last one wins.
        for (const auto& view : panel->subviews()) {
            if (auto button = std::dynamic_pointer_cast<ui::Button>(view))
                close = button;
            if (std::dynamic_pointer_cast<ui::ScrollView>(view))
                sheet = view;
        }
        ASSERT_TRUE(close && sheet);
        // The sheet's top edge in root coordinates, against which the mark and the tab are
        // measured.
        const double edge = testsupport::rootFrame(*sheet).minY();
        const ui::Rect mark = inkOf(*close->imageView());
        ASSERT_FALSE(mark.isEmpty());
        // The × is wholly above the sheet's edge, on a tab that reaches down
        // to the sheet (no strip of the dimmed page between them).
        EXPECT_LE(mark.maxY(), edge);
        const ui::Rect tab = testsupport::rootFrame(*close->imageView());
        // The tab's frame reaches down to or past the edge, and the bottom-centre pixel of the
        // close picture is fully opaque, so the tab's ground runs into the sheet without a gap.
        EXPECT_GE(tab.maxY(), edge);
        const QImage picture = close->imageView()->image().qimage();
        EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() - 1)), 255);
        EXPECT_TRUE(testsupport::inside(*close, *panel));
        screen->dismissSkuSelection();
        settle();
    }
}

TEST_F(GoodsPagerTest, SoldOutGoodsGetNoSheetUnlessPreSale)
{
    // extras adds fields to the record answered for a goods id: goods 1 is sold out, goods 2 is
    // sold out but on pre-sale.
    extras.insert(1, {{"isSoldOut", true}});
    extras.insert(2, {{"isSoldOut", true}, {"preSell", true}});
    auto screen = openInList(cards({1, 2}), 0);
    screen->showSkuSelection();
    // A sold-out goods gets no sheet, only the tip.
    EXPECT_FALSE(screen->skuSelectView());
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("该商品已下架哦~"));
    swipeLeft();
    screen->showSkuSelection();
    EXPECT_TRUE(screen->skuSelectView());
}

TEST_F(GoodsPagerTest, ConfirmChecksTheChoice)
{
    // SKU 0 is red S with id 11; SKU 1 is blue S with id 0, which confirm must refuse.
    extras.insert(1, {{"sku", QVariantMap{{"0", QVariantMap{{"skuId", 11}, {"color", "红色"}, {"size", "S"}, {"stock", 5}}},
                                          {"1", QVariantMap{{"skuId", 0}, {"color", "蓝色"}, {"size", "S"}, {"stock", 5}}}}}});
    auto screen = openById(1);
    screen->showSkuSelection();
    settle();
    auto sheet = screen->skuSelectView();
    auto confirm = screen->skuConfirmButton();
    ASSERT_TRUE(sheet && confirm);
    // With nothing chosen, confirm first asks for a colour; after blue it asks for a size; with
    // blue S chosen it refuses because that SKU has no id.
    tap(*confirm);
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("请先选择对应的款式颜色哦"));
    tap(*sheet->colorButtonsArray[1]);
    tap(*confirm);
    EXPECT_EQ(presenter->tips.value(1), QStringLiteral("请先选择对应的尺码哦"));
    tap(*sheet->sizeButtonsArray[0]); // blue S: an SKU without id
    tap(*confirm);
    EXPECT_EQ(presenter->tips.value(2), QStringLiteral("请输入完整内容哦"));
    // None of the three refusals sent a cart.add request.
    EXPECT_EQ(sent("cart.add"), 0);
}

TEST_F(GoodsPagerTest, AddToCartSucceedsThenTheCartBelowReloadsAndThePictureFlies)
{
    // The fake cart sits below the detail screen in the navigation stack, so its reloads show up
    // in cartReloads.
    auto cart = std::make_shared<FakeCart>();
    auto screen = std::make_shared<GoodsDetailViewController>();
    screen->setGoodsId(1);
    show(cart);
    nav->pushViewController(screen, false);
    settle();
    // The scripted reply carries count 7, which must become the global cart count and the page's
    // badge.
    answer("cart.add", ok({{"count", 7}}));
    screen->selectSkuType = 0;
    screen->showSkuSelection();
    settle();
    auto sheet = screen->skuSelectView();
    tap(*sheet->colorButtonsArray[0]);
    tap(*sheet->sizeButtonsArray[0]);
    // One plus press raises the count from 1 to 2, the count the request must carry.
    tap(*sheet->addButton);
    tap(*screen->skuConfirmButton());
    // Confirm stays disabled while the request is in flight and nothing is reloaded until the
    // reply arrives.
    EXPECT_FALSE(screen->skuConfirmButton()->isEnabled());
    EXPECT_TRUE(cartReloads.isEmpty()); // not before the reply
    runUntilIdle();
    const auto request = transport->requests().last();
    // The chosen SKU's id and the stepper count go out as goods[0] fields.
    EXPECT_EQ(feedstest::param(request, "goods[0][skuId]"), "11");
    EXPECT_EQ(feedstest::param(request, "goods[0][count]"), "2");
    EXPECT_EQ(cartReloads, QList<int>{1});
    EXPECT_TRUE(screen->skuConfirmButton()->isEnabled());
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->cartCount, 7);
    EXPECT_EQ(screen->currentGoodsView()->shoppingCartCountLabel->text(), "7");
    EXPECT_TRUE(presenter->tips.isEmpty());
    // The flying picture and the sheet go after 0.51 s; "+1" rises at 0.6 s.
    const int views = int(screen->view()->subviews().size());
    advance(0.52);
    // At 0.52 s one subview of the screen's view has gone.
    EXPECT_EQ(int(screen->view()->subviews().size()), views - 1);
    advance(0.1);
    // After another 0.1 s, the newest subview is the "+1" label.
    auto plusOne = std::dynamic_pointer_cast<ui::Label>(screen->view()->subviews().back());
    ASSERT_TRUE(plusOne);
    EXPECT_EQ(plusOne->text(), "+1");
    settle();
    EXPECT_TRUE(screen->skuBackgroundView()->isHidden());
}

TEST_F(GoodsPagerTest, AddToCartFailureKeepsTheSheet)
{
    auto screen = openById(1);
    // The scripted cart.add fails with a service error whose message must reach the tip.
    answer("cart.add", feedstest::serviceError(QStringLiteral("库存不足")));
    screen->showSkuSelection();
    settle();
    auto sheet = screen->skuSelectView();
    tap(*sheet->colorButtonsArray[0]);
    tap(*sheet->sizeButtonsArray[0]);
    tap(*screen->skuConfirmButton());
    settle();
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("库存不足"));
    // After the failure confirm is enabled again, the sheet stays open and the cart count is
    // untouched at 0.
    EXPECT_TRUE(screen->skuConfirmButton()->isEnabled());
    EXPECT_FALSE(screen->skuBackgroundView()->isHidden());
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->cartCount, 0);
}

TEST_F(GoodsPagerTest, BuyNowOpensCheckoutWithOneLine)
{
    auto screen = std::make_shared<GoodsDetailViewController>();
    screen->setGoodsId(1);
    screen->pageId = 5;
    show(screen);
    settle();
    // selectSkuType 1 makes confirm buy now rather than add to the cart.
    screen->selectSkuType = 1;
    screen->showSkuSelection();
    settle();
    auto sheet = screen->skuSelectView();
    tap(*sheet->colorButtonsArray[1]);
    tap(*sheet->sizeButtonsArray[0]);
    tap(*screen->skuConfirmButton());
    settle();
    // Colour 1 with size 0 is skuId 21 in this record; checkout gets one line with count 1 and the
    // screen's pageId, and no cart.add is sent.
    ASSERT_EQ(checkoutLines.size(), 1);
    EXPECT_EQ(checkoutLines[0]->goodsId, "1");
    EXPECT_EQ(checkoutLines[0]->skuId, 21);
    EXPECT_EQ(checkoutLines[0]->count, 1);
    EXPECT_EQ(checkoutPageId, 5);
    EXPECT_EQ(sent("cart.add"), 0);
}

TEST_F(GoodsPagerTest, BuyNowOfGoodsWithoutSkusBuysTheGoodsItself)
{
    // An empty sku map leaves the record with no SKUs, so there is nothing to choose.
    extras.insert(1, {{"sku", QVariantMap()}});
    auto screen = std::make_shared<GoodsDetailViewController>();
    screen->setGoodsId(1);
    screen->pageId = 5;
    show(screen);
    settle();
    screen->selectSkuType = 1;
    screen->showSkuSelection();
    settle();
    auto sheet = screen->skuSelectView();
    ASSERT_TRUE(sheet && sheet->goodsInfoData);
    ASSERT_TRUE(sheet->goodsInfoData->skuArray.isEmpty());
    for (const auto& colour : sheet->colorButtonsArray)
        EXPECT_FALSE(colour->isEnabled()) << "nothing to choose";
    // With no SKUs, confirm goes straight to checkout with skuId 0 and asks nothing.
    tap(*screen->skuConfirmButton());
    settle();
    EXPECT_TRUE(presenter->tips.isEmpty()) << "nothing to choose, nothing asked";
    ASSERT_EQ(checkoutLines.size(), 1);
    EXPECT_EQ(checkoutLines[0]->goodsId, "1");
    EXPECT_EQ(checkoutLines[0]->skuId, 0);
    EXPECT_EQ(checkoutLines[0]->count, 1);
    EXPECT_EQ(checkoutPageId, 5);
}

TEST_F(GoodsPagerTest, SwipingWithHeldRepliesNeverShowsAStaleRecord)
{
    auto list = cards({1, 2, 3, 4, 5, 6});
    auto screen = std::make_shared<GoodsDetailViewController>();
    screen->setGoodsId(1);
    screen->setGoodsInfoDataArray(list);
    // While holding, the transport keeps each request unanswered until it is released.
    transport->setHolding(true);
    loop().setIdleWaitLimit(0); // held requests are not waited for
    show(screen);
    runUntilIdle();
    swipeLeft();
    swipeLeft();
    swipeLeft();
    // Replies come back newest first.
    for (int guard = 0; transport->heldCount() > 0 && guard < 100; ++guard) {
        // Releasing the last held request each time answers newest first; the guard stops after
        // 100 releases if requests keep arriving.
        transport->release(transport->heldCount() - 1);
        runUntilIdle();
    }
    // The wait limit is restored and holding turned off so settle can finish any work left.
    loop().setIdleWaitLimit(30);
    transport->setHolding(false);
    settle();
    // Every page view that has a record must hold the goods its own id names, so no late reply was
    // put on the wrong page; three swipes from goods 1 end on goods 4.
    for (int i = 0; i < 3; ++i) {
        auto page = screen->pageView(i);
        ASSERT_TRUE(page);
        if (page->goodsInfoData())
            EXPECT_EQ(page->goodsInfoData()->goodsId, page->goodsId()) << i;
    }
    EXPECT_EQ(screen->currentGoodsView()->goodsInfoData()->goodsId, 4);
}

TEST_F(GoodsPagerTest, FlightTakesHalfASecondAlongTheCurve)
{
    auto screen = openById(1);
    auto flying = std::make_shared<ui::View>(ui::Rect{{10, 100}, {55, 55}});
    screen->view()->addSubview(flying);
    // Puts one animation on the view's layer toward the given point; it is still there at 0.5 s
    // and gone by 0.6 s.
    GoodsDetailViewController::animateWithImageView(flying, {290, 557});
    ASSERT_EQ(flying->layer().animationKeys().size(), 1);
    advance(0.5);
    EXPECT_EQ(flying->layer().animationKeys().size(), 1);
    advance(0.1);
    EXPECT_TRUE(flying->layer().animationKeys().isEmpty());
}

TEST_F(GoodsPagerTest, AGoodsThatCannotBeLoadedSaysWhyOnItsEmptyPage)
{
    // Every goods.getInfo is answered with a service error until the script is removed.
    answer("goods.getInfo", feedstest::serviceError(QStringLiteral("商品不存在")));
    auto screen = openById(3);
    EXPECT_EQ(presenter->tips, QStringList{"商品不存在"});
    auto page = screen->currentGoodsView();
    EXPECT_TRUE(page->tableView()->isHidden()) << "the page stays as it was";
    // Null when the page shows no failure word.
    auto word = loadFailureWord(*page);
    ASSERT_TRUE(word);
    EXPECT_FALSE(word->isHidden());
    EXPECT_EQ(word->newTextView->text(), QStringLiteral("商品不存在"));

    // Asked again and answered: the goods shows and the word goes; a later
    // failure leaves the goods shown, with the tip alone.
    answers_.remove("goods.getInfo");
    // willDisplay makes the page fetch its goods again; success shows the table and removes the
    // word.
    page->willDisplay();
    settle();
    EXPECT_FALSE(page->tableView()->isHidden());
    EXPECT_FALSE(loadFailureWord(*page));
    answer("goods.getInfo", feedstest::serviceError(QStringLiteral("稍后再试")));
    // A failing reload of an already shown goods only adds a tip; the table stays and no word
    // appears.
    page->getGoodsInfo();
    settle();
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("稍后再试"));
    EXPECT_FALSE(page->tableView()->isHidden());
    EXPECT_FALSE(loadFailureWord(*page));
}

} // namespace
