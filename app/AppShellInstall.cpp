#include "app/AppShellInstall.h"

#include "app/QOVAAppDelegate.h"
#include "app/QOVAAppLinkManager.h"
#include "app/QOVAShareUtils.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "platform/device/identifiers.h"
#include "platform/device/social_kits.h"
#include "platform/device/store_sheet.h"
#include "platform/device/url_opener.h"
#include "platform/views/web_view.h"
#include "ui/ScreenDirectory.h"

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

    // The link router: routing links and pushing onto the stack the user sees.
    screens::directory().appShell.openAppLink.fill([](const QString& link, bool toRoot, bool isInWebView) {
        return QOVAAppLinkManager::sharedManager().parseLinkUrl(link, toRoot, isInWebView);
    });
    screens::directory().appShell.pushViewController.fill([](const screens::Screen& screen) {
        QOVAAppLinkManager::sharedManager().pushViewController(screen);
    });
    screens::directory().appShell.shareWebPage.fill(
        [](const QString& shareLink, const QString& content, const QString& imageURL) {
            QOVAShareUtils::showShareWebViewWithShareLink(shareLink, content, imageURL);
        });
    // The outside apps return to the app as any other app opens an address
    // into it.
    device::setReturnToApp([](const QUrl& url) {
        auto delegate = QOVAAppDelegate::shared();
        return delegate && delegate->openURL(url, QString(), QVariant());
    });
    // The service's sign-in pages end at a "kx://oauth?" address, which the
    // sign-in page reads from the web view's navigations.
    ui::WebView::registerScheme(QStringLiteral("kx"));
    screens::directory().appShell.presentModalNavi.fill([](const screens::Screen& screen) {
        if (auto delegate = QOVAAppDelegate::shared())
            delegate->presentModalNaviWithViewController(screen);
    });
    // An app's store page: the platform's sheet where it has one, else the
    // address opened outside the app (and no screen).
    screens::directory().appShell.appStorePage.fill([](qint64 appId, const QString& appLink) -> screens::Screen {
        if (device::isStoreProductSheetAvailable())
            if (auto sheet = device::makeStoreProductSheet(appId))
                return sheet;
        if (!appLink.isEmpty())
            device::openURL(QUrl(appLink));
        return nullptr;
    });
}
