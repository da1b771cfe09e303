// Share kinds and texts, the share sheet with its targets, statistics and
// outcome notifications, and the web page's share slot.

#include "tests/app/social_test_support.h"

#include "app/QOVAShareTextViewController.h"
#include "app/QOVAShareUtils.h"
#include "app/QOVAShareView.h"

#include "platform/base/paths.h"
#include "platform/host/renderer.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/touch_simulator.h"

#include <QDir>
#include <QImage>

namespace {

using apptest::SocialTest;

// An emoticon outside the basic plane: two UTF-16 units.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x91\x97");

// Adds helpers to find the open share sheet, tap through the window, and mark the signed-in user
// as bound to the microblog.
class SharingTest : public SocialTest {
protected:
    // Scans only the window's direct subviews and returns the first share sheet; null when there
    // is no window or no sheet, which the tests read as the sheet having closed.
    std::shared_ptr<QOVAShareView> sheet() const
    {
        if (!app->window)
            return nullptr;
        for (const auto& view : app->window->subviews())
            if (auto found = std::dynamic_pointer_cast<QOVAShareView>(view))
                return found;
        return nullptr;
    }

    // Locks the weak pointer without a check, so the button must still be alive.
    ui::Point centerOf(const std::weak_ptr<ui::Button>& button) const
    {
        return ui::TouchSimulator::centerOf(*button.lock());
    }

    // Taps go through the window, so hit testing decides which view receives them, as for a real
    // finger, rather than calling a button's handler.
    void tap(ui::Point point) { ui::TouchSimulator(app->window).tap(point); }

    void bindMicroblog()
    {
        // Sets the bound flag with |=, keeping whatever other bindings the user already has.
        QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo |= UserInfo::BoundMicroblog;
    }
};

TEST_F(SharingTest, ShareTextsFollowTheKindTitleAndDetail)
{
    // 150 characters, cut to 100 in the outfit text below.
    const QString longDetail = QString(150, QChar(u'衣'));
    // The 100th unit is the first half of an emoticon: the emoticon goes whole.
    const QString emojiAtLimit = QString(99, QChar(u'衣')) + kEmoji + QStringLiteral("尾");
    // Checked without a running app: each case gives the kind, title and detail and the exact
    // share text expected.
    struct Case {
        const char* name;
        int kind;
        QString title;
        QString detail;
        QString text;
    } cases[] = {
        {"outfit with author and long detail", 1, "小美", longDetail, "我喜欢 小美 发布的搭配: " + longDetail.left(100)},
        {"outfit without author or detail", 1, QString(), QString(), "我喜欢 她 发布的搭配"},
        {"outfit with an empty author", 1, "", "好看", "我喜欢  发布的搭配: 好看"},
        {"outfit detail cut before an emoticon", 1, "小美", emojiAtLimit, "我喜欢 小美 发布的搭配: " + QString(99, QChar(u'衣'))},
        {"goods with name", 2, "风衣", QString(), "我喜欢这个宝贝 【风衣】，你们帮我看看"},
        {"goods with empty name", 2, "", QString(), "我喜欢这个宝贝，你们帮我看看"},
        {"theme without detail keeps the blank", 3, "秋冬", QString(), "《秋冬》 "},
        {"runway show", 4, "T台", "细节", "《T台》 细节"},
        {"broadcast without title", 14, QString(), "细节", "朵拉百搭推荐"},
        {"the app", 5, QString(), QString(),
         "我很喜欢这个应用《朵拉百搭》，有海量的搭配，喜欢还可以直接购买！能告诉我明天穿什么，有不会搭的单品，还可以直接搜索~"},
        {"today's outfit", 7, QString(), QString(), "朵拉百搭为我今日推荐搭配，妹子们基友们速来狂砸意见"},
        {"night market", 16, "夜市", QString(), "夜市"},
        {"night market without title", 16, "", QString(), "朵拉百搭推荐"},
        {"unknown kind", 10, "x", "y", "朵拉百搭推荐"},
        {"a title holding a placeholder", 1, "%2", "详情", "我喜欢 %2 发布的搭配: 详情"},
    };
    // The cases show that a null title and an empty one differ for outfits: null becomes 她 while
    // empty leaves two blanks; goods drop the bracketed name when it is empty; themes keep the
    // trailing blank without a detail; broadcasts without a title, unnamed night markets and
    // unknown kinds fall back to the app's recommendation text; and a title such as %2 is put in
    // as it stands.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QOVAShareUtils::getShareContent(c.kind, c.title, c.detail), c.text);
    }
}

TEST_F(SharingTest, BuildersMakeTheParametersOfTheirKindAndOpenTheSheet)
{
    launchSignedIn();
    // A web page share without a link falls back to this; it is only checked for its "/app"
    // ending.
    const QString defaultLink = QOVAShareUtils::defaultShareLink();
    EXPECT_TRUE(defaultLink.endsWith(QStringLiteral("/app"))) << defaultLink.toStdString();

    // Each case runs one builder and compares the full parameter map, so an extra or missing key
    // fails too.
    struct Case {
        const char* name;
        std::function<void()> open;
        QVariantMap params;
        QString shareImage;
    } cases[] = {
        {"outfit", [] { QOVAShareUtils::showShareSuitWithUserId(3000000001LL, 77, "http://s/1", "小美", QString(), "pic/1.jpg"); },
         {{"type", 1}, {"shareLink", "http://s/1"}, {"content", "我喜欢 小美 发布的搭配"},
          {"viewUserId", 3000000001LL}, {"suitId", 77LL}},
         "pic/1.jpg"},
        {"goods", [] { QOVAShareUtils::showShareGoodsWithGoodsId(5, "", "风衣", "g.jpg"); },
         {{"type", 2}, {"shareLink", ""}, {"content", "我喜欢这个宝贝 【风衣】，你们帮我看看"}, {"outerGoodsId", 5LL}},
         "g.jpg"},
        {"web page without picture or link", [] { QOVAShareUtils::showShareWebViewWithShareLink(QString(), QString(), QString()); },
         {{"type", 6}, {"shareLink", defaultLink}, {"content", "朵拉百搭推荐"}},
         ""},
        {"tag with picture", [] { QOVAShareUtils::showShareTagWithShareLink("l", "标签", "t.jpg"); },
         {{"type", 8}, {"shareLink", "l"}, {"content", "标签"}, {"image", "t.jpg"}},
         "t.jpg"},
        {"user page without content", [] { QOVAShareUtils::showShareUserWithShareLink("l", 9, ""); },
         {{"type", 11}, {"shareLink", "l"}, {"content", "朵拉百搭推荐"}, {"viewUserId", 9LL}},
         ""},
        {"broadcast: the id as decimal text, no picture",
         [] { QOVAShareUtils::showShareBroadcastWithShareLink("l", 9007199254740993LL, "店主", "今天上新"); },
         {{"type", 14}, {"shareLink", "l"}, {"content", "《店主》 今天上新"}, {"broadcastId", "9007199254740993"}},
         ""},
        {"night market", [] { QOVAShareUtils::showShareNightmarketWithShareLink("l", 12, "夜市", "n.jpg"); },
         {{"type", 16}, {"shareLink", "l"}, {"content", "夜市"}, {"nightMarketId", "12"}},
         "n.jpg"},
    };
    // The cases show: the outfit's user id 3000000001 is past the 32-bit int range and is kept as
    // a 64-bit number; an empty goods link stays empty while a web page's null link becomes the
    // default; only the tag kind copies its picture into the map as image; and the broadcast id
    // 9007199254740993, above 2^53, goes as decimal text, which a double could not hold exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        auto opened = sheet();
        ASSERT_TRUE(opened);
        EXPECT_EQ(*opened->paramsDict, c.params);
        EXPECT_EQ(opened->shareImage, c.shareImage);
        // The sheet's kind comes from the map's type, and the global instance is set to the same
        // kind, so code reading the global sees the sheet being shown.
        EXPECT_EQ(opened->shareType, c.params.value("type").toInt());
        EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->shareType, opened->shareType);
        // Removed so the next case's sheet() finds the new sheet and not this one.
        opened->removeFromSuperview();
    }
    // The typed ids stay numbers where the kind says so.
    QOVAShareUtils::showShareSuitWithUserId(1, 2, "l", "a", "b", "");
    // suitId is given as a plain int but must be stored as a 64-bit number.
    EXPECT_EQ(sheet()->paramsDict->value("suitId").typeId(), QMetaType::LongLong);
}

TEST_F(SharingTest, SheetLaysOutItsHeadingTargetsAndCancelAndSlidesIn)
{
    launchSignedIn();
    const struct {
        int kind;
        const char* heading;
    } headings[] = {{1, "分享这个搭配"}, {2, "分享这个商品"}, {3, "分享这个主题"}, {4, "分享这个T台"},
                    {14, "分享这个店主广播"}, {6, "分享"}, {16, "分享"}, {9, "分享"}};
    // Kinds without their own heading, here 6, 16 and 9, get the plain share heading.
    for (const auto& h : headings)
        EXPECT_EQ(QOVAShareView::headingForKind(h.kind), QString::fromUtf8(h.heading)) << h.kind;

    QOVAShareUtils::showShareSuitWithUserId(1, 2, "l", "小美", "很好看的秋冬搭配", "");
    auto opened = sheet();
    ASSERT_TRUE(opened);
    auto panel = opened->shareContentView.lock();
    // The panel's final frame is the bottom 165 of the 667-high window, from y 502.
    EXPECT_EQ(panel->frame(), (ui::Rect{0, 667 - 165, 375, 165}));
    advance(0.15);
    // 0.15 into the slide the panel is still lower than where it ends, so it moves up from below.
    EXPECT_GT(panel->presentationFrame().origin.y, 667 - 165);
    advance(0.2);
    EXPECT_EQ(opened->shareTitle.lock()->text(), QStringLiteral("分享这个搭配"));
    // The four targets share one row at y 10, each a quarter of the width, 93.75, placed left to
    // right in this order.
    const std::weak_ptr<ui::Button> targets[] = {opened->shareButton_WeiXin, opened->shareButton_Friends,
                                                opened->shareButton_Sina, opened->shareButton_QZone};
    double left = 0;
    for (const auto& target : targets) {
        EXPECT_EQ(target.lock()->frame(), (ui::Rect{left, 10, 375 * 0.25, 60}));
        left += 375 * 0.25;
    }
    // The cancel button is inset 30 on each side: 375 − 60 = 315 wide.
    EXPECT_EQ(opened->cancelButton.lock()->frame(), (ui::Rect{30, 105, 315, 45}));

    // Looked at: the sheet over the tab bar.
    const QString path = QDir(base::tmpPath()).filePath(QStringLiteral("share_sheet.png"));
    ASSERT_TRUE(host::Renderer(2).savePng(*app->window, path));
    if (qEnvironmentVariableIsSet("QOVA_GALLERY_DIR"))
        host::Renderer(2).savePng(*app->window, QDir(qEnvironmentVariable("QOVA_GALLERY_DIR")).filePath("share_sheet.png"));
    // Scale 2 doubles the 375 × 667 window to 750 × 1334.
    EXPECT_EQ(QImage(path).size(), QSize(750, 1334));
}

TEST_F(SharingTest, TapsOutsideTheButtonsCancelAndOnlyAWebPageShareReportsIt)
{
    launchSignedIn();
    // Each case opens a sheet of one kind, taps one point after the slide-in, and checks whether
    // the sheet closed and what was posted.
    struct Case {
        const char* name;
        int kind;
        ui::Point where; // nullopt-like: {-1,-1} for the cancel button
        bool closes;
        QStringList posted;
    } cases[] = {
        {"dimmed area, web page", 6, {180, 100}, true, {"SHARE_UTILS_FAILED:-1"}},
        {"panel's empty area, outfit", 1, {180, 597}, true, {}},
        {"cancel button, web page", 6, {-1, -1}, true, {"SHARE_UTILS_FAILED:-1"}},
        {"a target, outfit", 1, {-2, -2}, true, {}},
    };
    // The panel spans y 502 to 667: its targets take 512 to 572 and cancel 607 to 652, so 597 hits
    // the panel between them and 100 hits the dimmed area above it. Only a web page share, kind 6,
    // posts the cancel with code −1; an outfit cancel posts nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posted.clear();
        presenter->tips.clear();
        if (c.kind == 6)
            QOVAShareUtils::showShareWebViewWithShareLink("l", "c", "");
        else
            QOVAShareUtils::showShareSuitWithUserId(1, 2, "l", "a", "", "");
        auto opened = sheet();
        advance(0.3);
        ui::Point point = c.where;
        if (point.x == -1)
            point = centerOf(opened->cancelButton);
        else if (point.x == -2)
            point = centerOf(opened->shareButton_WeiXin);
        tap(point);
        // At the tap nothing has been posted yet; the notice goes out only once the sheet has slid
        // away.
        EXPECT_TRUE(postedTexts().isEmpty()) << "posted before the sheet is gone";
        advance(0.3);
        EXPECT_EQ(sheet() == nullptr, c.closes);
        if (c.where.x == -2) {
            // The target ran (the messaging app is missing), no cancel.
            EXPECT_EQ(presenter->tips, QStringList{"您没有安装微信"});
        }
        EXPECT_EQ(postedTexts(), c.posted);
        // Removes any sheet left so the next case's lookup finds only its own.
        if (auto left = sheet())
            left->removeFromSuperview();
    }
}

TEST_F(SharingTest, MessagingTargetsSendThePageAndTheAppsAnswerReachesTheWebPage)
{
    launchSignedIn();
    // Shared across cases, so it is reset and the app registered again at the start of each.
    auto& kit = device::MessagingAppKit::shared();
    struct Case {
        const char* name;
        device::OutsideApp app;
        bool moments;
        QStringList statistics;
        QStringList posted;
        QStringList tips;
    } cases[] = {
        {"chat, sent", device::OutsideApp::installed(device::OutsideApp::Answer::Done), false, {"101", "102"},
         {"SHARE_UTILS_SUCCESS:0"}, {"发送微信消息成功"}},
        {"moments, sent", device::OutsideApp::installed(device::OutsideApp::Answer::Done), true, {"103", "104"},
         {"SHARE_UTILS_SUCCESS:0"}, {"发送微信消息成功"}},
        {"chat, cancelled", device::OutsideApp::installed(device::OutsideApp::Answer::Cancelled), false, {"101"},
         {"SHARE_UTILS_FAILED:0"}, {"微信消息未发送"}},
        {"moments, never back", device::OutsideApp::installed(device::OutsideApp::Answer::NoReturn), true, {"103"}, {}, {}},
        {"app missing", device::OutsideApp(), false, {"101"}, {}, {"您没有安装微信"}},
    };
    // A chat share reports 101 and, when the app says done, 102; moments uses 103 and 104. Done
    // posts the success notice with 0 and cancel the failure notice with 0 for both targets, an
    // app that never returns posts nothing, and a missing app only shows its tip.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit.reset();
        app->registerMessagingApp();
        kit.setApp(c.app);
        posted.clear();
        presenter->tips.clear();
        transport->clearRequests();

        QOVAShareUtils::showShareGoodsWithGoodsId(5, "http://s/g", "风衣", "g.jpg");
        auto opened = sheet();
        advance(0.3);
        tap(centerOf(c.moments ? opened->shareButton_Friends : opened->shareButton_WeiXin));
        // The global flag records which target was chosen: set for moments, clear for chat.
        EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->isShareWxTimeline, c.moments);
        // A second choice while the sheet slides away sends nothing more.
        opened->shareToWeiXin();
        runUntilIdle();
        advance(0.3);
        EXPECT_FALSE(sheet());
        EXPECT_EQ(postedTexts(), c.posted);
        EXPECT_EQ(presenter->tips, c.tips);
        EXPECT_EQ(statistics(), c.statistics);
        // Every click report carries the goods kind, 2, as shareType.
        for (const auto& pairs : sent("statistics.click"))
            EXPECT_EQ(pairs.value("shareType"), "2");
        // Only an installed app receives a request, exactly one even after the second choice.
        if (c.app.presence == device::OutsideApp::Presence::Installed) {
            ASSERT_EQ(kit.sentRequests().size(), 1);
            const auto& request = kit.sentRequests().front();
            // Scene 1 sends to moments and 0 to a chat; bText false makes it a page message,
            // titled with the share text, described with the app's recommendation text and linked
            // to the page.
            EXPECT_EQ(request.scene, c.moments ? 1 : 0);
            EXPECT_FALSE(request.bText);
            EXPECT_EQ(request.message.title, "我喜欢这个宝贝 【风衣】，你们帮我看看");
            EXPECT_EQ(request.message.description, "朵拉百搭推荐");
            EXPECT_EQ(request.message.webpageUrl, "http://s/g");
            // No picture given: the app's icon as thumbnail.
            EXPECT_FALSE(ui::Image::fromData(request.message.thumbData).isNull());
        } else {
            EXPECT_TRUE(kit.sentRequests().isEmpty());
        }
    }
}

TEST_F(SharingTest, ZoneTargetSendsANewsMessageAndItsOutcomeCarriesTheSocialNetwork)
{
    launchSignedIn();
    // As with the messaging kit, this singleton is reset for each case along with the send code it
    // reports.
    auto& kit = device::SocialNetworkKit::shared();
    struct Case {
        const char* name;
        device::OutsideApp app;
        int sendCode;
        QStringList tips;
        QStringList posted;
        QStringList statistics;
    } cases[] = {
        {"shared", device::OutsideApp::installed(device::OutsideApp::Answer::Done), 0, {"分享成功"},
         {"SHARE_UTILS_SUCCESS:2"}, {"107", "108"}},
        {"handed over, then shared", device::OutsideApp::installed(device::OutsideApp::Answer::Done), 7, {"分享成功"},
         {"SHARE_UTILS_SUCCESS:2"}, {"107", "108"}},
        {"not shared", device::OutsideApp::installed(device::OutsideApp::Answer::Cancelled), 0, {"消息未分享"},
         {"SHARE_UTILS_FAILED:2"}, {"107"}},
        {"send refused", device::OutsideApp::installed(device::OutsideApp::Answer::Done), 2, {"分享失败:2"},
         {"SHARE_UTILS_FAILED:2"}, {"107"}},
        {"too old", {device::OutsideApp::Presence::TooOld, device::OutsideApp::Answer::Done}, 0, {"QQ版本过低"}, {}, {"107"}},
        {"missing", device::OutsideApp(), 0, {"您没有安装QQ"}, {}, {"107"}},
    };
    // Send codes 0 and 7 with a done answer both end in success with 107 and 108; code 2 shows its
    // number in the failure tip and posts failure with 2; a cancel posts failure; an app too old
    // or missing gets only its tip and 107, with nothing posted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit.reset();
        SSOAuthClient::purgessoAuthClient();
        kit.setApp(c.app);
        kit.setSendResultCode(c.sendCode);
        posted.clear();
        presenter->tips.clear();
        transport->clearRequests();

        QOVAShareUtils::showShareMediaWithMediaId(3, "http://s/m", "秋冬", "", "media/3.jpg");
        auto opened = sheet();
        advance(0.3);
        tap(centerOf(opened->shareButton_QZone));
        // Tapping the zone target writes the platform into the sheet's map, as text "2" and as the
        // one-item id list.
        EXPECT_EQ(opened->paramsDict->value("Share_Platform"), QVariant("2"));
        EXPECT_EQ(opened->paramsDict->value("shareToPlatformIds"), QVariant(QVariantList{2}));
        runUntilIdle();
        advance(0.3);
        EXPECT_FALSE(sheet());
        EXPECT_EQ(presenter->tips, c.tips);
        EXPECT_EQ(postedTexts(), c.posted);
        EXPECT_EQ(statistics(), c.statistics);
        // The message is checked only for cases that posted and whose send was not refused with
        // code 2.
        if (!c.posted.isEmpty() && c.sendCode != 2) {
            ASSERT_EQ(kit.sentMessages().size(), 1);
            const auto& message = kit.sentMessages().front();
            EXPECT_EQ(message.title, "朵拉百搭推荐");
            // The media kind uses the theme text, and with no detail the trailing blank stays.
            EXPECT_EQ(message.description, "《秋冬》 ");
            EXPECT_EQ(message.url, "http://s/m");
            // The relative picture path given to the builder is sent as an absolute address ending
            // in that path.
            EXPECT_TRUE(message.previewImageURL.endsWith("media/3.jpg")) << message.previewImageURL.toStdString();
            EXPECT_TRUE(QUrl(message.previewImageURL).isRelative() == false);
        }
    }
}

TEST_F(SharingTest, MicroblogShareOfAWebPageGoesToTheServiceAndItsAnswerDecides)
{
    launchSignedIn();
    // Bound first, so the microblog target sends the web page to the service instead of starting a
    // binding.
    bindMicroblog();
    struct Case {
        const char* name;
        QByteArray reply;
        QStringList tips;
        bool stays;
        QStringList posted;
        QStringList statistics;
    } cases[] = {
        {"shared", R"({"result":0,"data":{"1":1}})", {"分享成功"}, false, {"SHARE_UTILS_SUCCESS:1"}, {"105", "106"}},
        {"failed", R"({"result":0,"data":{"1":2}})", {"分享失败，请稍后再试~"}, false, {"SHARE_UTILS_FAILED:1"}, {"105"}},
        {"not authorised", R"({"result":0,"data":{"1":0}})", {"未授权"}, false, {"SHARE_UTILS_FAILED:1"}, {"105"}},
        {"shared before", R"({"result":0,"data":{"1":3}})", {"不能重复分享哦"}, true, {}, {"105"}},
        {"another value", R"({"result":0,"data":{"1":9}})", {}, true, {}, {"105"}},
        {"no platform key", R"({"result":0,"data":{"2":1}})", {}, true, {}, {"105"}},
        {"service error", R"({"result":1,"msg":{"message":"x"},"data":{}})", {"分享失败，请稍后再试~"}, true, {}, {"105"}},
    };
    // Only the answer under key 1, this platform, counts: 1 closes with success and codes 105,
    // 106; 2 and 0 close with failure; 3 keeps the sheet with the duplicate tip; another value or
    // only a key 2 changes nothing and keeps it; a service error shows the failure tip but keeps
    // the sheet and posts nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply("user.share", c.reply);
        posted.clear();
        presenter->tips.clear();
        transport->clearRequests();

        QOVAShareUtils::showShareWebViewWithShareLink("http://page", "页面", "");
        auto opened = sheet();
        advance(0.3);
        tap(centerOf(opened->shareButton_Sina));
        runUntilIdle();
        advance(0.3);
        // The request is sent as form pairs, the id list flattened into a shareToPlatformIds[]
        // field holding "1".
        ASSERT_EQ(sent("user.share").size(), 1);
        const auto pairs = sent("user.share").front();
        EXPECT_EQ(pairs.value("Share_Platform"), "1");
        EXPECT_EQ(pairs.value("type"), "6");
        EXPECT_EQ(pairs.value("shareLink"), "http://page");
        EXPECT_EQ(pairs.value("content"), "页面");
        EXPECT_EQ(pairs.value("shareToPlatformIds[]"), "1");
        // The sheet's own map gets the same list, so the caller's map shows where it was sent.
        EXPECT_EQ(opened->paramsDict->value("shareToPlatformIds"), QVariant(QVariantList{1}));
        EXPECT_EQ(presenter->tips, c.tips);
        EXPECT_EQ(sheet() != nullptr, c.stays);
        EXPECT_EQ(postedTexts(), c.posted);
        EXPECT_EQ(statistics(), c.statistics);
        if (auto left = sheet()) {
            // The panel takes touches again.
            EXPECT_TRUE(left->shareContentView.lock()->isUserInteractionEnabled());
            left->removeFromSuperview();
        }
        // "Not authorised" starts the binding: the microblog app is missing
        // and no web sign-in page can show, so nothing waits.
        EXPECT_FALSE(app->isWaitingForBinding());
    }
}

TEST_F(SharingTest, MicroblogShareOfOtherKindsOpensTheTextEditorOrTheBinding)
{
    launchSignedIn();
    // Not bound: the binding starts (the microblog app answers later).
    device::MicroblogKit::shared().setApp(device::OutsideApp::installed(device::OutsideApp::Answer::NoReturn));
    QOVAShareUtils::showShareSuitWithUserId(1, 2, "l", "小美", "", "");
    advance(0.3);
    tap(centerOf(sheet()->shareButton_Sina));
    advance(0.3);
    EXPECT_FALSE(sheet());
    EXPECT_TRUE(app->isWaitingForBinding());
    // bindType 1 and one authorize request, with nothing sent to the share service.
    EXPECT_EQ(app->bindType, 1);
    EXPECT_EQ(device::MicroblogKit::shared().authorizeRequests().size(), 1);
    EXPECT_TRUE(sent("user.share").isEmpty());
    // Called here as at the end of each confirm case, before the second half starts.
    app->removeWeiboNotify();

    // Bound: the text editor is pushed above the tab bar with the same parameters.
    bindMicroblog();
    QOVAShareUtils::showShareSuitWithUserId(1, 2, "l", "小美", "", "");
    auto opened = sheet();
    advance(0.3);
    tap(centerOf(opened->shareButton_Sina));
    advance(0.6);
    EXPECT_FALSE(sheet());
    auto stack = app->mainTabViewController->navigationController();
    auto editor = std::dynamic_pointer_cast<QOVAShareTextViewController>(stack->topViewController());
    ASSERT_TRUE(editor);
    // Same pointer, not an equal copy: what the editor writes lands in the map the sheet built.
    EXPECT_EQ(editor->paramsDict, opened->paramsDict);
    // One 105 per microblog tap, from both halves; nothing was shared, so no 106.
    EXPECT_EQ(statistics(), (QStringList{"105", "105"}));
    EXPECT_TRUE(sent("user.share").isEmpty());
}

TEST_F(SharingTest, WebPageShareSlotOpensTheSheetForAPage)
{
    launchSignedIn();
    // The slot gets a page link, a null text and a picture.
    screens::directory().appShell.shareWebPage("http://page", QString(), "http://pic/1.jpg");
    auto opened = sheet();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->shareType, 6);
    // Null text falls back to the recommendation text, and the picture becomes both the map's
    // image and the sheet's shareImage.
    EXPECT_EQ(opened->paramsDict->value("content"), QVariant("朵拉百搭推荐"));
    EXPECT_EQ(opened->paramsDict->value("image"), QVariant("http://pic/1.jpg"));
    EXPECT_EQ(opened->shareImage, "http://pic/1.jpg");
}

} // namespace
