/*
 * Backs the third-party binding list. It has three fixed rows from kRows, each tied to a platform
 * code and to a bit of the signed-in user's oAuthInfo mask; that bit decides whether the row shows
 * a bound badge or an arrow. Selecting a bound row opens a confirmation sheet. confirmedUnbind
 * then asks the service whether the account lacks a password, and only if it has one sends the
 * unbind request and rebuilds the whole mask from the reply's oauthInfo. Binding is left to the
 * application delegate, and binding or sign-in notifications redraw the table one loop turn later.
 */
#include "account/AuthorizeViewController.h"

#include "account/AccountReply.h"

#include "app/QOVAAppDelegate.h"
#include "app/SocialNotifications.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "core/ZNExtended.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/font.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/table_view_cell.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

// Row order is table order. The bits here must match the ones updateOauthInfoWithDict sets; for
// example, a mask of 34 marks QQ (2) and WeChat (32) as bound.
const AuthorizeViewController::Row AuthorizeViewController::kRows[3] = {
    {QStringLiteral("QQ授权"), socialnotify::kAccountSocialNetwork, 2},
    {QStringLiteral("微信授权"), socialnotify::kAccountMessagingApp, 32},
    {QStringLiteral("新浪微博授权"), socialnotify::kAccountMicroblog, 1},
};

AuthorizeViewController::AuthorizeViewController()
{
    // The application delegate sets the new bit in its own handler of the
    // same notifications; the redraw waits one loop turn so that it shows it
    // whichever observer is told first.
    auto redrawSoon = [this](const base::Notification&) {
        // The weak pointer is taken when a notification arrives, not in the constructor. In the
        // constructor weak_from_this would still be empty, because no shared_ptr owns the object
        // yet.
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        base::onMain([weak] {
            if (auto screen = std::static_pointer_cast<AuthorizeViewController>(weak.lock()))
                screen->refreshBindInfo();
        });
    };
    // Scoped observers end with the controller, which keeps the raw this in redrawSoon from being
    // called after the controller is gone.
    bindObserver_ = base::ScopedObserver(socialnotify::kBindAppSuccess, redrawSoon);
    ssoObserver_ = base::ScopedObserver(socialnotify::kSSOAuthSuccess, redrawSoon);
}

AuthorizeViewController::~AuthorizeViewController() = default;

void AuthorizeViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const auto& info = device::info();
    auto self = std::static_pointer_cast<AuthorizeViewController>(shared_from_this());
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));

    tableView = std::make_shared<TouchAbleTableView>(ui::Rect{0, 66, info.screenWidth, info.screenHeight - 66});
    tableView->setTag(-3);
    tableView->setBackgroundView(nullptr);
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, info.screenWidth, 0});
    footer->setBackgroundColor(ui::Color::clear());
    tableView->setTableFooterView(footer);
    // All delegates are weak, so the table, which the view owns, does not keep the controller
    // alive.
    tableView->touchDelegate = std::weak_ptr<TouchScrollViewDelegate>(self);
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    view()->addSubview(tableView);

    auto bar = NaviBarView::create(1, 0);
    bar->setTitle(kTitle);
    bar->delegate = std::weak_ptr<QOVANaviBarDelegate>(self);
    view()->addSubview(bar);
}

void AuthorizeViewController::refreshBindInfo()
{
    if (tableView)
        tableView->reloadData();
}

std::shared_ptr<ui::TableViewCell> AuthorizeViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    // A fresh cell for every row.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
    // Rows beyond the three get an empty plain cell instead of reading past kRows.
    if (indexPath.row < 0 || indexPath.row >= 3)
        return cell;
    const Row& row = kRows[indexPath.row];
    cell->textLabel()->setText(row.text);
    cell->textLabel()->setFont(ui::Font::boldSystemFont(14));
    cell->textLabel()->setTextColor(ui::Color::rgb255(102, 102, 102));
    cell->textLabel()->setBackgroundColor(ui::Color::white());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    const qint64 bound = QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo;
    // Bound rows get a red badge and lose the gray highlight; unbound rows keep the arrow.
    if (bound & row.bit) {
        auto label = std::make_shared<ui::Label>(ui::Rect{0, 5, 50, 20});
        label->setText(kBoundText);
        label->setFont(ui::Font::boldSystemFont(12));
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setTextColor(ui::Color::white());
        label->setBackgroundColor(ui::Color::rgb255(255, 0, 0));
        label->layer().setCornerRadius(5);
        label->setClipsToBounds(true);
        cell->setAccessoryView(label);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    } else {
        auto arrow = std::make_shared<ui::ImageView>(CommonUtils::imageFromFile(QStringLiteral("arrow_notify.png")));
        cell->setAccessoryView(arrow);
    }
    return cell;
}

bool AuthorizeViewController::implements(ui::TableViewDelegate::Op op) const
{
    // Only these two delegate calls are answered; for the rest the table uses its own defaults.
    return op == ui::TableViewDelegate::Op::HeightForRow || op == ui::TableViewDelegate::Op::DidSelectRow;
}

void AuthorizeViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // Taps are ignored while isMoving is set, and for rows outside kRows.
    if (isMoving || indexPath.row < 0 || indexPath.row >= 3)
        return;
    const Row& row = kRows[indexPath.row];
    // The mask is read afresh on each tap, so a binding finished since the last redraw still takes
    // the right branch.
    if (QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo & row.bit) {
        unbindWithPlatform(row.platform);
        return;
    }
    if (auto app = QOVAAppDelegate::shared())
        app->presentWeiboAuthWithBindType(row.platform);
}

void AuthorizeViewController::unbindWithPlatform(int platform)
{
    // Stored because the sheet's callback only reports a button index, not which row opened it.
    currentPlatform = platform;
    auto self = std::static_pointer_cast<AuthorizeViewController>(shared_from_this());
    // Kept in a member so the sheet stays alive while it is shown; the controller is its weak
    // delegate.
    unbindSheet = std::make_shared<ui::ActionSheet>(QStringLiteral("是否解除绑定"), std::weak_ptr<ui::ActionSheetDelegate>(self),
                                                    QStringLiteral("取消"), QStringLiteral("确定解除"));
    unbindSheet->showInView(*view());
}

bool AuthorizeViewController::implements(ui::ActionSheetDelegate::Op op) const
{
    return op == ui::ActionSheetDelegate::Op::ClickedButtonAtIndex;
}

void AuthorizeViewController::clickedButtonAtIndex(ui::ActionSheet& sheet, int index)
{
    // Only the destructive 确定解除 button confirms; cancelling leaves everything as it was.
    if (index == sheet.destructiveButtonIndex())
        confirmedUnbind();
}

void AuthorizeViewController::confirmedUnbind()
{
    // The spinner runs across both requests and is stopped on every exit: directly in the branches
    // below, and by waitedReply for the second reply.
    waitingView()->startAnimating();
    std::weak_ptr<AuthorizeViewController> weak = std::static_pointer_cast<AuthorizeViewController>(shared_from_this());
    QOVADotNetAPIManager::isUserNonPasswordWithBlock([weak](bool nonPassword, const std::optional<net::Error>& error) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (error) {
            screen->waitingView()->stopAnimating();
            CommonUtils::popTipWithMessage(QOVADotNetClient::displayText(*error));
            return;
        }
        // An account with no password of its own is told to set one, and nothing is unbound. The
        // alert has no delegate and only dismisses.
        if (nonPassword) {
            screen->waitingView()->stopAnimating();
            screen->noPasswordAlert = std::make_shared<ui::AlertView>(QString(), kNoPasswordMessage,
                                                                      std::weak_ptr<ui::AlertViewDelegate>(),
                                                                      QStringLiteral("确定"));
            screen->noPasswordAlert->show();
            return;
        }
        // The second request captures the same weak pointer, so a page closed in between drops the
        // reply.
        QOVADotNetAPIManager::unbindThirdPartyWithPlatform(
            screen->currentPlatform, [weak](const QVariantMap& data, const std::optional<net::Error>& error) {
                auto screen = account::waitedReply(weak, error);
                if (!screen)
                    return;
                CommonUtils::popTipWithMessage(kUnbound);
                // A missing oauthInfo key gives an empty value here, which updateOauthInfoWithDict
                // turns into a mask of 0.
                screen->updateOauthInfoWithDict(getObjectForKey(data, QStringLiteral("oauthInfo")));
            });
    });
}

void AuthorizeViewController::updateOauthInfoWithDict(const QVariant& oauthInfo)
{
    // The mask is rebuilt from scratch, so any platform missing from the reply counts as unbound.
    qint64 bits = 0;
    // A dictionary of entries as the service sends it (a list is read alike).
    const QVariantList entries = oauthInfo.typeId() == QMetaType::QVariantList ? oauthInfo.toList()
                                                                                : oauthInfo.toMap().values();
    // For example, entries with the messaging-app and microblog platforms give 32 | 1 = 33.
    // Unknown platforms add nothing, and duplicates set a bit already set.
    for (const QVariant& entry : entries) {
        switch (safeIntForKey(entry.toMap(), QStringLiteral("platform"))) {
        case socialnotify::kAccountMessagingApp:
            bits |= 32;
            break;
        case socialnotify::kAccountSocialNetwork:
            bits |= 2;
            break;
        case socialnotify::kAccountMicroblog:
            bits |= 1;
            break;
        default:
            break;
        }
    }
    auto store = QOVAAccountStore::defaultStore();
    store->userInfo()->oAuthInfo = bits;
    // Saved before the redraw, so cellForRowAtIndexPath reads the new mask from the store.
    store->saveChanges();
    refreshBindInfo();
}
