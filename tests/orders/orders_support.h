#pragma once
// The order screens' test bench: the list screens' bench (window, scripted
// service and pictures) with a clean cart-tick file, no stored payment kind,
// and helpers to build service replies.

#include "tests/outfits/feeds/feeds_support.h"

#include "platform/base/user_defaults.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"

#include <QJsonDocument>

namespace orderstest {

inline QByteArray okReply(const QVariantMap& data)
{
    return QJsonDocument::fromVariant(QVariantMap{{"result", 0}, {"msg", ""}, {"data", data}}).toJson(QJsonDocument::Compact);
}

// A cart line in the service's form.
inline QVariantMap cartLine(const QString& goodsId, qint64 skuId, float price, int count, int stock, bool soldOut = false)
{
    return QVariantMap{{"goodsId", goodsId}, {"skuId", skuId}, {"name", QStringLiteral("商品%1").arg(goodsId)},
                       {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(goodsId)},
                       {"color", QStringLiteral("黑色")}, {"size", QStringLiteral("M")}, {"price", price},
                       {"originalPrice", price}, {"count", count}, {"stock", stock}, {"isSoldOut", soldOut}};
}

// Every text shown in the view tree (labels and button titles), one a line,
// hidden views left out.
inline QString viewText(const ui::View& view)
{
    if (view.isHidden())
        return {};
    QString text;
    if (auto label = dynamic_cast<const ui::Label*>(&view))
        text += label->text() + QLatin1Char('\n');
    if (auto button = dynamic_cast<const ui::Button*>(&view))
        text += button->titleForState(ui::ControlStates::Normal) + QLatin1Char('\n');
    for (const auto& child : view.subviews())
        text += viewText(*child);
    return text;
}

inline QVariantMap keyed(const QVariantList& items)
{
    QVariantMap map;
    for (int i = 0; i < items.size(); ++i)
        map.insert(QString::number(i), items.at(i));
    return map;
}

inline QVariantMap cartGroup(qint64 userId, const QVariantList& lines)
{
    return QVariantMap{{"userId", userId}, {"username", QStringLiteral("店铺%1").arg(userId)}, {"goodsList", keyed(lines)}};
}

inline QByteArray cartReply(const QVariantList& groups)
{
    return okReply(QVariantMap{{"groups", keyed(groups)}});
}

class OrdersScreenTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        QOVALocalDataManager::cleanShoppingCartSelectCache();
        base::UserDefaults::standard().removeObjectForKey(QStringLiteral("lastPaymentType"));
    }
    void TearDown() override
    {
        FeedsScreenTest::TearDown();
        QOVALocalDataManager::cleanShoppingCartSelectCache();
        base::UserDefaults::standard().removeObjectForKey(QStringLiteral("lastPaymentType"));
    }
};

} // namespace orderstest
