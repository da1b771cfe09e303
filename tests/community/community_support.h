#pragma once
// The community screens' test bench: the list screens' bench (window,
// scripted service, pictures), the signed-in user's profile set (the "my"
// tab would load it), the community slots installed, and helpers to build
// the service's replies.

#include "tests/support/screen_size.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "community/CommunityInstall.h"
#include "community/CommunitySeams.h"

#include "api/QOVAAccountStore.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"
#include "platform/views/touch_simulator.h"

#include <QJsonDocument>

namespace communitytest {

inline constexpr qint64 kMe = 42;

inline QByteArray okReply(const QVariantMap& data)
{
    return QJsonDocument::fromVariant(QVariantMap{{"result", 0}, {"msg", ""}, {"data", data}}).toJson(QJsonDocument::Compact);
}

inline QVariantMap keyed(const QVariantList& items)
{
    QVariantMap map;
    for (int i = 0; i < items.size(); ++i)
        map.insert(QString::number(i), items.at(i));
    return map;
}

// One message in the service's form.
inline QVariantMap message(qint64 id, qint64 userId, const QString& content, int created = 1773500000,
                           const QVariantMap& extra = {})
{
    QVariantMap m = extra;
    m.insert("commentId", id);
    m.insert("userId", userId);
    m.insert("content", content);
    m.insert("created", created);
    m.insert("username", userId == kMe ? QStringLiteral("我") : QStringLiteral("店主%1").arg(userId));
    return m;
}

// A "chat.getList" page of messages with the ids given (newest first), from user 801.
inline QByteArray chatPage(const QList<qint64>& ids)
{
    QVariantList items;
    for (qint64 id : ids)
        items << message(id, 801, QStringLiteral("消息%1").arg(id), int(1773500000 + id));
    return okReply({{"list", keyed(items)}});
}

// A parameter of a request, multipart bodies included.
inline QString partOrParam(const net::HttpRequest& r, const QString& key)
{
    const QString plain = feedstest::param(r, key);
    if (!plain.isEmpty() || r.method == "GET")
        return plain;
    const QString inUrl = QUrlQuery(r.url.query(QUrl::FullyEncoded)).queryItemValue(key, QUrl::FullyDecoded);
    if (!inUrl.isEmpty())
        return inUrl;
    const QByteArray marker = "name=\"" + key.toUtf8() + "\"\r\n\r\n";
    const int at = r.body.indexOf(marker);
    if (at < 0)
        return {};
    const int from = at + marker.size();
    return QString::fromUtf8(r.body.mid(from, r.body.indexOf("\r\n", from) - from));
}

using testsupport::ScreenSize;

class CommunityTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        community::resetSeams();
        installCommunity();
        auto me = std::make_shared<QOVAUserData>();
        me->userId = kMe;
        me->userNickname = QStringLiteral("小鹿");
        me->userHeadPicUrl = QStringLiteral("http://127.0.0.1:8080/img/a/42.jpg");
        QOVAGlobalInstance::sharedInstance()->setUserData(me);
        QOVAGlobalInstance::sharedInstance()->chatCommonQuestions.clear();
        QOVAGlobalInstance::sharedInstance()->shouldRefreshNotifyList = false;
        QOVAGlobalInstance::sharedInstance()->shouldRefreshSessionList = false;
    }
    void TearDown() override
    {
        FeedsScreenTest::TearDown();
        community::resetSeams();
        QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
        QOVAGlobalInstance::sharedInstance()->chatCommonQuestions.clear();
    }
    void registerAccount(bool registered)
    {
        QOVAAccountStore::defaultStore()->userInfo()->userFlags = registered ? UserInfo::Registered : 0;
    }
    // Answers a list method by page: `pages` in order from page 1, then
    // `empty` for every later page (as the demo service does).
    void answerPages(const QString& method, const QList<QByteArray>& pages, const QByteArray& empty)
    {
        paged_.insert(method, {pages, empty});
        transport->setResponder([this](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
            const QString m = partOrParam(request, QStringLiteral("method"));
            if (paged_.contains(m)) {
                const auto& [bodies, rest] = paged_.value(m);
                const int page = std::max(1, feedstest::param(request, QStringLiteral("page")).toInt());
                return net::ScriptedTransport::Reply::withBody(page <= bodies.size() ? bodies.at(page - 1) : rest);
            }
            if (!answers_.contains(m))
                return std::nullopt;
            return net::ScriptedTransport::Reply::withBody(answers_.value(m));
        });
    }
    QHash<QString, std::pair<QList<QByteArray>, QByteArray>> paged_;

    // Requests of a method sent so far (multipart ones included).
    int sent(const QString& m) const
    {
        int n = 0;
        for (const auto& r : transport->requests())
            n += partOrParam(r, QStringLiteral("method")) == m;
        return n;
    }
    // The last request of a method.
    net::HttpRequest last(const QString& m) const
    {
        const auto all = transport->requests();
        for (int i = int(all.size()) - 1; i >= 0; --i)
            if (partOrParam(all.at(i), QStringLiteral("method")) == m)
                return all.at(i);
        return {};
    }
    void tap(const std::shared_ptr<ui::View>& view)
    {
        ui::TouchSimulator(window).tap(*view);
        runUntilIdle();
    }
};

// A recording fake for a screen slot.
inline std::shared_ptr<ui::ViewController> fakeScreen(const QString& title)
{
    auto screen = std::make_shared<ui::ViewController>();
    screen->setTitle(title);
    return screen;
}

} // namespace communitytest
