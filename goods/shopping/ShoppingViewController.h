#pragma once

#include "goods/QOVACollectGoodsDelegate.h"
#include "goods/lists/PriceCheapCell.h"
#include "goods/shopping/DailyGoodsCell.h"

#include "app/MainTabViewController.h"
#include "ui/PagedList.h"
#include "ui/QOVASelectGoodsDelegate.h"
#include "ui/QOVAViewController.h"
#include "ui/TouchAbleCollectionView.h"

#include "platform/views/gesture.h"
#include "platform/views/table_view.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
}
class NaviBarView;
class QOVABrandGrouponData;
class QOVACheapGoodsData;
class QOVADailyGoodsData;
class QOVAExpressData;
class QOVAGoodsData;
class QOVARefreshHeaderView;
class QOVAStyleDataSource;
class TouchAbleTableView;

// The root of the shopping tab: the daily picks ("每日精选", one day a page,
// with the advertisement banner and the goods search entry above) and the
// half-price days ("超值!"), in one table switched by the bar's two buttons,
// by swipes or by the "halfprice" link. Both lists are refreshed by a pull,
// extended at their end, cached (first day) for the next start and refreshed
// when stale by the time rules below; a fast push up hides the bars.
class ShoppingViewController : public QOVAViewController,
                               public TabRefreshable,
                               public QOVAScrollPositionDelegate,
                               public QOVASelectGoodsDelegate,
                               public QOVACollectGoodsDelegate,
                               public QOVASelectDailyGoodsDelegate,
                               public QOVAPriceCheapDelegate,
                               public ui::GestureRecognizerDelegate,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    enum ListType { DailyList = 0, HalfPriceList = 1 };
    static inline const QString kDailyKey = QStringLiteral("最新");
    static inline const QString kHalfPriceKey = QStringLiteral("最热");
    static inline const QString kEndNote = QStringLiteral("没有啦！商品只保留一周，抢购要趁早~");
    static constexpr int kCreatedPageId = 2;
    static constexpr int kDailyPageId = 7;
    static constexpr int kHalfPricePageId = 6;
    static constexpr double kSwitchWidth = 116;
    static constexpr double kBannerRefreshInterval = 21600;

    ShoppingViewController();
    ~ShoppingViewController() override;

    // The half-price list is stale after a day, on another day at UTC+8, or
    // when refreshed at 9 o'clock or earlier and shown from 11 o'clock on.
    static bool halfPriceNeedRefresh(double lastRefreshTime, double now);
    // The daily list's own hour rule (besides its holder's 1800 s): stale
    // after a day, on another day at UTC+8, or when it is now the hour 0
    // and the last refresh was not in it.
    static bool dailyGoodsNeedRefresh(double lastRefreshTime, double now);
    // The day of month of "MM月dd日": its fourth and fifth characters.
    static QString dayOfMonth(const QString& calendarText);
    // The first 20 characters of a day text, never splitting a character.
    static QString shortDayText(const QString& text);
    // The tag of a tag link's text ("更多#连衣裙#" → 连衣裙); empty without one.
    static QString tagInLinkText(const QString& text);
    // Where the goods detail pager's goods p lies: its row, or none.
    std::optional<ui::IndexPath> indexPathForGoodsPosition(int position);

    int currentDataSourceType() const { return currentDataSourceType_; }
    void setCurrentDataSourceType(int type);
    // The holder of the shown list.
    std::shared_ptr<QOVAStyleDataSource> currentDataSource();
    std::shared_ptr<QOVAStyleDataSource> dataSourceOfType(int type);
    // The days of a list, as records.
    QList<std::shared_ptr<QOVADailyGoodsData>> dailyDays();
    QList<std::shared_ptr<QOVACheapGoodsData>> halfPriceDays();

    std::weak_ptr<NaviBarView> naviBar;
    std::weak_ptr<ui::View> listContainView;
    std::weak_ptr<TouchAbleTableView> tableView;
    std::weak_ptr<QOVARefreshHeaderView> headerViewInHalfPrice;
    std::shared_ptr<ui::View> headerViewInNew;
    std::shared_ptr<ui::ImageView> grouponTip;
    std::shared_ptr<QOVAExpressData> advData;
    std::shared_ptr<QOVABrandGrouponData> brandGrouponData;
    ui::Point lastOffset;
    bool currentIsBarHidden = false;
    std::shared_ptr<ui::SwipeGestureRecognizer> recognizerR;
    std::shared_ptr<ui::SwipeGestureRecognizer> recognizerL;
    std::weak_ptr<ui::View> switchHighlight;
    std::weak_ptr<ui::Button> newGoodsButton;
    std::weak_ptr<ui::Button> hotGoodsButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // Lists.
    void showNewGoods();
    void showHotGoods();
    void refreshView() override;
    void refreshData();
    void loadMoreData();
    PagedList& paging() { return paging_; }
    // Sends the request of one page of the ask's list; the reply goes back
    // to paging().
    void loadGoodsWithPage(const PagedList::Ask& ask);
    // A load of the list ended: the header goes back after a refresh, the
    // table shows the list again.
    void stopLoadingWithDataSource(const std::shared_ptr<QOVAStyleDataSource>& list, bool refreshed);
    void handleSwipeFrom(ui::SwipeGestureRecognizer& recognizer);
    void categoryPressed();
    // The bar's buttons.
    void categoryPressedFrom(ui::Button&) { categoryPressed(); }
    void newGoodsPressed(ui::Button&) { showNewGoods(); }
    void hotGoodsPressed(ui::Button&) { showHotGoods(); }
    void brandCellTaped();

    // Bars.
    void hideBars(bool hidden);
    void hideBarsWithAnimation(bool animated, bool hidden);

    // The banner, the headers' taps and the rush tip.
    void requestAdvData();
    void getAdvSuccess(const std::shared_ptr<QOVAExpressData>& ad);
    void headerBannerTap();
    void closeAdv();
    void groupBannerTapped(int dayIndex);
    void tagTapedAction(const QString& linkText);
    void updateRushTip();

    // Goods.
    void didSelectDailyGoods(const std::shared_ptr<QOVAGoodsData>& goods) override;
    void didSelectCheapGoods(const std::shared_ptr<QOVAGoodsData>& goods) override;
    void selectGoodsWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods) override;
    void updateCollectGoodsWithGoodsId(qint64 goodsId, bool isCollected) override;
    void didSlideToPosition(int position) override;
    using QOVAViewController::implements;
    bool implements(QOVASelectDailyGoodsDelegate::Op) const override { return true; }
    bool implements(QOVAPriceCheapDelegate::Op) const override { return true; }
    bool implements(QOVASelectGoodsDelegate::Op op) const override { return op == QOVASelectGoodsDelegate::Op::SelectGoods; }
    bool implements(QOVACollectGoodsDelegate::Op) const override { return true; }

    // The banner's tap recognizer.
    bool implements(ui::GestureRecognizerDelegate::Op op) const override;
    bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer& recognizer, ui::GestureRecognizer& other) override;

    // The table.
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point& target) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

    // The sections' header views (made per request).
    std::shared_ptr<ui::View> bannerHeaderView();
    std::shared_ptr<ui::View> dailyDayHeader(int dayIndex);
    std::shared_ptr<ui::View> tagLinkView(int dayIndex);
    std::shared_ptr<ui::View> halfPriceDayHeader(int dayIndex);
    std::shared_ptr<ui::View> endNoteView();

private:
    std::shared_ptr<ShoppingViewController> self();
    void startLoading(const std::shared_ptr<QOVAStyleDataSource>& list);
    void dailyReply(const PagedList::Ask& ask, const std::shared_ptr<QOVADailyGoodsData>& day);
    void halfPriceReply(const PagedList::Ask& ask, const std::shared_ptr<QOVABrandGrouponData>& brand,
                        const std::shared_ptr<QOVACheapGoodsData>& day);
    void failLoad(const PagedList::Ask& ask, const QString& message);
    void reloadTableLater();
    // Every reload of the table goes through here (the header views are made anew).
    void reloadTable(ui::TableView& table);
    std::shared_ptr<ui::View> makeHeaderView(ui::TableView& table, int section);
    void styleSwitch(int type, bool animated);
    void switchToList(int type);
    void applyBannerRule();
    void refreshTagLibraryIfNeeded();
    void openDayGoods(const std::shared_ptr<QOVAGoodsData>& goods, const QList<std::shared_ptr<QOVAGoodsData>>& all);
    void openGoodsDetail(const std::shared_ptr<QOVAGoodsData>& goods, const QList<std::shared_ptr<QOVAGoodsData>>& list,
                         bool asPager);
    void openBuyLink(const std::shared_ptr<QOVAGoodsData>& goods);
    std::shared_ptr<MainTabViewController> mainTabBar() const;
    // Goods of a day of the shown list.
    QList<std::shared_ptr<QOVAGoodsData>> goodsOfDay(int dayIndex);
    int dayCount();

    int currentDataSourceType_ = DailyList;
    std::weak_ptr<QOVAStyleDataSource> currentDataSource_;
    QHash<QString, std::shared_ptr<QOVAStyleDataSource>> dataDict_;
    QHash<int, std::shared_ptr<ui::View>> headerCache_;
    // The paging of the shown list's holder (each list keeps its own page).
    PagedList paging_;
};
