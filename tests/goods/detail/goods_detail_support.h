/*
 * Builds on the feeds screen bench. Set-up installs the goods screens and fills the order
 * directory's cart and checkout entries with recorders. Requests are answered by method: first
 * from fixed bodies given with answer, then by generating goods from goodsTypes and extras. Tests
 * open a detail either by id through the goods directory or from a list of cards, drive it with
 * swipes and taps, and read back the ids sent to the service. The global cart count is zeroed
 * before and after each test.
 */
#pragma once
// The goods detail tests' bench: the service answers "goods.getInfo" for
// any goods id asked (own-shop goods with two colours and two sizes unless a
// test says otherwise), and the cart roles are small recording fakes.

#include "tests/outfits/feeds/feeds_support.h"

#include "goods/GoodsInstall.h"
#include "goods/detail/GoodsDetailView.h"
#include "goods/detail/GoodsDetailViewController.h"
#include "goods/detail/SkuSelectView.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAOrderData.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/view_controller.h"

namespace goodstest {

// Wraps data in the service's success envelope (result 0, empty msg) as compact JSON.
inline QByteArray ok(const QVariantMap& data)
{
    return QJsonDocument::fromVariant(QVariantMap{{"result", 0}, {"msg", ""}, {"data", data}}).toJson(QJsonDocument::Compact);
}

// A goods detail as the service sends it.
inline QVariantMap goodsDict(qint64 id, int goodsType = 1, const QVariantMap& extra = {})
{
    // Every string carries the id, so a view or request can be traced to its goods. Red has S and
    // M in stock and blue only S, so blue in size M has no sku.
    QVariantMap g{{"outerGoodsId", id}, {"name", QStringLiteral("法式碎花连衣裙 %1").arg(id)},
                  {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(id)},
                  {"price", 85.0}, {"originalPrice", 100.0}, {"width", 600}, {"height", 800},
                  {"goodsType", goodsType}, {"collectCount", 3}, {"soldCount", 126},
                  {"shareLink", QStringLiteral("http://127.0.0.1:8080/share/goods/%1").arg(id)},
                  {"buyLink", QStringLiteral("http://127.0.0.1:8080/shop/goods/%1").arg(id)},
                  {"colors", QVariantMap{{"0", "红色"}, {"1", "蓝色"}}},
                  {"sizes", QVariantMap{{"0", "S"}, {"1", "M"}}},
                  {"sku", QVariantMap{{"0", QVariantMap{{"skuId", 11}, {"color", "红色"}, {"size", "S"}, {"stock", 5}}},
                                      {"1", QVariantMap{{"skuId", 12}, {"color", "红色"}, {"size", "M"}, {"stock", 2}}},
                                      {"2", QVariantMap{{"skuId", 21}, {"color", "蓝色"}, {"size", "S"}, {"stock", 8}}}}}};
    // Type 1 is own-shop goods with a shop owner record; any other type gets an outside store's
    // ratings instead.
    if (goodsType == 1)
        g.insert("ownerInfo", QVariantMap{{"userId", 70}, {"username", "小店"}, {"userType", 16}, {"servicePoint", 45},
                                          {"fansCount", 120}, {"goodCount", 30}});
    else
        g.insert("ownerInfo", QVariantMap{{"shopName", "外店旗舰店"}, {"goodPercent", 98.5}, {"descriptionPoint", 4.8},
                                          {"descriptionDelta", -12.34}, {"servicePoint", 4.9}, {"serviceDelta", 3.2}});
    // Keys in extra overwrite the generated ones.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        g.insert(it.key(), it.value());
    return g;
}

// A goods card of a list (not a detail).
inline std::shared_ptr<QOVAGoodsData> card(qint64 id, int goodsType = 1)
{
    // Only id, type and name are set; every other field keeps the record's defaults.
    auto g = std::make_shared<QOVAGoodsData>();
    g->goodsId = id;
    g->goodsType = goodsType;
    g->name = QStringLiteral("卡片 %1").arg(id);
    return g;
}

inline std::shared_ptr<QOVAStyleDataSource> cards(const QList<qint64>& ids)
{
    auto l = std::make_shared<QOVAStyleDataSource>();
    QList<std::shared_ptr<QOVAGoodsData>> items;
    for (qint64 id : ids)
        items << card(id);
    // The cards are added in the order of ids.
    l->addArrayData(items);
    return l;
}

// Only its type matters: isShoppingCart recognises a cart screen by a cast to FakeCart.
class FakeCart : public ui::ViewController {};

class GoodsDetailTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        installGoods();
        QOVAGlobalInstance::sharedInstance()->cartCount = 0;
        auto& orders = screens::directory().orders;
        orders.isShoppingCart.fill([](const screens::Screen& s) { return bool(std::dynamic_pointer_cast<FakeCart>(s)); });
        // Each reload records how many cart.add requests had gone out by then, so a test can tell
        // whether the reload came after the add.
        orders.reloadShoppingCart.fill([this](const screens::Screen&) { cartReloads << sent("cart.add"); });
        // Keeps the lines and page id handed to checkout and returns an empty screen for the
        // caller to show.
        orders.checkoutGoods.fill([this](const QList<std::shared_ptr<OrderGoodsData>>& lines, int pageId) -> screens::Screen {
            checkoutLines = lines;
            checkoutPageId = pageId;
            return std::make_shared<ui::ViewController>();
        });
        transport->setResponder([this](const net::HttpRequest& r) -> std::optional<net::ScriptedTransport::Reply> {
            const QString m = feedstest::param(r, "method");
            // Fixed answers are checked first, so answer can also override goods.getInfo.
            if (answers_.contains(m))
                return net::ScriptedTransport::Reply::withBody(answers_.value(m));
            if (m == "goods.getInfo") {
                const qint64 id = feedstest::param(r, "goodsId").toLongLong();
                // Ids missing from goodsTypes are generated as type 1; an id missing from extras
                // adds nothing.
                return net::ScriptedTransport::Reply::withBody(ok(goodsDict(id, goodsTypes.value(id, 1), extras.value(id))));
            }
            if (m == "goods.getExtra")
                return net::ScriptedTransport::Reply::withBody(ok(extraReply));
            if (m == "coupon.getInfoByViewUserId")
                return net::ScriptedTransport::Reply::withBody(ok({}));
            // Any other method gets no scripted reply from this responder.
            return std::nullopt;
        });
    }
    void TearDown() override
    {
        FeedsScreenTest::TearDown();
        QOVAGlobalInstance::sharedInstance()->cartCount = 0;
    }
    // A fixed reply for every request of a method (the generated goods stay).
    void answer(const QString& method, const QByteArray& body) { answers_.insert(method, body); }
    // Opens the detail the way the app does, through the goods directory. The cast yields null if
    // that entry returns another screen type.
    std::shared_ptr<GoodsDetailViewController> openById(qint64 id)
    {
        auto screen = std::dynamic_pointer_cast<GoodsDetailViewController>(screens::directory().goods.goodsDetail(id));
        show(screen);
        settle();
        return screen;
    }
    // Opens the goods at index with the whole list attached, for tests that move between goods in
    // a list.
    std::shared_ptr<GoodsDetailViewController> openInList(const std::shared_ptr<QOVAStyleDataSource>& list, int index)
    {
        auto screen = std::make_shared<GoodsDetailViewController>();
        // The entry at index must be a QOVAGoodsData; otherwise the cast yields null.
        auto record = std::dynamic_pointer_cast<QOVAGoodsData>(list->listArray().at(index));
        screen->setGoodsInfoData(record);
        screen->setGoodsId(record->goodsId);
        screen->setGoodsInfoDataArray(list);
        show(screen);
        settle();
        return screen;
    }
    void swipeLeft()
    {
        // A 0.2 second horizontal drag across most of a 375-wide window at mid height. advance(1)
        // and runUntilIdle then let the page settle before any checks.
        ui::TouchSimulator(window).drag({300, 400}, {40, 400}, 0.2);
        advance(1);
        runUntilIdle();
    }
    void swipeRight()
    {
        ui::TouchSimulator(window).drag({40, 400}, {300, 400}, 0.2);
        advance(1);
        runUntilIdle();
    }
    void tap(const ui::View& v) { ui::TouchSimulator(window).tap(v); }
    // Ids sent with each request of the method, in the order sent. goods.getInfo and
    // goods.getExtra carry goodsId; every other method carries outerGoodsId.
    QStringList goodsIdsAsked(const QString& m = "goods.getInfo") const
    {
        QStringList ids;
        for (const auto& r : transport->requests())
            if (feedstest::param(r, "method") == m)
                ids << feedstest::param(r, m == "goods.getInfo" || m == "goods.getExtra" ? "goodsId" : "outerGoodsId");
        return ids;
    }

    // Goods type per id for generated goods; ids not listed are own-shop (1).
    QHash<qint64, int> goodsTypes;
    // Extra keys per id, merged over the generated goods.
    QHash<qint64, QVariantMap> extras;
    // The data of every goods.getExtra reply, whatever the id asked.
    QVariantMap extraReply;
    QList<int> cartReloads; // "cart.add" requests sent when a cart was told to reload
    QList<std::shared_ptr<OrderGoodsData>> checkoutLines;
    // Stays -1 until checkout is called.
    int checkoutPageId = -1;
};

} // namespace goodstest
