// The rows of the goods detail tabs that show the goods' own content:
// pictures and texts, the size table, own-shop reviews and the outfits.

#include "goods/detail/GoodsDetailView.h"

#include "goods/detail/GoodsDetailRows.h"
#include "goods/detail/GoodsDetailViewController.h"
#include "goods/detail/GoodsInfoCell.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/views/animation.h"
#include "ui/QOVAImageZoomView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

namespace {

// Dequeues by identifier and casts to Cell; when nothing comes back or it is another type, a new
// cell is made and made is set, so callers wire delegates only on new cells.
template <class Cell>
std::shared_ptr<Cell> reused(ui::TableView& tableView, const QString& id, bool& made)
{
    auto cell = std::dynamic_pointer_cast<Cell>(tableView.dequeueReusableCellWithIdentifier(id));
    made = !cell;
    return cell ? cell : Cell::create(id);
}

} // namespace

// Row mapping for each tab must stay the same as in rowHeightForTab(), which measures the same
// rows.
std::shared_ptr<ui::TableViewCell> GoodsDetailView::rowCellForTab(ui::TableView& tableView, ui::IndexPath indexPath)
{
    const auto& g = *goodsInfoData_;
    const int row = indexPath.row;
    bool made = false;
    switch (currentSwitchType) {
    case kGoodsTabTeletext: {
        auto cell = reused<TeletextCell>(tableView, QStringLiteral("TeletextCell"), made);
        // QList::value gives a null pointer past the end instead of failing; only row 0 is laid
        // out as the top row.
        cell->layoutCellWithExtraImageData(g.teletextArray.value(row), row == 0);
        return cell;
    }
    case kGoodsTabSize: {
        // Property rows come first, then size pictures: with 3 properties and 2 pictures, rows 0–2
        // are properties and rows 3 and 4 show pictures 0 and 1.
        const int properties = int(g.propertyArray.size());
        if (row < properties) {
            auto cell = reused<GoodsPropertyCell>(tableView, QStringLiteral("GoodsPropertyCell"), made);
            const auto& p = g.propertyArray.at(row);
            // A null property shows an empty name and value.
            cell->layoutCellWithName(p ? p->propertyName : QString(), p ? p->value : QString());
            return cell;
        }
        // A size picture that opens the tab is laid out and measured the
        // same way: as a top row.
        auto cell = reused<TeletextCell>(tableView, QStringLiteral("TeletextCell"), made);
        // Row 0 reaches here only when there are no properties.
        cell->layoutCellWithExtraImageData(g.sizeInfoArray.value(row - properties), row == 0);
        return cell;
    }
    case kGoodsTabComment: { // own-shop goods; row 0 is the statistics row
        auto cell = reused<GoodsCommentCell>(tableView, QStringLiteral("GoodsCommentCell"), made);
        if (made) {
            // Delegates are set only on new cells; a reused cell keeps the ones it got when made.
            if (auto vc = goodsVC.lock())
                cell->avatarView->delegate = std::static_pointer_cast<QOVARoundAvatarViewDelegate>(vc);
            cell->delegate = std::static_pointer_cast<GoodsCommentImagesDelegate>(std::static_pointer_cast<GoodsDetailView>(shared_from_this()));
        }
        // Row n shows list entry n − 1; for row 0 the index is −1, so the cell gets null, as it
        // does for entries not of the review type.
        cell->layoutCellWithCommentData(
            std::dynamic_pointer_cast<QOVAGoodsCommentData>(g.commentDataSource->listArray().value(row - 1)));
        return cell;
    }
    case kGoodsTabSuits: {
        auto cell = reused<GoodsInfoCell>(tableView, QStringLiteral("GoodsInfoCell"), made);
        if (made) {
            auto self = std::static_pointer_cast<GoodsDetailView>(shared_from_this());
            cell->delegate = std::static_pointer_cast<GoodsInfoCellDelegate>(self);
            if (cell->buySuitView)
                cell->buySuitView->delegate = std::static_pointer_cast<BuySuitDelegate>(self);
        }
        // A single outfit gets 0; otherwise the outfit gets row + 1, so row 2 gets 3.
        cell->layoutWithCell(g.suitsArray.value(row), g.suitsArray.size() == 1 ? 0u : unsigned(row + 1));
        return cell;
    }
    default:
        // Any other tab gets a blank cell.
        return std::make_shared<ui::TableViewCell>();
    }
}

double GoodsDetailView::rowHeightForTab(ui::TableView&, ui::IndexPath indexPath)
{
    const auto& g = *goodsInfoData_;
    const int row = indexPath.row;
    switch (currentSwitchType) {
    case kGoodsTabTeletext:
        return TeletextCell::heightForCellWithExtraImageData(g.teletextArray.value(row), row == 0);
    case kGoodsTabSize: {
        const int properties = int(g.propertyArray.size());
        if (row < properties)
            return 43;
        return TeletextCell::heightForCellWithExtraImageData(g.sizeInfoArray.value(row - properties), row == 0);
    }
    case kGoodsTabComment:
        return GoodsCommentCell::heightForCellWithCommentData(
            std::dynamic_pointer_cast<QOVAGoodsCommentData>(g.commentDataSource->listArray().value(row - 1)));
    case kGoodsTabSuits:
        return GoodsInfoCell::heightForCellWithQOVASuitData(g.suitsArray.value(row));
    default:
        // Rows of an unknown tab take no height.
        return 0;
    }
}

// Taps inside the rows ------------------------------------------------------

void GoodsDetailView::tapTheRecImageView(const std::shared_ptr<QOVASuitData>& suit)
{
    // Opens the outfit's detail with a one-item list holding only that outfit, with this page as
    // the collect-suit delegate.
    auto vc = goodsVC.lock();
    if (!vc || !suit)
        return;
    auto list = std::make_shared<QOVAStyleDataSource>();
    list->addArrayData(QList<std::shared_ptr<QOVASuitData>>{suit});
    auto self = std::static_pointer_cast<GoodsDetailView>(shared_from_this());
    if (auto screen = screens::directory().outfitDetail.suitDetailInList(
            suit, list, std::static_pointer_cast<QOVACollectSuitDelegate>(self), {}, {})) {
        screen->hidesBottomBarWhenPushed = true;
        vc->pushViewController(screen, true);
    }
}

// The tag holds the outfit index in its hundreds and the goods index in the rest: tag 203 with
// several outfits gives outfit 2, goods 3; with one outfit the hundreds are ignored.
void GoodsDetailView::goodsImageTapped(int tag)
{
    auto vc = goodsVC.lock();
    if (!vc || !goodsInfoData_)
        return;
    const auto& suits = goodsInfoData_->suitsArray;
    const int suitIndex = suits.size() == 1 ? 0 : tag / 100;
    const auto suit = suits.value(suitIndex);
    if (!suit)
        return;
    const auto goods = suit->goodsArray.value(tag % 100);
    if (!goods)
        return;
    auto screen = std::make_shared<GoodsDetailViewController>();
    screen->setGoodsId(goods->goodsId);
    // Likes made on the pushed page come back to this page's updateCollectGoodsWithGoodsId().
    screen->delegate = std::static_pointer_cast<QOVACollectGoodsDelegate>(std::static_pointer_cast<GoodsDetailView>(shared_from_this()));
    auto list = std::make_shared<QOVAStyleDataSource>();
    list->addArrayData(suit->goodsArray);
    screen->setGoodsInfoDataArray(list);
    vc->pushViewController(screen, true);
}

void GoodsDetailView::selectImageWithImageView(const std::shared_ptr<QOVAImageView>& view, const QString& url)
{
    auto vc = goodsVC.lock();
    // A view without an image does nothing; the frame is turned into the controller's view
    // coordinates so the zoom starts where the picture is on screen.
    if (!vc || !view || view->image().isNull())
        return;
    const ui::Rect frame = view->convertRectTo(view->bounds(), vc->view().get());
    vc->view()->addSubview(QOVAImageZoomView::create(frame, view->image(), url));
}

void GoodsDetailView::buyPackageWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    auto vc = goodsVC.lock();
    if (!vc || !suit)
        return;
    // Nothing is pushed when no SKU screen comes back.
    if (auto screen = screens::directory().orders.suitSkuInfo(suit->suitId, suit->userId))
        vc->pushViewController(screen, true);
}

void GoodsDetailView::updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus)
{
    if (!goodsInfoData_)
        return;
    CommonUtils::updateCollectStatus(newCollectStatus, suitId, userId, goodsInfoData_->suitsArray);
    // The table reloads, without animation, only when the outfit tab is showing and the extra data
    // has loaded.
    if (goodsInfoData_->isExtraDataComplete && currentSwitchType == kGoodsTabSuits)
        ui::performWithoutAnimation([this] { tableView_->reloadData(); });
}
