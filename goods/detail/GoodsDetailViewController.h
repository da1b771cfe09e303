#pragma once

#include "ui/CycleScrollView.h"
#include "ui/QOVAViewController.h"

#include <array>
#include <memory>

class GoodsDetailView;
class NaviBarView;
class QOVACollectionViewController;
class QOVACollectGoodsDelegate;
class QOVAGoodsData;
class QOVAGoodsInfoData;
class QOVAScrollPositionDelegate;
class QOVAStyleDataSource;
class SkuSelectView;
class TouchAbleCycleScrollView;
namespace ui {
class ImageView;
}

// The goods detail screen: a horizontal pager over the list of goods the user
// came from, one goods detail page each. Three page views serve any number of
// goods (goods i in view i mod 3). Around the pages it owns the bar with the
// share button, the size and colour sheet with its confirm button that puts
// the goods into the cart or starts buying it, and the fly-to-cart animation.
//
// Openers set what they have before the push: a list screen the tapped
// record, its id, its list holder (held, not copied: goods the list appends
// later become reachable, and the list and the pages share one record per
// goods item, filled with the detail loaded here) and its waterfall as slide
// delegate; a single-goods opener the id.
class GoodsDetailViewController : public QOVAViewController,
                                  public CycleScrollViewDatasource,
                                  public CycleScrollViewDelegate {
public:
    GoodsDetailViewController();
    ~GoodsDetailViewController() override;

    qint64 goodsId() const { return goodsId_; }
    void setGoodsId(qint64 goodsId);
    // The current page's record: what the list holds there (a detail or a
    // plain card), or, opened by id, the record its page loaded.
    const std::shared_ptr<QOVAGoodsData>& goodsInfoData() const { return goodsInfoData_; }
    void setGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& record);
    const std::shared_ptr<QOVAStyleDataSource>& goodsInfoDataArray() const { return goodsInfoDataArray_; }
    void setGoodsInfoDataArray(const std::shared_ptr<QOVAStyleDataSource>& list);

    std::weak_ptr<QOVACollectGoodsDelegate> delegate;
    std::weak_ptr<QOVAScrollPositionDelegate> slideDelegate;
    // What the sheet's confirm does: 0 into the cart, 1 buy now.
    int selectSkuType = 0;
    int currentPage() const { return currentPage_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<TouchAbleCycleScrollView>& cycleScrollView() const { return cycleScrollView_; }
    const std::shared_ptr<NaviBarView>& navBar() const { return navBar_; }
    std::shared_ptr<GoodsDetailView> currentGoodsView() const;
    // The page view of index i mod 3 (null before the pager asked for pages).
    std::shared_ptr<GoodsDetailView> pageView(int index) const { return viewArray_[size_t(index % 3)]; }

    // Pager.
    int numberOfPages() override;
    std::shared_ptr<ui::View> pageAtIndex(int index) override;
    bool implements(CycleScrollViewDelegate::Op) const override { return true; }
    void pageDidChanged() override;
    void reachToEnd() override;

    // A page loaded the full record of its goods. The list and the pages keep
    // one record per goods item: a detail record the list (or, without a
    // list, the opener) already holds for the goods takes the loaded fields
    // and stays, so a like on the page is the list's like; a plain card is
    // replaced by the loaded record. Answers the record the page shows.
    std::shared_ptr<QOVAGoodsInfoData>
    updateGoodsInfoArrayWithGoodsInfo(const std::shared_ptr<QOVAGoodsInfoData>& record);

    // The share button only for goods of the app's own shops.
    void checkDisplayShareButton();
    using QOVAViewController::implements;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;

    // The sheet: made on first use for the current goods, kept while the
    // page stays, dropped on a page change.
    std::shared_ptr<SkuSelectView> skuSelectView() const { return skuSelectView_.lock(); }
    std::shared_ptr<ui::View> skuBackgroundView() const { return skuBackgroundView_.lock(); }
    std::shared_ptr<ui::View> skuSlideView() const { return skuSlideView_.lock(); }
    std::shared_ptr<ui::Button> skuConfirmButton() const { return skuConfirmButton_.lock(); }
    void showSkuSelection();
    void dismissSkuSelection();
    void skuConfirmButtonPressed(ui::Button& sender);

    // The goods picture flies to the cart; "+1" rises at the top right.
    void animateGoodsAddToCart(int cartCount);
    // 0.55 s: along a quadratic curve to the end point, shrinking to half
    // and fading to 0.1.
    static void animateWithImageView(const std::shared_ptr<ui::View>& imageView, const ui::Point& endPoint);

    // What a paged goods waterfall opens on a tap: the pager at `goods` over
    // the screen's own list holder, the waterfall told of the page shown;
    // pushed on the screen.
    static void openOverWaterfall(QOVACollectionViewController& screen, const std::shared_ptr<QOVAGoodsData>& goods);

private:
    void loadCurrentPage();
    std::shared_ptr<GoodsDetailView> viewAt(int index);
    std::shared_ptr<QOVAGoodsData> entryAt(int index) const;
    int indexOf(const QOVAGoodsData& record) const;
    int listCount() const;
    void makeSkuViews();
    void reloadCartInStack();

    qint64 goodsId_ = 0;
    std::shared_ptr<QOVAGoodsData> goodsInfoData_;
    std::shared_ptr<QOVAStyleDataSource> goodsInfoDataArray_;
    std::array<std::shared_ptr<GoodsDetailView>, 3> viewArray_;
    std::shared_ptr<TouchAbleCycleScrollView> cycleScrollView_;
    std::shared_ptr<NaviBarView> navBar_;
    int currentPage_ = 0;
    std::weak_ptr<SkuSelectView> skuSelectView_;
    std::weak_ptr<ui::View> skuBackgroundView_;
    std::weak_ptr<ui::View> skuSlideView_;
    std::weak_ptr<ui::Button> skuConfirmButton_;
};
