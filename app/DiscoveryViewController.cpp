/*
 * Builds the discovery tab's menu as a six-section table whose odd sections are empty 30-point
 * gaps drawn by their header lines. Each row's icon and title come from the entries table by
 * section and row, and a tapped row maps to the screen it opens. The unread theme count and the
 * new-broadcast flag live in the global instance. showUnreadTips reads them when the view appears
 * or the init-success notification arrives, and openEntry clears each one only once its screen
 * could be made.
 */
#include "app/DiscoveryViewController.h"

#include "app/CustomSuitsOpening.h"
#include "app/MainTabViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVATagData.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/navigation_controller.h"
#include "ui/NaviBarView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

namespace {

const ui::Color kHairlineColor = ui::Color::rgb255(200, 200, 200);
const QString kInitSuccess = QStringLiteral("GET_INIT_SUCCESS");

// Line thickness in points: half a point on screens of scale 2 or more, which is one device pixel
// there, else one point.
double hairline()
{
    return device::info().scale >= 2 ? 0.5 : 1;
}

// Empty when the screen sits in no tab bar controller, or in one of another class.
std::shared_ptr<MainTabViewController> tabBarAbove(const ui::ViewController& screen)
{
    return std::dynamic_pointer_cast<MainTabViewController>(screen.tabBarController());
}

} // namespace

const std::vector<DiscoveryViewController::Entry>& DiscoveryViewController::entries()
{
    // Only sections 0, 2 and 4 appear, because the odd sections hold no rows. openEntry keys the
    // same positions as section * 10 + row.
    static const std::vector<Entry> all = {
        {0, 0, "主题", "discoverySubjectIcon.png"},
        {0, 1, "T台", "discoveryTStageIcon.png"},
        {0, 2, "店主广播", "discoveryShopKeeper.png"},
        {0, 3, "晒美搭", "discoverySuitShowIcon.png"},
        {2, 0, "怎么搭", "discoveryHowToDressIcon.png"},
        {2, 1, "明天穿什么", "discoveryDressPlan.png"},
        {2, 2, "定制搭配", "customSuitIcon@2x.png"},
        {2, 3, "优惠摇一摇", "discoveryShake.png"},
        {4, 0, "找到感兴趣的人", "discoveryFriendsIcon.png"},
    };
    return all;
}

// DiscoveryCell -------------------------------------------------------------------

DiscoveryCell::DiscoveryCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    // The separator starts at x 80, right of the 20+40 icon and at the label's left edge. It sits
    // at y 54, the last point of a 55-point row, and cellForRowAtIndexPath hides it on a group's
    // last row.
    const double W = device::info().screenWidth;
    textLabel()->setFont(ui::Font::boldSystemFont(16));
    setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {8, 13}});
    arrow->setImage(ui::Image::named(QStringLiteral("arrow_notify@2x.png")));
    setAccessoryView(arrow);
    separateLineView = std::make_shared<ui::View>(ui::Rect{{80, 54}, {W - 80, hairline()}});
    separateLineView->setBackgroundColor(kHairlineColor);
    contentView()->addSubview(separateLineView);
    // White rows, set apart from the view's gray, which shows through the clear table only in the
    // header gaps.
    auto background = std::make_shared<ui::View>(frame());
    background->setBackgroundColor(ui::Color::white());
    setBackgroundView(background);
}

void DiscoveryCell::layoutSubviews()
{
    // Base layout first; then the icon and label are moved to fixed places over where the default
    // style put them.
    ui::TableViewCell::layoutSubviews();
    imageView()->setFrame({{20, 7}, {40, 40}});
    textLabel()->setLeft(80);
}

// DiscoveryViewController --------------------------------------------------------------

DiscoveryViewController::DiscoveryViewController()
{
    pageId = kPageId;
    // The observer is kept in a member of the controller, and each init-success notification
    // updates the tab badge and this screen's marks.
    initObserver_ = base::ScopedObserver(kInitSuccess, [this](const base::Notification&) { getInitSuccess(); });
}

DiscoveryViewController::~DiscoveryViewController() = default;

void DiscoveryViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    const double t = hairline();
    view()->setBackgroundColor(ui::Color::rgb255(232, 232, 232));

    // The table starts under the 63-point bar and leaves 93 + 20 points of the screen below it; on
    // a 568-point screen it is 455 points tall.
    tableView = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 63}, {W, H - 93 - 20}});
    tableView->setRowHeight(55);
    // The controller is its own data source, delegate and touch delegate. shared_from_this needs
    // the controller to be owned by a shared_ptr by the time its view loads.
    auto self = std::static_pointer_cast<DiscoveryViewController>(shared_from_this());
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setClipsToBounds(false);
    tableView->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    view()->addSubview(tableView);
    mainScrollView = tableView;

    // Placed at y = -t, just above the first row, so the first group has a top line although
    // section 0 has no header.
    auto topLine = std::make_shared<ui::View>(ui::Rect{{0, -t}, {W, t}});
    topLine->setBackgroundColor(kHairlineColor);
    tableView->addSubview(topLine);

    // Added inside the table at y 20, within the first row (主题), so the badge scrolls with the
    // rows.
    notifyImageView = std::make_shared<ui::ImageView>(ui::Rect{{W - 50, 20}, {16, 16}});
    notifyImageView->setImage(CommonUtils::imageFromFile(QStringLiteral("newMessageTip.png")));
    // Without the picture the badge is a red disc: radius 8 on a 16-point square.
    if (notifyImageView->image().isNull()) {
        notifyImageView->setBackgroundColor(ui::Color::rgb255(255, 102, 102));
        notifyImageView->layer().setCornerRadius(8);
    }
    notifyImageView->setHidden(true);
    // The whole badge, so that the text is laid out uncut.
    notifyLabel = std::make_shared<ui::Label>(notifyImageView->bounds());
    notifyLabel->setBackgroundColor(ui::Color::clear());
    notifyLabel->setTextColor(ui::Color::white());
    notifyLabel->setFont(ui::Font::boldSystemFont(9));
    notifyLabel->setTextAlignment(ui::TextAlignment::Center);
    notifyImageView->addSubview(notifyLabel);
    tableView->addSubview(notifyImageView);

    // y 134 falls in the third row (110 to 165 with 55-point rows), the 店主广播 entry.
    unReadShopKeeperTip = std::make_shared<ui::View>(ui::Rect{{W - 49, 134}, {8, 8}});
    unReadShopKeeperTip->layer().setCornerRadius(4);
    unReadShopKeeperTip->setClipsToBounds(true);
    unReadShopKeeperTip->setBackgroundColor(ui::Color::rgb255(255, 102, 102));
    unReadShopKeeperTip->setHidden(true);
    tableView->addSubview(unReadShopKeeperTip);

    auto bar = NaviBarView::create(0, 0);
    bar->setTitle(QStringLiteral("发现"));
    view()->addSubview(bar);
}

void DiscoveryViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    if (auto tabs = tabBarAbove(*this))
        tabs->setBottomAsDiscovery();
}

void DiscoveryViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // Reloaded and the marks redrawn on every appearance, so they show the global counts as they
    // are now.
    tableView->reloadData();
    showUnreadTips();
}

void DiscoveryViewController::getInitSuccess()
{
    // Updates the tab bar's discovery badge as well as this screen's own marks, keeping the two in
    // step.
    if (auto tabs = tabBarAbove(*this))
        tabs->showUnreadSubjectCount();
    showUnreadTips();
}

void DiscoveryViewController::showUnreadTips()
{
    // Before the view loads the badge views don't exist yet; viewDidAppear calls this again later.
    if (!isViewLoaded())
        return;
    auto* global = QOVAGlobalInstance::sharedInstance();
    const int n = global->unreadSubjectCount;
    if (n <= 0) {
        notifyImageView->setHidden(true);
    } else {
        // Counts 1 to 9 show as digits and 10 or more as N; zero or less hides the badge.
        notifyLabel->setText(n < 10 ? QString::number(n) : QStringLiteral("N"));
        notifyImageView->setHidden(false);
    }
    unReadShopKeeperTip->setHidden(!global->hasNewBroadcast);
}

bool DiscoveryViewController::implements(ui::TableViewDataSource::Op op) const
{
    // Of the optional data-source calls, only the section count is declared as answered.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool DiscoveryViewController::implements(ui::TableViewDelegate::Op op) const
{
    // The delegate calls answered are header height, header view and row selection.
    return op == ui::TableViewDelegate::Op::HeightForHeader || op == ui::TableViewDelegate::Op::ViewForHeader
        || op == ui::TableViewDelegate::Op::DidSelectRow;
}

int DiscoveryViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Rows per section: 4, 4 and 1 in the even sections and none in the odd ones, whose only
    // content is their header. Any other section gives 0.
    static const int rows[6] = {4, 0, 4, 0, 1, 0};
    return section >= 0 && section < 6 ? rows[section] : 0;
}

std::shared_ptr<ui::TableViewCell> DiscoveryViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<DiscoveryCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell)
        cell = std::make_shared<DiscoveryCell>(kCellIdentifier);
    // Finds the entry whose section and row match. A position with no entry keeps whatever a
    // reused cell last showed.
    for (const Entry& entry : entries()) {
        if (entry.section == path.section && entry.row == path.row) {
            cell->imageView()->setImage(ui::Image::named(QString::fromUtf8(entry.icon)));
            cell->textLabel()->setText(QString::fromUtf8(entry.title));
        }
    }
    // True on rows 0:3, 2:3 and 4:0, the last row of each group, where the next header's top line
    // takes the separator's place.
    const bool lastOfGroup = (path.section == 0 && path.row == 3) || (path.section == 2 && path.row == 3)
        || (path.section == 4 && path.row == 0);
    cell->separateLineView->setHidden(lastOfGroup);
    return cell;
}

double DiscoveryViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // Odd sections are 30-point gaps; even sections have no header.
    return section % 2 == 1 ? 30 : 0;
}

std::shared_ptr<ui::View> DiscoveryViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    if (section % 2 == 0)
        return nullptr;
    const double W = device::info().screenWidth;
    const double t = hairline();
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 30}});
    header->setBackgroundColor(ui::Color::clear());
    auto top = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, t}});
    top->setBackgroundColor(kHairlineColor);
    header->addSubview(top);
    auto bottom = std::make_shared<ui::View>(ui::Rect{{0, 30 - t}, {W, t}});
    bottom->setBackgroundColor(kHairlineColor);
    // Section 5, the gap after the last group, has no rows below it, so its bottom line is hidden.
    bottom->setHidden(section == 5);
    header->addSubview(bottom);
    return header;
}

void DiscoveryViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    // Deselected at once without animation, so the row does not stay gray.
    table.deselectRowAtIndexPath(path, false);
    openEntry(path.section, path.row);
}

void DiscoveryViewController::push(const std::shared_ptr<ui::ViewController>& screen, bool hidesBottomBar)
{
    // A screen the directory could not make arrives as null, and nothing is pushed.
    if (!screen)
        return;
    if (hidesBottomBar)
        screen->hidesBottomBarWhenPushed = true;
    pushViewController(screen, true);
}

void DiscoveryViewController::openEntry(int section, int row)
{
    auto& directory = screens::directory();
    auto* global = QOVAGlobalInstance::sharedInstance();
    // Section and row combined, so section 2 row 1 gives 21. Positions not listed fall to default
    // and open nothing.
    const int entry = section * 10 + row;
    switch (entry) {
    case 0: { // 主题
        // The unread mark goes only when the screen it stands for opens.
        const bool hadNew = global->unreadSubjectCount != 0;
        // The screen is told whether there were unread themes before the count is cleared.
        auto subjects = directory.content.subject(hadNew);
        if (!subjects)
            break;
        // Cleared only after the screen exists. getInitSuccess then hides the tab badge too and
        // redraws this screen's marks.
        global->unreadSubjectCount = 0;
        if (isViewLoaded())
            notifyImageView->setHidden(true);
        getInitSuccess();
        push(subjects, true);
        break;
    }
    case 1: { // T台
        // The T台 list gets a category made on the spot, with id 1003 and the name T台秀.
        auto category = std::make_shared<QOVACategoryData>();
        category->categoryName = QStringLiteral("T台秀");
        category->categoryId = 1003;
        push(directory.content.tStageList(category), true);
        break;
    }
    case 2: { // 店主广播
        auto broadcasts = directory.community.shopperBroadcast(global->hasNewBroadcast);
        if (!broadcasts)
            break;
        push(broadcasts, false);
        // Cleared after the push, so the screen received the flag's earlier value.
        global->hasNewBroadcast = false;
        if (isViewLoaded())
            unReadShopKeeperTip->setHidden(true);
        break;
    }
    case 3: push(directory.outfitFeeds.beautySuitShow(), false); break;  // 晒美搭
    case 20: push(directory.outfitFeeds.howToDress(), true); break;      // 怎么搭
    case 21: push(directory.outfitDetail.dressPlanning(), false); break; // 明天穿什么
    case 22: { // 定制搭配
        // Pushed as the link router pushes from a tab: the bottom bar hidden.
        std::weak_ptr<DiscoveryViewController> weak = std::static_pointer_cast<DiscoveryViewController>(shared_from_this());
        // The callback may run after a service reply. The weak pointer skips the push if this
        // controller is gone by then.
        openCustomSuits([weak](const screens::Screen& screen) {
            if (auto self = weak.lock())
                self->push(screen, true);
        });
        break;
    }
    case 23: push(directory.promotions.shakeShake(), true); break;          // 优惠摇一摇
    case 40: push(directory.community.interestedPersons(), true); break;    // 找到感兴趣的人
    default: break;
    }
}
