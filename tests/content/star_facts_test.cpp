// The facts page of stars and brands: which facts show, their texts, the
// boxes' sizes, the microblog row and its tap.

#include "tests/content/content_support.h"

#include "content/stars/IntroductionViewController.h"

#include "core/QOVAUserData.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/touch_simulator.h"
#include "ui/NaviBarView.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using Facts = QList<QPair<QString, QString>>;
using Intro = IntroductionViewController;

// Gives the Unix seconds of noon on a date in local time, because QDateTime with no zone is local.
// Noon keeps the birthday on its calendar day, whichever way the zone offset shifts it.
int localNoon(int y, int m, int d)
{
    return int(QDateTime(QDate(y, m, d), QTime(12, 0)).toSecsSinceEpoch());
}

// Each call returns a new type-2 record with only id 5001 and a nickname, so every case starts
// bare and adds just the fields it checks.
std::shared_ptr<QOVAUserData> star()
{
    auto u = std::make_shared<QOVAUserData>();
    u->userType = 2;
    u->userId = 5001;
    u->userNickname = QStringLiteral("林知夏");
    return u;
}

class StarFactsTest : public contenttest::ContentScreenTest {
protected:
    // Sets the type before the record, then shows the page and runs until idle, so the returned
    // page has built its boxes.
    std::shared_ptr<Intro> open(int type, const std::shared_ptr<QOVAUserData>& record)
    {
        auto page = std::make_shared<Intro>();
        page->setUserType(type);
        page->setUserData(record);
        show(page);
        runUntilIdle();
        return page;
    }
};

// With no fields set, factsFor(2, …) returns only the four body rows: the three measures read 未知,
// and the zero bloodType maps to O型.
TEST_F(StarFactsTest, ABareStarShowsOnlyTheBodyRowsAsUnknownAndBloodTypeO)
{
    const Facts expected{{"身高", "未知"}, {"体重", "未知"}, {"三围", "未知"}, {"血型", "O型"}};
    EXPECT_EQ(Intro::factsFor(2, *star()), expected);
}

// A full record gives eight rows in a fixed order. The birthday is written with a zero-padded
// month and day, 21 March gives 白羊座, and bloodType 3 maps to AB型.
TEST_F(StarFactsTest, AFullStarListsEveryFactInOrder)
{
    auto u = star();
    u->alias = QStringLiteral("夏夏");
    u->userLocation = QStringLiteral("上海");
    u->userBirthday = localNoon(1992, 3, 21);
    u->userHeight = 168;
    u->userWeight = 48;
    u->bust = 84;
    u->waistline = 61;
    u->hipline = 88;
    u->bloodType = 3;
    const Facts expected{{"别名", "夏夏"}, {"地区", "上海"}, {"生日", "1992年03月21日"}, {"星座", "白羊座"},
                         {"身高", "168cm"}, {"体重", "48Kg"}, {"三围", "胸围84 腰围61 臀围88"}, {"血型", "AB型"}};
    EXPECT_EQ(Intro::factsFor(2, *u), expected);
}

// With only a birthday set, row 1 is the sign, right after the birthday row. The cases pair the
// last and first days around two sign changes (1/19 and 1/20, 3/20 and 3/21) and also check that
// 12/22 already reads 魔羯座.
TEST_F(StarFactsTest, SignsChangeOnTheirFirstDay)
{
    const struct {
        int month, day;
        const char* sign;
    } cases[] = {{1, 19, "魔羯座"}, {1, 20, "水瓶座"}, {3, 20, "双鱼座"}, {3, 21, "白羊座"}, {12, 22, "魔羯座"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sign);
        auto u = star();
        u->userBirthday = localNoon(1990, c.month, c.day);
        const auto facts = Intro::factsFor(2, *u);
        ASSERT_GE(facts.size(), 2);
        EXPECT_EQ(facts.at(1).first, "星座");
        EXPECT_EQ(facts.at(1).second, QString::fromUtf8(c.sign));
    }
}

// Row 2 is the figures row when no alias, location or birthday is set. A zero in any one of bust,
// waist or hip turns the whole row into 未知. Only three nonzero values give the joined text.
TEST_F(StarFactsTest, AnyZeroMeasureMakesTheFiguresUnknown)
{
    const struct {
        int bust, waist, hip;
        const char* text;
    } cases[] = {{84, 61, 0, "未知"}, {0, 61, 88, "未知"}, {84, 0, 88, "未知"}, {84, 61, 88, "胸围84 腰围61 臀围88"}};
    for (const auto& c : cases) {
        auto u = star();
        u->bust = c.bust;
        u->waistline = c.waist;
        u->hipline = c.hip;
        EXPECT_EQ(Intro::factsFor(2, *u).at(2).second, QString::fromUtf8(c.text)) << c.bust << c.waist << c.hip;
    }
}

// A type-4 record with only a home page has no facts. Its page shows an empty details box 20 high
// and no microblog row, even though userHomePage is set. For type 8, a name, a year and a designer
// give exactly those three rows, in that order.
TEST_F(StarFactsTest, ABrandShowsOnlyItsSetTextsAndNoMicroblogRow)
{
    QOVAUserData bare;
    bare.userType = 4;
    bare.userHomePage = QStringLiteral("http://weibo.example.test/brand");
    EXPECT_TRUE(Intro::factsFor(4, bare).isEmpty());
    auto page = open(4, std::make_shared<QOVAUserData>(bare));
    EXPECT_DOUBLE_EQ(page->detailsView()->height(), 20) << "an empty box";
    EXPECT_FALSE(page->weiboButton);
    EXPECT_EQ(page->naviBar->title(), "品牌介绍");
    EXPECT_EQ(page->trackedViewName, "品牌介绍页面");

    QOVAUserData full = bare;
    full.userNickname = QStringLiteral("Maison Qiu");
    full.createYear = QStringLiteral("1998");
    full.cdo = QStringLiteral("秋实");
    const Facts expected{{"名称", "Maison Qiu"}, {"创办时间", "1998"}, {"现任设计师", "秋实"}};
    EXPECT_EQ(Intro::factsFor(8, full), expected);
}

// Alias plus four body rows makes five rows of 45, and 45*5+20+60 = 305 adds the box's margins and
// the microblog row. On a 375-wide screen the button sits at y 250 and is inset 20 each side, so
// 335 wide. The long alias stays on one 220-wide line, and its value starts 15 past a label capped
// at 80.
TEST_F(StarFactsTest, RowsAre45HighWithCutLabelsAndOneLineValues)
{
    auto u = star();
    u->alias = QString(QStringLiteral("很长很长的别名")).repeated(6);
    u->userHomePage = QStringLiteral("http://weibo.example.test/zhixia");
    auto page = open(2, u);
    EXPECT_EQ(page->naviBar->title(), "林知夏详细资料");
    EXPECT_EQ(page->trackedViewName, "明星详细资料页面");
    auto details = page->detailsView();
    // Five rows (alias and the four body rows), the microblog row below them.
    EXPECT_DOUBLE_EQ(details->height(), 45 * 5 + 20 + 60);
    ASSERT_TRUE(page->weiboButton);
    EXPECT_EQ(page->weiboButton->frame(), (ui::Rect{{20, 45 * 5 + 25}, {375 - 40, 45}}));
    auto box = details->subviews().front();
    EXPECT_EQ(box->frame(), (ui::Rect{{20, 13}, {335, 225}}));
    auto label = std::dynamic_pointer_cast<ui::Label>(box->subviews().at(0));
    auto value = std::dynamic_pointer_cast<ui::Label>(box->subviews().at(1));
    ASSERT_TRUE(label && value);
    EXPECT_EQ(label->text(), "别名");
    EXPECT_LE(label->width(), 80);
    EXPECT_DOUBLE_EQ(value->left(), label->width() + 15);
    EXPECT_DOUBLE_EQ(value->width(), 220);
    EXPECT_EQ(value->numberOfLines(), 1);
    EXPECT_DOUBLE_EQ(value->height(), 45);
}

// Whitespace-only content leaves only the 45-high heading, 65 with the margin. Leading and
// trailing spaces and newlines are trimmed from real text. A page never given a record builds no
// introduction box at all.
TEST_F(StarFactsTest, TheIntroductionBoxIsTrimmedAndHasOnlyItsHeadingWhenEmpty)
{
    auto u = star();
    u->content = QStringLiteral("  \n  ");
    auto page = open(2, u);
    auto intro = page->briefIntroductionView();
    ASSERT_TRUE(intro);
    EXPECT_DOUBLE_EQ(intro->subviews().front()->height(), 45);
    EXPECT_DOUBLE_EQ(intro->height(), 65);

    auto v = star();
    v->content = QStringLiteral("\n 出道十年，演过二十部电影。 \n");
    auto other = open(2, v);
    auto body = std::dynamic_pointer_cast<ui::Label>(other->briefIntroductionView()->subviews().front()->subviews().at(1));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->text(), "出道十年，演过二十部电影。");
    EXPECT_GT(body->height(), 0);

    auto none = std::make_shared<Intro>();
    none->setUserType(2);
    EXPECT_FALSE(none->briefIntroductionView());
}

// The web-page and modal slots are filled with recorders, so a tap must pass exactly the record's
// userHomePage and present once.
TEST_F(StarFactsTest, TheMicroblogRowPresentsTheWebPage)
{
    QStringList opened;
    int presented = 0;
    screens::directory().uiKit.webPage.fill([&](const QString& url, bool, bool) -> screens::Screen {
        opened << url;
        return std::make_shared<QOVAViewController>();
    });
    screens::directory().appShell.presentModalNavi.fill([&](const screens::Screen&) { ++presented; });
    auto u = star();
    u->userHomePage = QStringLiteral("http://weibo.example.test/zhixia");
    auto page = open(2, u);
    ASSERT_TRUE(page->weiboButton);
    ui::TouchSimulator(window).tap(*page->weiboButton);
    runUntilIdle();
    EXPECT_EQ(opened, QStringList{"http://weibo.example.test/zhixia"});
    EXPECT_EQ(presented, 1);
}

} // namespace
