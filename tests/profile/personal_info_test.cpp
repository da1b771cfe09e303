// The personal facts page: row texts, the homepage row and its tap.

#include "tests/profile/profile_support.h"

#include "profile/PersonalInfoViewController.h"

#include "core/QOVAUserData.h"
#include "platform/views/image_view.h"

using namespace profiletest;

// The text helpers turn a zero QQ, height or weight into an empty string and otherwise append a
// spaced unit (165 gives "165 CM", 48 gives "48 Kg"). Gender 1 alone gives "男", while 0 and 2 both
// give "女".
TEST(PersonalInfoTexts, EmptyNumbersAndGender)
{
    EXPECT_EQ(PersonalInfoViewController::qqText(0), "");
    // A twelve-digit QQ, beyond the 32-bit range, must print in full, so the helper takes a 64-bit
    // value and does not truncate it.
    EXPECT_EQ(PersonalInfoViewController::qqText(123456789012LL), "123456789012");
    EXPECT_EQ(PersonalInfoViewController::heightText(0), "");
    EXPECT_EQ(PersonalInfoViewController::heightText(165), "165 CM");
    EXPECT_EQ(PersonalInfoViewController::weightText(0), "");
    EXPECT_EQ(PersonalInfoViewController::weightText(48), "48 Kg");
    EXPECT_EQ(PersonalInfoViewController::genderText(0), "女");
    EXPECT_EQ(PersonalInfoViewController::genderText(1), "男");
    EXPECT_EQ(PersonalInfoViewController::genderText(2), "女");
}

class PersonalInfoTest : public ProfileTest {
protected:
    // Each call builds a fresh controller for `user`, shows it and runs the loop until idle, so
    // the rows exist and carry the user's texts before the test reads them.
    std::shared_ptr<PersonalInfoViewController> open(const std::shared_ptr<QOVAUserData>& user)
    {
        auto screen = std::make_shared<PersonalInfoViewController>();
        screen->userData = user;
        show(screen);
        runUntilIdle();
        return screen;
    }
    void SetUp() override
    {
        ProfileTest::SetUp();
        // Both slots are filled with recorders. The web page slot keeps each requested address in
        // `opened` and hands back a fake screen, and the modal slot keeps what is presented, so a
        // tap can be checked without a real page.
        screens::directory().uiKit.webPage.fill([this](const QString& url, bool, bool) -> screens::Screen {
            opened << url;
            return fakeScreen(url);
        });
        screens::directory().appShell.presentModalNavi.fill([this](const screens::Screen& s) { presented << s; });
    }
    QStringList opened;
    QList<screens::Screen> presented;
};

TEST_F(PersonalInfoTest, HomepageRowByAddress)
{
    struct Case {
        QString homePage;
        QString rowName;
        bool arrow;
    };
    // Addresses on tmall.com or taobao.com name the row "淘宝店" and any other non-empty address
    // names it "主页". An empty one keeps "主页" but drops the arrow.
    const Case cases[] = {
        {"https://shop.tmall.com/x", "淘宝店", true},
        {"http://item.taobao.com/y", "淘宝店", true},
        {"http://blog.example.cn", "主页", true},
        {"", "主页", false},
    };
    for (const auto& c : cases) {
        auto user = std::make_shared<QOVAUserData>();
        user->userNickname = QStringLiteral("小鹿");
        user->userHomePage = c.homePage;
        auto screen = open(user);
        EXPECT_EQ(screen->homePageRowName(), c.rowName) << c.homePage.toStdString();
        EXPECT_EQ(screen->homePageArrowShown(), c.arrow) << c.homePage.toStdString();
        // The records are cleared after opening and right before the tap, so only what the tap
        // itself requests is checked and nothing carries over between cases.
        opened.clear();
        presented.clear();
        tap(screen->homePageRow());
        if (c.homePage.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty()) << "an empty homepage opens nothing";
            EXPECT_TRUE(presented.isEmpty());
        } else {
            // The address is opened exactly as stored, with its scheme and path unchanged, and its
            // page is presented once.
            EXPECT_EQ(opened, QStringList{c.homePage});
            EXPECT_EQ(presented.size(), 1) << "the page is presented modally";
        }
    }
}

TEST_F(PersonalInfoTest, UnsetFactsShowEmptyAndUnsetGenderIsFemale)
{
    auto user = std::make_shared<QOVAUserData>();
    user->userNickname = QStringLiteral("阿紫");
    user->userLocation = QStringLiteral("上海");
    user->userJob = QStringLiteral("设计师");
    auto screen = open(user);
    // The values are read by position: 0 location, 2 QQ, 3 job, 4 height, 5 weight, 6 gender. The
    // other two rows are not checked here.
    const QStringList values = screen->valueTexts();
    ASSERT_EQ(values.size(), 8);
    EXPECT_EQ(values.at(0), "上海");
    EXPECT_EQ(values.at(2), "") << "QQ 0";
    EXPECT_EQ(values.at(3), "设计师");
    EXPECT_EQ(values.at(4), "") << "height 0";
    EXPECT_EQ(values.at(5), "") << "weight 0";
    EXPECT_EQ(values.at(6), "女");
    ASSERT_TRUE(screen->genderIcon());
    // The icon's width tells the two pictures apart: 14 points for the female one here, 17 for the
    // male one in the next test.
    EXPECT_EQ(screen->genderIcon()->frame().size.width, 14) << "the female icon";
    savePicture("personal-info.png");
}

TEST_F(PersonalInfoTest, FilledFactsAndMaleIcon)
{
    auto user = std::make_shared<QOVAUserData>();
    user->userNickname = QStringLiteral("阿杰");
    user->userQQ = 10001;
    user->userHeight = 180;
    user->userWeight = 70;
    user->userGender = 1;
    auto screen = open(user);
    const QStringList values = screen->valueTexts();
    ASSERT_EQ(values.size(), 8);
    EXPECT_EQ(values.at(2), "10001");
    EXPECT_EQ(values.at(4), "180 CM");
    EXPECT_EQ(values.at(5), "70 Kg");
    EXPECT_EQ(values.at(6), "男");
    EXPECT_EQ(screen->genderIcon()->frame().size.width, 17) << "the male icon";
}
