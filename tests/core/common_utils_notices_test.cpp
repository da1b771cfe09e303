/*
 * Checks the notice, network and text helpers of CommonUtils. RecordingPresenter stands in for the
 * view layer: the fixture installs it before each test so tips and alerts land in its lists, then
 * removes it and clears any forced reachability state. The network test forces each reachability
 * state and reads the three checks back. The text tests use no fixture and cover e-mail syntax,
 * reading one parameter from a web address, and display length.
 */
#include "core/CommonUtils.h"
#include "core/NoticePresenter.h"
#include "platform/net/reachability.h"
#include "platform/views/view.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Records what reaches the view layer.
class RecordingPresenter : public NoticePresenter {
public:
    struct Tip {
        QString text;
        double top;
        std::shared_ptr<ui::View> view;
    };
    struct Alert {
        QString title, message, button;
    };
    // Created with the presenter so tips without a view have a window to land on; a test resets it
    // to act as if no window exists yet.
    std::shared_ptr<ui::View> windowView = std::make_shared<ui::View>();
    QList<Tip> tips;
    QList<Alert> alerts;

    // Returns whatever windowView holds when called, including an empty pointer after reset.
    std::shared_ptr<ui::View> window() override { return windowView; }
    void popTip(const QString& text, double top, const std::shared_ptr<ui::View>& view) override
    {
        tips.append({text, top, view});
    }
    void showAlert(const QString& title, const QString& message, const QString& button) override
    {
        alerts.append({title, message, button});
    }
};

class NoticesTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        presenter = std::make_shared<RecordingPresenter>();
        NoticePresenter::install(presenter);
    }
    void TearDown() override
    {
        // Uninstalling keeps this presenter and its views from reaching the next test.
        NoticePresenter::install(nullptr);
        net::setSystemReachability(std::nullopt);
        MainLoopTest::TearDown();
    }
    std::shared_ptr<RecordingPresenter> presenter;
};

TEST_F(NoticesTest, TipsGoToTheViewOrTheWindowAtTheirPosition)
{
    auto screen = std::make_shared<ui::View>();
    // With no top or view given a tip is expected at 68.5 on the window view; giving a top or a
    // view replaces only that part.
    CommonUtils::popTipWithMessage("删除成功～");
    CommonUtils::popTipWithMessage("a", 120.0);
    CommonUtils::popTipWithMessage("b", screen);
    CommonUtils::popTipWithMessage("c", 10.5, screen);
    ASSERT_EQ(presenter->tips.size(), 4);
    const struct {
        QString text;
        double top;
        std::shared_ptr<ui::View> view;
    } expected[] = {{"删除成功～", 68.5, presenter->windowView},
                    {"a", 120.0, presenter->windowView},
                    {"b", 68.5, screen},
                    {"c", 10.5, screen}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(presenter->tips.at(i).text, expected[i].text);
        EXPECT_EQ(presenter->tips.at(i).top, expected[i].top);
        EXPECT_EQ(presenter->tips.at(i).view, expected[i].view);
    }
}

TEST_F(NoticesTest, TipsWithoutTextOrPlaceShowNothing)
{
    // Null or empty text, a null view and a missing window each drop the tip before popTip.
    CommonUtils::popTipWithMessage(QString());
    CommonUtils::popTipWithMessage("");
    CommonUtils::popTipWithMessage("x", std::shared_ptr<ui::View>());
    CommonUtils::popTipWithMessage("x", 30.0, nullptr);
    presenter->windowView.reset(); // no window yet
    CommonUtils::popTipWithMessage("x");
    EXPECT_TRUE(presenter->tips.isEmpty());

    // With no presenter installed these calls must just return; nothing is recorded to check.
    NoticePresenter::install(nullptr); // no view layer at all
    CommonUtils::popTipWithMessage("x", std::make_shared<ui::View>());
    CommonUtils::noticeWithMsg("x");
}

TEST_F(NoticesTest, AlertsHaveOneConfirmButton)
{
    CommonUtils::noticeWithMsg("已保存");
    CommonUtils::noticeWithTitleAndMsg("提示", "请先登录");
    ASSERT_EQ(presenter->alerts.size(), 2);
    // The one-argument form leaves the title null rather than empty; both forms use the same
    // single button text.
    EXPECT_TRUE(presenter->alerts.at(0).title.isNull());
    EXPECT_EQ(presenter->alerts.at(0).message, "已保存");
    EXPECT_EQ(presenter->alerts.at(0).button, "确定");
    EXPECT_EQ(presenter->alerts.at(1).title, "提示");
    EXPECT_EQ(presenter->alerts.at(1).message, "请先登录");
}

TEST_F(NoticesTest, NetworkChecksFollowTheMonitors)
{
    struct Case {
        std::optional<net::ReachabilityStatus> state;
        bool available, wifi, internet;
    };
    const Case cases[] = {
        {net::ReachabilityStatus::NotReachable, false, false, false},
        {net::ReachabilityStatus::ViaWWAN, true, false, true},
        {net::ReachabilityStatus::ViaWiFi, true, true, true},
    };
    for (const Case& c : cases) {
        net::setSystemReachability(c.state);
        // Dereferencing state is sound because every case sets one.
        EXPECT_EQ(CommonUtils::isNetworkAvailable(), c.available) << int(*c.state);
        EXPECT_EQ(CommonUtils::isEnableWIFI(), c.wifi) << int(*c.state);
        // isEnable3G is true over WiFi as well as WWAN, so it follows any connection, not mobile
        // data alone.
        EXPECT_EQ(CommonUtils::isEnable3G(), c.internet) << int(*c.state);
    }
}

TEST(CommonUtilsTextTest, EmailSyntax)
{
    // Final labels of two to four letters pass (co, com, info) and one or six letters fail;
    // leading, trailing or inner spaces and non-ASCII characters make an address invalid.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"xiaohua@qq.com", true},       {"a.b_c%d+e-f@mail-1.example.cn", true}, {"A@B.CO", true},
        {"name@domain.info", true},     {"name@domain.museum", false},          {"name@domain", false},
        {"name@domain.c", false},       {"@qq.com", false},                     {"name@.c0m", false},
        {" xiaohua@qq.com", false},     {"xiaohua@qq.com ", false},             {"xiao hua@qq.com", false},
        {"小花@qq.com", false},          {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommonUtils::isEmailValidate(QString::fromUtf8(c.text)), c.valid) << c.text;
    EXPECT_FALSE(CommonUtils::isEmailValidate(QString()));
}

TEST(CommonUtilsTextTest, ParameterOfAWebAddress)
{
    // A trailing "=" on the name is tolerated; the name is matched anywhere and case-sensitively;
    // the value runs to the next "&" only, keeping "#top"; escapes decode as UTF-8 while "+" stays
    // a plus; bad escapes or non-UTF-8 bytes give null.
    const struct {
        const char* url;
        const char* name;
        const char* value; // nullptr: missing
    } cases[] = {
        {"http://m.test/page?id=5&x=1", "id", "5"},
        {"http://m.test/page?id=5&x=1", "id=", "5"},
        {"http://m.test/page#id=5", "id", "5"},
        {"http://m.test/page?x=1&id=5", "id", "5"},
        {"id=5&x=1", "id", "5"},
        {"http://m.test/page?pid=5", "id", nullptr},
        {"http://m.test/page?pid=5&id=7", "id", nullptr}, // the first "id=" is inside "pid=": no later look
        {"http://m.test/page?ID=5", "id", nullptr},
        {"http://m.test/page?id=", "id", ""},
        {"http://m.test/page?id=&x=1", "id", ""},
        {"http://m.test/page?id=5#top", "id", "5#top"},
        {"http://m.test/page?q=%E8%BF%9E%E8%A1%A3%E8%A3%99&id=1", "q", "连衣裙"},
        {"http://m.test/page?q=a+b%2B", "q", "a+b+"},
        {"http://m.test/page?q=%E8%BF", "q", nullptr}, // not UTF-8
        {"http://m.test/page?q=%ZZ", "q", nullptr},
        {"", "id", nullptr},
        {"http://m.test/page?id=5", "", nullptr},
    };
    for (const auto& c : cases) {
        const QString value = CommonUtils::getParamValueFromUrl(QString::fromUtf8(c.url), QString::fromUtf8(c.name));
        // A missing parameter must be null while a present empty one must be non-null, so both
        // checks are needed.
        if (!c.value) {
            EXPECT_TRUE(value.isNull()) << c.url << " " << c.name << " -> " << value.toStdString();
        } else {
            EXPECT_FALSE(value.isNull()) << c.url;
            EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.url;
        }
    }
}

TEST(CommonUtilsTextTest, DisplayLength)
{
    // halves counts 1 per ASCII character, 2 per CJK character and 4 for the emoji; length is
    // halves halved and rounded down, so "穿搭日记abc" is 4 × 2 + 3 = 11 halves and 5 in length.
    const struct {
        QString text;
        uint length;
        quint64 halves;
    } cases[] = {
        {QString(), 0, 0}, {"", 0, 0}, {"a", 0, 1}, {"ab", 1, 2}, {"abc", 1, 3}, {"中", 1, 2}, {"ab中", 2, 4}, {"a中", 1, 3},
        {QString::fromUtf8("😀"), 2, 4}, {"穿搭日记abc", 5, 11},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommonUtils::unicodeLengthOfString(c.text), c.length) << c.text.toStdString();
        EXPECT_EQ(CommonUtils::unicodeHalfLengthOfString(c.text), c.halves) << c.text.toStdString();
    }
}

} // namespace
