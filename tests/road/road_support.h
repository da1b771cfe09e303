#pragma once
// The app's own screens against the demo shop over real loopback HTTP: the
// demo service runs in the test's process (its shop in a temporary folder,
// its clock the main loop's manual clock, so a test moves the demo clock
// with the app's), the service client's requests go to it through the
// network transport, and the screens are driven with the touch simulator.

#include "tests/orders/orders_support.h"

#include "tools/demo_service/data_generator.h"
#include "tools/demo_service/demo_service.h"
#include "tools/demo_service/reply_book.h"
#include "tools/demo_service/request_log.h"
#include "tools/demo_service/shop.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAOrderData.h"
#include "goods/GoodsInstall.h"
#include "orders/OrdersInstall.h"
#include "orders/checkout/PaymentResultViewController.h"
#include "orders/checkout/PaymentTypeView.h"
#include "orders/checkout/PaymentViewController.h"
#include "platform/base/clock.h"
#include "platform/device/payment_kits.h"
#include "platform/net/network_transport.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/touch_simulator.h"

#include <QTemporaryDir>

namespace roadtest {

// Every request of the service client goes to the demo service, over the
// app's own network transport.
class DemoServiceTransport : public net::Transport {
public:
    explicit DemoServiceTransport(const QUrl& base) : base_(base) {}
    void send(const net::HttpRequest& request, Done done) override
    {
        net::HttpRequest moved = request;
        moved.url.setScheme(base_.scheme());
        moved.url.setHost(base_.host());
        moved.url.setPort(base_.port());
        methods << feedstest::param(request, QStringLiteral("method"));
        net::networkTransport()->send(moved, std::move(done));
    }
    QStringList methods; // as sent (multipart requests: empty)

private:
    QUrl base_;
};

class RoadTest : public orderstest::OrdersScreenTest {
protected:
    void SetUp() override
    {
        OrdersScreenTest::SetUp();
        ASSERT_TRUE(dataFolder.isValid());
        ASSERT_TRUE(log.open(dataFolder.filePath(QStringLiteral("service.log"))));
        QString error;
        QStringList warnings;
        demo::ReplyBook replies;
        ASSERT_TRUE(replies.load({testsupport::recordedRepliesFolder(), testsupport::demoRepliesFolder()}, &error, &warnings))
            << error.toStdString();
        demo::Shop::Options options;
        options.dataFolder = dataFolder.filePath(QStringLiteral("shop"));
        options.clockMinutes = kClockMinutes;
        options.now = [] { return qint64(base::now()); };
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        service = std::make_unique<demo::DemoService>(log);
        ASSERT_NE(service->listen(0, &error), 0) << error.toStdString();
        service->setReplies(std::move(replies));
        service->setShop(&shop);
        demoTransport = std::make_shared<DemoServiceTransport>(QUrl(service->baseUrl()));
        QOVADotNetClient::sharedClient()->setTransport(demoTransport);

        installGoods();
        installOrders();
        QOVAGlobalInstance::sharedInstance()->cartCount = 0;
        auto& wallet = device::WalletKit::shared();
        wallet.reset();
        wallet.setAnswerRoad(device::WalletKit::AnswerRoad::Callback);
        wallet.setOutcome(device::PaymentOutcome::Success);
        device::BankCardPaymentPlugin::shared().reset();
    }
    void TearDown() override
    {
        // The screens go before the service they talk to.
        if (window)
            window->setRootViewController(nullptr);
        nav.reset();
        OrdersScreenTest::TearDown();
        device::WalletKit::shared().reset();
        device::BankCardPaymentPlugin::shared().reset();
        if (service)
            service->setShop(nullptr);
        service.reset();
        QOVAAccountStore::emptyDefaultStore();
        QOVAInMemoryAccountStore::forgetAll();
    }

    // Lets replies, pushes and animations run to their end.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            runUntilIdle();
            advance(0.5);
        }
        runUntilIdle();
    }
    void tap(const ui::View& view)
    {
        ui::TouchSimulator(window).tap(view);
        settle();
    }
    std::shared_ptr<ui::ViewController> top() const { return nav ? nav->topViewController() : nullptr; }
    template <class Screen>
    std::shared_ptr<Screen> topAs() const
    {
        return std::dynamic_pointer_cast<Screen>(top());
    }
    int sentCount(const QString& method) const { return int(demoTransport->methods.count(method)); }

    // Signs in with the demo account, as the mail log-in does.
    void signIn()
    {
        std::optional<net::Error> failure;
        bool answered = false;
        QOVADotNetAPIManager::loginWithName(QString::fromLatin1(demo::kDemoAccountEmail), QStringLiteral("secret1"),
                                            [&](const QVariantMap&, const std::optional<net::Error>& error) {
                                                answered = true;
                                                failure = error;
                                            });
        runUntilIdle();
        ASSERT_TRUE(answered);
        ASSERT_FALSE(failure) << failure->message.toStdString();
        ASSERT_NE(QOVAAccountStore::defaultStore()->userInfo()->userId, 0);
    }

    // Signs in with the demo account and saves the buyer's address, as the
    // address editor does.
    void signInWithAddress()
    {
        signIn();
        if (::testing::Test::HasFatalFailure())
            return;
        auto address = std::make_shared<QOVAAddressData>();
        address->name = QStringLiteral("林小夏");
        address->phone = QStringLiteral("13800001234");
        address->provinceId = 33;
        address->cityId = 3301;
        address->countyId = 330106;
        address->address = QStringLiteral("文三路 90 号");
        address->zipCode = QStringLiteral("310012");
        int saved = 0;
        QOVADotNetAPIManager::setAddressWithAddressData(address, [&](int id, const DotNetError&) { saved = id; });
        runUntilIdle();
        ASSERT_GT(saved, 0);
    }

    // Chooses the payment kind on the checkout, as a shopper taps it.
    void choose(PaymentViewController& checkout, int kind)
    {
        auto button = checkout.paymentView ? checkout.paymentView->buttonForKind(kind) : nullptr;
        ASSERT_TRUE(button) << "no payment kind " << kind;
        checkout.tableView->scrollRectToVisible(button->convertRectTo(button->bounds(), checkout.tableView.get()), false);
        settle();
        tap(*button);
        ASSERT_EQ(checkout.paymentView->currentPaymentType(), kind);
    }
    // Pays with the kind; the result screen once the kit has answered.
    std::shared_ptr<PaymentResultViewController> pay(PaymentViewController& checkout, int kind)
    {
        choose(checkout, kind);
        tap(*checkout.payButton);
        advance(device::kPaymentAnswerDelay + 0.1);
        settle();
        return topAs<PaymentResultViewController>();
    }

    static constexpr int kClockMinutes = 30;
    QTemporaryDir dataFolder;
    demo::RequestLog log;
    demo::Shop shop;
    std::unique_ptr<demo::DemoService> service;
    std::shared_ptr<DemoServiceTransport> demoTransport;
};

} // namespace roadtest
