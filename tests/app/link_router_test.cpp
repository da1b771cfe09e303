// The in-app link router: every host of its table, the parameter map, the
// web addresses, the pushes onto the stack the user sees and the return to
// the tab root. Destinations are recording fakes filled into the screen
// directory.

#include "tests/app/app_test_support.h"

#include "app/QOVAAppLinkManager.h"
#include "platform/views/alert_view.h"
#include "app/QOVAShareView.h"
#include "app/QOVAShareUtils.h"
#include "app/StartupView.h"

#include "core/NoticePresenter.h"
#include "core/QOVATagData.h"
#include "platform/device/url_opener.h"
#include "ui/QOVAViewController.h"

#include "tests/support/demo_service.h"
#include "tools/demo_service/shop.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

#include <climits>
#include <functional>

namespace {

using apptest::AppTest;

// The describe overloads turn each argument a directory slot receives into the text of the call
// log the tests compare.
QString describe(qint64 v) { return QString::number(v); }
QString describe(int v) { return QString::number(v); }
// Booleans read "yes" or "no", as in "content.subject(no)".
QString describe(bool v) { return v ? QStringLiteral("yes") : QStringLiteral("no"); }
// A null QString shows as "<null>", so a parameter that is absent is told apart from one that is
// empty.
QString describe(const QString& v) { return v.isNull() ? QStringLiteral("<null>") : v; }
QString describe(const QStringList& v) { return QStringLiteral("[%1]").arg(v.join(QLatin1Char('|'))); }
// Pairs come out in key order, because QVariantMap is sorted by key. So a, isHotSort and title log
// as "{a=1;isHotSort=0;title=x}" whatever their order in the link.
QString describe(const QVariantMap& v)
{
    QStringList pairs;
    for (auto it = v.begin(); it != v.end(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value().toString();
    return QStringLiteral("{%1}").arg(pairs.join(QLatin1Char(';')));
}
QString describe(const std::shared_ptr<QOVACategoryData>& v)
{
    return v ? QStringLiteral("%1#%2").arg(v->categoryName).arg(v->categoryId) : QStringLiteral("<none>");
}
QString describe(const std::shared_ptr<QOVASuitTag>& v)
{
    return v && v->suitTagName ? v->suitTagName->tagName : QStringLiteral("<none>");
}
QString describe(const std::shared_ptr<QOVATagTypeData>& v)
{
    return v ? QStringLiteral("type#%1").arg(v->categoryId) : QStringLiteral("<none>");
}

// A fake web page: records its address and flags.
class FakeWebPage : public QOVAViewController {
public:
    // The address is all the page keeps. The isWebPage slot recognises these pages by their type.
    explicit FakeWebPage(QString address) : address(std::move(address)) {}
    QString address;
};

class LinkRouterTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        base::UserDefaults::standard().setBool(StartupView::kNewVersionTipKey, true); // no launch image
        // Each destination slot is filled with a recorder. A routed screen then leaves a line in
        // calls and a fresh screen in made. The test that resets the directory relies on these
        // recorders being gone afterwards.
        auto& d = screens::directory();
        record(d.outfitFeeds.howToDress);
        record(d.outfitFeeds.tagImpress);
        record(d.outfitFeeds.categoryImpress);
        record(d.outfitFeeds.beautySuitShow);
        record(d.outfitFeeds.beautySuitShowList);
        record(d.outfitFeeds.customSuitList);
        record(d.outfitFeeds.customSuitTagSelector);
        recordAction(d.outfitFeeds.showPicks);
        recordAction(d.outfitFeeds.showFollow);
        recordAction(d.outfitFeeds.showCategory);
        recordAction(d.outfitFeeds.showShopkeeper);
        record(d.outfitDetail.dressPlanning);
        record(d.outfitDetail.suitDetail);
        record(d.goods.searchTag);
        recordAction(d.goods.showHotGoods);
        record(d.goods.goodsDetail);
        record(d.goods.shoppingList);
        record(d.goods.weeklyHot);
        record(d.goods.brandDetail);
        record(d.goods.searchHome);
        record(d.orders.shoppingCart);
        record(d.orders.suitSkuInfo);
        record(d.orders.payment);
        record(d.orders.orderDetail);
        record(d.orders.commentGoods);
        record(d.orders.appendComment);
        record(d.orders.myOrders);
        record(d.orders.refundsOrderList);
        record(d.orders.paymentResult);
        record(d.content.subject);
        record(d.content.tStageList);
        record(d.content.star);
        record(d.content.brandStar);
        record(d.content.fashionContent);
        record(d.content.tStageDetail);
        record(d.content.fashionBenefit);
        record(d.content.mediaActivity);
        record(d.content.tStageBrandList);
        record(d.content.styleTalentList);
        record(d.content.activityList);
        record(d.content.activityDetail);
        record(d.community.shopperBroadcast);
        record(d.community.interestedPersons);
        record(d.community.commentList);
        record(d.community.chat);
        record(d.community.broadcastDetail);
        record(d.profile.shopkeeperProfile);
        record(d.profile.diary);
        record(d.profile.ownDiary);
        record(d.profile.followedOrFansList);
        record(d.profile.myCollect);
        record(d.account.feedbackList);
        record(d.account.newModifyUserInfo);
        record(d.account.settingsPage);
        record(d.promotions.shakeShake);
        record(d.promotions.couponList);
        record(d.promotions.nightmarket);
        // Sharing records its three strings but builds no screen, so a share link pushes nothing.
        d.appShell.shareWebPage.fill([this](const QString& link, const QString& content, const QString& image) {
            calls << QStringLiteral("appShell.shareWebPage(%1,%2,%3)").arg(link, content, image);
        });
        // The web page slot records the address and both flags. It hands back a FakeWebPage, kept
        // in made so tests can find it on a stack.
        d.uiKit.webPage.fill([this](const QString& address, bool taobao, bool hideShare) {
            calls << QStringLiteral("uiKit.webPage(%1,%2,%3)").arg(address, describe(taobao), describe(hideShare));
            auto page = std::make_shared<FakeWebPage>(address);
            made = page;
            return page;
        });
        // Answers yes only for the fake pages built above. The router uses this slot to tell a web
        // page from other screens.
        d.uiKit.isWebPage.fill([](const screens::Screen& screen) { return bool(std::dynamic_pointer_cast<FakeWebPage>(screen)); });
        // openedURLs collects the addresses handed to the system. Clearing it keeps one test's
        // openings out of the next.
        device::clearOpenedURLs();
    }

    void TearDown() override
    {
        // The web-address test switches addTaobaoSche on the shared global instance, and
        // AppTest::SetUp does not reset it. So it is put back here, before the base tear-down.
        QOVAGlobalInstance::sharedInstance()->addTaobaoSche = false;
        AppTest::TearDown();
    }

    // Fills a slot that builds a screen. It logs "slot.name(arg,…)" and returns a new plain
    // screen, which it also keeps in made.
    template <class... Args>
    void record(screens::Slot<screens::Screen(Args...)>& slot)
    {
        slot.fill([this, name = QString::fromLatin1(slot.name())](Args... args) -> screens::Screen {
            QStringList parts;
            (parts << ... << describe(args));
            calls << QStringLiteral("%1(%2)").arg(name, parts.join(QLatin1Char(',')));
            made = std::make_shared<QOVAViewController>();
            return made;
        });
    }

    // Fills a slot that acts on an existing screen. It logs whether it was handed the selected
    // tab's top screen ("tab top") or some other screen.
    void recordAction(screens::Slot<void(const screens::Screen&)>& slot)
    {
        slot.fill([this, name = QString::fromLatin1(slot.name())](const screens::Screen& screen) {
            calls << name + (screen == tabTop() ? QStringLiteral("(tab top)") : QStringLiteral("(other)"));
        });
    }

    // Signs in as user 500 and launches the app. advance(1) lets the launch finish on the main
    // loop before the tab bar and the stack holding it are read. These ASSERTs return only from
    // this helper, so the calling test carries on after a failure here.
    void launchSignedIn()
    {
        signIn();
        app->didFinishLaunchingWithOptions();
        advance(1);
        tabs = app->mainTabViewController;
        ASSERT_TRUE(tabs);
        outer = tabs->navigationController();
        ASSERT_TRUE(outer);
    }

    // The top screen of the selected tab's stack.
    screens::Screen tabTop() const
    {
        // Null when the selected tab is not a navigation stack.
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
        return stack ? stack->topViewController() : nullptr;
    }

    bool route(const QString& link, bool toRoot = false, bool isInWebView = false)
    {
        // calls and made are cleared first, so both show only what this link caused. The returned
        // value is the router's own answer about whether it handled the link.
        calls.clear();
        made.reset();
        const bool handled = QOVAAppLinkManager::sharedManager().parseLinkUrl(link, toRoot, isInWebView);
        advance(1); // pushes and their transitions end
        return handled;
    }

    QStringList calls;
    screens::Screen made;
    std::shared_ptr<MainTabViewController> tabs;
    std::shared_ptr<ui::NavigationController> outer;
};

// Codes 100 through 172 are 73 numbers, the table's size. The test pins the first code, the last
// and three in between.
TEST_F(LinkRouterTest, TheHostTableHasSeventyThreeRoutesWithCodes100To172)
{
    const auto& map = QOVAAppLinkManager::sharedManager().navigateMap();
    EXPECT_EQ(map.size(), 73);
    EXPECT_EQ(map.value(QStringLiteral("sso")), 100);
    EXPECT_EQ(map.value(QStringLiteral("suit")), 117);
    EXPECT_EQ(map.value(QStringLiteral("goods")), 125);
    EXPECT_EQ(map.value(QStringLiteral("share")), 142);
    EXPECT_EQ(map.value(QStringLiteral("webviewlink")), 172);
}

TEST_F(LinkRouterTest, EveryHostOpensItsDestinationFromItsTabRootWithTheParsedValues)
{
    launchSignedIn();
    struct Row {
        const char* link;
        const char* call; // what the directory was asked; "" for nothing
        int tab;          // the tab selected afterwards (toRoot); -1: unchanged
        bool pushed;      // the made screen is on top of the outer stack
    } rows[] = {
        {"qova://talentstyle?style=%E7%94%9C%E7%BE%8E", "content.styleTalentList(甜美风达人,1)", 0, true},
        {"qova://talentstyle?style=%E5%A4%8D%E5%8F%A4", "content.styleTalentList(复古风达人,2)", 0, true},
        {"qova://talentstyle?style=%E4%B8%AD%E5%BC%8F", "", 0, false}, // not a style: the root, nothing pushed
        {"qova://talentshopkeeper", "content.styleTalentList(时尚店主,7)", 0, true},
        {"qova://talentpopular", "content.styleTalentList(时尚红人,6)", 0, true},
        {"qova://findinterest?category=%E9%9E%8B%E5%AD%90", "content.styleTalentList(鞋子,8)", 0, true},
        {"qova://findinterest", "community.interestedPersons()", 0, true},
        {"qova://notifystatus", "account.settingsPage()", 0, true},
        {"qova://feedback", "account.feedbackList()", 0, true},
        {"qova://modifyprofile", "account.newModifyUserInfo()", 0, true},
        {"qova://tag?tag=T%E6%81%A4&isHotSort=1&title=%E7%83%AD&a=1&b=2",
         "goods.shoppingList({a=1;b=2},T恤,热,yes)", 0, true},
        {"qova://tag?isHotSort=0&title=x&a=1", "goods.shoppingList({a=1;isHotSort=0;title=x},<null>,x,no)", 0, true},
        // Ids above 2^31 stay whole.
        {"qova://suit?userId=4294967297&suitId=3000000000", "outfitDetail.suitDetail(4294967297,3000000000)", 0, true},
        {"qova://suit", "outfitDetail.suitDetail(0,0)", 0, true},
        {"qova://profileinfo?userId=5000000000", "profile.diary(5000000000)", 0, true},
        {"qova://profileinfo?userId=NULL", "", 3, false},
        {"qova://profileinfo", "", 3, false},
        {"qova://profilegoodscollect", "profile.myCollect(1)", 0, true},
        {"qova://profilesuitcollect", "profile.myCollect(0)", 0, true},
        {"qova://profilemediacollect", "profile.myCollect(2)", 0, true},
        {"qova://profilesuitpublish", "profile.ownDiary()", 3, true},
        {"qova://profile?userId=77&type=16", "profile.shopkeeperProfile(77)", 0, true},
        {"qova://profile?userId=77&type=2", "content.star(77,2)", 0, true},
        {"qova://profile?userId=77&type=4", "content.star(77,4)", 0, true},
        {"qova://profile?userId=77&type=8", "content.brandStar(77,8)", 0, true},
        {"qova://profile?userId=77&type=32", "profile.diary(77)", 0, true},
        {"qova://profile?userId=1000000001&type=16", "", 0, false},
        {"qova://profile?userId=null", "", 3, false},
        {"qova://discovery", "", 2, false},
        {"qova://media", "content.subject(no)", 2, true},
        {"qova://media?mediaId=9", "content.fashionContent(9)", 0, true},
        {"qova://media?mediaId=9&type=", "content.fashionContent(9)", 0, true},
        {"qova://media?mediaId=9&type=8", "content.tStageDetail(9)", 0, true},
        {"qova://media?mediaId=9&type=32", "content.fashionBenefit(9)", 0, true},
        {"qova://media?mediaId=8589934592&type=64", "content.mediaActivity(8589934592)", 0, true},
        {"qova://media?mediaId=9&type=16", "", 0, false},
        {"qova://goods?goodsId=6000000000", "goods.goodsDetail(6000000000)", 0, true},
        {"qova://goods?goodsId=0", "", -1, false},
        {"qova://goods", "", -1, false},
        {"qova://shoppingcategory", "goods.searchTag(no)", 0, true},
        {"qova://shopping", "", 1, false},
        {"qova://fanslist?userId=3000000000&username=%E5%B0%8F%E7%BE%8E",
         "profile.followedOrFansList(1,3000000000,小美)", 0, true},
        {"qova://followedlist?userId=12&username=a+b", "profile.followedOrFansList(0,12,a b)", 0, true},
        {"qova://pfeedfollowed", "outfitFeeds.showFollow(tab top)", 0, false},
        {"qova://suitcategorylist?category=%E9%80%9A%E5%8B%A4", "outfitFeeds.categoryImpress(通勤#0)", 0, true},
        {"qova://suitcategorylist", "", -1, false},
        {"qova://pfeednewly", "", -1, false},
        {"qova://pfeedhot", "outfitFeeds.showPicks(tab top)", 0, false},
        {"qova://profilecomment?userId=2147483648", "community.commentList(2147483648)", 0, true},
        {"qova://profilecomment?userId=0", "", -1, false},
        {"qova://tstage?mediaId=12", "content.tStageDetail(12)", 0, true},
        {"qova://tstage", "content.tStageList(T台秀#1003)", 0, true},
        {"qova://dressplanning", "outfitDetail.dressPlanning()", 2, true},
        {"qova://tstagebrand", "content.tStageBrandList()", 0, true},
        {"qova://halfprice", "goods.showHotGoods(tab top)", 1, false},
        {"qova://howtodress", "outfitFeeds.howToDress()", 0, true},
        {"qova://suitlistbytag?tag=%E8%BF%9E%E8%A1%A3%E8%A3%99&x=1", "outfitFeeds.tagImpress({x=1},连衣裙)", 0, true},
        {"qova://tilesuit", "outfitFeeds.beautySuitShowList(1)", 2, true},
        {"qova://realsuit", "outfitFeeds.beautySuitShowList(0)", 2, true},
        {"qova://beautysuitshow", "outfitFeeds.beautySuitShow()", 2, true},
        {"qova://weeklyhotgoods", "goods.weeklyHot(<none>)", 2, true},
        {"qova://goodscategory?categoryId=5", "goods.weeklyHot(type#5)", 2, true},
        {"qova://dialog?viewUserId=9000000000&commentId=1", "community.chat(9000000000)", 0, true},
        {"qova://dialog?viewUserId=0", "", -1, false},
        {"qova://mediabenefit?mediaId=3", "content.fashionBenefit(3)", 0, true},
        {"qova://mediabenefit?mediaId=0", "", -1, false},
        {"qova://orderpay?orderId=A1", "orders.payment(A1)", 0, true},
        {"qova://orderpay?orderId=", "", -1, false},
        {"qova://orderview?orderId=A1", "orders.orderDetail(A1)", 0, true},
        {"qova://ordervote?orderId=A1", "orders.commentGoods(A1)", 0, true},
        {"qova://orderappendcomment?orderId=A1", "orders.appendComment(A1)", 0, true},
        {"qova://orderlist", "orders.myOrders()", 3, true},
        {"qova://refundorder", "orders.refundsOrderList()", 3, true},
        {"qova://cartlist", "orders.shoppingCart()", 0, true},
        {"qova://suitbuy?viewUserId=5&suitId=4000000000", "orders.suitSkuInfo(4000000000,5)", 0, true},
        {"qova://suitbuy?viewUserId=5", "", -1, false},
        {"qova://activitylist", "content.activityList()", 2, true},
        {"qova://activity?activityId=7000000000", "content.activityDetail(7000000000)", 2, true},
        {"qova://activity?activityId=-3", "", -1, false},
        {"qova://brandgroupon", "goods.brandDetail(0)", 2, true},
        {"qova://impresshomecategory", "outfitFeeds.showCategory(tab top)", 0, false},
        {"qova://impresshomeshopkeeperrank", "outfitFeeds.showShopkeeper(tab top)", 0, false},
        {"qova://shake", "promotions.shakeShake()", 2, true},
        {"qova://coupon", "promotions.couponList()", 2, true},
        {"qova://search", "goods.searchHome()", 0, true},
        {"qova://broadcast?broadcastId=8000000000", "community.broadcastDetail(8000000000)", 0, true},
        {"qova://broadcast", "community.shopperBroadcast(no)", 0, true},
        {"qova://nightmarket?nightMarketId=42", "promotions.nightmarket(42)", 0, true},
        {"qova://nightmarket", "", -1, false},
        {"qova://customsuit", "outfitFeeds.customSuitTagSelector()", 2, true}, // the service has no favourite tags
        // A payment said to be done is checked by the result screen (0).
        {"qova://payresult?orderId=A1&success=1", "orders.paymentResult(A1,0)", 0, true},
        {"qova://payresult?orderId=A1&success=0", "orders.paymentResult(A1,3)", 0, true},
        {"qova://payresult?success=1", "", -1, false},
        {"qova://share?shareLink=http%3A%2F%2Fa.b%2Fc&content=%E5%A5%BD&image=p.jpg",
         "appShell.shareWebPage(http://a.b/c,好,p.jpg)", -1, false},
    };
    // An empty favourites list sends "customsuit" to the tag selector rather than the custom suit
    // list.
    overrides[QStringLiteral("user.getFavoriteTags")] =
        net::ScriptedTransport::Reply::withBody(R"({"result":0,"data":{"list":{}}})");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        // Start away from the root: another tab, a screen pushed in it and one above the tab bar.
        tabs->setSelectedIndex(1);
        auto inTab = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
        inTab->pushViewController(std::make_shared<QOVAViewController>(), false);
        outer->pushViewController(std::make_shared<QOVAViewController>(), false);
        advance(1);
        // A negative tab marks links handled without going back to the root, e.g.
        // "goods?goodsId=0". For those, the tab and stacks are not checked, only the call.
        const bool rootReturn = row.tab >= 0;

        EXPECT_TRUE(route(QString::fromUtf8(row.link), true));
        // Each link must record exactly the expected call line. An empty expected string means no
        // slot was asked at all.
        EXPECT_EQ(calls.join(QLatin1Char('\n')), QString::fromUtf8(row.call));
        if (rootReturn) {
            EXPECT_EQ(tabs->selectedIndex(), row.tab);
            // inTab is tab 1's stack, the one selected before the link. So this checks that it was
            // popped back to its root even when another tab ends up selected.
            EXPECT_EQ(inTab->viewControllers().size(), 1u);
        }
        if (row.pushed) {
            ASSERT_TRUE(made);
            EXPECT_EQ(outer->topViewController(), made);
            EXPECT_TRUE(made->hidesBottomBarWhenPushed);
            // Two screens means the tab bar plus the new one. The screen pushed above the tab bar
            // was removed before the push.
            EXPECT_EQ(outer->viewControllers().size(), 2u);
        } else if (rootReturn) {
            EXPECT_EQ(outer->topViewController(), tabs);
        }
        // Both stacks are popped back so the next row starts from the same state. The tab is
        // selected again at the top of the loop.
        outer->popToRootViewControllerAnimated(false);
        inTab->popToRootViewControllerAnimated(false);
    }
}

// Every app link the demo shop hands out: in its data as made (notices,
// banners, pushes, themes, broadcasts, start-up content) and in the replies
// it answers from (its own, and the recorded ones of methods it neither
// models nor has a reply of its own for). An order's "chatLink" is no link
// to open: the order detail only asks whether it is there.
QStringList demoShopLinks()
{
    // An app link runs until whitespace, a quote, an angle bracket or a backslash. Links inside
    // HTML attributes or escaped JSON text therefore end at their delimiter.
    static const QRegularExpression appLink(QStringLiteral("qova://[^\\s\"'<>\\\\]+"));
    QSet<QString> found;
    auto collect = [&](const QString& text) {
        for (auto it = appLink.globalMatch(text); it.hasNext();)
            found.insert(it.next().captured());
    };
    // Walks a JSON value depth-first, passing the key a value sits under down to array elements.
    // So strings in an array under "chatLink" are skipped too. Numbers, booleans and nulls are
    // ignored.
    std::function<void(const QJsonValue&, const QString&)> walk = [&](const QJsonValue& value, const QString& key) {
        if (value.isString() && key != QLatin1String("chatLink"))
            collect(value.toString());
        else if (value.isArray())
            for (const QJsonValue& v : value.toArray())
                walk(v, key);
        else if (value.isObject()) {
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                walk(it.value(), it.key());
        }
    };
    demo::Shop shop;
    QString error;
    // A failed open is reported but does not stop the collection.
    EXPECT_TRUE(shop.open({}, &error)) << error.toStdString();
    QSqlDatabase& db = shop.store().db();
    // Every column of every row in every table is read as text, so a link in any field counts.
    for (const QString& table : db.tables()) {
        QSqlQuery rows(db);
        EXPECT_TRUE(rows.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table)));
        while (rows.next())
            for (int column = 0; column < rows.record().count(); ++column)
                collect(rows.value(column).toString());
    }
    const QDir own(testsupport::demoRepliesFolder());
    for (const QString& folder : {testsupport::demoRepliesFolder(), testsupport::recordedRepliesFolder()}) {
        const bool recorded = folder != own.path();
        for (QDirIterator files(folder, {QStringLiteral("*.json")}, QDir::Files); files.hasNext();) {
            const QString file = files.next();
            const QString name = files.fileInfo().fileName();
            if (recorded && (own.exists(name) || shop.models(files.fileInfo().completeBaseName().section(u'@', 0, 0))))
                continue;
            QFile reply(file);
            EXPECT_TRUE(reply.open(QIODevice::ReadOnly)) << file.toStdString();
            const QJsonDocument document = QJsonDocument::fromJson(reply.readAll());
            // A reply's top level is either an array or an object. The walk starts with an empty
            // key.
            walk(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()), QString());
        }
    }
    // The set drops duplicates, and sorting keeps the order of failures stable between runs.
    QStringList links = found.values();
    links.sort();
    return links;
}

TEST_F(LinkRouterTest, EveryLinkOfTheDemoShopOpensAScreen)
{
    launchSignedIn();
    const QStringList links = demoShopLinks();
    ASSERT_FALSE(links.isEmpty());
    for (const QString& link : links) {
        SCOPED_TRACE(link.toStdString());
        // Each link starts on tab 0 with only the tab bar on the outer stack. So any recorded
        // call, tab change, push or presentation counts as opening something.
        tabs->setSelectedIndex(0);
        advance(1);
        // As a banner or a notice taps it: inside the app, not from its tab root.
        EXPECT_TRUE(route(link));
        // toRoot was false, so a link may open its screen from wherever the app stands. Any of
        // these four signs is accepted.
        const bool opened = !calls.isEmpty() || tabs->selectedIndex() != 0 || outer->viewControllers().size() > 1 ||
                            tabs->presentedViewController();
        EXPECT_TRUE(opened) << "nothing opens";
        // A presented screen is dismissed and the outer stack popped, so the next link starts
        // clean.
        if (tabs->presentedViewController())
            tabs->dismissViewControllerAnimated(false);
        outer->popToRootViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(LinkRouterTest, LinksWithoutARouteOpenTheirRedirectAddressOutsideAWebPage)
{
    launchSignedIn();
    // "Shopping" with a capital S must behave as a host without a route, unlike the routed
    // "shopping".
    for (const char* host : {"nosuchhost", "talentoveral", "talentdaily", "talentweekly", "talentnew", "applytalent",
                             "Shopping"}) {
        const QString link = QStringLiteral("qova://%1?redirectUrl=https%3A%2F%2Fshop.test%2Fa%3Fb%3D1").arg(host);
        SCOPED_TRACE(link.toStdString());
        EXPECT_TRUE(route(link));
        EXPECT_EQ(calls, QStringList{QStringLiteral("uiKit.webPage(https://shop.test/a?b=1,no,no)")});
        // The web page is presented inside a navigation stack, with the page as that stack's top
        // screen.
        auto presented = std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController());
        ASSERT_TRUE(presented);
        EXPECT_EQ(presented->topViewController(), made);
        tabs->dismissViewControllerAnimated(false);
        advance(1);

        // The link still counts as handled, although nothing opens.
        EXPECT_TRUE(route(link, false, true)); // inside a web page: swallowed
        EXPECT_TRUE(calls.isEmpty());
    }
    // An ftp redirect opens nothing but still counts as handled. An empty host, a link without
    // "//" and an empty string are not handled at all.
    EXPECT_TRUE(route(QStringLiteral("qova://nosuchhost?redirectUrl=ftp%3A%2F%2Fx")));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(route(QStringLiteral("qova://")));
    EXPECT_FALSE(route(QStringLiteral("qova:shopping")));
    EXPECT_FALSE(route(QString()));
    EXPECT_FALSE(tabs->presentedViewController());
}

TEST_F(LinkRouterTest, WebAddressesArePresentedOrPushedAndForeignSchemesLeftAlone)
{
    launchSignedIn();
    EXPECT_TRUE(route(QStringLiteral("https://shop.test/item?id=1")));
    EXPECT_EQ(calls, QStringList{QStringLiteral("uiKit.webPage(https://shop.test/item?id=1,no,no)")});
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController());
    ASSERT_TRUE(presented);
    // A presented web page hides its stack's navigation bar.
    EXPECT_TRUE(presented->isNavigationBarHidden());

    // A routed screen shows inside the modal stack, even from the root.
    EXPECT_TRUE(route(QStringLiteral("qova://goods?goodsId=3"), true));
    EXPECT_EQ(presented->topViewController(), made);
    // Pushed inside the modal stack, the screen leaves hidesBottomBarWhenPushed off, unlike pushes
    // onto the outer stack.
    EXPECT_FALSE(made->hidesBottomBarWhenPushed);
    EXPECT_EQ(tabs->presentedViewController(), presented);
    tabs->dismissViewControllerAnimated(false);
    advance(1);

    // The PUSHFROMRIGHT marker pushes the page onto the outer stack instead of presenting it. Here
    // the marker is in the query and upper case; the router-actions test pushes with it in the
    // path, in mixed case.
    EXPECT_TRUE(route(QStringLiteral("http://shop.test/a?PUSHFROMRIGHT=1")));
    EXPECT_EQ(outer->topViewController(), made);
    EXPECT_FALSE(tabs->presentedViewController());

    // Text that is no address as it stands is escaped first.
    EXPECT_TRUE(route(QStringLiteral("http://shop.test/衣服 裙")));
    // Each UTF-8 byte of the non-ASCII text, and the space, becomes a %XX escape. The four-byte
    // character below is escaped the same way.
    EXPECT_EQ(calls, QStringList{QStringLiteral("uiKit.webPage(http://shop.test/%E8%A1%A3%E6%9C%8D%20%E8%A3%99,no,no)")});
    tabs->dismissViewControllerAnimated(false);
    advance(1);
    EXPECT_TRUE(route(QStringLiteral("http://shop.test/\U0001F457")));
    EXPECT_EQ(calls, QStringList{QStringLiteral("uiKit.webPage(http://shop.test/%F0%9F%91%97,no,no)")});
    tabs->dismissViewControllerAnimated(false);
    advance(1);

    // Foreign schemes are not handled, and nothing is presented for them.
    for (const char* foreign : {"tel:10086", "mailto:a@b.test", "taobao://item", "weixin://x"})
        EXPECT_FALSE(route(QString::fromLatin1(foreign))) << foreign;
    EXPECT_FALSE(tabs->presentedViewController());

    // Inside a web page: the shop schemes, "about" and no scheme follow the switch.
    for (bool allowShops : {false, true}) {
        QOVAGlobalInstance::sharedInstance()->addTaobaoSche = allowShops;
        for (const char* shop : {"taobao://item?id=1", "tmall://page", "about:blank", "no-scheme-here"})
            EXPECT_EQ(route(QString::fromLatin1(shop), false, true), !allowShops) << shop;
        for (const char* other : {"https://a.test", "http://a.test", "weixin://x"})
            EXPECT_FALSE(route(QString::fromLatin1(other), false, true)) << other;
    }
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(LinkRouterTest, ActionsOfTheRouter)
{
    launchSignedIn();
    // "link" leaves the app with the address decoded once more.
    EXPECT_TRUE(route(QStringLiteral("qova://link?link=https%253A%252F%252Fa.test%252Fp%253Fq%253D1")));
    ASSERT_EQ(device::openedURLs().size(), 1);
    EXPECT_EQ(device::openedURLs().front(), QUrl(QStringLiteral("https://a.test/p?q=1")));

    // "webviewlink" is always presented, never pushed.
    EXPECT_TRUE(route(QStringLiteral("qova://webviewlink?link=http%253A%252F%252Fa.test%252FpushFromRight")));
    EXPECT_EQ(calls, QStringList{QStringLiteral("uiKit.webPage(http://a.test/pushFromRight,no,no)")});
    ASSERT_TRUE(tabs->presentedViewController());

    // "closewebview" closes the web page in front.
    EXPECT_TRUE(route(QStringLiteral("qova://closewebview")));
    EXPECT_FALSE(tabs->presentedViewController());
    // The marker sends this page onto the outer stack, and "closewebview" then pops it back to the
    // tab bar.
    route(QStringLiteral("http://a.test/pushFromRight"));
    EXPECT_EQ(outer->topViewController(), made);
    EXPECT_TRUE(route(QStringLiteral("qova://closewebview")));
    EXPECT_EQ(outer->topViewController(), tabs);

    // The payment result closes a web page first.
    route(QStringLiteral("http://a.test/pay"));
    ASSERT_TRUE(tabs->presentedViewController());
    // success=true counts like success=1. The presented page closes, and the result screen is
    // pushed onto the outer stack.
    EXPECT_TRUE(route(QStringLiteral("qova://payresult?orderId=B2&success=true")));
    EXPECT_FALSE(tabs->presentedViewController());
    EXPECT_EQ(outer->topViewController(), made);
}

TEST_F(LinkRouterTest, WebViewLinksOpenWebPagesOnlyAndAStrayPercentKeepsTheRestOfALink)
{
    launchSignedIn();
    // Each of these asks for a non-web address: file (in either case), javascript, ftp, data, a
    // bare path, an unknown "httpx" scheme, or a file address given directly. None may record a
    // call or present anything.
    for (const char* link : {"qova://webviewlink?link=file%3A%2F%2F%2Fetc%2Fpasswd",
                             "qova://webviewlink?link=FILE%3A%2F%2F%2Fetc%2Fpasswd",
                             "qova://webviewlink?link=javascript%3Aalert(1)",
                             "qova://webviewlink?link=ftp%3A%2F%2Fa.test%2Fx",
                             "qova://webviewlink?link=data%3Atext%2Fhtml%2Cx",
                             "qova://webviewlink?link=%2Fetc%2Fpasswd",
                             "qova://nosuchhost?redirectUrl=httpx%3A%2F%2Fa.test",
                             "file:///etc/passwd"}) {
        SCOPED_TRACE(link);
        route(QString::fromLatin1(link));
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_FALSE(tabs->presentedViewController());
    }
    // The app's own link inside goes to the router.
    EXPECT_TRUE(route(QStringLiteral("qova://webviewlink?link=qova%3A%2F%2Fgoods%3FgoodsId%3D3")));
    // The inner link is decoded and routed like any other, reaching the goods detail with id 3.
    EXPECT_EQ(calls, QStringList{QStringLiteral("goods.goodsDetail(3)")});

    // A "%" that starts no escape stays; the rest of the value is decoded.
    calls.clear();
    EXPECT_TRUE(route(QStringLiteral("qova://webviewlink?link=https%3A%2F%2Fa.test%2Fsale%3Foff%3D50%25%26x%3D%E8%A3%99")));
    EXPECT_EQ(calls, QStringList{QStringLiteral("uiKit.webPage(https://a.test/sale?off=50%&x=裙,no,no)")});
    tabs->dismissViewControllerAnimated(false);
    advance(1);
    calls.clear();
    // In "100%%20", the first "%" is followed by another "%" and stays, and "%20" becomes a space.
    // The title therefore reads "100% 真".
    EXPECT_TRUE(route(QStringLiteral("qova://tag?tag=%E8%A3%99&title=100%%20%E7%9C%9F")));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls.front().contains(QStringLiteral("100% 真"))) << calls.front().toStdString();
}

TEST_F(LinkRouterTest, ALinkThatOpensAScreenClosesTheSheetsStillShown)
{
    launchSignedIn();
    // Counts the share views placed directly on the window.
    auto shareSheets = [this] {
        int n = 0;
        for (const auto& view : app->window->subviews())
            n += std::dynamic_pointer_cast<QOVAShareView>(view) ? 1 : 0;
        return n;
    };
    for (const char* next : {"qova://goods?goodsId=3", "https://a.test/p", "qova://login"}) {
        SCOPED_TRACE(next);
        // "takephoto" shows an action sheet. The share view is then put on the window above it, so
        // both must be gone after the next link.
        EXPECT_TRUE(route(QStringLiteral("qova://takephoto?suitFrom=1")));
        advance(1);
        ASSERT_TRUE(ui::ActionSheet::visibleSheet());
        QOVAShareUtils::showShareViewWithParams(QOVAShareUtils::shareParams(QOVAShareUtils::kShareWebView,
                                                                           QStringLiteral("https://a.test/s"),
                                                                           QStringLiteral("分享")), QString());
        advance(1);
        ASSERT_EQ(shareSheets(), 1);

        route(QString::fromLatin1(next));
        advance(1);
        EXPECT_FALSE(ui::ActionSheet::visibleSheet());
        EXPECT_EQ(shareSheets(), 0);
        tabs->dismissViewControllerAnimated(false);
        outer->popToRootViewControllerAnimated(false);
        advance(1);
    }
    // A link that shows a sheet leaves the one shown alone.
    EXPECT_TRUE(route(QStringLiteral("qova://takephoto?suitFrom=1")));
    advance(1);
    auto sheet = ui::ActionSheet::visibleSheet();
    ASSERT_TRUE(sheet);
    route(QStringLiteral("qova://share?shareLink=https%3A%2F%2Fa.test&content=x"));
    advance(1);
    // The action sheet visible before the share link is the same object afterwards.
    EXPECT_EQ(ui::ActionSheet::visibleSheet(), sheet);
}

TEST_F(LinkRouterTest, DestinationsNotBuiltAreNotHandledAndPushNothing)
{
    launchSignedIn();
    // Resetting the directory drops the recorders filled in SetUp. With only the app shell
    // installed again, the destinations below are not built, and each link must be reported as not
    // handled.
    screens::resetDirectory();
    installAppShell();
    for (const char* link : {"qova://goods?goodsId=1", "qova://suit?userId=1&suitId=2", "qova://pfeedhot",
                             "qova://talentstyle?style=%E7%94%9C%E7%BE%8E", "qova://media?mediaId=3",
                             "https://a.test", "qova://x?redirectUrl=http%3A%2F%2Fa.test",
                             "qova://customsuit", "qova://payresult?orderId=1"}) {
        SCOPED_TRACE(link);
        tabs->setSelectedIndex(1);
        // Even with toRoot, an unhandled link leaves tab 1 selected and nothing pushed or
        // presented.
        EXPECT_FALSE(route(QString::fromLatin1(link), true));
        EXPECT_EQ(tabs->selectedIndex(), 1);
        EXPECT_EQ(outer->topViewController(), tabs);
        EXPECT_FALSE(tabs->presentedViewController());
    }
    // Tab switchers need no screen.
    EXPECT_TRUE(route(QStringLiteral("qova://discovery")));
    EXPECT_EQ(tabs->selectedIndex(), 2);
}

TEST_F(LinkRouterTest, OpenersDoNothingBeforeTheMainTabBarIsUp)
{
    // The anonymous registration fails: no main tab bar.
    failMethod(QStringLiteral("user.register"));
    app->didFinishLaunchingWithOptions();
    advance(1);
    ASSERT_FALSE(app->mainTabViewController);
    // Without the tab bar the links are still reported as handled, but no opener records a call.
    // goMediaDetail reports false.
    EXPECT_TRUE(route(QStringLiteral("qova://goods?goodsId=3"), true));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(route(QStringLiteral("qova://shopping"), true));
    EXPECT_FALSE(QOVAAppLinkManager::sharedManager().goMediaDetail(1, 1, true));
}

TEST_F(LinkRouterTest, CustomOutfitsUseTheStoredTagsOrTheServicesFavourites)
{
    launchSignedIn();
    auto& defaults = base::UserDefaults::standard();
    // Stored tags are used as they are, and the favourites method is never sent.
    defaults.setObject(QOVAAppDelegate::kCustomSuitTagsKey, QVariantList{QStringLiteral("通勤"), QStringLiteral("约会")});
    EXPECT_TRUE(route(QStringLiteral("qova://customsuit")));
    EXPECT_EQ(calls, QStringList{QStringLiteral("outfitFeeds.customSuitList([通勤|约会])")});
    EXPECT_EQ(countSent(QStringLiteral("user.getFavoriteTags")), 0);

    defaults.removeObjectForKey(QOVAAppDelegate::kCustomSuitTagsKey);
    // Without stored tags, the service's favourites are fetched. Their values come out in key
    // order, "0" then "1", and are saved as the new stored tags.
    overrides[QStringLiteral("user.getFavoriteTags")] =
        net::ScriptedTransport::Reply::withBody(R"({"result":0,"data":{"list":{"0":"休闲","1":"通勤"}}})");
    EXPECT_TRUE(route(QStringLiteral("qova://customsuit")));
    EXPECT_EQ(calls, QStringList{QStringLiteral("outfitFeeds.customSuitList([休闲|通勤])")});
    EXPECT_EQ(defaults.arrayForKey(QOVAAppDelegate::kCustomSuitTagsKey),
              (QVariantList{QStringLiteral("休闲"), QStringLiteral("通勤")}));
    EXPECT_EQ(outer->topViewController(), made);
}

TEST_F(LinkRouterTest, TheParameterMap)
{
    using M = QOVAAppLinkManager;
    struct Row {
        const char* link;
        QVariantMap params;
    } rows[] = {
        {"qova://x?a=1&a=2", {{"a", "2"}}},
        {"qova://x?a=&b=2", {{"b", "2"}}},
        {"qova://x?a=x=y", {{"a", "x"}}},
        {"qova://x?a=b+c%20d", {{"a", "b c d"}}},
        {"qova://x?a=1?b=2&c=3", {{"a", "1"}}},
        {"qova://x?bare&&a=1&", {{"a", "1"}}},            // pieces without "=" are skipped
        {"qova://x?a=%E4%B8%AD&b=%FF&%FF=1", {{"a", "中"}}}, // undecodable value and key dropped
        {"qova://x", {}},
        {"qova://x?", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(M::parameterDictFromUrl(QString::fromUtf8(row.link)), row.params) << row.link;
}

TEST_F(LinkRouterTest, SignInAndBindingTipsOfTheRouter)
{
    launchSignedIn();
    auto store = QOVAAccountStore::defaultStore();
    // The account is bound to the microblog and the messaging app, and flagged as registered.
    store->userInfo()->oAuthInfo = UserInfo::BoundMicroblog | UserInfo::BoundMessagingApp;
    store->userInfo()->userFlags = UserInfo::Registered;
    QStringList tips;
    // Tips captures every text handed to popTip. window() returns a view of its own, and alerts
    // are ignored.
    class Tips : public NoticePresenter {
    public:
        explicit Tips(QStringList& tips) : tips_(tips) {}
        std::shared_ptr<ui::View> window() override { return view_; }
        void popTip(const QString& text, double, const std::shared_ptr<ui::View>&) override { tips_ << text; }
        void showAlert(const QString&, const QString&, const QString&) override {}
        QStringList& tips_;
        std::shared_ptr<ui::View> view_ = std::make_shared<ui::View>();
    };
    auto previous = NoticePresenter::installed();
    NoticePresenter::install(std::make_shared<Tips>(tips));
    for (const char* link : {"qova://sso?platform=sina", "qova://sso?platform=qq", "qova://sso?platform=weixin",
                             "qova://sso?platform=x", "qova://login"})
        EXPECT_TRUE(route(QString::fromLatin1(link))) << link;
    // The previous presenter is put back right after the routes, before any expectation is
    // checked.
    NoticePresenter::install(previous);
    // sina and weixin each give one tip, and login a third. qq and the unknown platform give none.
    EXPECT_EQ(tips, (QStringList{QStringLiteral("您已经绑定过新浪微博"), QStringLiteral("您已经绑定过微信"),
                                 QStringLiteral("已登录")}));

    // An anonymous account is asked to log in.
    store->userInfo()->userFlags = 0;
    EXPECT_TRUE(route(QStringLiteral("qova://login")));
    EXPECT_TRUE(tabs->presentedViewController());
}

} // namespace
