/*
 * Removes a leftover "password" entry from the standard user defaults, then fills each account
 * slot of the screen directory with a factory lambda. Every call of a factory builds a new
 * controller or view, so no two callers share an instance. Arguments passed to a slot are copied
 * or moved onto that new object before it is returned.
 */
#include "account/AccountInstall.h"

#include "account/AnonymousWaitScreen.h"
#include "account/CommonSettingViewController.h"
#include "account/FeedbackListViewController.h"
#include "account/ImageCropViewController.h"
#include "account/LinkAppGridView.h"
#include "account/MoreApplicationsViewController.h"
#include "account/NewModifyUserInfoViewController.h"
#include "account/QOVAHelpViewController.h"
#include "account/QOVALoginViewController.h"
#include "account/SettingsPageViewController.h"

#include "platform/base/user_defaults.h"
#include "ui/ScreenDirectory.h"

void installAccount()
{
    // Earlier versions kept the signed-in account's password in plain text
    // under "password"; nothing reads it any more.
    auto& defaults = base::UserDefaults::standard();
    // The defaults are written back only when the key actually held a value, so a run with nothing
    // to remove causes no write.
    if (defaults.objectForKey(QStringLiteral("password")).isValid()) {
        defaults.removeObjectForKey(QStringLiteral("password"));
        defaults.synchronize();
    }

    screens::directory().account.login.fill([](std::optional<bool> isShowbackButton) -> screens::Screen {
        auto login = std::make_shared<QOVALoginViewController>();
        // An empty optional leaves the controller's own default for the back button.
        if (isShowbackButton)
            login->setIsShowbackButton(*isShowbackButton);
        return login;
    });
    screens::directory().account.imageCrop.fill(
        [](const ui::Image& sourceImage, std::function<void(const ui::Image&)> passImageValue) -> screens::Screen {
            auto crop = std::make_shared<ImageCropViewController>();
            crop->setSourceImage(sourceImage);
            // The callback is moved into the crop screen, which is then the only holder of it.
            crop->setDelegate(std::move(passImageValue));
            return crop;
        });
    screens::directory().account.transition.fill([](int transitionType) -> screens::Screen {
        // The int goes straight to TransitionViewController, which draws nothing for values other
        // than its waiting and failure types.
        return std::make_shared<account::TransitionViewController>(transitionType);
    });
    screens::directory().account.helpPage.fill([](int helpType, const QString& helpUrlStr) -> screens::Screen {
        auto help = std::make_shared<QOVAHelpViewController>();
        help->setHelpType(helpType);
        help->setHelpUrlStr(helpUrlStr);
        return help;
    });
    screens::directory().account.newModifyUserInfo.fill(
        []() -> screens::Screen { return std::make_shared<NewModifyUserInfoViewController>(); });
    screens::directory().account.settingsPage.fill(
        []() -> screens::Screen { return std::make_shared<SettingsPageViewController>(); });
    screens::directory().account.commonSetting.fill(
        []() -> screens::Screen { return std::make_shared<CommonSettingViewController>(); });
    screens::directory().account.moreApplications.fill(
        []() -> screens::Screen { return std::make_shared<MoreApplicationsViewController>(); });
    screens::directory().account.linkAppGrid.fill([](const ui::Rect& frame) -> std::shared_ptr<ui::View> {
        auto grid = LinkAppGridView::create(frame);
        // The grid starts fetching its app data as soon as it is built, before the caller places
        // it.
        grid->requestLinkAppData();
        return grid;
    });
    screens::directory().account.feedbackList.fill(
        []() -> screens::Screen { return std::make_shared<FeedbackListViewController>(); });
    // The same list screen as feedbackList, but narrowed to one order by its id.
    screens::directory().account.orderFeedbackList.fill([](const QString& orderId) -> screens::Screen {
        auto feedback = std::make_shared<FeedbackListViewController>();
        feedback->setOrderId(orderId);
        return feedback;
    });
}
