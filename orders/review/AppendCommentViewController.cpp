/*
 * Loads an order's goods lines once, lists them as AppendCommentCell rows and collects their
 * follow-ups. Each row sends its own follow-up and reports back through commentDone. This screen
 * then reloads and, when no line is still missing a follow-up, tells the opener and pops. Keyboard
 * room for the row being edited is made through makeRoomForKeyboard and given back through
 * giveBackKeyboardRoom.
 */
#include "orders/review/AppendCommentViewController.h"

#include "orders/OrderScreen.h"
#include "orders/review/ReviewKeyboard.h"
#include "orders/review/ReviewStyle.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAOrderData.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

AppendCommentViewController::AppendCommentViewController(const QString& order) : orderId(order)
{
    trackedViewName = QStringLiteral("商品追加评价页面");
}

AppendCommentViewController::~AppendCommentViewController() = default;

void AppendCommentViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    view()->setBackgroundColor(reviewstyle::kPageGrey);
    auto self = std::static_pointer_cast<AppendCommentViewController>(shared_from_this());

    tableView = orderscreen::makeScreenTable(self, H - 64, reviewstyle::kPageGrey);
    auto footer = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 20}});
    footer->setBackgroundColor(ui::Color::clear());
    tableView->setTableFooterView(footer);
    view()->addSubview(tableView);
    mainScrollView = tableView;

    orderscreen::addNaviBar(self, QStringLiteral("追加评价"));

    // Lines are fetched only while none are held, and the waiting view runs until the reply comes.
    if (goodsArray.isEmpty()) {
        waitingView()->startAnimating();
        getCommentGoodsArray();
    }
}

void AppendCommentViewController::getCommentGoodsArray()
{
    // The screen is held weakly, so a screen closed before the reply is not kept alive.
    std::weak_ptr<AppendCommentViewController> weak = std::static_pointer_cast<AppendCommentViewController>(shared_from_this());
    QOVADotNetAPIManager::getOrderCommentsInGoodsWithOrderId(
        orderId, [weak](const QList<std::shared_ptr<OrderGoodsData>>& goods, int status, bool,
                        const std::shared_ptr<QOVAGoodsOwnerInfo>&, const DotNetError& error) {
            // When orderscreen::waitedReply hands back no screen, the reply ends here.
            auto self = orderscreen::waitedReply(weak, error);
            if (!self)
                return;
            self->orderState = status;
            // The reply replaces the lines and null entries are skipped, so the row count equals
            // the lines kept.
            self->goodsArray.clear();
            for (const auto& g : goods)
                if (g)
                    self->goodsArray << g;
            self->tableView->reloadData();
        });
}

void AppendCommentViewController::scrollRectToVisitable(ui::View& target)
{
    makeRoomForKeyboard(tableView, target);
}

void AppendCommentViewController::cellDidEndEditing()
{
    giveBackKeyboardRoom(*tableView);
}

void AppendCommentViewController::commentDone()
{
    tableView->reloadData();
    // Example: with three lines and two answered, the screen stays open. When the third is
    // answered, the opener is told and the screen closes.
    for (const auto& goods : goodsArray)
        if (goods->appendComment.isEmpty())
            return;
    // The opener is held weakly and is told only if it claims AppendCommentDone. The pop happens
    // either way.
    if (auto d = ui::answering(delegate, OrderStateChangeDelegate::Op::AppendCommentDone))
        d->appendCommentDone();
    popViewControllerAnimated(true);
}

void AppendCommentViewController::touchesBegan(ui::ScrollView&, const ui::TouchSet&, const ui::Event&)
{
    // A touch on the table ends editing, which also ends keyboard room through the cells.
    view()->endEditing(true);
}

bool AppendCommentViewController::implements(ui::TableViewDelegate::Op op) const
{
    return op == ui::TableViewDelegate::Op::HeightForRow;
}

int AppendCommentViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(goodsArray.size());
}

std::shared_ptr<ui::TableViewCell> AppendCommentViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<AppendCommentCell>(table.dequeueReusableCellWithIdentifier(AppendCommentCell::kReuseIdentifier));
    if (!cell) {
        cell = AppendCommentCell::create();
        cell->delegate = std::static_pointer_cast<CommentGoodsCellDelegate>(
            std::static_pointer_cast<AppendCommentViewController>(shared_from_this()));
    }
    // Each cell needs the order id to send its follow-up, so it is set on every layout, reused
    // cells included.
    cell->orderId = orderId;
    cell->layoutCellWithOrderGoodsData(goodsArray.value(path.row), orderState);
    return cell;
}

double AppendCommentViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    const auto goods = goodsArray.value(path.row);
    // A row past the held lines gets height 0.
    return goods ? AppendCommentCell::heightForCellWithOrderGoodsData(*goods) : 0;
}
