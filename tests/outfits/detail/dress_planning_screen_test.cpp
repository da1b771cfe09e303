// Tomorrow's outfit: where the place comes from, the requests and their
// retry, the reply kinds, the intro's end in every case, the actions.

#include "outfits/detail/DressPlanningViewController.h"
#include "outfits/detail/OutfitDetailInstall.h"
#include "outfits/detail/BuySuitView.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "api/QOVALocationData.h"
#include "app/QOVALocalNoticeManager.h"
#include "app/SocialNotifications.h"
#include "core/QOVASuitData.h"
#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"
#include "platform/device/location.h"
#include "platform/device/social_kits.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/touch_simulator.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using feedstest::param;
using feedstest::serviceError;

// Wraps a payload in the reply envelope the tests feed the screen: result 0, an empty msg and the
// payload under "data", serialized compact as one body.
QByteArray json(const QVariantMap& data)
{
    return QJsonDocument::fromVariant(QVariantMap{{"result", 0}, {"msg", ""}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

// Builds one suit payload. Goods are keyed "0", "1", … with goodsId 900 + index, so goods row 1 is
// goodsId 901. User 9 is the suit's owner that the buy bar later passes on.
QVariantMap suitDict(int id, int goods, const QString& packageTitle, int collectCount = 5)
{
    QVariantMap goodsMap;
    // With goods 0 the loop adds nothing, but the empty goods map is still inserted, which the
    // zero-goods layout case depends on.
    for (int i = 0; i < goods; ++i)
        goodsMap.insert(QString::number(i), QVariantMap{{"goodsId", 900 + i}, {"name", QStringLiteral("单品%1").arg(i)},
                                                        {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(900 + i)},
                                                        {"price", 99}, {"originalPrice", 129}, {"width", 600}, {"height", 800}});
    QVariantMap suit{{"suitId", id}, {"userId", 9}, {"image", QStringLiteral("http://127.0.0.1:8080/img/suit/%1.jpg").arg(id)},
                     {"width", 640}, {"height", 960}, {"collectCount", collectCount},
                     {"recommendDescription", "明天降温，加件外套"}, {"goods", goodsMap}};
    // packageDiscount is left out entirely for an empty title; RecommendationLayout expects no buy
    // bar in that case even with three goods.
    if (!packageTitle.isEmpty())
        suit.insert("packageDiscount", QVariantMap{{"title", packageTitle}, {"description", "8.5折"},
                                                   {"price", 200}, {"originalPrice", 260}});
    return suit;
}

// A canRecommend reply for 杭州 at "12~18℃". The defaults give suit 401 with three goods, a package
// title and collectCount 5. Share and label texts asserted later are built from these exact
// strings.
QByteArray recommendation(int id = 401, int goods = 3, const QString& packageTitle = QStringLiteral("全套8.5折"),
                          int collectCount = 5)
{
    return json({{"canRecommend", true}, {"location", "杭州"}, {"temperature", "12~18℃"}, {"weather", 3},
                 {"suit", suitDict(id, goods, packageTitle, collectCount)},
                 {"category", QVariantMap{{"categoryId", 2}, {"name", "约会"}, {"description", "温柔一点"}}}});
}

// A canRecommend false reply, the daily-limit page. It lists three already recommended suits, ids
// 700 to 702 keyed "0" to "2", with weather code 1. The limit test expects the first as suitData
// (suitId 700), all three in planninArray, and the weather line "明天 晴天 12~18℃ 杭州".
QByteArray limit()
{
    QVariantMap given;
    for (int i = 0; i < 3; ++i)
        given.insert(QString::number(i), QVariantMap{{"name", QStringLiteral("场合%1").arg(i)},
                                                     {"suit", QVariantMap{{"suitId", 700 + i}, {"userId", 9},
                                                                          {"image", QStringLiteral("http://127.0.0.1:8080/img/suit/%1.jpg").arg(700 + i)}}}});
    return json({{"canRecommend", false}, {"location", "杭州"}, {"temperature", "12~18℃"}, {"weather", 1},
                 {"shareMultiLink", "http://127.0.0.1:8080/m/today"}, {"recommended", given}});
}

// Every test starts from cleared stored settings and a scripted location source. Both share apps
// are installed, so a pressed share stays pending until a success or failure notification is
// posted by hand.
class DressPlanningScreenTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        clearSettings();
        // The scripted source is set before any screen opens, so each screen's location search
        // reads it. Tests then change its fields per case instead of replacing it.
        location = std::make_shared<device::ScriptedLocationSource>();
        device::setLocationSource(location);
        installOutfitDetail();
        // Both share apps are there and never come back by themselves.
        device::MessagingAppKit::shared().setApp(device::OutsideApp::installed(device::OutsideApp::Answer::NoReturn));
        device::SocialNetworkKit::shared().setApp(device::OutsideApp::installed(device::OutsideApp::Answer::NoReturn));
    }
    void TearDown() override
    {
        // The screen and the window's root go first, and pending work runs, while the location
        // source and share apps are still set; only then are those reset.
        screen.reset();
        window->setRootViewController(nullptr);
        runUntilIdle();
        device::setLocationSource(nullptr);
        device::MessagingAppKit::shared().setApp({});
        device::SocialNetworkKit::shared().setApp({});
        clearSettings();
        FeedsScreenTest::TearDown();
    }
    // Removes the three stored keys the screen reads: the picked city, the closed-tip flag and the
    // reminder switch. Loops call it per case, so a city picked or a tip closed in one case never
    // carries into the next.
    static void clearSettings()
    {
        auto& d = base::UserDefaults::standard();
        for (const QString& key : {DressPlanningViewController::kUserLocationCityKey,
                                   DressPlanningViewController::kChooseCityTipKey,
                                   QOVALocalNoticeManager::kDressPlanIsOpenKey})
            d.removeObjectForKey(key);
    }
    // Opens the screen as the discovery row does and lets the first
    // requests go out.
    std::shared_ptr<DressPlanningViewController> open()
    {
        // Each call replaces screen, so tests call open again to get a fresh first load with a new
        // request, intro and tip.
        screen = std::dynamic_pointer_cast<DressPlanningViewController>(screens::directory().outfitDetail.dressPlanning());
        show(screen);
        runUntilIdle();
        return screen;
    }
    // Past the intro's gate and the reveal.
    void settleIntro()
    {
        // Pending work runs before each clock step, so anything a reply schedules is in place
        // before time moves. It does not reach the 20 s guard, which tests advance separately.
        runUntilIdle();
        advance(3);
        runUntilIdle();
        advance(1);
        runUntilIdle();
    }
    QString tip() const
    {
        // chooseCityTipLabel is weak; a missing or released label reads as "", the same as no tip
        // expected.
        auto label = screen->chooseCityTipLabel.lock();
        return label ? label->text() : QString();
    }
    QString lastRecommendParam(const QString& key) const
    {
        const auto all = transport->requests();
        for (int i = all.size() - 1; i >= 0; --i)
            if (param(all.at(i), "method") == "recommend.get")
                return param(all.at(i), key);
        return QStringLiteral("<none>");
    }

    std::shared_ptr<device::ScriptedLocationSource> location;
    std::shared_ptr<DressPlanningViewController> screen;
};

TEST_F(DressPlanningScreenTest, PlaceSentAndTipShownForEveryStart)
{
    using S = device::AuthorizationStatus;
    // The good fix's coordinates come back as the lat and lng strings "30.25" and "120.17". The
    // invalid fix must end like an error, with the failed tip.
    const device::LocationFix good{30.25, 120.17, 65, 0};
    const device::LocationFix invalid{0, 0, -1, 0};
    struct Case {
        const char* name;
        QString storedCity;
        bool enabled;
        S status;
        S answer;
        std::optional<device::LocationFix> fix;
        bool fails;
        QString location, lat, lng;
        QString tip;
    } cases[] = {
        {"stored city", "浙江省 杭州市", true, S::AuthorizedWhenInUse, S::AuthorizedWhenInUse, good, false,
         "浙江省 杭州市", "", "", ""},
        {"granted", "", true, S::AuthorizedWhenInUse, S::AuthorizedWhenInUse, good, false, "", "30.25", "120.17", ""},
        {"denied", "", true, S::Denied, S::Denied, good, false, "", "", "", DressPlanningViewController::kRefusedTip},
        {"services off", "", false, S::AuthorizedWhenInUse, S::AuthorizedWhenInUse, good, false, "", "", "",
         DressPlanningViewController::kRefusedTip},
        {"failure", "", true, S::AuthorizedWhenInUse, S::AuthorizedWhenInUse, std::nullopt, true, "", "", "",
         DressPlanningViewController::kFailedTip},
        {"no valid fix", "", true, S::AuthorizedWhenInUse, S::AuthorizedWhenInUse, invalid, false, "", "", "",
         DressPlanningViewController::kFailedTip},
        {"prompt granted", "", true, S::NotDetermined, S::AuthorizedWhenInUse, good, false, "", "30.25", "120.17", ""},
        {"prompt refused", "", true, S::NotDetermined, S::Denied, good, false, "", "", "",
         DressPlanningViewController::kRefusedTip},
    };
    // Each pass resets settings, recorded requests and every scripted location field, including
    // starts, so the search check below sees only this pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearSettings();
        transport->clearRequests();
        if (!c.storedCity.isEmpty())
            base::UserDefaults::standard().setString(DressPlanningViewController::kUserLocationCityKey, c.storedCity);
        location->enabled = c.enabled;
        location->status = c.status;
        location->answer = c.answer;
        location->fixOnStart = c.fix;
        location->failureOnStart = c.fails ? std::optional(device::LocationError{}) : std::nullopt;
        location->starts = 0;
        answer("recommend.get", recommendation());
        open();
        runUntilIdle();
        // Every start sends exactly one first request, even when denied or failing. It carries
        // whatever place there is, with empty location and coordinates when none, and isRelocate
        // "1".
        ASSERT_EQ(sent("recommend.get"), 1);
        EXPECT_EQ(lastRecommendParam("isRelocate"), "1");
        EXPECT_EQ(lastRecommendParam("location"), c.location);
        EXPECT_EQ(lastRecommendParam("lat"), c.lat);
        EXPECT_EQ(lastRecommendParam("lng"), c.lng);
        // The search starts only with no stored city, services on and an answer other than Denied.
        // In "prompt refused" the status is NotDetermined but the answer is Denied, so no search
        // counts.
        EXPECT_EQ(location->starts > 0, c.storedCity.isEmpty() && c.enabled && c.answer != S::Denied);
        settleIntro();
        EXPECT_TRUE(screen->animateView.expired()) << "the intro ended";
        EXPECT_EQ(tip(), c.tip);
        EXPECT_FALSE(screen->locationManager) << "no location manager left running";
        // In every case the reply confirms the place: city comes from the reply ("杭州") and
        // isLocationLocal is cleared, even when the request named no place.
        EXPECT_FALSE(screen->locationData->isLocationLocal) << "the reply confirmed the place";
        EXPECT_EQ(screen->locationData->city, "杭州");
        // A later appearance sends nothing.
        screen->viewDidAppear(false);
        runUntilIdle();
        EXPECT_EQ(sent("recommend.get"), 1);
        // Only the failed-tip cases save a picture; the extra second lets the tip finish appearing
        // first.
        if (c.tip == DressPlanningViewController::kFailedTip) {
            advance(1);
            savePicture("dress-plan-city-tip.png");
        }
    }
}

TEST_F(DressPlanningScreenTest, TipShowsOnceClosedAndPickingTheSameCitySendsNothing)
{
    // With services off the screen shows the refused tip. Closing it stores the closed flag and
    // removes the view within a second.
    location->enabled = false;
    answer("recommend.get", recommendation());
    open();
    settleIntro();
    EXPECT_EQ(tip(), DressPlanningViewController::kRefusedTip);
    screen->closeTip();
    advance(1);
    EXPECT_TRUE(screen->chooseCityTipView.expired());
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey(DressPlanningViewController::kChooseCityTipKey));

    // Picking a city sends an update (isUpdate "1") with the picked name and stores it. A second
    // pick of the stored name sends nothing.
    screen->selectCity("浙江省 杭州市");
    runUntilIdle();
    EXPECT_EQ(sent("recommend.get"), 2);
    EXPECT_EQ(lastRecommendParam("isUpdate"), "1");
    EXPECT_EQ(lastRecommendParam("location"), "浙江省 杭州市");
    EXPECT_EQ(base::UserDefaults::standard().stringForKey(DressPlanningViewController::kUserLocationCityKey), "浙江省 杭州市");
    screen->selectCity("浙江省 杭州市");
    runUntilIdle();
    EXPECT_EQ(sent("recommend.get"), 2) << "the same city again sends nothing";

    // A new screen after the tip was closed: a failure asks without a tip.
    base::UserDefaults::standard().removeObjectForKey(DressPlanningViewController::kUserLocationCityKey);
    open();
    settleIntro();
    EXPECT_EQ(tip(), "");
}

TEST_F(DressPlanningScreenTest, TheCityTipLeavesWithTheTopAndNeverShowsCutOverTheCard)
{
    location->enabled = false;
    answer("recommend.get", recommendation());
    open();
    settleIntro();
    auto tipView = screen->chooseCityTipView.lock();
    ASSERT_TRUE(tipView);
    auto table = screen->tableView.lock();
    // Scrolled until only the tip's last 10 points are left above the card.
    const double cardTop = 667 - 210;
    EXPECT_EQ(tipView->frame().maxY(), cardTop);
    for (const double offset : {cardTop - 10, 40.0}) {
        SCOPED_TRACE(offset);
        table->setContentOffset({0, offset});
        advance(0.5);
        runUntilIdle();
        EXPECT_EQ(tipView->presentationAlpha(), 0);
        table->setContentOffset({0, 0});
        advance(0.5);
        runUntilIdle();
        EXPECT_EQ(tipView->presentationAlpha(), 1) << "back at the top the tip shows again";
    }
}

// Tomorrow's temperature in a city, as the service tells it.
QString temperatureIn(const QString& city)
{
    // Gives each city a low from 10 to 16, taken from its first character's code modulo 7. The
    // responder and the assertions both call it, so the label check proves the shown text is the
    // reply's text for that city.
    return QStringLiteral("%1~20℃").arg(10 + int(city.at(0).unicode() % 7));
}

// The service as it answers: for the place a request names (a picked city, or
// a position near 杭州), or for its default city when it names none.
std::optional<net::ScriptedTransport::Reply> answerForThePlaceAsked(const net::HttpRequest& request)
{
    // Share statistics get an empty success. Any method other than recommend.get gets no answer
    // from this responder.
    const QString method = param(request, "method");
    if (method == "statistics.click")
        return net::ScriptedTransport::Reply::withBody(json({}));
    if (method != "recommend.get")
        return std::nullopt;
    // Keeps the last space-separated word and drops 市, so "浙江省 宁波市" gives "宁波". With no location,
    // coordinates mean 杭州 and nothing at all means the default 上海.
    QString city = param(request, "location").section(u' ', -1).remove(u'市');
    if (city.isEmpty())
        city = param(request, "lat").isEmpty() ? QStringLiteral("上海") : QStringLiteral("杭州");
    // A missing categoryId reads as 0, giving suit 401; occasion 3 gives suit 404. Every reply's
    // text names its city.
    const int occasion = param(request, "categoryId").toInt();
    QVariantMap suit = suitDict(401 + occasion, 3, QStringLiteral("全套9折"));
    suit.insert("recommendDescription", QStringLiteral("明天%1多云，加件外套").arg(city));
    return net::ScriptedTransport::Reply::withBody(
        json({{"canRecommend", true}, {"location", city}, {"temperature", temperatureIn(city)},
              {"weather", 2}, {"suit", suit},
              {"category", QVariantMap{{"categoryId", occasion}, {"name", "约会"}, {"description", "温柔一点"}}}}));
}

TEST_F(DressPlanningScreenTest, TheCardNamesTheOutfitsCityAndThePlaceGoesWithEveryLaterRequest)
{
    using S = device::AuthorizationStatus;
    const struct {
        const char* name;
        QString storedCity;
        bool enabled;
        QString location, lat, city; // what every request sends, the city answered
    } starts[] = {
        {"stored city", "浙江省 杭州市", true, "浙江省 杭州市", "", "杭州"},
        {"position", "", true, "", "30.25", "杭州"},
        {"no place: the service's own city", "", false, "", "", "上海"},
    };
    // One responder serves all three starts and the picked city that follows, so every reply
    // depends on the place each request actually sent.
    transport->setResponder(answerForThePlaceAsked);
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        clearSettings();
        transport->clearRequests();
        if (!start.storedCity.isEmpty())
            base::UserDefaults::standard().setString(DressPlanningViewController::kUserLocationCityKey, start.storedCity);
        location->enabled = start.enabled;
        // The chained assignment sets both the current status and the prompt's answer to granted.
        location->status = location->answer = S::AuthorizedWhenInUse;
        location->fixOnStart = device::LocationFix{30.25, 120.17, 65, 0};
        open();
        settleIntro();
        EXPECT_EQ(screen->areaLabel.lock()->text(), start.city);

        // Later requests: an occasion, then a share's reward (occasion 0).
        screen->refreshRecommendWithNewCategoryId(3, {});
        runUntilIdle();
        EXPECT_EQ(lastRecommendParam("location"), start.location);
        EXPECT_EQ(lastRecommendParam("lat"), start.lat);
        EXPECT_EQ(screen->areaLabel.lock()->text(), start.city);
        EXPECT_EQ(screen->tempLabel.lock()->text(), temperatureIn(start.city));
        // Pressing the share marks it as this screen's own. Only then does the posted success earn
        // the occasion-0 request.
        screen->shareToWeixinPressed();
        base::NotificationCenter::defaultCenter().post(socialnotify::kShareUtilsSuccess, 0);
        runUntilIdle();
        EXPECT_EQ(lastRecommendParam("categoryId"), "0");
        EXPECT_EQ(lastRecommendParam("location"), start.location);
        // After a share reward the outfit's own text is shown. After an occasion change (below)
        // the occasion's description is shown instead.
        EXPECT_EQ(screen->advicdLabel.lock()->text(), QStringLiteral("明天%1多云，加件外套").arg(start.city))
            << "the card and the outfit's own text name one city";
        // The shared reply replays the intro, so it is settled before the next start.
        settleIntro();
    }

    // A picked city: shown with its outfit, and sent with the next occasion.
    screen->selectCity("浙江省 宁波市");
    runUntilIdle();
    EXPECT_EQ(screen->areaLabel.lock()->text(), "宁波");
    EXPECT_EQ(screen->advicdLabel.lock()->text(), "明天宁波多云，加件外套");
    screen->refreshRecommendWithNewCategoryId(2, {});
    runUntilIdle();
    EXPECT_EQ(lastRecommendParam("location"), "浙江省 宁波市");
    EXPECT_EQ(lastRecommendParam("isRelocate"), "1");
    EXPECT_EQ(screen->areaLabel.lock()->text(), "宁波");
    EXPECT_EQ(screen->advicdLabel.lock()->text(), "温柔一点") << "the occasion's text after a change";

    // A later request that fails leaves the place confirmed: the next
    // appearance asks nothing again.
    const int before = sent("recommend.get");
    reply(serviceError("换不了"));
    screen->refreshRecommendWithNewCategoryId(4, {});
    runUntilIdle();
    EXPECT_FALSE(screen->locationData->isLocationLocal);
    screen->viewDidAppear(false);
    runUntilIdle();
    EXPECT_EQ(sent("recommend.get"), before + 1);
    EXPECT_EQ(screen->areaLabel.lock()->text(), "宁波");
}

TEST_F(DressPlanningScreenTest, RetryOnceAndRebuildRemindersOnlyAfterAFirstAttemptSuccess)
{
    // Reminders are switched on, and recommend.getFeature counts how many times they are rebuilt.
    base::UserDefaults::standard().setBool(QOVALocalNoticeManager::kDressPlanIsOpenKey, true);
    base::UserDefaults::standard().setString(DressPlanningViewController::kUserLocationCityKey, "浙江省 杭州市");
    answer("recommend.getFeature", json({{"recommendList", QVariantMap()}}));

    // First attempt fails, the retry succeeds: shown, reminders untouched.
    reply(serviceError("服务繁忙"));
    reply(recommendation());
    open();
    settleIntro();
    EXPECT_EQ(sent("recommend.get"), 2);
    EXPECT_EQ(param(transport->requests().at(1), "location"), "浙江省 杭州市") << "the very same request";
    EXPECT_TRUE(presenter->tips.contains("服务繁忙"));
    EXPECT_EQ(screen->suitData->suitId, 401);
    EXPECT_EQ(sent("recommend.getFeature"), 0);

    // A first-attempt success of a relocating request rebuilds them.
    reply(recommendation(402));
    screen->selectCity("江苏省 南京市");
    runUntilIdle();
    EXPECT_EQ(screen->suitData->suitId, 402);
    EXPECT_EQ(sent("recommend.getFeature"), 1);

    // Both attempts fail: two tips, no third attempt, the screen keeps its outfit.
    presenter->tips.clear();
    reply(serviceError("网络不给力"));
    reply(serviceError("还是不行"));
    screen->selectCity("上海 上海");
    runUntilIdle();
    // Two first-load requests, one for 南京 and two for 上海 make 5. After two failures there is no
    // third attempt, suit 402 stays on screen and the place stays pending.
    EXPECT_EQ(sent("recommend.get"), 5);
    EXPECT_EQ(presenter->tips, (QStringList{"网络不给力", "还是不行"}));
    EXPECT_EQ(screen->suitData->suitId, 402);
    EXPECT_TRUE(screen->locationData->isLocationLocal) << "still pending for the next appearance";
}

TEST_F(DressPlanningScreenTest, LimitCoversTheContentAndARecommendationRemovesIt)
{
    base::UserDefaults::standard().setString(DressPlanningViewController::kUserLocationCityKey, "浙江省 杭州市");
    reply(limit());
    open();
    runUntilIdle();
    // The limit reply carries no outfit picture, so the intro's transition is requested right
    // after loading, while bgImageReady stays false.
    EXPECT_TRUE(screen->animateView.lock() && screen->animateView.lock()->isTransitionRequested())
        << "no picture to wait for";
    EXPECT_FALSE(screen->bgImageReady);
    settleIntro();
    auto out = screen->planningOutView.lock();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->weatherLabel.lock()->text(), "明天 晴天 12~18℃ 杭州");
    EXPECT_EQ(screen->suitData->suitId, 700);
    EXPECT_EQ(screen->planninArray.size(), 3);
    savePicture("dress-plan-daily-limit.png");

    // An occasion change answered with a recommendation removes the page.
    reply(recommendation(403, 1));
    // told starts as an error, so the check that it is empty proves the completion ran and
    // reported success.
    std::optional<net::Error> told = net::Error{};
    screen->refreshRecommendWithNewCategoryId(5, [&](const std::optional<net::Error>& e) { told = e; });
    runUntilIdle();
    EXPECT_FALSE(told);
    EXPECT_EQ(lastRecommendParam("categoryId"), "5");
    EXPECT_EQ(lastRecommendParam("isUpdate"), "1");
    EXPECT_TRUE(screen->planningOutView.expired());
    EXPECT_EQ(screen->suitData->suitId, 403);
    // The change's recommendation removes the limit page and shows suit 403. Its single goods item
    // leaves no buy bar.
    EXPECT_FALSE(screen->showsBuyBar()) << "one goods item: no buy bar";
}

TEST_F(DressPlanningScreenTest, RecommendationLayout)
{
    base::UserDefaults::standard().setString(DressPlanningViewController::kUserLocationCityKey, "浙江省 杭州市");
    struct Case {
        int goods;
        QString title;
        bool bar;
    } cases[] = {{3, "全套8.5折", true}, {2, "全套9折", true}, {1, "全套8.5折", false}, {3, "", false}, {0, "全套", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goods);
        answer("recommend.get", recommendation(401, c.goods, c.title));
        open();
        settleIntro();
        auto table = screen->tableView.lock();
        EXPECT_EQ(table->numberOfRowsInSection(2), c.goods);
        EXPECT_EQ(table->rectForHeaderInSection(0).size.height, 667 - 210);
        EXPECT_EQ(table->rectForHeaderInSection(3).size.height, c.bar ? 95 : 0);
        // The filler header shrinks by 75 per goods row from the 457-point card height, never
        // below 1. Three goods give 232 and zero give 457.
        EXPECT_EQ(table->rectForHeaderInSection(4).size.height, std::max(1.0, 667 - 210 - 75.0 * c.goods));
        // Only the first case saves pictures: once at the top and once scrolled to the goods and
        // bar.
        if (c.goods == 3 && c.bar) {
            savePicture("dress-plan-recommendation.png");
            table->setContentOffset({0, 667 - 210});
            advance(0.5);
            runUntilIdle();
            advance(0.5);
            savePicture("dress-plan-goods-and-buy-bar.png");
            table->setContentOffset({0, 0});
        }
    }
    EXPECT_EQ(screen->advicdLabel.lock()->text(), "明天降温，加件外套");
    EXPECT_EQ(screen->areaLabel.lock()->text(), "杭州");

    // The card's tap moves the list between the top and the card at the bar.
    auto table = screen->tableView.lock();
    // Tapping the card toggles the list: from the card position it scrolls to the top, and from
    // the top back to 457.
    table->setContentOffset({0, 667 - 210});
    screen->tapInInfoView();
    advance(0.5);
    EXPECT_EQ(table->contentOffset().y, 0);
    screen->tapInInfoView();
    advance(0.5);
    EXPECT_EQ(table->contentOffset().y, 667 - 210);
}

// Depth-first search through subviews that returns the first BuySuitView found, or nullptr when
// there is none.
std::shared_ptr<BuySuitView> findBuyBar(const ui::View& v)
{
    for (const auto& sub : v.subviews()) {
        if (auto bar = std::dynamic_pointer_cast<BuySuitView>(sub))
            return bar;
        if (auto bar = findBuyBar(*sub))
            return bar;
    }
    return nullptr;
}

TEST_F(DressPlanningScreenTest, GoodsRowsOpenThePagerOverTheOutfitsGoodsAndTheBarBuysTheOutfit)
{
    base::UserDefaults::standard().setString(DressPlanningViewController::kUserLocationCityKey, "浙江省 杭州市");
    screens::GoodsDetailOptions asked;
    QStringList opened;
    // Both destinations are stubbed to record what is asked and return empty controllers, so
    // opening them only adds to opened.
    screens::directory().goods.goodsDetailInList.fill([&](const screens::GoodsDetailOptions& options) -> screens::Screen {
        asked = options;
        opened << QStringLiteral("goods %1").arg(options.goodsId);
        return std::make_shared<ui::ViewController>();
    });
    screens::directory().orders.suitSkuInfo.fill([&](qint64 suitId, qint64 userId) -> screens::Screen {
        opened << QStringLiteral("buy %1 %2").arg(suitId).arg(userId);
        return std::make_shared<ui::ViewController>();
    });
    answer("recommend.get", recommendation(401, 3));
    open();
    settleIntro();
    auto table = screen->tableView.lock();
    table->setContentOffset({0, 667 - 210});
    advance(1);
    runUntilIdle();

    // Row 1 of section 2 opens goods 901 at page 8, and the pager receives the outfit's whole
    // goods array of three.
    screen->didSelectRowAtIndexPath(*table, {2, 1});
    EXPECT_EQ(opened, QStringList{"goods 901"});
    EXPECT_EQ(asked.pageId, 8);
    EXPECT_EQ(asked.goodsInfoDataArray, screen->suitData->goodsArray);
    EXPECT_EQ(asked.goodsInfoDataArray.size(), 3);
    // Popping brings the screen back on top before the next selection.
    screen->navigationController()->popViewControllerAnimated(false);
    runUntilIdle();
    // Past the end of the outfit's goods nothing opens.
    screen->didSelectRowAtIndexPath(*table, {2, 7});
    EXPECT_EQ(opened.size(), 1);

    auto bar = findBuyBar(*table);
    ASSERT_TRUE(bar);
    // The bar's button opens the suit's buy screen with suit 401 and owner 9.
    ui::TouchSimulator(window).tap(*bar->button);
    runUntilIdle();
    EXPECT_EQ(opened.value(1), "buy 401 9");
}

TEST_F(DressPlanningScreenTest, IntroNeverLocksTheScreen)
{
    base::UserDefaults::standard().setString(DressPlanningViewController::kUserLocationCityKey, "浙江省 杭州市");
    // The recommended picture never arrives: the guard ends the intro.
    pictures->setResponder([](const net::HttpRequest&) {
        return std::optional(net::ScriptedTransport::Reply::withBody("nope", 404, "text/plain"));
    });
    answer("recommend.get", recommendation());
    open();
    settleIntro();
    EXPECT_FALSE(screen->animateView.expired()) << "waiting for the picture";
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    advance(20);
    runUntilIdle();
    advance(1);
    EXPECT_TRUE(screen->animateView.expired());
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    EXPECT_EQ(presenter->tips.last(), DressPlanningViewController::kNetworkTip);

    // A replay after a share this screen started, answered with the limit
    // again and no picture ever loaded: forced at once, not after 20 s.
    answer("recommend.get", limit());
    screen->shareToWeixinPressed();
    base::NotificationCenter::defaultCenter().post(socialnotify::kShareUtilsSuccess, 0);
    EXPECT_FALSE(screen->animateView.expired());
    settleIntro();
    EXPECT_TRUE(screen->animateView.expired());
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());

    // A first load whose both attempts fail shows the empty content.
    reply(serviceError("网络不给力"));
    reply(serviceError("网络不给力"));
    open();
    settleIntro();
    EXPECT_TRUE(screen->animateView.expired());
    EXPECT_FALSE(screen->isFirstLoad);
    EXPECT_FALSE(screen->suitData);
}

TEST_F(DressPlanningScreenTest, APositionStillAwaitedWhenTheFirstLoadEndsIsNoLongerWanted)
{
    // With no fix and no failure scripted, the search keeps running and no request goes out. The
    // guard's end of the first load must stop the search and drop the manager, still without
    // sending.
    location->fixOnStart.reset(); // the position never comes
    open();
    settleIntro();
    EXPECT_TRUE(location->running());
    EXPECT_EQ(sent("recommend.get"), 0);
    advance(20);
    runUntilIdle();
    advance(1);
    EXPECT_FALSE(screen->isFirstLoad);
    EXPECT_TRUE(screen->animateView.expired());
    EXPECT_FALSE(location->running()) << "the guard's end of the first load stops the search";
    EXPECT_FALSE(screen->locationManager);
    EXPECT_EQ(sent("recommend.get"), 0);
}

TEST_F(DressPlanningScreenTest, OnlyOwnSharesEarnTheSharedRequest)
{
    base::UserDefaults::standard().setString(DressPlanningViewController::kUserLocationCityKey, "浙江省 杭州市");
    answer("recommend.get", limit());
    answer("statistics.click", json({}));
    open();
    settleIntro();
    // The occasion is set directly, so the shared request's own categoryId 0 can be told apart
    // from the kept choice.
    screen->currentCategoryId = 4;
    const int before = sent("recommend.get");

    // A success with no pending share from this screen sends nothing and starts no replay.
    base::NotificationCenter::defaultCenter().post(socialnotify::kShareUtilsSuccess, 0);
    runUntilIdle();
    EXPECT_EQ(sent("recommend.get"), before) << "a share made elsewhere";
    EXPECT_TRUE(screen->animateView.expired());

    screen->shareToQQPressed();
    runUntilIdle();
    // Pressing the share first logs a statistics click of type 107 and shareType 10.
    EXPECT_EQ(lastParam("method"), "statistics.click");
    EXPECT_EQ(lastParam("type"), "107");
    EXPECT_EQ(lastParam("shareType"), "10");
    answer("recommend.get", recommendation());
    base::NotificationCenter::defaultCenter().post(socialnotify::kShareUtilsSuccess, 0);
    runUntilIdle();
    EXPECT_EQ(sent("recommend.get"), before + 1);
    EXPECT_EQ(lastRecommendParam("categoryId"), "0");
    EXPECT_EQ(lastRecommendParam("isShared"), "1");
    EXPECT_EQ(lastRecommendParam("isUpdate"), "1");
    EXPECT_EQ(screen->currentCategoryId, 4) << "the picked occasion is kept";
    // The pending share is used up by its first success; a repeat notification earns nothing.
    base::NotificationCenter::defaultCenter().post(socialnotify::kShareUtilsSuccess, 0);
    runUntilIdle();
    EXPECT_EQ(sent("recommend.get"), before + 1) << "one share, one shared request";
    settleIntro();
    // The shared reply was a recommendation, so after the intro the limit page is gone.
    EXPECT_TRUE(screen->planningOutView.expired());
}

TEST_F(DressPlanningScreenTest, AnAbandonedShareEarnsNothingLater)
{
    base::UserDefaults::standard().setString(DressPlanningViewController::kUserLocationCityKey, "浙江省 杭州市");
    answer("recommend.get", limit());
    answer("statistics.click", json({}));
    open();
    settleIntro();
    const struct {
        const char* name;
        bool qq;
        device::OutsideApp::Presence presence;
        bool failureTold; // the share's failure or cancel is told
    } cases[] = {
        {"messaging app missing", false, device::OutsideApp::Presence::Missing, false},
        {"QQ too old", true, device::OutsideApp::Presence::TooOld, false},
        {"messaging app cancelled", false, device::OutsideApp::Presence::Installed, true},
        {"QQ failed", true, device::OutsideApp::Presence::Installed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets both kits the same way. A missing or too-old app leaves no pending share
        // at once. An installed app that never returns stays pending until a failure notification
        // clears it.
        const device::OutsideApp app{c.presence, device::OutsideApp::Answer::NoReturn};
        device::MessagingAppKit::shared().setApp(app);
        device::SocialNetworkKit::shared().setApp(app);
        const int before = sent("recommend.get");
        c.qq ? screen->shareToQQPressed() : screen->shareToWeixinPressed();
        runUntilIdle();
        if (c.failureTold) {
            EXPECT_TRUE(screen->isAwaitingOwnShare());
            base::NotificationCenter::defaultCenter().post(socialnotify::kShareUtilsFailed, 0);
        }
        EXPECT_FALSE(screen->isAwaitingOwnShare());
        // A share made later on another screen.
        base::NotificationCenter::defaultCenter().post(socialnotify::kShareUtilsSuccess, 0);
        runUntilIdle();
        // Once nothing is pending, a later success posted from elsewhere sends no request.
        EXPECT_EQ(sent("recommend.get"), before);
    }
}

TEST(DressPlanningWeather, NamesByCode)
{
    // Codes 1 to 17 have names. 0, 18 and negative codes give an empty name.
    const std::pair<int, const char*> cases[] = {{1, "晴天"}, {6, "雨夹雪"}, {16, "沙尘暴"}, {17, "雾霾"}, {0, ""}, {18, ""}, {-3, ""}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(DressPlanningViewController::weatherName(code), QString::fromUtf8(name)) << code;
}

TEST_F(DressPlanningScreenTest, ShareTexts)
{
    base::UserDefaults::standard().setString(DressPlanningViewController::kUserLocationCityKey, "浙江省 杭州市");
    answer("recommend.get", recommendation());
    open();
    settleIntro();
    EXPECT_EQ(screen->getShareContent(), "【明天穿什么】杭州，12~18℃，明天降温，加件外套");
    // An empty weather name still keeps its surrounding spaces, which leaves two in a row. An
    // empty temperature switches the share text to the fixed fallback.
    screen->locationData->weather = 0;
    EXPECT_EQ(screen->weatherLine(), "明天  12~18℃ 杭州") << "an unknown code leaves two blanks";
    screen->locationData->temperature.clear();
    EXPECT_EQ(screen->getShareContent(), "【明天穿什么】朵拉小百搭推荐");
}

TEST_F(DressPlanningScreenTest, LikeTipsCountOnAndAFailurePutsThePictureBack)
{
    base::UserDefaults::standard().setString(DressPlanningViewController::kUserLocationCityKey, "浙江省 杭州市");
    struct Case {
        int count;
        QString tip;
    } cases[] = {{19, "你是第20位慧眼识这个搭配的哦~"}, {20, "有21人和你一样喜欢这个搭配哦~"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        answer("recommend.get", recommendation(401, 3, "全套", c.count));
        answer("recommend.collect", json({}));
        open();
        settleIntro();
        const ui::Image unliked = screen->collectImage.lock()->image();
        // The tip, the disabled button and the changed picture all appear before the reply. The
        // reply then marks the suit collected and enables the button again. A second press sends
        // nothing, because there is no unlike.
        screen->likePressed();
        EXPECT_EQ(presenter->tips.last(), c.tip);
        EXPECT_FALSE(screen->collectButton.lock()->isUserInteractionEnabled());
        EXPECT_FALSE(screen->collectImage.lock()->image() == unliked);
        runUntilIdle();
        EXPECT_TRUE(screen->suitData->isCollected);
        EXPECT_TRUE(screen->collectButton.lock()->isUserInteractionEnabled());
        const int sentBefore = sent("recommend.collect");
        screen->likePressed();
        EXPECT_EQ(sent("recommend.collect"), sentBefore) << "no unlike";
    }
    // A failed like shows the service's msg, leaves the suit uncollected and enables the button
    // again.
    answer("recommend.collect", serviceError("已经喜欢过了"));
    answer("recommend.get", recommendation());
    open();
    settleIntro();
    screen->likePressed();
    runUntilIdle();
    EXPECT_EQ(presenter->tips.last(), "已经喜欢过了");
    EXPECT_FALSE(screen->suitData->isCollected);
    EXPECT_TRUE(screen->collectButton.lock()->isUserInteractionEnabled());
}

TEST_F(DressPlanningScreenTest, PanelOverTheBlurAndAFreshBlurAfterAChange)
{
    base::UserDefaults::standard().setString(DressPlanningViewController::kUserLocationCityKey, "浙江省 杭州市");
    answer("recommend.get", recommendation());
    // The occasion list comes in the same envelope, keyed "0" to "2".
    answer("recommend.getCategoryList", QByteArray(R"({"result":0,"msg":"","data":{"list":{"0":{"categoryId":1,"name":"上班"},"1":{"categoryId":2,"name":"约会"},"2":{"categoryId":3,"name":"逛街"}}}})"));
    open();
    settleIntro();
    // Retry opens the occasion panel over a blurred copy of the screen. The panel is 250 wide on a
    // 375-wide screen, so its left edge sits at 125.
    screen->retryPressed();
    runUntilIdle();
    advance(0.6);
    runUntilIdle();
    advance(0.3);
    auto blur = screen->blurImageView;
    ASSERT_TRUE(blur);
    EXPECT_FALSE(blur->image().isNull()) << "the blurred copy arrived";
    EXPECT_EQ(screen->panel->view()->left(), 375 - 250);
    savePicture("dress-plan-panel-over-blur.png");

    reply(serviceError("换不了"));
    std::optional<net::Error> told;
    screen->refreshRecommendWithNewCategoryId(3, [&](const std::optional<net::Error>& e) { told = e; });
    runUntilIdle();
    ASSERT_TRUE(told);
    // The first load plus the failed change make 2: an occasion change is never retried, and on
    // failure the panel and its blur stay.
    EXPECT_EQ(sent("recommend.get"), 2) << "an occasion change is not retried";
    EXPECT_EQ(screen->blurImageView, blur) << "a failed change keeps the panel";

    screen->refreshRecommendWithNewCategoryId(3, [&](const std::optional<net::Error>& e) { told = e; });
    runUntilIdle();
    EXPECT_FALSE(told);
    // A successful change drops the blur so the next opening blurs the new picture. It shows the
    // occasion's text and removes the panel within 0.6 s.
    EXPECT_FALSE(screen->blurImageView) << "the next opening blurs the new picture";
    EXPECT_EQ(screen->advicdLabel.lock()->text(), "温柔一点") << "an occasion's own text after a change";
    advance(0.6);
    EXPECT_FALSE(screen->panel->view()->superview());
}

} // namespace
