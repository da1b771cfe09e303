#pragma once

// Set-up of the account screens' tests: the app launched signed in with the
// account screens installed, tips and notifications recorded, and the
// helpers of the password guard.

#include "tests/app/social_test_support.h"

#include "account/AccountInstall.h"
#include "account/QOVALoginViewController.h"

#include "core/CommonUtils.h"
#include "platform/base/paths.h"
#include "platform/views/touch_simulator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace accounttest {

// Tips with the view each showed in (the window for a window tip).
class PlacedTips : public apptest::RecordingPresenter {
public:
    void popTip(const QString& text, double top, const std::shared_ptr<ui::View>& view) override
    {
        RecordingPresenter::popTip(text, top, view);
        places << std::make_pair(text, view.get());
        tops << top;
    }
    QList<std::pair<QString, const ui::View*>> places;
    QList<double> tops;
};

class LoginTest : public apptest::SocialTest {
protected:
    void SetUp() override
    {
        SocialTest::SetUp();
        installAccount();
        base::UserDefaults::standard().removeObjectForKey(QStringLiteral("email"));
        base::NotificationCenter::defaultCenter().addObserver(
            QOVAAppDelegate::kAnonymousLoginDone, [this](const base::Notification&) { ++loginDoneCount; }, this);
        launchSignedIn();
    }

    std::shared_ptr<QOVALoginViewController> presentModal()
    {
        app->presentLoginNavigationController();
        advance(1);
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(
            app->window->rootViewController()->presentedViewController());
        if (!stack)
            return nullptr;
        return std::dynamic_pointer_cast<QOVALoginViewController>(stack->viewControllers().front());
    }

    std::shared_ptr<QOVALoginViewController> showAsRoot()
    {
        app->runLoginNaviController();
        advance(1);
        return std::dynamic_pointer_cast<QOVALoginViewController>(rootScreen());
    }

    void tap(const std::shared_ptr<ui::View>& view)
    {
        ui::TouchSimulator(app->window).tap(*view);
        runUntilIdle();
    }

    // A service refusal with its own text.
    void refuse(const QString& method, const QString& text)
    {
        reply(method, QStringLiteral(R"({"result":3,"msg":{"message":"%1"},"data":{}})").arg(text).toUtf8());
    }

    // Another account signs in: the next store opened is its own.
    void switchAccount(qint64 userId)
    {
        QOVAAccountStore::emptyDefaultStore();
        signIn(userId);
        QOVAAccountStore::defaultStore();
    }

    // Tips from now on are recorded with where they showed.
    std::shared_ptr<PlacedTips> recordTipPlaces()
    {
        auto tips = std::make_shared<PlacedTips>();
        tips->win = app->window;
        NoticePresenter::install(tips);
        presenter = tips;
        return tips;
    }

    // Runs the loop while requests are held: time moves, nothing waits for
    // the held requests.
    void advanceHolding(double seconds)
    {
        loop().setIdleWaitLimit(0);
        advance(seconds);
        loop().setIdleWaitLimit(30);
    }

    int loginDoneCount = 0;
};

// The names of a multipart request's parts: files with "file:" before them.
inline QStringList partNames(const net::HttpRequest& request)
{
    static const QRegularExpression part(QStringLiteral("name=\"([^\"]+)\"(; filename=)?"));
    QStringList out;
    auto it = part.globalMatch(QString::fromUtf8(request.body));
    while (it.hasNext()) {
        const auto m = it.next();
        out << (m.captured(2).isEmpty() ? m.captured(1) : QStringLiteral("file:") + m.captured(1));
    }
    return out;
}

// A password no test types for any other reason.
inline const QString kMarker = QStringLiteral("Mk7pw0rdZ9");

// Whether any file under the data root holds the marker.
inline bool markerInDataRoot()
{
    QDirIterator it(base::dataRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(kMarker.toUtf8()))
            return true;
    }
    return false;
}

// Catches the Qt messages logged while it lives (and passes them on).
class MessageCatcher {
public:
    MessageCatcher()
    {
        current() = this;
        previous_ = qInstallMessageHandler(&MessageCatcher::handle);
    }
    ~MessageCatcher()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QStringList messages;

private:
    static MessageCatcher*& current()
    {
        static MessageCatcher* catcher = nullptr;
        return catcher;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (auto* catcher = current()) {
            catcher->messages << text;
            if (catcher->previous_)
                catcher->previous_(type, context, text);
        }
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace accounttest
