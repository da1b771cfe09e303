/*
 * Runs the notification settings screen: which notices the service sends, quiet hours, and a row
 * that shares the app or first binds the microblog account. viewDidLoad builds a hidden table and
 * an off-screen hour picker, then asks the service for the values; the reply fills the members and
 * reveals the table. Switches and the picker change the members and the device settings, and the
 * back button sends the members to the service in one call. The table, the picker and the switch
 * handlers all read the same members, through valueForTag and hourTitle.
 */
#include "account/SettingsPageViewController.h"

#include "app/SocialNotifications.h"
#include "app/WeiboAuthScreen.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/ZNExtended.h"
#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/font.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/switch.h"
#include "platform/views/table_view_cell.h"
#include "platform/views/toolbar.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

// The array order is what the table uses: section 3 shows entries 0 to 3 by row, and section 5 row
// 0 shows entry 4.
const SettingsPageViewController::SwitchRow SettingsPageViewController::kSwitches[5] = {
    {800, QStringLiteral("朵拉小百搭通知"), QStringLiteral("aboutQOVANotice")},
    {801, QStringLiteral("评论"), QStringLiteral("aboutQOVAComment")},
    {802, QStringLiteral("新增粉丝"), QStringLiteral("aboutQOVAFans")},
    {804, QStringLiteral("对话"), QStringLiteral("aboutQOVAChat")},
    {803, QStringLiteral("开启防打扰"), QStringLiteral("aboutQOVADisturbe")},
};

namespace {

// Finds the entry for a switch's tag, or null for a tag not in kSwitches.
const SettingsPageViewController::SwitchRow* switchRow(int tag)
{
    for (const auto& row : SettingsPageViewController::kSwitches)
        if (row.tag == tag)
            return &row;
    return nullptr;
}

// Builds a plain row with the arrow accessory; switch rows replace that accessory later.
std::shared_ptr<ui::TableViewCell> settingsCell()
{
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
    cell->setAccessoryView(std::make_shared<ui::ImageView>(CommonUtils::imageFromFile(QStringLiteral("arrow_notify.png"))));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    cell->textLabel()->setFont(ui::Font::boldSystemFont(15));
    cell->textLabel()->setTextColor(ui::Color::rgb255(51, 51, 51));
    cell->textLabel()->setBackgroundColor(ui::Color::clear());
    return cell;
}

} // namespace

SettingsPageViewController::SettingsPageViewController()
{
    // The default binding page, used when shareApp finds the account unbound.
    makeBindingPage = [] { return makeWeiboAuthScreen(socialnotify::kAccountMicroblog, kWeiboAuthBinding); };
    // Fills the 24 hour titles "00:00" to "23:00", so a picker row index is also the hour.
    for (int hour = 0; hour < 24; ++hour)
        timeArray << QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

SettingsPageViewController::~SettingsPageViewController()
{
    // Detaches the picker, which was given this screen as data source and delegate in viewDidLoad.
    if (timePickerView) {
        timePickerView->setDelegate({});
        timePickerView->setDataSource({});
    }
}

int SettingsPageViewController::hourIndex(int seconds)
{
    // Converts seconds after midnight to a picker row. For example, 82800 gives 23 and 90000 gives
    // 25, which is clamped to 23; negatives truncate toward zero and end at 0.
    return std::clamp(seconds / 3600, 0, 23);
}

QString SettingsPageViewController::hourTitle(int seconds) const
{
    // Looks up the title by row index, so the index always falls within the 24 titles.
    return timeArray.value(hourIndex(seconds));
}

void SettingsPageViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    trackedViewName = QStringLiteral("设置主页面");
    const auto& info = device::info();
    const double W = info.screenWidth;
    const double H = info.screenHeight;
    // Needs the screen to be held by a shared_ptr here. The weak copy is what the bar buttons
    // capture, so they don't keep the screen alive.
    auto self = std::static_pointer_cast<SettingsPageViewController>(shared_from_this());
    std::weak_ptr<SettingsPageViewController> weak = self;
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));

    // Places the table under the 66-point navigation bar. It stays hidden until showTable, that
    // is, until values are there to show.
    tableView = std::make_shared<TouchAbleTableView>(ui::Rect{0, 66, W, H - 66});
    tableView->setTag(500);
    tableView->setHidden(true);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    tableView->setTableFooterView(std::make_shared<ui::View>(ui::Rect{}));
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->touchDelegate = std::weak_ptr<TouchScrollViewDelegate>(self);
    mainScrollView = tableView;
    view()->addSubview(tableView);

    naviBar = NaviBarView::create(1, 0);
    naviBar->setTitle(QStringLiteral("系统设置"));
    naviBar->delegate = std::weak_ptr<QOVANaviBarDelegate>(self);
    view()->addSubview(naviBar);

    // The hour picker panel waits just below the screen.
    timeView = std::make_shared<ui::View>(ui::Rect{0, H, W, 260});
    // The panel is 260 high: this 44-point toolbar over a 216-point picker at y 44, which is why
    // setTimePicker lifts its top to H - 260.
    auto toolbar = std::make_shared<ui::Toolbar>(ui::Rect{0, 0, W, 44});
    toolbar->setBarStyle(ui::BarStyle::Black);
    toolbar->setItems({std::make_shared<ui::BarButtonItem>(QStringLiteral("取消"), ui::BarButtonItemStyle::Bordered,
                                                           [weak](ui::BarButtonItem&) {
                                                               if (auto screen = weak.lock())
                                                                   screen->timeCancelPressed();
                                                           }),
                       std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FlexibleSpace),
                       std::make_shared<ui::BarButtonItem>(QStringLiteral("确定"), ui::BarButtonItemStyle::Bordered,
                                                           [weak](ui::BarButtonItem&) {
                                                               if (auto screen = weak.lock())
                                                                   screen->timeSurelPressed();
                                                           })});
    timeView->addSubview(toolbar);
    timePickerView = std::make_shared<ui::PickerView>(ui::Rect{0, 44, W, 216});
    timePickerView->setBackgroundColor(ui::Color::white());
    timePickerView->setDataSource(std::weak_ptr<ui::PickerViewDataSource>(self));
    timePickerView->setDelegate(std::weak_ptr<ui::PickerViewDelegate>(self));
    timeView->addSubview(timePickerView);
    view()->addSubview(timeView);

    // Starts the load only after the table and picker exist, since the reply calls showTable.
    getAntiDisturbStatus();
}

void SettingsPageViewController::showTable()
{
    waitingView()->stopAnimating();
    tableView->setHidden(false);
    tableView->reloadData();
}

void SettingsPageViewController::getAntiDisturbStatus()
{
    waitingView()->startAnimating();
    std::weak_ptr<SettingsPageViewController> weak = std::static_pointer_cast<SettingsPageViewController>(shared_from_this());
    // If the reply comes after the screen is gone, it is dropped. On an error only the tip is
    // shown: the table stays hidden and isLoaded stays false, so leaving writes nothing back.
    QOVADotNetAPIManager::getNotifyAntiDisturbWithBlock([weak](const QVariantMap& data, const std::optional<net::Error>& error) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (error) {
            CommonUtils::popTipWithMessage(QOVADotNetClient::displayText(*error));
            return;
        }
        screen->isReceiveOfficial = safeBoolForKey(data, QStringLiteral("isReceiveOfficial"));
        screen->isReceiveComment = safeBoolForKey(data, QStringLiteral("isReceiveComment"));
        screen->isReceiveNewFans = safeBoolForKey(data, QStringLiteral("isReceiveNewFans"));
        screen->isReceiveChatSend = safeBoolForKey(data, QStringLiteral("isReceiveChatSend"));
        screen->isAntiDisturb = safeBoolForKey(data, QStringLiteral("isAntiDisturb"));
        screen->startTime = safeIntForKey(data, QStringLiteral("startTime"));
        screen->endTime = safeIntForKey(data, QStringLiteral("endTime"));
        // Set before showTable, because only loaded values may be written back by
        // setAntiDisturbStatus.
        screen->isLoaded = true;
        screen->showTable();
    });
}

void SettingsPageViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    // Redraws after an anonymous re-login, if the table already exists.
    if (QOVAGlobalInstance::sharedInstance()->isAnonymousReLogged && tableView)
        tableView->reloadData();
    // When online, the service reply fills the table. When offline, the switches come from the
    // values last kept on this device and the table is shown at once, without isLoaded.
    if (CommonUtils::isNetworkAvailable())
        return;
    CommonUtils::popTipWithMessage(kOfflineTip, view());
    auto& defaults = base::UserDefaults::standard();
    for (const auto& row : kSwitches)
        valueForTag(row.tag) = defaults.boolForKey(row.defaultsKey);
    showTable();
}

// Called when the back button is pressed. While offline, only the device settings are flushed,
// since switchNotify has already stored each switch there.
void SettingsPageViewController::setAntiDisturbStatus()
{
    if (!CommonUtils::isNetworkAvailable()) {
        base::UserDefaults::standard().synchronize();
        return;
    }
    // Values the screen never loaded are not the user's: the service keeps its own.
    if (!isLoaded)
        return;
    // Sends all seven values at once and ignores the reply.
    QOVADotNetAPIManager::setNotifyAntiDisturbWithIsReceiveOfficial(isReceiveOfficial, isReceiveNewFans, isReceiveComment,
                                                                    isReceiveChatSend, isAntiDisturb, startTime, endTime,
                                                                    {});
}

void SettingsPageViewController::naviBarLeftPressed(ui::Button&)
{
    // Saves before popping, while the members still hold the user's choices.
    setAntiDisturbStatus();
    popViewControllerAnimated(true);
}

// Returns a reference so callers can both read and set the member behind a switch. Any tag not
// listed, 803 included, maps to isAntiDisturb.
bool& SettingsPageViewController::valueForTag(int tag)
{
    switch (tag) {
    case 800:
        return isReceiveOfficial;
    case 801:
        return isReceiveComment;
    case 802:
        return isReceiveNewFans;
    case 804:
        return isReceiveChatSend;
    default:
        return isAntiDisturb;
    }
}

void SettingsPageViewController::switchNotify(ui::Switch& sender)
{
    // Ignores a switch whose tag is not one of the five rows.
    const SwitchRow* row = switchRow(sender.tag());
    if (!row)
        return;
    auto& defaults = base::UserDefaults::standard();
    const bool on = sender.isOn();
    valueForTag(row->tag) = on;
    // Keeps the choice in the device settings as well, which is what viewWillAppear reads back
    // when offline.
    defaults.setBool(row->defaultsKey, on);
    // Quiet hours: switching on resets the hours to 23:00–07:00, and switching off keeps the old
    // hours. Section 5 is reloaded because its row count follows isAntiDisturb (1 or 2 rows),
    // which shows or hides the hours row.
    if (row->tag == 803) {
        if (on) {
            startTime = kDefaultStart;
            endTime = kDefaultEnd;
        }
        tableView->reloadSections({5}, ui::TableViewRowAnimation::Fade);
    }
    defaults.synchronize();
}

// Table ---------------------------------------------------------------------------

int SettingsPageViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Only sections 1, 3 and 5 have rows; the even sections exist only for their headers.
    switch (section) {
    case 1:
        return 1;
    case 3:
        return 4;
    case 5:
        return isAntiDisturb ? 2 : 1;
    default:
        return 0;
    }
}

std::shared_ptr<ui::TableViewCell> SettingsPageViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    // Each call builds a new cell; cells are not reused.
    auto cell = settingsCell();
    const double W = device::info().screenWidth;
    auto addSwitch = [&](const SwitchRow& row) {
        cell->textLabel()->setText(row.text);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // An empty image view hides the arrow, since the row is operated by its switch.
        cell->setAccessoryView(std::make_shared<ui::ImageView>(ui::Image()));
        // The switch's x depends on the system version. For example, with W = 320 it sits at 250
        // below version 7 and at 220 otherwise.
        auto toggle = std::make_shared<ui::Switch>(ui::Rect{device::info().systemVersionNumber() < 7.0 ? W - 100 : W - 70, 10, 0, 0});
        // The tag lets switchNotify find its kSwitches entry and member.
        toggle->setTag(row.tag);
        toggle->setOn(valueForTag(row.tag));
        std::weak_ptr<SettingsPageViewController> weak =
            std::static_pointer_cast<SettingsPageViewController>(shared_from_this());
        toggle->addAction(ui::ControlEvent::ValueChanged, [weak](ui::Control& sender) {
            if (auto screen = weak.lock())
                screen->switchNotify(static_cast<ui::Switch&>(sender));
        });
        cell->addSubview(toggle);
    };
    if (indexPath.section == 1) {
        cell->textLabel()->setText(kShareRow);
    } else if (indexPath.section == 3 && indexPath.row >= 0 && indexPath.row < 4) {
        addSwitch(kSwitches[indexPath.row]);
    } else if (indexPath.section == 5) {
        if (device::info().systemVersionNumber() > 6.9)
            cell->setSeparatorInset({});
        if (indexPath.row == 0) {
            addSwitch(kSwitches[4]);
        } else {
            // Makes one label in the hours row; a bold label is a caption, and a plain one is a
            // centered hour.
            auto label = [&](const ui::Rect& frame, const QString& text, int tag, bool bold) {
                auto l = std::make_shared<ui::Label>(frame);
                l->setText(text);
                l->setTag(tag);
                l->setBackgroundColor(ui::Color::clear());
                l->setTextColor(ui::Color::rgb255(102, 102, 102));
                if (bold)
                    l->setFont(ui::Font::boldSystemFont(14));
                else
                    l->setTextAlignment(ui::TextAlignment::Center);
                cell->contentView()->addSubview(l);
            };
            // In line with the other rows' titles, where the cell puts its own text.
            cell->layoutIfNeeded();
            const double x = cell->textLabel()->frame().origin.x;
            // The captions sit at y 10 and 40, each 20 high, which the 70-point height of this row
            // leaves room for.
            label({x, 10, 50, 20}, QStringLiteral("从"), 0, true);
            label({x, 40, 50, 20}, QStringLiteral("至"), 0, true);
            // Tags 901 and 902 let timeSurelPressed find and update these labels without reloading
            // the table.
            label({210, 10, 70, 20}, hourTitle(startTime), 901, false);
            label({210, 40, 70, 20}, hourTitle(endTime), 902, false);
        }
    }
    return cell;
}

bool SettingsPageViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    // Tells the table which optional delegate calls this screen answers; others are not asked.
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader || op == Op::DidSelectRow;
}

double SettingsPageViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    // The hours row is 70 high to hold two lines of labels; every other row is 45.
    return indexPath.section == 5 && indexPath.row == 1 ? 70 : 45;
}

double SettingsPageViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // Even sections (0, 2 and 4) are 40-point header gaps; odd sections, the ones with rows, have
    // no header.
    return section % 2 == 0 ? 40 : 0;
}

std::shared_ptr<ui::View> SettingsPageViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    if (section % 2 != 0)
        return nullptr;
    const double W = device::info().screenWidth;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, W, 40});
    header->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    auto line = [&](double y) {
        auto l = std::make_shared<ui::View>(ui::Rect{0, y, W, 0.5});
        l->setBackgroundColor(ui::Color::rgb255(200, 199, 204));
        header->addSubview(l);
    };
    // Section 0 gets only the bottom line. Sections 2 and 4 also get a top line and a caption, for
    // notices and quiet hours respectively.
    if (section != 0) {
        line(0);
        auto caption = std::make_shared<ui::Label>(ui::Rect{13, 0, W, 45});
        caption->setFont(ui::Font::boldSystemFont(12));
        caption->setTextColor(ui::Color::rgb255(107, 107, 107));
        caption->setBackgroundColor(ui::Color::clear());
        caption->setText(section == 2 ? QStringLiteral("通知提醒：关闭之后不发布相应的通知提醒")
                                      : QStringLiteral("防打扰设置: 开启之后在下面两个时间段内不发送通知"));
        header->addSubview(caption);
    }
    line(39.5);
    return header;
}

void SettingsPageViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath)
{
    // The hours row opens the picker and keeps its selection until the picker closes. Switch rows
    // do nothing when tapped.
    if (indexPath.section == 5 && indexPath.row == 1) {
        setTimePicker();
        return;
    }
    if (indexPath.section == 1)
        shareApp();
    (void)table;
}

// Quiet hours ---------------------------------------------------------------------

void SettingsPageViewController::setTimePicker()
{
    // Blocks the table while the panel is up, so the rows can't be used under it;
    // timeCancelPressed turns this back on.
    tableView->setUserInteractionEnabled(false);
    const double H = device::info().screenHeight;
    std::weak_ptr<SettingsPageViewController> weak = std::static_pointer_cast<SettingsPageViewController>(shared_from_this());
    ui::animate(0.3, [weak, H] {
        if (auto screen = weak.lock())
            screen->timeView->setTop(H - 260);
    }, [weak](bool) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // Selects rows only once the slide has finished. Component 0 is the start hour and
        // component 1 the end; for example, an end of 25200 selects row 7, "07:00".
        screen->timePickerView->selectRow(hourIndex(screen->startTime), 0, true);
        screen->timePickerView->selectRow(hourIndex(screen->endTime), 1, true);
    });
}

void SettingsPageViewController::timeSurelPressed()
{
    const int start = timePickerView->selectedRowInComponent(0);
    const int end = timePickerView->selectedRowInComponent(1);
    // A row becomes whole hours in seconds: row 23 gives 82800. The clamp turns a row index of -1
    // into 0.
    startTime = std::clamp(start, 0, 23) * 3600;
    endTime = std::clamp(end, 0, 23) * 3600;
    // Updates the visible labels in place; if the hours row is not on screen, no label is found
    // and the next reload shows the new hours.
    if (auto label = std::dynamic_pointer_cast<ui::Label>(tableView->viewWithTag(901)))
        label->setText(hourTitle(startTime));
    if (auto label = std::dynamic_pointer_cast<ui::Label>(tableView->viewWithTag(902)))
        label->setText(hourTitle(endTime));
    // Closes the panel the same way Cancel does.
    timeCancelPressed();
}

void SettingsPageViewController::timeCancelPressed()
{
    // Ends the lock set by setTimePicker, whether the panel closes by Cancel or by Confirm.
    tableView->setUserInteractionEnabled(true);
    // The hours row stays pressed only while its picker is up.
    if (const auto selected = tableView->indexPathForSelectedRow())
        tableView->deselectRowAtIndexPath(*selected, true);
    const double H = device::info().screenHeight;
    std::weak_ptr<SettingsPageViewController> weak = std::static_pointer_cast<SettingsPageViewController>(shared_from_this());
    ui::animate(0.3, [weak, H] {
        if (auto screen = weak.lock())
            screen->timeView->setTop(H);
    });
}

bool SettingsPageViewController::implements(ui::PickerViewDelegate::Op op) const
{
    return op == ui::PickerViewDelegate::Op::TitleForRow;
}

QString SettingsPageViewController::titleForRow(ui::PickerView&, int row, int)
{
    // An index outside the 24 titles yields an empty string.
    return timeArray.value(row);
}

// Sharing and binding ---------------------------------------------------------------

void SettingsPageViewController::shareApp()
{
    // With either account bound the app is shared at once; otherwise the microblog binding page
    // comes first.
    const qint64 bound = QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo;
    if (bound & (UserInfo::BoundMicroblog | UserInfo::BoundSocialNetwork)) {
        // "分享成功" only on the service's word.
        if (sharing_)
            return;
        sharing_ = true;
        std::weak_ptr<SettingsPageViewController> weak =
            std::static_pointer_cast<SettingsPageViewController>(shared_from_this());
        QOVADotNetAPIManager::shareAppWithBlock([weak](const QVariantMap&, const std::optional<net::Error>& error) {
            if (auto screen = weak.lock())
                screen->sharing_ = false;
            // The tip shows even if the screen is already gone; only the sharing_ reset needs the
            // screen.
            CommonUtils::popTipWithMessage(error ? QOVADotNetClient::displayText(*error) : QStringLiteral("分享成功"));
        });
        return;
    }
    // Does nothing when no factory is set or the factory returns no page.
    auto page = makeBindingPage ? makeBindingPage() : nullptr;
    if (!page)
        return;
    // The observers are put in place before the page is shown, so a quick result is not missed.
    addWeiboNotify();
    bindPlatform = socialnotify::kAccountMicroblog;
    screens::directory().appShell.presentModalNavi(page);
}

void SettingsPageViewController::addWeiboNotify()
{
    std::weak_ptr<SettingsPageViewController> weak = std::static_pointer_cast<SettingsPageViewController>(shared_from_this());
    // Makes one notification handler per outcome: 0 success, 1 already bound to another account, 2
    // failure.
    auto handler = [weak](int outcome) {
        return [weak, outcome](const base::Notification&) {
            auto screen = weak.lock();
            // binding_ lets only the first of the three notifications act; removeWeiboNotify
            // clears it at once.
            if (!screen || !screen->binding_)
                return;
            screen->removeWeiboNotify();
            if (outcome == 0) {
                // Maps the platform to an account bit, as the code sets it: 1 gives 1, 2 gives 2,
                // 6 gives 32, and anything else gives 0. Here bindPlatform was set to
                // socialnotify::kAccountMicroblog by shareApp.
                const qint64 bit = screen->bindPlatform == 1 ? 1 : screen->bindPlatform == 2 ? 2 : screen->bindPlatform == 6 ? 32 : 0;
                auto store = QOVAAccountStore::defaultStore();
                store->userInfo()->oAuthInfo |= bit;
                store->saveChanges();
                CommonUtils::popTipWithMessage(QStringLiteral("绑定成功"));
                // Redraws the table after the account change is saved.
                screen->tableView->reloadData();
            } else if (outcome == 1) {
                CommonUtils::popTipWithMessage(QStringLiteral("该账号已经和朵拉百搭的另外一个账号绑定过"));
            } else {
                CommonUtils::popTipWithMessage(QStringLiteral("绑定失败，请稍后再试"));
            }
        };
    };
    // Assigning replaces any observers left over from an earlier bind.
    bindSuccess_ = base::ScopedObserver(socialnotify::kBindAppSuccess, handler(0));
    bindExisted_ = base::ScopedObserver(socialnotify::kBindAppExisted, handler(1));
    bindFailed_ = base::ScopedObserver(socialnotify::kBindAppFailed, handler(2));
    binding_ = true;
}

void SettingsPageViewController::removeWeiboNotify()
{
    binding_ = false;
    // Handlers may run inside a post: drop the observers after it.
    base::onMain([a = std::make_shared<base::ScopedObserver>(std::move(bindSuccess_)),
                  b = std::make_shared<base::ScopedObserver>(std::move(bindExisted_)),
                  c = std::make_shared<base::ScopedObserver>(std::move(bindFailed_))] {});
}
