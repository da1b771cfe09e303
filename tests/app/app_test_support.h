#pragma once

// Shared set-up of the app shell's tests: the service answers from the
// recorded replies of tests/fixtures/service (one per method, overridable per
// test), every test starts on a clean device (no settings, in-memory account
// stores, an empty screen directory) with a fresh application delegate.

#include "app/AppShellInstall.h"
#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/QOVAGlobalInstance.h"
#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/net/reachability.h"
#include "platform/net/scripted_transport.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"
#include "tests/support/fixtures.h"
#include "tests/support/main_loop_test.h"
#include "ui/ScreenDirectory.h"

#include <QMap>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace apptest {

// The service method a request names (query, form body or multipart body).
inline QString methodOf(const net::HttpRequest& request)
{
    if (request.method == "GET")
        return QUrlQuery(request.url).queryItemValue(QStringLiteral("method"));
    static const QRegularExpression multipart(QStringLiteral("name=\"method\"\\r\\n\\r\\n([^\\r]*)"));
    const QString body = QString::fromUtf8(request.body);
    if (auto m = multipart.match(body); m.hasMatch())
        return m.captured(1);
    return QUrlQuery(body).queryItemValue(QStringLiteral("method"));
}

class AppTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        auto& defaults = base::UserDefaults::standard();
        for (const QString& key : {QOVAAppDelegate::kUserIdKey, QStringLiteral("session"),
                                   QOVAAppDelegate::kAnonymousHappenedKey, QOVAAppDelegate::kAnonymousFailedKey,
                                   QOVAAppDelegate::kAnonymousUserIdKey, QOVAAppDelegate::kAnonymousSessionKey,
                                   QOVAAppDelegate::kCustomSuitTagsKey, QStringLiteral("NewVersionTip_6.7"),
                                   QStringLiteral("checkCacheV6_0")})
            defaults.removeObjectForKey(key);
        device::setInfo(device::Info());
        QOVAAccountStore::setStoreOpener({});
        QOVAAccountStore::emptyDefaultStore();
        QOVAInMemoryAccountStore::forgetAll();
        QOVADotNetAPIManager::setLoginSuccess(false);
        auto* global = QOVAGlobalInstance::sharedInstance();
        global->unreadSubjectCount = 0;
        global->hasNewBroadcast = false;
        global->isInitProcessEnd = true;
        global->isAnonymousReLogged = false;
        global->startupImageInfoArray.clear();
        screens::resetDirectory();
        installAppShell();

        transport = std::make_shared<net::ScriptedTransport>();
        transport->setResponder([this](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
            const QString method = methodOf(request);
            if (overrides.contains(method))
                return overrides.value(method);
            return net::ScriptedTransport::Reply::withBody(
                testsupport::readFixture(QStringLiteral("service/%1.json").arg(method)));
        });
        QOVADotNetClient::sharedClient()->setTransport(transport);
        // The version check and the rating prompt run on Wi-Fi only; tests
        // of those pin Wi-Fi themselves.
        net::setSystemReachability(net::ReachabilityStatus::ViaWWAN);

        app = std::make_shared<QOVAAppDelegate>();
        QOVAAppDelegate::setShared(app);
    }

    void TearDown() override
    {
        QOVAAppDelegate::setShared(nullptr);
        app.reset();
        MainLoopTest::TearDown();
        QOVADotNetClient::sharedClient()->setTransport(nullptr);
        net::setSystemReachability(std::nullopt);
        screens::resetDirectory();
    }

    // A service error reply ("result" 1) for a method.
    void failMethod(const QString& method)
    {
        overrides[method] = net::ScriptedTransport::Reply::withBody(R"({"result":1,"msg":"注册失败","data":{}})");
    }

    void signIn(qint64 userId = 500)
    {
        base::UserDefaults::standard().setInteger(QOVAAppDelegate::kUserIdKey, userId);
        base::UserDefaults::standard().setString(QStringLiteral("session"), QStringLiteral("s-500"));
    }

    // The methods sent so far, in order.
    QStringList sentMethods() const
    {
        QStringList out;
        for (const auto& request : transport->requests())
            out << methodOf(request);
        return out;
    }
    int countSent(const QString& method) const { return int(sentMethods().count(method)); }

    // The screen at the bottom of the window's root stack.
    std::shared_ptr<ui::ViewController> rootScreen() const
    {
        auto root = app->window ? app->window->rootViewController() : nullptr;
        if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(root))
            return stack->viewControllers().empty() ? nullptr : stack->viewControllers().front();
        return root;
    }

    std::shared_ptr<net::ScriptedTransport> transport;
    QMap<QString, net::ScriptedTransport::Reply> overrides;
    std::shared_ptr<QOVAAppDelegate> app;
};

} // namespace apptest
