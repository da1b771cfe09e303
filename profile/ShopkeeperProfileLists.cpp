// The shopkeeper page's tab contents: the outfit and goods waterfalls (loads,
// paging, the coupon box and recommendation board above them), the
// introduction card's scroll view and the broadcast tab's list.

#include "profile/ShopkeeperProfileViewController.h"

#include "profile/ProfileMetrics.h"

#include "goods/lists/GoodsCollectionCell.h"
#include "outfits/feeds/ImpressCollectionCell.h"
#include "ui/PagedListFooter.h"
#include "ui/TouchAbleCollectionView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAChatData.h"
#include "core/QOVACouponsData.h"
#include "community/broadcasts/BroadcastDetailViewController.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "platform/base/dispatch.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include "ui/ScreenDirectory.h"

namespace shopkeeper_lists {

// Builds and feeds the shopkeeper page's tab lists, each a page of the horizontal pager: outfit
// and goods waterfalls, an introduction scroll view and a broadcast table. makeList places a list
// by its tab's bar position and tags it tab + 1, the tag the callbacks read to tell tabs apart.
// All loading goes through tabPaging_: loadNextPage points it at a tab's holder, requestTabPage
// asks the server for that holder's page, and takeTabPage or takeBroadcastPage store the answer
// and queue a redraw on the main thread. Waterfall headers stack a clear block, an optional coupon
// box and the recommendation board.
const ui::Color kListPink = ui::Color::rgb255(255, 121, 168);
const ui::Color kListBorder = ui::Color::rgb255(224, 224, 224);

} // namespace shopkeeper_lists

using namespace shopkeeper_lists;

std::shared_ptr<ui::ScrollView> ShopkeeperProfileViewController::makeList(int tab)
{
    // Without the pager, no list is made and the caller gets null.
    auto pager = subScrollView();
    if (!pager)
        return nullptr;
    // A tab the bar lacks lies one page beyond the last tab.
    int index = int(nonDataTipIconViews_.size());
    // The index is the bar position whose icon carries the tab as its tag. With no match it stays
    // one past the last position.
    for (int i = 0; i < nonDataTipIconViews_.size(); ++i)
        if (nonDataTipIconViews_.at(i)->tag() == tab)
            index = i;
    const double w = view()->bounds().size.width;
    const ui::Size size = pager->bounds().size;
    // Each list sits one pager width per index to the right. Only the outfit list takes the view's
    // width instead of the pager's.
    const ui::Rect frame{{size.width * index, 0}, {tab == SuitTab ? w : size.width, size.height}};
    auto me = self();
    std::shared_ptr<ui::ScrollView> list;
    if (tab == SuitTab || tab == GoodsTab) {
        auto waterfall = std::make_shared<TouchAbleCollectionView>(frame);
        waterfall->setShowsVerticalScrollIndicator(false);
        waterfall->edgeBlank = 15;
        waterfall->listBlank = 10;
        waterfall->topBlank = 10;
        waterfall->collectionViewDelegate = std::static_pointer_cast<WFCollectionViewDelegate>(me);
        waterfall->collectionViewDataSource = std::static_pointer_cast<WFCollectionViewDataSource>(me);
        // The goods list's content starts 404.5 taller than the pager, so it scrolls before any
        // rows arrive.
        if (tab == GoodsTab)
            waterfall->setContentSize({size.width, size.height + 404.5});
        list = waterfall;
    } else if (tab == IntroduceTab) {
        list = std::make_shared<ui::ScrollView>(frame);
        list->setShowsVerticalScrollIndicator(false);
        // The introduction list's content is 430 taller than the pager, and the card sits below
        // the page header.
        list->setContentSize({size.width, size.height + 430});
        auto card = std::make_shared<QOVAShopKeeperIntroduceView>(ui::Rect{{0, headerBottom()}, {w, 360}});
        card->setBackgroundColor(view()->backgroundColor());
        // Without userData the card keeps its placeholder values.
        if (userData)
            card->layoutWithData(*userData);
        list->addSubview(card);
    } else {
        // The table takes the list's x and the pager's full size. A clear header of headerBottom
        // height keeps the first row below the page header.
        auto table = std::make_shared<ui::TableView>(ui::Rect{{frame.origin.x, 0}, size}, ui::TableViewStyle::Plain);
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
        table->setDecelerationRate(0.7);
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        table->setShowsVerticalScrollIndicator(false);
        auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, headerBottom()}});
        header->setBackgroundColor(ui::Color::clear());
        table->setTableHeaderView(header);
        auto footer = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 10}});
        footer->setBackgroundColor(ui::Color::clear());
        table->setTableFooterView(footer);
        list = table;
    }
    // The tag is tab + 1. loadMoreCheck subtracts the 1, and the collection callbacks compare
    // against tab + 1.
    list->setTag(tab + 1);
    list->setBackgroundColor(ui::Color::clear());
    // Lists other than the table get this screen as their scroll delegate through its
    // TableViewDelegate base. The table already has the screen as its delegate.
    if (!std::dynamic_pointer_cast<ui::TableView>(list))
        list->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(std::static_pointer_cast<ui::TableViewDelegate>(me)));
    pager->addSubview(list);
    return list;
}

// Tab reloads --------------------------------------------------------------------

void ShopkeeperProfileViewController::reloadSuitListCollection()
{
    auto list = listForTab(SuitTab);
    // The page header's targetView is pointed at the tab being reloaded.
    if (auto header = topBgView())
        header->targetView = list;
    // A tab never asked and not loading fetches its first page and returns; the redraw comes when
    // that page arrives. Otherwise the stored rows are drawn now.
    if (!suitDatasource->isRequested && !suitDatasource->isLoading) {
        loadNextPage(suitDatasource);
        return;
    }
    redrawWaterfall(SuitTab);
}

void ShopkeeperProfileViewController::reloadGoodListCollection()
{
    auto list = listForTab(GoodsTab);
    if (auto header = topBgView())
        header->targetView = list;
    // This follows the same rule as the outfit tab, with the goods holder.
    if (!goodsDatasource->isRequested && !goodsDatasource->isLoading) {
        loadNextPage(goodsDatasource);
        return;
    }
    redrawWaterfall(GoodsTab);
}

void ShopkeeperProfileViewController::reloadBroadcastTableView()
{
    auto list = listForTab(BroadcastTab);
    if (auto header = topBgView())
        header->targetView = list;
    auto source = broadcastSource();
    // The broadcast tab only starts a load here. Its table is reloaded when the page arrives.
    if (!source->isRequested && !source->isLoading)
        loadNextPage(source);
}

void ShopkeeperProfileViewController::reloadIntroduceListView()
{
    auto list = listForTab(IntroduceTab);
    if (auto header = topBgView())
        header->targetView = list;
    // The introduction tab has nothing to load. Its list only takes the page's scroll offset.
    if (list)
        setupScrollViewContentOffset(*list);
}

void ShopkeeperProfileViewController::redrawWaterfall(int tab)
{
    // The header is rebuilt first, since the coupon box and recommendations can change with each
    // page. Then the rows reload and the list takes the page's scroll offset.
    rebuildWaterfallHeader(tab);
    auto waterfall = std::dynamic_pointer_cast<WFCollectionView>(listForTab(tab));
    if (!waterfall)
        return;
    waterfall->reloadData();
    setupScrollViewContentOffset(*waterfall);
}

// Loading ------------------------------------------------------------------------

PagedList ShopkeeperProfileViewController::followTabs()
{
    PagedList tabs;
    // The piece lives in the screen: `this` outlives each call.
    tabs.setFetch([this](const PagedList::Ask& ask) { requestTabPage(ask); });
    return tabs;
}

void ShopkeeperProfileViewController::loadNextPage(const std::shared_ptr<QOVAStyleDataSource>& source)
{
    // Nothing loads without a profile, since every request needs the user id.
    if (!userData)
        return;
    // A tab never answered asks its page 1 this way too.
    tabPaging_.setHolder(source);
    tabPaging_.loadMore();
}

void ShopkeeperProfileViewController::requestTabPage(const PagedList::Ask& ask)
{
    // The holder picks the request: the outfit holder asks for outfits, the goods holder for
    // goods, and any other holder for broadcasts. Each callback captures the ask, so the answer
    // knows its page and holder.
    const qint64 userId = userData->userId;
    std::weak_ptr<ShopkeeperProfileViewController> weak = self();
    if (ask.holder == suitDatasource) {
        QOVADotNetAPIManager::getUserSuitListWithPage(
            ask.page, kPageSize, userId,
            [weak, ask](const QOVASuitList& suits, const QOVASuitList& recommended, const DotNetError& error) {
                // The screen is held weakly, so an answer that arrives after the screen is gone is
                // dropped.
                if (auto screen = weak.lock())
                    screen->takeTabPage(SuitTab, ask, suits, recommended, error);
            });
    } else if (ask.holder == goodsDatasource) {
        QOVADotNetAPIManager::getUserGoodsListWithUserID(
            userId, ask.page, kPageSize,
            [weak, ask](const QOVAGoodsInfoList& goods, const QOVAGoodsInfoList& recommended, const DotNetError& error) {
                if (auto screen = weak.lock())
                    screen->takeTabPage(GoodsTab, ask, goods, recommended, error);
            });
    } else {
        QOVADotNetAPIManager::getBroadcastListWithPage(
            ask.page, kPageSize, userId,
            [weak, ask](const QList<std::shared_ptr<QOVABroadcastData>>& rows, const std::optional<net::Error>& error) {
                if (auto screen = weak.lock())
                    screen->takeBroadcastPage(ask, rows, error);
            });
    }
}

bool ShopkeeperProfileViewController::takesPage(const PagedList::Ask& ask, const std::optional<net::Error>& error)
{
    // The paging helper decides whether this answer is taken. Anything it refuses leaves the lists
    // untouched.
    return paging::takesAnswer(tabPaging_, ask, error);
}

// A failure says why and lets the tab ask again; the first page starts the
// list and its recommendations anew; an empty page is the last. The tab is
// redrawn on the next turn.
template <class Record>
void ShopkeeperProfileViewController::takeTabPage(int tab, const PagedList::Ask& ask,
                                                  const QList<std::shared_ptr<Record>>& items,
                                                  const QList<std::shared_ptr<Record>>& recommended,
                                                  const std::optional<net::Error>& error)
{
    // A refused answer is dropped here, before any data changes.
    if (!takesPage(ask, error))
        return;
    // recommendations is a reference, so clearing and appending change the screen's own list for
    // the tab.
    auto& recommendations = tab == SuitTab ? recommendSuitList : recommendGoodList;
    if (ask.page == 1) {
        ask.holder->cleanData();
        recommendations.clear();
    }
    // Later pages append both to the holder and to the recommendations.
    ask.holder->addArrayData(items);
    for (const auto& item : recommended)
        recommendations << item;
    // An empty page tells the helper there is no more to load.
    tabPaging_.took(ask, items.isEmpty());
    std::weak_ptr<ShopkeeperProfileViewController> weak = self();
    // The redraw is queued on the main thread and skipped if the screen is gone by then.
    base::onMain([weak, tab] {
        if (auto queued = weak.lock())
            queued->redrawWaterfall(tab);
    });
}

void ShopkeeperProfileViewController::loadMoreCheck(ui::ScrollView& list)
{
    // The tab comes from the tag. Only the selected tab, and only tabs from outfit to broadcast,
    // can load more.
    const int tab = list.tag() - 1;
    if (tab != currentSelectType || tab < SuitTab || tab > BroadcastTab)
        return;
    const auto source = tab == SuitTab ? suitDatasource : tab == GoodsTab ? goodsDatasource : broadcastSource();
    // A missing source, or one marked as having no more data, stops here.
    if (!source || source->noMoreData)
        return;
    // More loads when the view's bottom edge comes within 30 of the content's end. For example,
    // content of 1000, height 600 and offset 371 give 971 > 970.
    if (list.contentOffset().y + list.frame().size.height > list.contentSize().height - 30)
        loadMoreData();
}

void ShopkeeperProfileViewController::loadMoreData()
{
    // The introduction tab, or any other tab, has no source and loads nothing.
    const auto source = currentSelectType == SuitTab      ? suitDatasource
                        : currentSelectType == GoodsTab     ? goodsDatasource
                        : currentSelectType == BroadcastTab ? broadcastSource()
                                                            : nullptr;
    if (source)
        loadNextPage(source);
}

// Waterfall headers ---------------------------------------------------------------

void ShopkeeperProfileViewController::reloadSuitListHeaderView()
{
    rebuildWaterfallHeader(SuitTab);
}

void ShopkeeperProfileViewController::reloadGoodsListHeaderView()
{
    rebuildWaterfallHeader(GoodsTab);
}

void ShopkeeperProfileViewController::rebuildWaterfallHeader(int tab)
{
    auto waterfall = std::dynamic_pointer_cast<WFCollectionView>(listForTab(tab));
    if (!waterfall)
        return;
    const double w = view()->bounds().size.width;
    const double sw = profile::screenWidth();
    const double b = headerBottom();
    // The old header is detached before the new one is built.
    waterfall->setHeaderView(nullptr);
    // The clear block of headerBottom height keeps the first content below the page header. height
    // then grows with each part that is added.
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, b}});
    header->setBackgroundColor(ui::Color::clear());
    double height = b;

    // The coupon box appears only when the shop has at least one coupon.
    if (shopCouponData && !shopCouponData->couponListArray.isEmpty()) {
        // The box starts 10 below the clear block and is 45 tall, so it adds 55 to the header.
        auto box = std::make_shared<ui::View>(ui::Rect{{10, b + 10}, {sw - 20, 45}});
        box->layer().setBorderWidth(1);
        box->layer().setBorderColor(kListBorder);
        std::weak_ptr<ShopkeeperProfileViewController> weak = self();
        // A tap anywhere in the box opens the coupon popup. The closure holds the screen weakly.
        box->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto page = weak.lock())
                page->getShopCoupons();
        }));
        auto caption = std::make_shared<ui::Label>(ui::Rect{{6, 16}, {0, 13}});
        caption->setFont(ui::Font::systemFont(13));
        caption->setTextColor(kListPink);
        caption->setBackgroundColor(ui::Color::clear());
        caption->setText(QStringLiteral("店铺优惠券："));
        ui::Rect captionFrame = caption->frame();
        // The caption starts at zero width and is widened to what its text needs on one line.
        captionFrame.size.width = caption->sizeThatFits({1000, 13}).width;
        caption->setFrame(captionFrame);
        box->addSubview(caption);
        auto arrow = std::make_shared<ui::ImageView>(CommonUtils::imageFromFile(QStringLiteral("arrow_notify.png")));
        ui::Rect arrowFrame = arrow->frame();
        // The arrow keeps its image's size and is moved to x sw - 45.
        arrowFrame.origin = {sw - 45, 17};
        arrow->setFrame(arrowFrame);
        box->addSubview(arrow);
        const ui::Image ticket = CommonUtils::imageFromFile(QStringLiteral("shopCouponGetBkg.png"));
        // A ticket keeps its picture's proportions but stays inside the box
        // (9 above and below) and the three fit before the arrow.
        const ui::Size picture = ticket.isNull() ? ui::Size{60, 27} : ticket.size();
        // A missing picture counts as 60 by 27. The height is capped at 27 and the width scaled
        // with it, so an 80 by 36 picture becomes 60 by 27.
        ui::Size ticketSize{picture.width, std::min(picture.height, 27.0)};
        if (picture.height > 0)
            ticketSize.width = picture.width * ticketSize.height / picture.height;
        // If three tickets are wider than the space between caption and arrow, both sides shrink
        // to fit. A room of 50 turns 60 by 27 into 50 by 22.5.
        if (const double room = (sw - 45 - caption->frame().maxX()) / 3; ticketSize.width > room) {
            ticketSize.height *= room / ticketSize.width;
            ticketSize.width = room;
        }
        const auto& coupons = shopCouponData->couponListArray;
        // At most three tickets are shown side by side from the caption's right edge. A null
        // coupon ends the row.
        for (int i = 0; i < std::min<int>(3, int(coupons.size())); ++i) {
            if (!coupons.at(i))
                break;
            auto back = std::make_shared<ui::ImageView>(ticket);
            back->setFrame({{caption->frame().maxX() + ticketSize.width * i, 9}, ticketSize});
            // The text is inset 2 on each side and shrinks its 10-point font to fit the ticket's
            // width.
            auto text = std::make_shared<ui::Label>(ui::Rect{{2, 0}, {ticketSize.width - 4, ticketSize.height}});
            text->setBackgroundColor(ui::Color::clear());
            text->setTextColor(ui::Color::white());
            text->setFont(ui::Font::systemFont(10));
            text->setTextAlignment(ui::TextAlignment::Center);
            text->setAdjustsFontSizeToFitWidth(true);
            text->setText(coupons.at(i)->couponDescription());
            back->addSubview(text);
            box->addSubview(back);
        }
        header->addSubview(box);
        height += 55;
    }

    // The board appears only when this tab has recommendations: outfits as type 1, goods as type
    // 2.
    const QList<base::ObjectPtr>& recommended = tab == SuitTab ? recommendSuitList : recommendGoodList;
    if (!recommended.isEmpty()) {
        // The header grows by boardHeight, the figure the board's strip height is built around.
        const double hb = QOVARecommendShowBoard::boardHeight();
        auto board = std::make_shared<QOVARecommendShowBoard>(ui::Rect{{0, height}, {sw, hb}});
        board->setBackgroundColor(view()->backgroundColor());
        // The screen receives the board's tile taps.
        board->thisDelegate = std::static_pointer_cast<QOVARecommendShowBoardDelegate>(self());
        header->addSubview(board);
        board->layoutWithData(recommended, tab == SuitTab ? 1 : 2);
        height += hb;
    }
    // The header takes its final height only after all parts are counted, and then replaces the
    // waterfall's header.
    ui::Rect frame = header->frame();
    frame.size.height = height;
    header->setFrame(frame);
    waterfall->setHeaderView(header);
}

void ShopkeeperProfileViewController::getShopCoupons()
{
    if (!shopCouponData)
        return;
    // Nothing opens without coupon data.
    screens::directory().promotions.shopCouponPopup(shopCouponData, {});
}

// Cells --------------------------------------------------------------------------

int ShopkeeperProfileViewController::numberOfRowsInCollectionView(WFCollectionView& view)
{
    // The list is recognised by its tag. Any list other than the outfit or goods list has no rows.
    if (view.tag() == SuitTab + 1)
        return int(suitDatasource->listArray().size());
    if (view.tag() == GoodsTab + 1)
        return int(goodsDatasource->listArray().size());
    return 0;
}

std::shared_ptr<ui::View> ShopkeeperProfileViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
    // The outfit list uses Impress cells. Every other list is treated as the goods list.
    if (view.tag() == SuitTab + 1) {
        const auto& list = suitDatasource->listArray();
        // An index outside the list, or a record that is not an outfit, gives the cell a null
        // outfit.
        auto suit = index >= 0 && index < list.size() ? std::dynamic_pointer_cast<QOVASuitData>(list.at(index)) : nullptr;
        auto cell = view.dequeueReusableViewForClass<ImpressCollectionCell>();
        // A new cell is sized to the column width and gets its delegate once. Reused cells keep
        // both.
        if (!cell) {
            cell = ImpressCollectionCell::initWithColumnWidth(int(view.colWidth()));
            cell->setDelegate(self());
        }
        cell->fillCellWithObject(view, suit, index);
        cell->layoutCellWithSuitData(suit, false);
        return cell;
    }
    const auto& list = goodsDatasource->listArray();
    auto cell = view.dequeueReusableViewForClass<GoodsCollectionCell>();
    if (!cell) {
        cell = GoodsCollectionCell::initWithColumnWidth(int(view.colWidth()));
        cell->delegate = std::static_pointer_cast<QOVASelectGoodsDelegate>(self());
    }
    cell->fillCellWithObject(view, index >= 0 && index < list.size() ? list.at(index) : nullptr, index);
    return cell;
}

double ShopkeeperProfileViewController::heightForRowAtIndex(WFCollectionView& view, int index)
{
    // Heights mirror cellForRowAtIndex, with the same tag test and the same guarded record.
    if (view.tag() == SuitTab + 1) {
        const auto& list = suitDatasource->listArray();
        auto suit = index >= 0 && index < list.size() ? std::dynamic_pointer_cast<QOVASuitData>(list.at(index)) : nullptr;
        return ImpressCollectionCell::heightForCellWithSuitData(suit, false, view.colWidth());
    }
    const auto& list = goodsDatasource->listArray();
    return GoodsCollectionCell::rowHeightForObject(index >= 0 && index < list.size() ? list.at(index) : nullptr, view.colWidth());
}

void ShopkeeperProfileViewController::openSuitDetail(const std::shared_ptr<QOVASuitData>& suit,
                                                     const std::shared_ptr<QOVAStyleDataSource>& list,
                                                     const std::shared_ptr<ui::ScrollView>& follower)
{
    // A list that is not a scroll-position delegate, or no list at all, gives the detail a null
    // follower.
    auto slide = std::dynamic_pointer_cast<QOVAScrollPositionDelegate>(follower);
    auto detail = screens::directory().outfitDetail.suitDetailInList(suit, list, {}, slide, {});
    // If the directory returns no screen, nothing is pushed.
    if (!detail)
        return;
    detail->hidesBottomBarWhenPushed = true;
    pushViewController(detail, true);
}

void ShopkeeperProfileViewController::openGoodsDetail(const screens::GoodsDetailOptions& options,
                                                      const std::shared_ptr<ui::ScrollView>& follower)
{
    // The options are copied, so the caller's copy stays unchanged when the follower is added.
    screens::GoodsDetailOptions withFollower = options;
    withFollower.slideDelegate = std::dynamic_pointer_cast<QOVAScrollPositionDelegate>(follower);
    auto detail = screens::directory().goods.goodsDetailInList(withFollower);
    if (!detail)
        return;
    detail->hidesBottomBarWhenPushed = true;
    pushViewController(detail, true);
}

void ShopkeeperProfileViewController::selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    // The detail gets the outfit tab's holder and, as follower, the outfit list if it exists.
    if (suit)
        openSuitDetail(suit, suitDatasource, existingList(SuitTab));
}

void ShopkeeperProfileViewController::selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    if (!goods)
        return;
    screens::GoodsDetailOptions options;
    // The goods detail gets the tapped record, the goods holder and the goods list as follower.
    options.goodsId = goods->goodsId;
    options.goodsInfoData = goods;
    options.goodsInfoDataSource = goodsDatasource;
    openGoodsDetail(options, existingList(GoodsTab));
}

void ShopkeeperProfileViewController::tapRecommendShowBoardImage(const base::ObjectPtr& item, int type)
{
    // A goods tap passes every goods record among the recommendations as the detail's array, with
    // no follower list.
    if (type == 2) {
        auto goods = std::dynamic_pointer_cast<QOVAGoodsData>(item);
        if (!goods)
            return;
        screens::GoodsDetailOptions options;
        options.goodsId = goods->goodsId;
        options.goodsInfoData = goods;
        for (const auto& listed : recommendGoodList)
            if (auto g = std::dynamic_pointer_cast<QOVAGoodsData>(listed))
                options.goodsInfoDataArray << g;
        openGoodsDetail(options, nullptr);
    } else if (type == 1) {
        auto suit = std::dynamic_pointer_cast<QOVASuitData>(item);
        if (!suit)
            return;
        // The recommended outfits are no list of the page: the pager swipes through a holder of them.
        auto holder = std::make_shared<QOVAStyleDataSource>(QStringLiteral("推荐的搭配"));
        holder->addArrayData(recommendSuitList);
        openSuitDetail(suit, holder, nullptr);
    }
}

// Broadcasts ---------------------------------------------------------------------

std::shared_ptr<QOVAStyleDataSource> ShopkeeperProfileViewController::broadcastSource()
{
    // The broadcast holder is created on first use. Until then, the row count and lookups treat it
    // as null.
    if (!broadcastDatasource)
        broadcastDatasource = std::make_shared<QOVAStyleDataSource>(QStringLiteral("广播列表"));
    return broadcastDatasource;
}

void ShopkeeperProfileViewController::takeBroadcastPage(const PagedList::Ask& ask,
                                                        const QList<std::shared_ptr<QOVABroadcastData>>& rows,
                                                        const std::optional<net::Error>& error)
{
    // Refused answers change nothing.
    if (!takesPage(ask, error))
        return;
    auto& source = *ask.holder;
    // Page 1 empties the holder first. An empty page adds nothing and marks the end of paging.
    if (ask.page == 1)
        source.cleanData();
    if (!rows.isEmpty())
        source.addArrayData(rows);
    tabPaging_.took(ask, rows.isEmpty());
    auto table = std::dynamic_pointer_cast<ui::TableView>(listForTab(BroadcastTab));
    // Without the table, the data is stored but nothing is drawn.
    if (!table)
        return;
    const double w = view()->bounds().size.width;
    std::weak_ptr<ShopkeeperProfileViewController> weak = self();
    // A filled list gets a 10-point footer. An empty list gets a 200-point footer with the no-data
    // picture centred at y 100.
    if (!source.listArray().isEmpty()) {
        auto footer = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 10}});
        footer->setBackgroundColor(ui::Color::clear());
        table->setTableFooterView(footer);
    } else {
        auto footer = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 200}});
        footer->setBackgroundColor(ui::Color::clear());
        auto none = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {149.5, 123.5}});
        none->setCenter({w / 2, 100});
        none->setImage(CommonUtils::imageFromFile(QStringLiteral("icon_GreenNoneData@2x.png")));
        footer->addSubview(none);
        table->setTableFooterView(footer);
    }
    // The reload is queued for the main thread. It looks the table up again at that point and
    // skips it if the screen is gone.
    base::onMain([weak] {
        auto queued = weak.lock();
        if (!queued)
            return;
        if (auto list = std::dynamic_pointer_cast<ui::TableView>(queued->existingList(BroadcastTab))) {
            list->reloadData();
            queued->setupScrollViewContentOffset(*list);
        }
    });
}

int ShopkeeperProfileViewController::numberOfRowsInSection(ui::TableView&, int)
{
    // The count is zero until the holder has been created.
    return broadcastDatasource ? int(broadcastDatasource->listArray().size()) : 0;
}

namespace shopkeeper_lists {

std::shared_ptr<QOVABroadcastData> broadcastAt(const std::shared_ptr<QOVAStyleDataSource>& source, int row)
{
    // A missing holder, a row outside the list or a non-broadcast record gives null, which the
    // cell and height code receive unchanged.
    if (!source || row < 0 || row >= source->listArray().size())
        return nullptr;
    return std::dynamic_pointer_cast<QOVABroadcastData>(source->listArray().at(row));
}

} // namespace shopkeeper_lists

std::shared_ptr<ui::TableViewCell> ShopkeeperProfileViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                          ui::IndexPath indexPath)
{
    // A reused cell keeps the delegate and background set when it was made. Each call lays out
    // that row's data, even when it is null.
    auto cell = std::dynamic_pointer_cast<broadcasts::ShopperBroadcastTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(broadcasts::ShopperBroadcastTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = broadcasts::ShopperBroadcastTableViewCell::create();
        cell->thisDelegate = std::static_pointer_cast<broadcasts::ShopperBroadcastTableViewCellDelegate>(self());
        cell->setBackgroundColor(view()->backgroundColor());
    }
    cell->layoutWithData(broadcastAt(broadcastDatasource, indexPath.row));
    return cell;
}

bool ShopkeeperProfileViewController::implements(ui::TableViewDelegate::Op op) const
{
    // Only row height and row selection are handled by this screen's table delegate.
    return op == ui::TableViewDelegate::Op::HeightForRow || op == ui::TableViewDelegate::Op::DidSelectRow;
}

double ShopkeeperProfileViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    return broadcasts::ShopperBroadcastTableViewCell::cellForHeight(broadcastAt(broadcastDatasource, indexPath.row));
}

void ShopkeeperProfileViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    auto row = broadcastAt(broadcastDatasource, indexPath.row);
    if (!row)
        return;
    // The tapped row is remembered for followChanged even when no detail opens.
    broadcastData = row;
    // Rows with backUpType 100 open no detail.
    if (row->backUpType == 100)
        return;
    auto detail = std::make_shared<BroadcastDetailViewController>();
    std::weak_ptr<ShopkeeperProfileViewController> weak = self();
    // The detail reports follow changes through a weak handle, so it does not keep this screen
    // alive.
    detail->followChanged = [weak](bool followed) {
        if (auto page = weak.lock())
            page->followChanged(followed);
    };
    detail->broadcastId = row->broadcastID;
    pushViewController(detail, true);
}

void ShopkeeperProfileViewController::followChanged(bool followed)
{
    // The tapped row must still be listed: a refreshed list no longer holds it.
    const auto opened = broadcastData.lock();
    const bool listed = opened && broadcastDatasource && broadcastDatasource->listArray().contains(opened);
    // Rows change only when the opened row's socialShowType is at most 1. Then every listed row by
    // the same user gets bit 1 set or cleared, so all of that user's broadcasts agree.
    if (listed && opened->socialShowType <= 1) {
        for (const auto& item : broadcastDatasource->listArray()) {
            auto row = std::dynamic_pointer_cast<QOVABroadcastData>(item);
            if (!row || row->userID != opened->userID)
                continue;
            const QVariant value = followed ? CommonUtils::numberSetBit(row->socialShowType, 1)
                                            : CommonUtils::numberClearBit(row->socialShowType, 1);
            row->socialShowType = value.toInt();
        }
    }
    // The table reloads in every case, even when no row changed.
    if (auto table = std::dynamic_pointer_cast<ui::TableView>(existingList(BroadcastTab))) {
        table->reloadData();
        setupScrollViewContentOffset(*table);
    }
}

void ShopkeeperProfileViewController::avatarViewTouch(QOVARoundAvatarView& avatar)
{
    // Avatar touches go to the same handler as the round avatar view's own touch.
    didTouchUpInsideAtRoundAvatarView(avatar);
}
