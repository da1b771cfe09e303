#pragma once

// Set-up of the sharing and sign-in tests: the app launched signed in (the
// main tab bar up), the outside kits back to "missing" with the messaging
// app registered, tips recorded, and the share, sign-in, binding and payment
// notifications recorded with their objects.

#include "tests/app/app_test_support.h"

#include "app/SSOAuthClient.h"
#include "app/StartupView.h"
#include "app/SocialNotifications.h"

#include "core/NoticePresenter.h"
#include "platform/base/json.h"
#include "platform/device/social_kits.h"
#include "platform/views/window.h"

#include <QUrlQuery>

namespace apptest {

class RecordingPresenter : public NoticePresenter {
public:
    std::shared_ptr<ui::View> window() override { return win.lock(); }
    void popTip(const QString& text, double, const std::shared_ptr<ui::View>&) override
    {
        tips << text;
        if (onTip)
            onTip(text);
    }
    std::function<void(const QString&)> onTip;
    void showAlert(const QString&, const QString& message, const QString&) override { alerts << message; }
    std::weak_ptr<ui::View> win;
    QStringList tips;
    QStringList alerts;
};

// A posted notification: its name and, when it carried one, its object.
struct Posted {
    QString name;
    QVariant object;
    // "NAME" without an object, "NAME:object" with one.
    QString text() const
    {
        if (!object.isValid())
            return name;
        return name + QLatin1Char(':') + object.toString();
    }
};

class SocialTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        device::MessagingAppKit::shared().reset();
        device::SocialNetworkKit::shared().reset();
        device::MicroblogKit::shared().reset();
        SSOAuthClient::purgessoAuthClient();
        presenter = std::make_shared<RecordingPresenter>();
        NoticePresenter::install(presenter);
        auto* global = QOVAGlobalInstance::sharedInstance();
        global->shareType = 0;
        global->isShareWxTimeline = false;
        for (const QString& name :
             {socialnotify::kShareUtilsSuccess, socialnotify::kShareUtilsFailed, socialnotify::kSSOAuthSuccess,
              socialnotify::kSSOAuthFailed, socialnotify::kCancelAppAuth, socialnotify::kPaymentSuccess,
              socialnotify::kPaymentFailed, socialnotify::kBindAppSuccess, socialnotify::kBindAppExisted,
              socialnotify::kBindAppFailed})
            base::NotificationCenter::defaultCenter().addObserver(
                name, [this](const base::Notification& note) { posted.push_back({note.name, note.object}); }, this);
    }

    void TearDown() override
    {
        base::NotificationCenter::defaultCenter().removeObservers(this);
        NoticePresenter::install(nullptr);
        SSOAuthClient::purgessoAuthClient();
        AppTest::TearDown();
        device::MessagingAppKit::shared().reset();
        device::SocialNetworkKit::shared().reset();
        device::MicroblogKit::shared().reset();
    }

    // The app launched with a signed-in user: window, main tab bar, the
    // messaging app registered; the launch's requests forgotten.
    void launchSignedIn(qint64 userId = 500)
    {
        signIn(userId);
        app->didFinishLaunchingWithOptions();
        presenter->win = app->window;
        runUntilIdle();
        // The launch image is not what these tests look at: it goes as on a tap.
        for (const auto& view : app->window->subviews())
            if (auto launchImage = std::dynamic_pointer_cast<StartupView>(view))
                launchImage->withdraw();
        advance(1);
        transport->clearRequests();
    }

    // The query pairs of the requests of one service method, in order.
    QList<QMap<QString, QString>> sent(const QString& method) const
    {
        QList<QMap<QString, QString>> out;
        for (const auto& request : transport->requests()) {
            if (methodOf(request) != method)
                continue;
            QMap<QString, QString> pairs;
            for (const auto& [key, value] : QUrlQuery(request.url).queryItems(QUrl::FullyDecoded))
                pairs.insert(key, value);
            out << pairs;
        }
        return out;
    }

    // The statistics actions sent, in order.
    QStringList statistics() const
    {
        QStringList out;
        for (const auto& pairs : sent(QStringLiteral("statistics.click")))
            out << pairs.value(QStringLiteral("type"));
        return out;
    }

    QStringList postedTexts() const
    {
        QStringList out;
        for (const Posted& p : posted)
            out << p.text();
        return out;
    }

    void reply(const QString& method, const QByteArray& body)
    {
        overrides[method] = net::ScriptedTransport::Reply::withBody(body);
    }

    std::shared_ptr<RecordingPresenter> presenter;
    std::vector<Posted> posted;
};

} // namespace apptest
