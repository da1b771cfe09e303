/*
 * Gives list screen tests a shared setup: a key 375×667 window, the shared service client sending
 * through a scripted transport whose replies the test queues, and a notice presenter that records
 * tips instead of showing them. picksPage builds a picks reply body, reply and failNetwork queue
 * the next answer, show puts a screen in the window, and lastPage reads back which page the last
 * request asked for.
 */
#pragma once
// A window, the service client on a scripted transport and a recording tip
// presenter, for the list screen tests.

#include "api/QOVADotNetClient.h"
#include "core/NoticePresenter.h"
#include "platform/base/json.h"
#include "platform/net/scripted_transport.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"
#include "tests/support/fixtures.h"
#include "tests/support/main_loop_test.h"

#include <QJsonDocument>
#include <QStringList>

namespace uitest {

class RecordingPresenter : public NoticePresenter {
public:
    // The window is held weakly, so once the test drops it the presenter returns null.
    std::shared_ptr<ui::View> window() override { return win.lock(); }
    std::weak_ptr<ui::View> win;
    void popTip(const QString& text, double top, const std::shared_ptr<ui::View>&) override
    {
        // Each tip's text and its top offset are kept at the same index.
        tips << text;
        tops << top;
    }
    void showAlert(const QString&, const QString&, const QString&) override {}
    QStringList tips;
    QList<double> tops;
};

// A picks page with `count` outfits numbered from `first`.
inline QByteArray picksPage(int first, int count)
{
    QVariantMap suits;
    for (int i = 0; i < count; ++i) {
        // Picture heights cycle through five values: outfit i is 853 + 40 × (i % 5) high, e.g. i =
        // 6 gives 893.
        suits.insert(QString::number(i), QVariantMap{
            {"suitId", first + i}, {"userId", 9}, {"image", QStringLiteral("http://127.0.0.1:8080/img/suit/%1.jpg").arg(first + i)},
            {"width", 640}, {"height", 853 + 40 * (i % 5)}, {"content", QStringLiteral("今日穿搭 %1").arg(first + i)},
            {"username", "小鹿"}, {"created", 1773500000}});
    }
    // The outfits sit under data.suits, keyed by their index as text.
    const QVariantMap reply{{"result", 0}, {"msg", ""}, {"data", QVariantMap{{"suits", suits}}}};
    return QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact);
}

class ListScreenTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        transport = std::make_shared<net::ScriptedTransport>();
        QOVADotNetClient::sharedClient()->setTransport(transport);
        presenter = std::make_shared<RecordingPresenter>();
        NoticePresenter::install(presenter);
        window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
        window->makeKeyAndVisible();
        presenter->win = window;
    }
    void TearDown() override
    {
        // The base tears down first, while the presenter and transport are still installed, and
        // only then are both removed.
        MainLoopTest::TearDown();
        NoticePresenter::install(nullptr);
        QOVADotNetClient::sharedClient()->setTransport(nullptr);
    }
    void show(const std::shared_ptr<ui::ViewController>& screen)
    {
        nav = std::make_shared<ui::NavigationController>(screen);
        // The navigation bar is hidden so only the screen's own bar shows, and advance(1) lets the
        // push and appearance run.
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        advance(1);
    }
    void reply(const QByteArray& body) { transport->enqueue(net::ScriptedTransport::Reply::withBody(body)); }
    void failNetwork() { transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "timed out"})); }
    // The "page" parameter of the last request.
    QString lastPage() const
    {
        const auto requests = transport->requests();
        if (requests.isEmpty())
            return {};
        const auto& r = requests.last();
        // GET requests carry the page in the URL query, others in a form-encoded body; e.g.
        // page=2&size=20 gives "2". No request or no page parameter gives an empty string.
        const QString query = r.method == "GET" ? r.url.query(QUrl::FullyDecoded) : QString::fromUtf8(r.body);
        for (const QString& pair : query.split('&'))
            if (pair.startsWith(QLatin1String("page=")))
                return pair.mid(5);
        return {};
    }

    std::shared_ptr<net::ScriptedTransport> transport;
    std::shared_ptr<RecordingPresenter> presenter;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
};

} // namespace uitest
