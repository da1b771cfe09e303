#pragma once

// Shared pieces of the web page tests: a loopback site whose pages record
// the bridge calls they receive, and a wait on the real event loop for what
// the engine does in its own time.

#include "tests/platform/net/loopback_server.h"

#include "platform/base/run_loop.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/web_view.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QVariant>

#include <functional>

#include <gtest/gtest.h>

namespace webtest {

// Runs the main loop and Qt's events until `done` holds; true when it
// holds. By default it waits however long the engine takes (on a machine
// busy with parallel builds its page loads and script answers took over 15 s
// now and then): the test run's own limit is the only one. A number of
// `seconds` ends the wait then, for a look at what has not happened.
inline bool waitUntil(const std::function<bool()>& done, double seconds = -1)
{
    const QDeadlineTimer deadline = seconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(qint64(seconds * 1000));
    for (;;) {
        base::RunLoop::main().runUntilIdle();
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// How long a test waits for one thing the engine does (a request reaching
// the site, a navigation asked about) before it fails: far longer than any
// load took on a busy machine, and a clear failure well within the test
// run's own limit.
constexpr double kStepLimit = 120;

// What `script` answers in the page, once the engine has run it (waiting as
// waitUntil does, `seconds` passed on to it).
inline QVariant evaluate(ui::WebView& web, const QString& script, double seconds = -1)
{
    QVariant result;
    bool answered = false;
    web.evaluateJavaScript(script, [&](const QVariant& value) {
        result = value;
        answered = true;
    });
    EXPECT_TRUE(waitUntil([&] { return answered; }, seconds)) << "no answer to " << script.toStdString();
    return result;
}

// The engine drops input for a moment after a page's first picture: taps a
// spot without links (root coordinates) until the page has seen one.
inline bool waitUntilTakesInput(ui::WebView& web, ui::TouchSimulator& touches, ui::Point spot)
{
    return waitUntil(
        [&] {
            touches.tap(spot);
            QVariant seen;
            bool answered = false;
            web.evaluateJavaScript(QStringLiteral("window.tapped === true"), [&](const QVariant& v) {
                seen = v;
                answered = true;
            });
            waitUntil([&] { return answered; });
            return seen.toBool();
        });
}

// Every page carries the app's bridge functions, which write each call
// they receive into the page (window.calls and the list "#calls").
inline QByteArray page(const QByteArray& title, const QByteArray& body)
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + title + "</title>"
           "<style>body{margin:0;font:16px sans-serif;background:#fff5f8}a{display:block;height:44px;"
           "line-height:44px;margin:6px 12px;padding-left:10px;background:#ffd6e4;color:#c2185b}"
           "h1{font-size:22px;margin:12px;color:#333}#calls{margin:12px;color:#555}</style>"
           "<script>window.calls=[];function record(k,o){window.calls.push(k+':'+JSON.stringify(o));"
           "var li=document.createElement('li');li.textContent=k+' '+JSON.stringify(o);"
           "document.getElementById('calls').appendChild(li);}"
           "document.addEventListener('mousedown',function(){window.tapped=true},true);"
           "window.qova={share:{complete:function(o){record('share',o)}},webview:{status:function(o){record('status',o)}}};"
           "</script></head><body>"
           + body + "<ul id='calls'></ul></body></html>";
}

inline QByteArray pngPicture(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The site: "/" and "/p/<name>" are pages (the home page has the picture
// and a link of each kind), "/pic.png" a picture, the paths of `custom` the
// bodies given; everything else a plain page titled by its path.
class Site {
public:
    Site()
    {
        server.setHandler([this](const testsupport::LoopbackServer::Request& request) {
            testsupport::LoopbackServer::Response response;
            const QByteArray path = request.path();
            if (path == "/pic.png") {
                response.contentType = "image/png";
                response.body = pngPicture(120, 80, qRgb(0x47, 0xC5, 0xDC));
            } else if (path == "/") {
                response.body = page("小店首页",
                                     "<h1>今日推荐 · 连衣裙</h1><img src='' alt='none'>"
                                     "<img src='/pic.png' width='120' height='80' style='margin:0 12px'>"
                                     "<a id='plain' href='/p/plain'>普通链接</a>"
                                     "<a id='shop' href='/p/item?isTaobaoWeb=1'>商城商品</a>"
                                     "<a id='click' href='/p/s.click?e=1'>推广链接</a>"
                                     "<a id='app' href='qova://goods?id=7&redirectUrl=" + redirectTarget + "'>应用链接</a>"
                                     "<a id='appnoredirect' href='qova://goods?id=8&redirectUrl=ftp%3A%2F%2Fx'>应用链接二</a>");
            } else if (custom.contains(path)) {
                response.body = page(path.mid(1), custom.value(path));
            } else {
                response.body = page(path.mid(1), "<h1>" + path + "</h1><p>" + request.target + "</p>");
            }
            return response;
        });
    }
    QString url(const QString& path = QStringLiteral("/")) const { return server.baseUrl() + path.mid(1); }
    // Requests for pages (not the picture or the icon).
    QList<testsupport::LoopbackServer::Request> pageRequests() const
    {
        QList<testsupport::LoopbackServer::Request> pages;
        for (const auto& r : server.requests())
            if (r.path() != "/pic.png" && r.path() != "/favicon.ico")
                pages.append(r);
        return pages;
    }

    // Requests whose path starts so.
    int requestsFor(const QByteArray& pathStart) const
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.path().startsWith(pathStart) ? 1 : 0;
        return n;
    }

    // Waits until a request that `web`'s page sends now has reached the
    // server: by then every request the engine sent before it has been
    // counted too (a marker, see LoopbackServer), so that a count read
    // afterwards is final for what happened before this call. The page must
    // be loaded and stay: the engine drops the requests of a page that goes.
    bool waitForMarker(ui::WebView& web)
    {
        const QByteArray marker = server.newMarker();
        // Its answer may find the page gone: nothing waits on it.
        evaluate(web, QStringLiteral("fetch('%1', {cache: 'no-store'}).catch(function(){}); true").arg(QString::fromLatin1(marker)));
        return waitUntil([&] { return server.hasMarker(marker); }, kStepLimit);
    }

    testsupport::LoopbackServer server;
    QByteArray redirectTarget;
    // Pages of a test's own: path -> body.
    QHash<QByteArray, QByteArray> custom;
};

} // namespace webtest
