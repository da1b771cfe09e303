// The star sign the personal pages show of a birthday: none for a birthday
// never given (the service sends 0), whichever page, and the day's sign for a
// real one, before 1970 as well as after.

#include "tests/profile/profile_support.h"

#include "profile/PersonalInfoViewController.h"
#include "profile/QOVARecommendShowBoard.h"
#include "profile/ShopkeeperInfoViewController.h"

#include "core/CommonUtils.h"
#include "core/QOVAUserData.h"
#include "platform/views/label.h"
#include "tests/support/qt_printers.h"

#include <QDateTime>

using namespace profiletest;

namespace {

// Seconds since 1970 of noon, local time, on a day.
qint64 noon(int year, int month, int day)
{
    // Noon sits twelve hours from either edge of the day, so a conversion back to a date that is
    // off by an hour or two still lands on the day asked for.
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::LocalTime).toSecsSinceEpoch();
}

} // namespace

class BirthdaySignTest : public ProfileTest {};

TEST_F(BirthdaySignTest, EachPageShowsTheBirthdaysSignAndNoneForABirthdayNeverGiven)
{
    struct Case {
        const char* what;
        qint64 birthday;
        QString date;
        QString sign;
    };
    // The 1965 case gives a negative count of seconds because it is before the epoch, so it tests
    // the sign and date for times before 1970; the zero case expects an empty date and an empty
    // sign.
    const Case cases[] = {
        {"never given", 0, "", ""},
        {"1965-03-05", noon(1965, 3, 5), "1965年03月05日", "双鱼"},
        {"1995-08-10", noon(1995, 8, 10), "1995年08月10日", "狮子"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CommonUtils::birthdayStringFromDateInterval(c.birthday), c.date);
        // The sign function takes an int, so the birthday is narrowed; each case here fits, since
        // 1965 is only about 1.5e8 seconds before the epoch.
        EXPECT_EQ(CommonUtils::getAstroWithDateInterval(int(c.birthday)), c.sign);

        auto user = std::make_shared<QOVAUserData>();
        user->userNickname = QStringLiteral("小鹿");
        user->userType = 16;
        user->userBirthday = int(c.birthday);

        auto personal = std::make_shared<PersonalInfoViewController>();
        personal->userData = user;
        show(personal);
        runUntilIdle();
        const QStringList values = personal->valueTexts();
        // The personal page lists eight values, and the sign is the last of them, at index 7.
        ASSERT_EQ(values.size(), 8);
        EXPECT_EQ(values.at(7), c.sign) << "the personal page's 星座";

        auto shopkeeper = std::make_shared<ShopkeeperInfoViewController>();
        shopkeeper->userData = user;
        show(shopkeeper);
        settle();
        const auto row = shopkeeper->valueLabel(QStringLiteral("星座"));
        ASSERT_TRUE(row);
        // The shop owner's row hides when there is no sign; when shown, it adds 座 to the sign, so
        // 狮子 is drawn as 狮子座, while the other two pages show the bare sign.
        EXPECT_EQ(row->isHidden(), c.sign.isEmpty()) << "hidden as the shop owner's other facts not given";
        EXPECT_EQ(row->text(), c.sign.isEmpty() ? QString() : c.sign + QStringLiteral("座"));

        // The introduction card is laid out straight from the user at a fixed 375 by 360 frame and
        // is never shown.
        auto card = std::make_shared<QOVAShopKeeperIntroduceView>(ui::Rect{{0, 0}, {375, 360}});
        card->layoutWithData(*user);
        EXPECT_EQ(card->constellationTextLabel->text(), c.sign) << "the shop's introduction card";
    }
}
