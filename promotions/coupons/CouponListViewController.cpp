// My coupons: the three tabs, their paged lists and where a coupon leads.

#include "promotions/coupons/CouponListViewController.h"

#include "promotions/coupons/CouponListCells.h"
#include "promotions/coupons/CouponStyle.h"

#include "ui/PagedListFooter.h"
#include "ui/NaviBarView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <utility>

namespace {

const QStringList kTitles{QStringLiteral("未使用"), QStringLiteral("已使用"), QStringLiteral("已过期")};

} // namespace

QList<std::shared_ptr<QOVAStyleDataSource>> CouponListViewController::makeHolders()
{
    QList<std::shared_ptr<QOVAStyleDataSource>> holders;
    for (const QString& title : kTitles)
        holders << std::make_shared<QOVAStyleDataSource>(title);
    return holders;
}

CouponListViewController::CouponListViewController()
    : dataSourceArray(makeHolders())
    , tabs_(*this, dataSourceArray, 6)
{
    pageId = kPageId;
    trackedViewName = QStringLiteral("我的优惠券页面");
    tabs_.beforeReload = [this] { layoutFootViewAndInstructions(); };
    PagedList::Rules rules;
    rules.pageSize = kPageSize;
    // A page is listed whole, as the service sends it.
    rules.keepsRepeats = true;
    paging().setRules(rules);
}

CouponListViewController::~CouponListViewController() = default;

void CouponListViewController::viewDidLoad()
{
    QOVATableViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    view()->setBackgroundColor(ui::Color::white());
    tabs_.build();
    if (auto table = tableView.lock()) {
        table->setFrame({{0, tabs_.switchHeader->bottom()}, {W, H - tabs_.switchHeader->bottom()}});
        table->setBackgroundColor(ui::Color::white());
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    }
    if (auto bar = naviBarView.lock()) {
        bar->setTitle(QStringLiteral("我的优惠券"));
        if (bar->rightButton)
            bar->rightButton->setImage(ui::Image::named(QStringLiteral("couponHelp@2x.png")), ui::ControlStates::Normal);
        view()->bringSubviewToFront(bar.get());
    }
    layoutFootViewAndInstructions();
}

void CouponListViewController::viewDidAppear(bool animated)
{
    QOVATableViewController::viewDidAppear(animated);
    if (std::exchange(exchangePageOpened_, false))
        dataSourceArray.at(0)->lastRefreshTime = 0;
    tabs_.refreshIfNeeded();
}

QList<std::shared_ptr<QOVACouponsData>> CouponListViewController::coupons() const
{
    QList<std::shared_ptr<QOVACouponsData>> list;
    for (const auto& item : dataSourceArray.at(tabs_.currentIndex())->listArray())
        if (auto coupon = std::dynamic_pointer_cast<QOVACouponsData>(item))
            list << coupon;
    return list;
}

void CouponListViewController::requestPage(const PagedList::Ask& ask)
{
    // The tab shown when the request leaves is its type; the reply fills the
    // holder that asked, whichever tab is shown by then.
    const int type = tabs_.currentIndex();
    std::weak_ptr<CouponListViewController> weak =
        std::static_pointer_cast<CouponListViewController>(shared_from_this());
    QOVADotNetAPIManager::getCouponListWithType(
        type, ask.page, kPageSize,
        [weak, ask, type](const QList<std::shared_ptr<QOVACouponsData>>& coupons, const QString& instruction,
                          const QString& exchange, const std::optional<net::Error>& error) {
            auto self = weak.lock();
            if (!self || !paging::takesAnswer(self->paging(), ask, error))
                return;
            if (ask.page == 1)
                ask.holder->mutableListArray().clear();
            if (ask.refresh)
                ask.holder->lastRefreshTime = base::now();
            if (type == 0) {
                self->instructionLink = instruction;
                self->exchangeCouponLink = exchange;
            }
            // An empty page, and only that, ends the list.
            self->paging().loaded(ask, coupons);
        });
}

void CouponListViewController::endLoad(const PagedList::Ask& ask, PagedList::Change change)
{
    // Another tab's answer stays in its holder, shown when it is chosen.
    if (ask.holder != dataSource())
        return;
    layoutFootViewAndInstructions();
    QOVATableViewController::endLoad(ask, change);
}

std::shared_ptr<ui::View> CouponListViewController::makeFooter()
{
    const double W = device::info().screenWidth;
    auto footer = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 70}});
    footer->setBackgroundColor(ui::Color::clear());
    exchangeButton = std::make_shared<ui::Button>(ui::Rect{{10, 10}, {W - 20, 50}});
    exchangeButton->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::white(), exchangeButton->bounds().size),
                                       ui::ControlStates::Normal);
    exchangeButton->layer().setBorderWidth(0.5);
    exchangeButton->layer().setBorderColor(couponstyle::kPink);
    exchangeButton->layer().setCornerRadius(4);
    exchangeButton->setClipsToBounds(true);
    std::weak_ptr<CouponListViewController> weak =
        std::static_pointer_cast<CouponListViewController>(shared_from_this());
    exchangeButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->exchangeCouponPressed();
    });
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{{(exchangeButton->width() - 300) * 0.5 + 80, 19}, {12, 12}});
    icon->setImage(ui::Image::named(QStringLiteral("couponExchangeTip.png")));
    exchangeButton->addSubview(icon);
    auto label = std::make_shared<ui::Label>(ui::Rect{{icon->right() + 5, 17}, {135, 15}});
    label->setText(QStringLiteral("我要兑换新的优惠券"));
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(couponstyle::kPink);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setBackgroundColor(ui::Color::clear());
    exchangeButton->addSubview(label);
    footer->addSubview(exchangeButton);
    return footer;
}

void CouponListViewController::layoutFootViewAndInstructions()
{
    if (auto bar = naviBarView.lock())
        if (bar->rightButton)
            bar->rightButton->setHidden(instructionLink.isEmpty());
    auto table = tableView.lock();
    if (!table)
        return;
    if (tabs_.currentIndex() == 0 && !exchangeCouponLink.isEmpty()) {
        if (!footerView)
            footerView = makeFooter();
        if (table->tableFooterView() != footerView)
            table->setTableFooterView(footerView);
    } else if (table->tableFooterView()) {
        table->setTableFooterView(nullptr);
    }
}

bool CouponListViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVATableViewController::implements(op);
}

void CouponListViewController::openHelp(int helpType, const QString& link)
{
    if (link.isEmpty())
        return;
    if (auto help = screens::directory().account.helpPage(helpType, link))
        pushViewController(help, true);
}

void CouponListViewController::naviBarRightPressed(ui::Button&)
{
    openHelp(5, instructionLink);
}

void CouponListViewController::exchangeCouponPressed()
{
    exchangePageOpened_ = !exchangeCouponLink.isEmpty();
    openHelp(6, exchangeCouponLink);
}

bool CouponListViewController::implements(ui::TableViewDelegate::Op op) const
{
    return op == ui::TableViewDelegate::Op::HeightForRow || op == ui::TableViewDelegate::Op::DidSelectRow;
}

int CouponListViewController::numberOfRowsInSection(ui::TableView&, int)
{
    const auto holder = dataSource();
    const qsizetype n = holder->listArray().size();
    if (n > 0)
        return int(n);
    return holder->isRequested ? 1 : 0;
}

std::shared_ptr<ui::TableViewCell> CouponListViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    const auto list = coupons();
    if (list.isEmpty()) {
        const QString id = QStringLiteral("NoneMyDressImpressListCell");
        auto cell = std::dynamic_pointer_cast<NoneMyDressImpressListCell>(table.dequeueReusableCellWithIdentifier(id));
        if (!cell)
            cell = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, id);
        cell->setNoneDisplayText(QStringLiteral("暂无相关优惠券哦~"), 1);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        return cell;
    }
    if (path.row < 0 || path.row >= list.size())
        return nullptr;
    std::shared_ptr<CouponListUnusedCell> cell;
    switch (tabs_.currentIndex()) {
    case 1:
        cell = std::dynamic_pointer_cast<CouponListUsedCell>(table.dequeueReusableCellWithIdentifier(QStringLiteral("CouponListUsedCell")));
        if (!cell)
            cell = std::make_shared<CouponListUsedCell>();
        break;
    case 2:
        cell = std::dynamic_pointer_cast<CouponListExpiredCell>(table.dequeueReusableCellWithIdentifier(QStringLiteral("CouponListExpiredCell")));
        if (!cell)
            cell = std::make_shared<CouponListExpiredCell>();
        break;
    default:
        cell = std::dynamic_pointer_cast<CouponListUnusedCell>(table.dequeueReusableCellWithIdentifier(QStringLiteral("CouponListUnusedCell")));
        if (!cell)
            cell = std::make_shared<CouponListUnusedCell>();
        break;
    }
    cell->layoutWithCouponData(list.at(path.row));
    return cell;
}

double CouponListViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath)
{
    if (dataSource()->listArray().isEmpty())
        return kEmptyRowHeight;
    return tabs_.currentIndex() == 1 ? CouponListUsedCell::kHeight : CouponListUnusedCell::kHeight;
}

void CouponListViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    table.deselectRowAtIndexPath(path, true);
    const auto list = coupons();
    if (path.row < 0 || path.row >= list.size())
        return;
    const auto coupon = list.at(path.row);
    switch (tabs_.currentIndex()) {
    case 0:
        if (coupon->userId != 0) {
            goUserDetailWithUid(coupon->userId, coupon->userType);
        } else {
            auto category = std::make_shared<QOVACategoryData>(QVariantMap{{QStringLiteral("name"), QStringLiteral("搭配购")}});
            if (auto outfits = screens::directory().outfitFeeds.categoryImpress(category))
                screens::directory().appShell.pushViewController(outfits);
        }
        break;
    case 1: {
        if (coupon->orderId.isEmpty())
            break;
        screens::Screen next;
        if (coupon->isPaid) {
            next = screens::directory().orders.orderDetail(coupon->orderId);
        } else {
            next = screens::directory().orders.payment(coupon->orderId);
            if (auto payment = std::dynamic_pointer_cast<QOVAViewController>(next))
                payment->pageId = kPageId;
        }
        if (next)
            pushViewController(next, true);
        break;
    }
    default:
        break;
    }
}
