/*
 * Drives the goods detail pager. It keeps the current record, the shared list holder and the
 * current page index in step. It serves the cycle scroll view from three reusable page views. It
 * builds and animates the size and colour sheet, whose confirm either adds a cart line through the
 * API or pushes checkout. Openers may call the three setters in any order, because each setter
 * resolves the record by id and sets currentPage_; viewDidLoad then opens the pager on that page.
 * On a page change the controller refreshes the record and the share button, drops any sheet made
 * for the previous goods and tells the slide delegate.
 */
#include "goods/detail/GoodsDetailViewController.h"

#include "goods/detail/GoodsDetailView.h"
#include "goods/detail/SkuSelectView.h"

#include "api/QOVADotNetAPIManager.h"
#include "app/QOVAShareUtils.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAOrderData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/qt_convert.h"
#include "platform/views/scroll_view.h"
#include "ui/NaviBarView.h"
#include "ui/QOVACollectionViewController.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleCollectionView.h"
#include "ui/TouchAbleTableView.h"

#include <QPainterPath>

namespace {

// Height of the bar strip. The pager and the sheet's dimmed background both start this far down,
// and the page views are this much shorter than the screen.
const double kPagerTop = 65;
// Length in seconds of the flight in animateWithImageView.
const double kFlightDuration = 0.55;
const ui::Color kConfirm = ui::Color::rgb255(255, 111, 180);
const ui::Color kPlusOne = ui::Color::rgb255(244, 62, 148);

// Pager sizes follow the device screen and are read on each call.
double pagerWidth() { return device::info().screenWidth; }
double pagerHeight() { return device::info().screenHeight; }

} // namespace

GoodsDetailViewController::GoodsDetailViewController()
{
    trackedViewName = QStringLiteral("逛街商品详情页面");
}

GoodsDetailViewController::~GoodsDetailViewController() = default;

// Zero while no list holder is set, so every list walk below does nothing for openers that pass
// only an id.
int GoodsDetailViewController::listCount() const
{
    return goodsInfoDataArray_ ? int(goodsInfoDataArray_->listArray().size()) : 0;
}

// Answers null for an index out of range or for an item that is not a QOVAGoodsData, so callers
// must check the result.
std::shared_ptr<QOVAGoodsData> GoodsDetailViewController::entryAt(int index) const
{
    if (index < 0 || index >= listCount())
        return nullptr;
    return std::dynamic_pointer_cast<QOVAGoodsData>(goodsInfoDataArray_->listArray().at(index));
}

// Linear search that compares with isEqual rather than by pointer. Answers -1 when the record is
// absent or there is no list.
int GoodsDetailViewController::indexOf(const QOVAGoodsData& record) const
{
    for (int i = 0; i < listCount(); ++i) {
        const auto& item = goodsInfoDataArray_->listArray().at(i);
        if (item && item->isEqual(record))
            return i;
    }
    return -1;
}

// When a list is already set and no record was chosen, the id picks the record from the list;
// otherwise the id is only stored and setGoodsInfoDataArray resolves it later. Example: list ids
// [7, 9, 12] and setGoodsId(9) select the second entry, so currentPage_ becomes 1.
void GoodsDetailViewController::setGoodsId(qint64 goodsId)
{
    goodsId_ = goodsId;
    if (listCount() > 0 && !goodsInfoData_) {
        for (int i = 0; i < listCount(); ++i)
            if (auto g = entryAt(i); g && g->goodsId == goodsId)
                return setGoodsInfoData(g);
    }
}

// Without a list the page index cannot be derived yet; setGoodsInfoDataArray calls loadCurrentPage
// once the list arrives.
void GoodsDetailViewController::setGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& record)
{
    goodsInfoData_ = record;
    if (goodsInfoDataArray_)
        loadCurrentPage();
}

// A record set earlier positions the page now, and an id set earlier is looked up now; with
// neither, the page stays 0.
void GoodsDetailViewController::setGoodsInfoDataArray(const std::shared_ptr<QOVAStyleDataSource>& list)
{
    goodsInfoDataArray_ = list;
    if (goodsInfoData_) {
        loadCurrentPage();
    } else if (goodsId_ != 0) {
        for (int i = 0; i < listCount(); ++i)
            if (auto g = entryAt(i); g && g->goodsId == goodsId_)
                return setGoodsInfoData(g);
    }
}

// Writes only currentPage_ and does not move the pager itself, which reads the value once in
// viewDidLoad.
void GoodsDetailViewController::loadCurrentPage()
{
    // A record that is not in the list keeps the page where it was.
    if (goodsInfoData_)
        if (const int i = indexOf(*goodsInfoData_); i >= 0)
            currentPage_ = i;
}

void GoodsDetailViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = pagerWidth(), H = pagerHeight();
    // The controller serves as the pager's datasource and delegate and as the bar's delegate;
    // shared_from_this requires it to be owned by a shared_ptr, as openOverWaterfall does.
    auto self = std::static_pointer_cast<GoodsDetailViewController>(shared_from_this());

    cycleScrollView_ = std::make_shared<TouchAbleCycleScrollView>(ui::Rect{{0, kPagerTop}, {W, H - kPagerTop}});
    // Set before setDataSource so the pager opens on the page the setters resolved.
    cycleScrollView_->setCurPage(currentPage_);
    cycleScrollView_->delegate = std::static_pointer_cast<CycleScrollViewDelegate>(self);
    // No wrap-around: the first and last goods are real ends of the list.
    cycleScrollView_->setCanCycled(false);
    cycleScrollView_->setShowPageControl(false);
    if (auto scroller = cycleScrollView_->scrollView()) {
        // With one goods, or with no list, there is a single page that must not scroll; reachToEnd
        // evaluates this again when the list grows.
        scroller->setScrollEnabled(listCount() > 1);
        scroller->setScrollsToTop(false);
    }
    cycleScrollView_->setDataSource(std::static_pointer_cast<CycleScrollViewDatasource>(self));
    view()->addSubview(cycleScrollView_);

    navBar_ = NaviBarView::create(1, 5);
    // The right button is the share button; checkDisplayShareButton shows or hides it later.
    navBar_->rightButton->setImage(ui::Image::named(QStringLiteral("newShare.png")), ui::ControlStates::Normal);
    navBar_->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    navBar_->setTitle(QStringLiteral("宝贝详情"));
    view()->addSubview(navBar_);
}

void GoodsDetailViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    // Every existing slot is told, including slots that hold off-screen neighbours.
    for (const auto& page : viewArray_)
        if (page)
            page->appearing();
}

int GoodsDetailViewController::numberOfPages()
{
    // At least one page even without a list, so an opener that passes only an id still gets a page
    // that loads its goods.
    return std::max(1, listCount());
}

std::shared_ptr<GoodsDetailView> GoodsDetailViewController::viewAt(int index)
{
    // Index i uses slot i mod 3, so pages 0, 3 and 6 share one view; a negative index is clamped
    // to slot 0. Slots are created on first request and given this controller.
    auto& v = viewArray_[size_t(std::max(0, index) % 3)];
    if (!v) {
        v = GoodsDetailView::create({{0, 0}, {pagerWidth(), pagerHeight() - kPagerTop}});
        v->goodsVC = std::static_pointer_cast<GoodsDetailViewController>(shared_from_this());
    }
    return v;
}

std::shared_ptr<GoodsDetailView> GoodsDetailViewController::currentGoodsView() const
{
    // Uses the same slot rule as viewAt; null before the pager has asked for that page.
    return viewArray_[size_t(std::max(0, currentPage_) % 3)];
}

std::shared_ptr<ui::View> GoodsDetailViewController::pageAtIndex(int index)
{
    // With a list, the entry's id is used; without an entry, the opener's id is used, and when
    // there is no list at all the opener's record is used as well.
    std::shared_ptr<QOVAGoodsData> record = entryAt(index);
    qint64 id = record ? record->goodsId : goodsId_;
    if (!record && listCount() == 0)
        record = goodsInfoData_;
    auto page = viewAt(index);
    // Reuse guard: the slot already holds this goods, so its scroll position and loaded content
    // stay. Id 0 never counts as already shown.
    if (page->goodsId() == id && id != 0)
        return page; // already shows this goods
    // A reused slot may hold other goods, so it is scrolled to the top and its headers are reset
    // before the new data goes in. A plain card casts to null here, which leaves the page to work
    // from the id.
    page->tableView()->setContentOffset({0, 0});
    page->resetTableViewHeaderViews();
    page->setGoodsInfoData(std::dynamic_pointer_cast<QOVAGoodsInfoData>(record));
    page->setGoodsId(id);
    page->willDisplay();
    return page;
}

void GoodsDetailViewController::pageDidChanged()
{
    // Kept so that only a real move is reported to the slide delegate.
    const int old = currentPage_;
    if (cycleScrollView_)
        currentPage_ = cycleScrollView_->curPage();
    // With a list, the record follows the page; without one, the opener's record stays.
    goodsInfoData_ = listCount() > 0 ? entryAt(currentPage_) : goodsInfoData_;
    checkDisplayShareButton();

    // The sheet belongs to the goods it was made for.
    if (auto v = skuBackgroundView_.lock())
        v->removeFromSuperview();
    if (auto v = skuSelectView_.lock())
        v->removeFromSuperview();
    if (auto v = skuSlideView_.lock())
        v->removeFromSuperview();

    // Only the current page's table scrolls to top on a status-bar tap. Example: currentPage_ 4
    // enables slot 1 and disables slots 0 and 2.
    for (int i = 0; i < 3; ++i)
        if (viewArray_[size_t(i)])
            viewArray_[size_t(i)]->tableView()->setScrollsToTop(i == currentPage_ % 3);

    // The list index is looked up again from the record rather than taken from currentPage_.
    auto listener = slideDelegate.lock();
    if (listener && old != currentPage_ && goodsInfoData_)
        if (const int i = indexOf(*goodsInfoData_); i >= 0)
            listener->didSlideToPosition(i);
}

// The pager reloads only with a slide delegate present and goods beyond the current page;
// otherwise the end stays the end.
void GoodsDetailViewController::reachToEnd()
{
    // The list's own paging appended goods since the pager last loaded.
    if (slideDelegate.lock() && currentPage_ + 1 < listCount() && cycleScrollView_) {
        // Scrolling may have been turned off when the pager was built with a single goods.
        if (auto scroller = cycleScrollView_->scrollView())
            scroller->setScrollEnabled(listCount() > 1);
        cycleScrollView_->reloadData();
    }
}

std::shared_ptr<QOVAGoodsInfoData>
GoodsDetailViewController::updateGoodsInfoArrayWithGoodsInfo(const std::shared_ptr<QOVAGoodsInfoData>& record)
{
    // A null record changes nothing.
    if (!record)
        return nullptr;
    // The record held for the goods stays its one record: a detail takes
    // what was loaded, a plain card gives way to the loaded record.
    auto kept = [&record](const std::shared_ptr<QOVAGoodsData>& held) -> std::shared_ptr<QOVAGoodsInfoData> {
        // kept: when the held record is a detail for the same goods and is a different object, it
        // takes the loaded fields by assignment and is answered; in every other case the loaded
        // record itself is answered.
        auto detail = std::dynamic_pointer_cast<QOVAGoodsInfoData>(held);
        if (!detail || detail == record || detail->goodsId != record->goodsId)
            return record;
        *detail = *record;
        return detail;
    };
    // The first list entry with the same id is replaced in place, and the current record follows
    // only when that entry is on the current page. Example: a load for id 12 at index 2 while page
    // 2 is shown updates the list, goodsInfoData_ and the share button.
    if (listCount() > 0) {
        auto& items = goodsInfoDataArray_->mutableListArray();
        for (int i = 0; i < items.size(); ++i) {
            auto g = std::dynamic_pointer_cast<QOVAGoodsData>(items.at(i));
            if (!g || g->goodsId != record->goodsId)
                continue;
            auto shown = kept(g);
            items[i] = shown;
            if (i == currentPage_) {
                goodsInfoData_ = shown;
                checkDisplayShareButton();
            }
            return shown;
        }
        // The goods is not in the list: the loaded record is answered but stored nowhere.
        return record;
    }
    // Without a list, the opener's record is the one kept or replaced.
    auto shown = kept(goodsInfoData_);
    goodsInfoData_ = shown;
    return shown;
}

void GoodsDetailViewController::checkDisplayShareButton()
{
    // Does nothing before viewDidLoad has made the bar; with no record the button is hidden.
    if (navBar_ && navBar_->rightButton)
        navBar_->rightButton->setHidden(!(goodsInfoData_ && goodsInfoData_->goodsType == 1));
}

bool GoodsDetailViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Adds only the right-button handler to what the base class already handles.
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVAViewController::implements(op);
}

void GoodsDetailViewController::naviBarRightPressed(ui::Button&)
{
    // Nothing to share until a record is known, for example while a page opened by id is still
    // loading.
    if (!goodsInfoData_)
        return;
    QOVAShareUtils::showShareGoodsWithGoodsId(goodsInfoData_->goodsId, goodsInfoData_->shareLink, goodsInfoData_->name,
                                              goodsInfoData_->picUrl);
}

// The sheet ---------------------------------------------------------------

void GoodsDetailViewController::makeSkuViews()
{
    const double W = pagerWidth(), H = pagerHeight();
    // The closures capture a weak reference, so the sheet views, which the view hierarchy owns, do
    // not keep the controller alive.
    std::weak_ptr<GoodsDetailViewController> weak = std::static_pointer_cast<GoodsDetailViewController>(shared_from_this());

    // The dimmed background is made once and reused. A dismiss only hides it; pageDidChanged
    // removes it.
    if (!skuBackgroundView_.lock()) {
        auto background = std::make_shared<ui::View>(ui::Rect{{0, kPagerTop}, {W, view()->height() - kPagerTop}});
        background->setBackgroundColor(ui::Color::black().withAlpha(0.3));
        background->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto self = weak.lock())
                self->dismissSkuSelection();
        }));
        view()->addSubview(background);
        skuBackgroundView_ = background;
    }
    // A panel that still exists was made for the current goods, because a page change removes it,
    // so it is reused as it is.
    if (skuSlideView_.lock())
        return;

    // Built from the current record; a plain card casts to null.
    auto sheet = SkuSelectView::initWithOriginY(0, std::dynamic_pointer_cast<QOVAGoodsInfoData>(goodsInfoData_), true);
    const double s = sheet->height();
    // The sheet height is capped so the panel fits below the bar. Example: with H 667 and a sheet
    // of 600, 600 + 75 + 65 exceeds H, so the scroll area is 527 high and the sheet scrolls inside
    // it.
    const double h = s + 75 + 65 < H ? s : H - 140;

    auto scroller = std::make_shared<ui::ScrollView>(ui::Rect{{0, 15}, {W, h}});
    scroller->setBackgroundColor(ui::Color::white());
    // The content is at least one point taller than the frame, so the area scrolls even when the
    // sheet fits.
    scroller->setContentSize({W, std::max(h + 1, s)});
    scroller->setShowsVerticalScrollIndicator(false);
    scroller->addSubview(sheet);

    // The panel starts just below the visible area and showSkuSelection slides it up. Its height
    // is 15 for the close button, h for the scroller and 55 for the confirm bar.
    auto panel = std::make_shared<ui::View>(ui::Rect{{0, view()->height()}, {W, h + 70}});
    panel->setBackgroundColor(ui::Color::clear());
    panel->setClipsToBounds(true);
    panel->addSubview(scroller);
    auto strip = std::make_shared<ui::View>(ui::Rect{{0, 15}, {W, 10}});
    strip->setBackgroundColor(ui::Color::white());
    panel->addSubview(strip);

    auto close = std::make_shared<ui::Button>(ui::Rect{{W - 60, 0}, {35, 23}});
    close->setImage(ui::Image::named(QStringLiteral("skuCloseBtn@2x.png")), ui::ControlStates::Normal);
    close->setAdjustsImageWhenHighlighted(false);
    close->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->dismissSkuSelection();
    });
    panel->addSubview(close);

    auto bar = std::make_shared<ui::View>(ui::Rect{{0, 15 + h}, {W, 55}});
    bar->setBackgroundColor(ui::Color::white());
    bar->layer().setShadowOffset({0, -1});
    bar->layer().setShadowRadius(1);
    bar->layer().setShadowOpacity(0.6);
    bar->layer().setShadowColor(ui::Color::rgb255(20, 19, 19, 0.34));
    auto confirm = std::make_shared<ui::Button>(ui::Rect{{(W - 140) / 2, 5}, {140, 45}});
    confirm->setBackgroundColor(kConfirm);
    confirm->setTitle(QStringLiteral("确定"), ui::ControlStates::Normal);
    confirm->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    confirm->titleLabel()->setFont(ui::Font::systemFont(17));
    confirm->layer().setCornerRadius(2);
    confirm->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
        if (auto self = weak.lock())
            self->skuConfirmButtonPressed(static_cast<ui::Button&>(c));
    });
    bar->addSubview(confirm);
    panel->addSubview(bar);
    view()->addSubview(panel);

    // Held weakly because the view hierarchy owns them; removing them from their superview is
    // enough to drop them.
    skuSelectView_ = sheet;
    skuSlideView_ = panel;
    skuConfirmButton_ = confirm;
}

void GoodsDetailViewController::showSkuSelection()
{
    // The sheet is built from both the record and the view, so both must exist.
    if (!goodsInfoData_ || !isViewLoaded())
        return;
    auto info = std::dynamic_pointer_cast<QOVAGoodsInfoData>(goodsInfoData_);
    // Sold-out goods pass only when the loaded detail has preSell set; a plain card never passes.
    if (goodsInfoData_->isSoldOut && !(info && info->preSell)) {
        CommonUtils::popTipWithMessage(QStringLiteral("该商品已下架哦~"));
        return;
    }
    makeSkuViews();
    auto background = skuBackgroundView_.lock();
    auto panel = skuSlideView_.lock();
    // Shown again after a dismiss hid it, with alpha starting at 0 so it fades in while the panel
    // slides.
    background->setHidden(false);
    background->setAlpha(0);
    const double bottom = view()->height();
    ui::animate(0.3, [background, panel, bottom] {
        background->setAlpha(1);
        panel->setBottom(bottom);
    });
}

void GoodsDetailViewController::dismissSkuSelection()
{
    auto background = skuBackgroundView_.lock();
    auto panel = skuSlideView_.lock();
    // Nothing has been shown, so there is nothing to dismiss.
    if (!background || !panel)
        return;
    const double top = view()->height();
    ui::animate(
        0.3,
        [background, panel, top] {
            background->setAlpha(0);
            // The panel slides below the screen but stays in the hierarchy for the next show. The
            // background is hidden after the fade, and only if it still exists.
            panel->setTop(top);
        },
        [weakBackground = std::weak_ptr<ui::View>(background)](bool) {
            if (auto b = weakBackground.lock())
                b->setHidden(true);
        });
}

void GoodsDetailViewController::reloadCartInStack()
{
    // Reloads only the first cart screen found in the navigation stack.
    auto& directory = screens::directory().orders;
    auto nav = navigationController();
    if (!nav)
        return;
    for (const auto& screen : nav->viewControllers())
        if (directory.isShoppingCart(screen)) {
            directory.reloadShoppingCart(screen);
            return;
        }
}

void GoodsDetailViewController::skuConfirmButtonPressed(ui::Button& sender)
{
    auto sheet = skuSelectView_.lock();
    if (!sheet || !goodsInfoData_)
        return;
    // Goods offered without SKUs have nothing to choose: buying them now
    // buys the goods itself, one piece.
    if (selectSkuType == 1 && sheet->goodsInfoData && sheet->goodsInfoData->skuArray.isEmpty()) {
        // The count is at least one, even if the sheet reports zero.
        auto line = std::make_shared<OrderGoodsData>();
        line->goodsId = QString::number(goodsInfoData_->goodsId);
        line->count = std::max(1, sheet->buyCount);
        dismissSkuSelection();
        if (auto checkout = screens::directory().orders.checkoutGoods({line}, pageId))
            pushViewController(checkout, true);
        return;
    }
    // The checks run in the order colour, size, completeness, so the first missing choice is the
    // one reported.
    if (sheet->colorIndex < 0) {
        CommonUtils::popTipWithMessage(QStringLiteral("请先选择对应的款式颜色哦"));
        return;
    }
    if (sheet->sizeIndex < 0) {
        CommonUtils::popTipWithMessage(QStringLiteral("请先选择对应的尺码哦"));
        return;
    }
    auto line = std::make_shared<OrderGoodsData>();
    line->goodsId = QString::number(goodsInfoData_->goodsId);
    line->skuId = sheet->buySkuId;
    line->count = sheet->buyCount;
    // A zero SKU id or a zero count means the sheet has not resolved a choice.
    if (line->skuId == 0 || line->count == 0) {
        CommonUtils::popTipWithMessage(QStringLiteral("请输入完整内容哦"));
        return;
    }

    if (selectSkuType == 0) {
        // The waiting view and the disabled button block a second tap while the request runs; both
        // are restored on success and on error.
        waitingView()->startAnimating();
        sender.setEnabled(false);
        auto self = std::static_pointer_cast<GoodsDetailViewController>(shared_from_this());
        // The button is held weakly because the sheet may be removed before the answer arrives.
        std::weak_ptr<ui::Button> button = std::static_pointer_cast<ui::Button>(sender.shared_from_this());
        // The request keeps the pager until it answers.
        QOVADotNetAPIManager::addGoodsToCartWithGoods(line, [self, button](int count, const DotNetError& error) {
            self->waitingView()->stopAnimating();
            if (auto b = button.lock())
                b->setEnabled(true);
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            // A cart lower in the stack asked now sees the new line.
            self->reloadCartInStack();
            // The count from the answer drives the animation and becomes the global cart count.
            self->animateGoodsAddToCart(count);
            QOVAGlobalInstance::sharedInstance()->cartCount = count;
            if (auto page = self->currentGoodsView())
                page->checkDisplayShoppingCart();
        });
        return;
    }
    // Any selectSkuType other than 0 or 1 does nothing here.
    if (selectSkuType == 1) {
        dismissSkuSelection();
        if (auto checkout = screens::directory().orders.checkoutGoods({line}, pageId))
            pushViewController(checkout, true);
    }
}

void GoodsDetailViewController::animateGoodsAddToCart(int)
{
    auto sheet = skuSelectView_.lock();
    if (!sheet || !isViewLoaded())
        return;
    const double W = pagerWidth(), H = pagerHeight();
    // The flying copy starts exactly over the sheet's picture, converted into this controller's
    // view coordinates.
    const ui::Rect frame = sheet->goodsImageView->convertRectTo(sheet->goodsImageView->bounds(), view().get());
    auto flying = std::make_shared<ui::ImageView>(frame);
    flying->setImage(sheet->goodsImageView->image());
    flying->setContentMode(ui::ContentMode::ScaleAspectFill);
    flying->setClipsToBounds(true);
    view()->addSubview(flying);

    std::weak_ptr<GoodsDetailViewController> weak = std::static_pointer_cast<GoodsDetailViewController>(shared_from_this());
    std::weak_ptr<ui::View> weakFlying = flying;
    // Runs at 0.51 s: it removes the copy, refreshes the page's cart display and dismisses the
    // sheet, each only if still alive.
    base::after(0.51, [weak, weakFlying] {
        if (auto f = weakFlying.lock())
            f->removeFromSuperview();
        if (auto self = weak.lock()) {
            if (auto page = self->currentGoodsView())
                page->checkDisplayShoppingCart();
            self->dismissSkuSelection();
        }
    });
    // x is fixed at 290; goodsType 1 flies toward y = H - 110 and any other type toward y = 50.
    const ui::Point end = goodsInfoData_ && goodsInfoData_->goodsType == 1 ? ui::Point{290, H - 110} : ui::Point{290, 50};
    animateWithImageView(flying, end);

    auto plusOne = std::make_shared<ui::Label>(ui::Rect{{W - 55, 40}, {54, 46}});
    plusOne->setText(QStringLiteral("+1"));
    plusOne->setTextColor(kPlusOne);
    plusOne->setFont(ui::Font::boldSystemFont(13));
    plusOne->setBackgroundColor(ui::Color::clear());
    plusOne->setTextAlignment(ui::TextAlignment::Center);
    // Held strongly, so the controller outlives the 0.6 s delay; the label then rises to y 10
    // while it fades over 0.8 s, and is removed afterwards.
    auto self = std::static_pointer_cast<GoodsDetailViewController>(shared_from_this());
    base::after(0.6, [self, plusOne] {
        self->view()->addSubview(plusOne);
        ui::animate(
            0.8,
            [plusOne] {
                plusOne->setTop(10);
                plusOne->setAlpha(0);
            },
            [weak = std::weak_ptr<ui::Label>(plusOne)](bool) {
                if (auto label = weak.lock())
                    label->removeFromSuperview();
            });
    });
}

void GoodsDetailViewController::openOverWaterfall(QOVACollectionViewController& screen,
                                                  const std::shared_ptr<QOVAGoodsData>& goods)
{
    if (!goods)
        return;
    // Record, id, then list: the list setter finds the record and sets the starting page before
    // the push loads the view.
    auto pager = std::make_shared<GoodsDetailViewController>();
    pager->setGoodsInfoData(goods);
    pager->setGoodsId(goods->goodsId);
    pager->setGoodsInfoDataArray(screen.dataSource());
    // The waterfall becomes the slide delegate only if it is still alive.
    if (auto list = screen.collectionView.lock())
        pager->slideDelegate = std::static_pointer_cast<QOVAScrollPositionDelegate>(list);
    screen.pushViewController(pager, true);
}

void GoodsDetailViewController::animateWithImageView(const std::shared_ptr<ui::View>& imageView, const ui::Point& endPoint)
{
    if (!imageView)
        return;
    // The control point takes the end's x and the start's y, so the path leaves horizontally and
    // then bends toward the end. Example: a start of (100, 400) and an end of (290, 50) give the
    // control point (290, 400).
    const ui::Point start = imageView->center();
    QPainterPath curve(ui::toQPointF(start));
    curve.quadTo(QPointF(endPoint.x, start.y), ui::toQPointF(endPoint));
    // Position, scale and opacity run together in one group lasting kFlightDuration.
    imageView->layer().addAnimation(
        ui::LayerAnimation::group({ui::LayerAnimation::position(curve, 0),
                                   ui::LayerAnimation::transform(ui::Transform::identity(), ui::Transform::scale(0.5, 0.5), 0),
                                   ui::LayerAnimation::opacity(1.0, 0.1, 0)},
                                  kFlightDuration),
        QStringLiteral("flyToCart"));
}
