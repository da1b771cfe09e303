#include "app/AppShellInstall.h"

#include "app/QOVAAppDelegate.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "platform/device/identifiers.h"

#include <QCoreApplication>

void installAppShell()
{
    QCoreApplication::setApplicationName(QStringLiteral("qova"));
    QCoreApplication::setApplicationVersion(kApplicationVersion);

    QOVADotNetAPIManager::AppHooks app;
    app.presentLoginNavigationController = [] {
        if (auto delegate = QOVAAppDelegate::shared())
            delegate->presentLoginNavigationController();
    };
    QOVADotNetAPIManager::setAppHooks(std::move(app));

    QOVADotNetAPIManager::AccountHooks account;
    account.openUDID = [] { return device::stableIdentifier(); };
    account.advertisingIdentifier = [] { return QOVAAppDelegate::idfaString(); };
    account.macString = [] { return QOVAAppDelegate::macString(); };
    account.setApplicationIconBadgeNumber = [](int number) { device::setApplicationIconBadgeNumber(number); };
    QOVADotNetAPIManager::setAccountHooks(std::move(account));
}
