// The demo service's stars, brands and talents read back through the app's
// records: another user's profile is that user's (recorded or the shop's
// person), never the signed-in account; the brand index and the talent
// lists have what their screens show.

#include "tests/support/demo_shop.h"

#include "tools/demo_service/shop.h"

#include "content/stars/IntroductionViewController.h"
#include "core/QOVATalentData.h"
#include "core/QOVAUserData.h"

#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString kBase = QStringLiteral("http://127.0.0.1:9/");

class StarDemoDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo::Shop::Options options;
        options.seed = 7;
        options.now = [] { return qint64(1765512000); };
        QString error;
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        shop.setBaseUrl(kBase);
        shop.setRecordedReplies(recorded);
        // The people the recordings name, as the service adds them.
        shop.addRecordedPeople(*testsupport::demoReplyBook(kBase));
    }
    QVariantMap data(const QString& method, const QVariantMap& own = {})
    {
        auto fields = testsupport::demoFields(method, own);
        auto reply = shop.answer(method, fields);
        QJsonObject object = reply ? *reply : recorded(method, fields);
        EXPECT_EQ(object["result"].toInt(-1), 0) << method.toStdString();
        return object.value("data").toObject().toVariantMap();
    }
    // The reply book as the demo service reads it.
    const std::function<QJsonObject(const QString&, const demo::Fields&)> recorded =
        testsupport::demoRecordedReplies(kBase);
    demo::Shop shop;
};

TEST_F(StarDemoDataTest, AnotherUsersProfileIsThatUsers)
{
    const QOVAUserData star(data("user.getUserInfo", {{"fuserId", "7212"}}));
    EXPECT_EQ(star.userId, 7212);
    EXPECT_EQ(star.userType, 2);
    EXPECT_FALSE(star.userHomePage.isEmpty());
    EXPECT_EQ(IntroductionViewController::factsFor(2, star).size(), 8) << "every fact of a star";

    const QOVAUserData runway(data("user.getUserInfo", {{"fuserId", "8801"}}));
    EXPECT_EQ(runway.userType, 8);
    EXPECT_EQ(IntroductionViewController::factsFor(8, runway).size(), 5);

    // A talent of the shop without a recorded profile: the shop's own record,
    // a person's (type 1), not a brand's.
    const QOVAUserData talent(data("user.getUserInfo", {{"fuserId", "230"}}));
    EXPECT_EQ(talent.userId, 230);
    EXPECT_EQ(talent.userType, 1);
}

TEST_F(StarDemoDataTest, TheBrandIndexListsTheRunwayBrandsAndEachOpensAsOne)
{
    const QVariantMap list = data("tstage.getBrandList").value("list").toMap();
    ASSERT_GE(list.size(), 5);
    QSet<qint64> ids;
    for (const auto& entry : list) {
        const QOVAUserData brand(entry.toMap());
        SCOPED_TRACE(brand.userId);
        EXPECT_GE(brand.userHeadPicUrl.size(), 4) << "the index drops a brand without an avatar";
        EXPECT_FALSE(brand.userNickname.isEmpty());
        EXPECT_FALSE(ids.contains(brand.userId)) << "listed once";
        ids.insert(brand.userId);
        // Its page opens as the page of a runway brand.
        const QOVAUserData page(data("user.getUserInfo", {{"fuserId", QString::number(brand.userId)}}));
        EXPECT_EQ(page.userId, brand.userId);
        EXPECT_EQ(page.userType, 8);
        EXPECT_EQ(brand.userType, 8);
    }
}

TEST_F(StarDemoDataTest, TalentListsHavePicturesAndDescriptions)
{
    const QList<std::pair<QString, QVariantMap>> lists{
        {"talent.getStyleList", {{"style", "1"}}}, {"talent.getRoleList", {{"role", "1"}}},
        {"talent.getRoleList", {{"role", "2"}}}, {"social.getCategoryUserList", {{"category", "店主"}}}};
    for (const auto& [method, own] : lists) {
        SCOPED_TRACE(method.toStdString());
        const QVariantMap talents = data(method, own);
        ASSERT_EQ(talents.size(), 10);
        const QOVATalentData first(talents.value("0").toMap());
        EXPECT_FALSE(first.imageNewArray.isEmpty());
        EXPECT_FALSE(first.imageHotArray.isEmpty());
        EXPECT_FALSE(first.talentDescription.isEmpty());
    }
}

} // namespace
